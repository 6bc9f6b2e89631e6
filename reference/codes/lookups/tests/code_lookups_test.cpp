// The code lookups over small tables built from the installed dictionary.
#include "reference/codes/lookups/code_lookups.h"

#include <gtest/gtest.h>

#include <string>

#include "reference/codes/lookups/code_sort_key.h"
#include "reference/tests/reference_fixture.h"

namespace reference::codes {
namespace {

// GoogleTest builds a new fixture object for each test, so SetUp runs again before each one. The
// tests add their own rows to the tables created here; a test that needs a further table has to
// have it added to this list.
class CodeLookups : public reference::testing::ReferenceDatabase {
 protected:
  void SetUp() override {
    reference::testing::ReferenceDatabase::SetUp();
    CreateTables({"ICD-9 Codes", "ICD-10 Codes", "CPT/HCPCS Codes", "Local CPT/HCPCS Codes", "Charges Master",
                  "Facilities", "Revenue Codes", "Revenue Code Assignments", "Types of Bill"});
  }
};

// The rows differ in table and type, so a lookup that ignored the version or the type would turn
// one of the false cases true. E11 is only the beginning of the stored E119 and has to miss: this
// lookup wants the whole code.
TEST_F(CodeLookups, FindICDCodeSeeksTheVersionAndTypeAsked) {
  AddRow("ICD10", {{"ICD_TYPE", "1"}, {"ICD_CODE", "E119"}});
  AddRow("ICD10", {{"ICD_TYPE", "2"}, {"ICD_CODE", "0DT70ZZ"}});
  AddRow("ICD", {{"ICD_TYPE", "1"}, {"ICD_CODE", "25000"}});
  struct Case {
    std::uint8_t version, type;
    const char* code;
    bool found;
  } cases[] = {
      {2, 0, "E119", true},      {2, 1, "E119", false},  {2, 1, "0DT70ZZ", true}, {2, 0, "E11", false},
      {2, 1, "0DT70ZZX", false},  // eight characters
      {1, 0, "25000", true},     {2, 0, "25000", false}, {1, 0, "E119", false},
  };
  for (const auto& k : cases) {
    TICDSelectionOptions o;
    o.Version = k.version;
    o.CodeType = k.type;
    // The casts make the message show numbers; a std::uint8_t would be streamed as a character.
    EXPECT_EQ(FindICDCode(o, k.code), k.found) << int(k.version) << " " << int(k.type) << " " << k.code;
  }
}

// 99213 stands in both tables under different descriptions, so the description shows which table
// answered. 99214 is only in the global one, and nullptr marks the code that is in neither.
TEST_F(CodeLookups, RetrieveHCPCSCodePrefersTheLocalTable) {
  AddRow("HCPCSL", {{"HCPCS_CODE", "99213"}, {"HCPCS_DESC", "LOCAL VISIT"}});
  AddRow("HCPCS", {{"HCPCS_CODE", "99213"}, {"HCPCS_DESC", "GLOBAL VISIT"}});
  AddRow("HCPCS", {{"HCPCS_CODE", "99214"}, {"HCPCS_DESC", "GLOBAL LONGER VISIT"}});
  const char* cases[][2] = {{"99213", "LOCAL VISIT"}, {"99214", "GLOBAL LONGER VISIT"}, {"99999", nullptr}};
  for (const auto& k : cases) {
    THCPCSSelection h;
    EXPECT_EQ(RetrieveHCPCSCode(k[0], h), k[1] != nullptr) << k[0];
    EXPECT_EQ(h.Found, k[1] != nullptr);
    if (k[1]) {
      EXPECT_EQ(h.Code, k[0]);
      EXPECT_EQ(h.Description, k[1]);
    }
  }
}

TEST_F(CodeLookups, RetrieveChargesMasterEntryFollowsItsChain) {
  const char* rows[][4] = {{"99213", "", "", "50"},
                           {"99213", "MCB", "", "60"},
                           {"99213", "MCB", "PAYA", "70"},
                           {"99214", "MCB", "PAYA", "80"}};
  // The columns are code, LOB, payer and charge, an empty LOB or payer meaning every one. The
  // description is built from the charge, so that it identifies the row found.
  for (const auto& r : rows)
    AddTypedRow("CHGMAST", {{"CM_CODE", r[0]}, {"CM_LOB", r[1]}, {"CM_PAYID", r[2]}, {"CM_CHARGE", r[3]},
                            {"CM_DESC", std::string("CHARGE ") + r[3]}});
  // The only row of 99214 belongs to MCB and PAYA. Asked for MCB or for no LOB, the lookup misses
  // but reports other entries; asked for BSA, it misses and reports none.
  struct Case {
    const char* code;
    const char* lob;
    const char* payer;
    bool found, unique, otherEntries;
    double charge;
  } cases[] = {
      {"99213", "MCB", "PAYA", true, true, false, 70},  // the payer's own row
      {"99213", "MCB", "PAYB", true, true, false, 60},  // the LOB's row for every payer
      {"99213", "MCB", "", true, false, false, 60},     // payer rows follow: not the only candidate
      {"99213", "BSA", "", true, true, false, 50},      // the row for every LOB
      {"99213", "", "", true, false, false, 50},
      {"99214", "MCB", "", false, false, true, 0},      // only a payer's row
      {"99214", "BSA", "", false, false, false, 0},
      {"99214", "", "", false, false, true, 0},
      {"99999", "", "", false, false, false, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.code) + "/" + k.lob + "/" + k.payer);
    TChgMastSelection e;
    // The flags start out true, so a lookup that left one of them unset would fail the cases that
    // expect false.
    e.Found = e.Unique = e.HasOtherEntries = true;
    EXPECT_EQ(RetrieveChargesMasterEntry(k.code, k.lob, k.payer, e), k.found);
    EXPECT_EQ(e.Found, k.found);
    EXPECT_EQ(e.Unique, k.unique);
    EXPECT_EQ(e.HasOtherEntries, k.otherEntries);
    if (k.found) {
      EXPECT_DOUBLE_EQ(e.Charge, k.charge);
      EXPECT_EQ(e.Code, k.code);
      // The cast drops the decimals: std::to_string of the double 70 would give "70.000000", not
      // the "70" in the stored description.
      EXPECT_EQ(e.Description, "CHARGE " + std::to_string(static_cast<int>(k.charge)));
    }
  }
}

// The return value and Found part ways here: F1 is on file, so the call returns true, yet two rows
// share it and Found is false. The one record is reused for all three calls, so each of them has
// to set Found anew.
TEST_F(CodeLookups, RetrieveFacilityClearsFoundForAnIdTwoRowsShare) {
  AddRow("FACILITY", {{"FAC_ID", "F1"}, {"FAC_IDTP", "A"}, {"FAC_NAME", "FIRST"}});
  AddRow("FACILITY", {{"FAC_ID", "F1"}, {"FAC_IDTP", "B"}, {"FAC_NAME", "SECOND"}});
  AddRow("FACILITY", {{"FAC_ID", "F2"}, {"FAC_NAME", "ONLY"}, {"FAC_ZIP", "123456789"}});
  TFacilitySelection f;
  EXPECT_TRUE(RetrieveFacility("F1", f));
  EXPECT_FALSE(f.Found);
  EXPECT_TRUE(RetrieveFacility("F2", f));
  EXPECT_TRUE(f.Found);
  EXPECT_EQ(f.Name, "ONLY");
  EXPECT_EQ(f.Zip, "123456789");
  // "F" begins both stored IDs but equals neither, so a partial match would show here.
  EXPECT_FALSE(RetrieveFacility("F", f));
  EXPECT_FALSE(f.Found);
}

TEST_F(CodeLookups, IsAccommodationRevenueCodeTriesTheSixKeysInOrder) {
  AddRow("TOB", {{"TOB_LOB", "MCA"}, {"TOB_TOB", "11"}, {"TOB_USE", "IP"}});
  AddRow("TOB", {{"TOB_LOB", "MCA"}, {"TOB_TOB", "13"}, {"TOB_USE", "OP"}});
  // The keys for LOB MCA, TOB 11 (inpatient), most specific first.
  const std::string keys[6][2] = {{"MCA", "11"}, {"MCA", "IP"}, {"MCA", ""}, {"", "11"}, {"", "IP"}, {"", ""}};
  // Each pass leaves out the keys before `first`, so the lookup must fall through to exactly that
  // key. With first = 2 the rows are MCA with no TOB, then no LOB with 11, with IP and with
  // nothing.
  for (int first = 0; first < 6; ++first) {
    // Both answers are tried, since a lookup that took any matching row, or gave a constant, could
    // pass with one of them. The codes differ in each pass ("0120" and "0220" for first = 2),
    // which keeps the rows of earlier passes out of the way.
    for (bool accommodation : {true, false}) {
      // Key `first` says accommodation; the less specific keys after it say the opposite.
      const std::string code = (accommodation ? "01" : "02") + std::to_string(first) + "0";
      AddTypedRow("REVCODE", {{"REV_CODE", code}, {"REV_DETAIL", "T"}, {"REV_DESC", "ROOM"}});
      for (int k = first; k < 6; ++k)
        AddTypedRow("REVL", {{"REVL_LOB", keys[k][0]}, {"REVL_REVCD", code}, {"REVL_TOB", keys[k][1]},
                             {"REVL_ACCM", (k == first) == accommodation ? "T" : "F"}});
      // The bill type is passed with three characters while the rows hold two: "111" has to be cut
      // to "11" before the keys are formed.
      EXPECT_EQ(IsAccommodationRevenueCode(code, "MCA", "111"), accommodation) << code;
    }
  }
  // Without detail the assignments do not count.
  AddTypedRow("REVCODE", {{"REV_CODE", "0450"}, {"REV_DETAIL", "F"}});
  AddTypedRow("REVL", {{"REVL_LOB", "MCA"}, {"REVL_REVCD", "0450"}, {"REVL_TOB", "11"}, {"REVL_ACCM", "T"}});
  EXPECT_FALSE(IsAccommodationRevenueCode("0450", "MCA", "11"));
  // A TOB in neither list is outpatient here.
  AddTypedRow("REVCODE", {{"REV_CODE", "0760"}, {"REV_DETAIL", "T"}});
  AddTypedRow("REVL", {{"REVL_LOB", "MCA"}, {"REVL_REVCD", "0760"}, {"REVL_TOB", "OP"}, {"REVL_ACCM", "T"}});
  EXPECT_TRUE(IsAccommodationRevenueCode("0760", "MCA", "99"));
  // TOB 11 is listed as inpatient, so its keys use IP and the row stored under OP does not apply.
  EXPECT_FALSE(IsAccommodationRevenueCode("0760", "MCA", "11"));
  // The code is sought as passed: a shorter text takes the first code it begins.
  EXPECT_TRUE(IsAccommodationRevenueCode("076", "MCA", "99"));
  // No stored code is 0999 or begins with it, so there is nothing to look up assignments for.
  EXPECT_FALSE(IsAccommodationRevenueCode("0999", "MCA", "99"));
}

TEST_F(CodeLookups, RetrieveRevenueCodeDeliversCodeDescriptionAndCharges) {
  AddTypedRow("REVCODE", {{"REV_CODE", "0300"}, {"REV_DESC", "LABORATORY"}, {"REV_CHGS", "125.50"}});
  TRevCodeSelection r;
  EXPECT_TRUE(RetrieveRevenueCode("0300", r));
  EXPECT_EQ(r.Code, "0300");
  EXPECT_EQ(r.Description, "LABORATORY");
  EXPECT_DOUBLE_EQ(r.Charges, 125.5);
  // "030" begins the stored 0300 but is not accepted here, unlike in IsAccommodationRevenueCode.
  // The record still holds the earlier hit, so Found must be cleared by this call.
  EXPECT_FALSE(RetrieveRevenueCode("030", r));
  EXPECT_FALSE(r.Found);
}

// The code is trimmed before it is measured: " 45 " counts as two characters and gets eight
// blanks. "MA130" at width 16 gets eleven, placed between the letters and the number.
TEST(CodeSortKeys, LetterPrefixThenTheNumberRightAligned) {
  struct Case {
    const char* code;
    int width;
    const char* key;
  } cases[] = {
      {"2", 10, "         2"},          {"10", 10, "        10"},
      {"A1", 10, "A        1"},         {"A10", 10, "A       10"},
      {"CO", 10, "CO        "},         {" 45 ", 10, "        45"},
      {"MA130", 16, "MA           130"}, {"ABCDEFGHIJ12", 10, "ABCDEFGHIJ12"},  // wider than the key
  };
  for (const auto& k : cases) EXPECT_EQ(CodeSortKey(k.code, k.width), k.key) << k.code;
  // As plain text "10" comes before "2". In the keys the tenth place from the left holds the last
  // digit, so "2" has a blank where "10" has its 1, and a blank sorts first.
  EXPECT_LT(CodeSortKey("2", 10), CodeSortKey("10", 10));
  EXPECT_LT(CodeSortKey("A2", 10), CodeSortKey("A10", 10));
}

TEST(CodeSortKeys, OneCharacterServiceTypesTakeALeadingBlank) {
  EXPECT_EQ(StoredServiceTypeCode("1"), " 1");
  // The code is trimmed before the blank is put in front, so a code already in stored form comes
  // out unchanged.
  EXPECT_EQ(StoredServiceTypeCode(" 1"), " 1");
  EXPECT_EQ(StoredServiceTypeCode("AL"), "AL");
}

}  // namespace
}  // namespace reference::codes
