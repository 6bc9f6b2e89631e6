// The record writers of the run: the file and batch headers, the patient and
// payer records of the claim in hand built from its rows; the records that
// follow them are still the stand-in's.
#pragma once

#include "libs/instprepare/record_context.h"
#include "libs/instprepare/record_writers.h"

namespace instprepare {

class InstitutionalRecordWriters : public StubRecordWriters {
 public:
  void WriteFileHeader(InstitutionalRunState& run) override;
  void WriteBatchHeader(InstitutionalRunState& run) override;
  void WritePatientRecords(InstitutionalRunState& run) override;
  void WritePayerRecords(InstitutionalRunState& run) override;
};

// The claim's rows as the writers read them; held while the writers run.
class ClaimRows {
 public:
  explicit ClaimRows(InstitutionalRunState& run);
  const ClaimRecordContext& Context() const { return ctx_; }

 private:
  prepcore::BoundTable claimTable_;
  std::unique_ptr<TableFieldSource> claim_;
  std::array<MapFieldSource, 4> payers_;
  ClaimRecordContext ctx_;
};

}  // namespace instprepare
