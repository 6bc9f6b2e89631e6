/*
 * Prepares what a plan of care print needs before the library is called: a request filled from the
 * user's settings, a check of the configured reader, and the translation between the choices of
 * the options window and the fields of the request. The request starts with defaults, and
 * ApplyPocPrintChoice later overwrites its printer, forms and preview fields with what the user
 * chose. Printer lists follow one rule here: entry 0 stands for the Windows default printer.
 */
#include "attachments/printing/poc_print_request.h"

#include "attachments/plan_of_care/list/poc_list_state.h"
#include "claims/operations/printing/claim_print_library.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/program_command.h"
#include "core/settings.h"
#include "platform/interaction/interaction.h"

namespace attachments::printing {

common::TPocPrintRequest BuildPocPrintRequest(const core::Core& core, std::int32_t session,
                                              platform::delphi::TDateTime started) {
  const core::Settings& s = core.settings;
  common::TPocPrintRequest r{};
  claims::operations::printing::FillPrintRequestHead(core, session, started, r.Head, r.UserID, r.RequestDateTime,
                                                     r.ProductVersion);
  r.FormsToPrint = common::kPocForm485Only;
  r.PrintMethod = 1;
  r.PrinterName.Set(s.ClaimPrintPrinter);
  r.FontName.Set(s.ClaimPrintFontName);
  r.FontSize = s.ClaimPrintFontSize;
  r.AcrobatExePath.Set(s.AcrobatExePath);
  r.Preview = 0;
  r.MarginTop = s.ClaimPrintMarginTop;
  r.MarginLeft = s.ClaimPrintMarginLeft;
  return r;
}

std::string PocReaderVersionText(bool allowVersion301) { return allowVersion301 ? "3.01" : "4.0"; }

std::string PocReaderMissingWarning(const core::Core& core) {
  const core::Settings& s = core.settings;
  return "Plan of Care printing requires that the Adobe Acrobat Reader (Version " +
         PocReaderVersionText(s.AcrobatAllowVersion301) +
         " or later) be installed on this system. Contact Adobe (" + s.AcrobatReaderVendorAddress +
         ") to obtain this free reader, or to upgrade an older version.";
}

std::string PocReaderVersionWarning(const core::Core& core) {
  const core::Settings& s = core.settings;
  return "The Adobe Acrobat Reader specified in the 'Misc' tab of the preferences dialog does not appear to be "
         "version " + PocReaderVersionText(s.AcrobatAllowVersion301) +
         " or later. The Plan of Care print operation may not function correctly. Contact Adobe (" +
         s.AcrobatReaderVendorAddress + ") for a free Acrobat Reader update.";
}

bool CheckPocPrintReader(const core::Core& core, platform::UserInteraction& ui) {
  const core::Settings& s = core.settings;
  // A path of nothing but blanks counts as not configured and stops the print.
  if (common::Trim(s.AcrobatExePath).empty()) {
    ui.message(PocReaderMissingWarning(core), platform::MessageKind::warning);
    return false;
  }
  std::string found;
  // The answer is taken from found; when it comes back empty, the version test has failed.
  core::FindAcrobatReader(core, s.AcrobatExePath, true, s.AcrobatAllowVersion301, found);
  if (found.empty()) ui.message(PocReaderVersionWarning(core), platform::MessageKind::warning);
  return true;
}

// Both flags set and neither set give the same answer, BothForms, so no combination is left
// without a choice.
PocFormsChoice PocFormsChoiceOf(bool include485, bool include486) {
  if (include485 && !include486) return PocFormsChoice::Form485Only;
  if (include486 && !include485) return PocFormsChoice::Form486Only;
  return PocFormsChoice::BothForms;
}

std::uint8_t PocFormsByte(PocFormsChoice choice) {
  switch (choice) {
    case PocFormsChoice::Form485Only: return common::kPocForm485Only;
    case PocFormsChoice::Form486Only: return common::kPocForm486Only;
    case PocFormsChoice::BothForms: break;
  }
  return common::kPocFormsBoth;
}

int PocPrinterIndex(const std::vector<std::string>& entries, const std::string& requested) {
  // Starts at 1 because entry 0 is the default item; an empty or unknown name ends at 0. The match
  // is exact, case included: with the entries default, A and B, a request for B gives 2 and one
  // for b gives 0.
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (entries[i] == requested) return static_cast<int>(i);
  return 0;
}

void ApplyPocPrintChoice(common::TPocPrintRequest& request, int printerIndex, const std::string& printerText,
                         PocFormsChoice choice, bool preview, bool& include485, bool& include486) {
  // An index of 0, or -1 when nothing is selected, stores an empty name, so the caption of the
  // default item does not reach the request. Other names are cut to 128 bytes.
  request.PrinterName.Set(printerIndex <= 0 ? std::string() : printerText.substr(0, 128));
  request.FormsToPrint = PocFormsByte(choice);
  request.Preview = preview ? 1 : 0;
  // Each flag is off only when the other form was chosen alone, so BothForms turns on both, and
  // PocFormsChoiceOf turns the flags back into the same choice.
  include485 = choice != PocFormsChoice::Form486Only;
  include486 = choice != PocFormsChoice::Form485Only;
}

std::string PocPrintProgressText(const std::string& lastName, const std::string& firstName, double soc,
                                 double certFrom, double certTo) {
  const auto date = plan_of_care::list::PocListDateText;
  return "    PATIENT:  " + lastName + ", " + firstName + "\r\n    SOC:      " + date(soc) + "\r\n    CERT:     " +
         date(certFrom) + " - " + date(certTo);
}

}  // namespace attachments::printing
