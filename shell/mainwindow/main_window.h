// The main window TfrmMenu: the ten toolbar buttons, the menus, the status
// bar and the two timers. Creation, first activation, close and destruction
// run in the order of MenuController; this class wires the widgets to it.
#pragma once

#include <QMainWindow>
#include <array>
#include <memory>

#include "platform/qtgui/guarded.h"
#include "shell/mainwindow/main_window_logic.h"
#include "shell/mainwindow/menu_controller.h"

class QAction;
class QMenu;
class QTimer;
class QToolButton;

namespace admin {
class ScheduleDriver;
namespace qt {
class ProgramScheduleHost;
}
}  // namespace admin

namespace shell {

class TfrmMenu : public QMainWindow, private MenuHost {
  Q_OBJECT

 public:
  explicit TfrmMenu(QWidget* parent = nullptr);
  ~TfrmMenu() override;

  // Components by their names.
  QWidget* SpeedPanel = nullptr;
  std::array<QToolButton*, kMainButtonCount> buttons{};
  QMenu* FileMenu = nullptr;
  QMenu* ViewMenu = nullptr;
  QMenu* MainForm1 = nullptr;
  QMenu* SecurityMenu = nullptr;
  QMenu* Help1 = nullptr;
  QMenu* DebugMenu = nullptr;
  QAction* FileExitItem = nullptr;
  QAction* AboutItem = nullptr;
  std::array<QAction*, 5> positionItems{};  // UpperLeft1 .. LastPosition1
  QTimer* SystemTimer = nullptr;
  QTimer* OneShotTimer = nullptr;

  MenuController& controller() { return *controller_; }
  // The first activation has run and did not end the application.
  bool running() const { return activated_ && !endRequested_; }
  bool endRequested() const { return endRequested_; }

  // The command handlers (also reached through the shortcuts).
  void ClickButton(int button);
  void ApplyMainFormPosition();
  // Ctrl+Alt+F10.
  void SuperuserAuthorization();
  // Another start asked for this window: normal state, in front.
  void BringToFront();
  // The system timer's handler: the scheduled run driver's tick.
  void SystemTimerTimer();
  admin::ScheduleDriver& scheduleDriver() { return *scheduleDriver_; }
  // The application's activation and deactivation: the scheduled activity
  // notice on top while the program is active.
  void AppActivate();
  void AppDeactivate();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // MenuHost.
  void ShowSplashStatus(const std::string& text) override;
  void RestoreSplashFooter() override;
  bool LoadAttachmentTriggers() override;
  void FreeAttachmentTriggers() override;
  bool LoadNocCodes() override;
  void FreeNocCodes() override;
  bool RunStartupHousekeeping() override;
  void ShowEditDebugNotice() override;
  void CheckClaimArchivingAdvice() override;
  void ShowProgramReminder() override;
  void ClearSignOn() override;
  bool SignOnUser(const std::string& defaultUserID) override;
  prepare::PrepareRecoveryChoice ShowPrepareRecoveryOptions(bool institutional, prepare::PrepareRecoveryMode mode,
                                                            const std::string& userID, const std::string& details,
                                                            prepare::PrepareRecoverySignOn& signOn) override;
  void RemoveWebHelpMenuItems() override;
  void CloseHelp() override;
  void EndApplication() override;
  void StartOneShotTimer(int milliseconds) override;
  void SetSystemTimer(bool on) override;

  void buildMenus();
  void buildToolbar();
  void FormActivate();
  void OneShotTimerTimer();
  void requestPendingAction(int action, int webLinkIndex);
  // Runs a handler body; whatever it throws goes to the exception hook.
  template <class Body>
  bool run(Body&& body) noexcept;
  // The busy rule around a handler body.
  template <class Body>
  void busy(Body&& body);
  bool signOn();
  // The sign-on and rights of a utility dialog start; false ends the program.
  bool right(int index, const char* functionName);

  void cmdClaimUB92Click();
  void cmdClaim1500Click();
  void cmdFilesClick();
  void cmdCommClick();
  void cmdBravellPortalClick();
  void cmdScheduleClick();
  void cmdAnsi835Click();
  void cmdUtilityClick();
  void cmdEmailClick();
  void cmdWebLnkClick();
  void launchAnsi835Program();
  void setPositionMethod(int method);

  std::unique_ptr<MenuController> controller_;
  std::unique_ptr<admin::qt::ProgramScheduleHost> scheduleHost_;
  std::unique_ptr<admin::ScheduleDriver> scheduleDriver_;
  platform::ApplicationExceptionHandler previousExceptionHandler_;
  ButtonLayout layout_;
  bool activated_ = false;
  bool endRequested_ = false;
  bool closing_ = false;
};

}  // namespace shell
