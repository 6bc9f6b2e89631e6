// The one way a claim form's checks put a finding into its error list: a
// finding of a hidden surrogate control (a rule target standing for a whole
// row group) first moves to the visible control and row it stands for,
// then the entry is set, replaced or removed by the run's result.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "claims/framework/error_presenter.h"
#include "edits/validation_list.h"

namespace claims::error_display {

// Where an entry goes. rowA, rowB, rowC: the entry's row numbers, most
// significant first (EntryRow of shown_rows.h).
struct ErrorTarget {
  std::string control;
  std::int64_t position = 0;
  int rowA = 0, rowB = 0, rowC = 0;
  std::string linkedName;
};

// One edit run's outcome for the control.
struct ErrorOutcome {
  int resultCode = 0;
  bool fieldLevel = false;
  bool onceOnly = false;
  std::string_view messages;
  std::string_view fatalList;
};

// Replaces a surrogate's target by the control and row it stands for;
// false, with the target untouched, for any other control.
using SurrogateMap = std::function<bool(ErrorTarget& target)>;

// The key of a control for row R and sub-row S (the form's screen position).
using PositionKey = std::function<std::int64_t(std::string_view control, int row, int subRow)>;

void AddErrorEntry(edits::TEditValidationList& list, framework::ErrorPresenter& presenter, const SurrogateMap& map,
                   ErrorTarget target, const ErrorOutcome& outcome);

// Switching the COB frames off: both flashes stop, their colours restored.
void StopFlashesForCobOff(framework::ErrorPresenter& presenter);

// The first slot of count that holds no row or no data; the last slot
// when every slot is filled (0 when there are none).
int FirstEmptySlot(int count, const std::function<bool(int slot)>& filled);

}  // namespace claims::error_display
