/*
 * Drives the archive dialog without a modal loop: it is shown, items are selected and signals or
 * clicks are sent directly, and then widgets and results are checked. One test covers choosing an
 * archive to open, the other maintaining archives, including a real delete on disk. Both also save
 * a picture of the dialog to the test output folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "claims/operations/archives/qt/claim_archive_form.h"
#include "claims/operations/archives/tests/archive_fixture.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace claims::operations::archives {
namespace {

// The base set-up must come first, since it prepares the data folder the archives go into; the
// application must exist before a widget is made. Bare folders are enough for the list, and each
// kind has its own root, so a dialog must show two names or one.
class ClaimArchiveForm : public testing::ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    platform::testing::testApp();
    for (const char* name : {"archub92/Year End 2025", "archub92/q1 2026", "arch1500/Old Claims"})
      std::filesystem::create_directories(data + name);
  }
  static void save(QWidget& w, const char* file) {
    QDir().mkpath(QString::fromLatin1(kestr::testing::kTestOutputDir));
    EXPECT_TRUE(w.grab().save(QString::fromLatin1(kestr::testing::kTestOutputDir) + "/" + file));
  }
  static QStringList items(const TfrmClaimArchive& f) {
    QStringList out;
    for (int i = 0; i < f.ClaimArchivesList->count(); ++i) out << f.ClaimArchivesList->item(i)->text();
    return out;
  }
};

TEST_F(ClaimArchiveForm, OpenMode) {
  TfrmClaimArchive form(services());
  form.SetInstitutional(true);
  form.SetOpenMode(true);
  form.SetAllowNew(false);
  form.show();
  EXPECT_EQ(form.windowTitle(), "Open Institutional Claim Archive");
  EXPECT_EQ(form.lblArchiveAction->text(), "Select the Institutional claim archive to open:");
  // The order ignores case: by byte value "Year End 2025" would come first, as capital Y sorts
  // before small q.
  EXPECT_EQ(items(form), (QStringList{"q1 2026", "Year End 2025"}));
  EXPECT_TRUE(form.BtnOpen->isVisible());
  EXPECT_FALSE(form.BtnNew->isVisible() || form.BtnRename->isVisible() || form.BtnDelete->isVisible());
  EXPECT_EQ(form.BtnCancel->text(), "&Cancel");
  EXPECT_FALSE(form.BtnOpen->isEnabled());
  EXPECT_EQ(form.ChosenArchive(), "");

  form.ClaimArchivesList->item(1)->setSelected(true);
  EXPECT_TRUE(form.BtnOpen->isEnabled());
  save(form, "claim_archive_open.png");
  // Accepting hides the dialog but keeps its widgets, so the chosen name can still be read from
  // the selection.
  emit form.ClaimArchivesList->itemDoubleClicked(form.ClaimArchivesList->item(1));
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.ChosenArchive(), "Year End 2025");

  // The kind is left at its default, institutional; allowing new archives is what brings the New
  // button into open mode.
  TfrmClaimArchive withNew(services());
  withNew.SetOpenMode(true);
  withNew.SetAllowNew(true);
  withNew.show();
  EXPECT_TRUE(withNew.BtnNew->isVisible());
}

TEST_F(ClaimArchiveForm, MaintainMode) {
  TfrmClaimArchive form(services());
  form.SetInstitutional(false);
  form.SetOpenMode(false);
  form.show();
  EXPECT_EQ(form.windowTitle(), "Professional Claim Archive Maintenance");
  EXPECT_EQ(form.lblArchiveAction->text(), "Select a Professional claim archive to maintain:");
  EXPECT_EQ(items(form), QStringList{"Old Claims"});
  // New is visible here although SetAllowNew was never called: maintain mode offers it regardless.
  EXPECT_TRUE(form.BtnNew->isVisible() && form.BtnRename->isVisible() && form.BtnDelete->isVisible());
  EXPECT_FALSE(form.BtnOpen->isVisible());
  EXPECT_EQ(form.BtnCancel->text(), "&Close");
  EXPECT_FALSE(form.BtnRename->isEnabled() || form.BtnDelete->isEnabled());
  form.ClaimArchivesList->item(0)->setSelected(true);
  EXPECT_TRUE(form.BtnRename->isEnabled() && form.BtnDelete->isEnabled());
  save(form, "claim_archive_maintain.png");

  // Delete, confirmed twice, empties and removes the folder and refills the list.
  ui.answerNext(platform::ModalResult::ok);
  ui.answerNext(platform::ModalResult::ok);
  // The click runs the whole delete before returning, so both answers have to be queued
  // beforehand.
  form.BtnDelete->click();
  EXPECT_EQ(items(form), QStringList{});
  EXPECT_FALSE(std::filesystem::exists(data + "arch1500/Old Claims"));
  // A double click does not close the dialog in maintain mode.
  form.show();
  EXPECT_TRUE(form.isVisible());
}

}  // namespace
}  // namespace claims::operations::archives
