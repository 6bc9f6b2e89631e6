// Copies of a table's rows read each field's text as the table does.
#include "libs/instprepare/field_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/testing/table_fixture.h"

namespace instprepare {
namespace {

class RowCopyTest : public ::testing::Test, protected prepcore::testing::TextRowTables {};

// A copy of a row keeps each field's text as a read of the table gives it.
TEST_F(RowCopyTest, RowCopiesHoldTheTextsTheTableReads) {
  const std::vector<std::string> texts = {"",
                                          "  DOE  ",
                                          std::string("AB\0CD", 5),
                                          std::string("AB \0 ", 5),
                                          "\t X\tY \t",
                                          std::string(40, 'Z'),
                                          std::string(39, 'Q') + std::string(1, '\0'),
                                          "  -12.5",
                                          std::string(12, ' ') + "1"};
  const DATA4 d = table("COPIES", texts);
  const prepcore::BoundTable bound(session(), d);
  const RowLayout layout(d);
  RowCopy copy;
  for (std::size_t row = 1; row <= texts.size(); ++row) {
    ASSERT_EQ(d4go(d, static_cast<long>(row)), 0);
    copy.Take(layout);
    for (const char* name : {"TEXT", "AMOUNT", "RATE", "NAME1"}) {
      // The second read finds where the first one found the text.
      for (int read = 0; read < 2; ++read) EXPECT_EQ(copy.Text(name), bound.Text(name)) << name << " of row " << row;
      EXPECT_EQ(prepcore::StoredText(f4ptr(d4field(d, name)), f4len(d4field(d, name))), bound.TextView(name)) << name;
    }
  }
  // The copy keeps its row while the table moves on.
  ASSERT_EQ(d4go(d, 2), 0);
  copy.Take(layout);
  ASSERT_EQ(d4go(d, 1), 0);
  EXPECT_EQ(copy.Text("TEXT"), "DOE");
  EXPECT_EQ(copy.Text("NAME2"), "TWO");
}

// The layout finds a name by where its text lies: a name built again and
// again in one buffer must still find its own field, or none.
TEST_F(RowCopyTest, NamesBuiltInOneBufferFindTheirOwnFields) {
  const DATA4 d = table("NAMES", {"DOE"});
  const RowLayout layout(d);
  const auto expected = [&](std::string_view name) {
    for (int j = 1; j <= d4numFields(d); ++j)
      if (name == f4name(d4fieldJ(d, j))) return j - 1;
    return -1;
  };
  char name[16];
  for (int pass = 0; pass < 2; ++pass)
    for (const char* field : {"TEXT", "AMOUNT", "NOSUCH", "NAME1", "NAME2", "TEXT"}) {
      std::snprintf(name, sizeof name, "%s", field);
      EXPECT_EQ(layout.IndexOf(name), expected(field)) << field;
      EXPECT_EQ(layout.IndexOf(field), expected(field)) << field;
    }
}

}  // namespace
}  // namespace instprepare
