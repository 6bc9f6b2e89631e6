// Damaged files give clear error codes: never a crash, a hang or a wrong walk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "platform/engine/mdx/mdx.h"
#include "platform/engine/mdx/mdx_test_support.h"

namespace {

using namespace platform::mdx;
using mdxtest::def;
using mdxtest::TempDir;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void writeAll(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before a
  // test opens it. Truncating matters when the new bytes are shorter, as in the cut-file cases.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
std::uint32_t get32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  // Builds from the highest byte down because the file stores the low byte first: bytes 02 01 00
  // 00 give 258. The cast keeps bytes of 0x80 and up from being sign-extended into the higher
  // bits.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
  return v;
}
void set32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}

constexpr std::size_t kPage = 512;
constexpr std::size_t kItem = 16;  // 10-character keys: 4 + 10, padded to 16

// One tag of 5000 entries: root, two branches, 80 leaves.
class MdxCorrupt : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("C.MDX");
    std::unique_ptr<MdxFile> f;
    ASSERT_EQ(MdxFile::create(path, "C", {def("K", KeyType::character, 10)}, f), Status::ok);
    KeyBatch b(10);
    // All keys have six digits, 100001 to 105000, so their text order is also record number order.
    for (std::uint32_t r = 1; r <= 5000; ++r) b.add(std::to_string(100000 + r), r);
    ASSERT_EQ(f->reindex({b}), Status::ok);
    f.reset();
    good = readAll(path);
    // Block numbers count 512-byte units, so each is multiplied by kPage to give a byte offset:
    // block 4 starts at 2048.
    tagHeader = get32(good, 544) * kPage;
    root = get32(good, tagHeader) * kPage;
    // A branch has one more child than keys, so a key count of 1 means two children. The damage
    // cases rely on both.
    ASSERT_EQ(get32(good, root), 1u);  // two children
  }
  std::size_t child(const std::string& s, std::size_t node, std::size_t i) const {
    // Items follow an 8-byte node head, and each starts with its child's block number; for i = 1
    // that is node + 24. The index is not checked, so it must name an existing child.
    return get32(s, node + 8 + i * kItem) * kPage;
  }
  // Opens the damaged bytes and runs every reading and writing call.
  Status exercise(const std::string& bytes) {
    writeAll(path, bytes);
    std::unique_ptr<MdxFile> f;
    Status st = MdxFile::open(path, f);
    if (st != Status::ok) return st;
    Tag* t = f->tag(0);
    // A file can open and still have no first tag; that counts as ok here.
    if (!t) return Status::ok;
    Status worst = Status::ok;
    auto note = [&](Status s) {
      // Keeps the first negative status, not the gravest. Codes that are not negative, such as
      // reaching the end, are no errors.
      if (static_cast<int>(s) < 0 && worst == Status::ok) worst = s;
    };
    note(t->check());
    Cursor c(*t);
    note(c.last());
    for (int i = 0; i < 3 && c.valid(); ++i) note(c.prev());
    note(c.seek("1025"));
    note(t->insert("999999", 9));
    // Record 2500 has key 102500, so in an undamaged tree this removes a real entry.
    note(t->remove("102500", 2500));
    note(t->check());
    return worst;
  }
  TempDir dir;
  std::string path, good;
  std::size_t tagHeader = 0, root = 0;
};

TEST_F(MdxCorrupt, DamagedHeaderOrTruncatedFileDoesNotOpen) {
  std::unique_ptr<MdxFile> f;
  // Small offsets belong to the file header, where the first tag's entry starts at 544; the others
  // are relative to tagHeader. Block 0x00FFFFFF would start just under 8 GiB, far past the end.
  const std::vector<std::pair<const char*, std::function<void(std::string&)>>> damage = {
      {"cut inside the header", [](std::string& s) { s.resize(1000); }},
      {"cut inside the tree", [](std::string& s) { s.resize(s.size() / 2); }},
      {"block size zero", [](std::string& s) { s[20] = 0; }},
      {"block size disagrees", [](std::string& s) { s[23] = 0x10; }},
      {"tag count over 47", [](std::string& s) { s[28] = 60; }},
      {"tag header beyond the file", [](std::string& s) { set32(s, 544, 0x00FFFFFF); }},
      {"tag name not terminated", [](std::string& s) { std::memset(&s[548], 'A', 11); }},
      {"key length zero", [&](std::string& s) { s[tagHeader + 12] = 0, s[tagHeader + 13] = 0; }},
      {"item shorter than its key", [&](std::string& s) { s[tagHeader + 18] = 8; }},
      {"unknown key type", [&](std::string& s) { s[tagHeader + 9] = 'X'; }},
      {"root beyond the file", [&](std::string& s) { set32(s, tagHeader, 0x7FFFFFFF); }},
      {"expression not terminated", [&](std::string& s) { std::memset(&s[tagHeader + 24], 'E', 230); }},
  };
  for (const auto& [label, hurt] : damage) {
    std::string bytes = good;
    hurt(bytes);
    writeAll(path, bytes);
    EXPECT_EQ(MdxFile::open(path, f), Status::corrupt) << label;
  }
  // The undamaged bytes open from the same path, so the failures above come from the damage alone.
  writeAll(path, good);
  EXPECT_EQ(MdxFile::open(path, f), Status::ok);
  EXPECT_EQ(MdxFile::open(dir.file("MISSING.MDX"), f), Status::ioError);
}

TEST_F(MdxCorrupt, DamagedNodesAreReportedAndRebuildRepairs) {
  const std::size_t branch0 = child(good, root, 0), branch1 = child(good, root, 1);
  // In the swap case, leaf 2 starts near 100126 and leaf 5 near 100314. Exchanging the fourth key
  // character, 1 and 3, puts each first key out of order with its neighbours.
  const std::vector<std::pair<const char*, std::function<void(std::string&)>>> damage = {
      {"key count beyond the block", [&](std::string& s) { set32(s, root, 9999); }},
      {"leaf count beyond the block", [&](std::string& s) { set32(s, child(s, branch0, 3), 5000); }},
      {"child beyond the file", [&](std::string& s) { set32(s, root + 8, 0x00FFFFFF); }},
      {"child in the file header", [&](std::string& s) { set32(s, root + 8, 1); }},
      {"child is the root itself", [&](std::string& s) { set32(s, root + 8, static_cast<std::uint32_t>(root / kPage)); }},
      {"two parents share a subtree",
       [&](std::string& s) { set32(s, root + 8 + kItem, static_cast<std::uint32_t>(branch0 / kPage)); }},
      {"leaf level points at a branch",
       [&](std::string& s) { set32(s, branch1 + 8, static_cast<std::uint32_t>(branch0 / kPage)); }},
      {"leaves out of order",
       [&](std::string& s) { std::swap(s[child(s, branch0, 2) + 8 + 4 + 3], s[child(s, branch0, 5) + 8 + 4 + 3]); }},
  };
  for (const auto& [label, hurt] : damage) {
    std::string bytes = good;
    hurt(bytes);
    EXPECT_EQ(exercise(bytes), Status::corrupt) << label;
  }

  // Rebuilding the tag gives a sound tree again.
  std::string bytes = good;
  set32(bytes, root + 8 + kItem, static_cast<std::uint32_t>(branch0 / kPage));
  writeAll(path, bytes);
  std::unique_ptr<MdxFile> f;
  // Opening succeeds although both root children are now the same branch; it takes a walk of the
  // tree to find that.
  ASSERT_EQ(MdxFile::open(path, f), Status::ok);
  KeyBatch b(10);
  // These keys differ in length, so the batch is not in text order: "10" is added after "9" but
  // sorts before "2".
  for (std::uint32_t r = 1; r <= 300; ++r) b.add(std::to_string(r), r);
  ASSERT_EQ(f->tag(0)->rebuild(b), Status::ok);
  std::size_t n = 0;
  EXPECT_EQ(f->tag(0)->check(&n), Status::ok);
  EXPECT_EQ(n, 300u);
  // The same batch again must still give 300 entries, not 600, since reindexing replaces what the
  // tag held.
  ASSERT_EQ(f->reindex({b}), Status::ok);
  EXPECT_EQ(f->tag(0)->check(&n), Status::ok);
  EXPECT_EQ(n, 300u);
}

// Random damage anywhere: every call returns, and the process survives.
TEST_F(MdxCorrupt, RandomByteDamageNeverCrashesOrHangs) {
  // The fixed seed repeats the same damage on every run, so a failing round can be reproduced.
  std::mt19937 rng(1234);
  int reported = 0;
  for (int round = 0; round < 400; ++round) {
    std::string bytes = good;
    const int flips = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < flips; ++i) {
      // Half the damage lands in the tree pages around the root.
      const std::size_t at = (rng() % 2) ? root - 8 * kPage + rng() % (16 * kPage) : rng() % bytes.size();
      // The window around the root may reach past either end of the file; an offset below zero
      // wraps to a huge value, and this test drops both.
      if (at < bytes.size()) bytes[at] = static_cast<char>(rng());
    }
    if (exercise(bytes) != Status::ok) ++reported;
  }
  // Some rounds may hit bytes that no call reads, so only one error in 400 rounds is required.
  EXPECT_GT(reported, 0);
}

}  // namespace
