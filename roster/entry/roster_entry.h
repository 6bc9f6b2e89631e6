// The entry routines of the roster form: the library bound first, the shared
// roster table opened, the roster locked and shadowed (an existing one) or
// created (a new one), the form shown, and afterwards the shadow or the
// cancelled roster dealt with and everything released, on every path. The
// form's widgets come from the installed RosterFormUi.
#pragma once

#include <functional>
#include <memory>

#include "claims/framework/form_view.h"

namespace rosterbilling {

class RosterEntryForm;

class RosterFormUi {
 public:
  virtual ~RosterFormUi() = default;
  virtual claims::framework::FormView& view() = 0;
  // Makes the line grid over the form (RosterEntryForm::AttachLines).
  virtual void AttachLines(RosterEntryForm& form) = 0;
  virtual void ShowModal(RosterEntryForm& form) = 0;
};

using RosterFormUiFactory = std::function<std::unique_ptr<RosterFormUi>()>;
// The GUI installs the window's; tests a headless one.
RosterFormUiFactory& RosterFormUis();

// The number of the saved roster, else 0.
int EnterNewRosterForm();
// True unless cancelled.
bool ShowRoster(int number, bool readOnly, bool discardOnCancel);

}  // namespace rosterbilling
