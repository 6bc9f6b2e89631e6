#include "outside/claimprint/print_output.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "libs/prepcore/prepare_table.h"
#include "common/text_util.h"
#include "platform/paths/paths.h"
#include "platform/process/process.h"

namespace outside::claimprint {
namespace {

bool writeFile(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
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
  std::ofstream log(folder + "PRINTRUN.LOG", std::ios::binary | std::ios::app);
  log << file.name << " " << file.logLine << "\n";
  if (file.preview && !file.reader.empty()) {
    platform::SpawnOptions options;
    options.program = file.reader;
    options.arguments = {target};
    platform::spawnProcess(options);
  }
  return true;
}

}  // namespace outside::claimprint
