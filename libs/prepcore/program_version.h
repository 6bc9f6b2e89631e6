// The four-part version of a program file, as the prepare runs report it.
#pragma once

#include <cstdint>
#include <string>

namespace prepcore {

// True when the file carries a version: major and minor are the high and
// low words of its most significant part, release and build those of the
// least significant part.
bool ReadFileVersionInfo(const std::string& fileName, std::uint16_t& major, std::uint16_t& minor,
                         std::uint16_t& release, std::uint16_t& build);

struct MainProgramVersion {
  std::uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
};
// The version of the main program in the install folder; false without one.
bool ReadMainProgramVersion(const std::string& installDir, MainProgramVersion& version);

}  // namespace prepcore
