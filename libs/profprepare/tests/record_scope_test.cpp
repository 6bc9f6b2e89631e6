// What a record scope keeps between the lines of a claim: the answers of
// the LOB and payer option lists and of the intermediary code lists, found
// again by where the caller's text lies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "libs/prepcore/export_frame.h"
#include "libs/profprepare/professional_messages.h"
#include "libs/profprepare/record_scope.h"

namespace profprepare {
namespace {

struct ScopeRun {
  ScopeRun() {
    std::memset(&request, 0, sizeof request);
    run.row.Lob = "MCB";
    run.row.Payer = "12345";
  }
  prepcore::PrepareLibrary library{ProfessionalPrepareMessages()};
  common::TPrepareClaimsRequest request;
  prepcore::PrepareRunContext ctx{library, request, {}};
  ProfessionalRunState run{ctx};
};

// One buffer holds one option name after another (same address, same
// length): each must get its own answer, as must the literals after it.
TEST(RecordScopeAnswers, EachOptionAndListIsAnsweredForItsOwnText) {
  ScopeRun t;
  t.run.options.SetText("Ansi_Force_Line_Ambulance_CR1_List", "|MCB||");
  t.run.options.SetText("Ansi_Force_Line_Ambulance_CRC_List", "|COM||");
  t.run.options.SetText("Ansi_Force_Line_Last_Seen_DTP_List", "|MCB|12345|");
  RecordScope scope(t.run);
  struct Case {
    const char* option;
    const char* answer;
  } cases[] = {{"Ansi_Force_Line_Ambulance_CR1_List", "Y"},
               {"Ansi_Force_Line_Ambulance_CRC_List", "N"},
               {"Ansi_Force_Line_Last_Seen_DTP_List", "Y"},
               {"Ansi_Force_Line_Last_XRay_DTP_List", "N"}};
  char buffer[64];
  for (int pass = 0; pass < 2; ++pass)
    for (const Case& c : cases) {
      std::strcpy(buffer, c.option);
      EXPECT_EQ(scope.LobPayer(buffer), c.answer) << c.option << " pass " << pass;
      EXPECT_EQ(scope.LobPayer(c.option), c.answer) << c.option << " pass " << pass;
    }
  const std::string& kept = scope.LobPayer("Ansi_Force_Line_Ambulance_CR1_List");
  for (const char* other :
       {"Ansi_Force_Line_Spinal_CR2_List", "Ansi_Force_Line_Clia_Num_REF_List", "Ansi_Force_Line_Referral_Num_REF_List",
        "Ansi_Force_Line_Service_Facility_List", "Ansi_Force_Line_Assistant_Surgeon_List",
        "Ansi_Force_Line_Initial_Treat_DTP_List", "Ansi_Force_Line_Ordering_Provider_List",
        "Ansi_Force_Line_Refer2nd_Provider_List", "Ansi_Force_Line_Acute_Manifest_DTP_List",
        "Ansi_Force_Line_Prior_Auth_Num_REF_List", "Ansi_Force_Line_Referring_Provider_List",
        "Ansi_Force_Line_Rendering_Provider_List", "Ansi_Force_Line_Amb_Pick_Up_Location_List",
        "Ansi_Force_Line_Supervising_Provider_List", "Ansi_Force_Line_Amb_Drop_Off_Location_List"})
    scope.LobPayer(other);
  EXPECT_EQ(kept, "Y") << "an answer handed out stays valid as others are added";

  // The lists by their text, for the code the scope has now.
  struct ListCase {
    const char* code;
    const char* list;
    bool in;
  } lists[] = {{"00640", "00640|88848", true}, {"00640", "00900|84980", false}, {"00900", "00640|88848", false},
               {"00900", "00900|84980", true}, {"00900", kListD.data(), true},  {"00640", kListA.data(), true}};
  for (int pass = 0; pass < 2; ++pass)
    for (const ListCase& c : lists) {
      scope.code = c.code;
      std::strcpy(buffer, c.list);
      EXPECT_EQ(scope.In(buffer), c.in) << c.code << " in " << c.list;
    }
  // The lists of the writers themselves, kept by where they lie, answered
  // again when the code changes between asks.
  for (int pass = 0; pass < 2; ++pass)
    for (const char* code : {"00640", "00900", "00590", "00900", "AVAMN", "10202", ""})
      for (const std::string_view list : {kListA, kListB, kListC, kListD, kListE, kListF, kListA}) {
        scope.code = code;
        EXPECT_EQ(scope.In(list), InList(code, list)) << code << " in " << list << " pass " << pass;
      }
}

// The answers outlive a scope (the next claim's scope finds them) only
// while the LOB, the payer and the options' texts are the same.
TEST(RecordScopeAnswers, AreAskedAgainForAnotherLobPayerOrOptionText) {
  ScopeRun t;
  const char* const option = "Ansi_Force_Line_Ambulance_CR1_List";
  t.run.options.SetText(option, "|MCB||");
  const auto answer = [&] { return RecordScope(t.run).LobPayer(option); };
  EXPECT_EQ(answer(), "Y");
  EXPECT_EQ(answer(), "Y") << "kept for the next claim";
  t.run.options.SetText(option, "|COM||");
  EXPECT_EQ(answer(), "N") << "the option's text changed";
  t.run.row.Lob = "COM";
  EXPECT_EQ(answer(), "Y") << "another LOB";
  t.run.options.SetText(option, "|COM|99999|");
  EXPECT_EQ(answer(), "N") << "another payer list";
  t.run.row.Payer = "99999";
  EXPECT_EQ(answer(), "Y") << "another payer";
  prepcore::PrepareOptions copy = t.run.options;
  copy.SetText(option, "|MCB||");
  t.run.options = copy;
  EXPECT_EQ(answer(), "N") << "options assigned from elsewhere";
}

// The answers a claim's lines share are each the scope's own answer.
TEST(RecordScopeAnswers, LineAnswersAreTheScopesOwn) {
  for (const char* code : {"00640", "00900", "NV900", "00720"}) {
    ScopeRun t;
    t.run.m.ClaimIntermediaryCode = code;
    t.run.options.SetText("Ansi_Force_Line_Rendering_Provider_List", "|MCB||");
    t.run.options.SetText("Ansi_Force_Line_Ordering_Provider_List", "|COM||");
    t.run.options.SetText("Ansi_Force_Line_Service_Facility_Ambulance_List", "|MCB|12345|");
    t.run.options.SetText("Ansi_Force_Line_Spinal_CR2_List", "|MCB||");
    t.run.options.SetText("Ansi_Force_Line_Mammography_Cert_Num_List", "|MCB||");
    t.run.options.Set("Force_Line_Level_Rendering_Provider", true);
    t.run.options.Set("Use_Advanced_Line_Item_Control_Number_Algorithm", true);
    RecordScope scope(t.run);
    const LineAnswers& a = scope.Lines();
    EXPECT_EQ(&scope.Lines(), &a) << "answered once";
    EXPECT_EQ(a.ListA, scope.In(kListA)) << code;
    EXPECT_EQ(a.ListB, scope.In(kListB)) << code;
    EXPECT_EQ(a.ListD, scope.In(kListD)) << code;
    EXPECT_EQ(a.AnsiTypeOfService, scope.On("Enable_Ansi_Type_Of_Service"));
    EXPECT_EQ(a.AnesthesiaMinutesForTos07, scope.On("Force_Anesthesia_Minutes_For_Tos_07"));
    EXPECT_TRUE(a.LineLevelRendering);
    EXPECT_TRUE(a.AdvancedLineItemControl);
    EXPECT_EQ(a.DefaultQualifier, GetDefaultIdQualifier("MCB", code));
    EXPECT_EQ(a.ForceLineRendering, "Y");
    EXPECT_EQ(a.ForceLineOrdering, "N");
    EXPECT_EQ(a.ServiceFacility, scope.LobPayer("Ansi_Force_Line_Service_Facility_List"));
    EXPECT_EQ(a.ServiceFacilityAmbulance, "Y");
    EXPECT_EQ(a.FlagsBefore, "NYNNNNNNNNNN");
    EXPECT_EQ(a.FlagsAfter, "NNNNNY");
  }
}

// The next claim's scope takes the line answers of the last only while
// the receiver, LOB, payer and options they came from are the same.
TEST(RecordScopeAnswers, LineAnswersOutliveAScopeOnlyWhileTheirInputsStay) {
  ScopeRun t;
  t.run.m.ClaimIntermediaryCode = "00640";
  t.run.options.SetText("Ansi_Force_Line_Rendering_Provider_List", "|MCB||");
  const auto answers = [&] { return RecordScope(t.run).Lines(); };
  EXPECT_EQ(answers().ForceLineRendering, "Y");
  EXPECT_FALSE(answers().LineLevelRendering);
  t.run.options.Set("Force_Line_Level_Rendering_Provider", true);
  EXPECT_TRUE(answers().LineLevelRendering) << "a switch set between claims";
  t.run.options.SetText("Ansi_Force_Line_Rendering_Provider_List", "|COM||");
  EXPECT_EQ(answers().ForceLineRendering, "N") << "a list changed between claims";
  t.run.row.Lob = "COM";
  EXPECT_EQ(answers().ForceLineRendering, "Y") << "another LOB";
  EXPECT_EQ(answers().DefaultQualifier, GetDefaultIdQualifier("COM", "00640"));
  t.run.m.ClaimIntermediaryCode = kListD.substr(0, 5);
  EXPECT_TRUE(answers().ListD) << "another receiver";
  EXPECT_EQ(answers().DefaultQualifier, GetDefaultIdQualifier("COM", kListD.substr(0, 5)));
  prepcore::PrepareOptions copy = t.run.options;
  copy.Set("Force_Line_Level_Rendering_Provider", false);
  t.run.options = copy;
  EXPECT_FALSE(answers().LineLevelRendering) << "options assigned from elsewhere";
  // Two scopes alive at once, of other LOBs: each its own answers.
  RecordScope com(t.run);
  t.run.row.Lob = "MCB";
  RecordScope mcb(t.run);
  EXPECT_EQ(mcb.Lines().ForceLineRendering, "N");
  EXPECT_EQ(com.Lines().ForceLineRendering, "Y");
}

// Each scope's ANSI version level is its own version's, one claim after
// another with the same or another version.
TEST(RecordScopeAnswers, VersionLevelIsEachScopesOwn) {
  ScopeRun t;
  for (const char* version : {"005010A1", "005010A1", "004010A1", "", "005010", "005010A2", "005010A1", "XYZ"}) {
    t.run.DefaultSubmitter.AnsiVersion = version;
    const RecordScope scope(t.run);
    EXPECT_EQ(scope.ordinal, prepcore::AnsiVersionOrdinal(version)) << version;
    EXPECT_EQ(scope.v5010, scope.ordinal >= 2) << version;
  }
}

// A tax ID is written with its separator by its qualifier, two characters
// or not.
TEST(RecordScopeFormats, TaxIdQualifiersTakeTheSeparator) {
  ScopeRun t;
  t.run.options.Set("Ansi_Force_Separator_Fed_Tax_EIN", true);
  t.run.options.Set("Ansi_Force_Separator_Fed_Tax_SSN", true);
  RecordScope scope(t.run);
  for (const char* qualifier : {"24", "EI", "34", "SY", "XX", "1G", "2", "E", "", "EI ", "24|EI", "|E", "E|", "SYS"}) {
    prepcore::TRecIDInfoRecord id;
    id.Sequence = 3;
    id.Id = "123456789";
    id.Qualifier = qualifier;
    prepcore::FlatRecord written("X"), expected("X");
    WriteIdFields(written, id, scope);
    WriteZeroPadded(expected, 3, 5);
    expected.Text(InList(qualifier, "24|EI|34|SY") ? FormatTaxIdSeparator(id.Id, qualifier, t.run.options) : id.Id, 50);
    expected.Text(qualifier, 3).Blank(30);
    EXPECT_EQ(written.text(), expected.text()) << '"' << qualifier << '"';
    if (std::string_view(qualifier) == "EI") EXPECT_NE(written.text().find("12-3456789"), std::string::npos);
  }
}

// A count written in place is the formatted count, marked where it does
// not fit.
TEST(RecordScopeFormats, CountsInPlaceAreTheFormattedCount) {
  for (const int width : {1, 2, 5, 9, 12})
    for (const std::int64_t value : {0LL, 1LL, 9LL, 10LL, 99LL, 100LL, 99999LL, 999999LL, 1000000LL, 123456789LL,
                                     -1LL, -42LL}) {
      prepcore::FlatRecord direct("X"), formatted("X");
      WriteCount(direct, width, value);
      formatted.Number(common::flatfile::ZeroFillNumericText(std::to_string(value), width), width);
      EXPECT_EQ(direct.text(), formatted.text()) << value << " at " << width;
      EXPECT_EQ(direct.OverflowPosition(), formatted.OverflowPosition()) << value << " at " << width;
    }
}

// A cut count keeps its last digits, zero-filled; a negative one is none.
TEST(RecordScopeFormats, CutCountsKeepTheirLastDigits) {
  const struct {
    int width;
    std::int64_t value;
    const char* text;
  } cases[] = {{2, 0, "00"},   {2, 7, "07"},     {2, 99, "99"},     {2, 100, "00"},      {2, 1234, "34"},
               {2, -5, "00"},  {3, 42, "042"},   {3, 1042, "042"},  {5, 123456, "23456"}, {1, 10, "0"},
               {9, 7, "000000007"}, {19, 5, "0000000000000000005"}};
  for (const auto& c : cases) {
    prepcore::FlatRecord r("X");
    WriteCutCount(r, c.width, c.value);
    EXPECT_EQ(r.text(), std::string("X") + c.text) << c.value << " at " << c.width;
    EXPECT_EQ(r.OverflowPosition(), 0) << c.value << " at " << c.width;
  }
}

// Written in place, a sequence is the formatted text at its width: short
// values zero-filled, long and negative ones as the format gives them.
TEST(RecordScopeFormats, ZeroPaddedDigitsInPlaceAreTheFormattedText) {
  for (const int digits : {1, 2, 5, 8, 9, 12})
    for (const int value : {0, 7, 42, 99999, 100000, 12345678, 123456789, 2147483647, -1, -123456}) {
      prepcore::FlatRecord direct("X"), formatted("X");
      WriteZeroPadded(direct, value, digits);
      formatted.Text(ZeroPaddedDigits(value, digits), digits);
      EXPECT_EQ(direct.text(), formatted.text()) << value << " at " << digits;
      EXPECT_EQ(direct.OverflowPosition(), 0) << value << " at " << digits;
    }
}

// A whole number rounds as llround does: halves away from zero, the
// doubles either side of each half and of the range where every double is
// whole, and values beyond it.
TEST(RecordScopeFormats, RoundWholeIsLlround) {
  const double two52 = 4503599627370496.0;
  for (const double base : {0.0, 0.5, 1.0, 1.5, 2.5, 3.49, 99.5, 1e6 + 0.5, 123456789.5, two52 / 2 + 0.5, two52 - 1.5,
                            two52 - 0.5, two52, two52 + 1, 2 * two52 + 2, 1e18})
    for (const double sign : {1.0, -1.0}) {
      const double value = sign * base;
      for (const double v : {value, std::nextafter(value, -1e300), std::nextafter(value, 1e300)})
        EXPECT_EQ(RoundWhole(v), static_cast<long>(std::llround(v))) << v;
    }
  EXPECT_EQ(RoundWhole(0.49999999999999994), 0);
  EXPECT_EQ(RoundWhole(-0.0), 0);
}

}  // namespace
}  // namespace profprepare
