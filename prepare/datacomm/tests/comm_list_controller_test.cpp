// The set-up list over a real COMM table: default rows, the button rules,
// New, Copy, View/Update and Delete with their checks, locks and messages,
// and the host credentials as they are kept in the file.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/legacy_text.h"
#include "common/site_credentials.h"
#include "core/session_rights.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/ww_sets.h"
#include "prepare/datacomm/comm_list_controller.h"

namespace prepare::datacomm {
namespace {

// A scripted dialog for the controller. An opening takes the next step from the queue, which may
// edit the values and says whether OK was pressed.
class Dialog : public CommEditDialog {
 public:
  bool Execute(CommEditRequest& request) override {
    // Copied before the step edits the request, so shown holds what the controller offered and not
    // what was then typed.
    shown.push_back(request);
    // With no steps left the dialog is cancelled. This ends the reopening after a refused save,
    // which would otherwise go on without end.
    if (steps.empty()) return false;
    auto step = steps.front();
    steps.pop_front();
    return step(request);
  }
  std::deque<std::function<bool(CommEditRequest&)>> steps;
  std::vector<CommEditRequest> shown;
};

using Edit = std::function<void(CommDialogValues&)>;
// Without an edit this is a plain OK on the values as offered. The edits go straight into the
// request, which is how they get back to the controller.
std::function<bool(CommEditRequest&)> Ok(Edit edit = nullptr) {
  return [edit](CommEditRequest& r) {
    if (edit) edit(r.Values);
    return true;
  };
}

// Runs the controller against a real table, with the scripted dialog in front and separate tables
// to read the results back.
class CommList : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Data Communications Setup"});
    // One attempt is enough: the row locked in the test below stays locked, and more tries would
    // only cost time.
    core::core().settings.CheckRecordLockAttempts = 1;
    c->SessionRights[core::kRightUpdateReferenceFiles] = true;
    c->SessionUserID = "ADDER";
  }
  void TearDown() override {
    // The controller goes first, while the database it works on is still there.
    list.reset();
    MainDatabase::TearDown();
  }
  // An assignment frees the old controller only after the new one is built, so a test that opens
  // the list again resets it first.
  CommListController& Open() {
    list = std::make_unique<CommListController>(*c, dialog);
    list->OpenList();
    list->Activate();
    return *list;
  }
  // The listed rows of the type shown: LOB/payer/description.
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    // This is the controller's own data set, so the walk moves its current row.
    auto& ds = list->DataSet();
    for (ds.First(); !ds.Eof(); ds.Next())
      out.push_back(dbaccess::TrimBlanks(ds.FieldAsString("COMMLOB")) + "/" +
                    dbaccess::TrimBlanks(ds.FieldAsString("COMMPAYER")) + "/" +
                    dbaccess::TrimBlanks(ds.FieldAsString("COMMDESC")));
    // Leaves the list on the first row, the default one, which some tests rely on without calling
    // GoTo.
    ds.First();
    return out;
  }
  // Buttons and actions work on the row this stops at. FAIL leaves only this helper, so after a
  // miss the calling test still runs on.
  void GoTo(const std::string& lob) {
    auto& ds = list->DataSet();
    for (ds.First(); !ds.Eof(); ds.Next())
      if (dbaccess::TrimBlanks(ds.FieldAsString("COMMLOB")) == lob) return;
    FAIL() << "no row " << lob;
  }
  // A field of the row with this key, read through a table of its own.
  std::string Stored(const std::string& key, const char* field) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("COMM");
    t.Open();
    t.SetTag("BY_TYLOBPY");
    const std::string value = t.Seek(key) ? t.FieldAsString(field) : std::string("<none>");
    t.Close();
    return value;
  }
  // Counts both claim types, not just the one listed; with the default rows alone it gives 2.
  int Rows() {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("COMM");
    t.Open();
    const int n = t.RecCount();
    t.Close();
    return n;
  }
  std::string FileBytes() {
    // Binary mode keeps the bytes as they are on disk, so the search for plain credentials sees
    // the file unchanged.
    std::ifstream in(data + "COMM.DBF", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Credentials(CommDialogValues& v) {
    // Mixed case and punctuation, so that a change of case on the way to the file and back would
    // be noticed.
    v.HostID = "HostAlpha7";
    v.UserID = "clerk.user";
    v.Password = "Tr0ub4dor&3";
  }

  Dialog dialog;
  std::unique_ptr<CommListController> list;
};

// The default rows stand for no particular LOB or payer and carry blank keys, one for each claim
// type.
TEST_F(CommList, DefaultRowsAreAddedOnceAndCannotBeDeletedOrRekeyed) {
  Open();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"//DEFAULT INST DATA COMM SETUP"}));
  list->SetClaimType(kProfessionalType);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"//DEFAULT PROF DATA COMM SETUP"}));
  EXPECT_EQ(Stored(CommKey('1', "", ""), "COMMUSER"), "ADDER");
  EXPECT_NE(list->DataSet().FieldAsDate("COMMADDDT"), 0);
  list.reset();
  Open();
  // Opening again finds the two rows and adds none.
  EXPECT_EQ(Rows(), 2);

  const CommButtons b = list->Buttons();
  EXPECT_TRUE(b.New && b.Update && b.Copy);
  EXPECT_FALSE(b.Delete);
  // The answer is prepared so that a question, if one were asked, would be confirmed; the row must
  // survive even then.
  ui.answerNext(platform::ModalResult::ok);
  list->Delete();
  EXPECT_EQ(Rows(), 2);

  // A new key is forced into the request although it is marked read-only. The controller must
  // ignore it yet save the host file, which it stores in upper case: "inbox" becomes "INBOX".
  dialog.steps = {Ok([](CommDialogValues& v) {
    v.LOB = "MCA";
    v.PayerID = "00430";
    v.HostFile = "inbox";
  })};
  list->ViewUpdate();
  ASSERT_EQ(dialog.shown.size(), 1u);
  EXPECT_TRUE(dialog.shown[0].KeyReadOnly);
  EXPECT_EQ(Stored(CommKey('U', "", ""), "COMMHOSTFN"), "INBOX");
  EXPECT_EQ(Stored(CommKey('U', "MCA", "00430"), "COMMDESC"), "<none>");
}

// A copy starts without key and description, so the user has to give both.
TEST_F(CommList, CopyKeepsTheConnectionButNotTheDescriptionAndNeedsANewKey) {
  AddRow("COMM", {{"COMMTYPE", "U"}, {"COMMLOB", "MCA"}, {"COMMDESC", "MEDICARE A"}, {"COMMHOSTFN", "MCAIN"},
                  {"COMMHPHONE", "5550100"}, {"COMMLOCAL3", "THIRD"}});
  Open();
  GoTo("MCA");
  // The first OK uses the key of the copied row and is refused. The second changes only the LOB,
  // so "COPY" and the credentials reach the file only if the first input was kept.
  dialog.steps = {Ok([](CommDialogValues& v) {
                    Credentials(v);
                    v.LOB = "MCA";  // the copied row's own key
                    v.Desc = "COPY";
                  }),
                  Ok([](CommDialogValues& v) { v.LOB = "BCA"; })};
  ui.answerNext(platform::ModalResult::ok);
  list->Copy();
  ASSERT_EQ(dialog.shown.size(), 2u);
  // Taken after Copy has returned: a further opening could move the vector's elements and leave
  // the reference dangling.
  const CommDialogValues& first = dialog.shown[0].Values;
  EXPECT_EQ(first.Desc, "");
  EXPECT_EQ(first.LOB, "");
  EXPECT_EQ(first.HostFile, "MCAIN");
  EXPECT_EQ(first.HostPhoneNumber, "5550100");
  EXPECT_EQ(first.Local[2], "THIRD");
  // The duplicate is refused and the dialog comes back with what was typed.
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_NE(ui.texts().back().find("already exists"), std::string::npos);
  // For a new row the message points to 'View/Update', since the existing record can be changed
  // there.
  EXPECT_NE(ui.texts().back().find("'View/Update'"), std::string::npos);
  EXPECT_EQ(dialog.shown[1].Values.Desc, "COPY");
  EXPECT_EQ(dialog.shown[1].Values.Password, "Tr0ub4dor&3");
  EXPECT_EQ(Stored(CommKey('U', "BCA", ""), "COMMDESC"), "COPY");
  EXPECT_EQ(Stored(CommKey('U', "BCA", ""), "COMMLOCAL3"), "THIRD");
  EXPECT_EQ(Stored(CommKey('U', "BCA", ""), "COMMUSER"), "ADDER");
  // A copied row counts as added and not as changed, so it has a user but no change date.
  EXPECT_EQ(Stored(CommKey('U', "BCA", ""), "COMMCHGDT"), "");
}

// Changing the key moves the record. The first try lands on an existing key and must leave both
// rows alone; the second goes to a free one.
TEST_F(CommList, ChangingTheKeyToOneOnFileIsRefusedWithTheInputKept) {
  AddRow("COMM", {{"COMMTYPE", "U"}, {"COMMLOB", "MCA"}, {"COMMDESC", "MEDICARE A"}});
  AddRow("COMM", {{"COMMTYPE", "U"}, {"COMMLOB", "BCA"}, {"COMMDESC", "BLUE CROSS"}});
  Open();
  GoTo("MCA");
  dialog.steps = {Ok([](CommDialogValues& v) {
                    v.LOB = "BCA";
                    v.Desc = "TYPED";
                  }),
                  Ok([](CommDialogValues& v) { v.LOB = "COM"; })};
  list->ViewUpdate();
  ASSERT_EQ(dialog.shown.size(), 2u);
  // The user is already in View/Update, so this message does not send them there.
  EXPECT_EQ(ui.texts().back().find("'View/Update'"), std::string::npos);
  EXPECT_EQ(dialog.shown[1].Values.Desc, "TYPED");
  EXPECT_EQ(Stored(CommKey('U', "COM", ""), "COMMDESC"), "TYPED");
  EXPECT_EQ(Stored(CommKey('U', "BCA", ""), "COMMDESC"), "BLUE CROSS");
  // The old key is gone: the row was rekeyed, not copied.
  EXPECT_EQ(Stored(CommKey('U', "MCA", ""), "COMMDESC"), "<none>");
  EXPECT_NE(Stored(CommKey('U', "COM", ""), "COMMCHGDT"), "");
}

// The right is checked again when the action runs, not only for the buttons: both calls below go
// past them.
TEST_F(CommList, WithoutTheUpdateRightOnlyViewAndClose) {
  AddRow("COMM", {{"COMMTYPE", "U"}, {"COMMLOB", "MCA"}, {"COMMDESC", "MEDICARE A"}});
  c->SessionRights[core::kRightUpdateReferenceFiles] = false;
  Open();
  GoTo("MCA");
  const CommButtons b = list->Buttons();
  EXPECT_FALSE(b.New || b.Copy || b.Delete);
  EXPECT_TRUE(b.Update);
  EXPECT_EQ(b.UpdateCaption, "&View");
  // The dialog says OK with a changed description, which a read-only request must not save.
  dialog.steps = {Ok([](CommDialogValues& v) { v.Desc = "CHANGED"; })};
  // Enter in the grid opens the same dialog as the button.
  list->GridEnter();
  ASSERT_EQ(dialog.shown.size(), 1u);
  EXPECT_TRUE(dialog.shown[0].ReadOnly);
  EXPECT_EQ(Stored(CommKey('U', "MCA", ""), "COMMDESC"), "MEDICARE A");
  ui.answerNext(platform::ModalResult::ok);
  list->Delete();
  EXPECT_EQ(Stored(CommKey('U', "MCA", ""), "COMMDESC"), "MEDICARE A");
}

// The lock is held by a second table on the same file, as another workstation would hold it.
TEST_F(CommList, ARowLockedElsewhereIsNeitherSavedNorDeleted) {
  AddRow("COMM", {{"COMMTYPE", "U"}, {"COMMLOB", "MCA"}, {"COMMDESC", "MEDICARE A"}});
  Open();
  GoTo("MCA");
  dbaccess::TCBTable other;
  other.DataBaseName = core::kMainDataBaseName;
  other.SetFileAlias("COMM");
  other.Open();
  other.SetTag("BY_TYLOBPY");
  ASSERT_TRUE(other.Seek(CommKey('U', "MCA", "")));
  // Without the lock the rest would prove nothing, so the test stops here if it can't be had.
  ASSERT_TRUE(other.RecordLock());
  dialog.steps = {Ok([](CommDialogValues& v) { v.Desc = "CHANGED"; })};
  list->ViewUpdate();
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_NE(ui.texts().back().find("Unable to lock the Data Comm table record."), std::string::npos);
  // Cleared so that the delete's message can't be mistaken for the one from the save.
  ui.clear();
  ui.answerNext(platform::ModalResult::ok);
  list->Delete();
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_NE(ui.texts().back().find("Unable to lock the Data Comm table record."), std::string::npos);
  other.Unlock();
  other.Close();
  EXPECT_EQ(Stored(CommKey('U', "MCA", ""), "COMMDESC"), "MEDICARE A");
  // A refused save must not leave the data set in edit mode, or the next action would start on a
  // half-made change.
  EXPECT_EQ(list->DataSet().State(), dbaccess::TDataSetState::dsBrowse);

  // Let go, the same save and delete go through.
  dialog.steps = {Ok([](CommDialogValues& v) { v.Desc = "CHANGED"; })};
  list->ViewUpdate();
  EXPECT_EQ(Stored(CommKey('U', "MCA", ""), "COMMDESC"), "CHANGED");
  // Finds the row again, so the delete does not depend on where the save left the list.
  GoTo("MCA");
  ui.answerNext(platform::ModalResult::ok);
  list->Delete();
  EXPECT_EQ(Stored(CommKey('U', "MCA", ""), "COMMDESC"), "<none>");
}

// Three forms of the credentials meet here: as typed without a flag, the old scrambled text, and
// the protected form that a save writes.
TEST_F(CommList, CredentialsAreKeptProtectedAndOlderFormsAreSavedBackProtected) {
  const std::string scrambled = common::LegacyShiftAndReverseSeekKey("OldUser");
  AddRow("COMM", {{"COMMTYPE", "U"}, {"COMMLOB", "MCA"}, {"COMMDESC", "AS TYPED"}, {"COMMHOSTID", "PlainHost"},
                  {"COMMUSERID", "PlainUser"}, {"COMMPASSWD", "PlainPass"}});
  // The old form carries the flag "Y" as well, so the flag alone does not tell it from the
  // protected form.
  AddRow("COMM", {{"COMMTYPE", "U"}, {"COMMLOB", "BCA"}, {"COMMDESC", "OLD FORM"}, {"COMMUSERID", scrambled},
                  {"COMMSECFLG", "Y"}});
  Open();
  // A row kept as typed shows as stored and goes back protected.
  GoTo("MCA");
  // An OK without edits is enough to rewrite the row in protected form.
  dialog.steps = {Ok()};
  list->ViewUpdate();
  ASSERT_EQ(dialog.shown.size(), 1u);
  EXPECT_EQ(dialog.shown[0].Values.HostID, "PlainHost");
  EXPECT_EQ(dialog.shown[0].Values.Password, "PlainPass");
  EXPECT_EQ(Stored(CommKey('U', "MCA", ""), "COMMSECFLG"), "Y");
  EXPECT_TRUE(common::IsProtectedCredential(Stored(CommKey('U', "MCA", ""), "COMMPASSWD")));
  // An old scrambled row still reads and is rewritten in the new form.
  GoTo("BCA");
  dialog.steps = {Ok()};
  list->ViewUpdate();
  // Index 1 is the second opening in this test; the MCA row was the first.
  EXPECT_EQ(dialog.shown[1].Values.UserID, "OldUser");
  EXPECT_TRUE(common::IsProtectedCredential(Stored(CommKey('U', "BCA", ""), "COMMUSERID")));
  // A new row.
  dialog.steps = {Ok([](CommDialogValues& v) {
    Credentials(v);
    v.LOB = "COM";
    v.Desc = "NEW";
  })};
  list->New();
  // Reads the field back with the key of the same server folder, which shows that the stored text
  // can be turned back and is not just unreadable.
  const common::SiteCredentials site(server);
  EXPECT_EQ(site.Reveal(Stored(CommKey('U', "COM", ""), "COMMPASSWD")), "Tr0ub4dor&3");
  EXPECT_EQ(Stored(CommKey('U', "COM", ""), "COMMCHGDT"), "");

  // Searches the whole file, so a plain copy in another field or row would be found too.
  const std::string bytes = FileBytes();
  for (const char* plain : {"PlainHost", "PlainUser", "PlainPass", "OldUser", "HostAlpha7", "clerk.user", "Tr0ub4dor&3"})
    EXPECT_EQ(bytes.find(plain), std::string::npos) << plain;
}

// When the credentials can't be protected, the save has to fail as a whole; it must not fall back
// to plain text or store the other fields alone.
TEST_F(CommList, AnUnreadableSiteKeyStoresNothing) {
  Open();
  const std::string key = common::SiteCredentials(server).KeyPath();
  // Opening the list has already brought the key file into being, so the next line damages an
  // existing key.
  ASSERT_TRUE(std::filesystem::exists(key));
  // The temporary stream closes at the end of the statement, so the damaged file is on disk before
  // New reads it.
  std::ofstream(key, std::ios::trunc) << "not a key";
  // One step only: the failed save opens the dialog a second time, and the empty queue then
  // cancels it.
  dialog.steps = {Ok([](CommDialogValues& v) {
    Credentials(v);
    v.LOB = "MCA";
    v.Desc = "NEW";
  })};
  list->New();
  ASSERT_EQ(dialog.shown.size(), 2u);  // the dialog came back with its input
  EXPECT_EQ(dialog.shown[1].Values.Password, "Tr0ub4dor&3");
  EXPECT_NE(ui.texts().back().find("site key"), std::string::npos);
  // The message names the key but must not repeat the password.
  EXPECT_EQ(ui.texts().back().find("Tr0ub4dor"), std::string::npos);
  // Only the two default rows are left.
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(list->DataSet().State(), dbaccess::TDataSetState::dsBrowse);

  // The same failure on an existing row: neither the credential nor its flag is written, so the
  // row does not claim a protection it lacks.
  dialog.steps = {Ok([](CommDialogValues& v) { Credentials(v); })};
  list->ViewUpdate();  // the default row
  EXPECT_EQ(Stored(CommKey('U', "", ""), "COMMHOSTID"), "");
  EXPECT_EQ(Stored(CommKey('U', "", ""), "COMMSECFLG"), "");
}

}  // namespace
}  // namespace prepare::datacomm
