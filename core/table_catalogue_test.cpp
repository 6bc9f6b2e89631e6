/*
 * Writes small settings files into a temporary installation, loads them and compares the resulting
 * lists, defaults included. The width and version texts need no files and run from tables of
 * cases. Most loads go into local lists; the test of releasing the catalogue uses the program-wide
 * one and empties it again. One test also points the program's install folder at the temporary
 * one, to find the activity log there.
 */
#include "core/table_catalogue.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/test_support.h"

namespace core {
namespace {

using test_support::Installation;
using test_support::readFile;
using test_support::writeFile;

class CoreTableCatalogue : public Installation {};

TEST_F(CoreTableCatalogue, CatalogueInFileOrderWithDefaults) {
  // BSCLAIM.DBF has an empty value and still becomes an entry, because the catalogue is built from
  // the keys and not from their values.
  writeFile(install + "KESTR32.INI",
            "[Database Tables]\r\nBCCLAIM.DBF=1\r\nUTILMAST.DBF=1\r\nBSCLAIM.DBF=\r\n"
            "[Database Tables - BCCLAIM.DBF]\r\nDescription=Institutional Claims\r\nUserCanMaintain=1\r\n"
            "TableAllowFlags=8\r\n"
            "[database tables - bsclaim.dbf]\r\nUserCanMaintain=0\r\n");
  TableCatalogList catalog;
  LoadTableCatalog(install + "KESTR32.INI", catalog);
  ASSERT_EQ(catalog.size(), 3u);
  EXPECT_EQ(catalog[0].Name, "BCCLAIM.DBF");
  EXPECT_EQ(catalog[0].Info.Description, "Institutional Claims");
  EXPECT_TRUE(catalog[0].Info.UserCanMaintain);
  EXPECT_EQ(catalog[1].Name, "UTILMAST.DBF");
  EXPECT_EQ(catalog[1].Info.Description, "*** Description Missing ***");
  EXPECT_FALSE(catalog[1].Info.UserCanMaintain);
  EXPECT_EQ(catalog[2].Info.Description, "*** Description Missing ***");
  // The flag is one bit of the number, so it is masked out before the comparison.
  EXPECT_EQ(ReadTableAllowFlags(install + "KESTR32.INI", "BCCLAIM.DBF") & kPackOnSelectedFlag, kPackOnSelectedFlag);
  EXPECT_EQ(ReadTableAllowFlags(install + "KESTR32.INI", "UTILMAST.DBF"), 0);

  // Loads into the list that still holds three entries, which shows that a missing file empties
  // it.
  LoadTableCatalog(install + "MISSING.INI", catalog);
  EXPECT_TRUE(catalog.empty());

  // Objects that users hang on an entry are released with the catalogue.
  LoadTableCatalog(install + "KESTR32.INI");
  auto held = std::make_shared<int>(5);
  // A second owner: the count is 2 until the catalogue is freed, and the 1 below proves that the
  // entry let go of its share.
  TableCatalog()[0].Info.Objects[1] = held;
  FreeTableCatalog();
  EXPECT_TRUE(TableCatalog().empty());
  EXPECT_EQ(held.use_count(), 1);
}

TEST_F(CoreTableCatalogue, KeysThatAreNotPlainFileNamesAreSkippedAndLogged) {
  writeFile(install + "KESTR32.INI",
            "[Database Tables]\r\nBCCLAIM.DBF=1\r\n../../x.dbf=1\r\n/etc/passwd=1\r\n..\\UP.DBF=1\r\n..=1\r\n"
            "SUB/T.DBF=1\r\nUTILMAST.DBF=1\r\n");
  const std::string savedInstall = core().folders.InstallDir;
  // The log is looked for in this folder below, so the program's folder is switched for the load.
  // It is put back before the first assertion, so a failing ASSERT cannot leave it changed for
  // later tests.
  core().folders.InstallDir = install;
  TableCatalogList catalog;
  LoadTableCatalog(install + "KESTR32.INI", catalog);
  core().folders.InstallDir = savedInstall;
  ASSERT_EQ(catalog.size(), 2u);
  EXPECT_EQ(catalog[0].Name, "BCCLAIM.DBF");
  EXPECT_EQ(catalog[1].Name, "UTILMAST.DBF");
  const std::string log = readFile(install + kInstitutionalActivityLog);
  // The ".." is searched with its quotes, since the bare dots would also be found in
  // "../../x.dbf".
  for (const char* name : {"../../x.dbf", "/etc/passwd", "..\\UP.DBF", "\"..\"", "SUB/T.DBF"})
    EXPECT_NE(log.find(name), std::string::npos) << name;
}

TEST_F(CoreTableCatalogue, LocalFieldsWithCaptionsAndLengths) {
  // Holds the edge cases on purpose: Length10 is not a number and falls back to 1, and Caption11
  // lies past the section's 10 entries and is not read.
  writeFile(install + "KESTR32.INI",
            "[Local Fields - Payer]\r\nCaption1=Region\r\nLength1=3\r\nCaption6=Last\r\nLength6=12\r\n"
            "[Local Fields - Claim 1500 Line]\r\nCaption10=Tenth\r\nLength10=x\r\nCaption11=beyond\r\n"
            "[Local Fields - DataComm]\r\nCommVar2Caption=Mailbox\r\n"
            "[Local Fields - DataComm 1500]\r\nCommVar3Caption=Queue\r\n");
  LocalFieldAssignments fields;
  LoadLocalFieldAssignments(install + "KESTR32.INI", fields);
  const auto& payer = fields[LocalFieldSection::Payer];
  ASSERT_EQ(payer.size(), 6u);
  EXPECT_EQ(payer[0].Caption, "Region");
  EXPECT_EQ(payer[0].Length, 3);
  EXPECT_EQ(payer[1].Caption, "");
  EXPECT_EQ(payer[1].Length, 1);
  EXPECT_EQ(payer[5].Length, 12);
  const auto& line = fields[LocalFieldSection::Claim1500Line];
  ASSERT_EQ(line.size(), 10u);
  EXPECT_EQ(line[9].Caption, "Tenth");
  EXPECT_EQ(line[9].Length, 1);
  EXPECT_EQ(fields[LocalFieldSection::Claim1500].size(), 8u);
  EXPECT_EQ(fields[LocalFieldSection::Claim1500Payer].size(), 4u);
  // The first three slots belong to DataComm and the last three to DataComm 1500, so Mailbox is at
  // 1 and Queue at 5.
  EXPECT_EQ(fields.commVarCaptions, (std::array<std::string, 6>{"", "Mailbox", "", "", "", "Queue"}));
}

// The cases sit on both sides of the length steps. Length 8 at 120 pixels per inch is 96 * 1.25 =
// 120, cut to 100 where the edit is only that wide; length 1 at 144 is 25.5, rounded to 26; length
// 40 at 72 stays 440, as a coarse screen does not shrink it.
TEST(CoreLocalFieldWidth, WidthsByLengthAndScreen) {
  const struct {
    int length, current, ppi, width;
  } cases[] = {
      {0, 77, 96, 77},   {1, 500, 96, 17},  {2, 500, 96, 30},   {3, 500, 96, 39},   {6, 500, 96, 78},
      {7, 500, 96, 84},  {12, 500, 96, 144}, {13, 500, 96, 143}, {8, 500, 120, 120}, {8, 100, 120, 100},
      {1, 500, 144, 26}, {40, 500, 72, 440}, {2, 500, 120, 38},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetLocalFieldEditWidth(c.length, c.current, c.ppi), c.width) << c.length << " at " << c.ppi;
  }
}

// Covers a zero release with and without a build, blanks trimmed around the label, and a label of
// blanks alone, which counts as none.
TEST(CoreVersionText, LabelAndNumbers) {
  using platform::FileVersion;
  const struct {
    const char* label;
    std::optional<FileVersion> version;
    const char* text;
  } cases[] = {
      {"", FileVersion{4, 2, 0, 0}, "4.2"},
      {"", FileVersion{4, 2, 0, 7}, "4.2.0.7"},
      {"", FileVersion{4, 2, 3, 0}, "4.2.3"},
      {"  Release 9  ", FileVersion{4, 2, 3, 1}, "Release 9 (4.2.3.1)"},
      {"Release 9", std::nullopt, "Release 9"},
      {" ", std::nullopt, "<< Unknown >>"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramVersionText(c.label, c.version), c.text) << c.text;
  EXPECT_EQ(kUB92PrintFormVersions[1].Description, std::string("Enhanced CMS-1450 (UB-04) Format"));
  EXPECT_EQ(k1500PrintFormVersions[0].Number, 2);
}

TEST_F(CoreTableCatalogue, PathAndFileHelpers) {
  std::string out;
  for (const auto& [in, expected] : std::vector<std::pair<std::string, std::string>>{
           {"", ""}, {"/a/b", "/a/b/"}, {"/a/b/", "/a/b/"}, {"C:\\x\\", "C:\\x\\"}}) {
    AddTrailingBackslash(in, out);
    EXPECT_EQ(out, expected) << in;
  }
  // Starts with a value that differs from the file's, so the first comparison proves that the
  // version was written.
  platform::FileVersion v{1, 1, 1, 1};
  writeFile(data + "PROG", "KESTR-FILE-VERSION=4.2.0.7");
  writeFile(data + "PLAIN", "nothing");
  EXPECT_TRUE(GetFileVersion(data + "PROG", v));
  EXPECT_EQ(v, (platform::FileVersion{4, 2, 0, 7}));
  EXPECT_FALSE(GetFileVersion(data + "PLAIN", v));
  // Still the version of PROG: the failed read of PLAIN left it alone.
  EXPECT_EQ(v, (platform::FileVersion{4, 2, 0, 7}));

  EXPECT_TRUE(ClearReadOnlyAttribute(data + "ABSENT"));
  // PLAIN still has its write permission here, so this is the case with nothing to change; the
  // call after the chmod has to restore the bit.
  EXPECT_TRUE(ClearReadOnlyAttribute(data + "PLAIN"));
  ::chmod((data + "PLAIN").c_str(), 0444);
  EXPECT_TRUE(ClearReadOnlyAttribute(data + "PLAIN"));
  struct stat st{};
  ::stat((data + "PLAIN").c_str(), &st);
  // Reads the mode from disk, so the test does not rely on the returned answer alone.
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
}

}  // namespace
}  // namespace core
