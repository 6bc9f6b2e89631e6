#include "shell/startup/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "platform/qtgui/test_app.h"

namespace shell {
namespace {

// Two copies in one process: the first listens, the second finds it and asks
// it to come to the front over the socket.
TEST(ShellStartupSingleInstance, SecondStartBringsTheFirstToFront) {
  platform::testing::testApp();
  const QString title = QStringLiteral("Test Product Claims Processing System %1").arg(QCoreApplication::applicationPid());
  EXPECT_FALSE(SingleInstance::FindRunningCopy(title));
  EXPECT_FALSE(SingleInstance::ShowRunningCopy(title));

  SingleInstance first;
  ASSERT_TRUE(first.Listen(title));
  int shown = 0;
  QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shown; });

  EXPECT_TRUE(SingleInstance::FindRunningCopy(title));
  EXPECT_FALSE(SingleInstance::FindRunningCopy(title + QStringLiteral(" other")));  // per title
  ASSERT_TRUE(SingleInstance::ShowRunningCopy(title));
  QElapsedTimer t;
  t.start();
  while (shown == 0 && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(shown, 1);  // a plain search does not raise the window
}

TEST(ShellStartupSingleInstance, StaleSocketOfADeadCopyIsReplaced) {
  platform::testing::testApp();
  const QString title = QStringLiteral("Stale %1").arg(QCoreApplication::applicationPid());
  // What a copy killed with its socket open leaves behind.
  const QString path = QDir::tempPath() + QLatin1Char('/') + SingleInstanceServerName(title);
  QFile stale(path);
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  SingleInstance next;
  EXPECT_TRUE(next.Listen(title));
  EXPECT_TRUE(next.Listening());
  EXPECT_NE(SingleInstanceServerName(title), SingleInstanceServerName(title + QStringLiteral("x")));
}

}  // namespace
}  // namespace shell
