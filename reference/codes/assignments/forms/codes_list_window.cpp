/*
 * Shows the code descriptions and the code assignments on two pages of one window and supplies the
 * dialogs both need. Button clicks and selections go to two controllers, descriptions_ and
 * assignments_, which call back into the window when they need an answer from the user. After an
 * action the grids and buttons are brought up to date from the controllers' state, so the widgets
 * decide nothing themselves. The assignment grid reads a work table that is removed and rebuilt as
 * the selection changes. It therefore has to be bound again after each change and unbound before
 * the table goes.
 */
#include "reference/codes/assignments/forms/codes_list_window.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "platform/qtgui/text_room.h"
#include "reference/codes/assignments/forms/data_grid.h"
#include "reference/codes/frame/code_up_dialog.h"

namespace reference::codes::assignments {

namespace {

QComboBox* Combo(QWidget* parent, const char* name, const std::vector<std::string>& items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  for (const std::string& i : items) box->addItem(platform::fromAnsi(i));
  // Adding the first item to an empty combo box makes Qt select it, so the selection is cleared
  // after filling.
  box->setCurrentIndex(-1);
  return box;
}

// Takes the button colour as background and refuses focus, so the field reads as text and is
// skipped by Tab.
QLineEdit* Shown(QWidget* parent, const char* name, const std::string& text) {
  auto* e = new QLineEdit(platform::fromAnsi(text), parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(true);
  QPalette p = e->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Button));
  e->setPalette(p);
  e->setFocusPolicy(Qt::NoFocus);
  return e;
}

// The extra entry takes index 0 and moves each type up by one. Users of these indexes subtract 1
// to get back to CodeTypeNames: "Span" is 3 here and 2 there.
std::vector<std::string> WithAllTypes() {
  std::vector<std::string> items = CodeTypeNames();
  items.insert(items.begin(), kAllTypesItem);
  return items;
}


}  // namespace

// ---- dialogs ----

TfrmCTOBAdd::TfrmCTOBAdd(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmCTOBAdd"));
  setWindowTitle(QStringLiteral("Cond/Occur/Span/Value Code Assignment"));
  setProperty("HelpContext", 55);
  auto* g = new QGridLayout(this);
  cbeLOB = Shown(this, "cbeLOB", "");
  cbeType = Shown(this, "cbeType", "");
  cbeTOB = Shown(this, "cbeTOB", "");
  cbeCode = Combo(this, "cbeCode", {});
  // The codes are loaded later, so the box is empty when the layout is made and needs a width of
  // its own.
  cbeCode->setMinimumContentsLength(40);
  int row = 0;
  for (auto [label, w] : {std::pair<const char*, QWidget*>{"LOB:", cbeLOB}, {"Type:", cbeType}, {"TOB:", cbeTOB},
                          {"Code:", cbeCode}}) {
    g->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
    g->addWidget(w, row++, 1);
  }
  g->addLayout(DialogButtons(this, BtnOK, BtnCancel, &BtnAudit), row, 0, 1, 2);
  BtnAudit->hide();
}

void TfrmCTOBAdd::Load(const CtobAddRequest& r) {
  cbeLOB->setText(platform::fromAnsi(r.Lob));
  cbeType->setText(platform::fromAnsi(r.Type));
  cbeTOB->setText(platform::fromAnsi(r.Tob));
  cbeCode->clear();
  for (const std::string& i : r.CodeItems) cbeCode->addItem(platform::fromAnsi(i));
  // Set after the items, as filling would select the first one. When the dialog returns after a
  // duplicate, this shows the earlier choice again; -1 shows none.
  cbeCode->setCurrentIndex(r.CodeIndex);
}

// Accepting and rejecting both pass through here. Returning without calling the base keeps the
// dialog open, so an OK without a code goes back to the code box, while Cancel is never checked.
void TfrmCTOBAdd::done(int result) {
  if (result == QDialog::Accepted) {
    CtobAddRequest r;
    r.CodeIndex = cbeCode->currentIndex();
    if (const auto problem = CheckCtobAdd(r)) {
      platform::currentInteraction().message(*problem, platform::MessageKind::error);
      cbeCode->setFocus();
      return;
    }
  }
  QDialog::done(result);
}

TfrmDeleteCTOB::TfrmDeleteCTOB(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmDeleteCTOB"));
  setWindowTitle(QStringLiteral("TOB Code Deletion Confirmation"));
  auto* g = new QGridLayout(this);
  g->addWidget(new QLabel(QStringLiteral("The following TOB code combination has been selected for deletion:"), this), 0, 0, 1, 2);
  int row = 1;
  // Each entry carries the address of a label member, so the loop can create the label and store
  // it there. The texts stay empty until ConfirmDelete fills them in.
  for (auto [label, target, name] :
       {std::tuple<const char*, QLabel**, const char*>{"LOB:", &lblLOB, "lblLOB"}, {"Type:", &lblType, "lblType"},
        {"TOB:", &lblTOB, "lblTOB"}, {"Code:", &lblCode, "lblCode"}}) {
    *target = new QLabel(this);
    (*target)->setObjectName(QString::fromLatin1(name));
    g->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
    g->addWidget(*target, row++, 1);
  }
  g->addWidget(new QLabel(QStringLiteral("Ready to delete this code combination?"), this), row++, 0, 1, 2);
  g->addLayout(DialogButtons(this, BtnOK, BtnCancel), row, 0, 1, 2);
}

TfrmCodesCopyPrompt::TfrmCodesCopyPrompt(const std::vector<std::string>& lobs, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmCodesCopyPrompt"));
  setWindowTitle(QStringLiteral("Code Assignments Copy Source"));
  setProperty("HelpContext", 55);
  auto* g = new QGridLayout(this);
  g->addWidget(new QLabel(QStringLiteral("Select the code assignments set from which to copy:"), this), 0, 0, 1, 2);
  cbCopyLOB = Combo(this, "cbCopyLOB", lobs);
  cbCopyType = Combo(this, "cbCopyType", WithAllTypes());
  cbCopyTOB = Combo(this, "cbCopyTOB", {});
  // The choices open up in order: the LOB enables the type, the type enables the TOB, and the TOB
  // enables Copy.
  cbCopyType->setEnabled(false);
  cbCopyTOB->setEnabled(false);
  int row = 1;
  for (auto [label, w] : {std::pair<const char*, QWidget*>{"LOB:", cbCopyLOB}, {"Type:", cbCopyType}, {"TOB:", cbCopyTOB}}) {
    g->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
    g->addWidget(w, row++, 1);
  }
  g->addLayout(DialogButtons(this, BtnCopy, BtnCancel), row, 0, 1, 2);
  BtnCopy->setObjectName(QStringLiteral("BtnCopy"));
  BtnCopy->setText(QStringLiteral("&Copy"));
  BtnCopy->setDefault(false);
  // A new LOB brings its own TOBs, so type and TOB are both cleared and have to be chosen again.
  connect(cbCopyLOB, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int) {
            std::vector<std::string> tobs = TobsOfLob(platform::toAnsi(cbCopyLOB->currentText()));
            std::sort(tobs.begin(), tobs.end());
            cbCopyTOB->clear();
            for (const std::string& t : tobs) cbCopyTOB->addItem(platform::fromAnsi(t));
            cbCopyType->setCurrentIndex(-1);
            // Filling the box selected its first TOB; without this Copy would be enabled for a TOB
            // nobody chose.
            cbCopyTOB->setCurrentIndex(-1);
            cbCopyType->setEnabled(true);
            cbCopyTOB->setEnabled(false);
            SetCopyButton();
          }));
  connect(cbCopyType, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Clearing the type in the LOB handler also arrives here and is not a choice.
    if (index < 0) return;
    cbCopyTOB->setCurrentIndex(-1);
    cbCopyTOB->setEnabled(true);
    SetCopyButton();
  });
  connect(cbCopyTOB, &QComboBox::currentIndexChanged, this, [this](int) { SetCopyButton(); });
  SetCopyButton();
}

// Testing the TOB is enough: it can be chosen only after LOB and type, and a change to either
// clears it.
void TfrmCodesCopyPrompt::SetCopyButton() { BtnCopy->setEnabled(cbCopyTOB->currentIndex() >= 0); }

// The type index is passed on as the box has it, with 0 for all types, which is how
// CodesTobList::Copy reads it.
std::optional<CtobCopySource> TfrmCodesCopyPrompt::Source() const {
  if (cbCopyTOB->currentIndex() < 0) return std::nullopt;
  return CtobCopySource{platform::toAnsi(cbCopyLOB->currentText()), cbCopyType->currentIndex(),
                        platform::toAnsi(cbCopyType->currentText()), platform::toAnsi(cbCopyTOB->currentText())};
}

// ---- the window ----

TfrmCodesList::TfrmCodesList(core::Core& core, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmCodesList"));
  setWindowTitle(QStringLiteral("Condition/Occurrence/Span/Value Codes"));
  setProperty("HelpContext", 55);
  // The four dialog methods at the end run their dialogs through this function, so replacing it
  // changes how all of them are shown.
  ExecDialog = [](QDialog& d) { return d.exec(); };
  // Both controllers get this window as their dialog provider: Execute serves the descriptions,
  // while Add, ConfirmDelete and CopyPrompt serve the assignments.
  descriptions_ = std::make_unique<frame::CodeListController>(CodesDescriptionMember(), core, *this);
  assignments_ = std::make_unique<CodesTobList>(core, *this);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  SheetDescriptions = new QWidget;
  SheetDescriptions->setObjectName(QStringLiteral("SheetDescriptions"));
  SheetCodesTOB = new QWidget;
  SheetCodesTOB->setObjectName(QStringLiteral("SheetCodesTOB"));
  PageControl1->addTab(SheetDescriptions, QStringLiteral("Descriptions"));
  PageControl1->addTab(SheetCodesTOB, QStringLiteral("Codes/TOB"));

  cbTypeDesc = Combo(SheetDescriptions, "cbTypeDesc", WithAllTypes());
  CodesGrid = new DataGrid(SheetDescriptions, "CodesGrid");
  // Belongs to the window and not to a page, so it stays visible under both tabs.
  lblNotice = new QLabel(platform::fromAnsi(core.settings.CopyrightAHA_UB04), this);
  lblNotice->setObjectName(QStringLiteral("lblNotice"));
  BtnNewDesc = MakeButton(SheetDescriptions, "BtnNewDesc", "&New");
  BtnDeleteDesc = MakeButton(SheetDescriptions, "BtnDeleteDesc", "&Delete");
  BtnUpdateDesc = MakeButton(SheetDescriptions, "BtnUpdateDesc", "&View/Update");
  BtnCloseDesc = MakeButton(SheetDescriptions, "BtnCloseDesc", "&Close");
  auto* d = new QVBoxLayout(SheetDescriptions);
  auto* dt = new QHBoxLayout;
  auto* typeLabel = new QLabel(QStringLiteral("&Type:"), SheetDescriptions);
  // With a buddy set, the label's Alt shortcut moves the focus to the box.
  typeLabel->setBuddy(cbTypeDesc);
  dt->addWidget(typeLabel);
  dt->addWidget(cbTypeDesc);
  dt->addStretch();
  d->addLayout(dt);
  d->addWidget(CodesGrid, 1);
  auto* db = new QHBoxLayout;
  for (QPushButton* b : {BtnNewDesc, BtnDeleteDesc, BtnUpdateDesc}) db->addWidget(b);
  db->addStretch();
  db->addWidget(BtnCloseDesc);
  d->addLayout(db);

  cbLOB = Combo(SheetCodesTOB, "cbLOB", {});
  cbType = Combo(SheetCodesTOB, "cbType", CodeTypeNames());
  cbTOB = Combo(SheetCodesTOB, "cbTOB", {});
  DynaGrid = new DataGrid(SheetCodesTOB, "DynaGrid");
  BtnNew = MakeButton(SheetCodesTOB, "BtnNew", "&New");
  BtnDelete = MakeButton(SheetCodesTOB, "BtnDelete", "&Delete");
  BtnDeleteAll = MakeButton(SheetCodesTOB, "BtnDeleteAll", "Delete &All");
  BtnCopy = MakeButton(SheetCodesTOB, "BtnCopy", "C&opy");
  BtnClose = MakeButton(SheetCodesTOB, "BtnClose", "&Close");
  auto* a = new QVBoxLayout(SheetCodesTOB);
  auto* at = new QHBoxLayout;
  for (auto [label, box] : {std::pair<const char*, QComboBox*>{"Select &LOB:", cbLOB}, {"&Type:", cbType}, {"T&OB:", cbTOB}}) {
    auto* l = new QLabel(QString::fromLatin1(label), SheetCodesTOB);
    l->setBuddy(box);
    at->addWidget(l);
    at->addWidget(box);
  }
  at->addStretch();
  a->addLayout(at);
  a->addWidget(DynaGrid, 1);
  auto* ab = new QHBoxLayout;
  for (QPushButton* b : {BtnNew, BtnDelete, BtnDeleteAll, BtnCopy}) ab->addWidget(b);
  ab->addStretch();
  ab->addWidget(BtnClose);
  a->addLayout(ab);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1, 1);
  layout->addWidget(lblNotice);
  frame::ScaleMinimumSize(*this, 460, 280);
  platform::KeepTextsWhole(this);
  // Follows the two calls that may raise the minimum size, so the start size is 640 by 420 or
  // larger if the texts need it.
  resize(std::max(minimumWidth(), 640), std::max(minimumHeight(), 420));

  // Opening loads the LOB list read below. The boxes are filled before any signal is connected, so
  // none of this runs a selection handler.
  assignments_->Open();
  for (const std::string& lob : assignments_->Lobs()) cbLOB->addItem(platform::fromAnsi(lob));
  cbLOB->setCurrentIndex(-1);
  cbType->setEnabled(false);
  cbTOB->setEnabled(false);
  // The list has to be open before the type filter can set a scope on its table set and before the
  // grid is bound to it.
  descriptions_->OpenList();
  cbTypeDesc->setCurrentIndex(0);
  ApplyCodesTypeFilter(descriptions_->TableSet(), 0);
  std::vector<GridColumnSpec> cols;
  for (const frame::GridColumn& c : CodesDescriptionMember().Columns) cols.push_back({c.Field, c.Label, c.DisplayWidth, nullptr});
  CodesGrid->Bind(&descriptions_->DataSet(), cols);
  CodesGrid->Sync();
  BindWorkTable();

  connect(cbTypeDesc, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int index) {
            ApplyCodesTypeFilter(descriptions_->TableSet(), index);
            CodesGrid->Sync();
            ApplyButtonRule();
            // Until the window is first activated the focus is left alone; changeEvent sets it
            // then.
            if (!firstActivation_) CodesGrid->setFocus();
          }));
  connect(cbLOB, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int index) {
            // An index of -1 is passed on too: SetLob takes it as no LOB and clears the lists.
            assignments_->SetLob(index);
            ShowSelection();
          }));
  connect(cbType, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int index) {
            if (index < 0) return;
            assignments_->SetType(index);
            ShowSelection();
          }));
  connect(cbTOB, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int index) {
            if (index < 0) return;
            // Waiting messages are handled before the rebuild starts, not held up until it ends.
            platform::currentInteraction().processPendingMessages();
            assignments_->SetTob(index);
            BindWorkTable();
            ApplyButtonRule();
            DynaGrid->setFocus();
          }));
  // Page 0 is Descriptions because it was added first.
  connect(PageControl1, &QTabWidget::currentChanged, this,
          [this](int page) { (page == 0 ? CodesGrid : DynaGrid)->setFocus(); });
  // Common end of the button actions: both grids and all buttons are refreshed, and the focus
  // returns to the given grid. The connections copy this lambda, since they outlive the
  // constructor.
  auto after = [this](DataGrid* grid) {
    CodesGrid->Sync();
    BindWorkTable();
    ApplyButtonRule();
    grid->setFocus();
  };
  connect(BtnNewDesc, &QPushButton::clicked, this, platform::guardedAction([this, after] { descriptions_->New(); after(CodesGrid); }));
  connect(BtnUpdateDesc, &QPushButton::clicked, this,
          platform::guardedAction([this, after] { descriptions_->ViewUpdate(); after(CodesGrid); }));
  connect(BtnDeleteDesc, &QPushButton::clicked, this,
          platform::guardedAction([this, after] { descriptions_->Delete(); after(CodesGrid); }));
  connect(BtnNew, &QPushButton::clicked, this, platform::guardedAction([this, after] { assignments_->New(); after(DynaGrid); }));
  connect(BtnDelete, &QPushButton::clicked, this,
          platform::guardedAction([this, after] { assignments_->Delete(); after(DynaGrid); }));
  connect(BtnDeleteAll, &QPushButton::clicked, this,
          platform::guardedAction([this, after] { assignments_->DeleteAll(); after(DynaGrid); }));
  connect(BtnCopy, &QPushButton::clicked, this, platform::guardedAction([this, after] { assignments_->Copy(); after(DynaGrid); }));
  connect(BtnCloseDesc, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
  // Activating a row goes through the button, so it follows the same enable rule and the same
  // refresh.
  CodesGrid->OnActivate = [this] {
    if (BtnUpdateDesc->isEnabled()) BtnUpdateDesc->click();
  };
}

TfrmCodesList::~TfrmCodesList() {
  // The grids are child widgets, which Qt deletes only after this class's members are gone.
  // Unbinding them here keeps them from pointing at datasets that were destroyed with the
  // controllers.
  CodesGrid->Bind(nullptr, {});
  DynaGrid->Bind(nullptr, {});
}

// Without an open work table, as after a change of LOB, the grid is unbound and shows nothing.
void TfrmCodesList::BindWorkTable() {
  DataGrid* g = DynaGrid;
  if (assignments_->WorkTable().IsOpen()) {
    g->Bind(&assignments_->WorkTable().Set(), {{"CODE", "Code", 5, nullptr}, {"DESCRIPT", "Description", 60, nullptr}});
    g->Sync();
  } else {
    g->Bind(nullptr, {});
  }
}

void TfrmCodesList::ShowSelection() {
  // Clearing, filling and selecting would each emit currentIndexChanged. Unblocked, adding the
  // first TOB would select it and start a build for it.
  const QSignalBlocker b1(cbType), b2(cbTOB);
  cbTOB->clear();
  for (const std::string& t : assignments_->Tobs()) cbTOB->addItem(platform::fromAnsi(t));
  // The indexes come from the controller, which has already reset the levels below the one
  // changed.
  cbType->setCurrentIndex(assignments_->TypeIndex());
  cbTOB->setCurrentIndex(assignments_->TobIndex());
  cbType->setEnabled(assignments_->TypeEnabled());
  cbTOB->setEnabled(assignments_->TobEnabled());
  BindWorkTable();
  ApplyButtonRule();
}

void TfrmCodesList::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Runs once, when the window first becomes active. The flag is cleared before Activate, so an
  // activation change during that call does not start it again.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && firstActivation_) {
    firstActivation_ = false;
    descriptions_->Activate();
    ApplyButtonRule();
    CodesGrid->setFocus();
  }
}

// Sets the buttons of both pages together. It has to follow anything that moves a row, changes a
// selection or alters the tables, as the rules depend on all three.
void TfrmCodesList::ApplyButtonRule() {
  const frame::ButtonState d = descriptions_->Buttons();
  BtnNewDesc->setEnabled(d.New);
  BtnUpdateDesc->setEnabled(d.Update);
  BtnUpdateDesc->setText(platform::fromAnsi(d.UpdateCaption));
  BtnDeleteDesc->setEnabled(d.Delete);
  const CodesTobButtons a = assignments_->Buttons();
  BtnNew->setEnabled(a.New);
  BtnDelete->setEnabled(a.Delete);
  BtnDeleteAll->setEnabled(a.DeleteAll);
  BtnCopy->setEnabled(a.Copy);
}

// The work table goes when the window closes, whichever way.
void TfrmCodesList::done(int result) {
  // The grid lets go of the dataset first, because Remove closes it and deletes its file.
  DynaGrid->Bind(nullptr, {});
  platform::guarded([this] { assignments_->WorkTable().Remove(); });
  QDialog::done(result);
}

void TfrmCodesList::closeEvent(QCloseEvent* event) {
  // QDialog's own closeEvent rejects a visible dialog and so leads on to done(); the second
  // removal finds no open file and does nothing more.
  DynaGrid->Bind(nullptr, {});
  platform::guarded([this] { assignments_->WorkTable().Remove(); });
  QDialog::closeEvent(event);
}

bool TfrmCodesList::Execute(frame::EditRequest& request) {
  frame::CodeUpDialog dialog(CodesDescriptionMember(), this);
  dialog.setWindowTitle(platform::fromAnsi(CodesDescriptionMember().Texts.DialogCaption));
  dialog.Load(request);
  const int result = ExecDialog(dialog);
  // The entries are stored back after a cancel as well, so the caller has to go by the return
  // value and not by the request.
  dialog.Store(request);
  return result == QDialog::Accepted;
}

bool TfrmCodesList::Add(CtobAddRequest& request) {
  TfrmCTOBAdd dialog(this);
  dialog.Load(request);
  const int result = ExecDialog(dialog);
  // Handed back so that a repeated call with the same request can show the choice again.
  request.CodeIndex = dialog.cbeCode->currentIndex();
  return result == QDialog::Accepted;
}

bool TfrmCodesList::ConfirmDelete(const CtobDeleteRequest& r) {
  TfrmDeleteCTOB dialog(this);
  dialog.lblLOB->setText(platform::fromAnsi(r.Lob));
  dialog.lblType->setText(platform::fromAnsi(r.Type));
  dialog.lblTOB->setText(platform::fromAnsi(r.Tob));
  dialog.lblCode->setText(platform::fromAnsi(r.Code));
  return ExecDialog(dialog) == QDialog::Accepted;
}

// Cancelling and a prompt without a TOB both give an empty result, which ends the copy before
// anything is changed.
std::optional<CtobCopySource> TfrmCodesList::CopyPrompt(const std::vector<std::string>& lobs) {
  TfrmCodesCopyPrompt prompt(lobs, this);
  if (ExecDialog(prompt) != QDialog::Accepted) return std::nullopt;
  return prompt.Source();
}

void ShowCodesList() {
  TfrmCodesList w(core::core());
  // Blocks until the window is closed; its destructor then closes the assignment tables.
  w.exec();
}

}  // namespace reference::codes::assignments
