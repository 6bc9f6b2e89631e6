// The COB frames of the institutional claim form, on the frames both claim
// forms share: the payer frames of payers 1 and 2 (claim adjustments, COB
// amounts, MIA and MOA remarks, adjudication date) and the line frame (the
// current line's adjudications and the current one's adjustments).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "claims/cobframes/cob_frame.h"

namespace claims::institutional::cobframes {

using claims::cobframes::FrameEvents;
using framework::ControlSpec;

using claims::cobframes::kReasonLookup;
using claims::cobframes::kRemarkLookup;

// The pages the frames sit on.
inline constexpr std::string_view kPrimaryCobPage = "tabExtPayerPrimaryMedicare";
inline constexpr std::string_view kSecondaryCobPage = "tabExtPayerSecondaryMedicare";
inline constexpr std::string_view kLineCobPage = "tabLineCOB";

// The frames' outer panels.
inline constexpr std::string_view kPayerFrameRoot = "ScrollBoxExtPayerMSP";
inline constexpr std::string_view kLineFrameRoot = "ScrollBoxLineCOB";

// Payer frame n qualifies its controls: "FrameUB92CobPayer2.ExtMspCasGroup1".
std::string CobPayerFrameName(int payer);
std::string CobPayerControl(int payer, std::string_view control);
// The payer of a payer frame control, 0 for any other control.
int CobPayerOfControl(std::string_view control);

// The frames as drawn, before the payer rebinding.
std::vector<ControlSpec> CobPayerFrameDesign();
std::vector<ControlSpec> CobLineFrameDesign();

class TFrameUB92CobPayer : public claims::cobframes::CobPayerFrame {
 public:
  TFrameUB92CobPayer(int payer, std::string parentPage);
};

class TFrameUB92CobLine : public claims::cobframes::CobLineFrame {
 public:
  explicit TFrameUB92CobLine(std::string parentPage);
};

// Every control of the three frames as the form's control table holds them
// (the payer frames' set up for their payers), so that their widgets exist
// from the form's creation; the frame objects are made on the first COB
// activation.
std::vector<ControlSpec> CobFrameFormControls();

}  // namespace claims::institutional::cobframes
