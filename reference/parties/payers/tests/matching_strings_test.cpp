// The matching strings: the three patterns, the clipboard exchange, the
// table changes and the orphan cleanup.
#include "reference/parties/payers/matching_strings.h"

#include <gtest/gtest.h>

#include "reference/parties/frame/tests/party_form_fixture.h"

namespace reference::parties::payers {
namespace {

// A closing ~ matches the string anywhere in the description, a closing | only at its start, and a
// string with neither must equal the whole description apart from trailing blanks.
TEST(MatchingStrings, PatternsAgainstAPaddedDescription) {
  const struct {
    const char* string;
    const char* description;
    bool matches;
  } cases[] = {
      {"CITY~", "CITY MEDICARE", true},
      {"CITY|", "CITY MEDICARE", true},
      {"CITY MEDICARE", "CITY MEDICARE", true},
      {"CITY", "CITY MEDICARE", false},
      {"MEDICARE|", "CITY MEDICARE", false},
      {"MEDICARE~", "CITY MEDICARE", true},
      {"MEDICARE ~", "CITY MEDICARE", true},  // the blank the padding adds
      {"CITY MEDICARE |", "CITY MEDICARE", true},
      {"CITY", "CITY   ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.string) + " / " + c.description);
    EXPECT_EQ(StringMatches(c.string, c.description), c.matches);
  }
}

TEST(MatchingStrings, TestMatchSkipsOtherClaimKindsAndLobs) {
  const std::vector<MatchEntry> entries = {
      {{"1", "MCB", "H"}, "CITY~"},   // professional only
      {{"2", "MCB", ""}, "CITY|"},    // a professional LOB
      {{"3", "MCA", "U"}, "CITY MEDICARE"},
  };
  // Entry 0 is out by its usage and entry 1 by its LOB, although both patterns fit, so the exact
  // string at index 2 is the answer.
  EXPECT_EQ(TestMatch(entries, "CITY MEDICARE", true, {"MCA", "COM"}), 2);
  // Entries 0 and 1 both qualify here, and the first in list order wins.
  EXPECT_EQ(TestMatch(entries, "CITY MEDICARE", false, {"MCB", "COM"}), 0);
  EXPECT_EQ(TestMatch(entries, "TOWN", true, {"MCA"}), -1);
}

TEST(MatchingStrings, EntriesSplitAtTheFirstThreeBars) {
  // The fourth bar is part of the text, where it is the start-of-description mark, so splitting at
  // every bar would lose it.
  const auto e = ParseEntry("04412|MCA|U|CITY|");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Key, (PayerKey{"04412", "MCA", "U"}));
  EXPECT_EQ(e->Text, "CITY|");
  EXPECT_EQ(EntryText(*e), "04412|MCA|U|CITY|");
  // One bar is too few to separate the key from a text, so no entry results.
  EXPECT_FALSE(ParseEntry("04412|MCA"));
}

TEST(MatchingStrings, PasteTakesEveryKindOfLineEnd) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"CR LF", std::string(kMatchListMarker) + "ONE~\r\nTWO|\r\n\r\nTHREE"},
      {"CR", std::string(kMatchListMarker) + "ONE~\rTWO|\r\rTHREE\r"},
      {"LF", std::string(kMatchListMarker) + "ONE~\nTWO|\n  \nTHREE\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Empty lines and lines of blanks are dropped, and the last line counts with or without a line
    // end.
    EXPECT_EQ(PastedStrings(c.text), (std::vector<std::string>{"ONE~", "TWO|", "THREE"}));
  }
  EXPECT_TRUE(PastedStrings("ONE~\r\n").empty());  // no marker
  EXPECT_EQ(kMatchListMarker.size(), 23u);
}

class MatchingStringTable : public testing::PartyFormDatabase {
 protected:
  // Writes the row straight to PAYPM, so that reading is tested apart from the code that adds
  // strings. It hides the function of the same name, which tests reach as payers::AddString.
  void AddString(const PayerKey& k, const std::string& text) {
    AddRow("PAYPM", {{"PM_PAYID", k.ID}, {"PM_PAYLOB", k.LOB}, {"PM_PAYUSE", k.Usage}, {"PM_DESC", text}});
  }
  std::vector<std::string> Strings(const PayerKey& k) {
    std::vector<std::string> out;
    for (const MatchEntry& e : ReadEntries(&k)) out.push_back(e.Text);
    return out;
  }
};

TEST_F(MatchingStringTable, CopyThenPasteGivesTheSameSet) {
  const PayerKey payer{"04412", "MCA", "U"};
  AddString(payer, "ZULU~");
  AddString(payer, "ALPHA|");
  // Another payer's string, which the replacement must leave in place; it is the third row in the
  // final count.
  AddString({"99999", "MCA", "U"}, "OTHER");
  const std::vector<MatchEntry> before = ReadEntries(&payer);
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[0].Text, "ALPHA|");  // string order
  const std::string clip = ClipboardText(before);
  // The last string is followed by a line end too.
  EXPECT_EQ(clip, std::string(kMatchListMarker) + "ALPHA|\r\nZULU~\r\n");
  EXPECT_EQ(ReplaceStrings(payer, PastedStrings(clip)), 0);
  EXPECT_EQ(Strings(payer), (std::vector<std::string>{"ALPHA|", "ZULU~"}));
  EXPECT_EQ(ReadEntries(nullptr).size(), 3u);
}

TEST_F(MatchingStringTable, NewChangeDeleteAndTheDuplicateLookup) {
  const PayerKey payer{"04412", "MCA", "U"};
  AddString({"62308", "COM", "H"}, "CIGNA~");
  payers::AddString(payer, "NOVITAS~");
  EXPECT_TRUE(ChangeString(payer, "NOVITAS~", "NOVITAS A~"));
  // A string that is not found is not added instead, as the single entry read back next shows.
  EXPECT_FALSE(ChangeString(payer, "MISSING", "X"));
  EXPECT_EQ(Strings(payer), (std::vector<std::string>{"NOVITAS A~"}));
  // The lookup takes no key, so it finds the string under whichever payer holds it.
  const auto dup = FindString("CIGNA~");
  ASSERT_TRUE(dup);
  EXPECT_EQ(dup->ID, "62308");
  EXPECT_EQ(dup->LOB, "COM");
  EXPECT_TRUE(DeleteString(payer, "NOVITAS A~"));
  EXPECT_TRUE(Strings(payer).empty());
}

TEST_F(MatchingStringTable, CleanupKeepsCompatibleUsagesAndDeletesOrphans) {
  AddPayer("11111", "MCD", "B");
  AddPayer("22222", "COM", "U");
  AddString({"11111", "MCD", ""}, "BLANK USAGE OF A B PAYER");
  AddString({"22222", "COM", "U"}, "KEPT");
  AddString({"22222", "COM", "H"}, "NO H ROW");
  AddString({"33333", "COM", "U"}, "NO PAYER");
  // The two deleted are the H string, whose payer has only a U row, and the string of 33333, which
  // has no payer row.
  EXPECT_EQ(CleanupOrphanStrings(), 2);
  // The string is kept under its own blank usage and not rewritten to the payer's B.
  EXPECT_EQ(Strings({"11111", "MCD", ""}).size(), 1u);
  EXPECT_EQ(Strings({"22222", "COM", "U"}).size(), 1u);
  EXPECT_TRUE(Strings({"33333", "COM", "U"}).empty());
}

}  // namespace
}  // namespace reference::parties::payers
