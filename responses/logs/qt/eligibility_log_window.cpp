/*
 * Shows the 271 log as a dialog: buttons and popup items run the controller, and the grid shows
 * its work table through the base class's ShowTable. The constructor builds the widgets first,
 * then the controller, and then attaches the table. The controller calls back into the window as
 * its view, and UpdateButtons carries its answer to the widgets.
 */
#include "responses/logs/qt/eligibility_log_window.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

#include "core/access_lock.h"
#include "core/core_state.h"
#include "core/gui/form_controls.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"

namespace responses::logs::qt {

const std::vector<LogColumn>& Eligibility271Columns() {
  static const std::vector<LogColumn> c = {
      {"A_DATE", "Date", 11},          {"A_TIME", "Time", 6},           {"A_SUBMIT", "Sender", 14},
      {"A_RECEIVE", "Receiver", 14},   {"A_RSPCNT", "# Resp", 5, true}, {"A_ISACTRL", "ISA Ctl. #", 10},
      {"A_GSCTRL", "Group Ctl #", 10}, {"A_STCTRL", "Trans Set #", 10}, {"A_FILE", "Archive File", 16},
      {"A_DUMMY", "", 200}};
  return c;
}

TfrmAnsi271Archive::TfrmAnsi271Archive(const LogServices& services, bool institutional, QWidget* parent)
    : TfrmResponseLog(parent) {
  setObjectName(QStringLiteral("frmAnsi271Archive"));
  setWindowTitle(QString::fromLatin1(institutional ? "Institutional " : "Professional ") +
                 QStringLiteral("Eligibility Benefit Response Log"));
  ViewResponseReport1 = MenuItem("ViewResponseReport1", "View Eligibility Benefit Response Report");
  DeleteEntry1 = MenuItem("DeleteEntry1", "Delete Selected Eligibility Benefit Response Entry");
  RefreshLog1 = MenuItem("RefreshLog1", "Refresh Eligibility Benefit Response File Log");
  BtnViewResponseReport = Button("BtnViewResponseReport", "&View Response Report");
  BtnDelete = Button("BtnDelete", "&Delete");
  BtnRefresh = Button("BtnRefresh", "&Refresh");
  LayOut({BtnViewResponseReport, BtnDelete, BtnRefresh});

  // controller_ is still empty here. A unique_ptr cannot be copied, so the helper works on the
  // member itself, and the commands may use it only once they run.
  ConnectLogCommands(controller_, BtnViewResponseReport, ViewResponseReport1, BtnDelete, DeleteEntry1, BtnRefresh,
                     RefreshLog1);

  // FormCreate.
  controller_ = std::make_unique<EligibilityLogController>(services, institutional, *this);
  // ShowTable builds a grid model only for an open table, so Create must come first.
  controller_->Create();
  ShowTable(&controller_->Table(), Eligibility271Columns());
  setProperty("HelpContext", 8);
  setMinimumSize(560, 260);
  core::gui::ScaleFormConstraints(this);
  // Read after the scaling, so a minimum raised above 900 by 380 wins over these start sizes.
  resize(std::max(minimumWidth(), 900), std::max(minimumHeight(), 380));
  UpdateButtons();
}

// The grid model points into the set of the controller's table. It is dropped here, while
// controller_ still exists, because members are destroyed after this body.
TfrmAnsi271Archive::~TfrmAnsi271Archive() { ShowTable(nullptr, Eligibility271Columns()); }

void TfrmAnsi271Archive::UpdateButtons() {
  // Lets the call pass harmlessly while the constructor has not yet made the controller.
  if (!controller_) return;
  const EligibilityLogButtons b = controller_->Buttons();
  BtnViewResponseReport->setEnabled(b.View);
  ViewResponseReport1->setEnabled(b.View);
  BtnDelete->setEnabled(b.Delete);
  DeleteEntry1->setEnabled(b.Delete);
}

void ShowEligibilityResponseLog(const LogServices& services, core::UserAccessControl& access, bool institutional) {
  ShowLogWindow<TfrmAnsi271Archive>(services, access, institutional, core::kEligibilityLock, kEligibilityLockedText);
}

}  // namespace responses::logs::qt

namespace responses {

void ShowEligibilityResponseLog(bool isInstitutional) {
  logs::qt::ShowEligibilityResponseLog(logs::DefaultLogServices(), core::userAccess(), isInstitutional);
}

}  // namespace responses
