/*
 * Checks the choices behind the setup of a prepare run: the LOB and payer lists, typing in the
 * payer box, and the defaults taken from the submitter table. The tests build the setup object
 * directly over small payer and submitter tables in a scratch folder, so no window is involved.
 * The submitter table starts empty, and the test that needs rows adds them itself.
 */
#include "eligibility/prepare/prepare_setup.h"

#include <gtest/gtest.h>

#include <array>

#include "libs/prepcore/testing/table_fixture.h"

namespace eligibility {
namespace {

class PrepareSetupTest : public ::testing::Test {
 protected:
  // The MCA payers are added out of ID order, so the sorted list expected later (04402, 04412,
  // 77000) cannot simply come from the record order.
  void SetUp() override {
    session_ = code4initP();
    payer_ = prepcore::testing::CreateDictionaryTable(session_, folder_.path(), "PAYER");
    submit_ = prepcore::testing::CreateDictionaryTable(session_, folder_.path(), "SUBMIT");
    for (const auto& [lob, id, name] : std::vector<std::array<const char*, 3>>{
             {"MCA", "04412", "MEDICARE PART A"}, {"MCA", "04402", "MEDICARE TWO"}, {"BC", "12345", "BLUE"},
             {"MCA", "77000", "SEVENS"}}) {
      add(payer_, {{"PAYLOB", lob}, {"PAYID", id}, {"PAYFULDESC", name}});
    }
  }
  // Closes the tables with their session while the scratch folder still exists; the folder is a
  // member and goes only with the fixture object.
  void TearDown() override { code4initUndo(session_); }

  // d4blank empties the new record, so fields that are not named stay blank, and the submitter
  // lookup depends on blank LOB and payer keys. A failed assertion leaves only this helper, not
  // the test that called it.
  void add(DATA4 d, const std::vector<std::pair<const char*, const char*>>& fields) {
    ASSERT_EQ(d4appendStart(d, 0), 0);
    d4blank(d);
    for (const auto& [f, v] : fields) f4assign(d4field(d, f), v);
    ASSERT_EQ(d4append(d), 0);
    d4unlock(d);
  }

  CODE4 session_ = 0;
  prepcore::testing::ScratchFolder folder_;
  DATA4 payer_ = 0, submit_ = 0;
};

TEST_F(PrepareSetupTest, LobBoxPayerBoxAndTypeAhead) {
  Ansi270PrepareSetup all(EligibilityPrepareKindOf(true), false, {"MCA", "BC"}, session_, payer_, submit_);
  EXPECT_EQ(all.LobEntries(), (std::vector<std::string>{"<< All >>", "MCA", "BC"}));
  EXPECT_EQ(all.LobIndex(), 0);
  // While all LOBs are chosen the payer box is disabled and holds a single entry.
  EXPECT_FALSE(all.PayerEnabled());
  EXPECT_EQ(all.PayerEntries().size(), 1u);
  all.SelectLob(1);
  EXPECT_TRUE(all.PayerEnabled());
  EXPECT_EQ(all.PayerEntries(), (std::vector<std::string>{"<< All Payers for LOB(s) >>", "04402 - MEDICARE TWO",
                                                          "04412 - MEDICARE PART A", "77000 - SEVENS"}));
  // Typing goes to the first payer ID not below the typed text. "0441" gives 04412 at index 2,
  // "04419" lies past it and gives 77000 at 3, and a backspace returns to 2. With nothing typed
  // the index is 0, and "z", beyond every ID, stays on the last entry.
  const struct {
    char key;
    int index;
  } typing[] = {{'0', 1}, {'4', 1}, {'4', 1}, {'1', 2}, {'9', 3}, {'\b', 2}, {'\b', 1}, {'\b', 1}, {'\b', 1}, {'\b', 0}, {'z', 3}};
  for (const auto& t : typing) {
    all.TypePayerKey(t.key);
    EXPECT_EQ(all.PayerIndex(), t.index) << t.key;
  }
  all.SelectPayer(2);
  EXPECT_EQ(all.SelectedPayer(), "04412");
  EXPECT_EQ(all.SelectedLob(), "MCA");

  Ansi270PrepareSetup forced(EligibilityPrepareKindOf(true), true, {"MCA", "BC"}, session_, payer_, submit_);
  EXPECT_EQ(forced.LobEntries(), (std::vector<std::string>{"MCA", "BC"}));
  EXPECT_FALSE(forced.LobChosen());
}

TEST_F(PrepareSetupTest, SubmitterDefaultsByTheirKeys) {
  Ansi270PrepareSetup setup(EligibilityPrepareKindOf(true), false, {"MCA"}, session_, payer_, submit_);
  // The same setup object finds rows added after this call, so the table is read at each lookup
  // and not once at construction.
  EXPECT_FALSE(setup.LookupSubmitter("", "").found);
  add(submit_, {{"S_TYPE", "U"}, {"S_TESTPROD", "T"}, {"S_SUBERRS", "N"}});
  add(submit_, {{"S_TYPE", "U"}, {"S_LOB", "MCA"}, {"S_TESTPROD", "P"}, {"S_SUBERRS", "Y"}});
  add(submit_, {{"S_TYPE", "U"}, {"S_PAYID", "04412"}, {"S_TESTPROD", "P"}, {"S_SUBERRS", "N"}});
  // This row matches MCA and 04412 exactly but has type 1, so it must not be used: found stays
  // false for that pair.
  add(submit_, {{"S_TYPE", "1"}, {"S_LOB", "MCA"}, {"S_PAYID", "04412"}, {"S_TESTPROD", "P"}});
  // found is true only where a row has exactly the keys asked for; otherwise the values come from
  // the nearest row. MCA with 99999 has no payer row and takes the LOB row, with P and Y, hence
  // production and errors true. "0441299" is cut to "04412" and takes the payer row.
  const struct {
    const char* lob;
    const char* payer;
    bool found, production, errors;
  } cases[] = {
      {"", "", true, false, false},             // (a): the default
      {"MCA", "", true, true, true},            // (a): the LOB row
      {"MCA", "04412", false, true, false},     // (c) the payer alone
      {"MCA", "0441299", false, true, false},   // (d) its first five alone
      {"MCA", "99999", false, true, true},      // (e) the LOB alone
      {"BC", "", false, false, false},          // (f) the default
  };
  for (const auto& c : cases) {
    const SubmitterDefaults d = setup.LookupSubmitter(c.lob, c.payer);
    EXPECT_TRUE(d.anyRow) << c.lob << "/" << c.payer;
    EXPECT_EQ(d.found, c.found) << c.lob << "/" << c.payer;
    EXPECT_EQ(d.production, c.production) << c.lob << "/" << c.payer;
    EXPECT_EQ(d.includeErrors, c.errors) << c.lob << "/" << c.payer;
  }
}

}  // namespace
}  // namespace eligibility
