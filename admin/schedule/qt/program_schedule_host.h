// The scheduled run driver's host in the program: the claim forms and lists
// of the screen, the notice, the active window, the logs and the scheduled
// runs. What belongs to the main window comes in as hooks.
#pragma once

#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <string>

#include "admin/schedule/schedule_driver.h"

namespace core {
class Core;
}

namespace admin::qt {

struct ScheduleWindowHooks {
  std::function<void(bool on)> setSystemTimer;
  std::function<bool()> normalOperation;
  std::function<bool()> maintainMode;
  std::function<void(const std::string& text)> setStatusText;
  // The application exception hook's report, without a box.
  std::function<void(std::exception_ptr error)> reportRunException;
};

class ProgramScheduleHost : public ScheduleDriverHost {
 public:
  ProgramScheduleHost(core::Core& core, ScheduleWindowHooks hooks);

  void SetSystemTimer(bool on) override;
  bool NormalOperation() override;
  bool MaintainMode() override;
  void WriteActivityLog(std::string_view logFileName, std::string_view text) override;
  void SetStatusText(const std::string& text) override;
  bool ForceCloseClaimForm(bool institutional) override;
  bool ForceCloseMedicalAttachmentForm() override;
  std::string ClaimListCaption(bool institutional) override;
  Window FindWindow(std::string_view className, std::string_view caption) override;
  void PostCloseMessage(Window window) override;
  Window DisableActiveWindow() override;
  void EnableWindow(Window window) override;
  bool ApplicationActive() override;
  void ShowScheduleWarning(const std::string& activityName, TDateTime remaining) override;
  void ProcessPendingMessages() override;
  bool PerformScheduledClaimsImport(bool institutional) override;
  void PerformScheduledClaimsProcessing(bool institutional, bool includeErrors) override;
  void RunScheduledTransmission(bool institutional, int functionIndex) override;
  void ReportRunException(std::exception_ptr error) override;
  void SaveStatInstallDate() override;
  void StartStatisticsThread() override;

 private:
  core::Core& core_;
  ScheduleWindowHooks hooks_;
  QPointer<QWidget> disabled_;
};

// A shown top-level window whose class (its object name or its class) and
// caption are these, or nullptr.
QWidget* FindTopLevelWindow(std::string_view className, std::string_view caption);

// The main window's activation handlers: the open notice of the product on
// top while the program is active, not on top while it is not.
void SetScheduleWarningTopmost(const std::string& productName, bool on);

}  // namespace admin::qt
