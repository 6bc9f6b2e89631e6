// The records the roster billing library exchanges with the program, byte
// for byte as the caller lays them out (packed, little-endian, texts as a
// length byte and the characters). Numbers are held as bytes, so a record
// at any address is read and written safely.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/prepare_records.h"

namespace roster {

using common::ShortString;
using common::Unaligned;

#pragma pack(push, 1)

// Sizes the Entries arrays below and also caps ParseRosterCodeOverride. Another value changes the
// record sizes callers rely on and trips the size checks further down.
inline constexpr int kRosterListEntries = 40;

// In this and the following records the number in an Unused name is that gap's own offset. With
// packing on, the compiler adds no padding, so these bytes must be spelled out: here three of them
// bring MaxLinesPerRoster to offset 260.
struct TRosterInfoRequest {
  ShortString<255> DataDir;
  std::uint8_t AutoGeneratePCN;
  std::uint8_t Unused257[3];
  Unaligned<std::int32_t> MaxLinesPerRoster;
  std::uint8_t AllowNonMedicare;
  std::uint8_t Unused265[3];
};

// Texts only, so no gaps are needed: a ShortString takes one byte more than its capacity, and the
// fields before Entries add up to 256 + 10 + 4 + 16 + 3 + 2 = 291.
struct TRosterHCPCSRequest {
  ShortString<255> DataDir;
  ShortString<9> PayerID;
  ShortString<3> Lob;
  ShortString<15> ProviderID;
  ShortString<2> PlaceOfService;
  ShortString<1> RosterType;
  ShortString<128> Entries[kRosterListEntries];
};

struct TRosterDiagnosisRequest {
  ShortString<255> DataDir;
  ShortString<255> InstallDir;
  ShortString<9> PayerID;
  ShortString<3> Lob;
  ShortString<15> ProviderID;
  ShortString<2> PlaceOfService;
  // The texts end at 545; seven bytes move the double to 552, a multiple of 8.
  std::uint8_t Unused545[7];
  Unaligned<double> ServiceDate;
  ShortString<1> RosterType;
  std::uint8_t LineDiagnosisRequired;
  ShortString<128> Entries[kRosterListEntries];
  // Fills the record from 5,723 up to 5,728 bytes, again a multiple of 8, so records laid end to
  // end keep the same field positions.
  std::uint8_t Unused5723[5];
};

// Carries the four inputs of RosterPatientControlNumber, namely line, roster, provider and service
// date, and has room for its result.
struct TRosterPCNRequest {
  Unaligned<std::int32_t> LineNumber;
  Unaligned<std::int32_t> RosterNumber;
  ShortString<9> PayerID;
  ShortString<3> Lob;
  ShortString<15> ProviderID;
  ShortString<2> PlaceOfService;
  std::uint8_t Unused41[7];
  Unaligned<double> ServiceDate;
  ShortString<1> RosterType;
  // Holds 20 characters, the length at which RosterPatientControlNumber cuts its result.
  ShortString<20> PatientControlNumber;
  std::uint8_t Unused79;
};

struct TRosterClaimsRequest {
  // The head must stay 1,028 bytes long, since the pivot year is checked to start right behind it;
  // a change to the shared head type shows up in the checks below.
  common::TLibraryRequestHead Head;
  Unaligned<std::int32_t> CenturyDatePivotYear;
  ShortString<10> UserID;
  std::uint8_t Unused1043[5];
  Unaligned<double> RunDateTime;
  Unaligned<std::int32_t> RosterNumber;
  Unaligned<std::int32_t> RosterTableHandle;
  Unaligned<std::int32_t> ClaimsGenerated;
  std::uint8_t Unused1068[4];
  // A double, unlike the scaled integer amounts of TRosterStatusInfo: convert between the two,
  // never copy the bytes.
  Unaligned<double> AmountGenerated;
  Unaligned<std::int32_t> LinesRejected;
  std::uint8_t Unused1084[4];
  Unaligned<double> AmountRejected;
};

// Amounts as Currency: the value x 10,000 in a 64-bit integer.
struct TRosterStatusInfo {
  ShortString<255> Message;
  Unaligned<std::int32_t> LinesFound;
  Unaligned<std::int32_t> ClaimsGenerated;
  // An amount of 12.34 is held as 123,400.
  Unaligned<std::int64_t> AmountGenerated;
  Unaligned<std::int32_t> LinesRejected;
  std::uint8_t Unused276[4];
  Unaligned<std::int64_t> AmountRejected;
};

#pragma pack(pop)

using RosterStatusCallback = common::LibraryStatusCallback<TRosterStatusInfo>;
using TRosterStatusCallback = void (*)(void* user, TRosterStatusInfo* status);

// Fails the build with the text "type.field" when a field has moved, so a layout slip is caught
// before a caller's record is misread.
#define KESTR_ROSTER_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)

KESTR_ROSTER_AT(TRosterInfoRequest, DataDir, 0);
KESTR_ROSTER_AT(TRosterInfoRequest, AutoGeneratePCN, 256);
KESTR_ROSTER_AT(TRosterInfoRequest, MaxLinesPerRoster, 260);
KESTR_ROSTER_AT(TRosterInfoRequest, AllowNonMedicare, 264);
static_assert(sizeof(TRosterInfoRequest) == 268);

KESTR_ROSTER_AT(TRosterHCPCSRequest, DataDir, 0);
KESTR_ROSTER_AT(TRosterHCPCSRequest, PayerID, 256);
KESTR_ROSTER_AT(TRosterHCPCSRequest, Lob, 266);
KESTR_ROSTER_AT(TRosterHCPCSRequest, ProviderID, 270);
KESTR_ROSTER_AT(TRosterHCPCSRequest, PlaceOfService, 286);
KESTR_ROSTER_AT(TRosterHCPCSRequest, RosterType, 289);
KESTR_ROSTER_AT(TRosterHCPCSRequest, Entries, 291);
// The length byte plus 128 characters. Forty of these make 5,160 bytes, which after the 291 bytes
// of leading fields gives the 5,451 checked next.
static_assert(sizeof(ShortString<128>) == 129);
static_assert(sizeof(TRosterHCPCSRequest) == 5451);

KESTR_ROSTER_AT(TRosterDiagnosisRequest, DataDir, 0);
KESTR_ROSTER_AT(TRosterDiagnosisRequest, InstallDir, 256);
KESTR_ROSTER_AT(TRosterDiagnosisRequest, PayerID, 512);
KESTR_ROSTER_AT(TRosterDiagnosisRequest, Lob, 522);
KESTR_ROSTER_AT(TRosterDiagnosisRequest, ProviderID, 526);
KESTR_ROSTER_AT(TRosterDiagnosisRequest, PlaceOfService, 542);
KESTR_ROSTER_AT(TRosterDiagnosisRequest, ServiceDate, 552);
KESTR_ROSTER_AT(TRosterDiagnosisRequest, RosterType, 560);
KESTR_ROSTER_AT(TRosterDiagnosisRequest, LineDiagnosisRequired, 562);
KESTR_ROSTER_AT(TRosterDiagnosisRequest, Entries, 563);
// Checking the filler pins the end of Entries: 563 + 5,160 = 5,723.
KESTR_ROSTER_AT(TRosterDiagnosisRequest, Unused5723, 5723);
static_assert(sizeof(TRosterDiagnosisRequest) == 5728);

KESTR_ROSTER_AT(TRosterPCNRequest, LineNumber, 0);
KESTR_ROSTER_AT(TRosterPCNRequest, RosterNumber, 4);
KESTR_ROSTER_AT(TRosterPCNRequest, PayerID, 8);
KESTR_ROSTER_AT(TRosterPCNRequest, Lob, 18);
KESTR_ROSTER_AT(TRosterPCNRequest, ProviderID, 22);
KESTR_ROSTER_AT(TRosterPCNRequest, PlaceOfService, 38);
KESTR_ROSTER_AT(TRosterPCNRequest, ServiceDate, 48);
KESTR_ROSTER_AT(TRosterPCNRequest, RosterType, 56);
KESTR_ROSTER_AT(TRosterPCNRequest, PatientControlNumber, 58);
static_assert(sizeof(TRosterPCNRequest) == 80);

KESTR_ROSTER_AT(TRosterClaimsRequest, Head, 0);
KESTR_ROSTER_AT(TRosterClaimsRequest, CenturyDatePivotYear, 1028);
KESTR_ROSTER_AT(TRosterClaimsRequest, UserID, 1032);
KESTR_ROSTER_AT(TRosterClaimsRequest, RunDateTime, 1048);
KESTR_ROSTER_AT(TRosterClaimsRequest, RosterNumber, 1056);
KESTR_ROSTER_AT(TRosterClaimsRequest, RosterTableHandle, 1060);
KESTR_ROSTER_AT(TRosterClaimsRequest, ClaimsGenerated, 1064);
KESTR_ROSTER_AT(TRosterClaimsRequest, AmountGenerated, 1072);
KESTR_ROSTER_AT(TRosterClaimsRequest, LinesRejected, 1080);
KESTR_ROSTER_AT(TRosterClaimsRequest, AmountRejected, 1088);
static_assert(sizeof(TRosterClaimsRequest) == 1096);

KESTR_ROSTER_AT(TRosterStatusInfo, Message, 0);
KESTR_ROSTER_AT(TRosterStatusInfo, LinesFound, 256);
KESTR_ROSTER_AT(TRosterStatusInfo, ClaimsGenerated, 260);
KESTR_ROSTER_AT(TRosterStatusInfo, AmountGenerated, 264);
KESTR_ROSTER_AT(TRosterStatusInfo, LinesRejected, 272);
KESTR_ROSTER_AT(TRosterStatusInfo, AmountRejected, 280);
static_assert(sizeof(TRosterStatusInfo) == 288);

// A caller's buffer may start at any address; an alignment above 1 would let the compiler assume
// more than that.
static_assert(alignof(TRosterClaimsRequest) == 1 && alignof(TRosterStatusInfo) == 1 &&
              alignof(TRosterDiagnosisRequest) == 1 && alignof(TRosterPCNRequest) == 1);

#undef KESTR_ROSTER_AT

}  // namespace roster
