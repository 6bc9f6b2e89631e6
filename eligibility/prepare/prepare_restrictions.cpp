/*
 * Cuts a bar-separated setting text into LOB, payer and format triples, then scans such a list
 * linearly for one match.
 */
#include "eligibility/prepare/prepare_restrictions.h"

#include <string_view>

#include "common/text_util.h"

namespace eligibility {

std::vector<PrepareRestriction> ParsePrepareRestrictions(const std::string& text) {
  std::vector<std::string> items;
  // An opening bar is skipped; counted as an empty item, it would shift the triples by one.
  std::size_t start = text.empty() || text[0] != '|' ? 0 : 1;
  while (start < text.size()) {
    std::size_t end = text.find('|', start);
    if (end == std::string::npos) end = text.size();
    items.push_back(common::Trim(std::string_view(text).substr(start, end - start)));
    start = end + 1;
  }
  std::vector<PrepareRestriction> out;
  // "|A|B|C|D|" gives four items: A, B, C make one entry and D is dropped.
  for (std::size_t i = 0; i + 2 < items.size(); i += 3) out.push_back({items[i], items[i + 1], items[i + 2]});
  return out;
}

const PrepareRestriction* FindPrepareRestriction(const std::vector<PrepareRestriction>& list, const std::string& lob,
                                                 const std::string& payer) {
  for (const PrepareRestriction& r : list)
    if (r.format == "A" && r.lob == lob && r.payer == payer) return &r;
  return nullptr;
}

}  // namespace eligibility
