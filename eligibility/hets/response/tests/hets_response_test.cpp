/*
 * Tests the response handling with fakes for everything outside it, so no report program, printer
 * or viewer is needed. A test writes a response file into a folder of its own, sets what the fakes
 * should answer, calls the handling and checks the boxes, the log, the viewer start and the files
 * left behind. Stripping, classifying, reading report fields, the resubmit question and the
 * detached start are also tested by direct calls.
 */
#include "eligibility/hets/response/hets_response.h"
#include "eligibility/hets/response/tests/hets_request_sample.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace eligibility::hets {
namespace {

namespace fs = std::filesystem;

// Reads byte for byte, which the checks on control characters and CR LF need. A file that cannot
// be opened reads as empty.
std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
// Replaces the whole file; the stream closes on return, so the code under test finds it complete.
// The folder must exist already.
void spit(const std::string& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// The header has the fixed ISA length of 106 characters. It also defines the separators: the
// element separator follows "ISA" and the segment terminator is the last character.
const std::string kISA =
    "ISA*00*          *00*          *ZZ*CMS            *ZZ*SUBMITTER      *260101*1200*^*00501*000000001*0*P*:~";

// The fakes read the members below when they are called, so a test may change answer, printer,
// report or viewerPid between two runs without setting the services again.
class HETSResponse : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests running at the same time out of each other's files.
    dir = (fs::temp_directory_path() / ("hetsresp-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name()))
              .string() + "/";
    // A pid can come round again, so leftovers of a run that broke off are removed first.
    fs::remove_all(dir);
    fs::create_directories(dir + "private");
    services.InstallDir = dir;
    services.SignedOnUserID = "JSMITH";
    services.SupportContactText = "Call support.";
    services.Log = [this](const std::string& t) { logged.push_back(t); };
    services.Show = [this](const std::string& t, bool q) {
      shown.push_back(std::string(q ? "?" : "!") + t);
      return answer;
    };
    services.CheckDefaultPrinter = [this] { return printer; };
    // Writes the text held in report without reading the response, so a test chooses rejects
    // through report alone. The file is written anew on each run, which drops a REQUEST line put
    // in by the run before.
    services.ReportMedicareHETSResponseFile = [this](const std::string& f) {
      reported.push_back(f);
      spit(dir + "private/AR271TMP.TXT", report);
      return true;
    };
    services.StartViewer = [this](const std::string& p, const std::vector<std::string>& a, const std::string& w) {
      viewerProgram = p, viewerArgs = a, viewerFolder = w;
      return viewerPid;
    };
    info = testing::SampleHETSRequest();
    // TearDown does not clear the remembered viewers, so a test starts by doing it.
    ClearMedicareHETSReportViewers();
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string response() const { return dir + "private/HETS271.DAT"; }

  std::string dir;
  HETSResponseServices services;
  TMedicareHETSRequestInfo info;
  std::vector<std::string> logged, shown, reported;
  // Unless a test says otherwise the user answers No, the printer is there and the viewer does not
  // start.
  bool answer = false, printer = true;
  std::string report;
  int viewerPid = 0;
  std::string viewerProgram, viewerFolder;
  std::vector<std::string> viewerArgs;
};

TEST_F(HETSResponse, StripTable) {
  // The second input is split into two literals because \x03 followed by "bc" would be read as one
  // longer hex escape. The last row is a header with nothing behind it: the strip succeeds and
  // leaves an empty file.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"ISA*abc~", "ISA*abc~"},
      {"\x03ISA*a\x03" "bc~\x03", "ISA*abc~"},
      {"\x01HEADER\x02ISA*abc~\x03", "ISA*abc~"},
      {"\x01\x02", ""},
  };
  for (const auto& c : cases) {
    spit(response(), c.in);
    EXPECT_TRUE(StripMedicareHETSHeader(response()));
    EXPECT_EQ(slurp(response()), c.out);
    EXPECT_FALSE(fs::exists(dir + "private/HETS271TMP.DAT"));
  }
  // A header with no end cannot be told from the answer: nothing is lost.
  const std::string noStx = "\x01HEADER ISA*abc~\x03";
  spit(response(), noStx);
  // A work copy left from earlier must disappear even when the strip fails.
  spit(dir + "private/HETS271TMP.DAT", "stale");
  EXPECT_FALSE(StripMedicareHETSHeader(response()));
  // The ETX is still there too: a failed strip changes no byte.
  EXPECT_EQ(slurp(response()), noStx);
  EXPECT_FALSE(fs::exists(dir + "private/HETS271TMP.DAT"));
}

// The kind comes from the ST segment's own code and not from digits elsewhere: ST*271*000997 is a
// 271 although its control number holds 997, and ST*270*000271 is unknown. A TA1 without any GS is
// an acknowledgment. The row with eight BHT segments puts ST too far behind GS to be found, and
// "HET" is one character short of the error mark.
TEST_F(HETSResponse, ClassifyTable) {
  const std::string gs = "GS*HB*CMS*SUB*20260101*1200*1*X*005010X279A1~";
  struct Case {
    std::string text;
    unsigned char kind;
  } cases[] = {
      {"HETS error text", HETSResponseErrorText},
      {"HET", HETSResponseUnknown},
      {kISA + "TA1*000000001*260101*1200*R*006~IEA*0*000000001~", HETSResponseAcknowledgment},
      {kISA + gs + "ST*997*0001~AK1*HS*1~SE*3*0001~GE*1*1~IEA*1*000000001~", HETSResponseAcknowledgment},
      {kISA + gs + "ST*999*0001*005010X231A1~SE*2*0001~GE*1*1~IEA*1*000000001~", HETSResponseAcknowledgment},
      {kISA + gs + "ST*271*0001*005010X279A1~SE*2*0001~GE*1*1~IEA*1*000000001~", HETSResponse271},
      {kISA + gs + "ST*271*000997*005010X279A1~SE*2*000997~GE*1*1~IEA*1*000000001~", HETSResponse271},
      {kISA + gs + "ST*270*000271~SE*2*000271~GE*1*1~IEA*1*000000001~", HETSResponseUnknown},
      {kISA + gs + "BHT*1~BHT*2~BHT*3~BHT*4~BHT*5~BHT*6~BHT*7~BHT*8~ST*271*0001~SE*2*0001~", HETSResponseUnknown},
      {"ISB*garbage~", HETSResponseUnknown},
  };
  for (const auto& c : cases) {
    spit(response(), c.text);
    EXPECT_EQ(ClassifyMedicareHETSResponse(response()), c.kind) << c.text;
  }
  // The separators are the header's own.
  std::string other = kISA + gs + "ST*271*000999~SE*2*000999~";
  // With both separators changed, the ST line reads ST|271|000999, so fixed "*" and "~" would find
  // nothing, and a loose search for 999 would take it for an acknowledgment.
  std::replace(other.begin(), other.end(), '*', '|');
  std::replace(other.begin(), other.end(), '~', '\n');
  spit(response(), other);
  EXPECT_EQ(ClassifyMedicareHETSResponse(response()), HETSResponse271);
}

TEST_F(HETSResponse, PlainErrorText) {
  // Blanks up to the code: "HETS" and the 49 left by substr(4) fill 53 columns, the code field "
  // AB12   " takes the next 8, and the error text follows.
  const std::string pad(53, ' ');
  // Too short to hold a code, so the general message is expected instead of empty brackets.
  spit(response(), "HETS short line\r\n");
  EXPECT_TRUE(ShowMedicareHETSResponseWith(info, services));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0],
            "!An unknown error has been returned from the Medicare HETS system. No eligibility response is available.");
  shown.clear();
  // The blanks around code and text must be trimmed away, and the second line must not reach the
  // message.
  spit(response(), "HETS" + pad.substr(4) + " AB12   " + "  Bad request   \r\nmore\r\n");
  EXPECT_TRUE(ShowMedicareHETSResponseWith(info, services));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0],
            "!The following error has been returned from the Medicare HETS system [AB12 - Bad request]. No "
            "eligibility response is available.");
  // Logged before shown, with the opening line.
  ASSERT_EQ(logged.size(), 4u);
  EXPECT_EQ(logged[0], "Processing the Medicare HETS response file for display.");
  EXPECT_EQ("!" + logged[3], shown[0]);
}

TEST_F(HETSResponse, ResubmitTable) {
  // Ends the questions that call for a correction; 42 and 73 have a wording of their own.
  const std::string corr = "Do you want to correct and resubmit the request at this time?";
  struct Case {
    std::string code, text;
    bool question;
  } cases[] = {
      {"42", "The Medicare HETS system was unable to process the request. Do you want to resubmit the request at this "
             "time?", true},
      {"56", "The request contained an invalid eligibility period (From Date exceeds Thru Date). " + corr, true},
      {"58", "The request must contain the Subscriber First Name or Subscriber Birthdate (or both). " + corr, true},
      {"62", "The request contained an invalid eligibility period (more than 12 months in the past, or more than 4 "
             "months in the future). " + corr, true},
      {"71", "The specified Subscriber Birthdate does not match the Medicare Beneficiary DOB on the HETS database. " +
                 corr, true},
      {"72", "The specified Subscriber ID is an invalid length, missing, or cannot be matched to any HICN on the HETS "
             "database. " + corr, true},
      {"73", "The specified Subscriber Last Name or First Name does not satisfy the matching algorithm of the Medicare "
             "Beneficiary in the HETS database. Do you want to modify and resubmit the request at this time?", true},
      {"04", "The inquiry contains multiple ST/SE transaction sets or multiple Medicare Beneficiaries.", false},
      {"41", "The specified Provider NPI is valid but has not been registered for use with this Submitter ID. Contact "
             "your software distributor to register this Provider NPI for HETS submissions.", false},
      {"43", "The specified Provider NPI is not a valid FFS Medicare provider or supplier. If you believe that the NPI "
             "is a valid FFS Medicare provider or supplier, contact your Medicare Administrative Contractor (MAC) for "
             "verification.", false},
      {"50", "The specified Provider NPI is valid, but is not currently eligible to verify Medicare eligibility in "
             "HETS. Contact your Medicare Administrative Contractor (MAC) for further information.", false},
      {"51", "The specified Provider NPI is not on file with HETS. Verify that the NPI is valid for Medicare, then "
             "contact your software distributor to register the Provider NPI for HETS submissions.", false},
      {"79", "The request contains an Information Source identifier other than \"CMS\".", false},
      {"4", "An unknown HETS error code (4) has been returned.", false},
  };
  // Both answers are tried on errors as well: the fake then returns true from an error box, and
  // the result must still be true because nothing was asked.
  for (bool yes : {true, false}) {
    answer = yes;
    for (const auto& c : cases) {
      shown.clear();
      // Without report lines there are no identifiers to compare, so 72 gives its general question
      // here. The cross-referenced form follows below.
      const bool done = AskMedicareHETSResubmit(c.code, {}, info, services);
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], (c.question ? "?" : "!") + c.text);
      // False, meaning correct and send again, needs both a question and a Yes.
      EXPECT_EQ(done, !(c.question && yes)) << c.code;
    }
  }
  // Cross-referenced HICN: the new one reaches the record whatever the answer.
  const std::vector<std::string> lines = {"2100CD|NM1|IL|1|DOE|JANE|||MI| 9ZZ9ZZ9ZZ99 ",
                                          "2100CD|REF|Q4| 1EG4TE5MK73 |", "2100C|AAA|N|72|C"};
  // No is the telling answer here: the record must change all the same.
  answer = false;
  shown.clear();
  EXPECT_TRUE(AskMedicareHETSResubmit("72", lines, info, services));
  EXPECT_EQ(info.SubscriberID, "9ZZ9ZZ9ZZ99");
  EXPECT_EQ(shown[0],
            "?The specified Subscriber ID (1EG4TE5MK73) is an inactive HICN that has been cross-referenced to a new, "
            "active HICN (9ZZ9ZZ9ZZ99) for the same Medicare Beneficiary. Do you want to resubmit the request at this "
            "time with the corrected Subscriber ID?");
}

// The report line: loop, segment, then the elements; the code is the
// second field after AAA and the returned identifier field 10 of NM1*IL.
TEST_F(HETSResponse, RejectCodeFields) {
  // A line with fewer fields than the search needs is passed over. In the next one 42 is field 4:
  // loop, AAA, Y, code.
  EXPECT_EQ(MedicareHETSRejectCode({"a|b", "2100C|AAA|Y|42|C"}), "42");
  // The last AAA line decides, even without a code.
  EXPECT_EQ(MedicareHETSRejectCode({"2100C|AAA|Y|42|C", "2100C|AAA|Y"}), "");
  // The loop name does not matter, so the AAA of 2100D replaces the one of 2100C, and its code is
  // trimmed.
  EXPECT_EQ(MedicareHETSRejectCode({"2100C|AAA|Y|42|C", "2100D|AAA|N| 79 |"}), "79");
  // Lead fields are compared whole: 2100CDX begins with 2100CD but does not match, so the 2 comes
  // from the second line.
  EXPECT_EQ(MedicareHETSReportField({"2100CDX|NM1|IL|x", "2100CD|NM1|IL|1|2"}, {"2100CD", "NM1", "IL"}, 5), "2");
  // The line has four fields; asking for the tenth gives an empty string and no error.
  EXPECT_EQ(MedicareHETSReportField({"2100CD|NM1|IL|1"}, {"2100CD", "NM1", "IL"}, 10), "");
}

// Ends without GE and IEA, which is enough here: the kind is known from the ST segment and the
// fake report program does not read the file. kISA must stay defined above, since constants of one
// file are initialized in order.
const std::string k271 = kISA + "GS*HB*CMS*SUB*20260101*1200*1*X*005010X279A1~ST*271*0001*005010X279A1~SE*2*0001~";

TEST_F(HETSResponse, EligibilityShownInViewer) {
  spit(response(), "\x01hdr\x02" + k271);
  report = "2100CD|NM1|IL|1|DOE|JANE||||MI|1EG4TE5MK73\r\n2110C|EB|1|IND\r\n";
  // The test's own process is certain to be running while the windows are counted below.
  viewerPid = ::getpid();
  EXPECT_TRUE(ShowMedicareHETSResponseWith(info, services));
  EXPECT_TRUE(shown.empty());
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], response());
  // The sample has no suffix and no end date, which gives an empty field and a 0, and the report
  // program's text follows unchanged.
  EXPECT_EQ(slurp(dir + "private/AR271TMP.TXT"),
            "REQUEST||SUB1|1234567893|1P|Y|DOE|JANE||F|18264|1EG4TE5MK73|46023|0|JSMITH\r\n" + report);
  EXPECT_EQ(viewerProgram, dir + "HETSVIEW");
  EXPECT_EQ(viewerFolder, dir);
  // Has no "/" at the end, so the handling must add one, and the blank must survive in both
  // program and folder.
  services.ProgramDir = dir + "bin with blank";
  EXPECT_TRUE(ShowMedicareHETSResponseWith(info, services));
  EXPECT_EQ(viewerProgram, dir + "bin with blank/HETSVIEW");
  EXPECT_EQ(viewerFolder, dir + "bin with blank/");
  EXPECT_EQ(viewerArgs, (std::vector<std::string>{dir + "private/AR271TMP.TXT", response()}));
  // Both starts returned the same pid, and it counts as one window.
  EXPECT_EQ(CountMedicareHETSReportWindows(), 1);
  ClearMedicareHETSReportViewers();
}

// Goes through the ways an answer can end without a viewer, in one folder with the same response;
// the recorders are emptied between the steps.
TEST_F(HETSResponse, ViewerFailsRejectStopsNoPrinterEnds) {
  spit(response(), k271);
  report = "2100CD|NM1|IL|1|DOE\r\n";
  viewerPid = 0;
  EXPECT_TRUE(ShowMedicareHETSResponseWith(info, services));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "!Unable to launch the Medicare HETS Eligibility Report previewer. Call support.");

  shown.clear();
  // The failed start above left its program name here, and an empty name is the proof that no
  // start was tried.
  viewerProgram.clear();
  report = "2100C|AAA|N|79|C\r\n";
  EXPECT_TRUE(ShowMedicareHETSResponseWith(info, services));
  EXPECT_TRUE(viewerProgram.empty());
  ASSERT_EQ(shown.size(), 1u);
  // Code 42 asks a question, and with Yes the caller is told to send the request again.
  answer = true;
  shown.clear();
  report = "2100C|AAA|N|42|C\r\n";
  EXPECT_FALSE(ShowMedicareHETSResponseWith(info, services));
  EXPECT_EQ(shown.size(), 1u);

  printer = false;
  reported.clear();
  shown.clear();
  // True although the answer is still set to Yes: the run ends at the printer check, before the
  // report is made, so no reject is read and no question asked. No box is expected from the
  // handling because the check shows its own error.
  EXPECT_TRUE(ShowMedicareHETSResponseWith(info, services));
  EXPECT_TRUE(reported.empty());
  EXPECT_TRUE(shown.empty());
}

TEST_F(HETSResponse, AcknowledgmentReportOrNotepad) {
  spit(response(), kISA + "TA1*000000001*260101*1200*R*006~IEA*0*000000001~");
  std::vector<std::string> opened;
  std::string stamp, serial;
  std::vector<std::string> lines;
  services.ReportAnsi997AcknowledgmentFile = [&](bool inst, const std::string& f) {
    // A HETS acknowledgment is reported as institutional, whatever the request was.
    EXPECT_TRUE(inst);
    EXPECT_EQ(f, response());
    spit(dir + "private/AR997TMP.TXT", "TA1 rejected\r\nline 2\r\n");
    return true;
  };
  services.PreviewAcknowledgment = [&](const std::string& s, const std::string& n, const std::vector<std::string>& l) {
    stamp = s, serial = n, lines = l;
  };
  services.OpenDocument = [&](const std::string& f) { opened.push_back(f); };
  EXPECT_TRUE(ShowMedicareHETSResponseWith(info, services));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0],
            "!An error response has been returned from the Medicare HETS system. Click the 'OK' button to view the "
            "error details.");
  EXPECT_EQ(serial, "N/A");
  // The CR LF ends are removed, and the last one adds no empty line.
  EXPECT_EQ(lines, (std::vector<std::string>{"TA1 rejected", "line 2"}));
  // A date of ten characters, a blank and eight for the time make 19; the first colon is then at
  // index 13, after the two hour digits.
  EXPECT_EQ(stamp.size(), 19u);  // short date and HH:MM:SS
  EXPECT_EQ(stamp[13], ':');
  EXPECT_TRUE(opened.empty());
  // With this setting the text file itself is opened, once, in place of the preview.
  services.LaunchNotepadToViewResponseReports = true;
  EXPECT_TRUE(ShowMedicareHETSResponseWith(info, services));
  EXPECT_EQ(opened, (std::vector<std::string>{dir + "private/AR997TMP.TXT"}));
}

TEST_F(HETSResponse, DetachedStartGivesPidOrZero) {
  // The vector passes "a b" as a single argument; no shell splits it.
  EXPECT_GT(StartDetachedProgram("/bin/true", {"a b", "c"}, dir), 0);
  // No such program was put in the folder, so the failed start has to come back to the caller as 0
  // and not as the pid of a process that could not run it.
  EXPECT_EQ(StartDetachedProgram(dir + "HETSVIEW", {}, dir), 0);
}

// SetUp makes the private folder but no response in it. The handling counts that as done and stays
// silent.
TEST_F(HETSResponse, NoResponseFileShowsNothing) {
  EXPECT_TRUE(ShowMedicareHETSResponseWith(info, services));
  EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace eligibility::hets
