// The payer records of a claim: for each payer 01 to 03 the payer record 30
// and, when their conditions hold, the insured record 31, the payer address
// record 32 and the authorization record 34, each with its ANSI extension;
// in the grouped order the other-payer adjudication records follow 34.
#pragma once

#include <string>

#include "libs/instprepare/record_context.h"

namespace instprepare {

void WritePayerRecords(const ClaimRecordContext& ctx);

// `payer` 1 to 3, `sequence` the record sequence; false when skipped.
bool WriteThirdPartyPayerRecord(const ClaimRecordContext& ctx, int payer, int sequence);
void WriteInsuredRecord(const ClaimRecordContext& ctx, int payer, int sequence);
void WritePayerAddressRecord(const ClaimRecordContext& ctx, int payer, int sequence);
void WriteAuthorizationRecord(const ClaimRecordContext& ctx, int payer, int sequence);

struct PayerSource {
  std::string letter, filingIndicator;
};
// The qualifier of the payer's treatment authorization: its own, else G1 or
// 9F by the switch; empty without an authorization.
std::string AuthorizationQualifier(const InstitutionalRunState& run, const FieldSource& payer);
// The payer's source of payment letter and filing indicator.
PayerSource PayerSourceOf(const InstitutionalRunState& run, const FieldSource& payer);

}  // namespace instprepare
