// The service line records of a professional claim: per line FA0, then
// FB0, FB1, FB2 by the line's switches, the line adjudications FC0, FC1,
// FC2 (ANSI output with coordination of benefits), and FD0 for dental
// lines. The switches are set per line before FA0, which may turn FB0 to
// FB2 on.
#pragma once

#include <string>
#include <vector>

#include "libs/prepcore/flat_file_writer.h"
#include "libs/profprepare/record_scope.h"

namespace profprepare {

struct LineSwitches {
  bool Fb0 = false, Fb1 = false, Fb2 = false, Fd0 = false, Ga0 = false, Gc0 = false, Gu0 = false, Gx0 = false,
       Gx2 = false, AdditionalModifiers = false;
  // The procedure's description FA0 looked up for a narrative.
  std::string ProcedureDescription;
};

// The switches of the positioned line (the claim's narrative switch may
// turn on as well).
LineSwitches SetLineSwitches(RecordScope& scope);

// The F records of the positioned line, in file order, given to `out`;
// they count themselves and add their amounts to the claim's.
void BuildServiceLineRecords(RecordScope& scope, LineSwitches& switches, prepcore::FlatRecordSink out);

// Positions 4 to 39 of a line record: the line sequence, the patient
// control number and the line item value.
void WriteLineHead(prepcore::FlatRecord& r, const RecordScope& scope, bool itemValue);

}  // namespace profprepare
