#include "core/record_lock.h"

#include <string>

#include "platform/interaction/interaction.h"

namespace core {

bool LockTableRecord(const Core& core, CODE4 engine, DATA4 table, std::string_view tableName,
                     platform::UserInteraction& interaction) {
  const int previous = code4lockAttempts(engine, -5);
  bool locked = false;
  if (previous != e4param) {
    code4lockAttempts(engine, core.settings.CheckRecordLockAttempts);
    const long record = d4recNo(table);
    locked = record > 0 && d4eof(table) == 0 && d4lock(table, record) == 0;
    code4lockAttempts(engine, previous);
    if (!locked) code4errorCode(engine, 0);  // the refusal is reported here, not left behind
  }
  if (!locked && !tableName.empty()) {
    interaction.message("Unable to lock the " + std::string(tableName) + " table record. This " +
                            "record may be locked by another user. " + ComposeSupportPersistText(core.settings),
                        platform::MessageKind::error);
  }
  return locked;
}

bool LockTableRecord(CODE4 engine, DATA4 table, std::string_view tableName) {
  return LockTableRecord(core(), engine, table, tableName, platform::currentInteraction());
}

}  // namespace core
