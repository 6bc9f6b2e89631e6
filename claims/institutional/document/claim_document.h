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

#include "claims/document/claim_codes.h"

namespace claims::institutional::document {

using namespace claims::document::codes;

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

inline constexpr std::string_view kCodesTypeSeqTag = "BY_TYPESEQ";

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

// The codes tag's key of one code row: "%10.10s%1s%.2d".
std::string CodeRowKey(std::int32_t claim, std::string_view type, int seq);

// Codes.
namespace status {
using namespace claims::document::codes::status;
inline constexpr std::string_view kHeld = "HLD";
inline constexpr std::string_view kDeleted = "DEL";
inline constexpr std::string_view kFrozen = "FRZ";  // STATUS2
}  // namespace status
inline constexpr std::string_view kPayerAnsiConverted = "A";  // CP_ANSICVT of a row the form creates
inline constexpr std::array<std::string_view, 4> kCodeTypes = {"C", "O", "S", "V"};

// Row limits per group.
inline constexpr int kCobPayerSlots = 2;
inline constexpr int kMaxLines = 1000;
inline constexpr int kMinLineLimit = 8;
inline constexpr int kLinesShown = 8;
inline constexpr int kThreeRowsShown = 3;
inline constexpr int kPaperworkRows = 10;
inline constexpr int kNoteRows = 20;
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
