// Diagnosis pointers of professional claims and eligibility requests: their
// validity, the lines pointing at a diagnosis, its effective dates over those
// lines and the codes a pointer designates; and repeated payers of a claim
// and repeated control or insurance numbers of a roster.
#include <cmath>
#include <set>

#include "common/text_util.h"
#include "dbaccess/cb_values.h"
#include "edits/document_handles.h"
#include "edits/edit_session.h"
#include "edits/functions/code_lists.h"
#include "edits/functions/document_rows.h"
#include "edits/functions/function_support.h"
#include "edits/functions/payer_rows.h"
#include "edits/rule_text.h"

namespace edits {
namespace {

// The document of a diagnosis context and where its lines are.
struct DiagnosisDocument {
  bool claim = true;  // professional claim, else eligibility request
  // Empty on a claim, whose header fields are evaluated by their bare names.
  const char* headerPrefix = "";
  const char* fieldPrefix = "";
  int positions = 0;
  const char* lineAlias = "";
  const char* lineTag = "";
  const char* lineKey = "";
  const char* numberExpression = "";
  const char* pointerField = "";
  const char* dateField = "";
};

// The three descriptions are built once and returned by reference, so callers may hold the result
// through a whole call. A context other than these three aborts.
const DiagnosisDocument& DocumentOfContext() {
  static const DiagnosisDocument claim{true, "", "C_DIAG", 12, "BSLINES", "L_CLAIM", "CLAIM", "BSCLAIM->CLAIM",
                                       "L_DIAG", "L_FROM"};
  static const DiagnosisDocument institutionalRequest{
      false, "BCELGRQ->", "E_SBDIAG", 8, "BCELGRQL", "EL_REQNUM", "EL_REQNUM", "BCELGRQ->E_REQNUM",
      "EL_DGPTR", "EL_ELDTFR"};
  static const DiagnosisDocument professionalRequest{
      false, "BSELGRQ->", "E_SBDIAG", 8, "BSELGRQL", "EL_REQNUM", "EL_REQNUM", "BSELGRQ->E_REQNUM",
      "EL_DGPTR", "EL_ELDTFR"};
  switch (EditContext()) {
    case kContextProfessionalClaim: return claim;
    case kContextInstitutionalEligibility: return institutionalRequest;
    case kContextProfessionalEligibility: return professionalRequest;
    default: AbortEditFunction();
  }
}

// The positions a pointer names: on a claim the texts between commas (a
// last comma ignored) or else every character; on a request every character.
std::vector<std::string> PointerPositions(const DiagnosisDocument& doc, std::string_view pointer) {
  if (doc.claim) return SplitDiagnosisPointers(pointer);
  std::vector<std::string> positions;
  for (char ch : pointer) positions.emplace_back(1, ch);
  return positions;
}

// The header's diagnosis at a position, "" when the position is none of the
// document's.
std::string DiagnosisAt(const EditCall& call, const DiagnosisDocument& doc, std::string_view position) {
  // A leading zero is refused, so each position has one spelling and PointerIsValid can find
  // repeats by comparing text.
  if (position.empty() || position.size() > 2 || position.front() == '0') return {};
  int number = 0;
  for (char ch : position) {
    if (ch < '0' || ch > '9') return {};
    number = number * 10 + (ch - '0');
  }
  if (number < 1 || number > doc.positions) return {};
  std::string code;
  // Evaluated on the header record, not the line: position 3 reads C_DIAG3 on a claim and
  // BCELGRQ->E_SBDIAG3 on an institutional request. A position with no diagnosis gives "", the
  // same answer as one out of range.
  EvalArgumentText(call.Header, std::string(doc.headerPrefix) + doc.fieldPrefix + std::to_string(number), 7, true,
                   code);
  return code;
}

bool PointerIsValid(const EditCall& call, const DiagnosisDocument& doc, std::string_view pointer,
                    const std::vector<std::string>& positions) {
  if (pointer.size() > (doc.claim ? 12u : 4u) || positions.size() > 4) return false;
  for (std::size_t i = 0; i < positions.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (positions[i] == positions[j]) return false;
  // Being in range is not enough: a position without a diagnosis code in the header makes the
  // whole pointer invalid.
  for (const std::string& position : positions)
    if (DiagnosisAt(call, doc, position).empty()) return false;
  return true;
}

// Only trailing blanks go. On a request a leading blank stays a position of its own and makes the
// pointer invalid.
std::string ReadPointer(const EditCall& call, std::string_view expression) {
  return TrimRight(ArgumentText(call, expression, 12, false));
}

void IsValidDiagPointer(const EditCall& call, std::string& result) {
  const DiagnosisDocument& doc = DocumentOfContext();
  const std::string pointer = ReadPointer(call, common::Trim(call.Arguments));
  result = EditLogical(pointer.empty() || PointerIsValid(call, doc, pointer, PointerPositions(doc, pointer)));
}

void GetDiagByPointer(const EditCall& call, std::string& result) {
  const DiagnosisDocument& doc = DocumentOfContext();
  // A quoted pointer keeps its commas.
  std::string rest(call.Arguments), pointerExpression;
  SplitQuotedArgument(rest, pointerExpression);
  const std::string word = common::Trim(rest);
  // The word is a single digit: 1 to 4 pick one of the pointer's positions by order, 9 picks them
  // all.
  if (pointerExpression.empty() || word.size() != 1 || std::string_view("12349").find(word[0]) == std::string_view::npos)
    AbortEditFunction();
  const std::string pointer = ReadPointer(call, UpperText(pointerExpression));
  std::string list;
  const std::vector<std::string> positions = PointerPositions(doc, pointer);
  // One bad position leaves the list empty, even when the position asked for is good.
  if (!pointer.empty() && PointerIsValid(call, doc, pointer, positions)) {
    // The digit counts places within the pointer, not header positions: on a request, pointer "31"
    // with word 2 gives the diagnosis at position 1.
    for (std::size_t n = 0; n < positions.size(); ++n)
      if (word == "9" || static_cast<int>(n) + 1 == word[0] - '0')
        AppendBarListItem(list, DiagnosisAt(call, doc, positions[n]));
  }
  QuoteEditLiteral(list.empty() ? "||" : list, result);
}

// The position a diagnosis field reference names; aborts without the
// context's prefix.
std::string ReferencedPosition(const DiagnosisDocument& doc, std::string_view reference) {
  // The alias before the arrow is dropped unchecked: on a claim "BSCLAIM->C_DIAG3" and "c_diag3"
  // both give "3". A bare "C_DIAG" names no position and aborts.
  const std::size_t arrow = reference.find("->");
  const std::string name = UpperText(common::Trim(arrow == std::string_view::npos ? reference : reference.substr(arrow + 2)));
  const std::string_view prefix = doc.fieldPrefix;
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) AbortEditFunction();
  return name.substr(prefix.size());
}

bool LinePointsAt(const DiagnosisDocument& doc, DATA4 line, std::string_view position) {
  const std::string pointer = FieldText(line, doc.pointerField);
  if (pointer.empty()) return false;
  for (const std::string& p : PointerPositions(doc, pointer))
    if (SameTextIgnoringCase(p, position)) return true;
  return false;
}

// The position of the diagnosis the argument names; false when the field
// is empty.
bool ReferencedDiagnosis(const EditCall& call, const DiagnosisDocument& doc, std::string& position) {
  const std::string reference = common::Trim(call.Arguments);
  // The name is checked before the field is read, so a reference without the right prefix aborts
  // even where the field is empty.
  position = ReferencedPosition(doc, reference);
  return !ArgumentText(call, reference, 7, true).empty();
}

double DocumentNumber(const EditCall& call, const DiagnosisDocument& doc) {
  // WalkDocumentRows compares keys for equality, so the number is cut to a whole one first.
  return std::trunc(EvalArgumentNumber(call.Record, doc.numberExpression));
}

void IsReferencedDiag(const EditCall& call, std::string& result) {
  const DiagnosisDocument& doc = DocumentOfContext();
  std::string position;
  if (!ReferencedDiagnosis(call, doc, position)) {
    result = EditLogical(true);
    return;
  }
  bool referenced = false;
  // The visit answers false at the first line that points at the diagnosis, which ends the walk. A
  // document without lines leaves the answer false.
  ForEachDocumentRow(doc.lineAlias, doc.lineTag, doc.lineKey, DocumentNumber(call, doc),
                     [&](DATA4 line) {
                       referenced = LinePointsAt(doc, line, position);
                       return !referenced;
                     });
  result = EditLogical(referenced);
}

// The date an inner date function answers; 0 when it fails or gives no
// readable date.
platform::delphi::TDateTime InnerDate(const EditCall& call, const char* name, const std::string& arguments) {
  std::string answer, text;
  if (!EvaluateEditFunction(call.Record, call.Header, name, arguments, answer)) return 0;
  StripQuotes(answer, text);
  // Zero stands for no date, which IsEffectiveDiag takes as no limit on that side.
  return text.size() == 8 ? dbaccess::DateFromYYYYMMDD(text) : 0;
}

void IsEffectiveDiag(const EditCall& call, std::string& result) {
  const DiagnosisDocument& doc = DocumentOfContext();
  std::string position;
  if (!ReferencedDiagnosis(call, doc, position)) {
    result = EditLogical(true);
    return;
  }
  const std::string inner = "D," + std::string(call.Arguments);
  const platform::delphi::TDateTime effective = InnerDate(call, "RWT_ICD_EFF_DATE", inner);
  platform::delphi::TDateTime terminated = InnerDate(call, "RWT_ICD_TER_DATE", inner);
  // A far date replaces a missing end so that the comparison below needs no test for it; a missing
  // start is tested there instead.
  if (terminated == 0) terminated = platform::delphi::EncodeDate(2099, 12, 31);
  bool referenced = false, outsideElsewhere = false, outsideHere = false;
  ForEachDocumentRow(doc.lineAlias, doc.lineTag, doc.lineKey, DocumentNumber(call, doc),
                     [&](DATA4 line) {
                       const platform::delphi::TDateTime date = FieldDate(line, doc.dateField);
                       // Undated lines are skipped before their pointer is looked at, so they do
                       // not count as references either.
                       if (date == 0) return true;
                       // Both limits belong to the period: with an end of 20201231, a line of that
                       // day is inside and one of 20210101 is outside.
                       const bool outside = (effective != 0 && date < effective) || date > terminated;
                       if (!LinePointsAt(doc, line, position)) {
                         outsideElsewhere = outsideElsewhere || outside;
                         return true;
                       }
                       referenced = true;
                       // Plain assignment is enough: the walk goes on only while pointing lines
                       // are inside, so the value left at the end is true exactly when one was
                       // outside.
                       outsideHere = outside;
                       return !outside;
                     });
  // Once a dated line points at the diagnosis, only such lines decide. Otherwise one dated line
  // outside the period fails it, and a document without dated lines passes.
  result = EditLogical(referenced ? !outsideHere : !outsideElsewhere);
}

void PayerDuplicates(const EditCall& call, std::string& result) {
  RequireContext({kContextInstitutionalClaim, kContextProfessionalClaim});
  ClaimPayerRows payers;
  ReadClaimPayerRows(call, payers, true);  // a sequence that is no number fails the call
  std::string keys[3];
  for (int i = 0; i < 3; ++i) {
    const ClaimPayerRow& row = payers.rows[i];
    // An absent payer, or one whose id begins with 99999, keeps an empty key and never matches.
    // The line of business is part of the key, so the same id under two of them is no duplicate.
    if (row.Present() && row.id.rfind("99999", 0) != 0) keys[i] = PadRight(row.id, 9) + PadRight(row.lob, 3);
  }
  // Only one id is answered: the first row is compared with both others, then the second with the
  // third, and no match answers an empty text.
  const std::string* id = nullptr;
  if (!keys[0].empty() && (keys[0] == keys[1] || keys[0] == keys[2]))
    id = &payers.rows[0].id;
  else if (!keys[1].empty() && keys[1] == keys[2])
    id = &payers.rows[1].id;
  QuoteEditLiteral(id ? *id : std::string(), result);
}

void RosterDuplicates(const EditCall& call, const char* field, std::string& result) {
  RequireContext({kContextProfessionalRoster});
  RequireDocumentTable(kRosterLineAlias);
  std::set<std::string> seen;
  std::string list;
  ForEachDocumentRow(kRosterLineAlias, "RL_ROSTER", "RL_ROSTER",
                     std::trunc(EvalArgumentNumber(call.Record, "BSROSTER->R_ROSTER")), [&](DATA4 line) {
                       const std::string value = FieldTextTrimmed(line, field);
                       if (value.empty()) return;
                       // The first occurrence is not listed; a later one is, in its own spelling
                       // though compared in capitals: "A1", "b2", "a1" lists "a1".
                       if (!seen.insert(UpperText(value)).second) AppendBarListItem(list, value);
                     });
  QuoteEditLiteral(list, result);
}

void PcnDuplicates(const EditCall& call, std::string& result) { RosterDuplicates(call, "RL_PCN", result); }
void HicDuplicates(const EditCall& call, std::string& result) { RosterDuplicates(call, "RL_HIC", result); }

constexpr EditFunctionEntry kDiagnosisPointerFunctions[] = {
    {"RWT_IS_VALID_DIAG_POINTER", IsValidDiagPointer},
    {"RWT_IS_REFERENCED_DIAG", IsReferencedDiag},
    {"RWT_IS_EFFECTIVE_DIAG", IsEffectiveDiag},
    {"RWT_GET_DIAG_BY_POINTER", GetDiagByPointer},
    {"RWT_PAYER_DUPLICATES", PayerDuplicates},
    {"RWT_PCN_DUPLICATES", PcnDuplicates},
    {"RWT_HIC_DUPLICATES", HicDuplicates},
};

}  // namespace

std::span<const EditFunctionEntry> DiagnosisPointerFunctions() { return kDiagnosisPointerFunctions; }

}  // namespace edits
