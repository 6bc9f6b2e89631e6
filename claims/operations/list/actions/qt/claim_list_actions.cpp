/*
 * Builds the claim list's menus and buttons and carries out their commands. A click goes through
 * run, which blocks re-entry and restores the list's state at the end; inside it a handler takes
 * the current row or the checked claims from the host, builds a command object, and passes its
 * result to refresh or straight to the host. The class also serves those command objects as their
 * prompts and the progress line as its display, so questions, messages and progress come back
 * here. UpdateActions sets items by name, so the names given at construction have to match those
 * the action table returns.
 */
#include "claims/operations/list/actions/qt/claim_list_actions.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

#include <functional>

#include "claims/institutional/claim_entry_services.h"
#include "claims/operations/list/actions/claim_archive_actions.h"
#include "claims/operations/list/actions/claim_copy_command.h"
#include "claims/operations/list/actions/claim_payments_command.h"
#include "claims/operations/list/actions/claim_status_queue.h"
#include "claims/operations/list/actions/claim_view_commands.h"
#include "claims/payments/qt/payment_history_entry.h"
#include "claims/professional/claim_entry_services.h"
#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"
#include "platform/interaction/interaction.h"
#include "responses/claim_status_history.h"

namespace claims::operations::list::qt {

namespace {

using platform::Button;
using platform::MessageKind;
using platform::ModalResult;

// Claim payment history windows take the claim kind's own record.
ClaimPaymentHistoryOutcome showPaymentWindow(bool professional, const ClaimPaymentHistoryRequest& r) {
    // The two record types name the same things differently: ServiceThru against ThroughDate,
    // LastPaidDate against PaidDate, TotalPaid against PaidAmount. Only the professional window is
    // also given the private folder.
    const auto ctx = core::recordsets::ProgramContext();
    ClaimPaymentHistoryOutcome out;
    if (professional) {
        payments::TClaimPaymentHistory1500Info info;
        info.ClaimNumber = r.claim;
        info.ReadOnly = r.readOnly;
        info.TotalCharges = r.totalCharges;
        info.ServiceThru = r.serviceThru;
        info.SubmissionPayerDesc = r.claimPayer;
        info.Payer1Desc = r.primaryPayer;
        info.Payer2Desc = r.secondaryPayer;
        info.Payer3Desc = r.tertiaryPayer;
        payments::ShowClaimPaymentHistory1500(ctx, core::core().folders.PrivateDir, info);
        // Positional, in the order of ClaimPaymentHistoryOutcome: has payments, last paid date,
        // amount. Reordering that struct would break both branches.
        out = {info.HasPayments, info.LastPaidDate, info.TotalPaid};
    } else {
        payments::TClaimPaymentHistoryInfo info;
        info.ClaimNumber = r.claim;
        info.ReadOnly = r.readOnly;
        info.TotalCharges = r.totalCharges;
        info.ThroughDate = r.serviceThru;
        info.SubmissionPayerDesc = r.claimPayer;
        info.Payer1Desc = r.primaryPayer;
        info.Payer2Desc = r.secondaryPayer;
        info.Payer3Desc = r.tertiaryPayer;
        payments::ShowClaimPaymentHistory(ctx, info);
        out = {info.HasPayments, info.PaidDate, info.PaidAmount};
    }
    return out;
}

// Adapts the claim entry functions of either type to the same pair of callbacks. The lambdas pin
// the fourth, sixth and seventh arguments of ShowClaim, which ClaimFormCalls has no place for.
ClaimFormCalls claimForm(bool professional) {
    if (professional)
        return {[](long claim, bool readOnly, bool useListTable, bool validate) {
                    return professional::ClaimEntry::ShowClaim(claim, readOnly, useListTable, false, validate, false, nullptr);
                },
                [] { return professional::ClaimEntry::EnterClaim(); }};
    return {[](long claim, bool readOnly, bool useListTable, bool validate) {
                return institutional::ClaimEntry::ShowClaim(claim, readOnly, useListTable, false, validate, false, nullptr);
            },
            [] { return institutional::ClaimEntry::EnterClaim(); }};
}

}  // namespace

// buttonParent becomes the QObject parent and so owns this object; with a null parent the creator
// has to delete it. Either menu may be null too, in which case its items are not made.
ClaimListActions::ClaimListActions(core::Core& core, ClaimListActionHost& host, QMenu* actionsMenu, QMenu* popup,
                                   QWidget* buttonParent)
    : QObject(buttonParent), core_(core), host_(host), progress_(*this) {
    // Registers the action under its object name, which is how Item and UpdateActions find it
    // later. With this as the connection's context, Qt drops the connection when this object is
    // destroyed.
    const auto add = [&](QMenu* menu, const char* name, const char* caption, std::function<void()> handler) {
        auto* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [handler] { handler(); });
        items_[name] = a;
        return a;
    };
    // For the pop-up and checked claims the suffix "2" gives SetAllCheckedClaimsMedia2, with
    // SubmitClaimsElectronically2 and SubmitClaimsOnPaper2 inside it.
    const auto media = [&](QMenu* menu, const std::string& suffix, bool checked) {
        QMenu* sub = menu->addMenu(checked ? QStringLiteral("Set All Checked Claims Media")
                                           : QStringLiteral("Set Selected Claim Media"));
        const std::string name = (checked ? "SetAllCheckedClaimsMedia" : "SetSelectedClaimMedia") + suffix;
        sub->setObjectName(QString::fromStdString(name));
        // The sub-menu is registered through its menu action, so it can be disabled or hidden as a
        // whole like a plain item.
        items_[name] = sub->menuAction();
        add(sub, ((checked ? "SubmitClaimsElectronically" : "SubmitClaimElectronically") + suffix).c_str(),
            checked ? "Submit Claims Electronically" : "Submit Claim Electronically",
            [this, checked] { SetClaimMediaFlag(true, checked); });
        add(sub, ((checked ? "SubmitClaimsOnPaper" : "SubmitClaimOnPaper") + suffix).c_str(),
            checked ? "Submit Claims On Paper" : "Submit Claim On Paper",
            [this, checked] { SetClaimMediaFlag(false, checked); });
    };

    if (actionsMenu) {
        actionsMenu->addSeparator();
        add(actionsMenu, "CreateNewClaim1", "Create New Claim", [this] { BtnNewClick(); });
    }
    // Each command in the main menu (1) and the pop-up (2); nullptr marks a
    // separator, "media" the media sub-menu.
    using Handler = void (ClaimListActions::*)(bool);
    // One table serves both menus, so a command added here appears in each. The checked flag is
    // handed to the handler and decides between the current row and the checked claims.
    struct Entry {
        const char* stem;
        const char* caption;
        Handler handler;
        bool checked;
    };
    static const Entry entries[] = {
        {"ViewUpdateSelectedClaim", "View/Update Selected Claim", &ClaimListActions::viewUpdate, false},
        {"CopySelectedClaim", "Copy Selected Claim", &ClaimListActions::BtnCopyClick, false},
        {"DeleteSelectedClaim", "Delete Selected Claim", &ClaimListActions::BtnDeleteClick, false},
        {"HoldSelectedClaim", "Hold Selected Claim", &ClaimListActions::HoldSelectedClaim1Click, false},
        {"FreezeSelectedClaim", "Freeze Selected Claim", &ClaimListActions::FreezeSelectedClaim1Click, false},
        {"PurgeSelectedClaim", "Purge Selected Claim", &ClaimListActions::PurgeSelectedClaim1Click, false},
        {"ReactivateSelectedClaim", "Reactivate Selected Claim", &ClaimListActions::ReactivateSelectedClaim1Click,
         false},
        {"ArchiveSelectedClaim", "Archive Selected Claim", &ClaimListActions::ArchiveSelectedClaim1Click, false},
        {"media", nullptr, nullptr, false},
        {"ShowSelectedClaimPayments", "Show Selected Claim Payments", &ClaimListActions::showPayments, false},
        {"RequestSelectedClaimStatus", "Request Selected Claim Status",
         &ClaimListActions::RequestSelectedClaimStatus1Click, false},
        {"ShowSelectedClaimStatusHistory", "Show Selected Claim Status History", &ClaimListActions::showHistory,
         false},
        {"PrintSelectedClaim", "Print Selected Claim", &ClaimListActions::PrintSelectedClaim1Click, false},
        {nullptr, nullptr, nullptr, false},
        {"CopyAllCheckedClaims", "Copy All Checked Claims", &ClaimListActions::BtnCopyClick, true},
        {"DeleteAllCheckedClaims", "Delete All Checked Claims", &ClaimListActions::BtnDeleteClick, true},
        {"HoldAllCheckedClaims", "Hold All Checked Claims", &ClaimListActions::HoldSelectedClaim1Click, true},
        {"FreezeAllCheckedClaims", "Freeze All Checked Claims", &ClaimListActions::FreezeSelectedClaim1Click, true},
        {"PurgeAllCheckedClaims", "Purge All Checked Claims", &ClaimListActions::PurgeSelectedClaim1Click, true},
        {"ReactivateAllCheckedClaims", "Reactivate All Checked Claims",
         &ClaimListActions::ReactivateSelectedClaim1Click, true},
        {"ArchiveAllCheckedClaims", "Archive All Checked Claims", &ClaimListActions::ArchiveSelectedClaim1Click,
         true},
        {"media", nullptr, nullptr, true},
        {"RequestAllCheckedClaimsStatus", "Request All Checked Claims Status",
         &ClaimListActions::RequestSelectedClaimStatus1Click, true},
        {"PrintAllCheckedClaims", "Print All Checked Claims", &ClaimListActions::PrintSelectedClaim1Click, true},
    };
    // Names end in 1 for the main menu and 2 for the pop-up, so HoldSelectedClaim becomes
    // HoldSelectedClaim1 and HoldSelectedClaim2 and the two can be set separately.
    for (QMenu* menu : {actionsMenu, popup}) {
        if (!menu) continue;
        const std::string n = menu == actionsMenu ? "1" : "2";
        menu->addSeparator();
        for (const Entry& e : entries) {
            // This test has to come first: separators have a null caption as well and would
            // otherwise be taken for media entries, with a null stem.
            if (e.stem == nullptr) {
                menu->addSeparator();
            } else if (e.caption == nullptr) {
                media(menu, n, e.checked);
            } else {
                const Handler handler = e.handler;
                const bool checked = e.checked;
                add(menu, (e.stem + n).c_str(), e.caption, [this, handler, checked] { (this->*handler)(checked); });
            }
        }
    }
    // Clearing the queue is offered in the main menu only, so there is no item of that name ending
    // in 2.
    if (actionsMenu) {
        actionsMenu->addSeparator();
        add(actionsMenu, "ClearClaimStatusRequestQueue1", "Clear Claim Status &Request Queue",
            [this] { ClearClaimStatusRequestQueue1Click(); });
    }

    if (buttonParent) {
        // Buttons go into their own map, apart from the menu items. Without a layout on the parent
        // a button is still created as its child, but its position is left to others.
        const auto button = [&](const char* name, const char* caption, std::function<void()> handler) {
            auto* b = new QPushButton(QString::fromLatin1(caption), buttonParent);
            b->setObjectName(QString::fromLatin1(name));
            connect(b, &QPushButton::clicked, this, [handler] { handler(); });
            widgets_[name] = b;
            if (buttonParent->layout()) buttonParent->layout()->addWidget(b);
            return b;
        };
        BtnNew = button("BtnNew", "&New", [this] { BtnNewClick(); });
        BtnUpdate = button("BtnUpdate", "&View/Update", [this] { BtnUpdateClick(); });
        BtnCopy = button("BtnCopy", "&Copy", [this] { BtnCopyClick(false); });
        BtnDelete = button("BtnDelete", "&Delete", [this] { BtnDeleteClick(false); });
    }
}

ClaimListActions::~ClaimListActions() = default;

// An unknown name gives nullptr rather than an error, so callers have to test the result;
// UpdateActions relies on this for names that have no item.
QAction* ClaimListActions::Item(const std::string& name) const {
    const auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

QWidget* ClaimListActions::ItemWidget(const std::string& name) const {
    const auto it = widgets_.find(name);
    return it == widgets_.end() ? nullptr : it->second;
}

// Built anew on each call from the host's present state, so a switch of claim type or archive view
// takes effect with the next command or update.
ClaimActionRules ClaimListActions::rules() const {
    return ClaimActionRules(
        MakeClaimActionContext(core_, host_.IsProfessional(), host_.ArchiveOpen(), host_.InArchiveView()));
}

void ClaimListActions::UpdateActions() {
    const ClaimActionRules r = rules();
    long claim = 0;
    ClaimRowState row;
    const bool hasRow = host_.CurrentRow(claim, row);
    std::vector<ClaimRowState> checked;
    for (const CheckedClaim& c : host_.CheckedClaimsInOrder()) checked.push_back(c.state);
    // A null row tells the table that no claim is selected, which differs from passing a default
    // row.
    const auto states = ClaimListActionItems(r, hasRow ? &row : nullptr, checked);
    for (const auto& [name, state] : states) {
        if (QAction* a = Item(name)) {
            a->setEnabled(state.enabled);
            a->setVisible(state.visible);
            // An empty caption keeps the present text, so only items whose wording depends on the
            // claim have to supply one.
            if (!state.caption.empty()) a->setText(QString::fromStdString(state.caption));
        }
        if (QWidget* w = ItemWidget(name)) {
            w->setEnabled(state.enabled);
            w->setVisible(state.visible);
            if (auto* b = qobject_cast<QPushButton*>(w); b && !state.caption.empty())
                b->setText(QString::fromStdString(state.caption));
        }
    }
    // Comes after the loop above because it overrides the visibility set there. It only ever
    // hides: with the support switched on, the table's decision stands.
    const bool statusSupport = core_.settings.EnableAnsi276ClaimStatusSupport;
    for (const char* name : {"RequestSelectedClaimStatus1", "RequestSelectedClaimStatus2", "RequestAllCheckedClaimsStatus1",
                             "RequestAllCheckedClaimsStatus2", "ShowSelectedClaimStatusHistory1",
                             "ShowSelectedClaimStatusHistory2", "ClearClaimStatusRequestQueue1"})
        if (QAction* a = Item(name); a && !statusSupport) a->setVisible(false);
    // There is something to clear only when the queue of the list's claim type has entries, and
    // archive view disables the item regardless.
    if (QAction* clear = Item("ClearClaimStatusRequestQueue1"))
        clear->setEnabled(!host_.InArchiveView() && !ClaimStatusRequestQueue(host_.IsProfessional()).empty());
}

// Every command passes through here. Commands process messages while they run, so a second click
// can arrive in the middle of one; the busy test drops it instead of starting a nested command.
void ClaimListActions::run(const std::function<void()>& command) {
    if (host_.Busy()) return;
    host_.SetBusy(true);
    // The destructor also covers the early returns in the handlers and exceptions. Busy is
    // released last, so a command triggered while the actions are updated or the grid takes focus
    // is still refused.
    struct Done {
        ClaimListActionHost& host;
        ~Done() {
            host.UpdateClaimListActions();
            host.FocusGrid();
            host.SetBusy(false);
        }
    } done{host_};
    // Declared after done, so it ends before the list's actions are updated and the grid gets the
    // focus.
    platform::BusyScope busy;
    command();
}

// Applies what a command asked for. For checked claims the callers pass the current row's claim,
// or 0 when there is no row, so the in-place test looks at that claim and not at the checked ones.
void ClaimListActions::refresh(const ClaimActionResult& result, long claim, long claimToFind) {
    switch (result.refresh) {
        case ClaimListRefresh::None: return;
        case ClaimListRefresh::InPlace:
            // While the claim still belongs in the list, rereading the rows is enough. Once it has
            // dropped out its row must go, which takes a new query, with 0 as the claim to find.
            if (host_.ClaimStillPassesFilter(claim)) {
                host_.ClearCheckedClaims();
                host_.RereadRows();
                return;
            }
            host_.RequeryKeepingPosition(0, true);
            return;
        case ClaimListRefresh::Requery: host_.RequeryKeepingPosition(claimToFind, true); return;
    }
}

void ClaimListActions::BtnUpdateClick() {
    run([&] {
        long claim = 0;
        ClaimRowState row;
        if (!host_.CurrentRow(claim, row)) return;
        // The command objects keep a reference to the rules, so they have to live in a local
        // variable that outlasts the command; passing rules() directly would leave the reference
        // dangling.
        const ClaimActionRules r = rules();
        ClaimFormCalls form = claimForm(host_.IsProfessional());
        // A window set from outside replaces the built-in claim form for viewing only; enterClaim
        // keeps its default.
        if (windows.showClaim) form.showClaim = windows.showClaim;
        ClaimViewCommands view(core_, r, *this, host_.HeaderTable(), form, host_.TableSwitch());
        const auto result = view.ViewOrUpdate(claim, row, QApplication::keyboardModifiers() & Qt::ShiftModifier);
        // refresh reads nothing but the refresh field, so the other values only fill the
        // structure.
        refresh({true, 0, false, false, result.refresh}, claim);
    });
}

void ClaimListActions::BtnNewClick() {
    run([&] {
        const ClaimActionRules r = rules();
        ClaimViewCommands view(core_, r, *this, host_.HeaderTable(), claimForm(host_.IsProfessional()));
        const auto result = view.CreateNew();
        // A saved claim gives a re-query positioned on its number. A cancelled entry returns 0 and
        // leaves the list as it was.
        if (result.claimToFind > 0) host_.RequeryKeepingPosition(result.claimToFind, true);
    });
}

void ClaimListActions::BtnCopyClick(bool checked) {
    run([&] {
        const ClaimActionRules r = rules();
        const bool professional = host_.IsProfessional();
        // Here the fourth argument of ShowClaim is true, where claimForm passes false. The copy
        // opens writable, without the list's table and without validation.
        ClaimCopyCommand copies(core_, r, *this,
                                {nullptr, [professional](long copy) {
                                     // A Cancel in the form removes the copy.
                                     return professional
                                                ? professional::ClaimEntry::ShowClaim(copy, false, false, true, false, false, nullptr)
                                                : institutional::ClaimEntry::ShowClaim(copy, false, false, true, false, false,
                                                                           nullptr);
                                 }});
        if (checked) {
            const auto result = copies.CopyChecked(host_.CheckedClaimsInOrder());
            if (!result.action.confirmed) return;
            // With no copy to go to, the check marks are still cleared and the rows reread,
            // because the run was confirmed.
            if (result.copy > 0) {
                host_.RequeryKeepingPosition(result.copy, true);
            } else {
                host_.ClearCheckedClaims();
                host_.RereadRows();
            }
            return;
        }
        long claim = 0;
        ClaimRowState row;
        if (!host_.CurrentRow(claim, row)) return;
        const auto result = copies.CopySelected(claim);
        if (result.copy <= 0) return;  // cancelled in the form, or no copy made
        // The new copy may not match the present filter. Only when it does can a re-query land on
        // it; otherwise the rows are simply reread.
        if (host_.ClaimPassesFilter(result.copy)) {
            host_.RequeryKeepingPosition(result.copy, true);
        } else {
            host_.ClearCheckedClaims();
            host_.RereadRows();
        }
    });
}

// Shared path of the commands that differ only in their action kind: delete, hold, freeze,
// reactivate and both media settings. With neither checked claims asked for nor a current row,
// nothing is done.
void ClaimListActions::fieldAction(ClaimActionKind kind, bool checked) {
    run([&] {
        const ClaimActionRules r = rules();
        ClaimActionRun action(core_, r, *this, {}, host_.HeaderTable(), host_.TableSwitch());
        long claim = 0;
        ClaimRowState row;
        // Read for checked runs as well, since refresh needs the current claim there; claim keeps
        // its 0 when there is no row.
        const bool hasRow = host_.CurrentRow(claim, row);
        if (checked) {
            refresh(action.Checked(kind, host_.CheckedClaimsInOrder()), claim);
        } else if (hasRow) {
            refresh(action.Selected(kind, claim, row), claim);
        }
    });
}

void ClaimListActions::BtnDeleteClick(bool checked) { fieldAction(ClaimActionKind::DeleteOrUndelete, checked); }
void ClaimListActions::HoldSelectedClaim1Click(bool checked) { fieldAction(ClaimActionKind::HoldOrRelease, checked); }
void ClaimListActions::FreezeSelectedClaim1Click(bool checked) {
    fieldAction(ClaimActionKind::FreezeOrUnfreeze, checked);
}
void ClaimListActions::ReactivateSelectedClaim1Click(bool checked) {
    fieldAction(ClaimActionKind::Reactivate, checked);
}
void ClaimListActions::SetClaimMediaFlag(bool electronic, bool checked) {
    fieldAction(electronic ? ClaimActionKind::SubmitElectronically : ClaimActionKind::SubmitOnPaper, checked);
}

// Same frame as fieldAction, but purging has its own entry points in ClaimActionRun instead of an
// action kind.
void ClaimListActions::PurgeSelectedClaim1Click(bool checked) {
    run([&] {
        const ClaimActionRules r = rules();
        ClaimActionRun action(core_, r, *this, {}, host_.HeaderTable(), host_.TableSwitch());
        long claim = 0;
        ClaimRowState row;
        const bool hasRow = host_.CurrentRow(claim, row);
        if (checked) {
            refresh(action.PurgeChecked(host_.CheckedClaimsInOrder()), claim);
        } else if (hasRow) {
            refresh(action.PurgeSelected(claim, row), claim);
        }
    });
}

void ClaimListActions::ArchiveSelectedClaim1Click(bool checked) {
    run([&] {
        const ClaimActionRules r = rules();
        ClaimArchiveActions archive(core_, r, *this, {host_.ArchiveFolder(), host_.HeaderTable()});
        long claim = 0;
        ClaimRowState row;
        const bool hasRow = host_.CurrentRow(claim, row);
        ClaimActionResult result;
        if (checked) {
            result = archive.Checked(host_.CheckedClaimsInOrder());
        } else if (hasRow) {
            result = archive.Selected(claim);
        }
        // Asked after the run and before the refresh, whatever the result says, so the host knows
        // of the change by the time the list is read again.
        if (archive.ArchiveChanged()) host_.MarkArchiveChanged();
        refresh(result, claim);
    });
}

void ClaimListActions::ShowSelectedClaimPayments1Click() {
    run([&] {
        long claim = 0;
        ClaimRowState row;
        if (!host_.CurrentRow(claim, row)) return;
        const ClaimActionRules r = rules();
        const bool professional = host_.IsProfessional();
        ClaimPaymentsCommand payments(r, *this, host_.HeaderTable(), host_.TableSwitch());
        // A window set from outside takes precedence; the built-in one is wrapped only when none
        // is set. The claim type is captured by value at the start of the command.
        ClaimPaymentHistoryWindow window = windows.showPayments;
        if (!window)
            window = [professional](const ClaimPaymentHistoryRequest& request) {
                return showPaymentWindow(professional, request);
            };
        refresh(payments.Show(claim, window), claim);
    });
}

void ClaimListActions::RequestSelectedClaimStatus1Click(bool checked) {
    run([&] {
        const ClaimActionRules r = rules();
        ClaimStatusQueueCommands queue(r, *this, host_.HeaderTable(), host_.TableSwitch());
        long claim = 0;
        ClaimRowState row;
        const bool hasRow = host_.CurrentRow(claim, row);
        if (checked) {
            // QueueChecked asks for a re-query once confirmed, so the claim passed here matters
            // only to an in-place refresh.
            refresh(queue.QueueChecked(host_.CheckedClaimsInOrder()), claim);
        } else if (hasRow) {
            refresh(queue.QueueSelected(claim), claim);
        }
    });
}

void ClaimListActions::ShowSelectedClaimStatusHistory1Click() {
    run([&] {
        long claim = 0;
        ClaimRowState row;
        if (!host_.CurrentRow(claim, row)) return;
        const ClaimActionRules r = rules();
        const bool professional = host_.IsProfessional();
        ClaimStatusQueueCommands history(r, *this, host_.HeaderTable(), host_.TableSwitch());
        // The callback runs while the claim's header record is locked, and its result decides
        // whether the request indicator and date are written back.
        const auto result = history.ShowStatusHistory(claim, [this, professional](responses::TClaimStatusHistoryInfo& info) {
            if (windows.showStatusHistory) return windows.showStatusHistory(info);
            return professional ? responses::Show1500ClaimStatusHistory(info)
                                : responses::ShowUB92ClaimStatusHistory(info);
        });
        // Handled here rather than by refresh, so the rows are reread without asking whether the
        // claim still passes the filter. Other outcomes go through refresh with the claim as the
        // one to find, so a re-query returns to it.
        if (result.refresh == ClaimListRefresh::InPlace) {
            host_.ClearCheckedClaims();
            host_.RereadRows();
        } else {
            refresh(result, claim, claim);
        }
    });
}

void ClaimListActions::ClearClaimStatusRequestQueue1Click() {
    run([&] {
        const ClaimActionRules r = rules();
        // No table switch is passed, as clearing touches only the queue in memory. The menu item
        // is disabled afterwards by the action update at the end of run.
        ClaimStatusQueueCommands queue(r, *this, host_.HeaderTable());
        queue.Clear();
    });
}

void ClaimListActions::PrintSelectedClaim1Click(bool checked) {
    // Printing is supplied from outside; until PrintClaims is set the command does nothing and
    // does not enter the busy state.
    if (PrintClaims) run([&] { PrintClaims(checked); });
}

// Only OK counts as consent; any other way of leaving the dialog is a refusal, and the command
// objects then stop before changing data.
bool ClaimListActions::Confirm(const std::string& text) {
    return platform::currentInteraction().confirm(text, MessageKind::confirmation, Button::ok | Button::cancel,
                                                  Button::ok) == ModalResult::ok;
}

void ClaimListActions::Warning(const std::string& text) {
    // Pending messages are handled before the box opens, which Information does not do.
    platform::currentInteraction().processPendingMessages();
    platform::currentInteraction().message(text, MessageKind::warning);
}

void ClaimListActions::Information(const std::string& text) {
    platform::currentInteraction().message(text, MessageKind::information);
}

// Control makes a loop here: the line's Update calls back into this object for labels, message
// processing and the abort question. For claim 3 of 12 it shows "Processed 3 of 12 claims ...";
// false means the user confirmed the abort.
bool ClaimListActions::Progress(int position, int count) { return progress_.Update(position, count); }
void ClaimListActions::SuspendDisplay(bool suspended) { host_.SuspendDisplay(suspended); }

void ClaimListActions::SetProgressLabels(const std::string& first, const std::string& second,
                                         const std::string& third) {
    host_.SetProgressLabels(first, second, third);
}
void ClaimListActions::ShowCheckedCount(bool shown) { host_.ShowCheckedCount(shown); }
// An ESC typed during a long run is only noticed when this is called, so the abort depends on the
// run reporting progress between claims.
void ClaimListActions::ProcessMessages() { platform::currentInteraction().processPendingMessages(); }

// Any answer but Yes lets the run go on. No is passed as the last button, where Confirm passes OK.
bool ClaimListActions::AskYesNo(const std::string& question) {
    return platform::currentInteraction().confirm(question, MessageKind::confirmation, Button::yes | Button::no,
                                                  Button::no) == ModalResult::yes;
}

}  // namespace claims::operations::list::qt
