/*
 * Runs the plan of care list commands against real tables, with the entry form replaced by
 * recorded calls. The fixture supplies the table, the scripted user interaction and the core
 * state; routines() builds the callbacks, and commands() makes a fresh command object for each
 * call. Answers must be queued before the command that asks for them, in the order of its
 * questions. The tests then compare the returned outcome (requery, target, stillInView) with the
 * rows left in the tables and the messages shown.
 */
#include "attachments/plan_of_care/list/poc_list_commands.h"

#include <gtest/gtest.h>

#include "attachments/plan_of_care/tests/poc_fixture.h"
#include "attachments/testing/list_commands_fixture.h"
#include "core/recordsets/document_record_sets.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/recording_interaction.h"

namespace attachments::plan_of_care::list {
namespace {

using core::recordsets::DocumentKind;
using platform::ModalResult;

// Adds plan of care rows and callbacks to the shared command fixture, which is told the header
// table and its number field. Members such as shown, errors and failDuplicate come from there,
// while showAnswer and entered are kept here.
class PocListCommandsTest : public attachments::testing::ListCommandsFixture<testing::PocFixture> {
 protected:
  PocListCommandsTest() : ListCommandsFixture("Bcpoc", "T_POCNUM") {}

  // Writes a header with one frequency row and two narrative rows, one for form 485 and one for
  // 486. has486 sets just the header flag; the 486 narrative is written either way.
  void addPlan(long n, bool has486) {
    const std::string num = std::to_string(n);
    db->AddRow("BCPOC", {{"T_POCNUM", num}, {"T_PCNSEQ", "00003"}, {"T_STATUS", "RDY"}, {"T_LOC", "TR"},
                         {"T_HAS486", has486 ? "T" : "F"}, {"T_PCN", "PCN1"}, {"T_PTLNAME", "DOE"},
                         {"T_FRQRCNT", "1"}, {"T_NARRCNT", "2"}});
    db->AddRow("BCPOCFRQ", {{"TF_POCNUM", num}, {"TF_LINE", "1"}, {"TF_DISCIPL", "PT"}});
    db->AddRow("BCPOCNAR", {{"TN_POCNUM", num}, {"TN_LINE", "1"}, {"TN_NARFRM", "485"}, {"TN_NARR", "a"}});
    db->AddRow("BCPOCNAR", {{"TN_POCNUM", num}, {"TN_LINE", "2"}, {"TN_NARFRM", "486"}, {"TN_NARR", "b"}});
  }

  PocListRoutines routines() {
    PocListRoutines r;
    r.duplicate = [this](long s, long t, int seq, bool reset, bool drop) {
      if (failDuplicate) {
        // Writes the header, then gives up.
        core::recordsets::DuplicateDocument(ctx(), DocumentKind::PlanOfCareUB92, s, t, seq, reset, drop);
        // Returns false although rows now exist under the target number, so the command itself has
        // to remove them.
        return false;
      }
      return core::recordsets::DuplicateDocument(ctx(), DocumentKind::PlanOfCareUB92, s, t, seq, reset, drop);
    };
    r.purge = [this](long n, DATA4 caller, bool check) {
      return core::recordsets::DeleteDocument(ctx(), DocumentKind::PlanOfCareUB92, n, caller, check);
    };
    r.nextNumber = [this](CODE4) { return next++; };
    // Stands in for the entry form and records how it was opened. When it is to answer "cancelled"
    // for a document opened with purgeOnCancel, it deletes that document first, so a cancelled
    // copy leaves no rows.
    r.show = [this](long n, bool ro, bool purgeOnCancel, bool quick) {
      shown.push_back({n, ro, purgeOnCancel, quick});
      if (!showAnswer && purgeOnCancel)
        core::recordsets::DeleteDocument(ctx(), DocumentKind::PlanOfCareUB92, n, 0, true);
      return showAnswer;
    };
    r.enter = [this](const std::string& pcn) {
      entered.push_back(pcn);
      return 77L;
    };
    r.databaseError = [this](const std::string& m) { errors.push_back(m); };
    return r;
  }
  PocListCommands commands(bool readOnly = false, PocListRights rights = {true, true, true}) {
    return PocListCommands(table, ui, core, routines(), readOnly, rights);
  }
  // A number without a header row gives an empty column, so this tells whether the document's
  // header is still in the table.
  bool exists(long n) { return !db->Column("BCPOC", "POC_ALL", n, "T_POCNUM").empty(); }

  bool showAnswer = true;
  std::vector<std::string> entered;
};

TEST_F(PocListCommandsTest, CopyWithoutForm486LeavesItOut) {
  addPlan(5, true);
  // The first answer declines the Form 486 data, the second confirms the copy. Swapped, they would
  // answer the wrong questions.
  ui.answerNext(ModalResult::no);
  ui.answerNext(ModalResult::ok);
  const PocCommandOutcome out = commands().Copy(5, true);
  EXPECT_TRUE(out.stillInView);
  EXPECT_EQ(out.target, 50);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].purgeOnCancel);
  EXPECT_FALSE(shown[0].readOnly);
  // The copy does not take over the source as it stands: status RDY becomes UNP, the 486 flag is
  // cleared, the frequency row is not carried over, and of the two narratives just the 485 one
  // arrives.
  EXPECT_EQ(headerField(50, "T_HAS486"), "F");
  EXPECT_EQ(headerField(50, "T_STATUS"), "UNP");
  EXPECT_TRUE(db->Column("BCPOCFRQ", "TF_POCNUM", 50, "TF_LINE").empty());
  EXPECT_EQ(db->Column("BCPOCNAR", "TN_POCNUM", 50, "TN_NARFRM"), (std::vector<std::string>{"485"}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(PocListCommandsTest, CopyCancelledInTheFormLeavesNothingAndNoRequery) {
  addPlan(5, false);
  showAnswer = false;
  ui.answerNext(ModalResult::ok);  // no 486 question without Form 486 data
  const PocCommandOutcome out = commands().Copy(5, false);
  EXPECT_FALSE(out.requery);
  EXPECT_FALSE(out.stillInView);
  EXPECT_FALSE(exists(50));
  // No answer is left over, which shows that the single confirmation was really asked.
  EXPECT_EQ(ui.unusedAnswers(), 0u);
}

TEST_F(PocListCommandsTest, CopyFailingPartwayLeavesNoDocument) {
  addPlan(5, false);
  failDuplicate = true;
  ui.answerNext(ModalResult::ok);
  const PocCommandOutcome out = commands().Copy(5, false);
  EXPECT_FALSE(out.stillInView);
  EXPECT_FALSE(exists(50));
  // Looking at the narratives as well as the header shows that the clean-up takes the whole
  // partial copy. The source plan 5 must survive it, and the form must not have opened.
  EXPECT_TRUE(db->Column("BCPOCNAR", "TN_POCNUM", 50, "TN_LINE").empty());
  EXPECT_EQ(errors, (std::vector<std::string>{kPocCopyUnable}));
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(exists(5));
}

TEST_F(PocListCommandsTest, CopyOfAVanishedPlanWarnsAndRequeries) {
  // Plan 9 was never added, as if another user had deleted it after the list was read. The
  // confirmation still comes first; the warning follows, with a requery so that the list can drop
  // the row.
  ui.answerNext(ModalResult::ok);
  const PocCommandOutcome out = commands().Copy(9, false);
  EXPECT_TRUE(out.requery);
  EXPECT_EQ(ui.texts().back(), kPocNotEligible);
}

TEST_F(PocListCommandsTest, ReadOnlyListOpensReadOnlyAndCannotDelete) {
  addPlan(5, false);
  commands(true).ViewUpdate(5, true);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].readOnly);
  EXPECT_FALSE(shown[0].quickSave);
  // An answer is queued in case the command asks, but the plan must survive and the last message
  // must be the "not eligible" one.
  ui.answerNext(ModalResult::ok);
  commands(true).DeleteSelected(5);
  EXPECT_TRUE(exists(5));
  EXPECT_EQ(ui.texts().back(), kPocNotEligible);
}

TEST_F(PocListCommandsTest, DeleteSelectedRemovesTheDocument) {
  addPlan(5, false);
  addPlan(6, false);
  ui.answerNext(ModalResult::ok);
  const PocCommandOutcome out = commands().DeleteSelected(5);
  EXPECT_TRUE(out.requery);
  // The target is still the deleted number, so whoever requeries must cope with not finding it.
  EXPECT_EQ(out.target, 5);
  EXPECT_FALSE(exists(5));
  EXPECT_TRUE(db->Column("BCPOCFRQ", "TF_POCNUM", 5, "TF_LINE").empty());
  EXPECT_TRUE(exists(6));
  EXPECT_EQ(ui.busyDepth(), 0);
}

TEST_F(PocListCommandsTest, DeleteCheckedGoesOnPastAMissingPlanAndWarns) {
  addPlan(5, false);
  addPlan(7, false);
  ui.answerNext(ModalResult::ok);
  // Plan 6 does not exist. The command must go on to delete 7 and end with one warning about
  // skipped plans.
  const PocCommandOutcome out = commands().DeleteChecked({5, 6, 7}, 7);
  EXPECT_FALSE(exists(5));
  EXPECT_FALSE(exists(7));
  EXPECT_EQ(out.target, 7);
  EXPECT_EQ(ui.texts().back(), kPocCheckedSkipped);
}

TEST_F(PocListCommandsTest, NewCreatesForThePcnFilter) {
  const PocCommandOutcome out = commands().New("PCN1");
  EXPECT_EQ(entered, (std::vector<std::string>{"PCN1"}));
  EXPECT_TRUE(out.requery);
  // The number returned by the enter callback, 77 here, becomes the row to go to after the
  // requery.
  EXPECT_EQ(out.target, 77);
}

}  // namespace
}  // namespace attachments::plan_of_care::list

namespace attachments::plan_of_care::list {
namespace {

// Asks whether a given plan is both the table's current row and matched by a filter expression.
// Row 5 is made current once, and the later checks rely on it staying so.
TEST_F(PocListCommandsTest, StillInViewReadsTheRowAgain) {
  addPlan(5, false);
  ASSERT_TRUE(table.Seek("5"));
  advanced::SelectionValues v = PocListFilterOfPcn("PCN1");
  EXPECT_TRUE(PocTableStillInView(table, 5, PocListFilterExpression(v)));
  v.invert = true;
  EXPECT_FALSE(PocTableStillInView(table, 5, PocListFilterExpression(v)));
  EXPECT_FALSE(PocTableStillInView(table, 6, "(T_POCNUM>0)"));  // another row is current
  // A row changed by someone else since it was read is judged as it is now.
  {
    // A second table object on the same file plays another user. The first one is not repositioned
    // afterwards, so the PCN1 filter can fail only if the row is read from the file again.
    dbaccess::TCBTable other;
    other.DataBaseName = "cdbOrb";
    other.SetFileAlias("Bcpoc");
    other.Open();
    other.SetTag("T_POCNUM");
    ASSERT_TRUE(other.Seek("5"));
    ASSERT_TRUE(other.RecordLock());
    other.ReplaceString("T_PCN", "PCN2");
    other.Flush();
    other.Unlock();
    other.Close();
  }
  EXPECT_FALSE(PocTableStillInView(table, 5, PocListFilterExpression(PocListFilterOfPcn("PCN1"))));
  EXPECT_FALSE(PocTableStillInView(table, 5, "(T_POCNUM>"));  // does not parse
  // An expression that does not parse counts as "not in view" and must leave no error behind,
  // because CodeBase calls refuse to work while the engine's error code is set.
  EXPECT_EQ(code4errorCode(table.EngineHandle(), -5), 0);
}

}  // namespace
}  // namespace attachments::plan_of_care::list
