/*
 * Shows the roster entry form as a modal Qt dialog and turns widget events into calls on a
 * RosterEntryForm, which decides about saving, closing and errors. The constructor builds the
 * header widgets; AttachForm then adds the line grid, hands the form its callbacks and connects
 * focus, keys and buttons, so it has to run before the dialog is of use. Key presses pass through
 * eventFilter to formKey, and look-ups write their result between the form's ControlEnter and
 * ControlExit. Two timers recolour widgets through their palettes, one for look-up edits and one
 * for errors. InstallRosterForm registers factories that create the windows on demand.
 */
#include "roster/qt/roster_entry_window.h"

#include <QClipboard>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "claims/framework/qt/form_builder.h"
#include "claims/framework/qt/form_focus.h"
#include "claims/framework/qt/lookup_menu.h"
#include "core/gui/form_controls.h"
#include "core/gui/small_windows.h"
#include "reference/codes/facilities/facilities.h"
#include "reference/codes/pickers/forms/picker_dialogs.h"
#include "reference/parties/physicians/physician_forms.h"
#include "claims/framework/qt/qt_form_view.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "core/forms/lookup_tables.h"
#include "core/gui/lookup_menus.h"
#include "core/maintenance/client_sync.h"
#include "edits/error_flash.h"
#include "claims/framework/shortcut_table.h"
#include "roster/lines/roster_line_fields.h"
#include "core/sharedtables/shared_tables.h"
#include "edits/forms/edit_error_list.h"
#include "reference/parties/hub/window/reference_selection.h"
#include "roster/entry/roster_entry_controls.h"
#include "roster/lines/roster_line_controls.h"
#include "roster/qt/roster_generation_window.h"
#include "roster/qt/roster_line_grid.h"

namespace rosterbilling::qt {

namespace fw = claims::framework;
namespace fwq = claims::framework::qt;

// Builds the header part only: form_ and grid_ are set later by AttachForm, which is why several
// methods test them for null first. The timers are created here but not started.
TfrmRosterBilling1500::TfrmRosterBilling1500(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::fromLatin1(kRosterFormName));
  setWindowTitle(QString::fromLatin1(kRosterFormCaption));
  setProperty("HelpContext", kRosterHelpContext);
  const fw::ControlTable& table = RosterEntryControls();
  fwq::BuiltForm built = fwq::BuildFormWidgets(
      *this, table, {RosterPrefixes(), "BSROSTER", fwq::DatabaseStructures(core::kMainDataBaseName)});
  view_ = std::make_unique<fwq::QtFormView>(*this, std::move(built));
  focus_ = std::make_unique<fwq::FormFocus>(*this);
  if (QWidget* hidden = view_->widget("grpHidden")) hidden->setVisible(false);
  flashPopupTimer_ = new QTimer(this);
  flashPopupTimer_->setObjectName(QStringLiteral("FlashPopupTimer"));
  flashPopupTimer_->setInterval(500);
  connect(flashPopupTimer_, &QTimer::timeout, this, [this] { flashLookups(); });
  flashErrorTimer_ = new QTimer(this);
  flashErrorTimer_->setObjectName(QStringLiteral("FlashErrorTimer"));
  flashErrorTimer_->setInterval(500);
  connect(flashErrorTimer_, &QTimer::timeout, this, [this] { blink(); });
  if (QWidget* audit = view_->widget(kBtnAudit)) audit->setToolTip(QStringLiteral("Audit Information"));
  // The extended page's groups carry their captions in a frame.
  for (const char* name : {"grpFacility", "grpReferring", "grpMisc"}) {
    // Each panel is swapped for a group box in the same grid cell. The cell and its spans must be
    // read while the panel is still in the layout, because its index is gone after removeWidget; a
    // panel that is missing or not in a grid layout is left as it is.
    QWidget* panel = view_->widget(name);
    auto* layout = panel ? qobject_cast<QGridLayout*>(panel->parentWidget()->layout()) : nullptr;
    const int index = layout ? layout->indexOf(panel) : -1;
    if (index < 0) continue;
    int row = 0, column = 0, rows = 1, columns = 1;
    layout->getItemPosition(index, &row, &column, &rows, &columns);
    auto* box = new QGroupBox(QString::fromStdString(RosterEntryControls().find(name)->caption));
    box->setObjectName(QString::fromLatin1(name) + QStringLiteral("Box"));
    layout->removeWidget(panel);
    (new QVBoxLayout(box))->addWidget(panel);
    layout->addWidget(box, row, column, rows, columns);
  }
  hookMenu_ = new QMenu(this);
  hookMenu_->setObjectName(QStringLiteral("PopupEventHook"));
  vaccineMenu_ = new QMenu(this);
  vaccineMenu_->setObjectName(QStringLiteral("PopupMenuVaccine"));
  // Makes Enter press Save. With the setting off, formKey uses Enter to move to the next control
  // instead.
  if (core::settings().EnterKeySavesClaim)
    if (auto* save = qobject_cast<QPushButton*>(view_->widget(kBtnSave))) save->setDefault(true);
}

TfrmRosterBilling1500::~TfrmRosterBilling1500() = default;

fw::FormView& TfrmRosterBilling1500::view() { return *view_; }

// Header widgets are searched before the grid's, so a name used in both resolves to the header.
// Returns null for an unknown name, and for a line control while no grid is attached.
QWidget* TfrmRosterBilling1500::widgetOf(std::string_view name) const {
  if (QWidget* w = view_->widget(name)) return w;
  return grid_ ? grid_->control(name) : nullptr;
}

QWidget* TfrmRosterBilling1500::control(std::string_view name) const { return widgetOf(name); }

// Connects the window to its form. The grid must exist before AttachLines, the menus and the key
// filters, since all of these use it. The callbacks stored in the form capture this window, so the
// form must not call them once the window is destroyed.
void TfrmRosterBilling1500::AttachForm(RosterEntryForm& form) {
  form_ = &form;
  // Created without a parent; adding it to the general page's layout gives it one, and Qt then
  // deletes it together with the dialog.
  grid_ = new RosterLineGrid(form, form.LinesTable(), &form.library(), form.settings());
  if (auto* page = view_->widget(kGeneralPage))
    if (auto* grid = qobject_cast<QGridLayout*>(page->layout())) grid->addWidget(grid_, 1, 0);
  form.AttachLines(grid_->lines());
  // Key preview over the grid too: installed after the grid's own filter,
  // so the form's keys come first.
  for (const fw::ControlSpec& spec : RosterLineGridControls().controls())
    if (QWidget* w = grid_->control(spec.name); w && fw::IsDataClass(spec.cls)) w->installEventFilter(this);
  // The form knows controls by name and the edit checks know them by ControlRef; these two
  // callbacks translate in both directions. A reference with no widget behind it gives an empty
  // name.
  form.controlName = [](edits::ControlRef ref) {
    const QWidget* w = edits::EditControlWidget(ref);
    return w ? w->objectName().toStdString() : std::string();
  };
  form.controlRef = [this](std::string_view name) { return edits::EditControl(widgetOf(name)); };
  form.forcedLookup = [this](std::string_view control) { headerLookup(control); };
  // The list is shown first and the blinking starts once that call returns.
  form.showErrorList = [this](edits::TEditValidationList& list) {
    showErrors(list);
    startBlinking();
  };
  try {
    core::gui::ApplyFieldHints(this);
  } catch (const std::exception&) {
    // Without the hint table the form shows no hints; it still opens.
  }
  // Runs after the hints were applied and clears the tooltip of every child widget, including the
  // one the constructor gave the audit button.
  if (!core::settings().ShowClaimFormControlHints)
    for (QWidget* w : findChildren<QWidget*>()) w->setToolTip(QString());
  attachMenus();
  // Passed to focusLeavingTo in the exit handlers, so that ControlExit can tell a move to the
  // button panel from a move to another field.
  const QWidget* panel = view_->widget(kButtonPanel);
  for (const fw::ControlSpec& spec : RosterEntryControls().controls()) {
    QWidget* w = view_->widget(spec.name);
    if (!w) continue;
    const std::string name = spec.name;
    if (fw::IsDataClass(spec.cls)) {
      focus_->setHandlers(w, [this, name] { form_->ControlEnter(name); },
                          [this, name, panel] { form_->ControlExit(name, focus_->focusLeavingTo(panel)); });
      // textEdited fires for the user's typing but not for text set by code, so values stored by a
      // look-up do not pass through ControlChange here; they rely on the ControlExit that follows
      // them.
      if (auto* e = qobject_cast<QLineEdit*>(w))
        connect(e, &QLineEdit::textEdited, this, [this, name, e] {
          form_->ControlChange(name);
          if (core::gui::ShouldAutoTab(e)) focusNextChild();
        });
      w->installEventFilter(this);
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
      // Push buttons in a QDialog are auto-default, and the focused one would take over Enter.
      // Switching this off leaves Enter to the Save button, if the constructor made it the
      // default.
      b->setAutoDefault(false);
      // Save and Close each report whether they went through; on false the dialog stays open with
      // its contents. Close ends in accept() rather than reject(), because reject() would ask the
      // form to close a second time.
      connect(b, &QPushButton::clicked, this, [this, name] {
        if (name == kBtnSave || name == kBtnSaveWithErrors) {
          // Enter on the default button leaves the focus where it was: the
          // save moves it to the button, as a click does.
          if (form_->Save(name == kBtnSaveWithErrors)) {
            stopBlinking();
            accept();
          }
        } else if (name == kBtnClose) {
          if (form_->Close()) accept();
        } else if (name == kBtnErrorList) {
          showErrors(form_->ErrorList());
        } else if (name == kBtnAudit) {
          dbaccess::TCBTable& h = form_->headerTable();
          // The table must be positioned on the roster's header record before its fields are read.
          h.Go(form_->headerRecNo());
          core::gui::ShowAuditInformation(TrimText(h.FieldAsString("R_CLERK")), h.FieldAsDate("R_ENTERED"),
                                          h.FieldAsDate("R_UPDATED"), this);
        }
      });
    }
  }
}

// Alt+Q and the window's own close button come through here, and the form can refuse by returning
// false from Close. Before a form is attached the dialog simply closes.
void TfrmRosterBilling1500::reject() {
  if (!form_ || form_->Close()) QDialog::reject();
}

// Sees the key presses of the header and line data controls on which AttachForm installed it.
// Returning true consumes the key, so neither the control nor a filter installed earlier receives
// it.
bool TfrmRosterBilling1500::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && form_)
    if (auto* w = qobject_cast<QWidget*>(watched); w && formKey(w, fwq::FormKeyOf(*static_cast<QKeyEvent*>(event))))
      return true;
  return QDialog::eventFilter(watched, event);
}

// Esc on a button as well: it stops the flashing and never closes.
void TfrmRosterBilling1500::keyPressEvent(QKeyEvent* event) {
  if (form_ && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // The dialog itself is passed as the control; that is enough because the Esc branch of formKey
    // does not use the control's name. QDialog's own handling of Esc would call reject().
    formKey(this, fwq::FormKeyOf(*event));
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmRosterBilling1500::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // ActivationChange is also sent when the window loses activation, hence the isActiveWindow test;
  // the flag limits the layout work to the first activation.
  if (event->type() != QEvent::ActivationChange || !isActiveWindow() || activatedOnce_) return;
  activatedOnce_ = true;
  // The message label takes the bottom panel up to 8 pixels left of the
  // error list button.
  if (auto* grid = qobject_cast<QGridLayout*>(view_->widget(kButtonPanel)->layout())) {
    grid->setHorizontalSpacing(8);
    grid->setColumnStretch(0, 1);
  }
  if (QWidget* label = view_->widget(kErrorLabel))
    label->setSizePolicy(QSizePolicy::Expanding, label->sizePolicy().verticalPolicy());
}

void TfrmRosterBilling1500::showMainPage(int step) {
  auto* pages = qobject_cast<QTabWidget*>(view_->widget(kMainPages));
  if (!pages) return;
  // Adding the count before the modulo keeps the index from going negative: with two pages, step
  // -1 from page 0 gives (0 - 1 + 2) % 2 = 1, the last page.
  pages->setCurrentIndex((pages->currentIndex() + step + pages->count()) % pages->count());
  if (QWidget* first = pages->currentWidget() == view_->widget(kGeneralPage) ? view_->widget("RosterPayerID")
                                                                            : view_->widget("RosterFacilityID"))
    first->setFocus();
}

// The line pages in turn. The page shown takes the focus back to its
// last-left control (the grid's page change); a focus on the page left goes
// to the page shown.
void TfrmRosterBilling1500::showLinePage(int step) {
  auto* pages = qobject_cast<QTabWidget*>(grid_->control(kLinePages));
  // An empty tab widget must be turned away here, since its count is the divisor of the modulo
  // below.
  if (!pages || pages->count() == 0) return;
  pages->setCurrentIndex((pages->currentIndex() + step + pages->count()) % pages->count());
}

// The form's keys, ahead of the control's (and of the grid's line keys).
bool TfrmRosterBilling1500::formKey(QWidget* w, const fw::FormKey& key) {
  // Returns true when the key is used up and false to let the control handle it. The order of the
  // tests matters, as the first branch that returns wins.
  const std::string name = w->objectName().toStdString();
  // Only Shift, Ctrl and Alt are kept, so other bits in the shift state cannot make the exact
  // comparisons below fail.
  const unsigned mods = key.shift & (fw::ssShift | fw::ssCtrl | fw::ssAlt);
  auto matches = [&](const std::vector<fw::ShortcutChord>& chords) {
    for (const fw::ShortcutChord& c : chords)
      if (c.matches(key)) return true;
    return false;
  };
  // Esc ends both kinds of flashing, the look-up edits and the errors, and is consumed even when
  // nothing was flashing.
  if (key.key == fw::vkEscape && mods == 0) {
    stopLookupFlash();
    form_->StopErrorBlinking();
    stopBlinking();
    return true;
  }
  if (matches(fw::LookupFlashChords())) {
    toggleLookupFlash();
    return true;
  }
  if (key.key == fw::vkF2 && mods == 0) {
    // Returning false passes F2 on to the grid's own key filter.
    if (RosterLineGridControls().find(name)) return false;  // the grid's own
    stopLookupFlash();
    popupOf(w);
    return true;
  }
  // TabToError returns the name of the control it went to. An empty name means there was none, and
  // the key is left to Qt's normal tab order; Shift+Tab searches backwards.
  if (key.key == fw::vkTab && (mods == 0 || mods == fw::ssShift)) {
    return !form_->TabToError(name, mods == 0).empty();
  }
  if (key.key == 'Q' && mods == fw::ssAlt) {
    reject();
    return true;
  }
  auto* pages = qobject_cast<QTabWidget*>(view_->widget(kMainPages));
  // Alt with Page Up or Page Down moves through the grid's lines, and only on the general page. On
  // the other pages Alt matches neither this test nor the next one, which accepts plain or Shift
  // keys.
  if (pages && (key.key == fw::vkPrior || key.key == fw::vkNext) && mods == fw::ssAlt &&
      pages->currentWidget() == view_->widget(kGeneralPage)) {
    if (key.key == fw::vkNext)
      grid_->lines().LinePageDown();
    else
      grid_->lines().LinePageUp();
    return true;
  }
  // Shift turns the line pages on the general page; Alt above pages the grid.
  if (pages && (key.key == fw::vkPrior || key.key == fw::vkNext) && (mods == 0 || mods == fw::ssShift)) {
    const int step = key.key == fw::vkNext ? 1 : -1;
    // Shift turns the line pages only while the general page is showing; elsewhere it turns the
    // main pages, as the plain key does.
    if (mods == fw::ssShift && pages->currentWidget() == view_->widget(kGeneralPage))
      showLinePage(step);
    else
      showMainPage(step);
    return true;
  }
  if (matches(fw::FieldNameToClipboardChords())) {
    // The field behind the edit, as a rule names it.
    std::string text;
    // A header control gives BSROSTER-> and its field, a line control BSROSTLN-> and its field. A
    // control with neither leaves the text empty, and that empty text still replaces the
    // clipboard's contents.
    if (const fw::ControlSpec* h = RosterEntryControls().find(name); h && !h->fieldName.empty())
      text = "BSROSTER->" + h->fieldName;
    else if (const int f = LineFieldOfControl(name); f >= 0)
      text = "BSROSTLN->" + std::string(LineFieldOf(f).field);
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    return true;
  }
  // When Enter is set to save, this branch is skipped and the key goes on to the default button.
  if (key.key == fw::vkReturn && mods == 0 && !core::settings().EnterKeySavesClaim) {
    focusNextChild();
    return true;
  }
  // Up and Down move between header controls. Going down from a general page control with no
  // neighbour below enters row 1 of the grid: at the insured ID when the PCN is automatic,
  // otherwise at the PCN. With no target at all the key is consumed and the focus stays.
  if ((key.key == fw::vkUp || key.key == fw::vkDown) && mods == 0 && RosterEntryControls().find(name)) {
    const bool down = key.key == fw::vkDown;
    std::string target = RosterHeaderNeighbour(name, down);
    QWidget* to = target.empty() ? nullptr : view_->widget(target);
    if (!to && down && std::string_view(RosterPageOf(name)) == kGeneralPage)
      to = grid_->control(GridControl(form_->settings().automaticPcn ? lfInsuredId : lfPcn, 1));
    if (to) to->setFocus();
    return true;
  }
  return false;
}

// F2: the edit's own menu, or the look-up its hook runs.
void TfrmRosterBilling1500::popupOf(QWidget* w) {
  // The hook and vaccine menus only mark an edit whose values come from headerLookup, and the
  // shared edit menu offers no look-up, so all three lead there. Any other menu is the edit's own
  // and pops up directly.
  QMenu* menu = core::gui::PopupMenuOf(w);
  if (menu && menu != hookMenu_ && menu != vaccineMenu_ && menu != core::gui::EditPopupMenu()) {
    fwq::PopupLookupMenu(*menu, w);
    return;
  }
  headerLookup(w->objectName().toStdString());
}

// The hook menu on every look-up edit and the vaccine menu go on first, so
// that the lookup-table menus leave those edits alone.
void TfrmRosterBilling1500::attachMenus() {
  for (const fw::ControlSpec& spec : RosterEntryControls().controls()) {
    QWidget* w = view_->widget(spec.name);
    // A non-zero look-up kind in the control's tag marks it as hooked. ProcCode gets the vaccine
    // menu only when its tag has none.
    const bool hooked = core::forms::GetControlTagValue(spec.tag, core::forms::tsLookupKind) != 0;
    if (!w || (!hooked && spec.name != "ProcCode")) continue;
    core::gui::SetPopupMenu(w, hooked ? hookMenu_ : vaccineMenu_);
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    const std::string name = spec.name;
    // A right-click runs the look-up at once instead of opening the attached menu. The focus is
    // moved first, so the control left behind runs its exit before the look-up reads the form's
    // values.
    connect(w, &QWidget::customContextMenuRequested, this, [this, w, name] {
      stopLookupFlash();
      w->setFocus();
      headerLookup(name);
    });
  }
  try {
    core::gui::AttachLookupLists(
        this, kRosterFormName, core::kMainDataBaseName,
        core::forms::SharedLookupDatabaseName(core::IsClientInstall(core::core())),
        [](QWidget* control, QMenu* menu, const QPoint& at) {
          if (!control->isVisible() || !control->isEnabled()) return;
          control->setFocus();
          // The focus may not stay where it was just put, so the menu opens only when this control
          // really holds it.
          if (QApplication::focusWidget() == control) core::gui::ShowPopupMenu(control, menu, at);
        },
        [this](QWidget* control, const std::string& caption) { lookupListItem(control, caption); });
  } catch (const std::exception&) {
    // Without the lookup tables the edits keep their edit menus only.
  }
}

// A lookup-table value goes in as the vaccine menu's do: the code before
// the first blank, stored, and the focus on.
void TfrmRosterBilling1500::lookupListItem(QWidget* control, const std::string& caption) {
  if (!form_ || form_->readOnly()) return;
  const std::string name = control->objectName().toStdString();
  // Takes the code before the first blank: "AB Some text" gives "AB". A caption without a blank is
  // used whole, because substr accepts the npos that find returns.
  const std::string code = caption.substr(0, caption.find(' '));
  // Header and line controls have separate enter and exit handling, so the value must go through
  // the side that owns the control.
  if (RosterEntryControls().find(name)) {
    form_->ControlEnter(name);
    view_->setValue(name, code);
    form_->ControlExit(name, true);
  } else {
    grid_->lines().ControlEnter(name);
    grid_->view().setValue(name, code);
    grid_->lines().ControlExit(name);
  }
  // focusNextChild starts from the focused widget, so the control has to take the focus back
  // first.
  control->setFocus();
  focusNextChild();
}

// Alt+F2: every edit with a menu of its own alternates with the popup blink
// colour until Alt+F2 or Esc again.
void TfrmRosterBilling1500::toggleLookupFlash() {
  if (flashPopupTimer_->isActive()) {
    stopLookupFlash();
    return;
  }
  flashing_.clear();
  for (QWidget* w : findChildren<QWidget*>()) {
    const QMenu* menu = core::gui::PopupMenuOf(w);
    // Hook and vaccine menus count here as well, so edits with a header look-up flash too; only
    // the shared edit menu is left out.
    if (menu && menu != core::gui::EditPopupMenu()) flashing_.push_back(w);
  }
  if (QWidget* diagnosis = grid_ ? grid_->control("DiagCode") : nullptr) flashing_.push_back(diagnosis);
  // Starting in the on phase and painting at once shows the colour immediately rather than after
  // the first 500 ms.
  flashOn_ = true;
  flashLookups();
  flashPopupTimer_->start();
}

void TfrmRosterBilling1500::flashLookups() {
  const edits::FlashSettings colours = edits::FlashSettings::FromCore(core::core());
  // The setting holds red in the lowest byte, then green, then blue: 0x0000FF gives (255, 0, 0),
  // red, and 0xFF0000 gives (0, 0, 255), blue.
  const QColor on(colours.PopupBlinkColor & 0xFF, (colours.PopupBlinkColor >> 8) & 0xFF,
                  (colours.PopupBlinkColor >> 16) & 0xFF);
  for (QWidget* w : flashing_) {
    if (!w) continue;
    QPalette p = w->palette();
    p.setColor(QPalette::Base, flashOn_ ? on : QPalette().color(QPalette::Base));
    w->setPalette(p);
  }
  flashOn_ = !flashOn_;
}

void TfrmRosterBilling1500::stopLookupFlash() {
  if (!flashPopupTimer_->isActive()) return;
  flashPopupTimer_->stop();
  // Setting an empty palette removes the override, so the widgets inherit their colours again
  // whichever phase the flashing was in.
  for (QWidget* w : flashing_)
    if (w) w->setPalette(QPalette());
  flashing_.clear();
}

void TfrmRosterBilling1500::headerLookup(std::string_view control) {
  // Covers every look-up below: a read-only form ignores them all. A non-null form_ also means
  // that AttachForm has set grid_, which the last branch uses.
  if (!form_ || form_->readOnly()) return;
  fw::FormView& v = *view_;
  if (control == "RosterPayerID") {
    const reference::parties::TPayerSelectionOptions o = form_->PayerLookupOptions();
    TPayerSelection p;
    if (reference::parties::SelectReferencePayer(o, p) && p.Found) {
      // LOB and payer ID are both stored before ControlExit, so the exit handling sees a matching
      // pair. A cancelled selection leaves the old values alone.
      form_->ControlEnter("RosterPayerID");
      v.setValue("RosterPayerLOB", TrimText(p.LOB));
      v.setValue("RosterPayerID", TrimText(p.PayerID));
      form_->ControlExit("RosterPayerID", true);
      v.setFocus("RosterProviderID");
    }
  } else if (control == "RosterProviderID") {
    const std::string lob = TrimText(v.value("RosterPayerLOB"));
    // The provider look-up depends on the payer, so it stops with a message when the payer ID or
    // the LOB is blank.
    if (TrimText(v.value("RosterPayerID")).empty() || lob.empty()) {
      form_->Message("A valid Payer must be specified before performing Provider lookups.");
      return;
    }
    const reference::parties::TProvider1500SelectionOptions o = form_->ProviderLookupOptions();
    TProvider1500Selection p;
    if (reference::parties::SelectProvider1500(o, p) && p.Found) {
      form_->ControlEnter("RosterProviderID");
      v.setValue("RosterProviderID", TrimText(p.ProviderID));
      form_->ControlExit("RosterProviderID", true);
      v.setFocus("ServiceDate");
    }
  } else if (control == "PosCode") {
    const std::string lob = TrimText(v.value("RosterPayerLOB"));
    if (lob.empty()) {
      form_->Message("A valid Payer must be specified before performing POS lookups.");
      return;
    }
    reference::codes::pickers::TPosSelectionOptions o;
    o.LOB = lob;
    o.StartCode = TrimText(v.value("PosCode"));
    std::string code;
    reference::codes::pickers::SelectPOSCode(o, code);
    // The result of the dialog is judged by the code alone: a blank one means nothing was chosen,
    // and the field keeps its value.
    if (!TrimText(code).empty()) pick("PosCode", TrimText(code), "BillType");
  } else if (control == "ReferUPIN" || control == "ReferLastName" || control == "ReferFirstName" ||
             control == "ReferMI") {
    reference::parties::TUPINSelectionOptions o;
    // Started from ReferUPIN the list uses sort kind 0, from any of the name fields 1. In each
    // case the chosen UPIN is what gets stored, and only the control focused afterwards differs.
    o.SortKind = control == "ReferUPIN" ? 0 : 1;
    o.StartID = TrimText(v.value("ReferUPIN"));
    o.StartIDType = TrimText(v.value("ReferIDType"));
    o.StartLastName = TrimText(v.value("ReferLastName"));
    o.StartFirstName = TrimText(v.value("ReferFirstName"));
    o.StartMI = TrimText(v.value("ReferMI"));
    TUPINSelection p;
    if (reference::parties::physicians::SelectPhysician(o, p) && p.Found)
      pick("ReferUPIN", TrimText(p.UPIN), control == "ReferUPIN" ? "VaccineChg" : "RosterFacilityID");
  } else if (control == "RosterFacilityID" || control == "RosterFacilityName") {
    reference::codes::TFacilitySelectionOptions o;
    // Order 0 needs both a start from the ID field and an ID already entered. From an empty ID
    // field, or from the name field, the order is 1.
    o.SortOrder = control == "RosterFacilityID" && !TrimText(v.value("RosterFacilityID")).empty() ? 0 : 1;
    o.StartID = TrimText(v.value("RosterFacilityID"));
    o.StartIDType = TrimText(v.value("RosterFacilityIDType"));
    o.StartName = TrimText(v.value("RosterFacilityName"));
    TFacilitySelection f;
    if (reference::codes::facilities::SelectFacility(o, f) && f.Found)
      pick("RosterFacilityID", TrimText(f.ID), "RosterFacilityAddress1");
  } else if (control == "ProcCode") {
    vaccineMenu();
  } else if (RosterLineGridControls().find(control)) {
    grid_->lines().PatientLookup(control);
  }
}

// A looked-up value goes in as if typed, so its exit fills what it names.
void TfrmRosterBilling1500::pick(std::string_view control, const std::string& value, std::string_view next) {
  // The three calls must stay in this order: enter, store, exit. The focus moves last, after the
  // exit handling has run.
  form_->ControlEnter(control);
  view_->setValue(control, value);
  form_->ControlExit(control, true);
  view_->setFocus(next);
}

void TfrmRosterBilling1500::vaccineMenu() {
  QMenu& menu = *vaccineMenu_;
  // The menu is rebuilt on each call because its items depend on the header values of the moment.
  // Clearing it deletes the old actions it owns, and their connections go with them.
  menu.clear();
  for (const std::string& item : form_->library().RetrieveHCPCS(core::folders().DataDir, form_->HeaderValues())) {
    QAction* a = menu.addAction(QString::fromStdString(item));
    connect(a, &QAction::triggered, this, [this, item] {
      // The action holds its own copy of the item text, so it does not depend on the list
      // retrieved above. Only the part before the first blank is stored.
      const std::string code = item.substr(0, item.find(' '));
      pick("ProcCode", code, "PosCode");
    });
  }
  fwq::PopupLookupMenu(menu, view_->widget("ProcCode"));
}

// The controls of the error list alternate with their blink colours every
// 500 ms (field-level and record-level entries apart); with flashing off the
// colours stay on. A save that goes through stops it.
void TfrmRosterBilling1500::startBlinking() {
  // The first blink is made directly, in the on phase. With flashing turned off the timer never
  // starts here, so that single call leaves the colours standing.
  blinkOn_ = true;
  blink();
  if (core::settings().FlashEditErrors) flashErrorTimer_->start();
}

void TfrmRosterBilling1500::stopBlinking() {
  flashErrorTimer_->stop();
  for (QWidget* w : blinking_)
    if (w) {
      w->setAutoFillBackground(false);
      w->setPalette(QPalette());
    }
  blinking_.clear();
}

void TfrmRosterBilling1500::blink() {
  if (!form_) return;
  // The list is read afresh at each tick, so a control whose entry is gone loses its colour, and
  // an empty list ends the blinking.
  const edits::TEditValidationList& list = form_->ErrorList();
  if (list.empty()) {
    stopBlinking();
    return;
  }
  auto colour = [](int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); };
  const core::Settings& s = core::settings();
  // Widgets coloured on the previous tick are reset before the new set is collected; otherwise one
  // that has left the list would keep its colour.
  for (QWidget* w : blinking_)
    if (w) w->setPalette(QPalette());
  blinking_.clear();
  // Entries without a widget are skipped. When several entries name the same control, the last one
  // decides its colour, since each pass overwrites the palette.
  for (std::size_t i = 0; i < list.size(); ++i) {
    QWidget* w = edits::EditControlWidget(list[i].Control);
    if (!w) continue;
    blinking_.push_back(w);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, blinkOn_ ? colour(list[i].FieldLevel ? s.EditFieldErrorBlinkColor
                                                                       : s.EditFileErrorBlinkColor)
                                        : QPalette().color(QPalette::Base));
    w->setPalette(p);
  }
  blinkOn_ = !blinkOn_;
}

void TfrmRosterBilling1500::showErrors(edits::TEditValidationList& list) {
  const int chosen = edits::ShowEditErrorList(list, this);
  // A negative index means no entry was chosen. The upper bound is tested too, because the list
  // was passed as modifiable and its size is taken after the call.
  if (chosen >= 0 && static_cast<std::size_t>(chosen) < list.size())
    if (QWidget* w = edits::EditControlWidget(list[static_cast<std::size_t>(chosen)].Control)) w->setFocus();
}

namespace {

// Adapts the window to the interface the entry code works with. It owns the window, so the view it
// returns is valid only as long as this object lives.
class QtRosterFormUi : public RosterFormUi {
 public:
  QtRosterFormUi() : window_(std::make_unique<TfrmRosterBilling1500>()) {}
  fw::FormView& view() override { return window_->view(); }
  void AttachLines(RosterEntryForm& form) override { window_->AttachForm(form); }
  void ShowModal(RosterEntryForm&) override {
    // Centred on the work area, or filling it but 8 pixels when larger.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      // One dimension too large is enough to resize both: on a work area of 1024 by 768 the window
      // becomes 1016 by 760 at the area's top left corner. A window that fits keeps its size and
      // is only moved.
      if (window_->width() > area.width() || window_->height() > area.height())
        window_->setGeometry(area.x(), area.y(), area.width() - 8, area.height() - 8);
      else
        window_->move(area.center() - window_->rect().center());
    }
    window_->exec();
  }

 private:
  std::unique_ptr<TfrmRosterBilling1500> window_;
};

}  // namespace

void InstallRosterForm() {
  // Each factory is set only when none is there yet, so one installed earlier stays in place and a
  // repeated call changes nothing.
  if (!RosterFormUis()) RosterFormUis() = [] { return std::make_unique<QtRosterFormUi>(); };
  if (!RosterGenerationDialogs())
    RosterGenerationDialogs() = [](roster::TRosterClaimsRequest& request) {
      // The dialog works on the caller's request by reference, and only an accepted dialog returns
      // true.
      TfrmClaimRosterGenerate1500 dialog(request);
      return dialog.exec() == QDialog::Accepted;
    };
}

}  // namespace rosterbilling::qt
