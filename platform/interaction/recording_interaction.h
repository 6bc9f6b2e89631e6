// A user interaction for tests: records every call in order and answers
// questions from a script.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "platform/interaction/interaction.h"

namespace platform {

struct RecordedCall {
    enum class Type { message, confirm, beep, processPendingMessages };

    Type type = Type::message;
    MessageKind kind = MessageKind::information;  // message, confirm
    std::string text;                             // message, confirm
    std::string caption;                          // message, confirm
    Buttons buttons;                              // confirm
    Button defaultButton = Button::ok;            // confirm, as settled
    ModalResult answer = ModalResult::none;       // confirm
    Sound sound = Sound::standard;                // beep
};

class RecordingInteraction : public UserInteraction {
public:
    // Queues the answer for the next question. A question with no answer
    // left takes its default button.
    void answerNext(ModalResult answer) { answers_.push_back(answer); }
    std::size_t unusedAnswers() const { return answers_.size(); }

    const std::vector<RecordedCall>& calls() const { return calls_; }
    // How often the hourglass was shown, and whether it still is.
    int busyShown() const { return busyShown_; }
    int busyDepth() const { return busyDepth_; }
    // The texts of the messages and questions, in order.
    std::vector<std::string> texts() const;
    void clear();

protected:
    void showMessage(std::string_view text, MessageKind kind, std::string_view caption) override;
    // Throws std::logic_error when the scripted answer is not one of the
    // buttons offered: the code asked another question than the test expects.
    ModalResult askQuestion(std::string_view text, MessageKind kind, Buttons buttons, Button defaultButton,
                            std::string_view caption) override;
    void playSound(Sound sound) override;
    void runPendingMessages() override;
    void showBusy(bool on) override;

private:
    int busyShown_ = 0, busyDepth_ = 0;
    std::vector<RecordedCall> calls_;
    std::deque<ModalResult> answers_;
};

}  // namespace platform
