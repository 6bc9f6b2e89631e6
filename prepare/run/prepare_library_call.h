// The call of a prepare library for one run: loaded from the program folder
// (else its fixed subfolder), its three exports resolved by name, the
// prepare export called with the request and the progress callback, and the
// library freed again. Failures on this side give result 5.
#pragma once

#include <string>
#include <string_view>

#include "common/prepare_records.h"

namespace core {
class Core;
}

namespace prepare::run {

struct PrepareFamily;
class PrepareMessageSink;

inline constexpr int kPrepareDone = 0;
inline constexpr int kPrepareCancelled = 1;
inline constexpr int kPrepareCallFailed = 5;

// What the progress window of a run offers the library call. The window
// shows the status records; its Cancel button calls RequestCancel, which may
// come from inside UpdatePrepareStatus while the library is still working.
class PrepareProgress {
 public:
  virtual ~PrepareProgress() = default;

  // A copy of the library's status record; the window shows it and lets
  // pending window messages run.
  virtual void UpdatePrepareStatus(const common::TPrepareStatusInfo& status) = 0;

  // The rest of what the run asks of its window; a run without a visible
  // window (headless, unattended) does nothing here.
  virtual bool Visible() const { return false; }
  virtual void ShowStatus(std::string_view /*text*/) {}
  virtual void ProcessMessages() {}
  virtual void DisableCancel() {}
  virtual void ResetTotals() {}

  // Passes the cancel to the library while it runs; in every case the run
  // counts as cancelled until the library's result says otherwise.
  void RequestCancel();

  bool Cancelled() const { return cancelled_; }
  void SetCancelled(bool cancelled) { cancelled_ = cancelled; }
  bool LibraryRunning() const { return cancelExport_ != nullptr; }

 private:
  friend class LibraryRunningMark;
  void (*cancelExport_)() = nullptr;
  bool cancelled_ = false;
};

// The program folder is where the library is looked for first.
int CallPrepareLibrary(const core::Core& core, const PrepareFamily& family, PrepareMessageSink& messages,
                       PrepareProgress& progress, common::TPrepareClaimsRequest& request,
                       const std::string& programFolder);
// From the running program's folder.
int CallPrepareLibrary(const core::Core& core, const PrepareFamily& family, PrepareMessageSink& messages,
                       PrepareProgress& progress, common::TPrepareClaimsRequest& request);

}  // namespace prepare::run
