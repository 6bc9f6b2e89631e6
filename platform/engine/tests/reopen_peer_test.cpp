// A shared table closed and opened again while another process changes it:
// what the last close kept for the next open (the index file's tags with
// their parsed keys) never stands in for what changed, whether the change
// came before the new open or between it and the first read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine4.h"
#include "platform/engine/tests/index_support.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

constexpr int kRows = 50;

bool appendRow(DATA4 d, const std::string& key, const std::string& name) {
  return d4appendStart(d, 0) == 0 && d4blank(d) == 0 && f4assign(d4field(d, "KEY"), key.c_str()) == 0 &&
         f4assign(d4field(d, "NAME"), name.c_str()) == 0 && d4append(d) == 0;
}

std::string layoutOf(DATA4 d) {
  unsigned len = 0;
  const char* bytes = d4layout(d, &len);
  return bytes ? std::string(bytes, len) : std::string();
}

enum class Peer { Rewrite, Append, Pack, Zap, Reindex, OtherTagKey, OtherTagFilter, OtherStructure };
enum class When { BeforeOpen, AfterOpen };

struct Case {
  Peer peer;
  When when;
  const char* tagSought;  // what BY_KEY indexes afterwards: KEY, or NAME after OtherTagKey
};

bool change(CODE4 other, const std::string& path, Peer peer) {
  if (peer == Peer::OtherStructure) {
    code4safety(other, 0);
    code4accessMode(other, 1);
    const FIELD4INFO fields[] = {
        {"EXTRA", 'C', 5, 0}, {"KEY", 'C', 10, 0}, {"NAME", 'C', 20, 0}, {nullptr, 0, 0, 0}};
    const TAG4INFO tags[] = {{"BY_KEY", "KEY", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    DATA4 p = d4create(other, path.c_str(), fields, tags);
    bool ok = p != 0;
    for (int i = 1; ok && i <= 10; ++i) ok = appendRow(p, numbered("R", i), numbered("N", i));
    return ok && d4close(p) == 0;
  }
  DATA4 p = d4open(other, path.c_str());
  bool ok = p != 0 && d4lockAll(p) == 0;
  switch (peer) {
    case Peer::Rewrite:
      ok = ok && d4go(p, 7) == 0 && f4assign(d4field(p, "KEY"), "ZZZ") == 0 && d4flush(p) == 0;
      break;
    case Peer::Append:
      ok = ok && appendRow(p, numbered("K", kRows + 1), numbered("N", kRows + 1));
      break;
    case Peer::Pack:
      for (int rec = 1; ok && rec <= kRows; rec += 2) ok = d4go(p, rec) == 0 && d4delete(p) == 0;
      ok = ok && d4pack(p) == 0;
      break;
    case Peer::Zap:
      ok = ok && d4zap(p, 1, 1000000) == 0;
      break;
    case Peer::Reindex:
      ok = ok && d4reindex(p) == 0;
      break;
    case Peer::OtherTagKey:
    case Peer::OtherTagFilter: {
      // Every tag as it was but BY_KEY, which takes another key or a filter.
      std::vector<TAG4INFO> tags = claimsTags();
      if (peer == Peer::OtherTagKey)
        tags[0].expression = "NAME";
      else
        tags[0].filter = "NAME <> \"NEWNAME\"";
      ok = ok && i4create(p, nullptr, tags.data()) != 0;
      break;
    }
    case Peer::OtherStructure:
      break;
  }
  return ok && d4unlock(p) == 0 && d4close(p) == 0;
}

// CLAIMS.DBF of dir with rows K0001/N0001...; its path.
std::string makeClaims(const TempDir& dir, int rows) {
  Context c4;
  DATA4 d = createClaims(c4, dir.file("CLAIMS"));
  EXPECT_NE(d, 0u);
  for (int i = 1; i <= rows; ++i) EXPECT_TRUE(appendRow(d, numbered("K", i), numbered("N", i)));
  d4close(d);
  return dir.file("CLAIMS") + ".DBF";
}

// The record BY_KEY finds for key, 0 when none.
long found(DATA4 d, const std::string& key) {
  d4tagSelect(d, d4tag(d, "BY_KEY"));
  return d4seek(d, key.c_str()) == 0 ? d4recNo(d) : 0;
}

class Reopen : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(Reopen, WhatTheLastCloseKeptNeverStandsInForAnotherProcesssChange) {
  const Case c = GetParam();
  TempDir dir;
  const std::string path = makeClaims(dir, kRows);
  Context c4;
  setSharedWaiting(c4);
  DATA4 d = d4open(c4, path.c_str());  // its close keeps the tags for the next open
  ASSERT_NE(d, 0u);
  ASSERT_EQ(found(d, "K0007"), 7);
  const std::string layoutBefore = layoutOf(d);
  ASSERT_EQ(d4close(d), 0);

  const auto peerChanges = [&] { return inChildProcess([&](CODE4 other) { return change(other, path, c.peer); }); };
  if (c.when == When::BeforeOpen) {
    ASSERT_TRUE(peerChanges());
  }
  d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  if (c.when == When::AfterOpen) {
    ASSERT_TRUE(peerChanges());
  }

  const bool byName = std::string(c.tagSought) == "NAME";
  switch (c.peer) {
    case Peer::Rewrite:
      EXPECT_EQ(found(d, "ZZZ"), 7);
      EXPECT_EQ(found(d, "K0007"), 0);
      break;
    case Peer::Append:
      EXPECT_EQ(found(d, numbered("K", kRows + 1)), kRows + 1);
      break;
    case Peer::Pack:
      EXPECT_EQ(found(d, "K0008"), 4);
      EXPECT_EQ(d4recCountDo(d), kRows / 2);
      break;
    case Peer::Zap:
      EXPECT_EQ(found(d, "K0008"), 0);
      EXPECT_EQ(d4recCountDo(d), 0);
      break;
    case Peer::Reindex:
      EXPECT_EQ(found(d, "K0008"), 8);
      break;
    case Peer::OtherTagKey:
      EXPECT_EQ(found(d, "N0007"), 7);
      break;
    case Peer::OtherTagFilter:
      EXPECT_EQ(found(d, "K0007"), 7);
      break;
    case Peer::OtherStructure:
      EXPECT_EQ(found(d, "R0003"), 3);
      EXPECT_EQ(trimmedField(d, "NAME"), "N0003");
      break;
  }
  code4errorCode(c4, 0);
  EXPECT_EQ(layoutOf(d) == layoutBefore, c.peer != Peer::OtherStructure);
  // Every field's handle in order, as d4fieldJ gives them.
  std::vector<FIELD4> handles(static_cast<std::size_t>(d4numFields(d)) + 2, 0);
  ASSERT_EQ(d4fieldHandles(d, handles.data(), static_cast<int>(handles.size())), d4numFields(d));
  for (int j = 1; j <= d4numFields(d); ++j) EXPECT_EQ(handles[static_cast<std::size_t>(j - 1)], d4fieldJ(d, j));

  // A row written through this handle is keyed by the tag's key as the file
  // has it now, from the fields where they are now.
  ASSERT_TRUE(appendRow(d, "NEWKEY", "NEWNAME")) << code4errorCode(c4, 0);
  const long rec = d4recNo(d);
  EXPECT_EQ(found(d, byName ? "NEWNAME" : "NEWKEY"), c.peer == Peer::OtherTagFilter ? 0 : rec);
  ASSERT_EQ(d4go(d, rec), 0);
  EXPECT_EQ(trimmedField(d, "KEY"), "NEWKEY");
  EXPECT_EQ(trimmedField(d, "NAME"), "NEWNAME");
  EXPECT_EQ(d4close(d), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Reopen,
    ::testing::Values(Case{Peer::Rewrite, When::BeforeOpen, "KEY"}, Case{Peer::Rewrite, When::AfterOpen, "KEY"},
                      Case{Peer::Append, When::BeforeOpen, "KEY"}, Case{Peer::Append, When::AfterOpen, "KEY"},
                      Case{Peer::Pack, When::BeforeOpen, "KEY"}, Case{Peer::Pack, When::AfterOpen, "KEY"},
                      Case{Peer::Zap, When::BeforeOpen, "KEY"}, Case{Peer::Zap, When::AfterOpen, "KEY"},
                      Case{Peer::Reindex, When::BeforeOpen, "KEY"}, Case{Peer::Reindex, When::AfterOpen, "KEY"},
                      Case{Peer::OtherTagKey, When::BeforeOpen, "NAME"},
                      Case{Peer::OtherTagKey, When::AfterOpen, "NAME"},
                      Case{Peer::OtherTagFilter, When::BeforeOpen, "KEY"},
                      Case{Peer::OtherTagFilter, When::AfterOpen, "KEY"},
                      Case{Peer::OtherStructure, When::BeforeOpen, "KEY"}));

// A shared table whose memo file an earlier open found sound, unchanged
// since, opens it at the first memo use; another process's change between
// the table's open and that use is what that use sees. A memo file gone or
// replaced by another table's by then is an error, never another file's memo.
namespace {

enum class MemoPeer { None, Rewrite, Append, Pack, Compress, Removed, Replaced };

class LaterMemo : public ::testing::TestWithParam<MemoPeer> {};

bool withMemo(DATA4 d, long rec, const char* text) {
  return d4go(d, rec) == 0 && f4memoAssign(d4field(d, "NOTE"), text) == 0 && d4flush(d) == 0;
}

std::string memoOf(DATA4 d, long rec) {
  if (d4go(d, rec) != 0) return "(no row)";
  const char* text = f4memoStr(d4field(d, "NOTE"));
  return text ? text : "";
}

}  // namespace

TEST_P(LaterMemo, TheFirstMemoUseSeesTheFileAsItIsThenOrFails) {
  const MemoPeer peer = GetParam();
  TempDir dir;
  const std::string path = makeClaims(dir, 4);
  {
    Context c4;
    DATA4 d = d4open(c4, path.c_str());
    ASSERT_NE(d, 0u);
    for (long rec = 1; rec <= 4; ++rec) ASSERT_TRUE(withMemo(d, rec, numbered("memo ", static_cast<int>(rec)).c_str()));
    d4close(d);
  }
  if (peer == MemoPeer::Replaced) {
    Context c4;
    DATA4 d = createClaims(c4, dir.file("OTHER"));
    ASSERT_NE(d, 0u);
    ASSERT_TRUE(appendRow(d, "X", "Y"));
    ASSERT_TRUE(withMemo(d, 1, "another table's memo, long enough to fill more than one block of it"));
    d4close(d);
  }
  // The memo file's times settle, so that the next open finds it sound.
  ::usleep(200 * 1000);
  Context c4;
  setSharedWaiting(c4);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  EXPECT_EQ(memoOf(d, 2), "memo 0002");
  ASSERT_EQ(d4close(d), 0);

  d = d4open(c4, path.c_str());  // the memo file waits for its first use
  ASSERT_NE(d, 0u);
  ASSERT_TRUE(inChildProcess([&](CODE4 other) {
    if (peer == MemoPeer::Removed) return std::remove(dir.file("CLAIMS.DBT").c_str()) == 0;
    if (peer == MemoPeer::Replaced)
      return std::rename(dir.file("OTHER.DBT").c_str(), dir.file("CLAIMS.DBT").c_str()) == 0;
    DATA4 p = d4open(other, path.c_str());
    bool ok = p != 0 && d4lockAll(p) == 0;
    switch (peer) {
      case MemoPeer::Rewrite:
        ok = ok && withMemo(p, 2, "rewritten, and longer than one block of the memo file so that it moves: "
                                  "0123456789012345678901234567890123456789012345678901234567890123456789"
                                  "0123456789012345678901234567890123456789012345678901234567890123456789"
                                  "0123456789012345678901234567890123456789012345678901234567890123456789"
                                  "0123456789012345678901234567890123456789012345678901234567890123456789"
                                  "0123456789012345678901234567890123456789012345678901234567890123456789");
        break;
      case MemoPeer::Append:
        ok = ok && appendRow(p, "K0005", "N0005") && withMemo(p, 5, "memo 0005");
        break;
      case MemoPeer::Pack:
        ok = ok && d4go(p, 1) == 0 && d4delete(p) == 0 && d4pack(p) == 0;
        break;
      case MemoPeer::Compress:
        ok = ok && withMemo(p, 1, "") && d4memoCompress(p) == 0;
        break;
      default:
        break;
    }
    return ok && d4unlock(p) == 0 && d4close(p) == 0;
  }));
  d4refresh(d);
  switch (peer) {
    case MemoPeer::None:
      ASSERT_TRUE(withMemo(d, 3, "ours"));  // a write as the first use
      EXPECT_EQ(memoOf(d, 3), "ours");
      EXPECT_EQ(memoOf(d, 2), "memo 0002");
      break;
    case MemoPeer::Rewrite:
      EXPECT_EQ(memoOf(d, 2).substr(0, 10), "rewritten,");
      EXPECT_EQ(memoOf(d, 3), "memo 0003");
      break;
    case MemoPeer::Append:
      EXPECT_EQ(memoOf(d, 5), "memo 0005");
      break;
    case MemoPeer::Pack:
      EXPECT_EQ(memoOf(d, 1), "memo 0002");
      break;
    case MemoPeer::Compress:
      EXPECT_EQ(memoOf(d, 1), "");
      EXPECT_EQ(memoOf(d, 4), "memo 0004");
      break;
    case MemoPeer::Removed:
    case MemoPeer::Replaced:
      code4errorCode(c4, 0);
      EXPECT_EQ(memoOf(d, 2), "");
      EXPECT_EQ(code4errorCode(c4, 0), e4memoFile);
      break;
  }
  d4close(d);
  if (peer == MemoPeer::Removed) {
    // And an open without the file fails as it always did.
    EXPECT_EQ(d4open(c4, path.c_str()), 0u);
    EXPECT_EQ(code4errorCode(c4, 0), e4memoFile);
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, LaterMemo,
                         ::testing::Values(MemoPeer::None, MemoPeer::Rewrite, MemoPeer::Append, MemoPeer::Pack,
                                           MemoPeer::Compress, MemoPeer::Removed, MemoPeer::Replaced));
