// The selection dialogs and key searches of the request form's fills and
// lookups, behind one interface: the Qt form installs the real dialogs,
// tests pass scripted ones. The searches and the payer choice default to
// the reference tables and the submission payer dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "reference/codes/icd/icd_records.h"
#include "reference/codes/lookups/code_records.h"
#include "reference/codes/pickers/pick_lists.h"
#include "reference/parties/lookups/party_records.h"

namespace eligibility::entry::lookups {

namespace parties = reference::parties;
namespace codes = reference::codes;

class RequestDialogs {
 public:
  virtual ~RequestDialogs() = default;

  // Without a screen every dialog is cancelled.
  virtual bool SelectPatient(bool institutional, const parties::TPatientSelectionOptions& options,
                             parties::TPatientSelection& patient);
  virtual bool SelectReferencePayer(const parties::TPayerSelectionOptions& options, parties::TPayerSelection& payer);
  virtual bool SelectProviderUB92(const parties::TProviderSelectionOptions& options,
                                  parties::TProviderSelection& provider);
  virtual bool SelectProvider1500(const parties::TProvider1500SelectionOptions& options,
                                  parties::TProvider1500Selection& provider);
  virtual bool SelectFacility(const codes::TFacilitySelectionOptions& options, codes::TFacilitySelection& facility);
  virtual bool SelectHCPCSCode(const codes::THCPCSSelectionOptions& options, codes::THCPCSSelection& hcpcs);
  virtual bool SelectChargesMasterEntry(const codes::TChgMastSelectionOptions& options,
                                        codes::TChgMastSelection& entry);
  virtual void SelectICDCodeWithGEM(const codes::TICDSelectionOptions& options, std::uint8_t& version,
                                    codes::TICDGEMSelectionResults& gem, std::string& code);
  virtual void SelectModifier(const codes::pickers::TModifierSelectionOptions& options, std::string& modifier);
  virtual void SelectPOSCode(const codes::pickers::TPosSelectionOptions& options, std::string& code);
  // The trimmed code, empty when nothing was chosen.
  virtual void SelectEligServiceType(const std::string& startCode, std::string& code);
  virtual bool SelectProviderTaxonomy(const std::string& startCode, std::string& code);

  // The index of the chosen payer text (0-based), -1 for none.
  virtual int SelectSubmissionPayerEx(const std::string& payer1, const std::string& payer2, const std::string& payer3,
                                      const std::string& labelText, const std::string& errorText, bool noCancel,
                                      int defaultIndex);

  virtual bool RetrievePatient(bool institutional, const std::string& pcn, parties::TPatientSelection& patient);
  virtual bool RetrievePayer(const std::string& payerId, const std::string& lob, bool institutional,
                             bool professional, parties::TPayerSelection& payer);
  virtual bool RetrieveProviderUB92(std::int32_t recSeq, const std::string& providerId, const std::string& lob,
                                    const std::string& payerId, bool matchPayer,
                                    parties::TProviderSelection& provider);
  virtual bool RetrieveProvider1500(const parties::TProvider1500RetrievalOptions& options,
                                    parties::TProvider1500Selection& provider);
  virtual bool FindICDCode(const codes::TICDSelectionOptions& options, const std::string& code);
};

// The dialogs of the program's request forms; the Qt layer installs its own.
std::shared_ptr<RequestDialogs> ProgramRequestDialogs();
void SetProgramRequestDialogs(std::shared_ptr<RequestDialogs> dialogs);

}  // namespace eligibility::entry::lookups
