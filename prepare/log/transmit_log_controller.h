// The transmission log window without its widgets: the log table in date
// order, the button states, the report reprints over a temporary copy of a
// run's detail files, deletion of a run and its files, reactivation, and
// the picker's choice. One controller serves both claim kinds.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "prepare/log/transmit_log_reports.h"
#include "prepare/log/transmit_log_row.h"

namespace core {
class Core;
}
namespace dbaccess {
class TwwCBTSet;
}

namespace prepare::log {

enum class TransmitLogMode { Browse, Picker };

struct TransmitLogButtons {
  bool ViewDetails = false, ViewErrors = false, Reactivate = false, Delete = false, Select = false;
  bool operator==(const TransmitLogButtons&) const = default;
};

// What the reprint needs of the screen; each is left out when empty.
struct TransmitLogReportHooks {
  std::function<bool()> checkPrinter;  // CheckDefaultPrinter with its message
  std::function<void()> restoreGeometry, saveGeometry;
  TransmitLogReportFunction showReport;
};

inline constexpr const char* kTransmitLogLockLabel = "transmission log";

class TransmitLogController {
 public:
  TransmitLogController(core::Core& core, bool institutional, TransmitLogMode mode);
  ~TransmitLogController();
  TransmitLogController(const TransmitLogController&) = delete;
  TransmitLogController& operator=(const TransmitLogController&) = delete;

  // After rows went or the position moved: the grid reads again.
  std::function<void()> OnViewChanged;
  TransmitLogReportHooks Reports;

  bool Institutional() const { return institutional_; }
  TransmitLogMode Mode() const { return mode_; }
  dbaccess::TwwCBTSet& DataSet() { return *dataSet_; }

  // FormCreate: the log table on tag BY_DATE.
  void OpenLog();
  void CloseLog();
  // The first activation moves to the newest run; true when this was it.
  bool Activate();
  bool FirstActivation() const { return firstActivation_; }

  bool HasRow();
  TransmitLogButtons Buttons();
  bool Busy() const { return busy_; }
  // A report is shown: the window must not close.
  bool OperationRunning() const { return operation_; }
  bool CanClose() const { return !operation_; }

  // View Details (errors false) and View Errors.
  void ViewReport(bool errors);
  void Delete();
  void Reactivate();
  // Double-click or Enter: in browse mode View Details when it is enabled;
  // true in picker mode when the window is to close with OK.
  bool GridEnter();
  // The picker's answer: the current row's log name and date.
  bool Chosen(std::string& fileName, platform::delphi::TDateTime& prepareDate);

 private:
  void Changed();
  TransmitLogRow CurrentRow();

  core::Core& core_;
  bool institutional_;
  TransmitLogMode mode_;
  std::unique_ptr<dbaccess::TwwCBTSet> dataSet_;
  bool firstActivation_ = true;
  bool busy_ = false;
  bool operation_ = false;
};

}  // namespace prepare::log
