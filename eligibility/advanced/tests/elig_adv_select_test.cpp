/*
 * Exercises the dialog's widget-free logic against a fake that records the options it receives and
 * returns canned selections. The tests cover the lookup kinds, which controls a lookup may change,
 * the thru-date fill, and the passage of values through Load, Read and Clear. Steps within a test
 * depend on the form state left by earlier ones.
 */
#include "eligibility/advanced/elig_adv_select.h"

#include <gtest/gtest.h>

#include "platform/delphi/date_time.h"

namespace eligibility::advanced {
namespace {

namespace parties = claims::operations::list::advanced::parties;

// Fills the selection before returning choose, so even a cancelled call leaves data behind. The
// form must therefore go by the return value, not by whether the selection is empty.
class FakeLookups : public claims::operations::list::advanced::AdvancedFilterLookups {
 public:
  bool SelectPatient(bool institutional, const parties::TPatientSelectionOptions& o,
                     parties::TPatientSelection& p) override {
    ++patientCalls;
    sawInstitutional = institutional;
    sortOrder = o.SortOrder;
    p.LastName = last;
    p.FirstName = first;
    p.PCN = "PCN9";
    return choose;
  }
  bool SelectReferencePayer(const parties::TPayerSelectionOptions& o, parties::TPayerSelection& p) override {
    professional = o.Professional;
    p.PayerID = "00450";
    return choose;
  }
  bool SelectProviderUB92(const parties::TProviderSelectionOptions&, parties::TProviderSelection&) override {
    return false;
  }
  bool SelectProvider1500(const parties::TProvider1500SelectionOptions&, parties::TProvider1500Selection&) override {
    return false;
  }
  void SelectTOB(const reference::codes::assignments::TTobSelectionOptions&, std::string&) override {}
  std::string last = "SMITH", first = "JOHN";
  bool choose = true, sawInstitutional = false, professional = false;
  // Starting at -1 lets the check for sort order 0 prove that the form passed it.
  int patientCalls = 0, sortOrder = -1;
};

TEST(EligAdvSelect, ControlsCarryTheirLookupKinds) {
  EXPECT_EQ(LookupKindOf("CSelPatientPCN"), 1);
  EXPECT_EQ(LookupKindOf("CSelFromName"), 2);
  EXPECT_EQ(LookupKindOf("CSelThruName"), 2);
  EXPECT_EQ(LookupKindOf("CSelPayerID"), 3);
  EXPECT_EQ(LookupKindOf("CSelUserID"), 0);
  EXPECT_EQ(EligAdvSelectControls().size(), 10u);
}

TEST(EligAdvSelect, NameLookupsFillTheThruNameOnlyWhenEmpty) {
  FakeLookups lookups;
  // Built as not institutional on purpose: the patient lookup must still ask for institutional
  // mode, while the payer lookup must ask for professional.
  EligAdvSelectForm form(false, lookups);
  ASSERT_TRUE(form.Lookup("CSelFromName"));
  EXPECT_TRUE(lookups.sawInstitutional) << "the patient dialog in its institutional mode";
  EXPECT_EQ(lookups.sortOrder, 0);
  EXPECT_EQ(form.Text("CSelFromName"), "SMITH,JOHN");
  EXPECT_EQ(form.Text("CSelThruName"), "SMITH,JOHN");
  // The thru name already holds SMITH,JOHN, so this lookup may replace the from name only, even
  // though ADAMS to SMITH is now a wider range.
  lookups.last = "ADAMS";
  form.Lookup("CSelFromName");
  EXPECT_EQ(form.Text("CSelFromName"), "ADAMS,JOHN");
  EXPECT_EQ(form.Text("CSelThruName"), "SMITH,JOHN");
  lookups.last = "YOUNG";
  // Filling runs one way: a lookup on the thru name leaves the from name alone.
  form.Lookup("CSelThruName");
  EXPECT_EQ(form.Text("CSelFromName"), "ADAMS,JOHN");
  EXPECT_EQ(form.Text("CSelThruName"), "YOUNG,JOHN");
  form.Lookup("CSelPatientPCN");
  // The same patient lookup serves both kinds; by PCN it is called with sort order 1, by name with
  // 0.
  EXPECT_EQ(lookups.sortOrder, 1);
  EXPECT_EQ(form.Text("CSelPatientPCN"), "PCN9");
  form.Lookup("CSelPayerID");
  EXPECT_TRUE(lookups.professional);
  // The ID is text, so its leading zeros must survive.
  EXPECT_EQ(form.Text("CSelPayerID"), "00450");
  lookups.choose = false;
  EXPECT_FALSE(form.Lookup("CSelThruName"));
  EXPECT_EQ(form.Text("CSelThruName"), "YOUNG,JOHN") << "a cancelled lookup changes nothing";
}

TEST(EligAdvSelect, ThruDatePrefillClearAndHandBack) {
  FakeLookups lookups;
  EligAdvSelectForm form(true, lookups);
  const TDateTime march = platform::delphi::EncodeDate(2024, 3, 1);
  EXPECT_FALSE(form.EnterThruDate("CSelEntryThruDate")) << "an empty from date leaves it empty";
  form.Date("CSelEntryFromDate") = march;
  EXPECT_TRUE(form.EnterThruDate("CSelEntryThruDate"));
  EXPECT_EQ(form.Date("CSelEntryThruDate"), march);
  // A TDateTime counts days, so this is 6 March 2024. It differs from the from date to show that a
  // filled thru date is not overwritten.
  form.Date("CSelEntryThruDate") = march + 5;
  EXPECT_FALSE(form.EnterThruDate("CSelEntryThruDate"));
  EXPECT_EQ(form.Date("CSelEntryThruDate"), march + 5);

  EligListAdvancedValues in;
  in.userId = "JOE";
  in.submitFrom = march;
  in.invert = true;
  form.Load(in);
  EligListAdvancedValues out = form.Read();
  EXPECT_EQ(out.userId, "JOE");
  EXPECT_EQ(out.submitFrom, march);
  EXPECT_TRUE(out.invert);
  // Checked before Clear, so that the inactive result afterwards is a real change.
  EXPECT_TRUE(out.Active());
  form.Clear();
  out = form.Read();
  EXPECT_FALSE(out.Active()) << "Clear then OK hands back an inactive filter";
  EXPECT_FALSE(out.invert);
}

}  // namespace
}  // namespace eligibility::advanced
