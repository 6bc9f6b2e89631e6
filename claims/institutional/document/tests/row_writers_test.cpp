/*
 * Checks how values typed into controls reach the tables: finding or appending the row behind a
 * control, refusing to append on protected claims, and gathering the claim's status and payer
 * fields into the header. Further tests cover the opposite direction, filling the shown controls,
 * and how control names are turned into table rows. Most tests write rows, call open(), which
 * loads the claim, and then drive the document through its public calls. Stored results are read
 * back by separate handles, so they show what was really written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/rwt_ini_file.h"
#include "edits/program_exit.h"

#include "claims/institutional/document/row_tests.h"
#include "claims/institutional/document/tests/document_fixture.h"

namespace claims::institutional::document {
namespace {

using testing_support::DocumentTest;

// Lives in this file's unnamed namespace, so it does not clash with the constants of the same name
// in the other test files.
constexpr long kClaim = 64;
std::string S(long n) { return std::to_string(n); }

class RowWriters : public DocumentTest {
 protected:
  void open(const core::testing::FieldValues& header = {}) {
    // Rows of child tables that a test wants loaded have to be added before this call, since the
    // load follows directly.
    hdr = addClaim(kClaim, header);
    openDocument(kClaim);
    ASSERT_TRUE(load());
    // Installed after the load, so the counter starts at 0 with the test's own changes.
    doc->startMasterEdit = [this] { ++masterEdits; };
    doc->copy.lines.setLimit(kMaxLines);
  }
  // The live rows of the claim in a table, as "field=value" of one field.
  std::vector<std::string> rows(const char* alias, const char* tag, const char* field) {
    // Works on its own table object, which leaves the record position, tag and scope of the
    // document's tables alone. An entry reads "1:03" for record 1 with value 03.
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.SetTag(tag);
    t.SetScope(S(kClaim), S(kClaim));
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      std::string value = t.FieldAsString(field);
      // Numbers come back padded on the left. For a value of blanks alone the search returns npos,
      // and erase then empties the string.
      value.erase(0, value.find_first_not_of(' '));
      out.push_back(S(t.RecNo()) + ":" + value);
    }
    t.Close();
    return out;
  }
  long hdr = 0;
  int masterEdits = 0;
};

TEST_F(RowWriters, LineRowOfTheShownPageIsAppendedWithItsNumber) {
  open();
  doc->copy.lines.show(*doc->view, doc->guards.load, 8);  // lines 9-16
  ASSERT_TRUE(doc->StoreControlToRow("Revcd3", "L_REVCD(3)", "0450", true));
  EXPECT_EQ(doc->binding.rowIndex, 10);
  const std::int32_t rec = doc->copy.lines[10].recNo;
  ASSERT_NE(rec, 0);
  EXPECT_EQ(stored("BCLINES", rec, "LINE"), "11");
  EXPECT_EQ(stored("BCLINES", rec, "L_REVCD"), "0450");
  EXPECT_EQ(doc->copy.lines[10].revcd, "0450");
  EXPECT_TRUE(lockedElsewhere("BCLINES", rec));
  // One stored value starts the edit of the claim exactly once, even though a row had to be
  // appended for it.
  EXPECT_EQ(masterEdits, 1);
}

TEST_F(RowWriters, LineCasValueAppendsLineSvdAndCasRowsInOrder) {
  open({{"C_COBIND", "Y"}});
  doc->copy.CoverLines(8);
  // The field text names just the CAS row and its type; the service line comes from the current
  // line.
  doc->copy.currentLine = 0;
  ASSERT_TRUE(doc->StoreControlToRow("LineSvdCasAmount1", "CO_AMOUNT(1),CL", "12.50", true));
  EXPECT_EQ(rows("BCLINES", "L_CLAIM", "LINE"), (std::vector<std::string>{"1:1"}));
  EXPECT_EQ(rows("BCLINESC", "LC_CLAIM", "LC_SVDLN"), (std::vector<std::string>{"1:1"}));
  const std::int32_t cas = doc->copy.lines[0].svd[0].cas[0].recNo;
  ASSERT_NE(cas, 0);
  EXPECT_EQ(stored("BCCOB", cas, "CO_TYPE"), "CL");
  EXPECT_EQ(stored("BCCOB", cas, "CO_LNSEQA") + stored("BCCOB", cas, "CO_LNSEQB") + stored("BCCOB", cas, "CO_LNSEQC"),
            "111");
  EXPECT_EQ(stored("BCCOB", cas, "CO_AMOUNT"), "12.50");
  EXPECT_TRUE(LineCasRowHasData(doc->copy, 0, 0, 0));
}

TEST_F(RowWriters, SecondaryAmountFirstAppendsTheSecondPayer) {
  addRow("BCCPAYER", {{"CP_CLAIM", S(kClaim)}, {"CP_PAYSEQ", "01"}});
  open({{"C_COBIND", "Y"}});
  // Gives the second payer places for its amounts before the payer itself has a row.
  CoverRows(doc->copy.payers[1].moa, 3);
  ASSERT_TRUE(doc->StoreControlToRow("ExtMspMoaAmtAmount1", "CO_AMOUNT(1),MS", "7", true));
  const std::int32_t payer = doc->copy.payers[1].recNo;
  ASSERT_NE(payer, 0);
  // The "MS" amount belongs to the second payer, so a payer row numbered "02" has to be made
  // first, with its default in CP_ANSICVT.
  EXPECT_EQ(stored("BCCPAYER", payer, "CP_PAYSEQ"), "02");
  EXPECT_EQ(stored("BCCPAYER", payer, "CP_ANSICVT"), "A");
  const std::int32_t moa = doc->copy.payers[1].moa[0].recNo;
  EXPECT_EQ(stored("BCCOB", moa, "CO_TYPE"), "MS");
  EXPECT_EQ(stored("BCCOB", moa, "CO_LNSEQA") + stored("BCCOB", moa, "CO_LNSEQB"), "00");
}

TEST_F(RowWriters, CodeRowIsSoughtAndAppendedOnlyWhenAllowed) {
  open();
  // The last argument forbids appending. With no such row stored the call fails and the table
  // stays empty.
  EXPECT_FALSE(doc->StoreControlToRow("CondCode3", "CD_CODE(3),C", "", false));
  EXPECT_TRUE(rows("BCCCODES", "CD_CLAIM", "CD_SEQ").empty());
  ASSERT_TRUE(doc->StoreControlToRow("CondCode3", "CD_CODE(3),C", "A2", true));
  const auto stored = rows("BCCCODES", "CD_CLAIM", "CD_SEQ");
  ASSERT_EQ(stored.size(), 1u);
  // The sequence comes from the number of the control, so a lone third condition code is stored as
  // "03" and not moved up to "01".
  EXPECT_EQ(stored[0].substr(stored[0].find(':') + 1), "03");
  // Makes the document forget where the row was, so the next store has to look it up in the table
  // and may not append a second one.
  doc->InvalidateRowMemories();
  ASSERT_TRUE(doc->StoreControlToRow("CondCode3", "CD_CODE(3),C", "A3", true));  // found, not appended again
  EXPECT_EQ(rows("BCCCODES", "CD_CLAIM", "CD_CODE").size(), 1u);
}

class ProtectedClaim : public RowWriters, public ::testing::WithParamInterface<bool> {};

// Over a claim list's table, and open read-only, a missing row is not made.
TEST_P(ProtectedClaim, NeverAppends) {
  open();
  doc->copy.CoverLines(8);
  const bool listTable = GetParam();
  // The parameter picks one of two protections: true marks a claim list's table, false a claim
  // open read-only.
  doc->gate.Open(!listTable, listTable);
  EXPECT_FALSE(doc->StoreControlToRow("Revcd1", "L_REVCD(1)", "0450", true));
  EXPECT_FALSE(doc->StoreControlToRow("CondCode1", "CD_CODE(1),C", "A1", true));
  EXPECT_TRUE(rows("BCLINES", "L_CLAIM", "LINE").empty());
  EXPECT_TRUE(rows("BCCCODES", "CD_CLAIM", "CD_SEQ").empty());
  // A refused store must not start an edit either.
  EXPECT_EQ(masterEdits, 0);
}

INSTANTIATE_TEST_SUITE_P(Open, ProtectedClaim, ::testing::Bool());

TEST(RowTests, DeletedLineHoldsNoDataWhateverItsCharges) {
  LineRow line;
  line.totchgs = 100;
  EXPECT_TRUE(LineHasData(line));
  // The mark in the procedure code outweighs the charges, which are still 100 at this point.
  line.hcpcs = "*DEL*";
  EXPECT_FALSE(LineHasData(line));
  WorkingCopy copy;
  EXPECT_FALSE(SvdRowHasData(copy, 5, 0));  // outside the copy
  EXPECT_FALSE(CobPayerCasRowHasData(copy, 2, 0));
}

struct StatusCase {
  const char* name;
  bool fatal, nonInformational, silent;
  // A fatal error gives "ERF", other errors that are not informational "ERR", and neither of them
  // "CLN".
  const char* status;
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class GatherStatus : public RowWriters, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(GatherStatus, FollowsTheErrorList) {
  const StatusCase& k = GetParam();
  open();
  InstitutionalDocument::GatherInput in;
  in.listHasFatal = k.fatal;
  in.listHasNonInformational = k.nonInformational;
  in.silent = k.silent;
  in.userId = "KAY";
  doc->GatherClaim(in);
  // Writes the header's pending changes out; stored() reads through another handle and would not
  // see them otherwise.
  headerTable.FlushRecord();
  EXPECT_EQ(stored("BCCLAIM", hdr, "STATUS"), k.status);
  EXPECT_EQ(stored("BCCLAIM", hdr, "CLERK"), "KAY");
  EXPECT_EQ(stored("BCCLAIM", hdr, "C_COBIND"), "N");
}

INSTANTIATE_TEST_SUITE_P(Lists, GatherStatus,
                         ::testing::Values(StatusCase{"Clean", false, false, false, "CLN"},
                                           StatusCase{"InformationalOnly", false, false, false, "CLN"},
                                           StatusCase{"InformationalOnlyInARun", false, false, true, "CLN"},
                                           StatusCase{"NonFatal", false, true, false, "ERR"},
                                           StatusCase{"Fatal", true, true, false, "ERF"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(RowWriters, ARunKeepsTheErrorsItFoundWithTheClaim) {
  open();
  InstitutionalDocument::GatherInput in;
  in.silent = true;
  // The list has errors and the run is silent, with both saved and saveEditErrors set; the text
  // then goes into the header's ERROR_CD.
  in.listHasNonInformational = true;
  in.saved = true;
  in.saveEditErrors = true;
  in.errorText = "Type of bill 13 must have three characters.";
  doc->GatherClaim(in);
  headerTable.FlushRecord();
  EXPECT_EQ(stored("BCCLAIM", hdr, "ERROR_CD"), in.errorText);
}

TEST_F(RowWriters, GatherAfterCobSwitchedOffClearsThePayersCobFields) {
  const long p1 = addRow("BCCPAYER", {{"CP_CLAIM", S(kClaim)}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "A"},
                                      {"CP_OREMRK1", "MA01"}, {"CP_ADJDT", "20240301"}});
  const long p2 = addRow("BCCPAYER", {{"CP_CLAIM", S(kClaim)}, {"CP_PAYSEQ", "02"}, {"CP_PAYID", "B"},
                                      {"CP_IREMRK2", "MA02"}});
  open({{"C_COBIND", "Y"}});
  // Switches COB off after the payers were loaded with COB values. The gather has to clear these
  // on both payers but keep the payer ID, which is not a COB field.
  doc->SetClaimCobActive(false);
  doc->GatherClaim({});
  EXPECT_EQ(stored("BCCPAYER", p1, "CP_OREMRK1"), "");
  EXPECT_EQ(stored("BCCPAYER", p1, "CP_ADJDT"), "");
  EXPECT_EQ(stored("BCCPAYER", p1, "CP_PAYID"), "A");
  EXPECT_EQ(stored("BCCPAYER", p2, "CP_IREMRK2"), "");
}

TEST_F(RowWriters, SubmissionPayerSequenceIsTheRowsAfterTheCleanUp) {
  addRow("BCCPAYER", {{"CP_CLAIM", S(kClaim)}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "A"}});
  const long third = addRow("BCCPAYER", {{"CP_CLAIM", S(kClaim)}, {"CP_PAYSEQ", "03"}, {"CP_PAYID", "C"}});
  open();
  InstitutionalDocument::GatherInput in;
  // Slot 2 is zero-based and stands for sequence "03". No "02" exists, so the clean-up renumbers
  // this payer to "02", and the header must take the new number, not the one passed in.
  in.payerSlot = 2;
  in.payerSeq = "03";
  in.payerId = "C";
  doc->GatherClaim(in);
  headerTable.FlushRecord();
  EXPECT_EQ(stored("BCCPAYER", third, "CP_PAYSEQ"), "02");
  EXPECT_EQ(stored("BCCLAIM", hdr, "C_PAYER_S"), "02");
  EXPECT_EQ(stored("BCCLAIM", hdr, "C_PAYER_I"), "C");
}

}  // namespace
}  // namespace claims::institutional::document

namespace claims::institutional::document {
namespace {

TEST_F(RowWriters, ScatterFillsTheShownLinesWithData) {
  addRow("BCLINES", {{"CLAIM", S(kClaim)}, {"LINE", "2"}, {"L_REVCD", "0300"}});
  open();
  std::vector<std::string> filled;
  int cleared = 0, linked = 0;
  // The hooks stand in for the form: fill records the control number joined with the revenue code,
  // clearRow counts.
  doc->copy.lines.hasData = [](const LineRow& l) { return LineHasData(l); };
  doc->copy.lines.fill = [&](framework::FormView&, int k, const LineRow& l) {
    filled.push_back(std::to_string(k) + l.revcd);
  };
  doc->copy.lines.clearRow = [&](framework::FormView&, int) { ++cleared; };
  doc->scatterLinkedControls = [&] {
    // Linked controls are filled while the load counter is up, so that changes they report are not
    // taken for the user's.
    EXPECT_TRUE(doc->guards.load.loading());
    ++linked;
  };
  doc->ScatterClaim();
  // Control 2 and code "0300" joined. The other seven of the eight places on the page have no data
  // and are cleared.
  EXPECT_EQ(filled, (std::vector<std::string>{"20300"}));
  EXPECT_EQ(cleared, 7);
  EXPECT_EQ(linked, 1);
  EXPECT_FALSE(doc->scattering);
}

struct ChangeCase {
  const char* control;
  bool cob;
  // The expected result of ControlChanged.
  bool tabToItself;
};

// The same control can give either answer: CAS units return true with COB on and false with it
// off. The edit starts in both cases.
TEST_F(RowWriters, ChangedControlStartsTheEditAndMovesTheFocus) {
  open();
  const ChangeCase cases[] = {
      {"NonCovChgs3", false, true},       {"LineSvdCasUnits2", true, true}, {"LineSvdCasUnits2", false, false},
      {"ClmNoteNarrative", false, true},  {"LinePwkACN3", false, true},     {"Revcd1", false, false},
      {"FrameUB92CobPayer2.ExtMspCasUnits3", true, true}, {"FrameUB92CobPayer2.ExtMspCasUnits3", false, false},
  };
  for (const ChangeCase& k : cases) {
    doc->SetClaimCobActive(k.cob);
    EXPECT_EQ(doc->ControlChanged(k.control, false), k.tabToItself) << k.control;
  }
  // One edit start for each of the eight cases; the COB switch inside the loop adds none.
  EXPECT_EQ(masterEdits, 8);
  doc->ControlChanged("Revcd1", true);  // a read-only control starts no edit
  EXPECT_EQ(masterEdits, 8);
  {
    // While this scope lives, the document counts as loading and a change is ignored; the counter
    // is back down once the block ends.
    framework::LoadScope loading(doc->guards.load);
    doc->ControlChanged("Revcd1", false);  // the program's own fill
  }
  EXPECT_EQ(masterEdits, 8);
}

}  // namespace
}  // namespace claims::institutional::document

namespace claims::institutional::document {
namespace {

struct BindingCase {
  const char* text;
  // False for a field text without a number in parentheses, such as "NM_LNAME,OOPC"; the row index
  // is then 0.
  bool hasRow;
  int row;
  const char* type;
};

// Payer slot 2's CAS rows shown from 4, claim paperwork from 3, the RNDC
// reference IDs from 8, lines from 9.
TEST_F(RowWriters, BindingsAddTheirGroupsFirstShownRow) {
  // The tops set below count from 0, and the index is top + number - 1. "CO_GRPCD(2),CS" gives 3 +
  // 2 - 1 = 4, while "CP" belongs to the first payer, whose list is not scrolled, and gives 1.
  open();
  CoverRows(doc->copy.payers[1].cas, 9);
  doc->copy.payers[1].cas.show(*doc->view, doc->guards.load, 3);
  doc->copy.lines.show(*doc->view, doc->guards.load, 8);
  doc->claimPaperworkTop = 2;
  // Entry 4 is the RNDC role: "ID_ID(3),RNDC" gives 7 + 3 - 1 = 9, and ATTC, still at top 0, gives
  // 2.
  doc->refIdTops[4] = 7;
  const BindingCase cases[] = {
      {"CO_GRPCD(2),CS", true, 4, "CS"}, {"CO_GRPCD(2),CP", true, 1, "CP"},  {"RE_NRTVA(1),PWC", true, 2, "PWC"},
      {"ID_ID(3),RNDC", true, 9, "RNDC"}, {"ID_ID(3),ATTC", true, 2, "ATTC"}, {"CP_PAYID(3)", true, 2, ""},
      {"CD_CODE(2),O", true, 1, "O"},      {"NM_LNAME,OOPC", false, 0, "OOPC"}, {"L_UNITS(1)", true, 8, ""},
  };
  for (const BindingCase& k : cases) {
    doc->ParseLinkedField("c", k.text);
    EXPECT_EQ(doc->binding.hasRow, k.hasRow) << k.text;
    EXPECT_EQ(doc->binding.rowIndex, k.row) << k.text;
    EXPECT_EQ(doc->binding.typeCode(), k.type) << k.text;
  }
}

}  // namespace
}  // namespace claims::institutional::document

namespace claims::institutional::document {
namespace {

// Thrown by the exit handler in place of ending the process, so the test can catch the exit code
// and go on.
struct ProgramEnded {
  int code;
};

// A stored payer row that cannot be read ends the program: its box, the
// reindex request, exit code 2003. An error an earlier call left behind is
// not taken for this read's.
TEST_F(RowWriters, AStoredPayerRowThatCannotBeReadEndsTheProgram) {
  addRow("BCCPAYER", {{"CP_CLAIM", S(kClaim)}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "A"}});
  addRow("BCCPAYER", {{"CP_CLAIM", S(kClaim)}, {"CP_PAYSEQ", "02"}, {"CP_PAYID", "B"}});
  open();
  c->settings.EnableForcedReindexOnError = true;
  edits::ProgramExitHandler() = [](int code) { throw ProgramEnded{code}; };

  // Plants an old error in the engine before a read that works. The store must succeed without a
  // box, which shows that the read is judged by its own result.
  code4errorCode(doc->tables.payers.EngineHandle(), -120);
  EXPECT_TRUE(doc->StoreControlToRow("PayerId1", "CP_PAYID(1)", "A", false));
  EXPECT_FALSE(said("Primary payer read failed"));

  // Another workstation cuts the file below the second row.
  std::filesystem::path file;
  // Both spellings of the extension are accepted, as file names may be case-sensitive.
  for (const auto& entry : std::filesystem::directory_iterator(data))
    if (entry.path().stem() == "BCCPAYER" && (entry.path().extension() == ".DBF" || entry.path().extension() == ".dbf"))
      file = entry.path();
  ASSERT_FALSE(file.empty());
  const auto size = std::filesystem::file_size(file);
  // The second payer was appended last, so cutting the end of the file damages its row and leaves
  // the first one whole.
  std::filesystem::resize_file(file, size - 10);
  try {
    doc->StoreControlToRow("PayerId2", "CP_PAYID(2)", "B", false);
    // Reached only if the store returned, meaning the failed read did not end the program.
    ADD_FAILURE() << "the program went on";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.code, kPayerReadFailureExitCode);
  }
  // The handler is shared beyond this test, so it is put back before the remaining checks;
  // otherwise a later exit would throw from here.
  edits::ProgramExitHandler() = nullptr;
  EXPECT_TRUE(said("Secondary payer read failed: rc = -"));
  // Read through a new object, so the reindex request must have reached the file itself.
  EXPECT_TRUE(common::TRwtIniFile(c->siteWritePath()).ReadBool("General", "ForceReindexOnError", false));
}

}  // namespace
}  // namespace claims::institutional::document
