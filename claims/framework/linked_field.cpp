/*
 * Turns a control's linked field text, such as "L_HCPCS(5)", into a binding of table, field, type
 * code, group and row. The prefix before the underscore picks an entry of a prefix table, and
 * Parse takes the rest apart. For the two tables defined here, parses are kept for the life of the
 * program and indexed per thread; another table's texts are parsed on each call. Resolving copies
 * a parse into the caller's binding and adds the page top last. An unknown prefix gives false or
 * stops the program, depending on the entry point, while a bad row number throws.
 */
#include "claims/framework/linked_field.h"

#include <array>
#include <charconv>
#include <deque>
#include <mutex>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "claims/framework/control_table.h"
#include "claims/framework/name_index.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/reindex_marks.h"
#include "edits/program_exit.h"
#include "platform/interaction/interaction.h"

namespace claims::framework {

namespace {

// The type part and width say which comma the type code follows and how many of its characters
// count: "CD_X(2),AB" gives type "A". A kind with a type part also needs its slot in TypeSlotOf,
// or the type is cut off the text and lost.
constexpr std::array kInstitutional{
    LinkedPrefix{"C", 1, "BCCLAIM"},
    LinkedPrefix{"CP", 2, "BCCPAYER"},
    LinkedPrefix{"L", 3, "BCLINES"},
    LinkedPrefix{"CD", 4, "BCCCODES", TypePart::AfterFirstComma, 1},
    LinkedPrefix{"CO", 5, "BCCOB", TypePart::AfterFirstComma, 2},
    LinkedPrefix{"LC", 6, "BCLINESC"},
    LinkedPrefix{"RE", 7, "BCRECRN", TypePart::AfterFirstComma, 3},
    LinkedPrefix{"NM", 8, "BCRECNM", TypePart::AfterFirstComma, 4},
    LinkedPrefix{"ID", 9, "BCRECID", TypePart::AfterLastComma, 4},
};

// Codes differ between the two tables, LC being 6 above and 8 here, so a table code must be read
// together with its own prefix table.
constexpr std::array kProfessional{
    LinkedPrefix{"C", 1, "BSCLAIM"},
    LinkedPrefix{"CP", 2, "BSCPAYER"},
    LinkedPrefix{"L", 3, "BSLINES"},
    LinkedPrefix{"LA", 4, "BSLINESA"},
    LinkedPrefix{"A", 5, "BSATTACH"},
    LinkedPrefix{"D", 6, "BSATTCHD", TypePart::None, 0, true},
    LinkedPrefix{"CO", 7, "BSCOB", TypePart::AfterFirstComma, 2},
    LinkedPrefix{"LC", 8, "BSLINESC"},
    LinkedPrefix{"RE", 9, "BSRECRN", TypePart::AfterFirstComma, 3},
    LinkedPrefix{"NM", 10, "BSRECNM", TypePart::AfterFirstComma, 4},
    LinkedPrefix{"ID", 11, "BSRECID", TypePart::AfterLastComma, 4},
};

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Takes " 12 " as 12 and throws on empty text, on other characters as in "1a" and on a number that
// does not fit an int.
int readRowNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
  return value;
}

// The prefix must be in upper case, as Parse stores it.
BindingName LinkedBinding::*TypeSlotOf(std::string_view prefix) {
  if (prefix == "CD") return &LinkedBinding::codeType;
  if (prefix == "CO") return &LinkedBinding::cobType;
  if (prefix == "RE") return &LinkedBinding::recurringType;
  if (prefix == "NM") return &LinkedBinding::nameType;
  if (prefix == "ID") return &LinkedBinding::refIdType;
  return nullptr;
}

// The names bindings hold, for the life of the program and shared by every
// thread (a binding may outlive the thread that made it). Entries are never
// moved or freed.
class KeptNames {
 public:
  // Lookup and insertion share one lock, so a text gets a single entry however many threads ask
  // for it; a deque that grows only at its end leaves returned pointers valid.
  const std::string* keep(std::string_view text) {
    const std::lock_guard<std::mutex> hold(mutex_);
    const std::size_t at = index_.find(text);
    if (at != NameIndex::npos) return &names_[at];
    names_.emplace_back(text);
    index_.add(text, names_.size() - 1);
    return &names_.back();
  }

 private:
  std::mutex mutex_;
  NameIndex index_;
  std::deque<std::string> names_;
};

KeptNames& Kept() {
  static KeptNames* const kept = new KeptNames;  // never freed: bindings in static objects may still name them
  return *kept;
}

}  // namespace

LinkedPrefixTable InstitutionalPrefixes() { return kInstitutional; }
LinkedPrefixTable ProfessionalPrefixes() { return kProfessional; }

const LinkedPrefix* FindLinkedPrefix(LinkedPrefixTable prefixes, std::string_view prefix) {
  const std::string key = upper(prefix);
  for (const LinkedPrefix& p : prefixes)
    if (p.prefix == key) return &p;
  return nullptr;
}

const std::string& BindingName::Blank() {
  static const std::string blank;
  return blank;
}

// Empty text is held as a null pointer, and a text equal to the present one returns without taking
// the lock of the kept names.
BindingName& BindingName::operator=(std::string_view text) {
  if (text.empty()) {
    text_ = nullptr;
  } else if (!text_ || *text_ != text) {
    text_ = Kept().keep(text);
  }
  return *this;
}

// Returns the binding's own slot, so the reference lasts no longer than the binding; kinds without
// a type share one empty name.
const BindingName& LinkedBinding::typeCode() const {
  static const BindingName none;
  const auto slot = TypeSlotOf(prefix);
  return slot ? this->*slot : none;
}

// Only a memo falls back to its fieldName. The result refers to the control's own string, so its
// address stays the same between calls and the address cache of parses can find it.
const std::string& BindingText(const ControlSpec& control) {
  if (control.cls == ControlClass::Memo && control.linkedField.empty()) return control.fieldName;
  return control.linkedField;
}

std::function<void()>& BeforeBindingStop() {
  static std::function<void()> hook;
  return hook;
}

// A resolved text before its page top: every form resolves the same few
// hundred texts for every row of every claim.
struct ParsedLinkedField {
  std::string text;
  int tableCode = 0;
  BindingName prefix, table, fieldName;
  BindingName LinkedBinding::*typeSlot = nullptr;  // the kind's type code, when the text gives one
  BindingName type;
  bool hasRow = false;
  int groupIndex = 0, rowIndex = 0;
};

namespace {

// The parses themselves, for the life of the program and shared by every
// thread: a form may hold on to one after the thread that parsed it ended.
class KeptParses {
 public:
  const ParsedLinkedField* keep(ParsedLinkedField p) {
    const std::lock_guard<std::mutex> hold(mutex_);
    return &parses_.emplace_back(std::move(p));
  }

 private:
  std::mutex mutex_;
  std::deque<ParsedLinkedField> parses_;  // never moved or freed
};

KeptParses& Parses() {
  static KeptParses* const kept = new KeptParses;  // never freed, as the names
  return *kept;
}

// Each thread's index of the parses it made.
struct ParsedTexts {
  NameIndex index;
  std::vector<const ParsedLinkedField*> parsed;
  // The texts mostly come from the same few hundred controls, each read
  // where its control keeps it: by that address first, its text compared,
  // so that a control's binding is found without hashing its text.
  struct Recent {
    const char* data = nullptr;
    const ParsedLinkedField* at = nullptr;
  };
  static constexpr unsigned kRecentBits = 10;
  std::vector<Recent> recent = std::vector<Recent>(std::size_t{1} << kRecentBits);
  const ParsedLinkedField* find(std::string_view text) {
    Recent& r = recent[AddressSlot(text.data(), kRecentBits)];
    // The text is compared as well as the address, since memory may be reused:
    // ResolveLinkedFieldOnRow builds its text in a local string.
    if (r.data && r.data == text.data() && r.at->text == text) return r.at;
    const std::size_t at = index.find(text);
    if (at == NameIndex::npos) return nullptr;
    r = {text.data(), parsed[at]};
    return r.at;
  }
  const ParsedLinkedField* add(std::string_view text, ParsedLinkedField p) {
    p.text = std::string(text);
    const std::size_t at = index.add(text, parsed.size());
    if (at == parsed.size()) parsed.push_back(Parses().keep(std::move(p)));
    return parsed[at];
  }
};

// The forms' own tables only: another table may reuse an address.
ParsedTexts* ParsedTextsOf(LinkedPrefixTable prefixes) {
  // One index for each table, because the same text means different tables: "L_X" is BCLINES in
  // one and BSLINES in the other.
  thread_local ParsedTexts institutional, professional;
  if (prefixes.data() == kInstitutional.data() && prefixes.size() == kInstitutional.size()) return &institutional;
  if (prefixes.data() == kProfessional.data() && prefixes.size() == kProfessional.size()) return &professional;
  return nullptr;
}

// Gives false for a missing or unknown prefix. Example, "NM_Last(2,5),85": the comma in "(2,5)" is
// passed over, type is "85", fieldName "NM_Last" with its prefix, groupIndex 1 and rowIndex 4.
bool Parse(LinkedPrefixTable prefixes, std::string_view text, ParsedLinkedField& parsed) {
  const std::size_t underscore = text.find('_');
  const std::string prefix = underscore == std::string_view::npos ? std::string() : upper(text.substr(0, underscore));
  const LinkedPrefix* kind = FindLinkedPrefix(prefixes, prefix);
  if (kind == nullptr || prefix.empty()) return false;
  parsed.tableCode = kind->tableCode;
  parsed.prefix = prefix;
  parsed.table = kind->table;

  std::string rest(text);
  // "D_X(2)" becomes "D_X" here, so a kind with this flag has no row.
  if (kind->dropParentheses) rest = rest.substr(0, rest.find('('));
  if (kind->typePart != TypePart::None) {
    std::size_t comma = kind->typePart == TypePart::AfterFirstComma ? rest.find(',') : rest.rfind(',');
    // A comma inside the row part "(g,r)" is no type separator.
    const std::size_t close = rest.find(')');
    if (comma != std::string::npos && close != std::string::npos && comma < close) comma = rest.find(',', close);
    if (comma != std::string::npos) {
      parsed.typeSlot = TypeSlotOf(prefix);
      // Taken before the erase, because the view points into rest; the width cuts a longer type
      // and a shorter one is kept whole.
      parsed.type = std::string_view(rest).substr(comma + 1, static_cast<std::size_t>(kind->typeWidth));
      rest.erase(comma);
    }
  }
  parsed.fieldName = rest;
  parsed.hasRow = rest.find('(') != std::string::npos;
  parsed.groupIndex = 0;
  parsed.rowIndex = 0;
  if (parsed.hasRow) {
    // The text counts from 1 and the indexes from 0: "(5)" gives group 0 and row 4. Without a ')'
    // the row part runs to the end of the text.
    const std::size_t open = rest.find('(');
    const std::size_t close = rest.find(')', open);
    std::string_view inner = std::string_view(rest).substr(open + 1, close == std::string::npos ? std::string::npos
                                                                                                : close - open - 1);
    if (const std::size_t comma = inner.find(','); comma != std::string_view::npos) {
      parsed.groupIndex = readRowNumber(inner.substr(0, comma)) - 1;
      inner = inner.substr(comma + 1);
    }
    parsed.rowIndex = readRowNumber(inner) - 1;
    parsed.fieldName = std::string_view(rest).substr(0, open);
  }
  return true;
}

}  // namespace

// Null means a table other than the two above or a text without a known prefix. Failures are not
// kept, so such a text is parsed again at the next call; a returned pointer stays valid even after
// its thread ends.
const ParsedLinkedField* ParsedLinkedFieldOf(LinkedPrefixTable prefixes, std::string_view text) {
  ParsedTexts* known = ParsedTextsOf(prefixes);
  if (!known) return nullptr;
  if (const ParsedLinkedField* at = known->find(text)) return at;
  ParsedLinkedField parsed;
  if (!Parse(prefixes, text, parsed)) return nullptr;
  return known->add(text, std::move(parsed));
}

bool ParsedFrom(const ParsedLinkedField& parsed, std::string_view text) { return parsed.text == text; }

void ResolveLinkedField(const ParsedLinkedField& p, const PageTopHook& pageTop, LinkedBinding& b) {
  b.tableCode = p.tableCode;
  b.prefix = p.prefix;
  b.table = p.table;
  // Written only when the text gave a type; otherwise the binding keeps the value it came with.
  if (p.typeSlot) b.*p.typeSlot = p.type;
  b.fieldName = p.fieldName;
  b.hasRow = p.hasRow;
  b.groupIndex = p.groupIndex;
  b.rowIndex = p.rowIndex;
  // Comes last, since the hook gets the binding with its other members set; "(2)" and a page top
  // of 20 give rowIndex 21.
  if (b.hasRow && pageTop) b.rowIndex += pageTop(b);
}

bool TryResolveLinkedField(LinkedPrefixTable prefixes, std::string_view text, const PageTopHook& pageTop,
                           LinkedBinding& b) {
  if (const ParsedLinkedField* known = ParsedLinkedFieldOf(prefixes, text)) {
    ResolveLinkedField(*known, pageTop, b);
    return true;
  }
  // For the forms' own tables the null above already means a failed parse, so only another table's
  // text is parsed here. On false the binding is unchanged.
  if (ParsedTextsOf(prefixes)) return false;
  ParsedLinkedField parsed;
  if (!Parse(prefixes, text, parsed)) return false;
  ResolveLinkedField(parsed, pageTop, b);
  return true;
}

void ResolveLinkedField(LinkedPrefixTable prefixes, std::string_view controlName, std::string_view text,
                        const PageTopHook& pageTop, LinkedBinding& binding) {
  if (!TryResolveLinkedField(prefixes, text, pageTop, binding)) StopOnInvalidLinkedField(controlName, text);
}

// The row counts from 0 and gets no page top: row 4 of "L_HCPCS" becomes "L_HCPCS(5)" and resolves
// to rowIndex 4. The field must carry no row or type of its own, because Parse reads the first
// parentheses and looks for a type after them.
void ResolveLinkedFieldOnRow(LinkedPrefixTable prefixes, std::string_view controlName, std::string_view field,
                             int row, LinkedBinding& binding) {
  const std::string text = std::string(field) + "(" + std::to_string(row + 1) + ")";
  ResolveLinkedField(prefixes, controlName, text, PageTopHook(), binding);
}

void StopOnInvalidLinkedField(std::string_view controlName, std::string_view text) {
  core::Core& c = core::core();
  const std::string what = "Control = '" + std::string(controlName) + "' ; LinkedField = '" + std::string(text) + "'";
  if (c.settings.EnableDatabaseDebugMode) core::FireNetworkAnalyzerTrigger(c, "Invalid Linked Field: " + what);
  platform::currentInteraction().message(core::DatabaseErrorText(c, "Invalid Linked Field: [" + what + "]."),
                                         platform::MessageKind::error);
  // The mark and the hook must come before EndProgram, the last step; the hook is empty unless one
  // was set.
  core::WriteForceReindexOnError(c, true);
  if (BeforeBindingStop()) BeforeBindingStop()();
  edits::EndProgram(kInvalidLinkedFieldExitCode);
}

}  // namespace claims::framework
