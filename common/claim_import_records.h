// The records that cross the boundary of the claim import libraries: the
// import request the caller fills and the run's outputs in it, and the
// progress record the library reports with. Laid out byte for byte on the
// library request head, as the prepare records are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/prepare_records.h"

namespace common {

#pragma pack(push, 1)

struct TClaimImportRequest {
  TLibraryRequestHead Head;
  Unaligned<std::int32_t> CenturyDatePivotYear;
  ShortString<10> UserID;
  std::uint8_t ImportMethod;  // 0 print image, 1 intermediate file, 2 EMC file
  std::uint8_t Unused1044[4];
  Unaligned<double> RunDateTime;  // days since 1899-12-30, time as the fraction
  ShortString<255> InputFileName;
  ShortString<20> ProcessTableName;
  ShortString<10> EmcVersion;
  Unaligned<std::int32_t> ImportedCount;
  std::uint8_t Unused1348[4];
  Unaligned<double> ImportedAmount;
  Unaligned<std::int32_t> RejectedCount;
  std::uint8_t Unused1364[4];
  Unaligned<double> RejectedAmount;
  Unaligned<std::int32_t> FirstClaimNumber;
  Unaligned<std::int32_t> LastClaimNumber;
};

// Amounts as Currency: the value x 10,000 in a 64-bit integer.
struct TClaimImportStatusInfo {
  ShortString<255> Message;
  Unaligned<std::int32_t> TotalClaims;
  Unaligned<std::int32_t> ImportedCount;
  Unaligned<std::int64_t> ImportedAmount;
  Unaligned<std::int32_t> RejectedCount;
  std::uint8_t Unused276[4];
  Unaligned<std::int64_t> RejectedAmount;
};

#pragma pack(pop)

// The caller's progress method: its object pointer first, the status record second.
using TClaimImportStatusCallback = void (*)(void* user, TClaimImportStatusInfo* status);
using ClaimImportStatusCallback = LibraryStatusCallback<TClaimImportStatusInfo>;

// The export signatures of both import libraries.
using ImportClaimsFunction = std::int32_t(TClaimImportRequest* request, TClaimImportStatusCallback callback,
                                          void* user);
using CancelImportClaimsFunction = std::int32_t();
using GetImportStatusMessageFunction = const char*(std::int32_t code);

#define KESTR_IMPORT_FIELD_AT(type, field, offset) \
  static_assert(offsetof(type, field) == (offset), #type "." #field)

KESTR_IMPORT_FIELD_AT(TClaimImportRequest, Head, 0);
KESTR_IMPORT_FIELD_AT(TClaimImportRequest, CenturyDatePivotYear, 1028);
KESTR_IMPORT_FIELD_AT(TClaimImportRequest, UserID, 1032);
KESTR_IMPORT_FIELD_AT(TClaimImportRequest, ImportMethod, 1043);
KESTR_IMPORT_FIELD_AT(TClaimImportRequest, Unused1044, 1044);
KESTR_IMPORT_FIELD_AT(TClaimImportRequest, RunDateTime, 1048);
KESTR_IMPORT_FIELD_AT(TClaimImportRequest, InputFileName, 1056);
KESTR_IMPORT_FIELD_AT(TClaimImportRequest, ProcessTableName, 1312);
KESTR_IMPORT_FIELD_AT(TClaimImportRequest, EmcVersion, 1333);
KESTR_IMPORT_FIELD_AT(TClaimImportRequest, ImportedCount, 1344);
KESTR_IMPORT_FIELD_AT(TClaimImportRequest, Unused1348, 1348);
KESTR_IMPORT_FIELD_AT(TClaimImportRequest, ImportedAmount, 1352);
KESTR_IMPORT_FIELD_AT(TClaimImportRequest, RejectedCount, 1360);
KESTR_IMPORT_FIELD_AT(TClaimImportRequest, Unused1364, 1364);
KESTR_IMPORT_FIELD_AT(TClaimImportRequest, RejectedAmount, 1368);
KESTR_IMPORT_FIELD_AT(TClaimImportRequest, FirstClaimNumber, 1376);
KESTR_IMPORT_FIELD_AT(TClaimImportRequest, LastClaimNumber, 1380);
static_assert(sizeof(TClaimImportRequest) == 1384);

KESTR_IMPORT_FIELD_AT(TClaimImportStatusInfo, Message, 0);
KESTR_IMPORT_FIELD_AT(TClaimImportStatusInfo, TotalClaims, 256);
KESTR_IMPORT_FIELD_AT(TClaimImportStatusInfo, ImportedCount, 260);
KESTR_IMPORT_FIELD_AT(TClaimImportStatusInfo, ImportedAmount, 264);
KESTR_IMPORT_FIELD_AT(TClaimImportStatusInfo, RejectedCount, 272);
KESTR_IMPORT_FIELD_AT(TClaimImportStatusInfo, Unused276, 276);
KESTR_IMPORT_FIELD_AT(TClaimImportStatusInfo, RejectedAmount, 280);
static_assert(sizeof(TClaimImportStatusInfo) == 288);
static_assert(alignof(TClaimImportRequest) == 1 && alignof(TClaimImportStatusInfo) == 1);

#undef KESTR_IMPORT_FIELD_AT

}  // namespace common
