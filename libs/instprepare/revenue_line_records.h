// The revenue line records of a claim: the accommodation lines of an
// inpatient claim as records 50, its other lines as records 60, every line
// of an outpatient claim as records 61. Each record type is one slot table
// (header, slot width and tail by record version, the special slots of
// filler, total line and hospice notice as data); with ANSI output every
// record carries the lines' ANSI parts and is followed by the line
// extension records.
#pragma once

#include "libs/instprepare/claim_line_source.h"
#include "libs/instprepare/record_context.h"

namespace instprepare {

void WriteAccommodationRecords(const ClaimRecordContext& ctx, const ClaimLineSource& source);  // 50
void WriteAncillaryRecords(const ClaimRecordContext& ctx, const ClaimLineSource& source);      // 60
void WriteOutpatientRecords(const ClaimRecordContext& ctx, const ClaimLineSource& source);     // 61

// A Medicare hospice claim whose type of bill may stand for a notice.
bool IsHospiceNoticeClaim(const LoadedClaim& claim);
// The revenue codes and procedure codes of ambulance mileage, which report
// their units as mileage in ANSI output.
bool IsAmbulanceMileageLine(std::string_view revenueCode, std::string_view hcpcs, double charges, double units);

}  // namespace instprepare
