/*
 * Gathers the table rows of one claim into a context and passes it to the functions that write the
 * records. WritePatientRecords loads the claim; the payer, claim data and revenue line writers
 * that follow reuse what it loaded, so it has to come first for every claim. The file header needs
 * only the run, and the batch header loads rows of its own. The bound tables and the line tables
 * are shared by these steps and outlive a single claim.
 */
#include "libs/instprepare/institutional_record_writers.h"

#include <cstdio>

#include "common/flatfile/text_fields.h"
#include "common/text_util.h"
#include "libs/instprepare/batch_header_records.h"
#include "libs/instprepare/claim_data_records.h"
#include "libs/instprepare/file_header_records.h"
#include "libs/instprepare/patient_records.h"
#include "libs/instprepare/payer_records.h"
#include "libs/instprepare/revenue_line_records.h"
#include "libs/prepcore/keyed_rows.h"

namespace instprepare {

namespace {

// Returns the card text of a payer, or an empty text when the table is closed or no usable row
// exists. For ID "12345" and LOB "MCA" the key is "12345    MCA".
std::string payCard(const InstitutionalRunState& run, const prepcore::BoundTable& table, const PayerFields& payer) {
  const SessionTable& t = run.tables.Payer;
  if (!t.open) return {};
  // The payer ID in nine characters, then the LOB in three, built in place.
  std::string key(12, ' ');
  const std::string_view id = payer.TextView<"CP_PAYID">().substr(0, 9);
  key.replace(0, id.size(), id);
  const std::string_view lob = payer.TextView<"CP_PAYLOB">().substr(0, 3);
  key.replace(9, lob.size(), lob);
  const auto usable = [&] { return table.Text("PAYUSAGE") != "H"; };
  // The claim's load found this key's row a moment ago.
  const LoadedClaim& c = run.claim;
  // The remembered record number saves a seek, but it counts only if the key is the same and the
  // row is still live and usable. Otherwise the seek below decides.
  if (c.PayerTableRecNo != 0 && key == c.PayerTableKey && prepcore::GoToRow(t.table.data, c.PayerTableRecNo) == 0 &&
      d4deleted(t.table.data) == 0 && usable())
    return table.Text("PAYCARD");
  if (!prepcore::SeekFirstLiveRow(t.table.data, key, usable)) return {};
  return table.Text("PAYCARD");
}

// The claim-level rows (type ending in "C") of the rows the line writers read.
std::vector<TRecrnInfoRecord> claimLevelRecrnRows(const InstitutionalRunState& run, ClaimLineTables& lines) {
  std::vector<TRecrnInfoRecord> rows;
  if (!run.tables.RecRn.open) return rows;
  const auto clean = [](const std::string& text) { return common::flatfile::KeepPrintableText(text); };
  for (const prepcore::SupplementalTables::ReferenceRow& row : lines.Supplemental(run).ClaimReferenceRows()) {
    const prepcore::TRecrnInfoRecord& r = row.record;
    // The empty test must come first, since back() on an empty string is undefined.
    if (r.Type.empty() || r.Type.back() != 'C') continue;
    rows.push_back({r.Type, r.Sequence, r.SegmentId, r.ReportTypeCode, r.TransmissionCode, r.Identification,
                    r.NoteType, clean(row.storedNarrativeA), clean(row.storedNarrativeB)});
  }
  return rows;
}

// The claim's value codes and amounts in tag order.
std::vector<std::pair<std::string, double>> valueCodes(const InstitutionalRunState& run,
                                                       const prepcore::BoundTable& table) {
  std::vector<std::pair<std::string, double>> rows;
  const SessionTable& t = run.tables.Codes;
  if (!t.open) return rows;
  prepcore::ForEachLiveRow(t.table.data, prepcore::ClaimKeyRight(run.claim.Number) + "V",
                           [&] { rows.emplace_back(table.Text("CD_CODE"), table.Number("CD_AMOUNT")); });
  return rows;
}

}  // namespace

void ClaimRowTables::Bind(const InstitutionalRunState& run) {
  const SessionTables& t = run.tables;
  const CODE4 s = run.ctx.session;
  const auto data = [](const SessionTable& table) { return table.open ? table.table.data : DATA4{0}; };
  const auto bind = [&](prepcore::BoundTable& bound, DATA4& boundTo, const SessionTable& table) {
    // Fields are bound again only when the table handle has changed. A closed table has handle 0
    // and never takes this shortcut.
    if (boundTo == data(table) && boundTo != 0) return;
    boundTo = data(table);
    bound = prepcore::BoundTable(s, boundTo);
  };
  bind(claim, boundTo_[0], t.Claim);
  bind(payer, boundTo_[1], t.Payer);
  bind(codes, boundTo_[2], t.Codes);
  if (boundTo_[3] != data(t.ClaimPayer) || boundTo_[3] == 0) {
    boundTo_[3] = data(t.ClaimPayer);
    payers = RowLayout(boundTo_[3]);
  }
}

ClaimRows::ClaimRows(InstitutionalRunState& run, ClaimRowTables& tables, ClaimLineTables& lines)
    : lines_(lines), ctx_(run) {
  Load(tables);
}

// Clears what the previous claim left before anything can return early, because the object is
// reused and old pointers or rows would otherwise pass for this claim's. The context points into
// members and its lambda captures this, so the object must not be copied or moved.
void ClaimRows::Load(ClaimRowTables& tables) {
  InstitutionalRunState& run = ctx_.run;
  ctx_.claim = nullptr;
  ctx_.payers = {};
  for (std::string& card : ctx_.payCard) card.clear();
  ctx_.valueCodeAmount = nullptr;
  ctx_.recrnTableOpen = false;
  ctx_.recrn.clear();
  valueCodes_.reset();
  // An attachment row leaves the context without a claim, which WritePatientRecords takes as a
  // sign to write nothing.
  if (run.row.IsAttachment) return;
  tables.Bind(run);
  if (run.tables.Claim.open) {
    claim_ = std::make_unique<TableFieldSource>(tables.claim);
    ctx_.claim = claim_.get();
  }
  const DATA4 payers = run.tables.ClaimPayer.open ? run.tables.ClaimPayer.table.data : 0;
  // Slots run from 1 to 3 to match the payer numbers. A payer with no record number, or whose row
  // cannot be reached, keeps its null pointer.
  for (std::size_t n = 1; n <= 3 && payers != 0; ++n) {
    // The submission payer's row is mostly where the load left the table.
    if (run.claim.PayerRecNo[n] == 0 || prepcore::GoToRow(payers, run.claim.PayerRecNo[n]) != 0) continue;
    // Taken while the table stands on this payer's row, before the next pass moves it.
    payers_[n].Take(tables.payers);
    ctx_.payers[n] = &payers_[n];
    ctx_.payCard[n] = payCard(run, tables.payer, PayerFieldsOf(payers_[n], static_cast<int>(n)));
  }
  codes_ = &tables.codes;
  // The first row of the code counts; the rows are read once for the claim.
  ctx_.valueCodeAmount = [this](std::string_view code) {
    // An unknown code gives 0.0, the same as a code stored with a zero amount. If the line tables
    // supply a list, even an empty one, it is final and the table is not read here.
    const InstitutionalRunState& state = ctx_.run;
    // The claim's code rows are read once for the claim data records too.
    if (const std::vector<ClaimCodeRow>* rows = lines_.CodesOfKeyType(state, 'V')) {
      for (const ClaimCodeRow& row : *rows)
        if (row.code == code) return row.amount;
      return 0.0;
    }
    // The claim number is checked as well, so rows cached for one claim cannot answer for another.
    if (!valueCodes_ || valueCodesOf_ != state.claim.Number) {
      valueCodes_ = valueCodes(state, *codes_);
      valueCodesOf_ = state.claim.Number;
    }
    for (const auto& [own, amount] : *valueCodes_)
      if (own == code) return amount;
    return 0.0;
  };
  // Kept beside the rows so that a closed table can be told from an open one with no matching
  // rows.
  ctx_.recrnTableOpen = run.tables.RecRn.open;
  ctx_.recrn = claimLevelRecrnRows(run, lines_);
}

void InstitutionalRecordWriters::WriteFileHeader(InstitutionalRunState& run) {
  WriteFileHeaderRecord(ClaimRecordContext(run));
}

// Uses a temporary ClaimRows, so the rows kept for the claim writers in rows_ are not replaced.
void InstitutionalRecordWriters::WriteBatchHeader(InstitutionalRunState& run) {
  lines_.NewClaim();
  const ClaimRows rows(run, tables_, lines_);
  WriteProviderBatchHeaderRecord(rows.Context());
}

void InstitutionalRecordWriters::WritePatientRecords(InstitutionalRunState& run) {
  // The rows of the run's previous claim keep their storage for this one.
  lines_.NewClaim();
  // Storage is reused only for the same run object, because the context is tied to the run it was
  // built with.
  if (rows_ != nullptr && &rows_->Context().run == &run) rows_->Load(tables_);
  else rows_ = std::make_unique<ClaimRows>(run, tables_, lines_);
  const ClaimRecordContext& ctx = rows_->Context();
  if (ctx.claim == nullptr) return;
  instprepare::WritePatientRecords(ctx);
}

// Does not reload existing rows: without a preceding WritePatientRecords it would return the
// previous claim's context.
const ClaimRecordContext& InstitutionalRecordWriters::claimContext(InstitutionalRunState& run) {
  if (rows_ == nullptr) rows_ = std::make_unique<ClaimRows>(run, tables_, lines_);
  return rows_->Context();
}

void InstitutionalRecordWriters::WritePayerRecords(InstitutionalRunState& run) {
  // The qualifier is needed, as the plain name would find this method and not the free function.
  instprepare::WritePayerRecords(claimContext(run));
}

void InstitutionalRecordWriters::WriteClaimDataRecords(InstitutionalRunState& run) {
  instprepare::WriteClaimDataRecords(claimContext(run), lines_.For(run));
}

void InstitutionalRecordWriters::WriteAccommodationRecords(InstitutionalRunState& run) {
  instprepare::WriteAccommodationRecords(claimContext(run), lines_.For(run));
}

void InstitutionalRecordWriters::WriteAncillaryRecords(InstitutionalRunState& run) {
  instprepare::WriteAncillaryRecords(claimContext(run), lines_.For(run));
}

void InstitutionalRecordWriters::WriteOutpatientRecords(InstitutionalRunState& run) {
  instprepare::WriteOutpatientRecords(claimContext(run), lines_.For(run));
}

}  // namespace instprepare
