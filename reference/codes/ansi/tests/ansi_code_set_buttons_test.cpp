// Which buttons of the ANSI code set window the six settings enable.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "reference/codes/ansi/ansi_code_set_buttons.h"

namespace reference::codes::ansi {
namespace {

// Read together, the rows give two rules. The eligibility button needs either 270 setting. The
// claim status button needs 276, or 277 with at least one 5010 production setting: 277 alone
// leaves it off, 277 with UB92 5010 turns it on, and both 5010 settings without 277 do not.
TEST(AnsiCodeSetButtons, FollowTheEligibilityAndClaimStatusSettings) {
  const struct {
    bool ub270, cms270, s276, s277, ub5010, cms5010;
    bool serviceTypes, statusResponses;
  } cases[] = {
      // The defaults: no eligibility, 276 on.
      {false, false, true, true, false, false, false, true},
      {true, false, true, true, false, false, true, true},
      {false, true, true, true, false, false, true, true},
      {true, true, false, false, false, false, true, false},
      // Without 276: 277 needs a 5010 production setting.
      {false, false, false, true, false, false, false, false},
      {false, false, false, true, true, false, false, true},
      {false, false, false, true, false, true, false, true},
      {false, false, false, false, true, true, false, false},
      {false, false, true, false, false, false, false, true},
  };
  for (const auto& k : cases) {
    core::Settings s;
    s.EnableUB92Ansi270EligibilitySupport = k.ub270;
    s.Enable1500Ansi270EligibilitySupport = k.cms270;
    s.EnableAnsi276ClaimStatusSupport = k.s276;
    s.EnableAnsi277ClaimAcknowledgmentSupport = k.s277;
    s.AllowUB92Ansi5010Production = k.ub5010;
    s.Allow1500Ansi5010Production = k.cms5010;
    const TAnsiCodeSetButtons b = AnsiCodeSetButtons(s);
    // A bool streamed into a gtest Message prints as the word true or false, so a failing row is
    // named by six such words run together, in the order of the columns.
    SCOPED_TRACE(::testing::Message() << k.ub270 << k.cms270 << k.s276 << k.s277 << k.ub5010 << k.cms5010);
    EXPECT_EQ(b.EligServiceType, k.serviceTypes);
    EXPECT_EQ(b.ClaimStatusResponse, k.statusResponses);
    EXPECT_TRUE(b.Taxonomy && b.ClaimAdjReason && b.RemitRemark);
  }
}

// Passes untouched Settings, so a changed default shows up here; the table above sets the six
// flags itself and would not notice.
TEST(AnsiCodeSetButtons, DefaultsOfTheCatalogue) {
  const TAnsiCodeSetButtons b = AnsiCodeSetButtons(core::Settings());
  EXPECT_FALSE(b.EligServiceType);
  EXPECT_TRUE(b.ClaimStatusResponse);
}

}  // namespace
}  // namespace reference::codes::ansi
