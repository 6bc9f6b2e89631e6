// Condition/occurrence/span/value assignments, revenue code assignments and
// types of bill over real tables: the work table's life, Delete All, Copy
// beside a locked destination row, the REVL query and copy, SelectTOB's
// positioning and the inpatient list after an add.
#include <gtest/gtest.h>

#include <memory>

#include "core/sharedtables/submitter_lists.h"
#include "reference/codes/assignments/codes_tob_list.h"
#include "reference/codes/assignments/revenue_assignments.h"
#include "reference/codes/assignments/tests/assignment_fixture.h"
#include "reference/codes/assignments/tob_list.h"
#include "reference/codes/frame/code_list_controller.h"

namespace reference::codes::assignments {
namespace {

// Answers the list's dialogs from a script. Add accepts only when the step returns true and
// CheckCtobAdd finds no problem, so a scripted entry passes the same check as a typed one. Every
// delete confirmation is accepted and recorded, and the copy prompt returns whatever the test put
// in copy, which is empty until then.
struct CtobDialogs : CodesTobDialogs {
  bool Add(CtobAddRequest& r) override { return add.Run(r) && !CheckCtobAdd(r); }
  bool ConfirmDelete(const CtobDeleteRequest& r) override {
    deleted.push_back(r);
    return true;
  }
  std::optional<CtobCopySource> CopyPrompt(const std::vector<std::string>&) override { return copy; }
  testing::Script<CtobAddRequest> add;
  std::vector<CtobDeleteRequest> deleted;
  std::optional<CtobCopySource> copy;
};

struct RevDialog : RevlDialog {
  // allow is handed to CheckRevl, where true lets Rate Required and HCPCS Required be set
  // together.
  bool Execute(RevlRequest& r) override { return script.Run(r) && !CheckRevl(r, allow); }
  std::optional<std::string> AskSourceCode() override { return answer; }
  testing::Script<RevlRequest> script;
  std::optional<std::string> answer;
  bool allow = false;
};

// As with the other scripted dialogs, a step's true counts only if CheckTob has no complaint;
// otherwise the list sees a cancelled dialog.
struct TobUp : TobDialog {
  bool Execute(TobRequest& r) override { return script.Run(r) && !CheckTob(r); }
  testing::Script<TobRequest> script;
};

class CodeSets : public testing::CodeTables {
 protected:
  void SetUp() override {
    CodeTables::SetUp();
    // 13 is entered before 11, yet the tests expect 11 first, so the order they check cannot come
    // from the order of entry.
    AddTypedRow("TOB", {{"TOB_LOB", "MC"}, {"TOB_TOB", "13"}, {"TOB_USE", "OP"}});
    AddTypedRow("TOB", {{"TOB_LOB", "MC"}, {"TOB_TOB", "11"}, {"TOB_USE", "IP"}});
    AddTypedRow("TOB", {{"TOB_LOB", "MCD"}, {"TOB_TOB", "11"}, {"TOB_USE", "XX"}});
    AddTypedRow("CODES", {{"CD_TYPE", "C"}, {"CD_CODE", "01"}, {"CD_DESC", "MILITARY"}});
    // Of these four codes only 01 has a CODES row; the other three show the text for a missing
    // description.
    for (const char* code : {"01", "02", "03", "04"})
      AddTypedRow("CTOB", {{"TOB_LOB", "MC"}, {"TOB_TYPE", "C"}, {"TOB_TOB", "11"}, {"TOB_CODE", code}});
    // Same LOB and TOB as the rows above but another type: Delete All on type C must leave it, and
    // a copy of all types must take it along.
    AddTypedRow("CTOB", {{"TOB_LOB", "MC"}, {"TOB_TYPE", "O"}, {"TOB_TOB", "11"}, {"TOB_CODE", "A1"}});
    AddTypedRow("CTOB", {{"TOB_LOB", "MC"}, {"TOB_TYPE", "C"}, {"TOB_TOB", "13"}, {"TOB_CODE", "09"}});
    AddTypedRow("CTOB", {{"TOB_LOB", "MC"}, {"TOB_TYPE", "C"}, {"TOB_TOB", "13"}, {"TOB_CODE", "02"}});
  }
  // Opens a list on MC, Condition and the TOB at the given index: 0 is 11 and 1 is 13. A negative
  // index leaves the TOB unchosen. The selections follow Open and go from LOB to type to TOB. A
  // further call replaces the list, so references from an earlier call are no longer valid.
  CodesTobList& Codes(int tob) {
    codes = std::make_unique<CodesTobList>(*c, ctobDialogs);
    codes->Open();
    codes->SetLob(0);  // MC
    codes->SetType(0);  // Condition
    if (tob >= 0) codes->SetTob(tob);
    return *codes;
  }
  std::vector<std::string> WorkRows() {
    std::vector<std::string> out;
    auto& s = codes->WorkTable().Set();
    for (s.First(); !s.Eof(); s.Next())
      out.push_back(dbaccess::TrimBlanks(s.FieldAsString("CODE")) + " " + dbaccess::TrimBlanks(s.FieldAsString("DESCRIPT")));
    // The loop moved the cursor of the list's own work table, so it is put back on the first row.
    s.First();
    return out;
  }
  // Reads the stored table rather than the work table, in TOB_KEY order, one string per row such
  // as "MC|C|11|01".
  std::vector<std::string> Ctob() { return Rows("CTOB", "TOB_KEY", {"TOB_LOB", "TOB_TYPE", "TOB_TOB", "TOB_CODE"}); }
  CtobDialogs ctobDialogs;
  std::unique_ptr<CodesTobList> codes;
};

TEST_F(CodeSets, TheWorkTableListsTheSelectionAndIsGoneAfterClose) {
  auto& l = Codes(-1);
  // Only the TOBs of MC are offered; the 11 of MCD does not appear as a second entry.
  EXPECT_EQ(l.Tobs(), (std::vector<std::string>{"11", "13"}));
  EXPECT_FALSE(l.Buttons().New);
  // The work file must go on both ways out: here by an explicit Close, and below by destroying a
  // list that is still open.
  codes->Close();
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
  Codes(0);
  EXPECT_EQ(WorkRows(), (std::vector<std::string>{"01 MILITARY", "02 *** Description Not Available ***",
                                                   "03 *** Description Not Available ***",
                                                   "04 *** Description Not Available ***"}));
  codes.reset();
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
}

TEST_F(CodeSets, DeleteAllLeavesNoRowOfTheSelection) {
  Codes(0);
  // The answer is queued beforehand because DeleteAll asks its question before it returns.
  ui.answerNext(platform::ModalResult::ok);
  codes->DeleteAll();
  EXPECT_EQ(WorkRows(), std::vector<std::string>{});
  // Only MC/C/11 is emptied. Type precedes TOB in the key, so both C rows of 13 come before the O
  // row of 11.
  EXPECT_EQ(Ctob(), (std::vector<std::string>{"MC|C|13|02", "MC|C|13|09", "MC|O|11|A1"}));
}

TEST_F(CodeSets, NewRefusesADuplicateAndAddsTheChosenCode) {
  AddTypedRow("CODES", {{"CD_TYPE", "C"}, {"CD_CODE", "05"}, {"CD_DESC", "NEW"}});
  Codes(0);
  // CodeIndex points into CodeItems. Index 0 is 01, which MC/C/11 already has, so a message
  // appears and the dialog is shown again; index 1 is 05, which is free.
  ctobDialogs.add.steps = {[](CtobAddRequest& r) { r.CodeIndex = 0; return true; },
                           [](CtobAddRequest& r) { r.CodeIndex = 1; return true; }};
  codes->New();
  EXPECT_EQ(ctobDialogs.add.shown.front().CodeItems, (std::vector<std::string>{"01  MILITARY", "05  NEW"}));
  EXPECT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(WorkRows().back(), "05 NEW");
}

TEST_F(CodeSets, CopyRefusesTheSameLobAndTobAndKeepsOneRowPerKeyBesideALockedRow) {
  Codes(1);  // MC/C/13
  // The destination is MC with TOB 13, and so is the source. Only this pair has to match for the
  // refusal.
  ctobDialogs.copy = CtobCopySource{"MC", 1, "Condition", "13"};
  codes->Copy();
  EXPECT_EQ(ui.texts().back(),
            "The copy source and destination LOB/TOB selections may not be the same ... no codes assignments copy has "
            "been performed.");

  // Another workstation holds MC/C/13/02: it stays, and the copy does not add 02 again.
  dbaccess::TCBTable other;
  // A second table object on the same file plays the other workstation; its lock stands in the way
  // of the list's own table.
  other.DataBaseName = core::kMainDataBaseName;
  other.SetFileAlias("CTOB");
  other.Open();
  // The tag has to be chosen before the seek. The key is the LOB padded to three characters, then
  // type, TOB and code, so MC, C, 13 and 02 give "MC C1302".
  other.SetTag("TOB_KEY");
  ASSERT_TRUE(other.Seek("MC C1302"));
  ASSERT_TRUE(other.RecordLock());
  ctobDialogs.copy = CtobCopySource{"MC", 0, "<< All Types >>", "11"};
  // Drops the earlier refusal, so that the first call recorded from here on is the confirmation.
  ui.clear();
  ui.answerNext(platform::ModalResult::ok);
  codes->Copy();
  other.Unlock();
  other.Close();
  EXPECT_EQ(ui.calls().front().text, CopyConfirmation(*ctobDialogs.copy, "MC", "13"));
  // The comparison above uses the same function that builds the text, so the wording and the
  // padded LOB are also checked against a literal.
  EXPECT_NE(ui.calls().front().text.find("From:  LOB = 'MC ' ; Type = '<< All Types >>' ; TOB = '11'   \r\nTo:  LOB = 'MC ' ; Type = '<< All Types >>' ; TOB = '13'"),
            std::string::npos);
  // TOB 13 started with 02 and 09. The unlocked 09 is removed and the locked 02 stays. The copy
  // then brings 01, 03, 04 and the occurrence code A1, and passes over 02, so no key appears
  // twice. The five source rows of TOB 11 are unchanged.
  EXPECT_EQ(Ctob(), (std::vector<std::string>{"MC|C|11|01", "MC|C|11|02", "MC|C|11|03", "MC|C|11|04", "MC|C|13|01",
                                               "MC|C|13|02", "MC|C|13|03", "MC|C|13|04", "MC|O|11|A1", "MC|O|13|A1"}));
}

class RevenueCodeAssignments : public testing::CodeTables {
 protected:
  // An empty LOB or TOB stands for all of them. Each row gets a change date, so the copy test can
  // tell whether a copied row carried it over.
  void Revl(const char* lob, const char* code, const char* tob) {
    AddTypedRow("REVL", {{"REVL_LOB", lob}, {"REVL_REVCD", code}, {"REVL_TOB", tob}, {"REVL_VALID", "T"}, {"REVL_CHGDT", "20240101"}});
  }
  RevenueAssignments& Open(const char* code) {
    list = std::make_unique<RevenueAssignments>(*c, dialog);
    // The code has to be set before Open, since the list shows only the rows of this revenue code.
    list->RevenueCode = code;
    list->RevenueDescription = "ROOM";
    list->Open();
    return *list;
  }
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    auto& q = list->DataSet();
    for (q.First(); !q.Eof(); q.Next())
      out.push_back(RevlDisplay("REVL_LOB", q.FieldAsString("REVL_LOB")) + "/" + RevlDisplay("REVL_TOB", q.FieldAsString("REVL_TOB")));
    q.First();
    return out;
  }
  RevDialog dialog;
  std::unique_ptr<RevenueAssignments> list;
};

TEST_F(RevenueCodeAssignments, AChosenLobListsItsOwnAndTheAllLobRowsInOrder) {
  Revl("MC", "0110", "11");
  Revl("MC", "0110", "IP");
  Revl("", "0110", "13");
  Revl("", "0110", "");
  Revl("MCD", "0110", "");
  // Belongs to another revenue code and must not show up in the list for 0110.
  Revl("MC", "0120", "");
  auto& l = Open("0110");
  // Within MC, IP is listed before 11, although plain character order would put the digits first.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"<ALL>/<ALL>", "<ALL>/13", "MC/IP", "MC/11", "MCD/<ALL>"}));
  // Index 0 is the choice of all LOBs. With MC chosen, the rows with an empty LOB stay, as they
  // hold for MC too; only the MCD row drops out.
  l.SetLob(1);  // MC
  EXPECT_EQ(Listed(), (std::vector<std::string>{"<ALL>/<ALL>", "<ALL>/13", "MC/IP", "MC/11"}));
  EXPECT_NE(RevlQueryExpr("01\"1", "M'C").find("M'C"), std::string::npos);
}

TEST_F(RevenueCodeAssignments, TheDialogChecksTheTobAndTheRateAndHcpcsRule) {
  RevlRequest r;
  r.Tob = "1";
  EXPECT_EQ(CheckRevl(r, false), std::optional<std::string>("The TOB value must be 2 chararters (or left empty)."));
  // The blanks around IP are trimmed before the length is checked, so the TOB passes and the check
  // moves on to the flags.
  r.Tob = " IP ";
  r.Flags[2] = r.Flags[3] = true;
  EXPECT_EQ(CheckRevl(r, false), std::optional<std::string>("You may not specify that both Rate Required and HCPCS Required."));
  EXPECT_EQ(CheckRevl(r, true), std::nullopt);
  // The code is trimmed and filled with zeros on the left to four digits: an empty entry becomes
  // 0000 and " 1 " becomes 0001. Five characters do not fit and give no code.
  EXPECT_EQ(CopySourceCode(""), std::optional<std::string>("0000"));
  EXPECT_EQ(CopySourceCode(" 1 "), std::optional<std::string>("0001"));
  EXPECT_EQ(CopySourceCode("01234"), std::nullopt);
}

TEST_F(RevenueCodeAssignments, NewRefusesADuplicateKeyAndStoresTheRow) {
  Revl("", "0110", "IP");
  auto& l = Open("0110");
  // The first step leaves the LOB at all, which collides with the row on file. The second enters
  // the same TOB under MC; the LOB is part of the key, so that one is stored.
  dialog.script.steps = {[](RevlRequest& r) { r.Tob = "IP"; return true; },
                         [](RevlRequest& r) { r.LobIndex = 1; r.Tob = "IP"; return true; }};
  l.New();
  EXPECT_EQ(ui.texts().size(), 1u);
  // The user tells the two rows apart: the row put in by the fixture has none, while New stores
  // ADDER.
  EXPECT_EQ(Rows("REVL", "BY_REVLKEY", {"REVL_LOB", "REVL_REVCD", "REVL_TOB", "REVL_VALID", "REVL_USER"}),
            (std::vector<std::string>{"|0110|IP|T|", "MC|0110|IP|T|ADDER"}));
}

TEST_F(RevenueCodeAssignments, CopyIsRefusedBesideOneRowAndCopiedRowsCarryNoChangeDate) {
  Revl("", "0001", "");
  Revl("MC", "0001", "11");
  auto& refused = Open("0001");
  dialog.answer = "2";
  // 0001 already has assignments of its own, so the copy stops with the message.
  refused.Copy();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{
                            "Please delete all current assignments before copying the assignment set from another revenue code."});
  // This replaces the list that refused refers to, so refused must not be used from here on.
  auto& l = Open("0450");
  // Completed to 0001, the code that holds the two rows above.
  dialog.answer = "1";
  l.Copy();
  std::vector<std::string> copied;
  for (const std::string& row : Rows("REVL", "BY_REVCD", {"REVL_REVCD", "REVL_LOB", "REVL_TOB", "REVL_USER", "REVL_CHGDT"}))
    if (row.rfind("0450", 0) == 0) copied.push_back(row);
  // Both rows came over with the adding user, and the last field is empty although the source rows
  // have 20240101.
  EXPECT_EQ(copied, (std::vector<std::string>{"0450|||ADDER|", "0450|MC|11|ADDER|"}));
  EXPECT_EQ(Listed().size(), 2u);
}

// The same tables under a suite name of its own.
class TypesOfBill : public CodeSets {};

TEST_F(TypesOfBill, SelectTobPositionsOnTheLobAndStartTob) {
  // rows joins LOB and TOB untrimmed, with the LOB padded to three characters, as in "MC 11" and
  // "MCD11". Without a known LOB the start TOB has no effect and the first row is current. With
  // MC, 134 is cut to 13 and found; 12 is not on file, so the next higher TOB, 13, becomes
  // current.
  struct Case {
    const char* lob;
    const char* start;
    const char* rows;
    const char* current;
  } cases[] = {
      {"", "13", "MC 11,MC 13,MCD11", "MC 11"},
      {"M", "134", "MC 11,MC 13,MCD11", "MC 11"},  // a LOB not in the list shows all rows
      {"MC", "134", "MC 11,MC 13", "MC 13"},
      {"MC", "12", "MC 11,MC 13", "MC 13"},
  };
  TobUp up;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.lob) + "/" + k.start);
    TobList l(*c, up);
    // The selection is handed over before Prepare, which applies it.
    PrepareTobSelection(l, {k.lob, k.start});
    l.Prepare();
    // Read before the loop below moves the cursor away from the row Prepare chose.
    const std::string current = l.DataSet().FieldAsStringRaw("TOB_LOB") + l.DataSet().FieldAsStringRaw("TOB_TOB");
    std::string rows;
    for (l.DataSet().First(); !l.DataSet().Eof(); l.DataSet().Next())
      rows += (rows.empty() ? "" : ",") + l.DataSet().FieldAsStringRaw("TOB_LOB") + l.DataSet().FieldAsStringRaw("TOB_TOB");
    EXPECT_EQ(rows, k.rows);
    EXPECT_EQ(current, k.current);
  }
  EXPECT_EQ(TobCategory("XX"), "<UNKNOWN>");
  EXPECT_EQ(TobCategory("IP"), "INPATIENT");
}

TEST_F(TypesOfBill, AOneCharacterTobIsRefusedAndAnAddedTobIsSeenAtOnce) {
  // A line break or a tab (a paste from a spreadsheet) is no character of it.
  for (const char* tob : {" 1", "1\n", "1\r\n", "\t1"}) {
    SCOPED_TRACE(tob);
    TobRequest bad;
    // A LOB is chosen so that the TOB is the one entry left to complain about.
    bad.LobIndex = 0;
    bad.Tob = tob;
    EXPECT_EQ(CheckTob(bad), std::optional<std::string>("All TOBs must contain exactly 2 characters."));
    // CheckTob writes the cleaned text back into the request, so "\t1" comes out as "1".
    EXPECT_EQ(bad.Tob, "1");
  }
  std::string inpatient;
  core::GetInpatientTobList(inpatient);
  // Shows that 12 is not there beforehand. The bars on both sides keep the search from matching
  // part of a longer entry.
  EXPECT_EQ(inpatient.find("|MC-12|"), std::string::npos);
  TobUp up;
  TobList l(*c, up);
  l.Prepare();
  up.script.steps = {[](TobRequest& r) { r.LobIndex = 0; r.Tob = "12"; r.Inpatient = true; return true; }};
  l.New();
  // Fetched again after the add; a list kept from the call above would still lack MC-12.
  core::GetInpatientTobList(inpatient);
  EXPECT_NE(inpatient.find("|MC-12|"), std::string::npos);
}

}  // namespace
}  // namespace reference::codes::assignments

namespace reference::codes::assignments {
namespace {

struct DescDialog : frame::CodeEditDialog {
  bool Execute(frame::EditRequest& r) override { return script.Run(r) && !frame::CheckEntries(*r.Member, r.Values); }
  testing::Script<frame::EditRequest> script;
};

// Builds a step that fills the dialog's fields by position, for this page type, code and
// description. There must not be more texts than fields. The texts are captured by value because
// the step runs after this function has returned.
std::function<bool(frame::EditRequest&)> Enter(std::vector<std::string> texts) {
  return [texts](frame::EditRequest& r) {
    for (std::size_t i = 0; i < texts.size(); ++i) r.Values[i].Text = texts[i];
    return true;
  };
}

TEST_F(CodeSets, ADescriptionIsUniqueByTypeAndCodeAndKeepsItsTypeOnUpdate) {
  DescDialog desc;
  frame::CodeListController page(CodesDescriptionMember(), *c, desc);
  page.OpenList();
  page.Activate();
  // C 01 is on file; O 01 is not; a one-character code is sought with a blank.
  desc.script.steps = {Enter({"C", "01", "AGAIN"}), Enter({"O", "1", "ACCIDENT"})};
  page.New();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{CodesDescriptionMember().Texts.CodeExists});
  ApplyCodesTypeFilter(page.TableSet(), 2);  // Occurrence
  ASSERT_TRUE(page.HasRow());
  // The step tries to turn the type into V. The row below remains O with only its description
  // changed, since type and code are read-only on an update.
  desc.script.steps = {Enter({"V", "1", "CHANGED"})};
  page.ViewUpdate();
  EXPECT_TRUE(desc.script.shown.back().CodeReadOnly);
  EXPECT_EQ(Rows("CODES", "BY_KEY", {"CD_TYPE", "CD_CODE", "CD_DESC", "CD_USER"}),
            (std::vector<std::string>{"C|01|MILITARY|", "O|1|CHANGED|ADDER"}));
}

// A type letter that names none of the four types never reaches the table,
// however the entries were filled; the dialog comes back for another.
TEST_F(CodeSets, ADescriptionTypeOtherThanTheFourLettersIsRefused) {
  // Leaves out CheckEntries on purpose of the test: the refusal has to come from the page itself,
  // not from the dialog.
  struct FillOnly : frame::CodeEditDialog {
    bool Execute(frame::EditRequest& r) override { return script.Run(r); }
    testing::Script<frame::EditRequest> script;
  } fill;
  frame::CodeListController page(CodesDescriptionMember(), *c, fill);
  page.OpenList();
  page.Activate();
  // X, the digit 0, a lower case d and an empty type are each refused with the type field's own
  // message; S is accepted and ends the loop.
  fill.script.steps = {Enter({"X", "07", "STRAY"}), Enter({"0", "07", "STRAY"}), Enter({"d", "07", "STRAY"}),
                       Enter({"", "07", "STRAY"}), Enter({"S", "07", "SPAN"})};
  page.New();
  const std::string missing = CodesDescriptionMember().DialogFields[0].MissingText;
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{missing, missing, missing, missing}));
  EXPECT_EQ(Rows("CODES", "BY_KEY", {"CD_TYPE", "CD_CODE", "CD_DESC"}),
            (std::vector<std::string>{"C|01|MILITARY", "S|07|SPAN"}));
}

TEST_F(CodeSets, AnAddThatCannotBeWrittenSaysSo) {
  AddTypedRow("CODES", {{"CD_TYPE", "C"}, {"CD_CODE", "05"}, {"CD_DESC", "NEW"}});
  Codes(0);
  dbaccess::TCBTable other;
  other.DataBaseName = core::kMainDataBaseName;
  other.SetFileAlias("CTOB");
  other.Open();
  // The whole file is locked, so no row can be appended, whatever its key.
  ASSERT_TRUE(other.FileLock());
  // Index 1 is 05, which is not assigned yet, so the lock and not a duplicate causes the message.
  ctobDialogs.add.steps = {[](CtobAddRequest& r) { r.CodeIndex = 1; return true; }};
  codes->New();
  other.Unlock();
  other.Close();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"The code assignment could not be added."});
  // The seven rows from SetUp: four condition codes and one occurrence code on TOB 11, and two on
  // 13.
  EXPECT_EQ(Ctob().size(), 7u);
}

TEST_F(RevenueCodeAssignments, ANewRowThatCannotBeWrittenSaysSoAndTheDialogComesBack) {
  auto& l = Open("0110");
  dbaccess::TCBTable other;
  other.DataBaseName = core::kMainDataBaseName;
  other.SetFileAlias("REVL");
  other.Open();
  ASSERT_TRUE(other.FileLock());
  dialog.script.steps = {[](RevlRequest& r) { r.Tob = "11"; return true; }};
  l.New();
  other.Unlock();
  other.Close();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"The revenue code assignment could not be added."});
  // There was one step but the dialog was shown twice: it came back after the failed write, and
  // with no step left it counted as cancelled.
  EXPECT_EQ(dialog.script.shown.size(), 2u);
  EXPECT_EQ(Rows("REVL", "BY_REVLKEY", {"REVL_TOB"}), std::vector<std::string>{});
}

TEST_F(TypesOfBill, ATobOnFileForTheLobIsRefused) {
  TobUp up;
  TobList l(*c, up);
  l.Prepare();
  // LOB index 0 is MC, which already has TOB 13.
  up.script.steps = {[](TobRequest& r) { r.LobIndex = 0; r.Tob = "13"; return true; }};
  l.New();
  EXPECT_EQ(ui.texts(), std::vector<std::string>{
                            "The specified LOB/TOB combination already exists. Please specify a unique combination or "
                            "cancel the operation."});
  EXPECT_EQ(up.script.shown.size(), 2u);
}

}  // namespace
}  // namespace reference::codes::assignments
