/*
 * Shows the eligibility request list as a modal dialog and runs the commands on it. One query
 * feeds gridModel_, EligListModel turns its raw cells into display text and check images, and the
 * grid shows the result. Location, status, LOB, sort and advanced values meet in ApplyFilter,
 * which runs the query. Commands such as delete and hold act through EligRequestActions on a
 * separately opened table and end in ReturnToPosition, which rereads the list. UpdateActions sets
 * buttons and menus from the list rules. The flags busy_, syncing_, queryBuilding_,
 * firstActivation_ and closing_ hold back signals and commands that arrive in the middle of other
 * work.
 */
#include "eligibility/list/qt/elig_list_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "claims/operations/list/qt/list_window_support.h"
#include "common/flag_scope.h"
#include "common/lob_lists.h"
#include "core/access_lock.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/gui/form_controls.h"
#include "core/gui/preview_geometry.h"
#include "core/gui/printer_selection.h"
#include "core/neighbour_services.h"
#include "core/program_command.h"
#include "core/record_lock.h"
#include "core/session_rights.h"
#include "core/settings.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "dbaccess/grids/rwt_grid.h"
#include "eligibility/advanced/qt/elig_adv_select_dialog.h"
#include "eligibility/eligibility_forms.h"
#include "eligibility/library/eligibility_library.h"
#include "eligibility/list/elig_list_columns.h"
#include "eligibility/preferences/qt/elig_preferences_dialog.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/wait_cursor.h"
#include "platform/qttext/qttext.h"
#include "responses/logs/qt/response_report_forms.h"
#include "responses/response_archives.h"

namespace eligibility::list::qt {

namespace {

using common::FlagScope;
using platform::MessageKind;

QString Q(const std::string& s) { return platform::fromAnsi(s); }
std::string A(const QString& s) { return platform::toAnsi(s); }

// Strips bytes up to 32 at both ends, control characters as well as blanks. The cast matters:
// where char is signed, an ANSI letter above 127 would be negative, pass the test and be cut off.
std::string Trim(std::string s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
  return s.substr(i);
}

void Box(const std::string& text, MessageKind kind) { platform::currentInteraction().message(text, kind); }

QPixmap CheckImage(bool on) { return claims::operations::list::ListCheckImage(on); }

// Positions in EligListGridFields, counted from 0. The visible columns are 0 to 15 and these three
// follow directly, so a change in the field order must be repeated here.
constexpr int kInfoOrg = 16, kInfoLast = 17, kInfoFirst = 18;  // hidden grid fields
constexpr int kVisibleColumns = 16;

}  // namespace

// The two check images are made once here, because data() hands one out for each check cell it is
// asked to paint.
EligListModel::EligListModel(const CheckedRequests& checked, QObject* parent)
    : QIdentityProxyModel(parent), checked_(checked), on_(CheckImage(true)), off_(CheckImage(false)) {}

// Reads the raw text from the source model and shapes it by the column's EligColumn entry. Roles
// other than display pass through, except in the check column, which answers the decoration role
// alone. Fields from column 16 on give no display text to the view; data() itself reaches them
// through raw.
QVariant EligListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int column = index.column();
  if (column >= kVisibleColumns) return role == Qt::DisplayRole ? QVariant() : QIdentityProxyModel::data(index, role);
  const EligColumn& c = EligListColumns()[static_cast<std::size_t>(column)];
  // The base class must be named here. A plain data() call would come back to this override,
  // recursing without end for a text column and giving nothing for the hidden fields.
  const auto raw = [&](int col) {
    return A(QIdentityProxyModel::data(this->index(index.row(), col), Qt::DisplayRole).toString());
  };
  if (c.text == EligColumnText::Check) {
    if (role != Qt::DecorationRole) return {};
    // Column 0 carries the request number as text, and the key into the checked set is built from
    // it. A row without a number shows no box, checked or not.
    const std::string number = Trim(raw(0));
    if (number.empty()) return {};
    return checked_.IsCheckedKey(claims::operations::list::ClaimCheckKeyOfText(number)) ? on_ : off_;
  }
  if (role != Qt::DisplayRole) return QIdentityProxyModel::data(index, role);
  switch (c.text) {
    case EligColumnText::Reply: return Q(ReplyText(raw(column)));
    case EligColumnText::Date: return Q(DateCellText(raw(column)));
    case EligColumnText::InfoSource:
      return Q(InfoSourceText(raw(column), raw(kInfoOrg), raw(kInfoLast), raw(kInfoFirst)));
    default: return Q(Trim(raw(column)));
  }
}

QVariant EligListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kVisibleColumns)
    return QIdentityProxyModel::headerData(section, orientation, role);
  if (section == 0 && role == Qt::DecorationRole) return on_;
  if (role == Qt::DisplayRole) return QString::fromLatin1(EligListColumns()[static_cast<std::size_t>(section)].title);
  return QIdentityProxyModel::headerData(section, orientation, role);
}

// The order of steps matters: BuildMenus needs the layout made in BuildWidgets, the models need
// the query, and ApplyFilter reads the combos that FillFilters has filled. firstActivation_ stays
// set all the while, so signals fired by filling and checking the controls start no query, and the
// ApplyFilter call near the end does the first load.
TfrmEligReqList::TfrmEligReqList(bool institutional, QWidget* parent)
    : QDialog(parent), institutional_(institutional) {
  setObjectName(QStringLiteral("TfrmEligReqList"));
  setProperty("HelpContext", 34);
  setWindowTitle(institutional ? QStringLiteral("Institutional Eligibility Benefit Request List")
                               : QStringLiteral("Professional Eligibility Benefit Request List"));
  BuildWidgets();
  BuildMenus();
  setMinimumSize(548, 380);
  core::gui::ScaleFormConstraints(this);
  lblProgress1->clear();
  lblProgress2->clear();
  lblProgress3->clear();
  const core::Settings& s = core::settings();
  const bool quick = institutional_ ? s.EnableUB92ServiceTypeRequestForm : s.Enable1500ServiceTypeRequestForm;
  if (quick)
    NewComplete1->setText(QStringLiteral("Create New Request (Complete)"));
  else
    NewServiceType1->setVisible(false);
  // Sorting by submit date goes with location "TR". LocationChanged shows the button when that
  // location is chosen.
  rbSubmitDate->setVisible(false);

  query_ = std::make_unique<dbaccess::TwwCBQSet>();
  query_->Name = institutional_ ? "EligReqQueryDataSetUB92" : "EligReqQueryDataSet1500";
  query_->SetDataBaseName(core::kMainDataBaseName);
  query_->SetFileAlias(institutional_ ? "BCELGRQ" : "BSELGRQ");
  gridModel_ = std::make_unique<dbaccess::gridmodel::TCBGridModel>(query_.get());
  std::vector<std::string> fields;
  for (const char* f : EligListGridFields()) fields.emplace_back(f);
  gridModel_->SetColumns(fields);
  // The window is its QObject parent, yet the destructor deletes it by hand so that it goes before
  // the gridModel_ it reads from.
  model_ = new EligListModel(checked_, this);
  model_->setSourceModel(gridModel_.get());
  EligReqListGrid->setModel(model_);
  // Pages, thumb moves and jumps to either end raise the wait cursor, while a step by one line
  // does not. The scrollWait_ test keeps a single cursor if another message comes before the first
  // one has ended.
  EligReqListGrid->OnBeforeVScroll = [this](dbaccess::grids::TwwDBMessageGrid*, const dbaccess::grids::TWMScroll& m) {
    using namespace dbaccess::grids;
    if (!scrollWait_ && (m.ScrollCode == SB_PAGEUP || m.ScrollCode == SB_PAGEDOWN || m.ScrollCode == SB_THUMBTRACK ||
                         m.ScrollCode == SB_THUMBPOSITION || m.ScrollCode == SB_TOP || m.ScrollCode == SB_BOTTOM))
      scrollWait_ = std::make_unique<platform::WaitCursor>();
  };
  // The grid ends each scroll within its message: the cursor comes back here.
  EligReqListGrid->OnAfterVScroll = [this](dbaccess::grids::TwwDBMessageGrid*, const dbaccess::grids::TWMScroll&) {
    scrollWait_.reset();
  };
  connect(EligReqListGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          platform::guardedSlot([this](const QModelIndex& current, const QModelIndex&) {
            // syncing_ is set while the code itself resets the model or moves the current row.
            // Without this test those steps would also move the query's record and refresh the
            // commands halfway through.
            if (syncing_ || current.row() < 0) return;
            SyncToGridRow(current.row());
            UpdateActions();
          }));
  FillFilters();
  ApplyFilter(true);
  PlaceWindow();
}

// Takes the chain apart from the view towards the data: the grid lets go of the model, the proxy
// goes before its source, and the source before the query it reads. Left to the normal destruction
// order, child objects such as the proxy would outlive the members they depend on.
TfrmEligReqList::~TfrmEligReqList() {
  EligReqListGrid->setModel(nullptr);
  delete model_;
  gridModel_.reset();
  if (query_ && query_->Active()) query_->Close();
  checked_.Clear();
}

void TfrmEligReqList::BuildWidgets() {
  auto* layout = new QVBoxLayout(this);
  EligReqListGrid = new dbaccess::grids::TwwDBMessageGrid(this);
  EligReqListGrid->setObjectName(QStringLiteral("EligReqListGrid"));
  EligReqListGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  EligReqListGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  EligReqListGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  EligReqListGrid->verticalHeader()->hide();
  EligReqListGrid->horizontalHeader()->setStretchLastSection(true);
  EligReqListGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // Both objects need the filter, because key presses arrive at the grid while mouse events arrive
  // at its viewport.
  EligReqListGrid->installEventFilter(this);
  EligReqListGrid->viewport()->installEventFilter(this);
  layout->addWidget(EligReqListGrid, 1);

  auto* sorts = new QHBoxLayout;
  auto* sortLabel = new QLabel(QStringLiteral("&Sort By:"), this);
  sorts->addWidget(sortLabel);
  auto radio = [&](const char* name, const char* text) {
    auto* r = new QRadioButton(QString::fromLatin1(text), this);
    r->setObjectName(QString::fromLatin1(name));
    sorts->addWidget(r);
    // Changing the sort fires toggled twice, off for the old button and on for the new one. Acting
    // on the second alone runs the query once.
    connect(r, &QRadioButton::toggled, this, platform::guardedSlot([this](bool on) {
              if (on && !firstActivation_ && !closing_) ApplyFilter(false);
            }));
    return r;
  };
  rbPatName = radio("rbPatName", "Patient Name");
  rbEntryDate = radio("rbEntryDate", "Entry Date");
  rbPCN = radio("rbPCN", "PCN");
  rbSubmitDate = radio("rbSubmitDate", "Submit Date");
  // query_ does not exist yet at this point. firstActivation_ keeps the toggled signal of this
  // line from running ApplyFilter on it.
  rbPatName->setChecked(true);
  sortLabel->setBuddy(rbPatName);
  sorts->addStretch();
  layout->addLayout(sorts);

  auto* group = new QGroupBox(QStringLiteral(" Eligibility Request List Filter Options "), this);
  auto* filters = new QHBoxLayout(group);
  auto combo = [&](const char* name, const char* label) {
    filters->addWidget(new QLabel(QString::fromLatin1(label), group));
    auto* c = new QComboBox(group);
    c->setObjectName(QString::fromLatin1(name));
    filters->addWidget(c);
    return c;
  };
  cbLocation = combo("cbLocation", "Location:");
  cbStatus = combo("cbStatus", "Status:");
  cbLOB = combo("cbLOB", "LOB:");
  BtnAdvanced = new QPushButton(QStringLiteral("Advanced Filter Options"), group);
  BtnAdvanced->setObjectName(QStringLiteral("BtnAdvanced"));
  BtnClearFilters = new QPushButton(QStringLiteral("Clear Filters"), group);
  BtnClearFilters->setObjectName(QStringLiteral("BtnClearFilters"));
  filters->addWidget(BtnAdvanced);
  filters->addWidget(BtnClearFilters);
  layout->addWidget(group);

  auto* labels = new QHBoxLayout;
  auto label = [&](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    labels->addWidget(l);
    return l;
  };
  lblCheckedCount = label("lblCheckedCount");
  lblProgress1 = label("lblProgress1");
  lblProgress2 = label("lblProgress2");
  lblProgress3 = label("lblProgress3");
  labels->addStretch();
  layout->addLayout(labels);

  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    // QDialog treats push buttons as candidates for its default button. Without this line, Enter
    // could press one of these, Delete among them.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  BtnNew = button("BtnNew", "&New");
  BtnView = button("BtnView", "&View/Update");
  BtnDelete = button("BtnDelete", "&Delete");
  BtnCopy = button("BtnCopy", "C&opy");
  buttons->addStretch();
  BtnClose = button("BtnClose", "&Close");
  layout->addLayout(buttons);

  connect(cbLocation, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int) { LocationChanged(); }));
  for (QComboBox* c : {cbStatus, cbLOB})
    connect(c, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int) {
              if (firstActivation_ || closing_ || queryBuilding_) return;
              ApplyFilter(false);
              // The marks belong to the rows listed before. Left in place, they would let a bulk
              // command act on requests that the new filter hides.
              UnCheckAllRequests();
            }));
  connect(BtnAdvanced, &QPushButton::clicked, this, platform::guardedAction([this] { AdvancedFilterOptions(); }));
  connect(BtnClearFilters, &QPushButton::clicked, this, platform::guardedAction([this] { ClearFilters(); }));
  connect(BtnNew, &QPushButton::clicked, this, platform::guardedAction([this] { NewRequest(false); }));
  connect(BtnView, &QPushButton::clicked, this, platform::guardedAction([this] {
            ViewUpdateRequest(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
          }));
  connect(BtnDelete, &QPushButton::clicked, this, platform::guardedAction([this] { DeleteRequests(false); }));
  connect(BtnCopy, &QPushButton::clicked, this, platform::guardedAction([this] { CopyRequest(); }));
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmEligReqList::BuildMenus() {
  auto* bar = new QMenuBar(this);
  layout()->setMenuBar(bar);
  // run is copied into the slot, because the connection lives on long after this call and its
  // argument are gone.
  auto add = [this](QMenu* menu, const char* name, const char* text, std::function<void()> run) {
    auto* a = menu->addAction(QString::fromLatin1(text));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, platform::guardedAction([run] { run(); }));
    return a;
  };
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  Preferences1 = add(file, "Preferences1", "&Preferences", [this] { Preferences(); });
  PrinterSetup1 = add(file, "PrinterSetup1", "P&rinter Setup", [this] { PrinterSetup(); });
  Close1 = add(file, "Close1", "C&lose", [this] { close(); });
  QMenu* filter = bar->addMenu(QStringLiteral("F&ilter"));
  ClearFilters1 = add(filter, "ClearFilters1", "C&lear Filters", [this] { ClearFilters(); });
  AdvancedFilterOptions1 =
      add(filter, "AdvancedFilterOptions1", "&Advanced Filter Options", [this] { AdvancedFilterOptions(); });
  CheckAll1 = add(filter, "CheckAll1", "&Check All Requests", [this] { CheckAllRequests(); });
  UnCheckAll1 = add(filter, "UnCheckAll1", "&Un-Check All Requests", [this] { UnCheckAllRequests(); });
  Actions1 = bar->addMenu(QStringLiteral("&Actions"));
  Refresh1 = add(Actions1, "Refresh1", "Refresh Request List", [this] { RefreshRequestList(); });
  Refresh1->setShortcut(QKeySequence(Qt::Key_F5));
  Actions1->addSeparator();
  NewServiceType1 = add(Actions1, "NewServiceType1", "Create New Request (Service Type)", [this] { NewRequest(true); });
  NewComplete1 = add(Actions1, "NewComplete1", "Create New Request", [this] {
    const core::Settings& s = core::settings();
    const bool quick = institutional_ ? s.EnableUB92ServiceTypeRequestForm : s.Enable1500ServiceTypeRequestForm;
    // "(Complete)" when the quick form is on: always the full form.
    if (quick) {
      // NewRequest would choose the quick form when the settings make it the default, so the full
      // form is called directly here.
      const int number = EnterEligibilityRequest(institutional_);
      if (number > 0) ReturnToPosition(number);
    } else {
      NewRequest(false);
    }
  });
  Actions1->addSeparator();
  ViewUpdate1 = add(Actions1, "ViewUpdate1", "View/Update Selected Request", [this] { ViewUpdateRequest(false); });
  Copy1 = add(Actions1, "Copy1", "Copy Selected Request", [this] { CopyRequest(); });
  Delete1 = add(Actions1, "Delete1", "Delete Selected Request", [this] { DeleteRequests(false); });
  Reactivate1 = add(Actions1, "Reactivate1", "Reactivate Selected Request", [this] { ReactivateRequests(false); });
  Hold1 = add(Actions1, "Hold1", "Hold Selected Request", [this] { HoldRequests(false); });
  ViewResponse1 = add(Actions1, "ViewResponse1", "View Response For Selected Request", [this] { ViewResponse(); });
  Actions1->addSeparator();
  DeleteAllChecked1 = add(Actions1, "DeleteAllChecked1", "Delete All Checked Requests", [this] { DeleteRequests(true); });
  ReactivateAllChecked1 =
      add(Actions1, "ReactivateAllChecked1", "Reactivate All Checked Requests", [this] { ReactivateRequests(true); });
  HoldAllChecked1 = add(Actions1, "HoldAllChecked1", "Hold All Checked Requests", [this] { HoldRequests(true); });
  connect(Actions1, &QMenu::aboutToShow, this, platform::guardedAction([this] { UpdateActions(); }));

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  // The popup shares its QAction objects with the menu bar, so enabling or renaming one in
  // UpdateActions changes both places at once.
  for (QAction* a : {Refresh1, ViewUpdate1, Copy1, Delete1, Reactivate1, Hold1, ViewResponse1, CheckAll1, UnCheckAll1,
                     DeleteAllChecked1, ReactivateAllChecked1, HoldAllChecked1})
    PopupMenu->addAction(a);
  connect(PopupMenu, &QMenu::aboutToShow, this, platform::guardedAction([this] { UpdateActions(); }));
  connect(EligReqListGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu->popup(EligReqListGrid->viewport()->mapToGlobal(p)); });
}

void TfrmEligReqList::FillFilters() {
  // Adding the first item to an empty combo makes it current and fires currentIndexChanged. The
  // flag marks such signals as not coming from the user.
  FlagScope building(queryBuilding_);
  for (const std::string& item : LocationItems()) cbLocation->addItem(Q(item));
  for (const std::string& item : StatusItems(kLocationEL)) cbStatus->addItem(Q(item));
  std::vector<std::string> lobs;
  if (institutional_)
    common::GetInstitutionalLobCodes(lobs);
  else
    common::GetProfessionalLobCodes(lobs, false);
  // The entry for all LOBs must stand first: ClearFilters selects index 0, and UpdateActions takes
  // an index above 0 as a narrowing choice.
  cbLOB->addItem(QString::fromLatin1(kAllItem));
  for (const std::string& lob : lobs) cbLOB->addItem(Q(lob));
  EligReqListGrid->setColumnHidden(kReplyColumn, true);
  // The fields from 16 on have to stay in the model although no column shows them, since data()
  // draws on 16, 17 and 18 for the info source text.
  for (int c = kVisibleColumns; c < static_cast<int>(EligListGridFields().size()); ++c)
    EligReqListGrid->setColumnHidden(c, true);
}

// Each location has its own list of statuses, so the status combo is refilled and goes back to its
// first entry. The reply column and the submit date sort come and go with "TR". The query then
// runs with the new values, and the check marks are dropped.
void TfrmEligReqList::LocationChanged() {
  if (firstActivation_ || closing_ || queryBuilding_) return;
  const bool tr = EntryCode(A(cbLocation->currentText()), 2) == "TR";
  {
    FlagScope building(queryBuilding_);
    cbStatus->clear();
    for (const std::string& item : StatusItems(A(cbLocation->currentText()))) cbStatus->addItem(Q(item));
    cbStatus->setCurrentIndex(0);
    EligReqListGrid->setColumnHidden(kReplyColumn, !tr);
    rbSubmitDate->setVisible(tr);
    // A hidden button must not stay checked, or SelectedSort would go on returning SubmitDate for
    // a location that does not offer it.
    if (!tr && rbSubmitDate->isChecked()) rbPatName->setChecked(true);
  }
  ApplyFilter(false);
  UnCheckAllRequests();
}

EligListFilterInput TfrmEligReqList::FilterInput() const {
  EligListFilterInput in;
  in.location = A(cbLocation->currentText());
  in.status = A(cbStatus->currentText());
  in.lob = A(cbLOB->currentText());
  in.advanced = advanced_;
  return in;
}

EligListSort TfrmEligReqList::SelectedSort() const {
  if (rbPatName->isChecked()) return EligListSort::PatientName;
  if (rbEntryDate->isChecked()) return EligListSort::EntryDate;
  if (rbPCN->isChecked()) return EligListSort::Pcn;
  if (rbSubmitDate->isChecked()) return EligListSort::SubmitDate;
  return EligListSort::None;
}

// Builds the filter and sort expressions from the controls and hands them to RunListQuery.
// filterExpression_ goes along, and ReturnToPosition later tests a single request against it. The
// table is opened on the first call. queryBuilding_ stays set to the end, so the commands are not
// refreshed here; a caller that needs this calls UpdateActions afterwards, directly or through
// UnCheckAllRequests.
void TfrmEligReqList::ApplyFilter(bool force) {
  platform::WaitCursor wait;
  FlagScope building(queryBuilding_);
  dbaccess::TwwCBQSet& ds = *query_;
  if (!ds.Active()) {
    ds.Open();
    // Other opens of the table find it by its own name: the list's handle
    // takes the list's name only while another handle keeps that one.
    claims::operations::list::TakeListAlias(ds, institutional_ ? "BCELGRQ" : "BSELGRQ",
                                            institutional_ ? "BCERLIST" : "BSERLIST");
  }
  const EligListFilterInput in = FilterInput();
  const std::string filter = EligListFilterExpression(in);
  const std::string sort = EligListSortExpression(SelectedSort(), EntryCode(in.location, 2));
  // The callback supplies a replacement for an expression that cannot be run. It logs both
  // expressions, tells the user, gives up the advanced values and returns the basic filter.
  claims::operations::list::RunListQuery(ds, filter, sort, force, filterExpression_, [&] {
    core::WriteActivityLog(ActivityLog(), "Eligibility Request List Query Error: QueryStr = '" + filter +
                                              "' ; SortStr = '" + sort + "'");
    Box(kCompileFailure, MessageKind::error);
    // Not the whole table: backups under edit (numbers below 0) and the
    // other location stay out, as the advanced values go.
    advanced_ = {};
    // FilterInput is called afresh after the reset, because the copy taken above still carries the
    // advanced values.
    return BasicFilterExpression(FilterInput());
  });
  ResetGrid();
}

// Rebuilds the rows, sizes the columns and selects the first row. syncing_ keeps the row-change
// slot out until this is done, so the query has to be moved to row 0 by an explicit call at the
// end.
void TfrmEligReqList::ResetGrid() {
  syncing_ = true;
  gridModel_->Reset();
  // Fetches a first batch at once, so the row counts tested below do not depend on the view having
  // asked for rows.
  if (gridModel_->canFetchMore(QModelIndex())) gridModel_->fetchMore(QModelIndex());
  const int ch = EligReqListGrid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  // This column shows just the check image, so its width is fixed and not derived from a text.
  EligReqListGrid->setColumnWidth(0, 22);
  // The wider of data and title wins. With digits 7 pixels wide and a col.width of 10 the data
  // asks for 78 pixels; a title of 80 pixels asks for 92, and the column gets 92.
  for (int c = 1; c < kVisibleColumns; ++c) {
    const EligColumn& col = EligListColumns()[static_cast<std::size_t>(c)];
    const int title = EligReqListGrid->fontMetrics().horizontalAdvance(QString::fromLatin1(col.title)) + 12;
    EligReqListGrid->setColumnWidth(c, std::max(ch * col.width + 8, title));
  }
  // A model reset shows every column again.
  EligReqListGrid->setColumnHidden(kReplyColumn, EntryCode(A(cbLocation->currentText()), 2) != "TR");
  for (int c = kVisibleColumns; c < static_cast<int>(EligListGridFields().size()); ++c)
    EligReqListGrid->setColumnHidden(c, true);
  if (model_->rowCount() > 0) EligReqListGrid->setCurrentIndex(model_->index(0, 0));
  syncing_ = false;
  if (model_->rowCount() > 0) SyncToGridRow(0);
  if (!queryBuilding_) UpdateActions();
}

// Moves the query to the record behind a grid row. A bookmark of 0 or less stands for no record:
// the result is false and the query stays where it was.
bool TfrmEligReqList::SyncToGridRow(int row) {
  const std::int32_t mark = gridModel_->BookmarkOf(row);
  if (mark <= 0 || !query_->Active()) return false;
  query_->GoToRecNo(mark);
  return true;
}

// The order of the tests matters, as the last two are asked only of an open query.
bool TfrmEligReqList::ValidRow() { return query_->Active() && !query_->IsEmpty() && query_->IsValidRecord(); }

// Takes the number from the grid's current row and moves the query there first, because other code
// may have left it on another record. After a result above 0 the query stands on that request,
// which callers use to read its other fields. 0 means there is no usable row.
long TfrmEligReqList::CurrentRequest() {
  const int row = EligReqListGrid->currentIndex().row();
  if (row < 0 || !SyncToGridRow(row) || !ValidRow()) return 0;
  return query_->FieldAsInteger("E_REQNUM");
}

// Reads the record the query stands on at the moment. Call it after CurrentRequest has returned a
// number above 0, or in a loop that moves the query itself, as CheckAllRequests does.
EligRowState TfrmEligReqList::CurrentRowState() {
  dbaccess::TCBDataSet& d = *query_;
  return {Trim(d.FieldAsString("E_LOCATION")), Trim(d.FieldAsString("E_STATUS")), Trim(d.FieldAsString("E_LOB")),
          Trim(d.FieldAsString("E_RESPRPT"))};
}

const char* TfrmEligReqList::ActivityLog() const {
  return institutional_ ? core::kInstitutionalActivityLog : core::kProfessionalActivityLog;
}

// Callers pass the institutional number of a right, and the professional one lies 8 higher. A
// right numbered 5 is thus tested as 5 in the institutional list and as 13 in the professional
// one.
bool TfrmEligReqList::Right(int institutionalRight) const {
  return core::HasSessionRight(core::core(), institutionalRight + (institutional_ ? 0 : 8));
}

// Collects rights, row, marks and filters, lets ComputeEligListCommands decide, and copies the
// answer onto buttons and menus. It does nothing while queryBuilding_ is set, since combos and
// query may not agree then. As a side effect the query moves to the grid's current row.
void TfrmEligReqList::UpdateActions() {
  if (queryBuilding_) return;
  EligListEnablingInput in;
  in.enterRight = Right(core::kRightEnterInstitutionalClaims);
  in.modifyRight = Right(core::kRightModifyInstitutionalClaims);
  in.deleteRight = Right(core::kRightDeleteInstitutionalClaims);
  in.hasRow = CurrentRequest() > 0;
  if (in.hasRow) in.row = CurrentRowState();
  in.checked = &checked_;
  // The location is not counted as narrowing, in step with ClearFilters, which leaves it as
  // chosen.
  in.filtersNarrow = cbStatus->currentIndex() > 0 || cbLOB->currentIndex() > 0 || advanced_.Active();
  const EligListCommands c = ComputeEligListCommands(in);
  BtnNew->setEnabled(c.newRequest);
  NewServiceType1->setEnabled(c.newRequest);
  NewComplete1->setEnabled(c.newRequest);
  BtnCopy->setEnabled(c.copy);
  Copy1->setEnabled(c.copy);
  BtnView->setEnabled(c.view);
  BtnView->setText(Q(c.viewButton));
  ViewUpdate1->setEnabled(c.view);
  ViewUpdate1->setText(Q(c.viewMenu));
  BtnDelete->setEnabled(c.remove);
  Delete1->setEnabled(c.remove);
  Hold1->setEnabled(c.hold);
  Hold1->setText(Q(c.holdMenu));
  Reactivate1->setEnabled(c.reactivate);
  ViewResponse1->setEnabled(c.viewResponse);
  CheckAll1->setEnabled(c.checkAll);
  UnCheckAll1->setEnabled(c.checkAll);
  HoldAllChecked1->setEnabled(c.holdAll);
  HoldAllChecked1->setText(Q(c.holdAllMenu));
  DeleteAllChecked1->setEnabled(c.deleteAll);
  ReactivateAllChecked1->setEnabled(c.reactivateAll);
  BtnClearFilters->setEnabled(c.clearFilters);
  ClearFilters1->setEnabled(c.clearFilters);
  lblCheckedCount->setText(Q(CheckedCountText(checked_)));
}

void TfrmEligReqList::ToggleCurrentCheck() {
  const long number = CurrentRequest();
  if (number <= 0) return;
  const EligRowState row = CurrentRowState();
  // Location, status and LOB are copied into the mark. The bulk rules and HoldRequests later judge
  // the checked set by these copies without reading the table again.
  checked_.Toggle({static_cast<std::int32_t>(number), row.location, row.status, "", row.lob, ""});
  // The marks are kept outside the source data, so no model signal tells the view about the change
  // and the repaint must be requested.
  EligReqListGrid->viewport()->update();
  UpdateActions();
}

// Walks the query and not the grid rows, because the model fetches rows in batches and may not
// hold the whole list yet. The current row and scroll position are noted first and restored at the
// end. Old marks are dropped, so the set holds exactly what this walk finds.
void TfrmEligReqList::CheckAllRequests() {
  if (busy_) return;
  FlagScope busy(busy_);
  platform::WaitCursor wait;
  const int row = std::max(0, EligReqListGrid->currentIndex().row());
  const int top = EligReqListGrid->verticalScrollBar()->value();
  checked_.Clear();
  syncing_ = true;
  dbaccess::TwwCBQSet& d = *query_;
  int n = 0;
  for (d.First(); !d.Eof() && ValidRow(); d.Next()) {
    const EligRowState s = CurrentRowState();
    checked_.Check({d.FieldAsInteger("E_REQNUM"), s.location, s.status, "", s.lob, ""});
    // The label is refreshed at 50, 100, 150 and so on. User input is kept out of processEvents,
    // so no click or key can change the filter or the marks halfway through, while painting still
    // goes on.
    if (++n % 50 == 0) {
      lblCheckedCount->setText(Q(CheckedCountText(checked_)));
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  }
  syncing_ = false;
  // The walk has left the query away from the selected row. Selecting a row that is already
  // current sends no signal, so the query is brought back explicitly.
  if (row < model_->rowCount()) {
    EligReqListGrid->setCurrentIndex(model_->index(row, 0));
    SyncToGridRow(row);
  }
  EligReqListGrid->verticalScrollBar()->setValue(top);
  EligReqListGrid->viewport()->update();
  UpdateActions();
}

// There is no busy_ test here, because callers such as ClearFilters already hold that flag and
// would otherwise keep their old marks.
void TfrmEligReqList::UnCheckAllRequests() {
  checked_.Clear();
  EligReqListGrid->viewport()->update();
  UpdateActions();
}

void TfrmEligReqList::AdvancedFilterOptions() {
  if (busy_) return;
  FlagScope busy(busy_);
  // A false result ends the command with the list and its check marks as they were.
  if (!advanced::qt::RunEligReqAdvSelect(institutional_, advanced_, this)) return;
  ApplyFilter(false);
  UnCheckAllRequests();
}

void TfrmEligReqList::ClearFilters() {
  if (busy_) return;
  FlagScope busy(busy_);
  {
    // Both combos change under the flag, so their signals start no queries and one ApplyFilter
    // covers all three resets. The scope must end before UnCheckAllRequests, since UpdateActions
    // does nothing while the flag is set.
    FlagScope building(queryBuilding_);
    cbStatus->setCurrentIndex(0);
    cbLOB->setCurrentIndex(0);
    advanced_ = {};
  }
  ApplyFilter(false);
  UnCheckAllRequests();
}

bool TfrmEligReqList::Ask(const std::string& question) {
  return platform::currentInteraction().confirm(question, MessageKind::confirmation, platform::kOkCancel,
                                                platform::Button::ok) == platform::ModalResult::ok;
}

// Opens a second handle on the request table, so seeking and changing records does not move the
// list's own query. The returned object works with the handles of table, so the caller must keep
// table open for as long as it uses the actions.
std::unique_ptr<EligRequestActions> TfrmEligReqList::OpenActions(dbaccess::TCBTable& table) {
  table.DataBaseName = core::kMainDataBaseName;
  table.SetFileAlias(institutional_ ? "BCELGRQ" : "BSELGRQ");
  table.Open();
  table.SetTag("E_REQNUM");
  core::Core& c = core::core();
  EligActionSetup s;
  s.kind = &document::RequestKindOf(institutional_);
  s.records = {table.EngineHandle(), c.folders.DataDir, c.SessionUserID, &c};
  s.header = table.DataHandle();
  s.modifyRight = Right(core::kRightModifyInstitutionalClaims);
  s.deleteRight = Right(core::kRightDeleteInstitutionalClaims);
  // engine and log are captured by value, because the lambdas run after this function has returned
  // and its locals are gone.
  const CODE4 engine = s.records.code;
  s.lock = [engine](DATA4 d, std::string_view name) { return core::LockTableRecord(engine, d, name); };
  const char* log = ActivityLog();
  s.log = [log](std::string_view text) { core::WriteActivityLog(log, text); };
  return std::make_unique<EligRequestActions>(std::move(s));
}

// Refreshes the list after a command and chooses the row to stand on. With 0 and a current request
// that still passes the filter, the rows are reread in place. Otherwise the query runs again and
// the choice falls, in this order, on the requested number, the first row if the list stood there,
// the last row if it stood there, or the record it was on before. The check marks are cleared on
// both paths.
void TfrmEligReqList::ReturnToPosition(long requestToFind) {
  const long current = CurrentRequest();
  if (requestToFind <= 0 && current > 0) {
    dbaccess::TCBTable t;
    auto actions = OpenActions(t);
    if (actions->Passes(current, filterExpression_)) {
      // Still listed: the grid reads its rows again in place.
      const std::int32_t mark = query_->GetBookmark();
      syncing_ = true;
      gridModel_->Reset();
      if (gridModel_->canFetchMore(QModelIndex())) gridModel_->fetchMore(QModelIndex());
      syncing_ = false;
      // The action changed the row: read it again, not the copy held from before.
      query_->GotoBookmark(mark);
      ShowRecord(mark);
      checked_.Clear();
      UpdateActions();
      return;
    }
  }
  // The old position has to be noted before ApplyFilter, which selects the first row again through
  // ResetGrid.
  const int gridRow = EligReqListGrid->currentIndex().row();
  // An empty list gives row -1, which also counts as first, so no old position is looked for
  // afterwards.
  const bool wasFirst = gridRow <= 0;
  // The last loaded row is the end of the list only when nothing is left to fetch. With 50 of 200
  // rows loaded, row 49 does not count as last.
  const bool wasLast = gridRow >= 0 && gridRow == model_->rowCount() - 1 && !model_->canFetchMore(QModelIndex());
  const std::int32_t mark = current > 0 ? query_->GetBookmark() : 0;
  ApplyFilter(true);
  checked_.Clear();
  long target = 0;
  if (requestToFind > 0) {
    dbaccess::TCBTable t;
    auto actions = OpenActions(t);
    // The record number found through this second handle can be used in the query as well, because
    // both are opened on the same table.
    if (actions->Seek(requestToFind)) target = d4recNo(t.DataHandle());
  }
  // When the requested record has no row in the list, ShowRecord returns false and the old
  // position decides.
  if (target > 0 && ShowRecord(target)) return UpdateActions();
  if (wasFirst) return UpdateActions();
  // The remaining rows are fetched first, otherwise the last loaded row would be taken for the end
  // of the list.
  if (wasLast) {
    while (model_->canFetchMore(QModelIndex())) model_->fetchMore(QModelIndex());
    if (model_->rowCount() > 0) {
      EligReqListGrid->setCurrentIndex(model_->index(model_->rowCount() - 1, 0));
      SyncToGridRow(model_->rowCount() - 1);
    }
    return UpdateActions();
  }
  if (mark > 0) ShowRecord(mark);
  UpdateActions();
}

// Returns false when the move throws and also when the record has no grid row. In the second case
// the query has already moved while the grid's selection has not, so a caller has to choose
// another row or call CurrentRequest to bring the two together.
bool TfrmEligReqList::ShowRecord(long recNo) {
  try {
    query_->GoToRecNo(static_cast<std::int32_t>(recNo));
  } catch (const std::exception&) {
    return false;
  }
  const int row = gridModel_->RowOfCurrent();
  if (row < 0) return false;
  // The query already stands on the record, so the row-change slot would merely repeat the move
  // and refresh the commands too early.
  syncing_ = true;
  EligReqListGrid->setCurrentIndex(model_->index(row, 0));
  EligReqListGrid->scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtCenter);
  syncing_ = false;
  return true;
}

// Enters a request through the quick or the full form. After the quick form the library is called
// to generate the service type request, and a failure there puts the new request on hold. Either
// way the list then moves to the new number.
void TfrmEligReqList::NewRequest(bool serviceType) {
  if (busy_) return;
  FlagScope busy(busy_);
  const core::Settings& s = core::settings();
  const bool quickEnabled = institutional_ ? s.EnableUB92ServiceTypeRequestForm : s.Enable1500ServiceTypeRequestForm;
  const bool quickDefault =
      institutional_ ? s.DefaultToUB92ServiceTypeRequestForm : s.DefaultTo1500ServiceTypeRequestForm;
  // The service type menu entry forces the quick form. Otherwise both settings must be on: enabled
  // but not default gives the full form.
  const bool quick = serviceType || (quickEnabled && quickDefault);
  const int number = quick ? EnterEligibilityRequestLite(institutional_) : EnterEligibilityRequest(institutional_);
  // Without a number above 0 there is no request to generate or to show, and the list is left
  // alone.
  if (number <= 0) return;
  if (quick) {
    core::Core& c = core::core();
    TServiceTypeEligibilityRequest r{};
    r.Head.Head.DataDir.Set(c.folders.DataDir);
    r.Head.Head.ProgramDir.Set(c.programFolder());
    r.Head.Head.ServerDir.Set(c.folders.ServerDir);
    r.Head.Head.InstallDir.Set(c.folders.InstallDir);
    r.Head.Head.CodeBaseHandle = static_cast<std::int32_t>(c.CodeBaseSession);
    r.Head.CenturyDatePivotYear = static_cast<std::int32_t>(s.CenturyDatePivotYear);
    r.Head.UserID.Set(c.SessionUserID);
    r.Head.RunDateTime = platform::delphi::Now();
    // substr shortens a text of more than 20 characters and returns a shorter one unchanged, an
    // empty one included.
    r.Head.ProductVersion.Set(s.ProductVersion.substr(0, 20));
    r.Institutional = institutional_ ? 1 : 0;
    r.RequestNumber = static_cast<std::int32_t>(number);
    const EligibilityLibraryResult result = CallGenerateServiceTypeEligibilityRequest(r);
    const std::string text = ServiceTypeFailureText(result, core::ComposeSupportContactText(s));
    // An empty text means the generation succeeded. Otherwise the log entry and the hold come
    // before the message box, so both are done before the program waits for the user.
    if (!text.empty()) {
      core::WriteActivityLog(ActivityLog(), text);
      // Held, so no 270 run sends the incomplete request.
      dbaccess::TCBTable t;
      // The temporary actions object ends with this statement, and t, declared before it, outlives
      // it as OpenActions requires.
      OpenActions(t)->HoldUngenerated(number);
      Box(text, MessageKind::error);
    }
  }
  ReturnToPosition(number);
}

// Opens the form for the current request, for viewing only when CanUpdate says no. shift asks for
// save and close, which takes effect just for the statuses that SaveAndCloseOnShift accepts.
void TfrmEligReqList::ViewUpdateRequest(bool shift) {
  if (busy_) return;
  FlagScope busy(busy_);
  const long number = CurrentRequest();
  if (number <= 0) return;
  const EligRowState row = CurrentRowState();
  const bool modify = Right(core::kRightModifyInstitutionalClaims);
  {
    dbaccess::TCBTable t;
    // The list can be older than the table, as another user may have removed the request
    // meanwhile. The surrounding block ends the life of t before the form opens, so this handle is
    // not held while the user edits.
    if (!OpenActions(t)->Seek(number)) return Box(kNoLongerEligible, MessageKind::warning);
  }
  const bool update = CanUpdate(modify, row.location);
  ShowEligibilityRequest(institutional_, static_cast<int>(number), !update, false,
                         shift && SaveAndCloseOnShift(modify, row));
  ReturnToPosition(0);
}

void TfrmEligReqList::CopyRequest() {
  if (busy_) return;
  FlagScope busy(busy_);
  const long source = CurrentRequest();
  if (source <= 0 || !Ask(kCopyQuestion)) return;
  dbaccess::TCBTable t;
  auto actions = OpenActions(t);
  if (!actions->Seek(source)) return Box(kNoLongerEligible, MessageKind::warning);
  core::Core& c = core::core();
  long target = 0;
  // Copy gets its new number through the callback and hands it back in target, which is needed
  // afterwards to open the form on the copy.
  const StepResult r = actions->Copy(
      source,
      [&] {
        return static_cast<long>(core::GetNextIDLogged(c, static_cast<CODE4>(c.CodeBaseSession), c.folders.DataDir,
                                                       document::RequestKindOf(institutional_).Counter,
                                                       "CopyRequest"));
      },
      target);
  // Tested ahead of r, so a missing number is reported as such and not as a general copy failure.
  if (target == -1) return core::LogAndShowDatabaseError("Unable to generate a unique Eligibility Request Number.");
  if (r == StepResult::Gone) return Box(kNoLongerEligible, MessageKind::warning);
  if (r == StepResult::Locked)
    return Box("Unable to copy the selected eligibility request. This request record may be locked by another "
               "user.  " + core::ComposeSupportContactText(core::settings()),
               MessageKind::error);
  if (r != StepResult::Done) return core::LogAndShowDatabaseError("Unable to copy the selected eligibility request.");
  // This handle is given up before the form opens on the copy, since the form may stay open for
  // long.
  t.Close();
  if (ShowEligibilityRequest(institutional_, static_cast<int>(target), false, true, false)) ReturnToPosition(target);
}

// Runs step on the checked requests through RunBulk, with Host as the link back to the window:
// progress goes to the labels, and Esc comes in through abortRequested_. The grid is disabled
// meanwhile, which is also how keyPressEvent recognizes a run. Callers must hold busy_, because
// Progress lets events through and a button could otherwise start a second command.
void TfrmEligReqList::RunBulkCommand(const std::function<StepResult(EligRequestActions&, long)>& step) {
  dbaccess::TCBTable t;
  auto actions = OpenActions(t);
  struct Host : BulkRunHost {
    TfrmEligReqList& w;
    explicit Host(TfrmEligReqList& list) : w(list) {}
    void Progress(int done, int total) override {
      w.lblProgress1->setText(QStringLiteral("Progress:"));
      w.lblProgress2->setText(Q(ProgressText(done, total)));
      w.lblProgress3->setText(QStringLiteral("(press ESC key to abort)"));
      // User input must get through here, unlike in CheckAllRequests, or a press of Esc would not
      // reach keyPressEvent during the run.
      QApplication::processEvents();
    }
    bool TakeAbortRequest() override {
      // Reading the request also clears it, so one press of Esc is reported once.
      const bool r = w.abortRequested_;
      w.abortRequested_ = false;
      return r;
    }
    bool ConfirmAbort() override {
      return platform::currentInteraction().confirm(kAbortQuestion, MessageKind::confirmation, platform::kYesNo,
                                                    platform::Button::no) == platform::ModalResult::yes;
    }
  } host(*this);
  EligReqListGrid->setEnabled(false);
  lblCheckedCount->hide();
  // Cleared before the start, so a press left over from earlier cannot interrupt the new run.
  abortRequested_ = false;
  // checked_ must not change while RunBulk goes through it. The marks are cleared afterwards, in
  // ReturnToPosition.
  const BulkResult r = RunBulk(checked_, [&](long n) { return step(*actions, n); }, host);
  EligReqListGrid->setEnabled(true);
  lblProgress1->clear();
  lblProgress2->clear();
  lblProgress3->clear();
  lblCheckedCount->show();
  t.Close();
  if (r.skipped > 0) Box(kSkippedWarning, MessageKind::warning);
  ReturnToPosition(0);
}

namespace {
// Gone and NotEligible read the same to the user. failure may be null, and a Failed result then
// brings no message from here.
void ShowSingleResult(StepResult r, const char* failure) {
  if (r == StepResult::Gone || r == StepResult::NotEligible) Box(kNoLongerEligible, MessageKind::warning);
  if (r == StepResult::Failed && failure) core::LogAndShowDatabaseError(failure);
}
}  // namespace

// Single and bulk deletion share the guards and the question. In bulk the number stays 0, because
// the requests come from checked_, and an empty set ends the command before anything is asked.
void TfrmEligReqList::DeleteRequests(bool checked) {
  if (busy_) return;
  FlagScope busy(busy_);
  const long number = checked ? 0 : CurrentRequest();
  if ((!checked && number <= 0) || (checked && checked_.Count() == 0)) return;
  if (!Ask(ConfirmText(EligAction::Delete, checked))) return;
  if (checked) {
    RunBulkCommand([](EligRequestActions& a, long n) {
      const StepResult r = a.Delete(n, "");
      // A failure is shown at once, during the run, and the result still goes back to RunBulk for
      // its count.
      if (r == StepResult::Failed) core::LogAndShowDatabaseError("Unable to delete the selected eligibility request.");
      return r;
    });
    return;
  }
  dbaccess::TCBTable t;
  ShowSingleResult(OpenActions(t)->Delete(number, "Eligibility Request"),
                   "Unable to delete the selected eligibility request.");
  t.Close();
  ReturnToPosition(0);
}

// One direction is chosen for the whole run, from the first checked entry in bulk and from the
// current row otherwise. The first entry can speak for the rest because the bulk command is
// offered only when all entries can be held or all are held. With "HLD" as status, HoldTarget
// gives "UNP", hold becomes false and the run releases.
void TfrmEligReqList::HoldRequests(bool checked) {
  if (busy_) return;
  FlagScope busy(busy_);
  std::string status;
  long number = 0;
  if (checked) {
    if (checked_.Count() == 0) return;
    status = checked_.Entries().begin()->second.status;
  } else {
    number = CurrentRequest();
    if (number <= 0) return;
    status = CurrentRowState().status;
  }
  const bool hold = HoldTarget(status) == "HLD";
  if (!Ask(ConfirmText(hold ? EligAction::Hold : EligAction::Release, checked))) return;
  if (checked) return RunBulkCommand([hold](EligRequestActions& a, long n) { return a.Hold(n, hold, ""); });
  dbaccess::TCBTable t;
  ShowSingleResult(OpenActions(t)->Hold(number, hold, "Eligibility Request"), nullptr);
  t.Close();
  ReturnToPosition(0);
}

void TfrmEligReqList::ReactivateRequests(bool checked) {
  if (busy_) return;
  FlagScope busy(busy_);
  const long number = checked ? 0 : CurrentRequest();
  if ((!checked && number <= 0) || (checked && checked_.Count() == 0)) return;
  if (!Ask(ConfirmText(EligAction::Reactivate, checked))) return;
  if (checked) return RunBulkCommand([](EligRequestActions& a, long n) { return a.Reactivate(n, ""); });
  dbaccess::TCBTable t;
  // The record may have changed while the question was waiting, so the outcome is taken from the
  // result of the step and not from the row shown.
  ShowSingleResult(OpenActions(t)->Reactivate(number, "Eligibility Request"), nullptr);
  t.Close();
  ReturnToPosition(0);
}

// Builds a report from the response file named in the request and shows it. The name is read again
// from the table and not from the list row, which may be out of date. If the archive no longer has
// the file, the request's reference to it is cleared and the list reread.
void TfrmEligReqList::ViewResponse() {
  if (busy_ || responseShowing_) return;
  FlagScope busy(busy_);
  const long number = CurrentRequest();
  if (number <= 0 || !core::CheckDefaultPrinter(true)) return;
  dbaccess::TCBTable t;
  auto actions = OpenActions(t);
  const DATA4 d = t.DataHandle();
  // Reads the current record of d, so it is meaningful only after Seek has succeeded. The
  // condition below keeps to this by testing Seek first.
  const auto field = [d](const char* name) { return Trim(f4str(d4field(d, name))); };
  if (!actions->Seek(number) || field("E_LOCATION") != "TR" || field("E_RESPRPT").empty())
    return Box(kNoLongerEligible, MessageKind::warning);
  // Holding the record keeps other users from changing the response name while the report is built
  // from it. Without the lock the command ends here.
  if (!core::LockTableRecord(t.EngineHandle(), d, "Eligibility Request")) return;
  bool gone = false;
  bool reported = false;
  {
    platform::WaitCursor wait;
    reported = responses::ReportEligibilityResponseFile(institutional_, field("E_RESPRPT"), field("E_TRACENO"), true,
                                                        gone);
  }
  if (gone) {
    // The archive no longer holds it: the request stops pointing there.
    actions->ClearResponseName(number, "Eligibility Request");
    t.Close();
    ReturnToPosition(0);
    return;
  }
  // The lock is given back before the report appears, otherwise other users would be kept from
  // this request for as long as it is on screen.
  d4unlock(d);
  t.Close();
  if (!reported) return;
  // Stays set until this function returns, and closeEvent refuses to close the list during that
  // time.
  FlagScope showing(responseShowing_);
  core::gui::RestorePreviewGeometry(0);
  // Saving in a destructor covers each way out from here on, an exception from the report window
  // included.
  struct SaveGeometry {
    ~SaveGeometry() { core::gui::SavePreviewGeometry(0); }
  } save;
  responses::logs::ResponseReportRequest r;
  r.kind = responses::ResponseKind::Eligibility271;
  r.institutional = institutional_;
  r.reportFile = core::core().folders.PrivateDir + responses::kEligibilityReportFile;
  responses::logs::qt::ShowResponseReport(r);
}

void TfrmEligReqList::RefreshRequestList() {
  if (busy_) return;
  FlagScope busy(busy_);
  core::UserAccessControl& access = core::userAccess();
  // 0 means the lock was obtained. With another result the responses are not loaded, and the
  // command just rereads the list.
  if (access.AcquireEligibilityLock(true) == 0) {
    const core::Settings& s = core::settings();
    if (s.RunReportManagerSilentAnsi271)
      core::RunSilentReportArchive(core::core(),
                                   institutional_ ? s.ReportManagerLaunchPathUB92 : s.ReportManagerLaunchPath1500,
                                   s.SkipRunReportManagerSilentEmptyMailboxAnsi271, institutional_);
    responses::LoadEligibilityResponseArchive(institutional_);
    access.ReleaseEligibilityLock();
  }
  ReturnToPosition(0);
}

void TfrmEligReqList::Preferences() {
  if (busy_) return;
  FlagScope busy(busy_);
  RunEligibilityPreferences(institutional_);
}

// Describes the chosen printer as one string that can be compared. An empty result means none is
// chosen; the prefix keeps a chosen printer with empty names distinct from that.
std::string TfrmEligReqList::ChosenPrinterName() {
  if (!core::ReportPrinter::Chosen()) return {};
  const auto printer = core::ReportPrinter::Make();
  return "printer:" + A(printer->printerName()) + "|" + A(printer->outputFileName());
}

void TfrmEligReqList::PrinterSetup(const std::function<int(QDialog&)>& exec) {
  if (busy_) return;
  FlagScope busy(busy_);
  // The printer is noted only before the first setup. Noting it each time would make closeEvent
  // compare with a choice made here and not with the state at the start.
  if (!printerRemembered_) {
    printerBefore_ = ChosenPrinterName();
    printerRemembered_ = true;
  }
  core::ReportPrinter::Setup(this, exec);
}

// The request list's saved placement.
static claims::operations::list::ListWindowSettings Placement() {
  core::Settings& s = core::settings();
  // These are addresses of the settings themselves, so placing and storing the window work on the
  // same five values without copying them back.
  return {&s.EligibilityRequestListDialogLeft, &s.EligibilityRequestListDialogTop,
          &s.EligibilityRequestListDialogWidth, &s.EligibilityRequestListDialogHeight,
          &s.EligibilityRequestListDialogState};
}

void TfrmEligReqList::PlaceWindow() {
  claims::operations::list::PlaceListWindow(*this, Placement(), 760, *EligReqListGrid);
}

void TfrmEligReqList::StoreGeometry() { claims::operations::list::StoreListWindowPlacement(*this, Placement()); }

// Does its own part once, as a later show finds firstActivation_ false. Clearing the flag lets
// filter and sort signals through from now on, and UpdateActions then gives the commands their
// first state, which ApplyFilter could not set during construction.
void TfrmEligReqList::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!firstActivation_) return;
  firstActivation_ = false;
  UpdateActions();
  EligReqListGrid->setFocus();
}

void TfrmEligReqList::closeEvent(QCloseEvent* event) {
  if (responseShowing_) return event->ignore();
  // Set before the rest of the closing work, so filter and sort signals that still arrive start no
  // new query.
  closing_ = true;
  StoreGeometry();
  // A printer chosen here lasts only while the list is open.
  if (printerRemembered_ && ChosenPrinterName() != printerBefore_) core::ReportPrinter::Reset();
  QDialog::closeEvent(event);
}

void TfrmEligReqList::keyPressEvent(QKeyEvent* event) {
  // A disabled grid means that a bulk run is going on. Passed on to QDialog, Esc would dismiss the
  // list in the middle of the run.
  if (event->key() == Qt::Key_Escape && !EligReqListGrid->isEnabled()) {
    RequestAbort();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Gives the grid its keys and clicks before Qt handles them. Space and Enter end here when they
// are used, so the grid does not act on them as well; other events go on to the base class unless
// GridKeyDown takes them.
bool TfrmEligReqList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EligReqListGrid && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space) {
      ToggleCurrentCheck();
      return true;
    }
    // Enter follows the state of BtnView and so the rules behind it. With the button disabled, the
    // key goes on to GridKeyDown.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && BtnView->isEnabled()) {
      ViewUpdateRequest(key->modifiers() & Qt::ShiftModifier);
      return true;
    }
    if (GridKeyDown(key)) return true;
  }
  if (watched == EligReqListGrid->viewport()) {
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // columnAt and rowAt return -1 outside the cells, so a click below the last row toggles
      // nothing. The press before this release has already made the clicked row current, which
      // ToggleCurrentCheck depends on.
      if (mouse->button() == Qt::LeftButton && EligReqListGrid->columnAt(mouse->pos().x()) == 0 &&
          EligReqListGrid->rowAt(mouse->pos().y()) >= 0)
        ToggleCurrentCheck();
      else
        UpdateActions();
    } else if (event->type() == QEvent::MouseButtonDblClick && BtnView->isEnabled()) {
      ViewUpdateRequest(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool TfrmEligReqList::GridKeyDown(QKeyEvent* key) {
  return claims::operations::list::MoveGridUnderHourglass(*EligReqListGrid, *model_, key);
}

void ShowEligibilityRequestListWindow(bool institutional) {
  // The entry forms work on the shared header table while the list is open.
  core::SharedTableUse header(document::RequestKindOf(institutional).SharedSlot);
  // list is declared after header and so is destroyed first, which keeps the shared table in use
  // for the whole life of the window. exec returns only once the dialog is closed.
  TfrmEligReqList list(institutional);
  list.exec();
}

}  // namespace eligibility::list::qt
