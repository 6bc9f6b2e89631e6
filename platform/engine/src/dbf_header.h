// The dBASE IV table header: 32 fixed bytes, 32-byte field descriptors,
// the 0x0D terminator. Parsing is pure so that it can be fuzzed alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::engine {

inline constexpr std::uint8_t kVersionPlain = 0x03;
inline constexpr std::uint8_t kVersionMemo = 0x8B;     // dBASE IV with .DBT
inline constexpr std::uint8_t kVersionMemoIII = 0x83;  // dBASE III+ with .DBT
inline constexpr std::uint8_t kVersionMemoOtherTools = 0x84;  // dBASE IV with .DBT, as Perl XBase writes it; read only
inline constexpr std::uint8_t kLanguageAnsi = 0x57;    // Windows ANSI (1252)
inline constexpr char kEndMark = 0x1A;
inline constexpr char kHeaderEnd = 0x0D;
inline constexpr std::size_t kFixedHeader = 32;
inline constexpr std::size_t kDescriptorSize = 32;

struct FieldDesc {
  std::string name;  // upper case as stored, at most 10 characters
  char type = 'C';
  std::uint16_t len = 0;
  std::uint8_t dec = 0;
  std::uint32_t offset = 0;  // within the record; 0 is the deletion flag
};

struct DbfHeader {
  std::uint8_t version = kVersionPlain;
  std::uint8_t year = 0, month = 1, day = 1;  // last update, year since 1900
  std::uint32_t count = 0;
  std::uint16_t headerLen = 0;
  std::uint16_t recordLen = 0;
  std::uint8_t productionIndex = 0;
  std::uint8_t language = kLanguageAnsi;
  std::vector<FieldDesc> fields;

  bool hasMemoFields() const;
};

inline bool isMemoType(char type) { return type == 'M' || type == 'B' || type == 'G'; }

// Reads the fixed part only (at least 32 bytes); engine error code or 0.
int parseFixedHeader(const unsigned char* data, std::size_t size, DbfHeader& out);
// Reads the whole header (size >= headerLen); validates every descriptor.
int parseHeader(const unsigned char* data, std::size_t size, DbfHeader& out);

// Checks one definition for d4create and normalises it (upper-case name,
// fixed widths of D, L and memo fields). 0 or e4fieldDef.
int normaliseFieldDef(FieldDesc& field);

// Builds a header for the fields (offsets, lengths and version filled in).
std::string buildHeader(DbfHeader& header);
// Bytes 1..7: the update date and the record count.
void encodeDateAndCount(const DbfHeader& header, unsigned char out[7]);
void stampToday(DbfHeader& header);

}  // namespace platform::engine
