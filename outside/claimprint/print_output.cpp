#include "outside/claimprint/print_output.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "libs/prepcore/prepare_table.h"
#include "common/text_util.h"
#include "platform/paths/paths.h"
#include "platform/process/process.h"
#include "platform/safefile/safe_file.h"

namespace outside::claimprint {
namespace {

// The private folder's files hold patient data: owner only.
constexpr unsigned kPrivateFileMode = 0600;

// Beside the old file under a fresh name, renamed over it: nothing planted
// at a name known beforehand is written through.
bool writeFile(const std::string& path, const std::string& bytes) {
  return platform::WriteFileDurably(path, bytes, kPrivateFileMode);
}

}  // namespace

std::string FieldText(CODE4 code, DATA4 data, const char* name) {
  const FIELD4 f = prepcore::BindField(code, data, name);
  if (f != 0 && f4type(f) == 'M') {
    const char* memo = f4memoStr(f);
    return memo != nullptr ? common::Trim(std::string(memo, f4memoLen(f))) : std::string();
  }
  return prepcore::GetFieldText(f);
}

std::string StoredDateText(const std::string& stored) {
  if (stored.size() != 8) return stored;
  return stored.substr(4, 2) + "/" + stored.substr(6, 2) + "/" + stored.substr(0, 4);
}

bool PublishPrintedFile(const PrintedFile& file, const std::string& bytes, std::string* path) {
  const std::string folder = platform::folderPath(file.installDir) + "private/print/";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string target = folder + file.name;
  if (!writeFile(target, bytes)) return false;
  if (path != nullptr) *path = target;
  // One line a call, so a run's calls can be followed.
  // Appended only to the program's own log, never through a link.
  const int log = platform::OpenRegularForWrite(folder + "PRINTRUN.LOG", platform::OpenForWrite::append, kPrivateFileMode);
  if (log >= 0) {
    platform::writeAll(log, file.name + " " + file.logLine + "\n");
    ::close(log);
  }
  if (file.preview && !file.reader.empty()) {
    platform::SpawnOptions options;
    options.program = file.reader;
    options.arguments = {target};
    platform::spawnProcess(options);
  }
  return true;
}

}  // namespace outside::claimprint
