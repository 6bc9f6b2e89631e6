// The records that open a provider batch: BA0, BA1 (left out for some
// receivers) and, for ANSI output, BA2. Built from plain values.
#pragma once

#include <string>
#include <vector>

#include "libs/prepcore/flat_file_writer.h"
#include "libs/prepcore/npi_control.h"
#include "libs/prepcore/prepare_options.h"
#include "libs/prepcore/submitter_info.h"
#include "libs/profprepare/claim_data.h"

namespace profprepare {

struct BatchInput {
  const TProviderInfoRecord* Provider = nullptr;
  ProviderIdSlots* Slots = nullptr;  // masking and the tax ID rule change them for the claim
  const prepcore::TSubmitterInfoRecord* Submitter = nullptr;
  const prepcore::TCommInfoRecord* Comm = nullptr;
  const prepcore::PrepareOptions* Options = nullptr;
  const prepcore::NpiReportingSwitches* Switches = nullptr;
  std::string Code, DefaultCode, Lob, ClaimPayerId, PayerLocal1;
  std::string SectionSubmitterId;  // padded, as AA0 wrote it
  std::string SectionReceiverId;   // unpadded, for the group receiver code
  std::string ClaimTaxId, ClaimTaxIdType, ClaimBillType, ClaimFormatCode;
  int BatchNumber = 1;  // the run counts the batches
  int SerialNumber = 1;
  bool AnsiOutput = false;
};

struct BatchRecords {
  std::vector<prepcore::FlatRecord> Records;
  bool ProviderAddressWritten = false;  // BA1
  int BatchNumber = 0;
  std::string EmcId, EmcQualifier, BatchType, BatchId, TaxId, TaxIdType;
};

BatchRecords BuildBatchRecords(BatchInput& input);

}  // namespace profprepare
