/*
 * Runs the modal windows in which claim payments are listed, entered, changed and deleted. A
 * shared history window owns the grid, the summary and the buttons; its institutional and
 * professional forms refresh their history object, turn its rows into texts and pass them to Show.
 * A grid row number is also the index into the history's Rows(), so each command ends in a Reload
 * that brings the two back in step. The details dialogs check the typed values in done(), which
 * can refuse to close. The institutional dialog hands its values back through Store, while the
 * professional one edits a shared details object that is committed before the dialog closes.
 */
#include "claims/payments/qt/payment_history_windows.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/gui/form_controls.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_memo.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/text_room.h"

namespace claims::payments {

namespace {

// Stands in for the modal run of the windows here when set; empty means the normal QDialog::exec.
std::function<int(QDialog&)> g_exec;

QString q(const std::string& s) { return QString::fromStdString(s); }

void say(const std::string& text, platform::MessageKind kind = platform::MessageKind::error) {
  platform::currentInteraction().message(text, kind);
}

// The memo's lines joined without a separator.
std::string memoText(const dbaccess::TCBMemo* memo) {
  // "AB\r\nCD" gives the lines "AB" and "CD". The loop runs while start <= size, so an empty text
  // still yields one empty line, and the last piece ends the loop because start becomes size + 1.
  std::vector<std::string> lines;
  const std::string text = memo->Text();
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return JoinCommentLines(lines);
}

// Returns an edit owned by its Qt parent, so callers never delete it.
dbaccess::TCBNumEdit* moneyEdit(QWidget* parent, const char* name, int length = 11) {
  auto* e = new dbaccess::TCBNumEdit(parent);
  e->setObjectName(name);
  e->SetLength(length);
  e->SetDecimals(2);
  return e;
}

double toDouble(Currency c) { return c.ToDouble(); }

// A typed edit's value, or the reason it cannot be stored.
bool readMoney(const dbaccess::TCBNumEdit* e, const char* caption, Currency& out, std::string& problem) {
  // On a refusal out keeps its old value and problem is prefixed with the caption, as in
  // "Deductible: ...", because one message has to tell the user which of several amounts is wrong.
  const std::string why = e->InputProblem();
  if (!why.empty()) {
    problem = std::string(caption) + ": " + why;
    return false;
  }
  out = Currency::FromDouble(e->GetNumericValue());
  return true;
}

// An amount that was never entered shows as an empty field, not as 0.00. readAmount turns the
// empty field back into "no amount", so loading and storing a payment keeps the two cases apart.
void showAmount(dbaccess::TCBNumEdit* e, const Amount& a) {
  if (a) e->SetNumericValue(a->ToDouble());
  else e->setText(QString());
}

std::string amountText(const Amount& a) { return a ? GridMoneyText(*a) : std::string(); }

// Blank is a valid answer here and becomes nullopt; a typed 0 is stored as a real zero. Text that
// cannot be read leaves out unchanged.
bool readAmount(const dbaccess::TCBNumEdit* e, const char* caption, Amount& out, std::string& problem) {
  if (e->IsBlank()) {
    out = std::nullopt;
    return true;
  }
  Currency c;
  if (!readMoney(e, caption, c, problem)) return false;
  out = c;
  return true;
}

// A blank date stays blank where the row may hold one.
bool readDate(const dbaccess::TCBDateEdit* e, std::string& out, std::string& problem, bool blankAllowed = false) {
  // An untouched date field may still hold its separators, so slashes, blanks and underscores are
  // removed before the test: "__/__/____" counts as blank.
  QString typed = e->text();
  typed.remove(QLatin1Char('/')).remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
  if (blankAllowed && typed.isEmpty()) {
    out.clear();
    return true;
  }
  const std::string why = e->InputProblem();
  // A date value of 0 means no date. A blank field where a date is required ends here too and gets
  // the general message when the edit itself reports no problem.
  if (!why.empty() || e->GetDateValue() == 0) {
    problem = why.empty() ? "Date Paid: please enter a valid date." : "Date Paid: " + why;
    return false;
  }
  out = StoredDate(e->GetDateValue());
  return true;
}

// The flag is captured by reference, so the handler sees its value at the moment of the change. It
// must therefore be a variable that lives as long as the edit can report changes; the dialogs pass
// their own loading_ member.
void wireAutoTab(QDialog* dialog, dbaccess::TCBEdit* edit, const bool& loading) {
  edit->OnChange = [dialog, &loading](dbaccess::TCBEdit* sender) {
    if (loading) return;
    // The focus test keeps a change made by code in some other field from moving the user away
    // from where he is typing.
    if (!core::gui::ShouldAutoTab(sender) || dialog->focusWidget() != sender) return;
    // The same move as the Tab key.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(sender, &tab);
  };
}

// Columns as wide as their texts, the grid as wide as its columns.
void fitGrid(QTableWidget* grid) {
  // Wrapping is switched off before measuring, since a wrapped text would need less width than the
  // column should get.
  grid->setWordWrap(false);
  grid->resizeColumnsToContents();
  platform::FitColumnsToTexts(grid);
  // Room for both frame edges, the vertical scroll bar even while it is hidden, and 8 spare
  // pixels; the column widths are added next.
  int width = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width() + 8;
  for (int c = 0; c < grid->columnCount(); ++c) width += grid->horizontalHeader()->sectionSize(c);
  // The minimum width can only grow: a later reload with shorter texts does not narrow the grid
  // again.
  grid->setMinimumWidth(std::max(grid->minimumWidth(), width));
}

QComboBox* payerCombo(QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setObjectName("cbPayerDesc");
  c->setEditable(true);
  c->setMinimumContentsLength(40);
  return c;
}

// Declared ahead because addOkCancel uses it before its definition.
QPushButton* button(const char* name, const char* caption, QWidget* parent);

// The dialog's OK and Cancel at the bottom right.
void addOkCancel(QDialog* dialog, QVBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel) {
  // The references hand the two buttons back to the dialog's members. Their clicks go through
  // accept and reject, and both end in the virtual done(), where the details dialogs make their
  // checks.
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ok = button("BtnOK", "OK", dialog);
  cancel = button("BtnCancel", "Cancel", dialog);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

QPushButton* button(const char* name, const char* caption, QWidget* parent) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(name);
  return b;
}

}  // namespace

// Passing an empty function brings back the normal modal run.
void SetPaymentWindowExec(std::function<int(QDialog&)> exec) { g_exec = std::move(exec); }
int ExecPaymentWindow(QDialog& dialog) { return g_exec ? g_exec(dialog) : dialog.exec(); }

// ---- History window ----

TfrmPaymentHistoryWindow::TfrmPaymentHistoryWindow(int helpContext, const std::vector<const char*>& columns,
                                                   const std::vector<const char*>& summaryCaptions, QWidget* parent)
    : QDialog(parent), HelpContext(helpContext) {
  // The number of captions fixes the number of grid columns, so the rows given to Show must follow
  // the same order.
  setWindowTitle(QString::fromLatin1(kHistoryCaption));
  auto* layout = new QVBoxLayout(this);
  PaymentGrid = new QTableWidget(0, static_cast<int>(columns.size()), this);
  PaymentGrid->setObjectName("PaymentGrid");
  QStringList headers;
  for (const char* c : columns) headers << QString::fromLatin1(c);
  PaymentGrid->setHorizontalHeaderLabels(headers);
  PaymentGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  PaymentGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  PaymentGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  PaymentGrid->horizontalHeader()->setSectionsMovable(false);
  PaymentGrid->horizontalHeader()->setStretchLastSection(true);
  PaymentGrid->verticalHeader()->hide();
  platform::KeepColumnsFitted(PaymentGrid);
  layout->addWidget(PaymentGrid, 1);

  auto* bottom = new QHBoxLayout;
  gbSummary = new QGroupBox(QStringLiteral(" Claim Payment History Summary "), this);
  gbSummary->setObjectName("gbSummary");
  auto* grid = new QGridLayout(gbSummary);
  for (std::size_t i = 0; i < summaryCaptions.size(); ++i) {
    // The summary fills downwards in blocks of four, each block taking a caption column and a
    // value column. Caption 5 goes to row 1, column 2, and its value to column 3.
    const int row = static_cast<int>(i % 4), col = static_cast<int>(i / 4) * 2;
    grid->addWidget(new QLabel(QString::fromLatin1(summaryCaptions[i]), gbSummary), row, col, Qt::AlignRight);
    auto* value = new QLabel(gbSummary);
    value->setObjectName(QStringLiteral("lblSummary%1").arg(i));
    // Measured on a wide negative amount, so the summary does not change its layout when larger
    // values arrive.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("$(99,999,999.99)")) + 4);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(value, row, col + 1);
    SummaryValues.push_back(value);
  }
  bottom->addWidget(gbSummary);
  auto* buttons = new QVBoxLayout;
  BtnNew = button("BtnNew", "&New", this);
  BtnUpdate = button("BtnUpdate", "&View/Update", this);
  BtnDelete = button("BtnDelete", "&Delete", this);
  BtnClose = button("BtnClose", "&Close", this);
  // "View/Update" is the longest of the four captions, so its width serves as the minimum for all
  // of them.
  const int width = BtnUpdate->sizeHint().width();
  for (QPushButton* b : {BtnNew, BtnUpdate, BtnDelete, BtnClose}) {
    b->setMinimumWidth(width);
    // QDialog makes push buttons auto-default, and Enter could then press one of these without the
    // user having chosen it.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  bottom->addLayout(buttons);
  layout->addLayout(bottom);
  resize(720, 420);

  PaymentGrid->installEventFilter(this);
  // The commands go through Run and are looked up when the click comes, by which time the derived
  // window that implements them is fully built.
  connect(BtnNew, &QPushButton::clicked, this, [this] { Run([this] { NewOrUpdate(true); }); });
  connect(BtnUpdate, &QPushButton::clicked, this, [this] { Run([this] { NewOrUpdate(false); }); });
  connect(BtnDelete, &QPushButton::clicked, this, [this] { Run([this] { DeleteCurrent(); }); });
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  // The double click goes through the button, so it obeys the same enabled state and the same Run
  // guard as a click.
  connect(PaymentGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
    if (BtnUpdate->isEnabled()) BtnUpdate->click();
  });
}

// -1 means there is no row to act on; the commands test for it before they index into Rows().
int TfrmPaymentHistoryWindow::CurrentRow() const { return PaymentGrid->rowCount() == 0 ? -1 : PaymentGrid->currentRow(); }

void TfrmPaymentHistoryWindow::Show(const std::vector<std::vector<std::string>>& rows,
                                    const std::vector<std::string>& summary, const HistoryButtons& buttons,
                                    int keepRow) {
  // Cells are replaced row by row in the order given, which is what lets the commands use the grid
  // row as an index into the history.
  PaymentGrid->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
      auto* item = new QTableWidgetItem(q(rows[r][c]));
      // Column 2 is "Payer Information" in both history windows, the one text column; dates and
      // amounts are aligned right.
      if (c != 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      PaymentGrid->setItem(r, c, item);
    }
  // The wanted row may be gone or may be -1: with three rows, 5 becomes 2 and -1 becomes 0. The
  // test for an empty list is needed because std::clamp is undefined when its upper bound, here
  // -1, lies below the lower one.
  if (!rows.empty()) PaymentGrid->setCurrentCell(std::clamp(keepRow, 0, static_cast<int>(rows.size()) - 1), 0);
  fitGrid(PaymentGrid);
  // Stops at the shorter of the two lists, so labels without a text keep what they showed.
  for (std::size_t i = 0; i < SummaryValues.size() && i < summary.size(); ++i) SummaryValues[i]->setText(q(summary[i]));
  BtnNew->setEnabled(buttons.NewEnabled);
  BtnUpdate->setEnabled(buttons.UpdateEnabled);
  BtnUpdate->setText(q(buttons.UpdateCaption));
  BtnDelete->setEnabled(buttons.DeleteEnabled);
}

bool TfrmPaymentHistoryWindow::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the grid is View/Update, not the dialog's default button.
  if (watched == PaymentGrid && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The key is swallowed even while the button is disabled; passed on, it would reach the
      // dialog's own handling of Enter.
      if (BtnUpdate->isEnabled()) BtnUpdate->click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmPaymentHistoryWindow::DeleteConfirmed(const std::function<bool(int, std::string&)>& remove,
                                               const std::function<void(int)>& reload) {
  // Both ways out reload. After a confirmed delete the first row is selected, whether the removal
  // worked or its problem was shown; when the user declines or no row is current, the old position
  // is kept.
  const int row = CurrentRow();
  if (row >= 0 && platform::currentInteraction().confirm(kDeleteQuestion, platform::MessageKind::confirmation,
                                                         platform::kOkCancel, platform::Button::ok) ==
                      platform::ModalResult::ok) {
    std::string problem;
    if (!remove(row, problem)) say(problem);
    reload(0);
    return;
  }
  reload(row);
}

void TfrmPaymentHistoryWindow::Run(const std::function<void()>& command) {
  // The commands run modal dialogs with their own event loops, so this window can be entered again
  // before the first command has returned.
  if (running_) return;  // a second click while one runs
  running_ = true;
  command();
  running_ = false;
}

// ---- Institutional details ----

TfrmClaimPaymentDetails::TfrmClaimPaymentDetails(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromLatin1(kDetailsCaption));
  setObjectName("frmClaimPaymentDetails");
  auto* layout = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  cbdPaidDate = new dbaccess::TCBDateEdit(this);
  cbdPaidDate->setObjectName("cbdPaidDate");
  cbnPaidAmount = moneyEdit(this, "cbnPaidAmount");
  cbPayerDesc = payerCombo(this);
  top->addWidget(new QLabel("Date Paid", this), 0, 0);
  top->addWidget(cbdPaidDate, 0, 1);
  top->addWidget(new QLabel("Amount Paid", this), 1, 0);
  top->addWidget(cbnPaidAmount, 1, 1);
  top->addWidget(new QLabel("Payer Information", this), 2, 0);
  top->addWidget(cbPayerDesc, 2, 1, 1, 3);
  layout->addLayout(top);

  auto* optional = new QGroupBox(" Optional Payment Information ", this);
  auto* og = new QGridLayout(optional);
  cbnDeductible = moneyEdit(optional, "cbnDeductible");
  cbnCoinsurance = moneyEdit(optional, "cbnCoinsurance");
  cbnContractual = moneyEdit(optional, "cbnContractual");
  cbnNonCovered = moneyEdit(optional, "cbnNonCovered");
  cbnDisallowed = moneyEdit(optional, "cbnDisallowed");
  cbeICNDCN = new dbaccess::TCBEdit(optional);
  cbeICNDCN->setObjectName("cbeICNDCN");
  cbeICNDCN->CharCase = dbaccess::TEditCharCase::ecUpperCase;
  // The field takes 23 characters and is made wide enough for 24 of the letter W, so a full entry
  // stays visible.
  cbeICNDCN->setMaxLength(23);
  cbeICNDCN->setMinimumWidth(cbeICNDCN->fontMetrics().horizontalAdvance(QString(24, QLatin1Char('W'))));
  const std::pair<const char*, QWidget*> fields[] = {
      {"Deductible", cbnDeductible},   {"Coinsurance", cbnCoinsurance}, {"Contractual", cbnContractual},
      {"Non-covered", cbnNonCovered}, {"Disallowed", cbnDisallowed},   {"ICN/DCN", cbeICNDCN}};
  int row = 0;
  for (const auto& [caption, w] : fields) {
    og->addWidget(new QLabel(caption, optional), row, 0);
    og->addWidget(w, row, 1);
    ++row;
  }
  og->addWidget(new QLabel("Comments", optional), row, 0, Qt::AlignTop);
  MemoComments = new dbaccess::TCBMemo(optional);
  MemoComments->setObjectName("MemoComments");
  MemoComments->CharCase = dbaccess::TEditCharCase::ecUpperCase;
  MemoComments->setMinimumHeight(MemoComments->fontMetrics().lineSpacing() * 3 + 8);
  og->addWidget(MemoComments, row, 1);
  layout->addWidget(optional);

  addOkCancel(this, layout, BtnOK, BtnCancel);
  // Enter accepts the dialog here, unlike in the professional one, where it must remain usable in
  // the line grid.
  BtnOK->setDefault(true);

  for (dbaccess::TCBEdit* e : std::initializer_list<dbaccess::TCBEdit*>{
           cbdPaidDate, cbnPaidAmount, cbnDeductible, cbnCoinsurance, cbnContractual, cbnNonCovered,
           cbnDisallowed, cbeICNDCN})
    wireAutoTab(this, e, loading_);
}

void TfrmClaimPaymentDetails::Load(const InstitutionalPayment& p, const std::vector<std::string>& payers,
                                   bool readOnly, bool isNew) {
  // Filling the edits raises their change handlers; the flag stops those from tabbing on.
  loading_ = true;
  // Kept so that done() can test the input against the same record number, which decides whether a
  // blank date is allowed.
  loaded_ = p;
  for (const auto& s : payers) cbPayerDesc->addItem(q(s));
  cbdPaidDate->SetDateValue(DateOfStored(p.PayDate));
  // Must follow the addItem calls: the first item added to an empty combo box becomes current and
  // would replace the text set here.
  cbPayerDesc->setEditText(q(p.PayDesc));
  // A new payment takes only its date and payer from p. The amounts are left blank, so the user
  // does not mistake a default for an entered value.
  if (!isNew) {
    showAmount(cbnPaidAmount, p.PayAmt);
    showAmount(cbnDeductible, p.Deduct);
    showAmount(cbnCoinsurance, p.Coins);
    showAmount(cbnContractual, p.Contr);
    showAmount(cbnNonCovered, p.NonCov);
    showAmount(cbnDisallowed, p.Disallow);
    cbeICNDCN->SetText(p.IcnDcn);
    if (!p.Comment.empty()) MemoComments->SetText(p.Comment);
  }
  // Nothing can be accepted in this mode: OK is hidden and Close takes over as the default button,
  // so Enter closes the window.
  if (readOnly) {
    BtnOK->hide();
    BtnCancel->setText("Close");
    core::gui::SetDataControlsReadOnly(this, true);
    cbdPaidDate->setReadOnly(true);
    cbeICNDCN->setReadOnly(true);
    MemoComments->setReadOnly(true);
    for (auto* e : {cbnPaidAmount, cbnDeductible, cbnCoinsurance, cbnContractual, cbnNonCovered, cbnDisallowed})
      e->setReadOnly(true);
    cbPayerDesc->setEnabled(false);
    BtnCancel->setDefault(true);
  }
  loading_ = false;
}

bool TfrmClaimPaymentDetails::Store(InstitutionalPayment& p, std::string& problem) const {
  // A payment with a record number may keep a blank date; one with Record 0 must be given a valid
  // one.
  if (!readDate(cbdPaidDate, p.PayDate, problem, p.Record != 0)) return false;
  const std::pair<const dbaccess::TCBNumEdit*, std::pair<const char*, Amount*>> amounts[] = {
      {cbnPaidAmount, {"Amount Paid", &p.PayAmt}},   {cbnDeductible, {"Deductible", &p.Deduct}},
      {cbnCoinsurance, {"Coinsurance", &p.Coins}},    {cbnContractual, {"Contractual", &p.Contr}},
      {cbnNonCovered, {"Non-covered", &p.NonCov}},   {cbnDisallowed, {"Disallowed", &p.Disallow}}};
  // The amounts are written into p one after the other, so a refusal at "Contractual" leaves the
  // earlier ones already changed. Callers must not use p after a false result.
  for (const auto& [edit, target] : amounts)
    if (!readAmount(edit, target.first, *target.second, problem)) return false;
  // The combo box is editable and sets no length limit of its own, so the text is cut to 40
  // characters here.
  p.PayDesc = cbPayerDesc->currentText().left(40).toStdString();
  p.IcnDcn = cbeICNDCN->Text();
  p.Comment = memoText(MemoComments);
  return true;
}

void TfrmClaimPaymentDetails::done(int result) {
  if (result == QDialog::Accepted) {
    // The check stores into a copy because Store can stop halfway; loaded_ stays as it was for the
    // next attempt. The values themselves are fetched by the caller with a second Store once the
    // dialog has closed.
    InstitutionalPayment probe = loaded_;
    std::string problem;
    if (!Store(probe, problem)) {
      say(problem);
      return;  // stays open
    }
  }
  QDialog::done(result);
}

// ---- Institutional history ----

TfrmClaimPaymentHistory::TfrmClaimPaymentHistory(InstitutionalPaymentHistory& history, QWidget* parent)
    : TfrmPaymentHistoryWindow(kInstitutionalPaymentHelpContext,
                               {"Date Paid", "Amount Paid", "Payer Information", "Deductible", "Coinsurance",
                                "Contractual", "Non-covered", "Disallowed"},
                               {"Total Charges:", "Total Paid:", "Deductible:", "Coinsurance:", "Contractual:",
                                "Non-covered:", "Disallowed:"},
                               parent),
      history_(history) {
  setObjectName("frmClaimPaymentHistory");
}

void TfrmClaimPaymentHistory::Reload(int keepRow) {
  // Refresh has to come first, since the rows, the summary and the button states below are all
  // read from the refreshed history.
  history_.Refresh();
  std::vector<std::vector<std::string>> rows;
  for (const auto& p : history_.Rows())
    rows.push_back({GridDateText(p.PayDate), amountText(p.PayAmt), p.PayDesc, amountText(p.Deduct),
                    amountText(p.Coins), amountText(p.Contr), amountText(p.NonCov), amountText(p.Disallow)});
  Show(rows, history_.SummaryTexts(), history_.Buttons(), keepRow);
}

void TfrmClaimPaymentHistory::NewOrUpdate(bool isNew) {
  const int row = CurrentRow();
  if (!isNew && row < 0) return;
  // A copy, so edits do not touch the history's own row until Save is called.
  InstitutionalPayment payment = isNew ? history_.NewPayment() : history_.Rows()[row];
  TfrmClaimPaymentDetails dialog(this);
  dialog.Load(payment, history_.PayerChoices(), history_.ReadOnly(), isNew);
  if (ExecPaymentWindow(dialog) == QDialog::Accepted) {
    std::string problem;
    // Save runs only if Store succeeds, and either problem is shown. The list is reloaded even
    // after a failure, so it shows what the history really holds.
    if (dialog.Store(payment, problem) && !history_.Save(payment, problem)) say(problem);
    Reload(0);
    return;
  }
  Reload(row);
}

void TfrmClaimPaymentHistory::DeleteCurrent() {
  // The row number is turned into the record number at the moment of deletion, before the reload
  // replaces the rows.
  DeleteConfirmed([this](int row, std::string& problem) { return history_.Delete(history_.Rows()[row].Record, problem); }, [this](int row) { Reload(row); });
}

// ---- Professional details ----

namespace {

const char* const kLineColumns[] = {"Line", "Serv From", "Serv Thru", "Charges", "Units", "Amount Paid",
                                    "Deductible", "Coinsurance", "Disallowed", "D/U"};

// In the order of the grid's columns from "Amount Paid" on: CellChanged subtracts
// kFirstEditableColumn to find the entry, so "Coinsurance", two columns further, is entry 2.
// Moving a column means changing this list, kLineColumns and lineValue together.
constexpr LineColumn kEditable[] = {LineColumn::PayAmt, LineColumn::Deduct, LineColumn::Coins, LineColumn::DisAmt,
                                    LineColumn::DisUnit};

// Columns 0 to 2 hold the line number and the dates and have no amount. They must not be asked for
// here, as the default branch would answer with DisUnit.
Currency lineValue(const PaymentLine& l, int column) {
  switch (column) {
    case 3: return l.Charges;
    case 4: return l.Units;
    case 5: return l.PayAmt;
    case 6: return l.Deduct;
    case 7: return l.Coins;
    case 8: return l.DisAmt;
    default: return l.DisUnit;
  }
}

// Units are kept as Currency but shown without a money sign: 3 becomes "3.00".
std::string unitsText(Currency c) { return platform::delphi::FormatCurr("#0.00", c); }

}  // namespace

TfrmClaimPayment1500Details::TfrmClaimPayment1500Details(ProfessionalPaymentDetails& details,
                                                         const std::vector<std::string>& payers, QWidget* parent)
    : QDialog(parent), details_(details) {
  setWindowTitle(QString::fromLatin1(kDetailsCaption));
  setObjectName("frmClaimPayment1500Details");
  auto* layout = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  cbdPaidDate = new dbaccess::TCBDateEdit(this);
  cbdPaidDate->setObjectName("cbdPaidDate");
  cbnPaidAmount = moneyEdit(this, "cbnPaidAmount");
  // Not typed by the user: CellChanged refreshes it from the details' paid amount after each
  // accepted line value.
  cbnPaidAmount->setReadOnly(true);
  cbPayerDesc = payerCombo(this);
  top->addWidget(new QLabel("Date Paid", this), 0, 0);
  top->addWidget(cbdPaidDate, 0, 1);
  top->addWidget(new QLabel("Amount Paid", this), 0, 2);
  top->addWidget(cbnPaidAmount, 0, 3);
  top->addWidget(new QLabel("Payer Information", this), 1, 0);
  top->addWidget(cbPayerDesc, 1, 1, 1, 3);
  top->addWidget(new QLabel("Comments", this), 2, 0, Qt::AlignTop);
  MemoComments = new dbaccess::TCBMemo(this);
  MemoComments->setObjectName("MemoComments");
  MemoComments->CharCase = dbaccess::TEditCharCase::ecUpperCase;
  MemoComments->setMaximumHeight(MemoComments->fontMetrics().lineSpacing() * 3 + 10);
  top->addWidget(MemoComments, 2, 1, 1, 3);
  layout->addLayout(top);

  lblLines = new QLabel("Line Item Payment Information:", this);
  layout->addWidget(lblLines);
  LinePaymentGrid = new QTableWidget(0, 10, this);
  LinePaymentGrid->setObjectName("LinePaymentGrid");
  QStringList headers;
  for (const char* c : kLineColumns) headers << QString::fromLatin1(c);
  LinePaymentGrid->setHorizontalHeaderLabels(headers);
  LinePaymentGrid->verticalHeader()->hide();
  LinePaymentGrid->horizontalHeader()->setSectionsMovable(false);
  LinePaymentGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  platform::KeepColumnsFitted(LinePaymentGrid);
  layout->addWidget(LinePaymentGrid, 1);

  addOkCancel(this, layout, BtnOK, BtnCancel);
  // With auto-default on, Enter pressed while working in the line grid could set off OK or Cancel.
  BtnOK->setAutoDefault(false);
  BtnCancel->setAutoDefault(false);
  wireAutoTab(this, cbdPaidDate, loading_);

  const ProfessionalPayment& p = details_.Payment();
  for (const auto& s : payers) cbPayerDesc->addItem(q(s));
  cbdPaidDate->SetDateValue(DateOfStored(p.PayDate));
  cbPayerDesc->setEditText(q(p.PayDesc));
  MemoComments->SetText(p.Comment);
  cbnPaidAmount->SetNumericValue(toDouble(p.PayAmt));
  // The date can be entered only for a new payment; StoreHeader accordingly reads it back only
  // then.
  if (!details_.IsNew()) cbdPaidDate->setEnabled(false);
  // The grid is filled before cellChanged is connected, so the initial texts are not taken for
  // user input.
  FillLines();
  if (details_.ReadOnly()) {
    BtnOK->hide();
    BtnCancel->setText("Close");
    cbnPaidAmount->setEnabled(false);
    cbPayerDesc->setEnabled(false);
    LinePaymentGrid->setEnabled(false);
    MemoComments->setEnabled(false);
  }
  connect(LinePaymentGrid, &QTableWidget::cellChanged, this, &TfrmClaimPayment1500Details::CellChanged);
  // The read-only columns are skipped: entering one goes to "Amount Paid".
  connect(LinePaymentGrid, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
    // Setting the current cell raises this signal again, but then with the editable column, so the
    // condition fails and the recursion ends after one step.
    if (row >= 0 && column >= 0 && column < kFirstEditableColumn) LinePaymentGrid->setCurrentCell(row, kFirstEditableColumn);
  });
  resize(760, 460);
  // Cleared last: until now auto-tab and CellChanged ignore changes.
  loading_ = false;
}

void TfrmClaimPayment1500Details::FillLines() {
  const QColor light = palette().color(QPalette::Midlight);
  const auto& lines = details_.Lines();
  LinePaymentGrid->setRowCount(static_cast<int>(lines.size()));
  for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
    const PaymentLine& l = lines[r];
    const std::string texts[] = {std::to_string(l.Line), GridDateText(l.ServFrom), GridDateText(l.ServTo)};
    for (int c = 0; c < 10; ++c) {
      // The first three columns are ready texts, 4 and 9 are units, and the others are money.
      const std::string text = c < 3 ? texts[c] : (c == 4 || c == 9) ? unitsText(lineValue(l, c))
                                                                     : GridMoneyText(lineValue(l, c));
      auto* item = new QTableWidgetItem(q(text));
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The item flag blocks editing even though the grid's edit triggers are all on; the shading
      // shows the user which cells are fixed.
      if (c < kFirstEditableColumn) {
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        item->setBackground(light);
      }
      LinePaymentGrid->setItem(r, c, item);
    }
  }
  fitGrid(LinePaymentGrid);
}

void TfrmClaimPayment1500Details::CellChanged(int row, int column) {
  // Also returns for the setText calls further down, which raise the same signal while loading_ is
  // set.
  if (loading_ || column < kFirstEditableColumn) return;
  QTableWidgetItem* item = LinePaymentGrid->item(row, column);
  QString text = item->text().trimmed();
  // Undoes the grid's own money format, since the user may edit a formatted text: "$(1,234.50)"
  // becomes "(1234.50)" and then "-1234.50".
  text.remove(QLatin1Char('$')).remove(QLatin1Char(','));
  const bool negative = text.startsWith('(') && text.endsWith(')');
  if (negative) text = "-" + text.mid(1, text.size() - 2);
  // An emptied cell counts as zero and is not refused.
  const auto value = text.isEmpty() ? std::optional<Currency>(Currency{})
                                    : platform::delphi::TryStrToCurr(text.toStdString());
  const LineColumn which = kEditable[column - kFirstEditableColumn];
  const PaymentLine& before = details_.Lines()[row];
  // The width includes the decimal point and two decimals, so 11 leaves 8 digits before the point
  // and 10 leaves 7.
  const int maxLength = which == LineColumn::DisUnit ? 10 : 11;
  loading_ = true;
  // Units() counts ten-thousandths, hence the factor 10000. Money must stay below 100,000,000 and
  // disallowed units below 10,000,000, in either sign.
  if (!value || std::llabs(value->Units()) >= static_cast<long long>(std::pow(10, maxLength - 3)) * 10000) {
    say("'" + item->text().toStdString() + "' is not a valid amount.");
    // The details still hold the old value, as SetLineValue was not called, so the cell is put
    // back from there.
    item->setText(q(which == LineColumn::DisUnit ? unitsText(lineValue(before, column))
                                                 : GridMoneyText(lineValue(before, column))));
  } else {
    // The value goes into the details before the total is read, as PaidAmount is expected to
    // include it; the cell is then rewritten in the standard format.
    details_.SetLineValue(static_cast<std::size_t>(row), which, *value);
    item->setText(q(which == LineColumn::DisUnit ? unitsText(*value) : GridMoneyText(*value)));
    cbnPaidAmount->SetNumericValue(toDouble(details_.PaidAmount()));
  }
  loading_ = false;
}

bool TfrmClaimPayment1500Details::StoreHeader(std::string& problem) {
  // Works on the details' own payment, not on a copy. The date is read first, so a refused date
  // leaves payer and comment unchanged.
  ProfessionalPayment& p = details_.Payment();
  if (details_.IsNew() && !readDate(cbdPaidDate, p.PayDate, problem)) return false;
  p.PayDesc = cbPayerDesc->currentText().left(40).toStdString();
  p.Comment = memoText(MemoComments);
  return true;
}

void TfrmClaimPayment1500Details::done(int result) {
  if (result == QDialog::Accepted) {
    std::string problem;
    if (!StoreHeader(problem)) {
      say(problem);
      return;
    }
    // Checked after the header is stored and before anything is committed. The refusal's row is an
    // index into the lines and so the grid row to which the user is taken.
    if (const auto refusal = details_.Check()) {
      say(refusal->Message);
      LinePaymentGrid->setFocus();
      LinePaymentGrid->setCurrentCell(static_cast<int>(refusal->Row), kFirstEditableColumn);
      return;  // stays open
    }
    // The caller commits here while the dialog is still open, so a failed write leaves the typed
    // values on screen for another try. Without a handler the dialog simply accepts.
    if (OnAccept && !OnAccept()) return;
  }
  QDialog::done(result);
}

// ---- Professional history ----

TfrmClaimPaymentHistory1500::TfrmClaimPaymentHistory1500(ProfessionalPaymentHistory& history, QWidget* parent)
    : TfrmPaymentHistoryWindow(kProfessionalPaymentHelpContext,
                               {"Date Paid", "Amount Paid", "Payer Information", "Deductible", "Coinsurance",
                                "Disallow Amt", "Dis Units"},
                               {"Total Charges:", "Total Paid:", "Deductibles:", "Coinsurance:", "Disallowed:"},
                               parent),
      history_(history) {
  setObjectName("frmClaimPaymentHistory1500");
  core::gui::ScaleFormConstraints(this);
}

void TfrmClaimPaymentHistory1500::Reload(int keepRow) {
  history_.Refresh();
  std::vector<std::vector<std::string>> rows;
  for (const auto& p : history_.Rows())
    rows.push_back({GridDateText(p.PayDate), GridMoneyText(p.PayAmt), p.PayDesc, GridMoneyText(p.Deduct),
                    GridMoneyText(p.Coins), GridMoneyText(p.DisAmt), unitsText(p.DisUnit)});
  Show(rows, history_.SummaryTexts(), history_.Buttons(), keepRow);
}

void TfrmClaimPaymentHistory1500::NewOrUpdate(bool isNew) {
  const int row = CurrentRow();
  if (!isNew && row < 0) return;
  std::string error;
  // A null payment asks for new details. If none can be opened, the error is shown and the
  // selection stays where it was.
  auto details = history_.OpenDetails(isNew ? nullptr : &history_.Rows()[row], error);
  if (!details) {
    say(error);
    Reload(row);
    return;
  }
  // Stays false when the user cancels or each commit fails; it decides afterwards which row is
  // selected, so the dialog's result is not needed.
  bool written = false;
  {
    // The inner block ends the dialog's life before the details are closed, because the dialog
    // keeps a reference to them.
    TfrmClaimPayment1500Details dialog(*details, history_.PayerChoices(), this);
    dialog.OnAccept = [&] {
      std::string problem;
      written = history_.Commit(*details, problem);
      if (!written) say(problem);
      return written;
    };
    ExecPaymentWindow(dialog);
  }
  details->Close();  // the work table goes however the dialog ended
  Reload(written ? 0 : row);
}

void TfrmClaimPaymentHistory1500::DeleteCurrent() {
  // Hands over the whole payment, where the institutional window passes only the record number.
  DeleteConfirmed([this](int row, std::string& problem) { return history_.Delete(history_.Rows()[row], problem); }, [this](int row) { Reload(row); });
}

}  // namespace claims::payments
