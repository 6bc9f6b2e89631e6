// The token of a bound control's field as the edit rule messages write it:
// the table of its binding's prefix, "->" and the bare field name
// ("BSLINES->L_HCPCS"). The Alt+F3 command of the claim forms puts it on
// the clipboard.
#pragma once

#include <string>

#include "claims/framework/control_table.h"
#include "claims/framework/linked_field.h"

namespace claims::framework {

// "" for a control without a binding or with an unknown prefix.
std::string FieldToken(LinkedPrefixTable prefixes, const ControlSpec& control);

}  // namespace claims::framework
