/*
 * Checks the layout tables that the other record tests use to find fields, without writing a
 * record. One test walks all tables for gaps and length, the other compares lengths with fixed
 * numbers for the UB-92 and ANSI kinds. A mistake in a table would otherwise show up as a wrong
 * field value elsewhere.
 */
#include <gtest/gtest.h>

#include "libs/instprepare/tests/institutional_layouts.h"

namespace instprepare::testing {
namespace {

TEST(InstitutionalRecordLayouts, EveryTableRunsFromPositionOneToItsStatedLength) {
  // CheckLayoutContiguous returns a text that is empty when the table holds together, so a failure
  // prints the text and the record id.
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
               {"37", 0, 332},    {"38", 0, 319},   {"39", 0, 309},
               {"4001", 192, 525}, {"4002", 192, 525}, {"41", 192, 248}, {"50", 192, 596}, {"60", 192, 471},
               {"61", 192, 471},  {"53", 0, 545},   {"63", 0, 545},   {"54", 0, 112},  {"64", 0, 112},
               {"55", 0, 197},    {"65", 0, 197},   {"66", 0, 227},   {"57", 0, 44},   {"67", 0, 44},
               {"58", 0, 307},    {"68", 0, 307},   {"59", 0, 339},   {"69", 0, 339}};
  for (const Case& c : cases) {
    // Records with nsf 0, such as 0201 or 66, are not looked up in that kind.
    if (c.nsf != 0) {
      EXPECT_EQ(LayoutOf(c.id, OutputKind::Nsf).length, c.nsf) << c.id;
    }
    EXPECT_EQ(LayoutOf(c.id, OutputKind::Ansi).length, c.ansi) << c.id;
  }
  // The version 50 tables have ids of their own and keep the length of 192 that 50, 60 and 61
  // have.
  for (const char* id : {"50v50", "60v50", "61v50"}) EXPECT_EQ(LayoutOf(id, OutputKind::Nsf).length, 192) << id;
}

}  // namespace
}  // namespace instprepare::testing
