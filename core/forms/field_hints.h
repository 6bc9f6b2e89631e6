// Fly-over hints of the bound controls: a built-in table of field
// descriptions keyed by table and field (as the controls' LinkedField spells
// it), which the site's FLDHINT table may override, wrapped to the site's
// hint line length.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace core {
class Core;
}

namespace core::forms {

struct TFieldHintInfoRecord {
  std::string_view TableName;
  std::string_view FieldName;
  std::string_view Hint;           // at most 255 characters
  std::string_view HintContinued;  // the rest of a longer text
};

// The built-in descriptions in table order.
std::span<const TFieldHintInfoRecord> BuiltInFieldHints();

// One row of FLDHINT in BY_ORDER order.
struct FieldHintOverrideRow {
  std::string file;   // FH_FILE
  std::string field;  // FH_FIELD
  std::string data;   // FH_DATA, up to 254 characters
};

// The table whose descriptions a control of this form takes ("" when the
// form or the field's prefix has none). Frames count as forms here.
std::string_view FieldHintTableFor(std::string_view formName, std::string_view linkedField, bool isMemo);

// Breaks text into lines of about `width` characters (see the .cpp), then
// trims blanks and control characters at both ends.
std::string WrapFieldHint(std::string_view text, int width);
// The site's hint line length kept within 40 to 120.
int FieldHintLineWidth(int setting);

// A control a form asks a hint for.
struct FieldHintTarget {
  std::string linkedField;
  bool isMemo = false;
  // Set to the wrapped text + "|" (short hint only) when there is a text.
  std::optional<std::string> hint;
};

// The program's field hints. The override rows are read once, at the
// first use; a failure to read them (the data layer's open error) is passed
// on from that first call only, and the run goes on without overrides.
class FieldHints {
 public:
  using OverrideSource = std::function<std::vector<FieldHintOverrideRow>()>;
  explicit FieldHints(OverrideSource source);

  // The assembled hint text of table|field (case ignored), the override's
  // when it has text, else the built-in one; nullopt when neither has one.
  std::optional<std::string> TextFor(std::string_view table, std::string_view field);

  // The hint of one control of a form, wrapped and with "|" appended.
  std::optional<std::string> HintFor(std::string_view formName, std::string_view linkedField, bool isMemo,
                                     int width);

  // Sets the hints of the form's controls; on the first call an override
  // read failure is thrown before any hint is set.
  void ApplyFieldHints(std::string_view formName, std::span<FieldHintTarget> controls, int width);
  void ApplyFieldHints(const Core& core, std::string_view formName, std::span<FieldHintTarget> controls);

  bool OverridesLoaded() const { return overridesLoaded_; }

 private:
  void loadOverrides();

  OverrideSource source_;
  bool overridesLoaded_ = false;
  std::unordered_map<std::string, std::string> overrides_;  // upper-cased key
};

// Assembles override rows: a row of exactly 254 characters ending in "|"
// continues in the next row (the "|" dropped); consecutive rows of one
// table and field make up one text. Keys are upper-cased "TABLE|FIELD"; the
// first run of a key wins.
std::unordered_map<std::string, std::string> AssembleFieldHintOverrides(
    std::span<const FieldHintOverrideRow> rows);

// Reads FLDHINT ("fldhint" of the named database, read-only) in BY_ORDER
// order. Throws the data layer's errors, the tag error when BY_ORDER is
// missing.
std::vector<FieldHintOverrideRow> ReadFieldHintOverrideTable(const std::string& databaseName);

// The program-wide instance over the main database's FLDHINT.
FieldHints& ProgramFieldHints();

}  // namespace core::forms
