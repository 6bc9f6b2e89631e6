/*
 * Gathers the settings, folder and output channels of one run, so that its steps need not know
 * whether a dialog is present. The interactive flag governs message boxes, while the host's
 * visibility governs the status line.
 */
#include "claims/operations/import/import_environment.h"

#include "claims/operations/import/import_folder.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/sharedtables/global_lists.h"

namespace claims::operations::import {

ImportEnvironment::ImportEnvironment(core::Core& c, const ClaimImportKind& k, platform::UserInteraction& u,
                                     bool i, ImportRunHost& h)
    : core(c), kind(k), settings(k.ReadSettings(c.settings)), ui(u), interactive(i), host(h),
      folder(ImportFolder(c, k)) {}

void ImportEnvironment::Log(std::string_view line) const { core::WriteActivityLog(core, kind.ActivityLog, line); }

// Logged first, so the text is on record before a box waits for the user.
void ImportEnvironment::Report(std::string_view text, platform::MessageKind messageKind) const {
  Log(text);
  if (interactive) ui.message(text, messageKind);
}

void ImportEnvironment::Status(const std::string& text) const {
  // Without a visible window, pending messages are not processed here either.
  if (!host.Visible()) return;
  host.ShowStatus(text);
  host.ProcessPendingMessages();
}

std::string ImportEnvironment::SupportContactText() const {
  const std::string& filled = core::globalLists().SupportContactText;
  return filled.empty() ? core::ComposeSupportContactText(core.settings) : filled;
}

}  // namespace claims::operations::import
