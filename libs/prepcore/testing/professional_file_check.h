// Test and benchmark support: a whole professional flat file checked
// against the record layouts, the record hierarchy (AA0 (AA101, AA102) >
// BA0 BA1 (BA2) > CA0 ... XA0 > YA0 > ZA0) and the counts and sums its
// trailers report, recomputed from the records themselves.
#pragma once

#include <string_view>

#include "libs/prepcore/testing/flat_file_check.h"
#include "libs/prepcore/testing/record_layout.h"

namespace prepcore::testing {

FileCheck CheckProfessionalFile(std::string_view file, OutputKind kind);

}  // namespace prepcore::testing
