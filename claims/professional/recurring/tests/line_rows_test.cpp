// The current line's paperwork, notes and reference numbers over real
// tables: they follow the current line, are copied to another line, and
// their deletes renumber only their own line's rows.
#include <gtest/gtest.h>

#include "claims/professional/recurring/tests/recurring_fixture.h"

namespace claims::professional::recurring {
namespace {

using namespace testing_support;

// Gives both lines their BSLINES row and the keyed BSLINESA and BSATTACH rows beside it, so a test
// lists no more than the recurring rows it is about.
Rows TwoLines() {
  return {{"BSLINES", Line(1)}, {"BSLINESA", Keyed(1)}, {"BSATTACH", Keyed(1)},
          {"BSLINES", Line(2)}, {"BSLINESA", Keyed(2)}, {"BSATTACH", Keyed(2)}};
}
Rows With(Rows rows, const Rows& more) {
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

TEST_F(RecurringTest, CopyingALineLeavesOutItsSixRReferencesAndClosesTheGaps) {
  ASSERT_TRUE(open(With(TwoLines(), {{"BSRECID", Id("MSCL", 1, 1, "A", "6R")},
                                     {"BSRECID", Id("MSCL", 1, 2, "B", "EW")},
                                     {"BSRECID", Id("MSCL", 1, 3, "C", "6R")},
                                     {"BSRECID", Id("MSCL", 1, 4, "D", "VY")},
                                     {"BSRECID", Id("MSCL", 2, 1, "OLD", "EW")}})));
  groups->CopyLineGroups(0, 1);
  std::vector<StoredRow> copied;
  for (const StoredRow& r : live("BSRECID", "ID_TYPE", "MSCL"))
    if (r.at("ID_SEQB") == "2") copied.push_back(r);
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied[0].at("ID_IDTP"), "EW");
  EXPECT_EQ(copied[0].at("ID_ID"), "B");
  EXPECT_EQ(copied[0].at("ID_SEQC"), "1");
  EXPECT_EQ(copied[1].at("ID_IDTP"), "VY");
  EXPECT_EQ(copied[1].at("ID_SEQC"), "2");
  const auto& slots = form->document().copy.lines[1].miscRefIds;
  // The working copy has to point at the records just written, or a later edit of the line would
  // go to the wrong row. The # entry is the record number the fixture adds to a row; a record
  // number of 0 marks a slot without a stored row.
  EXPECT_EQ(std::stol(copied[0].at("#")), slots[0].recNo);
  EXPECT_EQ(slots[2].recNo, 0);
  EXPECT_EQ(live("BSRECID", "ID_TYPE", "MSCL").size(), 6u);  // line 1's four and the two copies
}

// The source rows PWL 2 and NKL 1 have no RE_SEGID. Their copies get one: PWK for the paperwork
// row, and for the note its type, K3.
TEST_F(RecurringTest, ACopiedPaperworkRowWithOnlyAControlNumberIsSentAsPaperwork) {
  ASSERT_TRUE(open(With(TwoLines(), {{"BSRECRN", Rn("PWL", 1, 1, {{"RE_PWRTC", "OZ"}, {"RE_SEGID", "PWK"}})},
                                     {"BSRECRN", Rn("PWL", 1, 2, {{"RE_NRTVA", "ONLYACN"}})},
                                     {"BSRECRN", Rn("NKL", 1, 1, {{"RE_NTTYP", "K3"}, {"RE_NRTVA", "t"}})}})));
  groups->CopyLineGroups(0, 1);
  std::map<std::string, StoredRow> line2;
  for (const StoredRow& r : live("BSRECRN"))
    if (r.at("RE_SEQB") == "2") line2[r.at("RE_TYPE") + r.at("RE_SEQC")] = r;
  ASSERT_EQ(line2.size(), 3u);
  EXPECT_EQ(line2["PWL2"].at("RE_NRTVA"), "ONLYACN");
  EXPECT_EQ(line2["PWL2"].at("RE_SEGID"), "PWK");
  EXPECT_EQ(line2["PWL1"].at("RE_PWRTC"), "OZ");
  EXPECT_EQ(line2["NKL1"].at("RE_SEGID"), "K3");
}

TEST_F(RecurringTest, DeletingALineNoteRenumbersOnlyThatLinesNotes) {
  Rows rows;
  for (long n = 1; n <= 3; ++n)
    rows = With(rows, {{"BSLINES", Line(n)}, {"BSLINESA", Keyed(n)}, {"BSATTACH", Keyed(n)}});
  rows = With(rows, {{"BSRECRN", Rn("NKL", 3, 1, {{"RE_NRTVA", "gone"}})},
                     {"BSRECRN", Rn("NKL", 3, 2, {{"RE_NRTVA", "moves"}})},
                     {"BSRECRN", Rn("NKL", 2, 2, {{"RE_NRTVA", "line2"}})},
                     {"BSRECRN", Rn("PWL", 3, 2, {{"RE_NRTVA", "pwk"}})}});
  ASSERT_TRUE(open(rows));
  form->paging().SelectServiceLine(2);
  // Deletes the first note of the third line, both counted from 0, so the second moves up to
  // sequence 1 and onto the screen.
  ASSERT_TRUE(group("LineNote").Delete(2, 0));
  std::map<std::string, std::string> seqc;
  for (const StoredRow& r : live("BSRECRN")) seqc[r.at("RE_NRTVA")] = r.at("RE_SEQC");
  // Asked with count, because reading the entry with [] would insert an empty one.
  EXPECT_EQ(seqc.count("gone"), 0u);
  EXPECT_EQ(seqc["moves"], "1");
  EXPECT_EQ(seqc["line2"], "2");
  EXPECT_EQ(seqc["pwk"], "2");
  EXPECT_EQ(shown("LineNoteNarrative"), "moves");
}

TEST_F(RecurringTest, WithoutACurrentLineTheLineExitsChangeNothing) {
  ASSERT_TRUE(open(TwoLines()));
  form->paging().Reset();
  ASSERT_EQ(form->paging().currentLine(), -1);
  const auto before = snapshot();
  for (const char* control : {"LineMiscRefNoType2", "LinePwkACN", "LineNoteType"}) {
    view->setValue(control, "ZZ");
    form->ControlEvent(control, framework::ControlEvent::Exit);
  }
  EXPECT_TRUE(snapshot() == before);
  EXPECT_EQ(form->document().copy.lines[0].miscRefIds[1].qualifier, "");
  EXPECT_EQ(form->document().copy.lines[0].paperwork[0].controlNo, "");
}

TEST_F(RecurringTest, ANewCurrentLineShowsItsOwnFirstRows) {
  ASSERT_TRUE(open(With(TwoLines(), {{"BSRECRN", Rn("PWL", 1, 1, {{"RE_PWRTC", "AA"}})},
                                     {"BSRECRN", Rn("PWL", 2, 1, {{"RE_PWRTC", "BB"}})},
                                     {"BSRECRN", Rn("NKL", 2, 1, {{"RE_NRTVA", "second"}})},
                                     {"BSRECID", Id("MSCL", 2, 1, "M2", "EW")},
                                     {"BSRECID", Id("ORDL", 2, 1, "ORD2", "1G")},
                                     {"BSRECNM", Nm("ORDL", 2, "SECOND")}})));
  EXPECT_EQ(shown("LinePwkType"), "AA");
  click("BtnLinePwkDown");
  EXPECT_EQ(group("LinePwk").top(), 1);
  form->paging().SelectServiceLine(1);
  const std::pair<const char*, const char*> expect[] = {{"LinePwkType", "BB"},       {"lblLinePwk", "1"},
                                                        {"LineNoteNarrative", "second"}, {"LineMiscRefNo1", "M2"},
                                                        {"LineOrdProvID", "ORD2"},   {"LineOrdProvLastName", "SECOND"}};
  for (const auto& [control, text] : expect) EXPECT_EQ(shown(control), text) << control;
  EXPECT_EQ(group("LinePwk").selected(), 0);
  // Typing into the new line's paperwork goes to its own row.
  view->showPage("tabLineDetailExt3");
  typeAndLeave("LinePwkACN", "NEWACN", "LinePwkType");
  std::string acn;
  for (const StoredRow& r : live("BSRECRN", "RE_TYPE", "PWL"))
    if (r.at("RE_SEQB") == "2") acn = r.at("RE_NRTVA");
  EXPECT_EQ(acn, "NEWACN");
}

}  // namespace
}  // namespace claims::professional::recurring
