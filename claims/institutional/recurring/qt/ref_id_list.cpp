/*
 * Gives each reference-ID combo box a list that is refilled just before it opens, drawn in two or
 * three columns and laid over the group's own fields. AttachRefIdLists does the wiring: one event
 * filter refills the list on the press that opens it, another places the popup when it is shown,
 * and the activated signal hands the chosen row to the recurring groups. Item data roles carry the
 * column texts and the row number between filling, drawing and choosing. Filling has to come
 * before showing, because the popup's height is worked out from the item count.
 */
#include "claims/institutional/recurring/qt/ref_id_list.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QFontMetrics>
#include <QStyle>

namespace claims::institutional::recurring::qt {

// Used both for the rows drawn and for the popup's height, so the two stay in step.
int RefIdItemHeight(const QFontMetrics& metrics) {
  return metrics.boundingRect(QStringLiteral("A Test String")).height() + 2;
}

namespace {

// kRowRole keeps the group row behind an item, because the item index can differ from it: with
// rows 0 and 2 filled, item 1 is row 2 and the closing "new" item is row 1.
constexpr int kIdRole = Qt::UserRole + 1, kTypeRole = Qt::UserRole + 2, kPayerRole = Qt::UserRole + 3,
              kRowRole = Qt::UserRole + 4;

// The columns of a list row, separated by a line in the button-face colour.
class RefIdDelegate : public QStyledItemDelegate {
 public:
  RefIdDelegate(bool lineGroup, QObject* parent) : QStyledItemDelegate(parent), lineGroup_(lineGroup) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), RefIdItemHeight(option.fontMetrics)};
  }

  // The style draws the background and selection, then the columns are drawn on top. For an item
  // 204 wide the inner width is 200, so the type column starts 110 from its left edge and the
  // payer column 150.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    // Without this the style would draw the item's text underneath the columns.
    o.text.clear();
    o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
    const QRect r = option.rect.adjusted(2, 0, -2, 0);
    const int typeLeft = r.left() + r.width() * 55 / 100;
    const int payerLeft = r.left() + r.width() * 75 / 100;
    p->save();
    p->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                    : option.palette.text().color());
    p->drawText(QRect(r.left(), r.top(), typeLeft - r.left() - 2, r.height()), Qt::AlignVCenter,
                index.data(kIdRole).toString());
    // Without a payer column the type runs on to the right edge.
    p->drawText(QRect(typeLeft + 3, r.top(), (lineGroup_ ? payerLeft : r.right()) - typeLeft - 3, r.height()),
                Qt::AlignVCenter, index.data(kTypeRole).toString());
    if (lineGroup_)
      p->drawText(QRect(payerLeft + 3, r.top(), r.right() - payerLeft - 3, r.height()), Qt::AlignVCenter,
                  index.data(kPayerRole).toString());
    p->setPen(option.palette.button().color());
    p->drawLine(typeLeft, r.top(), typeLeft, r.bottom());
    if (lineGroup_) p->drawLine(payerLeft, r.top(), payerLeft, r.bottom());
    p->restore();
  }

 private:
  bool lineGroup_;
};

// Places the open list over its group: from the ID field's left edge to
// the list's own, below the field or, for the groups at the foot of their
// pages, above it; as high as its items ask.
class PlaceFilter : public QObject {
 public:
  PlaceFilter(QComboBox* list, QWidget* id, bool upwards) : QObject(list), list_(list), id_(id), upwards_(upwards) {}
  // Acting on Show lets this geometry replace the one the popup was given before. Returning false
  // leaves the event to be handled as usual.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show) {
      QWidget* popup = list_->view()->window();
      const QRect box = RefIdListGeometry(*list_, *id_, upwards_);
      // The rows take what the popup's frame leaves of the box.
      const int frame = std::max(0, popup->height() - list_->view()->height());
      // A box 60 high with a frame of 2 leaves the view 58; the lower limit of 1 keeps the height
      // positive.
      list_->view()->setFixedHeight(std::max(1, box.height() - frame));
      popup->setGeometry(box);
    }
    return false;
  }

 private:
  QComboBox* list_;
  QWidget* id_;
  bool upwards_;
};

// Fills the list before it opens.
class OpenFilter : public QObject {
 public:
  OpenFilter(QComboBox* list, std::function<void()> fill) : QObject(list), fill_(std::move(fill)) {}
  // A filter sees the press before the combo box does, so the items are fresh by the time the list
  // opens. F4, Space and Alt+Down are handled as the opening keys; the event is always passed on.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress) fill_();
    if (e->type() == QEvent::KeyPress) {
      const auto* k = static_cast<QKeyEvent*>(e);
      const bool alt = k->modifiers() & Qt::AltModifier;
      if (k->key() == Qt::Key_F4 || k->key() == Qt::Key_Space || (alt && k->key() == Qt::Key_Down)) fill_();
    }
    return false;
  }

 private:
  std::function<void()> fill_;
};

}  // namespace

// Works in screen coordinates, since the popup is a window of its own. With the ID field at x 100,
// y 300, height 20, and the list button at x 260, the width is 160 unless a minimum is larger; a
// list 60 high starts at y 320, or at 240 when it opens upwards.
QRect RefIdListGeometry(const QComboBox& list, const QWidget& id, bool upwards) {
  const QPoint idAt = id.mapToGlobal(QPoint(0, 0));
  const int right = list.mapToGlobal(QPoint(0, 0)).x();
  const RefIdListSize size = RefIdListHeight(list.count(), RefIdItemHeight(QFontMetrics(list.font())));
  // Never narrower than the group's fields, whose columns it draws.
  int width = std::max({right - idAt.x(), id.width(), list.view()->minimumWidth()});
  // Room for the scroll bar is added so that it does not cover the last column.
  if (size.scrolls) width += list.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 1;
  const int top = upwards ? idAt.y() - size.height : idAt.y() + id.height();
  return {idAt.x(), top, width, size.height};
}

void FillRefIdList(QComboBox& list, const std::vector<RefIdListEntry>& entries, bool lineGroup) {
  // Keeps the clearing, adding and index reset from being signalled as changes of selection.
  const QSignalBlocker quiet(&list);
  list.clear();
  for (const RefIdListEntry& e : entries) {
    list.addItem(QString::fromStdString(e.text()));
    const int i = list.count() - 1;
    list.setItemData(i, QString::fromStdString(e.text()), kIdRole);
    list.setItemData(i, QString::fromStdString(e.qualifier), kTypeRole);
    list.setItemData(i, QString::fromStdString(e.payerId), kPayerRole);
    list.setItemData(i, e.row, kRowRole);
  }
  // The delegate is installed on the first fill only and keeps that fill's lineGroup, which suits
  // a list that serves a single role.
  if (!dynamic_cast<RefIdDelegate*>(list.view()->itemDelegate()))
    list.view()->setItemDelegate(new RefIdDelegate(lineGroup, &list));
  list.setCurrentIndex(-1);
}

void AttachRefIdLists(form::InstitutionalFormContext& context,
                      const std::function<QWidget*(std::string_view control)>& widget) {
  for (int role = 0; role < 10; ++role) {
    const std::string stem(RefIdStem(role));
    auto* list = qobject_cast<QComboBox*>(widget(stem + "IDList"));
    if (!list) continue;
    // The rows are as wide as the group's ID, type and payer fields.
    int width = 0;
    for (const char* part : {"ID", "IDType", "IDPayerID"})
      if (QWidget* w = widget(stem + part)) width += w->sizeHint().width();
    // RefIdListGeometry reads this minimum back when it sizes the popup.
    list->view()->setMinimumWidth(std::max(width, list->sizeHint().width()));
    const bool lineGroup = role >= document::kClaimRefIdRoles;
    // The handlers below keep this plain pointer, so the context must outlive the list widgets.
    form::InstitutionalFormContext* ctx = &context;
    if (QWidget* id = widget(stem + "ID"))
      list->view()->window()->installEventFilter(new PlaceFilter(list, id, RefIdListOpensUpwards(role)));
    // The row under the mouse is the selected one.
    list->view()->setMouseTracking(true);
    // Qt reports entered for a hovering mouse only while mouse tracking is on, hence the line
    // above.
    QObject::connect(list->view(), &QAbstractItemView::entered, list,
                     [list](const QModelIndex& index) { list->view()->setCurrentIndex(index); });
    // The read-only state is worked out at each opening, so a change since attaching counts; when
    // read-only, the entry for a new ID is left out.
    list->installEventFilter(new OpenFilter(list, [ctx, list, role, lineGroup] {
      const bool readOnly = ctx->readOnly && !ctx->gate.ModifyTransmittedGranted();
      FillRefIdList(*list, RefIdListEntries(*ctx, role, readOnly), lineGroup);
    }));
    // activated is emitted for a user's choice, not for index changes made in code. The groups are
    // looked up at that moment and may be gone, in which case the choice is ignored.
    QObject::connect(list, QOverload<int>::of(&QComboBox::activated), list, [ctx, list, role](int index) {
      const auto groups = RecurringGroupsOf(*ctx);
      if (groups && index >= 0) groups->RefIdListChosen(role, list->itemData(index, kRowRole).toInt());
    });
  }
}

}  // namespace claims::institutional::recurring::qt
