#include "shell/startup/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>
#include <memory>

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

constexpr const char* kCopyTitleVariable = "KESTR_SINGLE_COPY_TITLE";

// Run as a separate process by the tests below: a start that claims the
// title, says whether it got it, and (when it did) runs until asked to the
// front.
TEST(ShellStartupSingleInstanceCopy, RunsAsAStart) {
  const char* title = std::getenv(kCopyTitleVariable);
  if (!title) GTEST_SKIP() << "run by the tests of two starts";
  platform::testing::testApp();
  SingleInstance copy;
  const bool held = copy.AnotherCopyHolds(QString::fromUtf8(title));
  std::printf("%s\n", held ? "held" : "claimed");
  std::fflush(stdout);
  if (held) return;
  bool shown = false;
  QObject::connect(&copy, &SingleInstance::showRequested, [&] { shown = true; });
  QElapsedTimer t;
  t.start();
  while (!shown && t.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  std::printf("%s\n", shown ? "shown" : "not shown");
  std::fflush(stdout);
}

class SingleCopyProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    title = QStringLiteral("Two Starts %1").arg(QCoreApplication::applicationPid());
  }
  std::unique_ptr<QProcess> Start() {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kCopyTitleVariable), title);
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=ShellStartupSingleInstanceCopy.RunsAsAStart")});
    return p;
  }
  // The copy's answer to the claim: "claimed" or "held".
  static QString Answer(QProcess& p) {
    for (;;) {
      while (p.canReadLine()) {
        const QString line = QString::fromUtf8(p.readLine()).trimmed();
        if (line == "claimed" || line == "held") return line;
      }
      if (!p.waitForReadyRead(30000)) return QStringLiteral("(no answer)");
    }
  }
  QString title;
};

TEST_F(SingleCopyProcesses, OverlappingStartsLeaveOneCopyWhoseNameIsNeverTaken) {
  auto a = Start();
  auto b = Start();
  const QString first = Answer(*a), second = Answer(*b);
  EXPECT_EQ(QStringList({first, second}).join(QLatin1Char(',')).count(QStringLiteral("claimed")), 1)
      << first.toStdString() << " " << second.toStdString();
  QProcess& running = first == "claimed" ? *a : *b;
  QProcess& other = first == "claimed" ? *b : *a;
  EXPECT_TRUE(other.waitForFinished(30000));
  // A third start in this process neither finds nobody nor takes the name.
  SingleInstance third;
  EXPECT_TRUE(third.AnotherCopyHolds(title));
  EXPECT_FALSE(third.Listen(title));
  EXPECT_FALSE(third.Listening());
  // The running copy is still the one found and brought forward.
  ASSERT_TRUE(SingleInstance::ShowRunningCopy(title));
  ASSERT_TRUE(running.waitForFinished(30000));
  EXPECT_TRUE(running.readAll().contains("shown"));
}

TEST_F(SingleCopyProcesses, TheNameOfAKilledCopyIsTakenByTheNextStart) {
  auto a = Start();
  ASSERT_EQ(Answer(*a), "claimed");
  a->kill();  // SIGKILL: the socket file stays behind
  ASSERT_TRUE(a->waitForFinished(30000));
  SingleInstance next;
  EXPECT_FALSE(next.AnotherCopyHolds(title));
  EXPECT_TRUE(next.Listening());
  EXPECT_TRUE(SingleInstance::FindRunningCopy(title));
}

}  // namespace
}  // namespace shell
