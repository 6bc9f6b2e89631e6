// The professional prepare run, Prepare1500Claims as the program calls it,
// from opening the tables to closing them with the process-table write-back:
// 10,000 claims of 10 lines each (two payers, a line extension per line, an
// ambulance attachment on every fifth line) in tables made from the
// structure dictionary, behind a process table of 10,000 rows, in NSF and
// in ANSI output. Every file written passes the whole-file check. SQLite
// does the reading in the same run: per process row the claim, its payers,
// lines, line extensions and attachments by claim key (indexed), a record
// per row read written to a file and the process row updated by its rowid.
// The run ends with the time ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/engine/ratio_main.h"
#include "bench/prepare_bench_support.h"
#include "libs/prepcore/export_frame.h"
#include "libs/prepcore/testing/professional_file_check.h"
#include "libs/prepcore/testing/table_fixture.h"
#include "libs/profprepare/professional_messages.h"
#include "libs/profprepare/professional_run.h"

namespace {

using namespace preparebench;

// PREPARE_PROF_CLAIMS sets a smaller run for a profiler.
const int kClaims = [] {
  // atoi gives 0 for text that doesn't start with a number, so an unset, empty, non-numeric, zero
  // or negative value falls back to 10,000. The value is read during static initialisation, so the
  // variable must be set before the program starts.
  const char* text = std::getenv("PREPARE_PROF_CLAIMS");
  const int claims = text != nullptr ? std::atoi(text) : 0;
  return claims > 0 ? claims : 10000;
}();
// The line charges are 51 to 60, which add up to 555 a claim. The 55.5 average used for the
// process row, the 555 in the peer's prep rows and the two attachments a claim all assume 10
// lines, so change them together.
constexpr int kLines = 10;

// Each table that fill opens is listed here. The listed tables it doesn't open get no rows from
// it.
const char* const kTables[] = {"BSCLAIM", "BSCPAYER", "BSLINES", "BSLINESA", "BSATTACH", "BSATTCHD", "BSCOB",
                               "BSLINESC", "BSRECRN", "BSRECNM", "BSRECID", "PAYER", "BSPROV", "HCPCS",
                               "HCPCSL", "UPIN", "BSPREPPR", "SUBMIT", "COMM"};

// The site's rows, filled once for every pass.
struct Site : BenchSite {
  Site()
      : BenchSite({kTables, "XBSLOG", "bslob.ctl",
                   "MCBMCB                Medicare Part B\r\nCOMCOM                Commercial\r\n", "BSPREPPR"},
                  fill) {
    // The base constructor has finished by this point, so its data folder is known and the empty
    // control file can go into it.
    writeFile(data + "BSPRCCTL.CTL", "");
  }

  // Static, because the base constructor receives it before a Site exists; it works only from the
  // handle and folder passed in. The reference tables are filled and closed first, then the claim
  // tables in one loop over the claims.
  static void fill(CODE4 c4, const std::string& data) {
    const auto open = [&](const char* name) { return d4open(c4, (data + name).c_str()); };
    const DATA4 submit = open("SUBMIT"), payer = open("PAYER"), provider = open("BSPROV");
    appendSubmitter(submit, "1", "005010A1");
    appendPayers(payer, "MCB");
    append(provider, [&] {
      // The provider's sequence 1 and id PR1 are what each claim header repeats in C_BILLSEQ and
      // C_BILLPROV; change both sides together or the claims no longer name this provider.
      number(provider, "P_RECSEQ", 1);
      number(provider, "P_PROVSEQ", 1);
      text(provider, "P_ID", "PR1");
      text(provider, "P_LNAME", "PROVIDER");
      text(provider, "P_NPI", "1234567893");
    });
    for (DATA4 d : {submit, payer, provider}) d4close(d);

    const DATA4 header = open("BSCLAIM"), payers = open("BSCPAYER"), lines = open("BSLINES"),
                extensions = open("BSLINESA"), attachments = open("BSATTACH"), process = open("BSPREPPR");
    for (int c = 1; c <= kClaims; ++c) {
      const double claim = c;
      append(header, [&] {
        number(header, "CLAIM", claim);
        text(header, "LOCATION", "CL");
        text(header, "C_LOB", "MCB");
        text(header, "C_PAYER_I", "P1");
        text(header, "C_BILLPROV", "PR1");
        number(header, "C_BILLSEQ", 1);
        text(header, "C_COBIND", "N");
        text(header, "C_DIAG1", "4019");
        text(header, "C_DIAG2", "25000");
        text(header, "C_SERVFROM", "20260105");
        text(header, "C_MEDRECNO", "MR" + std::to_string(c));
      });
      // Each claim gets two payer rows, 01/P1 and 02/P2. P1 is also the payer named in the claim's
      // header.
      for (const auto& payer : {std::pair{"01", "P1"}, std::pair{"02", "P2"}})
        append(payers, [&] {
          const auto& [sequence, id] = payer;
          number(payers, "CP_CLAIM", claim);
          text(payers, "CP_PAYSEQ", sequence);
          text(payers, "CP_PAYID", id);
          text(payers, "CP_PAYLOB", "MCB");
        });
      for (int l = 1; l <= kLines; ++l) {
        const bool ambulance = l % 5 == 0;
        append(lines, [&] {
          number(lines, "CLAIM", claim);
          number(lines, "LINE", l);
          text(lines, "L_FROM", "20260105");
          text(lines, "L_TO", "20260105");
          text(lines, "L_POS", "11");
          text(lines, "L_HCPCS", ambulance ? "A0428" : "99213");
          text(lines, "L_MOD1", "25");
          text(lines, "L_DIAG", "12");
          number(lines, "L_CHARGES", 50 + l);
          number(lines, "L_UNITS", 1);
          if (ambulance) text(lines, "L_ATT_AMB", "L");
        });
        append(extensions, [&] {
          number(extensions, "CLAIM", claim);
          number(extensions, "LINE", l);
          text(extensions, "LA_PROCDSC", "OFFICE VISIT");
          number(extensions, "LA_APPROV", 40);
        });
        if (ambulance)
          append(attachments, [&] {
            number(attachments, "CLAIM", claim);
            number(attachments, "LINE", l);
            text(attachments, "A_MILES", "12");
            text(attachments, "A_TRANSTYP", "A");
            text(attachments, "A_PATCNT", "1");
          });
      }
      // One process row per claim, numbered like the claim, with the payer class and billing
      // sequence that the header has.
      appendProcessRow(process, c, "MCB", kLines * 55.5, [&] {
        number(process, "C_BILLSEQ", 1);
        text(process, "C_DENTAL", "N");
      });
    }
    for (DATA4 d : {header, payers, lines, extensions, attachments, process}) d4close(d);
  }
};

// Built on the first call and then kept, so the Nsf, Ansi and peer passes share one filled folder.
// A change that one pass leaves in the tables is there for the next.
Site& site() {
  static Site s;
  return s;
}

// The format letter comes from the pairs in main, 'E' for the Nsf run and 'A' for the Ansi run.
// The run object is passed as a factory and the file check as a function, so neither is called
// here.
void preparePass(benchmark::State& state, char format) {
  RunPreparePass(
      state, {site(), "PROF.TXT", 0, kClaims}, profprepare::ProfessionalPrepareMessages(), format,
      [] { return profprepare::MakeProfessionalRun(); }, prepcore::testing::CheckProfessionalFile);
}

// The peer's tables, and its rows written in one transaction.
const char kPeerSchema[] =
    "CREATE TABLE claim(claim INTEGER, lob TEXT, payer TEXT, prov TEXT, diag1 TEXT, diag2 TEXT, servfrom TEXT,"
    " medrecno TEXT);"
    "CREATE TABLE cpayer(claim INTEGER, payseq TEXT, payid TEXT, paylob TEXT);"
    "CREATE TABLE line(claim INTEGER, line INTEGER, lfrom TEXT, lto TEXT, pos TEXT, hcpcs TEXT, mod1 TEXT,"
    " diag TEXT, charges REAL, units REAL, attamb TEXT);"
    "CREATE TABLE linesa(claim INTEGER, line INTEGER, procdsc TEXT, approv REAL);"
    "CREATE TABLE attach(claim INTEGER, line INTEGER, miles TEXT, transtyp TEXT, patcnt TEXT);"
    "CREATE TABLE prep(c_sort TEXT, c_lob TEXT, c_payer_i TEXT, c_billprov TEXT, c_billseq INTEGER,"
    " c_pcn TEXT, c_claim INTEGER, c_totchgs REAL, locked INTEGER, serial TEXT, batch INTEGER,"
    " prepared INTEGER, errcode INTEGER);";

void fillPeer(sqlite3* db) {
  // Binds the database once, so the calls below give only the statement, the binder and the row
  // count.
  const auto run = [&](const char* sql, auto&& bind, int count) { insertRows(db, sql, bind, count); };
  insertClaims(db, "INSERT INTO claim VALUES(?,'MCB','P1','PR1','4019','25000','20260105',?)", kClaims);
  insertPayerPairs(db, "INSERT INTO cpayer VALUES(?,?,?,'MCB')", kClaims);
  run(
      "INSERT INTO line VALUES(?,?,'20260105','20260105','11',?,'25','12',?,1,?)",
      [](sqlite3_stmt* st, int i) {
        const int l = i % kLines + 1;
        sqlite3_bind_int(st, 1, i / kLines + 1);
        sqlite3_bind_int(st, 2, l);
        // Both choices are string literals that outlive the statement, so SQLITE_STATIC lets
        // SQLite use them without a copy.
        sqlite3_bind_text(st, 3, l % 5 == 0 ? "A0428" : "99213", -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 4, 50 + l);
        sqlite3_bind_text(st, 5, l % 5 == 0 ? "L" : "", -1, SQLITE_STATIC);
      },
      kClaims * kLines);
  run(
      "INSERT INTO linesa VALUES(?,?,'OFFICE VISIT',40)",
      [](sqlite3_stmt* st, int i) {
        sqlite3_bind_int(st, 1, i / kLines + 1);
        sqlite3_bind_int(st, 2, i % kLines + 1);
      },
      kClaims * kLines);
  run(
      "INSERT INTO attach VALUES(?,?,'12','A','1')",
      [](sqlite3_stmt* st, int i) {
        sqlite3_bind_int(st, 1, i / 2 + 1);
        sqlite3_bind_int(st, 2, i % 2 ? 10 : 5);
      },
      kClaims * 2);
  insertProcessRows(db, "INSERT INTO prep VALUES('000','MCB','P1','PR1',1,?,?,555,1,'',0,0,0)", kClaims);
  // The indexes are built after the rows, which spares updating them on each insert. The columns
  // of clist stand in the order that the walk sorts by.
  exec(db,
       "CREATE INDEX claim_key ON claim(claim); CREATE INDEX cpayer_key ON cpayer(claim);"
       "CREATE INDEX line_key ON line(claim); CREATE INDEX linesa_key ON linesa(claim);"
       "CREATE INDEX attach_key ON attach(claim);"
       "CREATE INDEX clist ON prep(c_sort, c_lob, c_payer_i, c_billprov, c_billseq, c_pcn)");
}

// Each statement takes the claim number as its one parameter and finds its rows through that
// table's claim index. Where a claim has several lines, they come back in line order.
const char* const kPeerReads[] = {"SELECT * FROM claim WHERE claim=?", "SELECT * FROM cpayer WHERE claim=?",
                                  "SELECT * FROM line WHERE claim=? ORDER BY line",
                                  "SELECT * FROM linesa WHERE claim=? ORDER BY line",
                                  "SELECT * FROM attach WHERE claim=? ORDER BY line"};
// INDEXED BY makes SQLite refuse the statement if clist is missing or unusable, so the walk can't
// quietly turn into a scan with a sort. The index doesn't hold c_claim, so each step also reads
// the table row.
const PeerWalk kPeerWalk{
    "SELECT rowid, c_pcn, c_claim FROM prep INDEXED BY clist "
    "ORDER BY c_sort, c_lob, c_payer_i, c_billprov, c_billseq, c_pcn",
    kPeerReads, 320};

// The peer takes its folder from site(), so running the peer alone still builds and fills the
// engine's tables first.
void peerPass(benchmark::State& state) { RunPeer(state, site().data, kPeerSchema, fillPeer, kPeerWalk, kClaims); }

}  // namespace

int main(int argc, char** argv) {
  // The runs are registered by this call and not by static macros, so it must come before the
  // runner starts.
  RegisterPrepareRuns("Professional", {{"Nsf", 'E'}, {"Ansi", 'A'}}, preparePass, peerPass);
  return enginebench::runWithRatios(argc, argv);
}
