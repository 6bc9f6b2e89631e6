// TCBQuerySet: a dataset over a TCBQuery it owns: the records that satisfy a
// dBASE query expression, in the order of a sort expression. Read-only in
// position; it never inserts.
#pragma once

#include <memory>
#include <string>

#include "dbaccess/cb_query.h"
#include "dbaccess/datasets/cb_dataset.h"

namespace dbaccess {

class TCBQuerySet : public TCBDataSet {
public:
    TCBQuerySet();
    ~TCBQuerySet() override;

    TCBQuery& Query() { return *query_; }
    bool ExecuteOnOpen = false;
    const std::string& QueryExpr() const { return queryExpr_; }
    const std::string& SortExpr() const { return sortExpr_; }
    void SetQueryExpr(const std::string& Value);
    void SetSortExpr(const std::string& Value);
    // Both at once, run by the First() that follows (each setter alone runs
    // a query that already ran, at once).
    void SetExpressions(const std::string& QueryValue, const std::string& SortValue);

    void SetRecNo(std::int32_t Value) override;
    bool IsSequenced() override { return false; }
    bool BookmarkValid(std::int32_t BookMark) override;

protected:
    void InternalOpenSource() override;
    void DoBeforeInsert() override;

private:
    void ExpressionChanged();
    std::unique_ptr<TCBQuery> query_;
    std::string queryExpr_, sortExpr_;
};

}  // namespace dbaccess
