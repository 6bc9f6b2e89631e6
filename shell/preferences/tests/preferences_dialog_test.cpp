/*
 * Drives a preferences dialog through its own widgets and checks what reaches the settings, the
 * claim list layouts and the stored files. A fixture owns the settings and layouts and lends them
 * to the dialog by pointer through a context, so a test can edit controls, click OK or Cancel, and
 * then read the same objects to see what was written back. Message boxes land in a recording
 * object and the file picker is a lambda, so no test waits for a person. The order is fixed: set
 * rights and settings, build and show the dialog, edit, close, compare.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "core/access_lock.h"
#include "core/session_rights.h"
#include "core/settings_io.h"
#include "core/sharedtables/global_lists.h"
#include "core/test_support.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "shell/configuration/system_pages.h"
#include "shell/preferences/number_edit.h"
#include "shell/preferences/preferences_form.h"
#include "platform/testing/test_paths.h"

namespace shell {
namespace {

using namespace configuration;

// Supplies an installation, a signed-on user and the objects a dialog borrows. Tests adjust the
// settings or rights held here and then call context() to build a dialog on them.
class ShellPreferencesDialog : public core::test_support::Installation {
 protected:
  // The application object comes first because Qt widgets cannot be created without one. The base
  // setup runs before the first use of c, which the access control and the settings below both
  // need.
  void SetUp() override {
    platform::testing::testApp();
    Installation::SetUp();
    useFolders();
    access = std::make_unique<core::UserAccessControl>(*c);
    c->SessionUserID = "TESTER";
    auto& s = c->settings;
    s.PermitClaimListColumnConfig = true;
    s.PermitAnsi835Config = true;
    s.DataCommAllowCaptionChange = true;
    // Slot 0 gets a known caption so that the tests can tell an edited caption from an untouched
    // one.
    s.DataCommSlots[0].Usage = 'A';
    s.DataCommSlots[0].Configured = true;
    s.DataCommSlots[0].Caption = "Send Claims";
    s.ProductName = "Kestr32";
    // Fills both layout sets with the default columns for every view. The first set, k = 0, is
    // built with the flag true and the second with false.
    for (int k = 0; k < 2; ++k) {
      for (int v = 0; v < kClaimListViewCount; ++v) {
        layouts[static_cast<std::size_t>(k)][static_cast<std::size_t>(v)] =
            core::forms::DefaultClaimFieldList(k == 0, v);
      }
    }
  }

  // The access control was built on *c, so it is released before the base class tears down.
  void TearDown() override {
    access.reset();
    Installation::TearDown();
  }

  // The context carries raw pointers into the fixture, so a dialog built from it must not outlive
  // the test. No sign-on callback is set here; the test that needs one adds its own.
  PreferencesContext context() {
    PreferencesContext ctx;
    ctx.core = c.get();
    ctx.lists = &lists;
    ctx.access = access.get();
    ctx.claimLists = &layouts;
    ctx.printers = {"LaserJet 4", "Claims Printer"};
    // Stands in for the file picker: it notes the folder and file the dialog proposed and answers
    // with nextPick, which a test must therefore set before clicking the browse button.
    ctx.pickFile = [this](const std::string&, const std::string& folder, const std::string& file) {
      pickerFolder = folder;
      pickerFile = file;
      return nextPick;
    };
    return ctx;
  }

  // Must stay declared ahead of scoped, which is constructed from it. Members are destroyed in
  // reverse order, so the recorder also outlasts the scope that refers to it.
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scoped{ui};
  std::unique_ptr<core::UserAccessControl> access;
  core::GlobalLists lists;
  ClaimListLayouts layouts;
  std::string pickerFolder, pickerFile, nextPick;
};

TEST_F(ShellPreferencesDialog, OkCopiesBackAndTheSettingsSaveStoresIt) {
  auto& s = c->settings;
  // The later check for false proves something only if the value starts out true, so a different
  // default stops the test here.
  ASSERT_TRUE(s.AutoTabInForms);
  const bool instImport = s.AutoPrintImportReport;
  TfrmOrbConfig dialog(context(), kPageGeneral);
  dialog.show();
  ASSERT_EQ(dialog.ConfigPageControl->currentIndex(), kPageGeneral);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Preferences"));
  dialog.generalBoxes[1]->click();  // chkAutoTabInForms

  // Printing: institutional edits survive a trip to the professional buffer.
  dialog.ConfigPageControl->setCurrentIndex(kPagePrinting);
  // Clicked while the institutional values are on screen, so the flip belongs to that buffer. The
  // two radio clicks that follow swap buffers out and back, and the box must still show the
  // flipped state.
  dialog.chkAutoPrintImportReport->click();
  dialog.rbReportOptionsSelect1500->click();
  // isHidden() reports whether this widget itself was hidden, so the answer does not depend on
  // which tab happens to be in front.
  EXPECT_FALSE(dialog.chkClaimPrintIncludeAttachments->isHidden());
  // Typed while the professional buffer is showing, so after OK the 25 is expected in
  // MaxProcessErrorsReported1500.
  dialog.MaxProcessErrorsEdit->setText(QStringLiteral("25"));
  dialog.rbReportOptionsSelectUB92->click();
  EXPECT_EQ(dialog.chkAutoPrintImportReport->isChecked(), !instImport);
  EXPECT_TRUE(dialog.chkClaimPrintIncludeAttachments->isHidden());

  // Image overlay without a reader goes back to pre-printed forms.
  dialog.rbClaimPrintMethodOverlayed->click();
  EXPECT_TRUE(dialog.rbClaimPrintMethodPrePrinted->isChecked());
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0], OverlayWithoutReaderWarning(s));

  // A picked program with a blank is quoted; a quoted command starts the picker in its folder.
  dialog.cbeANUBDR->setText(QStringLiteral("\"/opt/My Tools/ansi835\" -q"));
  nextPick = "/opt/Other Tools/remit";
  dialog.BtnOpenAnsiUB92->click();
  EXPECT_EQ(pickerFolder, "/opt/My Tools");
  EXPECT_EQ(pickerFile, "ansi835");
  EXPECT_EQ(dialog.cbeANUBDR->text(), QStringLiteral("\"/opt/Other Tools/remit\""));

  dialog.BtnOK->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(s.AutoTabInForms);
  EXPECT_EQ(s.AutoPrintImportReport, !instImport);
  EXPECT_EQ(s.MaxProcessErrorsReported1500, 25);
  EXPECT_EQ(s.AnsiUB92Path, "\"/opt/Other Tools/remit\"");
  // None of the options changed above calls for a restart.
  EXPECT_TRUE(dialog.restartNotices().empty());

  // The settings save writes it into the per-user store; the next start reads it back.
  ASSERT_TRUE(core::SaveUserSettings(*c));
  // A second Core is loaded from the same installation, so the values checked on it have to come
  // from storage and not from the memory of c.
  core::Core next;
  next.environment.programPath = install + "KESTR32";
  core::LoadSettings(next);
  EXPECT_FALSE(next.settings.AutoTabInForms);
  EXPECT_EQ(next.settings.MaxProcessErrorsReported1500, 25);
}

TEST_F(ShellPreferencesDialog, CancelLeavesEverythingUnchanged) {
  // Both snapshots are copies by value, taken before the dialog exists, so nothing it writes
  // through its pointers can alter them.
  const core::Settings before = c->settings;
  const ClaimListLayouts layoutsBefore = layouts;
  TfrmOrbConfig dialog(context(), kPageClaimList);
  dialog.show();
  ASSERT_EQ(dialog.ConfigPageControl->currentIndex(), kPageClaimList);
  // click() works on a box whose tab is not in front, so edits on several pages need no page
  // switch.
  dialog.generalBoxes[6]->click();  // chkEnterKeySavesClaim
  // Adding one field and removing another disturbs the list in two ways, so a dialog that edited
  // the layouts directly would be caught by the size or by the names.
  dialog.AvailableFieldsList->setCurrentRow(0);
  dialog.BtnAddFields->click();
  dialog.SelectedFieldsList->setCurrentRow(0);
  dialog.BtnRemoveFields->click();
  dialog.cbeDName[0]->setText(QStringLiteral("Changed"));
  dialog.purgeDays[kPurgeXmit]->setText(QStringLiteral("7"));
  dialog.BtnCancel->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(c->settings.EnterKeySavesClaim, before.EnterKeySavesClaim);
  EXPECT_EQ(c->settings.DataCommSlots[0].Caption, "Send Claims");
  EXPECT_EQ(c->settings.PurgeXmitArchiveDays, before.PurgeXmitArchiveDays);
  for (std::size_t k = 0; k < 2; ++k) {
    for (std::size_t v = 0; v < 3; ++v) {
      // Fatal on purpose: the inner loop indexes both lists with the same i, which is valid only
      // when their sizes agree.
      ASSERT_EQ(layouts[k][v].size(), layoutsBefore[k][v].size());
      for (std::size_t i = 0; i < layouts[k][v].size(); ++i) {
        EXPECT_EQ(layouts[k][v][i].FieldName, layoutsBefore[k][v][i].FieldName);
      }
    }
  }
  EXPECT_TRUE(dialog.restartNotices().empty());
  EXPECT_TRUE(ui.texts().empty());
}

TEST_F(ShellPreferencesDialog, ClaimListEditsReachTheLayoutsOnOk) {
  // A reference into the fixture's layouts, so the checks after OK see what the dialog copied
  // back. It is emptied before the dialog is built, which makes the field added below the sole
  // expected entry.
  auto& pre = layouts[0][kPreTransmitView];
  pre.clear();
  TfrmOrbConfig dialog(context(), kPageClaimList);
  dialog.show();
  // Gives the row of an exact description, or -1 when the current view does not offer it. Passing
  // -1 to setCurrentRow leaves no current item, so a missing field would surface as a wrong count
  // after the add.
  const auto find = [&](const char* description) {
    const auto items = dialog.AvailableFieldsList->findItems(QString::fromLatin1(description), Qt::MatchExactly);
    return items.isEmpty() ? -1 : dialog.AvailableFieldsList->row(items[0]);
  };
  EXPECT_EQ(find("Transmit Date"), -1);  // Transmitted and Paid views only
  EXPECT_EQ(find("State Code"), -1);     // offered in no view
  dialog.AvailableFieldsList->setCurrentRow(find("Payer Name"));
  dialog.BtnAddFields->click();
  dialog.BtnAddFields->click();  // already there: selected, not added twice
  ASSERT_EQ(dialog.SelectedFieldsList->count(), 1);
  dialog.FieldWidth->setFocus();
  dialog.FieldWidth->setText(QStringLiteral("abc"));
  dialog.FieldHeading->setText(QStringLiteral("Who Pays"));
  // Switching the view keeps what was typed; the bad width becomes the catalogue's.
  dialog.TabControlClaimFieldList->setCurrentIndex(kTransmittedView);
  // The available fields are refilled for each view: this description was absent a moment ago and
  // must be found after the switch.
  EXPECT_NE(dialog.AvailableFieldsList->findItems(QStringLiteral("Transmit Date"), Qt::MatchExactly).size(), 0);
  dialog.BtnOK->click();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  // The one entry must carry both outcomes of the edit: "abc" is no number, so the width falls
  // back to 19, while the typed heading is kept as it was.
  ASSERT_EQ(pre.size(), 1u);
  EXPECT_EQ(pre[0].FieldName, "C_PAYER_D");
  EXPECT_EQ(pre[0].Width, 19);
  EXPECT_EQ(pre[0].Heading, "Who Pays");
}

TEST_F(ShellPreferencesDialog, ValidationFailureSwitchesPageFocusesAndStaysOpen) {
  // One rejected input: edit makes it on an open dialog, page and control say where the user must
  // end up, and message is the full text expected.
  struct Case {
    const char* name;
    std::function<void(TfrmOrbConfig&)> edit;
    int page;
    const char* control;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"transmission purge days",
       [](TfrmOrbConfig& d) {
         d.purgeBoxes[kPurgeXmit]->setChecked(true);
         // Zero lies just below the permitted range of 1 to 9999.
         d.purgeDays[kPurgeXmit]->setText(QStringLiteral("0"));
       },
       kPageMisc, "PurgeXmitArchiveDays",
       "The archived EMC transmission file purge days must be a number between 1 and 9999."},
      {"professional process errors, shown while institutional is on screen",
       [](TfrmOrbConfig& d) {
         // The bad value goes into the professional buffer and the institutional one is brought
         // back before OK. Validation must therefore look at the buffer that is off screen and
         // switch to it, which the printing checks in the loop confirm.
         d.rbReportOptionsSelect1500->click();
         EXPECT_TRUE(d.rbReportOptionsSelect1500->isChecked());
         d.MaxProcessErrorsEdit->setText(QStringLiteral("0"));
         d.rbReportOptionsSelectUB92->click();
       },
       kPagePrinting, "MaxProcessErrorsEdit",
       "The maximum number of process errors reported per claim must be a number between 1 and 999."},
      {"missing reader",
       [](TfrmOrbConfig& d) { d.AcrobatReader->setText(QStringLiteral("/no/such/AcroRd32")); }, kPageMisc,
       "AcrobatReader",
       "The specified Adobe Acrobat Reader does not exist. Select a valid Acrobat Reader (version 4.0 or later) or "
       "cancel the operation."},
      {"a bar in a Data Comm button caption, which the next start would split",
       [](TfrmOrbConfig& d) {
         d.ConfigPageControl->setCurrentIndex(kPageDataComm);
         // Real key events are sent so that the text passes through the field as typing would.
         // end(false) puts the cursor last without selecting, so the caption becomes "Send
         // Claims|Now" and the old text is not replaced.
         d.cbeDName[0]->setFocus();
         d.cbeDName[0]->end(false);
         QTest::keyClicks(d.cbeDName[0], QStringLiteral("|Now"));
         // Leaves the page again, so the return to Data Comm seen afterwards must come from the
         // failed validation.
         d.ConfigPageControl->setCurrentIndex(kPageGeneral);
       },
       kPageDataComm, "cbeD1Name",
       "A Data Comm button caption cannot contain the '|' character. Remove it from the caption of Option 1 or "
       "cancel the changes."},
  };
  c->settings.AcrobatAllowVersion301 = false;
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // The recorder is shared by all cases, and the comparison below expects exactly one message.
    ui.clear();
    const core::Settings before = c->settings;
    TfrmOrbConfig dialog(context(), kPageGeneral);
    dialog.show();
    tc.edit(dialog);
    dialog.BtnOK->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(ui.texts(), std::vector<std::string>{tc.message});
    EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::error);
    EXPECT_EQ(dialog.ConfigPageControl->currentIndex(), tc.page);
    // QWidget::focusWidget() names the child that holds or would get the focus within this dialog,
    // so the check does not need the window to be active on the desktop.
    ASSERT_NE(dialog.focusWidget(), nullptr);
    const QWidget* focused = dialog.focusWidget();
    // The direct parent counts too, because a compound control may pass the focus to an editor
    // inside it.
    const bool inControl = focused->objectName() == QLatin1String(tc.control) ||
                           (focused->parentWidget() && focused->parentWidget()->objectName() == QLatin1String(tc.control));
    EXPECT_TRUE(inControl) << focused->objectName().toStdString();
    if (tc.page == kPagePrinting) {
      EXPECT_TRUE(dialog.rbReportOptionsSelect1500->isChecked());
      EXPECT_EQ(dialog.PageControlReports->currentWidget()->objectName(), QStringLiteral("tabReportsProcess"));
    }
    // A refused OK must write nothing at all, not even the values that were valid.
    EXPECT_EQ(c->settings.PurgeXmitArchiveDays, before.PurgeXmitArchiveDays);
    EXPECT_EQ(c->settings.AutoTabInForms, before.AutoTabInForms);
    EXPECT_EQ(c->settings.DataCommSlots[0].Caption, before.DataCommSlots[0].Caption);
    dialog.BtnCancel->click();
  }
}

TEST_F(ShellPreferencesDialog, StartPageAndTheRevealGesture) {
  // Opened from the data communications menu: the Data Comm page first.
  TfrmOrbConfig dialog(context(), kPageDataComm);
  dialog.show();
  ASSERT_EQ(dialog.ConfigPageControl->currentIndex(), kPageDataComm);
  EXPECT_EQ(dialog.cbeDName[0]->text(), QStringLiteral("Send Claims"));
  EXPECT_FALSE(dialog.ConfigPageControl->isTabVisible(kPageSystem));
  EXPECT_FALSE(dialog.ConfigPageControl->isTabVisible(kPageSuperUser));

  // Without the right nothing shows.
  QTest::keyClick(dialog.cbeDName[0], Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(dialog.systemPagesRevealed());

  // Granted while the dialog is already open. The same dialog then accepts the gesture, so the
  // right has to be looked up when the key arrives and not once at construction.
  c->SessionRights[static_cast<std::size_t>(SystemPagesRight())] = true;
  QTest::keyClick(dialog.cbeDName[0], Qt::Key_7, Qt::ShiftModifier);  // not on Data Comm
  EXPECT_FALSE(dialog.systemPagesRevealed());
  QTest::keyClick(dialog.cbeDName[0], Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(dialog.systemPagesRevealed());
  for (int p : {kPageSystem, kPageSystem2, kPageSystem3}) EXPECT_TRUE(dialog.ConfigPageControl->isTabVisible(p));
  dialog.BtnCancel->click();

  TfrmOrbConfig general(context(), kPageGeneral);
  general.show();
  // The same Shift+7 that was ignored on the Data Comm page works when the General page is in
  // front.
  QTest::keyClick(general.generalBoxes[0], Qt::Key_7, Qt::ShiftModifier);
  EXPECT_TRUE(general.systemPagesRevealed());
  general.BtnCancel->click();
}

TEST_F(ShellPreferencesDialog, TheRevealGestureAsksForTheSignOnAndSaysWhyNot) {
  // A row gives the state before the key press and the two expected results. In the third row the
  // sign-on succeeds but the right is missing, so the pages stay hidden and the refusal appears;
  // in the first the sign-on fails and no refusal is shown.
  struct Case {
    bool signedOn;      // somebody is signed on when the key comes
    bool signOnWorks;   // the sign-on dialog's answer
    bool hasRight;
    bool revealed;
    bool refusalShown;
  };
  const Case cases[] = {
      {false, false, true, false, false},  // the sign-on was cancelled
      {false, true, true, true, false},
      {false, true, false, false, true},
      {true, false, false, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.signedOn) + std::to_string(k.signOnWorks) + std::to_string(k.hasRight));
    c->SessionUserID = k.signedOn ? "TESTER" : "";
    c->SessionRights[static_cast<std::size_t>(SystemPagesRight())] = k.hasRight;
    int askedForSignOn = 0;
    PreferencesContext ctx = context();
    // Counts the requests and, like a real sign-on, sets the user before reporting success. It
    // captures locals by reference, which holds because they are declared before the dialog and so
    // outlive it.
    ctx.signOn = [&] {
      ++askedForSignOn;
      if (k.signOnWorks) c->SessionUserID = "TESTER";
      return k.signOnWorks;
    };
    TfrmOrbConfig dialog(std::move(ctx), kPageGeneral);
    dialog.show();
    // Cleared after show(), so the messages compared below come from the gesture alone.
    ui.clear();
    QTest::keyClick(dialog.generalBoxes[0], Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
    // A user who is already signed on is not asked again; otherwise there is exactly one request
    // per gesture.
    EXPECT_EQ(askedForSignOn, k.signedOn ? 0 : 1);
    EXPECT_EQ(dialog.systemPagesRevealed(), k.revealed);
    EXPECT_EQ(ui.texts(), k.refusalShown ? std::vector<std::string>{"You are not authorized to perform the 'System "
                                                                    "Settings' function. "}
                                         : std::vector<std::string>{});
    dialog.BtnCancel->click();
  }
  // Puts back the user the fixture started with.
  c->SessionUserID = "TESTER";
}

TEST_F(ShellPreferencesDialog, SystemPagesCopyBackOnlyWhenRevealed) {
  auto& s = c->settings;
  c->SessionRights[static_cast<std::size_t>(SystemPagesRight())] = true;
  // The starting values cover two stores: these flags are read from the control files under data,
  // the two below from the settings in memory.
  core::ControlFileFlags flagsBefore{};
  core::LoadControlFileFlags(data, flagsBefore);
  const bool hetsBefore = s.EnableMedicareHETSSupport;
  const bool separateBefore = s.Ansi5010PrepareSeparateFileInst;
  constexpr int kAnsi837ImportSwitch = 6;  // BCIMPRT.CTL EnableAnsi837Import

  // The hidden pass must come first. It is expected to change nothing, so the values saved above
  // still hold for the revealed pass; in the other order the flipped switches would spoil the
  // comparison.
  for (const bool reveal : {false, true}) {
    SCOPED_TRACE(reveal ? "revealed" : "hidden");
    TfrmOrbConfig dialog(context(), kPageGeneral);
    dialog.show();
    if (reveal) QTest::keyClick(dialog.generalBoxes[0], Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(dialog.systemPagesRevealed(), reveal);
    for (const char* name : {"chkEnableMedicareHETSSupport", "chkEnableUB92Ansi837Import",
                             "chkAnsi5010PrepareSeparateFileInst"}) {
      // Looked up by object name, which also finds boxes on tabs that are not visible. They are
      // clicked in both passes, so in the hidden pass the edits exist and OK has to leave them
      // out.
      auto* box = dialog.findChild<QCheckBox*>(QString::fromLatin1(name));
      ASSERT_NE(box, nullptr) << name;
      box->click();
    }
    dialog.BtnOK->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // Read again from disk after OK, since this is where the import switch is kept.
    core::ControlFileFlags flags{};
    core::LoadControlFileFlags(data, flags);
    // One click flips a box: a switch that was off must be on after the revealed pass and still
    // off after the hidden one.
    EXPECT_EQ(s.EnableMedicareHETSSupport, reveal ? !hetsBefore : hetsBefore);
    EXPECT_EQ(flags[kAnsi837ImportSwitch], reveal ? !flagsBefore[kAnsi837ImportSwitch] : flagsBefore[kAnsi837ImportSwitch]);
    EXPECT_EQ(s.Ansi5010PrepareSeparateFileInst, reveal ? !separateBefore : separateBefore);
    // A changed 5010 separate-file switch asks for a restart.
    if (reveal) {
      ASSERT_EQ(dialog.restartNotices().size(), 1u);
      EXPECT_EQ(dialog.restartNotices()[0],
                "You must close and re-execute Kestr32 in order to correctly register the ANSI version 005010 claim "
                "prepare control settings changes.");
    } else {
      EXPECT_TRUE(dialog.restartNotices().empty());
    }
  }
}

TEST_F(ShellPreferencesDialog, ScreenshotOfEachPage) {
  // Both are set before the dialog is built, because the loop below requires every tab to be
  // visible, the superuser page included.
  c->settings.IsSuperUser = true;
  c->SessionRights[static_cast<std::size_t>(SystemPagesRight())] = true;
  TfrmOrbConfig dialog(context(), kPageGeneral);
  dialog.show();
  dialog.RevealSystemPages();
  // Indexed by page number, so the order must follow the page constants. A page added without a
  // name here would leave a null pointer at the end of the array.
  const char* names[kPreferencesPageCount] = {"general",      "claim-list", "claim-import", "printing",
                                              "data-comm",    "ansi-835",   "misc",         "system",
                                              "system-2",     "system-3",   "superuser"};
  // Saving an image does not create folders, so the output folder is made first. mkpath also
  // succeeds when it already exists.
  QDir().mkpath(kestr::testing::kTestOutputDir);
  for (int p = 0; p < kPreferencesPageCount; ++p) {
    ASSERT_TRUE(dialog.ConfigPageControl->isTabVisible(p)) << p;
    dialog.ConfigPageControl->setCurrentIndex(p);
    const QString file = (QString(kestr::testing::kTestOutputDir) + QStringLiteral("/preferences-%1.png")).arg(QLatin1String(names[p]));
    EXPECT_TRUE(dialog.grab().save(file)) << names[p];
  }
  // The loop captures the printing page with whichever inner tab is in front, so the tab at index
  // 3 gets a picture of its own.
  dialog.ConfigPageControl->setCurrentIndex(kPagePrinting);
  dialog.PageControlReports->setCurrentIndex(3);
  EXPECT_TRUE(dialog.grab().save((QString(kestr::testing::kTestOutputDir) + QStringLiteral("/preferences-printing-claim-form.png"))));
  dialog.BtnCancel->click();
}

// The texts name what this build uses, not the programs of another system.
TEST_F(ShellPreferencesDialog, NoTextNamesAWindowsProgram) {
  c->settings.IsSuperUser = true;
  c->SessionRights[static_cast<std::size_t>(SystemPagesRight())] = true;
  TfrmOrbConfig dialog(context(), kPageGeneral);
  dialog.show();
  dialog.RevealSystemPages();
  QStringList texts;
  // The search is recursive and takes in pages that are not in front. QAbstractButton covers push
  // buttons, check boxes and radio buttons alike, and for a combo box every entry is read, not
  // just the selected one.
  for (QWidget* w : dialog.findChildren<QWidget*>()) {
    if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
    if (auto* box = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
  }
  // Guards against an empty success: if the search found few or no widgets, the loop below would
  // pass without having checked anything.
  ASSERT_GT(texts.size(), 100);
  // A case-sensitive substring test, so a name inside a longer label is found as well.
  for (const QString& text : texts)
    for (const char* name : {"Windows", "Notepad", "Acrobat", "Adobe"})
      EXPECT_FALSE(text.contains(QLatin1String(name))) << text.toStdString();
  dialog.BtnCancel->click();
}

}  // namespace
}  // namespace shell
