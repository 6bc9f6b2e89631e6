/*
 * Fills the work table of a run from the shared claim table and, where the kind uses them, the
 * standalone attachments. The build first saves the tags of the shared tables, then walks the
 * claims twice: once to pick the eligible ones and settle the ANSI version, once to lock and
 * append those kept. Attachments follow the claims because their hold-back test reads the number
 * of claims written, and the index is built last. Removal drops the record locks and puts the
 * saved tags back, so the same PrepareSharedTablesState must be passed to build and removal.
 */
#include "prepare/run/process_table.h"

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/prepare_records.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_table.h"
#include "platform/paths/paths.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepare_messages.h"
#include "prepare/run/work_table.h"

namespace prepare::run {
namespace {

using dbaccess::TCBTable;

// Both shared tables are walked under this tag, which replaces the one saved beforehand until
// ReleaseSharedTable puts that back.
constexpr const char* kClaimListTag = "CL_ONLY";

// The filters of the request and the settings, read once per build.
struct RunFilters {
  bool includeErrors = false;
  // When set, a claim with any text in STATUS2 is left out.
  bool altStatusFreeze = false;
  bool ignorePayerExtension = false;
  std::string userFilter;  // empty: no user test
  // Trimmed on reading; an empty one lets every value pass.
  std::string lob, payer;
  std::vector<std::string> providers;  // upper case
  // Tells whether providerSeq counts at all; it is looked at only when the provider list is empty.
  bool providerFilter = false;
  long providerSeq = 0;

  bool StatusOk(std::string_view status) const { return status == "CLN" || (includeErrors && status == "ERR"); }
  bool LobOk(std::string_view value) const { return lob.empty() || value == lob; }
  // With the extension ignored, a filter of "12345" also takes "12345AB". A filter longer than
  // five characters still needs an exact match, since the first five of the value can never equal
  // it.
  bool PayerOk(std::string_view value) const {
    return payer.empty() || value == payer || (ignorePayerExtension && value.substr(0, 5) == payer);
  }
  // A provider list decides alone: the sequence number is not tested once the list has an entry.
  // Without a list, the record sequence is compared, and only when the request named a provider.
  bool ProviderOk(std::string_view billingProvider, FIELD4 sequence) const {
    if (!providers.empty()) {
      const std::string upper = common::UpperCase(billingProvider);
      for (const std::string& p : providers)
        if (p == upper) return true;
      return false;
    }
    return !providerFilter || f4long(sequence) == providerSeq;
  }
};

RunFilters FiltersOf(const core::Core& core, const PrepareFamily& family, const common::TPrepareClaimsRequest& request,
                     const TLocalPrepareClaimsInfo& info) {
  RunFilters f;
  f.includeErrors = request.IncludeErrors != 0;
  f.altStatusFreeze = core.settings.*family.altStatusClaimFreeze;
  f.ignorePayerExtension = core.settings.*family.ignorePayerExtension;
  // Stays empty while the setting is off, which switches the CLERK test off whatever the dialog
  // passed.
  if (core.settings.EnableUserIDPrepareClaimsFilter) f.userFilter = info.UserIDFilter;
  f.lob = common::Trim(request.Lob.Get());
  f.payer = common::Trim(request.PayerID.Get());
  const std::string list = request.ProviderList.Get();
  std::size_t start = 0;
  // The bound includes list.size() so that the piece after the last ";" is read too. For "ab; cd;"
  // the starts are 0, 3 and 7: the first two give "AB" and "CD", the third an empty piece that is
  // dropped. An empty list makes one pass and adds nothing.
  while (start <= list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    const std::string id = common::UpperCase(common::TrimView(std::string_view(list).substr(start, end - start)));
    if (!id.empty()) f.providers.push_back(id);
    start = end + 1;
  }
  // The provider's ID only switches the filter on; what is compared is its record sequence.
  f.providerFilter = !common::Trim(request.ProviderID.Get()).empty();
  f.providerSeq = request.ProviderRecordSequence;
  return f;
}

// The process table being filled: raw appends without index upkeep.
class ProcessRows {
 public:
  // Looks the fixed columns up once, so that writing a row costs assignments only.
  explicit ProcessRows(DATA4 d)
      : d_(d),
        recNo_(RequiredField(d, "C_RECNO")),
        locked_(RequiredField(d, "LOCKED")),
        prepared_(RequiredField(d, "PREPARED")),
        zeros_{RequiredField(d, "SUBBRK"), RequiredField(d, "PRVBRK"), RequiredField(d, "ERRCODE")} {}

  using Copies = std::vector<std::pair<FIELD4, FIELD4>>;
  // Pairs each process column with its source field, target first. The pairs are made once per
  // source table and reused for each row, because a field handle reads whatever record the table
  // stands on.
  Copies CopiesFrom(DATA4 source, const ProcessFieldSource* fields, int count) const {
    Copies copies;
    // A field an older claim table lacks reads as empty: its column stays blank.
    for (int i = 0; i < count; ++i)
      if (const FIELD4 from = OptionalField(source, fields[i].sourceField); from != 0)
        copies.emplace_back(RequiredField(d_, fields[i].processField), from);
    return copies;
  }
  FIELD4 Field(const char* name) const { return RequiredField(d_, name); }

  // Starts a row in the record buffer; nothing is appended until Finish. Columns outside the
  // copies must be set between the two calls. d4blank wipes the buffer, so a column that nobody
  // fills does not carry over the value of the row before.
  void Begin(const Copies& copies) {
    check(d4appendStart(d_, 0));
    check(d4blank(d_));
    for (const auto& [to, from] : copies) check(f4assignField(to, from));
  }
  // Completes and appends the row started by Begin. recNo is the record in the shared table the
  // row came from, and a lock that was not obtained is written down as LOCKED "F" instead of
  // stopping the build.
  void Finish(long recNo, bool locked) {
    check(f4assignLong(recNo_, recNo));
    check(f4assign(locked_, locked ? "T" : "F"));
    check(f4assign(prepared_, "F"));
    for (FIELD4 z : zeros_) check(f4assignLong(z, 0));
    check(d4append(d_));
  }
  // CodeBase gives errors as negative codes; only these throw, and BuildPrepareProcessTable turns
  // the exception into its error message. Positive return codes pass.
  static void check(int rc) {
    if (rc < 0) throw std::runtime_error("Process table write failed (" + std::to_string(rc) + ")");
  }

 private:
  DATA4 d_;
  FIELD4 recNo_, locked_, prepared_;
  FIELD4 zeros_[3];
};

// Opening, filling and releasing the attachment table all ask this one question, so that none of
// them touches a table the others left alone.
bool UsesAttachments(const core::Core& core, const PrepareFamily& family) {
  return family.hasAttachments && core.settings.EnableUB92MedicalAttachments;
}

}  // namespace

void SavePrepareSharedTables(const core::Core& core, const PrepareFamily& family, PrepareSharedTablesState& shared) {
  // A second call must not read the tags again: after a build has started they would be the
  // build's own, and the original ones would be lost.
  if (shared.saved) return;
  shared.openedClaims = core::OpenSharedTable(family.claimSlot);
  shared.claimTag = core::SharedTable(family.claimSlot)->GetTagName();
  if (UsesAttachments(core, family)) {
    shared.openedAttachments = core::OpenSharedTable(core::kSharedBCMedAt);
    shared.attachmentTag = core::SharedTable(core::kSharedBCMedAt)->GetTagName();
  }
  // Set last, so an exception above leaves the state unsaved and ReleaseSharedTables then does
  // nothing.
  shared.saved = true;
}

namespace {

// Unlocks (which releases every record lock of the handle) and puts the tag back.
void ReleaseSharedTable(std::uint8_t slot, const std::string& tag) {
  TCBTable* table = core::SharedTable(slot);
  // A slot without an open table has neither locks nor a tag to restore.
  if (table == nullptr || !table->IsOpen()) return;
  table->Unlock();
  table->SetTag(tag);
}

// Does nothing before a successful save. The tables stay open, also those the save had to open,
// and the saved flag stays set, so a removal after a failed build goes through the same steps
// again.
void ReleaseSharedTables(const core::Core& core, const PrepareFamily& family, const PrepareSharedTablesState& shared) {
  if (!shared.saved) return;
  ReleaseSharedTable(family.claimSlot, shared.claimTag);
  if (UsesAttachments(core, family)) ReleaseSharedTable(core::kSharedBCMedAt, shared.attachmentTag);
}

// The value for IP_OP on an attachment row; a type not listed here, a blank one included, becomes
// "04".
const char* AttachmentKindCode(std::string_view type) {
  if (type == "700") return "01";
  if (type == "701") return "02";
  if (type == "AMB") return "03";
  return "04";
}

// One build of the table, used for a single Run. The filters, the restricted list and the Medicare
// test are set up in the constructor, so all rows are judged by the same settings.
class ProcessTableBuild {
 public:
  ProcessTableBuild(core::Core& core, const PrepareFamily& family, common::TPrepareClaimsRequest& request,
                    TLocalPrepareClaimsInfo& info, PrepareProcessTableResult& result)
      : core_(core),
        family_(family),
        request_(request),
        info_(info),
        result_(result),
        filters_(FiltersOf(core, family, request, info)),
        restrictedList_(RestrictedPrepareList(core, family)),
        medicare_(family.medicareLob, filters_.ignorePayerExtension) {}

  // The order is fixed: WriteAttachments needs the final ClaimsAdded, and the index can only be
  // made once the rows are in, because they are appended without index upkeep.
  void Run() {
    const dbaccess::TFileNode& entry = CreateTable();
    ProcessRows rows(process_.DataHandle());
    TCBTable& claims = *core::SharedTable(family_.claimSlot);
    const std::vector<long> kept = EligibleClaims(claims);
    WriteClaims(claims, rows, kept);
    int attachmentsWritten = 0;
    if (UsesAttachments(core_, family_)) attachmentsWritten = WriteAttachments(rows);
    IndexWorkTable(process_, entry);
    // Counts written rows only. Three claims and two held-back attachments give 3, though
    // EligibleAttachments says 2.
    request_.ProcessRowCount = result_.ClaimsAdded + attachmentsWritten;
    request_.ProcessTableName.Set(family_.processTable);
  }

 private:
  const dbaccess::TFileNode& CreateTable() {
    return CreateWorkTable(dictionary_, process_, core::kMainDataBaseName, family_.processTable);
  }

  // First pass: the record numbers of the eligible claims whose ANSI
  // version goes into this file, in claim-number order.
  std::vector<long> EligibleClaims(TCBTable& claims) {
    claims.SetTag(kClaimListTag);
    const DATA4 d = claims.DataHandle();
    // STATUS2, CLERK and C_DENTAL came after the first claim tables: missing, they read as empty.
    const FIELD4 status = RequiredField(d, "STATUS"), media = RequiredField(d, "MEDIA"), status2 = OptionalField(d, "STATUS2"),
                 clerk = OptionalField(d, "CLERK"), lob = RequiredField(d, "C_LOB"), payer = RequiredField(d, "C_PAYER_I"),
                 billingProvider = RequiredField(d, "C_BILLPROV"), sequence = RequiredField(d, family_.providerSeqField),
                 claimNumber = RequiredField(d, "CLAIM");
    // Zero for kinds without dental versions; it reads as empty, so the "Y" test below fails and
    // the claim is looked up as not dental.
    const FIELD4 dental = family_.hasDentalVersions ? OptionalField(d, "C_DENTAL") : 0;

    // The map below keeps pointers to the records Find returns, so the finder must outlive the map
    // and its records must not move while later lookups are made.
    ClaimAnsiVersionFinder versions(core_, family_, request_.RunDateTime);
    struct Eligible {
      long recNo;
      const TPrepareClaimAnsiInfoRecord* version;
    };
    // Keyed by the raw bytes of the whole CLAIM field, padding included, so the map's order is the
    // claim-number order handed to the version decision.
    std::map<std::string, Eligible> byNumber;
    for (claims.GoTop(); !claims.Eof(); claims.Skip(1)) {
      // Only media "E" goes on. The tests on this record's own fields come first, so the version
      // lookup runs just for claims that passed them all.
      if (!filters_.StatusOk(TrimmedField(status)) || TrimmedField(media) != "E") continue;
      if (filters_.altStatusFreeze && !TrimmedField(status2).empty()) continue;
      if (!filters_.userFilter.empty() && TrimmedField(clerk) != filters_.userFilter) continue;
      if (!filters_.LobOk(TrimmedField(lob)) || !filters_.PayerOk(TrimmedField(payer))) continue;
      if (!filters_.ProviderOk(TrimmedField(billingProvider), sequence)) continue;
      const auto& version =
          versions.Find(std::string(TrimmedField(lob)), std::string(TrimmedField(payer)), TrimmedField(dental) == "Y");
      // emplace keeps the first entry: if a claim number turns up twice, the record met first
      // under the tag is used and the later one gets no row. The length is passed along because
      // f4ptr points into the record buffer, where fields are not null-terminated.
      byNumber.emplace(std::string(f4ptr(claimNumber), f4len(claimNumber)), Eligible{claims.RecNo(), &version});
    }

    std::vector<const TPrepareClaimAnsiInfoRecord*> inOrder;
    inOrder.reserve(byNumber.size());
    for (const auto& [number, claim] : byNumber) inOrder.push_back(claim.version);
    // The decision needs all eligible claims at once, which is why nothing can be locked or
    // written during the first pass.
    const AnsiVersionDecision decision = DecideAnsiVersions(inOrder);
    result_.VersionSplit = decision.split;
    info_.AnsiVersion = decision.runVersionText;

    // Claims of a version the decision does not keep get neither a lock nor a row.
    std::vector<long> kept;
    kept.reserve(byNumber.size());
    for (const auto& [number, claim] : byNumber)
      if (decision.Keeps(claim.version->AnsiVersion)) kept.push_back(claim.recNo);
    return kept;
  }

  // Second pass: lock, append, and the run checks of each kept claim.
  void WriteClaims(TCBTable& claims, ProcessRows& rows, const std::vector<long>& kept) {
    // The walk follows the tag while kept is in claim-number order, hence the set for the lookup.
    // Rows therefore land in the table in tag order.
    const std::unordered_set<long> wanted(kept.begin(), kept.end());
    const DATA4 d = claims.DataHandle();
    const auto copies = rows.CopiesFrom(d, family_.claimFields, family_.claimFieldCount);
    // For constants the sourceField member holds the text to write, not the name of a field.
    std::vector<std::pair<FIELD4, const char*>> constants;
    for (int i = 0; i < family_.claimConstantCount; ++i)
      constants.emplace_back(rows.Field(family_.claimConstants[i].processField),
                             family_.claimConstants[i].sourceField);
    const FIELD4 lob = RequiredField(d, "C_LOB"), payer = RequiredField(d, "C_PAYER_I");
    for (claims.GoTop(); !claims.Eof(); claims.Skip(1)) {
      const long recNo = claims.RecNo();
      if (!wanted.contains(recNo)) continue;
      // A failed lock does not skip the claim; the row is written with LOCKED "F".
      const bool locked = claims.RecordLock();
      rows.Begin(copies);
      for (const auto& [field, text] : constants) ProcessRows::check(f4assign(field, text));
      rows.Finish(recNo, locked);
      ++result_.ClaimsAdded;
      // The run checks come after the append, so only claims that really have a row can raise
      // them.
      medicare_.Row(TrimmedField(lob), TrimmedField(payer), result_.MultipleMedicarePayers);
      CheckRestrictedPrepare(restrictedList_, core_, family_, false, std::string(TrimmedField(lob)),
                             std::string(TrimmedField(payer)), request_, result_.Restricted);
    }
  }

  // The standalone medical attachments; the written ones counted back.
  int WriteAttachments(ProcessRows& rows) {
    // Filters, locks and appends in a single pass, since attachments take no part in the ANSI
    // version decision. The user and STATUS2 tests of the claims are not applied here.
    TCBTable& attachments = *core::SharedTable(core::kSharedBCMedAt);
    attachments.SetTag(kClaimListTag);
    const DATA4 d = attachments.DataHandle();
    // C_PROVID takes the provider's record sequence, while the provider ID itself goes to
    // C_BILLPROV.
    static constexpr ProcessFieldSource kFields[] = {
        {"C_LOB", "M_PAYLOB"},     {"C_PAYER_I", "M_PAYID"},    {"C_BILLPROV", "M_PROVID"},
        {"C_PROVID", "M_PROVRSQ"}, {"C_PCN", "M_PCN"},          {"C_CLAIM", "M_MEDNUM"},
        {"C_LOC", "M_LOCATION"},   {"C_STATUS", "M_STATUS"},    {"C_MEDIA", "M_MEDIA"},
        {"C_PATLNAME", "M_PTLNAME"}, {"C_PATFNAME", "M_PTFNAME"}, {"C_PATINIT", "M_PTMI"},
        {"C_SERVFROM", "M_SRVFRDT"}, {"C_SERVTHRU", "M_SRVTODT"}, {"CP_CERT", "M_HIC"}};
    const auto copies = rows.CopiesFrom(d, kFields, static_cast<int>(std::size(kFields)));
    const FIELD4 tob = rows.Field("C_TOB"), kind = rows.Field("IP_OP"), charges = rows.Field("C_TOTCHGS");
    const FIELD4 status = RequiredField(d, "M_STATUS"), media = RequiredField(d, "M_MEDIA"), lob = RequiredField(d, "M_PAYLOB"),
                 payer = RequiredField(d, "M_PAYID"), provider = RequiredField(d, "M_PROVID"),
                 sequence = RequiredField(d, "M_PROVRSQ"), type = RequiredField(d, "M_TYPE");
    const auto& s = core_.settings;
    // Attachments are kept out of a file with claims when the site wants them separate, or when
    // the output is ANSI ('A') and attachments may not go out in that format.
    const bool holdBack = s.ForceUB92SeparateAttachmentPrepare ||
                          (request_.OutputFormat == 'A' && s.DisallowUB92AttachmentAnsiPrepare);
    int written = 0;
    for (attachments.GoTop(); !attachments.Eof(); attachments.Skip(1)) {
      if (!filters_.StatusOk(TrimmedField(status)) || TrimmedField(media) != "E" || !filters_.LobOk(TrimmedField(lob))) continue;
      // Runs before the eligible count, so a prohibited Medicare attachment shows up only in the
      // flag.
      if (s.ProhibitMedicareMedicalAttachmentPrepare && (TrimmedField(lob) == "MCA" || TrimmedField(lob) == "MEA")) {
        result_.MedicareAttachmentsExcluded = true;
        continue;
      }
      if (!filters_.PayerOk(TrimmedField(payer)) || !filters_.ProviderOk(TrimmedField(provider), sequence)) continue;
      ++result_.EligibleAttachments;
      // Tested after counting, so the caller still learns of held-back attachments. When no claim
      // was written they go out by themselves.
      if (result_.ClaimsAdded > 0 && holdBack) continue;
      const long recNo = attachments.RecNo();
      const bool locked = attachments.RecordLock();
      rows.Begin(copies);
      // These three columns have no source field in the attachment table and must be set between
      // Begin and Finish.
      ProcessRows::check(f4assign(tob, "Z3M"));
      ProcessRows::check(f4assign(kind, AttachmentKindCode(TrimmedField(type))));
      ProcessRows::check(f4assignLong(charges, 0));
      rows.Finish(recNo, locked);
      ++written;
      medicare_.Row(TrimmedField(lob), TrimmedField(payer), result_.MultipleMedicarePayers);
      CheckRestrictedPrepare(restrictedList_, core_, family_, true, std::string(TrimmedField(lob)),
                             std::string(TrimmedField(payer)), request_, result_.Restricted);
    }
    return written;
  }

  core::Core& core_;
  const PrepareFamily& family_;
  common::TPrepareClaimsRequest& request_;
  TLocalPrepareClaimsInfo& info_;
  PrepareProcessTableResult& result_;
  // Members are initialised in this order, and medicare_ reads filters_, so filters_ must stay
  // declared ahead of it.
  RunFilters filters_;
  std::string restrictedList_;
  MedicarePayerTest medicare_;
  dbaccess::TCBDataDictionary dictionary_{"cbdPrepareProcess"};
  TCBTable process_;
};

std::string KindLine(const PrepareFamily& family, const char* verb) {
  return std::string(verb) + " " + family.kindWord + " claim prepare process table";
}

}  // namespace

bool BuildPrepareProcessTable(core::Core& core, const PrepareFamily& family, PrepareMessageSink& messages,
                              common::TPrepareClaimsRequest& request, TLocalPrepareClaimsInfo& info,
                              PrepareSharedTablesState& shared, PrepareProcessTableResult& result) {
  messages.Log(KindLine(family, "Creating"));
  // Cleared before anything can throw, so a failed build never shows findings of an earlier one.
  result = {};
  info.AnsiVersion.clear();
  try {
    SavePrepareSharedTables(core, family, shared);
    // The builder is a temporary: if Run throws, its members are already destroyed when the
    // handler below releases the shared tables.
    ProcessTableBuild(core, family, request, info, result).Run();
    return true;
  } catch (...) {
    // The locks of a failed build go at once; nobody would release them
    // before the shared table is next unlocked.
    try {
      // An exception from the release is swallowed so that the original failure still gets
      // reported and the function returns false instead of throwing.
      ReleaseSharedTables(core, family, shared);
    } catch (...) {
    }
    messages.Error(PrepareDatabaseFailureText(
                       core, "An unexpected exception error has occurred during prepare process table creation. ",
                       kNothingPreparedTail),
                   true);
    return false;
  }
}

bool RemovePrepareProcessTable(core::Core& core, const PrepareFamily& family, PrepareMessageSink& messages,
                               common::TPrepareClaimsRequest& /*request*/, PrepareSharedTablesState& shared) {
  messages.Log(KindLine(family, "Removing"));
  try {
    // The locks go before the files: if deleting fails, the claims are already free for others.
    ReleaseSharedTables(core, family, shared);
    if (!(core.settings.*family.leaveProcessTable)) RemoveWorkTableFiles(core::kMainDataBaseName, family.processTable);
    return true;
  } catch (...) {
    messages.Error(PrepareDatabaseFailureText(
                       core, "An unexpected exception error has occurred during prepare process table removal. ",
                       " Claim preparation was completed prior to this error."),
                   true);
    return false;
  }
}

}  // namespace prepare::run
