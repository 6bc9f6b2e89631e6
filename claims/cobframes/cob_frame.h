// What the COB frames of both claim forms share: two payer frames (what a
// previous payer adjudicated for the claim) and one line frame (for the
// current service line). A frame owns no logic: its controls come from a
// kind's design, the payer frames' bindings get their payer at set-up, and
// every event goes to the form through the handler binder.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/claim_form_context.h"
#include "claims/framework/control_table.h"

namespace claims::cobframes {

using framework::ControlSpec;

inline constexpr int kCobPayers = 2;
// Lookup kinds of the frames' remark and reason code fields.
inline constexpr int kRemarkLookup = 58, kReasonLookup = 59;
// Row codes of the frames' controls (Tag bits 0-9).
inline constexpr int kPayerCasRow = 100, kPayerMoaRow = 105, kSvdRow = 300, kSvdCasRow = 310;
inline constexpr int kSvdDetails = 36;  // the current SVD row's own fields
// A payer frame's "CP" controls: row code payer + 26 (27, 28).
inline constexpr int kPayerFrameRowBase = 26;

// The two payer frames show the same controls, so each qualifies its names
// by the frame's name: "FrameCobPayer1.ExtMspCasGroup1".
std::string QualifiedFrameControl(std::string_view frame, std::string_view control);
std::string_view FrameLocalName(std::string_view control);

// The payer rebinding of one payer frame control: "CP" fields get
// "(payer)" and the row code payer + 26 (payer 1 also the first-row flag),
// "CO" rows of type "C" become "CP"/"CS" and of type "M" "MP"/"MS".
void RebindCobPayerControl(ControlSpec& control, int payer);

// Pieces of the frames' designs.
ControlSpec FrameLabel(std::string name, std::string parent, int row, int column, std::string caption, int span = 1);
ControlSpec FramePanel(std::string name, std::string parent, int row);
ControlSpec FrameButton(std::string name, std::string parent, int row, int column, std::string caption);
framework::RowColumn FrameCell(std::string name, framework::ControlClass cls, std::string parent, int column,
                               int group, int lookup, std::string linked, int length, int decimals = 0);
ControlSpec FrameField(std::string name, framework::ControlClass cls, std::string parent, int row, int column,
                       int group, int lookup, std::string linked, int length, int decimals = 0);
// A CAS grid of three rows (group, reason, amount, units) with its headings.
void CasRows(framework::ControlTable& t, const std::string& parent, const std::string& heading, int headingRow,
             const std::string& stem, const std::string& labelStem, int rowCode, const std::string& type,
             std::string group, int reasonLookup);

// The payer frame's adjustment rows in group box g from its grid row 1: the
// claim-level CAS rows and the COB/MOA amount rows with their buttons (grid
// rows 1-9).
void AddPayerAdjustmentRows(framework::ControlTable& t, const std::string& g, int reasonLookup);
// The line frame's CAS rows of the current adjudication with their buttons,
// and its date, amount owed and description (grid rows 1-6 of misc).
void AddLineAdjustmentRows(framework::ControlTable& t, const std::string& misc, int reasonLookup);
// The line frame's three SVD rows in group box svd from grid row
// firstGridRow, with the up and down buttons after them: the row number,
// the payer type, the kind's own cells (columns 2 on), then the procedure
// qualifier and code, four modifiers, paid amount and units, line reference.
void AddSvdRows(framework::ControlTable& t, const std::string& svd, int firstGridRow,
                const std::vector<framework::RowColumn>& own);

// The payer frame's remark codes in group box g: a label at gridRow, the
// five codes (stem1..5 over fieldStem1..5) in the grid row below.
void AddRemarkCodes(framework::ControlTable& t, const std::string& g, int gridRow, const std::string& stem,
                    const std::string& caption, const std::string& fieldStem);
// The payer frame's claim adjudication date (CP_ADJDT) at gridRow of g.
void AddAdjudicationDate(framework::ControlTable& t, const std::string& g, int gridRow);

// A kind's payer frames are named stem + payer number; the payer whose frame
// qualifies a control, 0 for none.
std::string PayerFrameName(std::string_view stem, int payer);
int PayerOfFrameControl(std::string_view stem, std::string_view control);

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
  bool bound(const ControlSpec& c) const;
  std::string page_;
  std::vector<ControlSpec> controls_;
  std::string first_;

 private:
  bool withMemos_;
  bool readOnly_ = false, released_ = false;
};

class CobPayerFrame : public CobFrame {
 public:
  // The frame for payer 1 or 2 on its page: the design's controls rebound
  // for the payer and qualified by frameStem + payer.
  CobPayerFrame(std::string frameStem, int payer, std::string parentPage, std::vector<ControlSpec> design,
                std::string firstLocal);

  // Rebinds the controls for the frame's payer (once) and remembers the
  // first control.
  void InitializeCobFrame(int payer, bool firstTime);
  int payer() const { return payer_; }
  std::string name() const { return stem_ + std::to_string(payer_); }
  std::string control(std::string_view localName) const { return QualifiedFrameControl(name(), localName); }
  const ControlSpec* find(std::string_view localName) const;
  void HookFrameEditEvents(framework::HandlerBinder& binder, const FrameEvents& events) const;

 private:
  std::string stem_;
  int payer_;
  std::vector<ControlSpec> design_;
  std::string firstLocal_;
  bool rebound_ = false;
};

class CobLineFrame : public CobFrame {
 public:
  CobLineFrame(std::string parentPage, std::vector<ControlSpec> design, std::string first);
  void HookFrameEditEvents(framework::HandlerBinder& binder, const FrameEvents& events) const;
};

}  // namespace claims::cobframes
