// The professional options over the shared reader, the submitter row's
// switches, the attachment triggers, the run's LOB list, the submitter
// lookups with their fallback order, and the NPI rule selection.
#include <gtest/gtest.h>

#include <set>

#include "common/control_file.h"
#include "libs/prepcore/npi_control.h"
#include "libs/prepcore/prepare_lob_list.h"
#include "libs/prepcore/submitter_info.h"
#include "libs/prepcore/testing/table_fixture.h"
#include "libs/profprepare/professional_options.h"
#include "libs/profprepare/tests/prepare_fixture.h"

namespace profprepare {
namespace {

using prepcore::PrepareOptions;

// Parses option text held in memory, so that a case can spell out its lines as a literal instead
// of writing a control file to disk.
common::NameValueFile file(const std::string& text) {
  common::NameValueFile f;
  f.LoadText(text);
  return f;
}

// Checks the switch table against the expected set in both directions. The first loop walks the
// table and catches a switch with the wrong default or a key listed twice. The second walks the
// expected names and catches one that the table doesn't have, which the first loop would never
// meet.
TEST(ProfessionalOptions, DefaultsAreThoseOfTheSiteOptionTable) {
  const std::set<std::string> onByDefault = {
      "Create_AA0_on_LOB_Break", "Create_AA0_on_Payer_Break", "Include_DA2_Record",
      "Break_On_Provider_Record_Sequence", "Force_Dental_To_Separate_ISA_Segment", "Sign_Ansi_Negative_Numbers",
      "Insure_Provider_Break_On_Lob_Or_Payer_Transition", "Ignore_Medicare_SSN_with_NPI_or_EIN",
      "Ignore_Medicare_SSN_in_NM1_and_REF", "Treat_Cmn_Ordering_As_Primary_Provider",
      "Force_Alternate_Tax_ID_Type_With_NPI", "Ansi_Suppress_Legacy_For_All_Claim_Payers",
      "Ansi_Force_Cert_Included_Pwk_Type_For_Line_CMN", "Ansi_Generate_Cert_Included_Pwk_For_Line_CMN",
      "Use_Advanced_Line_Item_Control_Number_Algorithm", "Presort_Claims_By_Ansi_Version",
      "Report_Claim_Admit_Date_On_All_Claims"};
  const PrepareOptions options(ProfessionalOptionTables());
  std::set<std::string> seen;
  for (const auto& def : options.Tables().switches) {
    EXPECT_EQ(options.On(def.key), onByDefault.count(def.key) == 1) << def.key;
    // insert().second is false when the key is already in the set, so a duplicate row in the
    // switch table fails here.
    EXPECT_TRUE(seen.insert(def.key).second) << def.key;
  }
  for (const auto& key : onByDefault) EXPECT_TRUE(seen.count(key)) << key;
  EXPECT_EQ(options.Text("Inpatient_POS_Codes_List"), "|21|26|31|51|55|56|61|");
  EXPECT_EQ(options.Text("Ansi_Force_Line_Attachment_Control_Number_List"), "");
}

// Reads option lines over the site defaults. Provider_Break=yes turns the payer and LOB breaks on
// although both lines say NO. A value of Y doesn't count as YES, an empty value keeps the default,
// and the first of two equal keys wins whatever its case. As a delimiter, "*" and "12" are kept,
// while "7E" and "abc" read as empty. Other texts come back in upper case, so ab123 becomes AB123.
TEST(ProfessionalOptions, OptionFileLines) {
  struct Case {
    const char* text;
    // Output kind passed to the reader. With no option lines at all it alone decides
    // Dental_Claims_In_Separate_AA0: on for ANSI, off otherwise.
    bool ansi;
    std::vector<std::pair<const char*, bool>> switches;
    std::vector<std::pair<const char*, const char*>> texts;
  } cases[] = {
      {"Create_AA0_on_LOB_Break=NO\r\nCreate_AA0_on_Payer_Break=NO\r\nCreate_AA0_on_Provider_Break=yes\r\n", false,
       {{"Create_AA0_on_Provider_Break", true}, {"Create_AA0_on_Payer_Break", true}, {"Create_AA0_on_LOB_Break", true}},
       {}},
      {"Zero_Fill_Zip_Codes=Y\r\nSign_Ansi_Negative_Numbers=\r\nPresort_Claims_By_Ansi_Version=no\r\n", false,
       {{"Zero_Fill_Zip_Codes", false}, {"Sign_Ansi_Negative_Numbers", true}, {"Presort_Claims_By_Ansi_Version", false}},
       {}},
      {"[PREPARE]\r\nzero_fill_zip_codes=YES\r\nZero_Fill_Zip_Codes=NO\r\n", false, {{"Zero_Fill_Zip_Codes", true}}, {}},
      {"", true, {{"Dental_Claims_In_Separate_AA0", true}}, {}},
      {"", false, {{"Dental_Claims_In_Separate_AA0", false}}, {}},
      {"Ansi_Delimiter_Segment=7E\r\nAnsi_Delimiter_Data_Element=*\r\nAnsi_Delimiter_Repetition=12\r\n"
       "Ansi_Delimiter_Subelement=abc\r\n",
       false, {},
       {{"Ansi_Delimiter_Segment", ""}, {"Ansi_Delimiter_Data_Element", "*"}, {"Ansi_Delimiter_Repetition", "12"},
        {"Ansi_Delimiter_Subelement", ""}}},
      {"Ansi_Delimiter_Segment=~\r\nForce_Default_Intermediary=ab123\r\nAnsi_Force_Pay_To_Provider_List=|mcb||\r\n",
       false, {},
       {{"Ansi_Delimiter_Segment", "~"}, {"Force_Default_Intermediary", "AB123"},
        {"Ansi_Force_Pay_To_Provider_List", "|MCB||"}}},
      {"Inpatient_POS_Codes_List=\r\n", false, {}, {{"Inpatient_POS_Codes_List", "|21|26|31|51|55|56|61|"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Options are built anew for each case, since a key that a case leaves out has to show its
    // default and not the value read by the case before.
    PrepareOptions options(ProfessionalOptionTables());
    options.ReadPrepareOptions(file(c.text), c.ansi);
    for (const auto& [key, on] : c.switches) EXPECT_EQ(options.On(key), on) << key;
    for (const auto& [key, value] : c.texts) EXPECT_EQ(options.Text(key), value) << key;
  }
}

// Follows the search order for a per-LOB switch: the key ending in the LOB, then the one ending in
// _All. MCB has its own Payer_Break=NO and stays off, while COM and BS have no key of their own
// and take YES from _All, so the plain key's NO never reaches them. With no matching line the
// table default stands: DA2 on for MCB, provider break off.
TEST(ProfessionalOptions, PerLobSwitchesTakeTheFirstKeyWithAValue) {
  prepcore::PrepareLobList lobs;
  // A line holds two three-character codes side by side, so the short code BS needs its trailing
  // blank in both places.
  lobs.LoadText("MCBMCB\r\nCOMCOM\r\nBS BS \r\n");
  prepcore::testing::ScratchFolder folder;
  testing::writeFile(folder.path() + "BSPREP.CTL",
                     "Create_AA0_on_Payer_Break_MCB=NO\r\nCreate_AA0_on_Payer_Break_All=YES\r\n"
                     "Create_AA0_on_Payer_Break=NO\r\nInclude_DA2_Record_BS=NO\r\n"
                     "Create_AA0_on_Provider_Break_COM=YES\r\n");
  PrepareOptions options(ProfessionalOptionTables());
  ReadPrepareOptions(options, lobs, folder.path(), false);
  // Find gives -1 for an unknown code, and the cast would turn that into a huge index, so ask only
  // for codes loaded above.
  const auto entry = [&](const char* code) { return lobs[static_cast<std::size_t>(lobs.Find(code))]; };
  EXPECT_FALSE(entry("MCB").PayerBreak);
  EXPECT_TRUE(entry("COM").PayerBreak);
  EXPECT_TRUE(entry("BS").PayerBreak);
  EXPECT_FALSE(entry("BS").Da2Record);
  EXPECT_TRUE(entry("MCB").Da2Record);
  EXPECT_TRUE(entry("COM").ProviderBreak);
  EXPECT_FALSE(entry("MCB").ProviderBreak);
}

// Applies the switches of a submitter row over options already read from a file. The row's
// provider break forces the payer and LOB breaks on, just as the file's does. Without it, N turns
// both off against their defaults. The return value follows S_SPLT837 and is not stored as an
// option.
TEST(ProfessionalOptions, SubmitterRowSwitches) {
  struct Case {
    std::map<std::string, std::string, std::less<>> switches;
    bool split;
    std::vector<std::pair<const char*, bool>> expect;
    std::vector<std::pair<const char*, const char*>> texts;
  } cases[] = {
      {{{"S_SBRKLOB", "N"}, {"S_SBRKPAY", "N"}, {"S_SBRKPRV", "Y"}}, false,
       {{"Create_AA0_on_Provider_Break", true}, {"Create_AA0_on_Payer_Break", true}, {"Create_AA0_on_LOB_Break", true}},
       {}},
      {{{"S_SBRKLOB", "N"}, {"S_SBRKPAY", "N"}, {"S_ZEROZIP", "x"}, {"S_SPLT837", "Y"}}, true,
       {{"Create_AA0_on_LOB_Break", false}, {"Create_AA0_on_Payer_Break", false}, {"Zero_Fill_Zip_Codes", false}},
       {}},
      {{{"S_FRCLRND", "Y"}, {"S_DELSEGMT", "7E"}, {"S_DELELMNT", " "}}, false,
       {{"Force_Line_Level_Rendering_Provider", true}},
       {{"Ansi_Delimiter_Segment", "7E"}, {"Ansi_Delimiter_Data_Element", "*"}}},
  };
  for (const Case& c : cases) {
    PrepareOptions options(ProfessionalOptionTables());
    // Gives the blank S_DELELMNT something to leave alone: the case expects the file's "*" to
    // survive, whereas S_DELSEGMT=7E is taken as it stands, unlike the same text in an option
    // file.
    options.ReadPrepareOptions(file("Ansi_Delimiter_Data_Element=*\r\n"), false);
    prepcore::TSubmitterInfoRecord info;
    info.Found = true;
    info.Switches = c.switches;
    EXPECT_EQ(ApplySubmitterRecordSwitches(options, info, false), c.split);
    for (const auto& [key, on] : c.expect) EXPECT_EQ(options.On(key), on) << key;
    for (const auto& [key, value] : c.texts) EXPECT_EQ(options.Text(key), value) << key;
  }
  PrepareOptions options(ProfessionalOptionTables());
  // Found stays false here although the switches are filled. Neither may take effect: the split is
  // not reported and the LOB break keeps its default of on.
  prepcore::TSubmitterInfoRecord missing;
  missing.Switches = {{"S_SBRKLOB", "N"}, {"S_SPLT837", "Y"}};
  EXPECT_FALSE(ApplySubmitterRecordSwitches(options, missing, false));
  EXPECT_TRUE(options.On("Create_AA0_on_LOB_Break"));
}

// The list is read as LOB|payer pairs, and both halves of one pair must match. An empty payer half
// covers any payer of that LOB. A listed 12345 matches payer 12345678 by its first five
// characters, but 1234 is too short to do so. Case and surrounding blanks of the arguments don't
// matter, and an empty list matches nothing.
TEST(ProfessionalOptions, IsLobPayerInList) {
  struct Case {
    const char *lob, *payer, *list, *expected;
  } cases[] = {{"MCB", "12345678", "|mcb|12345|", "Y"}, {"MCB", "12345678", "|MCB||", "Y"},
               {"MCB", "12345678", "|MCB|1234|", "N"},  {"MCB", "12345", "", "N"},
               {" mcb ", "p1", "|COM||MCB|P1|", "Y"},   {"COM", "P1", "|MCB|P1|", "N"}};
  for (const Case& c : cases) EXPECT_EQ(prepcore::IsLobPayerInList(c.lob, c.payer, c.list), c.expected) << c.list;
}

TEST(ProfessionalOptions, AttachmentTriggers) {
  prepcore::testing::ScratchFolder folder;
  AttachmentTriggers triggers;
  // The file has not been written yet, so this covers a missing control file: Load reports false.
  EXPECT_FALSE(triggers.Load(folder.path() + "BSPRCCTL.CTL"));
  testing::writeFile(folder.path() + "BSPRCCTL.CTL",
                     "MCB A0425 AMB   XY Y N 12-\r\nMCB A0425 AMB   XY Y N 13\r\nCOM J0881 EPO      Y\r\n");
  ASSERT_TRUE(triggers.Load(folder.path() + "BSPRCCTL.CTL"));
  // The key is the first 18 characters of the line, blanks included. Both MCB lines share it and
  // both are kept, as they differ only in the code and the minus sign after it.
  EXPECT_EQ(triggers.Triggers().count("MCB A0425 AMB   XY"), 2u);
  const auto& first = triggers.Triggers().find("MCB A0425 AMB   XY")->second;
  EXPECT_EQ(first.FirstFlag, "Y");
  EXPECT_EQ(first.SecondFlag, "N");
  EXPECT_EQ(first.Code, "12");
  // The trailing minus of "12-" ends up in this flag and not in Code, which holds just the digits.
  EXPECT_TRUE(first.Negated);
  EXPECT_EQ(triggers.Triggers().count("COM J0881 EPO     "), 1u);
  // A kind counts as used when a loaded line names it. The expectation is that AMB is the only
  // one: the EPO line is stored under its key, yet marks no kind.
  for (int kind = 0; kind < kAttachmentKindCount; ++kind)
    EXPECT_EQ(triggers.KindUsed(kind), std::string(AttachmentKindName(kind)) == "AMB") << AttachmentKindName(kind);
}

// An entry is found by either of its two codes, and the earliest line wins. MCB is also the second
// code of the MEB line but resolves to the first line, while COM occurs only as a second code and
// leads to the WC entry. The search ignores case and padding, but FirstCode keeps its trailing
// blank. An unknown code gives -1.
TEST(PrepareLobList, KeysOfTheRawLines) {
  prepcore::PrepareLobList lobs;
  lobs.LoadText("MCBMCB  Medicare\r\nMEBMCB\r\nBS BS \r\nWC COM\r\n\r\n");
  struct Case {
    const char* lob;
    const char* first;  // of the entry found, or nullptr
  } cases[] = {{"mcb", "MCB"}, {"MEB", "MEB"}, {"BS", "BS "}, {"BS ", "BS "}, {"WC", "WC "}, {"COM", "WC "},
               {"XX", nullptr}};
  for (const Case& c : cases) {
    const int i = lobs.Find(c.lob);
    if (c.first == nullptr) {
      EXPECT_EQ(i, -1) << c.lob;
    } else {
      ASSERT_GE(i, 0) << c.lob;
      EXPECT_EQ(lobs[static_cast<std::size_t>(i)].FirstCode, c.first) << c.lob;
    }
  }
}

// The ordinal ranks versions so that code can compare numbers instead of texts. A D in the text
// changes nothing by itself: 004010 and 004010D are both 0. An addendum raises the rank, from 2
// for 005010D to 3 for 005010A1. Surrounding blanks are ignored, and the short form 5010 ranks 1.
TEST(AnsiVersion, Ordinal) {
  const std::pair<const char*, int> cases[] = {{"", 0},         {"D", 0},         {"004010", 0}, {"004010D", 0},
                                               {"A1", 1},       {"004010DA1", 1}, {"5010", 1},   {"005010D", 2},
                                               {"005010A1", 3}, {" 005010DA2 ", 4}};
  for (const auto& [text, ordinal] : cases) EXPECT_EQ(prepcore::AnsiVersionOrdinal(text), ordinal) << text;
}

// Gives each test its own database session and scratch folder. The table is not made in SetUp,
// because the tests differ in rows and even in columns: a test calls makeTable first and then
// queries table_.
class SubmitterLookups : public ::testing::Test {
 protected:
  void SetUp() override { session_ = code4initP(); }
  void TearDown() override {
    // The table belongs to the session, so it is closed first. The handle is still 0 if no table
    // was opened.
    if (data_ != 0) d4close(data_);
    code4initUndo(session_);
  }

  // Creates the SUBMIT table, appends the rows and binds table_ to it. With withInterchangeGroup
  // false it builds a reduced table by hand that has S_GS02 but lacks other columns, for the test
  // of a partly present column group.
  void makeTable(const std::vector<testing::SubmitRow>& rows, bool withInterchangeGroup = true) {
    if (withInterchangeGroup) {
      data_ = prepcore::testing::CreateDictionaryTable(session_, folder_.path(), "SUBMIT");
    } else {
      const FIELD4INFO fields[] = {{"S_TYPE", 'C', 1, 0},   {"S_LOB", 'C', 3, 0},     {"S_PAYID", 'C', 9, 0},
                                   {"S_ID", 'C', 16, 0},    {"S_INTER", 'C', 5, 0},   {"S_ANSIVER", 'C', 10, 0},
                                   {"S_GS02", 'C', 15, 0},  {"S_NM109B", 'C', 30, 0}, {nullptr, 0, 0, 0}};
      // The lookup key is type, LOB and payer joined at their full field widths. The filter keeps
      // deleted rows out of the tag.
      const TAG4INFO tags[] = {{"BY_TYLOBPY", "S_TYPE+S_LOB+S_PAYID", ".NOT.DELETED()", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
      data_ = d4create(session_, (folder_.path() + "SUBMIT").c_str(), fields, tags);
    }
    ASSERT_NE(data_, 0u);
    for (const auto& row : rows) {
      d4appendStart(data_, 0);
      // Clears the record buffer, so that fields not assigned below are blank in the new row.
      d4blank(data_);
      // Must agree with the '1' given to SubmitterTable below, as the type is the first part of
      // the key.
      f4assign(d4field(data_, "S_TYPE"), "1");
      f4assign(d4field(data_, "S_LOB"), row.lob.c_str());
      f4assign(d4field(data_, "S_PAYID"), row.payer.c_str());
      f4assign(d4field(data_, "S_INTER"), row.inter.c_str());
      f4assign(d4field(data_, "S_ID"), row.id.c_str());
      f4assign(d4field(data_, "S_ANSIVER"), row.ansiVersion.c_str());
      // The reduced table has no S_ANSIVDN, so the handle is tested before use. Only a row with
      // the ID DENTAL gets a separate dental version.
      if (const FIELD4 dental = d4field(data_, "S_ANSIVDN"); dental != 0 && row.id == "DENTAL")
        f4assign(dental, "005010D");
      if (const FIELD4 isa = d4field(data_, "S_GS02"); isa != 0) f4assign(isa, "GS02");
      ASSERT_EQ(d4append(data_), 0);
      // The mark can be set only once the row has been appended, as d4delete works on the current
      // record.
      if (row.deleted) d4delete(data_);
    }
    d4tagSelect(data_, d4tag(data_, "BY_TYLOBPY"));
    table_ = prepcore::SubmitterTable(session_, data_, '1', ProfessionalSwitchGroups());
  }

  prepcore::testing::ScratchFolder folder_;
  CODE4 session_ = 0;
  DATA4 data_ = 0;
  prepcore::SubmitterTable table_;
};

// Climbs down from the exact row to the default one: LOB with payer, LOB with the payer's first
// five characters, payer alone, its first five, LOB alone, and the row with both empty.
// MCB/123459999 thus lands on the MCB/12345 row. IDs come back trimmed, while codes keep the field
// width, as in "PAY5 ".
TEST_F(SubmitterLookups, FallbackOrder) {
  makeTable({{"", "", "DEF01", "", "DEFAULT"},
             {"MCB", "123456789", "EXACT", "", "EXACT"},
             {"MCB", "12345", "", "", "LOBP5"},
             {"", "987654321", "PAYER", "", "PAYER", true},
             {"", "987654321", "PAYR2", "", "PAYER2"},
             {"", "98765", "PAY5", "", "PAYER5"},
             {"COM", "", "LOB", "", "LOBONLY"}});
  struct Case {
    const char *lob, *payer, *id;
    bool exact;
    const char* code;
  } cases[] = {
      {"MCB", "123456789", "EXACT", true, "EXACT"},
      {"MCB", "123459999", "LOBP5", false, "DEF01"},  // LOB and first five; its S_INTER is empty
      {"MCB", "987654321", "PAYER2", false, "PAYR2"},  // the payer alone, the deleted row skipped
      {"MCB", "987659999", "PAYER5", false, "PAY5 "},
      {"COM", "55555", "LOBONLY", false, "LOB  "},
      {"WC", "55555", "DEFAULT", false, "DEF01"},
      {"", "", "DEFAULT", true, "DEF01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lob) + "/" + c.payer);
    prepcore::TSubmitterInfoRecord info;
    table_.ReadSubmitterAnsiInfo(info, c.lob, c.payer, false);
    EXPECT_TRUE(info.Found);
    EXPECT_EQ(info.SubmitterId, c.id);
    EXPECT_EQ(info.ExactMatch, c.exact);
    EXPECT_EQ(table_.LookupSubmitterCodeWithFallback(c.lob, c.payer, "DEF01"), c.code);
  }
  // A five-character payer is its own first five, so the shortened keys repeat the full ones and
  // three are left.
  EXPECT_EQ(prepcore::SubmitterFallbackKeys("MCB", "12345").size(), 3u);
}

TEST_F(SubmitterLookups, VersionsDentalAndDatedRules) {
  makeTable({{"", "", "", "004010A1", "DEFAULT"}, {"MCB", "", "", "005010A1", "DENTAL"}, {"COM", "", "", "", "NOVER"}});
  // One record serves all the reads, so COM's empty version also shows that a read clears what the
  // MCB read left behind.
  prepcore::TSubmitterInfoRecord info;
  table_.ReadSubmitterAnsiInfo(info, "MCB", "P1", true);
  EXPECT_EQ(info.AnsiVersion, "005010D");
  EXPECT_EQ(info.AnsiVersionOrdinal, 2);
  table_.ReadSubmitterAnsiInfo(info, "MCB", "P1", false);
  EXPECT_EQ(info.AnsiVersion, "005010A1");
  table_.ReadSubmitterAnsiInfo(info, "COM", "P1", true);
  EXPECT_EQ(info.AnsiVersion, "");
  EXPECT_EQ(info.AnsiVersionOrdinal, 0);
  // The COM row matches but has no version. The result is the caller's DEFV, not the 004010A1 of
  // the default row.
  EXPECT_EQ(table_.LookupAnsiVersionWithFallback("COM", "P1", false, "DEFV"), "DEFV");
  EXPECT_EQ(table_.LookupAnsiVersionWithFallback("MCB", "P1", true, "DEFV"), "005010D");

  common::TPrepare5010ControlList rules;
  common::TPrepare5010ControlInfo rule;
  rule.LOB = "COM";
  rule.StartDate = 40000;
  rule.AnsiVersion = "004010";
  rules.Add(rule);
  // The day 46000.25 lies after the rule's start of 40000, so the rule is in force. It supplies
  // the version COM's row lacks, 004010 coming out as 004010A1, while the submitter ID still comes
  // from the row.
  table_.SetDatedRules(&rules, 46000.25);
  table_.ReadSubmitterAnsiInfo(info, "COM", "P1", false);
  EXPECT_EQ(info.AnsiVersion, "004010A1");
  EXPECT_EQ(info.AnsiVersionOrdinal, 1);
  EXPECT_EQ(info.SubmitterId, "NOVER");
}

TEST_F(SubmitterLookups, ATableWithoutTheInterchangeGroupReadsItEmpty) {
  makeTable({{"", "", "X", "005010", "DEFAULT"}}, false);
  prepcore::TSubmitterInfoRecord info;
  table_.ReadSubmitterAnsiInfo(info, "", "", false);
  ASSERT_TRUE(info.Found);
  EXPECT_EQ(info.SubmitterId, "DEFAULT");
  EXPECT_EQ(info.AnsiVersionOrdinal, 2);
  // The column group is read as a whole or not at all, so the GS02 that makeTable stored is not
  // picked up.
  EXPECT_EQ(info.GroupSenderCode, "");  // in the table, but its group is not
  EXPECT_EQ(info.ReceiverId, "");
  EXPECT_EQ(info.Switch("S_SBRKLOB"), "");
}

// The return value tells whether the switches moved, not whether a rule was found. P2 falls under
// the same MCB rule as P1 and reports no change. COM has no rule, so going back to the defaults is
// a change, but asking for it again is not.
TEST(MandatedNpiControl, ChangedOnlyWhenTheSwitchesMove) {
  common::TMandatedNPIControlList rules;
  common::TMandatedNPIControlInfo rule;
  rule.LOB = "MCB";
  rule.StartDate = 40000;
  rule.PrimaryReportLegacyIDsWithNPI = false;  // masks legacy IDs next to an NPI
  rule.ReportAlternateIDs = true;
  rules.Add(rule);
  prepcore::MandatedNpiControl control(&rules, prepcore::DefaultNpiSwitches(false, false, false, false), 46000);
  EXPECT_TRUE(control.ApplyMandatedNpiControl("MCB", "P1"));
  EXPECT_TRUE(control.Current().MaskBillingLegacy);
  EXPECT_TRUE(control.Current().PrimaryMaskWithoutNpi);
  EXPECT_FALSE(control.ApplyMandatedNpiControl("MCB", "P2"));
  EXPECT_TRUE(control.ApplyMandatedNpiControl("COM", "P1"));
  EXPECT_FALSE(control.Current().MaskBillingLegacy);
  EXPECT_FALSE(control.ApplyMandatedNpiControl("COM", "P1"));
}

// Claim after claim the LOB and payer move back and forth: each claim takes
// the rule of its own, a rule of one payer only for that payer.
TEST(MandatedNpiControl, EachClaimTakesTheRuleOfItsLobAndPayer) {
  common::TMandatedNPIControlList rules;
  common::TMandatedNPIControlInfo lobRule;
  lobRule.LOB = "MCB";
  lobRule.StartDate = 40000;
  lobRule.ReportAlternateIDs = true;
  rules.Add(lobRule);
  common::TMandatedNPIControlInfo payerRule;
  payerRule.LOB = "COM";
  payerRule.PayerID = "P9";
  payerRule.StartDate = 40000;
  payerRule.PrimaryReportLegacyIDsWithNPI = true;
  payerRule.ReportAlternateIDs = true;
  payerRule.TreatTaxIDsAsLegacyIDs = true;
  rules.Add(payerRule);
  // These defaults mask alternate IDs, which neither rule does, so a step that falls back to them
  // can be told from one that takes a rule.
  prepcore::MandatedNpiControl control(&rules, prepcore::DefaultNpiSwitches(false, false, false, true), 46000);
  struct Step {
    const char* lob;
    const char* payer;
    bool maskBilling, maskAlternate, taxIdsLegacy;
  };
  // COM alternates between P1, which has no rule and gets the defaults, and P9, which has its own.
  // MCB with P9 must take the MCB rule, since the P9 rule belongs to COM. Its repeat checks that a
  // call without a change leaves the switches standing.
  const Step steps[] = {
      {"MCB", "P1", true, false, false}, {"COM", "P1", false, true, false}, {"COM", "P9", false, false, true},
      {"COM", "P1", false, true, false}, {"MCB", "P9", true, false, false}, {"MCB", "P9", true, false, false},
      {"COM", "P9", false, false, true},
  };
  for (const Step& step : steps) {
    control.ApplyMandatedNpiControl(step.lob, step.payer);
    EXPECT_EQ(control.Current().MaskBillingLegacy, step.maskBilling) << step.lob << " " << step.payer;
    EXPECT_EQ(control.Current().MaskAlternateIds, step.maskAlternate) << step.lob << " " << step.payer;
    EXPECT_EQ(control.Current().TaxIdsAreLegacy, step.taxIdsLegacy) << step.lob << " " << step.payer;
  }
}

}  // namespace
}  // namespace profprepare
