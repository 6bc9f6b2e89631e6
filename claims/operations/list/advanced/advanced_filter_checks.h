// The checks the advanced filter dialogs run before closing with OK, on the
// texts of the controls they look at. The first failing check names its
// message and the control that takes the focus; valid serial numbers come
// back rewritten as six digits.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace claims::operations::list::advanced {

struct AdvancedFilterTexts {
  std::vector<std::pair<std::string, std::string>> dates;  // control, text; in screen order
  std::string serialFrom, serialThru;
  std::string batchFrom, batchThru;
  std::string unpaidAge;
  bool professional = false;
  std::string billProvider;
  int billProviderRecSeq = 0;
};

struct AdvancedFilterRefusal {
  std::string message;
  std::string focus;  // control name
};

inline constexpr std::string_view kSerialMessage =
    "The Transmit Serial No values must be numeric and greater than zero if specified.";
inline constexpr std::string_view kBatchMessage =
    "The Transmit Batch No values must be numeric and greater than zero if specified.";
inline constexpr std::string_view kUnpaidAgeMessage = "The unpaid claims days must be a number between 0 and 9999.";
inline constexpr std::string_view kBillProviderMessage =
    "The specified Billing Provider is invalid or is not unique. Please select a valid provider or clear the "
    "selection.";

// A whole decimal number with an optional sign, blanks around it ignored;
// nothing for any other text.
std::optional<long long> ReadWholeNumber(std::string_view text);

// The serial pair (1 to 999999, rewritten "%6.6d" when it passes), then the
// batch pair (above zero); blank values pass.
std::optional<AdvancedFilterRefusal> CheckSerialsAndBatches(std::string& serialFrom, std::string& serialThru,
                                                            const std::string& batchFrom,
                                                            const std::string& batchThru);

// Runs the checks in order; on success the serials in texts are rewritten
// ("%6.6d") and a blank billing provider has record sequence 0.
std::optional<AdvancedFilterRefusal> CheckAdvancedFilter(AdvancedFilterTexts& texts);

}  // namespace claims::operations::list::advanced
