// The bound-control store: each control kind reaches its field by type.
#include <gtest/gtest.h>

#include "dbaccess/controls/cb_checkbox.h"
#include "dbaccess/controls/cb_memo.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "edits/qt/store_control_value_qt.h"
#include "edits/tests/edit_fixture.h"
#include "platform/qtgui/test_app.h"

namespace edits {
namespace {

// Runs on the edit engine's own database fixture, so each store can be checked by reading the
// field back from a real table row.
class StoreControlValueQt : public testing::EditEngineDatabase {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is constructed, and the test body
    // builds its controls directly.
    platform::testing::testApp();
    EditEngineDatabase::SetUp();
  }
};

TEST_F(StoreControlValueQt, EachControlKindStoresIntoItsField) {
  dbaccess::TCBTable& claim = OpenWithRow("BCCLAIM", {{"CLAIM", "1"}});
  // The row is locked before the first store writes to it. The handle taken next stays on this
  // row, so all four claim stores land in the same record.
  claim.RecordLock();
  const DATA4 d = claim.DataHandle();
  dbaccess::TCBPhoneEdit phone;
  phone.setText("(555) 123-4567");
  StoreControlValueToField(d, &phone, "C_PCN");
  // The punctuation and the blank are dropped on the way: "(555) 123-4567" arrives as its ten
  // digits.
  EXPECT_EQ(claim.FieldAsString("C_PCN"), "5551234567");
  dbaccess::TCBNumEdit number;
  number.SetNumericValue(42.25);
  StoreControlValueToField(d, &number, "C_TOTCHGS");
  EXPECT_DOUBLE_EQ(claim.FieldAsFloat("C_TOTCHGS"), 42.25);
  dbaccess::TCBDateEdit date;
  date.SetDateValue(platform::delphi::EncodeDate(2024, 2, 29));
  StoreControlValueToField(d, &date, "C_SERVFROM");
  // The raw text shows the stored form, year first; the leap day must survive the conversion.
  EXPECT_EQ(claim.FieldAsStringRaw("C_SERVFROM"), "20240229");
  dbaccess::TCBEdit edit;
  edit.setText("MA");
  StoreControlValueToField(d, &edit, "C_LOB");
  EXPECT_EQ(claim.FieldAsString("C_LOB"), "MA");
  AddRule({.file = "BCLINES", .field = "L_HCPCS", .name = "A", .edit = ".T."});
  dbaccess::TCBTable& rules = OpenTable("EDIT");
  // A store is given only a handle, so the table must stand on the added rule before it is locked
  // and written.
  rules.GoTop();
  rules.RecordLock();
  dbaccess::TCBMemo memo;
  memo.setPlainText("L_UNITS>0");
  StoreControlValueToField(rules.DataHandle(), &memo, "EDIT");
  EXPECT_EQ(rules.FieldAsString("EDIT"), "L_UNITS>0");
  dbaccess::TCBCheckBox check;
  check.setChecked(true);
  StoreControlValueToField(rules.DataHandle(), &check, "FATAL");
  EXPECT_TRUE(rules.FieldAsBoolean("FATAL"));
}

}  // namespace
}  // namespace edits
