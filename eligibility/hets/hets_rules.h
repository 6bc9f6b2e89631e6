// The plain rules of a HETS inquiry: the month shift and request period,
// the subscriber name and identifier checks, the entry's validation, and
// the text form of the preferred HETS providers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/delphi/date_time.h"

namespace eligibility::hets {

using platform::delphi::TDateTime;

// d shifted by months: a day missing in the target month becomes its last
// day going forwards and the first day of the month after going backwards.
// 0 when the result cannot be a date (or d is none).
TDateTime ShiftDateByMonths(TDateTime d, int months);

// First a letter A-Z, then letters, blanks, apostrophes, hyphens and full
// stops; empty passes. Applied to the text as typed.
bool IsValidHETSSubscriberName(std::string_view text);
// Digits and A-Z only; empty passes.
bool IsValidHETSSubscriberID(std::string_view text);

enum class PeriodChoice { All, Current, Specific };

// The period window HETS accepts around today: -12 / +4 months.
struct PeriodWindow {
  TDateTime from = 0, thru = 0;  // 0 when the shift failed
};
PeriodWindow HETSPeriodWindow(TDateTime today);

// The period sent for a choice. A specific period is clamped to the window;
// one that lies wholly outside it is refused (ok false).
struct RequestPeriod {
  bool ok = true;
  TDateTime from = 0, thru = 0;
};
RequestPeriod BuildRequestPeriod(PeriodChoice choice, TDateTime from, TDateTime thru, TDateTime today);
// The refusal of a period outside the window, naming the window.
std::string PeriodOutsideWindowText(const PeriodWindow& window);

// How a previous request's period shows again on a resubmit.
PeriodChoice RecognisePeriod(TDateTime from, TDateTime thru, TDateTime today);

// The controls of the entry form that a rule can send the focus to.
enum class HETSControl { None, Provider, LastName, FirstName, NameSuffix, Gender, BirthDate, SubscriberID, FromDate,
                         ThruDate, Submit };

// What the entry form holds, as validation reads it.
struct HETSEntryValues {
  bool providerSelected = false;
  int providerCount = 0;
  std::string lastName, firstName, nameSuffix, subscriberID;  // as typed
  TDateTime birthDate = 0;
  PeriodChoice period = PeriodChoice::All;
  TDateTime from = 0, thru = 0;  // 0 for an incomplete or invalid date
};

struct HETSValidation {
  bool ok = true;
  std::string message;
  HETSControl focus = HETSControl::None;
};
// The first rule the entries break, in the form's order.
HETSValidation ValidateMedicareHETSRequest(const HETSEntryValues& values);

// One preferred HETS provider.
struct TPreferredProviderInfo {
  std::string NPI;
  std::string ProviderType;  // "1P", "80" or "FA"
  bool PsychiatricData = false;
};
using PreferredProviderList = std::vector<TPreferredProviderInfo>;

// Entries "NPI,TYPE,Y|"; upper-cased, parts trimmed, an entry without NPI
// or known type dropped. Appends to items.
void ParsePreferredHETSProviders(std::string_view text, PreferredProviderList& items);
PreferredProviderList ParsePreferredHETSProviders(std::string_view text);
std::string FormatPreferredHETSProviders(const PreferredProviderList& items);

// "Type = Provider", "Type = Hospital", "Type = Facility" (empty otherwise).
std::string ProviderTypeText(std::string_view type);
std::string PsychiatricText(bool psychiatric);  // "Psychiatric = Yes" / "No"

}  // namespace eligibility::hets
