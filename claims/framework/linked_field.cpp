#include "claims/framework/linked_field.h"

#include <array>
#include <charconv>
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

int readRowNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
  return value;
}

std::string* typeSlot(LinkedBinding& b, std::string_view prefix) {
  if (prefix == "CD") return &b.codeType;
  if (prefix == "CO") return &b.cobType;
  if (prefix == "RE") return &b.recurringType;
  if (prefix == "NM") return &b.nameType;
  if (prefix == "ID") return &b.refIdType;
  return nullptr;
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

const std::string& LinkedBinding::typeCode() const {
  static const std::string none;
  const std::string* slot = typeSlot(const_cast<LinkedBinding&>(*this), prefix);
  return slot ? *slot : none;
}

const std::string& BindingText(const ControlSpec& control) {
  if (control.cls == ControlClass::Memo && control.linkedField.empty()) return control.fieldName;
  return control.linkedField;
}

std::function<void()>& BeforeBindingStop() {
  static std::function<void()> hook;
  return hook;
}

namespace {

// A resolved text before its page top: every form resolves the same few
// hundred texts for every row of every claim.
struct ParsedLinkedField {
  std::string text;
  int tableCode = 0;
  std::string prefix, table, fieldName;
  bool hasType = false;
  std::string type;
  bool hasRow = false;
  int groupIndex = 0, rowIndex = 0;
};

struct ParsedTexts {
  NameIndex index;
  std::vector<ParsedLinkedField> parsed;
  // The texts mostly come from the same few hundred controls, each read
  // where its control keeps it: by that address first, its text compared,
  // so that a control's binding is found without hashing its text.
  struct Recent {
    const char* data = nullptr;
    std::size_t at = 0;
  };
  static constexpr std::size_t kRecent = 1024;
  std::vector<Recent> recent = std::vector<Recent>(kRecent);
  static std::size_t recentSlot(const char* data) {
    return (reinterpret_cast<std::uintptr_t>(data) >> 3) & (kRecent - 1);
  }
  const ParsedLinkedField* find(std::string_view text) {
    Recent& r = recent[recentSlot(text.data())];
    if (r.data == text.data() && parsed[r.at].text == text) return &parsed[r.at];
    const std::size_t at = index.find(text);
    if (at == NameIndex::npos) return nullptr;
    r = {text.data(), at};
    return &parsed[at];
  }
  void add(std::string_view text, ParsedLinkedField p) {
    p.text = std::string(text);
    if (index.add(text, parsed.size()) == parsed.size()) parsed.push_back(std::move(p));
  }
};

// The forms' own tables only: another table may reuse an address.
ParsedTexts* ParsedTextsOf(LinkedPrefixTable prefixes) {
  thread_local ParsedTexts institutional, professional;
  if (prefixes.data() == kInstitutional.data() && prefixes.size() == kInstitutional.size()) return &institutional;
  if (prefixes.data() == kProfessional.data() && prefixes.size() == kProfessional.size()) return &professional;
  return nullptr;
}

bool ResolveUncached(LinkedPrefixTable prefixes, std::string_view text, LinkedBinding& b, ParsedLinkedField& parsed) {
  const std::size_t underscore = text.find('_');
  const std::string prefix = underscore == std::string_view::npos ? std::string() : upper(text.substr(0, underscore));
  const LinkedPrefix* kind = FindLinkedPrefix(prefixes, prefix);
  if (kind == nullptr || prefix.empty()) return false;
  b.tableCode = kind->tableCode;
  b.prefix = prefix;
  b.table = kind->table;

  std::string rest(text);
  if (kind->dropParentheses) rest = rest.substr(0, rest.find('('));
  if (kind->typePart != TypePart::None) {
    std::size_t comma = kind->typePart == TypePart::AfterFirstComma ? rest.find(',') : rest.rfind(',');
    // A comma inside the row part "(g,r)" is no type separator.
    const std::size_t close = rest.find(')');
    if (comma != std::string::npos && close != std::string::npos && comma < close) comma = rest.find(',', close);
    if (comma != std::string::npos) {
      parsed.hasType = true;
      parsed.type = rest.substr(comma + 1, static_cast<std::size_t>(kind->typeWidth));
      *typeSlot(b, prefix) = parsed.type;
      rest.erase(comma);
    }
  }
  b.fieldName = rest;
  b.hasRow = rest.find('(') != std::string::npos;
  b.groupIndex = 0;
  b.rowIndex = 0;
  if (b.hasRow) {
    const std::size_t open = rest.find('(');
    const std::size_t close = rest.find(')', open);
    std::string_view inner = std::string_view(rest).substr(open + 1, close == std::string::npos ? std::string::npos
                                                                                                : close - open - 1);
    if (const std::size_t comma = inner.find(','); comma != std::string_view::npos) {
      b.groupIndex = readRowNumber(inner.substr(0, comma)) - 1;
      inner = inner.substr(comma + 1);
    }
    b.rowIndex = readRowNumber(inner) - 1;
    b.fieldName = rest.substr(0, open);
  }
  parsed.tableCode = b.tableCode;
  parsed.prefix = b.prefix;
  parsed.table = b.table;
  parsed.fieldName = b.fieldName;
  parsed.hasRow = b.hasRow;
  parsed.groupIndex = b.groupIndex;
  parsed.rowIndex = b.rowIndex;
  return true;
}

}  // namespace

bool TryResolveLinkedField(LinkedPrefixTable prefixes, std::string_view text, const PageTopHook& pageTop,
                           LinkedBinding& b) {
  ParsedTexts* known = ParsedTextsOf(prefixes);
  if (const ParsedLinkedField* at = known ? known->find(text) : nullptr) {
    const ParsedLinkedField& p = *at;
    b.tableCode = p.tableCode;
    b.prefix = p.prefix;
    b.table = p.table;
    if (p.hasType) *typeSlot(b, p.prefix) = p.type;
    b.fieldName = p.fieldName;
    b.hasRow = p.hasRow;
    b.groupIndex = p.groupIndex;
    b.rowIndex = p.rowIndex;
  } else {
    ParsedLinkedField parsed;
    if (!ResolveUncached(prefixes, text, b, parsed)) return false;
    if (known) known->add(text, std::move(parsed));
  }
  if (b.hasRow && pageTop) b.rowIndex += pageTop(b);
  return true;
}

void ResolveLinkedField(LinkedPrefixTable prefixes, std::string_view controlName, std::string_view text,
                        const PageTopHook& pageTop, LinkedBinding& binding) {
  if (!TryResolveLinkedField(prefixes, text, pageTop, binding)) StopOnInvalidLinkedField(controlName, text);
}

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
  core::WriteForceReindexOnError(c, true);
  if (BeforeBindingStop()) BeforeBindingStop()();
  edits::EndProgram(kInvalidLinkedFieldExitCode);
}

}  // namespace claims::framework
