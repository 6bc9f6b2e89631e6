/*
 * Checks the step that accepts or refuses a finished run by comparing its claim count and amount
 * with the day's rows in the transmit log. An accepted run gets the next log file name of the day;
 * a refused one gets a message and loses its output file. The tests write log rows, put a file
 * where the output belongs, call ValidatePrepareResults with the open log, and look at the name,
 * the messages and whether the file is still there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "prepare/run/prepare_results_check.h"
#include "prepare/run/tests/prepare_run_fixture.h"

namespace prepare::run {
namespace {

using platform::ModalResult;

class PrepareResultsCheck : public testing::PrepareRunFixture {
 protected:
  void SetUp() override {
    PrepareRunFixture::SetUp();
    request.OutputFileName.Set("BCTRANS.DAT");
    request.PreparedCount = std::int32_t{3};
    // A tenth of a cent above the logged 1234.56, so an exact comparison would miss the duplicate;
    // amounts have to be compared to the cent.
    request.PreparedAmount = 1234.561;
  }

  void Logged(const char* table, const char* name, const char* date, const char* claims, const char* charges) {
    Append(table, {{"XLFILENAME", name}, {"XLDATE", date}, {"XLCLAIMS", claims}, {"XLCHARGES", charges}});
  }

  bool Validate(const PrepareFamily& family) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // validation may delete it.
    std::ofstream(output()) << "file";
    // Cleared so that a name left by an earlier case cannot pass for the result of this one.
    request.TransmitLogFileName.Set("");
    messages = {};
    dbaccess::TCBTable log;
    log.DataBaseName = core::kMainDataBaseName;
    log.SetFileAlias(family.logTable);
    log.Open();
    // The log is opened, locked and unlocked on this side; the validation works on the table it is
    // handed.
    EXPECT_TRUE(log.FileLock());
    const bool ok = ValidatePrepareResults(*c, family, messages, request, log);
    log.Unlock();
    return ok;
  }

  std::string output() const { return server + "BCTRANS.DAT"; }
};

TEST_F(PrepareResultsCheck, TheDaysSequenceAndTheDuplicateTest) {
  // The next number follows the highest of the day: after .001 and .004 comes .005, while .007 of
  // the day before leaves the day to start at .001. A duplicate needs count and amount to match,
  // so 3 claims with 1234.57 and 2 claims with 1234.56 both pass. After .999 no number is left,
  // and the run is refused though nothing matches.
  struct Case {
    const char* name;
    std::vector<std::vector<const char*>> rows;  // name, date, claims, charges
    bool check;
    bool ok;
    const char* logName;
  } cases[] = {
      {"first run of the day", {{"BC250103.007", "20250103", "3", "1234.56"}}, true, true, "BC250104.001"},
      {"same count and amount to the cent", {{"BC250104.001", "20250104", "3", "1234.56"}}, true, false, ""},
      {"another amount", {{"BC250104.001", "20250104", "3", "1234.57"}, {"BC250104.004", "20250104", "2", "1234.56"}},
       true, true, "BC250104.005"},
      {"check off", {{"BC250104.001", "20250104", "3", "1234.56"}}, false, true, "BC250104.002"},
      {"the day is full", {{"BC250104.999", "20250104", "1", "1.00"}}, true, false, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Empty("XBCLOG");
    for (const auto& row : test.rows) Logged("XBCLOG", row[0], row[1], row[2], row[3]);
    c->settings.PerformDuplicatePrepareCheck = test.check;
    EXPECT_EQ(Validate(InstitutionalPrepare()), test.ok);
    EXPECT_EQ(request.TransmitLogFileName.Get(), test.logName);
    EXPECT_EQ(std::filesystem::exists(output()), test.ok);
    EXPECT_EQ(messages.logs.front(), "Validating Institutional claim prepare results");
    EXPECT_EQ(messages.statuses.front(), "Validating prepare results ...");
    EXPECT_EQ(messages.messages.size(), test.ok ? 0u : 1u);
  }
}

TEST_F(PrepareResultsCheck, ADuplicateIsRefusedWithItsKindsText) {
  Logged("XBSLOG", "BS250104.001", "20250104", "3", "1234.56");
  EXPECT_FALSE(Validate(ProfessionalPrepare()));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text,
            "This Professional claim prepare run has yielded identical results to a previous run today. This is "
            "considered a duplicate transmission and no EMC file will be generated.");
  EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::error);
  EXPECT_EQ(messages.statuses.back(), "Duplicate prepare run not allowed");
}

TEST_F(PrepareResultsCheck, AnOverrideStopsTheTestForTheRestOfTheDay) {
  // Turns the refusal into a question. The two identical log rows below show that one answer
  // settles both.
  c->settings.AllowDuplicatePrepareCheckOverride = true;
  Logged("XBCLOG", "BC250104.001", "20250104", "3", "1234.56");
  Logged("XBCLOG", "BC250104.002", "20250104", "3", "1234.56");
  messages.answers = {};
  std::ofstream(output()) << "file";
  {
    // Answered No: refused, the file deleted.
    dbaccess::TCBTable log;
    log.DataBaseName = core::kMainDataBaseName;
    log.SetFileAlias("XBCLOG");
    log.Open();
    messages.answers.push_back(ModalResult::no);
    EXPECT_FALSE(ValidatePrepareResults(*c, InstitutionalPrepare(), messages, request, log));
    // The question is recorded as the first message and the cancellation as the second.
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1].text, "The prepare run has been cancelled ... no EMC file will be generated.");
    EXPECT_EQ(messages.messages[1].kind, platform::MessageKind::information);
    EXPECT_FALSE(std::filesystem::exists(output()));
  }
  // Written again, because the refusal above deleted it.
  std::ofstream(output()) << "file";
  messages = {};
  // Queued after the reset, which also empties the answers. With a single answer, a second
  // question would get none back.
  messages.answers.push_back(ModalResult::yes);
  dbaccess::TCBTable log;
  log.DataBaseName = core::kMainDataBaseName;
  log.SetFileAlias("XBCLOG");
  log.Open();
  EXPECT_TRUE(ValidatePrepareResults(*c, InstitutionalPrepare(), messages, request, log));
  ASSERT_EQ(messages.messages.size(), 1u);  // asked once for two identical runs
  EXPECT_EQ(messages.messages[0].buttons, platform::kYesNo);
  EXPECT_EQ(messages.messages[0].text,
            "This Institutional claim prepare run has yielded identical results to a previous run today. This "
            "indicates a possible duplicate transmission. Do you want to ignore this warning and proceed with the "
            "prepare operation?");
  EXPECT_EQ(messages.statuses.back(), "Duplicate prepare check overridden");
  EXPECT_EQ(messages.logs.back(), "Duplicate prepare check overridden");
  EXPECT_EQ(request.TransmitLogFileName.Get(), "BC250104.003");
  EXPECT_TRUE(std::filesystem::exists(output()));
}

TEST_F(PrepareResultsCheck, ANameWithoutASequenceIsADatabaseError) {
  // The row's date is the day before and its figures differ, so it is no duplicate. It fails on
  // its name alone, which has the day's prefix but ends in 0AB, not a number.
  Logged("XBCLOG", "BC250104.0AB", "20250103", "1", "1.00");
  EXPECT_FALSE(Validate(InstitutionalPrepare()));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_TRUE(messages.messages[0].markDatabaseError);
  EXPECT_EQ(messages.messages[0].text.rfind(
                "An unexpected exception error has occurred during prepare process validation. ", 0),
            0u);
  // Nothing prepared: no flat file stays where it could be sent.
  EXPECT_FALSE(std::filesystem::exists(output()));
}

}  // namespace
}  // namespace prepare::run
