/*
 * Runs one claim import through a library loaded at run time and turns each failure into a message
 * for the user. CallImportLibrary loads the library, looks up its exports, publishes the cancel
 * export in g_cancel for the length of the import call and then explains the result code. Progress
 * comes back through statusThunk to the run's host, and CancelImportLibraryCall uses g_cancel to
 * reach the running import.
 */
#include "claims/operations/import/import_library.h"

#include <exception>
#include <string>

#include "claims/operations/import/import_environment.h"
#include "core/core_state.h"
#include "platform/dynlib/dynamic_library.h"

namespace claims::operations::import {
namespace {

// The exports of the library now loaded: the Cancel button reaches the
// cancel export while the import export runs.
common::CancelImportClaimsFunction* g_cancel = nullptr;

// Ties g_cancel to a scope, so it is reset on a normal return and on an exception alike and can't
// keep pointing into a library that has been released.
struct CancelBinding {
  explicit CancelBinding(common::CancelImportClaimsFunction* f) { g_cancel = f; }
  ~CancelBinding() { g_cancel = nullptr; }
};

// Plain function in the shape the library can call; user is the host address given to the import
// export. The cast is right only if that pointer was an ImportRunHost pointer before it became
// void*.
void statusThunk(void* user, common::TClaimImportStatusInfo* status) {
  if (user == nullptr || status == nullptr) return;
  static_cast<ImportRunHost*>(user)->ShowLibraryStatus(*status);
}

}  // namespace

std::int32_t CallImportLibrary(const ImportEnvironment& env, common::TClaimImportRequest& request) {
  const std::string noClaims = " No claims have been imported.";
  env.Log(std::string("Calling ") + env.kind.Word + " claim import library routine ...");
  try {
    std::string error;
    platform::DynamicLibrary library =
        platform::DynamicLibrary::load(env.core.programFolder(), env.kind.LibraryName, env.kind.LibrarySubfolder, error);
    if (!library.isLoaded()) {
      env.Report("Unable to load import library. " + env.SupportContactText() + noClaims,
                 platform::MessageKind::error);
      return kImportNotCalled;
    }
    auto* import = library.function<common::ImportClaimsFunction>(env.kind.ImportExport, error);
    auto* cancel = library.function<common::CancelImportClaimsFunction>(env.kind.CancelExport, error);
    auto* message = library.function<common::GetImportStatusMessageFunction>("GetImportStatusMessage", error);
    // All three exports are required before anything is imported, so a run never starts that could
    // not be cancelled or have its result explained.
    if (import == nullptr || cancel == nullptr || message == nullptr) {
      env.Report("Unable to retrieve function addresses from import library. " + env.SupportContactText() + noClaims,
                 platform::MessageKind::error);
      return kImportNotCalled;
    }
    std::int32_t result = kImportNotCalled;
    {
      // Declared after the library and in an inner block, so the cancel pointer is cleared before
      // the message export is called and before the library goes.
      const CancelBinding bound(cancel);
      result = import(&request, statusThunk, &env.host);
    }
    // Done and cancelled return without a message here. Result 7 asks for a review of the imported
    // claims, while other codes say that none were imported.
    if (result != kImportDone && result != kImportCancelled) {
      const char* text = message(result);
      // Copied while the library is still loaded; a null text shows as empty brackets.
      const std::string explained = text != nullptr ? text : "";
      env.Report("Error during claim import [" + explained + "]. " +
                     (result == kImportPartial ? "Please review imported claims manually for accuracy."
                                               : "No claims have been imported."),
                 platform::MessageKind::error);
    }
    return result;
  } catch (...) {
    env.Report("Unable to locate and/or load the claim import library. " + env.SupportContactText() + noClaims,
               platform::MessageKind::error);
    return kImportNotCalled;
  }
}

void CancelImportLibraryCall() {
  if (g_cancel == nullptr) return;
  try {
    g_cancel();
  } catch (...) {
    // The cancel export's failure leaves the request standing.
  }
}

}  // namespace claims::operations::import
