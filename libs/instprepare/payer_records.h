// The payer records of a claim: for each payer 01 to 03 the payer record 30
// and, when their conditions hold, the insured record 31, the payer address
// record 32 and the authorization record 34, each with its ANSI extension;
// in the grouped order the other-payer adjudication records follow 34.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "libs/instprepare/record_context.h"
#include "libs/instprepare/source_field_set.h"

namespace instprepare {

// The fields of a payer row the claim's records read.
inline constexpr auto kPayerFieldNames = std::to_array<std::string_view>({
    "CP_ANSICVT", "CP_ASNBEN",  "CP_AUTHFD1", "CP_AUTHFD2", "CP_AUTHFD3", "CP_AUTHHC1", "CP_AUTHHC2", "CP_AUTHHC3",
    "CP_AUTHNO1", "CP_AUTHNO2", "CP_AUTHNO3", "CP_AUTHRV1", "CP_AUTHRV2", "CP_AUTHRV3", "CP_AUTHTD1", "CP_AUTHTD2",
    "CP_AUTHTD3", "CP_AUTHTP1", "CP_AUTHTP2", "CP_AUTHTP3", "CP_CERT",    "CP_CODAYS",  "CP_CONTRAC", "CP_COVDAYS",
    "CP_DOB",     "CP_EADDR",   "CP_EAMTDUE", "CP_ECITY",   "CP_EMPSTAT", "CP_ENAME",   "CP_ESTATE",  "CP_EZIP",
    "CP_FNAME",   "CP_GROUPNM", "CP_GROUPNO", "CP_IADDR1",  "CP_IADDR2",  "CP_ICITY",   "CP_ICNDCN",  "CP_ICNTRY",
    "CP_INIT",    "CP_ISTATE",  "CP_IZIP",    "CP_LNAME",   "CP_LTRDAYS", "CP_NCOVDAY", "CP_PADDR1",  "CP_PADDR2",
    "CP_PATID",   "CP_PATREL",  "CP_PAYID",   "CP_PAYIND",  "CP_PAYLOB",  "CP_PAYNAME", "CP_PAYREC",  "CP_PAYSRCE",
    "CP_PCITY",   "CP_PROVID",  "CP_PSTATE",  "CP_PZIP",    "CP_RELINFO", "CP_SEX",     "CP_SUFX",    "CP_TRAUTH",
    "CP_TRAUTH2", "CP_TRAUTH3", "CP_TRAUTP",  "CP_TRAUTP2", "CP_TRAUTP3",
});
using PayerFields = SourceFieldSet<kPayerFieldNames>;

// The thread's set of payer sequence `payer` (1 to 3) bound to its row: the
// writers of one claim read the payers' rows side by side, each by its own
// set, and the sets keep their indexes from claim to claim.
const PayerFields& PayerFieldsOf(const FieldSource& row, int payer);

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
// 9F by the switch; empty without an authorization. The view lies in the
// row or is a literal.
std::string_view AuthorizationQualifier(const InstitutionalRunState& run, const PayerFields& payer);
// The payer's source of payment letter and filing indicator.
PayerSource PayerSourceOf(const InstitutionalRunState& run, const FieldSource& payer);

}  // namespace instprepare
