// Reads by name of a bound table: a number read from a numeric or a
// character field's stored digits is the engine's value to the last bit,
// whatever the field holds; a name that lies where another name lay reads
// its own field; another table bound in its place reads its own fields.
#include "libs/prepcore/bound_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/text_util.h"
#include "libs/prepcore/testing/table_fixture.h"

namespace prepcore {
namespace {

class BoundTableReads : public ::testing::Test, protected testing::TextRowTables {};

// A field's stored bytes read as f4str's text does: up to the first NUL,
// trimmed. Every width up to a wide field's, with blanks, control bytes,
// NULs and high bytes at its ends, in its middle and at the steps a wide
// field is looked at by.
TEST(StoredTextOfAField, ReadsUpToTheFirstNulTrimmed) {
  const auto expected = [](const std::string& bytes) {
    return std::string(common::TrimView(std::string_view(bytes.data(), ::strnlen(bytes.data(), bytes.size()))));
  };
  const char marks[] = {' ', '\0', '\t', '\x1F', '!', 'A', '\x7F', '\xC9'};
  for (std::size_t width = 1; width <= 70; ++width)
    for (const std::size_t text : {std::size_t{0}, std::size_t{1}, width / 3, width})
      for (const std::size_t lead : {std::size_t{0}, std::size_t{1}, std::size_t{17}})
        for (const char mark : marks)
          for (const std::size_t at : {std::size_t{0}, width / 2, width - 1, std::size_t{15}, std::size_t{16}}) {
            if (at >= width) continue;
            std::string bytes(width, ' ');
            for (std::size_t i = lead; i < std::min(width, lead + text); ++i) bytes[i] = static_cast<char>('B' + i % 20);
            bytes[at] = mark;
            const std::string held = bytes;
            EXPECT_EQ(std::string(StoredText(held.data(), width)), expected(held))
                << "width " << width << " text " << text << " lead " << lead << " mark " << int(mark) << " at " << at;
          }
}

// Two marks at every pair of places of every width up to 100, in a buffer
// of the field's own size (a read past it is a sanitizer's fault): a NUL
// before, among or after the text, control bytes and high bytes beside it.
TEST(StoredTextOfAField, EveryPairOfPlacesOfEveryWidth) {
  const char marks[] = {'\0', '\x01', ' ', '\x20', '\x21', 'z', '\x80', '\xFF'};
  for (std::size_t width = 0; width <= 100; ++width) {
    const auto held = std::make_unique<char[]>(std::max<std::size_t>(width, 1));
    for (const std::size_t text : {std::size_t{0}, std::size_t{3}, width}) {
      std::string bytes(width, ' ');
      for (std::size_t i = 0; i < std::min(width, text); ++i) bytes[i] = static_cast<char>('a' + i % 26);
      for (std::size_t first = 0; first < width; ++first)
        for (std::size_t second = first; second < width; second += 1 + (second - first) / 4)
          for (const char a : marks)
            for (const char b : {'\0', '\x7F', '\xC9'}) {
              std::string marked = bytes;
              marked[first] = a;
              marked[second] = b;
              std::memcpy(held.get(), marked.data(), width);
              const std::string_view want =
                  common::TrimView(std::string_view(marked.data(), ::strnlen(marked.data(), width)));
              const std::string_view got = StoredText(held.get(), width);
              ASSERT_EQ(got, want) << "width " << width << " text " << text << " at " << first << "/" << second
                                   << " marks " << int(a) << "/" << int(b);
              // The view lies on the field's own bytes.
              if (!got.empty()) EXPECT_EQ(got.data() - held.get(), want.data() - marked.data());
            }
    }
  }
}

// A field of up to 32 bytes is told blank in place only when every byte is
// a blank: any other byte at any place (a NUL too) sends it the long way,
// and so does a wider field; the words read stay inside the field.
TEST(StoredTextOfAField, BlankInPlaceOnlyWhenEveryByteIsBlank) {
  for (std::size_t width = 0; width <= 40; ++width) {
    const auto held = std::make_unique<char[]>(std::max<std::size_t>(width, 1));
    std::memset(held.get(), ' ', width);
    EXPECT_EQ(ShortFieldIsBlank(held.get(), width), width >= 1 && width <= 32) << "width " << width;
    for (std::size_t at = 0; at < width; ++at)
      for (const char other : {'\0', '\x1F', '!', '0', '\xA0'}) {
        held[at] = other;
        EXPECT_FALSE(ShortFieldIsBlank(held.get(), width)) << "width " << width << " at " << at << " " << int(other);
        held[at] = ' ';
      }
  }
}

// A text kept from the row before is the new text whatever byte differs:
// every length a short compare takes, with each byte changed in turn.
TEST(KeptText, TakesTheNewTextWhereverItDiffers) {
  for (std::size_t size = 0; size <= 40; ++size) {
    std::string text(size, 'a');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 23);
    for (std::size_t changed = 0; changed <= size; ++changed) {
      std::string kept = text;
      std::string next = text;
      if (changed < size) next[changed] = '#';
      KeepText(kept, next);
      EXPECT_EQ(kept, next) << "size " << size << " changed " << changed;
      EXPECT_EQ(SameShortName(text.data(), next.data(), std::min<std::size_t>(size, 16)),
                changed >= std::min<std::size_t>(size, 16))
          << "size " << size << " changed " << changed;
    }
    std::string kept = text + "z";
    KeepText(kept, text);
    EXPECT_EQ(kept, text) << size;
  }
}

TEST_F(BoundTableReads, NumbersReadAsTheEngineConvertsThem) {
  std::vector<std::string> texts = {
      "", "   ", "0", "-0", "+7", "  101.00", "-12.5", ".5", "5.", "0.1", "0.30000000000000004", "123.4567",
      "00000000000000000001.5", "9007199254740992", "9007199254740993", "18446744073709551615",
      "123456789012345678901234", "0.12345678901234567890123", "1e3", "-1.5E-2", "0x1A", "12 34", "12abc", "1.2.3",
      "-", ".", "-.", "- 5", "\t5", "inf", "nan", "abc", std::string("4\0" "2", 3), "99999999999.9999",
      "1234567890123456789012345678901234567890", "  7  ", std::string("7\0\0", 3), "-0.0000000000000000000001",
      // Digits on both sides of the point, at and past the nineteen a
      // number is read by, and what may follow them.
      "-.5", "+.25", "1234567890123456789", "12345678901234567890", "123456789.0123456789", "1.5 9", "7.-", "12.5x",
      "5..", "+", "0000.0000", std::string("3.\0" "9", 4)};
  // Blanks in front of every count, within and across the eight-byte steps.
  for (const std::size_t blanks : {1, 3, 7, 8, 9, 15, 16, 17, 31, 36})
    for (const char* number : {"12.5", "-3", "x"}) texts.push_back(std::string(blanks, ' ') + number);
  const DATA4 d = table("NUMBERS", texts);
  const BoundTable fields(session(), d);
  const BoundField text = fields.Bind("TEXT");
  for (std::size_t row = 1; row <= texts.size(); ++row) {
    ASSERT_EQ(d4go(d, static_cast<long>(row)), 0);
    for (const char* name : {"TEXT", "AMOUNT", "RATE", "SHORT"}) {
      const double engine = f4double(d4field(d, name));
      const double read = fields.Number(name);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(engine))
          << name << " of \"" << texts[row - 1] << "\": " << read << " against " << engine;
      // Cut to a whole number; one that no long holds ("18446744073709551615", "inf") reads 0.
      const long whole = engine > -9.2e18 && engine < 9.2e18 ? static_cast<long>(engine) : 0;
      EXPECT_EQ(fields.Whole(name), whole) << name << " " << row;
    }
    // Bound before the table moved: the row it stands on.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(text.Number()), std::bit_cast<std::uint64_t>(f4double(d4field(d, "TEXT"))))
        << texts[row - 1];
  }
}

// Fields whose text is not in the record read their own texts: a memo its
// whole text, a binary field its text at its width, and a field the table
// lacks nothing; none gives stored bytes, while a field in the record does.
TEST_F(BoundTableReads, FieldsOutsideTheRecordReadTheirOwnText) {
  const testing::ScratchFolder folder;
  const FIELD4INFO fields[] = {{"CODE", 'C', 2, 0}, {"NOTE", 'M', 10, 0}, {"PICTURE", 'B', 10, 0}, {nullptr, 0, 0, 0}};
  const DATA4 d = d4create(session(), (folder.path() + "OUTSIDE").c_str(), fields, nullptr);
  ASSERT_NE(d, 0u);
  const std::string note = "  a note longer than its field's ten bytes  ";
  ASSERT_EQ(d4appendStart(d, 0), 0);
  d4blank(d);
  f4assign(d4field(d, "CODE"), "AB");
  ASSERT_EQ(f4memoAssign(d4field(d, "NOTE"), note.c_str()), 0);
  ASSERT_EQ(f4memoAssign(d4field(d, "PICTURE"), "  bytes of a picture "), 0);
  ASSERT_EQ(d4append(d), 0);
  ASSERT_EQ(d4go(d, 1), 0);
  const BoundTable table(session(), d);
  EXPECT_EQ(table.TextView("CODE"), "AB");
  EXPECT_EQ(table.Bind("CODE").StoredBytes(), "AB");
  EXPECT_EQ(table.TextView("NOTE"), common::TrimView(note));
  const char* picture = f4str(d4field(d, "PICTURE"));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(table.TextView("PICTURE"), common::TrimView(std::string_view(picture, ::strnlen(picture, 10))));
  EXPECT_EQ(table.Bind("PICTURE").Width(), 10);
  for (const char* name : {"NOTE", "PICTURE", "MISSING"}) {
    EXPECT_TRUE(table.Bind(name).StoredBytes().empty()) << name;
    EXPECT_TRUE(table.Bind(name).FlagView() == table.Bind(name).TextView()) << name;
  }
  EXPECT_TRUE(table.TextView("MISSING").empty());
  d4close(d);
}

TEST_F(BoundTableReads, EachNameReadsItsOwnFieldInTheTableBound) {
  const DATA4 first = table("FIRST", {"  HELLO  "});
  BoundTable fields(session(), first);
  ASSERT_EQ(d4go(first, 1), 0);
  for (int pass = 0; pass < 2; ++pass) {
    // One buffer, two names: the same address with other text each time.
    char name[16] = {};
    for (const auto& [field, text] : {std::pair{"NAME1", "ONE"}, std::pair{"NAME2", "TWO"}}) {
      std::snprintf(name, sizeof name, "%s", field);
      EXPECT_EQ(fields.Text(name), text) << field << " pass " << pass;
    }
    EXPECT_EQ(fields.Text("TEXT"), "HELLO");
    EXPECT_EQ(fields.TextView("TEXT"), "HELLO");
    EXPECT_TRUE(fields.Has("AMOUNT"));
    EXPECT_EQ(fields.Width("AMOUNT"), 14);
    EXPECT_FALSE(fields.Has("NO_FIELD"));
    EXPECT_EQ(fields.Text("NO_FIELD"), "");
    EXPECT_EQ(fields.Number("NO_FIELD"), 0);
    EXPECT_EQ(fields.Width("NO_FIELD"), 0);
    EXPECT_EQ(fields.Text("A_NAME_LONGER_THAN_ANY_SLOT_TAKES"), "");
  }

  // Another table in its place: the same literals read the new table's row.
  const DATA4 second = table("SECOND", {"", "42.5"});
  fields = BoundTable(session(), second);
  ASSERT_EQ(d4go(second, 2), 0);
  EXPECT_EQ(fields.Text("TEXT"), "42.5");
  EXPECT_EQ(fields.Number("AMOUNT"), 42.5);
  ASSERT_EQ(d4go(second, 1), 0);
  EXPECT_EQ(fields.Text("TEXT"), "");
  EXPECT_EQ(fields.Number("AMOUNT"), 0);
  // A copy given in its place reads the copied table's fields too.
  const BoundTable firstAgain(session(), first);
  EXPECT_EQ(firstAgain.Text("NAME1"), "ONE");
  fields = firstAgain;
  EXPECT_EQ(fields.Text("TEXT"), "HELLO");
  // A table not open reads every field empty.
  fields = BoundTable();
  EXPECT_FALSE(fields.Has("TEXT"));
  EXPECT_EQ(fields.Text("TEXT"), "");
  EXPECT_EQ(fields.Number("AMOUNT"), 0);
}

}  // namespace
}  // namespace prepcore
