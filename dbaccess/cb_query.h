// TCBQuery: the records of one file that satisfy a dBASE query expression,
// in the order of an optional sort expression, through the engine's relation
// module. Records are addressed by their ordinal in the result; the result
// count is learned lazily.
#pragma once

#include <cstdint>
#include <string>

#include "dbaccess/cb_datasource.h"

namespace dbaccess {

class TCBQuery : public TCBDataSource {
public:
    TCBQuery();
    ~TCBQuery() override;

    bool IsPositioned() override;
    void Open() override;
    void Close() override;
    void GoTop() override;
    void GoBottom() override;
    void Skip(int Count) override;
    void GoBookMark(std::int32_t BookMark) override;
    bool BOF() override;
    bool Eof() override;
    bool FirstInFile() override;
    bool LastInFile() override;
    bool ValidRecord() override;
    std::int32_t BookMark() override;

    void SetQuery(const std::string& Expression);
    void SetQueryNT(const std::string& Expression);
    void SetSort(const std::string& Expression);
    void RequireTop(const std::string& RequestName);

    const std::string& QueryText() const { return queryText_; }
    const std::string& SortText() const { return sortText_; }
    std::int32_t Position() const { return position_; }
    std::int32_t ResultCount() const { return resultCount_; }
    // The result count, read through the rows where the index does not
    // give it (the position stays); -1 before GoTop or where the rows
    // could not be read.
    std::int32_t CountRows();

private:
    // Where the index holds exactly the rows, the count is read again from
    // it before it is relied on: rows other stations add since GoTop count.
    void RecountFromIndex();
    // A count read through the rows is taken again before a move relies on
    // it from the end: rows other stations delete, add or change since then
    // would shift every number counted back from the end against those
    // counted from the top (a row shown twice, or one left out).
    void RecountForEnd();
    // A long move with the count known: from where it starts to which row
    // (the count + 1: past the end).
    enum class Start { here, top, end };
    struct LongMove {
        std::int64_t here = 0, target = 0;
        Start start = Start::here;
    };
    LongMove PlanLongMove(int Count) const;

    std::uint32_t relation_ = 0;
    std::string queryText_, sortText_;
    std::int32_t position_ = 0;
    std::int32_t resultCount_ = -1;
    bool positioned_ = false;
    bool indexCounted_ = false;
    bool numbered_ = false;  // long skips go by key number
    bool countRead_ = false;  // resultCount_ came from reading the rows
    bool endRecounted_ = false;  // RecountForEnd ran for the move under way
};

}  // namespace dbaccess
