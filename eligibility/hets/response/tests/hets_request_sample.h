// The inquiry the response tests answer: one beneficiary, one provider.
#pragma once

#include "eligibility/medicare_hets.h"

namespace eligibility::hets::testing {

inline TMedicareHETSRequestInfo SampleHETSRequest() {
  TMedicareHETSRequestInfo info;
  info.SubmitterID = "SUB1";
  info.ProviderNPI = "1234567893";
  info.ProviderType = "1P";
  info.PsychiatricData = true;
  info.SubscriberLastName = "DOE";
  info.SubscriberFirstName = "JANE";
  info.SubscriberGender = "F";
  info.SubscriberBirthDate = 18264.75;  // 01/01/1950 at 18:00: the day alone counts
  info.SubscriberID = "1EG4TE5MK73";
  info.PeriodFrom = 46023;
  return info;
}

}  // namespace eligibility::hets::testing
