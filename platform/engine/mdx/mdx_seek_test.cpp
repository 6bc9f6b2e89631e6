// A seek from a cursor that stands somewhere in the tag (where the last walk
// ended) answers exactly what a fresh cursor's seek answers, and leaves a
// position the next moves go on from as they would from that one: over
// runs of equal keys across leaves, keys between leaves and past either
// end, prefixes, descending, numeric and date keys, and with the tree
// changing between the moves.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/mdx/mdx.h"
#include "platform/engine/mdx/mdx_test_support.h"

using namespace platform::mdx;
using namespace mdxtest;

namespace {

struct SeekCase {
  const char* label;
  KeyType type;
  int length;
  bool descending;
  std::uint32_t distinct;  // keys drawn from this many values: few give long runs over several leaves
  bool rebuilt;            // bulk built (full leaves), else one by one with removals
  std::size_t cache;       // pages kept: a small cache loses the cursor's leaf now and then
};

void PrintTo(const SeekCase& c, std::ostream* os) { *os << c.label; }

class MdxSeekFromPosition : public ::testing::TestWithParam<SeekCase> {};

std::string keyFor(const SeekCase& c, std::uint32_t n) {
  switch (c.type) {
    case KeyType::numeric:
      return encodeNumericKey((static_cast<double>(n) - c.distinct / 2.0) * 1.25);
    case KeyType::date:
      return encodeDateKey(2450000.0 + n * 3);
    default: {
      char text[32];
      std::snprintf(text, sizeof text, "K%0*u", c.length - 1, n * 2);  // odd numbers fall between keys
      return encodeCharacterKey(text, c.length);
    }
  }
}

// A key to seek: one of the tag's, one between two of them, one past either
// end, or (character keys) a prefix of one.
std::string probeFor(const SeekCase& c, std::mt19937& rng) {
  const std::uint32_t n = static_cast<std::uint32_t>(rng() % (c.distinct + 2));
  switch (rng() % 4) {
    case 0:
    case 1:
      return keyFor(c, n == 0 ? 0 : n - 1);
    case 2:
      if (c.type == KeyType::numeric) return encodeNumericKey((static_cast<double>(n) - c.distinct / 2.0) * 1.25 - 0.5);
      if (c.type == KeyType::date) return encodeDateKey(2450000.0 + n * 3 - 1);
      {
        char text[32];
        std::snprintf(text, sizeof text, "K%0*u", c.length - 1, n * 2 + 1);
        return encodeCharacterKey(text, c.length);
      }
    default:
      if (c.type != KeyType::character) return keyFor(c, n);
      return keyFor(c, n).substr(0, 1 + rng() % static_cast<std::uint32_t>(c.length - 1));
  }
}

// What a cursor answers and where it stands.
struct Seen {
  Status st;
  bool valid;
  std::string key;
  std::uint32_t recno;
  bool operator==(const Seen&) const = default;
};
Seen seen(const Cursor& cur, Status st) {
  return {st, cur.valid(), cur.valid() ? std::string(cur.key()) : std::string(), cur.valid() ? cur.recno() : 0};
}
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << static_cast<int>(s.st) << (s.valid ? " on " : " off ") << '"' << s.key << "\" #" << s.recno;
}

}  // namespace

TEST_P(MdxSeekFromPosition, AnswersAsAFreshCursorAndMovesOnAsIt) {
  const SeekCase c = GetParam();
  TempDir dir;
  std::unique_ptr<MdxFile> f;
  ASSERT_EQ(MdxFile::create(dir.file("P.MDX"), "P", {def("K", c.type, c.length, false, c.descending)}, f),
            Status::ok);
  f->setCacheCapacity(c.cache);
  Tag& t = *f->tag(0);
  std::mt19937 rng(11);
  std::vector<Entry> model;
  constexpr std::uint32_t kEntries = 6000;
  for (std::uint32_t r = 1; r <= kEntries; ++r) model.emplace_back(keyFor(c, static_cast<std::uint32_t>(rng() % c.distinct)), r);
  if (c.rebuilt) {
    KeyBatch batch(t.keyLength());
    for (const Entry& e : model) batch.add(e.first, e.second);
    ASSERT_EQ(t.rebuild(batch), Status::ok);
  } else {
    for (const Entry& e : model) ASSERT_EQ(t.insert(e.first, e.second), Status::ok);
    // Removals leave branch keys above their child's last entry.
    for (std::size_t i = 0; i < model.size(); i += 3) ASSERT_EQ(t.remove(model[i].first, model[i].second), Status::ok);
    for (std::size_t i = 0; i < model.size(); i += 3) model[i].second = 0;
    std::erase_if(model, [](const Entry& e) { return e.second == 0; });
  }
  std::uint32_t nextRecno = kEntries + 1;

  Cursor walker(t);
  std::string sought = keyFor(c, 0);
  std::uint32_t along = 0;  // the key value the in-order seeks reached
  const auto seekAsFresh = [&](int round) {
    const Status st = walker.seek(sought);
    Cursor fresh(t);
    const Status want = fresh.seek(sought);
    ASSERT_EQ(seen(walker, st), seen(fresh, want)) << "round " << round;
    // The position goes on as the fresh one does, either way.
    const bool forward = rng() % 2 == 0;
    for (int step = 0; step < 3; ++step) {
      const Status a = forward ? walker.next() : walker.prev();
      const Status b = forward ? fresh.next() : fresh.prev();
      ASSERT_EQ(seen(walker, a), seen(fresh, b)) << "round " << round << " step " << step;
    }
  };
  for (int round = 0; round < 6000; ++round) {
    const unsigned op = rng() % 18;
    if (op < 7) {
      sought = probeFor(c, rng);
      ASSERT_NO_FATAL_FAILURE(seekAsFresh(round));
    } else if (op >= 16) {
      // Claim after claim in key order: the next key a few values on, most
      // often in the leaf the last seek ended in.
      along = (along + 1 + static_cast<std::uint32_t>(rng() % 6)) % c.distinct;
      sought = keyFor(c, along);
      ASSERT_NO_FATAL_FAILURE(seekAsFresh(round));
    } else if (op < 11) {
      // A claim's rows: the run of the key, then the next claim's seek.
      sought = probeFor(c, rng);
      Status st = walker.seek(sought);
      for (int rows = 0; st == Status::ok && rows < 40; ++rows) st = walker.seekNext(sought);
    } else if (op < 13) {
      const Status a = op == 11 ? walker.next() : walker.prev();
      (void)a;
    } else if (op == 13) {
      const Entry e{keyFor(c, static_cast<std::uint32_t>(rng() % c.distinct)), nextRecno++};
      ASSERT_EQ(t.insert(e.first, e.second), Status::ok);
      model.push_back(e);
    } else if (op == 14 && !model.empty()) {
      const std::size_t i = rng() % model.size();
      ASSERT_EQ(t.remove(model[i].first, model[i].second), Status::ok);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      const Status a = rng() % 2 ? walker.first() : walker.last();
      (void)a;
    }
  }
  sortLikeTag(model, c.type, c.descending);
  EXPECT_EQ(walkForward(t), model);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MdxSeekFromPosition,
    ::testing::Values(SeekCase{"CharacterRunsOverLeaves", KeyType::character, 6, false, 40, true, 4096},
                      SeekCase{"CharacterFewKeysOneByOne", KeyType::character, 6, false, 40, false, 4096},
                      SeekCase{"CharacterDistinct", KeyType::character, 10, false, 20000, true, 4096},
                      SeekCase{"CharacterDescending", KeyType::character, 8, true, 300, false, 4096},
                      SeekCase{"CharacterSmallCache", KeyType::character, 8, false, 300, false, 16},
                      SeekCase{"Numeric", KeyType::numeric, 12, false, 500, false, 4096},
                      SeekCase{"NumericDescending", KeyType::numeric, 12, true, 500, true, 4096},
                      SeekCase{"Date", KeyType::date, 8, false, 700, false, 4096}),
    [](const ::testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.label); });

namespace {

struct TailCase {
  const char* label;
  KeyType type;
  int length;
  bool descending;
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << c.label; }

class MdxSeekPastTheEnd : public ::testing::TestWithParam<TailCase> {};

// The n-th key in tag order.
std::string tailKeyFor(const TailCase& c, int n) {
  if (c.descending) n = 100000 - n;
  if (c.type == KeyType::numeric) return encodeNumericKey(n * 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "T%0*d", c.length - 1, n);
  return encodeCharacterKey(text, c.length);
}

}  // namespace

// A seek past the last entry ends; after the tag changes, through this
// handle or another one, the next such seek sees the change: a new last
// entry, the last one gone, a rebuild, the tag emptied and filled again.
TEST_P(MdxSeekPastTheEnd, EndsUntilTheTagChanges) {
  const TailCase c = GetParam();
  TempDir dir;
  const std::string path = dir.file("E.MDX");
  std::unique_ptr<MdxFile> f, other;
  ASSERT_EQ(MdxFile::create(path, "E", {def("K", c.type, c.length, false, c.descending)}, f), Status::ok);
  Tag& t = *f->tag(0);
  Cursor cur(t);
  const auto seekStatus = [&](int n) { return cur.seek(tailKeyFor(c, n)); };

  EXPECT_EQ(seekStatus(5), Status::end);  // empty
  EXPECT_EQ(seekStatus(5), Status::end);
  for (int n = 10; n < 3000; n += 2) ASSERT_EQ(t.insert(tailKeyFor(c, n), static_cast<std::uint32_t>(n)), Status::ok);
  EXPECT_EQ(seekStatus(5), Status::after);
  EXPECT_EQ(seekStatus(3001), Status::end);
  EXPECT_EQ(seekStatus(3001), Status::end);
  EXPECT_EQ(seekStatus(2998), Status::ok);  // not past: still found
  EXPECT_EQ(seekStatus(2999), Status::end);

  ASSERT_EQ(t.insert(tailKeyFor(c, 3001), 3001), Status::ok);  // a new last entry, this handle
  EXPECT_EQ(seekStatus(3001), Status::ok);
  EXPECT_EQ(cur.recno(), 3001u);
  EXPECT_EQ(seekStatus(3002), Status::end);
  ASSERT_EQ(t.remove(tailKeyFor(c, 3001), 3001), Status::ok);
  EXPECT_EQ(seekStatus(2999), Status::end);
  ASSERT_EQ(t.remove(tailKeyFor(c, 2998), 2998), Status::ok);  // the last entry gone
  EXPECT_EQ(seekStatus(2997), Status::end);
  EXPECT_EQ(seekStatus(2996), Status::ok);

  // Another handle appends past the end: seen after refresh().
  ASSERT_EQ(f->flush(), Status::ok);
  ASSERT_EQ(MdxFile::open(path, other), Status::ok);
  EXPECT_EQ(seekStatus(4000), Status::end);
  ASSERT_EQ(other->tag(0)->insert(tailKeyFor(c, 4000), 4000), Status::ok);
  ASSERT_EQ(other->flush(), Status::ok);
  ASSERT_EQ(f->refresh(), Status::ok);
  EXPECT_EQ(seekStatus(4000), Status::ok);
  EXPECT_EQ(cur.recno(), 4000u);
  EXPECT_EQ(seekStatus(4001), Status::end);

  // Another handle rebuilds the tag with greater keys, then empties it.
  KeyBatch batch(t.keyLength());
  for (int n = 5000; n < 5100; ++n) batch.add(tailKeyFor(c, n), static_cast<std::uint32_t>(n));
  ASSERT_EQ(other->refresh(), Status::ok);
  ASSERT_EQ(other->tag(0)->rebuild(batch), Status::ok);
  ASSERT_EQ(other->flush(), Status::ok);
  ASSERT_EQ(f->refresh(), Status::ok);
  EXPECT_EQ(seekStatus(5050), Status::ok);
  EXPECT_EQ(seekStatus(5100), Status::end);
  ASSERT_EQ(other->refresh(), Status::ok);
  ASSERT_EQ(other->tag(0)->rebuild(KeyBatch(t.keyLength())), Status::ok);
  ASSERT_EQ(other->flush(), Status::ok);
  ASSERT_EQ(f->refresh(), Status::ok);
  EXPECT_EQ(seekStatus(0), Status::end);
  ASSERT_EQ(t.insert(tailKeyFor(c, 1), 1), Status::ok);  // filled again, this handle
  EXPECT_EQ(seekStatus(0), Status::after);
  EXPECT_EQ(cur.recno(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Keys, MdxSeekPastTheEnd,
                         ::testing::Values(TailCase{"Character", KeyType::character, 8, false},
                                           TailCase{"CharacterDescending", KeyType::character, 8, true},
                                           TailCase{"Numeric", KeyType::numeric, 12, false}),
                         [](const ::testing::TestParamInfo<TailCase>& info) { return std::string(info.param.label); });
