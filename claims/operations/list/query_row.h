// Finding a record among the rows of a list's query. A query's bookmark is
// the row's place in its order, so after a re-query the record a user was on
// may sit higher or lower (claims above it left the list): it is looked for
// near its old place first, then through the whole result.
#pragma once

#include <cstdint>

namespace dbaccess {
class TCBDataSet;
}

namespace claims::operations::list {

// The record number of the dataset's current row; 0 when it has none.
std::int32_t RecordOfCurrentRow(dbaccess::TCBDataSet& dataSet);

// The bookmark (row place) of the row that shows record, searching from
// nearRow (its place before); 0 when the record is not in the result. The
// dataset's own row is not moved.
std::int32_t RowOfRecord(dbaccess::TCBDataSet& dataSet, std::int32_t record, std::int32_t nearRow);

}  // namespace claims::operations::list
