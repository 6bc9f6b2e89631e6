// When a reference code became valid and when it stopped being valid, whether
// a diagnosis is exempt from present-on-admission reporting, and how a
// revenue code is flagged for a line of business.
#include "common/text_util.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "edits/functions/function_support.h"
#include "edits/reference_tables.h"
#include "edits/rule_text.h"

namespace edits {
namespace {

// Where a table's date functions may be called; CodeDate aborts in other contexts, and Any makes
// no check.
enum class Contexts { Any, InstitutionalClaim, ProfessionalClaimOrRoster };

// Describes one code table so that CodeDate can serve them all. The width limits the evaluated
// code and pads the seek key. The icd flag switches to two arguments and a key with a leading
// digit.
struct DateTable {
  int kind;
  int fallbackKind;  // 0: none
  int width;
  bool trim;
  const char* tag;
  const char* effective;
  const char* termination;
  Contexts contexts;
  bool icd;
};

constexpr DateTable kRevCode{kRefRevCode, 0, 4, false, "BY_CODE", "REV_EFF_DT", "REV_TER_DT", Contexts::InstitutionalClaim, false};
// The only table with a fallback: a code missing from kRefHcpcsl is looked up in kRefHcpcs.
constexpr DateTable kHcpcs{kRefHcpcsl, kRefHcpcs, 5, true, "BY_CODE", "EFF_DATE", "TER_DATE", Contexts::Any, false};
constexpr DateTable kModifier{kRefMod, 0, 2, true, "BY_MOD", "MOD_EFF_DT", "MOD_TER_DT", Contexts::Any, false};
constexpr DateTable kIcd{kRefIcd, 0, 7, true, "BY_CODE", "ICD_EFF_DT", "ICD_TRM_DT", Contexts::Any, true};
constexpr DateTable kPos{kRefPos, 0, 2, true, "BY_CODE", "POS_EFF_DT", "POS_TRM_DT", Contexts::ProfessionalClaimOrRoster, false};
constexpr DateTable kCarc{kRefCaReason, 0, 5, true, "BY_CODE", "CARC_EFFDT", "CARC_TERDT", Contexts::Any, false};
constexpr DateTable kRarc{kRefRemitRemark, 0, 5, true, "BY_CODE", "RARC_EFFDT", "RARC_TERDT", Contexts::Any, false};
constexpr DateTable kTaxonomy{kRefTaxonomy, 0, 10, true, "BY_CODE", "TX_EFFDT", "TX_TERDT", Contexts::Any, false};

// DX gives "1" and PX gives "2". D is tested first, so text holding both letters gives "1"; text
// with neither aborts.
const char* IcdDigit(std::string_view kind) {
  if (kind.find('D') != std::string_view::npos) return "1";
  if (kind.find('P') != std::string_view::npos) return "2";
  AbortEditFunction();
}

// The date of one field of the found row, or the default.
std::string RowDate(dbaccess::TCBTable& table, const char* field, const char* defaultDate) {
  const platform::delphi::TDateTime date = table.FieldAsDate(field);
  std::string text = date == 0 ? std::string() : dbaccess::DateToDbf(date);
  // A blank date, all zeros and 18991230, which is day zero of TDateTime, all count as no date.
  if (text.empty() || text == "00000000" || text == "18991230") text = defaultDate;
  return text;
}

// For ICD the first argument is the kind and the second the code; for the other tables the first
// is the code itself. A code found nowhere answers the same default as a code whose date is blank.
void CodeDate(const EditCall& call, const DateTable& t, bool effective, std::string& result) {
  const CommaCut cut = CutAtComma(call.Arguments);
  const std::string first = UpperText(cut.first);
  const std::string second = common::Trim(cut.rest);
  if (first.empty()) AbortEditFunction();
  if (t.contexts == Contexts::InstitutionalClaim) RequireContext({kContextInstitutionalClaim});
  if (t.contexts == Contexts::ProfessionalClaimOrRoster)
    RequireContext({kContextProfessionalClaim, kContextProfessionalRoster});
  // The defaults leave the range open on their side: text dates of this form compare in calendar
  // order, so a missing start lies before any real date and a missing end lies far ahead.
  const char* defaultDate = effective ? "00000000" : "20991231";
  const char* field = effective ? t.effective : t.termination;
  std::string key;
  int kind = t.kind;
  if (t.icd) {
    if (second.empty()) AbortEditFunction();
    const char* digit = IcdDigit(first);
    const std::string code = ArgumentText(call, second, t.width, t.trim);
    std::string indicator;
    // The version is worked out from the argument's expression, not from the code it evaluates to.
    // Only "0" moves the lookup to kRefIcd10.
    GetIcdVersionIndicator(call.Record, second, indicator);
    if (indicator == "0") kind = kRefIcd10;
    // Diagnosis 25000 is sought as "125000" followed by two blanks, eight characters in all.
    key = digit + PadRight(code, 7);
  } else {
    key = PadRight(ArgumentText(call, cut.first, t.width, t.trim), static_cast<std::size_t>(t.width));
  }
  std::string date = defaultDate;
  {
    // The inner block closes this lookup before the fallback table is opened.
    ReferenceLookup table(kind, t.tag);
    if (table.Seek(key)) {
      // A row found here settles the answer even if its date is blank; the fallback is for missing
      // codes only.
      date = RowDate(*table, field, defaultDate);
      result = "'" + date + "'";
      return;
    }
  }
  if (t.fallbackKind != 0) {
    ReferenceLookup table(t.fallbackKind, t.tag);
    if (table.Seek(key)) date = RowDate(*table, field, defaultDate);
  }
  result = "'" + date + "'";
}

// Binding the table and the side as template arguments gives each pair a plain function with the
// signature the entry table needs.
template <const DateTable& Table, bool Effective>
void DateFunction(const EditCall& call, std::string& result) {
  CodeDate(call, Table, Effective, result);
}

void IcdPoaExempt(const EditCall& call, std::string& result) {
  const std::string expression = UpperText(common::Trim(call.Arguments));
  if (expression.empty()) AbortEditFunction();
  const std::string code = ArgumentText(call, expression, 7, true);
  std::string indicator;
  GetIcdVersionIndicator(call.Record, expression, indicator);
  ReferenceLookup table(indicator == "0" ? kRefIcd10 : kRefIcd, "BY_CODE");
  // A code missing from the table counts as exempt, as does one marked Y. The leading "1" is the
  // digit IcdDigit gives for a diagnosis.
  const bool exempt = !table.Seek("1" + PadRight(code, 7)) || TrimRight(table->FieldAsStringRaw("ICD_EX_POA")) == "Y";
  result = EditLogical(exempt);
}

void RevCodeFlag(const EditCall& call, std::string& result) {
  std::string parts[4];
  std::string rest(call.Arguments);
  // Three commas are required. The fourth part takes all that is left, and a blank part aborts
  // below.
  for (int i = 0; i < 3; ++i) {
    const CommaCut cut = CutAtComma(rest);
    if (!cut.hadComma) AbortEditFunction();
    parts[i] = cut.first;
    rest = cut.rest;
  }
  parts[3] = common::Trim(rest);
  for (const std::string& p : parts) {
    if (p.empty()) AbortEditFunction();
  }
  const std::string flag = UpperText(parts[0]);
  struct FlagField {
    const char* word;
    const char* field;
    bool defaultValue;
  };
  constexpr FlagField kFlags[] = {{"VALID", "REVL_VALID", true}, {"UNIT", "REVL_UNIT", false},
                                  {"RATE", "REVL_RATE", false},  {"HCPC", "REVL_HCPC", false},
                                  {"REMK", "REVL_REMK", false},  {"ACCM", "REVL_ACCM", false}};
  const FlagField* chosen = nullptr;
  for (const FlagField& f : kFlags) {
    // The word may stand anywhere in the flag text, and the first match in table order wins. VALID
    // is the only one with a default of true.
    if (flag.find(f.word) != std::string::npos) {
      chosen = &f;
      break;
    }
  }
  if (chosen == nullptr) AbortEditFunction();
  const std::string lob = ArgumentText(call, parts[1], 3, false);
  const std::string tob = ArgumentText(call, parts[2], 3, false);
  const std::string code = ArgumentText(call, parts[3], 4, false);
  ReferenceLookup rules(kRefRevl, "BY_REVLKEY");
  result = EditLogical(LookupRevenueCodeFlag(*rules, lob, tob, code, chosen->field, chosen->defaultValue));
}

constexpr EditFunctionEntry kReferenceDateFunctions[] = {
    {"RWT_REVCODE_EFF_DATE", DateFunction<kRevCode, true>},
    {"RWT_REVCODE_TER_DATE", DateFunction<kRevCode, false>},
    {"RWT_HCPCS_EFF_DATE", DateFunction<kHcpcs, true>},
    {"RWT_HCPCS_TER_DATE", DateFunction<kHcpcs, false>},
    {"RWT_MODIFIER_EFF_DATE", DateFunction<kModifier, true>},
    {"RWT_MODIFIER_TER_DATE", DateFunction<kModifier, false>},
    {"RWT_ICD_EFF_DATE", DateFunction<kIcd, true>},
    {"RWT_ICD_TER_DATE", DateFunction<kIcd, false>},
    {"RWT_POS_EFF_DATE", DateFunction<kPos, true>},
    {"RWT_POS_TER_DATE", DateFunction<kPos, false>},
    {"RWT_CARC_EFF_DATE", DateFunction<kCarc, true>},
    {"RWT_CARC_TER_DATE", DateFunction<kCarc, false>},
    {"RWT_RARC_EFF_DATE", DateFunction<kRarc, true>},
    {"RWT_RARC_TER_DATE", DateFunction<kRarc, false>},
    {"RWT_TAXONOMY_EFF_DATE", DateFunction<kTaxonomy, true>},
    {"RWT_TAXONOMY_TER_DATE", DateFunction<kTaxonomy, false>},
    {"RWT_ICD_POA_EXEMPT", IcdPoaExempt},
    {"RWT_REVCODE_FLAG", RevCodeFlag},
};

}  // namespace

// The array is constant and lives as long as the program, so the span stays valid.
std::span<const EditFunctionEntry> ReferenceDateFunctions() { return kReferenceDateFunctions; }

}  // namespace edits
