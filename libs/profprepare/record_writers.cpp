#include "libs/profprepare/record_writers.h"

#include "libs/prepcore/flat_file_writer.h"

namespace profprepare {

namespace {

void writeLine(ProfessionalRunState& run, const char* id) {
  prepcore::FlatRecord record(id);
  record.Text(run.row.Pcn, 17);
  run.ctx.output.WriteFlatRecord(record);
}

}  // namespace

void StubRecordWriters::WriteSubmitterRecords(ProfessionalRunState& run) { writeLine(run, "AA0"); }

void StubRecordWriters::WriteBatchHeader(ProfessionalRunState& run) {
  writeLine(run, "BA0");
  ++run.m.Batch.Records;
}

void StubRecordWriters::WriteBatchProvider(ProfessionalRunState& run) {
  writeLine(run, "BA1");
  ++run.m.Batch.Records;
}

void StubRecordWriters::WriteClaimGroups(ProfessionalRunState& run) {
  writeLine(run, "CA0");
  ++run.m.Claim.GroupC;
  ++run.m.Batch.Claims;
}

void StubRecordWriters::WriteClaimTrailer(ProfessionalRunState& run) {
  writeLine(run, "XA0");
  run.m.Claim.RecordTotal = run.m.Claim.GroupC + run.m.Claim.GroupD + run.m.Claim.GroupE + run.m.Claim.GroupF +
                            run.m.Claim.GroupG + run.m.Claim.GroupH;
  ++run.m.Batch.Records;
}

void StubRecordWriters::WriteBatchTrailer(ProfessionalRunState& run) {
  ++run.m.Batch.Records;
  writeLine(run, "YA0");
}

void StubRecordWriters::WriteFileTrailer(ProfessionalRunState& run) { writeLine(run, "ZA0"); }

std::unique_ptr<RecordWriters> MakeRecordWriters() { return std::make_unique<StubRecordWriters>(); }

}  // namespace profprepare
