// The keys typed into the value amounts, seen before the amount edit takes
// them: a "0" typed while the amount is still 0 is one of the leading zeros
// the implied-decimal rule counts.
#pragma once

#include "claims/framework/control_table.h"

namespace claims::framework::qt {
class QtFormView;
}

namespace claims::institutional::form {
struct InstitutionalFormContext;
}

namespace claims::institutional::lookups {
class CodeRowHandlers;
}

namespace claims::institutional::lookups::qt {

// Every "ValueAmt" control of table with a widget.
void AttachValueAmountKeys(framework::qt::QtFormView& view, const framework::ControlTable& table,
                           CodeRowHandlers& rows);
// The same for the handlers registered for the form's context, found when
// the key comes.
void AttachValueAmountKeys(framework::qt::QtFormView& view, const framework::ControlTable& table,
                           const form::InstitutionalFormContext& context);

}  // namespace claims::institutional::lookups::qt
