// A shared table held open while another process recreates its production
// index with other tags: from the next use of the index on, this process's
// handle keeps exactly the tags the file has. Its writes keep every tag the
// file has up to date and none it dropped; a handle standing in a dropped tag
// is told so; the tag list shows the file's tags.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine4.h"
#include "platform/engine/tests/index_support.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

constexpr int kRows = 40;

// Names run against the keys, amounts against both: every tag orders the
// rows its own way.
void appendNumbered(DATA4 d, int n) {
  appendClaim(d, numbered("K", n), numbered("N", 1000 - n), (n * 37) % 101 * 10.0, "20200101", n % 2 == 0);
}

const TAG4INFO kEnd{nullptr, nullptr, nullptr, 0, 0};
const TAG4INFO kByKey{"BY_KEY", "KEY", nullptr, 0, 0};
const TAG4INFO kByName{"BY_NAME", "UPPER(NAME)+KEY", nullptr, 0, 0};
const TAG4INFO kByAmt{"BY_AMT", "AMOUNT", nullptr, 0, 0};
const TAG4INFO kBig{"BIG", "NAME", "AMOUNT > 500", 0, 0};
const TAG4INFO kAmtKey{"AMT_KEY", "STR(AMOUNT,10,2)+KEY", nullptr, 0, 0};
const TAG4INFO kOk{"OK_NAME", "IIF(OK,\"Y\",\"N\")+NAME", nullptr, 0, 0};

struct Case {
  const char* what;
  std::vector<TAG4INFO> before, after;  // the production index's tags
  int rows;                             // in the table before the peer's change
  const char* selected;                 // the tag a second handle stands in
};

std::vector<std::string> tagNames(DATA4 d) {
  std::vector<std::string> names;
  for (TAG4 t = d4tagNext(d, 0); t; t = d4tagNext(d, t)) names.push_back(t4alias(t));
  return names;
}

std::vector<std::string> namesOf(const std::vector<TAG4INFO>& tags) {
  std::vector<std::string> names;
  for (const TAG4INFO& t : tags) names.push_back(t.name);
  return names;
}

bool listed(const std::vector<TAG4INFO>& tags, const char* name) {
  for (const TAG4INFO& t : tags)
    if (std::string(t.name) == name) return true;
  return false;
}

std::vector<TAG4INFO> ended(std::vector<TAG4INFO> tags) {
  tags.push_back(kEnd);
  return tags;
}

const FIELD4INFO kFields[] = {{"KEY", 'C', 10, 0}, {"NAME", 'C', 20, 0}, {"AMOUNT", 'N', 10, 2},
                              {"BORN", 'D', 8, 0}, {"OK", 'L', 1, 0},    {nullptr, 0, 0, 0}};

void makeTable(const std::string& path, const Case& c) {
  Context c4;
  DATA4 d = d4create(c4, path.c_str(), kFields, ended(c.before).data());
  ASSERT_NE(d, 0u);
  for (int i = 1; i <= c.rows; ++i) appendNumbered(d, i);
  ASSERT_EQ(d4close(d), 0);
}

// Another process recreates the production index with these tags.
bool peerRecreates(const std::string& path, const std::vector<TAG4INFO>& tags) {
  return inChildProcess([&](CODE4 other) {
    DATA4 p = d4open(other, path.c_str());
    const bool ok = p != 0 && d4lockAll(p) == 0 && i4create(p, nullptr, tags.data()) != 0;
    return ok && d4unlock(p) == 0 && d4close(p) == 0;
  });
}

// The next user finds the file's tags, each as the records give it.
void expectTagsAgreeWithRecords(const std::string& path, const Case& c) {
  Context fresh;
  DATA4 n = d4open(fresh, path.c_str());
  ASSERT_NE(n, 0u);
  EXPECT_EQ(tagNames(n), namesOf(c.after)) << c.what;
  const auto walked = walkAll(n);
  ASSERT_EQ(d4reindex(n), 0);
  const auto rebuilt = walkAll(n);
  ASSERT_EQ(walked.size(), rebuilt.size());
  for (std::size_t i = 0; i < walked.size(); ++i)
    EXPECT_EQ(walked[i], rebuilt[i]) << c.what << ": tag " << c.after[i].name;
  d4close(n);
}

class PeerTags : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(PeerTags, AnOpenHandleKeepsTheTagsTheFileHasNow) {
  const Case& c = GetParam();
  TempDir dir;
  const std::string path = dir.file("CLAIMS.DBF");
  ASSERT_NO_FATAL_FAILURE(makeTable(path, c));
  Context c4;
  setSharedWaiting(c4);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  DATA4 reader = d4openClone(d);  // the same index objects as d
  ASSERT_NE(reader, 0u);
  ASSERT_EQ(d4tagSelect(reader, d4tag(reader, c.selected)), 0);
  ASSERT_EQ(d4top(reader), c.rows ? 0 : r4eof);

  ASSERT_TRUE(peerRecreates(path, ended(c.after)));

  // A tag the file has now is found by its name before any other use.
  for (const TAG4INFO& t : c.after) EXPECT_NE(d4tag(reader, t.name), 0u) << c.what << ": " << t.name;
  code4errorCode(c4, 0);

  // Appends, rewrites that move rows in every tag, a delete.
  for (int i = c.rows + 1; i <= c.rows + 10; ++i) {
    appendNumbered(d, i);
    ASSERT_EQ(code4errorCode(c4, 0), 0) << c.what << ": append " << i;
  }
  const long total = c.rows + 10;
  for (long rec = 1; rec <= total; rec += 3) {
    ASSERT_EQ(d4go(d, rec), 0) << c.what;
    f4assign(d4field(d, "KEY"), numbered("R", static_cast<int>(2000 - rec)).c_str());
    f4assign(d4field(d, "NAME"), numbered("M", static_cast<int>(rec)).c_str());
    f4assignDouble(d4field(d, "AMOUNT"), static_cast<double>(rec % 7) * 100.0);
    f4assign(d4field(d, "OK"), rec % 2 == 0 ? "F" : "T");
    ASSERT_EQ(d4flush(d), 0) << c.what << ": rewrite " << rec << ", error " << code4errorCode(c4, 0);
  }
  ASSERT_EQ(d4go(d, 2), 0);
  ASSERT_EQ(d4delete(d), 0);
  ASSERT_EQ(d4flush(d), 0) << c.what;

  // The handle's tags are the file's, by name and in its order.
  EXPECT_EQ(tagNames(d), namesOf(c.after)) << c.what;
  for (const TAG4INFO& t : c.after) EXPECT_NE(d4tag(d, t.name), 0u) << c.what << ": " << t.name;
  for (const TAG4INFO& t : c.before) {
    if (listed(c.after, t.name)) continue;
    EXPECT_EQ(d4tag(d, t.name), 0u) << c.what << ": " << t.name;
    EXPECT_EQ(code4errorCode(c4, 0), e4tagName) << c.what;
  }
  code4errorCode(c4, 0);
  // A handle standing in a tag the file no longer has is told so on its
  // next move, and moves in the tag it selects next.
  if (!listed(c.after, c.selected)) {
    EXPECT_EQ(d4skip(reader, 1), e4tagName) << c.what;
    EXPECT_EQ(d4seek(reader, "K0001"), e4tagName) << c.what;
    EXPECT_EQ(d4top(reader), e4tagName) << c.what;
    code4errorCode(c4, 0);
    ASSERT_EQ(d4tagSelect(reader, d4tag(reader, c.after.front().name)), 0);
  }
  EXPECT_EQ(d4top(reader), 0) << c.what;
  d4close(reader);
  ASSERT_EQ(d4close(d), 0);
  expectTagsAgreeWithRecords(path, c);
}

// A rebuild by this process after the peer's change builds the file's tags.
TEST_P(PeerTags, ARebuildBuildsTheTagsTheFileHasNow) {
  const Case& c = GetParam();
  TempDir dir;
  const std::string path = dir.file("CLAIMS.DBF");
  ASSERT_NO_FATAL_FAILURE(makeTable(path, c));
  Context c4;
  setSharedWaiting(c4);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  ASSERT_EQ(d4top(d), c.rows ? 0 : r4eof);
  ASSERT_TRUE(peerRecreates(path, ended(c.after)));
  for (int i = c.rows + 1; i <= c.rows + 3; ++i) appendNumbered(d, i);
  ASSERT_EQ(d4lockAll(d), 0);
  EXPECT_EQ(d4reindex(d), 0) << c.what;
  ASSERT_EQ(d4unlock(d), 0);
  ASSERT_EQ(d4close(d), 0);
  expectTagsAgreeWithRecords(path, c);
}

INSTANTIATE_TEST_SUITE_P(
    Recreated, PeerTags,
    ::testing::Values(Case{"tags added", {kByKey, kByName}, {kByKey, kAmtKey, kByName, kOk}, kRows, "BY_NAME"},
                      Case{"tags dropped", {kByKey, kByName, kByAmt, kBig}, {kByKey, kBig}, kRows, "BY_AMT"},
                      Case{"tags replaced", {kByKey, kByName, kByAmt}, {kByKey, kOk, kAmtKey}, kRows, "BY_NAME"},
                      Case{"tags replaced, empty table", {kByKey, kByName}, {kByKey, kOk}, 0, "BY_NAME"},
                      Case{"only tags replaced", {kByName}, {kAmtKey}, kRows, "BY_NAME"}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) name += *p;
      return name;
    });

// A seek encodes its key by the tag's type as the file has it when the seek
// is made: another process may have rebuilt the tag with a key of another type.
TEST(PeerTagSeek, ASeekEncodesItsKeyByTheTagsTypeAsTheFileHasIt) {
  TempDir dir;
  const std::string path = dir.file("CLAIMS.DBF");
  {
    Context c4;
    DATA4 d = createClaims(c4, path);
    ASSERT_NE(d, 0u);
    for (int i = 1; i <= kRows; ++i) appendNumbered(d, i);
    ASSERT_EQ(d4close(d), 0);
  }
  Context c4;
  setSharedWaiting(c4);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  ASSERT_EQ(d4tagSelect(d, d4tag(d, "BY_KEY")), 0);
  ASSERT_EQ(d4seek(d, "K0007"), 0);
  std::vector<TAG4INFO> tags = claimsTags();
  tags[0].expression = "AMOUNT";
  ASSERT_TRUE(peerRecreates(path, tags));
  // Row 3's amount is 3 * 37 % 101 * 10 = 100, and no other row's.
  EXPECT_EQ(d4seek(d, "100"), 0) << code4errorCode(c4, 0);
  EXPECT_EQ(d4recNo(d), 3);
  EXPECT_EQ(d4seekDouble(d, 100.0), 0);
  EXPECT_EQ(d4recNo(d), 3);
  d4close(d);
}

// Another process recreates the production index over and over (the same
// tags, filled from the records) while this one seeks and walks through it
// without any lock of its own: each read meets the old index or the new
// one, whole, never one being written (no wrong key, no damaged page, no
// tag still empty).
TEST(PeerRecreate, AReaderMeetsTheOldIndexOrTheNewOneNeverOneHalfWritten) {
  TempDir dir;
  const std::string path = dir.file("CLAIMS.DBF");
  constexpr int kMany = 3000;
  {
    Context c4;
    DATA4 d = createClaims(c4, path);
    ASSERT_NE(d, 0u);
    for (int i = 1; i <= kMany; ++i) appendNumbered(d, i);
    ASSERT_EQ(d4close(d), 0);
  }
  const std::vector<TAG4INFO> tags = claimsTags();
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    CODE4 c4 = code4initP();
    setSharedWaiting(c4);
    DATA4 p = d4open(c4, path.c_str());
    bool ok = p != 0;
    for (int round = 0; ok && round < 25; ++round) {
      ok = d4lockAll(p) == 0 && i4create(p, nullptr, tags.data()) != 0 && d4unlock(p) == 0;
      usleep(2000);
    }
    ok = ok && d4close(p) == 0;
    code4initUndo(c4);
    _exit(ok ? 0 : 1);
  }
  Context c4;
  setSharedWaiting(c4);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  int step = 0;
  const auto pass = [&]() -> std::string {
    // Seeks land on their own rows; a walk meets every row once, in order.
    d4tagSelect(d, d4tag(d, "BY_KEY"));
    for (int i = 0; i < 20; ++i) {
      const int n = 1 + (step++ * 619) % kMany;
      const std::string key = numbered("K", n);
      const int rc = d4seek(d, key.c_str());
      if (rc != 0) return "seek of " + key + " gave " + std::to_string(rc);
      if (d4recNo(d) != n || trimmedField(d, "KEY") != key)
        return "seek of " + key + " landed on record " + std::to_string(d4recNo(d));
    }
    d4tagSelect(d, d4tag(d, "BY_NAME"));
    long rows = 0;
    std::string last;
    int rc = d4top(d);
    for (; rc == 0; rc = d4skip(d, 1), ++rows) {
      const std::string name = field(d, "NAME") + field(d, "KEY");
      if (name <= last) return "BY_NAME out of order at record " + std::to_string(d4recNo(d));
      last = name;
    }
    if (rc != r4eof) return "BY_NAME walk ended with " + std::to_string(rc);
    if (rows != kMany) return "BY_NAME walked " + std::to_string(rows) + " rows";
    return "";
  };
  int status = 0, passes = 0;
  EXPECT_EQ(readWhileChildRuns(writer, pass, &status, &passes), "");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GT(passes, 1);
  d4close(d);
}
