// The line extension records of ANSI output that follow each revenue line
// record: 5x after a record 50, 6x after a record 60 or 61. They carry the
// line's provider names (53/63) and IDs (54/64), its paperwork and notes
// (55/65), its drug data (66, after 60 and 61 only) and the other payers'
// adjudications of the line (57/67 the count, 58/68 each adjudication, 59/69
// its adjustments, ten a record). None counts in the claim.
#pragma once

#include <string_view>

#include "libs/instprepare/claim_line_source.h"
#include "libs/instprepare/record_context.h"

namespace instprepare {

// `parent` "50", "60" or "61"; `line` the line of the parent record, which
// may be a number without line data. Nothing without ANSI output.
void WriteLineExtensionRecords(const ClaimRecordContext& ctx, const ClaimLineSource& source, std::string_view parent,
                               int line);

void WriteLineProviderNameRecord(const ClaimRecordContext& ctx, const ClaimLineSource& source, std::string_view parent,
                                 int line);
void WriteLineProviderIdRecords(const ClaimRecordContext& ctx, const ClaimLineSource& source, std::string_view parent,
                                int line);
void WriteLineNoteRecords(const ClaimRecordContext& ctx, const ClaimLineSource& source, std::string_view parent,
                          int line);
void WriteLineDrugRecord(const ClaimRecordContext& ctx, const ClaimLineSource& source, int line);
void WriteLineAdjudicationCountRecord(const ClaimRecordContext& ctx, std::string_view parent, int line);
void WriteLineAdjudicationRecords(const ClaimRecordContext& ctx, std::string_view parent, int line);

}  // namespace instprepare
