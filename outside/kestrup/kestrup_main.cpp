// KESTRUP JOB...
// The update program: loads dbshape.so from its own folder and runs the
// jobs of its command line in order, each through the library's export:
//   update[=VERSION]   UpdateDatabaseStructures (VERSION: the installed
//                      version to assume instead of the main program's;
//                      without it, the version a restore of an older
//                      backup recorded in the site settings, whose mark a
//                      successful update then clears)
//   reindex            ReindexAllDatabaseFiles
//   backup-charges     BackupRevenueCodeChargeData
//   restore-charges    RestoreRevenueCodeChargeData
//   clones             builds the clone folders under the server folder
//                      from its structure dictionary and the structure
//                      history beside this program (an update job does
//                      this first, as the real program brings its own)
// After a job that fails it prints the library's "%DBSHAPE_ERR%" entry and
// ends with exit code 1; a bad command line ends with 2. After a job that
// succeeded it prints what the library has to tell ("%DBSHAPE_NOTE%", asked
// through ReportUpdateNotices where the library has it) and goes on.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/restore_marks.h"
#include "libs/dbshape/updater_record.h"
#include "outside/kestrup/structure_history.h"
#include "platform/buffers/buffer_registry.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/paths/paths.h"
#include "platform/profile/profile.h"
#include "platform/safefile/followed_read.h"
#include "platform/usersettings/user_settings.h"

namespace {

using Export = int(dbshape::UpdaterMacroRecord*);

constexpr int kSlots = 8;
constexpr int kKeySize = 64;
constexpr int kValueSize = 4096;

struct Job {
  const char* word;
  const char* exportName;
};
constexpr Job kJobs[] = {
    {"update", "UpdateDatabaseStructures"},
    {"reindex", "ReindexAllDatabaseFiles"},
    {"backup-charges", "BackupRevenueCodeChargeData"},
    {"restore-charges", "RestoreRevenueCodeChargeData"},
    {"clones", nullptr},
};

int usage() {
  std::fprintf(stderr, "usage: KESTRUP update[=VERSION] | reindex | backup-charges | restore-charges | clones ...\n");
  return 2;
}

std::string programFolder() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  return platform::folderOf(std::string(path, static_cast<std::size_t>(n)));
}

std::string dataFolder() {
  platform::UserSettings store;
  return platform::folderPath(store.readString("General", "DataDirectory"));
}

// The server folder of the installation the settings name ("" when none).
std::string serverFolder() {
  platform::UserSettings store;
  std::string server = platform::folderPath(store.readString("General", "ServerDirectory"));
  if (server.empty()) {
    const std::string data = dataFolder();
    if (data.size() > 1) server = platform::folderOf(data.substr(0, data.size() - 1));
  }
  return server;
}

constexpr const char* kMismatchKey = "MismatchedRestoreVersion";

std::string siteSettingsFile() {
  const std::string server = serverFolder();
  return server.empty() ? std::string() : platform::resolvePath(server + "KESTR32.INI");
}

// A restore killed while it replaced the installation's files leaves its
// journal or its staged files in the data folder until the program finishes it.
bool restoreInterrupted() { return core::RestoreLeftInDataFolder(dataFolder()); }

// The clone folders of the installation the settings name.
bool buildClones(std::string& error) {
  const std::string server = serverFolder();
  if (server.empty()) {
    error = "no server folder is set";
    return false;
  }
  const auto stru = platform::resolveCaseInsensitive(server, "Stru.txt");
  if (!stru) {
    error = "the server folder " + server + " holds no Stru.txt";
    return false;
  }
  // A FIFO or a file without end at the name is refused, never waited on.
  const platform::ReadResult read = platform::ReadRegularFileFollowingLinks(*stru, platform::kTextFileReadCap);
  if (!read.ok()) {
    error = read.reason;
    return false;
  }
  const std::string& text = read.bytes;
  std::vector<kestrup::HistoryStep> history;
  return kestrup::ReadStructureHistory(programFolder() + "structure_history.txt", history, error) &&
         kestrup::BuildCloneFolders(server, text, history, error, *stru);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  struct Call {
    const Job* job;
    std::string version;
  };
  std::vector<Call> calls;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i], version;
    if (const auto eq = word.find('='); eq != std::string::npos) {
      version = word.substr(eq + 1);
      word.resize(eq);
      if (word != "update") return usage();
    }
    const Job* found = nullptr;
    for (const Job& j : kJobs)
      if (word == j.word) found = &j;
    if (!found) return usage();
    calls.push_back(Call{found, version});
  }

  if (restoreInterrupted()) {
    std::fprintf(stderr, "KESTRUP: %s\n", core::kRestoreLeftText);
    return 1;
  }
  std::string error;
  platform::DynamicLibrary library = platform::DynamicLibrary::load(programFolder(), "dbshape", "", error);
  if (!library.isLoaded()) {
    std::fprintf(stderr, "KESTRUP: cannot load dbshape: %s\n", error.c_str());
    return 1;
  }
  std::vector<char> keys(kSlots * kKeySize, '\0'), values(kSlots * kValueSize, '\0');
  platform::BufferHandle keyBuffer(keys.data(), keys.size()), valueBuffer(values.data(), values.size());
  for (const Call& call : calls) {
    if (!call.job->exportName || std::strcmp(call.job->word, "update") == 0) {
      if (!buildClones(error)) {
        std::fprintf(stderr, "KESTRUP: cannot build the clone folders: %s\n", error.c_str());
        return 1;
      }
      if (!call.job->exportName) {
        std::printf("KESTRUP: clones done\n");
        continue;
      }
    }
    Export* run = library.function<Export>(call.job->exportName, error);
    if (!run) {
      std::fprintf(stderr, "KESTRUP: %s\n", error.c_str());
      return 1;
    }
    std::string installed = call.version;
    const bool fromMark = installed.empty() && std::strcmp(call.job->word, "update") == 0 &&
                          !siteSettingsFile().empty() &&
                          !(installed = platform::readProfileString(siteSettingsFile(), "General", kMismatchKey, ""))
                               .empty();
    std::vector<char> version(installed.begin(), installed.end());
    version.push_back('\0');
    platform::BufferHandle versionBuffer(version.data(), version.size());
    dbshape::UpdaterMacroRecord record{};
    record.keySlotSize = kKeySize;
    record.valueSlotSize = kValueSize;
    record.entryCount = 0;
    record.keySlots = keyBuffer.handle();
    record.valueSlots = valueBuffer.handle();
    record.versionText = versionBuffer.handle();
    const auto entry = [&](const char* name, std::string& text) {
      const std::string key = "%" + std::string(name) + "%";
      for (int i = 0; i < record.entryCount && i < kSlots; ++i)
        if (key == &keys[static_cast<std::size_t>(i * kKeySize)]) {
          text = &values[static_cast<std::size_t>(i * kValueSize)];
          return true;
        }
      return false;
    };
    if (run(&record) != 0) {
      std::string text = "(no failure text)";
      entry(dbshape::kResultName, text);
      std::printf("%%%s%%=%s\n", dbshape::kResultName, text.c_str());
      return 1;
    }
    std::string unused;
    if (Export* notices = library.function<Export>("ReportUpdateNotices", unused)) {
      std::string text;
      if (notices(&record) > 0 && entry(dbshape::kNoticeName, text))
        std::printf("%%%s%%=%s\n", dbshape::kNoticeName, text.c_str());
    }
    if (fromMark) platform::writeProfileString(siteSettingsFile(), "General", kMismatchKey, std::nullopt);
    std::printf("KESTRUP: %s done\n", call.job->word);
  }
  return 0;
}
