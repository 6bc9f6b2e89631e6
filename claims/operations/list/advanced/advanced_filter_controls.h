// The controls of the two advanced claim list filter dialogs as data: one
// table per claim type (the professional dialog has a billing provider with
// its hidden record sequence and no type of bill), and which criterion of
// the list each control edits.
#pragma once

#include <span>
#include <string_view>

#include "claims/framework/control_table.h"
#include "claims/operations/list/advanced_criteria.h"

namespace claims::operations::list::advanced {

// The lookup kinds the dialogs' tags carry.
enum AdvancedLookupKind : int {
  lkPatientByPcn = 1,
  lkPatientByName = 2,
  lkPayer = 3,
  lkProvider = 4,
  lkTypeOfBill = 5,
};

inline constexpr std::string_view kCriteriaGroup = "grpCriteria";
inline constexpr std::string_view kUnpaidAge = "CSelUnpaidAge";
inline constexpr std::string_view kInvert = "chkInvertFilter";
inline constexpr std::string_view kBillProvider = "CSelBillProvider";
inline constexpr std::string_view kBillProviderRecSeq = "CSelBillProviderRecSeq";
inline constexpr std::string_view kAltStatus = "CSelAltStatus";
inline constexpr std::string_view kAltStatusLabel = "lblAltStatus";

struct TextCriterion {
  std::string_view control;
  std::string ClaimListAdvancedCriteria::*criterion;
};

struct DateCriterion {
  std::string_view control;
  TDateTime ClaimListAdvancedCriteria::*criterion;
};

// A from date and the thru date it pre-fills.
struct DatePair {
  std::string_view from;
  std::string_view thru;
};

// The dialog's class name, which is also its name in the lookup tables.
std::string_view AdvancedFilterFormName(bool professional);

// Labels, edits and the check box of the criteria group, in tab order.
const framework::ControlTable& AdvancedFilterControls(bool professional);

std::span<const TextCriterion> AdvancedTextCriteria(bool professional);
std::span<const DateCriterion> AdvancedDateCriteria();
std::span<const DatePair> AdvancedDatePairs();

// The provider control: CSelProviderID, or CSelBillProvider.
std::string_view AdvancedProviderControl(bool professional);

}  // namespace claims::operations::list::advanced
