/*
 * Builds the notice's widgets in code and drives its remaining time from a one-second timer. The
 * constructor only prepares; showEvent writes the first time and starts the timer, and each tick
 * advances countdown_ until Soon() holds and a fixed text takes over. The window title is also the
 * search key: the constructor and FindScheduleWarning build it with the same function, so an open
 * notice can be reached without a stored pointer.
 */
#include "admin/schedule/qt/schedule_warning.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "admin/schedule/schedule_driver.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace admin::qt {

using platform::fromAnsi;

TfrmScheduleWarning::TfrmScheduleWarning(const std::string& activityName, TDateTime remaining,
                                         const std::string& productName)
    : QDialog(nullptr), countdown_(remaining) {
  // FindTopLevelWindow can match the notice by this name only, since without Q_OBJECT its
  // meta-object reports QDialog.
  setObjectName(QString::fromLatin1(kScheduleWarningClass));
  // Closing deletes the dialog, so it must be created with new, and pointers to it must not be
  // kept past a close.
  setAttribute(Qt::WA_DeleteOnClose);
  // Shown on top of the program, without taking the focus from the user's work.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setWindowTitle(fromAnsi(ScheduleWarningCaption(productName)));

  auto* image = new QLabel(this);
  image->setObjectName(QStringLiteral("Image1"));
  image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  auto* intro = new QLabel(QStringLiteral("The automated activity listed below has been scheduled for execution:"), this);
  intro->setWordWrap(true);
  auto* activity = new QLabel(QStringLiteral("Activity:"), this);
  lblActivity = new QLabel(fromAnsi(activityName), this);
  lblActivity->setObjectName(QStringLiteral("lblActivity"));
  QFont bold = lblActivity->font();
  bold.setBold(true);
  lblActivity->setFont(bold);
  lblScheduleTime1 = new QLabel(fromAnsi(kScheduleTime1Text), this);
  lblScheduleTime1->setObjectName(QStringLiteral("lblScheduleTime1"));
  // Placeholder text; showEvent replaces it with the real remaining time.
  lblTimeRemaining = new QLabel(QStringLiteral("59:59"), this);
  lblTimeRemaining->setObjectName(QStringLiteral("lblTimeRemaining"));
  lblTimeRemaining->setFont(bold);
  lblScheduleTime2 = new QLabel(QStringLiteral(" minutes/seconds"), this);
  lblScheduleTime2->setObjectName(QStringLiteral("lblScheduleTime2"));
  auto* advice = new QLabel(
      QStringLiteral("No user activity should take place while this scheduled activity is executing. Please complete "
                     "the current task and return to the main application window until the scheduled activity "
                     "completes."),
      this);
  advice->setWordWrap(true);
  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setDefault(true);
  connect(BtnOK, &QPushButton::clicked, this, &QWidget::close);

  CountdownTimer = new QTimer(this);
  CountdownTimer->setObjectName(QStringLiteral("CountdownTimer"));
  CountdownTimer->setInterval(1000);
  // With the dialog as context object, the connection ends when the dialog is destroyed, so the
  // captured `this` is not used after that.
  connect(CountdownTimer, &QTimer::timeout, this, platform::guardedAction([this] { CountdownTimerTimer(); }));

  auto* top = new QHBoxLayout;
  top->addWidget(image, 0, Qt::AlignTop);
  top->addWidget(intro, 1);
  auto* act = new QHBoxLayout;
  act->addWidget(activity);
  act->addWidget(lblActivity, 1);
  auto* when = new QHBoxLayout;
  when->addWidget(lblScheduleTime1);
  when->addWidget(lblTimeRemaining);
  when->addWidget(lblScheduleTime2);
  when->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(act);
  layout->addLayout(when);
  layout->addWidget(advice);
  layout->addWidget(BtnOK, 0, Qt::AlignHCenter);
  // Only the width is fixed; the word-wrapped labels take the height they need.
  setFixedWidth(420);
}

void TfrmScheduleWarning::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // SetTopmost hides and shows the window again, which brings another show event. Starting a
  // running timer would restart its current second, and repeated switches would make the countdown
  // lag.
  if (CountdownTimer->isActive()) return;
  lblTimeRemaining->setText(QString::fromLatin1(countdown_.RemainingText().c_str()));
  CountdownTimer->start();
}

void TfrmScheduleWarning::CountdownTimerTimer() {
  // The countdown advances before the test, so the tick that reaches the limit switches the text
  // at once instead of one second later.
  countdown_.Second();
  if (!countdown_.Soon()) {
    lblTimeRemaining->setText(QString::fromLatin1(countdown_.RemainingText().c_str()));
    return;
  }
  // From here one label carries the whole message, so the time and its unit are hidden. The timer
  // keeps running, and later ticks repeat these calls with the same result.
  lblTimeRemaining->hide();
  lblScheduleTime2->hide();
  lblScheduleTime1->setText(fromAnsi(kScheduleSoonText));
}

void TfrmScheduleWarning::SetTopmost(bool on) {
  // Leaves early when the flag already has the wanted value, which spares the window a needless
  // hide and show.
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
  // Visibility and geometry must be read before the flag changes, because afterwards the window is
  // hidden and isVisible() would be false.
  const bool shown = isVisible();
  const QRect where = geometry();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);  // hides a shown window
  // A notice that was not on screen only gets the new flag and is not brought up by it.
  if (!shown) return;
  setGeometry(where);
  // WA_ShowWithoutActivating applies to this show as well, so the focus stays where it was.
  show();
}

TfrmScheduleWarning* FindScheduleWarning(const std::string& productName) {
  const QString caption = fromAnsi(ScheduleWarningCaption(productName));
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // dynamic_cast is used because qobject_cast needs Q_OBJECT, which this class does not declare.
    auto* notice = dynamic_cast<TfrmScheduleWarning*>(w);
    // Visibility is not checked here, unlike in FindTopLevelWindow. If several notices share the
    // caption, the first one in Qt's list is returned.
    if (notice && notice->windowTitle() == caption) return notice;
  }
  return nullptr;
}

}  // namespace admin::qt
