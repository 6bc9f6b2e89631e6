// Test and benchmark support: a whole UB-92 file checked against the record
// layouts, the record hierarchy (01 (0201, 0202) > 10 (11) > claims 20 ...
// 90 (91) and attachments 74 ... 90 > 95 > 99) and the counts and sums its
// trailers report, recomputed from the records themselves.
#pragma once

#include <string_view>

#include "libs/instprepare/tests/institutional_layouts.h"
#include "libs/prepcore/testing/flat_file_check.h"

namespace instprepare::testing {

using prepcore::testing::FileCheck;

// The layout ID of a record: four characters for the records numbered by
// sequence ("7001"), the kind letter for 76 and 77 ("76L"), "v50" for the
// trailers 90 and 91 of record version 50.
std::string InstitutionalRecordId(std::string_view record, bool version50);

FileCheck CheckInstitutionalFile(std::string_view file, OutputKind kind);

}  // namespace instprepare::testing
