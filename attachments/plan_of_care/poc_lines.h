// The in-memory line entries of an open plan of care: one array of
// discipline frequency lines and one of narrative lines. An entry's index
// is its position (0-based), its line number index + 1; it knows the record
// number of its row (0 while it has none). The arrays grow by whole steps
// (2 frequency, 3 narrative entries) and grown entries are empty.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "attachments/line_entries.h"

namespace dbaccess {
class TCBTable;
}

namespace attachments::plan_of_care {

inline constexpr int kMaxPocLines = 100;
inline constexpr int kFreqDurCodeCount = 12;
inline constexpr int kTreatCodeCount = 25;
inline constexpr int kFreqDurGrowth = 2;
inline constexpr int kNarrativeGrowth = 3;

struct TPocFreqDurRecord {
  std::int32_t RecNo = 0;
  std::string Discipline;  // TF_DISCIPL
  int VisitsThisBill = 0;  // TF_VISITS
  int VisitsProjected = 0; // TF_PROJVST
  std::array<std::string, kFreqDurCodeCount> FreqDur;   // TF_FRQDR01..12
  std::array<std::string, kTreatCodeCount> TreatCode;   // TF_TREAT01..25
  bool Changed = false;

  // Any value besides the number and the line number.
  bool HoldsData() const;
  void Clear() { *this = TPocFreqDurRecord{}; }
};

struct TPocNarrativeRecord {
  std::int32_t RecNo = 0;
  std::string Form;   // TN_NARFRM, "485" or "486"
  std::string Block;  // TN_NARID
  std::string Text;   // TN_NARR
  bool Changed = false;

  bool HoldsData() const;
  void Clear() { *this = TPocNarrativeRecord{}; }
};

// "TF_FRQDR01".."TF_FRQDR12" and "TF_TREAT01".."TF_TREAT25" (n from 1).
std::string FreqDurFieldName(int n);
std::string TreatCodeFieldName(int n);

template <class Entry, int Growth>
using PocLineArray = LineEntryArray<Entry, Growth>;

using FreqDurLines = PocLineArray<TPocFreqDurRecord, kFreqDurGrowth>;
using NarrativeLines = PocLineArray<TPocNarrativeRecord, kNarrativeGrowth>;

// The values of the table's current row into the entry (trimmed; the record
// number and changed flag are left alone), and the entry's values into the
// current row, each field written only when it differs.
void ReadFreqDurRow(dbaccess::TCBTable& table, TPocFreqDurRecord& entry);
void WriteFreqDurRow(dbaccess::TCBTable& table, const TPocFreqDurRecord& entry);
void ReadNarrativeRow(dbaccess::TCBTable& table, TPocNarrativeRecord& entry);
void WriteNarrativeRow(dbaccess::TCBTable& table, const TPocNarrativeRecord& entry);

// A line control's value by its field name ("TF_DISCIPL", "TF_TREAT03",
// "TN_NARR", ...): into the entry, trimmed (the narrative text as keyed),
// visit counts as whole numbers that fit their 2 places; the entry is marked
// changed. False when the field is not a line field of the entry's kind or
// the value cannot be stored (the entry is left as it was).
bool StoreLineValue(TPocFreqDurRecord& entry, std::string_view field, std::string_view value);
bool StoreLineValue(TPocNarrativeRecord& entry, std::string_view field, std::string_view value);
// The entry's value of that field as a control shows it ("" for a zero
// visit count and for an unknown field).
std::string LineValue(const TPocFreqDurRecord& entry, std::string_view field);
std::string LineValue(const TPocNarrativeRecord& entry, std::string_view field);

// Writes value into a character field only when the stored text differs
// (trailing blanks do not count), or into a memo when its text differs at
// all; true when it wrote.
bool ReplaceTextIfChanged(dbaccess::TCBTable& table, const std::string& field, std::string_view value);

}  // namespace attachments::plan_of_care
