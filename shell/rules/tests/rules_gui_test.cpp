/*
 * Drives the rule list forms, their update dialogs and the four system pages through real widget
 * clicks, then checks what they hand back. The rule tests put rules as text into a form's `Texts`,
 * edit through modal dialogs and parse the text again after OK. Messages and confirmations go to a
 * RecordingInteraction, so the checks read `ui.texts()` and queue answers with `ui.answerNext()`
 * instead of meeting a real message box. A script for a modal dialog has to be queued with
 * onNextModal before the click that opens it, because that click returns only once the dialog has
 * closed. The system page tests load a PreferencesState from chosen settings and check both the
 * widgets and the state stored from them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "common/dated_rules.h"
#include "core/access_lock.h"
#include "core/core_state.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "shell/configuration/preferences.h"
#include "shell/rules/rule_list_forms.h"
#include "shell/rules/system_pages_widgets.h"
#include "platform/testing/test_paths.h"

namespace {

using platform::delphi::EncodeDate;

// Renders the widget into an image below the test output folder, created on demand. A failed save
// is recorded without ending the test, and nothing compares the picture; the checks on widget
// state carry the test.
void saveShot(QWidget& w, const char* name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + name));
}

// Runs `script` on the modal dialog that the next exec() opens. The dialog
// is closed afterwards whatever the script did, so that a failing check
// never leaves the test waiting.
template <class Dialog>
void onNextModal(std::function<void(Dialog&)> script) {
  // A zero timer fires as soon as an event loop runs, which here is the nested loop that the
  // dialog's exec() starts. The script is copied into the timer's lambda, but what the script
  // itself captures by reference must live until the click that opens the dialog has returned. The
  // ASSERT leaves only this lambda, not the test body, which is why tests also set a flag such as
  // `updateRan` or check the resulting list.
  QTimer::singleShot(0, [script] {
    auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    script(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
}

// Reads one column over the top-level rows, in display order, so that a whole column can be
// compared with a single expected vector.
std::vector<std::string> lineTexts(const QTreeWidget& list, int column) {
  std::vector<std::string> out;
  for (int i = 0; i < list.topLevelItemCount(); ++i) out.push_back(list.topLevelItem(i)->text(column).toStdString());
  return out;
}

class ShellRulesForms : public ::testing::Test {
 protected:
  // The QApplication has to exist before a test body constructs its first widget.
  void SetUp() override { platform::testing::testApp(); }
  // Declared before `scoped`, which is built from it: members are destroyed in reverse order, so
  // the recorder outlives the scope that uses it.
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scoped{ui};
};

// Builds the settings text with the same function the program uses, so the tests depend on no
// hand-written rule syntax and can compare a form's text with a freshly built one.
std::string npiText(std::initializer_list<common::TMandatedNPIControlInfo> rules) {
  common::TMandatedNPIControlList list;
  for (const auto& r : rules) list.Add(r);
  return common::BuildMandatedNPIControlSettings(list);
}

// Follows one NPI rule from the update dialog into the list, through a refused and then an
// accepted OK, and back out of the settings text.
TEST_F(ShellRulesForms, NpiRuleAddedThroughUpdateFormIsCheckedForOverlapsThenAccepted) {
  common::TMandatedNPIControlInfo first;
  first.StartDate = EncodeDate(2007, 5, 23);  // open-ended, every LOB and payer
  shell::TfrmMandateNPIConfig form;
  form.SetLobCodes({"MCR", "BCB"});
  // Index 0 holds the institutional rules and index 1 the professional ones. Both start with the
  // same rule, so an edit that reached the wrong list would show in the last check.
  form.Texts[0] = npiText({first});
  form.Texts[1] = npiText({first});
  form.show();

  // No claim type yet: nothing but Cancel.
  EXPECT_FALSE(form.BtnOK->isEnabled());
  // Without a claim type the form cannot tell which of the two texts to list, so the list stays
  // empty although both texts hold a rule.
  EXPECT_FALSE(form.BtnNew->isEnabled());
  EXPECT_EQ(form.RuleListbox->topLevelItemCount(), 0);
  form.rbInstitutional->click();
  ASSERT_EQ(form.RuleListbox->topLevelItemCount(), 1);
  EXPECT_EQ(form.RuleListbox->topLevelItem(0)->text(0).toStdString(), "<< ALL >>");
  saveShot(form, "rules_npi_list.png");

  bool updateRan = false;
  onNextModal<shell::TfrmMandateNPIUpdate>([&](shell::TfrmMandateNPIUpdate& up) {
    updateRan = true;
    EXPECT_TRUE(up.LOB->isEnabled());  // the list is not empty
    up.EffectiveDate->setText("01/01/2010");
    up.TerminateDate->setText("12/31/2009");
    // The end date 12/31/2009 lies one day before the start date 01/01/2010, so OK must report it
    // and leave the dialog open for the correction below.
    up.BtnOK->click();
    EXPECT_TRUE(up.isVisible());
    EXPECT_EQ(ui.texts().back(), "The rule's End Date must not precede the Start Date when specified.");
    up.TerminateDate->setText("");
    // Requiring the secondary ID in stage 4 forces the stage 3 primary box on and locks it. The
    // stage 4 primary requirement follows as well, which is checked on the parsed rule at the end.
    up.chkRequiredStage4Secondary->click();
    EXPECT_TRUE(up.chkRequiredStage3Primary->isChecked());
    EXPECT_FALSE(up.chkRequiredStage3Primary->isEnabled());
    // Untidy on purpose: the parsed rule must hold "N5,1G+@", that is upper case, without the
    // blanks and with the two trailing signs in a fixed order.
    up.SpecialLegacyIdHandler->setText("n5 , 1g@+");
    saveShot(up, "rules_npi_update.png");
    up.BtnOK->click();
    EXPECT_FALSE(up.isVisible());
  });
  form.BtnNew->click();
  ASSERT_TRUE(updateRan);
  ASSERT_EQ(form.RuleListbox->topLevelItemCount(), 2);

  // The first rule is open-ended: the new one overlaps it.
  ui.clear();
  // The old rule runs from 05/23/2007 without an end and the new one from 01/01/2010 without an
  // end, both for blank LOB and payer. The overlap is found by the list form's OK, not by the
  // update dialog, which had accepted the new rule by itself.
  form.BtnOK->click();
  EXPECT_TRUE(form.isVisible());
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0],
            "The rules for LOB = '' and Payer ID = '' have overlapping date ranges. Please correct the dates or cancel "
            "the changes.");

  // Ending the first rule the day before makes the list valid.
  form.RuleListbox->setCurrentItem(form.RuleListbox->topLevelItem(0));
  // Modify opens the same dialog as New but locks LOB and payer, so only the remaining values of
  // an existing rule can change. An end of 12/31/2009 next to a start of 01/01/2010 counts as no
  // overlap.
  onNextModal<shell::TfrmMandateNPIUpdate>([&](shell::TfrmMandateNPIUpdate& up) {
    EXPECT_FALSE(up.LOB->isEnabled());
    EXPECT_FALSE(up.PayerID->isEnabled());
    up.TerminateDate->setText("12/31/2009");
    up.BtnOK->click();
  });
  form.BtnModify->click();
  ui.clear();
  form.BtnOK->click();
  EXPECT_TRUE(ui.texts().empty());
  EXPECT_EQ(form.result(), QDialog::Accepted);

  // Parsing the returned text shows that the edits survive the way out of the form, not just that
  // the rows looked right.
  common::TMandatedNPIControlList back;
  common::ParseMandatedNPIControlSettings(form.Texts[0], back);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back.at(0).EndDate, EncodeDate(2009, 12, 31));
  EXPECT_EQ(back.at(1).StartDate, EncodeDate(2010, 1, 1));
  EXPECT_TRUE(back.at(1).RequiredStage4Primary);
  EXPECT_EQ(back.at(1).LegacyIdHandling, "N5,1G+@");
  // The professional list went back as it came.
  EXPECT_EQ(form.Texts[1], npiText({first}));
}

// Covers what the professional form asks for beyond the institutional one: a claim type, and a
// version list that depends on it.
TEST_F(ShellRulesForms, Prepare5010ProfessionalUpdateFormNeedsClaimTypeAndVersion) {
  shell::TfrmAnsi5010PrepareConfig form;
  form.SetLobCodes({"MCR", "BCB"});
  form.Professional = true;
  form.DefaultSeparateFile = true;
  form.DefaultSeparateAddendaFiles = true;
  form.show();
  saveShot(form, "rules_5010_list.png");

  // Each OK below is refused for the next missing entry, so the order of the expected messages
  // also fixes the order of the checks: claim type first, then ANSI version.
  onNextModal<shell::TfrmAnsi5010PrepareUpdate>([&](shell::TfrmAnsi5010PrepareUpdate& up) {
    EXPECT_TRUE(up.pnlProfDentClaimType->isVisible());
    EXPECT_TRUE(up.chkAnsi5010PrepareSeparateFileAddenda->isChecked());  // the caller's defaults
    EXPECT_EQ(up.cbAnsiVersion->count(), 0);
    // setText emits no textEdited signal, so this passes only if the field also converts text that
    // was set by code.
    up.LOB->setText("mcr");
    EXPECT_EQ(up.LOB->text().toStdString(), "MCR");
    up.EffectiveDate->setText("04/01/2011");
    up.BtnOK->click();
    EXPECT_EQ(ui.texts().back(), "The claim type must be specified.");
    // The version box is empty until a claim type is chosen; choosing dental fills in its four
    // entries but selects none, hence the next refusal.
    up.rbDental->click();
    EXPECT_EQ(up.cbAnsiVersion->count(), 4);
    up.BtnOK->click();
    EXPECT_EQ(ui.texts().back(), "Must select an ANSI version.");
    // findText gives -1 for an unknown entry, which would clear the selection and make the
    // following OK fail visibly.
    up.cbAnsiVersion->setCurrentIndex(up.cbAnsiVersion->findText("005010A1"));
    up.chkAnsi5010PrepareSeparateFile->click();  // off: the addenda box follows
    EXPECT_FALSE(up.chkAnsi5010PrepareSeparateFileAddenda->isChecked());
    EXPECT_FALSE(up.chkAnsi5010PrepareSeparateFileAddenda->isEnabled());
    saveShot(up, "rules_5010_update.png");
    up.BtnOK->click();
  });
  form.BtnNew->click();
  ASSERT_EQ(form.RuleListbox->topLevelItemCount(), 1);
  // Column 2 shows the claim type and column 5 the version; the same columns are read in the ICD
  // test.
  EXPECT_EQ(lineTexts(*form.RuleListbox, 2), std::vector<std::string>{"DENT"});
  EXPECT_EQ(lineTexts(*form.RuleListbox, 5), std::vector<std::string>{"005010A1"});
  form.BtnOK->click();
  ASSERT_EQ(form.result(), QDialog::Accepted);
  // With `Professional` set the result lands in index 1, and the institutional text must stay
  // empty.
  common::TPrepare5010ControlList back;
  common::ParsePrepare5010ControlSettings(form.Texts[1], back);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(back.at(0).Dental);
  EXPECT_FALSE(back.at(0).SeparateFile);
  EXPECT_EQ(back.at(0).LOB, "MCR");
  EXPECT_TRUE(form.Texts[0].empty());
}

// Checks the institutional variant, the order of the update dialog's refusals, and that a deletion
// needs a confirmation and is undone by Cancel.
TEST_F(ShellRulesForms, IcdInstitutionalFormHidesClaimTypeAndDeletesAfterConfirmation) {
  common::TIcdVersionControlList list;
  common::TIcdVersionControlInfo rule;
  rule.LOB = "MCR";
  rule.StartDate = EncodeDate(2015, 10, 1);
  list.Add(rule);
  // `Professional` is not set, so the form works on index 0, its rows read "INST", and the update
  // dialog has no claim type to ask for.
  shell::TfrmIcd10RuleConfig form;
  form.SetLobCodes({"MCR"});
  form.Texts[0] = common::BuildIcdVersionControlSettings(list);
  form.show();
  ASSERT_EQ(form.RuleListbox->topLevelItemCount(), 1);
  EXPECT_EQ(lineTexts(*form.RuleListbox, 2), std::vector<std::string>{"INST"});
  EXPECT_EQ(lineTexts(*form.RuleListbox, 5), std::vector<std::string>{"ICD-10"});
  saveShot(form, "rules_icd_list.png");

  onNextModal<shell::TfrmIcd10RuleUpdate>([&](shell::TfrmIcd10RuleUpdate& up) {
    EXPECT_FALSE(up.pnlProfDentClaimType->isVisible());
    // "XYZ" is not among the codes given to SetLobCodes. The next two attempts pass this check
    // with a blank LOB: the first then fails because a payer ID needs an LOB, the second because
    // no ICD version is chosen.
    up.LOB->setText("XYZ");
    up.EffectiveDate->setText("10/01/2014");
    up.BtnOK->click();
    EXPECT_EQ(ui.texts().back(), "The specified LOB is invalid.");
    up.LOB->setText("");
    up.PayerID->setText("12345");
    up.BtnOK->click();
    EXPECT_EQ(ui.texts().back(), "Must specify an LOB when the Payer ID is specified.");
    up.PayerID->setText("");
    up.BtnOK->click();
    EXPECT_EQ(ui.texts().back(), "The ICD version must be specified.");
    saveShot(up, "rules_icd_update.png");
  });
  form.BtnNew->click();  // cancelled by the helper
  EXPECT_EQ(form.RuleListbox->topLevelItemCount(), 1);

  form.RuleListbox->setCurrentItem(form.RuleListbox->topLevelItem(0));
  // Answers are queued before the click, since the confirmation is asked and answered inside it.
  // The first answer must keep the row and the second remove it.
  ui.answerNext(platform::ModalResult::cancel);
  form.BtnDelete->click();
  EXPECT_EQ(form.RuleListbox->topLevelItemCount(), 1);
  ui.answerNext(platform::ModalResult::ok);
  form.BtnDelete->click();
  EXPECT_EQ(ui.texts().back(), "Ready to delete the selected ICD version rule?");
  EXPECT_EQ(form.RuleListbox->topLevelItemCount(), 0);
  EXPECT_FALSE(form.BtnDelete->isEnabled());
  // The row is already gone from the list on screen, but the form's edits reach `Texts` only
  // through OK.
  form.BtnCancel->click();
  EXPECT_EQ(form.Texts[0], common::BuildIcdVersionControlSettings(list));  // Cancel keeps the texts
}

// ---- System pages ----

class ShellRulesSystemPages : public ::testing::Test {
 protected:
  // Gives each test its own server folder and a known mix of switches, then loads `state` from
  // them. The values are chosen so that the page tests meet checked, unchecked and disabled boxes.
  void SetUp() override {
    platform::testing::testApp();
    // mkdtemp writes the unique name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/kestr-rulesgui-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    core::folders().ServerDir = dir + "/";
    settings.AllowMandateNPIControlConfiguration = true;
    settings.AllowPrepare5010ControlConfiguration = true;
    settings.Allow837PayerSplitFeature = false;
    settings.EnableUB92NcciEdits = false;
    settings.HideClaimActivitySchedulingButton = true;
    settings.Ansi5010PrepareSeparateFileInst = true;
    settings.Ansi5010PrepareSeparateFileAddendaInst = true;
    core::ControlFileFlags flags{};
    flags[6] = true;  // EnableAnsi837Import, institutional
    shell::configuration::ClaimListLayouts layouts{};
    shell::configuration::LoadPreferencesState(settings, flags, layouts, state);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Searches the pages in order for a child of the given type and object name, at any depth, so a
  // test need not know which page holds a control. Gives null when no page has it.
  template <class W>
  W* find(const std::array<QWidget*, 4>& pages, const char* name) {
    for (QWidget* p : pages) {
      if (auto* w = p->findChild<W*>(QString::fromLatin1(name))) return w;
    }
    return nullptr;
  }

  std::string dir;
  core::Settings settings;
  shell::configuration::PreferencesState state;
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scoped{ui};
};

// Goes the full round: state to widgets, clicks, widgets to state, then a changed state back to
// the widgets.
TEST_F(ShellRulesSystemPages, PagesReflectAndStoreSwitches) {
  QWidget host;
  core::UserAccessControl access(core::core());
  // Settings and access are passed in so that the pages do not fall back on the program's own. The
  // pages belong to `host`, which is destroyed before the fixture's `state` that they refer to.
  auto pages = shell::CreateSystemPages(&host, state, &settings, &access);

  auto* hide = find<QCheckBox>(pages, "chkHideClaimActivitySchedulingButton");
  auto* import837 = find<QCheckBox>(pages, "chkEnableUB92Ansi837Import");
  auto* split = find<QCheckBox>(pages, "chkEnableUB92Divide37ByLobPayerFeature");
  auto* ncci = find<QCheckBox>(pages, "chkEnableUB92NcciEdits");
  auto* ncciInfo = find<QCheckBox>(pages, "chkReportUB92NcciEditsAsInformational");
  auto* separate = find<QCheckBox>(pages, "chkAnsi5010PrepareSeparateFileInst");
  auto* addenda = find<QCheckBox>(pages, "chkAnsi5010PrepareSeparateFileAddendaInst");
  ASSERT_TRUE(hide && import837 && split && ncci && ncciInfo && separate && addenda);

  EXPECT_TRUE(hide->isChecked());
  EXPECT_TRUE(import837->isChecked());
  EXPECT_FALSE(split->isEnabled());  // the site allows no payer split
  // Reporting NCCI edits as informational makes sense only while the edits themselves are on, so
  // this box follows the one clicked next.
  EXPECT_FALSE(ncciInfo->isEnabled());
  ncci->click();
  EXPECT_TRUE(ncciInfo->isEnabled());
  EXPECT_TRUE(addenda->isEnabled());
  // Turning the separate file off both clears and disables the addenda box, so no stale tick
  // reaches the state stored below.
  separate->click();
  EXPECT_FALSE(addenda->isChecked());
  EXPECT_FALSE(addenda->isEnabled());
  hide->click();
  import837->click();

  shell::StoreSystemPages(pages, state);
  using namespace shell::configuration;
  EXPECT_FALSE(state.system.site[kHideClaimActivitySchedulingButton]);
  EXPECT_TRUE(state.system.site[kEnableUB92NcciEdits]);
  EXPECT_FALSE(state.system.site[kAnsi5010PrepareSeparateFileAddendaInst]);
  EXPECT_FALSE(state.system.controlFlags[6]);

  // Changes the state behind the widgets' back; the box, unticked by the earlier click, must be
  // ticked again after the reload.
  state.system.site[kHideClaimActivitySchedulingButton] = true;
  shell::ReloadSystemPages(pages);
  EXPECT_TRUE(hide->isChecked());

  const char* shots[4] = {"system_page.png", "system2_page.png", "system3_page.png", "superuser_page.png"};
  for (int i = 0; i < 4; ++i) {
    pages[i]->resize(760, 560);
    saveShot(*pages[i], shots[i]);
  }
}

// Checks that a rule button holds exclusive access exactly as long as its list form is open, and
// that the edited rules arrive in `state` without StoreSystemPages.
TEST_F(ShellRulesSystemPages, RuleButtonOpensListUnderExclusiveAccessAndTakesTheEdit) {
  QWidget host;
  core::UserAccessControl access(core::core());
  // The session of the user who presses the button must not itself stand in the way of exclusive
  // access.
  ASSERT_TRUE(access.RegisterUserSession());
  auto pages = shell::CreateSystemPages(&host, state, &settings, &access);
  auto* button = find<QPushButton>(pages, "btnConfigureIcd10Prof");
  ASSERT_NE(button, nullptr);

  bool shown = false;
  onNextModal<shell::TfrmIcd10RuleConfig>([&](shell::TfrmIcd10RuleConfig& form) {
    shown = true;
    EXPECT_TRUE(form.Professional);
    // Held while the list form is open: nobody else can start.
    core::UserAccessControl other(core::core());
    EXPECT_FALSE(other.RegisterUserSession());
    ui.clear();
    form.SetLobCodes({});
    // Queued from within the running script for the dialog that BtnNew opens, so two modal loops
    // are nested here. This lambda captures nothing and depends on no local variable.
    onNextModal<shell::TfrmIcd10RuleUpdate>([](shell::TfrmIcd10RuleUpdate& up) {
      up.rbProfessional->click();
      up.rbIcdVerICD9->click();
      up.EffectiveDate->setText("01/01/2012");
      up.BtnOK->click();
    });
    form.BtnNew->click();
    form.BtnOK->click();
  });
  button->click();
  ASSERT_TRUE(shown);
  // Index 1 is the professional ICD list, matching the button that was pressed.
  ASSERT_EQ(state.system.icd[1].size(), 1u);
  EXPECT_TRUE(state.system.icd[1].at(0).UseIcd9);
  EXPECT_TRUE(ui.texts().empty());

  // Given back afterwards.
  core::UserAccessControl other(core::core());
  EXPECT_TRUE(other.RegisterUserSession());
}

}  // namespace
