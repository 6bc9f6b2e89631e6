// The lookups on the institutional claim form's own window, offscreen: F2,
// the right button and the context-menu key on a payer ID, a revenue code
// and a diagnosis field open their dialogs, and a jump of the code rows
// runs through the window's focus handling.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>

#include "claims/institutional/lookups/qt/tests/claim_window_fixture.h"

namespace claims::institutional::lookups::testing {
namespace {

constexpr long kClaim = 58;

class ClaimWindowLookups : public ClaimWindowTest {
 protected:
  void SetUp() override {
    ClaimWindowTest::SetUp();
    CreateTables({"System Counters", "Edit Rules", "Field Hints"});
    addRow("UTILMAST", {{"ID_3", "500"}});
    c->SessionUserID = "CLERK1";
    makeForm();
    addClaim(kClaim, {{"STATUS", "ERR"}, {"C_PCN", "PCN58"}, {"C_LOB", "MCA"}, {"C_TOB", "111"}, {"C_COBIND", "Y"}});
    addRow("BCCPAYER", {{"CP_CLAIM", "58"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "MCR01"}, {"CP_PAYLOB", "MCA"}});
    addRow("BCLINES", {{"CLAIM", "58"}, {"LINE", "1"}, {"L_REVCD", "0250"}, {"L_UNITS", "1"}});
    openDocument(kClaim);
    session.ExistingClaim = true;
    session.ClaimNumber = kClaim;
    session.Gate.Open(false, false);
    initializeAndShow();
  }
  framework::FormView& view() { return form->view(); }
};

TEST_F(ClaimWindowLookups, F2TheRightButtonAndTheMenuKeyOpenTheLookups) {
  struct Field {
    const char* control;
    const char* dialog;
  } fields[] = {{"PayerID1", "SelectReferencePayer"},
                {"Revcd1", "SelectRevenueCode"},
                {"PDiag", "SelectICDCodeWithGEM"},
                // The COB frames' fields reach the form's lookup too.
                {"FrameUB92CobPayer1.ExtMspMoaRemark1", "SelectRemitRemarkCode"},
                {"FrameUB92CobPayer2.ExtMspCasReason2", "SelectCasReasonCode"},
                {"LineSvdCasReason1", "SelectCasReasonCode"}};
  enum class Trigger { F2, RightButton, MenuKey };
  for (const Field& f : fields) {
    for (Trigger trigger : {Trigger::F2, Trigger::RightButton, Trigger::MenuKey}) {
      SCOPED_TRACE(std::string(f.control) + " " + std::to_string(static_cast<int>(trigger)));
      dialogs->calls.clear();
      const framework::ControlSpec* spec = form->logic().controls().find(f.control);
      ASSERT_NE(spec, nullptr);
      view().showPage(spec->parent);
      QApplication::processEvents();
      QWidget* w = form->view().widget(f.control);
      ASSERT_NE(w, nullptr);
      if (trigger == Trigger::F2) {
        view().setFocus(f.control);
        QApplication::processEvents();
        QTest::keyClick(w, Qt::Key_F2);
      } else {
        const QPoint at(w->width() / 2, w->height() / 2);
        QContextMenuEvent event(trigger == Trigger::MenuKey ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse,
                                at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &event);
      }
      QApplication::processEvents();
      ASSERT_EQ(dialogs->calls.size(), 1u);
      EXPECT_TRUE(dialogs->calls[0].starts_with(f.dialog)) << dialogs->calls[0];
      EXPECT_EQ(view().activeControl(), f.control);
    }
  }
}

// The fields the lookups of a kind name beside the first field of the kind:
// the patient's other names, the line providers' payer IDs, the physicians'
// first and middle names, the facility's NPI and tax ID.
TEST_F(ClaimWindowLookups, F2OnEveryFieldOfAKindOpensItsLookup) {
  struct Field {
    const char* control;
    const char* dialog;
    const char* idField;  // filled first: the group's ID the lookup needs
  } fields[] = {{"PatFName", "SelectPatient", ""},
                {"PatMI", "SelectPatient", ""},
                {"PatSuffix", "SelectPatient", ""},
                {"LineOperPhysIDPayerID", "SelectPayer", "LineOperPhysID"},
                {"LineReferPhysIDPayerID", "SelectPayer", "LineReferPhysID"},
                {"AttPhysFirstName", "SelectPhysician", ""},
                {"OperPhysMiddleName", "SelectPhysician", ""},
                {"RenderPhysFirstName", "SelectPhysician", ""},
                {"ReferPhysMiddleName", "SelectPhysician", ""},
                {"LineRenderPhysFirstName", "SelectPhysician", ""},
                {"FacilityNPI", "SelectFacility", ""},
                {"FacilityTaxID", "SelectFacility", ""}};
  for (const Field& f : fields) {
    SCOPED_TRACE(f.control);
    dialogs->calls.clear();
    const framework::ControlSpec* spec = form->logic().controls().find(f.control);
    ASSERT_NE(spec, nullptr);
    view().showPage(spec->parent);
    if (*f.idField) view().setValue(f.idField, "1831174978");
    ASSERT_TRUE(view().setFocus(f.control));
    QApplication::processEvents();
    QTest::keyClick(form->view().widget(f.control), Qt::Key_F2);
    QApplication::processEvents();
    ASSERT_EQ(dialogs->calls.size(), 1u);
    EXPECT_TRUE(dialogs->calls[0].starts_with(f.dialog)) << dialogs->calls[0];
    if (*f.idField) view().setValue(f.idField, "");
  }
}

}  // namespace
}  // namespace claims::institutional::lookups::testing
