// The institutional options over the shared reader, the submitter overrides,
// the settings, the submitter and COMM records with their version rules, and
// the LOB and TOB lists.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include <map>
#include <set>
#include <sstream>

#include "common/control_file.h"
#include "common/legacy_text.h"
#include "common/site_credentials.h"
#include "libs/instprepare/institutional_options.h"
#include "libs/instprepare/session_fields.h"
#include "libs/instprepare/tests/institutional_fixture.h"
#include "libs/prepcore/prepare_lob_list.h"
#include "libs/prepcore/submitter_info.h"

namespace instprepare {
namespace {

using prepcore::PrepareOptions;

// key, default, SUBMIT override ("-" for none), as the site's option table states them.
const char* const kSiteSwitchTable = R"(
Create_01_on_LOB_Break YES S_SBRKLOB
Create_01_on_Payer_Break YES S_SBRKPAY
Create_10_on_Payer_Break YES S_PBRKPAY
Create_10_on_Provider_Break YES S_PBRKPRV
Create_10_on_Type_of_Bill_Break YES S_PBRKTOB
Reset_Batch_Number_On_01_Break YES S_RSTBATCH
Group_As_30_31_30_31_30_31 NO S_GRP3031
Use_Intermediary_As_Receiver_ID NO S_INTASREC
Enforce_NEIC_Rules_For_COM_Claims NO S_USENEIC
Sign_Numeric_Fields NO S_SGNNUMER
Convert_Payer_Source_Code_Z_To_C YES S_PAYSCTOZ
Convert_Primary_Payer_Source_Code_Z_To_C NO S_PPAYSZTC
Convert_Primary_Payer_Source_Code_C_To_Z NO S_PPAYSCTZ
Zero_Fill_Zip_Codes NO S_ZEROZIP
Break_On_Provider_Record_Sequence YES S_BRKPRVSQ
Is_Medicare_Only_Installation NO -
Ignore_Payer_Extension_On_Breaks NO S_IGNPAYEX
Trim_Payer_Id_Extensions NO S_TRMPAYEX
Enforce_Submission_Payer_On_File_Rule YES -
Enforce_Submission_Provider_On_File_Rule YES S_PRVONFIL
Increment_Reel_Sequence_Number NO S_INCREEL
New_Ansi_ISA_Segment_On_Submitter_Break NO S_ISASBRK
New_Ansi_GS_Segment_On_Submitter_Break NO S_GSSBRK
New_Ansi_GS_Segment_On_Provider_Break NO S_GSPRVBRK
Skip_0001_Service_Line_For_Ansi_Output NO S_SKP0001
Ansi_Force_Separator_Fed_Tax_EIN NO S_SEPREIN
Ansi_Force_Separator_Fed_Tax_SSN NO S_SEPRSSN
Sign_Ansi_Negative_Numbers YES S_SIGNANEG
Ansi_Mask_Alternate_Provider_IDs NO S_MSKALTID
Ansi_Treat_Prior_Auth_As_Payer_Specific YES S_AUTHPAYS
Ansi_Use_Prior_Auth_Qualifier_G1 YES S_AUTHUSG1
Enable_Ansi_Patient_Relationship YES S_ANSIPREL
Prepend_Source_Code_To_Ansi_Payer_ID NO S_PREPSRCE
New_Ansi_ST_Segment_On_Claim_Break NO S_CLMPERST
Ansi_Use_Serial_Number_For_ISA13 NO S_SERISA13
Ansi_Report_Accommodation_Hcpcs YES S_ACCHCPCS
Ansi_Report_Accommodation_Hcpcs_Modifiers YES S_ACCHCMOD
Ansi_Report_Accommodation_Service_Date YES S_ACCSDATE
Ansi_Report_Ancilliary_Rate YES -
Report_Non_Submission_Provider_IDs_From_Claim NO S_NSUVPRID
Report_Other_Payer_Service_Facility_Provider_ID NO S_GEN2330H
Force_Other_Payer_Service_Facility_Provider_ID_Type_BC_To_BS YES S_TR1ATO1B
Ignore_Medicare_Physician_SSN_with_NPI_or_EIN YES S_NOSSNU1
Ansi_Mask_Main_Billing_Provider_ID_with_NPI NO S_NOLEGBP
Ansi_Mask_Main_PayTo_Provider_ID_with_NPI NO S_NOLEGPP
Auto_Populate_Medicare_Cob_Total_Submitted_Charges YES S_T3MCA
Auto_Populate_Non_Medicare_Cob_Total_Submitted_Charges YES S_T3NOMCA
Filter_Present_On_Admission_Indicator YES -
Report_Present_On_Admission_In_File_Info_Segment_K3 YES -
Report_Present_On_Admission_For_First_E_Code NO -
Suppress_Taxonomy_With_Service_Facility YES -
Ansi_Suppress_Legacy_For_All_Claim_Payers YES -
Auto_Generate_Line_Control_Numbers NO -
Use_Advanced_Line_Item_Control_Number_Algorithm YES -
Suppress_Assessment_Date_For_All_Payers_Post_2011 YES -
Presort_Claims_By_Ansi_Version YES -
Suppress_Discrete_EMail_Address NO -
)";

common::NameValueFile file(const std::string& text) {
  common::NameValueFile f;
  f.LoadText(text);
  return f;
}

TEST(InstitutionalOptions, TheSwitchTableIsTheSitesTable) {
  std::map<std::string, std::pair<bool, std::string>> expected;
  std::istringstream in(kSiteSwitchTable);
  std::string key, value, field;
  while (in >> key >> value >> field) expected[key] = {value == "YES", field == "-" ? "" : field};
  const PrepareOptions options(InstitutionalOptionTables());
  std::set<std::string> seen;
  for (const auto& def : options.Tables().switches) {
    ASSERT_TRUE(expected.count(def.key)) << def.key;
    EXPECT_EQ(options.On(def.key), expected[def.key].first) << def.key;
    EXPECT_EQ(def.submitField, expected[def.key].second) << def.key;
    seen.insert(def.key);
  }
  EXPECT_EQ(seen.size(), expected.size());
  EXPECT_EQ(options.Text("Ansi_Report_Accommodations_In_50_Record_List"), "");
}

TEST(InstitutionalOptions, OptionFileLines) {
  struct Case {
    const char* text;
    std::vector<std::pair<const char*, bool>> switches;
    std::vector<std::pair<const char*, const char*>> texts;
  } cases[] = {
      {"Create_01_on_Payer_Break=yes\r\nCreate_01_on_LOB_Break=NO\r\n",
       {{"Create_01_on_Payer_Break", true}, {"Create_01_on_LOB_Break", true}}, {}},
      {"Create_01_on_Payer_Break=NO\r\nCreate_01_on_LOB_Break=NO\r\nSign_Numeric_Fields=Y\r\n",
       {{"Create_01_on_Payer_Break", false}, {"Create_01_on_LOB_Break", false}, {"Sign_Numeric_Fields", false}}, {}},
      {"Ansi_Delimiter_Segment=~\r\nAnsi_Delimiter_Data_Element=1E\r\nAnsi_Delimiter_Subelement=126\r\n"
       "Ansi_Delimiter_Repetition=12\r\n",
       {},
       {{"Ansi_Delimiter_Segment", "~"}, {"Ansi_Delimiter_Data_Element", ""}, {"Ansi_Delimiter_Subelement", ""},
        {"Ansi_Delimiter_Repetition", "12"}}},
      {"Force_Default_Intermediary=ab123\r\nAnsi_Report_Accommodations_In_50_Record_List=|mca||\r\n",
       {},
       {{"Force_Default_Intermediary", "AB123"}, {"Ansi_Report_Accommodations_In_50_Record_List", "|MCA||"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PrepareOptions options(InstitutionalOptionTables());
    options.ReadPrepareOptions(file(c.text), false);
    for (const auto& [key, on] : c.switches) EXPECT_EQ(options.On(key), on) << key;
    for (const auto& [key, value] : c.texts) EXPECT_EQ(options.Text(key), value) << key;
  }
}

TEST(InstitutionalOptions, PerLobBreaksAndTheirOverride) {
  prepcore::testing::ScratchFolder folder;
  testing::writeFile(folder.path() + "BCPREP.CTL",
                     "Create_10_on_Payer_Break_MCA=NO\r\nCreate_10_on_Payer_Break_All=YES\r\n"
                     "Create_10_on_Type_of_Bill_Break_All=NO\r\nCreate_10_on_Provider_Break_COM=NO\r\n");
  prepcore::PrepareLobList lobs;
  lobs.LoadText("MCAMCA\r\nCOMCOM\r\nBC BC \r\n");
  PrepareOptions options(InstitutionalOptionTables());
  LoadPrepareSwitches(options, lobs, folder.path(), false);
  const auto entry = [&](const char* code) -> prepcore::TLOBEntry& {
    return lobs[static_cast<std::size_t>(lobs.Find(code))];
  };
  EXPECT_FALSE(entry("MCA").PayerBreak);
  EXPECT_TRUE(entry("COM").PayerBreak);
  EXPECT_FALSE(entry("BC").TobBreak);
  EXPECT_FALSE(entry("COM").ProviderBreak);
  EXPECT_TRUE(entry("MCA").ProviderBreak);

  // The submitter's per-LOB fields go to the request LOB's entry only.
  prepcore::TSubmitterInfoRecord info;
  info.Found = true;
  info.Switches = {{"S_PBRKPAY", "Y"}, {"S_PBRKTOB", "Y"}, {"S_SBRKLOB", "N"}, {"S_SBRKPAY", "Y"},
                   {"S_DELSEGMT", "7E"}, {"S_SPLT837", "Y"}};
  EXPECT_TRUE(ApplySubmitterOverrides(options, lobs, info, " MCA", false));
  EXPECT_TRUE(entry("MCA").PayerBreak);
  EXPECT_TRUE(entry("MCA").TobBreak);
  EXPECT_FALSE(entry("COM").TobBreak);
  EXPECT_TRUE(options.On("Create_10_on_Type_of_Bill_Break"));  // the switch itself stays
  EXPECT_TRUE(options.On("Create_01_on_LOB_Break"));           // on again with the payer break
  EXPECT_EQ(options.Text("Ansi_Delimiter_Segment"), "7E");     // not checked as the file's are
}

TEST(InstitutionalOptions, SingleFileGroupReceiversInFlatFileOutput) {
  struct Case {
    const char* inter;
    bool ansi, on;
  } cases[] = {{"00180", false, false}, {"20180", false, false}, {"00680", false, false},
               {"00180", true, true},   {"00430", false, true}};
  for (const Case& c : cases) {
    PrepareOptions options(InstitutionalOptionTables());
    ApplyIntermediaryBreakRule(options, c.inter, c.ansi);
    EXPECT_EQ(options.On("Create_01_on_LOB_Break"), c.on) << c.inter;
    EXPECT_EQ(options.On("Create_01_on_Payer_Break"), c.on) << c.inter;
  }
}

TEST(InstitutionalOptions, SettingsTheLastPrepareDateFromTheServerCopy) {
  prepcore::testing::ScratchFolder folder;
  testing::writeFile(folder.path() + "KESTR32.INI",
                     "[Claim]\r\nLastUB92PrepareDate=45000\r\nEnableAnsiUB92HomeHealth=0\r\n"
                     "MasterUB92Prepare5010ControlSettings=MCA::20200101::5:0\r\n");
  std::filesystem::create_directory(folder.path() + "server");
  testing::writeFile(folder.path() + "server/KESTR32.INI", "[Claim]\r\nLastUB92PrepareDate=46000\r\n");
  const InstitutionalIniSettings s = ReadPrepareSettings(folder.path(), folder.path() + "server/");
  EXPECT_EQ(s.LastPrepareDate, 46000);
  EXPECT_FALSE(s.EnableHomeHealth);
  EXPECT_EQ(s.HomeHealthTrigger, "|MCA-32|MCA-33|MCA-34|");
  EXPECT_EQ(s.Prepare5010Control, "MCA::20200101::5:0");
  testing::writeFile(folder.path() + "server/KESTR32.INI", "[Claim]\r\nLastUB92PrepareDate=yesterday\r\n");
  EXPECT_EQ(ReadPrepareSettings(folder.path(), folder.path() + "server/").LastPrepareDate, 0);
}

TEST(InstitutionalOptions, VersionTextsOfTheRecord) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "004010"},          {"D", "004010D"},       {"004010", "004010"}, {"A1", "004010A1"},
      {"DA1", "004010DA1"},    {"5010", "004010A1"},   {"005010", "005010"}, {"005010DA2", "005010DA2"},
      {"XYZ", "004010A1"},     {"004010A1", "004010A1"}};
  for (const auto& [stored, kept] : cases)
    EXPECT_EQ(prepcore::NormaliseAnsiVersionWith4010Prefix(stored), kept) << stored;
}

TEST(InstitutionalOptions, RecordVersionRules) {
  prepcore::TSubmitterInfoRecord info;
  info.RecordVersion = "50";
  ApplyRecordVersionRule(info, "00430", "MCA");
  EXPECT_EQ(info.RecordVersion, "50");
  ApplyRecordVersionRule(info, "00220", "MCA");
  EXPECT_EQ(info.RecordVersion, "60");
  ApplyRecordVersionRule(info, "00220", "COM");
  EXPECT_EQ(info.RecordVersion, "50");
  EXPECT_EQ(RecordVersionCodeFor("50", false), "50");
  EXPECT_EQ(RecordVersionCodeFor("50", true), "60");
  EXPECT_EQ(RecordVersionCodeFor("", false), "60");
}

class InstitutionalRecords : public testing::InstitutionalSite {
 protected:
  void open() {
    submit_ = openTable("SUBMIT");
    d4tagSelect(submit_, d4tag(submit_, "BY_TYLOBPY"));
    table_ = prepcore::SubmitterTable(session_, submit_, 'U', InstitutionalSubmitterLayout());
  }
  void TearDown() override {
    if (submit_ != 0) d4close(submit_);
    InstitutionalSite::TearDown();
  }
  DATA4 submit_ = 0;
  prepcore::SubmitterTable table_;
};

TEST_F(InstitutionalRecords, SubmitterFieldsVersionsAndDatedRules) {
  clearSubmit();
  addSubmit({"", "", "00430", "A1", "DEFAULT",
             "U",
             {{"S_ADDR", "123456789012345678901234"}, {"S_CITY", "ABCDEFGHIJKLMNOPQ"}, {"S_EMCVER", "50"},
              {"S_CODENO", "C1"}, {"S_LOCAL2", "L2"}, {"S_PBRKTOB", "N"}}});
  addSubmit({"MCA", "", "", "5010", "MCA"});
  addSubmit({"", "", "", "005010", "PROF", "1"});
  open();
  prepcore::TSubmitterInfoRecord info;
  table_.ReadSubmitterAnsiInfo(info, "", "", false);
  ASSERT_TRUE(info.Found);
  EXPECT_EQ(info.SubmitterId, "DEFAULT");
  EXPECT_EQ(info.Address1, "123456789012345678");
  EXPECT_EQ(info.City, "ABCDEFGHIJKLMNO");
  EXPECT_EQ(info.RecordVersion, "50");
  EXPECT_EQ(info.CodeNumber, "C1");
  EXPECT_EQ(info.Local2, "L2");
  EXPECT_EQ(info.Switch("S_PBRKTOB"), "N");
  EXPECT_EQ(info.AnsiVersion, "004010A1");
  EXPECT_EQ(info.AnsiVersionOrdinal, 1);
  table_.ReadSubmitterAnsiInfo(info, "MCA", "P1", false);
  EXPECT_EQ(info.SubmitterId, "MCA");
  EXPECT_EQ(info.AnsiVersion, "004010A1");
  EXPECT_EQ(info.AnsiVersionOrdinal, 1);

  // Rules of 5010 from their first day on; an end date of 0 is open.
  struct Case {
    double start, end;
    const char* version;
  } cases[] = {{testing::kRunDay + 1, 0, "004010A1"},
               {testing::kRunDay - 10, 0, "005010A1"},
               {testing::kRunDay - 10, testing::kRunDay - 1, "004010A1"},
               {testing::kRunDay, testing::kRunDay, "005010A1"}};
  for (const Case& c : cases) {
    common::TPrepare5010ControlList rules;
    common::TPrepare5010ControlInfo rule;
    rule.LOB = "MCA";
    rule.StartDate = c.start;
    rule.EndDate = c.end;
    rule.AnsiVersion = "005010A1";
    rules.Add(rule);
    table_.SetDatedRules(&rules, testing::kRunDay + 0.5);
    table_.ReadSubmitterAnsiInfo(info, "MCA", "P1", false);
    EXPECT_EQ(info.AnsiVersion, c.version) << c.start;
    EXPECT_EQ(table_.LookupAnsiVersionWithFallback("MCA", "P1", false, "X"), c.version) << c.start;
  }
}

TEST_F(InstitutionalRecords, CommHostIdDecodedWhenSecured) {
  char pattern[] = "/tmp/inst_site_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string server = std::string(pattern) + "/";
  common::EnsureSiteKey(server);
  const std::string protectedHost = common::SiteCredentials(server).Protect("HoSt");
  struct Case {
    const char* stored;  // nullptr: the old scramble of "HOST"
    const char* flag;
    const char* host;    // nullptr: the read is refused
    bool withKey = true;
  } cases[] = {{"HOST", "", "HOST"},
               {nullptr, "Y", "HOST"},
               {nullptr, "x", "HOST"},
               {protectedHost.c_str(), "Y", "HoSt"},
               {protectedHost.c_str(), "Y", nullptr, false}};
  for (const Case& c : cases) {
    Fresh();
    if (!c.withKey) std::filesystem::remove(server + std::string(common::kSiteKeyFileName));
    const std::string stored = c.stored != nullptr ? c.stored : common::LegacyShiftAndReverseSeekKey("HOST");
    const DATA4 d = openTable("COMM");
    d4appendStart(d, 0);
    d4blank(d);
    f4assign(d4field(d, "COMMTYPE"), "U");
    f4assign(d4field(d, "COMMHOSTID"), stored.c_str());
    f4assign(d4field(d, "COMMSECFLG"), c.flag);
    f4assign(d4field(d, "COMMLOCAL1"), "LOCAL");
    ASSERT_EQ(d4append(d), 0);
    d4tagSelect(d, d4tag(d, "BY_TYLOBPY"));
    const prepcore::CommTable comms(session_, d, 'U', server);
    prepcore::TCommInfoRecord info;
    if (c.host == nullptr) {
      EXPECT_THROW(comms.ReadCommInfo(info, "MCA", "P1"), common::CredentialError);
      d4close(d);
      continue;
    }
    comms.ReadCommInfo(info, "MCA", "P1");
    EXPECT_TRUE(info.Found);
    EXPECT_FALSE(info.ExactMatch);
    EXPECT_EQ(info.HostId, c.host) << c.flag;
    EXPECT_EQ(info.LocalValue1, "LOCAL");
    d4close(d);
  }
  std::filesystem::remove_all(server);
}

TEST_F(InstitutionalRecords, LobEntriesAndTheirTypesOfBill) {
  prepcore::PrepareLobList lobs;
  lobs.LoadText("MEAMCA\r\nMCAMCA\r\n");
  ASSERT_GE(lobs.Find("MCA"), 0);
  EXPECT_EQ(lobs[static_cast<std::size_t>(lobs.Find("MCA"))].FirstCode, "MEA");
  ASSERT_GE(lobs.Find("MEA"), 0);
  EXPECT_EQ(lobs[static_cast<std::size_t>(lobs.Find("MEA"))].SecondCode, "MCA");
  addTob("MEA", "32", "OP");
  const DATA4 tob = openTable("TOB");
  d4tagSelect(tob, d4tag(tob, "BY_LOB"));
  const TobLists lists = BuildTobLists(session_, tob, lobs);
  d4close(tob);
  ASSERT_EQ(lists.ByLobEntry.size(), lobs.size());
  const TTOBEntry* found = lists.Find(static_cast<std::size_t>(lobs.Find("MCA")), "321");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Use, "OP");
  EXPECT_EQ(lists.Find(static_cast<std::size_t>(lobs.Find("MCA")), "999"), nullptr);
  EXPECT_EQ(lists.Inpatient, "|MCA|11|COM|11|MEA|11|");
  EXPECT_EQ(lists.Outpatient, "|MCA|13|COM|13|MEA|13|MEA|32|");
}

}  // namespace
}  // namespace instprepare

namespace instprepare {
namespace {

TEST(SessionFields, TheListsOfTheSessionTables) {
  const std::pair<const char*, std::size_t> counts[] = {{"BCCLAIM", 214}, {"BCCPAYER", 84}, {"BCMEDAT", 91}};
  for (const auto& [table, count] : counts) {
    const std::vector<std::string> names = SessionFieldNames(table);
    EXPECT_EQ(names.size(), count) << table;
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << table;
  }
  EXPECT_TRUE(SessionFieldNames("TOB").empty());
}

TEST_F(InstitutionalRecords, FieldsAnOlderTableLacksReadEmpty) {
  const DATA4 claims = openTable("BCCLAIM");
  const BoundFields fields(session_, claims, SessionFieldNames("BCCLAIM"));
  EXPECT_NE(fields["C_PAYER_I"], 0u);
  EXPECT_NE(fields["C_ODIAG24"], 0u);
  EXPECT_EQ(fields["C_ATTEND"], 0u);   // the physician fields of older structures
  EXPECT_EQ(fields["C_NOSUCH"], 0u);   // not in the list
  EXPECT_EQ(prepcore::GetFieldText(fields["C_ATTEND"]), "");
  EXPECT_EQ(code4errorCode(session_, -5), 0);
  d4close(claims);
}

}  // namespace
}  // namespace instprepare
