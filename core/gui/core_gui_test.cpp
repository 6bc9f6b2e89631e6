/*
 * Drives the report preview and the small dialogs of the core GUI as a user would, with clicks,
 * keys and timers, and checks what the widgets show. The preview tests cover placement, paging,
 * zoom, printing and saving as PDF; the dialog tests read their widgets from a timer while the
 * modal call is running. Printing, file names and messages are replaced by hooks and a recording
 * interaction, so no printer or person is needed. Previews free themselves after closing, which is
 * why the tests create them with new and then deliver the deferred deletion.
 */
#include "core/core_state.h"
#include "core/gui/preview_geometry.h"
#include "core/gui/report_preview.h"
#include "core/gui/small_windows.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "platform/qtgui/window_system_click.h"
#include "platform/reports/page_view.h"
#include "platform/reports/report.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>
#include "platform/testing/test_paths.h"

namespace {

using namespace core::gui;
using platform::reports::BandType;
using platform::reports::Report;
using platform::reports::TableSource;

// Starts each test with the shared application object and a fresh preview geometry. The geometry
// is global and closing a preview writes to it, so without the reset one test would decide where
// the next one's window opens.
class CoreGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::testApp();
        currentPreviewGeometry() = {};
    }
};

// A report of `rows` detail lines, 40 to a page.
struct RowsReport {
    // The report keeps a pointer to this source, so source is declared first and thereby destroyed
    // last. The struct should stay where it was built, because a copy's report would still point
    // to the old source.
    TableSource source{{"NAME"}};
    Report report;
    explicit RowsReport(int rows) {
        for (int i = 0; i < rows; ++i) source.addRow({"Row " + std::to_string(i + 1)});
        report.setDataSource(&source);
        report.band(BandType::detail, 18).addField({0, 0, 200, 18}, "NAME");
        report.band(BandType::pageFooter, 18).addSystemData({0, 0, 200, 18},
                                                            platform::reports::SystemData::pageNumberOfCount);
    }
};

QRect workArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

TEST_F(CoreGuiTest, PreviewPlacementRules) {
    const PlainRect work{0, 0, 1600, 900};
    struct Case {
        PreviewGeometry stored;
        PreviewPlacement expected;
    };
    // Default: designed width 640, height 0.8 x 1000 = 800, centred on the 1600 x 1000 screen.
    const PreviewPlacement byDefault{{480, 100, 640, 800}, false};
    // Geometries are left, top, width, height and state. A left of -9 is accepted and -10 is not.
    // The third case ends at 1608 by 908 and passes; a top of 50 with a height of 860 ends at 910
    // and falls back to the default. State 7 is rejected although its rectangle would fit.
    const std::vector<Case> cases{
        {{-1, -1, -1, -1, -1}, byDefault},
        {{100, 50, 800, 600, 0}, {{100, 50, 800, 600}, false}},
        {{-9, -9, 1617, 917, -1}, {{-9, -9, 1617, 917}, false}},  // within the tolerance
        {{-10, 50, 800, 600, 0}, byDefault},
        {{1700, 50, 800, 600, 0}, byDefault},                      // a monitor no longer there
        {{100, 50, 800, 860, 0}, byDefault},                        // bottom beyond 909
        {{1700, 50, 800, 600, 1}, {byDefault.rect, true}},          // maximized whatever the rectangle
        {{100, 50, 800, 600, 7}, byDefault},
    };
    for (const Case& c : cases) {
        const PreviewPlacement got = placePreview(c.stored, work, 1600, 1000, 640, 170);
        EXPECT_EQ(got.rect, c.expected.rect) << c.stored.Left << "," << c.stored.State;
        EXPECT_EQ(got.maximized, c.expected.maximized) << c.stored.Left << "," << c.stored.State;
    }
    // A tiny screen: the default height is at least the minimum.
    EXPECT_EQ(placePreview({}, work, 640, 150, 640, 170).rect.height, 170);
}

TEST_F(CoreGuiTest, PreviewGeometryGoesThroughTheSettings) {
    core::Settings& s = core::settings();
    EXPECT_EQ(s.PortraitPreviewDialogState, -1);
    currentPreviewGeometry() = {10, 20, 600, 400, 0};
    // Index 1 stands for landscape and 0 for portrait, so the portrait width must still be at its
    // unset -1 afterwards.
    SavePreviewGeometry(1);
    EXPECT_EQ(s.LandscapePreviewDialogWidth, 600);
    EXPECT_EQ(s.PortraitPreviewDialogWidth, -1);
    // Portrait was not saved, so restoring it brings back -1 and overwrites the current rectangle;
    // index 1 then returns the saved one.
    RestorePreviewGeometry(0);
    EXPECT_EQ(currentPreviewGeometry().Left, -1);
    RestorePreviewGeometry(1);
    EXPECT_EQ(currentPreviewGeometry().Height, 400);
    currentPreviewGeometry() = {1, 2, 3, 4, 1};
    // Indexes other than 0 and 1 must do nothing: the landscape left stays 10 after the save, and
    // the current left stays 1 after the restore.
    SavePreviewGeometry(2);
    RestorePreviewGeometry(5);
    EXPECT_EQ(currentPreviewGeometry().Left, 1);
    EXPECT_EQ(s.LandscapePreviewDialogLeft, 10);
}

TEST_F(CoreGuiTest, PreviewPagesZoomAndKeys) {
    RowsReport r(130);  // four pages
    // The window deletes itself after closing, so it lives on the heap and the QPointer shows when
    // it is gone. The constructor also sets the global FrmReportPreview.
    auto* preview = new TFrmReportPreview;
    QPointer<TFrmReportPreview> guard(preview);
    EXPECT_EQ(FrmReportPreview, preview);
    EXPECT_EQ(preview->windowTitle(), "Report Preview");
    EXPECT_EQ(preview->BtnZoomToFit->toolTip(), "View entire page");
    EXPECT_EQ(preview->BtnOneBack->property("Hint").toString(), "Previous page");
    EXPECT_EQ(preview->BtnClose->text(), "&Close");
    preview->setReport(&r.report);
    preview->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    ASSERT_EQ(r.report.pageCount(), 4);

    // Gathers the page text and the four paging buttons, in the order first, back, forward, last,
    // so one comparison covers them all.
    auto state = [&] {
        return std::tuple{preview->PagePanel->text(), preview->BtnAllBack->isEnabled(),
                          preview->BtnOneBack->isEnabled(), preview->BtnOneForward->isEnabled(),
                          preview->BtnAllForward->isEnabled()};
    };
    EXPECT_EQ(state(), std::tuple(QString("Page 1 of 4"), false, false, true, true));
    // Found by object name here, which also proves that the name is set; the later clicks use the
    // member.
    preview->findChild<QToolButton*>("BtnOneForward")->click();
    EXPECT_EQ(state(), std::tuple(QString("Page 2 of 4"), true, true, true, true));
    preview->BtnAllForward->click();
    EXPECT_EQ(state(), std::tuple(QString("Page 4 of 4"), true, true, false, false));

    // Keys of the window, wherever the focus is.
    preview->ZoomPercent->setFocus();
    struct KeyCase {
        Qt::Key key;
        QString page;
    };
    for (const KeyCase& k : {KeyCase{Qt::Key_Home, "Page 1 of 4"}, {Qt::Key_PageDown, "Page 2 of 4"},
                             {Qt::Key_PageDown, "Page 3 of 4"}, {Qt::Key_PageUp, "Page 2 of 4"},
                             {Qt::Key_End, "Page 4 of 4"}}) {
        // The keys go to the zoom edit on purpose: a line edit would normally use Home and End for
        // its own cursor, yet here they must turn the pages.
        QTest::keyClick(preview->ZoomPercent, k.key);
        EXPECT_EQ(preview->PagePanel->text(), k.page);
    }
    EXPECT_EQ(preview->QRPreview1->pageNumber(), 4);

    // Zoom text, applied with Enter.
    for (auto [typed, zoom] : {std::pair{"500", 300}, {"5", 10}, {"abc", 100}, {"150", 150}}) {
        // Zoom is held between 10 and 300, so 500 becomes 300 and 5 becomes 10. Text that is not a
        // number gives 100.
        preview->ZoomPercent->setText(typed);
        QTest::keyClick(preview->ZoomPercent, Qt::Key_Return);
        EXPECT_EQ(preview->QRPreview1->zoom(), zoom) << typed;
        EXPECT_EQ(preview->ZoomPercent->text(), QString::number(zoom));
        // The text is left selected, so the next typing replaces it.
        EXPECT_EQ(preview->ZoomPercent->selectedText(), QString::number(zoom));
    }
    // One step adds 10 to the 150 left by the last round of the loop.
    preview->ZoomPercentUpDown->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(preview->QRPreview1->zoom(), 160);
    EXPECT_EQ(preview->ZoomPercent->text(), "160");

    // The arrows scroll the page and go no further.
    QScrollBar* bar = preview->QRPreview1->verticalScrollBar();
    // Without a page taller than the view, the scroll checks below would have nothing to measure.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    preview->ZoomPercent->setText("160");
    preview->ZoomPercent->setCursorPosition(3);
    // Two steps down and one up must leave the bar one step from the top, although the focus is in
    // the zoom edit.
    QTest::keyClick(preview->ZoomPercent, Qt::Key_Down);
    QTest::keyClick(preview->ZoomPercent, Qt::Key_Down);
    EXPECT_EQ(bar->value(), 2 * bar->singleStep());
    QTest::keyClick(preview->ZoomPercent, Qt::Key_Up);
    EXPECT_EQ(bar->value(), bar->singleStep());

    preview->BtnZoomToFit->click();
    EXPECT_LT(preview->QRPreview1->zoom(), 100);
    // The fitted zoom depends on the window size, so the test compares the text with the zoom and
    // expects no fixed number.
    EXPECT_EQ(preview->ZoomPercent->text(), QString::number(preview->QRPreview1->zoom()));
    preview->BtnZoomToWidth->click();
    EXPECT_EQ(preview->ZoomPercent->text(), QString::number(preview->QRPreview1->zoom()));

    QDir().mkpath(kestr::testing::kTestOutputDir);
    preview->BtnAllBack->click();
    preview->ZoomPercent->setText("100");
    // Applies the typed zoom directly, without Enter, so the saved picture shows page one at 100.
    preview->ApplyZoomText();
    EXPECT_TRUE(preview->grab().save(QString(kestr::testing::kTestOutputDir) + "/report_preview.png"));

    // Closing keeps the rectangle and frees the window.
    preview->move(workArea().left() + 30, workArea().top() + 40);
    // The size lies above the window's minimum of 474 by 170, so it is taken over exactly and can
    // be compared after closing.
    preview->resize(700, 500);
    preview->BtnClose->click();
    // No event loop is running here, so the deletion posted by the close has to be delivered by
    // hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(FrmReportPreview, nullptr);
    const PreviewGeometry g = currentPreviewGeometry();
    EXPECT_EQ(g.Width, 700);
    EXPECT_EQ(g.Height, 500);
    // State 0 is a normal window; a maximized one stores 1.
    EXPECT_EQ(g.State, 0);

    // The next preview opens there.
    auto* again = new TFrmReportPreview;
    EXPECT_EQ(again->width(), 700);
    EXPECT_EQ(again->pos(), QPoint(g.Left, g.Top));
    again->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(CoreGuiTest, PreviewOfNoPagesAndMaximizedState) {
    // The rectangle is off any likely screen and smaller than the minimum. State 1 must still open
    // the window maximized, with the minimum size kept.
    currentPreviewGeometry() = {5000, 5000, 100, 100, 1};
    auto* preview = new TFrmReportPreview;
    EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
    EXPECT_GE(preview->minimumWidth(), 474);
    EXPECT_GE(preview->minimumHeight(), 170);
    Report empty;  // prepared to no pages would need a report that prints nothing; the page view says 0
    preview->setReport(nullptr);
    preview->PageAvailable(0);  // ignored: no report
    // The call with no report leaves the text as it was; had it been handled, the panel would read
    // "of 0".
    EXPECT_EQ(preview->PagePanel->text(), "Page 1 of 1");
    preview->setReport(&empty);
    ASSERT_EQ(empty.pageCount(), 1);
    // The argument is taken as the page count even though the report itself counts one page, so
    // the panel shows 0 and no paging button stays enabled.
    preview->PageAvailable(0);
    EXPECT_EQ(preview->PagePanel->text(), "Page 1 of 0");
    for (QToolButton* b : {preview->BtnAllBack, preview->BtnOneBack, preview->BtnOneForward, preview->BtnAllForward})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    preview->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(currentPreviewGeometry().State, 1);
}

TEST_F(CoreGuiTest, PrintButtonComesBackAfterAFailure) {
    RowsReport r(10);
    auto* preview = new TFrmReportPreview;
    preview->setReport(&r.report);
    // Starts as true, so the check below also fails when the hook is not reached at all.
    bool enabledDuring = true;
    int printed = 0;
    preview->printerReady = [] { return true; };
    preview->printReport = [&](Report&) -> bool {
        enabledDuring = preview->BtnPrint->isEnabled();
        // The first print throws and the second returns false, so both ways of failing go through
        // the same button.
        if (++printed == 1) throw std::runtime_error("Printer not ready");
        return false;
    };
    // Set before the first click, so both failure messages are recorded and no message box waits
    // for an answer.
    platform::RecordingInteraction rec;
    platform::ScopedInteraction scope(rec);
    preview->BtnPrint->click();
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(preview->BtnPrint->isEnabled());
    preview->BtnPrint->click();  // a print that reports failure
    EXPECT_TRUE(preview->BtnPrint->isEnabled());
    // Neither failure may leave an override cursor on the application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(rec.calls().size(), 2u);
    // The exception text had no full stop; the message shown adds one.
    EXPECT_EQ(rec.calls()[0].text, "Printer not ready.");
    preview->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(CoreGuiTest, WithoutAPrinterThePreviewStillWritesPdfAndPrintAsksFirst) {
    RowsReport r(10);
    auto* preview = new TFrmReportPreview;
    preview->setReport(&r.report);
    int printed = 0;
    // Returns true whenever it runs; the counter is what shows whether printing was reached.
    preview->printReport = [&](Report&) { return ++printed > 0; };
    preview->printerReady = [] { return false; };
    platform::RecordingInteraction rec;
    platform::ScopedInteraction scope(rec);
    preview->BtnPrint->click();
    // With the printer not ready, the click must stop before the print hook and leave the button
    // usable.
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(preview->BtnPrint->isEnabled());
    QDir().mkpath(kestr::testing::kTestOutputDir);
    const QString base = QString(kestr::testing::kTestOutputDir) + "/preview_saved";
    // A file left by an earlier run would let the size check pass without anything being written.
    QFile::remove(base + ".pdf");
    struct Case {
        QString name;
        bool written;
        std::size_t messages;
    };
    for (const Case& c : {Case{base, true, 0}, Case{QString(), false, 0},  // no name: nothing written
                          Case{QStringLiteral("/nonexistent-folder/x.pdf"), false, 1}}) {
        SCOPED_TRACE(c.name.toStdString());
        // Clears the messages of the earlier clicks, so each case counts its own; the refused
        // print above has left some behind or not, without effect here.
        rec.clear();
        // The hook refers to the loop's case, so it is valid for this click and must be replaced
        // before the next one.
        preview->pdfFileName = [&] { return c.name; };
        preview->BtnSavePdf->click();
        if (c.written) {
            EXPECT_GT(QFileInfo(base + ".pdf").size(), 0);  // the suffix added
        }
        EXPECT_EQ(rec.texts().size(), c.messages);
    }
    EXPECT_EQ(rec.texts().back(), "The PDF file could not be written.");
    preview->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs `check` on the next modal window, then lets `finish` close it.
template <class Window, class Check>
void onNextModal(Check check) {
    // The timer fires once the modal call that follows runs its event loop, so onNextModal has to
    // come before that call. The check itself must close the window, or the call does not return.
    // What the check captures by reference has to live until then.
    QTimer::singleShot(0, [check] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        check(*w);
    });
}

TEST_F(CoreGuiTest, AuditInformationTexts) {
    using platform::delphi::EncodeDate;
    struct Case {
        double added, changed;
        QString addText, changeText;
    };
    // Zero stands for no date. Values far outside the calendar, such as 1e12 and -1e12, must give
    // the same texts as zero instead of a nonsense date.
    const std::vector<Case> cases{
        {0, 0, "(unspecified)", "(unmodified)"},
        {EncodeDate(2024, 3, 5), EncodeDate(2025, 12, 31), "03/05/2024", "12/31/2025"},
        {1e12, -1e12, "(unspecified)", "(unmodified)"},
    };
    for (const Case& c : cases) {
        QString add, change, user, title;
        onNextModal<TfrmAuditInformation>([&](QDialog& w) {
            add = w.findChild<QLabel*>("lblAddDate")->text();
            change = w.findChild<QLabel*>("lblChgDate")->text();
            user = w.findChild<QLabel*>("lblUserID")->text();
            title = w.windowTitle();
            QTest::keyClick(&w, Qt::Key_Escape);  // OK is also the cancel button
        });
        // The user name comes in as single bytes, where F6 is the letter ö, and the label must
        // show it as that one character.
        ShowAuditInformation("J\xF6rg", c.added, c.changed);
        EXPECT_EQ(add, c.addText);
        EXPECT_EQ(change, c.changeText);
        EXPECT_EQ(user, QString::fromUtf8("Jörg"));
        EXPECT_EQ(title, "Audit Information");
    }
}

TEST_F(CoreGuiTest, SimplePromptAppliesItsFieldsOnce) {
    TfrmSimplePrompt prompt;
    prompt.PromptCaption = "Claim Number";
    prompt.PromptText = "Enter the claim number:";
    prompt.UpperCaseInput = true;
    prompt.InputMaxLength = 6;
    prompt.InputValue = "ab";
    QString selected;
    onNextModal<TfrmSimplePrompt>([&](QDialog& w) {
        auto* edit = w.findChild<QLineEdit*>("txtPrompt");
        EXPECT_EQ(w.windowTitle(), "Claim Number");
        EXPECT_EQ(w.findChild<QLabel*>("lblPrompt")->text(), "Enter the claim number:");
        // With SelectAllInput off, the cursor stands after "ab" and nothing is selected, so typing
        // adds to the text.
        EXPECT_EQ(edit->cursorPosition(), 2);
        EXPECT_EQ(edit->selectedText(), "") << edit->text().toStdString();
        QTest::keyClicks(edit, "c");
        // The accented letter is sent as a hand-made key event that carries its text, since there
        // is no plain key code for it.
        QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("é"));
        QApplication::sendEvent(edit, &accented);
        QTest::keyClicks(edit, "defgh");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(prompt.exec(), QDialog::Accepted);
    // "ab", "c", "é" and "defgh" make nine characters; the limit of six keeps ABCÉDE. The result
    // holds É as the single byte C9. The literal is split there because D and E would otherwise be
    // read as further hex digits.
    EXPECT_EQ(prompt.InputValue, "ABC\xC9" "DE");  // capitals, six at most

    // Shown again: the first activation's values stay, OK is not pressed.
    prompt.PromptCaption = "Other";
    // Set after the first showing, so it must have no effect: the title stays "Claim Number" and
    // nothing is selected. Cancel leaves InputValue at "zz".
    prompt.SelectAllInput = true;
    prompt.InputValue = "zz";
    onNextModal<TfrmSimplePrompt>([&](QDialog& w) {
        EXPECT_EQ(w.windowTitle(), "Claim Number");
        selected = w.findChild<QLineEdit*>("txtPrompt")->selectedText();
        w.findChild<QPushButton*>("BtnCancel")->click();
    });
    EXPECT_EQ(prompt.exec(), QDialog::Rejected);
    EXPECT_EQ(selected, "");
    EXPECT_EQ(prompt.InputValue, "zz");

    // A new prompt is needed to see SelectAllInput work, because the fields are applied at the
    // first activation. Escape must reject like Cancel.
    TfrmSimplePrompt all;
    all.SelectAllInput = true;
    all.InputValue = "12345";
    onNextModal<TfrmSimplePrompt>([&](QDialog& w) {
        selected = w.findChild<QLineEdit*>("txtPrompt")->selectedText();
        QTest::keyClick(w.findChild<QLineEdit*>("txtPrompt"), Qt::Key_Escape);
    });
    EXPECT_EQ(all.exec(), QDialog::Rejected);
    EXPECT_EQ(selected, "12345");
}

TEST_F(CoreGuiTest, ProgressAndMemo) {
    TfrmSimpleProgress progress;
    EXPECT_EQ(progress.windowTitle(), "Progress");
    for (const char* name : {"lblProgress1", "lblProgress2", "lblProgress3"})
        EXPECT_EQ(progress.findChild<QLabel*>(name)->alignment(), Qt::AlignCenter);

    TfrmSimpleMemo memo;
    memo.SimpleMemo->setPlainText("line 1\nline 2");
    memo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    // The odd width checks the rounding of the centred button, and going back to 360 checks that
    // the panel shrinks as well as grows.
    for (int width : {400, 777, 360}) {
        memo.resize(width, 300);
        // Lets the resize and layout events run before positions are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(memo.BtnOK->x(), (memo.BtnPanel->width() - memo.BtnOK->width()) / 2);
        EXPECT_EQ(memo.BtnPanel->width(), memo.width());
    }
    // Asks for less than the minimum of 360 by 240, which must hold.
    memo.resize(100, 100);
    EXPECT_GE(memo.width(), 360);
    EXPECT_GE(memo.height(), 240);
    EXPECT_EQ(memo.SimpleMemo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    memo.hide();
}

}  // namespace

// Reports open from modal dialogs: the preview takes the clicks (paging,
// Close) and the dialog takes input again once it has closed.
TEST_F(CoreGuiTest, APreviewOpenedFromAModalDialogTakesInputAndGivesItBack) {
    RowsReport r(100);
    QDialog dialog;
    auto* done = new QPushButton(QStringLiteral("Done"), &dialog);
    QObject::connect(done, &QPushButton::clicked, &dialog, &QDialog::accept);
    QString pageAfterClick;
    bool returned = false;
    // Runs inside the dialog's own event loop, so the dialog is already modal when the preview
    // opens.
    QTimer::singleShot(0, &dialog, [&] {
        auto* preview = new TFrmReportPreview;
        preview->setReport(&r.report);
        // Returns only after the preview has closed; the callback receives the preview to set up
        // what happens meanwhile.
        RunPreviewUntilClosed(preview, [&](TFrmReportPreview& p) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
            // Were the clicks blocked, nothing would close it: the test's own way out.
            QTimer::singleShot(5000, &p, [&p] { p.hide(); });
            // Queued rather than run at once, so the clicks come when the preview's loop is
            // handling events. With p as context, the timer is dropped if the window goes first.
            QTimer::singleShot(0, &p, [&p, &pageAfterClick] {
                // Goes through the window system because QPushButton's own click() would work even
                // on a window blocked by a modal dialog and prove nothing.
                platform::testing::clickThroughWindowSystem(p.BtnOneForward);
                pageAfterClick = p.PagePanel->text();
                platform::testing::clickThroughWindowSystem(p.BtnClose);
            });
        });
        returned = true;
        // If the dialog stays blocked, this rejects it after five seconds, so the test fails on
        // the result below instead of hanging.
        QTimer::singleShot(5000, &dialog, [&dialog] { dialog.reject(); });
        platform::testing::clickThroughWindowSystem(done);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(returned);
    // 100 rows at 40 to a page make three pages, and one forward click shows the second.
    EXPECT_EQ(pageAfterClick.toStdString(), "Page 2 of 3");
    EXPECT_EQ(FrmReportPreview, nullptr);
}
