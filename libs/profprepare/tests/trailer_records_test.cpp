// The trailers XA0, YA0 and ZA0 and the rule tables of the claim and line
// records: the trailers built from run counters, then whole runs for the
// counts of batches and sections and the receiver of a section's trailer.
#include <gtest/gtest.h>

#include <cstring>

#include "libs/prepcore/export_frame.h"
#include "libs/profprepare/attachment_records.h"
#include "libs/profprepare/claim_data_records.h"
#include "libs/profprepare/professional_messages.h"
#include "libs/profprepare/tests/claim_records_fixture.h"
#include "libs/profprepare/trailer_records.h"

namespace profprepare {
namespace {

// A run state of its own, without tables, for the trailers.
struct TrailerRun {
  TrailerRun() { std::memset(&request, 0, sizeof request); }
  prepcore::PrepareLibrary library{ProfessionalPrepareMessages()};
  common::TPrepareClaimsRequest request;
  prepcore::PrepareRunContext ctx{library, request, {}};
  ProfessionalRunState run{ctx};
};

TEST(TrailerRecords, ClaimTrailerBalanceTail) {
  struct Case {
    const char* code;
    bool ansi;
    const char* lob;
    double charges, paid;
    std::string tail;  // positions 260 to 320
  };
  const std::string blanks27(27, ' ');
  const Case cases[] = {
      {"00720", false, "MCD", 100, 30, blanks27 + "0007000" + blanks27},
      {"00720", false, "MCD", 100, 130, blanks27 + "0000000" + blanks27},
      {"00720", true, "MCD", 100, 30, std::string(61, ' ')},
      {"00720", false, "MCB", 100, 30, std::string(61, ' ')},
      {"00430", false, "MCD", 100, 30, std::string(61, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code + std::string(" ") + c.lob + (c.ansi ? " ANSI" : " NSF"));
    TrailerRun t;
    t.run.AnsiOutput = c.ansi;
    t.run.m.ClaimIntermediaryCode = c.code;
    t.run.row.Lob = c.lob;
    t.run.m.Claim.TotalCharges = c.charges;
    t.run.m.Claim.PayersPaid = c.paid;
    const prepcore::FlatRecord r = BuildClaimTrailer(t.run);
    EXPECT_EQ(r.text().substr(259, 61), c.tail);
    EXPECT_EQ(r.text().size(), c.ansi ? 340u : 320u);
  }
}

TEST(TrailerRecords, CountsKeepTheirLastDigitsAndSignsGoLast) {
  TrailerRun t;
  t.run.AnsiOutput = true;
  t.run.m.Claim.GroupC = 1000;
  t.run.m.Claim.GroupF = 234;
  t.run.m.Claim.TotalCharges = -12.34;
  t.run.m.Claim.AmountPaid = 123456.78;  // wider than position 127, fits 331
  const prepcore::FlatRecord r = BuildClaimTrailer(t.run);
  EXPECT_EQ(r.OverflowPosition(), 0);
  EXPECT_EQ(r.text().substr(22, 2), "00");   // C 1000
  EXPECT_EQ(r.text().substr(28, 2), "34");   // F 234
  EXPECT_EQ(r.text().substr(34, 3), "234");  // total 1234
  EXPECT_EQ(r.text().substr(77, 7), "000123M");
  EXPECT_EQ(r.text().substr(126, 7), "2345678");
  EXPECT_EQ(r.text().substr(320, 10), "000000123M");
  EXPECT_EQ(r.text().substr(330, 10), "0012345678");
  t.run.AnsiOutput = false;
  EXPECT_EQ(BuildClaimTrailer(t.run).OverflowPosition(), 127);  // NSF refuses the claim
}

// The filler follows the intermediary code in hand when ZA0 is written (the
// claim that opens the next section), not that of the section's claims.
TEST(TrailerRecords, SectionFillerFollowsTheCodeInHand) {
  struct Case {
    const char* code;
    bool strict;
    bool zeros;
  };
  const Case cases[] = {{"00591", false, true}, {"00430", false, false}, {"00430", true, true},
                        {"00870", false, true}, {"00820", false, true},  {"", false, false}};
  for (const Case& c : cases) {
    TrailerRun t;
    t.run.m.ClaimIntermediaryCode = c.code;
    t.run.options.Set("Strict_Adherence_To_Nsf_Numeric_Fields", c.strict);
    EXPECT_EQ(BuildSectionTrailer(t.run).text().substr(80, 22), std::string(22, c.zeros ? '0' : ' '))
        << c.code << " " << c.strict;
  }
}

TEST(TrailerRecords, BatchTotalOverflow) {
  TrailerRun t;
  t.run.m.Batch.TotalCharges = 6000000;
  EXPECT_FALSE(BatchTotalWouldOverflow(t.run, 3999999.99));
  EXPECT_TRUE(BatchTotalWouldOverflow(t.run, 4000000));
}

TEST(LineRecordRules, AmbulanceMileage) {
  struct Case {
    const char* miles;
    bool tenths, leadingZero;
    const char* written;
  };
  const Case cases[] = {{"12", true, false, "12.0"}, {"150.0", true, false, "150"}, {"0.5", true, true, "0.5"},
                        {"0.5", true, false, ".5"},  {"12.34", true, false, "12.3"}, {"abc", true, false, "0"},
                        {"", true, false, "0"},      {"7.", false, false, "7"},      {"007", true, false, "7.0"},
                        {"12.0", false, false, "12"},
                        // Whole miles of up to 15 digits read as digits, the rest by strtod.
                        {"99", true, false, "99.0"}, {"100", true, false, "100"}, {"0", true, true, "0"},
                        {" 12 ", false, false, "12"}, {"123456789012345", true, false, "123456789012345"},
                        {"1234567890123456", false, false, "1234567890123456"}, {"1e2", true, false, "1e2"},
                        {"-5", true, false, "-5.0"}};
  for (const Case& c : cases)
    EXPECT_EQ(FormatAmbulanceMileage(c.miles, c.tenths, c.leadingZero), c.written) << c.miles;
}

TEST(LineRecordRules, SubluxationLevel) {
  const std::pair<const char*, const char*> cases[] = {
      {"C1-C2", "C1 -C2 "}, {"L5 S1", "L5  S1 "}, {"T12", "T12"}, {"C1-C2345", "C1-C234"}, {"L1-L2", "L1 -L2 "}};
  for (const auto& [level, written] : cases) EXPECT_EQ(FormatSubluxationLevel(level), written) << level;
}

TEST(ClaimRecordRules, SupervisingRulesByReceiver) {
  struct Case {
    const char* code;
    const char* start;
    PodiatryEffect podiatry;
    TherapyEffect therapy;
    SupervisingAfter after;
  };
  const Case cases[] = {
      {"00951", "", PodiatryEffect::Full, TherapyEffect::Full, SupervisingAfter::FirstLineSupervisor},
      {"00803", "N", PodiatryEffect::Certified, TherapyEffect::Certified, SupervisingAfter::None},
      {"THIN1", "N", PodiatryEffect::Certified, TherapyEffect::Certified, SupervisingAfter::None},
      {"00680", "N", PodiatryEffect::LastSeenOnly, TherapyEffect::None, SupervisingAfter::None},
      {"00880", "", PodiatryEffect::Full, TherapyEffect::AttendingRefers, SupervisingAfter::None},
      {"00820", "N", PodiatryEffect::Full, TherapyEffect::Full, SupervisingAfter::FirstLineSecondId},
      {"10102", "", PodiatryEffect::Full, TherapyEffect::Full, SupervisingAfter::None},
      {"00591", "", PodiatryEffect::ListB, TherapyEffect::ListB, SupervisingAfter::None},
      {"00720", "", PodiatryEffect::Full, TherapyEffect::Full, SupervisingAfter::None},
      {"ZZZZZ", "", PodiatryEffect::Full, TherapyEffect::Full, SupervisingAfter::None},
  };
  for (const Case& c : cases) {
    const SupervisingRule& rule = SupervisingRuleFor(c.code);
    EXPECT_EQ(rule.startIndicator, c.start) << c.code;
    EXPECT_EQ(rule.podiatry, c.podiatry) << c.code;
    EXPECT_EQ(rule.therapy, c.therapy) << c.code;
    EXPECT_EQ(rule.after, c.after) << c.code;
  }
}

}  // namespace

namespace testing {
namespace {

class Trailers : public ClaimRecordsSite {};

// Positions 4-5 ... of a trailer field as a number.
long numberAt(const std::string& record, int position, int length) {
  return std::stol(record.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(length)));
}

TEST_F(Trailers, BatchAndSectionCountsAddUp) {
  reset();
  receiver("", false);
  const std::vector<Values> fourLines(4);
  ProcessRow a{"A1"}, b{"A2"}, c{"B1"};
  a.claim = 601;
  b.claim = 602;
  c.claim = 603;
  c.provider = "PR2";
  c.sequence = 2;
  claim(a, {}, fourLines);
  claim(b, {}, fourLines);
  claim(c, {}, fourLines);
  run();
  const auto xa0 = records("XA0");
  const auto ya0 = records("YA0");
  ASSERT_EQ(xa0.size(), 3u);
  ASSERT_EQ(ya0.size(), 2u);
  // BA0 + BA1 + each claim's counted records and its XA0 + YA0.
  const long first = 3 + numberAt(xa0[0], 35, 3) + 1 + numberAt(xa0[1], 35, 3) + 1;
  const long second = 3 + numberAt(xa0[2], 35, 3) + 1;
  EXPECT_EQ(numberAt(ya0[0], 54, 7), first);
  EXPECT_EQ(numberAt(ya0[0], 61, 7), 2);
  EXPECT_EQ(numberAt(ya0[1], 54, 7), second);
  const std::string za0 = record("ZA0");
  EXPECT_EQ(numberAt(za0, 52, 7), first + second);
  EXPECT_EQ(za0.substr(65, 4), "0002");
  EXPECT_EQ(numberAt(za0, 45, 7), 12);  // service lines
  EXPECT_EQ(numberAt(za0, 59, 7), 3);
  EXPECT_EQ(za0.substr(69, 11), "00000120000");
  // Claims of six counted records each: 17 for the batch of two, 27 for the
  // section with the batch of one.
  if (numberAt(xa0[0], 35, 3) == 6 && numberAt(xa0[2], 35, 3) == 6) {
    EXPECT_EQ(ya0[0].substr(53, 7), "0000017");
    EXPECT_EQ(za0.substr(51, 7), "0000027");
  }
}

// A section trailer follows the intermediary in hand when it is written:
// that of the claim opening the next section, at the end that of the last
// row looked at.
TEST_F(Trailers, EachSectionTrailerFollowsTheCodeInHand) {
  // The COM section comes first, then the MCB one.
  const auto trailers = [&](const char* mcbCode, const char* comCode) {
    reset();
    receiver(mcbCode, false);
    addSubmit({"COM", "", comCode, ""});
    ProcessRow com{"C1"}, mcb{"M1"};
    com.lob = "COM";
    com.claim = 701;
    mcb.claim = 702;
    claim(com, {}, {{}});
    claim(mcb, {}, {{}});
    run();
    return records("ZA0");
  };
  // 00591 then 00430: both trailers are written with 00430 in hand.
  auto za0 = trailers("00430", "00591");
  ASSERT_EQ(za0.size(), 2u);
  EXPECT_EQ(za0[0].substr(80, 22), std::string(22, ' '));
  EXPECT_EQ(za0[1].substr(80, 22), std::string(22, ' '));
  // 00430 then 00591: both with 00591.
  za0 = trailers("00591", "00430");
  ASSERT_EQ(za0.size(), 2u);
  EXPECT_EQ(za0[0].substr(80, 22), std::string(22, '0'));
  EXPECT_EQ(za0[1].substr(80, 22), std::string(22, '0'));
}

TEST_F(Trailers, AnOverflowingClaimIsRefusedBetweenWrittenOnes) {
  reset();
  receiver("", false);
  ProcessRow a{"A1"}, b{"A2"}, c{"A3"};
  a.claim = 801;
  b.claim = 802;
  c.claim = 803;
  claim(a, {}, {{}});
  claim(b, {}, {{{"L_CHARGES", "123456.78"}}});
  claim(c, {}, {{}});
  run();
  EXPECT_EQ(recordSequence(), "AA0 BA0 BA1 CA0=A1 XA0 CA0=A3 XA0 YA0 ZA0");
  EXPECT_NE(rowField("A2", "ERRCODE"), "0");
  EXPECT_EQ(rowField("A2", "ERRTEXT"), "VALUE TOO LARGE FOR RECORD FA0 POSITION 71: 123456.78.");
}

// A file total that cannot be written ends the run: no file, and a message
// that names the trailer, its position and the total.
TEST_F(Trailers, ASectionTotalTooLargeEndsTheRunWithoutAFile) {
  reset();
  receiver("", true);
  // Each claim a batch of its own; together past the section's eleven positions.
  for (long n = 0; n < 101; ++n) {
    ProcessRow row{"B" + std::to_string(n)};
    row.claim = 1001 + n;
    claim(row, {}, {{{"L_CHARGES", "9999999.99"}}});
  }
  const int rc = runFor();
  EXPECT_EQ(rc, 98);
  EXPECT_FALSE(std::filesystem::exists(outputPath()));
  EXPECT_EQ(statusMessage(rc), "Value too large for the file trailer record ZA0 position 70: 1009999998.99.");
}

TEST_F(Trailers, AnsiChargesWiderThanTheFixedFieldsAndABatchThatWouldOverflow) {
  reset();
  receiver("", true);
  ProcessRow a{"A1"}, b{"A2"};
  a.claim = 901;
  b.claim = 902;
  claim(a, {}, {{{"L_CHARGES", "6000000"}}});
  claim(b, {}, {{{"L_CHARGES", "6000000"}}});
  run();
  // The second claim's charges would not fit the batch total: a batch of its own.
  ASSERT_EQ(records("BA0").size(), 2u);
  for (const std::string& ya0 : records("YA0")) EXPECT_EQ(ya0.substr(67, 9), "600000000");
  EXPECT_EQ(record("XA0").substr(320, 10), "0600000000");
}

}  // namespace
}  // namespace testing
}  // namespace profprepare
