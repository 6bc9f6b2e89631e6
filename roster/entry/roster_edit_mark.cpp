/*
 * Keeps a small empty file in the data folder for a roster under edit, so that an edit whose
 * program died can be recognised and undone later. Beginning an edit creates and syncs the file,
 * and ending it unlinks the file; its presence alone carries the information. When a roster is
 * opened again, and at program start for the marks found in the folder, the roster is put back
 * from the copy kept under the negated number. The mark goes only after that put-back, and the
 * caller must hold the header's lock meanwhile.
 */
#include "roster/entry/roster_edit_mark.h"

#include <fcntl.h>
#include <unistd.h>

#include <dirent.h>

#include <cstdlib>
#include <vector>

#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/record_lock.h"
#include "core/recordsets/document_record_sets.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/paths/paths.h"
#include "roster/document/roster_document.h"

namespace rosterbilling {

namespace {

constexpr const char* kMarkPrefix = "BSRSTEDT.";

// A created or removed name is sure to outlast a crash only once its folder is synced too; syncing
// the file covers just the file. A folder that cannot be opened is passed over.
void syncFolder(const std::string& path) {
  const int dir = ::open(platform::folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

}  // namespace

std::string RosterEditMarkPath(long number) {
  // Joined without a separator, so DataDir has to end with one.
  return core::core().folders.DataDir + kMarkPrefix + std::to_string(number);
}

bool BeginRosterEdit(long number) {
  const std::string path = RosterEditMarkPath(number);
  if (!core::recordsets::FileStepAllowed()) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0660);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  syncFolder(path);
  return synced;
}

void EndRosterEdit(long number) {
  const std::string path = RosterEditMarkPath(number);
  if (!core::recordsets::FileStepAllowed()) return;
  // When nothing was unlinked the folder has not changed and needs no sync.
  if (::unlink(path.c_str()) == 0) syncFolder(path);
}

bool RosterEditInterrupted(long number) { return platform::fileExists(RosterEditMarkPath(number)); }

bool PutBackInterruptedRosterEdit(long number, dbaccess::TCBTable& table, bool& put) {
  put = false;
  const core::recordsets::RecordSetContext ctx = core::recordsets::ProgramContext();
  // A put-back that stopped half way still owns the copy: it is finished
  // first, or a new copy would be taken of a half put-back roster.
  const bool restorePending = core::recordsets::RestorePending(ctx, "BSROSTER", number);
  // An edit or a save that died is put back from the copy the edit began
  // with (gone only when that put-back had finished before).
  const bool killedEdit =
      RosterEditInterrupted(number) &&
      core::recordsets::RecordSetHeaderExists(ctx, "BSROSTER", kTagRosterAll, core::recordsets::RecordSetKey(-number));
  // The copy of roster 1234 is header -1234, sought through kTagRosterAll because R_ROSTER leaves
  // shadows out. A mark without a copy calls for no restore and is just removed below.
  if (restorePending || killedEdit) {
    if (!core::RestorePreservedRoster1500(number, table.DataHandle())) {
      core::LogAndShowDatabaseError("Unable to restore the original roster table record.");
      // The mark stays after a failed restore, so the next open finds it and tries again.
      return false;
    }
    put = true;
    if (killedEdit)
      core::WriteActivityLog(core::kProfessionalActivityLog,
                             "Roster " + std::to_string(number) +
                                 " put back as it was before its last edit: that edit did not end in Save or Cancel.");
  }
  if (RosterEditInterrupted(number)) EndRosterEdit(number);
  return true;
}

void RecoverInterruptedRosterEdits() {
  const std::string folder = core::core().folders.DataDir;
  // The numbers are gathered first, because ending an edit unlinks files from the very folder
  // being read.
  std::vector<long> numbers;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name.rfind(kMarkPrefix, 0) != 0) continue;
      const long number = std::atol(name.c_str() + std::char_traits<char>::length(kMarkPrefix));
      // Writing the number back refuses names such as BSRSTEDT.12x or BSRSTEDT.007, which atol
      // alone would take for 12 and 7.
      if (number > 0 && name == kMarkPrefix + std::to_string(number)) numbers.push_back(number);
    }
    ::closedir(dir);
  }
  if (numbers.empty()) return;
  const bool opened = core::OpenSharedTable(core::kSharedBSRoster);
  dbaccess::TCBTable* table = core::SharedTable(core::kSharedBSRoster);
  for (const long number : numbers) {
    try {
      table->ClearScope();
      table->SetTag(kTagRoster);
      if (!table->Seek(std::to_string(number))) {
        EndRosterEdit(number);  // the roster is gone
        continue;
      }
      if (!core::LockTableRecord(*table, "")) continue;  // its session is still going
      bool put = false;
      PutBackInterruptedRosterEdit(number, *table, put);
      table->Unlock();
    } catch (...) {
      // The next open of the roster, or the next start, tries again.
    }
  }
  if (opened) core::CloseSharedTable(core::kSharedBSRoster);
}

}  // namespace rosterbilling
