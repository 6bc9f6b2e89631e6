/*
 * Holds the common log dialog and its acknowledgment (997/824) and claim status (277) forms. A
 * controller owns each work table; ShowTable puts a grid model over it, and LogColumnsModel turns
 * that model's fields into titled, formatted columns. A row chosen in the grid moves the table's
 * current record, and RowsChanged goes the other way, setting the grid to the table's record. The
 * syncing_ flag keeps these two directions from triggering each other. Derived forms must detach
 * their table before their controller is destroyed, and the controller also decides whether the
 * dialog may close.
 */
#include "responses/logs/qt/response_log_windows.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "core/access_lock.h"
#include "core/core_state.h"
#include "core/gui/form_controls.h"
#include "core/gui/preview_geometry.h"
#include "core/gui/printer_selection.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/text_room.h"
#include "platform/qttext/qttext.h"
#include "reference/lookups/list_grid_keys.h"
#include "responses/logs/qt/response_report_forms.h"
#include "responses/reports/qt/response_post_report.h"

namespace responses::logs::qt {

// A static list, because ShowTable and the proxy keep a pointer to it rather than a copy. The same
// holds for the other column lists.
const std::vector<LogColumn>& Ack997Columns() {
  static const std::vector<LogColumn> c = {
      {"A_DATE", "Date", 11},          {"A_TIME", "Time", 6},          {"A_SERIAL", "Serial No", 8},
      {"A_GRPSTAT", "Status", 6, true}, {"A_SUBMIT", "Sender", 12},      {"A_RECEIVE", "Receiver", 12},
      {"A_TSCTRL", "Trans Set #", 10},  {"A_SETINC", "Included", 8},     {"A_SETREC", "Received", 8},
      {"A_SETACC", "Accepted", 8},      {"A_FILE", "Archive File", 16}, {"A_DUMMY", "", 200}};
  return c;
}

const std::vector<LogColumn>& Ack824Columns() {
  static const std::vector<LogColumn> c = {
      {"A_DATE", "Date", 11},          {"A_TIME", "Time", 6},           {"A_SERIAL", "Serial No", 8},
      {"A_ACTION", "Action", 6, true}, {"A_AAC", "Ack Cd", 7, true},     {"A_SUBMIT", "Sender", 12},
      {"A_RECEIVE", "Receiver", 12},   {"A_OTICNT", "# Ack", 6},         {"A_GRCTRL", "Group Ctrl #", 10},
      {"A_TSCTRL", "Trans Set #", 10}, {"A_FILE", "Archive File", 16}, {"A_DUMMY", "", 200}};
  return c;
}

const std::vector<LogColumn>& Status277Columns() {
  static const std::vector<LogColumn> c = {
      {"A_DATE", "Date", 11},           {"A_TIME", "Time", 6},           {"A_SUBMIT", "Sender", 14},
      {"A_RECEIVE", "Receiver", 14},    {"A_RSPCNT", "# Resp", 6, true}, {"A_ACKCNT", "# Ack", 6, true},
      {"A_ISACTRL", "ISA Ctl. #", 10},  {"A_GSCTRL", "Group Ctl #", 10}, {"A_STCTRL", "Trans Set #", 10},
      {"POSTED", "Posted?", 6, true},   {"A_FILE", "Archive File", 16}, {"A_DUMMY", "", 200}};
  return c;
}

namespace {

// Columns with no field in the work table. ShowTable leaves them out of the source model, and
// LogColumnsModel::data makes up their text.
bool Calculated(const char* field) {
  return std::string_view(field) == "A_DUMMY" || std::string_view(field) == "POSTED";
}

// Gives the position of a field in the source model, or -1 when it is not there.
int Find(const std::vector<std::string>& fields, const char* name) {
  const auto at = std::find(fields.begin(), fields.end(), name);
  return at == fields.end() ? -1 : static_cast<int>(at - fields.begin());
}

}  // namespace

// The grid's columns over the model's fields: titles, the date and time
// texts, the blank filler and the posted mark.
class LogColumnsModel : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // Null until the first ShowTable; the model then reports no columns. The list is not owned.
  const std::vector<LogColumn>* columns = nullptr;
  // Must be in the order given to the source model's SetColumns, since Cell uses a position in
  // this list as the source column.
  std::vector<std::string> fields;  // of the source model
  // Gets the archive file name and the response count of a row. When it is empty, the POSTED
  // column stays blank.
  std::function<std::string(const std::string&, std::int32_t)> posted;

  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() || !columns ? 0 : static_cast<int>(columns->size());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || !columns || section < 0 || section >= static_cast<int>(columns->size()))
      return QIdentityProxyModel::headerData(section, orientation, role);
    const LogColumn& c = (*columns)[section];
    if (role == Qt::DisplayRole) return QString::fromLatin1(c.title);
    if (role == Qt::TextAlignmentRole)
      return QVariant::fromValue((c.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
  }
  // Built here rather than through the source, which has fewer columns. The 277 log has 12 columns
  // over 10 source fields, so the last two would have no source index.
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override {
    if (parent.isValid() || row < 0 || column < 0 || column >= columnCount() || row >= rowCount()) return {};
    return createIndex(row, column);
  }
  // Only the row carries over; the column is pinned to 0 because positions differ between the two
  // models. In the 277 log A_FILE is column 10 here but field 9 in the source, as POSTED stands
  // before it. Cell finds the true source column by name.
  QModelIndex mapToSource(const QModelIndex& proxy) const override {
    if (!proxy.isValid() || !sourceModel()) return {};
    return sourceModel()->index(proxy.row(), 0);
  }
  QModelIndex mapFromSource(const QModelIndex& source) const override {
    return source.isValid() ? createIndex(source.row(), 0) : QModelIndex();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || !columns || index.column() >= static_cast<int>(columns->size())) return {};
    const LogColumn& c = (*columns)[index.column()];
    if (role == Qt::TextAlignmentRole)
      return QVariant::fromValue((c.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    // Roles other than alignment and display text get nothing, so the source model's own fonts,
    // colours or edit values do not reach the grid.
    if (role != Qt::DisplayRole) return {};
    const std::string field = c.field;
    if (field == "A_DUMMY") return QString();
    if (field == "POSTED") {
      if (!posted) return QString();
      // The count is parsed from the cell's text: "12" gives 12, and a blank cell gives 0.
      return platform::fromAnsi(posted(Cell(index.row(), "A_FILE"), std::atoi(Cell(index.row(), "A_RSPCNT").c_str())));
    }
    const std::string text = Cell(index.row(), c.field);
    if (field == "A_DATE") return platform::fromAnsi(LogDateText(text));
    if (field == "A_TIME") return platform::fromAnsi(LogTimeText(text));
    return platform::fromAnsi(text);
  }

 private:
  std::string Cell(int row, const char* field) const {
    const int at = Find(fields, field);
    // A field that the current column list does not hold reads as empty text instead of asking the
    // source for column -1.
    if (at < 0) return "";
    return platform::toAnsi(sourceModel()->data(sourceModel()->index(row, at)).toString());
  }
};

TfrmResponseLog::TfrmResponseLog(QWidget* parent) : QDialog(parent) {
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  proxy_ = new LogColumnsModel(this);
  DynaGrid = new QTableView(this);
  DynaGrid->setObjectName(QStringLiteral("DynaGrid"));
  DynaGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DynaGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  DynaGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DynaGrid->setTabKeyNavigation(false);
  DynaGrid->setWordWrap(true);
  DynaGrid->verticalHeader()->hide();
  // Row height follows the font: a font 15 pixels high gives 15 * 12 / 10 + 4 = 22 pixels.
  DynaGrid->verticalHeader()->setDefaultSectionSize(DynaGrid->fontMetrics().height() * 12 / 10 + 4);
  DynaGrid->horizontalHeader()->setSectionsClickable(false);
  DynaGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  DynaGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  DynaGrid->setModel(proxy_);
  // The proxy stays the grid's model, so its selection model lives as long.
  connect(DynaGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          platform::guardedSlot([this](const QModelIndex& current, const QModelIndex&) { RowChosen(current.row()); }));
  // A double click and the Enter handler set below lead to the same GridEnter, which each form
  // passes to its controller.
  connect(DynaGrid, &QTableView::doubleClicked, this, platform::guardedAction([this] { GridEnter(); }));
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  connect(DynaGrid, &QWidget::customContextMenuRequested, this, platform::guardedSlot([this](const QPoint& at) {
            PopupMenu->popup(DynaGrid->viewport()->mapToGlobal(at));
          }));
  BtnClose = Button("BtnClose", "&Close");
  // reject ends in done, so the Close button is also refused while CanClose says no.
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  events_ = new platform::FormEvents(this);
  events_->setKeyPreview(true);
  events_->setOnKeyDown([this](QKeyEvent& e) {
    reference::lookups::ListGridKeys keys;
    keys.Grid = DynaGrid;
    keys.Enter = [this] { GridEnter(); };
    return reference::lookups::ListGridKeyDown(keys, e);
  });
  setSizeGripEnabled(true);
}

// The grid and the proxy are child objects, deleted only by the QWidget base after this class's
// members are gone. Cutting both links here keeps them from reaching a destroyed model_ in
// between.
TfrmResponseLog::~TfrmResponseLog() {
  DynaGrid->setModel(nullptr);
  proxy_->setSourceModel(nullptr);
}

QPushButton* TfrmResponseLog::Button(const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), this);
  b->setObjectName(QString::fromLatin1(name));
  // Push buttons in a QDialog are auto-default otherwise, and Enter would press one of them
  // instead of acting on the grid row.
  b->setAutoDefault(false);
  return b;
}

QAction* TfrmResponseLog::MenuItem(const char* name, const char* caption) {
  QAction* a = PopupMenu->addAction(QString::fromLatin1(caption));
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

void TfrmResponseLog::FocusGrid() { DynaGrid->setFocus(); }

// Gives a button and its menu item the same guarded slot, so both ways of starting a command
// behave alike.
void TfrmResponseLog::ConnectCommand(QPushButton* button, QAction* item, const std::function<void()>& run) {
  const auto slot = platform::guardedAction(run);
  connect(button, &QPushButton::clicked, this, slot);
  connect(item, &QAction::triggered, this, slot);
}

// Installs the dialog's only layout, so it is to be called once per form, after its buttons exist.
// The grid takes the spare height, the buttons stand at the left in the order given, and Close
// stands at the right. A null above means no panel over the grid.
void TfrmResponseLog::LayOut(const std::vector<QPushButton*>& buttons, QWidget* above) {
  auto* layout = new QVBoxLayout(this);
  if (above) layout->addWidget(above);
  layout->addWidget(DynaGrid, 1);
  auto* row = new QHBoxLayout;
  for (QPushButton* b : buttons) row->addWidget(b);
  row->addStretch();
  row->addWidget(BtnClose);
  layout->addLayout(row);
}

// Points the grid at another table, or at none when table is null. It can be called again at any
// time, as the 997/824 switch does. The table and the column list are only referenced, so both
// must outlive their use here.
void TfrmResponseLog::ShowTable(LogWorkTable* table, const std::vector<LogColumn>& columns) {
  syncing_ = true;
  // The proxy lets go of the old model before that model is destroyed on the next line.
  proxy_->setSourceModel(nullptr);
  model_.reset();
  table_ = table;
  columns_ = &columns;
  proxy_->columns = &columns;
  // Copied at this moment, so a form must set postedText before it calls ShowTable; a later change
  // would not reach the grid.
  proxy_->posted = postedText;
  proxy_->fields.clear();
  // Collects the stored fields in display order. The same list goes to SetColumns below, which
  // keeps the positions used by Cell valid.
  for (const LogColumn& c : columns)
    if (!Calculated(c.field)) proxy_->fields.emplace_back(c.field);
  // With no table, or one not yet open, the proxy keeps no source: the headers show, but there are
  // no rows.
  if (table && table->IsOpen()) {
    model_ = std::make_unique<dbaccess::gridmodel::TCBGridModel>(&table->Set());
    model_->SetColumns(proxy_->fields);
    model_->Reset();
    proxy_->setSourceModel(model_.get());
  }
  const QFontMetrics m = DynaGrid->fontMetrics();
  // Each column is as wide as its count of zeros or its title plus 24 pixels, whichever is larger.
  // A width of 6 under the title "# Resp" is therefore usually decided by the title. The blank
  // filler, 200 zeros wide, fills the grid to the right.
  for (int c = 0; c < static_cast<int>(columns.size()); ++c)
    DynaGrid->setColumnWidth(
        c, std::max(m.horizontalAdvance(QString(columns[c].width, QLatin1Char('0'))),
                    DynaGrid->horizontalHeader()->fontMetrics().horizontalAdvance(QString::fromLatin1(columns[c].title)) + 24));
  syncing_ = false;
}

// Called by the controller as its view after the work table's rows were replaced. Without a grid
// model only the buttons need to follow.
void TfrmResponseLog::RowsChanged() {
  if (!model_) {
    UpdateButtons();
    return;
  }
  // Re-attaching the source resets the grid and clears its current row, and setCurrentIndex then
  // raises a row change. With the flag set, RowChosen ignores both, so the table's current record
  // is not moved by the repaint.
  syncing_ = true;
  model_->Reset();
  // Detaching and attaching again makes the proxy signal a full reset, so the view drops its old
  // indexes and asks for the rows anew.
  proxy_->setSourceModel(nullptr);
  proxy_->setSourceModel(model_.get());
  // Negative when the table has no record to point at; the grid is then left without a current
  // row.
  const int row = model_->RowOfCurrent();
  if (row >= 0) {
    DynaGrid->setCurrentIndex(proxy_->index(row, 0));
    DynaGrid->scrollTo(proxy_->index(row, 0));
  }
  syncing_ = false;
  // Needed because RowChosen, which normally updates the buttons, was held off above.
  UpdateButtons();
}

// DynaTableSourceDataChange: the buttons follow the current row.
void TfrmResponseLog::RowChosen(int row) {
  // The row is -1 when the grid has lost its current index. The table then stays on its record.
  if (syncing_ || row < 0 || !model_ || !table_) return;
  // Grid rows are not record numbers, so the row is translated first. Only a positive mark is used
  // to move the table; the commands then work on that record.
  const std::int32_t mark = model_->BookmarkOf(row);
  if (mark > 0) table_->Set().GoToRecNo(mark);
  UpdateButtons();
}

bool TfrmResponseLog::CheckDefaultPrinter() { return core::CheckDefaultPrinter(true); }
void TfrmResponseLog::RestorePreviewGeometry() { core::gui::RestorePreviewGeometry(0); }
void TfrmResponseLog::SavePreviewGeometry() { core::gui::SavePreviewGeometry(0); }
void TfrmResponseLog::ShowResponseReport(const ResponseReportRequest& request) { qt::ShowResponseReport(request); }

bool TfrmResponseLog::ShowPostReport(bool institutional, const std::string& archiveName, const std::string& date,
                                     const std::string& time, int mode) {
  // The mode travels through the view interface as a plain int and has to hold a PostReportMode
  // value.
  return reports::qt::PreviewClaimStatusPostReport(institutional, archiveName, date, time,
                                                   static_cast<reports::PostReportMode>(mode));
}

void TfrmResponseLog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // FormShow: the columns keep their order.
  DynaGrid->horizontalHeader()->setSectionsMovable(false);
  // The controller is activated only once the dialog is being shown. The grid gets the focus only
  // if Activate returns true.
  if (Base().Activate()) DynaGrid->setFocus();
}

// FormCloseQuery: not while a report is being built.
void TfrmResponseLog::done(int result) {
  // Accept, reject, Escape and the Close button all arrive here, so one check covers them.
  // Returning without QDialog::done leaves the dialog open.
  if (!Base().CanClose()) return;
  QDialog::done(result);
}

void TfrmResponseLog::closeEvent(QCloseEvent* event) {
  // The window's close box arrives here first. Ignoring the event keeps the window open.
  if (!Base().CanClose()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// ---------------------------------------------------------------------------

TfrmAnsi997Archive::TfrmAnsi997Archive(const LogServices& services, bool institutional, QWidget* parent)
    : TfrmResponseLog(parent) {
  setObjectName(QStringLiteral("frmAnsi997Archive"));
  setWindowTitle(QString::fromLatin1(institutional ? "Institutional " : "Professional ") +
                 QStringLiteral("Acknowledgment File Log"));
  setProperty("HelpContext", 69);
  ViewReport1 = MenuItem("ViewReport1", "View Acknowledgment Report");
  DeleteReport1 = MenuItem("DeleteReport1", "Delete Acknowledgment Report");
  RefreshLog1 = MenuItem("RefreshLog1", "Refresh Acknowledgment File Log");
  BtnViewReport = Button("BtnViewReport", "&View Report");
  BtnDelete = Button("BtnDelete", "&Delete");
  BtnRefresh = Button("BtnRefresh", "&Refresh");
  PanelSelection = new QWidget(this);
  PanelSelection->setObjectName(QStringLiteral("PanelSelection"));
  auto* panel = new QHBoxLayout(PanelSelection);
  panel->setContentsMargins(0, 0, 0, 0);
  LabelSelection = new QLabel(QStringLiteral("Select Report Type:"), PanelSelection);
  rbAckTypeAnsi997 = new QRadioButton(QStringLiteral("ANSI-997/999  (Basic Ack)"), PanelSelection);
  rbAckTypeAnsi997->setObjectName(QStringLiteral("rbAckTypeAnsi997"));
  rbAckTypeAnsi824 = new QRadioButton(QStringLiteral("ANSI-824  (Content Errors)"), PanelSelection);
  rbAckTypeAnsi824->setObjectName(QStringLiteral("rbAckTypeAnsi824"));
  panel->addWidget(LabelSelection);
  panel->addWidget(rbAckTypeAnsi997);
  panel->addWidget(rbAckTypeAnsi824);
  panel->addStretch();
  LayOut({BtnViewReport, BtnDelete, BtnRefresh}, PanelSelection);

  // controller_ is still empty at this point; the commands reach it through the member when they
  // run.
  ConnectLogCommands(controller_, BtnViewReport, ViewReport1, BtnDelete, DeleteReport1, BtnRefresh, RefreshLog1);

  // FormCreate.
  controller_ = std::make_unique<AckLogController>(services, institutional, *this);
  controller_->Create();
  (controller_->Ack997Enabled() ? rbAckTypeAnsi997 : rbAckTypeAnsi824)->setChecked(true);
  // The choice is made above even when the panel is hidden, since SelectReportTypeClick reads the
  // radio buttons in either case.
  PanelSelection->setVisible(controller_->PanelVisible());
  for (QRadioButton* rb : {rbAckTypeAnsi997, rbAckTypeAnsi824})
    connect(rb, &QRadioButton::toggled, this, platform::guardedSlot([this](bool on) {
              // Switching the type toggles both radio buttons, one off and one on. Only the one
              // turned on acts, so the table is changed once.
              if (on) SelectReportTypeClick();
            }));
  // The first choice was checked before the signals were connected, so the table has to be
  // selected by hand here.
  SelectReportTypeClick();
  setMinimumSize(434, 260);
  core::gui::ScaleFormConstraints(this);
  resize(std::max(minimumWidth(), 900), std::max(minimumHeight(), 380));
}

// Drops the grid model while the controller, which owns both tables, still exists. Either column
// list would do, as both are static.
TfrmAnsi997Archive::~TfrmAnsi997Archive() { ShowTable(nullptr, Ack997Columns()); }

void TfrmAnsi997Archive::SelectReportTypeClick() {
  const bool ansi997 = rbAckTypeAnsi997->isChecked();
  LogWorkTable& table = ansi997 ? controller_->Table997() : controller_->Table824();
  // The grid moves to the new table before the controller selects the type, so a RowsChanged
  // raised by that selection meets the matching model.
  ShowTable(&table, ansi997 ? Ack997Columns() : Ack824Columns());
  controller_->SelectReportType(ansi997);
}

void TfrmAnsi997Archive::UpdateButtons() {
  if (!controller_) return;
  const AckLogButtons b = controller_->Buttons();
  BtnViewReport->setEnabled(b.View);
  ViewReport1->setEnabled(b.View);
  BtnDelete->setEnabled(b.Delete);
  DeleteReport1->setEnabled(b.Delete);
}

// ---------------------------------------------------------------------------

TfrmAnsi277Archive::TfrmAnsi277Archive(const LogServices& services, bool institutional, QWidget* parent)
    : TfrmResponseLog(parent) {
  setObjectName(QStringLiteral("frmAnsi277Archive"));
  setProperty("HelpContext", 81);
  // Made earlier than in the other forms, because the title and the refresh item's text below are
  // asked from it.
  controller_ = std::make_unique<StatusLogController>(services, institutional, *this);
  // Only the full log names its claim type; a log of responses or of
  // acknowledgments alone is captioned without it.
  const bool claimStatus = controller_->ResponsesColumnVisible();
  const bool bothKinds = claimStatus && controller_->AcksColumnVisible();
  setWindowTitle(QString::fromLatin1(bothKinds ? (institutional ? "Institutional " : "Professional ") : "") +
                 platform::fromAnsi(controller_->Caption()));
  ViewResponseReport1 = MenuItem("ViewResponseReport1", "View Claim Status Response Report");
  PostReportAll1 = MenuItem("PostReportAll1", "View Claim Status Response Post Report (All Responses)");
  PostReportPosted1 = MenuItem("PostReportPosted1", "View Claim Status Response Post Report (Posted Responses Only)");
  PostReportSkipped1 =
      MenuItem("PostReportSkipped1", "View Claim Status Response Post Report (Skipped Responses Only)");
  DeleteEntry1 = MenuItem("DeleteEntry1", "Delete Selected Claim Status Response Entry");
  // The text is copied inside MenuItem, so the temporary string behind c_str() lives long enough.
  RefreshLog1 = MenuItem("RefreshLog1", controller_->RefreshItem().c_str());
  BtnViewResponseReport = Button("BtnViewResponseReport", "&View Response Report");
  BtnDelete = Button("BtnDelete", "&Delete");
  BtnRefresh = Button("BtnRefresh", "&Refresh");
  BtnPost = Button("BtnPost", "View &Post Report");
  LayOut({BtnViewResponseReport, BtnPost, BtnDelete, BtnRefresh});

  ConnectLogCommands(controller_, BtnViewResponseReport, ViewResponseReport1, BtnDelete, DeleteEntry1, BtnRefresh,
                     RefreshLog1);
  // Makes a separate slot for each choice. The choice is captured by value, since the slot runs
  // long after the constructor has returned.
  const auto post = [this](PostChoice choice) {
    return platform::guardedAction([this, choice] { controller_->Post(choice); });
  };
  connect(BtnPost, &QPushButton::clicked, this, post(PostChoice::button));
  connect(PostReportAll1, &QAction::triggered, this, post(PostChoice::all));
  connect(PostReportPosted1, &QAction::triggered, this, post(PostChoice::posted));
  connect(PostReportSkipped1, &QAction::triggered, this, post(PostChoice::skipped));

  // FormCreate.
  controller_->Create();
  // Has to stand before ShowTable, which hands a copy to the proxy. The grid then asks the
  // controller for the posted mark each time it draws such a cell.
  postedText = [this](const std::string& file, std::int32_t responses) {
    return controller_->PostedText(file, responses);
  };
  ShowTable(&controller_->Table(), Status277Columns());
  // Looks a column up by its field name, so the hiding still works when the column list is
  // reordered. It hides the grid section only; the field stays in the model, and the posted mark
  // can still read A_RSPCNT.
  const auto hide = [this](const char* field, bool hidden) {
    const auto& columns = Status277Columns();
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
      if (std::string_view(columns[c].field) == field) DynaGrid->setColumnHidden(c, hidden);
  };
  hide("A_RSPCNT", !claimStatus);
  // The posted mark concerns responses, so it comes and goes with the response count column.
  hide("POSTED", !claimStatus);
  hide("A_ACKCNT", !controller_->AcksColumnVisible());
  setMinimumSize(560, 260);
  core::gui::ScaleFormConstraints(this);
  resize(std::max(minimumWidth(), 980), std::max(minimumHeight(), 380));
  UpdateButtons();
}

// Takes the grid off the controller's table and releases the model before controller_ is
// destroyed.
TfrmAnsi277Archive::~TfrmAnsi277Archive() { ShowTable(nullptr, Status277Columns()); }

void TfrmAnsi277Archive::UpdateButtons() {
  if (!controller_) return;
  const StatusLogButtons b = controller_->Buttons();
  // Generic, because buttons and menu actions share no base class that has both setEnabled and
  // setText.
  const auto set = [](auto* w, bool enabled, const std::string& text) {
    w->setEnabled(enabled);
    w->setText(platform::fromAnsi(text));
  };
  set(BtnViewResponseReport, b.View, b.ViewCaption);
  set(ViewResponseReport1, b.View, b.ViewItem);
  set(BtnDelete, b.Delete, "&Delete");
  set(DeleteEntry1, b.Delete, b.DeleteItem);
  set(BtnPost, b.Post, b.PostCaption);
  set(PostReportAll1, b.PostItems, b.PostItem);
  // The two filtered reports keep their fixed captions; only their state and visibility follow the
  // controller.
  PostReportPosted1->setEnabled(b.PostItems);
  PostReportSkipped1->setEnabled(b.PostItems);
  PostReportPosted1->setVisible(b.FilteredItemsVisible);
  PostReportSkipped1->setVisible(b.FilteredItemsVisible);
}

// ---------------------------------------------------------------------------

std::function<void(TfrmResponseLog&)>& LogWindowShown() {
  // One function object for the whole program, returned by reference so that a caller can assign
  // to it. It starts empty.
  static std::function<void(TfrmResponseLog&)> shown;
  return shown;
}

// Runs the window until it is closed. If a LogWindowShown function is set, that is called instead
// of exec, and the window is then neither shown nor run from here.
void RunModal(TfrmResponseLog& window) {
  platform::WidenToShowColumns(window, *window.DynaGrid);
  if (LogWindowShown())
    LogWindowShown()(window);
  else
    window.exec();
}

void LoadUnderHourglass(const std::function<void()>& load) {
  // Lasts until load returns or throws, so the busy state cannot outlive the load.
  platform::BusyScope hourglass;
  load();
}

void ShowAnsi997AcknowledgmentLog(const LogServices& services, core::UserAccessControl& access, bool institutional) {
  ShowLogWindow<TfrmAnsi997Archive>(services, access, institutional, core::kAnsi997ArchiveLock, kAckArchiveLockedText);
}

void ShowClaimStatusResponseLog(const LogServices& services, core::UserAccessControl& access, bool institutional) {
  ShowLogWindow<TfrmAnsi277Archive>(services, access, institutional, core::kClaimStatusLock, kClaimStatusLockedText);
}

}  // namespace responses::logs::qt

namespace responses {

void ShowAnsi997AcknowledgmentLog(bool isInstitutional) {
  logs::qt::ShowAnsi997AcknowledgmentLog(logs::DefaultLogServices(), core::userAccess(), isInstitutional);
}

void ShowClaimStatusResponseLog(bool isInstitutional) {
  logs::qt::ShowClaimStatusResponseLog(logs::DefaultLogServices(), core::userAccess(), isInstitutional);
}

}  // namespace responses
