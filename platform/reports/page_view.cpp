/*
 * Paints the current page of a report on a canvas whose pixel size carries the zoom, inside a
 * scroll area. A new report or zoom goes through relayout, which resizes the canvas, while a page
 * change only repaints it. The two fitting methods work out a percentage from the size at 100
 * percent and leave the change to setZoom.
 */
#include "platform/reports/page_view.h"

#include "platform/reports/report.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace platform::reports {

class PageView::Canvas : public QWidget {
public:
    explicit Canvas(PageView* view) : QWidget(view), view_(view) { setObjectName(QStringLiteral("PageCanvas")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // page_ counts from 1, renderPage from 0.
        if (view_->report_ && view_->pageCount() > 0)
            view_->report_->renderPage(painter, view_->page_ - 1, QRectF(rect()));
        painter.setPen(Qt::darkGray);
        // A one-pixel outline falls one pixel beyond the rectangle at the right and bottom, hence
        // the smaller one.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    PageView* view_;
};

PageView::PageView(QWidget* parent) : QScrollArea(parent), canvas_(new Canvas(this)) {
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setWidget(canvas_);
    setWidgetResizable(false);
    relayout();
}

// Does not call onChanged, so a caller that shows the page number refreshes it itself.
void PageView::setReport(const Report* report) {
    report_ = report;
    page_ = 1;
    relayout();
}

int PageView::pageCount() const { return report_ ? report_->pageCount() : 0; }

void PageView::setPageNumber(int page) {
    // Without pages the upper bound is still 1, which keeps the range valid for clamp and page_ at
    // 1.
    page = std::clamp(page, 1, std::max(1, pageCount()));
    if (page == page_) return;
    page_ = page;
    verticalScrollBar()->setValue(0);  // a new page is read from its top
    canvas_->update();
    if (onChanged) onChanged();
}

QSize PageView::pageSizeAt(double percent) const {
    const QSizeF points = report_ ? report_->pageSize() : PageSetup{}.pageSize();
    // Points are 72 to the inch: a width of 612 at 150 percent and 96 dpi gives 612 * 1.5 * 96 /
    // 72 = 1224 pixels.
    const double scale = percent / 100.0 * logicalDpiX() / 72.0;
    return QSize(static_cast<int>(std::lround(points.width() * scale)),
                 static_cast<int>(std::lround(points.height() * scale)));
}

void PageView::relayout() {
    canvas_->resize(pageSizeAt(zoom_));
    canvas_->update();
}

void PageView::setZoom(int percent) {
    // Fitting into a tiny window can give zero or less.
    percent = std::max(1, percent);
    if (percent == zoom_) return;
    zoom_ = percent;
    relayout();
    if (onChanged) onChanged();
}

void PageView::zoomToFit() {
    const QSize full = pageSizeAt(100);
    // The viewport's size as it would be without scroll bars, so bars now on show do not alter the
    // result.
    const QSize room = maximumViewportSize();
    // The tighter direction decides: a page of 816 x 1056 in a room of 604 x 532 gives 0.735 and
    // 0.5, so 50 percent. Rounding down keeps the page inside.
    const double fit = std::min(double(room.width() - 4) / full.width(), double(room.height() - 4) / full.height());
    setZoom(static_cast<int>(std::floor(fit * 100)));
}

void PageView::zoomToWidth() {
    const QSize full = pageSizeAt(100);
    int room = maximumViewportSize().width() - 4;
    // The page will be taller than the window: leave room for the scroll bar.
    room -= verticalScrollBar()->sizeHint().width();
    setZoom(static_cast<int>(std::floor(double(room) / full.width() * 100)));
}

void PageView::scrollLines(int lines) {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + lines * bar->singleStep());
}

}  // namespace platform::reports
