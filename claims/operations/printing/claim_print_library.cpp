/*
 * Carries a filled claim print request to one of two print libraries and turns the outcome into a
 * result code and, when wanted, an error box. The public calls differ just in the library, the
 * export name and the attachment flag they pass to callLibrary, which does the loading, binding,
 * printing and message lookup. The Form variants wrap those calls and reduce the code to true or
 * false. FillPrintRequestHead serves the step before, when a caller builds the request.
 */
#include "claims/operations/printing/claim_print_library.h"

#include <string>

#include "core/core_state.h"
#include "core/settings.h"
#include "core/sharedtables/global_lists.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/interaction/interaction.h"

namespace claims::operations::printing {
namespace {

struct LibraryKind {
  const char* fileName;
  const char* subfolder;
};

constexpr LibraryKind kUB92{"RWTBCPRN.DLL", "dll/prntclm/"};
constexpr LibraryKind k1500{"RWTBSPRN.DLL", "dll/prnt1500/"};

std::int32_t callLibrary(const core::Core& core, const LibraryKind& kind, const char* exportName, bool attachments,
                         common::TClaimPrintRequest& request, bool showErrors) {
  // Answers kPrintProgramFailure with or without the box, so a caller that wants no boxes still
  // learns of the failure from the code.
  const auto fail = [&](const std::string& text) {
    if (showErrors) platform::currentInteraction().message(text + PrintSupportContactText(core), platform::MessageKind::error);
    return kPrintProgramFailure;
  };
  std::int32_t result = kPrintProgramFailure;
  std::string failure;
  try {
    std::string error;
    platform::DynamicLibrary library =
        platform::DynamicLibrary::load(core.programFolder(), kind.fileName, kind.subfolder, error);
    if (!library.isLoaded()) return fail("Unable to load print library. No claims have been printed. ");
    auto* print = library.function<common::PrintClaimFunction>(exportName, error);
    auto* message = library.function<common::GetPrintStatusMessageFunction>("GetPrintStatusMessage", error);
    // Both exports are needed before anything prints: without the message export a failed print
    // could not be explained.
    if (print == nullptr || message == nullptr)
      return fail("Unable to retrieve function addresses from print library. No claims have been printed. ");
    result = print(&request);
    // With attachments false, 17 leaves failure empty, so no box appears, yet the caller still
    // gets 17 and can tell it from success.
    if (result != kPrintDone && (attachments || result != kPrintPayerNotOnClaim)) {
      const char* text = message(result);
      // Copies the text while the library is loaded, since the pointer may refer to memory that
      // goes away with it; a null pointer gives empty brackets.
      failure = "Error during claim print [" + std::string(text != nullptr ? text : "") + "]. ";
    }
    // The library is freed here, before any box is shown.
  } catch (...) {
    // Whatever C++ exception is thrown in the block ends here, so the caller gets a code instead
    // of an exception.
    return fail("Unable to locate and/or load the claim print library. No claims have been printed. ");
  }
  if (!failure.empty() && showErrors)
    platform::currentInteraction().message(failure + PrintSupportContactText(core), platform::MessageKind::error);
  return result;
}

// Only 0 counts as success, so 17 gives false as well; callers that must tell 17 from a failure
// pass result.
bool answer(std::int32_t code, std::int32_t* result) {
  if (result != nullptr) *result = code;
  return code == kPrintDone;
}

}  // namespace

void FillPrintRequestHead(const core::Core& core, std::int32_t session, double started,
                          common::TLibraryRequestHead& head, common::ShortString<10>& userID,
                          common::Unaligned<double>& requestDateTime, common::ShortString<20>& productVersion) {
  head.DataDir.Set(core.folders.DataDir);
  head.ProgramDir.Set(core.folders.ProgramDir);
  head.ServerDir.Set(core.folders.ServerDir);
  head.InstallDir.Set(core.folders.InstallDir);
  head.CodeBaseHandle = session;
  userID.Set(core.SessionUserID);
  requestDateTime = started;
  productVersion.Set(core.settings.ProductVersion);
}

std::string PrintSupportContactText(const core::Core& core) {
  const std::string& filled = core::globalLists().SupportContactText;
  // Prefers the text already filled into the global lists and composes one from the settings while
  // that is empty.
  return filled.empty() ? core::ComposeSupportContactText(core.settings) : filled;
}

std::int32_t CallUB92PrintLibrary(const core::Core& core, common::TClaimPrintRequest& request, bool showErrors) {
  return callLibrary(core, kUB92, "PrintUB92Claim", false, request, showErrors);
}

std::int32_t Call1500PrintLibrary(const core::Core& core, common::TClaimPrintRequest& request, bool attachments,
                                  bool showErrors) {
  // The flag picks the export and also decides in callLibrary whether 17 is reported.
  return callLibrary(core, k1500, attachments ? "Print1500ClaimAttachments" : "Print1500Claim", attachments, request,
                     showErrors);
}

bool PrintUB92ClaimForm(const core::Core& core, common::TClaimPrintRequest& request, bool showErrors,
                        std::int32_t* result) {
  return answer(CallUB92PrintLibrary(core, request, showErrors), result);
}

bool Print1500ClaimForm(const core::Core& core, common::TClaimPrintRequest& request, bool showErrors,
                        std::int32_t* result) {
  return answer(Call1500PrintLibrary(core, request, false, showErrors), result);
}

bool Print1500ClaimAttachmentForms(const core::Core& core, common::TClaimPrintRequest& request, bool showErrors,
                                   std::int32_t* result) {
  return answer(Call1500PrintLibrary(core, request, true, showErrors), result);
}

}  // namespace claims::operations::printing
