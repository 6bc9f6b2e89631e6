/*
 * Puts the revenue code rules into Qt windows. MaintainRevenueCodes runs the list window, which
 * passes itself to list_ as the dialog to show and makes the edit dialog on request. The edit
 * dialog formats the code when its edit is left and checks the entries on OK, staying open while
 * one is refused. TOB Detail goes through list_, and its button is enabled or disabled on the
 * controller's view changes.
 */
#include "reference/codes/revenue/revenue_forms.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "dbaccess/controls/cb_edit.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "reference/codes/assignments/forms/revenue_assignments_window.h"

namespace reference::codes {

TfrmRevCodeUp::TfrmRevCodeUp(const frame::CodeMember& member, QWidget* parent) : frame::CodeUpDialog(member, parent) {
  auto* events = new platform::FormEvents(this);
  events->setOnExit(Control(kRevCode), platform::guardedAction([this] { CodeExit(); }));
}

void TfrmRevCodeUp::CodeExit() {
  auto* code = static_cast<dbaccess::TCBEdit*>(Control(kRevCode));
  // A read-only code is left as it stands, even when it is not four digits.
  if (code->isReadOnly()) return;
  const std::string shown = code->Text();
  const std::string formatted = CodeOnLeaving(shown);
  if (formatted != shown) code->SetText(formatted);
}

void TfrmRevCodeUp::done(int result) {
  // Only an accept with a visible OK button is checked; a cancel goes straight to the base class.
  if (result == QDialog::Accepted && BtnOK->isVisible()) {
    frame::EditRequest entries;
    Store(entries);
    if (const auto problem = CheckRevenueEntries(Member(), entries.Values)) {
      platform::currentInteraction().message(problem->Message, platform::MessageKind::error);
      Control(problem->Field)->setFocus();
      return;
    }
    // The check wrote the four-digit code into entries only, so a 12 accepted without leaving the
    // edit still reads 0012 when the base class takes over.
    static_cast<dbaccess::TCBEdit*>(Control(kRevCode))->SetText(entries.Values[kRevCode].Text);
  }
  frame::CodeUpDialog::done(result);
}

void TfrmRevCodeUp::showEvent(QShowEvent* event) {
  frame::CodeUpDialog::showEvent(event);
  auto* code = static_cast<QLineEdit*>(Control(kRevCode));
  if (!code->isReadOnly()) return;
  QWidget* charges = Control(kRevCharges);
  // The zero delay runs this once the current event is handled, after any focus set while showing;
  // if charges is destroyed first, the call is dropped.
  QTimer::singleShot(0, charges, [charges] { charges->setFocus(); });
}

// RevCodeMember sits in the first base class, so it exists before the window and list_ take it.
TfrmRevCDList::TfrmRevCDList(QWidget* parent)
    : frame::CodeListWindow(RevCodeMember, core::core(), parent),
      list_(RevCodeMember, core::core(), static_cast<frame::CodeListWindow&>(*this)) {
  list_.Attach(Controller());
  ShowAssignments = [](const std::string& code, const std::string& description) {
    assignments::ShowRevenueCodeAssignments(code, description);
  };
  auto* column = static_cast<QVBoxLayout*>(layout());
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* notice = new QHBoxLayout(Panel1);
  notice->setContentsMargins(0, 0, 0, 0);
  lblNotice = new QLabel(platform::fromAnsi(list_.Notice), Panel1);
  lblNotice->setObjectName(QStringLiteral("lblNotice"));
  notice->addWidget(lblNotice);
  column->insertWidget(1, Panel1);

  BtnTOBDetail = new QPushButton(QStringLiteral("&TOB Detail"), this);
  BtnTOBDetail->setObjectName(QStringLiteral("BtnTOBDetail"));
  BtnTOBDetail->setAutoDefault(false);
  if (auto* buttons = qobject_cast<QHBoxLayout*>(column->itemAt(column->count() - 1)->layout()))
    buttons->insertWidget(3, BtnTOBDetail);
  connect(BtnTOBDetail, &QPushButton::clicked, this, platform::guardedAction([this] { BtnTOBDetailClick(); }));
  // Close ends the maintenance with OK; there is no select.
  BtnSelect->hide();
  // Drops the click handlers already tied to this window, so that only the accept below runs.
  disconnect(BtnClose, &QPushButton::clicked, this, nullptr);
  connect(BtnClose, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

  auto shown = Controller().OnViewChanged;
  // The earlier handler is kept and called first, since OnViewChanged holds a single function.
  Controller().OnViewChanged = [this, shown] {
    if (shown) shown();
    BtnTOBDetail->setEnabled(list_.TOBDetailEnabled());
  };
}

// list_ is destroyed before the base window, so a late view change must not reach the handler that
// uses it.
TfrmRevCDList::~TfrmRevCDList() { Controller().OnViewChanged = nullptr; }

void TfrmRevCDList::BtnTOBDetailClick() {
  list_.TOBDetail(ShowAssignments);
  Grid->setFocus();
}

std::unique_ptr<frame::CodeUpDialog> TfrmRevCDList::MakeEditDialog() {
  return std::make_unique<TfrmRevCodeUp>(RevCodeMember, this);
}

void MaintainRevenueCodes() {
  TfrmRevCDList window;
  frame::RunMaintenance(window);
}

}  // namespace reference::codes
