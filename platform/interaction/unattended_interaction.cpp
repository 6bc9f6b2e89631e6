/*
 * Stands in for an absent person: text goes to log_ if one is set, and a question returns the
 * result of the default button it was handed, logged or not.
 */
#include "platform/interaction/unattended_interaction.h"

#include <string>
#include <utility>

namespace platform {

UnattendedInteraction::UnattendedInteraction(LogFunction log) : log_(std::move(log)) {}

void UnattendedInteraction::showMessage(std::string_view text, MessageKind, std::string_view) {
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    if (log_) log_(text);
}

ModalResult UnattendedInteraction::askQuestion(std::string_view text, MessageKind, Buttons, Button defaultButton,
                                               std::string_view) {
    const ModalResult answer = resultOf(defaultButton);
    if (log_) {
        log_(text);
        std::string line = "Unattended answer: ";
        line += captionOf(answer);
        log_(line);
    }
    return answer;
}

void UnattendedInteraction::playSound(Sound) {}

void UnattendedInteraction::runPendingMessages() {}

}  // namespace platform
