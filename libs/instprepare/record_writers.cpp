/*
 * Writes one short line per call and keeps the claim and batch counters in step with the lines.
 * Records inside a claim go through claimLine, which counts them; file and batch headers and
 * trailers use writeLine directly and leave the counters alone. The factory at the end returns
 * InstitutionalRecordWriters, so the stubs have to be created by name.
 */
#include "libs/instprepare/record_writers.h"

#include "libs/instprepare/institutional_record_writers.h"

namespace instprepare {

namespace {

void writeLine(InstitutionalRunState& run, const char* type) {
  prepcore::FlatRecord record(type);
  record.Text(run.row.Pcn, 20);
  run.WriteRecordLine(record);
}

// A claim record: counted in the claim's records and, with a group, in
// that group of its trailer.
void claimLine(InstitutionalRunState& run, const char* type, int group = -1) {
  writeLine(run, type);
  ++run.m.Claim.Records;
  // Records 90 and 91 pass no group, so they raise the claim's record count alone.
  if (group >= 0) ++run.m.Claim.Groups[static_cast<std::size_t>(group)];
}

}  // namespace

void StubRecordWriters::WriteFileHeader(InstitutionalRunState& run) { writeLine(run, "01"); }
void StubRecordWriters::WriteBatchHeader(InstitutionalRunState& run) { writeLine(run, "10"); }
// A claim (or attachment) counts in its batch from its first record.
void StubRecordWriters::WritePatientRecords(InstitutionalRunState& run) {
  claimLine(run, "20", kCount20s);
  ++run.m.Batch.Claims;
}
void StubRecordWriters::WritePayerRecords(InstitutionalRunState& run) { claimLine(run, "30", kCount30s); }
void StubRecordWriters::WriteClaimDataRecords(InstitutionalRunState& run) { claimLine(run, "40", kCount40s); }
void StubRecordWriters::WriteAccommodationRecords(InstitutionalRunState& run) { claimLine(run, "50", kCount50s); }
void StubRecordWriters::WriteAncillaryRecords(InstitutionalRunState& run) { claimLine(run, "60", kCount60s); }
// Shares its group with record 60: one call of each makes the 60s count 2.
void StubRecordWriters::WriteOutpatientRecords(InstitutionalRunState& run) { claimLine(run, "61", kCount60s); }
void StubRecordWriters::WriteDiagnosisRecords(InstitutionalRunState& run) { claimLine(run, "70", kCount70s); }
void StubRecordWriters::WriteHomeHealthRecord(InstitutionalRunState& run) { claimLine(run, "71", kCount70s); }
void StubRecordWriters::WritePhysicianRecords(InstitutionalRunState& run) { claimLine(run, "80", kCount80s); }
void StubRecordWriters::WriteRemarksRecord(InstitutionalRunState& run) { claimLine(run, "91"); }
void StubRecordWriters::WriteAttachmentHeader(InstitutionalRunState& run) {
  claimLine(run, "74", kCount70s);
  ++run.m.Batch.Claims;
}
// The part is ignored, so a plan written in three parts gives three equal lines and adds 3 to the
// 70s group.
void StubRecordWriters::WriteTherapyPlanRecords(InstitutionalRunState& run, int) { claimLine(run, "77", kCount70s); }
void StubRecordWriters::WriteAmbulanceRecords(InstitutionalRunState& run) { claimLine(run, "75", kCount70s); }
void StubRecordWriters::WriteMedicationRecords(InstitutionalRunState& run, int) { claimLine(run, "76", kCount70s); }

void StubRecordWriters::WriteClaimTrailer(InstitutionalRunState& run) {
  // The trailer counts itself: a claim of records 20, 30 and 90 ends with 3.
  claimLine(run, "90");
  // Added to the amount, not assigned, so a second call for the same claim would count its charges
  // twice.
  run.m.Claim.Amounts[0] += run.row.TotalCharges;
}

void StubRecordWriters::WriteBatchTrailer(InstitutionalRunState& run) { writeLine(run, "95"); }
void StubRecordWriters::WriteFileTrailer(InstitutionalRunState& run) { writeLine(run, "99"); }

std::unique_ptr<RecordWriters> MakeRecordWriters() { return std::make_unique<InstitutionalRecordWriters>(); }

}  // namespace instprepare
