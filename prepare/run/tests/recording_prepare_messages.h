// Test support: a message sink that records what a run says and answers its
// questions from a script, and a progress window that records the status
// records and can press Cancel from inside them.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "prepare/run/prepare_library_call.h"
#include "prepare/run/prepare_messages.h"

namespace prepare::run::testing {

struct RecordedPrepareMessage {
  std::string text;
  platform::MessageKind kind;
  platform::Buttons buttons;
  bool markDatabaseError;
};

class RecordingPrepareMessages : public PrepareMessageSink {
 public:
  platform::ModalResult Message(std::string_view text, platform::MessageKind kind, platform::Buttons buttons, int,
                                bool markDatabaseError) override {
    logs.emplace_back(text);
    messages.push_back({std::string(text), kind, buttons, markDatabaseError});
    return Answer(buttons);
  }
  platform::ModalResult Ask(std::string_view text, platform::MessageKind, platform::Buttons buttons) override {
    asked.emplace_back(text);
    return Answer(buttons);
  }
  platform::ModalResult Answer(platform::Buttons buttons) {
    if (buttons.empty() || buttons == platform::Buttons(platform::Button::ok)) return platform::ModalResult::ok;
    if (answers.empty()) return platform::ModalResult::none;
    const platform::ModalResult answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Log(std::string_view text) override { logs.emplace_back(text); }
  void Status(std::string_view text) override {
    statuses.emplace_back(text);
    if (progress != nullptr) progress->ShowStatus(text);
  }

  std::vector<RecordedPrepareMessage> messages;
  std::vector<std::string> logs, statuses, asked;
  std::deque<platform::ModalResult> answers;
  PrepareProgress* progress = nullptr;  // gets the status texts when set
};

class RecordingProgress : public PrepareProgress {
 public:
  void UpdatePrepareStatus(const common::TPrepareStatusInfo& status) override {
    statuses.push_back(status);
    runningSeen = runningSeen || LibraryRunning();
    if (duringLibrary) duringLibrary();
    for (; clicksLeft > 0; --clicksLeft) RequestCancel();
  }

  void ShowStatus(std::string_view text) override {
    if (!cancelOnStatus.empty() && text == cancelOnStatus) RequestCancel();
  }
  // The hook of a test into the library's run (the run's files as they are then).
  std::function<void()> duringLibrary;

  std::vector<common::TPrepareStatusInfo> statuses;
  int clicksLeft = 0;  // Cancel presses during the next status
  std::string cancelOnStatus;  // Cancel pressed when the run shows this status
  bool runningSeen = false;
};

}  // namespace prepare::run::testing
