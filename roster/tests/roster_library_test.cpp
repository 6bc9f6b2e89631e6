// The binding: the real library by path and from its subfolder, the stand-ins
// for short answers, a missing optional export and a missing required one,
// and the request records as filled.
#include "roster/library/roster_library.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/testing/test_paths.h"

namespace rosterbilling {
namespace {

// The slash at the end is needed because folder and file name are joined by plain concatenation.
std::string stub(const char* variant) { return std::string(ROSTER_STUB_FOLDER) + variant + "/"; }

// Owns a new folder and removes it with everything in it when the object goes out of scope, so a
// library loaded from it should not be needed beyond that point.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp writes the final name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/kestr-rosterlib-XXXXXX";
    path_ = mkdtemp(pattern);
    path_ += "/";
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

RosterHeaderValues header() {
  RosterHeaderValues h;
  h.payerId = "MCB01";
  h.lob = "MCB";
  h.providerId = "PROV1";
  h.placeOfService = "11";
  h.rosterType = "F";
  h.serviceDate = 45092;
  return h;
}

TEST(RosterLibraryBinding, TheRealLibraryFromTheProgramFolderAndFromItsSubfolder) {
  TempFolder data;
  auto lib = LoadRosterLibrary(kestr::testing::kBinFolder);
  ASSERT_NE(lib, nullptr);
  EXPECT_TRUE(lib->hasDiagnosisExport());
  // The data folder is new and empty, so these are the settings the library answers without any
  // data to read.
  const RosterSettings s = lib->RetrieveInfo(data.path());
  EXPECT_TRUE(s.automaticPcn);
  EXPECT_EQ(s.maxLines, 99);
  EXPECT_FALSE(s.allowNonMedicare);
  EXPECT_FALSE(lib->GeneratePCN(1, 12, header()).empty());
  EXPECT_TRUE(lib->GeneratePCN(1, 0, header()).empty());  // the library leaves it empty
  EXPECT_EQ(lib->StatusMessage(13), "One or more roster claims were rejected.");

  TempFolder program;
  // The copy goes into the subfolder alone. Loading from the program folder can then succeed only
  // by way of the second place searched, which the path check confirms.
  std::filesystem::create_directories(program.path() + "dll/rost1500");
  std::filesystem::copy_file(std::string(kestr::testing::kBinFolder) + "RWTBSRST.so",
                             program.path() + "dll/rost1500/RWTBSRST.so");
  auto fallback = LoadRosterLibrary(program.path());
  ASSERT_NE(fallback, nullptr);
  EXPECT_NE(fallback->path().find("dll/rost1500/"), std::string::npos);

  TempFolder empty;
  std::string error;
  // A library that cannot be found gives a null pointer and a text in error, not an exception.
  EXPECT_EQ(LoadRosterLibrary(empty.path(), &error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(RosterLibraryBinding, ShortAnswersAndRefusals) {
  auto lib = LoadRosterLibrary(stub("short"));
  ASSERT_NE(lib, nullptr);
  const RosterSettings s = lib->RetrieveInfo("/data/");
  // The grid shows five rows, so a smaller answer is raised to 5.
  EXPECT_EQ(s.maxLines, 5);  // the library said 3
  EXPECT_FALSE(s.automaticPcn);
  EXPECT_TRUE(s.allowNonMedicare);

  EXPECT_EQ(lib->RetrieveHCPCS("/data/", header()),
            (std::vector<std::string>{"90658 - Influenza virus vaccine", "G0008 - Administration"}));
  RosterHeaderValues refused = header();
  refused.payerId = "FAIL";
  EXPECT_TRUE(lib->RetrieveHCPCS("/data/", refused).empty());

  RosterDiagnosisAnswer dx = lib->RetrieveDiagnosis("/data/", "/install/", header());
  EXPECT_TRUE(dx.diagnosisEntry);
  EXPECT_EQ(dx.entries.size(), 2u);
  // Starts again from the good header, so the roster type is now the only field that differs.
  refused = header();
  refused.rosterType = "X";
  dx = lib->RetrieveDiagnosis("/data/", "/install/", refused);
  EXPECT_FALSE(dx.diagnosisEntry);
  EXPECT_TRUE(dx.entries.empty());

  EXPECT_EQ(lib->GeneratePCN(1, 12, header()), "MCB01|MCB|PROV1|11|F");
  EXPECT_EQ(lib->GeneratePCN(2, 12, header()), "");  // answered non-zero
}

// The diagnosis export is optional: the library still loads, and a request for diagnoses answers
// as if there were none.
TEST(RosterLibraryBinding, WithoutTheDiagnosisExportTheFlagIsClearAndTheListEmpty) {
  auto lib = LoadRosterLibrary(stub("nodiag"));
  ASSERT_NE(lib, nullptr);
  EXPECT_FALSE(lib->hasDiagnosisExport());
  const RosterDiagnosisAnswer dx = lib->RetrieveDiagnosis("/data/", "/install/", header());
  EXPECT_FALSE(dx.diagnosisEntry);
  EXPECT_TRUE(dx.entries.empty());
}

TEST(RosterLibraryBinding, ARequiredExportMissingGivesNoLibrary) {
  std::string error;
  EXPECT_EQ(LoadRosterLibrary(stub("noclaims"), &error), nullptr);
  // The error names the missing export, so a user with a wrong library can tell what it lacks.
  EXPECT_NE(error.find("Generate1500RosterClaims"), std::string::npos) << error;
}

// Blanks are trimmed before the text is cut to its field. "  1234567890AB " becomes "1234567890AB"
// and then the 9 characters "123456789"; cut first, it would have lost two digits more.
TEST(RosterLibraryBinding, RequestsCarryTrimmedTextsCutToTheirFields) {
  RosterHeaderValues h;
  h.payerId = "  1234567890AB ";
  h.lob = " MCBX";
  h.providerId = "ABCDEFGHIJKLMNOPQRST";
  h.placeOfService = "111";
  h.rosterType = " RX ";
  roster::TRosterHCPCSRequest hcpcs;
  FillHCPCSRequest(hcpcs, "/data/", h);
  EXPECT_EQ(hcpcs.DataDir.Get(), "/data/");
  EXPECT_EQ(hcpcs.PayerID.Get(), "123456789");
  EXPECT_EQ(hcpcs.Lob.Get(), "MCB");
  EXPECT_EQ(hcpcs.ProviderID.Get(), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(hcpcs.PlaceOfService.Get(), "11");
  EXPECT_EQ(hcpcs.RosterType.Get(), "R");
  // The entries are for the library to fill, so the request must go out with an empty list.
  EXPECT_EQ(hcpcs.Entries[0].length, 0);

  roster::TRosterDiagnosisRequest dx;
  FillDiagnosisRequest(dx, "/data/", "/install/", h);
  EXPECT_EQ(dx.InstallDir.Get(), "/install/");
  EXPECT_EQ(static_cast<double>(dx.ServiceDate), 0.0);  // no date of service
  EXPECT_EQ(dx.ProviderID.Get(), "ABCDEFGHIJKLMNO");

  h.serviceDate = 45092;
  roster::TRosterPCNRequest pcn;
  FillPCNRequest(pcn, 4, 2345, h);
  EXPECT_EQ(static_cast<std::int32_t>(pcn.LineNumber), 4);
  EXPECT_EQ(static_cast<std::int32_t>(pcn.RosterNumber), 2345);
  EXPECT_EQ(static_cast<double>(pcn.ServiceDate), 45092.0);
  EXPECT_EQ(pcn.RosterType.Get(), "R");
}

// The blank in the second entry counts as empty and ends the list, so "C" is not returned. A full
// array has no empty entry to stop at, and the reading ends at its 40 entries.
TEST(RosterLibraryBinding, ListsStopAtTheFirstEmptyEntry) {
  roster::TRosterHCPCSRequest r{};
  r.Entries[0].Set("A");
  r.Entries[1].Set(" ");
  r.Entries[2].Set("C");
  EXPECT_EQ(RosterListEntries(r.Entries), (std::vector<std::string>{"A"}));
  for (auto& e : r.Entries) e.Set("X - code");
  EXPECT_EQ(RosterListEntries(r.Entries).size(), 40u);
}

}  // namespace
}  // namespace rosterbilling
