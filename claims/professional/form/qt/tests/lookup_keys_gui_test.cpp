// F2 in the real window: which selection a lookup edit opens, as the form
// has it once opened, and what the provider lookups need first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QTimer>
#include <QTest>

#include <string>
#include <vector>

#include "claims/professional/form/qt/tests/program_session.h"
#include "claims/professional/lookups/entry_registration.h"
#include "platform/qtgui/window_activation.h"

namespace claims::professional::form::qt {
namespace {

using testing_support::ProgramSession;

class LookupKeys : public ProgramSession {
 protected:
  // The selections F2 opened, each cancelled.
  std::vector<std::string> opened;
  void recordSelections(TfrmClaimEntry1500& form) {
    lookups::ProfessionalEntryHandlers* handlers = lookups::RegisteredEntryHandlers(form.logic().context());
    ASSERT_NE(handlers, nullptr);
    lookups::LookupDialogs& d = handlers->lookup.dialogs;
    d.selectPhysician = [this](const lookups::TUPINSelectionOptions&, lookups::TUPINSelection&) {
      opened.push_back("physician");
      return false;
    };
    d.selectFacility = [this](const lookups::TFacilitySelectionOptions&, lookups::TFacilitySelection&) {
      opened.push_back("facility");
      return false;
    };
  }
  static void pressF2(TfrmClaimEntry1500& form, const std::string& page, const std::string& control) {
    form.view().showPage(page);
    QApplication::processEvents();
    ASSERT_TRUE(form.view().setFocus(control)) << control;
    QTest::keyClick(form.view().widget(control), Qt::Key_F2);
    QApplication::processEvents();
  }
};

// The physicians' name edits look physicians up by name, the facility names
// facilities; the purchased-service provider is a physician or a facility
// as the setting says when the claim opens.
TEST_F(LookupKeys, EachLookupEditOpensItsSelection) {
  const struct {
    bool physicianForPurchased;
    const char* page;
    const char* control;
    const char* selection;
  } cases[] = {
      {false, "tabPatient", "RefPhysLastName", "physician"},
      {false, "tabPatient", "RefPhysFirstName", "physician"},
      {false, "tabExtPatient2", "SuperPhysMiddleName", "physician"},
      {false, "tabLineDetailExt2", "LineOrdProvLastName", "physician"},
      {false, "tabExtPatient", "FacilityName", "facility"},
      {false, "tabLineDetailExt2", "LinePurSvcsID", "facility"},
      {false, "tabLineDetailExt2", "LinePurSvcsLastName", "facility"},
      {true, "tabLineDetailExt2", "LinePurSvcsID", "physician"},
      {true, "tabLineDetailExt2", "LinePurSvcsLastName", "physician"},
      {true, "tabLineDetailExt2", "LinePurSvcsFirstName", "physician"},
  };
  core::Settings& settings = core::core().settings;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control + std::string(c.physicianForPurchased ? " (physician mode)" : ""));
    settings.Use1500PhysicianForPurchSvcsLookup = c.physicianForPurchased;
    opened.clear();
    whenShown([&](TfrmClaimEntry1500& form) {
      recordSelections(form);
      pressF2(form, c.page, c.control);
      ui.answerNext(platform::ModalResult::yes);
      click(form, "BtnClose");
    });
    claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{c.selection});
  }
  settings.Use1500PhysicianForPurchSvcsLookup = false;
}

// A group billing provider keyed on the claim lets F2 on a line's rendering
// provider pick one of its members.
TEST_F(LookupKeys, ARenderingProviderIsPickedUnderAGroupBillingProvider) {
  addRow("BSPROV", {{"P_RECSEQ", "17"}, {"P_TYPE", "G"}, {"P_ID", "GRP1"}, {"P_ID_LOB", "MCB"}, {"P_GRPNUM", "G9"}});
  addRow("BSPROV", {{"P_RECSEQ", "31"}, {"P_TYPE", "I"}, {"P_ID", "IND1"}, {"P_ID_LOB", "MCB"}, {"P_GRPNUM", "G9"}});
  std::string group, rendering, sequence;
  whenShown([&](TfrmClaimEntry1500& form) {
    lookups::ProfessionalEntryHandlers* handlers = lookups::RegisteredEntryHandlers(form.logic().context());
    ASSERT_NE(handlers, nullptr);
    handlers->lookup.dialogs.selectProvider = [](const lookups::TProvider1500SelectionOptions&,
                                                 lookups::TProvider1500Selection& provider) {
      provider.Found = true;
      provider.ProviderID = "IND1";
      provider.ProviderType = "I";
      provider.RecSeq = 31;
      return true;
    };
    type(form, "tabPatient", "BillProviderID", "GRP1");
    QTest::keyClick(form.view().widget("BillProviderID"), Qt::Key_Tab);
    QApplication::processEvents();
    group = form.view().value("PhysGrpNo");
    pressF2(form, "tabLineDetail", "RendPhys1");
    rendering = form.view().value("RendPhys1");
    sequence = form.view().value("RendRecSeq1");
    ui.answerNext(platform::ModalResult::yes);
    click(form, "BtnClose");
  });
  claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr);
  EXPECT_EQ(group, "GRP1");
  EXPECT_EQ(rendering, "IND1");
  EXPECT_NE(sequence.find("31"), std::string::npos) << sequence;
  for (const std::string& t : ui.texts())
    EXPECT_EQ(t.find("Rendering Provider lookups"), std::string::npos) << t;
}

// A patient picked whose third payer's new row cannot be locked: the fill
// stops with the import's lock message.
TEST_F(LookupKeys, APayerRowThePatientFillCannotLockIsReportedAsTheImports) {
  whenShown([&](TfrmClaimEntry1500& form) {
    lookups::ProfessionalEntryHandlers* handlers = lookups::RegisteredEntryHandlers(form.logic().context());
    ASSERT_NE(handlers, nullptr);
    handlers->lookup.dialogs.selectPatient = [](const lookups::TPatientSelectionOptions&,
                                                lines::TPatientSelection& patient) {
      patient.Found = true;
      patient.PCN = "PAT00001";
      patient.LastName = "DOE";
      patient.Payers[0].PayerID = "04412";
      patient.Payers[0].LOB = "MCB";
      patient.Payers[2].PayerID = "77001";  // claim 6 has rows for payers 1 and 2, not this one
      patient.Payers[2].LOB = "COM";
      return true;
    };
    form.logic().context().document.rowLock = [](DATA4, long) { return -50; };
    pressF2(form, "tabPatient", "PCN");
    form.logic().context().document.rowLock = {};
    ui.answerNext(platform::ModalResult::yes);
    click(form, "BtnClose");
  });
  claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr);
  bool reported = false;
  for (const std::string& t : ui.texts()) {
    EXPECT_EQ(t.find("(position)"), std::string::npos) << t;
    reported = reported || t.find("Claim payer lock failed (import) ... rc = ") != std::string::npos;
  }
  EXPECT_TRUE(reported);
}

// A new claim as the claim menu opens it starts on the empty billing
// provider. Leaving it for the patient control number is refused once
// ("Billing Provider Is Required"), so a click or a right click on PCN
// first leaves the focus where it was and opens nothing there; the next
// one reaches PCN and opens the patient selection, as on a stored claim.
TEST_F(LookupKeys, TheNewClaimsPcnOpensThePatientSelectionOnceTheFocusReachesIt) {
  for (const bool rightClick : {false, true}) {
    SCOPED_TRACE(rightClick ? "right click" : "click and F2");
    opened.clear();
    ui.clear();
    std::vector<std::string> seen;
    QTimer::singleShot(0, [&] {
      auto* form = dynamic_cast<TfrmClaimEntry1500*>(QApplication::activeModalWidget());
      if (!form) {
        ADD_FAILURE() << "no claim form shown";
        return;
      }
      EXPECT_TRUE(platform::testing::activateAsWindowManager(form));
      lookups::ProfessionalEntryHandlers* handlers = lookups::RegisteredEntryHandlers(form->logic().context());
      ASSERT_NE(handlers, nullptr);
      lookups::LookupDialogs& d = handlers->lookup.dialogs;
      d.selectPatient = [this](const lookups::TPatientSelectionOptions&, lines::TPatientSelection&) {
        opened.push_back("patient");
        return false;
      };
      d.selectProvider = [this](const lookups::TProvider1500SelectionOptions&, lookups::TProvider1500Selection&) {
        opened.push_back("billing provider");
        return false;
      };
      QApplication::processEvents();
      QWidget* pcn = form->view().widget("PCN");
      for (int attempt = 0; attempt < 2; ++attempt) {
        if (rightClick) {
          const QPoint at(pcn->width() / 2, pcn->height() / 2);
          QContextMenuEvent click(QContextMenuEvent::Mouse, at, pcn->mapToGlobal(at));
          QApplication::sendEvent(pcn, &click);
        } else {
          QTest::mouseClick(pcn, Qt::LeftButton);
          QApplication::processEvents();
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        }
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        seen.push_back((focus ? focus->objectName().toStdString() : std::string()) + ": " +
                       form->view().value("lblErrorMessage"));
      }
      ui.answerNext(platform::ModalResult::yes);
      form->close();
    });
    claims::professional::ClaimEntry::EnterClaim();
    EXPECT_EQ(seen, (std::vector<std::string>{"BillProviderID: Billing Provider Is Required",
                                              "PCN: Billing Provider Is Required"}));
    // F2 where the focus stayed is the billing provider's lookup.
    const std::vector<std::string> expected =
        rightClick ? std::vector<std::string>{"patient"} : std::vector<std::string>{"billing provider", "patient"};
    EXPECT_EQ(opened, expected);
  }
}

}  // namespace
}  // namespace claims::professional::form::qt
