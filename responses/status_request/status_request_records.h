// The two records exchanged with the claim status request libraries
// (RWTBCREQ / RWTBSREQ): the request, which the run's dialog fills, the
// build completes and the library answers in, and the progress record the
// library hands to the caller's progress method. Packed, little-endian,
// laid out byte for byte as the libraries read them.
#pragma once

#include <cstdint>

#include "common/prepare_records.h"

namespace responses::status_request {

#pragma pack(push, 1)

// Amounts are doubles in dollars.
struct TClaimStatusPrepareRequest {
  common::TLibraryRequestHead Head;  // DataFolder, ProgramFolder, ServerFolder, InstallFolder, CodeBaseHandle
  common::Unaligned<std::int32_t> CenturyPivotYear;
  common::ShortString<10> UserId;
  std::uint8_t Reserved1043[5];
  common::Unaligned<double> RunStart;  // days since 1899-12-30, time as the fraction
  common::ShortString<20> ProductVersion;
  std::uint8_t Reserved1077[3];
  common::Unaligned<std::int32_t> RowCount;
  common::ShortString<20> ProcessTableName;
  common::ShortString<255> RequestFileName;  // a plain file name in the server folder
  std::uint8_t TestSubmission;
  common::ShortString<3> LobFilter;
  common::ShortString<9> PayerFilter;
  common::Unaligned<std::int32_t> RequestedCount;
  std::uint8_t Reserved1380[4];
  common::Unaligned<double> RequestedAmount;
  common::Unaligned<std::int32_t> SkippedCount;
  std::uint8_t Reserved1396[4];
  common::Unaligned<double> SkippedAmount;
};

struct TClaimStatusPrepareStatus {
  common::ShortString<255> StatusMessage;
  common::Unaligned<std::int32_t> StatusTotal;
  common::Unaligned<std::int32_t> RequestedCount;
  std::uint8_t Reserved264[8];
  common::Unaligned<std::int32_t> SkippedCount;
  std::uint8_t Reserved276[12];
};

#pragma pack(pop)

// The caller's progress method as it travels into the library.
using ClaimStatusCallback = common::LibraryStatusCallback<TClaimStatusPrepareStatus>;
using TClaimStatusPrepareCallback = void (*)(void* user, TClaimStatusPrepareStatus* status);

// The exports: prepare (request, progress code, progress object) -> result;
// cancel; the text of a result code.
using TPrepareClaimStatusRequestExport = std::int32_t (*)(TClaimStatusPrepareRequest*, TClaimStatusPrepareCallback,
                                                          void*);
using TCancelPrepareClaimStatusRequestExport = void (*)();
using TGetPrepareStatusRequestStatusMessageExport = const char* (*)(std::int32_t);

KESTR_FIELD_AT(TClaimStatusPrepareRequest, Head, 0);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, Head.DataDir, 0);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, Head.ProgramDir, 256);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, Head.ServerDir, 512);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, Head.InstallDir, 768);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, Head.CodeBaseHandle, 1024);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, CenturyPivotYear, 1028);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, UserId, 1032);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, Reserved1043, 1043);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, RunStart, 1048);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, ProductVersion, 1056);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, Reserved1077, 1077);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, RowCount, 1080);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, ProcessTableName, 1084);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, RequestFileName, 1105);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, TestSubmission, 1361);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, LobFilter, 1362);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, PayerFilter, 1366);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, RequestedCount, 1376);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, Reserved1380, 1380);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, RequestedAmount, 1384);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, SkippedCount, 1392);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, Reserved1396, 1396);
KESTR_FIELD_AT(TClaimStatusPrepareRequest, SkippedAmount, 1400);
static_assert(sizeof(TClaimStatusPrepareRequest) == 1408);

KESTR_FIELD_AT(TClaimStatusPrepareStatus, StatusMessage, 0);
KESTR_FIELD_AT(TClaimStatusPrepareStatus, StatusTotal, 256);
KESTR_FIELD_AT(TClaimStatusPrepareStatus, RequestedCount, 260);
KESTR_FIELD_AT(TClaimStatusPrepareStatus, Reserved264, 264);
KESTR_FIELD_AT(TClaimStatusPrepareStatus, SkippedCount, 272);
KESTR_FIELD_AT(TClaimStatusPrepareStatus, Reserved276, 276);
static_assert(sizeof(TClaimStatusPrepareStatus) == 288);
static_assert(alignof(TClaimStatusPrepareRequest) == 1 && alignof(TClaimStatusPrepareStatus) == 1);

}  // namespace responses::status_request
