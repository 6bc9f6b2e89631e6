// The lookup keys of the professional claim form: F2 or the pop-up menu of
// an edit opens the selection dialog of its lookup kind and writes the
// choice into the claim; and the payer and patient fills the lookups and
// the exit handlers share.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "claims/professional/lines/diagnosis_checks.h"
#include "claims/professional/lines/entry_ports.h"
#include "claims/professional/lines/line_item_handlers.h"
#include "claims/professional/lookups/provider_fills.h"
#include "reference/codes/icd/icd_records.h"
#include "reference/codes/pickers/pick_lists.h"

namespace claims::professional::lookups {

using reference::codes::TChgMastSelectionOptions;
using reference::codes::TFacilitySelectionOptions;
using reference::codes::THCPCSSelection;
using reference::codes::THCPCSSelectionOptions;
using reference::codes::TICDGEMSelectionResults;
using reference::codes::pickers::TModifierSelectionOptions;
using reference::codes::pickers::TPosSelectionOptions;
using reference::parties::TPatientSelectionOptions;
using reference::parties::TPayerSelectionOptions;
using reference::parties::TProvider1500SelectionOptions;
using reference::parties::TUPINSelectionOptions;

// The selection dialogs the lookups open (the reference dialogs in the
// program, recording stubs in tests) and the warning box.
struct LookupDialogs {
  std::function<bool(const TPatientSelectionOptions&, lines::TPatientSelection&)> selectPatient;
  std::function<bool(const TPayerSelectionOptions&, lines::TPayerSelection&)> selectReferencePayer;
  std::function<bool(const TPayerSelectionOptions&, lines::TPayerSelection&)> selectPayer;
  std::function<bool(const TProvider1500SelectionOptions&, TProvider1500Selection&)> selectProvider;
  std::function<bool(const TChgMastSelectionOptions&, lines::TChgMastSelection&)> selectChargesMaster;
  std::function<bool(const THCPCSSelectionOptions&, THCPCSSelection&)> selectHcpcs;
  std::function<void(const lines::TICDSelectionOptions&, std::uint8_t& version, TICDGEMSelectionResults& gem,
                     std::string& code)>
      selectIcdWithGem;
  std::function<bool(const TUPINSelectionOptions&, TUPINSelection&)> selectPhysician;
  std::function<void(const TModifierSelectionOptions&, std::string& modifier)> selectModifier;
  std::function<void(const TPosSelectionOptions&, std::string& code)> selectPos;
  std::function<bool(const TFacilitySelectionOptions&, TFacilitySelection&)> selectFacility;
  std::function<void(const std::string& start, std::string& code)> selectRemitRemark;
  std::function<void(const std::string& start, std::string& code)> selectCasReason;
  std::function<void(std::string_view text)> warn;
};

// The filter of the line provider payer-ID lookups: the claim's payers with
// a remembered ID (and LOB), each literal quoted so that any text stays a
// literal.
std::string LinePayerFilter(const std::array<document::PayerRecord, document::kPayerSlots>& payers);

// A line's diagnosis pointers with moved diagnoses renumbered ("23" with
// 3 -> 5 gives "25"); a text that cannot be read comes back trimmed.
std::string RenumberDiagnosisPointers(std::string_view text, const std::map<int, int>& moves);

class LookupDispatcher {
 public:
  LookupDispatcher(lines::EntryPorts& ports, ProviderFills& providers, lines::DiagnosisChecks& diagnoses)
      : p_(ports), providers_(providers), diagnoses_(diagnoses) {}

  LookupDialogs dialogs;
  // Neighbours: the payer name's read-only state, the pending popup flash,
  // the PCN-changed mark, the claim-level attachment line of a certification
  // number, and the typed mark of a certification number.
  std::function<void(int payer)> updatePayerNameReadOnly;
  std::function<void()> stopPopupFlash;
  std::function<void()> clearPcnChanged;
  std::function<int(std::string_view control)> certificationLine;
  std::function<void(int line, int kind)> clearCertificationTyped;
  // The line paging forgets its positions after a payer row was added.
  std::function<void()> resetLinePositions;

  void PerformControlLookup(std::string_view control);
  void FillPayerFromSelection(int payerNo);
  void ClearPayerFields(int payerNo, bool keepLobAndName);
  void FillClaimFromPatient();

 private:
  void Warn(std::string_view text);
  void PickLobCode(std::string_view control, std::string_view what,
                   const std::function<void(const std::string& lob, const std::string& start, std::string& code)>& select);
  TProvider1500SelectionOptions GroupMemberSelection() const;
  void PatientLookup(std::string_view control, int kind);
  void PayerLookup(std::string_view control, int kind, int group);
  void LinePayerLookup(std::string_view control);
  void BillProviderLookup();
  void PinLookup(std::string_view control);
  void RenderingLookup(std::string_view control, int row);
  void ProcedureLookup(std::string_view control, int group);
  void IcdLookup(std::string_view control);
  void PlaceCombination(std::string_view control, const TICDGEMSelectionResults& gem);
  void PhysicianLookup(std::string_view control, int kind);
  void FacilityLookup(std::string_view control, int kind);
  void CertificationLookup(std::string_view control, int kind);
  std::string PreviousControl(std::string_view control, int places) const;
  void Focus(std::string_view control);

  lines::EntryPorts& p_;
  ProviderFills& providers_;
  lines::DiagnosisChecks& diagnoses_;
};

}  // namespace claims::professional::lookups
