// The plan of care print request built from the settings, the reader check
// that comes before any printing, the rules of the options window, and the
// progress text of one plan of care.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/poc_print_records.h"
#include "platform/delphi/date_time.h"

namespace core {
class Core;
}
namespace platform {
class UserInteraction;
}

namespace attachments::printing {

enum class TPocPrintOptionsMode { pocpomOptions, pocpomProgressSingle, pocpomProgressMultiple };

inline constexpr const char* kPocOptionsCaption = "Home Health Plan of Care Print Options";
inline constexpr const char* kPocProgressCaption = "Plan of Care Print Progress";
inline constexpr int kPocPrintHelpContext = 72;
inline constexpr const char* kPocDefaultPrinterItem = "<< Use Windows Default Printer >>";
inline constexpr const char* kPocPrintingOpsLabel = "Currently printing Plan of Care for ...";
inline constexpr const char* kPocCancellationPending = "Cancellation pending completion of POC for ...";

// Zeroed, then the folders, the session, the user, the start, the version,
// Form 485 only, print method 1, the printer, font, reader and margins of
// the user's settings, print (not preview).
common::TPocPrintRequest BuildPocPrintRequest(const core::Core& core, std::int32_t session,
                                              platform::delphi::TDateTime started);

// "4.0", or "3.01" when the older reader is allowed.
std::string PocReaderVersionText(bool allowVersion301);
std::string PocReaderMissingWarning(const core::Core& core);
std::string PocReaderVersionWarning(const core::Core& core);
// False (after its warning) when no reader is configured: nothing prints.
// A configured reader that fails the version test is only warned about.
bool CheckPocPrintReader(const core::Core& core, platform::UserInteraction& ui);

// The Include choice of the window.
enum class PocFormsChoice { Form485Only, Form486Only, BothForms };
PocFormsChoice PocFormsChoiceOf(bool include485, bool include486);
std::uint8_t PocFormsByte(PocFormsChoice choice);
// The printer entry to preselect: the request's printer, else 0 (the
// default entry that heads the list).
int PocPrinterIndex(const std::vector<std::string>& entries, const std::string& requested);
// Print or Preview into the request: the printer (empty for the default
// entry at index 0), the forms byte and the preview byte; the Include flags
// follow the choice.
void ApplyPocPrintChoice(common::TPocPrintRequest& request, int printerIndex, const std::string& printerText,
                         PocFormsChoice choice, bool preview, bool& include485, bool& include486);

// "    PATIENT:  last, first" CR LF "    SOC:      date" CR LF
// "    CERT:     from - to", dates mm/dd/yyyy, none blank.
std::string PocPrintProgressText(const std::string& lastName, const std::string& firstName, double soc,
                                 double certFrom, double certTo);

}  // namespace attachments::printing
