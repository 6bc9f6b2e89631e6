// What the header, patient and payer writers of one claim read besides the
// run: the claim row, its payer rows, the PAYCARD of each payer, the claim's
// value codes and supplemental rows, and where the records go. Records go
// through the run's WriteRecordLine unless a sink is given.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/instprepare/field_source.h"
#include "libs/instprepare/institutional_run_state.h"
#include "libs/prepcore/flat_file_writer.h"

namespace instprepare {

using RecordSink = std::function<void(const prepcore::FlatRecord&)>;

// One BCRECRN row kept for the supplemental claim information records.
struct TRecrnInfoRecord {
  std::string RE_TYPE;
  int RE_SEQC = 0;
  std::string RE_SEGID, RE_PWRTC, RE_PWATC, RE_PWIDQ, RE_NTTYP, RE_NRTVA, RE_NRTVB;
};

struct ClaimRecordContext {
  explicit ClaimRecordContext(InstitutionalRunState& state) : run(state) {}

  InstitutionalRunState& run;
  const FieldSource* claim = nullptr;           // the BCCLAIM row
  std::array<const FieldSource*, 4> payers{};  // payer sequences 1 to 3; null for none
  std::array<std::string, 4> payCard;          // PAYCARD of each payer's PAYER row
  std::function<double(std::string_view code)> valueCodeAmount;
  bool recrnTableOpen = false;
  std::vector<TRecrnInfoRecord> recrn;  // the claim's live BCRECRN rows
  RecordSink sink;

  // Writes the record; `group` >= 0 counts it in the claim.
  void Write(const prepcore::FlatRecord& record, int group = -1) const {
    if (sink) sink(record);
    else run.WriteRecordLine(record);
    if (group >= 0) {
      ++run.m.Claim.Records;
      ++run.m.Claim.Groups[static_cast<std::size_t>(group)];
    }
  }
};

}  // namespace instprepare
