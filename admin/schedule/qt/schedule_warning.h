// TfrmScheduleWarning, the notice shown ahead of a scheduled activity: it
// counts down each second, stays on top while the program is active, and
// never takes the focus from the user's work.
#pragma once

#include <QDialog>
#include <string>

#include "admin/schedule/schedule_notice.h"

class QLabel;
class QPushButton;
class QTimer;

namespace admin::qt {

class TfrmScheduleWarning : public QDialog {
 public:
  // Freed when closed. `productName` starts the caption.
  TfrmScheduleWarning(const std::string& activityName, TDateTime remaining, const std::string& productName);

  QLabel* lblActivity = nullptr;
  QLabel* lblScheduleTime1 = nullptr;
  QLabel* lblTimeRemaining = nullptr;
  QLabel* lblScheduleTime2 = nullptr;
  QPushButton* BtnOK = nullptr;
  QTimer* CountdownTimer = nullptr;

  const ScheduleNoticeCountdown& countdown() const { return countdown_; }
  // One second of CountdownTimer.
  void CountdownTimerTimer();
  // Topmost or not, without moving, sizing or activating it.
  void SetTopmost(bool on);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ScheduleNoticeCountdown countdown_;
};

// The open notice of this product, or nullptr.
TfrmScheduleWarning* FindScheduleWarning(const std::string& productName);

}  // namespace admin::qt
