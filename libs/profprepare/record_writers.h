// The record writers of the professional flat file, called by the run at
// the places the file's structure asks for. The run keeps the numbers
// (serials, batch numbers, the break counts); each writer builds its
// records, writes them through the run's output and adds what it writes to
// the counters. StubRecordWriters writes one line per record, its ID and the
// row's patient control number, so the structure can be followed.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "libs/prepcore/flat_file_writer.h"
#include "libs/prepcore/receiver_value_rules.h"
#include "libs/profprepare/claim_data_records.h"
#include "libs/profprepare/insurance_records.h"
#include "libs/profprepare/patient_records.h"
#include "libs/profprepare/professional_run_state.h"
#include "libs/profprepare/record_scope.h"

namespace profprepare {

class RecordWriters {
 public:
  virtual ~RecordWriters() = default;
  virtual void WriteSubmitterRecords(ProfessionalRunState& run) = 0;  // AA0 (AA101, AA102)
  virtual void WriteBatchHeader(ProfessionalRunState& run) = 0;       // BA0
  virtual void WriteBatchProvider(ProfessionalRunState& run) = 0;     // BA1 (BA2)
  // The claim's groups in file order: C, D, E, then the line loop, where
  // each line's F records are followed by its G, H and J records.
  void WriteClaimGroups(ProfessionalRunState& run);
  virtual void WritePatientGroup(ProfessionalRunState& run) = 0;      // CA0, CB0
  virtual void WriteInsuranceGroups(ProfessionalRunState& run) = 0;   // DA0-DA2, DAM, DC0-DC2
  virtual void WriteClaimDataGroup(ProfessionalRunState& run) = 0;    // EA0, EA1, EA6, EAH, EAK, EAL/EAM
  virtual void WriteLineGroups(ProfessionalRunState& run) = 0;        // FA0-FD0 per line
  virtual void WriteAttachmentGroups(ProfessionalRunState& run) = 0;  // G, H and J records
  virtual void WriteClaimTrailer(ProfessionalRunState& run) = 0;      // XA0
  virtual void WriteBatchTrailer(ProfessionalRunState& run) = 0;      // YA0
  virtual void WriteFileTrailer(ProfessionalRunState& run) = 0;       // ZA0
};

class StubRecordWriters : public RecordWriters {
 public:
  void WriteSubmitterRecords(ProfessionalRunState& run) override;
  void WriteBatchHeader(ProfessionalRunState& run) override;
  void WriteBatchProvider(ProfessionalRunState& run) override;
  void WritePatientGroup(ProfessionalRunState& run) override;
  void WriteInsuranceGroups(ProfessionalRunState& run) override;
  void WriteClaimDataGroup(ProfessionalRunState& run) override;
  void WriteLineGroups(ProfessionalRunState& run) override;
  void WriteAttachmentGroups(ProfessionalRunState& run) override;
  void WriteClaimTrailer(ProfessionalRunState& run) override;
  void WriteBatchTrailer(ProfessionalRunState& run) override;
  void WriteFileTrailer(ProfessionalRunState& run) override;
};

// The writers built so far; the rest are the stub's.
class ProfessionalRecordWriters : public StubRecordWriters {
 public:
  void WriteSubmitterRecords(ProfessionalRunState& run) override;
  // BA0 with BA1 and BA2: one builder decides all three, the run calls
  // the provider hook right after the header.
  void WriteBatchHeader(ProfessionalRunState& run) override;
  void WriteBatchProvider(ProfessionalRunState& run) override;
  void WritePatientGroup(ProfessionalRunState& run) override;
  void WriteInsuranceGroups(ProfessionalRunState& run) override;
  void WriteClaimDataGroup(ProfessionalRunState& run) override;
  // The line loop: each line's F records, then its G, H and J records.
  void WriteLineGroups(ProfessionalRunState& run) override;
  // Written line by line inside the line loop.
  void WriteAttachmentGroups(ProfessionalRunState&) override {}
  void WriteClaimTrailer(ProfessionalRunState& run) override;
  void WriteBatchTrailer(ProfessionalRunState& run) override;
  void WriteFileTrailer(ProfessionalRunState& run) override;

 private:
  std::vector<prepcore::FlatRecord> pendingProviderRecords_;
  prepcore::ReceiverValueCache receiverValues_;
  // Bound at the first claim, again only for another table.
  PayerGroupFields payerFields_;
  PatientGroupFields patientFields_;
  ClaimDataFields claimDataFields_;
  // The claim data group's scope, taken up by the line loop that follows
  // it: one scope a claim (nothing the claim data writes changes what a
  // scope finds as it is made). Dropped as the next claim starts.
  std::optional<RecordScope> claimScope_;
  bool providerAddressPending_ = false;
};

std::unique_ptr<RecordWriters> MakeRecordWriters();

}  // namespace profprepare
