/*
 * Joins the session's open tables to the functions that write a claim's closing records, an
 * attachment's records and the trailers. Each public method goes through claim(), which binds the
 * tables if needed and points one kept context at the current row. Attachment methods also take
 * row access from attachment(), which shares the same binding.
 */
#include "libs/instprepare/claim_tail_writers.h"

#include "libs/instprepare/diagnosis_records.h"
#include "libs/instprepare/provider_id_rules.h"
#include "libs/instprepare/trailer_records.h"

namespace instprepare {

namespace {

DATA4 dataOf(const SessionTable& t) { return t.open ? t.table.data : 0; }

}  // namespace

void ClaimTailWriters::bind(const InstitutionalRunState& run) {
  const SessionTables& t = run.tables;
  // The pointer test matters on the first call: with the claim table closed both handles are 0 and
  // would look already bound, leaving the row sources null.
  if (boundClaims_ == dataOf(t.Claim) && claimRow_ != nullptr) return;
  const CODE4 session = run.ctx.session;
  boundClaims_ = dataOf(t.Claim);
  claims_ = prepcore::BoundTable(session, dataOf(t.Claim));
  attachments_ = prepcore::BoundTable(session, dataOf(t.MedicalAttachment));
  attachmentLines_ = prepcore::BoundTable(session, dataOf(t.MedicalAttachmentLines));
  claimRow_ = std::make_unique<TableFieldSource>(claims_);
  attachmentRow_ = std::make_unique<TableFieldSource>(attachments_);
  attachmentLineRow_ = std::make_unique<TableFieldSource>(attachmentLines_);
}

const ClaimRecordContext& ClaimTailWriters::claim(InstitutionalRunState& run) {
  bind(run);
  if (context_ == nullptr || &context_->run != &run) context_ = std::make_unique<ClaimRecordContext>(run);
  // Set on every call because the kept context serves claims and attachments in turn. It is null
  // for an attachment row or a closed claim table, and the diagnosis, home health and physician
  // records are then skipped.
  context_->claim = !run.row.IsAttachment && claims_.IsOpen() ? claimRow_.get() : nullptr;
  return *context_;
}

AttachmentRows ClaimTailWriters::attachment(InstitutionalRunState& run) {
  bind(run);
  AttachmentRows rows;
  rows.header = attachmentRow_.get();
  // Moves the line table to the record and hands out the one shared source, so a line must be read
  // before the next is asked for. A closed table or a failed d4go gives null.
  rows.line = [this](long recNo) -> const FieldSource* {
    const DATA4 lines = attachmentLines_.data();
    return lines != 0 && d4go(lines, recNo) == 0 ? attachmentLineRow_.get() : nullptr;
  };
  return rows;
}

void ClaimTailWriters::Diagnosis(InstitutionalRunState& run) {
  if (const ClaimRecordContext& ctx = claim(run); ctx.claim != nullptr) WriteDiagnosisRecords(ctx);
}

void ClaimTailWriters::HomeHealth(InstitutionalRunState& run) {
  if (const ClaimRecordContext& ctx = claim(run); ctx.claim != nullptr) WriteHomeHealthRecord(ctx);
}

void ClaimTailWriters::Physicians(InstitutionalRunState& run, const prepcore::SupplementalTables& supplemental) {
  const ClaimRecordContext& ctx = claim(run);
  if (ctx.claim == nullptr) return;
  PhysicianSources sources;
  sources.recIdTableOpen = supplemental.HasIds();
  supplemental.LoadClaimRecIdRows(sources.claimIds, 'C');
  // Captures the tables by reference, so the lookup is good only during this call.
  sources.name = [&](std::string_view type, int sequence, prepcore::TRecNameInfoLiteRecord& name) {
    return FindSupplementalName(supplemental, type, sequence, name);
  };
  WritePhysicianRecord(ctx, sources);
}

// No claim test here: the context is passed on even when its claim pointer is null.
void ClaimTailWriters::ClaimTrailer(InstitutionalRunState& run) { WriteClaimTrailerRecord(claim(run)); }
void ClaimTailWriters::Remarks(InstitutionalRunState& run) { WriteRemarksRecord(claim(run)); }

void ClaimTailWriters::AttachmentHeader(InstitutionalRunState& run) {
  // Both helpers bind for themselves, so the order in which these arguments are evaluated does not
  // matter.
  WriteAttachmentHeaderRecord(claim(run), attachment(run), run.claim.AttachmentKind);
}

void ClaimTailWriters::TherapyPlan(InstitutionalRunState& run, int part) {
  const ClaimRecordContext& ctx = claim(run);
  const AttachmentRows rows = attachment(run);
  if (part == 1) WriteTherapyPlanHeaderRecord(ctx, rows);
  else if (part == 2) WriteTherapyPlanRecord(ctx, rows, run.claim.AttachmentKind);
  else WriteTherapyNarratives(ctx, rows);
}

void ClaimTailWriters::Ambulance(InstitutionalRunState& run) { WriteAmbulanceRecords(claim(run), attachment(run)); }

void ClaimTailWriters::LabsAndMedications(InstitutionalRunState& run, int part) {
  // Only part 1 gives lab records; any other number falls through to medications.
  if (part == 1) WriteLabRecords(claim(run), attachment(run));
  else WriteMedicationRecords(claim(run), attachment(run));
}

void ClaimTailWriters::BatchTrailer(InstitutionalRunState& run) { WriteBatchTrailerRecord(claim(run)); }
void ClaimTailWriters::FileTrailer(InstitutionalRunState& run) { WriteFileGroupTrailerRecord(claim(run)); }

}  // namespace instprepare
