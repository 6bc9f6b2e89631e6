/*
 * Checks the roster rules that need no claim tables: reading the control text, choosing a vaccine
 * code list, asking for a line diagnosis and building a patient control number. Parsed settings
 * are what the list choice works on, and one test takes a line of control text through both steps.
 * The tests share no state and can run in any order. Only the test for the case of the file name
 * writes to disk, in a folder it removes again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "libs/roster/code_lists.h"
#include "libs/roster/control_settings.h"
#include "libs/roster/patient_control_number.h"
#include "platform/delphi/date_time.h"

namespace roster {
namespace {

// Each row states all five expected settings, so a key that changed a neighbouring setting would
// show as well.
struct ControlCase {
  const char* text;
  bool autoPcn;
  int maxLines;
  bool clean;
  bool centralDefault;
  std::string influenzaDiagnosis;
};

// The first line for a key wins, even an empty one: YES then NO gives true, and an empty diagnosis
// followed by Z stays empty. A line limit that is zero, negative or not a number leaves 99. Keys
// match in any case, and override text comes back in upper case, v0481x as V0481X.
TEST(RosterControlFile, KeysValuesAndDefaults) {
  const ControlCase cases[] = {
      {"", true, 99, false, false, ""},
      {"auto_generate_patient_control_numbers=no\n", false, 99, false, false, ""},
      {"AUTO_GENERATE_PATIENT_CONTROL_NUMBERS=yes\r\nsave_claims_with_clean_status=yes\n", true, 99, true, false, ""},
      {"Save_Claims_With_Clean_Status =YES\n", true, 99, false, false, ""},  // blank before "=": not the key
      {"Save_Claims_With_Clean_Status=YES \n", true, 99, false, false, ""},  // trailing blank: off
      {"Max_Lines_Per_Roster_Billing=0\n", true, 99, false, false, ""},
      {"Max_Lines_Per_Roster_Billing=-5\n", true, 99, false, false, ""},
      {"Max_Lines_Per_Roster_Billing=abc\n", true, 99, false, false, ""},
      {"Max_Lines_Per_Roster_Billing=150\n", true, 150, false, false, ""},
      {"Central_Flu_Biller_Default=YES\nCentral_Flu_Biller_Default=NO\n", true, 99, false, true, ""},
      {"Central_Flu_Biller_Default=NO\nCentral_Flu_Biller_Default=YES\n", true, 99, false, false, ""},
      {"Influenza_Diagnosis_Override=v0481x\n", true, 99, false, false, "V0481X"},
      {"Influenza_Diagnosis_Override=\nInfluenza_Diagnosis_Override=Z\n", true, 99, false, false, ""},
      {"[ROSTER]\nnot a setting\nMax_Lines_Per_Roster_Billing=7\n", true, 7, false, false, ""},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto s = ParseRosterControlText(c.text);
    EXPECT_EQ(s.AutoGeneratePatientControlNumbers, c.autoPcn);
    EXPECT_EQ(s.MaxLinesPerRoster, c.maxLines);
    EXPECT_EQ(s.SaveClaimsWithCleanStatus, c.clean);
    EXPECT_EQ(s.CentralFluBillerDefault, c.centralDefault);
    EXPECT_EQ(s.InfluenzaDiagnosisOverride, c.influenzaDiagnosis);
  }
}

TEST(RosterControlFile, MissingFileGivesTheDefaults) {
  const auto s = ReadRosterControlFile("/nonexistent/folder/");
  EXPECT_TRUE(s.AutoGeneratePatientControlNumbers);
  EXPECT_EQ(s.MaxLinesPerRoster, 99);
  EXPECT_FALSE(s.NeedsCentralFluBillerPrompt);
}

TEST(RosterControlFile, FoundWhateverTheCaseOfItsName) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("roster_ctl_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "bsrster.ctl") << "Max_Lines_Per_Roster_Billing=7\n";
  EXPECT_EQ(ReadRosterControlFile(dir.string() + "/").MaxLinesPerRoster, 7);
  std::filesystem::remove_all(dir);
}

TEST(RosterVaccineCodes, BuiltInListsCountsOrderAndForm) {
  const struct {
    const char* type;
    std::size_t count;
    const char* first;
    const char* last;
  } cases[] = {
      {"I", 32, "90630 - ", "Q2039 - NOS FLU VACC, 3 YRS & >, IM"},
      {"P", 3, "90669 - ", "90732 - "},
      {"H", 5, "90740 - ", "90747 - "},
      {"T", 1, "90715 - ", "90715 - "},
      {"M", 1, "90734 - ", "90734 - "},
      {"D", 1, "S0315 - DISEASE MANAGEMENT PROGRAM", "S0315 - DISEASE MANAGEMENT PROGRAM"},
      {"E", 1, "S0315 - DISEASE MANAGEMENT PROGRAM", "S0315 - DISEASE MANAGEMENT PROGRAM"},
      {"R", 1, "G9008 - MCCD,PHYS COOR-CARE OVRSGHT", "G9008 - MCCD,PHYS COOR-CARE OVRSGHT"},
      {"X", 0, "", ""},
      {"", 0, "", ""},
      {"i", 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const auto list = BuiltInVaccineCodes(c.type);
    ASSERT_EQ(list.size(), c.count);
    // front() and back() on an empty list are undefined, so the rows without entries stop here.
    if (c.count == 0) continue;
    EXPECT_EQ(list.front().substr(0, std::string_view(c.first).size()), c.first);
    EXPECT_EQ(list.back().substr(0, std::string_view(c.last).size()), c.last);
    for (std::string_view e : list) {
      EXPECT_LE(e.size(), 40u) << e;
      // A five-character code and then the separator at index 5; the tag check below relies on
      // this when it takes the first five characters as the code.
      EXPECT_EQ(e.substr(5, 3), " - ") << e;
      for (char ch : e) EXPECT_FALSE(ch >= 'a' && ch <= 'z') << e;
    }
  }
  const auto flu = BuiltInVaccineCodes("I");
  const char* cptTagged[] = {"90663", "90664", "90666", "90667", "90668"};
  for (std::string_view e : flu) {
    bool tagged = false;
    for (const char* code : cptTagged) tagged = tagged || e.substr(0, 5) == code;
    // The tag must be there for these five codes and absent for the rest. Testing the size first
    // keeps the unsigned size() - 6 from wrapping round.
    EXPECT_EQ(e.size() >= 6 && e.substr(e.size() - 6) == " (CPT)", tagged) << e;
  }
}

TEST(RosterVaccineCodes, Overrides) {
  std::string many;
  // 45 entries, C0 to C44, against a list that holds 40: the extra five are dropped and C39 is
  // last.
  for (int i = 0; i < 45; ++i) many += "C" + std::to_string(i) + "|";
  const struct {
    const char* type;
    std::string overrideText;
    std::vector<std::string> expected;  // empty: the built-in list
  } cases[] = {
      {"I", " | |  || ", {}},
      {"I", "90658 - A||90662 - B", {"90658 - A", "90662 - B"}},
      {"P", "|  90732 - X  |", {"90732 - X"}},
      {"D", "ANYTHING", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overrideText);
    TRosterControlSettings s;
    s.InfluenzaHcpcsOverride = s.PneumoniaHcpcsOverride = c.overrideText;
    const auto list = RosterVaccineCodeList(c.type, s);
    if (c.expected.empty()) {
      const auto builtIn = BuiltInVaccineCodes(c.type);
      EXPECT_EQ(list, std::vector<std::string>(builtIn.begin(), builtIn.end()));
    } else {
      EXPECT_EQ(list, c.expected);
    }
  }
  const auto upper = ParseRosterControlText("Tdap_Hcpcs_Override=90715 - tdap shot\n");
  EXPECT_EQ(RosterVaccineCodeList("T", upper), std::vector<std::string>{"90715 - TDAP SHOT"});
  const auto parts = ParseRosterCodeOverride(many);
  ASSERT_EQ(parts.size(), 40u);
  EXPECT_EQ(parts.front(), "C0");
  EXPECT_EQ(parts.back(), "C39");
}

TEST(RosterDiagnosis, OnlyTypeRNeedsALineDiagnosis) {
  EXPECT_TRUE(LineDiagnosisRequired("R"));
  EXPECT_FALSE(LineDiagnosisRequired("r"));
  EXPECT_FALSE(LineDiagnosisRequired("I"));
  EXPECT_FALSE(LineDiagnosisRequired(""));
}

TEST(RosterPatientControlNumbers, WorkedValuesAndEdges) {
  using platform::delphi::EncodeDate;
  const struct {
    int line, roster;
    const char* provider;
    double date;
    const char* expected;
  } cases[] = {
      {3, 12345, "1234567", EncodeDate(2023, 6, 15), "12345606153CFSB03"},
      {100, 7, "AB", EncodeDate(2019, 12, 31), "AB    12319ZYJJ100"},
      {1, 1000, "AB", EncodeDate(2019, 1, 1), "AB    01019WDFJ01"},
      {1, 1000, "      ", EncodeDate(2019, 1, 1), "      01019WDFJ01"},
      {0, 1000, "AB", EncodeDate(2019, 1, 1), ""},
      {1, -4, "AB", EncodeDate(2019, 1, 1), ""},
      {1, 0, "AB", EncodeDate(2019, 1, 1), ""},
      {1, 7, "", EncodeDate(2019, 1, 1), ""},
      {1, 7, "AB", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(RosterPatientControlNumber(c.line, c.roster, c.provider, c.date), c.expected);
  }
  // Multiples of 1,000 apart and ten years apart give the same number.
  EXPECT_EQ(RosterPatientControlNumber(5, 7, "P1", EncodeDate(2021, 3, 4)),
            RosterPatientControlNumber(5, 1007, "P1", EncodeDate(2021, 3, 4)));
  // 2011 and 2021 both end in 1, so 4 March gives 03041 in both.
  EXPECT_EQ(RosterPatientControlNumber(5, 7, "P1", EncodeDate(2011, 3, 4)),
            RosterPatientControlNumber(5, 7, "P1", EncodeDate(2021, 3, 4)));
}

}  // namespace
}  // namespace roster
