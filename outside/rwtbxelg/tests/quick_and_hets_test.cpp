/*
 * Runs two library calls against a scratch installation: one turns a stored quick request into an
 * eligibility line, the other writes a Medicare HETS 270 file straight from the values in its
 * record. The first is judged by its return code and the rows in the lines table, the second by
 * its code and the file in the server folder. Googletest builds a new fixture object, and so a new
 * installation, for each test, which is why request numbers and file names can be reused.
 */
#include <gtest/gtest.h>

#include "eligibility/library/eligibility_library.h"
#include "outside/rwtbxelg/eligibility_library.h"
#include "outside/rwtbxelg/tests/eligibility_fixture.h"

namespace rwtbxelg::testing {
namespace {

using eligibility::CallGenerateServiceTypeEligibilityRequest;
using eligibility::CallPrepareMedicareHETSEligibilityRequest;

class QuickRequestTest : public ::testing::Test {
 protected:
  // The number is the one given to AddRequest, not the record number it returns.
  eligibility::TServiceTypeEligibilityRequest request(long number) const {
    eligibility::TServiceTypeEligibilityRequest r{};
    site_.FillHead(r);
    r.Institutional = 1;
    r.RequestNumber = static_cast<std::int32_t>(number);
    return r;
  }

  EligibilityInstallation site_;
};

TEST_F(QuickRequestTest, AQuickRequestGetsLineOneOnce) {
  // The dates differ from the fixture's default of 20231001, so finding them in the line proves
  // they came from this request.
  site_.AddRequest(5, {{"E_SVTYPE", "30"}, {"E_FACTYPE", "21"}, {"E_SERVFROM", "20231002"}, {"E_SERVTHRU", "20231009"}});
  auto r = request(5);
  const auto first = CallGenerateServiceTypeEligibilityRequest(r);
  ASSERT_EQ(first.code, 0) << first.message;
  auto lines = site_.LineRows(5);
  ASSERT_EQ(lines.size(), 1u);
  const Fields& line = lines.front();
  EXPECT_EQ(line.at("EL_LINE"), "1");
  EXPECT_EQ(line.at("EL_SVTYPE"), "30");
  EXPECT_EQ(line.at("EL_ELDTQ"), "291");
  EXPECT_EQ(line.at("EL_ELDTFR"), "20231002");
  EXPECT_EQ(line.at("EL_ELDTTH"), "20231009");
  EXPECT_EQ(line.at("EL_AICD01"), "21");
  EXPECT_EQ(line.at("EL_AICDQ01"), "ZZ");

  // A repeated call succeeds as well, but must not add a second line.
  EXPECT_EQ(CallGenerateServiceTypeEligibilityRequest(r).code, 0);
  EXPECT_EQ(site_.LineRows(5).size(), 1u);

  // Without a facility type nothing goes into the additional information.
  site_.AddRequest(6, {{"E_SVTYPE", "AL"}});
  auto plain = request(6);
  ASSERT_EQ(CallGenerateServiceTypeEligibilityRequest(plain).code, 0);
  lines = site_.LineRows(6);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.front().at("EL_AICD01"), "");
  EXPECT_EQ(lines.front().at("EL_AICDQ01"), "");
}

TEST_F(QuickRequestTest, ALockedOrMissingRequestGetsItsCode) {
  const long rec = site_.AddRequest(8, {{"E_SVTYPE", "30"}});
  // Another workstation holds the request: its own engine session.
  const CODE4 other = code4initP();
  // Opens the institutional requests table, which matches the default installation of site_.
  const DATA4 held = d4open(other, (site_.dataDir() + "BCELGRQ.DBF").c_str());
  ASSERT_NE(held, 0);
  // The lock goes by record number, hence the value kept from AddRequest.
  ASSERT_EQ(d4lock(held, rec), 0);
  auto r = request(8);
  const auto locked = CallGenerateServiceTypeEligibilityRequest(r);
  EXPECT_EQ(locked.code, kGenerateLocked);
  EXPECT_EQ(locked.message, "The service type request is in use elsewhere");
  EXPECT_TRUE(site_.LineRows(8).empty());
  d4unlock(held);
  code4initUndo(other);
  // With the lock gone the same request goes through, so the refusal left nothing behind that
  // blocks it.
  EXPECT_EQ(CallGenerateServiceTypeEligibilityRequest(r).code, 0);

  auto missing = request(99);
  EXPECT_EQ(CallGenerateServiceTypeEligibilityRequest(missing).code, kGenerateNotFound);
}

class HetsRequestTest : public ::testing::Test {
 protected:
  // A valid baseline with no period and all flags zero. Tests change single values in their own
  // copy.
  eligibility::TMedicareHETSPrepareRequest request() const {
    eligibility::TMedicareHETSPrepareRequest r{};
    site_.FillHead(r);
    r.RequestFileName.Set("HETS270.DAT");
    r.SubmitterID.Set("SUBMIT01");
    r.ProviderNPI.Set("1234567893");
    r.ProviderType.Set("1P");
    r.SubscriberLastName.Set("DOE");
    r.SubscriberFirstName.Set("JANE");
    r.SubscriberGender.Set("F");
    // Days are counted from 30 December 1899: 1 January 1970 is 25569, and 73 more days reach 15
    // March.
    r.SubscriberBirthDate = 25642;  // 15 March 1970
    r.SubscriberID.Set("123456789A");
    return r;
  }
  std::string file() const { return site_.ReadServerFile("HETS270.DAT"); }

  EligibilityInstallation site_;
};

TEST_F(HetsRequestTest, TheFileParsesWithItsPeriodAndTestFlag) {
  auto r = request();
  r.PeriodFrom = 45200;  // 1 October 2023
  // Thirty days after the start, 31 October, which the DTP segment below must show as 20231031.
  r.PeriodThru = 45230;
  r.TestSubmission = 1;
  r.PsychiatricData = 1;
  ASSERT_EQ(CallPrepareMedicareHETSEligibilityRequest(r).code, 0);
  std::string text = file();
  ExpectEnvelopeConsistent(text);
  EXPECT_EQ(LoopTree(ParseX12(site_.serverDir() + "HETS270.DAT")),
            "ISA/1 GS/1 ST/1 2000A/1 2100A/2 2000B/1 2100B/2 2000C/1 2100C/2 2110C/3 2110C/3 2110C/3 SE/1 GE/1 "
            "IEA/1");
  // The ISA is 105 characters without its terminator, so offset 102 is the one-character usage
  // indicator, just before the last separator and element.
  EXPECT_EQ(Segments(text).front().substr(102, 1), "T");
  for (const char* e : {"NM1*PR*2*CMS*****PI*CMS~", "NM1*1P*1******XX*1234567893~",
                        "NM1*IL*1*DOE*JANE****MI*123456789A~", "DMG*D8*19700315*F~",
                        "DTP*291*RD8*20231001-20231031~", "EQ*30~", "EQ*A7~", "EQ*A8~", "*X*005010X279A1~"})
    EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;

  // Current eligibility: no period, production.
  r = request();
  // Writes to the same file name, so a DTP or EQ*A7 left from the first run would show up in the
  // checks below.
  ASSERT_EQ(CallPrepareMedicareHETSEligibilityRequest(r).code, 0);
  text = file();
  ExpectEnvelopeConsistent(text);
  EXPECT_EQ(text.find("DTP"), std::string::npos);
  EXPECT_EQ(text.find("EQ*A7"), std::string::npos);
  EXPECT_EQ(Segments(text).front().substr(102, 1), "P");
}

TEST_F(HetsRequestTest, BadValuesAndNamesGiveTheirCodesAndKeepTheEarlierFile) {
  // Known content lets each case show that a refused call neither replaced nor emptied the file.
  site_.WriteServerFile("HETS270.DAT", "EARLIER");
  const struct {
    const char* name;
    void (*change)(eligibility::TMedicareHETSPrepareRequest&);
    std::int32_t code;
  } cases[] = {
      {"no NPI", [](auto& r) { r.ProviderNPI.Set(""); }, kHetsMissingValue},
      {"no HICN", [](auto& r) { r.SubscriberID.Set(""); }, kHetsMissingValue},
      {"no last name", [](auto& r) { r.SubscriberLastName.Set(""); }, kHetsMissingValue},
      {"separator in a name", [](auto& r) { r.SubscriberFirstName.Set("JA*NE"); }, kHetsSeparator},
      {"a path for a name", [](auto& r) { r.RequestFileName.Set("..\\HETS270.DAT"); }, kHetsBadFileName},
      {"no name", [](auto& r) { r.RequestFileName.Set(""); }, kHetsBadFileName},
  };
  // Each case starts from a fresh valid request and spoils one value, so the code can only come
  // from that value.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = request();
    c.change(r);
    const auto result = CallPrepareMedicareHETSEligibilityRequest(r);
    EXPECT_EQ(result.code, c.code);
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(file(), "EARLIER");
  }
}

}  // namespace
}  // namespace rwtbxelg::testing
