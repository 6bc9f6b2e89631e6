/*
 * Runs the Preferences dialog from sign-on to the last message. A context is filled with the core,
 * a sign-on callback, the printer names, copies of the claim list layouts and a file picker; the
 * dialog works on that context, and the layouts go back to their owner once it was accepted. The
 * layout source lives in a function-local static, so it has to be set before the dialog is shown
 * to have an effect on it.
 */
#include "shell/preferences/preferences_dialog.h"

#include <QFileDialog>
#include <QPrinterInfo>

#include <filesystem>
#include <memory>

#include "core/core_state.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "shell/preferences/preferences_form.h"
#include "shell/security/sign_on.h"

namespace shell {

namespace {

ClaimFieldListsSource& claimFieldListsSource() {
  static ClaimFieldListsSource source;
  return source;
}

std::vector<std::string> installedPrinters() {
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(platform::toAnsi(name));
  return names;
}

std::string openDialog(QWidget* parent, const std::string& title, const std::string& folder,
                       const std::string& fileName) {
  std::string start = fileName;
  // With no folder given, the bare file name is the start.
  if (!folder.empty()) {
    std::error_code ec;
    // A folder that no longer exists offers no start at all.
    if (std::filesystem::is_directory(folder, ec)) {
      start = (std::filesystem::path(folder) / fileName).string();
    } else {
      start.clear();
    }
  }
  const QString picked = QFileDialog::getOpenFileName(parent, platform::fromAnsi(title), platform::fromAnsi(start),
                                                      QString(), nullptr, QFileDialog::DontResolveSymlinks);
  return platform::toAnsi(picked);
}

}  // namespace

void SetPreferencesClaimFieldLists(ClaimFieldListsSource source) { claimFieldListsSource() = std::move(source); }

void ShowPreferencesDialog(int startPage, QWidget* parent) {
  if (!SignOnUser(false, "")) return;

  PreferencesContext context;
  context.core = &core::core();
  context.signOn = [] { return SignOnUser(false, ""); };
  context.printers = installedPrinters();
  configuration::ClaimListLayouts layouts;
  const ClaimFieldListsSource& source = claimFieldListsSource();
  if (source) {
    // Index 0 holds the institutional lists and index 1 the others; the copy back below uses the
    // same k == 0 mapping, so the two loops must change together.
    for (int k = 0; k < 2; ++k) {
      auto& lists = source(k == 0);
      for (std::size_t v = 0; v < lists.size(); ++v) layouts[static_cast<std::size_t>(k)][v] = lists[v];
    }
    context.claimLists = &layouts;
  }
  // The pickers open over the dialog.
  QWidget* over = parent;
  // The capture is by reference, so the picker uses whatever over holds at the time of the call:
  // the dialog while it exists, the parent before and after.
  context.pickFile = [&over](const std::string& title, const std::string& folder, const std::string& fileName) {
    return openDialog(over, title, folder, fileName);
  };
  std::vector<std::string> notices;
  bool accepted = false;
  {
    auto dialog = std::make_unique<TfrmOrbConfig>(context, startPage, parent);
    over = dialog.get();
    accepted = dialog->exec() == QDialog::Accepted;
    // The notices are copied out before the block ends, because the dialog is destroyed there;
    // they are shown afterwards, over no open dialog.
    notices = dialog->restartNotices();
    over = parent;
  }
  // After a cancel the edited copies are simply dropped. Without a source there is nothing to
  // refill here, as the dialog then saves the layouts itself.
  if (accepted && source) {
    for (int k = 0; k < 2; ++k) {
      auto& lists = source(k == 0);
      for (std::size_t v = 0; v < lists.size(); ++v) lists[v] = layouts[static_cast<std::size_t>(k)][v];
    }
  }
  auto& ui = platform::currentInteraction();
  for (const auto& notice : notices) ui.message(notice, platform::MessageKind::information);
}

}  // namespace shell
