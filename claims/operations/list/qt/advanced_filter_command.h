// The claim list's "Advanced Filter Options" command: opens the advanced
// filter dialog of the list's claim type over the list's criteria.
#pragma once

class QWidget;

namespace claims::operations::list {
class AdvancedFilterHost;
}

namespace claims::operations::list::qt {

void BtnAdvancedClick(AdvancedFilterHost& host, QWidget* parent);

}  // namespace claims::operations::list::qt
