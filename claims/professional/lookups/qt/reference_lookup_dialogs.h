// The reference selection dialogs behind the professional lookup keys.
#pragma once

#include "claims/professional/lookups/lookup_dispatcher.h"

namespace claims::professional::lookups {

LookupDialogs ReferenceLookupDialogs();
// Makes them the program's lookup dialogs (once, at program start).
void InstallReferenceLookupDialogs();

}  // namespace claims::professional::lookups
