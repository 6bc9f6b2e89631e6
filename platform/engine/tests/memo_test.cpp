// Memo rewrites and d4memoCompress on shared tables: freed blocks, a header
// left by older writers, and readers that keep copies of records.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine4.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

const FIELD4INFO kFields[] = {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}, {nullptr, 0, 0, 0}};
const TAG4INFO kTags[] = {{"BY_NAME", "NAME", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};

std::string nameOf(long rec) { return "N" + std::to_string(1000 + rec); }
// 1 to 4 blocks, different for every row and version.
std::string noteOf(long rec, int version) {
  std::string text = "note " + std::to_string(rec) + "/" + std::to_string(version) + " ";
  text.resize(static_cast<std::size_t>(20 + (rec * 397 + version * 701) % 1900), static_cast<char>('a' + rec % 26));
  return text;
}

void setShared(CODE4 c4) {
  code4accessMode(c4, 0);
  code4lockAttempts(c4, -1);
  code4lockAttemptsSingle(c4, -1);
}

std::string memoOf(DATA4 d) {
  FIELD4 f = d4field(d, "NOTE");
  return std::string(f4memoStr(f), f4memoLen(f));
}

void put32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

}  // namespace

TEST(MemoCompress, ReadersKeepingRecordsSeeTheMovedMemos) {
  constexpr long kRows = 40;
  TempDir dir;
  const std::string path = dir.file("T.DBF");
  Context writer;
  setShared(writer);
  DATA4 w = d4create(writer, path.c_str(), kFields, kTags);
  ASSERT_NE(w, 0u);
  for (long rec = 1; rec <= kRows; ++rec) {
    ASSERT_EQ(d4appendStart(w, 0), 0);
    ASSERT_EQ(d4blank(w), 0);
    ASSERT_EQ(f4assign(d4field(w, "NAME"), nameOf(rec).c_str()), 0);
    ASSERT_EQ(f4memoAssign(d4field(w, "NOTE"), noteOf(rec, 0).c_str()), 0);
    ASSERT_EQ(d4append(w), 0);
    ASSERT_EQ(d4unlock(w), 0);
  }
  // Every third memo rewritten: holes the compress closes, so nearly every
  // memo moves.
  for (long rec = 1; rec <= kRows; rec += 3) {
    ASSERT_EQ(d4lock(w, rec), 0);
    ASSERT_EQ(d4go(w, rec), 0);
    ASSERT_EQ(f4memoAssign(d4field(w, "NOTE"), noteOf(rec, 1).c_str()), 0);
    ASSERT_EQ(d4flush(w), 0);
    ASSERT_EQ(d4unlock(w), 0);
  }
  auto expected = [](long rec) { return noteOf(rec, (rec - 1) % 3 == 0 ? 1 : 0); };

  // The reader's seeks keep the records they read.
  Context reader;
  setShared(reader);
  DATA4 r = d4open(reader, path.c_str());
  ASSERT_NE(r, 0u);
  d4tagSelect(r, d4tag(r, "BY_NAME"));
  for (long rec = 1; rec <= kRows; ++rec) {
    ASSERT_EQ(d4seek(r, nameOf(rec).c_str()), 0);
    ASSERT_EQ(memoOf(r), expected(rec));
  }
  const long long before = fileSize(dir.file("T.DBT"));
  ASSERT_EQ(d4lockFile(w), 0);
  ASSERT_EQ(d4memoCompress(w), 0);
  EXPECT_LT(fileSize(dir.file("T.DBT")), before);
  // Reads go on while the writer still holds the file, and after.
  for (bool locked : {true, false}) {
    if (!locked) {
      ASSERT_EQ(d4unlock(w), 0);
    }
    for (long rec = 1; rec <= kRows; ++rec) {
      ASSERT_EQ(d4seek(r, nameOf(rec).c_str()), 0) << rec;
      EXPECT_EQ(memoOf(r), expected(rec)) << "row " << rec << (locked ? ", file locked" : "");
    }
  }
  // The writer's own handle, and a clone, read the moved memos too.
  DATA4 clone = d4openClone(w);
  ASSERT_NE(clone, 0u);
  for (DATA4 d : {w, clone})
    for (long rec = 1; rec <= kRows; ++rec) {
      ASSERT_EQ(d4go(d, rec), 0);
      EXPECT_EQ(memoOf(d), expected(rec)) << "row " << rec;
    }
  d4close(clone);
}

TEST(MemoRewrite, AHeaderNamingNoFreeRunNeverHandsOutAMemoInUse) {
  // Header bytes 0-3 as older writers and other tools leave them: the end,
  // an end not brought up to date (a memo in use there), nothing, or a next
  // block past the end.
  struct Case {
    const char* what;
    int head;  // -1: the end, -2: past the end, else that block
  } cases[] = {{"the end", -1}, {"a memo in use", 1}, {"zero", 0}, {"past the end", -2}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.file("T.DBF");
    {
      Context c4;
      DATA4 d = d4create(c4, path.c_str(), kFields, kTags);
      ASSERT_NE(d, 0u);
      for (long rec = 1; rec <= 4; ++rec) {
        d4appendStart(d, 0);
        d4blank(d);
        f4assign(d4field(d, "NAME"), nameOf(rec).c_str());
        f4memoAssign(d4field(d, "NOTE"), noteOf(rec, 0).c_str());
        ASSERT_EQ(d4append(d), 0);
      }
      d4close(d);
    }
    const std::string dbt = dir.file("T.DBT");
    std::string bytes = readFile(dbt);
    const std::uint32_t end = static_cast<std::uint32_t>(bytes.size() / 512);
    const std::uint32_t head = c.head == -1 ? end : c.head == -2 ? end + 3 : static_cast<std::uint32_t>(c.head);
    put32(bytes, 0, head);
    writeFile(dbt, bytes);
    Context c4;
    setShared(c4);
    DATA4 d = d4open(c4, path.c_str());
    ASSERT_NE(d, 0u) << c.what;
    // Rewrites of every size: each must land where no other memo lies.
    for (int version = 1; version <= 3; ++version)
      for (long rec = 1; rec <= 4; ++rec) {
        ASSERT_EQ(d4lock(d, rec), 0);
        ASSERT_EQ(d4go(d, rec), 0);
        ASSERT_EQ(f4memoAssign(d4field(d, "NOTE"), noteOf(rec, version).c_str()), 0);
        ASSERT_EQ(d4flush(d), 0);
        ASSERT_EQ(d4unlock(d), 0);
      }
    for (long rec = 1; rec <= 4; ++rec) {
      ASSERT_EQ(d4go(d, rec), 0);
      EXPECT_EQ(memoOf(d), noteOf(rec, 3)) << c.what << ", row " << rec;
    }
    d4close(d);
    if (c.head == -2) {
      EXPECT_GT(fileSize(dbt), static_cast<long long>(head) * 512) << "appends start at the next block another tool named";
    }
  }
}

TEST(MemoRewrite, ARecordReadBeforeAnotherHandlesRewriteNeverReachesTheFreedBlocks) {
  // Handle a reads row 1; through another context row 1's memo is rewritten
  // (its blocks freed) and row 2's then takes those blocks. Whatever a does
  // with its copy of row 1 next must not reach row 2's text.
  struct Case {
    const char* what;
    bool write;  // a locks row 1 and writes a name; else it reads the memo
  } cases[] = {{"the memo read", false}, {"another field written", true}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.file("T.DBF");
    Context other;
    setShared(other);
    DATA4 o = d4create(other, path.c_str(), kFields, kTags);
    ASSERT_NE(o, 0u);
    for (long rec = 1; rec <= 2; ++rec) {
      ASSERT_EQ(d4appendStart(o, 0), 0);
      ASSERT_EQ(d4blank(o), 0);
      ASSERT_EQ(f4assign(d4field(o, "NAME"), nameOf(rec).c_str()), 0);
      ASSERT_EQ(f4memoAssign(d4field(o, "NOTE"), ("old " + std::to_string(rec)).c_str()), 0);
      ASSERT_EQ(d4append(o), 0);
      ASSERT_EQ(d4unlock(o), 0);
    }
    Context mine;
    setShared(mine);
    DATA4 a = d4open(mine, path.c_str());
    ASSERT_NE(a, 0u);
    ASSERT_EQ(d4go(a, 1), 0);
    for (long rec = 1; rec <= 2; ++rec) {
      ASSERT_EQ(d4lock(o, rec), 0);
      ASSERT_EQ(d4go(o, rec), 0);
      ASSERT_EQ(f4memoAssign(d4field(o, "NOTE"), ("new " + std::to_string(rec)).c_str()), 0);
      ASSERT_EQ(d4flush(o), 0);
      ASSERT_EQ(d4unlock(o), 0);
    }
    if (c.write) {
      ASSERT_EQ(d4lock(a, 1), 0);
      ASSERT_EQ(f4assign(d4field(a, "NAME"), "RENAMED"), 0);
      ASSERT_EQ(d4flush(a), 0);
      ASSERT_EQ(d4unlock(a), 0);
      ASSERT_EQ(d4go(o, 1), 0);
      EXPECT_STREQ(f4str(d4field(o, "NAME")), "RENAMED   ") << c.what;
      EXPECT_EQ(memoOf(o), "new 1") << c.what << ": the memo a did not change stays as the file has it";
      ASSERT_EQ(d4go(o, 2), 0);
      EXPECT_EQ(memoOf(o), "new 2") << c.what;
    } else {
      EXPECT_EQ(memoOf(a), "new 1") << c.what;
    }
  }
}

TEST(MemoCompress, AReaderKeepingCopiesSeesTheMemosAnotherProcessMoved) {
  constexpr long kRows = 30;
  TempDir dir;
  const std::string path = dir.file("T.DBF");
  {
    Context c4;
    DATA4 d = d4create(c4, path.c_str(), kFields, kTags);
    ASSERT_NE(d, 0u);
    for (long rec = 1; rec <= kRows; ++rec) {
      ASSERT_EQ(d4appendStart(d, 0), 0);
      ASSERT_EQ(d4blank(d), 0);
      ASSERT_EQ(f4assign(d4field(d, "NAME"), nameOf(rec).c_str()), 0);
      ASSERT_EQ(f4memoAssign(d4field(d, "NOTE"), noteOf(rec, 0).c_str()), 0);
      ASSERT_EQ(d4append(d), 0);
    }
    d4close(d);
  }
  Context reader;
  setShared(reader);
  DATA4 r = d4open(reader, path.c_str());
  ASSERT_NE(r, 0u);
  d4tagSelect(r, d4tag(r, "BY_NAME"));
  // Seeks often enough that the rows are read from kept copies.
  for (int pass = 0; pass < 20; ++pass)
    for (long rec = 1; rec <= kRows; ++rec) ASSERT_EQ(d4seek(r, nameOf(rec).c_str()), 0);
  // Another process rewrites every other memo (holes below the rest) and
  // compresses, so nearly every memo moves.
  ASSERT_TRUE(inChildProcess([&](CODE4 c4) {
    DATA4 w = d4open(c4, path.c_str());
    if (!w || d4lockFile(w) != 0) return false;
    for (long rec = 1; rec <= kRows; rec += 2)
      if (d4go(w, rec) != 0 || f4memoAssign(d4field(w, "NOTE"), noteOf(rec, 1).c_str()) != 0 || d4flush(w) != 0)
        return false;
    return d4memoCompress(w) == 0 && d4close(w) == 0;
  }));
  for (long rec = 1; rec <= kRows; ++rec) {
    ASSERT_EQ(d4seek(r, nameOf(rec).c_str()), 0) << rec;
    EXPECT_EQ(memoOf(r), noteOf(rec, rec % 2 == 1 ? 1 : 0)) << "row " << rec;
  }
}

// Under its file lock a writer keeps the memo file's end and free chain as
// it found them: another process writing between two windows (in a window
// of its own, or row by row) must still find its memos intact afterwards,
// and the first writer's texts too.
TEST(MemoWindows, WritersTakingTurnsKeepEveryMemo) {
  TempDir dir;
  const std::string path = dir.file("T.DBF");
  Context c4;
  setShared(c4);
  DATA4 d = d4create(c4, path.c_str(), kFields, kTags);
  ASSERT_NE(d, 0u);
  ASSERT_EQ(d4unlock(d), 0);
  std::vector<std::string> expected;  // by record, from 1
  // Appends rows and rewrites the memo of an earlier one (its blocks freed
  // for later writes), under the file lock or row by row; t 0 only keeps
  // the books of a turn another process took.
  auto turn = [&](DATA4 t, bool window, int version) {
    if (t && window && d4lockAll(t) != 0) return false;
    for (int i = 0; i < 6; ++i) {
      const long rec = static_cast<long>(expected.size()) + 1;
      if (t && (d4appendStart(t, 0) != 0 || d4blank(t) != 0 || f4assign(d4field(t, "NAME"), nameOf(rec).c_str()) != 0 ||
                f4memoAssign(d4field(t, "NOTE"), noteOf(rec, version).c_str()) != 0 || d4append(t) != 0))
        return false;
      if (t && !window && d4unlock(t) != 0) return false;
      expected.push_back(noteOf(rec, version));
    }
    const long old = 1 + version % static_cast<long>(expected.size());
    if (t && (!window && d4lock(t, old) != 0))
      return false;
    if (t && (d4go(t, old) != 0 || f4memoAssign(d4field(t, "NOTE"), noteOf(old, version).c_str()) != 0 ||
              d4flush(t) != 0 || d4unlock(t) != 0))
      return false;
    expected[static_cast<std::size_t>(old - 1)] = noteOf(old, version);
    return true;
  };
  ASSERT_TRUE(turn(d, true, 1));
  for (int version = 2; version <= 5; ++version) {
    const bool childWindow = version % 2 == 0;
    ASSERT_TRUE(inChildProcess([&](CODE4 child) {
      DATA4 o = d4open(child, path.c_str());
      return o != 0 && turn(o, childWindow, version * 10) && d4close(o) == 0;
    })) << "child's turn " << version;
    turn(0, childWindow, version * 10);
    ASSERT_TRUE(turn(d, true, version)) << "turn " << version;
  }
  for (long rec = 1; rec <= static_cast<long>(expected.size()); ++rec) {
    ASSERT_EQ(d4go(d, rec), 0);
    EXPECT_EQ(memoOf(d), expected[static_cast<std::size_t>(rec - 1)]) << "record " << rec;
  }
  d4close(d);
}
