/*
 * Sends the texts of a prepare run to the activity log, the message boxes and the progress window.
 * Message logs first and then goes through Ask, which answers by itself when the run is not
 * interactive, so callers must be ready for ModalResult::none.
 */
#include "prepare/run/prepare_messages.h"

#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/settings.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepare_library_call.h"

namespace prepare::run {

PrepareMessage::PrepareMessage(core::Core& core, const PrepareFamily& family, platform::UserInteraction& interaction,
                               bool interactive, PrepareProgress* progress)
    : core_(core), family_(family), interaction_(interaction), interactive_(interactive), progress_(progress) {}

platform::ModalResult PrepareMessage::Message(std::string_view text, platform::MessageKind kind,
                                              platform::Buttons buttons, int /*helpContext*/, bool markDatabaseError) {
  Log(text);
  if (markDatabaseError) core_.DatabaseErrorOccurred = true;
  return Ask(text, kind, buttons);
}

platform::ModalResult PrepareMessage::Ask(std::string_view text, platform::MessageKind kind,
                                          platform::Buttons buttons) {
  // An empty button set counts as OK alone. Such a box leaves nothing to decide, so an unattended
  // run gets ok; with OK and Cancel it gets none, and the caller decides what that means.
  const bool okOnly = buttons.empty() || buttons == platform::Buttons(platform::Button::ok);
  if (!interactive_) return okOnly ? platform::ModalResult::ok : platform::ModalResult::none;
  if (okOnly) {
    interaction_.message(text, kind);
    return platform::ModalResult::ok;
  }
  return interaction_.confirm(text, kind, buttons, platform::Button::ok);
}

void PrepareMessage::Log(std::string_view text) { core::WriteActivityLog(core_, family_.activityLog, text); }

void PrepareMessage::Status(std::string_view text) {
  if (progress_ != nullptr) progress_->ShowStatus(text);
}

// No space is added after text or before tail, so text has to end with one and tail has to begin
// with one, as kNothingPreparedTail does.
std::string PrepareDatabaseFailureText(const core::Core& core, std::string_view text, std::string_view tail) {
  return std::string(text) + core::ComposeDatabaseConsistencyText() + " " +
         core::ComposeDatabaseErrorAdviceText(core.settings) + " " + core::ComposeSupportPersistText(core.settings) +
         std::string(tail);
}

}  // namespace prepare::run
