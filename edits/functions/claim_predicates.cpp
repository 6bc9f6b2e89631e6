// Questions about the claim as a whole: whether a type of bill is an
// inpatient or outpatient bill for a line of business, whether the payer row
// under edit is the submission payer, and how many lines hold data.
#include "common/text_util.h"
#include "dbaccess/cb_table.h"
#include "edits/document_handles.h"
#include "edits/edit_session.h"
#include "edits/functions/document_rows.h"
#include "edits/functions/function_support.h"
#include "edits/reference_tables.h"
#include "edits/rule_text.h"

namespace edits {
namespace {

// The TOB_USE of the line of business and type of bill the two expressions
// of the argument give; empty when the table has no such row.
std::string TypeOfBillUse(const EditCall& call) {
  // The argument holds two expressions split by a comma, such as "BCCLAIM->C_LOB,BCCLAIM->C_TOB".
  // A missing comma or an empty half aborts before anything is evaluated.
  const CommaCut cut = CutAtComma(call.Arguments);
  const std::string tobExpression = common::Trim(cut.rest);
  if (!cut.hadComma || cut.first.empty() || tobExpression.empty()) AbortEditFunction();
  const std::string lob = ArgumentText(call, cut.first, 3, false);
  const std::string tob = ArgumentText(call, tobExpression, 3, false);
  ReferenceLookup types(kRefTob, "BY_LOBTOB");
  // The key is the line of business padded to 3 characters and the first two of the type of bill:
  // "MC" and "131" seek "MC 13", so the third character of the bill type plays no part. A bill
  // type shorter than two is padded too.
  if (!types.Seek(PadRight(lob, 3) + PadRight(tob.substr(0, std::min<std::size_t>(2, tob.size())), 2))) return {};
  return common::Trim(types->FieldAsStringRaw("TOB_USE"));
}

// A bill without a table row has an empty use, so this and IsOutpatient both answer false; one is
// not the negation of the other.
void IsInpatient(const EditCall& call, std::string& result) { result = EditLogical(TypeOfBillUse(call) == "IP"); }
void IsOutpatient(const EditCall& call, std::string& result) { result = EditLogical(TypeOfBillUse(call) == "OP"); }

// Two cases in one expression. When C_PAYER_S is 01, 02 or 03, the payer row with that sequence is
// the one; otherwise payer id and line of business must both agree. The bars around the value make
// $, a substring test, match whole codes: "0" becomes "|0|", which is not in the list.
constexpr const char* kInstitutionalSubmissionPayer =
    "(('|'+BCCLAIM->C_PAYER_S+'|'$'|01|02|03|').and.(BCCPAYER->CP_PAYSEQ=BCCLAIM->C_PAYER_S)).or.((.NOT.('|'+"
    "BCCLAIM->C_PAYER_S+'|'$'|01|02|03|')).and.(BCCPAYER->CP_PAYID=BCCLAIM->C_PAYER_I).and.(BCCPAYER->CP_PAYLOB="
    "BCCLAIM->C_LOB))";
constexpr const char* kProfessionalSubmissionPayer =
    "(('|'+BSCLAIM->C_PAYER_S+'|'$'|01|02|03|').and.(BSCPAYER->CP_PAYSEQ=BSCLAIM->C_PAYER_S)).or.((.NOT.('|'+"
    "BSCLAIM->C_PAYER_S+'|'$'|01|02|03|')).and.(BSCPAYER->CP_PAYID=BSCLAIM->C_PAYER_I).and.(BSCPAYER->CP_PAYLOB="
    "BSCLAIM->C_LOB))";

// Answers the same question in two ways: through the expressions above when the session has no
// payers loaded for this side of claim, else in code from the session's payer slots. A change to
// the rule has to be made in both.
void IsSubmissionPayer(const EditCall& call, std::string& result) {
  RequireContext({kContextInstitutionalClaim, kContextProfessionalClaim});
  const bool institutional = EditContext() == kContextInstitutionalClaim;
  const ClaimEditSession& session = claimEditSession();
  if (!(session.Active && session.PayersLoaded && session.Institutional == institutional)) {
    result = EditLogical(
        EvalArgumentLogical(call.Record, institutional ? kInstitutionalSubmissionPayer : kProfessionalSubmissionPayer));
    return;
  }
  // The payer under edit is the row this table stands on.
  const DATA4 payers = RequireDocumentTable(institutional ? "BCCPAYER" : "BSCPAYER");
  const int sequence = FieldInteger(payers, "CP_PAYSEQ");
  // There are slots for sequences 1 to 3. This check also keeps the index into session.Payers
  // below within 0 to 2.
  if (sequence < 1 || sequence > 3) {
    result = EditLogical(false);
    return;
  }
  const std::string lob = ArgumentText(call, institutional ? "BCCLAIM->C_LOB" : "BSCLAIM->C_LOB", 3, true);
  const std::string payerId = FieldTextTrimmed(call.Header, "C_PAYER_I");
  const std::string payerSequence = FieldTextTrimmed(call.Header, "C_PAYER_S");
  if (payerSequence == "01" || payerSequence == "02" || payerSequence == "03") {
    // The second character is the number: "02" gives 2, so the payer row with sequence 2 answers
    // true.
    result = EditLogical(sequence == payerSequence[1] - '0');
    return;
  }
  // Without a usable sequence on the claim, the cached payer must agree in both id and line of
  // business. Sequence 1 is slot 0.
  const TPayerCacheInfo& slot = session.Payers[sequence - 1];
  result = EditLogical(slot.PayerId == payerId && slot.PayerLob == lob);
}

// These lists decide what counts as a filled line for LineCount: one field with data is enough. A
// field left out here cannot make a line count by itself.
constexpr const char* kInstitutionalLineFields[] = {"L_REVCD", "L_HCPCS",   "L_MOD1",  "L_MOD2",
                                                    "L_RATE",  "L_SERVDATE", "L_SERVTHRU", "L_UNITS",
                                                    "L_TOTCHGS", "L_NCOVCHGS", "L_FL49"};
constexpr const char* kProfessionalLineFields[] = {"L_FROM",    "L_TO",    "L_POS",   "L_HCPCS", "L_MOD1",
                                                   "L_MOD2",    "L_DIAG",  "L_CHARGES", "L_UNITS", "L_EPSDT",
                                                   "L_FAMILY",  "L_EMER",  "L_RENDER"};
constexpr const char* kEligibilityLineFields[] = {"EL_SVTYPE", "EL_PRSVIDQ", "EL_PRSVID", "EL_PRMOD1",
                                                  "EL_PRMOD2", "EL_PRMOD3",  "EL_PRMOD4", "EL_COVLVL",
                                                  "EL_INSTYP", "EL_ELDTQ",   "EL_ELDTFR", "EL_ELDTTH"};

// The context picks table, tag, key field, the expression for the parent's number and the fields
// to look at; one walk then serves all four contexts.
void LineCount(const EditCall& call, std::string& result) {
  const char* alias = nullptr;
  const char* tag = "L_CLAIM";
  const char* keyField = "CLAIM";
  const char* numberExpression = nullptr;
  std::span<const char* const> fields;
  switch (EditContext()) {
    case kContextInstitutionalClaim:
      alias = "BCLINES", numberExpression = "BCCLAIM->CLAIM", fields = kInstitutionalLineFields;
      break;
    case kContextProfessionalClaim:
      alias = "BSLINES", numberExpression = "BSCLAIM->CLAIM", fields = kProfessionalLineFields;
      break;
    case kContextInstitutionalEligibility:
    case kContextProfessionalEligibility: {
      const bool institutional = EditContext() == kContextInstitutionalEligibility;
      alias = institutional ? "BCELGRQL" : "BSELGRQL";
      // Eligibility tables use one name for both tag and key field, unlike the claim tables, whose
      // tag L_CLAIM goes with the field CLAIM.
      tag = keyField = "EL_REQNUM";
      numberExpression = institutional ? "BCELGRQ->E_REQNUM" : "BSELGRQ->E_REQNUM";
      fields = kEligibilityLineFields;
      break;
    }
    default:
      // No table is chosen for other contexts, and the code below needs alias and numberExpression
      // set.
      AbortEditFunction();
  }
  RequireDocumentTable(alias);
  const double number = EvalArgumentNumber(call.Record, numberExpression);
  int count = 0;
  ForEachDocumentRow(alias, tag, keyField, number, [&](DATA4 row) {
    for (const char* field : fields) {
      if (FieldHoldsData(row, field)) {
        ++count;
        // Leaves the visit at the first field with data, so a row with five filled fields still
        // adds 1. The walk goes on to the next row.
        return;
      }
    }
  });
  result = std::to_string(count);
}

// The names rules use for these functions, handed out by ClaimPredicateFunctions.
constexpr EditFunctionEntry kClaimPredicateFunctions[] = {
    {"RWT_IS_INPATIENT", IsInpatient},
    {"RWT_IS_OUTPATIENT", IsOutpatient},
    {"RWT_IS_SUBMISSION_PAYER", IsSubmissionPayer},
    {"RWT_LINE_COUNT", LineCount},
};

}  // namespace

std::span<const EditFunctionEntry> ClaimPredicateFunctions() { return kClaimPredicateFunctions; }

}  // namespace edits
