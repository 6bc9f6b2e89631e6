/*
 * Checks the results file of a processing run, first as text and then on disk. One hand-built run
 * serves as input throughout: its text is compared byte for byte, and the same text is what the
 * disk tests expect to read back. On disk the file must change from the old content to the new in
 * one step, even when the writing process is killed, and a link at its name must be replaced, not
 * followed.
 */
#include "claims/operations/processing/process_results_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/recordsets/record_set_helpers.h"
#include "platform/delphi/date_time.h"

namespace claims::operations::processing {
namespace {

// One claim for each of three endings: clean, fatal and unprocessed. The totals are set by hand
// and not summed from the claims, so they have to be kept in step with the records below.
TProcessClaimsInfo FixtureRun() {
  TProcessClaimsInfo info;
  info.RunTime = *platform::delphi::TryEncodeDate(2026, 3, 7) + 0.5;
  info.LobFilter = "MCA";
  info.TobFilter = "13";
  info.ProviderFilter = "P1;P2";
  info.ReprocessErrorClaims = true;
  info.SelectedCount = 3;
  info.CleanCount = 1;
  info.CleanCharges = 1234.5;
  info.FatalCount = 1;
  // 20.125 is exact in binary and so a true tie; the expected -20.13 shows that halves round away
  // from zero.
  info.FatalCharges = -20.125;
  info.UnprocessedCount = 1;
  TProcessClaimRecord clean;
  clean.ClaimNumber = 17;
  clean.Lob = "MCA";
  clean.PayerID = "00430";
  clean.PayerDescription = "MEDICARE A";
  clean.BillingProvider = "P1";
  clean.TypeOfBill = "131";
  clean.PatientControlNumber = "PCN17";
  clean.PatientLastName = "DOE";
  clean.PatientFirstName = "JANE";
  clean.PatientInitial = "Q";
  clean.ServiceFrom = *platform::delphi::TryEncodeDate(2026, 2, 1);
  clean.TotalCharges = 1234.5;
  clean.Outcome = 0;
  clean.HasErrorList = true;
  edits::TEditValidationRecord info1;
  // An informational entry gets no line in the file, which is why claim 17 has no record of type
  // 3.
  info1.IsInfo = true;
  info1.Messages = "Only informational";
  clean.Errors.push_back(info1);
  TProcessClaimRecord fatal = clean;
  fatal.ClaimNumber = 18;
  fatal.TotalCharges = -20.125;
  fatal.Outcome = 2;
  // The copy brings the clean claim's informational entry along, so the list is emptied before its
  // own error goes in.
  fatal.Errors.clear();
  edits::TEditValidationRecord two;
  two.FieldLevel = true;
  two.IsFatal = true;
  two.LinkedName = "C_PCN";
  two.Messages = "First message\r\nSecond message";
  two.FatalList = "|0|";
  two.RowKeyA = 1;
  two.RowKeyB = 2;
  two.RowKeyC = 3;
  fatal.Errors.push_back(two);
  TProcessClaimRecord gone = clean;
  gone.ClaimNumber = 19;
  gone.Outcome = 4;
  // Day 0 is written as 18991230, the start of the Delphi calendar; a through date that was never
  // set comes out the same way.
  gone.ServiceFrom = 0;
  gone.TotalCharges = 0;
  gone.Errors.clear();
  edits::TEditValidationRecord reason;
  reason.Messages = "Unable To Process Claim (Lock Failed)";
  gone.Errors.push_back(reason);
  info.Claims = {clean, fatal, gone};
  return info;
}

TEST(ProcessResultsFile, MatchesTheFixtureByteForByte) {
  // The first field is the record type: 1 for the run's totals, 2 for a claim, 3 for an error,
  // which follows its claim. Message text keeps its own line ends, so a type 3 record can span two
  // lines and a reader cannot split records at line ends alone.
  const std::string expected =
      "1|20260307|MCA|13|P1;P2|1|3|1|1234.50|0|0.00|1|-20.13|1|0.00\r\n"
      "2|17|MCA|00430|MEDICARE A|P1|131|PCN17|DOE|JANE|Q|20260201|18991230|1234.50|0\r\n"
      "2|18|MCA|00430|MEDICARE A|P1|131|PCN17|DOE|JANE|Q|20260201|18991230|-20.13|2\r\n"
      "3|18|1|1|C_PCN|First message\r\nSecond message|1|2|3\r\n"
      "2|19|MCA|00430|MEDICARE A|P1|131|PCN17|DOE|JANE|Q|18991230|18991230|0.00|4\r\n"
      "3|19|0|0||Unable To Process Claim (Lock Failed)|0|0|0\r\n";
  EXPECT_EQ(ProcessResultsText(FixtureRun(), true), expected);
  // The professional file keeps the TOB fields, empty.
  const std::string professional = ProcessResultsText(FixtureRun(), false);
  EXPECT_EQ(professional.substr(0, professional.find("\r\n")),
            "1|20260307|MCA||P1;P2|1|3|1|1234.50|0|0.00|1|-20.13|1|0.00");
  EXPECT_NE(professional.find("2|17|MCA|00430|MEDICARE A|P1||PCN17|"), std::string::npos);
}

class ResultsFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestr-results-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Only the outer folder exists at this point. The trailing slash matters, because file names
    // are appended to this text directly.
    dir = std::string(pattern) + "/private/";
  }
  // The first parent_path only drops the trailing slash and the second drops "private", which
  // leaves the outer temporary folder to remove.
  void TearDown() override { std::filesystem::remove_all(std::filesystem::path(dir).parent_path().parent_path()); }
  std::string read() const {
    // Binary mode keeps the CR LF pairs for the comparison. A file that does not exist reads as an
    // empty string.
    std::ifstream in(dir + "BCPRCESS.DAT", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir;
};

TEST_F(ResultsFileOnDisk, AKilledWriteLeavesTheOldFileOrTheNewOneWhole) {
  TProcessClaimsInfo before;
  before.SelectedCount = 1;
  DumpProcessResults(before, InstitutionalProcessing(), dir);
  const std::string old = read();
  const TProcessClaimsInfo after = FixtureRun();
  const std::string fresh = ProcessResultsText(after, true);
  // Each round kills the writer one step later than the last, until a child gets through unharmed
  // and ends the loop.
  for (long n = 1;; ++n) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      core::recordsets::testing::KillAfter(n);
      DumpProcessResults(after, InstitutionalProcessing(), dir);
      core::recordsets::testing::KillAfter(0);
      // _exit leaves the child without running the exit handlers or flushing the buffers it
      // inherited from the test process.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string now = read();
    EXPECT_TRUE(now == old || now == fresh) << "killed at step " << n;
    if (WIFEXITED(status)) {
      EXPECT_EQ(now, fresh);
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Stricter than the check above: a child that was killed must not have replaced the file yet.
    EXPECT_EQ(now, old);
  }
}

// A link planted at the name the file was once built under, or at the
// file's own name, is never written through: the file is made under a fresh
// name of its own and renamed into place, over the link itself.
TEST_F(ResultsFileOnDisk, APlantedLinkIsNotWrittenThrough) {
  namespace fs = std::filesystem;
  fs::create_directories(dir);
  const std::string outside = fs::path(dir).parent_path().parent_path().string() + "/outside.txt";
  std::ofstream(outside) << "not the program's";
  for (const char* name : {"BCPRCESS.DAT.new", "BCPRCESS.DAT"}) {
    SCOPED_TRACE(name);
    // The first round leaves a real file here, and create_symlink fails on a name that is taken.
    fs::remove(dir + "BCPRCESS.DAT");
    fs::create_symlink(outside, dir + name);
    const TProcessClaimsInfo run = FixtureRun();
    DumpProcessResults(run, InstitutionalProcessing(), dir);
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not the program's");
    EXPECT_FALSE(fs::is_symlink(dir + "BCPRCESS.DAT"));
    EXPECT_EQ(read(), ProcessResultsText(run, true));
    // The link under the other name may outlast the write and would then show up in the folder
    // listing below.
    if (fs::is_symlink(dir + name)) fs::remove(dir + name);
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"BCPRCESS.DAT"}) << "no temporary stays";
}

}  // namespace
}  // namespace claims::operations::processing
