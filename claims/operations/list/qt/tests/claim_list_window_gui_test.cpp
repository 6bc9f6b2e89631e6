// The claim list window over a real claim table: the rows it lists and
// their order, check marks, the filter boxes and clearing them.
#include "claims/operations/list/qt/claim_list_window.h"
#include "claims/operations/list/actions/claim_status_queue.h"
#include "claims/operations/list/actions/qt/claim_list_actions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "claims/operations/list/tests/claim_rows.h"
#include "common/lob_lists.h"
#include "core/core_state.h"
#include "core/settings.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/cb_dataset.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "dbaccess/grids/rwt_grid.h"
#include "platform/qtgui/test_app.h"
#include "prepare/log/qt/transmit_log_window.h"

namespace claims::operations::list::qt {
namespace {

// Drives a real claim list window over a small claim table whose rows each test one reason for
// being shown or left out. SetUp builds the tables and layouts; a test then constructs the window,
// works its boxes, keys and menus, and compares what Listed reads from the grid with the claims
// expected. LogHolds prepares a logged transmission and arranges for its modal picker to be
// answered. The window's tables, the global settings and the list kind are shared state, so they
// must be set before the window is built, and other changes to the table show only after a
// refresh.
class ClaimListWindowTest : public core::testing::MainDatabase {
protected:
    void SetUp() override {
        platform::testing::testApp();
        MainDatabase::SetUp();
        savedFolders = core::core().folders;
        core::core().folders = c->folders;
        // Keeps the transmit date out of the filter, so the tests can compare the whole
        // expression. ClearFiltersAndTheTransmitLimit turns the limit on for itself.
        core::settings().LimitTransmitClaimsDisplayed = false;
        CreateTables({"Institutional Claims", "Types of Bill"});
        using platform::delphi::EncodeDate;
        // Under the opening CL filter three of these pass: 3 (ADAMS), 5 (BROWN) and 42 (O'BRIEN),
        // which is also their order by name. By service date the order is 42, 3, 5. The quote in
        // O'BRIEN is there for NameWithAQuoteIsListed.
        testing::AppendClaims("BCCLAIM", {{5, "CL", "UNP", "BROWN", "MCA", "", EncodeDate(2026, 1, 5)},
                                          {3, "CL", "ERR", "ADAMS", "MCA", "", EncodeDate(2026, 1, 3)},
                                          // the backup copy of claim 3 under edit
                                          {-3, "CL", "ERR", "ADAMS", "MCA", "", EncodeDate(2026, 1, 3)},
                                          {8, "CL", "DEL", "CLARK", "MCA", "", EncodeDate(2026, 1, 8)},
                                          {9, "TR", "CLN", "ABLE", "MCA", "", EncodeDate(2026, 1, 9)},
                                          {42, "CL", "CLN", "O'BRIEN", "MCA", "", EncodeDate(2026, 1, 2)},
                                          {11, "CL", "UNP", "ZED", "MCA", "", EncodeDate(2026, 1, 11)}});
        // Marks claim 11's row deleted while leaving it in the file. The row would pass the CL
        // filter otherwise, so it shows that deleted rows are skipped.
        testing::ChangeClaim("BCCLAIM", 11, "", "", true);
        for (int kind = 0; kind < core::forms::kClaimListKindCount; ++kind)
            layouts[static_cast<std::size_t>(kind)] = core::forms::DefaultClaimFieldList(true, kind);
        // Set for each test because TheProfessionalList turns this global on and TearDown does not
        // put it back.
        ClaimListIsProfessional = false;
        // Receives the working copy of a transmission's detail table. It starts empty, and
        // ChecksTheClaimsOfATransmission expects it to be empty again at the end.
        privateDir = install + "private/";
        std::filesystem::create_directories(privateDir);
        // The private database shares the fixture's engine, so TearDown detaches it before the
        // base class runs.
        privateDb.SetCBEngine(&engine);
        privateDb.SetDataPath(privateDir);
    }
    // One logged transmission whose detail table holds these rows; the
    // log's picker, once it shows, chooses it.
    void LogHolds(std::vector<std::pair<int, const char*>> rows) {
        CreateTables({"Institutional Transmission Log", "Institutional Prepare Process"});
        AddRow("XBCLOG", {{"XLFILENAME", "BC260101.001"}});
        {
            // The inner block and the Close see to it that the table is finished with before its
            // files are copied below.
            dbaccess::TCBTable process;
            process.DataBaseName = core::kMainDataBaseName;
            process.SetFileAlias("BCPREPPR");
            process.Open();
            // Each pair is a claim number and its C_TOB. The order given is the order of the rows
            // in the detail table, which need not be that of the list.
            for (const auto& [claim, tob] : rows) {
                process.AppendStart();
                process.ReplaceInteger("C_CLAIM", claim);
                process.ReplaceString("C_TOB", tob);
                ASSERT_TRUE(process.AppendEnd());
            }
            process.Close();
        }
        std::filesystem::create_directories(data + "XBCLOG/DETAIL");
        // The detail files take their names from the log row: BC260101.001 goes with BC260101.D01
        // for the table and BC260101.I01 for its index. copy_file throws if the target exists, so
        // a test can call LogHolds once.
        std::filesystem::copy_file(data + "BCPREPPR.DBF", data + "XBCLOG/DETAIL/BC260101.D01");
        std::filesystem::copy_file(data + "BCPREPPR.MDX", data + "XBCLOG/DETAIL/BC260101.I01");
        // The picker is modal and holds the test inside its own event loop, so the answer has to
        // be queued beforehand. The timer fires as soon as events are processed, which may be
        // before the picker is up.
        QTimer::singleShot(0, [] { ChooseLoggedTransmission(); });
    }
    // Looks for the picker and tries again every 10 ms until it is the active modal window, then
    // presses Select. With no modal window at all the cast gives null as well, and the wait goes
    // on.
    static void ChooseLoggedTransmission() {
        auto* log = dynamic_cast<::prepare::log::TfrmXmitLog*>(QApplication::activeModalWidget());
        if (!log) {
            QTimer::singleShot(10, [] { ChooseLoggedTransmission(); });
            return;
        }
        log->BtnSelect->click();
    }
    void TearDown() override {
        // Detached while the engine still exists; the base class's TearDown comes after.
        privateDb.SetCBEngine(nullptr);
        core::core().folders = savedFolders;
        MainDatabase::TearDown();
    }
    // The claim numbers the grid shows, top to bottom.
    static std::vector<int> Listed(TfrmClaimList& w) {
        std::vector<int> out;
        auto* model = w.Grid()->model();
        while (model->canFetchMore({})) model->fetchMore({});
        // Counted after everything has been fetched, and kept in grid order, so a comparison with
        // Listed tests the sorting as well as the filter.
        for (int r = 0; r < model->rowCount(); ++r) {
            const QVariant v = w.GridModel().data(w.GridModel().index(r, 0));
            out.push_back(v.toString().trimmed().toInt());
        }
        return out;
    }
    core::Folders savedFolders;
    std::string privateDir;
    // The name is what other code uses to find this database, so the object has to exist as long
    // as a window may ask for it.
    dbaccess::TCBDataBase privateDb{"cdbPrivate"};
    TfrmClaimList::Layouts layouts;
};

// Changes one box at a time on the same window; each change has to refilter or resort the list by
// itself, with no further call from the test.
TEST_F(ClaimListWindowTest, ListsThePassingRowsInSortOrder) {
    TfrmClaimList w(layouts);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Institutional Claim List");
    EXPECT_EQ(w.FilterExpression(), "LOCATION='CL'.AND.CLAIM>0.AND.(.NOT.STATUS='DEL')");
    // The first page is read without the view asking.
    EXPECT_EQ(w.Grid()->model()->rowCount(), 3);
    // Patient name order; no backup copy, deleted claim, deleted row or TR claim.
    EXPECT_EQ(Listed(w), (std::vector<int>{3, 5, 42}));
    // By date the claims run 42 (1/2), 3 (1/3), 5 (1/5).
    w.rbServiceDateSeq->setChecked(true);
    EXPECT_EQ(Listed(w), (std::vector<int>{42, 3, 5}));
    // Deleted claims are hidden only while no status is chosen. Asking for DEL brings up claim 8
    // and nothing else.
    w.cbStatus->setCurrentIndex(w.cbStatus->findText("DEL -- deleted"));
    EXPECT_EQ(Listed(w), (std::vector<int>{8}));
    // A new location refills the status box, here with three items, and the DEL choice does not
    // carry over. Claim 9, which is CLN, could not be listed otherwise.
    w.cbLocation->setCurrentIndex(w.cbLocation->findText("TR -- transmitted only"));
    EXPECT_EQ(w.cbStatus->count(), 3);
    EXPECT_EQ(Listed(w), (std::vector<int>{9}));
}

TEST_F(ClaimListWindowTest, CheckMarksKeepSnapshotsAndTheRow) {
    TfrmClaimList w(layouts);
    w.show();
    ASSERT_EQ(Listed(w).size(), 3u);
    // Row 2 in name order is claim 42, the last of the three.
    w.Grid()->setCurrentIndex(w.Grid()->model()->index(2, 1));
    QTest::keyClick(w.Grid(), Qt::Key_Space);
    ASSERT_EQ(w.Checked().Count(), 1);
    // Marks are kept under the claim number padded with zeros to ten digits, so 42 becomes
    // 0000000042.
    EXPECT_TRUE(w.Checked().IsCheckedKey("0000000042"));
    // The entry holds a copy of the claim's payer from the time it was checked, not just its
    // number.
    EXPECT_EQ(w.Checked().Entries().at("0000000042").payerId, "P42");
    EXPECT_EQ(w.lblCheckedCount->text(), "Checked claim count: 1");
    w.Grid()->model()->data(w.Grid()->model()->index(2, 0), Qt::DecorationRole);
    // Checking every claim has to visit the whole list. The next lines require that the grid and
    // the dataset both end up back on claim 42, where the user was.
    w.CheckAllClaims1Click();
    EXPECT_EQ(w.Checked().Count(), 3);
    EXPECT_EQ(w.Grid()->currentIndex().row(), 2);
    EXPECT_EQ(w.CurrentDataSet().FieldAsInteger("CLAIM"), 42);
    w.Reports1Click();
    EXPECT_EQ(w.PrintClaimDetailReport1->text(), "Print Claim Detail Report (All Checked Claims)");
    // A filter change clears them.
    w.cbStatus->setCurrentIndex(1);
    EXPECT_EQ(w.Checked().Count(), 0);
}

TEST_F(ClaimListWindowTest, TheActionsRunFromTheMenusAndTheListFollows) {
    core::core().SessionRights.fill(true);
    TfrmClaimList w(layouts);
    w.show();
    ASSERT_EQ(Listed(w), (std::vector<int>{3, 5, 42}));
    // Row 1 is claim 5, CL and unprocessed: it can be held but not purged, as the two checks below
    // expect.
    w.Grid()->setCurrentIndex(w.Grid()->model()->index(1, 1));  // claim 5, unprocessed
    // The actions' states depend on the current claim, so they are brought up to date after the
    // move and before they are read.
    w.UpdateClaimListActions();
    QAction* hold = w.Actions().Item("HoldSelectedClaim2");
    ASSERT_NE(hold, nullptr);
    EXPECT_TRUE(w.PopupMenu->actions().contains(hold));
    EXPECT_TRUE(hold->isEnabled());
    EXPECT_FALSE(w.Actions().Item("PurgeSelectedClaim1")->isEnabled());

    // Screenshots of the list with its Actions menu and its pop-up menu.
    const QString out = QString::fromLatin1(kestr::testing::kTestOutputDir);
    QDir().mkpath(out);
    QMenu* actionsMenu = nullptr;
    // The menu is looked up by its title, with the ampersand of its shortcut as part of the text.
    // A renamed menu fails at the assertion below.
    for (QMenu* m : w.findChildren<QMenu*>())
        if (m->title() == "&Actions") actionsMenu = m;
    ASSERT_NE(actionsMenu, nullptr);
    EXPECT_TRUE(w.grab().save(out + "/claim_list_window.png"));
    // popup() does not wait for a choice, so the menu can be grabbed while it is open and then
    // hidden.
    actionsMenu->popup(w.mapToGlobal(QPoint(60, 20)));
    EXPECT_TRUE(actionsMenu->grab().save(out + "/claim_list_actions_menu.png"));
    actionsMenu->hide();
    w.PopupMenu->popup(w.Grid()->mapToGlobal(QPoint(80, 40)));
    EXPECT_TRUE(w.PopupMenu->grab().save(out + "/claim_list_popup_menu.png"));
    w.PopupMenu->hide();

    // Hold every checked claim: the run asks once, and the list keeps them.
    w.CheckAllClaims1Click();
    ASSERT_EQ(w.Checked().Count(), 3);
    // Queued in advance, since the question comes up inside trigger(). One answer is enough for
    // all three claims.
    ui.answerNext(platform::ModalResult::ok);
    w.Actions().Item("HoldAllCheckedClaims1")->trigger();
    EXPECT_EQ(ui.texts().back(), "Ready to hold all checked claims?");
    // The marks are used up by the run, but the claims stay listed, because held claims still pass
    // the filter with no status chosen.
    EXPECT_EQ(w.Checked().Count(), 0);
    EXPECT_EQ(Listed(w), (std::vector<int>{3, 5, 42}));
    // Shows that the status was really written: all three claims are now found under HLD.
    w.cbStatus->setCurrentIndex(w.cbStatus->findText("HLD -- held"));
    EXPECT_EQ(Listed(w), (std::vector<int>{3, 5, 42}));

    // Deleting the selected claim leaves a list of the held claims without it.
    w.Grid()->setCurrentIndex(w.Grid()->model()->index(0, 1));
    ui.answerNext(platform::ModalResult::ok);
    w.Actions().BtnDelete->click();
    // Row 0 was claim 3. The list stays filtered on HLD, so the two remaining held claims are what
    // is left.
    EXPECT_EQ(Listed(w), (std::vector<int>{5, 42}));
}

// In name order a row's place is not its record: after checked claims above
// it are deleted the claim the user was on stays current, and a claim that
// still passes is known to pass (so the list rereads in place).
TEST_F(ClaimListWindowTest, AfterAnActionTheListStaysOnTheSameClaim) {
    // Rights are granted before the window is built, so that the delete command is on offer.
    core::core().SessionRights.fill(true);
    // PARKER and QUINN sort after O'BRIEN, giving 3, 5, 42, 50, 51. This leaves claims both above
    // and below the one the user will be on.
    testing::AppendClaims("BCCLAIM", {{50, "CL", "UNP", "PARKER", "MCA", "", 0, 0}, {51, "CL", "UNP", "QUINN", "MCA", "", 0, 0}});
    TfrmClaimList w(layouts);
    w.show();
    ASSERT_EQ(Listed(w), (std::vector<int>{3, 5, 42, 50, 51}));
    // Checks rows 0 and 1, claims 3 and 5, both above claim 42.
    for (const int row : {0, 1}) {
        w.Grid()->setCurrentIndex(w.Grid()->model()->index(row, 1));
        QTest::keyClick(w.Grid(), Qt::Key_Space);
    }
    ASSERT_EQ(w.Checked().Count(), 2);
    w.Grid()->setCurrentIndex(w.Grid()->model()->index(2, 1));
    ASSERT_EQ(w.CurrentDataSet().FieldAsInteger("CLAIM"), 42);
    ui.answerNext(platform::ModalResult::ok);
    w.Actions().Item("DeleteAllCheckedClaims1")->trigger();
    // With two rows gone above it, claim 42 moves from row 2 to row 0. Keeping the row number
    // instead of the claim would have put the user on claim 51.
    EXPECT_EQ(Listed(w), (std::vector<int>{42, 50, 51}));
    EXPECT_EQ(w.CurrentDataSet().FieldAsInteger("CLAIM"), 42);
    EXPECT_EQ(w.Grid()->currentIndex().row(), 0);

    EXPECT_TRUE(w.ClaimStillPassesFilter(42));
    w.Grid()->setCurrentIndex(w.Grid()->model()->index(1, 1));
    ASSERT_EQ(w.CurrentDataSet().FieldAsInteger("CLAIM"), 50);
    EXPECT_TRUE(w.ClaimStillPassesFilter(50));
}

// The queue is shared by the whole process, so the test empties it at both ends. It goes through
// an empty queue, a narrowed list and the whole TR/PD list in turn.
TEST_F(ClaimListWindowTest, QueuedClaimsAreCheckedAndTheQueuePrunedOnlyOnTheWholeList) {
    auto& queue = ClaimStatusRequestQueue(false);
    TfrmClaimList w(layouts);
    w.show();
    queue.clear();
    w.CheckAllClaimsQueuedForStatusRequest1Click();
    EXPECT_EQ(ui.texts().back(), "The claim status request queue is currently empty.");

    // An entry is the claim number, a bar and a date that may be left out. Claim 9 is in the table
    // as TR; 77 is not there.
    queue = {"9|", "77|20260101"};  // 77 no longer exists
    w.cbLocation->setCurrentIndex(w.cbLocation->findText("TR -- transmitted only"));
    w.CheckAllClaimsQueuedForStatusRequest1Click();
    EXPECT_NE(ui.texts().back().find("Please select the 'TR/PD -- transmitted + paid' claim location"), std::string::npos);
    // On a list of TR claims alone, a claim that is not found may simply be paid. Nothing is
    // dropped from the queue and nothing is checked until the whole location is shown.
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_EQ(w.Checked().Count(), 0);

    // Now a claim that is not found is really gone: 77 leaves the queue, the message counts 1 of
    // 2, and claim 9 is checked.
    w.cbLocation->setCurrentIndex(w.cbLocation->findText("TR/PD -- transmitted + paid"));
    w.CheckAllClaimsQueuedForStatusRequest1Click();
    EXPECT_EQ(ui.texts().back().rfind("It has been determined that 1 of the 2 claims", 0), 0u);
    EXPECT_EQ(queue, std::vector<std::string>{"9|"});
    EXPECT_TRUE(w.Checked().IsChecked(9));
    queue.clear();
}

// The default transmit date is a limit of the list and not a filter the user has set. It must not
// enable Clear Filters, and clearing must bring it back rather than remove it.
TEST_F(ClaimListWindowTest, ClearFiltersAndTheTransmitLimit) {
    core::settings().LimitTransmitClaimsDisplayed = true;
    core::settings().LimitTransmitClaimsDisplayMonths = 2;
    core::settings().LimitTransmitClaimsWarningIssued = true;
    TfrmClaimList w(layouts);
    w.show();
    EXPECT_GT(w.AdvancedCriteria().transmitFrom, 0);
    w.cbLocation->setCurrentIndex(w.cbLocation->findText("TR -- transmitted only"));
    EXPECT_NE(w.FilterExpression().find("C_PROCDATE>=STOD('"), std::string::npos);
    EXPECT_FALSE(w.BtnClearFilters->isEnabled());
    // Removes the default limit and adds a payer, so that clearing has one value to restore and
    // one to empty.
    w.AdvancedCriteria().transmitFrom = 0;
    w.AdvancedCriteria().payerId = "P9";
    w.SetAdvancedActive(true);
    // The criteria were written directly, past the window's own boxes, so the filter has to be
    // applied by hand before the buttons are updated.
    w.ApplyClaimListFilter(false);
    w.UpdateClaimListActions();
    EXPECT_TRUE(w.BtnClearFilters->isEnabled());
    w.BtnClearFiltersClick();
    EXPECT_TRUE(w.AdvancedCriteria().payerId.empty());
    // Back to the computed limit, not to zero.
    EXPECT_EQ(w.AdvancedCriteria().transmitFrom, w.TransmitDateLimit());
    EXPECT_FALSE(w.BtnClearFilters->isEnabled());
    EXPECT_NE(w.FilterExpression().find("C_PROCDATE>=STOD('"), std::string::npos);
}

// The filter is a dBASE expression with texts in single quotes, as in LOCATION='CL'. The quote in
// O'BRIEN would end such a text early, so the name has to be written another way; a bad expression
// would show as a wrong list or a message.
TEST_F(ClaimListWindowTest, NameWithAQuoteIsListed) {
    TfrmClaimList w(layouts);
    w.AdvancedCriteria().fromName = "O'BRIEN";
    w.SetAdvancedActive(true);
    w.ApplyClaimListFilter(false);
    EXPECT_EQ(Listed(w), (std::vector<int>{42}));
    EXPECT_TRUE(ui.texts().empty());
}

// The claims of a transmission are checked where the list shows them; the
// missing one and the attachment are reported, the copy is removed.
TEST_F(ClaimListWindowTest, ChecksTheClaimsOfATransmission) {
    // Claim 20 is transmitted and 21 paid, so both pass TR/PD together with claim 9. By name the
    // list runs ABLE 9, BAKER 20, CROSS 21.
    testing::AppendClaims("BCCLAIM", {{20, "TR", "CLN", "BAKER", "MCA", "", 0, 0}, {21, "PD", "CLN", "CROSS", "MCA", "", 0, 0}});
    // Of these four rows 20 and 21 can be checked and 77 is in no table. Row 30 has the type Z3M
    // and is reported as an attachment, so the first message speaks of one missing claim and not
    // two.
    LogHolds({{21, "111"}, {20, "131"}, {77, "111"}, {30, "Z3M"}});
    TfrmClaimList w(layouts);
    w.show();
    w.cbLocation->setCurrentIndex(w.cbLocation->findText("TR/PD -- transmitted + paid"));
    ASSERT_EQ(Listed(w), (std::vector<int>{9, 20, 21}));
    ASSERT_TRUE(w.CheckAllClaimsFromSelectedTransmission1->isEnabled());
    w.CheckAllClaimsFromSelectedTransmission1Click();
    EXPECT_EQ(w.Checked().Count(), 2);
    EXPECT_TRUE(w.Checked().IsChecked(20) && w.Checked().IsChecked(21));
    // The first claim checked becomes the current row.
    EXPECT_EQ(w.CurrentDataSet().FieldAsInteger("CLAIM"), 20);
    // The log has 21 before 20, but the list's order decides: 20 stands at row 1, 21 at row 2.
    EXPECT_EQ(w.Grid()->currentIndex().row(), 1);
    const auto texts = ui.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].rfind("There is one claim from the selected transmission that is no longer present", 0), 0u);
    EXPECT_EQ(texts[1].rfind("The selected transmission includes one or more Institutional Medical Attachments.", 0), 0u);
    // Claim 21 is the paid one that brings this message.
    EXPECT_EQ(texts[2].rfind("At least one of the claims from the selected transmission already has payments", 0), 0u);
    // The detail table was copied to the private folder to be read, and nothing may be left of it
    // there.
    EXPECT_TRUE(std::filesystem::is_empty(privateDir));
}

// A list narrowed to TR: the missing claim brings the location hint, and
// the marks go.
TEST_F(ClaimListWindowTest, ATransmissionOnANarrowedListAsksForTheWholeLocation) {
    // Claim 9 is on the TR list; 77 and 78 are not found. The test expects a single message and no
    // marks, so even claim 9 does not stay checked.
    LogHolds({{9, "111"}, {77, "111"}, {78, "111"}});
    TfrmClaimList w(layouts);
    w.show();
    w.cbLocation->setCurrentIndex(w.cbLocation->findText("TR -- transmitted only"));
    w.CheckAllClaimsFromSelectedTransmission1Click();
    EXPECT_EQ(w.Checked().Count(), 0);
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_EQ(ui.texts()[0].rfind("At least one of the claims from the selected transmission cannot be located", 0), 0u);
}

// Rows another handle removed or added show after a refresh, with no blank
// row, and the current claim stays current.
TEST_F(ClaimListWindowTest, RefreshFollowsOtherHandles) {
    core::settings().EnableAnsi276ClaimStatusSupport = false;
    TfrmClaimList w(layouts);
    w.show();
    // The user is on claim 42 at row 2 before the table changes.
    w.Grid()->setCurrentIndex(w.Grid()->model()->index(2, 1));
    ASSERT_EQ(w.CurrentDataSet().FieldAsInteger("CLAIM"), 42);
    testing::ChangeClaim("BCCLAIM", 3, "", "", true);
    // AARON sorts ahead of every other name. One row goes and one comes, so the count stays at
    // three and only the claims themselves show that the refresh worked.
    testing::AppendClaims("BCCLAIM", {{50, "CL", "UNP", "AARON", "MCA", "", 0, 0}});
    w.RefreshClaimList1Click();
    EXPECT_EQ(Listed(w), (std::vector<int>{50, 5, 42}));
    EXPECT_EQ(w.Grid()->model()->rowCount(), 3);
    // The dataset and the grid are checked separately, as each could have been left on a different
    // row.
    EXPECT_EQ(w.CurrentDataSet().FieldAsInteger("CLAIM"), 42);
    EXPECT_EQ(w.Grid()->currentIndex().row(), 2);
}

// The first screen reads a page, not the list.
TEST_F(ClaimListWindowTest, TheFirstScreenReadsOnePage) {
    // With the fixture's three claims 403 rows pass the filter, far more than the first screen
    // needs. ADAMS sorts before the FILL names, so claim 3 is still at the top.
    for (int i = 0; i < 400; ++i)
        testing::AppendClaims("BCCLAIM", {{100 + i, "CL", "UNP", "FILL" + std::to_string(1000 + i), "MCA", "", 0, 0}});
    TfrmClaimList w(layouts);
    w.show();
    // Lets the window paint, since painting is what asks the model for rows.
    QApplication::processEvents();
    // Two pages leave room for reading ahead, while a pass through the whole table would go far
    // beyond them.
    EXPECT_LE(w.GridModel().RowsRead(), static_cast<std::uint64_t>(2 * w.GridModel().PageSize));
    EXPECT_EQ(w.CurrentDataSet().FieldAsInteger("CLAIM"), 3);
}

// A status or line-of-business filter is counted from the index: the list
// knows its rows at once and shows its first screen and its end from a
// page of reads; one that matches no claim reads none.
TEST_F(ClaimListWindowTest, StatusAndLobFiltersKnowTheirRowsAtOnce) {
    // Claims 100.. : three in four CL (every third unprocessed), the rest TR
    // (every other one with errors); every fifth of Blue Cross.
    const auto location = [](int i) { return i % 4 ? "CL" : "TR"; };
    // For i = 3 the claim is CL and UNP; for i = 4 it is TR and ERR; for i = 8 it is TR and CLN. i
    // = 20 gives TR, ERR and Blue Cross, so claim 120 is one of those the last filter below lists.
    const auto status = [](int i) { return i % 4 ? (i % 3 ? "CLN" : "UNP") : (i % 8 ? "ERR" : "CLN"); };
    const auto lob = [](int i) { return i % 5 ? "MCA" : "BC"; };
    // The line-of-business box is filled from this file. The cached lists are reset afterwards, so
    // that the window built below reads the two codes written here.
    WriteLobFile("bclob.ctl", {"MCA", "BC"});
    common::ResetLobInfoCaches();
    for (int i = 0; i < 400; ++i)
        testing::AppendClaims("BCCLAIM",
                              {{100 + i, location(i), status(i), "FILL" + std::to_string(1000 + i), lob(i), "", 0, 0}});
    // Works out the expected claims from the same rules that filled the table. The names FILL1000
    // to FILL1399 sort as their numbers do, so ascending claim numbers are also the list's order.
    const auto claimsWhere = [&](const std::function<bool(int)>& keep) {
        std::vector<int> out;
        for (int i = 0; i < 400; ++i)
            if (keep(i)) out.push_back(100 + i);
        return out;
    };
    TfrmClaimList w(layouts);
    w.show();
    QApplication::processEvents();
    struct Filter {
        const char *location, *status, *lob;
        std::vector<int> claims;  // in name order, the fixture's claims first
    };
    // BROWN sorts before the FILL names, so claim 5 comes first.
    std::vector<int> unprocessed = {5};  // claim 11 is a deleted row
    for (int c : claimsWhere([&](int i) { return std::string(status(i)) == "UNP"; })) unprocessed.push_back(c);
    std::vector<int> blueCross = claimsWhere([&](int i) { return location(i)[0] == 'C' && lob(i)[0] == 'B'; });
    // Covers a status alone, a status with no claims, a line of business alone, and then a status
    // over one location and, with a line of business, over two.
    const Filter filters[] = {
        {kLocationCL, "UNP -- unprocessed", kAllItem, unprocessed},
        {kLocationCL, "ERF -- has fatal errors", kAllItem, {}},
        {kLocationCL, kAllItem, "BC", blueCross},
        {kLocationTR, "ERR -- has errors", kAllItem,
         claimsWhere([&](int i) { return location(i)[0] == 'T' && std::string(status(i)) == "ERR"; })},
        {kLocationTRPD, "ERR -- has errors", "BC",
         claimsWhere([&](int i) {
             return location(i)[0] == 'T' && std::string(status(i)) == "ERR" && lob(i)[0] == 'B';
         })},
    };
    for (const Filter& f : filters) {
        SCOPED_TRACE(std::string(f.location) + " " + f.status + " " + f.lob);
        ASSERT_GE(w.cbLocation->findText(f.location), 0);
        // The location is set first because changing it refills the status box. A status chosen
        // earlier could be lost.
        w.cbLocation->setCurrentIndex(w.cbLocation->findText(f.location));
        ASSERT_GE(w.cbLOB->findText(f.lob), 0);
        w.cbLOB->setCurrentIndex(w.cbLOB->findText(f.lob));
        ASSERT_GE(w.cbStatus->findText(f.status), 0);
        w.cbStatus->setCurrentIndex(w.cbStatus->findText(f.status));
        QApplication::processEvents();
        // RowsRead counts from the window's beginning, so the reads of the jump to the end are
        // taken as a difference from here.
        const std::uint64_t before = w.GridModel().RowsRead();
        EXPECT_TRUE(w.GridModel().CountKnown());
        EXPECT_EQ(w.Grid()->model()->rowCount(), static_cast<int>(f.claims.size()));
        // An empty list has no last row to go to, and back() on an empty vector is undefined.
        if (f.claims.empty()) continue;
        w.Grid()->setFocus();
        QTest::keyClick(w.Grid(), Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(w.Grid()->currentIndex().row(), static_cast<int>(f.claims.size()) - 1);
        EXPECT_EQ(w.CurrentDataSet().FieldAsInteger("CLAIM"), f.claims.back());
        // Checked before Listed is called, since that fetches every row and would use up the
        // allowance.
        EXPECT_LE(w.GridModel().RowsRead() - before, static_cast<std::uint64_t>(2 * w.GridModel().PageSize));
        EXPECT_EQ(Listed(w), f.claims);
    }
}

// Home, End and the scroll bar still move the grid, and leave no hourglass.
TEST_F(ClaimListWindowTest, HomeEndAndScrollsMoveWithoutLeavingTheHourglass) {
    TfrmClaimList w(layouts);
    w.show();
    ASSERT_EQ(Listed(w).size(), 3u);
    w.Grid()->setFocus();
    // As in a data grid, Ctrl takes Home and End to the first and last row.
    QTest::keyClick(w.Grid(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w.Grid()->currentIndex().row(), 2);
    EXPECT_EQ(w.CurrentDataSet().FieldAsInteger("CLAIM"), 42);
    QTest::keyClick(w.Grid(), Qt::Key_PageDown);  // at the last row already
    QTest::keyClick(w.Grid(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(w.Grid()->currentIndex().row(), 0);
    // The three rows fit on one page, so a single Page Down from the top lands on the last of
    // them.
    QTest::keyClick(w.Grid(), Qt::Key_PageDown);
    EXPECT_EQ(w.Grid()->currentIndex().row(), 2);
    // Qt keeps a stack of override cursors. A null pointer means that each one set during the
    // moves has been taken off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Goes straight to the grid's scroll handler, as a drag of the scroll bar to its end would.
    w.Grid()->VScroll({dbaccess::grids::SB_BOTTOM, 0});
    EXPECT_EQ(w.Grid()->currentIndex().row(), 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(w.BtnPerformance->isVisible() || w.BtnClearParse->isVisible());
}

// The professional list over its own table, with the list's display texts.
TEST_F(ClaimListWindowTest, TheProfessionalList) {
    CreateTables({"Professional Claims"});
    using platform::delphi::EncodeDate;
    // Claim 7 is CL and passes the opening filter; claim 6 is TR and shows that the same filter
    // works on this table.
    testing::AppendClaims("BSCLAIM", {{7, "CL", "CLN", "KING", "MCB", "", EncodeDate(2026, 11, 30), 0},
                                      {6, "TR", "CLN", "HILL", "MCB", "", EncodeDate(2026, 11, 2), 0}});
    // The list kind and the matching layouts have to be in place before the window is built.
    ClaimListIsProfessional = true;
    for (int kind = 0; kind < core::forms::kClaimListKindCount; ++kind)
        layouts[static_cast<std::size_t>(kind)] = core::forms::DefaultClaimFieldList(false, kind);
    TfrmClaimList w(layouts);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Professional Claim List");
    EXPECT_EQ(Listed(w), (std::vector<int>{7}));
    QAbstractItemModel* m = w.Grid()->model();
    // Collects the texts of row 0 from column 1 on. The date is looked for anywhere in the row, so
    // the test does not depend on the order of the default columns.
    QStringList row;
    for (int c = 1; c < m->columnCount(); ++c) row << m->data(m->index(0, c)).toString();
    // The display form month/day/year is what is tested here, not the stored date. On failure the
    // whole row is printed.
    EXPECT_TRUE(row.contains("11/30/2026")) << row.join("|").toStdString();
}

}  // namespace
}  // namespace claims::operations::list::qt
