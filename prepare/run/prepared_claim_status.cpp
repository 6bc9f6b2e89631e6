/*
 * Records the outcome of a finished prepare run: it keeps copies of the output file and the
 * process table, marks the prepared rows in the shared tables, appends one transmission log row
 * and saves the last-used payer details. The stages run in a fixed order and the first failure
 * ends the run, so no claim is marked before the archive and table copies exist, and no log row is
 * written before the marking succeeds. File stages that fail take back their own files and the
 * output file; from the marking on, nothing done is undone here. Refusals and failed writes in the
 * later stages travel as exceptions, which the stage runner turns into a log line and a false
 * result.
 */
#include "prepare/run/prepared_claim_status.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "common/prepare_records.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/maintenance/xmit_purge.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/format.h"
#include "platform/delphi/format_date_time.h"
#include "platform/engine/include/engine4.h"
#include "platform/paths/paths.h"
#include "platform/profile/profile.h"
#include "platform/zip/zip_archive.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepare_messages.h"
#include "prepare/run/process_table.h"
#include "prepare/run/run_file_steps.h"

namespace prepare::run {
namespace {

// Both the claim table and the attachment table are searched through a tag of this name, so each
// must carry it.
constexpr const char* kClaimListTag = "CL_ONLY";

// Asked before each group of row writes. A refusal throws instead of returning, so it reaches the
// handler in Run and is logged with the current stage.
void Changing() {
  if (!core::recordsets::RowChangeAllowed()) throw std::runtime_error("Row change refused");
}

// Matches the exact two-character codes, so the caller trims the field first; "1" or " 01" would
// count as a claim.
bool IsAttachmentRow(const std::string& kind) {
  return kind == "01" || kind == "02" || kind == "03" || kind == "04";
}

// Lives for a single call and holds references to the caller's objects, which must outlast it. The
// shared state is the stage and the two counters, kept for the log lines.
class StatusUpdate {
 public:
  // The date part alone is kept as the run date: a run started at 45000.75 gives 45000, the same
  // value for the claim rows, the trace numbers and the log row.
  StatusUpdate(core::Core& core, const PrepareFamily& family, PrepareMessageSink& messages,
               common::TPrepareClaimsRequest& request, const TLocalPrepareClaimsInfo& info,
               dbaccess::TCBTable& logTable)
      : core_(core),
        family_(family),
        messages_(messages),
        request_(request),
        info_(info),
        log_(logTable),
        output_(OutputFilePath(request)),
        logName_(common::Trim(request.TransmitLogFileName.Get())),
        runDate_(std::floor(static_cast<double>(request.RunDateTime))) {}

  // Each stage number is set before its step starts, so the handler names the step that was under
  // way. A step that returns false has already reported its own failure and adds no second message
  // here.
  bool Run() {
    messages_.Log(std::string("Updating ") + family_.kindWord + " prepared claim status details");
    try {
      stage_ = "1";
      if (!Archive()) return false;
      stage_ = "2";
      if (!PreparePrivateFolder()) return false;
      stage_ = "3";
      if (!CopyToPrivate()) return false;
      stage_ = "4";
      if (!CopyToDetail()) return false;
      stage_ = "5";
      if (!MarkRows()) return false;
      stage_ = "6";
      AppendLogRow();
      stage_ = "7";
      SaveLastPrepareInfo(core_, family_, request_.Lob.Get(), request_.PayerID.Get(), request_.RunDateTime);
      stage_ = "8";
      return true;
    } catch (...) {
      // Passing 0 fetches the pending CodeBase error and clears it in the same call. The session
      // can be absent, and then the line reports 0.
      const int rc = core_.CodeBaseSession != 0 ? code4errorCode(core_.CodeBaseSession, 0) : 0;
      std::string line = std::string("ERROR: Unexpected exception updating ") + family_.kindWord +
                         " claim table records [rc = " + std::to_string(rc) + " ; Claim Count = " +
                         std::to_string(claims_);
      if (family_.hasAttachments) line += " ; MedAtt Count = " + std::to_string(attachments_);
      messages_.Log(line + " ; Diag Stage = " + stage_ + "].");
      return false;
    }
  }

 private:
  std::string LogFolder() const { return core_.folders.DataDir + family_.logTable + "/"; }
  std::string ArchivePath() const { return LogFolder() + logName_; }
  // With no private folder configured, the copies go to a subfolder of the installation folder.
  std::string PrivateFolder() const {
    return core_.folders.PrivateDir.empty() ? core_.folders.InstallDir + "private/" : core_.folders.PrivateDir;
  }
  std::string ProcessFile(const char* extension) const {
    return platform::resolvePath(core_.folders.DataDir + family_.processTable + extension);
  }
  std::string PrivateCopy(const char* extension) const { return PrivateFolder() + family_.processTable + extension; }
  std::string DetailCopy(char letter) const {
    return LogFolder() + core::kXmitDetailFolder + "/" + core::XmitDetailFileName(logName_, letter);
  }

  void Failure(const char* text) {
    messages_.Error(text + core::ComposeSupportPersistText(core_.settings) + kNothingPreparedTail);
  }

  // Succeeds only when the write reports success and the file is then found on disk. On failure
  // both the archive and the output file are removed, so no output remains that lacks an archive.
  bool Archive() {
    messages_.Status("Archiving EMC and detail files ...");
    EnsureFolder(LogFolder());
    std::string error;
    // An archive of this name left by a run that never logged must not pass
    // for this run's: it goes first, and the write itself must succeed.
    bool written = DeleteFileStep(ArchivePath()) && core::recordsets::FileStepAllowed() &&
                   platform::WriteZipArchiveFromFile(ArchivePath(), platform::fileNameOf(output_),
                                                     platform::resolvePath(output_), &error);
    if (written && platform::fileExists(ArchivePath())) return true;
    DeleteFileStep(ArchivePath());
    Failure("Unable to save archive copy of EMC file. ");
    DeleteFileStep(output_);
    return false;
  }

  // Clears the previous run's copies. The deletion results are not examined, so this stage cannot
  // return false; the replacing copy that follows reports any trouble.
  bool PreparePrivateFolder() {
    EnsureFolder(PrivateFolder());
    DeleteFileStep(PrivateCopy(".DBF"));
    DeleteFileStep(PrivateCopy(".MDX"));
    return true;
  }

  bool CopyToPrivate() {
    return CopyProcessTable(PrivateCopy(".DBF"), PrivateCopy(".MDX"),
                            "Unable to save temporary copy of EMC detail table files. ");
  }

  // The setting is reached through a member pointer, since each claim kind has its own switch.
  // When it is off, skipping the copy counts as success.
  bool CopyToDetail() {
    if (!(core_.settings.*family_.archiveProcessTable)) return true;
    EnsureFolder(LogFolder() + "DETAIL/");
    return CopyProcessTable(DetailCopy('D'), DetailCopy('I'), "Unable to save archive copy of EMC detail table files. ");
  }

  // The table file, then its index; a failure takes back the archive, both
  // copies and the output file.
  bool CopyProcessTable(const std::string& table, const std::string& index, const char* failure) {
    // The index is copied only after the table succeeded, and both must arrive, as a table without
    // its matching index is no usable pair.
    if (CopyFileReplacing(ProcessFile(".DBF"), table) && CopyFileReplacing(ProcessFile(".MDX"), index)) return true;
    Failure(failure);
    DeleteFileStep(ArchivePath());
    DeleteFileStep(table);
    DeleteFileStep(index);
    DeleteFileStep(output_);
    return false;
  }

  // Seeks the row's number on the table's claim-list tag; false when it is missing.
  static bool SeekListed(dbaccess::TCBTable& table, long number) {
    // The tag is selected on every seek because the tables are shared and may have been left on
    // another order.
    table.SetTag(kClaimListTag);
    return table.Seek(std::to_string(number));
  }

  // Walks the process table and carries each prepared row's serial and batch into its claim or
  // attachment record. Records are flushed one by one, so when a later row is missing and this
  // returns false, the earlier ones already hold their new values.
  bool MarkRows() {
    messages_.Status("Updating prepared claim status ...");
    dbaccess::TCBTable process;
    process.DataBaseName = core::kMainDataBaseName;
    process.SetFileAlias(family_.processTable);
    // An exception from opening is swallowed on purpose: the check below covers both ways of
    // failing with one log line.
    try {
      process.Open();
    } catch (...) {
    }
    if (!process.IsOpen()) {
      messages_.Log("ERROR: Unable to open process claims table.");
      return false;
    }
    process.SetTag("");
    dbaccess::TCBTable& claims = *core::SharedTable(family_.claimSlot);
    // Stays null when the claim kind has no attachments or the setting is off. An attachment row
    // met in that state is treated as missing and ends the run.
    dbaccess::TCBTable* attachments =
        family_.hasAttachments && core_.settings.EnableUB92MedicalAttachments ? core::SharedTable(core::kSharedBCMedAt)
                                                                             : nullptr;
    const std::string letter(1, family_.traceLetter);
    for (process.GoTop(); !process.Eof(); process.Skip(1)) {
      // Rows not flagged as prepared keep their claim records untouched and do not enter the
      // counts.
      if (!process.FieldAsBoolean("PREPARED")) continue;
      const long number = process.FieldAsInteger("C_CLAIM");
      const std::string serial = process.FieldAsString("SERIAL");
      const std::int32_t batch = process.FieldAsInteger("BATCH");
      const bool attachment = family_.hasAttachments && IsAttachmentRow(common::Trim(process.FieldAsString("IP_OP")));
      if (!attachment) {
        if (!SeekListed(claims, number)) {
          Missing("claim record [Claim = ", number);
          return false;
        }
        Changing();
        claims.ReplaceString("LOCATION", "TR");
        claims.ReplaceDate("C_PROCDATE", runDate_);
        claims.ReplaceString("C_SERIAL", serial);
        claims.ReplaceInteger("C_BATCH", batch);
        claims.ReplaceString("C_TRACENO", ClaimTraceNumber(runDate_, number, family_.traceLetter));
        claims.FlushRecord();
        ++claims_;
      } else {
        if (attachments == nullptr || !attachments->IsOpen() || !SeekListed(*attachments, number)) {
          Missing("medical attachment record [MedAtt = ", number);
          return false;
        }
        Changing();
        attachments->ReplaceString("M_LOCATION", "TR");
        attachments->ReplaceDate("M_XMITDT", runDate_);
        attachments->ReplaceString("M_SERIAL", serial);
        attachments->ReplaceInteger("M_BATCH", batch);
        attachments->FlushRecord();
        ++attachments_;
      }
    }
    claims.Flush();
    if (attachments != nullptr && attachments->IsOpen()) attachments->Flush();
    process.Close();
    return true;
  }

  // The text passed in opens the square bracket that the last line closes. For claim 1234 after 7
  // marked claims, the line holds "[Claim = 1234 ; Claim Count = 7", then the attachment count if
  // the kind has one.
  void Missing(const char* what, long number) {
    std::string line = std::string("ERROR: Unable to locate ") + family_.kindWord + " " + what +
                       std::to_string(number) + " ; Claim Count = " + std::to_string(claims_);
    if (family_.hasAttachments) line += " ; MedAtt Count = " + std::to_string(attachments_);
    messages_.Log(line + "].");
  }

  void AppendLogRow() {
    messages_.Status("Logging prepare results ...");
    const common::TPrepareClaimsRequest& r = request_;
    Changing();
    log_.AppendStart();
    log_.ReplaceString("XLFILENAME", logName_);
    log_.ReplaceString("XLXMITFILE", r.OutputFileName.Get());
    log_.ReplaceString("XLLOB", r.Lob.Get());
    log_.ReplaceString("XLPAYID", r.PayerID.Get());
    log_.ReplaceString("XLPAYNAME", r.PayerName.Get());
    // Any non-blank provider list puts the fixed text in place of a single provider's number.
    log_.ReplaceString("XLPROVID", common::Trim(r.ProviderList.Get()).empty() ? r.ProviderID.Get() : "<< Multiple >>");
    log_.ReplaceInteger("XL_PROVREC", r.ProviderRecordSequence);
    log_.ReplaceDate("XLDATE", runDate_);
    log_.ReplaceString("XLTIME", platform::delphi::FormatDateTime("hh:nn:ss", r.RunDateTime));
    // For format 'A' the version is joined on, so a version of "4010" is logged as "A4010"; any
    // other format is logged as "E".
    log_.ReplaceString("XLFORMAT", r.OutputFormat == 'A' ? "A" + info_.AnsiVersion : std::string("E"));
    log_.ReplaceInteger("XLCLAIMS", r.PreparedCount);
    log_.ReplaceFloat("XLCHARGES", r.PreparedAmount);
    log_.ReplaceInteger("XLERRORS", r.SkippedCount);
    log_.ReplaceFloat("XLERRCHGS", r.SkippedAmount);
    // The precision pads with zeros to six digits: 42 becomes "000042", while 1234567 keeps all
    // seven.
    log_.ReplaceString("XLBATCHNO", platform::delphi::Format("%-6.6d", static_cast<int>(r.FirstSerialNumber)));
    // Thrown so that a failed append ends the run before the last-prepare details are saved.
    if (!log_.AppendEnd()) throw std::runtime_error("Transmission log row not appended");
    log_.Flush();
  }

  core::Core& core_;
  const PrepareFamily& family_;
  PrepareMessageSink& messages_;
  common::TPrepareClaimsRequest& request_;
  const TLocalPrepareClaimsInfo& info_;
  dbaccess::TCBTable& log_;
  std::string output_, logName_;
  double runDate_;
  // Text, since it is only ever joined into the log line.
  std::string stage_ = "1";
  int claims_ = 0, attachments_ = 0;
};

}  // namespace

bool UpdatePreparedClaimStatus(core::Core& core, const PrepareFamily& family, PrepareMessageSink& messages,
                               common::TPrepareClaimsRequest& request, const TLocalPrepareClaimsInfo& info,
                               dbaccess::TCBTable& logTable) {
  return StatusUpdate(core, family, messages, request, info, logTable).Run();
}

// Loading the file first keeps its other entries when it is saved again. The settings in memory
// change before the write, so they hold the new values even if saving throws. A start of zero
// leaves the stored date alone; 45000.75 is stored as 45000.
void SaveLastPrepareInfo(core::Core& core, const PrepareFamily& family, const std::string& lob,
                         const std::string& payerId, platform::delphi::TDateTime runStart) {
  const std::string path = core.siteWritePath();
  platform::IniDocument ini;
  ini.load(path);
  ini.setValue("Claim", family.lastPrepareLobKey, lob);
  ini.setValue("Claim", family.lastPreparePayerKey, payerId);
  core.settings.*family.lastPrepareLob = lob;
  core.settings.*family.lastPreparePayer = payerId;
  if (runStart != 0) {
    const int days = static_cast<int>(std::floor(static_cast<double>(runStart)));
    ini.setValue("Claim", family.lastPrepareDateKey, std::to_string(days));
    core.settings.*family.lastPrepareDate = days;
  }
  if (!core::recordsets::FileStepAllowed()) throw std::runtime_error("File step refused");
  if (!ini.save(path)) throw std::runtime_error("Unable to write " + path);
}

}  // namespace prepare::run
