// The restricted LOB and payer list of the 270 prepare: "|LOB|PAYER|FORMAT|"
// entries, from the setting, the separate-prepare submitters and the
// direct-to-CMS rule.
#pragma once

#include <string>
#include <vector>

namespace eligibility {

struct PrepareRestriction {
  std::string lob, payer, format;
};

// The entries of the text in order, each part trimmed; an entry cut short
// at the end is dropped.
std::vector<PrepareRestriction> ParsePrepareRestrictions(const std::string& text);

// The ANSI ("A") entry of the LOB and payer; nullptr when there is none.
const PrepareRestriction* FindPrepareRestriction(const std::vector<PrepareRestriction>& list, const std::string& lob,
                                                 const std::string& payer);

}  // namespace eligibility
