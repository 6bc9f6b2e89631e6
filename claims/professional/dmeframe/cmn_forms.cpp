/*
 * Keeps the table of certificate forms and answers two questions on it: which form has a code, and
 * which menu texts remain once deactivated codes are dropped. Each entry ties a form to the
 * question pages it shows, so page names must match the question page table exactly, including the
 * "tabCMN" spelling of one form.
 */
#include "claims/professional/dmeframe/cmn_forms.h"

namespace claims::professional::dmeframe {

// Built on the first call and kept for the whole run, so spans and pointers into it stay valid.
// Certificate forms repeat, as 01.02A and 01.02B both have "0102", and cannot identify an entry.
std::span<const CmnForm> CmnForms() {
  static const std::vector<CmnForm> forms = {
      {"01.02A", "01.02A - Hospital Beds", {"tabCmnHospBeds1"}, "0102"},
      {"01.02B", "01.02B - Support Surfaces", {"tabCmnSupSurf1", "tabCmnSupSurf2"}, "0102"},
      {"02.03A", "02.03A - Motorized Wheelchairs", {"tabCmnMotorWheel1"}, "0203"},
      {"02.03B", "02.03B - Manual Wheelchairs", {"tabCmnManualWheel1"}, "0203"},
      {"03.02", "03.02 - Continuous Positive Airway Pressure (CPAP)", {"tabCmnCPAP1"}, "0302"},
      {"04.03B", "04.03B - Lymphedema Pumps (Pneumatic Compression Devices)", {"tabCmnLympPump1"}, "0403"},
      {"04.04B", "04.04B - Pneumatic Compression Devices", {"tabCmnLympPumpA1"}, "0404"},
      {"04.03C", "04.03C - Osteogenesis Stimulators", {"tabCmnOsteoStim1", "tabCmnOsteoStim2"}, "0403"},
      {"04.04C", "04.04C - Osteogenesis Stimulators", {"tabCMNOsteoStimA1", "tabCMNOsteoStimA2"}, "0404"},
      {"06.02B", "06.02B - Transcutaneous Electrical Nerve Stimulators (TENS)", {"tabCmnTENS1", "tabCmnTENS2"},
       "0602"},
      {"06.03B", "06.03B - Transcutaneous Electrical Nerve Stimulators (TENS)", {"tabCmnTENSA1"}, "0603"},
      {"07.02A", "07.02A - Seat Lift Mechanisms", {"tabCmnSeatLift1"}, "0702"},
      {"07.03A", "07.03A - Seat Lift Mechanisms", {"tabCmnSeatLiftA1"}, "0703"},
      {"07.02B", "07.02B - Power Operated Vehicles (POV)", {"tabCmnPOV1"}, "0702"},
      {"08.02", "08.02 - Immunosuppressive Drugs", {"tabCmnImmDrugs1"}, "0802"},
      {"09.02", "09.02 - External Infusion Pumps", {"tabCmnExtInfPump1"}, "0902"},
      {"09.03", "09.03 - External Infusion Pumps", {"tabCmnExtInfPumpA1"}, "0903"},
      {"10.02A", "10.02A - Parenteral Nutrition", {"tabCmnParNut1"}, "1002"},
      {"10.02B", "10.02B - Enteral Nutrition", {"tabCmnEntNut1"}, "1002"},
      {"10.03", "10.03 - Enteral and Parenteral Nutrition", {"tabCmnEntParNutA1", "tabCmnEntParNutA2"}, "1003"},
      {"484.2", "484.2 - Home Oxygen Therapy", {"tabCmnOxygen1", "tabCmnOxygen2"}, "OXYG"},
      {"484.03", "484.03 - Oxygen", {"tabCmnOxygenA1", "tabCmnOxygenA2"}, "OXYG"},
  };
  return forms;
}

const CmnForm* FindCmnForm(std::string_view code) {
  for (const CmnForm& f : CmnForms())
    if (f.code == code) return &f;
  return nullptr;
}

// Keeps the table's order; an empty list drops nothing.
std::vector<std::string> CmnFormMenu(std::string_view deactivated) {
  std::vector<std::string> menu;
  for (const CmnForm& f : CmnForms()) {
    const std::string_view text = f.menuText;
    // The code is the menu text up to its first blank: "04.04B - Pneumatic..." gives "04.04B".
    const std::string code(text.substr(0, text.find(' ')));
    // The bars on both sides make the match cover a whole entry, so "|07.02A|" removes 07.02A and
    // leaves 07.02B.
    if (!deactivated.empty() && deactivated.find("|" + code + "|") != std::string_view::npos) continue;
    menu.emplace_back(text);
  }
  return menu;
}

}  // namespace claims::professional::dmeframe
