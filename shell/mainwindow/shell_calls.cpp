#include "shell/mainwindow/shell_calls.h"

#include <QDesktopServices>
#include <QUrl>


#include "core/access_lock.h"
#include "core/core_state.h"
#include "core/neighbour_services.h"
#include "core/session_rights.h"
#include "platform/interaction/interaction.h"
#include "platform/qttext/qttext.h"

#ifdef KESTR_HAVE_SHELL_SECURITY_LOGIC
#include "shell/security/sign_on.h"
#endif
#ifdef KESTR_HAVE_SHELL_SECURITY
#include "shell/security/user_maintenance.h"
#endif
#ifdef KESTR_HAVE_SHELL_ABOUT
#include "shell/about/about_box.h"
#endif
#ifdef KESTR_HAVE_SHELL_SUPPORT_LOGIC
#include "shell/support/control_lists.h"
#endif
#ifdef KESTR_HAVE_SHELL_SUPPORT
#include "shell/support/help_and_links.h"
#endif
#ifdef KESTR_HAVE_SHELL_SPLASH
#include "shell/splash/splash.h"
#endif
#ifdef KESTR_HAVE_SHELL_HOUSEKEEPING_LOGIC
#include "shell/housekeeping/startup_housekeeping.h"
#endif

namespace shell::calls {
namespace {

[[maybe_unused]] void notAvailable(const std::string& what) {
  platform::currentInteraction().message(core::NotAvailableText(what), platform::MessageKind::information);
}

}  // namespace

// ---- Sign-on and security ----
bool SignOnUser(bool adminMode) {
#ifdef KESTR_HAVE_SHELL_SECURITY
  return shell::SignOnUser(adminMode, "");
#else
  // Without the sign-on dialog every function is open, as at security level 3.
  (void)adminMode;
  auto& c = core::core();
  if (c.SessionUserID.empty()) {
    c.SessionUserID = "USER";
    c.SessionRights.fill(true);
  }
  return true;
#endif
}

void ClearSignOn() {
#ifdef KESTR_HAVE_SHELL_SECURITY_LOGIC
  shell::ClearSignOn();
#else
  auto& c = core::core();
  c.SessionRights.fill(false);
  c.SessionUserID.clear();
  c.SessionUserEmail.clear();
#endif
}

bool AuthorizeSuperuser(const std::string& typed) {
#ifdef KESTR_HAVE_SHELL_SECURITY_LOGIC
  return shell::AuthorizeSuperuser(typed);
#else
  (void)typed;
  return false;
#endif
}

void ShowUserList(QWidget* parent) {
#ifdef KESTR_HAVE_SHELL_SECURITY
  shell::ShowUserList(parent);
#else
  (void)parent;
  notAvailable("User maintenance");
#endif
}

void ShowSecurityOptions(QWidget* parent) {
#ifdef KESTR_HAVE_SHELL_SECURITY
  shell::ShowSecurityOptions(parent);
#else
  (void)parent;
  notAvailable("Security options");
#endif
}

// ---- About box and report ----
void ShowAboutBox(QWidget* parent) {
#ifdef KESTR_HAVE_SHELL_ABOUT
  shell::ShowAboutBox(parent);
#else
  (void)parent;
  notAvailable("The About box");
#endif
}

// ---- Control lists ----
bool LoadAttachmentTriggers() {
#ifdef KESTR_HAVE_SHELL_SUPPORT_LOGIC
  return shell::LoadAttachmentTriggers();
#else
  return true;
#endif
}
void FreeAttachmentTriggers() {
#ifdef KESTR_HAVE_SHELL_SUPPORT_LOGIC
  shell::FreeAttachmentTriggers();
#endif
}
bool LoadNocCodes() {
#ifdef KESTR_HAVE_SHELL_SUPPORT_LOGIC
  return shell::LoadNocCodes();
#else
  return false;
#endif
}
void FreeNocCodes() {
#ifdef KESTR_HAVE_SHELL_SUPPORT_LOGIC
  shell::FreeNocCodes();
#endif
}

// ---- Help and links ----
void SetUpHelp() {
#ifdef KESTR_HAVE_SHELL_SUPPORT_LOGIC
  shell::InitializeHelp();
#endif
}

bool OpenDocument(const std::string& target) {
#ifdef KESTR_HAVE_SHELL_SUPPORT
  return shell::OpenDocument(target);
#else
  return QDesktopServices::openUrl(QUrl(platform::fromAnsi(target)));
#endif
}

bool ShowHelpContext(int context) {
#ifdef KESTR_HAVE_SHELL_SUPPORT
  return shell::ShowHelpContext(context);
#else
  (void)context;
  notAvailable("Help");
  return false;
#endif
}

void CloseHelpWindows() {
#ifdef KESTR_HAVE_SHELL_SUPPORT
  shell::CloseHelpWindows();
#endif
}

void HelpTopics() {
#ifdef KESTR_HAVE_SHELL_SUPPORT
  shell::HelpTopics();
#else
  notAvailable("Help");
#endif
}

void AddWebHelpMenuItems(QMenu* helpMenu, const PendingActionRequest& request) {
#ifdef KESTR_HAVE_SHELL_SUPPORT
  shell::AddWebHelpMenuItems(helpMenu, request);
#else
  (void)helpMenu, (void)request;
#endif
}

void RemoveWebHelpMenuItems(QMenu* helpMenu) {
#ifdef KESTR_HAVE_SHELL_SUPPORT
  shell::RemoveWebHelpMenuItems(helpMenu);
#else
  (void)helpMenu;
#endif
}

void UpdateHelpMenuItems(QMenu* helpMenu) {
#ifdef KESTR_HAVE_SHELL_SUPPORT
  shell::UpdateHelpMenuItems(helpMenu);
#else
  (void)helpMenu;
#endif
}

void MedicareNSVInformation(const PendingActionRequest& request) {
#ifdef KESTR_HAVE_SHELL_SUPPORT
  shell::MedicareNSVInformation(request);
#else
  request(2, -1);
#endif
}

void HIPAACertificationInformation(const PendingActionRequest& request) {
#ifdef KESTR_HAVE_SHELL_SUPPORT
  shell::HIPAACertificationInformation(request);
#else
  request(3, -1);
#endif
}

void PrivacyPolicy(const PendingActionRequest& request) {
#ifdef KESTR_HAVE_SHELL_SUPPORT
  shell::PrivacyPolicy(request);
#else
  request(4, -1);
#endif
}

bool OpenWebHelpLink(int index) {
#ifdef KESTR_HAVE_SHELL_SUPPORT
  return shell::OpenWebHelpLink(index);
#else
  (void)index;
  return false;
#endif
}

bool OpenInformationLink(int pendingAction) {
#ifdef KESTR_HAVE_SHELL_SUPPORT
  return shell::OpenInformationLink(pendingAction);
#else
  (void)pendingAction;
  notAvailable("This web link");
  return false;
#endif
}

void OnlineSoftwareUpdate(const std::function<void()>& closeMainWindow) {
#ifdef KESTR_HAVE_SHELL_SUPPORT
  shell::OnlineSoftwareUpdate(closeMainWindow);
#else
  (void)closeMainWindow;
  notAvailable("Online Software Update");
#endif
}

void TestNetworkAnalyzerTrigger() {
#ifdef KESTR_HAVE_SHELL_SUPPORT
  shell::TestNetworkAnalyzerTrigger();
#endif
}

// ---- Splash and reminder ----
void ShowSplashWindow() {
#ifdef KESTR_HAVE_SHELL_SPLASH
  shell::ShowSplashWindow();
#endif
}

bool SplashVisible() {
#ifdef KESTR_HAVE_SHELL_SPLASH
  return shell::SplashWindow != nullptr && shell::SplashWindow->isVisible();
#else
  return false;
#endif
}

void ShowSplashStatus(const std::string& text) {
#ifdef KESTR_HAVE_SHELL_SPLASH
  shell::ShowSplashStatus(text);
#else
  (void)text;
#endif
}

void RestoreSplashFooter() {
#ifdef KESTR_HAVE_SHELL_SPLASH
  shell::RestoreSplashFooter();
#endif
}

bool ShowProgramReminder(QWidget* parent) {
#ifdef KESTR_HAVE_SHELL_SPLASH
  return shell::ShowProgramReminder(parent);
#else
  (void)parent;
  return false;
#endif
}

// ---- Housekeeping ----
bool RunStartupHousekeeping() {
#ifdef KESTR_HAVE_SHELL_HOUSEKEEPING_LOGIC
  return shell::RunStartupHousekeeping();
#else
  return true;
#endif
}

void ShowEditDebugNotice() {
#ifdef KESTR_HAVE_SHELL_HOUSEKEEPING_LOGIC
  shell::ShowEditDebugNotice();
#endif
}

void CheckClaimArchivingAdvice() {
#ifdef KESTR_HAVE_SHELL_HOUSEKEEPING_LOGIC
  shell::CheckClaimArchivingAdvice([](int context) { ShowHelpContext(context); });
#endif
}

}  // namespace shell::calls
