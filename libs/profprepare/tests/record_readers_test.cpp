#include <gtest/gtest.h>

#include <string>

#include "libs/prepcore/testing/table_fixture.h"
#include "libs/profprepare/record_readers.h"

namespace profprepare {
namespace {

class PayerLookup : public ::testing::Test {
 public:
  void SetUp() override {
    session_ = code4initP();
    payers_ = prepcore::testing::CreateDictionaryTable(session_, folder_.path(), "PAYER");
    ASSERT_NE(payers_, 0u);
    Add("P1", "MCB", "", "MEDICARE");
    Add("P1", "BS", "", "BLUE SHIELD");
    Add("P12", "BS", "", "LONGER ID");
    Add("P2", "BS", "U", "NOT IN USE");
    Add("P2", "BS", "", "IN USE");
  }
  void TearDown() override { code4initUndo(session_); }

  void Add(const char* id, const char* lob, const char* usage, const char* name) {
    d4appendStart(payers_, 0);
    d4blank(payers_);
    f4assign(d4field(payers_, "PAYID"), id);
    f4assign(d4field(payers_, "PAYLOB"), lob);
    f4assign(d4field(payers_, "PAYUSAGE"), usage);
    f4assign(d4field(payers_, "PAYFULDESC"), name);
    ASSERT_EQ(d4append(payers_), 0);
  }

  prepcore::testing::ScratchFolder folder_;
  CODE4 session_ = 0;
  DATA4 payers_ = 0;
};

// The key is the ID and the LOB each blank-filled to its width: a shorter
// ID or LOB finds its own row, not one that starts like it.
TEST_F(PayerLookup, EachIdAndLobFindsItsOwnLiveRowOnce) {
  const prepcore::BoundTable payers(session_, payers_);
  KeptPayerRead kept;
  const struct {
    const char* id;
    const char* lob;
    const char* name;  // "" when none is found
  } cases[] = {
      {"P1", "BS", "BLUE SHIELD"}, {"P1", "MCB", "MEDICARE"}, {"P12", "BS", "LONGER ID"}, {"P2", "BS", "IN USE"},
      {"P1", "MC", ""},            {"P3", "BS", ""},          {"P1", "BS", "BLUE SHIELD"}, {"P12", "BS", "LONGER ID"},
  };
  for (const auto& c : cases) {
    TPayerInfoRecord once, throughKept;
    const bool found = ReadPayerInfo(payers, c.id, c.lob, once);
    EXPECT_EQ(found, *c.name != '\0') << c.id << " " << c.lob;
    EXPECT_EQ(found ? once.PayerName : std::string(), c.name) << c.id << " " << c.lob;
    // Claim after claim through the run's kept read: the same answers.
    EXPECT_EQ(ReadPayerInfo(payers, kept, c.id, c.lob, throughKept), found) << c.id << " " << c.lob;
    if (found) EXPECT_EQ(throughKept.PayerName, c.name) << c.id << " " << c.lob;
  }
}

}  // namespace
}  // namespace profprepare
