// The busy and re-entry flags of commands and windows: the platform's
// FlagScope, by the name the subsystems use.
#pragma once

#include "platform/interaction/flag_scope.h"

namespace common {

using platform::FlagScope;

}  // namespace common
