/*
 * Shows messages and questions as modal Qt message boxes, and serves the beep, the wait cursor and
 * the event pump. A message is a question whose one button is OK, so both go through askQuestion.
 * That method converts the text, adds the requested buttons, runs the box and turns the clicked
 * button back into a ModalResult. The one state kept between calls is the flag that stops the pump
 * from being entered twice.
 */
#include "platform/qtgui/qt_user_interaction.h"

#include "platform/qttext/qttext.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <array>

namespace platform {

namespace {

QMessageBox::Icon iconOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::warning: return QMessageBox::Warning;
        case MessageKind::error: return QMessageBox::Critical;
        case MessageKind::information: return QMessageBox::Information;
        case MessageKind::confirmation: return QMessageBox::Question;
        case MessageKind::custom: return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

// The caption a box gets when the caller gives none.
QString captionOf(MessageKind kind, std::string_view caption) {
    if (!caption.empty()) return fromAnsi(caption);
    switch (kind) {
        case MessageKind::warning: return QStringLiteral("Warning");
        case MessageKind::error: return QStringLiteral("Error");
        case MessageKind::information: return QStringLiteral("Information");
        case MessageKind::confirmation: return QStringLiteral("Confirm");
        case MessageKind::custom: break;
    }
    return QCoreApplication::applicationName();
}

// The role guides how Qt places a button; the answer is taken from the button itself, so several
// buttons may share a role.
QMessageBox::ButtonRole roleOf(Button b) {
    switch (b) {
        case Button::yes:
        case Button::ok:
        case Button::all:
        case Button::yesToAll: return QMessageBox::AcceptRole;
        case Button::no:
        case Button::noToAll: return QMessageBox::NoRole;
        case Button::cancel:
        case Button::abort: return QMessageBox::RejectRole;
        case Button::retry:
        case Button::ignore: return QMessageBox::ActionRole;
    }
    return QMessageBox::ActionRole;
}

// Buttons in the order the boxes lay them out.
constexpr std::array kButtonOrder{Button::yes,    Button::no,     Button::ok,       Button::cancel,
                                  Button::abort,  Button::retry,  Button::ignore,   Button::all,
                                  Button::noToAll, Button::yesToAll};

}  // namespace

void QtUserInteraction::showMessage(std::string_view text, MessageKind kind, std::string_view caption) {
    askQuestion(text, kind, Button::ok, Button::ok, caption);
}

ModalResult QtUserInteraction::askQuestion(std::string_view text, MessageKind kind, Buttons buttons,
                                           Button defaultButton, std::string_view caption) {
    QMessageBox box(iconOf(kind), captionOf(kind, caption), fromAnsi(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    // Pairs each button made with its meaning, to look up the clicked one after the box closes.
    // Only the first `count` entries are filled.
    std::array<std::pair<QAbstractButton*, Button>, kButtonOrder.size()> made{};
    std::size_t count = 0;
    QPushButton* escape = nullptr;
    QPushButton* no = nullptr;
    QPushButton* ok = nullptr;
    for (Button b : kButtonOrder) {
        if (!buttons.has(b)) continue;
        // The qualified captionOf takes a result and gives the button's label; the one above gives
        // the box's title.
        QPushButton* button =
            box.addButton(QString::fromLatin1(platform::captionOf(resultOf(b)).data(),
                                              static_cast<qsizetype>(platform::captionOf(resultOf(b)).size())),
                          roleOf(b));
        made[count++] = {button, b};
        // A defaultButton that is not among `buttons` matches nothing, and no default is set here.
        if (b == defaultButton) box.setDefaultButton(button);
        if (b == Button::cancel) escape = button;
        if (b == Button::no) no = button;
        if (b == Button::ok) ok = button;
    }
    // Escape answers Cancel, else No, else OK; a box without these ignores it.
    if (!escape) escape = no ? no : ok;
    if (escape) box.setEscapeButton(escape);
    box.exec();
    // The buttons are custom ones, for which the value exec() returns does not tell which was
    // clicked.
    QAbstractButton* clicked = box.clickedButton();
    for (std::size_t i = 0; i < count; ++i)
        if (made[i].first == clicked) return resultOf(made[i].second);
    // A box that ends without one of its buttons answers cancel, even when it offered no Cancel
    // button.
    return ModalResult::cancel;
}

void QtUserInteraction::playSound(Sound) { QApplication::beep(); }

// Qt keeps override cursors on a stack, so each call with true needs one with false: after two of
// the first, one of the second still leaves the wait cursor.
void QtUserInteraction::showBusy(bool on) {
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtUserInteraction::runPendingMessages() {
    // A nested call does nothing; the outer processEvents is still at work on the queue.
    if (pumping_) return;
    pumping_ = true;
    // The destructor clears the flag on an exception as well; a flag left set would make later
    // calls return at once.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{pumping_};
    QCoreApplication::processEvents();
}

}  // namespace platform
