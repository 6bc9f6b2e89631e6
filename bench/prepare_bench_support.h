// Helpers the prepare benchmarks share: the site, files, rows appended
// through the engine, and the SQLite peer's statements, records and pass.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "libs/prepcore/export_frame.h"
#include "libs/prepcore/testing/record_layout.h"
#include "libs/prepcore/testing/table_fixture.h"
#include "platform/engine/include/engine4.h"

namespace preparebench {

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Appends one row; fields the structure lacks are passed over.
template <class Fill>
void append(DATA4 d, Fill&& fill) {
  d4appendStart(d, 0);
  d4blank(d);
  fill();
  d4append(d);
}

inline void text(DATA4 d, const char* field, const std::string& value) {
  if (const FIELD4 f = d4field(d, field)) f4assign(f, value.c_str());
}
inline void number(DATA4 d, const char* field, double value) {
  if (const FIELD4 f = d4field(d, field)) f4assignDouble(f, value);
}

// The submitter row and the two payers, P1 and P2, of a site's line of
// business.
inline void appendSubmitter(DATA4 submit, const char* type, const char* ansiVersion) {
  append(submit, [&] {
    text(submit, "S_TYPE", type);
    text(submit, "S_ID", "SUB");
    text(submit, "S_ANSIVER", ansiVersion);
  });
}
inline void appendPayers(DATA4 payer, const char* lob) {
  for (const char* id : {"P1", "P2"})
    append(payer, [&] {
      text(payer, "PAYID", id);
      text(payer, "PAYLOB", lob);
    });
}

inline void exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Runs the statement `count` times, `bind` setting its values for row i.
template <class Bind>
void insertRows(sqlite3* db, const char* sql, Bind&& bind, int count) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  for (int i = 0; i < count; ++i) {
    bind(st, i);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

inline std::string pcnOf(int claim) {
  char text[21];
  std::snprintf(text, sizeof text, "PCN%07d", claim);
  return text;
}

// The peer's rows every prepare site has: per claim its header (claim
// number and medical record "MR<claim>" bound), its two payers ("01" P1,
// "02" P2) and its process row (PCN and claim bound).
inline void insertClaims(sqlite3* db, const char* sql, int claims) {
  insertRows(
      db, sql,
      [](sqlite3_stmt* st, int i) {
        sqlite3_bind_int(st, 1, i + 1);
        sqlite3_bind_text(st, 2, ("MR" + std::to_string(i + 1)).c_str(), -1, SQLITE_TRANSIENT);
      },
      claims);
}
inline void insertPayerPairs(sqlite3* db, const char* sql, int claims) {
  insertRows(
      db, sql,
      [](sqlite3_stmt* st, int i) {
        sqlite3_bind_int(st, 1, i / 2 + 1);
        sqlite3_bind_text(st, 2, i % 2 ? "02" : "01", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, i % 2 ? "P2" : "P1", -1, SQLITE_STATIC);
      },
      claims * 2);
}
inline void insertProcessRows(sqlite3* db, const char* sql, int claims) {
  insertRows(
      db, sql,
      [](sqlite3_stmt* st, int i) {
        sqlite3_bind_text(st, 1, pcnOf(i + 1).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, i + 1);
      },
      claims);
}

// One fixed-width record of the columns of a row read.
inline void writeRow(std::string& out, sqlite3_stmt* st, std::size_t width) {
  std::string record;
  for (int i = 0; i < sqlite3_column_count(st); ++i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    record += t != nullptr ? reinterpret_cast<const char*>(t) : "";
    record += ' ';
  }
  record.resize(width, ' ');
  out += record;
  out += "\r\n";
}

// One process row of a claim: sorted "000" under payer P1 and billing
// provider PR1, electronic and locked; `more` sets the library's own fields.
template <class More>
void appendProcessRow(DATA4 process, int claim, const char* lob, double charges, More&& more) {
  append(process, [&] {
    text(process, "C_SORT", "000");
    text(process, "C_LOB", lob);
    text(process, "C_PAYER_I", "P1");
    text(process, "C_BILLPROV", "PR1");
    more();
    text(process, "C_PCN", pcnOf(claim));
    text(process, "C_MEDIA", "E");
    text(process, "LOCKED", "T");
    number(process, "C_CLAIM", claim);
    number(process, "C_TOTCHGS", charges);
  });
}

// One library's site in a scratch folder: its tables made from the
// structure dictionary and filled by `fill`, the LOB list, a main program
// with a version, and a copy of the filled process table that every pass
// starts from.
struct BenchSite {
  prepcore::testing::ScratchFolder folder;
  std::string data, server, install, processTemplate;
  const char* processTable;

  struct Kind {
    std::span<const char* const> tables;
    const char* logTable;
    const char* lobFile;
    const char* lobLines;
    const char* processTable;
  };

  BenchSite(const Kind& kind, const std::function<void(CODE4, const std::string& data)>& fill)
      : data(folder.path()),
        server(folder.path() + "server/"),
        install(folder.path() + "install/"),
        processTable(kind.processTable) {
    std::filesystem::create_directory(server);
    std::filesystem::create_directory(install);
    const CODE4 c4 = code4initP();
    code4accessMode(c4, 1);
    for (const char* name : kind.tables) d4close(prepcore::testing::CreateDictionaryTable(c4, data, name));
    d4close(prepcore::testing::CreateDictionaryTable(c4, data, kind.logTable));
    fill(c4, data);
    code4initUndo(c4);
    writeFile(data + kind.lobFile, kind.lobLines);
    writeFile(install + "KESTR32", "program KESTR-FILE-VERSION=4.1.0.7 end");
    processTemplate = data + "template/";
    std::filesystem::create_directory(processTemplate);
    for (const char* ext : {".DBF", ".MDX"})
      std::filesystem::copy_file(data + kind.processTable + ext, processTemplate + kind.processTable + ext,
                                 std::filesystem::copy_options::overwrite_existing);
  }
};

// The first fault of a whole-file check ("" for none) and the claims it
// counted, for RunPreparePass.
template <class CheckFile>
auto FileCheckOf(CheckFile checkFile, char format) {
  return [checkFile, format](const std::string& file) {
    const auto check =
        checkFile(file, format == 'A' ? prepcore::testing::OutputKind::Ansi : prepcore::testing::OutputKind::Nsf);
    return std::pair(check.errors.empty() ? std::string() : check.errors.front(), check.claims);
  };
}

// A fresh SQLite file tuned for one bulk load and read.
inline sqlite3* OpenPeer(const std::string& path) {
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;");
  return db;
}

// The peer's side of a prepare pass: the process rows in `walkSql`'s order,
// per row the reads by claim key, each row read written as a record of
// `width` to a file, and the process row marked prepared.
inline void RunPeerPass(benchmark::State& state, sqlite3* db, const std::string& outPath, const char* walkSql,
                        std::span<const char* const> readSql, std::size_t width, int claims) {
  for (auto _ : state) {
    std::FILE* out = std::fopen(outPath.c_str(), "wb");
    exec(db, "BEGIN EXCLUSIVE");
    sqlite3_stmt *walk = nullptr, *update = nullptr;
    std::vector<sqlite3_stmt*> reads(readSql.size());
    sqlite3_prepare_v2(db, walkSql, -1, &walk, nullptr);
    sqlite3_prepare_v2(db, "UPDATE prep SET serial='000100', batch=1, prepared=1, errcode=0 WHERE rowid=?", -1,
                       &update, nullptr);
    for (std::size_t i = 0; i < readSql.size(); ++i) sqlite3_prepare_v2(db, readSql[i], -1, &reads[i], nullptr);
    std::string lines;
    while (sqlite3_step(walk) == SQLITE_ROW) {
      const sqlite3_int64 claim = sqlite3_column_int64(walk, 2);
      lines.clear();
      for (sqlite3_stmt* st : reads) {
        sqlite3_bind_int64(st, 1, claim);
        while (sqlite3_step(st) == SQLITE_ROW) writeRow(lines, st, width);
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
  state.SetItemsProcessed(state.iterations() * claims);
}

// What the peer's pass reads: the process rows in `walkSql`'s order, per row
// the `reads` by claim key, each row read as a record of `width`.
struct PeerWalk {
  const char* walkSql;
  std::span<const char* const> reads;
  std::size_t width;
};

// A fresh peer in `folder`: `schema` run, `fill` writing its rows in one
// transaction, then its pass.
inline void RunPeer(benchmark::State& state, const std::string& folder, const char* schema, void (*fill)(sqlite3*),
                    const PeerWalk& walk, int claims) {
  sqlite3* db = OpenPeer(folder + "peer.db");
  exec(db, schema);
  exec(db, "BEGIN");
  fill(db);
  exec(db, "COMMIT");
  RunPeerPass(state, db, folder + "PEER.TXT", walk.walkSql, walk.reads, walk.width, claims);
  sqlite3_close(db);
}

// One library's whole prepare call per iteration, over a fresh copy of the
// site's process table; the first file written passes the library's
// whole-file check.
struct PreparePass {
  const BenchSite& site;
  const char* outputName;  // written to the server folder
  int fileSequence = 0;
  int claims = 0;
};

template <class MakeRun, class CheckFile>
void RunPreparePass(benchmark::State& state, const PreparePass& prepare,
                    const prepcore::PrepareMessageTable& messages, char format, MakeRun&& makeRun,
                    CheckFile checkFile) {
  const BenchSite& site = prepare.site;
  const auto check = FileCheckOf(checkFile, format);
  bool checked = false;
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* ext : {".DBF", ".MDX"})
      std::filesystem::copy_file(site.processTemplate + site.processTable + ext, site.data + site.processTable + ext,
                                 std::filesystem::copy_options::overwrite_existing);
    const CODE4 c4 = code4initP();
    common::TPrepareClaimsRequest request;
    std::memset(&request, 0, sizeof request);
    request.Head.DataDir.Set(site.data);
    request.Head.ServerDir.Set(site.server);
    request.Head.InstallDir.Set(site.install);
    request.Head.CodeBaseHandle = static_cast<std::int32_t>(c4);
    request.RunDateTime = 46000.5;
    request.ProcessTableName.Set(site.processTable);
    request.OutputFileName.Set(prepare.outputName);
    request.OutputFormat = format;
    request.FileSequence = std::int32_t{prepare.fileSequence};
    request.SerialNumber = std::int32_t{100};
    request.ProcessRowCount = std::int32_t{prepare.claims};
    prepcore::PrepareLibrary library(messages);
    state.ResumeTiming();
    const int result = library.Prepare(&request, nullptr, nullptr, makeRun);
    state.PauseTiming();
    code4initUndo(c4);
    if (result != 0) state.SkipWithError("the prepare run failed");
    if (!checked) {
      const auto [fault, claims] = check(readFile(site.server + prepare.outputName));
      if (!fault.empty()) state.SkipWithError(fault.c_str());
      if (claims != prepare.claims) state.SkipWithError("claims are missing from the file");
      checked = true;
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * prepare.claims);
}

// Registers, output by output, the engine's pass and the SQLite peer's
// under the names the ratio pairs (Engine_Prepare<kind><output> and
// Sqlite_Prepare<kind><output>). The outputs share one peer pass: the same
// rows read either way.
struct PrepareOutput {
  const char* name;  // e.g. "Ansi"
  char format;
};

inline void RegisterPrepareRuns(const std::string& kind, std::initializer_list<PrepareOutput> outputs,
                                void (*enginePass)(benchmark::State&, char), void (*peerPass)(benchmark::State&)) {
  for (const PrepareOutput& output : outputs) {
    const std::string name = "Prepare" + kind + output.name;
    const char format = output.format;
    benchmark::RegisterBenchmark(("Engine_" + name).c_str(),
                                 [enginePass, format](benchmark::State& state) { enginePass(state, format); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(("Sqlite_" + name).c_str(), peerPass)->Unit(benchmark::kMillisecond)->Iterations(3);
  }
}

}  // namespace preparebench
