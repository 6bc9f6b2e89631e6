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
// The records from the diagnosis records to the file trailer.
std::vector<RecordLayout> ClaimTailLayouts();
const RecordLayout& LayoutOf(std::string_view recordId, OutputKind kind = OutputKind::Nsf);

}  // namespace instprepare::testing
