// A request and its answer: the run writes the 276 of three queued claims,
// a stand-in payer answers it with a 277 of the envelope reversed, and the
// 277 archive load posts the answer onto the claims (AutoPost) through the
// real report program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/test_paths.h"
#include "responses/archives/response_archive.h"
#include "responses/posting/claim_status_posting.h"
#include "responses/status_request/tests/status_request_run_fixture.h"

namespace responses::status_request {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Elements(const std::string& segment, char separator) {
  std::vector<std::string> e;
  std::size_t from = 0;
  for (std::size_t at; (at = segment.find(separator, from)) != std::string::npos; from = at + 1)
    e.push_back(segment.substr(from, at - from));
  e.push_back(segment.substr(from));
  return e;
}

std::string Joined(const std::vector<std::string>& e, char separator) {
  std::string s;
  for (std::size_t i = 0; i < e.size(); ++i) s += (i ? std::string(1, separator) : "") + e[i];
  return s;
}

// The payer's answer: the 276's interchange and group with sender and
// receiver swapped, its hierarchy and names kept, each claim's TRN*1 turned
// into TRN*2 with one STC "A1:20" carrying the claim's AMT*T3 amount.
std::string Answer277(const std::string& x276, const std::string& date) {
  const char element = x276.at(3), terminator = x276.at(105);
  std::vector<std::vector<std::string>> in;
  for (std::size_t from = 0, at; (at = x276.find(terminator, from)) != std::string::npos; from = at + 1) {
    std::string segment = x276.substr(from, at - from);
    while (!segment.empty() && (segment.front() == '\n' || segment.front() == '\r')) segment.erase(0, 1);
    if (!segment.empty()) in.push_back(Elements(segment, element));
  }
  std::vector<std::vector<std::string>> out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    std::vector<std::string> s = in[i];
    const std::string& id = s[0];
    if (id == "ISA") {
      std::swap(s[5], s[7]);
      std::swap(s[6], s[8]);
    } else if (id == "GS") {
      s[1] = "HN";
      std::swap(s[2], s[3]);
      s[8] = "005010X212";
    } else if (id == "ST") {
      s = {"ST", "277", s[2], "005010X212"};
    } else if (id == "BHT") {
      s = {"BHT", "0010", "08", s[3], date, "0900", "DG"};
    } else if (id == "TRN") {
      std::string amount = "0";
      for (std::size_t j = i + 1; j < in.size() && in[j][0] != "HL"; ++j)
        if (in[j][0] == "AMT" && in[j].size() > 2) amount = in[j][2];
      out.push_back({"TRN", "2", s[2]});
      s = {"STC", "A1:20", date, "", amount};
    } else if (id == "SE") {
      s[1] = std::to_string(out.size() - 2 + 1);  // ST to SE: everything after ISA and GS
    } else if (id != "HL" && id != "NM1" && id != "GE" && id != "IEA") {
      continue;  // the request's own details
    }
    out.push_back(s);
  }
  std::string text;
  for (const auto& s : out) text += Joined(s, element) + terminator + "\n";
  return text;
}

class StatusRoundTrip : public testing::KindRunFixture {
 protected:
  void SetUp() override {
    KindRunFixture::SetUp();
    CreateTables({"Usage Statistics"});
    fs::create_symlink(std::string(kestr::testing::kBinFolder) + "STARPT77", install + "STARPT77");
    fs::create_directories(server + "ansi277/statub92/archive/detail");
  }
};

TEST_F(StatusRoundTrip, The276IsAnsweredAndTheAnswerPostedOntoEachClaimAfterItsRequest) {
  const StatusRequestFamily& f = InstitutionalStatusRequest();
  FourClaims(f);
  Queue(f, {1, 2, 3});
  ASSERT_TRUE(RunIt(f)) << LastMessage();
  // Every queued claim requested: the queue is empty and the message says no more.
  EXPECT_TRUE((core::globalLists().*f.queue).empty());
  EXPECT_EQ(LastMessage(), "The claim status request prepare operation has completed successfully.");
  const std::string x276 = testing::ReadFile(server + RequestFile());
  ASSERT_EQ(x276.substr(0, 3), "ISA");

  // The next day the payer's answer arrives in the staging folder.
  clock.reset();  // the old clock's end restores the running one
  clock = std::make_unique<platform::delphi::ScopedFixedClock>(platform::delphi::EncodeDate(2025, 1, 5) + 0.375);
  const std::string x277 = Answer277(x276, "20250105");
  ArchiveServices services = archiveServices();
  int posts = 0;
  services.postClaimStatusResponseFile = [&](bool institutional, const std::string& name) {
    ++posts;
    EXPECT_TRUE(institutional);
    EXPECT_TRUE(PostClaimStatusResponseFile(*c, ui, DefaultPostingServices(), institutional, name, false))
        << ui.texts().size();
  };
  ResponseArchive archive(*c, ui, services, ResponseKind::ClaimStatus277, true);
  std::ofstream(archive.StagingFolder() + "ANSWER.X12", std::ios::binary) << x277;
  ASSERT_TRUE(archive.Load(true));
  EXPECT_EQ(posts, 1) << x277;

  EXPECT_EQ(ClaimMarks(f), (std::vector<std::string>{"A/20250105/202501040000000001U", "A/20250105/OLDTRACE2",
                                                     "A/20250105/202501040000000003U", "//"}))
      << x277;
  EXPECT_EQ(HistoryRows(f, {"CR_CATGRY1", "CR_STATCD1", "CR_TOTCHG"}),
            (std::vector<std::string>{"1 R 20250104   ", "1 S 20250105 A1 20 100.50", "2 R 20250104   ",
                                      "2 S 20250105 A1 20 100.50", "3 R 20250104   ", "3 S 20250105 A1 20 100.50"}));
  EXPECT_FALSE(fs::exists(archive.StagingFolder() + "ANSWER.X12"));
  EXPECT_TRUE(fs::exists(archive.ArchiveFolder() + "RU250104.001"));
}

}  // namespace
}  // namespace responses::status_request
