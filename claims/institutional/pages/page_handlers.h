// The institutional claim form's page and payer tab handlers: the line
// sub-tabs come back to the control they were left on, a main page shown
// forgets the return place, the payer name lock, Clear Payer, the payment
// history, Cancel Run and the remarks memo's exit.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "claims/institutional/form/institutional_form_context.h"
#include "claims/payments/institutional_payment_history.h"
#include "core/recordsets/record_set_helpers.h"

namespace platform {
class UserInteraction;
}

namespace claims::institutional::pages {

inline constexpr int kClaimFormHelpContext = 86;

struct PageServices {
  // The payment history window (the info's outputs filled when it closes).
  std::function<void(payments::TClaimPaymentHistoryInfo& info)> showPaymentHistory;
  std::function<core::recordsets::RecordSetContext()> recordSets;  // default: the claim's engine and data folder
  std::function<bool()> listTable;                                 // the claim is open over the list's table
  std::function<void()> closeForm;                                 // the Close button
  std::function<void(int slot)> applyPayerNameLock;
  std::function<bool()> returnToSavedPlace;
  std::function<void()> forgetReturnPlace;
  std::function<void()> payerCleared;  // after a payer was cleared (the submission payer's mark)
};

class PageHandlers {
 public:
  PageHandlers(form::InstitutionalFormContext& context, platform::UserInteraction& interaction, PageServices services);

  // A line sub-tab is being left (the focused control is remembered for it)
  // and one is shown (its remembered control, else its first, gets the focus).
  void ControlEntered(std::string_view control);
  void PageControlLinesChanging(std::string_view leaving);
  void PageControlLinesChange(std::string_view shown);
  // A main page was shown.
  void PageControl1Change(std::string_view shown);
  // The control a line sub-tab comes back to.
  std::string rememberedControl(std::string_view subTab) const;

  void PayerNameEnter(std::string_view control);
  // Clear Payer of slot 0-2.
  void BtnClearPayerClick(int slot);
  void BtnShowPaymentHistoryClick();
  void BtnCancelRunClick();
  void RemarksMemoExit(std::string_view control);

 private:
  form::InstitutionalFormContext& ctx_;
  platform::UserInteraction& ui_;
  PageServices services_;
  std::array<std::string, 4> remembered_{};
  int lineBeforeChange_ = -1;
  bool busy_ = false;
};

std::shared_ptr<PageHandlers> RegisterPageHandlers(form::InstitutionalFormContext& context,
                                                   platform::UserInteraction& interaction, PageServices services);

}  // namespace claims::institutional::pages
