/*
 * Takes one record lock under the configured number of attempts and tells the user when it is
 * refused. The number of attempts is a setting of the engine that other work shares, so each way
 * in, by table, by dataset or by raw engine handles, sets it for the one lock and puts it back
 * before any message is shown. DropDataSetEdit is the way out, for a change that could not be
 * written.
 */
#include "core/record_lock.h"

#include <algorithm>
#include <string>

#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/cb_dataset.h"
#include "platform/interaction/interaction.h"

namespace core {

namespace {

void showLockRefusal(const Core& core, std::string_view tableName, platform::UserInteraction& interaction) {
  // An empty table name is how a caller asks for a refusal without a message.
  if (tableName.empty()) return;
  interaction.message("Unable to lock the " + std::string(tableName) + " table record. This " +
                          "record may be locked by another user. " + ComposeSupportPersistText(core.settings),
                      platform::MessageKind::error);
}

// Runs `lock` with CheckRecordLockAttempts as the engine's attempts, putting
// the previous value back in every case. The dataset's engine setting is a
// signed 16-bit value, so the attempts are kept within its range.
template <typename Lock>
bool withCheckAttempts(const Core& core, dbaccess::TCBEngine* engine, Lock lock) {
  // Without an engine there is no setting to change, so the lock is tried as things stand.
  if (!engine) return lock();
  const int previous = engine->LockAttempts();
  const int attempts = std::clamp(core.settings.CheckRecordLockAttempts, -32768, 32767);
  engine->SetLockAttempts(attempts);
  bool locked = false;
  try {
    locked = lock();
  } catch (...) {
    engine->SetLockAttempts(previous);
    throw;
  }
  engine->SetLockAttempts(previous);
  return locked;
}

}  // namespace

bool LockTableRecord(dbaccess::TCBTable& table, std::string_view tableName) {
  const bool locked = withCheckAttempts(core(), table.Engine(), [&] { return table.RecordLock(); });
  if (!locked) showLockRefusal(core(), tableName, platform::currentInteraction());
  return locked;
}

bool LockDataSetRecord(dbaccess::TCBDataSet& dataSet, std::string_view tableName) {
  dbaccess::TCBDataSource* source = dataSet.DataSource();
  // A dataset without a data source has no engine to offer, and withCheckAttempts then calls
  // LockAndEdit directly.
  const bool locked =
      withCheckAttempts(core(), source ? source->Engine() : nullptr, [&] { return dataSet.LockAndEdit(); });
  if (!locked) showLockRefusal(core(), tableName, platform::currentInteraction());
  return locked;
}

void DropDataSetEdit(dbaccess::TCBDataSet& dataSet) {
  try {
    if (dataSet.State() == dbaccess::TDataSetState::dsEdit || dataSet.State() == dbaccess::TDataSetState::dsInsert)
      dataSet.Cancel();
    if (dbaccess::TCBDataSource* source = dataSet.DataSource(); source && source->IsOpen()) {
      // The edits are given up before the lock goes, so the row is not released with a change
      // still pending.
      source->AbandonEdits();
      source->Unlock();
    }
  } catch (...) {
  }
}

bool LockTableRecord(const Core& core, CODE4 engine, DATA4 table, std::string_view tableName,
                     platform::UserInteraction& interaction) {
  // This call is made for its return value, the attempts in force until now. On e4param no lock is
  // tried and the caller gets a refusal.
  const int previous = code4lockAttempts(engine, -5);
  bool locked = false;
  if (previous != e4param) {
    code4lockAttempts(engine, core.settings.CheckRecordLockAttempts);
    const long record = d4recNo(table);
    // An empty table, or a position past the last record, has no record to lock and counts as
    // refused without calling d4lock. Any result of d4lock but 0 is a refusal too.
    locked = record > 0 && d4eof(table) == 0 && d4lock(table, record) == 0;
    code4lockAttempts(engine, previous);
    if (!locked) code4errorCode(engine, 0);  // the refusal is reported here, not left behind
  }
  if (!locked) showLockRefusal(core, tableName, interaction);
  return locked;
}

bool LockTableRecord(CODE4 engine, DATA4 table, std::string_view tableName) {
  return LockTableRecord(core(), engine, table, tableName, platform::currentInteraction());
}

}  // namespace core
