// The records that open a claim: the patient record 20, the employer
// records 2101 and 2102, the state form-locator record 2201 and, for ANSI
// output, the patient name record 25 and the supplemental claim records 26.
#pragma once

#include <string>

#include "libs/instprepare/record_context.h"

namespace instprepare {

void WritePatientRecord(const ClaimRecordContext& ctx);
void WriteEmployerRecords(const ClaimRecordContext& ctx);
void WriteStateFormLocatorRecord(const ClaimRecordContext& ctx);
void WritePatientNameRecord(const ClaimRecordContext& ctx);
void WriteSupplementalInfoRecords(const ClaimRecordContext& ctx);
// All of them in that order.
void WritePatientRecords(const ClaimRecordContext& ctx);

// "POA" with the present-on-admission indicators of the claim's diagnoses;
// empty when no diagnosis has an indicator.
std::string BuildPoaText(const ClaimRecordContext& ctx);

// An admission or discharge hour as the file carries it: empty, two or
// four digits.
std::string HourValue(std::string_view stored, bool ansiOutput);

}  // namespace instprepare
