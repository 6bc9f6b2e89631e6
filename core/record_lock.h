// The record-lock helper of the reference and claim windows: one record lock
// with the configured number of attempts and a fixed message on refusal.
#pragma once

#include <string_view>

#include "core/core_state.h"
#include "platform/engine/include/engine4.h"

namespace platform {
class UserInteraction;
}
namespace dbaccess {
class TCBDataSet;
class TCBTable;
}

namespace core {

// Locks the current record of an open table with CheckRecordLockAttempts as
// the engine's lock attempts for this one lock, restoring the previous
// setting afterwards. On failure, when tableName is not empty, shows the lock
// error. The data layer's table calls this with its engine handles.
bool LockTableRecord(const Core& core, CODE4 engine, DATA4 table, std::string_view tableName,
                     platform::UserInteraction& interaction);
bool LockTableRecord(CODE4 engine, DATA4 table, std::string_view tableName);  // core(), current interaction

// The same through the data layer: the table's RecordLock, and for a dataset
// its LockAndEdit (which also puts it into edit mode).
bool LockTableRecord(dbaccess::TCBTable& table, std::string_view tableName);
bool LockDataSetRecord(dbaccess::TCBDataSet& dataSet, std::string_view tableName);

// Forgets a change of the dataset that was not written and lets its row's
// lock go; never throws (it runs on the way out of a failed write).
void DropDataSetEdit(dbaccess::TCBDataSet& dataSet);

}  // namespace core
