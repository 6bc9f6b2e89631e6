// The edit runs: one record of one data file checked against the rules of
// one field, field level ("F", when the user leaves a control) or record
// level ("A", the record passes of a save), and the small calls around a
// validation pass.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "edits/edit_rule_cache.h"
#include "platform/delphi/date_time.h"
#include "platform/engine/include/engine4.h"

namespace edits {

// Edit result codes.
inline constexpr std::uint8_t kEditResultClean = 0;
inline constexpr std::uint8_t kEditResultInformational = 1;
inline constexpr std::uint8_t kEditResultErrors = 2;
inline constexpr std::uint8_t kEditResultFatal = 3;
inline constexpr std::uint8_t kEditResultFailure = 4;

// Record: the row to check; Header: the document's header row or 0.
// ErrorCount: messages the caller already put into Messages (0 empties both
// texts first). Never throws.
std::uint8_t RunFieldEdits(DATA4 record, DATA4 header, std::string_view fileName, std::string_view fieldName,
                           int errorCount, std::string& messages, std::string& fatalList);
std::uint8_t RunRecordEdits(DATA4 record, DATA4 header, std::string_view fileName, std::string_view fieldName,
                            int errorCount, std::string& messages, std::string& fatalList, bool onceOnly);

// The rules of one file, field and level, for a caller that runs them over
// and over (a form's save passes, claim after claim): the group is looked
// up by its key once, and again only after the rule base has changed.
class EditRuleGroup {
 public:
  EditRuleGroup(std::string_view fileName, std::string_view fieldName, bool fieldLevel);
  const std::string& FileName() const { return file_; }
  const std::string& FieldName() const { return field_; }
  bool FieldLevel() const { return level_ == 'F'; }

 private:
  friend std::uint8_t RunGroupEdits(EditRuleGroup& group, DATA4 record, DATA4 header, int errorCount,
                                    std::string& messages, std::string& fatalList, bool onceOnly);
  // The cached group (none when it runs no rule) as of the cache's
  // generation.
  TEditRuleList* Rules();
  TEditRuleList* Rules(TEditRuleCache& cache);
  // The cached group holds a production rule of this once-only flag.
  bool RunsAnyRule(TEditRuleCache& cache, bool onceOnly);

  std::string file_, field_, key_;
  char level_;
  bool recNames_ = false, recIds_ = false;  // the recurring name and ID files
  std::optional<std::uint8_t> context_;      // the file's edit context, unless it follows the form stack
  TEditRuleList* rules_ = nullptr;
  std::uint64_t generation_ = 0;
  bool found_ = false;
  bool runs_[2] = {false, false};  // RunsAnyRule, by the once-only flag
};

// RunFieldEdits (field level) or RunRecordEdits over a group.
std::uint8_t RunGroupEdits(EditRuleGroup& group, DATA4 record, DATA4 header, int errorCount, std::string& messages,
                           std::string& fatalList, bool onceOnly);

// True in uncached mode; in cached mode true when the group holds a rule
// with that once-only flag.
bool EditRulesExist(std::string_view fileName, std::string_view fieldName, bool fieldLevel, bool onceOnly);

// Every entry of a non-empty fatal list is informational ("|i" n "|").
bool IsNcciOnlyFatalList(std::string_view fatalList);

// The result code of a run's texts: n messages and the fatal list.
std::uint8_t EditResultOf(int messageCount, std::string_view fatalList);

// The ICD version the ICD version functions keep for the current claim.
struct ClaimIcdVersionCache {
  bool Known = false;
  std::string Version;
};
ClaimIcdVersionCache& claimIcdVersion();
void ResetClaimIcdVersionCache();

// Frees the kept parses of every cached rule and of the readers (they are
// bound to table handles about to close).
void FreeParsedEditExpressions();

// Waits for the NCCI loader (negative timeout: no limit); true when it has
// finished or never started.
bool NcciWait(bool terminate, int timeoutMs);
// Set after the first run that found the loader busy.
bool& NcciWaitDone();
// How long that run waits: ten seconds (tests shorten it).
int& NcciRunWaitMs();

// The value of a control as the headless store sees it.
struct ControlValue {
  enum class Kind { Edit, Phone, Memo, Number, Date, CheckBox };
  Kind kind = Kind::Edit;
  std::string text;
  double number = 0;
  platform::delphi::TDateTime date = 0;
  bool checked = false;
  bool blank = false;  // numbers: no value given (the field is blanked)
};

// Writes the value into the field of the current record by the field's type.
// A blank number or date text stores a blank field. A text that does not
// read as a number or date, a value that does not fit, and an assignment the
// engine refuses throw dbaccess::ECBFieldError with the reason; the field
// keeps what it held. A type the store does not know ends the program after
// its message.
void StoreControlValueToField(DATA4 record, const ControlValue* value, std::string_view fieldName);

}  // namespace edits
