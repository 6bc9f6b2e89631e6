// The step catalogue: one row per update step, in run order. The structure
// of the current release needs no step beyond these.
#include "libs/dbshape/update_step.h"

namespace dbshape {

const std::vector<StepDescription>& UpdateStepCatalogue() {
  static const std::vector<StepDescription> steps;
  return steps;
}

}  // namespace dbshape
