// The layouts of the diagnosis (70, 71), attachment (74 to 77), physician
// (80, 81) and trailer (90, 91, 95, 99) records. Records 76 and 77 carry
// their kind letter in the ID ("76L", "77R"); the trailers 90 and 91 of
// record version 50 are "90v50" and "91v50".
#include <string>

#include "libs/instprepare/tests/institutional_layouts.h"

namespace instprepare::testing {

namespace {

using prepcore::testing::LayoutField;
using Fields = std::vector<LayoutField>;

// Takes `a` by value, so a shared table such as kHead is extended in a copy and stays intact for
// the next layout. The order is kept, `a` first, and neither positions nor overlaps are checked
// here.
Fields join(Fields a, const Fields& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Fields of equal width from `start`, named "name 1" ... "name n".
Fields repeated(const std::string& name, int start, int width, int count) {
  Fields fields;
  // Starts are 1-based columns, so a run ends at start + width * count - 1. Eight fields of width
  // 6 from 31 start at 31, 37 ... 73 and end at 78, which leaves 79 for the next field. A count of
  // 0 gives an empty list.
  for (int n = 1; n <= count; ++n) fields.push_back({name + " " + std::to_string(n), start + (n - 1) * width, width});
  return fields;
}

// Procedures of 15 characters: code (7) and date (8).
Fields procedures(const std::string& name, int start, int count) {
  Fields fields;
  for (int n = 1; n <= count; ++n) {
    // Each pair takes 15 columns: from 94 the first code is at 94 and its date at 101, the second
    // code at 109. Five pairs end at 168.
    const int at = start + (n - 1) * 15;
    fields.push_back({name + " code " + std::to_string(n), at, 7});
    fields.push_back({name + " date " + std::to_string(n), at + 7, 8});
  }
  return fields;
}

// Later constants such as k7002 and k71 are built from this one during static initialization,
// which runs in order of declaration, so it has to stay above them.
const Fields kHead{{"record ID", 1, 4}, {"patient control number", 5, 20}};

// Covers columns 1 to 192. Both forms of record 7001 use it: on its own for Nsf and as the first
// part of the longer Ansi record.
Fields k70() {
  Fields f = join(kHead, {{"principal diagnosis", 25, 6}});
  f = join(f, repeated("other diagnosis", 31, 6, 8));
  f = join(f, {{"principal procedure", 79, 7}, {"principal procedure date", 86, 8}});
  f = join(f, procedures("procedure", 94, 5));
  return join(f, {{"admitting diagnosis", 169, 6}, {"external cause", 175, 6}, {"code method", 181, 1},
                  {"blanks 182", 182, 11}});
}

// Continues k70 without a gap, from column 193 to 951, and has no head of its own because it is
// always joined behind k70. The starts are written out by hand, so changing one width means moving
// each later start and the record length in ClaimTailLayouts.
Fields k70Ansi() {
  Fields f{{"admitting diagnosis type", 193, 3}};
  f = join(f, {{"principal diagnosis POA", 196, 8}});
  f = join(f, repeated("other diagnosis POA", 204, 8, 8));
  // The suffix added by repeated() counts from 1 within the group, not from the range in the name:
  // "diagnosis 9 to 17 POA 1" is the first of the nine, at 268, and the ninth ends at 339.
  f = join(f, repeated("diagnosis 9 to 17 POA", 268, 8, 9));
  f = join(f, repeated("diagnosis 18 to 24 POA", 340, 8, 7));
  f = join(f, {{"admitting diagnosis long", 396, 8}});
  f = join(f, repeated("reason for visit", 404, 8, 3));
  f = join(f, {{"external cause POA", 428, 8}});
  f = join(f, repeated("external cause 2 to 3 POA", 436, 8, 2));
  f = join(f, repeated("external cause 4 to 12 POA", 452, 8, 9));
  // Same shape and count as the five procedures at 94 in k70. The different name keeps the two
  // sets apart once the lists are joined.
  f = join(f, procedures("procedure again", 524, 5));
  // Nineteen pairs of 15 take 285 columns, 599 to 883, so the blanks follow at 884.
  f = join(f, procedures("procedure 6 to 24", 599, 19));
  return join(f, {{"blanks 884", 884, 2}, {"principal diagnosis version", 886, 1},
                  {"other diagnosis versions", 887, 24}, {"admitting diagnosis version", 911, 1},
                  {"reason for visit versions", 912, 3}, {"external cause versions", 915, 12},
                  {"principal procedure version", 927, 1}, {"procedure versions", 928, 24}});
}

// In a "blanks N" name the number is the start column. The 57 in "form locator 57" is not a
// column; that field starts at 25.
const Fields k7002 = join(kHead, {{"form locator 57", 25, 27}, {"blanks 52", 52, 141}});

// Runs to column 208, not 192: the last two diagnosis dates lie behind the facility byte at 192.
// It is listed for Ansi alone.
const Fields k71 = join(kHead, {{"constant 1", 25, 1},        {"start of care", 26, 8},
                                {"certification from", 34, 8}, {"certification to", 42, 8},
                                {"diagnosis date", 50, 8},    {"surgical procedure", 58, 7},
                                {"surgical procedure date", 65, 8}, {"other diagnosis date 1", 73, 8},
                                {"other diagnosis date 2", 81, 8}, {"blanks 89", 89, 25},
                                {"prognosis", 114, 1},        {"verbal start of care", 115, 8},
                                {"blanks 123", 123, 25},      {"zip", 148, 9},
                                {"medicare coverage", 157, 1}, {"physician last saw", 158, 8},
                                {"physician last contacted", 166, 8}, {"1861J1", 174, 1},
                                {"certification months", 175, 1}, {"admitted", 176, 8},
                                {"discharged", 184, 8},       {"facility", 192, 1},
                                {"other diagnosis date 3", 193, 8}, {"other diagnosis date 4", 201, 8}});

// Spells out its own head because the ID takes two columns here, with blanks at 3 and 4, where
// kHead has a four-column ID. The patient control number still starts at 5.
const Fields k74{{"record ID", 1, 2},        {"blanks 3", 3, 2},          {"patient control number", 5, 20},
                 {"kind", 25, 2},            {"HIC", 27, 19},             {"medical record", 46, 17},
                 {"last name", 63, 20},      {"first name", 83, 9},       {"initial", 92, 1},
                 {"birth date", 93, 8},      {"sex", 101, 1},             {"principal diagnosis", 102, 6},
                 {"blanks 108", 108, 24},    {"admission date", 132, 8},  {"from", 140, 8},
                 {"through", 148, 8},        {"provider ID", 156, 13},    {"ICN", 169, 23},
                 {"blanks 192", 192, 1}};

// Three reasons of 3 fill 25 to 33 and five costs of 6 fill 53 to 82, so the fixed fields resume
// at 34 and 83.
Fields k7501() {
  Fields f = join(kHead, repeated("reason", 25, 3, 3));
  f = join(f, {{"trips", 34, 2}, {"pick-up code", 36, 3}, {"destination code", 39, 3}, {"base charge", 42, 7},
               {"miles", 49, 4}});
  f = join(f, repeated("cost", 53, 6, 5));
  return join(f, {{"pick-up address", 83, 18}, {"pick-up city", 101, 15}, {"pick-up state", 116, 2},
                  {"pick-up zip", 118, 9}, {"destination name", 127, 20}, {"destination address", 147, 18},
                  {"destination city", 165, 15}, {"destination state", 180, 2}, {"destination zip", 182, 9},
                  {"blanks 191", 191, 2}});
}

const Fields k7502 = join(kHead, {{"transfer reason", 25, 3}, {"bypass reason", 28, 3}, {"air justification", 31, 3},
                                  {"other charges", 34, 6}, {"narrative", 40, 153}});

// Head of the 76 and 77 layouts. It splits the four ID columns of kHead into a two-column ID and a
// sequence, and puts the one-letter kind at 25, so their own data starts at 26.
const Fields kSlotHead{{"record ID", 1, 2}, {"sequence", 3, 2}, {"patient control number", 5, 20}, {"kind", 25, 1}};

Fields k76L() {
  Fields f = kSlotHead;
  for (int n = 1; n <= 4; ++n) {
    const std::string s = " " + std::to_string(n);
    // One group is 5 + 2 + 2 + 7 + 8 + 7 + 8 = 39 columns. The four start at 26, 65, 104 and 143,
    // and the last ends at 181, just before the blanks.
    const int at = 26 + (n - 1) * 39;
    f = join(f, {{"HCPCS" + s, at, 5}, {"modifier 1" + s, at + 5, 2}, {"modifier 2" + s, at + 7, 2},
                 {"previous value" + s, at + 9, 7}, {"previous date" + s, at + 16, 8},
                 {"current value" + s, at + 24, 7}, {"current date" + s, at + 31, 8}});
  }
  return join(f, {{"blanks 182", 182, 11}});
}

// Three blocks of three groups follow each other, and each block's base depends on the size of the
// one before: 26 + 3 * 23 = 95, 95 + 3 * 9 = 122, 122 + 3 * 21 = 185. Widening a field in one
// group moves everything after it.
Fields k76M() {
  Fields f = kSlotHead;
  for (int n = 1; n <= 3; ++n) {
    const std::string s = " " + std::to_string(n);
    const int at = 26 + (n - 1) * 23;
    f = join(f, {{"NDC" + s, at, 11}, {"units" + s, at + 11, 4}, {"place" + s, at + 15, 1},
                 {"route" + s, at + 16, 1}, {"frequency" + s, at + 17, 6}});
  }
  for (int n = 1; n <= 3; ++n) {
    const std::string s = " " + std::to_string(n);
    const int at = 95 + (n - 1) * 9;
    f = join(f, {{"extension date" + s, at, 8}, {"extension justification" + s, at + 8, 1}});
  }
  for (int n = 1; n <= 3; ++n) {
    const std::string s = " " + std::to_string(n);
    const int at = 122 + (n - 1) * 21;
    f = join(f, {{"other HCPCS" + s, at, 5}, {"other previous date" + s, at + 5, 8},
                 {"other current date" + s, at + 13, 8}});
  }
  return join(f, {{"weight", 185, 3}, {"blanks 188", 188, 5}});
}

// The three 77 layouts share kSlotHead and a discipline at 26, then differ from column 28 on. Each
// one fills the record up to 192.
const Fields k77A = join(kSlotHead, {{"discipline", 26, 2},      {"physician ID", 28, 16},
                                     {"referral date", 44, 8},   {"physician signed", 52, 8},
                                     {"therapist ID", 60, 16},   {"therapist last name", 76, 20},
                                     {"therapist first name", 96, 9}, {"therapist initial", 105, 1},
                                     {"therapist designation", 106, 7}, {"therapist signed", 113, 8},
                                     {"hospital from", 121, 8},  {"hospital to", 129, 8},
                                     {"onset", 137, 8},          {"start of care", 145, 8},
                                     {"visits", 153, 4},         {"event", 157, 8},
                                     {"treatment diagnosis", 165, 6}, {"treatment narrative", 171, 21},
                                     {"blanks 192", 192, 1}});

const Fields k77R = join(kSlotHead, {{"discipline", 26, 2},     {"plan kind", 28, 3},
                                     {"test date", 31, 8},      {"plan from", 39, 8},
                                     {"plan to", 47, 8},        {"frequency and duration", 55, 6},
                                     {"estimated completion", 61, 8}, {"service status", 69, 1},
                                     {"certification status", 70, 2}, {"last certified", 72, 8},
                                     {"route IM", 80, 1},       {"route IV", 81, 1},
                                     {"route PO", 82, 1},       {"drug narrative", 83, 90},
                                     {"prognosis", 173, 1},     {"blanks 174", 174, 19}});

const Fields k77N = join(kSlotHead, {{"discipline", 26, 2}, {"narrative code", 28, 2}, {"narrative", 30, 152},
                                     {"blanks 182", 182, 11}});

const Fields k80 = join(kHead, {{"number qualifier", 25, 2}, {"attending ID", 27, 16},  {"operating ID", 43, 16},
                                {"other 1 ID", 59, 16},      {"other 2 ID", 75, 16},    {"attending name", 91, 25},
                                {"operating name", 116, 25}, {"other 1 name", 141, 25}, {"other 2 name", 166, 25},
                                {"blanks 191", 191, 2}});

// Second part of the Ansi record 8001, joined behind k80, which ends at 192.
Fields k80Ansi() {
  Fields f;
  int at = 193;
  for (const char* who : {"attending", "operating", "other 1", "other operating", "rendering", "referring"}) {
    const std::string w(who);
    f = join(f, {{w + " last name", at, 60}, {w + " first name", at + 60, 35}, {w + " middle", at + 95, 25},
                 {w + " suffix", at + 120, 10}});
    // A name block is 60 + 35 + 25 + 10 = 130 columns. Six blocks from 193 end at 972, the length
    // given for the Ansi record.
    at += 130;
  }
  return f;
}

// Ends at 116, so its layout gets that length instead of 192.
const Fields k81{{"record ID", 1, 2},  {"sequence", 3, 2},  {"patient control number", 5, 20},
                 {"record number", 25, 5}, {"role", 30, 4}, {"ID", 34, 50},
                 {"qualifier", 84, 3}, {"payer ID", 87, 30}};

// Builds both versions with a running column `at`, since a wider count near the front shifts what
// follows. The remarks take up the difference, so both end at 192.
Fields k90(bool v50) {
  const int c = v50 ? 0 : 1;  // version 60 prints the total and two groups a digit wider
  Fields f{{"record ID", 1, 4}, {"patient control number", 5, 20}, {"records", 25, 3 + c}};
  int at = 28 + c;
  // The first element has to be spelled std::pair, because the loop takes its element type from
  // it; the plain braces after it are converted to that type.
  for (const auto& [name, width] : {std::pair{"records 20", 2}, {"records 30", 2}, {"records 40", 2},
                                    {"records 50", 2 + c}, {"records 60", 2 + c}, {"records 70", 2},
                                    {"records 80", 2}}) {
    f.push_back({name, at, width});
    at += width;
  }
  f.push_back({"continued", at, 1});
  f = join(f, repeated("amount", at + 1, 10, 4));
  // Steps over the continued flag and the four amounts, 1 + 4 * 10 columns. `at` becomes 83 for
  // version 50 and 86 otherwise.
  at += 41;
  // The name holds the fixed column 86, which matches `at` only while the widths above add up as
  // they do now.
  if (!v50) {
    f.push_back({"blanks 86", at, 2});
    at += 2;
  }
  // 193 is one past the last column, so the remarks get whatever is left: 110 columns from 83 for
  // version 50, 105 from 88 otherwise.
  f.push_back({"remarks", at, 193 - at});
  return f;
}

Fields k91(bool v50) {
  const int width = v50 ? 82 : 87;
  // Remarks and blanks share the 168 columns from 25 to 192. Width 82 puts the blanks at 107 for
  // 86 columns, width 87 at 112 for 81. Their start varies, so the name carries no column.
  return join(kHead, {{"remarks", 25, width}, {"blanks", 25 + width, 168 - width}});
}

// This layout and k99 carry no patient control number, so they do not build on kHead; the columns
// after the ID hold other identifiers.
const Fields k95{{"record ID", 1, 2},       {"federal tax number", 3, 10}, {"receiver ID", 13, 9},
                 {"type of bill", 22, 3},   {"claims", 25, 6},            {"sections", 31, 6},
                 {"sum 1", 37, 12},         {"sum 2", 49, 12},            {"sum 3", 61, 12},
                 {"sum 4", 73, 12},         {"intermediary block", 85, 24}, {"blanks 109", 109, 84}};

const Fields k99{{"record ID", 1, 2},      {"submitter ID", 3, 10}, {"receiver ID", 13, 9},
                 {"batches", 22, 4},       {"sum 1", 26, 13},       {"sum 2", 39, 13},
                 {"sum 3", 52, 13},        {"sum 4", 65, 13},       {"intermediary block", 78, 115}};

}  // namespace

// An ID alone does not identify a layout: 7001 and 8001 appear once per output kind with different
// lengths, so look them up by ID and kind. The length given with each entry has to equal the last
// column of its fields.
std::vector<RecordLayout> ClaimTailLayouts() {
  std::vector<RecordLayout> all{
      {"7001", OutputKind::Nsf, 192, k70()},
      {"7001", OutputKind::Ansi, 951, join(k70(), k70Ansi())},
      {"7101", OutputKind::Ansi, 208, k71},
  };
  // These records have the same fields and a length of 192 in both kinds, so each is added twice,
  // first all for Nsf and then all for Ansi. A record that differs by kind belongs outside this
  // loop.
  for (OutputKind kind : {OutputKind::Nsf, OutputKind::Ansi}) {
    for (const auto& [id, fields] : {std::pair{"7002", k7002}, {"74", k74}, {"7501", k7501()}, {"7502", k7502},
                                     {"76L", k76L()}, {"76M", k76M()}, {"77A", k77A}, {"77R", k77R}, {"77N", k77N},
                                     {"90", k90(false)}, {"90v50", k90(true)}, {"91", k91(false)},
                                     {"91v50", k91(true)}, {"95", k95}, {"99", k99}})
      all.push_back({id, kind, 192, fields});
  }
  all.push_back({"8001", OutputKind::Nsf, 192, k80});
  all.push_back({"8001", OutputKind::Ansi, 972, join(k80, k80Ansi())});
  all.push_back({"81", OutputKind::Ansi, 116, k81});
  return all;
}

}  // namespace instprepare::testing
