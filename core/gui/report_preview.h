// The preview window of every printed report: the prepared pages at a zoom,
// page buttons, printing. One exists at a time (FrmReportPreview); it frees
// itself when it closes.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace platform {
class FormEvents;
}
namespace platform::reports {
class PageView;
class Report;
}

namespace core::gui {

class TFrmReportPreview : public QWidget {
public:
    explicit TFrmReportPreview(QWidget* parent = nullptr);
    ~TFrmReportPreview() override;

    // The report shown; prepared here if need be. The caller keeps it alive
    // until the window has closed.
    void setReport(platform::reports::Report* report);
    platform::reports::Report* report() const { return report_; }

    // Prints the report's pages; the default prints on the report printer.
    std::function<bool(platform::reports::Report&)> printReport;
    // Whether printing can start (it has told the user why not); the
    // default asks the report printer. The preview itself needs no printer.
    std::function<bool()> printerReady;
    // The file to write the pages to as PDF, empty to write none; the
    // default asks the user.
    std::function<QString()> pdfFileName;

    // The page view's notification that pages are available.
    void PageAvailable(int pageCount);
    void UpdatePageControls();
    void ApplyZoomText();

    QWidget* ControlPanel;
    QToolButton* BtnZoomToFit;
    QToolButton* BtnZoomToWidth;
    QToolButton* BtnPrint;
    QToolButton* BtnSavePdf;
    QLabel* ZoomLabel;
    QToolButton* BtnAllBack;
    QToolButton* BtnOneBack;
    QToolButton* BtnOneForward;
    QToolButton* BtnAllForward;
    QLineEdit* ZoomPercent;
    QScrollBar* ZoomPercentUpDown;
    QLabel* PagePanel;
    QPushButton* BtnClose;
    platform::reports::PageView* QRPreview1;

    static constexpr int kDesignedWidth = 640;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pageButtonClick(QToolButton* button);
    void showZoom();
    void print();
    void savePdf();
    bool previewKey(int key);
    void widenForPage();

    platform::reports::Report* report_ = nullptr;
    platform::FormEvents* events_;
    int pageCount_ = 0;
    bool firstActivation_ = true;
    bool busy_ = false;
    double screenScale_ = 1;
    bool placedByDefault_ = false;  // not where the user left a preview
};

// The open preview window, or nullptr.
extern TFrmReportPreview* FrmReportPreview;

// Shows `preview` and waits until it has closed, then frees it; the report
// it shows must live until this returns. The preview is application-modal:
// reports open from modal dialogs (the processing and prepare windows, the
// response logs), and a plain window shown from there would be blocked along
// with everything behind the dialog, leaving nothing that takes input.
// `shown` runs once the window is up, before the wait.
void RunPreviewUntilClosed(TFrmReportPreview* preview, const std::function<void(TFrmReportPreview&)>& shown = {});

}  // namespace core::gui
