/*
 * Exercises the numbering of documents within a PCN: which five-digit T_PCNSEQ a header save
 * assigns, what happens when the lock is refused or the range is used up, and whether savers in
 * separate processes can collide. The first two tests work in process, on BCPOC rows they add
 * themselves, through SaveHeader and AssignNextPcnSequence. The last one drives two peer processes
 * by text commands on the same data folder, so the real lock has to keep them apart.
 */
#include <gtest/gtest.h>

#include <set>

#include "attachments/document_sequence.h"
#include "attachments/plan_of_care/tests/poc_fixture.h"
#include "attachments/testing/peer_process.h"
#include "edits/validation_list.h"

namespace attachments::plan_of_care {
namespace {

class PcnSequenceTest : public testing::PocFixture {};

// The first save of a document numbers it after the PCN's highest; a PCN
// change moves it to the end of the new PCN's sequence.
TEST_F(PcnSequenceTest, FirstSaveAndPcnChangeTakeTheNextOfThePcn) {
  db->AddRow("BCPOC", {{"T_POCNUM", "1"}, {"T_PCN", "P1"}, {"T_PCNSEQ", "00001"}});
  db->AddRow("BCPOC", {{"T_POCNUM", "2"}, {"T_PCN", "P1"}, {"T_PCNSEQ", "00004"}});
  db->AddRow("BCPOC", {{"T_POCNUM", "-2"}, {"T_PCN", "P1"}, {"T_PCNSEQ", "00009"}});  // a backup counts not
  db->AddRow("BCPOC", {{"T_POCNUM", "3"}, {"T_PCN", "P10"}, {"T_PCNSEQ", "00008"}});  // another PCN
  db->AddRow("BCPOC", {{"T_POCNUM", "4"}, {"T_PCN", "P1"}, {"T_PCNSEQ", "00000"}});
  db->AddRow("BCPOC", {{"T_POCNUM", "5"}, {"T_PCN", "P1"}, {"T_PCNSEQ", "00002"}});
  struct Case {
    long number;
    const char* loadedPcn;
    const char* newPcn;  // nullptr: unchanged
    const char* sequence;
  };
  // The cases share one table and run in this order. Document 4 holds 00000, so it takes 00004 + 1
  // = 00005; document 5 moves to a PCN without rows and starts at 00001; document 1 has a number
  // and an unchanged PCN, so it keeps 00001.
  for (const Case& c : {Case{4, "P1", nullptr, "00005"}, Case{5, "P1", "NEWPCN", "00001"},
                        Case{1, "P1", nullptr, "00001"}}) {
    SCOPED_TRACE(c.number);
    holdHeader(c.number);
    if (c.newPcn) db->header->ReplaceString("T_PCN", c.newPcn);
    auto doc = newDocument();
    doc->SetLoaded(c.number, c.loadedPcn);
    ASSERT_TRUE(doc->SaveHeader(edits::TEditValidationList{}));
    db->header->Unlock();
    EXPECT_EQ(headerField(c.number, "T_PCNSEQ"), c.sequence);
  }
}

TEST_F(PcnSequenceTest, NoSequenceWithoutTheLockOrBeyond99999) {
  db->AddRow("BCPOC", {{"T_POCNUM", "1"}, {"T_PCN", "FULL"}, {"T_PCNSEQ", "99999"}});
  int tries = 0;
  bool stored = false;
  // The acquire function counts its call before it refuses, so tries shows that the limit of 3
  // attempts is used up and not passed.
  DocumentSequenceLock busy{[&] { return ++tries, false; }, [] {}, 3, std::chrono::milliseconds(1)};
  const auto store = [&](const std::string&) { return stored = true; };
  EXPECT_EQ(AssignNextPcnSequence(PlanOfCareSequenceTable(), "FULL", busy, store), PcnSequenceResult::LockBusy);
  EXPECT_EQ(tries, 3);
  int released = 0;
  DocumentSequenceLock free{[] { return true; }, [&] { ++released; }, 3, std::chrono::milliseconds(1)};
  EXPECT_EQ(AssignNextPcnSequence(PlanOfCareSequenceTable(), "FULL", free, store), PcnSequenceResult::Exhausted);
  EXPECT_FALSE(stored);
  std::string assigned;
  EXPECT_EQ(AssignNextPcnSequence(PlanOfCareSequenceTable(), "EMPTY", free, store, &assigned),
            PcnSequenceResult::Assigned);
  EXPECT_EQ(assigned, "00001");
  // One release belongs to the Exhausted call and one to the Assigned call, so the lock is given
  // back on the failing path too.
  EXPECT_EQ(released, 2);

  // A save that gets no sequence says so and fails.
  db->AddRow("BCPOC", {{"T_POCNUM", "2"}, {"T_PCN", "P2"}, {"T_PCNSEQ", "00000"}});
  holdHeader(2);
  auto s = services();
  s.sequenceLock = busy;
  auto doc = newDocument(s);
  doc->SetLoaded(2, "P2");
  EXPECT_FALSE(doc->SaveHeader(edits::TEditValidationList{}));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], PcnSequenceFailureText(PcnSequenceResult::LockBusy));
  // Drops what the failed save left in the record buffer, so that the check below reads the row as
  // it was before the save.
  db->header->AbandonEdits();
  db->header->Unlock();
  EXPECT_EQ(headerField(2, "T_PCNSEQ"), "00000");
}

TEST_F(PcnSequenceTest, TwoWorkstationsSavingForOnePcnGetDifferentSequences) {
  constexpr int kRounds = 50;
  for (int n = 1; n <= 2 * kRounds; ++n)
    db->AddRow("BCPOC", {{"T_POCNUM", std::to_string(n)}, {"T_PCN", "SHARED"}, {"T_PCNSEQ", "00000"}});
  attachments::testing::PeerProcess a({POC_SEQUENCE_PEER, data, server}), b({POC_SEQUENCE_PEER, data, server});
  ASSERT_EQ(a.receive(), "ready");
  ASSERT_EQ(b.receive(), "ready");
  std::set<std::string> all;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    // Both commands go out before either answer is read, so the two saves can overlap. Round 0
    // saves documents 1 and 2, round 49 documents 99 and 100.
    ASSERT_TRUE(a.send("save " + std::to_string(2 * round + 1)));
    ASSERT_TRUE(b.send("save " + std::to_string(2 * round + 2)));
    const std::string x = a.receive(), y = b.receive();
    ASSERT_NE(x, "-1");
    ASSERT_NE(y, "-1");
    EXPECT_NE(x, y);
    all.insert(x);
    all.insert(y);
  }
  // 100 different values with 00100 as the highest mean that no number was skipped or given twice.
  // The fixed width makes the set's text order the numeric order.
  EXPECT_EQ(all.size(), 2u * kRounds);
  EXPECT_EQ(*all.rbegin(), "00100");
}

}  // namespace
}  // namespace attachments::plan_of_care
