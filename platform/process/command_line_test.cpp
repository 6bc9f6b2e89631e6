/*
 * Checks the command line functions with tables of inputs and expected results. One test pins the
 * splitting rules, one sends argument vectors through the builder and the splitter and expects
 * them back unchanged, and one covers the first-token cutter, including its refusal of an open
 * quote. Each loop attaches the input to its failure messages, so a failing row can be told from
 * the others.
 */
#include "platform/process/command_line.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLineTest, SplitsAsWindowsProgramsSplitTheirCommandLine) {
  struct Case {
    const char* line;
    Args expected;
  };
  // In the last row the first quote opens, the next two give a literal quote and close, so the
  // blank after a separates. Behind b, one quote opens again and the last two give the literal
  // quote that ends the argument.
  const Case cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"prog a b", {"prog", "a", "b"}},
      {"  prog   a\t\tb  ", {"prog", "a", "b"}},
      {R"("C:\Program Files\Kestr\RPTVIEWR.EXE" /ZENTA /SILENTARCHIVE)",
       {R"(C:\Program Files\Kestr\RPTVIEWR.EXE)", "/ZENTA", "/SILENTARCHIVE"}},
      {R"(S:\winkestr\TRANS.EXE "C:\My Data\claims.txt" out)", {R"(S:\winkestr\TRANS.EXE)", R"(C:\My Data\claims.txt)", "out"}},
      // The program name knows no escapes.
      {R"(C:\dir\ a)", {R"(C:\dir\)", "a"}},
      {R"(pro"g a)", {R"(pro"g)", "a"}},
      {R"("a b"c d)", {"a b", "c", "d"}},
      {R"("unterminated program)", {"unterminated program"}},
      // Backslashes escape a quote only.
      {R"(p a\b\\c\\\d)", {"p", R"(a\b\\c\\\d)"}},
      {R"(p "hello\"there")", {"p", R"(hello"there)"}},
      {R"(p "ends with\\")", {"p", R"(ends with\)"}},
      {R"(p a\\\"b)", {"p", R"(a\"b)"}},
      {R"(p a\\\\"b c")", {"p", R"(a\\b c)"}},
      {R"(p \")", {"p", R"(")"}},
      // A trailing backslash before the closing quote escapes it.
      {R"(p "C:\dir\" next)", {"p", R"(C:\dir" next)"}},
      // Quotes group anywhere in an argument; "" is an empty argument.
      {R"(p a"b c"d)", {"p", "ab cd"}},
      {R"(p "" x "")", {"p", "", "x", ""}},
      {R"(p "unterminated arg)", {"p", "unterminated arg"}},
      // Inside quotes "" gives a quote and ends the quoted part.
      {R"(p "a""b")", {"p", R"(a"b)"}},
      {R"(p "a""b c")", {"p", R"(a"b)", "c"}},
      {R"(p """)", {"p", R"(")"}},
      {R"(p """a b""")", {"p", R"("a)", R"(b")"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(splitCommandLine(c.line), c.expected) << c.line;
  }
}

TEST(CommandLineTest, BuiltCommandLinesSplitBackIntoTheSameArguments) {
  // Arguments that end in a backslash appear both with and without a blank, because only the
  // quoted form needs that backslash doubled before the closing quote.
  const Args cases[] = {
      {"prog"},
      {"/opt/kestr/RPTVIEWR", "/ZENTA"},
      {"/opt/My Programs/x", "a b", "", "tab\there"},
      {"p", R"(say "hi")", R"(C:\dir\)", R"(C:\dir with blank\)", R"(\\")", R"(\)", R"(a\\b)", R"(""")"},
  };
  for (const Args& args : cases) {
    const std::string line = buildCommandLine(args);
    EXPECT_EQ(splitCommandLine(line), args) << line;
  }
}

TEST(CommandLineTest, SplitFirstTokenFollowsTheProgramCommandRules) {
  struct Case {
    const char* text;
    bool blankSeparates;
    std::optional<FirstToken> expected;
  };
  // An open quote is refused whatever blankSeparates says, hence the same text with both values.
  const Case cases[] = {
      {R"(  "C:\Program Files\RPT.EXE"   /X /Y  )", true, FirstToken{R"(C:\Program Files\RPT.EXE)", "/X /Y"}},
      {"RPTVIEWR.EXE  /ZENTA /SILENTARCHIVE", true, FirstToken{"RPTVIEWR.EXE", "/ZENTA /SILENTARCHIVE"}},
      {"RPTVIEWR.EXE", true, FirstToken{"RPTVIEWR.EXE", ""}},
      {"/A /B \"c\"", false, FirstToken{"/A /B \"c\"", ""}},
      // Parameters in quotes keep only the quoted part.
      {"\"quoted part\" more words", false, FirstToken{"quoted part", "more words"}},
      {"\r\n\t ", true, FirstToken{}},
      {"\"no closing quote", true, std::nullopt},
      {"\"no closing quote", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = splitFirstToken(c.text, c.blankSeparates);
    // A mismatch leaves the test here, so below a filled result implies a filled expectation and
    // both may be dereferenced.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      // The fields are compared one by one because FirstToken defines no equality operator.
      EXPECT_EQ(got->token, c.expected->token);
      EXPECT_EQ(got->rest, c.expected->rest);
    }
  }
}

}  // namespace
}  // namespace platform
