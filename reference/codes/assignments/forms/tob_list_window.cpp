/*
 * Shows the type-of-bill table either for maintenance or to pick one code, with one window class
 * serving both uses. The entry routines hide the controls their use does not need, prepare the
 * window, run it modally through Exec and close the table on the way out. Inside the window the
 * list object does the work and calls Execute when it needs the user's entry; afterwards the grid
 * is synchronised and the button rule reapplied. The entry dialog checks its input in done and
 * stays open on a problem.
 */
#include "reference/codes/assignments/forms/tob_list_window.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "core/gui/small_windows.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/upper_case.h"
#include "platform/qttext/qttext.h"
#include "platform/qtgui/text_room.h"
#include "reference/codes/assignments/forms/data_grid.h"
#include "reference/codes/frame/code_up_dialog.h"

namespace reference::codes::assignments {

namespace {
// A static inside a function is built at first use, so the setter works whatever the order in
// which source files are initialised.
std::function<int(TfrmTobList&)>& ListExec() {
  static std::function<int(TfrmTobList&)> exec;
  return exec;
}
int Exec(TfrmTobList& w) { return ListExec() ? ListExec()(w) : w.exec(); }

// The entry routines close the table whatever happens.
struct TableCloser {
  TfrmTobList& w;
  ~TableCloser() {
    // An exception leaving a destructor would end the program. The closer is declared after the
    // window and so runs before the window is destroyed.
    try {
      w.List().Close();
    } catch (...) {
    }
  }
};
}  // namespace

void SetTobListExec(std::function<int(TfrmTobList&)> exec) { ListExec() = std::move(exec); }

TfrmTobUp::TfrmTobUp(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmTobUp"));
  setWindowTitle(QStringLiteral("Type of Bill (TOB) Information"));
  setProperty("HelpContext", 26);
  auto* g = new QGridLayout(this);
  cbeLOB = NamedCombo(this, "cbeLOB");
  cbeTOB = UpperCaseEdit(this, "cbeTOB", 2);
  rgPatientType = new QGroupBox(QStringLiteral(" Patient Category "), this);
  rgPatientType->setObjectName(QStringLiteral("rgPatientType"));
  auto* rg = new QHBoxLayout(rgPatientType);
  rbInpatient = new QRadioButton(QStringLiteral("Inpatient"), rgPatientType);
  rbOutpatient = new QRadioButton(QStringLiteral("Outpatient"), rgPatientType);
  rbOutpatient->setChecked(true);
  rg->addWidget(rbInpatient);
  rg->addWidget(rbOutpatient);
  g->addWidget(new QLabel(QStringLiteral("LOB:"), this), 0, 0);
  g->addWidget(cbeLOB, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("TOB:"), this), 1, 0);
  g->addWidget(cbeTOB, 1, 1);
  g->addWidget(rgPatientType, 2, 0, 1, 2);
  g->addLayout(DialogButtons(this, BtnOK, BtnCancel, &BtnAudit), 3, 0, 1, 2);
  connect(BtnAudit, &QPushButton::clicked, this, platform::guardedAction([this] {
            core::gui::ShowAuditInformation(core::core().SessionUserID, platform::delphi::Date(), 0, this);
          }));
}

void TfrmTobUp::Load(const TobRequest& r) {
  cbeLOB->clear();
  for (const std::string& l : r.Lobs) cbeLOB->addItem(platform::fromAnsi(l));
  cbeLOB->setCurrentIndex(r.LobIndex);
  cbeTOB->setText(platform::fromAnsi(r.Tob));
  (r.Inpatient ? rbInpatient : rbOutpatient)->setChecked(true);
}

void TfrmTobUp::Store(TobRequest& r) const {
  r.LobIndex = cbeLOB->currentIndex();
  r.Tob = platform::toAnsi(cbeTOB->text());
  r.Inpatient = rbInpatient->isChecked();
}

void TfrmTobUp::done(int result) {
  if (result == QDialog::Accepted) {
    TobRequest r;
    Store(r);
    // The check works on r, and its TOB goes back into the field before a problem is reported, so
    // the user sees the text as the check left it.
    const auto problem = CheckTob(r);
    cbeTOB->setText(platform::fromAnsi(r.Tob));
    if (problem) {
      // A message containing the word "exactly" sends the focus to the TOB field, any other to the
      // LOB box, so rewording a message can change the target.
      platform::currentInteraction().message(*problem, platform::MessageKind::error);
      (problem->find("exactly") != std::string::npos ? static_cast<QWidget*>(cbeTOB) : cbeLOB)->setFocus();
      return;
    }
  }
  QDialog::done(result);
}

TfrmTobList::TfrmTobList(core::Core& core, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmTobList"));
  setWindowTitle(QStringLiteral("Type of Bill (TOB) Codes"));
  setProperty("HelpContext", 26);
  ExecDialog = [](QDialog& d) { return d.exec(); };
  list_ = std::make_unique<TobList>(core, *this);
  PanelLobSelection = new QWidget(this);
  PanelLobSelection->setObjectName(QStringLiteral("PanelLobSelection"));
  cbLOB = new QComboBox(PanelLobSelection);
  cbLOB->setObjectName(QStringLiteral("cbLOB"));
  auto* top = new QHBoxLayout(PanelLobSelection);
  auto* lobLabel = new QLabel(QStringLiteral("Select &LOB:"), PanelLobSelection);
  lobLabel->setBuddy(cbLOB);
  top->addWidget(lobLabel);
  top->addWidget(cbLOB);
  top->addStretch();
  TobGrid = new DataGrid(this, "TobGrid");
  lblNotice = new QLabel(platform::fromAnsi(core.settings.CopyrightAHA_UB04), this);
  lblNotice->setObjectName(QStringLiteral("lblNotice"));
  BtnNew = MakeButton(this, "BtnNew", "&New");
  BtnDelete = MakeButton(this, "BtnDelete", "&Delete");
  BtnSelect = MakeButton(this, "BtnSelect", "&Select");
  BtnSelect->setDefault(true);
  BtnClose = MakeButton(this, "BtnClose", "&Close");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PanelLobSelection);
  layout->addWidget(TobGrid, 1);
  layout->addWidget(lblNotice);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnNew);
  buttons->addWidget(BtnDelete);
  buttons->addStretch();
  buttons->addWidget(BtnSelect);
  buttons->addWidget(BtnClose);
  layout->addLayout(buttons);
  frame::ScaleMinimumSize(*this, 380, 240);
  platform::KeepTextsWhole(this);
  resize(std::max(minimumWidth(), 480), std::max(minimumHeight(), 360));

  connect(cbLOB, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int index) {
            list_->SetLob(index);
            TobGrid->Sync();
            ApplyButtonRule();
            if (!firstActivation_) TobGrid->setFocus();
          }));
  auto after = [this] {
    TobGrid->Sync();
    ApplyButtonRule();
    TobGrid->setFocus();
  };
  connect(BtnNew, &QPushButton::clicked, this, platform::guardedAction([this, after] { list_->New(); after(); }));
  connect(BtnDelete, &QPushButton::clicked, this, platform::guardedAction([this, after] { list_->Delete(); after(); }));
  connect(BtnSelect, &QPushButton::clicked, this, platform::guardedAction([this] { BtnSelectClick(); }));
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  TobGrid->OnActivate = [this] { BtnSelectClick(); };
  auto* events = new platform::FormEvents(this);
  events->setKeyPreview(true);
  // With the focus in the grid, Tab and Shift+Tab ask it to move one row down or up, and its
  // answer becomes the result of the handler. Qt usually reports Shift+Tab as Key_Backtab, so both
  // forms are tested.
  events->setOnKeyDown([this](QKeyEvent& e) {
    if (focusWidget() != TobGrid) return false;
    if (e.key() == Qt::Key_Tab && !(e.modifiers() & Qt::ShiftModifier)) return TobGrid->MoveRow(1);
    if (e.key() == Qt::Key_Backtab || (e.key() == Qt::Key_Tab && (e.modifiers() & Qt::ShiftModifier)))
      return TobGrid->MoveRow(-1);
    return false;
  });
}

// Unbinds the grid while list_ still lives; as a child widget the grid is destroyed later than the
// members of this class.
TfrmTobList::~TfrmTobList() { TobGrid->Bind(nullptr, {}); }

// Call it once per window, since the LOB items are appended without clearing the box. The list is
// prepared first because the grid's rows, the LOB items and the index come from it.
void TfrmTobList::Prepare() {
  list_->Prepare();
  TobGrid->Bind(&list_->DataSet(), {{"TOB_LOB", "LOB", 5, nullptr},
                                    {"TOB_TOB", "TOB", 5, nullptr},
                                    {"TOB_USE", "Category", 12, [](const std::string& v) { return TobCategory(v); }}});
  // Stays in force to the end of the function, so setting the index does not reach the slot that
  // calls SetLob.
  const QSignalBlocker block(cbLOB);
  for (const std::string& l : list_->LobItems()) cbLOB->addItem(platform::fromAnsi(l));
  cbLOB->setCurrentIndex(list_->LobIndex());
  TobGrid->Sync();
}

void TfrmTobList::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The event also arrives when the window loses activation, hence the isActiveWindow test. Until
  // this has run once, a LOB change leaves the focus where it is.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && firstActivation_) {
    firstActivation_ = false;
    ApplyButtonRule();
    TobGrid->setFocus();
  }
}

void TfrmTobList::ApplyButtonRule() {
  const TobButtons b = list_->Buttons();
  BtnNew->setEnabled(b.New);
  BtnDelete->setEnabled(b.Delete);
  BtnSelect->setEnabled(b.Select);
}

// Also reached by activating a grid row, which bypasses the button's enabled state, so the current
// row is checked here. The test is for an explicit hide, which MaintainTOBCodes uses: there,
// activating a row does not close the window.
void TfrmTobList::BtnSelectClick() {
  if (!BtnSelect->isHidden() && list_->HasRow()) done(QDialog::Accepted);
}

bool TfrmTobList::Execute(TobRequest& request) {
  TfrmTobUp dialog(this);
  dialog.Load(request);
  const int result = ExecDialog(dialog);
  dialog.Store(request);
  return result == QDialog::Accepted;
}

void MaintainTOBCodes() {
  TfrmTobList w(core::core());
  w.BtnSelect->hide();
  const TableCloser closer{w};
  w.Prepare();
  Exec(w);
}

// Clears the result first, so a cancel or an exception leaves it empty. The options go to the list
// before Prepare, and the chosen code is read before the closer closes the table.
void SelectTOB(const TTobSelectionOptions& options, std::string& tob) {
  tob.clear();
  TfrmTobList w(core::core());
  PrepareTobSelection(w.List(), options);
  w.PanelLobSelection->hide();
  w.BtnNew->hide();
  w.BtnDelete->hide();
  w.BtnClose->setText(QStringLiteral("&Cancel"));
  const TableCloser closer{w};
  w.Prepare();
  if (Exec(w) == QDialog::Accepted) tob = w.List().SelectedTob();
}

}  // namespace reference::codes::assignments
