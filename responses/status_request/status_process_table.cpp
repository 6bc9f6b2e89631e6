/*
 * Builds the work table a claim status request is prepared from. The queue of claim numbers is
 * filtered against the claim table, the remaining claims are narrowed to the ANSI versions that
 * may share one file, and each survivor becomes a row. Institutional and professional requests
 * share this one flow and differ only in the StatusRequestFamily passed in. Findings reach the
 * caller through references that BuildClaimStatusProcessTable resets first, and an exception
 * during the build becomes an error message and a false result. The remaining functions answer the
 * version and restriction questions for a single LOB and payer.
 */
#include "responses/status_request/status_process_table.h"

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/settings.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/date_time.h"
#include "platform/delphi/format_date_time.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepare_messages.h"
#include "prepare/run/work_table.h"
#include "responses/status_request/status_request_records.h"

namespace responses::status_request {
namespace {

using dbaccess::TCBTable;
using prepare::run::ProcessFieldSource;
using prepare::run::RequiredField;
using prepare::run::TrimmedField;

// The claim fields both kinds copy.
#define KESTR_STATUS_CLAIM_FIELDS                                                                             \
  {"C_LOB", "C_LOB"}, {"C_PAYER_I", "C_PAYER_I"}, {"C_BILLPROV", "C_BILLPROV"}, {"C_BILLNPI", "C_BILLNPI"},   \
      {"C_PCN", "C_PCN"}, {"C_CLAIM", "CLAIM"}, {"C_TRACENO", "C_TRACENO"}, {"C_LOC", "LOCATION"},            \
      {"C_STATUS", "STATUS"}, {"C_MEDIA", "MEDIA"}, {"C_PATLNAME", "C_PATLNAME"}, {"C_PATFNAME", "C_PATFNAME"}, \
      {"C_PATINIT", "C_PATINIT"}, {"C_PATDOB", "C_PATDOB"}, {"C_PATSEX", "C_PATSEX"},                          \
      {"C_SERVFROM", "C_SERVFROM"}, {"C_SERVTHRU", "C_SERVTHRU"}, {"C_PROCDATE", "C_PROCDATE"},                \
      {"C_TOTCHGS", "C_TOTCHGS"}

// In each pair the process table's field comes first and the claim table's second: {"C_LOC",
// "LOCATION"} fills C_LOC from LOCATION.
constexpr ProcessFieldSource kInstitutionalFields[] = {
    KESTR_STATUS_CLAIM_FIELDS, {"C_PROVID", "C_PROVID"}, {"C_TOB", "C_TOB"}, {"C_CERT", "C_CERT"}};
constexpr ProcessFieldSource kProfessionalFields[] = {
    KESTR_STATUS_CLAIM_FIELDS, {"C_BILLSEQ", "C_BILLSEQ"}, {"C_INSID", "C_INSID"}, {"C_DENTAL", "C_DENTAL"}};
#undef KESTR_STATUS_CLAIM_FIELDS

// The claim fields the build decides on: a table without them cannot be requested.
struct ClaimKeys {
  // The handles belong to the table, not to one record. After each Seek the same handles give the
  // values of the claim just found.
  explicit ClaimKeys(DATA4 d)
      : location(RequiredField(d, "LOCATION")),
        status(RequiredField(d, "STATUS")),
        lob(RequiredField(d, "C_LOB")),
        payer(RequiredField(d, "C_PAYER_I")),
        claim(RequiredField(d, "CLAIM")) {}
  FIELD4 location, status, lob, payer, claim;
};

// The filters of the request and the settings, read once per build.
struct RequestFilters {
  // Both are trimmed, and an empty one lets every LOB or payer through.
  std::string lob, payer;
  bool ignorePayerExtension = false;

  // The payer matches exactly or, if extensions are ignored, by its first five characters: a claim
  // payer 12345AB passes the filter 12345. A filter longer than five characters can match only
  // exactly.
  bool Qualifies(std::string_view location, std::string_view claimLob, std::string_view claimPayer) const {
    if (location == "CL") return false;  // still in the claim list: never sent
    if (!lob.empty() && claimLob != lob) return false;
    return payer.empty() || claimPayer == payer || (ignorePayerExtension && claimPayer.substr(0, 5) == payer);
  }
};

// The candidates by claim number, each with its version.
using CandidateList = std::map<long, TPrepareRequestAnsiInfoRecord>;

// The text before the first "|" of a queue entry.
std::string QueuedClaimNumber(const std::string& entry) { return common::Trim(entry.substr(0, entry.find('|'))); }

// Serves a single build. It holds references to the caller's request and result variables, which
// must outlive it, and owns the process table it fills.
class StatusTableBuild {
 public:
  StatusTableBuild(core::Core& core, const StatusRequestFamily& family, TClaimStatusPrepareRequest& request,
                   bool& multipleMedicare, int& rowsWritten, TRestrictedPrepareViolationInfo& violation,
                   TSeparateFilePrepareAnsiVersionInfo& split)
      : core_(core),
        family_(family),
        request_(request),
        multipleMedicare_(multipleMedicare),
        rowsWritten_(rowsWritten),
        violation_(violation),
        split_(split),
        filters_{common::Trim(request.LobFilter.Get()), common::Trim(request.PayerFilter.Get()),
                 core.settings.*family.ignorePayerExtension},
        restrictedList_(prepare::run::RestrictedPrepareList(core, family.prepare)),
        medicare_(family.medicareLob, filters_.ignorePayerExtension) {}

  // The order matters: versions are decided over all candidates before any row is written, and the
  // index is made once all rows are in. RowCount and the table name are set last, so a failed
  // build leaves them untouched.
  void Run() {
    // Does nothing if the folder already exists.
    std::filesystem::create_directories(PrivateFolder());
    const dbaccess::TFileNode& entry =
        prepare::run::CreateWorkTable(dictionary_, process_, kPrivateDataBaseName, family_.processTable);
    core::OpenSharedTable(family_.claimSlot);
    TCBTable* claims = core::SharedTable(family_.claimSlot);
    if (claims == nullptr || !claims->IsOpen()) throw std::runtime_error("The claim table is not open");
    // Both passes seek by claim number, so this tag must stay selected until WriteRows is done.
    claims->SetTag("C_CLAIM");
    auto candidates = Candidates(*claims);
    SplitByVersion(candidates);
    WriteRows(*claims, candidates);
    candidates.clear();
    prepare::run::IndexWorkTable(process_, entry);
    request_.RowCount = rowsWritten_;
    request_.ProcessTableName.Set(family_.processTable);
  }

  // Called while another exception is being handled. Errors from closing are swallowed so that the
  // original failure still gets reported.
  void CloseTable() {
    try {
      if (process_.IsOpen()) process_.Close();
    } catch (...) {
    }
  }

 private:
  std::string PrivateFolder() const {
    // The fallback is plain concatenation, so InstallDir has to end with a separator: "app/" gives
    // "app/private/".
    return core_.folders.PrivateDir.empty() ? core_.folders.InstallDir + "private/" : core_.folders.PrivateDir;
  }

  // Candidate pass: the queue in its order, each qualifying claim once,
  // kept in ascending claim number.
  CandidateList Candidates(TCBTable& claims) {
    const ClaimKeys keys(claims.DataHandle());
    // Only the professional claims have a dental mark, as their field list shows; for
    // institutional ones no field is looked up.
    const FIELD4 dental = family_.institutional ? 0 : prepare::run::OptionalField(claims.DataHandle(), "C_DENTAL");
    // One finder serves the whole pass, and it works from the start time of the run, not from the
    // current time.
    prepare::run::ClaimAnsiVersionFinder versions(core_, family_.versions, request_.RunStart);
    CandidateList candidates;
    for (const std::string& entry : core::globalLists().*family_.queue) {
      const std::string number = QueuedClaimNumber(entry);
      // Blank entries and numbers no longer in the claim table are passed over without a message.
      if (number.empty() || !claims.Seek(number)) continue;
      // These are views, not copies, so they are used up before the next Seek moves the record.
      const std::string_view lob = TrimmedField(keys.lob), payer = TrimmedField(keys.payer);
      if (!filters_.Qualifies(TrimmedField(keys.location), lob, payer)) continue;
      const long claim = f4long(keys.claim);
      // A claim queued twice keeps its first entry, and the version lookup is not repeated for it.
      if (candidates.contains(claim)) continue;
      candidates.emplace(claim, versions.Find(std::string(lob), std::string(payer), TrimmedField(dental) == "Y"));
    }
    return candidates;
  }

  // Decides over the versions in claim number order and drops the claims whose version is not
  // kept. Those get no row, and split_ carries the decision to the caller.
  void SplitByVersion(CandidateList& candidates) {
    std::vector<const TPrepareRequestAnsiInfoRecord*> inOrder;
    inOrder.reserve(candidates.size());
    // The pointers lead into the map's own nodes. They stay valid because nothing is erased until
    // the decision has been made.
    for (const auto& [claim, version] : candidates) inOrder.push_back(&version);
    const prepare::run::AnsiVersionDecision decision = prepare::run::DecideAnsiVersions(inOrder);
    split_ = decision.split;
    std::erase_if(candidates, [&](const auto& item) { return !decision.Keeps(item.second.AnsiVersion); });
  }

  // Row pass: seek again, lock, append; then the run checks of the row.
  void WriteRows(TCBTable& claims, const CandidateList& candidates) {
    const DATA4 source = claims.DataHandle(), target = process_.DataHandle();
    const ClaimKeys keys(source);
    std::vector<std::pair<FIELD4, FIELD4>> copies;
    // Field handles are resolved once, before the loop over the claims. A source field may be
    // absent, but its counterpart in the process table is required as soon as the source exists.
    for (int i = 0; i < family_.claimFieldCount; ++i) {
      // Fields an older claim table lacks stay blank.
      const FIELD4 from = prepare::run::OptionalField(source, family_.claimFields[i].sourceField);
      if (from != 0) copies.emplace_back(RequiredField(target, family_.claimFields[i].processField), from);
    }
    const FIELD4 sort = RequiredField(target, "C_SORT"), recNo = RequiredField(target, "C_RECNO"),
                 reqDate = RequiredField(target, "REQDATE"), locked = RequiredField(target, "LOCKED"),
                 requested = RequiredField(target, "REQUESTED");
    // d4blank leaves these numeric fields blank, so each row has to be given its zeros explicitly.
    const FIELD4 zeros[] = {RequiredField(target, "SUBBRK"), RequiredField(target, "PRVBRK"),
                            RequiredField(target, "ERRCODE")};
    // All rows carry the date the run started, even if the build passes midnight; 4 January 2025
    // becomes 20250104.
    const std::string requestDate =
        platform::delphi::FormatDateTime("yyyymmdd", platform::delphi::DateOf(request_.RunStart));
    for (const auto& [claim, version] : candidates) {
      // A claim that vanished since the candidate pass is skipped, so fewer rows than candidates
      // may result.
      if (!claims.Seek(std::to_string(claim))) continue;
      // A claim that cannot be locked still gets its row. The outcome is stored in LOCKED as T or
      // F.
      const bool haveLock = claims.RecordLock();
      check(d4appendStart(target, 0));
      // The record buffer still holds the previous row after d4appendStart. Without blanking, a
      // field not assigned below would repeat that row's value.
      check(d4blank(target));
      for (const auto& [to, from] : copies) check(f4assignField(to, from));
      check(f4assign(sort, "000"));
      // Keeps the position of the claim's record, so the row can be traced back to its source.
      check(f4assignLong(recNo, claims.RecNo()));
      check(f4assign(reqDate, requestDate.c_str()));
      check(f4assign(locked, haveLock ? "T" : "F"));
      check(f4assign(requested, "F"));
      for (FIELD4 z : zeros) check(f4assignLong(z, 0));
      check(d4append(target));
      // Counted after the append succeeded, so a failure later on leaves the number of rows really
      // written.
      ++rowsWritten_;
      // The claim table is still on this claim, so its key fields can be read again. The two
      // checks below only record what they find; they neither remove the row nor end the loop.
      const std::string lob(TrimmedField(keys.lob)), payer(TrimmedField(keys.payer));
      medicare_.Row(lob, payer, multipleMedicare_);
      prepare::run::CheckRestrictedCombination(restrictedList_, lob, payer, 'A', filters_.lob, filters_.payer,
                                               violation_);
    }
  }

  // CodeBase reports errors as negative codes. Zero and positive results pass, so a caller that
  // cares about a positive code must look at it itself.
  static void check(int rc) {
    if (rc < 0) throw std::runtime_error("Process table write failed (" + std::to_string(rc) + ")");
  }

  core::Core& core_;
  const StatusRequestFamily& family_;
  TClaimStatusPrepareRequest& request_;
  bool& multipleMedicare_;
  int& rowsWritten_;
  TRestrictedPrepareViolationInfo& violation_;
  TSeparateFilePrepareAnsiVersionInfo& split_;
  // Must be declared before medicare_, whose initializer reads ignorePayerExtension from it;
  // members are initialized in the order of their declaration.
  RequestFilters filters_;
  std::string restrictedList_;
  prepare::run::MedicarePayerTest medicare_;
  // Declared before the table, so it is destroyed after it.
  dbaccess::TCBDataDictionary dictionary_{"cbdStatusRequest"};
  TCBTable process_;
};

}  // namespace

// Built on the first call and then shared, so callers may keep the reference. The values are
// matched to the fields of StatusRequestFamily by position alone. Swapping two neighbours of the
// same type, such as two settings pointers, would still compile.
const StatusRequestFamily& InstitutionalStatusRequest() {
  static const StatusRequestFamily family{
      true,
      "Institutional",
      "BCSTATPR",
      core::kSharedBCClaim,
      "MCA",
      'U',
      kInstitutionalFields,
      static_cast<int>(std::size(kInstitutionalFields)),
      &core::Settings::IgnoreUB92PayerExtensionOnPrepare,
      &core::GlobalLists::UB92ClaimStatusRequestQueue,
      {&core::GlobalLists::MasterUB92Prepare5010ControlList276, &core::Settings::Ansi5010PrepareSeparateFileInst,
       &core::Settings::Ansi5010PrepareSeparateFileAddendaInst, 'U', false, "S_ANSIV276", "S_ANSIV276"},
      prepare::run::InstitutionalPrepare(),
      "BCRSPNS",
      "SAVE276U.DAT",
      &core::Settings::DisallowUB92MultipleMedicarePayerPrepare,
      &core::Settings::ForceUB92SingleLobPrepares,
      &core::Settings::DefaultUB92ClaimStatusRequestFile,
      &core::Settings::DefaultUB92ClaimStatusRequestOutputFileAnsi,
      &core::Settings::DefaultUB92ClaimStatusRequestAnsiCommand,
      &core::Settings::PrepareUB92SaveNsfFileOnAnsiClaimStatus,
      "RWTBCREQ.DLL",
      "dll/statreq/",
      "PrepareUB92ClaimStatusRequest",
      "CancelPrepareUB92ClaimStatusRequest",
      "GetPrepareStatusRequestStatusMessage"};
  return family;
}

// Same positional layout as the institutional record, so a field added to StatusRequestFamily
// needs a value at the same place in both.
const StatusRequestFamily& ProfessionalStatusRequest() {
  static const StatusRequestFamily family{
      false,
      "Professional",
      "BSSTATPR",
      core::kSharedBSClaim,
      "MCB",
      'H',
      kProfessionalFields,
      static_cast<int>(std::size(kProfessionalFields)),
      &core::Settings::Ignore1500PayerExtensionOnPrepare,
      &core::GlobalLists::P1500ClaimStatusRequestQueue,
      {&core::GlobalLists::Master1500Prepare5010ControlList276, &core::Settings::Ansi5010PrepareSeparateFileProf,
       &core::Settings::Ansi5010PrepareSeparateFileAddendaProf, '1', true, "S_ANSIV276", "S_ANSIV276"},
      prepare::run::ProfessionalPrepare(),
      "BSRSPNS",
      "SAVE276H.DAT",
      &core::Settings::Disallow1500MultipleMedicarePayerPrepare,
      &core::Settings::Force1500SingleLobPrepares,
      &core::Settings::Default1500ClaimStatusRequestFile,
      &core::Settings::Default1500ClaimStatusRequestOutputFileAnsi,
      &core::Settings::Default1500ClaimStatusRequestAnsiCommand,
      &core::Settings::Prepare1500SaveNsfFileOnAnsiClaimStatus,
      "RWTBSREQ.DLL",
      "dll/stat1500/",
      "Prepare1500ClaimStatusRequest",
      "CancelPrepare1500ClaimStatusRequest",
      "GetPrepareStatusRequestStatusMessage"};
  return family;
}

// Returns true once the table is filled and indexed, even with no rows. Violations and version
// splits do not make it false; the caller has to look at the output values.
bool BuildClaimStatusProcessTable(core::Core& core, const StatusRequestFamily& family,
                                  prepare::run::PrepareMessageSink& messages, TClaimStatusPrepareRequest& request,
                                  bool& multipleMedicarePayers, int& rowsWritten,
                                  TRestrictedPrepareViolationInfo& violation,
                                  TSeparateFilePrepareAnsiVersionInfo& split) {
  // Cleared before anything can fail, so the caller never sees findings of an earlier build.
  violation.Found = false;
  split.Found = false;
  multipleMedicarePayers = false;
  rowsWritten = 0;
  messages.Log(std::string("Creating ") + family.kindWord + " claim status request process table");
  // Declared outside the try block so that the handler can still reach it to close the table.
  StatusTableBuild build(core, family, request, multipleMedicarePayers, rowsWritten, violation, split);
  try {
    build.Run();
    return true;
  } catch (...) {
    // The table is closed before the message goes out, so it is not held open while the error is
    // being reported.
    build.CloseTable();
    messages.Error(prepare::run::PrepareDatabaseFailureText(
                       core,
                       "An unexpected exception error has occurred during claim status request process table "
                       "creation. ",
                       " The claim status request file has not been created."),
                   true);
    return false;
  }
}

// Binds the general build to the institutional family; its counterpart for 1500 claims follows.
bool BuildUB92ClaimStatusProcessTable(core::Core& core, prepare::run::PrepareMessageSink& messages,
                                      TClaimStatusPrepareRequest& request, bool& multipleMedicarePayers,
                                      int& rowsWritten, TRestrictedPrepareViolationInfo& violation,
                                      TSeparateFilePrepareAnsiVersionInfo& split) {
  return BuildClaimStatusProcessTable(core, InstitutionalStatusRequest(), messages, request, multipleMedicarePayers,
                                      rowsWritten, violation, split);
}

bool Build1500ClaimStatusProcessTable(core::Core& core, prepare::run::PrepareMessageSink& messages,
                                      TClaimStatusPrepareRequest& request, bool& multipleMedicarePayers,
                                      int& rowsWritten, TRestrictedPrepareViolationInfo& violation,
                                      TSeparateFilePrepareAnsiVersionInfo& split) {
  return BuildClaimStatusProcessTable(core, ProfessionalStatusRequest(), messages, request, multipleMedicarePayers,
                                      rowsWritten, violation, split);
}

// Finds the version for one LOB and payer by the same finder and start time as the build, so both
// follow one rule. The dental argument is fixed to false, as in the build for institutional
// claims.
void FindUB92ClaimStatusAnsiVersion(core::Core& core, const TClaimStatusPrepareRequest& request,
                                    const std::string& lob, const std::string& payerId,
                                    TPrepareRequestAnsiInfoRecord& info) {
  prepare::run::ClaimAnsiVersionFinder finder(core, InstitutionalStatusRequest().versions, request.RunStart);
  info = finder.Find(lob, payerId, false);
}

void Find1500ClaimStatusAnsiVersion(core::Core& core, const TClaimStatusPrepareRequest& request,
                                    const std::string& lob, const std::string& payerId, bool dental,
                                    TPrepareRequestAnsiInfoRecord& info) {
  // The finder is created anew on every call. For many claims, one shared finder, as in
  // Candidates, avoids that.
  prepare::run::ClaimAnsiVersionFinder finder(core, ProfessionalStatusRequest().versions, request.RunStart);
  info = finder.Find(lob, payerId, dental);
}

namespace {

// The single-claim counterpart of the check in WriteRows. The arguments, trimmed filters included,
// must stay the same in both places, or a claim could be judged differently. The restricted list
// is fetched on each call, while the build fetches it once.
void CheckClaimStatusRestriction(const core::Core& core, const StatusRequestFamily& family,
                                 const TClaimStatusPrepareRequest& request, const std::string& lob,
                                 const std::string& payerId, TRestrictedPrepareViolationInfo& violation) {
  prepare::run::CheckRestrictedCombination(prepare::run::RestrictedPrepareList(core, family.prepare), lob, payerId,
                                           'A', common::Trim(request.LobFilter.Get()),
                                           common::Trim(request.PayerFilter.Get()), violation);
}

}  // namespace

void CheckUB92ClaimStatusRestriction(const core::Core& core, const TClaimStatusPrepareRequest& request,
                                     const std::string& lob, const std::string& payerId,
                                     TRestrictedPrepareViolationInfo& violation) {
  CheckClaimStatusRestriction(core, InstitutionalStatusRequest(), request, lob, payerId, violation);
}

void Check1500ClaimStatusRestriction(const core::Core& core, const TClaimStatusPrepareRequest& request,
                                     const std::string& lob, const std::string& payerId,
                                     TRestrictedPrepareViolationInfo& violation) {
  CheckClaimStatusRestriction(core, ProfessionalStatusRequest(), request, lob, payerId, violation);
}

}  // namespace responses::status_request
