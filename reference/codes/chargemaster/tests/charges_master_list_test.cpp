// The charges master list over CHGMAST and the procedure code tables built
// from the structure dictionary: the LOB-filtered work table and where it
// opens, add, change and delete through it to CHGMAST (also with the
// CHGMAST row held by another station, and after a pack elsewhere), the
// dialog's checks and the payer rule, and the work table's files.
#include "reference/codes/chargemaster/charges_master_list.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/session_rights.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/ww_sets.h"
#include "reference/codes/chargemaster/chgmast_work_table.h"
#include "reference/tests/reference_fixture.h"

namespace reference::codes {
namespace {

using Rows = std::vector<std::string>;

// Scripted dialog: each showing takes the next step from the queue, and an empty queue acts as
// Cancel. After a step that returns true the real close query runs, so a refused entry ends as a
// cancelled dialog with its message kept in problems.
class Dialog : public ChgMastEditDialog {
 public:
  bool Execute(ChgMastEntry& entry) override {
    // Copied before the step runs, so shown holds what the list offered and not what the step
    // typed.
    shown.push_back(entry);
    if (steps.empty()) return false;
    auto step = steps.front();
    steps.pop_front();
    if (!step(entry)) return false;
    if (const auto problem = CheckChgMastEntry(entry)) {
      problems.push_back(problem->Message);
      return false;
    }
    return true;
  }
  std::deque<std::function<bool(ChgMastEntry&)>> steps;
  std::vector<ChgMastEntry> shown;
  std::vector<std::string> problems;
};

// A step that types a whole new entry. The values are captured by copy because the step runs long
// after this call has returned.
std::function<bool(ChgMastEntry&)> Enter(std::string code, std::string lob, std::string payer, std::string desc,
                                         double charge) {
  return [=](ChgMastEntry& e) {
    e.Code = code;
    e.LOB = lob;
    e.PayerID = payer;
    e.Description = desc;
    e.Charge = charge;
    return true;
  };
}
// A step for an existing row: it leaves code, LOB and payer as the list filled them.
std::function<bool(ChgMastEntry&)> Change(std::string desc, double charge) {
  return [=](ChgMastEntry& e) {
    e.Description = desc;
    e.Charge = charge;
    return true;
  };
}

class ChargesMasterTest : public reference::testing::ReferenceDatabase {
 protected:
  void SetUp() override {
    ReferenceDatabase::SetUp();
    CreateTables({"Charges Master", "CPT/HCPCS Codes", "Local CPT/HCPCS Codes"});
    // The work tables are created in this folder, which starts empty for the test, so whatever
    // DynaFiles finds there was left by a list.
    privateDir = install + "private/";
    std::filesystem::create_directories(privateDir);
    privateDb.SetCBEngine(&engine);
    privateDb.SetDataPath(privateDir);
    WriteLobLists();
    // With the right granted, a button that is off in a test is off because of the select options
    // and not because of the user.
    c->SessionRights[core::kRightUpdateReferenceFiles] = true;
    c->SessionUserID = "CLERK";
    // One attempt only, so that the test with a held record gets its refusal without repeated
    // tries.
    core::core().settings.CheckRecordLockAttempts = 1;
    // The close query accepts a code only when it is a known procedure code, so each code used in
    // the samples needs a row here; L0001 is on file only in the local table.
    for (const char* code : {"99211", "99212", "99213", "99214", "99215"})
      AddRow("HCPCS", {{"HCPCS_CODE", code}, {"HCPCS_DESC", "OFFICE VISIT"}});
    AddRow("HCPCSL", {{"HCPCS_CODE", "L0001"}, {"HCPCS_DESC", "LOCAL KIT"}});
  }
  void TearDown() override {
    // The list closes while its controller still exists, because closing works through the
    // controller and removes the work files.
    if (list && controller) list->CloseList();
    controller.reset();
    list.reset();
    privateDb.SetCBEngine(nullptr);
    MainDatabase::TearDown();
  }
  // The description repeats the key, as in FEE 99213 MCB P1, so a description found in a list or
  // in CHGMAST tells which row it came from.
  void Master(const char* code, const char* lob, const char* payer, double charge) {
    AddTypedRow("CHGMAST", {{"CM_CODE", code},
                            {"CM_LOB", lob},
                            {"CM_PAYID", payer},
                            {"CM_DESC", std::string("FEE ") + code + " " + lob + " " + payer},
                            {"CM_CHARGE", std::to_string(charge)}});
  }
  // 99211 for all; 99212 for all and a MCB payer; 99213 for all, MCB and a
  // MCB payer; 99214 for BSA and MCB; 99215 for BSA only.
  void SampleMaster() {
    Master("99211", "", "", 40);
    Master("99212", "", "", 50);
    Master("99212", "MCB", "P2", 52);
    Master("99213", "", "", 60);
    Master("99213", "MCB", "", 61);
    Master("99213", "MCB", "P1", 62);
    Master("99214", "BSA", "", 70);
    Master("99214", "MCB", "", 71);
    Master("99215", "BSA", "", 80);
  }
  // Opens the list the way the select routine does: attach, prepare the options, open, then
  // activate. An earlier list is closed first and its controller dropped before the member that
  // both refer to is replaced.
  ChargesMasterList& Open(const std::string& lob = "", const std::string& start = "", bool maintain = true) {
    if (list && controller) list->CloseList();
    controller.reset();
    member = MakeChargesMasterMember();
    list = std::make_unique<ChargesMasterList>(member, *c, dialog);
    controller = std::make_unique<frame::CodeListController>(member, *c, frameDialog);
    list->Attach(*controller);
    TChgMastSelectionOptions options;
    options.AllowMaintenance = maintain;
    options.StartCode = start;
    options.LOB = lob;
    list->PrepareSelect(options);
    list->OpenList();
    controller->Activate();
    return *list;
  }
  // Code, LOB and payer joined by slashes with blank parts left out: 99213 for the all-LOB row,
  // 99213/MCB for the LOB's row and 99213/MCB/P1 for a payer row.
  static std::string Key(dbaccess::TCBDataSet& ds) {
    std::string key = dbaccess::TrimBlanks(ds.FieldAsString("CM_CODE"));
    for (const char* f : {"CM_LOB", "CM_PAYID"})
      if (const std::string v = dbaccess::TrimBlanks(ds.FieldAsString(f)); !v.empty()) key += "/" + v;
    return key;
  }
  // Walks the list in its current order and filter and ends on the first row, so a test must call
  // GoTo again before it edits a particular row.
  Rows Listed() {
    Rows out;
    auto& ds = controller->DataSet();
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(Key(ds));
    ds.First();
    return out;
  }
  // CHGMAST as stored: key, description and charge of every row.
  Rows Stored() {
    Rows out;
    // A table handle of its own, so the result shows what reached CHGMAST and not what the list
    // holds.
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("CHGMAST");
    t.Open();
    // Key order makes the expected rows independent of the order in which they were added.
    t.SetTag("BY_CDLOBPY");
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      std::string key = dbaccess::TrimBlanks(t.FieldAsString("CM_CODE"));
      for (const char* f : {"CM_LOB", "CM_PAYID"})
        if (const std::string v = dbaccess::TrimBlanks(t.FieldAsString(f)); !v.empty()) key += "/" + v;
      out.push_back(key + " " + dbaccess::TrimBlanks(t.FieldAsString("CM_DESC")) + " " +
                    frame::NumberText(t.FieldAsFloat("CM_CHARGE"), 2));
    }
    t.Close();
    return out;
  }
  void GoTo(const std::string& key) {
    auto& ds = controller->DataSet();
    for (ds.First(); !ds.Eof(); ds.Next())
      if (Key(ds) == key) return;
    // FAIL leaves only this helper; the test is marked failed but runs on from whatever position
    // the list has.
    FAIL() << "no row " << key;
  }
  std::vector<std::string> DynaFiles() {
    std::vector<std::string> names;
    // Takes every name in the folder, whatever its prefix, so a stray file of any kind shows up.
    // The order of the names is not defined.
    for (const auto& e : std::filesystem::directory_iterator(privateDir)) names.push_back(e.path().filename().string());
    return names;
  }
  // A second station's handle on CHGMAST, on the row of key.
  std::unique_ptr<dbaccess::TCBTable> OtherStationOn(const std::string& code, const std::string& lob,
                                                     const std::string& payer) {
    auto t = std::make_unique<dbaccess::TCBTable>();
    t->DataBaseName = core::kMainDataBaseName;
    t->SetFileAlias("CHGMAST");
    t->Open();
    t->SetTag("BY_CDLOBPY");
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(t->Seek(ChargesMasterKey(code, lob, payer)));
    return t;
  }

  // The controller needs a dialog of its own, but the list takes over New, View/Update and Delete,
  // so the tests script the other dialog and this one just cancels.
  class NoFrameDialog : public frame::CodeEditDialog {
    bool Execute(frame::EditRequest&) override { return false; }
  } frameDialog;
  std::string privateDir;
  dbaccess::TCBDataBase privateDb{"cdbPrivate"};
  // Declared before list and controller, which keep references to it: members are destroyed in
  // reverse order, so it outlives both.
  frame::CodeMember member;
  Dialog dialog;
  std::unique_ptr<ChargesMasterList> list;
  std::unique_ptr<frame::CodeListController> controller;
};

TEST_F(ChargesMasterTest, TheLobFilteredListShowsPerCodeTheRowsThatApplyToTheLob) {
  SampleMaster();
  struct Case {
    const char* lob;
    Rows listed;
  };
  // For MCB, 99213 shows the LOB's own row in place of the all-LOB row, while 99212 keeps its
  // all-LOB row because MCB has only a payer row there. 99215 is missing since it belongs to BSA
  // alone. COM has no rows, so just the all-LOB rows remain.
  for (const Case& k : std::vector<Case>{
           {"MCB", {"99211", "99212", "99212/MCB/P2", "99213/MCB", "99213/MCB/P1", "99214/MCB"}},
           {"BSA", {"99211", "99212", "99213", "99214/BSA", "99215/BSA"}},
           {"COM", {"99211", "99212", "99213"}},
       }) {
    Open(k.lob);
    EXPECT_TRUE(list->OnWorkTable()) << k.lob;
    EXPECT_EQ(Listed(), k.listed) << k.lob;
    // Every work row names its CHGMAST row.
    auto& ds = controller->DataSet();
    for (ds.First(); !ds.Eof(); ds.Next()) {
      dbaccess::TCBTable t;
      t.DataBaseName = core::kMainDataBaseName;
      t.SetFileAlias("CHGMAST");
      t.Open();
      // The record number is kept in a numeric field and read as a floating-point value, hence the
      // cast.
      t.Go(static_cast<std::int32_t>(ds.FieldAsFloat("CM_RECNO")));
      EXPECT_EQ(t.FieldAsString("CM_DESC"), ds.FieldAsString("CM_DESC"));
      t.Close();
    }
  }
  // Without a LOB the list is CHGMAST itself, every row.
  Open("");
  EXPECT_FALSE(list->OnWorkTable());
  EXPECT_EQ(Listed().size(), 9u);
}

TEST_F(ChargesMasterTest, TheListOpensOnTheLobRowThenTheAllLobRowThenTheNextCode) {
  SampleMaster();
  struct Case {
    const char* start;
    const char* row;
  };
  // 99213 has an MCB row; 99212 has only a payer row for MCB, so its all-LOB row is taken; 99210
  // is not on file, so the list opens on the next code, 99211.
  for (const Case& k : {Case{"99213", "99213/MCB"}, Case{"99212", "99212"}, Case{"99210", "99211"},
                        Case{"99214", "99214/MCB"}, Case{"", "99211"}}) {
    Open("MCB", k.start);
    ASSERT_TRUE(controller->HasRow()) << k.start;
    EXPECT_EQ(Key(controller->DataSet()), k.row) << k.start;
  }
}

TEST_F(ChargesMasterTest, WithoutLobRowsTheSelectShowsChargesMasterOnTheStartCode) {
  Master("99211", "", "", 40);
  Master("99213", "", "", 60);
  Master("99215", "", "", 80);
  // A LOB is given, but no row carries one, so the list stays on CHGMAST and no file is created.
  // 99212 is not on file either, so the position falls on 99213.
  Open("MCB", "99212");
  EXPECT_FALSE(list->OnWorkTable());
  EXPECT_TRUE(DynaFiles().empty());
  EXPECT_EQ(Key(controller->DataSet()), "99213");
  TChgMastSelection chosen;
  ASSERT_TRUE(list->SelectResult(true, chosen));
  EXPECT_TRUE(chosen.Found && chosen.Unique && chosen.HasOtherEntries);
  EXPECT_EQ(chosen.Code, "99213");
  EXPECT_EQ(chosen.LOB, "");
  EXPECT_DOUBLE_EQ(chosen.Charge, 60);
  // Closing without OK yields no selection, even though the list still stands on a row.
  EXPECT_FALSE(list->SelectResult(false, chosen));
}

TEST_F(ChargesMasterTest, AddChangeAndDeleteThroughTheWorkTableReachChargesMaster) {
  SampleMaster();
  Open("MCB", "99213");
  dialog.steps = {Enter("99211", "MCB", "P9", "new fee", 45)};
  controller->New();
  ASSERT_TRUE(dialog.problems.empty());
  // A LOB in the options limits the dialog to that LOB and the all-LOB item.
  EXPECT_EQ(dialog.shown.back().LobChoices, (Rows{kAllLobsItem, "MCB"}));
  // The added row appears at its place in key order at once, without the list being opened again.
  EXPECT_EQ(Listed(), (Rows{"99211", "99211/MCB/P9", "99212", "99212/MCB/P2", "99213/MCB", "99213/MCB/P1",
                            "99214/MCB"}));
  GoTo("99211/MCB/P9");
  dialog.steps = {Change("CHANGED FEE", 46.5)};
  controller->ViewUpdate();
  EXPECT_TRUE(dialog.shown.back().KeyReadOnly);
  GoTo("99213/MCB/P1");
  // The delete question is modal, so its answer must be queued before Delete is called.
  ui.answerNext(platform::ModalResult::ok);
  controller->Delete();
  // Checks all of CHGMAST, with the rows the MCB list never showed: 99213 for all LOBs and the two
  // BSA rows must come through unchanged. Nine rows plus one added less one deleted leaves nine.
  EXPECT_EQ(Stored(), (Rows{"99211 FEE 99211 40.00", "99211/MCB/P9 CHANGED FEE 46.50", "99212 FEE 99212 50.00",
                            "99212/MCB/P2 FEE 99212 MCB P2 52.00", "99213 FEE 99213 60.00",
                            "99213/MCB FEE 99213 MCB 61.00", "99214/BSA FEE 99214 BSA 70.00",
                            "99214/MCB FEE 99214 MCB 71.00", "99215/BSA FEE 99215 BSA 80.00"}));
  EXPECT_EQ(Listed(), (Rows{"99211", "99211/MCB/P9", "99212", "99212/MCB/P2", "99213/MCB", "99214/MCB"}));
  // The audit values of the new row.
  GoTo("99211/MCB/P9");
  // The user is the session's CLERK; both dates must be set, whatever the day of the run.
  EXPECT_EQ(dbaccess::TrimBlanks(controller->DataSet().FieldAsString("CM_USER")), "CLERK");
  EXPECT_NE(controller->DataSet().FieldAsDate("CM_ADD_DT"), 0);
  EXPECT_NE(controller->DataSet().FieldAsDate("CM_CHG_DT"), 0);
}

TEST_F(ChargesMasterTest, ARowHeldByAnotherStationChangesNowhere) {
  SampleMaster();
  const Rows before = Stored();
  Open("MCB", "99213");
  auto other = OtherStationOn("99213", "MCB", "");
  // The lock is held through both the change and the delete below, on the very row the list opens
  // on.
  ASSERT_TRUE(other->RecordLock());
  dialog.steps = {Change("NOT STORED", 1)};
  controller->ViewUpdate();
  // The work row must keep its old text too, or the list would show a change that CHGMAST does not
  // have.
  EXPECT_EQ(dbaccess::TrimBlanks(controller->DataSet().FieldAsString("CM_DESC")), "FEE 99213 MCB");
  ui.answerNext(platform::ModalResult::ok);
  controller->Delete();
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(Listed(), (Rows{"99211", "99212", "99212/MCB/P2", "99213/MCB", "99213/MCB/P1", "99214/MCB"}));
  const auto texts = ui.texts();
  // One message from the change and two from the delete: its question, then the lock failure. That
  // is why the texts checked are the first and the third.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_NE(texts[0].find("Unable to lock"), std::string::npos) << texts[0];
  EXPECT_NE(texts[2].find("Unable to lock"), std::string::npos) << texts[2];
  other->Unlock();
  other->Close();
}

TEST_F(ChargesMasterTest, APackElsewhereBetweenOpeningAndSavingHitsTheRightRowOrNone) {
  SampleMaster();
  Open("MCB", "99213");
  // Another station deletes the first row and packs: every later row moves.
  {
    // The block closes this handle before the pack, which needs the table exclusively.
    auto other = OtherStationOn("99211", "", "");
    ASSERT_TRUE(other->RecordLock());
    other->Delete();
    other->Unlock();
    other->Close();
    dbaccess::TCBTable packer;
    packer.DataBaseName = core::kMainDataBaseName;
    packer.SetFileAlias("CHGMAST");
    packer.Exclusive = dbaccess::TExclusive::exTrue;
    packer.Open();
    packer.Pack();
    packer.Close();
  }
  // The pack made the stored record numbers stale. With the rows in sample order, 99213/MCB moved
  // from record 5 to 4, and record 5 now holds 99213/MCB/P1. The change must notice the different
  // payer and find its row by key.
  GoTo("99213/MCB");
  dialog.steps = {Change("AFTER PACK", 65)};
  controller->ViewUpdate();
  // The same for a delete: the old record 3 now holds the all-LOB row of 99213, which must
  // survive.
  GoTo("99212/MCB/P2");
  ui.answerNext(platform::ModalResult::ok);
  controller->Delete();
  EXPECT_EQ(Stored(), (Rows{"99212 FEE 99212 50.00", "99213 FEE 99213 60.00", "99213/MCB AFTER PACK 65.00",
                            "99213/MCB/P1 FEE 99213 MCB P1 62.00", "99214/BSA FEE 99214 BSA 70.00",
                            "99214/MCB FEE 99214 MCB 71.00", "99215/BSA FEE 99215 BSA 80.00"}));
  // A row gone from CHGMAST: a change says so and stores nothing; a delete
  // takes the work row away.
  ui.clear();
  // This row is still in the work table, although the other station removed it from CHGMAST.
  GoTo("99211");
  dialog.steps = {Change("NOWHERE", 1)};
  controller->ViewUpdate();
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0], kChargesMasterRowGone);
  EXPECT_EQ(dbaccess::TrimBlanks(controller->DataSet().FieldAsString("CM_DESC")), "FEE 99211");
  ui.answerNext(platform::ModalResult::ok);
  controller->Delete();
  // Four of the six work rows are left: 99212/MCB/P2 went with the delete that found its row,
  // 99211 with the one that found none.
  EXPECT_EQ(Listed(), (Rows{"99212", "99213/MCB", "99213/MCB/P1", "99214/MCB"}));
  EXPECT_EQ(Stored().size(), 7u);
}

TEST_F(ChargesMasterTest, ExistingCombinationsAndUnknownCodesAreRefused) {
  SampleMaster();
  // No LOB, so this test adds to CHGMAST directly and not through a work table.
  Open();
  struct Case {
    const char* code;
    const char* lob;
    const char* payer;
    const char* desc;
    const char* problem;  // the close query's, "" for none
    bool duplicate;
  };
  // In the second case the payer must be dropped for an all-LOB entry; kept, it would make a new
  // key and the duplicate would go unnoticed. Rows added by one case stay for the following ones.
  for (const Case& k : {Case{"99213", "MCB", "P1", "TWICE", "", true},
                        Case{"99213", kAllLobsItem, "IGNORED", "TWICE", "", true},
                        Case{"99213", "BSA", "", "OTHER LOB", "", false},
                        Case{"99213", "MCB", "P3", "OTHER PAYER", "", false},
                        Case{"L0001", kAllLobsItem, "", "LOCAL CODE", "", false},
                        Case{"", "MCB", "", "NO CODE", "You must specify a Charges Master code.", false},
                        Case{"XXXXX", "MCB", "", "UNKNOWN", kInvalidChargesMasterCode, false},
                        Case{"99215", "MCB", "", "  ", "You must specify a Charges Master description.", false}}) {
    ui.clear();
    dialog.problems.clear();
    // The second step cancels in case the dialog is shown again after a refusal, which would
    // otherwise go on with the same entry.
    dialog.steps = {Enter(k.code, k.lob, k.payer, k.desc, 10), [](ChgMastEntry&) { return false; }};
    // Counted anew for each case, because the accepted cases make the table grow.
    const std::size_t rows = Stored().size();
    controller->New();
    if (*k.problem) {
      ASSERT_EQ(dialog.problems.size(), 1u) << k.code;
      EXPECT_EQ(dialog.problems[0], k.problem);
      EXPECT_EQ(Stored().size(), rows);
    } else if (k.duplicate) {
      ASSERT_EQ(ui.texts().size(), 1u) << k.code << k.lob;
      EXPECT_EQ(ui.texts()[0], member.Texts.CodeExists);
      EXPECT_EQ(Stored().size(), rows);
    } else {
      EXPECT_TRUE(ui.texts().empty()) << k.code;
      EXPECT_EQ(Stored().size(), rows + 1) << k.code;
    }
  }
}

TEST_F(ChargesMasterTest, AllLobsEmptiesAndDisablesThePayer) {
  struct Case {
    bool readOnly;
    const char* lob;
    bool enabled, emptied;
  };
  // The all-LOB choice counts the same as the item's text or as a blank. Read-only never empties
  // the field, so viewing a row leaves its payer on show.
  for (const Case& k : {Case{false, kAllLobsItem, false, true}, Case{false, "", false, true},
                        Case{false, "MCB", true, false}, Case{true, "MCB", false, false},
                        Case{true, kAllLobsItem, false, false}}) {
    const PayerFieldState s = PayerField(k.readOnly, k.lob);
    EXPECT_EQ(s.Enabled, k.enabled) << k.lob << k.readOnly;
    EXPECT_EQ(s.Emptied, k.emptied) << k.lob << k.readOnly;
  }
}

TEST_F(ChargesMasterTest, TwoListsInTurnGetFreshWorkTablesAndLeaveNoFileBehind) {
  SampleMaster();
  Open("MCB");
  // Taken while the list is open, since closing it removes the files.
  const std::string first = list->WorkFileName();
  ASSERT_FALSE(first.empty());
  // The table and its index, under the name the list was given.
  const Rows files = DynaFiles();
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& f : files) EXPECT_EQ(strncasecmp(f.c_str(), "dyna", 4), 0) << f;
  list->CloseList();
  EXPECT_TRUE(DynaFiles().empty());
  // A second LOB after the first: an MCB row in this list would mean that the earlier work table
  // was still in use.
  Open("BSA");
  EXPECT_EQ(Listed(), (Rows{"99211", "99212", "99213", "99214/BSA", "99215/BSA"}));
  list->CloseList();
  EXPECT_TRUE(DynaFiles().empty());
  // The list goes back to CHGMAST for the next use.
  Open("");
  EXPECT_EQ(Listed().size(), 9u);
}

TEST_F(ChargesMasterTest, TheFiltersWorkOnTheWorkTable) {
  SampleMaster();
  Open("MCB");
  controller->ChangeFilter(frame::FilterOption::ContainingDesc);
  // Among the MCB rows only the payer rows have a P in their description, from P1 and P2.
  controller->ApplySearch("P");
  EXPECT_EQ(Listed(), (Rows{"99212/MCB/P2", "99213/MCB/P1"}));
  // A lone quote must be taken as plain text; no description contains one, so the list is empty
  // and no error arises.
  controller->ApplySearch("\"");
  EXPECT_EQ(Listed(), Rows{});
  controller->ApplySearch(" ");
  // Six rows are the whole MCB list again.
  EXPECT_EQ(Listed().size(), 6u);
  controller->ChangeFilter(frame::FilterOption::StartingCodes);
  controller->CodeTextChanged("99213");
  // The all-LOB row of 99213 stays out here too, since the filter works on the rows already chosen
  // for MCB.
  EXPECT_EQ(Listed(), (Rows{"99213/MCB", "99213/MCB/P1"}));
  controller->SwitchOrder();
  // The work table has to carry this tag as well, or the order could not be switched.
  EXPECT_EQ(controller->CurrentOrder(), "BY_DESC");
}

TEST_F(ChargesMasterTest, SelectModeWithoutMaintenanceOnlyViews) {
  SampleMaster();
  // Maintenance is switched off in the options alone; the user still has the update right.
  Open("MCB", "", false);
  const frame::ButtonState b = controller->Buttons();
  EXPECT_FALSE(b.New);
  EXPECT_FALSE(b.Delete);
  EXPECT_EQ(b.UpdateCaption, "&View");
  EXPECT_EQ(list->CloseCaption, "&Cancel");
  // The step returns true as if OK had been pressed, so the test also proves that the list ignores
  // the result of a read-only dialog.
  dialog.steps = {Change("NOT STORED", 1)};
  controller->ViewUpdate();
  EXPECT_TRUE(dialog.shown.back().ReadOnly);
  // The list opened on 99211, the first row in key order, so this is the row the change would have
  // hit.
  EXPECT_EQ(Stored()[0], "99211 FEE 99211 40.00");
}

}  // namespace
}  // namespace reference::codes
