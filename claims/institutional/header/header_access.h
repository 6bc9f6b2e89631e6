// What the payer panel and header handlers do with the form: its controls
// by name (tag group, class, binding from the form's control table), the
// typed texts, storing a control into its field, the focus tests, and the
// parts of other units they call through seams that may still be empty.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/control_table.h"
#include "claims/header/control_groups.h"
#include "claims/header/header_rules.h"
#include "claims/institutional/form/institutional_form_context.h"
#include "core/settings.h"

namespace claims::institutional::header {

// The parts of the form the handlers call but do not own. An empty seam is
// done without: the field exits then only store the control.
struct HeaderSeams {
  // The form's common field exit: store and run the field's edits.
  std::function<void(std::string_view control)> fieldExit{};
  // The service line exit and the line controls' enter, for a form that
  // does not attach them to the line grid itself (they run first).
  std::function<void(std::string_view control)> lineItemExit{};
  std::function<void(std::string_view control)> lineControlEnter{};
  // Fills the claim from a retrieved patient (the patient fill).
  std::function<void(const reference::parties::TPatientSelection& patient)> fillClaimFromPatient{};
  // The revenue code selection's Found flag cleared.
  std::function<void()> clearRevenueCodeFound{};
  // Whether a field error is flashing now (default: the form's presenter).
  std::function<bool()> errorFlashing{};
  // The home-health entries of the error display removed, the display redrawn.
  std::function<void()> clearHomeHealthErrors{};
  // The COB tabs and frames shown or hidden (the form's own switch); without
  // it the claim's COB state and the frames' hook are set directly.
  std::function<void(bool active)> setClaimCobActive{};
};

// The buttons a field exit does not hold the user back from.
bool IsFormButton(std::string_view control);

// Numbers as a numeric edit shows them.
std::string FormatNumber(double value, int decimals);
// A numeric edit's text as a number; 0 for empty or unreadable text.
double NumberOf(std::string_view text);
std::string Trimmed(std::string_view text);
using claims::header::InBarList;


class HeaderAccess {
 public:
  HeaderAccess(form::InstitutionalFormContext& context, const framework::ControlTable& controls,
               HeaderSeams seams);

  form::InstitutionalFormContext& context;
  const framework::ControlTable& controls;
  HeaderSeams seams;

  framework::FormView& view() const { return context.view; }
  document::InstitutionalDocument& document() const { return context.document; }
  const core::Settings& settings() const;

  const framework::ControlSpec* spec(std::string_view control) const;
  int group(std::string_view control) const { return groups_.groupOf(control); }
  std::string text(std::string_view control) const { return view().value(control); }
  std::string trimmed(std::string_view control) const { return Trimmed(view().value(control)); }
  // Edits are empty when blank, numbers when 0, dates when not a date;
  // every other class counts as empty.
  bool isEmpty(std::string_view control) const;

  // The control's text into its field. A blank value never makes a row;
  // otherwise a row is made when allowAppend. False when nothing was stored.
  bool store(std::string_view control, bool allowAppend = true);
  // Shows text in the control and stores it; the caller holds the load counter.
  void put(std::string_view control, std::string_view text, bool allowAppend = true);

  // The payer slot (0-based) of a payer panel control, from its group.
  int payerSlotOf(std::string_view control) const;
  // Any control of the payer's main group holds a value.
  bool payerPresent(int slot) const;
  // The controls of a tag group, in table order.
  const std::vector<std::string>& groupControls(int group) const { return groups_.controls(group); }

  // The control being left no longer has the focus.
  bool focusLeft(std::string_view control) const { return view().activeControl() != control; }
  // The focus goes to one of the form's command buttons.
  bool focusToFormButton() const { return IsFormButton(view().activeControl()); }
  // Change handlers do their own work only outside the program's fills.
  bool userChange() const { return !context.loading() && !document().scattering; }

  // The form's common change handling, which every change handler ends in
  // (edit mode, the control's entry refreshed).
  void commonChange(std::string_view control);

  // The form's field exit, or a store (and edit mode) when it has none.
  void fieldExit(std::string_view control);

 private:
  claims::header::ControlGroups groups_;
};

}  // namespace claims::institutional::header
