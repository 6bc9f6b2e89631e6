/*
 * Passes the main window's calls on to the shell functions, or to core for the control lists and
 * the document opener, and hands a result back as it comes. No state is kept here. Most wrappers
 * carry the name of their target, so the shell:: or core:: in front is what makes the call leave
 * this namespace; without it the wrapper would find itself and recurse. The splash query and the
 * archiving advice do slightly more, with a pointer test and a callback.
 */
#include "shell/mainwindow/shell_calls.h"

#include <QDesktopServices>
#include <QUrl>

#include "core/access_lock.h"
#include "core/control_lists.h"
#include "core/core_state.h"
#include "core/gui/desktop_documents.h"
#include "core/neighbour_services.h"
#include "core/session_rights.h"
#include "platform/interaction/interaction.h"
#include "platform/qttext/qttext.h"
#include "shell/about/about_box.h"
#include "shell/about/technical_report.h"
#include "shell/housekeeping/startup_housekeeping.h"
#include "shell/security/sign_on.h"
#include "shell/security/user_maintenance.h"
#include "shell/splash/splash.h"
#include "shell/support/help_and_links.h"

namespace shell::calls {

// ---- Sign-on and security ----
bool SignOnUser(bool adminMode) {
  // Both overloads end in the same two-argument shell function; this one fills in the user ID for
  // callers that have none to preset.
  return shell::SignOnUser(adminMode, "");
}

bool SignOnUser(bool adminMode, const std::string& defaultUserID) {
  return shell::SignOnUser(adminMode, defaultUserID);
}

void ClearSignOn() {
  shell::ClearSignOn();
}

bool AuthorizeSuperuser(const std::string& typed) {
  return shell::AuthorizeSuperuser(typed);
}

void ShowUserList(QWidget* parent) {
  shell::ShowUserList(parent);
}

void ShowSecurityOptions(QWidget* parent) {
  shell::ShowSecurityOptions(parent);
}

// ---- About box and report ----
void ShowAboutBox(QWidget* parent) {
  shell::ShowAboutBox(parent);
}

// ---- Control lists ----
bool LoadAttachmentTriggers() {
  // A false result goes back to the caller as it is; nothing is shown or logged at this level.
  return core::LoadAttachmentTriggers();
}
void FreeAttachmentTriggers() {
  core::FreeAttachmentTriggers();
}
bool LoadNocCodes() {
  return core::LoadNocCodes();
}
void FreeNocCodes() {
  core::FreeNocCodes();
}

// ---- Help and links ----
void SetUpHelp() {
  shell::InitializeHelp();
}

// Through the desktop opener the program installs at start (the support
// layer's), which tests replace.
bool OpenDocument(const std::string& target) {
  return core::gui::OpenDocument(target);
}

bool ShowHelpContext(int context) {
  return shell::ShowHelpContext(context);
}

void CloseHelpWindows() {
  shell::CloseHelpWindows();
}

void HelpTopics() {
  shell::HelpTopics();
}

// The request is a callback taking the pending action first and the web link index second. Both
// are plain ints, so swapping them would still compile.
void AddWebHelpMenuItems(QMenu* helpMenu, const PendingActionRequest& request) {
  shell::AddWebHelpMenuItems(helpMenu, request);
}

void RemoveWebHelpMenuItems(QMenu* helpMenu) {
  shell::RemoveWebHelpMenuItems(helpMenu);
}

void UpdateHelpMenuItems(QMenu* helpMenu) {
  shell::UpdateHelpMenuItems(helpMenu);
}

void MedicareNSVInformation(const PendingActionRequest& request) {
  shell::MedicareNSVInformation(request);
}

void HIPAACertificationInformation(const PendingActionRequest& request) {
  shell::HIPAACertificationInformation(request);
}

void PrivacyPolicy(const PendingActionRequest& request) {
  shell::PrivacyPolicy(request);
}

bool OpenWebHelpLink(int index) {
  return shell::OpenWebHelpLink(index);
}

bool OpenInformationLink(int pendingAction) {
  return shell::OpenInformationLink(pendingAction);
}

void OnlineSoftwareUpdate(const std::function<void()>& closeMainWindow) {
  shell::OnlineSoftwareUpdate(closeMainWindow);
}

void TestNetworkAnalyzerTrigger() {
  shell::TestNetworkAnalyzerTrigger();
}

// ---- Splash and reminder ----
void ShowSplashWindow() {
  shell::ShowSplashWindow();
}

bool SplashVisible() {
  // The pointer test has to come first: it short-circuits, so with no splash window the answer is
  // false and isVisible is not called on null.
  return shell::SplashWindow != nullptr && shell::SplashWindow->isVisible();
}

void ShowSplashStatus(const std::string& text) {
  shell::ShowSplashStatus(text);
}

void RestoreSplashFooter() {
  shell::RestoreSplashFooter();
}

bool ShowProgramReminder(QWidget* parent) {
  return shell::ShowProgramReminder(parent);
}

// ---- Housekeeping ----
bool RunStartupHousekeeping() {
  return shell::RunStartupHousekeeping();
}

void ShowEditDebugNotice() {
  shell::ShowEditDebugNotice();
}

void CheckClaimArchivingAdvice() {
  // The lambda's call has no shell:: and so finds the wrapper above. Its bool result is dropped,
  // so the advice does not learn whether help opened.
  shell::CheckClaimArchivingAdvice([](int context) { ShowHelpContext(context); });
}

void WriteTechnicalReport() { shell::BuildTechnicalReport(); }

}  // namespace shell::calls
