// The frame of a prepare library's exports: one set of library state (the
// message table with its run-time message, the cancel flag, the running
// mark), and the steps every prepare call goes through around the library's
// own run. Nothing escapes as an exception.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "common/prepare_records.h"
#include "libs/prepcore/build_file_name.h"
#include "libs/prepcore/message_table.h"
#include "libs/prepcore/run_context.h"

namespace prepcore {

// What a library's run puts into the frame.
class PrepareRunHooks {
 public:
  virtual ~PrepareRunHooks() = default;
  // Opens and binds the run's tables (through ctx.OpenTable): 0, 2 or 10.
  // A PrepareAbort counts as 2. Whatever was opened is closed by the frame.
  virtual int OpenTables(PrepareRunContext& ctx) = 0;
  // The run itself; its result is the call's result (unless a close fails).
  virtual int Run(PrepareRunContext& ctx) = 0;
};

inline constexpr const char* kInvalidOutputFileName = "Invalid output file name.";
inline constexpr const char* kPrepareAlreadyRunning = "A claim prepare is already running.";

class PrepareLibrary {
 public:
  explicit PrepareLibrary(PrepareMessageTable messages) : messages_(std::move(messages)) {}

  // The prepare export: checks the request, then
  //   1. clears the cancel flag, resets the status record and copies the folders and session;
  //   2. "Performing claim prepare setup ..." and a callback;
  //   3. OpenTables; a non-zero result is returned at once, the tables closed;
  //   4. "Preparing claims" and Run (an exception gives 4);
  //   5. "Claim prepare complete" and a callback;
  //   6. closes every table of the run; a failure makes the result 3.
  // An empty output file name or one that is not a plain file name gives 98
  // before anything is opened or created, and so does a call made while
  // another runs (from its callback), which leaves the running call as it was.
  int Prepare(common::TPrepareClaimsRequest* request, common::TPrepareStatusCallback callback, void* user,
              const std::function<std::unique_ptr<PrepareRunHooks>()>& makeRun) noexcept;
  int Cancel() noexcept {
    cancel_ = true;
    return 0;
  }
  const char* StatusMessage(int code) const noexcept { return messages_.Text(code); }
  // The file-name export: PrepareBuildFileName of the kind; a 98 keeps its
  // message for StatusMessage, and any failure leaves the proposed name.
  int BuildFileName(common::TPrepareBuildFileNameRequest* request, const BuildFileNameKind& kind) noexcept;

  bool CancelRequested() const { return cancel_; }
  void SetRuntimeMessage(std::string message) { messages_.SetRuntimeMessage(std::move(message)); }
  const PrepareMessageTable& Messages() const { return messages_; }

 private:
  int runFrame(PrepareRunContext& ctx, const std::function<std::unique_ptr<PrepareRunHooks>()>& makeRun);

  PrepareMessageTable messages_;
  std::atomic<bool> cancel_{false};
  bool running_ = false;
};

}  // namespace prepcore
