/*
 * Fills three payer slots for one claim. Slots held by an active session of the same claim kind
 * are copied; otherwise the claim number is sought in the payer table and its rows are walked.
 * Each row lands in the slot of its sequence number.
 */
#include "edits/functions/payer_rows.h"

#include <cstdio>

#include "edits/document_handles.h"
#include "edits/edit_session.h"
#include "edits/record_fields.h"
#include "edits/rule_text.h"

namespace edits {

namespace {

bool IsIntegerText(const std::string& text) {
  std::size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  // Empty text and a lone sign are refused, so "+2" passes and "-" does not.
  if (i == text.size()) return false;
  for (; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

}  // namespace

void ReadClaimPayerRows(const EditCall& call, ClaimPayerRows& payers, bool strictSequence) {
  payers = {};
  const bool institutional = EditContext() == kContextInstitutionalClaim;
  const ClaimEditSession& session = claimEditSession();
  if (session.Active && session.PayersLoaded && session.Institutional == institutional) {
    for (int i = 0; i < 3; ++i) payers.rows[i] = {session.Payers[i].PayerId, session.Payers[i].PayerLob};
    return;
  }
  const DATA4 table = DocumentTableHandle(institutional ? "BCCPAYER" : "BSCPAYER");
  if (table == 0) AbortEditFunction();
  const int claim = EvalArgumentInteger(call.Record, institutional ? "BCCLAIM->CLAIM" : "BSCLAIM->CLAIM");
  ReadOnlyClone clone(table);
  const DATA4 d = clone.get();
  const TAG4 tag = d4tag(d, "CP_CLAIM");
  if (tag == 0) AbortEditFunction();
  d4tagSelect(d, tag);
  char key[16];
  // The number is right-aligned in ten characters, so claim 1234 is sought as six blanks and then
  // 1234.
  std::snprintf(key, sizeof key, "%10.10s", std::to_string(claim).c_str());
  for (int rc = d4seek(d, key); rc == 0 && !d4eof(d); rc = d4skip(d, 1)) {
    if (FieldInteger(d, "CP_CLAIM") != claim) break;
    if (d4deleted(d)) continue;
    if (strictSequence && !IsIntegerText(FieldTextTrimmed(d, "CP_PAYSEQ"))) AbortEditFunction();
    const int seq = FieldInteger(d, "CP_PAYSEQ");
    // Sequence 2 fills rows[1]; a sequence without a slot is passed over.
    if (seq < 1 || seq > 3) continue;
    payers.rows[seq - 1] = {FieldTextTrimmed(d, "CP_PAYID"), FieldTextTrimmed(d, "CP_PAYLOB")};
  }
}

}  // namespace edits
