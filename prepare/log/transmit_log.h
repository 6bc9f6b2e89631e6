// The transmission log windows as the claim menus and the claim list call
// them: browse a claim kind's logged runs, or pick one of them.
#pragma once

#include <string>

#include "platform/delphi/date_time.h"

namespace prepare {

struct TTransmitUB92LogInfo {
  std::string FileName;                          // XLFILENAME of the chosen run
  platform::delphi::TDateTime PrepareDate = 0;  // its XLDATE
};
using TTransmit1500LogInfo = TTransmitUB92LogInfo;

// "Institutional Claim Transmission Log" / "Professional Claim Transmission
// Log", modal, without its Select button.
void ShowUB92TransmitLog();
void Show1500TransmitLog();

// The same as a picker (no Reactivate or Delete, "&Cancel" to close): true
// with Info filled when it closed with OK on a row.
bool SelectUB92Transmission(TTransmitUB92LogInfo& Info);
bool Select1500Transmission(TTransmit1500LogInfo& Info);

}  // namespace prepare
