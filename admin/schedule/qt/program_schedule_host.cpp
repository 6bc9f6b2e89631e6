/*
 * Carries out the schedule driver's requests by forwarding them to Qt windows, the claims modules,
 * the core run functions and the main window's hooks. Windows pass through the driver as opaque
 * handles: FindWindow and DisableActiveWindow give one out, PostCloseMessage and EnableWindow take
 * one back. The disabled window is remembered between calls, so DisableActiveWindow needs its
 * EnableWindow before it is called again. Where a method takes `institutional`, true selects the
 * institutional or UB92 side and false the professional or 1500 side.
 */
#include "admin/schedule/qt/program_schedule_host.h"

#include <QApplication>
#include <QTimer>
#include <utility>

#include "admin/statistics/statistics_thread.h"
#include "admin/schedule/qt/schedule_warning.h"
#include "attachments/attachment_forms.h"
#include "claims/institutional/claim_entry_services.h"
#include "claims/professional/claim_entry_services.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/maintenance_markers.h"
#include "core/scheduled/scheduled_runs.h"
#include "core/sharedtables/global_lists.h"
#include "platform/qttext/qttext.h"

namespace admin::qt {

QWidget* FindTopLevelWindow(std::string_view className, std::string_view caption) {
  const QString cls = QString::fromLatin1(className.data(), static_cast<int>(className.size()));
  const QString title = platform::fromAnsi(caption);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Hidden windows don't count, and the title must match in full, including case.
    if (!w->isVisible() || w->windowTitle() != title) continue;
    const QString own = QString::fromLatin1(w->metaObject()->className());
    // The "::" prefix lets "Foo" match "a::Foo" but not "BarFoo". The object name is tested too
    // because a class without Q_OBJECT reports its base's name: TfrmScheduleWarning reports
    // QDialog here.
    if (w->objectName() == cls || own == cls || own.endsWith(QStringLiteral("::") + cls)) return w;
  }
  return nullptr;
}

// Looks the notice up on every call instead of keeping a pointer, because the notice deletes
// itself when closed. With none open this does nothing.
void SetScheduleWarningTopmost(const std::string& productName, bool on) {
  if (TfrmScheduleWarning* notice = FindScheduleWarning(productName)) notice->SetTopmost(on);
}

// Only a reference to the core is kept, so it must outlive this host. The hooks are owned here.
ProgramScheduleHost::ProgramScheduleHost(core::Core& core, ScheduleWindowHooks hooks)
    : core_(core), hooks_(std::move(hooks)) {}

void ProgramScheduleHost::SetSystemTimer(bool on) {
  // Calling an empty std::function throws, so each hook is tested first and an unset one is
  // skipped.
  if (hooks_.setSystemTimer) hooks_.setSystemTimer(on);
}
// The two mode queries default in opposite directions: with no hooks set, operation counts as
// normal and maintain mode as off.
bool ProgramScheduleHost::NormalOperation() { return !hooks_.normalOperation || hooks_.normalOperation(); }
bool ProgramScheduleHost::MaintainMode() { return hooks_.maintainMode && hooks_.maintainMode(); }

void ProgramScheduleHost::WriteActivityLog(std::string_view logFileName, std::string_view text) {
  core::WriteActivityLog(core_, logFileName, text);
}

void ProgramScheduleHost::SetStatusText(const std::string& text) {
  if (hooks_.setStatusText) hooks_.setStatusText(text);
}

bool ProgramScheduleHost::ForceCloseClaimForm(bool institutional) {
  return institutional ? claims::institutional::ClaimEntry::ForceCloseClaimForm() : claims::professional::ClaimEntry::ForceCloseClaimForm();
}

bool ProgramScheduleHost::ForceCloseMedicalAttachmentForm() { return attachments::ForceCloseMedicalAttachmentForm(); }

std::string ProgramScheduleHost::ClaimListCaption(bool institutional) {
  const auto& g = core::globalLists();
  return institutional ? g.UB92ClaimListCaption : g.P1500ClaimListCaption;
}

ScheduleDriverHost::Window ProgramScheduleHost::FindWindow(std::string_view className, std::string_view caption) {
  return FindTopLevelWindow(className, caption);
}

void ProgramScheduleHost::PostCloseMessage(Window window) {
  auto* w = static_cast<QWidget*>(window);
  // A null handle is accepted, so the result of a FindWindow that found nothing can be passed
  // straight in.
  if (!w) return;
  // Closed from the event loop, as a posted message would be; nothing
  // happens when the window is gone by then.
  QTimer::singleShot(0, w, [w] { w->close(); });
}

ScheduleDriverHost::Window ProgramScheduleHost::DisableActiveWindow() {
  // A modal dialog comes first because it is the window taking the user's input. Both lookups can
  // give null, for instance while another program has the focus; then nothing is disabled and null
  // is returned.
  QWidget* w = QApplication::activeModalWidget();
  if (!w) w = QApplication::activeWindow();
  disabled_ = w;
  if (w) w->setEnabled(false);
  return w;
}

void ProgramScheduleHost::EnableWindow(Window window) {
  // disabled_ is a QPointer and turns null if the widget is destroyed during the run, so the
  // handle is only compared and never dereferenced. The record is cleared in every case, which
  // makes a second call do nothing.
  if (disabled_ && disabled_.data() == window) disabled_->setEnabled(true);
  disabled_.clear();
}

bool ProgramScheduleHost::ApplicationActive() { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

void ProgramScheduleHost::ShowScheduleWarning(const std::string& activityName, TDateTime remaining) {
  // No owner is kept: the notice has no parent and frees itself on close. show() returns at once,
  // so the driver goes on while the notice counts down.
  auto* notice = new TfrmScheduleWarning(activityName, remaining, core_.settings.ProductName);
  notice->show();
}

// Event handlers run inside this call, including closes queued by PostCloseMessage, so a window
// seen before it may be closed afterwards.
void ProgramScheduleHost::ProcessPendingMessages() { QApplication::processEvents(); }

bool ProgramScheduleHost::PerformScheduledClaimsImport(bool institutional) {
  return institutional ? core::PerformScheduledUB92ClaimsImport() : core::PerformScheduled1500ClaimsImport();
}

void ProgramScheduleHost::PerformScheduledClaimsProcessing(bool institutional, bool includeErrors) {
  if (institutional) {
    core::PerformScheduledUB92ClaimsProcessing(includeErrors);
  } else {
    core::PerformScheduled1500ClaimsProcessing(includeErrors);
  }
}

void ProgramScheduleHost::RunScheduledTransmission(bool institutional, int functionIndex) {
  if (institutional) {
    core::RunScheduledTransmissionUB92(functionIndex);
  } else {
    core::RunScheduledTransmission1500(functionIndex);
  }
}

void ProgramScheduleHost::ReportRunException(std::exception_ptr error) {
  // Without the hook the exception goes no further than here and the caller sees nothing.
  if (hooks_.reportRunException) hooks_.reportRunException(std::move(error));
}

void ProgramScheduleHost::SaveStatInstallDate() { core::SaveStatInstallDate(core_); }

void ProgramScheduleHost::StartStatisticsThread() {
  admin::StartStatisticsThread(admin::ProgramStatisticsEnvironment(core_));
}

}  // namespace admin::qt
