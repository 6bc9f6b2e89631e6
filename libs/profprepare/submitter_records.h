// The records that open a submitter section: AA0 and, for ANSI output, the
// contact records AA101 and AA102. Built from plain values so that the
// receiver rules can be followed case by case.
#pragma once

#include <string>
#include <vector>

#include "libs/prepcore/flat_file_writer.h"
#include "libs/prepcore/payer_id_map.h"
#include "libs/prepcore/prepare_options.h"
#include "libs/prepcore/program_version.h"
#include "libs/prepcore/submitter_info.h"
#include "libs/profprepare/claim_data.h"

namespace profprepare {

struct SubmitterSectionInput {
  prepcore::TSubmitterInfoRecord* Submitter = nullptr;  // its Vendor may change
  prepcore::PrepareOptions* Options = nullptr;          // the delimiters may change
  const prepcore::TCommInfoRecord* Comm = nullptr;
  const prepcore::PayerIdMap* PayerIds = nullptr;
  std::string Code, DefaultCode, Lob, ClaimPayerId;
  TPayerInfoRecord Payer;
  std::string ProviderLocal2;
  int SerialNumber = 1;
  double RunDateTime = 0;
  std::string ProductVersion;
  bool TestRun = false;
  bool AnsiOutput = false;
  bool DentalIsaMark = false;
  prepcore::MainProgramVersion ProgramVersion;
};

struct SubmitterSectionRecords {
  std::vector<prepcore::FlatRecord> Records;
  std::string SubmitterId;        // padded to 16
  std::string ReceiverId;         // padded to 16
  std::string BatchReceiverId;    // unpadded, for the batch record
};

SubmitterSectionRecords BuildSubmitterRecords(SubmitterSectionInput& input);

}  // namespace profprepare
