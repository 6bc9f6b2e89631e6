// The institutional prepare run, PrepareUB92Claims as the program calls it,
// from opening the tables to closing them with the process-table write-back:
// 10,000 outpatient claims of 10 lines each (two payers, two value codes and
// an occurrence code, physician IDs) in tables made from the structure
// dictionary, behind a process table of 10,000 rows, in UB-92 and in ANSI
// output. Every file written passes the whole-file check. SQLite does the
// reading in the same run: per process row the claim, its payers, lines and
// codes by claim key (indexed), a record per row read written to a file and
// the process row updated by its rowid. The run ends with the time ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/engine/ratio_main.h"
#include "bench/prepare_bench_support.h"
#include "libs/instprepare/institutional_messages.h"
#include "libs/instprepare/institutional_run.h"
#include "libs/instprepare/tests/institutional_file_check.h"
#include "libs/prepcore/export_frame.h"
#include "libs/prepcore/testing/table_fixture.h"

namespace {

using namespace preparebench;

// PREPARE_INST_CLAIMS sets a smaller run for a profiler.
const int kClaims = [] {
  // An unset variable, text that is no number, zero or a negative value all end in the default:
  // "500" gives 500 claims, "abc" and "-5" give 10,000.
  const char* text = std::getenv("PREPARE_INST_CLAIMS");
  const int claims = text != nullptr ? std::atoi(text) : 0;
  return claims > 0 ? claims : 10000;
}();
// Sizes the two code arrays below: a larger value without new entries leaves null pointers in
// them, a smaller one does not compile. The charge totals in fill and fillPeer also depend on it.
constexpr int kLines = 10;

// All of these are created, but fill puts rows into only ten; the other nine, such as BCCOB and
// REVCODE, stay empty. BCPREPPR has to be listed, since the base constructor copies it as the
// template for every pass.
const char* const kTables[] = {"BCCLAIM", "BCCPAYER", "BCLINES", "BCCCODES", "BCCOB",   "BCLINESC", "BCRECRN",
                               "BCRECNM", "BCRECID",  "BCMEDAT", "BCMEDATL", "PAYER",   "BCPROV",   "REVCODE",
                               "REVL",    "BCPREPPR", "SUBMIT",  "COMM",     "TOB"};
const char* const kRevenueCodes[kLines] = {"0450", "0300", "0301", "0305", "0320",
                                           "0324", "0250", "0636", "0730", "0270"};
// Paired by index with the revenue codes above; the seventh and tenth lines, 0250 and 0270, carry
// no procedure code.
const char* const kHcpcs[kLines] = {"99284", "80053", "82550", "85025", "71045", "71046", "", "J1885", "93005", ""};

// The site's rows, filled once for every pass.
struct Site : BenchSite {
  // The base constructor creates the tables, calls fill and then copies the process table. fill is
  // static because it runs before the Site itself exists.
  Site()
      : BenchSite({kTables, "XBCLOG", "bclob.ctl",
                   "MCAMCA                Medicare Part A\r\nCOMCOM                Commercial\r\n", "BCPREPPR"},
                  fill) {}

  static void fill(CODE4 c4, const std::string& data) {
    // The tables already exist and are closed at this point, so they are opened by path; data ends
    // in a slash.
    const auto open = [&](const char* name) { return d4open(c4, (data + name).c_str()); };
    const DATA4 submit = open("SUBMIT"), payer = open("PAYER"), provider = open("BCPROV"), tob = open("TOB");
    appendSubmitter(submit, "U", "005010A2");
    // "MCA" is the line of business throughout: the provider, bill type, claim payer and process
    // rows below carry the same value and have to change together.
    appendPayers(payer, "MCA");
    append(provider, [&] {
      number(provider, "P_RECSEQ", 1);
      number(provider, "P_PROVSEQ", 1);
      // The process rows name this provider: appendProcessRow writes "PR1" to C_BILLPROV.
      text(provider, "P_ID", "PR1");
      text(provider, "P_ID_LOB", "MCA");
      text(provider, "P_NAME", "GENERAL HOSPITAL");
      text(provider, "P_NPI", "1234567893");
    });
    append(tob, [&] {
      text(tob, "TOB_LOB", "MCA");
      // The process rows' C_TOB, "131", begins with this value.
      text(tob, "TOB_TOB", "13");
      text(tob, "TOB_USE", "OP");
    });
    for (DATA4 d : {submit, payer, provider, tob}) d4close(d);

    const DATA4 header = open("BCCLAIM"), payers = open("BCCPAYER"), lines = open("BCLINES"),
                codes = open("BCCCODES"), ids = open("BCRECID"), process = open("BCPREPPR");
    for (int c = 1; c <= kClaims; ++c) {
      const double claim = c;
      append(header, [&] {
        number(header, "CLAIM", claim);
        text(header, "LOCATION", "CL");
        number(header, "C_PROVID", 1);
        text(header, "C_COBIND", "N");
        text(header, "C_PATLNAME", "HARPER");
        text(header, "C_PATFNAME", "LUCY");
        text(header, "C_PATDOB", "19480312");
        text(header, "C_PATSEX", "F");
        text(header, "C_SERVFROM", "20251201");
        text(header, "C_SERVTHRU", "20251201");
        text(header, "C_PDIAG", "78650");
        text(header, "C_ODIAG1", "4019");
        text(header, "C_ATTENDLN", "BAKER");
        text(header, "C_MEDREC", "MR" + std::to_string(c));
      });
      // This payer hides the table handle of the same name, which is closed by now.
      for (const auto& payer : {std::pair{"01", "P1"}, std::pair{"02", "P2"}})
        append(payers, [&] {
          const auto& [sequence, id] = payer;
          number(payers, "CP_CLAIM", claim);
          text(payers, "CP_PAYSEQ", sequence);
          text(payers, "CP_PAYID", id);
          text(payers, "CP_PAYLOB", "MCA");
          text(payers, "CP_CERT", "123456789A");
          text(payers, "CP_LNAME", "HARPER");
        });
      for (int l = 1; l <= kLines; ++l)
        append(lines, [&] {
          number(lines, "CLAIM", claim);
          number(lines, "LINE", l);
          // Lines are numbered from 1 and the arrays from 0, hence l - 1.
          text(lines, "L_REVCD", kRevenueCodes[l - 1]);
          text(lines, "L_HCPCS", kHcpcs[l - 1]);
          text(lines, "L_SERVDATE", "20251201");
          number(lines, "L_UNITS", 1);
          // Gives 101 for the first line up to 110 for the tenth.
          number(lines, "L_TOTCHGS", 100 + l);
        });
      // Two "V" entries and one "O" entry, each type with its own sequence from 01. The peer's
      // three-entry arrays in fillPeer repeat these values.
      for (const auto& entry :
           {std::tuple{"V", "01", "A1", 250.0}, std::tuple{"V", "02", "80", 1.0}, std::tuple{"O", "01", "11", 0.0}})
        append(codes, [&] {
          const auto& [type, seq, code, amount] = entry;
          number(codes, "CD_CLAIM", claim);
          text(codes, "CD_TYPE", type);
          text(codes, "CD_SEQ", seq);
          text(codes, "CD_CODE", code);
          text(codes, "CD_DATE", "20251130");
          number(codes, "CD_AMOUNT", amount);
        });
      append(ids, [&] {
        number(ids, "ID_CLAIM", claim);
        text(ids, "ID_TYPE", "ATTC");
        number(ids, "ID_SEQC", 1);
        text(ids, "ID_ID", "1234567893");
        text(ids, "ID_IDTP", "XX");
      });
      // The total equals the sum of the lines, 101 + 102 + ... + 110 = 1055, because 105.5 is
      // their average; another kLines or line charge needs another factor. PCNs rise with the
      // claim number and the other key fields are constant.
      appendProcessRow(process, c, "MCA", kLines * 105.5, [&] {
        number(process, "C_PROVID", 1);
        text(process, "C_TOB", "131");
      });
    }
    // Closed here because the base constructor copies the process table's files after fill
    // returns.
    for (DATA4 d : {header, payers, lines, codes, ids, process}) d4close(d);
  }
};

Site& site() {
  // Built on first use and shared by both engine passes and the peer, which takes only the folder
  // from it.
  static Site s;
  return s;
}

void preparePass(benchmark::State& state, char format) {
  // The 1 is the file sequence. kClaims serves both as the row count of the request and as the
  // number of claims the checked file must hold.
  RunPreparePass(
      state, {site(), "INST.TXT", 1, kClaims}, instprepare::InstitutionalPrepareMessages(), format,
      [] { return instprepare::MakeInstitutionalRun(); }, instprepare::testing::CheckInstitutionalFile);
}

// The peer's tables, and its rows written in one transaction.
const char kPeerSchema[] =
    "CREATE TABLE claim(claim INTEGER, location TEXT, provid INTEGER, lname TEXT, fname TEXT, dob TEXT,"
    " sex TEXT, servfrom TEXT, servthru TEXT, pdiag TEXT, odiag1 TEXT, attendln TEXT, medrec TEXT);"
    "CREATE TABLE cpayer(claim INTEGER, payseq TEXT, payid TEXT, paylob TEXT, cert TEXT, lname TEXT);"
    "CREATE TABLE line(claim INTEGER, line INTEGER, revcd TEXT, hcpcs TEXT, servdate TEXT, units REAL,"
    " charges REAL);"
    "CREATE TABLE codes(claim INTEGER, type TEXT, seq TEXT, code TEXT, date TEXT, amount REAL);"
    "CREATE TABLE recid(claim INTEGER, type TEXT, seqc INTEGER, id TEXT, idtp TEXT);"
    "CREATE TABLE prep(c_sort TEXT, c_lob TEXT, c_payer_i TEXT, c_billprov TEXT, c_provid INTEGER,"
    " c_tob TEXT, c_pcn TEXT, c_claim INTEGER, c_totchgs REAL, locked INTEGER, serial TEXT, batch INTEGER,"
    " prepared INTEGER, errcode INTEGER);";

// RunPeer calls this after the schema and inside an open transaction, so the rows and indexes are
// committed together.
void fillPeer(sqlite3* db) {
  insertClaims(db,
               "INSERT INTO claim VALUES(?,'CL',1,'HARPER','LUCY','19480312','F','20251201','20251201','78650',"
               "'4019','BAKER',?)",
               kClaims);
  insertPayerPairs(db, "INSERT INTO cpayer VALUES(?,?,?,'MCA','123456789A','HARPER')", kClaims);
  insertRows(
      db, "INSERT INTO line VALUES(?,?,?,?,'20251201',1,?)",
      [](sqlite3_stmt* st, int i) {
        const int l = i % kLines;
        sqlite3_bind_int(st, 1, i / kLines + 1);
        sqlite3_bind_int(st, 2, l + 1);
        // The code arrays last as long as the program, so SQLite may use the text in place without
        // copying it.
        sqlite3_bind_text(st, 3, kRevenueCodes[l], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, kHcpcs[l], -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 5, 101 + l);
      },
      kClaims * kLines);
  insertRows(
      db, "INSERT INTO codes VALUES(?,?,?,?,'20251130',?)",
      [](sqlite3_stmt* st, int i) {
        static const char* const kType[] = {"V", "V", "O"};
        static const char* const kSeq[] = {"01", "02", "01"};
        static const char* const kCode[] = {"A1", "80", "11"};
        static const double kAmount[] = {250, 1, 0};
        // Three codes per claim: i = 7 gives n = 1 and claim 3, the entry "V", "02", "80" with
        // amount 1.
        const int n = i % 3;
        sqlite3_bind_int(st, 1, i / 3 + 1);
        sqlite3_bind_text(st, 2, kType[n], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, kSeq[n], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, kCode[n], -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 5, kAmount[n]);
      },
      kClaims * 3);
  insertRows(
      db, "INSERT INTO recid VALUES(?,'ATTC',1,'1234567893','XX')",
      [](sqlite3_stmt* st, int i) { sqlite3_bind_int(st, 1, i + 1); }, kClaims);
  // The literal 1055 is kLines * 105.5 from the engine's process rows and must follow it. The
  // values go by column position, so their order is that of the prep table.
  insertProcessRows(db, "INSERT INTO prep VALUES('000','MCA','P1','PR1',1,'131',?,?,1055,1,'',0,0,0)", kClaims);
  // Created after the rows, so each index is built in one go rather than kept up to date by every
  // insert.
  exec(db,
       "CREATE INDEX claim_key ON claim(claim); CREATE INDEX cpayer_key ON cpayer(claim);"
       "CREATE INDEX line_key ON line(claim); CREATE INDEX codes_key ON codes(claim, type);"
       "CREATE INDEX recid_key ON recid(claim, type);"
       "CREATE INDEX clist ON prep(c_sort, c_lob, c_payer_i, c_billprov, c_provid, c_tob, c_pcn)");
}

// RunPeerPass binds the claim number to parameter 1 of each statement, so every read takes it
// there. The statements run in this order for a claim, which sets the order of its records in the
// file.
const char* const kPeerReads[] = {"SELECT * FROM claim WHERE claim=?", "SELECT * FROM cpayer WHERE claim=?",
                                  "SELECT * FROM line WHERE claim=? ORDER BY line",
                                  "SELECT * FROM codes WHERE claim=? ORDER BY type, seq",
                                  "SELECT * FROM recid WHERE claim=? ORDER BY type"};
// RunPeerPass reads the columns by position: rowid must stay first and c_claim third. The ORDER BY
// repeats the columns of clist, so the index delivers the order. Records are padded, or cut, to
// 192 characters.
const PeerWalk kPeerWalk{
    "SELECT rowid, c_pcn, c_claim FROM prep INDEXED BY clist "
    "ORDER BY c_sort, c_lob, c_payer_i, c_billprov, c_provid, c_tob, c_pcn",
    kPeerReads, 192};

// The rows are loaded once, ahead of the timed loop. Later iterations walk rows already marked
// prepared, which changes nothing in the work: the update sets constants and touches no column of
// clist.
void peerPass(benchmark::State& state) { RunPeer(state, site().data, kPeerSchema, fillPeer, kPeerWalk, kClaims); }

}  // namespace

int main(int argc, char** argv) {
  // Registration has to come before the run. It yields pairs such as
  // Engine_PrepareInstitutionalUb92 and Sqlite_PrepareInstitutionalUb92. The letter goes into the
  // request as its output format and picks the file check: 'A' the Ansi kind, any other the Nsf
  // kind.
  RegisterPrepareRuns("Institutional", {{"Ub92", 'E'}, {"Ansi", 'A'}}, preparePass, peerPass);
  return enginebench::runWithRatios(argc, argv);
}
