// The hub's deletes over real tables: the payer's matching strings of its
// exact key go with it, a group with members stays, a refused question or
// confirmation deletes nothing.
#include "reference/parties/hub/rules/hub_actions.h"

#include <gtest/gtest.h>

#include "dbaccess/datasets/ww_sets.h"
#include "reference/parties/payers/matching_strings.h"
#include "reference/parties/providers/tests/provider_fixture.h"

namespace reference::parties::hub {
namespace {

// Runs the deletes against tables from the provider fixture, which also supplies the scripted
// answers, the record of shown messages and the check for deleted records.
class HubActionsTest : public providers::testing::ProviderDatabase {
 protected:
  // A list over the table on its record number.
  std::unique_ptr<dbaccess::TwwCBTSet> OpenList(const char* alias, std::int32_t recNo) {
    auto set = std::make_unique<dbaccess::TwwCBTSet>();
    set->SetDataBaseName(core::kMainDataBaseName);
    set->SetFileAlias(alias);
    set->LockingMethod = dbaccess::TDSLockingMethod::lmLockOnPost;
    set->Open();
    set->GoToRecNo(recNo);
    return set;
  }
  // Stands in for the usage check with a fixed answer. When a pointer is given it also records the
  // sequence it was asked about, which shows that the row's P_RECSEQ was passed on.
  static ConfirmProviderDeleteFn Confirm(bool answer, std::int32_t* seq = nullptr) {
    return [answer, seq](std::int32_t recSeq, bool) {
      if (seq) *seq = recSeq;
      return answer;
    };
  }
};

// The neighbouring rows and strings each differ from the deleted key in one part: the usage, the
// LOB, or an ID that merely begins with P1. Their strings must survive, which rules out a match on
// a prefix or on the ID alone.
TEST_F(HubActionsTest, DeletingAPayerTakesOnlyTheStringsOfItsIdLobAndUsage) {
  AddPayer("P1", "MCA", "U");  // record 1, deleted
  AddPayer("P1", "MCA", "H");
  AddPayer("P1", "MCB", "U");
  payers::AddString({"P1", "MCA", "U"}, "MEDICARE A");
  payers::AddString({"P1", "MCA", "U"}, "MEDICARE PART A|");
  payers::AddString({"P1", "MCA", "H"}, "OTHER USAGE");
  payers::AddString({"P1", "MCB", "U"}, "OTHER LOB");
  payers::AddString({"P12", "MCA", "U"}, "LONGER ID");
  auto list = OpenList("PAYER", 1);
  // The answer has to be queued before the call, as the question is asked inside it.
  ui.answerNext(platform::ModalResult::ok);
  ASSERT_TRUE(DeletePayerRow(*list));
  list->Close();
  EXPECT_TRUE(Deleted("PAYER", 1));
  std::vector<std::string> left;
  for (const payers::MatchEntry& e : payers::ReadEntries(nullptr)) left.push_back(e.Text);
  // Sorted so that the comparison does not depend on the order in which the entries are read.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"LONGER ID", "OTHER LOB", "OTHER USAGE"}));
}

// The payer is refused through the scripted dialog and the provider through the callback, the two
// ways a delete can be called off.
TEST_F(HubActionsTest, ACancelledQuestionOrConfirmationDeletesNothing) {
  AddPayer("P1", "MCA", "U");
  const std::int32_t prov = AddProvider("BCPROV", {{"P_RECSEQ", "7"}, {"P_ID", "H1"}, {"P_NAME", "HOSPITAL"}});
  auto payer = OpenList("PAYER", 1);
  ui.answerNext(platform::ModalResult::cancel);
  EXPECT_FALSE(DeletePayerRow(*payer));
  payer->Close();
  EXPECT_FALSE(Deleted("PAYER", 1));
  auto provider = OpenList("BCPROV", prov);
  std::int32_t asked = 0;
  EXPECT_FALSE(DeleteProviderUB92Row(*provider, Confirm(false, &asked)));
  EXPECT_EQ(asked, 7);
  EXPECT_FALSE(Deleted("BCPROV", prov));
  // The same row and list are used again with a yes, so the earlier refusal was due to the answer
  // and left the row deletable.
  EXPECT_TRUE(DeleteProviderUB92Row(*provider, Confirm(true)));
  provider->Close();
  EXPECT_TRUE(Deleted("BCPROV", prov));
}

// Both GRP1 rows have the LOB MCB and set no payer, so the second row counts as a member of the
// first. The confirmation says yes throughout, which leaves the member check as the reason for the
// refusal.
TEST_F(HubActionsTest, AGroupWithMembersStaysAndASoloRowGoes) {
  const std::int32_t group = AddProvider(
      "BSPROV", {{"P_RECSEQ", "1"}, {"P_TYPE", "G"}, {"P_GRPNUM", "GRP1"}, {"P_ID_LOB", "MCB"}, {"P_G_LNAME", "GROUP"}});
  AddProvider("BSPROV",
              {{"P_RECSEQ", "2"}, {"P_TYPE", "I"}, {"P_GRPNUM", "GRP1"}, {"P_ID_LOB", "MCB"}, {"P_G_LNAME", "MEMBER"}});
  const std::int32_t solo = AddProvider("BSPROV", {{"P_RECSEQ", "3"}, {"P_TYPE", "S"}, {"P_G_LNAME", "SOLO"}});
  auto list = OpenList("BSPROV", group);
  EXPECT_FALSE(DeleteProvider1500Row(*list, Confirm(true)));
  EXPECT_FALSE(Deleted("BSPROV", group));
  EXPECT_TRUE(Shown("The selected group contains members and cannot be deleted."));
  // The list is reused after the refused delete. A type S row skips the member check, so the
  // confirmation alone lets it go.
  list->GoToRecNo(solo);
  EXPECT_TRUE(DeleteProvider1500Row(*list, Confirm(true)));
  list->Close();
  EXPECT_TRUE(Deleted("BSPROV", solo));
}

// The patient delete has no usage callback; the OK queued here is the only consent it needs.
TEST_F(HubActionsTest, APatientIsDeletedAfterTheQuestion) {
  CreateTables({"Patients"});
  AddRow("PATIENT", {{"PT_PCN", "A1"}, {"PT_FLAG", "Y"}});
  auto list = OpenList("PATIENT", 1);
  ui.answerNext(platform::ModalResult::ok);
  EXPECT_TRUE(DeletePatientRow(*list));
  list->Close();
  EXPECT_TRUE(Deleted("PATIENT", 1));
}

}  // namespace
}  // namespace reference::parties::hub
