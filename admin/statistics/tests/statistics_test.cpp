#include <gtest/gtest.h>

#include <cstdlib>
#include <pthread.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "admin/statistics/statistics_build.h"
#include "admin/statistics/statistics_thread.h"
#include "common/rwt_ini_file.h"
#include "core/access_lock.h"
#include "core/maintenance_markers.h"
#include "core/sharedtables/main_database_fixture.h"
#include "platform/engine/include/engine4.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"
#include "platform/delphi/format_date_time.h"
#include "platform/testing/planted_files.h"
#include "platform/testing/wait_until.h"
#include "platform/usersettings/user_settings.h"

namespace admin {
namespace {

using platform::delphi::EncodeDate;

const TDateTime kToday = EncodeDate(2026, 6, 15);
constexpr const char* kGuid = "{0F8FAD5B-D9CB-469F-A165-70867728950E}";

// Records are compared through their log line, so a mismatch shows as readable text and the line
// format is tested along with the content.
std::vector<std::string> lines(const TStatsRecords& records) {
  std::vector<std::string> l;
  for (const auto& r : records) l.push_back(StatsRecordLogLine(r));
  return l;
}

// A file that does not exist reads as "", the same as an empty one.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Statistics : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    // Noon, so that dates carrying a time of day go through the build; the expected records still
    // show the bare date.
    clock = std::make_unique<platform::delphi::ScopedFixedClock>(kToday + 0.5);
    std::filesystem::create_directories(install + "private");
    platform::UserSettings().writeString("General", "ServerDirectory", server);
    c->settings.EnableAdvancedStatisticsEnhanced = true;
    c->settings.StatKeepLog = true;
    c->settings.CodebaseLockAttempts = 1;
    // The institutional import range 100 to 124 counts both ends and gives the 25 of the "I"
    // record. The second range runs backwards, 9 to 3, and no record is expected for it.
    site("[General]\r\n[Claim]\r\nLastUB92PrepareDate=45000\r\nLast1500PrepareDate=44000\r\n"
         "ClaimImportMostRecentStartDate=06/01/2026\r\nClaimImportMostRecentFirstClaim=100\r\n"
         "ClaimImportMostRecentLastClaim=124\r\nClaimImport1500MostRecentStartDate=06/02/2026\r\n"
         "ClaimImport1500MostRecentFirstClaim=9\r\nClaimImport1500MostRecentLastClaim=3\r\n");
    // Expected back unchanged in the "SID" record.
    std::ofstream(data + "sitespec.dat", std::ios::binary) << kGuid << "\r\n";
    std::ofstream(install + "KESTR32", std::ios::binary) << "program KESTR-FILE-VERSION=4.2.0.7 end";
    CreateTables({"Submitters", "Institutional Providers", "Professional Providers", "Institutional Plans of Care",
                  "Institutional Transmission Log", "Professional Transmission Log", "Usage Statistics"});
    // The two "U" rows share the start and end records: the first gives id and name, the second
    // only its name, as it has no S_ID. The row of type "1" appears in neither.
    AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_LOB", "MCA"}, {"S_ID", "SUB1"}, {"S_NAME", "FIRST SUBMITTER"}});
    AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_LOB", "MCD"}, {"S_SUBEIN", "EIN2"}, {"S_NAME", "SECOND"}});
    AddRow("SUBMIT", {{"S_TYPE", "1"}, {"S_LOB", "MCB"}, {"S_ID", "PROF"}, {"S_NAME", "PROFESSIONAL"}});
    // The expected institutional record counts 2 for these four rows, and the single taxonomy
    // listed is the first row's; the one marked P_ASSIGNED "N" must not show its code.
    AddRow("BCPROV", {{"P_RECSEQ", "1"}, {"P_NPI", "1234567893"}, {"P_TAXONMY", "282N00000X"}});
    AddRow("BCPROV", {{"P_RECSEQ", "2"}, {"P_NPI", "1234567893"}, {"P_ID", "9999999980"}, {"P_IDTP", "XX"}});
    AddRow("BCPROV", {{"P_RECSEQ", "3"}, {"P_NPI", "1245319599"}, {"P_ASSIGNED", "N"}, {"P_TAXONMY", "IGNORED"}});
    AddRow("BCPROV", {{"P_RECSEQ", "4"}, {"P_NPI", "1234567890"}});  // check digit wrong
    // One group and two individuals are expected, the 1 and 2 of the "P,P" record. The row with
    // P_ROLEREND "N" stays out, as does its taxonomy. The specialties go in as 08, 11, 01 and are
    // expected sorted.
    AddRow("BSPROV", {{"P_RECSEQ", "1"}, {"P_TYPE", "G"}, {"P_NPI", "1234567893"}, {"P_TAXONMY", "207Q00000X"},
                      {"P_SPECIALT", "08"}});
    AddRow("BSPROV", {{"P_RECSEQ", "2"}, {"P_TYPE", "I"}, {"P_NPI", "1245319599"}, {"P_TAXONMY", "207R00000X"},
                      {"P_SPECIALT", "11"}});
    AddRow("BSPROV", {{"P_RECSEQ", "3"}, {"P_TYPE", "I"}, {"P_NPI", "9999999980"}, {"P_TAXONMY", "208D00000X"},
                      {"P_SPECIALT", "01"}});
    AddRow("BSPROV", {{"P_RECSEQ", "4"}, {"P_TYPE", "I"}, {"P_ROLEREND", "N"}, {"P_NPI", "9999999991"},
                      {"P_TAXONMY", "363L00000X"}});
    // A plan counts by its change date as well as its add date: the second was added long ago but
    // changed in September 2025 and is counted, which makes 2 with the first.
    AddRow("BCPOC", {{"T_POCNUM", "1"}, {"T_ADDDT", "20260101"}});
    AddRow("BCPOC", {{"T_POCNUM", "2"}, {"T_ADDDT", "20240101"}, {"T_CHGDT", "20250901"}});
    AddRow("BCPOC", {{"T_POCNUM", "3"}, {"T_ADDDT", "20240101"}, {"T_CHGDT", "20250615"}});  // 365 days: too old
  }
  void TearDown() override {
    // The thread fixture has dropped the clock already; resetting an empty pointer does nothing.
    clock.reset();
    MainDatabase::TearDown();
  }

  // Replaces the whole file, so a test that calls it loses the settings written by SetUp.
  void site(const std::string& text) {
    std::ofstream(server + "KESTR32.INI", std::ios::binary) << text;
  }
  // A row whose numbers and dates ("yyyymmdd") are given as text.
  void AddRow(const char* alias, const core::testing::FieldValues& values) {
    // Opened and closed for each row, so no table stays open here when a build starts to read. The
    // column's own type decides how the text is stored.
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.AppendStart();
    for (const auto& [field, value] : values) {
      switch (t.FieldType(field)) {
        case 'N': t.ReplaceInteger(field, std::stoi(value)); break;
        case 'D':
          // "20260610" is cut into 2026, 06 and 10.
          t.ReplaceDate(field, EncodeDate(std::stoi(value.substr(0, 4)), std::stoi(value.substr(4, 2)),
                                          std::stoi(value.substr(6, 2))));
          break;
        default: t.ReplaceString(field, value); break;
      }
    }
    // A failed assertion leaves this helper but not the test that called it; the test goes on with
    // the failure recorded.
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
  StatisticsBuildHooks hooks() {
    StatisticsBuildHooks h;
    h.log = [this](std::string_view line) { logged.emplace_back(line); };
    // The record is kept before the answer is decided, so a refused one is in the list too. With
    // refuseAt 2 the first two are accepted and the third is refused, leaving three entries.
    h.enter = [this](const TStatsRecord& r) {
      entered.push_back(r);
      return refuseAt < 0 || static_cast<int>(entered.size()) <= refuseAt;
    };
    h.programPath = install + "KESTR32";
    return h;
  }

  // A table made field by field ("NAME C 3"), rows of texts in field order;
  // a row that begins with "*" is deleted.
  void MakeTable(const std::string& path, const std::vector<FIELD4INFO>& fields, const TAG4INFO* tags,
                 const std::vector<std::vector<std::string>>& rows) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // An engine of its own, undone at the end, so that neither the table nor the engine stays open
    // when the builder reads the file.
    const CODE4 engine = code4initP();
    std::vector<FIELD4INFO> list = fields;
    // The entry with a null name ends the field list for d4create.
    list.push_back({nullptr, 0, 0, 0});
    const DATA4 d = d4create(engine, path.c_str(), list.data(), tags);
    ASSERT_NE(d, 0u) << path;
    for (const auto& row : rows) {
      d4appendStart(d, 0);
      for (std::size_t i = 0; i < row.size(); ++i) {
        std::string v = row[i];
        // The star is only a sign for this helper and is not stored; the row is appended whole and
        // then marked deleted, so its data is still in the file for the build to skip.
        if (i == 0 && !v.empty() && v[0] == '*') v = v.substr(1);
        f4assign(d4fieldJ(d, static_cast<int>(i + 1)), v.c_str());
      }
      ASSERT_EQ(d4append(d), 0);
      if (!row.empty() && !row[0].empty() && row[0][0] == '*') d4delete(d);
    }
    d4close(d);
    code4initUndo(engine);
  }
  void Detail(bool institutional, const std::string& log, const std::vector<std::vector<std::string>>& rows) {
    std::string name = log;
    // The detail table has the log's name with a D after the dot: UB061001.001 becomes
    // UB061001.D01.
    name[name.find('.') + 1] = 'D';
    const std::string folder = data + (institutional ? "XBCLOG" : "XBSLOG") + "/DETAIL/";
    MakeTable(folder + name, {{"C_LOB", 'C', 3, 0}, {"C_PAYER_I", 'C', 9, 0}, {"C_TOB", 'C', 3, 0},
                              {"C_SOURCE", 'C', 1, 0}, {"C_PAYER_S", 'C', 2, 0}},
              nullptr, rows);
  }

  std::unique_ptr<platform::delphi::ScopedFixedClock> clock;
  std::vector<std::string> logged;
  TStatsRecords entered;
  // How many records are accepted before the first refusal; negative accepts them all.
  int refuseAt = -1;
};

TEST_F(Statistics, TheRecordsOfABuildInTheirOrder) {
  StatisticsBuilder builder(*c, hooks());
  bool due = false;
  TStatsRecords records;
  ASSERT_TRUE(builder.BuildStatistics(due, records));
  EXPECT_TRUE(due);
  // The start and end records carry the same submitter fields and enclose the rest. In the "T"
  // lines the last number is the sequence: it starts at 1 for institutional and again for
  // professional codes, where the specialties follow the taxonomies as 2.
  EXPECT_EQ(lines(records), (std::vector<std::string>{
                                "  S,I,SUB1,FIRST SUBMITTER,,,SECOND,,,0,0,06/15/2026,",
                                "  I,I,,,,,,,,25,0,06/01/2026,",
                                "  P,I,,,,,,,,2,0,06/15/2026,",
                                "  T,I,,,,,282N00000X,,,0,1,06/15/2026,",
                                "  P,P,,,,,,,,1,2,06/15/2026,",
                                "  T,P,,,,,207Q00000X,207R00000X,208D00000X,0,1,06/15/2026,",
                                "  T,P,,,,,01,08,11,0,2,06/15/2026,",
                                "  H,I,,,,,,,,2,0,06/15/2026,",
                                "  Z,M,,,,,VER,4.2.0.7,,0,0,06/15/2026,",
                                "  Z,M,,,,,SEC,UNKNOWN,,0,0,06/15/2026,",
                                std::string("  Z,M,,,,,SID,") + kGuid + ",,0,0,06/15/2026,",
                                "  E,I,SUB1,FIRST SUBMITTER,,,SECOND,,,0,0,06/15/2026,",
                            }));
  // What was built was also handed over, record for record.
  EXPECT_EQ(entered.size(), records.size());
  EXPECT_NE(std::find(logged.begin(), logged.end(), "STATISTICS RECORDS:"), logged.end());
}

// Five months of transmission logs: the current month and a month three
// back that may not be whole are left out; the keys come in the order the
// details showed them, the payer sequences sorted.
TEST_F(Statistics, ClaimRecordsOfTheThreePastMonths) {
  const auto logRow = [&](const char* alias, const char* name, const char* date) {
    AddRow(alias, {{"XLFILENAME", name}, {"XLDATE", date}, {"XLTIME", "10:00:00"}});
  };
  // June is the current month and yields nothing. April counts as whole although its log is
  // numbered 002, because an older row, the one of March, exists.
  logRow("XBCLOG", "UB061001.001", "20260610");
  logRow("XBCLOG", "UB052001.001", "20260520");
  logRow("XBCLOG", "UB040301.002", "20260403");
  logRow("XBCLOG", "UB031501.002", "20260315");  // no first log of March, nothing older: dropped
  Detail(true, "UB061001.001", {{"MCA", "P1", "111", "E", "01"}});
  // May has three live rows and a deleted one. They make payer counts of 2 for MCA P1 and 1 for
  // COM P2; payer P9 of the deleted row must not appear.
  Detail(true, "UB052001.001", {{"MCA", "P1", "111", "E", "01"}, {"COM", "P2", "131", "X", "03"},
                                {"MCA", "P1", "112", "N", "02"}, {"*MCA", "P9", "111", "E", "02"}});
  Detail(true, "UB040301.002", {{"COM", "P2", "111", "A", "02"}});
  Detail(true, "UB031501.002", {{"MCA", "P1", "111", "E", "01"}});
  logRow("XBSLOG", "HC030501.003", "20260305");
  logRow("XBSLOG", "HC021001.001", "20260210");  // an older row: March is whole
  Detail(false, "HC030501.003", {{"MCB", "P9", "", "P", "01"}});
  // A count of 0, as in the March row, is expected to give no record.
  const auto stat = [&](const char* type, const char* claim, const char* from, const char* n) {
    AddRow("STATDATA", {{"SD_TYPE", type}, {"SD_CLMTYP", claim}, {"SD_FRDATE", from}, {"SD_COUNT1", n}});
  };
  stat("GEM", "I", "20260501", "7");
  stat("GEM", "I", "20260601", "3");  // the current month
  stat("AAK", "I", "20260401", "2");
  stat("GEM", "P", "20260301", "0");
  const TAG4INFO eraTags[] = {{"BY_TYPEFRD", "ES_TYPE+DTOS(ES_FRDATE)", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  // The remittance reports are read from a folder below the server directory. Two May rows give
  // records, one of them with its report name; the April row with count 0 gives none.
  MakeTable(server + "rmtxub92/data/ERASTATS",
            {{"ES_TYPE", 'C', 3, 0}, {"ES_FRDATE", 'D', 8, 0}, {"ES_VALUE3", 'C', 20, 0}, {"ES_COUNT1", 'N', 10, 0}},
            eraTags, {{"PRO", "20260501", "", "4"}, {"REP", "20260501", "REMIT SUMMARY", "2"}, {"REP", "20260401", "OLD", "0"}});

  StatisticsBuilder builder(*c, hooks());
  bool due = false;
  TStatsRecords records;
  ASSERT_TRUE(builder.BuildStatistics(due, records));
  std::vector<std::string> claims;
  for (const auto& l : lines(records)) {
    // The kinds already checked by the test before are dropped. "Z" lines are dropped only when an
    // "M" follows, so the monthly counters and remittance reports stay in the comparison.
    if (l.rfind("  S,", 0) != 0 && l.rfind("  I,", 0) != 0 && l.rfind("  P,", 0) != 0 && l.rfind("  T,", 0) != 0 &&
        l.rfind("  H,", 0) != 0 && l.rfind("  E,", 0) != 0 && l.rfind("  Z,M", 0) != 0) {
      claims.push_back(l);
    }
  }
  // Within a kind the last number runs on through the months: the "C" lines are 1 and 2 for May
  // and 3 for April. It starts again for the professional claims. In the "Q" lines sequence 03
  // shows as T and 02 as S, while 01 gives no line; COM comes before MCA there, though the details
  // had them the other way round. Source X has no "M" line.
  EXPECT_EQ(claims, (std::vector<std::string>{
                        "  C,I,,,MCA,P1,,,,2,1,05/01/2026,05/31/2026",
                        "  C,I,,,COM,P2,,,,1,2,05/01/2026,05/31/2026",
                        "  C,I,,,COM,P2,,,,1,3,04/01/2026,04/30/2026",
                        "  B,I,,,,,11,,,2,1,05/01/2026,05/31/2026",  // 111 and 112
                        "  B,I,,,,,13,,,1,2,05/01/2026,05/31/2026",
                        "  B,I,,,,,11,,,1,3,04/01/2026,04/30/2026",
                        "  M,I,,,,,E,,,1,1,05/01/2026,05/31/2026",
                        "  M,I,,,,,N,,,1,2,05/01/2026,05/31/2026",
                        "  M,I,,,,,A,,,1,3,04/01/2026,04/30/2026",
                        "  Q,I,,,COM,P2,T,,,1,1,05/01/2026,05/31/2026",
                        "  Q,I,,,MCA,P1,S,,,1,2,05/01/2026,05/31/2026",
                        "  Q,I,,,COM,P2,S,,,1,3,04/01/2026,04/30/2026",
                        "  Z,I,,,,,GEM,,,7,1,05/01/2026,05/31/2026",
                        "  Z,I,,,,,ERA,PRO,,4,1,05/01/2026,05/31/2026",
                        "  Z,I,,,,,ERA,REP,REMIT SUMMARY,2,1,05/01/2026,05/31/2026",
                        "  Z,I,,,,,AAK,,,2,1,04/01/2026,04/30/2026",
                        "  C,P,,,MCB,P9,,,,1,1,03/01/2026,03/31/2026",
                        "  M,P,,,,,P,,,1,1,03/01/2026,03/31/2026",
                    }));
  // The institutional logs have no row older than March; the professional ones have one in
  // February.
  EXPECT_NE(std::find(logged.begin(), logged.end(), "  DID NOT FIND MINUS 4 DATE"), logged.end());
}

TEST(StatisticsMonths, TheStartDateSettingMovesTheMonths) {
  // From 10 March the months reach back over a short February and across the turn of the year to
  // December 2025.
  const auto months = StatisticsMonthBuckets(EncodeDate(2026, 3, 10));
  ASSERT_EQ(months.size(), 4u);
  EXPECT_EQ(months[0].first, EncodeDate(2026, 3, 1));
  EXPECT_EQ(months[0].last, EncodeDate(2026, 3, 10));
  EXPECT_EQ(months[1].last, EncodeDate(2026, 2, 28));
  EXPECT_EQ(months[3].first, EncodeDate(2025, 12, 1));
  EXPECT_EQ(months[3].last, EncodeDate(2025, 12, 31));
}

TEST_F(Statistics, ABuildIsDueWithoutARecentLastBuild) {
  // Today is passed with 0.7 of a day added: a build 30 days back would be 30.7 days old by plain
  // subtraction, yet it is not due, since whole days count. A last build dated tomorrow is due.
  struct Case {
    TDateTime last;
    bool due;
  } cases[] = {{0, true}, {kToday + 1, true}, {kToday - 31, true}, {kToday - 30, false}, {kToday, false}};
  for (const auto& k : cases) EXPECT_EQ(StatisticsBuildDue(k.last, kToday + 0.7), k.due) << k.last;

  core::SaveStatLastStatUpdate(*c, kToday - 2);
  StatisticsBuilder builder(*c, hooks());
  // Starts true to show that the build itself sets it to false. A build that is not due is no
  // failure, so the call still returns true.
  bool due = true;
  TStatsRecords records;
  EXPECT_TRUE(builder.BuildStatistics(due, records));
  EXPECT_FALSE(due);
  EXPECT_TRUE(entered.empty());
}

TEST_F(Statistics, ARefusedRecordOrAFailedStepFailsTheBuild) {
  refuseAt = 2;
  StatisticsBuilder builder(*c, hooks());
  bool due = false;
  TStatsRecords records;
  EXPECT_FALSE(builder.BuildStatistics(due, records));
  EXPECT_EQ(entered.size(), 3u);  // stopped at the refused one
  EXPECT_EQ(logged.back(), "STATS: LoadStatRecsToDLL: ### RETURNING FALSE ###");

  // With the professional provider table gone a step in the middle fails. Records made by the
  // steps before it are not handed over, because the library is fed after all steps have
  // succeeded. The build is due once more, as the refused one left no recent date.
  std::filesystem::remove(data + "BSPROV.DBF");
  entered.clear();
  refuseAt = -1;
  EXPECT_FALSE(builder.BuildStatistics(due, records));
  EXPECT_TRUE(due);
  EXPECT_TRUE(entered.empty());
  EXPECT_EQ(logged.back(), "STATS: BuildStatistics: ### Error in \"BuildProviderStats\" ###");
}

TEST(StatisticsSiteGuid, AnUnusableFileIsMadeAgain) {
  const std::string dir = std::filesystem::temp_directory_path().string() + "/stats_guid_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(dir);
  // Too short for a GUID, which with its braces and dashes has 38 characters.
  std::ofstream(dir + "sitespec.dat") << "{short}\r\n";
  const std::string made = ReadSiteGuid(dir);
  EXPECT_EQ(made.size(), 38u);
  EXPECT_EQ(made.front(), '{');
  EXPECT_EQ(ReadSiteGuid(dir), made);  // kept from then on
  std::filesystem::remove_all(dir);
}

// What another user of the data folder may plant at sitespec.dat: the read
// ends in time, the site gets a GUID file of its own, and the plant's
// target stays as it was.
TEST(StatisticsSiteGuid, APlantAtItsNameIsReplacedNeverFollowedNorWaitedOn) {
  using platform::testing::Plant;
  // The process id in the name keeps test processes running side by side out of each other's
  // folder.
  const std::string dir = std::filesystem::temp_directory_path().string() + "/stats_plants_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(dir + "data");
  platform::testing::Outside outside(dir + "outside/");
  for (const Plant plant : platform::testing::kAllPlants) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    platform::testing::PlantAt(dir + "data/sitespec.dat", plant, outside);
    // Run under a deadline, since a plant could make the read block for good; no value means that
    // it did not end in time, and 0 that a GUID of full length came back.
    const auto ended = platform::testing::RunWithDeadline([&] { return ReadSiteGuid(dir + "data/").size() == 38 ? 0 : 1; });
    ASSERT_TRUE(ended.has_value()) << "the read did not end";
    EXPECT_EQ(*ended, 0);
    EXPECT_TRUE(outside.Unchanged());
    // Cleared so that the next plant finds the name free.
    std::filesystem::remove(dir + "data/sitespec.dat");
  }
  std::filesystem::remove_all(dir);
}

// The thread over the stand-in library in the program folder.
class StatisticsThread : public Statistics {
 protected:
  void SetUp() override {
    Statistics::SetUp();
    std::filesystem::copy_file(KESTR_RWTSTATS_PATH, install + "RWTSTATS.so");
    // The library reads the machine's clock, so the program does here too.
    clock.reset();
    // Read after the clock is released, or it would be the fixed day and not the one the library
    // sees.
    today = platform::delphi::Date();
  }
  // Connection and lock are answered here, so a run depends on neither the machine's network nor
  // another session; beforeStep stays empty unless a test sets it.
  StatisticsThreadEnvironment environment() {
    StatisticsThreadEnvironment env;
    env.core = c.get();
    env.internetConnected = [] { return true; };
    env.acquireStatisticsLock = [this] {
      ++lockAttempts;
      return lockResult.load();
    };
    env.releaseStatisticsLock = [this] { ++lockReleases; };
    env.programFolder = install;
    env.programPath = install + "KESTR32";
    return env;
  }
  std::string log() { return read(install + "BCCLMACT.LOG"); }
  // Reads the file anew on each call and so sees what the thread has written; a missing key gives
  // "". It would hide the fixture's writer of the same name, which the using line below brings
  // back.
  std::string site(const char* key) { return common::TRwtIniFile(server + "KESTR32.INI").ReadString("General", key, ""); }
  using Statistics::site;

  // Atomic because the thread counts while the test reads. A lockResult of 0 grants the lock, a
  // negative one refuses it.
  std::atomic<int> lockAttempts{0}, lockReleases{0}, lockResult{0};
  TDateTime today = 0;
};

TEST_F(StatisticsThread, ARunSendsExactlyTheRecordsBuiltAndMarksTheDay) {
  {
    TThreadStatistics thread(environment());
    thread.Join();
    EXPECT_TRUE(thread.Finished());
  }
  const std::string sent = read(install + "private/stats-sent.txt");
  // One line for each of the twelve records. The first is the start record; its unused second date
  // is 0, which is written as 18991230, day zero of TDateTime.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\n'), 12);
  EXPECT_EQ(sent.substr(0, sent.find('\r')), "S|I|SUB1|FIRST SUBMITTER|||SECOND|||0|0|" +
                                                 platform::delphi::FormatDateTime("yyyymmdd", today) + "|18991230");
  EXPECT_NE(sent.find("Z|M|||||SID|" + std::string(kGuid) + "||0|0|"), std::string::npos);
  EXPECT_EQ(site("StatLastStatUpdate"), platform::delphi::FormatDateTime("ddddd", today));
  // The in-process date was set during the run and cleared at its end.
  EXPECT_EQ(site("StatInProcessDate"), "");
  EXPECT_EQ(lockReleases, 1);
  const std::string l = log();
  EXPECT_NE(l.find("STATS: Loading library."), std::string::npos);
  EXPECT_NE(l.find("STATS: Calling _funcSendStats."), std::string::npos);
  EXPECT_NE(l.find("STATS: Complete (Normal): ThreadBusyCount=0 ; WaitCount=0"), std::string::npos);
  EXPECT_EQ(l.find("Unable to send statistics"), std::string::npos);
}

TEST_F(StatisticsThread, AnInProcessMarkerBypassesTheRunAndAnOldOneIsCleared) {
  // Both ages bypass the run, so nothing is sent either time; the marker of 5 days stays and the
  // one of 31 days is cleared.
  for (int age : {5, 31}) {
    SCOPED_TRACE(age);
    core::SaveStatInProcessDate(*c, today - age);
    TThreadStatistics thread(environment());
    thread.Join();
    EXPECT_FALSE(std::filesystem::exists(install + "private/stats-sent.txt"));
    EXPECT_EQ(core::ReadStatInProcessDate(*c), age > 30 ? 0 : today - age);
  }
  EXPECT_NE(log().find("STATS: InProcess bypass (" + platform::delphi::FormatDateTime("ddddd", today - 5) + ")"),
            std::string::npos);
}

TEST_F(StatisticsThread, AFailedBuildSetsTheLastBuildBackAndNoLibrarySendsNothing) {
  // Without the submitter table the build fails, so the library is loaded but never asked to send.
  std::filesystem::remove(data + "SUBMIT.DBF");
  {
    TThreadStatistics thread(environment());
    thread.Join();
  }
  EXPECT_FALSE(std::filesystem::exists(install + "private/stats-sent.txt"));
  // 28 days back: due again in three days.
  EXPECT_EQ(site("StatLastStatUpdate"), platform::delphi::FormatDateTime("ddddd", platform::delphi::Now() - 28));
  EXPECT_NE(log().find("STATS: Updating statistics \"last build\" date"), std::string::npos);
  EXPECT_EQ(core::ReadStatInProcessDate(*c), 0);

  std::filesystem::remove(install + "RWTSTATS.so");
  // Date 0 makes a build due and is stored as 12/30/1899; finding that text at the end shows that
  // the second run changed nothing.
  core::SaveStatLastStatUpdate(*c, 0);
  {
    TThreadStatistics thread(environment());
    thread.Join();
    EXPECT_TRUE(thread.Finished());
  }
  EXPECT_EQ(lockAttempts, 1);  // the second run did not even ask
  EXPECT_EQ(site("StatLastStatUpdate"), "12/30/1899");
}

TEST_F(StatisticsThread, ALibraryWithoutItsExportsSendsNothingAndClearsTheMarker) {
  // This library is found and loads, so the lock is taken and the marker set; only then do the
  // three lookups come back empty.
  std::filesystem::copy_file(KESTR_NO_EXPORTS_PATH, install + "RWTSTATS.so",
                             std::filesystem::copy_options::overwrite_existing);
  {
    TThreadStatistics thread(environment());
    thread.Join();
  }
  EXPECT_EQ(lockAttempts, 1);
  EXPECT_EQ(core::ReadStatInProcessDate(*c), 0);
  EXPECT_EQ(site("StatLastStatUpdate"), "");  // no build was made
  EXPECT_NE(log().find("STATS: Loading library."), std::string::npos);
}

// Told to stop while the library still sends, the thread waits for it.
TEST_F(StatisticsThread, AStopDuringTheSendWaitsForTheLibrary) {
  // Set before the thread starts, as the library is to stay busy for 1600 ms after it was asked to
  // send. At polls of 500 ms that leaves several after the stop, far from the limit of 120.
  setenv("KESTR_RWTSTATS_BUSY_MS", "1600", 1);
  {
    TThreadStatistics thread(environment());
    while (!std::filesystem::exists(install + "private/stats-sent.txt")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Gives the thread time to get from the send into its polling, so that the stop arrives there.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    thread.Terminate();
    thread.Join();
  }
  unsetenv("KESTR_RWTSTATS_BUSY_MS");
  const std::string l = log();
  EXPECT_NE(l.find("STATS: In TERMINATED wait ..."), std::string::npos);
  EXPECT_NE(l.find("STATS: Complete (TERMINATED): ThreadBusyCount="), std::string::npos);
  EXPECT_EQ(site("StatLastStatUpdate"), platform::delphi::FormatDateTime("ddddd", today));
}

TEST_F(StatisticsThread, WithoutABuildTheLibraryIsStillAskedToSend) {
  // With the setting off no build is made, yet the run still goes through to the send.
  c->settings.EnableAdvancedStatisticsEnhanced = false;
  {
    TThreadStatistics thread(environment());
    thread.Join();
  }
  EXPECT_EQ(read(install + "private/stats-sent.txt"), "");  // sent, with nothing in it
  EXPECT_EQ(site("StatLastStatUpdate"), platform::delphi::FormatDateTime("ddddd", today));
}

// Stopped just before each step, the thread ends and releases what it took.
TEST_F(StatisticsThread, AStopBeforeEachStepEndsTheRunCleanly) {
  for (const char* step : {"lock", "build", "send"}) {
    SCOPED_TRACE(step);
    std::atomic<bool> reached{false}, go{false};
    auto env = environment();
    // Holds the thread at the step until the stop request is in place, so the result does not hang
    // on timing. The hook refers to locals of this round, which is why the thread is joined before
    // they go.
    env.beforeStep = [&, step](std::string_view at, const std::atomic<bool>&) {
      if (at != step) return;
      reached = true;
      while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    // The last build date is put back to 0, so a build is due in each round and the later steps
    // are reached.
    core::SaveStatLastStatUpdate(*c, 0);
    std::filesystem::remove(install + "private/stats-sent.txt");
    TThreadStatistics thread(env);
    while (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    thread.Terminate();
    go = true;
    thread.Join();
    EXPECT_TRUE(thread.Finished());
    EXPECT_FALSE(std::filesystem::exists(install + "private/stats-sent.txt"));
    EXPECT_EQ(core::ReadStatInProcessDate(*c), 0);
    // The lock is granted on every attempt here, so each one must have its release.
    EXPECT_EQ(lockAttempts, lockReleases);
  }
}

TEST_F(StatisticsThread, ARefusedLockIsAskedAgainAfterAPauseAndAStopEndsTheWait) {
  lockResult = -4;
  TThreadStatistics thread(environment());
  while (lockAttempts == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Far shorter than the three-second pause after a refusal, so a second attempt by now would mean
  // that there was no pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(lockAttempts, 1);  // not spinning while another workstation sends
  thread.Terminate();
  thread.Join();
  EXPECT_TRUE(thread.Finished());
  EXPECT_EQ(lockAttempts, 1);
  EXPECT_EQ(lockReleases, 0);
}

TEST_F(StatisticsThread, TheCloseWaitsForTheProgramThreadAndStopsIt) {
  // Must come before the start below: it checks the answer when there is no thread at all.
  EXPECT_TRUE(StopStatisticsThread(true, 60000));  // never started
  lockResult = -4;
  StartStatisticsThread(environment());
  while (lockAttempts == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // 200 ms are two steps of the wait. Without the terminate argument the thread is neither told to
  // stop nor joined, and it stays in its lock loop for the next call.
  EXPECT_FALSE(StopStatisticsThread(false, 200));  // asked to wait only: still running
  EXPECT_TRUE(StopStatisticsThread(true, 60000));
}

// A close in the moment before the thread marks itself started still asks
// it to stop, so that the join does not wait out a whole run.
// The program thread starts once per process: the case runs in one of its own.
TEST_F(StatisticsThread, ACloseBeforeTheStartedMarkStillStopsTheThread) {
  // Runs in the child process and reports through its exit code: 0 when the stop call returned
  // true, the held thread saw the request, and the lock was never asked for, as the run ended
  // before its first round.
  const auto closeBeforeTheMark = [this] {
    std::atomic<bool> waiting{false}, stopSeen{false};
    StatisticsThreadEnvironment env = environment();
    env.beforeStep = [&](std::string_view step, const std::atomic<bool>& stop) {
      if (step != "start") return;
      waiting = true;
      // Bounded: without the stop request the run goes on after this.
      for (int i = 0; i < 2000 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      stopSeen = stop.load();
    };
    StartStatisticsThread(env);
    while (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool stopped = StopStatisticsThread(true, 60000);
    std::exit(stopped && stopSeen && lockAttempts == 0 ? 0 : 1);
  };
  // This style starts the test program afresh for the child instead of just forking, so the child
  // has no program thread yet, even if an earlier test has started one here.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(closeBeforeTheMark(), ::testing::ExitedWithCode(0), "");
}

// Another process holds the statistics lock for the whole wait: the thread
// asks again only every few seconds, burns next to no processor time, and a
// stop ends the wait at once.
TEST_F(StatisticsThread, ALockHeldByAnotherProcessIsWaitedForWithoutSpinning) {
  // Over `ready` the child tells whether it got the lock; `hold` keeps it alive, since it reads
  // there until the parent closes its end.
  int ready[2], hold[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(hold), 0);
  // Forked before this test starts a thread, as a fork copies only the calling one.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    // The child must close its own copy of the writing end, or its read would never see the end of
    // the pipe.
    close(hold[1]);
    core::UserAccessControl other(*c);
    const char held = other.RegisterUserSession() && other.AcquireStatisticsLock(false) >= 0 ? '1' : '0';
    (void)!::write(ready[1], &held, 1);
    char end;
    (void)!::read(hold[0], &end, 1);  // until the parent closes its end
    // Leaves at once, without running the rest of the test or the parent's exit handlers in the
    // child.
    _exit(0);
  }
  close(ready[1]);
  close(hold[0]);
  char held = 0;
  // Blocks until the child has answered, so the lock is already held when the thread first asks.
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, '1');

  // A real session asks for the real lock here, in place of the fixture's counted answer.
  core::UserAccessControl own(*c);
  ASSERT_TRUE(own.RegisterUserSession());
  std::atomic<clockid_t> cpuClock{0};
  std::atomic<bool> clockKnown{false};
  // When the first and the second attempt came.
  std::atomic<std::chrono::steady_clock::rep> firstAsked{0}, secondAsked{0};
  auto env = environment();
  env.acquireStatisticsLock = [&] {
    // The processor clock can be had from inside the thread, and this call runs there. The id is
    // stored before clockKnown is set, so a test that sees the flag also finds the id.
    if (!clockKnown) {
      clockid_t id;
      if (pthread_getcpuclockid(pthread_self(), &id) == 0) cpuClock = id;
      clockKnown = true;
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    (lockAttempts == 0 ? firstAsked : secondAsked) = now;
    // Raised after the time is stored: once the test sees 2, secondAsked is filled in.
    ++lockAttempts;
    return own.AcquireStatisticsLock(false);
  };
  env.releaseStatisticsLock = [&] { own.ReleaseStatisticsLock(); };
  // Processor time of the watched thread alone, in milliseconds; asked while the thread still
  // lives, as its clock ends with it.
  const auto cpuMs = [&] {
    timespec t{};
    clock_gettime(cpuClock.load(), &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
  };
  {
    TThreadStatistics thread(env);
    ASSERT_TRUE(platform::testing::WaitUntil([&] { return clockKnown.load(); }));
    const double before = cpuMs();
    // Asked again after its pause, and still refused.
    EXPECT_TRUE(platform::testing::WaitUntil([&] { return lockAttempts >= 2; }));
    const double used = cpuMs() - before;
    EXPECT_LT(used, 50.0);  // out of the pause's 3 s: waiting, not spinning
    EXPECT_EQ(lockAttempts, 2);
    // The pause is 3000 ms; the bound leaves a little room for rounding of the clocks.
    EXPECT_GE(std::chrono::steady_clock::duration(secondAsked - firstAsked), std::chrono::milliseconds(2900));
    const auto asked = std::chrono::steady_clock::now();
    thread.Terminate();
    thread.Join();
    // The stop came early in a three-second pause, so ending within one second shows that it woke
    // the thread.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    EXPECT_TRUE(thread.Finished());
  }
  // Ends the child's read and with it the child, which is then collected.
  close(hold[1]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_FALSE(std::filesystem::exists(install + "private/stats-sent.txt"));
  EXPECT_EQ(core::ReadStatInProcessDate(*c), 0);
}

// Stopped while the library still sends and stays busy, the thread gives
// the library 120 polls and then leaves without it.
TEST_F(StatisticsThread, AStopDuringALongSendGivesUpAfterItsPolls) {
  // Busy for ten minutes, far longer than the test, so the thread can only leave by giving up.
  // With polls of 1 ms its 120 last ones take a fraction of a second instead of a minute.
  setenv("KESTR_RWTSTATS_BUSY_MS", "600000", 1);
  auto env = environment();
  env.busyPollMs = 1;
  {
    TThreadStatistics thread(env);
    while (!std::filesystem::exists(install + "private/stats-sent.txt")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    thread.Terminate();
    thread.Join();
    EXPECT_TRUE(thread.Finished());
  }
  unsetenv("KESTR_RWTSTATS_BUSY_MS");
  const std::string l = log();
  std::size_t waits = 0;
  // Counts the line's occurrences, one for each poll after the stop. ThreadBusyCount is checked by
  // name only, as it also holds the polls made before the stop, whose number varies.
  for (auto at = l.find("STATS: In TERMINATED wait ..."); at != std::string::npos;
       at = l.find("STATS: In TERMINATED wait ...", at + 1)) {
    ++waits;
  }
  EXPECT_EQ(waits, 120u);
  EXPECT_NE(l.find("STATS: Complete (TERMINATED): ThreadBusyCount="), std::string::npos);
  EXPECT_NE(l.find(" ; WaitCount=120"), std::string::npos);
  EXPECT_EQ(core::ReadStatInProcessDate(*c), 0);
}

}  // namespace
}  // namespace admin
