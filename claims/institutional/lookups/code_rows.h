// The condition, occurrence, span and value code rows of the institutional
// claim form: the jumps from the last first-page row to the additional
// rows and back, and the value amounts keyed with an implied decimal point.
#pragma once

#include <string>
#include <string_view>

#include "claims/institutional/lookups/lookup_host.h"

namespace claims::institutional::lookups {

class CodeRowHandlers {
 public:
  explicit CodeRowHandlers(LookupHost& host) : host_(host) {}

  // Back to the page and control a jump remembered; false when none was
  // pending or errors flash. The place is forgotten either way.
  bool ReturnToSavedPlace();
  // Whether the additional rows of a code type ("C", "O", "S", "V") hold
  // anything.
  bool AdditionalCodeRowsHoldData(std::string_view typeLetter) const;

  void CondCode10Exit(const std::string& control);
  void OccDate8Exit(const std::string& control);
  void SpanThru4Exit(const std::string& control);
  void AdditionalCOSVLastFieldExit(const std::string& control);
  void ValueAmtEnter(const std::string& control);
  // A character key pressed in the amount.
  void ValueAmtKeyPress(const std::string& control, char key);
  void ValueAmtExit(const std::string& control);

 private:
  void jumpToAdditionalRows(const std::string& exited, const std::string& tested, std::string_view letter,
                            const std::string& returnControl, const std::string& target);
  // True when the amount was divided.
  bool applyImpliedDecimal(const std::string& control);

  LookupHost& host_;
};

}  // namespace claims::institutional::lookups
