// The records that cross the boundary of the prepare libraries: the prepare
// request, the progress record and its callback, and the file-name request.
// They are laid out byte for byte as the callers fill them (packed, little-
// endian, short strings as a length byte and the characters). The caller's
// record may lie at any address, so every numeric field is held as bytes
// and read and assigned through its value (Unaligned): nothing ever binds a
// reference or pointer of the field's own type to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace common {

#pragma pack(push, 1)

// A number in its record's bytes: read by conversion, written by assignment.
template <class T>
struct Unaligned {
  unsigned char bytes[sizeof(T)];

  operator T() const {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  Unaligned& operator=(T value) {
    std::memcpy(bytes, &value, sizeof value);
    return *this;
  }
};

// A text of up to N characters: one length byte, then the characters.
template <std::size_t N>
struct ShortString {
  static_assert(N >= 1 && N <= 255);
  std::uint8_t length;
  char chars[N];

  // The length byte is clamped to N: a caller's stray value never reads past the field.
  std::string Get() const {
    const std::size_t n = length < N ? length : N;
    return std::string(chars, n);
  }
  // Longer texts are cut to N characters.
  void Set(std::string_view text) {
    const std::size_t n = text.size() < N ? text.size() : N;
    std::memcpy(chars, text.data(), n);
    length = static_cast<std::uint8_t>(n);
  }
};

// The head shared by the request records of every library of the system.
struct TLibraryRequestHead {
  ShortString<255> DataDir;
  ShortString<255> ProgramDir;
  ShortString<255> ServerDir;
  ShortString<255> InstallDir;
  Unaligned<std::int32_t> CodeBaseHandle;
};

struct TPrepareClaimsRequest {
  TLibraryRequestHead Head;
  Unaligned<std::int32_t> CenturyDatePivotYear;
  ShortString<10> UserID;
  std::uint8_t Unused1043[5];
  Unaligned<double> RunDateTime;  // days since 1899-12-30, time as the fraction
  ShortString<20> ProductVersion;
  std::uint8_t Unused1077[3];
  Unaligned<std::int32_t> ProcessRowCount;
  Unaligned<std::int32_t> FileSequence;
  Unaligned<std::int32_t> SerialNumber;
  ShortString<20> ProcessTableName;
  ShortString<255> OutputFileName;
  char OutputFormat;  // 'E' NSF, 'A' for the ANSI translator
  std::uint8_t TestRun;
  std::uint8_t IncludeErrors;
  ShortString<3> Lob;
  ShortString<9> PayerID;
  ShortString<15> ProviderID;
  std::uint8_t Unused1402[2];
  Unaligned<std::int32_t> ProviderRecordSequence;
  ShortString<255> ProviderList;
  Unaligned<std::int32_t> PreparedCount;
  std::uint8_t Unused1668[4];
  Unaligned<double> PreparedAmount;
  Unaligned<std::int32_t> SkippedCount;
  std::uint8_t Unused1684[4];
  Unaligned<double> SkippedAmount;
  Unaligned<std::int32_t> FirstSerialNumber;
  ShortString<40> PayerName;
  ShortString<20> TransmitLogFileName;
};

// Amounts as Currency: the value x 10,000 in a 64-bit integer.
struct TPrepareStatusInfo {
  ShortString<255> Message;
  Unaligned<std::int32_t> TotalRows;
  Unaligned<std::int32_t> PreparedCount;
  Unaligned<std::int64_t> PreparedAmount;
  Unaligned<std::int32_t> WrittenCount;
  std::uint8_t Unused276[4];
  Unaligned<std::int64_t> WrittenAmount;
  Unaligned<std::int32_t> NonElectronicCount;
  std::uint8_t Unused292[4];
  Unaligned<std::int64_t> NonElectronicAmount;
  Unaligned<std::int32_t> SkippedCount;
  std::uint8_t Unused308[4];
  Unaligned<std::int64_t> SkippedAmount;
};

struct TPrepareBuildFileNameRequest {
  TLibraryRequestHead Head;
  std::uint8_t Unused1028[4];
  Unaligned<double> RunDateTime;
  ShortString<3> Lob;
  ShortString<9> PayerID;
  ShortString<20> ProposedFileName;
  ShortString<20> ResultFileName;
};

#pragma pack(pop)

// The caller's progress method: its object pointer first, the status record second.
using TPrepareStatusCallback = void (*)(void* user, TPrepareStatusInfo* status);

// A callback as it travels into a library: the code pointer and the object
// pointer. Nothing is called while the code pointer is null.
template <class Status>
struct LibraryStatusCallback {
  void (*code)(void* user, Status* status) = nullptr;
  void* user = nullptr;

  void operator()(Status* status) const {
    if (code != nullptr) code(user, status);
  }
};

using PrepareStatusCallback = LibraryStatusCallback<TPrepareStatusInfo>;

// Dollars as Currency units, rounded to the nearest 1/10,000 (half away from
// zero on the 15-digit decimal value); a value outside the range saturates.
std::int64_t CurrencyUnits(double dollars);

// The layout the callers rely on.
#define KESTR_FIELD_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)

static_assert(sizeof(ShortString<255>) == 256);
KESTR_FIELD_AT(TLibraryRequestHead, DataDir, 0);
KESTR_FIELD_AT(TLibraryRequestHead, ProgramDir, 256);
KESTR_FIELD_AT(TLibraryRequestHead, ServerDir, 512);
KESTR_FIELD_AT(TLibraryRequestHead, InstallDir, 768);
KESTR_FIELD_AT(TLibraryRequestHead, CodeBaseHandle, 1024);
static_assert(sizeof(TLibraryRequestHead) == 1028);

KESTR_FIELD_AT(TPrepareClaimsRequest, Head, 0);
KESTR_FIELD_AT(TPrepareClaimsRequest, CenturyDatePivotYear, 1028);
KESTR_FIELD_AT(TPrepareClaimsRequest, UserID, 1032);
KESTR_FIELD_AT(TPrepareClaimsRequest, Unused1043, 1043);
KESTR_FIELD_AT(TPrepareClaimsRequest, RunDateTime, 1048);
KESTR_FIELD_AT(TPrepareClaimsRequest, ProductVersion, 1056);
KESTR_FIELD_AT(TPrepareClaimsRequest, Unused1077, 1077);
KESTR_FIELD_AT(TPrepareClaimsRequest, ProcessRowCount, 1080);
KESTR_FIELD_AT(TPrepareClaimsRequest, FileSequence, 1084);
KESTR_FIELD_AT(TPrepareClaimsRequest, SerialNumber, 1088);
KESTR_FIELD_AT(TPrepareClaimsRequest, ProcessTableName, 1092);
KESTR_FIELD_AT(TPrepareClaimsRequest, OutputFileName, 1113);
KESTR_FIELD_AT(TPrepareClaimsRequest, OutputFormat, 1369);
KESTR_FIELD_AT(TPrepareClaimsRequest, TestRun, 1370);
KESTR_FIELD_AT(TPrepareClaimsRequest, IncludeErrors, 1371);
KESTR_FIELD_AT(TPrepareClaimsRequest, Lob, 1372);
KESTR_FIELD_AT(TPrepareClaimsRequest, PayerID, 1376);
KESTR_FIELD_AT(TPrepareClaimsRequest, ProviderID, 1386);
KESTR_FIELD_AT(TPrepareClaimsRequest, Unused1402, 1402);
KESTR_FIELD_AT(TPrepareClaimsRequest, ProviderRecordSequence, 1404);
KESTR_FIELD_AT(TPrepareClaimsRequest, ProviderList, 1408);
KESTR_FIELD_AT(TPrepareClaimsRequest, PreparedCount, 1664);
KESTR_FIELD_AT(TPrepareClaimsRequest, Unused1668, 1668);
KESTR_FIELD_AT(TPrepareClaimsRequest, PreparedAmount, 1672);
KESTR_FIELD_AT(TPrepareClaimsRequest, SkippedCount, 1680);
KESTR_FIELD_AT(TPrepareClaimsRequest, Unused1684, 1684);
KESTR_FIELD_AT(TPrepareClaimsRequest, SkippedAmount, 1688);
KESTR_FIELD_AT(TPrepareClaimsRequest, FirstSerialNumber, 1696);
KESTR_FIELD_AT(TPrepareClaimsRequest, PayerName, 1700);
KESTR_FIELD_AT(TPrepareClaimsRequest, TransmitLogFileName, 1741);
static_assert(sizeof(TPrepareClaimsRequest) == 1762);

KESTR_FIELD_AT(TPrepareStatusInfo, Message, 0);
KESTR_FIELD_AT(TPrepareStatusInfo, TotalRows, 256);
KESTR_FIELD_AT(TPrepareStatusInfo, PreparedCount, 260);
KESTR_FIELD_AT(TPrepareStatusInfo, PreparedAmount, 264);
KESTR_FIELD_AT(TPrepareStatusInfo, WrittenCount, 272);
KESTR_FIELD_AT(TPrepareStatusInfo, Unused276, 276);
KESTR_FIELD_AT(TPrepareStatusInfo, WrittenAmount, 280);
KESTR_FIELD_AT(TPrepareStatusInfo, NonElectronicCount, 288);
KESTR_FIELD_AT(TPrepareStatusInfo, Unused292, 292);
KESTR_FIELD_AT(TPrepareStatusInfo, NonElectronicAmount, 296);
KESTR_FIELD_AT(TPrepareStatusInfo, SkippedCount, 304);
KESTR_FIELD_AT(TPrepareStatusInfo, Unused308, 308);
KESTR_FIELD_AT(TPrepareStatusInfo, SkippedAmount, 312);
static_assert(sizeof(TPrepareStatusInfo) == 320);

KESTR_FIELD_AT(TPrepareBuildFileNameRequest, Head, 0);
KESTR_FIELD_AT(TPrepareBuildFileNameRequest, Unused1028, 1028);
KESTR_FIELD_AT(TPrepareBuildFileNameRequest, RunDateTime, 1032);
KESTR_FIELD_AT(TPrepareBuildFileNameRequest, Lob, 1040);
KESTR_FIELD_AT(TPrepareBuildFileNameRequest, PayerID, 1044);
KESTR_FIELD_AT(TPrepareBuildFileNameRequest, ProposedFileName, 1054);
KESTR_FIELD_AT(TPrepareBuildFileNameRequest, ResultFileName, 1075);
static_assert(sizeof(TPrepareBuildFileNameRequest) == 1096);
static_assert(alignof(TPrepareClaimsRequest) == 1 && alignof(TPrepareStatusInfo) == 1 &&
              alignof(TPrepareBuildFileNameRequest) == 1);

}  // namespace common
