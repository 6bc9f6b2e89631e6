/*
 * Turns the mapping rows of one ICD-9 code into a list of headers and tickable ICD-10 codes, and
 * decides which ticks make a complete choice. Build reads the rows and their descriptions and
 * passes them to Fill, which lays out the lines; Tick then changes the Checked flags,
 * SelectEnabled judges them and FillResults copies the ticked codes out. A line refers to its code
 * by index into items_, or holds -1 for a header, so both vectors have to be replaced together, as
 * Fill does.
 */
#include "reference/codes/icd/gem_mapping_list.h"

#include <strings.h>

#include <cstdio>

#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"

namespace reference::codes {
namespace {

// The highest choice list number that can be ticked. SelectEnabled sizes its counters by it, and
// Tickable keeps other numbers away from them.
constexpr int kChoiceLists = 100;

// Fills up to the key width with blanks; longer text is not cut.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// Closes a private table on every way out.
struct ClosedAtEnd {
  dbaccess::TCBTable& t;
  ~ClosedAtEnd() {
    // The destructor may run while another exception is unwinding, and one escaping from Close
    // would then end the program.
    try {
      if (t.IsOpen()) t.Close();
    } catch (...) {
    }
  }
};

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const std::size_t n = std::char_traits<char>::length(prefix);
  return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

}  // namespace

void ClearGEMResults(TICDGEMSelectionResults& Results) {
  Results.Found = false;
  Results.Count = 0;
  for (std::string& code : Results.Codes) code.clear();
  Results.SingleCodeChosen = false;
  Results.ExactMapping = false;
}

void GEMMappingList::Build(const TICDGEMSelectionOptions& Options) {
  const std::string type = Options.Diagnosis ? "1" : "2";
  // The type digit and the code padded to five: diagnosis 4019 gives "14019 ".
  const std::string key = type + Padded(Options.Icd9Code, 5);
  std::vector<TGEMListItem> items;
  {
    dbaccess::TCBTable gem;
    gem.DataBaseName = core::kMainDataBaseName;
    gem.SetFileAlias("ICDGEM");
    gem.OpenMode = dbaccess::TOpenMode::omReadOnly;
    gem.Open();
    ClosedAtEnd closer{gem};
    gem.SetTag("BY_SEQ");
    // Takes in the rows that share this type and code, whatever follows in the key between nine
    // blanks and nine Zs.
    gem.SetScope(key + std::string(9, ' '), key + std::string(9, 'Z'));
    for (gem.GoTop(); !gem.Eof(); gem.Skip(1)) {
      TGEMListItem item;
      item.Code = dbaccess::TrimTrailingBlanks(gem.FieldAsString("ICDG_10_CD"));
      item.Approximate = gem.FieldAsInteger("ICDG_APROX") == 1;
      item.NoMap = gem.FieldAsInteger("ICDG_NOMAP") == 1;
      item.Combination = gem.FieldAsInteger("ICDG_COMB") == 1;
      item.Scenario = gem.FieldAsInteger("ICDG_SCNAR");
      item.ChoiceList = gem.FieldAsInteger("ICDG_CHLST");
      item.ListIndex = static_cast<std::int32_t>(items.size());
      items.push_back(std::move(item));
    }
  }
  {
    dbaccess::TCBTable icd10;
    icd10.DataBaseName = core::kMainDataBaseName;
    icd10.SetFileAlias("ICD10");
    icd10.OpenMode = dbaccess::TOpenMode::omReadOnly;
    icd10.Open();
    ClosedAtEnd closer{icd10};
    icd10.SetTag("BY_CODE");
    icd10.GoTop();
    for (TGEMListItem& item : items) {
      // The ICD-10 code is looked up with the ICD-9 code's type.
      item.Description = icd10.Seek(type + Padded(item.Code, 7)) ? dbaccess::TrimTrailingBlanks(icd10.FieldAsString("ICD_DESC"))
                                                                  : kGEMNoDescription;
    }
  }
  Fill(std::move(items), Options.AllowCombination);
}

// Depends on the order of the rows: a header is written when a number differs from the one before.
// A single code, then scenario 1 with two codes in list 1 and one in list 2, gives nine lines: the
// single header, its code, the combination header, Scenario #1, Choice List #1, two codes, Choice
// List #2, one code.
void GEMMappingList::Fill(std::vector<TGEMListItem> items, bool allowCombination) {
  items_ = std::move(items);
  lines_.clear();
  int singles = 0, scenario = 0, choiceList = 0;
  bool singleHeader = true, noSingleHeader = true;
  auto header = [this](std::string text) { lines_.push_back({std::move(text), -1}); };
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const TGEMListItem& item = items_[i];
    // Gets no line but stays in items_, so the indexes kept in the lines still fit. If all rows
    // are like this, the closing header is the only line.
    if (item.NoMap) continue;
    // Also written when the first row is a combination; the "No Single" header then follows
    // directly below it.
    if (singles == 0 && singleHeader) {
      header("Single Code Mappings (Choose One)");
      singleHeader = false;
    }
    if (!item.Combination) {
      ++singles;
    } else {
      if (singles == 0 && noSingleHeader) {
        header("No Single Code Mappings Available");
        noSingleHeader = false;
      }
      if (item.Scenario != scenario) {
        if (scenario == 0) {
          header("Combination Code Mappings");
          if (!allowCombination) {
            header("Combination Code Selection Not Permitted In Context");
            // The remaining rows get no lines, and since Tick goes through the lines they cannot
            // be ticked either.
            break;
          }
        }
        // Scenario and list numbers are counted up here, not copied from the row, so the rows must
        // number both from 1 without gaps.
        ++scenario;
        header("Scenario #" + std::to_string(scenario) + ":  (Choose One From Each Choice List)");
        // Makes the new scenario open with its own Choice List #1 header.
        choiceList = 0;
      }
      if (item.ChoiceList != choiceList) {
        ++choiceList;
        header("Choice List #" + std::to_string(choiceList) + ":  (Choose One)");
      }
    }
    lines_.push_back({std::string(), static_cast<int>(i)});
  }
  if (lines_.empty()) header("No Equivalent ICD-10 Code Available");
}

bool GEMMappingList::Tickable(const TGEMListItem& item) {
  return !item.Combination || (item.ChoiceList >= 1 && item.ChoiceList <= kChoiceLists);
}

// Headers and lines out of range are ignored. Unticking touches no other code. Ticking a single
// code clears all the others; ticking one in scenario 1, list 2 keeps a tick in scenario 1, list 1
// and clears those in list 2, in other scenarios and on single codes.
void GEMMappingList::Tick(int line) {
  if (line < 0 || line >= static_cast<int>(lines_.size()) || lines_[static_cast<std::size_t>(line)].Item < 0) return;
  TGEMListItem& clicked = items_[static_cast<std::size_t>(lines_[static_cast<std::size_t>(line)].Item)];
  if (!Tickable(clicked)) return;
  clicked.Checked = !clicked.Checked;
  if (!clicked.Checked) return;
  for (TGEMListItem& other : items_) {
    if (&other == &clicked) continue;
    const bool keep = clicked.Combination && other.Combination && other.Scenario == clicked.Scenario &&
                      other.ChoiceList != clicked.ChoiceList;
    if (!keep) other.Checked = false;
  }
}

// True for exactly one single code and no combination, or for one scenario with exactly one tick
// in each of its choice lists.
bool GEMMappingList::SelectEnabled() const {
  int singles = 0, combined = 0, scenario = -1;
  // -1 means the scenario has no such list so far, 0 a list without a tick, and above that the
  // number of ticks.
  std::vector<int> counters(kChoiceLists + 1, -1);  // index 0 unused
  int highest = 0;
  for (const TGEMListItem& item : items_) {
    if (!item.Combination) {
      if (item.Checked) ++singles;
      continue;
    }
    if (item.Checked) ++combined;
    if (singles != 0) continue;
    // The first ticked combination row settles which scenario is judged.
    if (item.Checked && scenario == -1) scenario = item.Scenario;
    if (item.Checked && item.Scenario != scenario) break;
    if (item.Scenario != scenario) continue;
    // A row outside the counted choice lists can never be ticked; it takes
    // no part in the rule.
    if (!Tickable(item)) continue;
    // Rows of the scenario ahead of its first tick were skipped above, so the lower lists are
    // marked as required here. With just a code of list 2 ticked, list 1 gets 0 and the choice is
    // refused below.
    for (int list = 1; list <= item.ChoiceList; ++list)
      if (counters[static_cast<std::size_t>(list)] == -1) counters[static_cast<std::size_t>(list)] = 0;
    if (item.ChoiceList > highest) highest = item.ChoiceList;
    if (item.Checked) ++counters[static_cast<std::size_t>(item.ChoiceList)];
  }
  if (singles == 1 && combined == 0) return true;
  // Still -1 when no combination was ticked.
  if (scenario <= 0) return false;
  // The result holds 20 codes: a scenario that needs more cannot be returned.
  if (highest > kMaxGEMCodes || combined > kMaxGEMCodes) return false;
  for (int list = 1; list <= kChoiceLists; ++list) {
    const int n = counters[static_cast<std::size_t>(list)];
    if (n != -1 && n != 1) return false;
  }
  return true;
}

// Appends at Results.Count, so the results must have been cleared before. Codes past the capacity
// are dropped. ExactMapping is set by a ticked single code that is not approximate; combinations
// leave both flags as they are.
void GEMMappingList::FillResults(TICDGEMSelectionResults& Results) const {
  Results.Found = true;
  for (const TGEMListItem& item : items_) {
    if (!item.Checked || Results.Count >= kMaxGEMCodes) continue;
    Results.Codes[static_cast<std::size_t>(Results.Count)] = item.Code;
    ++Results.Count;
    if (!item.Combination) {
      Results.SingleCodeChosen = true;
      if (!item.Approximate) Results.ExactMapping = true;
    }
  }
}

// Headers are recognised by how their text begins, so a change of wording in Fill must be repeated
// here. "Combination Code Selection" is tested in full because "Combination Code Mappings" belongs
// at 0. The line number must be valid; it is not checked.
int GEMMappingList::Indent(int line) const {
  const GEMLine& l = lines_[static_cast<std::size_t>(line)];
  if (l.Item >= 0) return items_[static_cast<std::size_t>(l.Item)].Combination ? 30 : 10;
  if (StartsWithNoCase(l.Text, "No Single") || StartsWithNoCase(l.Text, "Combination Code Selection") ||
      StartsWithNoCase(l.Text, "Scenario"))
    return 10;
  if (StartsWithNoCase(l.Text, "Choice")) return 20;
  return 0;
}

}  // namespace reference::codes
