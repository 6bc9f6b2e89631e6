/*
 * Drives the Qt helpers with real widgets, synthetic keys and focus moves, and compares what they
 * show or log. Real message boxes are modal and block their caller, so a BoxAnswerer has to be
 * armed before the call that opens one. Tests that only need to know what would be shown put a
 * RecordingInteraction in place for their scope and read its calls. The focus and key preview
 * tests share LoggedForm, and clear its log or the edit's text before the part they measure.
 */
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/digits_only.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/one_line_entry.h"
#include "platform/qtgui/paste_into.h"
#include "platform/qtgui/qt_user_interaction.h"
#include "platform/qtgui/test_app.h"
#include "platform/qtgui/upper_case.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::Button;
using platform::MessageKind;
using platform::ModalResult;

// Answers the next message box by clicking its default button, or the
// button with `caption`; records what the box showed.
struct BoxAnswerer {
    // When empty, the default button is clicked.
    QString caption;
    QString seenText, seenTitle, seenDefault;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QStringList seenButtons;

    // The timer can fire only when an event loop runs, which here is the box's own, so the box is
    // already up. Call this before opening the box, and keep the answerer alive until the box
    // closes, since the callback uses `this`.
    void arm() {
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this callback, not the test that armed it.
            ASSERT_NE(box, nullptr);
            seenText = box->text();
            seenTitle = box->windowTitle();
            seenIcon = box->icon();
            for (QAbstractButton* b : box->buttons()) seenButtons << b->text();
            // The default is recorded before `caption` may pick another target, so a test can
            // check the default and still click a different button.
            QAbstractButton* target = box->defaultButton();
            if (target) seenDefault = target->text();
            if (!caption.isEmpty())
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == caption) target = b;
            ASSERT_NE(target, nullptr);
            target->click();
        });
    }
};

class QtGuiTest : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is made.
    void SetUp() override { platform::testing::testApp(); }
};

TEST_F(QtGuiTest, MessageBoxShowsKindAndAnswersWithDefault) {
    platform::QtUserInteraction ui;
    struct Case {
        MessageKind kind;
        platform::Buttons buttons;
        Button requested;
        QString click;  // empty: the default button
        QMessageBox::Icon icon;
        QString defaultCaption;
        ModalResult answer;
    };
    // The second row asks for a default, abort, that its button set does not hold, and expects
    // Yes. The third clicks "Abort" while the default is Ignore, so the answer must follow the
    // click and not the default.
    const std::vector<Case> cases{
        {MessageKind::confirmation, platform::kYesNo, Button::no, {}, QMessageBox::Question, "No", ModalResult::no},
        {MessageKind::warning, platform::kYesNoCancel, Button::abort, {}, QMessageBox::Warning, "Yes",
         ModalResult::yes},
        {MessageKind::error, platform::kAbortRetryIgnore, Button::ignore, "Abort", QMessageBox::Critical, "Ignore",
         ModalResult::abort},
        {MessageKind::information, platform::kOkCancel, Button::cancel, "OK", QMessageBox::Information, "Cancel",
         ModalResult::ok},
        {MessageKind::custom, Button::yes | Button::yesToAll, Button::yesToAll, {}, QMessageBox::NoIcon,
         "Yes to All", ModalResult::yesToAll},
    };
    for (const Case& c : cases) {
        BoxAnswerer answer;
        answer.caption = c.click;
        answer.arm();
        // E9 is a single ANSI byte for é. The comparison below with the UTF-8 text holds only if
        // the box converts its text from ANSI.
        ModalResult got = ui.confirm("Proceed with caf\xE9?", c.kind, c.buttons, c.requested);
        EXPECT_EQ(got, c.answer) << c.defaultCaption.toStdString();
        EXPECT_EQ(answer.seenIcon, c.icon);
        EXPECT_EQ(answer.seenDefault, c.defaultCaption);
        EXPECT_EQ(answer.seenText, QString::fromUtf8("Proceed with café?"));
    }
}

TEST_F(QtGuiTest, MessageHasOneOkButtonAndKindCaption) {
    platform::QtUserInteraction ui;
    BoxAnswerer answer;
    answer.arm();
    ui.message("Done", MessageKind::information);
    EXPECT_EQ(answer.seenButtons, QStringList{"OK"});
    EXPECT_EQ(answer.seenTitle, "Information");

    // A fresh value is needed because seenButtons is appended to: without it the second box would
    // add its button to the first one's.
    answer = {};
    answer.arm();
    ui.message("Done", MessageKind::warning, "Claims");
    EXPECT_EQ(answer.seenTitle, "Claims");
}

TEST_F(QtGuiTest, PumpingDoesNotReenter) {
    platform::QtUserInteraction ui;
    QObject context;  // its end cancels the tick still queued
    int depth = 0, maxDepth = 0, runs = 0;
    // Each run queues the next tick and then pumps from inside the running one. The inner pump has
    // to return at once, so depth goes 1, 0 and never reaches 2. If it processed events, the
    // queued tick would run within this one.
    std::function<void()> tick = [&] {
        ++runs;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        QTimer::singleShot(0, &context, tick);  // would recurse if the inner pump ran it
        ui.processPendingMessages();
        --depth;
    };
    QTimer::singleShot(0, &context, tick);
    ui.processPendingMessages();
    // The outer pump may or may not reach the requeued ticks, so only a lower bound is certain.
    EXPECT_GE(runs, 1);
    EXPECT_EQ(maxDepth, 1);
}

TEST_F(QtGuiTest, GuardedShowsTheExceptionAndGoesOn) {
    platform::RecordingInteraction rec;
    platform::ScopedInteraction scope(rec);
    // Three bodies throw and one finishes, so three calls are recorded. The first message gains a
    // period, the second already ends in one, and the int is no std::exception and gets the
    // general text.
    EXPECT_FALSE(platform::guarded([] { throw std::runtime_error("Table BCCLAIM is locked"); }));
    EXPECT_FALSE(platform::guarded([] { throw std::runtime_error("Disk full."); }));
    EXPECT_FALSE(platform::guarded([] { throw 42; }));
    EXPECT_TRUE(platform::guarded([] {}));
    ASSERT_EQ(rec.calls().size(), 3u);
    EXPECT_EQ(rec.calls()[0].text, "Table BCCLAIM is locked.");
    EXPECT_EQ(rec.calls()[0].kind, MessageKind::error);
    EXPECT_EQ(rec.calls()[0].caption, "Kestr32");
    EXPECT_EQ(rec.calls()[1].text, "Disk full.");
    EXPECT_EQ(rec.calls()[2].text, "Unknown exception.");

    // A throwing slot stays inside the wrapper when the signal fires.
    QPushButton button;
    // The lambda takes the bool that clicked() sends, so this also checks that the wrapper passes
    // arguments on.
    QObject::connect(&button, &QPushButton::clicked,
                     platform::guardedSlot([](bool) { throw std::runtime_error("Bad claim"); }));
    // click() runs the slot before it returns, so the call can be checked right after.
    button.click();
    ASSERT_EQ(rec.calls().size(), 4u);
    EXPECT_EQ(rec.calls()[3].text, "Bad claim.");
}

TEST_F(QtGuiTest, ApplicationHandlerTakesTheExceptionsWhileInstalled) {
    platform::RecordingInteraction rec;
    platform::ScopedInteraction scope(rec);
    std::vector<std::string> handled;
    // The handler is one for the whole process, so the earlier one is kept here and put back at
    // the end; otherwise later tests would run with this test's handler.
    auto previous = platform::setApplicationExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            handled.push_back(x.what());
        }
    });
    // guarded returns false even when a handler has dealt with the exception: the result tells
    // whether the body finished.
    EXPECT_FALSE(platform::guarded([] { throw std::runtime_error("Index out of date"); }));
    EXPECT_EQ(handled, std::vector<std::string>{"Index out of date"});
    // The handler takes the place of the display and does not add to it.
    EXPECT_TRUE(rec.calls().empty());
    // A handler that fails itself leaves the plain display.
    platform::setApplicationExceptionHandler([](std::exception_ptr) { throw 1; });
    // The handler's own exception, the int 1, is swallowed, and the original is then thrown again
    // for the display. The text is therefore "Disk full." and not the one for unknown exceptions.
    EXPECT_FALSE(platform::guarded([] { throw std::runtime_error("Disk full"); }));
    ASSERT_EQ(rec.calls().size(), 1u);
    EXPECT_EQ(rec.calls()[0].text, "Disk full.");
    platform::setApplicationExceptionHandler(std::move(previous));
}

// A form with three edits whose enter and exit events are logged.
struct LoggedForm {
    QDialog form;
    // The edits and the events object are children of the form, which deletes them.
    QLineEdit* a;
    QLineEdit* b;
    QLineEdit* c;
    platform::FormEvents* events;
    std::vector<std::string> log;

    LoggedForm() {
        auto* layout = new QVBoxLayout(&form);
        a = new QLineEdit(&form);
        b = new QLineEdit(&form);
        c = new QLineEdit(&form);
        layout->addWidget(a);
        layout->addWidget(b);
        layout->addWidget(c);
        // Made before the form is shown, so the first focus on `a` is already an event; tests that
        // compare the log clear it first.
        events = new platform::FormEvents(&form);
        for (auto [w, name] : {std::pair{a, "a"}, {b, "b"}, {c, "c"}}) {
            // A copy that the two lambdas can capture by value, since they outlive the loop.
            std::string n = name;
            events->setOnEnter(w, [this, n] { log.push_back("enter " + n); });
            events->setOnExit(w, [this, n] { log.push_back("exit " + n); });
        }
        form.show();
        QApplication::setActiveWindow(&form);
        a->setFocus();
        // Lets the activation and focus events queued by the show take effect.
        QCoreApplication::processEvents();
    }
};

TEST_F(QtGuiTest, ExitOfOldControlRunsBeforeEnterOfNew) {
    LoggedForm f;
    // Focus changes are reported only in an active window, so the test cannot start before the
    // form is one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.form));
    f.log.clear();
    struct Step {
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    // The steps build on each other: each starts from the focus the one before left. The third
    // sets the focus where it already is and expects no event at all.
    const std::vector<Step> steps{
        {[&] { QTest::keyClick(f.a, Qt::Key_Tab); }, {"exit a", "enter b"}},
        {[&] { f.c->setFocus(); }, {"exit b", "enter c"}},
        {[&] { f.c->setFocus(); }, {}},
        {[&] { QTest::keyClick(f.c, Qt::Key_Backtab); }, {"exit c", "enter b"}},
    };
    for (const Step& s : steps) {
        f.log.clear();
        s.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(f.log, s.expected);
    }
    // The last step went back from `c` to `b`.
    EXPECT_EQ(f.events->activeControl(), f.b);
}

TEST_F(QtGuiTest, FocusToAnotherWindowOrBoxIsNoExit) {
    LoggedForm f;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.form));
    f.log.clear();

    // A message box takes the focus and gives it back.
    platform::QtUserInteraction ui;
    BoxAnswerer answer;
    answer.arm();
    // Returns once the answerer has clicked OK. While the box has the focus, its window is not the
    // form's, so `a` stays the active control.
    ui.message("Hello", MessageKind::information);
    QCoreApplication::processEvents();

    // Another window takes it.
    QDialog other;
    auto* edit = new QLineEdit(&other);
    other.show();
    QApplication::setActiveWindow(&other);
    edit->setFocus();
    QCoreApplication::processEvents();
    other.hide();
    QApplication::setActiveWindow(&f.form);
    // The focus returns to the control that is still the active one, so there is no enter either.
    f.a->setFocus();
    QCoreApplication::processEvents();
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(f.log.empty()) << f.log.front();

    // Going on from there is an ordinary move.
    f.b->setFocus();
    QCoreApplication::processEvents();
    // The exit of `a` shows that it was kept as the active control throughout the detour.
    EXPECT_EQ(f.log, (std::vector<std::string>{"exit a", "enter b"}));
}

TEST_F(QtGuiTest, AFormThatIsAPanelOfAWindowSeesItsControlsLeftAndEntered) {
    LoggedForm f;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.form));
    auto* panel = new QWidget;
    auto* inner = new QLineEdit(panel);
    (new QVBoxLayout(panel))->addWidget(inner);
    std::vector<std::string> log;
    // The panel's window is asked at each focus change, not here, so the window it is placed in
    // later is the one that counts.
    auto* events = new platform::FormEvents(panel);  // made before the panel is placed
    events->setOnEnter(inner, [&] { log.push_back("enter inner"); });
    events->setOnExit(inner, [&] { log.push_back("exit inner"); });
    // Placing the panel in the layout makes it a child of the form, which then owns it.
    f.form.layout()->addWidget(panel);
    QCoreApplication::processEvents();
    // `f.b` lies outside the panel but in the same window, so moving there is an exit of `inner`.
    // It has no handlers in this events object, so nothing else is logged.
    const std::vector<std::pair<QWidget*, std::vector<std::string>>> steps{
        {inner, {"enter inner"}}, {f.b, {"exit inner"}}, {inner, {"enter inner"}}};
    for (const auto& [to, expected] : steps) {
        log.clear();
        to->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(log, expected);
    }
}

TEST_F(QtGuiTest, KeyPreviewSeesKeysFirstAndCanSwallowThem) {
    LoggedForm f;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.form));
    std::vector<int> seen;
    // Set while key preview is still off: the first round must not reach it, though a handler is
    // there.
    f.events->setOnKeyDown([&](QKeyEvent& e) {
        seen.push_back(e.key());
        return e.key() == Qt::Key_X;  // the form eats X
    });

    QTest::keyClicks(f.a, "axb");
    EXPECT_TRUE(seen.empty()) << "key preview is off";
    EXPECT_EQ(f.a->text(), "axb");

    f.a->clear();
    f.events->setKeyPreview(true);
    QTest::keyClicks(f.a, "axb");
    // The handler sees all three keys, but X, for which it returns true, does not reach the edit.
    EXPECT_EQ(seen, (std::vector<int>{Qt::Key_A, Qt::Key_X, Qt::Key_B}));
    EXPECT_EQ(f.a->text(), "ab");

    // A throwing key handler is shown and the key goes on to the control.
    platform::RecordingInteraction rec;
    platform::ScopedInteraction scope(rec);
    // The return type is spelled out because the body has no return statement and would otherwise
    // give void, which a KeyHandler cannot take.
    f.events->setOnKeyDown([](QKeyEvent&) -> bool { throw std::runtime_error("oops"); });
    QTest::keyClick(f.a, Qt::Key_C);
    // The throw leaves the key marked as not used, so C is added to the "ab" from before.
    EXPECT_EQ(f.a->text(), "abc");
    ASSERT_EQ(rec.calls().size(), 1u);
    EXPECT_EQ(rec.calls()[0].text, "oops.");
}

TEST_F(QtGuiTest, DigitsOnlyEditRefusesAllButDigitsAndShowsStoredTextAsItIs) {
    QLineEdit edit;
    platform::acceptDigitsOnly(&edit);
    QTest::keyClicks(&edit, "12345ABCDE");
    EXPECT_EQ(edit.text(), "12345");
    // The validator judges the whole result, "123456 7", and the insertion is refused as a whole:
    // the 6 and 7 are not kept.
    edit.insert("6 7");  // a paste with a blank
    EXPECT_EQ(edit.text(), "12345");
    edit.insert("67");
    EXPECT_EQ(edit.text(), "1234567");
    // A stored value with letters is shown unchanged and takes no letter.
    edit.setText("12A4B");
    EXPECT_EQ(edit.text(), "12A4B");
    // The text is already one the validator refuses, so it is the event filter that drops this
    // key.
    QTest::keyClick(&edit, Qt::Key_C);
    EXPECT_EQ(edit.text(), "12A4B");
    edit.selectAll();
    // The first 9 replaces the selected text, and from there the edit holds digits only.
    QTest::keyClicks(&edit, "99");
    EXPECT_EQ(edit.text(), "99");
}

// A plain upper-case edit of eight characters takes a paste as typed text:
// one line, capitals, cut at its width with a beep; a program's text with a
// line break is put on one line as well.
TEST_F(QtGuiTest, AnUpperCaseEditTakesAPasteAsTypedText) {
    // "smith jones" has 11 characters, so three are cut and one beep sounds. In the second row the
    // inner line break becomes one blank and the last one goes. The fourth row cleans to nothing,
    // and with no selection nothing is inserted.
    const struct {
        const char *pasted, *shown;
        int beeps;
    } cases[] = {
        {"smith\njones", "SMITH JO", 1}, {"ab\r\ncd\r\n", "AB CD", 0}, {"\tx\ty", "X Y", 0}, {"\r\n", "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        // The beep goes through the current interaction, so the recorder has to be in place before
        // the paste.
        platform::RecordingInteraction rec;
        platform::ScopedInteraction scope(rec);
        QLineEdit edit;
        edit.setMaxLength(8);
        platform::makeUpperCase(&edit);
        edit.show();
        platform::testing::PasteInto(&edit, c.pasted);
        EXPECT_EQ(edit.text().toStdString(), c.shown);
        int beeps = 0;
        // The comparison adds 1 for a beep and 0 for any other call.
        for (const platform::RecordedCall& call : rec.calls()) beeps += call.type == platform::RecordedCall::Type::beep;
        EXPECT_EQ(beeps, c.beeps);
    }
    QLineEdit plain;
    platform::KeepOneLine(&plain);
    // No event filter sees this text: the textChanged slot cleans it before setText returns.
    plain.setText(QStringLiteral("BLUE CROSS\nBOX 100"));
    EXPECT_EQ(plain.text().toStdString(), "BLUE CROSS BOX 100");
}

}  // namespace
