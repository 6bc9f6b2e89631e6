/*
 * Shows a prepared report in a window of its own, with a toolbar for paging, zooming, printing and
 * saving as PDF. The constructor places the window from the shared preview geometry, so that must
 * be restored beforehand, and closing writes the final position back to it. setReport loads the
 * report and resets page and zoom; after that, buttons and keys act on the page view, and the
 * toolbar is refreshed from the view's own values. The busy_ flag keeps paging, printing and PDF
 * output from overlapping. RunPreviewUntilClosed runs the window modally and frees it.
 */
#include "core/gui/report_preview.h"

#include "core/gui/preview_geometry.h"
#include "core/gui/printer_selection.h"
#include "core/gui/widget_hint.h"
#include "platform/qtgui/form_events.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/text_room.h"
#include "platform/reports/page_view.h"
#include "platform/reports/report.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace core::gui {

// The preview made last, or null once that one is destroyed.
TFrmReportPreview* FrmReportPreview = nullptr;

namespace {

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setAutoRaise(true);
    setHint(b, hint);
    return b;
}

// The stock print action: each print gets its own printer from Make, so printing does not alter
// the one chosen in Printer Setup.
bool defaultPrint(platform::reports::Report& report) {
    const std::unique_ptr<QPrinter> printer = ReportPrinter::Make();
    return report.print(*printer);
}

// Restores the cursor and the button however printing ends.
struct PrintingScope {
    QToolButton* button;
    ~PrintingScope() {
        QApplication::restoreOverrideCursor();
        button->setEnabled(true);
    }
};

}  // namespace

TFrmReportPreview::TFrmReportPreview(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("FrmReportPreview"));
    // Closing deletes the window, so code that holds a pointer across a close needs a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Report Preview"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // These three hooks are the window's outside contacts: printing, the printer check and the
    // file dialog. Replacing them after construction lets the window run without a printer or a
    // dialog.
    printReport = defaultPrint;
    printerReady = [] { return ReportPrinter::Ready(true); };
    pdfFileName = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Save as PDF"), QString(),
                                            QStringLiteral("PDF files (*.pdf)"));
    };
    FrmReportPreview = this;

    const int dpi = logicalDpiX();
    // 120 dpi gives 1.25; 96 dpi and below stay at 1, so the minimum size does not shrink.
    screenScale_ = dpi > 96 ? dpi / 96.0 : 1.0;

    ControlPanel = new QWidget(this);
    ControlPanel->setObjectName(QStringLiteral("ControlPanel"));
    auto* bar = new QHBoxLayout(ControlPanel);
    bar->setContentsMargins(4, 2, 4, 2);
    BtnZoomToFit = toolButton(ControlPanel, "BtnZoomToFit", QStringLiteral("Fit"), QStringLiteral("View entire page|"));
    BtnZoomToWidth = toolButton(ControlPanel, "BtnZoomToWidth", QStringLiteral("Width"),
                                QStringLiteral("Expand to full page width|"));
    BtnPrint = toolButton(ControlPanel, "BtnPrint", QStringLiteral("Print"), QStringLiteral("Print|"));
    BtnSavePdf = toolButton(ControlPanel, "BtnSavePdf", QStringLiteral("PDF"), QStringLiteral("Save as PDF|"));
    ZoomLabel = new QLabel(QStringLiteral("Zoom"), ControlPanel);
    ZoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    ZoomPercent = new QLineEdit(QStringLiteral("100"), ControlPanel);
    ZoomPercent->setObjectName(QStringLiteral("ZoomPercent"));
    ZoomPercent->setFixedWidth(40);
    setHint(ZoomPercent, QStringLiteral("Set zoom percentage|"));
    ZoomPercentUpDown = new QScrollBar(Qt::Vertical, ControlPanel);
    ZoomPercentUpDown->setObjectName(QStringLiteral("ZoomPercentUpDown"));
    // The same limits as the clamp in ApplyZoomText; the two have to change together.
    ZoomPercentUpDown->setRange(10, 300);
    ZoomPercentUpDown->setSingleStep(10);
    ZoomPercentUpDown->setPageStep(10);
    ZoomPercentUpDown->setValue(100);
    ZoomPercentUpDown->setInvertedAppearance(true);  // the upper arrow raises the zoom
    ZoomPercentUpDown->setFixedSize(16, 22);
    BtnAllBack = toolButton(ControlPanel, "BtnAllBack", QStringLiteral("|<"), QStringLiteral("First page|"));
    BtnOneBack = toolButton(ControlPanel, "BtnOneBack", QStringLiteral("<"), QStringLiteral("Previous page"));
    BtnOneForward = toolButton(ControlPanel, "BtnOneForward", QStringLiteral(">"), QStringLiteral("Next page|"));
    BtnAllForward = toolButton(ControlPanel, "BtnAllForward", QStringLiteral(">|"), QStringLiteral("Last page|"));
    int tag = 0;
    // The tags run from 0 to 3 in this order, and pageButtonClick switches on them, so reordering
    // the list changes what the buttons do.
    for (QToolButton* b : {BtnAllBack, BtnOneBack, BtnOneForward, BtnAllForward}) b->setProperty("Tag", tag++);
    PagePanel = new QLabel(QStringLiteral("Page 1 of 1"), ControlPanel);
    PagePanel->setObjectName(QStringLiteral("PagePanel"));
    PagePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PagePanel->setAlignment(Qt::AlignCenter);
    PagePanel->setMinimumWidth(110);
    BtnClose = new QPushButton(QStringLiteral("&Close"), ControlPanel);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setAutoDefault(false);
    setHint(BtnClose, QStringLiteral("Close without printing|"));

    for (QWidget* w : std::initializer_list<QWidget*>{BtnZoomToFit, BtnZoomToWidth, BtnPrint, BtnSavePdf, ZoomLabel, ZoomPercent,
                                                      ZoomPercentUpDown, BtnAllBack, BtnOneBack, BtnOneForward,
                                                      BtnAllForward, PagePanel})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(BtnClose);

    QRPreview1 = new platform::reports::PageView(this);
    QRPreview1->setObjectName(QStringLiteral("QRPreview1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ControlPanel);
    layout->addWidget(QRPreview1, 1);

    setMinimumSize(static_cast<int>(std::lround(474 * screenScale_)), static_cast<int>(std::lround(170 * screenScale_)));

    // Placement.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect full = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect work = screen ? screen->availableGeometry() : full;
    // The stored rectangle is tested against the work area, while the default is centred on the
    // full screen.
    const PreviewPlacement place = placePreview(currentPreviewGeometry(),
                                                {work.left(), work.top(), work.width(), work.height()},
                                                full.width(), full.height(), kDesignedWidth, minimumHeight());
    move(place.rect.left, place.rect.top);
    resize(place.rect.width, place.rect.height);
    // Set after move and resize, so that the window has a normal rectangle to return to.
    if (place.maximized) setWindowState(windowState() | Qt::WindowMaximized);
    const PreviewGeometry& current = currentPreviewGeometry();
    // placePreview returns the stored rectangle unchanged when it accepts it, so a difference
    // means the default was used. Only then may setReport widen the window.
    placedByDefault_ =
        !place.maximized && !(place.rect == PlainRect{current.Left, current.Top, current.Width, current.Height});

    // Events.
    for (QToolButton* b : {BtnAllBack, BtnOneBack, BtnOneForward, BtnAllForward})
        connect(b, &QToolButton::clicked, this, platform::guardedSlot([this, b](bool) { pageButtonClick(b); }));
    connect(BtnZoomToFit, &QToolButton::clicked, this, platform::guardedSlot([this](bool) {
                QRPreview1->zoomToFit();
                showZoom();
            }));
    connect(BtnZoomToWidth, &QToolButton::clicked, this, platform::guardedSlot([this](bool) {
                QRPreview1->zoomToWidth();
                showZoom();
            }));
    connect(BtnPrint, &QToolButton::clicked, this, platform::guardedSlot([this](bool) { print(); }));
    connect(BtnSavePdf, &QToolButton::clicked, this, platform::guardedSlot([this](bool) { savePdf(); }));
    connect(BtnClose, &QPushButton::clicked, this, [this] { close(); });
    // actionTriggered reports the user's actions only, so the setValue calls in showZoom and
    // PageAvailable do not come back through here.
    connect(ZoomPercentUpDown, &QScrollBar::actionTriggered, this, platform::guardedSlot([this](int) {
                // The position has not moved yet when the action is reported.
                ZoomPercent->setText(QString::number(ZoomPercentUpDown->sliderPosition()));
                ApplyZoomText();
            }));

    events_ = new platform::FormEvents(this);
    events_->setKeyPreview(true);
    events_->setOnKeyDown([this](QKeyEvent& e) { return previewKey(e.key()); });
    // Installed on the application, so the filter sees the events of other windows too and has to
    // sort out its own.
    qApp->installEventFilter(this);
}

TFrmReportPreview::~TFrmReportPreview() {
    // Done first, so that no event reaches the filter while the window is being taken apart.
    qApp->removeEventFilter(this);
    // A newer preview may have taken over the pointer, which must then stay.
    if (FrmReportPreview == this) FrmReportPreview = nullptr;
}

// Prepares the report unless that has been done already. The window does not free the report, so
// it has to stay alive while it is shown. Null clears the view and leaves the toolbar as it was.
void TFrmReportPreview::setReport(platform::reports::Report* report) {
    report_ = report;
    if (report_ && !report_->prepared()) report_->prepare();
    QRPreview1->setReport(report_);
    PageAvailable(report_ ? report_->pageCount() : 0);
    // Comes after PageAvailable, which sets the zoom to 100: the page's width in pixels depends on
    // it.
    if (placedByDefault_) widenForPage();
}

// The designed width shows a letter page at 100 % with its right edge cut: a
// preview the user has not placed widens, within the screen, to hold the
// page, and stays centred.
void TFrmReportPreview::widenForPage() {
    const QWidget* page = QRPreview1->widget();
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!page || !screen) return;
    // Page, frame on both sides and the vertical scroll bar: 816 + 2 * 1 + 16 = 834, for example.
    const int wanted =
        page->width() + 2 * QRPreview1->frameWidth() + QRPreview1->verticalScrollBar()->sizeHint().width();
    const int room = screen->availableGeometry().width() - platform::FrameRoom(*this).width();
    const int w = std::min(wanted, room);
    // The window only grows; one that is already wide enough keeps its place.
    if (w <= width()) return;
    const QRect full = screen->geometry();
    // Centred across the screen only: 834 on a 1280-pixel screen starts at 223, and the top stays
    // where it was.
    move((full.width() - w) / 2, y());
    resize(w, height());
}

void TFrmReportPreview::PageAvailable(int pageCount) {
    // Without a prepared report there is nothing to count or zoom.
    if (!report_ || !report_->prepared()) return;
    pageCount_ = pageCount;
    // A report without pages has no page 1 to go to; UpdatePageControls then disables all four
    // page buttons.
    if (pageCount_ > 0) QRPreview1->setPageNumber(1);
    QRPreview1->setZoom(100);
    ZoomPercent->setText(QStringLiteral("100"));
    ZoomPercentUpDown->setValue(100);
    UpdatePageControls();
}

void TFrmReportPreview::UpdatePageControls() {
    const int n = QRPreview1->pageNumber();
    const int m = pageCount_;
    // On page 1 of 3 the back buttons are off and the forward ones on; on page 3 it is the other
    // way round. With a single page all four are off.
    const bool back = !(n == 1 || m <= 0);
    const bool forward = !(n == m || m <= 0);
    BtnAllBack->setEnabled(back);
    BtnOneBack->setEnabled(back);
    BtnOneForward->setEnabled(forward);
    BtnAllForward->setEnabled(forward);
    PagePanel->setText(QStringLiteral("Page %1 of %2").arg(n).arg(m));
}

void TFrmReportPreview::pageButtonClick(QToolButton* button) {
    // Ignores clicks that arrive while a page change, a print or a PDF is under way.
    if (busy_) return;
    busy_ = true;
    const int n = QRPreview1->pageNumber();
    switch (button->property("Tag").toInt()) {
        case 0: QRPreview1->setPageNumber(1); break;
        // No range check is made here: UpdatePageControls has disabled this button on page 1, and
        // the next-page button on the last page.
        case 1: QRPreview1->setPageNumber(n - 1); break;
        case 2: QRPreview1->setPageNumber(n + 1); break;
        case 3: QRPreview1->setPageNumber(pageCount_); break;
        default: break;
    }
    busy_ = false;
    UpdatePageControls();
}

void TFrmReportPreview::showZoom() {
    // The zoom is read back from the view because the fit commands work it out there. Should a fit
    // give 8, the text shows 8 while the scroll bar stops at 10.
    ZoomPercent->setText(QString::number(QRPreview1->zoom()));
    ZoomPercentUpDown->setValue(QRPreview1->zoom());  // kept within its own range
}

void TFrmReportPreview::ApplyZoomText() {
    bool ok = false;
    int zoom = ZoomPercent->text().trimmed().toInt(&ok);
    // "5" becomes 10, "450" becomes 300, and text that is no whole number becomes 100. showZoom
    // then writes the value used back into the field.
    zoom = ok ? std::clamp(zoom, 10, 300) : 100;
    QRPreview1->setZoom(zoom);
    showZoom();
}

void TFrmReportPreview::print() {
    if (busy_ || !report_) return;
    // Asked before anything is locked, so a refusal leaves the window as it was.
    if (printerReady && !printerReady()) return;
    busy_ = true;
    // Clears the flag on every way out, an exception included; otherwise paging and printing would
    // stay blocked.
    struct Idle {
        bool& busy;
        ~Idle() { busy = false; }
    } idle{busy_};
    BtnPrint->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Created after the cursor and the button have been changed, since its destructor undoes both.
    // It is destroyed before idle, so they are restored before the window counts as free again.
    PrintingScope scope{BtnPrint};
    // A failed print leaves as an exception, and both scopes unwind on the way. An empty
    // printReport prints nothing and is no error.
    if (printReport && !printReport(*report_)) throw std::runtime_error("The report could not be printed");
}

void TFrmReportPreview::savePdf() {
    if (busy_ || !report_ || !pdfFileName) return;
    QString path = pdfFileName();
    // An empty path means the user cancelled the file dialog.
    if (path.isEmpty()) return;
    // "claims" becomes "claims.pdf", while "CLAIMS.PDF" is kept because the case is ignored.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    busy_ = true;
    struct Idle {
        bool& busy;
        ~Idle() { busy = false; }
    } idle{busy_};
    // Unlike a failed print, this is reported with a message and the function returns normally.
    if (!report_->renderPdf(path))
        platform::currentInteraction().message("The PDF file could not be written.", platform::MessageKind::error);
}

bool TFrmReportPreview::previewKey(int key) {
    switch (key) {
        // The keys go through the buttons, and click does nothing on a disabled one, so paging by
        // key stops at the first and last page too.
        case Qt::Key_PageUp: BtnOneBack->click(); return true;
        case Qt::Key_PageDown: BtnOneForward->click(); return true;
        case Qt::Key_Home: BtnAllBack->click(); return true;
        case Qt::Key_End: BtnAllForward->click(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter is taken only while the zoom field has the focus; elsewhere it is reported as
            // not handled.
            if (QApplication::focusWidget() != ZoomPercent) return false;
            ApplyZoomText();
            // Selected so that the next number typed replaces the old one.
            ZoomPercent->selectAll();
            return true;
        case Qt::Key_Escape: close(); return true;
        default: return false;
    }
}

// The arrow keys scroll the page wherever the focus is in this window.
bool TFrmReportPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Objects that are not widgets, and widgets of other windows, pass through untouched.
        // Returning true below keeps the arrow from the focused control, so it does not also move
        // the zoom bar.
        if (widget && widget->window() == this && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            QRPreview1->scrollLines(key == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmReportPreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show drops the window's own cursor; later shows leave it alone.
    if (firstActivation_) {
        firstActivation_ = false;
        unsetCursor();
    }
}

void TFrmReportPreview::closeEvent(QCloseEvent* event) {
    PreviewGeometry& g = currentPreviewGeometry();
    const bool maximized = isMaximized();
    // When maximized, the size to remember is the one the window would return to, not the
    // screen-filling one.
    const QRect normal = maximized ? normalGeometry() : geometry();
    // pos() includes the window frame and so matches the move() in the constructor, while width
    // and height are those of the inside, matching resize(). Storing the frameless position would
    // shift the window a little at each reopening.
    g.Left = maximized ? normal.left() : pos().x();
    g.Top = maximized ? normal.top() : pos().y();
    g.Width = normal.width();
    g.Height = normal.height();
    // This updates the shared geometry only; SavePreviewGeometry copies it to the settings.
    g.State = maximized ? 1 : 0;
    event->accept();
}

// Takes over a preview that must not be null and returns once it is closed or hidden. The optional
// callback runs after the window is shown and before the waiting starts.
void RunPreviewUntilClosed(TFrmReportPreview* preview, const std::function<void(TFrmReportPreview&)>& shown) {
    const QPointer<TFrmReportPreview> window(preview);
    struct Free {
        const QPointer<TFrmReportPreview>& window;
        // Frees the window even if the callback throws. If closing has already deleted it, the
        // QPointer is null and the delete does nothing.
        ~Free() { delete window.data(); }
    } free{window};
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    // The callback may itself close the window, so the loop tests the pointer again before each
    // wait. WaitForMoreEvents sleeps until something happens instead of spinning.
    if (shown && window) shown(*window);
    while (window && window->isVisible()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace core::gui
