/*
 * Tests the countdown notice shown before a scheduled run, and the helpers that find, raise and
 * close top-level windows. Countdown steps are made by calling the timer handler directly, so no
 * test waits for real seconds. Windows are created with new because closing them deletes them, and
 * a QPointer then shows whether that happened.
 */
#include "admin/schedule/qt/schedule_warning.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include "admin/schedule/qt/program_schedule_host.h"
#include "core/core_state.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace admin::qt {
namespace {

TEST(ScheduleWarning, CountsDownEachSecondAndSaysLessThanFifteenAtTheEnd) {
  platform::testing::testApp();
  // The lead time is a fraction of a day, so 19.0 / 86400 is 19 seconds.
  auto* notice = new TfrmScheduleWarning("Institutional Claim Import Run", 19.0 / 86400, "Kestr32");
  notice->show();
  QApplication::processEvents();
  EXPECT_EQ(notice->windowTitle(), QStringLiteral("Kestr32 Scheduled Activity Notification"));
  EXPECT_EQ(notice->lblActivity->text(), QStringLiteral("Institutional Claim Import Run"));
  EXPECT_EQ(notice->lblTimeRemaining->text(), QStringLiteral("00:19"));
  EXPECT_TRUE(notice->CountdownTimer->isActive());
  EXPECT_TRUE(notice->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  QDir().mkpath(kestr::testing::kTestOutputDir);
  EXPECT_TRUE(notice->grab().save(QString(kestr::testing::kTestOutputDir) + "/schedule_warning.png"));

  const char* expected[] = {"00:18", "00:17", "00:16"};
  for (const char* text : expected) {
    notice->CountdownTimerTimer();
    EXPECT_EQ(notice->lblTimeRemaining->text(), QString::fromLatin1(text));
  }
  // The switch includes the limit itself: after four steps 19 has become 15, and the notice
  // already says "less than 15" and stops showing a number.
  notice->CountdownTimerTimer();  // 15 seconds left
  EXPECT_EQ(notice->lblScheduleTime1->text(), QStringLiteral("Scheduled to begin in less than 15 seconds"));
  EXPECT_TRUE(notice->lblTimeRemaining->isHidden());
  EXPECT_TRUE(notice->lblScheduleTime2->isHidden());
  // Once the final text is up, the remaining time reads 0 rather than 15.
  EXPECT_EQ(notice->countdown().Remaining(), 0);
  EXPECT_TRUE(notice->grab().save(QString(kestr::testing::kTestOutputDir) + "/schedule_warning_soon.png"));

  // The activation handlers find it by its caption.
  EXPECT_EQ(FindScheduleWarning("Kestr32"), notice);
  EXPECT_EQ(FindScheduleWarning("Other"), nullptr);
  SetScheduleWarningTopmost("Kestr32", false);
  EXPECT_FALSE(notice->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Changing the flags of a shown window hides it in Qt, so this checks that the helper shows it
  // again.
  EXPECT_TRUE(notice->isVisible());
  SetScheduleWarningTopmost("Kestr32", true);
  EXPECT_TRUE(notice->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  // Closed, it is freed.
  QPointer<TfrmScheduleWarning> alive(notice);
  notice->close();
  QApplication::processEvents();
  // processEvents() alone doesn't carry out deferred deletes, so they are sent explicitly before
  // the pointer is checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

TEST(ScheduleWarning, TheFourMinutesAheadReadAsMinutesAndSeconds) {
  // 4 minutes and 15 seconds make 255 seconds; 60 steps later 195 are left, which is 03:15.
  ScheduleNoticeCountdown c(4.0 / 1440 + 15.0 / 86400);
  EXPECT_EQ(c.RemainingText(), "04:15");
  for (int i = 0; i < 60; ++i) c.Second();
  EXPECT_EQ(c.RemainingText(), "03:15");
  EXPECT_FALSE(c.Soon());
}

TEST(ScheduleWarningHost, WindowsAreFoundByClassAndCaptionAndClosedByAPostedClose) {
  platform::testing::testApp();
  auto* list = new QDialog;
  list->setAttribute(Qt::WA_DeleteOnClose);
  list->setObjectName(QStringLiteral("TfrmClaimList"));
  list->setWindowTitle(QStringLiteral("Institutional Claim List"));
  EXPECT_EQ(FindTopLevelWindow("TfrmClaimList", "Institutional Claim List"), nullptr);  // not shown
  list->show();
  QPointer<QDialog> alive(list);
  EXPECT_EQ(FindTopLevelWindow("TfrmClaimList", "Institutional Claim List"), list);
  EXPECT_EQ(FindTopLevelWindow("TfrmClaimList", "Professional Claim List"), nullptr);
  // The same window is found by its object name and by its Qt class name.
  EXPECT_EQ(FindTopLevelWindow("QDialog", "Institutional Claim List"), list);

  ProgramScheduleHost host(core::core(), {});
  host.PostCloseMessage(list);
  EXPECT_TRUE(list->isVisible());  // not before the event loop runs
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
  host.PostCloseMessage(FindTopLevelWindow("TfrmClaimList", "Institutional Claim List"));  // nothing open: nothing
}

}  // namespace
}  // namespace admin::qt
