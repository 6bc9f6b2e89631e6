/*
 * Shows the payment history of one claim and writes the window's outcome back to the claim header.
 * Show opens the list's header table, switches the claim tables in archive view, and lets
 * RunOnSelectedClaim hold the record lock from reading the request until the outcome is stored.
 * The request combines header fields with the payer rows found for the claim.
 */
#include "claims/operations/list/actions/claim_payments_command.h"

#include "common/text_util.h"
#include "dbaccess/cb_table.h"

namespace claims::operations::list {

namespace {

constexpr std::size_t kPayerTextWidth = 40;

// The cut applies to the joined text: an id of 5 characters and the separator of 3 leave 32 for
// the name.
std::string payerText(const std::string& id, const std::string& name) {
    return (common::Trim(id) + " - " + common::Trim(name)).substr(0, kPayerTextWidth);
}

bool transmittedOrPaid(const std::string& location) {
    const auto l = common::TrimView(location);
    return l == "TR" || l == "PD";
}

}  // namespace

// The caller must have placed t on the claim, since the fields come from its current record. The
// payer rows are read through a second table, so t does not move.
ClaimPaymentHistoryRequest ReadClaimPaymentHistoryRequest(dbaccess::TCBTable& t, const std::string& database,
                                                          bool professional, bool readOnly) {
    ClaimPaymentHistoryRequest r;
    r.claim = t.FieldAsInteger("CLAIM");
    r.readOnly = readOnly;
    r.totalCharges = t.FieldAsFloat("C_TOTCHGS");
    r.serviceThru = t.FieldAsDate("C_SERVTHRU");
    r.claimPayer = payerText(t.FieldAsString("C_PAYER_I"), t.FieldAsString("C_PAYER_D"));
    dbaccess::TCBTable payers;
    OpenClaimTable(payers, database, professional ? "BSCPAYER" : "BCCPAYER", "CP_CLAIM");
    const std::string key = std::to_string(r.claim);
    // The same key at both ends limits the walk to this claim's rows.
    payers.SetScope(key, key);
    for (payers.GoTop(); !payers.Eof(); payers.Skip(1)) {
        // Rows with another sequence are passed over. If two rows share a sequence the later one
        // wins, and a slot without a row keeps its initial value.
        const std::string sequence = common::Trim(payers.FieldAsString("CP_PAYSEQ"));
        std::string* slot = sequence == "01"   ? &r.primaryPayer
                            : sequence == "02" ? &r.secondaryPayer
                            : sequence == "03" ? &r.tertiaryPayer
                                               : nullptr;
        if (slot) *slot = payerText(payers.FieldAsString("CP_PAYID"), payers.FieldAsString("CP_PAYNAME"));
    }
    payers.Close();
    return r;
}

ClaimPaymentsCommand::ClaimPaymentsCommand(const ClaimActionRules& rules, ClaimActionPrompts& prompts,
                                           ClaimHeaderTable header, ClaimTableSwitchCalls tableSwitch)
    : rules_(rules), prompts_(prompts), header_(std::move(header)), switch_(std::move(tableSwitch)) {}

ClaimActionResult ClaimPaymentsCommand::Show(long claim, const ClaimPaymentHistoryWindow& window) {
    ClaimActionResult result;
    result.confirmed = true;
    result.refresh = ClaimListRefresh::InPlace;
    const ClaimActionContext& c = rules_.Context();
    dbaccess::TCBTable t;
    OpenClaimTable(t, header_.database, header_.alias, "C_CLAIM");
    // Lives until Show returns, so the switch still holds while the payer rows are read, the
    // window is open and the header is written.
    const ClaimTableSwitchScope archive(switch_, c.archiveView);
    if (!archive.ok()) return result;
    const auto outcome = RunOnSelectedClaim(
        prompts_, t, claim, [](const ClaimRowState& r) { return transmittedOrPaid(r.location); },
        [&] {
            // The window is read-only in archive view, and also when the user lacks the modify
            // right.
            const auto request =
                ReadClaimPaymentHistoryRequest(t, header_.database, c.professional, c.archiveView || !c.modifyRight);
            const ClaimPaymentHistoryOutcome paid = window(request);
            // The outcome is recorded even when nothing changed in the window.
            if (paid.hasPayments) {
                t.ReplaceDate("C_PAIDDATE", paid.lastPaidDate);
                t.ReplaceFloat("C_PAIDAMT", paid.paidAmount);
                t.ReplaceString("LOCATION", "PD");
            } else {
                // With no payments left, a claim in PD goes back to TR with a blank date and a
                // zero amount. Both locations pass transmittedOrPaid, so the history can be opened
                // again.
                t.ReplaceBlank("C_PAIDDATE");
                t.ReplaceFloat("C_PAIDAMT", 0);
                t.ReplaceString("LOCATION", "TR");
            }
            return true;
        },
        result);
    // A claim that was not found or is in another location leads to a requery; one that could not
    // be locked keeps the refresh in place.
    if (outcome == SelectedClaimOutcome::Ineligible) result.refresh = ClaimListRefresh::Requery;
    t.Close();
    return result;
}

}  // namespace claims::operations::list
