// The provider code tables kept through the code-table frame: the health
// care provider taxonomy (TAXONOMY) and the professional providers'
// specialties (BSPRSPEC).
#pragma once

#include <string>

#include "reference/codes/frame/code_member.h"

namespace reference::codes::providers {

const frame::CodeMember& ProvTaxonomyMember();
const frame::CodeMember& ProvSpecialtyMember();

// The taxonomy list's Description column: the trimmed classification, then
// " - " and the trimmed specialization when there is one.
std::string TaxonomyDescription(const std::string& classification, const std::string& specialization);

}  // namespace reference::codes::providers
