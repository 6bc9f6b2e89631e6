#include "libs/instprepare/claim_tail_writers.h"

#include "common/npi_check.h"
#include "libs/instprepare/diagnosis_records.h"
#include "libs/instprepare/provider_id_rules.h"
#include "libs/instprepare/trailer_records.h"
#include "libs/prepcore/keyed_rows.h"

namespace instprepare {

namespace {

DATA4 dataOf(const SessionTable& t) { return t.open ? t.table.data : 0; }

}  // namespace

void ClaimTailWriters::bind(const InstitutionalRunState& run) {
  const SessionTables& t = run.tables;
  if (boundClaims_ == dataOf(t.Claim) && claimRow_ != nullptr) return;
  const CODE4 session = run.ctx.session;
  boundClaims_ = dataOf(t.Claim);
  claims_ = prepcore::BoundTable(session, dataOf(t.Claim));
  attachments_ = prepcore::BoundTable(session, dataOf(t.MedicalAttachment));
  attachmentLines_ = prepcore::BoundTable(session, dataOf(t.MedicalAttachmentLines));
  recIds_ = prepcore::BoundTable(session, dataOf(t.RecId));
  claimRow_ = std::make_unique<TableFieldSource>(claims_);
  attachmentRow_ = std::make_unique<TableFieldSource>(attachments_);
  attachmentLineRow_ = std::make_unique<TableFieldSource>(attachmentLines_);
  supplemental_ = prepcore::SupplementalTables(session, dataOf(t.RecNm), dataOf(t.RecId), dataOf(t.RecRn));
}

ClaimRecordContext ClaimTailWriters::claim(InstitutionalRunState& run) {
  bind(run);
  ClaimRecordContext ctx(run);
  if (!run.row.IsAttachment && claims_.IsOpen()) ctx.claim = claimRow_.get();
  return ctx;
}

AttachmentRows ClaimTailWriters::attachment(InstitutionalRunState& run) {
  bind(run);
  AttachmentRows rows;
  rows.header = attachmentRow_.get();
  rows.line = [this](long recNo) -> const FieldSource* {
    const DATA4 lines = attachmentLines_.data();
    return lines != 0 && d4go(lines, recNo) == 0 ? attachmentLineRow_.get() : nullptr;
  };
  return rows;
}

void ClaimTailWriters::Diagnosis(InstitutionalRunState& run) {
  if (const ClaimRecordContext ctx = claim(run); ctx.claim != nullptr) WriteDiagnosisRecords(ctx);
}

void ClaimTailWriters::HomeHealth(InstitutionalRunState& run) {
  if (const ClaimRecordContext ctx = claim(run); ctx.claim != nullptr) WriteHomeHealthRecord(ctx);
}

void ClaimTailWriters::Physicians(InstitutionalRunState& run) {
  const ClaimRecordContext ctx = claim(run);
  if (ctx.claim == nullptr) return;
  PhysicianSources sources;
  sources.recIdTableOpen = recIds_.IsOpen();
  prepcore::ForEachLiveRow(recIds_.data(), prepcore::ClaimKeyRight(run.claim.Number), [&] {
    const std::string type = recIds_.Text("ID_TYPE");
    if (type.size() < 4 || type[3] != 'C') return;
    const std::string qualifier = recIds_.Text("ID_IDTP"), id = recIds_.Text("ID_ID");
    if (qualifier == "XX" && !common::IsValidNPI(id)) return;
    sources.claimIds.push_back(
        {type, static_cast<int>(recIds_.Whole("ID_SEQC")), id, qualifier, recIds_.Text("ID_PAYID")});
  });
  // Set once: the claim's names are looked up for each physician.
  supplemental_.SetClaim(run.claim.Number);
  sources.name = [&](std::string_view type, int sequence, prepcore::TRecNameInfoLiteRecord& name) {
    return FindSupplementalName(supplemental_, type, sequence, name);
  };
  WritePhysicianRecord(ctx, sources);
}

void ClaimTailWriters::ClaimTrailer(InstitutionalRunState& run) { WriteClaimTrailerRecord(claim(run)); }
void ClaimTailWriters::Remarks(InstitutionalRunState& run) { WriteRemarksRecord(claim(run)); }

void ClaimTailWriters::AttachmentHeader(InstitutionalRunState& run) {
  WriteAttachmentHeaderRecord(claim(run), attachment(run), run.claim.AttachmentKind);
}

void ClaimTailWriters::TherapyPlan(InstitutionalRunState& run, int part) {
  const ClaimRecordContext ctx = claim(run);
  const AttachmentRows rows = attachment(run);
  if (part == 1) WriteTherapyPlanHeaderRecord(ctx, rows);
  else if (part == 2) WriteTherapyPlanRecord(ctx, rows, run.claim.AttachmentKind);
  else WriteTherapyNarratives(ctx, rows);
}

void ClaimTailWriters::Ambulance(InstitutionalRunState& run) { WriteAmbulanceRecords(claim(run), attachment(run)); }

void ClaimTailWriters::LabsAndMedications(InstitutionalRunState& run, int part) {
  if (part == 1) WriteLabRecords(claim(run), attachment(run));
  else WriteMedicationRecords(claim(run), attachment(run));
}

void ClaimTailWriters::BatchTrailer(InstitutionalRunState& run) { WriteBatchTrailerRecord(claim(run)); }
void ClaimTailWriters::FileTrailer(InstitutionalRunState& run) { WriteFileGroupTrailerRecord(claim(run)); }

}  // namespace instprepare
