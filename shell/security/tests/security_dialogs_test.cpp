/*
 * Drives the sign-on, user list, user and security options dialogs through their real widgets,
 * against a SEC table and site file made by the fixture. Messages are recorded by the fixture's ui
 * object, so the tests compare its texts and queue answers instead of meeting a modal box. Several
 * tests end by calling CheckSignOn or reading the file or table again, to prove that what the
 * dialog showed was also stored.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "common/legacy_text.h"
#include "common/rwt_ini_file.h"
#include "core/session_rights.h"
#include "platform/qtgui/test_app.h"
#include "shell/security/password_hash.h"
#include "shell/security/sign_on.h"
#include "shell/security/sign_on_check.h"
#include "shell/security/sign_on_dialog.h"
#include "shell/security/tests/security_fixture.h"
#include "shell/security/user_maintenance_forms.h"
#include "platform/testing/test_paths.h"

namespace shell {
namespace {

void screenshot(QWidget& w, const char* name) {
  // QWidget image saving does not create folders, so the output folder has to exist first.
  QDir().mkpath(kestr::testing::kTestOutputDir);
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + name));
}

class ShellSecurityDialogs : public testing::SecurityFixture {
 protected:
  void SetUp() override {
    // Qt widgets cannot be built before the application object exists, so it comes ahead of the
    // fixture and the table.
    platform::testing::testApp();
    SecurityFixture::SetUp();
    CreateSec();
  }
};

TEST_F(ShellSecurityDialogs, SignOnDialogTypeOkAndOutcome) {
  // An old-form row: ID and password are both scrambled and flagged "Y". Its first flag word, 129
  // = 128 + 1, holds rights 0 and 16.
  AddRow(common::LegacyShiftAndReverseSeekKey("ALICE"), common::LegacyShiftAndReverseSeekKey("PW"), "Y", 129, 0,
         "alice@example.com");
  TfrmSignOn dialog(false, "ALI", *c, dbName);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sign On "));
  EXPECT_EQ(dialog.edtUserID->text(), QStringLiteral("ALI"));
  EXPECT_TRUE(dialog.edtPassword->isVisible());
  // The keys are added behind the preset "ALI", so the box ends up as ALICE.
  QTest::keyClicks(dialog.edtUserID, "ce");
  // Becomes "PX", one letter off the stored "PW", so the first OK finds the user but refuses the
  // password.
  QTest::keyClicks(dialog.edtPassword, "pX");
  EXPECT_EQ(dialog.edtUserID->text(), QStringLiteral("ALICE"));  // typed in upper case
  screenshot(dialog, "sign_on_dialog.png");
  dialog.BtnOK->click();
  ASSERT_EQ(ui.texts(), std::vector<std::string>{kMsgInvalidUserIDOrPassword});
  EXPECT_TRUE(std::any_of(ui.calls().begin(), ui.calls().end(),
                          [](const auto& call) { return call.type == platform::RecordedCall::Type::beep; }));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.Outcome(), 1);
  // Where the test platform does not activate the window, nothing has the focus, and that is
  // accepted too.
  EXPECT_TRUE(dialog.edtUserID->hasFocus() || QApplication::focusWidget() == nullptr);
  // A refusal leaves the typed password in place; without this the box would hold "PXPW".
  dialog.edtPassword->clear();
  QTest::keyClicks(dialog.edtPassword, "pw");
  QTest::keyClick(dialog.edtPassword, Qt::Key_Return);  // OK is the default button
  EXPECT_EQ(dialog.Outcome(), 0);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(c->SessionUserID, "ALICE");
  // Rights come from the row's flags: bit 1 is viewing institutional claims, bit 128 viewing
  // reference files, and bit 2, entering claims, is not set.
  EXPECT_TRUE(c->SessionRights[core::kRightViewInstitutionalClaims]);
  EXPECT_TRUE(c->SessionRights[core::kRightViewReferenceFiles]);
  EXPECT_FALSE(c->SessionRights[core::kRightEnterInstitutionalClaims]);
}

TEST_F(ShellSecurityDialogs, SignOnCancelAndHiddenPassword) {
  c->settings.SecurityLevel = "3";
  TfrmSignOn normal(false, "", *c, dbName);
  normal.show();
  EXPECT_FALSE(normal.edtPassword->isVisible());
  EXPECT_FALSE(normal.lblPassword->isVisible());
  normal.BtnCancel->click();
  // 1 is also the starting value, so the empty session user below is what shows that nobody was
  // signed on.
  EXPECT_EQ(normal.Outcome(), 1);
  EXPECT_EQ(c->SessionUserID, "");
  // Administrator mode asks for the password even at level 3, where the normal dialog hides it.
  TfrmSignOn admin(true, "", *c, dbName);
  admin.show();
  EXPECT_TRUE(admin.edtPassword->isVisible());
  // Typed in lower case on purpose: the administrator check is case-sensitive and passes only
  // because the boxes raise the text to upper case.
  QTest::keyClicks(admin.edtUserID, "korveltu");
  QTest::keyClicks(admin.edtPassword, "quibrent");
  admin.BtnOK->click();
  EXPECT_EQ(admin.Outcome(), 0);
  // The session keeps the password as typed, so it still matches after the sign-on has turned the
  // setting into its hash form.
  EXPECT_TRUE(SignOnAlreadySatisfied(*c, true));
}

TEST_F(ShellSecurityDialogs, UserListAddsUpdatesAndRefusesDuplicates) {
  // One row in scrambled form with a hash and one in plain form, so the list has to read both
  // kinds.
  AddRow(common::LegacyShiftAndReverseSeekKey("ZED"), HashPassword("OLD", 1000), "Y", 1, 0, "", "ZED ZULU");
  AddRow("AMY", "PLAIN", "", 0, 0, "", "AMY ADAMS");
  c->SessionUserID = "KORVELTU";
  // Without this right the New and Delete buttons are disabled.
  c->SessionRights[core::kRightAddNewUsers] = true;
  TfrmSECList list(*c, dbName);
  list.show();
  EXPECT_EQ(list.windowTitle(), QStringLiteral("Security List"));
  auto* model = list.SECGrid->model();
  // A Qt model may load its rows in portions and count only those loaded, so everything is fetched
  // before counting.
  auto rows = [model] {
    while (model->canFetchMore({})) model->fetchMore({});
    return model->rowCount();
  };
  ASSERT_EQ(rows(), 2);
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("User ID"));
  EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("AMY"));
  EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("ZED"));  // unscrambled
  EXPECT_TRUE(list.SECGrid->isColumnHidden(2));

  // New: a duplicate ID first (stored scrambled), then a fresh one.
  std::vector<std::string> ids = {"ZED", "BOB"};
  int shown = 0;
  // Stands in for running the dialog modally: it fills in the fields, clicks OK and returns the
  // result. The list calls it again after a refused duplicate, and shown picks the ID for each
  // run.
  list.ExecSecurityDialog = [&](TfrmSecurity& d) {
    if (shown == 1) {
      EXPECT_EQ(d.cbeUserID->text(), QStringLiteral("ZED"));  // shown again with its contents
    }
    d.cbeUserID->setText(QString::fromStdString(ids[static_cast<std::size_t>(shown)]));
    d.cbePassWord->setText(QStringLiteral("PW"));
    d.cbeName->setText(QStringLiteral("A NAME"));
    d.SecListBox->setCurrentRow(1);
    // Row 0 is a header, so row 1 is right 0. It is clicked in the first run only: the tick has to
    // last into the second, as the check after BOB's sign-on shows.
    if (shown == 0) QTest::mouseClick(d.SecListBox->viewport(), Qt::LeftButton, {},
                                      d.SecListBox->visualItemRect(d.SecListBox->item(1)).center());
    ++shown;
    d.BtnOK->click();
    return d.result();
  };
  list.BtnNewClick();
  EXPECT_EQ(shown, 2);
  // Two runs but one message: the duplicate ZED was refused, although its stored ID is scrambled,
  // and BOB went through.
  EXPECT_EQ(ui.texts(), std::vector<std::string>{
                            "The specified User ID already exists. Please specify a unique User ID or cancel the "
                            "operation. Use the 'View/Update' option to modify an existing user' security information."});
  EXPECT_EQ(rows(), 3);
  c->SessionUserID.clear();
  // Signing on replaces the session's rights with those in BOB's flags, so right 0 can come only
  // from the stored row.
  EXPECT_TRUE(CheckSignOn(*c, false, "BOB", "PW", dbName).signedOn);
  EXPECT_TRUE(c->SessionRights[0]);  // the clicked row

  // View/Update of AMY: only the name changes; the old password stays.
  ASSERT_EQ(rows(), 3);
  // The list is in order of name: the blank in "A NAME" sorts before the M of "AMY ADAMS", which
  // puts BOB at row 0 and AMY at row 1.
  ASSERT_EQ(model->index(1, 0).data().toString(), QStringLiteral("AMY"));  // after "A NAME"
  list.SECGrid->setCurrentIndex(model->index(1, 0));
  list.ExecSecurityDialog = [&](TfrmSecurity& d) {
    EXPECT_TRUE(d.cbeUserID->isReadOnly());
    // The stored password is not shown, and leaving the box empty means that it is kept.
    EXPECT_EQ(d.cbePassWord->text(), QString());
    d.cbeName->setText(QStringLiteral("AMY BAKER"));
    screenshot(d, "user_security_dialog.png");
    d.BtnOK->click();
    return d.result();
  };
  list.BtnUpdateClick();
  c->SessionUserID.clear();
  // The old password still works, so saving with an empty box did not overwrite it.
  EXPECT_TRUE(CheckSignOn(*c, false, "AMY", "PLAIN", dbName).signedOn);
  screenshot(list, "security_list.png");

  ASSERT_EQ(rows(), 3);
  EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("AMY BAKER"));
  // Delete after the confirmation.
  list.SECGrid->setCurrentIndex(model->index(1, 0));
  // Queued before the click, because the question is asked and answered inside BtnDeleteClick.
  ui.answerNext(platform::ModalResult::ok);
  list.BtnDeleteClick();
  EXPECT_EQ(ui.texts().back(), "Ready to delete the selected user?");
  {
    auto t = SecTable();
    t->Open();
    // SeekSecUser tries the scrambled key and then the plain one, so false means that AMY has no
    // row under either.
    EXPECT_FALSE(SeekSecUser(*t, "AMY"));
    EXPECT_TRUE(SeekSecUser(*t, "BOB"));
    t->Close();
  }
  EXPECT_EQ(rows(), 2);
}

TEST_F(ShellSecurityDialogs, WithoutAddRightNewAndDeleteAreDisabled) {
  TfrmSECList list(*c, dbName);
  // Nothing grants the right to add users here; it governs deleting as well, while View/Update
  // stays available.
  EXPECT_FALSE(list.BtnNew->isEnabled());
  EXPECT_FALSE(list.BtnDelete->isEnabled());
  EXPECT_TRUE(list.BtnUpdate->isEnabled());
  list.BtnUpdateClick();  // an empty list: only a refresh
  EXPECT_TRUE(ui.texts().empty());
}

TEST_F(ShellSecurityDialogs, UserDialogChecksAndLevelTwoKeepsBits) {
  // At level 2 every signed-on user gets all offered rights, so the single right loaded below is
  // not what the dialog shows.
  c->settings.SecurityLevel = "2";
  TfrmSecurity d(*c);
  SecUserValues v;
  v.userID = "AMY";
  v.rights[0] = true;
  d.Load(v, false, "X", 0, 0);
  d.show();
  EXPECT_FALSE(d.BtnCheckAll->isEnabled());
  for (const auto& row : d.Permissions().rows())
    if (!row.header) {
      // All rows appear ticked although only right 0 was loaded.
      EXPECT_TRUE(row.checked) << row.text;
    }
  // Each case fails on one rule: no name, a blank inside the address, and an address without "@".
  // The dialog stays open each time, so the next case reuses it.
  const struct {
    const char *name, *email, *message;
  } cases[] = {{"", "", "You must specify a User Name."},
               {"N", "a b@c", "Invalid E-Mail Address format."},
               {"N", "abc", "Invalid E-Mail Address format."}};
  for (const auto& k : cases) {
    ui.clear();
    d.cbeName->setText(k.name);
    d.cbeEmail->setText(k.email);
    d.BtnOK->click();
    EXPECT_EQ(ui.texts(), std::vector<std::string>{k.message});
    EXPECT_TRUE(d.isVisible());
  }
  // An empty address is accepted; only one that is filled in has its format checked.
  d.cbeEmail->setText("");
  d.BtnOK->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // The ticks on screen must not be saved, or AMY would hold every right once the site went back
  // to level 1, where the stored bits count.
  EXPECT_EQ(d.Values().rights, v.rights);  // saved at level 2: the stored bits unchanged
}

TEST_F(ShellSecurityDialogs, SecurityOptionsSaveOrFallBack) {
  // The setting is placed both in the site file and in memory, since the dialog shows the one and
  // saves to the other.
  writeSite("[General]\r\nSecurityLevel=2\r\n");
  c->settings.SecurityLevel = "2";
  TfrmSECOpt opt(*c);
  // The buttons count from 0, so Items[1] is level 2 and Items[2] is level 3.
  EXPECT_TRUE(opt.Items[1]->isChecked());
  opt.Items[2]->setChecked(true);
  screenshot(opt, "security_options.png");
  opt.BtnOK->click();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"The selected Security Level has been saved."});
  // Read back from the file itself, which shows that the choice was written and not just kept in
  // memory.
  EXPECT_EQ(common::TRwtIniFile(server + "KESTR32.INI").ReadString("General", "SecurityLevel", ""), "3");
  ui.clear();
  // With the site file gone the save has to fail, and the dialog must say so.
  std::filesystem::remove(server + "KESTR32.INI");
  TfrmSECOpt failing(*c);
  failing.Items[1]->setChecked(true);
  failing.BtnOK->click();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Unable to update security settings. Contact your software "
                                                 "distributor at the support number provided for assistance."});
  // The level in memory drops to "1", full checking, and does not take the chosen level 2 that
  // could not be saved.
  EXPECT_EQ(c->settings.SecurityLevel, "1");
}

}  // namespace
}  // namespace shell
