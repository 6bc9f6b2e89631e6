/*
 * Serves the Help menu: contexts, link numbers and pending actions become a path or an address,
 * which OpenDocument hands to the desktop, and most failures end in an error box. A click on a web
 * help link or an information item opens nothing itself when the caller gave a request: it only
 * passes on the action number, and OpenWebHelpLink or OpenInformationLink does the opening
 * afterwards. Without a request the same two functions run from a short timer. Fixed menu items
 * are looked up by object name, and one that is absent is skipped silently.
 */
#include "shell/support/help_and_links.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QTimer>
#include <QUrl>

#include "core/core_state.h"
#include "core/error_reporting.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace shell {

namespace {

// The action is moved into the timer's callback and runs after this call has returned, so it must
// hold its values by copy. It needs a running event loop to fire.
void later(std::function<void()> action) {
  QTimer::singleShot(250, [action = std::move(action)] { platform::guarded(action); });
}

QAction* findAction(QMenu* menu, const char* name) {
  for (QAction* a : menu->actions())
    if (a->objectName() == QLatin1String(name)) return a;
  return nullptr;
}

void setVisible(QMenu* menu, const char* name, bool visible) {
  if (QAction* a = findAction(menu, name)) a->setVisible(visible);
}

// The -1 fills the link index, which these actions do not have.
void requestInformation(const PendingActionRequest& request, int pendingAction) {
  if (request)
    request(pendingAction, -1);
  else
    later([pendingAction] { OpenInformationLink(pendingAction); });
}

void complain(const char* text) { platform::currentInteraction().message(text, platform::MessageKind::error); }

bool openHelpPage(const std::string& path) {
  if (!platform::fileExists(path)) {
    platform::currentInteraction().message(MissingHelpText(path), platform::MessageKind::error);
    return false;
  }
  return OpenDocument(path);
}

}  // namespace

bool OpenDocument(const std::string& target) {
  // Tolerant parsing lets an address with stray characters such as spaces through. A path goes
  // through fromLocalFile instead, so a '#' or '?' in a file name stays part of the name.
  const QUrl url = HasUrlScheme(target) ? QUrl(platform::fromAnsi(target), QUrl::TolerantMode)
                                        : QUrl::fromLocalFile(platform::fromAnsi(target));
  return url.isValid() && QDesktopServices::openUrl(url);
}

bool ShowHelpContext(int context) { return openHelpPage(HelpContextPath(core::core(), context)); }

bool AppHelp(int context) { return ShowHelpContext(context == 0 ? 1 : context); }

void CloseHelpWindows() {}

void HelpTopics() { openHelpPage(HelpDefaultTopicPath(core::core())); }

void AddWebHelpMenuItems(QMenu* helpMenu, const PendingActionRequest& request) {
  if (helpMenu == nullptr) return;
  QAction* divider = findAction(helpMenu, "WebHelpLinksDivider");
  // New items go in front of whatever followed the divider, each after the
  // one before it.
  QAction* before = nullptr;
  if (divider != nullptr) {
    const QList<QAction*> actions = helpMenu->actions();
    const qsizetype at = actions.indexOf(divider);
    // With no divider, or with the divider last, this stays null, and insertAction then appends at
    // the end of the menu.
    if (at + 1 < actions.size()) before = actions[at + 1];
  }
  bool inserted = false;
  for (const WebHelpLink& link : WebHelpLinks(core::settings())) {
    auto* item = new QAction(platform::fromAnsi(link.Caption), helpMenu);
    item->setObjectName(QString::fromLatin1(kWebHelpLinkItemPrefix) + QString::number(link.Index));
    item->setProperty("tag", link.Index);
    // Copied out because the click comes long after the loop's link is gone; the request is
    // captured by copy for the same reason.
    const int index = link.Index;
    QObject::connect(item, &QAction::triggered, helpMenu, platform::guardedSlot([request, index](bool) {
                       if (request)
                         request(kPendingWebHelpLink, index);
                       else
                         later([index] { OpenWebHelpLink(index); });
                     }));
    helpMenu->insertAction(before, item);
    inserted = true;
  }
  if (divider != nullptr) divider->setVisible(inserted);
}

void RemoveWebHelpMenuItems(QMenu* helpMenu) {
  if (helpMenu == nullptr) return;
  // A copy of the list, so taking actions out of the menu does not shift the entries still to be
  // visited.
  const QList<QAction*> actions = helpMenu->actions();
  for (qsizetype i = actions.size(); i-- > 0;) {
    QAction* a = actions[i];
    if (!a->objectName().startsWith(QLatin1String(kWebHelpLinkItemPrefix))) continue;
    helpMenu->removeAction(a);
    // removeAction only detaches the item; without the delete it would live on as a child of the
    // menu.
    delete a;
  }
}

void UpdateHelpMenuItems(QMenu* helpMenu) {
  if (helpMenu == nullptr) return;
  const HelpMenuVisibility v = ComputeHelpMenuVisibility(core::settings());
  setVisible(helpMenu, "OnlineSoftwareUpdate1", v.onlineSoftwareUpdate);
  setVisible(helpMenu, "MedicareNSVInformation1", v.medicareNSVInformation);
  setVisible(helpMenu, "HIPAACertificationInformation1", v.hipaaCertificationInformation);
  setVisible(helpMenu, "PrivacyPolicy1", v.privacyPolicy);
  setVisible(helpMenu, "OnlineSoftwareUpdateDivider", v.onlineSoftwareUpdateDivider);
}

void MedicareNSVInformation(const PendingActionRequest& request) {
  requestInformation(request, kPendingMedicareNSVInfo);
}
void HIPAACertificationInformation(const PendingActionRequest& request) {
  requestInformation(request, kPendingHIPAACertInfo);
}
void PrivacyPolicy(const PendingActionRequest& request) { requestInformation(request, kPendingPrivacyPolicy); }

bool OpenWebHelpLink(int index) {
  const std::string target = WebHelpLinkTarget(core::core(), index);
  if (!target.empty() && OpenDocument(target)) return true;
  complain(WebHelpLinkFailureText(target));
  return false;
}

// Only the update reminder may lack an address quietly; another action without one gets the error
// box.
bool OpenInformationLink(int pendingAction) {
  const std::string url = InformationLinkURL(core::settings(), pendingAction);
  if (url.empty() && pendingAction == kPendingUpdateReminder) return false;  // clicking does nothing then
  if (!url.empty() && OpenDocument(url)) return true;
  complain(kOpenDocumentFailedText);
  return false;
}

void TestNetworkAnalyzerTrigger() { TestNetworkAnalyzerTrigger(core::core(), platform::currentInteraction()); }

}  // namespace shell
