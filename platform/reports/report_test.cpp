/*
 * Checks report layout and its outputs from end to end: the tests build bands over in-memory
 * tables, call prepare, and compare page counts and page texts with figures worked out from the
 * band heights. GroupedReport is the shared sample, a grouped report of four pages whose callbacks
 * count rows through one member. The PDF test reads the text back with pdftotext, so it sees what
 * reached the file and not what the layout holds. The last test drives the preview widget over the
 * same sample. A change to a band height or to the row count moves the page breaks that the
 * expectations rest on.
 */
#include "platform/reports/page_view.h"
#include "platform/reports/report.h"
#include "platform/qtgui/test_app.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace platform::reports;

class ReportsTest : public ::testing::Test {
protected:
    // The application object comes first, since fonts, painters and widgets need one. A fatal
    // failure here keeps the test body from running.
    void SetUp() override {
        platform::testing::testApp();
        ASSERT_TRUE(dir_.isValid());
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Made anew for each test, as gtest builds a fresh fixture, and removed together with its
    // files when the fixture goes.
    QTemporaryDir dir_;
};

// 100 rows in ten groups of ten; names carry a Windows-1252 letter.
TableSource hundredRows() {
    TableSource source({"GROUP", "NAME"});
    for (int i = 1; i <= 100; ++i) {
        char group[8], name[16];
        // Integer division makes the groups: rows 1 to 10 give G01, row 11 gives (11 - 1) / 10 + 1
        // = 2, so G02.
        std::snprintf(group, sizeof group, "G%02d", (i - 1) / 10 + 1);
        // The space after E9 ends the hex escape; a digit there would be taken into it.
        std::snprintf(name, sizeof name, "Caf\xE9 %03d", i);
        source.addRow({group, name});
    }
    return source;
}

// Every body band is 20 points; with these headers a page holds 33 of them,
// and the report has 1 title + 10 x (header + 10 rows + footer) + 1 summary = 122.
struct GroupedReport {
    // Declared before the report, which keeps only a pointer to it, so that the table is destroyed
    // last.
    TableSource source = hundredRows();
    Report report;
    // Rows printed so far in the current group; the callbacks below reach it through this, so the
    // object must stay where it was built.
    int inGroup = 0;

    GroupedReport() {
        report.setTitle("Claim Totals");
        report.setDataSource(&source);
        report.setPrintTime(46000.5);
        report.band(BandType::pageHeader, 20).addSystemData({0, 0, 300, 14}, SystemData::reportTitle);
        report.band(BandType::columnHeader, 14).addLabel({0, 0, 200, 14}, "Patient Name");
        report.band(BandType::title, 20).addLabel({0, 0, 300, 20}, "Claim Totals Report");
        Band& detail = report.band(BandType::detail, 20);
        detail.addField({20, 0, 200, 20}, "NAME");
        // Always true, so no row is left out; the hook is there to count the row.
        detail.beforePrint = [this](const DataSource&) { return ++inGroup > 0; };
        Group& g = report.addGroup([](const DataSource& s) { return s.fieldText("GROUP"); }, 20, 20);
        g.header.addExpression({0, 0, 200, 20},
                               [](const DataSource& s) { return "Group " + QString::fromStdString(s.fieldText("GROUP")); });
        // Starting again at zero here, and not in the footer, leaves the count standing until the
        // footer has shown it.
        g.header.beforePrint = [this](const DataSource&) { inGroup = 0; return true; };
        g.footer.addField({0, 0, 150, 20}, "NAME");
        g.footer.addExpression({150, 0, 150, 20}, [this](const DataSource&) { return QString("Count %1").arg(inGroup); });
        report.band(BandType::summary, 20).addLabel({0, 0, 200, 20}, "End of report");
        Band& footer = report.band(BandType::pageFooter, 20);
        footer.addSystemData({0, 0, 200, 14}, SystemData::pageNumberOfCount);
        footer.addSystemData({300, 0, 200, 14}, SystemData::date, "Printed ").align(Qt::AlignRight);
        footer.addLine({0, 0}, {540, 0});
    }
};

TEST_F(ReportsTest, LaysOutGroupsAndPageNumbers) {
    GroupedReport r;
    // 122 bands at 33 a page fill three pages (99) and leave 23 for the fourth.
    ASSERT_EQ(r.report.prepare(), 4);
    QStringList all;
    for (int i = 0; i < 4; ++i) {
        const QStringList texts = r.report.pageTexts(i);
        EXPECT_EQ(texts.front(), "Claim Totals") << "page header on page " << i + 1;
        EXPECT_TRUE(texts.contains(QString("Page %1 of 4").arg(i + 1)));
        EXPECT_TRUE(texts.contains("Printed 12/09/2025"));
        // The list's count matches whole entries, so the page header's shorter "Claim Totals" is
        // not counted here.
        EXPECT_EQ(texts.count("Claim Totals Report"), i == 0 ? 1 : 0);
        EXPECT_EQ(texts.count("Patient Name"), 1);
        all += texts;
    }
    // Headers before their rows, footers after them, showing their group's last row.
    for (int g = 1; g <= 10; ++g) {
        const qsizetype header = all.indexOf(QString("Group G%1").arg(g, 2, 10, QChar('0')));
        const qsizetype first = all.indexOf(QString::fromUtf8("Café %1").arg((g - 1) * 10 + 1, 3, 10, QChar('0')));
        const QString last = QString::fromUtf8("Café %1").arg(g * 10, 3, 10, QChar('0'));
        // The name occurs twice, in the row and in the footer's field; indexOf gives the first,
        // which is the row. The next two entries are the footer only because no page ends right
        // after a group's last row: the breaks fall after rows 27, 54 and 81.
        const qsizetype lastRow = all.indexOf(last);
        ASSERT_GE(header, 0);
        EXPECT_LT(header, first);
        EXPECT_EQ(all.at(lastRow + 1), last) << "footer field shows the group's last row";
        EXPECT_EQ(all.at(lastRow + 2), "Count 10");
    }
    EXPECT_EQ(all.count("End of report"), 1);
    EXPECT_TRUE(r.report.pageTexts(3).contains("End of report"));
    // 33 bands on a full page: title + (header + 10 + footer) x 2 + header + 7 rows on page 1.
    EXPECT_TRUE(r.report.pageTexts(0).contains(QString::fromUtf8("Café 027")));
    EXPECT_FALSE(r.report.pageTexts(0).contains(QString::fromUtf8("Café 028")));
}

TEST_F(ReportsTest, EmptySourceAndBreaksAndStretch) {
    TableSource empty({"NAME"});
    Report report;
    report.setDataSource(&empty);
    report.band(BandType::title, 20).addLabel({0, 0, 100, 20}, "Title");
    report.band(BandType::detail, 20).addField({0, 0, 100, 20}, "NAME");
    report.addGroup([](const DataSource& s) { return s.fieldText("NAME"); }, 20, 20)
        .header.addLabel({0, 0, 100, 20}, "Group");
    report.band(BandType::summary, 20).addLabel({0, 0, 100, 20}, "Summary");
    ASSERT_EQ(report.prepare(), 1);
    // With no rows, neither the group header nor the detail band prints; only the title and the
    // summary are left.
    EXPECT_EQ(report.pageTexts(0), (QStringList{"Title", "Summary"}));

    // A header that starts a new page per group.
    TableSource two({"NAME"});
    two.addRow({"A"});
    two.addRow({"B"});
    report.setDataSource(&two);
    Report paged;
    paged.setDataSource(&two);
    paged.band(BandType::detail, 20).addField({0, 0, 100, 20}, "NAME");
    paged.addGroup([](const DataSource& s) { return s.fieldText("NAME"); }, 20, 0).header.forceNewPage = true;
    // Group A's header stays on page 1, which is still empty when it prints, and only B's header
    // breaks: two pages, not three.
    EXPECT_EQ(paged.prepare(), 2);

    // A footer pushed onto the next page: the last row's text, its own page number.
    TableSource rows({"NAME"});
    for (int i = 1; i <= 35; ++i) rows.addRow({"Row " + std::to_string(i)});
    Report overflow;
    overflow.setDataSource(&rows);
    overflow.band(BandType::detail, 20).addField({0, 0, 100, 20}, "NAME");
    // A constant key never changes, so all 35 rows make one group with a single header and footer.
    Group& g = overflow.addGroup([](const DataSource&) { return std::string("all"); }, 20, 20);
    g.header.addLabel({0, 0, 100, 20}, "Header");
    g.footer.addField({0, 0, 100, 20}, "NAME");
    g.footer.addSystemData({100, 0, 100, 20}, SystemData::pageNumber, "p");
    ASSERT_EQ(overflow.prepare(), 2);  // header + 35 rows fill the 720 points of page 1
    EXPECT_EQ(overflow.pageTexts(1), (QStringList{"Row 35", "p2"}));

    // Long text grows its band: thirty stretched rows need more pages than thirty short ones.
    auto pagesFor = [](const std::string& text) {
        TableSource rows({"MEMO"});
        for (int i = 0; i < 30; ++i) rows.addRow({text});
        Report memo;
        memo.setDataSource(&rows);
        memo.band(BandType::detail, 14).addField({0, 0, 200, 14}, "MEMO").stretch();
        return memo.prepare();
    };
    std::string words;
    for (int i = 0; i < 80; ++i) words += "remark ";
    EXPECT_EQ(pagesFor("short"), 1);
    EXPECT_GT(pagesFor(words), 2);
}

// pdftotext (poppler-utils) reads back what the PDF shows; pages end in a form feed.
QStringList pdfPages(const QString& pdf) {
    QProcess tool;
    tool.start("pdftotext", {"-layout", pdf, "-"});
    // A tool that fails to start, runs over 30 seconds or exits with an error gives an empty list,
    // which the callers' size or emptiness checks turn into a test failure.
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) return {};
    QStringList pages = QString::fromUtf8(tool.readAllStandardOutput()).split(QChar('\f'));
    // Four pages split into five parts, the last one empty after the closing form feed; it would
    // otherwise count as a page.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

TEST_F(ReportsTest, PdfAndPrinterOutputShowThePages) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) missing";
    GroupedReport r;
    r.report.prepare();
    ASSERT_TRUE(r.report.renderPdf(path("report.pdf")));
    QStringList pages = pdfPages(path("report.pdf"));
    ASSERT_EQ(pages.size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(pages[i].contains(QString("Page %1 of 4").arg(i + 1))) << i;
    EXPECT_TRUE(pages[0].contains("Claim Totals Report"));
    EXPECT_TRUE(pages[0].contains(QString::fromUtf8("Café 001")));
    // Page 2 takes rows 28 to 30 and their footer first, so group 4 begins there as its fifth
    // band.
    EXPECT_TRUE(pages[1].contains("Group G04"));
    EXPECT_TRUE(pages[3].contains("End of report"));

    // The printer path, pages 2 to 3, through a PDF printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("printed.pdf"));
    // Page numbers count from 1 here, while renderPage and pageTexts count from 0. The printed
    // pages keep their numbers in the whole report, so the first sheet says "Page 2 of 4".
    printer.setFromTo(2, 3);
    ASSERT_TRUE(r.report.print(printer));
    pages = pdfPages(path("printed.pdf"));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Page 2 of 4"));
    EXPECT_TRUE(pages[1].contains("Page 3 of 4"));

    // Landscape puts the long side across.
    r.report.page().orientation = Orientation::landscape;
    EXPECT_EQ(r.report.pageSize(), QSizeF(792, 612));
    // The pages were laid out for portrait, so they are laid out again before writing; pageSize
    // above follows the orientation without that.
    r.report.prepare();
    ASSERT_TRUE(r.report.renderPdf(path("wide.pdf")));
    EXPECT_FALSE(pdfPages(path("wide.pdf")).isEmpty());

    EXPECT_FALSE(r.report.renderPdf(path("no/such/folder/x.pdf")));
}

TEST_F(ReportsTest, PageViewZoomsAndPages) {
    GroupedReport r;
    r.report.prepare();
    PageView view;
    view.resize(600, 500);
    int changes = 0;
    view.onChanged = [&] { ++changes; };
    view.setReport(&r.report);
    EXPECT_EQ(view.pageCount(), 4);
    // Numbers outside the report land on its nearest page: 9 shows page 4 and 0 shows page 1.
    for (auto [asked, shown] : {std::pair{3, 3}, {9, 4}, {0, 1}}) {
        view.setPageNumber(asked);
        EXPECT_EQ(view.pageNumber(), shown);
    }
    view.zoomToFit();
    const int fit = view.zoom();
    view.zoomToWidth();
    // The page is taller in proportion than the 600 x 500 view, so its height limits the fit and
    // fitting the width alone allows a larger zoom.
    EXPECT_GT(view.zoom(), fit);
    EXPECT_LT(fit, 100);
    EXPECT_GE(changes, 4);
    view.setZoom(100);
    // Grabbing paints the widget into a pixmap without showing it, so the painting code runs too.
    const QImage shot = view.grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

}  // namespace
