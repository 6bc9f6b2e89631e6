/*
 * Drives PerformAnsiTranslation against real files, with small shell scripts in place of the
 * translator and the split program. The fixture lays out a flat file, the scripts and the
 * settings, and each test then changes one part and looks at what is left on disk, in the messages
 * and in the recovery marker. A script leaves traces, such as an added "837" line or a file with
 * its arguments, that show whether and how it was run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>

#include "common/ansi_control_check.h"
#include "platform/profile/profile.h"
#include "prepare/run/ansi_translation.h"
#include "prepare/run/prepare_recovery_file.h"
#include "prepare/run/tests/prepare_run_fixture.h"

namespace prepare::run {
namespace {

namespace fs = std::filesystem;

// Binary, so that "\r\n" reaches the comparisons unchanged. A missing file reads as an empty
// string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The translation over a flat file in the server folder, with shell scripts
// standing in for the translator and the split program in the program folder.
class AnsiTranslation : public testing::PrepareRunFixture {
 protected:
  void SetUp() override {
    PrepareRunFixture::SetUp();
    { std::ofstream(install + "KESTR32") << "program"; }
    request.OutputFormat = 'A';
    request.PreparedCount = 2;
    request.OutputFileName.Set("BCTRANS.DAT");
    // The added line tells translated output from a plain copy. The bare file names work only if
    // the program runs in its own folder.
    Script("XLATE37U", "cp TRANS.DAT ANSI837.DAT; echo 837 >> ANSI837.DAT");
    // Writes its arguments down for SplitArgs and puts one payer file into the folder given as
    // second argument.
    Script("DIVIDE37", "echo \"$@\" > " + root + "/split-args.txt; echo part > \"$2/PAYER1.837\"");
    c->settings.Allow837PayerSplitFeature = true;
    c->settings.EnableUB92Divide37ByLobPayerFeature = true;
    c->settings.PrepareUB92Divide37OutputFolder = "%SERVER_DIR%\\mailbox\\outgoing";
    info.SplitByPayer = true;
    { std::ofstream(server + "BCTRANS.DAT") << "FLAT\r\n"; }
  }

  // Replaces a script of the same name. The inner scope closes the file before it is made
  // executable and run.
  void Script(const char* name, const std::string& body) {
    const std::string path = install + name;
    { std::ofstream(path) << "#!/bin/sh\n" << body << "\n"; }
    ::chmod(path.c_str(), 0755);
  }

  // Empties the messages first, so each call can be checked for exactly what it reported.
  bool Translate() {
    messages = {};
    return PerformAnsiTranslation(*c, InstitutionalPrepare(), messages, request, info, marker.get());
  }

  std::string Output() { return ReadFile(server + "BCTRANS.DAT"); }
  std::string SplitArgs() { return ReadFile(root + "/split-args.txt"); }

  // Null unless a test creates one, so most tests translate without a marker.
  std::unique_ptr<PrepareRecoveryFile> marker;
};

TEST_F(AnsiTranslation, RunsOnlyForAnAnsiFileWithPreparedClaims) {
  struct Case {
    char format;
    int prepared;
    const char* command;
    bool translated, split;
  } cases[] = {{'E', 2, "XLATE37U", false, false},
               {'A', 0, "XLATE37U", false, false},
               {'A', 2, "native", false, true},
               {'A', 2, "XLATE37U", true, true}};
  // The translating case has to stay last: nothing here deletes SAVENSFU.DAT, and the cases before
  // it expect that file to be absent.
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(1, k.format) + " " + std::to_string(k.prepared) + " " + k.command);
    fs::remove(root + "/split-args.txt");
    { std::ofstream(server + "BCTRANS.DAT") << "FLAT\r\n"; }
    request.OutputFormat = k.format;
    request.PreparedCount = k.prepared;
    // "native" skips the translator but not the split, so the output stays "FLAT" and still gets
    // divided.
    c->settings.DefaultUB92PrepareAnsiCommand = k.command;
    EXPECT_TRUE(Translate());
    EXPECT_EQ(Output(), k.translated ? "FLAT\r\n837\n" : "FLAT\r\n");
    EXPECT_EQ(fs::exists(root + "/split-args.txt"), k.split);
    EXPECT_EQ(fs::exists(server + "SAVENSFU.DAT"), k.translated);
    // The exchange files are gone; the control file stays.
    EXPECT_FALSE(fs::exists(install + "TRANS.DAT"));
    EXPECT_FALSE(fs::exists(install + "ANSI837.DAT"));
    EXPECT_TRUE(messages.messages.empty());
  }
  // The arguments of the last case: %SERVER_DIR% is replaced, the backslashes are turned and a
  // closing slash is added.
  EXPECT_EQ(SplitArgs(), server + "BCTRANS.DAT " + server + "mailbox/outgoing/ /CLEARINST\n");
  EXPECT_TRUE(fs::exists(server + "mailbox/outgoing/PAYER1.837"));
}

TEST_F(AnsiTranslation, TheControlFileHoldsTheCheckValueOfTheTranslatorsInput) {
  // The translator keeps what it was given, time included.
  Script("XLATE37U", "cp ANSI.CTL ctl.copy; cp -p TRANS.DAT trans.copy; cp TRANS.DAT ANSI837.DAT");
  ASSERT_TRUE(Translate());
  // Taken from the copy made with cp -p, since the file time enters the check value and TRANS.DAT
  // itself is gone by now.
  const auto value = common::AnsiControlCheckValueOf(install + "trans.copy");
  ASSERT_TRUE(value);
  EXPECT_EQ(ReadFile(install + "ctl.copy"), common::AnsiControlFileBytes(*value));
  EXPECT_EQ(ReadFile(install + "ANSI.CTL"), common::AnsiControlFileBytes(*value));  // left in place

  // When there is no input to take a value from, the control file of the run before must go as
  // well, or it would describe another file.
  EXPECT_FALSE(WriteAnsiControlFile(*c, server + "MISSING.DAT"));
  EXPECT_FALSE(fs::exists(install + "ANSI.CTL"));
}

// Here the output file is also the exchange file, named in another letter case. The clean-up that
// removes TRANS.DAT elsewhere must leave it, as it holds the result.
TEST_F(AnsiTranslation, TransDatAsTheOutputOfAServerThatIsTheInstallFolder) {
  c->folders.ServerDir = install;
  request.Head.ServerDir.Set(install);
  request.OutputFileName.Set("trans.dat");
  c->settings.Allow837PayerSplitFeature = false;
  { std::ofstream(install + "TRANS.DAT") << "FLAT\r\n"; }
  EXPECT_TRUE(Translate());
  EXPECT_EQ(ReadFile(install + "TRANS.DAT"), "FLAT\r\n837\n");
  EXPECT_FALSE(fs::exists(install + "ANSI837.DAT"));
}

// Each case breaks one stage and expects three things: the log line, a single message with the
// exit code, and no output file. Codes 3 and 4 come from the scripts themselves, 97 from the
// expired wait and 98 from a translator that is not there. With "exit 0" the program succeeds but
// leaves no ANSI837.DAT.
TEST_F(AnsiTranslation, FailuresNameTheExitCodeAndDeleteTheOutput) {
  const std::string persistent = core::ComposeSupportPersistText(c->settings);
  struct Case {
    const char* translator;  // nullptr: none in the program folder
    const char* split;
    // 300 ms against a script that sleeps 30 seconds forces the time-out without slowing the test.
    std::uint32_t waitMs;
    const char* line;
    const char* message;
  } cases[] = {
      {"exit 3", nullptr, 10000, "Unable to perform ANSI translation (Exit Code = 3).",
       "Unable to generate the ANSI-837 format EMC file (Exit Code = 3). "},
      {"sleep 30", nullptr, 300, "Unable to perform ANSI translation (Exit Code = 97).",
       "Unable to generate the ANSI-837 format EMC file (Exit Code = 97). "},
      {nullptr, nullptr, 10000, "Unable to perform ANSI translation (Exit Code = 98).",
       "Unable to generate the ANSI-837 format EMC file (Exit Code = 98). "},
      {"exit 0", nullptr, 10000, "Unable to locate translated output file.",
       "Unable to generate the ANSI-837 format EMC file (Exit Code = 0). "},
      {"cp TRANS.DAT ANSI837.DAT", "exit 4", 10000, "Unable to split ANSI-837 output file by payer (Exit Code = 4).",
       "Unable to split the ANSI-837 output file by payer (Exit Code = 4). "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    { std::ofstream(server + "BCTRANS.DAT") << "FLAT\r\n"; }
    // Removed for each case, so the one with a null translator really finds none. A null split
    // leaves the script that is already there.
    fs::remove(install + "XLATE37U");
    if (k.translator != nullptr) Script("XLATE37U", k.translator);
    if (k.split != nullptr) Script("DIVIDE37", k.split);
    c->settings.MaxWaitAnsi2exe = k.waitMs;
    EXPECT_FALSE(Translate());
    EXPECT_NE(std::find(messages.logs.begin(), messages.logs.end(), k.line), messages.logs.end());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              k.message + persistent + " No claims have been prepared for transmission.");
    EXPECT_FALSE(fs::exists(server + "BCTRANS.DAT"));
  }
  // A missing flat file fails before any program ran.
  Script("XLATE37U", "exit 0");
  // The last case had its flat file deleted and none is written again, so the input is missing
  // here.
  EXPECT_FALSE(Translate());
  EXPECT_NE(std::find(messages.logs.begin(), messages.logs.end(), "Unable to locate NSF output file."),
            messages.logs.end());
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text.rfind("Unable to generate the ANSI-837 format EMC file (Exit Code = 99). ", 0), 0u);
}

// Options made of blanks add nothing to the command line, not even a space, and the folder is
// quoted in either case.
TEST_F(AnsiTranslation, SplitOptionsAndTheFilesTheSplitAddedGoIntoTheMarker) {
  EXPECT_EQ(SplitCommandLine("DIVIDE37.EXE", "/s/BCTRANS.DAT", "/s/out/", "/CLEARINST"),
            "DIVIDE37.EXE /s/BCTRANS.DAT \"/s/out/\" /CLEARINST");
  EXPECT_EQ(SplitCommandLine("DIVIDE37.EXE", "/s/BCTRANS.DAT", "/s/out/", "  "),
            "DIVIDE37.EXE /s/BCTRANS.DAT \"/s/out/\"");
  EXPECT_EQ(core::Settings().Prepare1500Divide37CommandOptions, "/CLEARPROF");  // the key absent

  c->settings.DefaultUB92PrepareAnsiCommand = "NATIVE";
  c->settings.PrepareUB92Divide37CommandOptions = "";
  fs::create_directories(server + "mailbox/outgoing");
  { std::ofstream(server + "mailbox/outgoing/OLD.837") << "old"; }
  marker = std::make_unique<PrepareRecoveryFile>(*c, InstitutionalPrepare(), request);
  ASSERT_TRUE(marker->Create(messages));
  ASSERT_TRUE(Translate());
  EXPECT_EQ(SplitArgs(), server + "BCTRANS.DAT " + server + "mailbox/outgoing/\n");
  // The marker lies beside the process table and names the folder once, then the files without
  // their path.
  const std::string path = data + "BCPREPPR.CFG";
  EXPECT_EQ(platform::readProfileString(path, kRecoverySection, "SplitFolder", ""), server + "mailbox/outgoing/");
  EXPECT_EQ(platform::readProfileString(path, kRecoverySection, "SplitFileCount", ""), "1");
  EXPECT_EQ(platform::readProfileString(path, kRecoverySection, "SplitFile1", ""), "PAYER1.837");
}

// A split that stops part way takes back only what it wrote: the files that
// were in the folder before stay.
TEST_F(AnsiTranslation, ASplitThatFailsPartWayLeavesNoPayerFile) {
  c->settings.DefaultUB92PrepareAnsiCommand = "NATIVE";
  fs::create_directories(server + "mailbox/outgoing");
  { std::ofstream(server + "mailbox/outgoing/OLD.837") << "old"; }
  // Two files are written before the failure, so the clean-up has to find more than the first.
  Script("DIVIDE37", "echo part > \"$2/PAYER1.837\"; echo part > \"$2/PAYER2.837\"; exit 4");
  // The old entry shows that a failed call empties the list and does not merely leave it alone.
  std::vector<std::string> written{"stale"};
  messages = {};
  EXPECT_FALSE(PerformAnsiTranslation(*c, InstitutionalPrepare(), messages, request, info, nullptr, &written));
  EXPECT_TRUE(written.empty());
  EXPECT_FALSE(fs::exists(server + "mailbox/outgoing/PAYER1.837"));
  EXPECT_FALSE(fs::exists(server + "mailbox/outgoing/PAYER2.837"));
  EXPECT_TRUE(fs::exists(server + "mailbox/outgoing/OLD.837"));
  EXPECT_FALSE(fs::exists(server + "BCTRANS.DAT"));

  // A whole split names its files for the run.
  Script("DIVIDE37", "echo part > \"$2/PAYER1.837\"");
  { std::ofstream(server + "BCTRANS.DAT") << "FLAT\r\n"; }
  // Needs a new flat file, because the failure above deleted the output.
  EXPECT_TRUE(PerformAnsiTranslation(*c, InstitutionalPrepare(), messages, request, info, nullptr, &written));
  // The caller's list holds full paths, unlike the marker, and again leaves out OLD.837.
  EXPECT_EQ(written, std::vector<std::string>{server + "mailbox/outgoing/PAYER1.837"});
}

}  // namespace
}  // namespace prepare::run
