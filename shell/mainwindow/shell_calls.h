// The main window's calls into the other parts of the shell (sign-on, user
// maintenance, About box, help and links, splash, housekeeping), in one
// place. A part that is not in the build answers with the plain fallback
// written next to its call.
#pragma once

#include <functional>
#include <string>

class QMenu;
class QWidget;

namespace shell::calls {

// Sign-on and security.
bool SignOnUser(bool adminMode);
bool SignOnUser(bool adminMode, const std::string& defaultUserID);
void ClearSignOn();
bool AuthorizeSuperuser(const std::string& typed);
void ShowUserList(QWidget* parent);
void ShowSecurityOptions(QWidget* parent);
// About box and technical report.
void ShowAboutBox(QWidget* parent);
void WriteTechnicalReport();
// Control lists.
bool LoadAttachmentTriggers();
void FreeAttachmentTriggers();
bool LoadNocCodes();
void FreeNocCodes();
// Help and links.
using PendingActionRequest = std::function<void(int pendingAction, int webLinkIndex)>;
void SetUpHelp();
bool ShowHelpContext(int context);
void CloseHelpWindows();
void HelpTopics();
void AddWebHelpMenuItems(QMenu* helpMenu, const PendingActionRequest& request);
void RemoveWebHelpMenuItems(QMenu* helpMenu);
void UpdateHelpMenuItems(QMenu* helpMenu);
void MedicareNSVInformation(const PendingActionRequest& request);
void HIPAACertificationInformation(const PendingActionRequest& request);
void PrivacyPolicy(const PendingActionRequest& request);
bool OpenWebHelpLink(int index);
bool OpenInformationLink(int pendingAction);
void OnlineSoftwareUpdate(const std::function<void()>& closeMainWindow);
void TestNetworkAnalyzerTrigger();
bool OpenDocument(const std::string& target);
// Splash and reminder.
void ShowSplashWindow();
bool SplashVisible();
void ShowSplashStatus(const std::string& text);
void RestoreSplashFooter();
bool ShowProgramReminder(QWidget* parent);
// Housekeeping.
bool RunStartupHousekeeping();
void ShowEditDebugNotice();
void CheckClaimArchivingAdvice();

}  // namespace shell::calls
