// Links the list until the advanced filter dialogs join it.
#include "claims/operations/list/qt/advanced_filter_command.h"

namespace claims::operations::list::qt {

void BtnAdvancedClick(AdvancedFilterHost&, QWidget*) {}

}  // namespace claims::operations::list::qt
