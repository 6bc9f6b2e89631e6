// The ESRD line buffers of an open attachment: lab test lines ("LT") and
// medication documentation lines ("MD"), up to 100 of each, index 0 being
// line 1. An entry knows the record number of its BCMEDATL row (0: none).
// The lab buffer grows by 4 entries, the medication buffer by 3: the rows
// their grids show at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "attachments/line_entries.h"
#include "platform/delphi/date_time.h"

namespace dbaccess {
class TCBTable;
}

namespace attachments::medical {

inline constexpr int kMaxEsrdLines = 100;
inline constexpr int kLabGrowth = 4;
inline constexpr int kMedGrowth = 3;

using platform::delphi::TDateTime;

struct TEsrdLabTestRecord {
  std::int32_t RecNo = 0;
  std::string Hcpcs;  // 5
  std::string Mod1;   // 2
  std::string Mod2;   // 2
  double PrevValue = 0;
  TDateTime PrevDate = 0;
  double CurValue = 0;
  TDateTime CurDate = 0;

  bool HoldsData() const;
  void Clear() { *this = TEsrdLabTestRecord{}; }
};

struct TEsrdMedDocRecord {
  std::int32_t RecNo = 0;
  std::string Ndc;     // 11
  int Units = 0;
  std::string Place;   // 1
  std::string Route;   // 1
  std::string Freq;    // 6
  TDateTime DialysisDate = 0;
  std::string Justification;  // 1
  std::string OtherHcpcs;     // 5
  TDateTime PrevTestDate = 0;
  TDateTime CurTestDate = 0;

  bool HoldsData() const;
  void Clear() { *this = TEsrdMedDocRecord{}; }
};

using LabTestLines = LineEntryArray<TEsrdLabTestRecord, kLabGrowth>;
using MedDocLines = LineEntryArray<TEsrdMedDocRecord, kMedGrowth>;

enum class EsrdLineKind { LabTest, MedDoc };

// The lab fields in the grid's column order, and the medication fields.
inline constexpr std::string_view kLabFieldOrder[] = {"ML_HCPCS", "ML_MOD1",  "ML_MOD2",   "ML_PRVLB",
                                                    "ML_PRVLBDT", "ML_CURLB", "ML_CURLBDT"};
inline constexpr std::string_view kMedFieldOrder[] = {"ML_NDC",    "ML_UNITS",  "ML_PLACE",   "ML_ROUTE",   "ML_FREQ",
                                                    "ML_EXTDATE", "ML_EXTJUST", "ML_OSHCPCS", "ML_OSPRVDT", "ML_OSCURDT"};

// The row's fields into the entry, texts cut to the buffer widths (the
// record number is left alone).
void ReadLabTestRow(dbaccess::TCBTable& table, TEsrdLabTestRecord& entry);
void ReadMedDocRow(dbaccess::TCBTable& table, TEsrdMedDocRecord& entry);
// One field of the entry into the table's current row buffer.
void WriteLineField(dbaccess::TCBTable& table, const TEsrdLabTestRecord& entry, std::string_view field);
void WriteLineField(dbaccess::TCBTable& table, const TEsrdMedDocRecord& entry, std::string_view field);

// A control's text into the entry by field name: texts trimmed and cut to
// their widths, values as numbers (units rounded to a whole number), dates
// "MM/DD/YYYY" ("" is empty). False, and the entry as it was, when the text
// cannot be read or the field is none of the kind's.
bool StoreLineValue(TEsrdLabTestRecord& entry, std::string_view field, std::string_view text);
bool StoreLineValue(TEsrdMedDocRecord& entry, std::string_view field, std::string_view text);
// The entry's value as its control shows it ("" for a zero number or date).
std::string LineValue(const TEsrdLabTestRecord& entry, std::string_view field);
std::string LineValue(const TEsrdMedDocRecord& entry, std::string_view field);

}  // namespace attachments::medical
