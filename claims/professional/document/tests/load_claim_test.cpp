/*
 * Checks what LoadClaim takes from the tables into the working copy, which rows it locks, and when
 * it refuses a claim. Each claim is written row by row through open(), whose result is that of the
 * load. The tests then compare the copy with the record numbers in recNos, ask a second session
 * which rows are locked, and read the messages collected by ui. Tests that loop over several
 * claims rebuild the fixture for each one and clear recNos, because open() appends to it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "claims/professional/document/tests/document_fixture.h"

namespace claims::professional::document {
namespace {

using namespace testing_support;
using core::testing::FieldValues;

class LoadClaim : public DocumentTest {};

// Even without line rows the list has kLineGrowth blank records. The blank indicator must not turn
// into "N": the load writes to it only when it finds COB data.
TEST_F(LoadClaim, EmptyClaimLoadsAndKeepsItsCobIndicatorBlank) {
  EXPECT_TRUE(open("", {}));
  EXPECT_EQ(doc->copy.lines.size(), static_cast<std::size_t>(kLineGrowth));
  for (const PayerRecord& p : doc->copy.payers) EXPECT_EQ(p.recNo, 0);
  EXPECT_EQ(headerTable.FieldAsString("C_COBIND"), "");
  EXPECT_FALSE(doc->cobActive);
  EXPECT_FALSE(doc->loading);
  EXPECT_TRUE(ui.texts().empty());
}

TEST_F(LoadClaim, BackupCopyRowsAndMissingCompanionsAreNotLoaded) {
  ASSERT_TRUE(open("N", {{"BSLINES", Line(-kClaim, 1)}, {"BSLINES", Line(2)}, {"BSLINESA", {{"CLAIM", S(-kClaim)}, {"LINE", "2"}}}}));
  EXPECT_EQ(doc->copy.lines[0].recNo, 0);
  const LineRecord& line = doc->copy.lines[1];
  EXPECT_EQ(line.recNo, recNos[1]);
  // -1 says that no companion row was found, while a line slot without a row has recNo 0.
  EXPECT_EQ(line.extRecNo, -1);
  EXPECT_EQ(line.attachRecNo, -1);
  EXPECT_EQ(line.cmnRecNo, -1);
  EXPECT_EQ(line.lastHcpcs, "99213");
  // The comparison value for the modifiers is eight blanks, not an empty string, when the line has
  // none.
  EXPECT_EQ(line.lastModifiers, "        ");
  EXPECT_FALSE(lockedElsewhere("BSLINES", recNos[0]));
  EXPECT_TRUE(lockedElsewhere("BSLINES", recNos[1]));
}

// The walk leaves each table it read on the claim: a skip or a top from
// there stays among the claim's rows.
TEST_F(LoadClaim, TheTablesItReadStayScopedToTheClaim) {
  // The lines of claims -42 and 43 lie on both sides of the claim's single line, so a lost scope
  // would show as soon as the table is moved.
  ASSERT_TRUE(open("Y", {{"BSLINES", Line(-kClaim, 1)}, {"BSLINES", Line(1)}, {"BSLINES", Line(kClaim + 1, 1)},
                         {"BSCPAYER", Payer("01")}}));
  // The tables of recurring rows and reference IDs have no rows here, yet their scope must be set
  // as well.
  for (dbaccess::TCBTable* t : {&doc->tables.lines, &doc->tables.payers, &doc->tables.recurring, &doc->tables.refIds}) {
    ASSERT_TRUE(t->ScopeSet());
    std::string low, high;
    t->GetScopeLow(low);
    t->GetScopeHigh(high);
    EXPECT_EQ(low, S(kClaim));
    EXPECT_EQ(high, S(kClaim));
  }
  // From the top the handle lands on the claim's own row, and one skip runs to the end instead of
  // on to the line of claim 43.
  doc->tables.lines.GoTop();
  EXPECT_EQ(doc->tables.lines.RecNo(), recNos[1]);
  doc->tables.lines.Skip(1);
  EXPECT_TRUE(doc->tables.lines.Eof());
}

// A blank indicator becomes "Y" when the load finds a zero-pay mark on payer 2 or an obligated
// amount on a line. An indicator of "N" is left alone even with such an amount present.
TEST_F(LoadClaim, CobIsDetectedOnlyForABlankIndicator) {
  struct Case {
    const char* name;
    const char* cob;
    Rows rows;
    bool active;
    const char* stored;
  };
  const Case cases[] = {
      {"zero pay of payer 2", "", {{"BSCPAYER", Payer("01")}, {"BSCPAYER", Payer("02", "Z")}}, true, "Y"},
      {"obligated amount", "", {{"BSLINES", Line(1)}, {"BSLINESA", {{"CLAIM", S(kClaim)}, {"LINE", "1"}, {"LA_OBLIGAC", "5"}}}}, true, "Y"},
      {"off stays off", "N", {{"BSLINES", Line(1)}, {"BSLINESA", {{"CLAIM", S(kClaim)}, {"LINE", "1"}, {"LA_OBLIGAC", "5"}}}}, false, "N"},
      {"no COB data", "", {{"BSCPAYER", Payer("02")}, {"BSLINES", Line(1)}, {"BSLINESA", Keyed(1)}}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    recNos.clear();
    Rows rows = c.rows;
    // Each case gets the same four rows at its end, so the SVD row is always the last but one and
    // the adjustment the last. In the case "no COB data" they are present too, which shows that
    // SVD and adjustment rows alone do not switch COB on.
    rows.push_back({"BSCPAYER", Payer("01")});
    rows.push_back({"BSLINES", Line(3)});
    rows.push_back({"BSLINESC", Svd(3, 1)});
    rows.push_back({"BSCOB", Cob("CL", 3, 1, 1)});
    EXPECT_TRUE(open(c.cob, rows));
    EXPECT_EQ(doc->cobActive, c.active);
    EXPECT_EQ(headerTable.FieldAsString("C_COBIND"), c.stored);
    const LineRecord& line3 = doc->copy.lines[2];
    // With COB off the SVD and adjustment rows are neither loaded nor locked.
    EXPECT_EQ(line3.svd.empty(), !c.active);
    EXPECT_EQ(lockedElsewhere("BSLINESC", recNos[rows.size() - 2]), c.active);
    EXPECT_EQ(lockedElsewhere("BSCOB", recNos[rows.size() - 1]), c.active);
    if (c.active) {
      // SVD row 1 and adjustment 1 sit at index 0; the amount 1 is the one Cob() writes.
      EXPECT_EQ(line3.svd[0].cas[0].amount, 1);
    }
  }
}

// The two results are independent: payer 04 lets the claim open and still gives a message. An
// empty message means that nothing may be shown, and a filled one is the start of the expected
// text.
struct RefusalCase {
  const char* name;
  Rows rows;
  bool opens;
  const char* message;
};

// Three outcomes occur. A number out of range refuses the claim with a message; payer 04 and an
// unknown name type are skipped with a message; an unknown recurring type is skipped in silence.
TEST_F(LoadClaim, RowsOutsideTheirRangesAreRefusedOrSkipped) {
  const FieldValues payer1 = Payer("01"), payer2 = Payer("02");
  const RefusalCase cases[] = {
      {"line 0", {{"BSLINES", Line(0)}}, false, "An invalid claim line number has been found. [Claim: 42 ; Line: 0]."},
      {"line 2501", {{"BSLINES", Line(2501)}}, false, "An invalid claim line number has been found. [Claim: 42 ; Line: 2501]."},
      {"line 2500", {{"BSLINES", Line(2500)}}, true, ""},
      {"extension of line 7 of 6", {{"BSLINES", Line(6)}, {"BSLINESA", Keyed(7)}}, false,
       "An invalid claim extended line number has been found. [Claim: 42 ; Line: 7]."},
      {"attachment of no line", {{"BSATTACH", Keyed(1)}}, false,
       "An invalid claim attachment line number has been found. [Claim: 42 ; Line: 1]."},
      {"MOA row 50", {{"BSCPAYER", payer1}, {"BSCOB", Cob("MP", 0, 0, 50)}}, true, ""},
      {"CAS row 31", {{"BSCPAYER", payer1}, {"BSCOB", Cob("CP", 0, 0, 31)}}, false,
       "An invalid payer-level CAS COB record has been found. [Claim: 42 ; Type: CP ; Line: 31]."},
      {"secondary CAS without payer 2", {{"BSCPAYER", payer1}, {"BSCOB", Cob("CS", 0, 0, 1)}}, false,
       "An invalid payer-level CAS COB record has been found. [Claim: 42 ; Type: CS ; Line: 1]."},
      {"line CAS 594", {{"BSLINES", Line(1)}, {"BSLINESC", Svd(1, 2)}, {"BSCOB", Cob("CL", 1, 2, 594)}}, true, ""},
      {"line CAS 595", {{"BSLINES", Line(1)}, {"BSLINESC", Svd(1, 2)}, {"BSCOB", Cob("CL", 1, 2, 595)}}, false,
       "An invalid SVD line-level CAS COB record has been found. [Claim: 42 ; Line: 1 ; SVD Line: 2 ; CAS Line: 595]."},
      {"line CAS of a missing SVD row", {{"BSLINES", Line(1)}, {"BSLINESC", Svd(1, 2)}, {"BSCOB", Cob("CL", 1, 1, 1)}}, false,
       "An invalid SVD line-level CAS COB record has been found. [Claim: 42 ; Line: 1 ; SVD Line: 1 ; CAS Line: 1]."},
      {"SVD row 26", {{"BSLINES", Line(1)}, {"BSLINESC", Svd(1, 26)}}, false,
       "An invalid claim line-level SVD COB record has been found. [Claim: 42 ; Line: 1 ; SVD Line: 26]."},
      {"payer 04", {{"BSCPAYER", Payer("04")}, {"BSCPAYER", payer2}}, true, "Invalid claim payer record (update) ... PAYSEQ = '04'"},
      {"tooth status 36", {{"BSRECRN", Recurring("TSC", 0, 36)}}, false,
       "An invalid claim-level Tooth Status (DN2) line number has been found. [Claim: 42 ; Line: 36]."},
      {"line PWK 16", {{"BSLINES", Line(1)}, {"BSRECRN", Recurring("PWL", 1, 16)}}, false,
       "An invalid line-level PWK line number has been found. [Claim: 42 ; Service Line: 1 ; Line: 16]."},
      {"unknown recurring type", {{"BSRECRN", Recurring("XYZ", 0, 99)}}, true, ""},
      {"unknown name type", {{"BSRECNM", Name("RNDL", 1)}}, true, "Invalid recurring name record (update) ... NM_TYPE = 'RNDL'"},
      {"line name of no line", {{"BSRECNM", Name("ORDL", 3)}}, false,
       "An invalid line-level recurring Name line number has been found. [Claim: 42 ; Line: 3]."},
      {"claim ref ID 8", {{"BSRECID", RefId("FACC", 0, 8)}}, false,
       "An invalid claim-level recurring Ref ID line number has been found. [Claim: 42 ; Ref ID Line: 8]."},
      {"payer ref ID of payer 4", {{"BSRECID", RefId("MSCP", 4, 1)}}, false,
       "An invalid payer-level Reference ID line number has been found. [Claim: 42 ; Payer Seq: 4 ; Ref ID Line: 1]."},
      {"line misc ref ID 16", {{"BSLINES", Line(1)}, {"BSRECID", RefId("MSCL", 1, 16)}}, false,
       "An invalid line-level miscellaneous Reference ID line number has been found. [Claim: 42 ; Line: 1 ; Ref ID Line: 16]."},
      {"line ref ID 22", {{"BSLINES", Line(1)}, {"BSRECID", RefId("RNDL", 1, 22)}}, false,
       "An invalid line-level recurring Ref ID line number has been found. [Claim: 42 ; Line: 1 ; Ref ID Line: 22]."},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    recNos.clear();
    // Counting from the messages already there makes each case answer for its own.
    const std::size_t shown = ui.texts().size();
    EXPECT_EQ(open("Y", c.rows), c.opens);
    EXPECT_EQ(ui.texts().size() - shown, *c.message ? 1u : 0u);
    if (*c.message) {
      // rfind with position 0 tests for a beginning. The added blank demands that the expected
      // text ends there and that more follows it.
      EXPECT_EQ(ui.texts().back().rfind(std::string(c.message) + " ", 0), 0u) << ui.texts().back();
    }
  }
}

TEST_F(LoadClaim, RowsReachTheirPlaces) {
  ASSERT_TRUE(open("Y", {{"BSCPAYER", Payer("03")},
                         {"BSLINES", Line(8)},
                         {"BSRECRN", Recurring("NKL", 8, 20)},
                         {"BSRECNM", Name("PSSL", 8)},
                         {"BSRECNM", Name("ASTC", 0)},
                         {"BSRECID", RefId("ASTL", 8, 21)},
                         {"BSRECID", RefId("MSCP", 3, 15)},
                         {"BSRECID", RefId("RF2C", 0, 7)}}));
  const WorkingCopy& w = doc->copy;
  EXPECT_EQ(w.payers[2].recNo, recNos[0]);
  EXPECT_EQ(w.lines.size(), 12u);
  const LineRecord& l = w.lines[7];
  EXPECT_EQ(l.notes[19].recNo, recNos[2]);
  EXPECT_EQ(l.names[0].last, "DOE");  // PSSL is the first line name
  EXPECT_EQ(w.claimNames[3].recNo, recNos[4]);
  EXPECT_EQ(l.refIds[7][20].id, "A1");
  EXPECT_EQ(w.payers[2].refIds[14].recNo, recNos[6]);
  EXPECT_EQ(w.claimRefIds[1][6].recNo, recNos[7]);
  for (std::size_t i = 0; i < recNos.size(); ++i) {
    // Must name the tables in the same order as the rows given to open(), since i picks both the
    // table and the record number.
    static const char* const aliases[] = {"BSCPAYER", "BSLINES", "BSRECRN", "BSRECNM",
                                          "BSRECNM",  "BSRECID", "BSRECID", "BSRECID"};
    EXPECT_TRUE(lockedElsewhere(aliases[i], recNos[i])) << i;
  }
}

// The working copy keeps its line records from one claim to the next: each
// comes back as blank as a new one, and the line list as short.
TEST_F(LoadClaim, TheNextClaimGetsBlankLineRecords) {
  FieldValues line1 = Line(1);
  line1.push_back({"L_ATT_CLI", "Y"});
  ASSERT_TRUE(open("Y", {{"BSLINES", line1},
                         {"BSLINESA", {{"CLAIM", S(kClaim)}, {"LINE", "1"}, {"LA_PROCDSC", "x"}}},
                         {"BSATTACH", {{"CLAIM", S(kClaim)}, {"LINE", "1"}, {"A_CLIAIDNO", "12D3456789"}}},
                         {"BSLINESC", Svd(1, 1)},
                         {"BSLINES", Line(8)},
                         {"BSRECRN", Recurring("NKL", 8, 20)},
                         {"BSRECRN", Recurring("PWL", 1, 1)},
                         {"BSRECNM", Name("PSSL", 8)},
                         {"BSRECID", RefId("ASTL", 1, 21)},
                         {"BSRECID", RefId("MSCL", 8, 1)}}));
  WorkingCopy& w = doc->copy;
  ASSERT_EQ(w.lines.size(), 12u);
  ASSERT_EQ(w.lines[0].ext.Get("LA_PROCDSC"), "x");
  // These members are set by hand so that the reset has something to clear in them as well.
  w.lines[0].waiting[0].push_back({"LA_SALETAX", "0"});
  w.lines[0].lastHcpcs = "99213";
  w.lines[0].triggerFlags[2] = w.lines[0].cliaTyped = w.lines[0].attachFlagsChanged = true;
  w.Reset();
  ASSERT_EQ(w.lines.size(), static_cast<std::size_t>(kLineGrowth));
  w.CoverLines(12);
  for (std::size_t i = 0; i < w.lines.size(); ++i) {
    SCOPED_TRACE(i);
    const LineRecord& l = w.lines[i];
    EXPECT_EQ(l.recNo, 0);
    // A blank record has 0 for the line itself but -1 for its companion rows, the same values the
    // load leaves where it finds none.
    EXPECT_EQ(l.extRecNo, -1);
    EXPECT_EQ(l.attachRecNo, -1);
    EXPECT_EQ(l.cmnRecNo, -1);
    for (const auto& waiting : l.waiting) EXPECT_TRUE(waiting.empty());
    EXPECT_FALSE(l.values.AnySet());
    EXPECT_FALSE(l.ext.AnySet());
    EXPECT_FALSE(l.cmn.AnySet());
    ASSERT_EQ(l.pages.size(), static_cast<std::size_t>(kAttachPages));
    for (const auto& page : l.pages) EXPECT_FALSE(page.AnySet());
    for (const std::string& flag : l.pageFlags) EXPECT_EQ(flag, "");
    EXPECT_TRUE(l.svd.empty());
    for (const NameRow& n : l.names) EXPECT_TRUE(n.recNo == 0 && n.last.empty());
    for (const auto& group : l.refIds)
      for (const RefIdRow& r : group) EXPECT_TRUE(r.recNo == 0 && r.id.empty());
    for (const RefIdRow& r : l.miscRefIds) EXPECT_TRUE(r.recNo == 0 && r.id.empty());
    for (const PaperworkRow& r : l.paperwork) EXPECT_EQ(r.recNo, 0);
    for (const NoteRow& r : l.notes) EXPECT_TRUE(r.recNo == 0 && r.text.empty());
    EXPECT_EQ(l.lastHcpcs, "");
    for (bool flag : l.triggerFlags) EXPECT_FALSE(flag);
    EXPECT_FALSE(l.cliaTyped || l.attachFlagsChanged);
  }
}

// The attachment row holds values for two pages, but the line flags just one of them. The CLIA
// page is read; the mammography number stays in the table and is not taken into the copy.
// L_ATT_CPO is kept under kCmnFlag and not under the index of its own page.
TEST_F(LoadClaim, AttachmentPagesAreReadOnlyWhenFlagged) {
  FieldValues line = Line(1);
  line.push_back({"L_ATT_CLI", "Y"});
  line.push_back({"L_ATT_CPO", "Y"});
  ASSERT_TRUE(open("N", {{"BSLINES", line},
                         {"BSATTACH", {{"CLAIM", S(kClaim)}, {"LINE", "1"}, {"A_CLIAIDNO", "12D3456789"}, {"A_MAMCERT", "M1"}}}}));
  const LineRecord& l = doc->copy.lines[0];
  EXPECT_EQ(l.attachRecNo, recNos[1]);
  EXPECT_EQ(l.pages[1].Get("A_CLIAIDNO"), "12D3456789");
  EXPECT_EQ(l.pages[4].Get("A_MAMCERT"), "");  // mammography not flagged
  EXPECT_EQ(l.pageFlags[kCmnFlag], "Y");
  EXPECT_EQ(l.pageFlags[8], "");  // the CPO page keeps no flag
}

TEST_F(LoadClaim, CmnRowsOnlyWithTheirSetting) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    TearDown();
    SetUp();
    recNos.clear();
    c->settings.Enable1500CmnAttachmentSupport = on;
    int frames = 0;
    // SetUp makes a new document, so the callback has to be set after it and before open().
    doc->createDmeFrame = [&] { ++frames; };
    FieldValues line = Line(1);
    line.push_back({"L_ATT_CPO", "Y"});
    const Rows rows = {{"BSLINES", line},
                       {"BSATTCHD", {{"CLAIM", S(kClaim)}, {"LINE", "1"}, {"D_CMNTYPE", "484"}}},
                       {"BSATTCHD", Keyed(9)}};
    EXPECT_EQ(open("N", rows), !on);
    EXPECT_EQ(lockedElsewhere("BSATTCHD", recNos[1]), on);
    EXPECT_EQ(doc->copy.lines[0].cmn.Get("D_CMNTYPE"), on ? "484" : "");
    EXPECT_EQ(frames, on ? 1 : 0);
    EXPECT_EQ(said("An invalid claim DMEPOS attachment line number has been found. [Claim: 42 ; Line: 9]."), on ? 1 : 0);
  }
}

// In each case a different row is held by the other session while the load runs. The load must
// fail with exactly one message, and its beginning tells which table was being read.
TEST_F(LoadClaim, RowLockedByAnotherProcessFailsWithItsTablesPrefix) {
  struct Case {
    std::size_t row;
    const char* prefix;
  };
  const Rows rows = {{"BSCPAYER", Payer("01")}, {"BSLINES", Line(1)}, {"BSLINESA", Keyed(1)},
                     {"BSATTACH", Keyed(1)},    {"BSRECRN", Recurring("PWC", 0, 1)}, {"BSRECID", RefId("MSCL", 1, 1)}};
  // The row number is a position in rows and, after open(), in recNos too.
  const Case cases[] = {
      {0, "Claim payer lock failed (update) ... rc = "},
      {1, "Claim lines lock failed (update) ... rc = "},
      {2, "Extended claim lines lock failed (update) ... rc = "},
      {3, "Claim lines attachment lock failed (update) ... rc = "},
      {4, "Claim PWK lines lock failed (update) ... rc = "},
      {5, "Line-level miscellaneous Reference ID lines lock failed (update) ... rc = "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(rows[k.row].first);
    TearDown();
    SetUp();
    recNos.clear();
    // Kept outside the hook because the table must stay open during the load; closing it would
    // release the lock.
    DATA4 held = 0;
    // Runs after the rows are written, when their record numbers are known, and before the
    // document tries its own locks.
    before = [&] {
      held = d4open(other, (data + rows[k.row].first).c_str());
      ASSERT_NE(held, 0u);
      ASSERT_EQ(d4lock(held, recNos[k.row]), 0);
    };
    const std::size_t shown = ui.texts().size();
    EXPECT_FALSE(open("N", rows));
    ASSERT_EQ(ui.texts().size() - shown, 1u);
    EXPECT_EQ(ui.texts().back().rfind(k.prefix, 0), 0u) << ui.texts().back();
    d4close(held);
    // The hook refers to variables of this pass, and TearDown does not clear it, so it is removed
    // before they go out of scope.
    before = nullptr;
  }
}

}  // namespace
}  // namespace claims::professional::document
