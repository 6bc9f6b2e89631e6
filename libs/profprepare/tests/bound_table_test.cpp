#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/testing/table_fixture.h"

namespace profprepare {
namespace {

// The writers read fields by literal name, and some build names in one
// reused buffer: the cache in front of the binding map must give each
// name its own field whatever lies at the name's address, and a table
// whose names crowd the cache still reads every field.
TEST(BoundTableNames, EachNameReadsItsOwnFieldWhereverItsTextLies) {
  prepcore::testing::ScratchFolder folder;
  const CODE4 session = code4initP();
  const DATA4 header = prepcore::testing::CreateDictionaryTable(session, folder.path(), "BSCLAIM");
  ASSERT_NE(header, 0u);
  d4appendStart(header, 0);
  d4blank(header);
  std::vector<std::string> names;
  for (int i = 1; i <= 12; ++i) {
    names.push_back("C_DIAG" + std::to_string(i));
    f4assign(d4field(header, names.back().c_str()), ("D" + std::to_string(i)).c_str());
  }
  f4assign(d4field(header, "C_PATLNAME"), "DOE");
  ASSERT_EQ(d4append(header), 0);
  ASSERT_EQ(d4go(header, 1), 0);

  const prepcore::BoundTable table(session, header);
  for (int pass = 0; pass < 2; ++pass) {
    // One buffer, twelve names: the same address with other text each time.
    char name[16] = {};
    for (int i = 1; i <= 12; ++i) {
      std::snprintf(name, sizeof name, "C_DIAG%d", i);
      EXPECT_EQ(table.Text(name), "D" + std::to_string(i)) << name << " pass " << pass;
    }
    // Stored names at their own addresses, read among many other fields.
    for (int i = 0; i < d4numFields(header); ++i) table.TextView(f4name(d4fieldJ(header, i + 1)));
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(table.Text(names[i]), "D" + std::to_string(i + 1));
    EXPECT_EQ(table.Text("C_PATLNAME"), "DOE");
    EXPECT_EQ(table.Text("NO_SUCH_FIELD_AT_ALL"), "");
    EXPECT_FALSE(table.Has("C_NOFIELD"));
    // An empty name meets empty cache slots: it must read as no field.
    EXPECT_EQ(table.Text(""), "");
    EXPECT_FALSE(table.Has(""));
  }
  d4close(header);
  code4initUndo(session);
}

}  // namespace
}  // namespace profprepare
