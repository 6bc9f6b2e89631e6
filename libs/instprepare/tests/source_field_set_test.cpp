// A fixed list of fields read by slot gives what the row gives by name,
// whatever kind of row it is bound to.
#include "libs/instprepare/source_field_set.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "libs/instprepare/line_row_fields.h"
#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/testing/table_fixture.h"

namespace instprepare {
namespace {

constexpr auto kNames = std::to_array<std::string_view>({"AMOUNT", "NAME2", "NOSUCH", "SHORT", "TEXT"});
using Set = SourceFieldSet<kNames>;

// Every read of the set against the row's own by name.
void expectSameAsByName(const Set& set, const FieldSource& row, const std::string& what) {
  EXPECT_EQ(set.TextView<"TEXT">(), row.TextView("TEXT")) << what;
  EXPECT_EQ(set.TextView<"SHORT">(), row.TextView("SHORT")) << what;
  EXPECT_EQ(set.TextView<"NOSUCH">(), "") << what;
  EXPECT_EQ(set.Number<"AMOUNT">(), row.Number("AMOUNT")) << what;
  EXPECT_EQ(set.Number<"NOSUCH">(), 0.0) << what;
  EXPECT_EQ(set.Has<"NAME2">(), row.Has("NAME2")) << what;
  EXPECT_FALSE(set.Has<"NOSUCH">()) << what;
  EXPECT_EQ(set.Width<"SHORT">(), row.Width("SHORT")) << what;
  EXPECT_EQ(set.Width<"NOSUCH">(), 0) << what;
  EXPECT_EQ(set.TextAt(Set::SlotOf("NAME2")), row.TextView("NAME2")) << what;
  EXPECT_EQ(set.HasAt(Set::SlotOf("NOSUCH")), false) << what;
}

class SourceFieldSetTest : public ::testing::Test, protected prepcore::testing::TextRowTables {};

TEST_F(SourceFieldSetTest, TableRowsCopiesAndValuesReadAsByName) {
  const std::vector<std::string> texts = {"", "  DOE  ", "12.5", std::string(40, 'Z'), "-3"};
  const DATA4 d = table("KINDS", texts);
  const prepcore::BoundTable bound(session(), d);
  const TableFieldSource tableRow(bound);
  const RowLayout layout(d);
  RowCopy copy;
  Set set;
  for (std::size_t row = 1; row <= texts.size(); ++row) {
    ASSERT_EQ(d4go(d, static_cast<long>(row)), 0);
    const std::string what = "row " + std::to_string(row);
    set.BindTo(tableRow);
    expectSameAsByName(set, tableRow, what + " of the table");
    copy.Take(layout);
    set.BindTo(copy);
    expectSameAsByName(set, copy, what + " copied");
    MapFieldSource values({{"TEXT", bound.Text("TEXT")}, {"SHORT", bound.Text("SHORT")},
                           {"AMOUNT", bound.Text("AMOUNT")}, {"NAME2", "TWO"}});
    values.SetWidth("SHORT", 3);
    set.BindTo(values);
    expectSameAsByName(set, values, what + " as values");
  }
}

// The run lays another table's rows out in the same layout object: the set
// must find that table's fields, not keep the first one's indexes.
TEST_F(SourceFieldSetTest, ACopyOfAnotherTableFindsItsOwnFields) {
  const DATA4 first = table("FIRST", {"ABC"});
  prepcore::testing::ScratchFolder folder;
  static const FIELD4INFO fields[] = {{"NAME2", 'C', 6, 0}, {"TEXT", 'C', 12, 0}, {nullptr, 0, 0, 0}};
  const DATA4 second = d4create(session(), (folder.path() + "SECOND").c_str(), fields, nullptr);
  ASSERT_NE(second, 0u);
  d4appendStart(second, 0);
  d4blank(second);
  f4assign(d4field(second, "NAME2"), "OTHER");
  f4assign(d4field(second, "TEXT"), "XYZ");
  ASSERT_EQ(d4append(second), 0);

  RowLayout layout(first);
  RowCopy copy;
  Set set;
  ASSERT_EQ(d4go(first, 1), 0);
  copy.Take(layout);
  set.BindTo(copy);
  EXPECT_EQ(set.TextView<"TEXT">(), "ABC");
  EXPECT_EQ(set.TextView<"NAME2">(), "TWO");

  layout = RowLayout(second);
  ASSERT_EQ(d4go(second, 1), 0);
  copy.Take(layout);
  set.BindTo(copy);
  EXPECT_EQ(set.TextView<"TEXT">(), "XYZ");
  EXPECT_EQ(set.TextView<"NAME2">(), "OTHER");
  EXPECT_FALSE(set.Has<"SHORT">());
  EXPECT_EQ(set.TextView<"SHORT">(), "");
  EXPECT_EQ(set.Width<"TEXT">(), 12);
  EXPECT_EQ(d4close(second), 0);
}

// A field a claim mostly leaves blank is told blank from its bytes: any byte
// but a blank (a letter at either end, a tab, a NUL) must read as a trim of
// the row gives it, at every width the word compares meet.
constexpr auto kWidthNames =
    std::to_array<std::string_view>({"W1", "W3", "W4", "W5", "W7", "W8", "W9", "W12", "W16", "W17", "W40", "MEMO"});
using WidthSet = SourceFieldSet<kWidthNames>;

TEST_F(SourceFieldSetTest, SparseReadsGiveTheTrimmedTextAtEveryWidth) {
  prepcore::testing::ScratchFolder folder;
  static const FIELD4INFO fields[] = {{"W1", 'C', 1, 0},   {"W3", 'C', 3, 0},   {"W4", 'C', 4, 0},  {"W5", 'C', 5, 0},
                                      {"W7", 'C', 7, 0},   {"W8", 'C', 8, 0},   {"W9", 'C', 9, 0},  {"W12", 'C', 12, 0},
                                      {"W16", 'C', 16, 0}, {"W17", 'C', 17, 0}, {"W40", 'C', 40, 0},  {"MEMO", 'M', 10, 0},
                                      {nullptr, 0, 0, 0}};
  const DATA4 d = d4create(session(), (folder.path() + "WIDTHS").c_str(), fields, nullptr);
  ASSERT_NE(d, 0u);
  // Each pattern gives a field's bytes at its width.
  const std::vector<std::string (*)(std::size_t)> patterns = {
      [](std::size_t w) { return std::string(w, ' '); },
      [](std::size_t w) { return std::string(w - 1, ' ') + "X"; },
      [](std::size_t w) { return "X" + std::string(w - 1, ' '); },
      [](std::size_t w) { return std::string(w / 2, ' ') + "\t" + std::string(w - w / 2 - 1, ' '); },
      [](std::size_t w) { return std::string(1, '\0') + std::string(w - 1, ' '); },
      [](std::size_t w) { return std::string(w - 1, ' ') + std::string(1, '\0'); },
      [](std::size_t w) { return std::string(w / 2, ' ') + "Q" + std::string(w - w / 2 - 1, ' '); },
  };
  for (const auto pattern : patterns) {
    d4appendStart(d, 0);
    d4blank(d);
    for (int j = 1; j <= d4numFields(d); ++j) {
      const FIELD4 f = d4fieldJ(d, j);
      if (f4type(f) == 'M') continue;
      const std::string bytes = pattern(f4len(f));
      f4assignN(f, bytes.data(), static_cast<unsigned>(bytes.size()));
    }
    f4memoAssign(d4field(d, "MEMO"), " ");
    ASSERT_EQ(d4append(d), 0);
  }
  const prepcore::BoundTable bound(session(), d);
  const TableFieldSource row(bound);
  WidthSet set;
  for (long n = 1; n <= static_cast<long>(patterns.size()); ++n) {
    ASSERT_EQ(d4go(d, n), 0);
    set.BindTo(row);
    for (std::size_t slot = 0; slot < kWidthNames.size(); ++slot)
      EXPECT_EQ(set.SparseTextAt(slot), row.TextView(kWidthNames[slot])) << kWidthNames[slot] << " of row " << n;
    EXPECT_EQ(set.SparseTextView<"W9">(), set.TextView<"W9">()) << "row " << n;
  }
  EXPECT_EQ(d4close(d), 0);
}

// A line row kept as the load copied it reads as the row itself: every
// field (texts of one byte and more, with tabs and NULs; numbers plain or
// not; a date; a memo) as the line fields read the row in place, whichever
// row the table stands on when the copy is read.
TEST_F(SourceFieldSetTest, AKeptLineReadsAsItsOwnRow) {
  prepcore::testing::ScratchFolder folder;
  static const FIELD4INFO structure[] = {
      {"L_FL49", 'C', 1, 0},      {"L_MOD1", 'C', 2, 0},      {"L_HCPCS", 'C', 5, 0},    {"L_RATE", 'N', 9, 2},
      {"L_SERVTAX", 'F', 12, 2},  {"L_UNITS", 'C', 8, 0},     {"L_SERVDATE", 'D', 8, 0}, {"L_PROCDSC", 'M', 10, 0},
      {"L_SCRPTNO", 'C', 40, 0},  {nullptr, 0, 0, 0}};
  const DATA4 d = d4create(session(), (folder.path() + "LINES").c_str(), structure, nullptr);
  ASSERT_NE(d, 0u);
  const std::vector<std::array<std::string, 2>> rows = {
      {"A", "12.50"}, {" ", "  -3"}, {"\t", "1E2"}, {std::string(1, '\0'), "inf"}, {"Z", ""},
      {"q", "1,5"},   {"1", "0.5 x"}, {"-", "99999999"}};
  for (const auto& [text, number] : rows) {
    d4appendStart(d, 0);
    d4blank(d);
    for (const char* field : {"L_FL49", "L_MOD1", "L_HCPCS"})
      f4assignN(d4field(d, field), text.data(), static_cast<unsigned>(text.size()));
    // A wide field blank but for the text at its end.
    const std::string wide = std::string(39, ' ') + text;
    f4assignN(d4field(d, "L_SCRPTNO"), wide.data(), static_cast<unsigned>(wide.size()));
    for (const char* field : {"L_RATE", "L_SERVTAX", "L_UNITS"})
      f4assignN(d4field(d, field), number.data(), static_cast<unsigned>(number.size()));
    f4assign(d4field(d, "L_SERVDATE"), number.empty() ? "" : "20100301");
    f4memoAssign(d4field(d, "L_PROCDSC"), (" NOTE " + number).c_str());
    ASSERT_EQ(d4append(d), 0);
  }
  const prepcore::BoundTable bound(session(), d);
  const RowLayout layout(d);
  const TableFieldSource current(bound);
  KeptRow kept(bound, layout);
  // Numbers first, the memo last: a read that goes back to the row must
  // not be what puts the table there for the others.
  const auto read = [](const LineRowFields& f) {
    return std::vector<std::string>{std::to_string(f.Number<"L_RATE">()),
                                    std::to_string(f.Number<"L_SERVTAX">()),
                                    std::to_string(f.Number<"L_UNITS">()),
                                    std::to_string(f.Number<"L_SERVDATE">()),
                                    std::to_string(f.Number<"L_LNREF">()),
                                    std::string(f.TextView<"L_FL49">()),
                                    std::string(f.TextView<"L_MOD1">()),
                                    std::string(f.TextView<"L_HCPCS">()),
                                    std::string(f.TextView<"L_SCRPTNO">()),
                                    std::string(f.TextView<"L_RATE">()),
                                    std::string(f.TextView<"L_UNITS">()),
                                    std::string(f.TextView<"L_SERVDATE">()),
                                    std::string(f.TextView<"L_LNREF">()),
                                    f.Has<"L_MOD1">() ? "has" : "lacks",
                                    f.Has<"L_LNREF">() ? "has" : "lacks",
                                    std::string(f.TextView<"L_PROCDSC">())};
  };

  LineRowFields fields;
  const auto count = static_cast<long>(rows.size());
  for (long n = 1; n <= count; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(d4go(d, n), 0);
    fields.BindTo(current);
    const std::vector<std::string> own = read(fields);
    const std::string stored(layout.StoredBytes());
    // The table moves on before the copy is read.
    ASSERT_EQ(d4go(d, n % count + 1), 0);
    kept.Point(stored, n);
    fields.BindTo(kept);
    EXPECT_EQ(read(fields), own);
  }
}

}  // namespace
}  // namespace instprepare
