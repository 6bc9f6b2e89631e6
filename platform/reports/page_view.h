// Shows one prepared page of a report at a zoom, in a scroll area.
#pragma once

#include <QScrollArea>

#include <functional>

namespace platform::reports {

class Report;

class PageView : public QScrollArea {
public:
    explicit PageView(QWidget* parent = nullptr);

    // The report must be prepared and outlive the view (nullptr: none).
    void setReport(const Report* report);
    const Report* report() const { return report_; }

    int pageCount() const;
    int pageNumber() const { return page_; }  // 1-based
    void setPageNumber(int page);             // kept within 1 and the page count

    int zoom() const { return zoom_; }  // percent; 100 = the page at its size on the screen
    void setZoom(int percent);
    void zoomToFit();    // the whole page in the window
    void zoomToWidth();  // the page's width fills the window

    void scrollLines(int lines);  // up when negative

    std::function<void()> onChanged;  // page or zoom changed

private:
    class Canvas;
    QSize pageSizeAt(double percent) const;
    void relayout();

    const Report* report_ = nullptr;
    Canvas* canvas_;
    int page_ = 1;
    int zoom_ = 100;
};

}  // namespace platform::reports
