/*
 * Drives the claim list actions through their items and buttons, against claim tables the commands
 * really write to and a fake list that records what it is asked. A test puts a current row or
 * checked claims into the fake, then either updates the items and looks at them, or queues a
 * prompt answer and triggers one. The outcome is read from the stored status and from the order of
 * the recorded calls.
 */
#include "claims/operations/list/actions/qt/claim_list_actions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include "common/text_util.h"
#include "core/sharedtables/main_database_fixture.h"
#include "platform/qtgui/test_app.h"

namespace claims::operations::list::qt {
namespace {

// Stands in for the list window. Its row is set by hand and does not follow the table, so a test
// that changes a claim's status must also change the row before the next action. The busy flag is
// stored but not recorded in the calls.
struct FakeList : ClaimListActionHost {
    bool IsProfessional() const override { return false; }
    bool Busy() const override { return busy; }
    void SetBusy(bool b) override { busy = b; }
    bool ArchiveOpen() const override { return false; }
    bool InArchiveView() const override { return false; }
    std::string ArchiveFolder() const override { return {}; }
    ClaimHeaderTable HeaderTable() const override { return ClaimHeaderTable::Live(false); }
    ClaimTableSwitchCalls TableSwitch() override { return {}; }
    void MarkArchiveChanged() override {}
    // Claim number 0 means no current row; the output arguments are then left untouched.
    bool CurrentRow(long& claim, ClaimRowState& state) override {
        if (rowClaim == 0) return false;
        claim = rowClaim;
        state = row;
        return true;
    }
    std::vector<CheckedClaim> CheckedClaimsInOrder() const override { return checked; }
    bool ClaimStillPassesFilter(long) override { return passes; }
    bool ClaimPassesFilter(long) override { return passes; }
    void ClearCheckedClaims() override { calls.push_back("clear checks"); }
    void RereadRows() override { calls.push_back("reread"); }
    void RequeryKeepingPosition(long claim, bool) override { calls.push_back("requery " + std::to_string(claim)); }
    // Only a non-empty second label is recorded, so clearing the progress line leaves no entry
    // among the calls.
    void SetProgressLabels(const std::string&, const std::string& second, const std::string&) override {
        if (!second.empty()) calls.push_back(second);
    }
    void ShowCheckedCount(bool) override {}
    void SuspendDisplay(bool) override {}
    void UpdateClaimListActions() override { calls.push_back("menu state"); }
    void FocusGrid() override { calls.push_back("focus"); }

    bool busy = false, passes = true;
    long rowClaim = 0;
    ClaimRowState row;
    std::vector<CheckedClaim> checked;
    std::vector<std::string> calls;
};

class ClaimListActionsTest : public core::testing::MainDatabase {
protected:
    // Qt needs its application object before any widget exists, and the fixture holds widgets as
    // members, so this runs ahead of the first fixture object.
    static void SetUpTestSuite() { platform::testing::testApp(); }
    void SetUp() override {
        MainDatabase::SetUp();
        CreateTables({"Institutional Claims", "Institutional Claim Status History"});
        c->SessionRights.fill(true);
        for (long n : {1, 2}) {
            dbaccess::TCBTable t;
            t.DataBaseName = core::kMainDataBaseName;
            t.SetFileAlias("BCCLAIM");
            t.Open();
            t.AppendStart();
            t.ReplaceInteger("CLAIM", static_cast<std::int32_t>(n));
            t.ReplaceString("LOCATION", "CL");
            t.ReplaceString("STATUS", "UNP");
            // A failed append ends the set-up here, and the test body is then skipped rather than
            // run with no actions object.
            ASSERT_TRUE(t.AppendEnd());
        }
        window.setLayout(new QHBoxLayout);
        actions = std::make_unique<ClaimListActions>(*c, list, &menu, &popup, &window);
    }
    // Reads the table afresh on each call, so it shows what a command stored, not what the fake
    // row says; a claim that is not found gives "?".
    std::string status(long n) {
        dbaccess::TCBTable t;
        t.DataBaseName = core::kMainDataBaseName;
        t.SetFileAlias("BCCLAIM");
        t.Open();
        t.SetTag("C_CLAIM");
        return t.Seek(std::to_string(n)) ? common::Trim(t.FieldAsString("STATUS")) : "?";
    }
    QWidget window;
    QMenu menu, popup;
    FakeList list;
    // Declared last so that it is destroyed first, while the list it refers to, the menus and the
    // window still exist.
    std::unique_ptr<ClaimListActions> actions;
};

TEST_F(ClaimListActionsTest, ItemsFollowTheSelectedClaimAndTheSettings) {
    list.rowClaim = 1;
    list.row = {"CL", "UNP", "", "MC"};
    actions->UpdateActions();
    EXPECT_TRUE(actions->Item("HoldSelectedClaim1")->isEnabled());
    EXPECT_EQ(actions->Item("HoldSelectedClaim2")->text().toStdString(), "Hold Selected Claim");
    EXPECT_FALSE(actions->Item("FreezeSelectedClaim1")->isVisible());  // alternate status freeze is off
    EXPECT_FALSE(actions->Item("PurgeSelectedClaim1")->isEnabled());
    EXPECT_EQ(actions->BtnUpdate->text().toStdString(), "&View/Update");

    list.row = {"CL", "HLD", "", "MC"};
    actions->UpdateActions();
    EXPECT_EQ(actions->Item("HoldSelectedClaim1")->text().toStdString(), "Release Selected Claim");

    list.rowClaim = 0;  // no row: only New
    actions->UpdateActions();
    EXPECT_TRUE(actions->BtnNew->isEnabled());
    EXPECT_FALSE(actions->BtnDelete->isEnabled());
}

TEST_F(ClaimListActionsTest, AnItemRunsItsCommandThenTheRefreshTheMenuStateAndTheFocus) {
    list.rowClaim = 1;
    list.row = {"CL", "UNP", "", "MC"};
    ui.answerNext(platform::ModalResult::ok);
    actions->Item("HoldSelectedClaim2")->trigger();
    EXPECT_EQ(status(1), "HLD");
    // The whole sequence is compared, so an extra or reordered recorded call fails the test. The
    // claim still passes the filter here, which is why the rows are reread and not queried again.
    EXPECT_EQ(list.calls, (std::vector<std::string>{"clear checks", "reread", "menu state", "focus"}));
    EXPECT_FALSE(list.busy);

    // Out of the filter now: the list is queried again.
    list.calls.clear();
    list.passes = false;
    list.row = {"CL", "HLD", "", "MC"};
    ui.answerNext(platform::ModalResult::ok);
    actions->Item("HoldSelectedClaim1")->trigger();
    EXPECT_EQ(status(1), "UNP");
    // Only the first call matters here: with the filter no longer met, a query for claim 0 takes
    // the place of the clearing and rereading above.
    EXPECT_EQ(list.calls.front(), "requery 0");

    // A busy list runs nothing.
    list.calls.clear();
    // No answer is queued, as the command must stop before it asks anything; even the menu state
    // and focus calls must be absent.
    list.busy = true;
    actions->BtnDelete->click();
    EXPECT_EQ(status(1), "UNP");
    EXPECT_TRUE(list.calls.empty());
}

TEST_F(ClaimListActionsTest, CheckedClaimsShowTheProgressLineAndDeleteAsOne) {
    list.checked = {{1, {"CL", "UNP", "", "MC"}}, {2, {"CL", "UNP", "", "MC"}}};
    // One answer serves both claims, since the question is asked once for the whole batch.
    ui.answerNext(platform::ModalResult::ok);
    actions->Item("DeleteAllCheckedClaims1")->trigger();
    EXPECT_EQ(status(1), "DEL");
    EXPECT_EQ(status(2), "DEL");
    EXPECT_NE(std::find(list.calls.begin(), list.calls.end(), "Processed 2 of 2 claims ..."), list.calls.end());
    EXPECT_EQ(ui.texts().front(), "Ready to delete all checked claims?");
}

}  // namespace
}  // namespace claims::operations::list::qt
