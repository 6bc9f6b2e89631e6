// Shared records read through a mapping of the data file: what another
// process appends or rewrites shows as a read of the file would show it, a
// file that grows or is cut is read right, and file systems that do not
// keep mappings coherent are read the ordinary way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine4.h"
#include "platform/engine/mdx/mdx.h"
#include "platform/engine/src/mapped_file.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

constexpr unsigned long kNfs = 0x6969, kSmb = 0x517B, kCifs = 0xFF534D42, kFuse = 0x65735546;

TEST(MappedReads, OnlyLocalFileSystemsAreMapped) {
  const struct {
    unsigned long type;
    bool mapped;
  } cases[] = {{EXT4_SUPER_MAGIC, true}, {XFS_SUPER_MAGIC, true}, {BTRFS_SUPER_MAGIC, true},
               {TMPFS_MAGIC, true},      {kNfs, false},           {kSmb, false},
               {kCifs, false},           {kFuse, false}};
  for (const auto& c : cases) EXPECT_EQ(platform::mdx::coherentFileSystem(c.type), c.mapped) << std::hex << c.type;

  TempDir dir;
  const std::string path = dir.file("probe");
  writeFile(path, "x");
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  struct statfs fs {};
  ASSERT_EQ(::fstatfs(fd, &fs), 0);
  const bool local = platform::mdx::coherentFileSystem(static_cast<unsigned long>(fs.f_type));
  EXPECT_EQ(platform::mdx::mapsCoherently(fd), local);
  platform::engine::MappedFile m;
  EXPECT_EQ(m.map(fd, 1 << 20), local);
  ::close(fd);
}

// The mapping serves what the file holds now: grown past the size first
// seen, rewritten, cut (a page the file no longer reaches fails the copy
// instead of killing the process), and nothing past the mapping's length.
TEST(MappedReads, CopiesFollowTheFileAsItGrowsAndShrinks) {
  TempDir dir;
  const std::string path = dir.file("grow");
  const std::string page(4096, 'a');
  writeFile(path, page);
  const int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  platform::engine::MappedFile m;
  if (!m.map(fd, 4 * 4096)) {
    ::close(fd);
    GTEST_SKIP() << "the test folder's file system is read without a mapping";
  }
  char out[8] = {};
  ASSERT_TRUE(m.copy(out, 4, 4092));
  EXPECT_EQ(std::string(out, 4), "aaaa");
  EXPECT_FALSE(m.copy(out, 4, 4094));  // past the end of the file

  ASSERT_EQ(::pwrite(fd, "bbbbbbbb", 8, 8000), 8);  // grows the file into the second page
  ASSERT_TRUE(m.copy(out, 8, 8000));
  EXPECT_EQ(std::string(out, 8), "bbbbbbbb");
  ASSERT_EQ(::pwrite(fd, "cc", 2, 10), 2);
  ASSERT_TRUE(m.copy(out, 2, 10));
  EXPECT_EQ(std::string(out, 2), "cc");

  ASSERT_EQ(::ftruncate(fd, 100), 0);  // cut by another writer
  EXPECT_FALSE(m.copy(out, 8, 8000));
  ASSERT_TRUE(m.copy(out, 2, 10));
  EXPECT_EQ(std::string(out, 2), "cc");

  ASSERT_EQ(::ftruncate(fd, 8 * 4096), 0);  // longer than the mapping
  EXPECT_FALSE(m.copy(out, 8, 4 * 4096 + 8));
  EXPECT_TRUE(m.copy(out, 8, 4 * 4096 - 8));
  ::close(fd);
}

std::string text(DATA4 d, const char* name) {
  std::string s = f4str(d4field(d, name));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

constexpr long kFirstRows = 50;
constexpr long kAppended = 400;

// While another process appends records and rewrites record 1, this one
// counts and reads: every record the count names is complete, record 1 is
// one of the values written, and at the end all of it is seen.
TEST(MappedReads, AnotherProcessAppendsAndRewritesWhileThisOneReads) {
  TempDir dir;
  const std::string path = dir.file("ROWS.DBF");
  {
    Context c4;
    code4accessMode(c4, 1);
    DATA4 d = createSample(c4, dir.file("rows"), false);
    ASSERT_NE(d, 0u);
    for (long r = 1; r <= kFirstRows; ++r) {
      d4appendStart(d, 0);
      d4blank(d);
      f4assign(d4field(d, "NAME"), ("R" + std::to_string(r)).c_str());
      f4assignLong(d4field(d, "AMOUNT"), 0);
      ASSERT_EQ(d4append(d), 0);
    }
    d4close(d);
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CODE4 c4 = code4initP();
    code4accessMode(c4, 0);
    code4lockAttempts(c4, -1);
    code4lockAttemptsSingle(c4, -1);
    DATA4 d = d4open(c4, path.c_str());
    bool ok = d != 0;
    for (long i = 1; ok && i <= kAppended; ++i) {
      ok = d4appendStart(d, 0) == 0 && d4blank(d) == 0 &&
           f4assign(d4field(d, "NAME"), ("R" + std::to_string(kFirstRows + i)).c_str()) == 0 &&
           f4assignLong(d4field(d, "AMOUNT"), kFirstRows + i) == 0 && d4append(d) == 0;
      ok = ok && d4lock(d, 1) == 0 && d4go(d, 1) == 0 && f4assignLong(d4field(d, "AMOUNT"), i) == 0 &&
           f4assign(d4field(d, "NAME"), ("W" + std::to_string(i)).c_str()) == 0 && d4flush(d) == 0 &&
           d4unlock(d) == 0;
    }
    _exit(ok && code4initUndo(c4) == 0 ? 0 : 1);
  }
  Context c4;
  code4accessMode(c4, 0);
  code4lockAttempts(c4, -1);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  long lastSeen = 0;
  auto pass = [&]() -> std::string {
    const long count = d4recCountDo(d);
    if (count < kFirstRows || count > kFirstRows + kAppended) return "count " + std::to_string(count);
    if (d4go(d, count) != 0) return "go " + std::to_string(count);
    if (text(d, "NAME") != "R" + std::to_string(count)) return "record " + std::to_string(count) + ": " + text(d, "NAME");
    if (d4go(d, 1) != 0) return "go 1";
    const long written = f4long(d4field(d, "AMOUNT"));
    const std::string name = text(d, "NAME");
    // A rewrite in flight may show either value, never a record that is neither.
    if (written != 0 && name.rfind('W', 0) != 0) return "record 1: " + name;
    if (written < lastSeen) return "record 1 went back";
    lastSeen = written;
    return "";
  };
  int status = 0, passes = 0;
  EXPECT_EQ(readWhileChildRuns(child, pass, &status, &passes), "");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(d4recCountDo(d), kFirstRows + kAppended);
  for (long r = kFirstRows + 1; r <= kFirstRows + kAppended; ++r) {
    ASSERT_EQ(d4go(d, r), 0);
    ASSERT_EQ(text(d, "NAME"), "R" + std::to_string(r));
  }
  ASSERT_EQ(d4go(d, 1), 0);
  EXPECT_EQ(text(d, "NAME"), "W" + std::to_string(kAppended));
  d4close(d);
}

}  // namespace
