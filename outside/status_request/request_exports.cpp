// The three exports of RWTBCREQ (RWTBSREQ when built professional). Nothing
// else in the library is visible, and no exception leaves it.
#include <cstdint>

#include "outside/status_request/status_request_library.h"

// C linkage keeps the names unmangled, so a host can look them up by their plain text.
#define KESTR_REQUEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using responses::status_request::TClaimStatusPrepareCallback;
using responses::status_request::TClaimStatusPrepareRequest;

// Common body of both builds' exports; the flag picks the claim kind. All exceptions are turned
// into a result code here, since one leaving a noexcept function would end the host process.
std::int32_t Prepare(TClaimStatusPrepareRequest* request, TClaimStatusPrepareCallback code, void* user,
                     bool institutional) noexcept {
  if (request == nullptr) return outside::status_request::kRequestFailed;
  try {
    // Lives on this stack frame, which is long enough because the run holds it by reference and
    // ends before this call returns.
    responses::status_request::ClaimStatusCallback callback;
    callback.code = code;
    callback.user = user;
    return outside::status_request::PrepareClaimStatusRequest(*request, callback, institutional);
  } catch (...) {
    return outside::status_request::kRequestFailed;
  }
}

}  // namespace

#ifdef KESTR_PROFESSIONAL_REQUEST
KESTR_REQUEST_EXPORT std::int32_t Prepare1500ClaimStatusRequest(TClaimStatusPrepareRequest* request,
                                                                TClaimStatusPrepareCallback code,
                                                                void* user) noexcept {
  return Prepare(request, code, user, false);
}
// Returns at once, without waiting for the running call to stop.
KESTR_REQUEST_EXPORT void CancelPrepare1500ClaimStatusRequest() noexcept {
  outside::status_request::CancelClaimStatusRequest();
}
#else
// Same contract as the professional export; a null request gives kRequestFailed.
KESTR_REQUEST_EXPORT std::int32_t PrepareUB92ClaimStatusRequest(TClaimStatusPrepareRequest* request,
                                                                TClaimStatusPrepareCallback code,
                                                                void* user) noexcept {
  return Prepare(request, code, user, true);
}
KESTR_REQUEST_EXPORT void CancelPrepareUB92ClaimStatusRequest() noexcept {
  outside::status_request::CancelClaimStatusRequest();
}
#endif

// The result points to a string literal, so the caller must not free it and may keep it while the
// library is loaded.
KESTR_REQUEST_EXPORT const char* GetPrepareStatusRequestStatusMessage(std::int32_t code) noexcept {
  return outside::status_request::ClaimStatusRequestMessage(code);
}
