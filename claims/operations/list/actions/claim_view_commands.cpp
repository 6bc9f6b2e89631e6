/*
 * Opens the claim form for an existing claim or a new one and tells the caller how to refresh the
 * list afterwards. Viewing seeks the claim afresh, refuses a missing or deleted one, and in
 * archive view lends its open header table to the form through a global pointer. The forms arrive
 * as callbacks, so nothing here depends on a particular window.
 */
#include "claims/operations/list/actions/claim_view_commands.h"

#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "dbaccess/cb_table.h"

namespace claims::operations::list {

ClaimViewCommands::ClaimViewCommands(core::Core& core, const ClaimActionRules& rules, ClaimActionPrompts& prompts,
                                     ClaimHeaderTable header, ClaimFormCalls form, ClaimTableSwitchCalls tableSwitch)
    : core_(core),
      rules_(rules),
      prompts_(prompts),
      header_(std::move(header)),
      form_(std::move(form)),
      switch_(std::move(tableSwitch)) {}

// Writes only for institutional claims, and only while database debug mode is on.
void ClaimViewCommands::trace(const char* line) const {
    if (!rules_.Context().professional && core_.settings.EnableDatabaseDebugMode)
        core::WriteActivityLog(core_, core::kInstitutionalActivityLog, line);
}

ClaimViewResult ClaimViewCommands::ViewOrUpdate(long claim, const ClaimRowState& row, bool shiftHeld) {
    trace("TfrmClaimList.BtnUpdateClick: Enter");
    ClaimViewResult result;
    const ClaimActionContext& c = rules_.Context();
    dbaccess::TCBTable t;
    OpenClaimTable(t, header_.database, header_.alias, "C_CLAIM");
    if (!t.Seek(std::to_string(claim)) || !rules_.NotDeleted(ClaimStateOf(t))) {
        prompts_.Warning(kSingleClaimNotEligible);
    } else {
        const ClaimRowState fresh = ClaimStateOf(t);
        const auto status = common::TrimView(fresh.status);
        // Validation on open needs Shift, a row the user may modify, and a claim that the table
        // itself, not the possibly older list row, puts at "CL" with an unfinished or error
        // status.
        const bool validate = shiftHeld && rules_.MayModify(row) && common::TrimView(fresh.location) == "CL" &&
                              (status == "UNP" || status == "ERR" || status == "ERF");
        const ClaimTableSwitchScope archive(switch_, c.archiveView);
        if (archive.ok()) {
            // The form reads the header from the list's table in archive view.
            dbaccess::TCBTable*& listTable = c.professional ? core_.ClaimListTable1500 : core_.ClaimListTableUB92;
            // The pointer refers to the local t, so it has to be reset before t closes. The
            // destructor does this even if the form throws, and runs before the archive scope ends
            // because it is declared later.
            struct Withdraw {
                dbaccess::TCBTable*& listTable;
                ~Withdraw() { listTable = nullptr; }
            } withdraw{listTable};
            if (c.archiveView) listTable = &t;
            form_.showClaim(claim, !rules_.MayModify(row), c.archiveView, validate);
            result.opened = true;
        }
    }
    t.Close();
    // Set on every path, so a claim that was refused also has its row brought up to date.
    result.refresh = ClaimListRefresh::InPlace;
    trace("TfrmClaimList.BtnUpdateClick: Exit");
    return result;
}

ClaimViewResult ClaimViewCommands::CreateNew() {
    trace("TfrmClaimList.BtnNewClick: Enter");
    ClaimViewResult result;
    // A missing callback counts as nothing saved, the same as a cancelled entry, and leaves
    // refresh at None.
    const long saved = form_.enterClaim ? form_.enterClaim() : 0;
    if (saved > 0) {
        result.opened = true;
        result.claimToFind = saved;
        result.refresh = ClaimListRefresh::Requery;
    }
    trace("TfrmClaimList.BtnNewClick: Exit");
    return result;
}

}  // namespace claims::operations::list
