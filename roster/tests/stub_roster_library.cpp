// A stand-in roster library for the binding's tests; the variant is chosen
// at compile time.
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "libs/roster/roster_records.h"

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
void entry(roster::ShortString<128>& e, const char* text) { e.Set(text); }
}  // namespace

STUB_EXPORT std::int32_t Retrieve1500RosterInfo(roster::TRosterInfoRequest* r) {
  r->AutoGeneratePCN = 0;
  r->MaxLinesPerRoster = 3;
  r->AllowNonMedicare = 1;
  return 0;
}

// Payer "FAIL" is refused; otherwise two codes, an entry of blanks, and one
// more that must never be read.
STUB_EXPORT std::int32_t Retrieve1500RosterHCPCS(roster::TRosterHCPCSRequest* r) {
  if (r->PayerID.Get() == "FAIL") {
    entry(r->Entries[0], "90658 - refused answer");
    return 1;
  }
  entry(r->Entries[0], " 90658 - Influenza virus vaccine ");
  entry(r->Entries[1], "G0008 - Administration");
  entry(r->Entries[2], "   ");
  entry(r->Entries[3], "90732 - Pneumococcal vaccine");
  return 0;
}

#ifndef STUB_NODIAG
STUB_EXPORT std::int32_t Retrieve1500RosterDiagnosis(roster::TRosterDiagnosisRequest* r) {
  r->LineDiagnosisRequired = 1;
  entry(r->Entries[0], "V04.81 Influenza");
  entry(r->Entries[1], "Z23 Encounter for immunization");
  return r->RosterType.Get() == "X" ? 2 : 0;
}
#endif

// Echoes what the program sent, so a test sees the request's fields.
STUB_EXPORT std::int32_t Generate1500RosterPCN(roster::TRosterPCNRequest* r) {
  const std::string pcn = r->PayerID.Get() + "|" + r->Lob.Get() + "|" + r->ProviderID.Get() + "|" +
                          r->PlaceOfService.Get() + "|" + r->RosterType.Get();
  r->PatientControlNumber.Set(pcn);
  return r->LineNumber == 2 ? 5 : 0;
}

#ifndef STUB_NOCLAIMS
STUB_EXPORT std::int32_t Generate1500RosterClaims(roster::TRosterClaimsRequest*, void*, void*) {
#if defined(STUB_RESULT2)
  return 2;  // the reversal of the failed run failed too
#elif defined(STUB_RESULT4)
  return 4;
#elif defined(STUB_THROWS)
  throw std::runtime_error("inside the roster library");
#else
  return 6;
#endif
}
#endif

#ifndef STUB_NOMESSAGE
STUB_EXPORT const char* GetRosterStatusMessage(std::int32_t code) {
  return code == 2 ? "reversal failed" : code == 4 ? "late failure" : "stub message";
}
#endif
