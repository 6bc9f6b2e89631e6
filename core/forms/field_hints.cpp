/*
 * Finds the fly-over text for a bound control and wraps it for display. The form name and the
 * prefix of the linked field select a table name; table and field then form an upper-cased key,
 * looked up first among the site's override rows and then among the built-in ones. The override
 * rows come from a function given to the constructor and are kept in the FieldHints object after
 * the first request, whereas the built-in index is shared by all instances.
 */
#include "core/forms/field_hints.h"

#include <algorithm>
#include <array>

#include "core/core_state.h"
#include "dbaccess/cb_table.h"

namespace core::forms {

namespace {

constexpr std::size_t kContinuedRowLength = 254;

// Changes a to z only, so the result does not depend on the locale and bytes outside ASCII pass
// unchanged.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The bar keeps the parts apart: without it, AB with C and A with BC would share a key. Both maps
// are filled and searched through this function, so their keys agree.
std::string hintKey(std::string_view table, std::string_view field) {
  std::string key = upper(table);
  key += '|';
  key += upper(field);
  return key;
}

struct PrefixTable {
  std::string_view prefix;
  std::string_view table;
};

struct FormHintTables {
  std::array<std::string_view, 2> names;  // second may be empty
  bool memos;
  // When this is set the prefixes are not consulted, so even a field without an underscore gets a
  // table.
  std::string_view anyTable;  // every control of the form takes this table
  // Places left over are empty and are skipped in the search. frmClaimEntry1500 fills all eight,
  // so a ninth prefix needs a larger array.
  std::array<PrefixTable, 8> prefixes;
};

// Prefixes are compared whole, so C does not catch a CP field and the order within a form is free.
constexpr FormHintTables kForms[] = {
    {{"frmClaimEntryUB92", ""},
     true,
     "",
     {{{"C", "BCCLAIM"},
       {"L", "BCLINES"},
       {"CP", "BCCPAYER"},
       {"CD", "BCCCODES"},
       {"RE", "BCRECRN"},
       {"NM", "BCRECNM"},
       {"ID", "BCRECID"}}}},
    {{"FrameUB92CobPayer1", "FrameUB92CobPayer2"}, true, "", {{{"CP", "BCCPAYER"}, {"CO", "BCCOB"}}}},
    {{"FrameUB92CobLine", ""}, true, "", {{{"LC", "BCLINESC"}, {"CO", "BCCOB"}}}},
    {{"frmClaimEntry1500", ""},
     true,
     "",
     {{{"C", "BSCLAIM"},
       {"L", "BSLINES"},
       {"LA", "BSLINESA"},
       {"A", "BSATTACH"},
       {"CP", "BSCPAYER"},
       {"RE", "BSRECRN"},
       {"NM", "BSRECNM"},
       {"ID", "BSRECID"}}}},
    {{"FrameDmepos", ""}, true, "BSATTCHD", {}},
    {{"FrameCobPayer1", "FrameCobPayer2"}, true, "", {{{"CP", "BSCPAYER"}, {"CO", "BSCOB"}}}},
    {{"FrameCobLine", ""},
     true,
     "",
     {{{"L", "BSLINES"}, {"LA", "BSLINESA"}, {"LC", "BSLINESC"}, {"CO", "BSCOB"}}}},
    {{"frmRosterBilling1500", ""}, false, "", {{{"R", "BSROSTER"}, {"RL", "BSROSTLN"}}}},
    {{"frmPlanOfCareUB92", ""}, true, "", {{{"T", "BCPOC"}, {"TF", "BCPOCFRQ"}, {"TN", "BCPOCNAR"}}}},
    {{"frmMedicalAttachUB92", ""}, true, "", {{{"M", "BCMEDAT"}, {"ML", "BCMEDATL"}}}},
    {{"frmEligReqEntry", "frmEligReqEntryLite"}, false, "", {{{"E", "BXELGRQ"}, {"EL", "BXELGRQL"}}}},
    {{"frmPatUp", ""}, true, "PATIENT", {}},
    {{"frmPayUp", ""}, true, "PAYER", {}},
    {{"frmProvUpdateUB92", ""}, true, "BCPROV", {}},
    {{"frmProvUpdate1500", ""}, true, "BSPROV", {}},
    {{"frmSubmitter", ""}, true, "SUBMIT", {}},
};

const FormHintTables* formTables(std::string_view formName) {
  for (const auto& f : kForms) {
    // The second name is tested for emptiness first, or an empty form name would match the first
    // entry and take the tables of frmClaimEntryUB92.
    if (f.names[0] == formName || (!f.names[1].empty() && f.names[1] == formName)) return &f;
  }
  return nullptr;
}

// The built-in rows by upper-cased key; the first row of a key wins.
const std::unordered_map<std::string, std::string>& builtInIndex() {
  static const auto index = [] {
    std::unordered_map<std::string, std::string> map;
    map.reserve(BuiltInFieldHints().size());
    for (const auto& r : BuiltInFieldHints()) {
      std::string text(r.Hint);
      text += r.HintContinued;
      // emplace leaves a key that is already present alone; an assignment would let the later of
      // two rows win.
      map.emplace(hintKey(r.TableName, r.FieldName), std::move(text));
    }
    return map;
  }();
  return index;
}

// The cast is needed where char is signed: bytes from 0x80 up would be negative there and be
// trimmed like control characters.
bool isTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

// The form name must match in case, the prefix need not. On frmClaimEntryUB92, "CD_CODE(1),C" has
// the prefix CD and so takes BCCCODES. The memo test precedes the form-wide table, so a form
// without memo hints refuses memos in either case.
std::string_view FieldHintTableFor(std::string_view formName, std::string_view linkedField, bool isMemo) {
  const FormHintTables* form = formTables(formName);
  if (!form || (isMemo && !form->memos)) return {};
  if (!form->anyTable.empty()) return form->anyTable;
  const auto underscore = linkedField.find('_');
  if (underscore == std::string_view::npos) return {};
  const std::string prefix = upper(linkedField.substr(0, underscore));
  for (const auto& p : form->prefixes) {
    if (!p.prefix.empty() && p.prefix == prefix) return p.table;
  }
  return {};
}

int FieldHintLineWidth(int setting) { return std::clamp(setting, 40, 120); }

// While more than `width` characters remain: a line break that begins
// within the first `width` characters ends the line there; otherwise the
// line ends at the first blank (kept, a line break added) or line break at
// or after `width`.
std::string WrapFieldHint(std::string_view text, int width) {
  // A width of 0 would divide by zero in the reserve below and make w - 1 wrap round to a huge
  // number.
  if (width < 1) width = 1;
  const auto w = static_cast<std::size_t>(width);
  std::string out;
  out.reserve(text.size() + text.size() / w * 2 + 2);
  std::string_view rest = text;
  while (rest.size() > w) {
    const auto crlf = rest.find("\r\n");
    if (crlf != std::string_view::npos && crlf <= w - 1) {
      out.append(rest.substr(0, crlf + 2));
      rest.remove_prefix(crlf + 2);
      continue;
    }
    // The search starts at the last character that fits, so a word is not split and a line may run
    // over. With width 40 and the first blank at index 44, the line holds 45 characters.
    const auto cut = rest.find_first_of(" \r", w - 1);
    if (cut == std::string_view::npos) {
      out.append(rest);
      rest = {};
      break;
    }
    if (rest[cut] == '\r') {
      // A carriage return and its line feed go out together; a lone carriage return ends the line
      // with nothing added.
      const std::size_t through = cut + 1 < rest.size() && rest[cut + 1] == '\n' ? cut + 2 : cut + 1;
      out.append(rest.substr(0, through));
      rest.remove_prefix(through);
    } else {
      out.append(rest.substr(0, cut + 1));
      out += "\r\n";
      rest.remove_prefix(cut + 1);
    }
  }
  out.append(rest);
  // Trimming comes last so that it also removes a break added after a blank at the very end of the
  // text.
  std::size_t begin = 0;
  std::size_t end = out.size();
  while (begin < end && isTrimmed(out[begin])) ++begin;
  while (end > begin && isTrimmed(out[end - 1])) --end;
  return out.substr(begin, end - begin);
}

std::unordered_map<std::string, std::string> AssembleFieldHintOverrides(
    std::span<const FieldHintOverrideRow> rows) {
  std::unordered_map<std::string, std::string> map;
  std::string previousKey;
  std::string* current = nullptr;
  std::string discarded;  // a later run of a key already held
  for (const auto& row : rows) {
    std::string key = hintKey(row.file, row.field);
    std::string_view data = row.data;
    // A full row of 253 characters and a bar followed by one of 20 gives 273 characters. The bar
    // is only dropped here; whether the next row is joined depends on its key alone.
    if (data.size() == kContinuedRowLength && data.back() == '|') data.remove_suffix(1);
    if (current == nullptr || key != previousKey) {
      auto [it, inserted] = map.try_emplace(key);
      if (inserted) {
        current = &it->second;
      } else {
        // Rows of a later run are collected here and dropped. Appended to the map entry, they
        // would run two separate texts together.
        discarded.clear();
        current = &discarded;
      }
      previousKey = std::move(key);
    }
    current->append(data);
  }
  return map;
}

FieldHints::FieldHints(OverrideSource source) : source_(std::move(source)) {}

void FieldHints::loadOverrides() {
  if (overridesLoaded_) return;
  // Counts as loaded even when the read fails: later calls run without it.
  overridesLoaded_ = true;
  if (!source_) return;
  // If this throws, overrides_ has not been touched and stays empty, so later calls find the
  // built-in texts.
  const auto rows = source_();
  overrides_ = AssembleFieldHintOverrides(rows);
}

std::optional<std::string> FieldHints::TextFor(std::string_view table, std::string_view field) {
  loadOverrides();
  const std::string key = hintKey(table, field);
  // An override with empty text does not suppress the hint: the search goes on to the built-in
  // row.
  if (auto it = overrides_.find(key); it != overrides_.end() && !it->second.empty()) return it->second;
  const auto& builtIn = builtInIndex();
  if (auto it = builtIn.find(key); it != builtIn.end()) return it->second;
  return std::nullopt;
}

std::optional<std::string> FieldHints::HintFor(std::string_view formName, std::string_view linkedField,
                                               bool isMemo, int width) {
  // Loading precedes the choice of table, so a read failure comes out even for a form that has
  // none.
  loadOverrides();
  const auto table = FieldHintTableFor(formName, linkedField, isMemo);
  if (table.empty()) return std::nullopt;
  auto text = TextFor(table, linkedField);
  if (!text) return std::nullopt;
  // The bar is added after wrapping, so it does not count towards the width.
  return WrapFieldHint(*text, width) + "|";
}

void FieldHints::ApplyFieldHints(std::string_view formName, std::span<FieldHintTarget> controls, int width) {
  loadOverrides();
  for (auto& c : controls) {
    if (auto hint = HintFor(formName, c.linkedField, c.isMemo, width)) c.hint = std::move(hint);
  }
}

void FieldHints::ApplyFieldHints(const Core& core, std::string_view formName,
                                 std::span<FieldHintTarget> controls) {
  // Only this overload limits the width to 40 to 120; the other takes it as given.
  ApplyFieldHints(formName, controls, FieldHintLineWidth(core.settings.FlyOverFieldHintLineLength));
}

std::vector<FieldHintOverrideRow> ReadFieldHintOverrideTable(const std::string& databaseName) {
  dbaccess::TCBTable table;
  table.DataBaseName = databaseName;
  table.SetFileAlias("fldhint");
  table.OpenMode = dbaccess::TOpenMode::omReadOnly;
  table.Open();
  // The rows of one hint follow one another only in this order: without the
  // tag the read fails (the tag error) rather than assembling hints wrongly.
  table.SetTag("BY_ORDER");
  std::vector<FieldHintOverrideRow> rows;
  for (table.GoTop(); !table.Eof(); table.Skip(1)) {
    rows.push_back({table.FieldAsString("FH_FILE"), table.FieldAsString("FH_FIELD"), table.FieldAsString("FH_DATA")});
  }
  table.Close();
  return rows;
}

FieldHints& ProgramFieldHints() {
  // Nothing is read when the object is made. The database "cdbOrb" has to be available by the
  // first request for a hint.
  static FieldHints hints([] { return ReadFieldHintOverrideTable("cdbOrb"); });
  return hints;
}

}  // namespace core::forms
