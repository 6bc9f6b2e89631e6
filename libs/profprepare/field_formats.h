// The in-place date, zip code and phone number writers, shared with the
// institutional records.
#pragma once

#include "libs/prepcore/field_formats.h"

namespace profprepare {

using prepcore::DateOrBlankView;
using prepcore::WriteDate;
using prepcore::WritePhone;
using prepcore::WriteZip;

}  // namespace profprepare
