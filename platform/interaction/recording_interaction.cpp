/*
 * Turns messages, questions, beeps and pending-message calls into RecordedCall entries appended to
 * calls_, so their order there is the order of the calls. Questions also draw on answers_ from the
 * front. The hourglass leaves no entry and only moves two counters.
 */
#include "platform/interaction/recording_interaction.h"

#include <stdexcept>

namespace platform {

std::vector<std::string> RecordingInteraction::texts() const {
    std::vector<std::string> out;
    for (const auto& call : calls_) {
        if (call.type == RecordedCall::Type::message || call.type == RecordedCall::Type::confirm) {
            out.push_back(call.text);
        }
    }
    return out;
}

// Unused scripted answers go too. busyDepth_ keeps its value, so a busy scope still open across
// the call comes back to 0 when it ends.
void RecordingInteraction::clear() {
    calls_.clear();
    answers_.clear();
    busyShown_ = 0;
}

void RecordingInteraction::showMessage(std::string_view text, MessageKind kind, std::string_view caption) {
    RecordedCall call;
    call.type = RecordedCall::Type::message;
    call.kind = kind;
    call.text = text;
    call.caption = caption;
    call.buttons = Button::ok;
    calls_.push_back(std::move(call));
}

ModalResult RecordingInteraction::askQuestion(std::string_view text, MessageKind kind, Buttons buttons,
                                              Button defaultButton, std::string_view caption) {
    RecordedCall call;
    call.type = RecordedCall::Type::confirm;
    call.kind = kind;
    call.text = text;
    call.caption = caption;
    call.buttons = buttons;
    call.defaultButton = defaultButton;
    // The default's result stands unless a scripted answer replaces it below.
    call.answer = resultOf(defaultButton);
    if (!answers_.empty()) {
        const ModalResult scripted = answers_.front();
        // Removed before the check, so a rejected answer is not met again by the next question.
        answers_.pop_front();
        const auto button = buttonOf(scripted);
        if (!button || !buttons.has(*button)) {
            // Recorded before the throw so that the test can still see the question; answer holds
            // the default's result here, not the scripted one.
            calls_.push_back(call);
            throw std::logic_error("scripted answer \"" + std::string(captionOf(scripted)) +
                                   "\" is not a button of the question \"" + std::string(text) + "\"");
        }
        call.answer = scripted;
    }
    const ModalResult answer = call.answer;
    calls_.push_back(std::move(call));
    return answer;
}

void RecordingInteraction::playSound(Sound sound) {
    RecordedCall call;
    call.type = RecordedCall::Type::beep;
    call.sound = sound;
    calls_.push_back(std::move(call));
}

// Two nested scopes leave busyShown_ at 2, while busyDepth_ goes 1, 2, 1, 0.
void RecordingInteraction::showBusy(bool on) {
    if (on) {
        ++busyShown_;
        ++busyDepth_;
    } else {
        --busyDepth_;
    }
}

void RecordingInteraction::runPendingMessages() {
    RecordedCall call;
    call.type = RecordedCall::Type::processPendingMessages;
    calls_.push_back(std::move(call));
}

}  // namespace platform
