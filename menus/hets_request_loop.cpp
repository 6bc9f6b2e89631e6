/*
 * Alternates entering and showing one shared request until show returns true or enter returns
 * false.
 */
#include "menus/hets_request_loop.h"

namespace claims::operations::menus {

void RunHetsRequestLoop(const std::string& pcn, const HetsEnter& enter, const HetsShow& show, bool testMode) {
  eligibility::TMedicareHETSRequestInfo info;
  if (testMode) {
    if (show(info)) return;
    if (!enter(std::string(), info)) return;
  } else if (!enter(pcn, info)) {
    return;
  }
  // Repeat entries get an empty string instead of pcn.
  while (!show(info))
    if (!enter(std::string(), info)) return;
}

}  // namespace claims::operations::menus
