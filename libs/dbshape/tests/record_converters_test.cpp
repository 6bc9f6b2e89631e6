// The record converters over a few rows of tables at the structures of
// their steps, and the converter steps over whole installations.
#include <unistd.h>

#include <filesystem>
#include <map>

#include "libs/dbshape/converter_frame.h"
#include "libs/dbshape/engine_context.h"
#include "libs/dbshape/file_sets.h"
#include "libs/dbshape/record_converters.h"
#include "libs/dbshape/tests/dbshape_fixture.h"
#include "outside/kestrup/structure_history.h"
#include "platform/testing/planted_files.h"
#include "platform/testing/test_paths.h"

namespace fs = std::filesystem;

namespace dbshape::testing {
namespace {

using Values = std::map<std::string, std::string>;

// Fixture for converter tests: a test builds tables at one step with tables(), plants rows with
// add(), runs a converter on the shared c4, and compares rows() with the text it expects. The
// helpers open tables in an engine context of their own that ends with the call, apart from the
// one the converters use.
class Converters : public Installation {
 protected:
  // The base SetUp comes first, since both folders are built from root. A fatal failure in here
  // keeps the test body from running.
  void SetUp() override {
    Installation::SetUp();
    std::string error;
    ASSERT_TRUE(kestrup::ReadStructureHistory(kestr::testing::kStructureHistory, history, error)) << error;
    stru = readFile(kestr::testing::kInstallStru);
    oldDir = root + "old/";
    newDir = root + "new/";
  }

  // Tables as a step finds them (old) and leaves them (new).
  void tables(int step, const std::vector<std::string>& oldTables, const std::vector<std::string>& newTables) {
    std::string error;
    // With an empty list nothing is created in the old folder, for converters that work on the new
    // table alone.
    if (!oldTables.empty()) {
      ASSERT_TRUE(kestrup::CreateTablesOf(oldDir, kestrup::StructureAt(stru, history, step, false), oldTables, error))
          << error;
    }
    ASSERT_TRUE(kestrup::CreateTablesOf(newDir, kestrup::StructureAt(stru, history, step, true), newTables, error))
        << error;
  }

  // Appends one row and leaves the fields not named blank. A value is given as text whatever the
  // field's type is, and a name the table lacks stops the helper, so a misspelt field cannot pass
  // as an empty one.
  void add(const std::string& folder, const std::string& table, const Values& values, bool deleted = false) {
    EngineContext c4;
    OpenTable t(c4, TableFile(folder, table, ".dbf"), TableFile(folder, table, ".mdx"));
    ASSERT_NE(t.data(), 0u) << table;
    ASSERT_EQ(d4appendBlank(t.data()), 0);
    for (const auto& [name, value] : values) {
      const FIELD4 f = d4field(t.data(), name.c_str());
      ASSERT_NE(f, 0u) << table << "." << name;
      // The field's type picks the call: memo text goes through the memo functions, and numbers go
      // through a double. std::stod throws on empty text, so a numeric field that should stay
      // blank has to be left out of the values.
      if (f4type(f) == 'M')
        f4memoAssign(f, value.c_str());
      else if (f4type(f) == 'N' || f4type(f) == 'F')
        f4assignDouble(f, std::stod(value));
      else
        f4assign(f, value.c_str());
    }
    ASSERT_EQ(d4writeLow(t.data(), d4recNoLow(t.data()), 0, 1), 0);
    // The mark is set after the row is written, so a deleted row still takes up a record with its
    // values in it.
    if (deleted) d4delete(t.data());
  }

  // The live rows of a table, each as the trimmed values of the fields named.
  std::vector<std::string> rows(const std::string& folder, const std::string& table,
                                const std::vector<std::string>& fields) {
    EngineContext c4;
    OpenTable t(c4, TableFile(folder, table, ".dbf"));
    std::vector<std::string> out;
    // A table that cannot be opened gives a row of its own, so it cannot be mistaken for an empty
    // table where no rows are expected.
    if (!t.data()) return {"<cannot open>"};
    // Rows come back in the order they were added, and the expected lists rely on it: a row that a
    // second run appends stands last, whatever its claim.
    for (int rc = d4top(t.data()); rc == 0; rc = d4skip(t.data(), 1)) {
      if (d4deleted(t.data()) > 0) continue;
      std::string row;
      for (const std::string& name : fields) {
        const FIELD4 f = d4field(t.data(), name.c_str());
        // A field the table lacks shows as "?" rather than as an empty value. A memo is read by
        // pointer and length, while other types come padded to the width of the field.
        std::string v = !f ? "?" : f4type(f) == 'M' ? std::string(f4memoStr(f), f4memoLen(f)) : f4str(f);
        // Numbers are padded in front, which the loop below does not remove, so they are trimmed
        // here first.
        if (f && (f4type(f) == 'N' || f4type(f) == 'F')) v = TrimmedText(v);
        while (!v.empty() && v.back() == ' ') v.pop_back();
        // The bar is put in only once the row has text, so empty values at the front leave no
        // trace: "", "A" would read "A". Calls that name several fields therefore start with one
        // that is filled.
        row += (row.empty() ? "" : "|") + v;
      }
      out.push_back(row);
    }
    return out;
  }

  EngineContext c4;
  std::vector<kestrup::HistoryStep> history;
  std::string stru, oldDir, newDir;
};

// The columns of an expected identifier row, in order: "1|ATTC|0|2|A1|1G" has ID_SEQB 0, ID_SEQC
// 2, ID_ID A1 and ID_IDTP 1G.
const std::vector<std::string> kId{"ID_CLAIM", "ID_TYPE", "ID_SEQB", "ID_SEQC", "ID_ID", "ID_IDTP"};

// The structure history lies in the shared install folder: a link, a FIFO
// or a device planted at its name is refused at once, never read from.
TEST(StructureHistoryRead, APlantAtItsNameIsRefusedAndNeverWaitedOn) {
  // The process id keeps test programs running at the same time out of each other's folder.
  const std::string root = fs::temp_directory_path().string() + "/history_plants_" + std::to_string(::getpid()) + "/";
  fs::create_directories(root + "install");
  const platform::testing::Outside outside(root + "outside/");
  const std::string path = root + "install/structure_history.txt";
  for (const auto plant : platform::testing::kAllPlants) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    platform::testing::PlantAt(path, plant, outside);
    const auto ended = platform::testing::RunWithDeadline([&] {
      std::vector<kestrup::HistoryStep> history;
      std::string error;
      const bool read = kestrup::ReadStructureHistory(path, history, error);
      // Both must hold: the read reports failure, and the message says that the file cannot be
      // read. Failure for another reason gives 1.
      return !read && error.find("cannot be read") != std::string::npos ? 0 : 1;
    });
    // Fatal, because the next line takes the value out of the optional.
    ASSERT_TRUE(ended.has_value()) << "the read did not end";
    EXPECT_EQ(*ended, 0);
    EXPECT_TRUE(outside.Unchanged());
    // The name is cleared for the next kind of plant.
    fs::remove(path);
  }
  fs::remove_all(root);
}

TEST(UpinFormat, TakesOneToThreeLettersAndDigitsToSix) {
  // The accepted texts are six characters long: one to three capital letters, then digits. The
  // refused ones each break one part: four letters, no letter, a small letter, five characters,
  // seven characters, and a letter among the digits.
  for (const auto& [text, expected] : std::vector<std::pair<std::string, bool>>{
           {"A12345", true}, {"AB1234", true}, {"ABC123", true}, {"ABCD12", false}, {"123456", false},
           {"a12345", false}, {"A1234", false}, {"A123456", false}, {"AB12C4", false}})
    EXPECT_EQ(IsUpinFormat(text), expected) << text;
}

TEST_F(Converters, InstitutionalPhysiciansMoveIntoIdentifierRowsAndSlots) {
  tables(107, {"BCCLAIM"}, {"BCCLAIM", "BCRECID"});
  // Attending with a tax identifier; operating empty and both others there;
  // all three there.
  add(oldDir, "bcclaim", {{"CLAIM", "1"}, {"C_ATTENDID", "111"}, {"C_ATTENDTP", "S"}, {"C_ATTEND", "A1"}, {"C_ATTENDQ", "1G"}});
  // With the operating slot empty, the others move up one: O1 becomes the OPRC row and O2 the OTHC
  // row, and the names follow, ONE to C_OPERPLN and TWO with first name T to the first other slot.
  add(oldDir, "bcclaim", {{"CLAIM", "2"}, {"C_ATTEND", "A2"}, {"C_ATTENDQ", "1G"}, {"C_OTHER1LN", "ONE"}, {"C_OTHER1", "O1"},
                          {"C_OTHER2LN", "TWO"}, {"C_OTHER2", "O2"}, {"C_OTHER2FN", "T"}});
  // With the operating slot taken nothing moves up: P3 gives OPRC, O1 gives OTHC, and O2 gets no
  // identifier row.
  add(oldDir, "bcclaim", {{"CLAIM", "3"}, {"C_OPERPLN", "OP"}, {"C_OPERPHYS", "P3"}, {"C_OTHER1LN", "ONE"},
                          {"C_OTHER1", "O1"}, {"C_OTHER2LN", "TWO"}, {"C_OTHER2", "O2"}});
  // A deleted row must not be converted, so GONE appears in no expected row.
  add(oldDir, "bcclaim", {{"CLAIM", "4"}, {"C_ATTEND", "GONE"}}, true);
  for (const char* claim : {"1", "2", "3"}) add(newDir, "bcclaim", {{"CLAIM", claim}, {"C_OPERPLN", claim[0] == '3' ? "OP" : ""}, {"C_OTHER1LN", claim[0] == '1' ? "" : "ONE"}});
  // This row already has the key of claim 1's first attending row. The result holds 111 in its
  // place and EARLIER nowhere, so the converter takes over a row with the same key instead of
  // adding a second one.
  add(newDir, "bcrecid", {{"ID_CLAIM", "1"}, {"ID_TYPE", "ATTC"}, {"ID_SEQC", "1"}, {"ID_ID", "EARLIER"}});
  // Claim 1 has two attending rows: the tax identifier at sequence 1, its type S turned into 34,
  // then A1 at sequence 2 with its qualifier unchanged.
  const std::vector<std::string> expected{
      "1|ATTC|0|1|111|34", "1|ATTC|0|2|A1|1G", "2|ATTC|0|1|A2|1G", "2|OPRC|0|1|O1|", "2|OTHC|0|1|O2|",
      "3|OPRC|0|1|P3|", "3|OTHC|0|1|O1|"};
  // The second run must change nothing, so converting again neither doubles rows nor moves the
  // physicians up another slot.
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(ConvertInstClaimPhysicians(c4, oldDir, newDir));
    EXPECT_EQ(rows(newDir, "bcrecid", kId), expected) << "run " << run;
  }
  EXPECT_EQ(rows(newDir, "bcclaim", {"CLAIM", "C_OPERPLN", "C_OTHER1LN", "C_OTHER1FN"}),
            (std::vector<std::string>{"1|||", "2|ONE|TWO|T", "3|OP|ONE|"}));
}

TEST_F(Converters, LineProvidersTakeUpinQualifiersAndTranslatedTypes) {
  tables(117, {"BSLINESA"}, {"BSRECID"});
  // Each provider takes up to two rows, numbered by ID_SEQC, with the line number in ID_SEQB.
  // AB1234 and ABC123 have the UPIN form and get 1G; ABC1234 and X1 do not and stay without a
  // type. A12345 has the form too, but the referring number gets no type. Facility type E becomes
  // 24, while the unknown XX is kept.
  add(oldDir, "bslinesa", {{"CLAIM", "5"}, {"LINE", "1"}, {"LA_SUPR", "AB1234"}, {"LA_SUPRUPN", "ABC123"},
                           {"LA_ORDR", "ABC1234"}, {"LA_ORDRUPN", "X1"}, {"LA_REFR", "A12345"},
                           {"LA_FACID", "F1"}, {"LA_FACIDTP", "E"}, {"LA_FACTXID", "F2"}, {"LA_FACTXTP", "XX"}});
  ASSERT_TRUE(ConvertProfLineProviders(c4, oldDir, newDir));
  EXPECT_EQ(rows(newDir, "bsrecid", kId),
            (std::vector<std::string>{"5|SUPL|1|1|AB1234|1G", "5|SUPL|1|2|ABC123|1G", "5|ORDL|1|1|ABC1234|",
                                      "5|ORDL|1|2|X1|", "5|REFL|1|1|A12345|", "5|FACL|1|1|F1|24",
                                      "5|FACL|1|2|F2|XX"}));
}

TEST_F(Converters, DayCountsBecomeValueCodes) {
  tables(153, {"BCCLAIM"}, {"BCCCODES"});
  // Claim 7 already has a value code 80 with amount 0, so its 3 days fill that row. Claim 8 has no
  // row yet and gets code 83 at sequence 01. Claim 9 has no day counts and gets nothing.
  add(oldDir, "bcclaim", {{"CLAIM", "7"}, {"C_COVDAYS", "3"}});
  add(oldDir, "bcclaim", {{"CLAIM", "8"}, {"C_LTRDAYS", "5"}});
  add(oldDir, "bcclaim", {{"CLAIM", "9"}});
  add(newDir, "bcccodes", {{"CD_CLAIM", "7"}, {"CD_TYPE", "V"}, {"CD_SEQ", "01"}, {"CD_CODE", "80"}, {"CD_AMOUNT", "0"}});
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(ConvertInstClaimDayCounts(c4, oldDir, newDir));
    EXPECT_EQ(rows(newDir, "bcccodes", {"CD_CLAIM", "CD_TYPE", "CD_SEQ", "CD_CODE", "CD_AMOUNT"}),
              (std::vector<std::string>{"7|V|01|80|3.00", "8|V|01|83|5.00"}));
  }
}

TEST_F(Converters, MedicareProvidersWithAQualifyingNumberNeedPresentOnAdmission) {
  // No old table is made, because this converter reads and writes the new one only.
  tables(147, {}, {"BCPROV"});
  struct Case {
    const char *lob, *id, *idtp, *ansi1, *tp1;
    const char* expected;
  };
  // The first two cases differ only in the third character: 120345 qualifies, 121345 does not. A
  // blank type or 1C is accepted, XX is not, and 12034 is too short. In the fifth case P_ID fails
  // but 990123 in the first additional number qualifies. MCB gets no mark even with a good number.
  const Case cases[] = {{"MCA", "120345", "", "", "", "Y"},   {"MCA", "121345", "", "", "", ""},
                        {"MCA", "120345", "1C", "", "", "Y"}, {"MCA", "120345", "XX", "", "", ""},
                        {"MCA", "X", "", "990123", "1C", "Y"}, {"MCB", "120345", "", "", "", ""},
                        {"MCA", "12034", "", "", "", ""}};
  for (const Case& c : cases)
    add(newDir, "bcprov", {{"P_ID_LOB", c.lob}, {"P_ID", c.id}, {"P_IDTP", c.idtp}, {"P_ANSIID1", c.ansi1}, {"P_ANSITP1", c.tp1}});
  ASSERT_TRUE(ConvertInstProviderPoaRequired(c4, newDir, "bcprov"));
  // Row i belongs to case i, because rows come back in the order added and none is deleted.
  const auto result = rows(newDir, "bcprov", {"P_POAREQD"});
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(result[i], cases[i].expected) << i;
}

TEST_F(Converters, ProfessionalClaimNamesPaperworkAndProviderNumbers) {
  tables(167, {"BSCLAIM"}, {"BSRECNM", "BSRECRN", "BSRECID"});
  // A referring name without a first name gets entity code 2, as DOE does; ROE with first name RI
  // gets 1. Claim 11 alone yields a paperwork row, in which A has become B2.
  add(oldDir, "bsclaim", {{"CLAIM", "11"}, {"C_REFLNAME", "DOE"}, {"C_DOCIND", "2"}, {"C_DOCTYPE", "A"}, {"C_DOCACN", "ACN1"}});
  // The provider number of claim 12, which has no facility, goes to an MSCP row with the payer
  // sequence 2 in ID_SEQB. Claim 13 names a facility, so the same number goes to a FACC row of
  // type LU.
  add(oldDir, "bsclaim", {{"CLAIM", "12"}, {"C_DOCTYPE", "K"}, {"C_DOCACN", "ACN2"}, {"C_CPPROV", "PRV"}, {"C_PAYER_S", "02"}});
  add(oldDir, "bsclaim", {{"CLAIM", "13"}, {"C_REFLNAME", "ROE"}, {"C_REFFNAME", "RI"}, {"C_CPPROV", "PRV"}, {"C_FACNAME", "FAC"}});
  ASSERT_TRUE(ConvertProfClaimNames(c4, oldDir, newDir));
  // The second run shows which rows are matched and which are added again: names, paperwork and
  // the facility row stay single, while claim 12 gets a second MSCP row at sequence 2.
  ASSERT_TRUE(ConvertProfClaimNames(c4, oldDir, newDir));
  EXPECT_EQ(rows(newDir, "bsrecnm", {"NM_CLAIM", "NM_TYPE", "NM_QUAL", "NM_ENTCD", "NM_LNAME", "NM_FNAME"}),
            (std::vector<std::string>{"11|REFC|DN|2|DOE|", "13|REFC|DN|1|ROE|RI"}));
  EXPECT_EQ(rows(newDir, "bsrecrn", {"RE_CLAIM", "RE_TYPE", "RE_SEQC", "RE_SEGID", "RE_PWRTC", "RE_PWATC", "RE_NRTVA"}),
            (std::vector<std::string>{"11|PWC|1|PWK|B2|FX|ACN1"}));
  // The provider number row of a claim without facility is added by every run.
  EXPECT_EQ(rows(newDir, "bsrecid", kId),
            (std::vector<std::string>{"12|MSCP|2|1|PRV|1J", "13|FACC|0|1|PRV|LU", "12|MSCP|2|2|PRV|1J"}));
}

// A row the engine refuses to append is passed over and the rest converted;
// a row it cannot write fails the conversion.
TEST_F(Converters, ProfessionalClaimNamesPassOverARefusedAppendAndFailOnAFailedWrite) {
  struct Case {
    const char* table;
    const char* operation;
    bool converted;
  };
  const std::vector<Case> cases{
      {"bsrecnm", "append", true},
      {"bsrecnm", "write", false},
      {"bsrecrn", "write", false},
      {"bsrecid", "write", false},
  };
  for (const Case& c : cases) {
    const std::string at = std::string(c.table) + " " + c.operation;
    // Each case starts from empty folders, since rows left by the case before would be counted in
    // this one.
    fs::remove_all(oldDir);
    fs::remove_all(newDir);
    tables(167, {"BSCLAIM"}, {"BSRECNM", "BSRECRN", "BSRECID"});
    // One claim that has something for each of the three new tables, so the refusal is reached
    // whichever table the case names.
    add(oldDir, "bsclaim", {{"CLAIM", "11"}, {"C_REFLNAME", "DOE"}, {"C_DOCIND", "2"}, {"C_DOCTYPE", "A"},
                            {"C_DOCACN", "ACN1"}, {"C_CPPROV", "PRV"}, {"C_PAYER_S", "02"}});
    // Returning true refuses the operation. The name is compared in small letters, because the
    // case of the table's file name may differ from the one listed in the cases.
    SetConverterRefusalHook([&](const std::string& dbf, const char* operation) {
      std::string stem = fs::path(dbf).stem().string();
      for (char& ch : stem) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return stem == c.table && std::string(operation) == c.operation;
    });
    EXPECT_EQ(ConvertProfClaimNames(c4, oldDir, newDir), c.converted) << at;
    // The hook holds a reference to this round's case, so it is taken out before the round ends.
    SetConverterRefusalHook(nullptr);
    // The rows are checked only where the conversion went through; after a failed write just the
    // false result is required.
    if (c.converted) {
      EXPECT_EQ(rows(newDir, "bsrecnm", {"NM_CLAIM", "NM_TYPE", "NM_LNAME"}), std::vector<std::string>{}) << at;
      EXPECT_EQ(rows(newDir, "bsrecrn", {"RE_CLAIM", "RE_TYPE", "RE_NRTVA"}), std::vector<std::string>{"11|PWC|ACN1"})
          << at << ": the rest converted";
      EXPECT_EQ(rows(newDir, "bsrecid", {"ID_CLAIM", "ID_TYPE", "ID_ID"}), std::vector<std::string>{"11|MSCP|PRV"}) << at;
    }
  }
}

TEST_F(Converters, PayerAuthorizationsStayBesidesProviderNumberRowsAndAmountsAreAddedOnce) {
  tables(168, {"BSCPAYER"}, {"BSCPAYER", "BSCOB", "BSRECID"});
  // The claim table as the claim step backed it up.
  std::string error;
  // The claim table belongs to step 167, not 168, so it is created at the structure from before
  // that step, next to the old payer table.
  ASSERT_TRUE(kestrup::CreateTablesOf(oldDir, kestrup::StructureAt(stru, history, 167, false), {"BSCLAIM"}, error));
  add(oldDir, "bsclaim", {{"CLAIM", "21"}, {"C_REFLNAME", "DOE"}});
  // AUTH1 gets a new 9F row at sequence 2, while PRV with 1J is already there and is not repeated.
  // The allowed 100 is already present as B6, so only the paid 50 is added, as D at sequence 2.
  add(oldDir, "bscpayer", {{"CP_CLAIM", "21"}, {"CP_PAYSEQ", "01"}, {"CP_MSPTYP", "12"}, {"CP_PRIAUT", "AUTH1"},
                           {"CP_PRIAUT2", "PRV"}, {"CP_PRIATP2", "1J"}, {"CP_ALLOW", "100"}, {"CP_PAID", "50"}});
  // The deductible becomes the adjustment row CS with PR, 1 and 7.00. This payer ends with
  // CP_INSTYP 12, the value payer 01 has in CP_MSPTYP.
  add(oldDir, "bscpayer", {{"CP_CLAIM", "21"}, {"CP_PAYSEQ", "02"}, {"CP_PAYLOB", "MCB"}, {"CP_DEDUCT", "7"}});
  // The third payer's allowed amount leads to no amount row, and its CP_INSTYP stays empty.
  add(oldDir, "bscpayer", {{"CP_CLAIM", "21"}, {"CP_PAYSEQ", "03"}, {"CP_ALLOW", "9"}});
  // Only payer 01 has CP_INSTYP filled beforehand, to show that 47 is not overwritten.
  for (const char* seq : {"01", "02", "03"}) add(newDir, "bscpayer", {{"CP_CLAIM", "21"}, {"CP_PAYSEQ", seq}, {"CP_INSTYP", seq[1] == '1' ? "47" : ""}});
  // The provider number row the claim step wrote, and an allowed amount already there.
  add(newDir, "bsrecid", {{"ID_CLAIM", "21"}, {"ID_TYPE", "MSCP"}, {"ID_SEQB", "1"}, {"ID_SEQC", "1"}, {"ID_ID", "PRV"}, {"ID_IDTP", "1J"}});
  add(newDir, "bscob", {{"CO_CLAIM", "21"}, {"CO_TYPE", "MP"}, {"CO_LNSEQC", "1"}, {"CO_AMTCD", "B6"}, {"CO_AMOUNT", "100"}});
  for (int run = 0; run < 2; ++run) {
    // The last argument is the folder with the old claim table, here the same as that of the old
    // payer table.
    ASSERT_TRUE(ConvertProfPayerAdjustments(c4, oldDir, newDir, oldDir));
    EXPECT_EQ(rows(newDir, "bsrecid", kId), (std::vector<std::string>{"21|MSCP|1|1|PRV|1J", "21|MSCP|1|2|AUTH1|9F"}));
    EXPECT_EQ(rows(newDir, "bscpayer", {"CP_PAYSEQ", "CP_INSTYP"}), (std::vector<std::string>{"01|47", "02|12", "03|"}));
    EXPECT_EQ(rows(newDir, "bscob", {"CO_TYPE", "CO_LNSEQC", "CO_GRPCD", "CO_RSNCD", "CO_AMTCD", "CO_AMOUNT"}),
              (std::vector<std::string>{"MP|1|||B6|100.00", "MP|2|||D|50.00", "CS|1|PR|1||7.00"}));
  }
}

TEST_F(Converters, AttachmentNarrativesAreCleanedAndTooLongOnesListed) {
  tables(165, {"BSATTACH"}, {"BSATTACH"});
  const std::string longText(100, 'x');
  add(oldDir, "bsattach", {{"CLAIM", "31"}, {"LINE", "1"}, {"A_TRIPNAR", "first\r\nsecond"}});
  add(oldDir, "bsattach", {{"CLAIM", "31"}, {"LINE", "2"}, {"A_STRCNAR", longText}});
  for (const char* line : {"1", "2", "3"}) add(newDir, "bsattach", {{"CLAIM", "31"}, {"LINE", line}, {"A_CHIRDSC", "KEEP"}});
  ASSERT_TRUE(ConvertProfAttachmentNarratives(c4, oldDir, newDir));
  EXPECT_EQ(rows(newDir, "bsattach", {"LINE", "A_TRIPDSC", "A_STRCDSC", "A_CHIRDSC"}),
            (std::vector<std::string>{"1|first second||KEEP", "2||" + std::string(80, 'x') + "|KEEP", "3|||KEEP"}));
  EXPECT_EQ(readFile(oldDir + kCutNarrativesFile), "claim\tline\tfield\ttext\n31\t2\tA_STRCDSC\t" + longText + "\n");
}

TEST_F(Converters, LineNamesNarrativesReferencesAndAdjustments) {
  tables(169, {"BSLINESA"}, {"BSRECNM", "BSRECRN", "BSRECID", "BSCOB"});
  // "SMITH, JOHN Q" is split into last name, first name and initial and gets entity code 1; ORD
  // has no first name and gets 2. The narrative becomes "short ", 6 characters, and 100 more: the
  // first row takes 6 + 74 = 80, the second the other 26.
  add(oldDir, "bslinesa", {{"CLAIM", "41"}, {"LINE", "2"}, {"LA_PURSVNM", "SMITH, JOHN Q"}, {"LA_ORDRLN", "ORD"},
                           {"LA_NRTV", "short\r\n" + std::string(100, 'n')}, {"LA_REFNO2", "R2"}, {"LA_REFTP2", "9F"},
                           {"LA_DEDUCT", "4.5"}});
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(ConvertProfLineNames(c4, oldDir, newDir));
    EXPECT_EQ(rows(newDir, "bsrecnm", {"NM_TYPE", "NM_SEQB", "NM_QUAL", "NM_ENTCD", "NM_LNAME", "NM_FNAME", "NM_MI"}),
              (std::vector<std::string>{"PSSL|2|QB|1|SMITH|JOHN|Q", "ORDL|2|DK|2|ORD||"}));
    EXPECT_EQ(rows(newDir, "bsrecrn", {"RE_TYPE", "RE_SEQB", "RE_SEQC", "RE_SEGID", "RE_NTTYP", "RE_NRTVA"}),
              (std::vector<std::string>{"NKL|2|1|NTE|ADD|short " + std::string(74, 'n'), "NKL|2|2|NTE|ADD|" + std::string(26, 'n')}));
    EXPECT_EQ(rows(newDir, "bsrecid", kId), (std::vector<std::string>{"41|MSCL|2|1|R2|9F"}));
    EXPECT_EQ(rows(newDir, "bscob", {"CO_TYPE", "CO_LNSEQA", "CO_LNSEQB", "CO_LNSEQC", "CO_GRPCD", "CO_RSNCD", "CO_AMOUNT"}),
              (std::vector<std::string>{"CL|2|1|1|PR|1|4.50"}));
  }
}

TEST_F(Converters, PatientAreaCodesAndSubmitterVersions) {
  tables(121, {"PATIENT"}, {"PATIENT"});
  add(oldDir, "patient", {{"PT_PCN", "1234"}, {"PT_MSA", "5000"}});
  add(oldDir, "patient", {{"PT_PCN", "12"}, {"PT_MSA", "6000"}});
  // 123 lies between the two old numbers: it is a prefix of 1234, and 12 is a prefix of it. It
  // must stay blank, so only a patient number equal as a whole counts as a match.
  for (const char* pcn : {"1234", "123", "12"}) add(newDir, "patient", {{"PT_PCN", pcn}});
  ASSERT_TRUE(ConvertPatientMsaToCbsa(c4, oldDir, newDir));
  EXPECT_EQ(rows(newDir, "patient", {"PT_PCN", "PT_CBSA"}), (std::vector<std::string>{"1234|5000", "123|", "12|6000"}));
  tables(163, {}, {"SUBMIT"});
  add(newDir, "submit", {{"S_TYPE", "1"}});
  // For type 2 the old S_ANSIVDN is blanked, whereas type 1 gets the version there; the other
  // fields come out the same for both.
  add(newDir, "submit", {{"S_TYPE", "2"}, {"S_ANSIVDN", "OLD"}});
  ASSERT_TRUE(ConvertSubmitterAnsiVersions(c4, newDir));
  EXPECT_EQ(rows(newDir, "submit", {"S_ANSIVER", "S_ANSIVDN", "S_ANSIV270", "S_OUTPUT"}),
            (std::vector<std::string>{"004010A1|004010A1|004010A1|A", "004010A1||004010A1|A"}));
}

TEST_F(Converters, AConverterOverAMissingTableFailsAndLeavesNoErrorBehind) {
  // No tables were created for this test, so the converter cannot open what it needs.
  EXPECT_FALSE(ConvertProfClaimReferringFacility(c4, oldDir, newDir));
  // A negative code reads the error without setting one. It must be 0, because an error left in
  // the shared context would make later engine calls on it fail.
  EXPECT_EQ(code4errorCode(c4.handle(), -1), 0);
}

}  // namespace
}  // namespace dbshape::testing
