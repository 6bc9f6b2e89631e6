/*
 * Runs the built KESTRUP program through the shell against a demo installation and checks its exit
 * code and printed text, and in some tests the files it leaves. The suite builds the demo once in
 * a temporary folder and removes it after the last test, so the tests share one installation. A
 * test that changes the site settings, the data folder or the dictionary therefore puts them back
 * before it ends.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include "platform/testing/test_paths.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  // Stays -1 when popen fails or the shell does not exit normally, so it cannot pass for one of
  // the expected codes 0, 1 and 2.
  int exitCode = -1;
  std::string output;
};

Outcome run(const std::string& command) {
  Outcome o;
  // KESTRUP prints its own errors to stderr and job results to stdout; joining the two lets one
  // string be checked for both.
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return o;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) o.output.append(buf, n);
  const int status = pclose(p);
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

// Keeps blanks in a path within one shell word. The text must hold no single quote itself, since
// none is escaped.
std::string shellQuoted(const std::string& s) { return "'" + s + "'"; }

// The closing quote is part of the search, so a longer table name that merely starts with this one
// does not match. A dictionary that cannot be opened reads as empty and gives false.
bool struHas(const std::string& table) {
  std::ifstream in(kestr::testing::kInstallStru);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return text.find("DEFINEFILE('" + table + "')") != std::string::npos;
}

class KestrupOverTheDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/kestrup_demo_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Set before the demo is built, so that TearDownTestSuite removes the folder even when the
    // build fails.
    demo_ = pattern;
    const Outcome made = run(shellQuoted(kestr::testing::kDemoInstall) + " " + shellQuoted(demo_) + " " + shellQuoted(kestr::testing::kBinFolder));
    ASSERT_EQ(made.exitCode, 0) << made.output;
  }
  static void TearDownTestSuite() { fs::remove_all(demo_); }

  Outcome kestrup(const std::string& jobs, const std::string& program = std::string(kestr::testing::kBinFolder) + "KESTRUP") {
    return run("XDG_CONFIG_HOME=" + shellQuoted(demo_ + "/config") + " " + shellQuoted(program) + " " + jobs);
  }
  static std::string demo_;
};

std::string KestrupOverTheDemo::demo_;

TEST_F(KestrupOverTheDemo, RunsEveryJobOverTheDemoInstallation) {
  const std::string err = "%DBSHAPE_ERR%=";
  // What the demo holds decides two results: an update without a version needs the main program to
  // take one from, and backup-charges needs the REVCODE table.
  const bool program = fs::exists(demo_ + "/server/KESTR32");
  const bool revcode = struHas("REVCODE");
  struct Case {
    std::string jobs;
    int exitCode;
    std::string output;
  };
  // The cases run in this order over the same installation, and the whole output is compared. In
  // the last case the first reindex reports done, the update is refused, and the second reindex
  // never starts because main returns at the first failed job.
  const std::vector<Case> cases{
      {"update=4.2.0.0", 0, "KESTRUP: update done\n"},
      {"update", program ? 0 : 1,
       program ? "KESTRUP: update done\n" : err + "Unable to determine (or invalid) KESTR32.EXE version number.\n"},
      {"reindex", 0, "KESTRUP: reindex done\n"},
      {"backup-charges", revcode ? 0 : 1,
       revcode ? "KESTRUP: backup-charges done\n"
               : err + "Error backing up Revenue Code charge data [Unable to open Revenue Codes reference file.]\n"},
      {"restore-charges", 0, "KESTRUP: restore-charges done\n"},
      {"reindex update=1.66.0.200 reindex", 1,
       "KESTRUP: reindex done\n" + err + "Invalid KESTR32.EXE version number [1.66.0.200].\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = kestrup(c.jobs);
    EXPECT_EQ(o.exitCode, c.exitCode) << c.jobs << ": " << o.output;
    EXPECT_EQ(o.output, c.output) << c.jobs;
  }
  EXPECT_TRUE(fs::is_directory(demo_ + "/install/update/backup"));
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the text is written out before the
// next program run reads it.
void writeAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST_F(KestrupOverTheDemo, AnUpdateFromTheVersionARestoreMarkedClearsTheMark) {
  const std::string site = demo_ + "/server/KESTR32.INI";
  const std::string original = readAll(site);
  // Builds on the original text each time, so marks never pile up. The line goes directly below
  // the [General] heading, the section main reads the mark from. A failed assertion in here leaves
  // only the lambda, not the test.
  auto mark = [&](const std::string& version) {
    std::string text = original;
    const auto at = text.find("[General]");
    ASSERT_NE(at, std::string::npos);
    text.insert(text.find('\n', at) + 1, "MismatchedRestoreVersion=" + version + "\r\n");
    writeAll(site, text);
  };
  // A version the update cannot start from: the update fails and the mark stays.
  mark("1.66.0.200");
  Outcome o = kestrup("update");
  EXPECT_EQ(o.exitCode, 1) << o.output;
  EXPECT_NE(o.output.find("[1.66.0.200]"), std::string::npos) << o.output;
  EXPECT_NE(readAll(site).find("MismatchedRestoreVersion=1.66.0.200"), std::string::npos);
  // The restored backup's version: updated from there, then the mark is gone.
  writeAll(site, original);
  mark("4.2.0.0");
  o = kestrup("update");
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_EQ(readAll(site).find("MismatchedRestoreVersion"), std::string::npos);
  // An interrupted restore comes first.
  writeAll(demo_ + "/server/datazen/RESTORE.STG", "");
  // An empty staged file is enough: main looks for restore leftovers before it loads the library,
  // so no job starts.
  o = kestrup("reindex");
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.output.find("restore of this installation was interrupted"), std::string::npos) << o.output;
  fs::remove(demo_ + "/server/datazen/RESTORE.STG");
  writeAll(site, original);
}

TEST_F(KestrupOverTheDemo, RefusesABadCommandLineAndAMissingLibrary) {
  // The three ways to get the usage text: no job at all, an unknown word, and a version given to a
  // job other than update.
  EXPECT_EQ(kestrup("").exitCode, 2);
  EXPECT_EQ(kestrup("pack").exitCode, 2);
  EXPECT_EQ(kestrup("reindex=1").exitCode, 2);
  const std::string alone = demo_ + "/alone/KESTRUP";
  fs::create_directories(demo_ + "/alone");
  fs::copy_file(std::string(kestr::testing::kBinFolder) + "KESTRUP", alone);
  // The program looks for the library in the folder of its own executable, so a copy standing
  // alone finds none.
  const Outcome o = kestrup("reindex", alone);
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.output.find("cannot load dbshape"), std::string::npos) << o.output;
}

// A job that succeeded with something to tell: the notice is shown and the
// run goes on, exit code 0; a job with nothing to tell shows none.
TEST_F(KestrupOverTheDemo, ShowsWhatASucceededJobHasToTellAndGoesOn) {
  const std::string folder = demo_ + "/noticing/";
  fs::create_directories(folder);
  // The update job builds the clone folders first and reads structure_history.txt beside the
  // program, so the copy needs that file as well as the probe.
  for (const std::string& file : {std::string(kestr::testing::kBinFolder) + "KESTRUP",
                                  std::string(kestr::testing::kBinFolder) + "structure_history.txt",
                                  std::string(KESTRUP_NOTICE_PROBE)})
    fs::copy_file(file, folder + fs::path(file).filename().string(), fs::copy_options::overwrite_existing);
  const Outcome o = kestrup("update reindex", folder + "KESTRUP");
  EXPECT_EQ(o.exitCode, 0) << o.output;
  // The notice comes before the done line of its own job, and reindex adds none.
  EXPECT_EQ(o.output,
            "%DBSHAPE_NOTE%=Update0120- 1 value does not fit its new field and was set aside in BSATTACH.NOFIT.TXT.\n"
            "KESTRUP: update done\nKESTRUP: reindex done\n");
}

}  // namespace

// A field width or decimals past what the dictionary can hold: the update
// stops with the file and line named, before any clone folder is removed.
TEST_F(KestrupOverTheDemo, ADictionaryLineItCannotReadStopsTheUpdateBeforeTheClonesGo) {
  const std::string stru = demo_ + "/server/Stru.txt";
  const std::string original = readAll(stru);
  const std::string kept = demo_ + "/server/update/clone/updt0036/KEPT.TXT";
  fs::create_directories(fs::path(kept).parent_path());
  // The leading newline in the search makes it match only at a line start; adding 1 steps past it
  // to the field line itself.
  const std::size_t at = original.find("\nDEFINEFIELD(") + 1;
  const std::size_t line = std::count(original.begin(), original.begin() + at, '\n') + 1;
  const std::string field = original.substr(at, original.find('\n', at) - at);
  // Both bad values are digits only, so they pass isNumber and fail in readCount: the first as a
  // width far beyond an int, the second as decimals one past the int maximum 2147483647.
  for (const std::string& bad : {"DEFINEFIELD('ID_1','N',99999999999,0)", "DEFINEFIELD('ID_1','N',10,2147483648)"}) {
    SCOPED_TRACE(bad);
    std::string text = original;
    text.replace(at, field.size(), bad);
    writeAll(stru, text);
    writeAll(kept, "left by the last update");
    const Outcome o = kestrup("update=4.2.0.0");
    EXPECT_EQ(o.exitCode, 1) << o.output;
    EXPECT_NE(o.output.find("Could not parse line " + std::to_string(line) + " of " + stru + "."), std::string::npos)
        << o.output;
    EXPECT_EQ(readAll(kept), "left by the last update");
  }
  writeAll(stru, original);
  fs::remove(kept);
}
