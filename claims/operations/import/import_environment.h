// What every step of an import run works with: the program state, the claim
// kind and its settings, how messages reach the user, and the window (or
// none) that shows the progress and takes the cancel request.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "claims/operations/import/import_kind.h"
#include "common/claim_import_records.h"
#include "platform/interaction/interaction.h"

namespace core {
class Core;
}

namespace claims::operations::import {

// The import dialog as the run sees it. The defaults are those of a run
// without a window on the screen.
class ImportRunHost {
 public:
  virtual ~ImportRunHost() = default;
  virtual bool Visible() const { return false; }
  virtual void ShowStatus(const std::string& /*text*/) {}
  virtual void ShowProgress(int /*maximum*/, int /*position*/) {}
  // The library's progress record; updates the controls whether shown or not.
  virtual void ShowLibraryStatus(const common::TClaimImportStatusInfo& /*status*/) {}
  virtual void DisableCancel() {}
  virtual void ProcessPendingMessages() {}

  bool CancelRequested = false;
  bool LibraryCallActive = false;
};

struct ImportEnvironment {
  ImportEnvironment(core::Core& core, const ClaimImportKind& kind, platform::UserInteraction& ui, bool interactive,
                    ImportRunHost& host);

  core::Core& core;
  const ClaimImportKind& kind;
  ImportSettings settings;
  platform::UserInteraction& ui;
  bool interactive;
  ImportRunHost& host;
  std::string folder;  // the import folder, ending in '/'
  // The stall limit of the translator; tests shorten it.
  int translatorStallSeconds = 30;
  // CheckDefaultPrinter of the reports; none: nothing is printed.
  std::function<bool()> checkDefaultPrinter;

  // The claim activity log of the kind.
  void Log(std::string_view line) const;
  // The log, and a box with OK when the run is interactive.
  void Report(std::string_view text, platform::MessageKind kind) const;
  // The status line, while the dialog is on the screen.
  void Status(const std::string& text) const;
  void ProcessPendingMessages() const { host.ProcessPendingMessages(); }
  std::string SupportContactText() const;
};

}  // namespace claims::operations::import
