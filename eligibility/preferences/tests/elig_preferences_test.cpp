// The preferences dialog's rules, headless, and the hand-over to the settings.
#include "eligibility/preferences/elig_preferences.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "eligibility/preferences/tests/eligibility_party_fixture.h"

namespace eligibility {
namespace {

using List = EligPreferencesLogic::List;
using platform::ModalResult;

// Drives the logic without widgets. A test fills values and rules, opens the logic, calls the
// handlers the buttons would call and reads the result from values() after FormClose; questions
// and messages go through the fixture's ui.
class PreferencesDialog : public testing::PartyTables {
 protected:
  // Works from values and rules as they stand at the call, so a test that changes a rule opens a
  // second logic to see its effect.
  EligPreferencesLogic open(bool institutional = true) {
    EligPreferencesLogic logic(institutional, values, rules, parties);
    logic.FormShow();
    return logic;
  }

  EligibilityPreferences values;
  EligibilitySiteRules rules;
};

TEST_F(PreferencesDialog, PredefinedEntriesAreProtectedOnlyWithTheSameUsage) {
  rules.PredefinedPayers = "11111|MCA|U|22222|COM|B|";
  values.PreferredPayers = "11111|MCA|U|22222|COM|U|";  // the second with another usage
  auto logic = open();
  ASSERT_EQ(logic.payers().size(), 2u);
  // Row 0 equals a predefined entry in all three fields. Row 1 is predefined with usage B but
  // preferred with U, so it counts as the user's own entry.
  EXPECT_TRUE(logic.PayerProtected(0));
  EXPECT_FALSE(logic.PayerProtected(1));
  logic.Select(List::Payers, 0);
  EXPECT_FALSE(logic.buttons(List::Payers).remove);
  logic.BtnRemovePayerClick();  // refused without a question
  EXPECT_EQ(logic.payers().size(), 2u);
  logic.Select(List::Payers, 1);
  EXPECT_TRUE(logic.buttons(List::Payers).remove);

  // With this rule on, the same predefined row can be removed, though only after the question is
  // answered.
  rules.AllowPredefinedPayerDeletion = true;
  auto free = open();
  free.Select(List::Payers, 0);
  EXPECT_TRUE(free.buttons(List::Payers).remove);
  // The answer is queued before the click because the question is asked inside the handler.
  ui.answerNext(ModalResult::ok);
  free.BtnRemovePayerClick();
  EXPECT_EQ(ui.texts().back(), kRemovePayerQuestion);
  free.FormClose(true);
  EXPECT_EQ(free.values().PreferredPayers, "22222|COM|U|");
}

// Calls the payer handlers directly although their buttons are hidden: the logic itself has to
// refuse, not just the page.
TEST_F(PreferencesDialog, ForbiddenEditingHidesThePayerButtonsButKeepsProvidersEditable) {
  rules.AllowPreferredPayerAdd = false;
  rules.AllowFullPayerSelectionChange = false;
  values.PreferredPayers = "11111|MCA|U|22222|COM|B|";
  values.PreferredProviders = "17|18|";
  auto logic = open();
  EXPECT_FALSE(logic.PayerButtonsVisible());
  EXPECT_FALSE(logic.check(kAllowServiceTypeFullPayerSelection).enabled);
  logic.Select(List::Payers, 0);
  logic.BtnDownClick(List::Payers);
  parties.payerAnswer = payer("44444", "MCB", "H", "MEDICARE PART B");
  logic.BtnAddPayerClick();
  // No recorded options means that the selection dialog was never opened, so the queued answer was
  // not used.
  EXPECT_TRUE(parties.payerOptions.empty());
  logic.Select(List::Providers, 0);
  // The selection follows the moved row: 17 goes below 18 and stays selected, so the removal takes
  // 17 and leaves 18.
  logic.BtnDownClick(List::Providers);
  ui.answerNext(ModalResult::ok);
  logic.BtnRemoveProviderClick();  // 17, moved below 18
  logic.FormClose(true);
  EXPECT_EQ(logic.values().PreferredPayers, "11111|MCA|U|22222|COM|B|");
  EXPECT_EQ(logic.values().PreferredProviders, "18|");

  // With an empty list the full selection box may be switched all the same.
  values.PreferredPayers = "99999|MCA|U|";
  // 99999 has no payer row, so the list is empty after reading even though its stored text is not.
  auto empty = open();
  EXPECT_TRUE(empty.check(kAllowServiceTypeFullPayerSelection).enabled);
}

TEST_F(PreferencesDialog, DependentBoxesAreUncheckedWhenDisabledAndStoredOff) {
  core::Settings s;
  s.DefaultUB92InfoSourceIDTypeToNAIC = true;
  s.UseUB92GenericTaxIDTypeFI = true;
  s.LoadUB92InfoReceiverWithTaxID = true;
  values = PreferencesOf(s, true);
  auto logic = open();
  EXPECT_TRUE(logic.check(kDefaultInfoSourceIDTypeToNAIC).checked);
  EXPECT_TRUE(logic.check(kUseGenericTaxIDTypeFI).enabled);
  // Clearing the payer default has to clear the NAIC box along with disabling it; otherwise a
  // disabled box could still be stored as on.
  logic.Click(kDefaultInfoSourceToPayer, false);
  EXPECT_FALSE(logic.check(kDefaultInfoSourceIDTypeToNAIC).checked);
  EXPECT_FALSE(logic.check(kDefaultInfoSourceIDTypeToNAIC).enabled);
  logic.Click(kDefaultInfoSourceToPayer, true);  // enabled again, still off
  EXPECT_TRUE(logic.check(kDefaultInfoSourceIDTypeToNAIC).enabled);
  EXPECT_FALSE(logic.check(kDefaultInfoSourceIDTypeToNAIC).checked);
  logic.Click(kDefaultInfoSourceToPayer, false);
  // With the payer default already off, this clears the other box too; the generic tax ID type is
  // expected to be stored off from this state.
  logic.Click(kLoadInfoReceiverWithTaxID, false);
  logic.FormClose(true);
  StorePreferences(s, true, logic.values());
  EXPECT_FALSE(s.DefaultUB92InfoSourceToPayer);
  EXPECT_FALSE(s.DefaultUB92InfoSourceIDTypeToNAIC);
  EXPECT_FALSE(s.UseUB92GenericTaxIDTypeFI);
}

TEST_F(PreferencesDialog, TheOrganisationBoxIsProfessionalOnly) {
  core::Settings s;
  s.Load1500InfoReceiverWithOrganization = true;
  values = PreferencesOf(s, true);
  // PreferencesOf is not relied on here: the flag is forced on to show that opening an
  // institutional logic clears it.
  values.Checks[kLoadInfoReceiverWithOrganization] = true;  // whatever the caller hands over
  auto inst = open(true);
  EXPECT_FALSE(inst.check(kLoadInfoReceiverWithOrganization).checked);
  EXPECT_FALSE(inst.check(kLoadInfoReceiverWithOrganization).enabled);
  // A click on the disabled box must have no effect either.
  inst.Click(kLoadInfoReceiverWithOrganization, true);
  inst.FormClose(true);
  // Turned off before storing, so that a stray write of the clicked box would show up as true.
  s.Load1500InfoReceiverWithOrganization = false;
  StorePreferences(s, true, inst.values());
  EXPECT_FALSE(s.Load1500InfoReceiverWithOrganization);  // the professional key is not touched

  values = PreferencesOf(s, false);
  auto prof = open(false);
  EXPECT_TRUE(prof.check(kLoadInfoReceiverWithOrganization).enabled);
  prof.Click(kLoadInfoReceiverWithOrganization, true);
  prof.FormClose(true);
  StorePreferences(s, false, prof.values());
  EXPECT_TRUE(s.Load1500InfoReceiverWithOrganization);
}

TEST_F(PreferencesDialog, AddingAPayerSelectsADuplicateRefusesMedigapAndAddsAnotherUsage) {
  values.PreferredPayers = "11111|MCA|U|";
  auto logic = open();
  // Same ID, LOB and usage as the row already listed, so it is a duplicate: the list keeps one row
  // and that row gets selected.
  parties.payerAnswer = payer("11111", "MCA", "U", "MEDICARE PART A");
  logic.BtnAddPayerClick();
  ASSERT_EQ(parties.payerOptions.size(), 1u);
  EXPECT_TRUE(parties.payerOptions[0].Institutional);
  EXPECT_FALSE(parties.payerOptions[0].Professional);
  EXPECT_EQ(parties.payerOptions[0].SortOrder, 1);
  EXPECT_EQ(logic.payers().size(), 1u);
  EXPECT_EQ(logic.selected(List::Payers), 0);

  // An empty usage is taken as B, which differs from the listed U, so the same payer and LOB give
  // a second row.
  parties.payerAnswer = payer("11111", "MCA", "", "MEDICARE PART A");  // usage B
  logic.BtnAddPayerClick();
  ASSERT_EQ(logic.payers().size(), 2u);
  EXPECT_EQ(logic.payers()[1].Usage, "B");
  EXPECT_EQ(logic.selected(List::Payers), 1);

  // The GAP line of business is refused with a message, and the list keeps its two rows.
  parties.payerAnswer = payer("55555", "GAP", "H", "MEDIGAP");
  logic.BtnAddPayerClick();
  EXPECT_EQ(ui.texts().back(), kMedigapRefusedText);
  EXPECT_EQ(logic.payers().size(), 2u);

  // The stub clears each answer once it is used, so this call finds none and comes back as a
  // cancelled dialog.
  logic.BtnAddPayerClick();  // cancelled
  EXPECT_EQ(logic.payers().size(), 2u);
  // Cancel is the answer to the removal question, so the selected second row stays.
  ui.answerNext(ModalResult::cancel);
  logic.BtnRemovePayerClick();
  EXPECT_EQ(logic.payers().size(), 2u);
  logic.FormClose(true);
  EXPECT_EQ(logic.values().PreferredPayers, "11111|MCA|U|11111|MCA|B|");
}

TEST_F(PreferencesDialog, AddingProvidersUsesTheClaimKindsFilters) {
  auto inst = open(true);
  parties::TProviderSelection p;
  p.RecSeq = 19;
  p.ProviderID = "CIG0045";
  p.Name = "LAKE HOSPITAL";
  parties.providerAnswer = p;
  inst.BtnAddProviderClick();
  ASSERT_EQ(parties.providerOptions.size(), 1u);
  // Leaves out the institutional rows marked N in P_ASSIGNED. The professional selection further
  // down asks for RoleBill Y instead.
  EXPECT_EQ(parties.providerOptions[0].FilterExpression, "(P_ASSIGNED<>'N')");
  EXPECT_TRUE(parties.providerOptions[0].ShowSortPanel);
  EXPECT_EQ(parties.providerOptions[0].StartRecSeq, 0);
  // Queued again because the first click used the answer up; without it the second click would
  // only test a cancel.
  parties.providerAnswer = p;
  inst.BtnAddProviderClick();  // the same sequence again: selected
  EXPECT_EQ(inst.providers().size(), 1u);
  EXPECT_EQ(inst.selected(List::Providers), 0);

  auto prof = open(false);
  parties::TProvider1500Selection q;
  q.RecSeq = 33;
  q.LastName = "SMITH";
  q.FirstName = "JOHN";
  parties.provider1500Answer = q;
  prof.BtnAddProviderClick();
  ASSERT_EQ(parties.provider1500Options.size(), 1u);
  EXPECT_EQ(parties.provider1500Options[0].RoleBill, "Y");
  ASSERT_EQ(prof.providers().size(), 1u);
  // The answer carries no organisation name, so the name is built as last name, comma, first name.
  EXPECT_EQ(prof.providers()[0].Name, "SMITH, JOHN");
}

TEST_F(PreferencesDialog, UpAndDownReorderAndCancelKeepsTheTexts) {
  values.PreferredPayers = "11111|MCA|U|22222|COM|B|";
  values.PreferredProviders = "17|18|19|";
  auto logic = open();
  // Nothing is selected after opening, so neither move button is enabled. From then on Up is off
  // on the first row and Down is off on the last.
  EXPECT_FALSE(logic.buttons(List::Payers).up);
  EXPECT_FALSE(logic.buttons(List::Payers).down);
  logic.Select(List::Payers, 0);
  EXPECT_FALSE(logic.buttons(List::Payers).up);
  EXPECT_TRUE(logic.buttons(List::Payers).down);
  logic.BtnDownClick(List::Payers);
  EXPECT_EQ(logic.selected(List::Payers), 1);
  EXPECT_FALSE(logic.buttons(List::Payers).down);
  // 19 starts at index 2. Two steps bring it to the front, the third finds it there and changes
  // nothing, and the stored text becomes 19, 17, 18.
  logic.Select(List::Providers, 2);
  logic.BtnUpClick(List::Providers);
  logic.BtnUpClick(List::Providers);
  logic.BtnUpClick(List::Providers);  // already first
  EXPECT_EQ(logic.selected(List::Providers), 0);
  EXPECT_FALSE(logic.buttons(List::Providers).up);

  EligPreferencesLogic cancelled(true, values, rules, parties);
  cancelled.FormShow();
  cancelled.BtnDownClick(List::Payers);
  // False stands for Cancel: the lists are not written back, and values() still has the text it
  // was opened with.
  cancelled.FormClose(false);
  EXPECT_EQ(cancelled.values().PreferredPayers, values.PreferredPayers);

  logic.FormClose(true);
  EXPECT_EQ(logic.values().PreferredPayers, "22222|COM|B|11111|MCA|U|");
  EXPECT_EQ(logic.values().PreferredProviders, "19|17|18|");
}

// Needs no tables, as only values pass between the settings and the records. Each setting is
// changed for one claim kind and checked against the other, which would catch a key mapped to the
// wrong kind.
TEST(PreferenceSettings, EachClaimKindHasItsOwnKeysAndSiteRules) {
  core::Settings s;
  s.Preferred1500ServiceTypePayers = "44444|MCB|H|";
  s.Default1500InfoSourceToPayer = false;
  s.AllowUB92ServiceTypePreferredPayerAdd = false;
  s.Predefined1500ServiceTypePayers = "44444|MCB|H|";
  s.Enable1500ServiceTypeRequestForm = false;
  const auto prof = PreferencesOf(s, false);
  EXPECT_EQ(prof.PreferredPayers, "44444|MCB|H|");
  EXPECT_FALSE(prof.Checks[kDefaultInfoSourceToPayer]);
  EXPECT_TRUE(PreferencesOf(s, true).Checks[kDefaultInfoSourceToPayer]);
  EXPECT_FALSE(SiteRulesOf(s, true).AllowPreferredPayerAdd);
  EXPECT_TRUE(SiteRulesOf(s, false).AllowPreferredPayerAdd);
  EXPECT_EQ(SiteRulesOf(s, false).PredefinedPayers, "44444|MCB|H|");
  EXPECT_FALSE(SiteRulesOf(s, false).EnableServiceTypeRequestForm);
  auto changed = prof;
  // Only the professional provider list differs from what was read, and the institutional key must
  // stay empty after the store.
  changed.PreferredProviders = "31|";
  StorePreferences(s, false, changed);
  EXPECT_EQ(s.Preferred1500ServiceTypeProviders, "31|");
  EXPECT_EQ(s.PreferredUB92ServiceTypeProviders, "");
}

}  // namespace
}  // namespace eligibility
