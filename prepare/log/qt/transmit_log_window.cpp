/*
 * Shows the transmission log in a grid and passes what the user does to a controller, which holds
 * the data set and decides what is allowed. Rows travel from the data set through a grid model and
 * a proxy that supplies titles and formatted cells. The current row goes both ways: a row chosen
 * in the grid moves the data set, and a change reported by the controller moves the grid, with a
 * flag to keep the two from chasing each other. Buttons and menu items are set again from the
 * controller after each such step.
 */
#include "prepare/log/qt/transmit_log_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "core/gui/form_controls.h"
#include "core/gui/preview_geometry.h"
#include "core/gui/printer_selection.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/text_room.h"
#include "platform/qttext/qttext.h"
#include "prepare/log/transmit_log_columns.h"
#include "reference/lookups/list_grid_keys.h"

namespace prepare::log {

namespace {

constexpr int kHelpContext = 19;

Qt::Alignment AlignmentOf(LogTitleAlignment a) {
  switch (a) {
    case LogTitleAlignment::Centre:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case LogTitleAlignment::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    case LogTitleAlignment::Left:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// The grid's columns over the model's fields, whose last one is XLTIME.
class LogColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // Hides the model's extra time field from the grid. The list is flat, so a valid parent has no
  // columns.
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(TransmitLogColumns().size());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    const auto& columns = TransmitLogColumns();
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns.size()))
      return QIdentityProxyModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return QString::fromLatin1(columns[section].title);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(AlignmentOf(columns[section].alignment));
    return QIdentityProxyModel::headerData(section, orientation, role);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    const auto& columns = TransmitLogColumns();
    if (!index.isValid() || index.column() >= static_cast<int>(columns.size())) return {};
    const TransmitLogColumn& column = columns[index.column()];
    if (role == Qt::TextAlignmentRole && column.kind == LogCellKind::Format)
      return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return QIdentityProxyModel::data(index, role);
    // Cells are read from the source model directly because the time field lies outside the
    // proxy's own columns. Its index equals the number of shown columns, which holds as long as
    // the constructor adds that field last. The text is formatted in ANSI and converted back for
    // display.
    const QAbstractItemModel* source = sourceModel();
    const QString stored = source->data(source->index(index.row(), index.column())).toString();
    const QString time =
        source->data(source->index(index.row(), static_cast<int>(columns.size()))).toString();
    return platform::fromAnsi(TransmitLogCellText(column, platform::toAnsi(stored), platform::toAnsi(time)));
  }
};

// The column's width in characters, wide enough for its title and for the
// longest text it shows.
int ColumnWidth(const QTableView& grid, const TransmitLogColumn& column) {
  // Takes the widest of the declared character count, a sample text for the cell kind, and the
  // title plus 12 pixels, then adds 20. With a text of 60 pixels and a title of 70 that gives
  // max(60, 82) + 20 = 102. Cells and titles are measured separately since their fonts may differ.
  const QFontMetrics cells = grid.fontMetrics();
  const QFontMetrics titles = grid.horizontalHeader()->fontMetrics();
  int text = cells.horizontalAdvance(QString(column.width, QLatin1Char('0')));
  if (column.kind == LogCellKind::DateTime) text = std::max(text, cells.horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")));
  if (column.kind == LogCellKind::AllWhenEmpty) text = std::max(text, cells.horizontalAdvance(QStringLiteral("<< All >>")));
  if (column.kind == LogCellKind::Format) text = std::max(text, cells.horizontalAdvance(QStringLiteral("ANSI (000A0)")));
  return std::max(text, titles.horizontalAdvance(QString::fromLatin1(column.title)) + 12) + 20;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  // In a dialog, Qt makes push buttons auto-default, and one with the focus would then take Enter.
  // Turning that off leaves BtnSelect as the one default button.
  b->setAutoDefault(false);
  return b;
}

QAction* MenuItem(QMenu* menu, const char* name, const char* caption) {
  QAction* a = menu->addAction(QString::fromLatin1(caption));
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

}  // namespace

TfrmXmitLog::TfrmXmitLog(core::Core& core, bool institutional, TransmitLogMode mode, QWidget* parent)
    : QDialog(parent) {
  setObjectName(institutional ? QStringLiteral("frmUB92XmitLog") : QStringLiteral("frm1500XmitLog"));
  setWindowTitle(institutional ? QStringLiteral("Institutional Claim Transmission Log")
                               : QStringLiteral("Professional Claim Transmission Log"));
  setProperty("HelpContext", kHelpContext);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  controller_ = std::make_unique<TransmitLogController>(core, institutional, mode);
  // ViewChanged uses the model, the proxy and the grid, which do not exist yet. The log must
  // therefore not be opened before the end of the constructor.
  controller_->OnViewChanged = [this] { ViewChanged(); };
  controller_->Reports.checkPrinter = [] { return core::CheckDefaultPrinter(true); };
  controller_->Reports.restoreGeometry = [] { core::gui::RestorePreviewGeometry(0); };
  controller_->Reports.saveGeometry = [] { core::gui::SavePreviewGeometry(0); };
  controller_->Reports.showReport = ShowTransmitLogReport;

  const auto& columns = TransmitLogColumns();
  std::vector<std::string> fields;
  for (const TransmitLogColumn& c : columns) fields.emplace_back(c.field);
  // Must stay the last field: LogColumns::data finds the time right behind the shown columns.
  fields.emplace_back(kTransmitLogTimeField);
  model_ = std::make_unique<dbaccess::gridmodel::TCBGridModel>(&controller_->DataSet());
  model_->SetColumns(fields);
  proxy_ = new LogColumns(this);
  proxy_->setSourceModel(model_.get());

  DynaGrid = new QTableView(this);
  DynaGrid->setObjectName(QStringLiteral("DynaGrid"));
  DynaGrid->setModel(proxy_);
  DynaGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DynaGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  DynaGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DynaGrid->setTabKeyNavigation(false);
  DynaGrid->setWordWrap(true);
  DynaGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  DynaGrid->verticalHeader()->hide();
  DynaGrid->verticalHeader()->setDefaultSectionSize(DynaGrid->fontMetrics().height() * 12 / 10 + 4);
  DynaGrid->horizontalHeader()->setSectionsMovable(false);
  DynaGrid->horizontalHeader()->setSectionsClickable(false);
  DynaGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) DynaGrid->setColumnWidth(c, ColumnWidth(*DynaGrid, columns[c]));
  DynaGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // Connected after setModel, because that call gives the grid a new selection model and a
  // connection to the earlier one would be lost.
  connect(DynaGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          platform::guardedSlot([this](const QModelIndex& current, const QModelIndex&) { RowChosen(current.row()); }));
  connect(DynaGrid, &QTableView::doubleClicked, this, platform::guardedAction([this] { DynaGridDblClick(); }));

  BtnClose = Button(this, "BtnClose", mode == TransmitLogMode::Picker ? "&Cancel" : "&Close");
  BtnViewDetails = Button(this, "BtnViewDetails", "&View Details");
  BtnReactivate = Button(this, "BtnReactivate", "&Reactivate");
  BtnDelete = Button(this, "BtnDelete", "&Delete");
  BtnViewErrors = Button(this, "BtnViewErrors", "View &Errors");
  BtnSelect = Button(this, "BtnSelect", "&Select");
  BtnSelect->setDefault(true);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnViewDetails, &QPushButton::clicked, this, platform::guardedAction([this] { BtnViewDetailsClick(false); }));
  connect(BtnViewErrors, &QPushButton::clicked, this, platform::guardedAction([this] { BtnViewDetailsClick(true); }));
  connect(BtnReactivate, &QPushButton::clicked, this, platform::guardedAction([this] { BtnReactivateClick(); }));
  connect(BtnDelete, &QPushButton::clicked, this, platform::guardedAction([this] { BtnDeleteClick(); }));
  // Without a current row the click does nothing, so the dialog cannot be accepted with no choice
  // made.
  connect(BtnSelect, &QPushButton::clicked, this, platform::guardedAction([this] {
            if (controller_->HasRow()) accept();
          }));

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  ViewDetails1 = MenuItem(PopupMenu, "ViewDetails1", "View Transmission Details Report");
  ViewErrors1 = MenuItem(PopupMenu, "ViewErrors1", "View Transmission Errors Report");
  Reactivate1 = MenuItem(PopupMenu, "Reactivate1", "Reactivate For Transmission");
  Delete1 = MenuItem(PopupMenu, "Delete1", "Delete Log Entry and Archive File");
  connect(ViewDetails1, &QAction::triggered, this, platform::guardedAction([this] { BtnViewDetailsClick(false); }));
  connect(ViewErrors1, &QAction::triggered, this, platform::guardedAction([this] { BtnViewDetailsClick(true); }));
  connect(Reactivate1, &QAction::triggered, this, platform::guardedAction([this] { BtnReactivateClick(); }));
  connect(Delete1, &QAction::triggered, this, platform::guardedAction([this] { BtnDeleteClick(); }));
  // A scroll area reports this position in the coordinates of its viewport, so it is mapped from
  // there and not from the grid, whose header would shift the menu.
  connect(DynaGrid, &QWidget::customContextMenuRequested, this, platform::guardedSlot([this](const QPoint& at) {
            PopupMenu->popup(DynaGrid->viewport()->mapToGlobal(at));
          }));

  const bool picker = mode == TransmitLogMode::Picker;
  // The picker offers Select and hides whatever changes the log, in the button row and in the menu
  // alike. The two report views are there in both modes.
  BtnSelect->setVisible(picker);
  BtnReactivate->setVisible(!picker);
  BtnDelete->setVisible(!picker);
  Reactivate1->setVisible(!picker);
  Delete1->setVisible(!picker);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(DynaGrid, 1);
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("ButtonPanel"));
  auto* buttons = new QHBoxLayout(panel);
  buttons->setContentsMargins(0, 0, 0, 0);
  for (QPushButton* b : {BtnViewDetails, BtnViewErrors, BtnReactivate, BtnDelete}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(BtnSelect);
  buttons->addWidget(BtnClose);
  layout->addWidget(panel);
  setSizeGripEnabled(true);
  setMinimumSize(434, 260);
  // The scaling comes before resize, which reads the minimum sizes back and must see the scaled
  // ones.
  core::gui::ScaleFormConstraints(this);
  resize(std::max(minimumWidth(), 960), std::max(minimumHeight(), 380));
  platform::WidenToShowColumns(*this, *DynaGrid);

  events_ = new platform::FormEvents(this);
  events_->setKeyPreview(true);
  events_->setOnKeyDown([this](QKeyEvent& e) { return KeyDown(e); });

  // FormCreate.
  controller_->OpenLog();
  // The model was built before the log was opened, so it has to read the data set anew before the
  // buttons are set.
  model_->Reset();
  UpdateLogButtons();
}

TfrmXmitLog::~TfrmXmitLog() {
  // The order matters. The callback goes first, so the controller cannot reach a half-destroyed
  // window; then the grid lets go of the proxy, and the proxy goes before the model it reads. The
  // proxy is a child of the window, so left to Qt it would be deleted only after the members,
  // model included. The model in turn points at the controller's data set and must go before the
  // controller.
  controller_->OnViewChanged = nullptr;
  DynaGrid->setModel(nullptr);
  delete proxy_;
  model_.reset();
}

void TfrmXmitLog::ViewChanged() {
  // Resetting the model and setting the current index can both raise currentRowChanged. The flag
  // makes RowChosen ignore these signals, which would otherwise move the data set while the grid
  // is still following it.
  syncing_ = true;
  model_->Reset();
  const int row = model_->RowOfCurrent();
  // A negative row means there is no current record to show, so the grid is left without a
  // selection.
  if (row >= 0) {
    DynaGrid->setCurrentIndex(proxy_->index(row, 0));
    DynaGrid->scrollTo(proxy_->index(row, 0));
  }
  syncing_ = false;
  UpdateLogButtons();
}

// Each menu item gets the same state as its button; a new action has to be set in both places.
void TfrmXmitLog::UpdateLogButtons() {
  const TransmitLogButtons b = controller_->Buttons();
  BtnViewDetails->setEnabled(b.ViewDetails);
  ViewDetails1->setEnabled(b.ViewDetails);
  BtnViewErrors->setEnabled(b.ViewErrors);
  ViewErrors1->setEnabled(b.ViewErrors);
  BtnReactivate->setEnabled(b.Reactivate);
  Reactivate1->setEnabled(b.Reactivate);
  BtnDelete->setEnabled(b.Delete);
  Delete1->setEnabled(b.Delete);
  BtnSelect->setEnabled(b.Select);
}

// BCLogTableSourceDataChange: the buttons follow the current row.
void TfrmXmitLog::RowChosen(int row) {
  // The row is negative when the current index is cleared, for instance by a model reset.
  if (syncing_ || row < 0) return;
  // A grid row is a position, not a record number, so it is translated through its bookmark.
  // Without a positive one the data set stays where it is.
  const std::int32_t mark = model_->BookmarkOf(row);
  if (mark > 0) controller_->DataSet().GoToRecNo(mark);
  UpdateLogButtons();
}

void TfrmXmitLog::FormActivate() {
  // May run several times, from showing and from each activation of the window; the controller's
  // answer decides whether the grid takes the focus.
  if (controller_->Activate()) DynaGrid->setFocus();
}

void TfrmXmitLog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TfrmXmitLog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Qt sends this event when the window loses activation as well, so the second test picks out the
  // gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

// FormCloseQuery: not while a report is shown.
void TfrmXmitLog::done(int result) {
  // Accepting and rejecting a dialog both end here, so this one check covers Select, Close and
  // Escape.
  if (!controller_->CanClose()) return;
  QDialog::done(result);
}

void TfrmXmitLog::closeEvent(QCloseEvent* event) {
  // Covers closing from the title bar; ignoring the event keeps the window open.
  if (!controller_->CanClose()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfrmXmitLog::BtnViewDetailsClick(bool errors) {
  // The buttons are set again once the report call returns, since what is allowed may have changed
  // meanwhile.
  controller_->ViewReport(errors);
  UpdateLogButtons();
}

void TfrmXmitLog::BtnDeleteClick() {
  controller_->Delete();
  // The click moved the focus to the button; giving it back lets the user go on in the list by
  // keyboard.
  DynaGrid->setFocus();
}

void TfrmXmitLog::BtnReactivateClick() {
  controller_->Reactivate();
  DynaGrid->setFocus();
}

void TfrmXmitLog::DynaGridDblClick() {
  // The controller decides what Enter or a double-click means. Only a true answer closes the
  // dialog as accepted, the result that the picking calls wait for.
  if (controller_->GridEnter()) accept();
}

// DynaGridKeyPress: Enter as a double-click; the moving keys as every list's.
bool TfrmXmitLog::KeyDown(QKeyEvent& e) {
  reference::lookups::ListGridKeys keys;
  keys.Grid = DynaGrid;
  keys.Enter = [this] { DynaGridDblClick(); };
  return reference::lookups::ListGridKeyDown(keys, e);
}

}  // namespace prepare::log
