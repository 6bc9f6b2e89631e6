/*
 * Shows a modal list of treatment codes and hands back the one chosen. SelectPocTreatmentCode runs
 * the whole cycle: it builds the dialog, Prepare opens the selection and fills the grid, exec
 * waits for the user, and Finish reads the result and closes the data. The result depends on where
 * the dataset stands, not on the grid, so row changes and double clicks are passed on as bookmarks
 * through MoveTo. ShowCurrentRow goes the other way and takes the dataset's position into the
 * grid.
 */
#include "attachments/plan_of_care/qt/treat_code_list_form.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include "core/gui/form_controls.h"
#include "core/gui/named_controls.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/text_room.h"

namespace attachments::plan_of_care {

namespace {

struct Column {
  const char* Field;
  const char* Title;
  int Width;  // characters
  Qt::Alignment Align;
};

// The order here is the column order in the grid. The count of three is also written out in
// TitledModel and in Prepare, so a further column needs changes there too.
constexpr Column kColumns[] = {{"HHDISC", "Discipline", 8, Qt::AlignCenter},
                               {"HHCODE", "Code", 6, Qt::AlignLeft | Qt::AlignVCenter},
                               {"HHDESC", "Description", 100, Qt::AlignLeft | Qt::AlignVCenter}};

// The column titles and alignments over the grid model.
class TitledModel : public dbaccess::gridmodel::TCBGridModel {
 public:
  using TCBGridModel::TCBGridModel;
  // Only the horizontal titles are answered here; other roles, sections and the vertical header
  // fall through to the base model.
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 3)
      return QString::fromLatin1(kColumns[section].Title);
    return TCBGridModel::headerData(section, o, role);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::TextAlignmentRole && index.column() >= 0 && index.column() < 3)
      return QVariant(kColumns[index.column()].Align.toInt());
    return TCBGridModel::data(index, role);
  }
};

}  // namespace

// The table set is only described here; it is opened in Prepare, which must run before the dialog
// is shown.
TfrmTreatCodeList::TfrmTreatCodeList(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmTreatCodeList"));
  setWindowTitle(QStringLiteral("Plan of Care Treatment Codes"));
  setProperty("HelpContext", kTreatCodeHelpContext);
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  TreatCodeGrid = core::gui::Named(new QTableView(this), "TreatCodeGrid");
  TreatCodeGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  TreatCodeGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  TreatCodeGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreatCodeGrid->setWordWrap(true);
  TreatCodeGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TreatCodeGrid->verticalHeader()->hide();
  // One fifth more than the font height, plus 4 pixels. It multiplies before dividing to keep the
  // integer fraction: height 16 gives 192 / 10 = 19, and so 23.
  TreatCodeGrid->verticalHeader()->setDefaultSectionSize(TreatCodeGrid->fontMetrics().height() * 12 / 10 + 4);
  TreatCodeGrid->horizontalHeader()->setSectionsMovable(false);
  TreatCodeGrid->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(TreatCodeGrid, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnSelect = core::gui::NamedButton(this, "BtnSelect", "&Select"));
  buttons->addWidget(BtnClose = core::gui::NamedButton(this, "BtnClose", "&Close"));
  BtnSelect->setDefault(true);
  layout->addLayout(buttons);
  setMinimumSize(380, 240);
  core::gui::ScaleFormConstraints(this);
  resize(520, 320);

  TreatCodeTableSet = std::make_unique<dbaccess::TwwCBTSet>();
  TreatCodeTableSet->Name = "TreatCodeTableSet";
  TreatCodeTableSet->SetDataBaseName(core::kMainDataBaseName);
  TreatCodeTableSet->SetFileAlias("Hhtrtmt");
  TreatCodeTableSet->SetOpenMode(dbaccess::TOpenMode::omReadOnly);
  selection_ = std::make_unique<TreatCodeSelection>(*TreatCodeTableSet);

  connect(BtnSelect, &QPushButton::clicked, this, platform::guardedAction([this] { BtnSelectClick(); }));
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(TreatCodeGrid, &QTableView::doubleClicked, this, platform::guardedSlot([this](const QModelIndex& index) {
            // A double click chooses the row clicked, whatever the button says.
            if (index.isValid() && TreatCodeTableSource)
              selection_->MoveTo(TreatCodeTableSource->BookmarkOf(index.row()));
            BtnSelectClick();
          }));
}

// The grid lets go of the model before the model is destroyed, and the model goes before the
// dataset it reads is closed. This also covers a dialog that never reached Finish.
TfrmTreatCodeList::~TfrmTreatCodeList() {
  TreatCodeGrid->setModel(nullptr);
  TreatCodeTableSource.reset();
  if (selection_) selection_->Close();
}

void TfrmTreatCodeList::Prepare(const TPocTreatCodeSelectOptions& options) {
  BtnClose->setText(QStringLiteral("&Cancel"));
  selection_->Open(options);
  // Judged from the position the selection has just opened on, and again at the first activation.
  // Moving through the rows does not change it.
  BtnSelect->setEnabled(selection_->SelectEnabled());
  auto model = std::make_unique<TitledModel>(TreatCodeTableSet.get());
  model->SetColumns({kColumns[0].Field, kColumns[1].Field, kColumns[2].Field});
  TreatCodeTableSource = std::move(model);
  TreatCodeGrid->setModel(TreatCodeTableSource.get());
  const int ch = TreatCodeGrid->fontMetrics().averageCharWidth();
  const QFontMetrics title = TreatCodeGrid->horizontalHeader()->fontMetrics();
  // Each column gets the wider of its character count and its title. With 7 pixel characters Code
  // gets 6 * 7 + 8 = 50, unless its title plus 16 is wider.
  for (int i = 0; i < 3; ++i)
    TreatCodeGrid->setColumnWidth(
        i, std::max(ch * kColumns[i].Width + 8, title.horizontalAdvance(QString::fromLatin1(kColumns[i].Title)) + 16));
  platform::KeepColumnsFitted(TreatCodeGrid);
  // Connected after setModel, because that call gives the grid a new selection model and a
  // connection to the earlier one would see no changes.
  connect(TreatCodeGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          platform::guardedSlot([this](const QModelIndex& current, const QModelIndex&) {
            if (syncing_ || current.row() < 0 || !TreatCodeTableSource) return;
            selection_->MoveTo(TreatCodeTableSource->BookmarkOf(current.row()));
          }));
  ShowCurrentRow();
}

// The flag keeps the row change made here from coming back as a MoveTo on the dataset. A row of -1
// means there is no current row to show, and then the selection is cleared.
void TfrmTreatCodeList::ShowCurrentRow() {
  syncing_ = true;
  const int row = TreatCodeTableSource ? TreatCodeTableSource->RowOfCurrent() : -1;
  if (row >= 0) {
    TreatCodeGrid->setCurrentIndex(TreatCodeTableSource->index(row, 0));
    TreatCodeGrid->scrollTo(TreatCodeTableSource->index(row, 0));
  } else {
    TreatCodeGrid->clearSelection();
  }
  syncing_ = false;
}

std::string TfrmTreatCodeList::Finish(int result) {
  // Read first, while the dataset still stands on the chosen row; the steps below detach the grid
  // and close the data.
  const std::string code = selection_->Result(result == QDialog::Accepted);
  TreatCodeGrid->setModel(nullptr);
  TreatCodeTableSource.reset();
  selection_->Close();
  return code;
}

void TfrmTreatCodeList::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

// The base class handles the event first, and its answer is returned whatever FormActivate does.
bool TfrmTreatCodeList::event(QEvent* event) {
  const bool handled = QDialog::event(event);
  if (event->type() == QEvent::WindowActivate) platform::guarded([this] { FormActivate(); });
  return handled;
}

void TfrmTreatCodeList::FormShow() {
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Puts the two centres on each other. A 520 by 320 dialog on a free area of 1280 by 800 at the
    // origin moves to 639 - 259 = 380 and 399 - 159 = 240.
    move(area.center() - rect().center());
  }
}

void TfrmTreatCodeList::FormActivate() {
  // Only the first activation sets the button and the focus; coming back from another window
  // leaves both as they are.
  if (selection_->activated()) return;
  selection_->FirstActivation();
  BtnSelect->setEnabled(selection_->SelectEnabled());
  TreatCodeGrid->setFocus();
}

void TfrmTreatCodeList::BtnSelectClick() {
  // Asks whether the button is hidden, not whether it is enabled, so that a double click can
  // choose a row while Select is disabled. CanChoose has the last word.
  if (!BtnSelect->isHidden() && selection_->CanChoose()) accept();
}

void SelectPocTreatmentCode(const TPocTreatCodeSelectOptions& Options, std::string& Code) {
  // Cleared before the dialog is built, so that the caller's old code is gone even if an exception
  // ends the call early.
  Code.clear();
  TfrmTreatCodeList form(QApplication::activeWindow());
  form.Prepare(Options);
  const int result = form.exec();
  Code = form.Finish(result);
}

}  // namespace attachments::plan_of_care
