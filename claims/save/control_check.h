// The common step of every validation pass of both claim kinds: one
// control's local checks and rules run over the row it stands for, its
// finding recorded in the error list and noted for the save.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "claims/framework/control_table.h"
#include "claims/save/save_run.h"
#include "edits/edit_runs.h"
#include "platform/engine/include/engine4.h"

namespace claims::save {

// A callable lent for one call: neither copied nor allocated, so it must
// outlive the call it is passed to (a lambda written in the call does).
template <class Signature>
class Lent;
template <class R, class... A>
class Lent<R(A...)> {
 public:
  Lent() = default;
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Lent> && std::is_invocable_r_v<R, F&, A...>)
  Lent(F&& f)  // NOLINT(google-explicit-constructor): lent where the callable is written
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* o, A... a) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...);
        }) {}
  R operator()(A... a) const { return call_(object_, std::forward<A>(a)...); }
  explicit operator bool() const { return call_ != nullptr; }

 private:
  void* object_ = nullptr;
  R (*call_)(void*, A...) = nullptr;
};

// One finding as the error list takes it; its texts are the check's, valid
// while the sink runs.
struct SaveEntry {
  std::string_view control;
  std::int64_t position = 0;
  std::string_view linkedName;
  int result = 0;
  bool fieldLevel = false;
  bool onceOnly = false;
  std::string_view messages, fatalList;
  int rowA = 0, rowB = 0, rowC = 0;
};

// Records an entry (through the form's error-target mapping).
using EntrySink = std::function<void(const SaveEntry&)>;

// The local checks of a control: the number of findings, their messages
// and fatal list.
using LocalChecks = Lent<int(std::string& messages, std::string& fatalList)>;

// One check; its texts are the caller's and must outlive CheckControl.
struct ControlCheck {
  std::string_view control;
  DATA4 record = 0;
  DATA4 header = 0;
  // The rules the check runs, found once by the caller; without them, those
  // filed under fileAlias and fieldName at the check's level.
  edits::EditRuleGroup* rules = nullptr;
  std::string_view fileAlias;  // the table the rules are filed under
  std::string_view fieldName;
  bool fieldLevel = true;
  bool onceOnly = false;
  std::int64_t position = 0;
  std::string_view linkedName;
  int rowA = 0, rowB = 0, rowC = 0;
  LocalChecks localChecks;  // none for the once-only passes
};

// Runs the rules, records the entry and notes the result; the result.
std::uint8_t CheckControl(const ControlCheck& check, SaveRun& run, Lent<void(const SaveEntry&)> sink);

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
