#include "claims/institutional/claim_entry_services.h"

namespace claims::institutional {

void FreeClaim() {}  // no form is kept yet

}  // namespace claims::institutional
