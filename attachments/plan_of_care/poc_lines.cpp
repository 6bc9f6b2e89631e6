#include "attachments/plan_of_care/poc_lines.h"

#include <cstdio>

#include "common/text_util.h"
#include "dbaccess/cb_table.h"

namespace attachments::plan_of_care {

namespace {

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

void replaceIntegerIfChanged(dbaccess::TCBTable& table, const std::string& field, int value) {
  if (table.FieldAsInteger(field) != value) table.ReplaceInteger(field, value);
}

}  // namespace

std::string FreqDurFieldName(int n) { return numbered("TF_FRQDR", n); }
std::string TreatCodeFieldName(int n) { return numbered("TF_TREAT", n); }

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
  entry.Text = table.FieldAsStringRaw("TN_NARR");
}

void WriteNarrativeRow(dbaccess::TCBTable& table, const TPocNarrativeRecord& entry) {
  ReplaceTextIfChanged(table, "TN_NARFRM", common::TrimView(entry.Form));
  ReplaceTextIfChanged(table, "TN_NARID", common::TrimView(entry.Block));
  ReplaceTextIfChanged(table, "TN_NARR", entry.Text);
}

}  // namespace attachments::plan_of_care
