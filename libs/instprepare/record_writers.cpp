#include "libs/instprepare/record_writers.h"

#include "libs/instprepare/institutional_record_writers.h"

namespace instprepare {

namespace {

void writeLine(InstitutionalRunState& run, const char* type) {
  prepcore::FlatRecord record(type);
  record.Text(run.row.Pcn, 20);
  run.WriteRecordLine(record);
}

// A claim record: counted in the claim's records.
void claimLine(InstitutionalRunState& run, const char* type) {
  writeLine(run, type);
  ++run.m.Claim.Records;
}

}  // namespace

void StubRecordWriters::WriteFileHeader(InstitutionalRunState& run) { writeLine(run, "01"); }
void StubRecordWriters::WriteBatchHeader(InstitutionalRunState& run) { writeLine(run, "10"); }
// A claim (or attachment) counts in its batch from its first record.
void StubRecordWriters::WritePatientRecords(InstitutionalRunState& run) {
  claimLine(run, "20");
  ++run.m.Batch.Claims;
}
void StubRecordWriters::WritePayerRecords(InstitutionalRunState& run) { claimLine(run, "30"); }
void StubRecordWriters::WriteClaimDataRecords(InstitutionalRunState& run) { claimLine(run, "40"); }
void StubRecordWriters::WriteAccommodationRecords(InstitutionalRunState& run) { claimLine(run, "50"); }
void StubRecordWriters::WriteAncillaryRecords(InstitutionalRunState& run) { claimLine(run, "60"); }
void StubRecordWriters::WriteOutpatientRecords(InstitutionalRunState& run) { claimLine(run, "61"); }
void StubRecordWriters::WriteDiagnosisRecords(InstitutionalRunState& run) { claimLine(run, "70"); }
void StubRecordWriters::WriteHomeHealthRecord(InstitutionalRunState& run) { claimLine(run, "71"); }
void StubRecordWriters::WritePhysicianRecords(InstitutionalRunState& run) { claimLine(run, "80"); }
void StubRecordWriters::WriteRemarksRecord(InstitutionalRunState& run) { claimLine(run, "91"); }
void StubRecordWriters::WriteAttachmentHeader(InstitutionalRunState& run) {
  claimLine(run, "74");
  ++run.m.Batch.Claims;
}
void StubRecordWriters::WriteTherapyPlanRecords(InstitutionalRunState& run, int) { claimLine(run, "77"); }
void StubRecordWriters::WriteAmbulanceRecords(InstitutionalRunState& run) { claimLine(run, "75"); }
void StubRecordWriters::WriteMedicationRecords(InstitutionalRunState& run, int) { claimLine(run, "76"); }

void StubRecordWriters::WriteClaimTrailer(InstitutionalRunState& run) {
  claimLine(run, "90");
  run.m.Claim.Amounts[0] += run.row.TotalCharges;
}

void StubRecordWriters::WriteBatchTrailer(InstitutionalRunState& run) { writeLine(run, "95"); }
void StubRecordWriters::WriteFileTrailer(InstitutionalRunState& run) { writeLine(run, "99"); }

std::unique_ptr<RecordWriters> MakeRecordWriters() { return std::make_unique<InstitutionalRecordWriters>(); }

}  // namespace instprepare
