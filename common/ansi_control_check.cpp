/*
 * Works out the ANSI.CTL check value and converts it to and from the file's four bytes. The path
 * variant takes time and size from stat and hands them to the numeric one, so the input's content
 * plays no part.
 */
#include "common/ansi_control_check.h"

#include <sys/stat.h>

#include <array>

namespace common {
namespace {

std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The subtraction gives all ones for a low bit of 1 and zero for 0, so the polynomial is mixed
    // in only when a 1 is shifted out.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace

std::uint32_t AnsiControlCheckValue(std::int64_t lastWriteSeconds, std::uint64_t size) {
  std::array<unsigned char, 16> bytes{};
  const auto time = static_cast<std::uint64_t>(lastWriteSeconds);
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<unsigned char>(time >> (8 * i));
    bytes[8 + i] = static_cast<unsigned char>(size >> (8 * i));
  }
  return Crc32(bytes.data(), bytes.size());
}

std::optional<std::uint32_t> AnsiControlCheckValueOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return AnsiControlCheckValue(static_cast<std::int64_t>(st.st_mtime), static_cast<std::uint64_t>(st.st_size));
}

std::string AnsiControlFileBytes(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
  return bytes;
}

std::optional<std::uint32_t> AnsiControlValueOfBytes(const std::string& bytes) {
  if (bytes.size() != 4) return std::nullopt;
  std::uint32_t value = 0;
  // Going through unsigned char keeps bytes from 0x80 up from sign-extending over the higher
  // bytes.
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return value;
}

}  // namespace common
