/*
 * Builds the Preferences window and moves values between its controls, an edit buffer (state_) and
 * the live settings. The constructor copies the settings into state_, builds the pages and
 * connects the handlers; the first show picks the page and fills the controls that depend on a
 * claim kind. Pages that serve two claim kinds share one set of controls, so a switch saves the
 * shown kind before loading the other. Closing runs through done(), which on OK stores the pages,
 * validates state_ and then applies it to the settings. Two flags, firstActivationPending_ and
 * loading_, keep handlers quiet while the controls are being filled.
 */
#include "shell/preferences/preferences_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/access_lock.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/sharedtables/global_lists.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "shell/configuration/rule_checks.h"
#include "shell/configuration/system_pages.h"
#include "shell/preferences/number_edit.h"

#include "shell/rules/system_pages_widgets.h"

namespace shell {

using namespace configuration;
using platform::fromAnsi;
using platform::toAnsi;

namespace {

struct SheetInfo {
  const char* name;
  const char* caption;
};

// The position in this table is the page number used for sheets, tabs, the start page and
// validation results. A row moved here without the kPage constants would put captions on the wrong
// pages.
constexpr SheetInfo kSheets[kPreferencesPageCount] = {
    {"tbsGeneral", "General"},       {"tbsClaims", "Claim List"},    {"tbsClaimImport", "Claim Import"},
    {"tbsReports", "Printing"},      {"tbsDataComm", "Data Comm"},   {"tbsANSI", "ANSI-835"},
    {"tbsMiscellaneous", "Misc"},    {"tbsSystem", "System"},        {"tbsSystem2", "System (2)"},
    {"tbsSystem3", "System (3)"},    {"tbsSuperUser", "Superuser"},
};

}  // namespace

TfrmOrbConfig::TfrmOrbConfig(PreferencesContext context, int startPage, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), startPage_(startPage) {
  setObjectName(QStringLiteral("frmOrbConfig"));
  setWindowTitle(QStringLiteral("Preferences"));
  // Whatever the caller left null falls back to the program's own globals, and a today of 0 counts
  // as not given. A caller can thus supply its own core, lists, rights or date.
  if (context_.core == nullptr) context_.core = &core::core();
  if (context_.lists == nullptr) context_.lists = &core::globalLists();
  if (context_.access == nullptr) context_.access = &core::userAccess();
  if (context_.today == 0) context_.today = platform::delphi::Date();

  // Step 3: every value the dialog edits, copied.
  core::ControlFileFlags controlFlags{};
  core::LoadControlFileFlags(context_.core->folders.DataDir, controlFlags);
  ClaimListLayouts layouts;
  if (context_.claimLists != nullptr) {
    layouts = *context_.claimLists;
  } else {
    LoadClaimListLayouts(*context_.core, layouts);
  }
  LoadPreferencesState(settings(), controlFlags, layouts, state_);
  // Built from state_.claimLists, so it has to follow LoadPreferencesState, which fills them.
  claimListPage_ = std::make_unique<ClaimListPage>(state_.claimLists);
  printerChoices_ = PrinterChoices(context_.printers);

  auto* col = new QVBoxLayout(this);
  ConfigPageControl = new QTabWidget(this);
  ConfigPageControl->setObjectName(QStringLiteral("ConfigPageControl"));
  // Every shown page's tab stays in sight; the dialog widens when the system pages appear.
  ConfigPageControl->setUsesScrollButtons(false);
  col->addWidget(ConfigPageControl, 1);
  // All sheets exist before the builders run, since those put their controls on them; the connects
  // further down in turn need the controls the builders create.
  for (int p = 0; p < kPreferencesPageCount; ++p) {
    sheets[static_cast<std::size_t>(p)] = new QWidget(ConfigPageControl);
    sheets[static_cast<std::size_t>(p)]->setObjectName(QString::fromLatin1(kSheets[p].name));
  }
  buildGeneral();
  buildClaimList();
  buildClaimImport();
  buildPrinting();
  buildDataComm();
  buildAnsi835();
  buildMisc();
  buildSystemPages();
  // Every page gets a tab, also one that will be hidden. Tab index and page number stay equal that
  // way, and applyVisibility() can show or hide by number.
  for (int p = 0; p < kPreferencesPageCount; ++p) {
    ConfigPageControl->addTab(sheets[static_cast<std::size_t>(p)], QString::fromLatin1(kSheets[p].caption));
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  col->addLayout(buttons);
  // accept() and reject() both end in done(), where the storing, checking and applying happen.
  // Escape takes the reject() path too.
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

  applyVisibility();

  // Handlers.
  events_ = new platform::FormEvents(this);
  events_->setKeyPreview(true);
  events_->setOnKeyDown([this](QKeyEvent& e) {
    bool used = false;
    platform::guarded([&] { used = FormKeyDown(e.key(), e.modifiers()); });
    return used;
  });
  connect(ConfigPageControl, &QTabWidget::currentChanged, this,
          platform::guardedSlot([this](int) { ConfigPageControlChange(); }));

  // clicked comes from the user's action and not from setChecked(), so code may set a button
  // without starting a switch. Both buttons share one handler, which reads the new kind from the
  // first button.
  for (QRadioButton* r : {rbClaimListSelectUB92, rbClaimListSelect1500}) {
    connect(r, &QRadioButton::clicked, this, platform::guardedSlot([this](bool) { rbClaimListSelectUB92Click(); }));
  }
  connect(TabControlClaimFieldList, &QTabBar::currentChanged, this,
          platform::guardedSlot([this](int view) { TabControlClaimFieldListChange(view); }));
  // Shared by the button and the double-click, hence a local lambda that each connection copies.
  // The row number in the list is also the index into the editor's available columns.
  auto add = [this] {
    if (firstActivationPending_ || loading_) return;
    const int row = AvailableFieldsList->currentRow();
    if (row < 0) return;
    claimListPage_->editor().Add(static_cast<std::size_t>(row));
    loadClaimListView();
  };
  connect(BtnAddFields, &QPushButton::clicked, this, platform::guardedSlot([add](bool) { add(); }));
  connect(AvailableFieldsList, &QListWidget::itemDoubleClicked, this,
          platform::guardedSlot([add](QListWidgetItem*) { add(); }));
  connect(AvailableFieldsList, &QListWidget::currentRowChanged, this,
          platform::guardedSlot([this](int) { EnableControlsOnly(); }));
  connect(BtnRemoveFields, &QPushButton::clicked, this, platform::guardedSlot([this](bool) {
            if (firstActivationPending_ || loading_) return;
            claimListPage_->editor().Remove();
            loadClaimListView();
          }));
  // A tool button click need not take the focus from the edits, so their exit handler may not have
  // run. The typed width and heading are stored first, or the reload after the move would replace
  // them with the old ones.
  connect(BtnFieldUp, &QToolButton::clicked, this, platform::guardedSlot([this](bool) {
            storeWidthAndHeading();
            claimListPage_->editor().MoveUp();
            loadClaimListView();
          }));
  connect(BtnFieldDown, &QToolButton::clicked, this, platform::guardedSlot([this](bool) {
            storeWidthAndHeading();
            claimListPage_->editor().MoveDown();
            loadClaimListView();
          }));
  // Clearing and refilling the list also changes its current row. Without the loading_ test those
  // changes would reach Select() and overwrite the editor's own current line during a reload.
  connect(SelectedFieldsList, &QListWidget::currentRowChanged, this, platform::guardedSlot([this](int row) {
            if (loading_ || firstActivationPending_) return;
            claimListPage_->editor().Select(row);
            showClaimListLine(row);
          }));
  events_->setOnExit(FieldWidth, [this] { platform::guarded([this] { storeWidthAndHeading(); }); });
  events_->setOnExit(FieldHeading, [this] { platform::guarded([this] { storeWidthAndHeading(); }); });

  for (QRadioButton* r : {rbClaimImportSelectUB92, rbClaimImportSelect1500}) {
    connect(r, &QRadioButton::clicked, this, platform::guardedSlot([this](bool) { rbClaimImportSelectUB92Click(); }));
  }
  connect(BtnClaimImportPreprocessor, &QPushButton::clicked, this,
          platform::guardedSlot([this](bool) { SelectFileClick(ClaimImportPreprocessorEdit); }));

  for (QRadioButton* r : {rbReportOptionsSelectUB92, rbReportOptionsSelect1500}) {
    connect(r, &QRadioButton::clicked, this, platform::guardedSlot([this](bool) { rbReportOptionsSelectUB92Click(); }));
  }
  // Each pair is a governing check box and the one that depends on it.
  const std::pair<QCheckBox*, QCheckBox*> dependents[] = {
      {chkAutoPrintImportReport, chkPrintImportErrorReport},
      {chkAutoPrintProcessReport, chkPrintProcessErrorReport},
      {chkAutoPrintPrepareReport, chkPrintPrepareErrorReport},
      {chkPrintImportSortByLobPayer, chkPrintImportPageBreakOnLobPayer},
  };
  for (const auto& [gov, dep] : dependents) {
    // The init captures copy the two pointers under their own names, because structured bindings
    // cannot be captured directly before C++20.
    connect(gov, &QCheckBox::clicked, this, platform::guardedSlot([this, gov = gov, dep = dep](bool) {
              if (!loading_) refreshPrintingDependents(gov, dep);
            }));
  }
  connect(rbClaimPrintMethodOverlayed, &QRadioButton::clicked, this,
          platform::guardedSlot([this](bool) { rbClaimPrintMethodOverlayedClick(); }));
  connect(cbClaimPrintFormVersion, &QComboBox::currentIndexChanged, this,
          platform::guardedSlot([this](int) { cbClaimPrintFormVersionChange(); }));

  resize(800, 580);
}

TfrmOrbConfig::~TfrmOrbConfig() = default;

const core::Settings& TfrmOrbConfig::settings() const { return context_.core->settings; }

// The four system widgets go, in order, onto the four sheets from kPageSystem on. They are created
// even while their tabs are hidden, so that revealing them only changes visibility.
void TfrmOrbConfig::buildSystemPages() {
  systemPages = CreateSystemPages(ConfigPageControl, state_, &context_.core->settings, context_.access);
  for (int i = 0; i < 4; ++i) {
    auto* layout = new QVBoxLayout(sheets[static_cast<std::size_t>(kPageSystem + i)]);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(systemPages[static_cast<std::size_t>(i)]);
  }
}

void TfrmOrbConfig::applyVisibility() {
  for (int p = 0; p < kPreferencesPageCount; ++p) {
    ConfigPageControl->setTabVisible(p, PreferencesPageShown(p, settings(), state_.systemPagesRevealed));
  }
}

// The flag has to be set first, since applyVisibility() reads it to decide which tabs appear. It
// also makes validate() check the stage dates and done() write the system control flags.
void TfrmOrbConfig::RevealSystemPages() {
  state_.systemPagesRevealed = true;
  applyVisibility();
}

// The work is done at the first show; a later one, after a hide for example, returns early and so
// keeps what the user has edited. A start page of -1, one past the last page, or one whose tab is
// hidden becomes General.
void TfrmOrbConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!firstActivationPending_) return;
  platform::guarded([this] {
    int page = startPage_;
    if (page < 0 || page >= kPreferencesPageCount || !ConfigPageControl->isTabVisible(page)) page = kPageGeneral;
    ConfigPageControl->setCurrentIndex(page);
    FormActivate();
  });
}

// The flag is cleared after Activate() and before the loads, so handlers ignore events until the
// claim list page is ready. The last call is needed because setCurrentIndex() signals nothing when
// the start page is already current.
void TfrmOrbConfig::FormActivate() {
  claimListPage_->Activate();
  firstActivationPending_ = false;
  loadClaimListView();
  loadClaimImport(rbClaimImportSelectUB92->isChecked());
  loadPrinting(rbReportOptionsSelectUB92->isChecked());
  ConfigPageControlChange();
}

void TfrmOrbConfig::ConfigPageControlChange() {
  setProperty("helpContext", PreferencesHelpContext(ConfigPageControl->currentIndex()));
}

// Returns true when the key is used up and must not reach the focused control. Only F9 can give
// true; the 7 is passed on even when it reveals the pages.
bool TfrmOrbConfig::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  RevealKey which = RevealKey::Other;
  if (key == Qt::Key_F9) which = RevealKey::F9;
  // Qt may report Shift+7 as the character it types, an ampersand on a US layout, so both codes
  // count as the digit.
  if (key == Qt::Key_7 || key == Qt::Key_Ampersand) which = RevealKey::Digit7;
  if (which == RevealKey::Other) return false;
  const bool shift = modifiers.testFlag(Qt::ShiftModifier);
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
  const bool alt = modifiers.testFlag(Qt::AltModifier);
  if (!IsSystemPagesRevealGesture(which, shift, ctrl, alt, ConfigPageControl->currentIndex() == kPageDataComm,
                                  state_.systemPagesRevealed)) {
    return false;
  }
  // Ctrl+Alt+F9 is the dialog's own key; Shift+7 still types its character.
  const bool handled = which == RevealKey::F9;
  // With the pages already shown there is nothing to reveal, so no sign-on is asked for.
  if (state_.systemPagesRevealed) return handled;
  // As the protected functions of the main window: sign on first, then the right.
  if (context_.core->SessionUserID.empty() && (!context_.signOn || !context_.signOn())) return handled;
  if (SystemPagesMayBeRevealed(*context_.core))
    RevealSystemPages();
  else
    core::ShowNotAuthorizedMessage(kSystemPagesFunctionName);
  return handled;
}

// ---- Claim List ----

void TfrmOrbConfig::loadClaimListView() {
  loading_ = true;
  ClaimListColumnEditor& editor = claimListPage_->editor();
  AvailableFieldsList->clear();
  for (const ClaimListColumn* column : editor.available()) AvailableFieldsList->addItem(fromAnsi(column->Description));
  SelectedFieldsList->clear();
  for (const auto& column : editor.selected()) SelectedFieldsList->addItem(fromAnsi(column.Description));
  SelectedFieldsList->setCurrentRow(editor.current());
  loading_ = false;
  showClaimListLine(editor.current());
}

// The line number serves the scrolling alone. Width and heading come from the editor's current
// line, so the editor must have selected that line before this is called.
void TfrmOrbConfig::showClaimListLine(int line) {
  ClaimListColumnEditor& editor = claimListPage_->editor();
  if (line >= 0) SelectedFieldsList->scrollToItem(SelectedFieldsList->item(line));
  FieldWidth->setText(fromAnsi(editor.CurrentWidthText()));
  FieldHeading->setText(fromAnsi(editor.CurrentHeading()));
  EnableControlsOnly();
}

// Writes the two edits into the editor's current line, or does nothing when no line is current. It
// must run before anything changes that line, or the text would land on another column. The width
// is read back so that the edit shows what the editor kept.
void TfrmOrbConfig::storeWidthAndHeading() {
  if (firstActivationPending_ || loading_) return;
  ClaimListColumnEditor& editor = claimListPage_->editor();
  if (editor.current() == ClaimListColumnEditor::kNone) return;
  editor.StoreWidthAndHeading(toAnsi(FieldWidth->text()), toAnsi(FieldHeading->text()));
  FieldWidth->setText(fromAnsi(editor.CurrentWidthText()));
}

void TfrmOrbConfig::EnableControlsOnly() {
  ClaimListColumnEditor& editor = claimListPage_->editor();
  BtnAddFields->setEnabled(editor.CanAdd(AvailableFieldsList->currentRow()));
  BtnRemoveFields->setEnabled(editor.CanRemove());
  // The width and heading belong to the selected line, so they follow the same condition as
  // removing it.
  FieldWidth->setEnabled(editor.CanRemove());
  FieldHeading->setEnabled(editor.CanRemove());
  BtnFieldUp->setEnabled(editor.CanMoveUp());
  BtnFieldDown->setEnabled(editor.CanMoveDown());
}

void TfrmOrbConfig::TabControlClaimFieldListChange(int view) {
  if (firstActivationPending_) return;
  // Switching tabs can leave the focus in an edit, with its exit handler not yet run. The text is
  // stored while the editor still holds the old view; after ChangeView() it would go to a line of
  // the new one.
  QWidget* focus = focusWidget();
  if (focus == FieldWidth || focus == FieldHeading) storeWidthAndHeading();
  claimListPage_->ChangeView(view);
  grpClaimFieldList->setTitle(fromAnsi(ClaimListGroupCaption(view)));
  loadClaimListView();
}

void TfrmOrbConfig::rbClaimListSelectUB92Click() {
  if (firstActivationPending_ || loading_) return;
  const bool inst = rbClaimListSelectUB92->isChecked();
  // A click on the button that is already checked ends here, which spares a reload.
  if (inst == claimListPage_->institutional()) return;
  QWidget* focus = focusWidget();
  if (focus == FieldWidth || focus == FieldHeading) storeWidthAndHeading();
  claimListPage_->ChangeKind(inst);
  loadClaimListView();
}

// ---- Per-claim-kind pages ----

void TfrmOrbConfig::rbClaimImportSelectUB92Click() {
  if (firstActivationPending_ || loading_) return;
  const bool inst = rbClaimImportSelectUB92->isChecked();
  if (inst == importShownInstitutional_) return;
  saveClaimImport(importShownInstitutional_);
  loadClaimImport(inst);
}

// Same order as for the claim import: save under the kind the fields belong to, then load the new
// one. Loading first would lose the edits of the old kind.
void TfrmOrbConfig::rbReportOptionsSelectUB92Click() {
  if (firstActivationPending_ || loading_) return;
  const bool inst = rbReportOptionsSelectUB92->isChecked();
  if (inst == printingShownInstitutional_) return;
  savePrinting(printingShownInstitutional_);
  loadPrinting(inst);
}

// Gives an empty string when the context has no picker.
std::string TfrmOrbConfig::pick(const std::string& folder, const std::string& fileName) {
  if (!context_.pickFile) return {};
  return context_.pickFile("Open", folder, fileName);
}

// ---- Closing ----

bool TfrmOrbConfig::validate() {
  if (state_.systemPagesRevealed) {
    // A date field that holds no valid date is emptied and counts as no date.
    bool emptied = false;
    for (std::string* text : {&state_.stage3Text, &state_.stage4Text}) {
      if (!text->empty() && !ParseMaskedDate(*text)) {
        text->clear();
        emptied = true;
      }
    }
    // The dates were emptied in state_ alone; the reload makes the controls show it too.
    if (emptied) ReloadSystemPages(systemPages);
  }
  const auto problem = ValidatePreferences(state_, settings(), context_.fileExists, context_.today);
  if (!problem) return true;
  platform::currentInteraction().message(problem->message, platform::MessageKind::error);
  ConfigPageControl->setCurrentIndex(problem->page);
  if (problem->page == kPagePrinting) {
    // The failing value may belong to the kind not shown.
    const bool inst = !problem->professional;
    if (inst != printingShownInstitutional_) {
      (inst ? rbReportOptionsSelectUB92 : rbReportOptionsSelect1500)->setChecked(true);
      // setChecked() does not emit clicked, so the switch handler does not run and its save and
      // load are repeated here. The save keeps the fields of the kind being left.
      savePrinting(printingShownInstitutional_);
      loadPrinting(inst);
    }
    if (auto* sub = PageControlReports->findChild<QWidget*>(fromAnsi(problem->subPage))) {
      PageControlReports->setCurrentWidget(sub);
    }
  }
  if (problem->page == kPageSystem2) {
    FocusNpiStageField(systemPages, problem->control == "NpiStage4Date");
    return false;
  }
  if (auto* control = findChild<QWidget*>(fromAnsi(problem->control))) {
    // A control on a tab of its page (a Data Comm option): that tab first.
    for (QWidget* w = control; w != nullptr && w != this; w = w->parentWidget()) {
      auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
      if (auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr) tabs->setCurrentWidget(w);
    }
    control->setFocus(Qt::OtherFocusReason);
    // The control found is the whole NumberEdit, so its inner edit is asked to select the text;
    // typing then replaces the rejected value.
    if (auto* number = dynamic_cast<NumberEdit*>(control)) number->edit()->selectAll();
  }
  return false;
}

// Every way of closing by accept() or reject() comes through here. On OK the order matters:
// controls into state_, validation, then the writes, so a rejected value leaves the live settings
// as they were and the dialog open. On cancel the edits in state_ are not applied.
void TfrmOrbConfig::done(int result) {
  bool close = true;
  platform::guarded([&] {
    if (result == QDialog::Accepted) {
      // The shown pages into their buffers first.
      storeWidthAndHeading();
      storePages();
      StoreSystemPages(systemPages, state_);
      if (!validate()) {
        close = false;
        return;
      }
      // Has to come before ApplyPreferences(), which hands the layouts on to the target.
      claimListPage_->SaveShown();
      // Called while settings() still holds the values from before this OK; ApplyPreferences()
      // below changes them.
      ApplyStageDatesOnClose(state_, settings(), *context_.access, context_.today);

      core::Core& c = *context_.core;
      ClaimListLayouts stored;
      // The caller's layouts are refilled when it supplied them. Otherwise the local array takes
      // the result and is written to the per-user store two lines below.
      ClaimListLayouts& target = context_.claimLists != nullptr ? *context_.claimLists : stored;
      const ApplyResult applied = ApplyPreferences(state_, c.settings, *context_.lists, target);
      if (context_.claimLists == nullptr) SaveClaimListLayouts(c, target);
      // These flags live in files in the data folder and are written only if the system pages were
      // revealed. A failed write is reported but does not stop the close, as the other settings
      // have been applied by then.
      if (state_.systemPagesRevealed && !SaveSystemControlFlags(c.folders.DataDir, state_.system)) {
        platform::currentInteraction().message(
            "The claim import, prepare and print control files in " + c.folders.DataDir +
                " could not be written. The system switches kept in them are unchanged.",
            platform::MessageKind::error);
      }
      if (applied.freeKeptForms) FreeKeptFormsForNewSettings();
    }
    // Runs after a cancel as well, and on OK after the apply, so it sees the settings as they are
    // at closing. The caller collects the result through restartNotices() once exec() has
    // returned.
    notices_ = RestartNotices(state_, context_.core->settings);
  });
  if (close) QDialog::done(result);
}

}  // namespace shell
