// The NCCI loader over a generated archive (traditional encryption, the
// benchmark text of ncci_bench_data.h: 2,000,000 pairs). Measured from the
// thread's start to NcciDataLoaded: seconds per load (goal < 2) and pairs
// per second. The SQLite peer reads the same member and loads the same
// pairs into an indexed table, one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/edits/ncci_bench_data.h"
#include "bench/engine/ratio_main.h"
#include "edits/ncci/ncci_loader.h"
#include "edits/ncci_state.h"
#include "platform/zip/zip_archive.h"

namespace {

constexpr const char* kPassword = "bench-password";

// Owns the temporary folder both benchmarks read, and deletes it with its contents at the end. The
// member is encrypted with kPassword, so both readers must pass the same one.
struct Archive {
  std::string folder;
  Archive() {
    char templ[] = "/tmp/ncci-bench-XXXXXX";
    folder = std::string(mkdtemp(templ)) + "/";
    std::string error;
    if (!platform::WriteZipArchive(folder + "EXTREDIT.DAT",
                                   {{"EXTREDIT.TXT", editsbench::GenerateNcciText(),
                                     platform::ZipEncryption::Traditional, kPassword}},
                                   &error))
      std::fprintf(stderr, "archive not written: %s\n", error.c_str());
  }
  ~Archive() { std::filesystem::remove_all(folder); }
};

// Built on the first call and then shared, so the text is generated once. Both benchmarks call it
// ahead of their timed loop, which keeps generation out of the results.
Archive& archive() {
  static Archive a;
  return a;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Engine_NcciLoad(benchmark::State& state) {
  Archive& a = archive();
  double total = 0;
  std::size_t pairs = 0;
  for (auto _ : state) {
    auto ncci = std::make_unique<edits::NcciLoaderState>();
    edits::TThreadNcciEditLoad::Setup setup;
    setup.DataDir = a.folder;
    setup.PrivateDir = a.folder + "private/";
    setup.Password = kPassword;
    const auto start = std::chrono::steady_clock::now();
    edits::TThreadNcciEditLoad loader(std::move(setup), *ncci);
    loader.Start();
    while (!ncci->NcciLoadFinished) std::this_thread::sleep_for(std::chrono::microseconds(200));
    // Taken before WaitFor, so the counters run from the loader's construction to the finished
    // flag. The 200 microsecond poll adds little against a goal in seconds.
    total += Seconds(start);
    // The loader was given *ncci, so its thread has to end before the pairs are counted and ncci
    // is released below.
    loader.WaitFor();
    if (!ncci->NcciDataLoaded) state.SkipWithError("the archive did not load");
    pairs = ncci->Data.PairCount();
    state.PauseTiming();
    ncci.reset();
    state.ResumeTiming();
  }
  const double perLoad = total / static_cast<double>(state.iterations());
  state.counters["s_per_load(goal<2)"] = perLoad;
  state.counters["pairs"] = static_cast<double>(pairs);
  state.counters["pairs_per_s"] = static_cast<double>(pairs) / perLoad;
}

void Sqlite_NcciLoad(benchmark::State& state) {
  Archive& a = archive();
  for (auto _ : state) {
    std::string text;
    platform::ReadZipMember(a.folder + "EXTREDIT.DAT", "EXTREDIT.TXT", kPassword, text);
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE pairs(key TEXT, code TEXT, detail INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO pairs VALUES(?,?,?)", -1, &insert, nullptr);
    // The heading and its line end are 7 + 2 = 9 characters, so the view starts at the first key
    // line.
    const std::size_t edits = text.find("[Edits]\r\n") + 9;
    std::string_view rest = std::string_view(text).substr(edits);
    std::string_view key;
    int detail = 0;
    while (!rest.empty()) {
      const std::size_t eol = rest.find("\r\n");
      const std::string_view line = rest.substr(0, eol);
      rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 2);
      // Length tells the lines apart: 5 characters is a key, 6 a repeat, more a pair with its
      // detail from index 6. After "45678", a tab and "37" set detail to 37, the line "51234*" is
      // stored with 37 too.
      if (line.size() == 5) {
        key = line;
        continue;
      }
      if (line.size() > 6) detail = std::atoi(std::string(line.substr(6)).c_str());
      // SQLITE_STATIC makes SQLite use the bytes without copying them; key and line are views into
      // text, which stays unchanged until the statement is finalized.
      sqlite3_bind_text(insert, 1, key.data(), 5, SQLITE_STATIC);
      sqlite3_bind_text(insert, 2, line.data(), 5, SQLITE_STATIC);
      sqlite3_bind_int(insert, 3, detail);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // Indexing after the inserts sorts the rows once instead of updating the tree for each row.
    sqlite3_exec(db, "COMMIT; CREATE INDEX by_key ON pairs(key, code)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
}

// Real time, because the engine's load runs on its own thread while this one mostly sleeps and
// uses little CPU time.
BENCHMARK(Engine_NcciLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Sqlite_NcciLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }
