/*
 * Puts a code table's list on screen as a Qt dialog and leaves the decisions to a
 * CodeListController. Clicks, keys and filter text go to the controller; its OnViewChanged comes
 * back to ViewChanged, which re-reads the rows, puts the grid on the dataset's row and refreshes
 * sort choice, filter panel and buttons. syncing_ keeps those refreshes from being taken for user
 * input. The window is also the controller's edit dialog, through Execute. The Run functions at
 * the end fix the order of a session: prepare, open the list, run the window, close the list.
 */
#include "reference/codes/frame/code_list_window.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <strings.h>

#include "core/core_state.h"
#include "core/gui/small_windows.h"
#include "dbaccess/datasets/cb_dataset.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/upper_case.h"
#include "platform/qttext/qttext.h"
#include "platform/qtgui/text_room.h"
#include "reference/lookups/list_grid_keys.h"

namespace reference::codes::frame {

namespace {

// The grid's headers and alignments come from the member's columns.
class ColumnProxy : public QIdentityProxyModel {
 public:
  ColumnProxy(const CodeMember& member, QObject* parent) : QIdentityProxyModel(parent), member_(member) {}
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < static_cast<int>(member_.Columns.size()))
      return platform::fromAnsi(member_.Columns[static_cast<std::size_t>(section)].Label);
    return QIdentityProxyModel::headerData(section, orientation, role);
  }
  // Centring and computed text are answered here from the member's columns; other roles, and the
  // hidden source columns beyond them, pass through to the model.
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::TextAlignmentRole && index.column() < static_cast<int>(member_.Columns.size()) &&
        member_.Columns[static_cast<std::size_t>(index.column())].Centred)
      return QVariant::fromValue(Qt::AlignCenter);
    // A computed column collects the display texts of its source columns in the same row and hands
    // them to Compute in the order of its Sources.
    if (role == Qt::DisplayRole && index.column() < static_cast<int>(member_.Columns.size())) {
      const GridColumn& c = member_.Columns[static_cast<std::size_t>(index.column())];
      if (c.Compute) {
        std::vector<std::string> sources;
        for (const int column : SourceColumns(index.column()))
          sources.push_back(platform::toAnsi(sourceModel()->index(index.row(), column).data().toString()));
        return platform::fromAnsi(c.Compute(sources));
      }
    }
    return QIdentityProxyModel::data(index, role);
  }
  // The model's fields: the shown columns (a computed one reads as its
  // first source), then the other sources of computed columns, hidden.
  std::vector<std::string> ModelFields() const {
    std::vector<std::string> fields;
    // Position i here must stay the grid's column i, so a computed column takes its first source's
    // place. One without sources falls back to its own Field.
    for (const GridColumn& c : member_.Columns) fields.push_back(c.Compute && !c.Sources.empty() ? c.Sources.front() : c.Field);
    // The remaining sources follow in column order. SourceColumns counts them off in this same
    // order, so a change to one loop needs the same change in the other.
    for (const GridColumn& c : member_.Columns)
      for (std::size_t i = 1; c.Compute && i < c.Sources.size(); ++i) fields.push_back(c.Sources[i]);
    return fields;
  }

 private:
  // Finds the model columns that feed a computed column. With shown columns A, B computed from X
  // and Y, C, and D computed from P, Q and R, ModelFields gives A, X, C, P, Y, Q, R. Column 1 then
  // reads 1 and 4, column 3 reads 3, 5 and 6. A column that is not computed gets an empty list.
  std::vector<int> SourceColumns(int column) const {
    std::vector<int> out;
    int extra = static_cast<int>(member_.Columns.size());
    for (int i = 0; i < static_cast<int>(member_.Columns.size()); ++i) {
      const GridColumn& c = member_.Columns[static_cast<std::size_t>(i)];
      if (!c.Compute) continue;
      if (i == column) out.push_back(i);
      // extra advances for every computed column, not just the one asked for, because the sources
      // of earlier columns take up places too.
      for (std::size_t k = 1; k < c.Sources.size(); ++k, ++extra)
        if (i == column) out.push_back(extra);
    }
    return out;
  }

  // Held by reference: the member must outlive the proxy.
  const CodeMember& member_;
};

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  // Qt makes push buttons in a dialog auto-default, so Enter could press one of them. With this
  // off, Enter is left to the grid's key handling unless a button is made the default explicitly.
  b->setAutoDefault(false);
  return b;
}

// One process-wide replacement for running the window, kept in a function-local static so it
// exists at first use. While it is empty, ExecListWindow runs the real modal loop.
std::function<int(CodeListWindow&)>& ListExec() {
  static std::function<int(CodeListWindow&)> exec;
  return exec;
}

}  // namespace

void SetListWindowExec(std::function<int(CodeListWindow&)> exec) { ListExec() = std::move(exec); }

int ExecListWindow(CodeListWindow& window) { return ListExec() ? ListExec()(window) : window.exec(); }

// The order matters: the controller comes first because MakeModel asks it for the dataset, the
// proxy must have its source before the grid takes it, and the grid must exist before ShapeColumns
// and the panels' handlers use it.
CodeListWindow::CodeListWindow(const CodeMember& member, core::Core& core, QWidget* parent)
    : QDialog(parent), member_(member) {
  // Drops the first letter of the class name, so "TfrmCodes" would give "frmCodes". ListClass must
  // not be empty, since substr(1) throws on an empty string.
  setObjectName(platform::fromAnsi(member.ListClass.substr(1)));
  setWindowTitle(platform::fromAnsi(member.Texts.ListCaption));
  setProperty("HelpContext", member.HelpContext);
  // Both calls that open a further modal window go through replaceable functions, so a caller can
  // drive the flows without a modal loop.
  ExecEditDialog = [](CodeUpDialog& d) { return d.exec(); };
  ShowFullText = [this](const std::string& caption, const std::string& text) {
    core::gui::TfrmSimpleMemo memo(this);
    memo.setWindowTitle(platform::fromAnsi(caption));
    memo.SimpleMemo->setPlainText(platform::fromAnsi(text));
    memo.exec();
  };
  controller_ = std::make_unique<CodeListController>(member, core, *this);
  controller_->OnViewChanged = [this] { ViewChanged(); };

  proxy_ = new ColumnProxy(member, this);
  MakeModel();

  Grid = new QTableView(this);
  Grid->setObjectName(platform::fromAnsi(member.GridName));
  // The grid keeps this proxy for life and only the proxy's source changes later. Setting another
  // model on the grid would give it a new selection model and lose the currentRowChanged
  // connection made below.
  Grid->setModel(proxy_);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setTabKeyNavigation(false);
  Grid->setWordWrap(true);
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->verticalHeader()->hide();
  // Row height is a percentage of the font height plus 4 pixels: a font height of 16 at 200
  // percent gives 16 * 200 / 100 + 4 = 36. ScreenRows divides by this height.
  Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() * member.RowHeightPercent / 100 + 4);
  Grid->horizontalHeader()->setSectionsMovable(false);
  Grid->horizontalHeader()->setSectionsClickable(false);
  Grid->horizontalHeader()->setStretchLastSection(true);  // the description fills the window
  ShapeColumns();
  // Mouse presses in a table view arrive at its viewport, so the filter sits there and not on the
  // grid itself.
  Grid->viewport()->installEventFilter(this);
  connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          platform::guardedSlot([this](const QModelIndex& current, const QModelIndex&) { RowChosen(current.row()); }));
  connect(Grid, &QTableView::doubleClicked, this, platform::guardedAction([this] { GridEnter(); }));

  auto* layout = new QVBoxLayout(this);
  // The comma joins both calls into the body of the if: without types the panel is neither built
  // nor added. The filter panel below is handled the same way.
  if (!member.Types.empty()) BuildTypePanel(this), layout->addWidget(PanelCodeType);
  layout->addWidget(Grid, 1);
  if (member.Panel != FilterPanel::None) BuildFilterPanel(this), layout->addWidget(grpSearchOptions);

  BtnSelect = Button(this, "BtnSelect", "&Select");
  BtnClose = Button(this, "BtnClose", "&Close");
  BtnUpdate = Button(this, "BtnUpdate", "&View/Update");
  BtnNew = Button(this, "BtnNew", "&New");
  BtnDelete = Button(this, "BtnDelete", "&Delete");
  if (member.SelectIsDefault) BtnSelect->setDefault(true);
  connect(BtnSelect, &QPushButton::clicked, this, platform::guardedAction([this] { BtnSelectClick(); }));
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnUpdate, &QPushButton::clicked, this, platform::guardedAction([this] { BtnUpdateClick(); }));
  connect(BtnNew, &QPushButton::clicked, this, platform::guardedAction([this] { BtnNewClick(); }));
  connect(BtnDelete, &QPushButton::clicked, this, platform::guardedAction([this] { BtnDeleteClick(); }));
  auto* buttons = new QHBoxLayout;
  if (!member.Sorts.empty()) BuildSortChoice(buttons);
  for (QPushButton* b : {BtnUpdate, BtnNew, BtnDelete}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(BtnSelect);
  buttons->addWidget(BtnClose);
  layout->addLayout(buttons);

  ScaleMinimumSize(*this, member.ListMinWidth, member.ListMinHeight);
  platform::KeepTextsWhole(this);
  resize(std::max(minimumWidth(), 620), std::max(minimumHeight(), 420));
  // Fixes the size just reached, so it has to stay after the resize.
  if (member.ListFixedBorder) setFixedSize(size());

  events_ = new platform::FormEvents(this);
  events_->setKeyPreview(true);
  events_->setOnKeyDown([this](QKeyEvent& e) { return KeyDown(e); });
}

// Takes the chain apart from the grid inwards: no more callbacks, then the grid lets go of the
// proxy, the proxy goes before the model it reads, and the model goes while controller_, which
// owns the datasets, still exists.
CodeListWindow::~CodeListWindow() {
  controller_->OnViewChanged = nullptr;
  Grid->setModel(nullptr);
  delete proxy_;
  model_.reset();
}

// Builds the three- or four-option panel. The description radio button and edit are created for
// FourOptions alone, so the code elsewhere tests them for null.
void CodeListWindow::BuildFilterPanel(QWidget* parent) {
  grpSearchOptions = new QGroupBox(QStringLiteral(" List Filter Options "), parent);
  grpSearchOptions->setObjectName(QStringLiteral("grpSearchOptions"));
  auto* g = new QGridLayout(grpSearchOptions);
  auto radio = [&](const char* name, const char* caption) {
    auto* r = new QRadioButton(QString::fromLatin1(caption), grpSearchOptions);
    r->setObjectName(QString::fromLatin1(name));
    return r;
  };
  auto edit = [&](const char* name, int maxLength) {
    auto* e = new QLineEdit(grpSearchOptions);
    e->setObjectName(QString::fromLatin1(name));
    platform::makeUpperCase(e);
    // A length of 0 sets no limit of its own and leaves Qt's default.
    if (maxLength > 0) e->setMaxLength(maxLength);
    // Edits start disabled to match "Show all codes"; ShowFilterState enables the one that belongs
    // to the chosen option.
    e->setEnabled(false);
    return e;
  };
  rbShowAllCodes = radio("rbShowAllCodes", "Show all codes (no filter applied)");
  rbShowAllCodes->setChecked(true);
  rbShowStartingCodes = radio("rbShowStartingCodes", "Filter list to include codes starting with");
  txtCode = edit("txtCode", member_.CodeFilterMaxLength);
  // Counts the grid rows as they are filled: the containing option lands on row 3 with four
  // options and on row 2 with three.
  int row = 0;
  g->addWidget(rbShowAllCodes, row++, 0, 1, 3);
  g->addWidget(rbShowStartingCodes, row, 0);
  g->addWidget(txtCode, row++, 1);
  if (member_.Panel == FilterPanel::FourOptions) {
    rbShowStartingDesc = radio("rbShowStartingDesc", "Filter list to include descriptions starting with");
    txtDescript = edit("txtDescript", member_.DescFilterMaxLength);
    g->addWidget(rbShowStartingDesc, row, 0);
    g->addWidget(txtDescript, row, 1);
    g->addWidget(new QLabel(QStringLiteral("(up to first 5 characters)"), grpSearchOptions), row++, 2);
  }
  rbShowContainingDesc = radio("rbShowContainingDesc", "Filter list to include descriptions containing");
  txtDescriptAll = edit("txtDescriptAll", 0);
  BtnApplySearch = Button(grpSearchOptions, "BtnApplySearch", "&Apply");
  BtnApplySearch->setEnabled(false);
  g->addWidget(rbShowContainingDesc, row, 0);
  g->addWidget(txtDescriptAll, row, 1);
  g->addWidget(BtnApplySearch, row, 2);
  g->setColumnStretch(1, 1);

  const std::pair<QRadioButton*, FilterOption> options[] = {
      {rbShowAllCodes, FilterOption::ShowAllCodes},
      {rbShowStartingCodes, FilterOption::StartingCodes},
      {rbShowStartingDesc, FilterOption::StartingDesc},
      {rbShowContainingDesc, FilterOption::ContainingDesc}};
  for (const auto& [button, option] : options) {
    // The starting-description button is null in the three-option panel.
    if (!button) continue;
    // clicked comes from the user, not from setChecked, so ShowFilterState can move the mark
    // without applying the filter again. The filter is changed before the focus moves because a
    // disabled edit cannot take the focus.
    connect(button, &QRadioButton::clicked, this, platform::guardedAction([this, option = option] {
              controller_->ChangeFilter(option);
              if (QLineEdit* e = option == FilterOption::StartingCodes   ? txtCode
                                 : option == FilterOption::StartingDesc  ? txtDescript
                                 : option == FilterOption::ContainingDesc ? txtDescriptAll
                                                                          : nullptr)
                e->setFocus();
              else
                Grid->setFocus();
            }));
  }
  // Filters at each keystroke. The containing text has no such connection; it is read from its
  // edit when Apply is pressed.
  connect(txtCode, &QLineEdit::textChanged, this, platform::guardedSlot([this](const QString& text) {
            if (!syncing_) controller_->CodeTextChanged(platform::toAnsi(text));
          }));
  if (txtDescript)
    connect(txtDescript, &QLineEdit::textChanged, this, platform::guardedSlot([this](const QString& text) {
              if (!syncing_) controller_->DescTextChanged(platform::toAnsi(text));
            }));
  connect(BtnApplySearch, &QPushButton::clicked, this, platform::guardedAction([this] {
            controller_->ApplySearch(platform::toAnsi(txtDescriptAll->text()));
            Grid->setFocus();
          }));
}

// One radio button for each type of the member, with the first type's marked at the start.
void CodeListWindow::BuildTypePanel(QWidget* parent) {
  PanelCodeType = new QWidget(parent);
  PanelCodeType->setObjectName(QStringLiteral("PanelCodeType"));
  auto* row = new QHBoxLayout(PanelCodeType);
  row->addWidget(new QLabel(QStringLiteral("List includes:"), PanelCodeType));
  for (const CodeType& t : member_.Types) {
    auto* r = new QRadioButton(platform::fromAnsi(t.Caption), PanelCodeType);
    r->setObjectName(platform::fromAnsi(t.RadioName));
    r->setChecked(t.Letter == member_.Types.front().Letter);
    connect(r, &QRadioButton::clicked, this, platform::guardedAction([this, letter = t.Letter] {
              controller_->SetCodeType(letter);
              Grid->setFocus();
            }));
    TypeButtons.push_back(r);
    row->addWidget(r);
  }
  row->addStretch();
}

void CodeListWindow::BuildSortChoice(QHBoxLayout* row) {
  auto* label = new QLabel(platform::fromAnsi(member_.SortLabel), this);
  row->addWidget(label);
  for (const SortChoice& sort : member_.Sorts) {
    auto* r = new QRadioButton(platform::fromAnsi(sort.Caption), this);
    r->setObjectName(platform::fromAnsi(sort.RadioName));
    // toggled fires for the button going off as well as the one going on, and for setChecked too.
    // The checked test drops the first case, syncing_ the marks set by ShowSortChoice.
    connect(r, &QRadioButton::toggled, this, platform::guardedSlot([this, tag = sort.Tag](bool checked) {
              if (!checked || syncing_) return;
              controller_->SelectOrder(tag);
              // The order can be set before the window is shown; the focus is left alone then.
              if (isVisible()) Grid->setFocus();
            }));
    SortButtons.push_back(r);
    row->addWidget(r);
  }
  // An accelerator in the label's text leads to the first sort button.
  if (!SortButtons.empty()) label->setBuddy(SortButtons.front());
  row->addSpacing(12);
}

// The radio button of the order the list shows.
void CodeListWindow::ShowSortChoice() {
  // Must run with syncing_ set, as in ViewChanged, or marking a button would call SelectOrder and
  // change the view again. Tags are compared without regard to case; when none matches, the mark
  // stays where it was.
  if (SortButtons.empty()) return;
  const std::string order = controller_->CurrentOrder();
  for (std::size_t i = 0; i < SortButtons.size(); ++i) {
    const bool on = strcasecmp(member_.Sorts[i].Tag.c_str(), order.c_str()) == 0;
    if (on && !SortButtons[i]->isChecked()) SortButtons[i]->setChecked(true);
  }
}

// Call before OpenList, like PrepareSelect: one of the two settles whether the window hands back a
// row.
void CodeListWindow::PrepareMaintenance() {
  BtnSelect->hide();
  controller_->SelectMode = false;
}

void CodeListWindow::PrepareSelect(bool allowMaintenance, const std::string& startCode) {
  controller_->AllowMaintenance = allowMaintenance;
  controller_->StartCode = startCode;
  controller_->SelectMode = true;
  BtnClose->setText(QStringLiteral("&Cancel"));
}

// The grid reads the dataset the list shows: the table, or the containing query.
// A keystroke reads the rows the grid shows; the range is counted once the
// user scrolls past them.
void CodeListWindow::MakeModel() {
  // Remembers which dataset the model was built on; ViewChanged compares against it to tell a
  // switch between table and query from a mere change of rows.
  modelSet_ = &controller_->DataSet();
  auto model = std::make_unique<dbaccess::gridmodel::TCBGridModel>(modelSet_);
  model->DeferCount = true;
  model->ScreenRows = ScreenRows();
  model->SetColumns(static_cast<ColumnProxy*>(proxy_)->ModelFields());
  // The proxy moves to the new model before the assignment below destroys the old one, so it never
  // points at a deleted source.
  proxy_->setSourceModel(model.get());
  model_ = std::move(model);
}

// The columns' widths from their display widths (the last one fills the
// grid, a wide one in between is held to a screen's share), and the sources
// of computed columns read but not shown; a model reset undoes both.
void CodeListWindow::ShapeColumns() {
  const int ch = Grid->fontMetrics().averageCharWidth();
  // The last column is left to the stretch, except when it is the only one.
  const std::size_t sized = member_.Columns.size() > 1 ? member_.Columns.size() - 1 : member_.Columns.size();
  for (std::size_t i = 0; i < sized; ++i) {
    const int width = member_.Columns[i].DisplayWidth;
    // With an average character of 7 pixels, a first column of width 10 gets 7 * 10 + 12 = 82. A
    // middle column of width 50 is held to 30 characters, 7 * 30 + 12 = 222. The first column is
    // not capped.
    Grid->setColumnWidth(static_cast<int>(i), ch * (i == 0 ? width : std::min(width, 30)) + 12);
  }
  for (int i = static_cast<int>(member_.Columns.size()); i < proxy_->columnCount(); ++i) Grid->setColumnHidden(i, true);
  platform::KeepColumnsFitted(Grid);
}

// The rows the grid shows and two more; 0 (a page) before it is laid out.
int CodeListWindow::ScreenRows() const {
  // A viewport 300 pixels high with rows of 24 gives 12 + 2 = 14. The max keeps a section size of
  // 0 from dividing by zero.
  if (!Grid || !Grid->isVisible()) return 0;
  return Grid->viewport()->height() / std::max(1, Grid->verticalHeader()->defaultSectionSize()) + 2;
}

// Brings the window in line with the controller after a change of view or rows. syncing_ is held
// over the reset and the cursor placement, since RowChosen would otherwise take the grid's own
// cursor moves for the user's and move the dataset.
void CodeListWindow::ViewChanged() {
  syncing_ = true;
  // Another dataset needs a new model; the same one only needs its rows read again, with the
  // screen height as it is now.
  if (modelSet_ != &controller_->DataSet()) {
    MakeModel();
  } else {
    model_->ScreenRows = ScreenRows();
    model_->Reset();
  }
  // Repeated each time because both branches above reset the model, which loses widths and hidden
  // columns.
  ShapeColumns();
  const int row = model_->RowOfCurrent();
  if (row >= 0) {
    Grid->setCurrentIndex(proxy_->index(row, 0));
    Grid->scrollTo(proxy_->index(row, 0));
  } else if (proxy_->rowCount() > 0) {
    Grid->setCurrentIndex(proxy_->index(0, 0));
  }
  ShowSortChoice();
  syncing_ = false;
  // Runs with syncing_ already cleared, so ShowFilterState blocks the edits' signals itself.
  ShowFilterState();
  // Before the first activation the buttons are left as they are; Activate sets them.
  if (!controller_->FirstActivation) SetButtons();
}

void CodeListWindow::ShowFilterState() {
  if (!grpSearchOptions) return;
  const FilterState f = controller_->Filter();
  // Writing the text back must not reach CodeTextChanged, or showing the filter would apply it
  // once more.
  const QSignalBlocker b1(txtCode);
  txtCode->setEnabled(f.CodeEnabled);
  // Written only when it differs: setText puts the cursor at the end, which would disturb someone
  // typing in the middle of the text.
  if (platform::toAnsi(txtCode->text()) != controller_->CodeText()) txtCode->setText(platform::fromAnsi(controller_->CodeText()));
  if (txtDescript) {
    const QSignalBlocker b2(txtDescript);
    txtDescript->setEnabled(f.DescEnabled);
    if (platform::toAnsi(txtDescript->text()) != controller_->DescText())
      txtDescript->setText(platform::fromAnsi(controller_->DescText()));
  }
  txtDescriptAll->setEnabled(f.DescAllEnabled);
  // The containing text is kept while its option is chosen and emptied once another one is.
  if (!f.DescAllEnabled) txtDescriptAll->clear();
  BtnApplySearch->setEnabled(f.ApplyEnabled);
  QRadioButton* checked = f.Option == FilterOption::StartingCodes    ? rbShowStartingCodes
                          : f.Option == FilterOption::StartingDesc   ? rbShowStartingDesc
                          : f.Option == FilterOption::ContainingDesc ? rbShowContainingDesc
                                                                     : rbShowAllCodes;
  if (checked && !checked->isChecked()) checked->setChecked(true);
}

void CodeListWindow::SetButtons() {
  const ButtonState b = controller_->Buttons();
  BtnNew->setEnabled(b.New);
  BtnUpdate->setEnabled(b.Update);
  BtnUpdate->setText(platform::fromAnsi(b.UpdateCaption));
  BtnDelete->setEnabled(b.Delete);
  BtnSelect->setEnabled(b.Select);
}

// Makes the dataset follow the grid's cursor, as the actions work on the dataset's row. A row
// without a positive bookmark leaves the dataset where it is.
void CodeListWindow::RowChosen(int row) {
  if (syncing_ || row < 0) return;
  const std::int32_t mark = model_->BookmarkOf(row);
  if (mark > 0) controller_->DataSet().GoToRecNo(mark);
}

void CodeListWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Showing and activation can come in either order. Activate is true for the first of them only,
  // so the grid takes the focus once and later activations leave it where the user put it.
  if (controller_->Activate()) Grid->setFocus();
}

void CodeListWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && controller_->Activate()) Grid->setFocus();
}

// Lends the controller a modal edit dialog: the request is loaded into it, the dialog runs, and
// the entries are stored back. Store runs after Cancel too, so the result, not the values, tells
// whether to save.
bool CodeListWindow::Execute(EditRequest& request) {
  const std::unique_ptr<CodeUpDialog> dialog = MakeEditDialog();
  dialog->Load(request);
  const int result = ExecEditDialog(*dialog);
  dialog->Store(request);
  return result == QDialog::Accepted;
}

// The three maintenance clicks give the focus back to the grid, where the arrow keys and the
// accelerators without Alt work.
void CodeListWindow::BtnNewClick() {
  controller_->New();
  Grid->setFocus();
}
void CodeListWindow::BtnUpdateClick() {
  controller_->ViewUpdate();
  Grid->setFocus();
}
void CodeListWindow::BtnDeleteClick() {
  controller_->Delete();
  Grid->setFocus();
}
// Without a row to select the window closes as if cancelled, so the caller gets no code.
void CodeListWindow::BtnSelectClick() { done(controller_->SelectRow() ? QDialog::Accepted : QDialog::Rejected); }

// Enter and double-click share this path; the controller decides what they mean. Update calls the
// click handler directly and does not depend on the button's enabled state.
void CodeListWindow::GridEnter() {
  switch (controller_->EnterAction()) {
    case GridEnterAction::Select: done(QDialog::Accepted); break;
    case GridEnterAction::Cancel: done(QDialog::Rejected); break;
    case GridEnterAction::Update: BtnUpdateClick(); break;
    case GridEnterAction::None: break;
  }
}

// Does nothing when the controller has no text to give, that is, without a valid row or a
// full-text field.
void CodeListWindow::ShowFullTextOfRow() {
  if (const auto text = controller_->FullText()) ShowFullText(text->first, text->second);
}

bool CodeListWindow::MoveRow(int by) { return lookups::MoveGridRow(Grid, by); }

// A right press shows the full text of the current row, not of the row under the pointer:
// returning true keeps the press from the grid, so its cursor does not move. Members without a
// full-text field keep the normal handling.
bool CodeListWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Grid->viewport() && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && !member_.FullTextField.empty()) {
    platform::guarded([this] { ShowFullTextOfRow(); });
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Offers a key to the full-text window, then to the shared list keys, then to the button
// accelerators; true means it was used. The list keys come before the accelerators, so a letter
// that starts a typed search does not press a button as well.
bool CodeListWindow::KeyDown(QKeyEvent& e) {
  if (e.key() == Qt::Key_F2 && !member_.FullTextField.empty()) {
    ShowFullTextOfRow();
    return true;
  }
  lookups::ListGridKeys keys;
  keys.Grid = Grid;
  keys.Enter = [this] { GridEnter(); };
  // Left unset without a description tag, as there is no second order to switch to.
  if (!member_.DescTag.empty()) keys.SwitchOrder = [this] { controller_->SwitchOrder(); };  // the sort choice follows the order shown
  if (member_.TypingSearches && member_.Panel != FilterPanel::None)
    keys.StartTypedSearch = [this] {
      // Names the edit that receives the typed character: the description edit when the controller
      // chose that search, otherwise the code edit.
      return controller_->StartTypedSearch() == FilterOption::StartingDesc ? txtDescript : txtCode;
    };
  keys.TabMovesRows = member_.TabMovesRows;
  if (txtCode) keys.SearchEdits.push_back(txtCode);
  if (txtDescript) keys.SearchEdits.push_back(txtDescript);
  keys.ContainingEdit = txtDescriptAll;
  // Goes through click(), which does nothing while the button is disabled, so Enter follows the
  // same rule as the mouse.
  keys.ApplyContaining = [this] { BtnApplySearch->click(); };
  if (lookups::ListGridKeyDown(keys, e)) return true;
  return !member_.DialogCharFilter && PressAcceleratedButton(e);
}

// Example: N typed in the grid becomes Alt+N, which is the mnemonic of "&New", and presses that
// button if it is visible and enabled. In an edit the same key stays text because the focus test
// fails.
bool CodeListWindow::PressAcceleratedButton(const QKeyEvent& e) {
  // Without the character filter a button's accelerator acts from the grid
  // without Alt, as a plain dialog's do.
  if (QApplication::focusWidget() != Grid || (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
  const int key = e.key();
  // Other keys are left alone; Shift is allowed, since only Ctrl and Alt are ruled out above.
  if (!((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))) return false;
  const QKeySequence accelerator(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(key)));
  // Searches all push buttons below the window, the filter panel's Apply included, and stops at
  // the first match.
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == accelerator) {
      b->click();
      return true;
    }
  return false;
}

// Runs the list for upkeep only; nothing is handed back.
void RunMaintenance(CodeListWindow& window) {
  window.PrepareMaintenance();
  // Built before OpenList, so CloseList runs however the function is left, even when opening
  // throws.
  struct Closer {
    CodeListWindow& w;
    ~Closer() {
      // An exception leaving a destructor would end the program, so one from CloseList is dropped
      // here.
      try {
        w.Controller().CloseList();
      } catch (...) {
      }
    }
  } closer{window};
  window.Controller().OpenList();
  ExecListWindow(window);
}

// Returns "" when the window was cancelled or no row was chosen. The code is read inside the
// callback, while the list is still open.
std::string RunSelect(CodeListWindow& window, bool allowMaintenance, const std::string& startCode) {
  std::string code;
  RunSelectRow(window, allowMaintenance, startCode, [&](dbaccess::TCBDataSet&) { code = window.Controller().SelectedCode(); });
  return code;
}

// True only when the window closed with OK and the dataset stands on a row; otherwise fill is not
// called.
bool RunSelectRow(CodeListWindow& window, bool allowMaintenance, const std::string& startCode,
                  const std::function<void(dbaccess::TCBDataSet& row)>& fill) {
  window.PrepareSelect(allowMaintenance, startCode);
  struct Closer {
    CodeListWindow& w;
    ~Closer() {
      try {
        w.Controller().CloseList();
      } catch (...) {
      }
    }
  } closer{window};
  window.Controller().OpenList();
  if (ExecListWindow(window) != QDialog::Accepted || !window.Controller().HasRow()) return false;
  // The row has to be read within fill: closer closes the list as soon as this function returns.
  fill(window.Controller().DataSet());
  return true;
}

}  // namespace reference::codes::frame
