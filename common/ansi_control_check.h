// The check value of ANSI.CTL: the program writes it beside the translator's
// input TRANS.DAT, and the translators refuse an input whose value does not
// match. It is a CRC-32 over the input's last-write time, to the second, and
// its size, each as 8 bytes, least significant first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace common {

inline constexpr const char* kAnsiControlFileName = "ANSI.CTL";
inline constexpr const char* kAnsiTranslatorInputName = "TRANS.DAT";

std::uint32_t AnsiControlCheckValue(std::int64_t lastWriteSeconds, std::uint64_t size);
// The value of a file on disk; nullopt when its time or size cannot be read.
std::optional<std::uint32_t> AnsiControlCheckValueOf(const std::string& path);
// The 4 bytes of ANSI.CTL.
std::string AnsiControlFileBytes(std::uint32_t value);
// The value in ANSI.CTL's bytes; nullopt when they are not exactly 4.
std::optional<std::uint32_t> AnsiControlValueOfBytes(const std::string& bytes);

}  // namespace common
