#include "prepare/recovery/interrupted_run_repair.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <system_error>

#include "common/prepare_records.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/maintenance/xmit_purge.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_table.h"
#include "libs/prepcore/flat_file_writer.h"
#include "platform/delphi/date_time.h"
#include "platform/delphi/format_date_time.h"
#include "platform/engine/include/engine4.h"
#include "platform/paths/paths.h"
#include "platform/safefile/safe_file.h"
#include "prepare/recovery/interrupted_run_marker.h"
#include "prepare/run/ansi_translation.h"
#include "prepare/run/default_submitter_sequence.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepared_claim_status.h"
#include "prepare/run/run_file_steps.h"

namespace prepare {
namespace {

using dbaccess::TCBTable;

bool IsAttachmentRow(const std::string& kind) {
  return kind == "01" || kind == "02" || kind == "03" || kind == "04";
}

bool HasField(TCBTable& table, const char* name) {
  const DATA4 d = table.DataHandle();
  for (int j = 1; j <= d4numFields(d); ++j)
    if (platform::equalsIgnoringAsciiCase(f4name(d4fieldJ(d, j)), name)) return true;
  return false;
}

// A shared table for the walk: opened when closed, its tag set, and at the
// end unlocked (every record lock of the walk goes at once) and closed or
// given its tag back, also when the walk throws.
class WalkTable {
 public:
  WalkTable(std::uint8_t slot, const char* tag) : slot_(slot), opened_(core::OpenSharedTable(slot)) {
    table_ = core::SharedTable(slot);
    formerTag_ = table_->GetTagName();
    table_->SetTag(tag);
  }
  ~WalkTable() {
    try {
      table_->Unlock();
      table_->Flush();
      if (opened_)
        core::CloseSharedTable(slot_);
      else
        table_->SetTag(formerTag_);
    } catch (...) {
    }
  }
  WalkTable(const WalkTable&) = delete;
  WalkTable& operator=(const WalkTable&) = delete;
  TCBTable& operator*() { return *table_; }

 private:
  std::uint8_t slot_;
  bool opened_;
  TCBTable* table_;
  std::string formerTag_;
};

// Locks the record found and counts the change for the kill tests; the
// table layer's own words when the lock is refused.
void LockForReset(TCBTable& table) {
  if (!table.RecordLock()) throw dbaccess::ECBFieldError("Lock Required.");
  if (!core::recordsets::RowChangeAllowed()) throw std::runtime_error("Row change refused");
}

// The fields the reset writes: location, status and the date sent.
struct ResetFields {
  const char* location;
  const char* status;
  const char* sent;
};
constexpr ResetFields kClaimReset{"LOCATION", "STATUS", "C_PROCDATE"};
constexpr ResetFields kAttachmentReset{"M_LOCATION", "M_STATUS", "M_XMITDT"};

// False when the row's claim or attachment is no longer there.
bool ResetRow(TCBTable& table, const ResetFields& f, const std::string& number, const std::string& status) {
  if (!table.Seek(number)) return false;
  LockForReset(table);
  table.ReplaceString(f.location, "CL");
  table.ReplaceString(f.status, status);
  table.ReplaceBlank(f.sent);
  table.FlushRecord();
  return true;
}

void ResetRows(const run::PrepareFamily& family, TCBTable& process, InterruptedRunRepair& r) {
  WalkTable claims(family.claimSlot, "C_CLAIM");
  std::unique_ptr<WalkTable> attachments;
  if (family.hasAttachments) attachments = std::make_unique<WalkTable>(core::kSharedBCMedAt, "M_MEDNUM");
  const bool kinds = family.hasAttachments && HasField(process, "IP_OP");
  process.SetTag("");
  for (process.GoTop(); !process.Eof(); process.Skip(1)) {
    const std::string number = std::to_string(process.FieldAsInteger("C_CLAIM"));
    const std::string status = process.FieldAsString("C_STATUS");
    const bool attachment = kinds && IsAttachmentRow(common::Trim(process.FieldAsString("IP_OP")));
    if (!ResetRow(attachment ? **attachments : *claims, attachment ? kAttachmentReset : kClaimReset, number, status))
      ++r.RowsPassedOver;
    else
      ++(attachment ? r.AttachmentsReset : r.ClaimsReset);
  }
}

// A name a run's output or split file may carry: never one of the program's own files.
bool IsRunOutputName(std::string_view name) {
  return platform::isPlainFileName(name) && !platform::IsProgramsOwnKindOfFile(name);
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Renames a file that was never sent so that nothing sends it; an earlier
// file set aside under the same name gives way. Only a regular file of the
// run's goes: never a link, or what one points to.
void SetAside(const std::string& path, InterruptedRunRepair& r) {
  const std::string resolved = platform::resolvePath(path);
  if (!IsRegularFile(resolved)) return;
  if (!core::recordsets::FileStepAllowed() || std::rename(resolved.c_str(), (resolved + kUnsentFileSuffix).c_str()) != 0)
    throw std::runtime_error("Unable to rename " + resolved);
  ++r.FilesSetAside;
}

// Whether the file was last written at or after the run's start: a run
// killed before its output was renamed into place leaves an earlier run's
// file there, which is not this run's to set aside.
bool WrittenSinceRunStart(const std::string& path, const InterruptedRunMarker& m) {
  const std::optional<platform::delphi::TDateTime> start = MarkerRunStart(m);
  struct stat st {};
  if (!start || ::stat(platform::resolvePath(path).c_str(), &st) != 0) return true;
  std::tm local {};
  if (::localtime_r(&st.st_mtime, &local) == nullptr) return true;
  const platform::delphi::TDateTime written = platform::delphi::EncodeDateTime(
      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0);
  // Both are whole seconds: half a second absorbs the floating-point error.
  return written > *start - 0.5 / 86400;
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(platform::resolvePath(folder), ec))
    if (std::filesystem::is_regular_file(entry.symlink_status(ec))) names.insert(entry.path().filename().string());
  return names;
}

void SetAsideSplitFiles(const InterruptedRunMarker& m, InterruptedRunRepair& r) {
  if (m.SplitFolder.empty()) return;
  const std::string folder = platform::folderPath(m.SplitFolder);
  std::vector<std::string> names = m.SplitFiles;
  if (m.SplitPending) {
    // Killed while the split ran: its files are those that were not there before.
    const std::set<std::string> present(m.SplitPresent.begin(), m.SplitPresent.end());
    names.clear();
    for (const std::string& name : FilesIn(folder))
      if (!present.count(name) && IsRunOutputName(name)) names.push_back(name);
  }
  for (const std::string& name : names) SetAside(folder + name, r);
}

void RemoveCommitCopies(const core::Core& core, const run::PrepareFamily& family, const std::string& logName) {
  if (logName.empty() || !platform::isPlainFileName(logName)) return;
  const std::string folder = core.folders.DataDir + family.logTable + "/";
  for (const char kind : {'D', 'I'}) {
    const std::string detail = core::XmitDetailFileName(logName, kind);
    if (!detail.empty() && !run::DeleteFileStep(folder + "DETAIL/" + detail))
      throw std::runtime_error("Unable to delete " + detail);
  }
  if (!run::DeleteFileStep(folder + logName)) throw std::runtime_error("Unable to delete " + logName);
}

// Back to the serial and file sequence the run started from, but only while
// the submitter still holds those the run moved on to.
bool PutBackSubmitterSequence(core::Core& core, const run::PrepareFamily& family, const InterruptedRunMarker& m) {
  if (!m.SerialNo || !m.PreparedSerialNo) return false;
  common::TPrepareClaimsRequest request;
  std::memset(&request, 0, sizeof request);
  if (!run::ReadDefaultSubmitterSequence(core, family, request)) throw std::runtime_error("Default submitter unreadable");
  const bool runsValues = request.SerialNumber == *m.PreparedSerialNo &&
                          (!family.keepsFileSequence || request.FileSequence == m.PreparedFileSeq.value_or(-1));
  if (!runsValues) return false;
  if (request.SerialNumber == *m.SerialNo && (!family.keepsFileSequence || request.FileSequence == m.FileSeq.value_or(-1)))
    return false;
  request.SerialNumber = *m.SerialNo;
  request.FileSequence = m.FileSeq.value_or(0);
  if (!run::SaveDefaultSubmitterSequence(core, family, request))
    throw std::runtime_error("Default submitter not written");
  return true;
}

// The folders the program keeps its own files in: never a split folder.
bool IsProgramFolder(const core::Core& core, const std::string& folder) {
  for (const std::string& own : {core.folders.DataDir, core.folders.ServerDir, core.folders.InstallDir,
                                 core.folders.PrivateDir, core.folders.ProgramDir})
    if (!own.empty() && platform::samePath(own, folder)) return true;
  return false;
}

}  // namespace

std::string InterruptedRunMarkerDamage(const core::Core& core, const run::PrepareFamily& family,
                                       const InterruptedRunMarker& marker) {
  const auto refused = [](const std::string& what, const platform::CarriedName& name) {
    return name.ok ? std::string() : what + ": " + name.reason;
  };
  // The sentences below follow "The recovery file is damaged: ".
  if (!marker.OutputFileName.empty()) {
    const auto output = platform::CheckCarriedName(core.folders.ServerDir, marker.OutputFileName, IsRunOutputName);
    if (!output.ok) return refused("Its output file", output);
    // The file found whatever its case must be a file of the run's too.
    const std::string resolved = platform::resolvePath(output.path);
    if (resolved != output.path) {
      const auto found = platform::CheckCarriedName(core.folders.ServerDir, platform::fileNameOf(resolved), IsRunOutputName);
      if (!found.ok) return refused("Its output file", found);
    }
  }
  if (!marker.TransmitLogFileName.empty()) {
    const auto logName = platform::CheckCarriedName(core.folders.DataDir + family.logTable + "/",
                                                    marker.TransmitLogFileName, IsRunOutputName);
    if (!logName.ok) return refused("Its transmission log file", logName);
  }
  if (!marker.SplitFolder.empty()) {
    std::string configured;
    const std::string folder = platform::folderPath(marker.SplitFolder);
    if (PrepareSplitFolder(core, family, configured) != run::SplitFolderStatus::Ready ||
        !platform::samePath(configured, folder))
      return "Its split folder \"" + marker.SplitFolder + "\" is not the split folder of the settings (\"" +
             configured + "\").";
    if (IsProgramFolder(core, folder))
      return "Its split folder \"" + marker.SplitFolder + "\" is a folder of the program's own files.";
    for (const std::string& name : marker.SplitFiles) {
      const auto split = platform::CheckCarriedName(folder, name, IsRunOutputName);
      if (!split.ok) return refused("A split file", split);
    }
  }
  return {};
}

std::string ProcessTableFile(const core::Core& core, const run::PrepareFamily& family, const char* extension) {
  return platform::resolvePath(core.folders.DataDir + family.processTable + extension);
}

bool InterruptedRunWasLogged(const run::PrepareFamily& family, const InterruptedRunMarker& marker,
                             std::string& logFileName) {
  TCBTable log;
  log.DataBaseName = core::kMainDataBaseName;
  log.SetFileAlias(family.logTable);
  log.OpenMode = dbaccess::TOpenMode::omReadOnly;
  log.Open();
  bool found = false;
  if (!marker.TransmitLogFileName.empty()) {
    log.SetTag("FILENAME");
    found = log.Seek(marker.TransmitLogFileName) &&
            common::Trim(log.FieldAsString("XLFILENAME")) == marker.TransmitLogFileName;
  } else if (const auto start = MarkerRunStart(marker)) {
    // A marker of an older run: its row by date and time, then output file.
    const std::string key = platform::delphi::FormatDateTime("yyyymmdd", *start) +
                            platform::delphi::FormatDateTime("hh:nn:ss", *start);
    log.SetTag("BY_DATE");
    for (bool at = log.Seek(key); at && !log.Eof() && log.TagKeyValueAsString().rfind(key, 0) == 0; log.Skip(1)) {
      if (platform::equalsIgnoringAsciiCase(common::Trim(log.FieldAsString("XLXMITFILE")), marker.OutputFileName)) {
        found = true;
        break;
      }
    }
  }
  if (found) logFileName = common::Trim(log.FieldAsString("XLFILENAME"));
  log.Close();
  return found;
}

InterruptedRunRepair RepairInterruptedRun(core::Core& core, const run::PrepareFamily& family,
                                          const InterruptedRunMarker& marker, TCBTable& processTable) {
  InterruptedRunRepair r;
  if (const std::string damage = InterruptedRunMarkerDamage(core, family, marker); !damage.empty())
    throw std::runtime_error("The recovery file is damaged: " + damage);
  // The partial output a killed library left under its temporary name.
  if (!marker.OutputFileName.empty() && marker.OutputFileName.find('/') == std::string::npos)
    prepcore::RemoveAbandonedOutputFiles(platform::resolvePath(core.folders.ServerDir + marker.OutputFileName));
  if (InterruptedRunWasLogged(family, marker, r.LogFileName)) {
    // The run had committed: what is left is its last-prepare keys.
    r.Case = InterruptedRunCase::committed;
    run::SaveLastPrepareInfo(core, family, marker.PrepareLOB, marker.PreparePayer,
                             MarkerRunStart(marker).value_or(0));
    return r;
  }
  ResetRows(family, processTable, r);
  if (WrittenSinceRunStart(core.folders.ServerDir + marker.OutputFileName, marker))
    SetAside(core.folders.ServerDir + marker.OutputFileName, r);
  SetAsideSplitFiles(marker, r);
  RemoveCommitCopies(core, family, marker.TransmitLogFileName);
  r.SubmitterPutBack = PutBackSubmitterSequence(core, family, marker);
  return r;
}

}  // namespace prepare
