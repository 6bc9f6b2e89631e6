/*
 * Reads one date from a work table and holds a record lock on a roster's header. The probe works
 * on a table object of its own and turns every failure into an empty result. The roster lock works
 * on the shared table instead and remembers in two flags what it opened and locked, so that
 * Unlock, called directly or by the destructor, undoes only that.
 */
#include "menus/work_tables.h"

#include "common/text_util.h"
#include "core/record_lock.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"

namespace claims::operations::menus {

std::optional<TDateTime> ReadFirstWorkTableDate(const WorkTableProbe& probe) {
  try {
    dbaccess::TCBTable table;
    table.DataBaseName = probe.database;
    table.SetFileAlias(probe.alias);
    table.Open();
    if (!table.IsOpen()) return std::nullopt;
    table.SetTag(probe.tag);
    table.GoTop();
    if (table.Eof() || !table.ValidRecord()) return std::nullopt;
    return table.FieldAsDate(probe.dateField);
  } catch (...) {
    return std::nullopt;
  }
}

RosterHeaderLock::~RosterHeaderLock() {
  try {
    Unlock();
  } catch (...) {
    // Nothing more can be done for a table that will not close.
  }
}

std::optional<std::string> RosterHeaderLock::Lock(int rosterNumber) {
  // opened_ is overwritten here, so a roster that is held has to be given up with Unlock before
  // the next Lock.
  opened_ = core::OpenSharedTable(core::kSharedBSRoster);
  dbaccess::TCBTable* table = core::SharedTable(core::kSharedBSRoster);
  if (!table || !table->IsOpen()) return std::nullopt;
  table->SetTag("R_ROSTER");
  table->GoTop();
  if (!table->Seek(std::to_string(rosterNumber))) return std::nullopt;
  if (!core::LockTableRecord(*table, "Roster")) return std::nullopt;
  locked_ = true;
  return std::string(common::TrimRightView(table->FieldAsString("R_STATUS")));
}

int RosterHeaderLock::TableHandle() const {
  dbaccess::TCBTable* table = core::SharedTable(core::kSharedBSRoster);
  return table ? static_cast<int>(table->DataHandle()) : 0;
}

void RosterHeaderLock::Unlock() {
  dbaccess::TCBTable* table = core::SharedTable(core::kSharedBSRoster);
  if (locked_ && table && table->IsOpen()) table->Unlock();
  // Clearing both flags makes a second call, such as the destructor's after an explicit Unlock, do
  // nothing.
  locked_ = false;
  if (opened_) core::CloseSharedTable(core::kSharedBSRoster);
  opened_ = false;
}

}  // namespace claims::operations::menus
