// The LOB list of a prepare run, built from the raw lines of the control
// file in the request's data folder (bslob.ctl, bclob.ctl): one entry for
// every line under its untrimmed second code (columns 4-6), another under
// the trimmed first code (columns 1-3) when it differs and is not yet a
// key, or under the trimmed code when both are equal, two characters long
// and not yet a key. Lookup ignores case; the first match wins.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prepcore {

struct TLOBEntry {
  std::string FirstCode;   // columns 1-3
  std::string SecondCode;  // columns 4-6, untrimmed
  bool PayerBreak = false;
  bool ProviderBreak = false;
  bool Da2Record = false;
  bool TobBreak = false;
};

class PrepareLobList {
 public:
  void LoadText(std::string_view text);
  // False when the file cannot be read (the list is then empty).
  bool Load(const std::string& path);
  void Clear() { entries_.clear(); }

  // The index of the entry keyed `lob`, or -1.
  int Find(std::string_view lob) const;
  TLOBEntry& operator[](std::size_t i) { return entries_[i].entry; }
  const TLOBEntry& operator[](std::size_t i) const { return entries_[i].entry; }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Keyed {
    std::string key;
    TLOBEntry entry;
  };
  std::vector<Keyed> entries_;
};

}  // namespace prepcore
