/*
 * Keeps the check marks in a map whose keys are zero-filled claim numbers. Marks set from a row
 * and lookups made from a cell's text meet only if both key functions build the same ten
 * characters.
 */
#include "claims/operations/list/checked_claims.h"

#include <cstdio>

namespace claims::operations::list {

std::string ClaimCheckKey(std::int32_t claim) {
    char key[16];
    // The largest 32-bit number has ten digits, so text order equals number order for claims from
    // 0 up.
    std::snprintf(key, sizeof key, "%10.10d", claim);
    return key;
}

std::string ClaimCheckKeyOfText(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
    // Text already longer than ten characters is kept whole, not cut.
    std::string key(text);
    if (key.size() < 10) key.insert(0, 10 - key.size(), '0');
    return key;
}

void CheckedClaims::Check(const TSelectionListInfo& row) { entries_[ClaimCheckKey(row.claim)] = row; }

void CheckedClaims::Uncheck(std::int32_t claim) { entries_.erase(ClaimCheckKey(claim)); }

bool CheckedClaims::Toggle(const TSelectionListInfo& row) {
    if (IsChecked(row.claim)) {
        Uncheck(row.claim);
        return false;
    }
    Check(row);
    return true;
}

std::string CheckedClaims::CountText() const { return "Checked claim count: " + std::to_string(Count()); }

}  // namespace claims::operations::list
