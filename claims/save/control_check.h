// The common step of every validation pass of both claim kinds: one
// control's local checks and rules run over the row it stands for, its
// finding recorded in the error list and noted for the save.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "claims/framework/control_table.h"
#include "claims/save/save_run.h"
#include "platform/engine/include/engine4.h"

namespace claims::save {

// One finding as the error list takes it.
struct SaveEntry {
  std::string control;
  std::int64_t position = 0;
  std::string linkedName;
  int result = 0;
  bool fieldLevel = false;
  bool onceOnly = false;
  std::string messages, fatalList;
  int rowA = 0, rowB = 0, rowC = 0;
};

// Records an entry (through the form's error-target mapping).
using EntrySink = std::function<void(const SaveEntry&)>;

// The local checks of a control: the number of findings, their messages
// and fatal list.
using LocalChecks = std::function<int(std::string& messages, std::string& fatalList)>;

struct ControlCheck {
  std::string control;
  DATA4 record = 0;
  DATA4 header = 0;
  std::string fileAlias;  // the table the rules are filed under
  std::string fieldName;
  bool fieldLevel = true;
  bool onceOnly = false;
  std::int64_t position = 0;
  std::string linkedName;
  int rowA = 0, rowB = 0, rowC = 0;
  LocalChecks localChecks;  // none for the once-only passes
};

// Runs the rules, records the entry and notes the result; the result.
std::uint8_t CheckControl(const ControlCheck& check, SaveRun& run, const EntrySink& sink);

// What the save reads of a control's value.
// An edit is empty when its trimmed text is; a number when it is 0; a date
// when it is blank; any other class (a memo too) counts as empty.
bool IsControlEmpty(framework::ControlClass cls, std::string_view text);
// "MM/DD/YYYY" (also M/D/YYYY) as a day number; 0 for a blank or unreadable
// text.
double ControlDate(std::string_view text);
// The prefix of a linked field ("CP" of "CP_PAYID(2)"), upper case.
std::string LinkedPrefix(std::string_view linkedField);
// The first number inside "(" of a linked field, 0 when none.
int LinkedRowNumber(std::string_view linkedField);
// The field of a linked field, without its row and type parts.
std::string LinkedFieldName(std::string_view linkedField);
std::string Trim(std::string_view text);
// An amount as an edit shows it ("1,234.50", "(5.00)", "$3"); 0 when blank.
double ControlNumber(std::string_view text);
// The name is the stem followed by a number in [low, high].
bool NumberedName(std::string_view name, std::string_view stem, int low, int high);

// Restores a current-row index when a pass ends, however it ends.
class CurrentRowScope {
 public:
  explicit CurrentRowScope(int& row) : row_(row), saved_(row) {}
  ~CurrentRowScope() { row_ = saved_; }
  CurrentRowScope(const CurrentRowScope&) = delete;
  CurrentRowScope& operator=(const CurrentRowScope&) = delete;

 private:
  int& row_;
  int saved_;
};

}  // namespace claims::save
