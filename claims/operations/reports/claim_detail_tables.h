// What the claim detail report reads beside its dataset: the service lines
// of a claim (line-count option) in the dataset's own database, so archived
// claims count the archive's lines, and the payment history of a paid claim
// in the payment table the claim list hands over.
#pragma once

#include <memory>
#include <string>

#include "claims/operations/reports/claim_detail_rules.h"
#include "platform/reports/data_source.h"

namespace dbaccess {
class TCBDataSet;
class TCBTable;
}

namespace claims::operations::reports {

class ClaimDetailTables {
 public:
  virtual ~ClaimDetailTables() = default;
  // Opened at the report's start when the line-count option is on.
  virtual void OpenLineTable() = 0;
  virtual void CloseLineTable() = 0;
  virtual long LineCount(long claim) = 0;
  virtual bool HasPaymentTable() const = 0;
  virtual ClaimPaymentSums Payments(long claim) = 0;
};

// Over the data layer: the line table ("BCLINES" / "BSLINES", tag
// "L_CLAIM") on databaseName, and the caller's payment table (on tag
// "CY_CLAIM", or nullptr for none).
class ClaimDetailDatabaseTables : public ClaimDetailTables {
 public:
  ClaimDetailDatabaseTables(bool professional, std::string databaseName, dbaccess::TCBTable* paymentTable);
  ~ClaimDetailDatabaseTables() override;

  void OpenLineTable() override;
  void CloseLineTable() override;
  long LineCount(long claim) override;
  bool HasPaymentTable() const override { return payments_ != nullptr; }
  ClaimPaymentSums Payments(long claim) override;

 private:
  bool professional_;
  std::string databaseName_;
  std::unique_ptr<dbaccess::TCBTable> lines_;
  dbaccess::TCBTable* payments_;
};

// The claim list's query dataset as the report's rows.
class ClaimDatasetRows : public platform::reports::DataSource {
 public:
  explicit ClaimDatasetRows(dbaccess::TCBDataSet& dataset) : dataset_(dataset) {}
  bool first() override;
  bool next() override;
  std::string fieldText(std::string_view field) const override;

 private:
  dbaccess::TCBDataSet& dataset_;
};

}  // namespace claims::operations::reports
