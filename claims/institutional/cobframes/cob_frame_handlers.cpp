/*
 * Drives the two payer frames and the line frame of the COB pages, from their creation through
 * paging to the storing of a control that is left. RegisterCobFrames ties one handler object to a
 * form context and its hooks, through which the form creates, clears, locks and fills the frames.
 * The rows live in lists of the working copy; callbacks attached here fill the controls from the
 * tables by record number. A row control's last digit plus the list's top gives the row it stands
 * for, so paging changes which row a control reads and writes.
 */
#include "claims/institutional/cobframes/cob_frame_handlers.h"

#include "common/text_util.h"

#include <map>

#include "claims/framework/typed_store.h"
#include "claims/institutional/document/row_tests.h"
#include "claims/institutional/field_exit/register_field_exit.h"
#include "claims/institutional/pages/current_rows.h"
#include "core/forms/control_tag.h"

namespace claims::institutional::cobframes {

namespace {

using claims::cobframes::FrameLocalName;
using framework::ControlEvent;
using framework::ControlSpec;

using common::Trim;

std::string Cut(std::string_view s, std::size_t n) { return common::TrimAndCutText(s, n); }

// Blank text counts as 0, while text that does not start with a number, or one out of range, keeps
// the old value. stod stops at the first character it cannot use, so "12abc" gives 12.
double NumberOr(const std::string& text, double old) {
  const std::string t = Trim(text);
  if (t.empty()) return 0;
  try {
    return std::stod(t);
  } catch (const std::exception&) {
    return old;
  }
}

// The visible line is the last digit of the control's name: "ExtMspCasGroup3" gives 3. A name
// without a final digit from 1 to 9 gives 0.
int VisibleRow(std::string_view control) {
  return control.empty() || control.back() < '1' || control.back() > '9' ? 0 : control.back() - '0';
}

// Holds the handlers weakly, so an entry here does not keep them alive; an expired one is replaced
// at the next registration.
std::map<const form::InstitutionalFormContext*, std::weak_ptr<CobFrameHandlers>>& Registered() {
  static std::map<const form::InstitutionalFormContext*, std::weak_ptr<CobFrameHandlers>> all;
  return all;
}

// Stems and fields are paired by position: entry c of the stems, with the visible line appended,
// shows entry c of the fields. Reordering one array alone would put values under the wrong
// columns.
constexpr const char* kCasStems[] = {"ExtMspCasGroup", "ExtMspCasReason", "ExtMspCasAmount", "ExtMspCasUnits"};
constexpr const char* kCasFields[] = {"CO_GRPCD", "CO_RSNCD", "CO_AMOUNT", "CO_UNITS"};
constexpr const char* kMoaStems[] = {"ExtMspMoaAmtCode", "ExtMspMoaAmtAmount"};
constexpr const char* kMoaFields[] = {"CO_AMTCD", "CO_AMOUNT"};
// ShowLineCob loops over 11 entries, the length of both arrays, so a new column needs an entry in
// each and a higher bound there.
constexpr const char* kSvdStems[] = {"LineSvdPayerType", "LineSvdRevCode", "LineSvdProcType", "LineSvdProcCode",
                                     "LineSvdMod1",      "LineSvdMod2",    "LineSvdMod3",     "LineSvdMod4",
                                     "LineSvdPaidAmount", "LineSvdPaidUnits", "LineSvdLineRef"};
constexpr const char* kSvdFields[] = {"LC_PAYTP", "LC_REVCD", "LC_PROCTP",  "LC_PROC",    "LC_MOD1", "LC_MOD2",
                                      "LC_MOD3",  "LC_MOD4",  "LC_PAIDAMT", "LC_PDUNITS", "LC_LNREF"};
// Paired with kCasFields as well, since the adjustments of a line are read from the same table as
// those of a payer.
constexpr const char* kLineCasStems[] = {"LineSvdCasGroup", "LineSvdCasReason", "LineSvdCasAmount",
                                         "LineSvdCasUnits"};

}  // namespace

// The context is kept by reference and must outlive the handlers.
CobFrameHandlers::CobFrameHandlers(form::InstitutionalFormContext& context) : ctx_(context) {}

// Reading moves the table to the row, so whatever the document remembers about its row positions
// is dropped afterwards. Record number 0 stands for a row without a record and gives an empty text
// without moving the table.
std::string CobFrameHandlers::fieldText(dbaccess::TCBTable& table, std::int32_t recNo, const char* field) {
  if (recNo == 0 || !table.IsOpen()) return {};
  table.Go(recNo);
  ctx_.document.InvalidateRowMemories();
  return Trim(framework::FieldDisplayText(table.DataHandle(), field));
}

// Gives each payer's two lists their limits and the callbacks that show them. These settings
// belong to the working copy's lists and not to the frames, which is why the show methods set them
// again before each use.
void CobFrameHandlers::attachRowParts() {
  document::WorkingCopy& copy = ctx_.copy();
  const auto& limits = ctx_.cobLimits;
  for (int p = 1; p <= claims::cobframes::kCobPayers; ++p) {
    document::PayerSlot& slot = copy.payers[static_cast<std::size_t>(p - 1)];
    slot.cas.setLimit(limits.payerCas);
    slot.moa.setLimit(limits.payerMoa);
    slot.cas.hasData = [](const document::CasRow& r) { return document::CasHasData(r); };
    slot.moa.hasData = [](const document::MoaRow& r) { return document::MoaHasData(r); };
    slot.cas.fill = [this, p](framework::FormView& v, int k, const document::CasRow& r) {
      for (int c = 0; c < 4; ++c)
        v.setValue(CobPayerControl(p, kCasStems[c] + std::to_string(k)),
                   fieldText(ctx_.document.tables.cob, r.recNo, kCasFields[c]));
      v.setValue(CobPayerControl(p, "lblExpMspCasLN" + std::to_string(k)),
                 std::to_string(ctx_.copy().payers[static_cast<std::size_t>(p - 1)].cas.top() + k));
    };
    // Empties the values but not the line number label; ShowPayerCas numbers the labels of empty
    // lines.
    slot.cas.clearRow = [p](framework::FormView& v, int k) {
      for (const char* s : kCasStems) v.setValue(CobPayerControl(p, s + std::to_string(k)), "");
    };
    slot.moa.fill = [this, p](framework::FormView& v, int k, const document::MoaRow& r) {
      for (int c = 0; c < 2; ++c)
        v.setValue(CobPayerControl(p, kMoaStems[c] + std::to_string(k)),
                   fieldText(ctx_.document.tables.cob, r.recNo, kMoaFields[c]));
    };
    slot.moa.clearRow = [p](framework::FormView& v, int k) {
      for (const char* s : kMoaStems) v.setValue(CobPayerControl(p, s + std::to_string(k)), "");
    };
  }
}

// Shows the current line's SVD rows, then the CAS rows that belong to the current one of them,
// then the single fields of that row. The callbacks are set on the lists here, because each claim
// line has its own SVD list and each SVD row its own CAS list.
void CobFrameHandlers::ShowLineCob() {
  document::WorkingCopy& copy = ctx_.copy();
  const int l = copy.currentLine;
  if (!ctx_.document.cobActive || l < 0 || l >= copy.lines.size()) return;
  document::SvdList& svd = copy.lines[l].svd;
  svd.setLimit(ctx_.cobLimits.lineSvd);
  svd.hasData = [](const document::SvdRow& r) { return document::SvdHasData(r); };
  svd.fill = [this](framework::FormView& v, int k, const document::SvdRow& r) {
    for (int c = 0; c < 11; ++c)
      v.setValue(kSvdStems[c] + std::to_string(k), fieldText(ctx_.document.tables.lineCob, r.recNo, kSvdFields[c]));
  };
  svd.clearRow = [](framework::FormView& v, int k) {
    for (const char* s : kSvdStems) v.setValue(s + std::to_string(k), "");
  };
  svd.show(ctx_.view, ctx_.load(), svd.top());
  // A negative index means that no row is current, and the first one is taken. An empty list ends
  // the method, since there is then no row to take a CAS list from.
  const int current = svd.current() < 0 ? 0 : svd.current();
  if (current >= svd.size()) return;
  document::SvdCasList& cas = svd[current].cas;
  cas.setLimit(ctx_.cobLimits.lineSvdCas);
  cas.hasData = [](const document::CasRow& r) { return document::CasHasData(r); };
  cas.fill = [this](framework::FormView& v, int k, const document::CasRow& r) {
    for (int c = 0; c < 4; ++c)
      v.setValue(kLineCasStems[c] + std::to_string(k), fieldText(ctx_.document.tables.cob, r.recNo, kCasFields[c]));
  };
  cas.clearRow = [](framework::FormView& v, int k) {
    for (const char* s : kLineCasStems) v.setValue(s + std::to_string(k), "");
  };
  cas.show(ctx_.view, ctx_.load(), cas.top());
  // While this scope lives the form counts as loading, so exit handlers that test for it do not
  // take these values for typed ones.
  framework::LoadScope loading(ctx_.load());
  const document::SvdRow& row = svd[current];
  ctx_.view.setValue("LineSvdProcDesc", fieldText(ctx_.document.tables.lineCob, row.recNo, "LC_PROCDES"));
  ctx_.view.setValue("LineSvdAdjDate", fieldText(ctx_.document.tables.lineCob, row.recNo, "LC_PAYDT"));
  ctx_.view.setValue("LineSvdAmountOwed", fieldText(ctx_.document.tables.lineCob, row.recNo, "LC_PATOWED"));
}

// Does nothing when the frames exist, so it can be called for each activation. The frames are
// built first, then their controls are wired to the handlers and cleared, and the list callbacks
// come last.
void CobFrameHandlers::CreateFrames() {
  if (exist()) return;
  payer1 = std::make_unique<TFrameUB92CobPayer>(1, std::string(kPrimaryCobPage));
  payer2 = std::make_unique<TFrameUB92CobPayer>(2, std::string(kSecondaryCobPage));
  line = std::make_unique<TFrameUB92CobLine>(std::string(kLineCobPage));
  FrameEvents events;
  events.payerCasEnter = [this](int p, std::string_view c) { PayerCasLineOnEnter(p, c); };
  events.payerCasExit = [this](int p, std::string_view c) { PayerCasLineOnExit(p, c); };
  events.payerMoaEnter = [this](int p, std::string_view c) { PayerMoaAmtLineOnEnter(p, c); };
  events.payerMoaExit = [this](int p, std::string_view c) { PayerMoaAmtLineOnExit(p, c); };
  events.payerCasButton = [this](int p, std::string_view c) { BtnPayerCasClick(p, c); };
  events.payerMoaButton = [this](int p, std::string_view c) { BtnPayerMoaAmtClick(p, c); };
  events.extPayerExit = [this](int p, std::string_view c) { ExtPayerOnExit(p, c); };
  // The payer frames' exits own the control: the common exit runs at their step.
  for (TFrameUB92CobPayer* f : {payer1.get(), payer2.get()}) {
    for (const ControlSpec& c : f->controls()) {
      if (c.cls == framework::ControlClass::Button) {
        // A button whose local name does not start with "BtnPayerCas" is treated as one for the
        // MOA list.
        const bool cas = FrameLocalName(c.name).starts_with("BtnPayerCas");
        const int p = f->payer();
        ctx_.handlers.Attach(c.name, ControlEvent::Click, [this, p, cas](std::string_view b) {
          cas ? BtnPayerCasClick(p, b) : BtnPayerMoaAmtClick(p, b);
        });
        continue;
      }
      if (c.linkedField.empty() || !framework::IsDataClass(c.cls)) continue;
      // The group in the Tag decides the handling. Three consecutive codes from kPayerCasRow are
      // the visible CAS lines, three from kPayerMoaRow the MOA lines; another linked data control
      // belongs to the payer itself and goes to ExtPayerOnExit.
      const int code = core::forms::GetControlTagValue(c.tag, core::forms::tsGroup);
      const int p = f->payer();
      const bool cas = code >= claims::cobframes::kPayerCasRow && code <= claims::cobframes::kPayerCasRow + 2;
      const bool moa = code >= claims::cobframes::kPayerMoaRow && code <= claims::cobframes::kPayerMoaRow + 2;
      if (cas || moa) {
        ctx_.handlers.Attach(c.name, ControlEvent::Enter,
                             [this, p, moa](std::string_view n) { enterRow(p, n, moa); });
        ctx_.handlers.Take(c.name, ControlEvent::Exit, [this, p, moa](std::string_view n) { leaveRow(p, n, moa); });
      } else {
        ctx_.handlers.Take(c.name, ControlEvent::Exit, [this, p](std::string_view n) { ExtPayerOnExit(p, n); });
      }
    }
    f->ClearFrameEdits(ctx_.view, ctx_.load());
    // A read-only claim still opens for typing when the gate grants changes to transmitted claims.
    f->SetDataControlsReadOnly(ctx_.view, ctx_.readOnly && !ctx_.gate.ModifyTransmittedGranted());
  }
  line->ClearFrameEdits(ctx_.view, ctx_.load());
  // The frames take the place of their pages' captions.
  for (const char* label : {"lblPrimaryCob", "lblSecondaryCob", "lblLineCob"}) ctx_.view.setVisible(label, false);
  line->SetDataControlsReadOnly(ctx_.view, ctx_.readOnly && !ctx_.gate.ModifyTransmittedGranted());
  attachRowParts();
  // Off the density they are drawn for, the frames take their pages' widths.
  constexpr int kDesignDpi = 96;
  // Both hooks are optional, and are tested before screenDpi is called.
  if (ctx_.hooks.screenDpi && ctx_.hooks.fitFrameToPage && ctx_.hooks.screenDpi() != kDesignDpi) {
    ctx_.hooks.fitFrameToPage(CobPayerControl(1, kPayerFrameRoot), kPrimaryCobPage);
    ctx_.hooks.fitFrameToPage(CobPayerControl(2, kPayerFrameRoot), kSecondaryCobPage);
    ctx_.hooks.fitFrameToPage(kLineFrameRoot, kLineCobPage);
  }
}

void CobFrameHandlers::FreeFrames() {
  payer1.reset();
  payer2.reset();
  line.reset();
}

// Empties the controls and sets the list callbacks again, but keeps the frames.
void CobFrameHandlers::ResetFrames() {
  if (!exist()) return;
  for (claims::cobframes::CobFrame* f :
       std::initializer_list<claims::cobframes::CobFrame*>{payer1.get(), payer2.get(), line.get()})
    f->ClearFrameEdits(ctx_.view, ctx_.load());
  attachRowParts();
}

// A frame already in the wanted state is left alone, so its controls are not gone through again.
void CobFrameHandlers::SetReadOnly(bool readOnly) {
  if (!exist()) return;
  for (claims::cobframes::CobFrame* f :
       std::initializer_list<claims::cobframes::CobFrame*>{payer1.get(), payer2.get(), line.get()})
    if (f->readOnly() != readOnly) f->SetDataControlsReadOnly(ctx_.view, readOnly);
}

void CobFrameHandlers::ScatterFrames() {
  if (!ctx_.document.cobActive) return;
  // A claim loaded with its COB panels on: the frames come with the first
  // such claim, the tabs with each (the form hides them at every open).
  for (std::string_view page : {kPrimaryCobPage, kSecondaryCobPage, kLineCobPage}) ctx_.view.setVisible(page, true);
  if (!exist()) {
    CreateFrames();
    // The set-up emptied the payer fields the form had filled.
    framework::LoadScope loading(ctx_.load());
    for (TFrameUB92CobPayer* f : {payer1.get(), payer2.get()})
      for (const ControlSpec& c : f->controls())
        if (c.linkedField.starts_with("CP_")) ctx_.view.setValue(c.name, pages::BoundRowText(ctx_, c.name, c.linkedField));
  }
  attachRowParts();
  // The lists are shown from the top they already have, so a refresh keeps the scroll position.
  for (int p = 1; p <= claims::cobframes::kCobPayers; ++p) {
    ShowPayerCas(p, ctx_.copy().payers[static_cast<std::size_t>(p - 1)].cas.top());
    ShowPayerMoa(p, ctx_.copy().payers[static_cast<std::size_t>(p - 1)].moa.top());
  }
  ShowLineCob();
}

// Top is the index of the row shown on the first visible line. The labels and the Up button go by
// the list's own top after show, not by the requested one.
void CobFrameHandlers::ShowPayerCas(int payer, int top) {
  if (!ctx_.document.cobActive) return;
  attachRowParts();
  document::PayerSlot& slot = ctx_.copy().payers[static_cast<std::size_t>(payer - 1)];
  slot.cas.show(ctx_.view, ctx_.load(), top);
  framework::LoadScope loading(ctx_.load());
  // Numbers all visible lines, including those without a row: top 1 gives 2, 3 and 4.
  for (int k = 1; k <= document::kThreeRowsShown; ++k)
    ctx_.view.setValue(CobPayerControl(payer, "lblExpMspCasLN" + std::to_string(k)), std::to_string(slot.cas.top() + k));
  ctx_.view.setEnabled(CobPayerControl(payer, "BtnPayerCasUp"), slot.cas.top() > 0);
}

// Unlike the CAS callbacks, the MOA ones set no line labels, so this loop is where they get their
// numbers.
void CobFrameHandlers::ShowPayerMoa(int payer, int top) {
  if (!ctx_.document.cobActive) return;
  attachRowParts();
  document::PayerSlot& slot = ctx_.copy().payers[static_cast<std::size_t>(payer - 1)];
  slot.moa.show(ctx_.view, ctx_.load(), top);
  framework::LoadScope loading(ctx_.load());
  for (int k = 1; k <= document::kThreeRowsShown; ++k)
    ctx_.view.setValue(CobPayerControl(payer, "lblExpMspMoaAmtLN" + std::to_string(k)),
                       std::to_string(slot.moa.top() + k));
  ctx_.view.setEnabled(CobPayerControl(payer, "BtnPayerMoaAmtUp"), slot.moa.top() > 0);
}

// Makes the row behind the control current and positions the document on its record. Moving
// between controls of the same row changes nothing, as the row is already current.
void CobFrameHandlers::enterRow(int payer, std::string_view control, bool moa) {
  document::PayerSlot& slot = ctx_.copy().payers[static_cast<std::size_t>(payer - 1)];
  const int top = moa ? slot.moa.top() : slot.cas.top();
  // Visible lines count from 1 and rows from 0: with top 2, a control ending in 1 stands for row 2
  // + 1 - 1 = 2.
  const int row = top + VisibleRow(control) - 1;
  const int current = moa ? slot.moa.current() : slot.cas.current();
  if (row < 0 || row == current) return;
  if (moa) {
    // The list is extended to hold the row before it is made current, since an empty visible line
    // may lie past its end.
    document::CoverRows(slot.moa, row + 1);
    slot.moa.setCurrent(row);
  } else {
    document::CoverRows(slot.cas, row + 1);
    slot.cas.setCurrent(row);
  }
  const ControlSpec* spec = ctx_.controls ? ctx_.controls->find(control) : nullptr;
  if (!spec || ctx_.loading()) return;
  // Parsing the linked field sets the binding that the positioning works from, so it has to come
  // first.
  ctx_.document.ParseLinkedField(control, spec->linkedField);
  ctx_.document.PositionChildRow(true);
}

// Brings the typed text into the row in memory first, then stores it, and last carries out a
// waiting Tab. The row in memory must be up to date before the store, because whether it holds
// data decides how the text is stored.
void CobFrameHandlers::leaveRow(int payer, std::string_view control, bool moa) {
  document::PayerSlot& slot = ctx_.copy().payers[static_cast<std::size_t>(payer - 1)];
  const ControlSpec* spec = ctx_.controls ? ctx_.controls->find(control) : nullptr;
  if (spec && !ctx_.loading()) {
    document::InstitutionalDocument& doc = ctx_.document;
    const int row = (moa ? slot.moa.top() : slot.cas.top()) + VisibleRow(control) - 1;
    doc.ParseLinkedField(control, spec->linkedField);
    // Copied, because the store below may parse another linked field and change the binding.
    const std::string field = doc.binding.fieldName;
    const std::string text = ctx_.view.value(control);
    bool data = false;
    if (moa) {
      document::CoverRows(slot.moa, row + 1);
      document::MoaRow& r = slot.moa[row];
      // Only the member behind the control that is left changes; the rest of the row keeps its
      // values. Codes are trimmed and cut to the length given here.
      if (field == "CO_AMTCD") r.qualifier = Cut(text, 3);
      if (field == "CO_AMOUNT") r.amount = NumberOr(text, r.amount);
      data = document::MoaHasData(r);
    } else {
      document::CoverRows(slot.cas, row + 1);
      document::CasRow& r = slot.cas[row];
      if (field == "CO_GRPCD") r.group = Cut(text, 2);
      if (field == "CO_RSNCD") r.reason = Cut(text, 5);
      if (field == "CO_AMOUNT") r.amount = NumberOr(text, r.amount);
      if (field == "CO_UNITS") r.units = NumberOr(text, r.units);
      data = document::CasHasData(r);
    }
    // A row with data gets the store with its checks. A row left without data, such as one whose
    // last value was just deleted, is stored directly, so no check complains about an empty row.
    if (data)
      field_exit::StoreAndEditOnExit(ctx_, control);
    else
      doc.StoreControlToRow(control, spec->linkedField, text, false);
  }
  // A pending Tab of the keyboard commands pages the list and takes the focus.
  std::string& pending = moa ? slot.moa.pendingTabTarget : slot.cas.pendingTabTarget;
  if (!pending.empty() && ctx_.view.activeControl() != control) {
    const std::string target = pending;
    const std::string_view local = FrameLocalName(target);
    if (local == (moa ? "ExtMspMoaAmtCode3" : "ExtMspCasGroup3")) page(payer, moa, true);
    if (local == (moa ? "ExtMspMoaAmtAmount1" : "ExtMspCasUnits1")) page(payer, moa, false);
    ctx_.view.setFocus(target);
    pending.clear();
  }
  (moa ? slot.moa.lastExitedControl : slot.cas.lastExitedControl) = std::string(control);
}

// Moves the list by one row and keeps the same visible line current.
void CobFrameHandlers::page(int payer, bool moa, bool down) {
  // Setting the focus can raise the exit of another control, which may ask for paging again; the
  // flag turns such a nested call away.
  framework::FlagScope guard(paging_);
  if (!guard) return;
  document::PayerSlot& slot = ctx_.copy().payers[static_cast<std::size_t>(payer - 1)];
  const int top = moa ? slot.moa.top() : slot.cas.top();
  if (!down && top <= 0) return;
  if (moa)
    ShowPayerMoa(payer, down ? top + 1 : top - 1);
  else
    ShowPayerCas(payer, down ? top + 1 : top - 1);
  // A click on a paging button takes the focus from the row, so the control left last tells which
  // line the user was on.
  const std::string last = moa ? slot.moa.lastExitedControl : slot.cas.lastExitedControl;
  const ControlSpec* spec = ctx_.controls ? ctx_.controls->find(last) : nullptr;
  if (!spec) return;
  const int code = core::forms::GetControlTagValue(spec->tag, core::forms::tsGroup);
  const int base = moa ? claims::cobframes::kPayerMoaRow : claims::cobframes::kPayerCasRow;
  if (code < base || code > base + 2) return;
  // The row index follows the new top: for the second visible line, code - base is 1, so paging
  // from top 0 to 1 makes row 2 current where it was row 1.
  const int row = (moa ? slot.moa.top() : slot.cas.top()) + code - base;
  if (moa)
    slot.moa.setCurrent(row);
  else
    slot.cas.setCurrent(row);
  const std::string& pending = moa ? slot.moa.pendingTabTarget : slot.cas.pendingTabTarget;
  // With a Tab waiting, leaveRow sets the focus to its target instead.
  if (pending.empty()) ctx_.view.setFocus(last);
}

void CobFrameHandlers::PayerCasLineOnEnter(int payer, std::string_view control) { enterRow(payer, control, false); }
void CobFrameHandlers::PayerCasLineOnExit(int payer, std::string_view control) { leaveRow(payer, control, false); }
void CobFrameHandlers::PayerMoaAmtLineOnEnter(int payer, std::string_view control) { enterRow(payer, control, true); }
void CobFrameHandlers::PayerMoaAmtLineOnExit(int payer, std::string_view control) { leaveRow(payer, control, true); }

// A button other than the Down one pages up.
void CobFrameHandlers::BtnPayerCasClick(int payer, std::string_view button) {
  page(payer, false, FrameLocalName(button) == "BtnPayerCasDown");
}

void CobFrameHandlers::BtnPayerMoaAmtClick(int payer, std::string_view button) {
  page(payer, true, FrameLocalName(button) == "BtnPayerMoaAmtDown");
}

// Exit of a payer control outside the CAS and MOA lines. Payers count from 1 here and from 0 in
// the document, hence the payer - 1.
void CobFrameHandlers::ExtPayerOnExit(int payer, std::string_view control) {
  if (ctx_.loading()) return;
  const ControlSpec* spec = ctx_.controls ? ctx_.controls->find(control) : nullptr;
  if (!spec) return;
  // A payer whose main group is empty takes the value without its checks
  // and without a row being made for it.
  if (ctx_.document.PayerHoldsData(payer - 1))
    field_exit::StoreAndEditOnExit(ctx_, control);
  else
    ctx_.document.StoreControlToRow(control, spec->linkedField, ctx_.view.value(control), false);
}

// A context registered twice gets the same handlers back, with its hooks unchanged.
std::shared_ptr<CobFrameHandlers> RegisterCobFrames(form::InstitutionalFormContext& context) {
  if (auto existing = Registered()[&context].lock()) return existing;
  auto handlers = std::make_shared<CobFrameHandlers>(context);
  CobFrameHandlers* h = handlers.get();
  // This hook holds the shared pointer and so keeps the handlers alive for the context; the other
  // three use the bare pointer and rely on it. Clearing or replacing this hook alone can leave
  // them pointing at a deleted object. Turning the frames inactive does not free them.
  context.hooks.setCobFramesActive = [handlers](bool active) {
    if (active) handlers->CreateFrames();
  };
  context.hooks.resetCobFrames = [h] { h->ResetFrames(); };
  context.hooks.setCobFramesReadOnly = [h](bool readOnly) { h->SetReadOnly(readOnly); };
  context.hooks.scatterCobFrames = [h] { h->ScatterFrames(); };
  Registered()[&context] = handlers;
  return handlers;
}

// Searches with find, so asking about an unregistered context adds no entry. The result is null as
// well when the handlers are gone.
std::shared_ptr<CobFrameHandlers> CobFramesOf(const form::InstitutionalFormContext& context) {
  const auto it = Registered().find(&context);
  return it == Registered().end() ? nullptr : it->second.lock();
}

}  // namespace claims::institutional::cobframes
