// Helpers the prepare benchmarks share: files, rows appended through the
// engine, and the SQLite peer's statements and records.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "libs/prepcore/export_frame.h"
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

// One library's whole prepare call per iteration, over a fresh copy of the
// process table; the first file written goes through `check`, which returns
// its first fault ("" for none) and the claims it counted.
struct PreparePass {
  std::string data, server, install, processTemplate;
  const char* processTable;  // e.g. "BCPREPPR"
  const char* outputName;    // written to the server folder
  int fileSequence = 0;
  int claims = 0;
};

template <class MakeRun, class Check>
void RunPreparePass(benchmark::State& state, const PreparePass& pass, const prepcore::PrepareMessageTable& messages,
                    char format, MakeRun&& makeRun, Check&& check) {
  bool checked = false;
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* ext : {".DBF", ".MDX"})
      std::filesystem::copy_file(pass.processTemplate + pass.processTable + ext, pass.data + pass.processTable + ext,
                                 std::filesystem::copy_options::overwrite_existing);
    const CODE4 c4 = code4initP();
    common::TPrepareClaimsRequest request;
    std::memset(&request, 0, sizeof request);
    request.Head.DataDir.Set(pass.data);
    request.Head.ServerDir.Set(pass.server);
    request.Head.InstallDir.Set(pass.install);
    request.Head.CodeBaseHandle = static_cast<std::int32_t>(c4);
    request.RunDateTime = 46000.5;
    request.ProcessTableName.Set(pass.processTable);
    request.OutputFileName.Set(pass.outputName);
    request.OutputFormat = format;
    request.FileSequence = std::int32_t{pass.fileSequence};
    request.SerialNumber = std::int32_t{100};
    request.ProcessRowCount = std::int32_t{pass.claims};
    prepcore::PrepareLibrary library(messages);
    state.ResumeTiming();
    const int result = library.Prepare(&request, nullptr, nullptr, makeRun);
    state.PauseTiming();
    code4initUndo(c4);
    if (result != 0) state.SkipWithError("the prepare run failed");
    if (!checked) {
      const auto [fault, claims] = check(readFile(pass.server + pass.outputName));
      if (!fault.empty()) state.SkipWithError(fault.c_str());
      if (claims != pass.claims) state.SkipWithError("claims are missing from the file");
      checked = true;
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * pass.claims);
}

}  // namespace preparebench
