// Small text rules of the claim header that both claim kinds apply: the
// bar-separated lists of the settings and the Blue plan LOBs.
#pragma once

#include <string>
#include <string_view>

namespace claims::header {

// "|" + item + "|" occurs in a bar list ("|A|B|").
bool InBarList(std::string_view list, std::string_view item);
// A payer ID listed by itself or by its first five characters.
bool PayerIdListed(std::string_view list, std::string_view id);
// A three-character LOB of a Blue plan family ("BCA", "BSX") cut to the
// family's two characters unless inhibited; any other LOB trimmed.
std::string BluesTruncated(std::string_view lob, std::string_view family, bool inhibit);

}  // namespace claims::header
