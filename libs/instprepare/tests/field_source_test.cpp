// Copies of a table's rows read each field's text as the table does.
#include "libs/instprepare/field_source.h"

#include <gtest/gtest.h>

#include <string>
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

}  // namespace
}  // namespace instprepare
