// Key counts and moves by entry number: exact after every kind of change,
// on every tree shape, through a second handle, and on tags that carry no
// totals (another writer's file) until a rebuild gives them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "platform/engine/mdx/mdx.h"
#include "platform/engine/mdx/mdx_test_support.h"

namespace {

using namespace platform::mdx;
using mdxtest::def;
using mdxtest::Entry;
using mdxtest::sortLikeTag;
using mdxtest::TempDir;

struct Shape {
  const char* label;
  KeyType type;
  int length;  // long keys: few per node, deep trees from few entries
  bool descending;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.label; }

std::string keyFor(const Shape& s, std::uint32_t v) {
  if (s.type == KeyType::numeric) return encodeNumericKey(static_cast<double>(v % 700) - 350.0);
  char buf[16];
  std::snprintf(buf, sizeof buf, "K%04u", v % 700);
  return encodeCharacterKey(buf, s.length);
}

// Every position answers as the sorted model says: the n-th entry, its
// number back, the total, counts between two seeks and the end past it.
void expectNumbersMatch(Tag& tag, std::vector<Entry> model, const Shape& s, const std::string& phase) {
  sortLikeTag(model, s.type, s.descending);
  std::size_t total = 99;
  ASSERT_EQ(tag.entries(total), Status::ok) << phase;
  ASSERT_EQ(total, model.size()) << phase;
  Cursor c(tag);
  const std::size_t step = std::max<std::size_t>(1, model.size() / 97);
  for (std::size_t i = 0; i < model.size(); i += step) {
    ASSERT_EQ(c.moveTo(i), Status::ok) << phase << " entry " << i;
    ASSERT_EQ(c.recno(), model[i].second) << phase << " entry " << i;
    ASSERT_EQ(std::string(c.key()), model[i].first) << phase << " entry " << i;
    std::size_t at = 0;
    ASSERT_EQ(c.position(at), Status::ok);
    EXPECT_EQ(at, i) << phase;
    std::size_t rest = 0;
    ASSERT_EQ(c.countTo(nullptr, rest), Status::ok);
    EXPECT_EQ(rest, model.size() - i) << phase;
  }
  if (!model.empty()) {
    ASSERT_EQ(c.moveTo(model.size() - 1), Status::ok) << phase;
    EXPECT_EQ(c.recno(), model.back().second) << phase;
  }
  EXPECT_EQ(c.moveTo(model.size()), Status::end) << phase;
  EXPECT_FALSE(c.valid()) << phase;
  // A key's run: from its first entry to the first of the next key.
  if (s.type == KeyType::character && !s.descending && !model.empty()) {
    for (const std::uint32_t v : {0u, 123u, 699u}) {
      const std::string key = keyFor(s, v);
      char next[16];
      std::snprintf(next, sizeof next, "K%04u", v + 1);
      Cursor from(tag), past(tag);
      const Status a = from.seek(key), b = past.seek(next);
      const auto expected = static_cast<std::size_t>(
          std::count_if(model.begin(), model.end(), [&](const Entry& e) { return e.first == key; }));
      if (a == Status::end) {
        EXPECT_EQ(expected, 0u) << phase;
        continue;
      }
      std::size_t n = 0;
      ASSERT_EQ(from.countTo(b == Status::end ? nullptr : &past, n), Status::ok);
      EXPECT_EQ(n, expected) << phase << " key " << key;
    }
  }
  std::size_t checked = 0;
  EXPECT_EQ(tag.check(&checked), Status::ok) << phase;
  EXPECT_EQ(checked, model.size()) << phase;
}

class MdxNumbers : public ::testing::TestWithParam<Shape> {};

TEST_P(MdxNumbers, ExactThroughInsertsRemovesSplitsMergesAndRebuilds) {
  const Shape s = GetParam();
  TempDir dir;
  std::unique_ptr<MdxFile> f;
  ASSERT_EQ(MdxFile::create(dir.file("T.MDX"), "T", {def("KEYS", s.type, s.length, false, s.descending)}, f),
            Status::ok);
  Tag& tag = *f->findTag("KEYS");
  EXPECT_TRUE(tag.counted());
  std::vector<Entry> model;
  expectNumbersMatch(tag, model, s, "empty");
  std::mt19937 rng(11);
  for (std::uint32_t r = 1; r <= 2500; ++r) {
    model.emplace_back(keyFor(s, static_cast<std::uint32_t>(rng())), r);
    ASSERT_EQ(tag.insert(model.back().first, r), Status::ok);
  }
  expectNumbersMatch(tag, model, s, "inserted");
  // Removing most entries empties leaves and branches and lowers the root.
  std::shuffle(model.begin(), model.end(), rng);
  while (model.size() > 40) {
    ASSERT_EQ(tag.remove(model.back().first, model.back().second), Status::ok);
    model.pop_back();
  }
  expectNumbersMatch(tag, model, s, "mostly removed");
  for (std::uint32_t r = 3000; r < 3600; ++r) {  // appends at the right end keep leaves full
    model.emplace_back(s.descending ? keyFor(s, 0) : keyFor(s, 699), r);
    ASSERT_EQ(tag.insert(model.back().first, r), Status::ok);
  }
  for (std::size_t i = 0; i < 200; ++i) {
    Entry& e = model[i * 3];
    const std::string moved = keyFor(s, static_cast<std::uint32_t>(rng()));
    ASSERT_EQ(tag.replace(e.first, moved, e.second), Status::ok);
    e.first = moved;
  }
  expectNumbersMatch(tag, model, s, "appended and replaced");
  ASSERT_EQ(f->close(), Status::ok);
  ASSERT_EQ(MdxFile::open(dir.file("T.MDX"), f), Status::ok);
  expectNumbersMatch(*f->findTag("KEYS"), model, s, "reopened");
  KeyBatch batch(f->findTag("KEYS")->keyLength());
  for (const Entry& e : model) batch.add(e.first, e.second);
  ASSERT_EQ(f->findTag("KEYS")->rebuild(batch), Status::ok);
  expectNumbersMatch(*f->findTag("KEYS"), model, s, "rebuilt");
}

INSTANTIATE_TEST_SUITE_P(Shapes, MdxNumbers,
                         ::testing::Values(Shape{"short_character", KeyType::character, 8, false},
                                           Shape{"long_character_deep", KeyType::character, 100, false},
                                           Shape{"long_descending", KeyType::character, 100, true},
                                           Shape{"numeric", KeyType::numeric, 12, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// The entry under a cursor removed through the cursor leaves numbers right,
// and a cursor whose tree changed finds its number again.
TEST(MdxNumbers, CursorRemovalsAndStaleCursors) {
  const Shape s{"long", KeyType::character, 100, false};
  TempDir dir;
  std::unique_ptr<MdxFile> f;
  ASSERT_EQ(MdxFile::create(dir.file("T.MDX"), "T", {def("KEYS", s.type, s.length)}, f), Status::ok);
  Tag& tag = *f->findTag("KEYS");
  std::vector<Entry> model;
  for (std::uint32_t r = 1; r <= 400; ++r) {
    model.emplace_back(keyFor(s, r), r);
    ASSERT_EQ(tag.insert(model.back().first, r), Status::ok);
  }
  Cursor walker(tag), stale(tag);
  ASSERT_EQ(stale.moveTo(300), Status::ok);
  const std::uint32_t staleRecno = stale.recno();
  ASSERT_EQ(walker.moveTo(100), Status::ok);
  for (int i = 0; i < 150; ++i) {  // every entry from number 100 on, through the cursor
    if (!walker.current()) {
      ASSERT_EQ(walker.moveTo(100), Status::ok);
    }
    std::size_t here = 0;
    ASSERT_EQ(walker.position(here), Status::ok);
    ASSERT_EQ(here, 100u);
    const std::string key(walker.key());
    const std::uint32_t recno = walker.recno();
    ASSERT_EQ(tag.remove(key, recno, walker), Status::ok);
    std::erase(model, Entry{key, recno});
  }
  std::size_t at = 0;
  ASSERT_EQ(stale.position(at), Status::ok);
  EXPECT_EQ(at, 150u);  // 150 entries before it went
  EXPECT_EQ(stale.recno(), staleRecno);
  expectNumbersMatch(tag, model, s, "after cursor removals");
}

// A second handle sees the totals the first one wrote, as it sees its keys.
TEST(MdxNumbers, SecondHandleCountsWhatTheFirstFlushed) {
  const Shape s{"long", KeyType::character, 100, false};
  TempDir dir;
  std::unique_ptr<MdxFile> writer, reader;
  ASSERT_EQ(MdxFile::create(dir.file("T.MDX"), "T", {def("KEYS", s.type, s.length)}, writer), Status::ok);
  ASSERT_EQ(MdxFile::open(dir.file("T.MDX"), reader), Status::ok);
  std::vector<Entry> model;
  std::mt19937 rng(3);
  for (int round = 0; round < 4; ++round) {
    Tag& w = *writer->findTag("KEYS");
    for (std::uint32_t i = 0; i < 300; ++i) {
      const std::uint32_t r = static_cast<std::uint32_t>(round * 1000) + i + 1;
      model.emplace_back(keyFor(s, static_cast<std::uint32_t>(rng())), r);
      ASSERT_EQ(w.insert(model.back().first, r), Status::ok);
    }
    for (int i = 0; i < 120; ++i) {
      const Entry e = model[rng() % model.size()];
      ASSERT_EQ(w.remove(e.first, e.second), Status::ok);
      std::erase(model, e);
    }
    ASSERT_EQ(writer->flush(), Status::ok);
    ASSERT_EQ(reader->refresh(), Status::ok);
    expectNumbersMatch(*reader->findTag("KEYS"), model, s, "round " + std::to_string(round));
  }
}

// A tag without the counted mark (written by another program) still
// answers, leaf by leaf, and a rebuild gives it its totals.
TEST(MdxNumbers, TagWithoutTotalsAnswersAndARebuildCountsIt) {
  const Shape s{"long", KeyType::character, 100, false};
  TempDir dir;
  const std::string path = dir.file("T.MDX");
  std::vector<Entry> model;
  {
    std::unique_ptr<MdxFile> f;
    ASSERT_EQ(MdxFile::create(path, "T", {def("KEYS", s.type, s.length)}, f), Status::ok);
    for (std::uint32_t r = 1; r <= 600; ++r) {
      model.emplace_back(keyFor(s, r * 7), r);
      ASSERT_EQ(f->findTag("KEYS")->insert(model.back().first, r), Status::ok);
    }
    ASSERT_EQ(f->close(), Status::ok);
  }
  // Another writer's file: no mark, and branch totals that mean nothing.
  {
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    std::uint8_t entry[4];
    ASSERT_EQ(::pread(fd, entry, 4, 544), 4);  // the first tag's header page
    const off_t header = static_cast<off_t>(entry[0] | entry[1] << 8 | entry[2] << 16 | entry[3] << 24) * 512;
    const std::uint8_t zero[4] = {0, 0, 0, 0};
    ASSERT_EQ(::pwrite(fd, zero, 4, header + 496), 4);
    struct stat st{};
    ASSERT_EQ(::fstat(fd, &st), 0);
    for (off_t page = header + 1024; page + 1024 <= st.st_size; page += 1024)
      ASSERT_EQ(::pwrite(fd, zero, 4, page + 4), 4);
    ::close(fd);
  }
  std::unique_ptr<MdxFile> f;
  ASSERT_EQ(MdxFile::open(path, f), Status::ok);
  Tag& tag = *f->findTag("KEYS");
  EXPECT_FALSE(tag.counted());
  expectNumbersMatch(tag, model, s, "without totals");
  for (std::uint32_t r = 700; r < 760; ++r) {  // changes keep nothing it has not got
    model.emplace_back(keyFor(s, r), r);
    ASSERT_EQ(tag.insert(model.back().first, r), Status::ok);
  }
  expectNumbersMatch(tag, model, s, "changed without totals");
  KeyBatch batch(tag.keyLength());
  for (const Entry& e : model) batch.add(e.first, e.second);
  ASSERT_EQ(f->reindex({batch}), Status::ok);
  EXPECT_TRUE(f->findTag("KEYS")->counted());
  ASSERT_EQ(f->close(), Status::ok);
  ASSERT_EQ(MdxFile::open(path, f), Status::ok);
  EXPECT_TRUE(f->findTag("KEYS")->counted());
  expectNumbersMatch(*f->findTag("KEYS"), model, s, "reindexed");
}

}  // namespace
