// The provider usage count over claim fixtures in the data folder and two
// archive folders, beside one folder that is not an archive: deleted claims,
// a professional claim that refers twice, counts by location, the clone of
// an open table, cancel, the archive question and lock, and a folder whose
// tables cannot be opened.
#include "reference/parties/providers/provider_usage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "reference/parties/providers/tests/provider_fixture.h"

namespace reference::parties::providers {
namespace {

using platform::ModalResult;

class ProviderUsageTest : public testing::ProviderDatabase {
 protected:
  void SetUp() override {
    ProviderDatabase::SetUp();
    for (const char* folder : {"archub92/A2019/", "archub92/A2020/"}) MakeArchive(folder, {"BCCLAIM", "BCCPAYER"});
    // Not an archive: no BCCPAYER.DBF.
    MakeArchive("archub92/Broken/", {"BCCLAIM"});
    // Provider 7 on institutional claims: a pre-transmit, a transmitted
    // (its second payer row), a deleted claim and a claim of another provider.
    Claim(nullptr, 1, "", "CL", {7});
    Claim(nullptr, 2, "", "TR", {3, 7});
    Claim(nullptr, 3, "DEL", "CL", {7});
    Claim(nullptr, 4, "", "PD", {3});
    Claim("archub92/A2019/", 10, "", "PD", {7});
    Claim("archub92/A2019/", 11, "", "XX", {7, 7});
    Claim("archub92/A2020/", 12, "", "TR", {7});
    Claim("archub92/Broken/", 13, "", "CL", {});
  }

  // Builds these tables in a folder under the data folder.
  void MakeArchive(const std::string& folder, std::initializer_list<const char*> aliases) {
    std::filesystem::create_directories(data + folder);
    for (const char* alias : aliases)
      for (const char* ext : {".DBF", ".MDX", ".DBT"})
        if (std::filesystem::exists(data + alias + ext))
          std::filesystem::copy_file(data + alias + ext, data + folder + alias + ext);
  }

  // Adds a claim header and its payer rows (folder nullptr: the data folder).
  void Claim(const char* folder, int number, const char* status, const char* location,
             std::initializer_list<int> providers) {
    Append(folder, "BCCLAIM", {{"CLAIM", std::to_string(number)}, {"STATUS", status}, {"LOCATION", location}});
    for (int p : providers)
      Append(folder, "BCCPAYER", {{"CP_CLAIM", std::to_string(number)}, {"CP_PROVREC", std::to_string(p)}});
  }
  void Append(const char* folder, const char* alias, const core::testing::FieldValues& values) {
    if (!folder) {
      AddRow(alias, values);
      return;
    }
    const DATA4 d = d4open(engine.Handle(), (data + folder + alias + ".DBF").c_str());
    ASSERT_NE(d, 0u) << code4errorCode(engine.Handle(), 0) << " " << data + folder + alias;
    ASSERT_NE(i4open(d, nullptr), 0u);  // the tags follow the appends
    d4appendStart(d, 0);
    d4blank(d);
    for (const auto& [field, value] : values) f4assign(d4field(d, field), value.c_str());
    ASSERT_EQ(d4append(d), 0);
    d4close(d);
  }

  ProviderUsageCheckServices Services() {
    ProviderUsageCheckServices s;
    s.Engine = engine.Handle();
    s.DataDir = data;
    s.AcquireArchiveLock = [this] {
      ++lockTaken;
      return lockResult;
    };
    s.ReleaseArchiveLock = [this] { ++lockReleased; };
    return s;
  }

  int lockResult = 0, lockTaken = 0, lockReleased = 0;
};

TEST_F(ProviderUsageTest, OneFolderByLocation) {
  ProviderUsageCounter counter(7, true);
  ASSERT_TRUE(counter.CountFolder(engine.Handle(), true, data)) << counter.Failure << code4errorCode(engine.Handle(), 0);
  EXPECT_EQ(counter.Counts.PreTransmit, 1);
  EXPECT_EQ(counter.Counts.Transmitted, 1);
  EXPECT_EQ(counter.Counts.Paid, 0);
  EXPECT_EQ(counter.Counts.Processed, 4);  // the deleted claim is processed, never counted
  // A clone of the table the engine context has open reads the same.
  dbaccess::TCBTable open;
  open.DataBaseName = core::kMainDataBaseName;
  open.SetFileAlias("BCCLAIM");
  open.Open();
  ProviderUsageCounter again(7, true);
  ASSERT_TRUE(again.CountFolder(engine.Handle(), true, data));
  EXPECT_EQ(again.Counts.PreTransmit + again.Counts.Transmitted, 2);
}

TEST_F(ProviderUsageTest, AnArchiveFolderAlone) {
  ProviderUsageCounter counter(7, true);
  ASSERT_TRUE(counter.CountFolder(engine.Handle(), false, data + "archub92/A2019/")) << counter.Failure;
  EXPECT_EQ(counter.Counts.Processed, 2);
  EXPECT_EQ(counter.Counts.Paid, 2);
}

TEST_F(ProviderUsageTest, OnlyFoldersWithBothFilesAreArchives) {
  std::vector<std::string> folders = ListClaimArchiveFolders(data, true);
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders, (std::vector<std::string>{data + "archub92/A2019/", data + "archub92/A2020/"}));
  EXPECT_TRUE(ListClaimArchiveFolders(data, false).empty());
}

TEST_F(ProviderUsageTest, ChecksWithAndWithoutArchives) {
  {
    ProviderUsageCheck check(7, true, Services());
    ui.answerNext(ModalResult::yes);
    ASSERT_TRUE(check.Run());
    EXPECT_EQ(check.Counts().PreTransmit, 1);
    EXPECT_EQ(check.Counts().Transmitted, 2);
    EXPECT_EQ(check.Counts().Paid, 2);  // a claim with two rows of the provider counts once
    EXPECT_EQ(lockTaken, 1);
    EXPECT_EQ(lockReleased, 1);
    EXPECT_EQ(check.ResultText(),
              "The selected provider is referenced as follows:\r\n\r\n  Pre-transmit (CL) claims:  1\r\n"
              "  Transmitted (TR) claims:  2\r\n  Paid (PD) claims:  2\r\n\r\n"
              "Consider Options 2 and 3 before deleting the provider record.");
  }
  {
    // A provider on no current claim, archives left out: the advice.
    ProviderUsageCheck check(99, true, Services());
    ui.answerNext(ModalResult::no);
    ASSERT_TRUE(check.Run());
    EXPECT_EQ(lockTaken, 1);
    EXPECT_NE(check.ResultText().find("It may still be referenced on claims in one of the claim archives."),
              std::string::npos);
  }
  {
    // Without the setting no lock is taken.
    ProviderUsageCheckServices s = Services();
    s.RequireExclusiveClaimArchiveAccess = false;
    ProviderUsageCheck check(99, true, s);
    ui.answerNext(ModalResult::yes);
    ASSERT_TRUE(check.Run());
    EXPECT_EQ(lockTaken, 1);
    EXPECT_EQ(check.ResultText(),
              "The selected provider is not referenced on any claims. The provider record may be safely deleted "
              "if desired.");
  }
}

TEST_F(ProviderUsageTest, ARefusedArchiveLockCountsNothing) {
  lockResult = -4;
  ProviderUsageCheck check(7, true, Services());
  ui.answerNext(ModalResult::yes);
  EXPECT_FALSE(check.Run());
  EXPECT_EQ(check.Counts().Processed, 0);
  EXPECT_EQ(lockReleased, 0);
  EXPECT_TRUE(Shown("Unable to obtain exclusive access to the claim archives."));
}

TEST_F(ProviderUsageTest, CancelEndsTheCheckWithoutCounts) {
  for (int n = 100; n < 130; ++n) Claim(nullptr, n, "", "CL", {7});
  ProviderUsageCheckServices s = Services();
  ProviderUsageCheck* running = nullptr;
  int reports = 0;
  s.Progress = [&](int processed) {
    EXPECT_EQ(processed % 10, 0);
    if (++reports == 2) running->RequestCancel();
  };
  ProviderUsageCheck check(7, true, s);
  running = &check;
  ui.answerNext(ModalResult::yes);
  ASSERT_TRUE(check.Run());
  EXPECT_EQ(check.Counts().Processed, 20);
  EXPECT_EQ(check.ResultText(), "The provider usage check has been cancelled at the user's request.");
  EXPECT_EQ(lockReleased, 1);
}

TEST_F(ProviderUsageTest, AFolderThatCannotBeReadNeverSaysTheProviderMayBeDeleted) {
  // An archive whose payer table is damaged: it holds both files but cannot be opened.
  MakeArchive("archub92/A2021/", {"BCCLAIM"});
  { std::ofstream(data + "archub92/A2021/BCCPAYER.DBF") << "not a table"; }
  Claim("archub92/A2021/", 20, "", "CL", {});
  ProviderUsageCheck check(99, true, Services());
  ui.answerNext(ModalResult::yes);
  ASSERT_TRUE(check.Run());
  EXPECT_TRUE(Shown("Unable to open Institutional claim payers table."));
  EXPECT_EQ(check.ResultText().find("safely deleted"), std::string::npos);
  EXPECT_NE(check.ResultText().find("The provider usage check is incomplete"), std::string::npos);
  EXPECT_NE(check.ResultText().find("A2021"), std::string::npos);
}

TEST_F(ProviderUsageTest, AProfessionalClaimBillingAndRenderingByTheRowCountsOnce) {
  AddRow("BSCLAIM", {{"CLAIM", "1"}, {"LOCATION", "CL"}, {"C_BILLSEQ", "7"}});
  AddRow("BSLINES", {{"CLAIM", "1"}, {"L_RENDSEQ", "7"}});
  AddRow("BSCLAIM", {{"CLAIM", "2"}, {"LOCATION", "TR"}, {"C_PINPRSEQ", "7"}});
  AddRow("BSCLAIM", {{"CLAIM", "3"}, {"LOCATION", "PD"}, {"C_BILLSEQ", "2"}});
  AddRow("BSLINES", {{"CLAIM", "3"}, {"L_RENDSEQ", "2"}});
  AddRow("BSLINES", {{"CLAIM", "3"}, {"L_RENDSEQ", "7"}});
  AddRow("BSCLAIM", {{"CLAIM", "4"}, {"STATUS", "DEL"}, {"LOCATION", "CL"}, {"C_BILLSEQ", "7"}});
  ProviderUsageCounter counter(7, false);
  ASSERT_TRUE(counter.CountFolder(engine.Handle(), true, data)) << counter.Failure << code4errorCode(engine.Handle(), 0);
  EXPECT_EQ(counter.Counts.PreTransmit, 1);
  EXPECT_EQ(counter.Counts.Transmitted, 1);
  EXPECT_EQ(counter.Counts.Paid, 1);
}

}  // namespace
}  // namespace reference::parties::providers
