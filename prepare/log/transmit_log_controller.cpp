/*
 * Runs the commands of the transmission log screen on a dataset it owns. OpenLog comes first,
 * because HasRow is false while the table is closed and the row commands depend on it. The
 * commands work from a TransmitLogRow copied out of the current record, and the file paths are
 * built from that copy's log name. Two flags are shared: busy_ keeps a command from starting
 * inside another one, and operation_ also keeps the window open while a report is up.
 */
#include "prepare/log/transmit_log_controller.h"

#include "common/flag_scope.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/maintenance/xmit_purge.h"
#include "core/record_lock.h"
#include "core/settings.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_datasource.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "prepare/log/reactivation.h"
#include "prepare/log/transmit_log_files.h"

namespace prepare::log {
using common::FlagScope;

TransmitLogRow ReadTransmitLogRow(dbaccess::TCBDataSet& log) {
  TransmitLogRow row;
  row.FileName = common::Trim(log.FieldAsString("XLFILENAME"));
  row.XmitFile = common::Trim(log.FieldAsString("XLXMITFILE"));
  row.Lob = common::Trim(log.FieldAsString("XLLOB"));
  row.PayerId = common::Trim(log.FieldAsString("XLPAYID"));
  row.Format = common::Trim(log.FieldAsString("XLFORMAT"));
  row.Date = log.FieldAsDate("XLDATE");
  row.Claims = log.FieldAsInteger("XLCLAIMS");
  row.Errors = log.FieldAsInteger("XLERRORS");
  return row;
}

TransmitLogController::TransmitLogController(core::Core& core, bool institutional, TransmitLogMode mode)
    : core_(core), institutional_(institutional), mode_(mode), dataSet_(std::make_unique<dbaccess::TwwCBTSet>()) {
  dataSet_->Name = "BCLogTableSet";
  dataSet_->SetDataBaseName(core::kMainDataBaseName);
  dataSet_->SetFileAlias(institutional ? "xbclog" : "xbslog");
  // Moving through the log is not meant to hold records, so Delete takes its record lock itself
  // before it touches a file.
  dataSet_->LockingMethod = dbaccess::TDSLockingMethod::lmLockOnPost;
}

TransmitLogController::~TransmitLogController() {
  try {
    // An exception that left a destructor would end the program, so a failed close is swallowed
    // here.
    CloseLog();
  } catch (...) {
  }
}

void TransmitLogController::Changed() {
  if (OnViewChanged) OnViewChanged();
}

void TransmitLogController::OpenLog() {
  dataSet_->Open();
  dataSet_->SetTag("BY_DATE");
  dataSet_->First();
}

void TransmitLogController::CloseLog() {
  // The Active test makes a second call harmless, as when the destructor runs after an explicit
  // close.
  if (dataSet_ && dataSet_->Active()) dataSet_->Close();
}

bool TransmitLogController::Activate() {
  // Later activations return here, so the user's position in the grid is kept.
  if (!firstActivation_) return false;
  firstActivation_ = false;
  if (HasRow()) dataSet_->Last();
  Changed();
  return true;
}

bool TransmitLogController::HasRow() { return dataSet_->IsFileOpen() && dataSet_->IsValidRecord(); }

TransmitLogRow TransmitLogController::CurrentRow() { return ReadTransmitLogRow(*dataSet_); }

TransmitLogButtons TransmitLogController::Buttons() {
  TransmitLogButtons b;
  // Without a row the flags keep their false defaults.
  if (!HasRow()) return b;
  const TransmitLogRow row = CurrentRow();
  const std::string archive = TransmitLogArchivePath(core_, institutional_, row.FileName);
  // An empty path means the log name cannot name a file, which counts as not archived. With both
  // detail files there, 12 claims and 0 errors, every button but ViewErrors is enabled. With the
  // archive gone, only Delete and Select remain.
  const bool archived = !archive.empty() && platform::fileExists(archive);
  const bool detail = archived && TransmitLogDetailExists(core_, institutional_, row.FileName);
  b.ViewDetails = detail && row.Claims > 0;
  b.ViewErrors = detail && row.Errors > 0;
  b.Reactivate = archived;
  b.Delete = true;
  b.Select = true;
  return b;
}

void TransmitLogController::ViewReport(bool errors) {
  if (busy_ || operation_) return;
  // Set before the printer check, which can show a message; operation_ follows only once the check
  // has passed.
  FlagScope busy(busy_);
  if (Reports.checkPrinter && !Reports.checkPrinter()) return;
  FlagScope operation(operation_);
  if (Reports.restoreGeometry) Reports.restoreGeometry();
  std::string tempName;
  // Holds a reference to tempName, so it sees the name the copy fills in later. It runs on each
  // way out below, a throwing report included, and before the two flag scopes end. After a failed
  // copy the name is empty and only the geometry is saved.
  struct CleanUp {
    TransmitLogController& c;
    std::string& name;
    ~CleanUp() {
      try {
        if (!name.empty()) DeleteTransmitLogTempCopy(c.core_, name);
        if (c.Reports.saveGeometry) c.Reports.saveGeometry();
      } catch (...) {
      }
    }
  } cleanUp{*this, tempName};
  const TransmitLogRow row = CurrentRow();
  if (!CopyTransmitLogDetailToTemp(core_, institutional_, true, row.FileName, tempName)) return;
  TransmitLogReportRequest request;
  request.institutional = institutional_;
  request.errors = errors;
  request.privateFolder = TransmitLogPrivateFolder(core_);
  request.tableName = tempName;
  request.filter = errors ? ".NOT.PREPARED" : "PREPARED";
  request.prepareDate = row.Date;
  request.archiveFileName = row.FileName;
  request.outputFormatCode = row.Format;
  request.printerName =
      institutional_ ? core_.settings.PrepareReportPrinter : core_.settings.PrepareReportPrinter1500;
  if (Reports.showReport) Reports.showReport(request);
}

void TransmitLogController::Delete() {
  if (busy_ || !HasRow()) return;
  FlagScope busy(busy_);
  const TransmitLogRow row = CurrentRow();
  if (platform::currentInteraction().confirm(
          "Deleted transmission files cannot be recovered. Ready to permanantly delete the selected transmission "
          "file [" +
              row.FileName + "]?",
          platform::MessageKind::confirmation, platform::kOkCancel, platform::Button::ok) != platform::ModalResult::ok)
    return;
  // A row that a running prepare holds keeps its files and its row.
  if (!core::LockDataSetRecord(*dataSet_, kTransmitLogLockLabel)) return;
  try {
    // The files go before the row: if this throws, the row's deletion is skipped and the log still
    // lists the run.
    core::DeleteXmitArchivedFiles(core_, institutional_, row.FileName);
    dataSet_->Delete();
  } catch (...) {
    core::DropDataSetEdit(*dataSet_);
    throw;
  }
  dataSet_->PostAndUnlock();
  dataSet_->Refresh();
  Changed();
}

void TransmitLogController::Reactivate() {
  // Buttons is asked afresh, so the archive must exist now, not just when the grid was last drawn.
  if (busy_ || !Buttons().Reactivate) return;
  FlagScope busy(busy_);
  ReactivateTransmission(core_, institutional_, CurrentRow());
}

bool TransmitLogController::GridEnter() {
  if (mode_ == TransmitLogMode::Picker) return HasRow();
  if (Buttons().ViewDetails) ViewReport(false);
  return false;
}

bool TransmitLogController::Chosen(std::string& fileName, platform::delphi::TDateTime& prepareDate) {
  // On false both outputs keep the caller's values.
  if (!HasRow()) return false;
  const TransmitLogRow row = CurrentRow();
  fileName = row.FileName;
  prepareDate = row.Date;
  return true;
}

}  // namespace prepare::log
