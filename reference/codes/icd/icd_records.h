// The records the ICD list and the mapping chooser hand their callers: the
// mapping result, the chooser's options and one line of its mapping list.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "reference/codes/lookups/code_records.h"

namespace reference::codes {

inline constexpr int kMaxGEMCodes = 20;

struct TICDGEMSelectionResults {
  bool Found = false;  // the user chose through the mapping chooser
  std::int32_t Count = 0;
  std::array<std::string, kMaxGEMCodes> Codes;  // in the order of the mapping list
  bool SingleCodeChosen = false;
  bool ExactMapping = false;
};

struct TICDGEMSelectionOptions {
  bool Diagnosis = true;  // type "1"; false: a procedure code ("2")
  std::string Icd9Code;
  bool AllowCombination = false;
};

// One ICDGEM row of the chooser.
struct TGEMListItem {
  std::string Code;
  std::string Description;
  bool Approximate = false;
  bool NoMap = false;
  bool Combination = false;
  std::int32_t Scenario = 0;
  std::int32_t ChoiceList = 0;
  std::int32_t ListIndex = 0;
  bool Checked = false;
};

}  // namespace reference::codes
