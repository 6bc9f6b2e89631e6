// The layouts of the patient and insurance records of a professional claim.
#include "libs/prepcore/testing/record_layout.h"

namespace prepcore::testing {

namespace {

// Each record below starts with these 22 positions, so its own fields begin at 23.
std::vector<LayoutField> head() {
  return {{"record ID", 1, 3}, {"sequence", 4, 2}, {"patient control number", 6, 17}};
}

// Takes `fields` by value, so the result is a new list and the caller's own stays whole. `more`
// goes behind it in its own order, with no check that the positions join.
std::vector<LayoutField> with(std::vector<LayoutField> fields, const std::vector<LayoutField>& more) {
  for (const auto& f : more) fields.push_back(f);
  return fields;
}

// Fills 23 to 320 without a gap: each start is the one before plus its width, as the last name at
// 23 with 20 leads to 43. The closing 87 blanks from 234 reach 320, the length of the Nsf layout,
// so a field that grows must be made up for there.
std::vector<LayoutField> ca0Fixed() {
  return with(head(), {{"C_PATLNAME", 23, 20},      {"C_PATFNAME", 43, 12},     {"C_PATINIT", 55, 1},
                       {"C_PATGEN", 56, 3},         {"C_PATDOB", 59, 8},        {"C_PATSEX", 67, 1},
                       {"C_PATTRES", 68, 1},        {"C_PATADDR1", 69, 30},     {"C_PATADDR2", 99, 30},
                       {"C_PATCITY", 129, 20},      {"C_PATSTATE", 149, 2},     {"C_PATZIP", 151, 9},
                       {"C_PATPHONE", 160, 10},     {"C_PATMSTAT", 170, 1},     {"C_PATSSTAT", 171, 1},
                       {"C_PATESTAT", 172, 1},      {"death indicator", 173, 1}, {"date of death", 174, 8},
                       {"other insurance", 182, 1}, {"claim edit code", 183, 1}, {"type of claim", 184, 2},
                       {"legal representative", 186, 1}, {"C_RSUBNO", 187, 9},  {"blanks 196", 196, 17},
                       {"provider identifier", 213, 15}, {"claim sequence", 228, 6}, {"blanks 234", 234, 87}});
}

// Starts at 321, where the fixed part ends, and runs to 765, the last field being 3 wide at 763.
// Names and address stand here again in a longer form, such as the last name with 60 positions at
// 493 against 20 at 23, and the Ansi record holds both.
std::vector<LayoutField> ca0Extension() {
  return {{"C_FREQTYPE", 321, 1},           {"provider qualifier", 322, 2}, {"contract type", 324, 2},
          {"contract amount", 326, 10},     {"blanks 336", 336, 8},         {"contract code", 344, 30},
          {"blanks 374", 374, 8},           {"blanks 382", 382, 30},        {"C_COBIND", 412, 1},
          {"new ST per claim", 413, 1},     {"long patient control number", 414, 38}, {"pregnancy", 452, 1},
          {"service dates", 453, 16},       {"C_PATCNTRY", 469, 3},         {"suppress flags", 472, 18},
          {"C_PATWGHT", 490, 3},            {"long last name", 493, 60},    {"long first name", 553, 35},
          {"long middle name", 588, 25},    {"long suffix", 613, 10},       {"long address 1", 623, 55},
          {"long address 2", 678, 55},      {"long city", 733, 30},         {"service facility flags", 763, 3}};
}

// The 164 blanks from 157 fill the record up to 320, so that the country field of the Ansi layout
// can begin at 321.
std::vector<LayoutField> cb0Fixed() {
  return with(head(), {{"C_RPLNAME", 23, 20}, {"C_RPFNAME", 43, 12}, {"C_RPMI", 55, 1},   {"C_RPADD1", 56, 30},
                       {"C_RPADD2", 86, 30},  {"C_RPCITY", 116, 20}, {"C_RPST", 136, 2},  {"C_RPZIP", 138, 9},
                       {"C_RPPHONE", 147, 10}, {"blanks 157", 157, 164}});
}

// The three runs of blanks from 261 (25, 2 and 11 positions) adjoin but are entries of their own;
// the next field starts at 299.
std::vector<LayoutField> da0Fixed() {
  return with(head(), {{"payer kind", 23, 1},      {"source of payment", 24, 1}, {"MSP type", 25, 2},
                       {"payer ID", 27, 9},        {"CP_PAYNAME", 36, 33},       {"group number", 69, 20},
                       {"group name", 89, 33},     {"CP_PPOHMO", 122, 1},        {"CP_PPO", 123, 15},
                       {"CP_PRIAUT", 138, 15},     {"assignment", 153, 1},       {"signature source", 154, 1},
                       {"relationship", 155, 2},   {"insured ID", 157, 25},      {"CP_LNAME", 182, 20},
                       {"CP_FNAME", 202, 12},      {"CP_MI", 214, 1},            {"CP_GEN", 215, 3},
                       {"CP_SEX", 218, 1},         {"CP_DOB", 219, 8},           {"CP_ESTAT", 227, 1},
                       {"CP_SUPINS", 228, 1},      {"local ID", 229, 7},         {"Medicaid ID", 236, 25},
                       {"blanks 261", 261, 25},    {"blanks 286", 286, 2},       {"blanks 288", 288, 11},
                       {"local reference", 299, 12}, {"blanks 311", 311, 10}});
}

// The last field is 1 wide, so 715 is both its start and the length of the layout. A field added
// behind it would start at 716 and raise that length.
std::vector<LayoutField> da0Extension() {
  return {{"ANSI payer ID", 321, 30},    {"CP_PATID", 351, 30},        {"claim filing indicator", 381, 3},
          {"long last name", 384, 60},   {"long first name", 444, 35}, {"long middle name", 479, 25},
          {"long suffix", 504, 10},      {"long payer name", 514, 60}, {"long group number", 574, 30},
          {"long group name", 604, 40},  {"plan name", 644, 40},       {"long insured ID", 684, 30},
          {"force address contact", 714, 1}, {"force demographics", 715, 1}};
}

// The six fields from CP_DISCC to CP_PAID take 7 positions each, 42 in all, from 114 to 155. The
// blanks and fillers have their start in their name, so both must change together.
std::vector<LayoutField> da1Fixed() {
  return with(head(), {{"CP_PADDR1", 23, 30},     {"CP_PADDR2", 53, 30},   {"CP_PCITY", 83, 20},
                       {"CP_PSTATE", 103, 2},     {"CP_PZIP", 105, 9},     {"CP_DISCC", 114, 7},
                       {"CP_DISO", 121, 7},       {"CP_ALLOW", 128, 7},    {"CP_DEDUCT", 135, 7},
                       {"CP_COINS", 142, 7},      {"CP_PAID", 149, 7},     {"zero payment", 156, 1},
                       {"CP_ADJUD1", 157, 2},     {"CP_ADJUD2", 159, 2},   {"CP_ADJUD3", 161, 2},
                       {"Champus data", 163, 20}, {"C_BALDUE", 183, 7},    {"blanks 190", 190, 40},
                       {"filler 230", 230, 9},    {"blanks 239", 239, 15}, {"blanks 254", 254, 8},
                       {"filler 262", 262, 9},    {"blanks 271", 271, 15}, {"blanks 286", 286, 8},
                       {"filler 294", 294, 9},    {"filler 303", 303, 9},  {"CP_CONAGI", 312, 1},
                       {"blanks 313", 313, 8}});
}

// The city's 30 positions from 431 end at 460, the length of the Ansi layout.
std::vector<LayoutField> da1Extension() {
  return {{"long address 1", 321, 55}, {"long address 2", 376, 55}, {"long city", 431, 30}};
}

// The 45 blanks from 276 close the fixed part at 320.
std::vector<LayoutField> da2Fixed() {
  return with(head(), {{"CP_IADDR1", 23, 30}, {"CP_IADDR2", 53, 30}, {"CP_ICITY", 83, 20},  {"CP_ISTATE", 103, 2},
                       {"CP_IZIP", 105, 9},   {"CP_IPHONE", 114, 10}, {"CP_RETIRE", 124, 8}, {"CP_SPOUSR", 132, 8},
                       {"CP_ENAME", 140, 33}, {"CP_EADDR1", 173, 30}, {"CP_EADDR2", 203, 30}, {"CP_ECITY", 233, 20},
                       {"CP_ESTATE", 253, 2}, {"CP_EZIP", 255, 9},   {"employer ID", 264, 12}, {"blanks 276", 276, 45}});
}

// The country comes first here, so the long address begins at 324 and not at 321 as in
// da1Extension.
std::vector<LayoutField> da2Extension() {
  return {{"CP_ICNTRY", 321, 3},  {"long address 1", 324, 55}, {"long address 2", 379, 55},
          {"long city", 434, 30}, {"CP_ICNTACT", 464, 40},     {"CP_IPHNEXT", 504, 10}};
}

// `length` is passed in, not worked out from the fields: it must equal the last start plus its
// width less 1, as 504 + 10 - 1 = 513 for DA2.
RecordLayout ansi(const char* id, int length, const std::vector<LayoutField>& fixed,
                  const std::vector<LayoutField>& extension) {
  return {id, OutputKind::Ansi, length, with(fixed, extension)};
}

}  // namespace

// Five records come in both kinds under one ID, so the ID alone does not pick out a layout; DAM is
// Ansi only, its last 30 positions from 85 ending at 114. Each fixed list serves both kinds, so a
// change to it shows in both.
std::vector<RecordLayout> ClaimPayerLayouts() {
  return {{"CA0", OutputKind::Nsf, 320, ca0Fixed()},
          ansi("CA0", 765, ca0Fixed(), ca0Extension()),
          {"CB0", OutputKind::Nsf, 320, cb0Fixed()},
          ansi("CB0", 323, cb0Fixed(), {{"C_RPCNTRY", 321, 3}}),
          {"DA0", OutputKind::Nsf, 320, da0Fixed()},
          ansi("DA0", 715, da0Fixed(), da0Extension()),
          {"DA1", OutputKind::Nsf, 320, da1Fixed()},
          ansi("DA1", 460, da1Fixed(), da1Extension()),
          {"DA2", OutputKind::Nsf, 320, da2Fixed()},
          ansi("DA2", 513, da2Fixed(), da2Extension()),
          {"DAM",
           OutputKind::Ansi,
           114,
           with(head(), {{"owner type", 23, 4}, {"entry sequence", 27, 5}, {"identifier", 32, 50},
                         {"qualifier", 82, 3}, {"payer ID", 85, 30}})}};
}

}  // namespace prepcore::testing
