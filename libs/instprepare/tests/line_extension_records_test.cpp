// The line extension records 53 to 69 after a revenue line record: the
// line's provider names and IDs (with their default qualifiers and the
// legacy ID filter), notes, drug data and other-payer adjudications.
#include <gtest/gtest.h>

#include <functional>

#include "common/text_util.h"
#include "libs/instprepare/legacy_id_filter.h"
#include "libs/instprepare/line_extension_records.h"
#include "libs/instprepare/revenue_line_records.h"
#include "libs/instprepare/ub92_formatting.h"
#include "libs/instprepare/tests/line_harness.h"

namespace instprepare::testing {
namespace {

using prepcore::testing::BuildGoldenRecord;
using prepcore::testing::FirstFieldDifference;
using Fields = std::map<std::string, std::string>;
using common::Trim;

constexpr const char* kValidNpi = "1234567893";

struct ExtensionHarness : LineHarness {
  ExtensionHarness() {
    Receiver("12345", true);
    run.claim.TobUse = "OP";
    run.claim.TypeOfBill = "131";
    AddLine({{"L_REVCD", "0300"}, {"L_UNITS", "1"}, {"L_TOTCHGS", "10"}});
  }
  void Npi(bool withNpi, bool withoutNpi, bool taxIdsAreLegacy = false, std::string handling = "") {
    prepcore::NpiReportingSwitches s;
    s.SecondaryMaskWithNpi = withNpi;
    s.SecondaryMaskWithoutNpi = withoutNpi;
    s.TaxIdsAreLegacy = taxIdsAreLegacy;
    s.LegacyIdHandling = std::move(handling);
    run.m.Npi = prepcore::MandatedNpiControl(nullptr, s, 0);
  }
  void Ids(std::vector<prepcore::TRecIDInfoRecord> ids) {
    source.idsOpen = true;
    source.ids[1] = std::move(ids);
  }
  // The "qualifier ID" of every record 64, joined by blanks.
  std::string WrittenIds() {
    WriteLineProviderIdRecords(Context(), source, "61", 1);
    std::string out;
    for (const std::string& r : All("64"))
      out += (out.empty() ? "" : " ") + At(r, "64", "type") + ":" + At(r, "64", "qualifier") + ":" + At(r, "64", "ID");
    return out;
  }
};

TEST(LineExtensionRecords, DefaultQualifiersOfLineIds) {
  struct Case {
    const char* code;
    const char* lob;
    const char* payer;
    const char* qualifier;
  } cases[] = {{"00140", "MCD", "SD48MED", "1D"}, {"88856", "MCD", "OTHER", "1G"}, {"00200", "BC", "P", "0B"},
               {"00200", "MCD", "P", "1G"},       {"NCX14", "MCD", "P", "1D"},     {"00370", "BC", "P", "N5"},
               {"00370", "COM", "P", "1G"},       {"00180", "COM", "P", "G2"},     {"20180", "MCA", "P", "1G"},
               {"12345", "MCA", "P", "1G"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.lob + " " + c.payer);
    ExtensionHarness h;
    h.Receiver(c.code, true);
    h.run.claim.Lob = c.lob;
    h.run.claim.Payer = c.payer;
    h.Ids({{"RNDL", 1, "ID77", "", ""}, {"RNDL", 2, "ID78", "0B", ""}});
    EXPECT_EQ(h.WrittenIds(), std::string("RNDL:") + c.qualifier + ":ID77 RNDL:0B:ID78");
  }
}

TEST(LineExtensionRecords, LegacyIdFilterOfTheLineRoles) {
  struct Case {
    const char* name;
    std::function<void(ExtensionHarness&)> arrange;
    std::vector<prepcore::TRecIDInfoRecord> ids;
    std::string expected;
  } cases[] = {
      {"no masking: every ID", [](ExtensionHarness&) {},
       {{"RNDL", 1, kValidNpi, "XX", ""}, {"RNDL", 2, "L1", "1G", ""}, {"RNDL", 3, "L2", "1C", ""}},
       std::string("RNDL:XX:") + kValidNpi + " RNDL:1G:L1 RNDL:1C:L2"},
      {"with an NPI: 1G and the payer's qualifier go, UP and FI stay",
       [](ExtensionHarness& h) { h.Npi(true, false); },
       {{"RNDL", 1, kValidNpi, "XX", ""},
        {"RNDL", 2, "L1", "1G", ""},
        {"RNDL", 3, "L2", "1C", ""},
        {"RNDL", 4, "L3", "UP", ""},
        {"RNDL", 5, "591234567", "FI", ""},
        {"OPRL", 1, "L4", "1G", ""}},
       std::string("RNDL:XX:") + kValidNpi + " RNDL:UP:L3 RNDL:FI:591234567 OPRL:1G:L4"},
      {"a non-submission payer's qualifier stays unless all payers count",
       [](ExtensionHarness& h) {
         h.Npi(true, false);
         h.run.options.Set("Ansi_Suppress_Legacy_For_All_Claim_Payers", false);
         h.run.claim.PayerRecNo[2] = 2;
         h.run.claim.PayerLobBySeq[2] = "MCD";
       },
       {{"RNDL", 1, kValidNpi, "XX", ""}, {"RNDL", 2, "L2", "1C", ""}, {"RNDL", 3, "L5", "1D", ""}},
       std::string("RNDL:XX:") + kValidNpi + " RNDL:1D:L5"},
      {"masking without an NPI", [](ExtensionHarness& h) { h.Npi(false, true); },
       {{"REFL", 1, "L1", "1G", ""}, {"REFL", 2, "L2", "0B", ""}}, "REFL:0B:L2"},
      {"masking with an NPI leaves a role without one", [](ExtensionHarness& h) { h.Npi(true, false); },
       {{"REFL", 1, "L1", "1G", ""}}, "REFL:1G:L1"},
      {"5010 legacy qualifiers go beside an NPI",
       [](ExtensionHarness& h) {
         h.Npi(true, false);
         h.run.m.CurrentSubmitter.AnsiVersionOrdinal = 4;
       },
       {{"OOPL", 1, kValidNpi, "XX", ""}, {"OOPL", 2, "L1", "1B", ""}, {"OOPL", 3, "L2", "1E", ""}},
       std::string("OOPL:XX:") + kValidNpi + " OOPL:1E:L2"},
      {"4010 keeps them",
       [](ExtensionHarness& h) {
         h.Npi(true, false);
         h.run.m.CurrentSubmitter.AnsiVersionOrdinal = 1;
       },
       {{"OOPL", 1, kValidNpi, "XX", ""}, {"OOPL", 2, "L1", "1B", ""}},
       std::string("OOPL:XX:") + kValidNpi + " OOPL:1B:L1"},
      {"tax IDs counted as legacy go beside an NPI", [](ExtensionHarness& h) { h.Npi(true, false, true); },
       {{"OPRL", 1, kValidNpi, "XX", ""}, {"OPRL", 2, "591234567", "EI", ""}, {"OPRL", 3, "123456789", "SY", ""}},
       std::string("OPRL:XX:") + kValidNpi},
      {"tax IDs stay otherwise, hyphenated when forced",
       [](ExtensionHarness& h) {
         h.Npi(true, false);
         h.run.options.Set("Ansi_Force_Separator_Fed_Tax_EIN", true);
       },
       {{"OPRL", 1, kValidNpi, "XX", ""}, {"OPRL", 2, "591234567", "EI", ""}, {"OPRL", 3, "591234567", "FI", ""}},
       std::string("OPRL:XX:") + kValidNpi + " OPRL:EI:59-1234567 OPRL:FI:591234567"},
      {"00220 BC: 1A reads G2", [](ExtensionHarness& h) {
         h.Receiver("00220", true);
         h.run.claim.Lob = "BC";
       },
       {{"RNDL", 1, "L1", "1A", ""}, {"RNDL", 2, "L2", "1A", ""}}, "RNDL:G2:L1 RNDL:1A:L2"},
      {"AVAMN: the first of 1A to 1H reads G2", [](ExtensionHarness& h) { h.Receiver("AVAMN", true); },
       {{"RNDL", 1, "L1", "1H", ""}, {"RNDL", 2, "L2", "1C", ""}}, "RNDL:1H:L1 RNDL:G2:L2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExtensionHarness h;
    h.run.claim.SubmissionPayerRecNo = 1;
    h.run.claim.SubmissionPayerSeq = 1;
    h.run.claim.PayerRecNo[1] = 1;
    h.run.claim.PayerLobBySeq[1] = "MCA";
    h.run.m.CurrentSubmitter.AnsiVersionOrdinal = 1;
    c.arrange(h);
    h.Ids(c.ids);
    EXPECT_EQ(h.WrittenIds(), c.expected);
  }
}

TEST(LineExtensionRecords, TheClaimRolesOf00370AlsoLoseTheirN5) {
  ExtensionHarness h;
  h.Receiver("00370", true);
  h.Npi(true, false);
  prepcore::RecIdList ids{{"ATTC", 1, kValidNpi, "XX", ""}, {"ATTC", 2, "L1", "N5", ""}};
  prepcore::RecIdList lineIds{{"RNDL", 1, kValidNpi, "XX", ""}, {"RNDL", 2, "L1", "N5", ""}};
  FilterClaimLegacyIds(h.run, ids, "ATTC");
  FilterLineLegacyIds(h.run, lineIds, "RNDL");
  EXPECT_EQ(ids[1].Id, "");
  EXPECT_EQ(lineIds[1].Id, "L1");
}

TEST(LineExtensionRecords, ProviderIdRecordsCarryTheMappedPayer) {
  ExtensionHarness h;
  h.run.PayerIds.LoadText("PAYX|MAPPED9\r\n");
  h.Ids({{"RNDL", 1, "ID1", "1G", "PAYX"}, {"RNDL", 2, "ID2", "1G", "PAYY"}, {"RNDL", 3, "", "1G", "PAYZ"}});
  WriteLineProviderIdRecords(h.Context(), h.source, "50", 1);
  const auto records = h.All("54");
  ASSERT_EQ(records.size(), 2u);
  const RecordLayout& layout = LayoutOf("54", OutputKind::Ansi);
  EXPECT_EQ(FirstFieldDifference(layout,
                                 BuildGoldenRecord(layout, {{"record ID", "54"}, {"line", "001"},
                                                            {"patient control number", "PCN1"}, {"type", "RNDL"},
                                                            {"ID", "ID1"}, {"qualifier", "1G"},
                                                            {"payer ID", "MAPPED9"}}),
                                 records[0]),
            "");
  EXPECT_EQ(h.At(records[1], "54", "payer ID"), "PAYY");
}

TEST(LineExtensionRecords, NamesNotesAndDrugData) {
  ExtensionHarness h;
  h.source.namesOpen = true;
  h.source.names[{"RNDL", 1}] = {"SMITH", "ANNE", "B", "JR"};
  h.source.names[{"REFL", 2}] = {"OTHER", "", "", ""};
  WriteLineProviderNameRecord(h.Context(), h.source, "61", 1);
  const std::string names = h.Record("63");
  EXPECT_EQ(h.At(names, "63", "last name 1"), "");
  EXPECT_EQ(h.At(names, "63", "last name 3"), "SMITH");
  EXPECT_EQ(h.At(names, "63", "suffix 3"), "JR");
  EXPECT_EQ(h.At(names, "63", "last name 4"), "");
  // A line without names still has its record, blank after the head.
  h.records.clear();
  WriteLineProviderNameRecord(h.Context(), h.source, "50", 7);
  EXPECT_EQ(h.Record("53").substr(25), std::string(520, ' '));
  h.source.namesOpen = false;
  h.records.clear();
  WriteLineProviderNameRecord(h.Context(), h.source, "61", 1);
  EXPECT_EQ(h.Types(), "");

  h.source.lines[1] = MapFieldSource({{"L_NDCODE", "00002143380"}, {"L_NDCCOST", "12.345"}, {"L_NDUNITS", "3.5"},
                                      {"L_NDUNTYP", "ML"}, {"L_SCRPTNO", "RX1"}, {"L_SCRPTTYP", "XZ"},
                                      {"L_PROCDSC", "SALINE"}});
  WriteLineDrugRecord(h.Context(), h.source, 1);
  const RecordLayout& layout = LayoutOf("66", OutputKind::Ansi);
  EXPECT_EQ(FirstFieldDifference(
                layout,
                BuildGoldenRecord(layout, {{"record ID", "66"}, {"line", "001"}, {"patient control number", "PCN1"},
                                           {"drug", "00002143380"}, {"drug cost", "000012345"},
                                           {"drug units", "0000003500"}, {"drug unit type", "ML"},
                                           {"prescription", "RX1"}, {"prescription type", "XZ"},
                                           {"description", "SALINE"}}),
                h.Record("66")),
            "");
  // An older line table without drug fields, and a line number without a row.
  h.records.clear();
  h.source.lines[1] = MapFieldSource({{"L_NDCCOST", "12.345"}, {"L_SCRPTNO", "RX1"}, {"L_PROCDSC", "KEPT"}});
  WriteLineDrugRecord(h.Context(), h.source, 1);
  WriteLineDrugRecord(h.Context(), h.source, 2);
  const auto drugs = h.All("66");
  EXPECT_EQ(h.At(drugs[0], "66", "drug cost"), "000000000");
  EXPECT_EQ(h.At(drugs[0], "66", "prescription"), "");
  EXPECT_EQ(h.At(drugs[0], "66", "description"), "KEPT");
  EXPECT_EQ(h.At(drugs[1], "66", "line"), "002");
  EXPECT_EQ(h.At(drugs[1], "66", "drug units"), "0000000000");
}

TEST(LineExtensionRecords, PaperworkSentByMailIn5010) {
  struct Case {
    const char* name;
    int version;
    const char* forceList;
    const char* segment;
    const char* transmission;
    bool kept;
  } cases[] = {
      {"5010 PWK AA", 4, "", "PWK", "AA", false},
      {"5010 PWK AA of a listed payer", 4, "|MCA|PAY01|", "PWK", "AA", true},
      {"5010 PWK EL", 4, "", "PWK", "EL", true},
      {"5010 NTE AA", 4, "", "NTE", "AA", true},
      {"4010 PWK AA", 1, "", "PWK", "AA", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExtensionHarness h;
    h.run.m.CurrentSubmitter.AnsiVersionOrdinal = c.version;
    h.run.options.SetText("Ansi_Force_Line_Attachment_Control_Number_List", c.forceList);
    h.source.notesOpen = true;
    prepcore::TRecrnInfoRecord note;
    note.SegmentId = c.segment;
    note.ReportTypeCode = "OZ";
    note.TransmissionCode = c.transmission;
    note.Identification = "AC";
    note.NoteType = "ADD";
    note.NoteText = "CONTROL 123";
    note.NoteText2 = "MORE";
    h.source.notes[1] = {{"PWK00001", note}};
    WriteLineNoteRecords(h.Context(), h.source, "61", 1);
    const std::string r = h.Record("65");
    EXPECT_EQ(h.At(r, "65", "segment"), c.segment);
    EXPECT_EQ(h.At(r, "65", "report type"), "OZ");
    EXPECT_EQ(h.At(r, "65", "transmission code"), c.transmission);
    EXPECT_EQ(h.At(r, "65", "ID qualifier"), c.kept ? "AC" : "");
    EXPECT_EQ(h.At(r, "65", "text 1"), c.kept ? "CONTROL 123" : "");
    EXPECT_EQ(h.At(r, "65", "text 2"), c.kept ? "MORE" : "");
    EXPECT_EQ(h.At(r, "65", "note type"), "ADD");
  }
}

prepcore::TLineSvdInfoRecord adjudication(const char* payerType, int adjustments) {
  prepcore::TLineSvdInfoRecord a;
  a.PayerType = payerType;
  a.RevenueCode = "0300";
  a.Procedure = "80053";
  a.ProcedureQualifier = "HC";
  a.Modifier1 = "QW";
  a.PaidAmount = 45.5;
  a.PaidUnits = 1.5;
  a.LineReference = "7";
  a.PaidDate = prepcore::DateFromYmdText("20100410");
  a.ProcedureDescription = "PANEL";
  a.PatientAmountOwed = 4.5;
  for (int n = 1; n <= adjustments; ++n)
    a.Adjustments[prepcore::SequenceKey(n)] = {"CO", std::to_string(n), static_cast<double>(n), 0};
  return a;
}

TEST(LineExtensionRecords, AdjudicationsOfTheLine) {
  ExtensionHarness h;
  h.run.claim.CobIndicator = true;
  h.run.claim.PayerAnsiIdBySeq[1] = "PRIMARY";
  h.run.claim.PayerAnsiIdBySeq[2] = "SECONDARY";
  auto& list = h.run.claim.Line(1).Adjudications;
  list["0000100001"] = adjudication("P", 21);
  list["0000100002"] = adjudication("S", 0);
  list["0000100002"].PaidDate = 0;
  WriteLineExtensionRecords(h.Context(), h.source, "61", 1);
  EXPECT_EQ(h.Types(), "66 67 68 69 69 69 68");
  EXPECT_EQ(h.At(h.Record("67"), "67", "count"), "00002");
  const auto sixtyEights = h.All("68");
  const RecordLayout& layout = LayoutOf("68", OutputKind::Ansi);
  EXPECT_EQ(FirstFieldDifference(
                layout,
                BuildGoldenRecord(layout, {{"record ID", "68"}, {"line", "001"}, {"patient control number", "PCN1"},
                                           {"number", "00001"}, {"other payer", "PRIMARY"},
                                           {"revenue code", "0300"}, {"procedure", "80053"},
                                           {"procedure type", "HC"}, {"modifiers", "QW"},
                                           {"paid", "00000004550"}, {"paid units", "00000001500"},
                                           {"line reference", "7"}, {"paid date", "20100410"},
                                           {"description", "PANEL"}, {"patient owed", "00000000450"}}),
                sixtyEights[0]),
            "");
  EXPECT_EQ(h.At(sixtyEights[1], "68", "other payer"), "SECONDARY");
  EXPECT_EQ(h.At(sixtyEights[1], "68", "number"), "00002");
  EXPECT_EQ(h.At(sixtyEights[1], "68", "paid date"), "");
  const auto sixtyNines = h.All("69");
  for (std::size_t n = 0; n < sixtyNines.size(); ++n) {
    EXPECT_EQ(h.At(sixtyNines[n], "69", "adjudication"), "00001");
    EXPECT_EQ(h.At(sixtyNines[n], "69", "record number"), "0000" + std::to_string(n + 1));
  }
  EXPECT_EQ(h.At(sixtyNines[0], "69", "reason 1"), "1");
  EXPECT_EQ(h.At(sixtyNines[2], "69", "reason 1"), "21");
  EXPECT_EQ(h.At(sixtyNines[2], "69", "amount 1"), "00000002100");
  EXPECT_EQ(h.At(sixtyNines[2], "69", "group 2"), "");
  EXPECT_EQ(h.At(sixtyNines[2], "69", "amount 10"), "00000000000");
  EXPECT_EQ(h.At(sixtyNines[2], "69", "units 10"), "00000000000");
  EXPECT_EQ(h.run.m.Claim.Records, 0);
}

// The amounts and values of the drug and adjudication records carry what
// the file's number formats give them: signs by the switch, rounding, and
// the mark of a value too wide.
TEST(LineExtensionRecords, AmountsAndValuesAsTheNumberFormatsGiveThem) {
  for (const bool signed_ : {false, true}) {
    for (const double v : {-45.5, -0.01, 123.4565, -0.0, 2.0 / 3.0, 1e9}) {
      SCOPED_TRACE(std::to_string(v) + (signed_ ? " signed" : " unsigned"));
      ExtensionHarness h;
      h.run.options.Set("Sign_Ansi_Negative_Numbers", signed_);
      const auto rules = SignRulesOf(h.run.options, true);
      h.source.lines[1].Set("L_NDCODE", "00002143380");
      h.source.lines[1].Set("L_NDCCOST", std::to_string(v));
      h.source.lines[1].Set("L_NDUNITS", std::to_string(v));
      h.run.claim.CobIndicator = true;
      prepcore::TLineSvdInfoRecord a = adjudication("P", 1);
      a.PaidAmount = a.PatientAmountOwed = a.PaidUnits = v;
      a.Adjustments.begin()->second.Amount = a.Adjustments.begin()->second.Units = v;
      h.run.claim.Line(1).Adjudications["0000100001"] = a;
      WriteLineExtensionRecords(h.Context(), h.source, "61", 1);
      const double read = h.source.lines[1].Number("L_NDCCOST");
      EXPECT_EQ(h.At(h.Record("66"), "66", "drug cost"), Trim(ImpliedDecimalValue(6, 3, read).text));
      EXPECT_EQ(h.At(h.Record("66"), "66", "drug units"), Trim(ImpliedDecimalValue(7, 3, read).text));
      EXPECT_EQ(h.At(h.Record("68"), "68", "paid"), Trim(OverpunchedAmount(9, v, rules).text));
      EXPECT_EQ(h.At(h.Record("68"), "68", "paid units"), Trim(ImpliedDecimalValue(8, 3, v).text));
      EXPECT_EQ(h.At(h.Record("68"), "68", "patient owed"), Trim(OverpunchedAmount(9, v, rules).text));
      EXPECT_EQ(h.At(h.Record("69"), "69", "amount 1"), Trim(OverpunchedAmount(9, v, rules).text));
      EXPECT_EQ(h.At(h.Record("69"), "69", "units 1"), Trim(ImpliedDecimalValue(8, 3, v).text));
      // 1e9 is too wide for each of them: a record is marked at its first.
      const std::map<std::string, std::string> first{{"66", "drug cost"}, {"68", "paid"}, {"69", "amount 1"}};
      for (std::size_t n = 0; n < h.records.size(); ++n) {
        const std::string type = h.records[n].substr(0, 2);
        const auto field = first.find(type);
        const int at = field != first.end() && v == 1e9 ? h.Layout(type).Find(field->second)->position : 0;
        EXPECT_EQ(h.overflow[n], at) << type;
      }
    }
  }
}

// Every record of a line starts with its type, the line number's last three
// digits and the patient control number at 20, however many records follow.
TEST(LineExtensionRecords, EveryRecordOfALineHasItsHead) {
  struct Case {
    const char* parent;
    int line;
    std::string pcn;
    std::string types;
    std::string head;
  } cases[] = {
      {"61", 1, "PCN1", "63 66 67 68 69 68", "001PCN1                "},
      {"60", 1234, "ABCDEFGHIJKLMNOPQRSTUVWXY", "63 66 67", "234ABCDEFGHIJKLMNOPQRST"},
      {"50", 7, "", "53 57", "007                    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parent) + " " + std::to_string(c.line));
    ExtensionHarness h;
    h.run.claim.PatientControlNumber = c.pcn;
    h.run.claim.CobIndicator = true;
    h.run.claim.Line(1).Adjudications["0000100001"] = adjudication("P", 1);
    h.run.claim.Line(1).Adjudications["0000100002"] = adjudication("S", 0);
    h.source.namesOpen = true;
    h.source.names[{"RNDL", 1}] = {"SMITH", "ANNE", "B", "JR"};
    WriteLineExtensionRecords(h.Context(), h.source, c.parent, c.line);
    EXPECT_EQ(h.Types(), c.types);
    for (const std::string& r : h.records) {
      ASSERT_GE(r.size(), 25u);
      EXPECT_EQ(r.substr(0, 1), std::string(c.parent, 1));
      EXPECT_EQ(r.substr(2, 23), c.head) << r.substr(0, 2);
    }
  }
  // The records written one at a time have the same head.
  ExtensionHarness h;
  h.run.claim.PatientControlNumber = "PCN2";
  WriteLineDrugRecord(h.Context(), h.source, 12);
  WriteLineProviderNameRecord(h.Context(), h.source, "50", 3);
  h.source.namesOpen = true;
  WriteLineProviderNameRecord(h.Context(), h.source, "50", 3);
  ASSERT_EQ(h.Types(), "66 53");
  EXPECT_EQ(h.records[0].substr(0, 25), "66012PCN2                ");
  EXPECT_EQ(h.records[1].substr(0, 25), "53003PCN2                ");
}

TEST(LineExtensionRecords, TheTotalLineRecordReportsNoAdjudications) {
  ExtensionHarness h;
  h.run.claim.CobIndicator = true;
  h.run.claim.Line(1).Adjudications["0000100001"] = adjudication("P", 1);
  WriteOutpatientRecords(h.Context(), h.source);
  EXPECT_EQ(h.Types(), "61 66 67 68 69 61 66 67");
  EXPECT_EQ(h.At(h.All("67")[1], "67", "line"), "002");
  EXPECT_EQ(h.At(h.All("67")[1], "67", "count"), "00000");
  // Records 5x follow a record 50: no drug record.
  h.records.clear();
  WriteLineExtensionRecords(h.Context(), h.source, "50", 1);
  EXPECT_EQ(h.Types(), "57 58 59");
  // Without coordination of benefits nothing of the payers.
  h.records.clear();
  h.run.claim.CobIndicator = false;
  WriteLineExtensionRecords(h.Context(), h.source, "60", 1);
  EXPECT_EQ(h.Types(), "66");
  // The number after the thousandth line has no line data.
  h.records.clear();
  h.run.claim.CobIndicator = true;
  WriteLineExtensionRecords(h.Context(), h.source, "60", kMaxClaimLines + 1);
  EXPECT_EQ(h.Types(), "66 67");
}

}  // namespace
}  // namespace instprepare::testing
