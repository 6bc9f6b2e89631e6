/*
 * Translates between dialog buttons and modal results, picks the button a dialog falls back on,
 * and holds the one UserInteraction the process currently uses. Until one is installed, or after
 * null is installed, callers get a shared UnattendedInteraction.
 */
#include "platform/interaction/interaction.h"

#include <atomic>

#include "platform/interaction/unattended_interaction.h"

namespace platform {

namespace {

// Not owned: nothing here deletes it, so whoever installs an object keeps it alive while it may be
// in use. Null selects the default.
std::atomic<UserInteraction*> installed{nullptr};

UserInteraction& defaultInteraction() {
    // Built on first use; the language makes that initialisation thread-safe.
    static UnattendedInteraction silent;
    return silent;
}

}  // namespace

ModalResult resultOf(Button button) {
    switch (button) {
        case Button::yes: return ModalResult::yes;
        case Button::no: return ModalResult::no;
        case Button::ok: return ModalResult::ok;
        case Button::cancel: return ModalResult::cancel;
        case Button::abort: return ModalResult::abort;
        case Button::retry: return ModalResult::retry;
        case Button::ignore: return ModalResult::ignore;
        case Button::all: return ModalResult::all;
        case Button::noToAll: return ModalResult::noToAll;
        case Button::yesToAll: return ModalResult::yesToAll;
    }
    // Reached by a value that is no single listed button, such as several bits combined.
    return ModalResult::none;
}

std::optional<Button> buttonOf(ModalResult result) {
    switch (result) {
        case ModalResult::yes: return Button::yes;
        case ModalResult::no: return Button::no;
        case ModalResult::ok: return Button::ok;
        case ModalResult::cancel: return Button::cancel;
        case ModalResult::abort: return Button::abort;
        case ModalResult::retry: return Button::retry;
        case ModalResult::ignore: return Button::ignore;
        case ModalResult::all: return Button::all;
        case ModalResult::noToAll: return Button::noToAll;
        case ModalResult::yesToAll: return Button::yesToAll;
        // The one result without a button, so converting there and back is not possible for it.
        case ModalResult::none: break;
    }
    return std::nullopt;
}

std::string_view captionOf(ModalResult result) {
    switch (result) {
        case ModalResult::none: return "None";
        case ModalResult::ok: return "OK";
        case ModalResult::cancel: return "Cancel";
        case ModalResult::abort: return "Abort";
        case ModalResult::retry: return "Retry";
        case ModalResult::ignore: return "Ignore";
        case ModalResult::yes: return "Yes";
        case ModalResult::no: return "No";
        case ModalResult::all: return "All";
        case ModalResult::noToAll: return "No to All";
        case ModalResult::yesToAll: return "Yes to All";
    }
    return "None";
}

Button effectiveDefault(Buttons buttons, Button requested) {
    if (buttons.empty()) return Button::ok;
    if (buttons.has(requested)) return requested;
    // Tried in this order when the requested button is absent: yes and retry together give yes.
    for (Button b : {Button::ok, Button::yes, Button::retry}) {
        if (buttons.has(b)) return b;
    }
    const unsigned bits = buttons.bits();
    // Keeps the lowest set bit, e.g. binary 1100 gives 0100. This relies on each button being one
    // bit; the set is not empty here, so the result is not zero.
    return static_cast<Button>(bits & (~bits + 1));
}

UserInteraction& currentInteraction() {
    // Acquire pairs with the release in setCurrentInteraction, so a thread that sees the pointer
    // also sees the object fully built.
    UserInteraction* current = installed.load(std::memory_order_acquire);
    return current != nullptr ? *current : defaultInteraction();
}

// Returns the previous pointer, null if there was none, so a caller can put it back later.
UserInteraction* setCurrentInteraction(UserInteraction* interaction) {
    return installed.exchange(interaction, std::memory_order_acq_rel);
}

}  // namespace platform
