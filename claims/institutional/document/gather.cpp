/*
 * Prepares the claim for its header write: it cleans up the child tables and then fills the header
 * fields the user does not key. A silent run with more than informational findings gets only the
 * reduced clean-up and, where asked for, the error text. Any other run gets the full clean-up,
 * followed by clerk, status, payer and totals.
 */
#include <string>

#include "claims/institutional/document/institutional_document.h"

namespace claims::institutional::document {

namespace {
const std::vector<std::string>& DefaultCobPayerFields() {
  static const std::vector<std::string> fields = {
      "CP_ADJDT",   "CP_OREMRK1", "CP_OREMRK2", "CP_OREMRK3", "CP_OREMRK4", "CP_OREMRK5",
      "CP_IREMRK1", "CP_IREMRK2", "CP_IREMRK3", "CP_IREMRK4", "CP_IREMRK5"};
  return fields;
}
}  // namespace

void InstitutionalDocument::GatherClaim(const GatherInput& in) {
  if (!header || !gate.Allows(framework::ClaimWrite::ClaimData)) return;
  dbaccess::TCBTable& h = *header;
  // The chosen payer row, by record: the clean-up may give it another sequence.
  const std::int32_t chosenRow =
      in.payerSlot >= 0 && in.payerSlot < kPayerSlots ? copy.payers[static_cast<std::size_t>(in.payerSlot)].recNo : 0;
  // The clean-up moves the tables and renumbers rows, so remembered positions would no longer
  // hold.
  InvalidateRowMemories();
  const bool modifying = gate.ModifyTransmittedGranted();
  if (in.silent && in.listHasNonInformational) {
    Trace("TfrmClaimEntryUB92.cbmClaimUB92Gather: Calling CleanUpClaimTables(True)");
    CleanUpClaimTables(true);
    // The Replace calls act on the current record, so the header must stand on this claim again.
    if (h.RecNo() != headerRecNo && headerRecNo > 0) h.Go(static_cast<std::int32_t>(headerRecNo));
  } else {
    Trace("TfrmClaimEntryUB92.cbmClaimUB92Gather: Calling CleanUpClaimTables(False)");
    CleanUpClaimTables(false);
    // The panels were used and then switched off: what they left in the first two payer rows is
    // blanked. This follows the clean-up, so deleted payers already have record number 0 and are
    // skipped.
    if (!cobActive && cobUsed) {
      const std::vector<std::string>& fields = cobPayerFields.empty() ? DefaultCobPayerFields() : cobPayerFields;
      for (int slot = 0; slot < kCobPayerSlots; ++slot) {
        const std::int32_t rec = copy.payers[static_cast<std::size_t>(slot)].recNo;
        if (rec == 0) continue;
        tables.payers.Go(rec);
        if (!tables.payers.ValidRecord()) continue;
        for (const std::string& f : fields)
          if (tables.payers.FieldNo(f) > 0) tables.payers.ReplaceBlank(f);
        tables.payers.FlushRecord();
      }
    }
    if (h.RecNo() != headerRecNo && headerRecNo > 0) h.Go(static_cast<std::int32_t>(headerRecNo));
    if (!in.newClaim) {
      h.ReplaceString("CLERK", in.userId);
      h.ReplaceDate("DT_UPDATED", in.today);
    }
    // With permission to modify a transmitted claim, its status, payer, provider and media stay as
    // stored; clerk, date and totals are still written.
    if (!modifying) {
      // A fatal finding outranks the others; errors are reported only when no finding is fatal.
      h.ReplaceString("STATUS", std::string(in.listHasFatal               ? status::kFatal
                                            : in.listHasNonInformational ? status::kErrors
                                                                          : status::kClean));
      // The caller's sequence is only the fallback. If the chosen payer moved from the third place
      // to the second, its stored row already has the new sequence, and C_PAYER_S must agree with
      // it.
      std::string seq = in.payerSeq;
      if (chosenRow != 0) {
        tables.payers.Go(chosenRow);
        if (tables.payers.ValidRecord()) seq = tables.payers.FieldAsString("CP_PAYSEQ");
      }
      h.ReplaceString("C_PAYER_I", in.payerId);
      h.ReplaceString("C_PAYER_D", in.payerName);
      h.ReplaceString("C_PAYER_S", seq);
      h.ReplaceString("C_PAYER_C", in.payerClass);
      h.ReplaceString("C_BILLPROV", in.billProv);
      h.ReplaceInteger("C_PROVID", static_cast<std::int32_t>(in.provId));
      h.ReplaceString("C_BILLNPI", in.billNpi);
      h.ReplaceString("C_CERT", in.cert);
      h.ReplaceString("MEDIA", in.media);
    }
    h.ReplaceFloat("C_TOTUNITS", in.totalUnits);
    h.ReplaceFloat("C_TOTCHGS", in.totalCharges);
    h.ReplaceFloat("C_TOTNCOV", in.totalNonCovered);
    // Only an empty indicator is filled in; a value already stored is kept.
    if (h.FieldAsString("C_COBIND").empty()) h.ReplaceString("C_COBIND", std::string(kCobOff));
  }
  // A processing run keeps the errors it found with the claim too.
  if (in.saved && !modifying && in.saveEditErrors) h.ReplaceMemo("ERROR_CD", in.errorText);
}

}  // namespace claims::institutional::document
