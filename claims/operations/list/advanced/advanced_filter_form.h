// What the advanced claim list filter dialogs do, over their controls by
// name: copying the list's criteria in and out, Clear, the thru-date
// pre-fill, the lookups by tag kind, the professional billing provider that
// only a lookup may choose, the lookup flash, the field reference of Alt+F3
// and the checks on OK. Both claim types run this one class; the widgets
// only pass their events on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/form_view.h"
#include "claims/operations/list/advanced/advanced_filter_lookups.h"
#include "claims/operations/list/advanced_criteria.h"
#include "edits/error_flash.h"

namespace claims::operations::list::advanced {

struct AdvancedFilterSettings {
  bool altStatusEnabled = false;  // the claim type's "Enable…AltStatusClaimFreeze"
  edits::FlashSettings flash;
};

class AdvancedFilterForm {
 public:
  AdvancedFilterForm(bool professional, framework::FormView& view, AdvancedFilterLookups& lookups,
                     AdvancedFilterSettings settings);

  bool Professional() const { return professional_; }

  // Creation: the alternate status switch, the hidden record sequence.
  void Create();
  // The first activation (later ones do nothing).
  void Activate();

  // The list's criteria into the controls; unpaid age editable or not.
  void Load(const ClaimListAdvancedCriteria& criteria, bool unpaidAgeEnabled);
  // The controls as criteria; what has no control keeps its loaded value.
  ClaimListAdvancedCriteria Read() const;
  void Clear();

  // The edits that carry a pop-up menu (lookup kinds and lookup lists).
  void SetPopupControls(std::vector<std::string> controls) { popupControls_ = std::move(controls); }
  const std::vector<std::string>& PopupControls() const { return popupControls_; }
  static int LookupKindOf(bool professional, std::string_view control);

  // Entering a control; true when a thru date was pre-filled (the widget
  // selects its text).
  bool Enter(std::string_view control);
  // A change of an edit's text; true when the caret may move on by itself
  // (the widget still asks whether the edit is complete).
  bool Changed(std::string_view control);
  // Leaving a control; true when the focus was sent back to it.
  bool Exit(std::string_view control);
  // The lookup of the control's tag kind (F2 or the right button).
  void Lookup(std::string_view control);
  // A value chosen from a lookup list menu.
  void ListValueChosen(std::string_view control, std::string_view caption);

  // Alt+F2 and the timer's tick; Esc and a lookup stop the flash.
  void ToggleFlash();
  void FlashTick();
  void StopFlash();
  bool Flashing() const { return flash_.PopupTimerEnabled; }

  // "ABCCLAIM->" / "ABSCLAIM->" and the control's linked field; empty for a
  // control that is no data edit or has no linked field.
  std::string FieldReference(std::string_view control) const;

  // The checks on OK: false after showing the refusal and focusing its control.
  bool CheckOnOk();

  // The professional billing provider's record sequence.
  int BillProviderRecSeq() const;

  // Set while the dialog writes into its own edits: no auto-tab.
  bool suppressAutoTab = false;

 private:
  void Write(std::string_view control, std::string_view text);
  void SetBillProviderRecSeq(int recSeq);
  void FocusNext(std::string_view control);
  void PatientLookup(std::string_view control, int kind);
  void PayerLookup(std::string_view control);
  void ProviderLookup(std::string_view control);
  void TypeOfBillLookup(std::string_view control);

  bool professional_;
  framework::FormView& view_;
  AdvancedFilterLookups& lookups_;
  AdvancedFilterSettings settings_;
  ClaimListAdvancedCriteria loaded_;
  std::vector<std::string> popupControls_;
  edits::FlashState flash_;
  bool firstActivation_ = true;
  bool lookupRunning_ = false;
  // Professional billing provider.
  bool providerTyped_ = false;
  std::string lastProviderId_;
};

}  // namespace claims::operations::list::advanced
