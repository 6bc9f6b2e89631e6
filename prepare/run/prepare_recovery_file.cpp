/*
 * Keeps the marker file of a run in step with how far the run has got. The Record methods store a
 * new stage in members and then call Write, which builds the complete file from those members and
 * the request. The expected order is RememberSubmitterSequence, Create, RecordLogFileName, the
 * split stages if there is a split, and Remove. A run that stops in between leaves the last
 * written stage on disk.
 */
#include "prepare/run/prepare_recovery_file.h"

#include "common/prepare_records.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"
#include "platform/delphi/format_date_time.h"
#include "platform/paths/paths.h"
#include "platform/profile/profile.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepare_messages.h"
#include "prepare/run/run_file_steps.h"

namespace prepare::run {

std::string PrepareRecoveryFilePath(const core::Core& core, const PrepareFamily& family) {
  return platform::resolvePath(core.folders.DataDir + family.recoveryMarker);
}

// Without a data folder the path would shrink to the bare file name, so the answer is no before a
// path is built.
bool PrepareRecoveryFileExists(const core::Core& core, const PrepareFamily& family) {
  return !core.folders.DataDir.empty() && platform::fileExists(PrepareRecoveryFilePath(core, family));
}

bool InterruptedPrepareRunMarkerExists(const core::Core& core, const PrepareFamily& family) {
  if (!PrepareRecoveryFileExists(core, family)) return false;
  // A file without the key gives the empty default and so counts as interrupted; only the text 1
  // means that the run ended.
  return platform::readProfileString(PrepareRecoveryFilePath(core, family), kRecoverySection, kRunEndedKey, "") != "1";
}

// The request is held by reference, so it must outlive this object, and each Write stores its
// fields as they are at that moment.
PrepareRecoveryFile::PrepareRecoveryFile(core::Core& core, const PrepareFamily& family,
                                         const common::TPrepareClaimsRequest& request)
    : core_(core), family_(family), request_(request) {}

// These copies stay fixed while the request's own fields move on, so every rewrite repeats the
// numbers from before the run as SerialNo and FileSeq.
void PrepareRecoveryFile::RememberSubmitterSequence() {
  serial_ = request_.SerialNumber;
  fileSequence_ = request_.FileSequence;
}

// Nothing is read back from the old file: an earlier stage survives a rewrite only because its
// members are still set. After RecordLogFileName, for example, RecordSplitStart writes the log
// file name and PreparedSerialNo once more.
bool PrepareRecoveryFile::Write() {
  const common::TPrepareClaimsRequest& r = request_;
  platform::IniDocument ini;
  const auto set = [&](const char* key, const std::string& value) { ini.setValue(kRecoverySection, key, value); };
  set("PrepareType", family_.prepareType);
  set("ProcessDateTime", platform::delphi::FormatDateTime("mm/dd/yyyy hh:nn:ss", r.RunDateTime));
  set("UserID", r.UserID.Get());
  set("OutputFileName", r.OutputFileName.Get());
  set("OutputFormat", std::string(1, r.OutputFormat));
  set("TestSubmission", r.TestRun != 0 ? "1" : "0");
  set("TransmitWithErrors", r.IncludeErrors != 0 ? "1" : "0");
  set("PrepareLOB", r.Lob.Get());
  set("PreparePayer", r.PayerID.Get());
  set("PrepareProvider", r.ProviderID.Get());
  set("PrepareProviderRecSeq", std::to_string(static_cast<int>(r.ProviderRecordSequence)));
  set("SerialNo", std::to_string(serial_));
  set("FileSeq", std::to_string(fileSequence_));
  if (!logFileName_.empty()) {
    set("TransmitLogFileName", logFileName_);
    set("PreparedSerialNo", std::to_string(preparedSerial_));
    set("PreparedFileSeq", std::to_string(preparedFileSequence_));
  }
  // A list is a count and names numbered from 1: two added files give SplitFileCount=2, SplitFile1
  // and SplitFile2.
  const auto list = [&](const char* prefix, const std::vector<std::string>& names) {
    set((std::string(prefix) + "Count").c_str(), std::to_string(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) set((prefix + std::to_string(i + 1)).c_str(), names[i]);
  };
  if (!splitFolder_.empty()) {
    set("SplitFolder", splitFolder_);
    // The marker carries one of the two lists. With SplitPending it names the files that were
    // there before the split, without it those the split added, so a reader has to look at
    // SplitPending first.
    if (splitPending_) {
      set("SplitPending", "1");
      list("SplitPresent", splitPresent_);
    } else {
      list("SplitFile", splitFiles_);
    }
  }
  if (ended_) set(kRunEndedKey, "1");
  // A refused file step counts as a failed write and leaves the file on disk as it was.
  if (!core::recordsets::FileStepAllowed()) return false;
  return ini.save(PrepareRecoveryFilePath(core_, family_)).status == platform::ProfileStatus::ok;
}

bool PrepareRecoveryFile::Create(PrepareMessageSink& messages) {
  messages.Log(std::string("Creating ") + family_.markerCreateWord + " claim prepare recovery file");
  bool ok = false;
  try {
    // An exception leaves ok false and is reported like a failed step; no marker is written when
    // the old one cannot be deleted.
    ok = DeleteFileStep(PrepareRecoveryFilePath(core_, family_)) && Write();
  } catch (...) {
  }
  if (!ok) {
    messages.Error(PrepareDatabaseFailureText(
                       core_, "An unexpected exception error has occurred during prepare status file creation. ",
                       kNothingPreparedTail),
                   true);
    return false;
  }
  created_ = true;
  return true;
}

bool PrepareRecoveryFile::RecordLogFileName() {
  // The name is in the request only after ValidatePrepareResults returned true. If it were empty,
  // Write would leave out the prepared serial and file sequence too.
  logFileName_ = common::Trim(request_.TransmitLogFileName.Get());
  preparedSerial_ = request_.SerialNumber;
  preparedFileSequence_ = request_.FileSequence;
  return Write();
}

bool PrepareRecoveryFile::RecordSplitStart(const std::string& folder, const std::vector<std::string>& present) {
  splitFolder_ = folder;
  splitPresent_ = present;
  splitPending_ = true;
  return Write();
}

bool PrepareRecoveryFile::RecordSplitFiles(const std::string& folder, const std::vector<std::string>& added) {
  splitFolder_ = folder;
  splitFiles_ = added;
  splitPending_ = false;
  splitPresent_.clear();
  return Write();
}

bool PrepareRecoveryFile::Remove(PrepareMessageSink& messages) {
  messages.Log(std::string("Removing ") + family_.kindWord + " claim prepare recovery file");
  bool ok = true;
  try {
    if (!(core_.settings.*family_.leaveStatusFile)) {
      // Where the site keeps the file, it is marked as ended only if this run created it;
      // otherwise there is nothing to do and the result is true.
      ok = DeleteFileStep(PrepareRecoveryFilePath(core_, family_));
    } else if (created_) {
      ended_ = true;
      ok = Write();
    }
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    messages.Error(PrepareDatabaseFailureText(
                       core_, "An unexpected exception error has occurred during prepare status file removal. ",
                       " Claim preparation was completed prior to this error."),
                   true);
  }
  return ok;
}

}  // namespace prepare::run
