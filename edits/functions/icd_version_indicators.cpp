// Which ICD version a code of the document is, from the version characters
// kept beside the codes, and how many codes of each version a document has.
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "common/icd_version_fields.h"
#include "common/text_util.h"
#include "edits/document_handles.h"
#include "edits/edit_session.h"
#include "edits/functions/function_support.h"
#include "edits/record_fields.h"
#include "edits/rule_text.h"

namespace edits {
namespace {

// A code field of the header: 7 characters, trimmed.
bool CodeFilled(DATA4 header, const std::string& name) {
  // A header without the field aborts; it is not counted as an empty code.
  const FIELD4 f = FieldOf(header, name);
  if (f == 0) AbortEditFunction();
  const std::string text = FieldTextRaw(header, name);
  return !common::TrimView(std::string_view(text).substr(0, std::min<std::size_t>(7, text.size()))).empty();
}

// Each character of a version field stands for one code's version, so counting the zeros counts
// the ICD-10 codes: "00 9" gives 2. Only the first 99 characters are looked at.
int TenCount(DATA4 header, const char* name) {
  if (FieldOf(header, name) == 0) AbortEditFunction();
  std::string text = FieldTextRaw(header, name);
  if (text.size() > 99) text.resize(99);
  return static_cast<int>(std::count(text.begin(), text.end(), '0'));
}

// Filled codes and ICD-10 marks are gathered separately and never matched one to one;
// CountDocumentIcdCodes reconciles the two totals at the end.
struct Counts {
  int codes = 0, tens = 0;
};

void CountFields(DATA4 header, std::initializer_list<std::string> codes, std::initializer_list<const char*> versions,
                 Counts& counts) {
  // CodeFilled yields a bool, which adds 1 or 0.
  for (const std::string& name : codes) counts.codes += CodeFilled(header, name);
  for (const char* name : versions) counts.tens += TenCount(header, name);
}

// Both ends are included: Numbered("C_ECODE", 2, 12) gives C_ECODE2 to C_ECODE12. An unnumbered
// first field has to be added by the caller.
std::vector<std::string> Numbered(const char* prefix, int from, int to) {
  std::vector<std::string> names;
  for (int i = from; i <= to; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

void CountNames(DATA4 header, const std::vector<std::string>& names, Counts& counts) {
  for (const std::string& name : names) counts.codes += CodeFilled(header, name);
}

// A roster keeps its codes on its line rows and not in the header, so this walks the lines, each
// holding one code and one version character.
void CountRosterLines(const EditCall& call, Counts& counts) {
  const DATA4 lines = DocumentTableHandle(kRosterLineAlias);
  // Without an open line table the roster counts as having no codes, while a missing tag below
  // aborts.
  if (lines == 0) return;
  const int roster = EvalArgumentInteger(call.Record, "BSROSTER->R_ROSTER");
  ReadOnlyClone clone(lines);
  const DATA4 d = clone.get();
  const TAG4 tag = d4tag(d, "RL_ROSTER");
  if (tag == 0) AbortEditFunction();
  d4tagSelect(d, tag);
  char key[16];
  // Right-aligned in ten characters to fit the tag's key: roster 87 becomes eight blanks and 87.
  std::snprintf(key, sizeof key, "%10.10s", std::to_string(roster).c_str());
  for (int rc = d4seek(d, key); rc == 0 && !d4eof(d); rc = d4skip(d, 1)) {
    if (FieldInteger(d, "RL_ROSTER") != roster) break;
    if (d4deleted(d)) continue;
    // The two tests are independent, so a line with a version character but no code raises only
    // tens; the cap in CountDocumentIcdCodes absorbs that.
    if (!FieldTextTrimmed(d, "RL_DIAG").empty()) ++counts.codes;
    if (FieldTextTrimmed(d, "RL_DIAGVS") == "0") ++counts.tens;
  }
}

// Letters, digits and underscore only. A bracket, quote or blank inside the text marks an
// expression, for which GetIcdVersionIndicator answers empty.
bool IsPlainName(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

}  // namespace

void GetIcdVersionIndicator(DATA4 record, std::string_view fieldReference, std::string& indicator) {
  // Cleared first, so each early return below means "no version known".
  indicator.clear();
  // Only a plain ALIAS->FIELD names a stored code: a wrapped expression
  // (TRIM(...), a literal, a bare field) has no version of its own.
  const std::size_t arrow = fieldReference.find("->");
  if (arrow == std::string_view::npos) return;
  const std::string alias = common::Trim(fieldReference.substr(0, arrow));
  std::string field = common::Trim(fieldReference.substr(arrow + 2));
  if (!IsPlainName(alias) || !IsPlainName(field)) return;
  field = UpperText(field);
  // This field has no version character of its own; its qualifier decides. "ZZ" gives "0" and
  // anything else, a blank qualifier included, gives "9", so the answer here is never empty.
  if (field == "EL_PRSVID") {
    std::string qualifier;
    EvalArgumentText(record, "EL_PRSVIDQ", 2, false, qualifier);
    indicator = qualifier == "ZZ" ? "0" : "9";
    return;
  }
  // Maps a code field to the version field that covers it and to the code's place in that field,
  // counted from 1. Fields without such a place leave the indicator empty; a malformed number in
  // the name aborts.
  const std::optional<common::IcdVersionPlace> place = common::FindIcdVersionPlace(field);
  if (!place) return;
  if (place->malformedNumber) AbortEditFunction();
  const int position = place->position;
  const std::string version(place->versionField);
  const std::string expression = alias + "->" + version;
  std::string versions;
  EvalArgumentText(record, expression, 99, false, versions);
  // Only trailing blanks may go. Leading and inner blanks hold the places of codes without a
  // version, and removing them would shift the later positions.
  versions = TrimRight(versions);
  // With versions "0 9", position 1 gives "0", position 3 gives "9", position 2 is blank and
  // position 4 lies past the end, so the last two leave the indicator empty.
  if (position >= 1 && static_cast<int>(versions.size()) >= position) {
    const char ch = versions[static_cast<std::size_t>(position - 1)];
    if (ch != ' ') indicator.assign(1, ch);
  }
}

// Counts the filled code fields and the "0" marks of the context's version fields, then derives
// either answer from the two totals. A context without a case counts nothing and gives 0.
int CountDocumentIcdCodes(const EditCall& call, std::string_view kind, std::string_view which) {
  const bool diagnoses = kind == "D" || kind == "B";
  const bool procedures = kind == "P" || kind == "B";
  const DATA4 h = call.Header;
  Counts counts;
  switch (EditContext()) {
    case kContextInstitutionalClaim:
      if (diagnoses) {
        std::vector<std::string> names{"C_PDIAG"};
        // The names must match the header exactly, because CodeFilled aborts on a missing field.
        // The first external-cause field has no number, so its series starts at 2.
        for (const auto& n : Numbered("C_ODIAG", 1, 24)) names.push_back(n);
        names.push_back("C_ADIAG");
        for (const auto& n : Numbered("C_RSNVST", 1, 3)) names.push_back(n);
        names.push_back("C_ECODE");
        for (const auto& n : Numbered("C_ECODE", 2, 12)) names.push_back(n);
        CountNames(h, names, counts);
        CountFields(h, {}, {"C_PDIAGVS", "C_ODIAGVS", "C_ADIAGVS", "C_RSNVSTVS", "C_ECODEVS"}, counts);
      }
      if (procedures) {
        std::vector<std::string> names{"C_PPROCCD"};
        for (const auto& n : Numbered("C_OPROCCD", 1, 9)) names.push_back(n);
        // The prefix loses its last letter from 10 on: C_OPROCCD9 is followed by C_OPROCC10, which
        // keeps the name within the ten characters a DBF field name may have.
        for (const auto& n : Numbered("C_OPROCC", 10, 24)) names.push_back(n);
        CountNames(h, names, counts);
        CountFields(h, {}, {"C_PPROCVS", "C_OPROCCVS"}, counts);
      }
      break;
    case kContextProfessionalClaim:
      // Kind is not tested for professional claims, eligibility requests and rosters: their
      // diagnoses are counted whatever was asked. CountIcdCodes has already refused "P" for them.
      CountNames(h, Numbered("C_DIAG", 1, 12), counts);
      CountFields(h, {}, {"C_DIAGVS"}, counts);
      break;
    case kContextInstitutionalEligibility:
    case kContextProfessionalEligibility:
      CountNames(h, Numbered("E_SBDIAG", 1, 8), counts);
      CountFields(h, {}, {"E_SBDIAGVS"}, counts);
      break;
    case kContextPlanOfCare:
      if (diagnoses) {
        std::vector<std::string> names{"T_PDIAGCD"};
        for (const auto& n : Numbered("T_ODIAGCD", 1, 4)) names.push_back(n);
        CountNames(h, names, counts);
        CountFields(h, {}, {"T_PDIAGVS", "T_ODIAGVS"}, counts);
      }
      if (procedures) CountFields(h, {"T_SPROCCD"}, {"T_SPROCVS"}, counts);
      break;
    case kContextProfessionalRoster:
      CountRosterLines(call, counts);
      break;
    default:
      break;
  }
  // A version mark can stand beside an empty code, so tens may exceed codes. The cap keeps the
  // remainder from going negative: 3 codes and 4 marks give 3 ICD-10 codes and 0 others. A filled
  // code without a mark falls among the others.
  const int tens = std::min(counts.tens, counts.codes);
  return which == "0" ? tens : counts.codes - tens;
}

}  // namespace edits
