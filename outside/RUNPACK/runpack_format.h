// The packed archive format of the unpacker stand-in (RUNPACK.txt beside
// this file describes it): a header with the size and CRC-32 of the
// original, then its bytes as literal and repeat runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace outside::runpack {

inline constexpr std::string_view kPackedMagic = "KRPK";
inline constexpr std::uint8_t kPackedVersion = 1;
inline constexpr std::size_t kPackedHeaderSize = 17;

// CRC-32 (the zip polynomial, reflected, initial and final value all ones).
std::uint32_t Crc32(std::string_view bytes);

std::string Pack(std::string_view original);

enum class UnpackStatus { Ok, NotPacked, Damaged };

// Fills original only when the whole archive decodes to exactly the size and
// checksum of its header.
UnpackStatus Unpack(std::string_view packed, std::string& original);

}  // namespace outside::runpack
