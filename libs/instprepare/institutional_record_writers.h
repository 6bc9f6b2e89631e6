// The record writers of the run: the file and batch headers, the patient and
// payer records of the claim in hand built from its rows; the records that
// follow them are still the stand-in's.
#pragma once

#include <memory>

#include "libs/instprepare/claim_tail_writers.h"
#include "libs/instprepare/record_context.h"
#include "libs/instprepare/record_writers.h"

namespace instprepare {

// The claim's rows as the writers read them; held while the writers run.
class ClaimRows {
 public:
  explicit ClaimRows(InstitutionalRunState& run);
  // The context points into the rows.
  ClaimRows(const ClaimRows&) = delete;
  ClaimRows& operator=(const ClaimRows&) = delete;
  const ClaimRecordContext& Context() const { return ctx_; }

 private:
  prepcore::BoundTable claimTable_;
  std::unique_ptr<TableFieldSource> claim_;
  std::array<MapFieldSource, 4> payers_;
  ClaimRecordContext ctx_;
};

class InstitutionalRecordWriters : public StubRecordWriters {
 public:
  void WriteFileHeader(InstitutionalRunState& run) override;
  void WriteBatchHeader(InstitutionalRunState& run) override;
  void WritePatientRecords(InstitutionalRunState& run) override;
  void WritePayerRecords(InstitutionalRunState& run) override;
  void WriteDiagnosisRecords(InstitutionalRunState& run) override { tail_.Diagnosis(run); }
  void WriteHomeHealthRecord(InstitutionalRunState& run) override { tail_.HomeHealth(run); }
  void WritePhysicianRecords(InstitutionalRunState& run) override { tail_.Physicians(run); }
  void WriteClaimTrailer(InstitutionalRunState& run) override { tail_.ClaimTrailer(run); }
  void WriteRemarksRecord(InstitutionalRunState& run) override { tail_.Remarks(run); }
  void WriteAttachmentHeader(InstitutionalRunState& run) override { tail_.AttachmentHeader(run); }
  void WriteTherapyPlanRecords(InstitutionalRunState& run, int part) override { tail_.TherapyPlan(run, part); }
  void WriteAmbulanceRecords(InstitutionalRunState& run) override { tail_.Ambulance(run); }
  void WriteMedicationRecords(InstitutionalRunState& run, int part) override { tail_.LabsAndMedications(run, part); }
  void WriteBatchTrailer(InstitutionalRunState& run) override { tail_.BatchTrailer(run); }
  void WriteFileTrailer(InstitutionalRunState& run) override { tail_.FileTrailer(run); }

 private:
  // Read for the patient records and kept for the payer records that
  // follow them, so a claim's payer rows are read once.
  std::unique_ptr<ClaimRows> rows_;
  ClaimTailWriters tail_;
};

}  // namespace instprepare
