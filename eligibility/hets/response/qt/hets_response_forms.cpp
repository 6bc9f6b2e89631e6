/*
 * Connects the HETS response handling to the running program. One function builds the service
 * table from a core object: folders, names and settings are copied in as they stand, while
 * messages, logging, reports and the viewer become callbacks. The other builds that table from the
 * global core at each call and hands it to ShowMedicareHETSResponseWith, whose result it returns
 * unchanged.
 */
#include "eligibility/hets/response/qt/hets_response_forms.h"

#include <QDesktopServices>
#include <QUrl>

#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/gui/preview_geometry.h"
#include "core/gui/printer_selection.h"
#include "core/neighbour_services.h"
#include "core/settings.h"
#include "eligibility/hets/exchange/hets_exchange.h"
#include "platform/interaction/interaction.h"
#include "platform/qttext/qttext.h"
#include "responses/archives/response_archive.h"
#include "responses/eligibility/eligibility_archive.h"
#include "responses/logs/qt/response_report_forms.h"

namespace eligibility::hets::qt {

HETSResponseServices ProgramHETSResponseServices(const core::Core& core) {
  HETSResponseServices s;
  s.InstallDir = core.folders.InstallDir;
  s.ProgramDir = core.folders.ProgramDir;
  s.ResponseFileName = ProgramHETSExchangeSettings(core).ResponseFileName;
  s.SignedOnUserID = core.SessionUserID;
  s.SupportContactText = core::ComposeSupportContactText(core.settings);
  s.LaunchNotepadToViewResponseReports = core.settings.LaunchNotepadToViewResponseReports;
  // Holds the core by reference, so the core must outlive the returned services.
  s.Log = [&core](const std::string& text) { core::WriteClaimActivityLog(core, text); };
  s.Show = [](const std::string& text, bool question) {
    auto& ui = platform::currentInteraction();
    // An error box has no answer to give; false here keeps true for a Yes alone.
    if (!question) {
      ui.message(text, platform::MessageKind::error);
      return false;
    }
    return ui.confirm(text, platform::MessageKind::confirmation, platform::Button::yes | platform::Button::no,
                      platform::Button::yes) == platform::ModalResult::yes;
  };
  s.CheckDefaultPrinter = [] { return core::CheckDefaultPrinter(true); };
  // The 271 and acknowledgment report programs, with their own messages.
  s.ReportMedicareHETSResponseFile = [](const std::string& responseFile) {
    return responses::ReportMedicareHETSResponseFile(responseFile, true);
  };
  s.ReportAnsi997AcknowledgmentFile = [](bool institutional, const std::string& responseFile) {
    return responses::ReportAnsi997AcknowledgmentFile(institutional, responseFile, true);
  };
  // The acknowledgment's report in the response report form, as the logs
  // show it, in the portrait preview's place.
  s.PreviewAcknowledgment = [](const std::string& dateTime, const std::string& serial,
                               const std::vector<std::string>& lines) {
    responses::logs::ResponseReportRequest request;
    request.kind = responses::ResponseKind::Ack997;
    request.institutional = true;
    request.fileDateTime = dateTime;
    request.serialNumber = serial;
    const auto form = responses::logs::qt::MakeResponseReport(request, lines);
    // Must come before the preview opens, or the window would take the place left by another
    // preview.
    core::gui::RestorePreviewGeometry(0);
    // The destructor saves the place when the callback ends, so a size changed in the window is
    // kept, even if the preview throws.
    struct Saved {
      ~Saved() { core::gui::SavePreviewGeometry(0); }
    } saved;
    responses::logs::qt::ResponseReportPreview()(*form);
  };
  s.OpenDocument = [](const std::string& path) {
    // fromLocalFile makes a file URL of the path, so blanks in a folder name need no escaping
    // here.
    QDesktopServices::openUrl(QUrl::fromLocalFile(platform::fromAnsi(path)));
  };
  s.StartViewer = StartDetachedProgram;
  return s;
}

bool ShowMedicareHETSResponse(TMedicareHETSRequestInfo& Info) {
  return ShowMedicareHETSResponseWith(Info, ProgramHETSResponseServices(core::core()));
}

}  // namespace eligibility::hets::qt
