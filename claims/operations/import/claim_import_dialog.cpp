/*
 * Drives an interactive claim import from the choice of a file to the preview of its report,
 * reaching the window only through the view interface. FormCreate has to run first: it builds the
 * file list and decides whether the selection panel shows, and chosenFile relies on both. The
 * Import button checks the choice, takes the locks, asks for confirmation and enters runImport,
 * which passes this object to ImportClaimFile as the host. Pending messages are processed during a
 * run, so another button's handler can start in the middle of it; busy_, running_ and previewing_
 * decide what it may still do.
 */
#include "claims/operations/import/claim_import_dialog.h"

#include "claims/operations/import/import_folder.h"
#include "claims/operations/import/import_library.h"
#include "claims/operations/import/import_messages.h"
#include "claims/operations/import/import_report.h"
#include "claims/operations/import/import_run.h"
#include "common/flag_scope.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "platform/paths/paths.h"

namespace claims::operations::import {
namespace {

using platform::MessageKind;

using common::FlagScope;

}  // namespace

// The settings are read once here, so the dialog keeps its method and remembered file names even
// if the program's settings change while it is open. The ImportEnvironment of a run reads them
// again for itself.
ClaimImportDialog::ClaimImportDialog(core::Core& core, const ClaimImportKind& kind, platform::UserInteraction& ui,
                                     ClaimImportDialogView& view, core::ScheduledRunLocks locks)
    : core_(core), kind_(kind), ui_(ui), view_(view), locks_(std::move(locks)), settings_(kind.ReadSettings(core.settings)) {}

void ClaimImportDialog::FormCreate() {
  CancelRequested = LibraryCallActive = running_ = previewing_ = busy_ = false;
  firstActivation_ = true;
  std::string caption = kind_.DialogCaption;
  if (settings_.Method == kMethodPrintImage) {
    caption += " (Printmorph)";
    view_.SetSelectLabel("Select Printmorph Map File (Print File):");
  } else if (settings_.Method == kMethodIntermediate) {
    caption += " (Intermediate File)";
    view_.SetSelectLabel("");
  } else if (settings_.Method == kMethodEmc) {
    caption += " (EMC File)";
    view_.SetSelectLabel("Select EMC File:");
  }
  view_.SetCaption(caption);
  items_ = ListImportFiles(ImportFolder(core_, kind_), settings_.Method);
  const std::string& last = settings_.Method == kMethodPrintImage ? settings_.MapFile : settings_.EmcFile;
  // Stays -1, nothing selected, when the remembered file is no longer in the list. Only the file
  // part of an item is compared, since a map's item also carries its print file in parentheses.
  int selected = -1;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (platform::equalsIgnoringAsciiCase(FileOfListItem(items_[i]), last)) selected = static_cast<int>(i);
  view_.SetFileList(items_, selected);
  // With a single file there is nothing to choose, so the panel stays hidden and chosenFile takes
  // that file without asking.
  panelVisible_ = settings_.Method != kMethodIntermediate && items_.size() > 1;
  view_.SetSelectPanelVisible(panelVisible_);
}

// An empty result means that no file was chosen, except for the intermediate method, which needs
// none. panelWithItems tells the caller whether the user could have picked one, and so whether to
// ask for a selection or to report that there are no files.
std::string ClaimImportDialog::chosenFile(bool& panelWithItems) const {
  panelWithItems = panelVisible_ && !items_.empty();
  if (settings_.Method == kMethodIntermediate) return {};
  const std::string& last = settings_.Method == kMethodPrintImage ? settings_.MapFile : settings_.EmcFile;
  if (panelVisible_) {
    const int index = view_.SelectedIndex();
    // The view answers -1 when nothing is selected, so the index is checked at both ends before it
    // is used.
    return index >= 0 && index < static_cast<int>(items_.size()) ? FileOfListItem(items_[index]) : std::string();
  }
  // The panel is hidden, so there is at most one item. With none, the remembered name is still
  // tried, and inputChecksPass then reports what is wrong with it.
  return items_.empty() ? last : FileOfListItem(items_.front());
}

// Reports problems before any lock is taken or the confirmation is asked. The host is a bare
// ImportRunHost because the environment only serves to compose the message texts here.
bool ClaimImportDialog::inputChecksPass(const std::string& file) const {
  ImportRunHost quiet;
  const ImportEnvironment env(core_, kind_, ui_, true, quiet);
  const std::string folder = ImportFolder(core_, kind_);
  const bool preprocessed = !settings_.Preprocessor.empty();
  if (settings_.Method == kMethodPrintImage) {
    const std::string print = PrintFileOfMap(folder, file);
    if (print.empty()) {
      ui_.message(CorruptMapFileText(env, file), MessageKind::error);
      return false;
    }
    // With a preprocessor configured, a missing input file is no error yet, because that program
    // runs first and may still create it. The map itself must be readable either way, since it
    // names the print file.
    if (!preprocessed && !ImportFilePath(folder, print)) {
      ui_.message(MissingPrintFileText(env, print), MessageKind::error);
      return false;
    }
  } else if (settings_.Method == kMethodEmc && !preprocessed && !ImportFilePath(folder, file)) {
    ui_.message(MissingEmcFileText(env), MessageKind::error);
    return false;
  }
  return true;
}

void ClaimImportDialog::BtnImportClick() {
  // Message boxes and the run can let a second click through; it is dropped here instead of
  // starting a nested import.
  if (busy_) return;
  const FlagScope busy(busy_);
  bool panelWithItems = false;
  const std::string file = chosenFile(panelWithItems);
  if (file.empty() && settings_.Method != kMethodIntermediate) {
    const std::string kindWord = settings_.Method == kMethodPrintImage ? "Printmorph map" : "EMC";
    if (panelWithItems) {
      ui_.message("Please select a " + kindWord + " file for import.", MessageKind::warning);
    } else {
      ImportRunHost quiet;
      const ImportEnvironment env(core_, kind_, ui_, true, quiet);
      ui_.message(NoImportFilesText(env, kindWord), MessageKind::warning);
    }
    return;
  }
  if (!inputChecksPass(file)) return;

  const bool exclusive = core_.settings.ClaimImportRequiresExclusive;
  bool exclusiveHeld = false, importHeld = false;
  // Frees what is held in the reverse order of taking it and clears both flags, so a second call
  // does nothing. That matters when a refused import lock has already given up exclusive access
  // and the message box after it throws into the catch block.
  const auto release = [&] {
    if (importHeld && locks_.releaseClaimImportLock) locks_.releaseClaimImportLock();
    if (exclusiveHeld && locks_.releaseExclusiveSystemAccess) locks_.releaseExclusiveSystemAccess();
    importHeld = exclusiveHeld = false;
  };
  try {
    if (exclusive) {
      if (locks_.acquireExclusiveSystemAccess(true) < 0) {
        ui_.message("Claim import operations require exclusive system access. Instruct all other users to exit "
                    "this program before performing a claim import run.",
                    MessageKind::error);
        return;
      }
      exclusiveHeld = true;
    }
    if (locks_.acquireClaimImportLock(!exclusive) < 0) {
      // Released before the message box, so that exclusive access does not keep others out for as
      // long as the box stays open.
      release();
      ui_.message("Another user is currently importing claims or performing some other activity that requires "
                  "exclusive claim import control. Please perform this claim import operation at a later time.",
                  MessageKind::error);
      return;
    }
    importHeld = true;
    // Asked with the locks already held, so a confirmed run cannot be refused afterwards;
    // declining has to give them back.
    if (ui_.confirm("Ready to start the claim import process?", MessageKind::confirmation, platform::kOkCancel,
                    platform::Button::ok) != platform::ModalResult::ok) {
      release();
      return;
    }
    runImport(file);
  } catch (...) {
    release();
    throw;
  }
  release();
}

void ClaimImportDialog::runImport(const std::string& file) {
  view_.SetImportVisible(false);
  view_.SetCancelButton("&Cancel", true);
  view_.ProcessPendingMessages();
  running_ = true;
  common::TClaimImportRequest own{};
  common::TClaimImportRequest& request = Request != nullptr ? *Request : own;
  // Replaces the whole record, so anything the caller had put into its request is lost. Through
  // the reference, the counts of the run end up in the caller's record when there is one.
  request = core::BuildScheduledImportRequest(core_, kind_.Institutional);
  if (settings_.Method == kMethodEmc) request.InputFileName.Set(file);
  ImportEnvironment env(core_, kind_, ui_, true, *this);
  env.translatorStallSeconds = TranslatorStallSeconds;
  env.checkDefaultPrinter = CheckDefaultPrinter;
  try {
    ImportClaimFile(env, file, request);
  } catch (...) {
    // Left set, this flag would make the Cancel button go on requesting a cancel instead of
    // closing the dialog.
    running_ = false;
    throw;
  }
  running_ = false;
  // Has to be set before the result buttons are enabled, because BtnViewResultsClick passes it to
  // the preview.
  lastRun_ = ImportReportRunOf(request, settings_.Method, file);
  kind_.RememberFile(core_.settings, settings_.Method, file);
  view_.SetCancelButton("&Close", true);
  view_.SetResultButtons(request.ImportedCount > 0, request.RejectedCount > 0);
}

// One button with two roles: during a run it only records the request and leaves the dialog open,
// otherwise it closes it. A library call in progress is told separately, in addition to the flag.
void ClaimImportDialog::BtnCancelClick() {
  if (running_) {
    if (LibraryCallActive) CancelImportLibraryCall();
    CancelRequested = true;
    return;
  }
  view_.CloseWithResult(kCloseResult);
}

void ClaimImportDialog::BtnViewResultsClick(bool rejects) {
  if (busy_) return;
  const FlagScope busy(busy_);
  if (CheckDefaultPrinter && !CheckDefaultPrinter()) return;
  // So that an import elsewhere cannot replace the table the report reads.
  if (locks_.acquireClaimImportLock(true) < 0) {
    ui_.message("Another user is currently importing claims or performing some other activity that requires "
                "exclusive claim import control. Please try viewing this report at a later time.",
                MessageKind::error);
    return;
  }
  // Frees the lock on a normal return and also when the preview throws. Declared before the
  // previewing flag, it is destroyed after it, so the lock outlasts the preview.
  struct Release {
    core::ScheduledRunLocks& locks;
    ~Release() { locks.releaseClaimImportLock(); }
  } release{locks_};
  // While this is set, FormCloseQuery refuses to close the dialog under the open preview.
  const FlagScope previewing(previewing_);
  PreviewImportReport(kind_, rejects, lastRun_);
}

void ClaimImportDialog::ShowLibraryStatus(const common::TClaimImportStatusInfo& status) {
  const int imported = status.ImportedCount, rejected = status.RejectedCount;
  view_.ShowProgress(status.TotalClaims, imported + rejected);
  // The amounts are whole numbers of ten-thousandths of a dollar: 1234500 is shown as 123.45.
  view_.ShowTotals(imported, static_cast<double>(static_cast<std::int64_t>(status.ImportedAmount)) / 10000.0,
                   rejected, static_cast<double>(static_cast<std::int64_t>(status.RejectedAmount)) / 10000.0);
  view_.ShowStatus(common::Trim(status.Message.Get()));
  view_.ProcessPendingMessages();
}

}  // namespace claims::operations::import
