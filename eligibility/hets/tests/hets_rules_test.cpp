// The HETS inquiry's pure rules as tables: the month shift, the name and
// identifier checks, the eleven validation rules, the request period and
// the preferred provider text.
#include "eligibility/hets/hets_rules.h"

#include <gtest/gtest.h>

#include <functional>

namespace eligibility::hets {
namespace {

using platform::delphi::EncodeDate;

// The shift keeps the day of the month where it exists. Where it doesn't, a forward shift stops at
// the month's last day and a backward shift moves to the first of the following month: 10/31/2023
// plus 4 gives 02/29/2024, while 03/31/2024 minus 1 would be 02/31 and gives 03/01/2024.
TEST(HetsShiftDateByMonths, ShortMonthsAndYearCarries) {
  struct Case {
    int y, m, d, months, ey, em, ed;
  } cases[] = {
      {2023, 10, 31, 4, 2024, 2, 29},   // forwards: the last day of a leap February
      {2022, 10, 31, 4, 2023, 2, 28},
      {2024, 2, 29, -12, 2023, 3, 1},   // backwards: the first day of the month after
      {2023, 1, 31, 1, 2023, 2, 28},
      {2023, 12, 15, 1, 2024, 1, 15},   // December + 1
      {2024, 3, 15, -15, 2022, 12, 15}, // back across two years
      {2024, 3, 31, -1, 2024, 3, 1},
      {2023, 12, 31, -12, 2022, 12, 31},
      {2025, 6, 15, 0, 2025, 6, 15},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShiftDateByMonths(EncodeDate(c.y, c.m, c.d), c.months), EncodeDate(c.ey, c.em, c.ed))
        << c.y << "-" << c.m << "-" << c.d << " " << c.months;
  // 0 stands for no date and stays 0 instead of being shifted as a real day.
  EXPECT_EQ(ShiftDateByMonths(0, 4), 0);
  // The result would fall in the year 10000, past the last year a date can hold, so 0 comes back
  // instead of an error.
  EXPECT_EQ(ShiftDateByMonths(EncodeDate(9999, 12, 1), 1), 0);
}

// Each text goes through both checks. A name may hold upper-case letters, with spaces,
// apostrophes, hyphens and periods after the first character; an identifier takes upper-case
// letters and digits. Empty text passes both, because whether a field is required is decided in
// ValidateMedicareHETSRequest.
TEST(HetsSubscriberRules, NameAndIdentifier) {
  struct Case {
    const char* text;
    bool name, id;
  } cases[] = {
      {"O'NEIL-SMITH JR.", true, false},
      {"SMITH", true, true},
      {"", true, true},
      {"SMITH2", false, true},
      {" SMITH", false, false},
      {"'NEIL", false, false},
      {"-SMITH", false, false},
      {"smith", false, false},
      {"1EG4TE5MK73", false, true},
      {"1EG4-TE5", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidHETSSubscriberName(c.text), c.name) << c.text;
    EXPECT_EQ(IsValidHETSSubscriberID(c.text), c.id) << c.text;
  }
}

// Each case spoils a valid set of values in one respect and expects that rule's message and focus.
// The rules run in a fixed order and stop at the first failure, so an incorrect order would show
// up as another rule's message.
TEST(HetsValidation, EachRuleFailsFirstWithItsFocus) {
  HETSEntryValues good;
  good.providerSelected = true;
  good.providerCount = 1;
  good.lastName = "SMITH";
  good.firstName = "JOHN";
  good.subscriberID = "1EG4TE5MK73";
  // If the starting values were not valid, each case below could fail for a reason of its own, so
  // the test stops here.
  ASSERT_TRUE(ValidateMedicareHETSRequest(good).ok);

  const TDateTime d1 = EncodeDate(2025, 1, 1), d2 = EncodeDate(2025, 2, 1);
  struct Case {
    std::function<void(HETSEntryValues&)> change;
    const char* message;
    HETSControl focus;
  } cases[] = {
      {[](auto& v) { v.providerSelected = false; },
       "You must select a provider from the dropdown list.", HETSControl::Provider},
      {[](auto& v) { v.providerSelected = false; v.providerCount = 0; },
       "You must select a provider from the dropdown list. Click the 'Maintain' button to add provider NPIs.",
       HETSControl::Provider},
      {[](auto& v) { v.lastName = "  "; }, "You must specify the subscriber's last name.", HETSControl::LastName},
      {[](auto& v) { v.lastName = " SMITH"; }, "The subscriber's last name contains invalid characters.",
       HETSControl::LastName},
      {[](auto& v) { v.firstName = ""; }, "You must specify the subscriber's first name and/or birthdate.",
       HETSControl::FirstName},
      {[](auto& v) { v.firstName = "JO3"; }, "The subscriber's first name contains invalid characters.",
       HETSControl::FirstName},
      {[](auto& v) { v.nameSuffix = "3RD"; }, "The subscriber's name suffix contains invalid characters.",
       HETSControl::NameSuffix},
      {[](auto& v) { v.subscriberID = " "; },
       "You must specify the subscriber's Medicare identification number (HICN).", HETSControl::SubscriberID},
      {[](auto& v) { v.subscriberID = "1EG4-TE5"; },
       "The subscriber's Medicare identification number (HICN) contains invalid characters.",
       HETSControl::SubscriberID},
      {[](auto& v) { v.period = PeriodChoice::Specific; },
       "You must specify the eligibility period From Date and Thru Date.", HETSControl::FromDate},
      {[&](auto& v) { v.period = PeriodChoice::Specific; v.from = d1; },
       "You must specify an eligibility period Thru Date greater than or equal to the From Date.",
       HETSControl::FromDate},
      {[&](auto& v) { v.period = PeriodChoice::Specific; v.thru = d1; },
       "You must specify an eligibility period From Date less than or equal to the Thru Date.", HETSControl::FromDate},
      {[&](auto& v) { v.period = PeriodChoice::Specific; v.from = d2; v.thru = d1; },
       "You must specify an eligibility period From Date less than or equal to the Thru Date.", HETSControl::FromDate},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one change from leaking into the next. Blank text such as "
    // " counts as missing, while " SMITH" is present but invalid: spaces are ignored when looking
    // for a value, not when checking its characters.
    HETSEntryValues v = good;
    c.change(v);
    const HETSValidation r = ValidateMedicareHETSRequest(v);
    EXPECT_FALSE(r.ok) << c.message;
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.focus, c.focus) << c.message;
  }
  // Rule 4 wants the first name or the birth date, not both.
  HETSEntryValues dobOnly = good;
  // With the first name gone, the birth date alone has to satisfy the rule.
  dobOnly.firstName.clear();
  dobOnly.birthDate = EncodeDate(1940, 5, 1);
  EXPECT_TRUE(ValidateMedicareHETSRequest(dobOnly).ok);
  // The other period choices ignore the dates.
  HETSEntryValues all = good;
  // From lies after Thru here, which would be refused under Specific.
  all.from = d2;
  all.thru = d1;
  EXPECT_TRUE(ValidateMedicareHETSRequest(all).ok);
}

// A specific period is cut to the window at each end separately, and one with no day inside the
// window is refused. Current sends 0 for both dates, even when dates were entered.
TEST(HetsRequestPeriod, AllCurrentSpecificAndOutsideTheWindow) {
  const TDateTime today = EncodeDate(2025, 6, 15);
  // The window for 06/15/2025, 12 months back and 4 months ahead. Both ends belong to it: a period
  // of just 06/15/2024 is accepted, while one ending 06/14/2024 or starting 10/16/2025 is refused.
  const TDateTime lo = EncodeDate(2024, 6, 15), hi = EncodeDate(2025, 10, 15);
  struct Case {
    PeriodChoice choice;
    TDateTime from, thru;
    bool ok;
    TDateTime efrom, ethru;
  } cases[] = {
      {PeriodChoice::All, 0, 0, true, lo, hi},
      {PeriodChoice::Current, EncodeDate(2025, 1, 1), EncodeDate(2025, 2, 1), true, 0, 0},
      // Three years back to a year ahead is sent as -12 / +4 months.
      {PeriodChoice::Specific, EncodeDate(2022, 1, 1), EncodeDate(2026, 6, 15), true, lo, hi},
      {PeriodChoice::Specific, EncodeDate(2025, 1, 1), EncodeDate(2025, 2, 1), true, EncodeDate(2025, 1, 1),
       EncodeDate(2025, 2, 1)},
      {PeriodChoice::Specific, EncodeDate(2024, 6, 15), EncodeDate(2024, 6, 15), true, lo, lo},
      // Wholly outside: clamping would send From after Thru.
      {PeriodChoice::Specific, EncodeDate(2020, 1, 1), EncodeDate(2020, 12, 31), false, 0, 0},
      {PeriodChoice::Specific, EncodeDate(2024, 1, 1), EncodeDate(2024, 6, 14), false, 0, 0},
      {PeriodChoice::Specific, EncodeDate(2025, 10, 16), EncodeDate(2026, 2, 1), false, 0, 0},
  };
  for (const Case& c : cases) {
    const RequestPeriod p = BuildRequestPeriod(c.choice, c.from, c.thru, today);
    EXPECT_EQ(p.ok, c.ok) << c.from << " " << c.thru;
    // A refused period has no dates to send, so from and thru are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(p.from, c.efrom);
    EXPECT_EQ(p.thru, c.ethru);
  }
  EXPECT_EQ(PeriodOutsideWindowText(HETSPeriodWindow(today)),
            "The eligibility period lies wholly outside the period for which Medicare HETS gives eligibility "
            "information (12 months past to 4 months future: 06/15/2024 to 10/15/2025). Please specify an "
            "eligibility period that overlaps it.");
  // Recognition turns stored dates back into a choice: two zeros are Current, and dates equal to
  // today's window are All.
  EXPECT_EQ(RecognisePeriod(0, 0, today), PeriodChoice::Current);
  EXPECT_EQ(RecognisePeriod(lo, hi, today), PeriodChoice::All);
  // One day later the window starts on 06/16/2024, so the same pair is just a specific period.
  EXPECT_EQ(RecognisePeriod(lo, hi, today + 1), PeriodChoice::Specific);
}

// Parsing trims and upper-cases each field and drops an entry that lacks a field or has an invalid
// NPI or type, keeping its neighbours. Formatting then ends each remaining entry with "|", even if
// the input lacked the last one. A psychiatric value other than Y, such as YES, becomes N.
TEST(HetsPreferredProviders, ParseAndFormat) {
  struct Case {
    const char* text;
    const char* formatted;
  } cases[] = {
      {" 1234567893 , fa , y |", "1234567893,FA,Y|"},
      {"1234567893,1P,N|1111111111,XX,Y|1245319599,80,N|", "1234567893,1P,N|1245319599,80,N|"},
      {"1234567893,1P|1245319599,80,Y|", "1245319599,80,Y|"},
      {"1234567893,80,Y", "1234567893,80,Y|"},
      {",1P,Y|1234567893,,Y|", ""},
      {"1234567893,1P,N|1234567893,FA,YES|", "1234567893,1P,N|1234567893,FA,N|"},  // no de-duplication
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatPreferredHETSProviders(ParsePreferredHETSProviders(c.text)), c.formatted) << c.text;
  // Checks the parsed fields directly, since a round trip through text alone could hide a mistake
  // that both directions share.
  const PreferredProviderList one = ParsePreferredHETSProviders(" 1234567893 , fa , y |");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].NPI, "1234567893");
  EXPECT_EQ(one[0].ProviderType, "FA");
  EXPECT_TRUE(one[0].PsychiatricData);
  EXPECT_EQ(ProviderTypeText("80"), "Type = Hospital");
  EXPECT_EQ(PsychiatricText(false), "Psychiatric = No");
}

}  // namespace
}  // namespace eligibility::hets
