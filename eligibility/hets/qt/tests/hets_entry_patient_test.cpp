// The HETS entry form pre-filled from real patient rows through the
// program's lookups: a Medicare Part A primary insured in the institutional
// view, and a professional alternate primary set under Medicare Part B.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>

#include "core/settings.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "eligibility/hets/qt/hets_forms.h"
#include "platform/delphi/clock.h"
#include "platform/qtgui/test_app.h"
#include "reference/tests/reference_fixture.h"

namespace eligibility::hets::qt {
namespace {

using platform::delphi::EncodeDate;

// Seeds two patients whose Medicare insured sits in a different set of columns, so one form has to
// find either.
class HetsEntryPatients : public reference::testing::ReferenceDatabase {
 protected:
  void SetUp() override {
    // Qt needs the application object before a widget is built.
    platform::testing::testApp();
    ReferenceDatabase::SetUp();
    WriteLobLists();
    CreateTables({"Patients"});
    // Patient and insured differ in first name, sex and birth date, so filling the form from the
    // patient instead of the insured would fail the test.
    AddTypedRow("PATIENT", {{"PT_PCN", "MCA1"}, {"PT_L_NAME", "DOE"}, {"PT_F_NAME", "JANE"}, {"PT_SEX", "F"},
                            {"PT_DOB", "19500304"}, {"PT_PRI_LOB", "MCA"}, {"PT_PRI_LN", "DOE"},
                            {"PT_PRI_FN", "JOHN"}, {"PT_PRI_GEN", "SR"}, {"PT_PRI_SEX", "M"},
                            {"PT_PRI_DOB", "19450102"}, {"PT_PRI_SUB", "1EG4TE5MK73"}});
    // The primary set is commercial, so COM123 must not reach the form; the expected values come
    // from the PT_PRA columns.
    AddTypedRow("PATIENT", {{"PT_PCN", "ALT1"}, {"PT_L_NAME", "ROE"}, {"PT_F_NAME", "RITA"}, {"PT_SEX", "F"},
                            {"PT_PRI_LOB", "COM"}, {"PT_PRI_LN", "ROE"}, {"PT_PRI_SUB", "COM123"},
                            {"PT_PRI_ALT", "Y"}, {"PT_PRA_LOB", "MCB"}, {"PT_PRA_LN", "ROE"},
                            {"PT_PRA_FN", "RICK"}, {"PT_PRA_SEX", "M"}, {"PT_PRA_SUB", "2AB3CD4EF56"}});
    settings.PreferredMedicareHETSProviders = "1234567893,80,N|";
  }
  // The name must belong to a TCBEdit of the form, as the found pointer is used directly.
  std::string text(QWidget& form, const char* name) {
    return form.findChild<dbaccess::TCBEdit*>(QString::fromLatin1(name))->Text();
  }

  // Keeps dates derived from today the same on each run.
  platform::delphi::ScopedFixedClock clock{EncodeDate(2025, 6, 15)};
  core::Settings settings;
};

// The PCN NONE has no row, so it covers the lookup that finds nothing: the edits and the gender
// box stay blank.
TEST_F(HetsEntryPatients, PrefillFromTheMedicareInsured) {
  struct Case {
    const char* pcn;
    const char* last;
    const char* first;
    const char* suffix;
    const char* gender;
    const char* id;
  } cases[] = {
      {"MCA1", "DOE", "JOHN", "SR", "Male", "1EG4TE5MK73"},
      {"ALT1", "ROE", "RICK", "", "Male", "2AB3CD4EF56"},
      {"NONE", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcn);
    // A new form and record for each case, so no value carries over from the one before.
    TfrmEligReqEntryHETS form(ProgramHETSEntryServices(), settings);
    TMedicareHETSRequestInfo info;
    form.Entry().Open(c.pcn, info);
    EXPECT_EQ(text(form, "SubLastName"), c.last);
    EXPECT_EQ(text(form, "SubFirstName"), c.first);
    EXPECT_EQ(text(form, "SubNameSuffix"), c.suffix);
    EXPECT_EQ(form.findChild<QComboBox*>("cbSubGender")->currentText().toStdString(), c.gender);
    EXPECT_EQ(text(form, "SubMemberID"), c.id);
  }
  // Checked after the loop, so the unknown PCN must not have raised a message either.
  EXPECT_TRUE(ui.texts().empty());
}

}  // namespace
}  // namespace eligibility::hets::qt
