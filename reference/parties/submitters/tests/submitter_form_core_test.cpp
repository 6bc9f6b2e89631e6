// The submitter form's rules over a real SUBMIT table and the edit engine:
// new rows and copies, the read-only edits of each kind of row, the
// version and LOB exits, the LOB-and-payer checks, the pages an error or
// the key chord reveals, the lock refused at the add, and the
// separate-prepare lists after a save.
#include "reference/parties/submitters/submitter_form_core.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/site_credentials.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "edits/edit_engine_services.h"
#include "reference/parties/frame/tests/party_form_fixture.h"

namespace reference::parties::submitters {
namespace {

using platform::ModalResult;

// Runs each test on a form over the shared SUBMIT table. Tests address rows by record number,
// which follows the order of the AddSubmitterRow calls: the first row added is 1, the second 2.
class SubmitterFormTest : public testing::PartyFormDatabase {
 protected:
  // The table must exist before the shared handle is opened on it. The table pointer is borrowed
  // from that handle and is valid only until TearDown closes it.
  void SetUp() override {
    PartyFormDatabase::SetUp();
    CreateTables({"Submitters"});
    ASSERT_TRUE(edits::OpenEditEngine(""));
    ASSERT_TRUE(core::OpenSharedTable(core::kSharedSubmit));
    table = core::SharedTable(core::kSharedSubmit);
    table->SetTag("BY_TYLOBPY");
  }
  // The form works on the shared table by reference, so it is released and destroyed before the
  // table closes.
  void TearDown() override {
    if (form) form->Release();
    form.reset();
    core::CloseSharedTable(core::kSharedSubmit);
    edits::CloseEditEngine();
    PartyFormDatabase::TearDown();
  }

  // The fixed values fill fields that a copy has to blank, such as S_SBRKLOB and S_FILESEQ. An
  // empty field in a copy therefore proves that it was cleared and not that the source was empty.
  void AddSubmitterRow(const char* type, const char* lob, const char* payer, const char* name = "BILLING CO",
                       const char* inter = "", const char* serial = "") {
    AddRow("SUBMIT", {{"S_TYPE", type}, {"S_LOB", lob}, {"S_PAYID", payer}, {"S_NAME", name}, {"S_INTER", inter},
                      {"S_SERIAL", serial}, {"S_ANSIVER", "005010A2"}, {"S_SBRKLOB", "Y"}, {"S_DELELMNT", "|"},
                      {"S_SEPPREP", "Y"}, {"S_FILESEQ", "3"}, {"S_AUTHINF", "SECRET1"}});
  }

  // Releases the previous form before building the next on the same table. The new form is not
  // opened yet, which lets a test set hooks such as LockRow before Add runs.
  SubmitterFormCore& Make(bool institutional) {
    if (form) form->Release();
    form = std::make_unique<SubmitterFormCore>(*table, core::core(), institutional);
    return *form;
  }
  // A failed ASSERT in this helper ends only the helper, not the calling test, but the test is
  // still marked as failed.
  void Show(std::int32_t recNo, bool institutional = true, bool canUpdate = true) {
    ASSERT_TRUE(Make(institutional).Open(recNo, canUpdate));
    form->Activate();
  }
  void Add(std::int32_t copyFrom, bool institutional = true) {
    ASSERT_TRUE(Make(institutional).Add(copyFrom));
    form->Activate();
  }
  // Reports a changed text without leaving the field. Tests of the exit rules therefore call
  // AnsiVersionExit or LobExit themselves.
  void Type(const char* field, const std::string& text) { form->Frame().FieldChanged(form->Field(field), text); }
  bool ReadOnly(const char* field) { return form->ReadOnly(form->Field(field)); }

  dbaccess::TCBTable* table = nullptr;
  std::unique_ptr<SubmitterFormCore> form;
};

// Saves one new row of each kind and reads it back from the table, so the defaults are checked as
// stored and not just as shown.
TEST_F(SubmitterFormTest, NewRowsCarryTheDefaultsOfTheirKind) {
  struct Case {
    bool institutional;
    const char *type, *ansiver, *ansivdn;
  };
  for (const Case& c : {Case{true, "U", "005010A2", ""}, Case{false, "1", "005010A1", "005010A2"}}) {
    Add(0, c.institutional);
    // Add has already appended the row, so its number is known before the save, and AddResult must
    // report the same one.
    const std::int32_t row = form->Frame().RecNo();
    // One key field has to be filled, since a row with both LOB and payer blank is refused.
    Type("S_LOB", "MCA");
    ASSERT_TRUE(form->Frame().Save(false).Saved);
    EXPECT_EQ(form->Frame().AddResult(), row);
    const std::pair<const char*, const char*> expected[] = {
        {"S_TYPE", c.type},          {"S_SUBERRS", "N"},      {"S_TESTPROD", "P"},      {"S_OUTPUT", "A"},
        {"S_ANSIVER", c.ansiver},    {"S_ANSIVDN", c.ansivdn}, {"S_ANSIV270", "005010A1"}, {"S_ANSIV276", "005010"},
        {"S_SERIAL", ""},            {"S_FILESEQ", ""},       {"S_DELELMNT", ""},        {"S_SBRKLOB", ""}};
    for (const auto& [field, value] : expected) EXPECT_EQ(FieldOfRow("SUBMIT", row, field), value) << field;
    EXPECT_NE(FieldOfRow("SUBMIT", row, "S_ADD_DT"), "");
  }
}

// Takes one copy through three saves. Blank LOB and payer are refused as missing, COM with a blank
// payer collides with row 2, and COM with 62308 is unique and saved.
TEST_F(SubmitterFormTest, ACopyIsBlankedAndRefusedUntilItsKeyIsUnique) {
  AddSubmitterRow("U", "MCA", "04412", "NOVITAS DESK", "00450", "000123");
  AddSubmitterRow("U", "COM", "", "OTHER", "", "");
  Add(1);
  const std::int32_t row = form->Frame().RecNo();
  EXPECT_EQ(form->Frame().Text("S_NAME"), "NOVITAS DESK");
  for (const char* f : {"S_LOB", "S_PAYID", "S_INTER", "S_SERIAL", "S_FILESEQ", "S_SBRKLOB", "S_DELELMNT", "S_SEPPREP"})
    EXPECT_EQ(form->Frame().Text(f), "") << f;
  EXPECT_EQ(form->Frame().Text("S_ANSIVER"), "005010A2");
  EXPECT_EQ(form->Frame().Text("S_AUTHINF"), "SECRET1");  // an older release's clear value reads

  frame::SaveOutcome out = form->Frame().Save(false);
  ASSERT_TRUE(out.Refused);
  EXPECT_NE(out.Messages.find("LOB And/Or Payer ID Required"), std::string::npos);
  EXPECT_FALSE(form->Frame().SaveWithErrorsVisible());  // fatal: Save With Errors cannot help

  Type("S_LOB", "COM");
  // Passing true does not get past the duplicate check either.
  out = form->Frame().Save(true);
  ASSERT_TRUE(out.Refused);
  EXPECT_NE(out.Messages.find("Duplicate LOB / Payer ID Combination"), std::string::npos);

  Type("S_PAYID", "62308");
  ASSERT_TRUE(form->Frame().Save(false).Saved);
  EXPECT_EQ(FieldOfRow("SUBMIT", row, "S_LOB"), "COM");
  // The blanked numbers must stay blank in the stored row too, not return from the source.
  EXPECT_EQ(FieldOfRow("SUBMIT", row, "S_INTER"), "");
}

// The passwords are stored protected under the site key and shown in clear;
// a clear value of an older release reads, and is protected at the next
// save; one the key cannot open shows blank and stays as it was.
TEST_F(SubmitterFormTest, PasswordsAreStoredProtectedAndShownAsTyped) {
  // Written straight to the table in clear, bypassing the form, to act as a row from an older
  // release.
  AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_LOB", "MCA"}, {"S_AUTHINF", "SECRET1"}, {"S_SECINFO", "SEC2"},
                    {"S_PASSWD", "PW8"}, {"S_ANSIVER", "005010A2"}});
  Show(1);
  EXPECT_EQ(form->Frame().Text("S_AUTHINF"), "SECRET1");
  EXPECT_EQ(form->Frame().Text("S_SECINFO"), "SEC2");
  // Only this field is changed, yet the save below must protect all three, including the untouched
  // S_AUTHINF and S_PASSWD.
  Type("S_SECINFO", "NEWSEC");
  ASSERT_TRUE(form->Frame().Save(false).Saved);
  const common::SiteCredentials site(server);
  const std::pair<const char*, const char*> expected[] = {
      {"S_AUTHINF", "SECRET1"}, {"S_SECINFO", "NEWSEC"}, {"S_PASSWD", "PW8"}};
  std::map<std::string, std::string> stored;
  for (const auto& [field, plain] : expected) {
    // The stored text is kept so that it can be compared unchanged after the key has been
    // replaced.
    stored[field] = FieldOfRow("SUBMIT", 1, field);
    EXPECT_TRUE(common::IsProtectedCredential(stored[field])) << field;
    EXPECT_NE(stored[field], plain) << field;
    EXPECT_EQ(site.Reveal(stored[field]), plain) << field;
  }
  Show(1);
  EXPECT_EQ(form->Frame().Text("S_AUTHINF"), "SECRET1");
  EXPECT_EQ(form->Frame().Text("S_SECINFO"), "NEWSEC");
  form->Release();
  form.reset();

  // Another site's key: nothing readable, nothing lost.
  std::filesystem::remove(site.KeyPath());
  common::EnsureSiteKey(server);
  // Drops earlier messages, so the single text counted below belongs to this Show. Three fields
  // are unreadable, but the user is told once.
  ui.clear();
  Show(1);
  EXPECT_EQ(form->Frame().Text("S_AUTHINF"), "");
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_NE(ui.texts()[0].find("type them again"), std::string::npos) << ui.texts()[0];
  // Typing over one unreadable field must not write the blanks shown for the other two: their
  // stored text has to equal what was saved under the old key.
  Type("S_SECINFO", "TYPED");
  ASSERT_TRUE(form->Frame().Save(false).Saved);
  EXPECT_EQ(FieldOfRow("SUBMIT", 1, "S_AUTHINF"), stored["S_AUTHINF"]);
  EXPECT_EQ(FieldOfRow("SUBMIT", 1, "S_PASSWD"), stored["S_PASSWD"]);
  // A fresh SiteCredentials is needed because the one above was built before the key changed.
  EXPECT_EQ(common::SiteCredentials(server).Reveal(FieldOfRow("SUBMIT", 1, "S_SECINFO")), "TYPED");
}

// Covers both ways an appended row can fail to become a record: the user cancels, or its lock is
// refused. In each case the count must return to the two rows added here.
TEST_F(SubmitterFormTest, ACancelledCopyAndARefusedLockLeaveNoRow) {
  AddSubmitterRow("U", "", "");
  AddSubmitterRow("U", "MCA", "04412");
  Add(2);
  // Scripts the answer to the question that Cancel asks; it must be set before the call.
  ui.answerNext(ModalResult::yes);
  ASSERT_TRUE(form->Frame().Cancel());
  EXPECT_EQ(ValidRows("SUBMIT", "BY_TYLOBPY"), 2);

  // The lock of the appended row is refused: no second default row is left behind.
  Make(true).Frame().LockRow = [] { return false; };
  EXPECT_FALSE(form->Add(2));
  EXPECT_EQ(ValidRows("SUBMIT", "BY_TYLOBPY"), 2);
  EXPECT_EQ(form->Frame().AddResult(), 0);
}

// Row 1 has neither LOB nor payer and is the default row; row 2 has a LOB. The fields locked on
// one are open on the other, except S_NAME, which is open on the default row as an ordinary field.
TEST_F(SubmitterFormTest, DefaultAndLobRowsLockTheirOwnEdits) {
  AddSubmitterRow("U", "", "");
  AddSubmitterRow("U", "MCA", "");
  Show(1);
  for (const char* f : {"S_LOB", "S_PAYID", "S_SEPPREP"}) EXPECT_TRUE(ReadOnly(f)) << f;
  for (const char* f : {"S_SERIAL", "S_FILESEQ", "S_NAME"}) EXPECT_FALSE(ReadOnly(f)) << f;
  EXPECT_EQ(form->Frame().Fields[static_cast<std::size_t>(form->Field("S_LOB"))].Color, frame::clBtnFace);
  Show(2);
  for (const char* f : {"S_LOB", "S_PAYID", "S_SEPPREP"}) EXPECT_FALSE(ReadOnly(f)) << f;
  for (const char* f : {"S_SERIAL", "S_FILESEQ"}) EXPECT_TRUE(ReadOnly(f)) << f;

  // CanUpdate False is read-only even with right 17.
  Show(2, true, false);
  EXPECT_TRUE(ReadOnly("S_NAME"));
  EXPECT_FALSE(form->Frame().UpdateAllowed());
  // The change must be ignored altogether: the form does not even enter the editing state.
  Type("S_NAME", "CHANGED");
  EXPECT_FALSE(form->Frame().Editing());
}

TEST_F(SubmitterFormTest, VersionAndLobExits) {
  struct Case {
    const char *typed, *shown;
  };
  // Four leading digits with an optional short suffix gain two zeros, so 4010 becomes 004010. Text
  // of three digits, text that already starts with zeros, and the eight digits 50101234 stay as
  // typed.
  const Case cases[] = {{"4010", "004010"}, {"5010A1", "005010A1"}, {"00401", "00401"},
                        {"401", "401"},     {"50101234", "50101234"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(AnsiVersionText(c.typed), c.shown) << c.typed;

  AddSubmitterRow("U", "MCA", "");
  Show(1);
  Type("S_ANSIV270", "4010");
  form->AnsiVersionExit(form->Field("S_ANSIV270"));
  EXPECT_EQ(form->Frame().Text("S_ANSIV270"), "004010");
  // On exit BCA is cut to BC. The same text is typed again below with InhibitBluesTruncation set,
  // and then it stays whole.
  Type("S_LOB", "BCA");
  form->LobExit();
  EXPECT_EQ(form->Frame().Text("S_LOB"), "BC");
  form->Settings.InhibitBluesTruncation = true;
  Type("S_LOB", "BCA");
  form->LobExit();
  EXPECT_EQ(form->Frame().Text("S_LOB"), "BCA");
}

// Rows 1 and 2 share a key, yet row 1 can be renamed because its key is not touched. Row 3 is
// refused once its payer changes from 62308 to 04412, which gives it that same key.
TEST_F(SubmitterFormTest, TheDuplicateCheckRunsOnlyForAChangedKey) {
  // Two rows with one key (from before the check existed).
  AddSubmitterRow("U", "MCA", "04412");
  AddSubmitterRow("U", "MCA", "04412");
  AddSubmitterRow("U", "MCA", "62308");
  Show(1);
  Type("S_NAME", "RENAMED");
  EXPECT_TRUE(form->Frame().Save(false).Saved);
  Show(3);
  Type("S_PAYID", "04412");
  const frame::SaveOutcome out = form->Frame().Save(false);
  EXPECT_TRUE(out.Refused);
  EXPECT_NE(out.Messages.find("Duplicate LOB / Payer ID Combination"), std::string::npos);
}

TEST_F(SubmitterFormTest, AnErrorOnAHiddenAdvancedPageRevealsItAndTheChordTheRest) {
  AddRule({.file = "SUBMIT", .field = "S_GSSBRK", .name = "GSB", .edit = "S_GSSBRK<>'X'", .message = "no X"});
  // The engine was opened in SetUp before this rule existed, so it is reopened to take the rule
  // in.
  edits::CloseEditEngine();
  ASSERT_TRUE(edits::OpenEditEngine(""));
  AddSubmitterRow("1", "MCB", "");
  Show(1, false);
  EXPECT_FALSE(form->PageShown(SubmitterPage::Advanced1));
  Type("S_GSSBRK", "X");
  const int gs = form->Field("S_GSSBRK");
  // Plays the user picking an error from the list: it returns the index of the S_GSSBRK entry, or
  // -1 if there is none. Save then hands the matching field back as FocusField.
  form->Frame().ShowErrorList = [&](const edits::TEditValidationList& list) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (form->Frame().IndexOf(list[i].Control) == gs) return static_cast<int>(i);
    return -1;
  };
  const frame::SaveOutcome out = form->Frame().Save(false);
  ASSERT_TRUE(out.Refused);
  ASSERT_EQ(out.FocusField, gs);
  // Reveals just the page that holds the field, so Advanced1 must stay hidden.
  form->RevealPageOf(out.FocusField);
  EXPECT_TRUE(form->PageShown(SubmitterPage::Advanced2));  // professional "Advanced (2)"
  EXPECT_FALSE(form->PageShown(SubmitterPage::Advanced1));
  // The weight orders the error list: professional Advanced (2) plus the tab order.
  EXPECT_EQ(form->Frame().ErrorListPosition(form->Frame().Fields[static_cast<std::size_t>(gs)]) / 100000, 38);

  // Returns true when it brought up further pages. The second call at the end finds nothing left
  // to show and returns false. Page 7 stays hidden for this professional row.
  EXPECT_TRUE(form->RevealAdvanced());
  for (int n = 1; n <= 6; ++n) EXPECT_TRUE(form->PageShown(AdvancedPage(n))) << n;
  EXPECT_FALSE(form->PageShown(AdvancedPage(7)));
  EXPECT_FALSE(form->RevealAdvanced());
}

// The settings are changed before Show, so the form is built with them. Row 2 is used because
// S_SEPPREP is read-only on the default row.
TEST_F(SubmitterFormTest, SettingsHidePagesAndASaveRebuildsTheSeparatePrepareLists) {
  core::core().settings.AllowSubmitterForceSeparatePrepare = true;
  core::core().settings.EnableAnsi276ClaimStatusSupport = false;
  AddSubmitterRow("U", "", "");
  AddSubmitterRow("U", "MCA", "");
  Show(2);
  EXPECT_FALSE(form->PageShown(SubmitterPage::AnsiInfo3));
  EXPECT_FALSE(form->PageShown(SubmitterPage::AnsiInfo4));
  EXPECT_TRUE(form->ControlShown(form->Field("S_SEPPREP")));
  EXPECT_FALSE(form->ControlShown(form->Field("S_SPLT837")));
  Type("S_SEPPREP", "Y");
  ASSERT_TRUE(form->Frame().Save(false).Saved);
  form->Release();
  form.reset();
  // MCA must appear in the institutional list alone, since the saved row has type U; the
  // professional list stays empty.
  EXPECT_NE(core::globalLists().UB92SeparatePrepareSubmitterList.find("MCA"), std::string::npos);
  EXPECT_EQ(core::globalLists().P1500SeparatePrepareSubmitterList, "");
}

// The suffix tells the kinds apart: S_SUBERRS has an edit in both, so it links as (1) for
// institutional and (2) for professional. A field with an edit in one kind only, such as
// S_FILESEQ, keeps its plain name.
TEST_F(SubmitterFormTest, LinkedFieldsCarryTheKindWhereBothKindsHaveAnEdit) {
  const auto linked = [](bool institutional, const char* field) {
    for (const SubmitterControl& c : ControlsOfKind(institutional))
      if (c.Field == field) return c.LinkedField;
    // Marks a field that has no edit in the kind asked for, as S_FILESEQ has none in the
    // professional one.
    return std::string("-");
  };
  EXPECT_EQ(linked(true, "S_SUBERRS"), "S_SUBERRS(1)");
  EXPECT_EQ(linked(false, "S_SUBERRS"), "S_SUBERRS(2)");
  EXPECT_EQ(linked(true, "S_FILESEQ"), "S_FILESEQ");
  EXPECT_EQ(linked(false, "S_FILESEQ"), "-");
  EXPECT_EQ(linked(true, "S_NAME"), "S_NAME");
  EXPECT_EQ(linked(false, "S_LOCAL3"), "S_LOCAL3(2)");
  EXPECT_EQ(linked(true, "S_T3NOMCA"), "S_T3NOMCA");
}

}  // namespace
}  // namespace reference::parties::submitters
