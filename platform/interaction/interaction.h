// How the layers below the GUI talk to a person: message boxes, questions
// with buttons, beeps, and letting pending window messages run. The GUI
// installs an implementation that shows real boxes; unattended runs write
// to their log instead; tests record and answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The icon and sound of a box (mtWarning, mtError, mtInformation,
// mtConfirmation, mtCustom of the message dialog).
enum class MessageKind { warning, error, information, confirmation, custom };

// One button of a box. Values are bits, so a set of buttons is their OR.
enum class Button : std::uint16_t {
    yes = 1 << 0,
    no = 1 << 1,
    ok = 1 << 2,
    cancel = 1 << 3,
    abort = 1 << 4,
    retry = 1 << 5,
    ignore = 1 << 6,
    all = 1 << 7,
    noToAll = 1 << 8,
    yesToAll = 1 << 9,
};

class Buttons {
public:
    constexpr Buttons() = default;
    constexpr Buttons(Button b) : bits_(static_cast<std::uint16_t>(b)) {}  // NOLINT: a button is a set
    constexpr bool has(Button b) const { return (bits_ & static_cast<std::uint16_t>(b)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr std::uint16_t bits() const { return bits_; }
    constexpr Buttons operator|(Buttons other) const { return fromBits(bits_ | other.bits_); }
    constexpr bool operator==(const Buttons&) const = default;
    static constexpr Buttons fromBits(unsigned bits) {
        Buttons b;
        b.bits_ = static_cast<std::uint16_t>(bits);
        return b;
    }

private:
    std::uint16_t bits_ = 0;
};

constexpr Buttons operator|(Button a, Button b) { return Buttons(a) | Buttons(b); }

// Common sets (mbYesNo, mbYesNoCancel, mbOKCancel, mbAbortRetryIgnore).
inline constexpr Buttons kYesNo = Button::yes | Button::no;
inline constexpr Buttons kYesNoCancel = Button::yes | Button::no | Button::cancel;
inline constexpr Buttons kOkCancel = Button::ok | Button::cancel;
inline constexpr Buttons kAbortRetryIgnore = Button::abort | Button::retry | Button::ignore;

// The answer to a box, numbered as the platform numbers its modal results
// (mrOk = 1 … mrYesToAll = 10; the message-box IDOK … IDNO agree).
enum class ModalResult : int {
    none = 0,
    ok = 1,
    cancel = 2,
    abort = 3,
    retry = 4,
    ignore = 5,
    yes = 6,
    no = 7,
    all = 8,
    noToAll = 9,
    yesToAll = 10,
};

ModalResult resultOf(Button button);
// The button that gives `result`; nullopt for none.
std::optional<Button> buttonOf(ModalResult result);
// "OK", "Yes", "Yes to All" …: the button's caption without accelerator.
std::string_view captionOf(ModalResult result);

// The button a box offers as its default: `requested` when the set has it,
// else OK, Yes or Retry (the first the set has), else the set's first
// button. An empty set is an OK box.
Button effectiveDefault(Buttons buttons, Button requested);

// The system sounds that code asks for.
enum class Sound { standard, information, warning, error, question };

class UserInteraction {
public:
    virtual ~UserInteraction() = default;

    // A box with one OK button; returns when the person has closed it.
    void message(std::string_view text, MessageKind kind, std::string_view caption = {}) {
        showMessage(text, kind, caption);
    }

    // A box with `buttons`; returns the button pressed. The implementation
    // sees the default already settled by effectiveDefault.
    ModalResult confirm(std::string_view text, MessageKind kind, Buttons buttons, Button defaultButton,
                        std::string_view caption = {}) {
        if (buttons.empty()) buttons = Button::ok;
        return askQuestion(text, kind, buttons, effectiveDefault(buttons, defaultButton), caption);
    }

    void beep(Sound sound = Sound::standard) { playSound(sound); }

    // Let window messages that are waiting run (during long loops).
    void processPendingMessages() { runPendingMessages(); }

    // The hourglass while the person waits for work; the calls nest.
    void beginBusy() { showBusy(true); }
    void endBusy() { showBusy(false); }

protected:
    virtual void showMessage(std::string_view text, MessageKind kind, std::string_view caption) = 0;
    virtual ModalResult askQuestion(std::string_view text, MessageKind kind, Buttons buttons,
                                    Button defaultButton, std::string_view caption) = 0;
    virtual void playSound(Sound sound) = 0;
    virtual void runPendingMessages() = 0;
    // Unattended: nobody to show it to.
    virtual void showBusy(bool /*on*/) {}
};


// The implementation the process uses now: the one last installed, or an
// unattended one without log (messages dropped, questions answered with
// their default button) when none is.
UserInteraction& currentInteraction();

// The hourglass for the life of the scope, on the interaction in use when
// it began.
class BusyScope {
public:
    BusyScope() : interaction_(currentInteraction()) { interaction_.beginBusy(); }
    ~BusyScope() { interaction_.endBusy(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    UserInteraction& interaction_;
};

// Installs `interaction` (nullptr: back to the default) and returns the
// one installed before (nullptr when that was the default). The caller
// keeps ownership and keeps it alive while installed.
UserInteraction* setCurrentInteraction(UserInteraction* interaction);

// Installs an implementation for the life of the scope, then puts back the
// one before it.
class ScopedInteraction {
public:
    explicit ScopedInteraction(UserInteraction& interaction)
        : previous_(setCurrentInteraction(&interaction)) {}
    ~ScopedInteraction() { setCurrentInteraction(previous_); }
    ScopedInteraction(const ScopedInteraction&) = delete;
    ScopedInteraction& operator=(const ScopedInteraction&) = delete;

private:
    UserInteraction* previous_;
};

}  // namespace platform
