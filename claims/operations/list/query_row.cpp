/*
 * Turns a dataset row into its record number and back by moving the data source beneath the
 * dataset, then reading d4recNo from the data handle. Take the record number before a re-query and
 * pass it in afterwards with the old place. Zero means no answer in either direction, and a thrown
 * exception also ends as zero.
 */
#include "claims/operations/list/query_row.h"

#include <algorithm>

#include "dbaccess/cb_datasource.h"
#include "dbaccess/datasets/cb_dataset.h"
#include "platform/engine/include/engine4.h"

namespace claims::operations::list {
namespace {

// Rows looked at around the old place before the whole result is walked.
constexpr std::int32_t kNearRows = 64;

}  // namespace

std::int32_t RecordOfCurrentRow(dbaccess::TCBDataSet& dataSet) {
    try {
        if (!dataSet.Active() || !dataSet.IsValidRecord()) return 0;
        dbaccess::TCBDataSource* source = dataSet.DataSource();
        if (source == nullptr) return 0;
        source->GoBookMark(dataSet.GetBookmark());
        if (!source->ValidRecord()) return 0;
        return static_cast<std::int32_t>(d4recNo(dataSet.GetDataHandle()));
    } catch (...) {
        return 0;
    }
}

std::int32_t RowOfRecord(dbaccess::TCBDataSet& dataSet, std::int32_t record, std::int32_t nearRow) {
    if (record <= 0) return 0;
    try {
        if (!dataSet.Active()) return 0;
        dbaccess::TCBDataSource* source = dataSet.DataSource();
        if (source == nullptr) return 0;
        const DATA4 data = dataSet.GetDataHandle();
        // One forward walk from the given row; stops at the end or after count rows.
        const auto walk = [&](std::int32_t from, std::int32_t count) -> std::int32_t {
            source->GoBookMark(from);
            // A negative count lifts the limit, leaving ValidRecord alone to end the walk.
            for (std::int32_t row = from; (count < 0 || row < from + count) && source->ValidRecord(); ++row) {
                if (d4recNo(data) == record) return row;
                source->Skip(1);
            }
            return 0;
        };
        // For nearRow 100 this walks rows 36 to 164; for nearRow 10 the start is held at 1, giving
        // rows 1 to 129.
        const std::int32_t first = std::max<std::int32_t>(1, nearRow - kNearRows);
        std::int32_t row = nearRow > 0 ? walk(first, 2 * kNearRows + 1) : 0;
        if (row == 0) row = walk(1, -1);
        return row;
    } catch (...) {
        return 0;
    }
}

}  // namespace claims::operations::list
