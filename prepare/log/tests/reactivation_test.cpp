// Reactivation of a logged run over real archives and a server folder:
// zip archives and the outside packer, the checks that come before the
// target is touched, the last-prepare keys, the split, and a kill at any
// step.
#include "prepare/log/reactivation.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "core/recordsets/record_set_helpers.h"
#include "outside/RUNPACK/runpack_format.h"
#include "platform/profile/profile.h"
#include "platform/testing/planted_files.h"
#include "prepare/log/tests/log_fixture.h"
#include "prepare/log/transmit_log_row.h"

namespace prepare::log {
namespace {

using platform::MessageKind;
using platform::ModalResult;
using testing::LogFixture;

// Compared byte for byte after unpacking, line ends included.
constexpr const char* kFlat = "01 HEADER\r\n20 CLAIM\r\n99 TRAILER\r\n";

class Reactivation : public LogFixture {
 protected:
  void SetUp() override {
    LogFixture::SetUp();
    c->settings.ContactName = "Support";
    c->settings.ContactPhone = "555-0100";
    // The packer is looked for in the install folder.
    fs::copy_file(KESTR_RUNPACK, install + "RUNPACK");
    // The date is planted so that a test can show it survives a reactivation. The profile is also
    // the one file the server folder holds at the start, which the later file lists rely on.
    WriteFile(server + "KESTR32.INI", "[Claim]\r\nLastUB92PrepareDate=46000\r\n");
    // The row is handed straight to ReactivateTransmission, so these tests need no row in the log
    // table.
    row.FileName = "BC260105.001";
    row.XmitFile = "BCTRANS.DAT";
    row.Lob = "MCA";
    row.PayerId = "00430";
    row.Format = "E";
  }
  // Must agree with the contact name and phone set in SetUp, from which the messages compose their
  // support text.
  std::string Support() const { return "Contact Support at 555-0100 for assistance."; }
  // Points into the institutional log folder whatever the run; a professional test places its
  // archive through AddZipArchive instead.
  std::string Archive() const { return data + "XBCLOG/" + row.FileName; }
  std::string Target() const { return server + row.XmitFile; }
  std::string Site(const char* key) {
    return platform::readProfileString(server + "KESTR32.INI", "Claim", key, "<none>");
  }
  void Run(bool institutional = true) { ReactivateTransmission(*c, institutional, row); }
  // The last message shown, with its kind.
  std::pair<std::string, MessageKind> Closing() const {
    // Questions count too, so after a run that ends at a question this returns that question.
    // Other recorded calls are passed over.
    for (auto it = ui.calls().rbegin(); it != ui.calls().rend(); ++it)
      if (it->type == platform::RecordedCall::Type::message || it->type == platform::RecordedCall::Type::confirm)
        return {it->text, it->kind};
    return {std::string(), MessageKind::custom};
  }
  // Kept in the order asked: index 0 is the question to reactivate, index 1 the one to replace an
  // existing file.
  std::vector<platform::RecordedCall> Questions() const {
    std::vector<platform::RecordedCall> asked;
    for (const auto& call : ui.calls())
      if (call.type == platform::RecordedCall::Type::confirm) asked.push_back(call);
    return asked;
  }
  std::string Reactivated() const {
    return "The archived EMC file [" + row.XmitFile + "] has been reactivated and is ready for retransmission.";
  }
  TransmitLogRow row;
};

TEST_F(Reactivation, AZipEntryNamedLikeTheTargetBecomesTheTarget) {
  AddZipArchive(true, row.FileName, "BCTRANS.DAT", kFlat);
  // One answer is enough here, because without an existing target the second question is not
  // asked.
  ui.answerNext(ModalResult::ok);
  Run();
  EXPECT_EQ(ReadFile(Target()), kFlat);
  ASSERT_EQ(ui.texts().size(), 2u);
  EXPECT_EQ(ui.texts()[0], "Ready to reactivate the selected EMC file [BC260105.001] for retransmission?");
  EXPECT_EQ(Closing(), std::pair(Reactivated(), MessageKind::information));
  EXPECT_EQ(Site("LastUB92PrepareLOB"), "MCA");
  EXPECT_EQ(Site("LastUB92PreparePayerID"), "00430");
  // The reactivation passes a date of 0, which must leave the planted 46000 as it was, while LOB
  // and payer are new.
  EXPECT_EQ(Site("LastUB92PrepareDate"), "46000");
  // The exact list also proves that the temporary file is gone.
  EXPECT_EQ(FilesIn(server), (std::vector<std::string>{"BCTRANS.DAT", "KESTR32.INI"}));
}

// The entry's own name never reaches the server folder: the file goes
// straight to the transmit name.
TEST_F(Reactivation, AnEntryOfAnotherNameGoesToTheTransmitName) {
  row.XmitFile = "BSTRANS.DAT";
  row.FileName = "BS260105.001";
  AddZipArchive(false, row.FileName, "OTHER.DAT", kFlat);
  // A file under the entry's own name is put in the way, so that extraction by that name would be
  // noticed.
  WriteFile(server + "OTHER.DAT", "someone else's file");
  ui.answerNext(ModalResult::ok);
  Run(false);
  EXPECT_EQ(ReadFile(Target()), kFlat);
  EXPECT_EQ(ReadFile(server + "OTHER.DAT"), "someone else's file");
  // The professional run writes the 1500 keys, not the UB92 ones.
  EXPECT_EQ(Site("Last1500PrepareLOB"), "MCA");
}

TEST_F(Reactivation, CancelChangesNothing) {
  AddZipArchive(true, row.FileName, "BCTRANS.DAT", kFlat);
  ui.answerNext(ModalResult::cancel);
  Run();
  EXPECT_FALSE(fs::exists(Target()));
  // The question is the only text: a cancel ends the run without a closing message.
  EXPECT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(Site("LastUB92PrepareLOB"), "<none>");
}

TEST_F(Reactivation, AMissingArchiveLeavesTheTargetAlone) {
  WriteFile(Target(), "newer prepared file");
  // A target exists, yet one answer suffices: the missing archive ends the run before the replace
  // question.
  ui.answerNext(ModalResult::ok);
  Run();
  EXPECT_EQ(ReadFile(Target()), "newer prepared file");
  ASSERT_EQ(ui.texts().size(), 2u);
  EXPECT_EQ(Closing(), std::pair("Unable to locate the archived EMC file \"" + Archive() + "\"." + Support(),
                                 MessageKind::error));
}

TEST_F(Reactivation, AnExistingTargetIsReplacedOnlyAfterYes) {
  AddZipArchive(true, row.FileName, "BCTRANS.DAT", kFlat);
  WriteFile(Target(), "newer prepared file");
  ui.answerNext(ModalResult::ok);
  ui.answerNext(ModalResult::no);
  Run();
  EXPECT_EQ(ReadFile(Target()), "newer prepared file");
  const std::vector<platform::RecordedCall> asked = Questions();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].text.rfind("The EMC file [BCTRANS.DAT] already exists in the server folder", 0), 0u);
  EXPECT_EQ(asked[1].defaultButton, platform::Button::no);
  // Both texts are the questions; declining the second ends the run silently.
  EXPECT_EQ(ui.texts().size(), 2u);
  EXPECT_EQ(Site("LastUB92PrepareLOB"), "<none>");

  // The first run left the old file in place, so the second run meets the same two questions.
  ui.clear();
  ui.answerNext(ModalResult::ok);
  ui.answerNext(ModalResult::yes);
  Run();
  EXPECT_EQ(ReadFile(Target()), kFlat);
  EXPECT_EQ(Closing(), std::pair(Reactivated(), MessageKind::information));
}

// Archives that cannot give a file: the reactivation error, and the
// server folder as it was.
TEST_F(Reactivation, ArchivesThatGiveNoFileFailWithTheReactivationError) {
  // These 22 bytes are a valid zip end record and nothing else: the file passes the PK test and
  // then fails because it lists no entry.
  const std::string emptyZip = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  std::string damaged = outside::runpack::Pack(kFlat);
  // Flipping one bit near the end leaves the start of the archive as it was, so the damage is met
  // only in the packer.
  damaged[damaged.size() - 3] ^= 0x10;
  // The cases fail at different places: the two zips in the zip branch, the single byte at the
  // signature, and the damaged archive and the plain text in the packer. All must end in the same
  // message.
  const struct {
    const char* what;
    std::string bytes;  // "" for a zip of one entry "../x"
  } cases[] = {
      {"zip without entries", emptyZip},
      {"zip entry that leads out", ""},
      {"damaged packed archive", damaged},
      {"one byte", "P"},
      {"not a packed archive", "just some text"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ui.clear();
    // Empty bytes are the mark for the zip with the entry ../x, which AddZipArchive has to build.
    if (k.bytes.empty()) {
      AddZipArchive(true, row.FileName, "../x", kFlat);
    } else {
      WriteFile(Archive(), k.bytes);
    }
    ui.answerNext(ModalResult::ok);
    Run();
    EXPECT_EQ(Closing(), std::pair("Unable to reactivate the archived EMC file. " + Support(), MessageKind::error));
    // Only the profile is left, so the temporary file of the failed unpacking was removed.
    EXPECT_EQ(FilesIn(server), (std::vector<std::string>{"KESTR32.INI"}));
    EXPECT_FALSE(fs::exists(root + "/x"));
    EXPECT_EQ(Site("LastUB92PrepareLOB"), "<none>");
  }
}

// Another user of the data folder may put anything at an archive's name:
// a FIFO or a link to one or to /dev/zero is refused with the reactivation
// error, never waited on nor handed to the packer to read without end.
TEST_F(Reactivation, APlantAtTheArchivesNameIsRefusedAndEndsInTime) {
  for (const platform::testing::Plant plant : platform::testing::kAllPlants) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    platform::testing::Outside outside(root + "/outside/");
    platform::testing::PlantAt(Archive(), plant, outside);
    ui.clear();
    ui.answerNext(ModalResult::ok);
    // The verdict travels as the return value: 0 for the expected error, 1 for any other ending,
    // and no value at all when the deadline passed.
    const auto ended = platform::testing::RunWithDeadline([&] {
      Run();
      return Closing() == std::pair("Unable to reactivate the archived EMC file. " + Support(), MessageKind::error)
                 ? 0
                 : 1;
    });
    ASSERT_TRUE(ended.has_value()) << "the reactivation did not end";
    EXPECT_EQ(*ended, 0) << "the plant was not refused";
    EXPECT_TRUE(outside.Unchanged());
    EXPECT_EQ(FilesIn(server), (std::vector<std::string>{"KESTR32.INI"}));
    // Each plant starts with a fresh outside folder, so nothing left by one can affect the next.
    fs::remove_all(outside.folder());
  }
}

TEST_F(Reactivation, APackedArchiveGoesThroughThePacker) {
  // The flat text is longer than kFlat and holds a run of 500 blanks, which must come back in
  // full.
  const std::string flat = std::string(kFlat) + std::string(500, ' ') + "\r\n";
  WriteFile(Archive(), outside::runpack::Pack(flat));
  // With an older target in place the packer's route also goes through the replace question, hence
  // the two answers.
  WriteFile(Target(), "older");
  ui.answerNext(ModalResult::ok);
  ui.answerNext(ModalResult::yes);
  Run();
  EXPECT_EQ(ReadFile(Target()), flat);
  EXPECT_EQ(Closing(), std::pair(Reactivated(), MessageKind::information));
  EXPECT_EQ(FilesIn(server), (std::vector<std::string>{"BCTRANS.DAT", "KESTR32.INI"}));
}

TEST_F(Reactivation, NamesThatAreNoPlainFileNamesAreRefused) {
  const struct {
    const char* fileName;
    const char* xmitFile;
    const char* named;
  } cases[] = {
      {"BC260105.001", "..\\x", "..\\x"},
      {"BC260105.001", "../x", "../x"},
      {"..\\BC260105.001", "BCTRANS.DAT", "..\\BC260105.001"},
  };
  // The archive is really there, so in the first two cases only the name check can stop the run.
  AddZipArchive(true, "BC260105.001", "BCTRANS.DAT", kFlat);
  // For the third case a file waits at the place the name would lead to, one level above the log
  // folder, so that a refusal cannot come from a missing archive.
  WriteFile(data + "BC260105.001", "PK outside the log folder");
  for (const auto& k : cases) {
    SCOPED_TRACE(k.named);
    ui.clear();
    row.FileName = k.fileName;
    row.XmitFile = k.xmitFile;
    // The first question comes before the name check and still needs its answer.
    ui.answerNext(ModalResult::ok);
    Run();
    EXPECT_EQ(Closing().second, MessageKind::error);
    EXPECT_NE(Closing().first.find(std::string("[") + k.named + "]"), std::string::npos);
    EXPECT_EQ(FilesIn(server), (std::vector<std::string>{"KESTR32.INI"}));
    EXPECT_FALSE(fs::exists(root + "/x"));
  }
}

TEST_F(Reactivation, AnAnsiRunIsSplitWhenItsSubmitterAsksForIt) {
  WriteFile(install + "KESTR32", "");  // the program the folder setting is parsed against
  core::Settings& s = c->settings;
  // Where no split may happen the program is /bin/false: had it been run, its exit code 1 would
  // show up as a suffix. In the last case the folder lies below BCTRANS.DAT, which by then is a
  // regular file, so it cannot be created.
  const struct {
    const char* what;
    const char* format;
    bool feature;
    const char* split837;
    std::string program, folder;
    std::string suffix;  // "" for none
  } cases[] = {
      {"split done", "A050A1", true, "Y", "/bin/true", "%SERVER_DIR%\\mailbox\\outgoing", ""},
      {"submitter does not split", "A050A1", true, "N", "/bin/false", "%SERVER_DIR%\\mailbox\\outgoing", ""},
      {"flat file run", "E", true, "Y", "/bin/false", "%SERVER_DIR%\\mailbox\\outgoing", ""},
      {"feature off", "A050A1", false, "Y", "/bin/false", "%SERVER_DIR%\\mailbox\\outgoing", ""},
      {"split fails", "A050A1", true, "Y", "/bin/false", "%SERVER_DIR%\\mailbox\\outgoing", " (Exit Code = 1)."},
      {"folder cannot be made", "A050A1", true, "Y", "/bin/true", "%SERVER_DIR%\\BCTRANS.DAT\\OUT",
       " [Unable to create ANSI-837 split-by-payer output folder]."},
  };
  // The family's own switch stays on throughout; the feature column varies the general one.
  s.EnableUB92Divide37ByLobPayerFeature = true;
  // The payer has no row of its own: the LOB's row answers.
  AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_LOB", "MCA"}, {"S_SPLT837", "Y"}});
  // The row without a LOB is the default. LOB BC has no row of its own, so it falls through to
  // this one and its N.
  AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_SPLT837", "N"}});
  AddZipArchive(true, row.FileName, "BCTRANS.DAT", kFlat);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ui.clear();
    // Removing the last case's file avoids the replace question, so one answer per case is enough.
    // On the first pass there is nothing to remove, which is no error.
    fs::remove(Target());
    row.Format = k.format;
    // The LOB picks the submitter row: MCA finds the Y, BC ends at the default N.
    row.Lob = k.split837[0] == 'Y' ? "MCA" : "BC";
    s.Allow837PayerSplitFeature = k.feature;
    s.PrepareUB92Divide37Program = k.program;
    s.PrepareUB92Divide37OutputFolder = k.folder;
    ui.answerNext(ModalResult::ok);
    Run();
    // The file is in place in every case, a failed split included.
    EXPECT_EQ(ReadFile(Target()), kFlat);
    const std::string suffix =
        k.suffix.empty() ? "" : " However, an error has occurred attempting to split the ANSI-837 file by payer" + k.suffix;
    EXPECT_EQ(Closing(), std::pair(Reactivated() + suffix,
                                   suffix.empty() ? MessageKind::information : MessageKind::warning));
  }
  // The setting is written with backslashes and a placeholder, and must end up as nested folders
  // below the server folder.
  EXPECT_TRUE(fs::is_directory(server + "mailbox/outgoing"));
}

// Killed at any step, the server folder holds the old file or the new one,
// never a part of it.
TEST_F(Reactivation, KilledAtAnyStepTheTargetIsOldOrNew) {
  // The extra 3000 bytes make a partly written file easy to tell from both the old and the new
  // one.
  const std::string flat = std::string(kFlat) + std::string(3000, 'x');
  // Zip and packer write the temporary file by different routes, so each is killed at all of its
  // own steps.
  for (const bool zip : {true, false}) {
    SCOPED_TRACE(zip ? "zip" : "packed");
    if (zip) {
      AddZipArchive(true, row.FileName, "BCTRANS.DAT", flat);
    } else {
      WriteFile(Archive(), outside::runpack::Pack(flat));
    }
    // The run happens in a forked child because the kill ends the whole process. Each child starts
    // from the old file again, and its wait status is handed back undecoded.
    const auto runChild = [&](long killAt) {
      WriteFile(Target(), "old file");
      const pid_t child = fork();
      if (child == 0) {
        // With 0 the child is not killed, which is how the first run counts the steps.
        core::recordsets::testing::KillAfter(killAt);
        ui.answerNext(ModalResult::ok);
        ui.answerNext(ModalResult::yes);
        Run();
        // The count lives in the child's memory, so it reaches the parent through a file. The
        // temporary stream is destroyed, and so flushed, at the end of this statement, before
        // _exit.
        std::ofstream(root + "/steps") << core::recordsets::testing::CountedChanges();
        // _exit leaves at once, so the child does not go on to tear down the fixture or run the
        // remaining tests.
        _exit(0);
      }
      int status = 0;
      waitpid(child, &status, 0);
      return status;
    };
    ASSERT_EQ(runChild(0), 0);
    const long steps = std::stol(ReadFile(root + "/steps"));
    // Guards against a count so low that the loop below would try next to nothing.
    ASSERT_GE(steps, 3);
    ASSERT_EQ(ReadFile(Target()), flat);
    for (long n = 1; n <= steps; ++n) {
      SCOPED_TRACE(n);
      const int status = runChild(n);
      // The child must really have died by the kill; one that ran to its end would say nothing
      // about step n.
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      const std::string now = ReadFile(Target());
      // Only the target is checked, since a killed child has no chance to remove its temporary
      // file.
      EXPECT_TRUE(now == "old file" || now == flat);
    }
  }
}

}  // namespace
}  // namespace prepare::log
