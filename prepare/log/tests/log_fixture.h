// A data folder with both transmission logs, their archive folders, the
// prepare process tables the detail files are copied from, and SUBMIT;
// rows, archives and detail files are added per test.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/core_state.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/date_time.h"
#include "platform/profile/profile.h"
#include "platform/zip/zip_archive.h"

namespace prepare::log {
namespace fs = std::filesystem;
}

namespace prepare::log::testing {

// The defaults form a complete row, so a test sets the file name and whatever it cares about.
struct LogRowSpec {
  std::string fileName, xmitFile = "BCTRANS.DAT", lob = "MCA", payer = "00430", format = "E";
  int year = 2026, month = 1, day = 5;
  std::string time = "10:00:00";
  int claims = 2, errors = 1;
};

// One process-table row of a detail file.
struct DetailRowSpec {
  long claim;
  const char* pcn;
  bool prepared;
};

class LogFixture : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    // core::core() outlives the test, so its folders and settings are kept here before they are
    // changed and put back in TearDown.
    saved = core::core().folders;
    savedSettings = core::core().settings;
    // Code that goes through the global core must see the same folders as code that is handed *c.
    core::core().folders = c->folders;
    CreateTables({"Institutional Transmission Log", "Professional Transmission Log", "Institutional Prepare Process",
                  "Professional Prepare Process", "Submitters"});
    // The global core and c hold separate settings, so the single lock attempt is set in both.
    core::core().settings.CheckRecordLockAttempts = 1;
    c->settings.CheckRecordLockAttempts = 1;
    // Creating DETAIL also creates the log folder above it, where the archives go.
    for (const char* folder : {"XBCLOG/DETAIL", "XBSLOG/DETAIL"}) fs::create_directories(data + folder);
    fs::create_directories(install + "private");
    privateDb.SetCBEngine(&engine);
    privateDb.SetDataPath(install + "private/");
  }
  void TearDown() override {
    // privateDb is a member and lives on after TearDown, so it lets go of the engine before the
    // base class tears down.
    privateDb.SetCBEngine(nullptr);
    core::core().folders = saved;
    core::core().settings = savedSettings;
    MainDatabase::TearDown();
  }

  // The table alias doubles as the name of the archive folder under data.
  static const char* LogTable(bool institutional) { return institutional ? "XBCLOG" : "XBSLOG"; }
  std::string LogFolder(bool institutional) const { return data + LogTable(institutional) + "/"; }

  // ASSERT_TRUE returns from the function it stands in, so this helper has to be void, and a
  // failure here does not stop the calling test by itself.
  void AddLog(bool institutional, const LogRowSpec& r) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(LogTable(institutional));
    t.Open();
    t.AppendStart();
    t.ReplaceString("XLFILENAME", r.fileName);
    t.ReplaceString("XLXMITFILE", r.xmitFile);
    t.ReplaceString("XLLOB", r.lob);
    t.ReplaceString("XLPAYID", r.payer);
    t.ReplaceString("XLFORMAT", r.format);
    t.ReplaceDate("XLDATE", platform::delphi::EncodeDate(r.year, r.month, r.day));
    t.ReplaceString("XLTIME", r.time);
    t.ReplaceInteger("XLCLAIMS", r.claims);
    t.ReplaceFloat("XLCHARGES", 125.5);
    t.ReplaceInteger("XLERRORS", r.errors);
    t.ReplaceFloat("XLERRCHGS", 20);
    t.ReplaceString("XLBATCHNO", "000101");
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }

  // The log row count, deleted rows left out.
  int LogRows(bool institutional) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(LogTable(institutional));
    t.Open();
    // The tag is chosen before GoTop so that the walk starts at that order's first row; an empty
    // log gives 0.
    t.SetTag("BY_DATE");
    int n = 0;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) ++n;
    t.Close();
    return n;
  }

  void WriteFile(const std::string& path, const std::string& bytes) {
    ASSERT_EQ(platform::replaceFileAtomically(path, bytes).status, platform::ProfileStatus::ok) << path;
  }
  static std::string ReadFile(const std::string& path) {
    std::string bytes;
    // The result of the read is not checked, so a test that must tell a missing file from an empty
    // one uses fs::exists.
    platform::readWholeFile(path, bytes);
    return bytes;
  }

  // The archive of a log name: a zip of one entry.
  void AddZipArchive(bool institutional, const std::string& logName, const std::string& entry,
                     const std::string& contents) {
    std::string error;
    ASSERT_TRUE(platform::WriteZipArchive(LogFolder(institutional) + logName, {{entry, contents, platform::ZipEncryption::None, ""}}, &error)) << error;
  }

  // The detail table and index of a log name, from the kind's process table
  // holding these rows.
  void AddDetail(bool institutional, const std::string& logName, const std::vector<DetailRowSpec>& rows) {
    // Rows are appended to the shared process table and are not removed afterwards, so a second
    // call for the same kind copies the earlier rows as well.
    const std::string table = institutional ? "BCPREPPR" : "BSPREPPR";
    {
      // The inner block closes and destroys the table before its files are copied below.
      dbaccess::TCBTable t;
      t.DataBaseName = core::kMainDataBaseName;
      t.SetFileAlias(table);
      t.Open();
      for (const DetailRowSpec& r : rows) {
        t.AppendStart();
        t.ReplaceInteger("C_CLAIM", static_cast<std::int32_t>(r.claim));
        t.ReplaceString("C_PCN", r.pcn);
        t.ReplaceString("C_PATLNAME", "DOE");
        t.ReplaceString("C_PATFNAME", "JANE");
        t.ReplaceFloat("C_TOTCHGS", 100);
        t.ReplaceBoolean("PREPARED", r.prepared);
        // Only rows that were not prepared carry an error code and text.
        if (!r.prepared) {
          t.ReplaceInteger("ERRCODE", 101);
          t.ReplaceString("ERRTEXT", "MISSING SUBSCRIBER ID");
        }
        ASSERT_TRUE(t.AppendEnd());
      }
      t.Close();
    }
    std::string name = logName;
    // The letter replaces the first character of the extension: BC260105.001 gives BC260105.D01
    // for the table and BC260105.I01 for the index. The log name must therefore have a dot with at
    // least one character after it.
    const std::size_t dot = name.find('.');
    for (const auto& [letter, extension] : {std::pair{'D', ".DBF"}, std::pair{'I', ".MDX"}}) {
      name[dot + 1] = letter;
      fs::copy_file(data + table + extension, LogFolder(institutional) + "DETAIL/" + name,
                    fs::copy_options::overwrite_existing);
    }
  }

  std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    // Subfolders are skipped, so a test can list the files of a folder that also holds
    // directories.
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
    // A directory iterator promises no order; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  core::Folders saved;
  core::Settings savedSettings;
  dbaccess::TCBDataBase privateDb{"cdbPrivate"};
};

}  // namespace prepare::log::testing
