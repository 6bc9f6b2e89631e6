// Test and benchmark support: a whole professional flat file checked
// against the record layouts, the record hierarchy (AA0 (AA101, AA102) >
// BA0 BA1 (BA2) > CA0 ... XA0 > YA0 > ZA0) and the counts and sums its
// trailers report, recomputed from the records themselves.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "libs/prepcore/testing/record_layout.h"

namespace prepcore::testing {

struct FileCheck {
  std::vector<std::string> errors;
  // Record IDs that have no layout table, checked for their place only.
  std::vector<std::string> unchecked;
  int records = 0, claims = 0, batches = 0, sections = 0;
};

FileCheck CheckProfessionalFile(std::string_view file, OutputKind kind);

// An amount field's value: digits with two implied decimals, a leading
// minus or a signed last character ("}", "J" to "R").
double ParseFlatAmount(std::string_view text);

}  // namespace prepcore::testing
