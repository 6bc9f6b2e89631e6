#include "claims/professional/cobframes/cob_frames.h"

#include <utility>

#include "core/forms/control_tag.h"

namespace claims::professional::cobframes {

using core::forms::GetControlTagValue;
using core::forms::MakeControlTag;
using framework::ControlClass;
using framework::ControlEvent;
using framework::ControlTable;
using framework::RowColumn;
using framework::RowStem;
using framework::TextCase;

namespace {

constexpr int kNext = ControlTable::kNextTabOrder;
constexpr unsigned kRow = framework::hrEnter | framework::hrExit;
constexpr std::string_view kQualifier = ".";

ControlSpec Label(std::string name, std::string parent, int row, int column, std::string caption, int span = 1) {
  return {.name = std::move(name), .cls = ControlClass::Label, .parent = std::move(parent),
          .place = {row, column, 1, span}, .caption = std::move(caption)};
}
ControlSpec Panel(std::string name, std::string parent, int row) {
  return {.name = std::move(name), .cls = ControlClass::Panel, .parent = std::move(parent), .place = {row, 0, 1, 1}};
}
ControlSpec Button(std::string name, std::string parent, int row, int column, std::string caption) {
  return {.name = std::move(name), .cls = ControlClass::Button, .parent = std::move(parent),
          .place = {row, column}, .caption = std::move(caption), .handlers = framework::hrClick};
}
RowColumn Cell(std::string name, ControlClass cls, std::string parent, int column, int group, int lookup,
               std::string linked, int length, int decimals = 0) {
  return {.cell = {.name = std::move(name), .cls = cls, .parent = std::move(parent), .tabOrder = kNext,
                   .place = {0, column}, .tag = MakeControlTag(group, lookup), .linkedField = std::move(linked),
                   .length = length, .decimals = decimals,
                   .textCase = cls == ControlClass::Edit ? TextCase::Upper : TextCase::Normal,
                   .handlers = kRow | (lookup ? framework::hrLookup : 0u)},
          .tagGroupStep = 1};
}
ControlSpec Field(std::string name, ControlClass cls, std::string parent, int row, int column, int group,
                  int lookup, std::string linked, int length, int decimals = 0) {
  return {.name = std::move(name), .cls = cls, .parent = std::move(parent), .tabOrder = kNext,
          .place = {row, column}, .tag = MakeControlTag(group, lookup), .linkedField = std::move(linked),
          .length = length, .decimals = decimals,
          .textCase = cls == ControlClass::Edit ? TextCase::Upper : TextCase::Normal,
          .handlers = kRow | (lookup ? framework::hrLookup : 0u)};
}

// A CAS grid of three rows (group, reason, amount, units) with its headings:
// the payer frames' claim-level rows and the line frame's SVD rows have one.
void CasRows(ControlTable& t, const std::string& parent, const std::string& heading, int headingRow,
             const std::string& stem, const std::string& labelStem, int rowCode, const std::string& type,
             std::string group) {
  const std::string columns[] = {"Group", "Reason", "Amount", "Units"};
  for (int c = 0; c < 4; ++c) t.add(Label(heading + columns[c], parent, headingRow, c + 1, columns[c]));
  t.addRows({.group = std::move(group),
             .columns = {{.cell = Label(labelStem, parent, 0, 0, "#")},
                         Cell(stem + "Group#", ControlClass::Edit, parent, 1, rowCode, 0, "CO_GRPCD(#)," + type, 2),
                         Cell(stem + "Reason#", ControlClass::Edit, parent, 2, rowCode, kReasonLookup,
                              "CO_RSNCD(#)," + type, 5),
                         Cell(stem + "Amount#", ControlClass::NumEdit, parent, 3, rowCode, 0, "CO_AMOUNT(#)," + type,
                              12, 2),
                         Cell(stem + "Units#", ControlClass::NumEdit, parent, 4, rowCode, 0, "CO_UNITS(#)," + type,
                              12, 3)},
             .count = 3,
             .firstGridRow = headingRow + 1});
}

bool Bound(const ControlSpec& c, bool withMemos) {
  if (c.linkedField.empty() || !c.fieldName.empty()) return false;
  switch (c.cls) {
    case ControlClass::Edit:
    case ControlClass::DateEdit:
    case ControlClass::NumEdit:
    case ControlClass::PhoneEdit:
      return true;
    case ControlClass::Memo:
      return withMemos;
    default:
      return false;
  }
}

int RowCode(const ControlSpec& c) { return GetControlTagValue(c.tag, core::forms::tsGroup); }
bool In(int code, int first) { return code >= first && code <= first + 2; }

std::vector<std::string> Row(std::initializer_list<std::string_view> stems, int row) {
  std::vector<std::string> names;
  for (std::string_view s : stems) names.push_back(framework::ExpandRowText(s, row));
  return names;
}

}  // namespace

std::string CobPayerFrameName(int payer) { return "FrameCobPayer" + std::to_string(payer); }

std::string CobPayerControl(int payer, std::string_view control) {
  return CobPayerFrameName(payer) + std::string(kQualifier) + std::string(control);
}

int CobPayerOfControl(std::string_view control) {
  for (int p = 1; p <= kCobPayers; ++p) {
    const std::string prefix = CobPayerFrameName(p) + std::string(kQualifier);
    if (control.substr(0, prefix.size()) == prefix) return p;
  }
  return 0;
}

std::string_view CobFrameLocalName(std::string_view control) {
  const auto dot = control.find(kQualifier);
  return dot == std::string_view::npos ? control : control.substr(dot + 1);
}

std::vector<ControlSpec> CobPayerFrameDesign() {
  ControlTable t;
  t.add(Panel("ScrollBoxExtPayerMSP", "", 0));
  t.add(Panel("grpPayerMspInfo", "ScrollBoxExtPayerMSP", 0));
  t.add(Label("lblPayerMspInfo", "grpPayerMspInfo", 0, 0, " Common Payer MSP Information ", 4));
  t.add(Label("lblExtMspOTAF", "grpPayerMspInfo", 1, 0, "OTAF"));
  t.add(Field("ExtMspOTAF", ControlClass::NumEdit, "grpPayerMspInfo", 1, 1, 0, 0, "CP_OTAF", 12, 2));
  t.add(Label("lblExtMspZeroPay", "grpPayerMspInfo", 1, 2, "Zero Pay"));
  t.add(Field("ExtMspZeroPay", ControlClass::Edit, "grpPayerMspInfo", 1, 3, 0, 0, "CP_ZROPAY", 1));
  t.add(Panel("grpPayerMspInfoAnsi", "ScrollBoxExtPayerMSP", 1));
  const std::string ansi = "grpPayerMspInfoAnsi";
  t.add(Label("lblPayerMspInfoAnsi", ansi, 0, 0,
              " Additional Adjustment / COB Amounts / MOA Information (ANSI-837 Only) ", 6));
  t.add(Label("lblExtMspCas", ansi, 1, 0, "Claim Level Adjustments (CAS)", 5));
  CasRows(t, ansi, "lblExtMspCas", 2, "ExtMspCas", "lblExpMspCasLN#", kPayerCasRow, "C", "PayerCas");
  t.add(Button("BtnPayerCasUp", ansi, 3, 5, "^"));
  t.add(Button("BtnPayerCasDown", ansi, 5, 5, "v"));
  t.add(Label("lblExtMspMoa", ansi, 6, 0, "COB / MOA Amounts", 5));
  t.addRows({.group = "PayerMoa",
             .columns = {{.cell = Label("lblExpMspMoaAmtLN#", ansi, 0, 0, "#")},
                         Cell("ExtMspMoaAmtCode#", ControlClass::Edit, ansi, 1, kPayerMoaRow, 0, "CO_AMTCD(#),M", 3),
                         Cell("ExtMspMoaAmtAmount#", ControlClass::NumEdit, ansi, 2, kPayerMoaRow, 0,
                              "CO_AMOUNT(#),M", 12, 2)},
             .count = 3,
             .firstGridRow = 7});
  t.add(Button("BtnPayerMoaAmtUp", ansi, 7, 5, "^"));
  t.add(Button("BtnPayerMoaAmtDown", ansi, 9, 5, "v"));
  t.add(Label("lblExtMspMoaRemarks", ansi, 10, 0, "Medicare Outpatient Adjudication (MOA) Remarks Codes", 6));
  for (int r = 1; r <= 5; ++r)
    t.add(Field("ExtMspMoaRemark" + std::to_string(r), ControlClass::Edit, ansi, 11, r - 1, 0, kRemarkLookup,
                "CP_REMRK" + std::to_string(r), 7));
  t.add(Label("lblExtMspClaimAdjDate", ansi, 12, 0, "Claim Adjudication Date", 2));
  t.add(Field("ExtMspClaimAdjDate", ControlClass::DateEdit, ansi, 12, 2, 0, 0, "CP_ADJDT", 0));
  return t.controls();
}

std::vector<ControlSpec> CobLineFrameDesign() {
  ControlTable t;
  t.add(Panel("ScrollBoxLineMSP", "", 0));
  const std::string common = "grpLineMspInfo";
  t.add(Panel(common, "ScrollBoxLineMSP", 0));
  t.add(Label("lblLineMspInfo", common, 0, 0, " Common Line MSP Amounts ", 4));
  t.add(Label("lblLineMspApproved", common, 1, 0, "Approved"));
  t.add(Field("LineMspApproved", ControlClass::NumEdit, common, 1, 1, kCommonLineAmounts, 0, "LA_APPROV", 12, 2));
  t.add(Label("lblLineMspObligatedAccept", common, 1, 2, "OTAF"));
  t.add(Field("LineMspObligatedAccept", ControlClass::NumEdit, common, 1, 3, kCommonLineAmounts, 0, "LA_OBLIGAC",
              12, 2));
  const std::string svd = "grpLineMspInfoAnsi";
  t.add(Panel(svd, "ScrollBoxLineMSP", 1));
  t.add(Label("lblSvdPayerType", svd, 0, 1, "P/S"));
  t.add(Label("lblSvdProc", svd, 0, 2, "Proc. Qual / Code", 2));
  t.add(Label("lblSvdMods", svd, 0, 4, "Modifiers", 4));
  t.add(Label("lblSvdPaidAmount", svd, 0, 8, "Paid Amt"));
  t.add(Label("lblSvdPaidUnits", svd, 0, 9, "Paid Units"));
  t.add(Label("lblSvdLineRef", svd, 0, 10, "B/U Line"));
  t.addRows({.group = "Svd",
             .columns = {{.cell = Label("lblSvdLN#", svd, 0, 0, "#")},
                         Cell("LineSvdPayerType#", ControlClass::Edit, svd, 1, kSvdRow, 0, "LC_PAYTP(#)", 1),
                         Cell("LineSvdProcType#", ControlClass::Edit, svd, 2, kSvdRow, 0, "LC_PROCTP(#)", 2),
                         Cell("LineSvdProcCode#", ControlClass::Edit, svd, 3, kSvdRow, 0, "LC_PROC(#)", 48),
                         Cell("LineSvdMod1#", ControlClass::Edit, svd, 4, kSvdRow, 0, "LC_MOD1(#)", 2),
                         Cell("LineSvdMod2#", ControlClass::Edit, svd, 5, kSvdRow, 0, "LC_MOD2(#)", 2),
                         Cell("LineSvdMod3#", ControlClass::Edit, svd, 6, kSvdRow, 0, "LC_MOD3(#)", 2),
                         Cell("LineSvdMod4#", ControlClass::Edit, svd, 7, kSvdRow, 0, "LC_MOD4(#)", 2),
                         Cell("LineSvdPaidAmount#", ControlClass::NumEdit, svd, 8, kSvdRow, 0, "LC_PAIDAMT(#)", 12, 2),
                         Cell("LineSvdPaidUnits#", ControlClass::NumEdit, svd, 9, kSvdRow, 0, "LC_PDUNITS(#)", 12, 3),
                         Cell("LineSvdLineRef#", ControlClass::Edit, svd, 10, kSvdRow, 0, "LC_LNREF(#)", 6)},
             .count = 3,
             .firstGridRow = 1});
  t.add(Button("BtnLineSvdUp", svd, 1, 11, "^"));
  t.add(Button("BtnLineSvdDown", svd, 3, 11, "v"));
  const std::string misc = "grpLineMspInfoAnsiMisc";
  t.add(Panel(misc, "ScrollBoxLineMSP", 2));
  t.add(Label("grpLineMspInfoAnsiMiscCaption", misc, 0, 0,
              " Line Adjustment (CAS) && Miscellaneous Adjudication Info ", 6));
  CasRows(t, misc, "lblSvdCas", 1, "LineSvdCas", "lblSvdCasLN#", kSvdCasRow, "CL", "SvdCas");
  t.add(Button("BtnLineSvdCasUp", misc, 2, 5, "^"));
  t.add(Button("BtnLineSvdCasDown", misc, 4, 5, "v"));
  t.add(Label("lblLineSvdAdjDate", misc, 5, 0, "Adj/Payment Date", 2));
  t.add(Field("LineSvdAdjDate", ControlClass::DateEdit, misc, 5, 2, kSvdDetails, 0, "LC_PAYDT", 0));
  t.add(Label("lblLineSvdAmountOwed", misc, 5, 3, "Remaining Owed"));
  t.add(Field("LineSvdAmountOwed", ControlClass::NumEdit, misc, 5, 4, kSvdDetails, 0, "LC_PATOWED", 12, 2));
  t.add(Label("lblLineSvdProcDesc", misc, 6, 0, "Procedure Code Description", 2));
  t.add(Field("LineSvdProcDesc", ControlClass::Memo, misc, 6, 2, kSvdDetails, 0, "LC_PROCDES", 80));
  return t.controls();
}

void RebindCobPayerControl(ControlSpec& c, int payer) {
  std::string& l = c.linkedField;
  if (l.rfind("CP", 0) == 0) {
    l += "(" + std::to_string(payer) + ")";
    c.tag += static_cast<std::uint32_t>(payer + kPayerFrameRowBase);
    if (payer == 1) c.tag |= MakeControlTag(0, 0, false, false, false, false, true);
  } else if (l.rfind("CO", 0) == 0 && !l.empty() && l.back() == 'C') {
    l += payer == 1 ? "P" : "S";
  } else if (l.rfind("CO", 0) == 0 && !l.empty() && l.back() == 'M') {
    l += payer == 1 ? "P" : "S";
  }
}

void CobFrame::ClearFrameEdits(framework::FormView& view, framework::LoadCounter& load) const {
  framework::LoadScope loading(load);
  for (const ControlSpec& c : controls_)
    if (Bound(c, withMemos_)) view.setValue(c.name, "");
}

void CobFrame::SetDataControlsReadOnly(framework::FormView& view, bool readOnly) {
  for (const ControlSpec& c : controls_)
    if (framework::IsDataClass(c.cls)) view.setReadOnly(c.name, readOnly);
  readOnly_ = readOnly;
}

TFrameCobPayer::TFrameCobPayer(int payer, std::string parentPage)
    : CobFrame(std::move(parentPage), false), payer_(payer) {
  InitializeCobFrame(payer, true);
}

void TFrameCobPayer::InitializeCobFrame(int payer, bool firstTime) {
  if (firstTime && !rebound_) {
    payer_ = payer;
    controls_ = CobPayerFrameDesign();
    for (ControlSpec& c : controls_) {
      RebindCobPayerControl(c, payer_);
      c.name = CobPayerControl(payer_, c.name);
      c.parent = c.parent.empty() ? page_ : CobPayerControl(payer_, c.parent);
      if (!c.rowGroup.empty()) c.rowGroup = CobPayerControl(payer_, c.rowGroup);
    }
    rebound_ = true;
  }
  first_ = CobPayerControl(payer_, "ExtMspOTAF");
}

const ControlSpec* TFrameCobPayer::find(std::string_view localName) const {
  const std::string name = CobPayerControl(payer_, localName);
  for (const ControlSpec& c : controls_)
    if (c.name == name) return &c;
  return nullptr;
}

void TFrameCobPayer::HookFrameEditEvents(framework::HandlerBinder& binder, const FrameEvents& events) const {
  const int payer = payer_;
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
      const bool cas = CobFrameLocalName(c.name).rfind("BtnPayerCas", 0) == 0;
      binder.Attach(c.name, ControlEvent::Click, forward(cas ? events.payerCasButton : events.payerMoaButton));
      continue;
    }
    if (!Bound(c, false)) continue;
    const int code = RowCode(c);
    if (In(code, kPayerCasRow)) {
      binder.Attach(c.name, ControlEvent::Enter, forward(events.payerCasEnter));
      binder.Attach(c.name, ControlEvent::Exit, forward(events.payerCasExit));
    } else if (In(code, kPayerMoaRow)) {
      binder.Attach(c.name, ControlEvent::Enter, forward(events.payerMoaEnter));
      binder.Attach(c.name, ControlEvent::Exit, forward(events.payerMoaExit));
    } else {
      binder.Attach(c.name, ControlEvent::Exit, forward(events.extPayerExit));
    }
    binder.Attach(c.name, ControlEvent::Change, plain(events.controlChanged));
  }
}

TFrameCobLine::TFrameCobLine(std::string parentPage) : CobFrame(std::move(parentPage), true) {
  controls_ = CobLineFrameDesign();
  for (ControlSpec& c : controls_)
    if (c.parent.empty()) c.parent = page_;
  InitializeCobFrame(true);
}

void TFrameCobLine::InitializeCobFrame(bool) { first_ = "LineMspApproved"; }

void TFrameCobLine::HookFrameEditEvents(framework::HandlerBinder& binder, const FrameEvents& events) const {
  auto plain = [](const std::function<void(std::string_view)>& f) {
    return [f](std::string_view control) {
      if (f) f(control);
    };
  };
  for (const ControlSpec& c : controls_) {
    if (c.cls == ControlClass::Button) {
      const bool cas = c.name.rfind("BtnLineSvdCas", 0) == 0;
      binder.Attach(c.name, ControlEvent::Click, plain(cas ? events.svdCasButton : events.svdButton));
      continue;
    }
    if (!Bound(c, true)) continue;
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

std::vector<std::string> PayerCasRowControls(int row) {
  return Row({"ExtMspCasGroup#", "ExtMspCasReason#", "ExtMspCasAmount#", "ExtMspCasUnits#"}, row);
}
std::vector<std::string> PayerMoaRowControls(int row) {
  return Row({"ExtMspMoaAmtCode#", "ExtMspMoaAmtAmount#"}, row);
}
std::vector<std::string> SvdRowControls(int row) {
  return Row({"LineSvdPayerType#", "LineSvdProcType#", "LineSvdProcCode#", "LineSvdMod1#", "LineSvdMod2#",
              "LineSvdMod3#", "LineSvdMod4#", "LineSvdPaidAmount#", "LineSvdPaidUnits#", "LineSvdLineRef#"},
             row);
}
std::vector<std::string> SvdCasRowControls(int row) {
  return Row({"LineSvdCasGroup#", "LineSvdCasReason#", "LineSvdCasAmount#", "LineSvdCasUnits#"}, row);
}

}  // namespace claims::professional::cobframes
