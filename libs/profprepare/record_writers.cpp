/*
 * Writes the flat-file records of a professional run to the run's output, from the submitter
 * section through batches and claims to the trailers. One set of writers puts out bare records
 * with an id and the patient control number; the other copies run state into an input struct, lets
 * a builder make the records and stores the results back in the run. Those stored values link the
 * steps: the submitter section leaves ids for the batch header, the batch header leaves ids for
 * the patient group and holds back records for the batch provider step. Counters raised along the
 * way feed the totals, so the steps depend on being called in file order.
 */
#include "libs/profprepare/record_writers.h"

#include <utility>

#include "libs/prepcore/flat_file_writer.h"
#include "libs/profprepare/attachment_data.h"
#include "libs/profprepare/attachment_records.h"
#include "libs/profprepare/batch_records.h"
#include "libs/profprepare/claim_data_records.h"
#include "libs/profprepare/insurance_records.h"
#include "libs/profprepare/intermediary_lists.h"
#include "libs/profprepare/line_records.h"
#include "libs/profprepare/patient_records.h"
#include "libs/profprepare/record_readers.h"
#include "libs/profprepare/record_scope.h"
#include "libs/profprepare/row_fields.h"
#include "libs/profprepare/submitter_records.h"
#include "libs/profprepare/trailer_records.h"

namespace profprepare {

namespace {

// The control number is the only field after the record id, in 17 positions, and comes from the
// process row in hand, even for batch and file records.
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

// The order is also a data dependency: the patient step stores the ordering provider in the claim
// and drops any old scope, the insurance step leaves the payer table on the submission payer's row
// for the records after it, and the claim data step leaves the scope that the line step takes
// over.
void RecordWriters::WriteClaimGroups(ProfessionalRunState& run) {
  WritePatientGroup(run);
  WriteInsuranceGroups(run);
  WriteClaimDataGroup(run);
  WriteLineGroups(run);
  WriteAttachmentGroups(run);
}

void StubRecordWriters::WritePatientGroup(ProfessionalRunState& run) {
  writeLine(run, "CA0");
  ++run.m.Claim.GroupC;
  ++run.m.Batch.Claims;
}

// With nothing written for these groups, their counters stay as they were, and the trailer's total
// rests on the patient group's count.
void StubRecordWriters::WriteInsuranceGroups(ProfessionalRunState&) {}
void StubRecordWriters::WriteClaimDataGroup(ProfessionalRunState&) {}
void StubRecordWriters::WriteLineGroups(ProfessionalRunState&) {}
void StubRecordWriters::WriteAttachmentGroups(ProfessionalRunState&) {}

void StubRecordWriters::WriteClaimTrailer(ProfessionalRunState& run) {
  writeLine(run, "XA0");
  // The total covers groups C to H and leaves out the trailer itself, which goes into the batch
  // count instead. With GroupC at 1 and the others at 0 the total is 1.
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
  // Kept for the batch header, which takes its receiver from SectionBatchReceiverId and not from
  // SectionReceiverId.
  run.m.SectionSubmitterId = built.SubmitterId;
  run.m.SectionReceiverId = built.ReceiverId;
  run.m.SectionBatchReceiverId = built.BatchReceiverId;
  run.m.SectionLob = run.row.Lob;
}

void ProfessionalRecordWriters::WriteBatchHeader(ProfessionalRunState& run) {
  const auto& claims = run.tables.Claims;
  // A column without a value gives an empty string here, so the builder gets no separate sign that
  // it was missing.
  const auto header = [&](const char* field) { return claims.Has(field) ? claims.Text(field) : std::string(); };
  BatchInput in;
  in.Provider = &run.claim.BillingProvider;
  in.Slots = &run.claim.Slots;
  in.Submitter = &run.m.CurrentSubmitter;
  in.Comm = &run.Comm;
  in.Options = &run.options;
  in.Switches = &run.m.Npi.Current();
  in.Code = run.m.ClaimIntermediaryCode;
  in.DefaultCode = run.DefaultIntermediaryCode;
  in.Lob = run.row.Lob;
  in.ClaimPayerId = run.row.Payer;
  in.PayerLocal1 = run.claim.Payer.Local1;
  in.SectionSubmitterId = run.m.SectionSubmitterId;
  in.SectionReceiverId = run.m.SectionBatchReceiverId;
  in.ClaimTaxId = header("C_FEDTAXID");
  in.ClaimTaxIdType = header("C_FEDTAXTP");
  in.ClaimBillType = header("C_BILLTYPE");
  in.ClaimFormatCode = run.row.ClaimFormatCode;
  in.BatchNumber = run.m.BatchNumber;
  in.SerialNumber = run.ctx.request.SerialNumber;
  in.AnsiOutput = run.AnsiOutput;
  BatchRecords built = BuildBatchRecords(in);
  // Only the first record goes out now, so the builder must return at least one: front() and
  // begin() + 1 are undefined on an empty list.
  run.ctx.output.WriteFlatRecord(built.Records.front());
  ++run.m.Batch.Records;
  run.m.Batch.TaxId = built.TaxId;
  run.m.BatchEmcId = built.EmcId;
  run.m.BatchEmcQualifier = built.EmcQualifier;
  run.m.BatchType = built.BatchType;
  run.m.BatchId = built.BatchId;
  run.m.BatchTaxIdType = built.TaxIdType;
  run.m.BatchLob = run.row.Lob;
  // Held in this object until WriteBatchProvider, which must therefore be called on the same
  // writer; a second batch header before that would replace them.
  pendingProviderRecords_.assign(built.Records.begin() + 1, built.Records.end());
  providerAddressPending_ = built.ProviderAddressWritten;
}

void ProfessionalRecordWriters::WriteBatchProvider(ProfessionalRunState& run) {
  for (const auto& record : pendingProviderRecords_) run.ctx.output.WriteFlatRecord(record);
  // The batch count rises by one at most, however many records were held back: three pending
  // records with the address flag set add 1, and without the flag they add nothing.
  if (providerAddressPending_) ++run.m.Batch.Records;
  // Cleared so that a repeated call writes and counts nothing twice.
  pendingProviderRecords_.clear();
  providerAddressPending_ = false;
}

void ProfessionalRecordWriters::WritePatientGroup(ProfessionalRunState& run) {
  // A scope can outlive its claim when the line step never ran; its cached provider rows and line
  // answers must not reach this claim.
  claimScope_.reset();
  PreparedClaim& claim = run.claim;
  const std::string& code = run.m.ClaimIntermediaryCode;
  const ClaimAttachments attachments(claim, run.Triggers, run.tables.Attachments, run.tables.DmeAttachments, run.row.Lob);
  std::string ambulanceUpin;
  TUPINSelection physician;
  // Only these receivers have the ambulance attachment consulted. For others the UPIN stays empty
  // and the physician keeps its defaults, and PickOrderingProvider decides from those and the
  // referring provider.
  if (code == "00803" || run.scopeAnswers.In(code, kListD)) {
    TAttachmentData data;
    // The data is loaded only when a line above 0 was found, since 0 means there is no such
    // attachment.
    if (const int line = attachments.GetAttachmentLine(kAttAmbulance, 0);
        line > 0 && attachments.LoadAttachmentData(line, kAttAmbulance, data))
      ambulanceUpin = data[kAttAmbulance].Text("A_EKGUPIN");
    if (!ambulanceUpin.empty()) ReadUpinInfo(run.tables.Upin, ambulanceUpin, physician);
  }
  OrderingProviderValues ordering =
      PickOrderingProvider(code, ambulanceUpin, physician, claim.Referring, &run.scopeAnswers);
  // Must be set before BuildPatientGroup runs, since the builder receives the claim by pointer,
  // and later steps work on the same claim.
  claim.Writer.OrderingProviderId = std::move(ordering.Id);
  claim.Writer.OrderingProviderState = std::move(ordering.State);

  const TableRowFields header(run.tables.Claims);
  PatientGroupInput in;
  in.Header = &header;
  in.Fields = &patientFields_;
  in.Claim = &claim;
  in.Options = &run.options;
  in.ReceiverValues = &receiverValues_;
  in.Code = code;
  in.DefaultCode = run.DefaultIntermediaryCode;
  in.Lob = run.row.Lob;
  in.ClaimPayerId = run.row.Payer;
  in.Pcn = run.row.Pcn;
  in.AnsiOutput = run.AnsiOutput;
  in.Ordinal = run.m.CurrentSubmitter.AnsiVersionOrdinal;
  in.EmcId = run.m.BatchEmcId;
  in.EmcQualifier = run.m.BatchEmcQualifier;
  // The provider row is read for this one receiver only; otherwise the two rendering fields keep
  // the defaults of PatientGroupInput.
  if (code == "00591") {
    TProviderInfoRecord rendering;
    in.RenderingProviderFound =
        ReadProviderInfo(run.tables.Providers, claim.RenderingProviderSequence, run.row.Lob, code,
                         run.options.On<"Zero_Fill_Zip_Codes">(), rendering);
    in.RenderingIdQualifier = rendering.IdQualifier;
  }
  in.DentalAttachment = attachments.AnyLineHasAttachmentKind(kAttDental);
  in.VisionAttachment = attachments.AnyLineHasAttachmentKind(kAttVision);
  in.RunClaimCount = &run.m.RunClaimCount;
  run.scopeAnswers.Use(run.row.Lob, run.row.Payer, run.options);
  in.Answers = &run.scopeAnswers;
  // Each record is written as it is built.
  run.m.Claim.GroupC += BuildPatientGroup(in, prepcore::FlatRecordSink(run.ctx.output));
  ++run.m.Batch.Claims;
}

void ProfessionalRecordWriters::WriteInsuranceGroups(ProfessionalRunState& run) {
  PreparedClaim& claim = run.claim;
  const TableRowFields header(run.tables.Claims);
  const TableRowFields payerRow(run.tables.ClaimPayers);
  PayerGroupInput in;
  in.Header = &header;
  in.PayerRow = &payerRow;
  in.Fields = &payerFields_;
  in.Claim = &claim;
  in.Options = &run.options;
  in.PayerIds = &run.PayerIds;
  in.ReceiverValues = &receiverValues_;
  in.Code = run.m.ClaimIntermediaryCode;
  in.Lob = run.row.Lob;
  in.ClaimPayerId = run.row.Payer;
  in.Pcn = run.row.Pcn;
  in.VersionNational = run.m.CurrentSubmitter.VersionNational;
  in.AnsiOutput = run.AnsiOutput;
  in.Ordinal = run.m.CurrentSubmitter.AnsiVersionOrdinal;
  // A negative index means the LOB has no entry in run.lobs. The test comes first to keep the
  // lookup in range, and the switch is then on.
  in.Da2Switch = run.row.LobIndex < 0 || run.lobs[static_cast<std::size_t>(run.row.LobIndex)].Da2Record;
  run.scopeAnswers.Use(run.row.Lob, run.row.Payer, run.options);
  in.Answers = &run.scopeAnswers;
  const PayerGroupSettings settings = PayerGroupSettingsFor(in);
  in.Settings = &settings;
  // The run never writes the claim's payer rows: the row in hand is not
  // read again. The claim's few payer rows are read one by one: a window
  // of rows read ahead of them would serve nothing here.
  const DATA4 payers = run.tables.ClaimPayers.data();
  // The marker -2 means read-ahead was not touched. Any other value is the setting d4optimize
  // returned when it was turned off, needed to put it back at the end.
  int readAhead = -2;
  const auto go = [payers, &readAhead](long row) {
    // Zero means success, as with d4go. With the table on row 12 and payer rows 12, 0 and 15,
    // payer 1 needs no move, payer 2 is skipped, and payer 3 turns read-ahead off and moves.
    if (d4recNo(payers) == row) return 0;
    if (readAhead == -2) readAhead = d4optimize(payers, 0);
    return d4go(payers, row);
  };
  for (int n = 1; n <= 3; ++n) {
    const long row = claim.Payers[static_cast<std::size_t>(n)].Row;
    // Row 0 marks an unused payer position. A row that cannot be reached is skipped as well, and
    // the following payers are still tried.
    if (row == 0 || go(row) != 0) continue;
    in.Payer = n;
    const PayerGroupRecords built = BuildPayerGroup(in, prepcore::FlatRecordSink(run.ctx.output));
    run.m.Claim.GroupD += built.CountedRecords;
    run.m.Claim.PayersPaid += built.PaidAmount;
  }
  // The claim records after these read the submission payer's row.
  if (claim.SubmissionPayerRow != 0) go(claim.SubmissionPayerRow);
  // Restored only after the last move, and only if a move changed it.
  if (readAhead != -2) d4optimize(payers, readAhead);
}

void ProfessionalRecordWriters::WriteClaimDataGroup(ProfessionalRunState& run) {
  // Built anew for the claim and left in place, so the line step can reuse what it has already
  // read.
  RecordScope& scope = claimScope_.emplace(run);
  run.m.Claim.GroupE += BuildClaimDataGroup(scope, &claimDataFields_, prepcore::FlatRecordSink(run.ctx.output));
}

void ProfessionalRecordWriters::WriteLineGroups(ProfessionalRunState& run) {
  // The scope holds references into its run, so one made for another run cannot be reused; with
  // none at hand a new one is built.
  if (!claimScope_ || &claimScope_->run != &run) claimScope_.emplace(run);
  RecordScope& scope = *claimScope_;
  // Each record is written as it is built: one that refuses the claim
  // stops the line there.
  const prepcore::FlatRecordSink file(run.ctx.output);
  for (int n = 1; n <= kMaxClaimLines && scope.PositionLine(n); ++n) {
    // Set afresh for every line and handed to both builders in turn, so nothing carries over from
    // the line before.
    LineSwitches switches = SetLineSwitches(scope);
    BuildServiceLineRecords(scope, switches, file);
    BuildLineAttachmentRecords(scope, switches, file);
  }
  // The scope's references and cached answers belong to this claim and end with it.
  claimScope_.reset();
}

void ProfessionalRecordWriters::WriteClaimTrailer(ProfessionalRunState& run) {
  // The trailer is built before the batch count rises, so the builder sees the count without this
  // record.
  run.ctx.output.WriteFlatRecord(BuildClaimTrailer(run));
  ++run.m.Batch.Records;
}

void ProfessionalRecordWriters::WriteBatchTrailer(ProfessionalRunState& run) {
  run.ctx.output.WriteFlatRecord(BuildBatchTrailer(run));
}

void ProfessionalRecordWriters::WriteFileTrailer(ProfessionalRunState& run) {
  run.ctx.output.WriteFlatRecord(BuildSectionTrailer(run));
}

// The caller owns the writer. Pending provider records and the claim scope live inside it, so a
// run needs the same object from start to end.
std::unique_ptr<RecordWriters> MakeRecordWriters() { return std::make_unique<ProfessionalRecordWriters>(); }

}  // namespace profprepare
