// The result texts of the institutional prepare library. Code 15 has none
// here: it reads as the unknown error.
#pragma once

#include "libs/prepcore/message_table.h"

namespace instprepare {

inline constexpr int kInvalidLob = 6;
inline constexpr int kInvalidTob = 7;
inline constexpr int kProgramVersionUnknown = 16;

prepcore::PrepareMessageTable InstitutionalPrepareMessages();

}  // namespace instprepare
