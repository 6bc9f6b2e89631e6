/*
 * Turns the text of an edit import file into rule records, a list of fields to clear and the
 * matching log lines. ParseEditImportFile reads line by line, collects each block into one string
 * and passes it to the parser for edit or delete blocks. These check widths, allowed letters,
 * numbers and dates, and the first fault ends the reading with false. The caller must not use the
 * lists after that, since they may hold the blocks read before the fault.
 */
#include "edits/distribution/edit_import_file.h"

#include <algorithm>

#include "common/text_util.h"
#include "platform/delphi/number_text.h"

namespace edits {
namespace {

// The first line has to equal one of these exactly, with no trimming or change of case.
constexpr std::string_view kHeaders[] = {"[*** KESTRA DISTRIBUTION EDIT IMPORT/EXPORT FILE ***]",
                                         "[*** KESTRA ZENTA DISTRIBUTION EDIT IMPORT/EXPORT FILE ***]"};
constexpr std::string_view kStartEdit = "[--- START EDIT ---]";
constexpr std::string_view kStartDelete = "[--- DELETE EDITS FOR FIELD ---]";
constexpr std::string_view kEndBlock = "[--- END EDIT ---]";
constexpr std::string_view kEndOfFile = "[*** END OF FILE ***]";

// The widths of the rule table's FILE, FIELD and NAME: a longer value would
// be cut into another rule's name.
constexpr std::size_t kFileWidth = 8, kFieldWidth = 10, kNameWidth = 20;

// Each single blank separates, so "A  B" gives "A", "" and "B", and an empty text gives one empty
// field. The callers check the exact field count, so a doubled blank shifts the fields and is not
// ignored.
std::vector<std::string_view> SplitAtBlanks(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t blank = text.find(' ');
    fields.push_back(text.substr(0, blank));
    if (blank == std::string_view::npos) break;
    text.remove_prefix(blank + 1);
  }
  return fields;
}

// Accepts exactly one character out of allowed: with "953", the field "5" sets value to '5', while
// "55" and "" are refused and leave value as it was.
bool OneOf(std::string_view field, std::string_view allowed, char& value) {
  if (field.size() != 1 || allowed.find(field[0]) == std::string_view::npos) return false;
  value = field[0];
  return true;
}

bool Logical(std::string_view field, bool& value) {
  char ch = 0;
  if (!OneOf(field, "TF", ch)) return false;
  value = ch == 'T';
  return true;
}

// MM/DD/YYYY; an empty field leaves the date unset.
bool Date(std::string_view field, platform::delphi::TDateTime& value) {
  value = 0;
  if (field.empty()) return true;
  if (field.size() != 10) return false;
  // Reads a fixed number of digits with no sign or blank allowed: "07" gives 0 * 10 + 0 = 0, then
  // 0 * 10 + 7 = 7.
  auto number = [&](std::size_t at, std::size_t width, int& out) {
    out = 0;
    for (std::size_t i = at; i < at + width; ++i) {
      if (field[i] < '0' || field[i] > '9') return false;
      out = out * 10 + (field[i] - '0');
    }
    return true;
  };
  int month = 0, day = 0, year = 0;
  if (!number(0, 2, month) || !number(3, 2, day) || !number(6, 4, year)) return false;
  // The digits alone could still name an impossible day such as 02/30, which is refused here.
  const auto date = platform::delphi::TryEncodeDate(year, month, day);
  if (!date) return false;
  value = *date;
  return true;
}

// The text between two markers, trimmed; false when either is missing.
bool Part(std::string_view text, std::string_view open, std::string_view close, std::size_t& at, std::string& part) {
  const std::size_t begin = text.find(open, at);
  if (begin == std::string_view::npos) return false;
  const std::size_t from = begin + open.size();
  const std::size_t end = close.empty() ? text.size() : text.find(close, from);
  if (end == std::string_view::npos) return false;
  part = common::Trim(text.substr(from, end - from));
  // Stops at the closing marker, not after it, because the next call looks for that same marker as
  // its opening one. This also forces the four parts to come in order.
  at = end;
  return true;
}

bool ParseEditBlock(std::string_view text, TEditInfoRecord& r) {
  const std::size_t selection = text.find("[SELECTION]");
  if (selection == std::string_view::npos) return false;
  // The header is FILE, FIELD, FF_LEVEL, SEQ, NAME, LEVEL and STATUS. "BCLINES L_HCPCS F 10 MYRULE
  // 9 P" gives seven fields, with MYRULE at index 4.
  const std::vector<std::string_view> header = SplitAtBlanks(common::TrimView(text.substr(0, selection)));
  std::size_t at = selection;
  std::string misc;
  if (!Part(text, "[SELECTION]", "[EDIT SPEC]", at, r.Select) || !Part(text, "[EDIT SPEC]", "[MESSAGE]", at, r.Edit) ||
      !Part(text, "[MESSAGE]", "[MISC FIELDS]", at, r.Message) || !Part(text, "[MISC FIELDS]", "", at, misc))
    return false;
  if (header.size() != 7) return false;
  r.File.assign(header[0]);
  r.Field.assign(header[1]);
  r.Name.assign(header[4]);
  if (r.File.empty() || r.Field.empty() || r.Name.empty()) return false;
  if (r.File.size() > kFileWidth || r.Field.size() > kFieldWidth || r.Name.size() > kNameWidth) return false;
  if (header[2].empty() || (header[2][0] != 'F' && header[2][0] != 'A')) return false;
  r.FfLevel = header[2][0];
  const auto seq = platform::delphi::TryStrToInt(header[3]);
  // SEQ is a 4-digit field.
  if (!seq || *seq < 0 || *seq > 9999) return false;
  // Stored again from the number, so "0010" becomes "10".
  r.Seq = std::to_string(*seq);
  if (!OneOf(header[5], "953", r.Level) || !OneOf(header[6], "PT", r.Status)) return false;
  // The six fields are FATAL, STOPHERE, ONCEONLY, USERID, DT_ADD and DT_CHG, in that order.
  const std::vector<std::string_view> fields = SplitAtBlanks(misc);
  if (fields.size() != 6) return false;
  if (!Logical(fields[0], r.Fatal) || !Logical(fields[1], r.StopHere) || !Logical(fields[2], r.OnceOnly)) return false;
  r.UserId.assign(fields[3]);
  return Date(fields[4], r.DtAdd) && Date(fields[5], r.DtChg);
}

// Splits at the first blank and trims the rest, so extra blanks between FILE and FIELD do no harm
// here, unlike in an edit block's header.
bool ParseDeleteBlock(std::string_view text, std::string& file, std::string& field) {
  text = common::TrimView(text);
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return false;
  file = common::Trim(text.substr(0, blank));
  field = common::Trim(text.substr(blank + 1));
  return !file.empty() && !field.empty() && file.size() <= kFileWidth && field.size() <= kFieldWidth;
}

}  // namespace

bool ParseEditImportFile(std::string_view text, EditImportFile& file) {
  file = EditImportFile();
  common::TextLineReader lines(text);
  std::string_view line;
  // Each return goes through this, so LastLine is set on success and on failure alike.
  auto done = [&](bool valid) {
    file.LastLine = lines.Number();
    return valid;
  };
  if (!lines.Next(line) || std::find(std::begin(kHeaders), std::end(kHeaders), line) == std::end(kHeaders))
    return done(false);
  for (;;) {
    // A file that stops before its end line is refused, so a cut-off copy is not taken for a
    // complete one.
    if (!lines.Next(line)) return done(false);
    if (line == kEndOfFile) break;
    if (common::TrimView(line).empty()) continue;
    const bool edit = line == kStartEdit;
    if (!edit && line != kStartDelete) return done(false);
    std::string block;
    for (;;) {
      if (!lines.Next(line)) return done(false);
      if (line == kEndBlock) break;
      // Lines are joined with nothing between them: "AB" and "CD" become "ABCD". A blank needed
      // between two words has to stand in one of the lines.
      block.append(line);
    }
    if (edit) {
      TEditInfoRecord r;
      if (!ParseEditBlock(block, r)) return done(false);
      file.Activities.push_back("ADD: " + PadRight(r.File, 8) + " " + PadRight(r.Field, 10) + " " +
                                std::string(1, r.FfLevel) + " " + PadRight(r.Name, 20) + " " + std::string(1, r.Level));
      file.Edits.push_back(std::move(r));
    } else {
      std::string fileName, field;
      if (!ParseDeleteBlock(block, fileName, field)) return done(false);
      file.Activities.push_back("CLR: " + PadRight(fileName, 8) + " " + PadRight(field, 10));
      std::string key = common::UpperCase(PadRight(fileName, 8) + PadRight(field, 10));
      // Inserting at the lower bound keeps the list sorted and drops repeats, as the binary search
      // in the merge needs.
      const auto at = std::lower_bound(file.ClearList.begin(), file.ClearList.end(), key);
      if (at == file.ClearList.end() || *at != key) file.ClearList.insert(at, std::move(key));
    }
  }
  return done(true);
}

}  // namespace edits
