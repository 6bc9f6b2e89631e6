// The payer and provider services the eligibility preferences and the quick
// form's lists use: the reads go to the reference lookups, the selection
// dialogs to whatever the caller installs (the Qt part passes the reference
// hub's dialogs, tests pass stubs).
#pragma once

#include <cstdint>

#include "reference/parties/lookups/party_records.h"

namespace eligibility {

namespace parties = reference::parties;

class EligibilityParties {
 public:
  virtual ~EligibilityParties() = default;

  virtual bool SelectReferencePayer(const parties::TPayerSelectionOptions& options, parties::TPayerSelection& payer) = 0;
  virtual bool SelectProviderUB92(const parties::TProviderSelectionOptions& options,
                                  parties::TProviderSelection& provider) = 0;
  virtual bool SelectProvider1500(const parties::TProvider1500SelectionOptions& options,
                                  parties::TProvider1500Selection& provider) = 0;

  virtual bool RetrievePayer(const std::string& payerId, const std::string& lob, bool institutional, bool professional,
                             parties::TPayerSelection& payer);
  // By record sequence alone; true only when the one row was found.
  virtual bool RetrieveProviderUB92(std::int32_t recSeq, parties::TProviderSelection& provider);
  virtual bool RetrieveProvider1500(std::int32_t recSeq, parties::TProvider1500Selection& provider);
};

}  // namespace eligibility
