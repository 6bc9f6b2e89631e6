/*
 * Runs the payment histories of both claim kinds against real table files, without windows, and
 * reads the outcome back from the payment rows and the claim header. The usual path is Refresh,
 * then Save, or OpenDetails with Commit, then Delete, and at last the history's Result written to
 * the header's paid fields. PaymentTest lays a private directory for work tables over the record
 * set fixture, and the fixtures below it add a claim of one kind. Further tests lock rows from a
 * second session, kill a writing process, and stop a backup copy half-way to see what is left on
 * disk.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "claims/payments/institutional_payment_history.h"
#include "claims/payments/professional_payment_history.h"
#include "core/recordsets/claim_record_sets.h"
#include "core/recordsets/preserved_payments.h"
#include "core/recordsets/record_set_fixture.h"
#include "platform/delphi/clock.h"

namespace claims::payments {
namespace {

using core::recordsets::RecordSetKey;
using core::recordsets::testing_support::RecordSetTest;
namespace rs = core::recordsets;

Currency money(const char* text) { return platform::delphi::StrToCurr(text); }

// Gives the current date in the stored text form, the same yyyymmdd form as the date literals in
// the tests.
std::string today() { return StoredDate(platform::delphi::Date()); }

// Common ground of the fixtures of both claim kinds. The professional histories make their work
// tables in privateDir, so the tests can tell from its contents whether a table was left behind.
class PaymentTest : public RecordSetTest {
 protected:
  void SetUp() override {
    // The base set-up runs first because privateDir is built from install, a member of the base
    // fixture.
    RecordSetTest::SetUp();
    privateDir = install + "private/";
    std::filesystem::create_directories(privateDir);
  }
  // Finds the header by claim number through the CLM_ALL tag and returns the field as text;
  // numeric fields have to be converted before they are compared.
  std::string header(bool institutional, long n, const char* f) const {
    return field(institutional ? "BCCLAIM" : "BSCLAIM", "CLM_ALL", n, f);
  }
  // Names come in whatever order the directory yields them, so callers look at the number of files
  // and not at positions.
  std::vector<std::string> privateFiles() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(privateDir)) out.push_back(e.path().filename());
    return out;
  }
  std::string privateDir;
};

// ---- Institutional ----

class InstitutionalPayments : public PaymentTest {
 protected:
  // Claim 12 gets no BCCLAIM row here; the tests that write paid fields add the header themselves.
  // Payer1Desc is left unset, which is why the list of payer choices below has a single entry.
  void SetUp() override {
    PaymentTest::SetUp();
    useTables(rs::kClaimTablesUB92);
    info.ClaimNumber = 12;
    info.TotalCharges = 300;
    info.SubmissionPayerDesc = "MCR01 - MEDICARE";
    info.Payer2Desc = "BCBS1 - BLUE CROSS";
  }
  // The adjustments are stored as zeros, not left blank. The difference matters, since a blank
  // amount is read back as nullopt and not as 0.
  void add(const char* date, const char* amount, long claim = 12) {
    addRow("BCCPYMNT", claim, 1,
           {{"CY_PAYDATE", date}, {"CY_PAYAMT", amount}, {"CY_DEDUCT", "0"}, {"CY_COINS", "0"}, {"CY_CONTR", "0"},
            {"CY_NONCOV", "0"}, {"CY_DISALOW", "0"}});
  }
  // Serves both ways: the history is made from it, and FillResult puts the outcome back into it.
  TClaimPaymentHistoryInfo info;
};

TEST_F(InstitutionalPayments, WithoutPaymentsOnlyNewAndTheClaimGoesBackToTransmitted) {
  // The header starts out as paid, with a date and an amount, so the TR and the cleared fields at
  // the end can only come from WritePaidFields.
  addRow("BCCLAIM", 12, 1, {{"LOCATION", "PD"}, {"C_PAIDDATE", "20240101"}, {"C_PAIDAMT", "9"}});
  add("20240301", "5", 13);  // a neighbour's payment
  InstitutionalPaymentHistory h(ctx, info);
  ASSERT_TRUE(h.Refresh());
  const HistoryButtons b = h.Buttons();
  EXPECT_TRUE(b.NewEnabled);
  EXPECT_FALSE(b.UpdateEnabled);
  EXPECT_FALSE(b.DeleteEnabled);
  h.FillResult(info);
  EXPECT_FALSE(info.HasPayments);
  EXPECT_EQ(info.PaidAmount, 0);
  // Without payments the result still carries a date, today's, while the header's C_PAIDDATE
  // written from the same history ends up blank.
  EXPECT_EQ(StoredDate(info.PaidDate), today());
  ASSERT_TRUE(WritePaidFields(ctx, true, 12, h.Result()));
  EXPECT_EQ(header(true, 12, "LOCATION"), "TR");
  EXPECT_EQ(header(true, 12, "C_PAIDDATE"), "");
  // The amount must be stored as a number and not as blanks, because stod throws on a text without
  // digits.
  EXPECT_EQ(std::stod(header(true, 12, "C_PAIDAMT")), 0);
}

// The paid total is the signed sum of the rows, and the paid date is the latest row date whatever
// the sign: 100.00 on 03/01 and -25.00 on 03/10 give $75.00 and 20240310.
TEST_F(InstitutionalPayments, SummaryTotalsAndLatestDate) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> rows;
    const char* paid;
    const char* latest;
  };
  // The first case enters the later date first, to show that the order of entry does not matter.
  // The last one is negative as a whole and is written "$(25.00)", with the currency sign outside
  // the brackets.
  const Case cases[] = {
      {{{"20240315", "50.00"}, {"20240301", "100.00"}}, "$150.00", "20240315"},
      {{{"20240301", "100.00"}, {"20240310", "-25.00"}}, "$75.00", "20240310"},
      {{{"20240310", "-25.00"}}, "$(25.00)", "20240310"},
  };
  long claim = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paid);
    // Each case has a claim of its own, 101 to 103, so that payments of an earlier case do not
    // enter the sums.
    info.ClaimNumber = ++claim;
    addRow("BCCLAIM", claim, 1);
    for (const auto& [date, amount] : c.rows) add(date, amount, claim);
    InstitutionalPaymentHistory h(ctx, info);
    ASSERT_TRUE(h.Refresh());
    ASSERT_EQ(h.Rows().size(), c.rows.size());
    // Comparing the texts is comparing the dates, because yyyymmdd sorts in calendar order.
    EXPECT_LE(h.Rows().front().PayDate, h.Rows().back().PayDate);
    const auto texts = h.SummaryTexts();
    // Position 0 is the claim's total charges, taken from info and not from payments; position 1
    // is the paid total; the adjustments follow.
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0], "$300.00");
    EXPECT_EQ(texts[1], c.paid);
    EXPECT_TRUE(h.Buttons().UpdateEnabled && h.Buttons().DeleteEnabled);
    ASSERT_TRUE(RecordPaymentHistoryOnOpenClaim(ctx, true, claim, h.Result()));
    EXPECT_EQ(header(true, claim, "LOCATION"), "PD");
    EXPECT_EQ(header(true, claim, "C_PAIDDATE"), c.latest);
    // The stored amount is parsed and formatted again, so that the comparison does not depend on
    // how the field pads its digits.
    EXPECT_EQ(SummaryMoneyText(money(header(true, claim, "C_PAIDAMT").c_str())), c.paid);
  }
}

// Follows one payment through its life in a single history. Rows, SummaryTexts and FillResult are
// read straight after each Save or Delete, without another Refresh, so both calls have to bring
// the history up to date themselves.
TEST_F(InstitutionalPayments, NewChangeAndDeleteRoundTripTheDetails) {
  InstitutionalPaymentHistory h(ctx, info);
  ASSERT_TRUE(h.Refresh());
  // The payer the claim was submitted to is not among the choices built here, yet it is the
  // description a new payment starts with.
  EXPECT_EQ(h.PayerChoices(), (std::vector<std::string>{"BCBS1 - BLUE CROSS"}));
  InstitutionalPayment p = h.NewPayment();
  EXPECT_EQ(p.PayDate, today());
  EXPECT_EQ(p.PayDesc, "MCR01 - MEDICARE");
  p.PayAmt = money("120.55");
  p.Contr = money("-3.10");
  p.IcnDcn = "ICN0001";
  // The first line ends in a blank and the stored comment has exactly one blank at the seam, so
  // joining must neither double it nor lose it.
  p.Comment = JoinCommentLines({"FIRST LINE ", "SECOND LINE"});
  std::string error;
  ASSERT_TRUE(h.Save(p, error)) << error;
  ASSERT_EQ(h.Rows().size(), 1u);
  // A copy and not a reference, because the saves and the delete below change Rows().
  const InstitutionalPayment stored = h.Rows()[0];
  EXPECT_EQ(stored.Comment, "FIRST LINE SECOND LINE");
  EXPECT_EQ(stored.PayAmt, money("120.55"));
  EXPECT_EQ(stored.Deduct, std::nullopt);  // left blank, stored blank
  EXPECT_EQ(stored.Contr, money("-3.10"));
  EXPECT_EQ(stored.IcnDcn, "ICN0001");

  // The copy carries the Record of the stored row, so Save rewrites that row and the count stays
  // at one; a payment from NewPayment adds a row.
  InstitutionalPayment changed = stored;
  changed.PayAmt = money("99.99");
  ASSERT_TRUE(h.Save(changed, error));
  ASSERT_EQ(h.Rows().size(), 1u);
  EXPECT_EQ(h.SummaryTexts()[1], "$99.99");

  ASSERT_TRUE(h.Delete(h.Rows()[0].Record, error));
  h.FillResult(info);
  EXPECT_FALSE(info.HasPayments);
  // Looks at the table itself, since the history could report no payments while a row was still
  // there.
  EXPECT_TRUE(rows("BCCPYMNT", "CY_CLAIM", 12).empty());
}

// A read-only history has to refuse by itself: the test calls Save and Delete directly, past the
// disabled buttons, for a changed row, a new one and a removal.
TEST_F(InstitutionalPayments, ReadOnlyViewsAndChangesNothing) {
  add("20240301", "100.00");
  info.ReadOnly = true;
  InstitutionalPaymentHistory h(ctx, info);
  ASSERT_TRUE(h.Refresh());
  const HistoryButtons b = h.Buttons();
  EXPECT_FALSE(b.NewEnabled);
  // The button stays enabled in read-only mode because it is also the way to view a payment; just
  // its caption changes.
  EXPECT_TRUE(b.UpdateEnabled);
  EXPECT_EQ(b.UpdateCaption, "&View");
  EXPECT_FALSE(b.DeleteEnabled);
  const auto before = rows("BCCPYMNT", "CY_CLAIM", 12);
  InstitutionalPayment p = h.Rows()[0];
  p.PayAmt = money("1");
  std::string error;
  EXPECT_FALSE(h.Save(p, error));
  EXPECT_FALSE(h.Save(h.NewPayment(), error));
  EXPECT_FALSE(h.Delete(p.Record, error));
  EXPECT_EQ(rows("BCCPYMNT", "CY_CLAIM", 12), before);
}

TEST_F(InstitutionalPayments, ARowLockedElsewhereIsReportedAndLeftAsItWas) {
  add("20240301", "100.00");
  InstitutionalPaymentHistory h(ctx, info);
  ASSERT_TRUE(h.Refresh());
  const auto before = rows("BCCPYMNT", "CY_CLAIM", 12);
  // A second CODE4 session plays the other workstation, with its own handle on the same file.
  const CODE4 workstation = code4initP();
  code4lockAttempts(workstation, 1);
  const DATA4 other = d4open(workstation, (data + "BCCPYMNT").c_str());
  // d4lock returns 0 when it got the lock. The Record of a payment is its physical record number,
  // so it can be passed on as it is.
  ASSERT_EQ(d4lock(other, h.Rows()[0].Record), 0);
  InstitutionalPayment p = h.Rows()[0];
  p.PayAmt = money("1");
  std::string error;
  EXPECT_FALSE(h.Save(p, error));
  EXPECT_EQ(error, kRowsInUse);
  EXPECT_FALSE(h.Delete(p.Record, error));
  EXPECT_EQ(error, kRowsInUse);
  EXPECT_EQ(rows("BCCPYMNT", "CY_CLAIM", 12), before);
  d4unlock(other);
  // The same p that was refused goes through once the lock is gone, so a refusal must leave both
  // the history and the payment fit for another try.
  EXPECT_TRUE(h.Save(p, error)) << error;
  EXPECT_EQ(h.Rows()[0].PayAmt, money("1"));
  // The table is closed before the session that opened it is released.
  d4close(other);
  code4initUndo(workstation);
}

// ---- Professional ----

class ProfessionalPayments : public PaymentTest {
 protected:
  // The line charges, 100.00 and 150.00, add up to the 250 of TotalCharges. They also set the
  // limit for what can be paid on each line, which the checks of Commit are tested against.
  void SetUp() override {
    PaymentTest::SetUp();
    useTables(rs::kClaimTables1500);
    info.ClaimNumber = 30;
    info.TotalCharges = 250;
    info.SubmissionPayerDesc = "MCR01 - MEDICARE";
    addRow("BSCLAIM", 30, 1);
    addLine(1, "100.00");
    addLine(2, "150.00");
  }
  void addLine(int line, const char* charges) {
    addRow("BSLINES", 30, line,
           {{"LINE", std::to_string(line)}, {"L_CHARGES", charges}, {"L_UNITS", "1"}, {"L_FROM", "20240201"},
            {"L_TO", "20240202"}});
  }
  // A new payment on date with the given paid amounts of lines 1 and 2.
  bool pay(ProfessionalPaymentHistory& h, const std::string& date, const char* line1, const char* line2,
           std::string& error) {
    // A null row asks for a new payment; when no details can be opened the pointer is empty and
    // the reason is in error.
    auto d = h.OpenDetails(nullptr, error);
    if (!d) return false;
    d->Payment().PayDate = date;
    d->SetLineValue(0, LineColumn::PayAmt, money(line1));
    d->SetLineValue(1, LineColumn::PayAmt, money(line2));
    return h.Commit(*d, error);
  }
  // BY_LINE yields the line rows without the payment's own row; the CY_CLAIM tag is used where
  // both are to be compared.
  std::vector<std::string> lineRows() const { return rows("BSCPYMNT", "BY_LINE", 30); }
  TClaimPaymentHistory1500Info info;
};

// Mirrors the institutional case: today as the date and 0 as the total in the result, but a blank
// date and TR in the header.
TEST_F(ProfessionalPayments, WithoutPaymentsTheResultIsTransmittedAndToday) {
  ProfessionalPaymentHistory h(ctx, privateDir, info);
  ASSERT_TRUE(h.Refresh());
  EXPECT_FALSE(h.Buttons().UpdateEnabled || h.Buttons().DeleteEnabled);
  h.FillResult(info);
  EXPECT_FALSE(info.HasPayments);
  EXPECT_EQ(StoredDate(info.LastPaidDate), today());
  EXPECT_EQ(info.TotalPaid, 0);
  ASSERT_TRUE(WritePaidFields(ctx, false, 30, h.Result()));
  EXPECT_EQ(header(false, 30, "LOCATION"), "TR");
  EXPECT_EQ(header(false, 30, "C_PAIDDATE"), "");
}

// Sequence numbers belong to a date and not to the claim: the two payments of 03/10 get 1 and 2,
// while the one of 03/01, entered last, gets 1 again and is listed first.
TEST_F(ProfessionalPayments, SequencesCountWithinTheDateAndLineRowsCarrySums) {
  ProfessionalPaymentHistory h(ctx, privateDir, info);
  ASSERT_TRUE(h.Refresh());
  std::string error;
  ASSERT_TRUE(pay(h, "20240310", "40.00", "0", error)) << error;
  ASSERT_TRUE(pay(h, "20240310", "10.00", "20.005", error)) << error;
  ASSERT_TRUE(pay(h, "20240301", "5.00", "0", error)) << error;
  ASSERT_EQ(h.Rows().size(), 3u);
  struct Expect {
    const char* date;
    int seq;
    const char* paid;
  };
  const Expect expected[] = {{"20240301", 1, "5"}, {"20240310", 1, "40"}, {"20240310", 2, "30.005"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(h.Rows()[i].PayDate, expected[i].date);
    EXPECT_EQ(h.Rows()[i].Seq, expected[i].seq);
  }
  // The three payments have amounts on one, two and one lines, which makes 4 line rows.
  EXPECT_EQ(lineRows().size(), 4u);  // only lines with a payment value
  // The next number is one above the highest in use on that date, here 2 + 1, and 1 on a date
  // without payments.
  EXPECT_EQ(h.NextSequence("20240310"), 3);
  EXPECT_EQ(h.NextSequence("20240311"), 1);
  EXPECT_EQ(h.Summary().PaidDate, "20240310");
  // 40 + 30.005 + 5 is 75.005, rounded to the cent for display alone; the third decimal is kept in
  // the stored amounts.
  EXPECT_EQ(h.SummaryTexts()[1], "$75.01");
}

// In binary floating point 0.1 + 0.2 is not equal to 0.3, so the test fails if the lines are ever
// added up as doubles.
TEST_F(ProfessionalPayments, PaidAmountIsTheExactSumOfTheLines) {
  ProfessionalPaymentHistory h(ctx, privateDir, info);
  std::string error;
  auto d = h.OpenDetails(nullptr, error);
  ASSERT_TRUE(d) << error;
  ASSERT_EQ(d->Lines().size(), 2u);
  EXPECT_EQ(d->Lines()[1].Charges, money("150"));
  d->SetLineValue(0, LineColumn::PayAmt, money("0.1"));
  d->SetLineValue(1, LineColumn::PayAmt, money("0.2"));
  EXPECT_EQ(d->PaidAmount(), money("0.3"));
  // SetLineValue has to reach the work table as well as the lines in memory, so the value is read
  // back from there.
  EXPECT_EQ(d->WorkTable().Read()[1].PayAmt, money("0.2"));
}

TEST_F(ProfessionalPayments, ALineSetBackToZeroLosesItsLineRow) {
  ProfessionalPaymentHistory h(ctx, privateDir, info);
  ASSERT_TRUE(h.Refresh());
  std::string error;
  ASSERT_TRUE(pay(h, "20240310", "40.00", "60.00", error)) << error;
  ASSERT_EQ(lineRows().size(), 2u);
  // Passing a row of the history opens that stored payment, with its line values already in the
  // details.
  auto d = h.OpenDetails(&h.Rows()[0], error);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Lines()[1].PayAmt, money("60"));
  d->SetLineValue(1, LineColumn::PayAmt, Currency{});
  ASSERT_TRUE(h.Commit(*d, error)) << error;
  EXPECT_EQ(lineRows().size(), 1u);
  ASSERT_EQ(h.Rows().size(), 1u);
  EXPECT_EQ(h.Rows()[0].PayAmt, money("40"));
  // The payment is rewritten under its own number; an added one would have drawn sequence 2 on
  // this date.
  EXPECT_EQ(h.Rows()[0].Seq, 1);
}

TEST_F(ProfessionalPayments, ChecksOfOkKeepTheDialogOpen) {
  struct Case {
    const char *paid, *deduct, *coins, *disamt, *disunit;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {"80.00", "10.00", "10.00", "0.01", "0", kLineSumTooHigh},
      {"80.00", "10.00", "10.00", "0.00", "0", nullptr},
      {"0", "0", "0", "0", "2", kNoLinePayment},
      {"0", "0", "0", "0", "0", kNoLinePayment},
      {"0", "0", "0", "0.50", "0", nullptr},
  };
  ProfessionalPaymentHistory h(ctx, privateDir, info);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.paid) + "/" + c.disamt + "/" + c.disunit);
    std::string error;
    auto d = h.OpenDetails(nullptr, error);
    ASSERT_TRUE(d);
    d->SetLineValue(0, LineColumn::PayAmt, money(c.paid));
    d->SetLineValue(0, LineColumn::Deduct, money(c.deduct));
    d->SetLineValue(0, LineColumn::Coins, money(c.coins));
    d->SetLineValue(0, LineColumn::DisAmt, money(c.disamt));
    d->SetLineValue(0, LineColumn::DisUnit, money(c.disunit));
    // Taken again in each round, because the accepted cases add payments to the same claim.
    const auto before = rows("BSCPYMNT", "CY_CLAIM", 30);
    const bool ok = h.Commit(*d, error);
    EXPECT_EQ(ok, c.message == nullptr) << error;
    if (c.message != nullptr) {
      EXPECT_EQ(error, c.message);
      // Check names the row at fault, which lets a dialog put the cursor there; for a payment
      // without any line value it names the first row.
      EXPECT_EQ(d->Check()->Row, 0u);
      EXPECT_TRUE(d->WorkTable().IsOpen());  // the dialog is still open
      EXPECT_EQ(rows("BSCPYMNT", "CY_CLAIM", 30), before);
    }
  }
}

TEST_F(ProfessionalPayments, ReadOnlyViewShowsTheLinesAndWritesNothing) {
  {
    // This history is made while info still allows changes, and its scope ends before info is
    // turned read-only.
    ProfessionalPaymentHistory w(ctx, privateDir, info);
    std::string error;
    ASSERT_TRUE(pay(w, "20240310", "40.00", "60.00", error)) << error;
  }
  info.ReadOnly = true;
  ProfessionalPaymentHistory h(ctx, privateDir, info);
  ASSERT_TRUE(h.Refresh());
  const HistoryButtons b = h.Buttons();
  EXPECT_FALSE(b.NewEnabled);
  EXPECT_FALSE(b.DeleteEnabled);
  EXPECT_TRUE(b.UpdateEnabled);
  EXPECT_EQ(b.UpdateCaption, "&View");
  std::string error;
  // Opening details is allowed in read-only mode; the refusal comes with setting a value,
  // committing or deleting.
  auto d = h.OpenDetails(&h.Rows()[0], error);
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->ReadOnly());
  EXPECT_EQ(d->Lines()[0].PayAmt, money("40"));
  EXPECT_EQ(d->Lines()[1].PayAmt, money("60"));
  const auto before = rows("BSCPYMNT", "CY_CLAIM", 30);
  EXPECT_FALSE(d->SetLineValue(0, LineColumn::PayAmt, money("1")));
  EXPECT_FALSE(h.Commit(*d, error));
  EXPECT_FALSE(h.Delete(h.Rows()[0], error));
  EXPECT_EQ(rows("BSCPYMNT", "CY_CLAIM", 30), before);
}

// The work table lives as long as the details object. Success, a cancel without Commit and a write
// failing half-way must all leave the private directory empty.
TEST_F(ProfessionalPayments, TheWorkTableIsGoneOnEveryWayOut) {
  ProfessionalPaymentHistory h(ctx, privateDir, info);
  std::string error;
  enum class Way { Ok, Cancel, InjectedFailure };
  for (Way way : {Way::Ok, Way::Cancel, Way::InjectedFailure}) {
    SCOPED_TRACE(static_cast<int>(way));
    {
      auto d = h.OpenDetails(nullptr, error);
      ASSERT_TRUE(d);
      EXPECT_EQ(privateFiles().size(), 2u);  // .dbf and .mdx
      EXPECT_NE(d->WorkTable().FileName().find("dyna"), std::string::npos) << d->WorkTable().FileName();
      d->SetLineValue(0, LineColumn::PayAmt, money("5"));
      // Lets one change through and fails the next, so Commit breaks off after it has begun to
      // write.
      if (way == Way::InjectedFailure) rs::testing::FailAfter(1);
      if (way != Way::Cancel) {
        EXPECT_EQ(h.Commit(*d, error), way == Way::Ok);
      }
      // Turned off before d is destroyed, so that removing the work table is not hit by the
      // injected failure.
      rs::testing::FailAfter(-1);
    }
    // Looked at after the inner scope, when the details object is gone.
    EXPECT_TRUE(privateFiles().empty());
  }
}

TEST_F(ProfessionalPayments, ALockedRowStopsOkAndDeleteBeforeAnyWrite) {
  ProfessionalPaymentHistory h(ctx, privateDir, info);
  ASSERT_TRUE(h.Refresh());
  std::string error;
  ASSERT_TRUE(pay(h, "20240310", "40.00", "60.00", error)) << error;
  const auto before = rows("BSCPYMNT", "CY_CLAIM", 30);

  // The other workstation holds line 2's row.
  const CODE4 workstation = code4initP();
  code4lockAttempts(workstation, 1);
  const DATA4 other = d4open(workstation, (data + "BSCPYMNT").c_str());
  d4tagSelect(other, d4tag(other, "BY_LINE"));
  // The BY_LINE key strings together claim, date, sequence right-aligned in three places and line
  // number right-aligned in five; one blank too few and the seek misses.
  ASSERT_EQ(d4seek(other, (RecordSetKey(30) + "20240310" + "  1" + "    2").c_str()), 0);
  ASSERT_EQ(d4lock(other, d4recNoLow(other)), 0);

  auto d = h.OpenDetails(&h.Rows()[0], error);
  ASSERT_TRUE(d);
  d->SetLineValue(0, LineColumn::PayAmt, money("45"));
  d->SetLineValue(1, LineColumn::PayAmt, money("50"));
  EXPECT_FALSE(h.Commit(*d, error));
  EXPECT_EQ(error, kRowsInUse);
  EXPECT_EQ(rows("BSCPYMNT", "CY_CLAIM", 30), before);
  EXPECT_FALSE(h.Delete(h.Rows()[0], error));
  EXPECT_EQ(error, kRowsInUse);
  EXPECT_EQ(rows("BSCPYMNT", "CY_CLAIM", 30), before);

  // A new payment adds rows: the other workstation's append lock stops it before its sequence is drawn.
  ASSERT_EQ(d4lockAppend(other), 0);
  auto fresh = h.OpenDetails(nullptr, error);
  ASSERT_TRUE(fresh);
  fresh->Payment().PayDate = "20240310";
  fresh->SetLineValue(0, LineColumn::PayAmt, money("1"));
  EXPECT_FALSE(h.Commit(*fresh, error));
  EXPECT_EQ(error, kRowsInUse);
  EXPECT_EQ(rows("BSCPYMNT", "CY_CLAIM", 30), before);

  // Releases the row lock and the append lock together, and both refused details objects are then
  // committed unchanged.
  d4unlock(other);
  ASSERT_TRUE(h.Commit(*fresh, error)) << error;
  EXPECT_EQ(h.Rows().back().Seq, 2);
  // d was opened before the other payment was added and must still write to its own rows: 45 + 50
  // makes the 95 checked below.
  ASSERT_TRUE(h.Commit(*d, error)) << error;
  ASSERT_EQ(h.Rows().size(), 2u);
  EXPECT_EQ(h.Rows()[0].PayAmt, money("95"));
  auto again = h.OpenDetails(&h.Rows()[0], error);
  EXPECT_EQ(again->Lines()[0].PayAmt, money("45"));
  EXPECT_EQ(again->Lines()[1].PayAmt, money("50"));
  again.reset();
  // The same index twice: after the first delete the remaining payment moves up to position 0.
  ASSERT_TRUE(h.Delete(h.Rows()[0], error));
  ASSERT_TRUE(h.Delete(h.Rows()[0], error));
  EXPECT_TRUE(rows("BSCPYMNT", "CY_CLAIM", 30).empty());
  d4close(other);
  code4initUndo(workstation);
}

// A child process writes payments until it is killed, and the parent then checks the table. The
// file may end in the middle of a payment, but no index entry may lead to a row without its data,
// and no live row may lack its entry.
TEST_F(ProfessionalPayments, AKilledWriterLeavesNoTagNamingAnUnwrittenRow) {
  auto recordCount = [&] {
    // Opens the table afresh on each call so as to see what the child has appended meanwhile; a
    // table that cannot be opened counts as 0 rows.
    const DATA4 d = d4open(reader, (data + "BSCPYMNT").c_str());
    const long n = d == 0 ? 0 : d4recCount(d);
    if (d != 0) d4close(d);
    return n;
  };
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const long before = recordCount();
    // The child works with a CODE4 session and context of its own, not with the handles it
    // inherits from the parent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Payments written one after another until the kill.
      const CODE4 own = code4initP();
      // With lock enforcement on, CodeBase refuses to change a record that is not locked, so a
      // missing lock in the writer shows up as a failed payment.
      code4lockEnforce(own, 1);
      rs::RecordSetContext childCtx{own, data, "TESTER", nullptr};
      ProfessionalPaymentHistory h(childCtx, privateDir, info);
      for (int n = 0;; ++n) {
        std::string error;
        // _exit ends the child without running the test framework's or the fixture's clean-up a
        // second time. The parent notices, because the child then did not end by a signal.
        if (!pay(h, n % 2 ? "20240310" : "20240311", "1.00", "2.00", error)) _exit(2);
      }
    }
    // Killed a little after its next payment began to land, at another point each round.
    for (int waited = 0; waited < 10000 && recordCount() <= before; ++waited) usleep(1000);
    // Adds 0, 1.7, 3.4 and up to 8.5 milliseconds, so that the kill falls on different steps of
    // the write.
    usleep(static_cast<useconds_t>(round * 1700));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so nothing is still being written when the table is
    // examined.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

    const DATA4 d = d4open(reader, (data + "BSCPYMNT").c_str());
    ASSERT_NE(d, 0u);
    long live = 0;
    d4tagSelect(d, 0);  // record order
    for (int r = d4top(d); r == 0 && !d4eof(d); r = d4skip(d, 1))
      if (!d4deleted(d)) ++live;
    long tagged = 0;
    // Walks the entries of each tag and looks at the row behind them; an entry made ahead of its
    // row's contents would show a wrong claim number or a blank date.
    for (const char* tag : {"CY_CLAIM", "BY_CLDTALL", "BY_CLMDT", "BY_LINE"}) {
      d4tagSelect(d, d4tag(d, tag));
      long n = 0;
      for (int r = d4top(d); r == 0 && !d4eof(d); r = d4skip(d, 1)) {
        ++n;
        EXPECT_EQ(f4long(d4field(d, "CY_CLAIM")), 30) << tag;
        EXPECT_NE(FieldText(d, "CY_PAYDATE"), "") << tag;
      }
      // Just this tag is measured against the live rows. BY_LINE, for one, leaves out the
      // payments' own rows, so its count would differ.
      if (std::string(tag) == "BY_CLDTALL") tagged = n;
    }
    EXPECT_EQ(tagged, live);
    EXPECT_GT(live, 0);
    d4close(d);
  }
}

// ---- Cancel of an open claim keeps the payments ----

struct Kind {
  const char* name;
  bool institutional;
  // The header table must come first: hdr() takes its name from element 0.
  std::span<const rs::TDatabaseFileIndexInfo> tables;
  // Copies the claim to a backup under the negated claim number, so that claim 50 is kept as -50.
  bool (*preserve)(const rs::RecordSetContext&, long);
  bool (*restore)(const rs::RecordSetContext&, long, DATA4);
  // Brings the payments and paid fields of the backup into line with those of the open claim.
  bool (*sync)(const rs::RecordSetContext&, long);
};
const Kind kKinds[] = {
    {"UB92", true, rs::kClaimTablesUB92, rs::PreserveClaimUB92, rs::RestorePreservedClaimUB92,
     rs::SyncPreservedPaymentsUB92},
    {"1500", false, rs::kClaimTables1500, rs::PreserveClaim1500, rs::RestorePreservedClaim1500,
     rs::SyncPreservedPayments1500},
};
// Googletest finds this by its name and parameter type; without it a failing case would be printed
// as raw bytes.
void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

class CancelKeepsPayments : public PaymentTest, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    PaymentTest::SetUp();
    useTables(GetParam().tables);
    addSet(GetParam().tables, 50, 3, 1);
    // addSet fills the tables of the kind, header and payments included. Both are removed again so
    // that the claim starts with one known header, unpaid and with status CLN, and without
    // payments.
    rs::DeleteKeyRows(ctx, hdr(), "CLM_ALL", RecordSetKey(50));
    rs::DeleteKeyRows(ctx, pay(), "CY_CLAIM", RecordSetKey(50));
    addRow(hdr(), 50, 3, {{"LOCATION", "TR"}, {"C_PAIDDATE", ""}, {"C_PAIDAMT", "0"}, {"STATUS", "CLN"}});
  }
  const char* hdr() const { return GetParam().tables[0].TableName; }
  const char* pay() const { return GetParam().institutional ? "BCCPYMNT" : "BSCPYMNT"; }
  // The payment window of the open claim: one payment of 70.00 on 03/05.
  void addPayment() {
    std::string error;
    HistoryResult result;
    if (GetParam().institutional) {
      TClaimPaymentHistoryInfo info;
      info.ClaimNumber = 50;
      InstitutionalPaymentHistory h(ctx, info);
      ASSERT_TRUE(h.Refresh());
      InstitutionalPayment p = h.NewPayment();
      p.PayDate = "20240305";
      p.PayAmt = money("70");
      ASSERT_TRUE(h.Save(p, error)) << error;
      result = h.Result();
    } else {
      TClaimPaymentHistory1500Info info;
      info.ClaimNumber = 50;
      ProfessionalPaymentHistory h(ctx, privateDir, info);
      ASSERT_TRUE(h.Refresh());
      auto d = h.OpenDetails(nullptr, error);
      ASSERT_TRUE(d) << error;
      // The values below go to row 0, so at least one service line has to be there.
      ASSERT_FALSE(d->Lines().empty());
      d->Payment().PayDate = "20240305";
      ASSERT_TRUE(d->SetLineValue(0, LineColumn::Deduct, money("0.5")));
      ASSERT_TRUE(d->SetLineValue(0, LineColumn::PayAmt, money("70")));
      ASSERT_TRUE(h.Commit(*d, error)) << error;
      result = h.Result();
    }
    // The form's own handle goes along for the header update; the caller checks afterwards that
    // its tag, position and lock are as before.
    ASSERT_TRUE(RecordPaymentHistoryOnOpenClaim(ctx, GetParam().institutional, 50, result, caller));
  }
};

// The order is that of a user: the claim is opened and backed up, a payment is recorded, another
// field is edited, and the claim is cancelled. The cancel may undo the edit but not the payment.
TEST_P(CancelKeepsPayments, TheRestoredClaimKeepsPaymentsAndPaidFieldsButNotOtherEdits) {
  if (!GetParam().institutional)  // the line a payment covers must be able to take 70.00
    addRow("BSLINES", 50, 9, {{"LINE", "1"}, {"L_CHARGES", "100"}});
  const long rec = openCallerTable(hdr(), "CLM_ALL", 50);
  // The form's handle on its own tag, as the claim forms keep it.
  const TAG4 formTag = d4tag(caller, "C_CLAIM");
  ASSERT_NE(formTag, 0u);
  d4tagSelect(caller, formTag);
  ASSERT_TRUE(GetParam().preserve(ctx, 50));
  addPayment();
  // Recording the payment updates the header while the form is using it, so the form must find its
  // handle on the same tag and record, with the lock still held.
  EXPECT_EQ(d4tagSelected(caller), formTag);
  EXPECT_EQ(d4recNoLow(caller), rec);
  EXPECT_EQ(d4lockTest(caller, rec), 1);
  ASSERT_EQ(f4assign(d4field(caller, "STATUS"), "ERR"), 0);
  // Flushed so that the changed status is really stored, and the restore has something to take
  // back.
  ASSERT_EQ(d4flush(caller), 0);
  const auto payments = rows(pay(), "CY_CLAIM", 50);
  ASSERT_FALSE(payments.empty());

  ASSERT_TRUE(GetParam().restore(ctx, 50, caller));
  EXPECT_EQ(rows(pay(), "CY_CLAIM", 50), payments);
  EXPECT_EQ(field(hdr(), "CLM_ALL", 50, "LOCATION"), "PD");
  EXPECT_EQ(field(hdr(), "CLM_ALL", 50, "C_PAIDDATE"), "20240305");
  EXPECT_EQ(money(field(hdr(), "CLM_ALL", 50, "C_PAIDAMT").c_str()), money("70"));
  EXPECT_EQ(field(hdr(), "CLM_ALL", 50, "STATUS"), "CLN");
}

// The copy to the backup is stopped after each possible number of changes in turn. Whatever the
// point, one more run has to give the same backup as a run that was never stopped.
TEST_P(CancelKeepsPayments, AnInterruptedCopyToTheBackupIsCompletedByTheNextRun) {
  openCallerTable(hdr(), "CLM_ALL", 50);
  ASSERT_TRUE(GetParam().preserve(ctx, 50));
  // These payments are added after the backup was made, so the backup lacks them until the copy
  // runs.
  addRow(pay(), 50, 7, {{"CY_PAYDATE", "20240305"}, {"CY_LINE", "0"}});
  addRow(pay(), 50, 8, {{"CY_PAYDATE", "20240306"}, {"CY_LINE", "0"}});
  ASSERT_TRUE(WritePaidFields(ctx, GetParam().institutional, 50, {true, 45000, money("12")}, caller));
  ASSERT_TRUE(GetParam().sync(ctx, 50));
  // The result of an undisturbed run is the yardstick for all the interrupted ones.
  const auto wanted = rows(pay(), "CY_CLAIM", -50);
  ASSERT_EQ(wanted.size(), rows(pay(), "CY_CLAIM", 50).size());
  const auto wantedHeader = rows(hdr(), "CLM_ALL", -50);

  // n is the number of changes let through. The loop ends with the first run that gets to its end,
  // and the limit of 100 keeps a copy that never finishes from looping forever.
  for (long n = 0;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 100);
    // A stale shadow row and an old paid state before each attempt.
    addRow(pay(), -50, 1);
    rs::testing::FailAfter(n);
    const bool done = GetParam().sync(ctx, 50);
    rs::testing::FailAfter(-1);
    if (done) break;
    // Pending once the journal is written (the first change of a run).
    EXPECT_EQ(rs::PaymentSyncPending(ctx, GetParam().institutional, 50), n > 0);
    ASSERT_TRUE(GetParam().sync(ctx, 50)) << activityLog(GetParam().institutional);
    EXPECT_FALSE(rs::PaymentSyncPending(ctx, GetParam().institutional, 50));
    EXPECT_EQ(rows(pay(), "CY_CLAIM", -50), wanted);
    EXPECT_EQ(rows(hdr(), "CLM_ALL", -50), wantedHeader);
  }
}

// Without a backup there is nothing to bring up to date: the copy reports success and must not
// create rows under the negated number.
TEST_P(CancelKeepsPayments, AClaimWithoutBackupIsLeftAlone) {
  addRow(pay(), 50, 7, {{"CY_PAYDATE", "20240305"}});
  ASSERT_TRUE(GetParam().sync(ctx, 50));
  EXPECT_TRUE(rows(pay(), "CY_CLAIM", -50).empty());
  EXPECT_TRUE(rows(hdr(), "CLM_ALL", -50).empty());
}

// The names become part of the test names, where googletest accepts letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, CancelKeepsPayments, ::testing::ValuesIn(kKinds),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace claims::payments
