#include "prepare/run/prepare_messages.h"

#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/settings.h"
#include "prepare/run/prepare_family.h"

namespace prepare::run {

LoggedPrepareMessages::LoggedPrepareMessages(core::Core& core, const PrepareFamily& family,
                                             platform::UserInteraction& interaction, bool interactive)
    : core_(core), family_(family), interaction_(interaction), interactive_(interactive) {}

platform::ModalResult LoggedPrepareMessages::Message(std::string_view text, platform::MessageKind kind,
                                                     platform::Buttons buttons, int /*helpContext*/,
                                                     bool markDatabaseError) {
  Log(text);
  if (markDatabaseError) core_.DatabaseErrorOccurred = true;
  const bool okOnly = buttons.empty() || buttons == platform::Buttons(platform::Button::ok);
  if (!interactive_) return okOnly ? platform::ModalResult::ok : platform::ModalResult::none;
  if (okOnly) {
    interaction_.message(text, kind);
    return platform::ModalResult::ok;
  }
  return interaction_.confirm(text, kind, buttons, platform::Button::ok);
}

void LoggedPrepareMessages::Log(std::string_view text) { core::WriteActivityLog(core_, family_.activityLog, text); }

std::string PrepareDatabaseFailureText(const core::Core& core, std::string_view text, std::string_view tail) {
  return std::string(text) + core::ComposeDatabaseConsistencyText() + " " +
         core::ComposeDatabaseErrorAdviceText(core.settings) + " " + core::ComposeSupportPersistText(core.settings) +
         std::string(tail);
}

}  // namespace prepare::run
