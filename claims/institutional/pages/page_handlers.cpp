/*
 * Handles the claim form's page changes, payer clearing, payment history, run cancelling and
 * remarks exit. RegisterPageHandlers creates one PageHandlers object, hooks it to the controls'
 * events and lets the context's handler list keep it alive. When a line sub-tab changes,
 * PageControlLinesChanging has to run first to save the focused control and the current line,
 * which PageControlLinesChange then restores. The context's switchingPage guard marks focus moves
 * made by the form itself, and busy_ is shared by Clear Payer and the payment history. Work
 * outside the form goes through the PageServices callbacks, which may be left empty.
 */
#include "claims/institutional/pages/page_handlers.h"

#include "claims/document/child_row_writing.h"
#include "claims/institutional/field_exit/register_field_exit.h"
#include "claims/institutional/pages/current_rows.h"
#include "claims/payments/payment_history_common.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "core/session_rights.h"
#include "platform/interaction/interaction.h"

namespace claims::institutional::pages {

namespace {

using framework::ControlEvent;
using framework::ControlSpec;

// The position in this list is also the index into kLineTabFirst and remembered_, so the three
// must keep the same order and length.
constexpr std::array<std::string_view, 4> kLineTabs = {"tabLineDetail", "tabLineDetailExt", "tabLineDetailExt2",
                                                       "tabLineCOB"};
constexpr std::array<std::string_view, 4> kLineTabFirst = {"Revcd1", "FL49", "LinePwkType1", "LineSvdPayerType1"};
// Indexed by payer slot, 0 to 2.
constexpr const char* kWords[] = {"Primary", "Secondary", "Tertiary"};

int LineTabIndex(std::string_view tab) {
  for (std::size_t i = 0; i < kLineTabs.size(); ++i)
    if (kLineTabs[i] == tab) return static_cast<int>(i);
  return -1;
}

std::string Cut40(std::string s) {
  if (s.size() > 40) s.resize(40);
  return s;
}

}  // namespace

PageHandlers::PageHandlers(form::InstitutionalFormContext& context, platform::UserInteraction& interaction,
                           PageServices services)
    : ctx_(context), ui_(interaction), services_(std::move(services)) {}

// The page a control lies on (its first page ancestor).
static std::string PageOf(const framework::ControlTable& table, std::string_view control) {
  const ControlSpec* c = table.find(control);
  while (c && c->cls != framework::ControlClass::Page) c = table.find(c->parent);
  return c ? c->name : std::string();
}

void PageHandlers::ControlEntered(std::string_view control) {
  // While the form switches pages it moves the focus itself, and those moves must not replace what
  // the user last visited.
  if (!ctx_.controls || ctx_.guards.switchingPage) return;
  const int i = LineTabIndex(PageOf(*ctx_.controls, control));
  if (i >= 0) remembered_[static_cast<std::size_t>(i)] = std::string(control);
}

void PageHandlers::PageControlLinesChanging(std::string_view leaving) {
  framework::PageSwitchScope switching(ctx_.guards.switchingPage);
  const int i = LineTabIndex(leaving);
  if (i < 0) return;
  // The sub-tab's control itself had the focus: its first control next time.
  const std::string active = ctx_.view.activeControl();
  // The focus may be elsewhere on the form, and then the control remembered earlier stays.
  if (!active.empty() && ctx_.controls && PageOf(*ctx_.controls, active) == leaving)
    remembered_[static_cast<std::size_t>(i)] = active;
  // Kept for PageControlLinesChange, which selects this line again once the new tab has the focus.
  lineBeforeChange_ = ctx_.copy().currentLine;
}

void PageHandlers::PageControlLinesChange(std::string_view shown) {
  framework::PageSwitchScope switching(ctx_.guards.switchingPage);
  const int i = LineTabIndex(shown);
  if (i < 0) return;
  const std::string target = rememberedControl(shown);
  // The remembered control may refuse the focus, and then the tab's first control is tried.
  if (!ctx_.view.setFocus(target)) ctx_.view.setFocus(kLineTabFirst[static_cast<std::size_t>(i)]);
  // Done after the focus move, so that the saved line wins whatever line that move left current.
  // The starting value -1 means that no line was saved yet.
  if (lineBeforeChange_ >= 0) SelectCurrentLine(ctx_, lineBeforeChange_);
}

std::string PageHandlers::rememberedControl(std::string_view subTab) const {
  const int i = LineTabIndex(subTab);
  if (i < 0) return {};
  const std::string& r = remembered_[static_cast<std::size_t>(i)];
  return r.empty() ? std::string(kLineTabFirst[static_cast<std::size_t>(i)]) : r;
}

void PageHandlers::PageControl1Change(std::string_view shown) {
  // The user's change of tab drops the way back; the form's own page
  // changes (a jump, its return, Alt+N) keep it.
  if (!ctx_.guards.switchingPage && services_.forgetReturnPlace) services_.forgetReturnPlace();
  // The guard is taken only after the test above; taken earlier, it would make a user's change
  // look like the form's own and the return place would never be dropped.
  framework::PageSwitchScope switching(ctx_.guards.switchingPage);
  // Two main pages hold pages of their own, so an inner one is shown as well. The lines page also
  // gets its remembered control and line back through the sub-tab handler.
  if (shown == "tabLines") {
    ctx_.view.showPage("tabLineDetail");
    PageControlLinesChange("tabLineDetail");
  } else if (shown == "tabPayerExt") {
    ctx_.view.showPage("tabPayerExtPrimary");
  }
}

void PageHandlers::PayerNameEnter(std::string_view control) {
  const ControlSpec* c = ctx_.controls ? ctx_.controls->find(control) : nullptr;
  if (!c || !services_.applyPayerNameLock) return;
  const int group = core::forms::GetControlTagValue(c->tag, core::forms::tsGroup);
  // The lock counts payers from 1: group 21 gives 1, 22 gives 2 and anything else 3.
  services_.applyPayerNameLock(group == 21 ? 1 : group == 22 ? 2 : 3);
}

void PageHandlers::BtnClearPayerClick(int slot) {
  framework::FlagScope busy(busy_);
  // The scope tests false when a click arrives while another one is still being handled, for
  // instance from within the confirmation.
  if (!busy || slot < 0 || slot > 2) return;
  const std::string text = std::string("Ready to clear all ") + kWords[slot] + " Payer fields?";
  if (ui_.confirm(text, platform::MessageKind::confirmation, platform::kOkCancel, platform::Button::ok) !=
      platform::ModalResult::ok)
    return;
  document::InstitutionalDocument& doc = ctx_.document;
  document::PayerSlot& payer = doc.copy.payers[static_cast<std::size_t>(slot)];
  // Covers all the blanking below, so that those values count as loaded and not as typed.
  framework::LoadScope loading(ctx_.load());
  // The payer's COB rows and frame.
  if (doc.cobActive && slot < document::kCobPayerSlots) {
    // A record number of 0 means the row was never written, so there is nothing to delete. The
    // rows must be deleted before ResetPayerSlot, which drops the numbers they are found by.
    for (document::CasRow& r : payer.cas.rows())
      if (r.recNo != 0) claims::document::DeleteChildRow(doc.tables.cob, r.recNo);
    for (document::MoaRow& r : payer.moa.rows())
      if (r.recNo != 0) claims::document::DeleteChildRow(doc.tables.cob, r.recNo);
    doc.copy.ResetPayerSlot(slot);
    // The closing dot ends the frame's name, so slot 0 matches only controls that start with
    // "FrameUB92CobPayer1.".
    const std::string frame = "FrameUB92CobPayer" + std::to_string(slot + 1) + ".";
    for (const ControlSpec& c : ctx_.controls->controls())
      if (c.name.starts_with(frame) && framework::IsDataClass(c.cls)) ctx_.view.setValue(c.name, "");
  }
  // The payer's basic and extended groups.
  for (const ControlSpec& c : ctx_.controls->controls()) {
    if (!framework::IsDataClass(c.cls) || c.cls == framework::ControlClass::Anchor) continue;
    const int group = core::forms::GetControlTagValue(c.tag, core::forms::tsGroup);
    // Each payer has a basic and an extended group three apart: slot 1, the secondary payer,
    // clears groups 22 and 25.
    if (group == 21 + slot || group == 24 + slot) ctx_.view.setValue(c.name, "");
  }
  // The number is dropped only when the delete succeeded, so after a failure the slot still points
  // to its row. Remembered row positions are invalidated because the table has changed.
  if (payer.recNo != 0 && claims::document::DeleteChildRow(doc.tables.payers, payer.recNo)) {
    payer.recNo = 0;
    doc.InvalidateRowMemories();
  }
  // From here on the slot's memory is emptied whether or not there was a row to delete.
  ctx_.payerSlots[static_cast<std::size_t>(slot)] = {};
  payer.payerId.clear();
  payer.payerLob.clear();
  const std::string n = std::to_string(slot + 1);
  ctx_.view.setVisible("Payer" + n + "OnImage", false);
  ctx_.view.setVisible("Payer" + n + "OffImage", true);
  // Clearing counts as an edit, but a claim already being edited is not started again. Without an
  // editing callback the claim is taken as not being edited.
  if (ctx_.startEdit && !(ctx_.editing && ctx_.editing())) ctx_.startEdit();
  if (services_.payerCleared) services_.payerCleared();
}

void PageHandlers::BtnShowPaymentHistoryClick() {
  framework::FlagScope busy(busy_);
  if (!busy || !services_.showPaymentHistory || !ctx_.document.header) return;
  document::InstitutionalDocument& doc = ctx_.document;
  const core::Core& core = doc.core();
  payments::TClaimPaymentHistoryInfo info;
  info.ClaimNumber = doc.claim;
  // The window is read-only when the user lacks the right to modify or when the claim is open over
  // the list's table; either is enough.
  info.ReadOnly = !core::HasSessionRight(core, core::kRightModifyInstitutionalClaims) ||
                  (services_.listTable && services_.listTable());
  // std::stod throws on text without a number, such as an empty field, and on one out of range.
  // The total stored in the claim header is used then.
  try {
    info.TotalCharges = std::stod(common::Trim(ctx_.view.value("TotalTotChgs")));
  } catch (const std::exception&) {
    info.TotalCharges = doc.header->FieldAsFloat("C_TOTCHGS");
  }
  info.ThroughDate = doc.header->FieldAsDate("C_SERVTHRU");
  info.SubmissionPayerDesc = Cut40(common::Trim(doc.header->FieldAsString("C_PAYER_I")) + " - " +
                                   common::Trim(doc.header->FieldAsString("C_PAYER_D")));
  std::string* payers[] = {&info.Payer1Desc, &info.Payer2Desc, &info.Payer3Desc};
  for (int s = 0; s < document::kPayerSlots; ++s) {
    const std::string n = std::to_string(s + 1);
    // Only a payer with a written row and data gets a description; the others keep the info's
    // default.
    if (doc.copy.payers[static_cast<std::size_t>(s)].recNo != 0 && doc.PayerHoldsData(s))
      *payers[s] = Cut40(common::Trim(ctx_.view.value("PayerID" + n)) + " - " +
                         common::Trim(ctx_.view.value("PayerName" + n)));
  }
  services_.showPaymentHistory(info);
  // Read after the window has returned, because it fills these outputs. An amount that does not
  // convert becomes a default Currency instead of stopping the write.
  const payments::HistoryResult result{info.HasPayments, info.PaidDate,
                                       payments::Currency::TryFromDouble(info.PaidAmount).value_or(payments::Currency{})};
  const DATA4 header = doc.header->DataHandle();
  // The claim's own engine and data folder: the header handle is the form's.
  core::recordsets::RecordSetContext sets = services_.recordSets
                                                ? services_.recordSets()
                                                : core::recordsets::RecordSetContext{doc.header->EngineHandle(),
                                                                                     core.folders.DataDir,
                                                                                     core.SessionUserID, &core};
  // The write goes through the document's gate under its own kind, and the record is the claim the
  // form has open, reached through the header handle.
  doc.gate.Write(framework::ClaimWrite::PaymentPaidFields, [&] {
    return payments::RecordPaymentHistoryOnOpenClaim(sets, true, info.ClaimNumber, result, header);
  });
}

void PageHandlers::BtnCancelRunClick() {
  // The request is set before the form closes, so it stands even when no close callback was given.
  ctx_.document.core().CancelProcessRunRequested = true;
  if (services_.closeForm) services_.closeForm();
}

void PageHandlers::RemarksMemoExit(std::string_view control) {
  field_exit::StoreAndEditOnExit(ctx_, control);
  // The store and edit above can leave the focus in the memo. Only when it has moved elsewhere
  // does the form go back to the saved place.
  if (ctx_.view.activeControl() != control && services_.returnToSavedPlace) services_.returnToSavedPlace();
}

std::shared_ptr<PageHandlers> RegisterPageHandlers(form::InstitutionalFormContext& context,
                                                   platform::UserInteraction& interaction, PageServices services) {
  auto handlers = std::make_shared<PageHandlers>(context, interaction, std::move(services));
  // The handlers below capture this plain pointer, which stays valid only through the shared
  // pointer attached at the end.
  PageHandlers* h = handlers.get();
  framework::HandlerBinder& b = context.handlers;
  const char* clear[] = {"BtnClearPrimaryPayer", "BtnClearSecondaryPayer", "BtnClearTertiaryPayer"};
  // The button names stand in slot order, and s is captured by value so that each button keeps its
  // own slot.
  for (int s = 0; s < 3; ++s) b.Attach(clear[s], ControlEvent::Click, [h, s](std::string_view) { h->BtnClearPayerClick(s); });
  b.Attach("BtnShowPaymentHistory", ControlEvent::Click, [h](std::string_view) { h->BtnShowPaymentHistoryClick(); });
  b.Attach("BtnCancelRun", ControlEvent::Click, [h](std::string_view) { h->BtnCancelRunClick(); });
  b.AttachRow("PayerName", ControlEvent::Enter, [h](std::string_view c) { h->PayerNameEnter(c); });
  if (context.controls)
    for (const ControlSpec& c : context.controls->controls()) {
      // Every control bound to the remarks field is taken over, as RemarksMemoExit does the
      // storing and editing itself before it looks at the focus.
      if (c.fieldName == "C_REMARKS")
        b.Take(c.name, ControlEvent::Exit, [h](std::string_view n) { h->RemarksMemoExit(n); });
      // Only data controls on the four line sub-tabs report their entry, since no other page
      // remembers its last control.
      if (framework::IsDataClass(c.cls) && LineTabIndex(PageOf(*context.controls, c.name)) >= 0)
        b.Attach(c.name, ControlEvent::Enter, [h](std::string_view n) { h->ControlEntered(n); });
    }
  // This handler does nothing when called. Its capture holds the shared pointer, so the object
  // lives as long as the context's handlers even if the caller drops the result.
  b.Attach("", ControlEvent::Enter, [handlers](std::string_view) {});
  return handlers;
}

}  // namespace claims::institutional::pages
