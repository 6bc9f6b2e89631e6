/*
 * Tests the conversions between X12 and NSF codes from the tables outward: first the direct
 * lookups in both directions, then the Convert functions that apply them only when the stored form
 * differs from the wanted one, and last the patient weights. The expected values are literals
 * except where a Convert result is compared with the direct lookup it must agree with, so those
 * lines rely on the lookup tests. EXPECT macros are used throughout, so one wrong code does not
 * hide the others.
 */
#include "common/flatfile/code_conversions.h"

#include <gtest/gtest.h>

namespace common::flatfile {
namespace {

// The two directions are not inverses: "9" gives "X1", but "X1" gives "09". Going to NSF, an empty
// code stays empty and "ZZ" falls to "09", while the way back turns both an empty and an unknown
// code into "21".
TEST(FlatFileCodes, PatientRelationships) {
  const struct {
    const char* x12;
    const char* nsf;
  } toNsf[] = {{"18", "01"}, {"01", "02"}, {"8", "09"}, {"99", "99"}, {"", ""}, {"0", "0"},
               {"9", "X1"},  {"G8", "G8"}, {"ZZ", "09"}, {" 19 ", "03"}};
  for (const auto& c : toNsf) EXPECT_EQ(PatientRelationshipAnsiToNsf(c.x12), c.nsf) << c.x12;

  const struct {
    const char* nsf;
    bool flag;
    const char* x12;
  } toAnsi[] = {{"01", false, "18"}, {"1", false, "18"}, {"18", true, "33"}, {"18", false, "32"},
                {"X1", false, "09"}, {"", false, "21"},  {"76", false, "76"}, {"QQ", false, "21"}};
  for (const auto& c : toAnsi) EXPECT_EQ(PatientRelationshipNsfToAnsi(c.nsf, c.flag), c.x12) << c.nsf;
}

TEST(FlatFileCodes, SourcesOfPayment) {
  // With `restricted` on, "AM" ends at "Z", the same letter the unknown "QQ" gets; "MB" is not in
  // the left-out set and keeps "C".
  EXPECT_EQ(FilingIndicatorToNsfSource("AM", true), "Z");
  EXPECT_EQ(FilingIndicatorToNsfSource("AM", false), "U");
  EXPECT_EQ(FilingIndicatorToNsfSource("MB", true), "C");
  EXPECT_EQ(FilingIndicatorToNsfSource("13", false), "3");
  EXPECT_EQ(FilingIndicatorToNsfSource("", false), "");
  EXPECT_EQ(FilingIndicatorToNsfSource("QQ", false), "Z");
  EXPECT_EQ(NsfSourceToFilingIndicator("C", true), "MA");
  EXPECT_EQ(NsfSourceToFilingIndicator("C", false), "MB");
  EXPECT_EQ(NsfSourceToFilingIndicator("P", false), "BL");
  EXPECT_EQ(NsfSourceToFilingIndicator("7", false), "17");
  EXPECT_EQ(NsfSourceToFilingIndicator("", false), "ZZ");
}

TEST(FlatFileCodes, StoredFormsConvertOnlyWhenTheyDifferFromTheOutput) {
  // Relationship stored in NSF form (no marker field).
  EXPECT_EQ(ConvertPatientRelationshipCode("01", true, false, false), PatientRelationshipNsfToAnsi("01", false));
  // No conversion is due here, yet the blanks are still trimmed.
  EXPECT_EQ(ConvertPatientRelationshipCode(" 01 ", false, false, false), "01");
  EXPECT_EQ(ConvertPatientRelationshipCode("18", false, false, true), "01");
  // Source of payment: the field width decides.
  EXPECT_EQ(ConvertSourceOfPaymentCode("C", false, 1), "C");
  EXPECT_EQ(ConvertSourceOfPaymentCode("C", true, 1), NsfSourceToFilingIndicator("C", false));
  EXPECT_EQ(ConvertSourceOfPaymentCode("AM", false, 2), "Z");  // restricted
  EXPECT_EQ(ConvertOralCavityCode("20", false, true), "UL");
  EXPECT_EQ(ConvertOralCavityCode("99", false, true), "FM");
  // An unknown NSF code may become "00" or pass through: "X" is replaced, "L" is kept. When the
  // stored form is already X12, "X" stays too.
  EXPECT_EQ(ConvertOralCavityCode("X", true, false), "00");
  EXPECT_EQ(ConvertOralCavityCode("L", true, false), "L");
  EXPECT_EQ(ConvertOralCavityCode("X", true, true), "X");
  EXPECT_EQ(ConvertCertificationTypeCode("S", false, true), "2");
  EXPECT_EQ(ConvertCertificationTypeCode("3", true, false), "R");
  EXPECT_EQ(ConvertCertificationTypeCode("Q", true, false), "Q");
  EXPECT_EQ(ReplaceCharacters("A*B~C", "*~", ' '), "A B C");
}

TEST(FlatFileCodes, PatientWeightsConvertAndRoundToWholeNumbers) {
  const struct {
    int weight;
    // The X12 form is in pounds and the NSF form in kilograms; equal flags leave the weight alone.
    bool toAnsi, storedAsAnsi;
    int result;
  } cases[] = {
      {500, true, false, 999},   // 1102.3 pounds
      {220, false, true, 100},   // 99.79 kilograms
      {0, true, false, 0},
      {150, true, true, 150},    // already in the wanted form
      {100, true, false, 220},   // 220.46
      {11, false, true, 5},      // 4.99
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertPatientWeight(c.weight, c.toAnsi, c.storedAsAnsi), c.result) << c.weight;
}

}  // namespace
}  // namespace common::flatfile
