// The UB-92 record layouts of the header, patient, payer and adjudication
// records as data, position by position, in both output kinds where the
// record has an ANSI extension.
#pragma once

#include <string_view>
#include <vector>

#include "libs/prepcore/testing/record_layout.h"

namespace instprepare::testing {

using prepcore::testing::OutputKind;
using prepcore::testing::RecordLayout;

const std::vector<RecordLayout>& InstitutionalLayouts();
// A record whose layout changes with the record version has its version 50
// layout under its ID followed by "@50"; others have one for both versions.
const RecordLayout& LayoutOf(std::string_view recordId, OutputKind kind = OutputKind::Nsf,
                             std::string_view recordVersion = "60");
// The claim data, revenue line and line extension records.
std::vector<RecordLayout> ClaimLineLayouts();

}  // namespace instprepare::testing
