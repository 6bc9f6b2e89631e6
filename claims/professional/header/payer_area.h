// The payer area of the professional claim form: leaving a payer control
// (a changed payer ID looked up in the payer file, the patient copied into
// the insured for relationship "18" or the word "SAME", then the field
// exit), the extended payer exits, the patient controls whose changes the
// insured of every self-insured payer follows, the phone gather, the audit
// and the payment history buttons.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "claims/header/patient_to_insured.h"
#include "claims/professional/header/header_access.h"

namespace claims::professional::header {

// The patient's controls as payer n's insured.
std::span<const claims::header::PatientInsuredRow> PatientToInsuredMap();

// The text a phone edit's field takes: its digits.
std::string GatheredPhone(std::string_view text);

class PayerArea {
 public:
  explicit PayerArea(HeaderAccess& access) : a_(access) {}

  void PayerOnExit(std::string_view sender);
  void ExtPayerOnExit(std::string_view sender);
  void InsPatRelEnter(std::string_view sender);
  void InsPatRelChange(std::string_view sender);
  // The relationship put in by the pick list counts as changed.
  void InsPatRelPicked() { insPatRelChanged_ = true; }
  void PatientInfoChange(std::string_view sender);
  void PatientInfoExit(std::string_view sender);
  void BtnAuditClick();
  void BtnShowPaymentHistoryClick();

  // The payment history info of the claim as the form shows it.
  PaymentHistoryInfo PaymentInfo() const;

 private:
  // False when the handler ends here (the forced lookup).
  bool LookUpPayer(int payer);
  claims::header::InsuredCopyPorts CopyPorts() const;

  HeaderAccess& a_;
  bool insPatRelChanged_ = false;
  bool patientInfoChanged_ = false;
};

}  // namespace claims::professional::header
