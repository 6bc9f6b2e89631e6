// The record handed to the claim print libraries for every single print
// call, laid out byte for byte on the library request head, as the prepare
// and import records are. The caller zeroes it before filling it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/prepare_records.h"

namespace common {

#pragma pack(push, 1)

struct TClaimPrintRequest {
  TLibraryRequestHead Head;
  ShortString<10> UserID;
  std::uint8_t Unused1039;
  Unaligned<double> RequestDateTime;  // days since 1899-12-30, time as the fraction
  ShortString<20> ProductVersion;
  std::uint8_t Unused1069[3];
  Unaligned<std::int32_t> ClaimNumber;
  std::uint8_t PrintCode;  // even: pre-printed forms, odd: complete image; 0/1 submission, 2/3 and 4/5 alternates
  ShortString<128> PrinterName;  // empty: the default printer
  ShortString<80> FontName;
  ShortString<255> AcrobatExePath;
  std::uint8_t Unused1543;
  Unaligned<std::int32_t> FontSize;
  std::uint8_t Preview;
  std::uint8_t Unused1549[3];
  Unaligned<std::int32_t> MarginTop;
  Unaligned<std::int32_t> MarginLeft;
  std::uint8_t PrintSignatureDate;
  std::uint8_t Unused1561[7];
  Unaligned<double> SignatureDate;  // date only
  std::uint8_t ShowDecimal;
  std::uint8_t DoubleLineCount;  // professional only
  std::uint8_t IncludePayerSource;
  std::uint8_t IncludePayerID;
  Unaligned<std::int32_t> FormVersion;
  Unaligned<std::int32_t> ClaimSequence;  // claims of the run x 32768 + position from 1
  std::uint8_t PrintLegacyProviderIDs;
  std::uint8_t Unused1589[3];
};

#pragma pack(pop)

// The export signatures of both print libraries.
using PrintClaimFunction = std::int32_t(TClaimPrintRequest* request);
using GetPrintStatusMessageFunction = const char*(std::int32_t code);

#define KESTR_PRINT_FIELD_AT(type, field, offset) \
  static_assert(offsetof(type, field) == (offset), #type "." #field)

KESTR_PRINT_FIELD_AT(TClaimPrintRequest, Head, 0);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, UserID, 1028);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, Unused1039, 1039);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, RequestDateTime, 1040);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, ProductVersion, 1048);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, Unused1069, 1069);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, ClaimNumber, 1072);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, PrintCode, 1076);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, PrinterName, 1077);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, FontName, 1206);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, AcrobatExePath, 1287);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, Unused1543, 1543);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, FontSize, 1544);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, Preview, 1548);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, Unused1549, 1549);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, MarginTop, 1552);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, MarginLeft, 1556);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, PrintSignatureDate, 1560);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, Unused1561, 1561);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, SignatureDate, 1568);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, ShowDecimal, 1576);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, DoubleLineCount, 1577);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, IncludePayerSource, 1578);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, IncludePayerID, 1579);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, FormVersion, 1580);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, ClaimSequence, 1584);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, PrintLegacyProviderIDs, 1588);
KESTR_PRINT_FIELD_AT(TClaimPrintRequest, Unused1589, 1589);
static_assert(sizeof(TClaimPrintRequest) == 1592);
static_assert(alignof(TClaimPrintRequest) == 1);

#undef KESTR_PRINT_FIELD_AT

}  // namespace common
