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

// Every field of the current row, so that three payer rows of one table
// can be read side by side.
void snapshotRow(DATA4 data, MapFieldSource& row) {
  row = MapFieldSource();
  for (int j = 1; j <= d4numFields(data); ++j) {
    const FIELD4 f = d4fieldJ(data, j);
    const char* text = f4type(f) == 'M' ? f4memoStr(f) : f4str(f);
    row.Set(f4name(f), text != nullptr ? text : "");
    row.SetWidth(f4name(f), static_cast<int>(f4len(f)));
  }
}

std::string payCard(const InstitutionalRunState& run, const FieldSource& payer) {
  const SessionTable& t = run.tables.Payer;
  if (!t.open) return {};
  char key[64];
  std::snprintf(key, sizeof key, "%-9.9s%-3.3s", payer.Text("CP_PAYID").c_str(), payer.Text("CP_PAYLOB").c_str());
  const prepcore::BoundTable table(run.ctx.session, t.table.data);
  if (!prepcore::SeekFirstLiveRow(t.table.data, key, [&] { return table.Text("PAYUSAGE") != "H"; })) return {};
  return table.Text("PAYCARD");
}

std::vector<TRecrnInfoRecord> claimLevelRecrnRows(const InstitutionalRunState& run) {
  std::vector<TRecrnInfoRecord> rows;
  const SessionTable& t = run.tables.RecRn;
  if (!t.open) return rows;
  const prepcore::BoundTable table(run.ctx.session, t.table.data);
  prepcore::ForEachLiveRow(t.table.data, prepcore::ClaimKeyRight(run.claim.Number), [&] {
    const std::string type = table.Text("RE_TYPE");
    if (type.empty() || type.back() != 'C') return;
    const auto clean = [](const std::string& text) { return common::flatfile::KeepPrintableText(text); };
    rows.push_back({type, static_cast<int>(table.Number("RE_SEQC")), table.Text("RE_SEGID"), table.Text("RE_PWRTC"),
                    table.Text("RE_PWATC"), table.Text("RE_PWIDQ"), table.Text("RE_NTTYP"),
                    clean(table.Text("RE_NRTVA")), clean(table.Text("RE_NRTVB"))});
  });
  return rows;
}

double valueCodeAmount(const InstitutionalRunState& run, std::string_view code) {
  const SessionTable& t = run.tables.Codes;
  if (!t.open) return 0;
  const prepcore::BoundTable table(run.ctx.session, t.table.data);
  double amount = 0;
  bool found = false;
  prepcore::ForEachLiveRow(t.table.data, prepcore::ClaimKeyRight(run.claim.Number) + "V", [&] {
    if (!found && table.Text("CD_CODE") == code) {
      amount = table.Number("CD_AMOUNT");
      found = true;
    }
  });
  return amount;
}

}  // namespace

ClaimRows::ClaimRows(InstitutionalRunState& run) : ctx_(run) {
  if (run.row.IsAttachment) return;
  if (run.tables.Claim.open) {
    claimTable_ = prepcore::BoundTable(run.ctx.session, run.tables.Claim.table.data);
    claim_ = std::make_unique<TableFieldSource>(claimTable_);
    ctx_.claim = claim_.get();
  }
  const DATA4 payers = run.tables.ClaimPayer.open ? run.tables.ClaimPayer.table.data : 0;
  for (std::size_t n = 1; n <= 3 && payers != 0; ++n) {
    if (run.claim.PayerRecNo[n] == 0 || d4go(payers, run.claim.PayerRecNo[n]) != 0) continue;
    snapshotRow(payers, payers_[n]);
    ctx_.payers[n] = &payers_[n];
    ctx_.payCard[n] = payCard(run, payers_[n]);
  }
  ctx_.valueCodeAmount = [&run](std::string_view code) { return valueCodeAmount(run, code); };
  ctx_.recrnTableOpen = run.tables.RecRn.open;
  ctx_.recrn = claimLevelRecrnRows(run);
}

void InstitutionalRecordWriters::WriteFileHeader(InstitutionalRunState& run) {
  WriteFileHeaderRecord(ClaimRecordContext(run));
}

void InstitutionalRecordWriters::WriteBatchHeader(InstitutionalRunState& run) {
  const ClaimRows rows(run);
  WriteProviderBatchHeaderRecord(rows.Context());
}

void InstitutionalRecordWriters::WritePatientRecords(InstitutionalRunState& run) {
  rows_ = std::make_unique<ClaimRows>(run);
  const ClaimRecordContext& ctx = rows_->Context();
  if (ctx.claim == nullptr) return;
  WritePatientRecord(ctx);
  WriteEmployerRecords(ctx);
  WriteStateFormLocatorRecord(ctx);
  WritePatientNameRecord(ctx);
  WriteSupplementalInfoRecords(ctx);
}

const ClaimRecordContext& InstitutionalRecordWriters::claimContext(InstitutionalRunState& run) {
  if (rows_ == nullptr) rows_ = std::make_unique<ClaimRows>(run);
  return rows_->Context();
}

void InstitutionalRecordWriters::WritePayerRecords(InstitutionalRunState& run) {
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
