/*
 * Decides whether a single document still belongs in a list by evaluating the list's filter on its
 * record alone. The public functions check that the data is open and on a valid row, then hand the
 * engine handles to Passes, which rereads the record, confirms its number and evaluates the
 * expression. The claim versions only supply the CLAIM field name.
 */
#include "claims/operations/list/claim_filter_test.h"

#include "claims/operations/list/query_row.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/cb_dataset.h"
#include "platform/engine/include/engine4.h"

namespace claims::operations::list {

namespace {

// On the record (0: the data file's current one), read again.
bool Passes(DATA4 data, CODE4 c4, std::int32_t record, const char* numberField, std::int32_t number,
            const std::string& filter) {
    bool result = false;
    // A positive record moves the data file there and leaves it there. The refresh comes before
    // the tests so that they see the values now in the file.
    if (data && (record <= 0 || d4go(data, record) == 0) && d4refreshRecord(data) == 0) {
        const FIELD4 field = d4field(data, numberField);
        // The row may have come to stand on another document, whose result must not be taken for
        // this one's.
        if (field && f4long(field) == number) {
            if (EXPR4 e = expr4parseLow(data, filter.c_str(), nullptr)) {
                // An evaluation error gives a negative value, so comparing with 1 counts it as not
                // passing.
                result = expr4true(e) == 1;
                expr4freeCB(e);
            }
        }
    }
    // Clears an error left by a failed step, which would otherwise make later calls on the same
    // engine handle fail.
    if (c4) code4errorCode(c4, 0);
    return result;
}

}  // namespace

bool DocumentPassesListFilter(dbaccess::TCBDataSet& dataSet, const char* numberField, std::int32_t number,
                              const std::string& filter) {
    try {
        if (filter.empty() || !dataSet.Active() || !dataSet.IsValidRecord()) return false;
        // A query's bookmark is the row's place in its order, not a record.
        const std::int32_t record = RecordOfCurrentRow(dataSet);
        if (record <= 0) return false;
        return Passes(dataSet.GetDataHandle(), dataSet.DataSource()->EngineHandle(), record, numberField, number,
                      filter);
    } catch (...) {
        return false;
    }
}

bool TableDocumentPassesListFilter(dbaccess::TCBTable& table, const char* numberField, std::int32_t number,
                                   const std::string& filter) {
    try {
        // Passes gets record 0 from here because the table already stands on the record to test.
        if (filter.empty() || !table.IsOpen() || !table.ValidRecord()) return false;
        return Passes(table.DataHandle(), table.EngineHandle(), 0, numberField, number, filter);
    } catch (...) {
        return false;
    }
}

bool ClaimPassesListFilter(dbaccess::TCBDataSet& dataSet, std::int32_t claimNumber, const std::string& filter) {
    return DocumentPassesListFilter(dataSet, "CLAIM", claimNumber, filter);
}

bool TableClaimPassesListFilter(dbaccess::TCBTable& table, std::int32_t claimNumber, const std::string& filter) {
    return TableDocumentPassesListFilter(table, "CLAIM", claimNumber, filter);
}

}  // namespace claims::operations::list
