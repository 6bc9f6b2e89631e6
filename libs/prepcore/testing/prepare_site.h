// A prepare library's site in a scratch folder: every table its run opens,
// made from the structure dictionary, the LOB list, a main program with a
// version, and the library loaded as the program loads it. Each library's
// fixture adds its own rows, process table layout and file checks.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/prepare_records.h"
#include "libs/prepcore/prepare_table.h"
#include "libs/prepcore/testing/table_fixture.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/safefile/safe_file.h"
#include "platform/testing/child_starter.h"
#include "platform/testing/test_paths.h"

namespace prepcore::testing {

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The lines of a flat file without their line ends.
inline std::vector<std::string> fileLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

using FieldValues = std::vector<std::pair<const char*, std::string>>;

using PrepareExport = std::int32_t(common::TPrepareClaimsRequest*, common::TPrepareStatusCallback, void*);
using BuildName = std::int32_t(common::TPrepareBuildFileNameRequest*);
using Message = const char*(std::int32_t);

// What tells one library's site from the other's.
struct PrepareSiteKind {
  const char* library;        // as the program names it
  const char* libraryFolder;  // below the program folder
  const char* prepareExport;
  std::span<const char* const> tables;
  const char* logTable;
  const char* lobFile;
  const char* lobLines;
  const char* processTable;
  const char* outputName;  // written to the server folder
};

// One SUBMIT row; fields the row sets besides the usual ones.
struct SubmitFields {
  std::string type, lob, payer, inter, ansiVersion, id;
  std::vector<std::pair<const char*, const char*>> fields;
  bool deleted = false;
};

class PrepareSite : public ::testing::Test {
 public:
  explicit PrepareSite(const PrepareSiteKind& kind) : siteKind_(kind) {}

  void SetUp() override {
    std::string error;
    library_ =
        platform::DynamicLibrary::load(kestr::testing::kBinFolder, siteKind_.library, siteKind_.libraryFolder, error);
    ASSERT_TRUE(library_.isLoaded()) << error;
    prepare_ = library_.function<PrepareExport>(siteKind_.prepareExport, error);
    buildName_ = library_.function<BuildName>("PrepareBuildFileName", error);
    message_ = library_.function<Message>("GetPrepareStatusMessage", error);
    ASSERT_TRUE(prepare_ && buildName_ && message_);

    session_ = code4initP();
    code4lockAttempts(session_, 1);
    std::filesystem::create_directory(server());
    std::filesystem::create_directory(install());
    for (const char* name : siteKind_.tables) {
      const DATA4 d = CreateDictionaryTable(session_, data(), name);
      ASSERT_NE(d, 0u) << name;
      d4close(d);
    }
    d4close(CreateDictionaryTable(session_, data(), siteKind_.logTable));
    writeFile(data() + siteKind_.lobFile, siteKind_.lobLines);
    writeFile(install() + "KESTR32", "program KESTR-FILE-VERSION=4.1.0.7 end");

    std::memset(&request_, 0, sizeof request_);
    request_.Head.DataDir.Set(data());
    request_.Head.ServerDir.Set(server());
    request_.Head.InstallDir.Set(install());
    request_.Head.CodeBaseHandle = static_cast<std::int32_t>(session_);
    request_.RunDateTime = 46000.5;
    request_.ProcessTableName.Set(siteKind_.processTable);
    request_.OutputFileName.Set(siteKind_.outputName);
    request_.OutputFormat = 'E';
    request_.SerialNumber = std::int32_t{100};
    request_.FirstSerialNumber = std::int32_t{-7};
  }
  void TearDown() override { code4initUndo(session_); }

  // A fresh site for the next case of a table.
  void Fresh() {
    TearDown();
    folder_.emplace();
    SetUp();
  }

  std::string data() const { return folder_->path(); }
  std::string server() const { return folder_->path() + "server/"; }
  std::string install() const { return folder_->path() + "install/"; }
  std::string outputPath() const { return server() + siteKind_.outputName; }

  DATA4 openTable(const char* name) { return d4open(session_, (data() + name).c_str()); }

  // One row of a table, the named fields set (numbers and dates from text).
  void appendRow(const char* table, const FieldValues& values) {
    const DATA4 d = openTable(table);
    ASSERT_NE(d, 0u) << table;
    d4appendStart(d, 0);
    d4blank(d);
    for (const auto& [field, value] : values) {
      const FIELD4 f = d4field(d, field);
      ASSERT_NE(f, 0u) << table << "." << field;
      f4assign(f, value.c_str());
    }
    ASSERT_EQ(d4append(d), 0);
    d4close(d);
  }

  void addSubmitRow(const SubmitFields& s) {
    const DATA4 d = openTable("SUBMIT");
    d4appendStart(d, 0);
    d4blank(d);
    f4assign(d4field(d, "S_TYPE"), s.type.c_str());
    f4assign(d4field(d, "S_LOB"), s.lob.c_str());
    f4assign(d4field(d, "S_PAYID"), s.payer.c_str());
    f4assign(d4field(d, "S_INTER"), s.inter.c_str());
    f4assign(d4field(d, "S_ANSIVER"), s.ansiVersion.c_str());
    f4assign(d4field(d, "S_ID"), s.id.c_str());
    for (const auto& [field, value] : s.fields) f4assign(d4field(d, field), value);
    ASSERT_EQ(d4append(d), 0);
    if (s.deleted) d4delete(d);
    d4close(d);
  }

  void clearSubmit() {
    const DATA4 d = openTable("SUBMIT");
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1)) d4delete(d);
    d4close(d);
  }

  // One field of the process row with that PCN, trimmed.
  std::string rowField(const std::string& pcn, const char* field) {
    const DATA4 d = openTable(siteKind_.processTable);
    std::string value = "(no row)";
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1))
      if (GetFieldText(d4field(d, "C_PCN")) == pcn) value = GetFieldText(d4field(d, field));
    d4close(d);
    return value;
  }

  // The library's run in a child killed (SIGKILL) as it reports its
  // `claims`-th prepared claim; the temporaries of the output file it
  // left. False in *killed when the child was not killed so.
  std::vector<std::string> runKilledAfterClaims(std::int32_t claims, bool* killed) {
    struct Kill {
      std::int32_t after;
      static void Callback(void* user, common::TPrepareStatusInfo* status) {
        if (status->PreparedCount >= static_cast<const Kill*>(user)->after) ::raise(SIGKILL);
      }
    } kill{claims};
    platform::testing::ChildStarter child([&](const platform::testing::ChildStarter::Request&) {
      prepare_(&request_, &Kill::Callback, &kill);
    });
    const int status = child.run(0, 0);
    *killed = status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return temporariesOfOutput();
  }

  // A run killed as it reports its fifth claim, over an earlier file: it
  // leaves its partial file under a temporary name of its own and the
  // earlier file as it was; nextRun (the next run) removes that temporary
  // but not the one of a writer still at work.
  void expectAKilledRunsPartialFileGoneAfter(const std::function<void()>& nextRun) {
    writeFile(outputPath(), "EARLIER FILE\r\n");
    bool killed = false;
    const std::vector<std::string> left = runKilledAfterClaims(5, &killed);
    ASSERT_TRUE(killed);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(readFile(outputPath()), "EARLIER FILE\r\n");
    platform::SafeTemporary live;
    ASSERT_TRUE(live.Create(outputPath()));
    nextRun();
    EXPECT_EQ(temporariesOfOutput(), std::vector<std::string>{live.path()});
  }

  std::vector<std::string> temporariesOfOutput() const {
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(server()))
      if (platform::IsTemporaryNameFor(e.path().filename().string(), siteKind_.outputName))
        left.push_back(e.path().string());
    return left;
  }

  std::optional<ScratchFolder> folder_{std::in_place};
  platform::DynamicLibrary library_;
  PrepareExport* prepare_ = nullptr;
  BuildName* buildName_ = nullptr;
  Message* message_ = nullptr;
  CODE4 session_ = 0;
  common::TPrepareClaimsRequest request_;

 private:
  const PrepareSiteKind& siteKind_;
};

}  // namespace prepcore::testing
