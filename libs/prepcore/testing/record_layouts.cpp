// The transcribed record layouts, one table per record and output kind,
// copied position by position from the record descriptions.
#include "libs/prepcore/testing/record_layout.h"

namespace prepcore::testing {

namespace {

// Serves both as the NSF layout and as the start of the ANSI one, so a change here reaches both.
// Each position is the previous position plus its length, up to 317 + 4 - 1 = 320; resizing one
// field means moving all that follow. The names are lookup keys for Find, which returns the first
// match, so they must stay unique within the record.
RecordLayout fa0Nsf() {
  return {"FA0",
          OutputKind::Nsf,
          320,
          {{"record ID", 1, 3},
           {"line sequence", 4, 2},
           {"patient control number", 6, 17},
           {"line item value", 23, 17},
           {"L_FROM", 40, 8},
           {"L_TO", 48, 8},
           {"L_POS", 56, 2},
           {"type of service", 58, 2},
           {"L_HCPCS", 60, 5},
           {"modifier 1", 65, 2},
           {"modifier 2", 67, 2},
           {"modifier 3", 69, 2},
           {"L_CHARGES", 71, 7},
           {"L_DIAG 1-4", 78, 4},
           {"L_UNITS", 82, 4},
           {"minutes", 86, 4},
           {"emergency indicator", 90, 1},
           {"coordination indicator", 91, 1},
           {"blank 92", 92, 1},
           {"rendering identifier", 93, 15},
           {"referring identifier", 108, 15},
           {"referring state", 123, 2},
           {"purchased service indicator", 125, 1},
           {"LA_DISCC", 126, 7},
           {"LA_DISCO", 133, 7},
           {"L_REVIEW", 140, 1},
           {"L_MULTIPRC", 141, 1},
           {"mammography certificate", 142, 10},
           {"podiatry class finding", 152, 9},
           {"podiatry condition", 161, 3},
           {"CLIA number", 164, 15},
           {"L_PRIPAID", 179, 7},
           {"modifier 4", 186, 2},
           {"specialty", 188, 3},
           {"podiatry therapy indicator", 191, 1},
           {"podiatry therapy type", 192, 1},
           {"LA_HOSPICE", 193, 1},
           {"EPO test date", 194, 8},
           {"hemoglobin", 202, 3},
           {"hematocrit", 205, 2},
           {"EPO weight", 207, 3},
           {"EPO dosage", 210, 3},
           {"creatinine date", 213, 8},
           {"creatinine", 221, 3},
           {"LA_OBLIGAC", 224, 7},
           {"LA_DRGDISC", 231, 7},
           {"blank 238", 238, 1},
           {"zeros 239", 239, 35},
           {"blanks 274", 274, 10},
           {"blank 284", 284, 1},
           {"blanks 285", 285, 9},
           {"blank 294", 294, 1},
           {"L_PRETRANS", 295, 1},
           {"blanks 296", 296, 7},
           {"blanks 303", 303, 14},
           {"L_DIAG 5-8", 317, 4}}};
}

}  // namespace

// Declared here and not in the header, so a changed name or signature of SubmitterSectionLayouts
// must be repeated in this list by hand.
std::vector<RecordLayout> SubmitterSectionLayouts();
std::vector<RecordLayout> BatchHeaderLayouts();
std::vector<RecordLayout> AdjustmentLayouts();
std::vector<RecordLayout> ClaimPayerLayouts();
std::vector<RecordLayout> ClaimGroupLayouts();
// Gives fields only, not whole layouts, because they are appended to a copy of the NSF table
// below.
std::vector<LayoutField> Fa0ExtensionFields();

const std::vector<RecordLayout>& AllRecordLayouts() {
  // Built on the first call and kept for the rest of the program, which is why callers may hold
  // pointers and references into it. Lookups scan from the front and stop at the first match, so a
  // second layout with the same ID and kind would never be found.
  static const std::vector<RecordLayout> layouts = [] {
    std::vector<RecordLayout> all{fa0Nsf()};
    for (auto& layout : SubmitterSectionLayouts()) all.push_back(std::move(layout));
    for (auto& layout : BatchHeaderLayouts()) all.push_back(std::move(layout));
    for (auto& layout : AdjustmentLayouts()) all.push_back(std::move(layout));
    for (auto& layout : ClaimPayerLayouts()) all.push_back(std::move(layout));
    RecordLayout fa0 = fa0Nsf();
    fa0.kind = OutputKind::Ansi;
    // The extension must start at 321 and fill 584 - 320 = 264 characters, or
    // CheckLayoutContiguous reports the layout. The kind set above is what tells the two FA0
    // entries apart in a lookup.
    fa0.length = 584;
    for (auto& field : Fa0ExtensionFields()) fa0.fields.push_back(std::move(field));
    all.push_back(std::move(fa0));
    for (auto& layout : ClaimGroupLayouts()) all.push_back(std::move(layout));
    return all;
  }();
  return layouts;
}

}  // namespace prepcore::testing
