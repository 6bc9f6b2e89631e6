/*
 * Checks the typed store against a real table row: text goes in by the field's type and comes back
 * as display text, and the stored bytes are compared. For each test the fixture opens the table,
 * appends a blank row, locks it and keeps its handle in d. Tests set a starting image with put,
 * which bypasses the store, and look at the result with raw or as display text. The last test adds
 * a headless view, to check that several controls are stored together or not at all.
 */
#include "claims/framework/typed_store.h"

#include <gtest/gtest.h>

#include "claims/framework/headless_form_view.h"
#include "claims/framework/tests/sample_forms.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_errors.h"

namespace claims::framework {
namespace {

class TypedStore : public core::testing::MainDatabase {
 protected:
  // The base fixture goes first, since the tables are made in its database. With lock enforcement
  // on, the engine refuses field changes on an unlocked record, so the new row is locked before a
  // test writes to it.
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Institutional Claim Lines"});
    engine.SetLockEnforce(true);
    lines.DataBaseName = core::kMainDataBaseName;
    lines.SetFileAlias("BCLINES");
    lines.Open();
    ASSERT_TRUE(lines.AppendBlank());
    ASSERT_TRUE(lines.RecordLock());
    d = lines.DataHandle();
  }
  void TearDown() override {
    lines.Close();
    MainDatabase::TearDown();
  }
  std::string raw(const std::string& field) { return lines.FieldAsStringRaw(field); }
  // A failed assertion ends only this helper; the calling test goes on.
  void put(const std::string& field, const std::string& image) {
    ASSERT_EQ(f4assignN(d4field(d, field.c_str()), image.data(), static_cast<unsigned>(image.size())), 0);
  }

  dbaccess::TCBTable lines;
  DATA4 d = 0;
};

// A value that fills the field, as the engine keeps it.
std::string Widest(const dbaccess::TFieldNode& f) {
  std::string s;
  // One place is kept for the decimal point: N(9,1) has room for 9 - 1 - 1 = 7 digits and gives
  // "1234567.7".
  const int room = f.Dec > 0 ? f.Len - f.Dec - 1 : f.Len;
  for (int i = 0; i < room; ++i) s += static_cast<char>('1' + i % 9);
  if (f.Dec > 0) s += '.' + std::string(static_cast<std::size_t>(f.Dec), '7');
  return s;
}

// Each image is shown as text and stored again from that text, and the bytes must not change. For
// N(9,1) the zero image is "0.0" behind six blanks, so a store that mixed up blank and zero would
// fail.
TEST_F(TypedStore, EveryTypedFieldSurvivesLoadAndSaveAndBlankStaysBlank) {
  int typed = 0;
  for (const auto& file : testing::InstalledStructures()) {
    if (file.Name != "BCLINES") continue;
    for (const auto& f : file.Fields) {
      std::vector<std::string> images;
      if (f.FieldType == 'D') images = {"20200115", std::string(8, ' ')};
      if (f.FieldType == 'N' || f.FieldType == 'F') {
        // A zero is a value, not a blank.
        const std::string zero = f.Dec > 0 ? "0." + std::string(static_cast<std::size_t>(f.Dec), '0') : "0";
        images = {Widest(f), std::string(static_cast<std::size_t>(f.Len), ' '),
                  std::string(static_cast<std::size_t>(f.Len) - zero.size(), ' ') + zero};
      }
      if (f.FieldType == 'L') images = {"T", "F"};
      if (images.empty()) continue;
      ++typed;
      for (const std::string& image : images) {
        SCOPED_TRACE(f.Name + " '" + image + "'");
        put(f.Name, image);
        const std::string before = raw(f.Name);
        StoreTextToField(d, f.Name, FieldDisplayText(d, f.Name));
        EXPECT_EQ(raw(f.Name), before);
      }
    }
  }
  // Fails the test when the loops found no typed field and so checked nothing.
  EXPECT_GT(typed, 0);
}

// Dates are shown in the picture in force, whichever was in force before.
TEST_F(TypedStore, DatesAreShownInTheCurrentPicture) {
  // A reference into the shared environment: the loop changes the format itself, so it is put back
  // at the end.
  std::string& picture = dbaccess::TCBEnv::Instance().DateFormat;
  const std::string saved = picture;
  const std::string blank = (put("L_SERVDATE", std::string(8, ' ')), FieldDisplayText(d, "L_SERVDATE"));
  struct Case {
    const char* picture;
    const char* image;
    std::string shown;
  };
  // The same image appears under two pictures, so a text cached under the earlier one would show
  // as a mismatch. 20201340 has month 13 and must look like a blank date.
  for (const Case& c : {Case{"MM/DD/CCYY", "20200115", "01/15/2020"}, Case{"CCYY.MM.DD", "20200115", "2020.01.15"},
                        Case{"CCYY.MM.DD", "20211231", "2021.12.31"}, Case{"MM/DD/CCYY", "20211231", "12/31/2021"},
                        Case{"MM/DD/CCYY", "20201340", blank}}) {
    SCOPED_TRACE(std::string(c.picture) + " " + c.image);
    picture = c.picture;
    put("L_SERVDATE", c.image);
    EXPECT_EQ(FieldDisplayText(d, "L_SERVDATE"), c.shown);
  }
  picture = saved;
}

TEST_F(TypedStore, TypedTextIsStoredOrRefusedWithoutChange) {
  struct Case {
    const char* field;
    const char* text;
    const char* image;  // nullptr: refused
  };
  const Case cases[] = {
      {"L_SERVDATE", "03/01/2021", "20210301"},
      {"L_SERVDATE", "", "        "},
      {"L_SERVDATE", "02/30/2021", nullptr},
      {"L_SERVDATE", "13/01/2021", nullptr},
      {"L_SERVDATE", "12/31/20__", nullptr},
      {"L_UNITS", "40.5", "     40.5"},
      {"L_UNITS", "", "         "},
      {"L_UNITS", "12,5", nullptr},
      {"L_UNITS", "12345678.1", nullptr},  // one digit too many for N(9,1)
      {"L_TOTCHGS", "-12.25", "     -12.25"},
      {"L_TOTCHGS", "1.234", nullptr},
      {"L_REVCD", "0450", "0450"},
      {"L_REVCD", "0450  ", "0450"},  // trailing blanks are no text
      {"L_REVCD", "04501", nullptr},  // one character too many for C(4)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
    // Each case starts from values that no case stores, so an unchanged field cannot pass for a
    // successful store.
    put("L_SERVDATE", "20200115");
    put("L_UNITS", "      2.0");
    put("L_TOTCHGS", "      10.00");
    put("L_REVCD", "0300");
    const std::string before = raw(c.field);
    if (c.image) {
      StoreTextToField(d, c.field, c.text);
      EXPECT_EQ(raw(c.field), c.image);
    } else {
      try {
        StoreTextToField(d, c.field, c.text);
        ADD_FAILURE() << "stored";
      } catch (const dbaccess::ECBFieldError& e) {
        EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();  // names the field
      }
      EXPECT_EQ(raw(c.field), before);
    }
  }
}

TEST_F(TypedStore, ViewStoreIsAllOrNone) {
  ControlTable t("frmLine");
  t.add({.name = "edtUnits", .cls = ControlClass::NumEdit, .linkedField = "L_UNITS(1)"});
  t.add({.name = "edtServDate", .cls = ControlClass::DateEdit, .linkedField = "L_SERVDATE(1)"});
  HeadlessFormView view(t);
  const std::vector<ViewBinding> bound = {{"edtUnits", "L_UNITS"}, {"edtServDate", "L_SERVDATE"}};
  put("L_UNITS", "      2.0");
  put("L_SERVDATE", "20200115");
  // StoreViewControls undoes a refusal by rereading the row, so the starting values must already
  // be written to the table.
  lines.FlushRecord();
  LoadViewControls(d, view, bound);
  EXPECT_EQ(view.value("edtUnits"), "2.0");
  EXPECT_EQ(view.value("edtServDate"), "01/15/2020");

  view.setValue("edtUnits", "7.5");
  // The units are bound first, so 7.5 is already in the record when February 30 is refused.
  view.setValue("edtServDate", "02/30/2020");
  std::string problem;
  EXPECT_FALSE(StoreViewControls(d, view, bound, problem));
  EXPECT_NE(problem, "");
  EXPECT_EQ(raw("L_UNITS"), "      2.0");  // the first control's value went back too

  view.setValue("edtServDate", "02/29/2020");
  ASSERT_TRUE(StoreViewControls(d, view, bound, problem)) << problem;
  EXPECT_EQ(raw("L_UNITS"), "      7.5");
  EXPECT_EQ(raw("L_SERVDATE"), "20200229");
}

}  // namespace
}  // namespace claims::framework
