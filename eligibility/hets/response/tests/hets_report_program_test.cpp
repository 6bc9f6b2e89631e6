// A 271 answer end to end: the transmission header stripped, the real 271
// report program's HETS report read for its reject code and identifiers,
// the REQUEST line put first and the viewer started by argument vector, or
// the reject reason asked or shown instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/test_support.h"
#include "eligibility/hets/response/hets_response.h"
#include "eligibility/hets/response/tests/hets_request_sample.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/testing/test_paths.h"
#include "responses/archives/response_archive.h"
#include "responses/eligibility/eligibility_archive.h"

namespace eligibility::hets {
namespace {

namespace fs = std::filesystem;
using core::test_support::readFile;
using core::test_support::writeFile;

// A HETS 271 of one beneficiary: the 2000C segments given, after the
// source (with its own segments) and the receiver.
std::string Make271(const std::string& subscriber, const std::string& source = "",
                    const std::string& control = "0001") {
  // The control number goes into both ST and SE, which must agree. The source segments land after
  // the payer's NM1 and before the second HL, so an AAA given there belongs to the source and
  // comes ahead of one among the subscriber's segments.
  return "ISA*00*          *00*          *ZZ*CMS            *ZZ*SUBMITTER      *260101*1200*^*00501*000000001*0*P*:~\n"
         "GS*HB*CMS*SUBMITTER*20260101*1200*1*X*005010X279A1~\n"
         "ST*271*" + control + "*005010X279A1~\n"
         "BHT*0022*11*TRACE1*20260101*1200~\n"
         "HL*1**20*1~\nNM1*PR*2*CMS*****PI*CMS~\n" + source +
         "HL*2*1*21*1~\nNM1*1P*2*DEMO CLINIC*****XX*1234567893~\n"
         "HL*3*2*22*0~\nTRN*2*TRACE1*9SUBMITTER~\n" + subscriber +
         "SE*12*" + control + "~\nGE*1*1~\nIEA*1*000000001~\n";
}

// Two coverage lines and an LS..LE loop with a second NM1*PR, so the report has to keep a payer
// inside the 2120 loop apart from the source's own NM1*PR.
const std::string kEligible =
    "NM1*IL*1*DOE*JANE****MI*1EG4TE5MK73~\nDMG*D8*19500101*F~\nEB*1**30**MEDICARE PART A~\n"
    "EB*1**30**MEDICARE PART B~\nLS*2120~\nNM1*PR*2*MAC*****PI*12345~\nLE*2120~\n";

// Runs the handling against the built report program, while the message box, the log and the
// viewer start are recorders. A test writes the response file, calls the handling and then looks
// at what was shown, logged and started.
class HETSReportProgram : public core::test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
    fs::create_directories(install + "private");
    // A link puts the built report program into this test's own installation folder.
    fs::create_symlink(std::string(kestr::testing::kBinFolder) + "ELGRPT71", install + "ELGRPT71");
    services.InstallDir = install;
    services.SignedOnUserID = "JSMITH";
    services.SupportContactText = "Call support.";
    services.Log = [this](const std::string& t) { logged.push_back(t); };
    services.Show = [this](const std::string& t, bool question) {
      // The leading mark records which kind of box it was: "?" for a question, "!" for an error.
      shown.push_back(std::string(question ? "?" : "!") + t);
      return answerYes;
    };
    services.CheckDefaultPrinter = [] { return true; };
    // The report program's own messages go to the ui recorder and not to shown, so a test can tell
    // them from those of the handling.
    services.ReportMedicareHETSResponseFile = [this](const std::string& file) {
      return responses::ReportMedicareHETSResponseFile(*c, ui, responses::archiveServices(), file, true);
    };
    services.StartViewer = [this](const std::string& program, const std::vector<std::string>& args,
                                  const std::string& folder) {
      starts.push_back({program, args, folder});
      return viewerPid;
    };
    info = testing::SampleHETSRequest();
    // These three differ from the sample so that the request line has the N, the suffix and an end
    // date to show: 46053 is 30 days after the sample's 46023.
    info.PsychiatricData = false;
    info.SubscriberNameSuffix = "JR";
    info.PeriodThru = 46053;
    // The viewers are remembered outside the fixture, so they are cleared before and after;
    // otherwise the made-up pid 4242 would reach the next test.
    ClearMedicareHETSReportViewers();
  }
  void TearDown() override {
    ClearMedicareHETSReportViewers();
    Installation::TearDown();
  }

  std::string response() const { return install + "private/HETS271.DAT"; }
  std::string report() const { return install + "private/AR271TMP.TXT"; }

  struct Start {
    std::string program;
    std::vector<std::string> args;
    std::string folder;
  };
  HETSResponseServices services;
  platform::RecordingInteraction ui;
  TMedicareHETSRequestInfo info;
  std::vector<std::string> logged, shown;
  std::vector<Start> starts;
  bool answerYes = false;
  // Any number but 0 counts as started; a test sets 0 for a viewer that does not start.
  int viewerPid = 4242;
};

TEST_F(HETSReportProgram, AnEligibleAnswerReachesTheViewerWithTheRequestLineFirst) {
  // A transmission header, an ETX at the end, and a control number holding 997.
  writeFile(response(), "\x01HDR0042\x02" + Make271(kEligible, "", "000997") + "\x03");
  EXPECT_TRUE(ShowMedicareHETSResponseWith(info, services));
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(shown.empty()) << shown.front();
  EXPECT_TRUE(ui.texts().empty());
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].program, install + "HETSVIEW");
  // The report comes first and the response second, as two separate arguments with no quoting.
  EXPECT_EQ(starts[0].args, (std::vector<std::string>{report(), response()}));
  EXPECT_EQ(starts[0].folder, install);
  // The birth date 18264.75 appears as 18264, since the day alone is written, and the signed-on
  // user ends the line.
  const std::string text = readFile(report());
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "REQUEST||SUB1|1234567893|1P|N|DOE|JANE|JR|F|18264|1EG4TE5MK73|46023|46053|JSMITH");
  // The report program's lines follow, loop and segment first.
  for (const char* line : {"\r\nHEADER|ST|271|000997|005010X279A1\r\n",
                           "\r\n2100CD|NM1|IL|1|DOE|JANE|||MI|1EG4TE5MK73\r\n",
                           "\r\n2110CD|EB|1||30||MEDICARE PART B\r\n", "\r\n2120CD|NM1|PR|2|MAC||||PI|12345\r\n",
                           "\r\n2110CD|LE|2120\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // Comparing the whole file shows that the header and the ETX went and that the line breaks
  // between segments stayed.
  EXPECT_EQ(readFile(response()), Make271(kEligible, "", "000997"));  // stripped in place
}

// In the first case NM1 returns 7NEW4TE5MK7 and REF*Q4 the prior 1EG4TE5MK73, so the question
// names both and the record takes the new one although the answer is No. In the third, 42 from the
// source is followed by 43 from the subscriber, and 43 decides. In the last, the final AAA has no
// code, so the viewer starts in spite of the earlier 42.
TEST_F(HETSReportProgram, RejectsFromTheReportProgramsAAALines) {
  // The message includes the "?" or "!" of the recorder; an empty one means that no box may
  // appear.
  struct Case {
    const char* name;
    std::string source, subscriber;
    bool yes;
    bool result, viewer;
    std::string message, subscriberId;
  };
  const Case cases[] = {
      {"72 with the prior identifier, answered No", "",
       "NM1*IL*1*DOE*JANE****MI*7NEW4TE5MK7~\nREF*Q4*1EG4TE5MK73~\nAAA*N**72*C~\n", false, true, false,
       "?The specified Subscriber ID (1EG4TE5MK73) is an inactive HICN that has been cross-referenced to a new, "
       "active HICN (7NEW4TE5MK7) for the same Medicare Beneficiary. Do you want to resubmit the request at this "
       "time with the corrected Subscriber ID?",
       "7NEW4TE5MK7"},
      {"72 without one, answered Yes", "", "NM1*IL*1*DOE*JANE****MI*1EG4TE5MK73~\nAAA*N**72*C~\n", true, false,
       false, "?The specified Subscriber ID is an invalid length, missing, or cannot be matched to any HICN on the "
       "HETS database. Do you want to correct and resubmit the request at this time?",
       "1EG4TE5MK73"},
      {"the source's and then the subscriber's: the last decides", "AAA*N**42*R~\n",
       "NM1*IL*1*DOE*JANE****MI*1EG4TE5MK73~\nAAA*N**43*C~\n", false, true, false,
       "!The specified Provider NPI is not a valid FFS Medicare provider or supplier. If you believe that the NPI is "
       "a valid FFS Medicare provider or supplier, contact your Medicare Administrative Contractor (MAC) for "
       "verification.",
       "1EG4TE5MK73"},
      {"a last AAA without a code", "AAA*N**42*R~\n", "NM1*IL*1*DOE*JANE****MI*1EG4TE5MK73~\nAAA*Y~\n", false, true,
       true, "", "1EG4TE5MK73"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    shown.clear();
    starts.clear();
    // The first case changes the identifier in the record, so it is set back here or 7NEW4TE5MK7
    // would carry over into the next case.
    info.SubscriberID = "1EG4TE5MK73";
    answerYes = k.yes;
    writeFile(response(), Make271(k.subscriber, k.source));
    // False comes only from the case answered Yes, the one where the user wants to send the
    // request again.
    EXPECT_EQ(ShowMedicareHETSResponseWith(info, services), k.result);
    EXPECT_EQ(starts.size(), k.viewer ? 1u : 0u);
    if (k.message.empty()) {
      EXPECT_TRUE(shown.empty());
    } else {
      // Stops here on a wrong count, because the next line reads shown[0].
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], k.message);
      EXPECT_EQ(logged.back(), k.message.substr(1));  // logged before it is shown
    }
    EXPECT_EQ(info.SubscriberID, k.subscriberId);
  }
}

TEST_F(HETSReportProgram, AViewerThatCannotStartAndAReportProgramThatFails) {
  viewerPid = 0;
  writeFile(response(), Make271(kEligible));
  // Still true: without a viewer there is an error to show, but no request to correct and resend.
  EXPECT_TRUE(ShowMedicareHETSResponseWith(info, services));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "!Unable to launch the Medicare HETS Eligibility Report previewer. Call support.");
  EXPECT_EQ(logged.back(), shown[0].substr(1));
  // A 271 the report program cannot read: its own message, no viewer.
  shown.clear();
  // The failed start above was recorded too, so the list must be emptied before it can prove that
  // no viewer was tried.
  starts.clear();
  std::string cut = Make271(kEligible);
  // Cuts from the IEA to the end, which leaves the interchange without its trailer.
  cut.erase(cut.find("IEA*"));
  writeFile(response(), cut);
  EXPECT_TRUE(ShowMedicareHETSResponseWith(info, services));
  EXPECT_TRUE(starts.empty());
  EXPECT_TRUE(shown.empty());
  ASSERT_EQ(ui.texts().size(), 1u);
  // rfind at position 0 tests for a beginning, so whatever the report program's message adds after
  // this sentence is left open.
  EXPECT_EQ(ui.texts()[0].rfind("Unable to generate report for the selected ANSI-271 (HETS) eligibility benefit "
                                "response file.",
                                0),
            0u)
      << ui.texts()[0];
}

}  // namespace
}  // namespace eligibility::hets
