#include "platform/qtgui/form_events.h"

#include "platform/qtgui/guarded.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform {

FormEvents::FormEvents(QWidget* form) : QObject(form), form_(form) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
    qApp->installEventFilter(this);
}

FormEvents::~FormEvents() { qApp->removeEventFilter(this); }

void FormEvents::setOnEnter(QWidget* control, std::function<void()> handler) {
    onEnter_[control] = std::move(handler);
}

void FormEvents::setOnExit(QWidget* control, std::function<void()> handler) {
    onExit_[control] = std::move(handler);
}

// The focused widget may be an inner part of a control (the edit of a combo
// box); the events belong to the nearest ancestor that has handlers.
QWidget* FormEvents::controlOf(QWidget* widget) const {
    for (QWidget* w = widget; w && w != form_; w = w->parentWidget())
        if (onEnter_.count(w) || onExit_.count(w)) return w;
    return widget;
}

void FormEvents::focusChanged(QWidget* now) {
    // A form may be a panel of a window (a grid of lines): its controls are
    // left for any other control of that window.
    if (!now || now->window() != form_->window()) return;  // popup, box or other window: no exit
    QWidget* control = controlOf(now);
    if (control == active_) return;
    QWidget* old = active_;
    active_ = control;
    if (old) {
        auto exit = onExit_.find(old);
        if (exit != onExit_.end() && exit->second) guarded(exit->second);
    }
    // The exit handler may have moved the focus on; that move has run its own events.
    if (active_ != control) return;
    auto enter = onEnter_.find(control);
    if (enter != onEnter_.end() && enter->second) guarded(enter->second);
}

bool FormEvents::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !keyPreview_ || !onKeyDown_) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != form_) return false;
    // A key the control leaves climbs to its parents; the form previews it once.
    QWidget* focus = QApplication::focusWidget();
    if (widget != (focus && focus->window() == form_ ? focus : form_)) return false;
    bool used = false;
    guarded([&] { used = onKeyDown_(*static_cast<QKeyEvent*>(event)); });
    return used;
}

}  // namespace platform
