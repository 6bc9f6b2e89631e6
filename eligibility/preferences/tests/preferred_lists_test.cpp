// The stored preferred lists read against real payer and provider tables.
#include "eligibility/preferences/preferred_lists.h"

#include <gtest/gtest.h>

#include "eligibility/preferences/tests/eligibility_party_fixture.h"

namespace eligibility {
namespace {

class PreferredLists : public testing::PartyTables {};

TEST(ListFields, TheLastFieldRunsToTheEndAndEmptyFieldsCount) {
  EXPECT_EQ(CutListFields("A|B|"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(CutListFields("A||C"), (std::vector<std::string>{"A", "", "C"}));
  EXPECT_EQ(CutListFields(""), std::vector<std::string>{});
  EXPECT_EQ(TextToInteger("17"), 17);
  EXPECT_EQ(TextToInteger("abc"), 0);
  EXPECT_EQ(TextToInteger("17x"), 0);
  EXPECT_EQ(TextToInteger("99999999999"), 0);
  EXPECT_EQ(TextToInteger("-4"), -4);
}

struct PayerTextCase {
  const char* text;
  const char* written;  // after reading, in list order
};

TEST_F(PreferredLists, PayerTextsKeepOnlyEntriesThePayerFileNamesOnce) {
  const PayerTextCase cases[] = {
      {"11111|MCA|U|", "11111|MCA|U|"},
      {"11111|mca|u", "11111|MCA|U|"},             // no last bar, lower case
      {"22222|COM||", "22222|COM|B|"},              // empty usage is both
      {"22222|COM", "22222|COM|B|"},                // usage missing altogether
      {"33333|COM|B|33333|COM|U|", "33333|COM|U|"},  // ambiguous for both, one row for U
      {"99999|MCA|U|11111|MCA|U|", "11111|MCA|U|"},  // missing payer dropped
      {"11111|MCA|X|11111||U|", ""},                 // bad usage, no LOB
      {"44444|MCB|U|44444|MCB|H|", "44444|MCB|H|"},  // a professional payer is no institutional one
      {"11111|MCA|U|22222|COM|B|", "11111|MCA|U|22222|COM|B|"},
  };
  for (const auto& c : cases) {
    const auto payers = ReadPreferredPayers(c.text, parties);
    EXPECT_EQ(WritePreferredPayers(payers), c.written) << c.text;
  }
  const auto named = ReadPreferredPayers("22222|COM|B|", parties);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].Name, "COMMERCIAL HEALTH");
}

struct ProviderTextCase {
  bool institutional;
  const char* text;
  const char* written;
};

TEST_F(PreferredLists, ProviderTextsDropWhatIsNoNumberZeroOrMissing) {
  const ProviderTextCase cases[] = {
      {true, "17|abc|0|", "17|"},
      {true, "19|17|99|18", "19|17|18|"},
      {true, "31|", ""},  // a professional sequence
      {false, "33|31|17|", "33|31|"},
      {false, "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WritePreferredProviders(ReadPreferredProviders(c.text, c.institutional, parties)), c.written) << c.text;
  const auto inst = ReadPreferredProviders("17|", true, parties);
  ASSERT_EQ(inst.size(), 1u);
  EXPECT_EQ(inst[0].Name, "ST. DAVID HOSPITAL");
  EXPECT_EQ(inst[0].ID, "457890");
  EXPECT_EQ(inst[0].LOB, "MCA");
  // Professional: the organisation name, else "last, first".
  const auto prof = ReadPreferredProviders("31|32|", false, parties);
  ASSERT_EQ(prof.size(), 2u);
  EXPECT_EQ(prof[0].Name, "HILL FAMILY PRACTICE");
  EXPECT_EQ(prof[1].Name, "JONES, SARAH");
}

}  // namespace
}  // namespace eligibility
