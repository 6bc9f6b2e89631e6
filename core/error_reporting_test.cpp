/*
 * Checks that errors reach the right logs, the screen and the trigger file. The tests run in the
 * folders of a test installation, with a recording interaction that keeps the shown messages and
 * supplies answers, and they read the log files back as text. Where a time stamp is compared, a
 * fixed clock makes it predictable. Counter numbers and engine codes come from small lambdas,
 * except in one test that asks a running engine.
 */
#include "core/error_reporting.h"

#include "dbaccess/cb_errors.h"

#include <stdexcept>

#include "core/test_support.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/paths/paths.h"

namespace core {
namespace {

using platform::delphi::EncodeDateTime;
using platform::delphi::ScopedFixedClock;
using test_support::Installation;
using test_support::readFile;
using test_support::writeFile;

class CoreErrorReporting : public Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
  }
  std::string log(const char* name) { return readFile(install + name); }
  platform::RecordingInteraction ui;
};

TEST_F(CoreErrorReporting, ShowLoggedMessageLogsTheChosenSidesThenShows) {
  ScopedFixedClock clock(EncodeDateTime(2026, 1, 2, 8, 0, 0, 0));
  const struct {
    bool inst, prof;
  } cases[] = {{true, false}, {false, true}, {false, false}, {true, true}};
  for (const auto& c : cases) {
    // The logs are appended to, so both are removed before each case; a side that was not chosen
    // must then read as empty text.
    std::filesystem::remove(install + "BCCLMACT.LOG");
    std::filesystem::remove(install + "BSCLMACT.LOG");
    ui.clear();
    // this->c names the fixture's member, because the loop variable c hides it here.
    EXPECT_EQ(ShowLoggedMessage(*this->c, ui, "Import done", platform::MessageKind::information,
                                platform::Button::ok, 0, c.inst, c.prof),
              platform::ModalResult::ok);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Import done"});
    EXPECT_EQ(log("BCCLMACT.LOG"), c.inst ? "01/02/2026 8:00:00 AM: Import done\r\n" : "");
    EXPECT_EQ(log("BSCLMACT.LOG"), c.prof ? "01/02/2026 8:00:00 AM: Import done\r\n" : "");
  }
  // With buttons other than a lone OK the box asks, and the queued answer comes back as the
  // result.
  ui.answerNext(platform::ModalResult::no);
  EXPECT_EQ(ShowLoggedMessage(*c, ui, "Continue?", platform::MessageKind::confirmation, platform::kYesNo, 0, false,
                              false),
            platform::ModalResult::no);
}

TEST_F(CoreErrorReporting, DatabaseErrorAddsTheAdviceAndMarksTheRun) {
  EXPECT_FALSE(c->DatabaseErrorOccurred);
  LogAndShowDatabaseError(*c, ui, "Unable to locate the default Submitter record.");
  // The message and the three composed texts are joined by single blanks.
  const std::string text =
      "Unable to locate the default Submitter record. This indicates possible database consistency problems. All "
      "users should exit the program immediately. An automatic reindex operation will be performed on all "
      "database files the next time the program is started. If this problem persists after several attempts, "
      "contact your software distributor at the support number provided for assistance.";
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::error);
  EXPECT_EQ(ui.calls()[0].text, text);
  EXPECT_TRUE(c->DatabaseErrorOccurred);
  // One piece from where the message meets the advice and one from the end show that the logs get
  // the whole text, not just the message.
  EXPECT_NE(log("BCCLMACT.LOG").find("Submitter record. This"), std::string::npos);
  EXPECT_NE(log("BSCLMACT.LOG").find("for assistance."), std::string::npos);
  EXPECT_EQ(log("BSCLMACT.LOG").find("Network Analyzer"), std::string::npos);  // debug mode is off
}

TEST_F(CoreErrorReporting, TriggerFileGetsALineUnlessItIsTheEngineErrorFile) {
  ScopedFixedClock clock(EncodeDateTime(2026, 7, 8, 13, 4, 5, 0));
  c->settings.EnableDatabaseDebugMode = true;
  LogAndShowDatabaseError(*c, ui, "Seek failed");
  // The expected line depends on the machine: its host name, or "<UNKNOWN>" when it has none.
  const std::string host = platform::hostName().empty() ? "<UNKNOWN>" : platform::hostName();
  EXPECT_EQ(readFile(server + "TRIGGER.TXT"), host + " : Trigger @ 07/08/2026 13:04:05\r\n");
  EXPECT_NE(log("BCCLMACT.LOG").find("Network Analyzer Triggered [Seek failed]"), std::string::npos);

  // The two names differ only in case, which is enough to count as the engine's file: nothing is
  // written, the result is still true and the log line appears.
  c->settings.NetworkAnalyzerTriggerFile = server + "errorlog.txt";
  c->settings.CodebaseErrorFile = server + "ERRORLOG.TXT";
  EXPECT_TRUE(FireNetworkAnalyzerTrigger(*c, "again"));
  EXPECT_FALSE(std::filesystem::exists(server + "errorlog.txt"));
  EXPECT_NE(log("BSCLMACT.LOG").find("Network Analyzer Triggered [again]"), std::string::npos);

  // The folder does not exist, so the trigger file cannot be opened; the result turns false, but
  // the log line is written all the same.
  c->settings.NetworkAnalyzerTriggerFile = root + "/missing/TRIGGER.TXT";
  EXPECT_FALSE(FireNetworkAnalyzerTrigger(*c, "unwritable"));
  EXPECT_NE(log("BSCLMACT.LOG").find("Network Analyzer Triggered [unwritable]"), std::string::npos);
}

TEST_F(CoreErrorReporting, GetNextIdFailureLeavesAReport) {
  ScopedFixedClock clock(EncodeDateTime(2026, 7, 8, 13, 4, 5, 0));
  // A number other than -1 comes straight back and no log is created.
  EXPECT_EQ(GetNextIDLogged(*c, [] { return 41; }, [] { return 0; }, "SaveClaim"), 41);
  EXPECT_FALSE(std::filesystem::exists(install + "BCCLMACT.LOG"));
  EXPECT_EQ(GetNextIDLogged(*c, [] { return -1; }, [] { return -50; }, "SaveClaim"), -1);
  // The log's own stamp uses a 12-hour clock, the report's Start and End a 24-hour one. Start and
  // End are equal because the clock stands still.
  const std::string s = "07/08/2026 1:04:05 PM: ";
  const std::string expected = s + "--- Start GetNextID Failed Report ---\r\n" + s + "Caller : SaveClaim\r\n" + s +
                               "Start  : 07/08/2026 13:04:05\r\n" + s + "End    : 07/08/2026 13:04:05\r\n" + s +
                               "Error  : -50\r\n" + s + "--- End GetNextID Failed Report ---\r\n";
  EXPECT_EQ(log("BCCLMACT.LOG"), expected);
  EXPECT_EQ(log("BSCLMACT.LOG"), expected);
}

TEST_F(CoreErrorReporting, GetNextIdOnTheCounterFile) {
  const CODE4 engine = code4initP();
  // The calls below need the handle, so a failed start ends the test here.
  ASSERT_NE(engine, 0u);
  EXPECT_EQ(GetNextIDLogged(*c, engine, data, 2, "SaveClaimUB92"), -1);  // no UTILMAST.DBF
  EXPECT_NE(log("BCCLMACT.LOG").find("Caller : SaveClaimUB92"), std::string::npos);
  code4initUndo(engine);
}

TEST_F(CoreErrorReporting, RunErrorHandlerLogsEngineErrorsAndShowsOthers) {
  DataDictHandlers handlers(*c, ui);
  handlers.setCurrentTableName("BCCLAIM.DBF");
  // An engine error is logged under the table name without its extension and sets the flag, but
  // opens no box.
  handlers.DataDictionaryError(dbaccess::ECBOpenError("The bcclaim file is not opened for this reindex request."));
  EXPECT_TRUE(handlers.errorOccurred());
  EXPECT_TRUE(ui.calls().empty());
  EXPECT_NE(log("BCCLMACT.LOG").find(": BCCLAIM - The bcclaim file"), std::string::npos);
  EXPECT_NE(log("BSCLMACT.LOG").find(": BCCLAIM - The bcclaim file"), std::string::npos);

  // Any other failure fails the run too, and somebody is told.
  handlers.clearError();
  handlers.setCurrentTableName("BSLINES.DBF");
  // bad_alloc is a std::exception but not an ECBError, so it is shown as well as logged.
  handlers.DataDictionaryError(std::make_exception_ptr(std::bad_alloc()));
  EXPECT_TRUE(handlers.errorOccurred());
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::error);
  // rfind from position 0 can match only at the start, so a result of 0 means that the text begins
  // with the table name. The rest is the library's wording and is not compared.
  EXPECT_EQ(ui.calls()[0].text.rfind("BSLINES - ", 0), 0u);
  EXPECT_NE(log("BSCLMACT.LOG").find(": BSLINES - "), std::string::npos);

  handlers.clearError();
  // An int is no std::exception and takes the catch (...) path. The recorder was not cleared, so
  // this box is the second.
  handlers.DataDictionaryError(std::make_exception_ptr(42));
  EXPECT_TRUE(handlers.errorOccurred());
  EXPECT_EQ(ui.calls().size(), 2u);
}

TEST_F(CoreErrorReporting, UnexpectedErrorsOfTheMainWindowAreLoggedAndShown) {
  EXPECT_EQ(LogAndShowUnexpectedError(*c, ui, std::make_exception_ptr(std::runtime_error("disk full"))), "disk full");
  // The value 7 carries no message, so the default text is logged, shown and returned.
  EXPECT_EQ(LogAndShowUnexpectedError(*c, ui, std::make_exception_ptr(7)), "Unexpected error of an unknown kind");
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{"disk full", "Unexpected error of an unknown kind"}));
  EXPECT_NE(log("BCCLMACT.LOG").find(": ERROR: disk full\r\n"), std::string::npos);
  EXPECT_NE(log("BSCLMACT.LOG").find(": ERROR: Unexpected error of an unknown kind\r\n"), std::string::npos);
}

}  // namespace
}  // namespace core
