// The revenue code list over REVCODE and REVL built from the structure
// dictionary: four-digit codes and the dialog's checks, audit values, the
// buttons by right 17, the delete with its assignments (and what a row held
// by another station keeps), and the detail flag after TOB Detail.
#include "reference/codes/revenue/revenue_codes.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/session_rights.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/delphi/clock.h"
#include "reference/tests/reference_fixture.h"

namespace reference::codes {
namespace {

using frame::EditRequest;

// A scripted dialog: each Execute takes the next step from the queue and lets it fill in the
// request and choose the answer.
class Dialog : public frame::CodeEditDialog {
 public:
  bool Execute(EditRequest& request) override {
    // Copied before the step runs, so shown keeps the request as it arrived.
    shown.push_back(request);
    // An empty script answers as a cancel, which also ends a dialog that would be shown again
    // after refused entries.
    if (steps.empty()) return false;
    auto step = steps.front();
    steps.pop_front();
    return step(request);
  }
  std::deque<std::function<bool(EditRequest&)>> steps;
  std::vector<EditRequest> shown;
};

std::function<bool(EditRequest&)> Enter(std::string code, std::string desc, std::string charges = "0.00") {
  // Captured by value, because the step runs long after Enter has returned.
  return [=](EditRequest& r) {
    r.Values[kRevCode].Text = code;
    r.Values[kRevDesc].Text = desc;
    r.Values[kRevCharges].Text = charges;
    return true;
  };
}
std::function<bool(EditRequest&)> Cancel() {
  return [](EditRequest&) { return false; };
}

class RevenueCodesTest : public reference::testing::ReferenceDatabase {
 protected:
  void SetUp() override {
    ReferenceDatabase::SetUp();
    CreateTables({"Revenue Codes", "Revenue Code Assignments"});
    c->SessionRights[core::kRightUpdateReferenceFiles] = true;
    c->SessionUserID = "CLERK";
    // With a single attempt, a row held by another table is given up without repeated tries.
    core::core().settings.CheckRecordLockAttempts = 1;
    AddTypedRow("REVCODE", {{"REV_CODE", "0110"}, {"REV_DESC", "ROOM AND BOARD"}, {"REV_DETAIL", "T"}});
    AddTypedRow("REVCODE", {{"REV_CODE", "0250"}, {"REV_DESC", "PHARMACY"}, {"REV_DETAIL", "F"}});
    // Three LOB values times two TOB values give 0110 six assignments, blanks included; 0250 gets
    // one, which shows whether a delete strays to another code.
    for (const char* lob : {"   ", "MCA", "BCA"})
      for (const char* tob : {"  ", "IP"})
        AddRow("REVL", {{"REVL_LOB", lob}, {"REVL_REVCD", "0110"}, {"REVL_TOB", tob}});
    AddRow("REVL", {{"REVL_LOB", "MCA"}, {"REVL_REVCD", "0250"}, {"REVL_TOB", "OP"}});
  }
  void TearDown() override {
    // The controller refers to the list, so it goes first, and both go before the base class tears
    // down.
    controller.reset();
    list.reset();
    MainDatabase::TearDown();
  }
  void Open(const std::string& start = "") {
    // The list and the controller are built on this member, so it is filled before either is made.
    // The controller needs the list as its dialog, and the list learns of the controller only
    // through Attach, which has to come before any use of it.
    member = MakeRevenueCodeMember();
    list = std::make_unique<RevenueCodeList>(member, *c, dialog);
    controller = std::make_unique<frame::CodeListController>(member, *c, *list);
    list->Attach(*controller);
    controller->StartCode = start;
    controller->OpenList();
    controller->Activate();
  }
  void Go(const std::string& code) {
    controller->ChangeFilter(frame::FilterOption::StartingCodes);
    controller->CodeTextChanged(code);
  }
  // Reads the whole table through a handle of its own, so the count does not depend on the
  // controller's filter or current row. Only the field is trimmed, so value has to come without
  // outer blanks.
  int Count(const char* alias, const char* field, const std::string& value) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    int n = 0;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) n += dbaccess::TrimBlanks(t.FieldAsString(field)) == value;
    t.Close();
    return n;
  }
  int Assignments(const std::string& code) { return Count("REVL", "REVL_REVCD", code); }

  frame::CodeMember member;
  Dialog dialog;
  std::unique_ptr<RevenueCodeList> list;
  std::unique_ptr<frame::CodeListController> controller;
};

TEST_F(RevenueCodesTest, CodesAreStoredAsFourDigitsAndCheckedInOrder) {
  struct Case {
    const char* typed;
    const char* desc;
    const char* message;  // "" for stored
    const char* stored;
  };
  Open();
  // The order of the cases matters: the first stores 0012, which the last then meets as a
  // duplicate. 12A has no description either, yet only the code message is expected, so the code
  // is checked first. 110 collides with 0110 only after it has been made four digits.
  for (const Case& k : {Case{"12", "TWELVE", "", "0012"}, Case{"-1", "NEGATIVE", kNumericRevenueCodeMessage, ""},
                        Case{"12A", "", kNumericRevenueCodeMessage, ""}, Case{"", "EMPTY", kNumericRevenueCodeMessage, ""},
                        Case{"300", "", "You must specify a description for the revenue code.", ""},
                        Case{"110", "AGAIN", member.Texts.CodeExists.c_str(), ""}, Case{"0012", "DUP", member.Texts.CodeExists.c_str(), ""}}) {
    ui.clear();
    // Refused entries bring the dialog up again, and Cancel ends that second round. When the
    // entries are stored, Cancel stays unused and the next case replaces the queue.
    dialog.steps = {Enter(k.typed, k.desc, "125.50"), Cancel()};
    controller->New();
    if (*k.message) {
      ASSERT_EQ(ui.texts().size(), 1u) << k.typed;
      EXPECT_EQ(ui.texts()[0], k.message) << k.typed;
      continue;
    }
    EXPECT_TRUE(ui.texts().empty()) << k.typed;
    Go(k.stored);
    ASSERT_TRUE(controller->HasRow());
    EXPECT_EQ(controller->DataSet().FieldAsStringRaw("REV_CODE"), k.stored);
    EXPECT_DOUBLE_EQ(controller->DataSet().FieldAsFloat("REV_CHGS"), 125.5);
    EXPECT_EQ(controller->DataSet().FieldAsStringRaw("REV_DETAIL"), "F");  // stored False, not blank
  }
  // Leaving the edit only formats and never refuses: 7B and -1 stay as typed, and the close query
  // is what turns them down.
  EXPECT_EQ(CodeOnLeaving("7"), "0007");
  EXPECT_EQ(CodeOnLeaving("7B"), "7B");
  EXPECT_EQ(CodeOnLeaving("-1"), "-1");
}

TEST_F(RevenueCodesTest, AddingAndChangingStoreTheUserAndTheDates) {
  Open();
  dialog.steps = {Enter("420", "PHYSICAL THERAPY")};
  controller->New();
  Go("0420");
  auto& ds = controller->DataSet();
  EXPECT_EQ(dbaccess::TrimBlanks(ds.FieldAsString("REV_USERID")), "CLERK");
  EXPECT_EQ(ds.FieldAsDate("REV_ADD_DT"), platform::delphi::Date());
  EXPECT_EQ(ds.FieldAsDate("REV_CHG_DT"), 0);
  // A second user makes the change, so the stored user can be told apart: the request still shows
  // CLERK, who added the row, and the row holds BILLER afterwards.
  c->SessionUserID = "BILLER";
  dialog.steps = {[](EditRequest& r) {
    EXPECT_TRUE(r.CodeReadOnly);
    EXPECT_EQ(r.AuditUser, "CLERK");
    r.Values[kRevDesc].Text = "PT";
    r.Values[kRevCharges].Text = "80.00";
    return true;
  }};
  controller->ViewUpdate();
  EXPECT_EQ(dbaccess::TrimBlanks(ds.FieldAsString("REV_DESC")), "PT");
  EXPECT_DOUBLE_EQ(ds.FieldAsFloat("REV_CHGS"), 80);
  EXPECT_EQ(dbaccess::TrimBlanks(ds.FieldAsString("REV_USERID")), "BILLER");
  EXPECT_EQ(ds.FieldAsDate("REV_CHG_DT"), platform::delphi::Date());
}

TEST_F(RevenueCodesTest, WithoutRight17OnlyViewAndTOBDetailAreOffered) {
  c->SessionRights[core::kRightUpdateReferenceFiles] = false;
  Open();
  const frame::ButtonState b = controller->Buttons();
  EXPECT_FALSE(b.New);
  EXPECT_FALSE(b.Delete);
  EXPECT_TRUE(b.Update);
  EXPECT_EQ(b.UpdateCaption, "&View");
  EXPECT_TRUE(list->TOBDetailEnabled());
  // The step changes a value and answers OK as if the entries were accepted, so only the read-only
  // handling keeps the text out of REVCODE.
  dialog.steps = {[](EditRequest& r) {
    EXPECT_TRUE(r.ReadOnly);
    r.Values[kRevDesc].Text = "NOT STORED";
    return true;
  }};
  controller->ViewUpdate();
  EXPECT_EQ(Count("REVCODE", "REV_DESC", "NOT STORED"), 0);
}

TEST_F(RevenueCodesTest, DeleteTakesEveryAssignmentOfTheCodeThenTheCode) {
  Open();
  // The answer is queued beforehand because Delete asks its question before it returns. The list
  // opens on 0110, so no search is needed.
  ui.answerNext(platform::ModalResult::ok);
  controller->Delete();
  EXPECT_EQ(ui.texts().back(), member.Texts.DeleteConfirm);
  EXPECT_EQ(Assignments("0110"), 0);
  EXPECT_EQ(Count("REVCODE", "REV_CODE", "0110"), 0);
  EXPECT_EQ(Assignments("0250"), 1);
  // Cancel keeps everything.
  ui.answerNext(platform::ModalResult::cancel);
  controller->Delete();
  EXPECT_EQ(Count("REVCODE", "REV_CODE", "0250"), 1);
  EXPECT_EQ(Assignments("0250"), 1);
}

TEST_F(RevenueCodesTest, ARowHeldElsewhereKeepsTheCode) {
  struct Case {
    const char* held;  // "code" or "assignment"
    int assignmentsLeft;
  };
  // A held code row stops the delete before any assignment goes, so all six are left for the
  // second case. There five are deleted, the held one stays, and the code stays with it.
  for (const Case& k : {Case{"code", 6}, Case{"assignment", 1}}) {
    Open();
    dbaccess::TCBTable other;
    other.DataBaseName = core::kMainDataBaseName;
    other.SetFileAlias(std::string(k.held) == "code" ? "REVCODE" : "REVL");
    other.Open();
    other.SetTag(std::string(k.held) == "code" ? "BY_CODE" : "BY_REVCD");
    // The BY_REVCD key is the code, the LOB and the TOB run together: 0110, MCA, IP.
    ASSERT_TRUE(other.Seek(std::string(k.held) == "code" ? "0110" : "0110MCAIP"));
    ASSERT_TRUE(other.RecordLock());
    ui.clear();
    ui.answerNext(platform::ModalResult::ok);
    controller->Delete();
    EXPECT_EQ(Assignments("0110"), k.assignmentsLeft) << k.held;
    EXPECT_EQ(Count("REVCODE", "REV_CODE", "0110"), 1) << k.held;
    // The first text is the delete question, the second the lock message.
    ASSERT_EQ(ui.texts().size(), 2u);
    EXPECT_NE(ui.texts()[1].find("Unable to lock"), std::string::npos) << ui.texts()[1];
    other.Unlock();
    other.Close();
    // The code row is free again once the delete is over.
    dbaccess::TCBTable code;
    code.DataBaseName = core::kMainDataBaseName;
    code.SetFileAlias("REVCODE");
    code.Open();
    code.SetTag("BY_CODE");
    ASSERT_TRUE(code.Seek("0110"));
    EXPECT_TRUE(code.RecordLock());
    code.Unlock();
    code.Close();
    // Open replaces the list before the controller, so the old controller, which refers to that
    // list, has to go before the next round.
    controller.reset();
  }
}

TEST_F(RevenueCodesTest, DetailReadsYesExactlyWhenAssignmentsRemainAfterTOBDetail) {
  struct Case {
    const char* code;
    bool removeAll;
    bool detail;
  };
  // The cases build on one another, and each turns the stored flag over: 0110 starts as T and
  // loses its six rows, 0250 starts as F and gains the flag from its one row, then loses both.
  for (const Case& k : {Case{"0110", true, false}, Case{"0250", false, true}, Case{"0250", true, false}}) {
    Open();
    Go(k.code);
    std::string shownCode;
    list->TOBDetail([&](const std::string& code, const std::string&) {
      shownCode = code;
      if (!k.removeAll) return;
      // The rows are removed through a separate table, so the flag comes out right only if REVL is
      // looked at after this callback returns.
      dbaccess::TCBTable revl;
      revl.DataBaseName = core::kMainDataBaseName;
      revl.SetFileAlias("REVL");
      revl.Open();
      for (revl.GoTop(); !revl.Eof(); revl.Skip(1))
        if (revl.FieldAsString("REVL_REVCD") == code && revl.RecordLock()) revl.Delete(), revl.Unlock();
      revl.Close();
    });
    EXPECT_EQ(shownCode, k.code);
    EXPECT_EQ(controller->DataSet().FieldAsBoolean("REV_DETAIL"), k.detail) << k.code;
    EXPECT_EQ(DetailText(controller->DataSet().FieldAsStringRaw("REV_DETAIL")), k.detail ? "Yes" : "No");
    controller.reset();
  }
}

}  // namespace
}  // namespace reference::codes
