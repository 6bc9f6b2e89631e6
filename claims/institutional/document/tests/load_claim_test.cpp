/*
 * Checks what loading one claim does with its header and child rows: which are accepted, where
 * they land in the working copy, which messages appear and which records end up locked. A test
 * writes rows through the fixture, opens the document on the claim, calls load(), then inspects
 * doc->copy and reads the tables through another handle. Rows must be written before load(), which
 * fills the copy and takes the locks. Failures are staged with out-of-range numbers, a lock held
 * by another handle, or a replaced rowLock function.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "claims/institutional/document/tests/document_fixture.h"
#include "platform/delphi/date_time.h"

namespace claims::institutional::document {
namespace {

using core::testing::FieldValues;
using testing_support::DocumentTest;

// The expected messages and several rows below spell this number out as "77" or "78", so a change
// here has to be carried into those literals too.
constexpr long kClaim = 77;

// The line number is the stored one, counted from 1; the load places it at index line - 1 of
// copy.lines. The charge of 12.5 is what the placement test later expects back in totchgs.
FieldValues Line(int line, const char* revcd = "0250") {
  return {{"CLAIM", std::to_string(kClaim)}, {"LINE", std::to_string(line)}, {"L_REVCD", revcd}, {"L_TOTCHGS", "12.5"}};
}
FieldValues Payer(const char* seq) { return {{"CP_CLAIM", std::to_string(kClaim)}, {"CP_PAYSEQ", seq}}; }
// Ties an SVD row to its service line by number alone, so a test can name a line that has no
// BCLINES row and provoke the refusal.
FieldValues Svd(int line, int svd) {
  return {{"LC_CLAIM", std::to_string(kClaim)}, {"LC_LINE", std::to_string(line)}, {"LC_SVDLN", std::to_string(svd)},
          {"LC_PAIDAMT", "3"}};
}
// For type "CL" the three numbers are service line, SVD row and CAS row. Payer-level types pass 0
// for the first two and number their row in the third.
FieldValues Cob(const char* type, int a, int b, int c) {
  return {{"CO_CLAIM", std::to_string(kClaim)}, {"CO_TYPE", type}, {"CO_LNSEQA", std::to_string(a)},
          {"CO_LNSEQB", std::to_string(b)}, {"CO_LNSEQC", std::to_string(c)}, {"CO_AMOUNT", "1"}};
}

class LoadClaim : public DocumentTest {};

TEST_F(LoadClaim, ClaimWithoutChildRowsLoads) {
  addClaim(kClaim);
  openDocument(kClaim);
  EXPECT_TRUE(load());
  EXPECT_EQ(doc->copy.lines.size(), 0);
  for (const PayerSlot& p : doc->copy.payers) EXPECT_EQ(p.recNo, 0);
  EXPECT_TRUE(ui.texts().empty());
  EXPECT_FALSE(doc->loading);
}

TEST_F(LoadClaim, MissingHeaderRefusesTheClaim) {
  addClaim(kClaim);
  openDocument(kClaim);
  // The header table stays positioned on claim 77 while the document asks for 78, so the message
  // has to carry the number that was asked for.
  doc->claim = kClaim + 1;
  EXPECT_FALSE(load());
  EXPECT_TRUE(said("Unable to locate claim record [78]."));
}

// Each case: the rows of the claim (C_COBIND, extra rows), whether it opens,
// and the message it shows ("" none).
struct LoadCase {
  const char* name;
  const char* cob;
  std::vector<std::pair<const char*, FieldValues>> rows;
  // Independent of message: a claim may open and still show a box, as with a payer row whose
  // sequence is "04".
  bool opens;
  const char* message;
};

// GoogleTest finds this by argument lookup and prints the case name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadClaimCases : public LoadClaim, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadClaimCases, OpensOrRefuses) {
  const LoadCase& k = GetParam();
  addClaim(kClaim, {{"C_COBIND", k.cob}});
  addRow("BCCPAYER", Payer("01"));
  addRow("BCLINES", Line(1));
  for (const auto& [table, values] : k.rows) addRow(table, values);
  openDocument(kClaim);
  // Set above the row number used by PayerCas31, so that case shows row 31 being refused even with
  // the setting at 40.
  c->settings.MaxPayerCasLineCountUB92 = 40;
  EXPECT_EQ(load(), k.opens);
  if (*k.message) {
    // Exactly one box is required, so a load that repeated its message for the same bad row would
    // fail here as well.
    EXPECT_EQ(saidCount(k.message), 1) << k.message;
  } else {
    EXPECT_TRUE(ui.texts().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LoadClaimCases,
    ::testing::Values(
        LoadCase{"Line1000", "N", {{"BCLINES", Line(1000)}}, true, ""},
        LoadCase{"Line1001", "N", {{"BCLINES", Line(1001)}}, false,
                 "An invalid claim line number has been found. [Claim: 77 ; Line: 1001]."},
        LoadCase{"Line0", "N", {{"BCLINES", Line(0)}}, false,
                 "An invalid claim line number has been found. [Claim: 77 ; Line: 0]."},
        LoadCase{"SvdOnMissingLine", "Y", {{"BCLINESC", Svd(2, 1)}}, false,
                 "An invalid claim line-level SVD COB record has been found. [Claim: 77 ; Line: 2 ; SVD Line: 1]."},
        LoadCase{"Svd26", "Y", {{"BCLINESC", Svd(1, 26)}}, false,
                 "An invalid claim line-level SVD COB record has been found. [Claim: 77 ; Line: 1 ; SVD Line: 26]."},
        LoadCase{"Svd25", "Y", {{"BCLINESC", Svd(1, 25)}}, true, ""},
        LoadCase{"SvdRowsIgnoredWithoutCob", "N", {{"BCLINESC", Svd(2, 1)}, {"BCLINESC", Svd(1, 26)}}, true, ""},
        LoadCase{"PayerCas31", "Y", {{"BCCOB", Cob("CP", 0, 0, 31)}}, false,
                 "An invalid payer-level CAS COB record has been found. [Claim: 77 ; Type: CP ; Line: 31]."},
        LoadCase{"PayerMoa50", "Y", {{"BCCOB", Cob("MP", 0, 0, 50)}}, true, ""},
        LoadCase{"SecondaryCasWithoutPayer2", "Y", {{"BCCOB", Cob("CS", 0, 0, 1)}}, false,
                 "An invalid payer-level CAS COB record has been found. [Claim: 77 ; Type: CS ; Line: 1]."},
        LoadCase{"UnknownCobType", "Y", {{"BCCOB", Cob("XX", 0, 0, 1)}}, false,
                 "An invalid payer-level CAS COB record has been found. [Claim: 77 ; Type: XX ; Line: 1]."},
        LoadCase{"LineCasOnMissingSvd", "Y", {{"BCCOB", Cob("CL", 1, 1, 1)}}, false,
                 "An invalid SVD line-level CAS COB record has been found. [Claim: 77 ; Line: 1 ; SVD Line: 1 ; "
                 "CAS Line: 1]."},
        LoadCase{"LineCas594", "Y", {{"BCLINESC", Svd(1, 1)}, {"BCCOB", Cob("CL", 1, 1, 594)}}, true, ""},
        LoadCase{"PayerSeq04", "N", {{"BCCPAYER", Payer("04")}}, true,
                 "Invalid claim payer record (update) ... PAYSEQ = '04'"},
        LoadCase{"UnknownNameRole", "N",
                 {{"BCRECNM", {{"NM_CLAIM", "77"}, {"NM_TYPE", "ATTC"}, {"NM_LNAME", "X"}}}}, true,
                 "Invalid recurring name record (update) ... NM_TYPE = 'ATTC'"},
        LoadCase{"LineNameOnMissingLine", "N",
                 {{"BCRECNM", {{"NM_CLAIM", "77"}, {"NM_TYPE", "RNDL"}, {"NM_SEQB", "3"}}}}, false,
                 "An invalid line-level recurring Name line number has been found. [Claim: 77 ; Line: 3]."},
        LoadCase{"UnknownRefIdRoleIsSkipped", "N",
                 {{"BCRECID", {{"ID_CLAIM", "77"}, {"ID_TYPE", "ZZZZ"}, {"ID_SEQC", "99"}}}}, true, ""},
        LoadCase{"ClaimRefIdRow8", "N",
                 {{"BCRECID", {{"ID_CLAIM", "77"}, {"ID_TYPE", "ATTC"}, {"ID_SEQC", "8"}}}}, false,
                 "An invalid claim-level recurring Ref ID line number has been found. [Claim: 77 ; Ref ID Line: 8]."},
        LoadCase{"LineRefIdRow22", "N",
                 {{"BCRECID", {{"ID_CLAIM", "77"}, {"ID_TYPE", "OPRL"}, {"ID_SEQB", "1"}, {"ID_SEQC", "22"}}}},
                 false,
                 "An invalid line-level recurring Ref ID line number has been found. [Claim: 77 ; Line: 1 ; Ref ID "
                 "Line: 22]."},
        LoadCase{"ClaimPaperwork11", "N",
                 {{"BCRECRN", {{"RE_CLAIM", "77"}, {"RE_TYPE", "PWC"}, {"RE_SEQC", "11"}}}}, false,
                 "An invalid claim-level PWK line number has been found. [Claim: 77 ; Line: 11]."},
        LoadCase{"LinePaperworkOnMissingLine", "N",
                 {{"BCRECRN", {{"RE_CLAIM", "77"}, {"RE_TYPE", "PWL"}, {"RE_SEQB", "2"}, {"RE_SEQC", "1"}}}}, false,
                 "An invalid line-level PWK line number has been found. [Claim: 77 ; Service Line: 2 ; Line: 1]."},
        LoadCase{"Note21", "N", {{"BCRECRN", {{"RE_CLAIM", "77"}, {"RE_TYPE", "NKC"}, {"RE_SEQC", "21"}}}}, false,
                 "An invalid claim-level NTE/K3 line number has been found. [Claim: 77 ; Line: 21]."},
        LoadCase{"OtherRecurringTypeLeftAlone", "N",
                 {{"BCRECRN", {{"RE_CLAIM", "77"}, {"RE_TYPE", "XYZ"}, {"RE_SEQC", "99"}}}}, true, ""}),
    [](const ::testing::TestParamInfo<LoadCase>& i) { return std::string(i.param.name); });

TEST_F(LoadClaim, RowsGoToTheirPlacesAndAreLocked) {
  addClaim(kClaim, {{"C_COBIND", "Y"}, {"C_PAYER_S", "02"}, {"MEDIA", "E"}});
  const long p1 = addRow("BCCPAYER", Payer("01"));
  const long first2 = addRow("BCCPAYER", Payer("02"));
  // A second row for sequence "02". The later one takes the payer slot, yet both are expected to
  // be locked further down.
  const long later2 = addRow("BCCPAYER", Payer("02"));
  const long bad = addRow("BCCPAYER", Payer("04"));
  const long l3 = addRow("BCLINES", Line(3, "0450"));
  const long l1 = addRow("BCLINES", Line(1));
  const long svd = addRow("BCLINESC", Svd(3, 2));
  const long cas = addRow("BCCOB", Cob("CL", 3, 2, 4));
  const long ms = addRow("BCCOB", Cob("MS", 0, 0, 5));
  const long code = addRow("BCCCODES", {{"CD_CLAIM", "77"}, {"CD_TYPE", "C"}, {"CD_SEQ", "01"}, {"CD_CODE", "A1"}});
  const long pwl = addRow("BCRECRN", {{"RE_CLAIM", "77"}, {"RE_TYPE", "PWL"}, {"RE_SEQB", "3"}, {"RE_SEQC", "2"},
                                      {"RE_NRTVA", "ACN"}});
  const long note = addRow("BCRECRN", {{"RE_CLAIM", "77"}, {"RE_TYPE", "NKC"}, {"RE_SEQC", "20"}});
  const long name = addRow("BCRECNM", {{"NM_CLAIM", "77"}, {"NM_TYPE", "REFC"}, {"NM_LNAME", "Wells"}});
  const long lineId = addRow("BCRECID", {{"ID_CLAIM", "77"}, {"ID_TYPE", "RNDL"}, {"ID_SEQB", "1"},
                                         {"ID_SEQC", "21"}, {"ID_ID", "9"}});
  openDocument(kClaim);
  ASSERT_TRUE(load());
  const WorkingCopy& w = doc->copy;
  EXPECT_EQ(w.payers[0].recNo, p1);
  EXPECT_EQ(w.payers[1].recNo, later2);
  EXPECT_EQ(doc->remembered.payerSeq, "02");
  EXPECT_EQ(doc->remembered.media, "E");
  // The highest stored line is 3, but the copy holds eight places, so lines without a row exist as
  // empty entries with recNo 0.
  ASSERT_EQ(w.lines.size(), 8);
  EXPECT_EQ(w.lines[0].recNo, l1);
  EXPECT_EQ(w.lines[1].recNo, 0);
  EXPECT_EQ(w.lines[2].recNo, l3);
  EXPECT_EQ(w.lines[2].revcd, "0450");
  EXPECT_EQ(w.lines[2].rememberedRevcd, "0450");
  EXPECT_DOUBLE_EQ(w.lines[2].totchgs, 12.5);
  // SVD row 2 fits in the three places a line starts with, so nothing grows here. Its CAS list
  // does have to grow, since row 4 exceeds three.
  EXPECT_EQ(w.lines[2].svd.size(), 3);
  EXPECT_EQ(w.lines[2].svd[1].recNo, svd);
  EXPECT_DOUBLE_EQ(w.lines[2].svd[1].paidamt, 3);
  EXPECT_EQ(w.lines[2].svd[1].cas.size(), 6);  // grown by three to cover row 4
  EXPECT_EQ(w.lines[2].svd[1].cas[3].recNo, cas);
  // "MS" amounts belong to the second payer, hence payers[1]; stored row 5 becomes index 4.
  EXPECT_EQ(w.payers[1].moa[4].recNo, ms);
  EXPECT_EQ(w.lines[2].paperwork[1].recNo, pwl);
  EXPECT_EQ(w.lines[2].paperwork[1].controlNo, "ACN");
  EXPECT_EQ(w.notes[19].recNo, note);
  EXPECT_EQ(w.claimNames[2].last, "Wells");
  EXPECT_EQ(w.lines[0].refIds[2][20].recNo, lineId);
  EXPECT_TRUE(doc->cobActive);
  EXPECT_TRUE(doc->cobUsed);
  EXPECT_EQ(doc->tables.codes.GetTagName(), "BY_TYPESEQ");

  // Locks are checked through another handle, for rows that reached the copy and also for first2,
  // which lost its slot to the later row.
  for (const auto& [alias, rec] : std::vector<std::pair<const char*, long>>{
           {"BCCPAYER", p1}, {"BCCPAYER", first2}, {"BCCPAYER", later2}, {"BCLINES", l1}, {"BCLINES", l3},
           {"BCLINESC", svd}, {"BCCOB", cas}, {"BCCOB", ms}, {"BCCCODES", code}, {"BCRECRN", pwl},
           {"BCRECRN", note}, {"BCRECNM", name}, {"BCRECID", lineId}})
    EXPECT_TRUE(lockedElsewhere(alias, rec)) << alias << " " << rec;
  // The rejected payer row is reported once and left free, so another workstation can still lock
  // it.
  EXPECT_FALSE(lockedElsewhere("BCCPAYER", bad));
  EXPECT_EQ(saidCount("Invalid claim payer record (update) ... PAYSEQ = '04'"), 1);
}

// With C_COBIND "N" the SVD and CAS rows exist in the tables but are neither copied nor locked, so
// another workstation may still take them.
TEST_F(LoadClaim, WithoutCobTheCobRowsStayUnlocked) {
  addClaim(kClaim, {{"C_COBIND", "N"}});
  addRow("BCLINES", Line(1));
  const long svd = addRow("BCLINESC", Svd(1, 1));
  const long cas = addRow("BCCOB", Cob("CL", 1, 1, 1));
  openDocument(kClaim);
  ASSERT_TRUE(load());
  EXPECT_EQ(doc->copy.lines[0].svd[0].recNo, 0);
  EXPECT_FALSE(lockedElsewhere("BCLINESC", svd));
  EXPECT_FALSE(lockedElsewhere("BCCOB", cas));
  EXPECT_FALSE(doc->cobUsed);
}

TEST_F(LoadClaim, LockHeldElsewhereRefusesAndKeepsEarlierLocksUntilRelease) {
  addClaim(kClaim);
  const long payer = addRow("BCCPAYER", Payer("01"));
  const long line = addRow("BCLINES", Line(1));
  // The lock is taken through the second engine instance, so the document meets it as it would
  // meet one held by another workstation.
  const DATA4 held = d4open(other, (data + "BCLINES").c_str());
  ASSERT_EQ(d4lock(held, line), 0);
  openDocument(kClaim);
  EXPECT_FALSE(load());
  EXPECT_TRUE(said("Claim lines lock failed (update) ... rc = -50 ["));
  // The refused lock must leave the document's engine with an error code of 0, so that it is not
  // mistaken for the failure of a later call.
  EXPECT_EQ(code4errorCode(doc->tables.lines.EngineHandle(), -5), 0);
  // The payer row was locked before the lines were reached. The failed load does not give that
  // lock back; closing the tables does, as the last check shows.
  d4close(held);
  EXPECT_TRUE(lockedElsewhere("BCCPAYER", payer));
  doc->tables.Close(false);
  EXPECT_FALSE(lockedElsewhere("BCCPAYER", payer));
}

TEST_F(LoadClaim, EveryTableHasItsLockPrefix) {
  // Pointers to members let one loop pick the table to fail by name, together with the message
  // prefix expected for it.
  const std::vector<std::pair<dbaccess::TCBTable ClaimTables::*, std::string>> prefixes = {
      {&ClaimTables::payers, "Claim payer lock failed (update) ... "},
      {&ClaimTables::codes, "Claim codes lock failed (update) ... "},
      {&ClaimTables::lineCob, "Claim SVD lines lock failed (update) ... "},
      {&ClaimTables::cob, "Claim CAS COB lines record lock failed (update) ... "},
      {&ClaimTables::names, "Claim-level recurring Name lock failed (update) ... "},
      {&ClaimTables::refIds, "Line-level recurring Ref ID lines lock failed (update) ... "},
  };
  // C_COBIND has to be "Y", otherwise the SVD and CAS rows would never be locked and their two
  // prefixes could not appear.
  addClaim(kClaim, {{"C_COBIND", "Y"}});
  // Every table in the list needs at least one row of the claim, since the lock function runs per
  // row. The reference ID is of a line-level role, matching the line-level wording of its prefix.
  addRow("BCCPAYER", Payer("01"));
  addRow("BCLINES", Line(1));
  addRow("BCCCODES", {{"CD_CLAIM", "77"}, {"CD_TYPE", "V"}, {"CD_SEQ", "01"}});
  addRow("BCLINESC", Svd(1, 1));
  addRow("BCCOB", Cob("CP", 0, 0, 1));
  addRow("BCRECNM", {{"NM_CLAIM", "77"}, {"NM_TYPE", "OOPC"}});
  addRow("BCRECID", {{"ID_CLAIM", "77"}, {"ID_TYPE", "REFL"}, {"ID_SEQB", "1"}, {"ID_SEQC", "1"}});
  openDocument(kClaim);
  for (const auto& [table, prefix] : prefixes) {
    // Drops the locks and boxes of the previous round, so the message found afterwards comes from
    // this table's failure.
    doc->tables.Close(false);
    ui.clear();
    doc->tables.Open();
    doc->copy.Reset();
    // Taken after Open(), because the handle has to be that of the table as it is now open; one
    // from an earlier round would match nothing.
    const DATA4 failing = (doc->tables.*table).DataHandle();
    // Fails for the chosen table and passes other tables on to the real lock, so the load gets as
    // far as that table before it stops.
    doc->rowLock = [failing](DATA4 d, long rec) { return d == failing ? e4lock : d4lock(d, rec); };
    EXPECT_FALSE(load()) << prefix;
    EXPECT_TRUE(said(prefix + "rc = -50 [")) << prefix;
  }
}

}  // namespace
}  // namespace claims::institutional::document

namespace claims::institutional::document {
namespace {

// The parameter is the read-only flag: true opens the claim read-only, false writable.
class LoadClaimLob : public testing_support::DocumentTest, public ::testing::WithParamInterface<bool> {};

// One LOB in the menu presets an empty C_LOB, unless the claim is open
// read-only, which writes nothing.
TEST_P(LoadClaimLob, OneMenuEntryPresetsTheLobOfAWritableClaim) {
  const bool readOnly = GetParam();
  const long rec = addClaim(kClaim);
  openDocument(kClaim);
  doc->gate.Open(readOnly, false);
  // The preset is the code at the front of the entry: "MCR Medicare" gives "MCR" both in the table
  // and in the remembered value.
  doc->lobMenu = {"MCR Medicare"};
  ASSERT_TRUE(load());
  EXPECT_EQ(stored("BCCLAIM", rec, "C_LOB"), readOnly ? "" : "MCR");
  EXPECT_EQ(doc->remembered.lob, readOnly ? "" : "MCR");
}

INSTANTIATE_TEST_SUITE_P(Open, LoadClaimLob, ::testing::Bool());

TEST_F(LoadClaim, TwoLobsLeaveTheLobEmpty) {
  const long rec = addClaim(kClaim);
  openDocument(kClaim);
  // With two entries there is no single candidate, so the field is left empty for the user to
  // choose.
  doc->lobMenu = {"MCR Medicare", "MCD Medicaid"};
  ASSERT_TRUE(load());
  EXPECT_EQ(stored("BCCLAIM", rec, "C_LOB"), "");
}

// Adjacent claims of different line counts through the same open tables,
// then the tables closed and opened anew, as between two runs: every load
// reads its own rows, whatever the loads before it read.
TEST_F(LoadClaim, EachLoadReadsItsOwnRowsAcrossClaimsAndReopenedTables) {
  struct Case {
    long claim;
    std::vector<std::array<const char*, 4>> lines;  // line, revcd, total charges, service date
  };
  const Case cases[] = {
      {kClaim, {{"1", "0250", "12.5", "20240105"}, {"2", "0300", "7", ""}, {"3", "0450", "", "20231231"}}},
      {kClaim + 1, {{"1", "0120", "", ""}}},
  };
  for (const Case& k : cases) {
    addClaim(k.claim);
    for (const auto& [line, revcd, charges, date] : k.lines) {
      FieldValues row{{"CLAIM", std::to_string(k.claim)}, {"LINE", line}, {"L_REVCD", revcd}, {"L_SERVDATE", date}};
      // An empty charge is left out of the row instead of being written, so the field stays blank;
      // the load is expected to give 0 for it.
      if (*charges) row.push_back({"L_TOTCHGS", charges});
      addRow("BCLINES", row);
    }
  }
  // Within a round the tables stay open from one claim to the next. The second round begins after
  // they were really closed, so both ways of reaching a claim are covered.
  for (int round = 0; round < 2; ++round) {
    for (const Case& k : cases) {
      SCOPED_TRACE(::testing::Message() << "claim " << k.claim << " round " << round);
      openDocument(k.claim);
      ASSERT_TRUE(load());
      const WorkingCopy& w = doc->copy;
      for (int i = 0; i < w.lines.size(); ++i) {
        const LineRow& l = w.lines[i];
        // Places beyond the claim's own lines must be empty, which is where rows of a previous
        // claim would be noticed.
        if (i >= static_cast<int>(k.lines.size())) {
          EXPECT_EQ(l.recNo, 0) << i;
          EXPECT_EQ(l.revcd, "") << i;
          continue;
        }
        const auto& [line, revcd, charges, date] = k.lines[static_cast<std::size_t>(i)];
        EXPECT_EQ(l.revcd, revcd) << line;
        EXPECT_DOUBLE_EQ(l.totchgs, *charges ? std::stod(charges) : 0) << line;
        // The expected day is built from the text by position: "20240105" gives 2024, 01 and 05. A
        // blank date is expected as 0.
        const double day = *date ? platform::delphi::EncodeDate(std::stoi(std::string(date, 4)),
                                                                 std::stoi(std::string(date + 4, 2)),
                                                                 std::stoi(std::string(date + 6, 2)))
                                 : 0;
        EXPECT_DOUBLE_EQ(l.servdate, day) << line;
      }
      doc->tables.Close(true);  // kept open for the next claim, as a run keeps them
      // openDocument opens the header table again for the next claim, so it is closed here even
      // though the child tables stay open.
      headerTable.Close();
    }
    doc->tables.Close(false);  // the run's end
  }
}

}  // namespace
}  // namespace claims::institutional::document
