// The institutional claim as a document: its eleven tables and their keys,
// the codes the rest of the system tests, the row limits per group, and the
// provider role tables of the recurring name and reference-ID rows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "claims/document/claim_keys.h"

namespace claims::institutional::document {

// Tables, claim key fields and tags.
inline constexpr std::string_view kHeaderTable = "BCCLAIM";
inline constexpr std::string_view kCodesTable = "BCCCODES";
inline constexpr std::string_view kPayerTable = "BCCPAYER";
inline constexpr std::string_view kLinesTable = "BCLINES";
inline constexpr std::string_view kPaymentsTable = "BCCPYMNT";
inline constexpr std::string_view kResponsesTable = "BCRSPNS";
inline constexpr std::string_view kCobTable = "BCCOB";
inline constexpr std::string_view kLineCobTable = "BCLINESC";
inline constexpr std::string_view kRecurringTable = "BCRECRN";
inline constexpr std::string_view kNameTable = "BCRECNM";
inline constexpr std::string_view kRefIdTable = "BCRECID";

inline constexpr std::string_view kHeaderByValueTag = "C_CLAIM";  // live claims, sought by value
inline constexpr std::string_view kHeaderAllTag = "CLM_ALL";      // backup copies too, by key text
inline constexpr std::string_view kCodesTypeSeqTag = "BY_TYPESEQ";

struct ChildTableKey {
  std::string_view table;
  std::string_view claimField;
  std::string_view claimTag;
};
// The eight child tables the form opens (never payments or responses).
inline constexpr std::array<ChildTableKey, 8> kFormChildTables = {{
    {kCodesTable, "CD_CLAIM", "CD_CLAIM"},
    {kPayerTable, "CP_CLAIM", "CP_CLAIM"},
    {kLinesTable, "CLAIM", "L_CLAIM"},  // the claim key keeps the header's name here
    {kCobTable, "CO_CLAIM", "CO_CLAIM"},
    {kLineCobTable, "LC_CLAIM", "LC_CLAIM"},
    {kRecurringTable, "RE_CLAIM", "RE_CLAIM"},
    {kNameTable, "NM_CLAIM", "NM_CLAIM"},
    {kRefIdTable, "ID_CLAIM", "ID_CLAIM"},
}};

using claims::document::ClaimKeyText;
using claims::document::TwoDigitSeq;
// The codes tag's key of one code row: "%10.10s%1s%.2d".
std::string CodeRowKey(std::int32_t claim, std::string_view type, int seq);

// Codes.
namespace status {
inline constexpr std::string_view kUnprocessed = "UNP";
inline constexpr std::string_view kErrors = "ERR";
inline constexpr std::string_view kFatal = "ERF";
inline constexpr std::string_view kClean = "CLN";
inline constexpr std::string_view kHeld = "HLD";
inline constexpr std::string_view kDeleted = "DEL";
inline constexpr std::string_view kFrozen = "FRZ";  // STATUS2
}  // namespace status
namespace location {
inline constexpr std::string_view kClaimList = "CL";
inline constexpr std::string_view kTransmitted = "TR";
inline constexpr std::string_view kPaid = "PD";
}  // namespace location
inline constexpr std::string_view kSourceKeyed = "K";
inline constexpr std::string_view kMediaPaper = "P";
inline constexpr std::string_view kMediaElectronic = "E";
inline constexpr std::string_view kCobOn = "Y";
inline constexpr std::string_view kCobOff = "N";
inline constexpr std::string_view kPayerAnsiConverted = "A";  // CP_ANSICVT of a row the form creates
inline constexpr std::string_view kDeletedLineMarker = "*DEL*";

using claims::document::kPayerSeqs;
inline constexpr std::array<std::string_view, 4> kCodeTypes = {"C", "O", "S", "V"};

namespace cob {
inline constexpr std::string_view kPrimaryCas = "CP";
inline constexpr std::string_view kSecondaryCas = "CS";
inline constexpr std::string_view kPrimaryMoa = "MP";
inline constexpr std::string_view kSecondaryMoa = "MS";
inline constexpr std::string_view kLineCas = "CL";
}  // namespace cob
namespace recurring {
inline constexpr std::string_view kClaimPaperwork = "PWC";
inline constexpr std::string_view kLinePaperwork = "PWL";
inline constexpr std::string_view kClaimNote = "NKC";
}  // namespace recurring

// The program's exit code when a stored payer row cannot be read.
inline constexpr int kPayerReadFailureExitCode = 2003;

// Row limits per group.
using claims::document::kPayerSlots;
inline constexpr int kCobPayerSlots = 2;
inline constexpr int kMaxLines = 1000;
inline constexpr int kMinLineLimit = 8;
inline constexpr int kLinesShown = 8;
inline constexpr int kThreeRowsShown = 3;
inline constexpr int kMaxPayerCasRows = 30;
inline constexpr int kMaxPayerMoaRows = 50;
inline constexpr int kMaxSvdRows = 25;
inline constexpr int kMaxSvdCasRows = 594;
inline constexpr int kPaperworkRows = 10;
inline constexpr int kNoteRows = 20;
inline constexpr int kClaimRefIdRows = 7;
inline constexpr int kLineRefIdRows = 21;
inline constexpr int kCodeRowsPerType[] = {16, 16, 10, 16};  // C, O, S, V
inline constexpr int kOtherDiagnoses = 24;
inline constexpr int kOtherProcedures = 24;

// Provider roles of the recurring name and reference-ID rows.
enum class RoleLevel : int { Claim = 0, Line = 2 };

struct NameRole {
  RoleLevel level;
  std::string_view code;
  std::string_view entityCode;  // NM_QUAL
  std::string_view entityType;  // NM_ENTCD
  int slot;                     // within its level's names
};
struct RefIdRole {
  RoleLevel level;
  std::string_view code;
  int groupCode;  // of the role's ID controls
  std::string_view title;
  int slot;  // within its level's ID lists
};

// OOPC, RNDC, REFC, then the four line roles (the header keeps the names of
// ATTC, OPRC and OTHC).
const std::array<NameRole, 7>& NameRoles();
// ATTC, OPRC, OTHC, OOPC, RNDC, REFC, OPRL, OOPL, RNDL, REFL.
const std::array<RefIdRole, 10>& RefIdRoles();
const NameRole* FindNameRole(std::string_view code);
const RefIdRole* FindRefIdRole(std::string_view code);
const RefIdRole* FindRefIdRoleByGroup(int groupCode);

inline constexpr int kClaimNameRoles = 3;
inline constexpr int kLineNameRoles = 4;
inline constexpr int kClaimRefIdRoles = 6;
inline constexpr int kLineRefIdRoles = 4;

// A physician copied from the physician file: its IDs become reference-ID
// rows 1.. in this order, each only when present.
struct PhysicianIds {
  std::string npi;
  std::string otherId, otherIdType;
  std::string taxId, taxIdType;  // "E" employer, "S" social security
  std::string taxonomy;
};
struct RefIdValue {
  std::string id;
  std::string qualifier;
  friend bool operator==(const RefIdValue&, const RefIdValue&) = default;
};
std::vector<RefIdValue> PhysicianIdRows(const PhysicianIds& ids, std::string_view roleCode);

}  // namespace claims::institutional::document
