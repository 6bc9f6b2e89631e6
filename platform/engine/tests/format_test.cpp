// File layout, conversions, dates, settings and handles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine4.h"
#include "platform/engine/src/field_conv.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

TEST(DbfLayout, CreatedHeaderBytesFollowDbaseIv) {
  TempDir dir;
  Context c4;
  for (bool memo : {false, true}) {
    const std::string name = memo ? "withmemo" : "plain";
    DATA4 d = createSample(c4, dir.file(name), memo);
    ASSERT_NE(d, 0u);
    // Closing first makes sure that the bytes read below are the finished file.
    ASSERT_EQ(d4close(d), 0);
    // The table was created under a lower-case name without extension; on disk the name is upper
    // case with .DBF added.
    const std::string path = dir.file(memo ? "WITHMEMO.DBF" : "PLAIN.DBF");
    const std::string b = readFile(path);
    const int fields = memo ? 5 : 4;
    // Four fields make 32 + 128 + 1 + 1 = 162 bytes, five make 194.
    ASSERT_EQ(b.size(), 32u + 32u * fields + 1 + 1) << "header, terminator and end mark only";
    EXPECT_EQ(static_cast<unsigned char>(b[0]), memo ? 0x8B : 0x03);
    EXPECT_EQ(static_cast<unsigned char>(b[29]), 0x57);
    EXPECT_EQ(b[28], 0);
    // The header length is stored low byte first and counts the terminator but not the end mark:
    // 161 or 193. Both exceed 127, so without the casts a signed char would turn them negative.
    EXPECT_EQ(static_cast<unsigned char>(b[8]) | (static_cast<unsigned char>(b[9]) << 8),
              32 + 32 * fields + 1);
    // The leading 1 is the deletion flag. The sum is 30, or 40 with the memo field, so comparing
    // the low byte alone is enough.
    const int recLen = 1 + 10 + 10 + 8 + 1 + (memo ? 10 : 0);
    EXPECT_EQ(static_cast<unsigned char>(b[10]), recLen);
    // The explicit length of 6 brings the zero bytes after the name into the comparison; a plain
    // literal would stop at the first one.
    EXPECT_EQ(std::string(b.data() + 32, 6), std::string("NAME\0\0", 6));
    EXPECT_EQ(b[32 + 11], 'C');
    EXPECT_EQ(b[32 + 32 + 16], 10);  // AMOUNT width
    EXPECT_EQ(b[32 + 32 + 17], 2);   // AMOUNT decimals
    EXPECT_EQ(b[32 + 32 * fields], 0x0D);
    EXPECT_EQ(b.back(), 0x1A);
  }
  EXPECT_EQ(fileSize(dir.file("PLAIN.DBT")), -1);
  const std::string dbt = readFile(dir.file("WITHMEMO.DBT"));
  // A new memo file is just its header block of 512 bytes. Byte 0 starts the number of the next
  // free block, 1, and bytes 20 and 21 hold the block size, low byte first.
  ASSERT_EQ(dbt.size(), 512u);
  EXPECT_EQ(dbt[0], 1);
  EXPECT_EQ(static_cast<unsigned char>(dbt[20]) | (static_cast<unsigned char>(dbt[21]) << 8), 512);
}

TEST(DbfLayout, SizeInvariantHoldsAfterEveryAppendSharedAndExclusive) {
  TempDir dir;
  for (int exclusive : {0, 1}) {
    Context c4;
    // The mode is set before the table is created, so creation and all appends run under it.
    code4accessMode(c4, exclusive);
    const std::string name = exclusive ? "EXCL" : "SHRD";
    DATA4 d = createSample(c4, dir.file(name), true);
    ASSERT_NE(d, 0u);
    FIELD4 note = d4field(d, "NOTE");
    for (int i = 0; i < 7; ++i) {
      ASSERT_EQ(d4appendStart(d, 0), 0);
      ASSERT_EQ(d4blank(d), 0);
      f4assign(d4field(d, "NAME"), ("N" + std::to_string(i)).c_str());
      // The memos grow from 0 to 600 characters, which covers an empty one and one longer than a
      // 512-byte block.
      f4memoAssign(note, std::string(100 * i, 'x').c_str());
      ASSERT_EQ(d4append(d), 0);
      // In shared mode the file on disk must match its header after each append. In exclusive mode
      // nothing is asked of the file until the d4flush below.
      if (!exclusive) {
        EXPECT_TRUE(sizeMatchesHeader(dir.file(name + ".DBF"))) << i;
      }
    }
    EXPECT_EQ(d4recCount(d), 7);
    ASSERT_EQ(d4flush(d), 0);
    EXPECT_TRUE(sizeMatchesHeader(dir.file(name + ".DBF")));
    EXPECT_EQ(headerCount(dir.file(name + ".DBF")), 7u);
    d4close(d);
  }
}

// The double nearest 1.005 lies slightly below it, yet the result must be 1.01, so rounding
// follows the decimal value. A value that rounds to zero loses its sign: -0.001 gives 0.00. The
// fit is judged after rounding: 99999.995 becomes 100000.00, nine characters for a width of 8, and
// is refused.
TEST(FieldConversion, DecimalFormattingRoundsHalfAwayAndRefusesOverflow) {
  struct Case {
    double value;
    unsigned len, dec;
    const char* expected;  // nullptr: does not fit
  } cases[] = {
      {1.005, 7, 2, "   1.01"},
      {-1.005, 7, 2, "  -1.01"},
      {2.5, 3, 0, "  3"},
      {-2.5, 3, 0, " -3"},
      {0.0, 5, 2, " 0.00"},
      {-0.001, 5, 2, " 0.00"},
      {12345.678, 7, 2, nullptr},
      {99999.99, 8, 2, "99999.99"},
      {99999.995, 8, 2, nullptr},
      {123, 3, 0, "123"},
      {-123, 3, 0, nullptr},
      {1e25, 20, 0, nullptr},
      {0.1 + 0.2, 10, 4, "    0.3000"},
  };
  for (const Case& c : cases) {
    char out[32] = {};
    const bool ok = platform::engine::formatDecimal(c.value, c.len, c.dec, out);
    if (!c.expected) {
      EXPECT_FALSE(ok) << c.value;
    } else {
      ASSERT_TRUE(ok) << c.value;
      // The text is taken by its length, so the check does not depend on a terminating zero.
      EXPECT_EQ(std::string(out, c.len), c.expected) << c.value;
    }
  }
}

TEST(Dates, JulianDayTextAndPictures) {
  EXPECT_EQ(date4long("20000101"), 2451545);
  // A blank date is 0 and not an error; an impossible day or a text of seven digits gives a
  // negative value.
  EXPECT_EQ(date4long("        "), 0);
  EXPECT_LT(date4long("20230230"), 0);
  EXPECT_LT(date4long("2023013"), 0);
  char buf[16];
  date4assign(buf, 2451545);
  EXPECT_STREQ(buf, "20000101");
  // Day 0 turns back into eight blanks, so blank dates survive the trip both ways.
  date4assign(buf, 0);
  EXPECT_STREQ(buf, "        ");
  struct Case {
    const char* date;
    const char* picture;
    const char* formatted;
  } cases[] = {
      {"20240229", "MM/DD/CCYY", "02/29/2024"}, {"20240229", "MM/DD/YY", "02/29/24"},
      {"19991231", "CCYYMMDD", "19991231"},     {"        ", "MM/DD/CCYY", "  /  /    "},
      {"20010704", "DD.MM.YYYY", "04.07.2001"},
  };
  for (const Case& c : cases) {
    char out[32];
    ASSERT_EQ(date4format(c.date, out, c.picture), 0);
    EXPECT_STREQ(out, c.formatted) << c.picture;
    char back[16];
    ASSERT_EQ(date4init(back, c.formatted, c.picture), 0) << c.formatted;
    const std::string pict = c.picture;
    // A picture with a two-digit year drops the century, so there only the success of the parse is
    // checked, not the date it gives.
    if (pict.find("CC") != std::string::npos || pict.find("YYYY") != std::string::npos) {
      EXPECT_EQ(std::string(back, 8), c.date) << c.picture;
    }
  }
  char back[16];
  EXPECT_LT(date4init(back, "13/01/2020", "MM/DD/CCYY"), 0);
  date4today(buf);
  EXPECT_GT(date4long(buf), 2451545);
  EXPECT_EQ(c4atol("  123xyz", 8), 123);
  // The length limits what is read: two characters of -42 are -4.
  EXPECT_EQ(c4atol("-42", 2), -4);
}

TEST(Context, SettingsReadWithMinusFiveAndReturnPrevious) {
  Context c4;
  // All these settings share one signature, so a single loop can check them alike.
  int (*const calls[])(CODE4, int) = {
      code4accessMode,      code4readOnly,     code4errDefaultUnique,   code4autoOpen,
      code4safety,          code4lockAttempts, code4lockAttemptsSingle, code4lockEnforce,
      code4unlockAutoSetCB, code4singleOpen,   code4optimize,           code4optimizeWrite,
      code4errOff,          code4errFieldName, code4errTagName,         code4errGo,
      code4errExpr};
  for (auto call : calls) {
    const int initial = call(c4, -5);
    EXPECT_EQ(call(c4, 7), initial);
    EXPECT_EQ(call(c4, -5), 7);
    // -1 must be stored like any other value; only -5 means read without changing.
    EXPECT_EQ(call(c4, -1), 7);
    EXPECT_EQ(call(c4, -5), -1);
    // The initial value is put back so that the checks after the loop see the defaults.
    call(c4, initial);
  }
  EXPECT_EQ(code4errDefaultUnique(c4, -5), 25);
  EXPECT_STREQ(code4indexExtension(c4), "MDX");
  EXPECT_NE(u4switch() & 0x80u, 0u);
  EXPECT_NE(code4connect(c4, "S4SERVER", "23165", "", "", "C4SOCK.DLL"), 0);
  EXPECT_NE(code4connect(c4, "S4SERVER", "23165", "", "", "C4SOCK.DLL"), 150);
  // Reading with -5 leaves the error in place, so the next call still finds it; that call passes
  // 0, which returns the code and clears it.
  EXPECT_EQ(code4errorCode(c4, -5), e4server);
  EXPECT_EQ(code4errorCode(c4, 0), e4server);
  EXPECT_EQ(code4errorCode(c4, -5), 0);
  code4dateFormatSet(c4, "MM/DD/CCYY");
  EXPECT_STREQ(code4dateFormat(c4), "MM/DD/CCYY");
  for (long code :
       {0L,   2L,   3L,   5L,   20L,  25L,  -50L, -60L, -61L, -62L, -63L, -64L, -65L, -66L, -67L, -68L,
        -69L, -70L, -71L, -72L, -73L, -74L, -75L, -76L, -77L, -78L, -79L, -80L, -81L, -82L, -90L, -300L})
    EXPECT_STRNE(error4text(c4, code), "Unknown engine error.") << code;
}

TEST(Context, ErrorsGoToTheErrorFile) {
  TempDir dir;
  Context c4;
  const std::string log = dir.file("errors.log");
  ASSERT_EQ(error4file(c4, log.c_str(), 1), 0);
  EXPECT_EQ(d4open(c4, dir.file("missing").c_str()), 0u);
  // An entry is the code, a blank, the error's text and a CRLF.
  EXPECT_EQ(readFile(log), std::string("-60 ") + error4text(c4, e4open) + "\r\n");
  error4file(c4, nullptr, 0);
  d4open(c4, dir.file("missing").c_str());
  // With the error file switched off, the second failed open must leave the log as it was.
  EXPECT_EQ(readFile(log), std::string("-60 ") + error4text(c4, e4open) + "\r\n");
}

TEST(Handles, StaleHandlesNeverResolve) {
  TempDir dir;
  CODE4 c4 = code4initP();
  ASSERT_NE(c4, 0u);
  DATA4 d = createSample(c4, dir.file("H"), false);
  ASSERT_NE(d, 0u);
  FIELD4 f = d4field(d, "NAME");
  ASSERT_NE(f, 0u);
  // Field names are matched without regard to case, and repeated lookups do not hand out new
  // handles.
  EXPECT_EQ(d4field(d, "name"), f) << "same field, same handle";
  EXPECT_NE(d, f);
  ASSERT_EQ(d4close(d), 0);
  EXPECT_EQ(d4top(d), e4param);
  // Closing the table also ends its field handles: reading one gives empty text and assigning to
  // one gives e4param.
  EXPECT_EQ(f4str(f), std::string());
  EXPECT_EQ(f4assign(f, "x"), e4param);
  EXPECT_EQ(d4field(d, "NAME"), 0u);
  // A new table reuses memory, never the old values.
  for (int i = 0; i < 50; ++i) {
    DATA4 again = d4open(c4, dir.file("H").c_str());
    ASSERT_NE(again, 0u);
    // A reissued value would let an old handle reach the new table unnoticed, so 50 reopenings
    // must never bring back d or f.
    EXPECT_NE(again, d);
    EXPECT_NE(d4field(again, "NAME"), f);
    d4close(again);
  }
  EXPECT_EQ(code4initUndo(c4), 0);
  // After code4initUndo the context's own handle is as dead as a closed table's.
  EXPECT_EQ(code4accessMode(c4, -5), e4param);
  EXPECT_EQ(d4open(c4, dir.file("H").c_str()), 0u);
  EXPECT_EQ(d4top(0), e4param);
  EXPECT_EQ(d4top(0xFFFFFFFFu), e4param);
  EXPECT_EQ(f4str(c4), std::string()) << "a context handle is not a field";
}
