// The professional claim form's masked edits (zips, phones) in the real
// window: what is typed or stored goes back into the row as its digits,
// a blank stays blank through open and Save, a one-payer claim saves without
// an empty second payer, and with the non-ZIP postal codes on a foreign
// postal code is kept as typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "claims/document/testing/lob_control_file.h"
#include "claims/framework/qt/tests/type_into_control.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "claims/professional/form/qt/tests/window_test.h"
#include "claims/professional/form/qt/claim_form_1500_qt.h"
#include "platform/qtgui/test_app.h"
#include "claims/professional/form/form_controls.h"
#include "platform/testing/test_paths.h"
#include "core/create_tables.h"

namespace claims::professional::form::qt {
namespace {

using namespace claims::professional::document::testing_support;

constexpr const char* kPayer02Required = "Payer 02 - Payer ID Is Required (Unless Payer Is Cleared)";

class MaskedValuesGui : public testing_support::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (HasFatalFailure()) return;
    // One payer; its zip and phone and the patient's as a claim keyed
    // before holds them.
    addRow("BSCLAIM", {{"CLAIM", S(kClaim)}, {"STATUS", "UNP"}, {"LOCATION", "CL"}, {"C_LOB", "MCB"},
                       {"C_PCN", "MASK0001"}, {"C_PATLNAME", "SMITH"}, {"C_PATFNAME", "JOHN"},
                       {"C_PATZIP", "78664"}, {"C_PATPHONE", "5125550102"}, {"MEDIA", "P"}});
    FieldValues payer = MedicarePayer();
    payer.push_back({"CP_IZIP", "787011234"});
    payer.push_back({"CP_IPHONE", "5125550103"});
    addRow("BSCPAYER", payer);
    FieldValues l = Line(1);
    l.push_back({"L_FROM", "20261201"});
    l.push_back({"L_CHARGES", "100"});
    l.push_back({"L_UNITS", "1"});
    addRow("BSLINES", l);
    OpenHeaderTable();
  }
  void TearDown() override {
    window.reset();
    DocumentTest::TearDown();
  }

  // One session of the window on the claim: work while it is shown, then
  // Save. A window still open after the Save is closed without asking.
  void Session(const std::function<void(TfrmClaimEntry1500&)>& work) {
    if (!window) {
      window = std::make_unique<TfrmClaimEntry1500>(*c, ui);
      window->logic().headerTable = [this](const framework::ClaimSession&) { return &headerTable; };
    }
    TfrmClaimEntry1500& w = *window;
    ASSERT_TRUE(headerTable.Seek(S(kClaim)));
    ASSERT_TRUE(headerTable.RecordLock());
    framework::ClaimSession session;
    session.ExistingClaim = true;
    session.ClaimNumber = kClaim;
    ASSERT_TRUE(w.logic().InitializeForm(session));
    QTimer::singleShot(0, [&] {
      work(w);
      auto* save = qobject_cast<QPushButton*>(w.view().widget("BtnSave"));
      // A claim saved clean opens without edit mode: Save comes with a change.
      if (!save->isEnabled()) Type(w, "PatFName", w.view().value("PatFName") == "JOHN" ? "JON" : "JOHN");
      EXPECT_TRUE(save->isEnabled());
      // A refused save opens its error list: a failure, closed as the user would.
      QTimer::singleShot(0, [] {
        QWidget* list = QApplication::activeModalWidget();
        if (list && !dynamic_cast<TfrmClaimEntry1500*>(list)) {
          ADD_FAILURE() << "the save opened " << list->windowTitle().toStdString();
          list->close();
        }
      });
      QTest::mouseClick(save, Qt::LeftButton);
      QApplication::processEvents();
      EXPECT_TRUE(w.logic().saved());
      if (w.isVisible()) {
        session.ForceClose = true;
        w.logic().RequestClose();
      }
    });
    w.logic().ShowModal(session);
    w.logic().UnInitializeForm(session, false);
    headerTable.Unlock();
  }

  static void Type(TfrmClaimEntry1500& w, const std::string& control, const std::string& keys) {
    framework::testing_support::TypeIntoControl(w.view(), ClaimForm1500Controls(), control, keys);
  }
  std::string shown(TfrmClaimEntry1500& w, const std::string& control) {
    auto* edit = dynamic_cast<dbaccess::TCBEdit*>(w.view().widget(control));
    return edit ? edit->ShownText() : std::string("no edit");
  }

  // The payer rows in use (a row left deleted is the edit's own).
  int livePayers() {
    int n = 0;
    for (long r = 1; r <= count("BSCPAYER"); ++r) n += !deletedElsewhere("BSCPAYER", r);
    return n;
  }

  std::unique_ptr<TfrmClaimEntry1500> window;
};

// Open and Save keep the stored digits; an untouched blank stays blank; the
// one payer makes no second payer row and no finding about it.
TEST_F(MaskedValuesGui, OpenAndSaveKeepStoredZipsAndPhonesAndAddNoPayer) {
  std::string patientZip, patientPhone;
  Session([&](TfrmClaimEntry1500& w) {
    patientZip = shown(w, "PatZip");
    patientPhone = shown(w, "PatPhone");
  });
  EXPECT_EQ(patientZip, "78664-    ");
  EXPECT_EQ(patientPhone, "(512) 555-0102");
  EXPECT_EQ(stored("BSCLAIM", 1, "C_PATZIP"), "78664");
  EXPECT_EQ(stored("BSCLAIM", 1, "C_PATPHONE"), "5125550102");
  EXPECT_EQ(stored("BSCLAIM", 1, "C_RPZIP"), "");
  EXPECT_EQ(stored("BSCLAIM", 1, "C_FACPHNM"), "");
  EXPECT_EQ(stored("BSCPAYER", 1, "CP_IZIP"), "787011234");
  EXPECT_EQ(stored("BSCPAYER", 1, "CP_IPHONE"), "5125550103");
  EXPECT_EQ(said(kPayer02Required), 0);
  EXPECT_EQ(livePayers(), 1);
  EXPECT_NE(stored("BSCLAIM", 1, "STATUS"), "ERF");
}

// Keyed with 9 digits, 5 digits and nothing, saved and reopened.
TEST_F(MaskedValuesGui, TypedZipsAndPhonesAreStoredAsTheirDigits) {
  const struct {
    const char *zip, *storedZip, *phone, *storedPhone;
  } cases[] = {{"123456789", "123456789", "2145550199", "2145550199"},
               {"12345", "12345", "", ""},
               {"", "", "5551234", "5551234"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.zip);
    Session([&](TfrmClaimEntry1500& w) {
      for (const char* zip : {"PatZip", "InsZip1"}) Type(w, zip, k.zip);
      for (const char* phone : {"PatPhone", "InsPhone1"}) Type(w, phone, k.phone);
    });
    EXPECT_EQ(stored("BSCLAIM", 1, "C_PATZIP"), k.storedZip);
    EXPECT_EQ(stored("BSCPAYER", 1, "CP_IZIP"), k.storedZip);
    EXPECT_EQ(stored("BSCLAIM", 1, "C_PATPHONE"), k.storedPhone);
    EXPECT_EQ(stored("BSCPAYER", 1, "CP_IPHONE"), k.storedPhone);
    EXPECT_EQ(livePayers(), 1);
    std::string zipValue;
    Session([&](TfrmClaimEntry1500& w) { zipValue = w.view().value("PatZip"); });
    EXPECT_EQ(zipValue, k.storedZip);
    EXPECT_EQ(stored("BSCLAIM", 1, "C_PATZIP"), k.storedZip);
    EXPECT_EQ(stored("BSCLAIM", 1, "C_PATPHONE"), k.storedPhone);
  }
  EXPECT_EQ(said(kPayer02Required), 0);
}

TEST_F(MaskedValuesGui, WithNonZipPostalCodesAForeignCodeIsKeptAsTyped) {
  c->settings.Enable1500NonZipPostalCodes = true;
  Session([&](TfrmClaimEntry1500& w) {
    Type(w, "PatZip", "K1A 0B6");
    Type(w, "InsZip1", "SW1A-1AA");
  });
  EXPECT_EQ(stored("BSCLAIM", 1, "C_PATZIP"), "K1A 0B6");
  EXPECT_EQ(stored("BSCPAYER", 1, "CP_IZIP"), "SW1A-1AA");
}

}  // namespace
}  // namespace claims::professional::form::qt
