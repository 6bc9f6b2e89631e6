// Whether the caret may move on to the next control by itself: the control
// is complete. The widgets fill in the facts; a date edit whose two-digit
// year was expanded receives the full date to store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/forms/control_kind.h"

namespace core {
class Core;
}

namespace core::forms {

struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
  bool operator==(const CalendarDate&) const = default;
};

struct AutoTabFacts {
  ControlKind kind = ControlKind::Other;
  std::string text;       // the edit text as shown
  int selStart = 0;       // caret position
  int selLength = 0;      // selected characters
  int maxLength = 0;      // text edits
  std::string editMask;   // bound text edits; empty = no mask
  int numLength = 0;      // numeric edits: Length
  int numDecimals = 0;    // numeric edits: Decimals
  bool hasDate = false;   // date edits: the date value is not 0
  std::uint32_t tag = 0;  // the control's Tag
};

struct AutoTabOptions {
  bool autoTabInForms = true;    // per-user AutoTabInForms
  int centuryDatePivotYear = 65; // site CenturyDatePivotYear
  char dateSeparator = '/';
};

// The options as the program's settings give them.
AutoTabOptions AutoTabOptionsFrom(const Core& core);

struct AutoTabDecision {
  bool advance = false;
  // Set when a date edit's typed two-digit year was expanded: the complete
  // date to store into the edit.
  std::optional<CalendarDate> dateToStore;
};

AutoTabDecision ShouldAutoTab(const AutoTabFacts& control, const AutoTabOptions& options);

// The month/day/year text of a date edit with a two-digit year expanded by
// the pivot, or nothing when the text does not convert or the year needs
// no expansion (four digits, or 19 and 20 that may be the start of one).
std::optional<CalendarDate> ExpandTwoDigitYear(const std::string& text, char separator, int pivotYear);

bool IsValidCalendarDate(const CalendarDate& date);

}  // namespace core::forms
