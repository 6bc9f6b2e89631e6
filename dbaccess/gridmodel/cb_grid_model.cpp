#include "dbaccess/gridmodel/cb_grid_model.h"

#include <cstring>

#include <strings.h>

#include <algorithm>

#include <QTimer>

#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/cb_queryset.h"
#include "dbaccess/datasets/cb_tableset.h"
#include "platform/interaction/interaction.h"
#include "platform/qttext/qttext.h"

namespace dbaccess::gridmodel {

TCBGridModel::TCBGridModel(dbaccess::TCBDataSet* DataSet, QObject* parent)
    : QAbstractTableModel(parent), ds_(DataSet) {
    Reset();
}

void TCBGridModel::SetColumns(const std::vector<std::string>& FieldNames) {
    wanted_ = FieldNames;
    Reset();
}

void TCBGridModel::Reset() {
    beginResetModel();
    pages_.clear();
    recent_.clear();
    pageStarts_.clear();
    columns_.clear();
    rowCount_ = 0;
    countKnown_ = sequenced_ = exhausted_ = deferred_ = false;
    if (ds_ && ds_->Active()) {
        const auto& nodes = ds_->Fields();
        auto add = [&](std::size_t i) {
            const char t = nodes[i].DbfType;
            columns_.push_back({nodes[i].Name, static_cast<int>(i), t == 'N' || t == 'F' || t == 'I'});
        };
        if (wanted_.empty()) {
            for (std::size_t i = 0; i < nodes.size(); ++i)
                if (nodes[i].BlobSlot < 0) add(i);
        } else {
            for (const std::string& w : wanted_)
                for (std::size_t i = 0; i < nodes.size(); ++i)
                    if (strcasecmp(nodes[i].Name.c_str(), w.c_str()) == 0 && nodes[i].BlobSlot < 0) add(i);
        }
        // Without a record filter the row count is known without reading a
        // row: in a tag's order the keys of its range count them (when the
        // tag drops deleted rows, or they are shown); in record order the
        // engine's record count does.
        auto* ts = dynamic_cast<dbaccess::TCBTableSet*>(ds_);
        if (ts && !ts->Table().FilterActive() && !(ds_->Filtered() && ds_->OnFilterRecord)) {
            std::int32_t rows = -1;
            if (ts->Table().SelectedTag()) {
                if (DeferCount)
                    deferred_ = true;
                else
                    rows = CountRange();
            } else if (!ts->Table().ScopeSet()) {
                sequenced_ = ts->IsSequenced();
                rows = ds_->RecordCount();
            }
            if (rows >= 0) {
                countKnown_ = true;
                rowCount_ = rows;
                pageStarts_.assign(static_cast<std::size_t>(rowCount_ / std::max(1, PageSize) + 1), 0);
            }
        } else if (QueryCounts()) {
            // A query's count costs nothing once it ran: the index's, or
            // learned by a walk to its end.
            if (const std::int32_t rows = CountRange(); rows >= 0) {
                countKnown_ = true;
                rowCount_ = rows;
                pageStarts_.assign(static_cast<std::size_t>(rowCount_ / std::max(1, PageSize) + 1), 0);
            }
        }
    }
    endResetModel();
}

int TCBGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rowCount_; }

int TCBGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TCBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
    return platform::fromAnsi(columns_[section].name);
}

QVariant TCBGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount_ || index.column() >= static_cast<int>(columns_.size()))
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(columns_[index.column()].numeric ? (Qt::AlignRight | Qt::AlignVCenter)
                                                                    : (Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole) return {};
    if (!ds_ || !ds_->Active()) return {};
    const Page* p = PageOf(index.row());
    const int r = index.row() % PageSize;
    if (!p || r >= p->rows) return {};
    return platform::fromAnsi(p->Cell(static_cast<std::size_t>(r) * columns_.size() + index.column()));
}

bool TCBGridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !countKnown_ && !exhausted_ && ds_ && ds_->Active();
}

void TCBGridModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    if (deferred_ && rowCount_ > 0) {
        CountDeferred();
        if (countKnown_) return;
    }
    if (rowCount_ > 0 && CountQueryRows()) return;
    const bool firstScreen = deferred_ && rowCount_ == 0 && ScreenRows > 0;
    const int page = rowCount_ / PageSize;
    Page& p = Load(page, firstScreen ? std::min(ScreenRows, PageSize) : PageSize);
    const int total = page * PageSize + p.rows;
    if (p.complete && p.rows < PageSize) exhausted_ = true;
    if (total > rowCount_) {
        beginInsertRows(QModelIndex(), rowCount_, total - 1);
        rowCount_ = total;
        endInsertRows();
    }
    if (!countKnown_ && QueryCounts()) CountDeferred();  // the read ran the query
}

bool TCBGridModel::QueryCounts() const {
    return dynamic_cast<dbaccess::TCBQuerySet*>(ds_) && !(ds_->Filtered() && ds_->OnFilterRecord);
}

std::int32_t TCBGridModel::CountRange() const {
    if (auto* ts = dynamic_cast<dbaccess::TCBTableSet*>(ds_)) return ts->Table().CountRowsByKey();
    if (QueryCounts()) {
        dbaccess::TCBQuery& q = static_cast<dbaccess::TCBQuerySet*>(ds_)->Query();
        return q.IsPositioned() ? q.ResultCount() : -1;
    }
    return -1;
}

bool TCBGridModel::GoToRow(int row) const {
    dbaccess::TCBDataSource& src = *ds_->DataSource();
    if (auto* ts = dynamic_cast<dbaccess::TCBTableSet*>(ds_)) {
        // Every key of the counted range is a row: the table skips by key number.
        if (!ts->Table().SelectedTag() || CountRange() < 0) return false;
        src.GoTop();
        if (row > 0 && !src.Eof()) src.Skip(row);
        return true;
    }
    if (!QueryCounts() || CountRange() < 0) return false;
    src.GoBookMark(row + 1);  // a query's bookmark is its row number
    return true;
}

// Past the first page of a query the index does not count: the query counts
// its rows in one pass (cheaper than reading them page by page to the end),
// and the view knows where the end is.
bool TCBGridModel::CountQueryRows() {
    if (!QueryCounts()) return false;
    // Where the rows cannot be counted so, they are learned page by page.
    if (static_cast<dbaccess::TCBQuerySet*>(ds_)->Query().CountRows() < 0) return false;
    CountDeferred();
    return countKnown_;
}

// Past the first screen: the range is counted now, and the rows not read
// yet join the ones shown.
void TCBGridModel::CountDeferred() {
    deferred_ = false;
    const std::int32_t rows = CountRange();
    if (rows < 0) return;  // learned page by page
    countKnown_ = true;
    pageStarts_.resize(static_cast<std::size_t>(rows / std::max(1, PageSize) + 1), 0);
    if (rows > rowCount_) {
        beginInsertRows(QModelIndex(), rowCount_, rows - 1);
        rowCount_ = rows;
        endInsertRows();
    } else if (rows < rowCount_) {  // rows went since they were read
        beginRemoveRows(QModelIndex(), rows, rowCount_ - 1);
        rowCount_ = rows;
        endRemoveRows();
        pages_.clear();
        recent_.clear();
    }
}

const TCBGridModel::Page* TCBGridModel::PageOf(int row) const { return &Load(row / PageSize, row % PageSize + 1); }

int TCBGridModel::RowsOfPage(int page) const {
    return countKnown_ ? std::min(PageSize, rowCount_ - page * PageSize) : PageSize;
}

void TCBGridModel::Touch(int page) const {
    if (!recent_.empty() && recent_.front() == page) return;
    recent_.remove(page);
    recent_.push_front(page);
}

void TCBGridModel::Evict() const {
    while (static_cast<int>(recent_.size()) > MaxPages) {
        pages_.erase(recent_.back());
        recent_.pop_back();
    }
}

void TCBGridModel::RememberStart(int page, std::int32_t bookMark) const {
    if (page < 0) return;
    if (static_cast<std::size_t>(page) >= pageStarts_.size()) pageStarts_.resize(page + 1, 0);
    pageStarts_[page] = bookMark;
}

bool TCBGridModel::ReadFailed(bool erredBefore) const {
    const CODE4 c4 = ds_->DataSource()->EngineHandle();
    if (erredBefore || code4errorCode(c4, -5) >= 0) return false;
    code4errorCode(c4, 0);
    // The grid shows the rows read so far and says why the rest is missing,
    // once, outside the paint or fetch that found it.
    if (!readErrorReported_) {
        readErrorReported_ = true;
        QTimer::singleShot(0, const_cast<TCBGridModel*>(this),
                           [] { platform::currentInteraction().message("No Records", platform::MessageKind::error); });
    }
    return true;
}

bool TCBGridModel::EngineErred() const { return code4errorCode(ds_->DataSource()->EngineHandle(), -5) < 0; }

// The source's row at the end of the page: each field's text read once,
// trimmed in place.
void TCBGridModel::AddRow(Page& p) const {
    const auto& nodes = ds_->Fields();
    const std::int32_t bm = ds_->DataSource()->BookMark();
    if (p.rows == 0) p.firstBookMark = bm;
    p.lastBookMark = bm;
    p.marks.push_back(bm);
    for (const Column& c : columns_) {
        const auto& n = nodes[c.fieldIndex];
        // Stored bytes in place; a memo's or an I field's text may be shorter than the width.
        const bool inPlace = n.BlobSlot < 0 && n.DbfType != 'I';
        const char* s = inPlace ? f4ptr(n.Handle) : f4str(n.Handle);
        const std::size_t len = !s ? 0 : inPlace ? static_cast<std::size_t>(n.Width) : strnlen(s, n.Width);
        std::string_view text(s ? s : "", len);
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
        if (c.numeric)
            while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        p.text.append(text);
        p.ends.push_back(static_cast<std::uint32_t>(p.text.size()));
    }
    ++p.rows;
    ++rowsRead_;
}

void TCBGridModel::ReadForward(Page& p, int upTo, int want, bool advance) const {
    dbaccess::TCBDataSource& src = *ds_->DataSource();
    const bool erredBefore = EngineErred();
    const int limit = std::min(upTo, want);
    if (p.ends.empty()) p.ends.reserve(static_cast<std::size_t>(want) * columns_.size());
    const bool skipsToValid = src.SkipEndsOnValidRecord();
    while (p.rows < limit) {
        const bool skipped = advance;
        if (advance) src.Skip(1);
        advance = true;
        if (src.Eof() || ReadFailed(erredBefore)) {
            p.complete = true;
            return;
        }
        if ((skipped && skipsToValid) || src.ValidRecord()) AddRow(p);
    }
    if (p.rows >= want) p.complete = true;
}

void TCBGridModel::ReadBackward(Page& p, int count) const {
    // Read into a page of its own, then turn it round.
    dbaccess::TCBDataSource& src = *ds_->DataSource();
    Page back;
    const bool erredBefore = EngineErred();
    while (back.rows < count && !src.Eof() && !ReadFailed(erredBefore)) {
        AddRow(back);
        src.Skip(-1);
        if (src.BOF()) break;
    }
    const std::size_t width = columns_.size();
    for (int r = back.rows; r-- > 0;) {
        for (std::size_t c = 0; c < width; ++c) {
            p.text.append(back.Cell(static_cast<std::size_t>(r) * width + c));
            p.ends.push_back(static_cast<std::uint32_t>(p.text.size()));
        }
        p.marks.push_back(back.marks[static_cast<std::size_t>(r)]);
    }
    p.rows = back.rows;
    if (p.rows) {
        p.firstBookMark = back.lastBookMark;
        p.lastBookMark = back.firstBookMark;
    }
    p.complete = true;
}

TCBGridModel::Page& TCBGridModel::Load(int page, int upTo) const {
    dbaccess::TCBDataSource& src = *ds_->DataSource();
    const int want = RowsOfPage(page);
    if (auto it = pages_.find(page); it != pages_.end()) {
        Touch(page);
        Page& p = it->second;
        if (!p.complete && p.rows < upTo) {
            // On from its last row; the source is usually still there.
            if (src.Eof() || src.BookMark() != p.lastBookMark) src.GoBookMark(p.lastBookMark);
            ReadForward(p, upTo, want, true);
        }
        return p;
    }
    Page p;
    const int start = page * PageSize;
    const std::int32_t knownStart =
        static_cast<std::size_t>(page) < pageStarts_.size() ? pageStarts_[page] : 0;
    std::int32_t beforeEnd = 0;
    if (want > 0 && knownStart <= 0 && pages_.count(page - 1)) {
        const Page& before = Load(page - 1, PageSize);
        if (before.rows == PageSize) beforeEnd = before.lastBookMark;
    }
    const auto after = pages_.find(page + 1);
    if (want <= 0) {
    } else if (knownStart > 0) {
        src.GoBookMark(knownStart);
        ReadForward(p, upTo, want, false);
    } else if (beforeEnd > 0) {
        src.GoBookMark(beforeEnd);
        ReadForward(p, upTo, want, true);
    } else if (after != pages_.end() && after->second.rows > 0) {
        src.GoBookMark(after->second.firstBookMark);
        src.Skip(-1);
        if (!src.BOF()) ReadBackward(p, want);
    } else if (sequenced_ && !src.HideDeleted()) {
        // Record order with every record shown: row n is record n + 1.
        src.GoBookMark(start + 1);
        ReadForward(p, upTo, want, false);
    } else if (countKnown_ && start > 0 && GoToRow(start)) {
        ReadForward(p, upTo, want, false);
    } else if (countKnown_ && rowCount_ - start < start) {
        src.GoBottom();
        for (int i = rowCount_ - (start + want); i > 0 && !src.Eof() && !src.BOF(); --i) src.Skip(-1);
        if (!src.Eof()) ReadBackward(p, want);
    } else {
        src.GoTop();
        for (int i = 0; i < start && !src.Eof(); ++i) src.Skip(1);
        ReadForward(p, upTo, want, false);
    }
    if (p.rows == 0) p.complete = true;
    if (p.rows) RememberStart(page, p.firstBookMark);
    Page& stored = pages_[page] = std::move(p);
    Touch(page);
    Evict();
    return stored;
}

std::int32_t TCBGridModel::BookmarkOf(int row) const {
    if (row < 0 || row >= rowCount_ || !ds_ || !ds_->Active()) return 0;
    const Page* p = PageOf(row);
    const int r = row % PageSize;
    return p && r < p->rows ? p->marks[static_cast<std::size_t>(r)] : 0;
}

int TCBGridModel::RowOfCurrent() {
    if (!ds_ || !ds_->Active() || !ds_->IsValidRecord()) return -1;
    const std::int32_t mark = ds_->GetActiveRecNo();
    if (deferred_) {
        // On the first screen, or the range is counted to find it.
        if (rowCount_ == 0) fetchMore(QModelIndex());
        for (int row = 0; row < rowCount_; ++row)
            if (BookmarkOf(row) == mark) return row;
        if (deferred_ && canFetchMore(QModelIndex())) fetchMore(QModelIndex());
    }
    auto* ts = dynamic_cast<dbaccess::TCBTableSet*>(ds_);
    if (countKnown_ && ts) {
        if (ts->Table().SelectedTag()) {
            ds_->DataSource()->GoBookMark(mark);  // the source on the row, for the key count
            const std::int32_t before = ts->Table().CountRowsByKey(true);
            if (before >= 0 && before < rowCount_) return before;
        } else if (sequenced_ && !ds_->DataSource()->HideDeleted()) {
            return mark - 1 < rowCount_ ? mark - 1 : -1;
        }
    }
    if (countKnown_ && QueryCounts()) return mark >= 1 && mark <= rowCount_ ? mark - 1 : -1;
    // Otherwise look through the rows, learning more while there are more.
    for (int row = 0;; ++row) {
        while (row >= rowCount_ && canFetchMore(QModelIndex())) fetchMore(QModelIndex());
        if (row >= rowCount_) return -1;
        if (BookmarkOf(row) == mark) return row;
    }
}

}  // namespace dbaccess::gridmodel
