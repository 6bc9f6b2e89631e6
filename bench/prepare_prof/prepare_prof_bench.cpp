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

constexpr int kClaims = 10000;
constexpr int kLines = 10;

const char* const kTables[] = {"BSCLAIM", "BSCPAYER", "BSLINES", "BSLINESA", "BSATTACH", "BSATTCHD", "BSCOB",
                               "BSLINESC", "BSRECRN", "BSRECNM", "BSRECID", "PAYER", "BSPROV", "HCPCS",
                               "HCPCSL", "UPIN", "BSPREPPR", "SUBMIT", "COMM"};

std::string pcnOf(int claim) {
  char text[21];
  std::snprintf(text, sizeof text, "PCN%07d", claim);
  return text;
}

struct Site {
  prepcore::testing::ScratchFolder folder;
  std::string data, server, install, processTemplate;

  Site() : data(folder.path()), server(folder.path() + "server/"), install(folder.path() + "install/") {
    std::filesystem::create_directory(server);
    std::filesystem::create_directory(install);
    const CODE4 c4 = code4initP();
    code4accessMode(c4, 1);
    for (const char* name : kTables) d4close(prepcore::testing::CreateDictionaryTable(c4, data, name));
    d4close(prepcore::testing::CreateDictionaryTable(c4, data, "XBSLOG"));
    fill(c4);
    code4initUndo(c4);
    writeFile(data + "bslob.ctl", "MCBMCB                Medicare Part B\r\nCOMCOM                Commercial\r\n");
    writeFile(data + "BSPRCCTL.CTL", "");
    writeFile(install + "KESTR32", "program KESTR-FILE-VERSION=4.1.0.7 end");
    processTemplate = data + "template/";
    std::filesystem::create_directory(processTemplate);
    for (const char* f : {"BSPREPPR.DBF", "BSPREPPR.MDX"})
      std::filesystem::copy_file(data + f, processTemplate + f, std::filesystem::copy_options::overwrite_existing);
  }

  void fill(CODE4 c4) {
    const auto open = [&](const char* name) { return d4open(c4, (data + name).c_str()); };
    const DATA4 submit = open("SUBMIT"), payer = open("PAYER"), provider = open("BSPROV");
    append(submit, [&] {
      text(submit, "S_TYPE", "1");
      text(submit, "S_ID", "SUB");
      text(submit, "S_ANSIVER", "005010A1");
    });
    for (const char* id : {"P1", "P2"})
      append(payer, [&] {
        text(payer, "PAYID", id);
        text(payer, "PAYLOB", "MCB");
      });
    append(provider, [&] {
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
      for (const auto& [sequence, id] : {std::pair{"01", "P1"}, std::pair{"02", "P2"}})
        append(payers, [&] {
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
      append(process, [&] {
        text(process, "C_SORT", "000");
        text(process, "C_LOB", "MCB");
        text(process, "C_PAYER_I", "P1");
        text(process, "C_BILLPROV", "PR1");
        number(process, "C_BILLSEQ", 1);
        text(process, "C_PCN", pcnOf(c));
        text(process, "C_MEDIA", "E");
        text(process, "C_DENTAL", "N");
        text(process, "LOCKED", "T");
        number(process, "C_CLAIM", claim);
        number(process, "C_TOTCHGS", kLines * 55.5);
      });
    }
    for (DATA4 d : {header, payers, lines, extensions, attachments, process}) d4close(d);
  }
};

Site& site() {
  static Site s;
  return s;
}

void preparePass(benchmark::State& state, char format) {
  Site& s = site();
  const preparebench::PreparePass pass{s.data, s.server, s.install, s.processTemplate, "BSPREPPR", "PROF.TXT", 0, kClaims};
  preparebench::RunPreparePass(state, pass, profprepare::ProfessionalPrepareMessages(), format, [] { return profprepare::MakeProfessionalRun(); },
                               [format](const std::string& file) {
                                 const auto check = prepcore::testing::CheckProfessionalFile(
                                     file, format == 'A' ? prepcore::testing::OutputKind::Ansi
                                                         : prepcore::testing::OutputKind::Nsf);
                                 return std::pair(check.errors.empty() ? std::string() : check.errors.front(),
                                                  check.claims);
                               });
}

void Engine_PrepareProfessionalNsf(benchmark::State& state) { preparePass(state, 'E'); }
void Engine_PrepareProfessionalAnsi(benchmark::State& state) { preparePass(state, 'A'); }

struct Peer {
  sqlite3* db = nullptr;
  explicit Peer(const std::string& path) {
    std::filesystem::remove(path);
    sqlite3_open(path.c_str(), &db);
    exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;");
    exec(db,
         "CREATE TABLE claim(claim INTEGER, lob TEXT, payer TEXT, prov TEXT, diag1 TEXT, diag2 TEXT, servfrom TEXT,"
         " medrecno TEXT);"
         "CREATE TABLE cpayer(claim INTEGER, payseq TEXT, payid TEXT, paylob TEXT);"
         "CREATE TABLE line(claim INTEGER, line INTEGER, lfrom TEXT, lto TEXT, pos TEXT, hcpcs TEXT, mod1 TEXT,"
         " diag TEXT, charges REAL, units REAL, attamb TEXT);"
         "CREATE TABLE linesa(claim INTEGER, line INTEGER, procdsc TEXT, approv REAL);"
         "CREATE TABLE attach(claim INTEGER, line INTEGER, miles TEXT, transtyp TEXT, patcnt TEXT);"
         "CREATE TABLE prep(c_sort TEXT, c_lob TEXT, c_payer_i TEXT, c_billprov TEXT, c_billseq INTEGER,"
         " c_pcn TEXT, c_claim INTEGER, c_totchgs REAL, locked INTEGER, serial TEXT, batch INTEGER,"
         " prepared INTEGER, errcode INTEGER);");
    exec(db, "BEGIN");
    const auto run = [&](const char* sql, auto&& bind, int count) { insertRows(db, sql, bind, count); };
    run("INSERT INTO claim VALUES(?,'MCB','P1','PR1','4019','25000','20260105',?)",
        [](sqlite3_stmt* st, int i) {
          sqlite3_bind_int(st, 1, i + 1);
          sqlite3_bind_text(st, 2, ("MR" + std::to_string(i + 1)).c_str(), -1, SQLITE_TRANSIENT);
        },
        kClaims);
    run("INSERT INTO cpayer VALUES(?,?,?,'MCB')",
        [](sqlite3_stmt* st, int i) {
          sqlite3_bind_int(st, 1, i / 2 + 1);
          sqlite3_bind_text(st, 2, i % 2 ? "02" : "01", -1, SQLITE_STATIC);
          sqlite3_bind_text(st, 3, i % 2 ? "P2" : "P1", -1, SQLITE_STATIC);
        },
        kClaims * 2);
    run("INSERT INTO line VALUES(?,?,'20260105','20260105','11',?,'25','12',?,1,?)",
        [](sqlite3_stmt* st, int i) {
          const int l = i % kLines + 1;
          sqlite3_bind_int(st, 1, i / kLines + 1);
          sqlite3_bind_int(st, 2, l);
          sqlite3_bind_text(st, 3, l % 5 == 0 ? "A0428" : "99213", -1, SQLITE_STATIC);
          sqlite3_bind_double(st, 4, 50 + l);
          sqlite3_bind_text(st, 5, l % 5 == 0 ? "L" : "", -1, SQLITE_STATIC);
        },
        kClaims * kLines);
    run("INSERT INTO linesa VALUES(?,?,'OFFICE VISIT',40)",
        [](sqlite3_stmt* st, int i) {
          sqlite3_bind_int(st, 1, i / kLines + 1);
          sqlite3_bind_int(st, 2, i % kLines + 1);
        },
        kClaims * kLines);
    run("INSERT INTO attach VALUES(?,?,'12','A','1')",
        [](sqlite3_stmt* st, int i) {
          sqlite3_bind_int(st, 1, i / 2 + 1);
          sqlite3_bind_int(st, 2, i % 2 ? 10 : 5);
        },
        kClaims * 2);
    run("INSERT INTO prep VALUES('000','MCB','P1','PR1',1,?,?,555,1,'',0,0,0)",
        [](sqlite3_stmt* st, int i) {
          sqlite3_bind_text(st, 1, pcnOf(i + 1).c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_bind_int(st, 2, i + 1);
        },
        kClaims);
    exec(db,
         "CREATE INDEX claim_key ON claim(claim); CREATE INDEX cpayer_key ON cpayer(claim);"
         "CREATE INDEX line_key ON line(claim); CREATE INDEX linesa_key ON linesa(claim);"
         "CREATE INDEX attach_key ON attach(claim);"
         "CREATE INDEX clist ON prep(c_sort, c_lob, c_payer_i, c_billprov, c_billseq, c_pcn)");
    exec(db, "COMMIT");
  }
  ~Peer() { sqlite3_close(db); }
};

void Sqlite_PrepareProfessional(benchmark::State& state) {
  Peer peer(site().data + "peer.db");
  sqlite3* db = peer.db;
  for (auto _ : state) {
    std::FILE* out = std::fopen((site().data + "PEER.TXT").c_str(), "wb");
    exec(db, "BEGIN EXCLUSIVE");
    sqlite3_stmt *walk = nullptr, *update = nullptr;
    sqlite3_stmt* reads[5] = {};
    sqlite3_prepare_v2(db, "SELECT rowid, c_pcn, c_claim FROM prep INDEXED BY clist "
                           "ORDER BY c_sort, c_lob, c_payer_i, c_billprov, c_billseq, c_pcn", -1, &walk, nullptr);
    sqlite3_prepare_v2(db, "UPDATE prep SET serial='000100', batch=1, prepared=1, errcode=0 WHERE rowid=?", -1,
                       &update, nullptr);
    const char* const sql[5] = {"SELECT * FROM claim WHERE claim=?", "SELECT * FROM cpayer WHERE claim=?",
                                "SELECT * FROM line WHERE claim=? ORDER BY line",
                                "SELECT * FROM linesa WHERE claim=? ORDER BY line",
                                "SELECT * FROM attach WHERE claim=? ORDER BY line"};
    for (int i = 0; i < 5; ++i) sqlite3_prepare_v2(db, sql[i], -1, &reads[i], nullptr);
    std::string lines;
    while (sqlite3_step(walk) == SQLITE_ROW) {
      const sqlite3_int64 claim = sqlite3_column_int64(walk, 2);
      lines.clear();
      for (sqlite3_stmt* st : reads) {
        sqlite3_bind_int64(st, 1, claim);
        while (sqlite3_step(st) == SQLITE_ROW) writeRow(lines, st, 320);
        sqlite3_reset(st);
      }
      std::fwrite(lines.data(), 1, lines.size(), out);
      sqlite3_bind_int64(update, 1, sqlite3_column_int64(walk, 0));
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    for (sqlite3_stmt* st : reads) sqlite3_finalize(st);
    sqlite3_finalize(walk);
    sqlite3_finalize(update);
    exec(db, "COMMIT");
    std::fclose(out);
  }
  state.SetItemsProcessed(state.iterations() * kClaims);
}

// The two engine runs share one SQLite peer: the same rows read either way.
void Sqlite_PrepareProfessionalNsf(benchmark::State& state) { Sqlite_PrepareProfessional(state); }
void Sqlite_PrepareProfessionalAnsi(benchmark::State& state) { Sqlite_PrepareProfessional(state); }

BENCHMARK(Engine_PrepareProfessionalNsf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sqlite_PrepareProfessionalNsf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Engine_PrepareProfessionalAnsi)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sqlite_PrepareProfessionalAnsi)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
