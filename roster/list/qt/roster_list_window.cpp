/*
 * Shows the rosters in a modal dialog and passes the user's choices on to list_, which holds the
 * query, the filter, the sort order and the actions. The filter widgets write their value into
 * list_, have it filter again and then call ShowRebuilt to refill the grid. Rows reach the view
 * through two models: gridModel_ reads the query of list_, and RosterListModel on top formats the
 * texts. Selecting a row moves the query to the same record, except while syncing_ is set.
 * Buttons, menus, double click and Return all go through Run, and UpdateActions then sets what is
 * enabled.
 */
#include "roster/list/qt/roster_list_window.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "claims/operations/list/qt/list_window_support.h"
#include "core/gui/form_controls.h"
#include "core/gui/printer_selection.h"
#include "core/core_state.h"
#include "core/settings.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "platform/qtgui/guarded.h"
#include "roster/qt/roster_claim_report.h"
#include "roster/qt/roster_entry_window.h"
#include "roster/roster_billing.h"

namespace rosterbilling::qt {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// The grid's texts in the columns' display forms and alignments; the last
// source column only stands in for the filler.
class RosterListModel : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // Answers only alignment and display for the known columns. All other roles get an empty value,
  // so no font, colour or edit text of the source model shows through there.
  QVariant data(const QModelIndex& index, int role) const override {
    const auto& columns = list::RosterListColumns();
    if (index.column() < 0 || index.column() >= static_cast<int>(columns.size()))
      return QIdentityProxyModel::data(index, role);
    const list::RosterListColumn& c = columns[static_cast<std::size_t>(index.column())];
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignment(c.kind));
    if (role != Qt::DisplayRole) return {};
    // Has to come before the source is read: a column without a field is bound to R_ROSTER in the
    // constructor, and that value would otherwise appear in the filler.
    if (c.kind == list::RosterCell::Filler) return QString();
    const QString stored = QIdentityProxyModel::data(index, role).toString();
    return Q(list::RosterListCellText(c.kind, stored.toStdString()));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    const auto& columns = list::RosterListColumns();
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns.size()))
      return QIdentityProxyModel::headerData(section, orientation, role);
    const list::RosterListColumn& c = columns[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) return QString::fromLatin1(c.title);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignment(c.kind));
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
  }

 private:
  static Qt::Alignment alignment(list::RosterCell kind) {
    switch (kind) {
      case list::RosterCell::Centred:
      case list::RosterCell::Count: return Qt::AlignHCenter | Qt::AlignVCenter;
      case list::RosterCell::Money: return Qt::AlignRight | Qt::AlignVCenter;
      default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
  }
};

// The order matters: the widgets come first because the callbacks and models use the grid, and
// list_ is opened before a model is put on its query. The first ShowRebuilt needs both models in
// place.
TfrmRosterList::TfrmRosterList(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmRosterList"));
  setWindowTitle(QString::fromLatin1(list::kRosterListCaption));
  setMinimumSize(560, 300);
  core::gui::ScaleFormConstraints(this);
  BuildWidgets();
  // list_ knows no widgets, so it gets the printer check, the report window, the current row and
  // the refill of the grid as functions. With no current row, currentRow gives -1.
  list_.checkPrinter = [] { return core::CheckDefaultPrinter(true); };
  list_.showReport = [](std::int32_t number) { ShowRosterClaimReport(number, false); };
  list_.currentRow = [this] { return RosterListGrid->currentIndex().row(); };
  list_.rebuilt = [this](int row) { ShowRebuilt(row); };
  list_.Open();
  std::vector<std::string> fields;
  // The grid model needs a field name for each column, so one without a field borrows R_ROSTER;
  // RosterListModel blanks its text.
  for (const auto& c : list::RosterListColumns()) fields.emplace_back(*c.field ? c.field : "R_ROSTER");
  gridModel_ = std::make_unique<dbaccess::gridmodel::TCBGridModel>(&list_.query());
  gridModel_->SetColumns(fields);
  model_ = new RosterListModel(this);
  model_->setSourceModel(gridModel_.get());
  RosterListGrid->setModel(model_);
  // Column widths are given in characters and measured by the digit 0, plus 12 pixels. At 7 pixels
  // a digit, a width of 10 becomes 82 pixels.
  const int character = RosterListGrid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  const auto& columns = list::RosterListColumns();
  for (std::size_t i = 0; i < columns.size(); ++i)
    RosterListGrid->setColumnWidth(static_cast<int>(i), columns[i].width * character + 12);
  // Connected only after setModel, because the view gets a new selection model there and a
  // connection to the earlier one would stay silent.
  connect(RosterListGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          platform::guardedSlot([this](const QModelIndex& current, const QModelIndex&) {
            // ShowRebuilt moves the current row itself and syncs afterwards, so its changes are
            // skipped here. A row below 0 means that there is no current row.
            if (syncing_ || current.row() < 0) return;
            SyncToGridRow(current.row());
            UpdateActions();
          }));
  ShowRebuilt(0);
  PlaceWindow();
}

// Takes the layers down from the top: the view lets go of the model, the formatting model goes
// before its source, and the source goes before list_ closes the query it reads. Deleting model_
// by hand also takes it off this dialog's children, so Qt does not delete it again.
TfrmRosterList::~TfrmRosterList() {
  RosterListGrid->setModel(nullptr);
  delete model_;
  gridModel_.reset();
  list_.Close();
}

// Runs before gridModel_ exists, while ShowRebuilt uses that pointer unchecked. The combo boxes
// are therefore filled before their signals are connected, and the first sort button is checked
// with its signals blocked.
void TfrmRosterList::BuildWidgets() {
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QMenuBar(this);
  layout->setMenuBar(bar);
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("File1"));
  QAction* close = file->addAction(QStringLiteral("C&lose"));
  close->setObjectName(QStringLiteral("Close1"));
  connect(close, &QAction::triggered, this, [this] { Run(nullptr); });
  Actions1 = bar->addMenu(QStringLiteral("&Actions"));
  Actions1->setObjectName(QStringLiteral("Actions1"));
  menuItems_ = BuildItems(Actions1, true);
  // list_ can change between two openings of the menu, so the items are brought up to date just
  // before it shows.
  connect(Actions1, &QMenu::aboutToShow, this, [this] { UpdateActions(); });

  auto* filter = new QGroupBox(QStringLiteral(" Roster Billing List Filter Options "), this);
  filter->setObjectName(QStringLiteral("gbFilter"));
  auto* row = new QHBoxLayout(filter);
  cbLocation = new QComboBox(filter);
  cbLocation->setObjectName(QStringLiteral("cbLocation"));
  cbStatus = new QComboBox(filter);
  cbStatus->setObjectName(QStringLiteral("cbStatus"));
  auto labelled = [&](const char* text, QWidget* w) {
    auto* l = new QLabel(QString::fromLatin1(text), filter);
    l->setBuddy(w);
    row->addWidget(l);
    row->addWidget(w);
  };
  labelled("Location:", cbLocation);
  labelled("Status:", cbStatus);
  for (const std::string& c : list::RosterLocationChoices()) cbLocation->addItem(Q(c));
  cbLocation->setCurrentText(QString::fromLatin1(list::kLocationRLChoice));
  FillStatusList();
  auto* sortBox = new QGroupBox(QStringLiteral("&Sort By:"), filter);
  sortBox->setObjectName(QStringLiteral("gbSortBy"));
  auto* sorts = new QHBoxLayout(sortBox);
  auto* group = new QButtonGroup(this);
  auto radio = [&](const char* name, const char* text) {
    auto* r = new QRadioButton(QString::fromLatin1(text), sortBox);
    r->setObjectName(QString::fromLatin1(name));
    sorts->addWidget(r);
    group->addButton(r);
    // A change of sort toggles two buttons, the old one off and the new one on. Acting only on the
    // one going on filters the list once.
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) SortByClick();
    });
    return r;
  };
  rbProvider = radio("rbProvider", "Provider");
  rbEntryDate = radio("rbEntryDate", "Entry Date");
  rbServiceDate = radio("rbServiceDate", "Service Date");
  rbType = radio("rbType", "Type");
  rbGenerateDate = radio("rbGenerateDate", "Generate Date");
  {
    const QSignalBlocker quiet(rbServiceDate);
    rbServiceDate->setChecked(true);
  }
  ShowGenerateDateSort();
  row->addWidget(sortBox, 1);
  layout->addWidget(filter);
  // The new location is stored first because FillStatusList and ShowGenerateDateSort both read it.
  // The status box is blocked while it is refilled, or its handler would filter and rebuild the
  // grid for each passing text. One rebuild follows at the end, starting at the first row.
  connect(cbLocation, &QComboBox::currentTextChanged, this, platform::guardedSlot([this](const QString& text) {
            {
              const QSignalBlocker quiet(cbStatus);
              list_.location = text.toStdString();
              FillStatusList();
            }
            ShowGenerateDateSort();
            list_.SetLocation(text.toStdString());
            ShowRebuilt(0);
          }));
  connect(cbStatus, &QComboBox::currentTextChanged, this, platform::guardedSlot([this](const QString& text) {
            list_.status = text.toStdString();
            list_.ApplyFilter(true);
            ShowRebuilt(0);
            RosterListGrid->setFocus();
          }));

  RosterListGrid = new QTableView(this);
  RosterListGrid->setObjectName(QStringLiteral("RosterListGrid"));
  RosterListGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  RosterListGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  RosterListGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  RosterListGrid->verticalHeader()->hide();
  RosterListGrid->verticalHeader()->setDefaultSectionSize(RosterListGrid->fontMetrics().height() + 4);
  RosterListGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  GridPopup = new QMenu(this);
  GridPopup->setObjectName(QStringLiteral("RosterListPopup"));
  popupItems_ = BuildItems(GridPopup, false);
  // Unlike the Actions menu, the popup has no aboutToShow hook, so its items are updated here. The
  // position arrives in viewport coordinates and is mapped from there.
  connect(RosterListGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    UpdateActions();
    GridPopup->popup(RosterListGrid->viewport()->mapToGlobal(at));
  });
  connect(RosterListGrid, &QAbstractItemView::doubleClicked, this, [this] {
    // Double click and Return bypass the button, so they check its enabled state themselves and
    // cannot start an update that UpdateActions has switched off.
    if (BtnUpdate->isEnabled()) Run(&list::RosterList::ViewUpdate);
  });
  // The widget context limits the shortcut to the time the grid itself has the focus, so Return in
  // the filter boxes does not open a roster.
  auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), RosterListGrid, nullptr, nullptr, Qt::WidgetShortcut);
  connect(enter, &QShortcut::activated, this, [this] {
    if (BtnUpdate->isEnabled()) Run(&list::RosterList::ViewUpdate);
  });
  layout->addWidget(RosterListGrid, 1);

  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const char* text, void (list::RosterList::*action)()) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Return could then
    // click one of them.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, action] { Run(action); });
    return b;
  };
  BtnNew = button("BtnNew", "&New", &list::RosterList::New);
  BtnUpdate = button("BtnUpdate", "&View/Update", &list::RosterList::ViewUpdate);
  BtnDelete = button("BtnDelete", "&Delete", &list::RosterList::DeleteOrUndelete);
  BtnCopy = button("BtnCopy", "C&opy", &list::RosterList::Copy);
  BtnGenerate = button("BtnGenerate", "&Generate", &list::RosterList::Generate);
  buttons->addStretch(1);
  BtnClose = button("BtnClose", "&Close", nullptr);
  layout->addLayout(buttons);
}

// Serves both the Actions menu and the grid's popup. The popup is built without the create item,
// which is why UpdateActions tests that pointer before using it. The object names are the same in
// both menus, so a search by name has to start from the menu.
TfrmRosterList::Items TfrmRosterList::BuildItems(QMenu* menu, bool withCreate) {
  auto item = [&](const char* name, const char* text, void (list::RosterList::*action)()) {
    QAction* a = menu->addAction(QString::fromLatin1(text));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, action] { Run(action); });
    return a;
  };
  Items i;
  i.refresh = item("RefreshRosterList1", "Refresh Roster List", &list::RosterList::Refresh);
  menu->addSeparator();
  if (withCreate) i.create = item("CreateNewRoster1", "Create New Roster", &list::RosterList::New);
  i.update = item("ViewUpdateSelectedRoster1", "View/Update Selected Roster", &list::RosterList::ViewUpdate);
  i.copy = item("CopySelectedRoster1", "Copy Selected Roster", &list::RosterList::Copy);
  i.remove = item("DeleteSelectedRoster1", "Delete Selected Roster", &list::RosterList::DeleteOrUndelete);
  i.purge = item("PurgeSelectedRoster1", "Purge Selected Roster", &list::RosterList::Purge);
  menu->addSeparator();
  i.generate = item("GenerateSelectedRoster1", "Generate Selected Roster", &list::RosterList::Generate);
  i.report = item("ViewSelectedRosterReport1", "View Selected Roster Report", &list::RosterList::ViewReport);
  return i;
}

// A null action stands for Close and is ignored while list_ is busy. Any other action is a member
// of RosterList, run under the guard; afterwards the buttons are updated, since the action may
// have changed the selected roster, and the focus returns to the grid.
void TfrmRosterList::Run(void (list::RosterList::*action)()) {
  if (!action) {
    if (!list_.busy()) close();
    return;
  }
  platform::guardedSlot([this, action] { (list_.*action)(); })();
  UpdateActions();
  RosterListGrid->setFocus();
}

// Emptying and refilling the box changes its current text and so emits currentTextChanged. Call
// this with the signals of cbStatus blocked, or before its handler is connected.
void TfrmRosterList::FillStatusList() {
  cbStatus->clear();
  for (const std::string& s : list::RosterStatusChoices(list_.location)) cbStatus->addItem(Q(s));
  cbStatus->setCurrentIndex(0);
}

void TfrmRosterList::ShowGenerateDateSort() {
  const bool shown = list::GenerateDateSortShown(list_.location);
  // A hidden button must not stay checked, so the choice falls back to the service date. The
  // blocker keeps SortByClick from rebuilding the grid in the middle of a location change, whose
  // handler rebuilds it later anyway.
  if (!shown && rbGenerateDate->isChecked()) {
    const QSignalBlocker quiet(rbServiceDate);
    rbServiceDate->setChecked(true);
  }
  rbGenerateDate->setVisible(shown);
}

void TfrmRosterList::SortByClick() {
  using S = list::RosterSort;
  list_.sort = rbProvider->isChecked()       ? S::Provider
               : rbEntryDate->isChecked()    ? S::EntryDate
               : rbServiceDate->isChecked()  ? S::ServiceDate
               : rbType->isChecked()         ? S::Type
               : rbGenerateDate->isChecked() ? S::GenerateDate
                                             : S::None;
  // Without a grid model there is nothing to refill yet, so only the sort order is stored.
  if (!gridModel_) return;
  list_.ApplyFilter(false);
  ShowRebuilt(0);
  RosterListGrid->setFocus();
}

// Refills the grid after the query has changed and makes the given row current, if it exists. An
// empty list or a row past the end leaves the grid without a current row, and the query is not
// moved.
void TfrmRosterList::ShowRebuilt(int row) {
  // The screen line of the old current row, kept where the list allows.
  const int oldRow = RosterListGrid->currentIndex().row();
  const int line = oldRow < 0 ? 0 : std::max(0, oldRow - RosterListGrid->verticalScrollBar()->value());
  syncing_ = true;
  // The model hands out its rows in portions, so after the reset more are fetched until the wanted
  // row is there or the source has no more.
  gridModel_->Reset();
  while (row >= model_->rowCount() && model_->canFetchMore({})) model_->fetchMore({});
  if (row >= 0 && row < model_->rowCount()) {
    RosterListGrid->setCurrentIndex(model_->index(row, 0));
    RosterListGrid->verticalScrollBar()->setValue(std::max(0, row - line));
  }
  syncing_ = false;
  // The selection handler was silenced above, so the query is moved to the row here, once, before
  // UpdateActions asks list_ for the states.
  if (row >= 0 && row < model_->rowCount()) SyncToGridRow(row);
  UpdateActions();
}

void TfrmRosterList::SyncToGridRow(int row) {
  const std::int32_t mark = gridModel_->BookmarkOf(row);
  // A mark of 0 or less is no record to go to, and a query that is not active cannot be moved.
  if (mark > 0 && list_.query().Active()) list_.query().GoToRecNo(mark);
}

void TfrmRosterList::UpdateActions() {
  // While list_ is loading, the widgets keep their last state; a later call sets them.
  if (list_.loading()) return;
  // Buttons and menu items take their state from this one answer, so they agree. Captions come in
  // two forms, one for the buttons and one for the menus, because list_ can change the wording of
  // update and delete.
  const list::RosterActionStates s = list_.ActionStates();
  BtnNew->setEnabled(s.create);
  BtnCopy->setEnabled(s.copy);
  BtnUpdate->setEnabled(s.update);
  BtnUpdate->setText(Q(s.updateCaption));
  BtnDelete->setEnabled(s.remove);
  BtnDelete->setText(Q(s.deleteCaption));
  BtnGenerate->setEnabled(s.generate);
  for (Items* i : {&menuItems_, &popupItems_}) {
    if (i->create) i->create->setEnabled(s.create);
    i->copy->setEnabled(s.copy);
    i->update->setEnabled(s.update);
    i->update->setText(Q(s.updateItem));
    i->remove->setEnabled(s.remove);
    i->remove->setText(Q(s.deleteItem));
    i->purge->setEnabled(s.purge);
    i->generate->setEnabled(s.generate);
    i->report->setEnabled(s.report);
  }
}

// The roster list's saved placement.
static claims::operations::list::ListWindowSettings Placement() {
  core::Settings& s = core::settings();
  // These are pointers into the global settings, so placing and storing the window work on the
  // same five values.
  return {&s.RosterListDialogLeft, &s.RosterListDialogTop, &s.RosterListDialogWidth, &s.RosterListDialogHeight,
          &s.RosterListDialogState};
}

void TfrmRosterList::PlaceWindow() {
  claims::operations::list::PlaceListWindow(*this, Placement(), 760, *RosterListGrid);
}

void TfrmRosterList::StoreGeometry() { claims::operations::list::StoreListWindowPlacement(*this, Placement()); }

void TfrmRosterList::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show updates the actions here; later updates come from the selection, the menus
  // and Run.
  if (!firstActivation_) return;
  firstActivation_ = false;
  UpdateActions();
}

void TfrmRosterList::closeEvent(QCloseEvent* event) {
  // The base class turns a close into reject and so into done, which asks CanClose again. Refusing
  // here already stops the event before that.
  if (!list_.CanClose()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfrmRosterList::done(int result) {
  // Escape arrives here without a close event, so the check is needed in this place too. The
  // geometry is stored before the base class hides the dialog.
  if (!list_.CanClose()) return;
  StoreGeometry();
  QDialog::done(result);
}

// Blocks until the dialog is closed. The window lives on the stack, so its destructor closes the
// list before this returns.
void ShowRosterListWindow() {
  InstallRosterForm();
  TfrmRosterList window;
  window.exec();
}

}  // namespace rosterbilling::qt
