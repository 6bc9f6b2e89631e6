/*
 * Ties a line field, its table column and its screen control together through one table indexed by
 * field number, and holds the small text rules used when a line is kept or tested. Going from
 * control to field and row, and from field and row back to control, uses the same stem plus row
 * digit, so the two directions must change together.
 */
#include "roster/lines/roster_line_fields.h"

#include <algorithm>
#include <cctype>

namespace rosterbilling {

namespace {

// Indexed by LineField value, so the entries must stay in the enum's order. The first sixteen must
// stay the grid columns, because the grid is painted by counting fields from 0 to 15.
constexpr std::array<LineFieldInfo, kLineFieldCount> kFields = {{
    {"RL_PCN", 20, "PCN", true, 1},
    {"RL_HIC", 30, "InsID", true, 2},
    {"RL_LNAME", 60, "PatLName", true, 2},
    {"RL_FNAME", 35, "PatFName", true, 2},
    {"RL_INIT", 25, "PatInit", true, 2},
    {"RL_GEN", 10, "PatSuffix", true, 0},
    {"RL_SEX", 1, "PatSex", true, 0},
    {"RL_DOB", 8, "PatDOB", true, 0},
    {"RL_ADDR1", 55, "PatAddr1", true, 0},
    {"RL_ADDR2", 55, "PatAddr2", true, 0},
    {"RL_CITY", 30, "PatCity", true, 0},
    {"RL_STATE", 2, "PatState", true, 0},
    {"RL_ZIP", 9, "PatZip", true, 0},
    {"RL_AOB", 1, "PatAOB", true, 0},
    {"RL_SRC", 1, "PatSrc", true, 0},
    {"RL_PREL", 2, "PatRel", true, 0},
    {"RL_ILNAME", 60, "InsLName", false, 0},
    {"RL_IFNAME", 35, "InsFName", false, 0},
    {"RL_IINIT", 25, "InsInit", false, 0},
    {"RL_IGEN", 10, "InsSuffix", false, 0},
    {"RL_IADDR1", 55, "InsAddr1", false, 0},
    {"RL_IADDR2", 55, "InsAddr2", false, 0},
    {"RL_ICITY", 30, "InsCity", false, 0},
    {"RL_ISTATE", 2, "InsState", false, 0},
    {"RL_IZIP", 9, "InsZip", false, 0},
    {"RL_DIAG", 7, "DiagCode", false, 15},
    {"RL_DIAGVS", 1, "DiagVS", false, 0},
}};

}  // namespace

const LineFieldInfo& LineFieldOf(int field) { return kFields[static_cast<std::size_t>(field)]; }

// The row digit is split off by length, not by searching for digits, since a stem may end in one:
// PatAddr12 is stem PatAddr1 in row 2. PatDOB6 matches nothing, and an insured-page edit leaves
// row at 0.
int LineFieldOfControl(std::string_view control, int* row) {
  if (row) *row = 0;
  for (int f = 0; f < kLineFieldCount; ++f) {
    const LineFieldInfo& info = kFields[static_cast<std::size_t>(f)];
    if (!info.patientPage) {
      if (control == info.control) return f;
      continue;
    }
    if (control.size() != info.control.size() + 1 || control.substr(0, info.control.size()) != info.control)
      continue;
    const char digit = control.back();
    if (digit < '1' || digit > '0' + kGridRows) continue;
    if (row) *row = digit - '0';
    return f;
  }
  return -1;
}

std::string GridControl(int field, int row) {
  const LineFieldInfo& info = LineFieldOf(field);
  if (!info.patientPage) return {};
  return std::string(info.control) + std::to_string(row);
}

void TRosterLineEntry::set(int f, std::string_view value) {
  const auto width = static_cast<std::size_t>(LineFieldOf(f).width);
  text[static_cast<std::size_t>(f)] = std::string(value.substr(0, std::min(width, value.size())));
}

// A diagnosis version alone does not make a line count as filled. The birth date is judged by its
// date value, as its text slot is not where the date is kept.
bool LineHoldsData(const TRosterLineEntry& entry, bool automaticPcn) {
  if (!automaticPcn && !TrimText(entry[lfPcn]).empty()) return true;
  if (entry.birthDate != 0) return true;
  for (int f = lfInsuredId; f <= lfDiagnosis; ++f)
    if (f != lfBirthDate && !TrimText(entry[f]).empty()) return true;
  return false;
}

std::string TrimText(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string DateEditText(std::string_view text) {
  for (const char c : text)
    if (c >= '0' && c <= '9') return TrimText(text);
  return {};
}

std::string ZipDigits(std::string_view text) {
  std::string out;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) out += c;
  return out;
}

}  // namespace rosterbilling
