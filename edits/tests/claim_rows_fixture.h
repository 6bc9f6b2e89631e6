// Test fixture of the claim-row function families: an institutional and a
// professional claim with COB data, lines, payers, adjustment and
// adjudication rows, supplemental rows, reference identifiers, names and
// line extensions, every child table open and published as the claim forms
// publish them, and the runner of a table of cases on the rows they name,
// with the session caches and without them.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include "core/core_state.h"
#include "dbaccess/cb_table.h"
#include "edits/tests/function_fixture.h"

namespace edits::testing {

// A call evaluated on one row: the table and the row's record number there
// (the header is BCCLAIM or BSCLAIM), the record number of the line the
// form's line table stands on, and the literal it gives, or "fails".
struct RowCase {
  // Context 1 runs on the professional header BSCLAIM; every other value, 2 included, runs on
  // BCCLAIM.
  int context;
  // Must be one of the two headers or a published alias; another name makes the lookup in the
  // runner throw.
  const char* record;
  int row;
  const char* call;
  const char* expected;
  int line = 1;
};

// Cases name rows by record number, which is the order of the AddRow calls per table. Append new
// rows at the end of a table's list, since one put in between shifts the cases after it, and check
// the expected counts and sums as well.
class ClaimRowsTest : public FunctionFamilyTest {
 protected:
  void SetUp() override {
    FunctionFamilyTest::SetUp();
    CreateTables({"Institutional Claim Supplemental Information", "Professional Claim Line Extensions",
                  "Professional Claim COB Adjustments", "Professional Claim Line Adjudications",
                  "Professional Claim Supplemental Information", "Professional Claim Provider Names",
                  "Professional Claim Provider IDs"});
    // All rows are written before any table is opened and published.
    AddInstitutionalClaim();
    AddProfessionalClaim();
    for (const char* alias : {"BCCPAYER", "BCLINES", "BCLINESC", "BCCOB", "BCRECID", "BCRECNM", "BCRECRN", "BSCPAYER",
                              "BSLINES", "BSLINESA", "BSLINESC", "BSCOB", "BSRECID", "BSRECNM", "BSRECRN"}) {
      dbaccess::TCBTable& table = OpenTable(alias);
      table.GoTop();
      // The same table object is kept here and published, so Positions sees a move that a call
      // makes through the published handle. The headers are kept apart and are neither published
      // nor checked for moves.
      published_[alias] = &table;
      PublishDocumentTable(alias, table.DataHandle());
    }
    headers_["BCCLAIM"] = &OpenTable("BCCLAIM");
    headers_["BSCLAIM"] = &OpenTable("BSCLAIM");
  }

  // Claim 1 with COB data; claim 2 without, and without child rows.
  void AddInstitutionalClaim() {
    AddRow("BCCLAIM", {{"CLAIM", "1"}, {"C_LOB", "MA"}, {"C_TOB", "111"}, {"C_COBIND", "Y"}});
    AddRow("BCCLAIM", {{"CLAIM", "2"}, {"C_LOB", "MA"}, {"C_TOB", "111"}, {"C_COBIND", "N"}});
    for (const char* line : {"1", "2"}) AddRow("BCLINES", {{"CLAIM", "1"}, {"LINE", line}, {"L_REVCD", "0300"}});
    // MA01 stands in two of the outpatient-side CP_OREMRK fields and MA02 in one, so a count of
    // MA01 gives 2 and only MA01 is a duplicate; MA18 is in the separate CP_IREMRK group.
    AddRow("BCCPAYER", {{"CP_CLAIM", "1"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_TRAUTH", "AUTH1"},
                        {"CP_TRAUTP", "G1"}, {"CP_TRAUTH3", "auth2"}, {"CP_TRAUTP3", "G1"}, {"CP_OREMRK1", "MA01"},
                        {"CP_OREMRK3", "MA02"}, {"CP_OREMRK4", "MA01"}, {"CP_IREMRK1", "MA18"}});
    AddRow("BCCPAYER", {{"CP_CLAIM", "1"}, {"CP_PAYSEQ", "02"}, {"CP_PAYID", "P2"}, {"CP_TRAUTH", "AUTH3"},
                        {"CP_TRAUTP", "9F"}, {"CP_OREMRK1", "N130"}});
    struct Supplemental {
      const char *type, *seqA, *seqB, *paperwork, *transmission, *note;
    };
    // The first element names its type so that the loop can deduce the list; the bare braces after
    // it convert to that type. RE_SEQB is 0 on the rows ending in C and a line number on those
    // ending in L.
    for (const Supplemental& s : {Supplemental{"PWC", "1", "0", "OZ", "BM", ""}, {"PWL", "1", "1", "77", "EL", ""},
                                  {"PWL", "2", "2", "77", "BM", ""}, {"PWL", "3", "2", "B2", "BM", ""},
                                  {"NKC", "1", "0", "", "", "ADD"}, {"NKL", "1", "1", "", "", "TPO"},
                                  {"NKL", "2", "2", "", "", "TPO"}})
      AddRow("BCRECRN", {{"RE_CLAIM", "1"}, {"RE_TYPE", s.type}, {"RE_SEQA", s.seqA}, {"RE_SEQB", s.seqB},
                         {"RE_PWRTC", s.paperwork}, {"RE_PWATC", s.transmission}, {"RE_NTTYP", s.note}});
    struct Id {
      const char *type, *seqA, *seqB, *id, *qualifier;
    };
    for (const Id& i : {Id{"OPRL", "1", "1", "X1", "G2"}, {"OPRL", "2", "2", "X2", "G2"}, {"OPRL", "3", "2", "", ""},
                        {"REFC", "1", "0", "EXEMPT", "XX"}, {"REFC", "2", "0", "1234567893", "XX"},
                        {"REFC", "3", "0", "MA", "G2"}})
      AddRow("BCRECID", {{"ID_CLAIM", "1"}, {"ID_TYPE", i.type}, {"ID_SEQA", i.seqA}, {"ID_SEQB", i.seqB},
                         {"ID_ID", i.id}, {"ID_IDTP", i.qualifier}});
    AddRow("BCRECNM", {{"NM_CLAIM", "1"}, {"NM_TYPE", "OPRL"}, {"NM_SEQB", "2"}, {"NM_LNAME", "CUTTER"}});
    // A row with a type but no name at all, next to the OPRL row that has a last name.
    AddRow("BCRECNM", {{"NM_CLAIM", "1"}, {"NM_TYPE", "RNDC"}, {"NM_SEQB", "0"}});
    struct Cob {
      const char *type, *seqA, *seqB, *seqC, *group, *reason, *amountCode, *amount, *units;
    };
    // CP and MP rows belong to the primary payer, CS and MS rows to the secondary, CL rows to a
    // line and its adjudication. CO-45 on the CP rows sums to 10 + 1 = 11.00, and all four CP rows
    // to 18.50. The second MP row is blank, so the amount row count stays 1.
    for (const Cob& c : {Cob{"CP", "0", "0", "1", "CO", "45", "", "10", "1"}, {"CP", "0", "0", "2", "PR", "1", "", "5.5", "0"},
                         {"CP", "0", "0", "3", "PR", "45", "", "2", "0"}, {"CP", "0", "0", "4", "CO", "45", "", "1", "0"},
                         {"CS", "0", "0", "1", "CO", "45", "", "3", "0"}, {"MP", "0", "0", "1", "", "", "D8", "7.25", "0"},
                         {"MP", "0", "0", "2", "", "", "", "0", "0"}, {"MS", "0", "0", "1", "", "", "D8", "1", "0"},
                         {"CL", "1", "1", "1", "CO", "45", "", "2", "0.5"}, {"CL", "1", "2", "1", "CO", "97", "", "1", "0.25"},
                         {"CL", "2", "3", "1", "PR", "2", "", "4", "0"}})
      AddRow("BCCOB", {{"CO_CLAIM", "1"}, {"CO_TYPE", c.type}, {"CO_LNSEQA", c.seqA}, {"CO_LNSEQB", c.seqB},
                       {"CO_LNSEQC", c.seqC}, {"CO_GRPCD", c.group}, {"CO_RSNCD", c.reason}, {"CO_AMTCD", c.amountCode},
                       {"CO_AMOUNT", c.amount}, {"CO_UNITS", c.units}});
    struct Svd {
      const char *line, *svd, *payer, *paid, *units, *owed, *reference;
    };
    for (const Svd& s : {Svd{"1", "1", "P", "80", "1", "5", "2"}, {"1", "2", "S", "20", "0.5", "1", ""},
                         {"2", "3", "P", "50", "2", "0", "1"}, {"2", "4", "", "0", "0", "0", ""}})
      AddRow("BCLINESC", {{"LC_CLAIM", "1"}, {"LC_LINE", s.line}, {"LC_SVDLN", s.svd}, {"LC_PAYTP", s.payer},
                          {"LC_PAIDAMT", s.paid}, {"LC_PDUNITS", s.units}, {"LC_PATOWED", s.owed},
                          {"LC_LNREF", s.reference}});
  }

  void AddProfessionalClaim() {
    AddRow("BSCLAIM", {{"CLAIM", "1"}, {"C_LOB", "MCB"}, {"C_COBIND", "Y"}});
    // A blank indicator, where the institutional claim 2 has N; both count as no COB data.
    AddRow("BSCLAIM", {{"CLAIM", "2"}, {"C_LOB", "MCB"}, {"C_COBIND", " "}});
    AddRow("BSLINES", {{"CLAIM", "1"}, {"LINE", "1"}, {"L_HCPCS", "99213"}, {"L_ATT_CPO", "Y"}, {"L_ATT_AMB", "C"},
                       {"L_EMER", "Y"}, {"L_EPSDT", "N"}});
    AddRow("BSLINES", {{"CLAIM", "1"}, {"LINE", "2"}, {"L_HCPCS", "99214"}, {"L_ATT_CPO", "N"}, {"L_ATT_CLI", "L"},
                       {"L_EMER", "N"}, {"L_FAMILY", "Y"}});
    AddRow("BSLINES", {{"CLAIM", "1"}, {"LINE", "3"}, {"L_HCPCS", "99215"}, {"L_ATT_CPO", "L"}});
    // With the next row this gives the claim totals 100.10 + 50 = 150.10 approved and 20 + 0.25 =
    // 20.25 for the other amount.
    AddRow("BSLINESA", {{"CLAIM", "1"}, {"LINE", "1"}, {"LA_HOSPICE", "Y"}, {"LA_APPROV", "100.10"},
                        {"LA_OBLIGAC", "20"}});
    AddRow("BSLINESA", {{"CLAIM", "1"}, {"LINE", "2"}, {"LA_APPROV", "50"}, {"LA_OBLIGAC", "0.25"}});
    // Only payer 01 repeats N130 in its second remark, so it alone has a duplicate. The comparison
    // goes through std::string because two char pointers would be compared by address.
    for (const char* seq : {"01", "02", "03"})
      AddRow("BSCPAYER", {{"CP_CLAIM", "1"}, {"CP_PAYSEQ", seq}, {"CP_PAYID", std::string("P") + seq},
                          {"CP_REMRK1", "N130"}, {"CP_REMRK2", seq == std::string("01") ? "N130" : ""}});
    // Tooth 1 with status E occurs twice. The other rows differ from it by status, by a longer
    // number that also starts with 1, or by a blank tooth.
    for (const auto& [tooth, status] : std::vector<std::pair<const char*, const char*>>{
             {"1", "E"}, {"1", "M"}, {"12", "E"}, {"1", "E"}, {"", "E"}})
      AddRow("BSRECRN", {{"RE_CLAIM", "1"}, {"RE_TYPE", "TSC"}, {"RE_TSTNM", tooth}, {"RE_TSTTP", status}});
    AddRow("BSRECRN", {{"RE_CLAIM", "1"}, {"RE_TYPE", "PWL"}, {"RE_SEQB", "2"}, {"RE_PWRTC", "OZ"}, {"RE_PWATC", "FX"}});
    struct Id {
      const char *type, *seqA, *seqB, *id, *qualifier;
    };
    for (const Id& i : {Id{"MSCP", "1", "1", "P1AUTH", "G1"}, {"MSCP", "2", "2", "P2AUTH", "G1"},
                        {"REFL", "1", "1", "R1", "0B"}, {"REFL", "2", "2", "R2", "0B"}, {"RF2C", "1", "0", "RF", "1G"}})
      AddRow("BSRECID", {{"ID_CLAIM", "1"}, {"ID_TYPE", i.type}, {"ID_SEQA", i.seqA}, {"ID_SEQB", i.seqB},
                         {"ID_ID", i.id}, {"ID_IDTP", i.qualifier}});
    AddRow("BSRECNM", {{"NM_CLAIM", "1"}, {"NM_TYPE", "RF2C"}, {"NM_FNAME", "ANN"}});
    AddRow("BSRECNM", {{"NM_CLAIM", "1"}, {"NM_TYPE", "PSSL"}, {"NM_SEQB", "2"}});
    for (const auto& [type, seqA, seqB, amount, units] :
         std::vector<std::tuple<const char*, const char*, const char*, const char*, const char*>>{
             {"CP", "0", "0", "12.5", "0.25"}, {"CS", "0", "0", "3", "1"}, {"CL", "1", "1", "7", "0.125"}})
      AddRow("BSCOB", {{"CO_CLAIM", "1"}, {"CO_TYPE", type}, {"CO_LNSEQA", seqA}, {"CO_LNSEQB", seqB},
                       {"CO_GRPCD", "CO"}, {"CO_RSNCD", "45"}, {"CO_AMOUNT", amount}, {"CO_UNITS", units}});
    AddRow("BSLINESC", {{"LC_CLAIM", "1"}, {"LC_LINE", "1"}, {"LC_SVDLN", "1"}, {"LC_PAYTP", "S"},
                        {"LC_PAIDAMT", "15.5"}, {"LC_PDUNITS", "0.125"}});
  }

  // Where every published table stands, by record number and tag.
  std::map<std::string, std::pair<long, TAG4>> Positions() const {
    // A snapshot to compare before and after a call: an equal record number and an equal selected
    // tag for each alias mean that nothing was disturbed.
    std::map<std::string, std::pair<long, TAG4>> positions;
    for (const auto& [alias, table] : published_)
      positions[alias] = {d4recNo(table->DataHandle()), d4tagSelected(table->DataHandle())};
    return positions;
  }

  // Each case on its row, with the session caches and without them (the
  // optimization off); the forms' tables stay where they were.
  void RunOnBothRoads(std::span<const RowCase> cases, bool everyTablePublished = true) {
    for (const bool caches : {false, true}) {
      SCOPED_TRACE(caches ? "caches" : "tables");
      for (const RowCase& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " on " + c.record + " row " + std::to_string(c.row) + " in context " +
                     std::to_string(c.context));
        SetContext(c.context);
        // The context alone chooses the header and the line table, whatever record the case names.
        const bool institutional = c.context != 1;
        dbaccess::TCBTable& header = *headers_[institutional ? "BCCLAIM" : "BSCLAIM"];
        const bool onHeader = headers_.count(c.record) != 0;
        // A case on a child row uses the header's row 1, the claim that owns the child rows; c.row
        // is then a record number in the child table.
        header.Go(onHeader ? c.row : 1);
        // The order counts: all tables go to the top so no position is left from the case before,
        // then the line table goes to its line, and the record goes last, so that a case on a line
        // row ends on c.row even if c.line differs.
        for (auto& [alias, table] : published_) table->GoTop();
        published_[institutional ? "BCLINES" : "BSLINES"]->Go(c.line);
        dbaccess::TCBTable& record = onHeader ? header : *published_.at(c.record);
        record.Go(c.row);
        const int claim = header.FieldAsInteger("CLAIM");
        // Set before the session begins, since it decides whether the session loads its caches. A
        // session is begun on both roads, so this switch is the only difference between them.
        core::settings().EnableEditPreClaimSaveOptimization = caches;
        BeginClaimEditSession(institutional, claim, institutional ? "MA" : "MCB", "111", "P1",
                              header.FieldAsString("C_COBIND"), "", 0, 0, 0);
        // Without these checks a cache that failed to load would let the tables be tested twice.
        // The adjustment and adjudication caches are loaded only for a claim whose COB indicator
        // is Y.
        if (caches && everyTablePublished) {
          const ClaimEditSession& session = claimEditSession();
          ASSERT_TRUE(session.PayersLoaded && session.RefIds.Loaded && session.RecNames.Loaded);
          ASSERT_EQ(session.CasLines.Loaded && session.SvdLines.Loaded, header.FieldAsString("C_COBIND") == "Y");
        }
        // Taken after the session has begun, so only moves made by the call itself count as a
        // failure.
        const auto before = Positions();
        EXPECT_EQ(Call(record.DataHandle(), header.DataHandle(), c.call), c.expected);
        EXPECT_EQ(Positions(), before) << "a form's table moved";
        EndClaimEditSession();
      }
    }
  }

  // The cases once no form holds these tables.
  void RunWithoutTables(std::initializer_list<const char*> aliases, std::span<const RowCase> cases) {
    // The tables are not published again, so they stay withdrawn for the rest of the test. They
    // remain in published_, so cases can still name their rows and moves are still checked.
    for (const char* alias : aliases) WithdrawDocumentTable(alias);
    // False skips the cache checks, which assume that every table is published.
    RunOnBothRoads(cases, false);
  }

  // Keyed by alias. The pointers refer to tables handed out by OpenTable and are not freed here.
  std::map<std::string, dbaccess::TCBTable*> published_;
  std::map<std::string, dbaccess::TCBTable*> headers_;
};

}  // namespace edits::testing
