// The state of one professional prepare run that the record writers read
// and feed: options, submitter and communication records, intermediary
// codes, the numbers and counters of the file, and the row in hand.
#pragma once

#include <cstdint>
#include <string>

#include "common/dated_rules.h"
#include "libs/prepcore/npi_control.h"
#include "libs/prepcore/payer_id_map.h"
#include "libs/prepcore/prepare_lob_list.h"
#include "libs/prepcore/prepare_options.h"
#include "libs/prepcore/run_context.h"
#include "libs/prepcore/submitter_info.h"
#include "libs/profprepare/attachment_data.h"
#include "libs/profprepare/claim_data.h"
#include "libs/profprepare/claim_tables.h"
#include "libs/profprepare/professional_options.h"
#include "libs/profprepare/scope_answers.h"
#include "libs/profprepare/scope_fields.h"

namespace profprepare {

struct ClaimCounters {
  std::int32_t GroupC = 0, GroupD = 0, GroupE = 0, GroupF = 0, GroupG = 0, GroupH = 0;
  std::int32_t RecordTotal = 0;
  std::int32_t ServiceLines = 0;
  double TotalCharges = 0;
  double AmountPaid = 0;
  // Fed by the insurance and line records as they are written.
  double PayersPaid = 0;
  double LineDiscountC = 0, LineDiscountO = 0, LineAllowed = 0, LineDeductible = 0, LineCoinsurance = 0,
         PurchasedService = 0;
};

struct BatchCounters {
  std::int32_t Number = 0;
  std::string TaxId;
  std::int32_t ServiceLines = 0, Records = 0, Claims = 0;
  double TotalCharges = 0;
};

struct SectionCounters {
  std::int32_t ServiceLines = 0, Records = 0, Claims = 0, Batches = 0;
  double TotalCharges = 0;
};

// The row of the process table in hand.
struct ProcessRowValues {
  std::string Sort, Lob, Payer, BillingProvider, Pcn;
  std::int32_t BillingSequence = 0;
  double Claim = 0;
  bool Dental = false;
  std::string ClaimFormatCode;  // "200" dental, "100" otherwise
  int LobIndex = -1;
};

// What a refused row must find again, but the submitter record: that
// changes only when the submitter row is read again, and is kept apart.
struct MutableRowState {
  bool FirstClaimPending = true, SectionOpen = false, BatchOpen = false;
  std::int32_t BatchNumber = 0, SectionBreakCount = 0, BatchBreakCount = 0, RunClaimCount = 0;
  bool FirstSerialReported = false;
  ClaimCounters Claim;
  BatchCounters Batch;
  SectionCounters Section;
  std::string ClaimIntermediaryCode = "     ";
  // What the section's submitter record holds for its batch and trailer records.
  std::string SectionSubmitterId, SectionReceiverId, SectionBatchReceiverId, SectionLob;
  // What the batch header holds for the rest of the batch.
  std::string BatchEmcId, BatchEmcQualifier, BatchType, BatchId, BatchTaxIdType, BatchLob;
  bool DentalIsaMark = false;
  prepcore::MandatedNpiControl Npi;
  // The previous written claim's values for the break rules.
  std::string PrevVersionKey, PrevSort, PrevLob, PrevPayer, PrevProvider, PrevFormat;
  std::int32_t PrevSequence = 0;
};

struct MutableRunState : MutableRowState {
  prepcore::TSubmitterInfoRecord CurrentSubmitter;
};

struct ProfessionalRunState {
  explicit ProfessionalRunState(prepcore::PrepareRunContext& context)
      : ctx(context), options(ProfessionalOptionTables()) {}

  prepcore::PrepareRunContext& ctx;
  bool AnsiOutput = false;
  prepcore::PrepareOptions options;
  ProfessionalIniSettings ini;
  common::TMandatedNPIControlList npiRules;
  common::TPrepare5010ControlList versionRules;
  prepcore::PrepareLobList lobs;
  prepcore::SubmitterTable submitters;
  prepcore::CommTable comms;
  prepcore::TSubmitterInfoRecord DefaultSubmitter;
  prepcore::TCommInfoRecord Comm;
  std::string DefaultIntermediaryCode = "     ";
  MainProgramVersion ProgramVersion;
  AttachmentTriggers Triggers;
  prepcore::PayerIdMap PayerIds;
  ProcessRowValues row;
  MutableRunState m;
  ClaimTables tables;
  // The fields of the claim, line and extension tables the writers read.
  ScopeFields scopeFields;
  // What the writers' scopes look up again for each claim of a LOB and payer.
  ScopeAnswers scopeAnswers;
  // The procedure code tables, the site's own first.
  prepcore::BoundTable ProcedureCodes, LocalProcedureCodes;
  // The in-memory claim, made once for the run.
  PreparedClaim claim;
  // The attachment parts the line attachment records read, kept from line
  // to line: a part is read again into its own storage.
  TAttachmentData lineAttachments;

  void AddClaimToBatchTotals();
  void AddBatchToFileTotals();
};

}  // namespace profprepare
