#include "attachments/plan_of_care/list/qt/poc_list_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "attachments/advanced/qt/advanced_selection_dialog.h"
#include "attachments/plan_of_care/list/poc_list_commands.h"
#include "attachments/plan_of_care_list.h"
#include "attachments/printing/qt/poc_print_forms.h"
#include "claims/operations/list/grid_hourglass.h"
#include "claims/operations/list/list_placement.h"
#include "claims/operations/list/qt/claim_list_model.h"
#include "common/text_util.h"
#include "core/settings.h"
#include "core/core_state.h"
#include "core/session_rights.h"
#include "dbaccess/cb_table.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "dbaccess/grids/rwt_grid.h"
#include "platform/delphi/date_time.h"
#include "platform/engine/include/engine4.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/wait_cursor.h"
#include "platform/qttext/qttext.h"

namespace attachments::plan_of_care::list::qt {

namespace {

QString Q(std::string_view s) { return platform::fromAnsi(s); }

struct Column {
  const char* heading;
  const char* field;
  int width;  // characters
};
// The check column shows T_POCNUM as its mark.
const Column kColumns[] = {{" ", "T_POCNUM", 2},           {"Status", "T_STATUS", 6},
                           {"PCN", "T_PCN", 13},            {"Last Name", "T_PTLNAME", 17},
                           {"First Name", "T_PTFNAME", 10}, {"Provider", "T_PROVID", 13},
                           {"HIC", "T_HIC", 15},            {"SOC Date", "T_SOC", 11},
                           {"Cert. From", "T_CERTFR", 11},  {"Cert. To", "T_CERTTO", 11},
                           {"Entry Date", "T_ADDDT", 11},   {"Last Modified", "T_CHGDT", 11},
                           {"Has 486?", "T_HAS486", 7}};

bool IsDateField(std::string_view f) {
  return f == "T_SOC" || f == "T_CERTFR" || f == "T_CERTTO" || f == "T_ADDDT" || f == "T_CHGDT";
}

std::function<PocListRoutines()>& RoutinesMaker() {
  static std::function<PocListRoutines()> make;
  return make;
}

}  // namespace

void TfrmPocList::SetRoutines(std::function<PocListRoutines()> make) { RoutinesMaker() = std::move(make); }

class PocListModel : public QIdentityProxyModel {
 public:
  PocListModel(const PocCheckedSet& checked, QObject* parent)
      : QIdentityProxyModel(parent), checked_(checked),
        on_(claims::operations::list::qt::ClaimListModel::CheckImage(true)),
        off_(claims::operations::list::qt::ClaimListModel::CheckImage(false)) {}

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const QVariant raw = QIdentityProxyModel::data(index, Qt::DisplayRole);
    const int c = index.column();
    if (c == 0) {
      if (role == Qt::DecorationRole) {
        const QString n = raw.toString().trimmed();
        if (n.isEmpty()) return {};
        return checked_.Contains(n.toLong()) ? on_ : off_;
      }
      return role == Qt::DisplayRole ? QVariant() : QIdentityProxyModel::data(index, role);
    }
    if (c >= static_cast<int>(std::size(kColumns))) return QIdentityProxyModel::data(index, role);
    const std::string_view field = kColumns[c].field;
    if (role == Qt::TextAlignmentRole && field == "T_STATUS") return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return QIdentityProxyModel::data(index, role);
    const std::string text = platform::toAnsi(raw.toString().trimmed());
    if (IsDateField(field)) {
      if (text.size() != 8) return QString();
      const auto d = platform::delphi::TryEncodeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)),
                                                     std::stoi(text.substr(6, 2)));
      return Q(d ? PocListDateText(*d) : std::string());
    }
    if (field == "T_HAS486") return Q(PocListHas486Text(text == "T" || text == "Y" || text == "t" || text == "y"));
    return raw;
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal) return QIdentityProxyModel::headerData(section, o, role);
    if (section == 0) return role == Qt::DecorationRole ? QVariant(on_) : QVariant();
    if (role == Qt::DisplayRole && section < static_cast<int>(std::size(kColumns))) return Q(kColumns[section].heading);
    return QIdentityProxyModel::headerData(section, o, role);
  }
  void Repaint() { emit dataChanged(index(0, 0), index(std::max(0, rowCount() - 1), 0)); }

 private:
  const PocCheckedSet& checked_;
  QPixmap on_, off_;
};

TfrmPocList::TfrmPocList(bool readOnly, const std::string& pcn, QWidget* parent)
    : QDialog(parent), readOnly_(readOnly), pcn_(pcn), filter_(PocListFilterOfPcn(pcn)) {
  setObjectName("TfrmPocList");
  setWindowTitle("Home Health Plan of Care List");
  setProperty("HelpContext", 73);
  auto* outer = new QVBoxLayout(this);
  auto* bar = new QMenuBar(this);
  outer->setMenuBar(bar);
  auto action = [this](QMenu* menu, const char* name, const char* text) {
    QAction* a = menu->addAction(Q(text));
    a->setObjectName(name);
    return a;
  };
  QMenu* file = bar->addMenu("&File");
  Close1 = action(file, "Close1", "&Close");
  QMenu* filter = bar->addMenu("F&ilter");
  CheckAll1 = action(filter, "CheckAll1", "Check All Plans of Care");
  UnCheckAll1 = action(filter, "UnCheckAll1", "Un-Check All Plans of Care");
  ClearFilters1 = action(filter, "ClearFilters1", "Clear Filters");
  AdvancedFilterOptions1 = action(filter, "AdvancedFilterOptions1", "Advanced Filter Options");
  QMenu* actions = bar->addMenu("&Actions");
  CreateNew1 = action(actions, "CreateNew1", "Create New Plan of Care");
  ViewUpdate1 = action(actions, "ViewUpdate1", "View/Update Selected Plan of Care");
  Copy1 = action(actions, "Copy1", "Copy Selected Plan of Care");
  Delete1 = action(actions, "Delete1", "Delete Selected Plan of Care");
  DeleteAllChecked1 = action(actions, "DeleteAllChecked1", "Delete All Checked Plans of Care");
  PrintSelectedPOC1 = action(actions, "PrintSelectedPOC1", "Print Selected Plan of Care");
  PrintAllCheckedPOC1 = action(actions, "PrintAllCheckedPOC1", "Print All Checked Plans of Care");
  Refresh1 = action(actions, "Refresh1", "Refresh Plan of Care List");
  Refresh1->setShortcut(QKeySequence(Qt::Key_F5));
  connect(actions, &QMenu::aboutToShow, this, [this] { UpdateActions(); });

  auto* sorts = new QHBoxLayout;
  rbPatNameSeq = new QRadioButton("Patient Name", this);
  rbEntryDateSeq = new QRadioButton("Entry Date", this);
  rbSocDateSeq = new QRadioButton("SOC Date", this);
  rbPCNSeq = new QRadioButton("PCN", this);
  for (auto [b, n] : {std::pair{rbPatNameSeq, "rbPatNameSeq"}, std::pair{rbEntryDateSeq, "rbEntryDateSeq"},
                      std::pair{rbSocDateSeq, "rbSocDateSeq"}, std::pair{rbPCNSeq, "rbPCNSeq"}}) {
    b->setObjectName(n);
    sorts->addWidget(b);
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on && !firstShow_) ApplyFilter(false);
    });
  }
  rbPCNSeq->setChecked(true);
  sorts->addStretch();
  outer->addLayout(sorts);

  PocListGrid = new dbaccess::grids::TwwDBMessageGrid(this);
  PocListGrid->setObjectName("PocListGrid");
  PocListGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  PocListGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  PocListGrid->verticalHeader()->hide();
  PocListGrid->horizontalHeader()->setSectionsMovable(false);
  PocListGrid->installEventFilter(this);
  PocListGrid->viewport()->installEventFilter(this);
  outer->addWidget(PocListGrid);
  PocListGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  PocListGrid->OnBeforeVScroll = [this](dbaccess::grids::TwwDBMessageGrid*, const dbaccess::grids::TWMScroll& m) {
    using namespace dbaccess::grids;
    if (!scrollWait_ && (m.ScrollCode == SB_PAGEUP || m.ScrollCode == SB_PAGEDOWN ||
                         m.ScrollCode == SB_THUMBPOSITION || m.ScrollCode == SB_TOP || m.ScrollCode == SB_BOTTOM))
      scrollWait_ = std::make_unique<platform::WaitCursor>();
  };
  // The grid ends each scroll within its message: the cursor comes back here.
  PocListGrid->OnAfterVScroll = [this](dbaccess::grids::TwwDBMessageGrid*, const dbaccess::grids::TWMScroll&) {
    scrollWait_.reset();
  };

  auto* buttons = new QHBoxLayout;
  BtnNew = new QPushButton("&New", this);
  BtnUpdate = new QPushButton("&View/Update", this);
  BtnCopy = new QPushButton("C&opy", this);
  BtnDelete = new QPushButton("&Delete", this);
  BtnClose = new QPushButton("&Close", this);
  for (auto [b, n] : {std::pair{BtnNew, "BtnNew"}, std::pair{BtnUpdate, "BtnUpdate"}, std::pair{BtnCopy, "BtnCopy"},
                      std::pair{BtnDelete, "BtnDelete"}, std::pair{BtnClose, "BtnClose"}}) {
    b->setObjectName(n);
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  outer->addLayout(buttons);

  connect(BtnNew, &QPushButton::clicked, this, [this] { NewClick(); });
  connect(CreateNew1, &QAction::triggered, this, [this] { NewClick(); });
  auto view = [this] { ViewUpdateClick(QApplication::keyboardModifiers() & Qt::ShiftModifier); };
  connect(BtnUpdate, &QPushButton::clicked, this, view);
  connect(ViewUpdate1, &QAction::triggered, this, view);
  connect(PocListGrid, &QAbstractItemView::doubleClicked, this, [this, view] {
    if (BtnUpdate->isEnabled()) view();
  });
  connect(BtnCopy, &QPushButton::clicked, this, [this] { CopyClick(); });
  connect(Copy1, &QAction::triggered, this, [this] { CopyClick(); });
  connect(BtnDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(Delete1, &QAction::triggered, this, [this] { DeleteClick(); });
  connect(DeleteAllChecked1, &QAction::triggered, this, [this] { DeleteCheckedClick(); });
  connect(PrintSelectedPOC1, &QAction::triggered, this, [this] { PrintSelectedPOC1Click(false); });
  connect(PrintAllCheckedPOC1, &QAction::triggered, this, [this] { PrintSelectedPOC1Click(true); });
  connect(Refresh1, &QAction::triggered, this, [this] { RefreshClick(); });
  connect(ClearFilters1, &QAction::triggered, this, [this] { ClearFiltersClick(); });
  connect(AdvancedFilterOptions1, &QAction::triggered, this, [this] { AdvancedClick(); });
  connect(CheckAll1, &QAction::triggered, this, [this] { CheckAllClick(); });
  connect(UnCheckAll1, &QAction::triggered, this, [this] { UnCheckAllClick(); });
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
  connect(Close1, &QAction::triggered, this, &QDialog::accept);

  auto* popup = new QMenu(this);
  popup->setObjectName("PopupMenu");
  popup->addActions({ViewUpdate1, Copy1, Delete1, DeleteAllChecked1, PrintSelectedPOC1, PrintAllCheckedPOC1});
  popup->addSeparator();
  popup->addActions({CheckAll1, UnCheckAll1, Refresh1});
  connect(popup, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
  connect(PocListGrid, &QWidget::customContextMenuRequested, this,
          [this, popup](const QPoint& p) { popup->popup(PocListGrid->viewport()->mapToGlobal(p)); });

  query_ = std::make_unique<dbaccess::TwwCBQSet>();
  query_->Name = "PocQueryDataSet";
  query_->SetDataBaseName(core::kMainDataBaseName);
  query_->SetFileAlias("Bcpoc");
  gridModel_ = std::make_unique<dbaccess::gridmodel::TCBGridModel>(query_.get());
  std::vector<std::string> fields;
  for (const Column& c : kColumns) fields.emplace_back(c.field);
  gridModel_->SetColumns(fields);
  model_ = new PocListModel(checked_, this);
  model_->setSourceModel(gridModel_.get());
  PocListGrid->setModel(model_);
  const int ch = PocListGrid->fontMetrics().horizontalAdvance('0');
  for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
    PocListGrid->setColumnWidth(i, i == 0 ? 22 : kColumns[i].width * ch + 8);
  connect(PocListGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            if (building_ || current.row() < 0) return;
            const std::int32_t mark = gridModel_->BookmarkOf(current.row());
            if (mark > 0) query_->GoToRecNo(mark);
            UpdateActions();
          });
  resize(900, 420);
  setMinimumHeight(300);
  ApplyFilter(true);
  PlaceWindow();
}

void TfrmPocList::PlaceWindow() {
  namespace cl = claims::operations::list;
  const core::Settings& s = core::settings();
  const cl::SavedListPlacement saved{s.PocListDialogLeft, s.PocListDialogTop, s.PocListDialogWidth,
                                     s.PocListDialogHeight, s.PocListDialogState};
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect work = screen->availableGeometry(), full = screen->geometry();
  const cl::ListPlacement p = cl::ChooseClaimListPlacement(
      saved, {work.left(), work.top(), work.width(), work.height()}, full.width(), full.height(), width(),
      minimumHeight());
  if (p.keepDesign) return;
  setGeometry(p.rect.left, p.rect.top, p.rect.width, p.rect.height);
  if (p.maximised) setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmPocList::done(int result) {
  core::Settings& s = core::settings();
  const bool maximised = windowState() & Qt::WindowMaximized;
  const QRect g = maximised ? normalGeometry() : geometry();
  s.PocListDialogLeft = g.left();
  s.PocListDialogTop = g.top();
  s.PocListDialogWidth = g.width();
  s.PocListDialogHeight = g.height();
  s.PocListDialogState = maximised ? 1 : 0;
  QDialog::done(result);
}

TfrmPocList::~TfrmPocList() {
  PocListGrid->setModel(nullptr);
  delete model_;
  if (query_->Active()) query_->Close();
}

PocListSort TfrmPocList::SelectedSort() const {
  if (rbPatNameSeq->isChecked()) return PocListSort::PatientName;
  if (rbEntryDateSeq->isChecked()) return PocListSort::EntryDate;
  if (rbSocDateSeq->isChecked()) return PocListSort::SocDate;
  return PocListSort::Pcn;
}

PocListRights TfrmPocList::Rights() const {
  const core::Core& c = core::core();
  return {core::HasSessionRight(c, core::kRightEnterInstitutionalClaims),
          core::HasSessionRight(c, core::kRightModifyInstitutionalClaims),
          core::HasSessionRight(c, core::kRightDeleteInstitutionalClaims)};
}

void TfrmPocList::ApplyFilter(bool force) {
  platform::WaitCursor wait;
  building_ = true;
  const bool opening = !query_->Active();
  if (opening) {
    query_->Open();
    // Other opens of the table find it by its own name: the list's handle
    // takes the list's name only while another handle keeps that one.
    const DATA4 data = query_->GetDataHandle();
    d4aliasSet(data, "BCPLIST");
    if (!code4data(query_->DataSource()->EngineHandle(), "BCPOC")) d4aliasSet(data, "BCPOC");
  }
  const std::string expr = PocListFilterExpression(filter_);
  if (handover_.ShouldHandOver(expr, force)) query_->SetQueryExpr(expr);
  query_->SetSortExpr(std::string(PocListSortExpression(SelectedSort())));
  query_->First();
  building_ = false;
  ResetGrid();
}

void TfrmPocList::ResetGrid() {
  building_ = true;
  gridModel_->Reset();
  if (gridModel_->canFetchMore(QModelIndex())) gridModel_->fetchMore(QModelIndex());
  if (model_->rowCount() > 0) PocListGrid->setCurrentIndex(model_->index(0, 0));
  building_ = false;
  if (model_->rowCount() > 0) GoToRow(0);
  UpdateActions();
}

int TfrmPocList::RowCount() const { return model_->rowCount(); }

bool TfrmPocList::GoToRow(int row) {
  while (row >= model_->rowCount() && model_->canFetchMore(QModelIndex())) model_->fetchMore(QModelIndex());
  if (row < 0 || row >= model_->rowCount()) return false;
  PocListGrid->setCurrentIndex(model_->index(row, 0));
  const std::int32_t mark = gridModel_->BookmarkOf(row);
  if (mark > 0) query_->GoToRecNo(mark);
  return true;
}

long TfrmPocList::CurrentNumber() {
  if (!query_->Active() || query_->IsEmpty() || !query_->IsValidRecord()) return 0;
  return query_->FieldAsInteger("T_POCNUM");
}

void TfrmPocList::UpdateActions() {
  if (building_) return;
  const PocListActionStates s = ComputePocListActions(CurrentNumber() > 0, readOnly_, Rights(), checked_.Count(),
                                                      advanced::FilterActive(advanced::SelectionDialog::PlanOfCare,
                                                                             filter_));
  BtnNew->setEnabled(s.create);
  CreateNew1->setEnabled(s.create);
  BtnUpdate->setEnabled(s.viewUpdate);
  BtnUpdate->setText(Q(s.buttonCaption));
  ViewUpdate1->setEnabled(s.viewUpdate);
  ViewUpdate1->setText(Q(s.menuCaption));
  BtnCopy->setEnabled(s.copy);
  Copy1->setEnabled(s.copy);
  BtnDelete->setEnabled(s.del);
  Delete1->setEnabled(s.del);
  DeleteAllChecked1->setEnabled(s.deleteChecked);
  PrintSelectedPOC1->setEnabled(s.print);
  PrintAllCheckedPOC1->setEnabled(s.printChecked);
  CheckAll1->setEnabled(s.checkAll);
  UnCheckAll1->setEnabled(s.checkAll);
  ClearFilters1->setEnabled(s.clearFilters);
}

void TfrmPocList::Requery(long target, bool clearChecks) {
  const int oldRow = PocListGrid->currentIndex().row();
  const bool wasFirst = oldRow <= 0;
  const bool wasLast = oldRow >= 0 && oldRow == model_->rowCount() - 1 && !model_->canFetchMore(QModelIndex());
  const std::int32_t oldMark = oldRow >= 0 ? gridModel_->BookmarkOf(oldRow) : 0;
  ApplyFilter(true);
  if (clearChecks) checked_.Clear();
  auto showRecord = [this](std::int32_t mark) {
    if (mark <= 0) return false;
    try {
      query_->GoToRecNo(mark);
    } catch (const std::exception&) {
      return false;
    }
    const int row = gridModel_->RowOfCurrent();
    if (row < 0) return false;
    building_ = true;
    PocListGrid->setCurrentIndex(model_->index(row, 0));
    PocListGrid->scrollTo(model_->index(row, 0));
    building_ = false;
    return true;
  };
  std::int32_t targetMark = 0;
  if (target > 0) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("Bcpoc");
    t.Open();
    t.SetTag("T_POCNUM");
    if (t.Seek(std::to_string(target))) targetMark = t.RecNo();
    t.Close();
  }
  if (!showRecord(targetMark)) {
    switch (ChooseRequeryFallback(wasFirst, wasLast)) {
      case RequeryFallback::FirstRow: GoToRow(0); break;
      case RequeryFallback::LastRow:
        while (model_->canFetchMore(QModelIndex())) model_->fetchMore(QModelIndex());
        GoToRow(model_->rowCount() - 1);
        break;
      case RequeryFallback::RememberedRecord:
        if (!showRecord(oldMark)) GoToRow(0);
        break;
    }
  }
  model_->Repaint();
  UpdateActions();
}

void TfrmPocList::AfterDocument(const PocCommandOutcome& outcome) {
  if (outcome.requery) {
    Requery(outcome.target, true);
  } else if (outcome.stillInView) {
    if (CurrentNumber() == outcome.target && PocStillInView(*query_, outcome.target, handover_.Last())) {
      if (!outcome.keepChecked) checked_.Clear();
      gridModel_->Reset();
      GoToRow(std::max(0, PocListGrid->currentIndex().row()));
      model_->Repaint();
    } else {
      Requery(outcome.target, !outcome.keepChecked);
    }
  }
  UpdateActions();
}

template <typename Fn>
void TfrmPocList::RunWithTable(Fn fn) {
  if (busy_) return;
  busy_ = true;
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{busy_};
  dbaccess::TCBTable table;
  table.DataBaseName = core::kMainDataBaseName;
  table.SetFileAlias("Bcpoc");
  table.Open();
  table.SetTag("T_POCNUM");
  const PocCommandOutcome outcome = fn(table);
  table.Close();
  AfterDocument(outcome);
}

template <typename Fn>
void TfrmPocList::RunCommand(Fn fn) {
  RunWithTable([this, &fn](dbaccess::TCBTable& table) {
    PocListCommands commands(table, platform::currentInteraction(), core::core(),
                             RoutinesMaker() ? RoutinesMaker()() : ProgramPocListRoutines(), readOnly_, Rights());
    return fn(commands);
  });
}

void TfrmPocList::NewClick() {
  if (!BtnNew->isEnabled()) return;
  RunCommand([this](PocListCommands& c) { return c.New(pcn_); });
}

void TfrmPocList::ViewUpdateClick(bool shiftDown) {
  const long n = CurrentNumber();
  if (n <= 0) return;
  RunCommand([n, shiftDown](PocListCommands& c) { return c.ViewUpdate(n, shiftDown); });
}

void TfrmPocList::CopyClick() {
  const long n = CurrentNumber();
  if (n <= 0 || !BtnCopy->isEnabled()) return;
  const bool has486 = query_->FieldAsBoolean("T_HAS486");
  RunCommand([n, has486](PocListCommands& c) { return c.Copy(n, has486); });
}

void TfrmPocList::DeleteClick() {
  const long n = CurrentNumber();
  if (n <= 0 || !BtnDelete->isEnabled()) return;
  RunCommand([n](PocListCommands& c) { return c.DeleteSelected(n); });
}

void TfrmPocList::DeleteCheckedClick() {
  if (checked_.Empty() || !DeleteAllChecked1->isEnabled()) return;
  const std::vector<long> numbers = checked_.Numbers();
  const long current = CurrentNumber();
  RunCommand([&numbers, current](PocListCommands& c) { return c.DeleteChecked(numbers, current); });
}

void TfrmPocList::PrintSelectedPOC1Click(bool allChecked) {
  if (!(allChecked ? PrintAllCheckedPOC1 : PrintSelectedPOC1)->isEnabled()) return;
  printing::PocPrintListView view;
  view.sort = SelectedSort();
  view.checked = checked_.Numbers();
  view.current.number = CurrentNumber();
  if (view.current.number > 0) {
    view.current.lastName = common::Trim(query_->FieldAsString("T_PTLNAME"));
    view.current.firstName = common::Trim(query_->FieldAsString("T_PTFNAME"));
    view.current.soc = query_->FieldAsDate("T_SOC");
    view.current.certFrom = query_->FieldAsDate("T_CERTFR");
    view.current.certTo = query_->FieldAsDate("T_CERTTO");
  }
  const auto entry = allChecked ? printing::PocPrintEntry::Checked : printing::PocPrintEntry::Selected;
  RunWithTable([this, &view, entry](dbaccess::TCBTable& table) {
    return printing::qt::PrintPlanOfCareFromList(entry, view, table, this);
  });
}

void TfrmPocList::RefreshClick() {
  if (busy_) return;
  Requery(CurrentNumber(), true);
}

void TfrmPocList::ApplyAdvancedValues(const advanced::SelectionValues& values) {
  filter_ = values;
  ApplyFilter(true);
  checked_.Clear();
  model_->Repaint();
  UpdateActions();
}

void TfrmPocList::ClearFiltersClick() { ApplyAdvancedValues({}); }

void TfrmPocList::AdvancedClick() {
  if (busy_) return;
  advanced::qt::TfrmPocAdvSelect dialog(this);
  dialog.Load(filter_);
  if (dialog.exec() == QDialog::Accepted) ApplyAdvancedValues(dialog.Values());
}

void TfrmPocList::CheckAllClick() {
  const int row = PocListGrid->currentIndex().row();
  platform::WaitCursor wait;
  checked_.Clear();
  int seen = 0;
  for (query_->First(); !query_->Eof(); query_->Next()) {
    checked_.Add(query_->FieldAsInteger("T_POCNUM"));
    if (++seen % kCheckAllMessageEvery == 0) platform::currentInteraction().processPendingMessages();
  }
  GoToRow(std::max(0, row));
  model_->Repaint();
  UpdateActions();
}

void TfrmPocList::UnCheckAllClick() {
  checked_.Clear();
  model_->Repaint();
  UpdateActions();
}

void TfrmPocList::ToggleCurrent() {
  const long n = CurrentNumber();
  if (n <= 0) return;
  checked_.Toggle(n);
  model_->Repaint();
  UpdateActions();
}

void TfrmPocList::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!firstShow_) return;
  firstShow_ = false;
  // A patient's list starts on the highest sequence.
  if (!pcn_.empty()) {
    while (model_->canFetchMore(QModelIndex())) model_->fetchMore(QModelIndex());
    GoToRow(model_->rowCount() - 1);
  }
  UpdateActions();
}

bool TfrmPocList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PocListGrid && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space) {
      ToggleCurrent();
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (BtnUpdate->isEnabled()) ViewUpdateClick(key->modifiers() & Qt::ShiftModifier);
      return true;
    }
    using claims::operations::list::ClaimListGridKey;
    ClaimListGridKey which = ClaimListGridKey::Other;
    switch (key->key()) {
      case Qt::Key_Home: which = ClaimListGridKey::Home; break;
      case Qt::Key_PageUp: which = ClaimListGridKey::PageUp; break;
      case Qt::Key_End: which = ClaimListGridKey::End; break;
      case Qt::Key_PageDown: which = ClaimListGridKey::PageDown; break;
      default: break;
    }
    const int row = PocListGrid->currentIndex().row();
    const bool atLast = row >= model_->rowCount() - 1 && !model_->canFetchMore(QModelIndex());
    if (which != ClaimListGridKey::Other &&
        claims::operations::list::KeyAsksForHourglass(which, row <= 0, atLast)) {
      // The grid moves (and reads the rows it needs) under the hourglass.
      platform::WaitCursor wait;
      PocListGrid->removeEventFilter(this);
      QApplication::sendEvent(PocListGrid, event);
      PocListGrid->installEventFilter(this);
      return true;
    }
  }
  if (watched == PocListGrid->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex at = PocListGrid->indexAt(mouse->position().toPoint());
    if (at.isValid() && at.column() == 0 && mouse->button() == Qt::LeftButton) {
      GoToRow(at.row());
      ToggleCurrent();
    }
    UpdateActions();
  }
  return QDialog::eventFilter(watched, event);
}

void InstallPlanOfCareList() {
  SetPlanOfCareListWindow([](bool readOnly, const std::string& pcn) {
    TfrmPocList w(readOnly, pcn);
    w.exec();
  });
}

}  // namespace attachments::plan_of_care::list::qt
