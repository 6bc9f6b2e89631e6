// The binding of the outside eligibility library RWTBXELG: loaded for one
// operation from the program folder (else its dll/eligreq/ subfolder, never
// the current folder or the search path), its exports resolved by name,
// called, and unloaded on every way out. The caller turns a failure into
// its own message.
#pragma once

#include <cstdint>
#include <string>

#include "eligibility/library/eligibility_records.h"

namespace eligibility {

inline constexpr const char* kEligibilityLibraryName = "RWTBXELG.DLL";
inline constexpr const char* kEligibilityLibrarySubfolder = "dll/eligreq/";

// Results every caller knows: done, cancelled by the user, and library or
// export not available.
inline constexpr std::int32_t kEligibilityDone = 0;
inline constexpr std::int32_t kEligibilityCancelled = 1;
inline constexpr std::int32_t kEligibilityLibraryMissing = 5;

enum class EligibilityLibraryFailure {
  None,         // the library ran; code is its own
  NotLoaded,    // no library in either folder, or it would not load
  NoExports,    // an export of the operation is missing
  Unexpected,   // anything else on the way (code 5)
};

struct EligibilityLibraryResult {
  std::int32_t code = kEligibilityLibraryMissing;
  EligibilityLibraryFailure failure = EligibilityLibraryFailure::Unexpected;
  // The library's text for a non-zero code of its own, copied at once.
  std::string message;
};

// The program folder is the request's own (head, offset 256).
EligibilityLibraryResult CallPrepareEligibilityRequest(TEligibilityPrepareRequest& request,
                                                       EligibilityStatusCallback progress);
EligibilityLibraryResult CallGenerateServiceTypeEligibilityRequest(TServiceTypeEligibilityRequest& request);
EligibilityLibraryResult CallPrepareMedicareHETSEligibilityRequest(TMedicareHETSPrepareRequest& request);

// While a prepare call runs (from its progress method), asks the library to
// stop; false when no prepare is running.
bool CancelRunningEligibilityPrepare();

}  // namespace eligibility
