/*
 * Covers the scrolling window over the lines and the line rows on disk. The first test is pure
 * arithmetic on PocLineWindow, whose top is a zero-based index. The others add rows to the tables,
 * load them into a document and compare entries, rows and locks after loading, showing and
 * deleting. Line numbers on disk start at 1 while entries start at 0, so line n belongs to entry n
 * - 1 throughout.
 */
#include <gtest/gtest.h>

#include "attachments/plan_of_care/tests/poc_fixture.h"

namespace attachments::plan_of_care {
namespace {

TEST(PlanOfCareLineWindow, ButtonsKeepTheWindowWithinLines1To100) {
  struct Case {
    const char* name;
    PocLineWindow window;
    std::vector<LineStep> steps;
    int top;
  };
  const auto at = [](PocLineWindow w, int top) {
    w.top = top;
    return w;
  };
  const std::vector<Case> cases = {
      {"7 lines, three pages down: lines 7-8", FreqDurWindow(),
       {LineStep::PageDown, LineStep::PageDown, LineStep::PageDown}, 6},
      {"down at 98 stays", at(FreqDurWindow(), 98), {LineStep::Down}, 98},
      {"page down near the end", at(FreqDurWindow(), 97), {LineStep::PageDown}, 98},
      {"page up at 1 goes to 0", at(FreqDurWindow(), 1), {LineStep::PageUp}, 0},
      {"up at 0 stays", FreqDurWindow(), {LineStep::Up, LineStep::PageUp}, 0},
      {"narratives page by 3", NarrativeWindow(), {LineStep::PageDown, LineStep::Down, LineStep::PageUp}, 1},
      {"narratives end at 97", at(NarrativeWindow(), 96), {LineStep::PageDown, LineStep::Down}, 97},
  };
  for (const Case& c : cases) {
    PocLineWindow w = c.window;
    // Step returns the new top and leaves the window as it is, so the caller has to assign it.
    for (LineStep s : c.steps) w.top = w.Step(s);
    EXPECT_EQ(w.top, c.top) << c.name;
  }
  EXPECT_EQ(FreqDurWindow().Clamp(150), 98);
  EXPECT_FALSE(FreqDurWindow().CanGoUp());
  EXPECT_TRUE(at(NarrativeWindow(), 1).CanGoUp());
}

class PlanOfCareLinesOnDisk : public testing::PocFixture {
 protected:
  // Rows with their line numbers, each marked "L" + its line in a field.
  void addFreqLines(long number, std::initializer_list<int> lines) {
    // The mark stays with its row when TF_LINE is rewritten, so a test can tell which row ended up
    // under which number.
    for (int line : lines)
      db->AddRow("BCPOCFRQ", {{"TF_POCNUM", std::to_string(number)}, {"TF_LINE", std::to_string(line)},
                              {"TF_DISCIPL", "L" + std::to_string(line)}});
  }
  void addNarrLines(long number, std::initializer_list<int> lines) {
    for (int line : lines)
      db->AddRow("BCPOCNAR", {{"TN_POCNUM", std::to_string(number)}, {"TN_LINE", std::to_string(line)},
                              {"TN_NARID", "L" + std::to_string(line)}});
  }
};

TEST_F(PlanOfCareLinesOnDisk, LoadPlacesRowsByLineNumberAndLocksThem) {
  db->AddRow("BCPOC", {{"T_POCNUM", "4"}, {"T_PCN", "PCN4"}});
  addFreqLines(4, {3, 1});
  addNarrLines(4, {5});
  auto doc = newDocument();
  ASSERT_TRUE(doc->LoadPlanOfCare(4));
  EXPECT_TRUE(doc->Existing());
  EXPECT_EQ(doc->LoadedPCN(), "PCN4");
  EXPECT_EQ(doc->FreqLines.size(), 4);
  EXPECT_EQ(doc->FreqLines[0].Discipline, "L1");
  EXPECT_EQ(doc->FreqLines[1].RecNo, 0);  // the gap stays an empty entry
  EXPECT_EQ(doc->FreqLines[2].Discipline, "L3");
  EXPECT_EQ(doc->NarrLines.size(), 6);
  EXPECT_EQ(doc->NarrLines[4].Block, "L5");
  EXPECT_FALSE(doc->NarrLines[0].HoldsData());
  for (int i : {0, 2}) EXPECT_EQ(d4lockTest(db->freqDur->DataHandle(), doc->FreqLines[i].RecNo), 1);
  EXPECT_EQ(d4lockTest(db->narrative->DataHandle(), doc->NarrLines[4].RecNo), 1);
  PocLineWindow w = FreqDurWindow();
  // A top of 7 shows entries 7 and 8, so the array has to grow from 4 to 10 before they can be
  // displayed.
  doc->ShowLines(PocLineKind::FreqDur, w, 7);
  EXPECT_EQ(w.top, 7);
  EXPECT_EQ(doc->FreqLines.size(), 10);  // covers lines 8 and 9
}

TEST_F(PlanOfCareLinesOnDisk, LoadFailuresAreReported) {
  db->AddRow("BCPOC", {{"T_POCNUM", "5"}});
  addNarrLines(5, {1, 101});
  db->AddRow("BCPOC", {{"T_POCNUM", "6"}});
  addFreqLines(6, {1});
  struct Case {
    long number;
    bool lockRefused;
    std::string message;
  };
  for (const Case& c : {Case{9, false, "Unable to locate POC record [9]."},
                        Case{5, false, "An invalid POC Narrative line number has been found. [POC: 5 ; Line: 101]."},
                        Case{6, true, "POC Freq/Dur lines lock failed (update) ... rc = -50 ["}}) {
    SCOPED_TRACE(c.number);
    messages.clear();
    auto s = services();
    if (c.lockRefused) s.lockRow = [](DATA4, long) { return -50; };
    auto doc = newDocument(s);
    EXPECT_FALSE(doc->LoadPlanOfCare(c.number));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].substr(0, c.message.size()), c.message);
    // A load that fails midway may already hold line rows; they are released before the next case.
    db->freqDur->Unlock();
    db->narrative->Unlock();
  }
}

TEST_F(PlanOfCareLinesOnDisk, DeletingALineRenumbersTheRowsAfterItAtOnce) {
  db->AddRow("BCPOC", {{"T_POCNUM", "4"}});
  addFreqLines(4, {1, 2, 3, 4, 5});
  auto doc = newDocument();
  ASSERT_TRUE(doc->LoadPlanOfCare(4));
  ASSERT_TRUE(doc->DeleteLine(PocLineKind::FreqDur, 2));
  EXPECT_EQ(db->Column("BCPOCFRQ", "TF_POCNUM", 4, "TF_DISCIPL"),
            (std::vector<std::string>{"L1", "L2", "L4", "L5"}));
  EXPECT_EQ(db->Column("BCPOCFRQ", "TF_POCNUM", 4, "TF_LINE"), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(doc->FreqLines[2].Discipline, "L4");
  EXPECT_EQ(doc->FreqLines[3].Discipline, "L5");
  EXPECT_EQ(doc->FreqLines[4].RecNo, 0);
  // Goes to the row by the entry's own record number, which shows that entries and record numbers
  // moved together.
  db->freqDur->Go(doc->FreqLines[3].RecNo);
  EXPECT_EQ(db->freqDur->FieldAsInteger("TF_LINE"), 4);
  // An entry without a row: nothing to delete, nothing moves.
  EXPECT_FALSE(doc->DeleteLine(PocLineKind::FreqDur, 4));
  EXPECT_EQ(doc->FreqLines[3].Discipline, "L5");
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace attachments::plan_of_care
