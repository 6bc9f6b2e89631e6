// Message boxes, beeps and the message pump of the lower layers, shown with Qt.
#pragma once

#include "platform/interaction/interaction.h"

namespace platform {

class QtUserInteraction : public UserInteraction {
protected:
    void showMessage(std::string_view text, MessageKind kind, std::string_view caption) override;
    ModalResult askQuestion(std::string_view text, MessageKind kind, Buttons buttons, Button defaultButton,
                            std::string_view caption) override;
    void playSound(Sound sound) override;
    void runPendingMessages() override;
    void showBusy(bool on) override;

private:
    bool pumping_ = false;  // a box or handler reached from processEvents must not pump again
};

}  // namespace platform
