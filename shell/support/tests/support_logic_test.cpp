/*
 * Exercises the control lists, the line splitter, the Help menu links and the online update run,
 * using files written into a per-test installation folder tree. The list loaders take no arguments
 * and find their files through the shared core::folders(), so that fixture redirects the folder,
 * then restores it and frees the loaded lists afterwards. The update tests pass a bundle of
 * replaceable callbacks and a recording user interface to RunOnlineSoftwareUpdate, then check its
 * result, the recorded texts and the captured launches. Callbacks and queued answers must be in
 * place before the run they are meant to steer. One test swaps in the real launcher and waits for
 * the child program's output.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/control_lists.h"
#include "core/test_support.h"
#include "core/text_lines.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/profile/profile.h"
#include "platform/testing/wait_until.h"
#include "shell/support/online_update.h"
#include "shell/support/web_links.h"

namespace shell {
namespace {

using core::AttachmentTriggerList;
using core::AttachmentTriggers;
using core::FindAttachmentTriggers;
using core::FreeAttachmentTriggers;
using core::FreeNocCodes;
using core::IsNocCode;
using core::LoadAttachmentTriggers;
using core::LoadNocCodes;
using core::NocCodeList;
using core::NocCodes;
using core::SplitTextLines;
using core::test_support::readFile;
using core::test_support::writeFile;

// Gives the list tests a data folder of their own. The loaders read process-wide state, so
// whatever a test changes there has to be undone before the next test starts.
class ShellSupportControlLists : public core::test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    saved_ = core::folders();
    core::folders().DataDir = data;
  }
  void TearDown() override {
    // Restores the shared folders and frees both lists before the base class takes its
    // installation down. A list left loaded would reach the next test, and
    // MissingAttachmentTriggerFileFails expects an empty one after a failed load.
    core::folders() = saved_;
    FreeAttachmentTriggers();
    FreeNocCodes();
    Installation::TearDown();
  }
  // Copy of the shared folders taken in SetUp before DataDir is changed; TearDown writes it back.
  core::Folders saved_;
};

TEST_F(ShellSupportControlLists, AttachmentTriggerColumnsAndOrder) {
  // Key in columns 1-18, codes in 20, 22 and 24-25, the flag in 26.
  const auto line = [](std::string key, const std::string& rest) {
    // Padding to 19 characters puts the first character of rest in column 20. For "X A BC-extra"
    // that gives X in 20, A in 22, BC in 24-25 and '-' in 26; the text after column 26 has no
    // effect on the expected fields.
    key.resize(19, ' ');
    return key + rest;
  };
  // The rows are deliberately unsorted and mix the case of the keys and the line ends. A plain
  // byte sort would put A0100 first and a0100 after SHORT, so the expected order a0100, A0100,
  // J1234, J1234, SHORT shows both the case-blind comparison and the stability of the sort.
  writeFile(data + "BSPRCCTL.CTL", line("J1234", "X A BC-extra") + "\r\n" + line("a0100", "Y    Z ") + "\r\n" +
                                       "SHORT\r\n" + line("J1234", "Q R ST ") + "\r\n" + line("A0100", "1 2 34-") +
                                       "\n");
  ASSERT_TRUE(LoadAttachmentTriggers());
  const AttachmentTriggerList& list = AttachmentTriggers();
  ASSERT_EQ(list.size(), 5u);
  // Sorted without regard to case; equal keys keep their file order.
  EXPECT_EQ(list[0].Key, "a0100             ");
  // Stored keys are padded with blanks to the full 18 columns, even for the five-character line
  // SHORT.
  EXPECT_EQ(list[1].Key, "A0100             ");
  EXPECT_EQ(list[2].Key, "J1234             ");
  EXPECT_EQ(list[2].Info.Flag1, "X");
  EXPECT_EQ(list[3].Info.Flag1, "Q");
  EXPECT_EQ(list[4].Key, "SHORT             ");

  EXPECT_EQ(list[0].Info.Flag1, "Y");
  EXPECT_EQ(list[0].Info.Flag2, "");
  // The row "Y    Z " has a blank in column 24 and Z in column 25, so the two-column modifier " Z"
  // comes back trimmed. Its blank column 22 likewise gives an empty Flag2 rather than a space.
  EXPECT_EQ(list[0].Info.Modifier, "Z");
  EXPECT_FALSE(list[0].Info.Exclude);
  // A '-' in column 26 sets Exclude. Here the row is "1 2 34-", while the blank in the same column
  // of "Y    Z " leaves it false.
  EXPECT_TRUE(list[1].Info.Exclude);
  EXPECT_EQ(list[1].Info.Modifier, "34");
  EXPECT_TRUE(list[2].Info.Exclude);
  EXPECT_EQ(list[2].Info.Modifier, "BC");
  // A line shorter than 26 characters: empty codes, no exclusion.
  EXPECT_EQ(list[4].Info.Flag1, "");
  EXPECT_EQ(list[4].Info.Modifier, "");
  EXPECT_FALSE(list[4].Info.Exclude);

  // The search key is lower case and unpadded, yet it must match both padded J1234 rows and return
  // them in list order. An unknown key gives an empty result, not an error.
  const auto found = FindAttachmentTriggers("j1234");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->Info.Flag1, "X");
  EXPECT_EQ(found[1]->Info.Flag1, "Q");
  EXPECT_TRUE(FindAttachmentTriggers("NONE").empty());
}

TEST_F(ShellSupportControlLists, MissingAttachmentTriggerFileFails) {
  EXPECT_FALSE(LoadAttachmentTriggers());
  EXPECT_TRUE(AttachmentTriggers().empty());
}

TEST_F(ShellSupportControlLists, NocCodesSortedWithoutDuplicates) {
  // The last line has no line end and must still be read. j3490 repeats J3490 in another case, so
  // one entry remains, in the spelling that came first.
  writeFile(data + "noccodes.ctl", "J3490\r\nA9999\r\nj3490\r\nE1399");  // found ignoring the name's case
  ASSERT_TRUE(LoadNocCodes());
  EXPECT_EQ(NocCodes(), (NocCodeList{"A9999", "E1399", "J3490"}));
  EXPECT_TRUE(IsNocCode("j3490"));
  EXPECT_FALSE(IsNocCode("J3491"));
  FreeNocCodes();
  EXPECT_TRUE(NocCodes().empty());
}

TEST_F(ShellSupportControlLists, MissingOrEmptyNocFileFails) {
  // Two different failures are checked: no file at all, then a file that exists with no content.
  // Callers therefore can't take a false result to mean that the file is absent.
  EXPECT_FALSE(LoadNocCodes());
  writeFile(data + "NOCCODES.CTL", "");
  EXPECT_FALSE(LoadNocCodes());
}

TEST(ShellSupportTextLines, LineEnds) {
  // CR LF counts as one line end, and a lone LF or a lone CR also ends a line. A final line end
  // does not open another line, so "a\r\n" gives one entry and two bare CR LF pairs give two empty
  // ones.
  EXPECT_EQ(SplitTextLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitTextLines("a\r\n"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(SplitTextLines("\r\n\r\n"), (std::vector<std::string>{"", ""}));
  EXPECT_TRUE(SplitTextLines("").empty());
}

// Link 2 has an address without a caption and link 3 a caption without an address, so both drop
// out. The survivors keep their settings numbers 1 and 4 instead of being renumbered 1 and 2,
// because WebHelpLinkTarget looks the address up by that number.
TEST(ShellSupportWebLinks, OnlyCompleteLinksKeepTheirIndex) {
  core::Settings s;
  s.WebHelpCaption1 = "Forum";
  s.WebHelpURL1 = "https://forum.example/";
  s.WebHelpCaption3 = "Caption only";
  s.WebHelpURL2 = "https://no-caption.example/";
  s.WebHelpCaption4 = "Manual";
  s.WebHelpURL4 = "%SERVER_DIR%\\docs\\manual.pdf";
  const auto links = WebHelpLinks(s);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].Index, 1);
  EXPECT_EQ(links[0].Caption, "Forum");
  EXPECT_EQ(links[1].Index, 4);
  EXPECT_EQ(links[1].Caption, "Manual");
}

TEST(ShellSupportWebLinks, HelpMenuVisibility) {
  struct Case {
    bool update, nsv, hipaa, privacy, divider;
  };
  // Each of the first three rows turns on a single item that must bring the divider with it, so
  // dropping one of them from the condition fails its own row.
  const Case cases[] = {
      {true, false, false, false, true},  {false, true, false, false, true}, {false, false, true, false, true},
      {false, false, false, true, false},  // the privacy item alone shows no divider
      {false, false, false, false, false},
  };
  for (const Case& c : cases) {
    core::Settings s;
    s.EnableSoftwareUpdates = c.update;
    s.EnableMedicareNSVInfoWebLink = c.nsv;
    s.EnableHIPAACertInfoWebLink = c.hipaa;
    s.EnablePrivacyPolicyWebLink = c.privacy;
    const HelpMenuVisibility v = ComputeHelpMenuVisibility(s);
    EXPECT_EQ(v.onlineSoftwareUpdate, c.update);
    EXPECT_EQ(v.privacyPolicy, c.privacy);
    EXPECT_EQ(v.onlineSoftwareUpdateDivider, c.divider);
  }
}

// A web help link that cannot be opened names the Internet only when it is a
// web address; the other links' box always does.
TEST(ShellSupportWebLinks, FailureTextsOfTheLinks) {
  // The pairs cover plain and secured addresses, upper case, a www name without a scheme, a local
  // path and an empty target. EXPECT_STREQ compares the characters, so the test does not depend on
  // which pointer is returned.
  for (const auto& [target, text] : {std::pair<std::string, const char*>{"http://help.example/kestr", kWebHelpLinkFailedText},
                                     {"HTTPS://help.example", kWebHelpLinkFailedText},
                                     {"www.example.com/help", kWebHelpLinkFailedText},
                                     {"/opt/kestr/Docs/guide.pdf", kDocumentNotOpenedText},
                                     {"", kDocumentNotOpenedText}})
    EXPECT_STREQ(WebHelpLinkFailureText(target), text) << target;
  // The two texts differ just in the number of blanks before "Internet": the web help wording has
  // two. Tidying that blank away makes them equal and fails here.
  EXPECT_NE(std::string(kWebHelpLinkFailedText), kOpenDocumentFailedText) << "each box keeps its own wording";
}

TEST_F(ShellSupportControlLists, WebHelpLinkTargetsReplaceMacros) {
  useFolders();
  c->SessionUserEmail = "ann&bob@example.com";
  c->settings.WebHelpCaption1 = c->settings.WebHelpCaption2 = c->settings.WebHelpCaption3 = "x";
  // The macro is in lower case here on purpose, since replacement must ignore case. '&' becomes
  // %26 and '@' becomes %40; left as it is, the '&' would end the query value after "ann".
  c->settings.WebHelpURL1 = "https://portal.example/help?u=%user_email%";
  c->settings.WebHelpURL2 = "%SERVER_DIR%\\docs\\Manual.pdf";
  // A target without a scheme is a file path, so the blank in "a b.html" must survive unencoded
  // while the backslashes turn into slashes.
  c->settings.WebHelpURL3 = "%INSTALL_DIR%\\Help\\a b.html";
  EXPECT_EQ(WebHelpLinkTarget(*c, 1), "https://portal.example/help?u=ann%26bob%40example.com");
  EXPECT_EQ(WebHelpLinkTarget(*c, 2), server + "docs/Manual.pdf");
  EXPECT_EQ(WebHelpLinkTarget(*c, 3), install + "Help/a b.html");
  EXPECT_EQ(WebHelpLinkTarget(*c, 4), "");
  // The colon of "C:\x" follows a single letter, which marks a drive. In "mailto:a@b" six letters
  // precede it, so that one is a scheme even without "//".
  EXPECT_FALSE(HasUrlScheme("C:\\x"));
  EXPECT_TRUE(HasUrlScheme("mailto:a@b"));
}

// --- online update -----------------------------------------------------------

class ShellSupportOnlineUpdate : public core::test_support::Installation {
 protected:
  // Sets up a run that succeeds at every callback: signed on, exclusive access granted (0),
  // identification written, launch accepted. A test then replaces just the callback whose failure
  // it wants to see. The update directory contains a blank so that argument quoting is exercised.
  void SetUp() override {
    Installation::SetUp();
    useFolders();
    folder = server + "autoupdt/";
    std::filesystem::create_directories(folder);
    core::Settings& s = c->settings;
    s.ProductName = "Kestra Test";
    s.SoftwareUpdateFtpBase = "updates.example";
    s.SoftwareUpdateFtpPort = "21";
    s.SoftwareUpdateFtpDir = "/rel ease";
    c->SessionRights[26] = true;
    services.signOn = [this] {
      ++signOns;
      return true;
    };
    services.acquireExclusive = [](bool) { return 0; };
    services.releaseExclusive = [] {};
    services.writeIdentification = [] { return true; };
    services.account = [] { return UpdateAccount{"upduser", "s3cret-pw"}; };
    // Records the launch instead of starting a process, which lets tests inspect the arguments and
    // environment, or check that no launch happened.
    services.start = [this](const AutoUpdateLaunch& l) {
      launched.push_back(l);
      return true;
    };
  }

  void installProgram(const std::string& script) {
    writeFile(folder + "autoupdt", script);
    // The file has to be executable, because the launch test runs it as a real program through
    // StartAutoUpdate.
    chmod((folder + "autoupdt").c_str(), 0755);
  }

  std::string folder;
  // The callbacks capture this fixture, so they use its counters and lists directly and must not
  // outlive it.
  OnlineUpdateServices services;
  std::vector<AutoUpdateLaunch> launched;
  int signOns = 0;
  platform::RecordingInteraction ui;
};

TEST_F(ShellSupportOnlineUpdate, ParametersCarryNoCredentials) {
  core::Settings& s = c->settings;
  EXPECT_EQ(AutoUpdateParameters(s), "App=kestr32 Ftp=updates.example Port=21 Dir=\"/rel ease\"");
  // A sequence refines a date, so on its own it is left out; once the date is set, both are added,
  // date first.
  s.SoftwareUpdateIgnoreBeforeSequence = "7";  // without a date it is not passed
  EXPECT_EQ(AutoUpdateParameters(s), "App=kestr32 Ftp=updates.example Port=21 Dir=\"/rel ease\"");
  s.SoftwareUpdateIgnoreBeforeDate = "20240101";
  EXPECT_EQ(AutoUpdateParameters(s),
            "App=kestr32 Ftp=updates.example Port=21 Dir=\"/rel ease\" IgnoreBeforeDate=20240101 "
            "IgnoreBeforeSequence=7");

  // The argument list carries Dir=/rel ease without the quotes seen in the text form. Quotes serve
  // to hold a value together in one string; inside a separate argument they would become part of
  // the path.
  const AutoUpdateLaunch l = BuildAutoUpdateLaunch(*c, {"upduser", "s3cret-pw"});
  EXPECT_EQ(l.arguments, (std::vector<std::string>{"App=kestr32", "Ftp=updates.example", "Port=21", "Dir=/rel ease",
                                                   "IgnoreBeforeDate=20240101", "IgnoreBeforeSequence=7"}));
  EXPECT_EQ(l.workingFolder, folder);
  // Arguments of a running process can be listed by other programs on many systems, so neither the
  // user name nor the password may appear in them.
  for (const std::string& a : l.arguments) {
    EXPECT_EQ(a.find("s3cret"), std::string::npos);
    EXPECT_EQ(a.find("upduser"), std::string::npos);
  }
}

TEST_F(ShellSupportOnlineUpdate, EachSettingStaysOneArgumentWhateverItHolds) {
  core::Settings& s = c->settings;
  // Merely wrapping this value in quotes would give Dir="/x" Pass=evil "y", which splits into
  // three arguments. As a list element it stays one, with its own quotes kept as ordinary
  // characters.
  s.SoftwareUpdateFtpDir = "/x\" Pass=evil \"y";
  s.SoftwareUpdateFtpBase = "host name";
  s.SoftwareUpdateIgnoreBeforeDate = "2024 01";
  const AutoUpdateLaunch l = BuildAutoUpdateLaunch(*c, {"upduser", "s3cret-pw"});
  EXPECT_EQ(l.arguments, (std::vector<std::string>{"App=kestr32", "Ftp=host name", "Port=21",
                                                   "Dir=/x\" Pass=evil \"y", "IgnoreBeforeDate=2024 01"}));
}

TEST_F(ShellSupportOnlineUpdate, LaunchedProgramGetsAccountOnlyInItsEnvironment) {
  const std::string out = root + "/child.txt";
  // The script writes its arguments, working folder and the two account variables to a file, in
  // that order. The order matters below: the arguments are the first line and the password is the
  // last.
  installProgram("#!/bin/sh\n{ echo \"ARGS:$*\"; echo \"PWD:$(pwd)\"; echo \"USER:$KESTR_UPDATE_USER\"; "
                 "echo \"PASS:$KESTR_UPDATE_PASSWORD\"; } > '" + out + "'\n");
  // Mixed case is stored on purpose. ReadUpdateAccount must hand over both values in lower case,
  // as the USER and PASS lines show.
  c->protectedStore().writeString("Software Update", "UpdateAccountUser", "UpdUser");
  c->protectedStore().writeString("Software Update", "UpdateAccountPassword", "S3cret-PW");
  services.account = [this] { return ReadUpdateAccount(*c); };
  services.start = [](const AutoUpdateLaunch& l) { return StartAutoUpdate(l); };
  ASSERT_TRUE(RunOnlineSoftwareUpdate(*c, ui, services));
  // The program's last line, whole.
  std::string text;
  // The run returns without waiting for the program, so the file may be absent or half written at
  // first. Requiring a line end after "PASS:" keeps a partly written last line from being
  // accepted, and text keeps the latest content for the failure message.
  EXPECT_TRUE(platform::testing::WaitUntil([&] {
    text = readFile(out);
    const auto pass = text.find("PASS:");
    return pass != std::string::npos && text.find('\n', pass) != std::string::npos;
  })) << text;
  EXPECT_NE(text.find("ARGS:App=kestr32 Ftp=updates.example Port=21 Dir=/rel ease\n"), std::string::npos) << text;
  EXPECT_NE(text.find("USER:upduser\n"), std::string::npos) << text;  // lower-cased
  EXPECT_NE(text.find("PASS:s3cret-pw\n"), std::string::npos) << text;
  // The whole output does contain the password, on its last line, so the check is limited to the
  // first line, which holds the arguments.
  const std::string args = text.substr(0, text.find('\n'));
  EXPECT_EQ(args.find("s3cret"), std::string::npos);
}

// Walks through the points at which a run can stop, in one test. The blocks build on each other:
// the program put in place by one is used by the next, and each replaced callback is set back
// before the following block.
TEST_F(ShellSupportOnlineUpdate, StopsWithTheirMessages) {
  // The closing sentences are composed from the same settings that the run uses, so the expected
  // messages follow the settings instead of repeating their text.
  const std::string persist = core::ComposeSupportPersistText(c->settings);
  const std::string contact = core::ComposeSupportContactText(c->settings);
  // Not installed: the message, no sign-on.
  EXPECT_FALSE(RunOnlineSoftwareUpdate(*c, ui, services));
  EXPECT_EQ(ui.texts().back(),
            "The Online Software Update program is not properly installed or configured. " + contact);
  EXPECT_EQ(signOns, 0);

  // A staged copy under Updates/ is put in place only for a user signed on
  // with the right.
  std::filesystem::create_directories(folder + "Updates");
  writeFile(folder + "Updates/autoupdt", "#!/bin/sh\n");
  ui.clear();
  c->SessionRights[26] = false;
  EXPECT_FALSE(RunOnlineSoftwareUpdate(*c, ui, services));
  EXPECT_FALSE(std::filesystem::exists(folder + "autoupdt"));
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_NE(ui.texts().back().find("Software Update"), std::string::npos);  // not authorized
  services.signOn = [this] {
    ++signOns;
    return false;
  };
  ui.clear();
  EXPECT_FALSE(RunOnlineSoftwareUpdate(*c, ui, services));
  EXPECT_FALSE(std::filesystem::exists(folder + "autoupdt"));
  services.signOn = [this] {
    ++signOns;
    return true;
  };
  c->SessionRights[26] = true;
  // Earlier runs in this test may have raised the counter. Starting from zero makes the expected
  // value 1 stand for this run alone.
  signOns = 0;
  ui.clear();
  // The queued "no" ends the run after the staged program has been copied, so the copy can be
  // checked without a launch. The copied program stays in place although the run returns false.
  ui.answerNext(platform::ModalResult::no);
  EXPECT_FALSE(RunOnlineSoftwareUpdate(*c, ui, services));
  EXPECT_TRUE(std::filesystem::exists(folder + "autoupdt"));
  EXPECT_TRUE(std::filesystem::exists(folder + "Test For Long Filename Support.txt"));
  EXPECT_EQ(signOns, 1);  // asked once, before the copy

  ui.clear();
  // The stub refuses just when called with its flag set. Getting the exclusive access message
  // therefore also shows that the run makes the call with true; with false it would have received
  // 0 and gone on.
  services.acquireExclusive = [](bool warn) { return warn ? -5 : 0; };
  EXPECT_FALSE(RunOnlineSoftwareUpdate(*c, ui, services));
  EXPECT_EQ(ui.texts().back(), "Automatic software update operations require exclusive access to the Kestra Test "
                               "system. Instruct all other users to exit this program before performing a software "
                               "update.");
  services.acquireExclusive = [](bool) { return 0; };

  ui.clear();
  ui.answerNext(platform::ModalResult::no);
  EXPECT_FALSE(RunOnlineSoftwareUpdate(*c, ui, services));
  EXPECT_EQ(ui.texts().back(),
            "The software update has been cancelled at your request. You may run this update utility again after a "
            "current database backup has been performed.");

  ui.clear();
  // A failed identification file must stop the run before the launch, with its own message.
  services.writeIdentification = [] { return false; };
  EXPECT_FALSE(RunOnlineSoftwareUpdate(*c, ui, services));
  EXPECT_EQ(ui.texts().back(), "Unable to save important system identification information. " +
                                   core::ComposeDatabaseConsistencyText() + " " + persist);
  services.writeIdentification = [] { return true; };

  ui.clear();
  services.start = [](const AutoUpdateLaunch&) { return false; };
  EXPECT_FALSE(RunOnlineSoftwareUpdate(*c, ui, services));
  EXPECT_EQ(ui.texts().back(), "Unable to launch the automatic software update utility. " + persist);
  // A failed launch is also written to the log in the install folder, besides being shown to the
  // user.
  EXPECT_NE(readFile(install + "BCCLMACT.LOG").find("Unable to launch"), std::string::npos);
  // The recording start callback was in place until the last block, so an empty list proves that
  // none of the earlier stops got as far as launching.
  EXPECT_TRUE(launched.empty());
}

TEST_F(ShellSupportOnlineUpdate, TeaserAndClientQuestion) {
  installProgram("#!/bin/sh\n");
  // With the teaser on, the run shows the advertising text and ends, even though the program is
  // installed and the user has the right.
  c->settings.EnableSoftwareUpdatesTeaser = true;
  EXPECT_FALSE(RunOnlineSoftwareUpdate(*c, ui, services));
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0],
            "The Online Software Update feature allows users to update to the latest software release automatically "
            "over the Internet. This optional feature is available to all Kestra Test distributors for use by their "
            "providers.");
  c->settings.EnableSoftwareUpdatesTeaser = false;

  // Moving the install folder away from its usual place adds a second question. The answers are
  // used in order: "yes" to the first, "no" to the client one. Two recorded texts mean the refusal
  // brought no closing message.
  c->folders.InstallDir = root + "/elsewhere/";  // a client workstation
  ui.clear();
  ui.answerNext(platform::ModalResult::yes);
  ui.answerNext(platform::ModalResult::no);
  EXPECT_FALSE(RunOnlineSoftwareUpdate(*c, ui, services));
  EXPECT_EQ(ui.texts().size(), 2u);  // the client question ends it silently
  EXPECT_TRUE(launched.empty());

  ui.clear();
  ui.answerNext(platform::ModalResult::yes);
  ui.answerNext(platform::ModalResult::yes);
  EXPECT_TRUE(RunOnlineSoftwareUpdate(*c, ui, services));
  ASSERT_EQ(launched.size(), 1u);
  // The two entries are the account variables that the script in the launch test reads.
  EXPECT_EQ(launched[0].environment.size(), 2u);
}

TEST_F(ShellSupportOnlineUpdate, IdentificationFile) {
  core::Settings& s = c->settings;
  s.ContactName = "Help Desk";
  s.SoftwareUpdateExeCheckPath = "%SERVER_DIR%\\KESTR32";
  s.SoftwareUpdateWaitForFtpServiceSeconds = 0;
  s.SoftwareUpdateWaitForDatabaseSeconds = 30;
  // An existing file is seeded to show that writing merges into it: a wait of 0 removes the old
  // value 12, and the unrelated section Other survives.
  writeFile(folder + "autoupdt.ini", "[Identification]\r\nWaitForFtpServiceSeconds=12\r\n[Other]\r\nKeep=1\r\n");
  AutoUpdateSubmitter inst{"INT1", "SUB1", "EIN1", "NAME ONE"};
  // The second submitter is left empty. Its SubmitterId1500 key must still be written with an
  // empty value, and value_or("?") tells that apart from a missing key.
  ASSERT_TRUE(WriteAutoUpdateIdentificationFile(*c, "1.2.3.4", inst, AutoUpdateSubmitter{}));
  platform::IniDocument ini;
  ASSERT_TRUE(ini.load(folder + "autoupdt.ini").ok());
  EXPECT_EQ(ini.value("Identification", "ProductName").value_or("?"), "Kestra Test");
  EXPECT_EQ(ini.value("Identification", "ContactName").value_or("?"), "Help Desk");
  EXPECT_EQ(ini.value("Identification", "ProgramVersion").value_or("?"), "1.2.3.4");
  EXPECT_EQ(ini.value("Identification", "SubmitterNameUB92").value_or("?"), "NAME ONE");
  EXPECT_EQ(ini.value("Identification", "SubmitterId1500").value_or("?"), "");
  // The path goes into the file with its macro unexpanded.
  EXPECT_EQ(ini.value("Identification", "AutoUpdateExeCheckPath").value_or("?"), "%SERVER_DIR%\\KESTR32");
  EXPECT_FALSE(ini.hasKey("Identification", "WaitForFtpServiceSeconds"));
  EXPECT_EQ(ini.value("Identification", "WaitForDatabaseSeconds").value_or("?"), "30");
  EXPECT_EQ(ini.value("Update Status", "UpdateResult").value_or("?"), "-1");
  EXPECT_EQ(ini.value("Other", "Keep").value_or("?"), "1");

  // Without the folder the file can't be created, and the failure comes back as false.
  std::filesystem::remove_all(folder);  // no folder to write into
  EXPECT_FALSE(WriteAutoUpdateIdentificationFile(*c, "", inst, inst));
}

TEST_F(ShellSupportOnlineUpdate, NetworkAnalyzerTest) {
  TestNetworkAnalyzerTrigger(*c, ui);
  EXPECT_EQ(ui.texts().back(), "The network analyzer trigger option is disabled ... no trigger has been attempted.");
  // The trigger needs the debug mode as well as a file name; with neither set, the call above
  // reports that it is disabled. The texts pile up, so the newest one is checked.
  c->settings.EnableDatabaseDebugMode = true;
  c->settings.NetworkAnalyzerTriggerFile = server + "TRIGGER.TXT";
  TestNetworkAnalyzerTrigger(*c, ui);
  EXPECT_NE(ui.texts().back().find("The network analyzer has been triggered."), std::string::npos);
}

}  // namespace
}  // namespace shell
