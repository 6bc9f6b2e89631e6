/*
 * Checks the interaction layer from the button helpers up to the process-wide current
 * implementation. The first two tests call the free functions directly. The recording and
 * unattended tests go through the public calls such as confirm, which settles the default button
 * before the implementation's own askQuestion runs, so they check both steps together. The last
 * test swaps the current interaction and ends with the default back in place.
 */
#include "platform/interaction/interaction.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/interaction/recording_interaction.h"
#include "platform/interaction/unattended_interaction.h"

namespace {

using platform::Button;
using platform::Buttons;
using platform::MessageKind;
using platform::ModalResult;
using platform::RecordedCall;
using platform::RecordingInteraction;
using platform::Sound;
using platform::UnattendedInteraction;

TEST(InteractionButtons, DefaultButtonIsSettledAsTheDialogDoes) {
    struct Case {
        Buttons buttons;
        Button requested;
        Button expected;
    };
    // A requested button that is in the set wins, as ignore does in the fifth row. OK asked of
    // abort, retry and ignore falls through to retry. Cancel with noToAll has neither OK, Yes nor
    // Retry, so cancel, the lower bit of the two, is expected.
    const std::vector<Case> cases = {
        {platform::kYesNo, Button::no, Button::no},
        {platform::kYesNo, Button::ok, Button::yes},
        {platform::kOkCancel, Button::yes, Button::ok},
        {platform::kAbortRetryIgnore, Button::ok, Button::retry},
        {platform::kAbortRetryIgnore, Button::ignore, Button::ignore},
        {Button::cancel | Button::noToAll, Button::yes, Button::cancel},
        {Buttons(), Button::yes, Button::ok},
    };
    for (const auto& c : cases) {
        // Buttons has no stream output, so a failure prints the raw bits to identify the row: yes
        // and no together show as 3.
        EXPECT_EQ(platform::effectiveDefault(c.buttons, c.requested), c.expected) << c.buttons.bits();
    }
}

// Button values are bits and results are consecutive numbers, so a cast cannot turn one into the
// other: ok is bit value 4 but result 1, and yes is bit value 1 but result 6.
TEST(InteractionButtons, ResultsCarryThePlatformNumbers) {
    struct Case {
        Button button;
        int number;
        const char* caption;
    };
    const std::vector<Case> cases = {
        {Button::ok, 1, "OK"},         {Button::cancel, 2, "Cancel"},        {Button::abort, 3, "Abort"},
        {Button::retry, 4, "Retry"},   {Button::ignore, 5, "Ignore"},        {Button::yes, 6, "Yes"},
        {Button::no, 7, "No"},         {Button::all, 8, "All"},              {Button::noToAll, 9, "No to All"},
        {Button::yesToAll, 10, "Yes to All"},
    };
    for (const auto& c : cases) {
        const ModalResult r = platform::resultOf(c.button);
        EXPECT_EQ(static_cast<int>(r), c.number) << c.caption;
        EXPECT_EQ(platform::captionOf(r), c.caption);
        // Compares an optional with a button; an empty optional is unequal to any button, so a
        // missing mapping fails here without being dereferenced.
        EXPECT_EQ(platform::buttonOf(r), c.button) << c.caption;
    }
    EXPECT_FALSE(platform::buttonOf(ModalResult::none));
}

TEST(InteractionRecording, RecordsEveryCallInOrder) {
    RecordingInteraction ui;
    ui.message("Saved.", MessageKind::information);
    ui.beep(Sound::warning);
    ui.processPendingMessages();
    // No answer is queued, so the recorder returns the requested default, cancel, which the set
    // contains.
    const ModalResult r = ui.confirm("Delete the row?", MessageKind::warning, platform::kOkCancel, Button::cancel,
                                     "Confirm");
    ui.message("Could not open.", MessageKind::error, "Kestr32");
    ui.beep();

    EXPECT_EQ(r, ModalResult::cancel);
    const auto& calls = ui.calls();
    // Must stop the test on a mismatch, because the lines below index up to calls[5].
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].type, RecordedCall::Type::message);
    EXPECT_EQ(calls[0].kind, MessageKind::information);
    EXPECT_EQ(calls[0].text, "Saved.");
    EXPECT_EQ(calls[1].type, RecordedCall::Type::beep);
    EXPECT_EQ(calls[1].sound, Sound::warning);
    EXPECT_EQ(calls[2].type, RecordedCall::Type::processPendingMessages);
    EXPECT_EQ(calls[3].type, RecordedCall::Type::confirm);
    EXPECT_EQ(calls[3].kind, MessageKind::warning);
    EXPECT_EQ(calls[3].buttons, platform::kOkCancel);
    EXPECT_EQ(calls[3].defaultButton, Button::cancel);
    EXPECT_EQ(calls[3].answer, ModalResult::cancel);
    EXPECT_EQ(calls[3].caption, "Confirm");
    EXPECT_EQ(calls[4].kind, MessageKind::error);
    EXPECT_EQ(calls[4].caption, "Kestr32");
    EXPECT_EQ(calls[5].sound, Sound::standard);
    // Beeps and the pending-message call are recorded but carry no text, so six calls give three
    // texts.
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Saved.", "Delete the row?", "Could not open."}));

    ui.clear();
    EXPECT_TRUE(ui.calls().empty());
}

TEST(InteractionRecording, AnswersFromTheScriptThenFallsBackToTheDefault) {
    RecordingInteraction ui;
    ui.answerNext(ModalResult::yes);
    ui.answerNext(ModalResult::yesToAll);
    // Holds every answer scripted above; an answer outside the offered set would make confirm
    // throw.
    const Buttons multi = platform::kYesNoCancel | Button::yesToAll | Button::noToAll;

    EXPECT_EQ(ui.confirm("Move claim 1?", MessageKind::confirmation, multi, Button::no), ModalResult::yes);
    EXPECT_EQ(ui.confirm("Move claim 2?", MessageKind::confirmation, multi, Button::no), ModalResult::yesToAll);
    EXPECT_EQ(ui.unusedAnswers(), 0u);
    // The two queued answers are used up by now, so this question takes its default, no.
    EXPECT_EQ(ui.confirm("Move claim 3?", MessageKind::confirmation, multi, Button::no), ModalResult::no);
    // A requested default the box does not have gives way to the box's own.
    EXPECT_EQ(ui.confirm("Abandon?", MessageKind::confirmation, platform::kYesNo, Button::ok), ModalResult::yes);
    // The fourth question asked for ok, which yes/no lacks. The record shows yes because confirm
    // settles the default before the recorder sees it.
    EXPECT_EQ(ui.calls()[3].defaultButton, Button::yes);
}

TEST(InteractionRecording, ScriptedAnswerThatIsNotOfferedIsAFault) {
    RecordingInteraction ui;
    ui.answerNext(ModalResult::yes);
    EXPECT_THROW(ui.confirm("Delete?", MessageKind::confirmation, platform::kOkCancel, Button::ok), std::logic_error);
    // The rejected yes has already left the queue, so none is what the next question meets. It
    // fails for another reason: none maps to no button at all.
    ui.answerNext(ModalResult::none);
    EXPECT_THROW(ui.confirm("Delete?", MessageKind::confirmation, platform::kOkCancel, Button::ok), std::logic_error);
    // A question is recorded before the throw, so both failed ones are counted.
    EXPECT_EQ(ui.calls().size(), 2u);
}

TEST(InteractionUnattended, LogsMessagesAndDefaultAnswers) {
    std::vector<std::string> lines;
    // The lambda writes to lines by reference, so lines is declared first and outlives ui.
    UnattendedInteraction ui([&](std::string_view line) { lines.emplace_back(line); });

    ui.message("Transmission complete.", MessageKind::information);
    ui.beep(Sound::error);
    ui.processPendingMessages();
    EXPECT_EQ(ui.confirm("Overwrite the file?", MessageKind::confirmation, platform::kYesNo, Button::no),
              ModalResult::no);
    EXPECT_EQ(ui.confirm("Retry the lock?", MessageKind::warning, platform::kAbortRetryIgnore, Button::yes),
              ModalResult::retry);
    // The empty set becomes a single OK button inside confirm, which makes ok the default although
    // yes was requested.
    EXPECT_EQ(ui.confirm("Continue?", MessageKind::confirmation, Buttons(), Button::yes), ModalResult::ok);

    // Seven lines: one for the message and two for each of the three questions. The beep and the
    // pending-message call add none.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Transmission complete.",
                         "Overwrite the file?",
                         "Unattended answer: No",
                         "Retry the lock?",
                         "Unattended answer: Retry",
                         "Continue?",
                         "Unattended answer: OK",
                     }));

    UnattendedInteraction silent;
    silent.message("dropped", MessageKind::error);
    EXPECT_EQ(silent.confirm("?", MessageKind::confirmation, platform::kYesNoCancel, Button::cancel),
              ModalResult::cancel);
}

TEST(InteractionCurrent, DefaultsToUnattendedAndScopesRestore) {
    // The address is kept to show below that the very same default object comes back.
    platform::UserInteraction& fallback = platform::currentInteraction();
    EXPECT_EQ(fallback.confirm("?", MessageKind::confirmation, platform::kYesNo, Button::no), ModalResult::no);

    RecordingInteraction outer;
    {
        platform::ScopedInteraction outerScope(outer);
        EXPECT_EQ(&platform::currentInteraction(), &outer);
        RecordingInteraction inner;
        {
            platform::ScopedInteraction innerScope(inner);
            platform::currentInteraction().message("inner", MessageKind::warning);
            EXPECT_EQ(&platform::currentInteraction(), &inner);
        }
        // The inner scope has ended and put back outer, the one it found, not the default.
        EXPECT_EQ(&platform::currentInteraction(), &outer);
        platform::currentInteraction().message("outer", MessageKind::warning);
        EXPECT_EQ(inner.texts(), std::vector<std::string>{"inner"});
    }
    EXPECT_EQ(outer.texts(), std::vector<std::string>{"outer"});
    EXPECT_EQ(&platform::currentInteraction(), &fallback);

    // The default is reported as nullptr, not as the address of the fallback object, so the value
    // can be handed back to setCurrentInteraction to restore it.
    EXPECT_EQ(platform::setCurrentInteraction(&outer), nullptr);
    // Also uninstalls outer, a local that must not stay installed after this test returns.
    EXPECT_EQ(platform::setCurrentInteraction(nullptr), &outer);
    EXPECT_EQ(&platform::currentInteraction(), &fallback);
}

}  // namespace
