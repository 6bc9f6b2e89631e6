/*
 * Opens the transmission log as a modal dialog, to browse it or to pick a run from it. Both claim
 * kinds share the same path and differ in the window class that is built.
 */
#include "prepare/log/transmit_log.h"

#include <memory>

#include "core/core_state.h"
#include "prepare/log/qt/transmit_log_window.h"

namespace prepare {
namespace {

std::unique_ptr<log::TfrmXmitLog> Window(bool institutional, log::TransmitLogMode mode) {
  if (institutional) return std::make_unique<log::TfrmUB92XmitLog>(core::core(), mode);
  return std::make_unique<log::Tfrm1500XmitLog>(core::core(), mode);
}

void Show(bool institutional) { Window(institutional, log::TransmitLogMode::Browse)->exec(); }

bool Select(bool institutional, TTransmitUB92LogInfo& info) {
  const auto form = Window(institutional, log::TransmitLogMode::Picker);
  if (form->exec() != QDialog::Accepted) return false;
  // The form must outlive exec, as the chosen row is read from its controller. On Cancel, Info is
  // left untouched.
  return form->Controller().Chosen(info.FileName, info.PrepareDate);
}

}  // namespace

void ShowUB92TransmitLog() { Show(true); }
void Show1500TransmitLog() { Show(false); }
bool SelectUB92Transmission(TTransmitUB92LogInfo& Info) { return Select(true, Info); }
bool Select1500Transmission(TTransmit1500LogInfo& Info) { return Select(false, Info); }

}  // namespace prepare
