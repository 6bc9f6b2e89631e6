// The NCCI text, the loader thread over archives written here, and the
// engine's ownership of the loader.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "edits/edit_engine_services.h"
#include "edits/edit_runs.h"
#include "edits/ncci/ncci_loader.h"
#include "edits/ncci/ncci_text.h"
#include "edits/ncci_state.h"
#include "edits/tests/edit_fixture.h"
#include "edits/tests/ncci_text_builder.h"
#include "platform/testing/planted_files.h"

namespace edits {
namespace {

using platform::ZipEncryption;
using testing::NcciText;

// Counts the column 2 keys over the lists, not the pairs under them.
std::size_t KeyCount(const NcciData& d) {
  std::size_t n = 0;
  for (const auto& list : d.NcciCodeLists) n += list.size();
  return n;
}

TEST(NcciText, ReadsEverySectionIntoItsList) {
  NcciText t;
  // A date that cannot be read keeps its place as 0, so the positions used by the details do not
  // shift. February 31 becomes 0 and February 29 of the leap year 2024 is kept. The list starts
  // with an extra 0, which makes position 0 mean no date.
  t.dates = {"20200101", "00000000", "20230231", "", "2023", "20240229"};
  t.details = {"1\t0\tB\t0\tB", "1\t2\t1\t1\tU", "0\t0\t9\t0\tH", "0\t0\tJ\t0\tB", "0\t0\t2\t0\tB", "0\t0\t0\t0\tB x"};
  // Five characters start a key, a code with a tab and a number is a pair, and six characters are
  // a pair without its own detail. "444445" therefore gives 44444 with detail 1 from the line
  // before it. A0001 ends the text as a key without pairs.
  t.edits = {"A1234", "22222\t3", "33333\t1", "444445", "0A001", "55555\t4", "66666X", "A0001"};
  NcciData d;
  ASSERT_EQ(ParseNcciText(t.Build(), d, nullptr), NcciTextOutcome::Loaded);
  EXPECT_EQ(d.NcciRationaleTexts, t.rationales);
  const std::vector<double> dates{0, platform::delphi::EncodeDate(2020, 1, 1), 0, 0, 0, 0,
                                  platform::delphi::EncodeDate(2024, 2, 29)};
  EXPECT_EQ(d.NcciDates, dates);
  struct Indicator {
    bool component, modifier;
  };
  // By the third column of the details: B and 1 allow a modifier, 9, J, 2 and 0 do not; 1, 9 and 0
  // are component edits, B, J and 2 are mutually exclusive.
  const Indicator expected[] = {{false, true}, {true, true}, {true, false}, {false, false}, {false, false}, {true, false}};
  ASSERT_EQ(d.NcciEditDetails.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(t.details[i]);
    EXPECT_EQ(d.NcciEditDetails[i].IsComponentEdit, expected[i].component);
    EXPECT_EQ(d.NcciEditDetails[i].ModifierAllowed, expected[i].modifier);
  }
  EXPECT_EQ(d.NcciEditDetails[1].DeletionDateIndex, 2);
  EXPECT_EQ(d.NcciEditDetails[1].RationaleIndex, 1);
  EXPECT_EQ(d.NcciEditDetails[1].ClaimKinds, "U");
  EXPECT_EQ(d.NcciEditDetails[5].ClaimKinds, "B x");
  // A 6-character line repeats the previous pair line's detail, across keys.
  const TNcciEditItem* a = d.Find("a1234");
  ASSERT_NE(a, nullptr);
  // Each code takes six characters with its bar, so a code's offset divided by 6 is its place in
  // DetailIndexes: 33333 starts at 6 and has entry 1, which is detail 1.
  EXPECT_EQ(a->Codes, "22222|33333|44444|");
  EXPECT_EQ(a->DetailIndexes, (std::vector<std::int32_t>{3, 1, 1}));
  const TNcciEditItem* zero = d.Find("0A001");
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->Codes, "55555|66666|");
  EXPECT_EQ(zero->DetailIndexes, (std::vector<std::int32_t>{4, 4}));
  EXPECT_EQ(d.NcciCodeLists[0].size(), 1u);
  // Keys are spread over lists by their first character: 0 goes to list 0 and A, after the ten
  // digits, to list 10.
  ASSERT_EQ(d.NcciCodeLists[10].size(), 2u);
  EXPECT_EQ(d.NcciCodeLists[10][0].Code, "A0001");  // sorted
  EXPECT_EQ(d.Find("99999"), nullptr);
}

TEST(NcciText, FaultsMakeTheWholeTextInvalid) {
  struct Case {
    const char* what;
    NcciText text;
  };
  std::vector<Case> cases;
  // Each case starts from a fresh valid text and makes one change, so the outcome can be traced to
  // that change.
  auto add = [&](const char* what, auto change) {
    NcciText t;
    change(t);
    cases.push_back({what, t});
  };
  add("blank line in edits", [](NcciText& t) { t.edits.insert(t.edits.begin() + 2, ""); });
  add("short line in edits", [](NcciText& t) { t.edits.push_back("1234"); });
  add("missing tab", [](NcciText& t) { t.details[1] = "0\t0\t0 0\tB"; });
  add("detail field 1 not a number", [](NcciText& t) { t.details[0] = "x\t0\t1\t0\tB"; });
  add("pair detail not a number", [](NcciText& t) { t.edits[1] = "22222\tx"; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NcciData d;
    EXPECT_EQ(ParseNcciText(c.text.Build(), d, nullptr), NcciTextOutcome::Invalid);
  }
  // Removes one section line at a time and leaves the lines under it, which then fall to the
  // section before.
  for (const char* section : {"[Dates]\r\n", "[Details]\r\n", "[Edits]\r\n"}) {
    SCOPED_TRACE(section);
    std::string text = NcciText().Build();
    text.erase(text.find(section), std::string(section).size());
    NcciData d;
    const NcciTextOutcome outcome = ParseNcciText(text, d, nullptr);
    // Without [Edits] the pair lines are read as details and fail there.
    EXPECT_EQ(outcome, NcciTextOutcome::Invalid);
  }
  NcciData d;
  EXPECT_EQ(ParseNcciText("", d, nullptr), NcciTextOutcome::Invalid);
  // Section names are matched without regard to case.
  std::string lower = NcciText().Build();
  lower.replace(lower.find("[Dates]"), 7, "[dates]");
  EXPECT_EQ(ParseNcciText(lower, d, nullptr), NcciTextOutcome::Loaded);
}

TEST(NcciText, AStopDuringTheEditsIsHonouredWithinAHundredKeys) {
  NcciText t;
  // A thousand keys with one pair each, far more than can be read before the stop takes effect.
  t.edits.clear();
  for (int k = 0; k < 1000; ++k) {
    t.edits.push_back(std::to_string(10000 + k));
    t.edits.push_back("99999\t0");
  }
  NcciData d;
  // The stop function looks at the data being filled and asks to end once 150 keys are in. With a
  // look at least once in a hundred keys, reading must end by 250.
  const NcciTextOutcome outcome = ParseNcciText(t.Build(), d, [&] { return KeyCount(d) >= 150; });
  EXPECT_EQ(outcome, NcciTextOutcome::Stopped);
  EXPECT_GE(KeyCount(d), 150u);
  EXPECT_LE(KeyCount(d), 250u);
  // Keys read before the stop stay in the data, so the outcome, not the contents, tells whether a
  // load is complete.
  EXPECT_NE(d.Find("10000"), nullptr);
}

// Drives the loader thread over real archives in the test's folders. Load runs one thread to its
// end on a state the test owns, and its log lines gather in a member; the engine tests use the
// global state instead, and let OpenEditEngine start the thread.
class NcciLoaderTest : public testing::EditEngineDatabase {
 protected:
  std::string Archive() const { return data + "EXTREDIT.DAT"; }
  std::string PrivateCopy() const { return install + "private/EXTREDIT.DAT"; }

  // Runs the thread's work to its end on a state of its own.
  void Load(NcciLoaderState& state, bool client, const std::string& password = "pw", bool stop = false) {
    TThreadNcciEditLoad::Setup setup;
    setup.DataDir = data;
    setup.PrivateDir = install + "private/";
    setup.ClientInstall = client;
    setup.Password = password;
    setup.MaxMemberSize = maxMemberSize;
    // Called from the loader's thread. The tests read the lines after WaitFor has returned, so the
    // vector needs no lock.
    setup.Log = [this](std::string_view line) { lines.emplace_back(line); };
    TThreadNcciEditLoad loader(std::move(setup), state);
    // Asked to stop before it starts, the thread finds the request waiting, which makes the
    // outcome independent of timing.
    if (stop) loader.Terminate();
    loader.Start();
    loader.WaitFor();
    // Started and finished are expected of a failed or stopped load too; NcciDataLoaded alone
    // tells that there is data.
    EXPECT_TRUE(state.NcciLoadStarted);
    EXPECT_TRUE(state.NcciLoadFinished);
  }

  static void SetTime(const std::string& path, int dayOffset, int hour) {
    struct tm t{};
    // Years count from 1900 and months from 0, so 124 and 5 with day 10 mean 10 June 2024, in
    // local time. The -1 for daylight saving lets mktime work it out.
    t.tm_year = 124;
    t.tm_mon = 5;
    t.tm_mday = 10 + dayOffset;
    t.tm_hour = hour;
    t.tm_isdst = -1;
    const struct timespec times[2] = {{mktime(&t), 0}, {mktime(&t), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  // Gives 0 for a missing file, so two missing files would compare equal; the tests check that the
  // data was loaded as well.
  static time_t MTime(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
  }

  std::vector<std::string> lines;
  // 256 shifted left by 20 bits is 256 MiB. Load hands it to the thread as the limit for the edit
  // file.
  std::uint64_t maxMemberSize = std::uint64_t{256} << 20;
};

TEST_F(NcciLoaderTest, LoadsTraditionalAndAesArchivesInPlace) {
  for (ZipEncryption kind : {ZipEncryption::Traditional, ZipEncryption::Aes256}) {
    SCOPED_TRACE(static_cast<int>(kind));
    ASSERT_TRUE(testing::WriteNcciArchive(Archive(), NcciText().Build(), "pw", kind));
    NcciLoaderState state;
    Load(state, false);
    EXPECT_TRUE(state.NcciDataLoaded);
    EXPECT_EQ(state.Data.PairCount(), 3u);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(std::filesystem::exists(PrivateCopy()));  // read in place
  }
  // The text taken out of the archive must not be left behind in the private folder.
  EXPECT_FALSE(std::filesystem::exists(install + "private/EXTREDIT.TXT"));
}

TEST_F(NcciLoaderTest, FailuresLogTheirLineAndLoadNothing) {
  struct Case {
    const char* what;
    std::string text;
    std::string password;
    bool damage, otherMember, noSection;
    const char* line;
  };
  NcciText blank;
  blank.edits.insert(blank.edits.begin() + 1, "");
  NcciText tab;
  tab.details[0] = "1 0\t1\t0\tB";
  // The two lines tell which step failed: opening the archive and taking out its member, or
  // reading the text. The cases keep pointers into these strings, so the strings must outlive
  // them.
  const std::string extract = "Warning: Bypassing EXT edit load (unable to extract edit file)";
  const std::string parse = "Warning: Bypassing EXT edit load (exception processing edit file)";
  const Case cases[] = {
      {"wrong password", NcciText().Build(), "nope", false, false, false, extract.c_str()},
      {"damaged archive", NcciText().Build(), "pw", true, false, false, extract.c_str()},
      {"missing member", NcciText().Build(), "pw", false, true, false, extract.c_str()},
      {"blank line in edits", blank.Build(), "pw", false, false, false, parse.c_str()},
      {"missing tab", tab.Build(), "pw", false, false, false, parse.c_str()},
      {"missing section line", NcciText().Build(), "pw", false, false, true, parse.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.text;
    // The 11 characters are the nine of "[Details]" and the line end.
    if (c.noSection) text.erase(text.find("[Details]\r\n"), 11);
    ASSERT_TRUE(platform::WriteZipArchive(
        Archive(), {{c.otherMember ? "OTHER.TXT" : "EXTREDIT.TXT", text, ZipEncryption::Traditional, "pw"}}, nullptr));
    // Cutting the file in half takes away its end, where a zip archive keeps its directory.
    if (c.damage) std::filesystem::resize_file(Archive(), std::filesystem::file_size(Archive()) / 2);
    lines.clear();
    NcciLoaderState state;
    Load(state, false, c.password);
    EXPECT_FALSE(state.NcciDataLoaded);
    EXPECT_EQ(lines, std::vector<std::string>{c.line});
    EXPECT_FALSE(std::filesystem::exists(install + "private/EXTREDIT.TXT"));
  }
  // No archive: finished, nothing logged.
  std::filesystem::remove(Archive());
  lines.clear();
  NcciLoaderState state;
  Load(state, false);
  EXPECT_FALSE(state.NcciDataLoaded);
  EXPECT_TRUE(lines.empty());
}

TEST_F(NcciLoaderTest, AnEditFileLargerThanTheLimitIsNotLoaded) {
  const std::string text = NcciText().Build();
  ASSERT_TRUE(testing::WriteNcciArchive(Archive(), text, "pw", ZipEncryption::Aes256));
  for (const bool fits : {true, false}) {
    SCOPED_TRACE(fits);
    // The limit itself still fits: a text of n bytes loads with a limit of n and not with n - 1.
    maxMemberSize = text.size() - (fits ? 0 : 1);
    lines.clear();
    NcciLoaderState state;
    Load(state, false);
    EXPECT_EQ(state.NcciDataLoaded, fits);
    EXPECT_EQ(lines, fits ? std::vector<std::string>{}
                          : std::vector<std::string>{"Warning: Bypassing EXT edit load (unable to extract edit file)"});
  }
}

TEST_F(NcciLoaderTest, AStopBeforeTheWorkEndsItWithItsLine) {
  ASSERT_TRUE(testing::WriteNcciArchive(Archive(), NcciText().Build(), "pw"));
  NcciLoaderState state;
  Load(state, false, "pw", true);
  EXPECT_FALSE(state.NcciDataLoaded);
  // A stop is reported by a line of its own, without the word Warning, and is not taken for a
  // failed extraction.
  EXPECT_EQ(lines, std::vector<std::string>{"Bypassing EXT edit load (terminated in progress)"});
}

TEST_F(NcciLoaderTest, AClientCopyIsRefreshedOnlyWhenItsDayDiffers) {
  ASSERT_TRUE(testing::WriteNcciArchive(Archive(), NcciText().Build(), "pw"));
  SetTime(Archive(), 0, 9);
  // No copy yet: copied, keeping the source's time.
  {
    NcciLoaderState state;
    Load(state, true);
    EXPECT_TRUE(state.NcciDataLoaded);
    EXPECT_EQ(MTime(PrivateCopy()), MTime(Archive()));
  }
  // The same day at another hour: the copy stays (here an unreadable one).
  std::filesystem::resize_file(PrivateCopy(), 10);
  // Cutting the file changed its time, so the time is set after it. 9:00 against 18:00 on June 10
  // is the same day, and the failed load below shows that the cut copy was used and not replaced.
  SetTime(PrivateCopy(), 0, 18);
  {
    NcciLoaderState state;
    Load(state, true);
    EXPECT_FALSE(state.NcciDataLoaded);
  }
  // Another day: copied again.
  SetTime(PrivateCopy(), -1, 9);
  {
    NcciLoaderState state;
    Load(state, true);
    EXPECT_TRUE(state.NcciDataLoaded);
    EXPECT_EQ(MTime(PrivateCopy()), MTime(Archive()));
  }
  // The copy is made under a temporary name first, and nothing may remain there.
  EXPECT_FALSE(std::filesystem::exists(PrivateCopy() + ".$$$"));
  // A copy that cannot be made.
  std::filesystem::remove(PrivateCopy());
  // A folder at the copy's name cannot be replaced by a file, so the copying fails and gets its
  // own log line.
  std::filesystem::create_directory(PrivateCopy());
  lines.clear();
  NcciLoaderState state;
  Load(state, true);
  EXPECT_FALSE(state.NcciDataLoaded);
  EXPECT_EQ(lines, std::vector<std::string>{"Warning: Bypassing EXT edit load (unable to copy file to client)"});
}

// The private copy's folder is shared at the workstation: what is planted
// at the copy's name or at the old fixed temporary name is replaced or left,
// never written through, and the copy is still made.
TEST_F(NcciLoaderTest, APlantAtTheClientCopyIsReplacedNeverWrittenThrough) {
  using platform::testing::Plant;
  ASSERT_TRUE(testing::WriteNcciArchive(Archive(), NcciText().Build(), "pw"));
  const platform::testing::Outside outside(install + "outside/");
  std::filesystem::create_directories(install + "private");
  for (const std::string& name : {PrivateCopy(), PrivateCopy() + ".$$$"}) {
    for (const Plant plant : platform::testing::kAllPlants) {
      SCOPED_TRACE(name + " " + std::string(platform::testing::PlantName(plant)));
      // With no copy present the loader has to make one, also in the rounds where the plant sits
      // at the temporary name.
      std::filesystem::remove(PrivateCopy());
      platform::testing::PlantAt(name, plant, outside);
      // Some plants could block whoever opens them, so the load runs under a deadline and hands
      // back 0 for loaded and 1 for not.
      const auto ended = platform::testing::RunWithDeadline([&] {
        NcciLoaderState state;
        Load(state, true);
        return state.NcciDataLoaded ? 0 : 1;
      });
      ASSERT_TRUE(ended.has_value()) << "the load did not end";
      EXPECT_EQ(*ended, 0);
      EXPECT_TRUE(outside.Unchanged());
      // The load alone would not prove this: the copy's name must now hold a plain file and not
      // the plant.
      EXPECT_TRUE(platform::testing::PlainFileBytes(PrivateCopy()).has_value());
      // Clears the temporary name as well, which the removal at the top of the round does not
      // touch.
      std::filesystem::remove(name);
    }
  }
}

TEST_F(NcciLoaderTest, TheEngineStartsOneLoaderAndKeepsItsDataToProgramEnd) {
  core::settings().Enable1500NcciEdits = true;
  core::core().folders.InstallDir = core::core().folders.ServerDir;  // a standalone installation
  // The engine takes the password from the settings, so the archive is locked with that one and
  // not with the fixture's usual password.
  ASSERT_TRUE(testing::WriteNcciArchive(Archive(), NcciText().Build(), core::settings().NcciArchivePassword));
  NcciLoaderState& ncci = ncciLoader();
  ASSERT_TRUE(OpenEditEngine(""));
  // Set before the thread has run, so a second open starts none.
  EXPECT_TRUE(ncci.NcciLoadStarted);
  // Kept to compare addresses: the same loader object after a second open, and after a close and
  // reopen, means that no other was started.
  const TThreadNcciEditLoad* first = ncci.Loader.get();
  ASSERT_TRUE(OpenEditEngine("frmClaim"));
  EXPECT_EQ(ncci.Loader.get(), first);
  // Waits up to ten seconds for the thread, so the checks below do not depend on its speed.
  ASSERT_TRUE(NcciWait(false, 10000));
  EXPECT_TRUE(ncci.NcciDataLoaded);
  CloseEditEngine();
  CloseEditEngine();
  // System Utilities closes and reopens the engine: the data stays.
  EXPECT_TRUE(ncci.NcciDataLoaded);
  ASSERT_TRUE(OpenEditEngine(""));
  EXPECT_EQ(ncci.Loader.get(), first);
  EXPECT_NE(ncci.Data.Find("11111"), nullptr);
  CloseEditEngine();
  // Closing keeps the loader; this call lowers the flag and frees it, so the address kept above
  // must not be followed afterwards.
  EndEditEngine();
  EXPECT_FALSE(ncci.NcciDataLoaded);
  EXPECT_EQ(ncci.Loader, nullptr);
}

TEST_F(NcciLoaderTest, ARunWhileTheLoaderIsBusyWaitsOnceUnderTheHourglassAndRaisesIt) {
  NcciLoaderState& ncci = ncciLoader();
  // Started and never finishing: its thread does not run.
  TThreadNcciEditLoad::Setup setup;
  setup.DataDir = data;
  ncci.Loader = std::make_unique<TThreadNcciEditLoad>(std::move(setup), ncci);
  EXPECT_EQ(ncci.Loader->Priority(), NcciLoaderPriority::BelowNormal);
  // With the flag up and the thread not running, the state looks like a load that goes on for
  // good, so the run waits its full time.
  ncci.NcciLoadStarted = true;
  // Puts the wait length and the done mark back even when the test returns early, since both are
  // shared by the whole program. It must be made before they are changed below.
  struct Restore {
    int ms = NcciRunWaitMs();
    ~Restore() {
      NcciRunWaitMs() = ms;
      NcciWaitDone() = false;
    }
  } restore;
  NcciWaitDone() = false;
  NcciRunWaitMs() = 200;
  std::string messages, fatal;
  // The first run waits 200 ms and gives up; the next two go on without waiting, which the single
  // hourglass and the single warning show.
  for (int run = 0; run < 3; ++run) RunFieldEdits(0, 0, "BCLINES", "L_HCPCS", 0, messages, fatal);
  EXPECT_EQ(ui.busyShown(), 1);  // one wait in the program run
  // The hourglass is taken down as often as it was put up.
  EXPECT_EQ(ui.busyDepth(), 0);
  // The wait raises the loader from below normal, so that it can finish while a user is waiting.
  EXPECT_EQ(ncci.Loader->Priority(), NcciLoaderPriority::AboveNormal);
  std::ifstream log(install + "BCCLMACT.LOG");
  int warnings = 0;
  for (std::string line; std::getline(log, line);)
    warnings += line.find("Warning: Processing edits before EXT edit load") != std::string::npos;  // the log wraps
  EXPECT_EQ(warnings, 1);
}

// The engine is opened for every claim: an archive laid in the data folder
// between two opens starts the loader at the second.
TEST_F(NcciLoaderTest, AnArchiveLaidInBetweenTwoOpensStartsTheLoader) {
  core::settings().Enable1500NcciEdits = true;
  core::core().folders.InstallDir = core::core().folders.ServerDir;
  std::filesystem::remove(Archive());
  // Two opens without an archive must not mark the loader as started, or the later open would not
  // look again.
  for (int open = 0; open < 2; ++open) {
    ASSERT_TRUE(OpenEditEngine(""));
    CloseEditEngine();
  }
  EXPECT_FALSE(ncciLoader().NcciLoadStarted);
  ASSERT_TRUE(testing::WriteNcciArchive(Archive(), NcciText().Build(), core::settings().NcciArchivePassword));
  ASSERT_TRUE(OpenEditEngine(""));
  EXPECT_TRUE(ncciLoader().NcciLoadStarted);
  ASSERT_TRUE(NcciWait(false, 10000));
  CloseEditEngine();
  // Frees the loader and its data, which closing the engine leaves in place for the rest of the
  // program run.
  EndEditEngine();
}

TEST_F(NcciLoaderTest, NoLoaderWithoutTheArchiveOrWithNcciOff) {
  // First the archive is there but NCCI is off for both claim kinds; then one kind is on but the
  // archive is gone. Either lack alone keeps the loader from starting.
  core::settings().Enable1500NcciEdits = false;
  core::settings().EnableUB92NcciEdits = false;
  ASSERT_TRUE(testing::WriteNcciArchive(Archive(), NcciText().Build(), "pw"));
  ASSERT_TRUE(OpenEditEngine(""));
  CloseEditEngine();
  EXPECT_FALSE(ncciLoader().NcciLoadStarted);
  core::settings().EnableUB92NcciEdits = true;
  std::filesystem::remove(Archive());
  ASSERT_TRUE(OpenEditEngine(""));
  CloseEditEngine();
  EXPECT_FALSE(ncciLoader().NcciLoadStarted);
}

}  // namespace
}  // namespace edits
