/*
 * Builds the advanced filter dialog from the claim type's control table and forwards its events to
 * an AdvancedFilterForm, which holds the rules. Widgets are reached by control name through view_,
 * so NameOf and Control translate between the two. LoadCriteria fills the form, accept lets OK
 * through when the form's checks pass, and Criteria reads the result back. Menus, F2 and right
 * clicks lead to the form's lookups, and after each of these SyncFlashTimer brings the timer in
 * line with the form's flashing state.
 */
#include "claims/operations/list/qt/advanced_filter_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "claims/framework/qt/form_builder.h"
#include "claims/framework/qt/lookup_menu.h"
#include "claims/framework/qt/qt_form_view.h"
#include "claims/operations/list/advanced/advanced_filter_checks.h"
#include "claims/operations/list/advanced/advanced_filter_controls.h"
#include "claims/operations/list/advanced/advanced_filter_form.h"
#include "core/core_state.h"
#include "core/forms/lookup_tables.h"
#include "core/gui/form_controls.h"
#include "core/gui/lookup_menus.h"
#include "core/maintenance/client_sync.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/controls/cb_edit.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace claims::operations::list::qt {

namespace {

using advanced::AdvancedFilterControls;
using advanced::AdvancedFilterForm;

// A function-local static is created on first use, so SetExec works however early it is called.
std::function<int(AdvancedFilterDialog&)>& ExecHook() {
  static std::function<int(AdvancedFilterDialog&)> exec;
  return exec;
}

advanced::AdvancedFilterSettings SettingsFor(bool professional) {
  const core::Settings& s = core::settings();
  advanced::AdvancedFilterSettings settings;
  settings.altStatusEnabled = professional ? s.Enable1500AltStatusClaimFreeze : s.EnableUB92AltStatusClaimFreeze;
  settings.flash = edits::FlashSettings::FromCore(core::core());
  return settings;
}

}  // namespace

void AdvancedFilterDialog::SetExec(std::function<int(AdvancedFilterDialog&)> exec) { ExecHook() = std::move(exec); }

int AdvancedFilterDialog::Exec() { return ExecHook() ? ExecHook()(*this) : exec(); }

AdvancedFilterDialog::AdvancedFilterDialog(bool professional, advanced::AdvancedFilterLookups& lookups,
                                           QWidget* parent)
    : QDialog(parent) {
  const std::string_view formName = advanced::AdvancedFilterFormName(professional);
  setObjectName(QString::fromLatin1(formName.data(), static_cast<qsizetype>(formName.size())));
  setWindowTitle(QStringLiteral("Advanced Claim List Filter Criteria"));
  setProperty("HelpContext", 7);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  grpCriteria = new QGroupBox(QStringLiteral(" Enter Filter Criteria  (press <F2> for lookup on most fields) "), this);
  grpCriteria->setObjectName(QString::fromLatin1(advanced::kCriteriaGroup.data()));
  const framework::ControlTable& table = AdvancedFilterControls(professional);
  framework::qt::BuiltForm built = framework::qt::BuildFormWidgets(*grpCriteria, table, framework::qt::FormBinding{});

  // The scroll bar is made by hand and is not part of the control table, so its range, value and
  // enabled state are kept in step with the age edit by this class.
  CSelUnpaidAgeUpDown = new QScrollBar(Qt::Vertical, grpCriteria);
  CSelUnpaidAgeUpDown->setObjectName(QStringLiteral("CSelUnpaidAgeUpDown"));
  CSelUnpaidAgeUpDown->setRange(0, 9999);
  CSelUnpaidAgeUpDown->setSingleStep(5);
  CSelUnpaidAgeUpDown->setPageStep(5);
  CSelUnpaidAgeUpDown->setInvertedAppearance(true);  // the upper arrow counts up
  CSelUnpaidAgeUpDown->setFixedSize(16, 22);
  // Shares the age edit's grid row, in column 2; if the table has no such control the bar is never
  // put in the layout.
  if (const framework::ControlSpec* age = table.find(advanced::kUnpaidAge))
    static_cast<QGridLayout*>(grpCriteria->layout())->addWidget(CSelUnpaidAgeUpDown, age->place.row, 2);

  const struct {
    QPushButton** button;
    const char* name;
    const char* caption;
  } kButtons[] = {{&BtnOK, "BtnOK", "OK"}, {&BtnCancel, "BtnCancel", "Cancel"}, {&BtnClear, "BtnClear", "&Clear"}};
  for (const auto& b : kButtons) {
    *b.button = new QPushButton(QString::fromLatin1(b.caption), this);
    (*b.button)->setObjectName(QString::fromLatin1(b.name));
    (*b.button)->setAutoDefault(false);
  }
  // Auto-default is off for the three buttons, so Enter keeps going to OK even when the focus is
  // on another button.
  BtnOK->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnClear);
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grpCriteria);
  layout->addLayout(buttons);
  // The dialog takes the layout's preferred size and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  FlashPopupTimer = new QTimer(this);
  FlashPopupTimer->setObjectName(QStringLiteral("FlashPopupTimer"));
  FlashPopupTimer->setInterval(500);
  PopupEventHook = new QMenu(this);
  PopupEventHook->setObjectName(QStringLiteral("PopupEventHook"));

  // The form is given a reference to the view, so the view is made first. Members are destroyed in
  // reverse order of declaration, which ends the form before the view.
  view_ = std::make_unique<framework::qt::QtFormView>(*grpCriteria, std::move(built));
  form_ = std::make_unique<AdvancedFilterForm>(professional, *view_, lookups, SettingsFor(professional));

  connect(BtnOK, &QPushButton::clicked, this, platform::guardedAction([this] { accept(); }));
  connect(BtnCancel, &QPushButton::clicked, this, platform::guardedAction([this] { reject(); }));
  connect(BtnClear, &QPushButton::clicked, this, platform::guardedAction([this] { form_->Clear(); }));
  connect(FlashPopupTimer, &QTimer::timeout, this, platform::guardedAction([this] { form_->FlashTick(); }));
  // Uses actionTriggered, which reports user steps and drags but not setValue calls, so a typed
  // age does not come back through here. From 30, one step up writes 35 to the edit.
  connect(CSelUnpaidAgeUpDown, &QScrollBar::actionTriggered, this, platform::guardedSlot([this](int) {
            // The position has not moved yet when the action is reported.
            view_->setValue(advanced::kUnpaidAge, std::to_string(CSelUnpaidAgeUpDown->sliderPosition()));
          }));

  events_ = new platform::FormEvents(this);
  events_->setKeyPreview(true);
  events_->setOnKeyDown([this](QKeyEvent& e) {
    bool used = false;
    platform::guarded([&] { used = KeyDown(e); });
    return used;
  });

  // AttachMenus and WireEdits look up widgets through view_ and ask form_ for the claim type, so
  // both must exist by now. LoadCriteria can run only after construction, when the edits' handlers
  // are in place.
  form_->Create();
  AttachMenus();
  WireEdits();
}

// Stops the timer while form_ still exists: the timer is a child object and outlives the members,
// and its tick calls into the form. The menus are freed while the dialog's widgets are still
// there.
AdvancedFilterDialog::~AdvancedFilterDialog() {
  FlashPopupTimer->stop();
  core::gui::FreeLookupPopupMenus(this);
}

// The two classes differ only in the flag they pass on, which selects the form name, the control
// table and the alternate status setting.
std::unique_ptr<AdvancedFilterDialog> CreateAdvancedFilterDialog(bool professional,
                                                                 advanced::AdvancedFilterLookups& lookups,
                                                                 QWidget* parent) {
  if (professional) return std::make_unique<Tfrm1500AdvSelect>(lookups, parent);
  return std::make_unique<TfrmUB92AdvSelect>(lookups, parent);
}

QWidget* AdvancedFilterDialog::Control(std::string_view name) const { return view_->widget(name); }

// An object name alone does not prove that a widget belongs to the form, so the view must return
// this very widget for it. Null and foreign widgets, such as a focus in another window, give an
// empty name.
std::string AdvancedFilterDialog::NameOf(const QWidget* control) const {
  if (!control) return {};
  const std::string name = control->objectName().toStdString();
  return view_->widget(name) == control ? name : std::string();
}

// Gives the edits their menus in two passes: first the lists from the lookup tables, then the hook
// menu on controls whose lookup is a selection dialog. The second pass replaces what the first one
// set on those controls.
void AdvancedFilterDialog::AttachMenus() {
  const bool professional = form_->Professional();
  try {
    core::gui::AttachLookupLists(
        this, std::string(advanced::AdvancedFilterFormName(professional)), core::kMainDataBaseName,
        core::forms::SharedLookupDatabaseName(core::IsClientInstall(core::core())), core::gui::ShowPopupMenu,
        [this](QWidget* control, const std::string& caption) {
          form_->ListValueChosen(NameOf(control), caption);
          SyncFlashTimer();
        });
  } catch (const std::exception&) {
    // No lookup table: the edits keep the shared edit menu only.
    core::gui::AttachEditPopupMenu(this);
  }
  std::vector<std::string> popups;
  for (const framework::ControlSpec& spec : AdvancedFilterControls(professional).controls()) {
    QWidget* w = view_->widget(spec.name);
    if (!w) continue;
    if (AdvancedFilterForm::LookupKindOf(professional, spec.name) != 0) {
      // PopupEventHook serves as a marker and is not shown from here: KeyDown recognises it and
      // calls Lookup instead. The custom context menu policy makes a right click take the same
      // way.
      core::gui::SetPopupMenu(w, PopupEventHook);
      w->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(w, &QWidget::customContextMenuRequested, this, platform::guardedSlot([this, w](const QPoint&) { Lookup(w); }));
    }
    // Tested after the hook is set, so both list and dialog lookups are reported to the form,
    // while controls with just the shared edit menu are left out.
    const QMenu* menu = core::gui::PopupMenuOf(w);
    if (menu && menu != core::gui::EditPopupMenu()) popups.push_back(spec.name);
  }
  form_->SetPopupControls(std::move(popups));
}

// Connects each TCBEdit of the table to the form's Changed, Enter and Exit; controls of other
// kinds are skipped.
void AdvancedFilterDialog::WireEdits() {
  for (const framework::ControlSpec& spec : AdvancedFilterControls(form_->Professional()).controls()) {
    auto* edit = dynamic_cast<dbaccess::TCBEdit*>(view_->widget(spec.name));
    if (!edit) continue;
    const std::string name = spec.name;
    edit->OnChange = [this, name](dbaccess::TCBEdit* e) {
      if (name == advanced::kUnpaidAge) {
        // Moves the bar to the typed age. Text that gives no number leaves it where it was, and
        // the bar's range limits the rest: for 12000 the edit keeps its text and the bar stops at
        // 9999.
        if (const auto days = advanced::ReadWholeNumber(platform::toAnsi(e->text()))) {
          const QSignalBlocker quiet(CSelUnpaidAgeUpDown);
          CSelUnpaidAgeUpDown->setValue(static_cast<int>(*days));
        }
      }
      // Changed comes first so that the form hears of every change, including those made by code.
      // The focus test keeps such changes from moving the focus to the next control.
      if (form_->Changed(name) && e->hasFocus() && core::gui::ShouldAutoTab(e)) focusNextChild();
    };
    events_->setOnEnter(edit, [this, name, edit] {
      platform::guarded([&] {
        // Enter decides whether the text gets selected. The timer is tied to the edit, so the
        // selection is dropped if the edit is destroyed first.
        if (!form_->Enter(name)) return;
        // After the click that brought the focus has placed the caret.
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
      });
    });
    events_->setOnExit(edit, [this, name] { platform::guarded([&] { form_->Exit(name); }); });
  }
}

void AdvancedFilterDialog::LoadCriteria(const ClaimListAdvancedCriteria& criteria, bool unpaidAgeEnabled) {
  form_->Load(criteria, unpaidAgeEnabled);
  CSelUnpaidAgeUpDown->setEnabled(unpaidAgeEnabled);
}

ClaimListAdvancedCriteria AdvancedFilterDialog::Criteria() const { return form_->Read(); }

// Criteria that fail the checks keep the dialog open, and Exec then does not return Accepted for
// them. Cancel goes through reject and skips the checks.
void AdvancedFilterDialog::accept() {
  if (form_->CheckOnOk()) QDialog::accept();
}

void AdvancedFilterDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once, but Activate runs on the first show only. The flag is
  // set beforehand, so a failing Activate is not repeated either.
  if (activated_) return;
  activated_ = true;
  platform::guarded([this] { form_->Activate(); });
}

void AdvancedFilterDialog::Lookup(QWidget* control) {
  form_->Lookup(NameOf(control));
  SyncFlashTimer();
}

// The form decides whether to flash and the timer follows, so this must run after each call that
// may change that state. A running timer is left alone, because starting it again would restart
// its 500 ms interval.
void AdvancedFilterDialog::SyncFlashTimer() {
  if (form_->Flashing() && !FlashPopupTimer->isActive()) FlashPopupTimer->start();
  if (!form_->Flashing() && FlashPopupTimer->isActive()) FlashPopupTimer->stop();
}

// Returns true for keys that are used up here. The name is empty when the focus is null or outside
// the form, and the branches below rely on that before they touch the focus widget.
bool AdvancedFilterDialog::KeyDown(QKeyEvent& e) {
  const int key = e.key();
  const bool alt = e.modifiers() & Qt::AltModifier;
  QWidget* focus = QApplication::focusWidget();
  const std::string name = NameOf(focus);
  // Must come before the plain F2 test, which does not look at Alt and would take this key as a
  // lookup.
  if (key == Qt::Key_F2 && alt) {
    form_->ToggleFlash();
    SyncFlashTimer();
    return true;
  }
  if (key == Qt::Key_F2) {
    QMenu* menu = name.empty() ? nullptr : core::gui::PopupMenuOf(focus);
    // F2 opens a lookup only on a visible edit with a menu of its own. In the other cases nothing
    // opens, but the key still counts as used.
    if (menu && menu != core::gui::EditPopupMenu() && focus->isVisible() && dynamic_cast<dbaccess::TCBEdit*>(focus)) {
      if (menu == PopupEventHook)
        Lookup(focus);
      else
        core::gui::ShowPopupMenu(focus, menu, framework::qt::LookupMenuPoint(*focus));
    }
    return true;
  }
  // Copies the form's reference for the focused field. A field without one clears the clipboard,
  // so no earlier text is pasted by mistake; F3 without Alt passes through.
  if (key == Qt::Key_F3 && alt) {
    const std::string reference = form_->FieldReference(name);
    if (reference.empty())
      QApplication::clipboard()->clear();
    else
      QApplication::clipboard()->setText(platform::fromAnsi(reference));
    return true;
  }
  // Returning true keeps the key from QDialog, which would otherwise reject the dialog on Esc.
  if (key == Qt::Key_Escape) {
    // Esc only stops the flashing; Cancel closes.
    form_->StopFlash();
    SyncFlashTimer();
    return true;
  }
  return false;
}

}  // namespace claims::operations::list::qt
