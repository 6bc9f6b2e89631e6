// The layouts of the records that open a professional provider batch.
#include "libs/prepcore/testing/record_layout.h"

namespace prepcore::testing {

namespace {

// Each entry is a name, a 1-based start and a width, and each start is the one before plus its
// width: the tax ID at 32 with 9 leads to 41. The last blanks, 26 from 295, end at 320. A field
// that changes its width moves all that follow, and the blanks carry their start in their name.
std::vector<LayoutField> ba0Fixed() {
  return {{"record ID", 1, 3},          {"EMC provider ID", 4, 15},   {"batch type", 19, 3},
          {"batch number", 22, 4},      {"batch ID", 26, 6},          {"tax ID", 32, 9},
          {"blanks 41", 41, 6},         {"tax ID type", 47, 1},       {"Medicare ID", 48, 15},
          {"UPIN", 63, 6},              {"blanks 69", 69, 6},         {"Medicaid ID", 75, 15},
          {"Champus ID", 90, 15},       {"Blue Shield ID", 105, 15},  {"Commercial ID", 120, 15},
          {"provider number 1", 135, 15}, {"provider number 2", 150, 15}, {"organization name", 165, 33},
          {"last name", 198, 20},       {"first name", 218, 12},      {"middle name", 230, 1},
          {"specialty", 231, 3},        {"blanks 234", 234, 60},      {"participating", 294, 1},
          {"blanks 295", 295, 26}};
}

// Goes on at 321, right after the fixed part, and ends at 856, the last field being 2 wide at 855.
// The qualifiers from 462 to 474 stand in the order of the fixed part's IDs, from Medicare to
// provider number 2, with none for the UPIN.
std::vector<LayoutField> ba0Extension() {
  return {{"contact", 321, 60},
          {"taxonomy", 381, 10},
          {"bill type", 391, 1},
          {"record sequence", 392, 8},
          {"group sender code", 400, 15},
          {"submitter identifier", 415, 30},
          {"tax ID with separator", 445, 15},
          {"EMC qualifier", 460, 2},
          {"Medicare qualifier", 462, 2},
          {"Medicaid qualifier", 464, 2},
          {"Champus qualifier", 466, 2},
          {"Blue Shield qualifier", 468, 2},
          {"Commercial qualifier", 470, 2},
          {"number 1 qualifier", 472, 2},
          {"number 2 qualifier", 474, 2},
          {"ANSI ID 1", 476, 30},
          {"ANSI qualifier 1", 506, 2},
          {"ANSI ID 2", 508, 30},
          {"ANSI qualifier 2", 538, 2},
          {"group receiver code", 540, 15},
          {"NPI", 555, 10},
          {"taxonomy qualifier", 565, 2},
          {"claim LOB ID", 567, 30},
          {"claim LOB qualifier", 597, 2},
          {"force taxonomy", 599, 1},
          {"suppress rendering", 600, 1},
          {"force billing contact", 601, 1},
          {"force pay-to", 602, 1},
          {"ANSI organization name", 603, 60},
          {"ANSI last name", 663, 60},
          {"ANSI first name", 723, 35},
          {"ANSI middle name", 758, 25},
          {"suffix", 783, 10},
          {"secondary ID 1", 793, 30},
          {"secondary qualifier 1", 823, 2},
          {"secondary ID 2", 825, 30},
          {"secondary qualifier 2", 855, 2}};
}

// Fills the same 320 positions as ba0Fixed, here closed by 84 blanks from 237. The pay-to block
// repeats the widths of the first address: 101 positions from 35, then 101 from 136.
std::vector<LayoutField> ba1Fixed() {
  return {{"record ID", 1, 3},      {"EMC provider ID", 4, 15}, {"batch type", 19, 3},
          {"batch number", 22, 4},  {"batch ID", 26, 6},        {"organization type", 32, 3},
          {"address 1", 35, 30},    {"address 2", 65, 30},      {"city", 95, 20},
          {"state", 115, 2},        {"zip", 117, 9},            {"phone", 126, 10},
          {"pay-to address 1", 136, 30}, {"pay-to address 2", 166, 30}, {"pay-to city", 196, 20},
          {"pay-to state", 216, 2}, {"pay-to zip", 218, 9},     {"pay-to phone", 227, 10},
          {"blanks 237", 237, 84}};
}

// The long addresses and cities do not replace the fixed ones. The record holds both, such as
// address 1 with 30 positions at 35 and again with 55 at 624. The last field, 10 from 904, ends at
// 913.
std::vector<LayoutField> ba1Extension() {
  return {{"pay-to organization", 321, 60}, {"pay-to last name", 381, 60}, {"pay-to first name", 441, 35},
          {"pay-to middle name", 476, 25},  {"pay-to tax ID", 501, 15},    {"pay-to tax ID type", 516, 1},
          {"pay-to ID", 517, 15},           {"pay-to ID qualifier", 532, 2}, {"country", 534, 3},
          {"pay-to country", 537, 3},       {"pay-to suffix", 540, 10},    {"pay-to ANSI ID 1", 550, 30},
          {"pay-to ANSI qualifier 1", 580, 2}, {"pay-to ANSI ID 2", 582, 30}, {"pay-to ANSI qualifier 2", 612, 2},
          {"pay-to NPI", 614, 10},          {"long address 1", 624, 55},   {"long address 2", 679, 55},
          {"long city", 734, 30},           {"long pay-to address 1", 764, 55}, {"long pay-to address 2", 819, 55},
          {"long pay-to city", 874, 30},    {"fax", 904, 10}};
}

}  // namespace

std::vector<RecordLayout> BatchHeaderLayouts() {
  // 856 and 913 are the last positions of the two extensions, so a field added at the end of one
  // changes its length here too.
  std::vector<RecordLayout> all = NsfAndAnsiLayouts("BA0", ba0Fixed(), 856, ba0Extension());
  // The loop keeps the returned vector alive until it ends, so its layouts can be moved out
  // instead of copied.
  for (RecordLayout& l : NsfAndAnsiLayouts("BA1", ba1Fixed(), 913, ba1Extension())) all.push_back(std::move(l));
  // 3 positions for the ID and 80 for the email make 83; this record has an Ansi layout only.
  all.push_back({"BA2", OutputKind::Ansi, 83, {{"record ID", 1, 3}, {"email", 4, 80}}});
  return all;
}

}  // namespace prepcore::testing
