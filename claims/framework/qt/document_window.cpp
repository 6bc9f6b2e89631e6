/*
 * Gives a claim form's dialog its Qt side: control events, page clicks, timers, lookup menus,
 * frames and window ports are wired here and passed on to the form through form_. AttachForm sets
 * that pointer, so it has to run before a wired event can fire. The other setup methods walk the
 * control table and fetch each widget by name from the view, passing over names that have none.
 * FinishWindow applies the settings and hints once the widgets exist.
 */
#include "claims/framework/qt/document_window.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <exception>
#include <memory>

#include "claims/framework/qt/form_focus.h"
#include "claims/framework/qt/qt_form_view.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "core/forms/lookup_tables.h"
#include "core/gui/form_controls.h"
#include "core/gui/lookup_menus.h"
#include "core/gui/small_windows.h"
#include "core/maintenance/client_sync.h"
#include "core/settings.h"
#include "core/sharedtables/shared_tables.h"
#include "edits/forms/edit_error_list.h"

namespace claims::framework::qt {

namespace {

constexpr int kFlashMs = 500;

// The timer is returned stopped, and belongs to owner, which deletes it.
QTimer* FlashTimer(QObject& owner, const char* name) {
  auto* t = new QTimer(&owner);
  t->setObjectName(QString::fromLatin1(name));
  t->setInterval(kFlashMs);
  return t;
}

}  // namespace

DocumentWindow::DocumentWindow(QWidget* parent)
    : QDialog(parent),
      flashPopupTimer_(FlashTimer(*this, "FlashPopupTimer")),
      flashErrorTimer_(FlashTimer(*this, "FlashErrorTimer")) {}

// Only the address is kept, so the form must outlive the events wired here. Call it once: a
// further call would connect the timers again and run each tick twice.
void DocumentWindow::AttachForm(DocumentHostForm& form) {
  form_ = &form;
  connect(flashPopupTimer_, &QTimer::timeout, this, [this] { form_->FlashPopupTimerTimer(); });
  connect(flashErrorTimer_, &QTimer::timeout, this, [this] { form_->FlashErrorTimerTimer(); });
}

void DocumentWindow::ConnectControlEvents(const ControlTable& table, QtFormView& view, FormFocus& focus,
                                          bool comboBoxes) {
  for (const ControlSpec& spec : table.controls()) {
    QWidget* w = view.widget(spec.name);
    if (!w) continue;
    // Each handler takes its own copy of the name and so does not depend on the table staying
    // alive.
    const std::string name = spec.name;
    if ((comboBoxes && spec.cls == ControlClass::ComboBox) || IsDataClass(spec.cls)) {
      focus.setHandlers(w, [this, name] { form_->ControlEvent(name, ControlEvent::Enter); },
                        [this, name] { form_->ControlEvent(name, ControlEvent::Exit); });
      // textEdited comes from the user's typing and not from setText, so filling the form raises
      // no Change event.
      if (auto* e = qobject_cast<QLineEdit*>(w))
        connect(e, &QLineEdit::textEdited, this, [this, name] { form_->ControlEvent(name, ControlEvent::Change); });
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
      // In a dialog, push buttons are auto-default and Enter would click one of them; with this
      // off, Enter is left to the default button that FinishWindow may set.
      b->setAutoDefault(false);
      connect(b, &QPushButton::clicked, this, [this, name] { form_->ControlEvent(name, ControlEvent::Click); });
    }
  }
  focus.events().setKeyPreview(true);
  focus.events().setOnKeyDown([this](QKeyEvent& e) { return form_->FormShortCut(FormKeyOf(e)); });
}

// Calls changing while the old page is still current and changed after the switch. A page change
// with no tab click before it, such as one made by code, calls neither. From page 0, a click on
// tab 2 runs changing and sets the flag; currentChanged then runs changed and clears it.
void DocumentWindow::ConnectPageClicks(QTabWidget* pages, std::function<void()> changing,
                                       std::function<void()> changed) {
  if (!pages) return;
  // Shared by both handlers, so it lives as long as their connections.
  auto clicked = std::make_shared<bool>(false);
  connect(pages->tabBar(), &QTabBar::tabBarClicked, this, [pages, clicked, changing](int index) {
    // The index is -1 for a click beside the tabs; a click on the current tab switches nothing and
    // must not leave the flag set.
    if (index < 0 || index == pages->currentIndex()) return;
    changing();
    *clicked = true;
  });
  connect(pages, &QTabWidget::currentChanged, this, [clicked, changed](int) {
    if (std::exchange(*clicked, false)) changed();
  });
}

void DocumentWindow::AttachSiteLookupLists(core::Core& core,
                                           const std::function<void(QWidget*, QMenu*, const QPoint&)>& popup,
                                           const std::function<void(QWidget*, const std::string&)>& pick) {
  try {
    core::gui::AttachLookupLists(this, objectName().toStdString(), core::kMainDataBaseName,
                                 core::forms::SharedLookupDatabaseName(core::IsClientInstall(core)), popup, pick);
  } catch (const std::exception&) {
    // No lookup table: the edits keep their edit menus only.
  }
}

// Gives the controls with a lookup kind in their tag one shared, empty menu, which the window
// owns. With keepLists a control that already has a menu of its own keeps it, so the lookup lists
// must be attached before this runs.
QMenu* DocumentWindow::HookLookupKinds(const ControlTable& table, const QtFormView& view, bool keepLists,
                                       const std::function<void(QWidget*, const std::string&)>& onRequest) {
  auto* hook = new QMenu(this);
  hook->setObjectName(QStringLiteral("PopupEventHook"));
  for (const ControlSpec& spec : table.controls()) {
    QWidget* w = view.widget(spec.name);
    if (!w || core::forms::GetControlTagValue(spec.tag, core::forms::tsLookupKind) == 0) continue;
    if (keepLists && core::gui::PopupMenuOf(w) && core::gui::PopupMenuOf(w) != core::gui::EditPopupMenu()) continue;
    core::gui::SetPopupMenu(w, hook);
    if (!onRequest) continue;
    const std::string name = spec.name;
    // Under this policy Qt emits customContextMenuRequested instead of opening a menu itself,
    // which lets onRequest decide what appears.
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this, [w, name, onRequest](const QPoint&) { onRequest(w, name); });
  }
  return hook;
}

void DocumentWindow::FramePanels(const ControlTable& table, const QtFormView& view) {
  for (const ControlSpec& spec : table.controls()) {
    if (spec.cls != ControlClass::Panel) continue;
    QWidget* panel = view.widget(spec.name);
    QWidget* parent = panel ? panel->parentWidget() : nullptr;
    auto* grid = parent ? qobject_cast<QGridLayout*>(parent->layout()) : nullptr;
    const int index = grid ? grid->indexOf(panel) : -1;
    if (index < 0) continue;
    // The name is tested before the caption, so a ScrollBox panel goes into a scroll area and its
    // caption draws no frame.
    if (spec.name.rfind("ScrollBox", 0) == 0) {
      int row = 0, column = 0, rows = 1, columns = 1;
      // The place must be read before removeWidget, after which the index no longer stands for the
      // panel.
      grid->getItemPosition(index, &row, &column, &rows, &columns);
      auto* area = new QScrollArea;
      area->setObjectName(QString::fromStdString(spec.name) + QStringLiteral("Area"));
      area->setWidgetResizable(true);
      area->setFrameShape(QFrame::NoFrame);
      grid->removeWidget(panel);
      // Gives the spare height to a row past the last one, so the fields stay together at the top:
      // with 5 rows, 0 to 4, the stretch goes to row 5.
      if (auto* inner = qobject_cast<QGridLayout*>(panel->layout())) inner->setRowStretch(inner->rowCount(), 1);
      area->setWidget(panel);
      grid->addWidget(area, row, column, rows, columns);
    } else if (!spec.caption.empty()) {
      FrameInGroupBox(panel, QString::fromStdString(spec.caption));
    }
  }
}

// The ports keep references to this window and to view, so both must outlive p.
void DocumentWindow::ConnectDocumentPorts(DocumentPorts& p, const QtFormView& view) {
  p.setClipboardText = [](const std::string& text) { QApplication::clipboard()->setText(QString::fromStdString(text)); };
  p.shouldAutoTab = [&view](std::string_view control) {
    QWidget* w = view.widget(control);
    return w && core::gui::ShouldAutoTab(w);
  };
  // Names the controls with a menu of their own; the shared edit menu does not count.
  p.popupControls = [&view] {
    std::vector<std::string> out;
    for (const auto& [name, w] : view.built().controls)
      if (QMenu* m = core::gui::PopupMenuOf(w); m && m != core::gui::EditPopupMenu()) out.push_back(name);
    return out;
  };
  p.runPopupTimer = [this](bool on) { on ? flashPopupTimer_->start() : flashPopupTimer_->stop(); };
  p.runErrorTimer = [this](bool on) { on ? flashErrorTimer_->start() : flashErrorTimer_->stop(); };
  p.showEditErrorList = [this](const edits::TEditValidationList& list) { return edits::ShowEditErrorList(list, this); };
  p.showAudit = [this](const std::string& user, double added, double changed) {
    core::gui::ShowAuditInformation(user, added, changed, this);
  };
  // The zero timer runs Close from the event loop, after the handler that asked for it has
  // returned. With the window as context, the call is dropped if the window is destroyed first.
  p.postClose = [this] { QTimer::singleShot(0, this, [this] { form_->Close(); }); };
}

void DocumentWindow::FinishWindow(const core::Settings& settings, QtFormView& view) {
  if (auto* save = qobject_cast<QPushButton*>(view.widget("BtnSave")); save && settings.EnterKeySavesClaim)
    save->setDefault(true);
  try {
    core::gui::ApplyFieldHints(this);
  } catch (const std::exception&) {
    // Without the hint table the form shows no hints; it still opens.
  }
  // Has to follow ApplyFieldHints, or the hints would come back. It blanks the tool tips of all
  // child widgets, wherever they were set.
  if (!settings.ShowClaimFormControlHints)
    for (QWidget* w : findChildren<QWidget*>()) w->setToolTip(QString());
  // The pages scroll when the screen is smaller than they are; the buttons
  // below them stay in view.
  ScrollInPlace(view.widget("PageControl1"));
}

// A tick reaches the form through form_, so stop the timers before the form goes away.
void DocumentWindow::StopTimers() {
  flashPopupTimer_->stop();
  flashErrorTimer_->stop();
}

void DocumentWindow::closeEvent(QCloseEvent* event) { CloseByForm(*event, closing_, *form_); }

void PopupOnReachableControl(QWidget* control, QMenu* menu, const QPoint& at) {
  if (!control->isVisible() || !control->isEnabled()) return;
  control->setFocus();
  // setFocus may not hold, for instance when a focus handler moves the focus on, so the menu opens
  // only if the control really has it.
  if (QApplication::focusWidget() == control) core::gui::ShowPopupMenu(control, menu, at);
}

// Returns true only when a menu was opened; no menu, an empty one and the shared edit menu give
// false. popup does not wait for a choice. A control 120 wide and 24 high gets its menu at (60,
// 24), its lower middle.
bool PopupOwnLookupMenu(QWidget* w) {
  QMenu* menu = w ? core::gui::PopupMenuOf(w) : nullptr;
  if (!menu || menu == core::gui::EditPopupMenu() || menu->isEmpty()) return false;
  menu->popup(w->mapToGlobal(QPoint(w->width() / 2, w->height())));
  return true;
}

// Puts a group box into the panel's grid cell, with the same spans, and the panel inside it. A
// null panel, or one not placed in its parent's grid, is left alone and gives false.
bool FrameInGroupBox(QWidget* panel, const QString& caption) {
  auto* grid = panel && panel->parentWidget() ? qobject_cast<QGridLayout*>(panel->parentWidget()->layout()) : nullptr;
  const int index = grid ? grid->indexOf(panel) : -1;
  if (index < 0) return false;
  int row = 0, column = 0, rows = 1, columns = 1;
  grid->getItemPosition(index, &row, &column, &rows, &columns);
  auto* box = new QGroupBox(caption);
  // Named after the panel, so "Panel1" gets "Panel1Box" and the panel can still be found by its
  // own name.
  box->setObjectName(panel->objectName() + QStringLiteral("Box"));
  grid->removeWidget(panel);
  auto* inside = new QGridLayout(box);
  inside->setContentsMargins(4, 4, 4, 4);
  inside->addWidget(panel, 0, 0);
  grid->addWidget(box, row, column, rows, columns);
  return true;
}

}  // namespace claims::framework::qt
