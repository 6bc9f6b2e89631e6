// Where every message, log line and status text of a prepare run goes. The
// run's message routine writes the activity log of the claim kind first and
// shows a box only when the run is interactive; messages about database
// failures also set the database-error flag, so the next start reindexes.
#pragma once

#include <string>
#include <string_view>

#include "platform/interaction/interaction.h"

namespace core {
class Core;
}

namespace prepare::run {

struct PrepareFamily;

class PrepareMessageSink {
 public:
  virtual ~PrepareMessageSink() = default;

  // Logs the text, then shows it with the buttons (OK when empty) and
  // returns the answer.
  virtual platform::ModalResult Message(std::string_view text, platform::MessageKind kind,
                                        platform::Buttons buttons, int helpContext, bool markDatabaseError) = 0;
  // A question shown directly, not logged (the run's attachment questions).
  virtual platform::ModalResult Ask(std::string_view text, platform::MessageKind kind, platform::Buttons buttons) = 0;
  // A line of the claim kind's activity log only.
  virtual void Log(std::string_view text) = 0;
  // The status line of the progress window, when there is one.
  virtual void Status(std::string_view text) = 0;

  void Error(std::string_view text, bool markDatabaseError = false) {
    Message(text, platform::MessageKind::error, platform::Button::ok, 0, markDatabaseError);
  }
};

class PrepareProgress;

// The run's message routine: the activity log of the kind, then the
// interaction's box when interactive (an unattended question gets no
// answer, ModalResult::none), the database-error flag when asked; status
// texts go to the progress window when there is one.
class PrepareMessage : public PrepareMessageSink {
 public:
  PrepareMessage(core::Core& core, const PrepareFamily& family, platform::UserInteraction& interaction,
                 bool interactive, PrepareProgress* progress = nullptr);

  platform::ModalResult Message(std::string_view text, platform::MessageKind kind, platform::Buttons buttons,
                                int helpContext, bool markDatabaseError) override;
  platform::ModalResult Ask(std::string_view text, platform::MessageKind kind, platform::Buttons buttons) override;
  void Log(std::string_view text) override;
  void Status(std::string_view text) override;

 private:
  core::Core& core_;
  const PrepareFamily& family_;
  platform::UserInteraction& interaction_;
  bool interactive_;
  PrepareProgress* progress_;
};

// text + DatabaseConsistencyText + " " + DatabaseExitAdviceText + " " +
// PersistentProblemText + tail: the form of the run's database failures.
std::string PrepareDatabaseFailureText(const core::Core& core, std::string_view text, std::string_view tail);

inline constexpr const char* kNothingPreparedTail = " No claims have been prepared for transmission.";

}  // namespace prepare::run
