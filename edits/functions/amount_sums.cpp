// Totals over the claim's rows handed to a rule as numbers: the
// accommodation lines, units and charges of the lines by revenue or
// procedure code, and the amounts of value codes.
#include "common/text_util.h"
#include "dbaccess/cb_table.h"
#include "edits/edit_session.h"
#include "edits/functions/code_lists.h"
#include "edits/functions/document_rows.h"
#include "edits/functions/function_support.h"
#include "edits/reference_tables.h"
#include "edits/rule_text.h"

namespace edits {
namespace {

// The two codes are views into a cache row or into strings local to the walk, so a visitor that
// keeps a code beyond its call must copy it. Amounts the claim's side does not have stay 0.
struct LineAmounts {
  std::string_view revenueCode, hcpcs;
  double units = 0, totalCharges = 0, nonCoveredCharges = 0, charges = 0;
};

// Calls visit(line) for each service line of the claim of the context, from
// the lines cache or the form's line table; visit answers false to stop.
template <class Visit>
void ForEachClaimLine(const EditCall& call, bool institutional, Visit&& visit) {
  const ClaimEditSession& session = claimEditSession();
  // The cache counts only when it was loaded for the same side of claim; otherwise the rows come
  // from the form's table.
  if (session.Active && session.Lines.Loaded && session.Institutional == institutional) {
    for (const auto& [key, line] : session.Lines.Rows) {
      const LineAmounts amounts{line.RevenueCode, line.Hcpcs,
                                institutional ? line.InstitutionalUnits : line.ProfessionalUnits,
                                line.TotalCharges, line.NonCoveredCharges, line.Charges};
      if (!visit(amounts)) return;
    }
    // A loaded cache is the whole answer: with no rows in it nothing is visited, and the table is
    // not read as well.
    return;
  }
  const char* alias = institutional ? "BCLINES" : "BSLINES";
  RequireDocumentTable(alias);
  ForEachDocumentRow(alias, "L_CLAIM", "CLAIM", ClaimNumberOf(call, institutional), [&](DATA4 row) {
    // Held in local strings because LineAmounts only points at them; they must live until visit
    // returns.
    const std::string revenueCode = institutional ? FieldTextTrimmed(row, "L_REVCD") : std::string();
    const std::string hcpcs = FieldTextTrimmed(row, "L_HCPCS");
    const LineAmounts amounts{revenueCode,
                              hcpcs,
                              FieldNumber(row, "L_UNITS"),
                              institutional ? FieldNumber(row, "L_TOTCHGS") : 0,
                              institutional ? FieldNumber(row, "L_NCOVCHGS") : 0,
                              institutional ? 0 : FieldNumber(row, "L_CHARGES")};
    return visit(amounts);
  });
}

// These two enums are template arguments of SumLines, so each pairing becomes a plain function
// that fits the table at the end.
enum class LineCode { Revenue, Hcpcs };
enum class LineValue { Units, Covered, NonCovered };

template <LineCode Code, LineValue Value>
void SumLines(const EditCall& call, std::string& result) {
  const int context = EditContext();
  // Professional claims can be asked for procedure code units and covered charges. Revenue codes
  // and non-covered charges are institutional questions, and asking them elsewhere aborts.
  const bool professionalAllowed = Code == LineCode::Hcpcs && Value != LineValue::NonCovered;
  if (context != kContextInstitutionalClaim && !(professionalAllowed && context == kContextProfessionalClaim))
    AbortEditFunction();
  const bool institutional = context == kContextInstitutionalClaim;
  CodeList list;
  list.Prepare(common::Trim(call.Arguments));
  // A sum needs at least one code. This differs from ValueCodeAmount, where an empty list means
  // every code.
  if (list.Empty()) AbortEditFunction();
  double total = 0;
  ForEachClaimLine(call, institutional, [&](const LineAmounts& line) {
    const std::string_view code = Code == LineCode::Revenue ? line.revenueCode : line.hcpcs;
    // A line without a code never adds to the sum, whatever the list holds. The number passed
    // along is 4 for revenue codes and 5 for procedure codes.
    if (!code.empty() && list.MatchesCode(code, Code == LineCode::Revenue ? 4 : 5)) {
      total += Value == LineValue::Units        ? line.units
               : Value == LineValue::NonCovered ? line.nonCoveredCharges
               : institutional                  ? line.totalCharges
                                                : line.charges;
    }
    return true;
  });
  // Units are written with one decimal, charges with two.
  result = FixedDecimalText(total, Value == LineValue::Units ? 1 : 2);
}

// Walks the accommodation lines of the institutional claim: lines whose
// revenue code is a detail code flagged as accommodation for the claim's
// line of business and type of bill.
template <class Visit>
void ForEachAccommodationLine(const EditCall& call, Visit&& visit) {
  // Checked first, since the expressions below name the institutional claim's table. Both are
  // evaluated once, before the walk, and serve every line.
  RequireContext({kContextInstitutionalClaim});
  const std::string lob = ArgumentText(call, "BCCLAIM->C_LOB", 3, false);
  const std::string tob = ArgumentText(call, "BCCLAIM->C_TOB", 3, false);
  ForEachClaimLine(call, true, [&](const LineAmounts& line) {
    // Answering true here means "skip this line and go on"; false would end the whole walk.
    if (line.revenueCode.empty()) return true;
    // One lookup at a time: a kind that is not kept open shares the
    // scratch table.
    {
      // The inner braces close this lookup before the next one opens. The code is padded to 4
      // characters for the seek, and a code that is absent or not a detail code drops the line
      // before the flag is looked up.
      ReferenceLookup codes(kRefRevCode, "BY_CODE");
      if (!codes.Seek(PadRight(line.revenueCode, 4)) || !codes->FieldAsBoolean("REV_DETAIL")) return true;
    }
    ReferenceLookup rules(kRefRevl, "BY_REVLKEY");
    if (!LookupRevenueCodeFlag(*rules, lob, tob, line.revenueCode, "REVL_ACCM", false)) return true;
    // The visitor's answer is passed on, so it can end the walk early.
    return visit(line);
  });
}

void HasAccommodationLine(const EditCall& call, std::string& result) {
  bool found = false;
  // The assignment yields true and its negation false, so the walk stops at the first
  // accommodation line.
  ForEachAccommodationLine(call, [&](const LineAmounts&) { return !(found = true); });
  result = EditLogical(found);
}

void CountAccommodationLines(const EditCall& call, std::string& result) {
  int count = 0;
  // The count is at least 1 after the increment, so the answer is true and every accommodation
  // line is visited.
  ForEachAccommodationLine(call, [&](const LineAmounts&) { return ++count > 0; });
  result = std::to_string(count);
}

void CountAccommodationUnits(const EditCall& call, std::string& result) {
  double units = 0;
  // Adds the units of the lines rather than the lines: two lines of 3 and 4 units give 7 here and
  // 2 in CountAccommodationLines.
  ForEachAccommodationLine(call, [&](const LineAmounts& line) {
    units += line.units;
    return true;
  });
  result = FixedDecimalText(units, 1);
}

// With no argument every value code counts: amounts of 100 and 25.5 total 125.5. With a list, a
// code must match one of its entries whole.
void ValueCodeAmount(const EditCall& call, std::string& result) {
  CodeList list;
  list.Prepare(UpperText(common::Trim(call.Arguments)));
  double total = 0;
  ForEachClaimCode(call, 'V', [&](std::string_view code, double amount) {
    if (!code.empty() && (list.Empty() || list.MatchesWhole(code))) total += amount;
    return true;
  });
  result = FixedDecimalText(total, 2);
}

// Pairs each name a rule can call with its function. The SumLines entries differ only in their
// template arguments, so a new pairing needs a row here and a look at the contexts SumLines lets
// through.
constexpr EditFunctionEntry kAmountSumFunctions[] = {
    {"RWT_HAS_ACCOM_LINE", HasAccommodationLine},
    {"RWT_COUNT_ACCOM_LINES", CountAccommodationLines},
    {"RWT_COUNT_ACCOM_UNITS", CountAccommodationUnits},
    {"RWT_SUM_REVCODE_UNITS", SumLines<LineCode::Revenue, LineValue::Units>},
    {"RWT_SUM_REVCODE_COVCHGS", SumLines<LineCode::Revenue, LineValue::Covered>},
    {"RWT_SUM_REVCODE_NCOVCHGS", SumLines<LineCode::Revenue, LineValue::NonCovered>},
    {"RWT_SUM_HCPCS_UNITS", SumLines<LineCode::Hcpcs, LineValue::Units>},
    {"RWT_SUM_HCPCS_COVCHGS", SumLines<LineCode::Hcpcs, LineValue::Covered>},
    {"RWT_SUM_HCPCS_NCOVCHGS", SumLines<LineCode::Hcpcs, LineValue::NonCovered>},
    {"RWT_VALUE_CODE_AMOUNT", ValueCodeAmount},
};

}  // namespace

// The span points at the constant table above, which lives as long as the program.
std::span<const EditFunctionEntry> AmountSumFunctions() { return kAmountSumFunctions; }

}  // namespace edits
