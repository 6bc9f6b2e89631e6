// The check the window tests run over a widget tree: every label, button,
// radio button, check box, group box title, header section and list cell on
// show whose text is wider than the room its widget gives it (and, apart,
// every combo box item). Each page of
// every tab widget is brought forward in turn, so hidden pages are checked
// too. Header-only: it is test support and links nothing.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include <set>
#include <string>
#include <vector>

namespace platform::testing {

namespace cut_detail {

inline QString Plain(QString text) {
  // A mnemonic's ampersand takes no room; "&&" is one shown ampersand.
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

inline std::string Name(const QWidget* w) {
  std::string name = w->objectName().toStdString();
  if (!name.empty()) return name;
  name = w->metaObject()->className();
  if (auto* label = qobject_cast<const QLabel*>(w)) name += "(" + label->text().toStdString() + ")";
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) name += "(" + button->text().toStdString() + ")";
  return name;
}

inline std::string Entry(const QWidget* w, const QString& text, int needs, int has) {
  return Name(w) + " \"" + text.toStdString() + "\" needs " + std::to_string(needs) + " has " + std::to_string(has);
}

// The widest line of a text, as the widget's font draws it.
inline int TextWidth(const QFontMetrics& fm, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line));
  return widest;
}

inline void CheckView(QAbstractItemView* view, std::vector<std::string>& out) {
  QAbstractItemModel* model = view->model();
  if (!model) return;
  QHeaderView* header = nullptr;
  if (auto* t = qobject_cast<QTableView*>(view)) header = t->horizontalHeader();
  if (auto* t = qobject_cast<QTreeView*>(view)) header = t->header();
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  for (int c = 0; c < model->columnCount(); ++c) {
    if (header && (header->isSectionHidden(c) || header->sectionSize(c) == 0)) continue;
    int width = header ? header->sectionSize(c) : view->viewport()->width();
    // Without a scroll bar, what lies past the view's right edge cannot be seen.
    if (header && view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
      width = std::min(width, view->viewport()->width() - header->sectionViewportPosition(c));
    if (header && header->isVisible()) {
      const QString title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
      if (!title.isEmpty() && header->sectionSizeHint(c) > width)
        out.push_back(Entry(view, QStringLiteral("header ") + title, header->sectionSizeHint(c), width));
    }
    // The cells of the rows on show, inside the column less a table's grid
    // line; a stretched last column only needs its text.
    if (auto* t = qobject_cast<QTableView*>(view); t && t->showGrid()) width -= 1;
    const int rows = std::min(model->rowCount(), 50);
    const QFontMetrics fm(view->font());
    for (int r = 0; r < rows; ++r) {
      const QModelIndex index = model->index(r, c);
      const QString text = index.data(Qt::DisplayRole).toString();
      if (text.isEmpty()) continue;
      const int needs = fm.horizontalAdvance(text) + 2 * margin;
      if (needs > width) out.push_back(Entry(view, text, needs, width));
    }
  }
}

// Texts that a squeezed layout laid over each other.
inline void CheckOverlaps(QWidget* root, std::vector<std::string>& out) {
  std::vector<QWidget*> texts;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    const auto* label = qobject_cast<QLabel*>(w);
    const auto* button = qobject_cast<QAbstractButton*>(w);
    const bool text = (label && !label->text().isEmpty()) || (button && !button->text().isEmpty());
    if (text && w->isVisibleTo(root->window()) && w->width() > 0) texts.push_back(w);
  }
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      if (texts[i]->parentWidget() != texts[j]->parentWidget()) continue;
      const QRect both = texts[i]->geometry().intersected(texts[j]->geometry());
      if (both.width() > 2 && both.height() > 2) out.push_back(Name(texts[i]) + " overlaps " + Name(texts[j]));
    }
}

inline void CheckShown(QWidget* root, std::vector<std::string>& out) {
  CheckOverlaps(root, out);
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(root->window()) || w->width() <= 0) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText) continue;
      const QMargins m = label->contentsMargins();
      const int frame = 2 * label->frameWidth();
      const int indent = label->indent() > 0 ? label->indent() : 0;
      const int needs = TextWidth(label->fontMetrics(), Plain(label->text())) + m.left() + m.right() + frame + indent;
      if (needs > label->width()) out.push_back(Entry(label, label->text(), needs, label->width()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      if (button->text().isEmpty()) continue;
      // A push button's hint holds a least width of the style's; only its
      // text inside the frame counts here.
      const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
      const int needs = qobject_cast<QPushButton*>(button)
                            ? TextWidth(button->fontMetrics(), Plain(button->text())) + icon + 4 +
                                  2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button)
                            : button->sizeHint().width();
      if (needs > button->width()) out.push_back(Entry(button, button->text(), needs, button->width()));
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
      if (group->title().isEmpty()) continue;
      QStyleOptionGroupBox option;
      option.initFrom(group);
      option.text = group->title();
      option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
      if (group->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
      const int needs = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group).right() +
                        group->fontMetrics().averageCharWidth();
      if (needs > group->width()) out.push_back(Entry(group, group->title(), needs, group->width()));
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && !qobject_cast<QHeaderView*>(w)) {
      CheckView(view, out);
    }
  }
}

// Brings forward the pages that hold w, up to root.
inline void BringForward(QWidget* root, QWidget* w) {
  for (QWidget* p = w; p && p != root; p = p->parentWidget()) {
    QWidget* stack = p->parentWidget();
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs && qobject_cast<QStackedWidget*>(stack)) tabs->setCurrentWidget(p);
  }
}

inline void Settle(QWidget* root) {
  if (root->layout()) root->layout()->activate();
  QApplication::processEvents();
}

}  // namespace cut_detail

// What is cut on the page on show only (a screenshot's view).
inline std::vector<std::string> CutTextsOnShow(QWidget* root) {
  std::vector<std::string> found;
  cut_detail::Settle(root);
  cut_detail::CheckShown(root, found);
  return found;
}

// What is cut, one entry per text ("name "text" needs N has M"); empty when
// everything fits. The window must be shown; the pages on show are put back.
inline std::vector<std::string> CutTexts(QWidget* root) {
  using namespace cut_detail;
  std::vector<std::string> found;
  Settle(root);
  CheckShown(root, found);
  const QList<QTabWidget*> tabWidgets = root->findChildren<QTabWidget*>();
  std::vector<int> current;
  for (QTabWidget* tabs : tabWidgets) current.push_back(tabs->currentIndex());
  for (QTabWidget* tabs : tabWidgets) {
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
      BringForward(root, tabs->widget(i));
      Settle(root);
      CheckShown(tabs->widget(i), found);
    }
  }
  for (int i = 0; i < tabWidgets.size(); ++i) tabWidgets[i]->setCurrentIndex(current[static_cast<std::size_t>(i)]);
  Settle(root);
  // A text on several pages' checks is told once.
  std::set<std::string> seen;
  std::vector<std::string> once;
  for (std::string& e : found)
    if (seen.insert(e).second) once.push_back(std::move(e));
  return once;
}

// The items of each combo box on show that are wider than its text room,
// as "name "item" needs N has M".
inline std::vector<std::string> CutComboItems(QWidget* root) {
  std::vector<std::string> cut;
  for (QComboBox* box : root->findChildren<QComboBox*>()) {
    if (!box->isVisibleTo(root->window())) continue;
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    const int room =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
    for (int i = 0; i < box->count(); ++i)
      if (const int needs = box->fontMetrics().horizontalAdvance(box->itemText(i)); needs > room)
        cut.push_back(box->objectName().toStdString() + " \"" + box->itemText(i).toStdString() + "\" needs " +
                      std::to_string(needs) + " has " + std::to_string(room));
  }
  return cut;
}

}  // namespace platform::testing
