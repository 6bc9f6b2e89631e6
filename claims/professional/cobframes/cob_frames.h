// The COB frames of the professional claim form: two payer frames (what a
// previous payer adjudicated for the claim) and one line frame (for the
// current service line), on the frames both claim forms share. This kind
// keeps its designs, names and pages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "claims/cobframes/cob_frame.h"

namespace claims::professional::cobframes {

using framework::ControlSpec;
using claims::cobframes::FrameEvents;
using claims::cobframes::kCobPayers;
using claims::cobframes::kPayerCasRow;
using claims::cobframes::kPayerFrameRowBase;
using claims::cobframes::kPayerMoaRow;
using claims::cobframes::kSvdCasRow;
using claims::cobframes::kSvdDetails;
using claims::cobframes::kSvdRow;
using claims::cobframes::RebindCobPayerControl;

inline constexpr int kCommonLineAmounts = 31;
using claims::cobframes::kReasonLookup;
using claims::cobframes::kRemarkLookup;

// The controls of payer frame n are qualified by the frame's name, as the
// two frames show the same controls: "FrameCobPayer1.ExtMspCasGroup1".
std::string CobPayerFrameName(int payer);
std::string CobPayerControl(int payer, std::string_view control);
// The payer of a payer frame control (0 for any other control) and the
// control's name inside its frame.
int CobPayerOfControl(std::string_view control);
inline std::string_view CobFrameLocalName(std::string_view control) {
  return claims::cobframes::FrameLocalName(control);
}

// The frames as drawn: LinkedFields before the payer rebinding, no parent.
std::vector<ControlSpec> CobPayerFrameDesign();
std::vector<ControlSpec> CobLineFrameDesign();

class TFrameCobPayer : public claims::cobframes::CobPayerFrame {
 public:
  // The frame for payer 1 or 2, on its page of the form.
  TFrameCobPayer(int payer, std::string parentPage);
};

class TFrameCobLine : public claims::cobframes::CobLineFrame {
 public:
  explicit TFrameCobLine(std::string parentPage);
  void InitializeCobFrame(bool) {}
};

// The pages the frames sit on.
inline constexpr std::string_view kPrimaryCobPage = "tabExtPayerPrimaryMedicare";
inline constexpr std::string_view kSecondaryCobPage = "tabExtPayerSecondaryMedicare";
inline constexpr std::string_view kLineCobPage = "tabLineCOB";

// The rows of the repeating groups of the frames: the controls of row k
// (1-3) in tab order, by their name in the frame.
std::vector<std::string> PayerCasRowControls(int row);
std::vector<std::string> PayerMoaRowControls(int row);
std::vector<std::string> SvdRowControls(int row);
std::vector<std::string> SvdCasRowControls(int row);

}  // namespace claims::professional::cobframes
