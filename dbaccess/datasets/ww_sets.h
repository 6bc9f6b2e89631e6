// TwwCBTSet and TwwCBQSet: the table and query datasets with what the list
// grids read from their dataset (control types, picture masks), checking the
// masks before a post.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dbaccess/datasets/cb_queryset.h"
#include "dbaccess/datasets/cb_tableset.h"

namespace dbaccess {

using TwwInvalidValueEvent = std::function<void(TCBDataSet& DataSet, const TDSFieldNode& Field)>;

// The grid additions both variants share. PictureMasks lines: field name,
// tab, mask, then optionally tab, auto-fill flag, tab, validate flag
// ("F" leaves the mask out of validation).
struct TwwGridProperties {
    std::vector<std::string> ControlType;
    std::vector<std::string> PictureMasks;
    bool ValidateWithMask = true;
    TwwInvalidValueEvent OnInvalidValue;

    // Refuses the post (EDatabaseError, or a silent abort after the
    // OnInvalidValue handler) when a non-empty field value misses its mask.
    void ValidateFields(TCBDataSet& DataSet) const;
};

class TwwCBTSet : public TCBTableSet, public TwwGridProperties {
public:
    TwwCBTSet() { Name = "wwCBTSet"; }

protected:
    void DoBeforePost() override;
};

class TwwCBQSet : public TCBQuerySet, public TwwGridProperties {
public:
    TwwCBQSet() { Name = "wwCBQSet"; }

protected:
    void DoBeforePost() override;
};

}  // namespace dbaccess
