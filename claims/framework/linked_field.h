// A bound control's LinkedField, resolved: which table (by its form prefix),
// which field, which in-memory row and which row type. The grammar is shared
// by every claim-like form: FIELD, FIELD(row), FIELD(group,row), each
// optionally followed by "," and a row type. Prefixes differ per form, so
// each form passes its own prefix table.
#pragma once

#include <functional>
#include <ostream>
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

// A name a binding holds: a text kept for the life of the program (the
// forms' tables, fields and type codes are a few hundred), so that a
// binding is made and copied without copying its names. Reads as the text.
class BindingName {
 public:
  BindingName() = default;
  // Keeps the text (once per distinct text) and names it.
  BindingName& operator=(std::string_view text);
  const std::string& str() const { return text_ ? *text_ : Blank(); }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  bool empty() const { return str().empty(); }
  std::size_t size() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }
  const char* data() const { return str().data(); }

  friend bool operator==(const BindingName& a, std::string_view b) { return a.str() == b; }
  // Each text is kept once: names of the same text are the same name.
  friend bool operator==(const BindingName& a, const BindingName& b) { return a.text_ == b.text_; }
  friend std::string operator+(const BindingName& a, std::string_view b) { return a.str() + std::string(b); }
  friend std::string operator+(const BindingName& a, const char* b) { return a.str() + b; }
  friend std::string operator+(const BindingName& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const BindingName& a, const BindingName& b) { return a.str() + b.str(); }
  friend std::string operator+(std::string a, const BindingName& b) { return a += b.str(); }
  friend std::string operator+(const char* a, const BindingName& b) { return a + b.str(); }
  friend std::ostream& operator<<(std::ostream& out, const BindingName& n) { return out << n.str(); }

  static const std::string& Blank();

 private:
  const std::string* text_ = nullptr;  // kept for ever; nullptr: ""
};

// The form's binding state, overwritten by every resolution. The type codes
// are kept apart per kind: a binding without a type part leaves its kind's
// code as it was.
struct LinkedBinding {
  int tableCode = 0;
  BindingName prefix;
  BindingName table;
  BindingName fieldName;  // without row and type parts
  bool hasRow = false;
  int groupIndex = 0;     // 0-based group of "(g,r)", else 0 unless the form sets it
  int rowIndex = 0;       // 0-based in-memory row, page top added
  BindingName codeType;       // "CD": 1 character
  BindingName cobType;        // "CO": 2
  BindingName recurringType;  // "RE": 3
  BindingName nameType;       // "NM": 4
  BindingName refIdType;      // "ID": 4
  // The type code of the binding's own kind ("" for kinds without one).
  const BindingName& typeCode() const;
};

// A LinkedField text as parsed, before its page top. The forms' own prefix
// tables keep each text's parse for the life of the program, so a form may
// hold on to it and bind a control without looking its text up.
struct ParsedLinkedField;

// The parse of text under one of the forms' prefix tables; nullptr for
// another table or a text that does not resolve (resolve it by its text,
// which reports it). A row part that is not a number throws
// std::invalid_argument.
const ParsedLinkedField* ParsedLinkedFieldOf(LinkedPrefixTable prefixes, std::string_view text);
// Whether parsed is the parse of text (a control's text may have changed
// where it is kept).
bool ParsedFrom(const ParsedLinkedField& parsed, std::string_view text);

// The page top to add to a row (the in-memory index shown in visible row 1)
// for the binding as parsed so far; the form may also set groupIndex (a
// "current line" group). No hook: nothing is added.
using PageTopHook = std::function<int(LinkedBinding& binding)>;

// The text a control binds through: its LinkedField, or for a memo without
// one its FieldName.
const std::string& BindingText(const ControlSpec& control);

// Resolves a parsed text into binding, the page top added.
void ResolveLinkedField(const ParsedLinkedField& parsed, const PageTopHook& pageTop, LinkedBinding& binding);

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
