/*
 * Gives edits their popup menus: one shared empty menu that keeps the standard one from appearing,
 * and lookup menus whose items pass their caption to a handler. The menu of a control is stored in
 * a dynamic property, while a small link object carries its context-menu connection, so the two
 * are set together. AttachLookupLists first puts the shared menu on the form's line edits and then
 * replaces it where a list exists. Call FreeLookupPopupMenus before attaching again, or the
 * earlier menus stay with the form until it is destroyed.
 */
#include "core/gui/lookup_menus.h"

#include <QLineEdit>
#include <QPointer>
#include <vector>

#include "core/forms/lookup_lists.h"
#include "core/forms/lookup_tables.h"
#include "dbaccess/controls/cb_edit.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace core::gui {
namespace {

constexpr const char* kPopupMenuProperty = "kestrPopupMenu";
constexpr const char* kTagProperty = "Tag";
constexpr const char* kPopupLinkName = "kestrPopupLink";

// The QPointer turns null when the menu is deleted, which is how EditPopupMenu knows that it has
// to create a new one.
QPointer<QMenu>& editMenu() {
  static QPointer<QMenu> menu;
  return menu;
}

bool IsLookupMenu(const QMenu* menu) { return menu != nullptr && menu->property(kTagProperty).toInt() == forms::kLookupMenuTag; }

// The context-menu request of a control goes to the handler held by a small
// child object, so that replacing the handler drops the old connection.
void LinkContextPopup(QWidget* control, const ContextPopupHandler& handler) {
  if (QObject* old = control->findChild<QObject*>(kPopupLinkName, Qt::FindDirectChildrenOnly)) delete old;
  control->setContextMenuPolicy(Qt::CustomContextMenu);
  // The custom policy stays on with nothing connected, so a right click shows no menu at all, not
  // even Qt's own for line edits.
  if (!handler) return;
  auto* link = new QObject(control);
  link->setObjectName(kPopupLinkName);
  QObject::connect(control, &QWidget::customContextMenuRequested, link,
                   platform::guardedSlot([control, handler](const QPoint& pos) {
                     handler(control, PopupMenuOf(control), control->mapToGlobal(pos));
                   }));
}

// owner is the Qt parent and decides how long the menu lives; control is only what the click
// handler receives.
QMenu* NewItemMenu(QWidget* owner, QWidget* control, const std::vector<std::string>& captions,
                   const MenuItemHandler& onItemClick) {
  auto* menu = new QMenu(owner);
  for (const std::string& caption : captions) {
    // A '&' in a value is text, not a hot key (hot keys are manual).
    QString text = platform::fromAnsi(caption);
    // "A&B" becomes "A&&B", which the menu shows as "A&B". The handler still gets the unchanged
    // caption, since the lambda holds its own copy.
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* item = menu->addAction(text);
    QObject::connect(item, &QAction::triggered, menu, platform::guardedSlot([control, caption, onItemClick](bool) {
                       if (onItemClick) onItemClick(control, caption);
                     }));
  }
  return menu;
}

}  // namespace

// Created without a parent, so no form takes it along when it closes; it lives until
// FreeEditPopupMenu.
QMenu* EditPopupMenu() {
  if (!editMenu()) editMenu() = new QMenu();
  return editMenu();
}

void FreeEditPopupMenu() { delete editMenu().data(); }

// A control that never had a menu has no such property and yields null. The control itself must
// not be null.
QMenu* PopupMenuOf(const QWidget* control) {
  return qobject_cast<QMenu*>(control->property(kPopupMenuProperty).value<QObject*>());
}

void SetPopupMenu(QWidget* control, QMenu* menu) {
  control->setProperty(kPopupMenuProperty, QVariant::fromValue(static_cast<QObject*>(menu)));
}

void AttachEditPopupMenu(QWidget* owner) {
  for (QLineEdit* edit : owner->findChildren<QLineEdit*>()) {
    SetPopupMenu(edit, EditPopupMenu());
    LinkContextPopup(edit, {});  // an empty menu: nothing appears
  }
}

// popup() returns at once, so the choice arrives later through the item's triggered signal.
void ShowPopupMenu(QWidget*, QMenu* menu, const QPoint& globalPos) {
  if (menu != nullptr && !menu->isEmpty()) menu->popup(globalPos);
}

// A bound edit takes the caption as it is, while a plain line edit needs it converted to Qt text.
// Other widgets are ignored.
void SetEditTextFromItem(QWidget* control, const std::string& caption) {
  if (auto* edit = dynamic_cast<dbaccess::TCBEdit*>(control)) {
    edit->SetText(caption);
  } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
    line->setText(platform::fromAnsi(caption));
  }
}

void AttachLookupLists(QWidget* form, const std::string& formName, const std::string& siteDatabase,
                       const std::string& sharedDatabase, const ContextPopupHandler& onContextPopup,
                       const MenuItemHandler& onItemClick) {
  AttachEditPopupMenu(form);
  const QList<dbaccess::TCBEdit*> edits = dbaccess::FindDataEdits(form);
  std::vector<forms::LookupEdit> described;
  described.reserve(static_cast<std::size_t>(edits.size()));
  for (dbaccess::TCBEdit* edit : edits) {
    const QMenu* menu = PopupMenuOf(edit);
    // A header edit is bound through the master panel by its FieldName and
    // carries no LinkedField; either way the list goes by the edit's field.
    const std::string& field = edit->LinkedField.empty() ? edit->FieldName : edit->LinkedField;
    described.push_back({field, menu != nullptr && menu != EditPopupMenu()});
  }
  const auto menus = forms::ReadLookupMenus(siteDatabase, sharedDatabase, formName, described);
  // edits, described and menus share one index: menus[i] is the answer for edits[i]. An empty
  // entry means no list, and that edit keeps the shared menu.
  for (std::size_t i = 0; i < menus.size() && i < described.size(); ++i) {
    if (!menus[i]) continue;
    QWidget* edit = edits[static_cast<qsizetype>(i)];
    QMenu* menu = NewItemMenu(form, edit, menus[i]->items, onItemClick);
    // The tag is what FreeLookupPopupMenus later recognizes these menus by; the shared menu
    // carries none and is spared.
    menu->setProperty(kTagProperty, forms::kLookupMenuTag);
    SetPopupMenu(edit, menu);
    LinkContextPopup(edit, onContextPopup);
  }
}

void FreeLookupPopupMenus(QWidget* form) {
  for (dbaccess::TCBEdit* edit : dbaccess::FindDataEdits(form)) {
    QMenu* menu = PopupMenuOf(edit);
    if (!IsLookupMenu(menu)) continue;
    // The property holds a bare pointer that does not clear itself, so it is emptied before the
    // menu is deleted.
    SetPopupMenu(edit, nullptr);
    LinkContextPopup(edit, {});
    delete menu;
  }
}

void AttachLobPopupMenu(bool institutional, bool professional, const ContextPopupHandler& onContextPopup,
                        const MenuItemHandler& onItemClick, QWidget* control, bool includeMedigap) {
  const std::vector<std::string> captions = forms::LobMenuCaptions(institutional, professional, includeMedigap);
  // Deletes only a menu parented to the control, as an earlier call here leaves behind. A lookup
  // menu belongs to the form and the shared one to no widget, so both survive.
  if (QMenu* old = PopupMenuOf(control); old != nullptr && old != EditPopupMenu() && old->parent() == control) {
    delete old;
  }
  QMenu* menu = NewItemMenu(control, control, captions, onItemClick);
  SetPopupMenu(control, menu);
  LinkContextPopup(control, onContextPopup);
}

}  // namespace core::gui
