// The payer ID map of a prepare run (BSPIDMAP.CTL, BCPIDMAP.CTL in the data
// folder): lines "stored ID|ID to send". Keys compare without regard to
// case and the first line of a key wins.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace prepcore {

inline constexpr const char* kProfessionalPayerIdMapFile = "BSPIDMAP.CTL";
inline constexpr const char* kInstitutionalPayerIdMapFile = "BCPIDMAP.CTL";

class PayerIdMap {
 public:
  // Reads the file when it exists; any failure leaves the map empty.
  void LoadPayerIdMap(const std::string& path);
  // The same from the file's text.
  void LoadText(std::string_view text);
  void FreePayerIdMap() { entries_.clear(); }

  // Result = the trimmed ID, or its mapped ID (found true).
  void MapPayerIdFromControlFile(std::string_view payerId, bool& found, std::string& result) const;

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string key;
    std::string mapped;  // the TPayerIDMapInfo's one text
  };
  std::vector<Entry> entries_;  // sorted by key, ignoring case
};

}  // namespace prepcore
