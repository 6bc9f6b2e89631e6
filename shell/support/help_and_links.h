// The Help menu of the main window and the program's help (Qt): help set-up
// at creation, context help, the web help link items, the information links,
// the online software update and the network analyzer test of the Debug menu.
// The menu's fixed items are found by their object names (HelpTopics1,
// WebHelpLinksDivider, OnlineSoftwareUpdateDivider, OnlineSoftwareUpdate1,
// MedicareNSVInformation1, HIPAACertificationInformation1, PrivacyPolicy1).
#pragma once

#include <functional>
#include <string>

#include "shell/support/help_files.h"
#include "shell/support/online_update.h"
#include "shell/support/web_links.h"

class QMenu;
class QWidget;

namespace core {
class UserAccessControl;
}

namespace shell {

// Opens a local file or an address through the desktop (xdg-open). False
// when the desktop refused it.
bool OpenDocument(const std::string& target);

// Opens the page of a help context (0 counts as 1); a missing page gives an
// error box that names it. True when the page was handed to the browser.
bool ShowHelpContext(int context);
// The application help handler: a context request.
bool AppHelp(int context);
// Close of the main window: help pages live in the browser, nothing to close.
void CloseHelpWindows();

// Help > Help Topics: the default topic.
void HelpTopics();

// The main window's one-shot timer: the pending action number and, for a web
// help link, its index. Without one the action runs 250 ms later on its own.
using PendingActionRequest = std::function<void(int pendingAction, int webLinkIndex)>;

// At creation: the web help link items after WebHelpLinksDivider, named
// WebHelpLinkItem1..5 with their index as "tag" property; the divider shows
// only when an item was added. A click asks for pending action 1.
void AddWebHelpMenuItems(QMenu* helpMenu, const PendingActionRequest& request = {});
// At destruction: removes and frees every WebHelpLinkItem*, last first.
void RemoveWebHelpMenuItems(QMenu* helpMenu);
// Help1 on opening: the update and information items by their settings.
void UpdateHelpMenuItems(QMenu* helpMenu);

// The information items: pending actions 2, 3 and 4.
void MedicareNSVInformation(const PendingActionRequest& request = {});
void HIPAACertificationInformation(const PendingActionRequest& request = {});
void PrivacyPolicy(const PendingActionRequest& request = {});

// For the one-shot timer: opens web help link `index` / the address of
// pending action 2 to 5; on failure the error box kOpenDocumentFailedText.
bool OpenWebHelpLink(int index);
bool OpenInformationLink(int pendingAction);

// Help > Online Software Update. closeMainWindow runs after the update
// program started: it sets FSkipBackupPrompt and posts the close request.
// The exclusive access test uses `access` (default: core::userAccess()).
void OnlineSoftwareUpdate(const std::function<void()>& closeMainWindow);
void OnlineSoftwareUpdate(core::UserAccessControl& access, const std::function<void()>& closeMainWindow);

// Debug > Test Network Analyzer Trigger.
void TestNetworkAnalyzerTrigger();

}  // namespace shell
