// The handlers of a claim form's controls: which run for a control, in
// which order, and a control whose exit another unit takes over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "claims/framework/claim_form_context.h"

namespace claims::framework {
namespace {

class Binder : public ::testing::Test {
 protected:
  HandlerBinder::Handler record(std::string what) {
    return [this, what](std::string_view control) { ran.push_back(what + ":" + std::string(control)); };
  }
  HandlerBinder binder;
  std::vector<std::string> ran;
};

TEST_F(Binder, NameHandlersRunBeforeRowHandlersEachInTheirOrder) {
  binder.AttachRow("Revcd", ControlEvent::Exit, record("row"));
  binder.Attach("Revcd3", ControlEvent::Exit, record("first"));
  binder.Attach("Revcd3", ControlEvent::Exit, record("second"));
  binder.Attach("Revcd3", ControlEvent::Enter, record("enter"));
  EXPECT_TRUE(binder.Run("Revcd3", ControlEvent::Exit));
  EXPECT_EQ(ran, (std::vector<std::string>{"first:Revcd3", "second:Revcd3", "row:Revcd3"}));
  struct Case {
    const char* control;
    bool matches;
  };
  for (const Case c : {Case{"Revcd", false}, Case{"Revcd12", true}, Case{"RevcdX", false}, Case{"Revcd1a", false}}) {
    EXPECT_EQ(HandlerBinder::StemMatches("Revcd", c.control), c.matches) << c.control;
  }
  EXPECT_FALSE(binder.Run("Units3", ControlEvent::Exit));
}

TEST_F(Binder, TakingAnExitDropsTheCommonExitButNotRowStepsOrOtherEvents) {
  // The common field exit is attached to every data control by name first.
  binder.Attach("OccDate3", ControlEvent::Exit, record("common"));
  binder.Attach("OccDate3", ControlEvent::Enter, record("enter"));
  binder.AttachRow("OccDate", ControlEvent::Exit, record("row"));
  binder.Attach("OccDate4", ControlEvent::Exit, record("common"));
  binder.Take("OccDate3", ControlEvent::Exit, record("own"));
  binder.Run("OccDate3", ControlEvent::Exit);
  binder.Run("OccDate3", ControlEvent::Enter);
  binder.Run("OccDate4", ControlEvent::Exit);
  EXPECT_EQ(ran, (std::vector<std::string>{"own:OccDate3", "row:OccDate3", "enter:OccDate3", "common:OccDate4",
                                           "row:OccDate4"}));
  // A handler attached after the take runs beside it.
  ran.clear();
  binder.Attach("OccDate3", ControlEvent::Exit, record("later"));
  binder.Run("OccDate3", ControlEvent::Exit);
  EXPECT_EQ(ran, (std::vector<std::string>{"own:OccDate3", "later:OccDate3", "row:OccDate3"}));
}

}  // namespace
}  // namespace claims::framework
