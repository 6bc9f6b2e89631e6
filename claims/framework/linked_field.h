// A bound control's LinkedField, resolved: which table (by its form prefix),
// which field, which in-memory row and which row type. The grammar is shared
// by every claim-like form: FIELD, FIELD(row), FIELD(group,row), each
// optionally followed by "," and a row type. Prefixes differ per form, so
// each form passes its own prefix table.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace claims::framework {

struct ControlSpec;

// Where a prefix's row type code sits after the field.
enum class TypePart {
  None,
  AfterFirstComma,  // cut to the width
  AfterLastComma,   // cut to the width ("ID": the row part may hold a comma)
};

struct LinkedPrefix {
  std::string_view prefix;  // upper case, e.g. "CP"
  int tableCode = 0;        // what the row writers dispatch on
  std::string_view table;   // the table file, e.g. "BCCPAYER"
  TypePart typePart = TypePart::None;
  int typeWidth = 0;
  bool dropParentheses = false;  // "D": a parenthesised part tells controls apart, never a row
};

using LinkedPrefixTable = std::span<const LinkedPrefix>;

// Header "C", payer "CP", lines "L", codes "CD", COB rows "CO", SVD rows
// "LC", recurring info "RE", names "NM", reference IDs "ID": kinds 1-9.
LinkedPrefixTable InstitutionalPrefixes();
// "C", "CP", "L", "LA", "A", "D", "CO", "LC", "RE", "NM", "ID": codes 1-11.
LinkedPrefixTable ProfessionalPrefixes();

const LinkedPrefix* FindLinkedPrefix(LinkedPrefixTable prefixes, std::string_view prefix);

// The form's binding state, overwritten by every resolution. The type codes
// are kept apart per kind: a binding without a type part leaves its kind's
// code as it was.
struct LinkedBinding {
  int tableCode = 0;
  std::string prefix;
  std::string table;
  std::string fieldName;  // without row and type parts
  bool hasRow = false;
  int groupIndex = 0;     // 0-based group of "(g,r)", else 0 unless the form sets it
  int rowIndex = 0;       // 0-based in-memory row, page top added
  std::string codeType;       // "CD": 1 character
  std::string cobType;        // "CO": 2
  std::string recurringType;  // "RE": 3
  std::string nameType;       // "NM": 4
  std::string refIdType;      // "ID": 4
  // The type code of the binding's own kind ("" for kinds without one).
  const std::string& typeCode() const;
};

// The page top to add to a row (the in-memory index shown in visible row 1)
// for the binding as parsed so far; the form may also set groupIndex (a
// "current line" group). No hook: nothing is added.
using PageTopHook = std::function<int(LinkedBinding& binding)>;

// The text a control binds through: its LinkedField, or for a memo without
// one its FieldName.
const std::string& BindingText(const ControlSpec& control);

// Resolves text into binding. An unknown prefix is a defect of the form: it
// ends the program (StopOnInvalidLinkedField) and does not return. A row
// part that is not a number throws std::invalid_argument.
void ResolveLinkedField(LinkedPrefixTable prefixes, std::string_view controlName, std::string_view text,
                        const PageTopHook& pageTop, LinkedBinding& binding);

// The binding of a field on a row of the claim itself (0-based), not on a
// visible slot: no page top is added, wherever the row's grid is paged.
// For the routines that walk the claim's rows rather than the screen.
void ResolveLinkedFieldOnRow(LinkedPrefixTable prefixes, std::string_view controlName, std::string_view field,
                             int row, LinkedBinding& binding);

// The institutional form's name of the same resolution.
inline void ParseLinkedField(LinkedPrefixTable prefixes, std::string_view controlName, std::string_view text,
                             const PageTopHook& pageTop, LinkedBinding& binding) {
  ResolveLinkedField(prefixes, controlName, text, pageTop, binding);
}

// The same without the stop: false for an unknown prefix (the control-table
// check reports it instead).
bool TryResolveLinkedField(LinkedPrefixTable prefixes, std::string_view text, const PageTopHook& pageTop,
                           LinkedBinding& binding);

// The error box, the reindex mark for the next start and exit 500.
[[noreturn]] void StopOnInvalidLinkedField(std::string_view controlName, std::string_view text);

inline constexpr int kInvalidLinkedFieldExitCode = 500;

}  // namespace claims::framework

namespace claims::framework {

// Runs after the reindex mark and before the exit of a binding stop: the
// edit cycle puts the open claim back as Cancel would. Empty by default.
std::function<void()>& BeforeBindingStop();

}  // namespace claims::framework
