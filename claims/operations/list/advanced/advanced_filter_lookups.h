// The selection dialogs the advanced filter's lookups open: the reference
// dialogs in the program, recording doubles in tests. Each answers true when
// the user chose a row.
#pragma once

#include <string>

#include "reference/codes/assignments/tob_list.h"
#include "reference/parties/lookups/party_records.h"

namespace claims::operations::list::advanced {

namespace parties = reference::parties;

class AdvancedFilterLookups {
 public:
  virtual ~AdvancedFilterLookups() = default;

  virtual bool SelectPatient(bool institutional, const parties::TPatientSelectionOptions& options,
                             parties::TPatientSelection& patient) = 0;
  virtual bool SelectReferencePayer(const parties::TPayerSelectionOptions& options,
                                    parties::TPayerSelection& payer) = 0;
  virtual bool SelectProviderUB92(const parties::TProviderSelectionOptions& options,
                                  parties::TProviderSelection& provider) = 0;
  virtual bool SelectProvider1500(const parties::TProvider1500SelectionOptions& options,
                                  parties::TProvider1500Selection& provider) = 0;
  // The chosen type of bill; empty when cancelled.
  virtual void SelectTOB(const reference::codes::assignments::TTobSelectionOptions& options, std::string& tob) = 0;
};

}  // namespace claims::operations::list::advanced
