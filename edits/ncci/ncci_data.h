// The NCCI code-pair data in memory: rationale texts, dates, edit details
// and the key codes in 11 lists by their first character, each key with its
// pairs packed into one string. Filled only by the loader thread; read only
// once the data is flagged loaded.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/delphi/date_time.h"

namespace edits {

struct TNcciEditMiscDetails {
  bool IsComponentEdit = false;  // else mutually exclusive
  std::int32_t EffectiveDateIndex = 0;
  std::int32_t DeletionDateIndex = 0;
  bool ModifierAllowed = false;
  std::int32_t RationaleIndex = 0;
  std::string ClaimKinds;  // "B" both, "U" institutional, "H" professional
};

// One key code (the column 2 code): pair k is Codes[6k, 6k+6) = the column 1
// code and "|", with its detail at DetailIndexes[k].
struct TNcciEditItem {
  std::string Codes;
  std::vector<std::int32_t> DetailIndexes;
};

struct TNcciCodeEntry {
  std::string Code;
  TNcciEditItem Item;
};

inline constexpr int kNcciCodeListCount = 11;

struct NcciData {
  std::vector<std::string> NcciRationaleTexts;
  std::vector<platform::delphi::TDateTime> NcciDates;  // [0] = 0: no date
  std::vector<TNcciEditMiscDetails> NcciEditDetails;
  std::array<std::vector<TNcciCodeEntry>, kNcciCodeListCount> NcciCodeLists;

  // List d for a first character that is the digit d, else list 10.
  static int ListOf(std::string_view code);
  // Sorts every list (ascending, case ignored); once, after the load.
  void Sort();
  // Binary search in the code's list; null when absent.
  const TNcciEditItem* Find(std::string_view code) const;
  std::size_t PairCount() const;
  void Clear();
};

}  // namespace edits
