// The list's commands over real tables: copy as an update, a failed copy,
// hold / release, reactivation, deletion of transmitted attachments, and a
// checked run past an attachment another workstation holds.
#include "attachments/medical/list/med_list_commands.h"

#include <gtest/gtest.h>

#include "attachments/medical/tests/med_fixture.h"
#include "attachments/testing/list_commands_fixture.h"
#include "attachments/testing/peer_process.h"
#include "core/recordsets/document_record_sets.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/recording_interaction.h"

namespace attachments::medical::list {
namespace {

using core::recordsets::DocumentKind;
using platform::ModalResult;

// Runs the commands on real tables. Copying and deleting go through the real record-set functions,
// while the form routines only note their arguments in `shown` and `entered`, so no window opens.
class MedListCommandsTest : public attachments::testing::ListCommandsFixture<testing::MedFixture> {
 protected:
  MedListCommandsTest() : ListCommandsFixture("Bcmedat", nullptr) {}

  // Writes a header and one lab test line, which gives copying and deletion a child row to deal
  // with. Only a location starting with T gets a transmit date, serial and batch, the values a
  // reactivation must blank.
  void add(long n, const char* type, const char* location, const char* status) {
    const std::string num = std::to_string(n);
    db->AddRow("BCMEDAT", {{"M_MEDNUM", num}, {"M_TYPE", type}, {"M_LOCATION", location}, {"M_STATUS", status},
                           {"M_PCN", "PCN1"}, {"M_PCNSEQ", "00002"}, {"M_PTLNAME", "DOE"},
                           {"M_XMITDT", location[0] == 'T' ? "20260110" : ""},
                           {"M_SERIAL", location[0] == 'T' ? "000123" : ""},
                           {"M_BATCH", location[0] == 'T' ? "4" : "0"}});
    db->AddRow("BCMEDATL", {{"ML_MEDNUM", num}, {"ML_TYPE", "LT"}, {"ML_LINE", "1"}, {"ML_HCPCS", "H1"}});
  }
  MedListRoutines routines() {
    MedListRoutines r;
    // With `failDuplicate` set the copy is still made and then reported as failed, so the command
    // has written rows to clean up.
    r.duplicate = [this](long s, long t, int seq, bool reset, bool) {
      const bool ok = core::recordsets::DuplicateDocument(ctx(), DocumentKind::MedicalAttachUB92, s, t, seq, reset);
      return ok && !failDuplicate;  // a failing one has written its header
    };
    r.purge = [this](long n, DATA4 caller, bool check) {
      return core::recordsets::DeleteDocument(ctx(), DocumentKind::MedicalAttachUB92, n, caller, check);
    };
    // Gives each copy the next number: the first copy of a test is 50, the second 51.
    r.nextNumber = [this](CODE4) { return next++; };
    r.show = [this](long n, bool ro, bool purgeOnCancel, bool quick) {
      shown.push_back({n, ro, purgeOnCancel, quick});
      return true;
    };
    r.enter = [this](int type) {
      entered.push_back(type);
      // 0 means no attachment was entered, and New passes it on as its target.
      return 0L;
    };
    r.databaseError = [this](const std::string& m) { errors.push_back(m); };
    return r;
  }
  // The rights are, in order, create, modify and delete. Each call builds a new command object, so
  // one test can run the same command under different rights.
  MedListCommands commands(MedListRights rights = {true, true, true}) {
    return MedListCommands(table, ui, core, routines(), rights);
  }
  std::string field(long n, const char* f) { return headerField(n, f); }
  bool exists(long n) { return field(n, "M_MEDNUM") != "<none>"; }

  std::vector<int> entered;
};

TEST_F(MedListCommandsTest, CopyOfAForm700AsAnUpdateIsAForm701AtClUnprocessed) {
  add(5, "700", "TR", "CLN");
  // The answers are used in the order queued: first whether the copy is an update, then the
  // confirmation. Yes turns form 700 into 701; the second copy below answers no and stays 700.
  ui.answerNext(ModalResult::yes);
  ui.answerNext(ModalResult::ok);
  const CommandOutcome out = commands().Copy({5, "TR", "CLN", "700"});
  EXPECT_TRUE(out.stillInView);
  EXPECT_EQ(out.target, 50);
  EXPECT_EQ(field(50, "M_TYPE"), "701");
  EXPECT_EQ(field(50, "M_LOCATION"), "CL");
  EXPECT_EQ(field(50, "M_STATUS"), "UNP");
  EXPECT_EQ(field(50, "M_SERIAL"), "");
  EXPECT_EQ(field(5, "M_TYPE"), "700");
  ASSERT_EQ(shown.size(), 1u);
  // The copy is already stored when the form opens, so cancelling there has to remove it again.
  EXPECT_TRUE(shown[0].purgeOnCancel);
  EXPECT_FALSE(shown[0].readOnly);

  ui.answerNext(ModalResult::no);
  ui.answerNext(ModalResult::ok);
  commands().Copy({5, "TR", "CLN", "700"});
  EXPECT_EQ(field(51, "M_TYPE"), "700");
  // Shows that both copies asked both questions, since an answer left over would be counted here.
  EXPECT_EQ(ui.unusedAnswers(), 0u);
}

TEST_F(MedListCommandsTest, CopyFailingPartwayLeavesNoAttachment) {
  add(5, "AMB", "CL", "ERR");
  failDuplicate = true;
  ui.answerNext(ModalResult::ok);  // no update question for an ambulance attachment
  const CommandOutcome out = commands().Copy({5, "CL", "ERR", "AMB"});
  // The failure removes the header and lines of number 50, reports the error once and never opens
  // the form. The source, 5, stays as it was.
  EXPECT_FALSE(out.stillInView);
  EXPECT_FALSE(exists(50));
  EXPECT_TRUE(db->Column("BCMEDATL", "ML_MEDNUM", 50, "ML_LINE").empty());
  EXPECT_EQ(errors, (std::vector<std::string>{kMedCopyUnable}));
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(exists(5));
}

TEST_F(MedListCommandsTest, TransmittedAttachmentOpensReadOnlyCannotBeHeldAndIsReactivatedByAnyUser) {
  add(5, "ESR", "TR", "CLN");
  commands().ViewUpdate({5, "TR", "CLN", "ESR"}, true);
  ASSERT_EQ(shown.size(), 1u);
  // The location alone makes it read-only, since this call has all the rights.
  EXPECT_TRUE(shown[0].readOnly);
  EXPECT_FALSE(shown[0].quickSave);

  ui.answerNext(ModalResult::ok);
  commands().HoldSelected({5, "TR", "CLN", "ESR"});
  EXPECT_EQ(ui.texts().back(), kMedNotEligible);
  EXPECT_EQ(field(5, "M_STATUS"), "CLN");

  ui.answerNext(ModalResult::ok);
  // Runs with no rights at all, and the attachment still returns to CL with its transmission data
  // blanked.
  const CommandOutcome out = commands(MedListRights{}).ReactivateSelected(5);
  EXPECT_TRUE(out.requery);
  EXPECT_EQ(field(5, "M_LOCATION"), "CL");
  EXPECT_EQ(field(5, "M_STATUS"), "UNP");
  EXPECT_EQ(field(5, "M_XMITDT"), "");
  EXPECT_EQ(field(5, "M_SERIAL"), "");
  EXPECT_EQ(field(5, "M_BATCH"), "0");
}

TEST_F(MedListCommandsTest, QuickSaveOnlyForAChangeableRowWithAClearableStatus) {
  add(5, "ESR", "CL", "ERR");
  add(6, "ESR", "CL", "CLN");
  commands().ViewUpdate({5, "CL", "ERR", "ESR"}, true);
  commands().ViewUpdate({6, "CL", "CLN", "ESR"}, true);
  // Same row as the first call but without the right to modify, so it opens read-only and loses
  // the quick save. Row 6 stays changeable but has none because it is already clean.
  commands(MedListRights{true, false, true}).ViewUpdate({5, "CL", "ERR", "ESR"}, true);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(shown[0].quickSave);
  EXPECT_FALSE(shown[0].readOnly);
  EXPECT_FALSE(shown[1].quickSave);
  EXPECT_TRUE(shown[2].readOnly);
  EXPECT_FALSE(shown[2].quickSave);
}

TEST_F(MedListCommandsTest, HoldAllCheckedWhenTheFirstIsHeldReleasesThemAll) {
  add(5, "ESR", "CL", "HLD");
  add(6, "ESR", "CL", "HLD");
  ui.answerNext(ModalResult::ok);
  // Both are held, so the command turns into a release, and the question says so.
  commands().HoldChecked({{5, "CL", "HLD"}, {6, "CL", "HLD"}}, 5);
  EXPECT_EQ(ui.texts().front(), "Ready to release all checked attachments?");
  EXPECT_EQ(field(5, "M_STATUS"), "UNP");
  EXPECT_EQ(field(6, "M_STATUS"), "UNP");

  // Re-checked on the table: one held meanwhile is skipped by a hold.
  add(7, "ESR", "CL", "HLD");
  ui.answerNext(ModalResult::ok);
  // The list still believes 7 is UNP while the table has it held. A plain toggle would release it
  // to UNP; the hold leaves it at HLD and reports one skipped.
  commands().HoldChecked({{5, "CL", "UNP"}, {7, "CL", "UNP"}}, 5);
  EXPECT_EQ(field(5, "M_STATUS"), "HLD");
  EXPECT_EQ(field(7, "M_STATUS"), "HLD");
  EXPECT_EQ(ui.texts().back(), kMedCheckedSkipped);
}

TEST_F(MedListCommandsTest, DeletesTransmittedAttachmentsWithTheRightOnly) {
  add(5, "700", "TR", "CLN");
  ui.answerNext(ModalResult::ok);
  // Everything but the right to delete. The same command with that right then removes the header
  // and its lines.
  commands(MedListRights{true, true, false}).DeleteSelected(5);
  EXPECT_TRUE(exists(5));
  EXPECT_EQ(ui.texts().back(), kMedNotEligible);
  ui.answerNext(ModalResult::ok);
  const CommandOutcome out = commands().DeleteSelected(5);
  EXPECT_TRUE(out.requery);
  EXPECT_FALSE(exists(5));
  EXPECT_TRUE(db->Column("BCMEDATL", "ML_MEDNUM", 5, "ML_LINE").empty());
}

TEST_F(MedListCommandsTest, ReactivatingTheCheckedSetGoesOnPastOneASecondWorkstationHolds) {
  add(5, "ESR", "TR", "CLN");
  add(6, "ESR", "TR", "ERR");
  add(7, "ESR", "TR", "CLN");
  // The lock has to come from another process with its own engine to act as a second workstation.
  attachments::testing::PeerProcess peer({MED_LIST_PEER, data});
  ASSERT_EQ(peer.receive(), "ready");
  ASSERT_TRUE(peer.send("lock 6"));
  // Waiting for the reply ensures that row 6 is locked before the command starts; otherwise the
  // two processes would race.
  ASSERT_EQ(peer.receive(), "locked");
  ui.answerNext(ModalResult::ok);
  const CommandOutcome out = commands(MedListRights{}).ReactivateChecked({5, 6, 7}, 6);
  EXPECT_EQ(out.target, 6);
  EXPECT_EQ(field(5, "M_LOCATION"), "CL");
  // The locked row is left untouched at TR, and 7 after it is still processed, so one busy
  // attachment does not stop the run.
  EXPECT_EQ(field(6, "M_LOCATION"), "TR");
  EXPECT_EQ(field(7, "M_LOCATION"), "CL");
  EXPECT_EQ(ui.texts().back(), kMedCheckedSkipped);
  peer.send("quit");
}

TEST_F(MedListCommandsTest, EachSortHasATagOfItsKeyHoldingOnlyItsLocation) {
  for (const char* location : {"CL", "TR"})
    for (MedListSort sort : {MedListSort::PatientName, MedListSort::EntryDate, MedListSort::ServiceDate,
                             MedListSort::Pcn, MedListSort::TransmitDate}) {
      // The transmit date sort does not exist at CL, so there is no tag to look for.
      if (!SortOffered(sort, location)) continue;
      const std::string name(MedListSortTag(sort, location));
      const TAG4 tag = d4tag(table.DataHandle(), name.c_str());
      ASSERT_NE(tag, 0u) << name;
      // The index and the code must agree on the key, so the tag's own expression is compared with
      // the one the list builds. The filter must likewise leave out other locations, numbers not
      // above zero and deleted rows.
      EXPECT_EQ(std::string(t4exprCB(tag)), MedListSortExpression(sort, location)) << name;
      EXPECT_EQ(std::string(t4filterCB(tag)),
                std::string("M_LOCATION=\"") + location + "\" .AND. M_MEDNUM>0 .AND. .NOT.DELETED()")
          << name;
    }
  // Sets the engine's error code back to 0, so that nothing a tag lookup raised carries on past
  // these checks.
  code4errorCode(table.EngineHandle(), 0);
}

TEST_F(MedListCommandsTest, NewPassesTheChosenTypeAndRequeries) {
  const CommandOutcome out = commands().New(3);
  EXPECT_EQ(entered, (std::vector<int>{3}));
  EXPECT_TRUE(out.requery);
  // The `enter` routine returned 0, so there is no row to move to, yet the list is still queried
  // again.
  EXPECT_EQ(out.target, 0);
}

}  // namespace
}  // namespace attachments::medical::list
