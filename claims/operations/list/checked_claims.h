// The claim list's check marks: claims keyed by their number in ten digits
// (so the list sorts by claim number), each with the values its row had when
// it was checked. The rules for "all checked claims" read these snapshots,
// not the table.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace claims::operations::list {

struct TSelectionListInfo {
    std::int32_t claim = 0;
    std::string location;
    std::string status;
    std::string alternateStatus;
    std::string lob;
    std::string payerId;
};

// "%10.10d": claim 42 is "0000000042".
std::string ClaimCheckKey(std::int32_t claim);
// The key of a drawn check cell's text: trimmed and filled on the left with
// "0" to 10 characters.
std::string ClaimCheckKeyOfText(std::string_view text);

class CheckedClaims {
public:
    // Adds the claim, or refreshes its values when it is checked already.
    void Check(const TSelectionListInfo& row);
    void Uncheck(std::int32_t claim);
    // True when the claim is checked afterwards.
    bool Toggle(const TSelectionListInfo& row);
    void Clear() { entries_.clear(); }
    bool IsChecked(std::int32_t claim) const { return entries_.count(ClaimCheckKey(claim)) != 0; }
    bool IsCheckedKey(const std::string& key) const { return entries_.count(key) != 0; }
    int Count() const { return static_cast<int>(entries_.size()); }
    // In claim number order.
    const std::map<std::string, TSelectionListInfo>& Entries() const { return entries_; }
    // "Checked claim count: " + the count.
    std::string CountText() const;

private:
    std::map<std::string, TSelectionListInfo> entries_;
};

}  // namespace claims::operations::list
