#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "claims/payer_select/sub_payer_select.h"
#include "platform/interaction/recording_interaction.h"

namespace claims::payer_select {
namespace {

using Items = std::vector<std::string>;

// Installs a dialog that records what it was asked to show and answers.
class ScriptedDialog {
public:
    // Installing returns the dialog that was active before, which is kept for the destructor. The
    // function captures this object, so it is valid only as long as the object lives.
    explicit ScriptedDialog(int answer) : answer_(answer) {
        previous_ = SetSubPayerSelectDialog([this](const SubPayerSelectSetup& s) {
            shown = s;
            ++calls;
            return answer_;
        });
    }
    // Restores what was there before, so nested or successive instances unwind in the right order.
    ~ScriptedDialog() { SetSubPayerSelectDialog(previous_); }
    // A copy would restore the previous dialog a second time, while the installed function would
    // still point at the original object.
    ScriptedDialog(const ScriptedDialog&) = delete;
    ScriptedDialog& operator=(const ScriptedDialog&) = delete;

    // Empty until the dialog is first asked for; each further call overwrites it.
    std::optional<SubPayerSelectSetup> shown;
    int calls = 0;

private:
    int answer_;
    SubPayerSelectDialog previous_;
};

// A non-empty third payer selects the group of three, and the default survives only when it is an
// index of that group.
TEST(SubPayerSelect, GroupAndPreselectionFollowThePayerCountAndDefault) {
    struct Case {
        const char* payer3;
        int defaultIndex;
        bool three;
        int preselected;
    };
    // Default 2 is valid for three payers but becomes -1 for two; 3, 7 and -5 are outside either
    // group and also become -1.
    const Case cases[] = {
        {"P3", -1, true, -1}, {"P3", 0, true, 0},  {"P3", 2, true, 2},  {"P3", 3, true, -1},
        {"", -1, false, -1},  {"", 0, false, 0},   {"", 1, false, 1},   {"", 2, false, -1},
        {"", 7, false, -1},   {"P3", -5, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.payer3) + " " + std::to_string(c.defaultIndex));
        const SubPayerSelectSetup s = PlanSubPayerSelect("P1", "P2", c.payer3, "", "", false, c.defaultIndex);
        EXPECT_EQ(s.ThreePayers, c.three);
        // The parentheses keep the commas inside the braces from splitting the macro's arguments.
        EXPECT_EQ(s.Items, (c.three ? Items{"P1", "P2", "P3"} : Items{"P1", "P2"}));
        EXPECT_EQ(s.Preselected, c.preselected);
    }
}

// The message and the must-select text fall back separately, so giving one doesn't affect the
// default of the other.
TEST(SubPayerSelect, EmptyTextsKeepTheDefaults) {
    struct Case {
        const char* label;
        const char* error;
        bool noCancel;
        std::string message, mustSelect;
    };
    const Case cases[] = {
        {"", "", false, kDefaultSubPayerMessage, kDefaultMustSelectText},
        {"Pick one.", "", true, "Pick one.", kDefaultMustSelectText},
        {"", "Choose first.", false, kDefaultSubPayerMessage, "Choose first."},
        {"Pick one.", "Choose first.", true, "Pick one.", "Choose first."},
    };
    for (const Case& c : cases) {
        const SubPayerSelectSetup s = PlanSubPayerSelect("P1", "P2", "", c.label, c.error, c.noCancel, 0);
        EXPECT_EQ(s.Message, c.message);
        EXPECT_EQ(s.MustSelectText, c.mustSelect);
        EXPECT_EQ(s.CancelVisible, !c.noCancel);
    }
    // Compares with the full wording, because the cases above use the constants on both sides and
    // would not notice a changed text.
    EXPECT_EQ(std::string(kDefaultSubPayerMessage),
              "The following Payers specified in this claim handle the claim's Line of Business (LOB). Please select "
              "the Payer to which this claim is to be submitted.");
    EXPECT_EQ(std::string(kDefaultMustSelectText), "You must select a submission Payer or cancel the operation.");
}

// The extended call takes the message before the must-select text, then
// NoCancel, then the default index.
TEST(SubPayerSelect, EntryPointsHandTheirArgumentsToTheDialog) {
    ScriptedDialog dialog(1);
    // The dialog answers 1 while the default is 2, so the result shows that the answer is returned
    // and not the default.
    EXPECT_EQ(SelectSubmissionPayerEx("A", "B", "C", "The label", "The error", true, 2), 1);
    ASSERT_TRUE(dialog.shown);
    EXPECT_EQ(dialog.shown->Items, (Items{"A", "B", "C"}));
    EXPECT_EQ(dialog.shown->Message, "The label");
    EXPECT_EQ(dialog.shown->MustSelectText, "The error");
    EXPECT_FALSE(dialog.shown->CancelVisible);
    EXPECT_EQ(dialog.shown->Preselected, 2);

    // The short call has no texts or NoCancel, so it must arrive with both default texts and a
    // visible Cancel.
    EXPECT_EQ(SelectSubmissionPayer("A", "B", "", 1), 1);
    EXPECT_EQ(dialog.shown->Items, (Items{"A", "B"}));
    EXPECT_EQ(dialog.shown->Message, kDefaultSubPayerMessage);
    EXPECT_EQ(dialog.shown->MustSelectText, kDefaultMustSelectText);
    EXPECT_TRUE(dialog.shown->CancelVisible);
    EXPECT_EQ(dialog.shown->Preselected, 1);
    EXPECT_EQ(dialog.calls, 2);
}

// Only an index of the group on show is a choice.
TEST(SubPayerSelect, AnswersOutsideTheGroupOnShowAreNoChoice) {
    struct Case {
        int answer;
        const char* payer3;
        int result;
    };
    // The same answer 2 is a choice among three payers but gives -1 when only two are on show.
    const Case cases[] = {{-1, "C", -1}, {0, "C", 0}, {2, "C", 2}, {3, "C", -1}, {2, "", -1}, {1, "", 1}};
    for (const Case& c : cases) {
        // Lives for one round, so each case starts from the dialog that was installed before the
        // loop.
        ScriptedDialog dialog(c.answer);
        EXPECT_EQ(SelectSubmissionPayer("A", "B", c.payer3, 0), c.result) << c.answer << " " << c.payer3;
    }
}

TEST(SubPayerSelect, WithoutADialogNobodyChooses) {
    // With no dialog installed the result must be -1, although default 0 would name a valid payer.
    // The previous dialog is put back by hand afterwards.
    const SubPayerSelectDialog previous = SetSubPayerSelectDialog(nullptr);
    EXPECT_EQ(SelectSubmissionPayer("A", "B", "C", 0), -1);
    SetSubPayerSelectDialog(previous);
}

TEST(SubPayerSelect, OkNeedsAChoiceOtherClosesAlwaysGo) {
    struct Case {
        bool ok;
        int selected;
        bool allowed;
    };
    // Only OK with nothing selected is refused; closing any other way passes, with a selection or
    // without.
    const Case cases[] = {{true, -1, false}, {true, 0, true}, {true, 2, true}, {false, -1, true}, {false, 1, true}};
    for (const Case& c : cases) {
        // A new recorder for each case, so the count of one below belongs to this case alone.
        platform::RecordingInteraction ui;
        platform::ScopedInteraction scope(ui);
        EXPECT_EQ(SubPayerCloseAllowed(c.ok, c.selected, "Choose first."), c.allowed);
        if (c.allowed) {
            EXPECT_TRUE(ui.calls().empty());
        } else {
            // Stops the test when no message was recorded, since the next lines read the first
            // entry.
            ASSERT_EQ(ui.calls().size(), 1u);
            EXPECT_EQ(ui.calls()[0].text, "Choose first.");
            EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::error);
        }
    }
}

TEST(SubPayerSelect, ChoicesLeadBackToTheirSlots) {
    SubmissionPayerChoices choices;
    // Trailing blanks of ID and name are dropped before joining, as the first expected text shows;
    // an empty name still leaves the separator, giving "MCR01 - ".
    choices.Add(1, "12345    ", "BLUE CROSS   ");
    choices.Add(3, "MCR01", "");
    EXPECT_EQ(choices.Count(), 2);
    EXPECT_EQ(choices.Text(0), "12345 - BLUE CROSS");
    EXPECT_EQ(choices.Text(1), "MCR01 - ");
    EXPECT_EQ(choices.Text(2), "");
    // Pairs of dialog index and expected slot. Index 1 leads to slot 3, the number given to Add
    // and not the position, and an index outside the list gives 0.
    const int slots[][2] = {{0, 1}, {1, 3}, {-1, 0}, {2, 0}};
    for (const auto& s : slots) EXPECT_EQ(choices.SlotOf(s[0]), s[1]) << s[0];
}

}  // namespace
}  // namespace claims::payer_select
