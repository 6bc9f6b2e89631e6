/*
 * Puts the procedure code list on screen and offers two entry routines, one for upkeep and one for
 * picking a code. The window adds the table choice and the notice line to the framework's list
 * window and passes table changes on to its HCPCSList. After each change ShowTable sets the radio
 * buttons from the table really in use. Both routines prepare the window, open the list, run it,
 * and leave the closing to a guard object.
 */
#include "reference/codes/procedures/procedure_forms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace reference::codes {

TfrmBCHCPCSEdit::TfrmBCHCPCSEdit(const frame::CodeMember& member, QWidget* parent)
    : frame::CodeUpDialog(member, parent) {}

void TfrmBCHCPCSEdit::showEvent(QShowEvent* event) {
  frame::CodeUpDialog::showEvent(event);
  // Control takes the position in DialogFields, so the enum must keep that order; the cast itself
  // checks nothing.
  auto* code = static_cast<QLineEdit*>(Control(kHcpcsCode));
  if (!code->isReadOnly()) return;
  auto* desc = static_cast<QLineEdit*>(Control(kHcpcsDesc));
  // The focus is set from the event loop, after this show event has been handled. With desc as
  // context, the call is dropped if the field is destroyed first.
  QTimer::singleShot(0, desc, [desc] { desc->setFocus(); });
}

TfrmBCHCPCS::TfrmBCHCPCS(QWidget* parent)
    : frame::CodeListWindow(HcpcsMember, core::core(), parent), list_(HcpcsMember, core::core()) {
  list_.Attach(Controller());
  auto* column = static_cast<QVBoxLayout*>(layout());

  PanelGlobalLocal = new QWidget(this);
  PanelGlobalLocal->setObjectName(QStringLiteral("PanelGlobalLocal"));
  auto* row = new QHBoxLayout(PanelGlobalLocal);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(QStringLiteral("List includes:"), PanelGlobalLocal));
  rbGlobal = new QRadioButton(QStringLiteral("&Global codes"), PanelGlobalLocal);
  rbGlobal->setObjectName(QStringLiteral("rbGlobal"));
  rbLocal = new QRadioButton(QStringLiteral("&Local codes"), PanelGlobalLocal);
  rbLocal->setObjectName(QStringLiteral("rbLocal"));
  rbGlobal->setChecked(true);
  row->addWidget(rbGlobal);
  row->addWidget(rbLocal);
  row->addStretch();
  column->insertWidget(0, PanelGlobalLocal);

  MessagePanel = new QWidget(this);
  MessagePanel->setObjectName(QStringLiteral("MessagePanel"));
  auto* notice = new QHBoxLayout(MessagePanel);
  notice->setContentsMargins(0, 0, 0, 0);
  lblNotice = new QLabel(platform::fromAnsi(list_.Notice), MessagePanel);
  lblNotice->setObjectName(QStringLiteral("lblNotice"));
  notice->addWidget(lblNotice);
  // Index 2 counts the panel just inserted at 0, so the notice lands right after the item that was
  // first before.
  column->insertWidget(2, MessagePanel);

  // A clicked signal comes from the user and not from setChecked, so ShowTable can set the buttons
  // without switching tables again.
  connect(rbGlobal, &QRadioButton::clicked, this, platform::guardedAction([this] { rbGlobalClick(); }));
  connect(rbLocal, &QRadioButton::clicked, this, platform::guardedAction([this] { rbLocalClick(); }));
}

void TfrmBCHCPCS::ShowTable() {
  const QSignalBlocker b1(rbGlobal), b2(rbLocal);
  (list_.Global() ? rbGlobal : rbLocal)->setChecked(true);
}

void TfrmBCHCPCS::rbGlobalClick() {
  list_.ChooseTable(true);
  ShowTable();
  if (!Controller().FirstActivation) Grid->setFocus();
}

void TfrmBCHCPCS::rbLocalClick() {
  list_.ChooseTable(false);
  ShowTable();
  Grid->setFocus();
}

void TfrmBCHCPCS::PrepareSelect(const THCPCSSelectionOptions& Options) {
  frame::CodeListWindow::PrepareSelect(false, Options.StartCode);
  // Runs after the base so that its settings are the ones that stay; ShowTable below needs the
  // table chosen here.
  list_.PrepareSelect(Options);
  PanelGlobalLocal->setVisible(list_.PanelGlobalLocalVisible);
  ShowTable();
}

void TfrmBCHCPCS::OpenList() {
  list_.OpenList();
  ShowTable();
}

std::unique_ptr<frame::CodeUpDialog> TfrmBCHCPCS::MakeEditDialog() {
  return std::make_unique<TfrmBCHCPCSEdit>(HcpcsMember, this);
}

namespace {

struct ListCloser {
  frame::CodeListWindow& w;
  ~ListCloser() {
    // A destructor that lets an exception out ends the program, so a failed close is swallowed.
    try {
      w.Controller().CloseList();
    } catch (...) {
    }
  }
};

}  // namespace

void MaintainHCPCSCodes() {
  TfrmBCHCPCS window;
  window.PrepareMaintenance();
  // Declared after the window and so destroyed before it, which closes the list even when OpenList
  // throws.
  ListCloser closer{window};
  window.OpenList();
  frame::ExecListWindow(window);
}

bool SelectHCPCSCode(const THCPCSSelectionOptions& Options, THCPCSSelection& HCPCS) {
  HCPCS.Found = false;
  TfrmBCHCPCS window;
  window.PrepareSelect(Options);
  ListCloser closer{window};
  window.OpenList();
  const bool ok = frame::ExecListWindow(window) == QDialog::Accepted;
  // The row is read before closer's destructor runs, while the list is still open.
  return window.List().SelectResult(ok, HCPCS);
}

}  // namespace reference::codes
