/*
 * Splits one "|"-separated import line into numbered texts and turns those texts into dates,
 * numbers and names. ParseResponseLine takes the fields off the line one at a time and stores them
 * by position; Field finds them again with the same arithmetic, so the two must change together. A
 * separate table, built on first use and then shared, ties positions to posting and history
 * fields. The conversions report bad text as 0 or "" and do not throw for it.
 */
#include "responses/posting/response_fields.h"

#include <cstdio>
#include <cstdlib>

#include "common/text_util.h"

namespace responses {

namespace {

std::string twoDigits(int n) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", n % 100);
  return buffer;
}

// The running number p assigns the positions, so the order of the calls is the layout of the line;
// a name added or moved shifts those after it.
std::vector<ResponseFieldSpec> buildTable() {
  using T = ResponseValueType;
  std::vector<ResponseFieldSpec> t;
  const auto both = [&t](int position, const std::string& name, T type) {
    t.push_back({position, "R_" + name, "CR_" + name, type});
  };
  const auto postingOnly = [&t](int position, const std::string& name) { t.push_back({position, "R_" + name, "", T::Text}); };
  both(1, "CREATDT", T::Date);
  both(2, "CREATTM", T::Text);
  both(3, "ISACTL", T::Text);
  both(4, "GSCTL", T::Text);
  both(5, "STCTL", T::Text);
  postingOnly(6, "PAYID");
  postingOnly(7, "PAYNAME");
  postingOnly(21, "PROVID");
  postingOnly(27, "SUBSCID");
  postingOnly(34, "TRACENO");
  int p = 35;
  for (const char* name : {"ICNDCN", "TOB", "MEDREC", "PCN", "SCRPNUM", "VOUCHID", "CLRNGID"}) both(p++, name, T::Text);
  // The seven names above took 35-41. Position 42 has no entry, so the count starts again at 43.
  p = 43;
  for (const char* name : {"CATGRY1", "STATCD1", "ENTITY1"}) both(p++, name, T::Text);
  both(p++, "EFFDT", T::Date);
  both(p++, "TOTCHG", T::Number);
  both(p++, "PAYMNT", T::Number);
  both(p++, "ADJPYDT", T::Date);
  both(p++, "PAYCODE", T::Text);
  both(p++, "CHECKDT", T::Date);
  both(p++, "CHECKNO", T::Text);
  for (const char* name : {"CATGRY2", "STATCD2", "ENTITY2", "CATGRY3", "STATCD3", "ENTITY3"}) both(p++, name, T::Text);
  for (int k = 1; k <= 9; ++k) {
    // Each set carries three status numbers: k = 1 gives 04, 05, 06 at positions 59-74, k = 9
    // gives 28, 29, 30 at 187-202. The first number has ten fields, the other two have three each,
    // 16 together.
    const int nn = 3 * k + 1;
    const std::string n0 = twoDigits(nn), n1 = twoDigits(nn + 1), n2 = twoDigits(nn + 2);
    p = 59 + 16 * (k - 1);
    both(p++, "CATGR" + n0, T::Text);
    both(p++, "STATC" + n0, T::Text);
    both(p++, "ENTIT" + n0, T::Text);
    both(p++, "EFFDT" + n0, T::Date);
    both(p++, "TOTCH" + n0, T::Number);
    both(p++, "PAYMN" + n0, T::Number);
    both(p++, "ADJPY" + n0, T::Date);
    both(p++, "PAYCO" + n0, T::Text);
    both(p++, "CHEKD" + n0, T::Date);
    both(p++, "CHEKN" + n0, T::Text);
    for (const std::string& n : {n1, n2}) {
      both(p++, "CATGR" + n, T::Text);
      both(p++, "STATC" + n, T::Text);
      both(p++, "ENTIT" + n, T::Text);
    }
  }
  return t;
}

bool digits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return !text.empty();
}

// "MM/DD/CCYY" of a valid CCYYMMDD, else "".
std::string slashDate(std::string_view d) {
  // The check also guarantees eight characters, which the substr calls below rely on.
  if (ResponseDateToDateTime(d) == 0) return {};
  return std::string(d.substr(4, 2)) + "/" + std::string(d.substr(6, 2)) + "/" + std::string(d.substr(0, 4));
}

}  // namespace

const std::vector<ResponseFieldSpec>& ResponseFieldTable() {
  static const std::vector<ResponseFieldSpec> table = buildTable();
  return table;
}

void TakeResponseField(std::string& line, std::string& field) {
  const std::size_t at = line.find('|');
  if (at == std::string::npos) {
    field = line;
    line.clear();
    return;
  }
  field = line.substr(0, at);
  // Only the rest is trimmed, so a field loses its leading blanks but keeps trailing ones: "a| b
  // |c" yields "a", then "b ".
  line = common::Trim(std::string_view(line).substr(at + 1));
}

void SkipResponseFields(const std::string& line, int count, std::string& rest) {
  rest = line;
  std::string field;
  for (int i = 0; i < count && !rest.empty(); ++i) TakeResponseField(rest, field);
}

TDateTime ResponseDateToDateTime(std::string_view text) {
  // The digit check must come before atoi, which would skip blanks and read "2024 5 1" as a date.
  if (text.size() != 8 || text == "00000000" || !digits(text)) return 0;
  const auto date = platform::delphi::TryEncodeDate(std::atoi(std::string(text.substr(0, 4)).c_str()),
                                                    std::atoi(std::string(text.substr(4, 2)).c_str()),
                                                    std::atoi(std::string(text.substr(6, 2)).c_str()));
  return date ? *date : 0;
}

double ResponseTextToFloat(std::string_view text) {
  const std::string t = common::Trim(text);
  if (t.empty()) return 0;
  char* end = nullptr;
  const double value = std::strtod(t.c_str(), &end);
  // The number must use up the whole text: "12x" stops at the x and gives 0, not 12.
  return end && *end == '\0' ? value : 0;
}

std::string FormatResponseDateRange(std::string_view text) {
  const std::string t = common::Trim(text);
  const std::size_t dash = t.find('-');
  if (dash == std::string::npos) return slashDate(t);
  const std::string first = slashDate(std::string_view(t).substr(0, dash));
  if (first.empty()) return {};
  const std::string second = slashDate(std::string_view(t).substr(dash + 1));
  return second.empty() ? first : first + "-" + second;
}

const std::string& TAnsi277ResponseInfo::Field(int position) const {
  static const std::string none;
  if (position >= 1 && position <= 58) return fields[static_cast<std::size_t>(position)];
  if (position >= 59 && position <= kResponseFieldCount) {
    // Position 75 has offset 16, so it is value 0 of set 1.
    const int offset = position - 59;
    return extra[static_cast<std::size_t>(offset / 16)].values[static_cast<std::size_t>(offset % 16)];
  }
  return none;
}

void ParseResponseLine(std::string_view text, TAnsi277ResponseInfo& info) {
  // Clears the texts and resets the flags, as the caller may reuse info for the next line.
  info = {};
  std::string line = common::Trim(text), field;
  for (int position = 1; position <= kResponseFieldCount && !line.empty(); ++position) {
    TakeResponseField(line, field);
    if (position <= 58)
      info.fields[static_cast<std::size_t>(position)] = field;
    else
      info.extra[static_cast<std::size_t>((position - 59) / 16)].values[static_cast<std::size_t>((position - 59) % 16)] =
          field;
  }
}

std::string ResponseName(const TAnsi277ResponseInfo& info, int lastPosition) {
  const std::string last = common::Trim(info.Field(lastPosition));
  if (last.empty()) return {};
  // An empty middle name leaves a blank at the end.
  return last + ", " + info.Field(lastPosition + 1) + " " + info.Field(lastPosition + 2);
}

}  // namespace responses
