#include "edits/error_list_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace edits {
namespace {

std::string letters(std::size_t n, char c = 'x') { return std::string(n, c); }

TEditValidationList listOf(const std::vector<std::pair<std::string, std::string>>& messagesAndFatalLists) {
  TEditValidationList list;
  int row = 0;
  for (const auto& [messages, fatalList] : messagesAndFatalLists)
    SetEditValidationEntry(list, ControlRef(), 10, "C_LOB", 2, true, false, messages, fatalList, row++, 0, 0);
  return list;
}

struct Expected {
  int entry;
  std::string text;
  bool fatal, info;
};

void expectLines(const TEditValidationList& list, const std::vector<Expected>& expected) {
  const std::vector<EditErrorLine> lines = BuildEditErrorLines(list);
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].EntryIndex, expected[i].entry) << i;
    EXPECT_EQ(lines[i].Entry, &list[static_cast<std::size_t>(expected[i].entry)]) << i;
    EXPECT_EQ(lines[i].Text, expected[i].text) << i;
    EXPECT_EQ(lines[i].IsFatalLine, expected[i].fatal) << i;
    EXPECT_EQ(lines[i].IsInfoLine, expected[i].info) << i;
  }
}

TEST(EditErrorLines, MessagesSplitIntoMarkedLines) {
  expectLines(listOf({{"Fatal one\r\nPlain two\r\nInfo three", "|0||i2|"}}),
              {{0, "Fatal one", true, false}, {0, "Plain two", false, false}, {0, "Info three", false, true}});
  // Line numbers count within each entry; "|1|" is no mark for line 11; a
  // line both fatal and informational shows as fatal; a lone line feed is text.
  expectLines(listOf({{"A\r\nB", "|1|"}, {"C\r\nD\r\nE", "|i0||2||i2|"}, {"F\nG", "|11|"}, {"", "|0|"}}),
              {{0, "A", false, false},
               {0, "B", true, false},
               {1, "C", false, true},
               {1, "D", false, false},
               {1, "E", true, false},
               {2, "F\nG", false, false}});
  // A carriage return without its line feed still ends a line; an empty
  // message between two others keeps its number; a closing CR LF adds none.
  expectLines(listOf({{"A\rB\r\n\r\nC\r\n", "|3|"}}),
              {{0, "A", false, false}, {0, "B", false, false}, {0, "", false, false}, {0, "C", true, false}});
}

TEST(EditErrorLines, ClipboardTextMarksAndBreaksLongLines) {
  const std::string long130 = letters(55) + " " + letters(74);  // its only blank sits before column 60
  const std::string sixtyWithBlanks = letters(30) + " " + letters(29);
  const struct {
    std::string text;
    bool fatal, info;
    std::string expected;
  } cases[] = {
      {"Invalid code", true, false, "Invalid code [Fatal]\r\n"},
      {"Invalid code", false, true, "Invalid code [Info]\r\n"},
      {"Invalid code", false, false, "Invalid code\r\n"},
      {"", false, false, "\r\n"},
      {sixtyWithBlanks, false, false, sixtyWithBlanks + "\r\n"},  // exactly 60: no break
      {letters(130), false, false, letters(130) + "\r\n"},
      {long130, false, false, long130 + "\r\n"},
      {letters(59) + " " + letters(10), false, false, letters(59) + "\r\n  " + letters(10) + "\r\n"},
      {letters(62) + " " + letters(3), false, false, letters(62) + "\r\n  " + letters(3) + "\r\n"},
      // The rest is under the rule again; the parts are trimmed.
      {letters(60) + "   " + letters(70) + " " + letters(5), false, false,
       letters(60) + "\r\n  " + letters(70) + "\r\n  " + letters(5) + "\r\n"},
      // The mark counts towards the 60 and may itself be broken off.
      {letters(56), true, false, letters(56) + " [Fatal]\r\n"},
      {letters(60), true, false, letters(60) + "\r\n  [Fatal]\r\n"},
      // A blank at the end breaks nothing off: no empty continuation.
      {letters(64) + "  ", false, false, letters(64) + "\r\n"},
  };
  for (const auto& c : cases) {
    EditErrorLine line;
    line.Text = c.text;
    line.IsFatalLine = c.fatal;
    line.IsInfoLine = c.info;
    EXPECT_EQ(EditErrorClipboardText({line}), c.expected) << '"' << c.text << '"';
  }
  const TEditValidationList list = listOf({{"Fatal one\r\nPlain two\r\nInfo three", "|0||i2|"}});
  EXPECT_EQ(EditErrorClipboardText(BuildEditErrorLines(list)),
            "Fatal one [Fatal]\r\nPlain two\r\nInfo three [Info]\r\n");
}

TEST(EditErrorLines, WindowWidensCentresAndFitsTheScreen) {
  const struct {
    int largestText;
    int screenLeft, screenWidth;
    EditErrorWindowPlacement expected;
  } cases[] = {
      {300, 0, 1024, {312, 264, 400}},     // fits: the design width stays
      {351, 0, 1024, {311, 264, 401}},     // 351 - 400 + 50 = 1 more
      {800, 0, 1024, {87, 264, 850}},      // widened by 800 - 400 + 50
      {1200, 0, 1024, {0, 264, 1024}},     // wider than the screen: its width, at its left edge
      {800, 1920, 1024, {2007, 264, 850}}, // a second screen keeps its origin
  };
  for (const auto& c : cases) {
    const EditErrorWindowPlacement p = PlaceEditErrorWindow(400, 240, 400, c.largestText, c.screenLeft, 0,
                                                            c.screenWidth, 768);
    EXPECT_EQ(p.left, c.expected.left) << c.largestText;
    EXPECT_EQ(p.top, c.expected.top) << c.largestText;
    EXPECT_EQ(p.width, c.expected.width) << c.largestText;
  }
}

}  // namespace
}  // namespace edits
