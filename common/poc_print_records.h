// The record handed to the institutional print library's plan of care
// export, one call per plan of care, laid out byte for byte on the library
// request head as the claim print request is. The caller zeroes it before
// filling it and changes only the number from one document to the next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/claim_print_records.h"
#include "common/prepare_records.h"

namespace common {

#pragma pack(push, 1)

struct TPocPrintRequest {
  TLibraryRequestHead Head;
  ShortString<10> UserID;
  std::uint8_t Unused1039;
  Unaligned<double> RequestDateTime;  // days since 1899-12-30, time as the fraction
  ShortString<20> ProductVersion;
  std::uint8_t FormsToPrint;  // kPocForm485Only, kPocForm486Only, kPocFormsBoth
  std::uint8_t Unused1070[2];
  Unaligned<std::int32_t> PocNumber;
  std::uint8_t PrintMethod;  // always 1: the complete form image
  ShortString<128> PrinterName;  // empty: the default printer
  ShortString<80> FontName;
  ShortString<255> AcrobatExePath;
  std::uint8_t Unused1543;
  Unaligned<std::int32_t> FontSize;
  std::uint8_t Preview;  // 1 shows the document, 0 prints it
  std::uint8_t Unused1549[3];
  Unaligned<std::int32_t> MarginTop;
  Unaligned<std::int32_t> MarginLeft;
};

#pragma pack(pop)

inline constexpr std::uint8_t kPocForm485Only = 0;
inline constexpr std::uint8_t kPocForm486Only = 1;
inline constexpr std::uint8_t kPocFormsBoth = 2;

// The plan of care export; the status message export is the claim one's.
using PrintUB92ExtAttachmentFunction = std::int32_t(TPocPrintRequest* request);

#define KESTR_POC_FIELD_AT(field, offset) \
  static_assert(offsetof(TPocPrintRequest, field) == (offset), "TPocPrintRequest." #field)

KESTR_POC_FIELD_AT(Head, 0);
KESTR_POC_FIELD_AT(Head.DataDir, 0);
KESTR_POC_FIELD_AT(Head.ProgramDir, 256);
KESTR_POC_FIELD_AT(Head.ServerDir, 512);
KESTR_POC_FIELD_AT(Head.InstallDir, 768);
KESTR_POC_FIELD_AT(Head.CodeBaseHandle, 1024);
KESTR_POC_FIELD_AT(UserID, 1028);
KESTR_POC_FIELD_AT(Unused1039, 1039);
KESTR_POC_FIELD_AT(RequestDateTime, 1040);
KESTR_POC_FIELD_AT(ProductVersion, 1048);
KESTR_POC_FIELD_AT(FormsToPrint, 1069);
KESTR_POC_FIELD_AT(Unused1070, 1070);
KESTR_POC_FIELD_AT(PocNumber, 1072);
KESTR_POC_FIELD_AT(PrintMethod, 1076);
KESTR_POC_FIELD_AT(PrinterName, 1077);
KESTR_POC_FIELD_AT(FontName, 1206);
KESTR_POC_FIELD_AT(AcrobatExePath, 1287);
KESTR_POC_FIELD_AT(Unused1543, 1543);
KESTR_POC_FIELD_AT(FontSize, 1544);
KESTR_POC_FIELD_AT(Preview, 1548);
KESTR_POC_FIELD_AT(Unused1549, 1549);
KESTR_POC_FIELD_AT(MarginTop, 1552);
KESTR_POC_FIELD_AT(MarginLeft, 1556);
static_assert(sizeof(TPocPrintRequest) == 1560);
static_assert(alignof(TPocPrintRequest) == 1);

#undef KESTR_POC_FIELD_AT

}  // namespace common
