/*
 * Checks the helpers that turn the messages and claims of a processing run into report text.
 * Message text is split at its line ends and marked as fatal or informational, long lines wrap at
 * 70 columns with a three-blank indent, and the lines can be cut to a number of messages. The cut
 * takes an indented line as part of the message above it, so the wrap indent and the limit have to
 * agree.
 */
#include "claims/operations/processing/process_report_lines.h"

#include <gtest/gtest.h>

namespace claims::operations::processing {
namespace {

using Lines = std::vector<std::string>;

TEST(ReportLines, WrapAtTheLastBlankAfterANonBlank) {
  const std::string words = "The patient control number is missing from the claim and must be entered now please";
  struct Case {
    const char* what;
    std::string line;
    Lines wrapped;
  };
  // With the three-blank indent, 67 characters fill the line to column 70 and the next blank falls
  // in column 71, out of reach. With 66 the blank is in column 70 and still counts as a break.
  const std::string run67(67, 'X');
  // In the words case "be" ends in column 64 and "entered" would reach column 72, so the break
  // comes after "be". The indent offers no break of its own, as no non-blank precedes it.
  const Case cases[] = {
      {"short line", "Short", {"Short"}},
      {"exactly seventy", std::string(70, 'A'), {std::string(70, 'A')}},
      {"words", words,
       {"The patient control number is missing from the claim and must be", "   entered now please"}},
      {"no blank: whole", std::string(90, 'B'), {std::string(90, 'B')}},
      {"a blank-free run of 67 after the wrap point leaves no blank to break at", std::string(60, 'A') + " " + run67 +
       " Z", {std::string(60, 'A'), "   " + run67 + " Z"}},
      {"a shorter run after the wrap point breaks again", std::string(60, 'A') + " " + std::string(66, 'X') + " Z",
       {std::string(60, 'A'), "   " + std::string(66, 'X'), "   Z"}},
      {"a run longer than the room after the wrap stays whole", std::string(60, 'A') + " " + std::string(80, 'C'),
       {std::string(60, 'A'), "   " + std::string(80, 'C')}},
      {"double blanks: the break follows a non-blank", std::string(65, 'A') + "  " + std::string(10, 'B'),
       {std::string(65, 'A'), "   " + std::string(10, 'B')}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapReportLine(c.line), c.wrapped) << c.what;
}

TEST(ReportLines, SplitMessagesAndMarkThemFromTheFatalList) {
  edits::TEditValidationRecord entry;
  entry.Messages = "First\r\nSecond\r\n   \r\nFourth";
  // The numbers count the parts from 0, and a blank part keeps its number although it is dropped:
  // "Second" is 1 and unlisted, the blank is 2, so i3 marks "Fourth".
  entry.FatalList = "|0||i3|";
  edits::TEditValidationRecord plain;
  plain.Messages = "Reason";
  EXPECT_EQ(ProcessErrorLines({entry, plain}), (Lines{"First [FATAL]", "Second", "Fourth [INFO]", "Reason"}));
}

TEST(ReportLines, TheLimitShowsOneLimitLine) {
  // Six lines but four messages. A limit of 2 therefore keeps three lines, and a limit of 4 keeps
  // them all without a limit line.
  const Lines lines{"One", "   one more", "Two", "Three", "   three more", "Four"};
  const std::string errors = "<< Report Limit Exceeded ... Additional Errors Exist >>";
  const std::string info = "<< Report Limit Exceeded ... Additional Info Exists >>";
  EXPECT_EQ(LimitProcessErrorLines(lines, 0, kErrorClaimsReport), Lines{errors});
  EXPECT_EQ(LimitProcessErrorLines(lines, 2, kErrorClaimsReport), (Lines{"One", "   one more", "Two", errors}));
  EXPECT_EQ(LimitProcessErrorLines(lines, 3, kCleanClaimsReport),
            (Lines{"One", "   one more", "Two", "Three", "   three more", info}));
  EXPECT_EQ(LimitProcessErrorLines(lines, 4, kErrorClaimsReport), lines);
  EXPECT_TRUE(LimitProcessErrorLines({}, 0, kErrorClaimsReport).empty());
}

// 5 is the category of a code the kind does not list. BCX lands there for both kinds, so a code
// must match whole, not by its first letters.
TEST(ReportLines, CategoriesFollowTheKind) {
  struct Case {
    const char* lob;
    std::size_t institutional, professional;
  };
  const Case cases[] = {{"MCA", 0, 5}, {"MCB", 5, 0}, {"BC", 1, 5}, {"BS", 5, 1}, {"HMO", 1, 1},
                        {"MCD", 2, 2}, {"COM", 3, 3}, {"CHA", 4, 4}, {"TRI", 4, 4}, {"BCX", 5, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(ReportCategory(c.lob, InstitutionalProcessing()), c.institutional) << c.lob;
    EXPECT_EQ(ReportCategory(c.lob, ProfessionalProcessing()), c.professional) << c.lob;
  }
}

TEST(ReportLines, CriteriaAndRowTexts) {
  const ProcessingKind& u = InstitutionalProcessing();
  const ProcessingKind& p = ProfessionalProcessing();
  EXPECT_EQ(ProcessReportCriteria(u, "", "", ""), "");
  EXPECT_EQ(ProcessReportCriteria(u, "MCA", "", ""), "Selection Criteria:   LOB: MCA  TOB: ALL  Provider: ALL");
  EXPECT_EQ(ProcessReportCriteria(u, "", "13", "Multiple"),
            "Selection Criteria:   LOB: ALL  TOB: 13x  Provider: Multiple");
  // The professional kind ignores the TOB, so a TOB alone counts as no criteria at all.
  EXPECT_EQ(ProcessReportCriteria(p, "", "13", ""), "");
  EXPECT_EQ(ProcessReportCriteria(p, "MCB", "", "P1"), "Selection Criteria:   LOB: MCB   Provider: P1");
  EXPECT_EQ(ReportProviderText("P1;P2"), "Multiple");
  EXPECT_EQ(ReportProviderText("P1"), "P1");

  TProcessClaimRecord claim;
  claim.PatientLastName = "DOE";
  claim.PatientFirstName = "JANE";
  claim.PatientInitial = "Q";
  EXPECT_EQ(ReportPatientName(claim), "DOE,JANE");
  // Without a from date the text is eight blanks, the width of one date, which keeps the column
  // aligned.
  EXPECT_EQ(ReportServiceDates(claim), "        ");
  claim.ServiceFrom = *platform::delphi::TryEncodeDate(2026, 2, 1);
  EXPECT_EQ(ReportServiceDates(claim), "02/01/26");
  claim.ServiceThrough = *platform::delphi::TryEncodeDate(2026, 2, 3);
  EXPECT_EQ(ReportServiceDates(claim), "02/01/26 02/03/26");
  EXPECT_EQ(ReportCharges(-12.5), "(12.50)");
  EXPECT_EQ(ReportSummaryCharges(1234.5), "$1,234.50");
  EXPECT_EQ(ProcessReportTitle("KESTR32", kErrorClaimsReport), "KESTR32 CLAIM PROCESSING ERRORS DETAIL REPORT");
}

}  // namespace
}  // namespace claims::operations::processing
