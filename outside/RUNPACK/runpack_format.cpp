/*
 * Packs bytes into literal and repeat records behind a 17-byte header, and unpacks them again.
 * Pack walks the input once, choosing a repeat record where RunLength finds at least three equal
 * bytes and a literal record otherwise. Unpack checks the header, expands record by record into a
 * buffer of its own, and hands that over only after size and CRC-32 agree.
 */
#include "outside/RUNPACK/runpack_format.h"

#include <array>

namespace outside::runpack {
namespace {

constexpr std::size_t kMaxLiteral = 128;  // control 0x00..0x7F: 1..128 literal bytes
constexpr std::size_t kMinRepeat = 3;     // control 0x80..0xFF: 3..130 copies of one byte
constexpr std::size_t kMaxRepeat = 130;

std::array<std::uint32_t, 256> CrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

void PutLittleEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t GetLittleEndian(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  // Without the unsigned char cast a byte above 0x7F could be sign-extended and set all the higher
  // bits of value.
  for (int i = 0; i < bytes; ++i) value |= std::uint64_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
  return value;
}

// Counts equal bytes from at, which must lie inside bytes, and stops at 130: 131 equal bytes give
// a run of 130 and then one of 1.
std::size_t RunLength(std::string_view bytes, std::size_t at) {
  std::size_t n = 1;
  while (at + n < bytes.size() && n < kMaxRepeat && bytes[at + n] == bytes[at]) ++n;
  return n;
}

}  // namespace

std::uint32_t Crc32(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = CrcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string Pack(std::string_view original) {
  std::string out(kPackedMagic);
  out.push_back(static_cast<char>(kPackedVersion));
  PutLittleEndian(out, original.size(), 8);
  PutLittleEndian(out, Crc32(original), 4);
  std::size_t at = 0;
  while (at < original.size()) {
    const std::size_t run = RunLength(original, at);
    if (run >= kMinRepeat) {
      // A run of 3 is written as 0x80 and a run of 130 as 0xFF, the highest control byte.
      out.push_back(static_cast<char>(0x80 + (run - kMinRepeat)));
      out.push_back(original[at]);
      at += run;
      continue;
    }
    // Literals up to the next run worth a repeat record.
    std::size_t end = at;
    while (end < original.size() && end - at < kMaxLiteral && RunLength(original, end) < kMinRepeat) ++end;
    if (end == at) end = at + 1;
    out.push_back(static_cast<char>(end - at - 1));
    out.append(original.substr(at, end - at));
    at = end;
  }
  return out;
}

UnpackStatus Unpack(std::string_view packed, std::string& original) {
  // Cleared first, so every refusal leaves original empty; packed must therefore not be a view of
  // original's own bytes.
  original.clear();
  if (packed.size() < kPackedHeaderSize || packed.substr(0, kPackedMagic.size()) != kPackedMagic)
    return UnpackStatus::NotPacked;
  if (static_cast<std::uint8_t>(packed[4]) != kPackedVersion) return UnpackStatus::Damaged;
  // The offsets follow Pack's order: magic at 0, version at 4, size at 5, checksum at 13, body at
  // 17.
  const std::uint64_t size = GetLittleEndian(packed, 5, 8);
  const auto crc = static_cast<std::uint32_t>(GetLittleEndian(packed, 13, 4));
  // Each body byte yields at most kMaxRepeat / 2 bytes: a larger size is a lie.
  if (size > (packed.size() - kPackedHeaderSize) * kMaxRepeat) return UnpackStatus::Damaged;
  std::string out;
  // The size is still only the header's claim, but the check above limits this reservation to 130
  // bytes for each body byte.
  out.reserve(static_cast<std::size_t>(size));
  std::size_t at = kPackedHeaderSize;
  while (at < packed.size()) {
    const auto control = static_cast<unsigned char>(packed[at++]);
    if (control < 0x80) {
      const std::size_t n = control + 1u;
      if (packed.size() - at < n) return UnpackStatus::Damaged;
      out.append(packed.substr(at, n));
      at += n;
    } else {
      if (at >= packed.size()) return UnpackStatus::Damaged;
      out.append(control - 0x80u + kMinRepeat, packed[at++]);
    }
    // Checked after each record, so the output can pass the stated size by one record at most.
    if (out.size() > size) return UnpackStatus::Damaged;
  }
  if (out.size() != size || Crc32(out) != crc) return UnpackStatus::Damaged;
  original = std::move(out);
  return UnpackStatus::Ok;
}

}  // namespace outside::runpack
