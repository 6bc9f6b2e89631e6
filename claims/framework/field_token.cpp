/*
 * Tries fieldName first and falls back to the linked text; a row number that cannot be read throws
 * while resolving, and that too gives an empty token.
 */
#include "claims/framework/field_token.h"

#include <stdexcept>

namespace claims::framework {

std::string FieldToken(LinkedPrefixTable prefixes, const ControlSpec& control) {
  const std::string text = !control.fieldName.empty() ? control.fieldName : BindingText(control);
  if (text.empty()) return {};
  LinkedBinding binding;
  try {
    if (!TryResolveLinkedField(prefixes, text, {}, binding)) return {};
  } catch (const std::invalid_argument&) {
    return {};
  }
  return binding.table + "->" + binding.fieldName;
}

}  // namespace claims::framework
