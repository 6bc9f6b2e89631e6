/*
 * Shows the COMM rows of one claim type and passes each user action to the CommListController.
 * After a change the controller calls OnViewChanged, and the window resets its model, puts the
 * selection back on the current record and refreshes the buttons. In the other direction, a row
 * picked in the grid moves the controller's data set. syncing_ is set while code, not the user,
 * changes the radio buttons or the selection, so that their signals are not taken for user
 * choices. Execute runs the record dialog on a request and reports whether it was accepted.
 */
#include "prepare/datacomm/qt/comm_list_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/gui/form_controls.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "prepare/datacomm/qt/comm_up_dialog.h"
#include "reference/lookups/list_grid_keys.h"

namespace prepare::datacomm {

namespace {

// LOB and payer read "<< ALL >>" when blank.
class CommColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const char* const kLabels[] = {"LOB", "Payer ID", "Description"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 3)
      return QString::fromLatin1(kLabels[section]);
    return QIdentityProxyModel::headerData(section, orientation, role);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // Only the display text of columns 0 and 1 is replaced: a payer of nine blanks trims to
    // nothing and reads "<< ALL >>", while a blank description stays blank. The stored field is
    // not touched.
    QVariant value = QIdentityProxyModel::data(index, role);
    if (role == Qt::DisplayRole && index.column() < 2 && value.toString().trimmed().isEmpty())
      return QStringLiteral("<< ALL >>");
    return value;
  }
};

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then click
  // one instead of opening the row.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TfrmCommList::TfrmCommList(core::Core& core, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmCommList"));
  setWindowTitle(QStringLiteral("Data Communications Setup"));
  setProperty("HelpContext", 63);
  ExecCommUp = [](TfrmCommUp& d) { return d.exec(); };
  controller_ = std::make_unique<CommListController>(core, *this);
  // The handler uses the model, the proxy, the grid and the buttons, so all of them have to exist
  // before the controller first calls it.
  controller_->OnViewChanged = [this] { ViewChanged(); };

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("PanelClaimType"));
  auto* typeRow = new QHBoxLayout(panel);
  typeRow->setContentsMargins(0, 0, 0, 0);
  typeRow->addWidget(new QLabel(QStringLiteral("Claim Type:"), panel));
  rbTypeUB92 = new QRadioButton(QStringLiteral("Institutional"), panel);
  rbTypeUB92->setObjectName(QStringLiteral("rbTypeUB92"));
  rbType1500 = new QRadioButton(QStringLiteral("Professional"), panel);
  rbType1500->setObjectName(QStringLiteral("rbType1500"));
  typeRow->addWidget(rbTypeUB92);
  typeRow->addWidget(rbType1500);
  typeRow->addStretch();
  for (QRadioButton* r : {rbTypeUB92, rbType1500})
    connect(r, &QRadioButton::toggled, this, platform::guardedSlot([this](bool checked) {
              // A switch toggles both buttons, one off and one on; testing checked lets a single
              // call through per switch.
              if (checked && !syncing_) rbTypeUB92Click();
            }));

  proxy_ = new CommColumns(this);
  model_ = std::make_unique<dbaccess::gridmodel::TCBGridModel>(&controller_->DataSet());
  // The order must match kLabels and the column test in CommColumns::data, which go by position.
  model_->SetColumns({"COMMLOB", "COMMPAYER", "COMMDESC"});
  proxy_->setSourceModel(model_.get());
  CommGrid = new QTableView(this);
  CommGrid->setObjectName(QStringLiteral("CommGrid"));
  CommGrid->setModel(proxy_);
  CommGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  CommGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  CommGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  CommGrid->setTabKeyNavigation(false);
  CommGrid->verticalHeader()->hide();
  CommGrid->horizontalHeader()->setSectionsClickable(false);
  CommGrid->horizontalHeader()->setSectionsMovable(false);
  CommGrid->horizontalHeader()->setStretchLastSection(true);
  const int ch = CommGrid->fontMetrics().averageCharWidth();
  // Room for 10 average characters and 12 pixels: at 7 pixels a character the column is 82 wide,
  // and the payer column 89.
  CommGrid->setColumnWidth(0, ch * 10 + 12);
  CommGrid->setColumnWidth(1, ch * 11 + 12);
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(CommGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          platform::guardedSlot([this](const QModelIndex& current, const QModelIndex&) { RowChosen(current.row()); }));
  connect(CommGrid, &QTableView::doubleClicked, this, platform::guardedAction([this] { controller_->GridEnter(); }));

  BtnNew = Button(this, "BtnNew", "&New");
  BtnDelete = Button(this, "BtnDelete", "&Delete");
  BtnUpdate = Button(this, "BtnUpdate", "&View/Update");
  BtnCopy = Button(this, "BtnCopy", "&Copy");
  BtnClose = Button(this, "BtnClose", "C&lose");
  connect(BtnNew, &QPushButton::clicked, this, platform::guardedAction([this] { BtnNewClick(); }));
  connect(BtnDelete, &QPushButton::clicked, this, platform::guardedAction([this] { BtnDeleteClick(); }));
  connect(BtnUpdate, &QPushButton::clicked, this, platform::guardedAction([this] { BtnUpdateClick(); }));
  connect(BtnCopy, &QPushButton::clicked, this, platform::guardedAction([this] { BtnCopyClick(); }));
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  layout->addWidget(CommGrid, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {BtnNew, BtnDelete, BtnUpdate, BtnCopy}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(BtnClose);
  layout->addLayout(buttons);
  setSizeGripEnabled(true);
  setMinimumSize(460, 290);
  core::gui::ScaleFormConstraints(this);
  resize(std::max(minimumWidth(), 560), std::max(minimumHeight(), 360));

  events_ = new platform::FormEvents(this);
  events_->setKeyPreview(true);
  events_->setOnKeyDown([this](QKeyEvent& e) { return KeyDown(e); });

  // FormCreate.
  controller_->OpenList();
  // The list is already open, so the button is checked under syncing_ and SetClaimType is not
  // called for it.
  syncing_ = true;
  rbTypeUB92->setChecked(true);
  syncing_ = false;
}

TfrmCommList::~TfrmCommList() {
  // The order matters: the controller loses its way back to the window first, then the grid lets
  // go of the proxy, and the proxy goes before the model it reads. Left to the QObject child
  // clean-up, the proxy would outlive model_.
  controller_->OnViewChanged = nullptr;
  CommGrid->setModel(nullptr);
  delete proxy_;
  model_.reset();
}

void TfrmCommList::rbTypeUB92Click() {
  controller_->SetClaimType(rbType1500->isChecked() ? kProfessionalType : kInstitutionalType);
}

// Setting the current index emits currentRowChanged, which RowChosen ignores while syncing_ is
// set. When the current record has no row in the grid the first row is selected, and an empty grid
// gets no selection.
void TfrmCommList::ViewChanged() {
  syncing_ = true;
  model_->Reset();
  const int row = model_->RowOfCurrent();
  if (row >= 0) {
    CommGrid->setCurrentIndex(proxy_->index(row, 0));
    CommGrid->scrollTo(proxy_->index(row, 0));
  } else if (proxy_->rowCount() > 0) {
    CommGrid->setCurrentIndex(proxy_->index(0, 0));
  }
  syncing_ = false;
  if (!controller_->FirstActivation()) UpdateCommButtons();
}

void TfrmCommList::UpdateCommButtons() {
  const CommButtons b = controller_->Buttons();
  BtnNew->setEnabled(b.New);
  BtnUpdate->setEnabled(b.Update);
  // The caption depends on the controller's answer and replaces the "&View/Update" given at
  // construction.
  BtnUpdate->setText(platform::fromAnsi(b.UpdateCaption));
  BtnCopy->setEnabled(b.Copy);
  BtnDelete->setEnabled(b.Delete);
}

// The row is -1 when the grid has no current row. The proxy keeps the row order, so a grid row can
// be used on model_ as it is; only a positive bookmark moves the data set.
void TfrmCommList::RowChosen(int row) {
  if (syncing_ || row < 0) return;
  const std::int32_t mark = model_->BookmarkOf(row);
  if (mark > 0) controller_->DataSet().GoToRecNo(mark);
  // DataCommTableSourceDataChange: every row change after the first activation.
  if (!controller_->FirstActivation()) UpdateCommButtons();
}

void TfrmCommList::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (controller_->Activate()) CommGrid->setFocus();
}

void TfrmCommList::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // ActivationChange also comes when the window loses activation, hence the isActiveWindow test.
  // Showing and activating both ask Activate(), and the grid takes the focus only when it answers
  // true.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && controller_->Activate()) CommGrid->setFocus();
}

// Load has to precede the showing, because the dialog notes its opening LOB and payer on first
// show. Store runs after Cancel too, so the request then holds the abandoned entries and the
// caller must go by the returned bool.
bool TfrmCommList::Execute(CommEditRequest& request) {
  TfrmCommUp dialog(this, request.Institutional);
  dialog.Load(request);
  const int result = ExecCommUp(dialog);
  dialog.Store(request);
  return result == QDialog::Accepted;
}

// As in the three handlers below, the focus returns to the grid so that the keys go on working on
// the list.
void TfrmCommList::BtnNewClick() {
  controller_->New();
  CommGrid->setFocus();
}
void TfrmCommList::BtnCopyClick() {
  controller_->Copy();
  CommGrid->setFocus();
}
void TfrmCommList::BtnUpdateClick() {
  controller_->ViewUpdate();
  CommGrid->setFocus();
}
void TfrmCommList::BtnDeleteClick() {
  controller_->Delete();
  CommGrid->setFocus();
}

// CommGridKeyPress: Enter runs View/Update; the grid's moving keys as every list's.
bool TfrmCommList::KeyDown(QKeyEvent& e) {
  // Enter takes the same way as a double click, through GridEnter.
  reference::lookups::ListGridKeys keys;
  keys.Grid = CommGrid;
  keys.Enter = [this] { controller_->GridEnter(); };
  return reference::lookups::ListGridKeyDown(keys, e);
}

}  // namespace prepare::datacomm
