// The selection dialogs and key searches the institutional claim form's
// lookups open, behind one interface: the form's Qt part passes the real
// dialogs, tests pass recording stubs. The searches (FindICDCode, the
// provider and accommodation checks) default to the reference tables.
#pragma once

#include <cstdint>
#include <string>

#include "platform/delphi/date_time.h"
#include "reference/codes/assignments/tob_list.h"
#include "reference/codes/icd/icd_records.h"
#include "reference/codes/lookups/code_records.h"
#include "reference/codes/pickers/pick_lists.h"
#include "reference/parties/lookups/party_records.h"

namespace claims::institutional::lookups {

namespace parties = reference::parties;
namespace codes = reference::codes;

// The Select methods are pure virtual and the three searches at the end have bodies, so an
// implementation must supply every dialog but may leave the searches alone. Results come back
// through the reference parameters. A bool method reports a cancelled selection as false, a void
// one by an empty string.
class LookupDialogs {
 public:
  // Lets an implementation be destroyed through a pointer to this interface.
  virtual ~LookupDialogs() = default;

  // On false the caller should not read the selection record as a choice: NoLookupDialogs, for
  // one, returns without touching it.
  virtual bool SelectPatient(bool institutional, const parties::TPatientSelectionOptions& options,
                             parties::TPatientSelection& patient) = 0;
  virtual bool SelectReferencePayer(const parties::TPayerSelectionOptions& options,
                                    parties::TPayerSelection& payer) = 0;
  virtual bool SelectPayer(const parties::TPayerSelectionOptions& options, parties::TPayerSelection& payer) = 0;
  virtual bool SelectProviderUB92(const parties::TProviderSelectionOptions& options,
                                  parties::TProviderSelection& provider) = 0;
  virtual bool SelectPhysician(const parties::TUPINSelectionOptions& options, parties::TUPINSelection& physician) = 0;
  // With no return value, cancelling shows only as an empty code. An implementation has to clear
  // the string then, or the caller's old value would pass for a pick.
  virtual void SelectCode(const codes::pickers::TCodeSelectionOptions& options, std::string& code) = 0;
  virtual bool SelectHCPCSCode(const codes::THCPCSSelectionOptions& options, codes::THCPCSSelection& hcpcs) = 0;
  virtual bool SelectRevenueCode(const codes::TRevCodeSelectionOptions& options, codes::TRevCodeSelection& revCode) = 0;
  // The code alone tells whether something was picked. NoLookupDialogs resets gem and code but
  // leaves version as it came in, so version says nothing about a cancel.
  virtual void SelectICDCodeWithGEM(const codes::TICDSelectionOptions& options, std::uint8_t& version,
                                    codes::TICDGEMSelectionResults& gem, std::string& code) = 0;
  virtual void SelectModifier(const codes::pickers::TModifierSelectionOptions& options, std::string& modifier) = 0;
  virtual void SelectTOB(const codes::assignments::TTobSelectionOptions& options, std::string& tob) = 0;
  virtual bool SelectFacility(const codes::TFacilitySelectionOptions& options, codes::TFacilitySelection& facility) = 0;
  // Maintenance off; the code comes back trimmed, empty when cancelled.
  virtual void SelectRemitRemarkCode(const std::string& startCode, std::string& code) = 0;
  // If a caller passes one string for both parameters, writing code also changes startCode, so an
  // implementation must finish reading startCode first.
  virtual void SelectCasReasonCode(const std::string& startCode, std::string& code) = 0;

  virtual bool FindICDCode(const codes::TICDSelectionOptions& options, const std::string& code);
  virtual bool RetrieveProviderUB92(std::int32_t recSeq, const std::string& providerId, const std::string& lob,
                                    const std::string& payerId, bool matchPayer, parties::TProviderSelection& provider);
  virtual bool IsAccommodationRevenueCode(const std::string& revCode, const std::string& lob, const std::string& tob);
};

}  // namespace claims::institutional::lookups
