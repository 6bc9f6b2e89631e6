/*
 * Tests the record layout tables and the helpers that read them. The checker answers with an empty
 * text when a layout has no fault, so the tests compare its message; the other helpers build a
 * golden record, split it and name the field where two records differ.
 */
#include <gtest/gtest.h>

#include "libs/prepcore/testing/record_layout.h"

namespace prepcore::testing {
namespace {

TEST(PrepcoreRecordLayouts, EveryTableRunsFromPositionOneToItsStatedLength) {
  // An empty list would let the loop pass without checking a layout.
  ASSERT_FALSE(AllRecordLayouts().empty());
  for (const auto& layout : AllRecordLayouts()) EXPECT_EQ(CheckLayoutContiguous(layout), "") << layout.recordId;
}

TEST(PrepcoreRecordLayouts, TheCheckerFindsGapsOverlapsAndWrongLengths) {
  // A field is its name, start and length: b starts at 5 and is 6 long, so it ends at 10 and only
  // the gap is at fault.
  const RecordLayout gap{"TST", OutputKind::Nsf, 10, {{"a", 1, 3}, {"b", 5, 6}}};
  const RecordLayout overlap{"TST", OutputKind::Nsf, 10, {{"a", 1, 3}, {"b", 3, 8}}};
  const RecordLayout shortOne{"TST", OutputKind::Nsf, 10, {{"a", 1, 3}, {"b", 4, 6}}};
  EXPECT_EQ(CheckLayoutContiguous(gap), "TST: b starts at 5, expected 4");
  EXPECT_EQ(CheckLayoutContiguous(overlap), "TST: b starts at 3, expected 4");
  EXPECT_EQ(CheckLayoutContiguous(shortOne), "TST: fields end at 9, the record is 10 long");
}

TEST(PrepcoreRecordLayouts, GoldenRecordsAndFieldSplits) {
  const RecordLayout layout{"TST", OutputKind::Nsf, 10, {{"id", 1, 3}, {"name", 4, 5}, {"code", 9, 2}}};
  // No value is given for name, so its positions 4 to 8 must come out blank.
  const std::string record = BuildGoldenRecord(layout, {{"id", "TST"}, {"code", "07"}});
  EXPECT_EQ(record, "TST     07");
  const auto parts = SplitRecord(layout, record);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[1], (std::pair<std::string, std::string>{"name", "     "}));
  EXPECT_EQ(FirstFieldDifference(layout, record, "TSTABC  07"),
            "TST name (position 4, length 5): expected '     ', got 'ABC  '");
  EXPECT_EQ(FirstFieldDifference(layout, record, record + "X"), "TST: expected 10 characters, got 11");
}

}  // namespace
}  // namespace prepcore::testing
