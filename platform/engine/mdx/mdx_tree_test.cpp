#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>

#include "platform/engine/mdx/mdx.h"
#include "platform/engine/mdx/mdx_test_support.h"

namespace {

using namespace platform::mdx;
using mdxtest::def;
using mdxtest::Entry;
using mdxtest::sortLikeTag;
using mdxtest::TempDir;
using mdxtest::walkBackward;
using mdxtest::walkForward;

struct KindCase {
  const char* label;
  KeyType type;
  int length;
  bool descending;
};

std::string randomKey(KeyType type, int length, std::mt19937& rng) {
  switch (type) {
    case KeyType::numeric:
      return encodeNumericKey(static_cast<double>(static_cast<int>(rng() % 20001) - 10000) / 100.0);
    case KeyType::date:
      return encodeDateKey(2440000.0 + static_cast<double>(rng() % 3000));
    default: {
      char buf[16];
      std::snprintf(buf, sizeof buf, "K%05u", static_cast<unsigned>(rng() % 1500));
      return encodeCharacterKey(buf, length);
    }
  }
}

void PrintTo(const KindCase& k, std::ostream* os) { *os << k.label; }

class MdxRoundTrip : public ::testing::TestWithParam<KindCase> {};

// Inserts with many duplicates, then removes and replaces; after each phase
// (and after reopening) both walks must equal the sorted model.
TEST_P(MdxRoundTrip, InsertRemoveReplaceKeepTagOrder) {
  const KindCase k = GetParam();
  TempDir dir;
  std::unique_ptr<MdxFile> f;
  ASSERT_EQ(MdxFile::create(dir.file("T.MDX"), "T", {def("KEYS", k.type, k.length, false, k.descending)}, f),
            Status::ok);
  Tag* tag = f->findTag("keys");
  ASSERT_NE(tag, nullptr);
  std::mt19937 rng(7);
  std::vector<Entry> model;
  for (std::uint32_t r = 1; r <= 6000; ++r) {
    // Record numbers arrive out of order, as after a pack or a rebuild.
    const std::uint32_t recno = (r * 7919u) % 6007u + 1;
    model.emplace_back(randomKey(k.type, k.length, rng), recno);
    ASSERT_EQ(tag->insert(model.back().first, recno), Status::ok);
  }
  auto verify = [&](const char* phase) {
    std::vector<Entry> expected = model;
    sortLikeTag(expected, k.type, k.descending);
    Status end;
    EXPECT_EQ(walkForward(*tag, &end), expected) << phase;
    EXPECT_EQ(end, Status::end) << phase;
    EXPECT_EQ(walkBackward(*tag), expected) << phase;
    std::size_t n = 0;
    EXPECT_EQ(tag->check(&n), Status::ok) << phase;
    EXPECT_EQ(n, expected.size()) << phase;
  };
  verify("inserted");

  std::shuffle(model.begin(), model.end(), rng);
  for (std::size_t i = 0; i < 2500; ++i) {
    ASSERT_EQ(tag->remove(model.back().first, model.back().second), Status::ok);
    model.pop_back();
  }
  EXPECT_EQ(tag->remove(randomKey(k.type, k.length, rng), 999999), Status::notFound);
  verify("removed");

  for (std::size_t i = 0; i < 1000; ++i) {
    const std::string next = randomKey(k.type, k.length, rng);
    ASSERT_EQ(tag->replace(model[i].first, next, model[i].second), Status::ok);
    model[i].first = next;
  }
  verify("replaced");

  ASSERT_EQ(f->close(), Status::ok);
  ASSERT_EQ(MdxFile::open(dir.file("T.MDX"), f), Status::ok);
  tag = f->tag(0);
  verify("reopened");

  // Emptying the tag collapses the tree back to an empty root leaf.
  for (const auto& e : model) ASSERT_EQ(tag->remove(e.first, e.second), Status::ok);
  model.clear();
  verify("emptied");
  Cursor c(*tag);
  EXPECT_EQ(c.first(), Status::end);
  EXPECT_EQ(c.seek(randomKey(k.type, k.length, rng)), Status::end);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MdxRoundTrip,
                         ::testing::Values(KindCase{"Character", KeyType::character, 10, false},
                                           KindCase{"CharacterDescending", KeyType::character, 10, true},
                                           KindCase{"Numeric", KeyType::numeric, 12, false},
                                           KindCase{"NumericDescending", KeyType::numeric, 12, true},
                                           KindCase{"Date", KeyType::date, 8, false},
                                           KindCase{"DateDescending", KeyType::date, 8, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(MdxTag, BulkBuildMatchesOneByOneAndReindexCompacts) {
  TempDir dir;
  std::unique_ptr<MdxFile> f;
  ASSERT_EQ(MdxFile::create(dir.file("B.MDX"), "B",
                            {def("NAME", KeyType::character, 12), def("AMT", KeyType::numeric, 12, false, true),
                             def("UNQ", KeyType::character, 6, true)},
                            f),
            Status::ok);
  std::mt19937 rng(11);
  std::vector<KeyBatch> batches = {KeyBatch(12), KeyBatch(12), KeyBatch(6)};
  std::vector<std::vector<Entry>> models(3);
  for (std::uint32_t r = 1; r <= 20000; ++r) {
    const std::string name = randomKey(KeyType::character, 12, rng);
    const std::string amt = randomKey(KeyType::numeric, 12, rng);
    const std::string unq = encodeCharacterKey(std::to_string(rng() % 5000), 6);
    batches[0].add(name, r);
    batches[1].add(amt, r);
    batches[2].add(unq, r);
    models[0].emplace_back(name, r);
    models[1].emplace_back(amt, r);
    models[2].emplace_back(unq, r);
    // The one-by-one path also fills the file, so reindex has garbage to drop.
    ASSERT_EQ(f->tag(0)->insert(name, r), Status::ok);
  }
  std::vector<Entry> oneByOne = walkForward(*f->tag(0));

  std::vector<std::size_t> dropped;
  ASSERT_EQ(f->reindex(batches, &dropped), Status::ok);
  sortLikeTag(models[0], KeyType::character, false);
  sortLikeTag(models[1], KeyType::numeric, true);
  sortLikeTag(models[2], KeyType::character, false);
  // A unique tag keeps the first record of each key.
  std::vector<Entry> uniq;
  for (const auto& e : models[2])
    if (uniq.empty() || uniq.back().first != e.first) uniq.push_back(e);
  EXPECT_EQ(dropped, (std::vector<std::size_t>{0, 0, models[2].size() - uniq.size()}));
  EXPECT_EQ(oneByOne, models[0]);
  for (int reopen = 0; reopen < 2; ++reopen) {
    EXPECT_EQ(walkForward(*f->tag(0)), models[0]);
    EXPECT_EQ(walkForward(*f->tag(1)), models[1]);
    EXPECT_EQ(walkBackward(*f->tag(1)), models[1]);
    EXPECT_EQ(walkForward(*f->tag(2)), uniq);
    ASSERT_EQ(f->close(), Status::ok);
    ASSERT_EQ(MdxFile::open(dir.file("B.MDX"), f), Status::ok);
  }
  // The file is laid out afresh each time: reindexing again does not grow it.
  struct stat before {}, after {};
  ASSERT_EQ(::stat(dir.file("B.MDX").c_str(), &before), 0);
  ASSERT_EQ(f->reindex(batches), Status::ok);
  ASSERT_EQ(f->flush(), Status::ok);
  ASSERT_EQ(::stat(dir.file("B.MDX").c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);

  // A bulk-built tree takes further inserts and removals like any other.
  Tag* name = f->tag(0);
  for (std::uint32_t r = 30001; r <= 31000; ++r) {
    const std::string k = randomKey(KeyType::character, 12, rng);
    ASSERT_EQ(name->insert(k, r), Status::ok);
    models[0].emplace_back(k, r);
  }
  for (std::size_t i = 0; i < models[0].size(); i += 3)
    ASSERT_EQ(name->remove(models[0][i].first, models[0][i].second), Status::ok);
  std::vector<Entry> rest;
  for (std::size_t i = 0; i < models[0].size(); ++i)
    if (i % 3 != 0) rest.push_back(models[0][i]);
  sortLikeTag(rest, KeyType::character, false);
  EXPECT_EQ(walkForward(*name), rest);

  // Rebuilding one tag in place reuses its pages.
  KeyBatch small(12);
  small.add("ONLY", 5);
  std::size_t none = 9;
  ASSERT_EQ(name->rebuild(small, &none), Status::ok);
  EXPECT_EQ(none, 0u);
  EXPECT_EQ(walkForward(*name), (std::vector<Entry>{{encodeCharacterKey("ONLY", 12), 5}}));
  EXPECT_EQ(walkForward(*f->tag(1)), models[1]);
}

// Runs of one key spread over many leaves: exact (key, record) entries must
// still be found for removal, and inserts land in record order inside the run.
TEST(MdxTag, LongRunsOfEqualKeys) {
  TempDir dir;
  std::unique_ptr<MdxFile> f;
  ASSERT_EQ(MdxFile::create(dir.file("E.MDX"), "E", {def("K", KeyType::character, 4)}, f), Status::ok);
  Tag& t = *f->tag(0);
  std::mt19937 rng(9);
  std::vector<Entry> model;
  const char* keys[] = {"AAAA", "BBBB", "CCCC"};
  for (std::uint32_t i = 0; i < 9000; ++i) {
    const std::uint32_t recno = (i * 4001u) % 9001u + 1;  // out of order
    model.emplace_back(keys[rng() % 3], recno);
    ASSERT_EQ(t.insert(model.back().first, recno), Status::ok);
  }
  std::shuffle(model.begin(), model.end(), rng);
  for (int round = 0; round < 4000; ++round) {
    const Entry e = model.back();
    model.pop_back();
    ASSERT_EQ(t.remove(e.first, e.second), Status::ok) << e.first << " " << e.second;
    ASSERT_EQ(t.remove(e.first, e.second), Status::notFound);
    if (round % 4 == 0) {  // and a few new ones in between
      model.emplace_back(keys[rng() % 3], 20000 + static_cast<std::uint32_t>(round));
      ASSERT_EQ(t.insert(model.back().first, model.back().second), Status::ok);
    }
  }
  sortLikeTag(model, KeyType::character, false);
  EXPECT_EQ(walkForward(t), model);
  EXPECT_EQ(walkBackward(t), model);
  Cursor c(t);
  std::size_t bRows = 0;
  for (Status st = c.seek("BBBB"); st == Status::ok; st = c.seekNext("BBBB")) ++bRows;
  EXPECT_EQ(bRows, static_cast<std::size_t>(std::count_if(model.begin(), model.end(),
                                                          [](const Entry& e) { return e.first == "BBBB"; })));
}

TEST(MdxTag, UniqueTagReportsDuplicates) {
  TempDir dir;
  std::unique_ptr<MdxFile> f;
  ASSERT_EQ(MdxFile::create(dir.file("U.MDX"), "U", {def("ID", KeyType::numeric, 12, true)}, f), Status::ok);
  Tag& t = *f->tag(0);
  EXPECT_TRUE(t.unique());
  ASSERT_EQ(t.insert(encodeNumericKey(1), 1), Status::ok);
  ASSERT_EQ(t.insert(encodeNumericKey(2), 2), Status::ok);
  EXPECT_EQ(t.insert(encodeNumericKey(1.0), 3), Status::duplicate);
  EXPECT_EQ(t.replace(encodeNumericKey(2), encodeNumericKey(1), 2), Status::duplicate);
  EXPECT_EQ(t.contains(encodeNumericKey(2)), Status::ok);  // the old entry stays
  ASSERT_EQ(t.remove(encodeNumericKey(1), 1), Status::ok);
  EXPECT_EQ(t.insert(encodeNumericKey(1), 3), Status::ok);
  EXPECT_EQ(walkForward(t), (std::vector<Entry>{{encodeNumericKey(1), 3}, {encodeNumericKey(2), 2}}));
  EXPECT_EQ(t.insert("short", 4), Status::invalidArgument);
}

TEST(MdxCursor, SeekFindsPrefixNextGreaterAndEnd) {
  TempDir dir;
  std::unique_ptr<MdxFile> f;
  ASSERT_EQ(MdxFile::create(dir.file("S.MDX"), "S",
                            {def("NAME", KeyType::character, 10), def("NAMED", KeyType::character, 10, false, true),
                             def("AMT", KeyType::numeric, 12)},
                            f),
            Status::ok);
  const std::vector<std::string> names = {"JONES", "SMITH", "SMITHSON", "SMITH", "ADAMS", "WU"};
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    ASSERT_EQ(f->tag(0)->insert(encodeCharacterKey(names[i], 10), i + 1), Status::ok);
    ASSERT_EQ(f->tag(1)->insert(encodeCharacterKey(names[i], 10), i + 1), Status::ok);
    ASSERT_EQ(f->tag(2)->insert(encodeNumericKey(i * 2.5), i + 1), Status::ok);
  }
  struct SeekCase {
    int tag;
    std::string key;
    Status result;
    std::uint32_t recno;  // where the cursor stands, 0 when at end
  };
  const std::vector<SeekCase> cases = {
      {0, "SMITH", Status::ok, 2},      {0, "SMI", Status::ok, 2},      {0, "SMITHSON", Status::ok, 3},
      {0, "SMITHY", Status::after, 6},  {0, "B", Status::after, 1},     {0, "ZZ", Status::end, 0},
      {0, "", Status::ok, 5},           {0, "SMITH     X", Status::ok, 2},  // cut to the key length
      {1, "SMITH", Status::ok, 3},      {1, "T", Status::after, 3},     {1, "A", Status::ok, 5},
      {1, "0", Status::end, 0},
  };
  for (const auto& c : cases) {
    Cursor cur(*f->tag(c.tag));
    EXPECT_EQ(cur.seek(c.key), c.result) << c.tag << " " << c.key;
    if (c.recno) {
      EXPECT_EQ(cur.recno(), c.recno) << c.tag << " " << c.key;
    }
    EXPECT_EQ(cur.valid(), c.recno != 0);
  }
  // Numeric keys match by value: 5 finds 5.00.
  Cursor amt(*f->tag(2));
  std::string five;
  ASSERT_TRUE(encodeNumericKeyText("5.00", five));
  EXPECT_EQ(amt.seek(five), Status::ok);
  EXPECT_EQ(amt.recno(), 3u);
  EXPECT_EQ(amt.seek(encodeNumericKey(6)), Status::after);
  EXPECT_EQ(decodeNumericKey(amt.key()), 7.5);
  EXPECT_EQ(amt.seek(encodeNumericKey(-1)), Status::after);
  EXPECT_EQ(amt.recno(), 1u);
  EXPECT_EQ(amt.seek("bad"), Status::invalidArgument);

  // seekNext walks the rows of one key, then reports the next greater one.
  Cursor cur(*f->tag(0));
  std::vector<std::uint32_t> rows;
  for (Status st = cur.seek("SMITH"); st == Status::ok; st = cur.seekNext("SMITH")) rows.push_back(cur.recno());
  EXPECT_EQ(rows, (std::vector<std::uint32_t>{2, 4, 3}));  // "SMITH" is a prefix of SMITHSON
  EXPECT_EQ(cur.recno(), 6u);
  EXPECT_EQ(cur.seekNext("WU"), Status::end);  // on WU, nothing after it
  EXPECT_EQ(cur.seekNext("WU"), Status::ok);   // off the tag: a plain seek

  EXPECT_EQ(cur.seekEntry(encodeCharacterKey("SMITH", 10), 4), Status::ok);
  EXPECT_EQ(cur.recno(), 4u);
  EXPECT_EQ(cur.seekEntry(encodeCharacterKey("SMITH", 10), 3), Status::after);
  EXPECT_EQ(cur.recno(), 4u);
}

// A cursor keeps its place while its own handle changes the tree around it.
TEST(MdxCursor, MovesCorrectlyAfterChangesAroundIt) {
  TempDir dir;
  std::unique_ptr<MdxFile> f;
  ASSERT_EQ(MdxFile::create(dir.file("M.MDX"), "M", {def("N", KeyType::character, 6)}, f), Status::ok);
  Tag& t = *f->tag(0);
  for (std::uint32_t r = 1; r <= 3000; ++r)
    ASSERT_EQ(t.insert(encodeCharacterKey(std::to_string(100000 + r * 2), 6), r), Status::ok);
  Cursor c(t);
  ASSERT_EQ(c.seek("101000"), Status::ok);  // recno 500
  ASSERT_EQ(c.recno(), 500u);
  // Delete the current entry and its successor: next() lands on the one after.
  ASSERT_EQ(t.remove(encodeCharacterKey("101000", 6), 500), Status::ok);
  ASSERT_EQ(t.remove(encodeCharacterKey("101002", 6), 501), Status::ok);
  ASSERT_EQ(c.next(), Status::ok);
  EXPECT_EQ(c.recno(), 502u);
  // Insert right before it: prev() sees the new entry.
  ASSERT_EQ(t.insert(encodeCharacterKey("101003", 6), 9000), Status::ok);
  ASSERT_EQ(c.prev(), Status::ok);
  EXPECT_EQ(c.recno(), 9000u);
  ASSERT_EQ(c.prev(), Status::ok);
  EXPECT_EQ(c.recno(), 499u);
  // Everything after the cursor removed: next() reports the end.
  ASSERT_EQ(c.last(), Status::ok);
  const std::string lastKey(c.key());
  ASSERT_EQ(t.remove(lastKey, c.recno()), Status::ok);
  EXPECT_EQ(c.next(), Status::end);
  EXPECT_FALSE(c.valid());
}

// The read-ahead hint names the entries next() reaches, in its order, within
// the cursor's leaf; nothing past the last entry, and nothing once the tag
// changed under the cursor.
TEST(MdxCursor, FollowingNamesTheEntriesNextReaches) {
  for (const bool descending : {false, true}) {
    TempDir dir;
    std::unique_ptr<MdxFile> f;
    ASSERT_EQ(MdxFile::create(dir.file("M.MDX"), "M", {def("N", KeyType::character, 6, false, descending)}, f),
              Status::ok);
    Tag& t = *f->tag(0);
    for (std::uint32_t r = 1; r <= 3000; ++r)
      ASSERT_EQ(t.insert(encodeCharacterKey(std::to_string(100000 + r * 2), 6), r), Status::ok);
    Cursor c(t);
    ASSERT_EQ(c.first(), Status::ok);
    std::size_t named = 0, leavesEnded = 0;
    while (true) {
      std::uint32_t recs[8];
      const std::size_t n = c.following(recs, 8);
      leavesEnded += n == 0;
      Cursor walk = c;
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(walk.next(), Status::ok);
        ASSERT_EQ(walk.recno(), recs[i]) << descending << " entry " << i;
      }
      named += n;
      if (c.next() != Status::ok) break;
    }
    EXPECT_GT(named, 2000u * 7);  // most entries have eight after them in their leaf
    EXPECT_GT(leavesEnded, 1u);   // the tree has several leaves, the last entry none after it
    ASSERT_EQ(c.seek("101000"), Status::ok);
    std::uint32_t recs[4];
    EXPECT_EQ(c.following(recs, 4), 4u);
    ASSERT_EQ(t.insert(encodeCharacterKey("101001", 6), 9000), Status::ok);
    EXPECT_EQ(c.following(recs, 4), 0u);
    ASSERT_EQ(c.last(), Status::ok);
    EXPECT_EQ(c.following(recs, 4), 0u);
  }
}

// A step inside the leaf reaches what next() and prev() reach, both ways,
// on ascending and descending tags; it stops at each leaf's edge, a step
// back undoes it, and once the tag changed under the cursor it refuses
// (the move has to find its entry again).
TEST(MdxCursor, StepInLeafReachesWhatNextAndPrevReach) {
  for (const bool descending : {false, true}) {
    TempDir dir;
    std::unique_ptr<MdxFile> f;
    ASSERT_EQ(MdxFile::create(dir.file("M.MDX"), "M", {def("N", KeyType::numeric, 12, false, descending)}, f),
              Status::ok);
    Tag& t = *f->tag(0);
    for (std::uint32_t r = 1; r <= 3000; ++r) ASSERT_EQ(t.insert(encodeNumericKey(r / 3), r), Status::ok);
    for (const int step : {1, -1}) {
      Cursor c(t);
      ASSERT_EQ(step == 1 ? c.first() : c.last(), Status::ok);
      std::size_t inLeaf = 0, edges = 0;
      while (true) {
        Cursor walk = c;
        const Status moved = step == 1 ? walk.next() : walk.prev();
        const std::uint32_t from = c.recno(), rec = c.stepInLeaf(step);
        if (rec == 0) {
          ASSERT_EQ(c.recno(), from) << "a refused step moves nothing";
          ++edges;
          if (moved != Status::ok) break;
          c = walk;
          continue;
        }
        ASSERT_EQ(moved, Status::ok);
        ASSERT_EQ(rec, walk.recno()) << descending << " step " << step;
        ASSERT_EQ(c.key(), walk.key());
        ASSERT_EQ(c.stepInLeaf(-step), from) << "the step back";
        ASSERT_EQ(c.stepInLeaf(step), rec);
        ++inLeaf;
      }
      EXPECT_GT(inLeaf, 2500u);  // most steps stay in their leaf
      EXPECT_GT(edges, 2u);      // a few leaves, and the tag's end
    }
    Cursor c(t);
    ASSERT_EQ(c.seek(encodeNumericKey(500)), Status::ok);
    ASSERT_NE(c.stepInLeaf(1), 0u);
    ASSERT_EQ(t.insert(encodeNumericKey(500), 9000), Status::ok);
    const std::uint32_t here = c.recno();
    EXPECT_EQ(c.stepInLeaf(1), 0u);
    EXPECT_EQ(c.recno(), here);
    ASSERT_EQ(c.next(), Status::ok);  // the long way finds its entry again
    EXPECT_NE(c.stepInLeaf(1), 0u);
  }
}

TEST(MdxFile, TagTableDefinitionsAndLimits) {
  TempDir dir;
  std::unique_ptr<MdxFile> f;
  std::vector<TagDefinition> defs;
  for (int i = 0; i < kMaxTags; ++i)
    defs.push_back(def("TAG" + std::to_string(i), i % 2 ? KeyType::date : KeyType::character, 20));
  defs[3].filter = ".NOT. DELETED()";
  defs[4].expression = "UPPER(LAST)+DTOS(BORN)";
  defs[5].descending = true;
  defs[6].unique = true;
  ASSERT_EQ(MdxFile::create(dir.file("X.MDX"), "bcclaim", defs, f), Status::ok);
  ASSERT_EQ(f->close(), Status::ok);
  ASSERT_EQ(MdxFile::open(dir.file("X.MDX"), f, true), Status::ok);
  EXPECT_EQ(f->tagCount(), kMaxTags);
  EXPECT_EQ(f->dataFileName(), "BCCLAIM");
  EXPECT_TRUE(f->production());
  int seen = 0;
  for (Tag* t = f->nextTag(nullptr); t; t = f->nextTag(t), ++seen) {
    const TagDefinition& d = defs[static_cast<std::size_t>(seen)];
    EXPECT_EQ(t->name(), d.name);
    EXPECT_EQ(t->expression(), d.expression);
    EXPECT_EQ(t->filter(), d.filter);
    EXPECT_EQ(t->type(), d.type);
    EXPECT_EQ(t->keyLength(), d.type == KeyType::date ? 8 : 20);
    EXPECT_EQ(t->descending(), d.descending);
    EXPECT_EQ(t->unique(), d.unique);
  }
  EXPECT_EQ(seen, kMaxTags);
  EXPECT_EQ(f->findTag("tag12"), f->tag(12));
  EXPECT_EQ(f->findTag("NOPE"), nullptr);
  EXPECT_EQ(f->tag(0)->insert("A", 1), Status::readOnly);

  defs.push_back(def("ONEMORE", KeyType::character, 5));
  EXPECT_EQ(MdxFile::create(dir.file("Y.MDX"), "Y", defs, f), Status::tooManyTags);
  const std::vector<TagDefinition> bad[] = {
      {def("ELEVENCHARS", KeyType::character, 5)},
      {def("", KeyType::character, 5)},
      {def("A B", KeyType::character, 5)},
      {def("A", KeyType::character, 0)},
      {def("A", KeyType::character, 101)},
      {def("A", KeyType::character, 5), def("a", KeyType::character, 5)},
      {def("A", KeyType::character, 5, false, false, std::string(221, 'x'))},
  };
  for (const auto& b : bad) EXPECT_EQ(MdxFile::create(dir.file("Z.MDX"), "Z", b, f), Status::invalidArgument);
}

// Two handles on one file, as two processes would have: after refresh() the
// reader sees the writer's changes, including a full reindex.
TEST(MdxFile, RefreshDropsStalePagesAfterAnotherHandleWrote) {
  TempDir dir;
  std::unique_ptr<MdxFile> writer, reader;
  ASSERT_EQ(MdxFile::create(dir.file("R.MDX"), "R", {def("K", KeyType::character, 8)}, writer), Status::ok);
  for (std::uint32_t r = 1; r <= 500; ++r)
    ASSERT_EQ(writer->tag(0)->insert(encodeCharacterKey(std::to_string(r), 8), r), Status::ok);
  ASSERT_EQ(writer->flush(), Status::ok);
  ASSERT_EQ(MdxFile::open(dir.file("R.MDX"), reader), Status::ok);
  Tag* rt = reader->findTag("K");
  ASSERT_EQ(walkForward(*rt).size(), 500u);  // pages now cached
  Cursor rc(*rt);
  ASSERT_EQ(rc.seek("250"), Status::ok);

  for (std::uint32_t r = 501; r <= 3000; ++r)
    ASSERT_EQ(writer->tag(0)->insert(encodeCharacterKey(std::to_string(r), 8), r), Status::ok);
  ASSERT_EQ(writer->tag(0)->remove(encodeCharacterKey("251", 8), 251), Status::ok);
  ASSERT_EQ(reader->refresh(), Status::ok);
  EXPECT_EQ(walkForward(*rt).size(), 500u);  // nothing flushed yet: the reader sees the old file
  ASSERT_EQ(writer->flush(), Status::ok);     // the writer's step before it unlocks
  ASSERT_EQ(reader->refresh(), Status::ok);
  EXPECT_EQ(rt, reader->findTag("K"));  // same Tag object
  EXPECT_EQ(walkForward(*rt), walkForward(*writer->tag(0)));
  ASSERT_EQ(rc.next(), Status::ok);
  EXPECT_EQ(rc.key(), encodeCharacterKey("2500", 8));  // written after the reader cached its pages

  KeyBatch batch(8);
  batch.add("ALONE", 42);
  ASSERT_EQ(writer->reindex({batch}), Status::ok);
  ASSERT_EQ(reader->refresh(), Status::ok);
  EXPECT_EQ(walkForward(*rt), (std::vector<Entry>{{encodeCharacterKey("ALONE", 8), 42}}));
  EXPECT_EQ(reader->refresh(), Status::ok);  // nothing changed: nothing to do
}

// Enough entries for a tree of several levels, also with a small cache.
TEST(MdxTag, DeepTreeWithTinyCache) {
  TempDir dir;
  std::unique_ptr<MdxFile> f;
  ASSERT_EQ(MdxFile::create(dir.file("D.MDX"), "D", {def("K", KeyType::character, 40)}, f), Status::ok);
  f->setCacheCapacity(1);
  Tag& t = *f->tag(0);
  std::mt19937 rng(3);
  std::vector<Entry> model;
  for (std::uint32_t r = 1; r <= 20000; ++r) {
    model.emplace_back(encodeCharacterKey(std::to_string(rng() % 100000), 40), r);
    ASSERT_EQ(t.insert(model.back().first, r), Status::ok);
  }
  sortLikeTag(model, KeyType::character, false);
  EXPECT_EQ(walkForward(t), model);
  std::size_t n = 0;
  EXPECT_EQ(t.check(&n), Status::ok);
  EXPECT_EQ(n, model.size());
  Cursor c(t);
  for (std::size_t i = 0; i < model.size(); i += 997) {
    ASSERT_EQ(c.seekEntry(model[i].first, model[i].second), Status::ok);
    EXPECT_EQ(c.recno(), model[i].second);
  }
}

// Orders of arrival a tree must take one by one and end up as a rebuild from
// the same entries would: each exact entry found again, the structure sound.
enum class Arrival { ascending, descending, random, fewKeysAppended, fewKeysBackwards, everyKeyTwiceMore };

struct OrderCase {
  const char* label;
  KeyType type;
  int length;
  bool descending;
  Arrival arrival;
};

void PrintTo(const OrderCase& k, std::ostream* os) { *os << k.label; }

std::vector<Entry> arrivals(const OrderCase& k) {
  constexpr std::uint32_t kEntries = 6000;
  const auto keyOf = [&](std::uint32_t n) {
    if (k.type == KeyType::date) return encodeDateKey(2440000.0 + n);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*u", k.length, n);
    return encodeCharacterKey(std::string(buf).substr(std::strlen(buf) - static_cast<std::size_t>(k.length)),
                              k.length);
  };
  std::vector<Entry> out;
  std::mt19937 rng(5);
  for (std::uint32_t i = 0; i < kEntries; ++i) {
    switch (k.arrival) {
      case Arrival::ascending: out.emplace_back(keyOf(i), i + 1); break;
      case Arrival::descending: out.emplace_back(keyOf(kEntries - i), i + 1); break;
      case Arrival::random: out.emplace_back(keyOf(static_cast<std::uint32_t>(rng() % 900)), i + 1); break;
      case Arrival::fewKeysAppended: out.emplace_back(keyOf(i % 5), i + 1); break;
      case Arrival::fewKeysBackwards: out.emplace_back(keyOf(i % 5), kEntries - i); break;
      case Arrival::everyKeyTwiceMore: {
        // Full leaves of distinct keys first; then each key again below and
        // above its record, landing on every leaf's bounds.
        const std::uint32_t m = i % (kEntries / 3);
        const std::uint32_t third = i / (kEntries / 3);
        const std::uint32_t recno = third == 0 ? kEntries + m : third == 1 ? m + 1 : 3 * kEntries + m;
        out.emplace_back(keyOf(m), recno);
        break;
      }
    }
  }
  return out;
}

class MdxInsertOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(MdxInsertOrder, OneByOneEqualsARebuild) {
  const OrderCase k = GetParam();
  TempDir dir;
  std::unique_ptr<MdxFile> f;
  ASSERT_EQ(MdxFile::create(dir.file("O.MDX"), "O",
                            {def("ONE", k.type, k.length, false, k.descending),
                             def("ALL", k.type, k.length, false, k.descending)},
                            f),
            Status::ok);
  Tag& one = *f->tag(0);
  Tag& all = *f->tag(1);
  const std::vector<Entry> entries = arrivals(k);
  KeyBatch batch(k.length);
  Tag* const both[] = {&one, &all};
  for (const Entry& e : entries) {
    // As the engine does before each insert: a hint that must change nothing.
    const std::string_view keys[] = {e.first, std::string_view(e.first).substr(0, 1)};
    Tag::warm(both, keys, 2);
    ASSERT_EQ(one.insert(e.first, e.second), Status::ok) << e.second;
    batch.add(e.first, e.second);
  }
  ASSERT_EQ(all.rebuild(batch), Status::ok);
  std::vector<Entry> expected = entries;
  sortLikeTag(expected, k.type, k.descending);
  EXPECT_EQ(walkForward(all), expected);
  EXPECT_EQ(walkForward(one), expected);
  EXPECT_EQ(walkBackward(one), expected);
  std::size_t n = 0;
  EXPECT_EQ(one.check(&n), Status::ok);
  EXPECT_EQ(n, expected.size());
  Cursor c(one);
  for (const Entry& e : entries) {
    ASSERT_EQ(c.seekEntry(e.first, e.second), Status::ok) << e.second;
    ASSERT_EQ(c.recno(), e.second);
  }
  // Removing every other entry finds each exactly.
  for (std::size_t i = 0; i < entries.size(); i += 2)
    ASSERT_EQ(one.remove(entries[i].first, entries[i].second), Status::ok) << entries[i].second;
  EXPECT_EQ(one.check(&n), Status::ok);
  EXPECT_EQ(n, entries.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, MdxInsertOrder,
    ::testing::Values(OrderCase{"Ascending", KeyType::character, 10, false, Arrival::ascending},
                      OrderCase{"Descending", KeyType::character, 10, false, Arrival::descending},
                      OrderCase{"DescendingTagAscendingKeys", KeyType::character, 16, true, Arrival::ascending},
                      OrderCase{"RandomShortKeys", KeyType::character, 3, false, Arrival::random},
                      OrderCase{"RandomDates", KeyType::date, 8, false, Arrival::random},
                      // Keys that differ past their eighth and past their sixteenth byte.
                      OrderCase{"RandomKeysOfTwelve", KeyType::character, 12, false, Arrival::random},
                      OrderCase{"RandomKeysOfTwelveDescendingTag", KeyType::character, 12, true, Arrival::random},
                      OrderCase{"RandomLongKeys", KeyType::character, 24, false, Arrival::random},
                      OrderCase{"RandomLongKeysDescendingTag", KeyType::character, 24, true, Arrival::random},
                      OrderCase{"FewKeysAppended", KeyType::character, 10, false, Arrival::fewKeysAppended},
                      OrderCase{"FewDatesAppended", KeyType::date, 8, false, Arrival::fewKeysAppended},
                      OrderCase{"FewKeysBackwards", KeyType::character, 10, false, Arrival::fewKeysBackwards},
                      OrderCase{"FewKeysAppendedDescendingTag", KeyType::character, 10, true,
                                Arrival::fewKeysAppended},
                      OrderCase{"KeysOnLeafBounds", KeyType::character, 10, false, Arrival::everyKeyTwiceMore},
                      OrderCase{"DatesOnLeafBounds", KeyType::date, 8, false, Arrival::everyKeyTwiceMore}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
