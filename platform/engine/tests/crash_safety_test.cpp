// A writer killed at any point leaves tags that name only records on disk,
// and whatever it left half-done is found and repaired by the next user.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine4.h"
#include "engine4_testing.h"
#include "platform/engine/tests/index_support.h"
#include "platform/engine/tests/test_support.h"
#include "platform/testing/child_starter.h"
#include "platform/testing/wait_until.h"

using namespace enginetest;

namespace {

constexpr off_t kLockBase = off_t(1) << 40;
constexpr off_t kMemoLockByte = kLockBase - 2;
constexpr off_t kMdxWriteMark = 52;  // the "being written" field of the MDX header

const FIELD4INFO kFields[] = {{"KEY", 'C', 10, 0},
                              {"NAME", 'C', 20, 0},
                              {"BORN", 'D', 8, 0},
                              {"NOTE", 'M', 10, 0},
                              {nullptr, 0, 0, 0}};
const TAG4INFO kTags[] = {{"BY_KEY", "KEY", nullptr, 0, 0},
                          {"BY_NAME", "UPPER(NAME)+KEY", nullptr, 0, 0},
                          {"BY_BORN", "BORN", nullptr, 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

void appendRow(DATA4 d, int i) {
  char key[16], born[16];
  std::snprintf(key, sizeof key, "K%08lld", static_cast<long long>(i) * 7919 % 100000000);
  std::snprintf(born, sizeof born, "%04d%02d%02d", 1940 + i % 60, 1 + i % 12, 1 + i % 28);
  d4appendStart(d, 0);
  d4blank(d);
  f4assign(d4field(d, "KEY"), key);
  const std::string name = (i % 2 ? "smith " : "Jones ") + std::to_string(i % 13);
  f4assign(d4field(d, "NAME"), name.c_str());
  f4assign(d4field(d, "BORN"), born);
  const std::string memo = "memo of row " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 5) * 300, '.');
  f4memoAssign(d4field(d, "NOTE"), memo.c_str());
  d4append(d);
}

// T with the 3 tags and rows 1..rows, closed again.
std::string makeTable(const TempDir& dir, int rows) {
  Context c4;
  DATA4 d = d4create(c4, dir.file("t").c_str(), kFields, kTags);
  EXPECT_NE(d, 0u);
  for (int i = 1; i <= rows; ++i) appendRow(d, i);
  d4close(d);
  return dir.file("T.DBF");
}

// Each tag's key count and its entries reached by number (long skips) are
// those of its walk.
void expectCountsAgreeWithWalks(DATA4 d, const std::vector<std::vector<long>>& walks, const std::string& what) {
  std::size_t i = 0;
  for (TAG4 t = d4tagNext(d, 0); t && i < walks.size(); t = d4tagNext(d, t), ++i) {
    const std::vector<long>& order = walks[i];
    ASSERT_EQ(d4tagSelect(d, t), 0);
    EXPECT_EQ(d4tagCount(d, nullptr, nullptr, 0), static_cast<long>(order.size())) << what << ", tag " << t4alias(t);
    for (const std::size_t at : {std::size_t{20}, order.size() / 2, order.size() - 1}) {
      if (at >= order.size() || at <= 16) continue;
      ASSERT_EQ(d4top(d), 0);
      ASSERT_EQ(d4skip(d, static_cast<long>(at)), 0) << what;
      EXPECT_EQ(d4recNo(d), order[at]) << what << ", tag " << t4alias(t) << " entry " << at;
    }
  }
  d4tagSelect(d, 0);
}

// The next user's view: every tag as it walks after opening, and the same
// after a rebuild from the records.
void expectTagsAgreeWithReindex(const std::string& path, const std::string& what) {
  Context c4;
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u) << what;
  const auto before = walkAll(d);
  expectCountsAgreeWithWalks(d, before, what);
  ASSERT_EQ(d4reindex(d), 0) << what;
  const auto after = walkAll(d);
  EXPECT_EQ(before, after) << what;
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(static_cast<long>(after[0].size()), d4recCount(d)) << what;
  d4close(d);
}

// A further append is listed once, under its own record number.
void expectNextAppendListedOnce(const std::string& path, const std::string& what) {
  {
    Context c4;
    DATA4 d = d4open(c4, path.c_str());
    ASSERT_NE(d, 0u) << what;
    appendRow(d, 100000);
    const long rec = d4recNo(d);
    d4unlock(d);
    const std::vector<long> byKey = walk(d, "BY_KEY");
    EXPECT_EQ(std::set<long>(byKey.begin(), byKey.end()).size(), byKey.size()) << what << ": a record listed twice";
    EXPECT_EQ(std::count(byKey.begin(), byKey.end(), rec), 1) << what;
    EXPECT_EQ(static_cast<long>(byKey.size()), d4recCount(d)) << what;
    d4close(d);
  }
  expectTagsAgreeWithReindex(path, what + ", after a further append");
}

// F_OFD_SETLK: 0 when locked. F_OFD_GETLK: 1 when another holds the byte.
int lockOp(int fd, off_t at, int cmd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  const int rc = fcntl(fd, cmd, &fl);
  return cmd == F_OFD_GETLK ? (rc == 0 && fl.l_type != F_UNLCK) : rc;
}

// The children of the random kill rounds come from a starter made before
// any case: a fork of this process, grown by the cases before, would cost
// more than the round. Each child writes one byte to the ready pipe, made
// before the starter, when it starts its writes.
class KillRounds : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(pipe(ready), 0);
    starter = std::make_unique<platform::testing::ChildStarter>();
  }
  void TearDown() override {
    starter.reset();
    close(ready[0]);
    close(ready[1]);
  }
  int ready[2] = {-1, -1};
  std::unique_ptr<platform::testing::ChildStarter> starter;
};

KillRounds* const rounds = static_cast<KillRounds*>(::testing::AddGlobalTestEnvironment(new KillRounds));

// Appends rows from `first` on, each on its own, until killed.
[[noreturn]] void appendUntilKilled(const std::string& path, int first, int ready) {
  CODE4 c4 = code4initP();
  code4lockAttempts(c4, -1);
  DATA4 d = d4open(c4, path.c_str());
  if (!d) _exit(3);
  if (write(ready, "r", 1) != 1) _exit(4);
  for (int i = first;; ++i) {
    appendRow(d, i);
    d4unlock(d);
  }
}

// A child that appends from `first` on; it writes to `ready` before its first append.
pid_t startAppender(const std::string& path, int first, int ready) {
  const pid_t child = fork();
  if (child == 0) appendUntilKilled(path, first, ready);
  return child;
}

void killAndReap(pid_t child) {
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
}

// Starts a child of the starter (the table's path, two numbers and what it
// runs) and kills it once it has run for `after`.
void killWhenRunFor(void (*child)(const platform::testing::ChildStarter::Request&), const std::string& path, long what,
                    long at, std::chrono::microseconds after) {
  ASSERT_TRUE(rounds->starter);
  const pid_t pid = rounds->starter->start(what, at, path, child);
  if (pid <= 0) rounds->starter->finish();
  ASSERT_GT(pid, 0);
  char c = 0;
  ASSERT_EQ(read(rounds->ready[0], &c, 1), 1);
  std::this_thread::sleep_for(after);
  kill(pid, SIGKILL);
  rounds->starter->finish();
}

std::string readAllOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void putBytes(const std::string& path, off_t at, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

std::vector<long> tagWalkByPerl(const TempDir& dir, const std::string& tag) {
  return perlTagWalk(dir.path(), dir.file("T.DBF"), dir.file("T.MDX"), tag);
}

// KEY|memo length of every record, as dbfread reads them.
std::string dbfreadRows(const std::string& python, const std::string& dbf) {
  const std::string script = python +
                             " -c 'import sys, dbfread\n"
                             "for r in dbfread.DBF(sys.argv[1], encoding=\"cp1252\"):\n"
                             "  print(\"%s|%d\" % (r[\"KEY\"], len((r[\"NOTE\"] or \"\").rstrip(\"\\x00\"))))' ";
  int status = 0;
  const std::string out = run(script + dbf, &status);
  if (status != 0) ADD_FAILURE() << out;
  return out;
}

std::string engineRows(DATA4 d) {
  std::string out;
  d4tagSelect(d, 0);
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
    std::string key = f4str(d4field(d, "KEY"));
    while (!key.empty() && key.back() == ' ') key.pop_back();
    out += key + "|" + std::to_string(f4memoLen(d4field(d, "NOTE"))) + "\n";
  }
  return out;
}

// Row rec's memo at version v: 1 to 5 blocks as the version moves, so a
// rewrite sometimes fits the old blocks and sometimes not; a text of one
// version cut into another's shows.
std::string memoText(long rec, long v) {
  const std::uint64_t mixed = (static_cast<std::uint64_t>(v) * 2654435761u) ^ (static_cast<std::uint64_t>(rec) * 40503u);
  const std::size_t size = 40 + static_cast<std::size_t>((mixed >> 7) % 120000);
  std::string text = "row " + std::to_string(rec) + " v" + std::to_string(v) + ":";
  text.resize(size, static_cast<char>('a' + v % 26));
  return text;
}

// Rewrites row rec's name (a tag key) and memo to version v, in one write.
bool rewriteRow(DATA4 d, long rec, long v) {
  const std::string name = "V" + std::to_string(v);
  return (d4lockTest(d, rec) || d4lock(d, rec) == 0) && d4go(d, rec) == 0 &&
         f4assign(d4field(d, "NAME"), name.c_str()) == 0 &&
         f4memoAssign(d4field(d, "NOTE"), memoText(rec, v).c_str()) == 0 && d4flush(d) == 0;
}

// Rewrites rows at random, versions from `first` on, until killed: one row
// under its record lock, or three under the file lock (written out at the unlock).
[[noreturn]] void rewriteUntilKilled(const std::string& path, long rows, long first, unsigned seed, int ready) {
  CODE4 c4 = code4initP();
  code4lockAttempts(c4, -1);
  code4lockAttemptsSingle(c4, -1);
  DATA4 d = d4open(c4, path.c_str());
  if (!d) _exit(3);
  if (write(ready, "r", 1) != 1) _exit(4);
  std::mt19937 rng(seed);
  for (long v = first;; v += 3) {
    const bool batch = rng() % 2 == 0;
    if (batch && d4lockFile(d) != 0) _exit(5);
    for (long k = 0; k < (batch ? 3 : 1); ++k)
      if (!rewriteRow(d, 1 + static_cast<long>(rng() % static_cast<unsigned>(rows)), v + k)) _exit(5);
    if (d4unlock(d) != 0) _exit(5);
  }
}

// "" when every row's memo is the whole text of the version its name names.
std::string mixedMemos(const std::string& path) {
  Context c4;
  DATA4 d = d4open(c4, path.c_str());
  if (!d) return "the table does not open";
  std::string wrong;
  for (long rec = 1; rec <= d4recCount(d) && wrong.empty(); ++rec) {
    d4go(d, rec);
    const long v = std::atol(f4str(d4field(d, "NAME")) + 1);
    const std::string memo(f4memoStr(d4field(d, "NOTE")), f4memoLen(d4field(d, "NOTE")));
    if (memo != memoText(rec, v)) wrong = "row " + std::to_string(rec) + " named v" + std::to_string(v) + ": " + memo.substr(0, 30);
  }
  d4close(d);
  return wrong;
}

// The write-back of a prepare run: under the file lock, row after row in
// BY_KEY order, fields no tag reads (PASS, STAMP) and now and then a key
// (NAME), each row flushed on its own.
const FIELD4INFO kProcessFields[] = {{"KEY", 'C', 10, 0},  {"NAME", 'C', 20, 0},  {"BORN", 'D', 8, 0},
                                     {"PASS", 'N', 8, 0},  {"STAMP", 'C', 40, 0}, {nullptr, 0, 0, 0}};
constexpr long kProcessRows = 60;

std::string makeProcessTable(const TempDir& dir) {
  Context c4;
  DATA4 d = d4create(c4, dir.file("p").c_str(), kProcessFields, kTags);
  EXPECT_NE(d, 0u);
  for (int i = 1; i <= kProcessRows; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "K%08d", i * 7919 % 1000);
    d4appendStart(d, 0);
    d4blank(d);
    f4assign(d4field(d, "KEY"), key);
    f4assign(d4field(d, "NAME"), "N0");
    f4assign(d4field(d, "BORN"), "19600101");
    f4assign(d4field(d, "STAMP"), (std::to_string(i) + "/0/N0").c_str());
    d4append(d);
  }
  d4close(d);
  return dir.file("P.DBF");
}

[[noreturn]] void writeBackUntilKilled(const std::string& path, long firstPass, int ready) {
  CODE4 c4 = code4initP();
  code4lockAttempts(c4, -1);
  DATA4 d = d4open(c4, path.c_str());
  if (!d || d4lockAll(d) != 0) _exit(3);
  d4tagSelect(d, d4tag(d, "BY_KEY"));
  if (write(ready, "r", 1) != 1) _exit(4);
  for (long pass = firstPass;; ++pass)
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
      const long rec = d4recNo(d);
      std::string name = trimmedField(d, "NAME");
      if ((rec + pass) % 5 == 0) name = "N" + std::to_string(pass % 7);
      f4assign(d4field(d, "NAME"), name.c_str());
      f4assignLong(d4field(d, "PASS"), pass);
      f4assign(d4field(d, "STAMP"), (std::to_string(rec) + "/" + std::to_string(pass) + "/" + name).c_str());
      if (d4flush(d) != 0) _exit(5);
    }
}

// "" when every row is whole (its STAMP names its own PASS and NAME) and the
// passes never rise along BY_KEY: a row flushed is never lost behind a
// later one.
std::string writeBackState(const std::string& path) {
  Context c4;
  DATA4 d = d4open(c4, path.c_str());
  if (!d) return "the table does not open";
  std::string wrong;
  long previous = LONG_MAX;
  for (const long rec : walk(d, "BY_KEY")) {
    d4go(d, rec);
    const long pass = std::atol(trimmedField(d, "PASS").c_str());
    const std::string want = std::to_string(rec) + "/" + std::to_string(pass) + "/" + trimmedField(d, "NAME");
    if (trimmedField(d, "STAMP") != want) wrong = "row " + std::to_string(rec) + ": " + trimmedField(d, "STAMP");
    if (pass > previous) wrong = "row " + std::to_string(rec) + " of pass " + std::to_string(pass) + " after one of " + std::to_string(previous);
    if (!wrong.empty()) break;
    previous = pass;
  }
  d4close(d);
  return wrong;
}

}  // namespace

TEST(CrashSafety, AppenderKilledWaitingForTheMemoLockLeavesNoEntry) {
  TempDir dir;
  const std::string path = makeTable(dir, 20);
  // A second handle holds the memo-file append lock, so the appender stops
  // in the middle of its append; there it is killed.
  const int holder = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(lockOp(holder, kMemoLockByte, F_OFD_SETLK), 0);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = startAppender(path, 21, pipeFds[1]);
  ASSERT_GT(child, 0);
  char c = 0;
  ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
  ASSERT_TRUE(platform::testing::WaitUntil([&] { return lockOp(holder, kLockBase, F_OFD_GETLK) != 0; }))
      << "the child is appending";
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  killAndReap(child);
  ::close(holder);
  close(pipeFds[0]);
  close(pipeFds[1]);
  expectTagsAgreeWithReindex(path, "after the kill");
  expectNextAppendListedOnce(path, "after the kill");
}

TEST(CrashSafety, RandomKillsOfASharedAppenderLeaveTagsThatMatchTheRecords) {
  TempDir dir;
  const std::string path = makeTable(dir, 10);
  std::mt19937 rng(17);
  int next = 1000;
  for (int round = 0; round < 40; ++round) {
    killWhenRunFor([](const auto& r) { appendUntilKilled(r.text, static_cast<int>(r.what), rounds->ready[1]); }, path,
                   next, 0, std::chrono::microseconds(200 + rng() % 12000));
    next += 100000;
    const std::string what = "kill " + std::to_string(round + 1);
    expectTagsAgreeWithReindex(path, what);
    expectNextAppendListedOnce(path, what);
    if (HasFailure()) break;
  }
}

TEST(CrashSafety, IndexLeftMarkedIsCheckedRebuiltAndLogged) {
  // What a writer that stopped between its first and its last write can
  // leave behind, with the "being written" mark still in the index header.
  struct Case {
    const char* what;
    bool keysMissing;    // a record counted, its keys never written
    bool keysPastCount;  // the keys written, the record's count not
    const char* logged;
  } cases[] = {
      {"a record without its keys", true, false, "tags disagreeing with the records: BY_KEY, BY_NAME, BY_BORN"},
      {"keys of a record past the count", false, true, "tags disagreeing with the records: BY_KEY, BY_NAME, BY_BORN"},
      {"only the mark", false, false, "every tag agreed with the records"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = makeTable(dir, 10);
    const std::string mdx = dir.file("T.MDX");
    const std::string dbfBefore = readAllOf(path), mdxBefore = readAllOf(mdx);
    {
      Context c4;
      DATA4 d = d4open(c4, path.c_str());
      appendRow(d, 11);
      d4close(d);
    }
    if (c.keysMissing) writeFile(mdx, mdxBefore);
    if (c.keysPastCount) writeFile(path, dbfBefore);
    putBytes(mdx, kMdxWriteMark, "WRIT");
    const std::string log = dir.file("errors.log");
    {
      Context c4;
      error4file(c4, log.c_str(), 1);
      DATA4 d = d4open(c4, path.c_str());
      ASSERT_NE(d, 0u) << c.what;
      EXPECT_EQ(code4errorCode(c4, 0), 0) << c.what << ": a repair is no error of the open";
      d4close(d);
    }
    const std::string logged = readAllOf(log);
    EXPECT_NE(logged.find("T.MDX was left half-written"), std::string::npos) << c.what << ": " << logged;
    EXPECT_NE(logged.find(c.logged), std::string::npos) << c.what << ": " << logged;
    expectTagsAgreeWithReindex(path, c.what);
    // Repaired once: the next open finds nothing to say.
    {
      Context c4;
      const std::string again = dir.file("again.log");
      error4file(c4, again.c_str(), 1);
      DATA4 d = d4open(c4, path.c_str());
      ASSERT_NE(d, 0u);
      d4close(d);
      EXPECT_EQ(readAllOf(again), "") << c.what;
    }
    expectNextAppendListedOnce(path, c.what);
  }
}

TEST(CrashSafety, IndexLeftMarkedIsRepairedByTheNextIndexUser) {
  // A table already open when a writer stops: the next seek repairs.
  TempDir dir;
  const std::string path = makeTable(dir, 10);
  const std::string mdx = dir.file("T.MDX");
  const std::string mdxBefore = readAllOf(mdx);
  Context reader;
  DATA4 r = d4open(reader, path.c_str());
  ASSERT_NE(r, 0u);
  {
    Context c4;
    DATA4 d = d4open(c4, path.c_str());
    appendRow(d, 11);
    d4close(d);
  }
  writeFile(mdx, mdxBefore);
  putBytes(mdx, kMdxWriteMark, "WRIT");
  d4tagSelect(r, d4tag(r, "BY_KEY"));
  char key[16];
  std::snprintf(key, sizeof key, "K%08d", 11 * 7919);
  EXPECT_EQ(d4seek(r, key), 0) << "the repaired tag lists the record";
  EXPECT_EQ(d4recNo(r), 11);
  d4close(r);
  expectTagsAgreeWithReindex(path, "after the seek");
}

TEST(CrashSafety, RecordCountRepairBringsTheTagsInLine) {
  TempDir dir;
  const std::string path = makeTable(dir, 12);
  // The last record torn in half, its keys in every tag, the count still 12.
  const std::string bytes = readAllOf(path);
  writeFile(path, bytes.substr(0, bytes.size() - 30));
  Context c4;
  EXPECT_EQ(d4open(c4, path.c_str()), 0u);
  EXPECT_EQ(code4errorCode(c4, 0), e4count);
  EXPECT_EQ(d4recCountRepair(c4, path.c_str()), 11);
  EXPECT_TRUE(sizeMatchesHeader(path));
  expectTagsAgreeWithReindex(path, "after the repair");
  expectNextAppendListedOnce(path, "after the repair");
}

TEST(CrashSafety, APackStoppedBeforeItCutTheFileOpensWithTheRowsItKept) {
  // Pack and zap write the new count before they cut the file: what a stop
  // between the two leaves, and what another process opening then reads.
  TempDir dir;
  const std::string path = makeTable(dir, 10);
  putBytes(path, 4, std::string("\x06\0\0\0", 4));
  putBytes(dir.file("T.MDX"), kMdxWriteMark, "WRIT");
  {
    Context c4;
    DATA4 d = d4open(c4, path.c_str());
    ASSERT_NE(d, 0u);
    EXPECT_EQ(d4recCount(d), 6);
    d4close(d);
  }
  expectTagsAgreeWithReindex(path, "after the stop");
  expectNextAppendListedOnce(path, "after the stop");
  EXPECT_EQ(headerCount(path), 7u);
  Context c4;
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  for (int rec = 1; rec <= 6; ++rec) {
    char key[16];
    std::snprintf(key, sizeof key, "K%08d", rec * 7919);
    ASSERT_EQ(d4go(d, rec), 0);
    std::string stored = f4str(d4field(d, "KEY"));
    stored.erase(stored.find_last_not_of(' ') + 1);
    EXPECT_EQ(stored, key) << "record " << rec;
  }
  d4close(d);
}

TEST(CrashSafety, IndependentReadersReadARepairedTableAsTheEngineDoes) {
  const bool perl = havePerlXBaseIndex();
  const std::string python = pythonForDbfread();
  if (!perl && python.empty()) GTEST_SKIP() << "neither Perl XBase nor python3-dbfread installed";
  TempDir dir;
  const std::string path = makeTable(dir, 30);
  const std::string mdxBefore = readAllOf(dir.file("T.MDX"));
  {
    Context c4;
    DATA4 d = d4open(c4, path.c_str());
    for (int i = 31; i <= 35; ++i) appendRow(d, i);
    d4close(d);
  }
  writeFile(dir.file("T.MDX"), mdxBefore);  // five records without their keys
  putBytes(dir.file("T.MDX"), kMdxWriteMark, "WRIT");
  Context c4;
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  const std::string rows = engineRows(d);
  std::vector<std::vector<long>> tags;
  for (const char* tag : {"BY_KEY", "BY_NAME", "BY_BORN"}) tags.push_back(walk(d, tag));
  d4close(d);
  if (perl) {
    EXPECT_EQ(tagWalkByPerl(dir, "BY_KEY"), tags[0]);
    EXPECT_EQ(tagWalkByPerl(dir, "BY_NAME"), tags[1]);
    EXPECT_EQ(tagWalkByPerl(dir, "BY_BORN"), tags[2]);
  }
  if (!python.empty()) {
    EXPECT_EQ(dbfreadRows(python, path), rows);
  }
}

constexpr long kRewrittenRows = 12;

TEST(CrashSafety, RandomKillsOfAMemoRewriterLeaveOldTextOrNew) {
  constexpr long kRows = kRewrittenRows;
  TempDir dir;
  const std::string path = makeTable(dir, kRows);
  {
    Context c4;
    DATA4 d = d4open(c4, path.c_str());
    for (long rec = 1; rec <= kRows; ++rec) ASSERT_TRUE(rewriteRow(d, rec, 0) && d4unlock(d) == 0);
    d4close(d);
  }
  std::mt19937 rng(29);
  for (int round = 0; round < 200; ++round) {
    const unsigned seed = rng();
    killWhenRunFor(
        [](const auto& r) { rewriteUntilKilled(r.text, kRewrittenRows, r.what, static_cast<unsigned>(r.at), rounds->ready[1]); },
        path, (round + 1) * 1000000L, seed, std::chrono::microseconds(100 + rng() % 3000));
    const std::string what = "kill " + std::to_string(round + 1);
    // Blocks handed out twice would show as a row with another's text after
    // the next rounds' rewrites.
    EXPECT_EQ(mixedMemos(path), "") << what;
    expectTagsAgreeWithReindex(path, what);
    if (HasFailure()) break;
  }
  // What the kills left (free runs, blocks nobody names) is taken back.
  {
    Context c4;
    DATA4 d = d4open(c4, path.c_str());
    ASSERT_EQ(d4lockFile(d), 0);
    ASSERT_EQ(d4memoCompress(d), 0);
    d4close(d);
  }
  EXPECT_EQ(mixedMemos(path), "");
  expectTagsAgreeWithReindex(path, "after the compress");
  long long blocks = 1;  // the header
  {
    Context c4;
    DATA4 d = d4open(c4, path.c_str());
    for (long rec = 1; rec <= kRows; ++rec) {
      d4go(d, rec);
      blocks += (8 + static_cast<long long>(f4memoLen(d4field(d, "NOTE"))) + 511) / 512;
    }
    d4close(d);
  }
  EXPECT_EQ(fileSize(dir.file("T.DBT")), blocks * 512) << "only the memos in use are left";
}

TEST(CrashSafety, RandomKillsOfAWriteBackUnderTheFileLockLeaveEachRowOldOrNew) {
  TempDir dir;
  const std::string path = makeProcessTable(dir);
  std::mt19937 rng(41);
  for (int round = 0; round < 40; ++round) {
    killWhenRunFor([](const auto& r) { writeBackUntilKilled(r.text, r.what, rounds->ready[1]); }, path,
                   (round + 1) * 100000L, 0, std::chrono::microseconds(100 + rng() % 4000));
    const std::string what = "kill " + std::to_string(round + 1);
    // The mark as the kill left it, whole: set (the next opener repairs) or clear.
    const std::string mark = readAllOf(dir.file("P.MDX")).substr(52, 4);
    EXPECT_TRUE(mark == std::string(4, '\0') || mark == "WRIT") << what;
    EXPECT_EQ(writeBackState(path), "") << what;
    expectTagsAgreeWithReindex(path, what);
    if (HasFailure()) break;
  }
}

namespace {

// Every record in record order: key, memo text length, deletion flag.
std::string recordsOf(const std::string& path) {
  Context c4;
  DATA4 d = d4open(c4, path.c_str());
  if (!d) return "the table does not open";
  std::string out;
  for (long rec = 1; rec <= d4recCount(d); ++rec) {
    d4go(d, rec);
    const std::string memo(f4memoStr(d4field(d, "NOTE")), f4memoLen(d4field(d, "NOTE")));
    out += trimmedField(d, "KEY") + "|" + memo.substr(0, 16) + "|" + std::to_string(memo.size()) +
           (d4deleted(d) ? "*" : "") + "\n";
  }
  d4close(d);
  return out;
}

long packKillStep = -1;

enum class Shortening { packExclusive, packUnderFileLock, zap };

// Packs (or zaps records 5 to 12 of) the table and is killed before step killAt.
[[noreturn]] void shortenKilledAt(const std::string& path, Shortening how, long killAt) {
  packKillStep = killAt;
  code4packStepHook([](long step) {
    if (step == packKillStep) raise(SIGKILL);
  });
  CODE4 c4 = code4initP();
  code4accessMode(c4, how == Shortening::packUnderFileLock ? 0 : 1);
  DATA4 d = d4open(c4, path.c_str());
  if (!d) _exit(3);
  if (how == Shortening::packUnderFileLock && d4lockFile(d) != 0) _exit(4);
  const int rc = how == Shortening::zap ? d4zap(d, 5, 12) : d4pack(d);
  _exit(rc == 0 && d4close(d) == 0 ? 0 : 5);
}

}  // namespace

TEST(CrashSafety, APackOrZapKilledAtAnyStepLeavesTheTableAsBeforeOrAsAfter) {
  for (const Shortening how : {Shortening::packExclusive, Shortening::packUnderFileLock, Shortening::zap}) {
    TempDir dir;
    const std::string path = makeTable(dir, 40);
    {
      Context c4;
      DATA4 d = d4open(c4, path.c_str());
      ASSERT_NE(d, 0u);
      // Deleted rows from the third on, the last one among them.
      for (long rec : {3L, 4L, 9L, 10L, 11L, 17L, 23L, 24L, 31L, 38L, 40L}) {
        ASSERT_EQ(d4go(d, rec), 0);
        d4delete(d);
      }
      d4close(d);
    }
    const std::vector<std::string> files = {path, dir.file("T.MDX"), dir.file("T.DBT")};
    std::vector<std::string> pristine;
    for (const std::string& f : files) pristine.push_back(readAllOf(f));
    const std::string before = recordsOf(path);
    // The whole pack, not stopped, gives what "after" is.
    const pid_t whole = fork();
    if (whole == 0) shortenKilledAt(path, how, -1);
    int status = 0;
    ASSERT_EQ(waitpid(whole, &status, 0), whole);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string after = recordsOf(path);
    ASSERT_NE(after, before);
    long steps = 0;
    for (long killAt = 0;; ++killAt) {
      for (std::size_t i = 0; i < files.size(); ++i) writeFile(files[i], pristine[i]);
      const pid_t child = fork();
      if (child == 0) shortenKilledAt(path, how, killAt);
      ASSERT_GT(child, 0);
      ASSERT_EQ(waitpid(child, &status, 0), child);
      if (WIFEXITED(status)) {
        ASSERT_EQ(WEXITSTATUS(status), 0);
        steps = killAt;
        break;
      }
      ASSERT_TRUE(WIFSIGNALED(status));
      const std::string what = "method " + std::to_string(static_cast<int>(how)) + ", killed at step " +
                               std::to_string(killAt);
      const std::string rows = recordsOf(path);  // the next open finishes or undoes
      EXPECT_TRUE(rows == before || rows == after) << what << ":\n" << rows;
      EXPECT_TRUE(sizeMatchesHeader(path)) << what;
      EXPECT_NE(access(dir.file("T.PCK").c_str(), F_OK), 0) << what << ": the journal is gone after the next open";
      expectTagsAgreeWithReindex(path, what);
      if (HasFailure()) return;
    }
    EXPECT_GT(steps, 20) << "every record moved is a step";
  }
}

TEST(CrashSafety, PackFinishCompletesAKilledPackWithoutOpeningTheTable) {
  TempDir dir;
  const std::string path = makeTable(dir, 30);
  {
    Context c4;
    DATA4 d = d4open(c4, path.c_str());
    for (long rec = 2; rec <= 30; rec += 3) {
      d4go(d, rec);
      d4delete(d);
    }
    d4close(d);
  }
  const std::vector<std::string> files = {path, dir.file("T.MDX"), dir.file("T.DBT")};
  std::vector<std::string> pristine;
  for (const std::string& f : files) pristine.push_back(readAllOf(f));
  // The steps of the whole pack up to the cut, the last one with the
  // journal there (the tags are rebuilt after), counted in this process.
  static long steps;
  static std::string journal;
  steps = 0;
  journal = dir.file("T.PCK");
  code4packStepHook([](long step) {
    if (access(journal.c_str(), F_OK) == 0) steps = step + 1;
  });
  {
    Context c4;
    code4accessMode(c4, 1);
    DATA4 d = d4open(c4, path.c_str());
    ASSERT_EQ(d4pack(d), 0);
    d4close(d);
  }
  code4packStepHook(nullptr);
  const std::string packed = recordsOf(path);
  for (std::size_t i = 0; i < files.size(); ++i) writeFile(files[i], pristine[i]);
  // Killed before its last step, the cut: the new count, the file still long,
  // which a record-count check would read as records to count back in.
  const pid_t child = fork();
  if (child == 0) shortenKilledAt(path, Shortening::packExclusive, steps - 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(headerCount(path), 20u);
  EXPECT_FALSE(sizeMatchesHeader(path));
  Context c4;
  EXPECT_EQ(d4packFinish(c4, path.c_str()), 0);
  EXPECT_TRUE(sizeMatchesHeader(path));
  EXPECT_NE(access(dir.file("T.PCK").c_str(), F_OK), 0);
  EXPECT_EQ(recordsOf(path), packed);
  EXPECT_EQ(d4packFinish(c4, path.c_str()), 0) << "nothing left to do";
}

// The pack of a bigger table killed at random moments, as a workstation
// dies: the next user finds every row once.
TEST(CrashSafety, RandomKillsOfAPackOfABigTableLeaveEveryRowOnce) {
  constexpr long kRows = 30000;
  TempDir dir;
  const std::string path = dir.file("P.DBF");
  {
    Context c4;
    code4accessMode(c4, 1);
    DATA4 d = d4create(c4, dir.file("p").c_str(), kProcessFields, kTags);
    ASSERT_NE(d, 0u);
    for (long i = 1; i <= kRows; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "K%08ld", i);
      d4appendStart(d, 0);
      d4blank(d);
      f4assign(d4field(d, "KEY"), key);
      f4assign(d4field(d, "NAME"), "N");
      f4assignLong(d4field(d, "PASS"), i);
      if (i % 2 == 0) d4delete(d);
      ASSERT_EQ(d4append(d), 0);
    }
    d4close(d);
  }
  const std::string dbf = readAllOf(path), mdx = readAllOf(dir.file("P.MDX"));
  std::mt19937 rng(53);
  for (int round = 0; round < 12; ++round) {
    writeFile(path, dbf);
    writeFile(dir.file("P.MDX"), mdx);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
      CODE4 c4 = code4initP();
      code4accessMode(c4, 1);
      DATA4 d = d4open(c4, path.c_str());
      if (!d || write(ready[1], "r", 1) != 1) _exit(3);
      _exit(d4pack(d) == 0 ? 0 : 4);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    std::this_thread::sleep_for(std::chrono::microseconds(500 + rng() % 30000));
    killAndReap(child);
    close(ready[0]);
    close(ready[1]);
    const std::string what = "kill " + std::to_string(round + 1);
    Context c4;
    DATA4 d = d4open(c4, path.c_str());
    ASSERT_NE(d, 0u) << what;
    const long count = d4recCount(d);
    EXPECT_TRUE(count == kRows || count == kRows / 2) << what << ": " << count;
    std::set<long> seen;
    long live = 0;
    for (long rec = 1; rec <= count; ++rec) {
      d4go(d, rec);
      if (d4deleted(d)) continue;
      ++live;
      seen.insert(std::atol(trimmedField(d, "PASS").c_str()));
    }
    EXPECT_EQ(live, kRows / 2) << what;
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kRows / 2)) << what << ": a row twice";
    d4close(d);
    expectTagsAgreeWithReindex(path, what);
    if (HasFailure()) break;
  }
}
