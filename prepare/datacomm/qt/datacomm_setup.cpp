/*
 * Opens the communications set-up list as a modal window and returns once it is closed.
 */
#include "prepare/datacomm/datacomm_setup.h"

#include "core/core_state.h"
#include "platform/qtgui/guarded.h"
#include "prepare/datacomm/qt/comm_list_window.h"

namespace prepare {

void ShowDataCommSetupList() {
  datacomm::TfrmCommList form(core::core());
  form.exec();
}

}  // namespace prepare
