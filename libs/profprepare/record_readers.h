// The lookups the claim load makes for the records: the billing provider
// (BSPROV on P_RECSEQ), the claim's payer (PAYER on BY_IDLOB), the choice
// of the submission payer, the physician table (UPIN on BYUPIN) and the
// other payers' adjudication data. Every read passes deleted rows over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/prepare_records.h"
#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/other_payer_lists.h"
#include "libs/profprepare/claim_data.h"

namespace profprepare {

// The billing provider row of the record sequence: the first live row of
// the key. IdQualifier falls back to the LOB's default qualifier.
bool ReadProviderInfo(const prepcore::BoundTable& providers, std::int32_t recordSequence, std::string_view lob,
                      std::string_view intermediaryCode, bool zeroFillZip, TProviderInfoRecord& info);

// The first live payer row of the ID and LOB whose usage is not "U".
bool ReadPayerInfo(const prepcore::BoundTable& payers, std::string_view payerId, std::string_view lob,
                   TPayerInfoRecord& info);

bool ReadUpinInfo(const prepcore::BoundTable& upin, std::string_view id, TUPINSelection& info);

// With the claim payer row of the slot current: it becomes the submission
// payer, its source and edit codes replace the payer table's, and the
// request's payer name becomes its name when the claim is the request's payer.
struct SubmissionPayerContext {
  bool AnsiOutput = false;
  std::string ClaimLob, ClaimPayer;
  common::TPrepareClaimsRequest* Request = nullptr;
};
void SetSubmissionPayerSequence(const prepcore::BoundTable& claimPayers, int slot, const SubmissionPayerContext& ctx,
                                PreparedClaim& claim);

void ClearPayerMspInfo(TPayerMSPInfoRecord& record);
// From the current claim payer row, then the claim's COB lists of the
// payer ("CP"/"MP" for index 1, "CS"/"MS" for index 2).
void LoadPayerMspInfo(const prepcore::BoundTable& claimPayers, const prepcore::OtherPayerTables& cob, double claim,
                      bool cobIndicator, int index, TPayerMSPInfoRecord& record);

}  // namespace profprepare
