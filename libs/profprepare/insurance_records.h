// The insurance group of one payer sequence of a claim: DA0 (payer and
// insured), DA1 (payer address and the earlier payer's amounts), DA2
// (insured and employer), DAM (the payer's reference identifiers, ANSI
// output), then, for payers 01 and 02 of an ANSI claim with coordination of
// benefits, the adjustment records DC0-DC2.
#pragma once

#include <string>
#include <vector>

#include "libs/prepcore/flat_file_writer.h"
#include "libs/prepcore/payer_id_map.h"
#include "libs/prepcore/prepare_options.h"
#include "libs/prepcore/receiver_value_rules.h"
#include "libs/profprepare/claim_data.h"
#include "libs/profprepare/row_fields.h"
#include "libs/profprepare/scope_answers.h"

namespace profprepare {

struct PayerGroupInput {
  const RowFields* Header = nullptr;  // the claim's BSCLAIM row
  const RowFields* PayerRow = nullptr;  // the payer's BSCPAYER row
  // Its identifier lists lose the contract entries, its writer values and
  // the earlier payers' lists gain what these records derive.
  PreparedClaim* Claim = nullptr;
  const prepcore::PrepareOptions* Options = nullptr;
  const prepcore::PayerIdMap* PayerIds = nullptr;
  prepcore::ReceiverValueCache* ReceiverValues = nullptr;  // the run's picks; none: picked each time
  // The run's kept answers: the option lists' for Lob and ClaimPayerId (in
  // use for them) and the code lists'; none: each list is read.
  ScopeAnswers* Answers = nullptr;
  std::string Code, Lob, ClaimPayerId, Pcn;
  std::string VersionNational;  // the submitter's
  bool AnsiOutput = false;
  int Ordinal = 0;
  int Payer = 1;  // the payer sequence, 1 to 3
  bool Da2Switch = true;  // the claim's LOB entry includes DA2
};

struct PayerGroupRecords {
  std::vector<prepcore::FlatRecord> Records;  // in file order
  int CountedRecords = 0;                     // DA0 to DAM; the DC records count nowhere
  double PaidAmount = 0;                      // what DA1 reports as paid
};

PayerGroupRecords BuildPayerGroup(const PayerGroupInput& input);

}  // namespace profprepare
