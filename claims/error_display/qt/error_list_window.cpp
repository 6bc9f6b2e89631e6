/*
 * Fills the program's shared window slot with a function that opens the edit error list over
 * whichever window is then active.
 */
#include "claims/error_display/qt/error_list_window.h"

#include <QApplication>

#include "claims/error_display/error_list_button.h"
#include "edits/forms/edit_error_list.h"

namespace claims::error_display {

void InstallErrorListWindow() {
  ProgramErrorListWindow() = [](const edits::TEditValidationList& list) {
    return edits::ShowEditErrorList(list, QApplication::activeWindow());
  };
}

}  // namespace claims::error_display
