/*
 * Runs the form helpers against real widgets on a small form that is built anew for each test. The
 * fixture sets up the controls with known lengths, linked fields and a nested frame; the tests
 * then type with simulated keys or call a helper directly and read the result back from the
 * widgets. Field hints come from rows supplied by a lambda, so no override table has to exist on
 * disk.
 */
#include "core/gui/form_controls.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "core/forms/control_tag.h"
#include "core/forms/field_hints.h"
#include "dbaccess/controls/cb_checkbox.h"
#include "dbaccess/controls/cb_combobox.h"
#include "dbaccess/controls/cb_memo.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "platform/delphi/date_time.h"
#include "platform/qtgui/test_app.h"

namespace {

using core::forms::AutoTabOptions;
using core::forms::ControlKind;
using namespace core::gui;

// A claim form in small: one control of each kind, a radio group and a frame.
class SmallClaimForm : public ::testing::Test {
 protected:
  // The form's objectName and the linked fields matter to the hint test, the lengths to the
  // auto-tab test. Five digits without decimals fill charges, five characters fill pcn and three
  // fill plain.
  void SetUp() override {
    form.setObjectName(QStringLiteral("frmClaimEntryUB92"));
    auto* layout = new QVBoxLayout(&form);
    pcn = add<dbaccess::TCBEdit>("edtPcn", "C_PCN");
    pcn->setMaxLength(5);
    charges = add<dbaccess::TCBNumEdit>("edtCharges", "C_SERVFROM");
    charges->SetLength(5);
    charges->SetDecimals(0);
    born = add<dbaccess::TCBDateEdit>("edtBorn", "C_PBIRTH");
    phone = add<dbaccess::TCBPhoneEdit>("edtPhone", "C_PPHONE");
    remarks = add<dbaccess::TCBMemo>("memRemarks", "C_REMARKS");
    status = new dbaccess::TCBComboBox(&form);
    status->addItems({QStringLiteral("A"), QStringLiteral("B")});
    paid = new dbaccess::TCBCheckBox(&form);
    plain = new QLineEdit(&form);
    plain->setMaxLength(3);
    group = new QGroupBox(&form);
    new QRadioButton(QStringLiteral("One"), group);
    new QRadioButton(QStringLiteral("Two"), group);
    frame = new QWidget(&form);
    frame->setObjectName(QStringLiteral("FrameUB92CobPayer1"));
    // Parented to the frame, not the form: the read-only switch must reach this edit, while the
    // form's hint call must pass it by.
    inFrame = new dbaccess::TCBEdit(frame);
    inFrame->LinkedField = "C_PCN";
    for (QWidget* w : std::initializer_list<QWidget*>{pcn, charges, born, phone, remarks, status, paid, plain,
                                                      group, frame})
      layout->addWidget(w);
    form.show();
  }

  // The new control is owned by form through its Qt parent, so the fixture keeps plain pointers
  // and deletes nothing.
  template <class Control>
  Control* add(const char* name, const char* linkedField) {
    auto* c = new Control(&form);
    c->setObjectName(QString::fromLatin1(name));
    c->LinkedField = linkedField;
    return c;
  }

  // Selecting everything first makes the typed text replace the old content, so a test can type
  // into the same edit twice.
  static void typeInto(QLineEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(text));
  }

  // Members are constructed in the order of declaration, and a QWidget needs the application
  // object to exist. This one must therefore stay above form.
  struct AppFirst {
    AppFirst() { platform::testing::testApp(); }
  } appFirst;
  QWidget form;
  dbaccess::TCBEdit* pcn = nullptr;
  dbaccess::TCBNumEdit* charges = nullptr;
  dbaccess::TCBDateEdit* born = nullptr;
  dbaccess::TCBPhoneEdit* phone = nullptr;
  dbaccess::TCBMemo* remarks = nullptr;
  dbaccess::TCBComboBox* status = nullptr;
  dbaccess::TCBCheckBox* paid = nullptr;
  QLineEdit* plain = nullptr;
  QGroupBox* group = nullptr;
  QWidget* frame = nullptr;
  dbaccess::TCBEdit* inFrame = nullptr;
};

TEST_F(SmallClaimForm, EveryWidgetIsToldApart) {
  // The frame is a bare QWidget whose name plays no part in its kind, hence Other.
  const std::pair<QWidget*, ControlKind> cases[] = {
      {pcn, ControlKind::BoundEdit},      {charges, ControlKind::NumEdit},     {born, ControlKind::DateEdit},
      {phone, ControlKind::PhoneEdit},    {remarks, ControlKind::BoundMemo},   {status, ControlKind::BoundComboBox},
      {paid, ControlKind::BoundCheckBox}, {plain, ControlKind::PlainEdit},     {group, ControlKind::RadioGroup},
      {frame, ControlKind::Other}};
  for (const auto& [widget, kind] : cases) EXPECT_EQ(ControlKindOf(widget), kind) << widget->metaObject()->className();
}

TEST_F(SmallClaimForm, AutoTabOverTheWidgets) {
  const AutoTabOptions on;
  // One character short of the maximum length of 5 the edit is not complete; the fifth character
  // makes it so.
  typeInto(pcn, "1234");
  EXPECT_FALSE(ShouldAutoTab(pcn, on));
  typeInto(pcn, "12345");
  EXPECT_TRUE(ShouldAutoTab(pcn, on));
  AutoTabOptions off;
  off.autoTabInForms = false;
  EXPECT_FALSE(ShouldAutoTab(pcn, off));

  typeInto(plain, "abc");
  EXPECT_TRUE(ShouldAutoTab(plain, on));

  typeInto(charges, "12345");
  EXPECT_TRUE(ShouldAutoTab(charges, on));

  typeInto(phone, "5551234567");
  EXPECT_TRUE(ShouldAutoTab(phone, on));
  // A memo reports no text facts, only its kind, and does not move on.
  EXPECT_FALSE(ShouldAutoTab(remarks, on));
}

TEST_F(SmallClaimForm, AutoTabStoresTheExpandedDateIntoTheEdit) {
  struct Case {
    const char* typed;
    std::uint32_t tag;
    bool advances;
    int year;  // of the stored date; 0: the edit keeps what was typed
  };
  const std::uint32_t noExpansion = 1u << 26;  // the tag bit of dates of birth and death
  // Typed as month, day and year: 03 expands to 2003 and 70 to 1970. The years 19 and 20 are also
  // the first digits of a four-digit year, so the edit waits for more. 30 February is no date, and
  // the tag bit turns the expansion off.
  const Case cases[] = {{"010203", 0, true, 2003},      {"010270", 0, true, 1970}, {"010219", 0, false, 0},
                        {"010220", 0, false, 0},        {"023003", 0, false, 0},  {"010203", noExpansion, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " tag " + std::to_string(c.tag));
    // Removes the date stored by the case before, which would otherwise still be found where a
    // case expects zero.
    born->ClearValue();
    born->Tag = static_cast<std::int32_t>(c.tag);
    born->setFocus();
    // The edit has an input mask, so typing has to begin at its first position for the digits to
    // land in order.
    born->setCursorPosition(0);
    QTest::keyClicks(born, QString::fromLatin1(c.typed));
    EXPECT_EQ(ShouldAutoTab(born, AutoTabOptions{}), c.advances);
    if (c.year) {
      EXPECT_EQ(born->GetDateValue(), platform::delphi::EncodeDate(c.year, 1, 2));
    } else {
      EXPECT_EQ(born->GetDateValue(), 0.0);
    }
  }
  // A complete date with the caret at its end moves on.
  born->SetDateValue(platform::delphi::EncodeDate(2024, 3, 15));
  born->setFocus();
  // A full date has ten characters, two separators included, so position 10 is just behind the
  // last digit.
  born->setCursorPosition(10);
  EXPECT_TRUE(ShouldAutoTab(born, AutoTabOptions{}));
}

TEST_F(SmallClaimForm, ReadOnlySwitchReachesEveryDataControl) {
  // Read-only comes first, so the second round shows that the same call also switches the controls
  // back.
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly);
    SetDataControlsReadOnly(&form, readOnly);
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{pcn, charges, born, phone, inFrame})
      EXPECT_EQ(e->isReadOnly(), readOnly) << e->objectName().toStdString();
    EXPECT_EQ(remarks->isReadOnly(), readOnly);
    EXPECT_EQ(status->ReadOnly(), readOnly);
    EXPECT_EQ(paid->ReadOnly(), readOnly);
    EXPECT_EQ(group->isEnabled(), !readOnly);
    EXPECT_FALSE(plain->isReadOnly());  // not a data control
  }
  // Read-only means the user cannot type into them.
  SetDataControlsReadOnly(&form, true);
  // Nothing has filled pcn in this test, so an empty text afterwards shows that the keys were
  // refused.
  typeInto(pcn, "ZZ");
  EXPECT_EQ(pcn->text(), QString());
}

TEST_F(SmallClaimForm, MinimumSizeScalesAbove96PixelsPerInch) {
  struct Case {
    int ppi, width, height;
  };
  // 144 / 96 is 1.5, so 400 by 300 becomes 600 by 450; 120 / 96 is 1.25 and gives 500 by 375.
  for (const Case c : {Case{96, 400, 300}, Case{144, 600, 450}, Case{120, 500, 375}}) {
    // Set again in each round, because the scaling starts from the current minimum and the factors
    // would otherwise multiply.
    form.setMinimumSize(400, 300);
    ScaleFormConstraints(&form, c.ppi);
    EXPECT_EQ(form.minimumWidth(), c.width) << c.ppi;
    EXPECT_EQ(form.minimumHeight(), c.height) << c.ppi;
  }
}

TEST_F(SmallClaimForm, FieldHintsGoToTheFormsBoundEditsAndMemos) {
  int reads = 0;
  // The row overrides the text of C_PCN alone, and the counter shows how often the source is asked
  // for its rows.
  core::forms::FieldHints hints([&] {
    ++reads;
    return std::vector<core::forms::FieldHintOverrideRow>{{"BCCLAIM", "C_PCN", "The site's own text"}};
  });
  ApplyFieldHints(&form, hints, 60);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(pcn->toolTip(), QStringLiteral("The site's own text"));
  // The property carries the hint with a trailing '|', which the tooltip leaves out.
  EXPECT_EQ(pcn->property("Hint").toString(), QStringLiteral("The site's own text|"));
  // No row names this control's field C_SERVFROM, so it receives the built-in text.
  EXPECT_TRUE(charges->toolTip().startsWith(QStringLiteral("Beginning Service Date"))) << charges->toolTip().toStdString();
  // The frame's controls take the frame's tables in the frame's own call.
  EXPECT_TRUE(inFrame->toolTip().isEmpty());
  EXPECT_TRUE(plain->toolTip().isEmpty());

  core::forms::FieldHints failing([]() -> std::vector<core::forms::FieldHintOverrideRow> {
    throw std::runtime_error("Error opening: FLDHINT.DBF");
  });
  QWidget other;
  other.setObjectName(QStringLiteral("frmClaimEntryUB92"));
  auto* edit = new dbaccess::TCBEdit(&other);
  edit->LinkedField = "C_PCN";
  // The source throws whenever it is asked. The first call passes the error on and sets no hint;
  // the second, on the same object, succeeds and sets one without any rows from the source.
  EXPECT_THROW(ApplyFieldHints(&other, failing, 60), std::runtime_error);
  EXPECT_TRUE(edit->toolTip().isEmpty());
  ApplyFieldHints(&other, failing, 60);
  EXPECT_FALSE(edit->toolTip().isEmpty());
}

}  // namespace
