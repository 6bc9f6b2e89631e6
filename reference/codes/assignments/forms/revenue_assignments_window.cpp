/*
 * Runs the modal list of one revenue code's assignments and the dialog that edits a single one.
 * The list window hands itself to RevenueAssignments as its RevlDialog, so a button click goes
 * into that object, which comes back through Execute or AskSourceCode when it needs the user.
 * Afterwards After rebinds the grid to the data set and reapplies the button rule. RevenueCode and
 * RevenueDescription must be set before the first show, because Prepare hands them on there, once.
 * The edit dialog checks its input in done and stays open while CheckRevl objects.
 */
#include "reference/codes/assignments/forms/revenue_assignments_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "core/gui/input_query_dialog.h"
#include "core/gui/small_windows.h"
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
// Object name and caption of the check boxes, in the order of RevlRequest::Flags. Position is the
// link between box and flag, and index 2 is the rate box that done focuses, so a new order here
// has to be followed in both places.
constexpr std::array<std::pair<const char*, const char*>, 6> kFlagBoxes = {{{"ckValid", "Valid"},
                                                                             {"ckUnits", "Units Required"},
                                                                             {"ckRate", "Rate Required"},
                                                                             {"ckHCPC", "HCPCS Required"},
                                                                             {"ckRemark", "Remarks Required"},
                                                                             {"ckACCOM", "Is Accommodation?"}}};
// Matched by position to kRevlFlagFields in Prepare, so the third title heads the third flag
// field.
constexpr std::array<const char*, 6> kFlagTitles = {"Valid", "Units", "Rate", "HCPCS", "Remark", "Accom"};
}  // namespace

// ---- the dialog ----

TfrmRevL::TfrmRevL(bool allowRateAndHcpcs, QWidget* parent) : QDialog(parent), allow_(allowRateAndHcpcs) {
  setObjectName(QStringLiteral("frmRevL"));
  setWindowTitle(QStringLiteral("Revenue Code Assignment Information"));
  setProperty("HelpContext", 56);
  auto* g = new QGridLayout(this);
  lblRevenue = new QLabel(this);
  lblRevenue->setObjectName(QStringLiteral("lblRevenue"));
  cbeLOB = NamedCombo(this, "cbeLOB");
  cbeTOB = UpperCaseEdit(this, "cbeTOB", 2);
  TobPopup = new QMenu(cbeTOB);
  for (const char* item : {"IP - All Inpatient TOBs", "OP - All Outpatient TOBs"}) TobPopup->addAction(QString::fromLatin1(item));
  cbeTOB->setContextMenuPolicy(Qt::CustomContextMenu);
  // Read-only stops typing but not setText, so a read-only TOB must not get the menu at all. A
  // dismissed menu gives a null action and leaves the text alone.
  connect(cbeTOB, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (cbeTOB->isReadOnly()) return;
    if (QAction* chosen = TobPopup->exec(cbeTOB->mapToGlobal(at))) ChoosePopupItem(static_cast<int>(TobPopup->actions().indexOf(chosen)));
  });
  g->addWidget(new QLabel(QStringLiteral("Revenue Code:"), this), 0, 0);
  g->addWidget(lblRevenue, 0, 1, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("LOB:"), this), 1, 0);
  g->addWidget(cbeLOB, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("TOB: "), this), 2, 0);
  g->addWidget(cbeTOB, 2, 1);
  g->addWidget(new QLabel(QStringLiteral("(leave empty for all TOBs)"), this), 2, 2);
  auto* group = new QGroupBox(QStringLiteral(" Control Settings "), this);
  auto* gl = new QGridLayout(group);
  // Fills the group column by column, three boxes in each: index 4 goes to row 4 % 3 = 1 and
  // column 4 / 3 = 1.
  for (std::size_t i = 0; i < Flags.size(); ++i) {
    Flags[i] = new QCheckBox(QString::fromLatin1(kFlagBoxes[i].second), group);
    Flags[i]->setObjectName(QString::fromLatin1(kFlagBoxes[i].first));
    gl->addWidget(Flags[i], static_cast<int>(i % 3), static_cast<int>(i / 3));
  }
  g->addWidget(group, 3, 0, 1, 3);
  g->addLayout(DialogButtons(this, BtnOK, BtnCancel, &BtnAudit), 4, 0, 1, 3);
  connect(BtnAudit, &QPushButton::clicked, this, platform::guardedAction([this] {
            core::gui::ShowAuditInformation(audit_.AuditUser, audit_.AuditAdded, audit_.AuditChanged);
          }));
}

// Puts the first word of the item into the TOB, so "IP - All Inpatient TOBs" gives "IP". An index
// outside the menu changes nothing.
void TfrmRevL::ChoosePopupItem(int index) {
  const QList<QAction*> items = TobPopup->actions();
  if (index < 0 || index >= items.size()) return;
  cbeTOB->setText(items[index]->text().section(QLatin1Char(' '), 0, 0));
}

void TfrmRevL::Load(const RevlRequest& r) {
  audit_ = r;
  lblRevenue->setText(platform::fromAnsi(r.RevenueCaption));
  cbeLOB->clear();
  for (const std::string& l : r.Lobs) cbeLOB->addItem(platform::fromAnsi(l));
  cbeLOB->setCurrentIndex(r.LobIndex);
  cbeLOB->setEnabled(r.LobEnabled);
  cbeTOB->setText(platform::fromAnsi(r.Tob));
  for (std::size_t i = 0; i < Flags.size(); ++i) Flags[i]->setChecked(r.Flags[i]);
  // Comes last so that it overrides LobEnabled: a read-only request locks the LOB box even if the
  // request enables it. With OK hidden, the renamed Cancel button closes the dialog.
  if (r.ReadOnly) {
    BtnOK->hide();
    BtnCancel->setText(QStringLiteral("Close"));
    cbeTOB->setReadOnly(true);
    cbeLOB->setEnabled(false);
    for (QCheckBox* f : Flags) f->setEnabled(false);
  }
}

// Writes back just the LOB index, the TOB and the flags. The LOB list, caption and audit values of
// the request stay as they were, so done can pass a blank request and Execute the caller's own.
void TfrmRevL::Store(RevlRequest& r) const {
  r.LobIndex = cbeLOB->currentIndex();
  r.Tob = platform::toAnsi(cbeTOB->text());
  for (std::size_t i = 0; i < Flags.size(); ++i) r.Flags[i] = Flags[i]->isChecked();
}

// Checks the input before an accepted close; a cancel skips the check. On a problem the base
// version is not called, which leaves the dialog open with the input intact.
void TfrmRevL::done(int result) {
  if (result == QDialog::Accepted) {
    RevlRequest r;
    Store(r);
    if (const auto problem = CheckRevl(r, allow_)) {
      // The wording of the message picks the control that gets the focus next: a text containing
      // TOB goes to the TOB field, any other to the rate box. Rewording a message can therefore
      // move the focus.
      platform::currentInteraction().message(*problem, platform::MessageKind::error);
      (problem->find("TOB") != std::string::npos ? static_cast<QWidget*>(cbeTOB) : Flags[2])->setFocus();
      return;
    }
  }
  QDialog::done(result);
}

// ---- the window ----

TfrmRevLList::TfrmRevLList(core::Core& core, QWidget* parent) : QDialog(parent), core_(core) {
  setObjectName(QStringLiteral("frmRevLList"));
  setWindowTitle(QStringLiteral("Revenue Code Assignments"));
  setProperty("HelpContext", 56);
  ExecDialog = [](QDialog& d) { return d.exec(); };
  // No value means the question was cancelled, while a confirmed empty entry comes back as an
  // empty string.
  AskSource = [this]() -> std::optional<std::string> {
    std::string answer;
    if (!core::InputQueryDialog(QStringLiteral("Copy Revenue Code Assignments"), QStringLiteral("Enter source revenue code:"),
                                answer, 0))
      return std::nullopt;
    return answer;
  };
  list_ = std::make_unique<RevenueAssignments>(core, *this);
  cbLOB = new QComboBox(this);
  cbLOB->setObjectName(QStringLiteral("cbLOB"));
  // The LOBs are added at the first show (Prepare), after the layout sized the box.
  cbLOB->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  cbLOB->setSizePolicy(QSizePolicy::Fixed, cbLOB->sizePolicy().verticalPolicy());
  lblRevenue = new QLabel(this);
  lblRevenue->setObjectName(QStringLiteral("lblRevenue"));
  RevLGrid = new DataGrid(this, "RevLGrid");
  BtnNew = MakeButton(this, "BtnNew", "&New");
  BtnDelete = MakeButton(this, "BtnDelete", "&Delete");
  BtnUpdate = MakeButton(this, "BtnUpdate", "&View/Update");
  BtnCopy = MakeButton(this, "BtnCopy", "C&opy");
  BtnClose = MakeButton(this, "BtnClose", "&Close");
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* lobLabel = new QLabel(QStringLiteral("&Select LOB:"), this);
  lobLabel->setBuddy(cbLOB);
  top->addWidget(lobLabel);
  top->addWidget(cbLOB);
  top->addSpacing(20);
  top->addWidget(new QLabel(QStringLiteral("Revenue Code:"), this));
  top->addWidget(lblRevenue, 1);
  layout->addLayout(top);
  layout->addWidget(RevLGrid, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {BtnNew, BtnDelete, BtnUpdate, BtnCopy}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(BtnClose);
  layout->addLayout(buttons);
  frame::ScaleMinimumSize(*this, 440, 240);
  platform::KeepTextsWhole(this);
  resize(std::max(minimumWidth(), 600), std::max(minimumHeight(), 360));

  connect(cbLOB, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int index) {
            if (!prepared_ || index < 0) return;
            list_->SetLob(index);
            After();
          }));
  connect(BtnNew, &QPushButton::clicked, this, platform::guardedAction([this] { list_->New(); After(); }));
  connect(BtnUpdate, &QPushButton::clicked, this, platform::guardedAction([this] { list_->ViewUpdate(); After(); }));
  connect(BtnDelete, &QPushButton::clicked, this, platform::guardedAction([this] { list_->Delete(); After(); }));
  connect(BtnCopy, &QPushButton::clicked, this, platform::guardedAction([this] { list_->Copy(); After(); }));
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
  // Activating a row goes through the button, so the rule that disables the button also stops the
  // activation.
  RevLGrid->OnActivate = [this] {
    if (BtnUpdate->isEnabled()) BtnUpdate->click();
  };
  auto* events = new platform::FormEvents(this);
  events->setKeyPreview(true);
  events->setOnKeyDown([this](QKeyEvent& e) {
    if (focusWidget() != RevLGrid || (e.key() != Qt::Key_Return && e.key() != Qt::Key_Enter)) return false;
    RevLGrid->OnActivate();
    return true;
  });
}

// The grid is a child widget and is destroyed by the QWidget base, after list_ and columns_ are
// gone. Unbinding here, while the data set still exists, keeps the grid from holding a dead
// pointer.
TfrmRevLList::~TfrmRevLList() { RevLGrid->Bind(nullptr, {}); }

void TfrmRevLList::Prepare() {
  if (prepared_) return;
  list_->RevenueCode = RevenueCode;
  list_->RevenueDescription = RevenueDescription;
  list_->Open();
  {
    // Adding the first item moves the index of an empty box from -1 to 0, which would signal a LOB
    // change. The block ends with these braces.
    const QSignalBlocker block(cbLOB);
    for (const std::string& l : list_->Lobs()) cbLOB->addItem(platform::fromAnsi(l));
    cbLOB->setCurrentIndex(0);
  }
  lblRevenue->setText(platform::fromAnsi(list_->Caption()));
  // The window widens to the LOBs and the caption rather than cutting them;
  // the row of both keeps its old least width until its layout is told.
  for (QLayout* l : findChildren<QLayout*>()) l->invalidate();
  platform::KeepTextsWhole(this);
  std::vector<GridColumnSpec> cols = {{"REVL_LOB", "LOB", 6, [](const std::string& v) { return RevlDisplay("REVL_LOB", v); }},
                                      {"REVL_TOB", "TOB", 5, [](const std::string& v) { return RevlDisplay("REVL_TOB", v); }}};
  for (std::size_t i = 0; i < kRevlFlagFields.size(); ++i) {
    // Copied into a string that the lambda captures by value, because the formatter is called
    // after this loop has ended.
    const std::string field = kRevlFlagFields[i];
    cols.push_back({field, kFlagTitles[i], 6, [field](const std::string& v) { return RevlDisplay(field, v); }});
  }
  cols.push_back({"REVL_REVCD", " ", 1, [](const std::string&) { return std::string(); }});
  columns_ = std::move(cols);
  prepared_ = true;
  After();
}

// At the first show After runs inside Prepare while firstActivation_ is still true, so it leaves
// buttons and focus alone and the button rule is applied here instead. Later shows do neither.
void TfrmRevLList::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  platform::guarded([this] {
    Prepare();
    if (firstActivation_) {
      firstActivation_ = false;
      ApplyButtonRule();
    }
  });
}

void TfrmRevLList::ApplyButtonRule() {
  const RevlButtons b = list_->Buttons();
  BtnNew->setEnabled(b.New);
  BtnUpdate->setEnabled(b.Update);
  BtnUpdate->setText(platform::fromAnsi(b.UpdateCaption));
  BtnDelete->setEnabled(b.Delete);
  BtnCopy->setEnabled(b.Copy);
}

// The query is reopened by every change: the grid reads it anew.
void TfrmRevLList::After() {
  RevLGrid->Bind(&list_->DataSet(), columns_);
  RevLGrid->Sync();
  if (!firstActivation_) {
    ApplyButtonRule();
    RevLGrid->setFocus();
  }
}

// Builds a fresh dialog for each request. The input is stored back even after a cancel, so the
// caller has to go by the returned value and not by a changed request.
bool TfrmRevLList::Execute(RevlRequest& request) {
  TfrmRevL dialog(core_.settings.AllowUB92RateAndHcpcsRequired, this);
  dialog.Load(request);
  const int result = ExecDialog(dialog);
  dialog.Store(request);
  return result == QDialog::Accepted;
}

std::optional<std::string> TfrmRevLList::AskSourceCode() { return AskSource(); }

void ShowRevenueCodeAssignments(const std::string& revenueCode, const std::string& revenueDescription) {
  TfrmRevLList w(core::core());
  w.RevenueCode = revenueCode;
  w.RevenueDescription = revenueDescription;
  w.exec();
}

}  // namespace reference::codes::assignments
