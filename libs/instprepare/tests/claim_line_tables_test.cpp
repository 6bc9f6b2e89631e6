// The claim data, revenue line and line extension records of a whole run
// through RWTBCPRE.so, read from the claim's own tables; the claim-level
// supplemental rows among the line-level ones reach the claim's records.
#include <gtest/gtest.h>

#include <sstream>

#include "libs/instprepare/tests/institutional_fixture.h"
#include "libs/instprepare/tests/institutional_layouts.h"

namespace instprepare::testing {
namespace {

class ClaimLineTablesRun : public InstitutionalSite {
 protected:
  // A site of one payer and one provider, writing the output format.
  void site(char format) {
    clearSubmit();
    // Only the ANSI output gets a version in its submit row; for the other format the field stays
    // empty.
    addSubmit({"", "", "", format == 'A' ? "005010X223A2" : ""});
    request_.OutputFormat = format;
    appendRow("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "MCA"}});
    appendRow("BCPROV", {{"P_RECSEQ", "1"}, {"P_PROVSEQ", "1"}, {"P_ID", "PR1"}, {"P_ID_LOB", "MCA"}});
  }
  // An outpatient claim of the site's payer and provider; its lines are the
  // caller's.
  Row outpatientClaim(const std::string& claim) {
    appendRow("BCCLAIM", {{"CLAIM", claim}, {"LOCATION", "CL"}, {"C_PROVID", "1"}, {"C_SERVFROM", "20100301"},
                          {"C_SERVTHRU", "20100301"}});
    appendRow("BCCPAYER", {{"CP_CLAIM", claim}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCA"}});
    Row row{claim, "MCA", "P1", "PR1", 1, "131"};
    // Not backed: the claim's rows are those appended here and by the test, not ones made from
    // this row.
    row.backed = false;
    return row;
  }
};

TEST_F(ClaimLineTablesRun, EveryRecordFromTheClaimsTables) {
  clearSubmit();
  addSubmit({"", "", "", "005010X223A2"});
  request_.OutputFormat = 'A';
  appendRow("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "MCA"}});
  appendRow("BCPROV", {{"P_RECSEQ", "1"}, {"P_PROVSEQ", "1"}, {"P_ID", "PR1"}, {"P_ID_LOB", "MCA"}});
  appendRow("BCCLAIM", {{"CLAIM", "1"}, {"LOCATION", "CL"}, {"C_PROVID", "1"}, {"C_COBIND", "Y"},
                        {"C_SERVFROM", "20100301"}, {"C_SERVTHRU", "20100301"}, {"C_FL31", "FLTEXT"}});
  appendRow("BCCPAYER", {{"CP_CLAIM", "1"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCA"},
                         {"CP_TRAUTH", "AUTH1"}});
  // The first tuple is spelled out so that the list's type can be deduced; the braced ones after
  // it take that type. The rows share their dates and amount, and the type decides which of them
  // reach the output.
  for (const auto& [type, seq, code] : {std::tuple{"O", "01", "11"}, {"O", "02", "04"}, {"C", "01", "02"},
                                        {"V", "01", "01"}, {"S", "01", "70"}})
    appendRow("BCCCODES", {{"CD_CLAIM", "1"}, {"CD_TYPE", type}, {"CD_SEQ", seq}, {"CD_CODE", code},
                           {"CD_DATE", "20100302"}, {"CD_DATE2", "20100303"}, {"CD_AMOUNT", "12.5"}});
  appendRow("BCLINES", {{"CLAIM", "1"}, {"LINE", "1"}, {"L_REVCD", "0300"}, {"L_UNITS", "1"}, {"L_TOTCHGS", "10"},
                        {"L_NDCODE", "00002143380"}});
  appendRow("BCRECNM", {{"NM_CLAIM", "1"}, {"NM_TYPE", "RNDL"}, {"NM_SEQB", "1"}, {"NM_LNAME", "SMITH"}});
  appendRow("BCRECID", {{"ID_CLAIM", "1"}, {"ID_TYPE", "RNDL"}, {"ID_SEQB", "1"}, {"ID_SEQC", "1"}, {"ID_ID", "RX1"},
                        {"ID_IDTP", "0B"}});
  // This row has a line-like sequence of 1 but a claim-level type, so it is expected in record 81
  // and not in a 64.
  appendRow("BCRECID", {{"ID_CLAIM", "1"}, {"ID_TYPE", "ATTC"}, {"ID_SEQB", "1"}, {"ID_SEQC", "1"}, {"ID_ID", "CL1"}});
  appendRow("BCRECID", {{"ID_CLAIM", "1"}, {"ID_TYPE", "OPRL"}, {"ID_SEQB", "3"}, {"ID_SEQC", "1"}, {"ID_ID", "L3"}});
  // 1234567890 has the form of an NPI but not its check digit, which would be 3, so the row is
  // read and then left out.
  appendRow("BCRECID", {{"ID_CLAIM", "1"}, {"ID_TYPE", "OPRL"}, {"ID_SEQB", "1"}, {"ID_SEQC", "1"},
                        {"ID_ID", "1234567890"}, {"ID_IDTP", "XX"}});
  appendRow("BCRECRN", {{"RE_CLAIM", "1"}, {"RE_TYPE", "NTL"}, {"RE_SEQB", "1"}, {"RE_SEQC", "1"},
                        {"RE_SEGID", "NTE"}, {"RE_NRTVA", "NOTE A"}, {"RE_NRTVB", "NOTE B"}});
  // A second note with the same key as the one before. The expected single record 65 with NOTE A
  // shows that the first row wins.
  appendRow("BCRECRN", {{"RE_CLAIM", "1"}, {"RE_TYPE", "NTL"}, {"RE_SEQB", "1"}, {"RE_SEQC", "1"},
                        {"RE_SEGID", "NTE"}, {"RE_NRTVA", "SAME KEY"}});
  // Claim-level rows in the same tables: the physician record's name and ID,
  // and a note whose narrative the claim's record cleans its own way.
  appendRow("BCRECNM", {{"NM_CLAIM", "1"}, {"NM_TYPE", "REFC"}, {"NM_SEQB", "0"}, {"NM_LNAME", "DOE"}});
  // The hex escape ends at the N, which is no hex digit, so the text holds one control byte
  // between the two words. Record 26 is expected without it, as CLAIMNOTE.
  appendRow("BCRECRN", {{"RE_CLAIM", "1"}, {"RE_TYPE", "NTC"}, {"RE_SEQB", "0"}, {"RE_SEQC", "1"},
                        {"RE_SEGID", "NTE"}, {"RE_NTTYP", "ADD"}, {"RE_NRTVA", "CLAIM\x01NOTE"}});
  appendRow("BCLINESC", {{"LC_CLAIM", "1"}, {"LC_LINE", "1"}, {"LC_SVDLN", "1"}, {"LC_PAYTP", "P"},
                         {"LC_REVCD", "0300"}, {"LC_PAIDAMT", "5"}});
  appendRow("BCCOB", {{"CO_CLAIM", "1"}, {"CO_TYPE", "CL"}, {"CO_LNSEQA", "1"}, {"CO_LNSEQB", "1"},
                      {"CO_LNSEQC", "1"}, {"CO_GRPCD", "CO"}, {"CO_RSNCD", "45"}, {"CO_AMOUNT", "5"}});
  Row row{"1", "MCA", "P1", "PR1", 1, "131"};
  row.backed = false;
  makeProcessRows({row});
  // On a failure the message text says what the run reported; the checks below need its output
  // file.
  ASSERT_EQ(prepare(), 0) << message_(98);

  std::string types;
  std::map<std::string, std::vector<std::string>> byType;
  for (const std::string& r : fileLines(readFile(outputPath()))) {
    const std::string type = r.substr(0, 2);
    // Two-character types compare as text in number order, so this keeps 40 to 69 in the order
    // written. The other records are left out of the sequence but still go into the map.
    if (type >= "40" && type < "70") types += (types.empty() ? "" : " ") + type;
    byType[type].push_back(r);
  }
  // The claim's only line brings the full set from 61 to 69. The second 61 starts the total line,
  // which has 63, 66 and 67 but no IDs, notes or adjudication.
  EXPECT_EQ(types, "40 41 61 63 64 65 66 67 68 69 61 63 66 67");
  // Takes the record type and the layout ID apart because they can differ: records 40 and 80 are
  // read with the layouts 4001 and 8001. A missing record makes at() throw, so the test fails
  // there and doesn't read past the end.
  const auto field = [&](const char* type, std::size_t n, const char* id, const char* name) {
    return prepcore::testing::FieldValue(LayoutOf(id, OutputKind::Ansi), byType[type].at(n), name);
  };
  EXPECT_EQ(field("40", 0, "4001", "occurrence code 2"), "04");
  EXPECT_EQ(field("40", 0, "4001", "occurrence date 2"), "20100302");
  EXPECT_EQ(field("40", 0, "4001", "span through 1"), "20100303");
  EXPECT_EQ(field("40", 0, "4001", "authorization long 1"), "AUTH1");
  EXPECT_EQ(field("41", 0, "41", "condition 1"), "02");
  // 12.5 is written with two implied decimals and zeros in front: 1250 in nine places.
  EXPECT_EQ(field("41", 0, "41", "value amount 1"), "000001250");
  EXPECT_EQ(field("41", 0, "41", "DRG or FL31"), "FLTEXT");
  EXPECT_EQ(field("61", 0, "61", "revenue code 1"), "0300");
  // Occurrence code 04 changes the qualifier only for receiver 00370 with BC.
  EXPECT_EQ(field("61", 0, "61", "procedure qualifier 1"), "HC");
  // A rendering name goes to the third name group; an operating one goes to the first, as
  // LineNamesOfEachClaimAlone shows.
  EXPECT_EQ(field("63", 0, "63", "last name 3"), "SMITH");
  EXPECT_EQ(field("63", 1, "63", "last name 3"), "");
  EXPECT_EQ(byType["64"].size(), 1u);  // the NPI fails its check digit
  EXPECT_EQ(field("64", 0, "64", "ID"), "RX1");
  EXPECT_EQ(field("64", 0, "64", "qualifier"), "0B");
  EXPECT_EQ(byType["65"].size(), 1u);
  EXPECT_EQ(field("65", 0, "65", "text 1"), "NOTE A");
  EXPECT_EQ(field("65", 0, "65", "text 2"), "NOTE B");
  EXPECT_EQ(field("66", 0, "66", "drug"), "00002143380");
  // The count is the number of adjudication rows of the line: one BCLINESC row here, and none for
  // the total line.
  EXPECT_EQ(field("67", 0, "67", "count"), "00001");
  EXPECT_EQ(field("67", 1, "67", "count"), "00000");
  EXPECT_EQ(field("68", 0, "68", "revenue code"), "0300");
  EXPECT_EQ(field("68", 0, "68", "paid"), "00000000500");
  EXPECT_EQ(field("69", 0, "69", "reason 1"), "45");

  ASSERT_EQ(byType["26"].size(), 1u);
  EXPECT_EQ(field("26", 0, "26", "note type"), "ADD");
  EXPECT_EQ(field("26", 0, "26", "text 1"), "CLAIMNOTE");
  ASSERT_EQ(byType["80"].size(), 1u);
  // The REFC row is claim-level and lands in the physician record. The line's RNDL name must not,
  // so the rendering name checked next is empty.
  EXPECT_EQ(field("80", 0, "8001", "referring last name"), "DOE");
  EXPECT_EQ(field("80", 0, "8001", "rendering last name"), "");
  std::string roles;
  // Joins the records in one string, so that an extra 81, such as one for the line's RNDL or OPRL
  // rows, would fail the comparison too.
  for (std::size_t n = 0; n < byType["81"].size(); ++n)
    roles += field("81", n, "81", "role") + "=" + field("81", n, "81", "ID") + " ";
  EXPECT_EQ(roles, "ATTC=CL1 ");
}

// Each claim's code rows are its own: a claim with fewer rows of a type, or
// none, after one with more shows nothing of the claim before.
TEST_F(ClaimLineTablesRun, CodeRowsOfEachClaimAlone) {
  site('A');
  std::vector<Row> rows;
  for (const char* claim : {"1", "2", "3"}) {
    rows.push_back(outpatientClaim(claim));
    appendRow("BCLINES", {{"CLAIM", claim}, {"LINE", "1"}, {"L_REVCD", "0300"}, {"L_UNITS", "1"},
                          {"L_TOTCHGS", "10"}});
  }
  // Claim 1 has two occurrences and a value, claim 2 one occurrence and no value, claim 3 a value
  // and no occurrence. Anything kept from the claim before would therefore show in an empty slot.
  for (const auto& [claim, type, seq, code, amount] :
       {std::tuple{"1", "O", "01", "11", "0"}, {"1", "O", "02", "04", "0"}, {"1", "V", "01", "01", "12.5"},
        {"2", "O", "01", "22", "0"}, {"3", "V", "01", "02", "3"}})
    appendRow("BCCCODES", {{"CD_CLAIM", claim}, {"CD_TYPE", type}, {"CD_SEQ", seq}, {"CD_CODE", code},
                           {"CD_DATE", "20100302"}, {"CD_AMOUNT", amount}});
  makeProcessRows(rows);
  ASSERT_EQ(prepare(), 0) << message_(98);

  std::map<std::string, std::vector<std::string>> byType;
  for (const std::string& r : fileLines(readFile(outputPath()))) byType[r.substr(0, 2)].push_back(r);
  const auto field = [&](const char* type, std::size_t n, const char* id, const char* name) {
    return prepcore::testing::FieldValue(LayoutOf(id, OutputKind::Ansi), byType[type].at(n), name);
  };
  // One record of each kind per claim, even where the claim has no rows for it; the index n below
  // stands for the claim only if this holds.
  ASSERT_EQ(byType["40"].size(), 3u);
  ASSERT_EQ(byType["41"].size(), 3u);
  // Occurrence codes 1 and 2, value code 1 and its amount for each claim. An unused value slot has
  // a blank code but an amount of zeros.
  const std::vector<std::array<std::string, 4>> expected = {
      {"11", "04", "01", "000001250"}, {"22", "", "", "000000000"}, {"", "", "02", "000000300"}};
  for (std::size_t n = 0; n < expected.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(field("40", n, "4001", "occurrence code 1"), expected[n][0]);
    EXPECT_EQ(field("40", n, "4001", "occurrence code 2"), expected[n][1]);
    EXPECT_EQ(field("41", n, "41", "value code 1"), expected[n][2]);
    EXPECT_EQ(field("41", n, "41", "value amount 1"), expected[n][3]);
  }
}

// The line provider names are each claim's own: a line without names
// after one with them, and one with names after a claim without any, show
// what their own rows hold.
TEST_F(ClaimLineTablesRun, LineNamesOfEachClaimAlone) {
  site('A');
  std::vector<Row> rows;
  for (const char* claim : {"1", "2", "3"}) {
    rows.push_back(outpatientClaim(claim));
    for (const char* line : {"1", "2"})
      appendRow("BCLINES", {{"CLAIM", claim}, {"LINE", line}, {"L_REVCD", "0300"}, {"L_UNITS", "1"},
                            {"L_TOTCHGS", "10"}});
  }
  appendRow("BCRECNM", {{"NM_CLAIM", "1"}, {"NM_TYPE", "RNDL"}, {"NM_SEQB", "1"}, {"NM_LNAME", "SMITH"}});
  // Sequence 0 makes this the claim's own name, so none of claim 2's records 63 may show it.
  appendRow("BCRECNM", {{"NM_CLAIM", "2"}, {"NM_TYPE", "REFC"}, {"NM_SEQB", "0"}, {"NM_LNAME", "CLAIMLEVEL"}});
  appendRow("BCRECNM", {{"NM_CLAIM", "3"}, {"NM_TYPE", "OPRL"}, {"NM_SEQB", "2"}, {"NM_LNAME", "JONES"}});
  makeProcessRows(rows);
  ASSERT_EQ(prepare(), 0) << message_(98);

  std::vector<std::string> names;
  for (const std::string& r : fileLines(readFile(outputPath())))
    if (r.starts_with("63")) names.push_back(r);
  // Each claim's two lines, then its total line.
  ASSERT_EQ(names.size(), 9u);
  const std::vector<std::array<std::string, 2>> expected = {
      {"", "SMITH"}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"JONES", ""}, {"", ""}};
  for (std::size_t n = 0; n < names.size(); ++n) {
    SCOPED_TRACE(n);
    const auto field = [&](const char* name) {
      return prepcore::testing::FieldValue(LayoutOf("63", OutputKind::Ansi), names[n], name);
    };
    EXPECT_EQ(field("last name 1"), expected[n][0]);
    EXPECT_EQ(field("last name 3"), expected[n][1]);
  }
}

// The identifier rows are each claim's own: claims one after another whose
// rows differ in one field, or in how many there are, each show theirs.
TEST_F(ClaimLineTablesRun, LineIdsOfEachClaimAlone) {
  site('A');
  struct Id {
    const char *claim, *seqC, *id, *qualifier, *payer;
  };
  // Claim 2 differs from 1 in the ID, 3 from 2 in the qualifier and 4 from 3 in the payer. Claim 5
  // has no payer and a second row, 6 has no rows, and 7 follows that empty claim.
  const std::vector<Id> ids = {{"1", "1", "A1", "0B", ""},  {"2", "1", "A2", "0B", ""},  {"3", "1", "A2", "1G", ""},
                               {"4", "1", "A2", "1G", "P9"}, {"5", "1", "A2", "1G", ""},  {"5", "2", "B2", "0B", ""},
                               {"7", "1", "C7", "0B", ""}};
  std::vector<Row> rows;
  for (const char* claim : {"1", "2", "3", "4", "5", "6", "7"}) {
    rows.push_back(outpatientClaim(claim));
    appendRow("BCLINES", {{"CLAIM", claim}, {"LINE", "1"}, {"L_REVCD", "0300"}, {"L_UNITS", "1"},
                          {"L_TOTCHGS", "10"}});
  }
  for (const Id& id : ids)
    appendRow("BCRECID", {{"ID_CLAIM", id.claim}, {"ID_TYPE", "OPRL"}, {"ID_SEQB", "1"}, {"ID_SEQC", id.seqC},
                          {"ID_ID", id.id}, {"ID_IDTP", id.qualifier}, {"ID_PAYID", id.payer}});
  makeProcessRows(rows);
  ASSERT_EQ(prepare(), 0) << message_(98);

  std::string written;
  for (const std::string& r : fileLines(readFile(outputPath()))) {
    // The layout is looked up only when a field is asked for. That matters because a record such
    // as 40 has no layout under its two-character type.
    const auto field = [&](const char* name) {
      return prepcore::testing::FieldValue(LayoutOf(r.substr(0, 2), OutputKind::Ansi), r, name);
    };
    // Record 20 marks the start of a claim, so the bars keep the claims apart and the double bar
    // near the end is claim 6 without IDs.
    if (r.starts_with("20")) written += "|";
    if (r.starts_with("64")) written += field("ID") + "/" + field("qualifier") + "/" + field("payer ID") + " ";
  }
  EXPECT_EQ(written, "|A1/0B/ |A2/0B/ |A2/1G/ |A2/1G/P9 |A2/1G/ B2/0B/ ||C7/0B/ ");
}

// The line records read each line's row as its claim's load read it (its
// amounts parsed, its bytes copied): claims one after another, and lines of
// one claim, whose rows differ only in one field each show their own, in
// both kinds of output.
TEST_F(ClaimLineTablesRun, LineRowsOfEachClaimAlone) {
  // The first five members are the values put into the table; the last three are the same charges
  // and units as the records show them.
  struct LineSpec {
    const char *charges, *nonCovered, *units, *hcpcs, *drug;
    const char *chargesText, *nonCoveredText, *unitsText;
  };
  // Two lines a claim; each line differs from the one before in one field.
  const std::vector<LineSpec> lines = {
      {"10", "0", "1", "A0001", "D1", "0000001000", "0000000000", "0000001"},
      {"20.5", "0", "1", "A0001", "D1", "0000002050", "0000000000", "0000001"},
      {"20.5", "3", "1", "A0001", "D1", "0000002050", "0000000300", "0000001"},
      {"20.5", "3", "4", "A0001", "D1", "0000002050", "0000000300", "0000004"},
      {"20.5", "3", "4", "B0002", "D1", "0000002050", "0000000300", "0000004"},
      {"20.5", "3", "4", "B0002", "D2", "0000002050", "0000000300", "0000004"},
      {"7", "3", "4", "B0002", "D2", "0000000700", "0000000300", "0000004"},
      {"7", "1", "4", "B0002", "D2", "0000000700", "0000000100", "0000004"},
  };
  for (const char format : {'A', 'E'}) {
    SCOPED_TRACE(format);
    // Both passes append claims 1 to 4, so the second has to start from tables without the first
    // one's rows.
    Fresh();
    site(format);
    std::vector<Row> rows;
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const std::string claim = std::to_string(n / 2 + 1);
      if (n % 2 == 0) rows.push_back(outpatientClaim(claim));
      const LineSpec& l = lines[n];
      appendRow("BCLINES", {{"CLAIM", claim}, {"LINE", std::to_string(n % 2 + 1)}, {"L_REVCD", "0300"},
                            {"L_TOTCHGS", l.charges}, {"L_NCOVCHGS", l.nonCovered}, {"L_UNITS", l.units},
                            {"L_HCPCS", l.hcpcs}, {"L_NDCODE", l.drug}});
    }
    makeProcessRows(rows);
    ASSERT_EQ(prepare(), 0) << message_(98);

    const OutputKind kind = format == 'A' ? OutputKind::Ansi : OutputKind::Nsf;
    const RecordLayout& layout = LayoutOf("61", kind);
    std::vector<std::string> written, drugs;
    for (const std::string& r : fileLines(readFile(outputPath()))) {
      // In ANSI output the total line has a record 61 of its own, which this leaves out by its
      // revenue code. In the NSF output slot 1 belongs to the claim's first line, so the record is
      // kept.
      if (r.starts_with("61") && prepcore::testing::FieldValue(layout, r, "revenue code 1") == "0300")
        written.push_back(r);
      if (r.starts_with("66")) drugs.push_back(r);
    }
    if (format == 'A') {
      ASSERT_EQ(written.size(), lines.size());
      // Each line's drug record, then the total line's.
      ASSERT_EQ(drugs.size(), lines.size() * 3 / 2);
    } else {
      // Three lines a record: the claim's two, then the total line.
      ASSERT_EQ(written.size(), lines.size() / 2);
    }
    for (std::size_t n = 0; n < lines.size(); ++n) {
      SCOPED_TRACE(n);
      // ANSI holds one line a record. The NSF record holds the claim's lines side by side, so n =
      // 5 is slot 2 of the third record.
      const std::string& record = written[format == 'A' ? n : n / 2];
      const std::string slot = format == 'A' ? " 1" : n % 2 == 0 ? " 1" : " 2";
      const auto field = [&](const std::string& name) {
        return prepcore::testing::FieldValue(layout, record, name + slot);
      };
      EXPECT_EQ(field("charges"), lines[n].chargesText);
      EXPECT_EQ(field("non-covered"), lines[n].nonCoveredText);
      EXPECT_EQ(field("units"), lines[n].unitsText);
      EXPECT_EQ(field("HCPCS"), lines[n].hcpcs);
      // Records 66 come in threes, the last being the total line's, so n = 5 is at 2 * 3 + 1 = 7.
      // The layouts have record 66 only for ANSI.
      if (format == 'A')
        EXPECT_EQ(prepcore::testing::FieldValue(LayoutOf("66", kind), drugs[n / 2 * 3 + n % 2], "drug"),
                  lines[n].drug);
    }
  }
}

// Lines numbered 1 and 3 (line 2 deleted): the file's second line is line 3,
// and its names, notes and earlier payer's adjudication are line 3's rows.
TEST_F(ClaimLineTablesRun, ALinePastAGapTakesTheRowsOfItsOwnNumber) {
  site('A');
  appendRow("BCCLAIM", {{"CLAIM", "1"}, {"LOCATION", "CL"}, {"C_PROVID", "1"}, {"C_COBIND", "Y"},
                        {"C_SERVFROM", "20100301"}, {"C_SERVTHRU", "20100301"}});
  appendRow("BCCPAYER", {{"CP_CLAIM", "1"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCA"}});
  // The line number goes into the name, the note and the paid amount, so a value in the output
  // tells which line's row it came from.
  for (const char* line : {"1", "3"}) {
    appendRow("BCLINES", {{"CLAIM", "1"}, {"LINE", line}, {"L_REVCD", "0300"}, {"L_UNITS", "1"}, {"L_TOTCHGS", "10"}});
    appendRow("BCRECNM", {{"NM_CLAIM", "1"}, {"NM_TYPE", "RNDL"}, {"NM_SEQB", line},
                          {"NM_LNAME", std::string("RENDERER ") + line}});
    appendRow("BCRECRN", {{"RE_CLAIM", "1"}, {"RE_TYPE", "NTL"}, {"RE_SEQB", line}, {"RE_SEQC", "1"},
                          {"RE_SEGID", "NTE"}, {"RE_NRTVA", std::string("NOTE ") + line}});
    appendRow("BCLINESC", {{"LC_CLAIM", "1"}, {"LC_LINE", line}, {"LC_SVDLN", "1"}, {"LC_PAYTP", "P"},
                           {"LC_REVCD", "0300"}, {"LC_PAIDAMT", line}});
  }
  Row row{"1", "MCA", "P1", "PR1", 1, "131"};
  row.backed = false;
  makeProcessRows({row});
  ASSERT_EQ(prepare(), 0) << message_(98);
  std::map<std::string, std::vector<std::string>> byType;
  for (const std::string& r : fileLines(readFile(outputPath()))) byType[r.substr(0, 2)].push_back(r);
  const auto field = [&](const char* type, std::size_t n, const char* id, const char* name) {
    return prepcore::testing::FieldValue(LayoutOf(id, OutputKind::Ansi), byType[type].at(n), name);
  };
  ASSERT_EQ(byType["63"].size(), 3u);  // the total line's too
  EXPECT_EQ(field("63", 0, "63", "last name 3"), "RENDERER 1");
  EXPECT_EQ(field("63", 1, "63", "last name 3"), "RENDERER 3");
  ASSERT_EQ(byType["65"].size(), 2u) << "the total line has no notes";
  EXPECT_EQ(field("65", 1, "65", "text 1"), "NOTE 3");
  ASSERT_EQ(byType["68"].size(), 2u);
  EXPECT_EQ(field("68", 1, "68", "paid"), "00000000300");
}

}  // namespace
}  // namespace instprepare::testing
