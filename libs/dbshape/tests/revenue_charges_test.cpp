/*
 * Saves the charges of the revenue code table to a text dump and puts them back by code after the
 * table has been refreshed. The first test covers the form of a dump line; the others run backup
 * and restore on a real table in a planted installation. They share the fixture's folders and one
 * dump file in the private folder. A backup has to come before the refresh and the restore after
 * it, and both return an empty text on success or a message for the user.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "libs/dbshape/engine_context.h"
#include "libs/dbshape/revenue_charges.h"
#include "libs/dbshape/tests/dbshape_fixture.h"
#include "platform/safefile/safe_file.h"
#include "platform/testing/planted_files.h"

namespace fs = std::filesystem;

namespace dbshape::testing {
namespace {

// Charges are written without trailing zeros or an exponent, so 100 stays "100" even for a double.
TEST(DbshapeChargeLines, ChargesAreWrittenAndReadInTheirTextForm) {
  struct Text {
    double charge;
    const char* text;
  };
  for (const Text& t : std::vector<Text>{{125.5, "125.5"}, {100, "100"}, {-42.25, "-42.25"}, {0.1, "0.1"},
                                         {1234567.89, "1234567.89"}, {99999999.99, "99999999.99"}})
    EXPECT_EQ(ChargeText(t.charge), t.text) << t.charge;

  struct Line {
    const char* line;
    bool counts;
    const char* code;
    double charge;
  };
  // A line counts if a bar follows exactly four characters, so "04500|12" and "045" are dropped. A
  // charge that is not a number from end to end reads as 0: "12x" gives 0, not 12.
  for (const Line& l : std::vector<Line>{{"0450|125.5", true, "0450", 125.5},
                                         {"0300|100", true, "0300", 100},
                                         {"0300|-7.5", true, "0300", -7.5},
                                         {"04500|12", false, "", 0},
                                         {"0450|abc", true, "0450", 0},
                                         {"0450|12x", true, "0450", 0},
                                         {"0450|", true, "0450", 0},
                                         {"045", false, "", 0}}) {
    const auto parsed = ParseChargeLine(l.line);
    EXPECT_EQ(parsed.has_value(), l.counts) << l.line;
    if (parsed) {
      EXPECT_EQ(parsed->code, l.code) << l.line;
      EXPECT_EQ(parsed->charge, l.charge) << l.line;
    }
  }
}

// Fixture with just the revenue code table. setCharges() adds rows, charges() reads them back as a
// map, and each opens the table anew, so the tests see what backup and restore left on disk.
class DbshapeCharges : public Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    // Checked first, so that a missing table description fails here and not later as a table that
    // cannot be opened.
    ASSERT_FALSE(struBlock("REVCODE").empty());
    createTables(data, {struBlock("REVCODE")});
    ASSERT_TRUE(LocateUpdateDirectories(folders));
  }
  void setCharges(const std::vector<std::pair<std::string, double>>& rows) {
    EngineContext c4;
    // The index is opened too, so that its tags take in the new rows.
    OpenTable t(c4, data + "REVCODE.DBF", data + "REVCODE.MDX");
    ASSERT_NE(t.data(), 0u);
    for (const auto& [code, charge] : rows) {
      ASSERT_EQ(d4appendBlank(t.data()), 0);
      f4assign(d4field(t.data(), "REV_CODE"), code.c_str());
      f4assignDouble(d4field(t.data(), "REV_CHGS"), charge);
      ASSERT_EQ(d4writeLow(t.data(), d4recNoLow(t.data()), 0, 1), 0);
    }
  }
  std::map<std::string, double> charges() {
    EngineContext c4;
    OpenTable t(c4, data + "REVCODE.DBF");
    // Keyed by code, so the order of the rows does not matter; of two rows with the same code the
    // later one would win.
    std::map<std::string, double> out;
    for (int rc = d4top(t.data()); rc == 0; rc = d4skip(t.data(), 1))
      out[f4str(d4field(t.data(), "REV_CODE"))] = f4double(d4field(t.data(), "REV_CHGS"));
    return out;
  }
  std::string dump() const { return readFile(install + "private/revupdmp.txt"); }
  UpdateFolders folders;
};

TEST_F(DbshapeCharges, NonZeroChargesAreSavedInCodeOrderAndPutBackByCode) {
  // The rows are out of code order on purpose. The dump is sorted, leaves out 0250 with its zero
  // charge and keeps the negative one.
  setCharges({{"0450", 125.5}, {"0300", 100}, {"0250", 0}, {"0120", -12.75}});
  EXPECT_EQ(BackupCharges(folders), "");
  EXPECT_EQ(dump(), "0120|-12.75\r\n0300|100\r\n0450|125.5\r\n");

  // The refreshed table: charges cleared, one code gone, one new.
  fs::remove(data + "REVCODE.DBF");
  fs::remove(data + "REVCODE.MDX");
  createTables(data, {struBlock("REVCODE")});
  setCharges({{"0120", 0}, {"0300", 1}, {"0999", 5}});
  // Three lines that must have no effect: 04500 is no valid code, "oops" reads as 0 and a zero
  // does not replace the 5 of 0999, and 0250 is not in the table and must not be added.
  writeFile(install + "private/revupdmp.txt", dump() + "04500|9\r\n0999|oops\r\n0250|0\r\n");
  EXPECT_EQ(RestoreCharges(folders), "");
  const auto after = charges();
  EXPECT_EQ(after.at("0120"), -12.75);
  EXPECT_EQ(after.at("0300"), 100);
  EXPECT_EQ(after.at("0999"), 5);
  EXPECT_EQ(after.size(), 3u);
  EXPECT_TRUE(fs::exists(install + "private/revupdmp.txt")) << "the dump stays";
}

// A backup that fails leaves no dump behind, so the restore that follows
// the refresh cannot put older charges back.
TEST_F(DbshapeCharges, AFailedBackupLeavesNoDumpToRestore) {
  const std::string dumpFile = install + "private/revupdmp.txt";
  const struct Case {
    const char* what;
    std::function<void()> breakIt;
    const char* text;
    bool dumpLeft;
  } cases[] = {
      {"the index is missing", [&] { fs::remove(data + "REVCODE.MDX"); },
       "Unable to open Revenue Codes reference file.", false},
      {"the new dump cannot be written",
       [&] { platform::testing::SetTemporaryFailure([&](const std::string& path) { return path == dumpFile; }); },
       "Unable to back up Revenue Codes charges data.", false},
      {"the old dump cannot be deleted",
       [&] {
         // A folder with something in it takes the dump's place, because a plain delete cannot
         // remove it.
         fs::remove(dumpFile);
         fs::create_directories(dumpFile + "/inside");
       },
       "Unable to delete temporary Revenue Code charge data file.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data);
    fs::remove_all(install + "private");
    createTables(data, {struBlock("REVCODE")});
    ASSERT_TRUE(LocateUpdateDirectories(folders));
    setCharges({{"0450", 125.5}});
    // An older dump with a different charge. If it outlived a failed backup, the restore below
    // would set 0450 to 1.
    writeFile(dumpFile, "0450|1\r\n");
    c.breakIt();
    EXPECT_EQ(BackupCharges(folders), c.text);
    // Taken out before the restore, so the failure applies to the backup alone.
    platform::testing::SetTemporaryFailure({});
    EXPECT_EQ(fs::exists(dumpFile), c.dumpLeft);
    // The restore is tried only where the table still has its index and no dump is left. It then
    // has nothing to put back, and 125.5 stays.
    if (fs::exists(data + "REVCODE.MDX") && !c.dumpLeft) {
      EXPECT_EQ(RestoreCharges(folders), "");
      EXPECT_EQ(charges().at("0450"), 125.5);
    }
  }
}

TEST_F(DbshapeCharges, AMissingDumpRestoresNothing) {
  setCharges({{"0450", 125.5}});
  // No dump is not an error: the result is the empty text of success.
  EXPECT_EQ(RestoreCharges(folders), "");
  EXPECT_EQ(charges().at("0450"), 125.5);
}

// Another user of the private folder may put anything at the dump's name: a
// FIFO or a link to one or to /dev/zero fails the restore with its message,
// at once, and the charges stay as they are; a link out is not followed.
TEST_F(DbshapeCharges, APlantAtTheDumpsNameFailsTheRestoreAtOnce) {
  setCharges({{"0450", 125.5}});
  for (const platform::testing::Plant plant : platform::testing::kAllPlants) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    platform::testing::Outside outside(install + "outside/");
    platform::testing::PlantAt(install + "private/revupdmp.txt", plant, outside);
    // The time limit turns a read that waits forever on a FIFO or an endless device into a failed
    // test instead of a hung one.
    const auto ended = platform::testing::RunWithDeadline(
        [&] { return RestoreCharges(folders) == "Unable to restore Revenue Codes charges data." ? 0 : 1; },
        std::chrono::seconds(10));
    EXPECT_TRUE(ended.has_value()) << "the restore did not end";
    if (ended) EXPECT_EQ(*ended, 0);
    EXPECT_TRUE(outside.Unchanged());
    EXPECT_EQ(charges().at("0450"), 125.5);
    fs::remove_all(outside.folder());
  }
}

// Another program holding a record of the table: the restore fails and
// writes nothing; the dump stays for the restore run again once it is gone.
TEST_F(DbshapeCharges, ARecordLockedByAnotherProgramFailsTheRestore) {
  setCharges({{"0300", 1}, {"0450", 2}});
  writeFile(install + "private/revupdmp.txt", "0300|100\r\n0450|125.5\r\n");
  // The pipe tells the parent when the lock is held; without it the restore could run before the
  // child has locked anything.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The lock is taken in a second process, since POSIX record locks do not conflict within one
  // process.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const CODE4 c4 = code4initP();
    const DATA4 d = d4open(c4, (data + "REVCODE.DBF").c_str());
    // _exit leaves at once, so the child runs neither the fixture's clean-up nor the rest of the
    // tests.
    if (d == 0 || d4go(d, 2) != 0 || d4lock(d, 2) != 0) _exit(1);
    (void)!write(ready[1], "x", 1);
    // Keeps the process, and with it the lock, alive until the parent kills it.
    for (;;) pause();
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(RestoreCharges(folders), "Unable to open Revenue Codes reference file.");
  kill(child, SIGKILL);
  // Waits until the child is really gone and its lock with it, before the restore is tried again.
  waitpid(child, nullptr, 0);
  // Only the second record was locked, yet the first still has its old charge: the restore does
  // not stop halfway with some charges written.
  EXPECT_EQ(charges(), (std::map<std::string, double>{{"0300", 1}, {"0450", 2}}));
  EXPECT_EQ(RestoreCharges(folders), "");
  EXPECT_EQ(charges(), (std::map<std::string, double>{{"0300", 100}, {"0450", 125.5}}));
}

}  // namespace
}  // namespace dbshape::testing
