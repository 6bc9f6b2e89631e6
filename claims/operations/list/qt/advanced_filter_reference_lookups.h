// The advanced filter's lookups as the program shows them: the reference
// subsystems' own selection dialogs. Tests put doubles in their place.
#pragma once

#include "claims/operations/list/advanced/advanced_filter_lookups.h"

namespace claims::operations::list::qt {

class ReferenceAdvancedFilterLookups : public advanced::AdvancedFilterLookups {
 public:
  bool SelectPatient(bool institutional, const advanced::parties::TPatientSelectionOptions& options,
                     advanced::parties::TPatientSelection& patient) override;
  bool SelectReferencePayer(const advanced::parties::TPayerSelectionOptions& options,
                            advanced::parties::TPayerSelection& payer) override;
  bool SelectProviderUB92(const advanced::parties::TProviderSelectionOptions& options,
                          advanced::parties::TProviderSelection& provider) override;
  bool SelectProvider1500(const advanced::parties::TProvider1500SelectionOptions& options,
                          advanced::parties::TProvider1500Selection& provider) override;
  void SelectTOB(const reference::codes::assignments::TTobSelectionOptions& options, std::string& tob) override;
};

// The lookups the claim list's dialogs use: the reference ones unless a
// test has set others (nullptr: back to the reference ones).
advanced::AdvancedFilterLookups& AdvancedFilterLookupsInUse();
void SetAdvancedFilterLookups(advanced::AdvancedFilterLookups* lookups);

}  // namespace claims::operations::list::qt
