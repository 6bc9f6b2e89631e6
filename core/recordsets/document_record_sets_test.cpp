/*
 * Runs the preserve, restore, discard, delete and duplicate routines against tables filled by the
 * fixture and compares the stored rows before and after. The parameterized suite repeats the same
 * three tests for each document kind, taking table and tag names from one case table. A second
 * suite opens the tables of all the kinds together and checks what a copy changes in its header
 * fields. The preserved copy of document n is looked up under the key of -n throughout, so those
 * tests read both keys.
 */
#include "core/recordsets/document_record_sets.h"

#include <gtest/gtest.h>

#include "core/recordsets/record_set_fixture.h"

namespace core::recordsets {
namespace {

using testing_support::RecordSetTest;
using testing_support::Rows;

// One kind as the tests see it: the value passed to the routines and the tables where its rows
// must appear.
struct DocumentCase {
  const char* name;
  DocumentKind kind;
  // Child tables start at index 1, and the tests that add or delete a child row use index 1
  // without checking, so a kind needs at least one.
  std::array<TDatabaseFileIndexInfo, 3> tables;  // header, children; unused entries empty
  std::size_t count;
  bool institutional;
  // The span points into this object and ends at count, so the empty third entry of a two-table
  // kind is not opened or read. It is valid only as long as the case lives.
  std::span<const TDatabaseFileIndexInfo> set() const { return {tables.data(), count}; }
};

const DocumentCase kDocuments[] = {
    {"Roster", DocumentKind::Roster1500,
     {{{"BSROSTER", "ROST_ALL", "R_ROSTER", ""}, {"BSROSTLN", "RL_ROSTER", "RL_ROSTER", ""}}}, 2, false},
    {"PlanOfCare", DocumentKind::PlanOfCareUB92,
     {{{"BCPOC", "POC_ALL", "T_POCNUM", ""},
       {"BCPOCFRQ", "TF_POCNUM", "TF_POCNUM", ""},
       {"BCPOCNAR", "TN_POCNUM", "TN_POCNUM", ""}}},
     3, true},
    {"MedicalAttach", DocumentKind::MedicalAttachUB92,
     {{{"BCMEDAT", "MED_ALL", "M_MEDNUM", ""}, {"BCMEDATL", "ML_MEDNUM", "ML_MEDNUM", ""}}}, 2, true},
    {"EligUB92", DocumentKind::EligRequestUB92,
     {{{"BCELGRQ", "ELREQ_ALL", "E_REQNUM", ""}, {"BCELGRQL", "EL_REQNUM", "EL_REQNUM", ""}}}, 2, true},
    {"Elig1500", DocumentKind::EligRequest1500,
     {{{"BSELGRQ", "ELREQ_ALL", "E_REQNUM", ""}, {"BSELGRQL", "EL_REQNUM", "EL_REQNUM", ""}}}, 2, false},
};

// GoogleTest finds this by argument-dependent lookup and prints the short name in messages instead
// of the raw bytes of the struct.
void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

class RecordsetsDocuments : public RecordSetTest, public ::testing::WithParamInterface<DocumentCase> {
 protected:
  void SetUp() override {
    RecordSetTest::SetUp();
    useTables(d().set());
  }
  const DocumentCase& d() const { return GetParam(); }
  const char* header() const { return d().tables[0].TableName; }
  const char* headerTag() const { return d().tables[0].TagName; }
};

class RecordsetsDocumentCopies : public RecordSetTest {
 protected:
  void SetUp() override {
    RecordSetTest::SetUp();
    useTables({"BSROSTER", "BSROSTLN", "BCPOC", "BCPOCFRQ", "BCPOCNAR", "BCMEDAT", "BCMEDATL", "BCELGRQ", "BCELGRQL",
               "BSELGRQ", "BSELGRQL"});
  }
};

// The name becomes the end of the test name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, RecordsetsDocuments, ::testing::ValuesIn(kDocuments),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(RecordsetsDocuments, PreserveEditRestoreAndDiscard) {
  addSet(d().set(), 5, 1);
  const auto original = set(d().set(), 5);
  const long rec = openCallerTable(header(), headerTag(), 5);
  // Preserving happens while the caller already has the header table open, as in a real edit, and
  // must leave an exact copy under -5.
  ASSERT_TRUE(PreserveDocument(ctx, d().kind, 5));
  EXPECT_EQ(set(d().set(), -5), original);
  // The edit: one child row more, a header field changed.
  addRow(d().tables[1].TableName, 5, 42);
  ASSERT_EQ(f4assign(d4fieldJ(caller, 2), "Z"), 0);
  // Flushing writes the changed field out of the handle's buffer, so the restore has a stored edit
  // to undo.
  d4flush(caller);

  ASSERT_TRUE(RestorePreservedDocument(ctx, d().kind, 5, caller));
  EXPECT_EQ(set(d().set(), 5), original);
  // The header must come back in the same physical record with its lock still held; deleting and
  // appending it would change the record number under the caller's handle.
  EXPECT_EQ(d4recNoLow(caller), rec);
  EXPECT_EQ(d4lockTest(caller, rec), 1);
  for (const auto& [table, rows] : set(d().set(), -5)) EXPECT_TRUE(rows.empty()) << table;

  ASSERT_TRUE(PreserveDocument(ctx, d().kind, 5));
  ASSERT_TRUE(DiscardPreservedDocument(ctx, d().kind, 5));
  for (const auto& [table, rows] : set(d().set(), -5)) EXPECT_TRUE(rows.empty()) << table;
  EXPECT_EQ(set(d().set(), 5), original);
  EXPECT_TRUE(journals().empty());
}

// Stops a restore at one point later on each pass until a run gets through unstopped, and expects
// a plain second call to finish any run that was cut short.
TEST_P(RecordsetsDocuments, RestoreInterruptedAtEveryPointCompletesOnTheSecondRun) {
  addSet(d().set(), 8, 1);
  const auto original = set(d().set(), 8);
  bool finished = false;
  for (long n = 0; !finished; ++n) {
    SCOPED_TRACE(n);
    openCallerTable(header(), headerTag(), 8);
    ASSERT_TRUE(PreserveDocument(ctx, d().kind, 8));
    // Removing the child rows gives the restore real work; otherwise document 8 would equal the
    // original even if nothing had been copied back.
    ASSERT_TRUE(DeleteKeyRows(ctx, d().tables[1].TableName, d().tables[1].TagName, RecordSetKey(8)));
    testing::FailAfter(n);
    // A true result means the failure point lay beyond the last step of the restore, which ends
    // the loop after this pass's checks.
    finished = RestorePreservedDocument(ctx, d().kind, 8, caller);
    // The failure point is switched off before the second run, which would otherwise be stopped as
    // well.
    testing::FailAfter(-1);
    if (!finished) {
      ASSERT_TRUE(RestorePreservedDocument(ctx, d().kind, 8, caller));
    }
    ASSERT_EQ(set(d().set(), 8), original);
    ASSERT_TRUE(set(d().set(), -8)[header()].empty());
    d4close(caller);
    // Bounds the loop, so a restore that keeps failing ends the test instead of running forever.
    ASSERT_LT(n, 200);
  }
}

TEST_P(RecordsetsDocuments, DeleteThroughTheCallersTableKeepsItOpenAndLocked) {
  addSet(d().set(), 9, 1);
  const long rec = openCallerTable(header(), headerTag(), 9);
  EXPECT_TRUE(DeleteDocument(ctx, d().kind, 9, caller, true));
  for (const auto& [table, rows] : set(d().set(), 9)) EXPECT_TRUE(rows.empty()) << table;
  EXPECT_EQ(d4lockTest(caller, rec), 1);
  // A ten-digit number is refused even with the existence check off, and the refusal must name the
  // number in the log of the right claim side.
  EXPECT_FALSE(DeleteDocument(ctx, d().kind, 1000000000, 0, false));
  EXPECT_NE(activityLog(d().institutional).find("1000000000"), std::string::npos);
}

TEST_F(RecordsetsDocumentCopies, ResetsSequencesAndLocations) {
  char today[9] = {};
  date4today(today);
  addRow("BSROSTER", 1, 1);
  addRow("BCPOC", 1, 1);
  addRow("BCMEDAT", 1, 1);
  addRow("BCELGRQ", 1, 1);
  addRow("BSELGRQ", 1, 1);
  struct Case {
    DocumentKind kind;
    int seqNo;
    const char *table, *tag, *field, *expected;
  };
  // Sequence numbers are zero-filled on the left and cut to the field's last digits: in four
  // places 7 gives 0007 and 12345 gives 2345, in five places 123456 gives 23456.
  const Case cases[] = {
      {DocumentKind::Roster1500, 12345, "BSROSTER", "ROST_ALL", "R_SEQNO", "2345"},
      {DocumentKind::Roster1500, 7, "BSROSTER", "ROST_ALL", "R_SEQNO", "0007"},
      {DocumentKind::Roster1500, 7, "BSROSTER", "ROST_ALL", "R_LOCATION", "RL"},
      {DocumentKind::PlanOfCareUB92, 0, "BCPOC", "POC_ALL", "T_PCNSEQ", "00000"},
      {DocumentKind::PlanOfCareUB92, 123456, "BCPOC", "POC_ALL", "T_PCNSEQ", "23456"},
      {DocumentKind::PlanOfCareUB92, 0, "BCPOC", "POC_ALL", "T_LOC", "CL"},
      {DocumentKind::MedicalAttachUB92, 0, "BCMEDAT", "MED_ALL", "M_PCNSEQ", "00000"},
      {DocumentKind::MedicalAttachUB92, 0, "BCMEDAT", "MED_ALL", "M_BATCH", "0"},
      {DocumentKind::MedicalAttachUB92, 0, "BCMEDAT", "MED_ALL", "M_USERID", "TESTER"},
      {DocumentKind::EligRequestUB92, 0, "BCELGRQ", "ELREQ_ALL", "E_LOCATION", "EL"},
      {DocumentKind::EligRequest1500, 0, "BSELGRQ", "ELREQ_ALL", "E_LOCATION", "EL"},
      {DocumentKind::EligRequest1500, 0, "BSELGRQ", "ELREQ_ALL", "E_STATUS", "UNP"},
      {DocumentKind::EligRequest1500, 0, "BSELGRQ", "ELREQ_ALL", "E_DTADD", today},
  };
  long target = 10;
  // Every case copies from document 1, so the target rises from 10 by one per case and no copy
  // meets the rows of an earlier one.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.seqNo));
    ASSERT_TRUE(DuplicateDocument(ctx, c.kind, 1, target, c.seqNo, true));
    EXPECT_EQ(field(c.table, c.tag, target, c.field), c.expected);
    ++target;
  }
}

// Follows the same source twice: a duplicate that drops the Form 486 parts, then a preserved copy
// that must keep them. The two narrative rows differ in their form number, which shows that rows
// are chosen by content.
TEST_F(RecordsetsDocumentCopies, PlanOfCareDropForm486) {
  addRow("BCPOC", 1, 1, {{"T_HAS486", "T"}, {"T_LOC", "TR"}, {"T_PCNSEQ", "00042"}, {"T_FL48615", "form 486 text"}});
  addRow("BCPOCFRQ", 1, 1);
  addRow("BCPOCNAR", 1, 1, {{"TN_NARFRM", "485"}});
  addRow("BCPOCNAR", 1, 2, {{"TN_NARFRM", "486"}});

  // The last two arguments are reset off and dropForm486 on, so a header field that changes here
  // does so because of the drop alone.
  ASSERT_TRUE(DuplicateDocument(ctx, DocumentKind::PlanOfCareUB92, 1, 2, 0, false, true));
  EXPECT_TRUE(rows("BCPOCFRQ", "TF_POCNUM", 2).empty());
  ASSERT_EQ(rows("BCPOCNAR", "TN_POCNUM", 2).size(), 1u);
  EXPECT_EQ(field("BCPOCNAR", "TN_POCNUM", 2, "TN_NARFRM"), "485");
  EXPECT_EQ(field("BCPOC", "POC_ALL", 2, "T_HAS486"), "F");
  EXPECT_EQ(field("BCPOC", "POC_ALL", 2, "T_FRQRCNT"), "0");
  EXPECT_EQ(field("BCPOC", "POC_ALL", 2, "T_NARRCNT"), "0");
  EXPECT_EQ(field("BCPOC", "POC_ALL", 2, "T_FL48615"), "");
  EXPECT_EQ(field("BCPOC", "POC_ALL", 2, "T_LOC"), "TR");  // no reset: location and sequence stay
  EXPECT_EQ(field("BCPOC", "POC_ALL", 2, "T_PCNSEQ"), "00042");

  // The shadow copy keeps the Form 486 data.
  ASSERT_TRUE(PreserveDocument(ctx, DocumentKind::PlanOfCareUB92, 1));
  EXPECT_EQ(rows("BCPOCFRQ", "TF_POCNUM", -1).size(), 1u);
  EXPECT_EQ(rows("BCPOCNAR", "TN_POCNUM", -1).size(), 2u);
  EXPECT_EQ(field("BCPOC", "POC_ALL", -1, "T_FL48615"), "form 486 text");
}

}  // namespace
}  // namespace core::recordsets
