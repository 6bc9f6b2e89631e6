/*
 * Supplies the rules that eligibility request forms and runs share, with the differences between
 * institutional and professional requests held in two constant descriptors. Callers pick a
 * descriptor and read tables, captions and settings through it instead of branching on the kind.
 * The line rules all rest on IsActiveLine: the service period and the numbering at save both skip
 * or drop lines that it rejects. The functions work on the texts and buffers given to them and
 * write nothing to the database.
 */
#include "eligibility/document/request_document.h"

#include <algorithm>
#include <ctime>

#include "common/lob_lists.h"
#include "common/system_counters.h"
#include "core/activity_log.h"
#include "core/settings.h"
#include "core/sharedtables/shared_tables.h"
#include "edits/validation_list.h"

namespace eligibility::document {

namespace {

std::vector<std::string> InstitutionalLobs() {
  std::vector<std::string> codes;
  common::GetInstitutionalLobCodes(codes);
  return codes;
}

std::vector<std::string> ProfessionalLobs() {
  common::TSystemLOBInfoList list;
  common::LoadProfessionalLobInfoList(list, false);
  std::vector<std::string> codes;
  for (const common::TSystemLOBInfo& l : list) codes.push_back(l.Code);
  return codes;
}

}  // namespace

// Strips spaces only, so tabs and line ends stay. For " 472 " the first kept position is 1 and the
// last 3, giving 3 characters. All-blank text returns early, because there is no position to count
// from.
std::string Trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// Uses the local calendar day, not UTC, so the result can change at local midnight. Eight digits
// and the terminator need 9 of the 16 bytes.
std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%Y%m%d", &tm);
  return buffer;
}

// Built once on first use and then shared, so callers may keep the reference. The
// professional-only flags are not set here and keep their false defaults.
const RequestKind& InstitutionalRequests() {
  static const RequestKind kind = [] {
    RequestKind k;
    k.Institutional = true;
    k.HeaderTable = "BCELGRQ";
    k.LinesTable = "BCELGRQL";
    k.SharedSlot = core::kSharedBCElgRq;
    k.Counter = common::idBCEligibility;
    k.Caption = "Institutional Eligibility Benefit Request Form";
    k.ActivityLog = core::kInstitutionalActivityLog;
    k.KindName = "Institutional";
    k.RecordSets = core::recordsets::DocumentKind::EligRequestUB92;
    // The lambdas capture nothing, which lets them be stored as plain function pointers. They read
    // the settings passed at each call, so a changed setting takes effect without rebuilding the
    // descriptor.
    k.MaxLines = [](const core::Settings& s) { return static_cast<int>(s.MaxUB92EligibilityBenefitRequestLines); };
    k.EnforceLineLimit = [](const core::Settings& s) -> bool { return s.EnforceUB92MaxEligReqLineLimit; };
    k.NonZipPostalCodes = [](const core::Settings& s) -> bool { return s.EnableUB92NonZipPostalCodes; };
    k.SourceToPayer = [](const core::Settings& s) -> bool { return s.DefaultUB92InfoSourceToPayer; };
    k.ReceiverToProvider = [](const core::Settings& s) -> bool { return s.DefaultUB92InfoReceiverToProvider; };
    k.LobCodes = InstitutionalLobs;
    k.ProviderTable = "BCPROV";
    k.PatientProviderField = "PT_PSQUB92";
    return k;
  }();
  return kind;
}

const RequestKind& ProfessionalRequests() {
  static const RequestKind kind = [] {
    RequestKind k;
    k.Institutional = false;
    k.HeaderTable = "BSELGRQ";
    k.LinesTable = "BSELGRQL";
    k.SharedSlot = core::kSharedBSElgRq;
    k.Counter = common::idBSEligibility;
    k.Caption = "Professional Eligibility Benefit Request Form";
    k.ActivityLog = core::kProfessionalActivityLog;
    k.KindName = "Professional";
    k.RecordSets = core::recordsets::DocumentKind::EligRequest1500;
    k.MaxLines = [](const core::Settings& s) { return static_cast<int>(s.Max1500EligibilityBenefitRequestLines); };
    k.EnforceLineLimit = [](const core::Settings& s) -> bool { return s.Enforce1500MaxEligReqLineLimit; };
    k.NonZipPostalCodes = [](const core::Settings& s) -> bool { return s.Enable1500NonZipPostalCodes; };
    k.SourceToPayer = [](const core::Settings& s) -> bool { return s.Default1500InfoSourceToPayer; };
    k.ReceiverToProvider = [](const core::Settings& s) -> bool { return s.Default1500InfoReceiverToProvider; };
    k.LobCodes = ProfessionalLobs;
    k.ProviderTable = "BSPROV";
    k.PatientProviderField = "PT_BLPSQ15";
    k.ReceiverFromGroupsAndSolos = true;
    k.ReceiverLookupBillingOnly = true;
    k.ProcedureLookupChargeMaster = true;
    k.PlaceOfServiceLookupWithLob = true;
    return k;
  }();
  return kind;
}

// For the institutional kind, a lines field EL_PRSVID gives "BCELGRQL->EL_PRSVID".
std::string FieldReferenceText(const RequestKind& kind, bool linesTable, std::string_view field) {
  return std::string(linesTable ? kind.LinesTable : kind.HeaderTable) + "->" + std::string(field);
}

// Clean and held requests are among those that give false, as does any status not named here.
bool OpensInEditMode(std::string_view status) {
  return status == kStatusUnprocessed || status == kStatusErrors || status == kStatusFatal;
}

// A field that was never set reads as blank, so callers cannot tell it from one stored empty.
// Unlike operator[], find adds no entry.
std::string RequestLine::get(std::string_view field) const {
  const auto it = values.find(field);
  return it == values.end() ? std::string() : it->second;
}

const std::vector<std::string_view> kLineRowFields = {
    "EL_SVTYPE", "EL_PRSVIDQ", "EL_PRSVID", "EL_PRMOD1", "EL_PRMOD2", "EL_PRMOD3", "EL_PRMOD4",
    "EL_DGPTR",  "EL_COVLVL",  "EL_INSTYP", "EL_ELDTQ",  "EL_ELDTFR", "EL_ELDTTH"};

// Copies kLineRowFields while being initialised, so it must stay below it: globals in one source
// file are set up in the order of their definitions. The 13 row fields and the 24 here make 37.
const std::vector<std::string_view> kLineHeldFields = [] {
  std::vector<std::string_view> f = kLineRowFields;
  static const char* const more[] = {
      "EL_AICD01",  "EL_AICD02",  "EL_AICD03",  "EL_AICD04",  "EL_AICD05",  "EL_AICD06",  "EL_AICD07",
      "EL_AICD08",  "EL_AICD09",  "EL_AICD10",  "EL_AICDQ01", "EL_AICDQ02", "EL_AICDQ03", "EL_AICDQ04",
      "EL_AICDQ05", "EL_AICDQ06", "EL_AICDQ07", "EL_AICDQ08", "EL_AICDQ09", "EL_AICDQ10", "EL_PRAUTH",
      "EL_PRAUTHQ", "EL_SPNDDN",  "EL_SPNDTB"};
  for (const char* m : more) f.push_back(m);
  return f;
}();

// The delete mark wins over any other content. Otherwise one non-blank row field is enough, while
// a line holding only EL_PRAUTH does not count.
bool IsActiveLine(const RequestLine& line) {
  if (Trimmed(line.get("EL_PRSVID")) == kDeletedLine) return false;
  return std::any_of(kLineRowFields.begin(), kLineRowFields.end(),
                     [&](std::string_view f) { return !Trimmed(line.get(f)).empty(); });
}

// The two ends are sought separately and may come from different lines: 20240305 with no thru, and
// 20240301 to 20240310, give 20240301 to 20240310.
ServicePeriod ComputeServicePeriod(const LineBuffer& lines, std::string_view dateAdded) {
  std::string from, thru;
  for (const RequestLine& l : lines) {
    if (l.recNo <= 0 || !IsActiveLine(l)) continue;
    const std::string q = Trimmed(l.get("EL_ELDTQ"));
    if (q != "472" && q != "291") continue;
    // "YYYYMMDD" texts order as their dates.
    if (const std::string f = Trimmed(l.get("EL_ELDTFR")); !f.empty() && (from.empty() || f < from)) from = f;
    if (const std::string t = Trimmed(l.get("EL_ELDTTH")); !t.empty() && (thru.empty() || t > thru)) thru = t;
  }
  // Both ends blank must be tested first, since the branches below copy one end to the other and
  // rely on one being present. A lone thru of 20240310 gives that day for both.
  if (from.empty() && thru.empty()) from = thru = Trimmed(dateAdded);
  else if (thru.empty()) thru = from;
  else if (from.empty()) from = thru;
  return {from, thru};
}

// A setting of 0 gives 4, 99 stays 99, and 900 gives 500.
int EffectiveLineLimit(int setting) { return std::clamp(setting, kMinLineLimit, kMaxLineNumber); }

LineLimit LineLimitOf(const RequestKind& kind, const core::Settings& settings) {
  return {EffectiveLineLimit(kind.MaxLines(settings)), kind.EnforceLineLimit(settings)};
}

// Fatal takes precedence, so a list with both fatal and ordinary errors saves as "ERF".
std::string_view StatusAtSave(bool fatal, bool errors) {
  return fatal ? kStatusFatal : errors ? kStatusErrors : kStatusClean;
}

std::string_view StatusAtSave(const edits::TEditValidationList& list) {
  return StatusAtSave(edits::EditValidationListHasFatal(list), edits::EditValidationListHasErrors(list));
}

// Takes a long so that a stored number is checked at its full width, before any narrowing.
bool IsValidLineNumber(long line) { return line >= 1 && line <= kMaxLineNumber; }

std::string InvalidLineNumberMessage(long request, long line) {
  return "An invalid Eligibility Request line number has been found. [Request: " + std::to_string(request) +
         " ; Line: " + std::to_string(line) + "].";
}

// Rows 7 (active), 9 (marked *DEL*) and 12 (active) give numbers 7 to 1 and 12 to 2, with 9 in
// deleted. The counter moves on active lines only, so the numbers have no gaps. The buffer is left
// unchanged; the caller gets the result as record numbers.
LineNumbering NumberLinesAtSave(const LineBuffer& lines) {
  LineNumbering n;
  int next = 1;
  for (const RequestLine& l : lines) {
    // A line without a row has no record to number or delete, so a new line takes part only once
    // its recNo is set.
    if (l.recNo <= 0) continue;
    if (IsActiveLine(l)) n.numbers.emplace_back(l.recNo, next++);
    else n.deleted.push_back(l.recNo);
  }
  return n;
}

}  // namespace eligibility::document
