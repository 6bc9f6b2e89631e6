/*
 * Fills the run's loaded claim from the process row alone, opening no table. Both loads share the
 * row copy, then return the first refusal they meet or 0.
 */
#include "libs/instprepare/claim_loaders.h"

#include "libs/instprepare/institutional_messages.h"
#include "libs/prepcore/process_order.h"

namespace instprepare {

namespace {

void loadRowValues(InstitutionalRunState& run) {
  LoadedClaim& claim = run.claim;
  // The reset comes first so nothing of the previous claim survives into this one.
  claim.Reset();
  claim.Lob = run.row.Lob;
  claim.Payer = run.row.Payer;
  claim.BillingProvider = run.row.BillingProvider;
  claim.ProviderSequence = run.row.ProviderSequence;
  claim.LobIndex = run.lobs.Find(run.row.Lob);
}

}  // namespace

int StubClaimLoaders::LoadPrepareClaim(InstitutionalRunState& run) {
  loadRowValues(run);
  LoadedClaim& claim = run.claim;
  // This must precede the bill lookup: a negative index cast to size_t would become a huge one.
  if (claim.LobIndex < 0) return kInvalidLob;
  claim.TypeOfBill = run.row.Tob;
  const TTOBEntry* tob = run.tobs.Find(static_cast<std::size_t>(claim.LobIndex), claim.TypeOfBill);
  if (tob == nullptr) return kInvalidTob;
  claim.TobUse = tob->Use;
  // The run's texts are written only once both refusals are passed.
  prepcore::AssignProcessText(run.RowIpOp, claim.TobUse);
  claim.Certificate = run.row.Certificate;
  prepcore::AssignProcessText(run.RowCertificate, claim.Certificate);
  return 0;
}

int StubClaimLoaders::LoadMedicalAttachment(InstitutionalRunState& run) {
  loadRowValues(run);
  LoadedClaim& claim = run.claim;
  if (claim.LobIndex < 0) return kInvalidLob;
  claim.TypeOfBill = kAttachmentTypeOfBill;
  claim.AttachmentKind = run.row.IpOp;
  return 0;
}

}  // namespace instprepare
