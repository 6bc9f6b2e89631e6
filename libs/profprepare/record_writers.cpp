#include "libs/profprepare/record_writers.h"

#include "libs/prepcore/flat_file_writer.h"
#include "libs/profprepare/submitter_records.h"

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

void ProfessionalRecordWriters::WriteSubmitterRecords(ProfessionalRunState& run) {
  const auto& request = run.ctx.request;
  SubmitterSectionInput in;
  in.Submitter = &run.m.CurrentSubmitter;
  in.Options = &run.options;
  in.Comm = &run.Comm;
  in.PayerIds = &run.PayerIds;
  in.Code = run.m.ClaimIntermediaryCode;
  in.DefaultCode = run.DefaultIntermediaryCode;
  in.Lob = run.row.Lob;
  in.ClaimPayerId = run.row.Payer;
  in.Payer = run.claim.Payer;
  in.ProviderLocal2 = run.claim.BillingProvider.Local[1];
  in.SerialNumber = request.SerialNumber;
  in.RunDateTime = request.RunDateTime;
  in.ProductVersion = request.ProductVersion.Get();
  in.TestRun = request.TestRun != 0;
  in.AnsiOutput = run.AnsiOutput;
  in.DentalIsaMark = run.m.DentalIsaMark;
  in.ProgramVersion = run.ProgramVersion;
  const SubmitterSectionRecords built = BuildSubmitterRecords(in);
  for (const auto& record : built.Records) run.ctx.output.WriteFlatRecord(record);
  run.m.SectionSubmitterId = built.SubmitterId;
  run.m.SectionReceiverId = built.ReceiverId;
  run.m.SectionBatchReceiverId = built.BatchReceiverId;
  run.m.SectionLob = run.row.Lob;
}

std::unique_ptr<RecordWriters> MakeRecordWriters() { return std::make_unique<ProfessionalRecordWriters>(); }

}  // namespace profprepare
