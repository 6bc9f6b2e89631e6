/*
 * Builds the control lists of the payer and line frames and ties their edit and button events to
 * the form's callbacks. The design helpers fill a ControlTable through the small label, button,
 * cell and field factories. A payer frame copies such a design, puts its payer into the bindings
 * and qualifies the names, while the line frame only fills in missing parents. The row code in a
 * control's tag joins the two halves, because HookFrameEditEvents reads it back to choose the
 * callbacks. Row codes, the endings of linked fields and the prefixes of button names therefore
 * have to change together with the code that tests them.
 */
#include "claims/cobframes/cob_frame.h"

#include <utility>

#include "core/forms/control_tag.h"

namespace claims::cobframes {

using core::forms::GetControlTagValue;
using core::forms::MakeControlTag;
using framework::ControlClass;
using framework::ControlEvent;
using framework::ControlTable;
using framework::RowColumn;
using framework::TextCase;

namespace {

constexpr int kNext = ControlTable::kNextTabOrder;
constexpr unsigned kRow = framework::hrEnter | framework::hrExit;
constexpr std::string_view kQualifier = ".";

// Reads back the group number that FrameCell and FrameField put into the tag.
int RowCode(const ControlSpec& c) { return GetControlTagValue(c.tag, core::forms::tsGroup); }
// A grid of three rows takes three consecutive codes: with first = 100 this accepts 100, 101 and
// 102. A grid with more rows would need a wider range here, or its later rows would get the wrong
// handlers.
bool In(int code, int first) { return code >= first && code <= first + 2; }

}  // namespace

std::string QualifiedFrameControl(std::string_view frame, std::string_view control) {
  return std::string(frame) + std::string(kQualifier) + std::string(control);
}

// The codes are made with group 0, so a fieldStem starting with "CP" is needed for
// RebindCobPayerControl to give them their row code. With gridRow 4 the label sits in row 4 and
// the codes in row 5, columns 0 to 4.
void AddRemarkCodes(ControlTable& t, const std::string& g, int gridRow, const std::string& stem,
                    const std::string& caption, const std::string& fieldStem) {
  t.add(FrameLabel("lbl" + stem + "s", g, gridRow, 0, caption, 6));
  for (int r = 1; r <= 5; ++r)
    t.add(FrameField(stem + std::to_string(r), ControlClass::Edit, g, gridRow + 1, r - 1, 0, kRemarkLookup,
                     fieldStem + std::to_string(r), 7));
}

void AddAdjudicationDate(ControlTable& t, const std::string& g, int gridRow) {
  t.add(FrameLabel("lblExtMspClaimAdjDate", g, gridRow, 0, "Claim Adjudication Date", 2));
  t.add(FrameField("ExtMspClaimAdjDate", ControlClass::DateEdit, g, gridRow, 2, 0, 0, "CP_ADJDT", 0));
}

std::string PayerFrameName(std::string_view stem, int payer) { return std::string(stem) + std::to_string(payer); }

// The qualifier is part of the compared prefix, so payer 1 does not match a frame whose number
// merely begins with 1. With the stem "FrameCobPayer", "FrameCobPayer2.ExtMspCasGroup1" gives 2.
int PayerOfFrameControl(std::string_view stem, std::string_view control) {
  for (int p = 1; p <= kCobPayers; ++p)
    if (control.starts_with(PayerFrameName(stem, p) + std::string(kQualifier))) return p;
  return 0;
}

// The cells in own must already carry the columns 2 to c + 1, since nothing is renumbered here and
// the shared cells start at c + 2. With two own cells these are 2 and 3, the procedure qualifier
// comes at 4, the line reference at 12 and the buttons at 13.
void AddSvdRows(ControlTable& t, const std::string& svd, int firstGridRow, const std::vector<RowColumn>& own) {
  const int c = static_cast<int>(own.size());
  std::vector<RowColumn> columns = {{.cell = FrameLabel("lblSvdLN#", svd, 0, 0, "#")},
                                    FrameCell("LineSvdPayerType#", ControlClass::Edit, svd, 1, kSvdRow, 0,
                                              "LC_PAYTP(#)", 1)};
  columns.insert(columns.end(), own.begin(), own.end());
  const RowColumn shared[] = {
      FrameCell("LineSvdProcType#", ControlClass::Edit, svd, c + 2, kSvdRow, 0, "LC_PROCTP(#)", 2),
      FrameCell("LineSvdProcCode#", ControlClass::Edit, svd, c + 3, kSvdRow, 0, "LC_PROC(#)", 48),
      FrameCell("LineSvdMod1#", ControlClass::Edit, svd, c + 4, kSvdRow, 0, "LC_MOD1(#)", 2),
      FrameCell("LineSvdMod2#", ControlClass::Edit, svd, c + 5, kSvdRow, 0, "LC_MOD2(#)", 2),
      FrameCell("LineSvdMod3#", ControlClass::Edit, svd, c + 6, kSvdRow, 0, "LC_MOD3(#)", 2),
      FrameCell("LineSvdMod4#", ControlClass::Edit, svd, c + 7, kSvdRow, 0, "LC_MOD4(#)", 2),
      FrameCell("LineSvdPaidAmount#", ControlClass::NumEdit, svd, c + 8, kSvdRow, 0, "LC_PAIDAMT(#)", 12, 2),
      FrameCell("LineSvdPaidUnits#", ControlClass::NumEdit, svd, c + 9, kSvdRow, 0, "LC_PDUNITS(#)", 12, 3),
      FrameCell("LineSvdLineRef#", ControlClass::Edit, svd, c + 10, kSvdRow, 0, "LC_LNREF(#)", 6)};
  columns.insert(columns.end(), std::begin(shared), std::end(shared));
  t.addRows({.group = "Svd", .columns = std::move(columns), .count = 3, .firstGridRow = firstGridRow});
  t.add(FrameButton("BtnLineSvdUp", svd, firstGridRow, c + 11, "^"));
  // The third and last row lies two below the first, so this offset depends on the count of 3
  // above.
  t.add(FrameButton("BtnLineSvdDown", svd, firstGridRow + 2, c + 11, "v"));
}

// Cuts at the first qualifier, so "FrameCobPayer1.BtnPayerCasUp" gives "BtnPayerCasUp", and a name
// without one comes back whole. The result is a view into control and must not outlive its text.
std::string_view FrameLocalName(std::string_view control) {
  const auto dot = control.find(kQualifier);
  return dot == std::string_view::npos ? control : control.substr(dot + 1);
}

ControlSpec FrameLabel(std::string name, std::string parent, int row, int column, std::string caption, int span) {
  return {.name = std::move(name), .cls = ControlClass::Label, .parent = std::move(parent),
          .place = {row, column, 1, span}, .caption = std::move(caption)};
}
ControlSpec FramePanel(std::string name, std::string parent, int row) {
  return {.name = std::move(name), .cls = ControlClass::Panel, .parent = std::move(parent), .place = {row, 0, 1, 1}};
}
ControlSpec FrameButton(std::string name, std::string parent, int row, int column, std::string caption) {
  return {.name = std::move(name), .cls = ControlClass::Button, .parent = std::move(parent),
          .place = {row, column}, .caption = std::move(caption), .handlers = framework::hrClick};
}
// Describes a column of a row group, not a single control: the place has row 0, and the real start
// is the firstGridRow given to addRows. The tag group steps by one per row, which is what In
// relies on to recognise all rows of a grid.
RowColumn FrameCell(std::string name, ControlClass cls, std::string parent, int column, int group, int lookup,
                    std::string linked, int length, int decimals) {
  return {.cell = {.name = std::move(name), .cls = cls, .parent = std::move(parent), .tabOrder = kNext,
                   .place = {0, column}, .tag = MakeControlTag(group, lookup), .linkedField = std::move(linked),
                   .length = length, .decimals = decimals,
                   .textCase = cls == ControlClass::Edit ? TextCase::Upper : TextCase::Normal,
                   .handlers = kRow | (lookup ? framework::hrLookup : 0u)},
          .tagGroupStep = 1};
}
// Follows the tag, case and handler rules of FrameCell for one control with its real grid row.
// Only Edit controls are set to upper case, and a lookup of 0 leaves out the lookup handler.
ControlSpec FrameField(std::string name, ControlClass cls, std::string parent, int row, int column, int group,
                       int lookup, std::string linked, int length, int decimals) {
  return {.name = std::move(name), .cls = cls, .parent = std::move(parent), .tabOrder = kNext,
          .place = {row, column}, .tag = MakeControlTag(group, lookup), .linkedField = std::move(linked),
          .length = length, .decimals = decimals,
          .textCase = cls == ControlClass::Edit ? TextCase::Upper : TextCase::Normal,
          .handlers = kRow | (lookup ? framework::hrLookup : 0u)};
}

// The type closes every linked field, and RebindCobPayerControl looks at its last letter. A
// payer's "C" therefore becomes "CP" or "CS" later, while the line frame's "CL" ends in L and
// would be left alone.
void CasRows(ControlTable& t, const std::string& parent, const std::string& heading, int headingRow,
             const std::string& stem, const std::string& labelStem, int rowCode, const std::string& type,
             std::string group, int reasonLookup) {
  const std::string columns[] = {"Group", "Reason", "Amount", "Units"};
  for (int c = 0; c < 4; ++c) t.add(FrameLabel(heading + columns[c], parent, headingRow, c + 1, columns[c]));
  t.addRows({.group = std::move(group),
             .columns = {{.cell = FrameLabel(labelStem, parent, 0, 0, "#")},
                         FrameCell(stem + "Group#", ControlClass::Edit, parent, 1, rowCode, 0, "CO_GRPCD(#)," + type, 2),
                         FrameCell(stem + "Reason#", ControlClass::Edit, parent, 2, rowCode, reasonLookup,
                                   "CO_RSNCD(#)," + type, 5),
                         FrameCell(stem + "Amount#", ControlClass::NumEdit, parent, 3, rowCode, 0,
                                   "CO_AMOUNT(#)," + type, 12, 2),
                         FrameCell(stem + "Units#", ControlClass::NumEdit, parent, 4, rowCode, 0,
                                   "CO_UNITS(#)," + type, 12, 3)},
             .count = 3,
             .firstGridRow = headingRow + 1});
}

void AddPayerAdjustmentRows(ControlTable& t, const std::string& g, int reasonLookup) {
  t.add(FrameLabel("lblExtMspCas", g, 1, 0, "Claim Level Adjustments (CAS)", 5));
  // Headings in row 2 put the CAS rows in 3 to 5, so the buttons stand in rows 3 and 5 and the
  // amounts start at row 6.
  CasRows(t, g, "lblExtMspCas", 2, "ExtMspCas", "lblExpMspCasLN#", kPayerCasRow, "C", "PayerCas", reasonLookup);
  t.add(FrameButton("BtnPayerCasUp", g, 3, 5, "^"));
  t.add(FrameButton("BtnPayerCasDown", g, 5, 5, "v"));
  // The heading leaves the row to the columns' headings.
  t.add(FrameLabel("lblExtMspMoa", g, 6, 0, "COB / MOA Amounts"));
  t.add(FrameLabel("lblExtMspMoaQualifier", g, 6, 1, "Qualifier"));
  t.add(FrameLabel("lblExtMspMoaAmount", g, 6, 2, "Amount"));
  t.addRows({.group = "PayerMoa",
             .columns = {{.cell = FrameLabel("lblExpMspMoaAmtLN#", g, 0, 0, "#")},
                         FrameCell("ExtMspMoaAmtCode#", ControlClass::Edit, g, 1, kPayerMoaRow, 0, "CO_AMTCD(#),M", 3),
                         FrameCell("ExtMspMoaAmtAmount#", ControlClass::NumEdit, g, 2, kPayerMoaRow, 0,
                                   "CO_AMOUNT(#),M", 12, 2)},
             .count = 3,
             .firstGridRow = 7});
  // The amount grid ends at column 2, but column 5 keeps these buttons in line with the CAS
  // buttons above.
  t.add(FrameButton("BtnPayerMoaAmtUp", g, 7, 5, "^"));
  t.add(FrameButton("BtnPayerMoaAmtDown", g, 9, 5, "v"));
}

void AddLineAdjustmentRows(ControlTable& t, const std::string& misc, int reasonLookup) {
  CasRows(t, misc, "lblSvdCas", 1, "LineSvdCas", "lblSvdCasLN#", kSvdCasRow, "CL", "SvdCas", reasonLookup);
  t.add(FrameButton("BtnLineSvdCasUp", misc, 2, 5, "^"));
  t.add(FrameButton("BtnLineSvdCasDown", misc, 4, 5, "v"));
  t.add(FrameLabel("lblLineSvdAdjDate", misc, 5, 0, "Adj/Payment Date", 2));
  // The detail fields share one code outside both row ranges, so the hook sends them to the detail
  // handlers and not to those of a grid row.
  t.add(FrameField("LineSvdAdjDate", ControlClass::DateEdit, misc, 5, 2, kSvdDetails, 0, "LC_PAYDT", 0));
  t.add(FrameLabel("lblLineSvdAmountOwed", misc, 5, 3, "Remaining Owed"));
  t.add(FrameField("LineSvdAmountOwed", ControlClass::NumEdit, misc, 5, 4, kSvdDetails, 0, "LC_PATOWED", 12, 2));
  t.add(FrameLabel("lblLineSvdProcDesc", misc, 6, 0, "Procedure Code Description", 2));
  // Counts as a bound control because the line frame is constructed with memos on, so it is
  // cleared and hooked like the edits.
  t.add(FrameField("LineSvdProcDesc", ControlClass::Memo, misc, 6, 2, kSvdDetails, 0, "LC_PROCDES", 80));
}

// Must run only once per control, because the "CP" branch appends to the binding and adds to the
// tag. For payer 1 "CP_ADJDT" becomes "CP_ADJDT(1)" with row code 27; a second run would give
// "CP_ADJDT(1)(1)" and 54.
void RebindCobPayerControl(ControlSpec& c, int payer) {
  std::string& l = c.linkedField;
  if (l.rfind("CP", 0) == 0) {
    l += "(" + std::to_string(payer) + ")";
    // Plain addition works because the row code sits in the lowest bits of the tag; starting from
    // group 0, the sum stays within them and leaves the lookup kind as it was.
    c.tag += static_cast<std::uint32_t>(payer + kPayerFrameRowBase);
    if (payer == 1) c.tag |= MakeControlTag(0, 0, false, false, false, false, true);
  } else if (l.rfind("CO", 0) == 0 && !l.empty() && (l.back() == 'C' || l.back() == 'M')) {
    // "CO_AMOUNT(1),M" becomes "CO_AMOUNT(1),MP" for payer 1 and "CO_AMOUNT(1),MS" for payer 2.
    l += payer == 1 ? "P" : "S";
  }
}

// Decides which controls are cleared and get edit events: those of an editing class with a linked
// field and no fieldName.
bool CobFrame::bound(const ControlSpec& c) const {
  if (c.linkedField.empty() || !c.fieldName.empty()) return false;
  switch (c.cls) {
    case ControlClass::Edit:
    case ControlClass::DateEdit:
    case ControlClass::NumEdit:
    case ControlClass::PhoneEdit:
      return true;
    case ControlClass::Memo:
      return withMemos_;
    default:
      return false;
  }
}

void CobFrame::ClearFrameEdits(framework::FormView& view, framework::LoadCounter& load) const {
  // Lives until the method returns, so it covers every setValue of the loop.
  framework::LoadScope loading(load);
  for (const ControlSpec& c : controls_)
    if (bound(c)) view.setValue(c.name, "");
}

// Goes by the control's class and not by bound, so a data control without a linked field is
// switched too.
void CobFrame::SetDataControlsReadOnly(framework::FormView& view, bool readOnly) {
  for (const ControlSpec& c : controls_)
    if (framework::IsDataClass(c.cls)) view.setReadOnly(c.name, readOnly);
  readOnly_ = readOnly;
}

// Runs the set-up itself, so the controls are rebound and qualified as soon as the frame exists.
// Names in design and firstLocal are expected without the frame part.
CobPayerFrame::CobPayerFrame(std::string frameStem, int payer, std::string parentPage,
                             std::vector<ControlSpec> design, std::string firstLocal)
    : CobFrame(std::move(parentPage), false),
      stem_(std::move(frameStem)),
      payer_(payer),
      design_(std::move(design)),
      firstLocal_(std::move(firstLocal)) {
  InitializeCobFrame(payer, true);
}

// Only the first call with firstTime set builds the controls. Later calls ignore payer and merely
// work out first_ again, so the frame keeps the payer it was built for.
void CobPayerFrame::InitializeCobFrame(int payer, bool firstTime) {
  if (firstTime && !rebound_) {
    // Has to come before the loop, because control() takes its prefix from name(), which reads
    // payer_.
    payer_ = payer;
    controls_ = design_;
    for (ControlSpec& c : controls_) {
      RebindCobPayerControl(c, payer_);
      c.name = control(c.name);
      c.parent = c.parent.empty() ? page_ : control(c.parent);
      // Both payer frames use the same design, so without the prefix their row groups would have
      // equal names.
      if (!c.rowGroup.empty()) c.rowGroup = control(c.rowGroup);
    }
    rebound_ = true;
  }
  first_ = control(firstLocal_);
}

// Expects the name without the frame part and gives null when nothing matches. The pointer leads
// into controls_ and must not outlive the frame.
const ControlSpec* CobPayerFrame::find(std::string_view localName) const {
  const std::string name = control(localName);
  for (const ControlSpec& c : controls_)
    if (c.name == name) return &c;
  return nullptr;
}

void CobPayerFrame::HookFrameEditEvents(framework::HandlerBinder& binder, const FrameEvents& events) const {
  const int payer = payer_;
  // The handlers hold copies of the payer and the callback, so they need neither this frame nor
  // events once hooked. An empty callback is attached too and does nothing when called.
  auto forward = [payer](const std::function<void(int, std::string_view)>& f) {
    return [payer, f](std::string_view control) {
      if (f) f(payer, control);
    };
  };
  auto plain = [](const std::function<void(std::string_view)>& f) {
    return [f](std::string_view control) {
      if (f) f(control);
    };
  };
  for (const ControlSpec& c : controls_) {
    if (c.cls == ControlClass::Button) {
      // The design's names are qualified by now, so the prefix is tested on the local part. Any
      // button without it goes to the MOA handler, which a new button in the design must take into
      // account.
      const bool cas = FrameLocalName(c.name).rfind("BtnPayerCas", 0) == 0;
      binder.Attach(c.name, ControlEvent::Click, forward(cas ? events.payerCasButton : events.payerMoaButton));
      continue;
    }
    if (!bound(c)) continue;
    const int code = RowCode(c);
    if (In(code, kPayerCasRow)) {
      binder.Attach(c.name, ControlEvent::Enter, forward(events.payerCasEnter));
      binder.Attach(c.name, ControlEvent::Exit, forward(events.payerCasExit));
    } else if (In(code, kPayerMoaRow)) {
      binder.Attach(c.name, ControlEvent::Enter, forward(events.payerMoaEnter));
      binder.Attach(c.name, ControlEvent::Exit, forward(events.payerMoaExit));
    } else {
      // The payer's own fields, with codes 27 and 28, end up here and get no enter handler.
      binder.Attach(c.name, ControlEvent::Exit, forward(events.extPayerExit));
    }
    binder.Attach(c.name, ControlEvent::Change, plain(events.controlChanged));
  }
}

// Names stay unqualified, as there is one line frame and nothing to tell apart; controls without a
// parent are put on the page.
CobLineFrame::CobLineFrame(std::string parentPage, std::vector<ControlSpec> design, std::string first)
    : CobFrame(std::move(parentPage), true) {
  controls_ = std::move(design);
  for (ControlSpec& c : controls_)
    if (c.parent.empty()) c.parent = page_;
  first_ = std::move(first);
}

void CobLineFrame::HookFrameEditEvents(framework::HandlerBinder& binder, const FrameEvents& events) const {
  auto plain = [](const std::function<void(std::string_view)>& f) {
    return [f](std::string_view control) {
      if (f) f(control);
    };
  };
  for (const ControlSpec& c : controls_) {
    if (c.cls == ControlClass::Button) {
      // "BtnLineSvdUp" and "BtnLineSvdCasUp" begin alike, so the test needs the longer prefix.
      const bool cas = c.name.rfind("BtnLineSvdCas", 0) == 0;
      binder.Attach(c.name, ControlEvent::Click, plain(cas ? events.svdCasButton : events.svdButton));
      continue;
    }
    if (!bound(c)) continue;
    const int code = RowCode(c);
    if (In(code, kSvdRow)) {
      binder.Attach(c.name, ControlEvent::Enter, plain(events.svdEnter));
      binder.Attach(c.name, ControlEvent::Exit, plain(events.svdExit));
    } else if (In(code, kSvdCasRow)) {
      binder.Attach(c.name, ControlEvent::Enter, plain(events.svdCasEnter));
      binder.Attach(c.name, ControlEvent::Exit, plain(events.svdCasExit));
    } else if (code == kSvdDetails) {
      binder.Attach(c.name, ControlEvent::Enter, plain(events.svdDetailEnter));
      binder.Attach(c.name, ControlEvent::Exit, plain(events.svdDetailExit));
    } else {
      binder.Attach(c.name, ControlEvent::Exit, plain(events.extLineItemExit));
    }
    binder.Attach(c.name, ControlEvent::Change, plain(events.controlChanged));
  }
}

}  // namespace claims::cobframes
