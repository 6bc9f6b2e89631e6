#include "shell/mainwindow/hint_hide_pause.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace shell {

HintHidePause::HintHidePause(int milliseconds, QObject* parent) : QObject(parent), milliseconds_(milliseconds) {}

bool HintHidePause::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip || milliseconds_ <= 0) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // A widget without a tip of its own (an item view's viewport) keeps its
  // handling; the event then goes on to its parent, and comes here again.
  if (!widget || widget->toolTip().isEmpty()) return false;
  const auto& help = static_cast<QHelpEvent&>(*event);
  QToolTip::showText(help.globalPos(), widget->toolTip(), widget, QRect(), milliseconds_);
  return true;
}

void ApplyHintHidePause(int milliseconds, QObject* owner) {
  if (milliseconds <= 0 || !qApp) return;
  qApp->installEventFilter(new HintHidePause(milliseconds, owner));
}

}  // namespace shell
