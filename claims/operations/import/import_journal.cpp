#include "claims/operations/import/import_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "claims/operations/import/import_environment.h"
#include "claims/operations/import/most_recent_run.h"
#include "claims/operations/import/process_table.h"
#include "claims/operations/import/run_take_back.h"
#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"
#include "platform/paths/paths.h"
#include "platform/safefile/safe_file.h"

namespace claims::operations::import {
namespace {

constexpr std::string_view kJournalHead = "IMPORT";
// A whole journal is one short line: more is read as no whole journal, and a
// file past the open's cap is not read at all.
constexpr std::size_t kJournalCap = 128;
constexpr std::size_t kJournalOpenCap = 1 << 20;

bool lockWhole(int fd, bool wait) {
  struct flock lock{};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0;
}

std::string journalText(platform::delphi::TDateTime runStart, long firstClaim) {
  char text[96];
  std::snprintf(text, sizeof text, "%s|%.10f|%ld|END\n", kJournalHead.data(), runStart, firstClaim);
  return text;
}

}  // namespace

ImportJournal::~ImportJournal() {
  if (fd_ >= 0) ::close(fd_);
}

bool ImportJournal::Begin(const std::string& dataDir, const char* name, platform::delphi::TDateTime runStart,
                          long firstClaim) {
  End();
  path_ = dataDir + name;
  // Written whole under a temporary name and locked before it is renamed into
  // place, so a journal under its own name is always complete and, while its
  // run lives, locked.
  // The temporary is made exclusively under a fresh name (a link planted at
  // any name is never followed); a second descriptor of it keeps the lock
  // once the temporary's own is closed by the rename.
  platform::SafeTemporary temp;
  if (!temp.Create(path_)) return false;
  const int fd = ::fcntl(temp.fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = lockWhole(fd, false) && temp.Write(journalText(runStart, firstClaim)) &&
                  core::recordsets::FileStepAllowed() && temp.Commit();
  if (!ok) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void ImportJournal::End() {
  if (fd_ < 0) return;
  if (core::recordsets::FileStepAllowed()) std::remove(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

bool ParseImportJournal(const std::string& text, InterruptedImportRun& run) {
  char head[16] = {};
  double start = 0;
  long first = 0;
  char end[8] = {};
  if (std::sscanf(text.c_str(), "%15[^|]|%lf|%ld|%7[A-Z]", head, &start, &first, end) != 4) return false;
  if (kJournalHead != head || std::string_view(end) != "END" || first < 1) return false;
  run.runStart = start;
  run.firstClaim = first;
  return true;
}

bool EndInterruptedImportRun(const ImportEnvironment& env) {
  const std::string& dataDir = env.core.folders.DataDir;
  const std::string path = dataDir + env.kind.JournalName;
  // Temporaries of runs that died before their journal stood.
  platform::ClearDeadTemporaries(path);
  // Opened without following a link or waiting on a FIFO; anything but a
  // regular file at the name is no journal of a run (the next run's journal
  // replaces it).
  platform::ReadStatus status = platform::ReadStatus::missing;
  std::string reason;
  const int fd = platform::OpenRegularForRead(path, kJournalOpenCap, &status, &reason, true);
  if (fd < 0) {
    if (status != platform::ReadStatus::missing)
      env.Log("The " + std::string(env.kind.Word) + " claim import journal " + path + " was passed over: " + reason);
    return true;
  }
  // A journal its run still holds belongs to a live run.
  if (!lockWhole(fd, false)) {
    ::close(fd);
    return true;
  }
  const std::string text = platform::ReadOpenFile(fd, kJournalCap).value_or(std::string());
  InterruptedImportRun run;
  if (!ParseImportJournal(text, run)) {
    // Nothing whole was written: the run never reached its table.
    if (core::recordsets::FileStepAllowed()) std::remove(path.c_str());
    ::close(fd);
    return true;
  }
  env.Log(std::string("Ending an interrupted ") + env.kind.Word + " claim import run");
  if (!TakeBackRunClaims(env, run.firstClaim)) {
    ::close(fd);
    return false;
  }
  RemoveImportProcessTable(env);
  common::TClaimImportRequest request{};
  request.RunDateTime = run.runStart;
  InvalidateMostRecentImportRun(env, request);
  if (core::recordsets::FileStepAllowed()) std::remove(path.c_str());
  ::close(fd);
  return true;
}

}  // namespace claims::operations::import
