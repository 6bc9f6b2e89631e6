/*
 * Runs one operation of the outside library per call, through a single template that loads the
 * library, resolves the exports, calls the first of them and fetches a text for a non-zero code.
 * The public functions differ only in their export names and in the lambda that casts the
 * addresses. The prepare call also publishes its cancel export in a file-level pointer, which a
 * progress method can use until that call returns.
 */
#include "eligibility/library/eligibility_library.h"

#include <initializer_list>

#include "platform/dynlib/dynamic_library.h"
#include "platform/paths/paths.h"

namespace eligibility {
namespace {

// The prepare's cancel export while its call is under way; the progress
// method runs on the calling thread, so nothing else reads it.
CancelPrepareEligibilityRequestFunction* runningCancel = nullptr;

// Ties the pointer to the scope of the call, so it is cleared on a normal return and on an
// exception alike. Left set, it would point into a library that has since been unloaded.
struct CancelScope {
  explicit CancelScope(CancelPrepareEligibilityRequestFunction* cancel) { runningCancel = cancel; }
  ~CancelScope() { runningCancel = nullptr; }
  CancelScope(const CancelScope&) = delete;
  CancelScope& operator=(const CancelScope&) = delete;
};

std::string programFolderOf(const TEligibilityRequestHead& head) {
  return platform::folderPath(platform::toSlashes(head.Head.ProgramDir.Get()));
}

// Loads the library, resolves `names` into `addresses` and runs `call`
// with them; the library is unloaded when this returns, whatever happened.
template <class Call>
EligibilityLibraryResult bindAndCall(const TEligibilityRequestHead& head, std::initializer_list<const char*> names,
                                     Call&& call) {
  // Starts as code 5 and Unexpected, so the early returns below need to set only the failure.
  EligibilityLibraryResult result;
  try {
    const std::string folder = programFolderOf(head);
    std::string error;
    // Only an absolute folder is accepted; a relative one would be resolved against the current
    // folder.
    if (folder.empty() || folder.front() != '/') {
      result.failure = EligibilityLibraryFailure::NotLoaded;
      return result;
    }
    platform::DynamicLibrary library =
        platform::DynamicLibrary::load(folder, kEligibilityLibraryName, kEligibilityLibrarySubfolder, error);
    if (!library.isLoaded()) {
      result.failure = EligibilityLibraryFailure::NotLoaded;
      return result;
    }
    // Three slots, because the longest name list, that of the prepare, has three. A longer list
    // needs a larger array.
    void* addresses[3] = {nullptr, nullptr, nullptr};
    std::size_t i = 0;
    for (const char* name : names) {
      addresses[i] = library.symbol(name, error);
      if (addresses[i++] == nullptr) {
        result.failure = EligibilityLibraryFailure::NoExports;
        return result;
      }
    }
    result.failure = EligibilityLibraryFailure::None;
    result.code = call(addresses);
    if (result.code != kEligibilityDone) {
      // Each name list must put the operation first and its status message function second; index
      // 1 is read here for every operation.
      auto* message = reinterpret_cast<EligibilityStatusMessageFunction*>(addresses[1]);
      const char* text = message(result.code);
      // The text is copied while the library is still loaded, since its pointer may lead into the
      // library's own memory.
      result.message = text != nullptr ? text : "";
    }
  } catch (...) {
    // Drops anything half filled, such as a failure already set to None, and reports code 5 with
    // Unexpected.
    result = EligibilityLibraryResult{};
  }
  return result;
}

}  // namespace

EligibilityLibraryResult CallPrepareEligibilityRequest(TEligibilityPrepareRequest& request,
                                                       EligibilityStatusCallback progress) {
  return bindAndCall(request.Head,
                     {"PrepareEligibilityRequest", "GetPrepareEligibilityRequestStatusMessage",
                      "CancelPrepareEligibilityRequest"},
                     [&](void* const* a) {
                       auto* prepare = reinterpret_cast<PrepareEligibilityRequestFunction*>(a[0]);
                       const CancelScope scope(reinterpret_cast<CancelPrepareEligibilityRequestFunction*>(a[2]));
                       return prepare(&request, progress.code, progress.user);
                     });
}

EligibilityLibraryResult CallGenerateServiceTypeEligibilityRequest(TServiceTypeEligibilityRequest& request) {
  return bindAndCall(request.Head,
                     {"GenerateServiceTypeEligibilityRequest", "GetGenerateServiceTypeEligibilityRequestStatusMessage"},
                     [&](void* const* a) {
                       return reinterpret_cast<GenerateServiceTypeEligibilityRequestFunction*>(a[0])(&request);
                     });
}

EligibilityLibraryResult CallPrepareMedicareHETSEligibilityRequest(TMedicareHETSPrepareRequest& request) {
  return bindAndCall(request.Head,
                     {"PrepareMedicareHETSEligibilityRequest", "GetPrepareMedicareHETSEligibilityRequestStatusMessage"},
                     [&](void* const* a) {
                       return reinterpret_cast<PrepareMedicareHETSEligibilityRequestFunction*>(a[0])(&request);
                     });
}

bool CancelRunningEligibilityPrepare() {
  if (runningCancel == nullptr) return false;
  runningCancel();
  return true;
}

}  // namespace eligibility
