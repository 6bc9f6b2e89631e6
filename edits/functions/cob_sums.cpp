// Totals over what other payers reported for the claim: adjustment amounts
// and units by group and reason code, claim-level amounts by qualifier, the
// paid amounts, units and patient-owed amounts of the line adjudications,
// and the professional lines' approved and obligated amounts.
#include <set>
#include <utility>

#include "common/text_util.h"
#include "edits/functions/cob_data.h"
#include "edits/functions/code_lists.h"
#include "edits/functions/document_rows.h"
#include "edits/functions/function_support.h"
#include "edits/record_fields.h"
#include "edits/rule_text.h"

namespace edits {
namespace {

enum class CobValue { Amount, Units };

// The adjustment rows to add: those of the record under edit, or with scope
// LINE on a payer's record the line-level rows of that payer's line
// adjudications.
template <class Add>
void ForEachChosenAdjustment(const EditCall& call, bool institutional, CobQuestion question, bool lineScope,
                             Add&& add) {
  const AdjustmentChoice choice = ChooseAdjustmentRows(call, institutional, question);
  // Scope LINE matters only when the choice is at payer level; on other records the rows are
  // chosen as if no scope were given.
  if (!(lineScope && choice.payerLevel)) {
    ForEachAdjustmentRow(call, institutional, choice.type, [&](const TCasLinesCacheInfo& row) {
      if (choice.Fits(row)) add(row);
      return true;
    });
    return;
  }
  std::set<std::pair<int, int>> payerLines;
  ForEachLineAdjudication(call, institutional, std::nullopt, [&](const TSvdLinesCacheInfo& row) {
    // The payer type must be exactly one character; a blank or longer one matches no payer.
    if (row.PayerType.size() == 1 && row.PayerType[0] == choice.payer) payerLines.emplace(row.Line, row.SvdLine);
    return true;
  });
  if (payerLines.empty()) return;
  ForEachAdjustmentRow(call, institutional, "CL", [&](const TCasLinesCacheInfo& row) {
    // Membership in the set takes the place of choice.Fits here, because the rows wanted belong to
    // the lines and not to the payer record itself.
    if (payerLines.count({row.SeqA, row.SeqB}) != 0) add(row);
    return true;
  });
}

// Adds amounts or units of the rows that pass both the group and the reason filter. Arguments are
// checked first, then a claim without COB data answers zero with the usual decimals.
template <CobValue V>
void AdjustmentSum(const EditCall& call, std::string& result) {
  const bool institutional = CobClaimIsInstitutional();
  std::string rest = common::Trim(call.Arguments), groupText, reasons, scope;
  SplitQuotedArgument(rest, groupText);
  SplitQuotedArgument(rest, reasons);
  SplitQuotedArgument(rest, scope);
  // Both texts must be given, but either may strip to nothing and then stands for every group or
  // every reason.
  if (groupText.empty() || reasons.empty()) AbortEditFunction();
  scope = UpperText(common::Trim(scope));
  // PAYER is accepted and gives the same sum as no scope; only LINE changes the rows.
  if (!scope.empty() && scope != "PAYER" && scope != "LINE") AbortEditFunction();
  std::string group;
  StripBlanksAndQuotes(groupText, group);
  const int decimals = V == CobValue::Amount ? 2 : 3;
  double total = 0;
  if (ClaimHasCobData(call, institutional)) {
    RequireDocumentTable(CobTable(institutional));
    CodeList list;
    list.Prepare(reasons);
    ForEachChosenAdjustment(call, institutional, CobQuestion::Adjustments, scope == "LINE",
                            [&](const TCasLinesCacheInfo& row) {
                              // A row without a reason code is left out even when the list is
                              // empty and takes every reason.
                              if (row.ReasonCode.empty() || (!group.empty() && row.GroupCode != group)) return;
                              // The whole code has to match, length included: the list 1-3 takes
                              // reason 2 but not 02.
                              if (!list.Empty() && !list.MatchesWhole(row.ReasonCode)) return;
                              total += V == CobValue::Amount ? row.Amount : row.Units;
                            });
  }
  result = FixedDecimalText(total, decimals);
}

void AmountSum(const EditCall& call, std::string& result) {
  const bool institutional = CobClaimIsInstitutional();
  std::string rest = common::Trim(call.Arguments), qualifiers, unused;
  SplitQuotedArgument(rest, qualifiers);
  SplitQuotedArgument(rest, unused);
  // Text left over after the second argument aborts the call; the sum depends on the first
  // argument alone.
  if (qualifiers.empty() || !common::Trim(rest).empty()) AbortEditFunction();
  double total = 0;
  if (ClaimHasCobData(call, institutional)) {
    RequireDocumentTable(CobTable(institutional));
    CodeList list;
    list.Prepare(qualifiers);
    // The false rules out line scope, so only rows that fit the record under edit are added.
    ForEachChosenAdjustment(call, institutional, CobQuestion::Amounts, false, [&](const TCasLinesCacheInfo& row) {
      if (!row.AmountCode.empty() && (list.Empty() || list.MatchesWhole(row.AmountCode))) total += row.Amount;
    });
  }
  result = FixedDecimalText(total, 2);
}

enum class PaidValue { PaidAmount, PaidUnits, OwedAmount };

// Sums one field of the adjudications the payer argument asks for. The template value picks both
// the field and the decimals: three for units, two for money.
template <PaidValue V>
void AdjudicationSum(const EditCall& call, std::string& result) {
  const bool institutional = CobClaimIsInstitutional();
  const char payer = AdjudicationPayerArgument(call.Arguments);
  double total = 0;
  if (ClaimHasCobData(call, institutional)) {
    ForEachAskedAdjudication(call, institutional, payer, [&](const TSvdLinesCacheInfo& row) {
      total += V == PaidValue::PaidAmount ? row.PaidAmount : V == PaidValue::PaidUnits ? row.PaidUnits : row.PatientOwed;
      return true;
    });
  }
  result = FixedDecimalText(total, V == PaidValue::PaidUnits ? 3 : 2);
}

// Adds one field over all service lines of a professional claim, whichever line is under edit. The
// context is required first, which is why the COB test and the claim number are asked for with
// false as the institutional flag.
void LineMiscAmount(const EditCall& call, std::string& result) {
  RequireContext({kContextProfessionalClaim});
  const std::string kind = UpperText(common::Trim(call.Arguments));
  // The word must be one of these two, because the field choice below treats anything but APPROVED
  // as OTAF.
  if (kind != "APPROVED" && kind != "OTAF") AbortEditFunction();
  double total = 0;
  if (ClaimHasCobData(call, false)) {
    const char* field = kind == "APPROVED" ? "LA_APPROV" : "LA_OBLIGAC";
    RequireDocumentTable("BSLINESA");
    ForEachDocumentRow("BSLINESA", "L_CLAIM", "CLAIM", ClaimNumberOf(call, false),
                       [&](DATA4 row) { total += FieldNumber(row, field); });
  }
  result = FixedDecimalText(total, 2);
}

constexpr EditFunctionEntry kCobSumFunctions[] = {
    {"RWT_COB_CAS_AMOUNT", AdjustmentSum<CobValue::Amount>},
    {"RWT_COB_CAS_UNITS", AdjustmentSum<CobValue::Units>},
    {"RWT_COB_AMT_MOA_AMOUNT", AmountSum},
    {"RWT_COB_SVD_PAID_AMOUNT", AdjudicationSum<PaidValue::PaidAmount>},
    {"RWT_COB_SVD_PAID_UNITS", AdjudicationSum<PaidValue::PaidUnits>},
    {"RWT_COB_SVD_OWED_AMOUNT", AdjudicationSum<PaidValue::OwedAmount>},
    {"RWT_COB_LINE_MISC_AMOUNT", LineMiscAmount},
};

}  // namespace

// The table has static storage, so the returned span outlives the call.
std::span<const EditFunctionEntry> CobSumFunctions() { return kCobSumFunctions; }

}  // namespace edits
