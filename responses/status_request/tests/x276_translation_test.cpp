/*
 * Runs the claim status request chain as real programs and checks the X12 276 text it yields.
 * Claims built in the fixture's tables go through the prepare function of RWTBCREQ.so, which
 * leaves BCREQ276.DAT; XLATE276 turns that into a 276, and a Perl script parses it and reports its
 * loops and trace numbers. A second test feeds XLATE276 hand-made request files to pin its exit
 * codes and default file names. The last one drives the X12 writer class directly, with no process
 * or table. The process runs share the fixture's install folder as working folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "outside/status_request/request_file.h"
#include "outside/x12responses/x12_writer.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/process/process.h"
#include "responses/status_request/tests/status_request_fixture.h"

namespace responses::status_request {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Keeps empty parts, so an element's index stays its X12 position: "A**B" gives "A", "", "B". Text
// ending in the separator yields a last empty part, and empty text yields one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

struct ProgramRun {
  // Stays -1 when the program could not be started; RunProgram sets -2 when it started but had not
  // exited normally by the end of the wait. Neither can be mistaken for the 0, 2 or 3 the tests
  // expect.
  int exitCode = -1;
  std::string output;
};

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder) {
  platform::SpawnOptions options;
  options.program = program;
  options.arguments = arguments;
  options.workingFolder = folder;
  // The folder is joined without a slash, so callers must pass one that ends in a separator.
  options.standardOutput = {platform::OutputMode::File, folder + "stdout.txt", false};
  options.standardError = {platform::OutputMode::Discard, "", false};
  platform::SpawnResult spawned = platform::spawnProcess(options);
  ProgramRun run;
  if (!spawned.started()) return run;
  const platform::ProcessStatus status = spawned.child.wait(60000);
  run.exitCode = status.state == platform::ProcessState::Exited ? status.exitCode : -2;
  run.output = ReadFile(folder + "stdout.txt");
  // Removed so that a later run in the same folder cannot read this run's output as its own.
  fs::remove(folder + "stdout.txt");
  return run;
}

// With no arguments the translator falls back to its default names in the working folder, which is
// why the folder is passed even when both paths are given.
ProgramRun Translate(const std::vector<std::string>& arguments, const std::string& folder) {
  return RunProgram(std::string(KESTR_PROGRAM_FOLDER) + "/XLATE276", arguments, folder);
}

class X276Translation : public testing::StatusRequestFixture {};

TEST_F(X276Translation, AThreeClaimRunGivesA276WithOneClaimLevelPerTraceNumber) {
  // Without the Perl module the whole test is skipped, including the envelope checks that do not
  // need the parser.
  if (!fs::exists("/usr/share/perl5/X12/Parser.pm")) GTEST_SKIP() << "X12::Parser (libx12-parser-perl) is missing";
  const StatusRequestFamily& inst = InstitutionalStatusRequest();
  AddClaim(inst, 1);
  AddClaim(inst, 2, {{"C_PAYER_I", "67890"}, {"C_BILLNPI", "1245319599"}, {"C_TRACENO", "OLDTRACE2"}});
  AddClaim(inst, 3, {{"C_BILLPROV", "PROV2"}, {"C_BILLNPI", "1245319599"}, {"C_PATDOB", ""}});
  // Queued in reverse, so nothing below may lean on the order in which the claims were added.
  Queue(inst, {3, 2, 1});
  ASSERT_TRUE(Build(inst));
  // A payer claim number known for one claim goes into its REF*1K.
  {
    // The inner scope ends this exclusive use of the table before the library is called.
    dbaccess::TCBTable t;
    t.DataBaseName = kPrivateDataBaseName;
    t.SetFileAlias("BCSTATPR");
    t.Exclusive = dbaccess::TExclusive::exTrue;
    t.Open();
    // Whichever claim record 1 holds will do, because the check further down only counts a single
    // REF*1K.
    t.Go(1);
    t.ReplaceString("ICNDCN", "ICN0001");
    t.Close();
  }

  std::string error;
  auto library = platform::DynamicLibrary::loadFile(std::string(KESTR_PROGRAM_FOLDER) + "/RWTBCREQ.so", error);
  ASSERT_TRUE(library.isLoaded()) << error;
  // The export type is a pointer, while the lookup is given the bare function type and hands back
  // a pointer to it.
  auto* prepare = library.function<std::remove_pointer_t<TPrepareClaimStatusRequestExport>>(
      "PrepareUB92ClaimStatusRequest", error);
  ASSERT_NE(prepare, nullptr) << error;
  // Has to be set before the call; it comes out as the "T" in ISA15, where the production file of
  // the next test has "P".
  request.TestSubmission = 1;
  ASSERT_EQ(prepare(&request, nullptr, nullptr), 0);
  ASSERT_EQ(static_cast<std::int32_t>(request.RequestedCount), 3);

  const std::string output = install + "XLATE276.DAT";
  ASSERT_EQ(Translate({server + "BCREQ276.DAT", output}, install).exitCode, 0);
  const std::string x12 = ReadFile(output);

  const ProgramRun parsed = RunProgram("/usr/bin/perl",
                                {std::string(KESTR_STATUS_TEST_DATA) + "/trace_numbers.pl", output,
                                 std::string(KESTR_STATUS_TEST_DATA) + "/276_005010X212.cf"},
                                install);
  ASSERT_EQ(parsed.exitCode, 0) << parsed.output;
  std::map<std::string, int> loops;
  std::vector<std::string> traces;
  for (const std::string& line : Split(parsed.output, '\n')) {
    // A find from position 0 backwards matches only at the start of the line, so this is a prefix
    // test; "LOOP 2000A" adds one to "2000A".
    if (line.rfind("LOOP ", 0) == 0) ++loops[line.substr(5)];
    if (line.rfind("TRN ", 0) == 0) traces.push_back(line.substr(4));
  }
  // A loop the parser never reported reads as 0 here, so a missing level fails as a wrong count.
  EXPECT_EQ(loops["2000A"], 2);  // one per payer
  EXPECT_EQ(loops["2000B"], 2);
  EXPECT_EQ(loops["2000C"], 3);  // 12345: two billing providers; 67890: one
  EXPECT_EQ(loops["2000D"], 3);
  EXPECT_EQ(loops["2200D"], 3);
  // The file groups claims by payer and provider, so the traces are sorted to compare them as a
  // set.
  std::sort(traces.begin(), traces.end());
  EXPECT_EQ(traces, (std::vector<std::string>{"202501040000000001U", "202501040000000003U", "OLDTRACE2"}));

  // The envelope: separators, counts and control numbers that agree.
  ASSERT_GE(x12.size(), 106u);
  // The ISA segment has a fixed length of 106 bytes, which puts the element separator at index 3,
  // the component separator at 104 and the segment terminator at 105.
  EXPECT_EQ(x12[3], '*');
  EXPECT_EQ(x12[104], ':');
  EXPECT_EQ(x12[105], '~');
  std::vector<std::vector<std::string>> segments;
  // The terminator after the last segment leaves an empty part, which is dropped.
  for (const std::string& s : Split(x12, '~'))
    if (!s.empty()) segments.push_back(Split(s, '*'));
  std::map<std::string, std::vector<std::string>> first;
  // emplace keeps the first segment seen for each ID. Part 0 is the ID itself, so first["ISA"][13]
  // is ISA13.
  for (const auto& s : segments) first.emplace(s[0], s);
  EXPECT_EQ(first["ISA"][15], "T");
  EXPECT_EQ(first["ISA"][12], "00501");
  EXPECT_EQ(first["IEA"][2], first["ISA"][13]);
  EXPECT_EQ(first["IEA"][1], "1");
  EXPECT_EQ(first["GE"][2], first["GS"][6]);
  EXPECT_EQ(first["GE"][1], "1");
  EXPECT_EQ(first["GS"][8], "005010X212");
  EXPECT_EQ(first["ST"][3], "005010X212");
  EXPECT_EQ(first["SE"][2], first["ST"][2]);
  std::size_t st = 0, se = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (segments[i][0] == "ST") st = i;
    if (segments[i][0] == "SE") se = i;
  }
  // SE01 counts the ST and SE segments themselves, hence the + 1: ST at index 2 and SE at index 10
  // make 9.
  EXPECT_EQ(first["SE"][1], std::to_string(se - st + 1));
  // Each claim level's references: the payer's number when known, the bill type, the PCN.
  std::vector<std::string> refs;
  // Qualifier and value are joined, so REF*EJ*PCN2 is looked up as "EJ=PCN2".
  for (const auto& s : segments)
    if (s[0] == "REF") refs.push_back(s[1] + "=" + s[2]);
  EXPECT_EQ(std::count(refs.begin(), refs.end(), "1K=ICN0001"), 1);
  EXPECT_EQ(std::count(refs.begin(), refs.end(), "BLT=131"), 3);
  EXPECT_EQ(std::count(refs.begin(), refs.end(), "EJ=PCN2"), 1);
  // Segments are ended by "~" alone, with no line breaks between them.
  EXPECT_EQ(std::count(x12.begin(), x12.end(), '\n'), 0);
  EXPECT_NE(x12.find("AMT*T3*100.50~"), std::string::npos);
  EXPECT_NE(x12.find("DTP*472*RD8*20241201-20241205~"), std::string::npos);
}

TEST_F(X276Translation, ExitCodesAndDefaultFileNames) {
  outside::status_request::RequestHeader header{"H", "P", "20250104", "093000", "SUB1", "SUBMITTER", "ANNE",
                                                "1.0", "1"};
  outside::status_request::RequestClaim claim;
  claim.payerId = "12345";
  claim.traceNumber = "202501040000000009H";
  claim.charges = "10.00";
  // One header and one claim. The failing cases below are made from it by dropping the claim,
  // cutting off the last five bytes or spoiling a name.
  const std::string good = outside::status_request::FormatHeader(header) + outside::status_request::FormatClaim(claim);
  { std::ofstream(install + "XLATE276.REQ", std::ios::binary) << good; }
  EXPECT_EQ(Translate({}, install).exitCode, 0);
  const std::string x12 = ReadFile(install + "XLATE276.DAT");
  EXPECT_NE(x12.find("TRN*1*202501040000000009H~"), std::string::npos);
  EXPECT_NE(x12.find("*P*:~"), std::string::npos);  // production
  EXPECT_EQ(x12.find("REF*BLT"), std::string::npos);  // professional
  // The same request again in the same minute: its own control numbers.
  EXPECT_EQ(Translate({}, install).exitCode, 0);
  const std::string again = ReadFile(install + "XLATE276.DAT");
  // Reads ISA13 from the first segment; at() throws, and so fails the test, if the element is not
  // there.
  const auto isa13 = [](const std::string& text) { return Split(text.substr(0, text.find('~')), '*').at(13); };
  const auto gs06 = [](const std::string& text) {
    const std::size_t gs = text.find("GS*");
    return Split(text.substr(gs, text.find('~', gs) - gs), '*').at(6);
  };
  EXPECT_NE(isa13(again), isa13(x12));
  EXPECT_NE(gs06(again), gs06(x12));

  struct Case {
    const char* name;
    std::string input;  // bytes of the input file; empty: no file
    std::vector<std::string> arguments;
    int exitCode;
  } cases[] = {
      {"no input file", "", {install + "MISSING.REQ", install + "OUT.DAT"}, 2},
      {"not a request file", "hello\r\n", {install + "IN.REQ", install + "OUT.DAT"}, 2},
      {"a count that disagrees", outside::status_request::FormatHeader(header), {install + "IN.REQ"}, 2},
      {"cut short", good.substr(0, good.size() - 5), {install + "IN.REQ"}, 2},
      {"a value with a separator",
       [&] {
         // Works on a copy, so the shared claim keeps its good values. The "~" in the name would
         // end the segment early, and the translator must refuse it as bad input with exit code 2.
         auto bad = claim;
         bad.patientLastName = "O~NEIL";
         return outside::status_request::FormatHeader(header) + outside::status_request::FormatClaim(bad);
       }(),
       {install + "IN.REQ", install + "OUT.DAT"}, 2},
      {"an output folder that is not there", good, {install + "IN.REQ", install + "nofolder/OUT.DAT"}, 3},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Both files are cleared first, so a case can neither read the input of the one before it nor
    // be judged by an older output.
    fs::remove(install + "IN.REQ");
    fs::remove(install + "OUT.DAT");
    if (!test.input.empty()) std::ofstream(install + "IN.REQ", std::ios::binary) << test.input;
    EXPECT_EQ(Translate(test.arguments, install).exitCode, test.exitCode);
    // A refused request must not leave a partial output file behind.
    EXPECT_FALSE(fs::exists(install + "OUT.DAT"));
  }
}

TEST(X12Writer, RefusesSeparatorsAndCountsTheTransaction) {
  outside::x12::X12Writer x12;
  x12.BeginInterchange({"SENDER", "RECEIVER", "250104", "0930", 42, false});
  x12.BeginGroup({"HR", "SENDER", "RECEIVER", "20250104", "0930", 7, "005010X212"});
  x12.BeginTransaction("276", "005010X212");
  // The two empty elements at the end are not written: the segment comes out as NM1*PR*2*PAYER.
  x12.Segment("NM1", {"PR", "2", "PAYER", "", ""});
  EXPECT_THROW(x12.Segment("NM1", {"IL", "1", "A*B"}), outside::x12::X12ElementError);
  // "^" is refused as well because ISA11 declares it as the repetition separator.
  EXPECT_THROW(x12.Segment("NM1", {"IL", "1", "A^B"}), outside::x12::X12ElementError);
  EXPECT_EQ(x12.Composite({"A", "B", ""}), "A:B");
  // The levels are closed from the inside out, each call writing the trailer of its own level.
  x12.EndTransaction();
  x12.EndGroup();
  x12.EndInterchange();
  const std::string text = x12.Text();
  EXPECT_EQ(text.substr(0, 106),
            "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *250104*0930*^*00501*000000042*0*P*:~");
  EXPECT_NE(text.find("ST*276*0001*005010X212~NM1*PR*2*PAYER~SE"), std::string::npos);
  // SE01 is 3 for ST, the one accepted NM1 and SE, which shows that the two refused segments were
  // neither written nor counted. The group number stays a plain 7, while the interchange number is
  // padded to nine digits.
  EXPECT_NE(text.find("SE*3*0001~GE*1*7~IEA*1*000000042~"), std::string::npos);
}

}  // namespace
}  // namespace responses::status_request
