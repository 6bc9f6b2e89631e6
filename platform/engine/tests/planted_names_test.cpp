// What another user of a shared folder may plant at a name the engine
// creates or opens: a table made over it (safety off, as the program runs)
// replaces the plant and never writes through it, a memo compress never
// hands its memo texts to a file planted beside the memo file, and an open
// of a table whose file, memo file or index is a plant ends at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine4.h"
#include "platform/engine/tests/test_support.h"
#include "platform/testing/planted_files.h"

using namespace enginetest;
using platform::testing::Plant;

namespace {

bool regularFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TEST(PlantedNames, ATableMadeOverAPlantReplacesItAndNeverWritesThroughIt) {
  for (const char* file : {"T.DBF", "T.DBT", "T.MDX"}) {
    for (const Plant plant : platform::testing::kAllPlants) {
      SCOPED_TRACE(std::string(file) + " " + std::string(platform::testing::PlantName(plant)));
      TempDir dir;
      platform::testing::Outside outside(dir.path() + "/../" + std::filesystem::path(dir.path()).filename().string() +
                                         "_outside/");
      platform::testing::PlantAt(dir.file(file), plant, outside);
      const auto made = platform::testing::RunWithDeadline([&] {
        Context c4;
        code4safety(c4, 0);
        const FIELD4INFO fields[] = {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}, {nullptr, 0, 0, 0}};
        const TAG4INFO tags[] = {{"NAME", "NAME", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
        DATA4 d = d4create(c4, dir.file("T").c_str(), fields, tags);
        if (d == 0) return 1;
        if (d4appendStart(d, 0) != 0 || f4assign(d4field(d, "NAME"), "KEPT") != 0 ||
            f4memoAssign(d4field(d, "NOTE"), "memo text of the table") != 0 || d4append(d) != 0)
          return 2;
        return d4close(d) == 0 ? 0 : 3;
      });
      ASSERT_TRUE(made.has_value()) << "the create did not end";
      EXPECT_EQ(*made, 0);
      EXPECT_TRUE(outside.Unchanged());
      for (const char* own : {"T.DBF", "T.DBT", "T.MDX"}) EXPECT_TRUE(regularFile(dir.file(own))) << own;
      std::filesystem::remove_all(outside.folder());
    }
  }
}

// A table whose memo file is of dBASE III (version 0x83), as data copied
// from elsewhere: its compress rewrites the memos into a new file.
TEST(PlantedNames, AMemoCompressNeverWritesItsTextsIntoAPlantBesideTheMemoFile) {
  for (const Plant plant : platform::testing::kAllPlants) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    TempDir dir;
    platform::testing::Outside outside(dir.path() + "_outside/");
    {
      Context c4;
      DATA4 d = createSample(c4, dir.file("T"), true);
      ASSERT_NE(d, 0u);
      ASSERT_EQ(d4appendStart(d, 0), 0);
      ASSERT_EQ(d4blank(d), 0);
      ASSERT_EQ(d4append(d), 0);
      ASSERT_EQ(d4close(d), 0);
    }
    // The row's memo in block 1 of a dBASE III memo file.
    std::string dbf = readFile(dir.file("T.DBF"));
    dbf[0] = static_cast<char>(0x83);
    const std::size_t headerLength = static_cast<unsigned char>(dbf[8]) | (static_cast<unsigned char>(dbf[9]) << 8);
    std::memcpy(&dbf[headerLength + 1 + 10 + 10 + 8 + 1], "         1", 10);
    writeFile(dir.file("T.DBF"), dbf);
    std::string dbt(1024, '\0');
    dbt[0] = 2;
    const std::string memo = "memo text that stays in the table\x1a\x1a";
    dbt.replace(512, memo.size(), memo);
    writeFile(dir.file("T.DBT"), dbt);
    platform::testing::PlantAt(dir.file("T.DBT.TMP"), plant, outside);
    const auto compressed = platform::testing::RunWithDeadline([&] {
      Context c4;
      code4accessMode(c4, 1);
      DATA4 d = d4open(c4, dir.file("T").c_str());
      if (d == 0) return 1;
      if (d4memoCompress(d) != 0 || d4top(d) != 0) return 2;
      const std::string text(f4memoStr(d4field(d, "NOTE")), f4memoLen(d4field(d, "NOTE")));
      if (text != "memo text that stays in the table") return 3;
      return d4close(d) == 0 ? 0 : 4;
    });
    ASSERT_TRUE(compressed.has_value()) << "the compress did not end";
    EXPECT_EQ(*compressed, 0);
    EXPECT_TRUE(outside.Unchanged());
    std::filesystem::remove_all(outside.folder());
  }
}

// A FIFO or a link to a FIFO or to /dev/zero at the name of a table's file,
// memo file or index: the open is refused at once, shared or exclusive,
// read-write or read-only, the FIFO another user's (readable only) or one
// the program may write. A link to a regular file is followed (a site may
// keep its tables so) and, here, refused as a damaged file, never written.
TEST(PlantedNames, AnOpenOfATableWhoseFileIsAPlantIsRefusedAtOnce) {
  struct Mode {
    const char* name;
    int exclusive, readOnly;
    bool anotherUsersFifo;
  };
  const Mode modes[] = {{"shared", 0, 0, false},
                        {"shared, another user's FIFO", 0, 0, true},
                        {"read-only", 0, 1, false},
                        {"exclusive, another user's FIFO", 1, 0, true}};
  for (const char* file : {"T.DBF", "T.DBT", "T.MDX"}) {
    for (const Plant plant : platform::testing::kAllPlants) {
      for (const Mode& mode : modes) {
        SCOPED_TRACE(std::string(file) + " " + std::string(platform::testing::PlantName(plant)) + " " + mode.name);
        TempDir dir;
        platform::testing::Outside outside(dir.path() + "_outside/");
        {
          Context c4;
          const FIELD4INFO fields[] = {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}, {nullptr, 0, 0, 0}};
          const TAG4INFO tags[] = {{"NAME", "NAME", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
          DATA4 d = d4create(c4, dir.file("T").c_str(), fields, tags);
          ASSERT_NE(d, 0u);
          ASSERT_EQ(d4close(d), 0);
        }
        platform::testing::PlantAt(dir.file(file), plant, outside);
        const bool fifo = plant == Plant::fifo || plant == Plant::linkToFifo;
        if (mode.anotherUsersFifo && fifo) platform::testing::MakePlantedFifoReadOnly(dir.file(file));
        const auto opened = platform::testing::RunWithDeadline(
            [&] {
              platform::testing::HonourFileModes();
              Context c4;
              code4accessMode(c4, mode.exclusive);
              code4readOnly(c4, mode.readOnly);
              DATA4 d = d4open(c4, dir.file("T").c_str());
              if (d == 0) return code4errorCode(c4, 0) < 0 ? 0 : 1;
              const int written = mode.readOnly ? 0 : d4appendStart(d, 0) == 0 && d4append(d) == 0 ? 2 : 0;
              return d4close(d) == 0 ? written + 3 : 1;
            },
            std::chrono::seconds(5));
        EXPECT_TRUE(opened.has_value()) << "the open did not end";
        if (opened && plant == Plant::linkOut)
          EXPECT_TRUE(*opened == 0 || *opened == 3) << *opened;
        else if (opened)
          EXPECT_EQ(*opened, 0) << "the open was not refused";
        EXPECT_TRUE(outside.Unchanged());
        std::filesystem::remove_all(outside.folder());
      }
    }
  }
}

// The engine's error logs lie in the program folder: a plant at a log's
// name is neither written through nor waited on, when the log is named
// (emptied or kept) nor when a failure adds its line.
TEST(PlantedNames, AnErrorLineIsNeverWrittenThroughAPlantAtTheLogsName) {
  for (const Plant plant : platform::testing::kAllPlants) {
    for (const int overwrite : {0, 1}) {
      SCOPED_TRACE(std::string(platform::testing::PlantName(plant)) + (overwrite ? ", emptied" : ""));
      TempDir dir;
      platform::testing::Outside outside(dir.path() + "_outside/");
      const std::string log = dir.file("errorlog.txt");
      platform::testing::PlantAt(log, plant, outside);
      const auto ended = platform::testing::RunWithDeadline(
          [&] {
            Context c4;
            const int named = error4file(c4, log.c_str(), overwrite);
            error4fileAlso(c4, log.c_str());
            return d4open(c4, dir.file("MISSING").c_str()) == 0 && (overwrite ? named < 0 : named == 0) ? 0 : 1;
          },
          std::chrono::seconds(5));
      EXPECT_TRUE(ended.has_value()) << "the failure did not end";
      if (ended) EXPECT_EQ(*ended, 0);
      EXPECT_TRUE(outside.Unchanged());
      std::filesystem::remove_all(outside.folder());
    }
  }
}

// A regular log gets the failure's line, and is emptied when so named.
TEST(PlantedNames, TheErrorLogOfTheProgramFolderGetsEachFailuresLine) {
  TempDir dir;
  const std::string log = dir.file("errorlog.txt");
  writeFile(log, "older line\r\n");
  Context c4;
  ASSERT_EQ(error4file(c4, log.c_str(), 0), 0);
  EXPECT_EQ(d4open(c4, dir.file("MISSING").c_str()), 0u);
  EXPECT_EQ(readFile(log).rfind("older line\r\n-60 ", 0), 0u) << readFile(log);
  code4errorCode(c4, 0);
  ASSERT_EQ(error4file(c4, log.c_str(), 1), 0);
  EXPECT_EQ(readFile(log), "");
}

}  // namespace
