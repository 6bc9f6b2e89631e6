/*
 * Wires the Qt widgets of an update form to an UpdateFormCore, which keeps the texts, the checks
 * and the save logic. User typing goes from an edit's OnChange to the core's FieldChanged, and
 * focus loss goes to its FieldExit, whose outcome decides where the focus lands. In the other
 * direction the core calls StateChanged and TextsChanged, which refresh the buttons, colours and
 * edits. Edits and core fields are paired by index, so a field has to exist in the core before
 * BindEdit can attach an edit to it. Saving ends the dialog through accept(), while the other ways
 * out pass through closeEvent and the core's CloseQuery.
 */
#include "reference/parties/frame/update_form_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "core/core_state.h"
#include "core/forms/lookup_tables.h"
#include "core/gui/form_controls.h"
#include "core/gui/lookup_menus.h"
#include "core/maintenance/client_sync.h"
#include "core/sharedtables/shared_tables.h"
#include "core/gui/small_windows.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "edits/forms/edit_error_list.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/text_room.h"
#include "platform/qttext/qttext.h"

namespace reference::parties::frame {

namespace {

// The hook lives in a function-local static, so it is constructed on first use and is one for all
// windows. While it is empty, Exec runs the real modal loop.
std::function<int(UpdateFormWindow&)>& ExecHook() {
  static std::function<int(UpdateFormWindow&)> exec;
  return exec;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  // QDialog makes its push buttons auto-default, so Enter could press whichever is next in line;
  // turning this off leaves the default to the explicit setDefault call.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

void UpdateFormWindow::SetExec(std::function<int(UpdateFormWindow&)> exec) { ExecHook() = std::move(exec); }

int UpdateFormWindow::Exec() { return ExecHook() ? ExecHook()(*this) : exec(); }

UpdateFormWindow::UpdateFormWindow(UpdateFormCore& core, QWidget* parent) : QDialog(parent), core_(core) {
  PanelButton = new QWidget(this);
  PanelButton->setObjectName(QStringLiteral("PanelButton"));
  BtnAudit = new QToolButton(PanelButton);
  BtnAudit->setObjectName(QStringLiteral("BtnAudit"));
  BtnAudit->setText(QStringLiteral("?"));
  BtnAudit->setToolTip(QStringLiteral("Audit Information"));
  BtnSaveWithErrors = Button(PanelButton, "BtnSaveWithErrors", "Save With &Errors");
  // Stays hidden until UpdateButtons asks the core whether saving with errors is on offer.
  BtnSaveWithErrors->hide();
  BtnSave = Button(PanelButton, "BtnSave", "&Save");
  BtnClose = Button(PanelButton, "BtnClose", "&Close");
  auto* row = new QHBoxLayout(PanelButton);
  row->addWidget(BtnAudit);
  row->addStretch();
  row->addWidget(BtnSaveWithErrors);
  row->addWidget(BtnSave);
  row->addWidget(BtnClose);
  FlashPopupTimer = new QTimer(this);
  FlashPopupTimer->setObjectName(QStringLiteral("FlashPopupTimer"));
  FlashPopupTimer->setInterval(500);
  FlashErrorTimer = new QTimer(this);
  FlashErrorTimer->setObjectName(QStringLiteral("FlashErrorTimer"));
  FlashErrorTimer->setInterval(500);
  connect(FlashPopupTimer, &QTimer::timeout, this, platform::guardedAction([this] { core_.FlashPopupTick(); }));
  connect(FlashErrorTimer, &QTimer::timeout, this, platform::guardedAction([this] { core_.FlashErrorTick(); }));
  connect(BtnSave, &QPushButton::clicked, this, platform::guardedAction([this] { BtnSaveClick(); }));
  connect(BtnSaveWithErrors, &QPushButton::clicked, this, platform::guardedAction([this] { BtnSaveWithErrorsClick(); }));
  connect(BtnClose, &QPushButton::clicked, this, platform::guardedAction([this] { close(); }));
  connect(BtnAudit, &QToolButton::clicked, this, platform::guardedAction([this] { BtnAuditClick(); }));
  BtnSave->setDefault(core.Settings.EnterKeySavesClaim);

  // These callbacks capture this window, and the core is only held by reference, so the destructor
  // has to clear them again.
  core_.ShowErrorList = [this](const edits::TEditValidationList& list) { return edits::ShowEditErrorList(list, this); };
  core_.StateChanged = [this] { UpdateButtons(); };
  core_.TextsChanged = [this] { ShowTexts(); };

  events_ = new platform::FormEvents(this);
  events_->setKeyPreview(true);
  events_->setOnKeyDown([this](QKeyEvent& e) { return KeyDown(e); });
}

UpdateFormWindow::~UpdateFormWindow() {
  // The core can outlive the window; a callback left in place would then run on a destroyed
  // object.
  core_.ShowErrorList = nullptr;
  core_.StateChanged = nullptr;
  core_.TextsChanged = nullptr;
}

// Call this after the edits are bound: the loop that marks fields with a lookup walks edits_,
// which BindEdit fills.
void UpdateFormWindow::AttachLookupsAndHints(const std::string& formName) {
  try {
    core::gui::AttachLookupLists(
        this, formName, core::kMainDataBaseName,
        core::forms::SharedLookupDatabaseName(core::IsClientInstall(core::core())),
        [this](QWidget* control, QMenu* menu, const QPoint& at) {
          if (!control->isVisible() || !control->isEnabled()) return;
          control->setFocus();
          // Moving the focus can run the exit of the edit just left, and that may take the focus
          // back. The menu opens only if the control really got it.
          if (QApplication::focusWidget() == control) core::gui::ShowPopupMenu(control, menu, at);
        },
        [this](QWidget* control, const std::string& caption) {
          if (!core_.UpdateAllowed()) return;
          control->setFocus();
          core::gui::SetEditTextFromItem(control, caption);
          core_.StopPopupFlash();
          const int index = core_.IndexOf(edits::EditControl(control));
          // A chosen item completes the field, so the focus moves on, except when the field is the
          // core's current error control or the focus did not stay here.
          if (QApplication::focusWidget() == control && index != core_.ErrorControl) focusNextChild();
        });
  } catch (const std::exception&) {
    // No lookup table: the edits keep their edit menus only.
  }
  for (std::size_t i = 0; i < edits_.size() && i < core_.Fields.size(); ++i) {
    QMenu* menu = edits_[i] ? core::gui::PopupMenuOf(edits_[i]) : nullptr;
    // The general edit menu does not count as a lookup; only a menu of the edit's own makes the
    // field flash with Alt+F2.
    if (menu && menu != core::gui::EditPopupMenu()) core_.Fields[i].HasLookup = true;
  }
  // Hints are optional: a failure to load them is swallowed and the form opens without them.
  if (core::core().settings.ShowClaimFormControlHints) {
    try {
      core::gui::ApplyFieldHints(this);
    } catch (const std::exception&) {
    }
  }
}

// Ties an edit to the field of that name and does nothing when the core has no such field. The
// handlers capture the field's index, so the order of the core's Fields must not change
// afterwards.
void UpdateFormWindow::BindEdit(dbaccess::TCBEdit* edit, const std::string& fieldName) {
  const int index = core_.IndexOfField(fieldName);
  if (index < 0) return;
  FrameField& f = core_.Fields[static_cast<std::size_t>(index)];
  // The phone edit brings a font of its own; on these forms it reads as the others do.
  if (dynamic_cast<dbaccess::TCBPhoneEdit*>(edit)) edit->setFont(QFont());
  f.Control = edits::EditControl(edit);
  edit->FieldName = f.FieldName;
  edit->LinkedField = f.LinkedField;
  // Edits may be bound in any order. Binding index 4 first grows the list to 5 with null in slots
  // 0 to 3, which is why the loops over edits_ test for null.
  if (edits_.size() <= static_cast<std::size_t>(index)) edits_.resize(static_cast<std::size_t>(index) + 1, nullptr);
  edits_[static_cast<std::size_t>(index)] = edit;
  edit->OnChange = [this, index](dbaccess::TCBEdit* e) {
    // A raised load counter means the form itself is writing the text, as in ShowTexts; passing
    // that on would count as a user's change and start edit mode.
    if (core_.LoadCounter > 0) return;
    // The value, without the literals of the edit's mask (a zip's hyphen).
    core_.FieldChanged(index, e->Text());
    // Auto-tab follows only real typing in the focused edit, not changes made during activation,
    // closing or a page change.
    if (core_.FirstActivated && !core_.Activating && !core_.Closing && !core_.PageChanging && e->hasFocus() &&
        core::gui::ShouldAutoTab(e))
      focusNextChild();
  };
  events_->setOnExit(edit, [this, index] { platform::guarded([&] { FieldExit(index); }); });
}

// Returns null for -1, for an index past the end and for a field without an edit, so callers can
// pass an unchecked index.
dbaccess::TCBEdit* UpdateFormWindow::EditOf(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < edits_.size() ? edits_[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}

std::vector<QWidget*> UpdateFormWindow::ExitButtons() const { return {BtnSave, BtnClose, BtnSaveWithErrors}; }

// By now the focus widget is the one receiving the focus, which tells whether the user went to a
// button. The core gets that as toButton, and its outcome is applied in a fixed order: forced
// lookup, then trap, then moving on.
void UpdateFormWindow::FieldExit(int index) {
  QWidget* to = QApplication::focusWidget();
  bool toButton = false;
  for (QWidget* b : ExitButtons())
    if (b && b == to) toButton = true;
  FieldLeft(index);
  const ExitOutcome out = core_.FieldExit(index, toButton);
  if (dbaccess::TCBEdit* e = EditOf(index)) {
    if (out.ForcedLookup) {
      // The lookup opens as if the user pressed F2 in the edit.
      e->setFocus();
      // Posted rather than sent, so the key is handled only after this exit has finished; the
      // event queue owns the event.
      QCoreApplication::postEvent(e, new QKeyEvent(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier));
    } else if (out.Trapped) {
      // A hidden widget cannot take the focus, so the edit is shown first.
      e->show();
      e->setFocus();
    } else if (out.MoveOn) {
      focusNextChild();
    }
  }
}

void UpdateFormWindow::ShowTexts() {
  // Raised for the whole loop and lowered by the destructor, even on an exception, so that
  // OnChange ignores these writes.
  UpdateFormCore::Loading loading(core_);
  for (std::size_t i = 0; i < edits_.size() && i < core_.Fields.size(); ++i) {
    dbaccess::TCBEdit* e = edits_[i];
    if (!e) continue;
    const QString text = platform::fromAnsi(core_.Fields[i].Text);
    if (e->text() != text) e->setText(text);
  }
}

void UpdateFormWindow::ApplyColour(QWidget* edit, Colour colour) {
  // Colours hold red in the lowest byte: 0x0080FF gives red 255, green 128, blue 0. The two system
  // colours map to the application's normal edit background instead.
  const QColor base = colour == clWindow || colour == clBtnFace
                          ? QApplication::palette(edit).color(QPalette::Base)
                          : QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                                   static_cast<int>((colour >> 16) & 0xFF));
  // Every state change comes here for every edit: a palette set again
  // unchanged is resolved again for the edit all the same.
  QPalette p = edit->palette();
  const QBrush brush(base);
  // An edit without a palette of its own only inherits its colours, so it counts as different even
  // if they match. All three groups are compared because setColor below sets all three.
  bool same = edit->testAttribute(Qt::WA_SetPalette);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    same = same && p.isBrushSet(group, QPalette::Base) && p.brush(group, QPalette::Base) == brush;
  if (same) return;
  p.setColor(QPalette::Base, base);
  edit->setPalette(p);
}

// Brings the widgets in line with the core's state and can be called at any time. Edits become
// read-only rather than disabled, so they can still take the focus. The error timer is started and
// stopped here, but the popup timer is only stopped; KeyDown starts it.
void UpdateFormWindow::UpdateButtons() {
  const bool allowed = core_.UpdateAllowed();
  BtnSave->setVisible(allowed);
  BtnSave->setEnabled(core_.SaveEnabled());
  BtnClose->setText(QString::fromLatin1(core_.CloseCaption().c_str()));
  BtnSaveWithErrors->setVisible(core_.SaveWithErrorsVisible());
  BtnAudit->setEnabled(core_.AuditEnabled());
  for (std::size_t i = 0; i < edits_.size() && i < core_.Fields.size(); ++i) {
    if (!edits_[i]) continue;
    edits_[i]->setReadOnly(!allowed);
    ApplyColour(edits_[i], core_.Fields[i].Color);
  }
  if (core_.ErrorTimerEnabled && !FlashErrorTimer->isActive()) FlashErrorTimer->start();
  if (!core_.ErrorTimerEnabled && FlashErrorTimer->isActive()) FlashErrorTimer->stop();
  if (!core_.PopupTimerEnabled && FlashPopupTimer->isActive()) FlashPopupTimer->stop();
  // Runs last, so what it sets on the buttons stands over the settings made above.
  MemberButtons();
}

// Both saves leave the edit first, so its exit checks run (a date that does
// not read keeps the focus) before anything is stored.
bool UpdateFormWindow::LeaveEditFor(QWidget* button) {
  if (QApplication::focusWidget() == button) return true;
  button->setFocus();
  // Lets the pending exit of the edit run now; if its check traps the focus, the button no longer
  // has it and the save is dropped.
  QApplication::processEvents();
  return QApplication::focusWidget() == button || !isActiveWindow();
}

void UpdateFormWindow::BtnSaveClick() {
  if (LeaveEditFor(BtnSave)) Save(false);
}

void UpdateFormWindow::BtnSaveWithErrorsClick() {
  // The button shares its place with another and may be hidden; Save's takes the focus then.
  if (LeaveEditFor(BtnSaveWithErrors->isVisible() ? BtnSaveWithErrors : BtnSave)) Save(true);
}

void UpdateFormWindow::Save(bool withErrors) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SaveOutcome out;
  try {
    out = RunSave(withErrors);
  } catch (...) {
    // Override cursors stack, so each path out must restore exactly once, before the error travels
    // on or any focus moves.
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  if (out.Refused && out.FocusField >= 0) FocusErrorField(out.FocusField);
  UpdateButtons();
  // Only a written row closes the dialog; after a refusal or a write error it stays open for
  // correction.
  if (out.Saved) accept();
}

void UpdateFormWindow::FocusErrorField(int index) {
  if (dbaccess::TCBEdit* e = EditOf(index)) {
    // isVisible is also false when a parent, such as a page, is hidden; the focus then stays where
    // it is.
    if (!e->isVisible()) return;
    e->setFocus();
  }
}

void UpdateFormWindow::BtnAuditClick() {
  dbaccess::TCBTable& t = core_.Table();
  if (!t.IsOpen() || !t.ValidRecord()) return;
  const AuditFields a = core_.Member().Audit();
  core::gui::ShowAuditInformation(t.FieldAsString(a.UserField), t.FieldAsDate(a.AddDateField),
                             t.FieldAsDate(a.ChangeDateField), this);
}

void UpdateFormWindow::showEvent(QShowEvent* event) {
  platform::KeepTextsWhole(this);
  QDialog::showEvent(event);
  // Show events that arrive while the form is already showing must not activate it again;
  // hideEvent clears the flag for the next opening.
  if (showing_) return;
  showing_ = true;
  platform::guarded([this] {
    core_.Activate();
    ShowTexts();
    UpdateButtons();
    if (dbaccess::TCBEdit* first = EditOf(0)) first->setFocus();
  });
}

void UpdateFormWindow::closeEvent(QCloseEvent* event) {
  bool ok = true;
  platform::guarded([&] { ok = core_.CloseQuery(); });
  if (!ok) {
    event->ignore();
    UpdateButtons();
    return;
  }
  FlashErrorTimer->stop();
  FlashPopupTimer->stop();
  // The dialog's own close handling ends the modal loop through reject().
  inCloseEvent_ = true;
  QDialog::closeEvent(event);
  inCloseEvent_ = false;
  if (!event->isAccepted()) {
    // The dialog stayed open after all, so Closing is taken back, as it suppresses auto-tab;
    // UpdateButtons restarts the error timer if it is still enabled.
    core_.Closing = false;
    UpdateButtons();
  }
}

void UpdateFormWindow::hideEvent(QHideEvent* event) {
  showing_ = false;
  QDialog::hideEvent(event);
}

// Every way out passes the close query once; inside it, reject() only ends
// the modal loop.
void UpdateFormWindow::reject() {
  if (core_.Saved || inCloseEvent_) return QDialog::reject();
  close();
}

// Sees keys before the focused widget does; true means the key is used up. The index stays -1 when
// the focus is not on a bound edit.
bool UpdateFormWindow::KeyDown(QKeyEvent& e) {
  const int key = e.key();
  const Qt::KeyboardModifiers mods = e.modifiers();
  QWidget* focus = QApplication::focusWidget();
  int index = -1;
  for (std::size_t i = 0; i < edits_.size(); ++i)
    if (edits_[i] && edits_[i] == focus) index = static_cast<int>(i);
  // Has to come before the plain F2 test, which ignores modifiers and would catch Alt+F2 as well.
  if (key == Qt::Key_F2 && (mods & Qt::AltModifier)) {
    if (core_.PopupTimerEnabled) {
      core_.StopPopupFlash();
    } else {
      core_.PopupTimerEnabled = true;
      FlashPopupTimer->start();
    }
    return true;
  }
  if (key == Qt::Key_F2) {
    if (index >= 0) {
      QMenu* menu = core::gui::PopupMenuOf(focus);
      if (menu && menu != core::gui::EditPopupMenu())
        core::gui::ShowPopupMenu(focus, menu, focus->mapToGlobal(QPoint(focus->width() / 2, focus->height())));
    }
    return true;
  }
  if (key == Qt::Key_F3 && (mods & Qt::AltModifier)) {
    // With the focus outside the bound edits the reference is empty, and the clipboard is then set
    // to an empty text.
    QApplication::clipboard()->setText(platform::fromAnsi(core_.FieldReference(index)));
    return true;
  }
  if (key == Qt::Key_Escape) {
    // Esc belongs to the flashing and goes no further; Close and Alt+C close.
    core_.StopPopupFlash();
    core_.StopErrorFlash();
    UpdateButtons();
    return true;
  }
  // Enter works like Tab, except in a multi-line edit, where it starts a new line, and on a push
  // button, which handles the key itself.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !qobject_cast<QPlainTextEdit*>(focus) &&
      !qobject_cast<QPushButton*>(focus)) {
    focusNextChild();
    return true;
  }
  return false;
}

}  // namespace reference::parties::frame
