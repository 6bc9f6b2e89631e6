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

namespace claims::operations::import {
namespace {

constexpr std::string_view kJournalHead = "IMPORT";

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
  const std::string temp = path_ + ".TMP";
  const int fd = ::open(temp.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string text = journalText(runStart, firstClaim);
  const bool ok = lockWhole(fd, false) && platform::writeAll(fd, text) && ::fsync(fd) == 0 &&
                  core::recordsets::FileStepAllowed() && std::rename(temp.c_str(), path_.c_str()) == 0;
  if (!ok) {
    ::close(fd);
    std::remove(temp.c_str());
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
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return true;
  // A journal its run still holds belongs to a live run.
  if (!lockWhole(fd, false)) {
    ::close(fd);
    return true;
  }
  std::string text(128, '\0');
  const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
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
