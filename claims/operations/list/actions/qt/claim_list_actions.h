// The claim list's actions on the selected claim and the checked claims: the
// buttons, the Actions menu and the grid's pop-up items, enabled and
// captioned by the rules, each running its command and the refresh it asks.
#pragma once

#include <QObject>

#include <functional>

#include <map>
#include <memory>
#include <string>

#include "claims/operations/list/actions/claim_list_action_host.h"
#include "claims/operations/list/actions/claim_payments_command.h"
#include "claims/operations/list/actions/claim_progress_line.h"
#include "claims/operations/list/actions/claim_view_commands.h"

class QAction;
class QMenu;
class QPushButton;
class QWidget;

namespace core {
class Core;
}
namespace responses {
struct TClaimStatusHistoryInfo;
}

namespace claims::operations::list::qt {

class ClaimListActions : public QObject, private ClaimActionPrompts, private ClaimProgressSurface {
public:
    // Adds the items to actionsMenu and popup (the grid's menu), and the four
    // buttons to buttonParent.
    ClaimListActions(core::Core& core, ClaimListActionHost& host, QMenu* actionsMenu, QMenu* popup,
                     QWidget* buttonParent);
    ~ClaimListActions() override;

    // The items' enabling, captions and visibility from the rules.
    void UpdateActions();
    // ESC typed in the window while a multi-claim action runs.
    void RequestAbort() { progress_.RequestAbort(); }
    // The grid's double click or Enter.
    void ViewUpdateSelectedClaim() { BtnUpdateClick(); }

    // The windows the actions open on a claim; tests answer in their place.
    // Empty: the claim form, payment history and status history windows.
    struct Windows {
        decltype(ClaimFormCalls::showClaim) showClaim;
        ClaimPaymentHistoryWindow showPayments;
        std::function<bool(responses::TClaimStatusHistoryInfo&)> showStatusHistory;
    } windows;

    QPushButton *BtnNew = nullptr, *BtnUpdate = nullptr, *BtnCopy = nullptr, *BtnDelete = nullptr;
    // The print action of the window, on the selected claim or the checked claims.
    std::function<void(bool checked)> PrintClaims;
    QAction* Item(const std::string& name) const;
    QWidget* ItemWidget(const std::string& name) const;

private:
    // The handlers, by the items that fire them.
    void BtnUpdateClick();
    void BtnNewClick();
    void BtnCopyClick(bool checked);
    void BtnDeleteClick(bool checked);
    void HoldSelectedClaim1Click(bool checked);
    void FreezeSelectedClaim1Click(bool checked);
    void PurgeSelectedClaim1Click(bool checked);
    void ReactivateSelectedClaim1Click(bool checked);
    void ArchiveSelectedClaim1Click(bool checked);
    void SetClaimMediaFlag(bool electronic, bool checked);
    void ShowSelectedClaimPayments1Click();
    void RequestSelectedClaimStatus1Click(bool checked);
    void ShowSelectedClaimStatusHistory1Click();
    void ClearClaimStatusRequestQueue1Click();
    void PrintSelectedClaim1Click(bool checked);
    // The table of items takes every handler with the checked-claims flag.
    void viewUpdate(bool) { BtnUpdateClick(); }
    void showPayments(bool) { ShowSelectedClaimPayments1Click(); }
    void showHistory(bool) { ShowSelectedClaimStatusHistory1Click(); }

    void fieldAction(ClaimActionKind kind, bool checked);
    // Busy flag, the command, then the refresh it asks, the menu state and
    // the focus, on every way out.
    void run(const std::function<void()>& command);
    void refresh(const ClaimActionResult& result, long claim, long claimToFind = 0);
    ClaimActionRules rules() const;

    // ClaimActionPrompts.
    bool Confirm(const std::string& text) override;
    void Warning(const std::string& text) override;
    void Information(const std::string& text) override;
    bool Progress(int position, int count) override;
    void SuspendDisplay(bool suspended) override;
    // ClaimProgressSurface.
    void SetProgressLabels(const std::string& first, const std::string& second, const std::string& third) override;
    void ShowCheckedCount(bool shown) override;
    void ProcessMessages() override;
    bool AskYesNo(const std::string& question) override;

    core::Core& core_;
    ClaimListActionHost& host_;
    ClaimProgressLine progress_;
    std::map<std::string, QAction*> items_;
    std::map<std::string, QWidget*> widgets_;
};

}  // namespace claims::operations::list::qt
