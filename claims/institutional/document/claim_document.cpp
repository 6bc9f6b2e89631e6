/*
 * Builds the key text of code rows, holds the provider role tables and turns a physician's IDs
 * into reference-ID rows. The lookups scan a role table from the top and return a pointer into it,
 * or nullptr when nothing matches. The tables are function-local statics, so such a pointer stays
 * good until the program ends.
 */
#include "claims/institutional/document/claim_document.h"

#include <string>

namespace claims::institutional::document {

// The claim right-aligned in ten places (cut to ten), the type's first
// character or a blank, the sequence in two digits at least: made once for
// every code row a claim's checks stand on, so without a format parse.
std::string CodeRowKey(std::int32_t claim, std::string_view type, int seq) {
  std::string number = std::to_string(claim);
  // Only a negative claim number can reach eleven characters: -2147483648 is cut to -214748364.
  if (number.size() > 10) number.resize(10);
  std::string key(10 - number.size(), ' ');
  key += number;
  key += type.empty() ? ' ' : type.front();
  if (seq < 0) key += '-';
  // Widened before the sign is dropped, because negating the smallest int would overflow. Claim
  // 1234 with type C and seq 3 gives six blanks and then 1234C03; seq -5 ends the key in -05.
  const std::string digits = std::to_string(seq < 0 ? -static_cast<long long>(seq) : seq);
  if (digits.size() < 2) key += '0';
  key += digits;
  return key;
}

// Slots start at 0 again for the line roles, so a slot identifies a name only together with its
// level.
const std::array<NameRole, 7>& NameRoles() {
  static const std::array<NameRole, 7> roles = {{
      {RoleLevel::Claim, "OOPC", "ZZ", "1", 0},
      {RoleLevel::Claim, "RNDC", "82", "1", 1},
      {RoleLevel::Claim, "REFC", "DN", "1", 2},
      {RoleLevel::Line, "OPRL", "72", "1", 0},
      {RoleLevel::Line, "OOPL", "ZZ", "1", 1},
      {RoleLevel::Line, "RNDL", "82", "1", 2},
      {RoleLevel::Line, "REFL", "DN", "1", 3},
  }};
  return roles;
}

const std::array<RefIdRole, 10>& RefIdRoles() {
  static const std::array<RefIdRole, 10> roles = {{
      {RoleLevel::Claim, "ATTC", 440, "Attending Physician", 0},
      {RoleLevel::Claim, "OPRC", 442, "Operating Physician", 1},
      {RoleLevel::Claim, "OTHC", 444, "Other Provider", 2},
      {RoleLevel::Claim, "OOPC", 446, "Other Operating Physician", 3},
      {RoleLevel::Claim, "RNDC", 448, "Rendering Provider", 4},
      {RoleLevel::Claim, "REFC", 450, "Referring Physician", 5},
      {RoleLevel::Line, "OPRL", 490, "Operating Physician", 0},
      {RoleLevel::Line, "OOPL", 492, "Other Operating Physician", 1},
      {RoleLevel::Line, "RNDL", 494, "Rendering Provider", 2},
      {RoleLevel::Line, "REFL", 496, "Referring Physician", 3},
  }};
  return roles;
}

const NameRole* FindNameRole(std::string_view code) {
  for (const NameRole& r : NameRoles())
    if (r.code == code) return &r;
  return nullptr;
}

const RefIdRole* FindRefIdRole(std::string_view code) {
  for (const RefIdRole& r : RefIdRoles())
    if (r.code == code) return &r;
  return nullptr;
}

const RefIdRole* FindRefIdRoleByGroup(int groupCode) {
  for (const RefIdRole& r : RefIdRoles())
    if (r.groupCode == groupCode) return &r;
  return nullptr;
}

// Absent IDs leave no gap in the list. With an NPI, a tax ID of type E and a taxonomy, OPRC gets
// two rows (XX, 24) and ATTC a third (PXC).
std::vector<RefIdValue> PhysicianIdRows(const PhysicianIds& ids, std::string_view roleCode) {
  std::vector<RefIdValue> rows;
  if (!ids.npi.empty()) rows.push_back({ids.npi, "XX"});
  if (!ids.otherId.empty()) rows.push_back({ids.otherId, ids.otherIdType});
  // A tax ID of neither kind is kept, with an empty qualifier.
  if (!ids.taxId.empty())
    rows.push_back({ids.taxId, ids.taxIdType == "E" ? "24" : ids.taxIdType == "S" ? "34" : ""});
  if (!ids.taxonomy.empty() && roleCode == "ATTC") rows.push_back({ids.taxonomy, "PXC"});
  return rows;
}

}  // namespace claims::institutional::document
