// The error list button of a claim form: the error list window over the
// form's list, then the chosen entry's place brought into view and its
// control focused with its message shown. The save opens it too, after a
// refused save; then the window shows only when the user wants it shown
// (EnableClaimEditErrorAutoDisplay), else the first entry is gone to.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "claims/framework/error_presenter.h"
#include "claims/framework/form_guards.h"
#include "claims/framework/form_view.h"
#include "edits/validation_list.h"

namespace claims::error_display {

// The error list window of the program, set once by its Qt side
// (InstallErrorListWindow, qt/error_list_window.h); empty headless.
using ErrorListWindow = std::function<int(const edits::TEditValidationList& list)>;
ErrorListWindow& ProgramErrorListWindow();

struct ErrorListButton {
  // The error list window: the chosen entry's index, or -1 (empty: the
  // program's window, when it has one).
  std::function<int(const edits::TEditValidationList& list)> chooseEntry;
  // Brings the entry's place into view: the control that shows it ("" none
  // to focus), nullopt when its place cannot be shown.
  std::function<std::optional<std::string>(std::size_t entry)> reveal;
  bool autoDisplay = true;
};

// byUser: a click, else the save's call. Nothing while the form is busy.
void ErrorListButtonClick(const ErrorListButton& button, bool byUser, framework::ErrorPresenter& presenter,
                          framework::FormView& view, const edits::TEditValidationList& list,
                          const framework::FormGuards& guards);

}  // namespace claims::error_display
