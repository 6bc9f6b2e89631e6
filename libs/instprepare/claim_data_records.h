// The claim data records of a claim: record 40 with the occurrence codes,
// the occurrence spans and the payers' treatment authorizations (and its
// continuation), and record 41 with the condition and value codes, the DRG
// and the form locator 31 text.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "libs/instprepare/claim_line_source.h"
#include "libs/instprepare/record_context.h"

namespace instprepare {

// Views of the claim's code rows (the source's, held while the claim's
// records are written) or of literals.
struct OccurrenceEntry {
  std::string_view code = "  ", date = "00000000";
};
struct SpanEntry {
  std::string_view code = "  ", from = "00000000", through = "00000000";
};
struct ValueEntry {
  std::string_view code = "  ";
  double amount = 0;
};

// The claim's codes in their fixed tables; rows beyond a table's size are
// not read.
struct ClaimCodeTables {
  std::array<OccurrenceEntry, 16> occurrences;
  std::array<SpanEntry, 10> spans;
  std::array<std::string_view, 16> conditions;
  std::array<ValueEntry, 16> values;
  bool anyCondition = false, anyValue = false;
};

// Also appends each occurrence code read to the claim's used-code list.
ClaimCodeTables CollectClaimCodes(const ClaimRecordContext& ctx, const ClaimLineSource& source);

// Records 40 and 41 of the claim, counted in its 40s.
void WriteClaimDataRecords(const ClaimRecordContext& ctx, const ClaimLineSource& source);

}  // namespace instprepare
