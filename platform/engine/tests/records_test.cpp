// Records and fields: navigation, assignments, appends, memos, pack and zap.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine4.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

// The members are destroyed in reverse order, so the context goes before the directory that holds
// its table's files. Keep dir declared first.
struct Sample {
  TempDir dir;
  Context c4;
  DATA4 d = 0;
  FIELD4 name = 0, amount = 0, born = 0, ok = 0, note = 0;

  // The access mode is set before the table is created, so the table is made under it. On the
  // fresh table row i becomes record i: with rows = 3, record 3 holds "R3", 3 and "note 3".
  explicit Sample(bool exclusive = false, int rows = 0) {
    code4accessMode(c4, exclusive ? 1 : 0);
    d = createSample(c4, dir.file("sample"), true);
    bind();
    for (int i = 1; i <= rows; ++i) add("R" + std::to_string(i), i, "note " + std::to_string(i));
  }
  // The handles belong to the table d refers to now. Giving d another table needs another bind.
  void bind() {
    name = d4field(d, "NAME");
    amount = d4field(d, "AMOUNT");
    born = d4field(d, "BORN");
    ok = d4field(d, "OK");
    note = d4field(d, "NOTE");
  }
  // d4appendStart carries the current record's fields into the new one, so d4blank has to follow
  // it. Without the blank, BORN and OK would take the values of the record before. The return type
  // has to be void, because ASSERT_EQ returns from the function without a value.
  void add(const std::string& n, double a, const std::string& memo) {
    ASSERT_EQ(d4appendStart(d, 0), 0);
    ASSERT_EQ(d4blank(d), 0);
    ASSERT_EQ(f4assign(name, n.c_str()), 0);
    ASSERT_EQ(f4assignDouble(amount, a), 0);
    ASSERT_EQ(f4memoAssign(note, memo.c_str()), 0);
    ASSERT_EQ(d4append(d), 0);
  }
  // The engine makes the file name upper case and adds the extension, so the table created as
  // "sample" is found as SAMPLE.DBF.
  std::string path() const { return dir.file("SAMPLE.DBF"); }
};

}  // namespace

TEST(Fields, AssignmentsStoreDbaseImages) {
  Sample s;
  ASSERT_EQ(d4appendBlank(s.d), 0);
  // A pointer to member lets the table of cases name a field handle without tying it to one
  // Sample; s.*c.field reads it. The stored images have the full field width: text is left-aligned
  // and cut at 10, and number text is trimmed and right-aligned with its decimals as given, so "5"
  // gets nine blanks and no ".00".
  struct Case {
    FIELD4 Sample::*field;
    const char* value;
    const char* stored;
  } cases[] = {
      {&Sample::name, "ABC", "ABC       "},
      {&Sample::name, "ABCDEFGHIJKLMN", "ABCDEFGHIJ"},
      {&Sample::amount, "5", "         5"},
      {&Sample::amount, "  -12.50 ", "    -12.50"},
      {&Sample::born, "20240131", "20240131"},
      {&Sample::born, "", "        "},
      {&Sample::ok, "y", "T"},
      {&Sample::ok, "F", "F"},
      {&Sample::ok, "?", " "},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(f4assign(s.*c.field, c.value), 0) << c.value;
    EXPECT_STREQ(f4str(s.*c.field), c.stored) << c.value;
  }
  // A double, unlike text, is formatted to the field's two decimals: 1234.57 takes seven of the
  // ten places and three blanks go in front.
  EXPECT_EQ(f4assignDouble(s.amount, 1234.565), 0);
  EXPECT_STREQ(f4str(s.amount), "   1234.57");
  // 9999999.00 and -999999.00 are exactly ten characters, the widest values of either sign that
  // AMOUNT can hold with two decimals.
  const std::pair<long, const char*> integers[] = {
      {0, "      0.00"}, {-7, "     -7.00"}, {9999999, "9999999.00"}, {-999999, "-999999.00"}, {42, "     42.00"}};
  for (const auto& [value, stored] : integers) {
    EXPECT_EQ(f4assignLong(s.amount, value), 0) << value;
    EXPECT_STREQ(f4str(s.amount), stored) << value;
  }
  EXPECT_EQ(f4long(s.amount), 42);
  // The lowest long is far wider than the field, and its positive counterpart does not fit in a
  // long, so code that negates the value before it writes the digits would overflow here.
  EXPECT_EQ(f4assignLong(s.amount, LONG_MIN), e4numeric);
  // Too wide: an error, and the old value stays.
  EXPECT_EQ(f4assignDouble(s.amount, 123456789.0), e4numeric);
  // Eleven characters for a width of ten. The name field above cut its extra letters, but a number
  // that lost digits would be a different number, so it is refused.
  EXPECT_EQ(f4assign(s.amount, "12345678901"), e4numeric);
  EXPECT_EQ(f4assignLong(s.amount, 100000000), e4numeric);
  EXPECT_STREQ(f4str(s.amount), "     42.00");
  // The call returns the pending error and sets it to 0, so the assignments that follow start with
  // no error left over.
  EXPECT_EQ(code4errorCode(s.c4, 0), e4numeric);
  // A date taken as a long is a Julian day number: 2451545 is 1 January 2000, and f4long gives the
  // same number back.
  EXPECT_EQ(f4assignLong(s.born, 2451545), 0);
  EXPECT_STREQ(f4str(s.born), "20000101");
  EXPECT_EQ(f4long(s.born), 2451545);
  EXPECT_EQ(f4assignInt(s.ok, 1), 0);
  EXPECT_EQ(f4true(s.ok), 1);
  double v = 0;
  ASSERT_EQ(f4assign(s.amount, "  3.25"), 0);
  EXPECT_EQ(f4double2(s.amount, &v), 0);
  EXPECT_DOUBLE_EQ(v, 3.25);
  EXPECT_EQ(f4int(s.amount), 3);
  ASSERT_EQ(d4flush(s.d), 0);
  ASSERT_EQ(d4go(s.d, 1), 0);
  EXPECT_STREQ(f4str(s.amount), "      3.25");
  EXPECT_STREQ(f4str(s.born), "20000101");
  EXPECT_EQ(f4len(s.name), 10u);
  EXPECT_EQ(f4decimals(s.amount), 2);
  EXPECT_EQ(f4type(s.born), 'D');
  // Fields are counted from 1, so 2 is AMOUNT and BORN is 3. That leaves 0 free to mean that no
  // field has the name.
  EXPECT_STREQ(f4name(d4fieldJ(s.d, 2)), "AMOUNT");
  EXPECT_EQ(d4fieldNumber(s.d, "born"), 3);
  EXPECT_EQ(d4fieldNumber(s.d, "nosuch"), 0);
  EXPECT_EQ(d4field(s.d, "nosuch"), 0u);
  EXPECT_EQ(d4numFields(s.d), 5);
}

// The number of a field's text is what strtod reads from it after the
// leading blanks, up to the next blank or NUL (0 where it reads none or
// nothing finite), whatever path the engine takes to it.
TEST(Fields, NumbersReadAsStrtodReadsTheText) {
  TempDir dir;
  Context c4;
  const FIELD4INFO fields[] = {{"TEXT", 'C', 40, 0}, {"AMOUNT", 'N', 12, 2}, {nullptr, 0, 0, 0}};
  const DATA4 d = d4create(c4, dir.file("numbers").c_str(), fields, nullptr);
  ASSERT_NE(d, 0u);
  ASSERT_EQ(d4appendBlank(d), 0);
  const FIELD4 text = d4field(d, "TEXT"), amount = d4field(d, "AMOUNT");
  // The reference result. It skips blanks, cuts the word at the next blank or NUL and gives it to
  // strtod: "12 34" gives 12, "1.2.3" gives 1.2 and "0x1A" gives 26. "-" reads nothing and "1e400"
  // overflows to infinity, so both count as 0.
  const auto expected = [](const std::string& bytes) {
    std::size_t i = bytes.find_first_not_of(' ');
    if (i == std::string::npos) return 0.0;
    // The set is built with its length, 2, because a plain C string would end before the NUL.
    // Where no blank or NUL follows, the search gives npos, and substr stops at the end of the
    // text.
    const std::string word = bytes.substr(i, bytes.find_first_of(std::string(" \0", 2), i) - i);
    if (word.empty()) return 0.0;
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    return end == word.c_str() || !std::isfinite(v) ? 0.0 : v;
  };
  // Comparing bits tells -0.0 from 0.0, which == does not, so "-0" has to keep its sign. It also
  // allows no difference in the last digit.
  const auto bitsOf = [](double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  const std::string cases[] = {
      "", "   ", "0", "-0", "+0", "-0.00", "12.50", "  -12.50", "   1234.56   ", "+7", "-", "+", ".", "-.",
      ".5", "-.5", "5.", "007", "1.2.3", "12-3", "12 34", "1e5", "-2.5E-3", "0x1A", "inf", "-nan", "1e400",
      "**********", "*", "$12", "12,50", "0.1", "0.3", "2.675", "1.005", "9007199254740992",
      "9007199254740993", "900719925474099.3", "1234567890123456789", "12345678901234567890",
      "0.0000000000000000000001", "0.00000000000000000000001", "99999999999999999999999999.99",
      "123456.789012345678", std::string("12\0" "34", 5), std::string("  \0" "5", 4), "3.14159265358979",
      "-9.2e18", "1.7976931348623157e308", "4.9e-324", "  -0.005", "100000000000000000000000"};
  for (const std::string& c : cases) {
    // The length is passed along because two of the cases hold a NUL in the middle, where a call
    // taking a C string would stop.
    ASSERT_EQ(f4assignN(text, c.data(), static_cast<unsigned>(c.size())), 0) << c;
    EXPECT_EQ(bitsOf(f4double(text)), bitsOf(expected(c))) << '"' << c << '"';
  }
  // A numeric field's bytes as they are stored: right-aligned in the width,
  // and what another program left there (stars for an overflow, decimals
  // past the declared ones, a blank field).
  const char* stored[] = {"       12.50", "      -12.50", "    12345.678", "************", "            ",
                          "      .5    ", "        -0.00", " 99999999.99", "   1.5e3    ", "     -     "};
  for (const char* c : stored) {
    const std::string bytes(c);
    ASSERT_EQ(f4assignN(amount, bytes.data(), static_cast<unsigned>(bytes.size())), 0) << c;
    // The expected value comes from the bytes the field really holds, not from the literal, so the
    // check holds however the assignment aligned the text.
    const std::string image(f4ptr(amount), f4len(amount));
    EXPECT_EQ(bitsOf(f4double(amount)), bitsOf(expected(image))) << '"' << image << '"';
    const double v = expected(image);
    // The cast drops the fraction, so f4long has to cut and not round: "12.50" gives 12 and
    // "1.5e3" gives 1500.
    EXPECT_EQ(f4long(amount), static_cast<long>(v)) << '"' << image << '"';
  }
  d4close(d);
}

// A field by name: ASCII letters in either case, trailing blanks ignored,
// nothing else folded or cut.
TEST(Fields, NamesFindTheirFieldIgnoringLetterCase) {
  TempDir dir;
  Context c4;
  const FIELD4INFO fields[] = {{"ID", 'N', 5, 0},        {"ID_2", 'C', 4, 0}, {"NAME", 'C', 10, 0},
                               {"N_A_M_E", 'C', 3, 0},   {"ABCDEFGHIJ", 'C', 2, 0}, {"A1", 'L', 1, 0},
                               {nullptr, 0, 0, 0}};
  const DATA4 d = d4create(c4, dir.file("names").c_str(), fields, nullptr);
  ASSERT_NE(d, 0u);
  code4errFieldName(c4, 0);
  // The misses are close to real names. "ID_" is longer than ID and a prefix of ID_2, and
  // "ABCDEFGHIJK" would match field 5 if it were cut to ten letters. The second byte of "\x49\xC4"
  // would turn into "D" if its top bit were dropped. Trailing blanks are ignored even past ten
  // characters, but a leading blank counts.
  const std::pair<const char*, int> cases[] = {
      {"ID", 1},         {"id", 1},        {"iD  ", 1},      {"ID_", 0},         {"id_2", 2},   {"Name", 3},
      {"NAMEX", 0},      {"NAM", 0},       {"n_a_m_e", 4},   {"abcdefghij", 5},  {"ABCDEFGHIJK", 0},
      {"ABCDEFGHI", 0},  {"a1", 6},        {"", 0},          {" ", 0},           {"I", 0},      {"`D", 0},
      {"\x49\xC4", 0},   {" ID", 0},       {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0}, {"abcdefghij         ", 5},
      {"ID                    ", 1},          {"ABCDEFGHIJKLMNOP", 0},           {"ABCDEFGHIJKLMNOPQ  ", 0}};
  for (const auto& [name, number] : cases) EXPECT_EQ(d4fieldNumber(d, name), number) << '"' << name << '"';
  EXPECT_EQ(d4field(d, "a1"), d4fieldJ(d, 6));
  d4close(d);
}

TEST(Fields, PointerGivesTheStoredBytesOfTheCurrentRecord) {
  TempDir dir;
  Context c4;
  FIELD4INFO defs[] = {{"C", 'C', 6, 0}, {"N", 'N', 8, 2}, {"D", 'D', 8, 0}, {"M", 'M', 10, 0}, {nullptr, 0, 0, 0}};
  DATA4 d = d4create(c4, dir.file("ptr").c_str(), defs, nullptr);
  ASSERT_NE(d, 0u);
  auto f = [&](const char* n) { return d4field(d, n); };
  for (const char* c : {"ABC", "XY"}) {
    ASSERT_EQ(d4appendStart(d, 0), 0);
    ASSERT_EQ(d4blank(d), 0);
    ASSERT_EQ(f4assign(f("C"), c), 0);
    ASSERT_EQ(f4assign(f("N"), "1.5"), 0);
    ASSERT_EQ(f4assign(f("D"), "20240131"), 0);
    ASSERT_EQ(d4append(d), 0);
  }
  ASSERT_EQ(d4go(d, 1), 0);
  for (const char* n : {"C", "N", "D"}) {
    const char* p = f4ptr(f(n));
    ASSERT_NE(p, nullptr) << n;
    // The bytes in the record have no NUL after them, since the next field follows directly, so
    // the string is built with f4len.
    EXPECT_EQ(std::string(p, f4len(f(n))), std::string(f4str(f(n)))) << n;
  }
  EXPECT_EQ(f4ptr(f("M")), nullptr) << "a memo's text is not in the record";
  EXPECT_EQ(f4ptr(0), nullptr);
  // An assignment, a move and an append show through a pointer taken anew,
  // and through the one taken before: the buffer stays where it is.
  const char* kept = f4ptr(f("C"));
  ASSERT_EQ(f4assign(f("C"), "NEW"), 0);
  EXPECT_EQ(std::string(f4ptr(f("C")), 6), "NEW   ");
  ASSERT_EQ(d4go(d, 2), 0);
  EXPECT_EQ(std::string(f4ptr(f("C")), 6), "XY    ");
  EXPECT_EQ(f4ptr(f("C")), kept);
  // The new record starts from the fields of record 2, and C is the one replaced.
  ASSERT_EQ(d4appendStart(d, 0), 0);
  ASSERT_EQ(f4assign(f("C"), "THIRD"), 0);
  ASSERT_EQ(d4append(d), 0);
  ASSERT_EQ(d4go(d, 3), 0);
  // The pointer was taken at record 1 and still reads the current record after two moves and an
  // append. Code that holds such a pointer sees its bytes change with each move.
  EXPECT_EQ(std::string(kept, 6), "THIRD ");
  d4close(d);
}

TEST(Fields, AssignFieldConvertsBetweenTypes) {
  TempDir dir;
  Context c4;
  FIELD4INFO defs[] = {{"C", 'C', 12, 0}, {"N", 'N', 8, 2}, {"N0", 'N', 4, 0}, {"F", 'F', 10, 3},
                       {"D", 'D', 8, 0},  {"L", 'L', 1, 0}, {"M", 'M', 10, 0}, {nullptr, 0, 0, 0}};
  DATA4 d = d4create(c4, dir.file("conv").c_str(), defs, nullptr);
  ASSERT_NE(d, 0u);
  ASSERT_EQ(d4appendBlank(d), 0);
  auto f = [&](const char* n) { return d4field(d, n); };
  // N holds 12.5, the value the conversions below start from.
  f4assign(f("N"), "12.5");
  struct Case {
    const char* to;
    const char* from;
    const char* expected;
    int rc;
  } cases[] = {
      {"F", "N", "    12.500", 0}, {"C", "N", "12.5        ", 0}, {"N0", "N", "  13", 0},
      {"M", "C", "12.5", 0},       {"N", "C", "   12.50", 0},     {"D", "N", "        ", e4fieldType},
  };
  // The cases depend on their order: C is filled from N, then M and N are filled from C. N0 has no
  // decimals and gets 13, since the half is rounded up and not to the even 12. The refused date is
  // checked by its return code alone.
  for (const Case& c : cases) {
    EXPECT_EQ(f4assignField(f(c.to), f(c.from)), c.rc) << c.to << "<-" << c.from;
    if (c.rc == 0) {
      // f4memoStr also reads fields that are not memos, so one call serves M and the others.
      EXPECT_STREQ(f4memoStr(f(c.to)), c.expected) << c.to << "<-" << c.from;
    }
  }
  // Nine digits do not fit N0's width of four. The 13 from the earlier case has to stay, with
  // nothing of the new number written.
  f4assign(f("C"), "123456789");
  EXPECT_EQ(f4assignField(f("N0"), f("C")), e4numeric) << "a number cut to fit is refused";
  EXPECT_STREQ(f4str(f("N0")), "  13");
  d4close(d);
}

// Fields copied together must come out as the copy field by field leaves
// them: runs of equal fields, memos, conversions, and a failure part way.
TEST(Fields, AssignFieldsCopiesAsFieldByField) {
  TempDir dir;
  Context c4;
  FIELD4INFO fromDefs[] = {{"K", 'N', 4, 0}, {"C", 'C', 6, 0}, {"N", 'N', 8, 2}, {"M", 'M', 10, 0}, {"D", 'D', 8, 0},
                           {"X", 'C', 5, 0}, {"L", 'L', 1, 0}, {"Y", 'N', 6, 0}, {nullptr, 0, 0, 0}};
  // Same names and order; X narrower, Y as text: the runs break there.
  FIELD4INFO toDefs[] = {{"K", 'N', 4, 0}, {"C", 'C', 6, 0}, {"N", 'N', 8, 2}, {"M", 'M', 10, 0}, {"D", 'D', 8, 0},
                         {"X", 'C', 3, 0}, {"L", 'L', 1, 0}, {"Y", 'C', 8, 0}, {nullptr, 0, 0, 0}};
  DATA4 from = d4create(c4, dir.file("from").c_str(), fromDefs, nullptr);
  DATA4 bulk = d4create(c4, dir.file("bulk").c_str(), toDefs, nullptr);
  DATA4 each = d4create(c4, dir.file("each").c_str(), toDefs, nullptr);
  ASSERT_NE(from, 0u);
  ASSERT_NE(bulk, 0u);
  ASSERT_NE(each, 0u);
  ASSERT_EQ(d4appendBlank(from), 0);
  const char* values[] = {"7", "ABCDEF", "12.5", "a memo", "20240115", "WXYZQ", "T", "42"};
  for (int j = 1; j <= d4numFields(from); ++j) ASSERT_EQ(f4memoAssign(d4fieldJ(from, j), values[j - 1]), 0) << j;
  for (DATA4 t : {bulk, each}) {
    ASSERT_EQ(d4appendBlank(t), 0);
    // K gets 1 here while the source holds 7. The copies begin at field 2, so a bulk copy that
    // also touched field 1 would differ from the other table.
    ASSERT_EQ(f4assign(d4fieldJ(t, 1), "1"), 0);
  }
  // The same source is copied to bulk in one call and to each one field at a time, then every
  // field of the two tables is compared, K included. The loop ends at the shorter field list: a
  // source of three fields copies fields 2 and 3.
  auto copyBoth = [&](DATA4 source, const char* what) {
    ASSERT_EQ(d4assignFields(bulk, source, 2), 0) << what;
    for (int j = 2; j <= std::min(d4numFields(source), d4numFields(each)); ++j)
      ASSERT_EQ(f4assignField(d4fieldJ(each, j), d4fieldJ(source, j)), 0) << what << " " << j;
    for (int j = 1; j <= d4numFields(bulk); ++j)
      EXPECT_STREQ(f4memoStr(d4fieldJ(bulk, j)), f4memoStr(d4fieldJ(each, j)))
          << what << " " << f4name(d4fieldJ(bulk, j));
  };
  copyBoth(from, "first source");
  // The argument -1 asks for the changed flag and leaves it as it is; 0 would clear it, and the
  // flush below would have nothing to write.
  EXPECT_EQ(d4changed(bulk, -1), 1);
  // Another source of another shape onto the same table, then the first
  // again: each copy goes by its own source's fields.
  FIELD4INFO otherDefs[] = {{"K", 'N', 4, 0}, {"C", 'C', 4, 0}, {"N", 'N', 8, 2}, {nullptr, 0, 0, 0}};
  // C is 4 wide here and 6 in the first source, so N starts two bytes earlier in the record. A
  // copy still using the first source's layout would take the wrong bytes.
  DATA4 other = d4create(c4, dir.file("other").c_str(), otherDefs, nullptr);
  ASSERT_NE(other, 0u);
  ASSERT_EQ(d4appendBlank(other), 0);
  ASSERT_EQ(f4assign(d4field(other, "C"), "QRST"), 0);
  ASSERT_EQ(f4assign(d4field(other, "N"), "3.25"), 0);
  copyBoth(other, "second source");
  EXPECT_STREQ(f4str(d4field(bulk, "C")), "QRST  ");
  EXPECT_STREQ(f4memoStr(d4field(bulk, "M")), "a memo") << "fields past the source's last stay";
  ASSERT_EQ(f4assign(d4field(from, "C"), "UVWXYZ"), 0);
  copyBoth(from, "first source again");
  ASSERT_EQ(d4flush(bulk), 0);
  ASSERT_EQ(d4go(bulk, 1), 0);
  EXPECT_STREQ(f4memoStr(d4field(bulk, "M")), "a memo") << "the memo went out with the row";

  // A date taken from a number is refused: the fields before it are
  // copied, the ones after it are not.
  FIELD4INFO badDefs[] = {{"K", 'N', 4, 0}, {"C", 'C', 6, 0}, {"N", 'D', 8, 0}, {"M", 'M', 10, 0}, {nullptr, 0, 0, 0}};
  DATA4 bad = d4create(c4, dir.file("bad").c_str(), badDefs, nullptr);
  ASSERT_NE(bad, 0u);
  ASSERT_EQ(d4appendBlank(bad), 0);
  // C comes before the refused field and is copied; M comes after it and stays empty. A failed
  // copy is therefore not undone, and the caller is left with a partly filled record.
  EXPECT_EQ(d4assignFields(bad, from, 2), e4fieldType);
  code4errorCode(c4, 0);
  EXPECT_STREQ(f4str(d4field(bad, "C")), "UVWXYZ");
  EXPECT_STREQ(f4memoStr(d4field(bad, "M")), "");
  EXPECT_EQ(d4assignFields(bad, from, 9), 0) << "nothing past the last field";
  EXPECT_EQ(d4assignFields(0, from, 2), e4param);
  for (DATA4 t : {from, bulk, each, bad, other}) d4close(t);
}

TEST(Navigation, TopBottomSkipAndEnds) {
  Sample s(false, 3);
  EXPECT_EQ(d4top(s.d), 0);
  EXPECT_EQ(d4recNo(s.d), 1);
  // Skipping back from the first record reports r4bof but stays on record 1, so the next skip of 2
  // lands on record 3.
  EXPECT_EQ(d4skip(s.d, -1), r4bof);
  EXPECT_TRUE(d4bof(s.d));
  EXPECT_EQ(d4recNo(s.d), 1);
  EXPECT_EQ(d4skip(s.d, 2), 0);
  EXPECT_STREQ(f4str(s.name), "R3        ");
  EXPECT_EQ(d4skip(s.d, 1), r4eof);
  EXPECT_TRUE(d4eof(s.d));
  // The end of the file counts as one record past the last, 4 for three rows, which is why a skip
  // of -1 from there lands on record 3.
  EXPECT_EQ(d4recNo(s.d), 4);
  EXPECT_EQ(d4skip(s.d, -1), 0);
  EXPECT_EQ(d4recNo(s.d), 3);
  EXPECT_EQ(d4bottom(s.d), 0);
  EXPECT_EQ(d4recNo(s.d), 3);
  EXPECT_EQ(d4skip(s.d, 0), 0);
  // With this setting off, going to a record that does not exist gives r4entry and leaves no error
  // in the context. With it on, the return value is the same but e4record is set as well.
  code4errGo(s.c4, 0);
  EXPECT_EQ(d4go(s.d, 0), r4entry);
  EXPECT_EQ(d4go(s.d, 4), r4entry);
  EXPECT_EQ(code4errorCode(s.c4, 0), 0);
  code4errGo(s.c4, 1);
  EXPECT_EQ(d4go(s.d, 9), r4entry);
  EXPECT_EQ(code4errorCode(s.c4, 0), e4record);
  EXPECT_EQ(d4goEof(s.d), r4eof);
  EXPECT_TRUE(d4eof(s.d));

  // An empty table is at its beginning and its end at once, so top and bottom both give r4eof.
  Sample empty;
  EXPECT_EQ(d4top(empty.d), r4eof);
  EXPECT_TRUE(d4eof(empty.d));
  EXPECT_TRUE(d4bof(empty.d));
  EXPECT_EQ(d4bottom(empty.d), r4eof);
}

TEST(Records, ChangesAreWrittenOnMoveUnlessCleared) {
  Sample s(false, 2);
  ASSERT_EQ(d4go(s.d, 1), 0);
  f4assign(s.name, "CHANGED");
  EXPECT_EQ(d4changed(s.d, -1), 1);
  ASSERT_EQ(d4go(s.d, 2), 0);
  ASSERT_EQ(d4go(s.d, 1), 0);
  EXPECT_STREQ(f4str(s.name), "CHANGED   ");
  f4assign(s.name, "DROPPED");
  f4memoAssign(s.note, "dropped memo");
  // Clearing the flag gives up the changes: it returns 1, the old state, and the move that follows
  // writes neither the name nor the memo.
  EXPECT_EQ(d4changed(s.d, 0), 1);
  ASSERT_EQ(d4go(s.d, 2), 0);
  ASSERT_EQ(d4go(s.d, 1), 0);
  EXPECT_STREQ(f4str(s.name), "CHANGED   ");
  EXPECT_STREQ(f4memoStr(s.note), "note 1");
  f4assign(s.name, "REFRESHED");
  // Refreshing reads the record again over the unsaved name and leaves the buffer marked as
  // unchanged.
  ASSERT_EQ(d4refreshRecord(s.d), 0);
  EXPECT_STREQ(f4str(s.name), "CHANGED   ");
  EXPECT_EQ(d4changed(s.d, -1), 0);
  // d4writeLow writes the buffer to any record; the copy gets memo blocks
  // of its own, so a later rewrite of one memo leaves the other alone.
  f4assign(s.name, "COPY");
  ASSERT_EQ(d4writeLow(s.d, 2, 0, 1), 0);
  ASSERT_EQ(d4go(s.d, 2), 0);
  EXPECT_STREQ(f4str(s.name), "COPY      ");
  EXPECT_STREQ(f4memoStr(s.note), "note 1");
  // The new memo is written by the move to record 1. If the two rows shared memo blocks, record 1
  // would now show other text.
  ASSERT_EQ(f4memoAssign(s.note, "copy memo"), 0);
  ASSERT_EQ(d4go(s.d, 1), 0);
  EXPECT_STREQ(f4memoStr(s.note), "note 1");
}

TEST(Records, AppendStartKeepsFieldsAndOptionallyMemos) {
  Sample s(false, 1);
  ASSERT_EQ(d4go(s.d, 1), 0);
  // The second argument decides about the memos: 1 takes the memo text along into the new record,
  // while 0, used further down, keeps the fields and leaves the memo empty.
  ASSERT_EQ(d4appendStart(s.d, 1), 0);
  ASSERT_EQ(d4append(s.d), 0);
  EXPECT_EQ(d4recNo(s.d), 2);
  EXPECT_STREQ(f4str(s.name), "R1        ");
  EXPECT_STREQ(f4memoStr(s.note), "note 1");
  // The copy owns its memo: changing it leaves the original alone.
  ASSERT_EQ(f4memoAssign(s.note, std::string(2000, 'z').c_str()), 0);
  ASSERT_EQ(d4flush(s.d), 0);
  ASSERT_EQ(d4go(s.d, 1), 0);
  EXPECT_STREQ(f4memoStr(s.note), "note 1");
  ASSERT_EQ(d4appendStart(s.d, 0), 0);
  ASSERT_EQ(d4append(s.d), 0);
  EXPECT_STREQ(f4str(s.name), "R1        ");
  EXPECT_EQ(f4memoLen(s.note), 0u);
  // The append before this one used up its d4appendStart, so another append without a new start is
  // refused and adds no row.
  EXPECT_EQ(d4append(s.d), e4append);
  EXPECT_EQ(code4errorCode(s.c4, 0), e4append);
}

TEST(Memos, RewritesReuseSpaceAndCompressReclaims) {
  Sample s(true, 0);
  const std::string big(3000, 'b');
  // Row i goes to record i + 1. Odd rows get long memos: record 2 holds 3000 letters and "1", 3001
  // characters in six blocks of 512 bytes.
  for (int i = 0; i < 20; ++i) s.add("M" + std::to_string(i), i, i % 2 ? big + std::to_string(i) : "small");
  ASSERT_EQ(d4flush(s.d), 0);
  const long long before = fileSize(s.dir.file("SAMPLE.DBT"));
  ASSERT_EQ(d4go(s.d, 2), 0);
  ASSERT_EQ(f4memoAssign(s.note, "shorter now"), 0);
  ASSERT_EQ(d4flush(s.d), 0);
  const long long afterShorter = fileSize(s.dir.file("SAMPLE.DBT"));
  EXPECT_EQ(afterShorter, before + 512) << "a rewrite never goes over the memo it replaces";
  // The six blocks that record 2 gave up are enough for these 3000 characters, so the file does
  // not grow.
  ASSERT_EQ(d4go(s.d, 1), 0);
  ASSERT_EQ(f4memoAssign(s.note, big.c_str()), 0);
  ASSERT_EQ(d4flush(s.d), 0);
  EXPECT_EQ(fileSize(s.dir.file("SAMPLE.DBT")), afterShorter) << "the blocks freed before take the longer memo";
  ASSERT_EQ(d4go(s.d, 3), 0);
  ASSERT_EQ(f4memoAssign(s.note, ""), 0);
  // The move writes the emptied memo of record 3, so the compress finds it in the file and not
  // just in the buffer.
  ASSERT_EQ(d4go(s.d, 4), 0);
  ASSERT_EQ(d4memoCompress(s.d), 0);
  EXPECT_LT(fileSize(s.dir.file("SAMPLE.DBT")), before);
  // The first three records were rewritten above, so their texts replace the pattern: record 1 has
  // the long text without a number, record 2 the short one and record 3 none.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(d4go(s.d, i + 1), 0);
    std::string expected = i % 2 ? big + std::to_string(i) : "small";
    if (i == 0) expected = big;
    if (i == 1) expected = "shorter now";
    if (i == 2) expected = "";
    EXPECT_EQ(std::string(f4memoStr(s.note), f4memoLen(s.note)), expected) << i;
  }
  // Binary memo contents survive (embedded NULs, 0x1A).
  const std::string binary(
      "a\0b\x1a\x1a"
      "c",
      6);
  // The literal above is split before "c" because c is a hexadecimal digit and would otherwise be
  // read as part of \x1a. The refresh below drops the buffer, so the bytes compared come from the
  // file.
  ASSERT_EQ(f4memoAssignN(s.note, binary.data(), 6), 0);
  ASSERT_EQ(d4flush(s.d), 0);
  ASSERT_EQ(d4refreshRecord(s.d), 0);
  EXPECT_EQ(std::string(f4memoStr(s.note), f4memoLen(s.note)), binary);
}

TEST(Records, DeletePackAndZap) {
  Sample s(true, 10);
  for (long r : {2L, 5L, 6L, 10L}) {
    ASSERT_EQ(d4go(s.d, r), 0);
    ASSERT_EQ(d4delete(s.d), 0);
    EXPECT_TRUE(d4deleted(s.d));
  }
  // Record 6 is recalled, so three of the four marks remain and the pack leaves 10 - 3 = 7 rows,
  // renumbered from 1 without gaps.
  ASSERT_EQ(d4go(s.d, 6), 0);
  ASSERT_EQ(d4recall(s.d), 0);
  ASSERT_EQ(d4pack(s.d), 0);
  EXPECT_EQ(d4recCount(s.d), 7);
  EXPECT_TRUE(sizeMatchesHeader(s.path()));
  std::string names;
  // Three characters of each name are a two-character name and a blank; R10, the one longer name,
  // is gone by now.
  for (int rc = d4top(s.d); rc == 0; rc = d4skip(s.d, 1)) names += std::string(f4str(s.name)).substr(0, 3);
  EXPECT_EQ(names, "R1 R3 R4 R6 R7 R8 R9 ");
  ASSERT_EQ(d4top(s.d), 0);
  EXPECT_STREQ(f4memoStr(s.note), "note 1");
  // Both ends are included: records 2 and 3 are R3 and R4 after the pack, and they go at once
  // without a delete mark.
  ASSERT_EQ(d4zap(s.d, 2, 3), 0);
  names.clear();
  for (int rc = d4top(s.d); rc == 0; rc = d4skip(s.d, 1)) names += std::string(f4str(s.name)).substr(0, 3);
  EXPECT_EQ(names, "R1 R6 R7 R8 R9 ");
  // An end far past the last of the five rows is accepted and empties the table.
  ASSERT_EQ(d4zap(s.d, 1, 1000), 0);
  EXPECT_EQ(d4recCount(s.d), 0);
  EXPECT_TRUE(sizeMatchesHeader(s.path()));
}

TEST(Records, PackNeedsExclusiveUseOfASharedFile) {
  Sample s(false, 3);
  DATA4 other = d4openClone(s.d);
  ASSERT_NE(other, 0u);
  EXPECT_EQ(d4lockTest(s.d, 3), 1) << "an appended record stays locked";
  // The table's own append locks go first, so that the lock the clone takes next is the reason the
  // pack is refused. Once that is released the pack works, although the clone is still open.
  ASSERT_EQ(d4unlock(s.d), 0);
  ASSERT_EQ(d4lock(other, 1), 0);
  EXPECT_EQ(d4pack(s.d), e4needExclusive);
  d4unlock(other);
  EXPECT_EQ(d4pack(s.d), 0);
  d4close(other);
}

TEST(Files, ExclusiveBuffersAreSeenByClonesAndReachTheFileOnClose) {
  TempDir dir;
  {
    // The block ends the context before the file is looked at, so the checks below see what
    // closing left on disk.
    Context c4;
    code4accessMode(c4, 1);
    DATA4 d = createSample(c4, dir.file("buf"), false);
    DATA4 clone = d4openClone(d);
    ASSERT_NE(clone, 0u);
    FIELD4 amount = d4field(d, "AMOUNT");
    for (int i = 1; i <= 5000; ++i) {
      ASSERT_EQ(d4appendStart(d, 0), 0);
      f4assignLong(amount, i);
      ASSERT_EQ(d4append(d), 0);
    }
    EXPECT_EQ(d4recCount(clone), 5000);
    ASSERT_EQ(d4go(clone, 4999), 0);
    EXPECT_EQ(f4long(d4field(clone, "AMOUNT")), 4999);
    ASSERT_EQ(f4assignLong(d4field(clone, "AMOUNT"), -1), 0);
    // The clone's -1 is still in its own record buffer here, and the clone's move to record 1
    // writes it. The second d4go to 4999 then has to fetch the row anew, although d already stands
    // on it.
    ASSERT_EQ(d4go(d, 4999), 0);
    ASSERT_EQ(d4go(clone, 1), 0);
    ASSERT_EQ(d4go(d, 4999), 0);
    EXPECT_EQ(f4long(amount), -1);
    d4close(clone);
    d4close(d);
  }
  EXPECT_TRUE(sizeMatchesHeader(dir.file("BUF.DBF")));
  EXPECT_EQ(headerCount(dir.file("BUF.DBF")), 5000u);
}

TEST(Files, NamesResolveIgnoringCaseAndBackslashes) {
  TempDir dir;
  Context c4;
  DATA4 d = createSample(c4, dir.file("mixed"), true);
  ASSERT_NE(d, 0u);
  d4close(d);
  EXPECT_GE(fileSize(dir.file("MIXED.DBF")), 0);
  EXPECT_GE(fileSize(dir.file("MIXED.DBT")), 0);
  std::string backslashed = dir.path();
  for (char& ch : backslashed)
    if (ch == '/') ch = '\\';
  // One file is reached by three spellings: lower case with the extension, mixed case without it,
  // and backslashes for slashes. Each handle reports the real name on disk.
  for (const std::string& name : {dir.file("mixed.dbf"), dir.file("Mixed"), backslashed + "\\mIxEd.DbF"}) {
    DATA4 again = d4open(c4, name.c_str());
    ASSERT_NE(again, 0u) << name;
    EXPECT_STREQ(d4fileName(again), dir.file("MIXED.DBF").c_str());
    EXPECT_NE(code4data(c4, "MIXED"), 0u);
    d4close(again);
  }
  EXPECT_EQ(d4open(c4, dir.file("absent").c_str()), 0u);
  EXPECT_EQ(code4errorCode(c4, 0), e4open);
  // Safety keeps an existing file.
  EXPECT_EQ(createSample(c4, dir.file("MIXED"), true), 0u);
  EXPECT_EQ(code4errorCode(c4, 0), e4exists);
  code4safety(c4, 0);
  // A second context keeps the table open. Even with safety off, the create has to fail with
  // e4inUse, and it succeeds once that user has closed the table.
  Context other;
  DATA4 user = d4open(other, dir.file("MIXED").c_str());
  ASSERT_NE(user, 0u);
  EXPECT_EQ(createSample(c4, dir.file("mixed"), false), 0u) << "an open table is not replaced";
  EXPECT_EQ(code4errorCode(c4, 0), e4inUse);
  d4close(user);
  DATA4 fresh = createSample(c4, dir.file("mixed"), false);
  ASSERT_NE(fresh, 0u);
  d4aliasSet(fresh, "OTHER");
  EXPECT_EQ(code4data(c4, "other"), fresh);
  EXPECT_EQ(d4remove(fresh), 0);
  EXPECT_EQ(fileSize(dir.file("MIXED.DBF")), -1);
}

TEST(Files, CreateRejectsBadDefinitionsAndTags) {
  TempDir dir;
  Context c4;
  // In turn: an empty name, a leading digit, eleven letters, width 0, a character field of 300, a
  // number of 21, four decimals in a width of 5 (0.1234 needs six places), and two types the
  // engine does not create.
  const FIELD4INFO bad[][2] = {
      {{"", 'C', 5, 0}, {nullptr, 0, 0, 0}},
      {{"1ABC", 'C', 5, 0}, {nullptr, 0, 0, 0}},
      {{"TOOLONGNAME", 'C', 5, 0}, {nullptr, 0, 0, 0}},
      {{"X", 'C', 0, 0}, {nullptr, 0, 0, 0}},
      {{"X", 'C', 300, 0}, {nullptr, 0, 0, 0}},
      {{"X", 'N', 21, 0}, {nullptr, 0, 0, 0}},
      {{"X", 'N', 5, 4}, {nullptr, 0, 0, 0}},
      {{"X", 'Q', 5, 0}, {nullptr, 0, 0, 0}},
      {{"X", 'I', 4, 0}, {nullptr, 0, 0, 0}},
  };
  for (const auto& def : bad) {
    EXPECT_EQ(d4create(c4, dir.file("bad").c_str(), def, nullptr), 0u) << def[0].name;
    EXPECT_EQ(code4errorCode(c4, 0), e4fieldDef) << def[0].name;
  }
  // The names differ in letter case alone, and since fields are found without regard to case, they
  // count as the same name twice.
  const FIELD4INFO twice[] = {{"A", 'C', 1, 0}, {"a", 'C', 1, 0}, {nullptr, 0, 0, 0}};
  EXPECT_EQ(d4create(c4, dir.file("bad").c_str(), twice, nullptr), 0u);
  const FIELD4INFO good[] = {{"A", 'C', 1, 0}, {nullptr, 0, 0, 0}};
  // A tag naming a missing field stops the create before any file is written.
  const TAG4INFO tags[] = {{"T", "MISSING", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  EXPECT_EQ(d4create(c4, dir.file("bad").c_str(), good, tags), 0u);
  EXPECT_EQ(code4errorCode(c4, 0), -401);
  const TAG4INFO none[] = {{nullptr, nullptr, nullptr, 0, 0}};
  // A tag list holding just its end marker is valid. With safety on, an existing file would stop
  // this create, so its success also shows that the failed ones left no table under this name.
  DATA4 d = d4create(c4, dir.file("bad").c_str(), good, none);
  EXPECT_NE(d, 0u);
  d4close(d);
}

// The write watch hears of each record this thread writes or appends before
// the file holds it, may write itself unheard, and hears nothing of another
// thread's writes.
TEST(WriteWatch, HearsOfEachWriteOfItsThreadBeforeTheFileHoldsIt) {
  Sample s(false, 2);
  Context elsewhere;  // the watch's own handle
  // The watch reaches its state through the context pointer, as its lambda captures nothing. The
  // object has to outlive the watch, which is removed before the test ends.
  struct Heard {
    CODE4 c4 = 0;
    DATA4 d = 0;
    std::vector<std::pair<long, std::string>> writes;  // record, its name on disk then
  } heard{elsewhere, s.d, {}};
  const WRITE4WATCH watch = [](void* context, DATA4 d, long rec) {
    auto& h = *static_cast<Heard*>(context);
    EXPECT_EQ(d, h.d);
    // The watch's own write, of the other record, is not heard.
    const DATA4 other = d4open(h.c4, d4fileName(d));
    ASSERT_NE(other, 0u);
    ASSERT_EQ(d4go(other, 2), 0);
    ASSERT_EQ(f4assign(d4field(other, "NAME"), "BY WATCH"), 0);
    ASSERT_EQ(d4flush(other), 0);
    std::string before;
    // A record number of 0 announces an append: there is no row on disk to read yet, so the name
    // stays empty.
    if (rec > 0 && d4go(other, rec) == 0) before = f4str(d4field(other, "NAME"));
    d4close(other);
    // Trailing blanks are cut. For an empty name find_last_not_of gives npos, and adding 1 wraps
    // to 0, which yields an empty string.
    h.writes.emplace_back(rec, before.substr(0, before.find_last_not_of(' ') + 1));
  };
  // Appended records stay locked by their handle, and the watch writes record 2 through another
  // one, so these locks have to be gone first.
  ASSERT_EQ(d4unlock(s.d), 0);  // the appends' locks
  code4writeWatch(watch, &heard);
  ASSERT_EQ(d4go(s.d, 1), 0);
  ASSERT_EQ(f4assign(s.name, "CHANGED"), 0);
  ASSERT_EQ(d4flush(s.d), 0);
  s.add("R3", 3, "note 3");
  // The thread is joined at once, so the table is not used by two threads at a time, and the watch
  // is still set while this write goes unheard.
  std::thread([&] {
    ASSERT_EQ(d4go(s.d, 1), 0);
    ASSERT_EQ(f4assign(s.name, "ELSEWHERE"), 0);
    ASSERT_EQ(d4flush(s.d), 0);
  }).join();
  code4writeWatch(nullptr, nullptr);
  ASSERT_EQ(d4go(s.d, 3), 0);
  ASSERT_EQ(f4assign(s.name, "UNWATCHED"), 0);
  ASSERT_EQ(d4flush(s.d), 0);
  // The flush of record 1 is heard while the file still has R1, and the append of R3 as record 0.
  // The other thread's write, the one after the watch is removed and the watch's own writes add
  // nothing.
  const std::vector<std::pair<long, std::string>> expected = {{1, "R1"}, {0, ""}};
  EXPECT_EQ(heard.writes, expected);
  ASSERT_EQ(d4go(s.d, 2), 0);
  EXPECT_EQ(std::string(f4str(s.name)).rfind("BY WATCH", 0), 0u) << f4str(s.name);
}
