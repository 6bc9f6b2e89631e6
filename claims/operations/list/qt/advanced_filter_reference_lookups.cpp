/*
 * Forwards each lookup of the advanced filter to the matching selection dialog of the reference
 * subsystems and holds the process-wide choice of which lookups are in use.
 * SetAdvancedFilterLookups stores a replacement, and AdvancedFilterLookupsInUse returns it, or the
 * shared reference object when none is set.
 */
#include "claims/operations/list/qt/advanced_filter_reference_lookups.h"

#include "reference/codes/assignments/forms/tob_list_window.h"
#include "reference/parties/hub/window/reference_selection.h"

namespace claims::operations::list::qt {

namespace parties = advanced::parties;

bool ReferenceAdvancedFilterLookups::SelectPatient(bool institutional, const parties::TPatientSelectionOptions& options,
                                                   parties::TPatientSelection& patient) {
  return parties::SelectPatient(institutional, options, patient);
}

bool ReferenceAdvancedFilterLookups::SelectReferencePayer(const parties::TPayerSelectionOptions& options,
                                                          parties::TPayerSelection& payer) {
  return parties::SelectReferencePayer(options, payer);
}

bool ReferenceAdvancedFilterLookups::SelectProviderUB92(const parties::TProviderSelectionOptions& options,
                                                        parties::TProviderSelection& provider) {
  return parties::SelectProviderUB92(options, provider);
}

bool ReferenceAdvancedFilterLookups::SelectProvider1500(const parties::TProvider1500SelectionOptions& options,
                                                        parties::TProvider1500Selection& provider) {
  return parties::SelectProvider1500(options, provider);
}

// Has no result to report, unlike the others: the caller can judge the outcome only by what tob
// holds afterwards.
void ReferenceAdvancedFilterLookups::SelectTOB(const reference::codes::assignments::TTobSelectionOptions& options,
                                               std::string& tob) {
  reference::codes::assignments::SelectTOB(options, tob);
}

namespace {

// Returns a reference to the pointer itself, so the same function serves for reading and for
// setting.
advanced::AdvancedFilterLookups*& Override() {
  static advanced::AdvancedFilterLookups* lookups = nullptr;
  return lookups;
}

}  // namespace

advanced::AdvancedFilterLookups& AdvancedFilterLookupsInUse() {
  static ReferenceAdvancedFilterLookups reference;
  return Override() ? *Override() : reference;
}

// Keeps the bare pointer without owning it. The object must stay alive until another value or
// nullptr is set, and the change counts from the next AdvancedFilterLookupsInUse call.
void SetAdvancedFilterLookups(advanced::AdvancedFilterLookups* lookups) { Override() = lookups; }

}  // namespace claims::operations::list::qt
