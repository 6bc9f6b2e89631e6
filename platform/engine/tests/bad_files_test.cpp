// Damaged files give clear error codes, never a crash.
#include <gtest/gtest.h>

#include <string>

#include "engine4.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

// Builds a small valid table, damages copies of its bytes and checks that the engine answers with
// the expected error code. sampleBytes writes the good table through the engine and returns its
// raw bytes; the tests patch these, write them under another name and open the result. A bad table
// header or memo file header must fail the open, while damage to one memo shows only when that
// memo is read.
std::string sampleBytes(const TempDir& dir, bool memo, std::string* memoBytes = nullptr) {
  Context c4;
  DATA4 d = createSample(c4, dir.file("good"), memo);
  FIELD4 note = memo ? d4field(d, "NOTE") : 0;
  for (int i = 0; i < 2; ++i) {
    d4appendStart(d, 0);
    d4blank(d);
    f4assign(d4field(d, "NAME"), "X");
    // With its 8-byte header the memo takes 708 bytes, so it spans two 512-byte blocks.
    if (memo) f4memoAssign(note, std::string(700, 'n').c_str());
    d4append(d);
  }
  // Closing first puts the finished files on disk before their bytes are read back.
  d4close(d);
  if (memoBytes) *memoBytes = readFile(dir.file("GOOD.DBT"));
  return readFile(dir.file("GOOD.DBF"));
}

}  // namespace

TEST(BadFiles, HeaderDamageIsReportedAtOpen) {
  TempDir dir;
  const std::string good = sampleBytes(dir, false);
  auto with = [&](std::size_t at, char value) {
    std::string b = good;
    b[at] = value;
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"empty file", "", e4header},
      {"truncated fixed header", good.substr(0, 10), e4header},
      {"truncated descriptors", good.substr(0, 70), e4header},
      {"unknown version", with(0, 0x7F), e4header},
      {"header length below one field", with(8, 40), e4header},
      {"header length past the file", with(9, 0x7F), e4header},
      {"no terminator", with(32 + 4 * 32, 'Z'), e4header},
      {"unknown field type", with(32 + 11, 'Q'), e4fieldDesc},
      {"zero field width", with(32 + 16, 0), e4fieldDesc},
      {"date of width 9", with(32 + 64 + 16, 9), e4fieldDesc},
      {"name without terminator",
       [&] {
         std::string b = good;
         // Fills all 11 bytes of the first name, leaving no zero byte; the type at offset 11 stays
         // intact.
         for (int i = 0; i < 11; ++i) b[32 + i] = 'A';
         return b;
       }(),
       e4fieldDesc},
      {"fields wider than the record", with(10, 5), e4fieldDesc},
      {"record count beyond the file", with(5, 1), e4count},
  };
  Context c4;
  for (const Case& c : cases) {
    writeFile(dir.file("BAD.DBF"), c.bytes);
    EXPECT_EQ(d4open(c4, dir.file("BAD.DBF").c_str()), 0u) << c.what;
    // Passing 0 resets the code as it is read, so the next case on this context starts without an
    // error.
    EXPECT_EQ(code4errorCode(c4, 0), c.code) << c.what;
  }
}

TEST(BadFiles, MemoDamageIsReportedAtRead) {
  TempDir dir;
  std::string memo;
  const std::string good = sampleBytes(dir, true, &memo);
  // The length is stored low byte first. Without the unsigned casts a low byte of 0xC1 (193) could
  // read as -63.
  const std::size_t headerLen =
      static_cast<unsigned char>(good[8]) | (static_cast<unsigned char>(good[9]) << 8);
  // Skips the deletion flag and the fields of width 10, 10, 8 and 1 that precede NOTE in the first
  // record.
  const std::size_t noteAt = headerLen + 1 + 10 + 10 + 8 + 1;
  auto ref = [&](const char* text) {
    std::string b = good;
    // The replacement must be exactly 10 characters, or the bytes after it would shift.
    b.replace(noteAt, 10, text);
    return b;
  };
  struct Case {
    const char* what;
    std::string dbf, dbt;
    int code;
  } cases[] = {
      {"reference past the end", ref("      9999"), memo, e4memo},
      {"reference not a number", ref("     12x45"), memo, e4memo},
      {"length past the end", good,
       [&] {
         std::string m = memo;
         // The first memo starts at block 1, offset 512. This high byte makes its length at least
         // 0x7F00 = 32512, far past the file's end.
         m[512 + 5] = 0x7F;
         return m;
       }(),
       e4memo},
      {"length below its header", good,
       [&] {
         std::string m = memo;
         m[512 + 4] = 3;
         // The stored length 708 is 0x02C4, so changing the low byte alone would give 0x0203 =
         // 515, still a plausible length.
         m[512 + 5] = 0;
         return m;
       }(),
       e4memo},
      {"block without a mark", good,
       [&] {
         std::string m = memo;
         m[512] = 'Q';
         return m;
       }(),
       e4memo},
  };
  Context c4;
  for (const Case& c : cases) {
    writeFile(dir.file("BADM.DBF"), c.dbf);
    writeFile(dir.file("BADM.DBT"), c.dbt);
    DATA4 d = d4open(c4, dir.file("BADM.DBF").c_str());
    // The open must succeed here, since the damage lies in a memo not yet read.
    ASSERT_NE(d, 0u) << c.what;
    ASSERT_EQ(d4top(d), 0);
    EXPECT_EQ(f4memoLen(d4field(d, "NOTE")), 0u) << c.what;
    EXPECT_EQ(code4errorCode(c4, 0), c.code) << c.what;
    d4close(d);
  }
  struct OpenCase {
    const char* what;
    std::string dbt;
  } openCases[] = {{"memo file too short", memo.substr(0, 10)}, {"bad block size", [&] {
                                                                   std::string m = memo;
                                                                   m[20] = 7;
                                                                   return m;
                                                                 }()}};
  for (const OpenCase& c : openCases) {
    writeFile(dir.file("BADM.DBF"), good);
    writeFile(dir.file("BADM.DBT"), c.dbt);
    EXPECT_EQ(d4open(c4, dir.file("BADM.DBF").c_str()), 0u) << c.what;
    EXPECT_EQ(code4errorCode(c4, 0), e4memoFile) << c.what;
  }
  ::remove(dir.file("BADM.DBT").c_str());
  // The table still has its NOTE field, so a missing memo file must fail the open too.
  EXPECT_EQ(d4open(c4, dir.file("BADM.DBF").c_str()), 0u);
  EXPECT_EQ(code4errorCode(c4, 0), e4memoFile);
}
