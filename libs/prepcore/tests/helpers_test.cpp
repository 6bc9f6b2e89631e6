#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/text_util.h"
#include "common/flatfile/text_fields.h"
#include "libs/prepcore/alpha_counters.h"
#include "libs/prepcore/bar_list.h"
#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/keyed_rows.h"
#include "libs/prepcore/literal_key_cache.h"
#include "libs/prepcore/message_table.h"
#include "libs/prepcore/other_payer_lists.h"
#include "libs/prepcore/option_lists.h"
#include "libs/prepcore/payer_id_map.h"
#include "libs/prepcore/prepare_options.h"
#include "libs/prepcore/program_version.h"
#include "libs/prepcore/receiver_value_rules.h"
#include "libs/prepcore/serial_numbers.h"
#include "libs/prepcore/testing/table_fixture.h"

namespace prepcore {
namespace {

TEST(PrepcoreSerialNumbers, SixDigitsAreWhatTheFormatWrites) {
  for (const std::int32_t value : {0, 1, 7, 42, 99999, 100000, 123456, 999999, 1000000, 2147483647}) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%06d", static_cast<int>(value));
    EXPECT_EQ(ZeroPaddedDigits(value, 6), expected) << value;
  }
}

TEST(PrepcorePayerIdMap, LinesMapTrimmedKeysToTrimmedValues) {
  PayerIdMap map;
  map.LoadText(
      "  ABC12  |  XYZ99  \r\n"
      "LONG|123456789012345678901234567890EXTRA\r\n"
      "EMPTYVALUE|\r\n"
      "|EMPTYKEY\r\n"
      "no bar on this line\r\n"
      "DUP|FIRST\r\n"
      "dup|SECOND\r\n"
      "CUT|                         ABCDEFGHIJ\n");
  const struct {
    const char* lookup;
    bool found;
    const char* result;
  } cases[] = {
      {"ABC12", true, "XYZ99"},
      {"abc12", true, "XYZ99"},  // case ignored
      {"  ABC12 ", true, "XYZ99"},
      {"LONG", true, "123456789012345678901234567890"},  // 30 characters after the bar
      {"EMPTYVALUE", false, "EMPTYVALUE"},
      {"", false, ""},
      {"DUP", true, "FIRST"},  // the first line of a key wins
      {"CUT", true, "ABCDE"},  // cut to 30 before trimming
      {" OTHER ", false, "OTHER"},
  };
  for (const auto& c : cases) {
    bool found = !c.found;
    std::string result;
    map.MapPayerIdFromControlFile(c.lookup, found, result);
    EXPECT_EQ(found, c.found) << c.lookup;
    EXPECT_EQ(result, c.result) << c.lookup;
  }
}

TEST(PrepcorePayerIdMap, AMissingFileMapsNothing) {
  testing::ScratchFolder folder;
  PayerIdMap map;
  map.LoadPayerIdMap(folder.path() + kProfessionalPayerIdMapFile);
  bool found = true;
  std::string result;
  map.MapPayerIdFromControlFile(" 12345 ", found, result);
  EXPECT_FALSE(found);
  EXPECT_EQ(result, "12345");

  std::ofstream(folder.path() + "bspidmap.ctl") << "12345|54321\r\n";  // any case of the name
  map.LoadPayerIdMap(folder.path() + kProfessionalPayerIdMapFile);
  map.MapPayerIdFromControlFile("12345", found, result);
  EXPECT_TRUE(found);
  EXPECT_EQ(result, "54321");
}

TEST(PrepcoreOptionLists, IncludedAndExcludedCodes) {
  const struct {
    const char* list;
    const char* q;
    const char* x;
    bool at, hash;
    bool included, excluded;
  } cases[] = {
      {"1C+,1G-@", "1G", "", true, false, false, true},
      {"1C+,1G-@", "1C", "", true, false, true, false},
      {"1C+,1G-@", "1G", "", false, false, false, false},
      {"1c+", "1C", "", false, false, true, false},  // case ignored
      {"1C+2010BB", "1C", "2010BB", false, false, true, false},
      {"1C-2010BB,1C+", "1C", "2010BB", false, false, false, true},
      {"1C+@", "1C", "", true, false, true, false},
      {"1C+#", "1C", "", false, true, true, false},
      {"1C+,1C#", "1C", "", false, true, false, false},  // "1C+" rules the drop out first
      {"1C", "1C", "", false, false, false, true},
      {"1C,1C+@", "1C", "", true, false, true, false},
      {" 1C+", "1C", "", false, false, false, false},  // items are not trimmed
      {"", "1C", "", false, false, false, false},
      {"1C+", "", "", false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchOptionList(c.list, c.q, c.x, c.at, c.hash), c.included) << c.list << " " << c.q;
    EXPECT_EQ(MatchOptionListAlt(c.list, c.q, c.x, c.at, c.hash), c.excluded) << c.list << " " << c.q;
  }
}

// The members' search answers as the general rule does, at the list's
// ends, for a value that is part of a member, and for a value with bars.
TEST(PrepcoreBarList, AnswersAsTheGeneralRule) {
  const char* const lists[] = {"", "|", "00590", "00590|09102|09202", "09102|00590", "|00590|", "0059|00590",
                               "005900|00590", "AB||CD", "00590|", "a|B"};
  const char* const values[] = {"", "00590", "0059", "059", "09102", "09202", "AB", "CD", "B", "a", "A",
                                "00590|09102", "|00590", "0|", "|", "005900"};
  for (const char* list : lists)
    for (const char* value : values)
      EXPECT_EQ(IsInBarList(value, list), common::flatfile::IsValueInList(value, {list}))
          << "'" << value << "' in '" << list << "'";
}

// The cache answers as the rules do while the code, the line of business,
// the output or the level changes from one ask to the next, and keeps two
// tables apart.
TEST(PrepcoreReceiverValueCache, AnswersAsTheRulesWhateverChanges) {
  static constexpr ReceiverValueRule kFirst[] = {
      {"00803", "COM", OutputMatch::Any, "FS"},
      {"00803", "", OutputMatch::Nsf, "NSF"},
      {"!00803|00590", "MCB|MEB", OutputMatch::Ansi, "MC", VersionMatch::From5010},
      {"00590", "", OutputMatch::Any, "OLD", VersionMatch::Below5010},
  };
  static constexpr ReceiverValueRule kSecond[] = {{"", "COM", OutputMatch::Any, "SECOND"}};
  struct Ask {
    const ReceiverValueRule* rules;
    std::size_t size;
    const char* code;
    const char* lob;
    bool ansi, level5010;
  };
  const Ask asks[] = {
      {kFirst, 4, "00803", "COM", false, false}, {kFirst, 4, "00803", "COM", false, false},
      {kFirst, 4, "00803", "MCB", false, false}, {kFirst, 4, "00803", "MCB", true, false},
      {kSecond, 1, "00803", "MCB", true, false}, {kSecond, 1, "00803", "COM", true, false},
      {kFirst, 4, "00803", "COM", true, false},  {kFirst, 4, "00120", "MCB", true, true},
      {kFirst, 4, "00120", "MCB", true, false},  {kFirst, 4, "00590", "MCB", true, false},
      {kFirst, 4, "00590", "MCB", true, true},   {kFirst, 4, "00590", "MCB", true, true},
  };
  ReceiverValueCache cache;
  std::string code, lob;  // one buffer each, as the writers pass the claim's
  for (const Ask& a : asks) {
    code = a.code;
    lob = a.lob;
    const std::span<const ReceiverValueRule> rules(a.rules, a.size);
    EXPECT_EQ(cache.Pick(rules, code, lob, a.ansi, a.level5010),
              PickReceiverValue(rules, a.code, a.lob, a.ansi, a.level5010))
        << a.code << " " << a.lob << " " << a.ansi << a.level5010 << " table of " << a.size;
  }
}

// A literal's kept place is one table's: options over other tables, with
// the keys elsewhere or twice, answer as the lookup by name, and a switch
// set between asks is seen at once.
TEST(PrepcorePrepareOptions, LiteralSwitchesAnswerAsTheNamedLookup) {
  static constexpr PrepareSwitchDef kFirst[] = {{"Alpha", true, "", false}, {"Beta", false, "", false}};
  static constexpr PrepareSwitchDef kSecond[] = {
      {"Gamma", true, "", false}, {"Delta", false, "", false}, {"Beta", true, "", false},
      {"Alpha", false, "", false}, {"Beta", false, "", false}};
  PrepareOptions first({kFirst, {}, {}}), second({kSecond, {}, {}});
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(first.On<"Alpha">());
    EXPECT_FALSE(first.On<"Beta">());
    EXPECT_FALSE(second.On<"Alpha">());
    EXPECT_TRUE(second.On<"Beta">());
  }
  second.Set("Beta", false);
  first.Set("Alpha", false);
  EXPECT_FALSE(second.On<"Beta">());
  EXPECT_FALSE(first.On<"Alpha">());
  EXPECT_EQ(second.On<"Beta">(), second.On("Beta"));
  EXPECT_THROW((void)first.On<"Gamma">(), std::out_of_range);
  EXPECT_TRUE(second.On<"Gamma">());
  EXPECT_THROW((void)first.On<"Gamma">(), std::out_of_range);
}

TEST(PrepcoreAlphaCounters, BaseTwentySixLetters) {
  const struct {
    const char* counter;
    int n;
    const char* result;
  } adds[] = {{"AAZ", 1, "ABA"}, {"", 0, "AAA"}, {"   ", 2, "AAC"}, {"AAA", 26, "ABA"}, {"AZZ", 1, "BAA"},
              {"ZZY", 1, "ZZZ"}};
  for (const auto& c : adds) {
    std::string counter = c.counter;
    AddToAlphaCounter(counter, c.n);
    EXPECT_EQ(counter, c.result) << c.counter;
  }
  const struct {
    const char* counter;
    const char* other;
    const char* result;
  } sums[] = {{"AAB", "000", "AAB"}, {"AAB", "", "AAB"}, {"AAB", "ABA", "ABB"}, {"", "AAC", "AAC"}};
  for (const auto& c : sums) {
    std::string counter = c.counter;
    AddAlphaCounters(counter, c.other);
    EXPECT_EQ(counter, c.result) << c.counter << "+" << c.other;
  }
}

TEST(PrepcoreProgramVersion, TheMarkerGivesTheFourNumbers) {
  testing::ScratchFolder folder;
  std::ofstream(folder.path() + "KESTR32") << std::string(100, '\0') << "KESTR-FILE-VERSION=4.2.17.301" << '\0';
  std::ofstream(folder.path() + "NOVERSION") << "nothing here";
  std::uint16_t major = 0, minor = 0, release = 0, build = 0;
  ASSERT_TRUE(ReadFileVersionInfo(folder.path() + "kestr32", major, minor, release, build));
  EXPECT_EQ(major, 4);
  EXPECT_EQ(minor, 2);
  EXPECT_EQ(release, 17);
  EXPECT_EQ(build, 301);
  EXPECT_FALSE(ReadFileVersionInfo(folder.path() + "NOVERSION", major, minor, release, build));
  EXPECT_FALSE(ReadFileVersionInfo(folder.path() + "MISSING", major, minor, release, build));
}

TEST(PrepcoreMessageTable, CodesRuntimeMessageAndUnknownCodes) {
  PrepareMessageTable table{{0, "Done."}, {4, "Exception."}};
  EXPECT_STREQ(table.Text(0), "Done.");
  EXPECT_STREQ(table.Text(98), "");
  table.SetRuntimeMessage("Value too large for record FA0 position 71.");
  EXPECT_STREQ(table.Text(98), "Value too large for record FA0 position 71.");
  EXPECT_STREQ(table.Text(15), "Unknown error during claim prepare.");
  EXPECT_STREQ(table.Text(-1), "Unknown error during claim prepare.");
}

}  // namespace
}  // namespace prepcore

// A stored field's text is its bytes up to the first NUL, trimmed: the
// read in place matches that over NULs and blanks on either side of each
// eight-byte step.
TEST(PrepcoreStoredText, ReadsUpToTheFirstNulTrimmed) {
  std::vector<std::string> cases = {"", " ", "A", "  A  ", "\t X\tY \t", "ABCDEFGH", "ABCDEFGHI", "  ABCDEFGH  "};
  for (const std::string body : {"ABCDEFGHIJKLMNOPQRSTUVW", " A B C D E F G H I J K ", "X"})
    for (std::size_t nul = 0; nul <= body.size(); ++nul)
      for (const std::string& lead : {std::string(), std::string(3, ' '), std::string(9, ' ')}) {
        std::string text = lead + body;
        text.insert(lead.size() + nul, 1, '\0');
        cases.push_back(text);
        cases.push_back(text + std::string(12, ' '));
        cases.push_back(std::string(2, '\0') + text);
      }
  // Blanks behind of every count, within and across the eight-byte steps.
  for (const std::size_t blanks : {1, 2, 5, 7, 8, 9, 14, 15, 16, 17})
    for (const std::string& body : {std::string(), std::string("AB"), std::string("ABCDEFGHIJ"), std::string("A\tB\t")})
      cases.push_back(body + std::string(blanks, ' '));
  // Blanks behind across the sixteen-byte steps too, a NUL or a tab at
  // every place of every width up to three steps.
  for (const std::size_t blanks : {15, 16, 17, 31, 32, 33, 47, 48})
    for (const std::string& body : {std::string("Q"), std::string(17, 'B'), std::string("A\tB") + std::string(20, ' ') + "C"})
      cases.push_back(body + std::string(blanks, ' '));
  for (std::size_t width = 1; width <= 48; ++width)
    for (std::size_t at = 0; at < width; ++at)
      for (const char mark : {'\0', '\t', 'M'}) {
        std::string text(width, ' ');
        text[at] = mark;
        cases.push_back(text);
        std::string filled(width, 'F');
        filled[at] = mark;
        cases.push_back(filled);
        if (at + 1 < width) {
          std::string nulAfter = filled;
          nulAfter[width - 1] = '\0';
          cases.push_back(nulAfter);
        }
      }
  for (const std::string& text : cases) {
    const std::string_view expected =
        common::TrimView(std::string_view(text.data(), ::strnlen(text.data(), text.size())));
    EXPECT_EQ(prepcore::StoredText(text.data(), text.size()), expected) << "\"" << text << "\" of " << text.size();
  }
}

// The date text is written digit by digit: it stays "%04d%02d%02d" of the
// decoded date over the whole range of years, times of day included, and
// the blank text for no date.
TEST(PrepcoreYmdText, MatchesTheFormattedDecodedDate) {
  for (double day = -693593; day <= 2958465; day += 37) {
    for (const double time : {0.0, 0.75}) {
      const double date = day + time;
      const auto parts = platform::delphi::TryDecodeDate(date);
      char expected[40] = "        ";
      if (date != 0 && parts)
        std::snprintf(expected, sizeof expected, "%04d%02d%02d", parts->year, parts->month, parts->day);
      ASSERT_EQ(prepcore::YmdTextFromDate(date), expected) << date;
    }
  }
  EXPECT_EQ(prepcore::YmdTextFromDate(0, "00000000"), "00000000");
  EXPECT_EQ(prepcore::YmdTextFromDate(1e9, "X"), "X");
}

// The date kept from the last text answers only that text: texts that
// follow each other, repeat, or differ past the date's eight positions.
TEST(PrepcoreYmdText, DatesFromTextsInAnyOrderAreTheirOwn) {
  const auto encoded = [](int y, int m, int d) { return *platform::delphi::TryEncodeDate(y, m, d); };
  const struct {
    const char* text;
    double date;
  } cases[] = {{"20260105", encoded(2026, 1, 5)}, {"20260105", encoded(2026, 1, 5)},
               {"20260106", encoded(2026, 1, 6)}, {"2026010X", 0},
               {"20260105  ", encoded(2026, 1, 5)}, {"2026010", 0},
               {"20260230", 0},                    {"19991231", encoded(1999, 12, 31)},
               {"20260106", encoded(2026, 1, 6)}};
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& c : cases) EXPECT_EQ(prepcore::DateFromYmdText(c.text), c.date) << c.text << " pass " << pass;
}

TEST(PrepcoreKeyedRows, ClaimKeysAreTheFormattedDigits) {
  for (const double claim : {0.0, 7.0, 12345.0, 999999999.0, 1234567890.0, 12345678901.0, -5.0, -123456789012.0, 7.9}) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%10.10s", std::to_string(static_cast<long long>(claim)).c_str());
    EXPECT_EQ(prepcore::ClaimKeyRight(claim), expected) << claim;
  }
  for (const long long number : {0LL, 7LL, 12345678LL, 123456789LL, 9999999999LL, 12345678901LL, -5LL, -123456789012LL})
    for (const int width : {8, 10}) {
      char expected[48];
      std::snprintf(expected, sizeof expected, "%-*.*lld", width, width, number);
      EXPECT_EQ(prepcore::ZeroPaddedDigits(number, width), expected) << number << " " << width;
    }
}

// The claim walk visits the live rows of its claim alone, however the
// rows lie in the file, on the claim tag and (by key) on any other; the
// skip walk is taken only where the selected tag keys the claim alone.
TEST(PrepcoreKeyedRows, AClaimWalkVisitsItsOwnLiveRowsOnAnyTag) {
  prepcore::testing::ScratchFolder folder;
  const CODE4 session = code4initP();
  const FIELD4INFO fields[] = {{"CLAIM", 'N', 10, 0}, {"LINE", 'N', 3, 0}, {nullptr, 0, 0, 0}};
  const TAG4INFO tags[] = {{"BYCLAIM", " claim ", nullptr, 0, 0},
                           {"BYCLMLN", "STR(CLAIM,10)+STR(LINE,3)", nullptr, 0, 0},
                           {"BYLINE", "LINE", nullptr, 0, 0},
                           {nullptr, nullptr, nullptr, 0, 0}};
  const DATA4 d = d4create(session, (folder.path() + "ROWS").c_str(), fields, tags);
  ASSERT_NE(d, 0u);
  // Claim 7's rows around claim 8's and 70's, one of them deleted, one
  // stored right-justified where the others stand on the left.
  const struct {
    const char* claim;
    int line;
    bool deleted;
  } rows[] = {{"7", 1, false}, {"8", 1, false}, {"70", 1, false},       {"7", 2, false},
              {"7", 3, true},  {"8", 2, false}, {"         7", 4, false}};
  for (const auto& r : rows) {
    d4appendStart(d, 0);
    d4blank(d);
    f4assign(d4field(d, "CLAIM"), r.claim);
    f4assignLong(d4field(d, "LINE"), r.line);
    ASSERT_EQ(d4append(d), 0);
    if (r.deleted) d4delete(d);
  }
  ASSERT_EQ(d4flush(d), 0);
  const prepcore::BoundTable table(session, d);
  const prepcore::BoundField line = table.Bind("LINE");
  const auto walk = [&](const char* tag, double claim, const std::string& key) {
    d4tagSelect(d, d4tag(d, tag));
    std::string lines;
    prepcore::ForEachLiveRowOfClaim(table, "CLAIM", claim, key, [&] { lines += std::to_string(line.Whole()); });
    return lines;
  };
  EXPECT_TRUE(prepcore::TagKeysFieldAlone((d4tagSelect(d, d4tag(d, "BYCLAIM")), d), "CLAIM"));
  EXPECT_FALSE(prepcore::TagKeysFieldAlone((d4tagSelect(d, d4tag(d, "BYCLMLN")), d), "CLAIM"));
  EXPECT_FALSE(prepcore::TagKeysFieldAlone((d4tagSelect(d, d4tag(d, "BYCLAIM")), d), "LINE"));
  EXPECT_FALSE(prepcore::TagKeysFieldAlone((d4tagSelect(d, 0), d), "CLAIM"));
  EXPECT_EQ(walk("BYCLAIM", 7, "7"), "124");
  EXPECT_EQ(walk("BYCLAIM", 8, "8"), "12");
  EXPECT_EQ(walk("BYCLAIM", 70, "70"), "1");
  EXPECT_EQ(walk("BYCLAIM", 6, "6"), "");
  EXPECT_EQ(walk("BYCLAIM", 9, "9"), "");
  EXPECT_EQ(walk("BYCLMLN", 7, prepcore::ClaimKeyRight(7)), "124");
  // A tag of another field: its key's rows, whatever their claim.
  EXPECT_EQ(walk("BYLINE", 7, "1"), "111");
  code4initUndo(session);
}

// A walk by skips visits the rows a walk by seek-next visits, in the same
// order, and leaves the table where that one does: on a character tag
// either way up, keys shorter and longer than the tag's, blank ones, one
// that finds nothing; on a numeric tag, where it walks by seek-next itself.
TEST(PrepcoreKeyedRows, AWalkBySkipsVisitsWhatAWalkBySeekNextVisits) {
  prepcore::testing::ScratchFolder folder;
  const CODE4 session = code4initP();
  const FIELD4INFO fields[] = {{"CODE", 'C', 4, 0}, {"N", 'N', 3, 0}, {nullptr, 0, 0, 0}};
  const TAG4INFO tags[] = {{"BYCODE", "CODE", nullptr, 0, 0},
                           {"BYDOWN", "CODE", nullptr, 0, 1},
                           {"BYN", "N", nullptr, 0, 0},
                           {nullptr, nullptr, nullptr, 0, 0}};
  const DATA4 d = d4create(session, (folder.path() + "KEYS").c_str(), fields, tags);
  ASSERT_NE(d, 0u);
  const struct {
    const char* code;
    int n;
    bool deleted;
  } rows[] = {{"A2", 2, false}, {"A1", 1, false}, {"B1", 1, false}, {"A2", 2, true}, {"AB", 3, false},
              {"A", 1, false},  {"", 2, false},   {"A2", 2, false}, {"A2X", 3, true}, {"B", 1, false}};
  for (const auto& r : rows) {
    d4appendStart(d, 0);
    d4blank(d);
    f4assign(d4field(d, "CODE"), r.code);
    f4assignLong(d4field(d, "N"), r.n);
    ASSERT_EQ(d4append(d), 0);
    if (r.deleted) d4delete(d);
  }
  ASSERT_EQ(d4flush(d), 0);
  const auto walk = [&](bool skipping, const std::string& key) {
    std::string visited;
    const auto visit = [&] { visited += std::to_string(d4recNo(d)) + " "; };
    if (skipping) prepcore::ForEachLiveRowSkipping(d, key, visit);
    else prepcore::ForEachLiveRow(d, key, visit);
    return visited + "| " + (d4eof(d) ? std::string("eof") : std::to_string(d4recNo(d)));
  };
  const struct {
    const char* tag;
    std::vector<std::string> keys;
  } cases[] = {{"BYCODE", {"A", "A2", "A2  ", "A2XYZW", "A2X", "B", "", " ", "Z", "0"}},
               {"BYDOWN", {"A", "A2", "B", "", "Z"}},
               {"BYN", {"1", "2", "3", "9"}}};
  for (const auto& c : cases)
    for (const std::string& key : c.keys) {
      SCOPED_TRACE(std::string(c.tag) + " \"" + key + "\"");
      d4tagSelect(d, d4tag(d, c.tag));
      const std::string bySeekNext = walk(false, key);
      EXPECT_EQ(walk(true, key), bySeekNext);
    }
  d4tagSelect(d, d4tag(d, "BYCODE"));
  EXPECT_EQ(walk(true, "A2"), "1 8 | 5");
  code4initUndo(session);
}

// Two literals whose addresses meet on one slot are both found once put,
// whatever their addresses; a name at an address with other text is not.
TEST(PrepcoreLiteralKeyCache, NamesWhoseAddressesMeetAreBothFound) {
  std::string texts;
  for (int i = 0; i < 80; ++i) texts += "NAME";
  prepcore::LiteralKeyCache<int, 16> cache;
  int missed = 0;
  for (std::size_t a = 0; a + 4 <= texts.size(); ++a)
    for (std::size_t b = a + 1; b + 4 <= texts.size(); ++b) {
      const std::string_view first(texts.data() + a, 4), second(texts.data() + b, 4);
      cache.Clear();
      cache.Put(first, first, 1);
      cache.Put(second, second, 2);
      const int* one = cache.Find(first);
      const int* two = cache.Find(second);
      if (one == nullptr || *one != 1 || two == nullptr || *two != 2) ++missed;
    }
  EXPECT_EQ(missed, 0);
  std::string reused = "ABCD";
  cache.Clear();
  cache.Put(reused, "ABCD", 7);
  reused = "WXYZ";
  EXPECT_EQ(cache.Find(reused), nullptr);
}
