// The claim list window with a claim archive, over real claim tables built
// from the installed structure dictionary: an archive made and opened from
// the File menu, claims archived from the list, the archive view with every
// action it offers, and the ways the archive closes.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QPushButton>

#include <filesystem>

#include "claims/operations/archives/archive_maintenance.h"
#include "claims/operations/archives/tests/archive_fixture.h"
#include "claims/operations/list/actions/qt/claim_list_actions.h"
#include "claims/operations/list/qt/claim_list_archive_view.h"
#include "claims/operations/list/qt/claim_list_window.h"
#include "claims/operations/reports/qt/claim_detail_report.h"
#include "core/access_lock.h"
#include "core/core_state.h"
#include "core/neighbour_services.h"
#include "core/settings.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/cb_dataset.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "dbaccess/grids/rwt_grid.h"
#include "platform/delphi/clock.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "responses/claim_status_history.h"

namespace claims::operations::list::qt {
namespace {

using platform::ModalResult;
using platform::delphi::EncodeDate;

// RoundTrip and LockAndClose compare this text whole with what the window shows, so a change of
// wording or spacing on either side fails them. It is put when an archive is closed from the menu
// or the list's Close: yes packs and closes, no closes without packing, and cancel leaves the
// archive open.
constexpr const char* kPackQuestion =
    "The claim archive may be packed to minimize size and improve future performance. The packing operation may "
    "take several minutes depending on archive size and network performance. Would you like to pack this claim "
    "archive?";
// RoundTrip expects this after the pack question, having archived claims while the archive was
// open.
constexpr const char* kArchivedNotice =
    "Claims have been archived during this session. It is recommended that the claim databases be packed "
    "periodically to reclaim free disk space and to ensure optimum system performance. Database packing should "
    "only be performed by your system administrator.";

// The folder is made first because saving an image does not create missing directories. mkpath
// also succeeds when the folder is already there, so each caller can use this without a check.
QString OutputPath(const char* name) {
    QDir().mkpath(QString::fromLatin1(kestr::testing::kTestOutputDir));
    return QString::fromLatin1(kestr::testing::kTestOutputDir) + "/" + name;
}

// Runs a real claim list window against real tables, with only the dialogs and child windows
// replaced by callbacks. Folders, settings and session rights live in one process-wide core, so
// SetUp copies them before changing them and TearDown puts them back. A test normally makes an
// archive, adds claims to it, sets toOpen, builds the window from layouts, calls answerDialogs and
// then works through Trigger. Results are read from the table files as well as from the window,
// and a second core plays another workstation that competes for the archive lock.
class ClaimListArchiveTest : public archives::testing::ArchiveTest {
protected:
    void SetUp() override {
        // The Qt application has to exist before a test builds its window, because Qt aborts on a
        // widget made without one.
        platform::testing::testApp();
        ArchiveTest::SetUp();
        // Plain copies, taken before the lines below change the originals. Without them the next
        // test in the process would start with this test's folders, limits and rights.
        savedFolders = core::core().folders;
        savedSettings = core::core().settings;
        savedRights = core::core().SessionRights;
        // The process-wide core now works in the fixture's folders. otherWorkstation takes the
        // same folders, which is what makes the two sides meet at one lock.
        core::core().folders = c->folders;
        // With every right granted, an action found disabled in these tests is disabled for some
        // other reason, such as the archive view.
        core::core().SessionRights.fill(true);
        core::Settings& s = core::settings();
        // The fixed clock stands at 12/17/2026, so a limit of two months still lets through the
        // 12/01/2026 that addListedClaim writes to C_PROCDATE.
        s.LimitTransmitClaimsDisplayed = true;
        s.LimitTransmitClaimsDisplayMonths = 2;
        s.LimitTransmitClaimsWarningIssued = true;
        s.RequireExclusiveClaimArchiveAccess = true;
        // RoundTrip expects the "now open" message this brings. LockAndClose and
        // TheProfessionalList turn it off again before they open an archive.
        s.PresentInfoPromptOnClaimArchiveOpen = true;
        s.EnableAnsi276ClaimStatusSupport = true;
        s.EnableUB92ClaimArchiving = true;

        dbaccess::TCBDataDictionary dict("cbdListArchive");
        dict.SetDataBaseName("cdbOrb");
        dict.LoadDictionary();
        // UpdateStructures below works on what is selected here, so a description the dictionary
        // lacks must stop the setup at once. A fatal failure in SetUp skips the test body, but
        // TearDown still runs.
        for (const char* d : {"System Counters", "Types of Bill"}) ASSERT_TRUE(dict.SelectDescription(d)) << d;
        dict.UpdateStructures();
        dbaccess::TCBTable counters;
        counters.DataBaseName = "cdbOrb";
        counters.SetFileAlias("UTILMAST");
        counters.Open();
        counters.AppendStart();
        // Claims brought back from an archive are numbered on from this counter. RoundTrip's first
        // unarchived claim becomes 500 + 1 = 501, well clear of its own claims 11 to 14.
        counters.ReplaceInteger("ID_3", 500);
        ASSERT_TRUE(counters.AppendEnd());
        counters.Close();

        // Paired with UnregisterUserSession in TearDown.
        ASSERT_TRUE(core::userAccess().RegisterUserSession());
        // One default column layout for each kind of list, for institutional claims.
        // TheProfessionalList overwrites them all, and has to do so before its window is built.
        for (int kind = 0; kind < core::forms::kClaimListKindCount; ++kind)
            layouts[static_cast<std::size_t>(kind)] = core::forms::DefaultClaimFieldList(true, kind);
        // Set afresh for each test, since TheProfessionalList turns this global on and TearDown
        // does not touch it.
        ClaimListIsProfessional = false;
    }
    void TearDown() override {
        // The access control was built on the core in other, so it has to go first.
        otherAccess.reset();
        other.reset();
        // The session was registered in the test's folders, so it is ended while the core still
        // points there. Restoring savedFolders first would look for it in the wrong place.
        core::userAccess().UnregisterUserSession();
        // Shared tables and lists outlive a single test. They are dropped before the base class
        // takes down the data they were read from.
        core::FreeSharedTables();
        core::ResetGlobalLists();
        core::ResetNeighbourServices();
        core::core().folders = savedFolders;
        core::core().settings = savedSettings;
        core::core().SessionRights = savedRights;
        ArchiveTest::TearDown();
    }

    // An archive made on 01/02/2025 by version 1.0.0.0; its folder, or "".
    std::string makeArchive(bool institutional, const std::string& name) {
        // The two kinds of claim have separate archive roots: "Year End" gives archub92/Year End/
        // for institutional claims and arch1500/Year End/ for professional ones. The closing slash
        // matters, because callers append file names directly.
        const std::string folder = data + (institutional ? "archub92/" : "arch1500/") + name + "/";
        // Both dates start at 01/02/2025 so that a later close can be seen to move MODIFY_DATE
        // while CREATE_DATE stays.
        const archives::TClaimArchiveDetails details{EncodeDate(2025, 1, 2), EncodeDate(2025, 1, 2), "1.0.0.0"};
        return archives::CreateClaimArchive(services(), institutional, folder, details) ? folder : std::string();
    }
    // A transmitted or paid claim inside the default transmit window.
    void addListedClaim(long number, const char* location, std::string dir = {}) {
        // An empty dir means the current claim tables, otherwise the claim goes into that archive
        // folder. The patient name is built from the number, so claim 11 is PATIENT11. The dates
        // and names go through setField, which writes BCCLAIM.DBF, so this helper serves
        // institutional claims only.
        addClaim(true, number, location, dir);
        setField(dir.empty() ? data : dir, number, "C_PROCDATE", "20261201");
        setField(dir.empty() ? data : dir, number, "C_PATLNAME", ("PATIENT" + std::to_string(number)).c_str());
    }
    // Walks the whole table and changes each row that carries the number, so a number present
    // twice gets the value in both rows. A number that is not found changes nothing and raises no
    // failure. The ASSERT lines leave this helper only, not the test that called it.
    void setField(const std::string& dir, long number, const char* field, const char* value) {
        DATA4 d = d4open(code(), (dir + "BCCLAIM.DBF").c_str());
        ASSERT_NE(d, 0u);
        ASSERT_NE(i4open(d, nullptr), 0u);  // the tags follow the change
        // The whole file is locked rather than one record, since more than one row may match.
        ASSERT_EQ(d4lockAll(d), 0);
        for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1))
            if (f4long(d4field(d, "CLAIM")) == number) f4assign(d4field(d, field), value);
        ASSERT_EQ(d4flush(d), 0);
        d4close(d);
    }
    // A field of the live header row of claim in dir, read by another workstation.
    std::string fieldOf(const std::string& dir, long number, const char* field) {
        // Opened through reader, a separate CODE4 from the window's, so the value comes from what
        // was written and not from the window's own buffers. The result is "?" if the table does
        // not open, "-" if no live row has the number, and an empty string if the field is blank.
        // Should several live rows match, the last one counts.
        DATA4 d = d4open(reader, (dir + "BCCLAIM.DBF").c_str());
        if (!d) return "?";
        std::string value = "-";
        for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1))
            if (!d4deleted(d) && f4long(d4field(d, "CLAIM")) == number) value = f4str(d4field(d, field));
        d4close(d);
        // A CodeBase error stays set on its CODE4 and would hamper later calls, so each read
        // leaves the reader cleared.
        code4errorCode(reader, 0);
        // Strips blanks at both ends. For "  77.50 " the first kept position is 2 and the last is
        // 6, so 6 - 2 + 1 = 5 characters remain: "77.50".
        const auto first = value.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : value.substr(first, value.find_last_not_of(' ') - first + 1);
    }
    // Another workstation's access control on the same server folder.
    core::UserAccessControl& otherWorkstation() {
        // A second core with its own session on the same folders. The reference returned holds
        // until the next call, which replaces both objects; otherGetsTheArchiveLock makes such a
        // call.
        other = std::make_unique<core::Core>();
        other->folders = c->folders;
        otherAccess = std::make_unique<core::UserAccessControl>(*other);
        EXPECT_TRUE(otherAccess->RegisterUserSession());
        return *otherAccess;
    }
    // Asks by trying: a negative result from AcquireClaimArchiveLock is a refusal. A lock that was
    // granted is released at once, so the question leaves the archive free for the window under
    // test.
    bool otherGetsTheArchiveLock() {
        core::UserAccessControl& a = otherWorkstation();
        const bool got = a.AcquireClaimArchiveLock(false) >= 0;
        if (got) a.ReleaseClaimArchiveLock();
        otherAccess.reset();
        return got;
    }
    // The archive dialog: maintain mode makes "Round Trip" with its New,
    // open mode chooses toOpen.
    void answerDialogs(TfrmClaimList& w) {
        // Takes the place of the modal archive dialog, which would otherwise wait for a user.
        // Returning true means an archive was chosen and its name is in chosen; false means the
        // dialog was closed without a choice. The callback uses the fixture's members, so the
        // window must not outlive the test.
        w.Archive().archiveDialog = [this](bool openMode, bool allowNew, std::string& chosen) {
            // Records how the dialog was called, for example "open new" for open mode with New
            // allowed. An empty list proves that the dialog was never reached.
            dialogs.push_back(std::string(openMode ? "open" : "maintain") + (allowNew ? " new" : ""));
            if (openMode) {
                chosen = toOpen;
                return true;
            }
            // New archives are made by the real maintenance code; only its prompt for a name is
            // answered here. That name also becomes the folder, archub92/Round Trip/.
            archives::ClaimArchiveMaintenance m({core::core(), ui, code()}, true,
                                                [](const std::string&, const std::string&, std::string& value) {
                                                    value = "Round Trip";
                                                    return true;
                                                });
            m.programVersion = [] { return platform::parseVersion("4.2.0.17"); };
            EXPECT_TRUE(m.NewArchive());
            return false;  // the dialog's "&Close"
        };
    }
    // The grid loads its rows in pages, so everything is fetched before the rows are counted.
    // Without that a long list would look shorter than it is.
    static std::vector<int> Listed(TfrmClaimList& w) {
        std::vector<int> out;
        auto* model = w.Grid()->model();
        while (model->canFetchMore({})) model->fetchMore({});
        for (int r = 0; r < model->rowCount(); ++r)
            out.push_back(w.GridModel().data(w.GridModel().index(r, 0)).toString().trimmed().toInt());
        // Sorted by number, so the tests compare which claims are listed and not the order the
        // grid shows them in.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Makes the claim the grid's current row, as a click would. A claim that is not listed fails
    // here by name, instead of letting the next action run on whatever row was current.
    static void Select(TfrmClaimList& w, int claim) {
        auto* model = w.Grid()->model();
        while (model->canFetchMore({})) model->fetchMore({});
        for (int r = 0; r < model->rowCount(); ++r)
            if (w.GridModel().data(w.GridModel().index(r, 0)).toString().trimmed().toInt() == claim) {
                w.Grid()->setCurrentIndex(model->index(r, 1));
                // The actions work on the dataset's current record, so it has to have followed the
                // grid before any action is triggered.
                ASSERT_EQ(w.CurrentDataSet().FieldAsInteger("CLAIM"), claim);
                return;
            }
        FAIL() << "claim " << claim << " is not listed";
    }
    // findText gives -1 for an unknown text, and setCurrentIndex(-1) would quietly empty the box.
    // The assertion stops that from passing as a choice.
    static void Choose(QComboBox* box, const char* text) {
        const int i = box->findText(QString::fromLatin1(text));
        ASSERT_GE(i, 0) << text;
        box->setCurrentIndex(i);
    }
    static QStringList Items(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }
    // trigger() on a disabled action does nothing and reports nothing. Checking first turns a
    // command that was not on offer into a failure that names it.
    static void Trigger(QAction* a) {
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isVisible() && a->isEnabled()) << a->objectName().toStdString();
        a->trigger();
    }

    // In force from the fixture's construction, before SetUp runs. The transmit window and the
    // dates written to CLARCDET.TXT are reckoned from this day.
    platform::delphi::ScopedFixedClock clock{EncodeDate(2026, 12, 17)};
    core::Folders savedFolders;
    core::Settings savedSettings;
    decltype(core::Core::SessionRights) savedRights;
    // Declared before otherAccess, which refers to it, so that destruction also takes the access
    // control first.
    std::unique_ptr<core::Core> other;
    std::unique_ptr<core::UserAccessControl> otherAccess;
    TfrmClaimList::Layouts layouts;
    std::vector<std::string> dialogs;
    // The archive name that answerDialogs gives in open mode. The default is the one its maintain
    // mode creates.
    std::string toOpen = "Round Trip";
};

// One window is taken through an archive's whole life, and each step builds on the one before. The
// three claims archived become 1, 2 and 3 there; claim 1 is then unarchived, claim 3 is purged,
// and claim 2 stays for the form, payment and status checks.
TEST_F(ClaimListArchiveTest, RoundTrip) {
    // Claims 11 and 13 are TR and 12 is PD. Archived in that order they become 1, 2 and 3, so the
    // archive's one paid claim is number 2. Claim 14 is CL and must stay behind throughout.
    for (long n : {11, 12, 13}) addListedClaim(n, n == 12 ? "PD" : "TR");
    addClaim(true, 14, "CL");
    TfrmClaimList w(layouts);
    w.show();
    answerDialogs(w);
    ClaimListArchiveView& archive = w.Archive();
    // The File menu's items get their state when the menu opens. The menu is not popped up here,
    // so its handler is called by hand before the states are read.
    archive.File1Click();
    EXPECT_TRUE(archive.OpenClaimArchive1->isEnabled() && archive.MaintainClaimArchives1->isEnabled());
    EXPECT_FALSE(archive.ViewArchivedClaims1->isEnabled() || archive.CloseClaimArchive1->isEnabled());

    // Made from the dialog of "&Maintain Claim Archives": the lock goes with the dialog.
    Trigger(archive.MaintainClaimArchives1);
    const std::string folder = data + "archub92/Round Trip/";
    EXPECT_EQ(filesIn(folder).size(), 25u);  // 24 table files and CLARCDET.TXT
    EXPECT_TRUE(otherGetsTheArchiveLock());

    Trigger(archive.OpenClaimArchive1);
    ASSERT_TRUE(w.ArchiveOpen());
    EXPECT_EQ(dialogs, (std::vector<std::string>{"maintain new", "open new"}));
    // rfind with position 0 can match only at the start, so this tests the beginning of the
    // message and leaves the rest of its wording free.
    EXPECT_EQ(ui.texts().back().rfind("The selected claim archive is now open.", 0), 0u);
    EXPECT_FALSE(otherGetsTheArchiveLock());
    archive.File1Click();
    EXPECT_FALSE(archive.OpenClaimArchive1->isEnabled() || archive.MaintainClaimArchives1->isEnabled());
    EXPECT_TRUE(archive.ViewArchivedClaims1->isEnabled() && archive.CloseClaimArchive1->isEnabled());
    EXPECT_EQ(archive.ViewArchivedClaims1->text(), "&View Archived Claims");

    // Archive the three transmitted and paid claims from the list.
    Choose(w.cbLocation, "TR/PD -- transmitted + paid");
    ASSERT_EQ(Listed(w), (std::vector<int>{11, 12, 13}));
    w.CheckAllClaims1Click();
    // The answer is queued before the trigger because the question is asked, and must be answered,
    // inside trigger() itself.
    ui.answerNext(ModalResult::ok);
    Trigger(w.Actions().Item("ArchiveAllCheckedClaims1"));
    EXPECT_EQ(Listed(w), std::vector<int>{});
    for (long n : {11, 12, 13}) EXPECT_EQ(rowsOf(data, "BCCLAIM", "CLAIM", n), 0) << n;
    for (long n : {1, 2, 3}) EXPECT_EQ(rowsOf(folder, "BCCLAIM", "CLAIM", n), 1) << n;  // archive numbers
    EXPECT_EQ(rowsOf(folder, "BCLINES", "CLAIM", 3), 1);

    // The archive view keeps the location chosen, drops "CL" and the
    // default transmit window, and offers no transmission commands.
    Choose(w.cbLocation, "PD -- paid only");
    // Confirms that the default limit is set before the view changes. Otherwise the zero expected
    // below would prove nothing.
    ASSERT_EQ(w.AdvancedCriteria().transmitFrom, w.TransmitDateLimit());
    Trigger(archive.ViewArchivedClaims1);
    ASSERT_TRUE(w.InArchiveView());
    EXPECT_EQ(w.windowTitle(), "Institutional Claim List - Archive: Round Trip");
    EXPECT_EQ(Items(w.cbLocation), (QStringList{"TR/PD -- transmitted + paid", "TR -- transmitted only",
                                                "PD -- paid only"}));
    EXPECT_EQ(w.cbLocation->currentText(), "PD -- paid only");
    EXPECT_EQ(w.AdvancedCriteria().transmitFrom, 0);
    EXPECT_EQ(w.FilterExpression().find("C_PROCDATE"), std::string::npos);
    // The archive's number 2 is the former claim 12, the paid one.
    EXPECT_EQ(Listed(w), std::vector<int>{2});
    Choose(w.cbLocation, "TR/PD -- transmitted + paid");
    EXPECT_EQ(Listed(w), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(w.CheckAllClaimsFromSelectedTransmission1->isEnabled());
    EXPECT_FALSE(w.CheckAllClaimsQueuedForStatusRequest1->isEnabled());
    EXPECT_FALSE(w.RefreshClaimList1->isEnabled());  // the archive lock is required
    EXPECT_FALSE(w.Actions().BtnNew->isEnabled());
    archive.File1Click();
    EXPECT_EQ(archive.ViewArchivedClaims1->text(), "&View Current Claims");
    EXPECT_TRUE(w.grab().save(OutputPath("claim_list_archive_view.png")));
    // popup() returns at once, unlike exec(), so the open menu can be grabbed and then hidden from
    // the same code.
    w.File1->popup(w.mapToGlobal(QPoint(10, 20)));
    EXPECT_TRUE(w.File1->grab().save(OutputPath("claim_list_archive_file_menu.png")));
    w.File1->hide();

    // Unarchived, claim 1 comes back under a new number.
    Select(w, 1);
    // The same action serves both directions: the lookup name stays ArchiveSelectedClaim1 while
    // its text follows the view.
    QAction* unarchive = w.Actions().Item("ArchiveSelectedClaim1");
    EXPECT_EQ(unarchive->text(), "Unarchive Selected Claim");
    ui.answerNext(ModalResult::ok);
    Trigger(unarchive);
    EXPECT_EQ(rowsOf(folder, "BCCLAIM", "CLAIM", 1), 0);
    EXPECT_EQ(rowsOf(data, "BCCLAIM", "CLAIM", 501), 1);
    EXPECT_EQ(rowsOf(data, "BCLINES", "CLAIM", 501), 1);
    EXPECT_EQ(Listed(w), (std::vector<int>{2, 3}));

    // Purged in archive view: gone from the archive only.
    Select(w, 3);
    ui.answerNext(ModalResult::ok);
    Trigger(w.Actions().Item("PurgeSelectedClaim1"));
    EXPECT_EQ(rowsOf(folder, "BCCLAIM", "CLAIM", 3), 0);
    EXPECT_EQ(rowsOf(folder, "BCLINES", "CLAIM", 3), 0);
    EXPECT_EQ(rowsOf(data, "BCCLAIM", "CLAIM", 501), 1);
    EXPECT_EQ(Listed(w), std::vector<int>{2});

    // The claim form sees the archived claim, read-only, with the tables
    // switched to the archive for as long as it is open.
    const DATA4 header = archive.Session().ArchiveHeader();
    // What the claim form's callback finds while it runs. It has to be noted there, because the
    // tables are switched back before Trigger returns and nothing of the switch could be seen
    // afterwards.
    struct Shown {
        long claim;
        bool readOnly, listTable;
        long lines;
        bool switched;
    };
    std::vector<Shown> shown;
    // Opens BCLINES by its ordinary alias, as the claim form would. The archive has one line for
    // claim 2 and the current tables have none, so a count of 1 shows that the alias led to the
    // archive.
    w.Actions().windows.showClaim = [&](long claim, bool readOnly, bool useListTable, bool) {
        dbaccess::TCBTable lines;
        lines.DataBaseName = "cdbOrb";
        lines.SetFileAlias("BCLINES");
        lines.Open();
        long n = 0;
        for (lines.GoTop(); !lines.Eof(); lines.Skip(1)) n += lines.FieldAsInteger("CLAIM") == claim;
        lines.Close();
        // If the list table is not set, claim 0 is recorded, so the comparison below fails in the
        // ordinary way instead of crashing inside the callback.
        dbaccess::TCBTable* listed = core::core().ClaimListTableUB92;
        shown.push_back({listed ? static_cast<long>(listed->FieldAsInteger("CLAIM")) : 0, readOnly, useListTable, n,
                         code4data(code(), "BCCLAIM") == header});
        return false;
    };
    Select(w, 2);
    Trigger(w.Actions().Item("ViewUpdateSelectedClaim1"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].claim, 2);
    EXPECT_TRUE(shown[0].readOnly && shown[0].listTable && shown[0].switched);
    EXPECT_EQ(shown[0].lines, 1);
    EXPECT_EQ(code4data(code(), "BXCLAIM"), header);  // switched back

    // Payments and status history: read-only windows whose outcome lands
    // in the archive's header.
    bool paymentsReadOnly = false, historyReadOnly = false;
    // Stands where the payment window would open and returns its result: changed, paid on
    // 12/10/2026, 77.5 in all. The window under test then has to write these to the archive's
    // header row.
    w.Actions().windows.showPayments = [&](const ClaimPaymentHistoryRequest& r) {
        paymentsReadOnly = r.readOnly;
        return ClaimPaymentHistoryOutcome{true, EncodeDate(2026, 12, 10), 77.5};
    };
    Select(w, 2);
    Trigger(w.Actions().Item("ShowSelectedClaimPayments1"));
    EXPECT_TRUE(paymentsReadOnly);
    EXPECT_EQ(fieldOf(folder, 2, "C_PAIDDATE"), "20261210");
    // Compared as a number, so the padding and decimals of the stored field do not matter.
    EXPECT_DOUBLE_EQ(std::stod(fieldOf(folder, 2, "C_PAIDAMT")), 77.5);
    // Unlike the payments callback this one hands its result back through info, which also brings
    // the read-only flag in.
    w.Actions().windows.showStatusHistory = [&](responses::TClaimStatusHistoryInfo& info) {
        historyReadOnly = info.readOnly;
        info.statusRequestIndicator = "P";
        info.statusRequestDate = EncodeDate(2026, 12, 11);
        return true;
    };
    Select(w, 2);
    Trigger(w.Actions().Item("ShowSelectedClaimStatusHistory1"));
    EXPECT_TRUE(historyReadOnly);
    EXPECT_EQ(fieldOf(folder, 2, "C_STREQIND"), "P");
    EXPECT_EQ(fieldOf(folder, 2, "C_STREQDT"), "20261211");
    // Claim 501 was in the archive earlier but now lives in the current tables. Its blank field
    // shows that the status change did not land there.
    EXPECT_EQ(fieldOf(data, 501, "C_STREQIND"), "");

    // "&Close Claim Archive" with the pack: the current claims come back,
    // with the default transmit window and the purged row packed away.
    ui.clear();
    // Yes to the pack question. The texts were cleared just before, so the comparison below sees
    // what closing alone puts up, in order.
    ui.answerNext(ModalResult::yes);
    Trigger(archive.CloseClaimArchive1);
    EXPECT_FALSE(w.ArchiveOpen() || w.InArchiveView());
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{kPackQuestion, kArchivedNotice}));
    EXPECT_EQ(w.windowTitle(), "Institutional Claim List");
    EXPECT_EQ(w.cbLocation->count(), 4);
    EXPECT_EQ(w.cbLocation->currentText(), "TR/PD -- transmitted + paid");
    EXPECT_EQ(w.AdvancedCriteria().transmitFrom, w.TransmitDateLimit());
    // Purging and unarchiving only mark rows deleted; the pack removes them from the file. The
    // rows of claims 1 and 3 are therefore gone.
    EXPECT_EQ(deletedRows(folder, "BCCLAIM"), 0);
    EXPECT_EQ(core::test_support::readFile(folder + "CLARCDET.TXT"),
              "CREATE_DATE=12/17/2026\r\nMODIFY_DATE=12/17/2026\r\nVERSION=4.2.0.17\r\n");
    EXPECT_TRUE(otherGetsTheArchiveLock());
    EXPECT_TRUE(w.RefreshClaimList1->isEnabled());
    // Claims 11 to 13 left for the archive, 2 is still there and 3 was purged. Claim 14 is CL,
    // which this location leaves out.
    EXPECT_EQ(Listed(w), std::vector<int>{501});  // back among the current claims
    Choose(w.cbLocation, "CL -- to be transmitted");
    EXPECT_EQ(Listed(w), std::vector<int>{14});
}

// The lock keeps other workstations out; the list's "&Close" asks to pack,
// and its Cancel keeps both the archive and the window open.
TEST_F(ClaimListArchiveTest, LockAndClose) {
    const std::string folder = makeArchive(true, "Year End");
    ASSERT_FALSE(folder.empty());
    addListedClaim(1, "TR", folder);
    addListedClaim(2, "PD", folder);
    toOpen = "Year End";
    core::settings().PresentInfoPromptOnClaimArchiveOpen = false;
    TfrmClaimList w(layouts);
    w.show();
    answerDialogs(w);
    ClaimListArchiveView& archive = w.Archive();

    core::UserAccessControl& second = otherWorkstation();
    // The other workstation takes the lock first, so the window's own attempt has to be refused.
    ASSERT_GE(second.AcquireClaimArchiveLock(false), 0);
    Trigger(archive.OpenClaimArchive1);
    EXPECT_FALSE(w.ArchiveOpen());
    // The lock is tried before the dialog is shown, so a refused user is never asked to choose an
    // archive.
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(ui.texts().back(),
              "Another user is currently archiving claims or performing some other activity that requires exclusive "
              "claim archive control. Please perform this archive operation at a later time.");
    // Has to be given up before the next attempt, which is expected to succeed.
    second.ReleaseClaimArchiveLock();

    Trigger(archive.OpenClaimArchive1);
    ASSERT_TRUE(w.ArchiveOpen());
    EXPECT_FALSE(otherGetsTheArchiveLock());
    Trigger(archive.ViewArchivedClaims1);
    EXPECT_EQ(Listed(w), (std::vector<int>{1, 2}));
    Select(w, 2);
    ui.answerNext(ModalResult::ok);
    Trigger(w.Actions().Item("PurgeSelectedClaim1"));
    // The one row that a pack would remove. It is still counted as deleted after the close without
    // a pack, which shows that none took place.
    ASSERT_EQ(deletedRows(folder, "BCCLAIM"), 1);

    ui.clear();
    ui.answerNext(ModalResult::cancel);
    // The button is tried here and the menu's Close1 at the end of the test; both have to ask the
    // pack question.
    w.BtnClose->click();
    EXPECT_EQ(ui.texts(), std::vector<std::string>{kPackQuestion});
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.ArchiveOpen() && w.InArchiveView());
    EXPECT_EQ(w.windowTitle(), "Institutional Claim List - Archive: Year End");

    // Closed without the pack from archive view: the current claims and the
    // default transmit window come back; the purged row stays in the file.
    ui.answerNext(ModalResult::no);
    Trigger(archive.CloseClaimArchive1);
    EXPECT_FALSE(w.ArchiveOpen());
    EXPECT_EQ(w.windowTitle(), "Institutional Claim List");
    EXPECT_EQ(w.cbLocation->itemText(0), "CL -- to be transmitted");
    EXPECT_EQ(w.AdvancedCriteria().transmitFrom, w.TransmitDateLimit());
    EXPECT_EQ(deletedRows(folder, "BCCLAIM"), 1);
    // CREATE_DATE and VERSION are those makeArchive wrote; only MODIFY_DATE has moved to the fixed
    // clock's day, even though no pack was made.
    EXPECT_EQ(core::test_support::readFile(folder + "CLARCDET.TXT"),
              "CREATE_DATE=01/02/2025\r\nMODIFY_DATE=12/17/2026\r\nVERSION=1.0.0.0\r\n");
    EXPECT_TRUE(otherGetsTheArchiveLock());

    // The list's "&Close" with an archive open and No: both close.
    Trigger(archive.OpenClaimArchive1);
    ASSERT_TRUE(w.ArchiveOpen());
    ui.answerNext(ModalResult::no);
    // No closes the archive without packing and lets the window close too, where Cancel above
    // stopped both.
    w.Close1->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.ArchiveOpen());
    EXPECT_TRUE(otherGetsTheArchiveLock());
}

// A child table that will not open: the tables are switched back and the
// claim form never opens; the window closing otherwise shuts the archive.
TEST_F(ClaimListArchiveTest, AFailedSwitchRunsNoAction) {
    const std::string folder = makeArchive(true, "Year End");
    ASSERT_FALSE(folder.empty());
    addListedClaim(1, "TR", folder);
    toOpen = "Year End";
    // Held by pointer so that the window can be destroyed in mid-test and the state it leaves
    // behind examined.
    auto w = std::make_unique<TfrmClaimList>(layouts);
    w->show();
    answerDialogs(*w);
    Trigger(w->Archive().OpenClaimArchive1);
    Trigger(w->Archive().ViewArchivedClaims1);
    // Kept from before the failure, to check that this same handle is back under the BXCLAIM alias
    // afterwards and not a newly opened one.
    const DATA4 header = w->Archive().Session().ArchiveHeader();
    // The last child table fails, after the others opened.
    w->Archive().Session().SetChildTableOpener([](CODE4 code, const std::string& path) -> DATA4 {
        // A zero handle is how a failed open is reported. Other tables open normally, so by then
        // there are open tables that have to be put back.
        return path.find("BCRECID") != std::string::npos ? 0 : d4open(code, path.c_str());
    });
    int opened = 0;
    // The comma operator counts the call and then returns false. The count has to stay 0, as the
    // form must not open over half-switched tables.
    w->Actions().windows.showClaim = [&](long, bool, bool, bool) { return ++opened, false; };
    Select(*w, 1);
    Trigger(w->Actions().Item("ViewUpdateSelectedClaim1"));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(code4data(code(), "BXCLAIM"), header);
    EXPECT_EQ(code4data(code(), "BCCPAYER"), 0u);

    ui.clear();
    w->close();
    EXPECT_TRUE(ui.texts().empty());  // no pack question
    EXPECT_FALSE(w->ArchiveOpen());
    w.reset();
    // Destroying the window leaves no archive header open under this alias.
    EXPECT_EQ(code4data(code(), "BXCLAIM"), 0u);
    EXPECT_EQ(core::globalLists().UB92ClaimListCaption, "Institutional Claim List");
    EXPECT_TRUE(otherGetsTheArchiveLock());
}

// The detail report from archive view counts the archive's lines and
// leaves the list as it found it.
TEST_F(ClaimListArchiveTest, DetailReportOfArchivedClaims) {
    const std::string folder = makeArchive(true, "Year End");
    ASSERT_FALSE(folder.empty());
    addListedClaim(1, "PD", folder);
    // A current claim of the same number with two lines of its own.
    addListedClaim(1, "PD");
    // A second line under number 1 in the current tables, addListedClaim having made the first. A
    // report that read these instead of the archive would print 0/2 where 0/1 is expected.
    addClaim(true, 1, "PD");
    toOpen = "Year End";
    core::settings().IncludeUB92ClaimDetailLineCount = true;
    TfrmClaimList w(layouts);
    w.show();
    answerDialogs(w);
    Trigger(w.Archive().OpenClaimArchive1);
    Trigger(w.Archive().ViewArchivedClaims1);
    const QString pdf = OutputPath("claim_list_archive_detail.pdf");
    bool busyDuring = false;
    std::string database;
    // Called with the report run before it starts. It notes which database the run reads, lets it
    // go ahead without a printer, and sends the preview to a PDF file instead of a window.
    w.prepareDetailReport = [&](reports::ClaimDetailReportRun& run) {
        database = run.databaseName;
        run.checkPrinter = [] { return true; };
        run.preview = [&](platform::reports::Report& r) {
            // Read while the report is being shown, because the window is no longer busy once the
            // trigger returns.
            busyDuring = w.Busy();
            EXPECT_TRUE(r.renderPdf(pdf));
        };
    };
    w.Reports1Click();
    // Nothing is checked, so the command covers all listed claims.
    EXPECT_EQ(w.PrintClaimDetailReport1->text(), "Print Claim Detail Report (All Listed Claims)");
    Trigger(w.PrintClaimDetailReport1);
    EXPECT_TRUE(busyDuring);
    EXPECT_FALSE(w.Busy());
    EXPECT_EQ(database, "cdbArchive");
    // Needs pdftotext on the machine. If it cannot be started, waitForFinished returns false and
    // the test stops there rather than searching an empty text.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const std::string text = p.readAllStandardOutput().toStdString();
    EXPECT_NE(text.find("UNITS/LINES"), std::string::npos) << text;
    EXPECT_NE(text.find("0/1"), std::string::npos) << text;  // the archived claim's one line
    EXPECT_EQ(text.find("0/2"), std::string::npos) << text;
    EXPECT_EQ(Listed(w), std::vector<int>{1});
}

// The professional twin over its own archive root and tables.
TEST_F(ClaimListArchiveTest, TheProfessionalList) {
    const std::string folder = makeArchive(false, "Prof Year");
    ASSERT_FALSE(folder.empty());
    // addClaim is used directly because addListedClaim would write to BCCLAIM.DBF. These claims
    // therefore get no C_PROCDATE from this test, and are listed all the same, since the archive
    // view drops the transmit window.
    addClaim(false, 4, "TR", folder);
    addClaim(false, 5, "PD", folder);
    toOpen = "Prof Year";
    core::settings().PresentInfoPromptOnClaimArchiveOpen = false;
    // Set before the window is built, together with the layouts, so that both are in place when it
    // chooses its table and columns.
    ClaimListIsProfessional = true;
    for (int kind = 0; kind < core::forms::kClaimListKindCount; ++kind)
        layouts[static_cast<std::size_t>(kind)] = core::forms::DefaultClaimFieldList(false, kind);
    TfrmClaimList w(layouts);
    w.show();
    answerDialogs(w);
    Trigger(w.Archive().OpenClaimArchive1);
    Trigger(w.Archive().ViewArchivedClaims1);
    EXPECT_EQ(w.windowTitle(), "Professional Claim List - Archive: Prof Year");
    EXPECT_EQ(Listed(w), (std::vector<int>{4, 5}));
    Select(w, 5);
    ui.answerNext(ModalResult::ok);
    Trigger(w.Actions().Item("PurgeSelectedClaim1"));
    EXPECT_EQ(rowsOf(folder, "BSCLAIM", "CLAIM", 5), 0);
    EXPECT_EQ(rowsOf(folder, "BSLINES", "CLAIM", 5), 0);
    EXPECT_EQ(Listed(w), std::vector<int>{4});
    ui.answerNext(ModalResult::no);
    Trigger(w.Archive().CloseClaimArchive1);
    EXPECT_EQ(w.windowTitle(), "Professional Claim List");
    // Closing the archive has released its header, so nothing is open under this alias while the
    // window still stands.
    EXPECT_EQ(code4data(code(), "BXCLAIM"), 0u);
}

}  // namespace
}  // namespace claims::operations::list::qt
