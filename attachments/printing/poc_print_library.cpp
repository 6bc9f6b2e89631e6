/*
 * Runs one plan of care print request through a print library that is loaded, bound and freed
 * within the same call. A failure along the way is kept as text and shown only after the library
 * is gone, while the caller learns the outcome from the result code. The bool wrapper reduces that
 * code to printed or not printed.
 */
#include "attachments/printing/poc_print_library.h"

#include <string>

#include "claims/operations/printing/claim_print_library.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/interaction/interaction.h"

namespace attachments::printing {
namespace {

constexpr const char* kNothingPrinted = " No Plans of Care have been printed.";

using claims::operations::printing::PrintSupportContactText;

}  // namespace

std::int32_t CallPlanOfCarePrintLibrary(const core::Core& core, common::TPocPrintRequest& request, bool showMessages) {
  std::string failure;
  // Starts as a failure, so that the load and binding branches need only set their text.
  std::int32_t result = kPocPrintProgramFailure;
  // Outside the try: an exception the library threw is gone before the
  // library is.
  platform::DynamicLibrary library;
  std::string error;
  try {
    library = platform::DynamicLibrary::load(core.programFolder(), "RWTBCPRN.DLL", "dll/prntclm/", error);
    if (!library.isLoaded()) {
      failure = "Unable to load print library. " + PrintSupportContactText(core) + kNothingPrinted;
    } else {
      auto* print = library.function<common::PrintUB92ExtAttachmentFunction>("PrintUB92ExtAttachment", error);
      auto* message = library.function<common::GetPrintStatusMessageFunction>("GetPrintStatusMessage", error);
      if (print == nullptr || message == nullptr) {
        failure = "Unable to retrieve function addresses from print library. " + PrintSupportContactText(core) +
                  kNothingPrinted;
      } else {
        result = print(&request);
        if (result != kPocPrintDone) {
          // Copied into a string straight away, because the pointer may lead into the library,
          // which is unloaded below; a null gives empty brackets.
          const char* text = message(result);
          failure = "Error during claim print [" + std::string(text != nullptr ? text : "") + "].";
        }
      }
    }
  } catch (...) {
    // Overrides a result already stored: if print gave 7 and fetching its message then threw, the
    // caller gets 4, not 7.
    result = kPocPrintProgramFailure;
    failure = "Unable to locate and/or load the claim print library. " + PrintSupportContactText(core) + kNothingPrinted;
  }
  // Freed before any box is shown.
  library.unload(error);
  if (!failure.empty() && showMessages) platform::currentInteraction().message(failure, platform::MessageKind::error);
  return result;
}

bool PrintPlanOfCareRequest(const core::Core& core, common::TPocPrintRequest& request, bool showMessages) {
  return CallPlanOfCarePrintLibrary(core, request, showMessages) == kPocPrintDone;
}

}  // namespace attachments::printing
