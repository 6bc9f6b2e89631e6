/*
 * Finds the adjustment rows and line adjudications that a coordination-of-benefits question is
 * about and feeds them one by one to a visitor. The kind of record under edit decides the scope: a
 * payer row, a line or an adjudication each lead to different rows. Both walks use the session's
 * cache when it is loaded for the same side of claim, and otherwise turn table rows into the
 * cache's row types, so visitors need not know the source. A visitor answers true to go on and
 * false to stop.
 */
#include "edits/functions/cob_data.h"

#include <cstdio>

#include "common/text_util.h"
#include "edits/functions/code_lists.h"
#include "edits/functions/document_rows.h"
#include "edits/functions/function_support.h"
#include "edits/record_fields.h"
#include "edits/rule_text.h"

namespace edits {

bool CobClaimIsInstitutional() {
  RequireContext({kContextInstitutionalClaim, kContextProfessionalClaim});
  return EditContext() == kContextInstitutionalClaim;
}

const char* CobTable(bool institutional) { return institutional ? "BCCOB" : "BSCOB"; }
const char* AdjudicationTable(bool institutional) { return institutional ? "BCLINESC" : "BSLINESC"; }
const char* ClaimLineTable(bool institutional) { return institutional ? "BCLINES" : "BSLINES"; }
const char* ClaimPayerTable(bool institutional) { return institutional ? "BCCPAYER" : "BSCPAYER"; }

bool ClaimHasCobData(const EditCall& call, bool institutional) {
  std::string indicator;
  EvalArgumentText(call.Record, institutional ? "BCCLAIM->C_COBIND" : "BSCLAIM->C_COBIND", 255, false, indicator);
  // An empty indicator or any character but a capital Y means no such data.
  return !indicator.empty() && indicator[0] == 'Y';
}

bool RecordIsLineRow(const EditCall& call, bool institutional) {
  // The professional extension table BSLINESA is accepted whichever side is asked for.
  return RecordIsTable(call.Record, ClaimLineTable(institutional)) || RecordIsTable(call.Record, "BSLINESA");
}

bool RecordIsLineOrAdjudicationRow(const EditCall& call, bool institutional) {
  return RecordIsLineRow(call, institutional) || RecordIsTable(call.Record, AdjudicationTable(institutional));
}

AdjustmentChoice ChooseAdjustmentRows(const EditCall& call, bool institutional, CobQuestion question) {
  AdjustmentChoice choice;
  // The question sets the first letter of a claim-level type, the payer the second: adjustments of
  // the first payer are "CP", amounts of another payer "MS".
  const char kind = question == CobQuestion::Adjustments ? 'C' : 'M';
  if (RecordIsTable(call.Record, ClaimPayerTable(institutional))) {
    // Any sequence other than "01" counts as 'S'. The sequence numbers stay 0, so Fits takes rows
    // with 0 in both.
    choice.payer = FieldTextTrimmed(call.Record, "CP_PAYSEQ") == "01" ? 'P' : 'S';
    choice.type = {kind, choice.payer};
    choice.payerLevel = true;
    return choice;
  }
  if (RecordIsLineRow(call, institutional)) {
    choice.type = "CL";
    choice.seqA = FieldInteger(call.Record, "LINE");
    // A line row names no adjudication, so the adjustments under all of the line's SeqB values
    // fit. An adjudication row, below, narrows this to its own LC_SVDLN.
    choice.anySeqB = true;
    return choice;
  }
  if (RecordIsTable(call.Record, AdjudicationTable(institutional))) {
    choice.type = "CL";
    choice.seqA = FieldInteger(call.Record, "LC_LINE");
    choice.seqB = FieldInteger(call.Record, "LC_SVDLN");
    return choice;
  }
  // Any other record: the adjustment row the form's table stands on, its
  // claim-level type read for the question asked. It stands for the payer of
  // that type; a line-level row for none.
  const DATA4 row = StandingRow(call, CobTable(institutional));
  choice.type = FieldTextTrimmed(row, "CO_TYPE");
  choice.payerLevel = true;
  // Only the types CP, CS, MP and MS are switched to the question's letter, so "CP" becomes "MP"
  // for amounts. A line-level "CL" passes unchanged and leaves payer at 0.
  if (choice.type.size() == 2 && (choice.type[0] == 'C' || choice.type[0] == 'M') &&
      (choice.type[1] == 'P' || choice.type[1] == 'S')) {
    choice.type[0] = kind;
    choice.payer = choice.type[1];
  }
  choice.seqA = FieldInteger(row, "CO_LNSEQA");
  choice.seqB = FieldInteger(row, "CO_LNSEQB");
  return choice;
}

namespace {

template <class Row>
bool FromCache(const SortedRowCache<Row>& cache, bool institutional) {
  const ClaimEditSession& session = claimEditSession();
  // A cache built for the other side of claim must not answer.
  return session.Active && cache.Loaded && session.Institutional == institutional;
}

}  // namespace

void ForEachAdjustmentRow(const EditCall& call, bool institutional, const std::string& type,
                          const AdjustmentVisit& visit) {
  const SortedRowCache<TCasLinesCacheInfo>& cache = claimEditSession().CasLines;
  if (FromCache(cache, institutional)) {
    for (const auto& [key, row] : cache.Rows)
      if (row.Type == type && !visit(row)) return;
    return;
  }
  // An empty type reads nothing from the table.
  if (type.empty()) return;
  ForEachTypedDocumentRow(CobTable(institutional), "BY_CLMTYP", "CO_CLAIM", "CO_TYPE",
                          ClaimNumberOf(call, institutional), type,
                          [&](DATA4 d) { return visit(ReadCasLineRow(d)); });
}

void ForEachLineAdjudication(const EditCall& call, bool institutional, std::optional<int> line,
                             const AdjudicationVisit& visit) {
  const SortedRowCache<TSvdLinesCacheInfo>& cache = claimEditSession().SvdLines;
  if (FromCache(cache, institutional)) {
    for (const auto& [key, row] : cache.Rows)
      if ((!line || row.Line == *line) && !visit(row)) return;
    return;
  }
  const char* alias = AdjudicationTable(institutional);
  const int claim = ClaimNumberOf(call, institutional);
  if (!line) {
    ForEachDocumentRow(alias, "LC_CLAIM", "LC_CLAIM", claim, [&](DATA4 d) { return visit(ReadSvdLineRow(d)); });
    return;
  }
  // The seek and skips below run on a clone, so they do not move the handle the form itself works
  // with.
  ReadOnlyClone clone(RequireDocumentTable(alias));
  const DATA4 d = clone.get();
  const TAG4 tag = d4tag(d, "BY_CLMLN");
  if (tag == 0) AbortEditFunction();
  d4tagSelect(d, tag);
  EnsureTableTop(d);
  const FIELD4 claimField = FieldOf(d, "LC_CLAIM"), lineField = FieldOf(d, "LC_LINE");
  if (claimField == 0 || lineField == 0) AbortEditFunction();
  char key[32];
  std::snprintf(key, sizeof key, "%10.10s%5.5s", std::to_string(claim).c_str(), std::to_string(*line).c_str());
  for (int rc = d4seek(d, key); rc == 0 && !d4eof(d); d4skip(d, 1)) {
    // The tag keeps a line's rows together, so the first row of another claim or line ends the
    // walk.
    if (f4long(claimField) != claim || f4long(lineField) != *line) break;
    // The loop header still skips forward, so a deleted row is passed over without ending the
    // walk.
    if (d4deleted(d)) continue;
    if (!visit(ReadSvdLineRow(d))) return;
  }
}

// Case and outer spaces do not matter: " p " gives 'P'. The 0 for an empty argument means either
// payer.
char AdjudicationPayerArgument(std::string_view text) {
  const std::string payer = UpperText(common::Trim(text));
  if (payer.empty()) return 0;
  if (payer != "P" && payer != "S") AbortEditFunction();
  return payer[0];
}

void ForEachAskedAdjudication(const EditCall& call, bool institutional, char payer, const AdjudicationVisit& visit) {
  // Both tables must be open even when the cache supplies the rows.
  const DATA4 lines = RequireDocumentTable(ClaimLineTable(institutional));
  RequireDocumentTable(AdjudicationTable(institutional));
  std::optional<int> line;
  // A line row gives its own LINE; an extension or adjudication row uses the row the line table
  // stands on. For other records line stays unset and the whole claim is read.
  if (RecordIsLineOrAdjudicationRow(call, institutional))
    line = FieldInteger(RecordIsTable(call.Record, ClaimLineTable(institutional)) ? call.Record : lines, "LINE");
  ForEachLineAdjudication(call, institutional, line, [&](const TSvdLinesCacheInfo& row) {
    // A row of another payer answers true without a visit, so it is skipped and the walk
    // continues.
    return (payer != 0 && row.PayerType != std::string_view(&payer, 1)) || visit(row);
  });
}

int LineReferenceNumber(std::string_view text) {
  long long value = 0;
  // The limit is the largest int: 2147483647 is kept and 2147483648 gives 0, as does text that is
  // not all digits.
  if (!ReadDigits(common::TrimView(text), value) || value > 2147483647LL) return 0;
  return static_cast<int>(value);
}

}  // namespace edits
