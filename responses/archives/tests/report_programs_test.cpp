// The report program stand-ins over the hand-written response files: their
// listing lines field by field, reports, exit codes, the report manager's
// silent archive, and the fixtures' loops as Debian's X12::Parser reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/paths/paths.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"
#include "platform/testing/test_paths.h"
#include "responses/archives/tests/archive_fixture.h"

namespace responses::testing {
namespace {

namespace fs = std::filesystem;

// Splits a listing or import line at its bars, keeping empty fields. The split alone gives no last
// field after a closing bar, so that one is added by hand: "a|b|" gives a, b and an empty third
// field, and "a||b" gives three with an empty middle. An empty line gives no fields at all. The
// tests index and count fields, so a lost one at the end would make the counts wrong.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string f;
  while (std::getline(in, f, '|')) fields.push_back(f);
  if (!line.empty() && line.back() == '|') fields.emplace_back();
  return fields;
}

// Runs a program with its arguments as they stand; the exit code.
std::uint32_t runProgram(platform::SpawnOptions options) {
  // The program's own path goes in front of the arguments, so the command line is built from one
  // list in which element 0 is the program.
  std::vector<std::string> line{options.program};
  line.insert(line.end(), options.arguments.begin(), options.arguments.end());
  return platform::runAndWait(platform::buildCommandLine(line), options, 30000).exitCode;
}

// Takes the text up to the first line feed, or all of it when there is none, and drops a carriage
// return at the end. Without that the last field, the file name, would differ from the expected
// one by an invisible character.
std::string firstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Gives each test an empty scratch folder and a way to start one of the report programs. The tests
// check just what a user of the programs can see: the exit code and the text of the output file.
class ReportPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps two test processes that run side by side out of each other's folder.
    // Tests within one process share the name, which is why the folder is wiped before it is made.
    folder = (fs::temp_directory_path() / ("kestr_reports_" + std::to_string(platform::currentProcessId()))).string() + "/";
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // Starts a program from the build's binary folder and returns its exit code. Standard error is
  // thrown away, so a test that provokes an error does not clutter the test log.
  std::uint32_t Run(const std::string& program, std::vector<std::string> arguments) {
    platform::SpawnOptions options;
    options.program = std::string(kestr::testing::kBinFolder) + program;
    options.arguments = std::move(arguments);
    options.standardError.mode = platform::OutputMode::Discard;
    return runProgram(options);
  }

  // Ends in a slash, so the tests append bare file names to it.
  std::string folder;
};

// For each fixture, compares the one-file listing with a line written by hand, has the listing
// parser read that same line, and then makes the plain report. The number of fields depends on the
// program: 12 for ACKRPT97 and STARPT77, 13 for ADVRPT24 and 9 for ELGRPT71.
TEST_F(ReportPrograms, ListingLinesOfTheFixturesFieldByField) {
  struct Case {
    const char* program;
    const char* file;
    const char* line;
  };
  // The file name is the last field of each line. A new fixture needs its line here, with leading
  // zeros kept, since the fields are compared as text and 0930 is not 930.
  const Case cases[] = {
      {"ACKRPT97", "ACK997A.X12", "20240601|0930|000123|000000101|CLEARHOUSE|KESTRDEMO|0001|A|1|1|1|ACK997A.X12"},
      {"ACKRPT97", "ACK997R.X12", "20240601|1645|000124|000000103|CLEARHOUSE|KESTRDEMO|0002|R|1|1|0|ACK997R.X12"},
      {"ACKRPT97", "ACK999A.X12", "20240602|0805|000789|000000104|CLEARHOUSE|KESTRDEMO|0001|A|1|1|1|ACK999A.X12"},
      {"ACKRPT97", "ACK999R.X12", "20240602|1015|000456|000000102|CLEARHOUSE|KESTRDEMO|0001|R|1|1|0|ACK999R.X12"},
      {"ADVRPT24", "ADV824.X12", "20240603|1400|PAYERABC|KESTRDEMO|000000201|201|0001|11|TR|456001|0001|2|ADV824.X12"},
      {"STARPT77", "STAT277.X12", "20240604|0800|PAYERABC|KESTRDEMO|000000301|301|0001|3|4|0|0|STAT277.X12"},
      {"STARPT77", "STA277CA.X12", "20240605|0900|PAYERABC|KESTRDEMO|000000401|401|0001|0|0|2|4|STA277CA.X12"},
      {"ELGRPT71", "ELIG271.X12", "20240606|1100|PAYERABC|KESTRDEMO|000000501|501|0001|2|ELIG271.X12"},
  };
  for (const Case& c : cases) {
    // The same output file serves all cases. As the first line is what gets compared, a program
    // that appended to it instead of replacing it would fail from the second case on.
    const std::string out = folder + "ONE.DIR";
    ASSERT_EQ(Run(c.program, {TestDataFile(c.file), out, "/DIR_ONE"}), 0u) << c.file;
    const std::vector<std::string> got = fieldsOf(firstLine(ReadText(out))), want = fieldsOf(c.line);
    // Stops the test on a different count, because the loop below indexes both lists with the same
    // number.
    ASSERT_EQ(got.size(), want.size()) << c.file;
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << c.file << " field " << i + 1;
    // The system's parser takes every line.
    const ResponseKind kind = c.program[0] == 'A' ? (c.program[1] == 'C' ? ResponseKind::Ack997 : ResponseKind::Ack824)
                              : c.program[0] == 'S' ? ResponseKind::ClaimStatus277
                                                    : ResponseKind::Eligibility271;
    // The kind follows from the program's name: AC for ACKRPT97, another A for ADVRPT24, S for
    // STARPT77 and the rest for ELGRPT71. The parser is given the expected line, whose fields have
    // just been found equal to the program's own.
    ListingEntry entry;
    EXPECT_TRUE(ParseListingLine(kind, c.line, entry)) << c.file;
    // The report of the same file is written and names it.
    ASSERT_EQ(Run(c.program, {TestDataFile(c.file), folder + "R.TXT"}), 0u) << c.file;
    EXPECT_NE(ReadText(folder + "R.TXT").find(std::string("File: ") + c.file), std::string::npos);
  }
}

// Runs the same 277CA twice, with the errors switch and without it. The switch is written in lower
// case here and so must be matched without regard to case.
TEST_F(ReportPrograms, ErrorsOnlyKeepsTheClaimsNotAccepted) {
  ASSERT_EQ(Run("STARPT77", {TestDataFile("STA277CA.X12"), folder + "R.TXT", "/err_only"}), 0u);
  std::string text = ReadText(folder + "R.TXT");
  EXPECT_NE(text.find("20240601000000005H"), std::string::npos);  // A7: rejected
  EXPECT_EQ(text.find("20240601000000004H"), std::string::npos);  // A2: accepted
  EXPECT_EQ(text.find("BATCH0001"), std::string::npos);           // not a claim
  // The run without the switch proves that the accepted claim and the batch are in the fixture, so
  // their absence above is the work of the switch and not of the data.
  ASSERT_EQ(Run("STARPT77", {TestDataFile("STA277CA.X12"), folder + "R.TXT"}), 0u);
  text = ReadText(folder + "R.TXT");
  EXPECT_NE(text.find("20240601000000004H"), std::string::npos);
  EXPECT_NE(text.find("BATCH0001"), std::string::npos);
  // The switch is refused by ACKRPT97 with 1, the code that a call with too few arguments also
  // gets.
  EXPECT_EQ(Run("ACKRPT97", {TestDataFile("ACK997A.X12"), folder + "R.TXT", "/ERR_ONLY"}), 1u);
}

// Checks the import lines, one for each claim, by field number. The fixture holds three claims,
// and a 277CA afterwards has to give no lines at all.
TEST_F(ReportPrograms, ImportLinesOfTheClaimStatusResponses) {
  ASSERT_EQ(Run("STARPT77", {TestDataFile("STAT277.X12"), folder + "I.TXT", "/IMPORT"}), 0u);
  std::stringstream in(ReadText(folder + "I.TXT"));
  // Each line is cut at its carriage return before it is split, so the last of the fields is
  // compared without it.
  std::vector<std::vector<std::string>> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(fieldsOf(line.substr(0, line.find('\r'))));
  ASSERT_EQ(lines.size(), 3u);  // the receiver's status loop is no claim's
  // The width is fixed at 202 fields even where the last ones are empty, which is why fieldsOf has
  // to count an empty field after the closing bar.
  for (const auto& f : lines) ASSERT_EQ(f.size(), 202u);
  // Numbers count from 1, as in the import layout, and the loop below subtracts 1 for the index.
  // Pairs with an empty value, such as 28 and 59, assert that the field is left blank.
  const std::pair<int, const char*> first[] = {
      {1, "20240604"}, {2, "0800"}, {3, "000000301"}, {4, "301"}, {5, "0001"}, {6, "PAYERABC"},
      {7, "DEMO HEALTH PLAN"}, {18, "DEMO CLINIC"}, {21, "1234567893"}, {22, "SMITH"}, {23, "JOHN"},
      {27, "W123456789"}, {28, ""}, {34, "20240601000000001U"}, {35, "PCN0001"}, {42, "20240501-20240503"},
      {43, "F1"}, {44, "65"}, {46, "20240604"}, {47, "150.00"}, {48, "150.00"}, {59, ""},
  };
  for (const auto& [n, value] : first) EXPECT_EQ(lines[0][static_cast<std::size_t>(n - 1)], value) << n;
  // These are plain indexes, one less than the field number: 33 is field 34, the claim number, 42
  // is field 43, the status category, and 21 is field 22, the last name.
  EXPECT_EQ(lines[1][33], "20240601000000002U");
  EXPECT_EQ(lines[1][42], "A7");
  EXPECT_EQ(lines[2][21], "DOE");
  // A 277CA holds acknowledgments only.
  ASSERT_EQ(Run("STARPT77", {TestDataFile("STA277CA.X12"), folder + "I.TXT", "/IMPORT"}), 0u);
  // The output file still held the three lines of the first run, so empty text also shows that the
  // old contents are gone although there was nothing to import.
  EXPECT_EQ(ReadText(folder + "I.TXT"), "");
}

// Response files written the way payers send them, each through its report
// program: the report texts that must appear (and those that must not) and,
// for 277s, the import fields the claim status posting takes in.
TEST_F(ReportPrograms, ReportsShowWhatTheFileSays) {
  // One file with what its report must and must not say. An empty import list means that the
  // import run is left out, as it is for the programs other than STARPT77.
  struct Case {
    const char* program;
    const char* file;
    std::vector<std::string> shown, notShown;
    std::vector<std::pair<int, std::string>> imported;  // field number, value
  };
  // The expected texts carry their line ends, so a text that spans several lines also proves that
  // those lines follow each other directly. Leading blanks check the least indentation only, since
  // a search for a substring also matches a line that is indented further.
  const Case cases[] = {
      // Its last segment, the IEA, has no terminator (here a line end).
      {"ADVRPT24",
       "ADV824NE.X12",
       {"    Patient control number: PCN4411\r\n", "    Amount GW: 1250.00\r\n", "    Patient HARPER, LEE\r\n",
        "    Error 024: INVALID PROCEDURE CODE\r\n",
        "      segment SV2 at position 14 element 2:1 reference 235 bad value \"XX999\"\r\n",
        "      Related: PROCEDURE CODE NOT ON FILE code list RX code M51\r\n",
        "    Error 024: ATTENDING PROVIDER MISSING\r\n      segment NM1 at position 31\r\n",
        "      Related: ATTENDING PROVIDER REQUIRED code list RX code N253\r\n"},
       {"Warning:"},
       {}},
      {"ACKRPT97",
       "ACK999C.X12",
       {"    Segment error: CLM at position 22 loop 2300 code 8\r\n      Context CLM01:123456789\r\n",
        "    Element error: position 5:1 reference 1331 code 7 value \"99\"\r\n",
        "    Status: Rejected (R) errors 5\r\n"},
       {"Warning:"},
       {}},
      // A paid claim with one service line: the line's status and date are its own.
      {"STARPT77",
       "STAT277S.X12",
       {"  Claim 20100801000000011U WALKER, DANA M\r\n",
        "    Status F1:65 entity PR date 20100804 amount 524.49 paid 389.73 adjudicated 20100803 payment method CHK "
        "check date 20100804 check 0044123\r\n      Message: PAID AFTER MEDICAL REVIEW\r\n",
        "    Date 472 20100729\r\n    Service line HC:99214 charge 524.49 paid 389.73\r\n"
        "      Status F1:3 date 20100804 amount 524.49 paid 389.73\r\n      Reference FJ LINE1\r\n"
        "      Date 472 20100730\r\n"},
       {"Warning:"},
       {{34, "20100801000000011U"}, {35, "2010216000123"}, {38, "PCN7788"}, {42, "20100729"}, {43, "F1"}, {44, "65"}, {45, "PR"},
        {47, "524.49"}, {48, "389.73"}, {59, ""}, {60, ""}}},
      // Medicare Part A and Part B, their amounts and dates, and the
      // related entities of the plan.
      {"ELGRPT71",
       "ELIG271B.X12",
       {"  Payer SAMPLE MEDICARE CONTRACTOR ID SAMPLEPAYER\r\n", "  Provider RIVERSIDE CLINIC ID 1234567893\r\n",
        "  Subscriber WALKER, DANA M ID 123456789A\r\n",
        "    Benefit 1 coverage IND service 30 insurance MA\r\n      Date 307: 20050101\r\n",
        "    Benefit 1 coverage IND service 30 insurance MB\r\n      Date 307: 20060301\r\n",
        "    Benefit C coverage IND service 30 insurance MB period 23 amount 155\r\n"
        "      Date 291: 20100101-20101231\r\n",
        "    Benefit A coverage IND service 98 insurance MB percent .2\r\n",
        "    Benefit F coverage IND service 45 insurance MA period 26 quantity type DY quantity 60\r\n",
        "    Benefit R coverage IND service 30 insurance HM plan SAMPLE ADVANTAGE PLAN\r\n"
        "        Related Primary payer SAMPLE ADVANTAGE PLAN ID H9999\r\n"
        "        Related Primary care provider GREEN, ALEX ID 1987654321\r\n"},
       {"Subscriber SAMPLE", "Subscriber GREEN", "Warning:"},
       {}},
  };
  // Each file goes through the plain report, the one-file listing and the folder listing, and then
  // through the import if values are given for it. The trace names the file in each failure
  // message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(Run(c.program, {TestDataFile(c.file), folder + "R.TXT"}), 0u);
    const std::string report = ReadText(folder + "R.TXT");
    // The whole report is printed along with a text that was not found, so the nearest real line
    // can be seen without running the program by hand.
    for (const std::string& text : c.shown) EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report;
    for (const std::string& text : c.notShown) EXPECT_EQ(report.find(text), std::string::npos) << text;
    // Listed on its own and in its folder.
    ASSERT_EQ(Run(c.program, {TestDataFile(c.file), folder + "ONE.DIR", "/DIR_ONE"}), 0u);
    // A folder that holds just this copy is scanned, and the listing line has to end with the bare
    // file name, not the path. The folder is removed afterwards so the next case does not scan
    // this file too.
    const std::string alone = folder + "alone/";
    fs::create_directories(alone);
    fs::copy_file(TestDataFile(c.file), alone + c.file, fs::copy_options::overwrite_existing);
    ASSERT_EQ(Run(c.program, {alone, folder + "ALL.DIR", "/DIR_ALL"}), 0u);
    EXPECT_NE(ReadText(folder + "ALL.DIR").find(std::string("|") + c.file + "\r\n"), std::string::npos);
    fs::remove_all(alone);
    if (c.imported.empty()) continue;
    ASSERT_EQ(Run(c.program, {TestDataFile(c.file), folder + "I.TXT", "/IMPORT"}), 0u);
    const std::string text = ReadText(folder + "I.TXT");
    // Counting line feeds gives the number of import lines. The claim and its service line both
    // have a status, and just the claim may produce a line.
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1);  // the service line is no claim
    const std::vector<std::string> fields = fieldsOf(firstLine(text));
    ASSERT_EQ(fields.size(), 202u);
    for (const auto& [n, value] : c.imported) EXPECT_EQ(fields[static_cast<std::size_t>(n - 1)], value) << n;
  }
}

// Spoils the closing segments of a good file and expects a warning for each disagreement, with
// exit code 0 and the claim still in the report. A wrong count is thus reported without making the
// file unreadable.
TEST_F(ReportPrograms, CountsAndControlNumbersThatDisagreeAreReported) {
  std::string text = ReadText(TestDataFile("STAT277S.X12"));
  // Replaces the first match only. When the text is not in the fixture, the test is marked as
  // failed, but the assertion leaves just this lambda and the lines after the call still run.
  const auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  // Three edits give five disagreements. The SE segment now claims 19 segments where 20 are held
  // and closes set 0001 as 0002, the GE segment claims 2 sets for 1 and closes group 611 as 612,
  // and the IEA segment closes interchange 000000611 as 000000621.
  replace("SE*20*0001~", "SE*19*0002~");
  replace("GE*1*611~", "GE*2*612~");
  replace("IEA*1*000000611~", "IEA*1*000000621~");
  WriteText(folder + "BAD.X12", text);
  ASSERT_EQ(Run("STARPT77", {folder + "BAD.X12", folder + "R.TXT"}), 0u);
  const std::string report = ReadText(folder + "R.TXT");
  for (const char* warning :
       {"Warning: transaction set 0001 gives 19 segments (SE01), it holds 20\r\n",
        "Warning: transaction set 0001 closes with control number 0002 (SE02)\r\n",
        "Warning: group 611 gives 2 transaction sets (GE01), it holds 1\r\n",
        "Warning: group 611 closes with control number 612 (GE02)\r\n",
        "Warning: the interchange closes with control number 000000621 (IEA02), it opened with 000000611 (ISA13)\r\n"})
    EXPECT_NE(report.find(warning), std::string::npos) << warning << "\n" << report;
  // Still read: the claim is reported.
  EXPECT_NE(report.find("  Claim 20100801000000011U"), std::string::npos);
}

// Pins the exit codes: 0 for success, 1 for a call without an output file, 2 for a file that is
// cut short or of another program's kind, and 3 when the output cannot be written.
TEST_F(ReportPrograms, ExitCodes) {
  const std::string ack = ReadText(TestDataFile("ACK997A.X12"));
  // Half of the file keeps the opening ISA segment but loses the closing ones, so it starts as an
  // interchange and does not end as one.
  WriteText(folder + "CUT.X12", ack.substr(0, ack.size() / 2));
  std::string other = ack;
  // Builds the same acknowledgment with other separators. X12 lets the ISA segment declare them,
  // so a reader must take them from there and not assume the star and the tilde.
  for (char& ch : other) ch = ch == '*' ? '!' : ch == '~' ? '#' : ch;
  // The ISA segment has a fixed length of 106 characters, so index 104 is its last element, the
  // component separator, and index 105 is the segment terminator.
  other[104] = '>';
  WriteText(folder + "OTHER.X12", other);
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    std::uint32_t code;
  };
  // The order matters for O.DIR: the cut file is tried on it first, and the file with other
  // separators writes it last. The check after the loop reads that last listing.
  const Case cases[] = {
      {"ACKRPT97", {folder + "CUT.X12", folder + "O.TXT"}, 2},
      {"ACKRPT97", {folder + "CUT.X12", folder + "O.DIR", "/DIR_ONE"}, 2},
      {"ADVRPT24", {TestDataFile("ACK997A.X12"), folder + "O.TXT"}, 2},  // stays staged for ACKRPT97
      {"ACKRPT97", {TestDataFile("ADV824.X12"), folder + "O.TXT"}, 2},
      {"STARPT77", {TestDataFile("ELIG271.X12"), folder + "O.TXT"}, 2},
      {"ELGRPT71", {TestDataFile("STAT277.X12"), folder + "O.TXT"}, 2},
      {"ACKRPT97", {folder + "OTHER.X12", folder + "O.DIR", "/DIR_ONE"}, 0},
      {"ACKRPT97", {TestDataFile("ACK997A.X12"), folder + "missing/O.TXT"}, 3},
      {"ACKRPT97", {TestDataFile("ACK997A.X12")}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.program, c.arguments), c.code) << c.program << " " << c.arguments[0];
  // Field 5 is the sender, the same value as for the unchanged file in the listing test. It can
  // only come out right if the fields were split at the new separator.
  EXPECT_EQ(fieldsOf(firstLine(ReadText(folder + "O.DIR")))[4], "CLEARHOUSE");
}

// Scans a folder of mixed kinds and expects each program to list its own kind, to pass over work
// files, and to tell a folder with nothing to list from a folder that does not exist.
TEST_F(ReportPrograms, FolderListingsTakeTheirKindOnly) {
  const std::string archive = folder + "archive/";
  fs::create_directories(archive);
  for (const char* f : {"ACK997A.X12", "ACK999R.X12", "STAT277.X12"}) fs::copy(TestDataFile(f), archive + f);
  // The contents are a valid 824, so just the name can keep it out. The ADVRPT24 run below depends
  // on this: if the work file were read, that program would find one and not answer 9.
  WriteText(archive + ".~arcX.TMP", ReadText(TestDataFile("ADV824.X12")));  // a work file
  ASSERT_EQ(Run("ACKRPT97", {archive, folder + "A.DIR", "/DIR_ALL"}), 0u);
  const std::string listing = ReadText(folder + "A.DIR");
  // Two lines for four files: the 997 and the 999 are listed, while the 277 and the work file are
  // not.
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 2);
  EXPECT_NE(listing.find("|ACK997A.X12\r\n"), std::string::npos);
  EXPECT_NE(listing.find("|ACK999R.X12\r\n"), std::string::npos);
  // Nothing of its kind: the 824 program says so with 9, the others do not.
  EXPECT_EQ(Run("ADVRPT24", {archive, folder + "B.DIR", "/DIR_ALL"}), 9u);
  // The listing is empty as well, so a caller that looks at the text alone sees no entries.
  EXPECT_EQ(ReadText(folder + "B.DIR"), "");
  EXPECT_EQ(Run("ELGRPT71", {archive, folder + "C.DIR", "/DIR_ALL"}), 0u);
  // A folder that is not there gives 2, unlike an existing one without matching files.
  EXPECT_EQ(Run("ACKRPT97", {folder + "none/", folder + "D.DIR", "/DIR_ALL"}), 2u);
}

// Checks the fixtures themselves against an independent parser, so that a mistake in a
// hand-written file is not hidden by report programs that happen to accept it. The test is skipped
// where the Perl package is not installed.
TEST_F(ReportPrograms, FixturesParseWithX12ParserIntoTheExpectedLoops) {
  const std::string shipped = "/usr/share/perl5/X12/Parser/cf/";
  if (!fs::exists(shipped + "997.cf")) GTEST_SKIP() << "libx12-parser-perl is not installed";
  // Guides that have no table in the package are described by tables kept beside the fixtures.
  const std::string own = std::string(kestr::testing::kSourceDir) + "/responses/testdata/";
  struct Case {
    const char* file;
    std::string conf;
    const char* loops;
  };
  // The loops are given in the order of the file, and a repeated loop is named again. STAT277.X12
  // has 2200D twice in a row under its first 2000D, for two claims of one subscriber.
  const Case cases[] = {
      {"ACK997A.X12", shipped + "997.cf", "ISA GS ST AK1 AK2 AK5 AK9 SE GE IEA"},
      {"ACK997R.X12", shipped + "997.cf", "ISA GS ST AK1 AK2 AK2/AK3 AK5 AK9 SE GE IEA"},
      {"ACK999A.X12", own + "999_005010X231.cf", "ISA GS ST 2000 AK9 SE GE IEA"},
      {"ACK999R.X12", own + "999_005010X231.cf", "ISA GS ST 2000 2100 AK9 SE GE IEA"},
      {"ADV824.X12", own + "824_005010X186.cf", "ISA GS ST 1000A 2000 2000 SE GE IEA"},
      {"STAT277.X12", own + "277_005010X212.cf",
       "ISA GS ST 2000A 2100A 2000B 2100B 2200B 2000C 2100C 2000D 2100D 2200D 2200D 2000D 2100D 2200D SE GE IEA"},
      {"STA277CA.X12", own + "277_005010X214.cf",
       "ISA GS ST 2000A 2100A 2200A 2000B 2100B 2200B 2000C 2100C 2000D 2100D 2200D 2000D 2100D 2200D SE GE IEA"},
      {"ELIG271.X12", shipped + "271_004010X092.cf",
       "ISA GS ST 2000A 2100A 2000B 2100B 2000C 2100C 2110C 2000C 2100C 2110C SE GE IEA"},
  };
  // Runs the Perl script on each fixture with its table and sends the output to a file. The script
  // prints pairs of a loop and a segment, and the loop names are joined with single blanks for the
  // comparison.
  for (const Case& c : cases) {
    platform::SpawnOptions options;
    options.program = "/usr/bin/perl";
    options.arguments = {own + "x12_loops.pl", own + c.file, c.conf};
    options.standardOutput = {platform::OutputMode::File, folder + "loops.txt", false};
    options.standardError.mode = platform::OutputMode::Discard;
    ASSERT_EQ(runProgram(options), 0u) << c.file;
    std::stringstream in(ReadText(folder + "loops.txt"));
    std::string loop, segment, loops;
    while (in >> loop >> segment) loops += (loops.empty() ? "" : " ") + loop;
    EXPECT_EQ(loops, c.loops) << c.file;
  }
}

// The report manager's silent archive: each file of the mailbox to the
// staging folder of its kind and claim type, within the claim type asked for.
class ReportManager : public ArchiveTest {
 protected:
  // Prepares the base fixture first, since the server path comes from it, and then points the user
  // settings at that server, fills the mailbox and makes the 271 folders. Making an archive folder
  // also makes the staging folder above it, which the test looks into.
  void SetUp() override {
    ArchiveTest::SetUp();
    platform::UserSettings().writeString("General", "ServerDirectory", server);
    fs::create_directories(server + "mailbox");
    fs::create_directories(server + "ansi271/eligub92/archive");
    fs::create_directories(server + "ansi271/elig1500/archive");
    for (const char* f : {"ACK997A.X12", "ACK999A.X12", "ACK999R.X12", "ADV824.X12", "STAT277.X12", "STA277CA.X12",
                          "ELIG271.X12"})
      fs::copy(TestDataFile(f), server + "mailbox/" + f);
    // A file that the silent archive has to leave alone.
    WriteText(server + "mailbox/NOTES.TXT", "not an interchange");
  }
  // Starts the report manager from the install folder as its own process. It shares no memory with
  // the test, so it is told through the environment to look for its configuration below the test's
  // root.
  std::uint32_t Run(std::vector<std::string> options) {
    platform::SpawnOptions spawn;
    spawn.program = install + "RPTVIEWR";
    spawn.arguments = std::move(options);
    spawn.extraEnvironment = {{"XDG_CONFIG_HOME", root + "/config"}};
    return runProgram(spawn);
  }
};

// Runs the archive twice over one mailbox: first limited to the 1500 claim type, then without a
// limit on what the first run left. The order matters, since an unlimited first run would leave
// nothing to show the limit by.
TEST_F(ReportManager, SilentArchivePlacesEachFileByKindAndClaimType) {
  ASSERT_EQ(Run({"/ZENTA", "/SILENTARCHIVE", "/1500_ONLY"}), 0u);
  EXPECT_EQ(FilesIn(server + "ansi997/ack1500"), (std::vector<std::string>{"ACK999A.X12"}));
  EXPECT_EQ(FilesIn(server + "ansi277/stat1500"), (std::vector<std::string>{"STA277CA.X12"}));
  EXPECT_EQ(FilesIn(server + "ansi271/elig1500"), (std::vector<std::string>{"ELIG271.X12"}));
  // The institutional files were in the mailbox too, so an empty folder shows that the switch held
  // them back.
  EXPECT_EQ(FilesIn(server + "ansi997/ackub92"), std::vector<std::string>{});

  ASSERT_EQ(Run({"/ZENTA", "/SILENTARCHIVE"}), 0u);
  // The 824 is placed with the 999, as acknowledgments of both kinds share the ansi997 folders.
  EXPECT_EQ(FilesIn(server + "ansi997/ackub92"), (std::vector<std::string>{"ACK999R.X12", "ADV824.X12"}));
  EXPECT_EQ(FilesIn(server + "ansi277/statub92"), (std::vector<std::string>{"STAT277.X12"}));
  // A 997 names no guide, and a file that is no interchange: both stay.
  EXPECT_EQ(FilesIn(server + "mailbox"), (std::vector<std::string>{"ACK997A.X12", "NOTES.TXT"}));
}

}  // namespace
}  // namespace responses::testing
