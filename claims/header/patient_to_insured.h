// The patient copied into a payer's insured when the patient is the
// insured: each claim kind gives its map of patient controls to insured
// controls, split into a demographic and an address part; the copy and the
// later following of one patient control work the same for both kinds.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace claims::header {

enum class InsuredPart { Demographic, Address };

struct PatientInsuredRow {
  std::string_view patient;      // "" : nothing copied, the insured control emptied
  std::string_view field;        // the patient's header field (a form without the control reads it)
  std::string_view insuredStem;  // the payer's number follows
  InsuredPart part = InsuredPart::Demographic;
  bool keepWhenBlank = false;     // a blank patient value leaves the insured's as it is
  std::string_view emptiedStem;   // an insured control emptied along with it
  bool relationshipOnly = false;  // only the relationship copy touches it
};

// A plain row: the patient's value into the insured control.
constexpr PatientInsuredRow MapRow(std::string_view patient, std::string_view field, std::string_view insuredStem,
                                   InsuredPart part = InsuredPart::Demographic) {
  PatientInsuredRow row;
  row.patient = patient;
  row.field = field;
  row.insuredStem = insuredStem;
  row.part = part;
  return row;
}

// What the copy does with the form. The caller holds the load counter, so
// the insured controls' own change handlers keep out.
struct InsuredCopyPorts {
  // The patient's value of a row (its control, else its header field).
  std::function<std::string(const PatientInsuredRow& row)> patientValue;
  // Shows the text in the control and stores it; a control the form does
  // not have is skipped.
  std::function<void(const std::string& control, const std::string& text)> put;
  // Whether payer n (1-3) has its insured following the patient.
  std::function<bool(int payer)> insuredIsPatient;
};

struct InsuredCopy {
  bool demographic = false, address = false;
  bool byRelationship = false;  // the relationship "18", not the word "SAME"
};

void CopyPatientToInsured(std::span<const PatientInsuredRow> map, int payer, InsuredCopy what,
                          const InsuredCopyPorts& ports);

// The insured controls that follow a patient control just left, for every
// payer whose insured is the patient. False when the control is not mapped.
bool FollowPatientControl(std::span<const PatientInsuredRow> map, std::string_view patient,
                          const InsuredCopyPorts& ports, int payers = 3);

}  // namespace claims::header
