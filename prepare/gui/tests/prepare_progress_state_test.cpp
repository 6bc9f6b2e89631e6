// The progress window's state after a run and the automatic printing.
#include "prepare/gui/prepare_progress_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace prepare::gui {
namespace {

// The cases pin down the rule for the two view buttons: results show when a run succeeded and
// prepared at least one claim, errors when it succeeded and skipped at least one. The failed run
// with 4 prepared and 3 skipped shows neither.
TEST(PrepareProgressState, TheViewButtonsAndTheCloseResultAfterARun) {
  struct Case {
    bool succeeded;
    int prepared, skipped;
    bool results, errors;
  } cases[] = {{true, 0, 3, false, true}, {false, 4, 3, false, false}, {true, 2, 0, true, false},
               {true, 2, 1, true, true},  {true, 0, 0, false, false}};
  for (const Case& k : cases) {
    PrepareProgressState s;
    EXPECT_TRUE(s.Activate());
    // A second activation answers false, so work tied to the first is not repeated.
    EXPECT_FALSE(s.Activate());
    s.Running = true;
    // Closing is refused during the run. The test does not reset Running itself, so CanClose
    // turning true further down depends on RunEnded.
    EXPECT_FALSE(s.CanClose());
    s.RunEnded(k.succeeded, k.prepared, k.skipped);
    EXPECT_EQ(s.ShowViewResults, k.results);
    EXPECT_EQ(s.ShowViewErrors, k.errors);
    EXPECT_EQ(s.ResultOK, k.succeeded);
    EXPECT_TRUE(s.CanClose());
    s.Previewing = true;
    EXPECT_FALSE(s.CanClose());
  }
}

// Keeps log lines, status texts and print calls in one list, so a comparison checks their order as
// well as their content.
class RecordingPrinting : public PrepareReportPrinting {
 public:
  bool CheckDefaultPrinter() override { return printer; }
  void Log(std::string_view text) override { said.push_back("log " + std::string(text)); }
  void Status(std::string_view text) override { said.push_back(std::string(text)); }
  void Print(bool errors) override { said.push_back(errors ? "print errors" : "print prepared"); }
  bool printer = true;
  std::vector<std::string> said;
};

TEST(PrepareProgressState, AutomaticPrinting) {
  const std::vector<std::string> one = {"log Auto-printing prepared claims reports", "Printing prepared claims report ...",
                                        "print prepared"};
  std::vector<std::string> both = one;
  both.insert(both.end(), {"Printing error claims report ...", "print errors"});
  // With 0 prepared and 3 skipped both reports print although the error setting is off; without a
  // printer, or with both counts 0, nothing is even logged.
  struct Case {
    int prepared, skipped;
    bool errorSetting, printer;
    std::vector<std::string> said;
  } cases[] = {
      {5, 0, false, true, one}, {5, 0, true, true, both}, {0, 3, false, true, both},
      {0, 0, true, true, {}},   {5, 2, true, false, {}},
  };
  for (const Case& k : cases) {
    RecordingPrinting p;
    p.printer = k.printer;
    AutoPrintPrepareReports(k.prepared, k.skipped, k.errorSetting, p);
    EXPECT_EQ(p.said, k.said) << k.prepared << "/" << k.skipped;
  }
}

}  // namespace
}  // namespace prepare::gui
