// The party lookups over small tables built from the installed dictionary.
#include "reference/parties/lookups/party_lookups.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dbaccess/cb_errors.h"
#include "platform/delphi/date_time.h"
#include "reference/parties/lookups/party_fill.h"
#include "reference/tests/reference_fixture.h"

namespace reference::parties {
namespace {

// SetUp runs before each test, so a test begins with the five tables newly created and adds just
// the rows its cases need. The expectations count on that: a leftover row with the same ID would
// turn a single match into an ambiguous one.
class PartyLookups : public testing::ReferenceDatabase {
 protected:
  void SetUp() override {
    testing::ReferenceDatabase::SetUp();
    // RetrievePayer checks a row's LOB against these lists, so the payer cases depend on them: GAP
    // must be on the professional list only, and XYZ and ZZZ on neither.
    WriteLobLists();
    CreateTables({"Patients", "Payers", "Institutional Providers", "Professional Providers", "Physicians"});
  }
};

// result and found are separate columns because an ambiguous payer returns True with Found False,
// while an unknown one returns False.
struct PayerCase {
  const char* id;
  const char* lob;
  bool institutional, professional;
  bool result, found;
  const char* foundLob;    // when found
  const char* foundUsage;  // when found
};

// Each case varies the LOB and the two claim kinds over the same rows. Rows of the wrong LOB or
// usage must drop out before the matches are counted, since the count decides between found,
// ambiguous and not on file.
TEST_F(PartyLookups, RetrievePayerKeepsToTheAllowedListsAndTheUsageLetters) {
  const char* rows[][3] = {
      {"11111", "MCA", "U"}, {"11111", "MCB", "H"},                         // one ID, one LOB per claim kind
      {"22222", "GAP", ""},                                               // the professional pseudo LOB
      {"33333", "COM", "U"}, {"33333", "COM", "H"},                         // "U" and "H" rows of one LOB
      {"44444", "MCA", "B"}, {"55555", "XYZ", ""},                          // usage B; a LOB on no list
      {"66666", "MCA", ""}, {"66666", "ZZZ", ""},                           // the second LOB outside the lists
      {"77777", "MCA", ""}, {"77777", "BCA", ""},                           // two allowed LOBs
  };
  // The description is built from the ID, so the check on Description below shows that the other
  // fields come from a row of the payer asked for.
  for (const auto& r : rows) AddRow("PAYER", {{"PAYID", r[0]}, {"PAYLOB", r[1]}, {"PAYUSAGE", r[2]},
                                              {"PAYFULDESC", std::string("PAYER ") + r[0]}});
  // For 11111 without a LOB, both kinds together leave two rows and the answer is ambiguous;
  // institutional alone drops the "H" row and finds MCA. 66666 is found because its ZZZ row is
  // dropped before counting, whereas 77777 keeps two allowed rows until the caller names BCA. With
  // neither kind set, even the usage "B" row of 44444 gives False.
  const PayerCase cases[] = {
      {"11111", "", true, true, true, false, "", ""},
      {"11111", "", true, false, true, true, "MCA", "U"},
      {"11111", "", false, true, true, true, "MCB", "H"},
      {"11111", "MCB", true, false, false, false, "", ""},
      {"22222", "", false, true, true, true, "GAP", ""},
      {"22222", "", true, false, false, false, "", ""},
      {"33333", "COM", true, false, true, true, "COM", "U"},
      {"33333", "COM", false, true, true, true, "COM", "H"},
      {"33333", "COM", true, true, true, false, "", ""},
      {"44444", "", true, true, true, true, "MCA", "B"},
      {"44444", "MCA", false, false, false, false, "", ""},
      {"55555", "", true, true, false, false, "", ""},
      {"66666", "", true, true, true, true, "MCA", ""},
      {"77777", "", true, false, true, false, "", ""},
      {"77777", "BCA", true, false, true, true, "BCA", ""},
      {"99999", "", true, true, false, false, "", ""},
  };
  for (const PayerCase& k : cases) {
    SCOPED_TRACE(std::string(k.id) + "/" + k.lob + " " + std::to_string(k.institutional) +
                 std::to_string(k.professional));
    TPayerSelection payer;
    // Found starts out true so that a call which left it untouched would fail the cases expecting
    // false.
    payer.Found = true;
    EXPECT_EQ(RetrievePayer(k.id, k.lob, k.institutional, k.professional, payer), k.result);
    EXPECT_EQ(payer.Found, k.found);
    if (k.found) {
      EXPECT_EQ(payer.PayerID, k.id);
      EXPECT_EQ(payer.LOB, k.foundLob);
      EXPECT_EQ(payer.Usage, k.foundUsage);
      EXPECT_EQ(payer.Description, std::string("PAYER ") + k.id);
    }
  }
}

// An ambiguous match still fills the record with the first fitting row, so foundRecSeq is
// meaningful whenever result is true.
struct UB92Case {
  const char* what;
  int recSeq;
  const char* id;
  const char* lob;
  const char* payer;
  bool matchPayer;
  bool result, found;
  int foundRecSeq;  // of the row delivered (also when not Found)
};

// The cases follow the order in which the lookup tries its ways: record sequence, exact key, then
// scans. A sequence that is not on file must fall through to the key instead of ending the search.
TEST_F(PartyLookups, RetrieveProviderUB92FindsByRecordSequenceExactKeyAndScans) {
  // Columns are record sequence, provider sequence, ID, LOB and payer. Rows 1 and 2 differ only in
  // payer, rows 3 and 4 share the whole key, and row 6 has no LOB.
  const char* rows[][5] = {
      {"1", "1", "PROV1", "MCA", ""},  {"2", "1", "PROV1", "MCA", "P2"}, {"3", "2", "PROV2", "MCA", ""},
      {"4", "3", "PROV2", "MCA", ""},  {"5", "4", "PROV3", "BCA", ""},   {"6", "5", "PROV4", "", ""},
  };
  for (const auto& r : rows)
    AddTypedRow("BCPROV", {{"P_RECSEQ", r[0]}, {"P_PROVSEQ", r[1]}, {"P_ID", r[2]}, {"P_ID_LOB", r[3]},
                           {"P_ID_PAYER", r[4]}, {"P_NAME", std::string("NAME ") + r[0]}});
  // PROV1 with an empty payer shows what matchPayer changes: when true the blank payer is part of
  // the key and row 1 is found; when false the scan accepts rows 1 and 2, so the result is
  // ambiguous with row 1 delivered. An empty LOB selects rows whose LOB is blank, not rows of any
  // LOB, which is why the search with nothing given finds row 6 alone.
  const UB92Case cases[] = {
      {"record sequence first", 5, "PROV1", "MCA", "P2", false, true, true, 5},
      {"unknown sequence, then the key", 99, "PROV1", "MCA", "P2", false, true, true, 2},
      {"exact payer row", 0, "PROV1", "MCA", "P2", false, true, true, 2},
      {"blank-payer row for another payer", 0, "PROV1", "MCA", "P9", false, true, true, 1},
      {"blank payer matched", 0, "PROV1", "MCA", "", true, true, true, 1},
      {"duplicate key", 0, "PROV2", "MCA", "", true, true, false, 3},
      {"no such provider", 0, "PROV9", "MCA", "P1", false, false, false, 0},
      {"scan of ID and LOB, two payers", 0, "PROV1", "MCA", "", false, true, false, 1},
      {"scan of ID and LOB", 0, "PROV3", "BCA", "", false, true, true, 5},
      {"scan of the LOB", 0, "", "BCA", "", false, true, true, 5},
      {"scan of a busy LOB", 0, "", "MCA", "", false, true, false, 1},
      {"scan of everything: rows without a LOB", 0, "", "", "", false, true, true, 6},
      {"ID without a LOB", 0, "PROV4", "", "", false, true, true, 6},
      {"second pass takes the row for every payer", 0, "", "BCA", "P7", false, true, true, 5},
      {"second pass finds nothing", 0, "", "XYZ", "P7", false, false, false, 0},
  };
  for (const UB92Case& k : cases) {
    SCOPED_TRACE(k.what);
    TProviderSelection p;
    EXPECT_EQ(RetrieveProviderUB92(k.recSeq, k.id, k.lob, k.payer, k.matchPayer, p), k.result);
    EXPECT_EQ(p.Found, k.found);
    // Tested on result and not on found, so the row delivered for an ambiguous key is checked too.
    if (k.result) {
      EXPECT_EQ(p.RecSeq, k.foundRecSeq);
      EXPECT_EQ(p.Name, "NAME " + std::to_string(k.foundRecSeq));
      EXPECT_EQ(p.RecNo, k.foundRecSeq);  // rows were added in sequence order
    }
  }
}

// The options are brace-initialised by position: RecSeq, LOB, ProviderType, ProviderID, PayerID,
// MatchPayer, GroupNumber. Swapping two string members of that struct would still compile and
// silently change what the cases ask for.
struct Prov1500Case {
  const char* what;
  TProvider1500RetrievalOptions options;
  bool result, found;
  int foundRecSeq;
};

// Which of LOB, type, ID and payer are filled decides where the walk starts and which rows it
// covers, so the cases go through those combinations, with the group number as a further filter.
TEST_F(PartyLookups, RetrieveProvider1500WalksTheTagThatCoversTheKey) {
  // Columns are record sequence (also used as provider sequence), type, ID, LOB, payer and group
  // number. SOLO10 begins with SOLO1 and MCBX with MCB, so a comparison by prefix alone would pick
  // up wrong rows.
  const char* rows[][6] = {
      {"1", "G", "GRP1", "MCB", "", "G1"},      {"2", "I", "IND1", "MCB", "", "G1"},
      {"3", "I", "IND2", "MCB", "", "G1"},      {"4", "S", "SOLO1", "MCB", "", ""},
      {"5", "G", "GRP2", "MCB", "PAYA", "G2"},  {"6", "G", "GRP2", "MCB", "PAYB", "G2"},
      {"7", "I", "IND3", "MCB", "", "G3"},      {"8", "S", "SOLO10", "MCB", "", ""},
      {"9", "S", "SOLO2", "MCBX", "", ""},      {"10", "S", "SOLO3", "BSA", "", ""},
  };
  for (const auto& r : rows)
    AddTypedRow("BSPROV", {{"P_RECSEQ", r[0]}, {"P_PROVSEQ", r[0]}, {"P_TYPE", r[1]}, {"P_ID", r[2]},
                           {"P_ID_LOB", r[3]}, {"P_ID_PAYER", r[4]}, {"P_GRPNUM", r[5]},
                           {"P_SIGDATE", "20240115"}});
  // Sequence 1 belongs to GRP1, so asking for it with SOLO1 rejects that row; with LOB MCB the key
  // search then finds row 4, without a LOB there is no key to search and the answer is False. GRP2
  // without a payer fits rows 5 and 6 and is ambiguous. Group G3 narrows the three "I" rows 2, 3
  // and 7 to row 7.
  const Prov1500Case cases[] = {
      {"record sequence", {3, "", "", "", "", false, ""}, true, true, 3},
      {"record sequence with its own ID", {4, "MCB", "S", "SOLO1", "", false, ""}, true, true, 4},
      {"record sequence of another ID: the ID wins", {1, "MCB", "S", "SOLO1", "", false, ""}, true, true, 4},
      {"record sequence of another ID without a LOB", {1, "", "S", "SOLO1", "", false, ""}, false, false, 0},
      {"type, ID and LOB", {0, "MCB", "G", "GRP1", "", false, ""}, true, true, 1},
      {"type, ID and LOB over two payers", {0, "MCB", "G", "GRP2", "", false, ""}, true, false, 5},
      {"type, ID, LOB and payer", {0, "MCB", "G", "GRP2", "PAYB", false, ""}, true, true, 6},
      {"MatchPayer: only a blank payer matches", {0, "MCB", "G", "GRP2", "", true, ""}, false, false, 0},
      {"type and LOB", {0, "MCB", "I", "", "", false, ""}, true, false, 2},
      {"type, LOB and group number", {0, "MCB", "I", "", "", false, "G3"}, true, true, 7},
      {"type, LOB and an unknown group", {0, "MCB", "I", "", "", false, "G9"}, false, false, 0},
      {"LOB and ID past a longer ID", {0, "MCB", "", "SOLO1", "", false, ""}, true, true, 4},
      {"LOB and ID", {0, "MCB", "", "SOLO10", "", false, ""}, true, true, 8},
      {"LOB alone, many rows", {0, "MCB", "", "", "", false, ""}, true, false, 1},
      {"LOB alone, one row", {0, "BSA", "", "", "", false, ""}, true, true, 10},
      {"short LOB is a prefix that matches no row", {0, "MC", "S", "", "", false, ""}, false, false, 0},
  };
  for (const Prov1500Case& k : cases) {
    SCOPED_TRACE(k.what);
    TProvider1500Selection p;
    EXPECT_EQ(RetrieveProvider1500(k.options, p), k.result);
    EXPECT_EQ(p.Found, k.found);
    if (k.result) {
      EXPECT_EQ(p.RecSeq, k.foundRecSeq);
      EXPECT_EQ(p.SignatureDate, platform::delphi::EncodeDate(2024, 1, 15));
    }
  }
}

TEST_F(PartyLookups, RetrieveProvider1500WithoutSequenceOrLobOpensNothing) {
  // With the table file deleted, an attempt to open it would throw, so a plain False proves that
  // the call returned before opening anything.
  std::filesystem::remove(data + "BSPROV.DBF");
  TProvider1500Selection p;
  // Preset to true because the early return must clear Found as well.
  p.Found = true;
  EXPECT_FALSE(RetrieveProvider1500({0, "", "G", "GRP1", "", false, ""}, p));
  EXPECT_FALSE(p.Found);
  // With a LOB the table is needed: its absence is the data layer's error.
  EXPECT_THROW(RetrieveProvider1500({0, "MCB", "G", "GRP1", "", false, ""}, p), dbaccess::ECBError);
}

TEST_F(PartyLookups, RetrievePatientTakesTheClaimKindsSignatureAndInsuredSets) {
  // PT_PRI_ALT is "Y", so a professional claim reads the primary insured from the PRA fields;
  // PT_SEC_ALT is "N", so the secondary stays with the SEC fields although a SEA payer is filled
  // in. An institutional claim reads PRI and SEC either way.
  AddTypedRow("PATIENT", {{"PT_PCN", "PAT1"}, {"PT_L_NAME", "DOE"}, {"PT_F_NAME", "JANE"}, {"PT_SIGN_ON", "Y"},
                     {"PT_SIGN_15", "B"}, {"PT_DOB", "19800101"}, {"PT_PSQUB92", "12"}, {"PT_PRI_ALT", "Y"},
                     {"PT_PRI_PYI", "INSPRI"}, {"PT_PRA_PYI", "PROFPRI"}, {"PT_PRA_DOB", "19790202"},
                     {"PT_SEC_PYI", "INSSEC"}, {"PT_SEA_PYI", "PROFSEC"}, {"PT_SEC_ALT", "N"},
                     {"PT_ADDR1", "  12 MAIN ST  "}});
  // PT_PRI_ALT is left blank here, which counts as no: the PRA payer must be ignored for
  // professional claims too.
  AddTypedRow("PATIENT", {{"PT_PCN", "PAT2"}, {"PT_L_NAME", "ROE"}, {"PT_PRI_PYI", "ONLY"}, {"PT_PRA_PYI", "UNUSED"}});
  // The last case asks for "PAT", the beginning of both stored numbers, and must fail: a partial
  // PCN is no match.
  struct Case {
    bool institutional;
    const char* pcn;
    bool result;
    const char* signature;
    const char* primary;
    const char* secondary;
  } cases[] = {
      {true, "PAT1", true, "Y", "INSPRI", "INSSEC"},
      {false, "PAT1", true, "B", "PROFPRI", "INSSEC"},
      {false, "PAT2", true, "", "ONLY", ""},
      {true, "PAT", false, "", "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.pcn) + (k.institutional ? " institutional" : " professional"));
    TPatientSelection p;
    EXPECT_EQ(RetrievePatient(k.institutional, k.pcn, p), k.result);
    EXPECT_EQ(p.Found, k.result);
    if (!k.result) continue;
    EXPECT_EQ(p.PCN, k.pcn);
    EXPECT_EQ(p.SignatureOnFile, k.signature);
    EXPECT_EQ(p.Payers[0].PayerID, k.primary);
    EXPECT_EQ(p.Payers[1].PayerID, k.secondary);
  }
  TPatientSelection p;
  ASSERT_TRUE(RetrievePatient(false, "PAT1", p));
  EXPECT_EQ(p.Address1, "  12 MAIN ST");  // leading blanks kept
  EXPECT_EQ(p.BirthDate, platform::delphi::EncodeDate(1980, 1, 1));
  // This date is stored in PT_PRA_DOB, which shows that the whole insured set switches to the
  // alternate fields and not just the payer ID.
  EXPECT_EQ(p.Payers[0].InsuredBirthDate, platform::delphi::EncodeDate(1979, 2, 2));
  EXPECT_EQ(p.ProviderUB92Seq, 12);
  EXPECT_EQ(p.DeathDate, 0);
}

// Row 1 leaves P_SIGDATE blank and row 2 gets eight characters that form no date. Both rows must
// still be found, with only the date given up.
TEST_F(PartyLookups, BlankAndUnreadableSignatureDatesGiveNoDate) {
  AddTypedRow("BSPROV", {{"P_RECSEQ", "1"}, {"P_TYPE", "S"}, {"P_ID", "A"}, {"P_ID_LOB", "MCB"}});
  AddTypedRow("BSPROV", {{"P_RECSEQ", "2"}, {"P_TYPE", "S"}, {"P_ID", "B"}, {"P_ID_LOB", "MCB"}});
  {
    // An image no date edit would write, put straight into the field.
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BSPROV");
    t.Open();
    t.SetTag("P_RECSEQ");
    ASSERT_TRUE(t.Seek("2"));
    // The record is locked before its field is changed, and unlocked and closed before the lookups
    // open the table for themselves.
    ASSERT_TRUE(t.RecordLock());
    const FIELD4 f = t.GetFieldHandle("P_SIGDATE");
    // Assigns the raw characters to the field, without a conversion that could refuse the "XX"
    // month.
    f4assignN(f, "2024XX99", 8);
    t.Unlock();
    t.Close();
  }
  for (int seq : {1, 2}) {
    TProvider1500Selection p;
    // A nonzero start value makes the 0 below proof that the lookup set the field.
    p.SignatureDate = 5;
    ASSERT_TRUE(RetrieveProvider1500({seq, "", "", "", "", false, ""}, p)) << seq;
    EXPECT_TRUE(p.Found);
    EXPECT_EQ(p.SignatureDate, 0) << seq;
  }
}

// The order matters when an ID could be both kinds of number: a single UPIN match wins, and the
// NPI is tried only when the UPIN search does not give exactly one row.
TEST_F(PartyLookups, RetrievePhysicianByUpinThenByNpi) {
  const char* valid = "1234567893";  // a valid NPI
  // 1234567893 is the UPIN of two rows and the NPI of the X9 row, so the NPI search settles it.
  // 9999999980 is the UPIN of one row and the NPI of the Y9 row, and the UPIN row must win. B222
  // is shared by two rows and is no valid NPI, so nothing is left to try.
  const char* rows[][3] = {
      {"A111", "", "SMITH"},  {"B222", "", "ONE"}, {"B222", "", "TWO"},
      {valid, "", "UPIN1"},   {valid, "", "UPIN2"}, {"X9", valid, "BYNPI"},
      {"9999999980", "", "UNIQUEUPIN"}, {"Y9", "9999999980", "NPIROW"},
  };
  for (const auto& r : rows)
    AddRow("UPIN", {{"UPIN", r[0]}, {"NPI", r[1]}, {"LASTNAME", r[2]}, {"FIRSTNAME", "PAT"}, {"MI", "Q"}});
  struct Case {
    const char* id;
    bool result;
    const char* lastName;
  } cases[] = {
      {"A111", true, "SMITH"},           // once
      {"B222", false, ""},               // twice
      {"C333", false, ""},               // not on file
      {valid, true, "BYNPI"},            // twice as a UPIN, once as an NPI
      {"9999999980", true, "UNIQUEUPIN"},  // a valid NPI that is one UPIN
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.id);
    TUPINSelection p;
    EXPECT_EQ(RetrievePhysician(k.id, p), k.result);
    EXPECT_EQ(p.Found, k.result);
    if (k.result) {
      EXPECT_EQ(p.LastName, k.lastName);
      // A filled middle initial is followed by a period, giving for example "SMITH, PAT Q."; the
      // check after the loop shows that a blank one adds neither a space nor a period.
      EXPECT_EQ(p.FullName, std::string(k.lastName) + ", PAT Q.");
    }
  }
  EXPECT_EQ(FormatPhysicianName("DOE", "JOHN", "  "), "DOE, JOHN");
}

}  // namespace
}  // namespace reference::parties
