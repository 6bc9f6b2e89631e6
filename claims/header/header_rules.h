// Small text rules of the claim header that both claim kinds apply: the
// bar-separated lists of the settings and the Blue plan LOBs.
#pragma once

#include <string>
#include <string_view>

#include "common/lob_lists.h"

namespace claims::header {

// "|" + item + "|" occurs in a bar list ("|A|B|").
bool InBarList(std::string_view list, std::string_view item);
// A payer ID listed by itself or by its first five characters.
bool PayerIdListed(std::string_view list, std::string_view id);
// The Blue plan LOB rule, which the data communication records share.
using common::BluesTruncated;

}  // namespace claims::header
