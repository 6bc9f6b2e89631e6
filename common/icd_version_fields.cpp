/*
 * Finds the companion version field of a code field, and the position in it, by walking one table
 * from the top until a row matches. Numbered rows match by prefix and read the rest of the name as
 * the position; the others need the whole name. Row order decides between overlapping prefixes:
 * "C_OPROCCD9" meets C_OPROCCD first and gives 9.
 */
#include "common/icd_version_fields.h"

#include <charconv>

namespace common {
namespace {

struct VersionField {
  std::string_view code;  // the code field, or its prefix when numbered
  std::string_view version;
  bool numbered;
};

// Longer prefixes before the shorter ones they begin with.
constexpr VersionField kVersionFields[] = {
    {"C_PDIAG", "C_PDIAGVS", false},   {"C_ODIAG", "C_ODIAGVS", true},    {"C_PPROCCD", "C_PPROCVS", false},
    {"C_OPROCCD", "C_OPROCCVS", true}, {"C_OPROCC", "C_OPROCCVS", true},  {"C_ADIAG", "C_ADIAGVS", false},
    {"C_RSNVST", "C_RSNVSTVS", true},  {"C_ECODE", "C_ECODEVS", true},    {"C_DIAG", "C_DIAGVS", true},
    {"E_SBDIAG", "E_SBDIAGVS", true},  {"RL_DIAG", "RL_DIAGVS", false},   {"T_PDIAGCD", "T_PDIAGVS", false},
    {"T_ODIAGCD", "T_ODIAGVS", true},  {"T_SPROCCD", "T_SPROCVS", false},
};

bool ReadPosition(std::string_view digits, int& position) {
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), position);
  // The number must reach the end of the text: "12" reads, an empty text or "12X" does not.
  return !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
}

}  // namespace

std::optional<IcdVersionPlace> FindIcdVersionPlace(std::string_view field) {
  for (const VersionField& candidate : kVersionFields) {
    if (!candidate.numbered) {
      if (field == candidate.code) return IcdVersionPlace{candidate.version, 1, false};
      continue;
    }
    if (!field.starts_with(candidate.code)) continue;
    const std::string_view digits = field.substr(candidate.code.size());
    if (candidate.code == "C_OPROCC" && digits.starts_with("D")) continue;  // the C_OPROCCD row
    IcdVersionPlace place{candidate.version, 1, false};
    if (!ReadPosition(digits, place.position)) {
      // Needed because a text such as "12X" has already stored 12 before the trailing X is
      // refused.
      place.position = 1;
      place.malformedNumber = candidate.code != "C_ECODE";
    }
    return place;
  }
  return std::nullopt;
}

}  // namespace common
