/*
 * Builds the facility windows on top of the facility member: an edit dialog with lookup menus, a
 * list with two sort buttons, and routines that run the list for upkeep or for picking. A chosen
 * menu item comes back through LookupItemClick, and F2 opens the same menus through an event
 * filter on the data edits. A pick clears Found, sets order and start row, runs the list, and
 * reports success only if the row callback filled the record.
 */
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

#include "core/core_state.h"
#include "core/forms/lookup_tables.h"
#include "core/gui/lookup_menus.h"
#include "core/maintenance/client_sync.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/controls/cb_edit.h"
#include "platform/qtgui/guarded.h"
#include "reference/codes/facilities/facilities.h"
#include "reference/codes/facilities/facility_member.h"

namespace reference::codes::facilities {

TfrmFacilityUp::TfrmFacilityUp(QWidget* parent) : frame::CodeUpDialog(FacilityMember(), parent), BtnSave(BtnOK) {
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  core::gui::AttachLookupLists(
      this, "frmFacilityUp", core::kMainDataBaseName,
      core::forms::SharedLookupDatabaseName(core::IsClientInstall(core::core())), core::gui::ShowPopupMenu,
      [this](QWidget* edit, const std::string& caption) { platform::guarded([&] { LookupItemClick(edit, caption); }); });
  // The filter sees F2 before the edit itself does.
  for (dbaccess::TCBEdit* edit : dbaccess::FindDataEdits(this)) edit->installEventFilter(this);
}

TfrmFacilityUp::~TfrmFacilityUp() { core::gui::FreeLookupPopupMenus(this); }

// The general edit menu and an empty lookup menu both count as none, so F2 has nothing to open for
// them.
QMenu* TfrmFacilityUp::LookupMenuOf(QWidget* edit) const {
  QMenu* menu = core::gui::PopupMenuOf(edit);
  return menu == core::gui::EditPopupMenu() || (menu && menu->isEmpty()) ? nullptr : menu;
}

void TfrmFacilityUp::LookupItemClick(QWidget* edit, const std::string& caption) {
  // isHidden reads the button's own state, so a dialog that is not on screen yet doesn't pass for
  // a read-only one.
  if (BtnSave->isHidden()) return;
  auto* bound = dynamic_cast<dbaccess::TCBEdit*>(edit);
  if (!bound) return;
  bound->setFocus();
  // A caption without a blank is a value alone.
  bound->SetText(caption.substr(0, caption.find(' ')));
}

bool TfrmFacilityUp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F2 && !(key->modifiers() & Qt::AltModifier)) {
      auto* edit = qobject_cast<QWidget*>(watched);
      if (QMenu* menu = edit && edit->isVisible() ? LookupMenuOf(edit) : nullptr)
        menu->popup(edit->mapToGlobal(QPoint(edit->width() / 2, edit->height())));
      // F2 is used up even when no menu opens; Alt+F2 goes on to the frame.
      return true;
    }
  }
  return frame::CodeUpDialog::eventFilter(watched, event);
}

TfrmFacilityList::TfrmFacilityList(QWidget* parent)
    : frame::CodeListWindow(FacilityMember(), core::core(), parent), rbSortByID(SortButtons.at(0)),
      rbSortByName(SortButtons.at(1)) {
  PrepareFacilityList(Controller(), {});  // by ID, no start values
}

void MaintainFacilities() {
  TfrmFacilityList window;
  frame::RunMaintenance(window);
}

bool SelectFacility(const TFacilitySelectionOptions& Options, TFacilitySelection& Facility) {
  Facility.Found = false;
  TfrmFacilityList window;
  // Replaces the order and start row that the window's constructor had set.
  PrepareFacilityList(window.Controller(), Options);
  frame::RunSelectRow(window, Options.AllowMaintenance, std::string(),
                      [&](dbaccess::TCBDataSet& row) { FillFacilitySelection(row, Facility); });
  return Facility.Found;
}

}  // namespace reference::codes::facilities
