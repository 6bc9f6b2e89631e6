/*
 * Turns F2 and the context-menu request on a control into a run of its lookup. For a trigger menu,
 * the key filter and the request handler only pop the menu up; the lookup runs from the menu's
 * aboutToShow, so both ways in share one path. AttachLookupKey has no menu and runs its callback
 * straight from the filter. Filters and menus are children of their control, so Qt deletes them
 * with it.
 */
#include "claims/institutional/lookups/qt/lookup_triggers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include "claims/framework/qt/lookup_menu.h"
#include "claims/framework/qt/qt_form_view.h"
#include "core/forms/control_tag.h"

namespace claims::institutional::lookups::qt {
namespace {

// F2 without modifiers opens the control's menu (the form's key table sees
// the key first and may take it itself).
class F2Filter : public QObject {
 public:
  F2Filter(QWidget* control, QMenu* menu) : QObject(control), menu_(menu) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier) return false;
    // The popup's result decides whether the key is consumed. The cast holds because the filter is
    // only installed on a QWidget.
    return framework::qt::PopupLookupMenu(*menu_, static_cast<QWidget*>(watched));
  }

 private:
  QMenu* menu_;
};

// F2 without modifiers runs the lookup directly.
class F2Key : public QObject {
 public:
  F2Key(QWidget* control, std::function<void()> run) : QObject(control), run_(std::move(run)) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier) return false;
    if (run_) run_();
    // The key is consumed even when run_ is empty.
    return true;
  }

 private:
  std::function<void()> run_;
};

}  // namespace

void AttachLookupKey(QWidget* control, std::function<void()> run) {
  if (control != nullptr) control->installEventFilter(new F2Key(control, std::move(run)));
}

QMenu* AttachLookupTrigger(QWidget* control, const std::string& name, RunLookup run) {
  if (control == nullptr) return nullptr;
  auto* menu = new QMenu(control);
  menu->setObjectName("PopupEventHook");
  // With this policy Qt emits customContextMenuRequested for the right button and the menu key
  // alike, in place of the widget's own menu.
  control->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(control, &QWidget::customContextMenuRequested, menu,
                   [control, menu](const QPoint&) { framework::qt::PopupLookupMenu(*menu, control); });
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, name, run] {
    // The empty menu closes again once the lookup is done.
    QTimer::singleShot(0, menu, &QMenu::hide);
    if (run) run(name);
  });
  control->installEventFilter(new F2Filter(control, menu));
  return menu;
}

void AttachLookupTriggers(framework::qt::QtFormView& view, const framework::ControlTable& table, RunLookup run) {
  for (const framework::ControlSpec& spec : table.controls()) {
    // A value of 0 means no lookup kind, so the control keeps its normal keys and menu.
    if (core::forms::GetControlTagValue(spec.tag, core::forms::tsLookupKind) == 0) continue;
    AttachLookupTrigger(view.widget(spec.name), spec.name, run);
  }
}

}  // namespace claims::institutional::lookups::qt
