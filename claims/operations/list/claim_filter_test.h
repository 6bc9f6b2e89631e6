// Whether one claim passes the list's stored filter expression: the current
// record is read again from the file, and the expression is evaluated on it.
// Never raises: any failure answers False, so callers re-query instead.
#pragma once

#include <cstdint>
#include <string>

namespace dbaccess {
class TCBDataSet;
class TCBTable;
}  // namespace dbaccess

namespace claims::operations::list {

// The same for any list over documents numbered in numberField.
bool DocumentPassesListFilter(dbaccess::TCBDataSet& dataSet, const char* numberField, std::int32_t number,
                              const std::string& filter);
bool TableDocumentPassesListFilter(dbaccess::TCBTable& table, const char* numberField, std::int32_t number,
                                   const std::string& filter);

bool ClaimPassesListFilter(dbaccess::TCBDataSet& dataSet, std::int32_t claimNumber, const std::string& filter);
bool TableClaimPassesListFilter(dbaccess::TCBTable& table, std::int32_t claimNumber, const std::string& filter);

}  // namespace claims::operations::list
