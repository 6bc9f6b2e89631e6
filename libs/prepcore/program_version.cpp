/*
 * Reads a file's four-part version through the platform layer, for a given name or for the main
 * program.
 */
#include "libs/prepcore/program_version.h"

#include "platform/fileversion/file_version.h"
#include "platform/paths/paths.h"

namespace prepcore {

bool ReadFileVersionInfo(const std::string& fileName, std::uint16_t& major, std::uint16_t& minor,
                         std::uint16_t& release, std::uint16_t& build) {
  const auto version = platform::readFileVersion(platform::resolvePath(fileName));
  // The outputs are written on success alone; otherwise the caller's values stay.
  if (!version) return false;
  major = version->major;
  minor = version->minor;
  release = version->release;
  build = version->build;
  return true;
}

bool ReadMainProgramVersion(const std::string& installDir, MainProgramVersion& version) {
  // Plain concatenation, so installDir must end with its separator.
  return ReadFileVersionInfo(installDir + "KESTR32", version.Major, version.Minor, version.Release, version.Build);
}

}  // namespace prepcore
