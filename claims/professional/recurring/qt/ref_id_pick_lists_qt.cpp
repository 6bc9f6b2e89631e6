/*
 * Shows the pick lists of the provider roles as Qt list widgets and reports the user's choice
 * back. ProviderRoleGroups asks for a list through its presentPickList callback; the widget is
 * then created if needed, filled with slot numbers, placed by LayOutPickList and given the focus.
 * The delegate looks up each slot's row while painting, so the items hold no copy of the IDs. A
 * click or activation goes back through RefIDListClick, and losing the focus through
 * RefIDListExit. The view and the role groups are held by reference and must outlive these
 * objects.
 */
#include "claims/professional/recurring/qt/ref_id_pick_lists_qt.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <array>

namespace claims::professional::recurring::qt {

namespace {

// Trimming makes an ID of nothing but blanks count as empty in the test for a stored row.
QString Text(const std::string& s) { return QString::fromStdString(s).trimmed(); }

// Draws an item as the role's columns: ID, a column line at the ID edit's
// width, the qualifier at its edit's offset and, on lines, a second column
// line and the payer ID.
class Delegate : public QStyledItemDelegate {
 public:
  Delegate(QObject* parent, framework::qt::QtFormView& view, ProviderRoleGroups& roles, int group)
      : QStyledItemDelegate(parent), view_(view), roles_(roles), group_(group) {}

  // The columns follow the live positions of the role's edits, so a list lines up with them after
  // a layout change. A missing ID edit falls back to half the item's width.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const RefIdGroupInfo& g = RefIdGroup(group_);
    QWidget* id = view_.widget(g.idEdit);
    QWidget* qualifier = view_.widget(g.qualifierEdit);
    QWidget* payer = g.payerIdEdit.empty() ? nullptr : view_.widget(g.payerIdEdit);
    const bool selected = option.state & QStyle::State_Selected;
    p->save();
    p->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const int slot = index.data(Qt::UserRole).toInt();
    const document::RefIdRow* row = roles_.SlotRow(group_, slot);
    // A row counts as stored when it has a record number and at least one non-blank text. A record
    // whose three texts are all blank is drawn like the free slot.
    const bool stored = row && row->recNo != 0 &&
                        !(Text(row->id).isEmpty() && Text(row->qualifier).isEmpty() && Text(row->payerId).isEmpty());
    const QRect r = option.rect;
    const int idWidth = id ? id->width() : r.width() / 2;
    // The offset is relative to the ID edit, because the list starts at that edit's left side.
    // With the ID edit at 100 and the qualifier at 230, the column begins 130 into the item and
    // its text at 132.
    const int qualifierLeft = id && qualifier ? qualifier->x() - id->x() : idWidth + 2;
    if (!stored) {
      p->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromLatin1(kEnterNewId));
    } else {
      p->drawText(QRect(r.left() + 2, r.top(), idWidth - 4, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                  Text(row->id));
      p->drawText(QRect(r.left() + qualifierLeft + 2, r.top(), qualifier ? qualifier->width() : 30, r.height()),
                  Qt::AlignVCenter | Qt::AlignLeft, Text(row->qualifier));
      if (payer && qualifier && id)
        p->drawText(QRect(r.left() + payer->x() - id->x() + 2, r.top(), payer->width(), r.height()),
                    Qt::AlignVCenter | Qt::AlignLeft, Text(row->payerId));
    }
    // The column lines are drawn after the texts and for the free slot too, so they run unbroken
    // down the list.
    p->setPen(option.palette.color(QPalette::Button));
    p->drawLine(r.left() + idWidth, r.top(), r.left() + idWidth, r.bottom());
    if (payer && qualifier && id) {
      const int x = r.left() + qualifier->x() + qualifier->width() - id->x();
      p->drawLine(x, r.top(), x, r.bottom());
    }
    if (option.state & QStyle::State_HasFocus) {
      p->setPen(QPen(option.palette.color(QPalette::Text), 1, Qt::DotLine));
      // A one-pixel pen draws the right and bottom edges just outside the rectangle, so it is
      // shrunk by one to keep the frame inside the item.
      p->drawRect(r.adjusted(0, 0, -1, -1));
    }
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), option.fontMetrics.height() + 2};
  }

 private:
  framework::qt::QtFormView& view_;
  ProviderRoleGroups& roles_;
  int group_;
};

}  // namespace

class RefIdPickLists::Impl : public QObject {
 public:
  Impl(framework::qt::QtFormView& view, ProviderRoleGroups& roles) : view_(view), roles_(roles) {
    // The callback captures this object, which is why the destructor has to clear it: a later
    // request would otherwise call into a destroyed object.
    roles_.presentPickList = [this](int group, bool show) { Present(group, show); };
    // The list buttons take no focus: a second press closes the open list
    // instead of the list closing on losing the focus to the button first.
    for (const RefIdGroupInfo& g : RefIdGroups())
      if (QWidget* b = view_.widget(g.listButton)) b->setFocusPolicy(Qt::NoFocus);
  }
  ~Impl() override { roles_.presentPickList = {}; }

  // Opens or closes the list of a group. Hiding a list that has the focus makes Qt move the focus
  // on, so eventFilter can call RefIDListExit while this method is still running.
  void Present(int group, bool show) {
    QListWidget* l = Make(group);
    if (!l) return;
    if (!show) {
      l->hide();
      return;
    }
    const RefIdGroupInfo& g = RefIdGroup(group);
    QWidget* id = view_.widget(g.idEdit);
    QWidget* button = view_.widget(g.listButton);
    const ProviderRoleGroups::PickList& model = roles_.pickList(group);
    l->clear();
    for (int slot : model.items.entries) {
      auto* item = new QListWidgetItem(QString::number(slot + 1), l);
      // The slot travels as item data because the model decides which slots are listed and in what
      // order. The item's text is not painted, since the delegate draws the columns itself.
      item->setData(Qt::UserRole, slot);
    }
    // Without a list button, the right edge of the ID edit stands in for the button's left side.
    const PickListMetrics m{.textHeight = l->fontMetrics().height(),
                            .idLeft = id->x(),
                            .idTop = id->y(),
                            .buttonLeft = button ? button->x() : id->x() + id->width(),
                            .scrollBarWidth = l->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                            .designedTop = id->y() + id->height()};
    const PickListGeometry geometry = LayOutPickList(static_cast<int>(model.items.entries.size()), g.opensUpward, m);
    l->setVerticalScrollBarPolicy(geometry.scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    l->setGeometry(id->x(), geometry.top, geometry.width, geometry.height);
    l->setCurrentRow(0);
    l->raise();
    l->show();
    // The focus comes last, when the list is visible, because closing on a click elsewhere depends
    // on the list having had the focus.
    l->setFocus();
  }

  // Returns the group's list, creating it on first use. Groups count from 1 to 13 and map to
  // indexes 0 to 12. Without an ID edit or its parent the result is null and the entry stays
  // empty, so a later call tries again.
  QListWidget* Make(int group) {
    QListWidget*& l = lists_[static_cast<std::size_t>(group - 1)];
    if (l) return l;
    const RefIdGroupInfo& g = RefIdGroup(group);
    QWidget* id = view_.widget(g.idEdit);
    if (!id || !id->parentWidget()) return nullptr;
    // The list becomes a sibling of the ID edit, which lets Present use that edit's coordinates
    // directly. The parent widget owns and deletes it.
    l = new QListWidget(id->parentWidget());
    l->setObjectName(QString::fromUtf8(g.pickList.data(), static_cast<qsizetype>(g.pickList.size())));
    l->setItemDelegate(new Delegate(l, view_, roles_, group));
    l->setMouseTracking(true);
    l->setFrameShape(QFrame::Box);
    l->setUniformItemSizes(true);
    l->hide();
    // Needs the mouse tracking set above, since itemEntered is otherwise sent only while a button
    // is pressed. The lambda copies the pointer, not the reference to the array entry.
    QObject::connect(l, &QListWidget::itemEntered, l, [l](QListWidgetItem* item) { l->setCurrentItem(item); });
    QObject::connect(l, &QListWidget::itemClicked, l, [this, l, group](QListWidgetItem* item) {
      roles_.RefIDListClick(group, l->row(item));
    });
    // Activation covers choosing with the Enter key. Like a click, it passes the row within the
    // list, not the slot.
    QObject::connect(l, &QListWidget::itemActivated, l, [this, l, group](QListWidgetItem* item) {
      roles_.RefIDListClick(group, l->row(item));
    });
    l->installEventFilter(this);
    return l;
  }

  // Turns the index back into the group number counted from 1. Returning false lets the list
  // handle its own focus event as well.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut)
      for (std::size_t i = 0; i < lists_.size(); ++i)
        if (lists_[i] == watched) roles_.RefIDListExit(static_cast<int>(i) + 1);
    return false;
  }

  framework::qt::QtFormView& view_;
  ProviderRoleGroups& roles_;
  std::array<QListWidget*, 13> lists_{};
};

RefIdPickLists::RefIdPickLists(framework::qt::QtFormView& view, ProviderRoleGroups& roles)
    : impl_(std::make_unique<Impl>(view, roles)) {}
// Defined here because the unique_ptr needs the complete Impl to delete it.
RefIdPickLists::~RefIdPickLists() = default;

QListWidget* RefIdPickLists::list(int group) const { return impl_->lists_[static_cast<std::size_t>(group - 1)]; }

}  // namespace claims::professional::recurring::qt
