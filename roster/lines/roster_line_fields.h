// The fields of a roster line, their widths and the grid controls that show
// them, and the in-memory line the grid keeps for each of them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/delphi/date_time.h"

namespace rosterbilling {

using platform::delphi::TDateTime;

// In the order of the save's line passes; the diagnosis version last.
enum LineField : int {
  lfPcn, lfInsuredId, lfLastName, lfFirstName, lfMiddle, lfSuffix, lfSex, lfBirthDate,
  lfAddress1, lfAddress2, lfCity, lfState, lfZip, lfAob, lfSrc, lfRelationship,
  lfInsLastName, lfInsFirstName, lfInsMiddle, lfInsSuffix, lfInsAddress1, lfInsAddress2, lfInsCity, lfInsState,
  lfInsZip, lfDiagnosis, lfDiagnosisVersion,
  kLineFieldCount
};

// The 26 fields the save validates (all but the diagnosis version).
inline constexpr int kValidatedLineFields = lfDiagnosisVersion;
// The 16 edits of a grid row.
inline constexpr int kGridColumns = 16;
inline constexpr int kGridRows = 5;

struct LineFieldInfo {
  std::string_view field;    // BSROSTLN field
  int width;                 // characters (the date: 8)
  std::string_view control;  // grid stem (row digit appended) or insured-page edit
  bool patientPage;          // a grid column
  int lookupKind;
};

const LineFieldInfo& LineFieldOf(int field);
// The field a grid stem or insured-page edit shows; -1 for none.
int LineFieldOfControl(std::string_view control, int* row = nullptr);
// The grid edit of field in visible row r (1..5); "" for insured-page fields.
std::string GridControl(int field, int row);

inline constexpr bool IsZipField(int f) { return f == lfZip || f == lfInsZip; }
inline constexpr bool IsPatientNameField(int f) { return f >= lfLastName && f <= lfSuffix; }
inline constexpr bool IsPatientAddressField(int f) { return f >= lfAddress1 && f <= lfZip; }
inline constexpr int InsuredNameFieldOf(int f) { return lfInsLastName + (f - lfLastName); }
inline constexpr int InsuredAddressFieldOf(int f) { return lfInsAddress1 + (f - lfAddress1); }

// One line of the grid: its stored row, its texts as kept (each at most its
// field's width), its birth date, and its patient control number as loaded.
struct TRosterLineEntry {
  std::int32_t recNo = 0;  // 0: no row yet
  std::array<std::string, kLineFieldCount> text{};
  TDateTime birthDate = 0;
  std::string pcnAsLoaded;
  bool pcnChanged = false;

  const std::string& operator[](int f) const { return text[static_cast<std::size_t>(f)]; }
  // Cut to the field's width.
  void set(int f, std::string_view value);
};

// The keyed number counts, an automatic one does not.
bool LineHoldsData(const TRosterLineEntry& entry, bool automaticPcn);

std::string TrimText(std::string_view text);
// The digits of a zip text (the edit's dash is never stored).
std::string ZipDigits(std::string_view text);
// A date edit's text, trimmed; "" when it holds no digit (a masked edit
// shows its blank as "  /  /    ").
std::string DateEditText(std::string_view text);

}  // namespace rosterbilling
