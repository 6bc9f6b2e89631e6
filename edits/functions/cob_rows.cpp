// What other payers reported for the claim: adjustment group and reason
// codes, amount qualifiers and remark codes, the number of line
// adjudication, adjustment and amount rows, and crossed line references
// between adjudications. A claim without COB data answers at once, before
// any table is looked at.
#include "common/text_util.h"
#include "edits/functions/cob_data.h"
#include "edits/functions/code_lists.h"
#include "edits/functions/document_rows.h"
#include "edits/functions/function_support.h"
#include "edits/record_fields.h"

namespace edits {
namespace {

enum class CodeKind { Reasons, Amounts, Remarks, InstitutionalRemarks };

// Answers one question over adjustment reasons, amount qualifiers or remark codes. Each qualifying
// value goes through the take callback into a CodeTally, which also decides when the scan may end.
// The kind and required arguments are checked before the COB test, so a call with an unknown kind
// aborts on a claim without COB data too.
template <CodeQuestion Q>
void CobCodes(const EditCall& call, std::string& result) {
  const bool institutional = CobClaimIsInstitutional();
  const CommaCut cut = CutAtComma(call.Arguments);
  const std::string kindText = UpperText(cut.first);
  // For GRPRSN the second argument is the group and the third the reason list; for the other kinds
  // the second argument is itself the list.
  std::string rest = common::Trim(cut.rest), second;
  SplitQuotedArgument(rest, second);
  const std::string third = common::Trim(rest);
  CodeKind kind;
  if (kindText == "GRPRSN") {
    kind = CodeKind::Reasons;
  } else if (kindText == "AMOUNT") {
    kind = CodeKind::Amounts;
  } else if (kindText == "REMARK" || kindText == "OREMARK") {
    // Both words lead to the same kind; which remark fields are read is settled later by the claim
    // type.
    kind = CodeKind::Remarks;
  } else if (kindText == "IREMARK" && institutional) {
    kind = CodeKind::InstitutionalRemarks;
  } else {
    AbortEditFunction();
  }
  const bool remarks = kind == CodeKind::Remarks || kind == CodeKind::InstitutionalRemarks;
  if (remarks && RecordIsLineRow(call, institutional)) AbortEditFunction();
  if (Q != CodeQuestion::Duplicates && second.empty()) AbortEditFunction();
  std::string group;
  // A group that strips to nothing leaves this empty, and the row scan then takes every group.
  if (kind == CodeKind::Reasons) StripBlanksAndQuotes(second, group);
  // The list is not parsed yet at this point, so a malformed range list aborts only on a claim
  // that has COB data.
  if (!ClaimHasCobData(call, institutional)) return CodeTally::Nothing(Q, result);
  CodeList list;
  if (Q != CodeQuestion::Duplicates) list.Prepare(kind == CodeKind::Reasons ? third : second);
  CodeTally tally(Q);
  // Answers false to stop the scan. Duplicates ignores the list and tallies the listed text, so
  // for reasons the group is part of the key: CO-45 and PR-45 are different values, while a second
  // CO-45 is a repeat.
  auto take = [&](std::string_view value, std::string_view listed) {
    if (value.empty()) return true;
    if (Q == CodeQuestion::Duplicates) return tally.Add(listed);
    // A value outside the list keeps the scan going; a match ends it for Exists, since Add then
    // answers false, but not for Count.
    return !(list.Empty() || list.MatchesWhole(value)) || tally.Add(value);
  };
  if (remarks) {
    // Remarks come from five numbered fields of this one payer row, not from the adjustment rows.
    const DATA4 payer = StandingRow(call, ClaimPayerTable(institutional));
    const char* prefix = kind == CodeKind::InstitutionalRemarks ? "CP_IREMRK" : institutional ? "CP_OREMRK" : "CP_REMRK";
    for (int i = 1; i <= 5; ++i) {
      const std::string value = FieldTextTrimmed(payer, prefix + std::to_string(i));
      if (!take(value, value)) break;
    }
  } else {
    RequireDocumentTable(CobTable(institutional));
    const AdjustmentChoice choice = ChooseAdjustmentRows(
        call, institutional, kind == CodeKind::Reasons ? CobQuestion::Adjustments : CobQuestion::Amounts);
    ForEachAdjustmentRow(call, institutional, choice.type, [&](const TCasLinesCacheInfo& row) {
      if (!choice.Fits(row)) return true;
      if (kind == CodeKind::Amounts) return take(row.AmountCode, row.AmountCode);
      // The group must equal the row's group exactly and also narrows a Duplicates call, where no
      // reason list applies.
      if (!group.empty() && row.GroupCode != group) return true;
      return take(row.ReasonCode, row.GroupCode + "-" + row.ReasonCode);
    });
  }
  tally.Answer(result);
}

// Zero numbers count as blank, and the line numbers are not looked at. A revenue code saves only
// an institutional row from being empty.
bool AdjudicationIsEmpty(const TSvdLinesCacheInfo& row, bool institutional) {
  for (const std::string& modifier : row.Modifiers)
    if (!modifier.empty()) return false;
  return row.PayerType.empty() && row.ProcedureType.empty() && (!institutional || row.RevenueCode.empty()) &&
         row.Procedure.empty() && row.LineReference.empty() && row.ProcedureDescription.empty() && row.PaidDate == 0 &&
         row.PaidAmount == 0 && row.PaidUnits == 0 && row.PatientOwed == 0;
}

void CountAdjudications(const EditCall& call, std::string& result) {
  const bool institutional = CobClaimIsInstitutional();
  const char payer = AdjudicationPayerArgument(call.Arguments);
  int count = 0;
  if (ClaimHasCobData(call, institutional)) {
    ForEachAskedAdjudication(call, institutional, payer, [&](const TSvdLinesCacheInfo& row) {
      if (!AdjudicationIsEmpty(row, institutional)) ++count;
      return true;
    });
  }
  result = std::to_string(count);
}

// Takes no arguments. A row counts when it fits the chosen record and holds data of the kind asked
// about.
template <CobQuestion Q>
void CountAdjustments(const EditCall& call, std::string& result) {
  const bool institutional = CobClaimIsInstitutional();
  int count = 0;
  if (ClaimHasCobData(call, institutional)) {
    RequireDocumentTable(CobTable(institutional));
    const AdjustmentChoice choice = ChooseAdjustmentRows(call, institutional, Q);
    ForEachAdjustmentRow(call, institutional, choice.type, [&](const TCasLinesCacheInfo& row) {
      // Units alone make an adjustment row count, but not an amount row, which needs a qualifier
      // or a nonzero amount.
      const bool holdsData = Q == CobQuestion::Adjustments
                                 ? !row.GroupCode.empty() || !row.ReasonCode.empty() || row.Amount != 0 ||
                                       row.Units != 0
                                 : !row.AmountCode.empty() || row.Amount != 0;
      if (choice.Fits(row) && holdsData) ++count;
      return true;
    });
  }
  result = std::to_string(count);
}

// The current line's adjudication points at another line while an
// adjudication of some other line points back at the current line.
void LineReferenceConflict(const EditCall& call, std::string& result) {
  const bool institutional = CobClaimIsInstitutional();
  bool conflict = false;
  if (ClaimHasCobData(call, institutional)) {
    RequireDocumentTable(ClaimLineTable(institutional));
    RequireDocumentTable(AdjudicationTable(institutional));
    const int line = FieldInteger(StandingRow(call, ClaimLineTable(institutional)), "LINE");
    const std::string reference =
        FieldTextTrimmed(StandingRow(call, AdjudicationTable(institutional)), "LC_LNREF");
    const int pointsAt = LineReferenceNumber(reference);
    // A reference to the line itself, or one that gives no number from 1 up, cannot conflict, so
    // the scan is skipped.
    if (!reference.empty() && pointsAt >= 1 && pointsAt != line) {
      ForEachLineAdjudication(call, institutional, std::nullopt, [&](const TSvdLinesCacheInfo& row) {
        conflict = row.Line != line && !row.LineReference.empty() && LineReferenceNumber(row.LineReference) == line;
        // The flag is set anew for each row, so the scan has to stop at the first hit or a later
        // row would clear it.
        return !conflict;
      });
    }
  }
  result = EditLogical(conflict);
}

constexpr EditFunctionEntry kCobRowFunctions[] = {
    {"RWT_COB_CODE_EXISTS", CobCodes<CodeQuestion::Exists>},
    {"RWT_COB_CODE_COUNT", CobCodes<CodeQuestion::Count>},
    {"RWT_COB_CODE_DUPLICATES", CobCodes<CodeQuestion::Duplicates>},
    {"RWT_COB_SVD_LINE_COUNT", CountAdjudications},
    {"RWT_COB_CAS_LINE_COUNT", CountAdjustments<CobQuestion::Adjustments>},
    {"RWT_COB_AMT_MOA_LINE_COUNT", CountAdjustments<CobQuestion::Amounts>},
    {"RWT_COB_SVD_LINE_REF_CONFLICT", LineReferenceConflict},
};

}  // namespace

// The span refers to a table with static storage, so it stays valid for the whole run.
std::span<const EditFunctionEntry> CobRowFunctions() { return kCobRowFunctions; }

}  // namespace edits
