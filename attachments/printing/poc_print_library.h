// The institutional print library for plans of care: RWTBCPRN loaded from
// the program folder, else dll/prntclm/ below it, for each plan of care, its
// plan of care export and its message export bound by name, and freed again
// after the call. Every failure on this side answers 4.
#pragma once

#include <cstdint>

#include "common/poc_print_records.h"

namespace core {
class Core;
}

namespace attachments::printing {

inline constexpr std::int32_t kPocPrintDone = 0;
inline constexpr std::int32_t kPocPrintProgramFailure = 4;

// 0 printed, 4 not loaded or not bound, else the library's own result;
// with showMessages each failure shows its error box.
std::int32_t CallPlanOfCarePrintLibrary(const core::Core& core, common::TPocPrintRequest& request, bool showMessages);

// True when the library printed the plan of care.
bool PrintPlanOfCareRequest(const core::Core& core, common::TPocPrintRequest& request, bool showMessages);

}  // namespace attachments::printing
