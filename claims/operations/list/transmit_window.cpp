/*
 * Works out the date from which transmitted and paid claims are shown, moves it further back on
 * request, and words the notice about it. The functions keep no state, so the caller holds the
 * current bound.
 */
#include "claims/operations/list/transmit_window.h"

namespace claims::operations::list {

TDateTime TransmitDateLimit(TDateTime today, bool limitOn, int months) {
    // Zero or negative months must not reach the subtraction: a negative count would put the limit
    // after today.
    if (!limitOn || months <= 0) return 0;
    return platform::delphi::IncMonth(today, -months);
}

TDateTime WidenedTransmitFrom(TDateTime transmitFrom, int incrementMonths) {
    // Without this test a bound of 0, meaning no limit, would become a date.
    if (transmitFrom <= 0 || incrementMonths <= 0) return transmitFrom;
    return platform::delphi::IncMonth(transmitFrom, -incrementMonths);
}

std::string TransmitWindowNotice(int months, const std::string& productName) {
    return "The claim list is currently configured to display transmitted/paid claims for only the most recent " +
           (months == 1 ? std::string("month") : std::to_string(months) + " months") +
           " by default. This display "
           "restriction can greatly improve claim list speed for large claims databases. "
           "To display transmitted/paid claims prior to this default window, click the "
           "'Advanced Filter Options' button and enter the desired Transmit Date range. "
           "Refer to the " +
           productName +
           " preferences 'Misc' tab to disable "
           "this feature or to adjust the default display window. This informational "
           "message will not be displayed again.";
}

}  // namespace claims::operations::list
