// The line extension records of ANSI output that follow each revenue line
// record: 5x after a record 50, 6x after a record 60 or 61. They carry the
// line's provider names (53/63) and IDs (54/64), its paperwork and notes
// (55/65), its drug data (66, after 60 and 61 only) and the other payers'
// adjudications of the line (57/67 the count, 58/68 each adjudication, 59/69
// its adjustments, ten a record). None counts in the claim.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "libs/instprepare/claim_line_source.h"
#include "libs/instprepare/line_row_fields.h"
#include "libs/instprepare/record_context.h"

namespace instprepare {

// The extension records of one claim's lines, line after line: what holds
// for the claim (the head's patient control number, the hospice notice
// answer, the sign rule of the adjudications' amounts, the name read into)
// is laid out once.
class LineExtensionWriter {
 public:
  LineExtensionWriter(const ClaimRecordContext& ctx, const ClaimLineSource& source);
  // As WriteLineExtensionRecords; `row` the line's fields where the caller
  // holds them bound to its current row (null: the source is asked).
  void Write(std::string_view parent, int line, const LineRowFields* row);

 private:
  const ClaimRecordContext& ctx_;
  const ClaimLineSource& source_;
  // The head's positions after the record type: the line number's three,
  // then the patient control number's twenty.
  std::array<char, 23> head_;
  std::optional<bool> hospiceNotice_, signLast_;
  prepcore::TRecNameInfoLiteRecord name_;
};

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
