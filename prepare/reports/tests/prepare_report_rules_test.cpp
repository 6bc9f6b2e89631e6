// The rules of the transmission reports without a table: the kind of a row
// and what it counts, the footers' counters per group, and the texts whose
// limits are easy to get wrong.
#include "prepare/reports/prepare_report_rules.h"

#include <gtest/gtest.h>

namespace prepare::reports {
namespace {

// Checks the counting and text rules on plain values. Row fills a PrepareReportRow with the fields
// that decide how it counts, prepared and without a frequency unless told otherwise. The tests go
// from the kind of a single row, through PrepareReportCounters adding rows up per provider, payer
// and report, to the texts of the columns.
PrepareReportRow Row(const char* ipOp, const char* tob, double charges, bool prepared = true, const char* freq = "") {
  PrepareReportRow r;
  r.inpatientOutpatient = ipOp;
  r.typeOfBill = tob;
  r.frequency = freq;
  r.charges = charges;
  r.prepared = prepared;
  return r;
}

// The kind depends on both fields. For IP and OP the third digit decides, 7 for a replacement and
// 8 for a void; the short "11" has none and stays an original. Z3M with 05 counts nowhere, and
// neither does 117 with an empty code.
TEST(PrepareReportRules, WhatEachInstitutionalRowCounts) {
  struct Case {
    const char* ipOp;
    const char* tob;
    PrepareRowKind kind;
    const char* attachment;
  } cases[] = {
      {"IP", "111", PrepareRowKind::original, ""},     {"OP", "137", PrepareRowKind::replacement, ""},
      {"OP", "138", PrepareRowKind::voided, ""},       {"IP", "11", PrepareRowKind::original, ""},
      {"01", "Z3M", PrepareRowKind::attachment, "700"}, {"04", "Z3M", PrepareRowKind::attachment, "ESR"},
      {"05", "Z3M", PrepareRowKind::none, ""},         {"", "117", PrepareRowKind::none, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InstitutionalRowKind(c.ipOp, c.tob), c.kind) << c.ipOp << " " << c.tob;
    EXPECT_EQ(AttachmentKindText(c.ipOp), c.attachment) << c.ipOp;
  }
}

// An empty code stands for 1, an original, provided the field exists. Without the field even an 8
// counts as an original and the text stays empty.
TEST(PrepareReportRules, TheProfessionalFrequencyCountsOnlyWhenTheTableHasIt) {
  EXPECT_EQ(ProfessionalRowKind(true, "7"), PrepareRowKind::replacement);
  EXPECT_EQ(ProfessionalRowKind(true, "8"), PrepareRowKind::voided);
  EXPECT_EQ(ProfessionalRowKind(true, ""), PrepareRowKind::original);
  EXPECT_EQ(ProfessionalRowKind(false, "8"), PrepareRowKind::original);
  EXPECT_EQ(FrequencyText(true, ""), "1");
  EXPECT_EQ(FrequencyText(true, "7"), "7");
  EXPECT_EQ(FrequencyText(false, "7"), "");
}

// The arrays run original, replacement, void: 100 + 50 are the two originals, the OP 138 row the
// one void. XX adds nothing, not even its 999, and 02 goes to the second attachment kind, 701.
TEST(PrepareReportRules, CountersOfTheModeOnly) {
  const PrepareReportForm detail{true, false}, errors{true, true};
  PrepareReportCounters c;
  c.Count(detail, false, Row("IP", "111", 100));
  c.Count(detail, false, Row("OP", "131", 50));
  c.Count(detail, false, Row("OP", "138", 20));
  c.Count(detail, false, Row("02", "Z3M", 0));
  c.Count(detail, false, Row("XX", "131", 999));
  c.Count(detail, false, Row("IP", "111", 7, false));  // listed only: not prepared
  EXPECT_EQ(c.provider.count, (std::array<int, 3>{2, 0, 1}));
  EXPECT_DOUBLE_EQ(c.lobPayer.charges[0], 150);
  EXPECT_EQ(c.report.inpatientCount, 1);
  EXPECT_EQ(c.report.outpatientCount, 1);  // the void is no outpatient original
  EXPECT_EQ(c.report.attachments, 1);
  EXPECT_EQ(c.report.attachmentsByKind, (std::array<int, 4>{0, 1, 0, 0}));
  EXPECT_STREQ(FirstCountCaption(c.provider), "ORIGINAL COUNT:");
  EXPECT_EQ(AttachmentKindsText(c.report), "(700: 0   701: 1   AMB: 0   ESR: 0)");

  // The error form counts the opposite rows: the prepared 100 is passed over and the unprepared 30
  // remains.
  PrepareReportCounters e;
  e.Count(errors, false, Row("IP", "111", 100, true));
  e.Count(errors, false, Row("OP", "131", 30, false));
  EXPECT_EQ(e.report.claims.Total(), 1);
  EXPECT_DOUBLE_EQ(e.report.claims.charges[0], 30);
  EXPECT_STREQ(FirstCountCaption(e.provider), "COUNT:");
}

// MONTGOMERY-WILLIAMS has 19 characters: the institutional form cuts it at 18, the professional
// one has room for ", A" up to 22. An end date of 0 prints the start date alone, and a batch is
// padded to two digits but not cut.
TEST(PrepareReportRules, TextsOfTheColumnsAndRunValues) {
  PrepareReportRow r;
  r.lastName = "MONTGOMERY-WILLIAMS";
  r.firstName = "ALEXANDRA";
  EXPECT_EQ(PatientNameText(r, true), "MONTGOMERY-WILLIAM");
  EXPECT_EQ(PatientNameText(r, false), "MONTGOMERY-WILLIAMS, A");
  EXPECT_EQ(StatusText("ERR"), "ERR");
  EXPECT_EQ(StatusText("CLN"), "");
  EXPECT_EQ(TypeOfBillText("Z3M"), "3M");
  EXPECT_EQ(BatchText(3), "03");
  EXPECT_EQ(BatchText(123), "123");
  EXPECT_EQ(MoneyText(-1234.5), "($1,234.50)");
  const double jan4 = 45661;  // 01/04/2025
  EXPECT_EQ(ServiceDatesText(jan4, 0), "01/04/25");
  EXPECT_EQ(ServiceDatesText(jan4, jan4 + 2), "01/04/25 01/06/25");
  EXPECT_EQ(OutputFormatText("E"), "NSF");
  EXPECT_EQ(OutputFormatText("A050A1 "), "ANSI (050A1)");
  EXPECT_EQ(OutputFormatText("X"), "<< UNKNOWN >>");
  EXPECT_EQ(OutputFormatText(""), "<< UNKNOWN >>");
  EXPECT_EQ(PrepareReportTitle("KESTR32", true), "KESTR32 TRANSMISSION ERRORS DETAIL REPORT");
}

}  // namespace
}  // namespace prepare::reports
