// The local fields dialog's layout from the site's captions and lengths.
#include "reference/parties/payers/local_fields.h"

#include <gtest/gtest.h>

namespace reference::parties::payers {
namespace {

TEST(LocalFieldsLayout, OnlyCaptionedFieldsShowAndTheButtonsSitBelowTheLastOne) {
  std::vector<core::TLocalFieldAssignmentInfo> defs(6);
  defs[0] = {"CLAIM OFFICE", 5};
  // Slot 1 keeps its default entry without a caption, leaving a gap between two used fields.
  defs[2] = {"REGION", 1};  // a caption without a length key reads length 1
  const LocalFieldsLayout l = LayOutLocalFields(defs, 300, 10, 25, 96);
  EXPECT_TRUE(l.Slots[0].Visible);
  EXPECT_FALSE(l.Slots[1].Visible);
  EXPECT_TRUE(l.Slots[2].Visible);
  // LastUsed counts from 1, and the hidden slot 1 still takes up its row.
  EXPECT_EQ(l.LastUsed, 3);
  // Three rows of 28 plus 10 and 4 put the buttons at 98, and the height below becomes 98 + 25 + 8
  // = 131.
  EXPECT_EQ(l.ButtonTop, 28 * 3 + 10 + 4);
  EXPECT_EQ(l.ClientHeight, l.ButtonTop + 25 + 8);
  EXPECT_EQ(l.Slots[0].MaxLength, 5);
  EXPECT_EQ(l.Slots[0].Width, 65);
  EXPECT_EQ(l.Slots[2].MaxLength, 1);
  EXPECT_EQ(l.Slots[2].Width, 17);
  // At 144 pixels per inch every step is scaled.
  const LocalFieldsLayout big = LayOutLocalFields(defs, 300, 10, 25, 144);
  // The row step grows from 28 to 28 * 144 / 96 = 42, while the 10 and the 4 stay as they are,
  // giving 140.
  EXPECT_EQ(big.ButtonTop, 42 * 3 + 10 + 4);
  // 17 * 1.5 is 25.5, which comes out as 26.
  EXPECT_EQ(big.Slots[2].Width, 26);
  EXPECT_FALSE(AnyLocalFieldInUse(std::vector<core::TLocalFieldAssignmentInfo>(6)));
}

TEST(LocalFieldsLayout, AnEditTakesNoMoreThanItsColumnKeeps) {
  std::vector<core::TLocalFieldAssignmentInfo> defs(6);
  defs[0] = {"CLAIM OFFICE", 60};
  defs[1] = {"REGION", 5};
  defs[2] = {"PLAN", 0};
  std::array<int, kLocalFieldCount> widths{};
  // Each column keeps 40 characters, which caps the configured 60 but leaves the 5 alone.
  widths.fill(40);
  const LocalFieldsLayout l = LayOutLocalFields(defs, 300, 10, 25, 96, widths);
  EXPECT_EQ(l.Slots[0].MaxLength, 40);
  EXPECT_EQ(l.Slots[0].Width, core::GetLocalFieldEditWidth(40, 300, 96));
  EXPECT_EQ(l.Slots[1].MaxLength, 5);
  // A configured length of 0 takes the column's whole width, so it follows the width to 20 below.
  EXPECT_EQ(l.Slots[2].MaxLength, 40);
  widths[2] = 20;
  EXPECT_EQ(LayOutLocalFields(defs, 300, 10, 25, 96, widths).Slots[2].MaxLength, 20);
}

TEST(LocalFieldsLayout, FieldReferencesOfTheThreeSets) {
  EXPECT_EQ(LocalFieldReference(LocalFieldSet::Payer, 2), "PAYER->PAYLOCAL2");
  EXPECT_EQ(LocalFieldReference(LocalFieldSet::Provider, 6), "BCPROV->P_LOCAL6");
  EXPECT_EQ(LocalFieldReference(LocalFieldSet::Provider1500, 1), "BSPROV->P_LOCAL1");
}

}  // namespace
}  // namespace reference::parties::payers
