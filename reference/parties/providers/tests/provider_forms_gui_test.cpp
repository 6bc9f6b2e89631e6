// The provider windows under the offscreen platform: both update forms on
// each page, the new provider prompt and its copy, the selection list in
// select and review mode, and the delete confirmation with its usage check.
#include "reference/parties/providers/provider_forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "common/text_util.h"
#include "core/table_catalogue.h"
#include "dbaccess/controls/cb_edit.h"
#include "edits/error_list_text.h"
#include "platform/delphi/clock.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "reference/parties/providers/provider_select.h"
#include "reference/parties/providers/tests/provider_fixture.h"
#include "reference/parties/frame/tests/typed_update_form.h"
#include "reference/parties/frame/tests/ways_out.h"
#include "reference/testing/typed_fields_table.h"

namespace reference::parties::providers {
namespace {

using platform::ModalResult;

// Shows the widget and lets pending events run first, so that layout is settled before texts are
// measured and the picture is taken. A cut text is a non-fatal failure, so the picture is still
// saved for a look at it. The widget stays shown on return, and later visibility checks in the
// tests depend on that.
void SaveShot(QWidget& w, const std::string& name) {
  // Saving a picture does not create missing directories; without this the save would return
  // false.
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  w.show();
  QApplication::processEvents();
  for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + QString::fromStdString(name)));
}

// Makes a page current before its shot, because a grab of the form draws just the current page.
// File names count from 1: prefix provider_ub92 and index 0 give provider_ub92_page1.png.
void ShootPages(TfrmProvUpdate& form, const std::string& prefix) {
  for (int i = 0; i < form.PageControl1->count(); ++i) {
    form.PageControl1->setCurrentIndex(i);
    SaveShot(form, prefix + "_page" + std::to_string(i + 1) + ".png");
  }
  // Leaves the form on its first page, so a caller goes on from a known place.
  form.PageControl1->setCurrentIndex(0);
}

// A test installs a callback with SetExec or SetProviderDialogExec and then calls the function
// that opens the window. The callback receives the window, works its controls and returns the
// dialog result; the rows are read once the opening call is back. The callbacks capture locals of
// the test by reference, so they must be in place before the call and gone after the test.
class ProviderFormsGui : public testing::ProviderDatabase {
 protected:
  void SetUp() override {
    // A widget needs an existing QApplication, so this comes before anything that could build one.
    platform::testing::testApp();
    ProviderDatabase::SetUp();
    // Both sections get the same six entries, two with a caption and a length and four empty, so
    // either form has used and unused local fields to show.
    for (auto section : {core::LocalFieldSection::Provider, core::LocalFieldSection::Provider1500}) {
      auto& s = core::LocalFields().sections[static_cast<std::size_t>(section)];
      s.assign(6, {});
      s[0] = {"BILLING OFFICE", 10};
      s[1] = {"REGION", 2};
    }
    // Tests address these rows by number. Both BCPROV rows carry P_PROVSEQ 1 under different
    // record sequences and LOBs, which makes them associated: opening row 1 lists row 2 in its
    // grid.
    AddProvider("BCPROV", {{"P_RECSEQ", "1"}, {"P_PROVSEQ", "1"}, {"P_NAME", "MERCY GENERAL HOSPITAL"},
                           {"P_ADDR", "1200 RIVER ROAD"}, {"P_CITY", "OMAHA"}, {"P_STATE", "NE"},
                           {"P_ZIP", "681021234"}, {"P_ID", "H0001"}, {"P_ID_LOB", "MCA"}, {"P_NPI", "1234567893"},
                           {"P_ASSIGNED", "Y"}});
    AddProvider("BCPROV", {{"P_RECSEQ", "2"}, {"P_PROVSEQ", "1"}, {"P_NAME", "MERCY GENERAL HOSPITAL"},
                           {"P_ID", "H0001C"}, {"P_ID_LOB", "COM"}, {"P_ASSIGNED", "Y"}});
    // The two BSPROV rows are a group and its member: P_GROUPREF 1 and the label PRAIRIE join
    // them, while their different P_PROVSEQ values keep them separate providers.
    AddProvider("BSPROV", {{"P_RECSEQ", "1"}, {"P_PROVSEQ", "1"}, {"P_GROUPREF", "1"}, {"P_TYPE", "G"},
                           {"P_GRPNAME", "PRAIRIE FAMILY PRACTICE"}, {"P_G_LNAME", "PRAIRIE FAMILY PRACTICE"},
                           {"P_GRPNUM", "PRAIRIE"}, {"P_ID", "G100"}, {"P_ID_LOB", "MCB"}, {"P_ROLEBILL", "Y"}});
    AddProvider("BSPROV", {{"P_RECSEQ", "2"}, {"P_PROVSEQ", "2"}, {"P_GROUPREF", "1"}, {"P_TYPE", "I"},
                           {"P_LNAME", "OKAFOR"}, {"P_FNAME", "GRACE"}, {"P_G_LNAME", "OKAFOR, GRACE"},
                           {"P_GRPNUM", "PRAIRIE"}, {"P_ID", "I200"}, {"P_ID_LOB", "MCB"}, {"P_ROLEREND", "Y"}});
    // The counters match the highest record sequence, 2, and provider sequence, 1, of the BCPROV
    // rows above, so the next record added there gets 3 instead of repeating a stored number.
    SetCounter("ID_1", "2");
    SetCounter("ID_2", "1");
  }
  // The hooks and the local field table outlive a single test. They are reset here so that the
  // next test neither calls a lambda whose captured locals are gone nor inherits changed field
  // lengths.
  void TearDown() override {
    frame::UpdateFormWindow::SetExec(nullptr);
    SetProviderDialogExec(nullptr);
    core::LocalFields() = core::LocalFieldAssignments();
    ProviderDatabase::TearDown();
  }
};

TEST_F(ProviderFormsGui, TheInstitutionalFormOnEachPageSavesAChange) {
  // The expectations sit inside the callback; if the form never opened, they would be skipped
  // silently and the test would pass. This flag catches that.
  bool ran = false;
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
    ran = true;
    auto& form = static_cast<TfrmProvUpdate&>(w);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), "Institutional Provider Information");
    EXPECT_EQ(form.Edit("ProvName")->text(), "MERCY GENERAL HOSPITAL");
    EXPECT_EQ(form.ProviderAssnGrid->rowCount(), 1);  // the COM row of the association
    EXPECT_TRUE(form.BtnClearProviderAssn->isEnabled());
    EXPECT_EQ(form.PageControl1->count(), 3);
    // Asks whether the label would show if its tab did. Plain isVisible would be false here for a
    // used field too, since the tab is not the current page. Entry 0 has a caption, entry 2 is
    // empty.
    EXPECT_TRUE(form.lblLocal[0]->isVisibleTo(form.tabLocalFields));
    EXPECT_FALSE(form.lblLocal[2]->isVisibleTo(form.tabLocalFields));
    ShootPages(form, "provider_ub92");
    form.Edit("ProvCity")->setText("LINCOLN");
    // Claims read the NPIs as numbers: letters never reach them.
    for (const char* npi : {"ProvNPI", "PayToNPI"}) {
      form.Edit(npi)->clear();
      // Sent as single key presses, so that the edit's own input handling decides what gets in. Of
      // the ten characters the five digits remain, and the stored row must read 12345.
      QTest::keyClicks(form.Edit(npi), "12345ABCDE");
    }
    form.BtnSaveClick();
    EXPECT_TRUE(form.Provider().Frame().Saved);
    return 1;
  });
  // Runs the callback above before it returns, so the row can be read straight afterwards.
  ShowProviderUB92(1, true);
  EXPECT_TRUE(ran);
  EXPECT_EQ(FieldOfRow("BCPROV", 1, "P_CITY"), "LINCOLN");
  EXPECT_EQ(common::Trim(FieldOfRow("BCPROV", 1, "P_NPI")), "12345");
  EXPECT_EQ(common::Trim(FieldOfRow("BCPROV", 1, "P_PYNPI")), "12345");
}

// A site length beyond the 40-wide P_LOCAL1: the local field takes 40.
TEST_F(ProviderFormsGui, ALocalFieldTakesNoMoreThanItsColumnKeeps) {
  // Replaces the length of 10 from SetUp, and must do so before the form opens. The limit is then
  // the smaller of the site's 60 and the column's 40.
  core::LocalFields().sections[static_cast<std::size_t>(core::LocalFieldSection::Provider)][0] = {"BILLING OFFICE",
                                                                                                   60};
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
    auto& form = static_cast<TfrmProvUpdate&>(w);
    form.show();
    QApplication::processEvents();
    // An edit on a hidden page cannot hold the keyboard focus, so its page is made current first.
    form.PageControl1->setCurrentWidget(form.tabLocalFields);
    auto* local = form.Edit("cbeLocal1");
    EXPECT_EQ(local->maxLength(), 40);
    local->setFocus();
    local->selectAll();
    // The selected old text is replaced by the first key. Of 45 keys the last five are refused,
    // which leaves 40 characters.
    QTest::keyClicks(local, QString(45, QChar('B')));
    EXPECT_EQ(local->text().size(), 40);
    form.BtnSaveClick();
    EXPECT_TRUE(form.Provider().Frame().Saved);
    return 1;
  });
  ShowProviderUB92(1, true);
  EXPECT_EQ(FieldOfRow("BCPROV", 1, "P_LOCAL1"), std::string(40, 'B'));
}

// The zips are masked edits: typed with 9 digits, 5 digits and nothing, the
// row holds their digits, on both forms.
TEST_F(ProviderFormsGui, TypedZipsAreStoredAsTheirDigits) {
  // The three cases run in this order against the same row, so each starts from what the one
  // before stored: the empty case really has to clear 75201, not just leave a blank field blank.
  const struct {
    const char *typed, *stored;
  } cases[] = {{"787011234", "787011234"}, {"75201", "75201"}, {"", ""}};
  // The database is set up once for the whole test, so the professional round works on its own
  // table, BSPROV, beside the rows already changed in BCPROV.
  for (const bool professional : {false, true}) {
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(professional ? "1500 " : "UB-92 ") + k.typed);
      bool saved = false;
      frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
        auto& form = static_cast<TfrmProvUpdate&>(w);
        form.show();
        QApplication::processEvents();
        for (const char* zip : {"ProvZIP", "PayToZIP"}) {
          dbaccess::TCBEdit* e = form.Edit(zip);
          e->setFocus();
          e->selectAll();
          // Selecting all and pressing Backspace empties the digits as a user would, while the
          // mask stays in the edit.
          QTest::keyClick(e, Qt::Key_Backspace);
          // In a masked edit typing starts at the cursor's position, so without this step the
          // digits could land in later places of the mask.
          e->setCursorPosition(0);
          QTest::keyClicks(e, k.typed);
        }
        form.BtnSaveClick();
        saved = form.Provider().Frame().Saved;
        return 1;
      });
      // The professional form opens row 2, the individual, and the institutional form row 1; the
      // table and row read below must follow the same choice.
      if (professional)
        ShowProvider1500(2, true);
      else
        ShowProviderUB92(1, true);
      EXPECT_TRUE(saved);
      const char* table = professional ? "BSPROV" : "BCPROV";
      const long row = professional ? 2 : 1;
      EXPECT_EQ(common::Trim(FieldOfRow(table, row, "P_ZIP")), k.stored);
      EXPECT_EQ(common::Trim(FieldOfRow(table, row, "P_PYZIP")), k.stored);
    }
  }
}

// Two windows open in turn within the one AddProviderUB92 call: first the prompt, then the update
// form filled according to the prompt. Both hooks therefore have to be set before it.
TEST_F(ProviderFormsGui, TheNewProviderPromptCopiesAndAssociates) {
  SetProviderDialogExec([&](QDialog& d) {
    auto* prompt = dynamic_cast<TfrmProvSave*>(&d);
    EXPECT_NE(prompt, nullptr);
    // A fatal assertion cannot be used in a lambda that returns a value, so a wrong dialog type is
    // reported above and the callback leaves before the null pointer is used.
    if (!prompt) return 0;
    EXPECT_FALSE(prompt->chkAssociateProviders->isEnabled());
    prompt->rbCopyProvider->setChecked(true);
    // Associating makes sense for a copy alone, so the box becomes available once the copy choice
    // is checked.
    EXPECT_TRUE(prompt->chkAssociateProviders->isEnabled());
    prompt->chkAssociateProviders->setChecked(true);
    SaveShot(*prompt, "provider_prompt.png");
    return static_cast<int>(QDialog::Accepted);
  });
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
    auto& form = static_cast<TfrmProvUpdate&>(w);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.Edit("ProvName")->text(), "MERCY GENERAL HOSPITAL");
    // The copy brings the name along but leaves the LOB blank for the user to fill in.
    EXPECT_EQ(form.Edit("ProvLOB")->text(), "");
    // Lists both stored rows, MCA and COM, since the new record shares their provider sequence and
    // is not itself stored yet.
    EXPECT_EQ(form.ProviderAssnGrid->rowCount(), 2);
    form.Edit("ProvLOB")->setText("BCA");
    form.BtnSaveClick();
    return 1;
  });
  const std::int32_t saved = AddProviderUB92(1);
  // The table held two rows, so the copy is row 3. It keeps P_PROVSEQ 1 because it was associated,
  // and takes the next record sequence, 3, after the counter's 2.
  EXPECT_EQ(saved, 3);
  EXPECT_EQ(common::Trim(FieldOfRow("BCPROV", 3, "P_PROVSEQ")), "1");
  EXPECT_EQ(common::Trim(FieldOfRow("BCPROV", 3, "P_RECSEQ")), "3");
}

// A new provider, started blank from the prompt and saved, carries the day
// of its save as both its add and its change date, on both forms.
TEST_F(ProviderFormsGui, ANewProviderIsSavedWithTodayAsItsChangeDate) {
  // The whole part is the day and 0.4 the time, 09:36. The stored dates must keep the day alone,
  // 20260314, whenever the test is really run.
  platform::delphi::ScopedFixedClock clock{platform::delphi::EncodeDate(2026, 3, 14) + 0.4};
  for (const bool professional : {false, true}) {
    SCOPED_TRACE(professional ? "1500" : "UB-92");
    SetProviderDialogExec([](QDialog& d) {
      // The new provider choice is already checked when the prompt opens, so accepting it
      // untouched starts a blank form.
      EXPECT_TRUE(static_cast<TfrmProvSave&>(d).rbNewProvider->isChecked());
      return static_cast<int>(QDialog::Accepted);
    });
    bool saved = false;
    frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
      auto& form = static_cast<TfrmProvUpdate&>(w);
      form.show();
      QApplication::processEvents();
      QTest::keyClicks(form.Edit(professional ? "ProvLastName" : "ProvName"), "HARBOR CLINIC");
      // PRAIRIE is the label of the group row from SetUp, so the new professional provider refers
      // to a group that exists.
      if (professional) QTest::keyClicks(form.Edit("ProvGroupNo"), "PRAIRIE");
      QTest::keyClicks(form.Edit("ProvLOB"), "MCB");
      // A refused save fails here with its findings rather than waiting on the list.
      form.Provider().Frame().ShowErrorList = [](const edits::TEditValidationList& list) {
        ADD_FAILURE() << edits::EditErrorStoreText(list, true);
        return -1;
      };
      form.BtnSaveClick();
      saved = form.Provider().Frame().Saved;
      return 1;
    });
    const std::int32_t row = professional ? AddProvider1500(1) : AddProviderUB92(1);
    EXPECT_TRUE(saved);
    // Ends the test when no row was added, because the reads below need a real row number.
    ASSERT_GT(row, 0);
    const char* table = professional ? "BSPROV" : "BCPROV";
    EXPECT_EQ(FieldOfRow(table, row, "P_ADD_DT"), "20260314");
    EXPECT_EQ(FieldOfRow(table, row, "P_CHG_DT"), "20260314");
  }
}

TEST_F(ProviderFormsGui, TheProfessionalFormOfAStoredGroupLocksItsType) {
  bool ran = false;
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
    ran = true;
    auto& form = static_cast<TfrmProvUpdate&>(w);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), "Professional Provider Information");
    EXPECT_TRUE(form.rbProvTypeGroup->isChecked());
    // The type stays checked but cannot be changed: row 2 is a member of this group and would be
    // left without one.
    EXPECT_FALSE(form.rbProvTypeGroup->isEnabled());
    EXPECT_FALSE(form.rbProvTypeSolo->isEnabled());
    EXPECT_EQ(form.lblOrganization->text(), "Group Name");
    EXPECT_FALSE(form.Edit("ProvLastName")->isEnabled());
    // A locked type cannot take the focus: the group's name edit does.
    EXPECT_EQ(QApplication::focusWidget(), form.Edit("ProvOrgName"));
    // A group does not render services itself, so that role is off, while its label number remains
    // open to editing.
    EXPECT_FALSE(form.lblRoleRendering->isEnabled());
    EXPECT_TRUE(form.lblGroupNo->isEnabled());
    ShootPages(form, "provider_1500");
    // Nothing was edited, so no question about unsaved changes is expected and no answer is
    // queued.
    return 0;
  });
  ShowProvider1500(1, true);
  EXPECT_TRUE(ran);
}

// Row 2 has a provider sequence of its own, so no associated record holds it to its type.
TEST_F(ProviderFormsGui, AnUnassociatedIndividualMayTurnSoloButNotGroup) {
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
    auto& form = static_cast<TfrmProvUpdate&>(w);
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(form.rbProvTypeIndividual->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), form.rbProvTypeIndividual);  // the checked type takes the focus
    EXPECT_FALSE(form.rbProvTypeGroup->isEnabled());
    EXPECT_TRUE(form.rbProvTypeSolo->isEnabled());
    EXPECT_TRUE(form.lblGroupNo->isEnabled());
    EXPECT_TRUE(form.lblRoleRendering->isEnabled());
    // A real click rather than setChecked, because setChecked does not emit the clicked signal.
    form.rbProvTypeSolo->click();
    EXPECT_EQ(form.Provider().Type(), "S");
    EXPECT_EQ(form.lblTaxonomy->text(), "Taxonomy/Type");
    EXPECT_FALSE(form.Edit("ProvGroupNo")->isEnabled());
    EXPECT_FALSE(form.lblGroupNo->isEnabled());  // a label goes grey with its edit
    EXPECT_TRUE(form.lblRoleRendering->isEnabled());
    // The type change is unsaved, so closing asks whether to abandon it. The answer has to be
    // queued before the callback returns.
    ui.answerNext(ModalResult::yes);
    return 0;
  });
  ShowProvider1500(2, true);
}

TEST_F(ProviderFormsGui, LookupsThatNeedALobWarnWithoutOpeningADialog) {
  SetProviderDialogExec([](QDialog&) {
    ADD_FAILURE() << "no dialog opens without a LOB";
    return 0;
  });
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
    auto& form = static_cast<TfrmProvUpdate&>(w);
    form.show();
    QApplication::processEvents();
    // Row 2 is stored with LOB MCB, so it has to be emptied before the lookups can meet a missing
    // one. This also leaves an unsaved change, answered for below.
    form.Edit("ProvLOB")->setText("");
    form.RunLookup(5, form.Edit("ProvPayer"));
    form.RunLookup(62, form.Edit("ProvGroupNo"));
    // Page Down moves to the next page.
    form.ChangePage(1);
    EXPECT_EQ(form.PageControl1->currentWidget(), form.tabExtended);
    ui.answerNext(ModalResult::yes);
    return 0;
  });
  ShowProvider1500(2, true);
  // Messages are recorded while the form is open, so they can be checked after it has closed.
  EXPECT_TRUE(Shown("The LOB field must be specified before performing Payer ID lookups."));
  EXPECT_TRUE(Shown("The LOB field must be specified before performing Group Label lookups."));
}

TEST_F(ProviderFormsGui, TheSelectionListInSelectAndReviewMode) {
  // One callback serves both openings of the list, and this count tells the select round from the
  // review round.
  int shown = 0;
  SetProviderDialogExec([&](QDialog& d) {
    auto& list = static_cast<TfrmProviderSelect&>(d);
    ++shown;
    if (shown == 1) {
      EXPECT_EQ(list.windowTitle(), "Provider/Group Selection");
      // A child reports itself visible only once its window is shown, so a list that is still
      // hidden is accepted here. The firm check follows SaveShot, which shows the list.
      EXPECT_TRUE(list.BtnSelect->isVisible() || !list.isVisible());
      SaveShot(list, "provider_select.png");
      EXPECT_TRUE(list.BtnSelect->isVisible());
      EXPECT_TRUE(list.PanelSortType->isVisible());
      EXPECT_FALSE(list.PanelNewBtn->isVisible());
      return static_cast<int>(QDialog::Accepted);
    }
    SaveShot(list, "provider_review.png");
    EXPECT_EQ(list.windowTitle(), "Provider/Group Review");
    EXPECT_FALSE(list.BtnSelect->isVisible());
    EXPECT_EQ(list.BtnCancel->text(), "&Close");
    return static_cast<int>(QDialog::Accepted);
  });
  // The type G and LOB MCB leave row 1 as the sole candidate, since row 2 is of type I. Accepting
  // without moving the selection therefore yields its label, PRAIRIE.
  TProvider1500SelectionOptions o;
  o.ReturnKind = 4;
  o.ShowSortPanel = true;
  o.SelectMode = true;
  o.ProviderType = "G";
  o.LOB = "MCB";
  EXPECT_EQ(PickedText(PickProvider1500(o)), "PRAIRIE");
  o.SelectMode = false;
  EXPECT_EQ(PickedText(PickProvider1500(o)), "");  // review returns the preset
  EXPECT_EQ(shown, 2);
}

TEST_F(ProviderFormsGui, TheDeleteConfirmationChecksUsage) {
  // Claim 1 is at location CL, and its payer row points to provider record 1 through CP_PROVREC.
  // The two rows join on the claim number, so the usage check has exactly one claim to count.
  AddRow("BCCLAIM", {{"CLAIM", "1"}, {"LOCATION", "CL"}});
  AddRow("BCCPAYER", {{"CP_CLAIM", "1"}, {"CP_PROVREC", "1"}});
  TfrmProvDeleteConfirm dialog(1, true);
  // Points the check at the test's own engine and data directory; it must be set before the check
  // is started.
  dialog.Services = [this] {
    ProviderUsageCheckServices s;
    s.Engine = engine.Handle();
    s.DataDir = data;
    return s;
  };
  EXPECT_EQ(dialog.windowTitle(), "Provider Deletion Confirmation");
  EXPECT_NE(dialog.lblDelete[4]->text().indexOf("'Include In Lookups?'"), -1);
  SaveShot(dialog, "provider_delete_confirm.png");
  dialog.BtnCheckUsageClick();
  // The check has finished by the time the click handler returns, so its result can be read at
  // once. Usage informs without forbidding: OK is enabled although a claim was found.
  EXPECT_FALSE(dialog.Checking());
  EXPECT_TRUE(dialog.BtnOK->isEnabled());
  EXPECT_TRUE(Shown("  Pre-transmit (CL) claims:  1"));
  // This dialog is never shown, as its texts are already set on construction. The second argument
  // chooses between the institutional and the professional wording.
  TfrmProvDeleteConfirm professional(1, false);
  EXPECT_NE(professional.lblDelete[4]->text().indexOf("'Provider Roles'"), -1);
  SetProviderDialogExec([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
  EXPECT_TRUE(ConfirmProviderDelete(1, false));
}

// The opening call is passed as a function, so the helper decides when the window opens. P_CITY
// exists in both tables and serves as the field to watch.
TEST_F(ProviderFormsGui, EveryWayOutClosesBothWindows) {
  parties::testing::ExpectEveryWayOutCloses(ui, "P_CITY", [] { ShowProviderUB92(1, true); });
  parties::testing::ExpectEveryWayOutCloses(ui, "P_CITY", [] { ShowProvider1500(2, true); });
}

// The professional form in the table check of typed fields: its signature
// date through Save and through the copy of the new provider prompt.
class ProfessionalProviderForm : public reference::testing::TypedForm {
 public:
  explicit ProfessionalProviderForm(platform::RecordingInteraction& ui) : ui_(ui) {}
  std::string Table() const override { return "BSPROV"; }
  void Edit(std::int32_t recNo, const std::function<void(Session&)>& work) override {
    frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
      auto& form = static_cast<TfrmProvUpdate&>(w);
      form.show();
      QApplication::processEvents();
      Session s;
      s.Controls = {{"P_SIGDATE", form.Edit("ProvSignatureDate")}};
      // Save is offered once something changed: the contact, as a user might.
      s.Accept = [&form] {
        // A form already being edited is saved as it stands. Otherwise the contact switches
        // between A and B, so the new text always differs from the current one.
        if (!form.Provider().Frame().Editing()) {
          dbaccess::TCBEdit* contact = form.Edit("ProvContact");
          contact->setText(contact->text() == "A" ? "B" : "A");
        }
        form.BtnSaveClick();
      };
      s.Accepted = [&form] { return form.Provider().Frame().Saved; };
      work(s);
      // Queued only when changes are still pending; after a successful save no question comes, and
      // a leftover answer would go to some later one.
      if (form.Provider().Frame().Editing()) ui_.answerNext(ModalResult::yes);  // abandon the changes
      return 0;
    });
    ShowProvider1500(recNo, true);
  }
  // Chains the prompt and the form as in the new provider test, but without associating. The form
  // is saved just as the copy filled it, so the new row shows what copying does to the typed
  // field.
  std::int32_t Copy(std::int32_t recNo) override {
    SetProviderDialogExec([](QDialog& d) {
      static_cast<TfrmProvSave&>(d).rbCopyProvider->setChecked(true);
      return static_cast<int>(QDialog::Accepted);
    });
    frame::UpdateFormWindow::SetExec([](frame::UpdateFormWindow& w) {
      auto& form = static_cast<TfrmProvUpdate&>(w);
      form.show();
      QApplication::processEvents();
      form.BtnSaveClick();
      return 1;
    });
    return AddProvider1500(recNo);  // the prompt's copy of the row the add starts from
  }

 private:
  platform::RecordingInteraction& ui_;
};

TEST_F(ProviderFormsGui, TypedFieldsOfTheProfessionalForm) {
  // A solo provider has no group label or reference, which keeps group upkeep out of a check that
  // is about typed fields.
  const std::int32_t solo = AddProvider("BSPROV", {{"P_RECSEQ", "3"}, {"P_PROVSEQ", "3"}, {"P_TYPE", "S"},
                                                   {"P_LNAME", "JONES"}, {"P_G_LNAME", "JONES"}, {"P_ID_LOB", "MCB"}});
  // Both counters are raised to 3, the sequences of the row just added, so that a copy gets fresh
  // numbers.
  SetCounter("ID_4", "3");
  SetCounter("ID_5", "3");
  ProfessionalProviderForm form(ui);
  reference::testing::CheckTypedFields(form, solo, ui);
}

// The institutional form binds no date, number or logical: its record
// numbers are the form's own. One bound later joins the check here.
TEST_F(ProviderFormsGui, TheInstitutionalFormBindsNoTypedField) {
  parties::testing::TypedUpdateForm form(ui, "BCPROV", "P_CITY", [](std::int32_t recNo) { ShowProviderUB92(recNo, true); });
  // Declares that no bound control is expected, so the check covers this form without a list of
  // controls.
  reference::testing::CheckTypedFields(form, 1, ui, reference::testing::Binds::None);
}

}  // namespace
}  // namespace reference::parties::providers
