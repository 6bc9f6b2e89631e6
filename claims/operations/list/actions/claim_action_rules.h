// Which claim list actions are offered: the tests for one claim, the flags
// for all checked claims, and the menu state the window applies by item name.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {
class Core;
}

namespace claims::operations::list {

// What the tests read of a claim: the list row, the header just read again,
// or the values stored with a check mark.
struct ClaimRowState {
    std::string location;  // "CL", "TR", "PD"
    std::string status;    // "UNP", "CLN", "ERR", "ERF", "HLD", "DEL"
    std::string status2;   // "FRZ" or blank
    std::string lob;
};

struct ClaimActionContext {
    bool professional = false;
    bool archiveOpen = false;
    bool archiveView = false;
    bool enterRight = false;
    bool modifyRight = false;
    bool deleteRight = false;
    bool archiveRight = false;
    // Settings that hide items whatever the tests say.
    bool altStatusFreeze = false;       // EnableUB92AltStatusClaimFreeze / Enable1500...
    bool altStatusFreezePopup = false;  // EnableAltStatusClaimFreezePopupAction
    bool paperSupport = true;           // EnableUB92PaperClaimSupport / Enable1500...
    bool archiving = true;              // EnableUB92ClaimArchiving / Enable1500...
    // The claim type's line-of-business codes without Medigap (flag 13) and
    // the active test for one code (may submit electronically).
    std::vector<std::string> lobCodes;
    bool (*isActiveLob)(std::string_view lob, bool institutional) = nullptr;
};

// The context of the signed-on user, the site settings and the LOB lists.
ClaimActionContext MakeClaimActionContext(const core::Core& core, bool professional, bool archiveOpen,
                                          bool archiveView);

enum CheckedClaimsFlag {
    kSetMediaFlag = 0,
    kCopyFlag,
    kDeleteFlag,
    kUndeleteFlag,
    kPurgeFlag,
    kReactivateFlag,
    kHoldFlag,
    kReleaseFlag,
    kFreezeFlag,
    kUnfreezeFlag,
    kPrintFlag,
    kArchiveFlag,
    kUnarchiveFlag,
    kSubmitElectronicallyFlag,
    kRequestStatusFlag,
    kCheckedClaimsFlagCount
};
using CheckedClaimsFlags = std::array<bool, kCheckedClaimsFlagCount>;

class ClaimActionRules {
public:
    explicit ClaimActionRules(ClaimActionContext context) : c_(std::move(context)) {}

    const ClaimActionContext& Context() const { return c_; }

    bool NotDeleted(const ClaimRowState& r) const;
    bool MayModify(const ClaimRowState& r) const;
    bool MayCopy(const ClaimRowState& r) const;
    bool MayDelete(const ClaimRowState& r) const;
    bool MayUndelete(const ClaimRowState& r) const;
    bool MayPurge(const ClaimRowState& r) const;
    bool MayHold(const ClaimRowState& r) const;
    bool MayRelease(const ClaimRowState& r) const;
    bool MayFreeze(const ClaimRowState& r) const;
    bool MayUnfreeze(const ClaimRowState& r) const;
    // Reactivation moves a transmitted claim back to the editable list and
    // deletes its responses, so it asks for the Modify right.
    bool MayReactivate(const ClaimRowState& r) const;
    bool MayArchive(const ClaimRowState& r) const;
    bool MayUnarchive(const ClaimRowState& r) const;
    bool HasPayments(const ClaimRowState& r) const;
    bool MaySubmitElectronically(const ClaimRowState& r) const;
    bool MayRequestStatus(const ClaimRowState& r) const;
    bool MayShowStatusHistory(const ClaimRowState& r) const;

    // All False without a checked claim; else each flag holds for every one.
    CheckedClaimsFlags CheckedFlags(const std::vector<ClaimRowState>& checked) const;

private:
    bool lobCode(const std::string& lob) const;
    ClaimActionContext c_;
};

struct MenuItemState {
    bool enabled = false;
    bool visible = true;
    std::string caption;  // empty: the item keeps its caption
};

// Every action item of the window by component name (buttons, main menu
// items ending in 1, pop-up items ending in 2). row is null when the list
// has no valid current row.
std::map<std::string, MenuItemState> ClaimListActionItems(const ClaimActionRules& rules, const ClaimRowState* row,
                                                          const std::vector<ClaimRowState>& checked);

}  // namespace claims::operations::list
