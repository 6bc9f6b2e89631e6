// The request's rules as tables of cases: which line counts, the service
// period, the line limit, the status a save writes and the numbering.
#include "eligibility/document/request_document.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "edits/validation_list.h"

namespace eligibility::document {
namespace {

// The default recNo of 1 makes a line one that has its row; a case that needs a line without a row
// passes 0.
RequestLine Line(std::map<std::string, std::string, std::less<>> values, std::int32_t recNo = 1) {
  RequestLine l;
  l.recNo = recNo;
  l.values = std::move(values);
  return l;
}

// Blanks count as no value, and *DEL* in EL_PRSVID outweighs whatever else the line holds.
// Spend-down amounts, additional codes and the authorisation do not make a line count by
// themselves.
TEST(ActiveLine, OnlyTheRowFieldsAndTheDatesCountAndDeletedNever) {
  struct Case {
    const char* what;
    std::map<std::string, std::string, std::less<>> values;
    bool active;
  };
  const Case cases[] = {
      {"empty", {}, false},
      {"blanks only", {{"EL_SVTYPE", "  "}, {"EL_PRSVID", " "}}, false},
      {"service type", {{"EL_SVTYPE", "30"}}, true},
      {"procedure code", {{"EL_PRSVID", "99213"}}, true},
      {"fourth modifier", {{"EL_PRMOD4", "25"}}, true},
      {"diagnosis pointer", {{"EL_DGPTR", "1"}}, true},
      {"date qualifier", {{"EL_ELDTQ", "472"}}, true},
      {"from date only", {{"EL_ELDTFR", "20260105"}}, true},
      {"thru date only", {{"EL_ELDTTH", "20260105"}}, true},
      {"spend-down amount only", {{"EL_SPNDDN", "12.50"}}, false},
      {"additional codes and authorisation only",
       {{"EL_AICD01", "Z00"}, {"EL_AICDQ01", "BK"}, {"EL_PRAUTH", "A1"}, {"EL_SPNDTB", "3.00"}},
       false},
      {"deleted", {{"EL_PRSVID", "*DEL*"}, {"EL_SVTYPE", "30"}}, false},
      {"deleted with blanks around", {{"EL_PRSVID", " *DEL* "}, {"EL_ELDTFR", "20260105"}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsActiveLine(Line(c.values)), c.active) << c.what;
}

// When no line gives a date under qualifier 472 or 291, both ends of the period fall back on the
// added date. A line with one end only supplies it for both when nothing else does. In the
// three-line case the from dates are 20260105 and 20260102 and the thru dates 20260107 and
// 20260120, so the period is 20260102 to 20260120, taken across both qualifiers.
TEST(ServicePeriod, EdgeCases) {
  struct Case {
    const char* what;
    LineBuffer lines;
    ServicePeriod expected;
  };
  // Differs from every date in the lines, so a fallback cannot be mistaken for a line's own date.
  const char* added = "20260301";
  const Case cases[] = {
      {"no lines", {}, {added, added}},
      {"no 472 or 291 date", {Line({{"EL_SVTYPE", "30"}, {"EL_ELDTQ", "307"}, {"EL_ELDTFR", "20250101"}})},
       {added, added}},
      {"472 with only a thru", {Line({{"EL_ELDTQ", "472"}, {"EL_ELDTTH", "20260110"}})}, {"20260110", "20260110"}},
      {"291 with only a from", {Line({{"EL_ELDTQ", "291"}, {"EL_ELDTFR", "20260110"}})}, {"20260110", "20260110"}},
      {"earliest from and latest thru over lines",
       {Line({{"EL_ELDTQ", "472"}, {"EL_ELDTFR", "20260105"}, {"EL_ELDTTH", "20260107"}}, 1),
        Line({{"EL_ELDTQ", "291"}, {"EL_ELDTFR", "20260102"}}, 2),
        Line({{"EL_ELDTQ", "472"}, {"EL_ELDTTH", "20260120"}}, 3)},
       {"20260102", "20260120"}},
      {"from on one line, thru on another",
       {Line({{"EL_ELDTQ", "472"}, {"EL_ELDTFR", "20260105"}}, 1),
        Line({{"EL_ELDTQ", "472"}, {"EL_ELDTTH", "20260109"}}, 2)},
       {"20260105", "20260109"}},
      {"a deleted line does not count",
       {Line({{"EL_PRSVID", "*DEL*"}, {"EL_ELDTQ", "472"}, {"EL_ELDTFR", "20200101"}})},
       {added, added}},
      {"a line without its row does not count",
       {Line({{"EL_ELDTQ", "472"}, {"EL_ELDTFR", "20200101"}}, 0)},
       {added, added}},
  };
  for (const Case& c : cases) EXPECT_EQ(ComputeServicePeriod(c.lines, added), c.expected) << c.what;
}

TEST(LineLimit, IsTakenAsFourToFiveHundred) {
  // Pairs of setting and resulting limit: 2 and -1 are raised to 4, 900 is cut to 500, and 4, 99
  // and 500 pass unchanged.
  const std::pair<int, int> cases[] = {{2, 4}, {-1, 4}, {4, 4}, {99, 99}, {500, 500}, {900, 500}};
  for (const auto& [setting, limit] : cases) EXPECT_EQ(EffectiveLineLimit(setting), limit) << setting;
  // The two kinds get values beyond opposite ends of the range and opposite enforce flags, so that
  // reading the wrong kind's settings would fail all four checks.
  core::Settings s;
  s.MaxUB92EligibilityBenefitRequestLines = 2;
  s.EnforceUB92MaxEligReqLineLimit = false;
  s.Max1500EligibilityBenefitRequestLines = 900;
  s.Enforce1500MaxEligReqLineLimit = true;
  EXPECT_EQ(LineLimitOf(InstitutionalRequests(), s).max, 4);
  EXPECT_FALSE(LineLimitOf(InstitutionalRequests(), s).enforce);
  EXPECT_EQ(LineLimitOf(ProfessionalRequests(), s).max, 500);
  EXPECT_TRUE(LineLimitOf(ProfessionalRequests(), s).enforce);
}

// With both flags set the fatal one wins. The list then grows entry by entry and the status only
// gets worse, from CLN through ERR to ERF; a fatal entry added earlier would hide the steps before
// it.
TEST(StatusAtSave, FatalThenErrorsThenClean) {
  EXPECT_EQ(StatusAtSave(true, true), "ERF");
  EXPECT_EQ(StatusAtSave(false, true), "ERR");
  EXPECT_EQ(StatusAtSave(false, false), "CLN");
  edits::TEditValidationList list;
  EXPECT_EQ(StatusAtSave(list), "CLN");
  edits::SetEditValidationEntry(list, edits::ControlRef{}, 1, "E_PCN", 1, true, false, "informational", "", 0, 0, 0);
  EXPECT_EQ(StatusAtSave(list), "CLN");
  edits::SetEditValidationEntry(list, edits::ControlRef{}, 2, "E_PTDOB", 2, true, false, "error", "", 0, 0, 0);
  EXPECT_EQ(StatusAtSave(list), "ERR");
  edits::SetEditValidationEntry(list, edits::ControlRef{}, 3, "E_SBDOB", 3, true, false, "fatal", "X", 0, 0, 0);
  EXPECT_EQ(StatusAtSave(list), "ERF");
}

// Tries the numbers just outside the range, 0 and 501, a negative one, and both ends that are
// still valid.
TEST(LineNumbers, LoadedRangeAndMessage) {
  for (long n : {0L, -3L, 501L}) EXPECT_FALSE(IsValidLineNumber(n)) << n;
  for (long n : {1L, 250L, 500L}) EXPECT_TRUE(IsValidLineNumber(n)) << n;
  EXPECT_EQ(InvalidLineNumberMessage(12, 501),
            "An invalid Eligibility Request line number has been found. [Request: 12 ; Line: 501].");
}

// Numbers follow buffer order, not the old line numbers: records 11, 12 and 15 become 1, 2 and 3.
// The empty slots have no row and so appear in neither list, while record 16 has a row that does
// not count and is deleted.
TEST(LineNumbers, SavedLinesAreConsecutiveAndInactiveRowsGo) {
  // Slots as loaded from lines 1, 2 and 5: slots 3 and 4 empty, and a row
  // that holds only a spend-down amount.
  LineBuffer lines(6);
  lines[0] = Line({{"EL_SVTYPE", "30"}}, 11);
  lines[1] = Line({{"EL_PRSVID", "99213"}}, 12);
  lines[4] = Line({{"EL_ELDTQ", "472"}}, 15);
  lines[5] = Line({{"EL_SPNDDN", "4.00"}}, 16);
  const LineNumbering n = NumberLinesAtSave(lines);
  EXPECT_EQ(n.numbers, (std::vector<std::pair<std::int32_t, int>>{{11, 1}, {12, 2}, {15, 3}}));
  EXPECT_EQ(n.deleted, std::vector<std::int32_t>{16});
}

// The names, shared slots and counters are checked crosswise so that the two kinds cannot be
// swapped. The flag given to FieldReferenceText picks the lines table when true and the header
// table when false.
TEST(RequestKinds, DifferOnlyInTheirDescription) {
  const RequestKind& i = RequestKindOf(true);
  const RequestKind& p = RequestKindOf(false);
  EXPECT_STREQ(i.HeaderTable, "BCELGRQ");
  EXPECT_STREQ(p.LinesTable, "BSELGRQL");
  EXPECT_EQ(i.SharedSlot, 11);
  EXPECT_EQ(p.SharedSlot, 12);
  EXPECT_EQ(i.Counter, 13);
  EXPECT_EQ(p.Counter, 14);
  EXPECT_EQ(FieldReferenceText(i, false, "E_PCN"), "BCELGRQ->E_PCN");
  EXPECT_EQ(FieldReferenceText(p, true, "EL_SVTYPE"), "BSELGRQL->EL_SVTYPE");
  // Both error statuses that StatusAtSave gives reopen for editing, while a request saved as CLN
  // does not.
  for (const char* s : {"UNP", "ERR", "ERF"}) EXPECT_TRUE(OpensInEditMode(s)) << s;
  for (const char* s : {"CLN", "HLD", ""}) EXPECT_FALSE(OpensInEditMode(s)) << s;
}

}  // namespace
}  // namespace eligibility::document
