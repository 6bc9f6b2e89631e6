/*
 * Takes one entry from a form's error list, through a window that lets the user choose or else the
 * first, and brings its control into view with focus and message. The program-wide window is one
 * shared function object, empty until something assigns it.
 */
#include "claims/error_display/error_list_button.h"

namespace claims::error_display {

ErrorListWindow& ProgramErrorListWindow() {
  static ErrorListWindow window;
  return window;
}

void ErrorListButtonClick(const ErrorListButton& button, bool byUser, framework::ErrorPresenter& presenter,
                          framework::FormView& view, const edits::TEditValidationList& list,
                          const framework::FormGuards& guards) {
  if (guards.busy) return;
  int entry = -1;
  const ErrorListWindow& window = button.chooseEntry ? button.chooseEntry : ProgramErrorListWindow();
  if ((byUser || button.autoDisplay) && window) entry = window(list);
  // With no window shown, or when it returns -1, the first entry is taken; an empty list keeps -1
  // and the click ends.
  if (entry < 0 && !list.empty()) entry = 0;
  if (entry < 0 || static_cast<std::size_t>(entry) >= list.size()) return;
  const auto index = static_cast<std::size_t>(entry);
  const std::optional<std::string> control =
      button.reveal ? button.reveal(index) : std::optional<std::string>(std::string(presenter.Name(list[index].Control)));
  if (!control || control->empty()) return;
  view.setVisible(*control, true);
  view.setFocus(*control);
  presenter.LastErrorControl = *control;
  view.setValue(presenter.Names.MessageLabel, list[index].Messages);
}

}  // namespace claims::error_display
