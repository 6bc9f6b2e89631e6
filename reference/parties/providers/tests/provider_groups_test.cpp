// Group upkeep in BSPROV: the members that follow a changed group
// reference, the label that reaches every row of a provider sequence, the
// members a copied group row takes along, the delete decision table, and
// the reunite repair with its refusals.
#include "reference/parties/providers/provider_groups.h"

#include <gtest/gtest.h>

#include "common/text_util.h"

#include "reference/parties/providers/tests/provider_fixture.h"

namespace reference::parties::providers {
namespace {

using platform::ModalResult;

class ProviderGroupTest : public testing::ProviderDatabase {
 protected:
  // Returns the row number, which the other helpers take. The name is built from the record
  // sequence, so sequence 10 is ROW 10.
  std::int32_t Row(const char* recSeq, const char* provSeq, const char* ref, const char* type, const char* label,
                   const char* lob = "MCB", const char* payer = "") {
    return AddProvider("BSPROV", {{"P_RECSEQ", recSeq}, {"P_PROVSEQ", provSeq}, {"P_GROUPREF", ref},
                                  {"P_TYPE", type}, {"P_GRPNUM", label}, {"P_ID_LOB", lob}, {"P_ID_PAYER", payer},
                                  {"P_G_LNAME", std::string("ROW ") + recSeq}});
  }
  std::string Ref(std::int32_t row) { return common::Trim(FieldOfRow("BSPROV", row, "P_GROUPREF")); }
  std::string Label(std::int32_t row) { return FieldOfRow("BSPROV", row, "P_GRPNUM"); }
  // Edits a row the way a save would: lock, write, flush, unlock. The flush comes before the
  // unlock so that no one else gets the row while the change is still unwritten. A refused lock
  // ends this helper only, not the calling test, though the test is marked as failed.
  void Change(std::int32_t row, const char* field, const std::string& value) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BSPROV");
    t.Open();
    t.Go(row);
    ASSERT_TRUE(t.RecordLock());
    // Numeric columns take an integer, so the value must be digits there; std::stoi throws on
    // other text.
    if (t.FieldType(field) == 'N')
      t.ReplaceInteger(field, std::stoi(value));
    else
      t.ReplaceString(field, value);
    t.FlushRecord();
    t.Unlock();
    t.Close();
  }
  // A result of 0 grants the exclusive access, while -4 refuses it and sends the update down the
  // row by row path.
  ProviderGroupServices Exclusive(int result) {
    return {[this, result] {
              ++accessTaken;
              return result;
            },
            [this] { ++accessReleased; }};
  }
  int accessTaken = 0, accessReleased = 0;
};

TEST_F(ProviderGroupTest, AChangedGroupReferenceMovesEveryRowOfTheOldOne) {
  // The second round can use reference 50 again because the first has moved its own rows to 70.
  // The base keeps the sequences apart: 10 to 13, then 50 to 53.
  for (int granted : {0, -4}) {
    SCOPED_TRACE(granted == 0 ? "under a file lock" : "row by row");
    const std::string base = granted == 0 ? "1" : "5";
    const std::int32_t group = Row((base + "0").c_str(), (base + "0").c_str(), "50", "G", "GRP1");
    const std::int32_t m1 = Row((base + "1").c_str(), (base + "1").c_str(), "50", "I", "GRP1");
    const std::int32_t m2 = Row((base + "2").c_str(), (base + "2").c_str(), "50", "I", "GRP1");
    const std::int32_t stranger = Row((base + "3").c_str(), (base + "3").c_str(), "51", "I", "GRP2");
    // The group row is changed first, as after a save. The call then gets the old reference, 50,
    // to find the members, and the row number to read the new values from.
    Change(group, "P_GROUPREF", "70");
    Change(group, "P_GRPNUM", "NEWLBL");
    const PropagateResult r =
        PropagateProviderGroup({std::atoi((base + "0").c_str()), std::atoi((base + "0").c_str()), 50}, group,
                               Exclusive(granted));
    EXPECT_EQ(r.MembersChanged, 2);  // the group row already agrees
    EXPECT_EQ(r.FileLocked, granted == 0);
    for (std::int32_t row : {m1, m2}) {
      EXPECT_EQ(Ref(row), "70");
      EXPECT_EQ(Label(row), "NEWLBL");
    }
    EXPECT_EQ(Ref(stranger), "51");
  }
  EXPECT_EQ(accessTaken, 2);
  EXPECT_EQ(accessReleased, 1);  // only the granted access is given back
}

TEST_F(ProviderGroupTest, AnIndividualsNewLabelReachesEveryRowOfItsProviderSequence) {
  const std::int32_t saved = Row("1", "30", "60", "I", "GRP2");
  // Shares provider sequence 30 with the saved row under another LOB, so it must follow. The row
  // after it shares just the old reference 50 and has sequence 31, so it must stay.
  const std::int32_t sibling = Row("2", "30", "50", "I", "GRP1", "COM");
  const std::int32_t other = Row("3", "31", "50", "I", "GRP1");
  const PropagateResult r = PropagateProviderGroup({1, 30, 50}, saved, Exclusive(0));
  EXPECT_EQ(accessTaken, 0);  // not a group: no member update
  EXPECT_EQ(r.SameProviderChanged, 1);
  EXPECT_EQ(Ref(sibling), "60");
  EXPECT_EQ(Label(sibling), "GRP2");
  EXPECT_EQ(Ref(other), "50");
}

TEST_F(ProviderGroupTest, ACopiedGroupRowTakesTheMembersAlong) {
  // The copy (a new record sequence of the same provider sequence) got a new label.
  Row("1", "40", "50", "G", "OLD");
  const std::int32_t member = Row("2", "41", "50", "I", "OLD");
  const std::int32_t copy = Row("3", "40", "50", "G", "NEW");
  // The identity is that of the original, record 1, while the row is the copy. The reference is 50
  // in both, so the new label alone sets off the update of the member.
  PropagateProviderGroup({1, 40, 50}, copy, Exclusive(-4));
  EXPECT_EQ(Label(member), "NEW");
}

TEST_F(ProviderGroupTest, TheDeleteDecision) {
  // A group may go when it has no members, or when another group row remains and no member has
  // this row's LOB. A sole group with members is refused even if their LOB differs, since they
  // would be left without any group.
  struct Case {
    const char* what;
    bool secondGroup, member, memberForGroupLob;
    bool mayDelete;
  };
  const Case cases[] = {
      {"a group alone", false, false, false, true},
      {"the only group with members", false, true, true, false},
      {"the only group, members elsewhere", false, true, false, false},
      {"one of two groups, members for its LOB", true, true, true, false},
      {"one of two groups, members for the other's LOB", true, true, false, true},
      {"one of two groups, no members", true, false, false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows pile up in the table over the cases, so each case has its own label, L1 to L6, and sees
    // only its own rows.
    const std::string label = "L" + std::to_string(++n);
    Row("1", "1", "1", "G", label.c_str(), "MCB");
    if (c.secondGroup) Row("2", "1", "1", "G", label.c_str(), "COM");
    if (c.member) Row("3", "3", "1", "I", label.c_str(), c.memberForGroupLob ? "MCB" : "COM");
    const GroupDeleteDecision d = DecideGroupDelete(label, "MCB", "");
    EXPECT_EQ(d.OnlyGroup, !c.secondGroup);
    EXPECT_EQ(d.HasMembers, c.member);
    EXPECT_EQ(d.HasSameMembers, c.member && c.memberForGroupLob);
    EXPECT_EQ(d.MayDelete(), c.mayDelete);
  }
}

TEST_F(ProviderGroupTest, ReuniteSetsTheMembersReference) {
  const std::int32_t group = Row("1", "1", "0", "G", "GRP1");
  const std::int32_t m1 = Row("2", "2", "0", "I", "GRP1");
  // The one member with a non-zero reference. Its 44 is spread to the group and to the other
  // member; the solo row has the same label but is no member, so it keeps 0.
  const std::int32_t m2 = Row("3", "3", "44", "I", "GRP1");
  const std::int32_t solo = Row("4", "4", "0", "S", "GRP1");
  ui.answerNext(ModalResult::ok);
  EXPECT_EQ(ReuniteGroupWithMembers("GRP1"), ReuniteOutcome::Done);
  EXPECT_EQ(Ref(group), "44");
  EXPECT_EQ(Ref(m1), "44");
  EXPECT_EQ(Ref(m2), "44");
  EXPECT_EQ(Ref(solo), "0");
  EXPECT_TRUE(Shown("All members have been reunited with the selected group."));
  // Declining the confirmation gives its own outcome, even when the group is already in order.
  ui.answerNext(ModalResult::cancel);
  EXPECT_EQ(ReuniteGroupWithMembers("GRP1"), ReuniteOutcome::Cancelled);
}

TEST_F(ProviderGroupTest, ReuniteWithoutAMemberReferenceChangesNothing) {
  // The group's own 9 is not a source: the reference is taken from members, and the only one has
  // 0. The group therefore keeps what it had.
  const std::int32_t group = Row("1", "1", "9", "G", "GRP1");
  Row("2", "2", "0", "I", "GRP1");
  ui.answerNext(ModalResult::ok);
  EXPECT_EQ(ReuniteGroupWithMembers("GRP1"), ReuniteOutcome::NoMember);
  EXPECT_EQ(Ref(group), "9");
  EXPECT_TRUE(Shown("No action has been taken."));
}

TEST_F(ProviderGroupTest, ReuniteStopsAtARefusedLock) {
  const std::int32_t group = Row("1", "1", "0", "G", "GRP1");
  const std::int32_t m1 = Row("2", "2", "0", "I", "GRP1");
  Row("3", "3", "44", "I", "GRP1");
  // Another workstation holds the group row.
  dbaccess::TCBTable other;
  other.DataBaseName = core::kMainDataBaseName;
  other.SetFileAlias("BSPROV");
  other.Open();
  other.Go(group);
  ASSERT_TRUE(other.RecordLock());
  ui.answerNext(ModalResult::ok);
  EXPECT_EQ(ReuniteGroupWithMembers("GRP1"), ReuniteOutcome::Stopped);
  EXPECT_TRUE(Shown("unable to complete the provider group number reassignment operation."));
  EXPECT_EQ(Ref(group), "0");
  other.Unlock();
  other.Close();
  (void)m1;
}

}  // namespace
}  // namespace reference::parties::providers
