/*
 * Pins the dialog's rules as plain functions, with no window and no database. One test covers
 * field names and the LOB shortening, one the captions taken from the settings, and one the checks
 * on OK. Most cases sit in tables, so a new rule usually means a new row.
 */
#include <gtest/gtest.h>

#include "core/table_catalogue.h"
#include "prepare/datacomm/comm_dialog_rules.h"

namespace prepare::datacomm {
namespace {

// The suffix is (1) for institutional and (2) for professional; CommFieldReference drops it again
// and leaves a bare name as it is.
TEST(CommDialogRules, LinkedFieldsReferencesAndTheLobOnExit) {
  EXPECT_EQ(CommLinkedField("COMMHOSTID", true), "COMMHOSTID(1)");
  EXPECT_EQ(CommLinkedField("COMMLOCAL2", false), "COMMLOCAL2(2)");
  EXPECT_EQ(CommFieldReference("COMMHOSTID(1)"), "COMM->COMMHOSTID");
  EXPECT_EQ(CommFieldReference("COMMDESC"), "COMM->COMMDESC");
  struct Case {
    const char* lob;
    bool inhibit;
    const char* left;
  } cases[] = {{"BC5", false, "BC"}, {" BCA ", false, "BC"}, {"BC5", true, "BC5"},
               {"BC", false, "BC"},  {"MC", false, "MC"},   {"MCA", false, "MCA"}, {"BSA", false, "BSA"}};
  // " BCA " is trimmed and cut to "BC", while "BSA" and "MCA" stay whole, so the cut is not a
  // general two-letter limit. With inhibit set, "BC5" is kept.
  for (const Case& c : cases) EXPECT_EQ(CommLobOnExit(c.lob, c.inhibit), c.left) << c.lob;
}

TEST(CommDialogRules, CaptionsHideEmptyRowsAndTheLocalPage) {
  core::LocalFieldAssignments fields;
  // The first three captions belong to the institutional dialog and the last three to the
  // professional one.
  fields.commVarCaptions = {"Host", "", "Password", "Prof Host", "Prof User", ""};
  auto& inst = fields.sections[static_cast<std::size_t>(core::LocalFieldSection::DataComm)];
  inst.resize(6);
  inst[1] = {"Region", 2};
  inst[4] = {"Wide", 60};
  fields.sections[static_cast<std::size_t>(core::LocalFieldSection::DataComm1500)].resize(6);

  const CommCaptions u = CommCaptionsFor(true, fields);
  EXPECT_EQ(u.VarVisible, (std::array<bool, 3>{true, false, true}));
  EXPECT_EQ(u.VarCaption[2], "Password");
  EXPECT_TRUE(u.LocalPageVisible);
  EXPECT_FALSE(u.Local[0].Visible);
  EXPECT_TRUE(u.Local[1].Visible);
  EXPECT_EQ(u.Local[1].Caption, "Region");
  EXPECT_EQ(u.Local[1].MaxLength, 2);
  EXPECT_EQ(u.Local[4].MaxLength, 40);  // never past the field

  const CommCaptions p = CommCaptionsFor(false, fields);
  EXPECT_EQ(p.VarVisible, (std::array<bool, 3>{true, true, false}));
  EXPECT_EQ(p.VarCaption[0], "Prof Host");
  EXPECT_FALSE(p.LocalPageVisible);
}

TEST(CommDialogRules, ClosingWithOk) {
  // Must outlive the table below, whose rows keep its c_str().
  const std::string payerWithoutLob =
      "The LOB field is required for specific Payer assignments. Please enter/select the LOB or cancel the operation.";
  struct Case {
    const char* lob;
    const char* payer;
    const char* desc;
    const char* openedLob;
    const char* openedPayer;
    const char* message;  // "" for none
    CommFocus focus;
  } cases[] = {
      {"", "00430", "X", "", "", payerWithoutLob.c_str(), CommFocus::LOB},
      {"", "00430", "", "MCA", "", payerWithoutLob.c_str(), CommFocus::LOB},
      {"", "00430", "X", "", "00430", "", CommFocus::LOB},  // as opened: not checked again
      {"MCA", "00430", " ", "", "", "Please specify a description.", CommFocus::Desc},
      {"MCA", "", "X", "", "", "", CommFocus::LOB},
  };
  // In the second row the description is empty too, yet the LOB message wins: that check comes
  // first.
  for (const Case& c : cases) {
    CommDialogValues v;
    v.LOB = c.lob;
    v.PayerID = c.payer;
    v.Desc = c.desc;
    const auto problem = CheckCommClose(v, c.openedLob, c.openedPayer);
    if (std::string(c.message).empty()) {
      EXPECT_FALSE(problem) << c.lob << "/" << c.payer;
      // Focus in a row without a message is only a filler and is not compared.
      continue;
    }
    // An assert, because the lines below dereference the result.
    ASSERT_TRUE(problem) << c.lob << "/" << c.payer;
    EXPECT_EQ(problem->Message, c.message);
    EXPECT_EQ(problem->Focus, c.focus);
  }
}

}  // namespace
}  // namespace prepare::datacomm
