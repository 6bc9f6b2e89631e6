#include "attachments/printing/poc_print_library.h"

#include <string>

#include "core/core_state.h"
#include "core/settings.h"
#include "core/sharedtables/global_lists.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/interaction/interaction.h"

namespace attachments::printing {
namespace {

constexpr const char* kNothingPrinted = " No Plans of Care have been printed.";

std::string supportContact(const core::Core& core) {
  const std::string& filled = core::globalLists().SupportContactText;
  return filled.empty() ? core::ComposeSupportContactText(core.settings) : filled;
}

}  // namespace

std::int32_t CallPlanOfCarePrintLibrary(const core::Core& core, common::TPocPrintRequest& request, bool showMessages) {
  std::string failure;
  std::int32_t result = kPocPrintProgramFailure;
  // Outside the try: an exception the library threw is gone before the
  // library is.
  platform::DynamicLibrary library;
  std::string error;
  try {
    library = platform::DynamicLibrary::load(core.programFolder(), "RWTBCPRN.DLL", "dll/prntclm/", error);
    if (!library.isLoaded()) {
      failure = "Unable to load print library. " + supportContact(core) + kNothingPrinted;
    } else {
      auto* print = library.function<common::PrintUB92ExtAttachmentFunction>("PrintUB92ExtAttachment", error);
      auto* message = library.function<common::GetPrintStatusMessageFunction>("GetPrintStatusMessage", error);
      if (print == nullptr || message == nullptr) {
        failure = "Unable to retrieve function addresses from print library. " + supportContact(core) +
                  kNothingPrinted;
      } else {
        result = print(&request);
        if (result != kPocPrintDone) {
          const char* text = message(result);
          failure = "Error during claim print [" + std::string(text != nullptr ? text : "") + "].";
        }
      }
    }
  } catch (...) {
    result = kPocPrintProgramFailure;
    failure = "Unable to locate and/or load the claim print library. " + supportContact(core) + kNothingPrinted;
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
