// A stand-in of RWTBXELG for the binding's tests. It notes in the file named
// by KESTR_ELIG_TESTLIB_LOG each load, unload and call, and answers with
// what the request asks for: the prepare returns the record's skipped count
// as its code after one progress call; the other two return the request
// number or the test flag. The partial variant lacks the cancel export.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "eligibility/library/eligibility_records.h"

namespace {

void note(const char* what) {
  const char* path = std::getenv("KESTR_ELIG_TESTLIB_LOG");
  if (path == nullptr) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", what);
    std::fclose(f);
  }
}

__attribute__((constructor)) void loaded() { note("load"); }
__attribute__((destructor)) void unloaded() { note("unload"); }

bool cancelled = false;

}  // namespace

#define TESTLIB_EXPORT extern "C" __attribute__((visibility("default")))

TESTLIB_EXPORT std::int32_t PrepareEligibilityRequest(eligibility::TEligibilityPrepareRequest* request,
                                                      eligibility::TEligibilityPrepareStatusCallback code,
                                                      void* user) noexcept {
  note("prepare");
  cancelled = false;
  eligibility::TEligibilityPrepareStatus status{};
  status.Message.Set("working");
  status.TotalRows = 3;
  if (code != nullptr) code(user, &status);
  if (cancelled) return 1;
  return request->SkippedCount;
}

#ifndef KESTR_TESTLIB_PARTIAL
TESTLIB_EXPORT void CancelPrepareEligibilityRequest() noexcept {
  note("cancel");
  cancelled = true;
}
#endif

TESTLIB_EXPORT const char* GetPrepareEligibilityRequestStatusMessage(std::int32_t code) noexcept {
  return code == 42 ? "forty-two" : "other";
}

TESTLIB_EXPORT std::int32_t GenerateServiceTypeEligibilityRequest(
    eligibility::TServiceTypeEligibilityRequest* request) noexcept {
  note("generate");
  return request->RequestNumber;
}

TESTLIB_EXPORT const char* GetGenerateServiceTypeEligibilityRequestStatusMessage(std::int32_t) noexcept {
  return "generate text";
}

TESTLIB_EXPORT std::int32_t PrepareMedicareHETSEligibilityRequest(
    eligibility::TMedicareHETSPrepareRequest* request) noexcept {
  note("hets");
  return request->TestSubmission;
}

TESTLIB_EXPORT const char* GetPrepareMedicareHETSEligibilityRequestStatusMessage(std::int32_t) noexcept {
  return "hets text";
}
