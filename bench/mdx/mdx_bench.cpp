// One tag of 1,000,000 ten-character scrambled keys, in the MDX and in an
// SQLite table with an index on the key (journal off, synchronous off, large
// cache): random seeks, a walk in key order, a bulk rebuild, appends.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/mdx/mdx.h"

namespace {

using namespace platform::mdx;

// Record numbers are i + 1, so they run from 1 to kRows and fit the int that SQLite binds; keys[i]
// therefore belongs to record i + 1 on both sides.
constexpr std::uint32_t kRows = 1000000;

// The multiplier is odd and the xor-shift can be undone, so no two values of i share a key. Ten
// digits hold the largest 32-bit value, and the zero padding makes text order equal number order:
// 0 gives "0000000000", 1 gives "2654356959".
std::string scrambledKey(std::uint32_t i) {
  // A bijection on 0..2^32-1, so keys are unique and in no useful order.
  std::uint32_t x = i * 2654435761u;
  x ^= x >> 15;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%010u", x);
  return buf;
}

// Holds both sides of the comparison over the same keys. keys is filled once and not changed
// afterwards, because SQLite statements bind pointers straight into its strings.
struct Fixture {
  std::string dir;
  std::unique_ptr<MdxFile> mdx;
  sqlite3* db = nullptr;
  std::vector<std::string> keys;

  Fixture() {
    // mkdtemp writes the folder's name into this buffer, so it must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/mdx_bench_XXXXXX";
    dir = ::mkdtemp(pattern);
    keys.reserve(kRows);
    for (std::uint32_t i = 0; i < kRows; ++i) keys.push_back(scrambledKey(i));
    TagDefinition d;
    d.name = "KEY";
    d.expression = "KEY";
    d.type = KeyType::character;
    d.keyLength = 10;
    MdxFile::create(dir + "/B.MDX", "B", {d}, mdx);
    // The list holds one batch because the file has one tag; the seek and walk benchmarks read
    // what this load leaves.
    mdx->reindex({batch()});

    sqlite3_open((dir + "/b.db").c_str(), &db);
    // The BEGIN at the end of this string stays open until the COMMIT after the loop, so the
    // million inserts form one transaction.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;"
                 "CREATE TABLE t(k TEXT, r INTEGER); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?)", -1, &ins, nullptr);
    for (std::uint32_t i = 0; i < kRows; ++i) {
      sqlite3_bind_text(ins, 1, keys[i].data(), 10, SQLITE_STATIC);
      sqlite3_bind_int(ins, 2, static_cast<int>(i + 1));
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    // The index comes after the rows, so SQLite builds it in one pass instead of updating it for
    // each insert.
    sqlite3_exec(db, "COMMIT; CREATE INDEX tk ON t(k);", nullptr, nullptr, nullptr);
  }
  ~Fixture() {
    // Both files are closed before their folder is removed. The error_code overload keeps a failed
    // removal from throwing out of the destructor.
    mdx.reset();
    sqlite3_close(db);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Adds the keys in row order, which is not key order, so sorting is left to whatever consumes
  // the batch. The 10 must agree with the tag's keyLength.
  KeyBatch batch() const {
    KeyBatch b(10);
    b.reserve(kRows);
    for (std::uint32_t i = 0; i < kRows; ++i) b.add(keys[i], i + 1);
    return b;
  }
};

// Built on the first call, which each benchmark makes before its timed loop, and shared from then
// on. A benchmark that changes a setting here must put it back for those that follow.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_Seek_Mdx(benchmark::State& state) {
  Fixture& f = fixture();
  Cursor c(*f.mdx->tag(0));
  // The three seek benchmarks start from the same seed, so they ask for the same keys in the same
  // order. The modulo keeps each pick inside keys, so each sought key was loaded.
  std::mt19937 rng(1);
  std::uint64_t sum = 0;
  for (auto _ : state) {
    const std::string& k = f.keys[rng() % kRows];
    if (c.seek(k) == Status::ok) sum += c.recno();
  }
  // Keeps the compiler from dropping the lookups as unused work.
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}

// The same with every page of the tag in the handle's cache.
void BM_Seek_Mdx_Cached(benchmark::State& state) {
  Fixture& f = fixture();
  // Raises the capacity from the 4096 set again below to 32768. The handle is shared, so without
  // that second call the later benchmarks would run with the larger cache.
  f.mdx->setCacheCapacity(1 << 15);
  Cursor c(*f.mdx->tag(0));
  std::mt19937 rng(1);
  std::uint64_t sum = 0;
  for (auto _ : state) {
    const std::string& k = f.keys[rng() % kRows];
    if (c.seek(k) == Status::ok) sum += c.recno();
  }
  f.mdx->setCacheCapacity(4096);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}

void BM_Seek_Sqlite(benchmark::State& state) {
  Fixture& f = fixture();
  sqlite3_stmt* q;
  // Prepared once, so parsing and planning stay out of the timing. tk holds only k, so each hit
  // also reads the table row to get r.
  sqlite3_prepare_v2(f.db, "SELECT r FROM t WHERE k = ?", -1, &q, nullptr);
  std::mt19937 rng(1);
  std::uint64_t sum = 0;
  for (auto _ : state) {
    const std::string& k = f.keys[rng() % kRows];
    sqlite3_bind_text(q, 1, k.data(), 10, SQLITE_STATIC);
    if (sqlite3_step(q) == SQLITE_ROW) sum += static_cast<std::uint64_t>(sqlite3_column_int(q, 0));
    // A statement must be reset before it can take the next key.
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}

void BM_Walk_Mdx(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    Cursor c(*f.mdx->tag(0));
    std::uint64_t sum = 0;
    // Any status other than ok ends the walk, the end of the tag included.
    for (Status st = c.first(); st == Status::ok; st = c.next()) sum += c.recno();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Walk_Sqlite(benchmark::State& state) {
  Fixture& f = fixture();
  sqlite3_stmt* q;
  // INDEXED BY makes SQLite follow the index; otherwise it could scan the table and sort, which is
  // not the walk being compared.
  sqlite3_prepare_v2(f.db, "SELECT r FROM t INDEXED BY tk ORDER BY k", -1, &q, nullptr);
  for (auto _ : state) {
    std::uint64_t sum = 0;
    while (sqlite3_step(q) == SQLITE_ROW) sum += static_cast<std::uint64_t>(sqlite3_column_int(q, 0));
    sqlite3_reset(q);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(q);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Rebuild_Mdx(benchmark::State& state) {
  Fixture& f = fixture();
  // Filled before the loop, so gathering the keys is not timed. Rebuilding from the same batch
  // leaves the tag's contents as they were.
  const KeyBatch b = f.batch();
  for (auto _ : state) f.mdx->reindex({b});
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Rebuild_Sqlite(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) sqlite3_exec(f.db, "REINDEX tk;", nullptr, nullptr, nullptr);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Appends one key at a time to a fresh tag / indexed table.
void BM_Append_Mdx(benchmark::State& state) {
  // Only the keys and the folder are borrowed from the fixture; the inserts go to a separate
  // A.MDX. n must not exceed kRows, since the keys come from f.keys.
  Fixture& f = fixture();
  const std::uint32_t n = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    TagDefinition d;
    d.name = "KEY";
    d.expression = "KEY";
    d.keyLength = 10;
    // Declared inside the loop so that the previous file's handle is gone before create uses the
    // same path again.
    std::unique_ptr<MdxFile> m;
    MdxFile::create(f.dir + "/A.MDX", "A", {d}, m);
    Tag* t = m->tag(0);
    state.ResumeTiming();
    for (std::uint32_t i = 0; i < n; ++i) t->insert(f.keys[i], i + 1);
    // Flushed while the clock runs, so writes still held in memory count towards the time.
    m->flush();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Append_Sqlite(benchmark::State& state) {
  Fixture& f = fixture();
  const std::uint32_t n = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // Here the index exists before the rows, so each insert has to maintain it, as the tag does.
    sqlite3_exec(f.db, "DROP TABLE IF EXISTS a; CREATE TABLE a(k TEXT, r INTEGER); CREATE INDEX ak ON a(k);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins;
    sqlite3_prepare_v2(f.db, "INSERT INTO a VALUES(?, ?)", -1, &ins, nullptr);
    state.ResumeTiming();
    // The transaction is inside the timed part: its commit is the counterpart of the flush, and
    // without it each insert would commit alone.
    sqlite3_exec(f.db, "BEGIN", nullptr, nullptr, nullptr);
    for (std::uint32_t i = 0; i < n; ++i) {
      sqlite3_bind_text(ins, 1, f.keys[i].data(), 10, SQLITE_STATIC);
      sqlite3_bind_int(ins, 2, static_cast<int>(i + 1));
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_exec(f.db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(ins);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Seeks report in the default nanoseconds, one lookup an iteration. The others handle a whole set
// of keys per iteration and report in milliseconds.
BENCHMARK(BM_Seek_Mdx);
BENCHMARK(BM_Seek_Mdx_Cached);
BENCHMARK(BM_Seek_Sqlite);
BENCHMARK(BM_Walk_Mdx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Walk_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rebuild_Mdx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rebuild_Sqlite)->Unit(benchmark::kMillisecond);
// The argument arrives as state.range(0), the number of keys appended; both append benchmarks need
// the same one to be comparable.
BENCHMARK(BM_Append_Mdx)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append_Sqlite)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
