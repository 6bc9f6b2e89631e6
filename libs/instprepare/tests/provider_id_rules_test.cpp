/*
 * Checks the identifier rules of provider_id_rules.h as plain function calls, with no run state,
 * claim or record writer behind them. Tables of inputs pin the qualifier a provider id gets by
 * default and when a tax id counts as legacy. Direct calls pin the legacy qualifiers, the loop
 * numbers and the make-up of a line item control number. The tests share no state.
 */
#include "libs/instprepare/provider_id_rules.h"

#include <gtest/gtest.h>

#include "platform/delphi/date_time.h"

namespace instprepare {
namespace {

// The code decides for some LOBs: VA gives 1H with 00451 and WCP gives 0B with 00320, while both
// give an empty qualifier without a code. The unlisted XYZ gives empty too, not a fallback.
TEST(InstitutionalProviderIds, DefaultQualifiers) {
  const struct {
    const char *lob, *code, *qualifier;
  } cases[] = {
      {"BC ", "", "1A"},     {"HMO", "", "1A"},     {"MCA", "", "1C"},     {"MEA", "", "1C"},
      {"MCD", "", "1D"},     {"TRI", "", "1H"},     {"COM", "", "G2"},     {"XYZ", "", ""},
      {"VA", "00451", "1H"}, {"VA", "", ""},        {"DSC", "00320", "G2"}, {"WCP", "00320", "0B"},
      {"WCP", "", ""},       {"BS", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultProviderIdQualifier(c.lob, c.code), c.qualifier) << c.lob << c.code;
}

TEST(InstitutionalProviderIds, LegacyQualifiersAndLoops) {
  EXPECT_FALSE(IsLegacyIdQualifier("1E", true, 2));
  EXPECT_TRUE(IsLegacyIdQualifier("1C", true, 2));
  // Blanks around the qualifier do not stop the match.
  EXPECT_TRUE(IsLegacyIdQualifier(" G2 ", true, 3));
  EXPECT_FALSE(IsLegacyIdQualifier("1C", true, 1));   // 4010
  EXPECT_FALSE(IsLegacyIdQualifier("1C", false, 2));  // plain flat file
  EXPECT_FALSE(IsLegacyIdQualifier("", true, 2));

  // Numbers 6 and 7 share one id, so an id cannot be turned back into its number.
  EXPECT_EQ(AnsiLoopId(6), "2310C");
  EXPECT_EQ(AnsiLoopId(7), "2310C");
  EXPECT_EQ(AnsiLoopId(1), "2010AA");
  EXPECT_EQ(AnsiLoopId(14), "2420D");
  EXPECT_EQ(AnsiLoopId(15), "");
  EXPECT_EQ(AnsiLoopId(0), "");
  EXPECT_EQ(AnsiLoopGroup(8), LoopGroup::AtSign);
  EXPECT_EQ(AnsiLoopGroup(7), LoopGroup::NumberSign);
  EXPECT_EQ(AnsiLoopGroup(3), LoopGroup::None);
}

// EI is legacy through the flag or through the code AVAIL, either one being enough. XX stays not
// legacy with both.
TEST(InstitutionalProviderIds, TaxIdLegacy) {
  const struct {
    const char* type;
    int loop;
    const char* handling;
    bool treat;
    const char* code;
    bool legacy;
  } cases[] = {
      {"XX", 1, "", true, "", false},
      {"XX", 1, "", true, "AVAIL", false},
      {"EI", 1, "", true, "", true},
      {"EI", 1, "", false, "", false},
      {"EI", 1, "", false, "AVAIL", true},
      {"24", 4, "", true, "", true},
      {"SY", 4, "", true, "", true},
  };
  for (const auto& c : cases) {
    TaxIdLegacyArgs a;
    a.IdType = c.type;
    a.Lob = "MCA";
    a.Payer = "12345";
    a.Loop = c.loop;
    a.HandlingList = c.handling;
    a.TreatAsLegacy = c.treat;
    a.IntermediaryCode = c.code;
    EXPECT_EQ(IsTaxIdLegacy(a), c.legacy) << c.type << " " << c.code;
  }
}

TEST(InstitutionalProviderIds, LineItemControlNumber) {
  const auto date = platform::delphi::EncodeDate(2023, 1, 15);
  // The parts are 001, U, 0000012345 and 01152023 (month, day, year), 22 characters in all.
  EXPECT_EQ(BuildLineItemControlNumber(1, 12345, date), "001U000001234501152023");
  const std::string wide = BuildLineItemControlNumber(1000, 12345, date);
  EXPECT_EQ(wide.size(), 23u);
  EXPECT_EQ(wide.substr(0, 5), "1000U");
}

}  // namespace
}  // namespace instprepare
