// A writer that rewrites row after row under the file lock, flushing each
// (a prepare run's write-back), and a reader in another process that keeps
// its read-ahead windows and tag cursors without any lock: once a flush has
// returned, the reader's next read of that row, in record order, by number
// or through a tag, is the new one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "engine4.h"
#include "platform/engine/tests/index_support.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

constexpr long kRows = 400;  // several read-ahead windows
constexpr long kSteps = 24;

const FIELD4INFO kFields[] = {{"KEY", 'C', 10, 0}, {"NAME", 'C', 12, 0}, {"PASS", 'N', 8, 0}, {nullptr, 0, 0, 0}};
const TAG4INFO kTags[] = {{"BY_KEY", "KEY", nullptr, 0, 0},
                          {"BY_NAME", "NAME", ".NOT.DELETED()", 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

std::string keyOf(long rec) { return "K" + std::to_string(10000 + rec); }
// Of one length each: a seek of one is never a prefix of another.
std::string oldName(long rec) { return "R" + std::to_string(1000 + rec); }
std::string newName(long step) { return "W" + std::to_string(100 + step); }

// Step s rewrites this row: PASS alone (no key moves) on odd steps, NAME
// too (a BY_NAME key) on even ones.
long rowOf(long step) { return 3 + step * 16; }
bool movesKey(long step) { return step % 2 == 0; }

// Table `name` (upper case: NAME.DBF) of `rows` rows, each with its key
// and its old name, and whatever more(d, rec) assigns.
std::string makeTable(const TempDir& dir, const std::string& name = "WB", const FIELD4INFO* fields = kFields,
                      long rows = kRows, const std::function<void(DATA4, long)>& more = nullptr,
                      const TAG4INFO* tags = kTags) {
  Context c4;
  code4accessMode(c4, 1);
  DATA4 d = d4create(c4, dir.file(name).c_str(), fields, tags);
  EXPECT_NE(d, 0u);
  for (long rec = 1; rec <= rows; ++rec) {
    d4appendStart(d, 0);
    d4blank(d);
    f4assign(d4field(d, "KEY"), keyOf(rec).c_str());
    f4assign(d4field(d, "NAME"), oldName(rec).c_str());
    if (more) more(d, rec);
    EXPECT_EQ(d4append(d), 0);
  }
  d4close(d);
  return dir.file(name + ".DBF");
}

long passOf(DATA4 d) { return std::atol(trimmedField(d, "PASS").c_str()); }

// The writer: under one file lock, each step's row rewritten and flushed;
// then it tells the reader and waits for its go-ahead.
[[noreturn]] void writeBack(const std::string& path, int told, int goAhead) {
  CODE4 c4 = code4initP();
  setSharedWaiting(c4);
  DATA4 d = d4open(c4, path.c_str());
  char c = 0;
  if (!d || d4lockAll(d) != 0 || read(goAhead, &c, 1) != 1) _exit(3);
  for (long step = 1; step <= kSteps; ++step) {
    const long rec = rowOf(step);
    if (d4go(d, rec) != 0 || f4assignLong(d4field(d, "PASS"), step) != 0) _exit(4);
    if (movesKey(step) && f4assign(d4field(d, "NAME"), newName(step).c_str()) != 0) _exit(4);
    if (d4flush(d) != 0 || write(told, "w", 1) != 1 || read(goAhead, &c, 1) != 1) _exit(5);
  }
  _exit(d4unlock(d) == 0 && d4close(d) == 0 ? 0 : 6);
}

}  // namespace

TEST(WriteBackReaders, EachFlushedRowIsReadNewThroughWindowsAndTags) {
  TempDir dir;
  const std::string path = makeTable(dir);
  int toReader[2], toWriter[2];
  ASSERT_EQ(pipe(toReader), 0);
  ASSERT_EQ(pipe(toWriter), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) writeBack(path, toReader[1], toWriter[0]);
  // A failed check must not leave the writer waiting for its go-ahead.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } writer{child};

  Context c4, c4b;
  setSharedWaiting(c4);
  setSharedWaiting(c4b);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  DATA4 byName = d4open(c4b, path.c_str());  // another handle, on a tag cursor
  ASSERT_NE(byName, 0u);
  d4tagSelect(byName, d4tag(byName, "BY_NAME"));
  // Every row read once in record order: the windows hold them all.
  long seen = 0;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) seen += passOf(d) == 0 ? 1 : 0;
  ASSERT_EQ(seen, kRows);
  ASSERT_EQ(write(toWriter[1], "g", 1), 1);
  for (long step = 1; step <= kSteps; ++step) {
    const long rec = rowOf(step);
    // Standing just before the row, with a window read ahead over it, and
    // on the tag just before it.
    ASSERT_EQ(d4go(d, rec - 2), 0);
    ASSERT_EQ(d4skip(d, 1), 0);
    ASSERT_EQ(passOf(d), 0);
    ASSERT_EQ(d4seek(byName, oldName(rec - 1).c_str()), 0);
    char c = 0;
    ASSERT_EQ(read(toReader[0], &c, 1), 1) << "step " << step;
    const std::string at = "step " + std::to_string(step) + ", row " + std::to_string(rec);
    ASSERT_EQ(d4skip(d, 1), 0) << at;
    EXPECT_EQ(d4recNo(d), rec) << at;
    EXPECT_EQ(passOf(d), step) << at << ": the next row in record order";
    ASSERT_EQ(d4skip(byName, 1), 0);
    EXPECT_EQ(d4recNo(byName), movesKey(step) ? rec + 1 : rec) << at;
    EXPECT_EQ(passOf(byName), movesKey(step) ? 0 : step) << at << ": the next row in tag order";
    ASSERT_EQ(d4go(d, rec + 1), 0);
    EXPECT_EQ(passOf(d), 0) << at << ": a row not written yet";
    ASSERT_EQ(d4go(d, rec), 0);
    EXPECT_EQ(passOf(d), step) << at << ": by number";
    const std::string name = movesKey(step) ? newName(step) : oldName(rec);
    EXPECT_EQ(trimmedField(d, "NAME"), name) << at;
    ASSERT_EQ(d4seek(byName, name.c_str()), 0) << at << ": the row under its key";
    EXPECT_EQ(d4recNo(byName), rec) << at;
    EXPECT_EQ(passOf(byName), step) << at << ": through the tag";
    if (movesKey(step)) {
      EXPECT_NE(d4seek(byName, oldName(rec).c_str()), 0) << at << ": the old key is gone";
    }
    code4errorCode(c4b, 0);
    ASSERT_EQ(write(toWriter[1], "g", 1), 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  writer.pid = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (int fd : {toReader[0], toReader[1], toWriter[0], toWriter[1]}) close(fd);
  d4close(byName);
  d4close(d);
}

namespace {

// Passes of a write-back over every row while another process reads:
// STAMP spells the row, its pass and its name over its whole width, so
// that a row read half old and half new shows.
constexpr long kBackRows = 300;
constexpr long kBackPasses = 25;
const FIELD4INFO kWideFields[] = {{"KEY", 'C', 10, 0},
                                  {"NAME", 'C', 12, 0},
                                  {"PASS", 'N', 8, 0},
                                  {"STAMP", 'C', 200, 0},
                                  {nullptr, 0, 0, 0}};

std::string stampOf(long rec, long pass, const std::string& name) {
  const std::string one = std::to_string(rec) + "/" + std::to_string(pass) + "/" + name + "|";
  std::string stamp;
  while (stamp.size() < 200) stamp += one;
  stamp.resize(200);
  return stamp;
}

// Under one file lock, every row rewritten pass after pass in record
// order, each flushed on its own, a key (NAME) on every third. readOnlyFirst:
// a read-only handle of this process maps the index header first, and the
// writer maps a page of its own beside it.
[[noreturn]] void writeBackPasses(const std::string& path, bool readOnlyFirst) {
  CODE4 viewer = code4initP();
  code4readOnly(viewer, 1);
  if (readOnlyFirst && d4open(viewer, path.c_str()) == 0) _exit(2);
  CODE4 c4 = code4initP();
  setSharedWaiting(c4);
  DATA4 d = d4open(c4, path.c_str());
  if (!d || d4lockAll(d) != 0) _exit(3);
  for (long pass = 1; pass <= kBackPasses; ++pass)
    for (long rec = 1; rec <= kBackRows; ++rec) {
      if (d4go(d, rec) != 0) _exit(4);
      const std::string name = (rec + pass) % 3 == 0 ? newName(pass) : trimmedField(d, "NAME");
      if (f4assign(d4field(d, "NAME"), name.c_str()) != 0 || f4assignLong(d4field(d, "PASS"), pass) != 0 ||
          f4assign(d4field(d, "STAMP"), stampOf(rec, pass, name).c_str()) != 0 || d4flush(d) != 0)
        _exit(5);
    }
  _exit(d4unlock(d) == 0 && d4close(d) == 0 ? 0 : 6);
}

// "" when the row d stands on is whole; the latest pass seen in *latest.
std::string wholeRow(DATA4 d, long* latest) {
  const long pass = passOf(d);
  *latest = std::max(*latest, pass);
  const std::string stamp = trimmedField(d, "STAMP");
  if (stamp == stampOf(d4recNo(d), pass, trimmedField(d, "NAME"))) return "";
  return "row " + std::to_string(d4recNo(d)) + " of pass " + std::to_string(pass) + ": " + stamp.substr(0, 40);
}

// A walk through BY_KEY, then rows by number at random.
std::string readBackPass(DATA4 d, std::mt19937& rng, long* latest) {
  d4tagSelect(d, d4tag(d, "BY_KEY"));
  long rows = 0;
  int rc = d4top(d);
  for (; rc == 0; rc = d4skip(d, 1), ++rows)
    if (std::string wrong = wholeRow(d, latest); !wrong.empty()) return "through BY_KEY, " + wrong;
  if (rc != r4eof || rows != kBackRows) return "BY_KEY walk of " + std::to_string(rows) + " rows ended with " + std::to_string(rc);
  d4tagSelect(d, 0);
  for (int i = 0; i < 100; ++i) {
    if (d4go(d, 1 + static_cast<long>(rng() % kBackRows)) != 0) return "a row by number unreadable";
    if (std::string wrong = wholeRow(d, latest); !wrong.empty()) return "by number, " + wrong;
  }
  return "";
}

class WriteBackWhileReading : public ::testing::TestWithParam<bool> {};

}  // namespace

// The reader takes no lock: every row it reads, through a tag or by
// number, is the old one or the new one, never a mix.
TEST_P(WriteBackWhileReading, EveryRowReadWithoutLocksIsWhole) {
  TempDir dir;
  const std::string path = makeTable(dir, "WIDE", kWideFields, kBackRows, [](DATA4 d, long rec) {
    f4assign(d4field(d, "STAMP"), stampOf(rec, 0, oldName(rec)).c_str());
  });
  // Before this process maps anything: the writer maps the header itself.
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) writeBackPasses(path, GetParam());
  Context c4;
  setSharedWaiting(c4);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  std::mt19937 rng(17);
  long latest = 0;
  int passes = 0, status = 0;
  EXPECT_EQ(readWhileChildRuns(writer, [&] { return readBackPass(d, rng, &latest); }, &status, &passes), "")
      << "pass " << passes;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(readBackPass(d, rng, &latest), "");
  EXPECT_EQ(latest, kBackPasses);
  EXPECT_GT(passes, 1);
  d4close(d);
}

INSTANTIATE_TEST_SUITE_P(HeaderMapping, WriteBackWhileReading, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ReadOnlyHandleFirst" : "WriterAlone"; });

namespace {

constexpr off_t kIndexLockByte = (off_t(1) << 40) - 3;
constexpr off_t kMdxChangeCounter = 48;
constexpr off_t kMdxWriteMark = 52;

void putAt(int fd, const std::string& bytes, off_t at) {
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
}

bool setIndexLock(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kIndexLockByte;
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether a lock request on the index lock byte of this file waits (true
// where the kernel does not list locks: the wait cannot be seen then).
bool someoneWaitsForIndexLock(ino_t inode) {
  std::ifstream locks("/proc/locks");
  if (!locks) return true;
  const std::string needle = ":" + std::to_string(inode) + " " + std::to_string(kIndexLockByte) + " ";
  for (std::string line; std::getline(locks, line);)
    if (line.find("->") != std::string::npos && line.find(needle) != std::string::npos) return true;
  return false;
}

// A write-back of row `rec` caught halfway, as a writer in another process
// leaves it while it works: the index lock held, the mark set, the first
// part of the row written. done() writes the rest, moves the counter and
// clears the mark, in that order, then lets the lock go. A table without
// index files (mdx "") has its writer hold the same byte, and no more.
class HalfWrittenRow {
 public:
  HalfWrittenRow(const std::string& dbf, const std::string& mdx, long rec) {
    dbf_ = open(dbf.c_str(), O_RDWR | O_CLOEXEC);
    if (!mdx.empty()) mdx_ = open(mdx.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_TRUE(setIndexLock(dbf_, F_WRLCK));
    const std::string bytes = readFile(dbf);
    const unsigned headerLen = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    const unsigned recordLen = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
    at_ = static_cast<off_t>(headerLen + (rec - 1) * recordLen);
    // PASS and STAMP of the next pass; the key fields as they were.
    row_ = bytes.substr(static_cast<std::size_t>(at_), recordLen);
    const std::string pass = "       1";
    row_.replace(1 + 10 + 12, pass.size(), pass);
    const std::string name = row_.substr(1 + 10, 12);
    const std::string stamp = stampOf(rec, 1, name.substr(0, name.find_last_not_of(' ') + 1));
    row_.replace(1 + 10 + 12 + 8, stamp.size(), stamp);
    if (mdx_ >= 0) {
      const std::string counter = readFile(mdx).substr(kMdxChangeCounter, 4);
      std::memcpy(&counter_, counter.data(), 4);
      putAt(mdx_, "WRIT", kMdxWriteMark);
    }
    putAt(dbf_, row_.substr(0, row_.size() / 2), at_);
  }
  ~HalfWrittenRow() {
    if (mdx_ >= 0) close(mdx_);
    close(dbf_);
  }
  void done() {
    putAt(dbf_, row_.substr(row_.size() / 2), at_ + static_cast<off_t>(row_.size() / 2));
    if (mdx_ >= 0) {
      const std::uint32_t moved = counter_ + 1;  // little-endian, as the machine
      putAt(mdx_, std::string(reinterpret_cast<const char*>(&moved), 4), kMdxChangeCounter);
      putAt(mdx_, std::string(4, '\0'), kMdxWriteMark);
    }
    EXPECT_TRUE(setIndexLock(dbf_, F_UNLCK));
  }

 private:
  int dbf_ = -1, mdx_ = -1;
  off_t at_ = 0;
  std::string row_;
  std::uint32_t counter_ = 0;
};

struct ReadDuringWrite {
  const char* name;
  // Before the writer starts (the handle on the row before, read ahead or
  // not), and the read that meets it.
  std::function<void(DATA4, long)> before;
  std::function<int(DATA4, long)> read;
};

void PrintTo(const ReadDuringWrite& read, std::ostream* os) { *os << read.name; }

class RowBeingWritten : public ::testing::TestWithParam<ReadDuringWrite> {};
class RowOfATableWithoutIndexBeingWritten : public ::testing::TestWithParam<ReadDuringWrite> {};

// The reader's side of a row caught half written: it waits for the writer
// (seen waiting for the byte), and reads the row whole once it is done.
void ReadsWholeOnceTheWriterIsDone(const std::string& path, const std::string& mdx, const ReadDuringWrite& read,
                                   long rec) {
  Context c4;
  setSharedWaiting(c4);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  read.before(d, rec);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  HalfWrittenRow writer(path, mdx, rec);
  std::atomic<bool> finished{false};
  int rc = -1;
  long latest = 0;
  std::string wrong;
  std::thread reader([&] {
    rc = read.read(d, rec);
    if (rc == 0) wrong = wholeRow(d, &latest);
    finished = true;
  });
  while (!finished && !someoneWaitsForIndexLock(st.st_ino)) std::this_thread::yield();
  writer.done();
  reader.join();
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(d4recNo(d), rec);
  EXPECT_EQ(wrong, "");
  EXPECT_EQ(latest, 1) << "the row as its writer left it";
  d4close(d);
}

}  // namespace

// A reader without locks that meets a row half written waits for its
// writer and reads the row whole, however it reaches it.
TEST_P(RowBeingWritten, IsReadWholeOnceItsWriterIsDone) {
  TempDir dir;
  const long rec = 57;
  const std::string path = makeTable(dir, "WIDE", kWideFields, kBackRows, [](DATA4 d, long r) {
    f4assign(d4field(d, "STAMP"), stampOf(r, 0, oldName(r)).c_str());
  });
  ReadsWholeOnceTheWriterIsDone(path, dir.file("WIDE.MDX"), GetParam(), rec);
}

// A shared table without index files keeps the same rule: its writers hold
// the byte around each record, and a reader without locks waits for it.
TEST_P(RowOfATableWithoutIndexBeingWritten, IsReadWholeOnceItsWriterIsDone) {
  TempDir dir;
  const long rec = 57;
  const std::string path = makeTable(
      dir, "WIDE", kWideFields, kBackRows,
      [](DATA4 d, long r) { f4assign(d4field(d, "STAMP"), stampOf(r, 0, oldName(r)).c_str()); }, nullptr);
  ASSERT_FALSE(std::filesystem::exists(dir.file("WIDE.MDX")));
  ReadsWholeOnceTheWriterIsDone(path, "", GetParam(), rec);
}

INSTANTIATE_TEST_SUITE_P(
    WriteBackReaders, RowBeingWritten,
    ::testing::Values(
        ReadDuringWrite{"ByNumber", [](DATA4, long) {}, [](DATA4 d, long rec) { return d4go(d, rec); }},
        ReadDuringWrite{"ByNumberWithoutReadAhead", [](DATA4 d, long) { d4optimize(d, 0); },
                        [](DATA4 d, long rec) { return d4go(d, rec); }},
        ReadDuringWrite{"NextInRecordOrder", [](DATA4 d, long rec) { d4go(d, rec - 1); },
                        [](DATA4 d, long) { return d4skip(d, 1); }},
        ReadDuringWrite{"ThroughATag", [](DATA4 d, long) { d4tagSelect(d, d4tag(d, "BY_KEY")); },
                        [](DATA4 d, long rec) { return d4seek(d, keyOf(rec).c_str()); }}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    WriteBackReaders, RowOfATableWithoutIndexBeingWritten,
    ::testing::Values(
        ReadDuringWrite{"ByNumber", [](DATA4, long) {}, [](DATA4 d, long rec) { return d4go(d, rec); }},
        ReadDuringWrite{"ByNumberWithoutReadAhead", [](DATA4 d, long) { d4optimize(d, 0); },
                        [](DATA4 d, long rec) { return d4go(d, rec); }},
        // (A window read ahead before the write may show the row as it was:
        // whole, as any reader without locks may see it late.)
        ReadDuringWrite{"NextInRecordOrderWithoutReadAhead",
                        [](DATA4 d, long rec) {
                          d4optimize(d, 0);
                          d4go(d, rec - 1);
                        },
                        [](DATA4 d, long) { return d4skip(d, 1); }}),
    [](const auto& info) { return std::string(info.param.name); });
