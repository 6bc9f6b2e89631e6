/*
 * Checks the list's rules without a window or a table. Filter and sort expressions are compared as
 * exact text, because that text is handed to the database engine as it stands. The command rules
 * are fed a row, rights and a set of checked requests, and their enabled flags and captions are
 * read back. Cell texts and failure messages are checked in the same way, from plain values.
 */
#include "eligibility/list/elig_list_filter.h"

#include <gtest/gtest.h>

#include "eligibility/list/elig_list_rules.h"
#include "platform/delphi/date_time.h"

namespace eligibility::list {
namespace {

struct BasicCase {
  const char *location, *status, *lob, *expected;
};

// The location and the positive request number are in each filter; the latter keeps out backups,
// which have negative numbers. The all item adds no term, and a status item adds only its code, so
// "HLD -- held" gives 'HLD'.
TEST(EligListFilter, BasicChainPerLocationStatusAndLob) {
  const BasicCase cases[] = {
      {kLocationEL, kAllItem, kAllItem, "E_LOCATION='EL'.AND.E_REQNUM>0"},
      {kLocationTR, kAllItem, kAllItem, "E_LOCATION='TR'.AND.E_REQNUM>0"},
      {kLocationEL, "HLD -- held", kAllItem, "E_LOCATION='EL'.AND.E_REQNUM>0.AND.E_STATUS='HLD'"},
      {kLocationTR, "CLN -- clean/ready", "MCA", "E_LOCATION='TR'.AND.E_REQNUM>0.AND.E_STATUS='CLN'.AND.E_LOB='MCA'"},
      {kLocationEL, kAllItem, "BCB", "E_LOCATION='EL'.AND.E_REQNUM>0.AND.E_LOB='BCB'"},
  };
  for (const BasicCase& c : cases) {
    EligListFilterInput in;
    in.location = c.location;
    in.status = c.status;
    in.lob = c.lob;
    EXPECT_EQ(EligListFilterExpression(in), c.expected) << c.location << " " << c.status << " " << c.lob;
  }
}

struct AdvancedCase {
  const char* what;
  EligListAdvancedValues values;
  const char* expected;  // the whole filter
};

TEST(EligListFilter, AdvancedChain) {
  const std::string basic = "E_LOCATION='EL'.AND.E_REQNUM>0";
  EligListAdvancedValues pcn;
  // A patient number is a prefix. The upper bound is filled up with Z, so AB1 runs from 'AB1' to
  // 'AB1ZZ...'. A number of 20 characters gets no filling, and both bounds are the same.
  pcn.patientPcn = "AB1";
  EligListAdvancedValues pcn20;
  pcn20.patientPcn = "12345678901234567890";
  EligListAdvancedValues last;
  // Without a comma the text is only a last name, so no first name term is added.
  last.fromName = "SMITH";
  EligListAdvancedValues comma;
  // The comma splits last from first name, and the blanks around each part are dropped.
  comma.fromName = " SMITH , JOHN ";
  comma.thruName = "TAYLOR,ANN";
  EligListAdvancedValues quote;
  // The delimiter depends on the value: single quotes normally, double quotes when it holds an
  // apostrophe, and brackets when it holds both kinds, as the payer ID does.
  quote.fromName = "O'BRIEN";
  quote.thruName = "O'BRIEN";
  quote.payerId = "A'B\"C";
  EligListAdvancedValues invertOnly;
  invertOnly.invert = true;
  EligListAdvancedValues inverted;
  inverted.userId = "JOE";
  inverted.invert = true;
  EligListAdvancedValues dates;
  // DTOS turns a date into year, month and day digits, so comparing text compares dates. Entry
  // dates test E_DTADD and submit dates test E_PROCDATE.
  dates.entryFrom = platform::delphi::EncodeDate(2024, 3, 1);
  dates.submitThru = platform::delphi::EncodeDate(2024, 12, 31);
  const AdvancedCase cases[] = {
      {"pcn prefix", pcn, ".AND.E_PCN>='AB1'.AND.E_PCN<='AB1ZZZZZZZZZZZZZZZZZ'"},
      {"pcn of 20", pcn20, ".AND.E_PCN>='12345678901234567890'.AND.E_PCN<='12345678901234567890'"},
      {"last name", last, ".AND.E_PTLNAME>='SMITH'"},
      {"comma", comma, ".AND.E_PTLNAME>='SMITH'.AND.E_PTFNAME>='JOHN'.AND.E_PTLNAME<='TAYLOR'.AND.E_PTFNAME<='ANN'"},
      {"quotes", quote, ".AND.E_PTLNAME>=\"O'BRIEN\".AND.E_PTLNAME<=\"O'BRIEN\".AND.E_ISID01=[A'B\"C]"},
      {"dates", dates, ".AND.DTOS(E_DTADD)>='20240301'.AND.DTOS(E_PROCDATE)<='20241231'"},
      {"invert alone", invertOnly, ""},
  };
  for (const AdvancedCase& c : cases) {
    EligListFilterInput in;
    in.advanced = c.values;
    // The table lists only what follows the basic chain, so the two are joined here.
    EXPECT_EQ(EligListFilterExpression(in), basic + c.expected) << c.what;
  }
  EligListFilterInput in;
  in.advanced = inverted;
  // Inverting needs parentheses round both parts, so this case cannot share the loop's plain
  // joining. The NOT covers only the advanced term; the location and number still have to hold.
  EXPECT_EQ(EligListFilterExpression(in), "(" + basic + ").AND.(.NOT.(E_CLERK='JOE'))");
  // Inverting with nothing to invert does not count as an active filter.
  EXPECT_FALSE(invertOnly.Active());
}

TEST(EligListFilter, SortsAndBoxes) {
  EXPECT_EQ(EligListSortExpression(EligListSort::PatientName, "EL"), "E_PTLNAME+E_PTFNAME+DTOS(E_DTADD)");
  // The date that follows the name depends on the location: entry date for EL, process date for
  // TR. Sorting by entry date uses E_DTADD even in TR.
  EXPECT_EQ(EligListSortExpression(EligListSort::PatientName, "TR"), "E_PTLNAME+E_PTFNAME+DTOS(E_PROCDATE)");
  EXPECT_EQ(EligListSortExpression(EligListSort::Pcn, "TR"), "E_PCN+DTOS(E_PROCDATE)");
  EXPECT_EQ(EligListSortExpression(EligListSort::EntryDate, "TR"), "DTOS(E_DTADD)+E_PTLNAME+E_PTFNAME");
  EXPECT_EQ(EligListSortExpression(EligListSort::SubmitDate, "TR"), "DTOS(E_PROCDATE)+E_PTLNAME+E_PTFNAME");
  EXPECT_EQ(EligListSortExpression(EligListSort::None, "EL"), "E_REQNUM");
  EXPECT_EQ(StatusItems(kLocationEL).size(), 6u);
  EXPECT_EQ(StatusItems(kLocationTR), (std::vector<std::string>{kAllItem, "CLN -- clean/ready", "ERR -- has errors"}));
}

// Builds a checked request from its number, location and status, with the same LOB for each.
CheckedRequest Entry(int n, const char* loc, const char* status) { return {n, loc, status, "", "MCA", ""}; }

TEST(EligListRules, EnablingAndCaptions) {
  CheckedRequests checked;
  // The input points to the checked set, so later checks are seen without building it again.
  EligListEnablingInput in{true, true, true, true, {"EL", "CLN", "MCA", ""}, &checked, false};
  EligListCommands c = ComputeEligListCommands(in);
  EXPECT_TRUE(c.hold);
  EXPECT_EQ(c.holdMenu, "Hold Selected Request");
  EXPECT_EQ(c.viewButton, "&View/Update");
  EXPECT_FALSE(c.reactivate);
  // The commands for all checked requests are off while nothing is checked.
  EXPECT_FALSE(c.holdAll);
  EXPECT_FALSE(c.deleteAll);

  checked.Check(Entry(1, "EL", "HLD"));
  checked.Check(Entry(2, "EL", "CLN"));
  c = ComputeEligListCommands(in);
  // Requests 1 and 2 are HLD and CLN, so one command cannot serve both. Deleting does not depend
  // on the status and is allowed.
  EXPECT_FALSE(c.holdAll) << "a mix of held and unheld";
  EXPECT_TRUE(c.deleteAll);
  EXPECT_FALSE(c.reactivateAll);
  checked.Uncheck(2);
  checked.Check(Entry(3, "EL", "HLD"));
  c = ComputeEligListCommands(in);
  // With 2 unchecked and 3 added, both remaining requests are HLD, so the command becomes a
  // release.
  EXPECT_TRUE(c.holdAll);
  EXPECT_EQ(c.holdAllMenu, "Release All Checked Requests");
  EXPECT_EQ(CheckedCountText(checked), "Checked request count: 2");

  // Without the Modify right a request is only viewed, never held.
  in.modifyRight = false;
  c = ComputeEligListCommands(in);
  EXPECT_EQ(c.viewMenu, "View Selected Request");
  EXPECT_FALSE(c.hold);
  EXPECT_FALSE(c.holdAll);

  in.row = {"TR", "CLN", "MCA", "R1.271"};
  c = ComputeEligListCommands(in);
  // The Modify right is still off here, so reactivating does not depend on it.
  EXPECT_TRUE(c.reactivate);
  EXPECT_TRUE(c.viewResponse);
  in.row.responseName.clear();
  EXPECT_FALSE(ComputeEligListCommands(in).viewResponse);
  in.hasRow = false;
  c = ComputeEligListCommands(in);
  // Without a row the commands that need one are off even though requests are still checked. A new
  // request needs no row.
  EXPECT_FALSE(c.view || c.copy || c.remove || c.checkAll);
  EXPECT_TRUE(c.newRequest);
}

TEST(EligListRules, QuestionsAndTargets) {
  // Holding is a toggle on the status: HLD goes to UNP, and another status such as ERR goes to
  // HLD.
  EXPECT_EQ(HoldTarget("HLD"), "UNP");
  EXPECT_EQ(HoldTarget("ERR"), "HLD");
  EXPECT_EQ(ConfirmText(EligAction::Hold, false), "Ready to hold the selected eligibility request?");
  EXPECT_EQ(ConfirmText(EligAction::Release, true), "Ready to release all checked eligibility requests?");
  EXPECT_EQ(ConfirmText(EligAction::Delete, true),
            "Deleted eligibility requests cannot be recovered. Ready to permanently delete all checked eligibility "
            "requests?");
  // The first argument is the same in these three cases, so the row decides: an EL request with
  // status ERF qualifies, a clean one or one in TR does not.
  EXPECT_TRUE(SaveAndCloseOnShift(true, {"EL", "ERF", "", ""}));
  EXPECT_FALSE(SaveAndCloseOnShift(true, {"EL", "CLN", "", ""}));
  EXPECT_FALSE(SaveAndCloseOnShift(true, {"TR", "UNP", "", ""}));
}

}  // namespace
}  // namespace eligibility::list

#include "eligibility/list/elig_list_columns.h"

namespace eligibility::list {
namespace {

TEST(EligListColumns, CalculatedCells) {
  // Table fields come padded, so trailing blanks are dropped. An organization name is used when
  // there is one, then last and first name; a first name alone is not shown and only the ID
  // remains.
  EXPECT_EQ(InfoSourceText("00450 ", "ACME HEALTH ", "DOE", "JO"), "00450 - ACME HEALTH");
  EXPECT_EQ(InfoSourceText("00450", "", "DOE ", "JO "), "00450 - DOE, JO");
  EXPECT_EQ(InfoSourceText("00450", "", "", "JO"), "00450");
  EXPECT_EQ(ReplyText("R1.271"), "Yes");
  EXPECT_EQ(ReplyText("   "), "");
  EXPECT_EQ(DateCellText("20240301"), "03/01/2024");
  // A blank date gives an empty cell.
  EXPECT_EQ(DateCellText("        "), "");
  EXPECT_EQ(std::string(EligListColumns()[kReplyColumn].title), "Reply?");
}

}  // namespace
}  // namespace eligibility::list

#include "eligibility/library/eligibility_library.h"

namespace eligibility::list {
namespace {

TEST(EligListRules, ServiceTypeFailureTexts) {
  EligibilityLibraryResult r;
  r.failure = EligibilityLibraryFailure::NotLoaded;
  // A library that could not be loaded is reported as such, and the caller's closing words go at
  // the end.
  EXPECT_EQ(ServiceTypeFailureText(r, "Call."),
            "Unable to load the eligibility/benefit request prepare library. The service type request has not been "
            "properly generated and should not be prepared. Call.");
  r.failure = EligibilityLibraryFailure::None;
  // With no load failure the code decides, and the message is put in brackets. The empty closing
  // words leave the blank before them in place.
  r.code = 7;
  r.message = "bad";
  EXPECT_EQ(ServiceTypeFailureText(r, ""),
            "Error during eligibility/benefit request file preparation [bad]. The service type request has not been "
            "properly generated and should not be prepared. ");
  // The done code gives an empty text even though a message is still set.
  r.code = kEligibilityDone;
  EXPECT_EQ(ServiceTypeFailureText(r, "x"), "");
}

}  // namespace
}  // namespace eligibility::list
