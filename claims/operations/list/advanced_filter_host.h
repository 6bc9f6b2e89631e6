// What the advanced filter command needs of the claim list window.
#pragma once

#include <string>

#include "claims/operations/list/advanced_criteria.h"

namespace claims::operations::list {

class AdvancedFilterHost {
public:
    virtual ~AdvancedFilterHost() = default;

    virtual bool IsProfessional() const = 0;
    virtual bool Busy() const = 0;
    virtual void SetBusy(bool busy) = 0;
    virtual ClaimListAdvancedCriteria& AdvancedCriteria() = 0;
    virtual void SetAdvancedActive(bool active) = 0;
    // The location filter box's text, e.g. "TR -- transmitted only".
    virtual std::string LocationText() const = 0;
    virtual TDateTime TransmitDateLimit() const = 0;
    virtual bool InArchiveView() const = 0;

    virtual void ApplyClaimListFilter(bool force) = 0;
    virtual void ClearCheckedClaims() = 0;
    virtual void UpdateClaimListActions() = 0;
    virtual void FocusGrid() = 0;
};

}  // namespace claims::operations::list
