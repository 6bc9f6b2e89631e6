/*
 * Exercises the checks on OK as plain functions over texts, with no dialog or view. Each test
 * starts from a set of texts that passes, changes what it is about, and looks at the refusal and
 * at the texts afterwards, since the check also rewrites some of its input.
 */
#include <gtest/gtest.h>

#include "claims/operations/list/advanced/advanced_filter_checks.h"

namespace claims::operations::list::advanced {
namespace {

// Unpaid age needs "0" because an empty one is refused; the other fields may stay blank. Without
// it every accepted case would fail.
AdvancedFilterTexts Valid() {
  AdvancedFilterTexts t;
  t.unpaidAge = "0";
  return t;
}

TEST(AdvancedFilterChecks, RefusesWhatTheListCannotFilterOnAndFocusesTheFromField) {
  // Each case changes a fresh valid set through a captureless lambda, so cases cannot influence
  // one another. A bad thru value still expects the focus on the from field. The cases with two
  // faults fix the order of the checks: provider before serial, serial before batch.
  struct Case {
    const char* what;
    void (*set)(AdvancedFilterTexts&);
    std::string_view message;  // empty: accepted
    const char* focus;
  } cases[] = {
      {"serial 0", [](AdvancedFilterTexts& t) { t.serialFrom = "0"; }, kSerialMessage, "CSelTransmitFromSerialNo"},
      {"serial with letters", [](AdvancedFilterTexts& t) { t.serialFrom = "12A"; }, kSerialMessage,
       "CSelTransmitFromSerialNo"},
      {"thru serial too large", [](AdvancedFilterTexts& t) { t.serialThru = "1000000"; }, kSerialMessage,
       "CSelTransmitFromSerialNo"},
      {"batch 0", [](AdvancedFilterTexts& t) { t.batchFrom = "0"; }, kBatchMessage, "CSelTransmitFromBatch"},
      {"negative thru batch", [](AdvancedFilterTexts& t) { t.batchThru = "-1"; }, kBatchMessage,
       "CSelTransmitFromBatch"},
      {"unpaid age 10000", [](AdvancedFilterTexts& t) { t.unpaidAge = "10000"; }, kUnpaidAgeMessage,
       "CSelUnpaidAge"},
      {"unpaid age -5", [](AdvancedFilterTexts& t) { t.unpaidAge = "-5"; }, kUnpaidAgeMessage, "CSelUnpaidAge"},
      {"unpaid age empty", [](AdvancedFilterTexts& t) { t.unpaidAge = ""; }, kUnpaidAgeMessage, "CSelUnpaidAge"},
      {"serial before batch", [](AdvancedFilterTexts& t) { t.batchFrom = "X", t.serialThru = "X"; }, kSerialMessage,
       "CSelTransmitFromSerialNo"},
      {"unreadable date", [](AdvancedFilterTexts& t) { t.dates = {{"CSelPaidThruDate", "13/45/2020"}}; }, "?",
       "CSelPaidThruDate"},
      {"typed billing provider", [](AdvancedFilterTexts& t) { t.professional = true, t.billProvider = "P1"; },
       kBillProviderMessage, "CSelBillProvider"},
      {"billing provider first", [](AdvancedFilterTexts& t) {
         t.professional = true, t.billProvider = "P1", t.serialFrom = "0";
       }, kBillProviderMessage, "CSelBillProvider"},
      {"looked-up billing provider", [](AdvancedFilterTexts& t) {
         t.professional = true, t.billProvider = "P1", t.billProviderRecSeq = 7;
       }, "", ""},
      {"every limit at its edge", [](AdvancedFilterTexts& t) {
         t.serialFrom = "1", t.serialThru = "999999", t.batchFrom = "7", t.unpaidAge = "9999";
       }, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdvancedFilterTexts t = Valid();
    c.set(t);
    const auto refusal = CheckAdvancedFilter(t);
    if (c.message.empty()) {
      EXPECT_FALSE(refusal);
      continue;
    }
    ASSERT_TRUE(refusal);
    // "?" marks a refusal whose wording is not compared; it only has to be non-empty.
    if (c.message != "?") {
      EXPECT_EQ(refusal->message, c.message);
    }
    EXPECT_FALSE(refusal->message.empty());
    EXPECT_EQ(refusal->focus, c.focus);
  }
}

// Serials are trimmed and padded to six digits, so "42" becomes "000042", while " 000123 " only
// loses its blanks. A batch must come back untouched.
TEST(AdvancedFilterChecks, RewritesSerialsWithLeadingZerosAndKeepsBatchesAsTyped) {
  AdvancedFilterTexts t = Valid();
  t.serialFrom = "42";
  t.serialThru = " 000123 ";
  t.batchFrom = "7";
  EXPECT_FALSE(CheckAdvancedFilter(t));
  EXPECT_EQ(t.serialFrom, "000042");
  EXPECT_EQ(t.serialThru, "000123");
  EXPECT_EQ(t.batchFrom, "7");
}

// Two blanks count as no provider, so the leftover sequence 12 has to be reset to 0 instead of
// being kept as a filter.
TEST(AdvancedFilterChecks, ABlankBillingProviderHasNoRecordSequence) {
  AdvancedFilterTexts t = Valid();
  t.professional = true;
  t.billProvider = "  ";
  t.billProviderRecSeq = 12;
  EXPECT_FALSE(CheckAdvancedFilter(t));
  EXPECT_EQ(t.billProviderRecSeq, 0);
}

// The refused texts cover a lone sign, an inner blank, hexadecimal forms, a fraction and a number
// too large to be accepted.
TEST(AdvancedFilterChecks, WholeNumbersAreDecimalDigitsWithAnOptionalSign) {
  EXPECT_EQ(ReadWholeNumber(" 42 "), 42);
  EXPECT_EQ(ReadWholeNumber("-5"), -5);
  EXPECT_EQ(ReadWholeNumber("+5"), 5);
  for (const char* text : {"", "-", "4 2", "$2A", "0x10", "1.5", "12345678901234"})
    EXPECT_FALSE(ReadWholeNumber(text)) << text;
}

}  // namespace
}  // namespace claims::operations::list::advanced
