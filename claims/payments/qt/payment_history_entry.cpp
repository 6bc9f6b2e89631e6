/*
 * Opens the payment history window for either claim kind and carries its outcome into the claim
 * header. The Show functions build a history object, run the window on it and leave the result in
 * `info`. The Record functions turn that `info` into a HistoryResult and write it, so they belong
 * after the Show call. The claim form variants do both in one call and pass the write through the
 * form's write gate.
 */
#include "claims/payments/qt/payment_history_entry.h"

#include <optional>

#include "claims/framework/cycle/claim_write_gate.h"
#include "claims/payments/qt/payment_history_windows.h"
#include "core/core_state.h"
#include "platform/interaction/interaction.h"

namespace claims::payments {

using core::recordsets::RecordSetContext;

namespace {

// An amount that does not fit a Currency is taken as 0.
HistoryResult resultOf(const TClaimPaymentHistoryInfo& info) {
  return {info.HasPayments, info.PaidDate, Currency::TryFromDouble(info.PaidAmount).value_or(Currency{})};
}
HistoryResult resultOf(const TClaimPaymentHistory1500Info& info) {
  return {info.HasPayments, info.LastPaidDate, Currency::TryFromDouble(info.TotalPaid).value_or(Currency{})};
}

// Shared by both claim kinds: History must offer FillResult for this Info, and Window must take
// the history and offer Reload.
template <class History, class Window, class Info>
void run(History& history, Info& info, QWidget* parent) {
  // Fills `info` from its destructor. Being declared first, it is destroyed last, after the window
  // is gone, and it also runs when an exception leaves the function.
  struct Fill {
    History& h;
    Info& i;
    ~Fill() { h.FillResult(i); }
  } fill{history, info};
  // Held in an optional so that it can be ended early, before the function returns.
  std::optional<platform::BusyScope> busy(std::in_place);  // while the window is made and filled
  Window window(history, parent);
  window.Reload(0);
  // The busy state has to end before the window starts to wait for the user.
  busy.reset();
  ExecPaymentWindow(window);
}

}  // namespace

void ShowClaimPaymentHistory(const RecordSetContext& ctx, TClaimPaymentHistoryInfo& info, QWidget* parent) {
  InstitutionalPaymentHistory history(ctx, info);
  run<InstitutionalPaymentHistory, TfrmClaimPaymentHistory>(history, info, parent);
}

void ShowClaimPaymentHistory(TClaimPaymentHistoryInfo& info) {
  ShowClaimPaymentHistory(core::recordsets::ProgramContext(), info);
}

void ShowClaimPaymentHistory1500(const RecordSetContext& ctx, const std::string& privateDir,
                                 TClaimPaymentHistory1500Info& info, QWidget* parent) {
  ProfessionalPaymentHistory history(ctx, privateDir, info);
  run<ProfessionalPaymentHistory, TfrmClaimPaymentHistory1500>(history, info, parent);
}

void ShowClaimPaymentHistory1500(TClaimPaymentHistory1500Info& info) {
  ShowClaimPaymentHistory1500(core::recordsets::ProgramContext(), core::core().folders.PrivateDir, info);
}

// The `true` selects the institutional header table; the professional counterpart below passes
// `false`.
bool RecordClaimPaymentHistory(const RecordSetContext& ctx, const TClaimPaymentHistoryInfo& info, DATA4 listTable) {
  return WritePaidFields(ctx, true, info.ClaimNumber, resultOf(info), listTable);
}

bool RecordClaimPaymentHistory1500(const RecordSetContext& ctx, const TClaimPaymentHistory1500Info& info,
                                   DATA4 listTable) {
  return WritePaidFields(ctx, false, info.ClaimNumber, resultOf(info), listTable);
}

// The write is requested however the window was closed, and the return value speaks for the write
// alone.
bool ShowPaymentHistoryFromClaimForm(framework::ClaimWriteGate& gate, const RecordSetContext& ctx,
                                     TClaimPaymentHistoryInfo& info, DATA4 headerTable, QWidget* parent) {
  ShowClaimPaymentHistory(ctx, info, parent);
  return gate.Write(framework::ClaimWrite::PaymentPaidFields, [&] {
    return RecordPaymentHistoryOnOpenClaim(ctx, true, info.ClaimNumber, resultOf(info), headerTable);
  });
}

bool ShowPaymentHistory1500FromClaimForm(framework::ClaimWriteGate& gate, const RecordSetContext& ctx,
                                         const std::string& privateDir, TClaimPaymentHistory1500Info& info,
                                         DATA4 headerTable, QWidget* parent) {
  ShowClaimPaymentHistory1500(ctx, privateDir, info, parent);
  // `info` is read inside the callback, after the window has filled it.
  return gate.Write(framework::ClaimWrite::PaymentPaidFields, [&] {
    return RecordPaymentHistoryOnOpenClaim(ctx, false, info.ClaimNumber, resultOf(info), headerTable);
  });
}

}  // namespace claims::payments
