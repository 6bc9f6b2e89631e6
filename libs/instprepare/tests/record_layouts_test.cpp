#include <gtest/gtest.h>

#include "libs/instprepare/tests/institutional_layouts.h"

namespace instprepare::testing {
namespace {

TEST(InstitutionalRecordLayouts, EveryTableRunsFromPositionOneToItsStatedLength) {
  for (const RecordLayout& layout : InstitutionalLayouts())
    EXPECT_EQ(prepcore::testing::CheckLayoutContiguous(layout), "") << layout.recordId;
}

TEST(InstitutionalRecordLayouts, TheRecordLengthsOfBothOutputKinds) {
  struct Case {
    const char* id;
    int nsf, ansi;  // 0: the record is not written in that kind
  } cases[] = {{"01", 192, 573},  {"0201", 0, 772}, {"0202", 0, 772}, {"10", 192, 719}, {"11", 0, 542},
               {"20", 192, 656},  {"2101", 192, 192}, {"2102", 192, 192}, {"2201", 192, 192}, {"25", 0, 303},
               {"26", 0, 196},    {"30", 192, 838}, {"31", 192, 385}, {"32", 192, 332}, {"34", 192, 282},
               {"37", 0, 332},    {"38", 0, 319},   {"39", 0, 309}};
  for (const Case& c : cases) {
    if (c.nsf != 0) {
      EXPECT_EQ(LayoutOf(c.id, OutputKind::Nsf).length, c.nsf) << c.id;
    }
    EXPECT_EQ(LayoutOf(c.id, OutputKind::Ansi).length, c.ansi) << c.id;
  }
}

}  // namespace
}  // namespace instprepare::testing
