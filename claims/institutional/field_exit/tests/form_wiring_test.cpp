// The field exit as the institutional claim form runs it: registered by the
// form, its enter and exit events through the form's own handling.
#include <gtest/gtest.h>

#include "claims/document/testing/lob_control_file.h"
#include "claims/institutional/form/tests/form_fixture.h"

namespace claims::institutional::field_exit {
namespace {

class FormFieldExit : public form::testing_support::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("EDIT");
    t.Open();
    t.AppendStart();
    t.ReplaceString("FILE", "BCLINES");
    t.ReplaceString("FIELD", "L_HCPCS");
    t.ReplaceString("FF_LEVEL", "F");
    t.ReplaceInteger("SEQ", 1);
    t.ReplaceString("NAME", "HCPCS");
    t.ReplaceString("LEVEL", "9");
    t.ReplaceString("STATUS", "P");
    t.ReplaceMemo("EDIT", "L_HCPCS<>'BAD'");
    t.ReplaceMemo("MESSAGE", "Procedure Code Is Bad");
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
    // The claim's LOB is a defined one, so leaving it finds nothing.
    ::claims::document::testing_support::WriteLobControlFile(data, true, {{"MA"}});
    addClaim(1, {{"C_LOB", "MA"}});
    lineRecNo = addRow("BCLINES", {{"CLAIM", "1"}, {"LINE", "1"}, {"L_REVCD", "0450"}, {"L_HCPCS", "99213"}});
  }
  void Open(bool readOnly = false) {
    ASSERT_TRUE(openClaim(1, readOnly));
    form::InstitutionalClaimForm* f = form.get();
    for (const framework::ControlSpec& c : form::InstitutionalClaimControls().controls()) {
      const std::string name = c.name;
      view->setHandlers(name, [f, name] { f->ControlEnter(name); }, [f, name] { f->ControlExit(name); });
    }
    form->FormActivate();
    view->showPage("tabLines");
  }
  void Type(const std::string& control, const std::string& text, const std::string& next) {
    ASSERT_TRUE(view->setFocus(control)) << control;
    view->setValue(control, text);
    view->setFocus(next);
  }
  long lineRecNo = 0;
};

TEST_F(FormFieldExit, TheGridPadsTheCodeAndAnErrorKeepsTheFocusOnce) {
  Open();
  Type("Revcd3", "120", "HCPCS3");
  EXPECT_EQ(view->value("Revcd3"), "0120");
  Type("HCPCS1", "BAD", "Mod11");
  EXPECT_EQ(view->activeControl(), "HCPCS1");
  EXPECT_EQ(view->value("lblErrorMessage"), "Procedure Code Is Bad");
  EXPECT_EQ(form->errorList().size(), 1u);
  EXPECT_EQ(stored("BCLINES", lineRecNo, "L_HCPCS"), "BAD");
  view->setFocus("Mod11");
  EXPECT_EQ(view->activeControl(), "Mod11");
}

TEST_F(FormFieldExit, LeavingTheLobRunsTheFormsOwnChecks) {
  Open();
  view->showPage("tabPatient");
  Type("LOB", "ZZ", "PCN");
  EXPECT_EQ(view->activeControl(), "LOB");
  EXPECT_EQ(view->value("lblErrorMessage"), "Invalid LOB");
  Type("LOB", "MA", "PCN");
  EXPECT_EQ(view->activeControl(), "PCN");
}

TEST_F(FormFieldExit, AChangedLineUpdatesTheTotalUnitsOnTheForm) {
  // No revenue code table in this data folder: the lookup of the units
  // change finds nothing, and the exit goes on.
  Open();
  Type("Units1", "3", "TotChgs1");
  EXPECT_EQ(view->value("TotalUnitsDays"), "3.0");
  EXPECT_EQ(stored("BCLINES", lineRecNo, "L_UNITS"), "3.0");
}

TEST_F(FormFieldExit, AnExtendedFieldBelongsToTheCurrentLineWhereverTheLinesTableStands) {
  const long second = addRow("BCLINES", {{"CLAIM", "1"}, {"LINE", "2"}, {"L_REVCD", "0300"}, {"L_FL49", "TWO"}});
  Open();
  Type("Revcd2", "0310", "HCPCS2");  // the lines table now stands on line 2
  ASSERT_TRUE(view->setFocus("Revcd3"));  // line 3, not stored, becomes current
  view->showPage("tabLineDetailExt");
  Type("FL49", "NEW3", "ProcType");
  // Line 3 holds no line data yet: its value waits in its working copy, and
  // neither another line's row nor its working copy takes it.
  const document::WorkingCopy& copy = form->document().copy;
  EXPECT_EQ(stored("BCLINES", second, "L_FL49"), "TWO");
  ASSERT_GE(copy.lines.size(), 3);
  EXPECT_EQ(copy.lines[2].recNo, 0);
  EXPECT_EQ(copy.lines[2].fl49, "NEW3");
  EXPECT_EQ(copy.lines[0].revcd, "0450");
  EXPECT_EQ(copy.lines[1].fl49, "TWO");
  // Back on line 2, its own value is stored into its own row.
  ASSERT_TRUE(view->setFocus("ProcType"));
  view->showPage("tabLineDetail");
  ASSERT_TRUE(view->setFocus("Revcd2"));
  view->showPage("tabLineDetailExt");
  EXPECT_EQ(view->value("FL49"), "TWO");
  Type("FL49", "TWO B", "ProcType");
  EXPECT_EQ(stored("BCLINES", second, "L_FL49"), "TWO B");
  EXPECT_EQ(stored("BCLINES", lineRecNo, "L_FL49"), "");
}

TEST_F(FormFieldExit, AViewOnlyClaimStoresNothing) {
  const auto before = files();
  Open(true);
  if (view->readOnly("HCPCS1")) view->setReadOnly("HCPCS1", false);  // typed in all the same
  Type("HCPCS1", "BAD", "Mod11");
  Type("Revcd2", "0300", "HCPCS2");
  form->UnInitializeForm(session, false);
  EXPECT_EQ(files(), before);
}

}  // namespace
}  // namespace claims::institutional::field_exit
