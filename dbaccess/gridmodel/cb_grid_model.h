// TCBGridModel: a table model over a dataset for QTableView that pages
// lazily. It reads rows straight from the dataset's data source into pages,
// a page only as far as its rows are asked for, keeps a bounded set of pages
// around what was last shown, and never walks the file to learn its size: in
// a tag's order the row count is the number of keys in its range (when the
// tag leaves deleted rows out, or they are shown), in plain record order the
// record count the engine keeps; over a query the count the query knows
// (the index's where its tag range holds exactly the rows, else counted in
// one pass once the view asks for rows past the first page); with a record
// filter rows are learned page by page through fetchMore. A page far from those read is reached by row
// number where the source numbers rows, not by walking to it. With DeferCount the range is counted only when
// the view asks for rows past the first screen: until then the rows read are
// the rows there are.
#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace dbaccess {
class TCBDataSet;
}

namespace dbaccess::gridmodel {

class TCBGridModel : public QAbstractTableModel {
public:
    explicit TCBGridModel(dbaccess::TCBDataSet* DataSet, QObject* parent = nullptr);

    // The fields shown, in order; empty = every field that is not a memo or blob.
    void SetColumns(const std::vector<std::string>& FieldNames);
    // Forget every row read (after the dataset was opened, filtered, re-ordered
    // or written).
    void Reset();

    int PageSize = 64;
    int MaxPages = 8;
    // Set before Reset. The first fetchMore reads ScreenRows rows (0: a
    // page); the next one counts the range.
    bool DeferCount = false;
    int ScreenRows = 0;
    // Rows read from the file since construction.
    std::uint64_t RowsRead() const { return rowsRead_; }
    bool CountKnown() const { return countKnown_; }
    // The record (physical number) shown in a row; 0 for none.
    std::int32_t BookmarkOf(int row) const;
    // The row that shows the dataset's active record; -1 when none does.
    int RowOfCurrent();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Page {
        std::string text;                 // the trimmed field texts, row-major, one after another
        std::vector<std::uint32_t> ends;  // per cell: where its text ends
        std::vector<std::int32_t> marks;  // per row
        std::int32_t firstBookMark = 0, lastBookMark = 0;
        int rows = 0;
        bool complete = false;  // no row of it is left to read
        std::string_view Cell(std::size_t i) const {
            const std::uint32_t from = i ? ends[i - 1] : 0;
            return std::string_view(text).substr(from, ends[i] - from);
        }
    };
    struct Column {
        std::string name;
        int fieldIndex = 0;  // into the dataset's field nodes
        bool numeric = false;
    };
    // The page of a row, read at least as far as that row.
    const Page* PageOf(int row) const;
    // The page, read as far as upTo rows (or the rows it holds).
    Page& Load(int page, int upTo) const;
    int RowsOfPage(int page) const;
    // From the source's row (the next one with advance) while the page has
    // fewer than upTo rows.
    void ReadForward(Page& p, int upTo, int want, bool advance) const;
    void ReadBackward(Page& p, int count) const;
    void AddRow(Page& p) const;
    // The key count of the range (a query's count), or -1 where it does not give the rows.
    std::int32_t CountRange() const;
    // A query set without a record filter: its count once it ran.
    bool QueryCounts() const;
    // Onto a row in one move where the source numbers its rows.
    bool GoToRow(int row) const;
    void CountDeferred();
    bool CountQueryRows();
    // A row the engine could not read ends the page (reported once).
    bool ReadFailed(bool erredBefore) const;
    bool EngineErred() const;
    void Touch(int page) const;
    void Evict() const;
    void RememberStart(int page, std::int32_t bookMark) const;

    dbaccess::TCBDataSet* ds_;
    std::vector<std::string> wanted_;
    std::vector<Column> columns_;
    int rowCount_ = 0;
    bool countKnown_ = false;
    bool sequenced_ = false;
    bool exhausted_ = false;
    bool deferred_ = false;  // counting the range waits for the second fetchMore
    mutable std::unordered_map<int, Page> pages_;
    mutable std::list<int> recent_;                    // most recent first
    mutable std::vector<std::int32_t> pageStarts_;     // 0 = not known yet
    mutable std::uint64_t rowsRead_ = 0;
    mutable bool readErrorReported_ = false;
};

}  // namespace dbaccess::gridmodel
