// TfrmMedicalAttachUB92 through the program's entry points over real
// tables: the seven pages (screenshots in the test output folder), the
// caption and pages of a type, the bound copy, and keys through the widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "attachments/attachment_forms.h"
#include "attachments/medical/forms/med_entry_points.h"
#include "attachments/medical/qt/med_form_qt.h"
#include "core/sharedtables/main_database_fixture.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace attachments::medical::qt {
namespace {

QString OutputPath(const std::string& name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  return QString(kestr::testing::kTestOutputDir) + QStringLiteral("/") + QString::fromStdString(name);
}

class MedFormGui : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"System Counters", "Institutional Medical Attachments", "Institutional Medical Attachment Lines"});
    addRow("BCMEDAT", {{"M_MEDNUM", "7"}, {"M_TYPE", "700"}, {"M_STATUS", "CLN"}, {"M_LOCATION", "CL"},
                       {"M_PCNSEQ", "00001"}, {"M_PTLNAME", "DOE"}, {"M_PCN", "P1"}, {"M_DISCPLN", "PT"}});
    addRow("BCMEDAT", {{"M_MEDNUM", "8"}, {"M_TYPE", "AMB"}, {"M_STATUS", "CLN"}, {"M_LOCATION", "CL"},
                       {"M_PCNSEQ", "00001"}, {"M_PTLNAME", "ROE"}, {"M_PUZIP", "123456789"}});
    addRow("BCMEDAT", {{"M_MEDNUM", "9"}, {"M_TYPE", "ESR"}, {"M_STATUS", "CLN"}, {"M_LOCATION", "CL"},
                       {"M_PCNSEQ", "00001"}, {"M_PTLNAME", "ZED"}});
    addRow("BCMEDATL", {{"ML_MEDNUM", "9"}, {"ML_TYPE", "LT"}, {"ML_LINE", "1"}, {"ML_HCPCS", "82565"}});
    ASSERT_TRUE(core::OpenSharedTable(core::kSharedBCMedAt));
    core::Core& program = core::core();
    program.folders = c->folders;
    program.CodeBaseSession = core::SharedTable(core::kSharedBCMedAt)->EngineHandle();
    program.SessionUserID = "DEMO";
    InstallMedicalAttachmentForm();
  }
  void TearDown() override {
    attachments::FreeMedicalAttachmentForm();
    SetMedicalAttachmentFormFactory({});
    core::Core& program = core::core();
    program.CodeBaseSession = 0;
    program.folders = {};
    program.SessionUserID.clear();
    MainDatabase::TearDown();
  }
  void addRow(const char* alias, const core::testing::FieldValues& values) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.AppendStart();
    for (const auto& [field, value] : values) {
      if (t.FieldType(field) == 'N') t.ReplaceFloat(field, std::stod(value));
      else t.ReplaceString(field, value);
    }
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
  void whileShown(std::function<void(TfrmMedicalAttachUB92&)> look) {
    QTimer::singleShot(0, [look] {
      auto* form = dynamic_cast<TfrmMedicalAttachUB92*>(QApplication::activeModalWidget());
      if (!form) {
        ADD_FAILURE() << "no attachment form shown";
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
        return;
      }
      look(*form);
      QTest::mouseClick(qobject_cast<QPushButton*>(form->view().widget("BtnClose")), Qt::LeftButton);
    });
  }
};

TEST_F(MedFormGui, TheSevenPagesOfTheThreeKinds) {
  struct Case {
    long number;
    const char* caption;
    std::vector<const char*> pages;
    const char* name;  // the visible copy's last name edit
  };
  const Case cases[] = {
      {7, "Institutional Medical Attachment Form (700)",
       {"tabTherapyGeneral", "tabTherapyTreatment", "tabTherapyNarratives"}, "TherapyPatLastName"},
      {8, "Institutional Medical Attachment Form (Ambulance)", {"tabAmbulanceGeneral", "tabAmbulancePickup"},
       "AmbPatLastName"},
      {9, "Institutional Medical Attachment Form (ESRD)", {"tabEsrdGeneral", "tabEsrdMedicalDocs"}, "EsrdPatLastName"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.caption);
    QString title, shownName, zip, hcpcs;
    int visibleTabs = 0;
    whileShown([&](TfrmMedicalAttachUB92& form) {
      title = form.windowTitle();
      auto* tabs = qobject_cast<QTabWidget*>(form.view().widget("PageControl1"));
      for (int i = 0; i < tabs->count(); ++i) visibleTabs += tabs->isTabVisible(i) ? 1 : 0;
      shownName = qobject_cast<QLineEdit*>(form.view().widget(k.name))->text();
      zip = QString::fromStdString(form.view().value("AmbPickupZip"));
      hcpcs = QString::fromStdString(form.view().value("LabHcpcs1"));
      for (const char* page : k.pages) {
        form.view().showPage(page);
        QApplication::processEvents();
        EXPECT_TRUE(form.grab().save(OutputPath(std::string("medattach_") + page + ".png"))) << page;
      }
    });
    EXPECT_TRUE(ShowMedicalAttachment(k.number, false, false, nullptr, false)) << (ui.texts().empty() ? "" : ui.texts()[0]);
    EXPECT_EQ(title.toStdString(), k.caption);
    EXPECT_EQ(visibleTabs, static_cast<int>(k.pages.size()));
    EXPECT_FALSE(shownName.isEmpty());
    if (k.number == 8) {
      EXPECT_TRUE(zip.startsWith(QStringLiteral("12345"))) << zip.toStdString();
    }
    if (k.number == 9) {
      EXPECT_EQ(hcpcs.toStdString(), "82565");
    }
  }
}

TEST_F(MedFormGui, KeysReachTheFormThroughItsWidgets) {
  std::string page, narrative;
  whileShown([&](TfrmMedicalAttachUB92& form) {
    auto focused = [&form] { return form.view().widget(form.view().activeControl()); };
    ASSERT_NE(focused(), nullptr);
    QTest::keyClick(focused(), Qt::Key_PageDown);
    page = form.view().currentPage("PageControl1");
    QTest::keyClick(focused(), Qt::Key_PageDown);
    QTest::keyClick(focused(), Qt::Key_PageDown, Qt::ShiftModifier);
    narrative = form.view().currentPage("PageControlTherapyNarratives");
  });
  EXPECT_TRUE(ShowMedicalAttachment(7, true, false, nullptr, false));
  EXPECT_EQ(page, "tabTherapyTreatment");
  EXPECT_EQ(narrative, "tabInitialAssessment");
}

}  // namespace
}  // namespace attachments::medical::qt
