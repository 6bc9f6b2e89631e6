// What a claim form hands to the handlers other units attach to it: the view,
// the guards, the write gate, the mode flags and the error presenter, and a
// binder through which a handler is attached to a control by name or to every
// control of a row group by its stem. Kind-neutral; each claim kind wraps it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/cycle/claim_write_gate.h"
#include "claims/framework/form_guards.h"
#include "claims/framework/form_view.h"

namespace claims::framework {

class ErrorPresenter;

enum class ControlEvent { Enter, Exit, Change, Click };

// Handlers by control. A row stem matches the stem followed by digits only
// ("LineRevCd" matches "LineRevCd3", not "LineRevCdX"); a name matches
// itself. The handlers of a control run in the order they were attached,
// those of its exact name first.
class HandlerBinder {
 public:
  using Handler = std::function<void(std::string_view control)>;

  void Attach(std::string_view control, ControlEvent event, Handler handler);
  void AttachRow(std::string_view stem, ControlEvent event, Handler handler);
  // The handler becomes the control's whole event: what was attached to its
  // name for the event before (the common field exit) no longer runs. A
  // handler that owns a control's exit calls the common exit itself, at its
  // own step.
  void Take(std::string_view control, ControlEvent event, Handler handler);

  bool Has(std::string_view control, ControlEvent event) const;
  // Runs the matching handlers; false when there was none.
  bool Run(std::string_view control, ControlEvent event) const;

  // A stem matches a name of the stem and one or more digits.
  static bool StemMatches(std::string_view stem, std::string_view control);

 private:
  struct Entry {
    std::string name;
    bool row = false;
    ControlEvent event;
    Handler handler;
  };
  std::vector<Entry> entries_;
};

struct ClaimFormContext {
  ClaimFormContext(FormView& view, FormGuards& guards, ClaimWriteGate& gate)
      : view(view), guards(guards), gate(gate) {}
  ClaimFormContext(const ClaimFormContext&) = delete;
  ClaimFormContext& operator=(const ClaimFormContext&) = delete;

  FormView& view;
  FormGuards& guards;  // load counter and busy, navigation, page flags
  ClaimWriteGate& gate;
  ErrorPresenter* errors = nullptr;  // set once the form has its error list

  bool readOnly = false;  // the session's read-only request
  bool silent = false;    // a processing run: nothing is shown, nothing asked
  bool newClaim = false;  // created by this edit

  HandlerBinder handlers;

  LoadCounter& load() { return guards.load; }
  bool loading() const { return guards.load.loading(); }
};

}  // namespace claims::framework
