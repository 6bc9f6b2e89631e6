/*
 * Runs a query and sort over a data source through an engine relation and numbers the result rows
 * from 1; that number is also the bookmark. Open creates the relation, SetQuery and SetSort change
 * it and drop the position, and GoTop must then run before Skip, GoBottom or a positive bookmark.
 * Position 0 means past the last row, and a count of -1 means unknown. The count comes from the
 * index, from an engine count or from walking to the end, and long moves use it to choose their
 * route.
 */
#include "dbaccess/cb_query.h"

#include <algorithm>

#include "dbaccess/cb_errors.h"
#include "dbaccess/engine_calls.h"

namespace dbaccess {

namespace ec = engine_calls;

namespace {
const char* const kNotDeleted = ".NOT. DELETED()";
}

TCBQuery::TCBQuery() = default;

TCBQuery::~TCBQuery() {
    // An exception leaving a destructor would end the program, so errors from closing are dropped.
    try {
        TCBQuery::Close();
    } catch (...) {
    }
}

bool TCBQuery::IsPositioned() { return IsOpen() && positioned_; }

void TCBQuery::Open() {
    TCBDataSource::Open();
    relation_ = ec::RelateInit(data_);
    if (!relation_) {
        ClearEngineError();
        TCBDataSource::Close();
        throw ECBQueryError("Could not initialize the Relate/Query module.");
    }
    queryText_.clear();
    sortText_.clear();
    resultCount_ = -1;
    indexCounted_ = false;
    countRead_ = false;
    positioned_ = false;
    if (HideDeleted()) {
        if (ec::RelateQuerySet(relation_, kNotDeleted) < 0) {
            ClearEngineError();
            throw ECBQueryError(std::string("Could not parse query expression: ") + kNotDeleted);
        }
        if (ec::RelateSkipEnable(relation_, 1) < 0) {
            ClearEngineError();
            throw ECBQueryError("Could not initialize SkipEnable.");
        }
        queryText_ = kNotDeleted;
    }
}

void TCBQuery::Close() {
    // The relation was made from data_, so it is freed before the base class closes the data
    // source.
    ec::RelateFree(relation_);
    relation_ = 0;
    positioned_ = false;
    TCBDataSource::Close();
}

void TCBQuery::SetQuery(const std::string& Expression) {
    SetQueryNT(Expression);
    // SetQueryNT clears queryText_, so the text is stored after it. If it throws, the assignment
    // is not reached.
    queryText_ = Expression;
}

void TCBQuery::SetQueryNT(const std::string& Expression) {
    CheckOpen("SetQueryNT");
    std::string query = Expression;
    // AGE > 5 becomes (AGE > 5) .AND. .NOT. DELETED(). The brackets keep an .OR. in the caller's
    // expression from letting deleted rows through.
    if (HideDeleted()) query = Expression.empty() ? kNotDeleted : "(" + Expression + ") .AND. " + kNotDeleted;
    if (ec::RelateQuerySet(relation_, query.c_str()) < 0) {
        ClearEngineError();
        throw ECBQueryError("Could not parse query expression.");
    }
    if (ec::RelateSkipEnable(relation_, 1) < 0) {
        ClearEngineError();
        throw ECBQueryError("Could not initialize SkipEnable.");
    }
    queryText_.clear();
    // A new query selects other rows, so the old count and position no longer apply.
    resultCount_ = -1;
    indexCounted_ = false;
    countRead_ = false;
    positioned_ = false;
}

void TCBQuery::SetSort(const std::string& Expression) {
    CheckOpen("SetSort");
    if (ec::RelateSortSet(relation_, Expression.c_str()) < 0) {
        ClearEngineError();
        throw ECBQueryError("Could not parse query sort expression: " + Expression);
    }
    sortText_ = Expression;
    // Sorting changes the order but not the set of rows: the count stays, the position does not.
    positioned_ = false;
}

void TCBQuery::RequireTop(const std::string& RequestName) {
    if (!positioned_)
        throw ECBQueryError("The " + FileAlias() + " query/relation has not yet been initialized with" +
                            " \"GoTop\" for this " + RequestName + " request.");
}

void TCBQuery::GoTop() {
    CheckOpen("GoTop");
    FlushRecord();
    const int rc = ec::RelateTop(relation_);
    countRead_ = false;
    if (rc == 0) {
        position_ = 1;
        // Known at once where the index holds exactly the rows; else learned.
        indexCounted_ = true;
        RecountFromIndex();
        bofFlag_ = false;
    } else if (rc == r4eof) {
        // An empty result is no error: the query counts as positioned, with BOF and Eof both true.
        position_ = 0;
        resultCount_ = 0;
        indexCounted_ = false;
        d4goEof(data_);
        bofFlag_ = true;
    } else {
        bofFlag_ = false;
        ClearEngineError();
        throw ECBQueryError("GoTop failed.");
    }
    positioned_ = true;
    TCBDataSource::GoTop();
}

// Asks the index afresh at each call, since rows may come and go. A count below 1 turns this
// source off until the next GoTop and leaves the count unknown.
void TCBQuery::RecountFromIndex() {
    if (!indexCounted_) return;
    const long count = ec::RelateCount(relation_);
    if (count < 0) ClearEngineError();
    if (count < 1) {
        indexCounted_ = false;
        resultCount_ = -1;
        return;
    }
    resultCount_ = static_cast<std::int32_t>(count);
    numbered_ = ec::RelateNumbered(relation_);
}

// Tries the index, then the remembered count, then an engine count. countRead_ marks the last
// kind, which can go out of date and is renewed by RecountForEnd.
std::int32_t TCBQuery::CountRows() {
    if (!IsPositioned()) return -1;
    RecountFromIndex();
    if (resultCount_ >= 0) return resultCount_;
    const long count = ec::RelateCountRows(relation_);
    if (count < 0) {
        ClearEngineError();
        return -1;  // learned by walking the rows
    }
    resultCount_ = static_cast<std::int32_t>(count);
    countRead_ = true;
    return resultCount_;
}

void TCBQuery::RecountForEnd() {
    // Only a count from CountRows needs renewing before numbering from the end. endRecounted_ lets
    // GoBookMark and the Skip it calls share one recount.
    if (!countRead_ || endRecounted_) return;
    endRecounted_ = true;
    const long count = ec::RelateCountRows(relation_);
    if (count < 0) {
        ClearEngineError();
        countRead_ = false;
        resultCount_ = -1;  // learned by walking the rows
        return;
    }
    resultCount_ = static_cast<std::int32_t>(count);
}

TCBQuery::LongMove TCBQuery::PlanLongMove(int Count) const {
    LongMove move;
    // Past the end counts as one row after the last. 64-bit arithmetic keeps a large Count from
    // overflowing.
    move.here = position_ == 0 ? std::int64_t(resultCount_) + 1 : position_;
    // With 10 rows and the position at 3, Skip(-5) aims at row 1 and Skip(20) at 11, which is past
    // the end.
    move.target = std::clamp<std::int64_t>(move.here + Count, 1, std::int64_t(resultCount_) + 1);
    // Counted but walked row by row: the move starts from whichever end or
    // place is nearest.
    if (!numbered_ && move.target <= resultCount_) {
        // With 100 rows and the position at 10, Skip(85) aims at 95: 85 steps directly, 5 from the
        // end, so it starts at the end. Skip(-8) aims at 2, one step from the top, so it starts
        // there.
        const std::int64_t direct = move.target > move.here ? move.target - move.here : move.here - move.target;
        const std::int64_t fromEnd = resultCount_ - move.target, fromTop = move.target - 1;
        if (fromEnd < direct && fromEnd <= fromTop)
            move.start = Start::end;
        else if (fromTop < direct)
            move.start = Start::top;
    }
    return move;
}

void TCBQuery::Skip(int Count) {
    CheckOpen("Skip");
    FlushRecord();
    RequireTop("Skip");
    // These moves depend on the count, so the index is asked again first. Single steps from a row
    // do without it.
    if (Count > 1 || Count < -1 || (Count < 0 && position_ == 0)) RecountFromIndex();
    const bool longMove = Count > 1 || Count < -1;
    if (countRead_ && resultCount_ > 0 && (position_ == 0 ? Count < 0 : longMove) &&
        (position_ == 0 || PlanLongMove(Count).start == Start::end))
        RecountForEnd();  // the move counts back from the end
    endRecounted_ = false;
    if (resultCount_ > 0 && longMove) {
        // With the count known, a long move is one engine call (by key
        // number where the index holds the rows): row 1 before the first,
        // the end past the last.
        const LongMove move = PlanLongMove(Count);
        const std::int64_t target = move.target;
        std::int64_t from = move.here;
        int rc = 0;
        if (move.start == Start::end) {
            rc = ec::RelateBottom(relation_);
            from = resultCount_;
        } else if (move.start == Start::top) {
            rc = ec::RelateTop(relation_);
            from = 1;
        }
        // Covers what is left from the chosen start, such as -5 from row 100 to row 95.
        if (rc == 0 && target != from) rc = ec::RelateSkip(relation_, static_cast<long>(target - from));
        if (rc < 0) {
            ClearEngineError();
            throw ECBQueryError("Skip failed.");
        }
        // Meeting the end exactly at count + 1 agrees with the count, which is kept; an early end,
        // or a row where the end was due, discards it.
        if (rc == r4eof || target > resultCount_) {
            // Rows came or went since the count: learned again on the way.
            if (rc != r4eof || target <= resultCount_) {
                resultCount_ = -1;
                countRead_ = false;
            }
            position_ = 0;
            d4goEof(data_);
            bofFlag_ = false;
        } else {
            position_ = static_cast<std::int32_t>(target);
            // BOF is set only when the move asked for a place before row 1: from row 3, -2 lands
            // on row 1 without it, -3 sets it.
            bofFlag_ = move.here + Count < 1;
        }
    } else if (Count > 0) {
        for (int i = 0; i < Count; ++i) {
            if (position_ == 0) break;  // already past the end
            if (ec::RelateSkip(relation_, 1) == r4eof) {
                // Stepping off the end reveals the count: if row 7 has no successor, there are 7
                // rows.
                resultCount_ = position_;
                position_ = 0;
                d4goEof(data_);
                bofFlag_ = resultCount_ == 0;
                break;
            }
            ++position_;
            bofFlag_ = false;
        }
    } else if (Count < 0) {
        bool early = false;
        for (int i = 0; i < -Count; ++i) {
            // Row 1 is kept when stepping further back; only the BOF flag tells the caller.
            if (position_ == 1 || resultCount_ == 0) {
                early = true;
                break;
            }
            if (position_ == 0) {
                // From past the end, the first step back lands on the last row and uses up one
                // step.
                ec::RelateBottom(relation_);
                position_ = resultCount_;
            } else {
                ec::RelateSkip(relation_, -1);
                --position_;
            }
            bofFlag_ = false;
        }
        if (early) bofFlag_ = true;
    } else {
        ec::RelateSkip(relation_, 0);
        // Skip(0) stays on the row but reads it again from the file.
        if (d4eof(data_) != 1) d4refreshRecord(data_);
        bofFlag_ = resultCount_ == 0;
    }
    TCBDataSource::Skip(Count);
}

void TCBQuery::GoBottom() {
    CheckOpen("GoBottom");
    FlushRecord();
    RequireTop("GoBottom");
    RecountForEnd();
    endRecounted_ = false;
    // Walking to the end is the last resort; the final Skip sets resultCount_, which the code
    // below needs.
    if (CountRows() < 0) {
        while (!Eof()) Skip(1);
    }
    if (resultCount_ == 0) {
        bofFlag_ = true;
        TCBDataSource::GoBottom();
        return;
    }
    ec::RelateBottom(relation_);
    position_ = resultCount_;
    bofFlag_ = false;
    TCBDataSource::GoBottom();
}

void TCBQuery::GoBookMark(std::int32_t BookMark) {
    CheckOpen("GoBookMark");
    FlushRecord();
    // Zero or a negative bookmark means past the end and is accepted before GoTop; a row number is
    // not.
    if (BookMark > 0) RequireTop("GoBookMark");
    if (positioned_) {
        RecountFromIndex();
        if (BookMark > 0 && position_ != 0) {
            // Bookmarks are row numbers, so the difference is the move: from row 12 to bookmark 5
            // is Skip(-7).
            Skip(BookMark - position_);
        } else if (BookMark > 0 && resultCount_ > 0) {
            RecountForEnd();  // once, for this move's Skip as well
            // The end stands at count + 1: with 100 rows, bookmark 95 is Skip(-6) from 101.
            if (resultCount_ > 0) Skip(BookMark - (resultCount_ + 1));  // back from the end, by number
            endRecounted_ = false;
        } else if (BookMark > 0) {
            // Only an unknown or zero count gets this far; an unknown one means starting from the
            // top and walking forward.
            if (resultCount_ == -1 || BookMark < resultCount_ / 2) {
                GoTop();
                Skip(BookMark - 1);
            } else {
                GoBottom();
                Skip(BookMark - resultCount_);
            }
        } else {
            // One step beyond the last row puts the position past the end.
            GoBottom();
            Skip(1);
        }
    }
    TCBDataSource::GoBookMark(BookMark);
}

// Before GoTop, BOF, Eof, FirstInFile and LastInFile all answer true, ValidRecord is false and
// BookMark is 0.
bool TCBQuery::BOF() { return positioned_ ? bofFlag_ : true; }
bool TCBQuery::Eof() { return !positioned_ || position_ == 0; }
bool TCBQuery::FirstInFile() { return !positioned_ || position_ == 1; }

bool TCBQuery::LastInFile() {
    if (!positioned_) return true;
    RecountFromIndex();
    if (resultCount_ == -1) {
        // With the count unknown, the only test is to step forward and look for the end, so the
        // state is saved first and restored afterwards.
        TStateRecord state;
        GetState(state);
        Skip(1);
        const bool result = Eof();
        SetState(state);
        return result;
    }
    return position_ == resultCount_;
}

bool TCBQuery::ValidRecord() { return positioned_ && !Eof(); }
std::int32_t TCBQuery::BookMark() { return positioned_ ? position_ : 0; }

}  // namespace dbaccess
