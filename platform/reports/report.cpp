/*
 * Lays the bands of a report out into pages, then draws those pages through a painter, to a PDF or
 * on a printer. prepare walks the source and lets Layout turn band items into Placed records,
 * which hold a position in points and a finished text. renderPage scales the records to its
 * target, and pageTexts lists their texts. The records point at the items of the bands, so those
 * items must stay in place for as long as the pages are used.
 */
#include "platform/reports/report.h"

#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "platform/qttext/qttext.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace platform::reports {

namespace {

constexpr double kLetterWidth = 612;   // 8.5 in
constexpr double kLetterHeight = 792;  // 11 in

// Measuring and drawing both take their flags from here, so a text is wrapped under the same rules
// in textHeight and in renderPage.
int flagsOf(const Item& item) {
    int flags = static_cast<int>(item.alignment);
    if (item.autoStretch) flags |= Qt::TextWordWrap;
    return flags;
}

// Measures on a fine grid: a 720 dpi image with the font ten times as large
// as a point grid would show it, so hinting does not round the heights.
class Measurer {
public:
    Measurer() : image_(1, 1, QImage::Format_ARGB32) {
        // 720 / 0.0254 m = 28346 dots per metre.
        image_.setDotsPerMeterX(28346);  // 720 dpi
        image_.setDotsPerMeterY(28346);
    }
    double textHeight(const Item& item, const QString& text) const {
        // A 12 point font comes back as 1.2 for this 720 dpi image, and ten times that is 12
        // points again, 120 pixels high. The box is ten times as wide to match, its great height
        // lets the text run on freely, and the result is divided by ten to give points.
        QFont f = fontForPoints(item.font, &image_);
        f.setPointSizeF(f.pointSizeF() * 10);
        QFontMetricsF metrics(f, &image_);
        QRectF box = metrics.boundingRect(QRectF(0, 0, item.rect.width() * 10, 1e7), flagsOf(item), text);
        return box.height() / 10;
    }

private:
    QImage image_;
};

// The enumerator's value is the index into bands_.
std::size_t slotOf(BandType type) { return static_cast<std::size_t>(type); }

}  // namespace

QSizeF PageSetup::pageSize() const {
    return orientation == Orientation::portrait ? QSizeF(kLetterWidth, kLetterHeight)
                                                : QSizeF(kLetterHeight, kLetterWidth);
}

QFont fontForPoints(const QFont& font, const QPaintDevice* device) {
    QFont f = font;
    // A font sized in pixels reports no point size; its pixels count as 96 to the inch, so 16
    // pixels make 12 points.
    double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    int dpi = device ? device->logicalDpiY() : 72;
    if (dpi <= 0) dpi = 72;
    // The painter is already scaled to points, and Qt would enlarge the font by the device's
    // resolution once more. At 300 dpi 12 points become 2.88, which Qt turns into 12 units of the
    // page.
    f.setPointSizeF(points * 72.0 / dpi);
    return f;
}

// ------------------------------------------------------------------- bands

Item& Band::addLabel(const QRectF& rect, const QString& text) {
    Item& item = items_.emplace_back();
    item.kind = Item::Kind::label;
    item.rect = rect;
    item.text = text;
    return item;
}

Item& Band::addField(const QRectF& rect, std::string field) {
    Item& item = items_.emplace_back();
    item.kind = Item::Kind::field;
    item.rect = rect;
    item.field = std::move(field);
    return item;
}

Item& Band::addExpression(const QRectF& rect, std::function<QString(const DataSource&)> expression) {
    Item& item = items_.emplace_back();
    item.kind = Item::Kind::expression;
    item.rect = rect;
    item.expression = std::move(expression);
    return item;
}

Item& Band::addSystemData(const QRectF& rect, SystemData data, const QString& prefix) {
    Item& item = items_.emplace_back();
    item.kind = Item::Kind::systemData;
    item.rect = rect;
    item.data = data;
    // textOf puts this ahead of the value.
    item.text = prefix;
    return item;
}

Item& Band::addLine(const QPointF& from, const QPointF& to, double width) {
    Item& item = items_.emplace_back();
    item.kind = Item::Kind::line;
    // The corners hold the two end points, so width or height is negative for a line that runs
    // left or upwards. This is why stretching leaves lines alone and renderPage draws from corner
    // to corner.
    item.rect = QRectF(from, to);
    item.penWidth = width;
    return item;
}

Item& Band::addRectangle(const QRectF& rect, double width) {
    Item& item = items_.emplace_back();
    item.kind = Item::Kind::rectangle;
    item.rect = rect;
    item.penWidth = width;
    return item;
}

Item& Band::addImage(const QRectF& rect, const QImage& image) {
    Item& item = items_.emplace_back();
    item.kind = Item::Kind::image;
    item.rect = rect;
    item.image = image;
    return item;
}

Band& Band::addChild(double height) {
    // A second call destroys the first child, and references to it end there.
    child_ = std::make_unique<Band>(BandType::child, height);
    return *child_;
}

// ------------------------------------------------------------------ layout

struct Report::Placed {
    const Item* item;
    QRectF rect;  // on the page
    QString text;
    bool withCount;  // the page count is filled in when drawn
};

struct Report::Page {
    std::vector<Placed> items;
};

namespace {

// A source with no rows, for reports without one.
class NoRows : public DataSource {
public:
    bool first() override { return false; }
    bool next() override { return false; }
    std::string fieldText(std::string_view) const override { return {}; }
};

}  // namespace

// Works as a cursor down the page: y_ is where the next band goes and limit_ the lowest point a
// body band may reach. prepare opens the first page with newPage before any body band and closes
// the last with endPage; body does both at the page breaks between. The source is only read here,
// while prepare moves it from row to row.
class Report::Layout {
public:
    Layout(Report& report, const DataSource& source) : r_(report), source_(source) {
        const QSizeF size = r_.page_.pageSize();
        left_ = r_.page_.leftMargin;
        top_ = r_.page_.topMargin;
        bottom_ = size.height() - r_.page_.bottomMargin;
        width_ = size.width() - r_.page_.leftMargin - r_.page_.rightMargin;
        const Band* footer = r_.bands_[slotOf(BandType::pageFooter)].get();
        // With a height of 792, a bottom margin of 36 and a footer of 20, the body ends at 736.
        // The footer counts with its set height, not a stretched one.
        limit_ = bottom_ - (footer ? footer->height() : 0);
        // Read once, so every page bears the same date and time.
        double dayCount = r_.printTime_ ? *r_.printTime_ : delphi::Now();
        date_ = fromAnsi(delphi::DateToStr(dayCount));
        time_ = fromAnsi(delphi::TimeToStr(dayCount));
    }

    void newPage() {
        // The page must exist before a band is placed: placeAt writes to the last page, and the
        // page number is the count of pages so far.
        r_.pages_.emplace_back();
        y_ = top_;
        bodyStarted_ = false;
        if (const Band* b = bandOf(BandType::pageHeader)) place(*b, nullptr);
        // The title comes on the first page alone, between the page header and the column header.
        if (r_.pages_.size() == 1)
            if (const Band* b = bandOf(BandType::title)) body(*b);
        if (const Band* b = bandOf(BandType::columnHeader)) place(*b, nullptr);
    }

    void endPage() {
        if (const Band* b = bandOf(BandType::pageFooter)) {
            // The footer starts at the same height on each page, wherever the body ended.
            y_ = limit_;
            place(*b, nullptr);
        }
    }

    // A band of the body: moves to a new page when it does not fit.
    void body(const Band& band, const std::vector<QString>* texts = nullptr) {
        // A refused band takes its children with it.
        if (band.beforePrint && !band.beforePrint(source_)) return;
        const double h = heightOf(band, texts);
        // At a limit of 736 a band of 40 moves on from 700 but stays at 696, where it just fits.
        // On a page with no body band yet nothing moves, so a band taller than the page does not
        // leave an empty one behind.
        if (bodyStarted_ && (band.forceNewPage || y_ + h > limit_)) {
            endPage();
            newPage();
        }
        placeAt(band, texts, h);
        bodyStarted_ = true;
        // The child is fitted on its own and may land on the page after its parent.
        if (const Band* child = band.child()) body(*child);
    }

    // The row texts a footer shows, taken while its group's last row is
    // current (page numbers and the like are taken where it prints).
    void textsOf(const Band& band, std::vector<QString>& texts) const {
        // One slot for each item, so a text is found under its item's index; slots of other kinds
        // are not filled here.
        texts.resize(band.items().size());
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (isRowData(band.items()[i])) texts[i] = textOf(band.items()[i]);
    }

    static bool isRowData(const Item& item) {
        return item.kind == Item::Kind::field || item.kind == Item::Kind::expression;
    }

    const Band* bandOf(BandType type) const { return r_.bands_[slotOf(type)].get(); }

private:
    // For page headers, column headers and page footers. It never breaks the page, since newPage
    // and endPage call it themselves.
    void place(const Band& band, const std::vector<QString>* texts) {
        if (band.beforePrint && !band.beforePrint(source_)) return;
        placeAt(band, texts, heightOf(band, texts));
        if (const Band* child = band.child()) place(*child, nullptr);
    }

    QString textOf(const Item& item) const {
        switch (item.kind) {
            case Item::Kind::label: return item.text;
            case Item::Kind::field: return fromAnsi(source_.fieldText(item.field));
            case Item::Kind::expression: return item.expression ? item.expression(source_) : QString();
            case Item::Kind::systemData:
                switch (item.data) {
                    case SystemData::pageNumber: return item.text + QString::number(r_.pages_.size());
                    case SystemData::date: return item.text + date_;
                    case SystemData::time: return item.text + time_;
                    case SystemData::dateTime: return item.text + date_ + QLatin1Char(' ') + time_;
                    case SystemData::reportTitle: return item.text + r_.title_;
                    // The total is unknown until the layout ends, so just the prefix is given here
                    // and renderPage or pageTexts appends the count.
                    case SystemData::pageCount:
                    case SystemData::pageNumberOfCount: return item.text;
                }
                break;
            default: break;
        }
        return {};
    }

    double heightOf(const Band& band, const std::vector<QString>* texts) const {
        double h = band.height();
        const auto& items = band.items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            if (!item.autoStretch || item.kind == Item::Kind::line) continue;
            const QString text = texts && isRowData(item) ? (*texts)[i] : textOf(item);
            // The band grows to the lowest end of its stretching items: a text 30 high that starts
            // at 4 makes a band of 20 into one of 34.
            h = std::max(h, item.rect.top() + std::max(item.rect.height(), measurer_.textHeight(item, text)));
        }
        return h;
    }

    void placeAt(const Band& band, const std::vector<QString>* texts, double height) {
        auto& out = r_.pages_.back().items;
        const auto& items = band.items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            QRectF rect = item.rect.translated(left_, y_);
            // Each stretching item reaches down to the band's bottom, not just to the end of its
            // own text, so boxes side by side end level.
            if (item.autoStretch && item.kind != Item::Kind::line)
                rect.setHeight(height - item.rect.top());
            bool withCount = item.kind == Item::Kind::systemData &&
                             (item.data == SystemData::pageCount || item.data == SystemData::pageNumberOfCount);
            QString text = texts && isRowData(item) ? (*texts)[i] : textOf(item);
            // Leaves a text such as "Page 2 of ", to which the count is added when drawn.
            if (withCount && item.data == SystemData::pageNumberOfCount)
                text += QStringLiteral("Page %1 of ").arg(r_.pages_.size());
            out.push_back({&item, rect, std::move(text), withCount});
        }
        y_ += height;
    }

    Report& r_;
    const DataSource& source_;
    Measurer measurer_;
    double left_ = 0, top_ = 0, bottom_ = 0, width_ = 0, limit_ = 0, y_ = 0;
    bool bodyStarted_ = false;
    QString date_, time_;
};

Report::Report() = default;
int Report::pageCount() const { return static_cast<int>(pages_.size()); }
Report::~Report() = default;

Band& Report::band(BandType type, double height) {
    auto& slot = bands_[slotOf(type)];
    // The height counts only on the first call for a type; later calls return the band as it is.
    if (!slot) slot = std::make_unique<Band>(type, height);
    return *slot;
}

Group& Report::addGroup(std::function<std::string(const DataSource&)> key, double headerHeight,
                        double footerHeight) {
    // Each group has its own allocation, so the returned reference stays good when more groups are
    // added. The order of the calls is the nesting, outermost first.
    auto& group = *groups_.emplace_back(std::make_unique<Group>());
    group.key = std::move(key);
    group.header.setHeight(headerHeight);
    group.footer.setHeight(footerHeight);
    return group;
}

// Runs the rows through the groups and can be repeated, as it starts from no pages. A report
// without rows still gets one page, with its title, headers, summary and page footer but no group
// bands.
int Report::prepare() {
    pages_.clear();
    NoRows none;
    DataSource& source = source_ ? *source_ : none;
    Layout layout(*this, source);
    layout.newPage();

    const std::size_t n = groups_.size();
    std::vector<std::string> keys(n);
    std::vector<std::vector<QString>> footerTexts(n);
    const Band* detail = layout.bandOf(BandType::detail);
    const bool anyFooter = std::any_of(groups_.begin(), groups_.end(), [](const auto& g) {
        return !g->footer.items().empty() || g->footer.height() > 0;
    });

    bool row = source.first();
    bool firstRow = true;
    while (row) {
        // level is the outermost group that changes with this row, and n means none does. With two
        // groups, going from keys (A, 1) to (B, 1) gives 0 and to (A, 2) gives 1. The first row
        // starts at 0, which opens every group.
        std::size_t level = firstRow ? 0 : n;
        for (std::size_t i = 0; i < n; ++i) {
            std::string key = groups_[i]->key ? groups_[i]->key(source) : std::string();
            if (level == n && key != keys[i]) level = i;
            // Stored for every group, also below the one that changed, so that the next row is
            // compared with this one.
            keys[i] = std::move(key);
        }
        // Footers close from the innermost outwards. The source already stands on the new group's
        // first row, so they print the texts saved from the row before.
        if (!firstRow)
            for (std::size_t i = n; i-- > level;) layout.body(groups_[i]->footer, &footerTexts[i]);
        // Inner groups open again with an outer one, even when their own key is the same.
        for (std::size_t i = level; i < n; ++i) layout.body(groups_[i]->header);
        if (detail) layout.body(*detail);
        // Whether a row was its group's last shows only after next has moved on, so the texts are
        // saved after each row.
        if (anyFooter)
            for (std::size_t i = 0; i < n; ++i) layout.textsOf(groups_[i]->footer, footerTexts[i]);
        firstRow = false;
        row = source.next();
    }
    // The last row leaves every group open; without rows there is none to close.
    if (!firstRow)
        for (std::size_t i = n; i-- > 0;) layout.body(groups_[i]->footer, &footerTexts[i]);
    if (const Band* summary = layout.bandOf(BandType::summary)) layout.body(*summary);
    layout.endPage();
    // From here renderPdf and print use the pages as they stand.
    prepared_ = true;
    return pageCount();
}

// ------------------------------------------------------------------ output

void Report::renderPage(QPainter& painter, int index, const QRectF& target) const {
    if (index < 0 || index >= pageCount()) return;
    const QSizeF size = page_.pageSize();
    painter.save();
    painter.translate(target.topLeft());
    // Maps points to the target's units: 612 points across 2550 pixels is a scale of about 4.17.
    painter.scale(target.width() / size.width(), target.height() / size.height());
    painter.setRenderHint(QPainter::Antialiasing);
    const QString count = QString::number(pageCount());
    for (const Placed& p : pages_[static_cast<std::size_t>(index)].items) {
        const Item& item = *p.item;
        switch (item.kind) {
            case Item::Kind::line:
                painter.setPen(QPen(item.color, item.penWidth));
                painter.drawLine(QLineF(p.rect.topLeft(), p.rect.bottomRight()));
                break;
            case Item::Kind::rectangle:
                painter.setPen(QPen(item.color, item.penWidth));
                painter.setBrush(item.brush);
                painter.drawRect(p.rect);
                // Keeps the fill from reaching items drawn later.
                painter.setBrush(Qt::NoBrush);
                break;
            case Item::Kind::image: painter.drawImage(p.rect, item.image); break;
            default:
                painter.setPen(item.color);
                painter.setFont(fontForPoints(item.font, painter.device()));
                painter.drawText(p.rect, flagsOf(item), p.withCount ? p.text + count : p.text);
                break;
        }
    }
    painter.restore();
}

// Texts come in the order they were placed, empty ones included, with the page count filled in as
// in renderPage.
QStringList Report::pageTexts(int index) const {
    QStringList texts;
    if (index < 0 || index >= pageCount()) return texts;
    const QString count = QString::number(pageCount());
    for (const Placed& p : pages_[static_cast<std::size_t>(index)].items) {
        const auto kind = p.item->kind;
        if (kind == Item::Kind::line || kind == Item::Kind::rectangle || kind == Item::Kind::image) continue;
        texts << (p.withCount ? p.text + count : p.text);
    }
    return texts;
}

bool Report::renderPdf(const QString& path) {
    if (!prepared_) prepare();
    QPdfWriter writer(path);
    writer.setTitle(title_);
    writer.setResolution(300);
    // The layout already contains the report's margins, so the writer gets none and its width and
    // height span the whole sheet.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter),
                                     page_.orientation == Orientation::portrait ? QPageLayout::Portrait
                                                                                : QPageLayout::Landscape,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    for (int i = 0; i < pageCount(); ++i) {
        // The writer opens with its first page ready.
        if (i > 0) writer.newPage();
        renderPage(painter, i, QRectF(0, 0, writer.width(), writer.height()));
    }
    return painter.end();
}

bool Report::print(QPrinter& printer) {
    if (!prepared_) prepare();
    printer.setDocName(title_);
    // Puts the origin at the corner of the paper rather than of the printable area, so the
    // report's margins count from the sheet's edge.
    printer.setFullPage(true);
    printer.setPageOrientation(page_.orientation == Orientation::portrait ? QPageLayout::Portrait
                                                                          : QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    int from = 1, to = pageCount();
    // Zero means no range was chosen. Of five pages, a range from 2 to 9 prints 2 to 5; a range
    // that starts past the last page draws none.
    if (printer.fromPage() > 0) from = std::max(1, printer.fromPage());
    if (printer.toPage() > 0) to = std::min(to, printer.toPage());
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    for (int page = from; page <= to; ++page) {
        if (page > from && !printer.newPage()) return false;
        renderPage(painter, page - 1, QRectF(0, 0, paper.width(), paper.height()));
    }
    return painter.end();
}

}  // namespace platform::reports
