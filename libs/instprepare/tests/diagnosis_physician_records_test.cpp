// The diagnosis records 70 and 71 and the physician records 80 and 81.
#include <gtest/gtest.h>

#include <vector>

#include "libs/instprepare/diagnosis_records.h"
#include "libs/instprepare/physician_records.h"
#include "libs/instprepare/tests/record_harness.h"

namespace instprepare::testing {
namespace {

// The stored text holds the code padded to seven positions and the indicator in the eighth, so
// "4019" takes three blanks before "Y". The version is an ordinal: 0 and 1 stand for 4010 here and
// 4 for 5010. An empty diagnosis stays empty for a claim that is not exempt.
TEST(DiagnosisWithPoa, TheIndicatorByVersionFilterAndExemptFlag) {
  struct Case {
    const char* stored;
    bool exempt, filter;
    int version;
    const char* result;
  } cases[] = {
      {"4019   Y", false, true, 0, "4019"},      // 4010 with the filter: dropped
      {"4019   Y", true, true, 1, "4019"},
      {"4019   N", false, false, 0, "4019   N"}, // 4010 without the filter: as stored
      {"4019", true, false, 0, "4019   1"},      // no indicator, exempt: "1" added
      {"4019", false, false, 1, "4019"},
      {"4019   1", false, true, 4, "4019"},      // 5010: "1" is dropped
      {"4019   Y", false, true, 4, "4019   Y"},  // 5010 keeps the others, filter or not
      {"4019   W", true, false, 4, "4019   W"},
      {"4019", true, true, 4, "4019   1"},       // 5010, exempt, no indicator
      {"", false, false, 4, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDiagnosisWithPoa(c.stored, c.exempt, c.filter, c.version), c.result)
        << c.stored << " " << c.exempt << c.filter << c.version;
}

// A field that is present but empty differs from one the map lacks: C_ODIAG9, C_ECODE2 and the
// like are listed with empty text so that their blocks count as present. Tests change or erase
// entries of claim before calling Write, which hands the map over anew.
struct DiagnosisHarness : RecordHarness {
  FieldMap claim{{"C_PDIAG", "4019   Y"}, {"C_ODIAG1", "25000"}, {"C_ODIAG9", ""},    {"C_ODIAG18", ""},
                 {"C_ECODE", "E8889"},    {"C_ECODE2", ""},      {"C_ECODE4", ""},    {"C_RSNVST1", "V700"},
                 {"C_OPROCCD6", ""},      {"C_PPROCCD", "3722"}, {"C_PPROCDT", "20260110"},
                 {"C_OPROCCD1", "8856"},  {"C_OPROCDT1", "20260111"}, {"C_ADIAG", "7865"}, {"C_CDMETHOD", ""}};
  // Earlier records are dropped, so records[0] belongs to the latest call. Options and ini
  // switches are not set here, so a value set by a test holds for its later calls too.
  void Write(bool ansi, int version = 4) {
    Receiver("12345", ansi);
    run.m.CurrentSubmitter.AnsiVersionOrdinal = version;
    Claim(claim);
    records.clear();
    WriteDiagnosisRecords(Context());
  }
};

// The claim is written twice, first plain and then extended. The extension may only add to the
// record: its first 192 characters have to equal the plain one, which is why base is copied before
// the second Write clears the list.
TEST(DiagnosisRecords, TheBaseRecordAndTheExtensionOfAFourCharacterCodeWithIndicatorY) {
  DiagnosisHarness h;
  h.Write(false);
  ASSERT_EQ(h.Types(), "70");
  const std::string base = h.records[0];
  EXPECT_EQ(base.size(), 192u);
  EXPECT_EQ(base.substr(24, 6), "4019  ");
  EXPECT_EQ(h.Field(base, "7001", "principal procedure date"), "20260110");
  EXPECT_EQ(h.Field(base, "7001", "procedure code 1"), "8856");
  // The claim has no C_OPROCDT2, and the missing date is written as eight zeros, not as blanks.
  EXPECT_EQ(h.Field(base, "7001", "procedure date 2"), "00000000");
  EXPECT_EQ(h.Field(base, "7001", "code method"), "9");
  EXPECT_EQ(h.run.m.Claim.Groups[kCount70s], 1);

  h.Write(true);
  const std::string ext = h.records[0];
  ASSERT_EQ(ext.size(), 951u);
  EXPECT_EQ(ext.substr(0, 192), base);
  EXPECT_EQ(ext.substr(195, 8), "4019   Y");
  EXPECT_EQ(h.Field(ext, "7001", "other diagnosis POA 1"), "25000");
  EXPECT_EQ(h.Field(ext, "7001", "reason for visit 1"), "V700");
  EXPECT_EQ(h.Field(ext, "7001", "external cause POA"), "E8889");
  EXPECT_EQ(h.Field(ext, "7001", "procedure again code 1"), "8856");
  EXPECT_EQ(h.Field(ext, "7001", "procedure 6 to 24 date 19"), "00000000");
  EXPECT_EQ(h.Field(ext, "7001", "principal diagnosis version"), "");
}

// One indicator, here the "N" of the principal diagnosis, is enough to give the others "1" in a
// 4010 claim. The same harness is then written with the filter on, which takes the stored "N" away
// and adds nothing to the others.
TEST(DiagnosisRecords, A4010ClaimWithIndicatorsGivesTheOthersOne) {
  DiagnosisHarness h;
  h.claim["C_PDIAG"] = "4019   N";
  h.run.options.Set("Filter_Present_On_Admission_Indicator", false);
  h.Write(true, 1);
  EXPECT_EQ(h.Field(h.records[0], "7001", "principal diagnosis POA"), "4019   N");
  EXPECT_EQ(h.Field(h.records[0], "7001", "other diagnosis POA 1"), "25000  1");
  // Empty diagnoses are given the indicator too: the blank code and "1".
  EXPECT_EQ(h.Field(h.records[0], "7001", "other diagnosis POA 2"), "       1");
  h.run.options.Set("Filter_Present_On_Admission_Indicator", true);
  h.Write(true, 1);
  EXPECT_EQ(h.Field(h.records[0], "7001", "principal diagnosis POA"), "4019");
  EXPECT_EQ(h.Field(h.records[0], "7001", "other diagnosis POA 1"), "25000");
}

// Only the blocks the table holds are looked at for an indicator, the last
// field of each as much as the first.
TEST(DiagnosisRecords, A4010ClaimLooksForIndicatorsInThePresentBlocksOnly) {
  struct Case {
    const char* field;
    const char* absent;  // a field the table lacks, or null
    // Also the expected answer: true when the indicator put into field is found. C_RSNVST2 gives
    // false with nothing erased, since a reason for visit does not count.
    bool exempt;
  } cases[] = {{"C_ODIAG8", nullptr, true},   {"C_ODIAG24", nullptr, true},   {"C_ECODE12", nullptr, true},
               {"C_ODIAG10", "C_ODIAG9", false}, {"C_ECODE3", "C_ECODE2", false}, {"C_RSNVST2", nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    DiagnosisHarness h;
    // The harness's principal diagnosis carries "Y", which alone would decide the outcome, so it
    // is replaced by a bare code.
    h.claim["C_PDIAG"] = "4019";
    h.claim[c.field] = "V4581  N";
    // C_ODIAG10 is passed over when C_ODIAG9 is gone, and C_ECODE3 when C_ECODE2 is gone, although
    // the indicator stands in them.
    if (c.absent != nullptr) h.claim.erase(c.absent);
    h.run.options.Set("Filter_Present_On_Admission_Indicator", false);
    h.Write(true, 1);
    EXPECT_EQ(h.Field(h.records[0], "7001", "other diagnosis POA 1"), c.exempt ? "25000  1" : "25000");
    EXPECT_EQ(ClaimHasPoaIndicators(MapFieldSource({h.claim.begin(), h.claim.end()})), c.exempt);
  }
}

TEST(DiagnosisRecords, AnOlderTableKeepsTheWidthWithBlankBlocks) {
  DiagnosisHarness h;
  // These fields stand for whole blocks. Without them the blocks are written as blanks rather than
  // left out, so the fields behind them keep their positions and the record its 951 characters.
  for (const char* f : {"C_ODIAG9", "C_ODIAG18", "C_ECODE2", "C_ECODE4", "C_RSNVST1", "C_OPROCCD6"}) h.claim.erase(f);
  h.claim["C_ODIAG10"] = "9999";  // not read without C_ODIAG9
  h.Write(true);
  const std::string r = h.records[0];
  ASSERT_EQ(r.size(), 951u);
  EXPECT_EQ(r.substr(267, 72), std::string(72, ' '));
  EXPECT_EQ(r.substr(403, 24), std::string(24, ' '));
  EXPECT_EQ(r.substr(598, 285), std::string(285, ' '));
  // With the ICD-10 switch the version indicators follow.
  h.run.ini.EnableIcd10 = true;
  h.claim["C_PDIAGVS"] = "0";
  h.claim["C_OPROCCVS"] = "9 9";
  h.Write(true);
  EXPECT_EQ(h.Field(h.records[0], "7001", "principal diagnosis version"), "0");
  EXPECT_EQ(h.Field(h.records[0], "7001", "procedure versions"), "9 9");
}

TEST(DiagnosisRecords, FormLocator57GivesASecondRecordCounted) {
  DiagnosisHarness h;
  // The text has 29 characters and the field holds 27, so the last "XT" is cut.
  h.claim["C_FL57"] = "FORM LOCATOR FIFTY SEVEN TEXT";
  h.Write(false);
  ASSERT_EQ(h.Types(), "70 70");
  EXPECT_EQ(h.records[1].substr(0, 4), "7002");
  EXPECT_EQ(h.Field(h.records[1], "7002", "form locator 57"), "FORM LOCATOR FIFTY SEVEN TE");
  EXPECT_EQ(h.records[1].size(), 192u);
  EXPECT_EQ(h.run.m.Claim.Groups[kCount70s], 2);
}

TEST(DiagnosisRecords, TheHomeHealthRecord) {
  RecordHarness h;
  h.Receiver("12345", true);
  h.Claim({{"C_SOC", "20260101"}, {"C_CERTFR", "20260101"}, {"C_CERTTO", "20260301"}, {"C_SPROCCD", "8154"},
           {"C_PRGNOSIS", "3"}, {"C_MEDCOVER", "Y"}, {"C_FACILITY", "N"}, {"C_ODIAGDT4", "20251201"}});
  // No zip is given, so the field depends on the switch alone: nine zeros or blank. The records
  // are cleared in each round because the list would otherwise grow to two.
  for (const bool zeros : {true, false}) {
    h.records.clear();
    h.run.options.Set("Zero_Fill_Zip_Codes", zeros);
    WriteHomeHealthRecord(h.Context());
    ASSERT_EQ(h.records.size(), 1u);
    const std::string r = h.records[0];
    ASSERT_EQ(r.size(), 208u);
    EXPECT_EQ(h.Field(r, "7101", "constant 1"), "1");
    EXPECT_EQ(h.Field(r, "7101", "certification to"), "20260301");
    EXPECT_EQ(h.Field(r, "7101", "diagnosis date"), "00000000");
    EXPECT_EQ(h.Field(r, "7101", "surgical procedure"), "8154");
    EXPECT_EQ(h.Field(r, "7101", "zip"), zeros ? "000000000" : "");
    EXPECT_EQ(h.Field(r, "7101", "facility"), "N");
    EXPECT_EQ(h.Field(r, "7101", "other diagnosis date 4"), "20251201");
  }
}

// The records 81 follow the key: the role in four positions, then the
// sequence zero-filled, so 2 comes before 10 and a three-letter role before
// the four-letter ones it starts.
TEST(PhysicianRecords, ProviderIdsInRoleThenSequenceOrderTheFirstOfAKeyKept) {
  ClaimProviderIdList list;
  list.Add({"OPRC", 10, "B10", "1G", ""});
  list.Add({"OPRC", 2, "B2", "1G", ""});
  list.Add({"ATTC", 1, "A1", "XX", ""});
  list.Add({"OPRC", 2, "DUPLICATE", "1G", ""});
  list.Add({"OPR", 7, "C7", "1G", ""});
  list.Add({"OPRC", 100000, "B100000", "1G", ""});
  std::string order;
  // Roles sort as ATTC, OPR, OPRC, and within OPRC the sequences 2, 10 and 100000 by value.
  // Compared as unpadded text, 10 and 100000 would come before 2.
  for (const prepcore::TRecIDInfoRecord& e : list.Entries()) order += e.Id + " ";
  EXPECT_EQ(order, "A1 C7 B2 B10 B100000 ");
}

// The role's primary legacy ID is the first of the most wanted kind: no
// qualifier, then 1G, then any legacy one, then any; others' never.
TEST(PhysicianRecords, ThePrimaryLegacyIdByKindThenOrder) {
  // Within one kind the sequence decides and not the order of adding: in the fifth case T, added
  // second with sequence 1, beats N with sequence 2. An OPRC ID without a qualifier, though of the
  // most wanted kind, does not stand in for ATTC, so the last case gives an empty string.
  struct Case {
    std::vector<prepcore::TRecIDInfoRecord> ids;
    const char* primary;
  } cases[] = {
      {{{"ATTC", 1, "N", "XX", ""}, {"ATTC", 2, "G", "1G", ""}, {"ATTC", 3, "E", "", ""}}, "E"},
      {{{"ATTC", 1, "T", "24", ""}, {"ATTC", 2, "L", "1C", ""}, {"ATTC", 3, "G", "1G", ""}}, "G"},
      {{{"ATTC", 1, "T", "24", ""}, {"ATTC", 2, "L", "1C", ""}, {"ATTC", 3, "M", "0B", ""}}, "L"},
      {{{"ATTC", 1, "N", "XX", ""}, {"ATTC", 2, "T", "EI", ""}}, "N"},
      {{{"ATTC", 2, "N", "XX", ""}, {"ATTC", 1, "T", "EI", ""}}, "T"},
      {{{"OPRC", 1, "O", "", ""}, {"ATTC", 1, "A", "XX", ""}}, "A"},
      {{{"OPRC", 1, "O", "", ""}}, ""},
  };
  for (const Case& c : cases) {
    ClaimProviderIdList list;
    for (const prepcore::TRecIDInfoRecord& e : c.ids) list.Add(e);
    EXPECT_EQ(list.FindPrimaryLegacyId("ATTC"), c.primary) << c.ids.size() << " IDs, " << c.ids[0].Id << " first";
  }
}

// A stored qualifier wins, even for 00370. Next comes the receiver code: 10101 gets none even for
// an ID of nine characters, and 00370 gets "MD" for an ID of one. For 12345 the length decides: an
// empty ID or six characters give "UP", seven or eight "SL", nine "FI".
TEST(PhysicianRecords, TheNumberQualifier) {
  struct Case {
    const char *stored, *code, *attending, *result;
  } cases[] = {{"ZZ", "00370", "123456", "ZZ"},  {"", "10101", "123456789", ""}, {"", "00370", "1", "MD"},
               {"", "12345", "123456", "UP"},   {"", "12345", "1234567", "SL"}, {"", "12345", "12345678", "SL"},
               {"", "12345", "123456789", "FI"}, {"", "12345", "", "UP"}};
  for (const Case& c : cases)
    EXPECT_EQ(PhysicianNumberQualifier(c.stored, c.code, c.attending), c.result) << c.code << " " << c.attending;
}

// The older form keeps the IDs themselves on the claim, in C_ATTEND, C_OPERPHYS and C_OTHER1.
// C_OTHER2 is present but empty, so it is a place without a physician.
FieldMap olderTable() {
  return {{"C_ATTEND", "A12345"},  {"C_ATTENDLN", "ADAMS"},  {"C_ATTENDFN", "ANN"}, {"C_ATTENDMI", "A"},
          {"C_OPERPHYS", "O1"},    {"C_OPERPLN", "OWENS"},   {"C_OTHER1", "X1"},   {"C_OTHER1LN", "XAVIER"},
          {"C_OTHER2", ""},        {"C_OTHER2LN", ""}};
}

// Unlike the diagnosis harness it does not load a claim: a test calls Claim first and may then
// call Write several times on it. IDs and names from outside the claim come from sources and
// names.
struct PhysicianHarness : RecordHarness {
  PhysicianSources sources;
  std::map<std::string, prepcore::TRecNameInfoLiteRecord> names;
  void Write(bool ansi, const std::string& code = "12345") {
    Receiver(code, ansi);
    records.clear();
    // The group counters are reset so that kCount80s tells the records of this call only.
    run.m.Claim = {};
    // The callback captures this and looks names up when the writer asks, so entries may be added
    // up to the call of Write. For a type not in the map it returns false and leaves name as it
    // was; the number passed along is ignored.
    sources.name = [this](std::string_view type, int, prepcore::TRecNameInfoLiteRecord& name) {
      const auto it = names.find(std::string(type));
      if (it == names.end()) return false;
      name = it->second;
      return true;
    };
    WritePhysicianRecord(Context(), sources);
  }
};

TEST(PhysicianRecords, AnOlderTableWithASixCharacterAttendingIdAndThe00140Shift) {
  PhysicianHarness h;
  h.Claim(olderTable());
  h.Write(false);
  ASSERT_EQ(h.Types(), "80");
  const std::string r = h.records[0];
  ASSERT_EQ(r.size(), 192u);
  EXPECT_EQ(h.Field(r, "8001", "number qualifier"), "UP");
  EXPECT_EQ(h.Field(r, "8001", "attending ID"), "A12345");
  EXPECT_EQ(h.Field(r, "8001", "operating ID"), "O1");
  EXPECT_EQ(h.Field(r, "8001", "attending name"), "ADAMS           ANN     A");
  EXPECT_EQ(h.run.m.Claim.Groups[kCount80s], 1);

  // Without ANSI output the receivers of the list move the others up.
  h.Write(false, "00140");
  // C_OTHER1 takes the operating place and the empty C_OTHER2 the place of other 1, so O1 appears
  // in neither.
  EXPECT_EQ(h.Field(h.records[0], "8001", "operating ID"), "X1");
  EXPECT_EQ(h.Field(h.records[0], "8001", "operating name"), "XAVIER");
  EXPECT_EQ(h.Field(h.records[0], "8001", "other 1 ID"), "");
  // With ANSI output they stay; the extension and records 81 follow.
  h.Write(true, "00140");
  EXPECT_EQ(h.Types(), "80 81 81 81");
  EXPECT_EQ(h.Field(h.records[0], "8001", "operating ID"), "O1");
  EXPECT_EQ(h.records[0].size(), 972u);
  EXPECT_EQ(h.Field(h.records[0], "8001", "attending last name"), "ADAMS");
  EXPECT_EQ(h.Field(h.records[0], "8001", "rendering last name"), "");
  // Nine characters: "FI".
  FieldMap nine = olderTable();
  nine["C_ATTEND"] = "123456789";
  h.Claim(nine);
  h.Write(false);
  EXPECT_EQ(h.Field(h.records[0], "8001", "number qualifier"), "FI");
}

TEST(PhysicianRecords, MedicareLobMeaWithoutAnsiGetsNoRecord) {
  PhysicianHarness h;
  h.Claim(olderTable());
  h.run.claim.Lob = "MEA";
  h.Write(false);
  EXPECT_EQ(h.Types(), "");
  EXPECT_EQ(h.run.m.Claim.Groups[kCount80s], 0);
}

TEST(PhysicianRecords, NewerTableThePrimaryLegacyIdAndTheMedicareSsn) {
  PhysicianHarness h;
  h.Claim({{"C_ATTENDLN", "ADAMS"}, {"C_ATTENDFN", "ANN"}, {"C_ATTENDSX", "JR"}});
  h.sources.recIdTableOpen = true;
  // Five entries lead to three records 81: the second ATTC 2 repeats a key and is dropped, and the
  // SSN is held back beside the NPI.
  h.sources.claimIds = {{"ATTC", 1, "1234567893", "XX", ""},
                        {"ATTC", 2, "L99887", "", ""},
                        {"ATTC", 3, "123456789", "34", "PAYX"},
                        {"ATTC", 2, "DUPLICATE", "", ""},
                        {"REFC", 1, "1234567893", "XX", ""}};
  h.names["REFC"] = {"ROSS", "RITA", "R", "MD"};
  h.Write(true);
  ASSERT_EQ(h.Types(), "80 81 81 81");
  const std::string r = h.records[0];
  EXPECT_EQ(h.Field(r, "8001", "attending ID"), "L99887");
  EXPECT_EQ(h.Field(r, "8001", "attending suffix"), "JR");
  EXPECT_EQ(h.Field(r, "8001", "referring last name"), "ROSS");
  EXPECT_EQ(h.Field(r, "8001", "referring suffix"), "MD");
  // The SSN of a Medicare claim with an NPI is not reported (the switch's default).
  const auto field = [&](std::size_t n, const char* name) { return h.Field(h.records[n], "81", name); };
  EXPECT_EQ(field(1, "ID"), "1234567893");
  EXPECT_EQ(field(1, "record number"), "00001");
  EXPECT_EQ(field(2, "ID"), "L99887");
  // Stored without a qualifier, the legacy ID is reported as "1G".
  EXPECT_EQ(field(2, "qualifier"), "1G");
  EXPECT_EQ(field(3, "role"), "REFC");
  // The number runs over the records written, across roles and past the skipped SSN; the sequence
  // stored for REFC is 1.
  EXPECT_EQ(field(3, "record number"), "00003");

  h.run.options.Set("Ignore_Medicare_Physician_SSN_with_NPI_or_EIN", false);
  h.Write(true);
  ASSERT_EQ(h.Types(), "80 81 81 81 81");
  EXPECT_EQ(field(3, "ID"), "123456789");
  EXPECT_EQ(field(3, "qualifier"), "34");
  EXPECT_EQ(field(3, "payer ID"), "PAYX");
}

TEST(PhysicianRecords, TheMandatedNpiRuleMasksTheLegacyIdOfRecords81) {
  PhysicianHarness h;
  h.Claim({});
  h.sources.recIdTableOpen = true;
  h.sources.claimIds = {{"ATTC", 1, "1234567893", "XX", ""}, {"ATTC", 2, "L99887", "", ""}};
  prepcore::NpiReportingSwitches masked;
  masked.SecondaryMaskWithNpi = true;
  // Write resets run.m.Claim but not run.m.Npi, so the rule set here is in force when the records
  // are written.
  h.run.m.Npi = prepcore::MandatedNpiControl(nullptr, masked, 0);
  h.Write(true);
  // Record 80 still prints the legacy ID; the 81 of it is masked ("1G").
  EXPECT_EQ(h.Field(h.records[0], "8001", "attending ID"), "L99887");
  ASSERT_EQ(h.Types(), "80 81");
  EXPECT_EQ(h.Field(h.records[1], "81", "ID"), "1234567893");
}

TEST(PhysicianRecords, EveryRecordAtItsLayoutLength) {
  PhysicianHarness h;
  h.Claim(olderTable());
  for (const bool ansi : {false, true}) {
    h.Write(ansi);
    for (const std::string& r : h.records) {
      // Records 80 use layout 8001 in both output kinds; Kind() then picks the plain or the
      // extended length, so it is asked after Write has set the receiver.
      const std::string id = r.substr(0, 2) == "80" ? "8001" : "81";
      EXPECT_EQ(static_cast<int>(r.size()), LayoutOf(id, h.Kind()).length) << id;
    }
  }
}

}  // namespace
}  // namespace instprepare::testing
