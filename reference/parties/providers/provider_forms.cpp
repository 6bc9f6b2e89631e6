/*
 * Builds and runs the Qt windows for editing, adding and confirming the deletion of institutional
 * and professional provider records. The rules and record state live in ProviderFormCore; the
 * update window creates one bound edit per entry of the core's control table, passes user actions
 * to the core and then redraws from it. The entry routines open the shared table, the edit engine,
 * the core and the window in that order and take them down in reverse. The work of opening a form
 * is finished at the first show event, where the new-provider question is asked and the type
 * buttons are locked. The delete dialog keeps its own event handling alive while it counts claims,
 * so a running check can be cancelled.
 */
#include "reference/parties/providers/provider_forms.h"

#include <QApplication>

#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/text_util.h"
#include "core/access_lock.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "core/gui/form_controls.h"
#include "core/gui/lookup_menus.h"
#include "core/sharedtables/shared_tables.h"
#include "core/table_catalogue.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "dbaccess/expr_quote.h"
#include "edits/edit_engine_services.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/digits_only.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "platform/qtgui/text_room.h"
#include "reference/codes/providers/provider_practice_areas.h"
#include "reference/codes/providers/provider_taxonomy.h"
#include "reference/lookups/lookup_support.h"
#include "reference/parties/payers/local_fields.h"
#include "reference/parties/payers/payer_forms.h"
#include "reference/parties/providers/provider_dialog_exec.h"
#include "reference/parties/providers/provider_select.h"

namespace reference::parties::providers {

namespace {

// Holds the replacement for running a dialog. The static sits inside the function, so it exists on
// first use whatever the order in which other files are initialised. An empty function means that
// dialogs run normally.
std::function<int(QDialog&)>& DialogExec() {
  static std::function<int(QDialog&)> exec;
  return exec;
}

// A null name leaves the label without an object name. The caption is ANSI text and is converted
// here, so callers pass it unconverted.
QLabel* Label(QWidget* parent, const char* name, const std::string& caption) {
  auto* l = new QLabel(platform::fromAnsi(caption), parent);
  if (name) l->setObjectName(QString::fromLatin1(name));
  return l;
}

// The edit engine is open while a provider form exists.
struct EditEngineUse {
  EditEngineUse() { edits::OpenEditEngine(""); }
  ~EditEngineUse() { edits::CloseEditEngine(); }
};

std::string Trimmed(const QString& s) { return common::Trim(platform::toAnsi(s)); }

}  // namespace

// Goes through the replacement when one is set, and otherwise runs the dialog's own modal loop.
// The new-provider prompt and the delete confirmation both come through here, so one replacement
// answers both.
int ExecProviderDialog(QDialog& d) { return DialogExec() ? DialogExec()(d) : d.exec(); }
// Setting an empty function brings back the normal d.exec().
void SetProviderDialogExec(std::function<int(QDialog&)> exec) { DialogExec() = std::move(exec); }

// ---------------------------------------------------------------------------
// New Provider Options

TfrmProvSave::TfrmProvSave(int helpContext, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmProvSave"));
  setWindowTitle(QStringLiteral("New Provider Options"));
  setProperty("HelpContext", helpContext);
  // With CustomizeWindowHint only the hints named here are shown, so the title bar has no close
  // button. The dialog is left by OK, Cancel or Escape.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* layout = new QVBoxLayout(this);
  lblMessage = new QLabel(
      QStringLiteral("As a convenience, the new provider may inherit the basic name and address information from "
                     "the currently selected provider. This facilitates the creation of provider records which "
                     "differ only in their ID, LOB, and Payer ID fields.\n\nSelect the desired "
                     "option and click the 'OK' button to continue."),
      this);
  lblMessage->setObjectName(QStringLiteral("lblMessage"));
  lblMessage->setWordWrap(true);
  layout->addWidget(lblMessage);
  rbNewProvider = new QRadioButton(QStringLiteral("Create a completely new provider (all fields blank)"), this);
  rbNewProvider->setObjectName(QStringLiteral("rbNewProvider"));
  rbCopyProvider = new QRadioButton(QStringLiteral("Inherit name/address information from the selected provider"), this);
  rbCopyProvider->setObjectName(QStringLiteral("rbCopyProvider"));
  chkAssociateProviders = new QCheckBox(QStringLiteral("Associate the new provider with the selected provider"), this);
  chkAssociateProviders->setObjectName(QStringLiteral("chkAssociateProviders"));
  // The starting state is set by hand because the toggled signals are connected further down:
  // blank is chosen and the associate box is disabled.
  rbNewProvider->setChecked(true);
  chkAssociateProviders->setEnabled(false);
  layout->addWidget(rbNewProvider);
  layout->addWidget(rbCopyProvider);
  auto* indent = new QHBoxLayout;
  indent->addSpacing(24);
  indent->addWidget(chkAssociateProviders);
  layout->addLayout(indent);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOK = NamedButton(this, "BtnOK", "OK"));
  buttons->addWidget(BtnCancel = NamedButton(this, "BtnCancel", "Cancel"));
  BtnOK->setDefault(true);
  layout->addLayout(buttons);
  platform::KeepTextsWhole(this);
  resize(460, sizeHint().height());
  // Moving from one radio button to the other fires toggled on both, so the handler runs twice. It
  // works from the current state alone, so the second run changes nothing.
  connect(rbNewProvider, &QRadioButton::toggled, this, platform::guardedAction([this] { rbCopyProviderClick(); }));
  connect(rbCopyProvider, &QRadioButton::toggled, this, platform::guardedAction([this] { rbCopyProviderClick(); }));
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Associating only makes sense for a copy. Leaving the copy option also clears the tick, so coming
// back to it starts unticked instead of reviving an earlier choice.
void TfrmProvSave::rbCopyProviderClick() {
  const bool copy = rbCopyProvider->isChecked();
  if (!copy) chkAssociateProviders->setChecked(false);
  chkAssociateProviders->setEnabled(copy);
}

// Never returns Cancel, because the radio buttons cannot express it. The caller must look at the
// dialog result first and use Cancel itself when the dialog was not accepted.
NewProviderChoice TfrmProvSave::Choice() const {
  if (!rbCopyProvider->isChecked()) return NewProviderChoice::Blank;
  return chkAssociateProviders->isChecked() ? NewProviderChoice::CopyAndAssociate : NewProviderChoice::Copy;
}

// ---------------------------------------------------------------------------
// The update forms

TfrmProvUpdate::TfrmProvUpdate(ProviderFormCore& provider, QWidget* parent)
    : UpdateFormWindow(provider.Frame(), parent), provider_(provider) {
  // One constructor serves both kinds of form. The type box and its three radio buttons are
  // created for professional forms only, so code that uses them must test Professional() or the
  // pointer first.
  const bool prof = provider.Professional();
  setObjectName(prof ? QStringLiteral("frmProvUpdate1500") : QStringLiteral("frmProvUpdateUB92"));
  setWindowTitle(prof ? QStringLiteral("Professional Provider Information")
                      : QStringLiteral("Institutional Provider Information"));
  setProperty("HelpContext", prof ? 41 : 93);
  auto* layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  tabGeneral = new QWidget;
  tabGeneral->setObjectName(QStringLiteral("tabGeneral"));
  tabExtended = new QWidget;
  tabExtended->setObjectName(QStringLiteral("tabExtended"));
  tabLocalFields = new QWidget;
  tabLocalFields->setObjectName(QStringLiteral("tabLocalFields"));
  PageControl1->addTab(tabGeneral, QStringLiteral("General Info"));
  PageControl1->addTab(tabExtended, QStringLiteral("Extended Info"));
  PageControl1->addTab(tabLocalFields, QStringLiteral("Local Fields"));
  layout->addWidget(PageControl1, 1);

  auto* generalLayout = new QVBoxLayout(tabGeneral);
  if (prof) {
    grpProviderType = new QGroupBox(QStringLiteral(" Provider Type "), tabGeneral);
    grpProviderType->setObjectName(QStringLiteral("grpProviderType"));
    auto* row = new QHBoxLayout(grpProviderType);
    rbProvTypeGroup = new QRadioButton(QStringLiteral("Group Practice"), grpProviderType);
    rbProvTypeGroup->setObjectName(QStringLiteral("rbProvTypeGroup"));
    rbProvTypeIndividual = new QRadioButton(QStringLiteral("Individual in Group"), grpProviderType);
    rbProvTypeIndividual->setObjectName(QStringLiteral("rbProvTypeIndividual"));
    rbProvTypeSolo = new QRadioButton(QStringLiteral("Solo Practice"), grpProviderType);
    rbProvTypeSolo->setObjectName(QStringLiteral("rbProvTypeSolo"));
    // Only a starting state; ShowType later sets the button from the record's type.
    rbProvTypeIndividual->setChecked(true);
    row->addWidget(rbProvTypeGroup);
    row->addWidget(rbProvTypeIndividual);
    row->addWidget(rbProvTypeSolo);
    row->addStretch();
    // One line of radio buttons: the box takes no more height than they need.
    grpProviderType->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    generalLayout->addWidget(grpProviderType);
    const std::pair<QRadioButton*, const char*> types[] = {
        {rbProvTypeGroup, "G"}, {rbProvTypeIndividual, "I"}, {rbProvTypeSolo, "S"}};
    // Connected to clicked and not toggled: setChecked from code emits toggled but not clicked, so
    // showing a record's type is not taken for a user's choice. The type is copied into the
    // capture by name because a structured binding cannot be captured directly in C++17.
    for (const auto& [button, type] : types)
      connect(button, &QRadioButton::clicked, this, platform::guardedAction([this, t = type] {
                provider_.ProviderTypeSelection(t);
                UpdateProviderTypeControls();
              }));
  }
  auto* general = new QGridLayout;
  generalLayout->addLayout(general);
  auto* extendedLayout = new QVBoxLayout(tabExtended);
  auto* extended = new QGridLayout;
  extendedLayout->addLayout(extended);
  grpSecondaryIDs = new QGroupBox(QStringLiteral(" Secondary Provider IDs (ANSI use only) "), tabExtended);
  grpSecondaryIDs->setObjectName(QStringLiteral("grpSecondaryIDs"));
  auto* secondary = new QGridLayout(grpSecondaryIDs);
  extendedLayout->addWidget(grpSecondaryIDs);
  grpPayTo = new QGroupBox(QStringLiteral(" Pay-To Provider Information (specify only if different) "), tabExtended);
  grpPayTo->setObjectName(QStringLiteral("grpPayTo"));
  auto* payTo = new QGridLayout(grpPayTo);
  extendedLayout->addWidget(grpPayTo);
  extendedLayout->addStretch();
  auto* local = new QGridLayout(tabLocalFields);

  // Label and edit; an edit without a caption joins the line before (two
  // controls a line on the general page).
  struct Grid {
    // A row of -1 means that no line has been started, so the first control opens a line even
    // without a caption. col is the column where the labels of the current block stand.
    QGridLayout* layout;
    QWidget* owner;
    int row = -1, col = 0;
  };
  // Indexed by the ProviderPage value, so the order must stay General, Extended, Secondary, PayTo.
  // Local comes after these and has no entry; its controls are placed separately.
  Grid grids[] = {{general, tabGeneral}, {extended, tabExtended}, {secondary, grpSecondaryIDs}, {payTo, grpPayTo}};
  dbaccess::TCBTable& table = provider.Frame().Table();
  const auto definitions = payers::LocalFieldDefinitions(prof ? payers::LocalFieldSet::Provider1500
                                                              : payers::LocalFieldSet::Provider);
  // Counts the captioned general controls to split them over two blocks, rounding up so the left
  // one takes the odd line. With 9 captions generalHalf is 5, and the sixth line starts the
  // right-hand block.
  int generalLines = 0, generalHalf = 0;
  for (const ProviderControl& c : provider.Controls())
    if (c.Page == ProviderPage::General && *c.Caption) ++generalHalf;
  generalHalf = (generalHalf + 1) / 2;
  for (const ProviderControl& c : provider.Controls()) {
    Grid* grid = c.Page == ProviderPage::Local ? nullptr : &grids[static_cast<int>(c.Page)];
    QWidget* owner = grid ? grid->owner : tabLocalFields;
    // A control without a field gets -1 and so is never a date. Whether a field is a date comes
    // from the frame's field data, not from the control table.
    const int fieldIndex = c.Field ? provider.Frame().IndexOfField(c.Field) : -1;
    const bool date = fieldIndex >= 0 && provider.Frame().Fields[static_cast<std::size_t>(fieldIndex)].Date;
    dbaccess::TCBEdit* e = date      ? new dbaccess::TCBDateEdit(owner)
                           : c.Phone ? new dbaccess::TCBPhoneEdit(owner)
                                     : new dbaccess::TCBEdit(owner);
    e->setObjectName(QString::fromLatin1(c.Name));
    e->CharCase = dbaccess::TEditCharCase::ecUpperCase;
    // A signature date is typed as filed: its two-digit year is not expanded.
    if (date) e->Tag = static_cast<std::int32_t>(core::forms::MakeControlTag(0, 0, false, false, true));
    // Only plain edits take their limit from the table's field length. Phone, memo and date edits
    // are left out.
    if (table.IsOpen() && !c.Phone && !c.Memo && !date) e->setMaxLength(table.FieldLength(c.Field));
    // Names and addresses get room; codes stay narrow.
    const int chars = c.Memo ? 30 : std::min(e->maxLength(), 30);
    // The width allows between 3 and 30 average characters plus a margin. A 2-character code gets
    // room for 3, and a 50-character field gets room for 30 and scrolls.
    e->setMinimumWidth(e->fontMetrics().averageCharWidth() * std::max(chars, 3) + 12);
    // Recording and binding come before the branches that leave the loop early, so the hidden type
    // edit and the unused local edits are bound like the visible ones.
    Edits.push_back(e);
    BindEdit(e, c.Field);
    const std::string name = c.Name;
    // The type stays a bound edit so that it loads and stores like other fields, but the radio
    // buttons stand for it on screen. It is hidden and gets no place in a layout.
    if (name == "ProvType") {
      e->hide();
      continue;
    }
    if (!grid) {
      // The slot comes from the last character of the control's name: cbeLocal1 gives n = 0, the
      // first definition, the label lblLocal1 and grid row 0. The names must therefore end in a
      // single digit from 1 up.
      const int n = name.back() - '1';
      const core::TLocalFieldAssignmentInfo info =
          n < static_cast<int>(definitions.size()) ? definitions[static_cast<std::size_t>(n)] : core::TLocalFieldAssignmentInfo{};
      lblLocal[static_cast<std::size_t>(n)] =
          Label(tabLocalFields, ("lblLocal" + std::to_string(n + 1)).c_str(), info.Caption);
      local->addWidget(lblLocal[static_cast<std::size_t>(n)], n, 0);
      local->addWidget(e, n, 1);
      // A local field without a caption counts as unused: its label and edit are created but
      // hidden, so the bindings do not depend on the configuration.
      const bool used = !info.Caption.empty();
      lblLocal[static_cast<std::size_t>(n)]->setVisible(used);
      e->setVisible(used);
      if (used) {
        // The defined length is weighed against the table's field length, with 0 passed when the
        // table is not open.
        const int length = payers::LocalFieldMaxLength(info.Length, table.IsOpen() ? table.FieldLength(c.Field) : 0);
        e->setMaxLength(length);
        // A positive defined length is replaced by the limited one just computed. Zero or a
        // negative value is passed on as it is, so the width routine sees the original definition.
        e->setMaximumWidth(core::GetLocalFieldEditWidth(info.Length > 0 ? length : info.Length, 300, logicalDpiY()));
      }
      // Local edits have no grid entry, so everything below, including the lookup menu, must be
      // skipped for them.
      continue;
    }
    // A caption starts a new line; without one the edit is added to the current line. The row test
    // covers a block whose first control has no caption.
    if (*c.Caption || grid->row < 0) {
      // The general page runs in two columns of label-edit lines.
      if (c.Page == ProviderPage::General && ++generalLines == generalHalf + 1) {
        // The left block uses columns 0 to 3, since a whole-line edit starts in column 1 and spans
        // three. The right block therefore starts in column 4, and the row is reset so that it
        // begins at the top again.
        grid->col = 4;
        grid->row = -1;
      }
      ++grid->row;
      QLabel* label = Label(owner, nullptr, c.Caption);
      grid->layout->addWidget(label, grid->row, grid->col);
      // A name has its line to itself and the room of the whole field.
      const bool wholeLine = name == "ProvName" || name == "ProvOrgName";
      if (wholeLine) e->setMinimumWidth(e->fontMetrics().averageCharWidth() * std::min(e->maxLength(), 60) + 12);
      grid->layout->addWidget(e, grid->row, grid->col + 1, 1, wholeLine ? 3 : 1);
      // These labels are kept because their caption or enabled state changes with the provider
      // type. They stay null on a form whose control table lacks the control, so later uses test
      // them.
      if (name == "ProvOrgName") lblOrganization = label;
      if (name == "ProvID") lblProviderID = label;
      if (name == "ProvIDType") lblProviderIDType = label;
      if (name == "PayToProviderID") lblPayToProviderID = label;
      if (name == "ProvTaxonomy") lblTaxonomy = label;
      if (name == "ProvRoleRendering") lblRoleRendering = label;
      if (name == "ProvGroupNo") lblGroupNo = label;
      // The layout itself remembers the next free column of each row in a dynamic property. A
      // label in column 0 and its edit in column 1 store 2; an uncaptioned edit then goes to
      // column 2 and stores 3. When the right-hand block starts, the rows are written again from
      // column 4, which replaces the left block's values.
      grid->layout->setProperty(("next" + std::to_string(grid->row)).c_str(), grid->col + 2);
    } else {
      const int next = grid->layout->property(("next" + std::to_string(grid->row)).c_str()).toInt();
      grid->layout->addWidget(e, grid->row, next);
      grid->layout->setProperty(("next" + std::to_string(grid->row)).c_str(), next + 1);
    }
    if (c.Lookup) {
      // The custom policy replaces the edit's standard context menu, so a right click opens the
      // lookup.
      e->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(e, &QWidget::customContextMenuRequested, this,
              platform::guardedAction([this, kind = c.Lookup, e] { RunLookup(kind, e); }));
    }
  }
  for (const char* zip : {"ProvZIP", "PayToZIP"})
    if (dbaccess::TCBEdit* e = Edit(zip)) {
      e->SetEditMask("99999-9999;0;_");
      // The mask's ten places and the cursor.
      e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000-00000")) + 12);
    }
  // Claims and the NPI check read these as numbers.
  for (const char* npi : {"ProvNPI", "PayToNPI"})
    if (dbaccess::TCBEdit* e = Edit(npi)) platform::acceptDigitsOnly(e);
  const bool anyLocal = payers::AnyLocalFieldInUse(definitions);
  // removeTab takes the page out of the tabs without deleting it, so its edits stay valid and
  // bound. From then on indexOf(tabLocalFields) is -1, which FocusErrorField tests.
  if (!anyLocal) PageControl1->removeTab(PageControl1->indexOf(tabLocalFields));

  // The association list under the general page.
  auto* assn = new QGroupBox(QStringLiteral(" Associated Providers "), tabGeneral);
  auto* assnLayout = new QHBoxLayout(assn);
  ProviderAssnGrid = new QTableWidget(0, 3, assn);
  ProviderAssnGrid->setObjectName(QStringLiteral("ProviderAssnGrid"));
  ProviderAssnGrid->setHorizontalHeaderLabels(
      {QStringLiteral("LOB"), QStringLiteral("Provider ID"),
       prof ? QStringLiteral("Provider/Group Name") : QStringLiteral("Provider Name")});
  ProviderAssnGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ProviderAssnGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  ProviderAssnGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ProviderAssnGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ProviderAssnGrid->verticalHeader()->hide();
  ProviderAssnGrid->horizontalHeader()->setStretchLastSection(true);
  ProviderAssnGrid->setMaximumHeight(110);
  assn->setMaximumHeight(150);
  assnLayout->addWidget(ProviderAssnGrid, 1);
  auto* assnButtons = new QVBoxLayout;
  assnButtons->addWidget(BtnSelectProviderAssn = NamedButton(assn, "BtnSelectProviderAssn", "Select"));
  assnButtons->addWidget(BtnClearProviderAssn = NamedButton(assn, "BtnClearProviderAssn", "None"));
  assnButtons->addStretch();
  assnLayout->addLayout(assnButtons);
  generalLayout->addWidget(assn);
  generalLayout->addStretch(1);
  // Both buttons wait for the first activation; MemberButtons then enables them according to the
  // update right and the list.
  BtnSelectProviderAssn->setEnabled(false);
  BtnClearProviderAssn->setEnabled(false);
  layout->addWidget(PanelButton);
  connect(BtnSelectProviderAssn, &QPushButton::clicked, this,
          platform::guardedAction([this] { BtnSelectProviderAssnClick(); }));
  connect(BtnClearProviderAssn, &QPushButton::clicked, this,
          platform::guardedAction([this] { BtnClearProviderAssnClick(); }));
  connect(PageControl1, &QTabWidget::currentChanged, this, platform::guardedAction([this] { FocusPage(); }));

  // The update right is tested when an item is picked, so the menu cannot change the LOB on a form
  // that may not be updated.
  core::gui::AttachLobPopupMenu(
      !prof, prof, core::gui::ShowPopupMenu,
      [this](QWidget* control, const std::string& caption) {
        if (!provider_.Frame().UpdateAllowed()) return;
        core::gui::SetEditTextFromItem(control, caption);
        provider_.Frame().StopPopupFlash();
      },
      Edit("ProvLOB"), false);
  AttachLookupsAndHints(prof ? "frmProvUpdate1500" : "frmProvUpdateUB92");
  // Returning true marks the key as used. Page Up and Page Down are used up even on the first or
  // last page, where ChangePage does nothing. F2 together with Alt, or on an edit without a
  // lookup, goes on to the frame's KeyDown.
  Events()->setOnKeyDown([this](QKeyEvent& e) {
    if (e.key() == Qt::Key_PageUp || e.key() == Qt::Key_PageDown) {
      ChangePage(e.key() == Qt::Key_PageUp ? -1 : 1);
      return true;
    }
    // F2 on an edit with a lookup dialog opens the dialog.
    if (e.key() == Qt::Key_F2 && !(e.modifiers() & Qt::AltModifier)) {
      for (const ProviderControl& c : provider_.Controls())
        if (c.Lookup && Edit(c.Name) == QApplication::focusWidget()) {
          RunLookup(c.Lookup, Edit(c.Name));
          return true;
        }
    }
    return KeyDown(e);
  });
  platform::KeepTextsWhole(this);
  resize(prof ? 900 : 860, 620);
  // Comes last because the texts can only be shown once every edit exists and is bound.
  ShowTexts();
}

// Finds an edit by its object name, which is the name in the control table. The two kinds of form
// have different controls, so callers must expect nullptr.
dbaccess::TCBEdit* TfrmProvUpdate::Edit(const char* name) const {
  for (dbaccess::TCBEdit* e : Edits)
    if (e->objectName() == QLatin1String(name)) return e;
  return nullptr;
}

std::vector<QWidget*> TfrmProvUpdate::ExitButtons() const {
  return {BtnSave, BtnClose, BtnSaveWithErrors, BtnSelectProviderAssn, BtnClearProviderAssn};
}

// Runs one action at a time. A click or key that arrives while an action has a dialog open is
// dropped, not queued. The two local objects restore the cursor and then clear the flag on every
// way out, including an early return in the body or an exception.
void TfrmProvUpdate::Busy(const std::function<void()>& body) {
  if (busy_) return;
  busy_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{busy_};
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct Cursor {
    ~Cursor() { QApplication::restoreOverrideCursor(); }
  } cursor;
  body();
}

// Grid row i shows Associations[i], and the Select button relies on that to find the record of the
// current row. setItem takes ownership of the new item and deletes the one it replaces. The
// buttons are refreshed afterwards because None depends on the list not being empty.
void TfrmProvUpdate::ShowAssociations() {
  const auto& rows = provider_.Associations;
  ProviderAssnGrid->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ProviderAssociation& a = rows[i];
    const std::string texts[] = {a.LOB, a.ID, a.Name};
    for (int c = 0; c < 3; ++c)
      ProviderAssnGrid->setItem(static_cast<int>(i), c, new QTableWidgetItem(platform::fromAnsi(texts[c])));
  }
  MemberButtons();
}

// Neither button is enabled before the first activation. The type controls are refreshed here as
// well because their radio buttons also depend on the update right.
void TfrmProvUpdate::MemberButtons() {
  const bool allowed = provider_.Frame().UpdateAllowed();
  BtnSelectProviderAssn->setEnabled(activated_ && allowed);
  BtnClearProviderAssn->setEnabled(activated_ && allowed && !provider_.Associations.empty());
  if (provider_.Professional() && activated_) UpdateProviderTypeControls();
}

// Only the LOB needs work when it is left. Focus changes before the frame's first activation are
// ignored, so opening a form does not run LobExit.
void TfrmProvUpdate::FieldLeft(int index) {
  if (index == provider_.Field("P_ID_LOB") && provider_.Frame().FirstActivated) provider_.LobExit();
}

void TfrmProvUpdate::BtnSelectProviderAssnClick() {
  Busy([this] {
    // Without a current row the first one is used. With an empty list the row index is not used at
    // all and the picker gets start record 0.
    const int row = ProviderAssnGrid->currentRow() >= 0 ? ProviderAssnGrid->currentRow() : 0;
    const std::int32_t startRec =
        provider_.Associations.empty() ? 0 : provider_.Associations[static_cast<std::size_t>(row)].RecNo;
    std::int32_t picked = -1;
    if (!provider_.Professional()) {
      TProviderSelectionOptions o;
      // The two pickers return different kinds of number, and SelectAssociation reads its argument
      // according to the kind of form. ReturnKind here must stay in step with it.
      o.ReturnKind = 2;
      o.ShowSortPanel = true;
      o.StartRecNo = startRec;
      picked = PickedNumber(PickProviderUB92(o));
    } else {
      TProvider1500SelectionOptions o;
      o.ReturnKind = 1;
      o.ShowSortPanel = true;
      o.SelectMode = true;
      o.ProviderType = provider_.Type();
      o.StartRecNo = startRec;
      picked = PickedNumber(PickProvider1500(o));
    }
    // No test for an abandoned pick is made here: whatever PickedNumber gives goes to
    // SelectAssociation, and the list is redrawn in either case.
    provider_.SelectAssociation(picked);
    ShowAssociations();
  });
}

void TfrmProvUpdate::BtnClearProviderAssnClick() {
  Busy([this] {
    // Any answer but OK leaves the lambda, and Busy then restores the cursor and its flag as
    // usual.
    if (platform::currentInteraction().confirm("Ready to disassociate this provider from the listed providers?",
                                               platform::MessageKind::confirmation,
                                               platform::Button::ok | platform::Button::cancel,
                                               platform::Button::ok) != platform::ModalResult::ok)
      return;
    provider_.ClearAssociation();
    ShowAssociations();
  });
}

// Each branch fills chosen from its own dialog, or leaves it empty when nothing was picked, in
// which case the edit keeps its text. Captures by reference are fine because Busy runs the body
// before it returns.
void TfrmProvUpdate::RunLookup(int kind, dbaccess::TCBEdit* edit) {
  if (!provider_.Frame().UpdateAllowed()) return;
  Busy([&] {
    auto& ui = platform::currentInteraction();
    const std::string lob = common::Trim(provider_.Frame().Text("P_ID_LOB"));
    const std::string typed = Trimmed(edit->text());
    std::string chosen;
    bool moveOn = false;
    if (kind == 5) {
      if (lob.empty()) {
        ui.message("The LOB field must be specified before performing Payer ID lookups.", platform::MessageKind::warning);
        return;
      }
      TPayerSelectionOptions o;
      o.Institutional = !provider_.Professional();
      o.Professional = provider_.Professional();
      o.SortOrder = 1;
      o.AllowMaintenance = true;
      // Using the same LOB for both ends limits the list to payers of that LOB, which is why an
      // empty LOB is turned away above.
      o.LobFrom = o.LobTo = lob;
      o.StartPayerID = typed;
      o.StartLOB = lob;
      TPayerSelection payer;
      if (payers::SelectPayer(o, payer)) chosen = payer.PayerID;
    } else if (kind == 61) {
      codes::providers::TProvTaxonomySelectionOptions o;
      o.StartCode = typed;
      codes::providers::TProvTaxonomySelection t;
      if (codes::providers::SelectProviderTaxonomy(o, t)) chosen = t.Code;
    } else if (kind == 62) {
      if (lob.empty()) {
        ui.message("The LOB field must be specified before performing Group Label lookups.",
                   platform::MessageKind::warning);
        return;
      }
      TProvider1500SelectionOptions o;
      o.ReturnKind = 4;
      o.ShowSortPanel = true;
      // Select mode is off when the record being edited is itself a group. The list shows groups
      // in both cases.
      o.SelectMode = provider_.Type() != "G";
      o.ProviderType = "G";
      o.LOB = lob;
      const std::string payer = common::Trim(provider_.Frame().Text("P_ID_PAYER"));
      // The typed payer enters the filter only as a literal.
      if (!payer.empty()) o.FilterExpression = "(P_ID_PAYER=" + dbaccess::QuoteExprText(payer) + ")";
      chosen = PickedText(PickProvider1500(o));
      // Focus moves on only when the label does not fill the edit. In an edit of 10 characters a
      // 4-character label moves on, while a 10-character label leaves the focus where it is.
      moveOn = !chosen.empty() && static_cast<int>(chosen.size()) < edit->maxLength();
    } else if (kind == 63) {
      codes::providers::TProvSpecialtySelectionOptions o;
      o.StartCode = typed;
      codes::providers::TProvSpecialtySelection s;
      if (codes::providers::SelectProviderSpecialty(o, s)) chosen = s.Code;
      // The same idea with a fixed limit: a specialty of one or two characters moves on, one of
      // three stays.
      moveOn = !chosen.empty() && chosen.size() < 3;
    }
    if (chosen.empty()) return;
    edit->setText(platform::fromAnsi(chosen));
    provider_.Frame().StopPopupFlash();
    if (moveOn) focusNextChild();
  });
}

// The loading guard makes the frame treat the change as its own and not as the user's. Any type
// other than G or I, an empty one included, is shown as solo.
void TfrmProvUpdate::ShowType() {
  if (!provider_.Professional()) return;
  frame::UpdateFormCore::Loading loading(provider_.Frame());
  const std::string type = provider_.Type();
  (type == "G" ? rbProvTypeGroup : type == "I" ? rbProvTypeIndividual : rbProvTypeSolo)->setChecked(true);
}

// Brings the window in line with the record's type: the checked button, the captions, and which
// edits and buttons are enabled. It works from the core's current state only, so it can be called
// again after any change. Institutional forms return at once because they have no type controls.
void TfrmProvUpdate::UpdateProviderTypeControls() {
  if (!provider_.Professional()) return;
  ShowType();
  const ProviderTypeControlState s = ProviderTypeControls(provider_.Type(), provider_.IndivInGroupOrg);
  if (lblOrganization) lblOrganization->setText(platform::fromAnsi(s.OrganizationCaption));
  if (lblProviderID) lblProviderID->setText(platform::fromAnsi(s.ProviderIDCaption));
  if (lblProviderIDType) lblProviderIDType->setText(platform::fromAnsi(s.ProviderIDTypeCaption));
  if (lblPayToProviderID) lblPayToProviderID->setText(platform::fromAnsi(s.PayToProviderIDCaption));
  if (lblTaxonomy) lblTaxonomy->setText(platform::fromAnsi(s.TaxonomyCaption));
  frame::UpdateFormCore& f = provider_.Frame();
  const auto enable = [&](const char* name, bool on) {
    dbaccess::TCBEdit* e = Edit(name);
    if (!e) return;
    e->setEnabled(on);
    // Controls the type disables keep their button-face colour through the flashing.
    const int i = provider_.ControlField(name);
    if (i >= 0) f.Fields[static_cast<std::size_t>(i)].Color = on ? frame::clWindow : frame::clBtnFace;
  };
  enable("ProvOrgName", s.OrganizationEnabled);
  for (const char* n : {"ProvLastName", "ProvFirstName", "ProvMI"}) enable(n, s.NamesEnabled);
  enable("ProvRoleRendering", s.RenderingEnabled);
  enable("ProvGroupNo", s.GroupNoEnabled);
  if (lblRoleRendering) lblRoleRendering->setEnabled(s.RenderingEnabled);
  if (lblGroupNo) lblGroupNo->setEnabled(s.GroupNoEnabled);
  if (dbaccess::TCBEdit* e = Edit("ProvTaxonomyType")) e->setVisible(s.TaxonomyTypeVisible);
  const bool allowed = f.UpdateAllowed();
  // A type button needs both the update right and the lock decided at first activation. Until then
  // typeChoice_ has its default, which permits all three.
  rbProvTypeGroup->setEnabled(allowed && typeChoice_.Group);
  rbProvTypeIndividual->setEnabled(allowed && typeChoice_.Individual);
  rbProvTypeSolo->setEnabled(allowed && typeChoice_.Solo);
}

// Puts the cursor in the page's main edit. On a professional form that is the organization, or the
// last name when the type has disabled the organization. If the target is hidden or disabled, as
// with an unused first local field, the focus is left alone.
void TfrmProvUpdate::FocusPage() {
  QWidget* page = PageControl1->currentWidget();
  dbaccess::TCBEdit* target = nullptr;
  if (page == tabGeneral) {
    if (provider_.Professional()) {
      target = Edit("ProvOrgName");
      if (!target || !target->isEnabled()) target = Edit("ProvLastName");
    } else {
      target = Edit("ProvName");
    }
  } else if (page == tabExtended) {
    target = Edit(provider_.Professional() ? "ProvCliaNo" : "ProvIDType");
  } else if (page == tabLocalFields) {
    target = Edit("cbeLocal1");
  }
  if (target && target->isVisible() && target->isEnabled()) target->setFocus();
}

// The buttons are null on institutional forms, hence the pointer test. When the checked button is
// disabled, for instance by the type lock, the focus goes to the page's main edit instead.
void TfrmProvUpdate::FocusCheckedType() {
  for (QRadioButton* b : {rbProvTypeGroup, rbProvTypeIndividual, rbProvTypeSolo})
    if (b && b->isChecked() && b->isVisible() && b->isEnabled()) {
      b->setFocus();
      return;
    }
  FocusPage();
}

// Stops at both ends without wrapping. The count is taken from the tabs because the local page may
// have been removed.
void TfrmProvUpdate::ChangePage(int step) {
  const int to = PageControl1->currentIndex() + step;
  if (to < 0 || to >= PageControl1->count()) return;
  PageControl1->setCurrentIndex(to);
}

void TfrmProvUpdate::FocusErrorField(int index) {
  if (index >= 0 && index < static_cast<int>(provider_.Controls().size())) {
    const ProviderPage page = provider_.Controls()[static_cast<std::size_t>(index)].Page;
    // Secondary and PayTo controls sit in boxes on the extended page, so they share its tab. The
    // page is switched before the base class acts, because an edit on a hidden page cannot show
    // the focus.
    QWidget* tab = page == ProviderPage::General ? tabGeneral : page == ProviderPage::Local ? tabLocalFields : tabExtended;
    if (PageControl1->indexOf(tab) >= 0) PageControl1->setCurrentWidget(tab);
  }
  UpdateFormWindow::FocusErrorField(index);
}

void TfrmProvUpdate::FirstActivation() {
  // Set first: it stops later show events from coming here again, and MemberButtons keeps
  // everything disabled until it is true.
  activated_ = true;
  provider_.RefreshProviderAssociations();
  if (provider_.CopyPrompt) {
    NewProviderChoice choice = NewProviderChoice::Blank;
    // The question is asked only while the table stands on a valid record to copy from. Otherwise
    // the new provider starts blank without a prompt.
    if (provider_.Frame().Table().ValidRecord()) {
      TfrmProvSave prompt(provider_.Professional() ? 41 : 93, this);
      // A dismissed prompt becomes Cancel and still goes through StartNewProvider, so the core
      // decides whether the form stays open.
      choice = ExecProviderDialog(prompt) == QDialog::Accepted ? prompt.Choice() : NewProviderChoice::Cancel;
    }
    if (!provider_.StartNewProvider(choice)) {
      // The start failed and said why: the form closes.
      QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
      return;
    }
    ShowTexts();
    // A copy takes over name and address but still needs its own ID, so the cursor goes there.
    if (choice == NewProviderChoice::Copy || choice == NewProviderChoice::CopyAndAssociate)
      if (dbaccess::TCBEdit* id = Edit("ProvID")) id->setFocus();
  }
  // Decided after the new-provider start, because the choice may have changed the type and the
  // association list that the lock depends on. It must also come before UpdateButtons, which shows
  // the result.
  typeChoice_ = provider_.Professional()
                    ? LockProviderTypeChoice(provider_.OpenedOnStoredRow, !provider_.Associations.empty(),
                                             provider_.Type())
                    : ProviderTypeChoice{};
  ShowAssociations();
  UpdateButtons();
  // When a prompted start has left the form in editing, the focus is not touched, so the cursor
  // placed in the ID edit above stays there.
  if (!provider_.CopyPrompt || !provider_.Frame().Editing()) {
    if (provider_.Professional() && PageControl1->currentWidget() == tabGeneral)
      FocusCheckedType();
    else
      FocusPage();
  }
  // Cleared last because the focus test above still needs it.
  provider_.CopyPrompt = false;
}

void TfrmProvUpdate::showEvent(QShowEvent* event) {
  UpdateFormWindow::showEvent(event);
  // A window can be shown more than once, for example after being minimised, but the opening work
  // must run only once.
  if (!activated_) platform::guarded([this] { FirstActivation(); });
}

// ---------------------------------------------------------------------------
// Entry routines of the update forms

namespace {

// Sets up everything a provider form needs, runs the body and passes its result back. Locals are
// destroyed in reverse order: the form goes first because it refers to the provider, then the
// frame is released, and the edit engine and the table use are given up last. Keep the
// declarations in this order.
template <class Form, class Body>
auto WithProviderForm(bool professional, Body body) {
  const std::uint8_t slot = professional ? core::kSharedBSProv : core::kSharedBCProv;
  core::SharedTableUse use(slot);
  dbaccess::TCBTable& table = *core::SharedTable(slot);
  // The handle is shared with other users of the table, so the index order is set here and not
  // taken as found.
  table.SetTag("PROVNAME");
  EditEngineUse engine;
  ProviderFormCore provider(table, core::core(), professional);
  struct Release {
    frame::UpdateFormCore& f;
    // Exceptions are swallowed because one leaving a destructor would end the program. The release
    // happens after the form is gone but while the provider and the table still exist.
    ~Release() {
      try {
        f.Release();
      } catch (...) {
      }
    }
  } release{provider.Frame()};
  Form form(provider);
  return body(provider, form);
}

template <class Form>
void ShowProvider(bool professional, std::int32_t recNo, bool canUpdate) {
  WithProviderForm<Form>(professional, [&](ProviderFormCore& provider, Form& form) {
    // The update right is set before the load so that it is already known when the row is fetched.
    // When the load fails the form is not shown.
    provider.Frame().CanUpdate = canUpdate;
    provider.OpenedOnStoredRow = true;
    if (provider.LoadProvider(recNo)) form.Exec();
  });
}

template <class Form>
std::int32_t AddProvider(bool professional, std::int32_t sourceRecNo) {
  return WithProviderForm<Form>(professional, [&](ProviderFormCore& provider, Form& form) -> std::int32_t {
    // With a source record its row is loaded first, so that the prompt at first activation has a
    // record to copy from. Zero or a negative number loads a new row straight away and no question
    // is asked. A failed load returns 0.
    if (!provider.LoadProvider(sourceRecNo > 0 ? sourceRecNo : 0)) return 0;
    // Must be set before Exec, because the first show event reads it.
    provider.CopyPrompt = sourceRecNo > 0;
    form.Exec();
    return provider.Frame().AddResult();
  });
}

}  // namespace

void ShowProviderUB92(std::int32_t recNo, bool canUpdate) { ShowProvider<TfrmProvUpdateUB92>(false, recNo, canUpdate); }
void ShowProvider1500(std::int32_t recNo, bool canUpdate) { ShowProvider<TfrmProvUpdate1500>(true, recNo, canUpdate); }
std::int32_t AddProviderUB92(std::int32_t sourceRecNo) { return AddProvider<TfrmProvUpdateUB92>(false, sourceRecNo); }
std::int32_t AddProvider1500(std::int32_t sourceRecNo) { return AddProvider<TfrmProvUpdate1500>(true, sourceRecNo); }

// ---------------------------------------------------------------------------
// The delete confirmation

TfrmProvDeleteConfirm::TfrmProvDeleteConfirm(std::int32_t recSeq, bool institutional, QWidget* parent)
    : QDialog(parent), recSeq_(recSeq), institutional_(institutional) {
  setObjectName(QStringLiteral("frmProvDeleteConfirm"));
  setWindowTitle(QStringLiteral("Provider Deletion Confirmation"));
  setProperty("HelpContext", institutional ? 93 : 41);
  auto* layout = new QVBoxLayout(this);
  const std::string texts[6] = {
      "Claims are linked to provider records by an internal control number. Deleting this provider will "
      "irrevocably break these links on all claims that reference this provider. Click the 'Check Usage' button "
      "for a count of affected claims.",
      "Consider the following options before deleting the provider record:",
      "Option 1 -- If the provider is not referenced on any claims, it may be safely deleted.",
      "Option 2 -- If the provider is referenced on one or more claims, consider modifying the provider "
      "information rather than deleting it altogether. Refrain from modifying the 'ID' or 'LOB' fields.",
      institutional ? "Option 3 -- If the provider is no longer in use, set the 'Include In Lookups?' flag to \"N\". "
                      "The provider will remain on file, but will no longer be available from the claim entry "
                      "lookup list."
                    : "Option 3 -- If the provider is no longer in use, set all 'Provider Roles' flags to \"N\". The "
                      "provider will remain on file, but will no longer be available from any of the claim entry "
                      "lookup lists.",
      "Do you still want to delete the selected provider record?"};
  // Texts 2 to 4 are the three options and are indented under the introduction. Only the third
  // option's wording depends on the kind of provider.
  for (int i = 0; i < 6; ++i) {
    QLabel* l = Label(this, ("lblDelete" + std::to_string(i + 1)).c_str(), texts[i]);
    l->setWordWrap(true);
    if (i >= 2 && i <= 4) l->setContentsMargins(16, 0, 0, 0);
    lblDelete[static_cast<std::size_t>(i)] = l;
    layout->addWidget(l);
  }
  lblProgress = Label(this, "lblProgress", "");
  layout->addWidget(lblProgress);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnCheckUsage = NamedButton(this, "BtnCheckUsage", "Check Usage"));
  buttons->addStretch();
  buttons->addWidget(BtnOK = NamedButton(this, "BtnOK", "OK"));
  buttons->addWidget(BtnCancel = NamedButton(this, "BtnCancel", "Cancel"));
  layout->addLayout(buttons);
  platform::KeepTextsWhole(this);
  resize(520, sizeHint().height());
  connect(BtnCheckUsage, &QPushButton::clicked, this, platform::guardedAction([this] { BtnCheckUsageClick(); }));
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, platform::guardedAction([this] { BtnCancelClick(); }));
}

// Counts the claims while the dialog stays responsive. OK is disabled meanwhile, so the deletion
// cannot be confirmed halfway, and the flag turns away a second start from the events handled
// during the run.
void TfrmProvDeleteConfirm::BtnCheckUsageClick() {
  if (checking_) return;
  BtnCheckUsage->setEnabled(false);
  BtnOK->setEnabled(false);
  checking_ = true;
  // Puts the dialog back in its idle state on every way out, including an exception from the
  // check. running_ points to a local object of this call, so it has to be cleared before the call
  // is over.
  struct Idle {
    TfrmProvDeleteConfirm& w;
    ~Idle() {
      w.lblProgress->clear();
      w.BtnCheckUsage->setEnabled(true);
      w.BtnOK->setEnabled(true);
      w.checking_ = false;
      w.running_ = nullptr;
    }
  } idle{*this};
  ProviderUsageCheckServices s;
  // When Services is set it supplies the whole set, and nothing is taken from the program's own
  // session, folders or settings.
  if (Services) {
    s = Services();
  } else {
    core::Core& c = core::core();
    s.Engine = static_cast<CODE4>(c.CodeBaseSession);
    s.DataDir = c.folders.DataDir;
    s.RequireExclusiveClaimArchiveAccess = c.settings.RequireExclusiveClaimArchiveAccess;
    s.AcquireArchiveLock = [] { return core::userAccess().AcquireClaimArchiveLock(true); };
    s.ReleaseArchiveLock = [] { core::userAccess().ReleaseClaimArchiveLock(); };
  }
  // The supplied callback is copied before s.Progress is replaced. The new one shows the count and
  // then calls the copy; calling s.Progress itself would refer to the replacement.
  const auto outer = s.Progress;
  s.Progress = [this, outer](int processed) {
    lblProgress->setText(QStringLiteral("Claims processed: %1").arg(processed));
    if (outer) outer(processed);
    // The check runs in the window's own thread, so events are handled here. Without this the
    // count would not be repainted and a click on Cancel would wait until the end.
    QApplication::processEvents();
  };
  ProviderUsageCheck check(recSeq_, institutional_, std::move(s));
  running_ = &check;
  check.Run();
}

// During a check Cancel only asks the check to stop and leaves the dialog open; a second Cancel
// then closes it.
void TfrmProvDeleteConfirm::BtnCancelClick() {
  if (checking_) {
    if (running_) running_->RequestCancel();
    return;
  }
  // Calls done and not reject, because reject is overridden to come back here and would recurse
  // without end.
  done(QDialog::Rejected);
}

// Escape reaches a dialog through reject, so it gets the same treatment as the Cancel button and
// cannot close the window during a check.
void TfrmProvDeleteConfirm::reject() { BtnCancelClick(); }

// Closing the window during a check is refused and does not cancel the check. Otherwise the dialog
// could go away while BtnCheckUsageClick is still running on it.
void TfrmProvDeleteConfirm::closeEvent(QCloseEvent* event) {
  if (checking_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Only asks: true means that the user pressed OK, and the deletion itself is left to the caller. A
// usage check is offered but not required before OK.
bool ConfirmProviderDelete(std::int32_t recSeq, bool institutional) {
  TfrmProvDeleteConfirm dialog(recSeq, institutional);
  return ExecProviderDialog(dialog) == QDialog::Accepted;
}

}  // namespace reference::parties::providers
