/*
 * Drives the presenter's two flash steps from Qt timers. A tick calls into the presenter, the
 * presenter reports a change through TimersChanged, and that hook, like a show or hide of the
 * form, ends in Sync, which sets both timers to the wanted state. The hooks capture this object,
 * so the destructor takes them out of the presenter.
 */
#include "claims/framework/qt/error_flash_timers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "claims/framework/error_presenter.h"
#include "platform/qtgui/guarded.h"

namespace claims::framework {

namespace {

QTimer* MakeTimer(QObject* owner, const char* name) {
  auto* t = new QTimer(owner);
  t->setObjectName(QString::fromLatin1(name));
  t->setInterval(500);
  return t;
}

}  // namespace

ErrorFlashTimers::ErrorFlashTimers(ErrorPresenter& presenter, QWidget& form)
    : QObject(&form),
      FlashErrorTimer(MakeTimer(this, "FlashErrorTimer")),
      FlashPopupTimer(MakeTimer(this, "FlashPopupTimer")),
      presenter_(presenter),
      form_(form) {
  connect(FlashErrorTimer, &QTimer::timeout, this,
          platform::guardedAction([this] { presenter_.FlashErrorTimerTimer(); }));
  connect(FlashPopupTimer, &QTimer::timeout, this,
          platform::guardedAction([this] { presenter_.FlashPopupTimerTimer(); }));
  presenter_.TimersChanged = [this] { Sync(); };
  // Painting only; a key or click waiting now is the user's next command.
  presenter_.LetPaint = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
  form_.installEventFilter(this);
  // The form may already be shown and the presenter already flashing, and then no event would
  // bring the first start.
  Sync();
}

ErrorFlashTimers::~ErrorFlashTimers() {
  form_.removeEventFilter(this);
  presenter_.TimersChanged = nullptr;
  presenter_.LetPaint = nullptr;
}

void ErrorFlashTimers::Sync() {
  const bool shown = form_.isVisible();
  // Touches a timer only when its state differs: start() on a running QTimer begins its interval
  // anew, so repeated calls of Sync would keep putting the tick off.
  const auto set = [](QTimer* t, bool on) {
    if (on && !t->isActive()) t->start();
    if (!on && t->isActive()) t->stop();
  };
  set(FlashErrorTimer, shown && presenter_.ErrorFlashRunning());
  set(FlashPopupTimer, shown && presenter_.LookupFlashRunning());
}

bool ErrorFlashTimers::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &form_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) Sync();
  return QObject::eventFilter(watched, event);
}

}  // namespace claims::framework
