/*
 * Runs the two-page window for a code list, descriptions on one page and their assignments to LOBs
 * on the other, with the member passed in deciding captions, columns and optional controls. Each
 * page has its own list object that holds the rules, and a button click calls it and then
 * AfterAction, which refreshes grids and buttons. The window hands itself to both list objects as
 * their dialog provider: the Execute overloads load a request into a dialog, run it and store the
 * answers back. The list objects own the data the grids show, so the grids are unbound before
 * those objects go.
 */
#include "reference/codes/assignments/forms/lob_assignment_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "core/gui/small_windows.h"
#include "dbaccess/cb_values.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "platform/qtgui/text_room.h"
#include "reference/codes/assignments/forms/data_grid.h"
#include "reference/codes/frame/code_up_dialog.h"

namespace reference::codes::assignments {

namespace {

void Fill(QComboBox* box, const std::vector<std::string>& items, int index) {
  box->clear();
  for (const std::string& i : items) box->addItem(platform::fromAnsi(i));
  // Set even for -1, since adding the first item to an empty combo box selects it by itself.
  box->setCurrentIndex(index);
}

// The grid columns of a description page, straight from the frame member.
std::vector<GridColumnSpec> DescriptionColumns(const frame::CodeMember& m) {
  std::vector<GridColumnSpec> cols;
  for (const frame::GridColumn& c : m.Columns) cols.push_back({c.Field, c.Label, c.DisplayWidth, nullptr});
  return cols;
}

}  // namespace

// ---- the add dialog ----

TfrmLobAssignmentAdd::TfrmLobAssignmentAdd(const LobAssignmentMember& member, QWidget* parent) : QDialog(parent) {
  // Drops the first letter of the class name, so TfrmDemo would become frmDemo. An empty name
  // makes substr throw.
  setObjectName(platform::fromAnsi(member.AddDialogClass.substr(1)));
  setWindowTitle(platform::fromAnsi(member.AddDialogCaption));
  setProperty("HelpContext", member.HelpContext);
  auto* g = new QGridLayout(this);
  cbeLOB = new QComboBox(this);
  cbeLOB->setObjectName(QStringLiteral("cbeLOB"));
  cbeCode = new QComboBox(this);
  cbeCode->setObjectName(platform::fromAnsi(member.CodeControl));
  cbeCode->setMinimumContentsLength(30);
  g->addWidget(new QLabel(QStringLiteral("LOB:"), this), 0, 0);
  g->addWidget(cbeLOB, 0, 1);
  g->addWidget(new QLabel(platform::fromAnsi(member.CodeLabel), this), 1, 0);
  g->addWidget(cbeCode, 1, 1);
  int row = 2;
  // Without a Ub92Field neither check box is made. The two exist together or not at all, which is
  // why the later code tests only chkValidUB92. The button row lands on grid row 4 with them and
  // on row 2 without.
  if (!member.Ub92Field.empty()) {
    chkValidUB92 = new QCheckBox(QStringLiteral("Valid for Institutional claims"), this);
    chkValidUB92->setObjectName(QStringLiteral("chkValidUB92"));
    chkValid1500 = new QCheckBox(QStringLiteral("Valid for Professional claims"), this);
    chkValid1500->setObjectName(QStringLiteral("chkValid1500"));
    g->addWidget(chkValidUB92, row++, 1);
    g->addWidget(chkValid1500, row++, 1);
  }
  g->addLayout(DialogButtons(this, BtnOK, BtnCancel, &BtnAudit), row, 0, 1, 2);
  BtnAudit->hide();
}

void TfrmLobAssignmentAdd::Load(const AssignmentRequest& r) {
  // Kept for done, which sees only the result code and not the request.
  existing_ = r.Existing;
  Fill(cbeLOB, r.Lobs, r.LobIndex);
  Fill(cbeCode, r.CodeItems, r.CodeIndex);
  if (chkValidUB92) {
    chkValidUB92->setChecked(r.Ub92);
    chkValid1500->setChecked(r.P1500);
  }
  // The LOB and code of an existing assignment are fixed; at most the check boxes can still
  // change. With both lists out of the focus order, Cancel takes the focus.
  if (r.Existing) {
    for (QWidget* w : {static_cast<QWidget*>(cbeLOB), static_cast<QWidget*>(cbeCode)}) {
      w->setEnabled(false);
      w->setFocusPolicy(Qt::NoFocus);
    }
    BtnCancel->setFocus();
  }
  // Read-only leaves only the former Cancel button, now named Close. It still rejects, so Execute
  // returns false and the caller treats it as no change.
  if (r.ReadOnly) {
    BtnOK->hide();
    BtnCancel->setText(QStringLiteral("Close"));
    if (chkValidUB92) {
      chkValidUB92->setEnabled(false);
      chkValid1500->setEnabled(false);
    }
  }
}

// Copies back only what the user can set. Without check boxes, Ub92 and P1500 keep the values the
// request came with, and a list with nothing selected gives -1.
void TfrmLobAssignmentAdd::Store(AssignmentRequest& r) const {
  r.LobIndex = cbeLOB->currentIndex();
  r.CodeIndex = cbeCode->currentIndex();
  if (chkValidUB92) {
    r.Ub92 = chkValidUB92->isChecked();
    r.P1500 = chkValid1500->isChecked();
  }
}

void TfrmLobAssignmentAdd::done(int result) {
  // Only a new assignment being accepted is checked. Cancel must always get through, and an
  // existing one has its LOB and code locked.
  if (result == QDialog::Accepted && !existing_) {
    // The check gets a fresh request holding just the indexes and flags, so CheckAssignment cannot
    // rely on Lobs, CodeItems or other fields from Load.
    AssignmentRequest r;
    Store(r);
    if (const auto problem = CheckAssignment(r)) {
      platform::currentInteraction().message(*problem, platform::MessageKind::error);
      cbeLOB->setFocus();
      // Leaving without calling QDialog::done keeps the dialog open with the user's entries in
      // place.
      return;
    }
  }
  QDialog::done(result);
}

// ---- the window ----

LobAssignmentWindow::LobAssignmentWindow(const LobAssignmentMember& member, core::Core& core, QWidget* parent)
    : QDialog(parent), member_(member) {
  setObjectName(platform::fromAnsi(member.ListClass.substr(1)));
  setWindowTitle(platform::fromAnsi(member.Caption));
  setProperty("HelpContext", member.HelpContext);
  // Both Execute overloads run their dialogs through this hook, so replacing it lets a caller
  // answer them without a modal loop.
  ExecDialog = [](QDialog& d) { return d.exec(); };
  descriptions_ = std::make_unique<frame::CodeListController>(member.Descriptions, core, *this);
  assignments_ = std::make_unique<LobAssignmentList>(member, core, *this);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  // Created without a parent; addTab hands both pages to the tab widget, which then owns them.
  tabDescription = new QWidget;
  tabDescription->setObjectName(QStringLiteral("tabDescription"));
  tabAssign = new QWidget;
  tabAssign->setObjectName(QStringLiteral("tabAssign"));
  PageControl1->addTab(tabDescription, QStringLiteral("Descriptions"));
  PageControl1->addTab(tabAssign, QStringLiteral("Assignments"));

  DescGrid = new DataGrid(tabDescription, member.Descriptions.GridName);
  BtnNewDesc = MakeButton(tabDescription, "BtnNewDesc", "&New");
  BtnDeleteDesc = MakeButton(tabDescription, "BtnDeleteDesc", "&Delete");
  BtnUpdateDesc = MakeButton(tabDescription, "BtnUpdateDesc", "&View/Update");
  BtnCloseDesc = MakeButton(tabDescription, "BtnCloseDesc", "&Close");
  auto* d = new QVBoxLayout(tabDescription);
  d->addWidget(DescGrid, 1);
  auto* db = new QHBoxLayout;
  for (QPushButton* b : {BtnNewDesc, BtnDeleteDesc, BtnUpdateDesc}) db->addWidget(b);
  db->addStretch();
  db->addWidget(BtnCloseDesc);
  d->addLayout(db);

  cbLOB = new QComboBox(tabAssign);
  cbLOB->setObjectName(QStringLiteral("cbLOB"));
  AssignGrid = new DataGrid(tabAssign, member.Prefix + "Grid");
  BtnNew = MakeButton(tabAssign, "BtnNew", "&New");
  BtnDelete = MakeButton(tabAssign, "BtnDelete", "&Delete");
  // Stays null for members without an update action, so every later use of BtnUpdate has to test
  // it first.
  if (member.HasUpdate) BtnUpdate = MakeButton(tabAssign, "BtnUpdate", "&View/Update");
  BtnClose = MakeButton(tabAssign, "BtnClose", "&Close");
  auto* a = new QVBoxLayout(tabAssign);
  auto* top = new QHBoxLayout;
  auto* lobLabel = new QLabel(QStringLiteral("Select &LOB:"), tabAssign);
  lobLabel->setBuddy(cbLOB);
  top->addWidget(lobLabel);
  top->addWidget(cbLOB);
  top->addStretch();
  a->addLayout(top);
  a->addWidget(AssignGrid, 1);
  auto* ab = new QHBoxLayout;
  for (QPushButton* b : {BtnNew, BtnDelete, BtnUpdate})
    if (b) ab->addWidget(b);
  ab->addStretch();
  ab->addWidget(BtnClose);
  a->addLayout(ab);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  frame::ScaleMinimumSize(*this, member.MinWidth, member.MinHeight);
  platform::KeepTextsWhole(this);
  // Must follow ScaleMinimumSize, as it reads the minimum set there. A minimum of 640 by 300 opens
  // at 640 by 400.
  resize(std::max(minimumWidth(), 600), std::max(minimumHeight(), 400));

  // Opening: the assignments with every LOB, the descriptions on their first row.
  assignments_->Open();
  descriptions_->OpenList();
  DescGrid->Bind(&descriptions_->DataSet(), DescriptionColumns(member.Descriptions));
  std::vector<GridColumnSpec> cols;
  for (const AssignmentColumn& c : member.Columns) {
    // A column with no field of its own is calculated. The grid model still needs a field to read,
    // so it gets CodeField, and DisplayText turns that raw code into the text shown.
    GridColumnSpec s{c.Field.empty() ? member.CodeField : c.Field, c.Label, c.DisplayWidth, nullptr};
    // Capturing c by value keeps the function independent of the member's column list, as the grid
    // holds it long after this loop.
    if (c.Field.empty() || c.YesNo) s.Display = [this, c](const std::string& raw) { return assignments_->DisplayText(c, raw); };
    cols.push_back(std::move(s));
  }
  AssignGrid->Bind(&assignments_->DataSet(), std::move(cols));
  // Filled before the signal is connected below, so that loading the list does not call SetLob.
  Fill(cbLOB, assignments_->LobItems(), 0);
  DescGrid->Sync();
  AssignGrid->Sync();

  // Until the window has been activated once, a changed LOB refreshes the grids but leaves the
  // focus alone, because changeEvent places it first.
  connect(cbLOB, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int index) {
            assignments_->SetLob(index);
            AfterAction(firstActivation_ ? nullptr : AssignGrid);
          }));
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
    (page == 0 ? DescGrid : AssignGrid)->setFocus();
  });
  connect(BtnNewDesc, &QPushButton::clicked, this, platform::guardedAction([this] {
            descriptions_->New();
            AfterAction(DescGrid);
          }));
  connect(BtnUpdateDesc, &QPushButton::clicked, this, platform::guardedAction([this] {
            descriptions_->ViewUpdate();
            AfterAction(DescGrid);
          }));
  connect(BtnDeleteDesc, &QPushButton::clicked, this, platform::guardedAction([this] {
            descriptions_->Delete();
            AfterAction(DescGrid);
          }));
  connect(BtnNew, &QPushButton::clicked, this, platform::guardedAction([this] {
            assignments_->New();
            AfterAction(AssignGrid);
          }));
  connect(BtnDelete, &QPushButton::clicked, this, platform::guardedAction([this] {
            assignments_->Delete();
            AfterAction(AssignGrid);
          }));
  if (BtnUpdate)
    connect(BtnUpdate, &QPushButton::clicked, this, platform::guardedAction([this] {
              assignments_->ViewUpdate();
              AfterAction(AssignGrid);
            }));
  connect(BtnCloseDesc, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
  // Goes through the button, so a double click or Enter works only when the button rule allows
  // View/Update.
  DescGrid->OnActivate = [this] {
    if (BtnUpdateDesc->isEnabled()) BtnUpdateDesc->click();
  };
  AssignGrid->OnActivate = [this] {
    if (BtnUpdate && BtnUpdate->isEnabled()) BtnUpdate->click();
  };
  auto* events = new platform::FormEvents(this);
  events->setKeyPreview(true);
  // Enter in a grid acts like a double click. On the assignment grid of a member without BtnUpdate
  // it is passed on as unhandled, as are Enter in other controls and all other keys.
  events->setOnKeyDown([this](QKeyEvent& e) {
    if (e.key() != Qt::Key_Return && e.key() != Qt::Key_Enter) return false;
    QWidget* focus = focusWidget();
    if (focus == DescGrid && DescGrid->OnActivate) return DescGrid->OnActivate(), true;
    if (focus == AssignGrid && BtnUpdate) return AssignGrid->OnActivate(), true;
    return false;
  });
}

// Runs while descriptions_ and assignments_ still exist. The grids are child widgets and outlive
// both, so their models must drop the datasets here.
LobAssignmentWindow::~LobAssignmentWindow() {
  DescGrid->Bind(nullptr, {});
  AssignGrid->Bind(nullptr, {});
}

void LobAssignmentWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // ActivationChange also comes when the window loses focus, hence the isActiveWindow test. The
  // flag is cleared before Activate, so an activation change during that call, for instance from a
  // dialog, cannot start this a second time.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && firstActivation_) {
    firstActivation_ = false;
    descriptions_->Activate();
    ApplyButtonRule();
    DescGrid->setFocus();
  }
}

// Asks both lists for their state afresh and keeps none of it, so it has to run again after
// whatever may change a list. Captions are set along with the enabled flags because the update
// buttons change their text too.
void LobAssignmentWindow::ApplyButtonRule() {
  const frame::ButtonState d = descriptions_->Buttons();
  BtnNewDesc->setEnabled(d.New);
  BtnUpdateDesc->setEnabled(d.Update);
  BtnUpdateDesc->setText(platform::fromAnsi(d.UpdateCaption));
  BtnDeleteDesc->setEnabled(d.Delete);
  const AssignmentButtons a = assignments_->Buttons();
  BtnNew->setEnabled(a.New);
  BtnDelete->setEnabled(a.Delete);
  if (BtnUpdate) {
    BtnUpdate->setEnabled(a.Update);
    BtnUpdate->setText(platform::fromAnsi(a.UpdateCaption));
  }
}

// Reads both grids again whichever page acted, then sets the buttons. A null grid leaves the focus
// where it is.
void LobAssignmentWindow::AfterAction(DataGrid* grid) {
  DescGrid->Sync();
  AssignGrid->Sync();
  ApplyButtonRule();
  if (grid) grid->setFocus();
}

bool LobAssignmentWindow::Execute(frame::EditRequest& request) {
  frame::CodeUpDialog dialog(member_.Descriptions, this);
  dialog.setWindowTitle(platform::fromAnsi(member_.Descriptions.Texts.DialogCaption));
  dialog.Load(request);
  const int result = ExecDialog(dialog);
  // Stored even after Cancel, so the request may carry edits the user gave up; only the return
  // value tells whether to use them.
  dialog.Store(request);
  return result == QDialog::Accepted;
}

// The overload for assignments. Load has to come before the dialog runs, since done relies on the
// Existing flag it keeps.
bool LobAssignmentWindow::Execute(AssignmentRequest& request) {
  TfrmLobAssignmentAdd dialog(member_, this);
  dialog.Load(request);
  const int result = ExecDialog(dialog);
  dialog.Store(request);
  return result == QDialog::Accepted;
}

// Blocks until the window is closed. The result of exec is dropped, because both Close buttons
// simply accept.
void ShowPosList() {
  LobAssignmentWindow w(PosMember(), core::core());
  w.exec();
}

// The same window with another member; all differences between the two lists come from that
// argument.
void ShowModList() {
  LobAssignmentWindow w(ModMember(), core::core());
  w.exec();
}

}  // namespace reference::codes::assignments
