/*
 * Counts loads up and down, and tells the user when a lower had no matching raise.
 */
#include "claims/framework/form_guards.h"

#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/settings.h"
#include "platform/interaction/interaction.h"

namespace claims::framework {

void LoadCounter::AdjustLoadCounter(int up) {
  if (up == 1)
    ++value_;
  else if (up == 0)
    --value_;
  if (value_ >= 0) return;
  // Back at zero before anything is reported, so loading() is already false while the message
  // shows.
  value_ = 0;
  core::Core& c = core::core();
  if (c.settings.EnableDatabaseDebugMode) core::FireNetworkAnalyzerTrigger(c, "Load counter is invalid.");
  platform::currentInteraction().message("Load counter is invalid. " + core::ComposeSupportPersistText(c.settings),
                                         platform::MessageKind::error);
}

}  // namespace claims::framework
