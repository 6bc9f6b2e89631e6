// The request list's filter boxes, its advanced values and the dBASE filter
// and sort expressions built from them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/delphi/date_time.h"

namespace eligibility::list {

using platform::delphi::TDateTime;

inline constexpr const char* kLocationEL = "EL -- to be submitted";
inline constexpr const char* kLocationTR = "TR -- submitted";
inline constexpr const char* kAllItem = "<< All >>";

enum class EligListSort { PatientName, EntryDate, Pcn, SubmitDate, None };

// What the advanced selection dialog edits and the list keeps between uses.
struct EligListAdvancedValues {
  std::string patientPcn;
  std::string fromName;  // a last name, or last name "," first name
  std::string thruName;
  std::string payerId;
  TDateTime entryFrom = 0, entryThru = 0;  // 0 = not given
  TDateTime submitFrom = 0, submitThru = 0;
  std::string userId;
  bool invert = false;

  // The invert flag alone does not narrow the list.
  bool Active() const {
    return !patientPcn.empty() || !fromName.empty() || !thruName.empty() || !payerId.empty() || entryFrom > 0 ||
           entryThru > 0 || submitFrom > 0 || submitThru > 0 || !userId.empty();
  }
};

struct EligListFilterInput {
  std::string location = kLocationEL;  // a location box entry
  std::string status = kAllItem;       // a status box entry
  std::string lob = kAllItem;
  EligListAdvancedValues advanced;
};

std::vector<std::string> LocationItems();
std::vector<std::string> StatusItems(std::string_view location);
// The code of a box entry: its first characters up to " -- " ("" for << All >>).
std::string EntryCode(std::string_view entry, std::size_t width);

std::string BasicFilterExpression(const EligListFilterInput& in);
// Empty when the advanced values are not active.
std::string AdvancedFilterExpression(const EligListFilterInput& in);
std::string EligListFilterExpression(const EligListFilterInput& in);
std::string EligListSortExpression(EligListSort sort, std::string_view locationCode);

}  // namespace eligibility::list
