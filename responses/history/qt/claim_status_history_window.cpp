/*
 * Shows a claim's status history in a grid dialog, with a second dialog for the details of one
 * response. A HistoryController owns the data set and decides what may be viewed, deleted, printed
 * or closed, while the window passes clicks to it and redraws. Rows reach the screen through a
 * grid model on that data set and the HistoryCells proxy, which formats them with the shared cell
 * texts. Grid selection and data set position follow each other, with a flag that stops the two
 * from echoing. ShowClaimStatusHistory runs the dialog and then lets the controller finish the
 * caller's info.
 */
#include "responses/history/qt/claim_status_history_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <cstdlib>

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/gui/form_controls.h"
#include "core/gui/preview_geometry.h"
#include "core/gui/printer_selection.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "responses/history/qt/request_response_history_report.h"

namespace responses::history::qt {
namespace {

QString Q(const std::string& text) { return platform::fromAnsi(text); }

// The model's fields, one per grid column but the filler.
const std::vector<std::string>& GridFields() {
  // HistoryCells::data reads these by position, 0 to 8, so a change of order here must be matched
  // there.
  static const std::vector<std::string> fields = {"CR_POSTDT",  "CR_POSTTM",  "CR_TYPE",
                                                  "CR_CATGRY1", "CR_STATCD1", "CR_ENTITY1",
                                                  "CR_EFFDT",   "CR_PAYMNT",  "CR_ADJPYDT"};
  return fields;
}

// Adds the filler column and the display texts on top of the grid model. Cell texts are produced
// by HistoryCellText, so the wording rules stay outside the widgets.
class HistoryCells : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    // The list is flat, so a valid parent has no columns. The count includes the filler, which has
    // no field in the source model.
    return parent.isValid() ? 0 : static_cast<int>(HistoryColumns().size());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    const auto& columns = HistoryColumns();
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns.size()))
      return QIdentityProxyModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return QString::fromLatin1(columns[section].title);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Alignment(columns[section]));
    return {};
  }
  QVariant data(const QModelIndex& index, int role) const override {
    const auto& columns = HistoryColumns();
    if (!index.isValid() || index.column() >= static_cast<int>(columns.size())) return {};
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Alignment(columns[index.column()]));
    // Roles other than text and alignment return nothing, so no other styling of the source model
    // comes through.
    if (role != Qt::DisplayRole) return {};
    const QAbstractItemModel* source = sourceModel();
    const auto cell = [&](int c) { return platform::toAnsi(source->data(source->index(index.row(), c)).toString()); };
    // One cell can depend on several fields: the paid amount, for instance, is blank unless the
    // type is "S". The row is therefore rebuilt from the source's texts with just the members
    // HistoryCellText uses.
    HistoryRow row;
    row.postDate = cell(0);
    row.postTime = cell(1);
    row.type = cell(2);
    row.triplets[0] = {cell(3), cell(4), cell(5)};
    row.sets[0].effectiveDate = StoredDate(cell(6));
    // An empty text converts to 0, which a response row then shows as $0.00.
    row.sets[0].paymentAmount = std::strtod(cell(7).c_str(), nullptr);
    row.paymentDateText = cell(8);
    return Q(HistoryCellText(columns[index.column()].column, row));
  }

 private:
  static Qt::Alignment Alignment(const HistoryColumnSpec& c) {
    return (c.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
  }
};

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  // Buttons in a QDialog are auto-default otherwise, and Enter would press one of them; in this
  // window Enter on the grid is handled by the event filter.
  b->setAutoDefault(false);
  return b;
}

// The text can be selected with the mouse so that trace and control numbers can be copied.
QLabel* Value(QWidget* parent, const char* name, const std::string& text = {}) {
  auto* l = new QLabel(Q(text), parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}

QPlainTextEdit* Memo(QWidget* parent, const QString& name, const std::string& text) {
  auto* m = new QPlainTextEdit(parent);
  m->setObjectName(name);
  m->setReadOnly(true);
  if (!text.empty()) m->appendPlainText(Q(text));
  return m;
}

}  // namespace

// ---------------------------------------------------------------- details

TfrmClaimStatusDetails::TfrmClaimStatusDetails(const DetailsView& view, QWidget* parent)
    : QDialog(parent), view_(view) {
  setObjectName(QStringLiteral("frmClaimStatusDetails"));
  setWindowTitle(QStringLiteral("Claim Status Response Details"));
  setProperty("HelpContext", kHistoryHelpContext);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  top->addRow(QStringLiteral("Response Posted:"), Value(this, "LblResponsePosted", view.responsePosted));
  top->addRow(QStringLiteral("Claim Trace #:"), Value(this, "LblTraceNumber", view.traceNumber));
  top->addRow(QStringLiteral("ICN/DCN:"), Value(this, "LblIcnDcn", view.icnDcn));
  layout->addLayout(top);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  // A tab is made for each possible triplet and the surplus is hidden, so the memo lists and
  // pageSets_ share the tab's index. Tabs without a filled page get an empty DetailPage, whose set
  // is 0.
  for (int p = 0; p < kTripletCount; ++p) {
    auto* page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("TabResponse%1").arg(p + 1));
    auto* grid = new QGridLayout(page);
    const DetailPage filled = p < static_cast<int>(view.pages.size()) ? view.pages[p] : DetailPage{};
    CategoryMemos.push_back(Memo(page, QStringLiteral("MemoCategory%1").arg(p + 1), filled.category));
    StatusMemos.push_back(Memo(page, QStringLiteral("MemoStatus%1").arg(p + 1), filled.status));
    EntityMemos.push_back(Memo(page, QStringLiteral("MemoEntity%1").arg(p + 1), filled.entity));
    grid->addWidget(new QLabel(QStringLiteral("Category:"), page), 0, 0, Qt::AlignTop);
    grid->addWidget(CategoryMemos.back(), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Status:"), page), 1, 0, Qt::AlignTop);
    grid->addWidget(StatusMemos.back(), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Entity:"), page), 2, 0, Qt::AlignTop);
    grid->addWidget(EntityMemos.back(), 2, 1);
    PageControl->addTab(page, QStringLiteral("Response #%1").arg(p + 1));
    pageSets_.push_back(filled.set);
    // The first three tabs are always visible, even when empty; later ones only when filled. Five
    // filled pages show five tabs, one filled page still shows three.
    PageControl->setTabVisible(p, p < 3 || p < static_cast<int>(view.pages.size()));
  }
  layout->addWidget(PageControl, 1);

  auto* sets = new QFormLayout;
  LblStatusDate = Value(this, "LblStatusDate");
  LblSubmittedCharges = Value(this, "LblSubmittedCharges");
  LblPayment = Value(this, "LblPayment");
  LblCheckDate = Value(this, "LblCheckDate");
  LblCheckNumber = Value(this, "LblCheckNumber");
  sets->addRow(QStringLiteral("Status Date:"), LblStatusDate);
  sets->addRow(QStringLiteral("Submitted Charges:"), LblSubmittedCharges);
  sets->addRow(QStringLiteral("Payment Amount/Date/Method:"), LblPayment);
  sets->addRow(QStringLiteral("Check Issue/EFT Eff Date:"), LblCheckDate);
  sets->addRow(QStringLiteral("Check/EFT Trace #:"), LblCheckNumber);
  sets->addRow(QStringLiteral("Create Date/Time:"), Value(this, "LblCreated", view.createdDateTime));
  sets->addRow(QStringLiteral("Ctrl.# (ISA/GS/ST):"), Value(this, "LblControlNumbers", view.controlNumbers));
  sets->addRow(QStringLiteral("Archive Filename:"), Value(this, "LblArchiveFilename", view.archiveFileName));
  layout->addLayout(sets);

  BtnClose = new QPushButton(QStringLiteral("&Close"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  // Both the default and the cancel button: Enter and Esc close.
  BtnClose->setDefault(true);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnClose);
  layout->addLayout(buttons);
  // Connected only after the tabs and value labels exist, because adding the first tab already
  // changes the current index and PageChange writes to those labels. The first fill is left to
  // showEvent.
  connect(PageControl, &QTabWidget::currentChanged, this, platform::guardedSlot([this](int) { PageChange(); }));
  resize(560, 520);
}

void TfrmClaimStatusDetails::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can receive further show events; only the first one fills the labels, later changes
  // come from the tab signal.
  if (!firstActivation_) return;
  firstActivation_ = false;
  PageChange();
}

void TfrmClaimStatusDetails::PageChange() {
  const int page = PageControl->currentIndex();
  // The tab index is translated into a status set, since several tabs can share one set. With no
  // current tab the index is -1 and set 0 is used.
  const int set = page >= 0 && page < static_cast<int>(pageSets_.size()) ? pageSets_[page] : 0;
  const DetailSetTexts t = DetailTextsOfSet(view_.sets, set);
  LblStatusDate->setText(Q(t.statusDate));
  LblSubmittedCharges->setText(Q(t.submittedCharges));
  LblPayment->setText(Q(t.payment));
  LblCheckDate->setText(Q(t.checkDate));
  LblCheckNumber->setText(Q(t.checkNumber));
}

// ---------------------------------------------------------------- history

std::function<void(TfrmClaimStatusDetails&)>& TfrmClaimStatusHistory::DetailsShown() {
  // A function-local static, so the hook exists before its first use and one instance serves all
  // windows.
  static std::function<void(TfrmClaimStatusDetails&)> shown;
  return shown;
}

TfrmClaimStatusHistory::TfrmClaimStatusHistory(core::Core& core, bool institutional,
                                               const TClaimStatusHistoryInfo& info, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("frmClaimStatusHistory"));
  setWindowTitle(QStringLiteral("Claim Status Request/Response History"));
  setProperty("HelpContext", kHistoryHelpContext);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  // The wait cursor stays from here until the first activation in showEvent. Override cursors form
  // a stack, so waitCursor_ records that one is still to be taken off.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  waitCursor_ = true;
  controller_ = std::make_unique<HistoryController>(core, institutional, info);
  // This callback uses the model, the proxy and the grid, so the controller is opened only at the
  // end of the constructor, when they all exist.
  controller_->OnViewChanged = [this] { ViewChanged(); };

  model_ = std::make_unique<dbaccess::gridmodel::TCBGridModel>(&controller_->DataSet());
  model_->SetColumns(GridFields());
  proxy_ = new HistoryCells(this);
  proxy_->setSourceModel(model_.get());

  HistoryGrid = new QTableView(this);
  HistoryGrid->setObjectName(QStringLiteral("HistoryGrid"));
  HistoryGrid->setModel(proxy_);
  HistoryGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  HistoryGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  HistoryGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  HistoryGrid->setTabKeyNavigation(false);
  HistoryGrid->verticalHeader()->hide();
  HistoryGrid->horizontalHeader()->setSectionsMovable(false);
  HistoryGrid->horizontalHeader()->setSectionsClickable(false);
  const QFontMetrics metrics = HistoryGrid->fontMetrics();
  const auto& columns = HistoryColumns();
  // A column is as wide as its character count in zeros or as its title, whichever is larger, plus
  // a margin. The filler's 200 characters cover the space to the right of the real columns.
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
    const int text = metrics.horizontalAdvance(QString(columns[c].width, QLatin1Char('0')));
    const int title = HistoryGrid->horizontalHeader()->fontMetrics().horizontalAdvance(
                          QString::fromLatin1(columns[c].title)) + 12;
    HistoryGrid->setColumnWidth(c, std::max(text, title) + 12);
  }
  HistoryGrid->installEventFilter(this);
  // Setting a model gives the view a new selection model, so this connection has to follow
  // setModel.
  connect(HistoryGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          platform::guardedSlot([this](const QModelIndex& current, const QModelIndex&) { RowChosen(current.row()); }));
  // A double click obeys the same enabled state as the View button, so requests, which cannot be
  // viewed, do nothing.
  connect(HistoryGrid, &QTableView::doubleClicked, this, platform::guardedAction([this] {
            if (BtnView->isEnabled()) BtnViewClick();
          }));

  BtnView = Button(this, "BtnView", "&View");
  BtnDelete = Button(this, "BtnDelete", "&Delete");
  BtnPrint = Button(this, "BtnPrint", "&Print History");
  BtnClose = Button(this, "BtnClose", "&Close");
  connect(BtnView, &QPushButton::clicked, this, platform::guardedAction([this] { BtnViewClick(); }));
  connect(BtnDelete, &QPushButton::clicked, this, platform::guardedAction([this] { BtnDeleteClick(); }));
  connect(BtnPrint, &QPushButton::clicked, this, platform::guardedAction([this] { BtnPrintClick(); }));
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(HistoryGrid, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {BtnView, BtnDelete, BtnPrint}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(BtnClose);
  layout->addLayout(buttons);
  setSizeGripEnabled(true);
  setMinimumSize(380, 300);
  core::gui::ScaleFormConstraints(this);
  // The minimum sizes are read again after ScaleFormConstraints, so that the starting size does
  // not fall below them.
  resize(std::max(minimumWidth(), 820), std::max(minimumHeight(), 360));

  // The destructor does not run for an object whose constructor throws, so the cursor must be
  // restored here before the error goes on.
  try {
    controller_->Open();
  } catch (...) {
    NormalCursor();
    throw;
  }
  // The model was created before the data was open and has to be reset to pick up the rows.
  model_->Reset();
}

// Can be called repeatedly: the flag lets only the first call take the override cursor off the
// stack.
void TfrmClaimStatusHistory::NormalCursor() {
  if (waitCursor_) QApplication::restoreOverrideCursor();
  waitCursor_ = false;
}

// The order matters. The callback is cut first so that nothing reaches a half-destroyed window,
// then the grid lets go of the proxy, and the proxy goes before its source model. The model in
// turn goes before the controller whose data set it reads.
TfrmClaimStatusHistory::~TfrmClaimStatusHistory() {
  NormalCursor();
  controller_->OnViewChanged = nullptr;
  HistoryGrid->setModel(nullptr);
  delete proxy_;
  model_.reset();
}

// Brings the grid in line with the data set after a change made by the controller. While syncing_
// is set, the selection signals raised by the reset and by setCurrentIndex are ignored; otherwise
// RowChosen would move the data set in reply to its own position.
void TfrmClaimStatusHistory::ViewChanged() {
  syncing_ = true;
  model_->Reset();
  const int row = model_->RowOfCurrent();
  // A negative row means there is no current record to select, for instance in an empty list.
  if (row >= 0) {
    HistoryGrid->setCurrentIndex(proxy_->index(row, 0));
    HistoryGrid->scrollTo(proxy_->index(row, 0));
  }
  syncing_ = false;
  UpdateHistoryButtons();
}

// The other direction: a row picked in the grid moves the data set there. The bookmark maps the
// grid row to a record number, and only positive ones are used.
void TfrmClaimStatusHistory::RowChosen(int row) {
  if (syncing_ || row < 0) return;
  const std::int32_t mark = model_->BookmarkOf(row);
  if (mark > 0) controller_->DataSet().GoToRecNo(mark);
  UpdateHistoryButtons();
}

void TfrmClaimStatusHistory::UpdateHistoryButtons() {
  const HistoryButtons b = controller_->Buttons();
  BtnView->setEnabled(b.view);
  BtnDelete->setEnabled(b.remove);
  BtnPrint->setEnabled(b.print);
}

// The work behind Activate runs only when the controller agrees, so a show event it turns down
// leaves data and focus alone. The cursor returns to normal only after Show has finished.
void TfrmClaimStatusHistory::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!controller_->Activate()) return;
  controller_->Show();
  UpdateHistoryButtons();
  NormalCursor();
  HistoryGrid->setFocus();
}

void TfrmClaimStatusHistory::BtnViewClick() {
  // Ignores a click that arrives while the controller is still working.
  if (controller_->Busy()) return;
  std::vector<std::string> attention;
  DetailsView details;
  const ViewOutcome outcome = controller_->View(attention, details);
  if (outcome == ViewOutcome::attention) {
    std::string text;
    // Line ends go between the entries, not after the last, so the message box gets no trailing
    // empty line.
    for (std::size_t i = 0; i < attention.size(); ++i) text += (i ? "\n" : "") + attention[i];
    platform::currentInteraction().message(text, platform::MessageKind::warning);
  } else if (outcome == ViewOutcome::details) {
    TfrmClaimStatusDetails form(details, this);
    // With a hook installed the dialog is shown without its own event loop and handed to the hook;
    // otherwise exec blocks until it is closed. Either way the form ends with this block.
    if (DetailsShown()) {
      form.show();
      DetailsShown()(form);
    } else {
      form.exec();
    }
  } else {
    // Neither a message nor a details view came back, so nothing was shown and the buttons stay as
    // they are.
    return;
  }
  UpdateHistoryButtons();
}

void TfrmClaimStatusHistory::BtnDeleteClick() {
  controller_->Delete();
  UpdateHistoryButtons();
}

void TfrmClaimStatusHistory::BtnPrintClick() {
  if (controller_->Printing() || controller_->Busy()) return;
  // Checked before the printing state is set, so giving up here needs no cleanup.
  if (!core::CheckDefaultPrinter(true)) return;
  controller_->SetPrinting(true);
  // Its destructor undoes the printing state on each way out, whether by the early return, by an
  // exception or normally. The report is declared later and so is destroyed first; the preview
  // geometry is saved after that.
  struct Done {
    HistoryController& c;
    ~Done() {
      core::gui::SavePreviewGeometry(0);
      c.SetPrinting(false);
    }
  } done{*controller_};
  core::gui::RestorePreviewGeometry(0);
  std::vector<std::string> lines;
  if (!controller_->PrintLines(lines)) return;
  TrepRequestResponseHistory report(BuildHistoryHeading(controller_->Info(), controller_->Institutional()),
                                    std::move(lines));
  // Without an installed preview function the report is built but not displayed.
  if (HistoryPreview()) HistoryPreview()(report, controller_->Institutional());
}

// Enter on the grid acts like the View button. The key is swallowed even when the button is
// disabled, so the dialog's own Enter handling never sees it.
bool TfrmClaimStatusHistory::eventFilter(QObject* watched, QEvent* event) {
  if (watched == HistoryGrid && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      platform::guardedAction([this] {
        if (BtnView->isEnabled()) BtnViewClick();
      })();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Closing through the window frame is refused while the controller does not allow it.
// QDialog::closeEvent itself calls reject, so CanClose is asked again on that way.
void TfrmClaimStatusHistory::closeEvent(QCloseEvent* event) {
  if (!controller_->CanClose()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Esc and the Close button arrive here without a close event, so the same question has to be asked
// here too.
void TfrmClaimStatusHistory::reject() {
  if (controller_->CanClose()) QDialog::reject();
}

// Blocks until the window is closed. The controller belongs to the form, so Finish must be called
// while the form is still alive; it receives the caller's own info, whereas the constructor saw it
// only as const. If opening throws, Finish is not reached.
bool ShowClaimStatusHistory(core::Core& core, bool institutional, TClaimStatusHistoryInfo& info) {
  std::unique_ptr<TfrmClaimStatusHistory> form;
  form = std::make_unique<TfrmClaimStatusHistory>(core, institutional, info);
  form->exec();
  form->Controller().Finish(info);
  return true;
}

}  // namespace responses::history::qt

namespace responses {

bool ShowUB92ClaimStatusHistory(TClaimStatusHistoryInfo& info) {
  return history::qt::ShowClaimStatusHistory(core::core(), true, info);
}

bool Show1500ClaimStatusHistory(TClaimStatusHistoryInfo& info) {
  // Clears the field in the caller's info as well. With an empty type of bill BuildHistoryHeading
  // leaves out the "TOB:" label.
  info.typeOfBill.clear();
  return history::qt::ShowClaimStatusHistory(core::core(), false, info);
}

}  // namespace responses
