/*
 * Checks two decisions of a claim form: whether a cancel goes ahead, and how the edit state sets
 * the Save button, the Cancel or Close caption and the end of the validation run.
 */
#include "claims/save/edit_status.h"

#include <gtest/gtest.h>

namespace claims::save {
namespace {

TEST(ClaimCancel, ForcedOrConfirmed) {
  struct Case {
    bool force;
    bool yes;
    bool cancel;
    bool asked;
  };
  // Forcing skips the question; a declined cancel also withdraws the stop request.
  const Case cases[] = {{true, false, true, false}, {false, true, true, true}, {false, false, false, true}};
  for (const Case& c : cases) {
    bool asked = false;
    const CancelDecision d = DecideCancel(c.force, [&] {
      asked = true;
      return c.yes;
    });
    EXPECT_EQ(d.cancel, c.cancel);
    EXPECT_EQ(d.withdrawStopRequest, !c.cancel);
    EXPECT_EQ(asked, c.asked);
  }
}

TEST(ClaimEditStatus, ButtonsFollowTheEditState) {
  struct Case {
    const char* name;
    EditStatusInput in;
    bool saveEnabled;
    const char* caption;
    bool endRun;
  };
  // The caption follows editing alone. Read-only disables Save until modifying is granted. The
  // validation run ends when nothing is being edited, the run is not silent and the header is
  // open.
  const Case cases[] = {
      {"editing", {.editing = true}, true, "&Cancel", false},
      {"browsing", {}, false, "&Close", true},
      {"browsing with Save always on", {.saveButtonAlways = true}, true, "&Close", true},
      {"read-only while editing", {.editing = true, .readOnly = true}, false, "&Cancel", false},
      {"read-only unlocked", {.editing = true, .readOnly = true, .modifyGranted = true}, true, "&Cancel", false},
      {"processing run keeps its list", {.silent = true}, false, "&Close", false},
      {"no header table", {.headerOpen = false}, false, "&Close", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EditStatusButtons b = DecideEditStatus(c.in);
    EXPECT_EQ(b.saveEnabled, c.saveEnabled);
    EXPECT_EQ(b.closeCaption, c.caption);
    EXPECT_EQ(b.endValidationRun, c.endRun);
  }
}

}  // namespace
}  // namespace claims::save
