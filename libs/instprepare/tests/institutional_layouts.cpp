/*
 * Holds the record layouts of the institutional file as tables: for each record ID and output
 * kind, the total length and the name, start and width of the fields. Starts count from 1, and
 * each field begins where the one before it ends, so the last start plus its width is the length
 * plus one. Where an ANSI record extends the NSF one of 192 characters, its extra fields form a
 * second table starting at 193, and join() puts the two together. build() collects the whole list
 * once, InstitutionalLayouts() keeps it and LayoutOf() searches it.
 */
#include "libs/instprepare/tests/institutional_layouts.h"

#include <gtest/gtest.h>

namespace instprepare::testing {

namespace {

using prepcore::testing::LayoutField;
using Fields = std::vector<LayoutField>;

// Takes the first list by value and extends that copy, so a shared table such as k01 stays as it
// is for its NSF layout. The order counts: the fields of b must go on where those of a end.
Fields join(Fields a, const Fields& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The last field starts at 190 and is 3 wide, which makes 192 characters. Filler fields carry
// their start in the name ("blanks 14", "zeros 147"), so a filler that moves needs a new name as
// well as a new start.
const Fields k01{{"record ID", 1, 2},          {"submitter ID", 3, 10},     {"multiple providers", 13, 1},
                 {"blanks 14", 14, 17},        {"payer source", 31, 1},     {"receiver ID", 32, 9},
                 {"blanks 41", 41, 6},         {"name", 47, 21},            {"address", 68, 18},
                 {"city", 86, 15},             {"state", 101, 2},           {"zip", 103, 9},
                 {"fax", 112, 10},             {"country", 122, 4},         {"phone", 126, 10},
                 {"reel", 136, 1},             {"serial", 137, 6},          {"test or production", 143, 4},
                 {"zeros 147", 147, 8},        {"run date", 155, 8},        {"intermediary block", 163, 27},
                 {"record version", 190, 3}};
// Goes on at 193 after k01 and ends with 60 characters from 514, hence the length of 573 in
// build(). The serial of position 137 has a second place at 275, with the same width of 6.
const Fields k01Ansi{{"blanks 193", 193, 40},
                     {"contact", 233, 33},
                     {"sender qualifier", 266, 2},
                     {"receiver qualifier", 268, 2},
                     {"intermediary", 270, 5},
                     {"serial again", 275, 6},
                     {"payer identification", 281, 30},
                     {"secondary ID", 311, 16},
                     {"secondary type", 327, 1},
                     {"new interchange", 328, 1},
                     {"new group per submitter", 329, 1},
                     {"new group per provider", 330, 1},
                     {"ANSI receiver ID", 331, 30},
                     {"primary ID", 361, 15},
                     {"element delimiter", 376, 2},
                     {"repetition delimiter", 378, 2},
                     {"component delimiter", 380, 2},
                     {"segment delimiter", 382, 2},
                     {"interchange receiver ID", 384, 15},
                     {"ANSI version", 399, 10},
                     {"authorization", 409, 10},
                     {"security", 419, 10},
                     {"interchange sender ID", 429, 15},
                     {"acknowledgment", 444, 1},
                     {"control number", 445, 9},
                     {"submitter name", 454, 60},
                     {"receiver name", 514, 60}};

// 0201 and 0202 share this layout and differ in the ID alone, which takes four characters here.
// Three pairs of 254 + 2 follow it: 4 + 3 * 256 = 772.
RecordLayout contacts(const char* id) {
  return {id,
          OutputKind::Ansi,
          772,
          {{"record ID", 1, 4},
           {"contact 1", 5, 254},
           {"qualifier 1", 259, 2},
           {"contact 2", 261, 254},
           {"qualifier 2", 515, 2},
           {"contact 3", 517, 254},
           {"qualifier 3", 771, 2}}};
}

// Used alone for NSF and as the front part for ANSI. A changed width here shifts the fields after
// it and, through join(), also puts k10Ansi out of step with its start at 193.
const Fields k10{{"record ID", 1, 2},         {"type of bill", 3, 3},       {"batch", 6, 2},
                 {"federal tax number", 8, 10}, {"tax sub ID", 18, 4},       {"Medicare number", 22, 13},
                 {"Medicaid number", 35, 13},  {"CHAMPUS number", 48, 13},  {"Blue Cross number", 61, 13},
                 {"commercial number", 74, 13}, {"phone", 87, 10},          {"name", 97, 25},
                 {"address", 122, 25},         {"city", 147, 14},           {"state", 161, 2},
                 {"zip", 163, 9},              {"fax", 172, 10},            {"country", 182, 4},
                 {"intermediary block", 186, 7}};
// The last field is the single character at 719, which is also the record's length. "pay-to ID
// qualifier" (454) belongs to the pay-to ID before it, while the secondary IDs further on each
// have their own qualifier of 2 right behind them.
const Fields k10Ansi{{"contact", 193, 33},           {"tax ID type", 226, 1},
                     {"address 2", 227, 25},         {"pay-to name", 252, 25},
                     {"pay-to address", 277, 25},    {"pay-to address 2", 302, 25},
                     {"pay-to city", 327, 15},       {"pay-to state", 342, 2},
                     {"pay-to zip", 344, 9},         {"pay-to tax ID", 353, 15},
                     {"pay-to tax type", 368, 1},    {"group sender", 369, 15},
                     {"submitter identification", 384, 30}, {"taxonomy", 414, 10},
                     {"billing tax ID", 424, 15},    {"pay-to ID", 439, 15},
                     {"pay-to ID qualifier", 454, 2}, {"number qualifiers", 456, 10},
                     {"secondary ID 1", 466, 30},    {"secondary qualifier 1", 496, 2},
                     {"secondary ID 2", 498, 30},    {"secondary qualifier 2", 528, 2},
                     {"group receiver", 530, 15},    {"pay-to country", 545, 3},
                     {"pay-to secondary 1", 548, 30}, {"pay-to qualifier 1", 578, 2},
                     {"pay-to secondary 2", 580, 30}, {"pay-to qualifier 2", 610, 2},
                     {"NPI", 612, 10},               {"pay-to NPI", 622, 10},
                     {"taxonomy type", 632, 2},      {"claim LOB number", 634, 30},
                     {"claim LOB qualifier", 664, 2}, {"force pay-to", 666, 1},
                     {"payer-loop ID", 667, 50},     {"payer-loop qualifier", 717, 2},
                     {"force billing contact", 719, 1}};

// Listed for ANSI only, so asking LayoutOf for an NSF 11 fails the test. The last field, 30 from
// 513, ends at 542.
const Fields k11{{"record ID", 1, 2},      {"name", 3, 60},          {"address", 63, 55},  {"address 2", 118, 55},
                 {"city", 173, 30},        {"contact", 203, 60},     {"e-mail", 263, 80},  {"pay-to name", 343, 60},
                 {"pay-to address", 403, 55}, {"pay-to address 2", 458, 55}, {"pay-to city", 513, 30}};

// The patient control number stands at 5 for 20 characters, as in the other claim records of this
// file; positions 3 and 4, a sequence or payer number in some of them, are blank here.
const Fields k20{{"record ID", 1, 2},        {"blanks 3", 3, 2},        {"patient control number", 5, 20},
                 {"last name", 25, 20},      {"first name", 45, 9},     {"initial", 54, 1},
                 {"sex", 55, 1},             {"birth date", 56, 8},     {"marital status", 64, 1},
                 {"admission type", 65, 1},  {"admission source", 66, 1}, {"address 1", 67, 18},
                 {"address 2", 85, 12},      {"city", 97, 15},          {"state", 112, 2},
                 {"zip", 114, 9},            {"admission date", 123, 8}, {"admission hour", 131, 2},
                 {"from", 133, 8},           {"through", 141, 8},       {"patient status", 149, 2},
                 {"discharge hour", 151, 2}, {"paid", 153, 10},         {"estimated amount due", 163, 10},
                 {"medical record", 173, 17}, {"DRG", 190, 3}};
// The "long" fields repeat fields of k20 in more room: the DRG has 3 characters at 190 and 4 at
// 193, the medical record 17 at 173 and 50 at 576. Both places are part of the ANSI record.
const Fields k20Ansi{{"DRG long", 193, 4},          {"inpatient", 197, 1},
                     {"prior authorization scope", 198, 1}, {"contract type", 199, 2},
                     {"blanks 201", 201, 18},      {"contract code", 219, 30},
                     {"blanks 249", 249, 38},      {"new transaction", 287, 1},
                     {"COB indicator", 288, 1},    {"facility type", 289, 3},
                     {"facility name", 292, 60},   {"facility address 1", 352, 55},
                     {"facility address 2", 407, 55}, {"facility city", 462, 30},
                     {"facility state", 492, 2},   {"facility zip", 494, 9},
                     {"facility country", 503, 3}, {"facility ID", 506, 50},
                     {"facility qualifier", 556, 3}, {"facility tax ID", 559, 15},
                     {"facility tax type", 574, 1}, {"accepts assignment", 575, 1},
                     {"medical record long", 576, 50}, {"signature on file", 626, 1},
                     {"delay reason", 627, 2},     {"patient country", 629, 3},
                     {"facility NPI", 632, 10},    {"EPSDT referral", 642, 7},
                     {"admission hour long", 649, 4}, {"discharge hour long", 653, 4}};

// One employer takes 24 + 44 + 1 + 2 + 13 = 84 characters from start. Blocks at 25 and 109
// therefore meet without a gap and end at 192. The suffix n keeps the field names of the two
// apart.
Fields employerBlock(const std::string& n, int start) {
  return {{"employer name " + n, start, 24},      {"employer address " + n, start + 24, 44},
          {"employment status " + n, start + 68, 1}, {"zeros " + n, start + 69, 2},
          {"blanks " + n, start + 71, 13}};
}

// The four-character ID takes up positions 1 to 4, so the control number still starts at 5. The
// same table serves both kinds, at 192 characters.
const Fields k2201{{"record ID", 1, 4},  {"patient control number", 5, 20}, {"state", 25, 2}, {"FL2 1", 27, 29},
                   {"FL2 2", 56, 30},    {"FL11 1", 86, 12},  {"FL11 2", 98, 13},  {"FL56 1", 111, 13},
                   {"FL56 2", 124, 14},  {"FL56 3", 138, 14}, {"FL56 4", 152, 14}, {"FL56 5", 166, 14},
                   {"FL78 1", 180, 2},   {"FL78 2", 182, 3},  {"blanks 185", 185, 8}};

// An ANSI record with no NSF form, so its length of 303 comes from this table alone: 7 characters
// from 297.
const Fields k25{{"record ID", 1, 2},   {"blanks 3", 3, 2},     {"patient control number", 5, 20},
                 {"last name", 25, 60}, {"first name", 85, 35}, {"middle", 120, 25},
                 {"generation", 145, 10}, {"address 1", 155, 55}, {"address 2", 210, 55},
                 {"city", 265, 30},     {"accident state", 295, 2}, {"force flags", 297, 7}};

// Two texts of 80 from 37 and 117 fill the record up to 196. Positions 3 and 4 hold a line number.
const Fields k26{{"record ID", 1, 2},     {"line", 3, 2},          {"patient control number", 5, 20},
                 {"segment", 25, 3},      {"report type", 28, 2},  {"transmission code", 30, 2},
                 {"ID qualifier", 32, 2}, {"note type", 34, 3},    {"text 1", 37, 80},
                 {"text 2", 117, 80}};

// Neighbouring day counts differ in width: covered days have 3 characters at 147, non-covered days
// 4 at 150, so coinsurance days start at 154.
const Fields k30{{"record ID", 1, 2},          {"seq", 3, 2},               {"patient control number", 5, 20},
                 {"source of payment", 25, 1}, {"payer ID", 26, 9},         {"certificate", 35, 19},
                 {"payer indicator", 54, 2},   {"payer name", 56, 23},      {"primary payer code", 79, 1},
                 {"group number", 80, 17},     {"group name", 97, 14},      {"insured last name", 111, 20},
                 {"insured first name", 131, 9}, {"insured initial", 140, 1}, {"insured sex", 141, 1},
                 {"release", 142, 1},          {"assignment", 143, 1},      {"relationship", 144, 2},
                 {"employment status", 146, 1}, {"covered days", 147, 3},   {"non-covered days", 150, 4},
                 {"coinsurance days", 154, 3}, {"lifetime reserve days", 157, 3}, {"provider ID", 160, 13},
                 {"paid", 173, 10},            {"estimated amount due", 183, 10}};
// Repeats names, group, certificate and day counts of k30 in wider fields; covered days grow from
// 3 characters to 8. The two force flags at 837 and 838 close the record.
const Fields k30Ansi{{"insured birth date", 193, 8}, {"submission payer", 201, 1},
                     {"ANSI payer ID", 202, 30},     {"blanks 232", 232, 33},
                     {"patient ID", 265, 30},        {"filing indicator", 295, 3},
                     {"blanks 298", 298, 40},        {"payer name long", 338, 60},
                     {"other payer provider ID", 398, 15}, {"other payer qualifier", 413, 3},
                     {"insured last name long", 416, 60}, {"insured first name long", 476, 35},
                     {"insured middle", 511, 25},    {"insured suffix", 536, 10},
                     {"group number long", 546, 30}, {"group name long", 576, 40},
                     {"certificate long", 616, 30},  {"authorization", 646, 50},
                     {"authorization qualifier", 696, 3}, {"second authorization", 699, 53},
                     {"third authorization", 752, 53}, {"covered days long", 805, 8},
                     {"non-covered days long", 813, 8}, {"coinsurance days long", 821, 8},
                     {"lifetime reserve days long", 829, 8}, {"force insured address", 837, 1},
                     {"force insured demographics", 838, 1}};

// Ends in ten blanks from 183, which bring the NSF record to 192.
const Fields k31{{"record ID", 1, 2},        {"seq", 3, 2},          {"patient control number", 5, 20},
                 {"insured address 1", 25, 18}, {"insured address 2", 43, 18}, {"insured city", 61, 15},
                 {"insured state", 76, 2},   {"insured zip", 78, 9}, {"employer name", 87, 24},
                 {"employer address", 111, 44}, {"ICN", 155, 23},     {"contract code", 178, 5},
                 {"blanks 183", 183, 10}};
const Fields k31Ansi{{"insured country", 193, 3}, {"insured address 1 long", 196, 55},
                     {"insured address 2 long", 251, 55}, {"insured city long", 306, 30}, {"ICN long", 336, 50}};

// Uses only 111 characters; the 81 blanks are a field of their own, so the layout still covers the
// full 192.
const Fields k32{{"record ID", 1, 2},      {"seq", 3, 2},          {"patient control number", 5, 20},
                 {"payer name", 25, 25},   {"address 1", 50, 18},  {"address 2", 68, 18},
                 {"city", 86, 15},         {"state", 101, 2},      {"zip", 103, 9},
                 {"blanks 112", 112, 81}};
const Fields k32Ansi{{"address 1 long", 193, 55}, {"address 2 long", 248, 55}, {"city long", 303, 30}};

// Record 34 up to position 192, built afresh on each call, for NSF as it is and for ANSI as the
// front part.
Fields authorizations() {
  Fields fields{{"record ID", 1, 2}, {"seq", 3, 2}, {"patient control number", 5, 20}};
  for (int n = 1; n <= 3; ++n) {
    // A block is 2 + 18 + 8 + 8 + 4 + 5 = 45 wide, so the three start at 25, 70 and 115 and the
    // last ends at 159, just before the blanks at 160.
    const int start = 25 + (n - 1) * 45;
    const std::string s = std::to_string(n);
    fields.push_back({"type " + s, start, 2});
    fields.push_back({"number " + s, start + 2, 18});
    fields.push_back({"from " + s, start + 20, 8});
    fields.push_back({"to " + s, start + 28, 8});
    fields.push_back({"revenue code " + s, start + 36, 4});
    fields.push_back({"HCPCS " + s, start + 40, 5});
  }
  fields.push_back({"blanks 160", 160, 33});
  return fields;
}
// The three numbers again with 30 characters instead of 18, one after the other and not inside
// their blocks: 193 + 3 * 30 - 1 = 282.
const Fields k34Ansi{{"number 1 long", 193, 30}, {"number 2 long", 223, 30}, {"number 3 long", 253, 30}};

Fields remarks() {
  Fields fields{{"record ID", 1, 2}, {"payer", 3, 2}, {"patient control number", 5, 20}};
  // Ten remarks of 30 run from 25 to 324, so the date after them starts at 325 and the record ends
  // at 332.
  for (int n = 1; n <= 10; ++n) fields.push_back({"remark " + std::to_string(n), 25 + (n - 1) * 30, 30});
  fields.push_back({"adjudication date", 325, 8});
  return fields;
}

// For records that repeat one group of fields count times after a head of 29 characters. The parts
// give name and width only; the starts are worked out here.
Fields entries(int count, const std::vector<std::pair<std::string, int>>& parts) {
  Fields fields{{"record ID", 1, 2}, {"payer", 3, 2}, {"patient control number", 5, 20}, {"record number", 25, 5}};
  int at = 30;
  for (int n = 1; n <= count; ++n)
    for (const auto& [name, width] : parts) {
      // Example for record 38: group 1 at 30, reason 1 at 32, amount 1 at 37, units 1 at 48, then
      // group 2 at 59. Ten groups of 29 end at 319; the twenty groups of 14 in record 39 end at
      // 309.
      fields.push_back({name + " " + std::to_string(n), at, width});
      at += width;
    }
  return fields;
}

// Lengths are written out here and not summed from the fields, so a change to a table needs the
// matching change in its entry. A record of both kinds has two entries.
std::vector<RecordLayout> build() {
  std::vector<RecordLayout> all{
      {"01", OutputKind::Nsf, 192, k01},
      {"01", OutputKind::Ansi, 573, join(k01, k01Ansi)},
      contacts("0201"),
      contacts("0202"),
      {"10", OutputKind::Nsf, 192, k10},
      {"10", OutputKind::Ansi, 719, join(k10, k10Ansi)},
      {"11", OutputKind::Ansi, 542, k11},
      {"20", OutputKind::Nsf, 192, k20},
      {"20", OutputKind::Ansi, 656, join(k20, k20Ansi)},
      {"2201", OutputKind::Nsf, 192, k2201},
      {"2201", OutputKind::Ansi, 192, k2201},
      {"25", OutputKind::Ansi, 303, k25},
      {"26", OutputKind::Ansi, 196, k26},
      {"30", OutputKind::Nsf, 192, k30},
      {"30", OutputKind::Ansi, 838, join(k30, k30Ansi)},
      {"31", OutputKind::Nsf, 192, k31},
      {"31", OutputKind::Ansi, 385, join(k31, k31Ansi)},
      {"32", OutputKind::Nsf, 192, k32},
      {"32", OutputKind::Ansi, 332, join(k32, k32Ansi)},
      {"34", OutputKind::Nsf, 192, authorizations()},
      {"34", OutputKind::Ansi, 282, join(authorizations(), k34Ansi)},
      {"37", OutputKind::Ansi, 332, remarks()},
      {"38", OutputKind::Ansi, 319, entries(10, {{"group", 2}, {"reason", 5}, {"amount", 11}, {"units", 11}})},
      {"39", OutputKind::Ansi, 309, entries(20, {{"code", 3}, {"amount", 11}})},
  };
  // 2101 and 2102 are the same in both kinds, so the loops add four equal layouts that differ only
  // in ID and kind.
  for (const char* id : {"2101", "2102"})
    for (OutputKind kind : {OutputKind::Nsf, OutputKind::Ansi})
      all.push_back({id, kind, 192,
                     join(join({{"record ID", 1, 4}, {"patient control number", 5, 20}}, employerBlock("1", 25)),
                          employerBlock("2", 109))});
  // Adds the records from 7001 to 99, which have no entry above. The layouts are moved out, so the
  // list they come from is not to be used again.
  for (RecordLayout& layout : ClaimTailLayouts()) all.push_back(std::move(layout));
  return all;
}

}  // namespace

const std::vector<RecordLayout>& InstitutionalLayouts() {
  // Built on the first call and kept to the end of the program, so references that LayoutOf
  // returns stay valid. That call must come after this file's tables are initialised, so not from
  // the static initialiser of another file.
  static const std::vector<RecordLayout> layouts = build();
  return layouts;
}

// Both ID and kind must match exactly: "90" does not find "90v50", and a record listed for ANSI
// alone is not found as NSF.
const RecordLayout& LayoutOf(std::string_view recordId, OutputKind kind) {
  for (const RecordLayout& layout : InstitutionalLayouts())
    if (layout.recordId == recordId && layout.kind == kind) return layout;
  ADD_FAILURE() << "no layout of " << recordId;
  // The empty layout is static so that the reference outlives the call and the caller can go on
  // after the reported failure.
  static const RecordLayout none;
  return none;
}

}  // namespace instprepare::testing
