/*
 * Picks the procedure codes to offer for a one-letter roster type. RosterVaccineCodeList asks
 * overrideOf for the type's text in the control settings and splits it with
 * ParseRosterCodeOverride; when that gives no entry, it copies the list from BuiltInVaccineCodes.
 * An override replaces the built-in list whole, the two are not merged. No state is kept between
 * calls.
 */
#include "libs/roster/code_lists.h"

#include <array>

#include "common/text_util.h"
#include "libs/roster/roster_records.h"

namespace roster {

namespace {

// The one table of CPT descriptors the lists use, upper case; an entry
// ("code - text") stays within 40 characters.
constexpr std::string_view kInfluenza[] = {
    "90630 - FLU VACC IIV4 INTRADERMAL",
    "90653 - FLU VACC IIV ADJUVANTED IM",
    "90654 - FLU VACC IIV3 INTRADERMAL PF",
    "90655 - FLU VACC IIV3 PF 0.25ML IM",
    "90656 - FLU VACC IIV3 PF 0.5ML IM",
    "90657 - FLU VACC IIV3 0.25ML IM",
    "90658 - FLU VACC IIV3 0.5ML IM",
    "90660 - FLU VACC LAIV3 NASAL",
    "90661 - FLU VACC CCIIV3 PF IM",
    "90662 - FLU VACC IIV HIGH DOSE IM",
    "90663 - FLU VACC PANDEMIC H1N1 (CPT)",
    "90664 - FLU VACC PAND LAIV NASAL (CPT)",
    "90666 - FLU VACC PAND IIV PF IM (CPT)",
    "90667 - FLU VACC PAND IIV ADJ IM (CPT)",
    "90668 - FLU VACC PAND IIV IM (CPT)",
    "90672 - FLU VACC LAIV4 NASAL",
    "90673 - FLU VACC RIV3 PF IM",
    "90674 - FLU VACC CCIIV4 PF IM",
    "90682 - FLU VACC RIV4 PF IM",
    "90685 - FLU VACC IIV4 PF 0.25ML IM",
    "90686 - FLU VACC IIV4 PF 0.5ML IM",
    "90687 - FLU VACC IIV4 0.25ML IM",
    "90688 - FLU VACC IIV4 0.5ML IM",
    "90756 - FLU VACC CCIIV4 IM",
    "G9142 - INFLUENZA A (H1N1) VACCINE",
    "Q2033 - INFLUENZA VACCINE, (FLUBLOK)",
    "Q2034 - AGRIFLU VACCINE",
    "Q2035 - AFLURIA VACC, 3 YRS & >, IM",
    "Q2036 - FLULAVAL VACC, 3 YRS & >, IM",
    "Q2037 - FLUVIRIN VACC, 3 YRS & >, IM",
    "Q2038 - FLUZONE VACC, 3 YRS & >, IM",
    "Q2039 - NOS FLU VACC, 3 YRS & >, IM",
};
constexpr std::string_view kPneumococcal[] = {
    "90669 - PNEUMOCOCCAL VACC PCV7 IM",
    "90670 - PNEUMOCOCCAL VACC PCV13 IM",
    "90732 - PNEUMOCOCCAL VACC PPSV23",
};
constexpr std::string_view kHepatitisB[] = {
    "90740 - HEPB VACC DIALYSIS 3 DOSE IM",
    "90743 - HEPB VACC ADOLESCENT 2 DOSE IM",
    "90744 - HEPB VACC PED/ADOL 3 DOSE IM",
    "90746 - HEPB VACC ADULT 3 DOSE IM",
    "90747 - HEPB VACC DIALYSIS 4 DOSE IM",
};
constexpr std::string_view kTdap[] = {"90715 - TDAP VACC 7 YRS OR OLDER IM"};
constexpr std::string_view kMeningococcal[] = {"90734 - MENINGOCOCCAL VACC IM"};
constexpr std::string_view kDiseaseManagement[] = {"S0315 - DISEASE MANAGEMENT PROGRAM"};
constexpr std::string_view kCoordinatedCare[] = {"G9008 - MCCD,PHYS COOR-CARE OVRSGHT"};

// The views point at string literals, which last for the whole program, so the returned vector may
// outlive the call. N is deduced, so a table can grow without a count to keep in step.
template <std::size_t N>
std::vector<std::string_view> listOf(const std::string_view (&entries)[N]) {
  return {std::begin(entries), std::end(entries)};
}

// Types D, B, C, A, E and R have no override setting and get null, as does an unknown type. The
// pointer aims into s and is good only while those settings live.
const std::string* overrideOf(std::string_view type, const TRosterControlSettings& s) {
  if (type == "I") return &s.InfluenzaHcpcsOverride;
  if (type == "P") return &s.PneumoniaHcpcsOverride;
  if (type == "H") return &s.HepatitisHcpcsOverride;
  if (type == "T") return &s.TdapHcpcsOverride;
  if (type == "M") return &s.MeningococcalHcpcsOverride;
  return nullptr;
}

}  // namespace

// The match is case-sensitive: "i" gives an empty list.
std::vector<std::string_view> BuiltInVaccineCodes(std::string_view type) {
  if (type == "I") return listOf(kInfluenza);
  if (type == "P") return listOf(kPneumococcal);
  if (type == "H") return listOf(kHepatitisB);
  if (type == "T") return listOf(kTdap);
  if (type == "M") return listOf(kMeningococcal);
  if (type == "D" || type == "B" || type == "C" || type == "A" || type == "E") return listOf(kDiseaseManagement);
  if (type == "R") return listOf(kCoordinatedCare);
  return {};
}

std::vector<std::string> ParseRosterCodeOverride(std::string_view text) {
  std::vector<std::string> entries;
  text = common::TrimView(text);
  // The text is trimmed before each pass, so a blank part shows up as a leading bar and is
  // skipped. For "90658 || 90656 |" the first pass takes 90658 and leaves "| 90656 |", the second
  // drops the bar, the third takes 90656 and leaves nothing. The limit is the number of entries a
  // request record can hold; later parts are ignored.
  while (!text.empty() && entries.size() < static_cast<std::size_t>(kRosterListEntries)) {
    if (text.front() == '|') {
      text = common::TrimView(text.substr(1));
      continue;
    }
    const std::size_t bar = text.find('|');
    entries.push_back(common::TrimAndCutText(text.substr(0, bar), 128));
    text = bar == std::string_view::npos ? std::string_view{} : common::TrimView(text.substr(bar + 1));
  }
  return entries;
}

std::vector<std::string> RosterVaccineCodeList(std::string_view type, const TRosterControlSettings& settings) {
  if (const std::string* text = overrideOf(type, settings); text != nullptr && !text->empty()) {
    auto entries = ParseRosterCodeOverride(*text);
    // A text of bars and blanks alone, such as "| |", is not empty yet yields no entry, so the
    // built-in list has to step in here too.
    if (!entries.empty()) return entries;
  }
  std::vector<std::string> out;
  for (std::string_view e : BuiltInVaccineCodes(type)) out.emplace_back(e);
  return out;
}

}  // namespace roster
