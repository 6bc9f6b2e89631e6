// Layout checks of a shown window for the form tests: which visible
// controls of a page cover one another, and which tabs of a tab widget are
// out of view.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

#include <string>
#include <vector>

namespace claims::framework::qt::testing {

inline bool IsLeafControl(const QWidget* w) {
  if (qobject_cast<const QLineEdit*>(w)) return !qobject_cast<const QComboBox*>(w->parentWidget());
  return qobject_cast<const QLabel*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w);
}

inline std::string NameOf(const QWidget* w) {
  const QString name = w->objectName();
  if (!name.isEmpty()) return name.toStdString();
  if (auto* l = qobject_cast<const QLabel*>(w)) return "label '" + l->text().toStdString() + "'";
  return w->metaObject()->className();
}

// Pairs of visible controls on page whose rectangles meet ("a / b"); a
// label with no text covers nothing.
inline std::vector<std::string> OverlappingControls(const QWidget& page) {
  std::vector<const QWidget*> shown;
  for (const QWidget* w : page.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&page) || !IsLeafControl(w)) continue;
    if (auto* l = qobject_cast<const QLabel*>(w); l && l->text().trimmed().isEmpty()) continue;
    // Controls of another tab widget's pages are that page's business.
    bool nested = false;
    for (const QWidget* p = w->parentWidget(); p && p != &page; p = p->parentWidget())
      if (qobject_cast<const QTabWidget*>(p)) nested = true;
    if (!nested) shown.push_back(w);
  }
  std::vector<std::string> found;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const QRect a(shown[i]->mapTo(&page, QPoint(0, 0)), shown[i]->size());
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const QRect b(shown[j]->mapTo(&page, QPoint(0, 0)), shown[j]->size());
      if (a.intersects(b)) found.push_back(NameOf(shown[i]) + " / " + NameOf(shown[j]));
    }
  }
  return found;
}

// Whether the user can bring page up: its tab, and the tab of every page
// control around it, are shown.
inline bool PageReachable(const QWidget* page) {
  for (const QWidget* w = page; w; w = w->parentWidget()) {
    const QWidget* stack = w->parentWidget();
    auto* pages = stack ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
    if (!pages) continue;
    const int index = pages->indexOf(const_cast<QWidget*>(w));
    if (index >= 0 && !pages->isTabVisible(index)) return false;
  }
  return true;
}

// The visible tabs of pages that the bar does not show whole.
inline std::vector<std::string> UnreachableTabs(QTabWidget& pages) {
  QTabBar* bar = pages.tabBar();
  std::vector<std::string> found;
  for (int i = 0; i < pages.count(); ++i)
    if (pages.isTabVisible(i) && !bar->rect().contains(bar->tabRect(i))) found.push_back(pages.tabText(i).toStdString());
  return found;
}

}  // namespace claims::framework::qt::testing
