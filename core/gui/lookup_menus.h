// The popup menus of the data-entry forms' edits: the shared empty edit
// menu that replaces the system's own, the lookup menus of ready-made
// values, and the line-of-business menu.
#pragma once

#include <QMenu>
#include <QWidget>
#include <functional>
#include <string>

namespace core::gui {

// The menu a popup handler is asked to show for a control (AutoPopup is
// off: the form decides) and the handler of a chosen item.
using ContextPopupHandler = std::function<void(QWidget* control, QMenu* menu, const QPoint& globalPos)>;
using MenuItemHandler = std::function<void(QWidget* control, const std::string& caption)>;

// The one empty edit menu of the program (created on first use).
QMenu* EditPopupMenu();
// Frees it (program end).
void FreeEditPopupMenu();

// The popup menu a control carries (nullptr: none).
QMenu* PopupMenuOf(const QWidget* control);
void SetPopupMenu(QWidget* control, QMenu* menu);

// Gives every text edit owned by `owner` the shared edit menu, replacing any
// menu it had; the system's own edit menu no longer appears.
void AttachEditPopupMenu(QWidget* owner);

// The default popup handler: shows the menu at the mouse position.
void ShowPopupMenu(QWidget* control, QMenu* menu, const QPoint& globalPos);
// The default item handler: a bound edit takes the caption as its text,
// which is a user change (it asks the form for edit mode).
void SetEditTextFromItem(QWidget* control, const std::string& caption);

// The edit menu on every edit of the form, then the lookup menus from
// LOOKLOCL (site values, on siteDatabase) and LOOKUP (shared values, on
// sharedDatabase) for the form named formName. Menus are owned by the form.
// An open failure of a lookup table passes to the caller.
void AttachLookupLists(QWidget* form, const std::string& formName, const std::string& siteDatabase,
                       const std::string& sharedDatabase, const ContextPopupHandler& onContextPopup = ShowPopupMenu,
                       const MenuItemHandler& onItemClick = SetEditTextFromItem);
// Frees the lookup menus of the form's bound edits (not the shared edit menu).
void FreeLookupPopupMenus(QWidget* form);

// A new menu on `control` listing the lines of business ("%-3s - %s").
void AttachLobPopupMenu(bool institutional, bool professional, const ContextPopupHandler& onContextPopup,
                        const MenuItemHandler& onItemClick, QWidget* control, bool includeMedigap);

}  // namespace core::gui
