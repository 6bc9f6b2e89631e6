// The claim list's filter and sort expressions, from the list's boxes and
// the advanced criteria.
#include "claims/operations/list/list_filter.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/delphi/date_time.h"

namespace claims::operations::list {
namespace {

using platform::delphi::EncodeDate;

// This is the text an input left at its defaults gives. Most cases append their own clause to it,
// which also pins that advanced criteria follow the location, claim and status conditions.
const std::string kBasicCL = "LOCATION='CL'.AND.CLAIM>0.AND.(.NOT.STATUS='DEL')";

// The setter changes an input the test has already prepared, so a case states only what differs.
// The expected text is compared whole, clause order included.
struct ExpressionCase {
    const char* name;
    std::function<void(ClaimListFilterInput&)> set;
    std::string expected;
};

class ClaimListFilterExpression : public testing::TestWithParam<ExpressionCase> {};

TEST_P(ClaimListFilterExpression, FromTheBoxesAndCriteria) {
    ClaimListFilterInput in;
    // The unpaid age is counted back from this day: 30 days before 31 March 2026 is 1 March, hence
    // STOD('20260301') in the transmitted case.
    in.today = EncodeDate(2026, 3, 31);
    // Each entry joins a line of business to the first two characters of a type of bill, with a
    // bar on both sides. Searching for '|MCA-11|' with the $ operator therefore matches a whole
    // entry. "IP" tests for presence in this list, "OP" for absence.
    in.inpatientTobList = "|MCA-11|MCA-12|";
    // This date becomes the default transmit-from bound, seen as STOD('20260115') in the
    // transmitted and paid case. It is set before the case's setter runs, so a case can clear it.
    in.advanced.Reset(EncodeDate(2026, 1, 15));
    GetParam().set(in);
    // The qualifier is needed because the fixture class has the same name as the function.
    // Unqualified, the name would mean the class here.
    EXPECT_EQ(list::ClaimListFilterExpression(in), GetParam().expected);
}

// Two PCN cases show a prefix search: "ABC" is the lower bound, and the upper bound is "ABC"
// filled up with Z. A PCN of twenty characters gets no fill, so both bounds are equal. The quote
// case shows that a value holding an apostrophe is put between double quotes.
const ExpressionCase kExpressionCases[] = {
    // The transmit-from default is ignored for "CL".
    {"DefaultList", [](ClaimListFilterInput&) {}, kBasicCL},
    {"TransmittedPaidWithLimit",
     [](ClaimListFilterInput& in) {
         // The combined location becomes two comparisons joined by .OR., in brackets so that the
         // following .AND. applies to both.
         in.location = kLocationTRPD;
         // Only the code before the dashes reaches the expression. A chosen status replaces the
         // clause that keeps deleted claims out.
         in.status = "CLN -- clean/ready";
         in.lob = "MCA";
     },
     "((LOCATION='TR').OR.(LOCATION='PD')).AND.CLAIM>0.AND.STATUS='CLN'.AND.C_LOB='MCA'"
     ".AND.C_PROCDATE>=STOD('20260115')"},
    {"NameWithCommaTrimmed",
     [](ClaimListFilterInput& in) {
         // The comma splits last from first name and the blanks around it go, giving 'SMITH' and
         // 'JOHN'. The upper name has no comma, so it bounds the last name alone.
         in.advanced.fromName = "SMITH , JOHN";
         in.advanced.thruName = "TAYLOR";
     },
     kBasicCL + ".AND.C_PATLNAME>='SMITH'.AND.C_PATFNAME>='JOHN'.AND.C_PATLNAME<='TAYLOR'"},
    {"PcnPrefix",
     [](ClaimListFilterInput& in) { in.advanced.patientPcn = "ABC"; },
     kBasicCL + ".AND.C_PCN>='ABC'.AND.C_PCN<='ABCZZZZZZZZZZZZZZZZZ'"},
    {"PcnOfTwentyHasNoFill",
     [](ClaimListFilterInput& in) { in.advanced.patientPcn = "12345678901234567890"; },
     kBasicCL + ".AND.C_PCN>='12345678901234567890'.AND.C_PCN<='12345678901234567890'"},
    {"InvertedPayer",
     [](ClaimListFilterInput& in) {
         in.advanced.payerId = "00431";
         // The negation covers just the advanced criteria; the basic conditions stay outside it.
         // An inverted list thus remains within its location. With no criteria there is nothing to
         // negate, as the next case shows.
         in.advanced.invert = true;
     },
     "(" + kBasicCL + ").AND.(.NOT.(C_PAYER_I='00431'))"},
    {"InvertAloneLeavesBasic", [](ClaimListFilterInput& in) { in.advanced.invert = true; }, kBasicCL},
    {"TransmitPaidSerialBatchIgnoredForCL",
     [](ClaimListFilterInput& in) {
         // For "CL" the transmit, paid, serial, batch and unpaid-age criteria are dropped even
         // when filled in, so the result is the basic text unchanged.
         in.advanced.transmitThru = EncodeDate(2026, 2, 1);
         in.advanced.paidFrom = EncodeDate(2026, 2, 1);
         in.advanced.transmitSerialFrom = "A1";
         in.advanced.transmitBatchFrom = "12";
         in.advanced.unpaidAgeDays = 30;
     },
     kBasicCL},
    {"PaidAndUnpaidAgeIgnoredForTransmittedOnly",
     [](ClaimListFilterInput& in) {
         in.location = kLocationTR;
         // Zero removes the default transmit-from bound, which would otherwise add its own
         // C_PROCDATE clause for this location.
         in.advanced.transmitFrom = 0;
         // Of the criteria set here, the paid date is the one that leaves no clause. Batch and
         // unpaid age both appear, the age as a process date before 1 March.
         in.advanced.paidFrom = EncodeDate(2026, 2, 1);
         in.advanced.transmitBatchFrom = "12";
         in.advanced.unpaidAgeDays = 30;
     },
     "LOCATION='TR'.AND.CLAIM>0.AND.(.NOT.STATUS='DEL').AND.C_BATCH>=12.AND.C_PROCDATE<STOD('20260301')"},
    {"UnpaidAgeIgnoredForPaidOnly",
     [](ClaimListFilterInput& in) {
         in.location = kLocationPD;
         in.advanced.transmitFrom = 0;
         // For paid claims the paid date counts and the unpaid age drops out, the reverse of the
         // transmitted case.
         in.advanced.paidThru = EncodeDate(2026, 2, 1);
         in.advanced.unpaidAgeDays = 30;
     },
     "LOCATION='PD'.AND.CLAIM>0.AND.(.NOT.STATUS='DEL').AND.DTOS(C_PAIDDATE)<='20260201'"},
    // Only digits enter a numeric comparison.
    {"BatchThatIsNotANumber",
     [](ClaimListFilterInput& in) {
         in.location = kLocationTR;
         in.advanced.transmitFrom = 0;
         // The batch number stands in the expression without quotes, so this text would close the
         // bracket and add a condition of its own. The whole value is dropped, not just the
         // characters that are not digits.
         in.advanced.transmitBatchThru = "1).OR.(.T.";
     },
     "LOCATION='TR'.AND.CLAIM>0.AND.(.NOT.STATUS='DEL')"},
    {"ProfessionalProviderBySequence",
     [](ClaimListFilterInput& in) {
         in.professional = true;
         in.advanced.provider = "PROV1";
         // With a record sequence given, a professional list compares C_BILLSEQ and leaves the
         // provider's id out. The type of bill adds no clause either.
         in.advanced.billingProviderRecordSequence = 3;
         in.advanced.typeOfBill = "111";
     },
     kBasicCL + ".AND.C_BILLSEQ=3"},
    {"InstitutionalProviderById",
     [](ClaimListFilterInput& in) { in.advanced.provider = "PROV1"; },
     kBasicCL + ".AND.C_BILLPROV='PROV1'"},
    {"QuoteInName",
     [](ClaimListFilterInput& in) { in.advanced.fromName = "O'BRIEN"; },
     kBasicCL + ".AND.C_PATLNAME>=\"O'BRIEN\""},
    {"DatesAndCodes",
     [](ClaimListFilterInput& in) {
         // DTOS turns a date into text of the form yyyymmdd, so comparing it with '20260102' as
         // text follows date order.
         in.advanced.serviceFrom = EncodeDate(2026, 1, 2);
         in.advanced.entryThru = EncodeDate(2026, 1, 3);
         in.advanced.source = "K";
         in.advanced.media = "E";
         in.advanced.alternateStatus = "FRZ";
         in.advanced.userId = "JANE";
     },
     kBasicCL + ".AND.DTOS(C_SERVFROM)>='20260102'.AND.DTOS(DT_ENTERED)<='20260103'.AND.SOURCE='K'"
                ".AND.MEDIA='E'.AND.STATUS2='FRZ'.AND.CLERK='JANE'"},
    {"TypeOfBillWhole", [](ClaimListFilterInput& in) { in.advanced.typeOfBill = "131"; }, kBasicCL + ".AND.C_TOB='131'"},
    {"TypeOfBillPrefix",
     [](ClaimListFilterInput& in) { in.advanced.typeOfBill = "13"; },
     kBasicCL + ".AND.(SUBSTR(C_TOB,1,2)='13')"},
    {"TypeOfBillInpatient",
     [](ClaimListFilterInput& in) { in.advanced.typeOfBill = "IP"; },
     kBasicCL + ".AND.('|'+TRIM(C_LOB)+'-'+SUBSTR(C_TOB,1,2)+'|'$'|MCA-11|MCA-12|')"},
    {"TypeOfBillOutpatient",
     [](ClaimListFilterInput& in) { in.advanced.typeOfBill = "OP"; },
     kBasicCL + ".AND.(.NOT.('|'+TRIM(C_LOB)+'-'+SUBSTR(C_TOB,1,2)+'|'$'|MCA-11|MCA-12|'))"},
};

// The case name becomes part of the test's name, so it must be unique in the table and free of
// blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ClaimListFilterExpression, testing::ValuesIn(kExpressionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The sort columns are joined into one text key, so dates pass through DTOS to sort correctly. For
// patient name and PCN the process date comes before the service date when the location is "TR",
// but not for the combined location.
TEST(ClaimListSortExpression, ByButtonAndLocation) {
    struct Case {
        ClaimListSort sort;
        const char* location;
        const char* expected;
    } cases[] = {
        {ClaimListSort::PatientName, kLocationCL, "C_PATLNAME+C_PATFNAME+DTOS(C_SERVFROM)"},
        {ClaimListSort::PatientName, kLocationTR, "C_PATLNAME+C_PATFNAME+DTOS(C_PROCDATE)+DTOS(C_SERVFROM)"},
        {ClaimListSort::Pcn, kLocationTRPD, "C_PCN+DTOS(C_SERVFROM)"},
        {ClaimListSort::Pcn, kLocationTR, "C_PCN+DTOS(C_PROCDATE)+DTOS(C_SERVFROM)"},
        {ClaimListSort::EntryDate, kLocationTR, "DTOS(DT_ENTERED)+C_PATLNAME+C_PATFNAME+DTOS(C_SERVFROM)"},
        {ClaimListSort::ServiceDate, kLocationCL, "DTOS(C_SERVFROM)+C_PATLNAME+C_PATFNAME"},
        {ClaimListSort::TransmitDate, kLocationPD, "DTOS(C_PROCDATE)+C_PATLNAME+C_PATFNAME+DTOS(C_SERVFROM)"},
        {ClaimListSort::None, kLocationCL, "CLAIM"},
    };
    for (const Case& c : cases) EXPECT_EQ(ClaimListSortExpression(c.sort, c.location), c.expected) << c.location;
}

// The flag decides which location heads the box. In the classes, the combined location and "PD"
// share 2, while "TR" alone is 1.
TEST(ClaimListBoxes, ItemsAndClasses) {
    EXPECT_EQ(LocationItems(false).front(), kLocationCL);
    EXPECT_EQ(LocationItems(true).front(), kLocationTRPD);
    EXPECT_EQ(StatusItems(kLocationCL).size(), 7u);
    EXPECT_EQ(StatusItems(kLocationTR), (std::vector<std::string>{kAllItem, "CLN -- clean/ready", "ERR -- has errors"}));
    EXPECT_EQ(LocationClass(kLocationCL), 0);
    EXPECT_EQ(LocationClass(kLocationTR), 1);
    EXPECT_EQ(LocationClass(kLocationTRPD), 2);
    EXPECT_EQ(LocationClass(kLocationPD), 2);
}

}  // namespace
}  // namespace claims::operations::list
