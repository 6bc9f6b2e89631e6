// The claim data records 40 (with its continuation) and 41.
#include <gtest/gtest.h>

#include <functional>

#include "libs/instprepare/claim_data_records.h"
#include "libs/instprepare/tests/line_harness.h"

namespace instprepare::testing {
namespace {

using prepcore::testing::BuildGoldenRecord;
using prepcore::testing::FirstFieldDifference;
using Fields = std::map<std::string, std::string>;

// Numeric fields start as zeros and not blanks: zeros(8) for a date, zeros(9) for an amount.
std::string zeros(int n) { return std::string(static_cast<std::size_t>(n), '0'); }

// Every occurrence and span entry of a record 40 at its start value.
Fields emptyCodes(const RecordLayout& layout) {
  // Goes by the start of the field names, since rfind with position 0 matches there alone. The
  // numbered entries are thus found in either output kind, however many its layout has.
  Fields f;
  for (const auto& field : layout.fields)
    if (field.name.rfind("occurrence date", 0) == 0 || field.name.rfind("span from", 0) == 0 ||
        field.name.rfind("span through", 0) == 0)
      f[field.name] = zeros(8);
  return f;
}

// Hands over the harness's source, which the Code calls fill, so codes must be added before this
// is called.
void write(LineHarness& h) { WriteClaimDataRecords(h.Context(), h.source); }

// The smallest claim still gets both records. Dates and amounts are zero-filled, and record 41 has
// 16 value amounts in ANSI output against 12 in UB-92.
TEST(ClaimDataRecords, AClaimWithoutCodesInBothOutputKinds) {
  for (bool ansi : {false, true}) {
    SCOPED_TRACE(ansi ? "ANSI" : "UB-92");
    LineHarness h;
    h.Receiver("12345", ansi);
    write(h);
    EXPECT_EQ(h.Types(), "40 41");
    const RecordLayout& layout = h.Layout("4001");
    Fields expected = emptyCodes(layout);
    // merge adds just the names not yet present. None of these is an occurrence or span field, so
    // nothing is left behind.
    expected.merge(Fields{{"record ID", "40"}, {"sequence", "01"}, {"patient control number", "PCN1"},
                          {"type of bill", "111"}});
    EXPECT_EQ(FirstFieldDifference(layout, BuildGoldenRecord(layout, expected), h.Record("40")), "");
    const RecordLayout& layout41 = h.Layout("41");
    Fields values{{"record ID", "4101"}, {"patient control number", "PCN1"}};
    for (int n = 1; n <= (ansi ? 16 : 12); ++n) values["value amount " + std::to_string(n)] = zeros(9);
    EXPECT_EQ(FirstFieldDifference(layout41, BuildGoldenRecord(layout41, values), h.Record("41")), "");
    // Record 41 is counted in the same group as record 40, so the pair gives 2.
    EXPECT_EQ(h.run.m.Claim.Groups[kCount40s], 2);
    EXPECT_EQ(h.run.m.Claim.Records, 2);
  }
}

// In UB-92 output the first record 40 takes seven occurrence codes and two spans, and one more of
// either starts a continuation. In ANSI output the codes from 8 on and the later spans appear in
// both records.
TEST(ClaimDataRecords, OccurrenceAndSpanCollection) {
  struct Case {
    const char* name;
    const char* code;
    bool ansi;
    int occurrences, spans;
    std::string types;
    Fields first, second;  // fields of the first and the continuation record
  } cases[] = {
      {"seven codes and two spans fit", "12345", false, 7, 2, "40 41",
       {{"occurrence code 7", "07"}, {"occurrence date 7", "20100307"}, {"span code 2", "S2"},
        {"span through 2", "20100402"}},
       {}},
      {"the eighth code continues", "12345", false, 8, 0, "40 40 41",
       {{"occurrence code 7", "07"}},
       {{"occurrence code 8", "08"}, {"occurrence date 8", "20100308"},
        {"empty occurrences", "  00000000  00000000  00000000  00000000  00000000  00000000"}}},
      {"a third span continues", "12345", false, 1, 3, "40 40 41", {{"span code 2", "S2"}},
       {{"span code 3", "S3"}, {"span from 3", "20100303"}, {"span code 4", ""}, {"span from 4", zeros(8)}}},
      {"receiver 00090 drops spans 3 and 4 (and, without content, record 41)", "00090", false, 1, 4, "40",
       {{"span code 2", "S2"}},
       {}},
      {"in ANSI output 00090 keeps them", "00090", true, 1, 4, "40 40 41",
       {{"span code 3", "S3"}, {"span code 4", "S4"}},
       {{"span code 3", "S3"}, {"span code 4", "S4"}}},
      {"ANSI: both records carry codes 8 to 16", "12345", true, 17, 11, "40 40 41",
       {{"occurrence code 16", "16"}, {"span code 10", "SA"}, {"occurrence code 7", "07"}},
       {{"occurrence code 8", "08"}, {"occurrence code 16", "16"}, {"span code 10", "SA"},
        {"span through 10", "20100410"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineHarness h;
    h.Receiver(c.code, c.ansi);
    // Code n is dated with day n of March 2010, so a misplaced entry shows in its code and its
    // date alike: code 07 goes with 20100307.
    for (int n = 1; n <= c.occurrences; ++n) {
      char code[16], date[24];
      std::snprintf(code, sizeof code, "%02d", n);
      std::snprintf(date, sizeof date, "201003%02d", n % 100);
      h.Code('O', code, date);
    }
    // Gives each span a one-character number, so span 10 is "SA". The text has twelve characters,
    // which is the most spans a case may ask for.
    const char* spanCodes = "123456789ABC";
    for (int n = 1; n <= c.spans; ++n) {
      char date[24], through[24];
      std::snprintf(date, sizeof date, "201003%02d", n);
      // The end date lies in April and the start date in March, so a swap of the two would be
      // seen: span 3 runs from 20100303 to 20100403.
      std::snprintf(through, sizeof through, "201004%02d", n);
      h.Code('S', std::string("S") + spanCodes[n - 1], date, through);
    }
    write(h);
    EXPECT_EQ(h.Types(), c.types);
    const auto forties = h.All("40");
    for (const auto& [name, value] : c.first) EXPECT_EQ(h.At(forties[0], "4001", name), value) << name;
    for (const auto& [name, value] : c.second) {
      // Stops the test before the second record is read if there is none. Cases without
      // continuation fields never get here.
      ASSERT_EQ(forties.size(), 2u);
      EXPECT_EQ(h.At(forties[1], "4002", name), value) << name;
    }
    if (forties.size() == 2) {
      EXPECT_EQ(h.At(forties[1], "4002", "sequence"), "02");
      EXPECT_EQ(h.At(forties[1], "4002", "blanks 28"), "");
    }
  }
}

// Seventeen codes are given and the list ends with the sixteenth, "A6". Repeated codes are not
// merged: "A1" appears for the first and again for the eleventh code.
TEST(ClaimDataRecords, OccurrenceCodesReadJoinTheUsedCodeList) {
  LineHarness h;
  for (int n = 1; n <= 17; ++n) h.Code('O', n == 2 ? "04" : "A" + std::to_string(n % 10), "20100301");
  write(h);
  EXPECT_EQ(h.run.claim.UsedCodeList, "|A1|04|A3|A4|A5|A6|A7|A8|A9|A0|A1|A2|A3|A4|A5|A6|");
}

// Below version ordinal 2 the day code 80 is left out and the codes behind it move up, unless the
// list names the claim's LOB. Amounts are nine digits with two implied decimals, so 12.5 becomes
// 000001250.
TEST(ClaimDataRecords, DayValueCodesBelow5010) {
  struct Case {
    const char* name;
    int version;
    // Entries are pairs of LOB and payer between bars. An empty payer, as in "|MCA||", applies to
    // all payers, while "|MCA|OTHER|" does not help a claim for PAY01.
    const char* forceList;
    Fields expected;
  } cases[] = {
      {"4010: 80 is dropped and 01 moves up", 1, "", {{"value code 1", "01"}, {"value amount 1", "000001250"},
                                                      {"value code 2", "A1"}, {"value code 3", ""}}},
      {"4010 with the LOB listed for every payer", 1, "|MCA||", {{"value code 1", "80"}, {"value code 2", "01"}}},
      {"4010 with the LOB and payer listed", 0, "|MCA|PAY01|", {{"value code 1", "80"}, {"value code 2", "01"}}},
      {"4010 with another payer listed", 1, "|MCA|OTHER|", {{"value code 1", "01"}}},
      {"5010 keeps it", 2, "", {{"value code 1", "80"}, {"value amount 1", "000000300"}, {"value code 2", "01"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineHarness h;
    h.run.m.CurrentSubmitter.AnsiVersionOrdinal = c.version;
    h.run.options.SetText("Force_Value_Code_Days_On_4010_List", c.forceList);
    h.Code('V', "80", "", "", 3);
    h.Code('V', "01", "", "", 12.5);
    h.Code('V', "A1", "", "", 1);
    write(h);
    for (const auto& [name, value] : c.expected) EXPECT_EQ(h.At(h.Record("41"), "41", name), value) << name;
  }
}

// The limit of sixteen applies after the filter. The leading 81 is dropped without using a slot,
// so 16 still lands in slot 16; counted before the filter, that slot would be empty.
TEST(ClaimDataRecords, SixteenStoredValueCodesAfterTheFilteredOnes) {
  LineHarness h;
  h.Receiver("12345", true);
  h.run.m.CurrentSubmitter.AnsiVersionOrdinal = 1;
  h.Code('V', "81", "", "", 1);
  for (int n = 1; n <= 17; ++n) h.Code('V', n < 10 ? "0" + std::to_string(n) : std::to_string(n), "", "", n);
  // Condition codes repeat after ten, so the sixteenth is "C6".
  for (int n = 1; n <= 17; ++n) h.Code('C', "C" + std::to_string(n % 10));
  write(h);
  const std::string r = h.Record("41");
  EXPECT_EQ(h.At(r, "41", "value code 1"), "01");
  EXPECT_EQ(h.At(r, "41", "value code 16"), "16");
  EXPECT_EQ(h.At(r, "41", "value amount 16"), "000001600");
  EXPECT_EQ(h.At(r, "41", "condition 16"), "C6");
}

// A payer's own qualifier wins. If it is blank or its column is absent, the switch decides between
// G1 and 9F, and without an authorization the qualifier stays blank even if one is stored.
TEST(ClaimDataRecords, TreatmentAuthorizationsOfTheThreePayers) {
  struct Case {
    const char* name;
    bool g1;
    FieldMap payer2;
    const char* qualifier;
  } cases[] = {
      {"no own qualifier: G1 by default", true, {{"CP_TRAUTH", "AUTH2"}, {"CP_TRAUTP", ""}}, "G1"},
      {"no own qualifier, the switch off: 9F", false, {{"CP_TRAUTH", "AUTH2"}, {"CP_TRAUTP", ""}}, "9F"},
      {"its own", true, {{"CP_TRAUTH", "AUTH2"}, {"CP_TRAUTP", "G3"}}, "G3"},
      {"an older table without the qualifier", false, {{"CP_TRAUTH", "AUTH2"}}, "9F"},
      {"no authorization, no qualifier", true, {{"CP_TRAUTH", ""}, {"CP_TRAUTP", "G3"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineHarness h;
    h.Receiver("12345", true);
    h.run.options.Set("Ansi_Use_Prior_Auth_Qualifier_G1", c.g1);
    h.Payer(1, {{"CP_TRAUTH", "AUTH1"}, {"CP_TRAUTP", "G1"}});
    h.Payer(2, c.payer2);
    write(h);
    const std::string r = h.Record("40");
    EXPECT_EQ(h.At(r, "4001", "authorization 1"), "AUTH1");
    // at throws for an absent key, so each case must give CP_TRAUTH, if need be as an empty text.
    EXPECT_EQ(h.At(r, "4001", "authorization long 2"), c.payer2.at("CP_TRAUTH"));
    EXPECT_EQ(h.At(r, "4001", "authorization qualifier 2"), c.qualifier);
    // The third payer is never set up, so its fields must be blank and not repeat those of the
    // second.
    EXPECT_EQ(h.At(r, "4001", "authorization long 3"), "");
    EXPECT_EQ(h.At(r, "4001", "authorization qualifier 3"), "");
  }
}

// The block in record 41 holds eleven characters of FL31 text: line breaks are removed, and
// "ABCDEFGHIJKLM" is cut after K. Receiver 00180 gets the first three characters of the DRG there
// instead, so "1234" gives "123", while the separate DRG field shows all four for COM.
TEST(ClaimDataRecords, FormLocator31AndDrgBlocks) {
  struct Case {
    const char* code;
    const char* lob;
    const char* fl31;
    const char* drg;
    const char* block;  // positions 45-55 of record 41
    const char* drgText;
    const char* filler;  // positions 188-192 of record 40
  } cases[] = {
      {"12345", "MCA", "ABCDE\r\n123456", "123", "ABCDE123456", "", ""},
      {"12345", "MCA", "ABCDEFGHIJKLM", "123", "ABCDEFGHIJK", "", ""},
      {"12345", "MCA", "AB", "", "AB", "", ""},
      {"00180", "MCA", "ABCDE", "1234", "123", "", ""},
      {"00180", "COM", "", "1234", "123", "1234", ""},
      {"00190", "COM", "XY", "777", "XY", "777", ""},
      {"00190", "MCA", "XY", "777", "XY", "", ""},
      {"00090", "MCA", "", "456", "", "456", ""},
      {"00370", "BC", "QRSTU", "", "QRSTU", "", "   QR"},
      {"00370", "COM", "QRSTU", "", "QRSTU", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.lob + " " + c.fl31);
    LineHarness h;
    h.Receiver(c.code, false);
    h.run.claim.Lob = c.lob;
    h.Claim({{"C_FL31", c.fl31}, {"C_DRG", c.drg}});
    write(h);
    EXPECT_EQ(h.At(h.Record("41"), "41", "DRG or FL31"), c.block);
    EXPECT_EQ(h.At(h.Record("41"), "41", "DRG"), c.drgText);
    // Offset 187 is position 188, and the rest of the record must be five characters. For 00370
    // with LOB BC the first two characters of FL31 go to the end of it, elsewhere it is blank.
    EXPECT_EQ(h.Record("40").substr(187), std::string(c.filler) + std::string(5 - std::string(c.filler).size(), ' '));
  }
}

// What counts as content depends on the receiver. With LOB MCA, 00180 accepts a DRG but not FL31
// text, and 00400 the reverse. In ANSI output the record is written even without content.
TEST(ClaimDataRecords, Record41OfTheListedReceiversNeedsContent) {
  struct Case {
    const char* name;
    const char* code;
    const char* lob;
    bool ansi;
    std::function<void(LineHarness&)> give;
    bool written;
  } cases[] = {
      {"another receiver always", "12345", "MCA", false, {}, true},
      {"list A without content", "00010", "MCA", false, {}, false},
      {"list A in ANSI output", "00010", "MCA", true, {}, true},
      {"list A with a condition code", "10101", "MCA", false, [](LineHarness& h) { h.Code('C', "01"); }, true},
      {"list A with a value code", "00430", "MCA", false, [](LineHarness& h) { h.Code('V', "01", "", "", 1); }, true},
      {"list A with a DRG", "00140", "MCA", false, [](LineHarness& h) { h.Claim({{"C_DRG", "12"}}); }, true},
      {"list A with FL31 text", "00121", "MCA", false, [](LineHarness& h) { h.Claim({{"C_FL31", "X"}}); }, true},
      {"00180 with a DRG", "00180", "MCA", false, [](LineHarness& h) { h.Claim({{"C_DRG", "12"}}); }, true},
      {"00180 with FL31 text only", "00180", "MCA", false, [](LineHarness& h) { h.Claim({{"C_FL31", "X"}}); },
       false},
      {"00400 with FL31 text", "00400", "MCA", false, [](LineHarness& h) { h.Claim({{"C_FL31", "X"}}); }, true},
      {"00400 with a DRG only", "00400", "MCA", false, [](LineHarness& h) { h.Claim({{"C_DRG", "12"}}); }, false},
      {"00190 without content", "00190", "COM", false, {}, false},
      {"00190 COM with a DRG", "00190", "COM", false, [](LineHarness& h) { h.Claim({{"C_DRG", "12"}}); }, true},
      {"an 80 dropped below 5010 is no content", "THIN1", "MCA", false,
       [](LineHarness& h) {
         // The filter for day codes runs before the test for content, so a claim whose one value
         // code is an 80 counts as empty.
         h.run.m.CurrentSubmitter.AnsiVersionOrdinal = 1;
         h.Code('V', "80", "", "", 2);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineHarness h;
    h.Receiver(c.code, c.ansi);
    h.run.claim.Lob = c.lob;
    // Cases without content have an empty function, and calling one would throw.
    if (c.give) c.give(h);
    write(h);
    EXPECT_EQ(h.Record("41").empty(), !c.written);
    // A suppressed record 41 must not be counted either, which leaves just the record 40.
    EXPECT_EQ(h.run.m.Claim.Groups[kCount40s], c.written ? 2 : 1);
  }
}

// Nine digits with two implied decimals hold at most 9999999.99. The amount 12345678.9 would need
// ten digits and is reported through the overflow list, while 1234567.89 gives exactly nine and
// passes.
TEST(ClaimDataRecords, AValueAmountTooWideRefusesTheClaim) {
  LineHarness h;
  h.Code('V', "01", "", "", 12345678.9);
  write(h);
  EXPECT_EQ(h.overflow.back(), 58);
  // Both lists are emptied so that the second result cannot be read from the first write.
  h.records.clear();
  h.overflow.clear();
  // Replaces the value codes as a whole, since the wide amount must be gone before the second
  // write.
  h.source.codes['V'] = {{"01", "", "", 1234567.89}};
  write(h);
  EXPECT_EQ(h.overflow.back(), 0);
}

}  // namespace
}  // namespace instprepare::testing
