/*
 * Finds the submitter row that best fits a claim type, LOB and payer, and steps through the payer
 * list as the user types. The search tries a list of fixed-width index keys from the most exact to
 * the type's default and turns the first match into options; with no match the result stays
 * default-constructed.
 */
#include "prepare/gui/submitter_search.h"

#include <cctype>

#include "common/text_util.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"

namespace prepare::gui {
namespace {

std::string Padded(std::string_view text, std::size_t width) {
  std::string s(text);
  s.resize(width, ' ');
  return s;
}

}  // namespace

// Each key is 13 characters: type, LOB padded to 3 and payer padded to 9. U, MCA and 04412 give
// keys 1, 3, 5 and 6; a payer longer than five characters adds 2 and 4 with its first five.
std::vector<SubmitterSearchKey> SubmitterSearchKeys(char type, std::string_view lobText, std::string_view payerText) {
  const std::string lob = common::Trim(lobText), payer = common::Trim(payerText);
  const std::string t(1, type), blankLob(3, ' ');
  std::vector<SubmitterSearchKey> keys{{1, t + Padded(lob, 3) + Padded(payer, 9)}};
  if (payer.size() > 5) keys.push_back({2, t + Padded(lob, 3) + Padded(payer.substr(0, 5), 9)});
  if (!payer.empty()) keys.push_back({3, t + blankLob + Padded(payer, 9)});
  if (payer.size() > 5) keys.push_back({4, t + blankLob + Padded(payer.substr(0, 5), 9)});
  if (!payer.empty()) keys.push_back({5, t + Padded(lob, 3) + std::string(9, ' ')});
  if (!lob.empty()) keys.push_back({6, t + std::string(12, ' ')});
  return keys;
}

std::string AnsiVersionText(std::string_view stored) {
  const std::string v = common::Trim(stored);
  std::string text = v.size() > 1 ? v.substr(1, 3) : std::string();
  // A trailing pair starting with A is kept: 005010A1 gives 050, then A1.
  if (v.size() >= 2 && v[v.size() - 2] == 'A') text += v.substr(v.size() - 2);
  return text;
}

namespace {

SubmitterOptions OptionsOf(dbaccess::TCBTable& t) {
  const auto text = [&t](const char* field) { return common::Trim(t.FieldAsString(field)); };
  SubmitterOptions o;
  o.format = text("S_OUTPUT") == "E" ? 'E' : 'A';
  o.production = text("S_TESTPROD") == "P";
  o.includeErrors = text("S_SUBERRS") == "Y";
  o.outputFileName = text("S_FILENM");
  o.ansiVersion = AnsiVersionText(text("S_ANSIVER"));
  o.splitByPayer = text("S_SPLT837") == "Y";
  return o;
}

}  // namespace

SubmitterSearchResult FindPrepareSubmitter(char type, std::string_view lob, std::string_view payerID) {
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("SUBMIT");
  t.Open();
  SubmitterSearchResult result;
  try {
    t.GoTop();
    if (!t.Eof() && t.ValidRecord()) {
      t.SetTag("BY_TYLOBPY");
      for (const SubmitterSearchKey& k : SubmitterSearchKeys(type, lob, payerID)) {
        if (!t.Seek(k.key)) continue;
        result = {k.number, OptionsOf(t)};
        break;
      }
    }
  } catch (...) {
    t.Close();
    throw;
  }
  t.Close();
  return result;
}

// Updates the buffer, then picks the first entry whose prefix is not below it. Entries must be
// sorted from index 1 on; index 0 stands for an empty buffer, and text beyond the last entry
// selects that one.
int PayerTypeAheadIndex(const std::vector<std::string>& entries, std::string& buffer, char key) {
  const unsigned char c = static_cast<unsigned char>(key);
  if (key == '\b') {
    if (!buffer.empty()) buffer.pop_back();
  } else if (std::isalnum(c)) {
    buffer += static_cast<char>(std::toupper(c));
  }
  if (buffer.empty()) return 0;
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (common::CompareTextAscii(entries[i].substr(0, buffer.size()), buffer) >= 0) return static_cast<int>(i);
  return static_cast<int>(entries.size()) - 1;
}

}  // namespace prepare::gui
