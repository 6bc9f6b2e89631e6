/*
 * Shows one dataset as a read-only table and builds the small widgets the dialogs share. Cell
 * values run from the dataset through TCBGridModel to the proxy, which puts in titles and computed
 * texts, and on to the view. Bind sets up that chain and Sync reads it again after the dataset has
 * changed. Selecting a row moves the dataset the other way, and syncing_ keeps the two directions
 * from feeding each other.
 */
#include "reference/codes/assignments/forms/data_grid.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QPushButton>

#include "dbaccess/datasets/cb_dataset.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/upper_case.h"
#include "platform/qttext/qttext.h"
#include "platform/qtgui/text_room.h"

namespace reference::codes::assignments {

class DataGrid::Proxy : public QIdentityProxyModel {
 public:
  explicit Proxy(QObject* parent) : QIdentityProxyModel(parent) {}
  std::vector<GridColumnSpec> columns;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < static_cast<int>(columns.size()))
      return platform::fromAnsi(columns[static_cast<std::size_t>(section)].Label);
    return QIdentityProxyModel::headerData(section, orientation, role);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    const QVariant value = QIdentityProxyModel::data(index, role);
    // Only the display text is replaced. Other roles, and columns past the end of the spec list,
    // keep what the source model gives.
    if (role != Qt::DisplayRole || index.column() >= static_cast<int>(columns.size())) return value;
    const GridColumnSpec& c = columns[static_cast<std::size_t>(index.column())];
    if (!c.Display) return value;
    std::string shown;
    // If guarded returns without Display having finished, shown is still empty and the cell is
    // blank.
    platform::guarded([&] { shown = c.Display(platform::toAnsi(value.toString())); });
    return platform::fromAnsi(shown);
  }
};

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
  // one of them unasked.
  b->setAutoDefault(false);
  return b;
}

QComboBox* NamedCombo(QWidget* parent, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QLineEdit* UpperCaseEdit(QWidget* parent, const char* name, int maxLength) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaxLength(maxLength);
  platform::makeUpperCase(edit);
  return edit;
}

// The row comes back without a parent, so the caller must add it to a layout; the buttons already
// belong to dialog. A null audit means no such button.
QHBoxLayout* DialogButtons(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel, QPushButton** audit) {
  auto* row = new QHBoxLayout;
  if (audit) {
    *audit = MakeButton(dialog, "BtnAudit", "Audit");
    row->addWidget(*audit);
  }
  row->addStretch();
  ok = MakeButton(dialog, "BtnOK", "OK");
  ok->setDefault(true);
  cancel = MakeButton(dialog, "BtnCancel", "Cancel");
  row->addWidget(ok);
  row->addWidget(cancel);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return row;
}

DataGrid::DataGrid(QWidget* parent, const std::string& name) : QTableView(parent) {
  setObjectName(platform::fromAnsi(name));
  proxy_ = new Proxy(this);
  setModel(proxy_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setSectionsMovable(false);  // column moving off
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setStretchLastSection(true);
  // Connected once: Bind swaps the proxy's source but never the view's model, so this selection
  // model stays in use. A mark of 0 or less leaves the dataset where it is.
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          platform::guardedSlot([this](const QModelIndex& current, const QModelIndex&) {
            if (syncing_ || !model_ || current.row() < 0) return;
            const std::int32_t mark = model_->BookmarkOf(current.row());
            if (mark > 0 && set_) set_->GoToRecNo(mark);
          }));
  connect(this, &QTableView::doubleClicked, this, platform::guardedAction([this] {
            if (OnActivate) OnActivate();
          }));
}

DataGrid::~DataGrid() {
  // model_ dies before the proxy, which is a child object deleted by the base class, so the proxy
  // must let go of it first.
  proxy_->setSourceModel(nullptr);
  model_.reset();
}

void DataGrid::Bind(dbaccess::TCBDataSet* set, std::vector<GridColumnSpec> columns) {
  set_ = set;
  proxy_->setSourceModel(nullptr);
  model_.reset();
  proxy_->columns = std::move(columns);
  if (!set) return;
  model_ = std::make_unique<dbaccess::gridmodel::TCBGridModel>(set);
  std::vector<std::string> fields;
  for (const GridColumnSpec& c : proxy_->columns) fields.push_back(c.Field);
  model_->SetColumns(fields);
  proxy_->setSourceModel(model_.get());
  const int charWidth = fontMetrics().averageCharWidth();
  // The last column is left out because it stretches. With an average character of 7 pixels, a
  // DisplayWidth of 10 gives 7 * 10 + 12 = 82. Writing i + 1 keeps an empty list from wrapping
  // below zero.
  for (std::size_t i = 0; i + 1 < proxy_->columns.size(); ++i)
    setColumnWidth(static_cast<int>(i), charWidth * proxy_->columns[i].DisplayWidth + 12);
  platform::KeepColumnsFitted(this);
}

void DataGrid::Sync() {
  if (!model_) return;
  syncing_ = true;
  model_->Reset();
  // A closed file gives -1, and then no row is selected.
  const int row = set_ && set_->IsFileOpen() ? model_->RowOfCurrent() : -1;
  if (row >= 0) {
    setCurrentIndex(proxy_->index(row, 0));
    scrollTo(proxy_->index(row, 0));
  }
  syncing_ = false;
}

int DataGrid::RowCount() const { return proxy_->rowCount(); }

int DataGrid::VisibleRowCount() const {
  const int top = rowAt(0);
  if (top < 0) return 0;
  const int bottom = rowAt(viewport()->height() - 1);
  // No row at the lower edge means the rows end above it, so the last one counts instead: 5 rows
  // from top 0 give 4 - 0 + 1 = 5.
  return (bottom < 0 ? proxy_->rowCount() - 1 : bottom) - top + 1;
}

int DataGrid::VisibleIndexOfCurrent() const {
  const int top = rowAt(0), row = currentIndex().row();
  // With top 10 and 15 rows showing, row 12 gives 2, while row 25 gives 15 and so counts as off
  // screen. No current row is -1 and fails too.
  if (top < 0 || row < top || row - top >= VisibleRowCount()) return -1;
  return row - top;
}

// The bounds are checked for a single step, so by must be 1 or -1. Going down first fetches rows
// the lazy model has not loaded yet, and from no current row it lands on row 0.
bool DataGrid::MoveRow(int by) {
  const int row = currentIndex().row();
  if (by > 0) {
    while (row + 1 >= proxy_->rowCount() && proxy_->canFetchMore({})) proxy_->fetchMore({});
    if (row + 1 >= proxy_->rowCount()) return false;
  } else if (row <= 0) {
    return false;
  }
  setCurrentIndex(proxy_->index(row + by, 0));
  return true;
}

}  // namespace reference::codes::assignments
