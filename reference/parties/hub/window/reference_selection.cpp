/*
 * Runs the hub window modally, either for upkeep or to pick one party, and hands the picked row
 * back to the caller. A Select routine builds the window on the stack, cuts it down to one page,
 * passes its options to that page's list and presets the sort button before RunHub prepares the
 * form. RunHub then drives the modal loop and, on OK, calls the routine's callback to copy the
 * current row. All setup has to come before RunHub, because the list's row is only read between
 * the loop's end and the release.
 */
#include "reference/parties/hub/window/reference_selection.h"

#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <string>

#include "dbaccess/datasets/ww_sets.h"
#include "reference/parties/hub/window/reference_hub_window.h"
#include "reference/parties/lookups/party_fill.h"
#include "reference/parties/reference_services.h"

namespace reference::parties {

namespace {

using hub::HubMode;
using hub::ReferencePage;
using hub::TfrmReference;

int ExecHub(TfrmReference& form) {
  const auto& exec = hub::referenceHubServices().Exec;
  return exec ? exec(form) : form.exec();
}

// Prepares and shows the hub; on OK, chosen reads the list's row while it
// is still open; the release runs however the modal loop ends.
bool RunHub(TfrmReference& form, const std::function<bool()>& chosen = {}) {
  // Built before PrepareReferenceForm, so the release also follows when the preparation itself
  // throws. An exception leaving a destructor would end the program, hence the empty catch.
  struct Release {
    TfrmReference& f;
    ~Release() {
      try {
        f.ReleaseReferenceForm();
      } catch (...) {
      }
    }
  } release{form};
  form.PrepareReferenceForm();
  // The callback is evaluated in the return expression, before the destructor of release runs.
  // Without a callback, as in maintenance, the result is false even on OK.
  return ExecHub(form) == QDialog::Accepted && chosen && chosen();
}

void Check(TfrmReference& form, bool nameOrder, QRadioButton* nameButton, QRadioButton* idButton) {
  // setChecked emits toggled just as a click does, so the flag is up for exactly that call.
  form.FilterBusy = true;
  (nameOrder ? nameButton : idButton)->setChecked(true);
  form.FilterBusy = false;
}

}  // namespace

void MaintainReferenceFiles() {
  TfrmReference form(HubMode::Maintenance);
  for (auto* b : {form.cmdPatientSelect, form.cmdPayerSelect, form.cmdProviderSelect, form.cmd1500ProviderSelect})
    b->hide();
  RunHub(form);
}

bool SelectPatient(bool Institutional, TPatientSelectionOptions Options, TPatientSelection& Patient) {
  // Cleared first, so a cancelled dialog reports false even if the caller's record came in with
  // Found set.
  Patient.Found = false;
  TfrmReference form(HubMode::PatientSelection, !Institutional);
  form.MakeSelectionDialog(ReferencePage::Patient, "Patient Selection");
  form.Lists().Patients.SetSelectionOptions(Options);
  // SortOrder 0 means by name; any other value checks the PCN button.
  Check(form, Options.SortOrder == 0, form.rbPatNameSeq, form.rbPatPCNSeq);
  form.AllowMaintenance = Options.AllowMaintenance;
  form.OfferPlanOfCare = false;
  return RunHub(form, [&] {
    FillPatientSelection(Institutional, form.Lists().Patients.DataSet(), Patient);
    return Patient.Found;
  });
}

bool SelectReferencePayer(TPayerSelectionOptions Options, TPayerSelection& Payer) {
  Payer.Found = false;
  TfrmReference form(HubMode::PayerSelection);
  form.MakeSelectionDialog(ReferencePage::Payer, "Payer Selection");
  form.Lists().Payers.SetSelectionOptions(Options);
  Check(form, Options.SortOrder == 0, form.rbPayNameSeq, form.rbPayIDSeq);
  form.AllowMaintenance = Options.AllowMaintenance;
  return RunHub(form, [&] {
    FillPayerSelection(form.Lists().Payers.DataSet(), Payer);
    return Payer.Found;
  });
}

bool SelectProviderUB92(TProviderSelectionOptions Options, TProviderSelection& Provider) {
  TfrmReference form(HubMode::ProviderUB92Selection);
  form.MakeSelectionDialog(ReferencePage::ProviderUB92, "Provider Selection");
  form.Lists().ProvidersUB92.SetSelectionOptions(Options);
  Check(form, Options.SortOrder == 0, form.rbProvNameSeq, form.rbProvIDSeq);
  form.AllowMaintenance = Options.AllowMaintenance;
  form.PanelProviderSort->setVisible(Options.ShowSortPanel);
  return RunHub(form, [&] {
    // The fill works on a copy, so a row that yields nothing leaves the caller's record whole.
    TProviderSelection chosen = Provider;
    FillProviderUB92Selection(form.Lists().ProvidersUB92.DataSet().GetDataHandle(), chosen);
    if (chosen.Found) Provider = chosen;
    return chosen.Found;
  });
}

bool SelectProvider1500(TProvider1500SelectionOptions Options, TProvider1500Selection& Provider) {
  TfrmReference form(HubMode::Provider1500Selection);
  form.MakeSelectionDialog(ReferencePage::Provider1500, "Provider Selection");
  form.Lists().Providers1500.SetSelectionOptions(Options);
  Check(form, Options.SortOrder == 0, form.rb1500ProvNameSeq, form.rb1500ProvIDSeq);
  form.AllowMaintenance = Options.AllowMaintenance;
  form.PanelProvider1500Sort->setVisible(Options.ShowSortPanel);
  return RunHub(form, [&] {
    if (!form.Lists().Providers1500.OnValidRow()) return false;
    TProvider1500Selection chosen = Provider;
    FillProvider1500Selection(form.Lists().Providers1500.DataSet().GetDataHandle(), chosen);
    if (chosen.Found) Provider = chosen;
    return chosen.Found;
  });
}

}  // namespace reference::parties
