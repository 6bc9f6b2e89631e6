/*
 * Turns the site settings into button flags by plain boolean tests; the three flags not assigned
 * here keep the true they start with.
 */
#include "reference/codes/ansi/ansi_code_set_buttons.h"

#include "core/settings.h"

namespace reference::codes::ansi {

TAnsiCodeSetButtons AnsiCodeSetButtons(const core::Settings& s) {
  TAnsiCodeSetButtons b;
  b.EligServiceType = s.EnableUB92Ansi270EligibilitySupport || s.Enable1500Ansi270EligibilitySupport;
  b.ClaimStatusResponse =
      s.EnableAnsi276ClaimStatusSupport ||
      (s.EnableAnsi277ClaimAcknowledgmentSupport && (s.AllowUB92Ansi5010Production || s.Allow1500Ansi5010Production));
  return b;
}

}  // namespace reference::codes::ansi
