// The professional form's local and claim checks over real tables.
#include <gtest/gtest.h>

#include "claims/professional/field_exit/tests/prof_exit_fixture.h"
#include "platform/delphi/date_time.h"

namespace claims::professional::field_exit {
namespace {

using document::testing_support::FieldValues;
using document::testing_support::kClaim;
using document::testing_support::S;
using testing_support::ProfessionalExitTest;

// Calls the checks directly on a claim opened with real tables. SetUp drops the handlers and
// checks() reaches through them, so a test has to call OpenClaim first.
class ClaimFieldChecksTest : public ProfessionalExitTest {
 protected:
  void SetUp() override {
    ProfessionalExitTest::SetUp();
    handlers.reset();
  }
  // Today is fixed at 12/16/2026 and only MB and MA count as defined, so the results depend
  // neither on the clock nor on the real LOB lists.
  void OpenClaim(const FieldValues& header = {{"C_LOB", "MB"}}, const document::testing_support::Rows& rows = {}) {
    Open(header, rows);
    checks().today = [] { return platform::delphi::EncodeDate(2026, 12, 16); };
    checks().isDefinedLob = [](std::string_view lob) { return lob == "MB" || lob == "MA"; };
  }
  ClaimFieldChecks& checks() { return handlers->exit.checks; }
  struct Result {
    int count;
    std::string messages, fatal;
  };
  // Puts the text into the view without storing it, then runs the local checks. A check that reads
  // the stored row needs the field exit beforehand.
  Result Local(const std::string& control, const std::string& text, int line = 0, int svd = 0) {
    view->setValue(control, text);
    Result r;
    r.count = checks().RunLocalFieldChecks(control, r.messages, r.fatal, line, svd);
    return r;
  }
  // Sets no control itself: the claim checks see what the test has put into the view and tables.
  Result Claim(const std::string& control, int line = 0, int svd = 0, int cas = 0) {
    Result r;
    r.count = checks().RunClaimFieldChecks(control, r.messages, r.fatal, line, svd, cas);
    return r;
  }
  // The extra fields follow the defaults, so a case can name L_HCPCS again, as the deleted line
  // below does to replace 99213 by "*DEL*".
  static FieldValues LineWith(long line, const FieldValues& more) {
    FieldValues v = {{"CLAIM", S(kClaim)}, {"LINE", S(line)}, {"L_HCPCS", "99213"}};
    v.insert(v.end(), more.begin(), more.end());
    return v;
  }
};

// An empty LOB and an unknown one give different messages, and both are fatal: "|0|" marks the
// first message.
TEST_F(ClaimFieldChecksTest, TheLobAndTheBillingProviderAreRequired) {
  OpenClaim();
  struct Case {
    const char *control, *text;
    int count;
    const char *messages, *fatal;
  } cases[] = {
      {"LOB", "", 1, "LOB Is Required", "|0|"},
      {"LOB", "ZZ", 1, "Invalid LOB", "|0|"},
      {"LOB", "MB", 0, "", ""},
      {"BillProviderID", "", 1, "Billing Provider Is Required", "|0|"},
      {"BillProviderID", "P1", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + "=" + c.text);
    const Result r = Local(c.control, c.text);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(r.messages, c.messages);
    EXPECT_EQ(r.fatal, c.fatal);
  }
}

TEST_F(ClaimFieldChecksTest, FutureAndAncientDatesByControl) {
  OpenClaim({{"C_LOB", "MB"}}, {{"BSLINES", LineWith(1, {})}, {"BSLINES", LineWith(2, {})}});
  struct Case {
    const char *control, *text;
    int line;
    int count;
    const char* messages;
  } cases[] = {
      {"PatDOB", "07/04/1776", 0, 0, ""},
      {"PatDOB", "07/03/1776", 0, 1, "Patient Birth Date Prior To 1/1/1880 Not Allowed"},
      {"PatDOB", "12/31/1879", 0, 1, "Patient Birth Date Prior To 1/1/1880 Not Allowed"},
      {"PatDOB", "01/01/1880", 0, 0, ""},
      {"PatDOB", "12/17/2026", 0, 1, "Future Dates Not Allowed"},
      {"PatDOB", "12/16/2026", 0, 0, ""},
      {"InsDOB2", "05/05/1800", 0, 1, "Payer 02 - Insured Birth Date Prior To 1/1/1880 Not Allowed"},
      {"AccidentDate", "01/01/1700", 0, 1, "Dates Prior To 1/1/1880 Not Allowed"},
      {"ReturnToWork", "01/01/2030", 0, 0, ""},  // future dates allowed
      {"ServDateFrom2", "01/01/2027", 1, 1, "Line 2 - Future Service From Date Not Allowed"},
      {"ServDateFrom2", "01/01/1870", 1, 1, "Line 2 - Service From Dates Prior To 1/1/1880 Not Allowed"},
      {"ServDateThru1", "01/01/2027", 0, 0, ""},  // the delivered service dates allow the future
      {"ServDateThru1", "01/01/1870", 0, 1, "Line 1 - Service Thru Dates Prior To 1/1/1880 Not Allowed"},
      {"AccidentDate", "13/45/2001", 0, 0, ""},  // unreadable: no error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + "=" + c.text);
    // The exit takes the current line for its row, so it must be set before the focus moves.
    doc->currentLine = c.line;
    // A line date is checked as stored: its exit stores it first.
    if (std::string(c.control).rfind("ServDate", 0) == 0) {
      view->setFocus(c.control);
      view->setValue(c.control, c.text);
      // Leaving the date for another control is what runs its exit and so stores it in the line.
      view->setFocus("ShippedDate");
    }
    const Result r = Local(c.control, c.text, c.line);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(r.messages, c.messages);
    EXPECT_EQ(r.fatal, "");
  }
}

// Each setting is tried with a date that its check would report: 1776 is before 1880, and 2030 is
// after the fixed today.
TEST_F(ClaimFieldChecksTest, TheDateChecksFollowTheirSettings) {
  OpenClaim();
  checks().settings.skipAncientDateCheck = true;
  EXPECT_EQ(Local("PatDOB", "07/03/1776").count, 0);
  checks().settings.skipDateVersusTodayCheck = true;
  EXPECT_EQ(Local("PatDOB", "01/01/2030").count, 0);
}

// The maximum case adds ten charges of 9,999,999.99 to 99,999,999.90, and 0.10 more makes
// 100,000,000.00, one cent over the limit. Its total equals that sum, so the message cannot come
// from a difference. In the last case a counted deleted line would give 1,284.50 instead of
// 1,234.50.
TEST_F(ClaimFieldChecksTest, TheLineChargesMustAddUpToTheTotal) {
  struct Case {
    const char* name;
    std::vector<const char*> charges;
    const char* total;
    const char* messages;
  } cases[] = {
      {"equal", {"1000.25", "234.25"}, "1234.50", ""},
      {"differ", {"1000.25", "234.25"}, "1234.00", "Line \"Total Charge\" Sum Is $1,234.50"},
      {"maximum",
       {"9999999.99", "9999999.99", "9999999.99", "9999999.99", "9999999.99", "9999999.99", "9999999.99",
        "9999999.99", "9999999.99", "9999999.99", "0.10"},
       "100000000.00",
       "Line \"Total Charge\" Sum Exceeds Maximum Claim Total Charges ($99,999,999.99)"},
      {"deleted lines do not count", {"1234.50", "*DEL*"}, "1234.50", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document::testing_support::Rows rows;
    long n = 0;
    for (const char* charge : c.charges) {
      ++n;
      if (std::string(charge) == "*DEL*")
        rows.push_back({"BSLINES", LineWith(n, {{"L_HCPCS", "*DEL*"}, {"L_CHARGES", "50"}})});
      else
        rows.push_back({"BSLINES", LineWith(n, {{"L_CHARGES", charge}})});
    }
    // Each case starts from a fresh fixture, or the lines of the case before would be added to the
    // sum.
    TearDown();
    SetUp();
    OpenClaim({{"C_LOB", "MB"}}, rows);
    view->setValue("TotalTotChgs", c.total);
    const Result r = Claim("TotalTotChgs");
    EXPECT_EQ(r.messages, c.messages);
    // An empty expected message stands for no error, so the count and the fatal list follow from
    // its first character.
    EXPECT_EQ(r.count, *c.messages ? 1 : 0);
    EXPECT_EQ(r.fatal, *c.messages ? "|0|" : "");
  }
}

// Three lines fail against a maximum of 2 but pass against 3, so reaching the maximum is allowed.
// With the setting off, the same excess is not reported.
TEST_F(ClaimFieldChecksTest, TheLineCountOfTheLobIsEnforcedOnlyWhenTheSettingIsOn) {
  OpenClaim({{"C_LOB", "MB"}}, {{"BSLINES", LineWith(1, {})}, {"BSLINES", LineWith(2, {})}, {"BSLINES", LineWith(3, {})}});
  view->setValue("LOB", "MB");
  context->limits.maxLines = 2;
  EXPECT_EQ(Claim("LOB").messages, "Line Count Exceeds Maximum For LOB (Max = 2)");
  context->limits.maxLines = 3;
  EXPECT_EQ(Claim("LOB").count, 0);
  context->limits.maxLines = 2;
  checks().settings.enforceMaxClaimLineLimit = false;
  EXPECT_EQ(Claim("LOB").count, 0);
}

// The second half shows that typing the claim's LOB beside the payer is not enough: PayerLOB1 is
// MB and the message still comes.
TEST_F(ClaimFieldChecksTest, APayerOfTheClaimLobMustBeOnFile) {
  OpenClaim({{"C_LOB", "MB"}}, {{"BSCPAYER", document::testing_support::Payer("01")}});
  view->setValue("LOB", "MB");
  // No payer data at all: nothing to report.
  EXPECT_EQ(Claim("PayerID1").count, 0);
  view->setValue("PayerID1", "P9");
  view->setValue("PayerLOB1", "MB");
  EXPECT_EQ(Claim("PayerID1").messages, "No On-File Payer Matches Claim LOB");
}

// The same unknown provider is tried on both media. For P nothing is reported and the type G
// stays; for E the check also resets the record number to 0 and clears the type, in the view and
// in the claim row.
TEST_F(ClaimFieldChecksTest, APaperClaimSkipsTheBillingProviderCheck) {
  for (const char* media : {"P", "E"}) {
    SCOPED_TRACE(media);
    TearDown();
    SetUp();
    OpenClaim({{"C_LOB", "MB"}, {"MEDIA", media}});
    view->setValue("BillProviderID", "NOSUCH");
    view->setValue("BillProviderRecSeq", "17");
    view->setValue("BillProviderType", "G");
    const Result r = Claim("BillProviderID");
    if (std::string(media) == "P") {
      EXPECT_EQ(r.count, 0);
      EXPECT_EQ(view->value("BillProviderType"), "G");
    } else {
      EXPECT_EQ(r.messages, "Billing Provider Is Invalid Or Not Unique");
      EXPECT_EQ(r.fatal, "|0|");
      EXPECT_EQ(view->value("BillProviderRecSeq"), "0");
      EXPECT_EQ(view->value("BillProviderType"), "");
      // Written out first, because the next line reads the stored record and not the open table's
      // buffer.
      headerTable.Flush();
      EXPECT_EQ(stored("BSCLAIM", headerTable.RecNo(), "C_BILLTYPE"), "");
    }
  }
}

// Starts from a provider row that agrees with the view in every listed value, then changes the
// group number alone from G9 to G8. That single difference is enough to make the provider invalid,
// although its record number still exists.
TEST_F(ClaimFieldChecksTest, TheBillingProviderOnFileMustStillMatch) {
  addRow("BSPROV", {{"P_RECSEQ", "17"}, {"P_TYPE", "G"}, {"P_ID", "GRP1"}, {"P_ID_LOB", "MB"}, {"P_ID_PAYER", "P1"},
                    {"P_GRPNUM", "G9"}});
  OpenClaim({{"C_LOB", "MB"}, {"MEDIA", "E"}});
  const std::pair<const char*, const char*> values[] = {{"LOB", "MB"},
                                                        {"BillProviderID", "GRP1"},
                                                        {"BillProviderRecSeq", "17"},
                                                        {"BillProviderType", "G"},
                                                        {"BillProviderPayerID", "P1"},
                                                        {"BillProviderGroupNum", "G9"}};
  for (const auto& [control, text] : values) view->setValue(control, text);
  EXPECT_EQ(Claim("BillProviderID").count, 0);
  view->setValue("BillProviderGroupNum", "G8");
  EXPECT_EQ(Claim("BillProviderID").count, 1);
}

}  // namespace
}  // namespace claims::professional::field_exit
