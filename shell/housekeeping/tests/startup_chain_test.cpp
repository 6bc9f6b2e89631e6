// The start-up housekeeping chain over the real archives: a kind whose
// operation lock another workstation holds is left for the next start.
#include <gtest/gtest.h>

#include "core/access_lock.h"
#include "responses/archives/tests/archive_fixture.h"
#include "shell/housekeeping/startup_housekeeping.h"

namespace responses::testing {
namespace {

using Names = std::vector<std::string>;

class StartupChain : public ArchiveTest {
 protected:
  shell::HousekeepingServices Chain(core::UserAccessControl& access) {
    // Starts from the default services for the given access object; the members not replaced below
    // keep their defaults.
    shell::HousekeepingServices h = shell::DefaultHousekeepingServices(access);
    h.patientFileConverted = nullptr;
    h.payerFileConverted = nullptr;
    h.cleanUpTempFiles = nullptr;
    h.synchronizeSystemIds = nullptr;
    h.checkClaimTableSizes = nullptr;
    // Empties the whole step list first, so slots that the loop does not fill, such as 8 and 9,
    // stay null.
    for (auto& step : h.steps) step = nullptr;
    for (int i = 0; i < 2; ++i) {
      // i = 0 sets inst and fills the even slot of each pair, i = 1 the odd one: the 997 loads
      // land in steps 2 and 3, their purges in 10 and 11.
      const bool inst = i == 0;
      const std::size_t k = static_cast<std::size_t>(i);
      h.steps[2 + k] = [this, inst] { return Archive(ResponseKind::Ack997, inst).Load(); };
      h.steps[4 + k] = [this, inst] { return Archive(ResponseKind::Ack824, inst).Load(); };
      h.steps[6 + k] = [this, inst] { return Archive(ResponseKind::ClaimStatus277, inst).Load(true); };
      h.steps[10 + k] = [this, inst] { return Archive(ResponseKind::Ack997, inst).Purge(); };
      h.steps[12 + k] = [this, inst] { return Archive(ResponseKind::Ack824, inst).Purge(); };
      h.steps[14 + k] = [this, inst] { return Archive(ResponseKind::ClaimStatus277, inst).Purge(); };
    }
    return h;
  }
};

TEST_F(StartupChain, ALockHeldElsewhereSkipsItsKind) {
  c->settings.EnableAnsi824FileArchiveSupport = true;
  Stage(ResponseKind::Ack997, "A.X12", ReadText(TestDataFile("ACK997A.X12")));
  // The 824 text is staged under the Ack997 kind, so both files lie in the one staging folder that
  // is checked below.
  Stage(ResponseKind::Ack997, "B.X12", ReadText(TestDataFile("ADV824.X12")));
  Stage(ResponseKind::ClaimStatus277, "S.X12", ReadText(TestDataFile("STAT277.X12")));
  const std::string ackStaging = Archive(ResponseKind::Ack997).StagingFolder();
  const std::string statusArchive = Archive(ResponseKind::ClaimStatus277).ArchiveFolder();

  // Two access objects with their own sessions on one core play the two workstations.
  core::UserAccessControl elsewhere(*c), here(*c);
  ASSERT_TRUE(elsewhere.RegisterUserSession());
  ASSERT_TRUE(here.RegisterUserSession());
  ASSERT_GE(elsewhere.AcquireAnsi997ArchiveLock(false), 0);
  ASSERT_TRUE(shell::RunStartupHousekeeping(*c, ui, Chain(here)));
  EXPECT_EQ(FilesIn(ackStaging), (Names{"A.X12", "B.X12"}));  // 997/999 and 824 both wait
  // The 277 kind has a lock of its own, so its file is archived in the same run that leaves the
  // others waiting.
  EXPECT_EQ(FilesIn(statusArchive), (Names{"RU240604.001"}));
  EXPECT_TRUE(ui.texts().empty());

  elsewhere.ReleaseAnsi997ArchiveLock();
  // The second run repeats the first with the lock free, so the lock alone accounts for the
  // different result.
  ASSERT_TRUE(shell::RunStartupHousekeeping(*c, ui, Chain(here)));
  EXPECT_EQ(FilesIn(ackStaging), Names{});
  EXPECT_EQ(FilesIn(Archive(ResponseKind::Ack997).ArchiveFolder()), (Names{"AU240601.001", "AU240603.001"}));
  // The chain gave its locks back.
  EXPECT_GE(elsewhere.AcquireClaimStatusLock(false), 0);
  // This would fail if the chain's session still held the lock, since the two sessions exclude
  // each other.
  EXPECT_GE(elsewhere.AcquireAnsi997ArchiveLock(false), 0);
}

}  // namespace
}  // namespace responses::testing
