/*
 * Adds the claim archive to the claim list window: its File menu commands, a second query and grid
 * model over the archive database, and the answers the archive session needs from the list.
 * Commands go to the session, which is made on first use and calls back into this object to show a
 * dialog, switch tables or refilter. ShowDataSet then swaps the list between the live and the
 * archive query. The list's busy flag keeps commands from overlapping, and movingLocation_ marks
 * box changes made by code.
 */
#include "claims/operations/list/qt/claim_list_archive_view.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>

#include <stdexcept>

#include "claims/operations/archives/qt/claim_archive_form.h"
#include "claims/operations/list/list_filter.h"
#include "claims/operations/list/qt/claim_list_model.h"
#include "claims/operations/list/qt/claim_list_window.h"
#include "common/flag_scope.h"
#include "core/access_lock.h"
#include "core/core_state.h"
#include "core/gui/small_windows.h"
#include "core/settings.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "dbaccess/grids/rwt_grid.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace claims::operations::list::qt {

namespace {

// Looks the engine up on each call instead of keeping it, and throws when the claim database is
// missing or has no engine, so callers never get a null.
dbaccess::TCBEngine& MainEngine() {
    dbaccess::TCBDataBase* db = dbaccess::TCBEnv::Instance().FindDatabase(core::kMainDataBaseName);
    if (!db || !db->CBEngine()) throw std::runtime_error("The claim database is not open.");
    return *db->CBEngine();
}

}  // namespace

// Only names the archive's database and table; nothing is opened here. The list's claim type must
// be set before this runs, as it picks the query's name.
ClaimListArchiveView::ClaimListArchiveView(TfrmClaimList& list) : list_(list) {
    query_ = std::make_unique<dbaccess::TwwCBQSet>();
    query_->Name = list_.professional_ ? "ClaimArchiveQueryDataSet1500" : "ClaimArchiveQueryDataSetUB92";
    query_->SetDataBaseName(archives::kArchiveDataBaseName);
    query_->SetFileAlias(archives::kArchiveHeaderAlias);
    gridModel_ = std::make_unique<dbaccess::gridmodel::TCBGridModel>(query_.get());
}

ClaimListArchiveView::~ClaimListArchiveView() {
    // The dataset leaves the archive database before the session frees it.
    try {
        if (query_->Active()) query_->Close();
    } catch (...) {
        // A destructor must not throw; the session closes the files.
    }
    // The session goes while the query it may call back about still exists, and the grid model
    // goes before the query it was built on.
    session_.reset();
    gridModel_.reset();
    query_.reset();
}

// Made on first use. If MainEngine throws, session_ stays empty and the next call tries again. The
// session takes the claim type the other way round, hence the negated flag.
archives::ClaimArchiveSession& ClaimListArchiveView::Session() {
    if (!session_)
        session_ = std::make_unique<archives::ClaimArchiveSession>(core::core(), platform::currentInteraction(),
                                                                   core::userAccess(), MainEngine(),
                                                                   !list_.professional_, *this);
    return *session_;
}

void ClaimListArchiveView::AddFileMenuItems(QMenu* file) {
    const auto add = [&](const char* name, const char* text, std::function<void()> handler) {
        QAction* a = file->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        // With the list as context object, the connections end when the window is destroyed.
        QObject::connect(a, &QAction::triggered, &list_, platform::guardedAction(std::move(handler)));
        return a;
    };
    OpenClaimArchive1 = add("OpenClaimArchive1", "&Open Claim Archive", [this] { ClaimArchiveOperationClick(true); });
    ViewArchivedClaims1 = add("ViewArchivedClaims1", "&View Archived Claims", [this] { ViewArchivedClaims1Click(); });
    CloseClaimArchive1 = add("CloseClaimArchive1", "&Close Claim Archive", [this] { CloseClaimArchive1Click(); });
    MaintainClaimArchives1 =
        add("MaintainClaimArchives1", "&Maintain Claim Archives", [this] { ClaimArchiveOperationClick(false); });
    ClaimArchiveSeparator = file->addSeparator();
    ClaimArchiveSeparator->setObjectName(QStringLiteral("ClaimArchiveSeparator"));
    // Sets the new items' first state. This already creates the session, so the claim database
    // must be open when the menu is built.
    File1Click();
}

// Needs the items from AddFileMenuItems, whose pointers it uses unchecked. When the commands are
// hidden the separator goes with them, and their enabled states are left as they were.
void ClaimListArchiveView::File1Click() {
    const archives::ClaimArchiveMenuState m = Session().MenuState();
    for (QAction* a : {OpenClaimArchive1, ViewArchivedClaims1, CloseClaimArchive1, MaintainClaimArchives1,
                       ClaimArchiveSeparator})
        a->setVisible(m.visible);
    if (!m.visible) return;
    OpenClaimArchive1->setEnabled(m.openEnabled);
    ViewArchivedClaims1->setEnabled(m.viewEnabled);
    CloseClaimArchive1->setEnabled(m.closeEnabled);
    MaintainClaimArchives1->setEnabled(m.maintainEnabled);
    ViewArchivedClaims1->setText(platform::fromAnsi(m.viewCaption));
}

// Serves two commands: true comes from Open, false from Maintain. The busy test comes first
// because a dialog shown by the session runs its own event loop, in which a second command could
// arrive.
void ClaimListArchiveView::ClaimArchiveOperationClick(bool openMode) {
    if (list_.busy_) return;
    const common::FlagScope busy(list_.busy_);
    Session().ArchiveOperation(openMode);
}

void ClaimListArchiveView::ViewArchivedClaims1Click() {
    if (list_.busy_) return;
    const common::FlagScope busy(list_.busy_);
    Session().ToggleView();
}

void ClaimListArchiveView::CloseClaimArchive1Click() {
    if (list_.busy_) return;
    const common::FlagScope busy(list_.busy_);
    Session().CloseWithPackQuestion();
    // Runs whatever the answer to the question was, so the menu shows the state the archive is
    // really in.
    RefreshMenuState();
}

// True lets the list close. With no archive open nothing is asked; otherwise the session's answer
// decides, and BtnCloseClick stops on false.
bool ClaimListArchiveView::CloseBeforeListCloses() { return !Open() || Session().CloseWithPackQuestion(); }

void ClaimListArchiveView::CloseWithoutQuestions() {
    if (Open()) Session().CloseWithoutQuestions();
}

// Tests session_ rather than calling Session(), so asking for the table never creates a session;
// until there is one, the live table is the answer.
ClaimHeaderTable ClaimListArchiveView::HeaderTable() const {
    return session_ ? session_->CurrentHeaderTable() : ClaimHeaderTable::Live(list_.professional_);
}

ClaimTableSwitchCalls ClaimListArchiveView::TableSwitch() {
    return session_ ? session_->TableSwitchCalls() : ClaimTableSwitchCalls{};
}

void ClaimListArchiveView::MarkChanged() {
    if (Open()) session_->MarkChanged();
}

bool ClaimListArchiveView::ShowArchiveDialog(bool openMode, bool allowNew, std::string& chosenName) {
    // A handler set in archiveDialog replaces the real dialog entirely, including its result and
    // the chosen name.
    if (archiveDialog) return archiveDialog(openMode, allowNew, chosenName);
    const archives::ArchiveServices services{core::core(), platform::currentInteraction(), MainEngine().Handle()};
    return archives::ShowClaimArchiveDialog(services, &list_, !list_.professional_, openMode, allowNew, chosenName);
}

void ClaimListArchiveView::SetCaption(const std::string& caption) {
    // The caption is stored in the global list of the claim type as well as on the window, so both
    // must change together.
    core::GlobalLists& g = core::globalLists();
    (list_.professional_ ? g.P1500ClaimListCaption : g.UB92ClaimListCaption) = caption;
    list_.setWindowTitle(platform::fromAnsi(caption));
}

void ClaimListArchiveView::ShowClaimsOf(const ClaimHeaderTable& header) {
    // The database name of the header table alone decides between the archive and the live query.
    list_.ShowDataSet(header.database == archives::kArchiveDataBaseName);
}

void ClaimListArchiveView::RebuildFilterBoxesAndColumns(bool) {
    TfrmClaimList& w = list_;
    // The texts are copied before the refill, which replaces the items they came from.
    const QString location = w.cbLocation->currentText(), status = w.cbStatus->currentText(),
                  lob = w.cbLOB->currentText();
    w.FillClaimListFilters();
    {
        // The choices made before, wherever the new lists still hold them.
        const bool moving = w.movingLocation_;
        // Marks the following changes as made by code. The earlier value is put back at the end,
        // not simply false, so a caller that had already set the flag keeps it.
        w.movingLocation_ = true;
        if (const int i = w.cbLocation->findText(location); i >= 0) w.cbLocation->setCurrentIndex(i);
        // The status items depend on the location, so the location is chosen first. A text no
        // longer listed, such as "CL -- to be transmitted" in the archive view, is not found, and
        // the box keeps what the refill chose.
        w.FillStatusFilterItems();
        // Set again so that the two choices below run under the flag, whatever
        // FillStatusFilterItems leaves in it.
        w.movingLocation_ = true;
        if (const int i = w.cbStatus->findText(status); i >= 0) w.cbStatus->setCurrentIndex(i);
        if (const int i = w.cbLOB->findText(lob); i >= 0) w.cbLOB->setCurrentIndex(i);
        w.movingLocation_ = moving;
    }
    // Columns and the "Transmit Date" sort as after a location change.
    const std::string current = w.LocationText();
    w.columnSet_ = LocationClass(current);
    w.SetClaimListColumns();
    const bool transmitSort = current != kLocationCL;
    // The transmit date sort is not offered for "CL". The choice moves to the patient name before
    // the button is hidden, or the list would keep a sort the user can no longer see.
    if (!transmitSort && w.rbTransmitDateSeq->isChecked()) {
        const bool moving = w.movingLocation_;
        w.movingLocation_ = true;
        w.rbPatNameSeq->setChecked(true);
        w.movingLocation_ = moving;
    }
    w.rbTransmitDateSeq->setVisible(transmitSort);
}

archives::TransmitDateWindow ClaimListArchiveView::TransmitWindow() const {
    return {list_.advanced_.transmitFrom, list_.advanced_.transmitThru};
}

// Writes into the advanced criteria themselves, so the window shares its dates with the advanced
// filter; the list is not refiltered here.
void ClaimListArchiveView::SetTransmitWindow(const archives::TransmitDateWindow& window) {
    list_.advanced_.transmitFrom = window.from;
    list_.advanced_.transmitThru = window.thru;
}

platform::delphi::TDateTime ClaimListArchiveView::DefaultTransmitWindowStart() const {
    return list_.transmitDateLimit_;
}

void ClaimListArchiveView::ReapplyFilterAndClearChecks() {
    // A closing list is not filtered again, but its checks are still cleared.
    if (!list_.closing_) list_.ApplyClaimListFilter(true);
    list_.ClearCheckedClaims();
}

void ClaimListArchiveView::RefreshMenuState() {
    File1Click();
    list_.UpdateClaimListActions();
}

// Releases the archive's files on the list's side: the query, its grid rows, and the work table if
// it is open on the archive. The work table ends up named to the main database in either case.
void ClaimListArchiveView::CloseArchiveDatasets() {
    if (query_->Active()) query_->Close();
    gridModel_->Reset();
    dbaccess::TCBTable& work = *list_.WorkTable;
    if (work.IsOpen() && work.DataBaseName == archives::kArchiveDataBaseName) work.Close();
    work.DataBaseName = core::kMainDataBaseName;
}

void ClaimListArchiveView::ShowProgress(const std::string& caption, const std::string& text) {
    progress_ = std::make_unique<core::gui::TfrmSimpleProgress>(&list_);
    progress_->setWindowTitle(platform::fromAnsi(caption));
    progress_->lblProgress1->setText(platform::fromAnsi(text));
    progress_->show();
    // Paints at once, since work that follows may keep the event loop from running.
    progress_->repaint();
}

void ClaimListArchiveView::HideProgress() { progress_.reset(); }

// The window's archive parts.

bool TfrmClaimList::InArchiveView() const { return archive_ && archive_->View(); }
// These questions may be asked without an archive part: the answers are then no, an empty folder
// and the live table.
bool TfrmClaimList::ArchiveOpen() const { return archive_ && archive_->Open(); }
std::string TfrmClaimList::ArchiveFolder() const { return archive_ ? archive_->Folder() : std::string(); }
ClaimHeaderTable TfrmClaimList::HeaderTable() const {
    return archive_ ? archive_->HeaderTable() : ClaimHeaderTable::Live(professional_);
}
// From here on archive_ is used unchecked, except when ShowDataSet goes to the live query, so it
// must have been made.
ClaimTableSwitchCalls TfrmClaimList::TableSwitch() { return archive_->TableSwitch(); }
void TfrmClaimList::MarkArchiveChanged() { archive_->MarkChanged(); }

void TfrmClaimList::ShowDataSet(bool archive) {
    dbaccess::TwwCBQSet* next = archive ? &archive_->ArchiveQuery() : liveQuery_.get();
    if (next == query_) return;
    // Raised while query_, gridModel_ and the model's source do not yet agree, as changing the
    // source makes the model signal a reset.
    syncing_ = true;
    query_ = next;
    gridModel_ = archive ? &archive_->ArchiveGridModel() : liveGridModel_.get();
    model_->setSourceModel(gridModel_);
    syncing_ = false;
    // The table is closed before it gets another database name, so it is never open under a name
    // it was not opened with.
    if (WorkTable->IsOpen()) WorkTable->Close();
    WorkTable->DataBaseName = archive ? archives::kArchiveDataBaseName : core::kMainDataBaseName;
    // The filter compares with what this dataset was last given.
    filterExpression_.clear();
}

void TfrmClaimList::BtnCloseClick() {
    if (detailReportShowing_) return;  // the close would be refused
    if (!archive_->CloseBeforeListCloses()) return;  // cancelled: the archive stays open, and so does the list
    close();
}

}  // namespace claims::operations::list::qt
