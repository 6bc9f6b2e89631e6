/*
 * Decides which actions the claim list offers for the current row and for the checked rows.
 * MakeClaimActionContext gathers rights, settings and archive state into one context, and
 * ClaimActionRules tests claim rows against it without changing anything. ClaimListActionItems
 * then turns the single-row tests and the combined flags of the checked rows into enabled states
 * and captions keyed by item name. Hiding by settings comes last, because setting an item writes
 * its whole state, visibility included.
 */
#include "claims/operations/list/actions/claim_action_rules.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "common/lob_lists.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/session_rights.h"

namespace claims::operations::list {

namespace {

// Trims the field but not the value, so a padded "CLN " matches "CLN". The comparison is
// case-sensitive, so values must be passed in the exact case stored.
bool is(const std::string& field, std::string_view value) { return common::TrimView(field) == value; }
bool blank(const std::string& field) { return common::TrimView(field).empty(); }
bool transmittedOrPaid(const ClaimRowState& r) { return is(r.location, "TR") || is(r.location, "PD"); }
// HLD and DEL are not in this list, so a held claim cannot be held again and a deleted one cannot
// be held, even where the caller does not test for deletion.
bool holdable(const ClaimRowState& r) {
    return is(r.status, "UNP") || is(r.status, "CLN") || is(r.status, "ERR") || is(r.status, "ERF");
}

}  // namespace

// Rights and settings are copied here, so a later change to either shows only in a newly made
// context. The professional flag selects the matching right or setting of each pair; the freeze
// popup setting is shared by both kinds.
ClaimActionContext MakeClaimActionContext(const core::Core& core, bool professional, bool archiveOpen,
                                          bool archiveView) {
    const auto& rights = core.SessionRights;
    const auto& s = core.settings;
    ClaimActionContext c;
    c.professional = professional;
    c.archiveOpen = archiveOpen;
    c.archiveView = archiveView;
    c.enterRight = rights[professional ? core::kRightEnterProfessionalClaims : core::kRightEnterInstitutionalClaims];
    c.modifyRight =
        rights[professional ? core::kRightModifyProfessionalClaims : core::kRightModifyInstitutionalClaims];
    c.deleteRight =
        rights[professional ? core::kRightDeleteProfessionalClaims : core::kRightDeleteInstitutionalClaims];
    c.archiveRight =
        rights[professional ? core::kRightArchiveProfessionalClaims : core::kRightArchiveInstitutionalClaims];
    c.altStatusFreeze = professional ? s.Enable1500AltStatusClaimFreeze : s.EnableUB92AltStatusClaimFreeze;
    c.altStatusFreezePopup = s.EnableAltStatusClaimFreezePopupAction;
    c.paperSupport = professional ? s.Enable1500PaperClaimSupport : s.EnableUB92PaperClaimSupport;
    c.archiving = professional ? s.Enable1500ClaimArchiving : s.EnableUB92ClaimArchiving;
    if (professional) {
        common::GetProfessionalLobCodes(c.lobCodes, false);
    } else {
        common::GetInstitutionalLobCodes(c.lobCodes);
    }
    // Kept as a function pointer, so the line of business is looked up when a claim is tested,
    // whereas lobCodes is a list filled once above.
    c.isActiveLob = &common::IsActiveLob;
    return c;
}

bool ClaimActionRules::NotDeleted(const ClaimRowState& r) const { return !is(r.status, "DEL"); }

// The base for hold, release, freeze, unfreeze and electronic submission: a condition added here
// narrows all of them. It also chooses between the "View/Update" and "View" captions.
bool ClaimActionRules::MayModify(const ClaimRowState& r) const {
    return c_.modifyRight && is(r.location, "CL") && NotDeleted(r);
}

bool ClaimActionRules::MayCopy(const ClaimRowState& r) const {
    return !c_.archiveView && c_.enterRight && NotDeleted(r);
}

bool ClaimActionRules::MayDelete(const ClaimRowState& r) const {
    return c_.deleteRight && is(r.location, "CL") && NotDeleted(r);
}

// Location is not tested, unlike in MayDelete. The two can never both hold for one row, since one
// needs status DEL and the other excludes it; the shared menu item relies on that.
bool ClaimActionRules::MayUndelete(const ClaimRowState& r) const { return c_.deleteRight && is(r.status, "DEL"); }

// A claim still at CL must be deleted before it can be purged, while one at TR or PD qualifies
// directly.
bool ClaimActionRules::MayPurge(const ClaimRowState& r) const {
    return c_.deleteRight && (is(r.status, "DEL") || transmittedOrPaid(r));
}

bool ClaimActionRules::MayHold(const ClaimRowState& r) const { return MayModify(r) && holdable(r); }
bool ClaimActionRules::MayRelease(const ClaimRowState& r) const { return MayModify(r) && is(r.status, "HLD"); }
// A non-blank status2 is what marks a claim as frozen here, so exactly one of freeze and unfreeze
// applies to a modifiable claim.
bool ClaimActionRules::MayFreeze(const ClaimRowState& r) const { return MayModify(r) && blank(r.status2); }
bool ClaimActionRules::MayUnfreeze(const ClaimRowState& r) const { return MayModify(r) && !blank(r.status2); }

bool ClaimActionRules::MayReactivate(const ClaimRowState& r) const {
    return !c_.archiveView && c_.modifyRight && is(r.location, "TR");
}

// The archive right is not tested here; ClaimListActionItems applies it by hiding the archive
// items.
bool ClaimActionRules::MayArchive(const ClaimRowState& r) const {
    return c_.archiveOpen && !c_.archiveView && transmittedOrPaid(r);
}

// Depends only on the view, as each row shown in the archive view is already archived. The menu
// still requires a current row before it asks.
bool ClaimActionRules::MayUnarchive(const ClaimRowState&) const { return c_.archiveOpen && c_.archiveView; }
bool ClaimActionRules::HasPayments(const ClaimRowState& r) const { return transmittedOrPaid(r); }

bool ClaimActionRules::MaySubmitElectronically(const ClaimRowState& r) const {
    // A context that was not built by MakeClaimActionContext may leave the pointer null, so the
    // standard lookup stands in. The second argument is true for institutional claims.
    const auto active = c_.isActiveLob != nullptr ? c_.isActiveLob : &common::IsActiveLob;
    return MayModify(r) && active(r.lob, !c_.professional);
}

bool ClaimActionRules::MayRequestStatus(const ClaimRowState& r) const {
    return !c_.archiveView && !is(r.location, "CL");
}

bool ClaimActionRules::MayShowStatusHistory(const ClaimRowState& r) const { return !is(r.location, "CL"); }

// Only the claim's code is trimmed, so the entries of lobCodes must match it exactly as they
// stand.
bool ClaimActionRules::lobCode(const std::string& lob) const {
    const std::string code = common::Trim(lob);
    return std::find(c_.lobCodes.begin(), c_.lobCodes.end(), code) != c_.lobCodes.end();
}

// A flag stays true only if every checked claim passes its test, so one unsuitable claim turns the
// action off for the whole selection. Example: with one CLN and one DEL claim, both at CL, the DEL
// row clears the delete flag and the CLN row clears the undelete flag, so neither is offered.
CheckedClaimsFlags ClaimActionRules::CheckedFlags(const std::vector<ClaimRowState>& checked) const {
    CheckedClaimsFlags f{};
    // Without this return an empty selection would keep every flag true and enable the actions
    // with nothing checked.
    if (checked.empty()) return f;
    // The loop can only clear flags. One it does not touch, such as kPrintFlag, therefore stays
    // true whenever at least one claim is checked.
    f.fill(true);
    for (const ClaimRowState& r : checked) {
        const bool cl = is(r.location, "CL");
        const bool del = is(r.status, "DEL");
        const bool modifiable = c_.modifyRight && cl;
        f[kSetMediaFlag] = f[kSetMediaFlag] && modifiable && !del;
        f[kCopyFlag] = f[kCopyFlag] && !c_.archiveView && c_.enterRight && !del;
        f[kDeleteFlag] = f[kDeleteFlag] && c_.deleteRight && cl && !del;
        f[kUndeleteFlag] = f[kUndeleteFlag] && c_.deleteRight && del;
        f[kPurgeFlag] = f[kPurgeFlag] && c_.deleteRight && (del || transmittedOrPaid(r));
        f[kReactivateFlag] = f[kReactivateFlag] && !c_.archiveView && c_.modifyRight && is(r.location, "TR");
        // Deletion needs no test of its own for hold and release, because the statuses they accept
        // already exclude DEL.
        f[kHoldFlag] = f[kHoldFlag] && modifiable && holdable(r);
        f[kReleaseFlag] = f[kReleaseFlag] && modifiable && is(r.status, "HLD");
        f[kFreezeFlag] = f[kFreezeFlag] && modifiable && !del && blank(r.status2);
        f[kUnfreezeFlag] = f[kUnfreezeFlag] && modifiable && !del && !blank(r.status2);
        f[kArchiveFlag] = f[kArchiveFlag] && c_.archiveOpen && !c_.archiveView && transmittedOrPaid(r);
        f[kUnarchiveFlag] = f[kUnarchiveFlag] && c_.archiveOpen && c_.archiveView;
        // The checked claims are matched against the lobCodes list, while the single-row rule asks
        // isActiveLob.
        f[kSubmitElectronicallyFlag] = f[kSubmitElectronicallyFlag] && modifiable && !del && lobCode(r.lob);
        f[kRequestStatusFlag] = f[kRequestStatusFlag] && !c_.archiveView && !cl;
    }
    return f;
}

// A null row disables the single-claim items apart from creating a claim and paper submission,
// which do not depend on it. The checked items are worked out from their own list, so they can be
// enabled without a current row.
std::map<std::string, MenuItemState> ClaimListActionItems(const ClaimActionRules& rules, const ClaimRowState* row,
                                                          const std::vector<ClaimRowState>& checked) {
    const ClaimActionContext& c = rules.Context();
    std::map<std::string, MenuItemState> items;
    // Replaces the whole entry and makes it visible, so a call placed after the hiding below would
    // bring a hidden item back.
    const auto set = [&](std::initializer_list<const char*> names, bool enabled, const std::string& caption = {}) {
        for (const char* name : names) items[name] = MenuItemState{enabled, true, caption};
    };
    // Every row test is false without a valid current row.
    const auto test = [&](bool (ClaimActionRules::*rule)(const ClaimRowState&) const) {
        return row != nullptr && (rules.*rule)(*row);
    };
    // These results are held because they choose captions or are shared by several items. Where
    // one item serves two opposite actions, at most one of the pair is true for a row, so the
    // caption names the action that is enabled.
    const bool modify = test(&ClaimActionRules::MayModify);
    const bool undelete = test(&ClaimActionRules::MayUndelete);
    const bool release = test(&ClaimActionRules::MayRelease);
    const bool unfreeze = test(&ClaimActionRules::MayUnfreeze);
    const bool unarchive = test(&ClaimActionRules::MayUnarchive);
    const bool notDeleted = test(&ClaimActionRules::NotDeleted);

    set({"BtnNew", "CreateNewClaim1"}, !c.archiveView && c.enterRight);
    set({"BtnUpdate"}, notDeleted, modify ? "&View/Update" : "&View");
    set({"ViewUpdateSelectedClaim1", "ViewUpdateSelectedClaim2"}, notDeleted,
        modify ? "View/Update Selected Claim" : "View Selected Claim");
    set({"BtnCopy", "CopySelectedClaim1", "CopySelectedClaim2"}, test(&ClaimActionRules::MayCopy));
    const bool deleteItems = test(&ClaimActionRules::MayDelete) || undelete;
    set({"BtnDelete"}, deleteItems, undelete ? "&Undelete" : "&Delete");
    set({"DeleteSelectedClaim1", "DeleteSelectedClaim2"}, deleteItems,
        undelete ? "Undelete Selected Claim" : "Delete Selected Claim");
    set({"HoldSelectedClaim1", "HoldSelectedClaim2"}, test(&ClaimActionRules::MayHold) || release,
        release ? "Release Selected Claim" : "Hold Selected Claim");
    set({"FreezeSelectedClaim1", "FreezeSelectedClaim2"}, test(&ClaimActionRules::MayFreeze) || unfreeze,
        unfreeze ? "Unfreeze Selected Claim" : "Freeze Selected Claim");
    set({"PurgeSelectedClaim1", "PurgeSelectedClaim2"}, test(&ClaimActionRules::MayPurge));
    set({"ReactivateSelectedClaim1", "ReactivateSelectedClaim2"}, test(&ClaimActionRules::MayReactivate));
    set({"PrintSelectedClaim1", "PrintSelectedClaim2"}, notDeleted);
    set({"ArchiveSelectedClaim1", "ArchiveSelectedClaim2"}, test(&ClaimActionRules::MayArchive) || unarchive,
        unarchive ? "Unarchive Selected Claim" : "Archive Selected Claim");
    set({"SetSelectedClaimMedia1", "SetSelectedClaimMedia2"}, modify);
    set({"SubmitClaimElectronically1", "SubmitClaimElectronically2"},
        test(&ClaimActionRules::MaySubmitElectronically));
    set({"SubmitClaimOnPaper1", "SubmitClaimOnPaper2"}, true);
    set({"ShowSelectedClaimPayments1", "ShowSelectedClaimPayments2"}, test(&ClaimActionRules::HasPayments));
    set({"RequestSelectedClaimStatus1", "RequestSelectedClaimStatus2"}, test(&ClaimActionRules::MayRequestStatus));
    set({"ShowSelectedClaimStatusHistory1", "ShowSelectedClaimStatusHistory2"},
        test(&ClaimActionRules::MayShowStatusHistory));

    // For the paired items a mixed selection leaves both flags false; the item is then disabled
    // and its caption is merely the fallback.
    const CheckedClaimsFlags f = rules.CheckedFlags(checked);
    set({"CopyAllCheckedClaims1", "CopyAllCheckedClaims2"}, f[kCopyFlag]);
    set({"DeleteAllCheckedClaims1", "DeleteAllCheckedClaims2"}, f[kDeleteFlag] || f[kUndeleteFlag],
        f[kUndeleteFlag] ? "Undelete All Checked Claims" : "Delete All Checked Claims");
    set({"HoldAllCheckedClaims1", "HoldAllCheckedClaims2"}, f[kHoldFlag] || f[kReleaseFlag],
        f[kReleaseFlag] ? "Release All Checked Claims" : "Hold All Checked Claims");
    set({"FreezeAllCheckedClaims1", "FreezeAllCheckedClaims2"}, f[kFreezeFlag] || f[kUnfreezeFlag],
        f[kFreezeFlag] ? "Freeze All Checked Claims" : "Unfreeze All Checked Claims");
    set({"PurgeAllCheckedClaims1", "PurgeAllCheckedClaims2"}, f[kPurgeFlag]);
    set({"ReactivateAllCheckedClaims1", "ReactivateAllCheckedClaims2"}, f[kReactivateFlag]);
    set({"PrintAllCheckedClaims1", "PrintAllCheckedClaims2"}, f[kPrintFlag]);
    set({"ArchiveAllCheckedClaims1", "ArchiveAllCheckedClaims2"}, f[kArchiveFlag] || f[kUnarchiveFlag],
        f[kUnarchiveFlag] ? "Unarchive All Checked Claims" : "Archive All Checked Claims");
    set({"SetAllCheckedClaimsMedia1", "SetAllCheckedClaimsMedia2"}, f[kSetMediaFlag]);
    set({"SubmitClaimsElectronically1", "SubmitClaimsElectronically2"}, f[kSubmitElectronicallyFlag]);
    set({"SubmitClaimsOnPaper1", "SubmitClaimsOnPaper2"}, true);
    set({"RequestAllCheckedClaimsStatus1", "RequestAllCheckedClaimsStatus2"}, f[kRequestStatusFlag]);

    // Items the settings hide stay hidden whatever the tests say.
    const auto hide = [&](std::initializer_list<const char*> names) {
        // Only visibility changes; the enabled state and caption remain. Indexing would add an
        // entry for an unknown name, so each name hidden must have been set above.
        for (const char* name : names) items[name].visible = false;
    };
    if (!c.altStatusFreeze) {
        hide({"FreezeSelectedClaim1", "FreezeAllCheckedClaims1"});
    }
    // The items ending in 2 need both settings. With freezing on and the popup setting off, only
    // these two disappear and those ending in 1 remain.
    if (!c.altStatusFreeze || !c.altStatusFreezePopup) {
        hide({"FreezeSelectedClaim2", "FreezeAllCheckedClaims2"});
    }
    if (!c.paperSupport) {
        hide({"SetSelectedClaimMedia1", "SetSelectedClaimMedia2", "SetAllCheckedClaimsMedia1",
              "SetAllCheckedClaimsMedia2"});
    }
    // Either a missing setting or a missing right hides these, and Unarchive goes with them
    // because it shares the same items.
    if (!c.archiving || !c.archiveRight) {
        hide({"ArchiveSelectedClaim1", "ArchiveSelectedClaim2", "ArchiveAllCheckedClaims1",
              "ArchiveAllCheckedClaims2"});
    }
    return items;
}

}  // namespace claims::operations::list
