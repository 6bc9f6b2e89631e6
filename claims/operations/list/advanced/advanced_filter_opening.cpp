/*
 * Decides by exact text match whether a location allows editing unpaid age, and stores accepted
 * criteria in the host. The criteria are adjusted before they are stored and before Narrows is
 * asked, so the active flag describes what the list really holds.
 */
#include "claims/operations/list/advanced/advanced_filter_opening.h"

#include "claims/operations/list/advanced_filter_host.h"

namespace claims::operations::list::advanced {

bool UnpaidAgeEditable(std::string_view locationText) {
  return locationText == "TR -- transmitted only" || locationText == "TR/PD -- transmitted + paid";
}

void AcceptAdvancedCriteria(AdvancedFilterHost& host, ClaimListAdvancedCriteria accepted) {
  if (!host.IsProfessional()) accepted.billingProviderRecordSequence = 0;
  const TDateTime limit = host.TransmitDateLimit();
  if (accepted.transmitFrom == 0 && accepted.transmitThru == 0 && limit > 0 && !host.InArchiveView())
    accepted.transmitFrom = limit;
  host.AdvancedCriteria() = accepted;
  host.SetAdvancedActive(accepted.Narrows(limit));
}

}  // namespace claims::operations::list::advanced
