// The splash window TSplash and the program reminder window (Qt).
#pragma once

#include <QWidget>

#include <string>

class QDialog;
class QLabel;
class QTimer;

namespace shell {

// No border, on top, centred; closes itself 2 seconds after it is first
// shown (1 second after RestoreSplashFooter) and is then freed.
class TSplash : public QWidget {
  Q_OBJECT

 public:
  explicit TSplash(QWidget* parent = nullptr);
  ~TSplash() override;

  QLabel* lblCopyright = nullptr;
  QLabel* lblProductName = nullptr;
  QLabel* ImageProductName = nullptr;
  QLabel* ImageNoProductName = nullptr;
  QTimer* Timer1 = nullptr;

  void setFooter(const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  void FormActivate();
  void Timer1Timer();
  void fitProductName();

  bool activated_ = false;
};

// The splash while it exists, else nullptr.
extern TSplash* SplashWindow;

// Start-up step 11: creates SplashWindow, shows it and paints it at once.
TSplash* ShowSplashWindow();

// Maintenance progress in the footer: the timer stops until the footer is
// restored. Nothing when there is no splash.
void ShowSplashStatus(const std::string& text);
void RestoreSplashFooter();

// The program reminder at the first activation of the main window. True when
// the user clicked the text (the caller opens UpdateReminderURL through its
// one-shot timer, pending action 5).
bool ShowProgramReminder(QWidget* parent);

struct ProgramReminder;
// The reminder window (TfrmSimpleRichText) for a prepared reminder; the
// caller shows it modally and frees it. Its result is ModalResult numbers.
QDialog* CreateProgramReminderWindow(QWidget* parent, const ProgramReminder& reminder);

}  // namespace shell
