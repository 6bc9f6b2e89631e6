/*
 * Shows a filtered, sorted query in a grid with check marks and runs the list's commands on it.
 * Data passes from the query through a grid model, which loads rows in pages, to a proxy that
 * formats cells and draws the checks. The grid's current row and the query's current record must
 * stay on the same document, because commands take their number from the query. Commands work on a
 * separate table object, and their outcome decides whether the grid is refreshed in place or
 * queried again. Start must be called once the window is built; it opens the query and lets the
 * sort buttons take effect.
 */
#include "attachments/document_list/qt/document_list_window.h"

#include <QApplication>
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
#include "claims/operations/list/grid_hourglass.h"
#include "claims/operations/list/qt/claim_list_model.h"
#include "claims/operations/list/qt/list_window_support.h"
#include "core/core_state.h"
#include "core/gui/form_controls.h"
#include "core/session_rights.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "dbaccess/grids/rwt_grid.h"
#include "platform/delphi/date_time.h"
#include "platform/engine/include/engine4.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/wait_cursor.h"
#include "platform/qttext/qttext.h"

namespace attachments::document_list::qt {

namespace {

QString Q(std::string_view s) { return platform::fromAnsi(s); }

}  // namespace

// A display layer over the grid model: same rows and columns, with text rewritten by column kind
// and column 0 drawn as a check box. It keeps references to the checked set and the columns, so
// both must outlive it and changes to the set show at the next repaint.
class DocumentListModel : public QIdentityProxyModel {
 public:
  DocumentListModel(const DocumentCheckedSet& checked, const std::vector<ListColumn>& columns, QObject* parent)
      : QIdentityProxyModel(parent), checked_(checked), columns_(columns),
        on_(claims::operations::list::qt::ClaimListModel::CheckImage(true)),
        off_(claims::operations::list::qt::ClaimListModel::CheckImage(false)) {}

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    // Read with the display role whatever role was asked for, since the check image too depends on
    // the number in the cell.
    const QVariant raw = QIdentityProxyModel::data(index, Qt::DisplayRole);
    const int c = index.column();
    if (c == 0) {
      if (role == Qt::DecorationRole) {
        const QString n = raw.toString().trimmed();
        // A row without a number gets no box, as there is nothing to check.
        if (n.isEmpty()) return {};
        return checked_.Contains(n.toLong()) ? on_ : off_;
      }
      // The number stays in the source for lookups but is hidden here, leaving only the image.
      return role == Qt::DisplayRole ? QVariant() : QIdentityProxyModel::data(index, role);
    }
    // Columns past the configured ones, such as a trailing filler, pass through unchanged.
    if (c >= static_cast<int>(columns_.size())) return QIdentityProxyModel::data(index, role);
    const ListColumn& column = columns_[static_cast<std::size_t>(c)];
    if (role == Qt::TextAlignmentRole && column.centred) return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return QIdentityProxyModel::data(index, role);
    const std::string text = platform::toAnsi(raw.toString().trimmed());
    switch (column.show) {
      case ColumnShow::Date: {
        // Dates arrive as eight characters, year first: 20240315 shows as 03/15/2024. Another
        // length, or a date that cannot be encoded, shows blank.
        if (text.size() != 8) return QString();
        const auto d = platform::delphi::TryEncodeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)),
                                                       std::stoi(text.substr(6, 2)));
        return Q(d ? ListDateText(*d) : std::string());
      }
      case ColumnShow::YesNo:
        // Anything but these four letters reads No, a blank field included.
        return QString(text == "T" || text == "Y" || text == "t" || text == "y" ? "Yes" : "No");
      case ColumnShow::BlankZero:
        // Blank and all-zero text such as 000 show nothing; 007 contains another digit and is
        // shown as stored.
        return text.empty() || text.find_first_not_of('0') == std::string::npos ? QString() : raw;
      case ColumnShow::Text: break;
    }
    return raw;
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal) return QIdentityProxyModel::headerData(section, o, role);
    // The header of the check column carries a fixed checked image, whatever the state of the
    // rows.
    if (section == 0) return role == Qt::DecorationRole ? QVariant(on_) : QVariant();
    if (section < static_cast<int>(columns_.size())) {
      if (role == Qt::DisplayRole) return Q(columns_[static_cast<std::size_t>(section)].heading);
      // Each title is aligned as its field.
      if (role == Qt::TextAlignmentRole) {
        if (columns_[static_cast<std::size_t>(section)].centred) return int(Qt::AlignCenter);
        // The first row's alignment stands for the whole column; with no rows to ask, the title
        // goes left.
        if (rowCount() > 0) return sourceModel()->data(sourceModel()->index(0, section), role);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
      }
    }
    return QIdentityProxyModel::headerData(section, o, role);
  }
  // Covers column 0 only, as no other cell depends on the checked set.
  void Repaint() { emit dataChanged(index(0, 0), index(std::max(0, rowCount() - 1), 0)); }

 private:
  const DocumentCheckedSet& checked_;
  const std::vector<ListColumn>& columns_;
  QPixmap on_, off_;
};

// Builds the widgets, then the commands, then the query and its models. The query is named but not
// opened here; ApplyFilter opens it on first use.
DocumentListWindow::DocumentListWindow(DocumentListSpec spec, QWidget* parent) : QDialog(parent), spec_(std::move(spec)) {
  setObjectName(spec_.objectName);
  setWindowTitle(Q(spec_.caption));
  setProperty("HelpContext", spec_.helpTopic);
  auto* outer = new QVBoxLayout(this);
  bar_ = new QMenuBar(this);
  outer->setMenuBar(bar_);
  top_ = new QVBoxLayout;
  outer->addLayout(top_);

  grid_ = new dbaccess::grids::TwwDBMessageGrid(this);
  grid_->setObjectName(spec_.gridName);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setSectionsMovable(false);
  grid_->horizontalHeader()->setStretchLastSection(true);  // the blank filler column
  // Both are watched because key presses reach the grid itself while mouse events go to its
  // viewport.
  grid_->installEventFilter(this);
  grid_->viewport()->installEventFilter(this);
  outer->addWidget(grid_);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  grid_->OnBeforeVScroll = [this](dbaccess::grids::TwwDBMessageGrid*, const dbaccess::grids::TWMScroll& m) {
    using namespace dbaccess::grids;
    // Only the jumps that may read many rows get the hourglass, and an existing one is kept rather
    // than replaced.
    if (!scrollWait_ && (m.ScrollCode == SB_PAGEUP || m.ScrollCode == SB_PAGEDOWN ||
                         m.ScrollCode == SB_THUMBPOSITION || m.ScrollCode == SB_TOP || m.ScrollCode == SB_BOTTOM))
      scrollWait_ = std::make_unique<platform::WaitCursor>();
  };
  // The grid ends each scroll within its message: the cursor comes back here.
  grid_->OnAfterVScroll = [this](dbaccess::grids::TwwDBMessageGrid*, const dbaccess::grids::TWMScroll&) {
    scrollWait_.reset();
  };
  buttons_ = new QHBoxLayout;
  outer->addLayout(buttons_);

  popup_ = new QMenu(this);
  popup_->setObjectName("PopupMenu");
  // The states are worked out just before the menu shows, so it matches the row and checks of that
  // moment.
  connect(popup_, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { popup_->popup(grid_->viewport()->mapToGlobal(p)); });
  connect(grid_, &QAbstractItemView::doubleClicked, this, [this] {
    // The button's state stands in for the right to open, because a double click does not pass
    // through the button.
    if (BtnUpdate->isEnabled()) ViewUpdateClick(QApplication::keyboardModifiers() & Qt::ShiftModifier);
  });
  // Needs the menu bar, the button row and the popup menu, all created above.
  BuildCommands();

  query_ = std::make_unique<dbaccess::TwwCBQSet>();
  query_->Name = spec_.queryName;
  query_->SetDataBaseName(core::kMainDataBaseName);
  query_->SetFileAlias(spec_.fileAlias);
  gridModel_ = std::make_unique<dbaccess::gridmodel::TCBGridModel>(query_.get());
  std::vector<std::string> fields;
  // Fields go in the order of spec_.columns, so one column number serves the grid model, the proxy
  // and the widths.
  for (const ListColumn& c : spec_.columns) fields.emplace_back(c.field);
  gridModel_->SetColumns(fields);
  model_ = new DocumentListModel(checked_, spec_.columns, this);
  model_->setSourceModel(gridModel_.get());
  grid_->setModel(model_);
  SizeColumns();
  // Connected after setModel, because setModel gives the grid a new selection model and a
  // connection to the old one would not carry over.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            // While the grid is being rebuilt its row changes must not move the query.
            if (building_ || current.row() < 0) return;
            const std::int32_t mark = gridModel_->BookmarkOf(current.row());
            // Keeps the query on the row the user sees; CurrentNumber reads from there.
            if (mark > 0) query_->GoToRecNo(mark);
            UpdateActions();
          });
  resize(900, 420);
  setMinimumSize(spec_.minimumWidth, spec_.minimumHeight);
  core::gui::ScaleFormConstraints(this);
}

// Creates the menus, buttons and popup, and routes a button and its menu item to the same handler.
// The separators are kept as members because actions added later are inserted in front of them.
void DocumentListWindow::BuildCommands() {
  const ListCommandTexts& x = spec_.commands;
  auto action = [this](QMenu* menu, const char* name, const char* text) {
    QAction* a = menu->addAction(Q(text));
    a->setObjectName(name);
    return a;
  };
  QMenu* file = bar_->addMenu("&File");
  Close1 = action(file, "Close1", "&Close");
  QMenu* filter = bar_->addMenu("F&ilter");
  CheckAll1 = action(filter, "CheckAll1", x.checkAll);
  UnCheckAll1 = action(filter, "UnCheckAll1", x.unCheckAll);
  ClearFilters1 = action(filter, "ClearFilters1", "Clear Filters");
  AdvancedFilterOptions1 = action(filter, "AdvancedFilterOptions1", "Advanced Filter Options");
  actions_ = bar_->addMenu("&Actions");
  CreateNew1 = action(actions_, "CreateNew1", x.createNew);
  ViewUpdate1 = action(actions_, "ViewUpdate1", x.viewUpdate);
  Copy1 = action(actions_, "Copy1", x.copy);
  Delete1 = action(actions_, "Delete1", x.del);
  actionsChecked_ = actions_->addSeparator();
  DeleteAllChecked1 = action(actions_, "DeleteAllChecked1", x.deleteChecked);
  actionsRefresh_ = actions_->addSeparator();
  Refresh1 = action(actions_, "Refresh1", x.refresh);
  Refresh1->setShortcut(QKeySequence(Qt::Key_F5));
  connect(actions_, &QMenu::aboutToShow, this, [this] { UpdateActions(); });

  BtnNew = new QPushButton("&New", this);
  BtnUpdate = new QPushButton("&View/Update", this);
  BtnCopy = new QPushButton("C&opy", this);
  BtnDelete = new QPushButton("&Delete", this);
  BtnClose = new QPushButton("&Close", this);
  for (auto [b, n] : {std::pair{BtnNew, "BtnNew"}, std::pair{BtnUpdate, "BtnUpdate"}, std::pair{BtnCopy, "BtnCopy"},
                      std::pair{BtnDelete, "BtnDelete"}, std::pair{BtnClose, "BtnClose"}}) {
    b->setObjectName(n);
    // Without this, Qt would let Enter press one of these buttons, and Enter in the grid is meant
    // to open the document.
    b->setAutoDefault(false);
    buttons_->addWidget(b);
  }

  connect(BtnNew, &QPushButton::clicked, this, [this] { NewClick(); });
  connect(CreateNew1, &QAction::triggered, this, [this] { NewClick(); });
  // Shift held at the click is passed on as a flag, as with a double click or Enter in the grid.
  auto view = [this] { ViewUpdateClick(QApplication::keyboardModifiers() & Qt::ShiftModifier); };
  connect(BtnUpdate, &QPushButton::clicked, this, view);
  connect(ViewUpdate1, &QAction::triggered, this, view);
  connect(BtnCopy, &QPushButton::clicked, this, [this] { CopyClick(); });
  connect(Copy1, &QAction::triggered, this, [this] { CopyClick(); });
  connect(BtnDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(Delete1, &QAction::triggered, this, [this] { DeleteClick(); });
  connect(DeleteAllChecked1, &QAction::triggered, this, [this] { DeleteCheckedClick(); });
  connect(Refresh1, &QAction::triggered, this, [this] { RefreshClick(); });
  connect(ClearFilters1, &QAction::triggered, this, [this] { ClearFiltersClick(); });
  connect(AdvancedFilterOptions1, &QAction::triggered, this, [this] { AdvancedClick(); });
  connect(CheckAll1, &QAction::triggered, this, [this] { CheckAllClick(); });
  connect(UnCheckAll1, &QAction::triggered, this, [this] { UnCheckAllClick(); });
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
  connect(Close1, &QAction::triggered, this, &QDialog::accept);

  // The popup shares the action objects of the menu bar, so enabling or renaming one changes both
  // places.
  popup_->addActions({ViewUpdate1, Copy1, Delete1});
  popupChecked_ = popup_->addSeparator();
  popup_->addAction(DeleteAllChecked1);
  popupCheckMarks_ = popup_->addSeparator();
  popup_->addActions({CheckAll1, UnCheckAll1, Refresh1});
}

// Places the new action at the end of the single-document group in both menus, just before the
// separator that closes it.
QAction* DocumentListWindow::AddSelectedAction(const char* name, const char* text) {
  auto* a = new QAction(Q(text), this);
  a->setObjectName(name);
  actions_->insertAction(actionsChecked_, a);
  popup_->insertAction(popupChecked_, a);
  return a;
}

// Like AddSelectedAction, but for the group that works on the checked documents: before the
// refresh separator in the menu and the check mark separator in the popup.
QAction* DocumentListWindow::AddCheckedAction(const char* name, const char* text) {
  auto* a = new QAction(Q(text), this);
  a->setObjectName(name);
  actions_->insertAction(actionsRefresh_, a);
  popup_->insertAction(popupCheckMarks_, a);
  return a;
}

void DocumentListWindow::AddSortButtons(std::initializer_list<SortButton> buttons) {
  auto* row = new QHBoxLayout;
  for (const SortButton& s : buttons) {
    auto* b = new QRadioButton(Q(s.caption), this);
    b->setObjectName(s.name);
    row->addWidget(b);
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      // Changing the choice toggles two buttons, one off and one on; reacting only to the one
      // turned on filters once. Before Start has finished, setting a button has no effect on the
      // query.
      if (on && started_) ApplyFilter(false);
    });
    *s.button = b;
  }
  row->addStretch();
  top_->addLayout(row);
}

// started_ is set last, so sort buttons preset during construction do not open the query early.
void DocumentListWindow::Start() {
  ApplyFilter(true);
  PlaceWindow();
  started_ = true;
}

// The saved values are passed on as pointers, the same ones that done writes to.
void DocumentListWindow::PlaceWindow() {
  const ListPlacementSettings s = Placement();
  claims::operations::list::PlaceListWindow(*this, {s.left, s.top, s.width, s.height, s.state}, width(), *grid_);
}

// Accepting, rejecting and closing the dialog all come through here, so the placement is stored on
// each of these ways out.
void DocumentListWindow::done(int result) {
  const ListPlacementSettings s = Placement();
  const bool maximised = windowState() & Qt::WindowMaximized;
  // A maximised window saves its normal size, so restoring it later does not give a window as
  // large as the screen.
  const QRect g = maximised ? normalGeometry() : geometry();
  *s.left = g.left();
  *s.top = g.top();
  *s.width = g.width();
  *s.height = g.height();
  *s.state = maximised ? 1 : 0;
  QDialog::done(result);
}

// The proxy is a child of this window and would otherwise be deleted only after the members,
// outliving its source gridModel_. The grid lets go of it first, then it is deleted, then the
// query is closed.
DocumentListWindow::~DocumentListWindow() {
  grid_->setModel(nullptr);
  delete model_;
  if (query_->Active()) query_->Close();
}

// Opens the query if needed, sets filter and sort, and rebuilds the grid from the first row. force
// sends the filter even when its text is unchanged, which is how a re-query picks up changed
// records.
void DocumentListWindow::ApplyFilter(bool force) {
  platform::WaitCursor wait;
  // Keeps the row handler quiet while the query moves under the old grid rows.
  building_ = true;
  const bool opening = !query_->Active();
  if (opening) {
    query_->Open();
    // Other opens of the table find it by its own name: the list's handle
    // takes the list's name only while another handle keeps that one.
    const DATA4 data = query_->GetDataHandle();
    d4aliasSet(data, spec_.listAlias);
    if (!code4data(query_->DataSource()->EngineHandle(), spec_.tableName)) d4aliasSet(data, spec_.tableName);
  }
  const std::string expr = BuildFilter();
  // A sort button calls with force false, so with the same filter only the sort is set again.
  if (handover_.ShouldHandOver(expr, force)) query_->SetQueryExpr(expr);
  query_->SetSortExpr(BuildSort());
  query_->First();
  building_ = false;
  // Comes after building_ is cleared, as ResetGrid raises and clears the flag itself.
  ResetGrid();
}

void DocumentListWindow::SizeColumns() {
  // Widths are given in characters: with a digit 7 pixels wide, a width of 10 becomes 10 * 7 + 8 =
  // 78 pixels. Column 0 is fixed at 22 for the check box.
  const int ch = grid_->fontMetrics().horizontalAdvance('0');
  for (int i = 0; i < static_cast<int>(spec_.columns.size()); ++i)
    grid_->setColumnWidth(i, i == 0 ? 22 : spec_.columns[static_cast<std::size_t>(i)].width * ch + 8);
}

// Reloads the rows from the query and ends on the first one. It loads the first page itself, so
// that a row exists to select.
void DocumentListWindow::ResetGrid() {
  building_ = true;
  gridModel_->Reset();
  // A reset model gives the header its default widths back.
  SizeColumns();
  if (gridModel_->canFetchMore(QModelIndex())) gridModel_->fetchMore(QModelIndex());
  if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, 0));
  building_ = false;
  // The selection above was made with the row handler silenced, so the query is placed on the
  // first row here.
  if (model_->rowCount() > 0) GoToRow(0);
  UpdateActions();
}

int DocumentListWindow::RowCount() const { return model_->rowCount(); }

// Loads further pages until the row exists or the rows run out. A row out of range gives false and
// leaves grid and query where they were.
bool DocumentListWindow::GoToRow(int row) {
  while (row >= model_->rowCount() && model_->canFetchMore(QModelIndex())) model_->fetchMore(QModelIndex());
  if (row < 0 || row >= model_->rowCount()) return false;
  grid_->setCurrentIndex(model_->index(row, 0));
  const std::int32_t mark = gridModel_->BookmarkOf(row);
  // Done here as well as in the row handler, because selecting the row that is already current
  // sends no change signal.
  if (mark > 0) query_->GoToRecNo(mark);
  return true;
}

// Reads every remaining page, since the last row is known only then. An empty list asks for row -1
// and gets false.
bool DocumentListWindow::GoToLastRow() {
  while (model_->canFetchMore(QModelIndex())) model_->fetchMore(QModelIndex());
  return GoToRow(model_->rowCount() - 1);
}

long DocumentListWindow::CurrentNumber() {
  // Zero means no document; the callers test for a number above 0 before acting.
  if (!query_->Active() || query_->IsEmpty() || !query_->IsValidRecord()) return 0;
  return query_->FieldAsInteger(spec_.keyField);
}

// Describes the query's current record, so the query must already stand on the row to be checked.
TSelectionListInfo DocumentListWindow::CheckEntry() { return TSelectionListInfo{CurrentNumber(), {}, {}}; }

// Rebuilds the list and looks for target. If it is not there, the cursor goes to the first row,
// the last row or the record it was on before, depending on where it stood.
void DocumentListWindow::Requery(long target, bool clearChecks) {
  // Position and bookmark are taken before ApplyFilter, which resets the grid and moves it to the
  // first row.
  const int oldRow = grid_->currentIndex().row();
  // No current row gives -1 and counts as first.
  const bool wasFirst = oldRow <= 0;
  // The last loaded row is the true last one only when no further page can be fetched.
  const bool wasLast = oldRow >= 0 && oldRow == model_->rowCount() - 1 && !model_->canFetchMore(QModelIndex());
  const std::int32_t oldMark = oldRow >= 0 ? gridModel_->BookmarkOf(oldRow) : 0;
  ApplyFilter(true);
  if (clearChecks) checked_.Clear();
  // Scanned from the first row, reading the pages it needs.
  auto showRow = [this](const std::function<bool(int row)>& match) {
    // Has no upper bound of its own: it ends at a match, or when no more pages arrive.
    for (int row = 0;; ++row) {
      while (row >= model_->rowCount() && model_->canFetchMore(QModelIndex())) model_->fetchMore(QModelIndex());
      if (row >= model_->rowCount()) return false;
      if (!match(row)) continue;
      GoToRow(row);
      grid_->scrollTo(model_->index(row, 0));
      return true;
    }
  };
  // The check column holds the number.
  const bool found = target > 0 && showRow([this, target](int row) {
    // Reads the grid model rather than the proxy, which hides the number in this column.
    return gridModel_->data(gridModel_->index(row, 0)).toString().trimmed().toLong() == target;
  });
  if (!found) {
    switch (ChooseRequeryFallback(wasFirst, wasLast)) {
      case RequeryFallback::FirstRow: GoToRow(0); break;
      case RequeryFallback::LastRow: GoToLastRow(); break;
      case RequeryFallback::RememberedRecord:
        // A remembered record that has left the filter, or that had no usable bookmark, ends on
        // the first row.
        if (oldMark <= 0 || !showRow([this, oldMark](int row) { return gridModel_->BookmarkOf(row) == oldMark; }))
          GoToRow(0);
        break;
    }
  }
  model_->Repaint();
  UpdateActions();
}

// Acts on a command's outcome: query again, test whether the document still belongs, or only
// update the actions. A re-query drops the checks, and keepChecked holds them only on the
// stillInView path.
void DocumentListWindow::AfterDocument(const CommandOutcome& outcome) {
  if (outcome.requery) {
    Requery(outcome.target, true);
  } else if (outcome.stillInView) {
    // The number is compared first, so the filter is tested only when the query stands on the
    // target. A new copy is usually not the current row and so goes to Requery.
    if (CurrentNumber() == outcome.target && StillInView(*query_, spec_.keyField, outcome.target, handover_.Last())) {
      if (!outcome.keepChecked) checked_.Clear();
      gridModel_->Reset();
      GoToRow(std::max(0, grid_->currentIndex().row()));
      model_->Repaint();
    } else {
      Requery(outcome.target, !outcome.keepChecked);
    }
  }
  UpdateActions();
}

void DocumentListWindow::RunCommand(const std::function<CommandOutcome(dbaccess::TCBTable&)>& command) {
  // A command may open forms and messages that run their own event loop, so a second click could
  // arrive while the first command is still working.
  if (busy_) return;
  busy_ = true;
  // The flag is cleared on an exception too; otherwise the window would refuse every later
  // command.
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{busy_};
  // A table object of its own lets the command seek and lock without moving the query behind the
  // grid.
  dbaccess::TCBTable table;
  table.DataBaseName = core::kMainDataBaseName;
  table.SetFileAlias(spec_.fileAlias);
  table.Open();
  table.SetTag(spec_.keyField);
  const CommandOutcome outcome = command(table);
  // Closed before the list is refreshed, so the command's table is no longer open during the
  // re-query. busy_ stays set until AfterDocument returns.
  table.Close();
  AfterDocument(outcome);
}

void DocumentListWindow::RefreshClick() {
  if (busy_) return;
  // The current document is the target, so the cursor returns to it if it still passes the filter.
  Requery(CurrentNumber(), true);
}

void DocumentListWindow::ApplyAdvancedValues(const advanced::SelectionValues& values) {
  filter_ = values;
  ApplyFilter(true);
  // Checks made under the old filter could name documents no longer listed, so they are dropped.
  ClearChecks();
  UpdateActions();
}

void DocumentListWindow::AdvancedClick() {
  if (busy_) return;
  advanced::qt::AdvancedSelectionDialog dialog(spec_.filterDialog, this);
  dialog.Load(filter_);
  // Cancelling the dialog leaves filter_ and the list as they were.
  if (dialog.exec() == QDialog::Accepted) ApplyAdvancedValues(dialog.Values());
}

ListRights DocumentListWindow::SessionRights() {
  const core::Core& c = core::core();
  // The order must follow the fields of ListRights: enter, modify, del.
  return {core::HasSessionRight(c, core::kRightEnterInstitutionalClaims),
          core::HasSessionRight(c, core::kRightModifyInstitutionalClaims),
          core::HasSessionRight(c, core::kRightDeleteInstitutionalClaims)};
}

// Applies the states to each button and its matching action together, so the two ways to a command
// agree.
void DocumentListWindow::ShowCommonActions(const ListActionStates& s) {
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
  CheckAll1->setEnabled(s.checkAll);
  UnCheckAll1->setEnabled(s.checkAll);
  ClearFilters1->setEnabled(s.clearFilters);
}

void DocumentListWindow::DeleteSelectedBy(const std::function<CommandOutcome(dbaccess::TCBTable&, long)>& command) {
  const long n = CurrentNumber();
  // Tested again here because the handler may be reached without a click on the button itself.
  if (n <= 0 || !BtnDelete->isEnabled()) return;
  RunCommand([&](dbaccess::TCBTable& table) { return command(table, n); });
}

void DocumentListWindow::DeleteCheckedBy(
    const std::function<CommandOutcome(dbaccess::TCBTable&, const std::vector<long>&, long)>& command) {
  if (Checked().Empty() || !DeleteAllChecked1->isEnabled()) return;
  // The numbers and the current row are copied before the command runs, so the run does not depend
  // on the live set or on the query's position.
  const std::vector<long> numbers = Checked().Numbers();
  const long current = CurrentNumber();
  RunCommand([&](dbaccess::TCBTable& table) { return command(table, numbers, current); });
}

void DocumentListWindow::ClearChecks() {
  checked_.Clear();
  model_->Repaint();
}

void DocumentListWindow::Repaint() { model_->Repaint(); }

// Walks the query rather than the grid, so rows whose pages are not loaded yet are checked too.
void DocumentListWindow::CheckAllClick() {
  const int row = grid_->currentIndex().row();
  platform::WaitCursor wait;
  checked_.Clear();
  int seen = 0;
  for (query_->First(); !query_->Eof(); query_->Next()) {
    checked_.Add(CheckEntry());
    // With 120 rows, messages are handled after rows 50 and 100.
    if (++seen % kCheckAllMessageEvery == 0) platform::currentInteraction().processPendingMessages();
  }
  // The walk leaves the query past its end; this puts it back on the row shown in the grid.
  GoToRow(std::max(0, row));
  model_->Repaint();
  UpdateActions();
}

void DocumentListWindow::UnCheckAllClick() {
  // Neither the query nor the current row moves, so no repositioning is needed.
  checked_.Clear();
  model_->Repaint();
  UpdateActions();
}

void DocumentListWindow::ToggleCurrent() {
  // On an empty list the number is 0, which must not enter the set.
  if (CurrentNumber() <= 0) return;
  checked_.Toggle(CheckEntry());
  model_->Repaint();
  UpdateActions();
}

void DocumentListWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt sends a show event each time the window is shown again; FirstActivation must run only once.
  if (!firstShow_) return;
  firstShow_ = false;
  FirstActivation();
  UpdateActions();
}

// Handles the grid's own keys and clicks on the check column. Returning true keeps the event from
// the grid; whatever is left takes its normal course.
bool DocumentListWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space) {
      ToggleCurrent();
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (BtnUpdate->isEnabled()) ViewUpdateClick(key->modifiers() & Qt::ShiftModifier);
      // Swallowed even when the button is disabled, so Enter does nothing else in the grid.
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
    const int row = grid_->currentIndex().row();
    // As in Requery, the last loaded row counts as last only when no more rows can be fetched.
    const bool atLast = row >= model_->rowCount() - 1 && !model_->canFetchMore(QModelIndex());
    // The row position is passed along so that a key that has nowhere to move need not show the
    // hourglass.
    if (which != ClaimListGridKey::Other && claims::operations::list::KeyAsksForHourglass(which, row <= 0, atLast)) {
      // The grid moves (and reads the rows it needs) under the hourglass.
      platform::WaitCursor wait;
      // The event is sent to the grid again by hand; with the filter still installed it would come
      // straight back here without end.
      grid_->removeEventFilter(this);
      QApplication::sendEvent(grid_, event);
      grid_->installEventFilter(this);
      // The grid has already handled the key, so passing the event on would move it twice.
      return true;
    }
  }
  if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex at = grid_->indexAt(mouse->position().toPoint());
    if (at.isValid() && at.column() == 0 && mouse->button() == Qt::LeftButton) {
      // The row is made current first, because ToggleCurrent works on the query's current record.
      GoToRow(at.row());
      ToggleCurrent();
    }
    // Any release in the grid may have changed the current row, so the actions are updated for
    // clicks outside the check column too.
    UpdateActions();
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace attachments::document_list::qt
