#include "eligibility/hets/response/qt/hets_response_forms.h"

#include <QDesktopServices>
#include <QUrl>

#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/gui/printer_selection.h"
#include "core/neighbour_services.h"
#include "core/settings.h"
#include "eligibility/hets/exchange/hets_exchange.h"
#include "platform/interaction/interaction.h"
#include "platform/qttext/qttext.h"

namespace eligibility::hets::qt {

namespace {
bool reportProgramMissing(const std::string& what) {
  platform::currentInteraction().message(core::NotAvailableText(what), platform::MessageKind::information);
  return false;
}
}  // namespace

HETSResponseServices ProgramHETSResponseServices(const core::Core& core) {
  HETSResponseServices s;
  s.InstallDir = core.folders.InstallDir;
  s.ProgramDir = core.folders.ProgramDir;
  s.ResponseFileName = ProgramHETSExchangeSettings(core).ResponseFileName;
  s.SignedOnUserID = core.SessionUserID;
  s.SupportContactText = core::ComposeSupportContactText(core.settings);
  s.LaunchNotepadToViewResponseReports = core.settings.LaunchNotepadToViewResponseReports;
  s.Log = [&core](const std::string& text) { core::WriteClaimActivityLog(core, text); };
  s.Show = [](const std::string& text, bool question) {
    auto& ui = platform::currentInteraction();
    if (!question) {
      ui.message(text, platform::MessageKind::error);
      return false;
    }
    return ui.confirm(text, platform::MessageKind::confirmation, platform::Button::yes | platform::Button::no,
                      platform::Button::yes) == platform::ModalResult::yes;
  };
  s.CheckDefaultPrinter = [] { return core::CheckDefaultPrinter(true); };
  // The 271 and acknowledgment report programs join here once they are in.
  s.ReportMedicareHETSResponseFile = [](const std::string&) {
    return reportProgramMissing("The ANSI-271 (HETS) eligibility benefit report");
  };
  s.ReportAnsi997AcknowledgmentFile = [](bool, const std::string&) {
    return reportProgramMissing("The ANSI-997 acknowledgment report");
  };
  s.OpenDocument = [](const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(platform::fromAnsi(path)));
  };
  s.StartViewer = StartDetachedProgram;
  return s;
}

void InstallMedicareHETSResponseWindow() {
  InstallMedicareHETSResponseHandler([] { return ProgramHETSResponseServices(core::core()); });
}

}  // namespace eligibility::hets::qt
