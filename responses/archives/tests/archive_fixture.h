// A scratch installation for the response archives: the main database with
// STATDATA, the staging, archive and detail folders of the 997/999 and 277
// kinds, the private folder, and the real report program stand-ins beside
// the program; every program run is counted.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/sharedtables/main_database_fixture.h"
#include "platform/delphi/clock.h"
#include "responses/archives/response_archive.h"

namespace responses::testing {

// The hand-written response files of responses/testdata.
std::string TestDataFile(const std::string& name);
std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
// The fixture's text with its group date (GS04) replaced.
std::string WithGroupDate(const std::string& fixture, const std::string& yyyymmdd);

class ArchiveTest : public core::testing::MainDatabase {
 protected:
  void SetUp() override;
  void TearDown() override;

  ResponseArchive Archive(ResponseKind kind, bool institutional = true);
  // Copies a fixture (or text) into the staging folder of the kind.
  void Stage(ResponseKind kind, const std::string& name, const std::string& text, bool institutional = true);
  // The names in a folder, sorted.
  std::vector<std::string> FilesIn(const std::string& folder) const;
  std::string Log(bool institutional = true) const;
  // Program runs by option ("" for report runs, "/DIR_ONE", "/DIR_ALL").
  int Runs(const std::string& option) const;

  ArchiveServices services;
  std::vector<std::vector<std::string>> runs;  // argument vectors
  platform::delphi::ScopedFixedClock clock{platform::delphi::EncodeDate(2024, 6, 30) +
                                           platform::delphi::EncodeTime(9, 0, 0, 0)};
};

}  // namespace responses::testing
