// The record writers of the run: the file and batch headers, the patient,
// payer, claim data and revenue line records of the claim in hand built from
// its rows; the records that follow them are still the stand-in's.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "libs/instprepare/claim_line_source.h"
#include "libs/instprepare/claim_tail_writers.h"
#include "libs/instprepare/record_context.h"
#include "libs/instprepare/record_writers.h"

namespace instprepare {

// The session tables the claim's rows are read from, bound once and bound
// anew only when the run's table changes.
class ClaimRowTables {
 public:
  void Bind(const InstitutionalRunState& run);
  prepcore::BoundTable claim, payer, codes;
  RowLayout payers;

 private:
  DATA4 boundTo_[4] = {};
};

// The claim's rows as the writers read them; held while the writers run.
class ClaimRows {
 public:
  // The value codes come from the claim's code rows in `lines`.
  ClaimRows(InstitutionalRunState& run, ClaimRowTables& tables, ClaimLineTables& lines);
  // The context points into the rows.
  ClaimRows(const ClaimRows&) = delete;
  ClaimRows& operator=(const ClaimRows&) = delete;
  const ClaimRecordContext& Context() const { return ctx_; }
  // The rows of the run's claim in hand, in place of the ones held.
  void Load(ClaimRowTables& tables);

 private:
  ClaimLineTables& lines_;
  std::unique_ptr<TableFieldSource> claim_;
  std::array<RowCopy, 4> payers_;
  std::optional<std::vector<std::pair<std::string, double>>> valueCodes_;
  double valueCodesOf_ = 0;  // the claim they belong to
  const prepcore::BoundTable* codes_ = nullptr;
  ClaimRecordContext ctx_;
};

class InstitutionalRecordWriters : public StubRecordWriters {
 public:
  void WriteFileHeader(InstitutionalRunState& run) override;
  void WriteBatchHeader(InstitutionalRunState& run) override;
  void WritePatientRecords(InstitutionalRunState& run) override;
  void WritePayerRecords(InstitutionalRunState& run) override;
  void WriteClaimDataRecords(InstitutionalRunState& run) override;
  void WriteAccommodationRecords(InstitutionalRunState& run) override;
  void WriteAncillaryRecords(InstitutionalRunState& run) override;
  void WriteOutpatientRecords(InstitutionalRunState& run) override;
  void WriteDiagnosisRecords(InstitutionalRunState& run) override { tail_.Diagnosis(run); }
  void WriteHomeHealthRecord(InstitutionalRunState& run) override { tail_.HomeHealth(run); }
  void WritePhysicianRecords(InstitutionalRunState& run) override { tail_.Physicians(run, lines_.Supplemental(run)); }
  void WriteClaimTrailer(InstitutionalRunState& run) override { tail_.ClaimTrailer(run); }
  void WriteRemarksRecord(InstitutionalRunState& run) override { tail_.Remarks(run); }
  void WriteAttachmentHeader(InstitutionalRunState& run) override { tail_.AttachmentHeader(run); }
  void WriteTherapyPlanRecords(InstitutionalRunState& run, int part) override { tail_.TherapyPlan(run, part); }
  void WriteAmbulanceRecords(InstitutionalRunState& run) override { tail_.Ambulance(run); }
  void WriteMedicationRecords(InstitutionalRunState& run, int part) override { tail_.LabsAndMedications(run, part); }
  void WriteBatchTrailer(InstitutionalRunState& run) override { tail_.BatchTrailer(run); }
  void WriteFileTrailer(InstitutionalRunState& run) override { tail_.FileTrailer(run); }

 private:
  // The claim's rows, read for its patient records and kept for the records
  // that follow them, so a claim's payer rows are read once.
  const ClaimRecordContext& claimContext(InstitutionalRunState& run);

  ClaimRowTables tables_;
  std::unique_ptr<ClaimRows> rows_;
  ClaimLineTables lines_;
  ClaimTailWriters tail_;
};

}  // namespace instprepare
