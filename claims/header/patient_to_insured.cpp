/*
 * Copies patient values into a payer's insured controls as a table of rows directs, with all form
 * access going through the caller's ports. Both the full copy and the following of a single
 * control end in CopyRow.
 */
#include "claims/header/patient_to_insured.h"

#include "common/text_util.h"

namespace claims::header {

namespace {

std::string Numbered(std::string_view stem, int n) { return std::string(stem) + std::to_string(n); }

// The payer number completes the control name. A blank value under keepWhenBlank returns before
// either put, so the control named by emptiedStem is left alone too.
void CopyRow(const PatientInsuredRow& row, int payer, const InsuredCopyPorts& ports) {
  const std::string value = row.patient.empty() ? std::string() : ports.patientValue(row);
  if (row.keepWhenBlank && common::Trim(value).empty()) return;
  ports.put(Numbered(row.insuredStem, payer), value);
  if (!row.emptiedStem.empty()) ports.put(Numbered(row.emptiedStem, payer), "");
}

}  // namespace

void CopyPatientToInsured(std::span<const PatientInsuredRow> map, int payer, InsuredCopy what,
                          const InsuredCopyPorts& ports) {
  for (const PatientInsuredRow& row : map) {
    const bool due = row.part == InsuredPart::Demographic ? what.demographic : what.address;
    if (!due || (row.relationshipOnly && !what.byRelationship)) continue;
    CopyRow(row, payer, ports);
  }
}

bool FollowPatientControl(std::span<const PatientInsuredRow> map, std::string_view patient,
                          const InsuredCopyPorts& ports, int payers) {
  const PatientInsuredRow* mapped = nullptr;
  // Rows without a patient control are passed over, so an empty name matches nothing. If a control
  // is mapped twice, the last row counts.
  for (const PatientInsuredRow& row : map)
    if (!row.patient.empty() && row.patient == patient) mapped = &row;
  if (!mapped) return false;
  for (int payer = 1; payer <= payers; ++payer)
    if (ports.insuredIsPatient(payer)) CopyRow(*mapped, payer, ports);
  return true;
}

}  // namespace claims::header
