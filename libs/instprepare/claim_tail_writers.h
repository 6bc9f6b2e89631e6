// The writers of the records after a claim's lines (70, 71, 80, 81), of an
// attachment's records (74 to 77) and of the trailers (90, 91, 95, 99),
// reading the claim, attachment and provider ID rows of the session. The
// tables' fields are bound once for the run.
#pragma once

#include <memory>

#include "libs/instprepare/attachment_records.h"
#include "libs/instprepare/field_source.h"
#include "libs/instprepare/physician_records.h"
#include "libs/instprepare/record_context.h"
#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/supplemental_tables.h"

namespace instprepare {

class ClaimTailWriters {
 public:
  void Diagnosis(InstitutionalRunState& run);
  void HomeHealth(InstitutionalRunState& run);
  // The claim's provider IDs and names come from the rows the line writers
  // read, pointed at the run's claim.
  void Physicians(InstitutionalRunState& run, const prepcore::SupplementalTables& supplemental);
  void ClaimTrailer(InstitutionalRunState& run);
  void Remarks(InstitutionalRunState& run);
  void AttachmentHeader(InstitutionalRunState& run);
  // Parts 1 to 3: 77 "A", 77 "R", 77 "N".
  void TherapyPlan(InstitutionalRunState& run, int part);
  void Ambulance(InstitutionalRunState& run);
  // Parts 1 and 2: 76 "L", 76 "M".
  void LabsAndMedications(InstitutionalRunState& run, int part);
  void BatchTrailer(InstitutionalRunState& run);
  void FileTrailer(InstitutionalRunState& run);

 private:
  void bind(const InstitutionalRunState& run);
  // Pointed at the run's claim; kept from claim to claim.
  const ClaimRecordContext& claim(InstitutionalRunState& run);
  AttachmentRows attachment(InstitutionalRunState& run);

  std::unique_ptr<ClaimRecordContext> context_;
  DATA4 boundClaims_ = 0;
  prepcore::BoundTable claims_, attachments_, attachmentLines_;
  std::unique_ptr<TableFieldSource> claimRow_, attachmentRow_, attachmentLineRow_;
};

}  // namespace instprepare
