/*
 * Translates single claim codes between the ANSI and NSF code sets, and patient weights between
 * pounds and kilograms. The code functions trim their input, search small constant tables and, for
 * most kinds, fall back to a fixed code when nothing matches. The Convert functions compare the
 * stored form with the wanted one and translate only when they differ; otherwise the value passes
 * through unchecked. Nothing is kept between calls.
 */
#include "common/flatfile/code_conversions.h"

#include <algorithm>
#include <utility>

#include "common/text_util.h"
#include "platform/delphi/number_text.h"

namespace common::flatfile {

namespace {

using Pair = std::pair<std::string_view, std::string_view>;

// Returns a pointer into the table, or null when the key is not listed, so each caller chooses its
// own fallback. The comparison is exact and case-sensitive.
template <std::size_t N>
const std::string_view* lookup(const Pair (&table)[N], std::string_view key) {
  for (const Pair& p : table)
    if (p.first == key) return &p.second;
  return nullptr;
}

template <std::size_t N>
bool contains(const std::string_view (&list)[N], std::string_view key) {
  return std::find(std::begin(list), std::end(list), key) != std::end(list);
}

// Codes that pass unchanged in both directions. They are tested after the tables; without this
// list they would turn into the fallback "09" or "21".
constexpr std::string_view kRelationshipsKept[] = {"29", "32", "33", "34", "36", "76", "G8"};

// The exact mirror of kNsfToAnsi, so a change to one table needs the same change in the other. The
// same digits mean different things in the two sets: "18" becomes "01", and a second pass would
// turn that into "02", so a code must be converted only once.
constexpr Pair kAnsiToNsf[] = {{"18", "01"}, {"01", "02"}, {"19", "03"}, {"43", "04"}, {"17", "05"},
                               {"10", "06"}, {"15", "07"}, {"20", "08"}, {"21", "09"}, {"22", "10"},
                               {"39", "11"}, {"40", "12"}, {"05", "13"}, {"07", "14"}, {"41", "15"},
                               {"23", "16"}, {"24", "17"}, {"04", "19"}, {"53", "20"}, {"09", "X1"}};

constexpr Pair kNsfToAnsi[] = {{"01", "18"}, {"02", "01"}, {"03", "19"}, {"04", "43"}, {"05", "17"},
                               {"06", "10"}, {"07", "15"}, {"08", "20"}, {"09", "21"}, {"10", "22"},
                               {"11", "39"}, {"12", "40"}, {"13", "05"}, {"14", "07"}, {"15", "41"},
                               {"16", "23"}, {"17", "24"}, {"19", "04"}, {"20", "53"}, {"X1", "09"}};

constexpr Pair kFilingToSource[] = {{"09", "A"}, {"WC", "B"}, {"MA", "C"}, {"MB", "C"}, {"MC", "D"},
                                    {"OF", "E"}, {"CI", "F"}, {"BL", "G"}, {"CH", "H"}, {"HM", "I"},
                                    {"FI", "J"}, {"10", "K"}, {"SA", "L"}, {"MH", "N"}, {"TV", "T"},
                                    {"VA", "V"}, {"ZZ", "Z"}};
// Consulted only when the caller is not restricted; under the restriction "11" gives "Z" instead
// of "1".
constexpr Pair kFilingToSourceFull[] = {{"11", "1"}, {"12", "2"}, {"13", "3"}, {"14", "4"}, {"15", "5"},
                                        {"16", "6"}, {"17", "7"}, {"AM", "U"}, {"DS", "W"}, {"LI", "X"},
                                        {"LM", "Y"}};

// "C" is missing because its answer depends on an argument. Several letters share a code, so the
// way back can differ: "P" gives "BL", which returns as "G".
constexpr Pair kSourceToFiling[] = {{"A", "09"}, {"B", "WC"}, {"D", "MC"}, {"E", "OF"}, {"F", "CI"},
                                    {"G", "BL"}, {"P", "BL"}, {"H", "CH"}, {"I", "HM"}, {"J", "FI"},
                                    {"K", "10"}, {"L", "SA"}, {"M", "ZZ"}, {"O", "ZZ"}, {"Z", "ZZ"},
                                    {"N", "MH"}, {"T", "TV"}, {"V", "VA"}, {"1", "11"}, {"2", "12"},
                                    {"3", "13"}, {"4", "14"}, {"5", "15"}, {"6", "16"}, {"7", "17"},
                                    {"S", "MB"}, {"U", "AM"}, {"W", "DS"}, {"X", "LI"}, {"Y", "LM"}};

constexpr Pair kCavityToNsf[] = {{"00", "FM"}, {"10", "UR"}, {"20", "UL"}, {"30", "LL"}, {"40", "LR"}};
constexpr Pair kCavityToAnsi[] = {{"FM", "00"}, {"UR", "10"}, {"UL", "20"}, {"LL", "30"}, {"LR", "40"}};
// Kept only on the way to ANSI; in the other direction "L" becomes "FM".
constexpr std::string_view kCavityKept[] = {"01", "02", "09", "L", "R"};

constexpr Pair kCertToNsf[] = {{"I", "1"}, {"R", "3"}, {"S", "2"}};
constexpr Pair kCertToAnsi[] = {{"1", "I"}, {"2", "S"}, {"3", "R"}};

constexpr double kPoundsPerKilogram = 2.2046226;

// Restores a leading zero, "1" to "01", because the tables hold two-character keys. Empty text
// stays empty.
std::string padRelationship(std::string code) {
  if (code.size() == 1) code.insert(0, 1, '0');
  return code;
}

}  // namespace

std::string PatientRelationshipAnsiToNsf(std::string_view codeArg) {
  std::string code = Trim(codeArg);
  // Must come before the padding and the fallback, or a blank, "0", "00" or "99" would end up as
  // "09".
  if (code.empty() || code == "0" || code == "00" || code == "99") return code;
  code = padRelationship(std::move(code));
  if (const auto* nsf = lookup(kAnsiToNsf, code)) return std::string(*nsf);
  if (contains(kRelationshipsKept, code)) return code;
  return "09";
}

std::string PatientRelationshipNsfToAnsi(std::string_view codeArg, bool flag) {
  const std::string code = padRelationship(Trim(codeArg));
  // "18" has no table entry, as its result depends on the flag. Both results are kept codes, so
  // converting back does not give "18" again.
  if (code == "18") return flag ? "33" : "32";
  if (const auto* ansi = lookup(kNsfToAnsi, code)) return std::string(*ansi);
  if (contains(kRelationshipsKept, code)) return code;
  // Blank and "99" also end here, unlike in the opposite direction, where they are returned as
  // they are.
  return "21";
}

std::string FilingIndicatorToNsfSource(std::string_view codeArg, bool restricted) {
  const std::string code = Trim(codeArg);
  // Blank stays blank here, while the reverse function turns it into "ZZ".
  if (code.empty()) return code;
  if (const auto* letter = lookup(kFilingToSource, code)) return std::string(*letter);
  if (!restricted)
    if (const auto* letter = lookup(kFilingToSourceFull, code)) return std::string(*letter);
  return "Z";
}

std::string NsfSourceToFilingIndicator(std::string_view letterArg, bool partA) {
  const std::string letter = Trim(letterArg);
  if (letter == "C") return partA ? "MA" : "MB";
  if (const auto* code = lookup(kSourceToFiling, letter)) return std::string(*code);
  return "ZZ";
}

std::string ConvertPatientRelationshipCode(std::string_view codeArg, bool toAnsi, bool flag, bool storedAsAnsi) {
  std::string code = Trim(codeArg);
  if (storedAsAnsi && !toAnsi) return PatientRelationshipAnsiToNsf(code);
  if (!storedAsAnsi && toAnsi) return PatientRelationshipNsfToAnsi(code, flag);
  return code;
}

std::string ConvertSourceOfPaymentCode(std::string_view codeArg, bool toAnsi, int storedWidth) {
  std::string code = Trim(codeArg);
  // The stored width tells the form: below 2 is a source letter, otherwise a filing indicator.
  // With the fixed arguments used here "C" always becomes "MB", and the additional table is not
  // consulted.
  if (storedWidth < 2 && toAnsi) return NsfSourceToFilingIndicator(code, false);
  if (storedWidth >= 2 && !toAnsi) return FilingIndicatorToNsfSource(code, true);
  return code;
}

std::string ConvertOralCavityCode(std::string_view codeArg, bool toAnsi, bool storedAsAnsi) {
  std::string code = Trim(codeArg);
  if (storedAsAnsi && !toAnsi) {
    const auto* nsf = lookup(kCavityToNsf, code);
    return nsf ? std::string(*nsf) : "FM";
  }
  if (!storedAsAnsi && toAnsi) {
    if (const auto* ansi = lookup(kCavityToAnsi, code)) return std::string(*ansi);
    return contains(kCavityKept, code) ? code : "00";
  }
  return code;
}

// Has no fallback: a code missing from the tables is returned trimmed.
std::string ConvertCertificationTypeCode(std::string_view codeArg, bool toAnsi, bool storedAsAnsi) {
  std::string code = Trim(codeArg);
  if (storedAsAnsi && !toAnsi) {
    if (const auto* nsf = lookup(kCertToNsf, code)) return std::string(*nsf);
  } else if (!storedAsAnsi && toAnsi) {
    if (const auto* ansi = lookup(kCertToAnsi, code)) return std::string(*ansi);
  }
  return code;
}

int ConvertPatientWeight(int weight, bool toAnsi, bool storedAsAnsi) {
  if (weight == 0) return 0;
  double result = weight;
  if (storedAsAnsi && !toAnsi) {
    result = weight / kPoundsPerKilogram;
  } else if (!storedAsAnsi && toAnsi) {
    result = weight * kPoundsPerKilogram;
    // The cap applies only to kilograms turned into pounds: 454 gives about 1000.9 and returns
    // 999. A weight that needs no conversion is not limited.
    if (result > 999) return 999;
  }
  return static_cast<int>(platform::delphi::Round(result));
}

// Works byte by byte, so the length never changes, and an empty set returns a plain copy.
std::string ReplaceCharacters(std::string_view text, std::string_view set, char replacement) {
  std::string out(text);
  for (char& c : out)
    if (set.find(c) != std::string_view::npos) c = replacement;
  return out;
}

}  // namespace common::flatfile
