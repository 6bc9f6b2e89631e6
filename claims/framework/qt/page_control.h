// A page control whose tabs its form may draw itself. The caption of each
// tab then comes from the form when the tab is painted (the line pages name
// the current line), centred in the tab and 3 pixels below its top, and
// each tab is as wide as the caption drawn on it. Every tab stays in view:
// when the bar is too narrow for all of them the captions are shortened
// (the bar's scrolling loses tabs once the last page is hidden).
#pragma once

#include <QTabBar>
#include <QTabWidget>
#include <functional>
#include <string>
#include <string_view>

namespace claims::framework::qt {

// The caption a form draws on the tab of a page, by the page's name.
using DrawTabCaption = std::function<std::string(std::string_view page)>;

class DrawnTabBar : public QTabBar {
 public:
  explicit DrawnTabBar(QWidget* parent = nullptr) : QTabBar(parent) {}

  void setDrawTab(DrawTabCaption draw) { draw_ = std::move(draw); }
  bool ownerDrawn() const { return static_cast<bool>(draw_); }
  // The caption on tab index: the form's while it draws the tabs, else (or
  // when the form gives none for the page) the tab's own text.
  QString drawnCaption(int index) const;
  // The caption as it fits on tab index (shortened with "..." when the tab
  // is narrower than it).
  QString shownCaption(int index) const;
  // The left of the caption on tab index, and its top.
  QPoint captionOrigin(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override;

 private:
  // The room a tab leaves around its caption.
  int captionMargin(int index) const;

  DrawTabCaption draw_;
  mutable bool measuringMinimum_ = false;
};

class PageControl : public QTabWidget {
 public:
  explicit PageControl(QWidget* parent = nullptr);

  DrawnTabBar& drawnTabs() const { return *tabs_; }
  // From now on the form draws the tabs.
  void setDrawTab(DrawTabCaption draw);
  // Every tab drawn again, sized for its caption of now.
  void repaintTabs();

  // As wide as the pages ask, whatever the tabs' captions: the bar shortens
  // them to the room it gets.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  QSize boundedByPages(QSize size, bool minimum) const;

  DrawnTabBar* tabs_;
};

// The page control of page when its form draws its tabs, else nullptr.
PageControl* OwnerDrawnPagesOf(const QWidget* page);

}  // namespace claims::framework::qt
