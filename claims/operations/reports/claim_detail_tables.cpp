/*
 * Reads a claim's service lines and payment history for the detail report and presents the claim
 * list's dataset as report rows. The line table is opened and owned here and has to be open before
 * lines can be counted; the payment table belongs to the caller, who opens and closes it. A table
 * that is absent or closed yields zeros instead of an error.
 */
#include "claims/operations/reports/claim_detail_tables.h"

#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/cb_dataset.h"

namespace claims::operations::reports {

ClaimDetailDatabaseTables::ClaimDetailDatabaseTables(bool professional, std::string databaseName,
                                                     dbaccess::TCBTable* paymentTable)
    : professional_(professional), databaseName_(std::move(databaseName)), payments_(paymentTable) {}

ClaimDetailDatabaseTables::~ClaimDetailDatabaseTables() {
  try {
    CloseLineTable();
  } catch (...) {
    // Closing is best effort at destruction.
  }
}

void ClaimDetailDatabaseTables::OpenLineTable() {
  CloseLineTable();
  auto t = std::make_unique<dbaccess::TCBTable>();
  t->DataBaseName = databaseName_;
  t->SetFileAlias(professional_ ? "BSLINES" : "BCLINES");
  t->Open();
  t->SetTag("L_CLAIM");
  t->GoTop();
  // Handed over only after opening, tag and positioning have succeeded, so an exception above
  // leaves lines_ empty.
  lines_ = std::move(t);
}

void ClaimDetailDatabaseTables::CloseLineTable() {
  if (lines_ && lines_->IsOpen()) lines_->Close();
  lines_.reset();
}

long ClaimDetailDatabaseTables::LineCount(long claim) {
  if (!lines_ || !lines_->IsOpen()) return 0;
  long count = 0;
  if (!lines_->Seek(std::to_string(claim))) return 0;
  // Relies on the tag keeping a claim's lines together: the first line of another claim ends the
  // count.
  while (!lines_->Eof() && lines_->ValidRecord() && lines_->FieldAsInteger("CLAIM") == claim) {
    ++count;
    lines_->Skip(1);
  }
  return count;
}

ClaimPaymentSums ClaimDetailDatabaseTables::Payments(long claim) {
  ClaimPaymentSums sums;
  if (!payments_ || !payments_->IsOpen()) return sums;
  const std::string key = std::to_string(claim);
  // The same key at both ends limits the walk to this claim's rows; the scope stays set until the
  // next call replaces it.
  payments_->SetScope(key, key);
  for (payments_->GoTop(); !payments_->OutOfScope() && payments_->ValidRecord(); payments_->Skip(1)) {
    // Professional claim-level rows (CY_LINE 0) are left out: the summary
    // adds the line-level payments.
    if (professional_ && payments_->FieldAsInteger("CY_LINE") <= 0) continue;
    sums.paid += payments_->FieldAsFloat("CY_PAYAMT");
    sums.deductible += payments_->FieldAsFloat("CY_DEDUCT");
    sums.coinsurance += payments_->FieldAsFloat("CY_COINS");
    if (professional_) {
      sums.disallowed += payments_->FieldAsFloat("CY_DISAMT");
      sums.disallowedUnits += payments_->FieldAsFloat("CY_DISUNIT");
    } else {
      sums.contractual += payments_->FieldAsFloat("CY_CONTR");
      sums.nonCovered += payments_->FieldAsFloat("CY_NONCOV");
      sums.disallowed += payments_->FieldAsFloat("CY_DISALOW");
    }
  }
  return sums;
}

bool ClaimDatasetRows::first() {
  dataset_.GoTop();
  // Checked after moving to the top, so an empty dataset reports no row.
  return !dataset_.Eof() && dataset_.IsValidRecord();
}

bool ClaimDatasetRows::next() {
  dataset_.Next();
  return !dataset_.Eof() && dataset_.IsValidRecord();
}

std::string ClaimDatasetRows::fieldText(std::string_view field) const {
  return dataset_.FieldAsString(std::string(field));
}

}  // namespace claims::operations::reports
