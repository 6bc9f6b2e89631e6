// Banded reports: bands of items laid out onto Letter pages, shown in the
// preview, printed, or written to PDF. Coordinates are points (1/72 inch);
// item rectangles are relative to their band, bands to the printable area.
#pragma once

#include "platform/reports/data_source.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;
class QPrinter;

namespace platform::reports {

enum class Orientation { portrait, landscape };

struct PageSetup {
    Orientation orientation = Orientation::portrait;
    double leftMargin = 36;
    double topMargin = 36;
    double rightMargin = 36;
    double bottomMargin = 36;
    QSizeF pageSize() const;  // Letter in the orientation
};

enum class SystemData { pageNumber, pageCount, pageNumberOfCount, date, time, dateTime, reportTitle };

struct Item {
    enum class Kind { label, field, expression, systemData, line, rectangle, image };
    Kind kind = Kind::label;
    QRectF rect;              // for a line: from topLeft to bottomRight
    QString text;             // a label's text; the text before system data
    std::string field;        // a field item's field name
    SystemData data = SystemData::pageNumber;
    std::function<QString(const DataSource&)> expression;
    QFont font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool autoStretch = false;  // wrap words and grow the band to show all the text
    double penWidth = 0.5;
    QBrush brush;              // fill of a rectangle
    QImage image;

    Item& withFont(const QFont& f) { font = f; return *this; }
    Item& align(Qt::Alignment a) { alignment = a; return *this; }
    Item& stretch(bool on = true) { autoStretch = on; return *this; }
};

enum class BandType { title, pageHeader, columnHeader, groupHeader, detail, groupFooter, summary, pageFooter, child };

class Band {
public:
    explicit Band(BandType type, double height) : type_(type), height_(height) {}

    BandType type() const { return type_; }
    double height() const { return height_; }
    void setHeight(double h) { height_ = h; }

    Item& addLabel(const QRectF& rect, const QString& text);
    Item& addField(const QRectF& rect, std::string field);
    Item& addExpression(const QRectF& rect, std::function<QString(const DataSource&)> expression);
    Item& addSystemData(const QRectF& rect, SystemData data, const QString& prefix = {});
    Item& addLine(const QPointF& from, const QPointF& to, double width = 0.5);
    Item& addRectangle(const QRectF& rect, double width = 0.5);
    Item& addImage(const QRectF& rect, const QImage& image);
    const std::vector<Item>& items() const { return items_; }

    // A band printed right below this one each time this one prints.
    Band& addChild(double height);
    const Band* child() const { return child_.get(); }

    // Before the band prints; false leaves it out this time.
    std::function<bool(const DataSource&)> beforePrint;
    // A body band that starts on a fresh page unless the page is still empty.
    bool forceNewPage = false;

private:
    BandType type_;
    double height_;
    std::vector<Item> items_;
    std::unique_ptr<Band> child_;
};

// A group: its header prints when the key of the row changes (and before the
// first row), its footer after the group's last row. Field and expression
// items of a footer show that last row; its beforePrint already sees the next.
struct Group {
    std::function<std::string(const DataSource&)> key;
    Band header{BandType::groupHeader, 0};
    Band footer{BandType::groupFooter, 0};
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    PageSetup& page() { return page_; }
    const PageSetup& page() const { return page_; }
    void setTitle(const QString& title) { title_ = title; }
    const QString& title() const { return title_; }

    // The rows of the detail band; the report does not own them.
    void setDataSource(DataSource* source) { source_ = source; }

    // The band of that type (created on first use; not for group bands).
    Band& band(BandType type, double height = 0);
    // Groups nest in the order they are added (the first is the outermost).
    Group& addGroup(std::function<std::string(const DataSource&)> key, double headerHeight, double footerHeight);

    // The print time that date and time items show (default: the clock at prepare).
    void setPrintTime(double dayCount) { printTime_ = dayCount; }

    // Lays the report out onto pages; returns the page count.
    int prepare();
    bool prepared() const { return prepared_; }
    int pageCount() const;
    QSizeF pageSize() const { return page_.pageSize(); }

    // Draws page `index` (0-based) into `target` (device coordinates of the painter).
    void renderPage(QPainter& painter, int index, const QRectF& target) const;
    // The texts of page `index` in the order they are drawn.
    QStringList pageTexts(int index) const;

    // Writes the prepared pages (prepared first if need be); false when the file cannot be written.
    bool renderPdf(const QString& path);
    // Prints the prepared pages, the printer's page range if it has one.
    bool print(QPrinter& printer);

private:
    struct Placed;
    struct Page;
    class Layout;

    PageSetup page_;
    QString title_;
    DataSource* source_ = nullptr;
    std::unique_ptr<Band> bands_[9];
    std::vector<std::unique_ptr<Group>> groups_;
    std::optional<double> printTime_;
    std::vector<Page> pages_;
    bool prepared_ = false;
};

// The font to set on a painter of `device` so that `font` comes out at its
// point size in a painter scaled to points.
QFont fontForPoints(const QFont& font, const class QPaintDevice* device);

}  // namespace platform::reports
