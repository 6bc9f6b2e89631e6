// The matching strings window's rules: buttons by mode and right, New with
// its checks and the duplicate warning, Delete, Copy and Paste, Test Match
// and the cleanup's right.
#include "reference/parties/payers/printmorph_controller.h"

#include <gtest/gtest.h>

#include "reference/parties/frame/tests/party_form_fixture.h"

namespace reference::parties::payers {
namespace {

using platform::ModalResult;

// The controller reaches the prompt and the clipboard through hooks. The fixture backs them with
// plain members, so a test queues answers, reads the prompts and sets the clipboard without a
// window.
class PrintmorphTest : public testing::PartyFormDatabase {
 protected:
  void SetUp() override {
    PartyFormDatabase::SetUp();
  }
  // The hooks capture the fixture and not the local controller, so they stay valid when the
  // controller is returned by value.
  PrintmorphController Make(bool canUpdate = true) {
    PrintmorphController c({"04412", "MCA", "U"}, "NOVITAS", canUpdate);
    c.Prompt = [this](const std::string&, const std::string& prompt, std::string& text) {
      prompts.push_back(prompt);
      // With no answer left the prompt counts as cancelled.
      if (answers.empty()) return false;
      text = answers.front();
      answers.erase(answers.begin());
      return true;
    };
    c.ReadClipboard = [this] { return clipboard; };
    c.WriteClipboard = [this](const std::string& t) { clipboard = t; };
    // Loads the entries from the table, so rows have to be added before Make is called.
    c.Fill();
    return c;
  }
  std::vector<std::string> answers, prompts;
  std::string clipboard;
};

TEST_F(PrintmorphTest, NewChecksBlankAndRepeatAndWarnsAboutAnotherPayersString) {
  AddRow("PAYPM", {{"PM_PAYID", "62308"}, {"PM_PAYLOB", "COM"}, {"PM_PAYUSE", "H"}, {"PM_DESC", "CIGNA~"}});
  PrintmorphController c = Make();
  // One answer for each of the four New calls: blank, a new string, the same string again, and a
  // string that payer 62308 already has.
  answers = {"  ", "NOVITAS~", "NOVITAS~", "CIGNA~"};
  c.New();
  EXPECT_EQ(ui.texts().back(), "Blank Printmorph matching strings are not allowed.");
  c.New();
  ASSERT_EQ(c.Entries().size(), 1u);
  EXPECT_EQ(c.Selected, 0);
  c.New();
  EXPECT_EQ(ui.texts().back(), "The specified matching string already exists.");
  c.New();
  EXPECT_EQ(ui.texts().back(),
            "You have just created a matching string that duplicates an existing string for \"Payer ID = 62308\" and "
            "\"Payer LOB = COM\". Duplicate matching strings are acceptable for non-competing LOBs (e.g., \"MCA\" and "
            "\"MCB\"), but will lead to unpredictable matching results in all other scenarios.");
  // The duplicate of another payer's string is stored and merely warned about, unlike the blank
  // and the repeat, which add nothing.
  EXPECT_EQ(c.Entries().size(), 2u);
  EXPECT_EQ(prompts.front(), "Enter new matching string:");
}

TEST_F(PrintmorphTest, ButtonsByModeRightAndClipboard) {
  AddRow("PAYPM", {{"PM_PAYID", "04412"}, {"PM_PAYLOB", "MCA"}, {"PM_PAYUSE", "U"}, {"PM_DESC", "NOVITAS~"}});
  PrintmorphController c = Make();
  PrintmorphButtons b = c.Buttons();
  // Nothing is selected yet, so Edit is off, and the empty clipboard turns Paste off.
  EXPECT_TRUE(b.New && b.Copy && !b.Paste && !b.Edit && !b.TestMatch);
  c.Selected = 0;
  // The marker at the start is what makes a clipboard text count as a copied list.
  clipboard = std::string(kMatchListMarker) + "X\r\n";
  b = c.Buttons();
  EXPECT_TRUE(b.Edit && b.Delete && b.Paste);
  c.SetMode(true);
  b = c.Buttons();
  EXPECT_TRUE(b.TestMatch && !b.Copy && !b.Paste);
  PrintmorphController viewer = Make(false);
  // An entry is selected and the clipboard still holds a list, so the missing right alone turns
  // the buttons off.
  viewer.Selected = 0;
  b = viewer.Buttons();
  EXPECT_FALSE(b.New || b.Edit || b.Delete || b.Copy || b.Paste);
  c.ReadClipboard = []() -> std::string { throw std::runtime_error("busy"); };
  c.SetMode(false);
  EXPECT_FALSE(c.Buttons().Paste);  // an unreadable clipboard holds no list
}

TEST_F(PrintmorphTest, CopyThenPasteGivesTheSameSetAndDeleteKeepsThePosition) {
  for (const char* s : {"ALPHA~", "BRAVO|", "CHARLIE"})
    AddRow("PAYPM", {{"PM_PAYID", "04412"}, {"PM_PAYLOB", "MCA"}, {"PM_PAYUSE", "U"}, {"PM_DESC", s}});
  PrintmorphController c = Make();
  c.Copy();
  // Answers the question that Paste asks. The copied strings are the ones already there, and the
  // result has to be three entries, not six.
  ui.answerNext(ModalResult::ok);
  c.Paste();
  ASSERT_EQ(c.Entries().size(), 3u);
  EXPECT_EQ(c.Entries()[2].Text, "CHARLIE");
  // Deleting index 2 of three entries leaves indexes 0 and 1, so the selection moves back to 1.
  c.Selected = 2;
  ui.answerNext(ModalResult::ok);
  c.Delete();
  EXPECT_EQ(c.Entries().size(), 2u);
  EXPECT_EQ(c.Selected, 1);  // the last entry
}

TEST_F(PrintmorphTest, TestMatchSelectsTheFirstMatchingEntryOfTheClaimKind) {
  // Both strings fit "CITY MEDICARE", but this one is for usage "H" and the controller's payer has
  // "U", so payer 2 has to win.
  AddRow("PAYPM", {{"PM_PAYID", "1"}, {"PM_PAYLOB", "MCB"}, {"PM_PAYUSE", "H"}, {"PM_DESC", "CITY~"}});
  AddRow("PAYPM", {{"PM_PAYID", "2"}, {"PM_PAYLOB", "MCA"}, {"PM_PAYUSE", "U"}, {"PM_DESC", "CITY|"}});
  PrintmorphController c = Make();
  c.SetMode(true);
  answers = {"CITY MEDICARE"};
  c.TestMatch();
  // Has to hold before the cast below, which would turn -1 into a huge index.
  ASSERT_GE(c.Selected, 0);
  EXPECT_EQ(c.Entries()[static_cast<std::size_t>(c.Selected)].Key.ID, "2");
  EXPECT_EQ(c.LastTestDescription, "CITY MEDICARE");
  answers = {"TOWN"};
  c.TestMatch();
  EXPECT_EQ(c.Selected, -1);
  EXPECT_EQ(ui.texts().back(),
            "The specified payer description does not match any of the Payer Printmorph Matching Strings.");
}

TEST_F(PrintmorphTest, TheCleanupNeedsTheUpdateRight) {
  AddRow("PAYPM", {{"PM_PAYID", "33333"}, {"PM_PAYLOB", "COM"}, {"PM_PAYUSE", "U"}, {"PM_DESC", "ORPHAN"}});
  PrintmorphController viewer = Make(false);
  // Empties the record of calls, so the next check sees what ShiftClose alone has asked.
  ui.clear();
  viewer.ShiftClose();
  EXPECT_TRUE(ui.calls().empty());
  // Without the right the row is still there and no question came up. With it, the confirmed
  // cleanup removes the row.
  EXPECT_EQ(ReadEntries(nullptr).size(), 1u);
  PrintmorphController c = Make();
  ui.answerNext(ModalResult::ok);
  c.ShiftClose();
  EXPECT_EQ(ui.texts().back(), "Ready to perform cleanup on Printmorph matching strings?");
  EXPECT_TRUE(ReadEntries(nullptr).empty());
}

}  // namespace
}  // namespace reference::parties::payers
