// A fixed list of fields read by slot gives what the row gives by name,
// whatever kind of row it is bound to.
#include "libs/instprepare/source_field_set.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace
}  // namespace instprepare
