// Four-part file versions of our programs and libraries. Each carries its
// version as the marker text KESTR-FILE-VERSION=a.b.c.d somewhere in the file
// (the build embeds it); reading a version scans the file for that marker.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct FileVersion {
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::uint16_t release = 0;
  std::uint16_t build = 0;

  // Ordered by major, then minor, release and build.
  friend auto operator<=>(const FileVersion&, const FileVersion&) = default;
};

// The text that precedes the four numbers in a file.
inline constexpr std::string_view kFileVersionMarker = "KESTR-FILE-VERSION=";

// "a.b.c.d": four decimal numbers of at most 65535, nothing before or after.
std::optional<FileVersion> parseVersion(std::string_view text);

// "a.b.c.d" with every part written out ("4.2.0.0").
std::string formatVersion(const FileVersion& version);

// -1, 0 or 1 as a is older than, equal to or newer than b.
int compareVersions(const FileVersion& a, const FileVersion& b);

// The first well-formed marker in the bytes. A marker whose numbers are
// missing, out of range or followed by a further digit or '.' is skipped.
std::optional<FileVersion> findVersionMarker(std::string_view bytes);

// The version of a file: its first well-formed marker, read in chunks of
// chunkSize bytes (a marker may straddle chunks). nullopt when the file has
// no such marker or cannot be read. A link at the name is followed; anything
// but a regular file (a FIFO, a device, a folder) has no version and is never
// waited on.
std::optional<FileVersion> readFileVersion(const std::string& path,
                                           std::size_t chunkSize = 64 * 1024);

// The version of the running program (/proc/self/exe).
std::optional<FileVersion> programFileVersion();

}  // namespace platform
