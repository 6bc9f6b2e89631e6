// The request and error reports over a process table, rendered to PDF and
// read back page by page.
#include "eligibility/prepare/qt/eligibility_request_report.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <filesystem>
#include <map>

#include "common/lob_lists.h"
#include "core/core_state.h"
#include "core/sharedtables/main_database_fixture.h"
#include "eligibility/library/process_table.h"
#include "libs/prepcore/testing/table_fixture.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "prepare/gui/tests/setup_tables.h"

namespace eligibility::qt {
namespace {

using Row = std::map<std::string, std::string>;
using ::prepare::gui::testing::AddProvider;

// Writes a small process table with CodeBase, renders it through TrepEligibilityRequest and keeps
// the printed texts for searching. SetUp leaves the table closed, addRows reopens it to append,
// and render reports on whatever rows it then holds, so addRows has to come before render.
class EligibilityReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    session_ = code4initP();
    table_ = folder_.path() + "BCELIGPR";
    const DATA4 d = d4create(session_, table_.c_str(), EligibilityProcessFields(), EligibilityProcessTags());
    ASSERT_NE(d, 0u);
    // Three rows are requested and one, DELTA, is skipped with an error, so the request report
    // counts 3 and the error report 1. ALPHA and BRAVO share a source but not a SUBBRK, which
    // splits them into two groups; CHARLIE has a payer without a name and a receiver sequence of
    // 0.
    const std::vector<Row> rows = {
        {{"E_ISID01", "12345"}, {"SUBBRK", "1"}, {"E_PTLNAME", "ALPHA"}, {"E_SERVTHRU", "20231005"}},
        {{"E_ISID01", "12345"}, {"SUBBRK", "2"}, {"E_PTLNAME", "BRAVO"}, {"E_SERVTHRU", ""}},
        {{"E_ISID01", "99999"}, {"SUBBRK", "3"}, {"E_PTLNAME", "CHARLIE"}, {"E_IRIDSEQ", "0"},
         {"E_IRID01", "HANDKEYED"}},
        {{"E_ISID01", "12345"}, {"SUBBRK", "1"}, {"E_PTLNAME", "DELTA"}, {"REQUESTED", "F"}, {"ERRCODE", "105"},
         {"ERRTEXT", "Missing subscriber ID"}},
    };
    for (const Row& changes : rows) {
      Row row = {{"E_SORT", "000"},       {"E_LOB", "BC"},         {"E_ISIDCD", "PR"},       {"E_ISIDQ01", "PI"},
                 {"E_IRID01", "1234567893"}, {"E_IRIDSEQ", "7"},   {"E_PTFNAME", "PAT"},     {"E_PTMI", "Q"},
                 {"E_PCN", "PCN"},        {"E_SERVFROM", "20231001"}, {"E_SBID01", "W1"},   {"E_PTDOB", "19700315"},
                 {"E_PTGEN", "F"},        {"REQUESTED", "T"},      {"ERRCODE", "0"}};
      // A row's own values replace the defaults or add to them, so the entries above list just
      // what sets each row apart.
      for (const auto& [k, v] : changes) row[k] = v;
      ASSERT_EQ(d4appendStart(d, 0), 0);
      // Blanked so that fields not set below don't keep whatever the record buffer held before.
      d4blank(d);
      for (const auto& [k, v] : row) {
        const FIELD4 f = d4field(d, k.c_str());
        ASSERT_NE(f, 0u) << k;
        // f4assignLong formats the number for the field's width. std::stol throws on text that
        // doesn't start with a number, so a numeric field can't be given an empty string in the
        // rows above.
        if (f4type(f) == 'N')
          f4assignLong(f, std::stol(v));
        else
          f4assign(f, v.c_str());
      }
      ASSERT_EQ(d4append(d), 0);
    }
    d4close(d);
  }
  void TearDown() override { code4initUndo(session_); }

  // More requests of the first source's group, enough for further pages.
  void addRows(int n) {
    const DATA4 d = d4open(session_, (table_ + ".DBF").c_str());
    ASSERT_NE(d, 0u);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(d4appendStart(d, 0), 0);
      d4blank(d);
      for (const auto& [k, v] : std::vector<std::pair<const char*, const char*>>{
               {"E_SORT", "000"}, {"E_LOB", "BC"}, {"E_ISID01", "12345"}, {"E_IRID01", "1234567893"},
               {"E_PTLNAME", "ECHO"}, {"REQUESTED", "T"}})
        f4assign(d4field(d, k), v);
      // The same SUBBRK, LOB and source as ALPHA's row, so these rows lengthen that group instead
      // of opening new ones.
      f4assignLong(d4field(d, "SUBBRK"), 1);
      f4assignLong(d4field(d, "E_IRIDSEQ"), 7);
      ASSERT_EQ(d4append(d), 0);
    }
    d4close(d);
  }
  int pages_ = 0;
  std::vector<std::string> pageTexts_;

  // Every page's texts, after writing the PDF.
  std::string render(bool errors) {
    EligibilityReportSetup setup;
    setup.errors = errors;
    setup.runDate = 45200;
    // The lookups give fixed answers: 12345 in LOB BC and sequence 7 have names, and everything
    // else comes back empty, which makes the report print the bare ID.
    TrepEligibilityRequest report(
        session_, table_, setup, "KESTR32",
        [](const std::string& id, const std::string& lob) {
          // 99999 is a payer of the other claim type only.
          return id == "12345" && lob == "BC" ? std::string("BLUE PLAN") : std::string();
        },
        [](long sequence) { return sequence == 7 ? std::string("GENERAL CLINIC") : std::string(); });
    // EXPECT rather than ASSERT, because a failed ASSERT returns without a value and render has to
    // return a string.
    EXPECT_TRUE(report.IsOpen());
    const std::filesystem::path out = kestr::testing::kTestOutputDir;
    std::filesystem::create_directories(out);
    // Separate file names keep the error report from overwriting the request report.
    const std::string pdf = (out / (errors ? "TrepEligibilityRequestErrors.pdf" : "TrepEligibilityRequest.pdf")).string();
    EXPECT_TRUE(report.Report.renderPdf(QString::fromStdString(pdf)));
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    QStringList texts;
    pages_ = report.Report.pageCount();
    pageTexts_.clear();
    for (int p = 0; p < pages_; ++p) {
      texts += report.Report.pageTexts(p);
      // The bars mark where one printed text ends and the next begins: a search for |99999|
      // matches a text that is exactly 99999, while a search without bars also matches inside
      // longer texts.
      pageTexts_.push_back(report.Report.pageTexts(p).join(QStringLiteral("|")).toStdString());
    }
    total_ = report.TotalRequests();
    return texts.join(QStringLiteral("|")).toStdString();
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  CODE4 session_ = 0;
  prepcore::testing::ScratchFolder folder_;
  std::string table_;
  int total_ = 0;
};

TEST_F(EligibilityReportTest, TheRequestReportGroupsAndLooksUp) {
  const std::string text = render(false);
  EXPECT_NE(text.find("KESTR32 ELIGIBILITY/BENEFIT REQUEST REPORT"), std::string::npos);
  // The four-digit year keeps this from matching a service date, which prints as 10/01/23; it
  // comes from the run date 45200 set in render.
  EXPECT_NE(text.find("10/01/2023"), std::string::npos);  // the request date
  // A new submitter break inside one LOB and source starts a new outer group.
  EXPECT_EQ(count(text, "12345 - BLUE PLAN"), 2);
  // A payer of the other claim type only prints without a name.
  EXPECT_NE(text.find("|99999|"), std::string::npos);
  // A hand-keyed receiver prints its ID alone.
  EXPECT_NE(text.find("|HANDKEYED|"), std::string::npos);
  // Once each for ALPHA and BRAVO, which keep the default receiver with sequence 7.
  EXPECT_EQ(count(text, "1234567893 - GENERAL CLINIC"), 2);
  EXPECT_NE(text.find("ALPHA, PAT Q"), std::string::npos);
  EXPECT_NE(text.find("10/01/23 10/05/23"), std::string::npos);
  // An empty thru date: the from date alone.
  EXPECT_NE(text.find("|10/01/23|"), std::string::npos);
  EXPECT_NE(text.find("03/15/1970"), std::string::npos);
  // DELTA has REQUESTED set to F, so neither the row nor the error columns belong in this report.
  EXPECT_EQ(text.find("DELTA"), std::string::npos);
  EXPECT_EQ(text.find("ERROR CODE"), std::string::npos);
  EXPECT_EQ(total_, 3);
}

TEST_F(EligibilityReportTest, TheSourceGroupIsRepeatedOnEachPage) {
  addRows(80);
  render(false);
  // With a single page the loop below would prove nothing about repeated headings. The total is
  // the 3 requested rows of SetUp plus the 80 added ones.
  ASSERT_GE(pages_, 2);
  EXPECT_EQ(total_, 83);
  // Every page goes on under its group's heading, and no heading shows twice in a row.
  for (int p = 0; p < pages_; ++p) {
    const std::string& page = pageTexts_[static_cast<std::size_t>(p)];
    const std::size_t columns = page.find("|GENDER|");
    // Fatal, since npos + 8 would wrap round to a small position and the next check would compare
    // the wrong text.
    ASSERT_NE(columns, std::string::npos) << p;
    // "|GENDER|" is 8 characters long, so columns + 8 is the start of the text right after the
    // last column title, which has to be the group heading.
    EXPECT_EQ(page.compare(columns + 8, 4, "LOB:"), 0) << p << ": " << page.substr(columns, 80);
    // A source heading followed directly by another LOB: text would be a heading printed with no
    // request under it.
    EXPECT_EQ(page.find("12345 - BLUE PLAN|LOB:"), std::string::npos) << p;
  }
}

TEST_F(EligibilityReportTest, TheErrorReportShowsTheSkippedRowsWithTheirErrors) {
  const std::string text = render(true);
  EXPECT_NE(text.find("KESTR32 ELIGIBILITY/BENEFIT REQUEST ERROR REPORT"), std::string::npos);
  EXPECT_NE(text.find("ERROR DESCRIPTION"), std::string::npos);
  EXPECT_NE(text.find("DELTA, PAT Q"), std::string::npos);
  EXPECT_NE(text.find("|105|"), std::string::npos);
  EXPECT_NE(text.find("Missing subscriber ID"), std::string::npos);
  // ALPHA shares DELTA's source and SUBBRK, so its absence shows that rows are picked by REQUESTED
  // and not by group.
  EXPECT_EQ(text.find("ALPHA"), std::string::npos);
  EXPECT_EQ(total_, 1);
}

// The names the report prints, from the program's own payer and provider
// tables of the report's claim type.
class ReportNames : public core::testing::MainDatabase {
 protected:
  // The name functions take just the claim type and find their tables through the global core, so
  // it is pointed at this fixture's folders. The LOB caches are cleared after the control files
  // are written, so lists read by an earlier test aren't used.
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Payers", "Institutional Providers", "Professional Providers"});
    WriteLobFile("bclob.ctl", {"BC"});
    WriteLobFile("bslob.ctl", {"BC"});
    common::ResetLobInfoCaches();
    core::core().folders = c->folders;
  }
  // Clears the global folders and the LOB caches before the base class takes its database down, so
  // later tests don't inherit this one's lists.
  void TearDown() override {
    core::core().folders = {};
    common::ResetLobInfoCaches();
    MainDatabase::TearDown();
  }
};

TEST_F(ReportNames, ThePayerAndProviderNamesOfTheClaimType) {
  AddRow("PAYER", {{"PAYID", "12345"}, {"PAYLOB", "BC"}, {"PAYUSAGE", "B"}, {"PAYFULDESC", "BLUE PLAN"}});
  AddRow("PAYER", {{"PAYID", "99999"}, {"PAYLOB", "BC"}, {"PAYUSAGE", "H"}, {"PAYFULDESC", "OTHER KIND"}});
  AddProvider("BCPROV", 7, {{"P_ID", "1234567893"}, {"P_ID_LOB", "BC"}, {"P_NAME", "GENERAL CLINIC"}});
  // Type G takes the group name, even with a last name present.
  AddProvider("BSPROV", 8, {{"P_ID", "G8"}, {"P_TYPE", "G"}, {"P_GRPNAME", "GROUP EIGHT"}, {"P_LNAME", "NOT"}});
  AddProvider("BSPROV", 9, {{"P_ID", "I9"}, {"P_TYPE", "I"}, {"P_LNAME", "DOE"}, {"P_FNAME", "JANE"},
                       {"P_MI", "Q"}, {"P_GRPNAME", "GROUP NINE"}});
  AddProvider("BSPROV", 10, {{"P_ID", "I10"}, {"P_TYPE", "I"}, {"P_LNAME", "ROE"}, {"P_GRPNAME", "GROUP TEN"}});
  struct Payer {
    bool institutional;
    const char *id, *name;
  };
  // Usage B is found for the institutional type, while usage H is found for the other type only.
  // 55555 has no row and gives an empty name.
  for (const Payer& p : {Payer{true, "12345", "BLUE PLAN"}, Payer{true, "99999", ""}, Payer{false, "99999", "OTHER KIND"},
                         Payer{false, "55555", ""}})
    EXPECT_EQ(ProgramPayerNames(p.institutional)(p.id, "BC"), p.name) << p.id << " " << p.institutional;
  struct Provider {
    bool institutional;
    long sequence;
    const char* name;
  };
  // Sequences 7 and 8 are each asked for under both claim types: 7 exists only in BCPROV and 8
  // only in BSPROV, so the wrong type has to give an empty name.
  for (const Provider& p : {Provider{true, 7, "GENERAL CLINIC"}, Provider{true, 8, ""}, Provider{false, 8, "GROUP EIGHT"},
                            Provider{false, 9, "DOE, JANE Q"}, Provider{false, 10, "GROUP TEN"},
                            Provider{false, 7, ""}})
    EXPECT_EQ(ProgramProviderNames(p.institutional)(p.sequence), p.name) << p.sequence << " " << p.institutional;
}

}  // namespace
}  // namespace eligibility::qt
