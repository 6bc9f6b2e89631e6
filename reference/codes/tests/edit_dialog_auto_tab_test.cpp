// The code edit dialogs whose every edit moves on when full: the
// descriptions of the assignment lists, the ICD description and POA, the
// revenue description and charges, and the service type description.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "platform/qtgui/test_app.h"
#include "reference/codes/ansi/ansi_code_members.h"
#include "reference/codes/assignments/lob_assignment_list.h"
#include "reference/codes/frame/code_up_dialog.h"
#include "reference/codes/icd/icd_list.h"
#include "reference/codes/revenue/revenue_codes.h"

namespace reference::codes {
namespace {

TEST(CodeEditDialogs, AFullEditHandsTheFocusOn) {
  platform::testing::testApp();
  const frame::CodeMember icd = MakeICDMember(), revenue = MakeRevenueCodeMember();
  struct Case {
    const char* what;
    const frame::CodeMember& member;
    const char* edit;
    const char* typed;  // empty: as many A as the edit takes
  };
  const Case cases[] = {
      {"place of service description", assignments::PosMember().Descriptions, "cbeDesc", ""},
      {"modifier description", assignments::ModMember().Descriptions, "cbeDesc", ""},
      {"ICD description", icd, "cbeDesc", ""},
      {"ICD POA", icd, "cbeExemptPOA", "Y"},
      {"revenue description", revenue, "cbeDesc", ""},
      {"revenue charges", revenue, "cbnCharges", "123456789.12"},
      {"service type description", ansi::EligServTypeMember(), "cbeServiceTypeDesc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame::CodeUpDialog dialog(c.member);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QApplication::processEvents();  // past the first activation
    auto* edit = dialog.findChild<QLineEdit*>(c.edit);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    const QString typed = *c.typed ? QString::fromLatin1(c.typed) : QString(edit->maxLength(), QLatin1Char('A'));
    QTest::keyClicks(edit, typed);
    EXPECT_NE(QApplication::focusWidget(), edit) << edit->text().toStdString();
  }
}

}  // namespace
}  // namespace reference::codes
