// The COB frames of the professional claim form: two payer frames (what a
// previous payer adjudicated for the claim) and one line frame (for the
// current service line). The frames own no logic; their controls come from
// control rows, the payer frames' bindings get their payer at set-up, and
// every event goes to the form through the handler binder.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/claim_form_context.h"
#include "claims/framework/control_table.h"

namespace claims::professional::cobframes {

using framework::ControlSpec;

inline constexpr int kCobPayers = 2;
// Row codes of the frames' controls (Tag bits 0-9).
inline constexpr int kPayerCasRow = 100, kPayerMoaRow = 105, kSvdRow = 300, kSvdCasRow = 310;
inline constexpr int kCommonLineAmounts = 31, kSvdDetails = 36;
// The payer frame's "CP" controls: row code payer + 26 (27, 28).
inline constexpr int kPayerFrameRowBase = 26;
inline constexpr int kRemarkLookup = 58, kReasonLookup = 59;

// The controls of payer frame n are qualified by the frame's name, as the
// two frames show the same controls: "FrameCobPayer1.ExtMspCasGroup1".
std::string CobPayerFrameName(int payer);
std::string CobPayerControl(int payer, std::string_view control);
// The payer of a payer frame control (0 for any other control) and the
// control's name inside its frame.
int CobPayerOfControl(std::string_view control);
std::string_view CobFrameLocalName(std::string_view control);

// The frames as drawn: LinkedFields before the payer rebinding, no parent.
std::vector<ControlSpec> CobPayerFrameDesign();
std::vector<ControlSpec> CobLineFrameDesign();

// The payer rebinding of one payer frame control: "CP_" fields get
// "(payer)" and the row code payer + 26 (payer 1 also the first-row flag),
// "CO_" rows of type "C" become "CP"/"CS" and of type "M" "MP"/"MS".
void RebindCobPayerControl(ControlSpec& control, int payer);

// What the frames hand to the form: the generic exit and change handlers and
// the frame's own row events. Each may be empty.
struct FrameEvents {
  std::function<void(std::string_view control)> fieldExit;
  std::function<void(std::string_view control)> controlChanged;
  std::function<void(std::string_view control)> lookup;
  // Payer frame (payer 1 or 2).
  std::function<void(int payer, std::string_view control)> extPayerExit, payerCasEnter, payerCasExit,
      payerMoaEnter, payerMoaExit, payerCasButton, payerMoaButton;
  // Line frame.
  std::function<void(std::string_view control)> extLineItemExit, svdEnter, svdExit, svdDetailEnter, svdDetailExit,
      svdCasEnter, svdCasExit, svdButton, svdCasButton;
};

// What both frames share: their controls, first control, read-only state.
class CobFrame {
 public:
  const std::vector<ControlSpec>& controls() const { return controls_; }
  const std::string& firstControl() const { return first_; }
  // Every LinkedField control emptied (the line frame's memo too), under
  // the load counter.
  void ClearFrameEdits(framework::FormView& view, framework::LoadCounter& load) const;
  void SetDataControlsReadOnly(framework::FormView& view, bool readOnly);
  bool readOnly() const { return readOnly_; }
  void ReleaseCobFrame() { released_ = true; }
  bool released() const { return released_; }

 protected:
  CobFrame(std::string parentPage, bool withMemos) : page_(std::move(parentPage)), withMemos_(withMemos) {}
  std::string page_;
  std::vector<ControlSpec> controls_;
  std::string first_;

 private:
  bool withMemos_;
  bool readOnly_ = false, released_ = false;
};

class TFrameCobPayer : public CobFrame {
 public:
  // The frame for payer 1 or 2, on its page of the form.
  TFrameCobPayer(int payer, std::string parentPage);

  // Rebinds the controls for the frame's payer (once) and remembers the
  // first control.
  void InitializeCobFrame(int payer, bool firstTime);
  int payer() const { return payer_; }
  std::string name() const { return CobPayerFrameName(payer_); }
  const ControlSpec* find(std::string_view localName) const;
  void HookFrameEditEvents(framework::HandlerBinder& binder, const FrameEvents& events) const;

 private:
  int payer_;
  bool rebound_ = false;
};

class TFrameCobLine : public CobFrame {
 public:
  explicit TFrameCobLine(std::string parentPage);
  void InitializeCobFrame(bool firstTime);
  void HookFrameEditEvents(framework::HandlerBinder& binder, const FrameEvents& events) const;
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
