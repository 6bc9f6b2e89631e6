/*
 * Shows the result of an owned query as a dataset. The two expressions are kept here, so they can
 * be set while closed and are handed to the query at open. On an open dataset, a changed
 * expression goes to the query at once, and the buffer is reloaded only if the query was already
 * positioned.
 */
#include "dbaccess/datasets/cb_queryset.h"

namespace dbaccess {

TCBQuerySet::TCBQuerySet() : query_(std::make_unique<TCBQuery>()) {
    Name = "CBQuerySet";
    SetSource(query_.get());
    HookDataSourceEvents();
}

TCBQuerySet::~TCBQuerySet() {
    // The base hooked this event to the dataset, so it is unhooked before the query is destroyed.
    query_->AfterClose = nullptr;
    query_.reset();
}

void TCBQuerySet::InternalOpenSource() {
    query_->Open();
    if (!queryExpr_.empty()) query_->SetQuery(queryExpr_);
    if (!sortExpr_.empty()) query_->SetSort(sortExpr_);
    if (ExecuteOnOpen) query_->GoTop();
}

void TCBQuerySet::ExpressionChanged() {
    Fire(BeforeScroll);
    ResyncFromSource();
    Fire(AfterScroll);
}

void TCBQuerySet::SetQueryExpr(const std::string& Value) {
    queryExpr_ = Value;
    if (!Active()) return;
    // Read before the new expression goes in, so the choice to rerun rests on the earlier state.
    const bool ran = query_->IsPositioned();
    query_->SetQuery(Value);
    if (ran) {
        query_->GoTop();
        ExpressionChanged();
    }
}

void TCBQuerySet::SetSortExpr(const std::string& Value) {
    sortExpr_ = Value;
    if (!Active()) return;
    const bool ran = query_->IsPositioned();
    query_->SetSort(Value);
    if (ran) {
        query_->GoTop();
        ExpressionChanged();
    }
}

void TCBQuerySet::SetExpressions(const std::string& QueryValue, const std::string& SortValue) {
    queryExpr_ = QueryValue;
    sortExpr_ = SortValue;
    if (!Active()) return;
    query_->SetQuery(QueryValue);
    query_->SetSort(SortValue);
}

void TCBQuerySet::SetRecNo(std::int32_t) { throw ECBDataSetError("RecNo is read-only in CBQuerySet."); }

void TCBQuerySet::DoBeforeInsert() { throw EAbort(); }

bool TCBQuerySet::BookmarkValid(std::int32_t BookMark) {
    // These two values pass even while the dataset is closed.
    if (BookMark == -1 || BookMark == 0) return true;
    if (!Active() || !query_->IsPositioned()) return false;
    const std::int32_t here = query_->BookMark();
    bool valid = false;
    try {
        // The test moves the query itself, so its place is restored on success and on a throw.
        query_->GoBookMark(BookMark);
        valid = !query_->Eof();
    } catch (...) {
        query_->GoBookMark(here);
        throw;
    }
    query_->GoBookMark(here);
    return valid;
}

}  // namespace dbaccess
