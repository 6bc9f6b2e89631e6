// KESTR32: start-up up to the main window, then the message loop.
#include <stdlib.h>

#include <QApplication>

#include <cctype>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "admin/backup/removable_media.h"
#include "claims/institutional/form/qt/claim_entry_ub92_form.h"
#include "claims/operations/processing/qt/process_progress_dialog.h"
#include "claims/payer_select/qt/sub_payer_select_form.h"
#include "claims/operations/import/qt/claim_import_form.h"
#include "claims/professional/form/qt/claim_form_1500_qt.h"
#include "attachments/medical/qt/med_form_qt.h"
#include "eligibility/entry/qt/request_form_qt.h"
#include "attachments/plan_of_care/qt/poc_form_qt.h"
#include "eligibility/quick/qt/lite_form_qt.h"
#include "core/core_state.h"
#include "core/gui/desktop_documents.h"
#include "core/program_command.h"
#include "edits/edit_engine_services.h"
#include "platform/interaction/unattended_interaction.h"
#include "platform/qtgui/qt_user_interaction.h"
#include "platform/qttext/qttext.h"
#include "menus/qt/neighbour_windows.h"
#include "prepare/gui/qt/prepare_progress_window.h"
#include "reference/parties/submitters/submitter_forms.h"
#include "responses/posting/claim_status_posting.h"
#include "shell/mainwindow/main_window.h"
#include "shell/mainwindow/shell_calls.h"
#include "shell/startup/program_startup.h"
#include "shell/startup/single_instance.h"
#include "shell/support/help_and_links.h"

namespace {

bool hasSwitch(const std::vector<std::string>& args, const char* wanted) {
  for (std::string a : args) {
    for (auto& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (a == wanted) return true;
  }
  return false;
}

bool displayAvailable() {
  const char* platform = getenv("QT_QPA_PLATFORM");
  return getenv("DISPLAY") || getenv("WAYLAND_DISPLAY") || (platform && *platform);
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<std::string> all(argv, argv + argc);
  const std::vector<std::string> arguments(all.begin() + 1, all.end());
  // The quiet technical report runs where no screen exists (a support
  // script, a service account): decided before Qt looks for one.
  const bool headless = hasSwitch(arguments, "/TECHZN32QUIET") && !displayAvailable();
  if (headless) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!headless && !displayAvailable()) {
    std::fprintf(stderr, "KESTR32: no display is available (DISPLAY and WAYLAND_DISPLAY are not set).\n");
    return 1;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kestr32"));

  platform::QtUserInteraction shown;
  // Without a screen nobody could answer a box: messages go to standard error.
  platform::UnattendedInteraction unattended(
      [](std::string_view line) { std::fprintf(stderr, "KESTR32: %.*s\n", static_cast<int>(line.size()), line.data()); });
  platform::UserInteraction& interaction = headless ? static_cast<platform::UserInteraction&>(unattended) : shown;
  platform::ScopedInteraction scope(interaction);

  auto& core = core::core();
  // The default-submitter check of the core services opens the submitter form.
  reference::parties::submitters::InstallSubmitterServices();
  // The claim saves and eligibility requests choose their payer in this dialog.
  claims::payer_select::InstallSubPayerSelectDialog();
  // The institutional claim entry points open this form.
  claims::institutional::form::qt::InstallInstitutionalClaimForm();
  // The professional claim entry points open this form.
  claims::professional::form::qt::InstallProfessionalClaimForm();
  // The eligibility request entry points open this form.
  eligibility::entry::qt::InstallEligibilityRequestForm();
  eligibility::quick::qt::InstallEligibilityRequestLiteForm();
  // The plan of care entry points open this form.
  attachments::plan_of_care::qt::InstallPlanOfCareForm();
  // The medical attachment entry points open this form.
  attachments::medical::qt::InstallMedicalAttachmentForm();
  // The claim menus' Import buttons and the scheduled imports run through these.
  claims::operations::import::qt::InstallClaimImportForms();
  // The claims menus and the scheduled runs start claim processing here.
  claims::operations::processing::qt::InstallClaimProcessing();
  // The prepare runs of the claims menus show their progress window.
  prepare::gui::qt::InstallPrepareProgressWindow();
  // The reference hub and the claim form open these windows above them.
  claims::operations::menus::qt::NeighbourWindows neighbours;
  // The subsystems open documents through the desktop as the shell does.
  core::gui::SetDocumentOpener(shell::OpenDocument);
  // The 277 archive loads post the files they archive.
  responses::InstallClaimStatusPosting();
  // Empty backup and restore folders default to the first removable medium.
  admin::backup::InstallRemovableMediaServices(core);
  // An empty or missing reader setting takes the reader of the install folder.
  core.environment.findAcrobatReader = [&core](const std::string& configured, bool allow301) {
    std::string found;
    core::FindAcrobatReader(core, configured, false, allow301, found);
    return found;
  };
  core.environment.applyApplicationTitle = [](const std::string& title) {
    QApplication::setApplicationDisplayName(platform::fromAnsi(title));
  };

  // The search for a running copy takes the name when it is free, so two
  // starts that overlap cannot both run as the single copy.
  shell::SingleInstance single;
  shell::StartupHooks hooks;
  hooks.findRunningCopy = [&single](const std::string& title) {
    return single.AnotherCopyHolds(platform::fromAnsi(title));
  };
  hooks.showRunningCopy = [](const std::string& title) {
    shell::SingleInstance::ShowRunningCopy(platform::fromAnsi(title));
  };
  hooks.writeTechnicalReport = [&interaction] {
    try {
      shell::calls::WriteTechnicalReport();
    } catch (const std::exception& e) {
      interaction.message(e.what(), platform::MessageKind::error);
    }
  };
  hooks.showSplash = [] { shell::calls::ShowSplashWindow(); };

  const shell::StartupResult start =
      shell::RunProgramStartup(core, interaction, arguments, shell::InvocationText(all), hooks);
  if (!start.runMainWindow()) return start.exitStatus();

  if (!start.title.empty()) single.Listen(platform::fromAnsi(start.title));

  shell::TfrmMenu window;
  QObject::connect(&single, &shell::SingleInstance::showRequested, &window, &shell::TfrmMenu::BringToFront);
  window.show();
  QApplication::exec();
  // The NCCI loader may still run when the window closes early.
  edits::EndEditEngine();
  return 0;
}
