#include "claims/framework/qt/page_control.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStylePainter>

#include <algorithm>

namespace claims::framework::qt {

namespace {

constexpr int kCaptionTop = 3;

}  // namespace

QString DrawnTabBar::drawnCaption(int index) const {
  if (!draw_) return tabText(index);
  const QWidget* page = nullptr;
  if (const auto* pages = dynamic_cast<const QTabWidget*>(parentWidget())) page = pages->widget(index);
  if (!page) return tabText(index);
  // A page the form gives no caption keeps its own.
  const std::string caption = draw_(page->objectName().toStdString());
  return caption.empty() ? tabText(index) : QString::fromStdString(caption);
}

int DrawnTabBar::captionMargin(int index) const {
  return std::max(0, QTabBar::tabSizeHint(index).width() - QFontMetrics(font()).horizontalAdvance(tabText(index)));
}

QString DrawnTabBar::shownCaption(int index) const {
  const QString caption = drawnCaption(index);
  const int room = tabRect(index).width() - captionMargin(index);
  const QFontMetrics metrics(font());
  if (metrics.horizontalAdvance(caption) <= room) return caption;
  return metrics.elidedText(caption, Qt::ElideRight, std::max(0, room));
}

QPoint DrawnTabBar::captionOrigin(int index) const {
  const QRect r = tabRect(index);
  const int width = QFontMetrics(font()).horizontalAdvance(shownCaption(index));
  return {r.left() + (r.width() - width) / 2, r.top() + kCaptionTop};
}

void DrawnTabBar::paintEvent(QPaintEvent* event) {
  if (!draw_) {
    QTabBar::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  const QFontMetrics metrics(font());
  // The current tab last, over its neighbours, as the style draws it.
  auto drawTab = [&](int i) {
    if (!isTabVisible(i)) return;
    QStyleOptionTab option;
    initStyleOption(&option, i);
    option.text.clear();
    painter.drawControl(QStyle::CE_TabBarTabShape, option);
    const QPoint at = captionOrigin(i);
    painter.setPen(palette().color(isTabEnabled(i) ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(QPoint(at.x(), at.y() + metrics.ascent()), shownCaption(i));
  };
  for (int i = 0; i < count(); ++i)
    if (i != currentIndex()) drawTab(i);
  if (currentIndex() >= 0) drawTab(currentIndex());
}

QSize DrawnTabBar::tabSizeHint(int index) const {
  QSize size = QTabBar::tabSizeHint(index);
  // The smallest a tab may shrink to goes by the shortened text alone.
  if (!draw_ || measuringMinimum_) return size;
  const QFontMetrics metrics(font());
  const int designed = metrics.horizontalAdvance(tabText(index));
  const int drawn = metrics.horizontalAdvance(drawnCaption(index));
  size.setWidth(size.width() - designed + drawn);
  return size;
}

QSize DrawnTabBar::minimumTabSizeHint(int index) const {
  measuringMinimum_ = true;
  const QSize size = QTabBar::minimumTabSizeHint(index);
  measuringMinimum_ = false;
  return size;
}

PageControl::PageControl(QWidget* parent) : QTabWidget(parent), tabs_(new DrawnTabBar) {
  // Before any page is added, as the tab widget asks.
  setTabBar(tabs_);
  setUsesScrollButtons(false);
  setElideMode(Qt::ElideRight);
}

void PageControl::setDrawTab(DrawTabCaption draw) {
  tabs_->setDrawTab(std::move(draw));
  repaintTabs();
}

void PageControl::repaintTabs() {
  // Setting a text lays every tab out again, from the captions of now:
  // once is enough (each layout measures every caption).
  if (count() > 0) tabs_->setTabText(0, tabs_->tabText(0));
  // The bar takes its new width now, not at the next pass of the loop, so
  // that no tab is squeezed meanwhile.
  QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
  tabs_->update();
}

QSize PageControl::boundedByPages(QSize size, bool minimum) const {
  const auto* stack = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
  if (!stack) return size;
  const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 2;
  const int pages = (minimum ? stack->minimumSizeHint() : stack->sizeHint()).width() + frame;
  // The room a tab widget with scrolling tabs asks for its bar at least.
  constexpr int kBarRoom = 200;
  size.setWidth(std::min(size.width(), std::max(pages, kBarRoom)));
  return size;
}

QSize PageControl::sizeHint() const { return boundedByPages(QTabWidget::sizeHint(), false); }

QSize PageControl::minimumSizeHint() const { return boundedByPages(QTabWidget::minimumSizeHint(), true); }

PageControl* OwnerDrawnPagesOf(const QWidget* page) {
  const QWidget* stack = page ? page->parentWidget() : nullptr;
  auto* pages = dynamic_cast<PageControl*>(stack ? stack->parentWidget() : nullptr);
  return pages && pages->indexOf(const_cast<QWidget*>(page)) >= 0 && pages->drawnTabs().ownerDrawn() ? pages
                                                                                                        : nullptr;
}

}  // namespace claims::framework::qt
