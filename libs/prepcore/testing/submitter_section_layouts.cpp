// The layouts of the records that open a professional submitter section.
#include "libs/prepcore/testing/record_layout.h"

namespace prepcore::testing {

namespace {

// The part both output kinds share. It ends at 309 + 12 - 1 = 320, the full NSF length, so the
// extension can follow without a gap.
std::vector<LayoutField> aa0Fixed() {
  return {{"record ID", 1, 3},
          {"submitter ID", 4, 16},
          {"blanks 20", 20, 9},
          {"submission type", 29, 6},
          {"submission serial", 35, 6},
          {"name", 41, 33},
          {"address 1", 74, 30},
          {"address 2", 104, 30},
          {"city", 134, 20},
          {"state", 154, 2},
          {"zip", 156, 9},
          {"region", 165, 5},
          {"contact", 170, 33},
          {"phone", 203, 10},
          {"run start", 213, 14},
          {"receiver ID", 227, 16},
          {"receiver type", 243, 1},
          {"national version", 244, 5},
          {"local version", 249, 5},
          {"test or production", 254, 4},
          {"password", 258, 8},
          {"blank 266", 266, 1},
          {"provider local", 267, 16},
          {"blank 283", 283, 1},
          {"software version", 284, 5},
          {"blanks 289", 289, 2},
          {"blanks 291", 291, 17},
          {"acknowledgment", 308, 1},
          {"vendor", 309, 12}};
}

// Continues at 321 and ends at 554 + 60 - 1 = 613, the ANSI length stated below. The two names
// ending in "again" keep these fields apart from "receiver ID" and "name" in the shared part; with
// equal names, Find would return only the earlier, shorter field.
std::vector<LayoutField> aa0Extension() {
  return {{"receiver name", 321, 60},
          {"sender qualifier", 381, 2},
          {"receiver qualifier", 383, 2},
          {"intermediary code", 385, 5},
          {"serial", 390, 6},
          {"ANSI payer ID", 396, 30},
          {"submitter EIN", 426, 16},
          {"new interchange on submitter", 442, 1},
          {"new group on submitter", 443, 1},
          {"new group on provider", 444, 1},
          {"data element delimiter", 445, 2},
          {"repetition delimiter", 447, 2},
          {"subelement delimiter", 449, 2},
          {"segment delimiter", 451, 2},
          {"dental interchange", 453, 1},
          {"interchange receiver ID", 454, 15},
          {"ANSI version", 469, 10},
          {"authorization", 479, 10},
          {"security", 489, 10},
          {"interchange sender ID", 499, 15},
          {"ANSI acknowledgment", 514, 1},
          {"interchange control number", 515, 9},
          {"receiver ID again", 524, 30},
          {"name again", 554, 60}};
}

// After a five-character ID come three pairs of 254 and 2 characters: 5 + 3 * 256 = 773. The ID
// field is 5 long here, not 3, in step with the IDs that recordIdOf keeps whole.
RecordLayout contacts(const char* id) {
  return {id,
          OutputKind::Ansi,
          773,
          {{"record ID", 1, 5},
           {"contact 1", 6, 254},
           {"qualifier 1", 260, 2},
           {"contact 2", 262, 254},
           {"qualifier 2", 516, 2},
           {"contact 3", 518, 254},
           {"qualifier 3", 772, 2}}};
}

}  // namespace

// AA0 appears once per output kind, while the two contact records get an ANSI layout only. The
// extension goes after the shared fields because CheckLayoutContiguous expects the list in
// position order.
std::vector<RecordLayout> SubmitterSectionLayouts() {
  RecordLayout nsf{"AA0", OutputKind::Nsf, 320, aa0Fixed()};
  RecordLayout ansi{"AA0", OutputKind::Ansi, 613, aa0Fixed()};
  for (auto& f : aa0Extension()) ansi.fields.push_back(f);
  return {nsf, ansi, contacts("AA101"), contacts("AA102")};
}

}  // namespace prepcore::testing
