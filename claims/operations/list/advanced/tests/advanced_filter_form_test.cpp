/*
 * Drives the dialog logic through a headless view, with fake lookups and a recording interaction
 * in place of windows. The Dialog fixture plays the widget's part: it creates and opens the form
 * in the program's order and reports typing to it. Tests then call the form's events directly and
 * compare control texts, focus, colours, recorded messages and the options each lookup received.
 * Because the view does not know the form, a plain setValue changes a text without the form
 * noticing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "claims/framework/headless_form_view.h"
#include "claims/operations/list/advanced/advanced_filter_controls.h"
#include "claims/operations/list/advanced/advanced_filter_form.h"
#include "claims/operations/list/advanced/tests/fake_advanced_filter_lookups.h"
#include "dbaccess/cb_values.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/recording_interaction.h"

namespace claims::operations::list::advanced {
namespace {

using platform::delphi::EncodeDate;

// One dialog with everything it depends on. The constructor already runs Create, so a test only
// has to call Open, or Load and Activate separately when the time between them matters.
struct Dialog {
  explicit Dialog(bool professional, AdvancedFilterSettings settings = {})
      : view(AdvancedFilterControls(professional)), form(professional, view, lookups, settings) {
    form.Create();
  }
  // As the dialog opens from the list.
  void Open(const ClaimListAdvancedCriteria& criteria = {}, bool unpaidAge = true) {
    // Load comes before Activate so that the loaded provider becomes the last looked-up one.
    form.Load(criteria, unpaidAge);
    form.Activate();
  }
  // The user types into a control.
  void Type(std::string_view control, std::string_view text) {
    // The view has no link to the form, so the change has to be reported by hand, as the widget
    // would do it.
    view.setFocus(control);
    view.setValue(control, text);
    form.Changed(control);
  }
  // The order of these members matters: the form keeps references to view and lookups, so both
  // must be built before it and destroyed after it. In the same way, ui must outlive the scope
  // that installs it.
  framework::HeadlessFormView view;
  FakeLookups lookups;
  AdvancedFilterForm form;
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scoped{ui};
};

AdvancedFilterSettings AltStatus(bool on) {
  AdvancedFilterSettings s;
  s.altStatusEnabled = on;
  return s;
}

// Gives each criterion that the claim type can edit a value of its own, so a control tied to the
// wrong field shows up. The record sequence is 0 for institutional claims because Read returns 0
// there. Type of bill is empty for professional claims: with no control, Clear could not empty it
// and Read would return the loaded value.
ClaimListAdvancedCriteria Everything(bool professional) {
  ClaimListAdvancedCriteria c;
  c.patientPcn = "PCN1";
  c.fromName = "SMITH,JO";
  c.thruName = "SMYTHE";
  c.payerId = "MCR01";
  c.provider = "PROV1";
  c.billingProviderRecordSequence = professional ? 31 : 0;
  c.serviceFrom = EncodeDate(2024, 1, 2);
  c.serviceThru = EncodeDate(2024, 2, 3);
  c.entryFrom = EncodeDate(2024, 3, 4);
  c.entryThru = EncodeDate(2024, 4, 5);
  c.transmitFrom = EncodeDate(2024, 5, 6);
  c.transmitThru = EncodeDate(2024, 6, 7);
  c.paidFrom = EncodeDate(2024, 7, 8);
  c.paidThru = EncodeDate(2024, 8, 9);
  c.transmitSerialFrom = "000001";
  c.transmitSerialThru = "000009";
  c.transmitBatchFrom = "1";
  c.transmitBatchThru = "9";
  c.typeOfBill = professional ? "" : "13";
  c.source = "I";
  c.media = "E";
  c.alternateStatus = "FRZ";
  c.unpaidAgeDays = 45;
  c.userId = "JANE";
  c.invert = true;
  return c;
}

bool SameCriteria(const ClaimListAdvancedCriteria& a, const ClaimListAdvancedCriteria& b) {
  // The tuples hold references into a and b, which outlive the comparison. A criterion missing
  // from this list would go unchecked, so a new one has to be added here too.
  auto tie = [](const ClaimListAdvancedCriteria& c) {
    return std::tie(c.patientPcn, c.fromName, c.thruName, c.payerId, c.provider, c.billingProviderRecordSequence,
                    c.serviceFrom, c.serviceThru, c.entryFrom, c.entryThru, c.transmitFrom, c.transmitThru,
                    c.paidFrom, c.paidThru, c.transmitSerialFrom, c.transmitSerialThru, c.transmitBatchFrom,
                    c.transmitBatchThru, c.typeOfBill, c.source, c.media, c.alternateStatus, c.unpaidAgeDays,
                    c.userId, c.invert);
  };
  return tie(a) == tie(b);
}

// Loads a full set and reads it back unchanged, then expects a cleared dialog to read as default
// criteria. Both claim types run through it because their control tables differ.
TEST(AdvancedFilterForm, EveryCriterionSurvivesTheDialogAndClearEmptiesThemAll) {
  for (bool professional : {false, true}) {
    SCOPED_TRACE(professional ? "professional" : "institutional");
    Dialog d(professional, AltStatus(true));
    const ClaimListAdvancedCriteria all = Everything(professional);
    d.Open(all);
    EXPECT_TRUE(SameCriteria(d.form.Read(), all));
    EXPECT_EQ(d.view.value("CSelServFromDate"), dbaccess::DateToDisplay(all.serviceFrom));
    d.form.Clear();
    const ClaimListAdvancedCriteria cleared = d.form.Read();
    EXPECT_TRUE(SameCriteria(cleared, ClaimListAdvancedCriteria{})) << cleared.patientPcn << cleared.provider;
    EXPECT_EQ(d.view.value(kUnpaidAge), "0");
  }
}

// Covers both positions of the two switches, with one claim type each. The record sequence stays
// hidden even when everything is switched on, and the professional dialog has no type of bill
// control at all.
TEST(AdvancedFilterForm, TheSwitchesOfTheListShowAndEnableTheirControls) {
  Dialog off(false, AltStatus(false));
  off.Open({}, false);
  EXPECT_FALSE(off.view.visible(kAltStatus));
  EXPECT_FALSE(off.view.visible(kAltStatusLabel));
  EXPECT_FALSE(off.view.enabled(kUnpaidAge));
  Dialog on(true, AltStatus(true));
  on.Open({}, true);
  EXPECT_TRUE(on.view.visible(kAltStatus));
  EXPECT_TRUE(on.view.enabled(kUnpaidAge));
  EXPECT_FALSE(on.view.visible(kBillProviderRecSeq));
  EXPECT_FALSE(on.view.hasControl("CSelTOB"));
}

// The pre-fill happens once: after the first entry the thru date is no longer blank.
TEST(AdvancedFilterForm, AnEmptyThruDateTakesItsFromDateOnEntry) {
  Dialog d(false);
  d.Open();
  const std::string date = dbaccess::DateToDisplay(EncodeDate(2024, 3, 1));
  d.Type("CSelPaidFromDate", date);
  EXPECT_TRUE(d.form.Enter("CSelPaidThruDate"));
  EXPECT_EQ(d.view.value("CSelPaidThruDate"), date);
  // A thru date already there, or no from date, stays as it is.
  d.view.setValue("CSelPaidThruDate", "04/01/2024");
  EXPECT_FALSE(d.form.Enter("CSelPaidThruDate"));
  EXPECT_EQ(d.view.value("CSelPaidThruDate"), "04/01/2024");
  // The thru date holds only the picture's separators and so is blank, but its from date is blank
  // as well, which leaves nothing to copy.
  d.view.setValue("CSelEntryThruDate", "  /  /    ");
  EXPECT_FALSE(d.form.Enter("CSelEntryThruDate"));
  // A from date is not the thru side of any pair, so entering it does nothing.
  EXPECT_FALSE(d.form.Enter("CSelPaidFromDate"));
}

// Follows one institutional dialog through its lookups, checking the options passed as well as the
// text written. The blanks in the fake's values show that results are trimmed before they are
// written.
TEST(AdvancedFilterForm, EachLookupKindOpensItsDialogAndFillsItsControl) {
  Dialog d(false);
  d.Open();
  d.lookups.patient.PCN = "PCN77 ";
  d.lookups.patient.LastName = "O'BRIEN ";
  d.lookups.patient.FirstName = "PAT";
  d.view.setValue("CSelPatientPCN", "PC");
  d.view.setValue("CSelTOB", "13");

  d.form.Lookup("CSelFromName");
  EXPECT_EQ(d.lookups.patientOptions.SortOrder, 0);
  EXPECT_EQ(d.lookups.patientOptions.StartPCN, "PC");
  EXPECT_TRUE(d.lookups.institutionalPatient);
  EXPECT_EQ(d.view.value("CSelFromName"), "O'BRIEN,PAT");
  // The thru name was empty, so it follows the from name.
  EXPECT_EQ(d.view.value("CSelThruName"), "O'BRIEN,PAT");
  EXPECT_EQ(d.view.activeControl(), "CSelFromName");

  // A lookup from the thru name must leave the from name alone, hence the different last name.
  d.lookups.patient.LastName = "ZED";
  d.form.Lookup("CSelThruName");
  EXPECT_EQ(d.view.value("CSelFromName"), "O'BRIEN,PAT");
  EXPECT_EQ(d.view.value("CSelThruName"), "ZED,PAT");

  d.form.Lookup("CSelPatientPCN");
  EXPECT_EQ(d.lookups.patientOptions.SortOrder, 1);
  EXPECT_EQ(d.view.value("CSelPatientPCN"), "PCN77");

  d.form.Lookup("CSelPayerID");
  EXPECT_TRUE(d.lookups.payerOptions.Institutional);
  EXPECT_FALSE(d.lookups.payerOptions.Professional);
  EXPECT_EQ(d.lookups.payerOptions.SortOrder, 1);
  EXPECT_EQ(d.view.value("CSelPayerID"), "MCR01");

  d.form.Lookup("CSelProviderID");
  EXPECT_EQ(d.lookups.providerOptions.SortOrder, 0);  // by name when empty
  EXPECT_TRUE(d.lookups.providerOptions.ShowSortPanel);
  EXPECT_EQ(d.view.value("CSelProviderID"), "HOSP1");
  // The second call finds the "HOSP1" written by the first, so the sort order changes from 0 to 1
  // and the text becomes the start key.
  d.form.Lookup("CSelProviderID");
  EXPECT_EQ(d.lookups.providerOptions.SortOrder, 1);
  EXPECT_EQ(d.lookups.providerOptions.StartKey, "HOSP1");

  d.form.Lookup("CSelTOB");
  EXPECT_EQ(d.lookups.tobStart, "13");
  EXPECT_EQ(d.view.value("CSelTOB"), "111");

  // Controls without a kind open nothing.
  d.form.Lookup("CSelMedia");
  d.form.Lookup("CSelServFromDate");
  // Seven calls in this order also prove that the last two controls opened nothing.
  EXPECT_EQ(d.lookups.calls, (std::vector<std::string>{"patient", "patient", "patient", "payer", "provider UB92",
                                                       "provider UB92", "tob"}));
}

// Covers both ways of reporting a cancel: a false result for payer and patient, an empty code for
// type of bill.
TEST(AdvancedFilterForm, ACancelledLookupChangesNothing) {
  Dialog d(false);
  d.Open();
  d.lookups.choose = false;
  d.view.setValue("CSelTOB", "13");
  d.view.setValue("CSelPayerID", "X");
  d.form.Lookup("CSelTOB");
  d.form.Lookup("CSelPayerID");
  d.form.Lookup("CSelFromName");
  EXPECT_EQ(d.view.value("CSelTOB"), "13");
  EXPECT_EQ(d.view.value("CSelPayerID"), "X");
  EXPECT_EQ(d.view.value("CSelFromName"), "");
}

TEST(AdvancedFilterForm, AProfessionalBillingProviderIsChosenByItsRecordSequence) {
  Dialog d(true);
  d.Open();
  // Two providers share the ID; the lookup returns the second.
  d.lookups.provider1500.ProviderID = "GRP1";
  d.lookups.provider1500.RecSeq = 502;
  // Typing sets the sequence to 0, so the lookup has to start from the text "GR" and not from a
  // row.
  d.Type(kBillProvider, "GR");
  d.form.Lookup(std::string(kBillProvider));
  EXPECT_EQ(d.lookups.provider1500Options.StartText, "GR");
  EXPECT_EQ(d.lookups.provider1500Options.StartRecSeq, 0);
  EXPECT_EQ(d.view.value(kBillProvider), "GRP1");
  EXPECT_EQ(d.form.BillProviderRecSeq(), 502);
  // The focus moves on past the hidden record sequence to the next control that accepts it.
  EXPECT_EQ(d.view.activeControl(), "CSelServFromDate");
  // The lookup has cleared the mark left by typing "GR", so leaving the edit raises no warning.
  EXPECT_FALSE(d.form.Exit(kBillProvider));
  EXPECT_TRUE(d.form.CheckOnOk());
  EXPECT_EQ(d.form.Read().billingProviderRecordSequence, 502);
  EXPECT_EQ(d.form.Read().provider, "GRP1");
  // The next lookup starts at the chosen row.
  d.form.Lookup(std::string(kBillProvider));
  // The chosen row's sequence 502 now takes the place of the text as starting point.
  EXPECT_EQ(d.lookups.provider1500Options.StartRecSeq, 502);
  EXPECT_TRUE(d.ui.texts().empty());
}

TEST(AdvancedFilterForm, ATypedBillingProviderIsEmptiedOnLeavingWithTheWarning) {
  Dialog d(true);
  ClaimListAdvancedCriteria kept;
  kept.provider = "GRP1";
  kept.billingProviderRecordSequence = 502;
  d.Open(kept);
  // Opening keeps the list's provider as the last looked-up one.
  d.form.Changed(kBillProvider);
  // The text still equals the loaded "GRP1", so this change event is no typing and 502 survives.
  EXPECT_EQ(d.form.BillProviderRecSeq(), 502);

  d.Type(kBillProvider, "GRP2");
  // The sequence is dropped as soon as the text differs, before the edit is left.
  EXPECT_EQ(d.form.BillProviderRecSeq(), 0);
  EXPECT_TRUE(d.form.Exit(kBillProvider));
  EXPECT_EQ(d.view.value(kBillProvider), "");
  EXPECT_EQ(d.view.activeControl(), kBillProvider);
  ASSERT_EQ(d.ui.calls().size(), 1u);
  EXPECT_EQ(d.ui.calls()[0].kind, platform::MessageKind::warning);
  EXPECT_EQ(d.ui.calls()[0].text,
            "Please select the Billing Provider from the available lookup list in order to guarantee a unique "
            "selection. Press the <F2> function key to view the list.");
  // Leaving the now empty field says nothing more.
  EXPECT_FALSE(d.form.Exit(kBillProvider));
  // A blank provider needs no sequence, so OK goes through.
  EXPECT_TRUE(d.form.CheckOnOk());
}

// Mends one fault at a time and expects the next refusal to move the focus.
TEST(AdvancedFilterForm, OkIsRefusedWithTheFocusOnTheFieldToMend) {
  Dialog d(true);
  d.Open();
  d.Type(kBillProvider, "GRP2");  // typed, never looked up: OK without leaving the field
  d.view.setValue("CSelTransmitThruSerialNo", "42");
  EXPECT_FALSE(d.form.CheckOnOk());
  EXPECT_EQ(d.view.activeControl(), kBillProvider);
  EXPECT_EQ(d.ui.calls().back().kind, platform::MessageKind::error);
  d.view.setValue(kBillProvider, "");
  d.view.setValue("CSelTransmitFromBatch", "A");
  EXPECT_FALSE(d.form.CheckOnOk());
  EXPECT_EQ(d.view.activeControl(), "CSelTransmitFromBatch");
  // The serial was padded and written back although the batch "A" caused a refusal.
  EXPECT_EQ(d.view.value("CSelTransmitThruSerialNo"), "000042");
  d.view.setValue("CSelTransmitFromBatch", "7");
  EXPECT_TRUE(d.form.CheckOnOk());
  EXPECT_EQ(d.form.Read().transmitSerialThru, "000042");
  EXPECT_EQ(d.form.Read().transmitBatchFrom, "7");
}

// Load alone is not enough to let the caret move on; Activate has to follow. Setting the flag by
// hand stands for a write by the dialog itself.
TEST(AdvancedFilterForm, AutoTabWaitsForTheFirstActivationAndTheDialogsOwnWrites) {
  Dialog d(false);
  d.form.Load({}, true);
  EXPECT_FALSE(d.form.Changed("CSelMedia"));
  d.form.Activate();
  EXPECT_TRUE(d.form.Changed("CSelMedia"));
  d.form.suppressAutoTab = true;
  EXPECT_FALSE(d.form.Changed("CSelMedia"));
}

// The empty results cover a date without a linked field, the check box, which is no data edit, and
// a name that is not in the table.
TEST(AdvancedFilterForm, FieldReferencesNameTheFilteredField) {
  struct Case {
    bool professional;
    const char* control;
    const char* reference;
  } cases[] = {
      {false, "CSelPatientPCN", "ABCCLAIM->PAT_PCN"}, {false, "CSelUserID", "ABCCLAIM->CLERK"},
      {false, "CSelTOB", "ABCCLAIM->TOB"},            {true, "CSelBillProvider", "ABSCLAIM->PROVID"},
      {true, "CSelAltStatus", "ABSCLAIM->STATUS2"},   {false, "CSelServFromDate", ""},
      {false, "chkInvertFilter", ""},                 {false, "", ""},
  };
  for (const Case& c : cases) {
    Dialog d(c.professional);
    EXPECT_EQ(d.form.FieldReference(c.control), c.reference) << c.control;
  }
}

TEST(AdvancedFilterForm, TheFlashPaintsThePopupEditsUntilStopped) {
  constexpr edits::Colour kBlink = 0x00FF00;
  AdvancedFilterSettings settings;
  settings.flash.PopupBlinkColor = kBlink;
  Dialog d(false, settings);
  d.Open();
  // CSelSource is left out on purpose, to show that other edits keep their colour.
  d.form.SetPopupControls({"CSelPayerID", "CSelMedia"});
  d.form.ToggleFlash();
  EXPECT_TRUE(d.form.Flashing());
  d.form.FlashTick();
  EXPECT_EQ(d.view.colour("CSelMedia"), kBlink);
  EXPECT_EQ(d.view.colour("CSelPayerID"), kBlink);
  EXPECT_EQ(d.view.colour("CSelSource"), framework::kClWindow);
  d.form.FlashTick();
  EXPECT_EQ(d.view.colour("CSelMedia"), framework::kClWindow);
  // Paints the edits again, so that the lookup below has a blink colour to undo.
  d.form.FlashTick();
  // A lookup stops it and leaves the window colour.
  d.form.Lookup("CSelPayerID");
  EXPECT_FALSE(d.form.Flashing());
  EXPECT_EQ(d.view.colour("CSelMedia"), framework::kClWindow);
  d.form.ToggleFlash();
  d.form.FlashTick();
  // The second toggle must also restore the colour, not just end the flashing.
  d.form.ToggleFlash();
  EXPECT_FALSE(d.form.Flashing());
  EXPECT_EQ(d.view.colour("CSelPayerID"), framework::kClWindow);
}

TEST(AdvancedFilterForm, AListValueGivesItsCodeBeforeTheFirstBlank) {
  Dialog d(false);
  d.Open();
  // The leading blanks must go first, or the code before the first blank would be empty.
  d.form.ListValueChosen("CSelMedia", "  E - Electronic");
  EXPECT_EQ(d.view.value("CSelMedia"), "E");
  EXPECT_EQ(d.view.activeControl(), "CSelMedia");
}

}  // namespace
}  // namespace claims::operations::list::advanced
