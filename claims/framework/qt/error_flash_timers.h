// The two 500 ms timers of a claim form, FlashErrorTimer and
// FlashPopupTimer, driving its error presenter: each tick runs the
// presenter's step, and the timers start and stop as the presenter says.
// Neither runs while the form is hidden. The form owns the timers; the
// presenter outlives them.
#pragma once

#include <QObject>

class QTimer;
class QWidget;

namespace claims::framework {

class ErrorPresenter;

class ErrorFlashTimers : public QObject {
 public:
  ErrorFlashTimers(ErrorPresenter& presenter, QWidget& form);
  ~ErrorFlashTimers() override;

  QTimer* FlashErrorTimer;
  QTimer* FlashPopupTimer;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Sync();

  ErrorPresenter& presenter_;
  QWidget& form_;
};

}  // namespace claims::framework
