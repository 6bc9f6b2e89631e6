#include "edits/ncci/ncci_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "edits/ncci/ncci_text.h"
#include "edits/ncci_state.h"
#include "platform/zip/zip_archive.h"

namespace edits {
namespace {

constexpr const char* kArchiveName = "EXTREDIT.DAT";
constexpr const char* kMemberName = "EXTREDIT.TXT";

bool LocalDay(const struct stat& st, int& year, int& yday) {
  struct tm t;
  if (localtime_r(&st.st_mtim.tv_sec, &t) == nullptr) return false;
  year = t.tm_year;
  yday = t.tm_yday;
  return true;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool NcciClientCopyDue(const std::string& source, const std::string& copy) {
  struct stat c;
  if (::stat(copy.c_str(), &c) != 0) return true;
  struct stat s;
  if (::stat(source.c_str(), &s) != 0) return false;
  int sy = 0, sd = 0, cy = 0, cd = 0;
  if (!LocalDay(s, sy, sd) || !LocalDay(c, cy, cd)) return false;
  return sy != cy || sd != cd;
}

bool CopyFileKeepingTime(const std::string& source, const std::string& target) {
  const std::string temporary = target + ".$$$";
  std::error_code ec;
  std::filesystem::remove(temporary, ec);
  if (!std::filesystem::copy_file(source, temporary, std::filesystem::copy_options::overwrite_existing, ec)) {
    std::filesystem::remove(temporary, ec);
    return false;
  }
  struct stat s;
  bool ok = ::stat(source.c_str(), &s) == 0;
  if (ok) {
    const struct timespec times[2] = {s.st_atim, s.st_mtim};
    ok = ::utimensat(AT_FDCWD, temporary.c_str(), times, 0) == 0;
  }
  if (ok) {
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
  }
  if (ok) ok = std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) std::filesystem::remove(temporary, ec);
  return ok;
}

TThreadNcciEditLoad::TThreadNcciEditLoad(Setup setup, NcciLoaderState& state)
    : setup_(std::move(setup)), state_(state) {}

TThreadNcciEditLoad::~TThreadNcciEditLoad() {
  Terminate();
  WaitFor();
}

void TThreadNcciEditLoad::Start() {
  thread_ = std::thread([this] { Execute(); });
}

void TThreadNcciEditLoad::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

bool TThreadNcciEditLoad::RefreshClientCopy(const std::string& source, const std::string& copy) {
  std::error_code ec;
  std::filesystem::create_directories(setup_.PrivateDir, ec);
  if (!NcciClientCopyDue(source, copy)) return true;
  return CopyFileKeepingTime(source, copy);
}

void TThreadNcciEditLoad::Execute() {
  auto log = [this](std::string_view line) {
    if (setup_.Log) setup_.Log(line);
  };
  state_.NcciLoadStarted = true;
  try {
    const std::string source = setup_.DataDir + kArchiveName;
    do {
      if (!FileExists(source)) break;
      std::string archive = source;
      if (setup_.ClientInstall) {
        archive = setup_.PrivateDir + kArchiveName;
        if (!RefreshClientCopy(source, archive)) {
          log("Warning: Bypassing EXT edit load (unable to copy file to client)");
          break;
        }
      }
      if (terminated_) break;
      // The member is read into memory: no plain text reaches the disk.
      std::string text;
      const bool extracted = platform::ReadZipMember(archive, kMemberName, setup_.Password, text, setup_.MaxMemberSize).ok();
      if (terminated_) break;
      if (!extracted) {
        log("Warning: Bypassing EXT edit load (unable to extract edit file)");
        break;
      }
      const NcciTextOutcome outcome = ParseNcciText(text, state_.Data, [this] { return terminated_.load(); });
      if (outcome == NcciTextOutcome::Invalid) {
        log("Warning: Bypassing EXT edit load (exception processing edit file)");
        break;
      }
      state_.NcciDataLoaded = true;
    } while (false);
  } catch (const std::exception&) {
    log("Warning: Bypassing EXT edit load (exception processing edit file)");
  }
  if (terminated_) log("Bypassing EXT edit load (terminated in progress)");
  state_.NcciLoadFinished = true;
}

}  // namespace edits
