// The user interaction of a run that nobody watches: nothing is shown; each
// message goes to the run's log and each question takes its default answer.
#pragma once

#include <functional>
#include <string_view>

#include "platform/interaction/interaction.h"

namespace platform {

class UnattendedInteraction : public UserInteraction {
public:
    using LogFunction = std::function<void(std::string_view line)>;

    // Without a log function messages are dropped.
    explicit UnattendedInteraction(LogFunction log = {});

protected:
    // Logs the text as it stands.
    void showMessage(std::string_view text, MessageKind kind, std::string_view caption) override;
    // Logs the text, then "Unattended answer: " + the default button's
    // caption, and answers with that button.
    ModalResult askQuestion(std::string_view text, MessageKind kind, Buttons buttons, Button defaultButton,
                            std::string_view caption) override;
    void playSound(Sound sound) override;
    void runPendingMessages() override;

private:
    LogFunction log_;
};

}  // namespace platform
