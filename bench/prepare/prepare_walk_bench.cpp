// The walk of a prepare run over a process table of 100,000 rows: the table
// locked as a whole, walked in CLIST order, two 320-character records
// written per row (held in memory until the row is complete) and the row's
// outcome written back and flushed. SQLite does the same in the same run:
// one transaction, the rows read through an index on the same key, each
// row's outcome updated by its rowid and the same lines written to a file
// (journal off, synchronous off, prepared statements). The run ends with the
// time ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/engine/ratio_main.h"
#include "common/flatfile/numeric_fields.h"
#include "libs/prepcore/export_frame.h"
#include "libs/prepcore/row_loop.h"
#include "libs/prepcore/testing/table_fixture.h"

namespace {

// The table fill, the request's row count, the peer's load and both item counts use this one
// value. pcnOf needs it to share no factor with 7919, or claim numbers repeat, and small enough
// that i * 7919 stays inside an int, as it does here at about 792 million.
constexpr int kRows = 100000;

std::string pcnOf(int i) {
  // "PCN" and seven digits take 10 of the 20 usable characters. Because 7919 and 100,000 share no
  // factor, each i below kRows gives its own number: 1 gives PCN0007919, 13 gives 102947 % 100000,
  // so PCN0002947.
  char text[21];
  std::snprintf(text, sizeof text, "PCN%07d", (i * 7919) % kRows);  // not in record order
  return text;
}

std::string lineRecord(const char* id, const std::string& pcn, double charges) {
  // The id, 2, 17, 48 and 7 characters make 77, so the final Blank adds 243 to reach 320.
  prepcore::FlatRecord r(id);
  r.Text("01", 2).Text(pcn, 17).Blank(48).Number(common::flatfile::FormatImpliedDecimalAmount(5, charges), 7);
  r.Blank(320 - static_cast<int>(r.text().size()));
  return r.text();
}

class WalkRows : public prepcore::ProcessRowHooks {
 public:
  // The field handles are looked up once here, so ProcessRow works on the current row without any
  // search by name.
  WalkRows(const prepcore::PrepareRunContext& ctx, const prepcore::PrepareTable& t)
      : pcn_(ctx.Field(t, "C_PCN")), charges_(ctx.Field(t, "C_TOTCHGS")), serial_(ctx.Field(t, "SERIAL")) {}
  prepcore::RowOutcome ProcessRow(prepcore::PrepareRunContext& ctx) override {
    const std::string pcn = prepcore::GetFieldText(pcn_);
    const double charges = f4double(charges_);
    prepcore::FlatRecord ca0("CA0");
    // 3 + 2 + 17 + 298 characters fill the 320 of the record.
    ca0.Text("  ", 2).Text(pcn, 17).Blank(298);
    ctx.output.WriteFlatRecord(ca0);
    prepcore::FlatRecord fa0("FA0");
    fa0.Text("01", 2).Text(pcn, 17).Blank(48).Number(common::flatfile::FormatImpliedDecimalAmount(5, charges), 7);
    // The + 1 fits a next position counted from one: after 77 characters it is 78, and 320 - 78 +
    // 1 leaves 243 blanks.
    fa0.Blank(320 - fa0.NextPosition() + 1);
    ctx.output.WriteFlatRecord(fa0);
    f4assign(serial_, "000100");
    // Counted before the row returns, so CurrentBreakCounts already includes this row when it is
    // asked afterwards. The peer stores the same pair, 1 and the running claim number, in subbrk
    // and prvbrk.
    ++claims_;
    ctx.totals.Written.Add(charges);
    ctx.totals.Prepared.Add(charges);
    return {true, 0};
  }
  prepcore::BreakCounts CurrentBreakCounts() const override { return {1, claims_}; }

 private:
  FIELD4 pcn_, charges_, serial_;
  std::int32_t claims_ = 0;
};

class WalkRun : public prepcore::PrepareRunHooks {
 public:
  int OpenTables(prepcore::PrepareRunContext& ctx) override {
    // Run reads table_, so this has to come first.
    table_ = ctx.OpenTable("BSPREPPR", "CLIST");
    return 0;
  }
  int Run(prepcore::PrepareRunContext& ctx) override {
    // Built anew for each run, which starts the claim count at zero.
    WalkRows rows(ctx, table_);
    return prepcore::RunProcessRows(ctx, table_, rows);
  }

 private:
  prepcore::PrepareTable table_;
};

struct Data {
  prepcore::testing::ScratchFolder folder;
  std::string engineTemplate;
  Data() {
    const CODE4 c4 = code4initP();
    code4accessMode(c4, 1);  // filled exclusively, as the prepare run fills it
    const DATA4 d = prepcore::testing::CreateDictionaryTable(c4, folder.path(), "BSPREPPR");
    const FIELD4 sort = d4field(d, "C_SORT"), pcn = d4field(d, "C_PCN"), media = d4field(d, "C_MEDIA"),
                 charges = d4field(d, "C_TOTCHGS"), locked = d4field(d, "LOCKED");
    for (int i = 0; i < kRows; ++i) {
      d4appendStart(d, 0);
      d4blank(d);
      f4assign(sort, "000");
      f4assign(pcn, pcnOf(i).c_str());
      f4assign(media, "E");
      // Charges run from 100 to 1099 and repeat every 1,000 rows; row 1234 gets 334. The peer's
      // load uses the same formula.
      f4assignDouble(charges, 100 + i % 1000);
      f4assign(locked, "T");
      d4append(d);
    }
    // The table is closed and the engine released before its two files are moved to the template
    // folder.
    d4close(d);
    code4initUndo(c4);
    engineTemplate = folder.path() + "template/";
    std::filesystem::create_directory(engineTemplate);
    for (const char* f : {"BSPREPPR.DBF", "BSPREPPR.MDX"})
      std::filesystem::rename(folder.path() + f, engineTemplate + f);
  }
};

Data& data() {
  // Built at the first call and shared by both benchmarks, so the fill happens once, in untimed
  // setup ahead of the loops.
  static Data d;
  return d;
}

void Engine_PrepareWalk100k(benchmark::State& state) {
  const std::string dir = data().folder.path();
  for (auto _ : state) {
    state.PauseTiming();
    // The walk writes to its table, so each iteration starts from the untouched template;
    // overwriting is needed from the second iteration on.
    for (const char* f : {"BSPREPPR.DBF", "BSPREPPR.MDX"})
      std::filesystem::copy_file(data().engineTemplate + f, dir + f, std::filesystem::copy_options::overwrite_existing);
    const CODE4 c4 = code4initP();
    common::TPrepareClaimsRequest request;
    // Clears the whole request first, so that fields not set below are zero; it must stay ahead of
    // the Set calls.
    std::memset(&request, 0, sizeof request);
    request.Head.DataDir.Set(dir);
    request.Head.ServerDir.Set(dir);
    request.Head.CodeBaseHandle = static_cast<std::int32_t>(c4);
    request.ProcessRowCount = std::int32_t{kRows};
    request.OutputFileName.Set("ENGINE.TXT");
    prepcore::PrepareLibrary library({{0, "Done."}});
    state.ResumeTiming();
    // Only this call is timed. The lambda supplies a new WalkRun, so no state carries over between
    // iterations.
    const int result = library.Prepare(&request, nullptr, nullptr, [] { return std::make_unique<WalkRun>(); });
    state.PauseTiming();
    if (result != 0) state.SkipWithError("the walk failed");
    code4initUndo(c4);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

void Sqlite_PrepareWalk100k(benchmark::State& state) {
  const std::string dir = data().folder.path();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(dir + "peer.db");
    sqlite3* db = nullptr;
    sqlite3_open((dir + "peer.db").c_str(), &db);
    // A negative cache_size counts KiB, so this allows 256 MiB of page cache.
    exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;");
    exec(db,
         "CREATE TABLE prep(c_sort TEXT, c_lob TEXT, c_payer_i TEXT, c_billprov TEXT, c_billseq INTEGER, "
         "c_pcn TEXT, c_media TEXT, c_totchgs REAL, locked INTEGER, serial TEXT, prepared INTEGER, "
         "subbrk INTEGER, prvbrk INTEGER, errcode INTEGER, errtext TEXT)");
    // Every key column but c_pcn is the same in all rows, so the index order is the PCN order,
    // while the rows go in scrambled.
    exec(db, "CREATE INDEX clist ON prep(c_sort, c_lob, c_payer_i, c_billprov, c_billseq, c_pcn)");
    exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO prep(c_sort,c_lob,c_payer_i,c_billprov,c_billseq,c_pcn,c_media,c_totchgs,locked) "
                           "VALUES('000','','','',0,?,'E',?,1)", -1, &insert, nullptr);
    for (int i = 0; i < kRows; ++i) {
      const std::string pcn = pcnOf(i);
      // pcn lives for one pass of the loop, so SQLite is told to take its own copy.
      sqlite3_bind_text(insert, 1, pcn.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 2, 100 + i % 1000);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    state.ResumeTiming();

    std::FILE* out = std::fopen((dir + "PEER.TXT").c_str(), "wb");
    exec(db, "BEGIN EXCLUSIVE");
    sqlite3_stmt* walk = nullptr;
    sqlite3_stmt* update = nullptr;
    // INDEXED BY makes the prepare fail rather than fall back to another plan. The ORDER BY lists
    // the index columns in their order, so rows come without a sort.
    sqlite3_prepare_v2(db, "SELECT rowid, c_pcn, c_totchgs FROM prep INDEXED BY clist "
                           "ORDER BY c_sort, c_lob, c_payer_i, c_billprov, c_billseq, c_pcn", -1, &walk, nullptr);
    // None of the columns set here belongs to clist, so updating a row during the walk cannot move
    // it within the index.
    sqlite3_prepare_v2(db, "UPDATE prep SET serial='000100', subbrk=1, prvbrk=?, prepared=1 WHERE rowid=?", -1,
                       &update, nullptr);
    int claims = 0;
    while (sqlite3_step(walk) == SQLITE_ROW) {
      // Copied at once, because the column's pointer lasts only until the statement steps again.
      const std::string pcn = reinterpret_cast<const char*>(sqlite3_column_text(walk, 1));
      const double charges = sqlite3_column_double(walk, 2);
      std::string lines = prepcore::CleanFlatRecordText(lineRecord("CA0", pcn, charges)) + "\r\n";
      lines += prepcore::CleanFlatRecordText(lineRecord("FA0", pcn, charges)) + "\r\n";
      std::fwrite(lines.data(), 1, lines.size(), out);
      sqlite3_bind_int(update, 1, ++claims);
      sqlite3_bind_int64(update, 2, sqlite3_column_int64(walk, 0));
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    // Both statements are finalized before the commit, and sqlite3_close would refuse to close
    // while one was still open.
    sqlite3_finalize(walk);
    sqlite3_finalize(update);
    exec(db, "COMMIT");
    // Closed while the clock runs, so writing out the buffered rest of the file counts towards the
    // peer's time.
    std::fclose(out);

    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The two names differ only in the part before the underscore, which is how the ratio pairs them;
// both run exactly three iterations.
BENCHMARK(Engine_PrepareWalk100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sqlite_PrepareWalk100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
