// The submitter list over a real SUBMIT table: the default rows of an
// empty installation, the columns per kind, the delete rule of default
// rows, the buttons without the update right, and putting the list back
// after the form's actions.
#include "reference/parties/submitters/submitter_list.h"

#include <gtest/gtest.h>

#include "dbaccess/datasets/cb_dataset.h"
#include "reference/lookups/lookup_support.h"
#include "reference/parties/frame/list_position.h"
#include "reference/parties/frame/tests/party_form_fixture.h"

namespace reference::parties::submitters {
namespace {

using platform::ModalResult;

class SubmitterListTest : public testing::PartyFormDatabase {
 protected:
  void SetUp() override {
    PartyFormDatabase::SetUp();
    CreateTables({"Submitters"});
  }
  void AddSubmitterRow(const char* type, const char* lob, const char* payer, const char* id = "",
                       const char* ein = "", const char* inter = "", const char* serial = "") {
    AddRow("SUBMIT", {{"S_TYPE", type}, {"S_LOB", lob}, {"S_PAYID", payer}, {"S_ID", id}, {"S_SUBEIN", ein},
                      {"S_INTER", inter}, {"S_SERIAL", serial}, {"S_NAME", "BILLING CO"}});
  }
  int Rows(SubmitterList& list) {
    int n = 0;
    auto& ds = list.DataSet();
    for (ds.First(); !ds.Eof(); ds.Next()) ++n;
    ds.First();
    return n;
  }
};

TEST_F(SubmitterListTest, AnEmptyInstallationGetsBothDefaultRows) {
  SubmitterList list;
  EXPECT_EQ(ValidRows("SUBMIT", "BY_TYLOBPY"), 2);
  EXPECT_EQ(Rows(list), 1);
  EXPECT_EQ(list.LobText(), "<< ALL >>");
  EXPECT_EQ(list.PayerText(), "<< ALL >>");
  EXPECT_FALSE(list.Buttons().Delete);  // the only default row
  list.SetClaimType(false);
  EXPECT_EQ(Rows(list), 1);
  EXPECT_EQ(reference::lookups::TrimRight(list.DataSet().FieldAsString("S_TYPE")), "1");
}

TEST_F(SubmitterListTest, DefaultRowsMayBeDeletedExceptTheLastAndTheOldestComplete) {
  AddSubmitterRow("U", "", "");                      // 1: older, no intermediary
  AddSubmitterRow("U", "", "", "", "", "00450", "000001");  // 2: newer, complete
  AddSubmitterRow("1", "", "");                      // 3: the only professional one
  struct Case {
    bool institutional;
    std::int32_t recNo;
    bool allowed;
  };
  for (const Case& c : {Case{true, 1, true}, Case{true, 2, false}, Case{false, 3, false}})
    EXPECT_EQ(CanDeleteDefaultSubmitter(c.institutional, c.recNo), c.allowed) << c.recNo;
  // Neither complete: none is kept, so both may go while two remain.
  AddSubmitterRow("1", "", "");
  EXPECT_TRUE(CanDeleteDefaultSubmitter(false, 3));
}

TEST_F(SubmitterListTest, TheIdEinColumnAndTheButtonsWithoutTheRight) {
  AddSubmitterRow("U", "", "", "SUBID", "741234567");
  AddSubmitterRow("1", "", "", "SUBID", "741234567");
  AddSubmitterRow("U", "MCA", "04412", "", "EINONLY");
  SubmitterList list;
  EXPECT_EQ(list.IdEinText(), "741234567");
  list.SetClaimType(false);
  EXPECT_EQ(list.IdEinText(), "SUBID");
  EXPECT_EQ(SubmitterIdEinText(false, "", "EINONLY"), "EINONLY");
  EXPECT_EQ(SubmitterIdEinText(true, "IDONLY", ""), "IDONLY");

  list.SetClaimType(true);
  list.DataSet().Last();  // the LOB row
  EXPECT_EQ(list.LobText(), "MCA");
  SubmitterButtons b = list.Buttons();
  EXPECT_TRUE(b.New && b.Copy && b.Update && b.Delete);
  EXPECT_EQ(b.UpdateCaption, "&View/Update");
  core::core().SessionRights[core::kRightUpdateReferenceFiles] = false;
  b = list.Buttons();
  EXPECT_FALSE(b.New || b.Copy || b.Delete);
  EXPECT_TRUE(b.Update);
  EXPECT_EQ(b.UpdateCaption, "&View");
  bool canUpdate = true;
  list.ShowSubmitter = [&](std::int32_t, bool institutional, bool update) {
    EXPECT_TRUE(institutional);
    canUpdate = update;
  };
  list.ViewUpdate();
  EXPECT_FALSE(canUpdate);
}

TEST_F(SubmitterListTest, ActionsPutTheListBackOnTheirRow) {
  AddSubmitterRow("U", "", "");
  AddSubmitterRow("U", "COM", "");
  AddSubmitterRow("U", "MCA", "");
  AddSubmitterRow("U", "MCA", "04412");
  SubmitterList list;
  auto& ds = list.DataSet();
  // New: the saved row is found wherever the key puts it.
  list.AddSubmitter = [&](std::int32_t from, bool) {
    EXPECT_EQ(from, 0);
    AddSubmitterRow("U", "BCA", "");
    return 6;  // after the professional default row the list made
  };
  list.New(false);
  EXPECT_EQ(ds.RecNo(), 6);
  // Copy, then cancel: nothing saved, the list stays on the copied row.
  ds.Last();
  list.AddSubmitter = [&](std::int32_t from, bool) {
    EXPECT_EQ(from, 4);
    return 0;
  };
  list.New(true);
  EXPECT_EQ(ds.RecNo(), 4);
  // Delete in the middle: the row that takes its place.
  ds.First();
  ds.Next();  // BCA (6)
  ds.Next();  // COM (2)
  ASSERT_EQ(ds.RecNo(), 2);
  ui.answerNext(ModalResult::ok);
  list.Delete();
  EXPECT_EQ(ds.RecNo(), 3);  // MCA
  // Delete the last: the new last row.
  ds.Last();
  ui.answerNext(ModalResult::ok);
  list.Delete();
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_EQ(ValidRows("SUBMIT", "BY_TYLOBPY"), 4);  // the professional default row among them
}

}  // namespace
}  // namespace reference::parties::submitters
