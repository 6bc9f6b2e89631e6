/*
 * Ticks the claims of one transmission off against the rows of the claim list and words the
 * outcome as message boxes. Detail rows fill a set, and each matching list row removes its claim,
 * so what is left after the walk is what the list lacks. Report only reads that remainder, the
 * checked count and the two flags, so it gives the right result only after all detail rows and
 * then all list rows have been passed in.
 */
#include "claims/operations/list/transmission_check.h"

#include "claims/operations/list/list_filter.h"

namespace claims::operations::list {

namespace {
// Strips blanks and control characters from both ends. The cast keeps bytes above 127 from turning
// negative where char is signed, which would strip them too. The result points into the caller's
// text.
std::string_view TrimmedTob(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
    return s;
}
}  // namespace

void TransmissionCheck::AddDetailRow(std::int32_t claim, std::string_view typeOfBill) {
    if (institutional_ && (typeOfBill == "Z3M" || TrimmedTob(typeOfBill) == "3M")) {
        attachments_ = true;
        return;
    }
    // A claim named by several detail rows is held once, so it counts once as found or missing.
    claims_.insert(claim);
}

bool TransmissionCheck::VisitListRow(std::int32_t claim, std::string_view location) {
    // Erasing is both the lookup and the tick. A second list row with the same claim finds nothing
    // and is neither checked nor counted.
    if (claims_.erase(claim) == 0) return false;
    ++checked_;
    // Every location other than "TR" counts as paid, and one such row settles it for the whole
    // transmission.
    if (!paid_ && location != "TR") paid_ = true;
    return true;
}

std::vector<TransmissionCheck::Box> TransmissionCheck::Report(std::string_view location) const {
    std::vector<Box> boxes;
    const int missing = static_cast<int>(claims_.size());
    // A filtered list gets the location hint; where every checked claim
    // would be matched by a missing one, the count of missing claims follows.
    if (missing > 0 && !attachments_ && !paid_ && location != kLocationTRPD && checked_ != missing) {
        // The closing true asks the caller to clear the checks, since the user is to change the
        // location and start again.
        boxes.push_back({BoxKind::Warning,
                         "At least one of the claims from the selected transmission cannot be located in the claim "
                         "list. Please select the 'TR/PD -- transmitted + paid' claim location before performing "
                         "this operation.",
                         true});
    } else if (checked_ > 0 && missing > 0) {
        const std::string head = missing == 1 ? std::string("There is one claim from the selected transmission that is")
                                              : "There are " + std::to_string(missing) +
                                                    " claims from the selected transmission that are";
        boxes.push_back({BoxKind::Warning,
                         head + " no longer present in the claim list. It is recommended that you use the "
                                "transmission detail report to identify any missing claims before taking further "
                                "action."});
    } else if (checked_ == 0) {
        // This is reached with nothing checked when the hint did not apply, for example on the
        // combined location. On a filtered list without attachments the hint comes instead, as 0
        // checked differs from any missing count.
        boxes.push_back({BoxKind::Warning, "None of the claims from the selected transmission are present in the claim list."});
    }
    // Both information boxes stand outside the chain above, so they can follow a warning or appear
    // without one.
    if (attachments_)
        boxes.push_back({BoxKind::Information,
                         "The selected transmission includes one or more Institutional Medical Attachments. Any "
                         "actions required on these attachments must be performed in the Institutional Medical "
                         "Attachment List form."});
    if (paid_)
        boxes.push_back({BoxKind::Information,
                         "At least one of the claims from the selected transmission already has payments applied. "
                         "Claims to which payments have been applied are not eligible for reactivation."});
    return boxes;
}

}  // namespace claims::operations::list
