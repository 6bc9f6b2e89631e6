// The record writers of the UB-92 flat file, called by the run at the
// places the file's structure asks for. The run keeps the numbers (serials,
// batch numbers, the break counts) and the record order; each writer builds
// its records, writes them through the run's WriteRecordLine and adds what
// it writes to the counters. StubRecordWriters writes one line per call, the
// record type and the row's patient control number, so the structure can be
// followed.
#pragma once

#include <memory>

#include "libs/instprepare/institutional_run_state.h"

namespace instprepare {

class RecordWriters {
 public:
  virtual ~RecordWriters() = default;
  virtual void WriteFileHeader(InstitutionalRunState& run) = 0;            // 01 (0201, 0202)
  virtual void WriteBatchHeader(InstitutionalRunState& run) = 0;           // 10 (11)
  virtual void WritePatientRecords(InstitutionalRunState& run) = 0;        // 20 to 26
  virtual void WritePayerRecords(InstitutionalRunState& run) = 0;          // 30 to 34, 37 to 39
  virtual void WriteClaimDataRecords(InstitutionalRunState& run) = 0;      // 40, 41
  virtual void WriteAccommodationRecords(InstitutionalRunState& run) = 0;  // 50 (53 to 59)
  virtual void WriteAncillaryRecords(InstitutionalRunState& run) = 0;      // 60 (63 to 69)
  virtual void WriteOutpatientRecords(InstitutionalRunState& run) = 0;     // 61 (66)
  virtual void WriteDiagnosisRecords(InstitutionalRunState& run) = 0;      // 70
  virtual void WriteHomeHealthRecord(InstitutionalRunState& run) = 0;      // 71
  virtual void WritePhysicianRecords(InstitutionalRunState& run) = 0;      // 80, 81
  virtual void WriteClaimTrailer(InstitutionalRunState& run) = 0;          // 90
  virtual void WriteRemarksRecord(InstitutionalRunState& run) = 0;         // 91
  virtual void WriteAttachmentHeader(InstitutionalRunState& run) = 0;      // 74
  // 77, in three parts; the middle one is given the kind.
  virtual void WriteTherapyPlanRecords(InstitutionalRunState& run, int part) = 0;
  virtual void WriteAmbulanceRecords(InstitutionalRunState& run) = 0;      // 75
  virtual void WriteMedicationRecords(InstitutionalRunState& run, int part) = 0;  // 76, in two parts
  virtual void WriteBatchTrailer(InstitutionalRunState& run) = 0;          // 95
  virtual void WriteFileTrailer(InstitutionalRunState& run) = 0;           // 99
};

class StubRecordWriters : public RecordWriters {
 public:
  void WriteFileHeader(InstitutionalRunState& run) override;
  void WriteBatchHeader(InstitutionalRunState& run) override;
  void WritePatientRecords(InstitutionalRunState& run) override;
  void WritePayerRecords(InstitutionalRunState& run) override;
  void WriteClaimDataRecords(InstitutionalRunState& run) override;
  void WriteAccommodationRecords(InstitutionalRunState& run) override;
  void WriteAncillaryRecords(InstitutionalRunState& run) override;
  void WriteOutpatientRecords(InstitutionalRunState& run) override;
  void WriteDiagnosisRecords(InstitutionalRunState& run) override;
  void WriteHomeHealthRecord(InstitutionalRunState& run) override;
  void WritePhysicianRecords(InstitutionalRunState& run) override;
  void WriteClaimTrailer(InstitutionalRunState& run) override;
  void WriteRemarksRecord(InstitutionalRunState& run) override;
  void WriteAttachmentHeader(InstitutionalRunState& run) override;
  void WriteTherapyPlanRecords(InstitutionalRunState& run, int part) override;
  void WriteAmbulanceRecords(InstitutionalRunState& run) override;
  void WriteMedicationRecords(InstitutionalRunState& run, int part) override;
  void WriteBatchTrailer(InstitutionalRunState& run) override;
  void WriteFileTrailer(InstitutionalRunState& run) override;
};

std::unique_ptr<RecordWriters> MakeRecordWriters();

}  // namespace instprepare
