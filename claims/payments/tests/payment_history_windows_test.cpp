/*
 * Works the payment history windows and their details dialogs with clicks, keys and cell edits,
 * and checks what they show and what reaches the tables. The modal loop is replaced by a function
 * that shows each window and hands it to the next script in a queue; a script about to open a
 * further window first queues the script for that one. Once the outer call returns, the tests look
 * at the filled info, the payment rows and the claim header. The last part puts the institutional
 * details dialog through the shared check of typed fields.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <deque>
#include <filesystem>
#include <functional>

#include "claims/framework/cycle/claim_write_gate.h"
#include "claims/payments/qt/payment_history_entry.h"
#include "claims/payments/qt/payment_history_windows.h"
#include "core/recordsets/claim_record_sets.h"
#include "core/recordsets/record_set_fixture.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/controls/cb_memo.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "reference/testing/typed_fields_table.h"

namespace claims::payments {
namespace {

using core::recordsets::testing_support::RecordSetTest;
namespace rs = core::recordsets;
using Script = std::function<void(QDialog&)>;

// The output directory is made first, since saving an image does not create it; a failed save
// counts as a test failure.
void Screenshot(QWidget& w, const char* name) {
  QDir().mkpath(QString::fromLatin1(kestr::testing::kTestOutputDir));
  EXPECT_TRUE(w.grab().save(QString::fromLatin1(kestr::testing::kTestOutputDir) + "/" + name));
}

Currency money(const char* t) { return platform::delphi::StrToCurr(t); }

// A dynamic cast, so that a script handed another kind of window than it expects gets a null
// pointer and the expectation fails.
template <class T>
T& as(QDialog& d) {
  T* t = dynamic_cast<T*>(&d);
  EXPECT_NE(t, nullptr);
  return *t;
}

// Keeps the order of the summary captions, so a whole summary can be compared with one list.
std::vector<std::string> summaryOf(const TfrmPaymentHistoryWindow& w) {
  std::vector<std::string> out;
  for (QLabel* l : w.SummaryValues) out.push_back(l->text().toStdString());
  return out;
}

// A cell without an item reads as empty text, the same as a cell with a blank item.
std::string cell(QTableWidget* g, int r, int c) { return g->item(r, c) ? g->item(r, c)->text().toStdString() : ""; }

// Each modal run shows its window and hands it to the next script; a
// window without a script is closed as Cancel would.
class PaymentWindows : public RecordSetTest {
 protected:
  void SetUp() override {
    // Qt needs its application object before any widget is made, so this comes ahead of everything
    // else.
    platform::testing::testApp();
    RecordSetTest::SetUp();
    privateDir = install + "private/";
    std::filesystem::create_directories(privateDir);
    // Stands in for exec() of every window and dialog of this module. Nested windows come through
    // here again while the outer script is still running.
    SetPaymentWindowExec([this](QDialog& d) {
      d.show();
      // Lets Qt carry out the show and the layout, so that visibility, cell positions and
      // screenshots are right when the script starts.
      QApplication::processEvents();
      if (scripts.empty()) {
        d.reject();
      } else {
        // Taken off the queue before it runs, because the script may queue another one and open a
        // window that takes the front entry at once.
        Script s = std::move(scripts.front());
        scripts.pop_front();
        s(d);
      }
      stillOpen = d.isVisible();
      // A script may leave its window open; it is then closed as by Cancel. A window the script
      // closed with OK keeps its own result.
      if (d.isVisible()) d.reject();
      return d.result();
    });
  }
  void TearDown() override {
    // The function holds a pointer to this fixture and must be gone before the fixture is; an
    // empty one brings back the real exec().
    SetPaymentWindowExec(nullptr);
    RecordSetTest::TearDown();
  }
  // First in, first out. An empty queue at the end of a test proves that each expected window did
  // appear.
  std::deque<Script> scripts;
  bool stillOpen = false;
  std::string privateDir;
  // Takes the place of message boxes and the busy cursor: it records the texts shown and gives the
  // answers queued by a test.
  platform::RecordingInteraction ui;
  // Declared after ui and so destroyed before it, which keeps the object it refers to alive for as
  // long as it is installed.
  platform::ScopedInteraction scope{ui};
};

// ---- Institutional ----

class InstitutionalWindows : public PaymentWindows {
 protected:
  void SetUp() override {
    PaymentWindows::SetUp();
    useTables(rs::kClaimTablesUB92);
    // The header starts as TR, so a PD found later was written by the code under test.
    addRow("BCCLAIM", 12, 1, {{"LOCATION", "TR"}});
    info.ClaimNumber = 12;
    info.TotalCharges = 1234.5;
    info.SubmissionPayerDesc = "MCR01 - MEDICARE PART A";
    info.Payer1Desc = "MCR01 - MEDICARE PART A";
    info.Payer2Desc = "BCBS1 - BLUE CROSS";
  }
  // Each row carries a deductible of 10, which makes a summary of three rows show $30.00.
  void add(const char* date, const char* amount) {
    addRow("BCCPYMNT", 12, 1,
           {{"CY_PAYDATE", date}, {"CY_PAYAMT", amount}, {"CY_DEDUCT", "10"}, {"CY_COINS", "0"}, {"CY_CONTR", "0"},
            {"CY_NONCOV", "0"}, {"CY_DISALOW", "0"}, {"CY_PAYDESC", "MCR01 - MEDICARE PART A"}, {"CY_COMMENT", ""}});
  }
  TClaimPaymentHistoryInfo info;
};

TEST_F(InstitutionalWindows, TheWindowShowsRowsSummaryAndButtons) {
  add("20240301", "100.00");
  add("20240315", "50.00");
  add("20240320", "-25.00");
  scripts.push_back([this](QDialog& d) {
    auto& w = as<TfrmClaimPaymentHistory>(d);
    // The hourglass while the window was made and filled, not while it is in use.
    EXPECT_EQ(ui.busyShown(), 1);
    EXPECT_EQ(ui.busyDepth(), 0);
    EXPECT_EQ(w.windowTitle().toStdString(), "Claim Payment History");
    EXPECT_EQ(w.HelpContext, 89);
    EXPECT_EQ(w.gbSummary->title().toStdString(), " Claim Payment History Summary ");
    ASSERT_EQ(w.PaymentGrid->rowCount(), 3);
    EXPECT_EQ(cell(w.PaymentGrid, 0, 0), "03/01/2024");
    // The grid puts the currency sign inside the brackets of a negative amount.
    EXPECT_EQ(cell(w.PaymentGrid, 2, 1), "($25.00)");
    // 100 + 50 - 25 is the $125.00 paid, and three times 10 the $30.00 deductible; the charges
    // come from info, with the thousands separated.
    EXPECT_EQ(summaryOf(w), (std::vector<std::string>{"$1,234.50", "$125.00", "$30.00", "$0.00", "$0.00", "$0.00",
                                                      "$0.00"}));
    EXPECT_TRUE(w.BtnNew->isEnabled() && w.BtnUpdate->isEnabled() && w.BtnDelete->isEnabled());
    EXPECT_EQ(w.BtnUpdate->text().toStdString(), "&View/Update");
    // An empty list means that no text in the window is cut off by its control.
    EXPECT_EQ(platform::testing::CutTexts(&w), std::vector<std::string>{});
    Screenshot(w, "claim_payment_history_ub92.png");
  });
  framework::ClaimWriteGate gate;
  // The gate is opened for an editable claim here; the read-only tests pass true first.
  gate.Open(false, false);
  ASSERT_TRUE(ShowPaymentHistoryFromClaimForm(gate, ctx, info, 0));
  EXPECT_TRUE(info.HasPayments);
  // The latest payment sets the paid date, even though it is the negative one.
  EXPECT_EQ(StoredDate(info.PaidDate), "20240320");
  EXPECT_EQ(info.PaidAmount, 125);
  EXPECT_EQ(field("BCCLAIM", "CLM_ALL", 12, "LOCATION"), "PD");
}

// Takes one payment from New through viewing to Delete in a single run of the history window, then
// records the empty history on the claim.
TEST_F(InstitutionalWindows, NewThroughTheDetailsJoinsTheCommentAndDeleteEmptiesTheClaim) {
  scripts.push_back([this](QDialog& d) {
    auto& w = as<TfrmClaimPaymentHistory>(d);
    EXPECT_FALSE(w.BtnUpdate->isEnabled());
    EXPECT_FALSE(w.BtnDelete->isEnabled());
    // Queued before the click on New, because the click does not return until the details dialog
    // has closed.
    scripts.push_back([](QDialog& dd) {
      auto& f = as<TfrmClaimPaymentDetails>(dd);
      EXPECT_EQ(f.windowTitle().toStdString(), "Claim Payment Details");
      EXPECT_EQ(f.cbPayerDesc->currentText().toStdString(), "MCR01 - MEDICARE PART A");
      // The two payers set in info, of which the submission payer is chosen beforehand.
      EXPECT_EQ(f.cbPayerDesc->count(), 2);
      f.cbdPaidDate->SetDateValue(platform::delphi::EncodeDate(2024, 3, 15));
      f.cbnPaidAmount->SetNumericValue(150);
      f.MemoComments->setPlainText("FIRST LINE \nSECOND LINE");
      EXPECT_EQ(platform::testing::CutTexts(&f), std::vector<std::string>{});
      Screenshot(f, "claim_payment_details_ub92.png");
      QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    });
    QTest::mouseClick(w.BtnNew, Qt::LeftButton);
    ASSERT_EQ(w.PaymentGrid->rowCount(), 1);
    EXPECT_EQ(w.SummaryValues[1]->text().toStdString(), "$150.00");
    // View/Update brings the comment back as one line.
    scripts.push_back([](QDialog& dd) {
      auto& f = as<TfrmClaimPaymentDetails>(dd);
      EXPECT_EQ(f.MemoComments->Text(), "FIRST LINE SECOND LINE");
      EXPECT_EQ(f.cbnPaidAmount->GetNumericValue(), 150);
    });
    // Return in the grid opens the current row just as View/Update does. The script leaves the
    // dialog open, so it is closed as cancelled and changes nothing.
    QTest::keyClick(w.PaymentGrid, Qt::Key_Return);
    // The answer has to be waiting before the click, since the question is asked and answered
    // within it.
    ui.answerNext(platform::ModalResult::ok);
    QTest::mouseClick(w.BtnDelete, Qt::LeftButton);
    EXPECT_EQ(w.PaymentGrid->rowCount(), 0);
  });
  ShowClaimPaymentHistory(ctx, info);
  EXPECT_TRUE(scripts.empty());
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{kDeleteQuestion}));
  EXPECT_FALSE(info.HasPayments);
  EXPECT_EQ(info.PaidAmount, 0);
  // The window fills info; putting the paid fields on the claim header is a call of its own.
  ASSERT_TRUE(RecordClaimPaymentHistory(ctx, info));
  EXPECT_EQ(field("BCCLAIM", "CLM_ALL", 12, "LOCATION"), "TR");
  EXPECT_EQ(field("BCCLAIM", "CLM_ALL", 12, "C_PAIDDATE"), "");
}

TEST_F(InstitutionalWindows, AnAmountThatDoesNotFitIsRefusedInTheDialog) {
  scripts.push_back([this](QDialog& d) {
    scripts.push_back([this](QDialog& dd) {
      auto& f = as<TfrmClaimPaymentDetails>(dd);
      // Set as text and not typed, so the value gets past any limit on keystrokes and it is the
      // check behind OK that has to refuse it.
      f.cbnPaidAmount->setText("12345678901234");
      QTest::mouseClick(f.BtnOK, Qt::LeftButton);
      // A refused OK leaves the dialog open with its reason shown. The exec function then cancels
      // it, so no payment row may exist afterwards.
      EXPECT_TRUE(f.isVisible());
      EXPECT_FALSE(ui.texts().empty());
    });
    QTest::mouseClick(as<TfrmClaimPaymentHistory>(d).BtnNew, Qt::LeftButton);
  });
  ShowClaimPaymentHistory(ctx, info);
  EXPECT_TRUE(rows("BCCPYMNT", "CY_CLAIM", 12).empty());
}

// Being read-only covers the payments but not the header's summary of them: the claim goes from TR
// to PD although nothing in the window can be changed.
TEST_F(InstitutionalWindows, ReadOnlyViewsWithCloseAndStillRecordsThePaidFields) {
  add("20240301", "100.00");
  info.ReadOnly = true;
  const auto before = rows("BCCPYMNT", "CY_CLAIM", 12);
  scripts.push_back([this](QDialog& d) {
    auto& w = as<TfrmClaimPaymentHistory>(d);
    EXPECT_FALSE(w.BtnNew->isEnabled());
    EXPECT_FALSE(w.BtnDelete->isEnabled());
    EXPECT_EQ(w.BtnUpdate->text().toStdString(), "&View");
    scripts.push_back([](QDialog& dd) {
      auto& f = as<TfrmClaimPaymentDetails>(dd);
      EXPECT_FALSE(f.BtnOK->isVisible());
      EXPECT_EQ(f.BtnCancel->text().toStdString(), "Close");
      EXPECT_TRUE(f.cbnPaidAmount->isReadOnly());
      EXPECT_FALSE(f.cbPayerDesc->isEnabled());
      // Keys sent to a read-only edit must have no effect; the comparison of the rows after the
      // window shows whether they had.
      QTest::keyClicks(f.cbnPaidAmount, "9");
      f.accept();  // even a forced OK writes nothing
    });
    QTest::mouseClick(w.BtnUpdate, Qt::LeftButton);
  });
  framework::ClaimWriteGate gate;
  gate.Open(true, false);
  ASSERT_TRUE(ShowPaymentHistoryFromClaimForm(gate, ctx, info, 0));
  EXPECT_EQ(rows("BCCPYMNT", "CY_CLAIM", 12), before);
  EXPECT_EQ(field("BCCLAIM", "CLM_ALL", 12, "LOCATION"), "PD");
  // The paid fields were written through the read-only gate without the gate counting a refusal.
  EXPECT_EQ(gate.Refused(), 0);
}

// ---- Professional ----

class ProfessionalWindows : public PaymentWindows {
 protected:
  void SetUp() override {
    PaymentWindows::SetUp();
    useTables(rs::kClaimTables1500);
    addRow("BSCLAIM", 30, 1, {{"LOCATION", "TR"}});
    for (int line : {1, 2})
      addRow("BSLINES", 30, line,
             {{"LINE", std::to_string(line)}, {"L_CHARGES", line == 1 ? "100" : "250.5"}, {"L_UNITS", "1"},
              {"L_FROM", "20240201"}, {"L_TO", "20240203"}});
    info.ClaimNumber = 30;
    info.TotalCharges = 350.5;
    info.SubmissionPayerDesc = "MCR02 - MEDICARE PART B";
    info.Payer1Desc = "MCR02 - MEDICARE PART B";
  }
  // Types a value into a line cell as the grid's editor would leave it.
  static void type(TfrmClaimPayment1500Details& f, int row, int column, const char* text) {
    // Setting the item's text makes the grid report a changed cell, so the dialog's checks,
    // messages and new total have all happened when this returns.
    f.LinePaymentGrid->item(row, column)->setText(QString::fromLatin1(text));
  }
  // Shows whether a work table exists: two files while a details dialog is open, none once it has
  // closed.
  std::vector<std::string> privateFiles() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(privateDir)) out.push_back(e.path().filename());
    return out;
  }
  TClaimPaymentHistory1500Info info;
};

// Takes one dialog through two refused OKs and an accepted one, without reopening it, so the
// entries have to survive each refusal.
TEST_F(ProfessionalWindows, NewPaymentOnTheLineGridAndItsRefusals) {
  scripts.push_back([this](QDialog& d) {
    auto& w = as<TfrmClaimPaymentHistory1500>(d);
    EXPECT_EQ(w.HelpContext, 22);
    scripts.push_back([this](QDialog& dd) {
      auto& f = as<TfrmClaimPayment1500Details>(dd);
      EXPECT_EQ(privateFiles().size(), 2u);
      ASSERT_EQ(f.LinePaymentGrid->rowCount(), 2);
      EXPECT_EQ(cell(f.LinePaymentGrid, 1, 3), "$250.50");
      // The columns before 5 describe the service line and are for display; the payment values
      // start at 5.
      EXPECT_FALSE(f.LinePaymentGrid->item(0, 3)->flags() & Qt::ItemIsEditable);
      EXPECT_TRUE(f.LinePaymentGrid->item(0, 5)->flags() & Qt::ItemIsEditable);
      // Choosing a cell in a display column moves the cursor on to the first editable column of
      // the same row.
      f.LinePaymentGrid->setCurrentCell(1, 1);
      EXPECT_EQ(f.LinePaymentGrid->currentColumn(), 5);
      // The paid amount is the sum of the lines and cannot be typed.
      EXPECT_TRUE(f.cbnPaidAmount->isReadOnly());

      type(f, 0, 9, "2");  // disallowed units alone
      QTest::mouseClick(f.BtnOK, Qt::LeftButton);
      EXPECT_TRUE(f.isVisible());
      EXPECT_EQ(ui.texts().back(), kNoLinePayment);
      // Together with the next three entries this makes 80 + 10 + 10 + 0.01 = 100.01 on a line
      // charged 100, one cent too much.
      type(f, 0, 5, "80");
      type(f, 0, 6, "10");
      type(f, 0, 7, "10");
      type(f, 0, 8, "0.01");
      QTest::mouseClick(f.BtnOK, Qt::LeftButton);
      EXPECT_TRUE(f.isVisible());
      EXPECT_EQ(ui.texts().back(), kLineSumTooHigh);
      // After the refusal the cursor stands on the line at fault, in the first editable column.
      EXPECT_EQ(f.LinePaymentGrid->currentRow(), 0);
      EXPECT_EQ(f.LinePaymentGrid->currentColumn(), 5);
      // Brings the line to exactly 100, which is allowed.
      type(f, 0, 8, "0");
      type(f, 1, 5, "120.25");
      EXPECT_EQ(f.cbnPaidAmount->GetNumericValue(), 200.25);
      EXPECT_EQ(platform::testing::CutTexts(&f), std::vector<std::string>{});
      Screenshot(f, "claim_payment_details_1500.png");
      QTest::mouseClick(f.BtnOK, Qt::LeftButton);
      EXPECT_FALSE(f.isVisible());
    });
    QTest::mouseClick(w.BtnNew, Qt::LeftButton);
    // The click has returned, so the dialog is gone and its work table with it.
    EXPECT_TRUE(privateFiles().empty());
    ASSERT_EQ(w.PaymentGrid->rowCount(), 1);
    EXPECT_EQ(cell(w.PaymentGrid, 0, 1), "$200.25");
    // The disallowed units from the first, refused attempt were kept and saved with the payment.
    EXPECT_EQ(cell(w.PaymentGrid, 0, 6), "2.00");
    EXPECT_EQ(summaryOf(w), (std::vector<std::string>{"$350.50", "$200.25", "$10.00", "$10.00", "$0.00"}));
    EXPECT_EQ(platform::testing::CutTexts(&w), std::vector<std::string>{});
    Screenshot(w, "claim_payment_history_1500.png");
  });
  ShowClaimPaymentHistory1500(ctx, privateDir, info);
  EXPECT_TRUE(scripts.empty());
  EXPECT_TRUE(info.HasPayments);
  EXPECT_EQ(info.TotalPaid, 200.25);
  // One row for each line with a payment; the payment's own row does not appear under this tag.
  EXPECT_EQ(rows("BSCPYMNT", "BY_LINE", 30).size(), 2u);
}

TEST_F(ProfessionalWindows, CancelLeavesNothingAndReadOnlyViewShowsTheLines) {
  {
    // Makes a payment without any window. The inner scope ends the details object, so its work
    // table is gone before the windows open.
    ProfessionalPaymentHistory h(ctx, privateDir, info);
    std::string error;
    auto d = h.OpenDetails(nullptr, error);
    ASSERT_TRUE(d);
    d->Payment().PayDate = "20240310";
    d->SetLineValue(1, LineColumn::PayAmt, money("75"));
    ASSERT_TRUE(h.Commit(*d, error)) << error;
  }
  const auto before = rows("BSCPYMNT", "CY_CLAIM", 30);
  scripts.push_back([this](QDialog& d) {
    scripts.push_back([](QDialog& dd) {
      auto& f = as<TfrmClaimPayment1500Details>(dd);
      // A value is entered before Cancel, so that there is something to throw away.
      type(f, 0, 5, "5");
      QTest::mouseClick(f.BtnCancel, Qt::LeftButton);
    });
    QTest::mouseClick(as<TfrmClaimPaymentHistory1500>(d).BtnNew, Qt::LeftButton);
  });
  ShowClaimPaymentHistory1500(ctx, privateDir, info);
  EXPECT_EQ(rows("BSCPYMNT", "CY_CLAIM", 30), before);
  EXPECT_TRUE(privateFiles().empty());

  info.ReadOnly = true;
  scripts.push_back([this](QDialog& d) {
    auto& w = as<TfrmClaimPaymentHistory1500>(d);
    EXPECT_FALSE(w.BtnNew->isEnabled());
    EXPECT_FALSE(w.BtnDelete->isEnabled());
    EXPECT_EQ(w.BtnUpdate->text().toStdString(), "&View");
    scripts.push_back([](QDialog& dd) {
      auto& f = as<TfrmClaimPayment1500Details>(dd);
      EXPECT_FALSE(f.BtnOK->isVisible());
      EXPECT_EQ(f.BtnCancel->text().toStdString(), "Close");
      EXPECT_FALSE(f.LinePaymentGrid->isEnabled());
      EXPECT_FALSE(f.cbdPaidDate->isEnabled());
      EXPECT_EQ(cell(f.LinePaymentGrid, 1, 5), "$75.00");
    });
    // The rectangle is in the coordinates of the viewport, so the mouse events are sent there and
    // not to the grid itself.
    const QPoint at = w.PaymentGrid->visualItemRect(w.PaymentGrid->item(0, 0)).center();
    // The plain click comes first: a Qt item view treats a double click on an item it has not seen
    // pressed as an ordinary press, and the details would not open.
    QTest::mouseClick(w.PaymentGrid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w.PaymentGrid->viewport(), Qt::LeftButton, {}, at);
  });
  // A transmitted claim's form opens read-only: the paid fields still go through its gate.
  framework::ClaimWriteGate gate;
  gate.Open(true, false);
  ASSERT_TRUE(ShowPaymentHistory1500FromClaimForm(gate, ctx, privateDir, info, 0));
  EXPECT_TRUE(scripts.empty());
  EXPECT_EQ(rows("BSCPYMNT", "CY_CLAIM", 30), before);
  EXPECT_EQ(field("BSCLAIM", "CLM_ALL", 30, "LOCATION"), "PD");
  // The date comes from the payment made at the start, the only one on the claim.
  EXPECT_EQ(field("BSCLAIM", "CLM_ALL", 30, "C_PAIDDATE"), "20240310");
}

// A refused value must leave no trace: one message, the previous text back in the cell and the
// total unchanged.
TEST_F(ProfessionalWindows, ALineValueThatCannotBeReadOrDoesNotFitIsRefused) {
  scripts.push_back([this](QDialog& d) {
    scripts.push_back([this](QDialog& dd) {
      auto& f = as<TfrmClaimPayment1500Details>(dd);
      type(f, 0, 5, "12.5");
      // No number at all, more digits than the amount field takes, and a number with two points.
      for (const char* bad : {"abc", "123456789", "1.2.3"}) {
        SCOPED_TRACE(bad);
        // Forgets earlier messages, so that the count below belongs to this value alone.
        ui.clear();
        type(f, 0, 5, bad);
        EXPECT_EQ(ui.texts().size(), 1u);
        EXPECT_EQ(cell(f.LinePaymentGrid, 0, 5), "$12.50");
        EXPECT_EQ(f.cbnPaidAmount->GetNumericValue(), 12.5);
      }
      ui.clear();
      type(f, 0, 9, "12345678");  // D/U holds seven digits before the point
      EXPECT_EQ(ui.texts().size(), 1u);
      type(f, 0, 9, "1234567");
      EXPECT_EQ(cell(f.LinePaymentGrid, 0, 9), "1234567.00");
      // The large number of units is no obstacle to OK: units are not money and do not enter the
      // sum held against the line's charges, which stays at 12.50.
      QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    });
    QTest::mouseClick(as<TfrmClaimPaymentHistory1500>(d).BtnNew, Qt::LeftButton);
  });
  ShowClaimPaymentHistory1500(ctx, privateDir, info);
  EXPECT_TRUE(scripts.empty());
  EXPECT_EQ(info.TotalPaid, 12.5);
}

// ---- Typed fields of the institutional details ----

// View/Update of one stored payment row, OK as the history window takes it.
class PaymentDetailsTypedForm : public reference::testing::TypedForm {
 public:
  explicit PaymentDetailsTypedForm(rs::RecordSetContext ctx) : ctx_(std::move(ctx)) {}
  std::string Table() const override { return "BCCPYMNT"; }
  // Shows the dialog without a modal loop and lets work drive it. The session's controls and
  // functions refer to local variables here, so they must not be used after work returns.
  void Edit(std::int32_t recNo, const std::function<void(Session&)>& work) override {
    TClaimPaymentHistoryInfo info;
    // The claim number the fixture gives its single row.
    info.ClaimNumber = 5;
    InstitutionalPaymentHistory history(ctx_, info);
    ASSERT_TRUE(history.Refresh());
    ASSERT_EQ(history.Rows().size(), 1u);
    InstitutionalPayment payment = history.Rows()[0];
    ASSERT_EQ(payment.Record, recNo);
    TfrmClaimPaymentDetails dialog;
    // Loaded without a payer list, as an editable payment that already exists.
    dialog.Load(payment, {}, false, false);
    dialog.show();
    QApplication::processEvents();
    Session s;
    // Ties each table field to its edit control, so the check can enter values by field name.
    s.Controls = {{"CY_PAYDATE", dialog.cbdPaidDate},     {"CY_PAYAMT", dialog.cbnPaidAmount},
                  {"CY_DEDUCT", dialog.cbnDeductible},    {"CY_COINS", dialog.cbnCoinsurance},
                  {"CY_CONTR", dialog.cbnContractual},    {"CY_NONCOV", dialog.cbnNonCovered},
                  {"CY_DISALOW", dialog.cbnDisallowed}};
    bool accepted = false;
    s.Accept = [&] {
      QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
      std::string problem;
      // Three steps, each needing the one before: the dialog accepted OK, its entries fit into the
      // payment, and the row was saved. A refusal at any of them leaves accepted false.
      accepted = dialog.result() == QDialog::Accepted && dialog.Store(payment, problem) &&
                 history.Save(payment, problem);
    };
    s.Accepted = [&] { return accepted; };
    work(s);
  }

 private:
  rs::RecordSetContext ctx_;
};

// Uses the main database with its engine session in place of the record set fixture, because the
// typed field check reads and writes through that engine.
class PaymentTypedFields : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"Institutional Claim Payments"});
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCCPYMNT");
    t.Open();
    // Just the claim number, the date and the paid amount are filled in; AppendEnd completes the
    // row, and Close lets the form open the table by itself.
    t.AppendStart();
    t.ReplaceInteger("CY_CLAIM", 5);
    t.ReplaceDate("CY_PAYDATE", platform::delphi::EncodeDate(2024, 3, 1));
    t.ReplaceFloat("CY_PAYAMT", 10);
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
};

TEST_F(PaymentTypedFields, TheDetailsDialogJoinsTheTypedFieldCheck) {
  dbaccess::TCBTable open;  // the engine session up
  open.DataBaseName = core::kMainDataBaseName;
  open.SetFileAlias("BCCPYMNT");
  open.Open();
  // The handle is read while the table is open, and the table is closed again before the form gets
  // to work in the same session.
  const CODE4 code = engine.Handle();
  open.Close();
  PaymentDetailsTypedForm form(rs::RecordSetContext{code, data, "TESTER", nullptr});
  // Record 1 is the row appended in SetUp, the only one in the table.
  reference::testing::CheckTypedFields(form, 1, ui);
}

}  // namespace
}  // namespace claims::payments
