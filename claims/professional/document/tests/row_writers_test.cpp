/*
 * Stores single control values through StoreControlToRow and then looks in three places: the
 * stored tables, the record numbers in the document's working copy, and the locks another user
 * would meet. Each test opens a claim from a list of rows, and recNos holds their record numbers
 * in that order. A linked name gives its row number in brackets and its row type after a comma; a
 * line field without a number goes to currentLine.
 */
#include <gtest/gtest.h>

#include <string>

#include "claims/document/payer_read_failure.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "common/rwt_ini_file.h"
#include "edits/program_exit.h"

namespace claims::professional::document {
namespace {

using namespace testing_support;

class RowWriters : public DocumentTest {
 protected:
  Rows eightLines() {
    Rows rows;
    for (long l = 1; l <= 8; ++l) rows.push_back({"BSLINES", Line(l)});
    return rows;
  }
};

// A line's companion rows come with the first value that holds data, each
// keyed and locked; values without data stored before it go into it first.
TEST_F(RowWriters, StoreOnANewLineAppendsTheLineAloneAndACompanionWithItsFirstData) {
  for (bool cmn : {false, true}) {
    SCOPED_TRACE(cmn);
    // The framework runs these two once per test, so a loop that needs fresh tables calls them
    // itself. recNos is emptied along with them, so that it holds only the rows of the claim
    // opened next.
    TearDown();
    SetUp();
    recNos.clear();
    c->settings.Enable1500CmnAttachmentSupport = cmn;
    ASSERT_TRUE(open("N", eightLines()));
    ASSERT_TRUE(doc->StoreControlToRow("edHcpcs9", "L_HCPCS(9)", "99214", true));
    // A reference into the line list, so the checks below see what later stores change in the
    // entry. It holds only while the list does not grow.
    const LineRecord& l = doc->copy.lines[8];
    ASSERT_GT(l.recNo, 0);
    EXPECT_EQ(stored("BSLINES", l.recNo, "LINE"), "9");
    EXPECT_EQ(stored("BSLINES", l.recNo, "L_HCPCS"), "99214");
    EXPECT_TRUE(lockedElsewhere("BSLINES", l.recNo));
    for (const char* table : {"BSLINESA", "BSATTACH", "BSATTCHD"}) EXPECT_EQ(count(table), 0) << table;
    doc->currentLine = 8;
    // A zero in a number field and an empty text are both accepted without being data: no row is
    // made, and the texts wait in the line entry.
    ASSERT_TRUE(doc->StoreControlToRow("SalesTax", "LA_SALETAX", "0", false));
    ASSERT_TRUE(doc->StoreControlToRow("LineProcDesc", "LA_PROCDSC", "", false));
    EXPECT_EQ(count("BSLINESA"), 0);
    EXPECT_EQ(l.extRecNo, -1);
    ASSERT_TRUE(doc->StoreControlToRow("LineNdcCode", "LA_NDCODE", "N4", false));
    ASSERT_GT(l.extRecNo, 0);
    EXPECT_EQ(count("BSLINESA"), 1);
    EXPECT_EQ(stored("BSLINESA", l.extRecNo, "CLAIM"), S(kClaim));
    EXPECT_EQ(stored("BSLINESA", l.extRecNo, "LINE"), "9");
    EXPECT_EQ(stored("BSLINESA", l.extRecNo, "LA_NDCODE"), "N4");
    EXPECT_EQ(stored("BSLINESA", l.extRecNo, "LA_SALETAX"), "0.00");  // as a row made at once holds it
    EXPECT_EQ(l.ext.Get("LA_NDCODE"), "N4");
    EXPECT_TRUE(lockedElsewhere("BSLINESA", l.extRecNo));
    ASSERT_TRUE(doc->StoreControlToRow("edClia", "A_CLIAIDNO", "12D3456789", false));
    ASSERT_GT(l.attachRecNo, 0);
    EXPECT_EQ(stored("BSATTACH", l.attachRecNo, "LINE"), "9");
    EXPECT_EQ(stored("BSATTACH", l.attachRecNo, "A_ANSICVT"), "A");
    EXPECT_EQ(stored("BSATTACH", l.attachRecNo, "A_CLIAIDNO"), "12D3456789");
    EXPECT_TRUE(lockedElsewhere("BSATTACH", l.attachRecNo));
    if (cmn) {
      ASSERT_TRUE(doc->StoreControlToRow("edCmnType", "D_CMNTYPE", "02", false));
      ASSERT_GT(l.cmnRecNo, 0);
      EXPECT_EQ(stored("BSATTCHD", l.cmnRecNo, "D_ANSICVT"), "A");
      EXPECT_EQ(stored("BSATTCHD", l.cmnRecNo, "D_CMNTYPE"), "02");
      EXPECT_TRUE(lockedElsewhere("BSATTCHD", l.cmnRecNo));
    } else {
      EXPECT_EQ(l.cmnRecNo, -1);
      EXPECT_EQ(count("BSATTCHD"), 0);
    }
  }
}

TEST_F(RowWriters, AnExistingLineKeepsItsCompanionAndGetsNoNewOne) {
  ASSERT_TRUE(open("N", {{"BSLINES", Line(1)}, {"BSLINESA", Keyed(1)}}));
  ASSERT_TRUE(doc->StoreControlToRow("edHcpcs1", "L_HCPCS(1)", "99215", false));
  const LineRecord& l = doc->copy.lines[0];
  EXPECT_EQ(l.extRecNo, recNos[1]);  // kept, not appended again
  EXPECT_EQ(l.attachRecNo, -1);
  EXPECT_EQ(count("BSLINESA"), 1);
  EXPECT_EQ(count("BSATTACH"), 0);
  // The store before already reached this row, so storing into it again must not move the table at
  // all.
  doc->tables.lines.ResetEngineMoves();
  ASSERT_TRUE(doc->StoreControlToRow("edHcpcs1", "L_HCPCS(1)", "99211", false));
  EXPECT_EQ(doc->tables.lines.EngineMoves(), 0u);
  EXPECT_EQ(stored("BSLINES", l.recNo, "L_HCPCS"), "99211");
}

// What a rule reads of a line's companion is that line's: a line without a
// row reads blank with its own keys, never the row of the line before.
TEST_F(RowWriters, ALineWithoutACompanionRowReadsItBlank) {
  ASSERT_TRUE(open("N", {{"BSLINES", Line(1)}, {"BSLINESA", {{"CLAIM", S(kClaim)}, {"LINE", "1"}, {"LA_NDCODE", "N1"}}},
                         {"BSLINES", Line(2)}}));
  ASSERT_TRUE(doc->StoreControlToRow("edHcpcs1", "L_HCPCS(1)", "99215", false));
  EXPECT_EQ(doc->tables.lineExt.FieldAsString("LA_NDCODE"), "N1");
  ASSERT_TRUE(doc->StoreControlToRow("edHcpcs2", "L_HCPCS(2)", "99215", false));
  EXPECT_EQ(doc->tables.lineExt.FieldAsString("LA_NDCODE"), "");
  EXPECT_EQ(doc->tables.lineExt.FieldAsInteger("LINE"), 2);
  EXPECT_EQ(doc->tables.lineExt.FieldAsInteger("CLAIM"), kClaim);
  EXPECT_EQ(count("BSLINESA"), 1);
  EXPECT_EQ(stored("BSLINESA", recNos[1], "LA_NDCODE"), "N1");
}

TEST_F(RowWriters, SecondaryCasWithoutPayerTwoAppendsThePayerFirst) {
  ASSERT_TRUE(open("Y", {{"BSCPAYER", Payer("01")}}));
  // Payer 2 has no row yet, but its CAS list is grown to three entries here, so that row 2 of the
  // linked name has cas[1] to keep its record number in.
  CoverRows(doc->copy.payers[1].cas, 3);
  ASSERT_TRUE(doc->StoreControlToRow("edCasAmt", "CO_AMOUNT(2),CS", "12.50", true));
  const PayerRecord& p = doc->copy.payers[1];
  ASSERT_GT(p.recNo, 0);
  EXPECT_EQ(stored("BSCPAYER", p.recNo, "CP_PAYSEQ"), "02");
  EXPECT_EQ(stored("BSCPAYER", p.recNo, "CP_ANSICVT"), "A");
  const std::int32_t cas = p.cas[1].recNo;
  ASSERT_GT(cas, 0);
  EXPECT_GT(cas, 0);
  const std::pair<const char*, const char*> keys[] = {
      {"CO_TYPE", "CS"}, {"CO_LNSEQA", "0"}, {"CO_LNSEQB", "0"}, {"CO_LNSEQC", "2"}, {"CO_AMOUNT", "12.50"}};
  for (const auto& [field, value] : keys) EXPECT_EQ(stored("BSCOB", cas, field), value) << field;
  EXPECT_TRUE(lockedElsewhere("BSCPAYER", p.recNo));
  EXPECT_TRUE(lockedElsewhere("BSCOB", cas));
}

TEST_F(RowWriters, RowsBeyondTheirLimitsAreRefusedSilently) {
  ASSERT_TRUE(open("N", {{"BSLINES", Line(1)}}));
  const std::size_t shown = ui.texts().size();
  struct Case {
    const char* linked;
  };
  // Each of these names a row past the last place of its type. For REFC that place is 7: 8 is
  // refused here, and the store after the loop shows 7 accepted.
  for (const char* linked : {"ID_ID(8),REFC", "RE_NRTVA(11),PWC", "ID_ID(22),RNDL", "RE_NRTVA(36),TSC"}) {
    EXPECT_FALSE(doc->StoreControlToRow("ed", linked, "X", true)) << linked;
  }
  EXPECT_EQ(ui.texts().size(), shown);
  EXPECT_EQ(count("BSRECID"), 0);
  EXPECT_EQ(count("BSRECRN"), 0);
  ASSERT_TRUE(doc->StoreControlToRow("ed", "ID_ID(7),REFC", "X", true));
  EXPECT_EQ(stored("BSRECID", doc->copy.claimRefIds[0][6].recNo, "ID_SEQC"), "7");
}

TEST_F(RowWriters, ProtectedClaimGetsNothingAppendedAndItsTablesStayAsTheyWere) {
  for (bool listTable : {false, true}) {
    SCOPED_TRACE(listTable);
    TearDown();
    SetUp();
    recNos.clear();
    // The two passes swap the gate's two flags, and the claim has to stay unchanged in both.
    doc->gate.Open(!listTable, listTable);
    ASSERT_TRUE(open("N", {{"BSLINES", Line(1)}}));
    const auto before = snapshot();
    EXPECT_FALSE(doc->StoreControlToRow("edHcpcs1", "L_HCPCS(1)", "99215", true));
    EXPECT_FALSE(doc->StoreControlToRow("edHcpcs2", "L_HCPCS(2)", "99215", true));
    EXPECT_FALSE(doc->StoreControlToRow("ed", "ID_ID(1),REFC", "X", true));
    doc->currentLine = 0;
    EXPECT_FALSE(doc->StoreControlToRow("ed", "NM_LNAME,ORDL", "DOE", true));
    // The line shows with empty companions.
    EXPECT_EQ(doc->copy.lines[0].extRecNo, -1);
    EXPECT_EQ(doc->copy.lines[0].attachRecNo, -1);
    // The tables are closed before the second snapshot, so that a change still held in memory
    // would reach the files and be caught.
    doc->tables.Close(false);
    headerTable.Close();
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(RowWriters, AppendedRowWhoseLockFailsBelongsToNoElement) {
  ASSERT_TRUE(open("N", {{"BSLINES", Line(1)}}));
  doc->rowLock = [](DATA4, long) { return -50; };
  const std::size_t shown = ui.texts().size();
  EXPECT_FALSE(doc->StoreControlToRow("edHcpcs2", "L_HCPCS(2)", "99215", true));
  EXPECT_EQ(doc->copy.lines[1].recNo, 0);
  ASSERT_EQ(ui.texts().size(), shown + 1);
  EXPECT_NE(ui.texts().back().find("Claim lines lock failed (position) ... rc = -50 ["), std::string::npos) << ui.texts().back();
  EXPECT_EQ(count("BSLINES"), 2);  // the row stays, keyed, but no value goes into it
  EXPECT_EQ(stored("BSLINES", 2, "L_HCPCS"), "");
}

// Thrown by the exit handler in place of ending the process, so that the test gets control back
// together with the exit code.
struct ProgramEnded {
  int code;
};

// A stored payer row that cannot be read ends the program: its box, the
// reindex request, exit code 2003. An error an earlier call left behind is
// not taken for this read's, and a row deleted meanwhile is only not found.
TEST_F(RowWriters, AStoredPayerRowThatCannotBeReadEndsTheProgram) {
  ASSERT_TRUE(open("N", {{"BSCPAYER", Payer("01")}, {"BSCPAYER", Payer("02")}}));
  c->settings.EnableForcedReindexOnError = true;
  // The handler is shared by the whole program, so it is taken out again further down; left in
  // place it would throw into later tests.
  edits::ProgramExitHandler() = [](int code) { throw ProgramEnded{code}; };
  code4errorCode(doc->tables.payers.EngineHandle(), -120);
  EXPECT_TRUE(doc->StoreControlToRow("PayerId1", "CP_PAYID(1)", "A", false));
  const std::size_t shown = ui.texts().size();

  // A payer row that is no longer there is not found: nothing stored, the program goes on.
  {
    dbaccess::TCBTable& payers = doc->tables.payers;
    // Stores remember the row they stand on. Once the row is deleted those memories are dropped,
    // so that the next store has to look for it again and finds it gone.
    payers.Go(recNos[1]);
    d4delete(payers.DataHandle());
    payers.FlushRecord();
    doc->InvalidateRowMemories();
    EXPECT_FALSE(doc->StoreControlToRow("PayerId2", "CP_PAYID(2)", "B", false));
    EXPECT_EQ(ui.texts().size(), shown);
    // The row is brought back, so that the failure tested next comes from the file and not from
    // the deletion mark.
    payers.Go(recNos[1]);
    d4recall(payers.DataHandle());
    payers.FlushRecord();
    doc->InvalidateRowMemories();
  }

  // Another workstation cuts the file below the second row.
  std::filesystem::path file;
  for (const auto& entry : std::filesystem::directory_iterator(data))
    if (entry.path().stem() == "BSCPAYER" && (entry.path().extension() == ".DBF" || entry.path().extension() == ".dbf"))
      file = entry.path();
  ASSERT_FALSE(file.empty());
  // Ten bytes off the end leave the last row incomplete and the first one whole, so reading the
  // second comes up short.
  std::filesystem::resize_file(file, std::filesystem::file_size(file) - 10);
  try {
    doc->StoreControlToRow("PayerId2", "CP_PAYID(2)", "B", false);
    ADD_FAILURE() << "the program went on";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.code, claims::document::kPayerReadFailureExitCode);
  }
  edits::ProgramExitHandler() = nullptr;
  ASSERT_EQ(ui.texts().size(), shown + 1);
  EXPECT_EQ(ui.texts().back().rfind("Secondary payer read failed: rc = -", 0), 0u);
  // The default is false, so this passes only if ending the program wrote the request into the
  // site's file.
  EXPECT_TRUE(common::TRwtIniFile(c->siteWritePath()).ReadBool("General", "ForceReindexOnError", false));
}

}  // namespace
}  // namespace claims::professional::document
