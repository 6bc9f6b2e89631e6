/*
 * Runs CleanUpClaimTables over small stored claims and checks what is left in the tables. A test
 * hands its rows to open(), which writes them, loads the claim and notes the record numbers in
 * recNos in the order given; after the call the test looks the same records up by number through a
 * second database session. The argument picks the mode: false is the full clean-up, true the one
 * for a close, which leaves more in place. Beside these stand a check of LineHasData on records
 * built in memory and one of SetChildRowText on a single row.
 */
#include <gtest/gtest.h>

#include <string>

#include "claims/document/child_row_writing.h"
#include "claims/professional/document/tests/document_fixture.h"

namespace claims::professional::document {
namespace {

using namespace testing_support;
using Values = core::testing::FieldValues;

class CleanUpClaim : public DocumentTest {
 protected:
  // Takes the list by value and returns the longer copy, so calls can be nested and the caller's
  // list stays unchanged. The pair goes to the end, and addRow writes pairs in order, so a field
  // named twice ends up with the value given here.
  Values with(Values v, const char* field, const char* value) {
    v.push_back({field, value});
    return v;
  }
};

// Payer 2 has nothing but its key, so its row goes and payer 3 is renumbered 02. The reference ID
// of payer 3 must follow (ID_SEQB 3 becomes 2), or it would point at a payer that no longer
// exists. The CS and MS rows are deleted with the old payer 2 and do not pass to the payer that
// moves up.
TEST_F(CleanUpClaim, TertiaryPayerBecomesSecondaryWhenSecondIsEmpty) {
  ASSERT_TRUE(open("Y", {{"BSCPAYER", with(Payer("01"), "CP_PAYID", "P1")},
                         {"BSCPAYER", Payer("02")},
                         {"BSCPAYER", with(Payer("03"), "CP_PAYID", "P3")},
                         {"BSRECID", RefId("MSCP", 3, 1)},
                         {"BSCOB", Cob("CS", 0, 0, 1)},
                         {"BSCOB", Cob("MS", 0, 0, 1)}}));
  doc->CleanUpClaimTables(false);
  EXPECT_TRUE(deletedElsewhere("BSCPAYER", recNos[1]));
  EXPECT_EQ(stored("BSCPAYER", recNos[2], "CP_PAYSEQ"), "02");
  EXPECT_EQ(stored("BSRECID", recNos[3], "ID_SEQB"), "2");
  EXPECT_TRUE(deletedElsewhere("BSCOB", recNos[4]));
  EXPECT_TRUE(deletedElsewhere("BSCOB", recNos[5]));
  EXPECT_FALSE(deletedElsewhere("BSCPAYER", recNos[0]));
  EXPECT_EQ(stored("BSCPAYER", recNos[0], "CP_PAYSEQ"), "01");
}

// A payer row saved while the form stored its masks' literals holds no data.
TEST_F(CleanUpClaim, APayerOfMaskLiteralsOnlyIsEmpty) {
  ASSERT_TRUE(open("Y", {{"BSCPAYER", with(Payer("01"), "CP_PAYID", "P1")},
                         {"BSCPAYER", with(with(Payer("02"), "CP_IZIP", "     -"), "CP_IPHONE", "(   )    -")}}));
  doc->CleanUpClaimTables(false);
  EXPECT_FALSE(deletedElsewhere("BSCPAYER", recNos[0]));
  EXPECT_TRUE(deletedElsewhere("BSCPAYER", recNos[1]));
}

TEST_F(CleanUpClaim, DeletedLineTakesItsRowsAndTheLinesAfterItFollow) {
  ASSERT_TRUE(open("Y", {{"BSLINES", Line(1)},
                         {"BSLINES", with(Keyed(2), "L_HCPCS", "*DEL*")},
                         {"BSLINES", Line(3)},
                         {"BSLINES", Line(4)},
                         {"BSLINESA", with(Keyed(2), "LA_PROCDSC", "x")},
                         {"BSLINESA", with(Keyed(3), "LA_PROCDSC", "x")},
                         {"BSLINESC", Svd(3, 1)},
                         {"BSCOB", Cob("CL", 3, 1, 1)},
                         {"BSRECNM", Name("ORDL", 3)},
                         {"BSRECRN", Recurring("PWL", 3, 1)},
                         {"BSRECRN", Recurring("NKL", 2, 1)},
                         {"BSRECID", RefId("RNDL", 3, 1)},
                         {"BSRECID", RefId("MSCL", 4, 1)}}));
  doc->CleanUpClaimTables(false);
  EXPECT_TRUE(deletedElsewhere("BSLINES", recNos[1]));
  EXPECT_TRUE(deletedElsewhere("BSLINESA", recNos[4]));
  EXPECT_TRUE(deletedElsewhere("BSRECRN", recNos[10]));
  EXPECT_EQ(doc->copy.lines[1].recNo, 0);
  struct Case {
    const char* alias;
    std::size_t row;
    const char* field;
    const char* value;
  };
  const Case cases[] = {
      {"BSLINES", 0, "LINE", "1"},      {"BSLINES", 2, "LINE", "2"},       {"BSLINES", 3, "LINE", "3"},
      {"BSLINESA", 5, "LINE", "2"},     {"BSLINESC", 6, "LC_LINE", "2"},   {"BSCOB", 7, "CO_LNSEQA", "2"},
      {"BSRECNM", 8, "NM_SEQB", "2"},   {"BSRECRN", 9, "RE_SEQB", "2"},    {"BSRECID", 11, "ID_SEQB", "2"},
      {"BSRECID", 12, "ID_SEQB", "3"},
  };
  for (const Case& c : cases) EXPECT_EQ(stored(c.alias, recNos[c.row], c.field), c.value) << c.alias << " " << c.row;
}

// A line is kept by the values of its grid row; a text "0" is a value, a
// zero amount is none, and extras alone keep no line.
TEST(LineHasData, TheGridValuesOfTheLineDecide) {
  struct Case {
    const char* field;
    const char* value;
    bool data;
  };
  const Case cases[] = {
      {"L_ATT_NAR", "0", true},  {"L_DIAG", "1", true},      {"L_FROM", "20260301", true},
      {"L_CHARGES", "0.00", false}, {"L_CHARGES", "12.50", true}, {"L_UNITS", "0", false},
      {"L_MOD3", "RR", false},   {"L_LOCAL1", "X", false},    {"L_RENDSEQ", "4", false},
      {"L_HCPCS", "*DEL*", false}, {"L_POS", " ", false},
  };
  for (const Case& c : cases) {
    LineRecord line;
    line.values.Set(c.field, c.value);
    EXPECT_EQ(LineHasData(line), c.data) << c.field << " '" << c.value << "'";
  }
  // The delete mark outweighs values: neither the charge of 10.00 nor the extension text counts as
  // data once L_HCPCS holds *DEL*.
  LineRecord deleted;
  deleted.values.Set("L_HCPCS", "*DEL*");
  deleted.values.Set("L_CHARGES", "10.00");
  deleted.ext.Set("LA_PROCDSC", "x");
  EXPECT_FALSE(LineHasData(deleted));
  EXPECT_FALSE(LineHasExtendedData(deleted));
}

TEST_F(CleanUpClaim, ALineWithOnlyExtrasGoesInTheFullCleanUp) {
  ASSERT_TRUE(open("N", {{"BSLINES", with(with(Keyed(1), "L_MOD3", "RR"), "L_LOCAL1", "X")},
                         {"BSLINES", with(Keyed(2), "L_ATT_NAR", "0")}}));
  doc->CleanUpClaimTables(false);
  EXPECT_TRUE(deletedElsewhere("BSLINES", recNos[0]));
  EXPECT_FALSE(deletedElsewhere("BSLINES", recNos[1]));
  EXPECT_EQ(stored("BSLINES", recNos[1], "LINE"), "1");
}

TEST_F(CleanUpClaim, EmptyCompanionRowsGoAlsoInAClose) {
  Values line = with(Line(1), "L_ATT_CLI", "Y");
  ASSERT_TRUE(open("N", {{"BSLINES", line}, {"BSATTACH", Keyed(1)}, {"BSLINESA", Keyed(1)},
                         {"BSLINES", Line(2)}, {"BSATTACH", with(Keyed(2), "A_MAMCERT", "M")}}));
  doc->CleanUpClaimTables(true);
  EXPECT_TRUE(deletedElsewhere("BSATTACH", recNos[1]));
  EXPECT_TRUE(deletedElsewhere("BSLINESA", recNos[2]));
  // A companion row that was deleted leaves 0 in the copy, whereas the load leaves -1 where it
  // found none.
  EXPECT_EQ(doc->copy.lines[0].attachRecNo, 0);
  EXPECT_FALSE(deletedElsewhere("BSLINES", recNos[0]));
  // A page read without its flag is not the line's data either.
  EXPECT_TRUE(deletedElsewhere("BSATTACH", recNos[4]));
}

// The SVD row and the first adjustment are spelled out because Svd() and Cob() would give them
// amounts. The SVD row has no value of its own but is kept for the adjustment below it that has
// one. The adjustment without an amount goes, and number 2 becomes 1, in a close as well.
TEST_F(CleanUpClaim, SvdRowWithAdjustmentDataIsKeptAndItsAdjustmentsCloseUp) {
  ASSERT_TRUE(open("Y", {{"BSLINES", Line(1)},
                         {"BSLINESC", {{"LC_CLAIM", S(kClaim)}, {"LC_LINE", "1"}, {"LC_SVDLN", "1"}}},
                         {"BSCOB", {{"CO_CLAIM", S(kClaim)}, {"CO_TYPE", "CL"}, {"CO_LNSEQA", "1"}, {"CO_LNSEQB", "1"}, {"CO_LNSEQC", "1"}}},
                         {"BSCOB", Cob("CL", 1, 1, 2)}}));
  doc->CleanUpClaimTables(true);
  EXPECT_FALSE(deletedElsewhere("BSLINESC", recNos[1]));
  EXPECT_TRUE(deletedElsewhere("BSCOB", recNos[2]));
  EXPECT_EQ(stored("BSCOB", recNos[3], "CO_LNSEQC"), "1");
}

TEST_F(CleanUpClaim, EmptyClaimNoteGoesOnlyInTheFullCleanUp) {
  for (bool full : {false, true}) {
    SCOPED_TRACE(full);
    // Each pass needs fresh tables, and the framework has already run SetUp once, so the old set
    // is torn down first. The set of the last pass is left to the framework's own TearDown. recNos
    // has to be cleared by hand because open() appends to it.
    TearDown();
    SetUp();
    recNos.clear();
    Values empty = Recurring("NKC", 0, 2);
    // Relies on Recurring() putting the note text last in its list.
    empty.back().second = "";
    ASSERT_TRUE(open("N", {{"BSRECRN", Recurring("NKC", 0, 1)}, {"BSRECRN", empty}, {"BSRECRN", Recurring("NKC", 0, 3)}}));
    doc->CleanUpClaimTables(!full);
    // In a close the empty note 2 stays and note 3 keeps its number; in the full clean-up note 2
    // goes and note 3 becomes 2.
    EXPECT_EQ(deletedElsewhere("BSRECRN", recNos[1]), full);
    EXPECT_EQ(stored("BSRECRN", recNos[2], "RE_SEQC"), full ? "2" : "3");
  }
}

// With COB off, the payer-level adjustments (rows 2 and 3), the line adjustment (row 6) and the
// SVD row go although they carry amounts. Payer 2 is not COB data in this sense and stays.
TEST_F(CleanUpClaim, CobSwitchedOffDeletesEveryCobRow) {
  ASSERT_TRUE(open("Y", {{"BSCPAYER", with(Payer("01"), "CP_PAYID", "P1")},
                         {"BSCPAYER", with(Payer("02"), "CP_PAYID", "P2")},
                         {"BSCOB", Cob("CP", 0, 0, 1)},
                         {"BSCOB", Cob("MS", 0, 0, 1)},
                         {"BSLINES", Line(1)},
                         {"BSLINESC", Svd(1, 1)},
                         {"BSCOB", Cob("CL", 1, 1, 1)}}));
  doc->SetCobActive(false);
  doc->CleanUpClaimTables(false);
  for (std::size_t i : {2u, 3u, 6u}) EXPECT_TRUE(deletedElsewhere("BSCOB", recNos[i])) << i;
  EXPECT_TRUE(deletedElsewhere("BSLINESC", recNos[5]));
  EXPECT_FALSE(deletedElsewhere("BSCPAYER", recNos[1]));
}

// The claim starts with a deleted line and with gaps in its numbers: SVD row 2, adjustment 3 and
// note 4 have none before them. A second run that still found something to renumber or delete
// would show up in the write counter or in the bytes of the files.
TEST_F(CleanUpClaim, SecondCleanUpWritesNothing) {
  ASSERT_TRUE(open("Y", {{"BSCPAYER", with(Payer("01"), "CP_PAYID", "P1")},
                         {"BSLINES", Line(1)},
                         {"BSLINES", with(Keyed(2), "L_HCPCS", "*DEL*")},
                         {"BSLINES", Line(3)},
                         {"BSLINESC", Svd(3, 2)},
                         {"BSCOB", Cob("CL", 3, 2, 3)},
                         {"BSRECRN", Recurring("NKC", 0, 4)}}));
  doc->CleanUpClaimTables(false);
  const auto writes = claims::document::ChildRowWrites();
  const auto before = snapshot();
  doc->CleanUpClaimTables(false);
  EXPECT_EQ(claims::document::ChildRowWrites(), writes);
  EXPECT_EQ(snapshot(), before);
}

// The gate is set before the load. The claim has what the clean-up otherwise acts on: a payer with
// no data, a deleted line, a line after it and an empty attachment. Neither mode may change a byte
// of it.
TEST_F(CleanUpClaim, ProtectedClaimIsLeftAsStored) {
  doc->gate.Open(true, false);
  ASSERT_TRUE(open("Y", {{"BSCPAYER", Payer("02")}, {"BSLINES", with(Keyed(1), "L_HCPCS", "*DEL*")},
                         {"BSLINES", Line(3)}, {"BSATTACH", Keyed(3)}}));
  const auto before = snapshot();
  doc->CleanUpClaimTables(false);
  doc->CleanUpClaimTables(true);
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace claims::professional::document

namespace claims::professional::document {
namespace {

using namespace testing_support;

// A claim with only its primary payer: the payer stays as it is, in both
// modes, and a second clean-up writes nothing.
TEST_F(DocumentTest, OnlyThePrimaryPayerStaysAsItIs) {
  core::testing::FieldValues primary = Payer("01");
  primary.push_back({"CP_PAYID", "P1"});
  ASSERT_TRUE(open("N", {{"BSCPAYER", primary}, {"BSLINES", Line(1)}}));
  // Both modes run in turn on the same open claim, the close first, so the full clean-up meets
  // whatever the close left.
  for (bool full : {false, true}) {
    SCOPED_TRACE(full);
    doc->CleanUpClaimTables(!full);
    EXPECT_FALSE(deletedElsewhere("BSCPAYER", recNos[0]));
    EXPECT_EQ(stored("BSCPAYER", recNos[0], "CP_PAYSEQ"), "01");
    EXPECT_EQ(doc->copy.payers[0].recNo, recNos[0]);
    EXPECT_EQ(doc->copy.payers[1].recNo, 0);
  }
  const auto before = snapshot();
  doc->CleanUpClaimTables(false);
  EXPECT_TRUE(snapshot() == before);
}

}  // namespace
}  // namespace claims::professional::document

namespace claims::professional::document {
namespace {

using namespace testing_support;

// The row writers write a row field by field from the handle's buffer while
// the handle holds the row; a row it does not hold is read again first, so
// that another station's value is what the writer compares with.
TEST_F(DocumentTest, RowWritesCompareWithTheRowAsStored) {
  ASSERT_TRUE(open("N", {{"BSLINES", Line(1)}}));
  dbaccess::TCBTable& lines = doc->tables.lines;
  const std::int32_t rec = doc->copy.lines[0].recNo;
  // Every call sets this flag anew: it must turn true for the two changes and back to false for
  // the last call, which has nothing to change.
  bool written = false;
  for (const char* field : {"L_ATT_AMB", "L_ATT_CLI"}) {
    ASSERT_TRUE(claims::document::SetChildRowText(lines, rec, field, "Y", &written));
    EXPECT_TRUE(written) << field;
  }
  EXPECT_EQ(stored("BSLINES", rec, "L_ATT_AMB"), "Y");
  EXPECT_EQ(stored("BSLINES", rec, "L_ATT_CLI"), "Y");

  // The document's handle has to let go of the row here, or the other session could not lock it
  // below.
  lines.Unlock();
  const DATA4 elsewhere = d4open(other, (data + "BSLINES").c_str());
  ASSERT_NE(elsewhere, 0u);
  ASSERT_EQ(d4go(elsewhere, rec), 0);
  ASSERT_EQ(d4lock(elsewhere, rec), 0);
  f4assign(d4field(elsewhere, "L_ATT_AMB"), "N");
  // Puts the new value on disk before the document's handle reads the row again.
  ASSERT_EQ(d4flush(elsewhere), 0);
  d4close(elsewhere);
  // The handle still stands on the record, so its position alone does not tell that its buffer is
  // out of date.
  ASSERT_EQ(lines.RecNo(), rec);
  // The buffer held "Y" from the loop above while the file now holds "N". Comparing with the old
  // buffer would report a write; after a fresh read the values are equal and nothing is written.
  ASSERT_TRUE(claims::document::SetChildRowText(lines, rec, "L_ATT_AMB", "N", &written));
  EXPECT_FALSE(written);
}

}  // namespace
}  // namespace claims::professional::document
