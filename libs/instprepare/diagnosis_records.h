// The diagnosis and procedure record 70 (sequence 01, and 02 for a form
// locator 57 text) and the home-health certification record 71.
#pragma once

#include <string>
#include <string_view>

#include "libs/instprepare/record_context.h"

namespace instprepare {

void WriteDiagnosisRecords(const ClaimRecordContext& ctx);
void WriteHomeHealthRecord(const ClaimRecordContext& ctx);

// Does any diagnosis of the claim carry a present-on-admission indicator?
bool ClaimHasPoaIndicators(const FieldSource& claim);

// The stored diagnosis (code in 7 characters, indicator as the 8th) as the
// ANSI extension reports it for the submitter's version.
std::string FormatDiagnosisWithPoa(std::string_view stored, bool addExempt, bool filterIndicators,
                                   int ansiVersionIndex);

}  // namespace instprepare
