// The claim's coordination-of-benefits data as the COB row and COB sum
// functions read it: the COB indicator, which adjustment rows belong to the
// record under edit, and the line adjudications, from the session caches
// when the session built them, else from the form's tables.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "edits/edit_functions.h"
#include "edits/edit_session.h"

namespace edits {

// The claim side of the context; a context other than the two claim ones
// aborts.
bool CobClaimIsInstitutional();

const char* CobTable(bool institutional);          // BCCOB / BSCOB
const char* AdjudicationTable(bool institutional);  // BCLINESC / BSLINESC
const char* ClaimLineTable(bool institutional);     // BCLINES / BSLINES
const char* ClaimPayerTable(bool institutional);    // BCCPAYER / BSCPAYER

// The first character of the claim's COB indicator is "Y".
bool ClaimHasCobData(const EditCall& call, bool institutional);

// A row of the line table, of the professional line extensions, or of the
// line adjudications.
bool RecordIsLineRow(const EditCall& call, bool institutional);
bool RecordIsLineOrAdjudicationRow(const EditCall& call, bool institutional);

enum class CobQuestion { Adjustments, Amounts };

// The adjustment rows that belong to the record under edit.
struct AdjustmentChoice {
  std::string type;
  int seqA = 0, seqB = 0;
  bool anySeqB = false;
  // The payer of a payer row or of a claim-level adjustment row ('P' or
  // 'S'), 0 for the others; payerLevel for a payer row or an adjustment row
  // (whose scope LINE asks for the rows of that payer's adjudications).
  char payer = 0;
  bool payerLevel = false;
  bool Fits(const TCasLinesCacheInfo& row) const {
    return row.Type == type && row.SeqA == seqA && (anySeqB || row.SeqB == seqB);
  }
};
AdjustmentChoice ChooseAdjustmentRows(const EditCall& call, bool institutional, CobQuestion question);

using AdjustmentVisit = std::function<bool(const TCasLinesCacheInfo&)>;
using AdjudicationVisit = std::function<bool(const TSvdLinesCacheInfo&)>;

// The claim's adjustment rows of the type; visit answers false to stop.
void ForEachAdjustmentRow(const EditCall& call, bool institutional, const std::string& type,
                          const AdjustmentVisit& visit);
// The claim's line adjudications, or those of one line.
void ForEachLineAdjudication(const EditCall& call, bool institutional, std::optional<int> line,
                             const AdjudicationVisit& visit);

// The payer argument of the line adjudication questions: empty, P or S;
// anything else aborts.
char AdjudicationPayerArgument(std::string_view text);
// The adjudications such a question reads: those of the current line when
// the record is a line, line extension or adjudication row, else the
// claim's; only the payer's when one is given. Aborts when the form has not
// the line table and the adjudication table open.
void ForEachAskedAdjudication(const EditCall& call, bool institutional, char payer, const AdjudicationVisit& visit);

// A line reference read as a whole number; 0 when it is not one.
int LineReferenceNumber(std::string_view text);

}  // namespace edits
