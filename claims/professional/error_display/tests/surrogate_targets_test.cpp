#include "claims/professional/error_display/surrogate_targets.h"

#include <gtest/gtest.h>

#include <set>

#include "claims/professional/error_display/tests/fixture_form.h"

namespace claims::professional::error_display {
namespace {

using testing::Form;

// A claim whose every recurring group holds rows 1 and 2; the current
// line is line 6 (index 5); payer 2 has two reference rows.
struct Surrogates : ::testing::Test, Form {
  // The display keeps a pointer to this copy, so a test can change rows here and the next Map call
  // sees them.
  document::WorkingCopy copy;

  Surrogates() {
    copy.CoverLines(6);
    for (int i = 0; i < 2; ++i) {
      const auto n = static_cast<std::size_t>(i);
      // A row counts as filled when it has a nonzero recNo and some data, so recNo 10 and 11 with
      // "OZ" fill rows 1 and 2 and leave index 2 as the first empty one.
      copy.claimPaperwork[n] = {.recNo = 10 + i, .reportType = "OZ", .transmission = "", .controlNo = ""};
      copy.notes[n] = {.recNo = 20 + i, .noteType = "ADD", .text = ""};
      copy.tooth[n] = {.recNo = 30 + i, .tooth = "8", .status = ""};
      // Every claim role gets the same two identifiers, which is why the table below expects
      // ID_ID(3) as the first empty row for each of them.
      for (auto& role : copy.claimRefIds) role[n] = {.recNo = 40 + i, .id = "X1", .qualifier = "", .payerId = ""};
      // Only payer 2 gets reference rows; payers 1 and 3 stay empty, so that their first empty row
      // is row 1 while payer 2's is row 3.
      copy.payers[1].refIds[n] = {.recNo = 50 + i, .id = "R1", .qualifier = "", .payerId = ""};
      document::LineRecord& line = copy.lines[5];
      line.paperwork[n] = {.recNo = 60 + i, .reportType = "OZ", .transmission = "", .controlNo = ""};
      line.notes[n] = {.recNo = 70 + i, .noteType = "ADD", .text = ""};
      line.miscRefIds[n] = {.recNo = 80 + i, .id = "M1", .qualifier = "", .payerId = ""};
      for (auto& role : line.refIds) role[n] = {.recNo = 90 + i, .id = "L1", .qualifier = "", .payerId = ""};
    }
    rows.current["Lines"] = 5;
    display.copy = &copy;
  }

  // Maps a target whose fields start with values that no case expects from a mapping. A field left
  // alone therefore shows: rowC stays 9 for the claim groups and rowB stays 8 for the payer
  // references.
  ErrorTarget Map(std::string_view control) {
    ErrorTarget t{.control = std::string(control), .position = -1, .rowA = 7, .rowB = 8, .rowC = 9,
                  .linkedName = "X"};
    display.MapSurrogateErrorTarget(t);
    return t;
  }
};

// Every surrogate of the form: where its entry goes with this claim.
TEST_F(Surrogates, EverySurrogateMovesToItsGroupsControlAndRow) {
  // In the claim groups a is the zero-based row and b is 1 for a first-line, 2 for a first-empty
  // surrogate. In the line groups a is the line, b the row and c that 1 or 2. Payer references
  // have the row in a and the 1 or 2 in c. So LinePwkSurrogateFirstEmptyLine gives 5, 2, 2, and
  // its linked name, which counts rows from 1, says RE_PWRTC(3).
  const struct {
    const char* surrogate;
    const char* target;
    const char* linked;
    int a, b, c;
    // The two rows for the screen position, which are not always rowA and rowB: claim groups and
    // payer references pass 0 and the row, line groups the line and the row, and line provider
    // names 0 and the line.
    int keyRow, keySubRow;
  } cases[] = {
      {"ClmPwkSurrogateFirstLine", "ClmPwkType", "RE_PWRTC", 0, 1, 9, 0, 0},
      {"ClmPwkSurrogateFirstEmptyLine", "ClmPwkType", "RE_PWRTC", 2, 2, 9, 0, 2},
      {"ClmNoteSurrogateFirstLine", "ClmNoteType", "RE_NTTYP", 0, 1, 9, 0, 0},
      {"ClmNoteSurrogateFirstEmptyLine", "ClmNoteType", "RE_NTTYP", 2, 2, 9, 0, 2},
      {"ClmToothStatusSurrogateFirstLine", "ClmToothStatusToothNo1", "RE_TSTNM", 0, 1, 9, 0, 0},
      {"ClmToothStatusSurrogateFirstEmptyLine", "ClmToothStatusToothNo1", "RE_TSTNM", 2, 2, 9, 0, 2},
      {"LinePwkSurrogateFirstLine", "LinePwkType", "RE_PWRTC(1),PWL", 5, 0, 1, 5, 0},
      {"LinePwkSurrogateFirstEmptyLine", "LinePwkType", "RE_PWRTC(3),PWL", 5, 2, 2, 5, 2},
      {"LineNoteSurrogateFirstLine", "LineNoteType", "RE_NTTYP(1),NKL", 5, 0, 1, 5, 0},
      {"LineNoteSurrogateFirstEmptyLine", "LineNoteType", "RE_NTTYP(3),NKL", 5, 2, 2, 5, 2},
      {"RefPhysNameSurrogate", "RefPhysLastName", "NM_LNAME,REFC", 0, 1, 9, 0, 0},
      {"Refer2ndPhysNameSurrogate", "Refer2ndPhysLastName", "NM_LNAME,RF2C", 0, 1, 9, 0, 0},
      {"SuperPhysNameSurrogate", "SuperPhysLastName", "NM_LNAME,SUPC", 0, 1, 9, 0, 0},
      {"AstSurgPhysNameSurrogate", "AstSurgPhysLastName", "NM_LNAME,ASTC", 0, 1, 9, 0, 0},
      {"RefPhysIDSurrogateFirstLine", "RefPhysID", "ID_ID(1),REFC", 0, 1, 9, 0, 0},
      {"FacilityIDSurrogateFirstLine", "FacilityID", "ID_ID(1),FACC", 0, 1, 9, 0, 0},
      {"Refer2ndPhysIDSurrogateFirstLine", "Refer2ndPhysID", "ID_ID(1),RF2C", 0, 1, 9, 0, 0},
      {"SuperPhysIDSurrogateFirstLine", "SuperPhysID", "ID_ID(1),SUPC", 0, 1, 9, 0, 0},
      {"AstSurgPhysIDSurrogateFirstLine", "AstSurgPhysID", "ID_ID(1),ASTC", 0, 1, 9, 0, 0},
      {"RefPhysIDSurrogateFirstEmptyLine", "RefPhysID", "ID_ID(3),REFC", 2, 2, 9, 0, 2},
      {"FacilityIDSurrogateFirstEmptyLine", "FacilityID", "ID_ID(3),FACC", 2, 2, 9, 0, 2},
      {"Refer2ndPhysIDSurrogateFirstEmptyLine", "Refer2ndPhysID", "ID_ID(3),RF2C", 2, 2, 9, 0, 2},
      {"SuperPhysIDSurrogateFirstEmptyLine", "SuperPhysID", "ID_ID(3),SUPC", 2, 2, 9, 0, 2},
      {"AstSurgPhysIDSurrogateFirstEmptyLine", "AstSurgPhysID", "ID_ID(3),ASTC", 2, 2, 9, 0, 2},
      {"LinePurSvcsNameSurrogate", "LinePurSvcsLastName", "NM_LNAME,PSSL", 5, 0, 1, 0, 5},
      {"LineSupProvNameSurrogate", "LineSupProvLastName", "NM_LNAME,SUPL", 5, 0, 1, 0, 5},
      {"LineOrdProvNameSurrogate", "LineOrdProvLastName", "NM_LNAME,ORDL", 5, 0, 1, 0, 5},
      {"LineRefProvNameSurrogate", "LineRefProvLastName", "NM_LNAME,REFL", 5, 0, 1, 0, 5},
      {"LineRef2ndProvNameSurrogate", "LineRef2ndProvLastName", "NM_LNAME,RF2L", 5, 0, 1, 0, 5},
      {"LineAsstSurgNameSurrogate", "LineAsstSurgLastName", "NM_LNAME,ASTL", 5, 0, 1, 0, 5},
      {"LineFacilityIDSurrogateFirstLine", "LineFacilityID", "ID_ID(1),FACL", 5, 0, 1, 5, 0},
      {"LineRndProvIDSurrogateFirstLine", "LineRndProvID", "ID_ID(1),RNDL", 5, 0, 1, 5, 0},
      {"LinePurSvcsIDSurrogateFirstLine", "LinePurSvcsID", "ID_ID(1),PSSL", 5, 0, 1, 5, 0},
      {"LineSupProvIDSurrogateFirstLine", "LineSupProvID", "ID_ID(1),SUPL", 5, 0, 1, 5, 0},
      {"LineOrdProvIDSurrogateFirstLine", "LineOrdProvID", "ID_ID(1),ORDL", 5, 0, 1, 5, 0},
      {"LineRefProvIDSurrogateFirstLine", "LineRefProvID", "ID_ID(1),REFL", 5, 0, 1, 5, 0},
      {"LineRef2ndProvIDSurrogateFirstLine", "LineRef2ndProvID", "ID_ID(1),RF2L", 5, 0, 1, 5, 0},
      {"LineAsstSurgIDSurrogateFirstLine", "LineAsstSurgID", "ID_ID(1),ASTL", 5, 0, 1, 5, 0},
      {"LineFacilityIDSurrogateFirstEmptyLine", "LineFacilityID", "ID_ID(3),FACL", 5, 2, 2, 5, 2},
      {"LineRndProvIDSurrogateFirstEmptyLine", "LineRndProvID", "ID_ID(3),RNDL", 5, 2, 2, 5, 2},
      {"LinePurSvcsIDSurrogateFirstEmptyLine", "LinePurSvcsID", "ID_ID(3),PSSL", 5, 2, 2, 5, 2},
      {"LineSupProvIDSurrogateFirstEmptyLine", "LineSupProvID", "ID_ID(3),SUPL", 5, 2, 2, 5, 2},
      {"LineOrdProvIDSurrogateFirstEmptyLine", "LineOrdProvID", "ID_ID(3),ORDL", 5, 2, 2, 5, 2},
      {"LineRefProvIDSurrogateFirstEmptyLine", "LineRefProvID", "ID_ID(3),REFL", 5, 2, 2, 5, 2},
      {"LineRef2ndProvIDSurrogateFirstEmptyLine", "LineRef2ndProvID", "ID_ID(3),RF2L", 5, 2, 2, 5, 2},
      {"LineAsstSurgIDSurrogateFirstEmptyLine", "LineAsstSurgID", "ID_ID(3),ASTL", 5, 2, 2, 5, 2},
      {"PayerInsRefIDSurrogateFirstLine1", "PayerInsRefNo11", "ID_ID(1,1),MSCP", 0, 8, 1, 0, 0},
      {"PayerInsRefIDSurrogateFirstLine2", "PayerInsRefNo21", "ID_ID(2,1),MSCP", 0, 8, 1, 0, 0},
      {"PayerInsRefIDSurrogateFirstLine3", "PayerInsRefNo31", "ID_ID(3,1),MSCP", 0, 8, 1, 0, 0},
      {"PayerInsRefIDSurrogateFirstEmptyLine1", "PayerInsRefNo11", "ID_ID(1,1),MSCP", 0, 8, 2, 0, 0},
      {"PayerInsRefIDSurrogateFirstEmptyLine2", "PayerInsRefNo21", "ID_ID(2,3),MSCP", 2, 8, 2, 0, 2},
      {"PayerInsRefIDSurrogateFirstEmptyLine3", "PayerInsRefNo31", "ID_ID(3,1),MSCP", 0, 8, 2, 0, 0},
      {"LineRefNoSurrogateFirstLine", "LineMiscRefNo1", "ID_ID(1),MSCL", 5, 0, 1, 5, 0},
      {"LineRefNoSurrogateFirstEmptyLine", "LineMiscRefNo1", "ID_ID(3),MSCL", 5, 2, 2, 5, 2},
  };
  std::set<std::string_view> covered;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.surrogate);
    covered.insert(c.surrogate);
    const ErrorTarget t = Map(c.surrogate);
    EXPECT_EQ(t.control, c.target);
    EXPECT_EQ(t.linkedName, c.linked);
    EXPECT_EQ(t.rowA, c.a);
    EXPECT_EQ(t.rowB, c.b);
    EXPECT_EQ(t.rowC, c.c);
    // Compared with the display's own answer for the expected control and rows, so the case checks
    // which of them are used and holds no coordinates.
    EXPECT_EQ(t.position, display.GetControlScreenPosition(c.target, c.keyRow, c.keySubRow));
  }
  // Works the other way round: a surrogate in ProfessionalSurrogates() without a case above fails
  // here, so a new one needs its row in the table.
  for (const SurrogateSpec& s : ProfessionalSurrogates()) EXPECT_TRUE(covered.count(s.surrogate)) << s.surrogate;
}

TEST_F(Surrogates, FirstEmptyRowOfAGroup) {
  // Rows 1-3 with data, row 4 without: row 4.
  copy.claimPaperwork[2] = {.recNo = 12, .reportType = "", .transmission = "AA", .controlNo = ""};
  // This row is stored but blank, and is still the first empty one. The row before it holds only a
  // transmission, so a report type is not needed to fill a row.
  copy.claimPaperwork[3] = {.recNo = 13, .reportType = "", .transmission = "", .controlNo = ""};
  ErrorTarget t = Map("ClmPwkSurrogateFirstEmptyLine");
  EXPECT_EQ(t.control, "ClmPwkType");
  EXPECT_EQ(t.rowA, 3);
  // Still 2 although the row is now the fourth: rowB tells the kind of surrogate, not the row.
  EXPECT_EQ(t.rowB, 2);
  EXPECT_EQ(t.linkedName, "RE_PWRTC");
  // A row with data but no stored row is empty too.
  copy.claimPaperwork[3] = {.recNo = 0, .reportType = "OZ", .transmission = "", .controlNo = ""};
  EXPECT_EQ(Map("ClmPwkSurrogateFirstEmptyLine").rowA, 3);
  // All ten filled: the tenth.
  for (int i = 0; i < document::kClaimPaperworkRows; ++i)
    copy.claimPaperwork[static_cast<std::size_t>(i)] = {.recNo = 100 + i, .reportType = "OZ", .transmission = "",
                                                        .controlNo = ""};
  // With no empty row left the last index, 9, is used; 10 would lie past the end of the group.
  EXPECT_EQ(Map("ClmPwkSurrogateFirstEmptyLine").rowA, 9);
}

TEST_F(Surrogates, TheRolesIdentifiersAndPayersRows) {
  // The ordering provider of the current line has two identifiers.
  EXPECT_EQ(Map("LineOrdProvIDSurrogateFirstEmptyLine").linkedName, "ID_ID(3),ORDL");
  // The first row of payer 2's references, on its first reference edit.
  const ErrorTarget t = Map("PayerInsRefIDSurrogateFirstLine2");
  EXPECT_EQ(t.linkedName, "ID_ID(2,1),MSCP");
  EXPECT_EQ(t.control, "PayerInsRefNo21");
  // Another line current: its own rows count.
  rows.current["Lines"] = 0;
  EXPECT_EQ(Map("LineOrdProvIDSurrogateFirstEmptyLine").linkedName, "ID_ID(1),ORDL");
}

TEST_F(Surrogates, EntriesEnterTheListThroughTheMap) {
  using claims::error_display::ErrorOutcome;
  // An ordinary control is added as it is.
  display.AddEditErrorEntry({.control = "ClmPwkCode", .position = 42, .rowA = 1, .rowB = 0, .rowC = 0,
                             .linkedName = "RE_PWATC(1),PWC"},
                            {.resultCode = 2, .fieldLevel = true, .messages = "Code required", .fatalList = ""});
  // A surrogate lands on its group's control with its row and key.
  display.AddEditErrorEntry({.control = "ClmPwkSurrogateFirstEmptyLine", .position = 0, .rowA = 0, .rowB = 0,
                             .rowC = 0, .linkedName = "C_PWKCSN"},
                            {.resultCode = 3, .fieldLevel = false, .messages = "PWK row required",
                             .fatalList = "|0|"});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(refs.Name(list[0].Control), "ClmPwkCode");
  EXPECT_EQ(list[0].Position, 42);
  EXPECT_EQ(list[0].LinkedName, "RE_PWATC(1),PWC");
  EXPECT_EQ(refs.Name(list[1].Control), "ClmPwkType");
  EXPECT_EQ(list[1].LinkedName, "RE_PWRTC");
  // Index 2 is the third paperwork row, the first empty one in the fixture; the 0 passed in has
  // been replaced.
  EXPECT_EQ(list[1].RowKeyA, 2);
  EXPECT_EQ(list[1].Position, display.GetControlScreenPosition("ClmPwkType", 0, 2));
  EXPECT_TRUE(list[1].IsFatal);
  // Result 0 for the surrogate removes the entry it made.
  display.AddEditErrorEntry({.control = "ClmPwkSurrogateFirstEmptyLine", .linkedName = "C_PWKCSN"},
                            {.resultCode = 0, .fieldLevel = false});
  // The removal names the surrogate while the entry stands under ClmPwkType, so that call has to
  // be mapped as well. The copy is unchanged between the two calls, so both lead to row index 2;
  // the ordinary entry stays.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(refs.Name(list[0].Control), "ClmPwkCode");
}

TEST_F(Surrogates, APayerSurrogateWithoutAPayerTagPassesThrough) {
  // The form tags its payer surrogates 24-26; one tagged otherwise is left alone.
  framework::ControlTable t("frm");
  // The name is that of a real surrogate and only the tag differs, so the refusal must come from
  // the tag.
  t.add({.name = "PayerInsRefIDSurrogateFirstLine2", .cls = framework::ControlClass::Anchor, .tag = 0});
  SurrogateContext context{.table = &t, .copy = &copy, .currentLine = [] { return 0; }, .key = nullptr};
  ErrorTarget target{.control = "PayerInsRefIDSurrogateFirstLine2", .linkedName = "CP_MSCPSZ"};
  EXPECT_FALSE(MapSurrogateErrorTarget(context, target));
  EXPECT_EQ(target.control, "PayerInsRefIDSurrogateFirstLine2");
  EXPECT_EQ(target.linkedName, "CP_MSCPSZ");
  SurrogateContext noTable{.table = nullptr, .copy = &copy, .currentLine = nullptr, .key = nullptr};
  EXPECT_FALSE(MapSurrogateErrorTarget(noTable, target));
}

}  // namespace
}  // namespace claims::professional::error_display
