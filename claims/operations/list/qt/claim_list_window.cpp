/*
 * Runs the claim list dialog: a grid over one query, with filter boxes, sort buttons, menus and
 * check marks. Filter and sort changes go through ApplyClaimListFilter, which builds both
 * expressions, runs the query and returns the grid to its first row. Grid row and dataset record
 * are separate positions: SyncToGridRow moves the dataset to a row, ShowRecord moves the grid to a
 * record, and syncing_ silences the selection handler meanwhile. Check marks live in checked_,
 * outside the dataset. The flags busy_, walking_, movingLocation_ and queryBuilding_ hold off
 * handlers that would otherwise run in the middle of another step.
 */
#include "claims/operations/list/qt/claim_list_window.h"

#include "claims/operations/list/actions/claim_action_run.h"
#include "claims/operations/list/actions/claim_status_queue.h"
#include "claims/operations/list/actions/qt/claim_list_actions.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <set>

#include "claims/operations/list/claim_filter_test.h"
#include "claims/operations/list/query_row.h"
#include "claims/operations/list/display_texts.h"
#include "claims/operations/list/qt/advanced_filter_command.h"
#include "claims/operations/list/qt/claim_list_archive_view.h"
#include "claims/operations/list/qt/claim_list_model.h"
#include "claims/operations/list/qt/list_window_support.h"
#include "claims/operations/list/transmission_check.h"
#include "claims/operations/list/transmit_window.h"
#include "claims/operations/printing/qt/claim_print_forms.h"
#include "common/flag_scope.h"
#include "common/lob_lists.h"
#include "core/access_lock.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/gui/form_controls.h"
#include "core/gui/printer_selection.h"
#include "core/neighbour_services.h"
#include "core/program_command.h"
#include "core/session_rights.h"
#include "core/settings.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "core/sharedtables/submitter_lists.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "dbaccess/grids/rwt_grid.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/wait_cursor.h"
#include "platform/qttext/qttext.h"
#include "prepare/log/transmit_log.h"
#include "prepare/log/transmit_log_files.h"
#include "responses/response_archives.h"

namespace claims::operations::list::qt {

// Read once, by the constructor, which keeps its own professional_; setting it later does not
// change a window that is already open.
bool ClaimListIsProfessional = false;

namespace {

using common::FlagScope;

// The fields of the list's datasets; a layout column outside them is skipped.
const std::set<std::string>& DataSetFields(bool professional) {
    // Both sets are built on first use and then kept. They differ, so the same layout name can be
    // shown in one list and skipped in the other: C_TOB is only in the institutional set, C_DIAG1
    // only in the professional one.
    static const std::set<std::string> institutional{
        "CLAIM",      "C_MULTI1",   "LOCATION",   "STATUS",     "STATUS2",    "SOURCE",     "MEDIA",
        "C_LOB",      "DT_ENTERED", "DT_UPDATED", "C_PAYER_D",  "C_PAYER_I",  "C_PAYER_S",  "C_PAYER_C",
        "C_TOB",      "C_BILLPROV", "C_BILLNPI",  "C_FEDTAX",   "C_PCN",      "C_TOTCHGS",  "C_PROCDATE",
        "C_SERVFROM", "C_SERVTHRU", "C_STREQIND", "C_STREQDT",  "C_PATLNAME", "C_PATFNAME", "C_PATINIT",
        "C_PATDOB",   "C_PATADDR1", "C_PATCITY",  "C_PATSTATE", "C_PATZIP",   "C_PATPHONE", "C_STATECD",
        "C_PAIDDATE", "C_PAIDAMT",  "C_TOTUNITS", "C_TOTNCOV",  "C_PATSEX",   "C_PATSTAT",  "C_PATMSTAT",
        "C_ADMTYPE",  "C_ADMSRCE",  "C_ADMDATE",  "C_ADMHOUR",  "C_DISHOUR",  "C_MEDREC",   "C_PAYREC",
        "C_EAMTDUE",  "C_PDIAG",    "C_PPROCCD",  "C_PPROCDT",  "C_ADIAG",    "C_ATTENDLN", "C_SERIAL",
        "C_BATCH",    "C_TRACENO",  "C_TAG",      "CLERK",      "C_CERT"};
    static const std::set<std::string> prof{
        "CLAIM",      "C_MULTI1",   "LOCATION",   "STATUS",     "STATUS2",    "SOURCE",     "MEDIA",
        "C_LOB",      "DT_ENTERED", "DT_UPDATED", "C_BILLPROV", "C_BILLSEQ",  "C_BILLTYPE", "C_BILLPAY",
        "C_BILLGPNO", "C_BILLNPI",  "C_PAYER_D",  "C_PAYER_I",  "C_PAYER_S",  "C_PAYER_C",  "C_INSID",
        "C_PROCDATE", "C_STREQIND", "C_STREQDT",  "C_SERVFROM", "C_SERVTHRU", "C_PCN",      "C_PATLNAME",
        "C_PATFNAME", "C_PATINIT",  "C_PATGEN",   "C_PATDOB",   "C_PATSEX",   "C_PATADDR1", "C_PATCITY",
        "C_PATSTATE", "C_PATZIP",   "C_PATPHONE", "C_PATMSTAT", "C_PATDEATH", "C_PATDOD",   "C_SYMPTOM",
        "C_SYMDATE",  "C_DIAG1",    "C_DIAG2",    "C_DIAG3",    "C_DIAG4",    "C_FEDTAXID", "C_FEDTAXTP",
        "C_TOTUNITS", "C_TOTCHGS",  "C_BALDUE",   "C_AMTPAID",  "C_PIN_PROV", "C_PINPRSEQ", "C_PINTYPE",
        "C_GRP_PROV", "C_PAIDDATE", "C_PAIDAMT",  "C_SERIAL",   "C_BATCH",    "C_TRACENO",  "C_TAG",
        "CLERK"};
    return professional ? prof : institutional;
}

// Cuts characters up to code 32 from both ends. The cast to unsigned matters: where char is
// signed, an accented ANSI letter is negative and would be cut as if it were a blank.
std::string Trim(std::string s) {
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
    return s.substr(i);
}

QString Q(const std::string& s) { return platform::fromAnsi(s); }
std::string A(const QString& s) { return platform::toAnsi(s); }

void Box(const std::string& text, platform::MessageKind kind) { platform::currentInteraction().message(text, kind); }

}  // namespace

TfrmClaimList::TfrmClaimList(const Layouts& layouts, QWidget* parent)
    : QDialog(parent), professional_(ClaimListIsProfessional), layouts_(layouts) {
    // 1.-2.
    const core::Settings& s = core::settings();
    // Worked out once from the date at opening; ResetAdvancedCriteria uses it for the current
    // claims and passes 0 in archive view.
    transmitDateLimit_ =
        list::TransmitDateLimit(platform::delphi::Date(), s.LimitTransmitClaimsDisplayed, s.LimitTransmitClaimsDisplayMonths);
    setObjectName(QStringLiteral("TfrmClaimList"));
    setProperty("HelpContext", 7);
    // Must exist before BuildMenus, which asks it to put its items at the top of the File menu.
    archive_ = std::make_unique<ClaimListArchiveView>(*this);
    BuildWidgets();
    BuildMenus();
    // 3.
    setMinimumSize(548, 380);
    core::gui::ScaleFormConstraints(this);
    setWindowTitle(Q(professional_ ? core::globalLists().P1500ClaimListCaption
                                   : core::globalLists().UB92ClaimListCaption));
    // 5.
    rbTransmitDateSeq->setVisible(false);
    lblProgress1->clear();
    lblProgress2->clear();
    lblProgress3->clear();
    // 7.
    liveQuery_ = std::make_unique<dbaccess::TwwCBQSet>();
    liveQuery_->Name = professional_ ? "ClaimQueryDataSet1500" : "ClaimQueryDataSetUB92";
    liveQuery_->SetDataBaseName(core::kMainDataBaseName);
    liveQuery_->SetFileAlias(professional_ ? "BSCLAIM" : "BCCLAIM");
    liveGridModel_ = std::make_unique<dbaccess::gridmodel::TCBGridModel>(liveQuery_.get());
    // These two plain pointers own nothing. They name the dataset and grid model on show, and code
    // that works on the listed rows should go through them, not through the live pair.
    query_ = liveQuery_.get();
    gridModel_ = liveGridModel_.get();
    WorkTable = std::make_unique<dbaccess::TCBTable>();
    WorkTable->DataBaseName = core::kMainDataBaseName;
    model_ = new ClaimListModel(checked_, professional_, this);
    model_->setSourceModel(gridModel_);
    ClaimListGrid->setModel(model_);
    // setModel gives the view a new selection model, so this connection has to follow it and would
    // be lost if the grid were given another model later.
    connect(ClaimListGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            platform::guardedSlot([this](const QModelIndex& current, const QModelIndex&) {
                // Moves made by the code itself and moves during a walk must not shift the
                // dataset; a row of -1 means that nothing is current.
                if (syncing_ || walking_ || current.row() < 0) return;
                SyncToGridRow(current.row());
                UpdateClaimListActions();
            }));
    // 8. A reactivation a kill left half done is finished before the claims are listed.
    ClaimActionRun::CompleteInterruptedReactivations(core::core(), professional_);
    core::GetInpatientTobList(inpatientTobList_);
    // The query is still closed here, so SetClaimListColumns only sets up columns and loads no
    // rows. cbLocationChange later compares columnSet_ with the class of the chosen location.
    columnSet_ = 0;
    SetClaimListColumns();
    // The boxes and the advanced criteria must be filled before the first query, because
    // FilterInput reads them.
    FillClaimListFilters();
    ResetAdvancedCriteria();
    ApplyClaimListFilter(true);
    // 9.
    PlaceWindow();
}

TfrmClaimList::~TfrmClaimList() {
    // Taken down from the view inwards: the grid lets go of the model, the model goes before the
    // grid models it reads, and the live grid model goes before the query it was built on.
    ClaimListGrid->setModel(nullptr);
    delete model_;
    if (WorkTable && WorkTable->IsOpen()) WorkTable->Close();
    // An archive still open closes with its dataset.
    archive_.reset();
    liveGridModel_.reset();
    if (liveQuery_ && liveQuery_->Active()) liveQuery_->Close();
    // The count label is still there for this call, since child widgets are destroyed later, by
    // the base class.
    ClearCheckedClaims();
    // The captions are global texts that the constructor reads, so they go back to the standard
    // ones for the next list to open.
    core::globalLists().UB92ClaimListCaption = core::kInstitutionalClaimListCaption;
    core::globalLists().P1500ClaimListCaption = core::kProfessionalClaimListCaption;
}

void TfrmClaimList::BuildWidgets() {
    auto* layout = new QVBoxLayout(this);
    auto* filters = new QHBoxLayout;
    auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    cbLocation = combo("cbLocation");
    cbStatus = combo("cbStatus");
    cbLOB = combo("cbLOB");
    auto labelled = [&](const char* text, QWidget* w) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setBuddy(w);
        filters->addWidget(l);
        filters->addWidget(w);
    };
    labelled("&Location", cbLocation);
    labelled("S&tatus", cbStatus);
    labelled("LO&B", cbLOB);
    BtnAdvanced = new QPushButton(QStringLiteral("&Advanced Filter Options"), this);
    BtnAdvanced->setObjectName(QStringLiteral("BtnAdvanced"));
    BtnClearFilters = new QPushButton(QStringLiteral("Clear &Filters"), this);
    BtnClearFilters->setObjectName(QStringLiteral("BtnClearFilters"));
    filters->addWidget(BtnAdvanced);
    filters->addWidget(BtnClearFilters);
    filters->addStretch();
    layout->addLayout(filters);

    auto* sorts = new QGroupBox(QStringLiteral("Sort Order"), this);
    auto* sortRow = new QHBoxLayout(sorts);
    auto radio = [&](const char* name, const char* text) {
        auto* r = new QRadioButton(QString::fromLatin1(text), sorts);
        r->setObjectName(QString::fromLatin1(name));
        sortRow->addWidget(r);
        return r;
    };
    rbPatNameSeq = radio("rbPatNameSeq", "Patient &Name");
    rbEntryDateSeq = radio("rbEntryDateSeq", "&Entry Date");
    rbServiceDateSeq = radio("rbServiceDateSeq", "Ser&vice Date");
    rbPCNSeq = radio("rbPCNSeq", "&PCN");
    rbTransmitDateSeq = radio("rbTransmitDateSeq", "T&ransmit Date");
    // Set before the toggled signals are connected below, so this default starts no query.
    rbPatNameSeq->setChecked(true);
    sortRow->addStretch();
    layout->addWidget(sorts);

    ClaimListGrid = new dbaccess::grids::TwwDBMessageGrid(this);
    ClaimListGrid->setObjectName(QStringLiteral("ClaimListGrid"));
    ClaimListGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ClaimListGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ClaimListGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ClaimListGrid->verticalHeader()->hide();
    ClaimListGrid->horizontalHeader()->setStretchLastSection(true);
    // With this policy the grid emits customContextMenuRequested instead of showing a menu;
    // BuildMenus connects that signal to PopupMenu.
    ClaimListGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    ClaimListGrid->installEventFilter(this);
    ClaimListGrid->OnBeforeVScroll = [this](dbaccess::grids::TwwDBMessageGrid*, const dbaccess::grids::TWMScroll& m) {
        ClaimListGridBeforeVScroll(m.ScrollCode);
    };
    ClaimListGrid->OnAfterVScroll = [this](dbaccess::grids::TwwDBMessageGrid*, const dbaccess::grids::TWMScroll& m) {
        ClaimListGridAfterVScroll(m.ScrollCode);
    };
    layout->addWidget(ClaimListGrid, 1);

    auto* status = new QHBoxLayout;
    auto label = [&](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        status->addWidget(l);
        return l;
    };
    lblProgress1 = label("lblProgress1");
    lblProgress2 = label("lblProgress2");
    lblProgress3 = label("lblProgress3");
    status->addStretch();
    lblCheckedCount = label("lblCheckedCount");
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        status->addWidget(b);
        return b;
    };
    // Left over from timing the list's queries: hidden, and they do nothing.
    BtnPerformance = button("BtnPerformance", "View Performance Results");
    BtnClearParse = button("BtnClearParse", "Clear Parse");
    BtnPerformance->hide();
    BtnClearParse->hide();
    BtnClose = button("BtnClose", "&Close");
    layout->addLayout(status);

    // Refilling or resetting a box changes its index and fires this signal. movingLocation_ is set
    // around such changes, so that the code doing them can run one query itself at the end.
    connect(cbLocation, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int) {
                if (!movingLocation_) cbLocationChange();
            }));
    connect(cbStatus, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int) {
                if (!movingLocation_) SetClaimsListFilterOnly();
            }));
    connect(cbLOB, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int) {
                if (!movingLocation_) SetClaimsListFilterOnly();
            }));
    // Switching from one button to another fires toggled twice, once for the button going off and
    // once for the one going on; only the second one sorts.
    for (QRadioButton* r : {rbPatNameSeq, rbEntryDateSeq, rbServiceDateSeq, rbPCNSeq, rbTransmitDateSeq})
        connect(r, &QRadioButton::toggled, this, platform::guardedSlot([this](bool on) {
                    if (on) SortClaimClick();
                }));
    connect(BtnAdvanced, &QPushButton::clicked, this, platform::guardedAction([this] { BtnAdvancedClick(*this, this); }));
    connect(BtnClearFilters, &QPushButton::clicked, this, platform::guardedAction([this] { BtnClearFiltersClick(); }));
    connect(BtnClose, &QPushButton::clicked, this, platform::guardedAction([this] { BtnCloseClick(); }));
    connect(BtnPerformance, &QPushButton::clicked, this, [this] { BtnPerformanceClick(); });
    connect(BtnClearParse, &QPushButton::clicked, this, [this] { BtnClearParseClick(); });
    connect(ClaimListGrid, &QAbstractItemView::pressed, this, platform::guardedSlot([this](const QModelIndex& index) {
                // A walk over the list lets messages run: its row stays its own.
                if (walking_ || index.column() != 0 || !(QApplication::mouseButtons() & Qt::LeftButton)) return;
                // The toggle works on the dataset's current record, not on the grid's row, so the
                // dataset has to be moved first; without a record behind the row nothing is
                // checked.
                if (!SyncToGridRow(index.row())) return;
                ToggleCurrentClaimCheck();
                RepaintGrid();
            }));
    connect(ClaimListGrid, &QAbstractItemView::doubleClicked, this,
            platform::guardedSlot([this](const QModelIndex& index) {
                // Column 0 is left out because a press there already toggles the check mark, and
                // opening the claim as well would be a second effect of the same clicks.
                if (walking_ || index.column() == 0 || !SyncToGridRow(index.row())) return;
                actions_->ViewUpdateSelectedClaim();
            }));
}

void TfrmClaimList::BuildMenus() {
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    auto action = [this](QMenu* menu, const char* name, const char* text) {
        auto* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    File1 = bar->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    archive_->AddFileMenuItems(File1);
    PrinterSetup1 = action(File1, "PrinterSetup1", "&Printer Setup");
    File1->addSeparator();
    Close1 = action(File1, "Close1", "&Close");
    QMenu* filter = bar->addMenu(QStringLiteral("F&ilter"));
    CheckAllClaims2 = action(filter, "CheckAllClaims2", "&Check All Claims");
    UnCheckAllClaims2 = action(filter, "UnCheckAllClaims2", "&Uncheck All Claims");
    CheckAllClaimsFromSelectedTransmission1 =
        action(filter, "CheckAllClaimsFromSelectedTransmission1", "Check All Claims From &Selected Transmission");
    CheckAllClaimsQueuedForStatusRequest1 =
        action(filter, "CheckAllClaimsQueuedForStatusRequest1", "Check All Claims &Queued For Status Request");
    // Hidden instead of left out, so the pointer stays valid for UpdateClaimListActions, which
    // enables or disables it without asking for the setting.
    CheckAllClaimsQueuedForStatusRequest1->setVisible(core::settings().EnableAnsi276ClaimStatusSupport);
    filter->addSeparator();
    AdvancedFilterOptions1 = action(filter, "AdvancedFilterOptions1", "&Advanced Filter Options");
    ClearFilters1 = action(filter, "ClearFilters1", "Clear &Filters");
    QMenu* actions = bar->addMenu(QStringLiteral("&Actions"));
    actions->setObjectName(QStringLiteral("Actions1"));
    RefreshClaimList1 = action(actions, "RefreshClaimList1", "&Refresh Claim List");
    RefreshClaimList1->setShortcut(QKeySequence(Qt::Key_F5));
    Reports1 = bar->addMenu(QStringLiteral("&Reports"));
    Reports1->setObjectName(QStringLiteral("Reports1"));
    PrintClaimDetailReport1 = action(Reports1, "PrintClaimDetailReport1", "Print Claim Detail Report (All Listed Claims)");
    QAction* paperSeparator = Reports1->addSeparator();
    paperSeparator->setObjectName(QStringLiteral("PaperClaimReportSeparator"));
    PrintClaimsForPaperSubmission1 =
        action(Reports1, "PrintClaimsForPaperSubmission1", "Print Claims For Paper Submission");
    const bool paperSupport = professional_ ? core::settings().Enable1500PaperClaimSupport
                                            : core::settings().EnableUB92PaperClaimSupport;
    // The separator goes with its item; otherwise the Reports menu would end in a stray line.
    paperSeparator->setVisible(paperSupport);
    PrintClaimsForPaperSubmission1->setVisible(paperSupport);

    PopupMenu = new QMenu(this);
    CheckAllClaims1 = action(PopupMenu, "CheckAllClaims1", "Check All Claims");
    UnCheckAllClaims1 = action(PopupMenu, "UnCheckAllClaims1", "Uncheck All Claims");
    PopupMenu->addSeparator();
    RefreshClaimList2 = action(PopupMenu, "RefreshClaimList2", "Refresh Claim List");

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("ActionButtons"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    actions_ = new ClaimListActions(core::core(), *this, actions, PopupMenu, buttons);
    // Printing from the actions always takes the path without paper submission; the Reports menu
    // item below is the one that asks for paper.
    actions_->PrintClaims = [this](bool checked) {
        platform::guarded([&] { PrintSelectedClaim1Click(checked, false); });
    };
    connect(actions, &QMenu::aboutToShow, this, platform::guardedAction([this] { UpdateClaimListActions(); }));
    connect(PrinterSetup1, &QAction::triggered, this, platform::guardedAction([this] { PrinterSetup1Click(); }));
    connect(PrintClaimsForPaperSubmission1, &QAction::triggered, this, platform::guardedAction([this] {
                // A print lets messages run, so a second choice of the item could arrive before
                // the first has ended; busy_ turns it away, along with the other commands that
                // test the flag.
                if (busy_) return;
                FlagScope busy(busy_);
                PrintSelectedClaim1Click(false, true);
                FocusGrid();
            }));
    row->addStretch();
    auto* main = static_cast<QVBoxLayout*>(layout());
    // BuildWidgets added the status row last, so inserting at count - 1 puts the buttons just
    // above it. With filters, sort box, grid and status row the count is 4 and the buttons take
    // place 3. A row added at the end of BuildWidgets would shift this.
    main->insertWidget(main->count() - 1, buttons);

    connect(Close1, &QAction::triggered, this, platform::guardedAction([this] { BtnCloseClick(); }));
    // Run at each opening of the menu, so the archive items can be brought up to date just before
    // they are seen.
    connect(File1, &QMenu::aboutToShow, this, platform::guardedAction([this] { archive_->File1Click(); }));
    for (QAction* a : {CheckAllClaims1, CheckAllClaims2})
        connect(a, &QAction::triggered, this, platform::guardedAction([this] { CheckAllClaims1Click(); }));
    for (QAction* a : {UnCheckAllClaims1, UnCheckAllClaims2})
        connect(a, &QAction::triggered, this, platform::guardedAction([this] { UnCheckAllClaims1Click(); }));
    for (QAction* a : {RefreshClaimList1, RefreshClaimList2})
        connect(a, &QAction::triggered, this, platform::guardedAction([this] { RefreshClaimList1Click(); }));
    connect(CheckAllClaimsFromSelectedTransmission1, &QAction::triggered, this,
            platform::guardedAction([this] { CheckAllClaimsFromSelectedTransmission1Click(); }));
    connect(CheckAllClaimsQueuedForStatusRequest1, &QAction::triggered, this,
            platform::guardedAction([this] { CheckAllClaimsQueuedForStatusRequest1Click(); }));
    connect(AdvancedFilterOptions1, &QAction::triggered, this,
            platform::guardedAction([this] { BtnAdvancedClick(*this, this); }));
    connect(ClearFilters1, &QAction::triggered, this, platform::guardedAction([this] { BtnClearFiltersClick(); }));
    connect(PrintClaimDetailReport1, &QAction::triggered, this,
            platform::guardedAction([this] { PrintClaimDetailReport1Click(); }));
    connect(Reports1, &QMenu::aboutToShow, this, platform::guardedAction([this] { Reports1Click(); }));
    connect(ClaimListGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PopupMenu->popup(ClaimListGrid->viewport()->mapToGlobal(p));
    });
}

// The claim list's saved placement.
static ListWindowSettings Placement() {
    // Pointers into the global settings, not copies: PlaceWindow and StoreGeometry pass the same
    // five values, one to place the window and one to store its placement.
    core::Settings& s = core::settings();
    return {&s.ClaimsListDialogLeft, &s.ClaimsListDialogTop, &s.ClaimsListDialogWidth, &s.ClaimsListDialogHeight,
            &s.ClaimsListDialogState};
}

void TfrmClaimList::PlaceWindow() { PlaceListWindow(*this, Placement(), 760, *ClaimListGrid); }

void TfrmClaimList::StoreGeometry() { StoreListWindowPlacement(*this, Placement()); }

void TfrmClaimList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!firstActivation_) return;
    // Cleared before the calls below, since UpdateClaimListActions returns at once while it is
    // set. Later shows of the window skip this part.
    firstActivation_ = false;
    platform::WaitCursor wait;
    UpdateClaimListActions();
    ShowCheckedClaimCount();
    FocusGrid();
}

void TfrmClaimList::closeEvent(QCloseEvent* event) {
    // A detail report on show still works with this window's query and callbacks, so the close is
    // refused until the report is done.
    if (detailReportShowing_) {
        event->ignore();
        return;
    }
    // Set before the archive closes: filter, sort and location handlers that fire from here on
    // then leave the query alone.
    closing_ = true;
    platform::guarded([this] { archive_->CloseWithoutQuestions(); });
    StoreGeometry();
    // The printer set-up's choice lasts while the list is open.
    if (printerChanged_ && core::ReportPrinter::Chosen()) core::ReportPrinter::Reset();
    QDialog::closeEvent(event);
}

bool TfrmClaimList::eventFilter(QObject* watched, QEvent* event) {
    // Returning true takes the key away from the grid. Esc is tested before walking_ is looked at,
    // so an abort request gets through even during a walk, when Enter and Space have no effect on
    // the claims.
    if (watched == ClaimListGrid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            actions_->RequestAbort();
            return true;
        }
        // During a walk Enter is not taken here: the dataset's current record is then the walk's,
        // not the one the user selected.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !walking_) {
            platform::guarded([this] { actions_->ViewUpdateSelectedClaim(); });
            return true;
        }
        if (ClaimListGridKeyDown(key)) return true;
        // Space toggles only without modifier keys. It is taken even when there is no valid row or
        // a walk is running, so the grid never acts on it by itself.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            platform::guarded([this] {
                if (walking_ || !ValidRow()) return;
                ToggleCurrentClaimCheck();
                RepaintGrid();
            });
            return true;
        }
    }
    // The release is looked at but not taken: the actions are updated after the press has moved
    // the current row, and the grid still gets the event.
    if (watched == ClaimListGrid && event->type() == QEvent::MouseButtonRelease)
        platform::guarded([this] { UpdateClaimListActions(); });
    return QDialog::eventFilter(watched, event);
}

// Esc anywhere in the window is the abort request of a running
// multi-claim action; it never closes the list.
void TfrmClaimList::keyPressEvent(QKeyEvent* event) {
    // QDialog answers Esc by rejecting the dialog, so the key must not reach its handler.
    if (event->key() == Qt::Key_Escape) {
        actions_->RequestAbort();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// When there is no valid row the result is false and both output values are left as they were, so
// a caller must test the result before using them.
bool TfrmClaimList::CurrentRow(long& claim, ClaimRowState& state) {
    if (!ValidRow()) return false;
    const TSelectionListInfo row = CurrentRowValues();
    claim = row.claim;
    state = {row.location, row.status, row.alternateStatus, row.lob};
    return true;
}

// Built from the values saved when each claim was checked, not from the dataset. The current
// record therefore does not move, but a status changed since then is not seen here.
std::vector<CheckedClaim> TfrmClaimList::CheckedClaimsInOrder() const {
    std::vector<CheckedClaim> out;
    for (const auto& [key, row] : checked_.Entries())
        out.push_back({row.claim, {row.location, row.status, row.alternateStatus, row.lob}});
    return out;
}

// Tests through the list's own query, so it needs a valid current row; ClaimPassesFilter does the
// same test through the table and does not.
bool TfrmClaimList::ClaimStillPassesFilter(long claim) {
    return ValidRow() && ClaimPassesListFilter(*query_, static_cast<std::int32_t>(claim));
}

// Uses a table handle of its own, so the list keeps its current record. The seek comes first
// because the filter test reads the record it stands on; a claim that is not found does not pass.
bool TfrmClaimList::ClaimPassesFilter(long claim) {
    dbaccess::TCBTable t;
    const ClaimHeaderTable header = HeaderTable();
    OpenClaimTable(t, header.database, header.alias, "C_CLAIM");
    return t.Seek(std::to_string(claim)) && TableClaimPassesListFilter(t, static_cast<std::int32_t>(claim));
}

// Fails in two ways: the record cannot be reached, or the grid model has no row for it. In the
// second case the dataset has already moved, so a caller that gets false should set a position
// again, as RereadRows does with ResetGrid.
bool TfrmClaimList::ShowRecord(std::int32_t recNo, int rowsAbove) {
    try {
        query_->GoToRecNo(recNo);
    } catch (const std::exception&) {
        return false;  // the record left the list
    }
    const int row = gridModel_->RowOfCurrent();
    if (row < 0) return false;
    // The dataset already stands on the record; without the flag the selection handler would move
    // it again and refresh the actions.
    syncing_ = true;
    ClaimListGrid->setCurrentIndex(model_->index(row, 0));
    // Scrolling here counts in rows: row 40 with 12 rows above it puts row 28 at the top, and row
    // 5 is held at 0. A negative rowsAbove only asks for the row to be in sight.
    if (rowsAbove >= 0) {
        // The claim at about the same height on screen as before.
        ClaimListGrid->verticalScrollBar()->setValue(std::max(0, row - rowsAbove));
    } else {
        ClaimListGrid->scrollTo(model_->index(row, 0));
    }
    syncing_ = false;
    return true;
}

void TfrmClaimList::RereadRows() {
    // Taken before the reset below, which makes the grid lose its current row; 0 stands for no
    // position and leads to the first row.
    const std::int32_t mark = ValidRow() ? query_->GetBookmark() : 0;
    syncing_ = true;
    gridModel_->Reset();
    if (gridModel_->canFetchMore(QModelIndex())) gridModel_->fetchMore(QModelIndex());
    syncing_ = false;
    // Falls back to the first row both when there was no valid record before and when the old one
    // can no longer be shown.
    if (mark <= 0 || !ShowRecord(mark)) ResetGrid();
    RepaintGrid();
}

// The claim to find (a copy, a new claim) by its record, else the row as it
// was: the first, the last, or the same record when it is still listed.
void TfrmClaimList::RequeryKeepingPosition(long claimToFind, bool clearChecks) {
    // The position is measured in full before the query runs, because ApplyClaimListFilter ends by
    // putting grid and dataset on the first row.
    const bool row = ValidRow();
    const std::int32_t mark = row ? query_->GetBookmark() : 0;
    // The bookmark is a row place: the claim is found again by its record.
    const std::int32_t record = row ? RecordOfCurrentRow(*query_) : 0;
    const int gridRow = ClaimListGrid->currentIndex().row();
    // Counts the rows between the top of the view and the current row: current row 40 with row 28
    // at the top gives 12. A current row scrolled off above the view gives 0, and no current row
    // gives -1, for which ShowRecord just brings the row into sight.
    const int rowsAbove = gridRow >= 0 ? std::max(0, gridRow - std::max(0, ClaimListGrid->rowAt(0))) : -1;
    const bool wasFirst = row && gridRow == 0;
    // The last loaded row is the last of the list only when the model has no further page to
    // fetch.
    const bool wasLast = row && gridRow >= 0 && gridRow == model_->rowCount() - 1 && !model_->canFetchMore(QModelIndex());
    ApplyClaimListFilter(true);
    if (clearChecks) ClearCheckedClaims();
    std::int32_t target = 0;
    if (claimToFind > 0) {
        dbaccess::TCBTable t;
        const ClaimHeaderTable header = HeaderTable();
        OpenClaimTable(t, header.database, header.alias, "C_CLAIM");
        // The table yields a record number, which RowOfRecord turns into a place in the list;
        // target stays 0 when the claim is not in the table.
        if (t.Seek(std::to_string(claimToFind))) target = RowOfRecord(*query_, t.RecNo(), mark);
    }
    // If the claim wanted is not listed under the present filter, the position rules below apply
    // as if none had been asked for.
    if (target > 0 && ShowRecord(target, rowsAbove)) return;
    if (wasFirst || !row) return;  // the re-query stands on the first row
    // The end of the list is known only when the remaining pages are loaded, so all of them are
    // fetched first. On a long list this is the slow case.
    if (wasLast) {
        while (model_->canFetchMore(QModelIndex())) model_->fetchMore(QModelIndex());
        if (model_->rowCount() > 0) {
            ClaimListGrid->setCurrentIndex(model_->index(model_->rowCount() - 1, 0));
            // The selection handler does not run when that row was already current, as in a list
            // of one row, so the dataset is moved here in any case.
            SyncToGridRow(model_->rowCount() - 1);
        }
        return;
    }
    // A claim that left the list: the row now at its place.
    const std::int32_t now = RowOfRecord(*query_, record, mark);
    // The same record is tried before the old place, so a claim that moved to another row under
    // the sort is followed there.
    if (now > 0 && ShowRecord(now, rowsAbove)) return;
    // The result is not needed: if the old place is gone too, the grid stays on the first row that
    // the query left it on.
    if (mark > 0) ShowRecord(mark, rowsAbove);
}

void TfrmClaimList::SetProgressLabels(const std::string& first, const std::string& second, const std::string& third) {
    lblProgress1->setText(Q(first));
    lblProgress2->setText(Q(second));
    lblProgress3->setText(Q(third));
}

void TfrmClaimList::ShowCheckedCount(bool shown) { lblCheckedCount->setVisible(shown); }

// A plain switch, not a counter: one resume undoes several suspends. WalkAndCheck uses the same
// switch and leaves painting on when it ends.
void TfrmClaimList::SuspendDisplay(bool suspended) { ClaimListGrid->setUpdatesEnabled(!suspended); }

std::string TfrmClaimList::LocationText() const { return A(cbLocation->currentText()); }

dbaccess::TCBDataSet& TfrmClaimList::CurrentDataSet() { return *query_; }

// Calls made before the window is shown do nothing here; showEvent sets the focus at the first
// show.
void TfrmClaimList::FocusGrid() {
    if (isVisible()) ClaimListGrid->setFocus();
}

// The transmit date limit applies to the current claims only, so archive view starts from 0.
// Clearing advancedActive_ also matters to UpdateClaimListActions, which counts it as a narrowed
// list. No query runs here; callers do that.
void TfrmClaimList::ResetAdvancedCriteria() {
    advanced_.Reset(InArchiveView() ? 0 : transmitDateLimit_);
    advancedActive_ = false;
}

ClaimListSort TfrmClaimList::SelectedSort() const {
    if (rbPatNameSeq->isChecked()) return ClaimListSort::PatientName;
    if (rbEntryDateSeq->isChecked()) return ClaimListSort::EntryDate;
    if (rbServiceDateSeq->isChecked()) return ClaimListSort::ServiceDate;
    if (rbPCNSeq->isChecked()) return ClaimListSort::Pcn;
    if (rbTransmitDateSeq->isChecked()) return ClaimListSort::TransmitDate;
    return ClaimListSort::None;
}

// Takes a copy of the whole filter state. Later changes to advanced_ do not reach it, which
// ApplyClaimListFilter relies on in its fallback.
ClaimListFilterInput TfrmClaimList::FilterInput() const {
    ClaimListFilterInput in;
    in.location = A(cbLocation->currentText());
    in.status = A(cbStatus->currentText());
    in.lob = A(cbLOB->currentText());
    in.advanced = advanced_;
    in.professional = professional_;
    in.inpatientTobList = inpatientTobList_;
    in.today = platform::delphi::Date();
    return in;
}

void TfrmClaimList::FillClaimListFilters() {
    // Clearing and refilling the boxes changes their index several times; without the flag each
    // change could run a query on a half-filled set of boxes.
    FlagScope moving(movingLocation_);
    cbLocation->clear();
    for (const std::string& item : LocationItems(InArchiveView())) cbLocation->addItem(Q(item));
    cbStatus->clear();
    for (const std::string& item : StatusItems(kLocationCL)) cbStatus->addItem(Q(item));
    cbLOB->clear();
    // Index 0 must stay the choice that narrows nothing: BtnClearFiltersClick goes back to it and
    // UpdateClaimListActions takes an index above 0 as a filter.
    cbLOB->addItem(QString::fromLatin1(kAllItem));
    std::vector<std::string> codes;
    if (professional_)
        common::GetProfessionalLobCodes(codes, false);
    else
        common::GetInstitutionalLobCodes(codes);
    for (const std::string& code : codes) cbLOB->addItem(Q(code));
    cbLocation->setCurrentIndex(0);
    cbStatus->setCurrentIndex(0);
    cbLOB->setCurrentIndex(0);
}

void TfrmClaimList::FillStatusFilterItems() {
    // cbLocationChange, which calls this, runs the query itself once the statuses are in place.
    FlagScope moving(movingLocation_);
    cbStatus->clear();
    for (const std::string& item : StatusItems(LocationText())) cbStatus->addItem(Q(item));
    cbStatus->setCurrentIndex(0);
}

void TfrmClaimList::SetClaimListColumns() {
    // columnSet_ indexes the layouts directly, so it must be a list kind that ShowClaimListWindow
    // has loaded a layout for.
    const core::forms::TClaimFieldList& layout = layouts_[static_cast<std::size_t>(columnSet_)];
    // Column 0 is CLAIM with an empty heading whatever the layout says, as the model draws the
    // check marks from it. fields, headings, widths_ and headings_ grow in step from here on, so
    // one index means the same column in all four.
    std::vector<std::string> fields{"CLAIM"}, headings{""};
    widths_.assign(1, 2);
    headings_.assign(1, "");
    for (const core::forms::TClaimFieldListRecord& r : layout) {
        const std::string name = Trim(r.FieldName);
        // Skipped before anything is added, so the four lists stay in step. The name was trimmed
        // first, since a padded one would not match the set.
        if (!DataSetFields(professional_).count(name)) continue;
        fields.push_back(name);
        headings.push_back(r.Heading);
        // A date needs its ten characters whatever the layout says.
        widths_.push_back(ClaimColumnTextOf(name, professional_) == ClaimColumnText::Date ? std::max(10, r.Width) : r.Width);
        headings_.push_back(r.Heading);
    }
    // The source model gets the columns first, and model_ then gets the same fields in the same
    // order, because it formats by index. The widths come last, as a model reset drops them.
    gridModel_->SetColumns(fields);
    if (query_->Active()) ResetGrid();
    model_->SetColumns(fields, headings);
    ShowColumnWidths();
}

// A model reset forgets the widths.
void TfrmClaimList::ShowColumnWidths() {
    // The wider of content and heading wins. With digits 7 pixels wide a width of 10 needs 10 * 7
    // + 8 = 78, while a heading of 90 pixels needs 102, so the column gets 102. The check column
    // keeps its fixed 22.
    const int ch = ClaimListGrid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    ClaimListGrid->setColumnWidth(0, 22);
    for (std::size_t i = 1; i < widths_.size(); ++i)
        ClaimListGrid->setColumnWidth(
            static_cast<int>(i), std::max(ch * std::max(2, widths_[i]) + 8,
                                          ClaimListGrid->fontMetrics().horizontalAdvance(Q(headings_[i])) + 12));
}

void TfrmClaimList::ResetGrid() {
    // Loading and selecting the first row would otherwise set off the selection handler against a
    // half-reset grid; the dataset is moved once, after the flag is cleared. On an empty list
    // neither step happens.
    syncing_ = true;
    gridModel_->Reset();
    // The first page now; the view asks for the rest as it scrolls.
    if (gridModel_->canFetchMore(QModelIndex())) gridModel_->fetchMore(QModelIndex());
    ShowColumnWidths();
    if (model_->rowCount() > 0) ClaimListGrid->setCurrentIndex(model_->index(0, 0));
    syncing_ = false;
    if (model_->rowCount() > 0) SyncToGridRow(0);
}

void TfrmClaimList::ApplyClaimListFilter(bool force) {
    platform::WaitCursor wait;
    // Keeps UpdateClaimListActions from reading the dataset while it is being opened or queried
    // anew.
    FlagScope building(queryBuilding_);
    dbaccess::TwwCBQSet& ds = *query_;
    // Remembered before Open, since the alias is to be taken only in the call that opens the
    // dataset and not on each later query.
    const bool opening = !ds.Active();
    if (opening) ds.Open();
    if (opening && !InArchiveView()) {
        // Other opens of the table find it by its own name: the list's handle
        // takes the list's name only while another handle keeps that one.
        TakeListAlias(ds, professional_ ? "BSCLAIM" : "BCCLAIM", professional_ ? "BSCLIST" : "BCCLIST");
    }
    const ClaimListFilterInput in = FilterInput();
    const std::string filter = ClaimListFilterExpression(in);
    const std::string sort = ClaimListSortExpression(SelectedSort(), in.location);
    // The last argument is called when the filter cannot be compiled and must return a simpler
    // expression to use instead. filterExpression_ is passed along because single claims are later
    // tested against it.
    RunListQuery(ds, filter, sort, force, filterExpression_, [&] {
        LogClaimListQueryError(core::core(), filter, sort);
        Box("The requested claim set could not be compiled. This is typically caused by a filter which is too "
            "complicated to be processed. Try simplifying the filter conditions.",
            platform::MessageKind::error);
        // This resets advanced_ but not the copy in the variable in, which still holds the
        // location, status and billing choices that the basic expression is built from.
        ResetAdvancedCriteria();
        return BasicFilterExpression(in);
    });
    ResetGrid();
}

// False means that the dataset was not moved, either because the row has no bookmark or because
// the query is closed. Mouse handlers stop at that, so they never act on a record other than the
// one clicked.
bool TfrmClaimList::SyncToGridRow(int row) {
    const std::int32_t mark = gridModel_->BookmarkOf(row);
    if (mark <= 0 || !query_->Active()) return false;
    query_->GoToRecNo(mark);
    return true;
}

// The order counts: the query must be open before it can be asked whether it is empty or stands on
// a valid record.
bool TfrmClaimList::ValidRow() {
    return query_->Active() && !query_->IsEmpty() && query_->IsValidRecord();
}

TSelectionListInfo TfrmClaimList::CurrentRowValues() {
    dbaccess::TCBDataSet& d = *query_;
    // The values are filled by position, so this order must match the members of
    // TSelectionListInfo. Texts are trimmed because later comparisons, such as those with location
    // codes, need them without padding.
    return {d.FieldAsInteger("CLAIM"),        Trim(d.FieldAsString("LOCATION")), Trim(d.FieldAsString("STATUS")),
            Trim(d.FieldAsString("STATUS2")), Trim(d.FieldAsString("C_LOB")),    Trim(d.FieldAsString("C_PAYER_I"))};
}

// Tests against filterExpression_, the expression handed to the list's query, and not against one
// newly built from the boxes, so the answer fits the rows on show.
bool TfrmClaimList::ClaimPassesListFilter(dbaccess::TCBDataSet& dataSet, std::int32_t claimNumber) {
    return list::ClaimPassesListFilter(dataSet, claimNumber, filterExpression_);
}

bool TfrmClaimList::TableClaimPassesListFilter(dbaccess::TCBTable& table, std::int32_t claimNumber) {
    return list::TableClaimPassesListFilter(table, claimNumber, filterExpression_);
}

void TfrmClaimList::CheckCurrentClaim() {
    if (ValidRow()) checked_.Check(CurrentRowValues());
    ShowCheckedClaimCount();
}

void TfrmClaimList::UncheckCurrentClaim() {
    // Removing a mark needs only the claim number, whereas checking saves the whole row, so that
    // the actions can use it after the dataset has moved on.
    if (ValidRow()) checked_.Uncheck(query_->FieldAsInteger("CLAIM"));
    ShowCheckedClaimCount();
}

void TfrmClaimList::ToggleCurrentClaimCheck() {
    if (ValidRow()) checked_.Toggle(CurrentRowValues());
    ShowCheckedClaimCount();
}

void TfrmClaimList::ClearCheckedClaims() {
    checked_.Clear();
    ShowCheckedClaimCount();
}

void TfrmClaimList::ShowCheckedClaimCount() { lblCheckedCount->setText(Q(checked_.CountText())); }

// Check marks are drawn from checked_ without a model signal, so a change to them becomes visible
// only through a repaint like this one.
void TfrmClaimList::RepaintGrid() { ClaimListGrid->viewport()->update(); }

void TfrmClaimList::UpdateClaimListActions() {
    // Before the first show and during a query the dataset's state is not settled; showEvent and
    // the callers of ApplyClaimListFilter ask for the update again afterwards.
    if (firstActivation_ || queryBuilding_) return;
    const bool row = ValidRow();
    const std::string location = LocationText();
    const bool archiveView = InArchiveView();
    // Refreshing is held back only when both hold: the archive is on show and archives need
    // exclusive access.
    const bool refresh = !(archiveView && core::settings().RequireExclusiveClaimArchiveAccess);
    RefreshClaimList1->setEnabled(refresh);
    RefreshClaimList2->setEnabled(refresh);
    for (QAction* a : {CheckAllClaims1, CheckAllClaims2, UnCheckAllClaims1, UnCheckAllClaims2, PrintClaimDetailReport1})
        a->setEnabled(row);
    const bool transmitted = !archiveView && (location == kLocationTR || location == kLocationTRPD);
    CheckAllClaimsFromSelectedTransmission1->setEnabled(transmitted);
    CheckAllClaimsQueuedForStatusRequest1->setEnabled(transmitted);
    // The location does not count as narrowing, in keeping with BtnClearFiltersClick, which leaves
    // the location as it is.
    const bool narrowed = cbStatus->currentIndex() > 0 || cbLOB->currentIndex() > 0 || advancedActive_;
    BtnClearFilters->setEnabled(narrowed);
    ClearFilters1->setEnabled(narrowed);
    if (actions_) actions_->UpdateActions();
}

void TfrmClaimList::SetClaimsListFilterOnly() {
    // Check marks are dropped together with the new query, because a checked claim might no longer
    // be among the listed rows.
    if (!firstActivation_ && !closing_) {
        ApplyClaimListFilter(true);
        ClearCheckedClaims();
    }
    UpdateClaimListActions();
    FocusGrid();
}

// Goes through the listed records from first to last and calls visit on each valid one; visit
// reports whether it took the claim. Afterwards the list stands where it was, or on the first
// claim taken if returnToFirstChecked is set. The optional finished is asked before each record
// and can end the walk early.
void TfrmClaimList::WalkAndCheck(const std::function<bool()>& visit, bool returnToFirstChecked,
                                 const std::function<bool()>& finished) {
    dbaccess::TCBDataSet& d = *query_;
    const int gridRow = ClaimListGrid->currentIndex().row();
    const int scroll = ClaimListGrid->verticalScrollBar()->value();
    // The place to return to; it is replaced below by the first claim taken, if that is wanted.
    std::int32_t back = d.GetBookmark();
    bool found = false;
    FlagScope walking(walking_);
    ClaimListGrid->setUpdatesEnabled(false);
    int n = 0;
    for (d.First(); !d.Eof() && !(finished && finished()); d.Next()) {
        // The loop's own step still moves on, so an invalid record is passed over without being
        // visited or counted.
        if (!d.IsValidRecord()) continue;
        // visit must stay first in this condition: it does the work for each record, and tested
        // after found it would stop being called once the first claim was taken.
        if (visit() && returnToFirstChecked && !found) {
            found = true;
            back = d.GetBookmark();
        }
        // Messages run after records 50, 100 and so on, so the window stays alive in a long walk.
        // User input can arrive here, which is why handlers test walking_ and commands test busy_.
        if (++n % 50 == 0) QApplication::processEvents();
    }
    if (back > 0) d.GoToRecNo(back);
    // The dataset is already back in place; the grid is now brought to match it without the
    // selection handler answering.
    syncing_ = true;
    if (found) {
        // The first checked claim becomes the current row.
        const int row = gridModel_->RowOfCurrent();
        if (row >= 0) {
            ClaimListGrid->setCurrentIndex(model_->index(row, 0));
            ClaimListGrid->scrollTo(model_->index(row, 0));
        }
    } else if (gridRow >= 0) {
        // Nothing was taken, or the old place was wanted: row and scroll position return as they
        // were, so the list does not seem to move.
        ClaimListGrid->setCurrentIndex(model_->index(gridRow, 0));
        ClaimListGrid->verticalScrollBar()->setValue(scroll);
    }
    syncing_ = false;
    ClaimListGrid->setUpdatesEnabled(true);
    RepaintGrid();
}

// A queued claim is found only while its number and processing date still
// match: a claim prepared again since counts as no longer eligible.
void TfrmClaimList::CheckAllClaimsQueuedForStatusRequest1Click() {
    if (busy_) return;
    FlagScope busy(busy_);
    ClearCheckedClaims();
    RepaintGrid();
    // A reference to the program's own queue, not a copy, so the assignment further down changes
    // the queue itself. The marks have already been cleared when an empty queue ends the command.
    std::vector<std::string>& queue = ClaimStatusRequestQueue(professional_);
    if (queue.empty()) {
        Box("The claim status request queue is currently empty.", platform::MessageKind::information);
        return;
    }
    platform::WaitCursor wait;
    // A sorted copy for quick lookups, as it is searched once for each listed claim.
    const std::set<std::string> queued(queue.begin(), queue.end());
    std::vector<std::string> found;
    WalkAndCheck(
        [&] {
            const std::string entry =
                ClaimStatusQueueEntry(query_->FieldAsInteger("CLAIM"), query_->FieldAsStringRaw("C_PROCDATE"));
            if (!queued.count(entry)) return false;
            checked_.Check(CurrentRowValues());
            // The number found also ends the walk: with three claims queued it stops after the
            // third match instead of reading the rest of the list.
            found.push_back(entry);
            return true;
        },
        true, [&] { return found.size() >= queue.size(); });
    // True only when the whole kLocationTRPD location is listed with no status, line of business
    // or advanced filter. A queued claim that is not found may otherwise just be filtered out, so
    // the conclusion needs to know which case it is.
    const bool everything = LocationText() == kLocationTRPD && cbStatus->currentIndex() == 0 &&
                            cbLOB->currentIndex() == 0 && !advancedActive_;
    const QueuedClaimsCheck check = ConcludeQueuedClaimsCheck(queue, found, everything);
    if (!check.warning.empty()) {
        Box(check.warning, platform::MessageKind::warning);
        // After a warning there are two ways on: the queue shrinks to the claims found, which keep
        // their marks, or the queue stays and the marks go.
        if (check.replaceQueue) {
            queue = check.found;  // the found claims stay checked
        } else {
            ClearCheckedClaims();
            RepaintGrid();
        }
    }
    ShowCheckedClaimCount();
    UpdateClaimListActions();
    FocusGrid();
}

void TfrmClaimList::CheckAllClaims1Click() {
    if (busy_) return;
    FlagScope busy(busy_);
    platform::WaitCursor wait;
    // Cleared without touching the count label, which is brought up to date once, after the walk.
    checked_.Clear();
    WalkAndCheck(
        [this] {
            checked_.Check(CurrentRowValues());
            return true;
        },
        false);
    ShowCheckedClaimCount();
    UpdateClaimListActions();
    FocusGrid();
}

void TfrmClaimList::UnCheckAllClaims1Click() {
    if (busy_) return;
    FlagScope busy(busy_);
    platform::WaitCursor wait;
    ClearCheckedClaims();
    RepaintGrid();
    UpdateClaimListActions();
}

bool TfrmClaimList::ReadTransmissionDetail(const std::string& tempName, TransmissionCheck& check) {
    bool opened = false;
    try {
        // Declared inside the try block so that it is gone, and its file with it, before the
        // temporary copy is deleted below.
        dbaccess::TCBTable detail;
        detail.DataBaseName = "cdbPrivate";
        detail.SetFileAlias(tempName);
        detail.Open();
        // Separates two failures: if the open fails, the user is told and the result is false; an
        // error while reading gives true, with the rows added so far.
        opened = true;
        // The column is looked up first because it may be absent from the detail file; rows then
        // go in with an empty type of bill. The professional list does not ask for it at all.
        const bool hasTob = !professional_ && d4field(detail.DataHandle(), "C_TOB") != 0;
        for (detail.GoTop(); !detail.Eof(); detail.Skip(1))
            check.AddDetailRow(detail.FieldAsInteger("C_CLAIM"), hasTob ? detail.FieldAsString("C_TOB") : "");
        detail.Close();
    } catch (const std::exception&) {
        if (!opened)
            Box("Unable to open the transmission details database file. " + core::globalLists().SupportContactText,
                platform::MessageKind::error);
    }
    ::prepare::log::DeleteTransmitLogTempCopy(core::core(), tempName);
    return opened;
}

void TfrmClaimList::CheckAllClaimsFromSelectedTransmission1Click() {
    if (busy_) return;
    FlagScope busy(busy_);
    ClearCheckedClaims();
    RepaintGrid();
    ::prepare::TTransmitUB92LogInfo transmission;
    const bool chosen = professional_ ? ::prepare::Select1500Transmission(transmission)
                                      : ::prepare::SelectUB92Transmission(transmission);
    // Cancelling the choice still leaves the list without check marks, as they were cleared before
    // the question.
    if (!chosen) return;
    const std::string& fileName = transmission.FileName;
    TransmissionCheck check(!professional_);
    {
        platform::WaitCursor wait;
        std::string tempName;
        if (!::prepare::log::CopyTransmitLogDetailToTemp(!professional_, false, fileName, tempName)) {
            Box("Unable to restore the archived transmission detail files. " +
                    core::ComposeSupportContactText(core::settings()),
                platform::MessageKind::error);
            return;
        }
        if (!ReadTransmissionDetail(tempName, check)) return;
    }
    // A transmission without detail rows ends here with nothing checked and no message.
    if (check.Empty()) return;
    {
        // The block ends the hourglass before the report's message boxes appear.
        platform::WaitCursor wait;
        WalkAndCheck(
            [this, &check] {
                const TSelectionListInfo row = CurrentRowValues();
                // Called for each row the walk visits, including those not checked, so that check
                // can take in what the list holds before Report sums it up.
                if (!check.VisitListRow(row.claim, row.location)) return false;
                checked_.Check(row);
                return true;
            },
            true);
        ShowCheckedClaimCount();
        UpdateClaimListActions();
        FocusGrid();
    }
    for (const TransmissionCheck::Box& box : check.Report(LocationText())) {
        Box(box.text, box.kind == TransmissionCheck::BoxKind::Warning ? platform::MessageKind::warning
                                                                       : platform::MessageKind::information);
        // The marks go only after the user has closed the box, so the checked rows are still
        // visible behind the message.
        if (box.clearChecks) {
            ClearCheckedClaims();
            RepaintGrid();
        }
    }
}

void TfrmClaimList::RefreshClaimList1Click() {
    if (busy_) return;
    FlagScope busy(busy_);
    platform::WaitCursor wait;
    const core::Settings& s = core::settings();
    if (s.EnableAnsi276ClaimStatusSupport) {
        core::UserAccessControl& access = core::userAccess();
        // A negative result means the lock was not obtained. The responses are then not loaded,
        // but the list is still read again below.
        if (access.AcquireClaimStatusLock(false) >= 0) {
            try {
                if (s.RunReportManagerSilentAnsi277)
                    core::RunSilentReportArchive(core::core(),
                                                 professional_ ? s.ReportManagerLaunchPath1500 : s.ReportManagerLaunchPathUB92,
                                                 s.SkipRunReportManagerSilentEmptyMailboxAnsi277, !professional_);
                responses::LoadClaimStatusResponseArchive(!professional_,
                                                          s.EnableAnsi277ResponsePosting && s.AutoPostAnsi277ToClaimsOnLoad);
            } catch (...) {
                // The lock is released on the error path too, or it would stay held after the
                // command; the error then goes on and the list is not read again.
                access.ReleaseClaimStatusLock();
                throw;
            }
            access.ReleaseClaimStatusLock();
        }
    }
    // Re-read the list and come back to the claim that was current.
    const std::int32_t mark = ValidRow() ? query_->GetBookmark() : 0;
    ApplyClaimListFilter(true);
    ClearCheckedClaims();
    if (mark > 0) {
        try {
            query_->GoToRecNo(mark);
            const int row = gridModel_->RowOfCurrent();
            if (row >= 0) {
                syncing_ = true;
                ClaimListGrid->setCurrentIndex(model_->index(row, 0));
                ClaimListGrid->scrollTo(model_->index(row, 0));
                syncing_ = false;
            }
        } catch (const std::exception&) {
            ResetGrid();  // the claim left the list
        }
    }
    UpdateClaimListActions();
    FocusGrid();
}

void TfrmClaimList::SortClaimClick() {
    // cbLocationChange may switch the sort button itself and sets movingLocation_ for that, as it
    // runs its own query afterwards.
    if (!movingLocation_ && !firstActivation_ && !closing_) {
        ApplyClaimListFilter(false);
        ClearCheckedClaims();
    }
    UpdateClaimListActions();
    FocusGrid();
}

void TfrmClaimList::cbLocationChange() {
    // The statuses depend on the location and must be refilled before the query below, which reads
    // the status box.
    FillStatusFilterItems();
    const std::string location = LocationText();
    const int locationClass = LocationClass(location);
    // Columns are rebuilt only when the new location belongs to another class; a change within a
    // class keeps the columns as they are.
    if (locationClass != columnSet_) {
        columnSet_ = locationClass;
        SetClaimListColumns();
    }
    const bool transmitSort = location != kLocationCL;
    // The transmit date order is not offered for kLocationCL, so a list sorted that way falls back
    // to patient name before the button is hidden. The flag keeps this switch from running a query
    // of its own.
    if (!transmitSort && rbTransmitDateSeq->isChecked()) {
        FlagScope moving(movingLocation_);
        rbPatNameSeq->setChecked(true);
    }
    rbTransmitDateSeq->setVisible(transmitSort);
    if (!closing_) ApplyClaimListFilter(false);
    ClearCheckedClaims();
    UpdateClaimListActions();
    FocusGrid();
    core::Settings& s = core::settings();
    if (location != kLocationCL && s.LimitTransmitClaimsDisplayed && s.LimitTransmitClaimsDisplayMonths > 0 &&
        !s.LimitTransmitClaimsWarningIssued) {
        // Set before the box is shown, as the box lets messages run; the notice then comes once,
        // not at each change of location.
        s.LimitTransmitClaimsWarningIssued = true;
        Box(TransmitWindowNotice(s.LimitTransmitClaimsDisplayMonths, s.ProductName), platform::MessageKind::information);
    }
}

void TfrmClaimList::BtnClearFiltersClick() {
    if (busy_) return;
    FlagScope busy(busy_);
    {
        // The flag ends with this block. Resetting two boxes would otherwise run two queries
        // before the one that is wanted.
        FlagScope moving(movingLocation_);
        cbStatus->setCurrentIndex(0);
        cbLOB->setCurrentIndex(0);
    }
    ResetAdvancedCriteria();
    ApplyClaimListFilter(true);
    ClearCheckedClaims();
    UpdateClaimListActions();
    FocusGrid();
}

void TfrmClaimList::Reports1Click() {
    // The wording follows the check marks because PrintClaimDetailReport1Click hands the checked
    // claims to the report.
    PrintClaimDetailReport1->setText(checked_.Count() > 0 ? QStringLiteral("Print Claim Detail Report (All Checked Claims)")
                                                          : QStringLiteral("Print Claim Detail Report (All Listed Claims)"));
}

bool TfrmClaimList::ClaimListGridKeyDown(QKeyEvent* key) {
    // False leaves the key to the caller: during a walk no move is made here, since it would
    // disturb the row the walk returns to.
    return !walking_ && MoveGridUnderHourglass(*ClaimListGrid, *model_, key);
}

void TfrmClaimList::ClaimListGridAfterVScroll(int) {
    // The grid ends each scroll within its message: the cursor comes back here.
    scrollWait_.reset();
}

void TfrmClaimList::ClaimListGridBeforeVScroll(int scrollCode) {
    using namespace dbaccess::grids;
    // Only the larger jumps show the hourglass. It outlives this call and is dropped in
    // ClaimListGridAfterVScroll, so the two handlers must stay paired.
    if (!scrollWait_ && (scrollCode == SB_PAGEUP || scrollCode == SB_PAGEDOWN || scrollCode == SB_THUMBPOSITION ||
                         scrollCode == SB_TOP || scrollCode == SB_BOTTOM))
        scrollWait_ = std::make_unique<platform::WaitCursor>();
    const int increment = core::settings().TransmitClaimsFromDateIncrementMonths;
    // The rest widens the transmit date window. It applies only while the list is sorted by
    // transmit date, has a from date to move, and the setting gives a step above zero.
    if (!rbTransmitDateSeq->isVisible() || !rbTransmitDateSeq->isChecked() || advanced_.transmitFrom <= 0 ||
        increment <= 0)
        return;
    if (scrollCode != SB_LINEUP && scrollCode != SB_PAGEUP && scrollCode != SB_TOP) return;
    // Earlier claims are wanted only when the user scrolls up with the first row current. No
    // current row gives -1 and passes as well.
    if (ClaimListGrid->currentIndex().row() > 0) return;
    try {
        platform::WaitCursor wait;
        // Each upward scroll at the top moves the from date by one step and lists the claims
        // again, so going further back takes repeated scrolls.
        advanced_.transmitFrom = WidenedTransmitFrom(advanced_.transmitFrom, increment);
        ApplyClaimListFilter(false);
    } catch (...) {
        // the scroll goes on as usual
    }
}

void TfrmClaimList::PrintSelectedClaim1Click(bool checked, bool paper) {
    printing::ClaimPrintListView view;
    view.sort = SelectedSort();
    view.location = LocationText();
    view.status = A(cbStatus->currentText());
    view.lob = A(cbLOB->currentText());
    view.advancedFilter = advancedActive_;
    // Collected only when the printing asks for it, by a walk that takes no claim: visit returns
    // false, so no marks change and the list keeps its place.
    view.listedClaims = [this] {
        std::vector<long> claims;
        WalkAndCheck([&] {
            claims.push_back(query_->FieldAsInteger("CLAIM"));
            return false;
        }, false);
        return claims;
    };
    // Paper is tested first and wins over checked; neither of them means the current claim alone.
    const auto entry = paper     ? printing::ClaimPrintEntry::PaperSubmission
                       : checked ? printing::ClaimPrintEntry::CheckedClaims
                                 : printing::ClaimPrintEntry::SelectedClaim;
    printing::qt::PrintFromClaimList(*this, std::move(view), entry, this);
}

void TfrmClaimList::PrinterSetup1Click() {
    // The set-up dialog lets messages run, so the command could be chosen again while it is open.
    if (inPrinterSetup_) return;
    FlagScope guard(inPrinterSetup_);
    // Set even if the dialog is cancelled; closeEvent therefore also asks whether a printer was in
    // fact chosen before it resets one.
    printerChanged_ = true;
    core::ReportPrinter::Setup(this);
}

void ShowClaimListWindow(bool professional) {
    // The actions work on the shared header table while the list is open.
    core::SharedTableUse header(professional ? core::kSharedBSClaim : core::kSharedBCClaim);
    // Must come before the window is made, because the constructor takes the claim kind from this
    // global.
    ClaimListIsProfessional = professional;
    TfrmClaimList::Layouts layouts;
    // One layout for each list kind, stored at the kind's own number, which is how
    // SetClaimListColumns finds it again through columnSet_.
    for (int kind = 0; kind < core::forms::kClaimListKindCount; ++kind)
        core::forms::LoadClaimFieldList(core::core(), !professional, layouts[static_cast<std::size_t>(kind)], kind);
    TfrmClaimList list(layouts);
    // Returns only when the dialog is closed, so the shared header table and the layouts above
    // outlive the window.
    list.exec();
}

}  // namespace claims::operations::list::qt
