/*
 * Moves the values of plan of care lines between three places: the form's controls, addressed by
 * field name, the in-memory entries, and the current row of a line table. StoreLineValue and
 * LineValue serve the controls, the Read and Write functions serve the rows, and an entry sits
 * between the two. The row functions act on whatever row the table stands on, so the caller has to
 * position it first. Field writes compare with the stored value first, so an unchanged entry
 * leaves its row untouched.
 */
#include "attachments/plan_of_care/poc_lines.h"

#include <cstdio>

#include "common/text_util.h"
#include "dbaccess/cb_table.h"

namespace attachments::plan_of_care {

namespace {

// Pads to two digits, so 3 after "TF_TREAT" gives "TF_TREAT03", the form codeNumber accepts. The
// buffer leaves 15 characters for prefix and number; a longer name would be cut.
std::string numbered(const char* prefix, int n) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%02d", prefix, n);
  return name;
}

bool anyFilled(const auto& codes) {
  for (const std::string& c : codes)
    if (!common::TrimView(c).empty()) return true;
  return false;
}

// The integer counterpart of ReplaceTextIfChanged: an equal value causes no write.
void replaceIntegerIfChanged(dbaccess::TCBTable& table, const std::string& field, int value) {
  if (table.FieldAsInteger(field) != value) table.ReplaceInteger(field, value);
}

// The code number of "TF_FRQDRnn" / "TF_TREATnn" within 1..count, else 0.
int codeNumber(std::string_view field, std::string_view prefix, int count) {
  // The exact length is checked first, which makes the two digit reads below stay inside the name.
  // With a count of 25, "TF_TREAT03" gives 3, while "TF_TREAT3", "TF_TREAT00" and "TF_TREAT26"
  // give 0.
  if (field.size() != prefix.size() + 2 || field.substr(0, prefix.size()) != prefix) return 0;
  const char a = field[prefix.size()], b = field[prefix.size() + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return 0;
  const int n = (a - '0') * 10 + (b - '0');
  return n >= 1 && n <= count ? n : 0;
}

// A whole visit count of at most 2 places ("" is 0).
bool visitCount(std::string_view text, int& value) {
  const std::string_view t = common::TrimView(text);
  if (t.empty()) {
    value = 0;
    return true;
  }
  std::size_t i = t[0] == '-' ? 1 : 0;
  // A minus sign uses one of the two places: "99" and "-5" pass, "100", "-10" and a lone "-" are
  // refused. The output value is set only on success.
  if (i == t.size() || t.size() > 2) return false;
  int v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
  }
  value = t[0] == '-' ? -v : v;
  return true;
}

std::string countText(int value) { return value == 0 ? "" : std::to_string(value); }

}  // namespace

bool StoreLineValue(TPocFreqDurRecord& entry, std::string_view field, std::string_view value) {
  const std::string v = common::Trim(value);
  if (field == "TF_DISCIPL") {
    entry.Discipline = v;
  } else if (field == "TF_VISITS" || field == "TF_PROJVST") {
    // Parsed into a local, so that refused text returns before the entry or its Changed flag is
    // touched.
    int n = 0;
    if (!visitCount(v, n)) return false;
    (field == "TF_VISITS" ? entry.VisitsThisBill : entry.VisitsProjected) = n;
  } else if (const int f = codeNumber(field, "TF_FRQDR", kFreqDurCodeCount)) {
    entry.FreqDur[static_cast<std::size_t>(f - 1)] = v;
  } else if (const int t = codeNumber(field, "TF_TREAT", kTreatCodeCount)) {
    entry.TreatCode[static_cast<std::size_t>(t - 1)] = v;
  } else {
    // Reached when both codeNumber calls gave 0, which covers unknown names as well as code
    // numbers out of range.
    return false;
  }
  // Set for every stored value, even one equal to what the entry already held.
  entry.Changed = true;
  return true;
}

bool StoreLineValue(TPocNarrativeRecord& entry, std::string_view field, std::string_view value) {
  if (field == "TN_NARFRM")
    entry.Form = common::Trim(value);
  else if (field == "TN_NARID")
    entry.Block = common::Trim(value);
  else if (field == "TN_NARR")
    entry.Text = std::string(value);
  else
    return false;
  entry.Changed = true;
  return true;
}

std::string LineValue(const TPocFreqDurRecord& entry, std::string_view field) {
  if (field == "TF_DISCIPL") return entry.Discipline;
  if (field == "TF_VISITS") return countText(entry.VisitsThisBill);
  if (field == "TF_PROJVST") return countText(entry.VisitsProjected);
  if (const int f = codeNumber(field, "TF_FRQDR", kFreqDurCodeCount)) return entry.FreqDur[static_cast<std::size_t>(f - 1)];
  if (const int t = codeNumber(field, "TF_TREAT", kTreatCodeCount)) return entry.TreatCode[static_cast<std::size_t>(t - 1)];
  return "";
}

std::string LineValue(const TPocNarrativeRecord& entry, std::string_view field) {
  if (field == "TN_NARFRM") return entry.Form;
  if (field == "TN_NARID") return entry.Block;
  if (field == "TN_NARR") return entry.Text;
  return "";
}

std::string FreqDurFieldName(int n) { return numbered("TF_FRQDR", n); }
std::string TreatCodeFieldName(int n) { return numbered("TF_TREAT", n); }

// Blank-only text and zero counts do not count as data, but a negative count does. RecNo and
// Changed are ignored, so an entry can have a row and still hold no data.
bool TPocFreqDurRecord::HoldsData() const {
  return !common::TrimView(Discipline).empty() || VisitsThisBill != 0 || VisitsProjected != 0 ||
         anyFilled(FreqDur) || anyFilled(TreatCode);
}

bool TPocNarrativeRecord::HoldsData() const {
  return !common::TrimView(Form).empty() || !common::TrimView(Block).empty() || !common::TrimView(Text).empty();
}

bool ReplaceTextIfChanged(dbaccess::TCBTable& table, const std::string& field, std::string_view value) {
  if (table.FieldType(field) == 'M') {
    // A memo keeps its text as keyed.
    if (table.FieldAsStringRaw(field) == value) return false;
    table.ReplaceMemo(field, std::string(value));
    return true;
  }
  // Only trailing blanks are dropped here, from the value compared and the value written alike;
  // callers that want leading blanks gone trim before the call.
  const std::string_view wanted = common::TrimRightView(value);
  if (table.FieldAsString(field) == wanted) return false;
  table.ReplaceString(field, std::string(wanted));
  return true;
}

void ReadFreqDurRow(dbaccess::TCBTable& table, TPocFreqDurRecord& entry) {
  entry.Discipline = common::Trim(table.FieldAsString("TF_DISCIPL"));
  entry.VisitsThisBill = table.FieldAsInteger("TF_VISITS");
  entry.VisitsProjected = table.FieldAsInteger("TF_PROJVST");
  for (int n = 1; n <= kFreqDurCodeCount; ++n)
    entry.FreqDur[static_cast<std::size_t>(n - 1)] = common::Trim(table.FieldAsString(FreqDurFieldName(n)));
  for (int n = 1; n <= kTreatCodeCount; ++n)
    entry.TreatCode[static_cast<std::size_t>(n - 1)] = common::Trim(table.FieldAsString(TreatCodeFieldName(n)));
}

// Neither RecNo nor Changed is consulted or reset: the differences are found field by field
// against the row, and the flag stays for the caller to handle.
void WriteFreqDurRow(dbaccess::TCBTable& table, const TPocFreqDurRecord& entry) {
  ReplaceTextIfChanged(table, "TF_DISCIPL", common::TrimView(entry.Discipline));
  replaceIntegerIfChanged(table, "TF_VISITS", entry.VisitsThisBill);
  replaceIntegerIfChanged(table, "TF_PROJVST", entry.VisitsProjected);
  for (int n = 1; n <= kFreqDurCodeCount; ++n)
    ReplaceTextIfChanged(table, FreqDurFieldName(n), common::TrimView(entry.FreqDur[static_cast<std::size_t>(n - 1)]));
  for (int n = 1; n <= kTreatCodeCount; ++n)
    ReplaceTextIfChanged(table, TreatCodeFieldName(n),
                         common::TrimView(entry.TreatCode[static_cast<std::size_t>(n - 1)]));
}

void ReadNarrativeRow(dbaccess::TCBTable& table, TPocNarrativeRecord& entry) {
  entry.Form = common::Trim(table.FieldAsString("TN_NARFRM"));
  entry.Block = common::Trim(table.FieldAsString("TN_NARID"));
  // Read raw because ReplaceTextIfChanged compares a memo raw as well; an unedited narrative then
  // matches exactly and its memo is not rewritten.
  entry.Text = table.FieldAsStringRaw("TN_NARR");
}

void WriteNarrativeRow(dbaccess::TCBTable& table, const TPocNarrativeRecord& entry) {
  ReplaceTextIfChanged(table, "TN_NARFRM", common::TrimView(entry.Form));
  ReplaceTextIfChanged(table, "TN_NARID", common::TrimView(entry.Block));
  // Passed untrimmed, unlike form and block, so that a change in blanks or line ends alone still
  // reaches a memo.
  ReplaceTextIfChanged(table, "TN_NARR", entry.Text);
}

}  // namespace attachments::plan_of_care
