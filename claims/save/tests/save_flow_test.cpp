/*
 * Runs RunClaimSave against a recorder in place of a real form. The recorder's steps and screen
 * append to one shared list of calls, and its passes feed scripted results into both the
 * validation list and the SaveRun. The tests then read the outcome, the lists and the recorded
 * calls to see what was saved and shown. The callbacks hold the recorder by address, so it must
 * outlive the steps, the screen and the request.
 */
#include "claims/save/save_flow.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace claims::save {
namespace {

// Records what the save asked of the kind and the screen.
struct Recorder {
  std::vector<std::string> calls;
  bool payerAnswer = true;
  // The passes: (result, fatal) per control.
  std::vector<std::uint8_t> results;
  bool throwInPasses = false;
  edits::TEditValidationList list;

  SaveSteps Steps() {
    SaveSteps s;
    s.chooseSubmissionPayer = [this](bool interactive) {
      calls.push_back(interactive ? "payer interactive" : "payer silent");
      return payerAnswer;
    };
    s.buildControlLists = [this] { calls.push_back("lists"); };
    s.beginEditContext = [this] { calls.push_back("begin"); };
    s.endEditContext = [this](bool close) { calls.push_back(close ? "end close" : "end keep"); };
    s.resetRowMemories = [this] { calls.push_back("reset rows"); };
    s.freeControlLists = [this] { calls.push_back("free"); };
    s.runPasses = [this](SaveRun& run) {
      if (throwInPasses) throw std::runtime_error("pass");
      int n = 0;
      for (std::uint8_t result : results) {
        // The name takes n before the increment and the position below takes it after: F0 gets 99,
        // F1 98, F2 97, so later controls sort ahead of earlier ones.
        const std::string name = "F" + std::to_string(n++);
        edits::SetEditValidationEntry(list, {}, 100 - n, name, result, true, false, "m" + name,
                                      result == 3   ? "|0|"
                                      : result == 1 ? "|i0|"
                                                    : "",
                                      0, 0, 0);
        run.Note(result, "m" + name);
        // Comes after the entry and the note, so the control that ends the pass still keeps its
        // finding.
        if (run.EndsPass(result)) break;
      }
    };
    return s;
  }
  // Leaves confirmSave, setListCurrent, processMessages and setBusyCursor empty, so the save must
  // cope with absent callbacks.
  SaveScreen Screen() {
    SaveScreen s;
    s.stopFlash = [this] { calls.push_back("stop flash"); };
    s.startFlash = [this] { calls.push_back("flash"); };
    s.beep = [this] { calls.push_back("beep"); };
    s.showErrorList = [this] { calls.push_back("error list"); };
    s.refreshButtons = [this] { calls.push_back("buttons"); };
    s.setMessage = [this](std::string_view text, bool red) {
      calls.push_back(std::string(red ? "red:" : "text:") + std::string(text));
    };
    return s;
  }
  bool Called(const std::string& what) const {
    for (const std::string& c : calls)
      if (c == what) return true;
    return false;
  }
};

SaveRequest Interactive(Recorder& rec) {
  SaveRequest r;
  r.list = &rec.list;
  r.gemStatistic = [&rec](char type, int count, double) {
    rec.calls.push_back(std::string("gem ") + type + std::to_string(count));
  };
  return r;
}

TEST(ClaimSave, InteractiveDecisions) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> results;
    bool saveWith;
    bool saved;
  };
  // Result 4 adds no message to the run, and the claim is saved. Result 1 adds one, so a plain
  // Save is refused although the run still counts as clean.
  const Case cases[] = {
      {"clean", {0, 0}, false, true},
      {"evaluation failure alone saves", {4, 0}, false, true},
      {"informational only is refused", {1}, false, false},
      {"Save With Info saves it", {1}, true, true},
      {"errors refused", {0, 2}, false, false},
      {"fatal saved with Save With", {3}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder rec;
    rec.results = c.results;
    SaveRequest r = Interactive(rec);
    r.saveWithErrors = c.saveWith;
    const SaveOutcome out = RunClaimSave(r, rec.Steps(), rec.Screen());
    EXPECT_EQ(out.saved, c.saved);
    EXPECT_EQ(out.shouldSave, c.saved);
    EXPECT_EQ(out.keepAfterWrite, c.saved);
    EXPECT_EQ(rec.Called("error list"), !c.saved);
    EXPECT_EQ(rec.Called("flash"), !c.saved);
    EXPECT_TRUE(rec.Called("end close"));
    // Matches an empty text set with the red flag, not just any red message.
    EXPECT_TRUE(rec.Called("red:"));
  }
}

TEST(ClaimSave, ProcessingRunAlwaysSavesAndCopiesTheList) {
  Recorder rec;
  rec.results = {0, 3, 2};
  edits::TEditValidationList runList;
  SaveRequest r = Interactive(rec);
  r.silent = true;
  r.runList = &runList;
  r.saveErrorsWithClaim = true;
  r.gemCount = 2;
  r.claimType = 'P';
  const SaveOutcome out = RunClaimSave(r, rec.Steps(), rec.Screen());
  EXPECT_TRUE(out.saved);
  EXPECT_TRUE(rec.Called("payer silent"));
  // A silent run leaves the reference tables open; an interactive one closes them.
  EXPECT_TRUE(rec.Called("end keep"));
  EXPECT_FALSE(rec.Called("error list"));
  // beepOnError is true by default, so here it is the silent run that must suppress the sound.
  EXPECT_FALSE(rec.Called("beep"));
  EXPECT_TRUE(rec.Called("gem P2"));
  // Sorted by position: the last control first.
  ASSERT_EQ(runList.size(), 2u);
  EXPECT_EQ(runList[0].LinkedName, "F2");
  // F0 had result 0 and leaves no record. The second column tells the others apart: 0 for F2 with
  // result 2, 1 for F1 with result 3.
  EXPECT_EQ(out.errorText, "1|0|F2|mF2|0|0|0\r\n1|1|F1|mF1|0|0|0\r\n");
}

TEST(ClaimSave, StopAtFirstErrorFindsALateError) {
  Recorder rec;
  rec.results = {0, 0, 0, 2, 3};
  SaveRequest r = Interactive(rec);
  r.silent = true;
  r.stopAtFirstError = true;
  const SaveOutcome out = RunClaimSave(r, rec.Steps(), rec.Screen());
  EXPECT_FALSE(out.runMessages.empty());
  // The three clean controls leave no entry, and F4 is never reached because result 2 on F3 ends
  // the pass.
  ASSERT_EQ(rec.list.size(), 1u);
  EXPECT_EQ(rec.list[0].LinkedName, "F3");
}

TEST(ClaimSave, CancelledPayerChoiceRunsNothing) {
  Recorder rec;
  rec.payerAnswer = false;
  // Starts true so that the test can see it being set to false.
  bool current = true;
  SaveScreen screen = rec.Screen();
  screen.setListCurrent = [&current](bool on) { current = on; };
  const SaveOutcome out = RunClaimSave(Interactive(rec), rec.Steps(), screen);
  EXPECT_FALSE(out.saved);
  EXPECT_FALSE(out.shouldSave);
  EXPECT_TRUE(out.payerCancelled);
  EXPECT_FALSE(current);
  EXPECT_FALSE(rec.Called("begin"));
  EXPECT_TRUE(rec.Called("buttons"));
  EXPECT_TRUE(rec.Called("red:"));
}

TEST(ClaimSave, TransmittedClaimSavesWithoutValidation) {
  Recorder rec;
  // A fatal result that would land in the list if the passes ran; the empty list shows that they
  // did not.
  rec.results = {3};
  SaveRequest r = Interactive(rec);
  r.modifyTransmitted = true;
  const SaveOutcome out = RunClaimSave(r, rec.Steps(), rec.Screen());
  EXPECT_TRUE(out.saved);
  EXPECT_TRUE(out.keepAfterWrite);
  EXPECT_FALSE(out.validated);
  EXPECT_FALSE(rec.Called("payer interactive"));
  EXPECT_TRUE(rec.list.empty());
}

TEST(ClaimSave, APassThatThrowsStillEndsTheContext) {
  Recorder rec;
  rec.throwInPasses = true;
  // The exception must reach the caller, yet the context is still ended, the control lists freed
  // and the message cleared.
  EXPECT_THROW(RunClaimSave(Interactive(rec), rec.Steps(), rec.Screen()), std::runtime_error);
  EXPECT_TRUE(rec.Called("end close"));
  EXPECT_TRUE(rec.Called("free"));
  EXPECT_TRUE(rec.Called("red:"));
}

TEST(ClaimSave, ConfirmSaveAndGem) {
  Recorder rec;
  SaveRequest r = Interactive(rec);
  r.gemCount = 3;
  SaveScreen screen = rec.Screen();
  int confirms = 0;
  screen.confirmSave = [&confirms](bool clean) {
    ++confirms;
    // No results are scripted, so the run is clean.
    EXPECT_TRUE(clean);
    return true;
  };
  EXPECT_TRUE(RunClaimSave(r, rec.Steps(), screen).saved);
  EXPECT_EQ(confirms, 1);
  EXPECT_TRUE(rec.Called("gem I3"));
  EXPECT_TRUE(rec.Called("reset rows"));
}

}  // namespace
}  // namespace claims::save
