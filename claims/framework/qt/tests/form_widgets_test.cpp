// The widgets built from a control table, the Qt FormView over them, and a
// framework form on a claim table through the typed-field table check.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QTabWidget>
#include <QTest>

#include "claims/framework/control_table_check.h"
#include "claims/framework/qt/bound_controls_qt.h"
#include "claims/framework/qt/form_builder.h"
#include "claims/framework/qt/qt_form_view.h"
#include "claims/framework/row_group.h"
#include "claims/framework/tests/sample_forms.h"
#include "core/forms/control_tag.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "platform/qtgui/test_app.h"
#include "reference/testing/typed_fields_table.h"

namespace claims::framework::qt {
namespace {

FormBinding InstitutionalBinding() {
  return {InstitutionalPrefixes(), "BCCLAIM", &testing::InstalledStructures()};
}

// Builds the sample claim form with typed fields and shows it in an active window, which the focus
// checks need.
class SampleForm : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    view = std::make_unique<QtFormView>(form, BuildFormWidgets(form, testing::SampleClaimForm(), InstitutionalBinding()));
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  template <class T>
  T* as(const char* name) {
    // Gives null when the widget is of another class, so a non-null check also proves which kind
    // of edit the builder chose.
    return dynamic_cast<T*>(view->widget(name));
  }
  bool app = (platform::testing::testApp(), true);  // before the widgets
  QWidget form;
  std::unique_ptr<QtFormView> view;
};

TEST(FormWidgets, ADateKeepsItsWholeTextInANarrowGridColumn) {
  platform::testing::testApp();
  // A line grid as wide as the professional form's: fifteen columns, the
  // first two dates.
  ControlTable table("frmNarrow");
  // All fifteen cells share row 0; the first two are dates and the rest plain edits of length 2.
  for (int c = 0; c < 15; ++c)
    table.add({.name = "edtCell" + std::to_string(c), .cls = c < 2 ? ControlClass::DateEdit : ControlClass::Edit,
               .tabOrder = ControlTable::kNextTabOrder, .place = {.row = 0, .column = c}, .length = 2});
  QWidget form;
  BuildFormWidgets(form, table, {});
  // 300 pixels over fifteen columns would leave 20 for each, too few for a whole date, so the date
  // edits must hold their own width against the layout.
  form.resize(300, 60);
  form.show();
  QApplication::processEvents();
  for (const char* name : {"edtCell0", "edtCell1"}) {
    auto* date = dynamic_cast<dbaccess::TCBDateEdit*>(form.findChild<QWidget*>(name));
    ASSERT_NE(date, nullptr) << name;
    date->SetDateValue(platform::delphi::EncodeDate(2026, 12, 1));
    // The text margins take room from the text, so they come off the width before it is compared
    // with the width of the date.
    const QMargins m = date->textMargins();
    EXPECT_GE(date->width() - m.left() - m.right(), date->fontMetrics().horizontalAdvance(date->text())) << name;
  }
}

TEST_F(SampleForm, TypedFieldsGetTypedEditsSizedFromTheirFields) {
  ASSERT_NE(as<dbaccess::TCBDateEdit>("edtPaidDate"), nullptr);
  ASSERT_NE(as<dbaccess::TCBDateEdit>("edtServDate2"), nullptr);
  struct Number {
    const char* name;
    int length, decimals;
  };
  // Length and decimals are not given by the test to the widgets; they must arrive through the
  // binding, such as 9 and 1 for the units and 11 and 2 for the charges.
  for (const Number n : {Number{"edtTotChgs", 11, 2}, Number{"edtUnits1", 9, 1}, Number{"edtCharges3", 11, 2}}) {
    auto* e = as<dbaccess::TCBNumEdit>(n.name);
    ASSERT_NE(e, nullptr) << n.name;
    EXPECT_EQ(e->Length(), n.length) << n.name;
    EXPECT_EQ(e->Decimals(), n.decimals) << n.name;
  }
  auto* pcn = as<dbaccess::TCBEdit>("edtPcn");
  ASSERT_NE(pcn, nullptr);
  EXPECT_EQ(pcn->maxLength(), 20);
  EXPECT_EQ(pcn->CharCase, dbaccess::TEditCharCase::ecUpperCase);
  EXPECT_EQ(pcn->FieldName, "C_PCN");
  // The lookup kind is packed into the control's tag with other values, so it is read out by its
  // selector and not compared with the whole tag.
  EXPECT_EQ(core::forms::GetControlTagValue(static_cast<std::uint32_t>(pcn->Tag), core::forms::tsLookupKind), 1);
  auto* code = as<dbaccess::TCBEdit>("edtCondCode2");
  ASSERT_NE(code, nullptr);
  // The 2 in the control's name goes with the 2 in brackets, the occurrence of the field that this
  // edit shows.
  EXPECT_EQ(code->LinkedField, "CD_CODE(2),C");
  EXPECT_EQ(code->maxLength(), 2);
  // isHidden asks about the widget itself; isVisible would also be false for a widget merely on a
  // page that is not in front.
  EXPECT_TRUE(view->widget("ancCondFirst")->isHidden());
  EXPECT_EQ(view->value("lblLine3"), "3");
}

TEST_F(SampleForm, TabOrderFollowsTheTable) {
  view->showPage("tabLines");
  QWidget* w = view->widget("edtRevCd1");
  std::vector<std::string> order;
  for (int i = 0; i < 5; ++i, w = w->nextInFocusChain()) {
    while (w->objectName().isEmpty()) w = w->nextInFocusChain();
    order.push_back(w->objectName().toStdString());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"edtRevCd1", "edtServDate1", "edtUnits1", "edtCharges1", "edtRevCd2"}));
}

TEST_F(SampleForm, ViewDrivesTheWidgets) {
  view->setValue("edtPcn", "PCN-1");
  EXPECT_EQ(as<dbaccess::TCBEdit>("edtPcn")->Text(), "PCN-1");
  EXPECT_EQ(view->value("edtPcn"), "PCN-1");
  view->setValue("lblLine1", "7");
  EXPECT_EQ(qobject_cast<QLabel*>(view->widget("lblLine1"))->text(), "7");
  view->setReadOnly("edtTob", true);
  EXPECT_TRUE(view->readOnly("edtTob"));
  view->setEnabled("BtnSave", false);
  EXPECT_FALSE(view->enabled("BtnSave"));
  // The view's colour number keeps red in its lowest byte: 255 is pure red here, not blue as it
  // would be in an RGB number.
  view->setColour("edtTob", 255);
  EXPECT_EQ(view->colour("edtTob"), 255u);
  EXPECT_EQ(view->widget("edtTob")->palette().color(QPalette::Base), QColor(255, 0, 0));
  view->setVisible("edtTob", false);
  EXPECT_FALSE(view->visible("edtTob"));

  EXPECT_EQ(view->currentPage("PageControl1"), "tabPatient");
  EXPECT_FALSE(view->setFocus("edtRevCd1"));  // its page is not in front
  // Once the page is in front, the same setFocus that was refused above succeeds.
  view->showPage("tabLines");
  EXPECT_EQ(view->currentPage("PageControl1"), "tabLines");
  ASSERT_TRUE(view->setFocus("edtRevCd1"));
  QApplication::processEvents();
  EXPECT_EQ(view->activeControl(), "edtRevCd1");
  EXPECT_TRUE(view->windowActive());
}

TEST_F(SampleForm, RowGroupPagesTheBuiltLineRows) {
  struct Line {
    std::int32_t recNo = 0;
    std::string revCd;
  };
  LoadCounter load;
  // Three rows are shown of at most twelve. BtnSave is listed as the up button, so its enabled
  // state tells whether there are lines above the first one shown.
  RowGroup<Line> lines({.shown = 3, .limit = 12, .labelStem = "lblLine#", .upButtons = {"BtnSave"}});
  lines.hasData = [](const Line& l) { return !l.revCd.empty(); };
  // k is the number of the row on the form, counted from 1, not the index of the line: with the
  // first line at index 3, that line goes to edtRevCd1.
  lines.fill = [](FormView& v, int k, const Line& l) { v.setValue("edtRevCd" + std::to_string(k), l.revCd); };
  lines.clearRow = [](FormView& v, int k) { v.setValue("edtRevCd" + std::to_string(k), ""); };
  // Six lines, of which the loop fills five, with codes 0450 to 0454; the sixth stays empty and so
  // counts as having no data.
  lines.grow(6);
  for (int i = 0; i < 5; ++i) lines[i] = {i + 1, "04" + std::to_string(50 + i)};
  // Shows the lines at index 3, 4 and 5. The first label reads 4, the rows show 0453 and 0454, and
  // the empty sixth line leaves the third row blank.
  lines.show(*view, load, 3);
  EXPECT_EQ(qobject_cast<QLabel*>(view->widget("lblLine1"))->text(), "4");
  EXPECT_EQ(as<dbaccess::TCBEdit>("edtRevCd1")->Text(), "0453");
  EXPECT_EQ(as<dbaccess::TCBEdit>("edtRevCd2")->Text(), "0454");
  EXPECT_EQ(as<dbaccess::TCBEdit>("edtRevCd3")->Text(), "");
  EXPECT_TRUE(view->widget("BtnSave")->isEnabled());
  // Back at the first line nothing lies above, so the up button goes off.
  lines.show(*view, load, 0);
  EXPECT_FALSE(view->widget("BtnSave")->isEnabled());
}

// A form of the framework on the lines table: every typed field of a line
// row bound through its LinkedField, Save storing the row.
ControlTable LineDetailForm() {
  ControlTable t("frmLineDetail");
  for (const auto& f : reference::testing::TypedFieldsOf("BCLINES")) {
    if (f.Field == "CLAIM" || f.Field == "LINE") continue;  // the row's keys
    t.add({.name = "edt" + f.Field, .cls = ControlClass::Edit, .tabOrder = ControlTable::kNextTabOrder,
           .linkedField = f.Field + "(1)"});
  }
  t.add({.name = "BtnSave", .cls = ControlClass::Button, .tabOrder = ControlTable::kNextTabOrder, .caption = "&Save"});
  return t;
}

// Lets the shared typed-field check work on a framework form. Edit opens the table, goes to the
// record and locks it, loads the bound controls, and hands the caller a session with the controls
// by field name. The session's functions refer to locals of Edit, so they may be used only while
// work runs.
class LineDetailTypedForm : public reference::testing::TypedForm {
 public:
  std::string Table() const override { return "BCLINES"; }
  void Edit(std::int32_t recNo, const std::function<void(Session&)>& work) override {
    dbaccess::TCBTable lines;
    lines.DataBaseName = core::kMainDataBaseName;
    lines.SetFileAlias("BCLINES");
    lines.Open();
    lines.Go(recNo);
    // Taken before the values are loaded, and held until work has returned, so the lock covers the
    // whole time from loading to storing. If it fails, Edit returns without running work.
    ASSERT_TRUE(lines.RecordLock());
    QWidget form;
    const ControlTable table = LineDetailForm();
    QtFormView view(form, BuildFormWidgets(form, table, InstitutionalBinding()));
    std::vector<BoundControl> bound;
    Session s;
    for (const ControlSpec& c : table.controls()) {
      // Leaves out the Save button, which is bound to no field.
      if (c.linkedField.empty()) continue;
      // Cuts the occurrence off the linked field: a name built as F(1) becomes F, the key by which
      // the check finds the control.
      const std::string field = c.linkedField.substr(0, c.linkedField.find('('));
      bound.push_back({view.widget(c.name), field});
      s.Controls[field] = view.widget(c.name);
    }
    // Loading comes before the form is shown and before work runs, so the session starts from the
    // record's stored values.
    LoadBoundControls(lines.DataHandle(), bound);
    form.show();
    QApplication::processEvents();
    bool accepted = false;
    // Stores only when the caller accepts; accepted stays false if that never happens or if
    // storing the controls reports failure.
    s.Accept = [&] { accepted = StoreBoundControls(lines.DataHandle(), bound); };
    s.Accepted = [&] { return accepted; };
    work(s);
    lines.Unlock();
    lines.Close();
  }
};

// Sets up a database with the claim lines table and one row in it for the form to edit.
class FrameworkTypedFields : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    // The base class sets up the database first; the table is then created in it.
    MainDatabase::SetUp();
    CreateTables({"Institutional Claim Lines"});
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCLINES");
    t.Open();
    t.AppendStart();
    // The row gets the two key fields, the very ones LineDetailForm leaves out, so they have to be
    // set here. The values go in between AppendStart and AppendEnd, which completes the row.
    t.ReplaceInteger("CLAIM", 5);
    t.ReplaceInteger("LINE", 1);
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
};

TEST_F(FrameworkTypedFields, LineRowJoinsTheTypedFieldCheck) {
  LineDetailTypedForm form;
  reference::testing::CheckTypedFields(form, 1, ui);
}

}  // namespace
}  // namespace claims::framework::qt
