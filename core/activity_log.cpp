#include "core/activity_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>

#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"
#include "platform/delphi/format_date_time.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "platform/profile/profile.h"
#include "platform/safefile/safe_file.h"

namespace core {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view rightTrimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  return rightTrimmed(text);
}

std::string logPath(const Core& core, std::string_view logFileName) {
  if (core.folders.InstallDir.empty() || logFileName.empty()) return {};
  return platform::resolvePath(platform::joinPath(core.folders.InstallDir, logFileName));
}

}  // namespace

std::vector<std::string> SplitActivityLogMessage(std::string_view msg) {
  std::vector<std::string> pieces;
  std::string_view rest = msg;
  while (rest.size() > kActivityLogWrapColumn) {
    std::size_t cut = std::string_view::npos;
    for (std::size_t i = kActivityLogWrapColumn - 1; i + 1 < rest.size(); ++i) {
      if (isBlank(rest[i])) {
        cut = i;
        break;
      }
    }
    if (cut == std::string_view::npos) break;  // no blank to cut at: the rest stays whole
    pieces.emplace_back(rightTrimmed(rest.substr(0, cut + 1)));
    rest = trimmed(rest.substr(cut + 1));
  }
  // A rest that trimmed away to nothing adds no empty continuation line.
  if (pieces.empty() || !rest.empty()) pieces.emplace_back(rest);
  return pieces;
}

std::string FormatActivityLogLines(std::string_view stamp, std::string_view msg) {
  std::string out;
  bool first = true;
  for (const std::string& piece : SplitActivityLogMessage(msg)) {
    out.append(stamp);
    out.append(first ? ": " : ":   ");
    out.append(piece);
    out.append("\r\n");
    first = false;
  }
  return out;
}

std::string ActivityLogTimeStamp() {
  return platform::delphi::FormatDateTime("ddddd tt", platform::delphi::Now());
}

namespace {
// The statistics thread writes the same logs as the main thread; a purge
// must not rewrite a log while a line goes in.
std::mutex& logLock() {
  static std::mutex lock;
  return lock;
}

// Between processes (other programs and workstations writing the same log)
// the log file itself is the lock: appends hold byte 0 shared, a purge holds
// it exclusively from its read to its rename. An appender that got the lock
// on a file a purge has since replaced opens the new one.
bool lockLogFile(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  while (::fcntl(fd, F_OFD_SETLKW, &fl) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool stillNamedBy(int fd, const std::string& path) {
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// The log at path opened (read and write where allowed: a read lock needs
// it) and locked (type), the file the name gives now; -1 when it cannot be
// opened. Only the program's own log is opened: a link at the name is
// never followed, and a FIFO or device there is refused without waiting.
int openLockedLog(const std::string& path, bool append, short type) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    const auto kind = append ? platform::OpenForWrite::rewrite : platform::OpenForWrite::rewriteExisting;
    int fd = platform::OpenRegularForWrite(path, kind);
    if (fd < 0 && errno == EACCES && append) fd = platform::OpenRegularForWrite(path, platform::OpenForWrite::append);
    if (fd < 0) return -1;
    if (append) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_APPEND);
    if (!lockLogFile(fd, type) || stillNamedBy(fd, path)) return fd;  // no locks there: as before
    ::close(fd);
  }
  return -1;
}

// The most of a log a purge reads; a larger log is left as it is.
constexpr std::size_t kPurgeReadCap = std::size_t{64} << 20;
}  // namespace

void WriteActivityLog(const Core& core, std::string_view logFileName, std::string_view msg) {
  const std::string stamp = ActivityLogTimeStamp();
  const std::string path = logPath(core, logFileName);
  if (path.empty()) return;
  const std::string lines = FormatActivityLogLines(stamp, msg);
  const std::lock_guard<std::mutex> hold(logLock());
  const int fd = openLockedLog(path, true, F_RDLCK);
  if (fd < 0) return;
  platform::writeAll(fd, lines);
  if (core.settings.EnableDatabaseDebugMode) ::fdatasync(fd);
  ::close(fd);
}

void WriteClaimActivityLog(const Core& core, std::string_view msg) {
  WriteActivityLog(core, kInstitutionalActivityLog, msg);
  WriteActivityLog(core, kProfessionalActivityLog, msg);
}

void WriteActivityLog(std::string_view logFileName, std::string_view msg) {
  WriteActivityLog(core(), logFileName, msg);
}

void WriteClaimActivityLog(std::string_view msg) { WriteClaimActivityLog(core(), msg); }

bool PurgeClaimActivityLog(const Core& core, bool institutional) {
  if (!core.settings.PurgeClaimActivityLog) return true;
  const std::lock_guard<std::mutex> hold(logLock());
  const std::string path = logPath(core, institutional ? kInstitutionalActivityLog : kProfessionalActivityLog);
  if (path.empty()) return true;
  // Held until the new log has the name: a line appended meanwhile waits
  // and then goes into the new log.
  const int fd = openLockedLog(path, false, F_WRLCK);
  if (fd < 0) return true;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // Read from the locked file itself, never again by name.
  const std::optional<std::string> read = platform::ReadOpenFile(fd, kPurgeReadCap);
  if (!read) return true;
  const std::string& bytes = *read;
  const double cutOff = platform::delphi::Date() - core.settings.PurgeClaimActivityLogDays;
  std::size_t keepFrom = 0;
  while (keepFrom < bytes.size()) {
    const std::size_t end = bytes.find('\n', keepFrom);
    const std::string_view line = rightTrimmed(std::string_view(bytes).substr(
        keepFrom, end == std::string::npos ? std::string::npos : end - keepFrom));
    const std::size_t blank = line.find(' ');
    const auto date = platform::delphi::TryStrToDate(line.substr(0, blank));
    if (date && *date >= cutOff) break;
    if (end == std::string::npos) {
      keepFrom = bytes.size();
      break;
    }
    keepFrom = end + 1;
  }
  if (keepFrom > 0) platform::WriteFileDurably(path, std::string_view(bytes).substr(keepFrom));
  return true;
}

CharSet MakeCharSet(std::string_view chars) {
  CharSet set;
  for (char c : chars) set.set(static_cast<unsigned char>(c));
  return set;
}

void FilterCharsBySet(const CharSet& chars, std::string_view text, std::string& result) {
  result.clear();
  for (char c : text) {
    if (chars.test(static_cast<unsigned char>(c))) result.push_back(c);
  }
}

void ShowNotAuthorizedMessage(std::string_view functionName, platform::UserInteraction& interaction) {
  interaction.beep();
  interaction.message("You are not authorized to perform the '" + std::string(functionName) + "' function. ",
                      platform::MessageKind::warning);
}

void ShowNotAuthorizedMessage(std::string_view functionName) {
  ShowNotAuthorizedMessage(functionName, platform::currentInteraction());
}

}  // namespace core
