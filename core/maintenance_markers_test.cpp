/*
 * Checks the marker functions through the settings file itself: a test sets fields of c->settings
 * or writes an INI text, calls the function, and reads the stored text back. State carries over
 * inside a test, so a later step often relies on what an earlier one left in the file. The tests
 * without the fixture cover the parts that need no installation, the date pattern and the
 * identifiers. Size checks run mostly on a supplied size function, so no huge files are needed.
 */
#include "core/maintenance_markers.h"

#include <set>

#include "common/rwt_ini_file.h"
#include "core/test_support.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"

namespace core {
namespace {

using platform::delphi::EncodeDate;
using platform::delphi::EncodeDateTime;
using platform::delphi::ScopedFixedClock;
using test_support::Installation;
using test_support::readFile;
using test_support::writeFile;

class CoreMarkers : public Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
  }
  std::string general(const char* key) {
    return common::TRwtIniFile(server + "KESTR32.INI").ReadString("General", key, "<none>");
  }
};

TEST_F(CoreMarkers, ArchivingAndPackMarkersFollowTheirOptions) {
  // The fixed clock makes the pack date predictable; its 10:00 must not show up in the stored
  // whole day number.
  ScopedFixedClock clock(EncodeDateTime(2026, 5, 6, 10, 0, 0, 0));
  c->settings.RecommendClaimArchivingNextDate = 46200;
  SaveRecommendClaimArchivingDate(*c);
  EXPECT_EQ(general("RecommendClaimArchivingNextDate"), "46200");

  // With the option off, neither the file nor the settings in memory may change, although the
  // reader would return 5.
  c->settings.EnablePeriodicPackOnExit = false;
  SavePeriodicPackMarkers(*c, [](int) { return 5; });
  EXPECT_EQ(general("PeriodicPackLastPackDate"), "<none>");
  EXPECT_EQ(c->settings.PeriodicPackLastUB92ClaimNumber, 0);

  c->settings.EnablePeriodicPackOnExit = true;
  SavePeriodicPackMarkers(*c, [](int counter) { return counter == 2 ? 120 : 340; });
  EXPECT_EQ(general("PeriodicPackLastUB92ClaimNumber"), "120");
  EXPECT_EQ(general("PeriodicPackLast1500ClaimNumber"), "340");
  EXPECT_EQ(general("PeriodicPackLastPackDate"), std::to_string(static_cast<int>(EncodeDate(2026, 5, 6))));
  // A counter that cannot be read keeps the last good marker.
  SavePeriodicPackMarkers(*c, [](int counter) { return counter == 2 ? -1 : 350; });
  // The -1 for counter 2 leaves 120 in place, while the other counter still moves from 340 to 350
  // in the same call.
  EXPECT_EQ(general("PeriodicPackLastUB92ClaimNumber"), "120");
  EXPECT_EQ(general("PeriodicPackLast1500ClaimNumber"), "350");

  // With the advice switched off, the new value 1 is not written and the 46200 from the first save
  // remains.
  c->settings.RecommendClaimArchiving = false;
  c->settings.RecommendClaimArchivingNextDate = 1;
  SaveRecommendClaimArchivingDate(*c);
  EXPECT_EQ(general("RecommendClaimArchivingNextDate"), "46200");
}

TEST_F(CoreMarkers, StatisticsDates) {
  c->settings.StatInstallDate = 45000;
  SaveStatInstallDate(*c);
  EXPECT_EQ(general("StatInstallDate"), "45000");

  // A missing key reads as 0, as does the unreadable text further down, so callers need only one
  // test for "no date".
  EXPECT_EQ(ReadStatLastStatUpdate(*c), 0);
  SaveStatLastStatUpdate(*c, EncodeDateTime(2026, 2, 3, 18, 30, 0, 0));
  EXPECT_EQ(general("StatLastStatUpdate"), "02/03/2026");
  EXPECT_EQ(ReadStatLastStatUpdate(*c), EncodeDate(2026, 2, 3));
  writeFile(server + "KESTR32.INI", "[General]\r\nStatLastStatUpdate=junk\r\n");
  EXPECT_EQ(ReadStatLastStatUpdate(*c), 0);

  SaveStatInProcessDate(*c, EncodeDate(2026, 2, 3) + 0.5);
  EXPECT_EQ(ReadStatInProcessDate(*c), EncodeDate(2026, 2, 3));
  // 0.25 has no whole day, so saving it must remove the key that the previous save left there.
  SaveStatInProcessDate(*c, 0.25);  // whole day 0
  EXPECT_EQ(general("StatInProcessDate"), "<none>");
  EXPECT_EQ(ReadStatInProcessDate(*c), 0);
}

TEST(CoreSlashDate, NewFormTexts) {
  // Month and day need two digits each, so 1/31/2020 fails, and a time after the date makes the
  // text old form. The empty text passes because a date that was never set needs no conversion.
  const struct {
    const char* text;
    bool ok;
  } cases[] = {{"", true},           {"12/31/2019", true},  {"01/01/1800", true},          {"13/01/2020", false},
               {"00/10/2020", false}, {"12/32/2020", false}, {"12/31/3000", false},         {"1/31/2020", false},
               {"12-31-2020", false}, {"12/31/20x0", false}, {"12/31/2019 10:15:00", false}};
  for (const auto& c : cases) EXPECT_EQ(IsSlashDateText(c.text), c.ok) << c.text;
}

TEST_F(CoreMarkers, OldStatisticsDatesAreRewrittenAsDates) {
  c->settings.StatKeepLog = true;
  // StatLastLocUpdate is already date-only here. The other dates carry a time, in 24-hour and in
  // PM form, and one old entry is enough to start the rewriting.
  writeFile(server + "KESTR32.INI",
            "[General]\r\nStatAttemptedUpdate=12/30/2019 09:00:00\r\nStatLastLocUpdate=12/29/2019\r\n"
            "StatSucceededUpdate=12/28/2019 8:00:00 PM\r\nStatLastStatUpdate=12/31/2019 10:15:00\r\n");
  ApplyStatisticsDateTimeCorrectionAsNeeded(*c);
  EXPECT_EQ(general("StatAttemptedUpdate"), "12/30/2019");
  EXPECT_EQ(general("StatLastLocUpdate"), "12/29/2019");
  EXPECT_EQ(general("StatSucceededUpdate"), "12/28/2019");
  EXPECT_EQ(general("StatLastStatUpdate"), "12/31/2019 10:15:00");  // left as it is
  const std::string log = readFile(install + "BCCLMACT.LOG");
  // The long lines wrap in the log like every other message.
  for (const char* line : {"STATS: ApplyStatisticsDateTimeCorrectionAsNeeded:\r\n", ":   Entering\r\n",
                           "STATS: Has ### OLD ### format INI date entries",
                           "STATS: Writing out INI entries in date-only format",
                           "STATS:   StatLastLocUpdate = '12/29/2019'",
                           ":   Exiting\r\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

TEST_F(CoreMarkers, AnUnreadableStatisticsDateDeletesAllFour) {
  // Only the dotted date is unreadable, yet the readable ones must go too, even
  // StatLastStatUpdate, which is in the new form.
  writeFile(server + "KESTR32.INI",
            "[General]\r\nStatAttemptedUpdate=2019.12.30\r\nStatLastLocUpdate=12/29/2019 1:00:00\r\n"
            "StatSucceededUpdate=12/28/2019\r\nStatLastStatUpdate=12/31/2019\r\nOther=1\r\n");
  ApplyStatisticsDateTimeCorrectionAsNeeded(*c);
  for (const char* key : {"StatAttemptedUpdate", "StatLastLocUpdate", "StatSucceededUpdate", "StatLastStatUpdate"}) {
    EXPECT_EQ(general(key), "<none>") << key;
  }
  EXPECT_EQ(general("Other"), "1");
  EXPECT_FALSE(std::filesystem::exists(install + "BCCLMACT.LOG"));  // StatKeepLog is off
}

TEST_F(CoreMarkers, NewFormDatesAreLeftAlone) {
  const std::string text = "[General]\r\nStatAttemptedUpdate=12/30/2019\r\nStatLastLocUpdate=\r\n";
  writeFile(server + "KESTR32.INI", text);
  ApplyStatisticsDateTimeCorrectionAsNeeded(*c);
  // Comparing the whole text also catches a rewrite that keeps the values but changes the layout
  // or drops the empty key.
  EXPECT_EQ(readFile(server + "KESTR32.INI"), text);
}

TEST_F(CoreMarkers, ClaimTableSizesAgainstTheLimits) {
  // Both limits are exclusive: a size of exactly 1,932,735,282 gives no warning and one byte more
  // does, while exactly 2,040,109,464 still counts as approaching.
  const struct {
    const char* file;
    std::uint64_t size;
    bool reached;
    const char* start;
  } cases[] = {
      {"BCCLAIM.DBF", 1'932'735'283, false, "The institutional claim file 'BCCLAIM.DBF' is approaching"},
      {"BSLINES.DBF", 2'040'109'465, true, "The professional claim file 'BSLINES.DBF' has reached the maximum"},
      {"BSLINES.DBF", 2'040'109'464, false, "The professional claim file 'BSLINES.DBF' is approaching"},
      {"BCLINES.DBF", 1'932'735'282, false, ""},
  };
  for (const auto& cs : cases) {
    std::vector<std::string> looked;
    // The outputs start with wrong values so that the call must set both itself, even when no file
    // is over a limit.
    bool reached = true;
    std::string warning = "junk";
    CheckClaimTableSizes(*c, data, reached, warning, [&](const std::string& path) -> std::uint64_t {
      looked.push_back(platform::fileNameOf(path));
      return platform::fileNameOf(path) == cs.file ? cs.size : 0;
    });
    EXPECT_EQ(reached, cs.reached) << cs.file << cs.size;
    EXPECT_EQ(warning.rfind(cs.start, 0), 0u) << warning;
    if (std::string(cs.file) == "BCCLAIM.DBF") {
      EXPECT_EQ(looked.size(), 1u);  // the others are not looked at
    }
  }
  bool reached = true;
  std::string warning;
  // Every file is over the harder limit here, so the warning shows which one is looked at first.
  CheckClaimTableSizes(*c, data, reached, warning, [](const std::string&) { return kClaimFileReachedLimit + 1; });
  EXPECT_EQ(warning,
            "The institutional claim file 'BCCLAIM.DBF' has reached the maximum physical size allowed. Corrective "
            "action will be required before you can safely use the program. Contact your software distributor at "
            "the support number provided for assistance.");
  // Without a size function the real file is measured; the small one must also clear the flag and
  // text left by the call before.
  writeFile(data + "BCCLAIM.DBF", "small");
  CheckClaimTableSizes(*c, data, reached, warning);
  EXPECT_FALSE(reached);
  EXPECT_EQ(warning, "");
}

TEST(CoreGuid, BracedUpperCaseAndUnique) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    Guid g{};
    ASSERT_EQ(CreateGuid(g), 0);
    std::string text;
    FormatGuidText(g, text);
    // 32 digits, 4 hyphens and 2 braces make 38 characters.
    ASSERT_EQ(text.size(), 38u);
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(text[9], '-');
    // Index 15 is the first digit of the third group, which holds the version; 4 marks a random
    // identifier.
    EXPECT_EQ(text[15], '4');
    EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos);
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 20u);
  std::string text;
  // The bytes are printed in array order, so the first group is 01234567 and not 67452301 as with
  // a little-endian layout.
  FormatGuidText(Guid{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0, 1, 2, 3, 4, 5, 6, 0xFF}, text);
  EXPECT_EQ(text, "{01234567-89AB-CDEF-0001-0203040506FF}");
}

}  // namespace
}  // namespace core
