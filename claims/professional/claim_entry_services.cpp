#include "claims/professional/claim_entry_services.h"

namespace claims::professional {

void FreeClaim() {}  // no form is kept yet

}  // namespace claims::professional
