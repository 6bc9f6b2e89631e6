// The records exchanged with the outside eligibility library RWTBXELG: the
// 270 batch request and its progress record, the quick service-type request
// and the Medicare HETS request. Each begins with the library request head
// and is laid out byte for byte as the callers fill it (packed, little-
// endian, short strings as a length byte and the characters).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/prepare_records.h"

namespace eligibility {

using common::ShortString;
using common::TLibraryRequestHead;
using common::Unaligned;

#pragma pack(push, 1)

// The head up to the program version, as the eligibility records carry it.
struct TEligibilityRequestHead {
  // Supplies ProgramDir, from which the binding takes the folder to load the library from, so it
  // must be filled before any call.
  TLibraryRequestHead Head;
  Unaligned<std::int32_t> CenturyDatePivotYear;
  // A short string takes one byte more than its capacity: 10 characters and the length byte make
  // 11, from 1032 up to 1043.
  ShortString<10> UserID;
  // Fills 1043 to 1047 so that the double after it starts at 1048, a multiple of 8. The number in
  // such a name is the field's byte offset in the whole record.
  std::uint8_t Unused1043[5];
  // For example, 1.5 is noon on 1899-12-31.
  Unaligned<double> RunDateTime;  // days since 1899-12-30, time as the fraction
  ShortString<20> ProductVersion;
};

// Goes to the library through a non-const pointer, so the library can write into the caller's own
// record. The record must therefore stay alive and in place until the call returns.
struct TEligibilityPrepareRequest {
  TEligibilityRequestHead Head;
  std::uint8_t Institutional;  // 1 institutional, 0 professional
  // Bridges 1078 and 1079, because the head ends at the odd size 1077 and the flag takes one byte;
  // the row count then starts at 1080, a multiple of 4.
  std::uint8_t Unused1078[2];
  Unaligned<std::int32_t> ProcessRowCount;
  ShortString<20> ProcessTableName;
  ShortString<255> RequestFileName;
  std::uint8_t TestSubmission;
  std::uint8_t IncludeErrors;
  ShortString<3> Lob;
  ShortString<9> PayerID;
  // PayerID ends at 1367 + 10 = 1377, and three bytes bring WrittenCount to 1380.
  std::uint8_t Unused1377[3];
  Unaligned<std::int32_t> WrittenCount;
  // These eight bytes separate the two counts, which are therefore not adjacent here as they are
  // in the status record.
  std::uint8_t Library1384[8];
  Unaligned<std::int32_t> SkippedCount;
  // Brings the record to its full size, 1396 + 60 = 1456; shortening it would hand the library a
  // smaller record than the agreed one.
  std::uint8_t Library1396[60];
};

// Reaches the progress method by pointer, after the user object. It has no request head, so its
// offsets start at 0 with the message.
struct TEligibilityPrepareStatus {
  ShortString<255> Message;
  Unaligned<std::int32_t> TotalRows;
  Unaligned<std::int32_t> WrittenCount;
  Unaligned<std::int32_t> SkippedCount;
};

// Shares its layout with the batch request up to offset 1080, where a request number stands in
// place of the row count.
struct TServiceTypeEligibilityRequest {
  TEligibilityRequestHead Head;
  std::uint8_t Institutional;
  std::uint8_t Unused1078[2];
  Unaligned<std::int32_t> RequestNumber;
  // Rounds the size up from 1084 to 1088, a multiple of 8.
  std::uint8_t Unused1084[4];
};

// Has no Institutional byte: the file name follows the head directly at 1077, so code written for
// the other two requests cannot read this one past the head.
struct TMedicareHETSPrepareRequest {
  TEligibilityRequestHead Head;
  ShortString<255> RequestFileName;
  std::uint8_t TestSubmission;
  ShortString<15> SubmitterID;
  ShortString<10> ProviderNPI;
  ShortString<2> ProviderType;  // "1P", "80" or "FA"
  std::uint8_t PsychiatricData;
  ShortString<60> SubscriberLastName;
  ShortString<35> SubscriberFirstName;
  ShortString<10> SubscriberNameSuffix;
  // One character still takes two bytes, the length at 1473 and the letter at 1474.
  ShortString<1> SubscriberGender;
  // Moves the birth date from 1475 to 1480, a multiple of 8.
  std::uint8_t Unused1475[5];
  Unaligned<double> SubscriberBirthDate;
  ShortString<50> SubscriberID;
  // SubscriberID ends at 1488 + 51 = 1539; five bytes bring the period's two doubles to 1544 and
  // 1552.
  std::uint8_t Unused1539[5];
  Unaligned<double> PeriodFrom;
  Unaligned<double> PeriodThru;
};

#pragma pack(pop)

// The progress method of the 270 run: its object first, the status second.
using TEligibilityPrepareStatusCallback = void (*)(void* user, TEligibilityPrepareStatus* status);
using EligibilityStatusCallback = common::LibraryStatusCallback<TEligibilityPrepareStatus>;

// The exports' signatures.
using PrepareEligibilityRequestFunction = std::int32_t(TEligibilityPrepareRequest*, TEligibilityPrepareStatusCallback,
                                                       void*);
using CancelPrepareEligibilityRequestFunction = void();
using GenerateServiceTypeEligibilityRequestFunction = std::int32_t(TServiceTypeEligibilityRequest*);
using PrepareMedicareHETSEligibilityRequestFunction = std::int32_t(TMedicareHETSPrepareRequest*);
using EligibilityStatusMessageFunction = const char*(std::int32_t);

// The prepare records' header may have defined it already, for its own checks.
#ifndef KESTR_FIELD_AT
#define KESTR_FIELD_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)
#define KESTR_ELIGIBILITY_FIELD_AT
#endif

// The checks from here on turn a moved, resized or inserted field into a build error, where
// otherwise both sides would silently read different bytes. A deliberate layout change has to be
// made on the library's side as well.
KESTR_FIELD_AT(TEligibilityRequestHead, Head, 0);
KESTR_FIELD_AT(TEligibilityRequestHead, CenturyDatePivotYear, 1028);
KESTR_FIELD_AT(TEligibilityRequestHead, UserID, 1032);
KESTR_FIELD_AT(TEligibilityRequestHead, Unused1043, 1043);
KESTR_FIELD_AT(TEligibilityRequestHead, RunDateTime, 1048);
KESTR_FIELD_AT(TEligibilityRequestHead, ProductVersion, 1056);
// 1028 + 4 + 11 + 5 + 8 + 21 = 1077. The size is odd because packing adds no tail, and the records
// that embed the head rely on that for their first own field.
static_assert(sizeof(TEligibilityRequestHead) == 1077);

KESTR_FIELD_AT(TEligibilityPrepareRequest, Head, 0);
KESTR_FIELD_AT(TEligibilityPrepareRequest, Institutional, 1077);
KESTR_FIELD_AT(TEligibilityPrepareRequest, Unused1078, 1078);
KESTR_FIELD_AT(TEligibilityPrepareRequest, ProcessRowCount, 1080);
KESTR_FIELD_AT(TEligibilityPrepareRequest, ProcessTableName, 1084);
KESTR_FIELD_AT(TEligibilityPrepareRequest, RequestFileName, 1105);
KESTR_FIELD_AT(TEligibilityPrepareRequest, TestSubmission, 1361);
KESTR_FIELD_AT(TEligibilityPrepareRequest, IncludeErrors, 1362);
KESTR_FIELD_AT(TEligibilityPrepareRequest, Lob, 1363);
KESTR_FIELD_AT(TEligibilityPrepareRequest, PayerID, 1367);
KESTR_FIELD_AT(TEligibilityPrepareRequest, Unused1377, 1377);
KESTR_FIELD_AT(TEligibilityPrepareRequest, WrittenCount, 1380);
KESTR_FIELD_AT(TEligibilityPrepareRequest, Library1384, 1384);
KESTR_FIELD_AT(TEligibilityPrepareRequest, SkippedCount, 1392);
KESTR_FIELD_AT(TEligibilityPrepareRequest, Library1396, 1396);
static_assert(sizeof(TEligibilityPrepareRequest) == 1456);

KESTR_FIELD_AT(TEligibilityPrepareStatus, Message, 0);
KESTR_FIELD_AT(TEligibilityPrepareStatus, TotalRows, 256);
KESTR_FIELD_AT(TEligibilityPrepareStatus, WrittenCount, 260);
KESTR_FIELD_AT(TEligibilityPrepareStatus, SkippedCount, 264);
// 256 bytes of message and three counts of 4 bytes each give 268.
static_assert(sizeof(TEligibilityPrepareStatus) == 268);

KESTR_FIELD_AT(TServiceTypeEligibilityRequest, Head, 0);
KESTR_FIELD_AT(TServiceTypeEligibilityRequest, Institutional, 1077);
KESTR_FIELD_AT(TServiceTypeEligibilityRequest, Unused1078, 1078);
KESTR_FIELD_AT(TServiceTypeEligibilityRequest, RequestNumber, 1080);
KESTR_FIELD_AT(TServiceTypeEligibilityRequest, Unused1084, 1084);
static_assert(sizeof(TServiceTypeEligibilityRequest) == 1088);

KESTR_FIELD_AT(TMedicareHETSPrepareRequest, Head, 0);
KESTR_FIELD_AT(TMedicareHETSPrepareRequest, RequestFileName, 1077);
KESTR_FIELD_AT(TMedicareHETSPrepareRequest, TestSubmission, 1333);
KESTR_FIELD_AT(TMedicareHETSPrepareRequest, SubmitterID, 1334);
KESTR_FIELD_AT(TMedicareHETSPrepareRequest, ProviderNPI, 1350);
KESTR_FIELD_AT(TMedicareHETSPrepareRequest, ProviderType, 1361);
KESTR_FIELD_AT(TMedicareHETSPrepareRequest, PsychiatricData, 1364);
KESTR_FIELD_AT(TMedicareHETSPrepareRequest, SubscriberLastName, 1365);
KESTR_FIELD_AT(TMedicareHETSPrepareRequest, SubscriberFirstName, 1426);
KESTR_FIELD_AT(TMedicareHETSPrepareRequest, SubscriberNameSuffix, 1462);
KESTR_FIELD_AT(TMedicareHETSPrepareRequest, SubscriberGender, 1473);
KESTR_FIELD_AT(TMedicareHETSPrepareRequest, Unused1475, 1475);
KESTR_FIELD_AT(TMedicareHETSPrepareRequest, SubscriberBirthDate, 1480);
KESTR_FIELD_AT(TMedicareHETSPrepareRequest, SubscriberID, 1488);
KESTR_FIELD_AT(TMedicareHETSPrepareRequest, Unused1539, 1539);
KESTR_FIELD_AT(TMedicareHETSPrepareRequest, PeriodFrom, 1544);
KESTR_FIELD_AT(TMedicareHETSPrepareRequest, PeriodThru, 1552);
static_assert(sizeof(TMedicareHETSPrepareRequest) == 1560);

// With an alignment of 1 the compiler adds no padding inside or after a record, and a record may
// start at any address. Code that takes a plain int or double pointer to a field must not assume
// natural alignment, which is why the numbers are wrapped in Unaligned.
static_assert(alignof(TEligibilityPrepareRequest) == 1 && alignof(TEligibilityPrepareStatus) == 1 &&
              alignof(TServiceTypeEligibilityRequest) == 1 && alignof(TMedicareHETSPrepareRequest) == 1);

#ifdef KESTR_ELIGIBILITY_FIELD_AT
#undef KESTR_FIELD_AT
#undef KESTR_ELIGIBILITY_FIELD_AT
#endif

}  // namespace eligibility
