/*
 * Shows a provider list in a modal grid and returns the value of the chosen row. Pick passes the
 * options to the ProviderList, opens it, runs the dialog and reads the result before the dataset
 * closes. The grid reads the dataset through TCBGridModel and, on top of it, TextProxy; a row
 * change in the grid moves the dataset cursor, from which the result is taken. While syncing_ is
 * set, changes the code makes to the combo box or grid do not act back on the dataset.
 */
#include "reference/parties/providers/provider_select.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/gui/form_controls.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "platform/qtgui/text_room.h"
#include "reference/parties/providers/provider_forms.h"
#include "reference/parties/providers/provider_dialog_exec.h"

namespace reference::parties::providers {

namespace {

// A Width of 0 marks a column that is loaded but hidden. P_IDTP is one: the NPI text needs its
// value.
struct Column {
  const char* Field;
  const char* Title;
  int Width;  // characters
};

const std::vector<Column>& ColumnsUB92() {
  static const std::vector<Column> c = {{"P_ID_LOB", "LOB", 5},           {"P_NAME", "Provider Name", 30},
                                        {"P_ID", "Provider ID", 15},       {"P_ID_PAYER", "Payer ID", 10},
                                        {"P_NPI", "Provider NPI", 11},     {"P_TAG", "Tag", 5},
                                        {"P_TAXONMY", "Taxonomy", 11},     {"P_FEDTAXID", "Fed Tax ID", 12},
                                        {"P_IDTP", "", 0}};
  return c;
}

const std::vector<Column>& Columns1500() {
  static const std::vector<Column> c = {
      {"P_ID_LOB", "LOB", 5},         {"P_TYPE", "Type", 6},      {"P_G_LNAME", "Provider/Group Name", 30},
      {"P_ID", "Provider ID", 15},    {"P_ID_PAYER", "Payer ID", 10}, {"P_NPI", "Provider NPI", 11},
      {"P_GRPNUM", "Group Label", 15}, {"P_TAG", "Tag", 5},        {"P_TAXONMY", "Taxonomy", 11},
      {"P_FEDTAXID", "Fed Tax ID", 12}, {"P_UPIN", "UPIN", 12},    {"P_IDTP", "", 0}};
  return c;
}

// Compares as std::string, since comparing the two pointers would compare addresses. A field not
// in the table gives -1.
int ColumnOf(const std::vector<Column>& columns, const char* field) {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (std::string(columns[i].Field) == field) return static_cast<int>(i);
  return -1;
}

}  // namespace

// The titles, and the display texts of the Type and NPI columns.
class TfrmProviderSelect::TextProxy : public QIdentityProxyModel {
 public:
  TextProxy(const std::vector<Column>& columns, QObject* parent) : QIdentityProxyModel(parent), columns_(columns) {}
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < static_cast<int>(columns_.size()))
      return QString::fromLatin1(columns_[static_cast<std::size_t>(section)].Title);
    return QIdentityProxyModel::headerData(section, o, role);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return QIdentityProxyModel::data(index, role);
    const std::string field = columns_[static_cast<std::size_t>(index.column())].Field;
    // Reads the neighbour cells through the base class, because this class's own data() would
    // return texts already converted.
    auto text = [&](const char* name) {
      const int c = ColumnOf(columns_, name);
      return platform::toAnsi(QIdentityProxyModel::data(index.sibling(index.row(), c), role).toString());
    };
    if (field == "P_TYPE") return platform::fromAnsi(ProviderTypeText(text("P_TYPE")));
    if (field == "P_NPI") return platform::fromAnsi(ProviderNpiText(text("P_NPI"), text("P_IDTP"), text("P_ID")));
    return QIdentityProxyModel::data(index, role);
  }

 private:
  // A reference is enough: both column tables are function statics and outlive the dialogs.
  const std::vector<Column>& columns_;
};

TfrmProviderSelect::TfrmProviderSelect(bool professional, QWidget* parent) : QDialog(parent), list_(professional) {
  setObjectName(QStringLiteral("frmProviderSelect"));
  setWindowTitle(QStringLiteral("Provider Selection"));
  auto* layout = new QVBoxLayout(this);
  ProviderSelectionGrid = new QTableView(this);
  ProviderSelectionGrid->setObjectName(QStringLiteral("ProviderSelectionGrid"));
  ProviderSelectionGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  ProviderSelectionGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  ProviderSelectionGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ProviderSelectionGrid->verticalHeader()->hide();
  ProviderSelectionGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  layout->addWidget(ProviderSelectionGrid, 1);
  auto* bottom = new QHBoxLayout;
  PanelSortType = new QWidget(this);
  PanelSortType->setObjectName(QStringLiteral("PanelSortType"));
  auto* sort = new QHBoxLayout(PanelSortType);
  sort->setContentsMargins(0, 0, 0, 0);
  sort->addWidget(new QLabel(QStringLiteral("Sort By:"), PanelSortType));
  cbSortType = new QComboBox(PanelSortType);
  cbSortType->setObjectName(QStringLiteral("cbSortType"));
  cbSortType->addItems({QStringLiteral("Provider Name"), QStringLiteral("Provider ID")});
  sort->addWidget(cbSortType);
  PanelNewBtn = new QWidget(this);
  PanelNewBtn->setObjectName(QStringLiteral("PanelNewBtn"));
  auto* newRow = new QHBoxLayout(PanelNewBtn);
  newRow->setContentsMargins(0, 0, 0, 0);
  newRow->addWidget(BtnNew = NamedButton(PanelNewBtn, "BtnNew", "&New"));
  bottom->addWidget(PanelSortType);
  bottom->addStretch();
  bottom->addWidget(PanelNewBtn);
  bottom->addWidget(BtnSelect = NamedButton(this, "BtnSelect", "&Select"));
  bottom->addWidget(BtnCancel = NamedButton(this, "BtnCancel", "Cancel"));
  BtnSelect->setDefault(true);
  layout->addLayout(bottom);
  setMinimumSize(400, 220);
  core::gui::ScaleFormConstraints(this);
  platform::KeepTextsWhole(this);
  resize(760, 360);

  const auto& columns = professional ? Columns1500() : ColumnsUB92();
  proxy_ = new TextProxy(columns, this);
  // The proxy has no source model until the first Reload, so the grid can be set up before the
  // dataset is open.
  ProviderSelectionGrid->setModel(proxy_);
  connect(BtnSelect, &QPushButton::clicked, this, platform::guardedAction([this] { BtnSelectClick(); }));
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnNew, &QPushButton::clicked, this, platform::guardedAction([this] { BtnNewClick(); }));
  connect(cbSortType, qOverload<int>(&QComboBox::currentIndexChanged), this,
          platform::guardedSlot([this](int index) {
            if (!syncing_) cbSortTypeChange(index);
          }));
  // A double click acts as Select, and does nothing in review mode, where that button is hidden.
  connect(ProviderSelectionGrid, &QTableView::doubleClicked, this, platform::guardedAction([this] {
            if (BtnSelect->isVisible() && BtnSelect->isEnabled()) BtnSelectClick();
          }));
}

// Takes the chain apart from the top: the grid lets go of the proxy, the proxy goes before its
// source model, and the model before list_, which owns the dataset. Left to its parent, the proxy
// would outlive both model_ and list_, as Qt deletes children only in the base destructor.
TfrmProviderSelect::~TfrmProviderSelect() {
  ProviderSelectionGrid->setModel(nullptr);
  delete proxy_;
  model_.reset();
}

void TfrmProviderSelect::SetReviewMode() {
  BtnSelect->hide();
  BtnCancel->setText(QStringLiteral("&Close"));
  setWindowTitle(QStringLiteral("Provider/Group Review"));
}

// The first call builds the model and later ones reset it; both then move the grid to the row
// where the dataset stands. The list must be open by then.
void TfrmProviderSelect::Reload() {
  syncing_ = true;
  if (!model_) {
    const auto& columns = list_.Professional() ? Columns1500() : ColumnsUB92();
    model_ = std::make_unique<dbaccess::gridmodel::TCBGridModel>(&list_.DataSet());
    std::vector<std::string> fields;
    for (const Column& c : columns) fields.push_back(c.Field);
    // The model's columns must keep the order of the column table, because TextProxy looks up
    // titles and fields by column number.
    model_->SetColumns(fields);
    proxy_->setSourceModel(model_.get());
    const int ch = ProviderSelectionGrid->fontMetrics().averageCharWidth();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // At an average character width of 7 pixels, a 30-character column becomes 7 * 30 + 8 = 218
      // pixels wide.
      ProviderSelectionGrid->setColumnWidth(static_cast<int>(i), ch * columns[i].Width + 8);
      ProviderSelectionGrid->setColumnHidden(static_cast<int>(i), columns[i].Width == 0);
    }
    platform::KeepColumnsFitted(ProviderSelectionGrid);
    // Connected in the first-call branch so that there is one connection; repeating it at each
    // Reload would move the dataset several times per row change.
    connect(ProviderSelectionGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            platform::guardedSlot([this](const QModelIndex& current, const QModelIndex&) {
              if (syncing_ || current.row() < 0 || !model_) return;
              // The proxy keeps the row numbers of its source, so the grid's row can be passed to
              // the model unmapped.
              const std::int32_t mark = model_->BookmarkOf(current.row());
              if (mark > 0) list_.DataSet().GoToRecNo(mark);
            }));
  } else {
    model_->Reset();
  }
  const int row = model_->RowOfCurrent();
  if (row >= 0) {
    ProviderSelectionGrid->setCurrentIndex(proxy_->index(row, 0));
    ProviderSelectionGrid->scrollTo(proxy_->index(row, 0));
  }
  syncing_ = false;
}

void TfrmProviderSelect::OpenList() {
  // Without the flag, setting the combo box could start a sort change and a Reload before the list
  // is open.
  syncing_ = true;
  cbSortType->setCurrentIndex(list_.SortIndex);
  syncing_ = false;
  list_.Open();
  Reload();
}

// ChangeSort puts the dataset on the first row of the new order, and Reload carries that position
// to the grid. The focus moves only once the dialog has been shown.
void TfrmProviderSelect::cbSortTypeChange(int index) {
  list_.ChangeSort(index);
  Reload();
  if (activated_) ProviderSelectionGrid->setFocus();
}

// On an empty list or an invalid row the dialog stays open after the warning.
void TfrmProviderSelect::BtnSelectClick() {
  if (list_.OnValidRow()) {
    accept();
    return;
  }
  platform::currentInteraction().message("Please select a provider or cancel the selection process.",
                                         platform::MessageKind::warning);
}

void TfrmProviderSelect::BtnNewClick() {
  // A second call arriving while the message is still up returns at once.
  if (newBusy_) return;
  newBusy_ = true;
  platform::currentInteraction().message("Function not available.", platform::MessageKind::information);
  newBusy_ = false;
  ProviderSelectionGrid->setFocus();
}

void TfrmProviderSelect::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Later show events leave the focus where the user put it.
  if (activated_) return;
  activated_ = true;
  ProviderSelectionGrid->setFocus();
}

namespace {

// Serves both lists: the type of the options selects the SetOptions overload.
template <class Options>
ProviderPickResult Pick(bool professional, const Options& options, bool review) {
  TfrmProviderSelect dialog(professional);
  ProviderList& list = dialog.List();
  // Declared after the dialog, so it is destroyed first and closes the dataset while the dialog
  // still exists, on an exception too. It swallows errors from Close because one leaving a
  // destructor would end the program.
  struct Closer {
    ProviderList& l;
    ~Closer() {
      try {
        l.Close();
      } catch (...) {
      }
    }
  } closer{list};
  list.SetOptions(options);
  if (professional) dialog.setWindowTitle(QStringLiteral("Provider/Group Selection"));
  // Must follow the title set above, since review mode puts its own title in its place.
  if (review) dialog.SetReviewMode();
  dialog.PanelNewBtn->setVisible(options.AllowMaintenance);
  dialog.PanelSortType->setVisible(options.ShowSortPanel);
  dialog.OpenList();
  const ProviderPickResult preset = list.Preset();
  // The row is checked again because the dialog can be accepted by other means than
  // BtnSelectClick, and Result needs a row to read.
  if (ExecProviderDialog(dialog) != QDialog::Accepted || review || !list.OnValidRow()) return preset;
  // The value is built before the closer runs, so the dataset is still open here.
  return list.Result();
}

}  // namespace

ProviderPickResult PickProviderUB92(const TProviderSelectionOptions& options) { return Pick(false, options, false); }

ProviderPickResult PickProvider1500(const TProvider1500SelectionOptions& options) {
  // Without SelectMode the list opens in review mode and returns the preset.
  return Pick(true, options, !options.SelectMode);
}

}  // namespace reference::parties::providers
