// The records that close a service line's group: the attachment records
// GA0 (ambulance), GC0 (chiropractic), GU0, GX0 and GX2 (certificates of
// medical necessity), the narratives HA0 and HA1, and for ANSI output the
// line references JA6, the line names JAL with their identifiers JAM, and
// the line identifiers JAN.
#pragma once

#include <string>
#include <vector>

#include "libs/prepcore/flat_file_writer.h"
#include "libs/profprepare/line_records.h"

namespace profprepare {

// The ambulance mileage as GA0 writes it.
std::string FormatAmbulanceMileage(std::string_view miles, bool tenths, bool leadingZero);
// The chiropractic subluxation level as GC0 writes it.
std::string FormatSubluxationLevel(std::string_view level);

// The G, H and J records of the positioned line, in file order, given to
// `out`; they count themselves.
void BuildLineAttachmentRecords(RecordScope& scope, const LineSwitches& switches, prepcore::FlatRecordSink out);

}  // namespace profprepare
