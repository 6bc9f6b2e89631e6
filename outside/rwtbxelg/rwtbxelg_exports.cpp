// The seven exports of RWTBXELG. Nothing else in the library is visible, and
// no exception leaves it.
#include "outside/rwtbxelg/eligibility_library.h"

// C linkage keeps the names unmangled, so a caller can find them by their plain text.
#define RWTBXELG_EXPORT extern "C" __attribute__((visibility("default")))

using namespace eligibility;

// All these functions are noexcept, so an exception reaching one would end the host program; the
// work behind them has to turn failures into codes. The null test comes first because the request
// is passed on as a reference.
RWTBXELG_EXPORT std::int32_t PrepareEligibilityRequest(TEligibilityPrepareRequest* request,
                                                       TEligibilityPrepareStatusCallback code, void* user) noexcept {
  if (request == nullptr) return rwtbxelg::kPrepareNoRequest;
  EligibilityStatusCallback progress;
  progress.code = code;
  progress.user = user;
  return rwtbxelg::PrepareEligibilityBatch(*request, progress);
}

RWTBXELG_EXPORT void CancelPrepareEligibilityRequest() noexcept { rwtbxelg::CancelEligibilityBatch(); }

// The text is a string literal of the library: the caller must not free it, and it is gone once
// the library is unloaded.
RWTBXELG_EXPORT const char* GetPrepareEligibilityRequestStatusMessage(std::int32_t code) noexcept {
  return rwtbxelg::PrepareStatusText(code);
}

RWTBXELG_EXPORT std::int32_t GenerateServiceTypeEligibilityRequest(TServiceTypeEligibilityRequest* request) noexcept {
  if (request == nullptr) return rwtbxelg::kGenerateNoRequest;
  return rwtbxelg::CompleteServiceTypeRequest(*request);
}

RWTBXELG_EXPORT const char* GetGenerateServiceTypeEligibilityRequestStatusMessage(std::int32_t code) noexcept {
  return rwtbxelg::GenerateStatusText(code);
}

RWTBXELG_EXPORT std::int32_t PrepareMedicareHETSEligibilityRequest(TMedicareHETSPrepareRequest* request) noexcept {
  if (request == nullptr) return rwtbxelg::kHetsNoRequest;
  return rwtbxelg::PrepareHetsRequest(*request);
}

RWTBXELG_EXPORT const char* GetPrepareMedicareHETSEligibilityRequestStatusMessage(std::int32_t code) noexcept {
  return rwtbxelg::HetsStatusText(code);
}
