// What the professional payer area and header handlers use of the form: its
// controls by name (tag group, class), their texts, the store and field exit
// of the form's exit processing, and the parts of other units they call
// through seams that may be empty.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/control_table.h"
#include "claims/header/control_groups.h"
#include "claims/payments/professional_payment_history.h"
#include "claims/professional/form/professional_form_context.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/settings.h"
#include "reference/parties/lookups/party_records.h"

namespace claims::professional::header {

using reference::parties::TPatientSelection;
using reference::parties::TPayerSelection;
using PaymentHistoryInfo = claims::payments::TClaimPaymentHistory1500Info;

struct HeaderSeams {
  // Reference reads (the reference routines when empty).
  std::function<bool(const std::string& id, const std::string& lob, TPayerSelection& payer)> retrievePayer;
  std::function<bool(const std::string& pcn, TPatientSelection& patient)> retrievePatient;
  // The selections and marks the lookups share (the handlers' own when null).
  TPayerSelection* payerPick = nullptr;
  TPatientSelection* patientPick = nullptr;
  std::array<bool, 3>* payerIdChanged = nullptr;
  // The lookups' fills: payer n (1-3) from the payer pick, its clearing,
  // the claim from the patient pick, the billing provider by itself.
  std::function<void(int payer)> fillPayer;
  std::function<void(int payer)> clearPayer;
  std::function<void()> fillClaimFromPatient;
  std::function<bool()> autoFillBillingProvider;
  // The billing provider is looked up again at its next exit.
  std::function<void()> lookUpBillingProviderAgain;
  // The payment history window (fills the info's results), the audit
  // window, and the pending window messages run.
  std::function<void(const core::recordsets::RecordSetContext& claimTables, PaymentHistoryInfo& info)>
      paymentHistoryWindow;
  std::function<void(const std::string& user, double added, double changed)> auditWindow;
  std::function<void()> processMessages;
  // The session's states: opened over the claim list's table, a
  // processing run.
  std::function<bool()> useListTable;
  std::function<bool()> processing;
  // Boxes: OK/Cancel (true for OK) and the warning.
  std::function<bool(const std::string& question)> confirm;
  std::function<void(const std::string& text)> warn;
};

std::string Numbered(std::string_view stem, int n);

class HeaderAccess {
 public:
  HeaderAccess(form::ProfessionalFormContext& context, const framework::ControlTable& controls, HeaderSeams seams);

  form::ProfessionalFormContext& context;
  const framework::ControlTable& controls;
  HeaderSeams seams;

  framework::FormView& view() const { return context.view; }
  document::ProfessionalDocument& document() const { return context.document; }
  const core::Settings& settings() const;

  TPayerSelection& payerPick() { return seams.payerPick ? *seams.payerPick : ownPayerPick_; }
  TPatientSelection& patientPick() { return seams.patientPick ? *seams.patientPick : ownPatientPick_; }
  bool& payerIdChanged(int payer) {
    return (seams.payerIdChanged ? *seams.payerIdChanged : ownPayerIdChanged_)[static_cast<std::size_t>(payer - 1)];
  }

  int group(std::string_view control) const { return groups_.groupOf(control); }
  const std::vector<std::string>& groupControls(int group) const { return groups_.controls(group); }
  std::string text(std::string_view control) const { return view().value(control); }
  std::string trimmed(std::string_view control) const;
  bool isEmpty(std::string_view control) const;

  // Store only (row append or not), and store with the field's edits.
  void store(std::string_view control, bool append);
  void fieldExit(std::string_view control);
  // Shows text in the control and stores it with row append; the caller
  // holds the load counter. A control the form lacks is skipped.
  void put(std::string_view control, std::string_view text);
  void commonChange(std::string_view control);

  // The payer (1-3) of a control's row group: 21, 24, 27 payer 1; 22, 25,
  // 28 payer 2; any other payer 3.
  int payerOf(std::string_view control) const;
  // A control of the payer's main group holds a value.
  bool payerHasData(int payer) const;
  bool payerHasRow(int payer) const;

  bool focusLeft(std::string_view control) const { return view().activeControl() != control; }
  bool focusToFormButton() const;
  // Change handlers track only what the user types.
  bool userChange() const { return !context.loading() && !document().loading; }
  bool errorFlashRunning() const;

 private:
  claims::header::ControlGroups groups_;
  TPayerSelection ownPayerPick_;
  TPatientSelection ownPatientPick_;
  std::array<bool, 3> ownPayerIdChanged_{};
};

}  // namespace claims::professional::header
