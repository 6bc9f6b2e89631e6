/*
 * Drives a modal document form from show to close and passes its result to the session. ShowModal
 * keeps the session pointer, shows the form, runs the loop and then copies the ending into the
 * session; closes go through Close, which asks FormCloseQuery before it hides anything. The
 * session pointer, the visibility flag and the panel's edit mode steer these steps. EndOpening
 * drops the pointer, so a forced close or a kept save no longer reaches the session after it. The
 * remaining methods serve the shown form, from flashing and focus moves to storing a control's
 * text.
 */
#include "claims/framework/document_form/document_host_form.h"

#include <algorithm>

#include "claims/framework/typed_store.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "dbaccess/cb_errors.h"
#include "edits/edit_engine_services.h"
#include "edits/edit_runs.h"
#include "platform/interaction/interaction.h"

namespace claims::framework {

DocumentHostForm::DocumentHostForm(core::Core& core, platform::UserInteraction& ui, FormView& view,
                                   HeaderPanel& panel, const ControlTable& table)
    : core_(core), ui_(ui), view_(view), panel_(panel), table_(table) {}

void DocumentHostForm::RunModal() {
  WhileShown();
  if (visible_) Close();
}

void DocumentHostForm::ShowModal(ClaimSession& session) {
  session_ = &session;
  BeforeShow(session);
  FormShow();
  FormActivate();
  // FormActivate may already have closed the form; the loop is then skipped, but the ending is
  // still read.
  if (visible_) RunModal();
  const DocumentEnding end = Ending();
  session.Saved = end.saved;
  session.Cancelled = end.cancelled;
}

void DocumentHostForm::FormShow() {
  closing_ = false;
  visible_ = true;
}

bool DocumentHostForm::FormCloseQuery() {
  bool canClose = true;
  if (!panel_.Editing()) {
    ClosingUnchanged();
  } else {
    // A forced close abandons the changes without asking.
    canClose = forceClose_ || ConfirmAbandon();
    if (canClose) {
      ChangesAbandoned();
      panel_.EndEdit();
    }
  }
  closing_ = canClose;
  return canClose;
}

void DocumentHostForm::FormClose() {
  StopFlashing();
  visible_ = false;
}

void DocumentHostForm::Close() {
  if (!visible_) return;
  if (!FormCloseQuery()) return;
  // The base FormClose clears visible_ before CloseWindow runs, so a Close called from inside
  // CloseWindow returns at once.
  FormClose();
  CloseWindow();
}

void DocumentHostForm::RequestClose() {
  // Worked out anew at each request; without a session the close is not forced and the form asks
  // about its edits.
  forceClose_ = session_ && session_->ForceClose;
  Close();
}

void DocumentHostForm::FlashPopupTimerTimer() {
  // While flashing, the value alternates with each tick. Once flashing is off it becomes false
  // whatever it was, so that tick paints the window colour and then stops the timer.
  popupFlashOn_ = popupFlashing_ && !popupFlashOn_;
  ShowPopupFlash(popupFlashOn_);
  DocumentPorts& p = documentPorts();
  if (!popupFlashing_ && p.runPopupTimer) p.runPopupTimer(false);
}

void DocumentHostForm::ShowPopupFlash(bool on) {
  const Colour blink = static_cast<Colour>(core_.settings.PopupBlinkColor);
  DocumentPorts& p = documentPorts();
  if (p.popupControls)
    for (const std::string& c : p.popupControls()) view_.setColour(c, on ? blink : kClWindow);
}

void DocumentHostForm::EndPopupFlash() {
  if (!popupFlashing_) return;
  // The flag must go first: the tick below then runs as the last one and restores the colours.
  popupFlashing_ = false;
  FlashPopupTimerTimer();
}

void DocumentHostForm::StopFlashing() {
  EndPopupFlash();
  DocumentPorts& p = documentPorts();
  if (p.runPopupTimer) p.runPopupTimer(false);
  StopErrorFlash();
  if (p.runErrorTimer) p.runErrorTimer(false);
}

// The action ticks at once, so switching on does not wait for the timer and switching off restores
// the colours immediately.
Shortcut DocumentHostForm::PopupFlashKey() {
  return {.name = "Alt+F2", .chords = LookupFlashChords(), .condition = {}, .action = [this] {
            popupFlashing_ = !popupFlashing_;
            if (documentPorts().runPopupTimer) documentPorts().runPopupTimer(popupFlashing_);
            FlashPopupTimerTimer();
          }};
}

Shortcut DocumentHostForm::CloseKey() {
  return {.name = "Alt+Q", .chords = {{'Q', ssAlt, ssCtrl}}, .condition = {}, .action = [this] {
            ControlEvent("BtnClose", ControlEvent::Click);
          }};
}

void DocumentHostForm::MoveOnInTabOrder(std::string_view from, bool dataOnly,
                                        const std::function<bool(const ControlSpec&)>& passOver) {
  std::vector<const ControlSpec*> order;
  for (const ControlSpec& c : table_.controls())
    if (c.tabOrder >= 0 && (!dataOnly || IsDataClass(c.cls))) order.push_back(&c);
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
  const ControlSpec* at = table_.find(from);
  std::size_t start = 0;
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i] == at) start = i + 1;
  for (std::size_t n = 0; n < order.size(); ++n) {
    // With A, B, C in order and from at B, start is 2 and the tries are C, A, B, where B is passed
    // over as the origin. A from that is not in order leaves start at 0, so the search begins with
    // the first control.
    const ControlSpec* c = order[(start + n) % order.size()];
    if (c == at || !view_.visible(c->name) || !view_.enabled(c->name) || (passOver && passOver(*c))) continue;
    if (view_.setFocus(c->name)) return;
  }
}

std::string DocumentHostForm::AdjacentPage(std::string_view pageControl, bool forward,
                                           const std::function<bool(const ControlSpec&)>& takes) const {
  std::vector<std::string> pages;
  for (const ControlSpec& c : table_.controls())
    if (takes(c)) pages.push_back(c.name);
  if (pages.empty()) return {};
  const std::string current = view_.currentPage(pageControl);
  auto it = std::find(pages.begin(), pages.end(), current);
  // A current page that is not among them counts as the first. With 3 pages, going back from index
  // 0 gives (0 + 3 - 1) % 3 = 2; adding the size keeps the unsigned value from wrapping below
  // zero.
  std::size_t i = it == pages.end() ? 0 : static_cast<std::size_t>(it - pages.begin());
  i = forward ? (i + 1) % pages.size() : (i + pages.size() - 1) % pages.size();
  return pages[i];
}

void DocumentHostForm::ClearDataColours() {
  for (const ControlSpec& c : table_.controls())
    if (IsDataClass(c.cls)) view_.setColour(c.name, kClWindow);
}

// The two hooks and saved are held by address, so they must outlive the attached handlers; save
// itself is moved in.
void DocumentHostForm::AttachDocumentButtons(HandlerBinder& handlers, std::function<bool()> save,
                                             const std::function<bool()>& saveWithErrorsHook,
                                             const std::function<void()>& errorListHook, bool& saved) {
  handlers.Attach("BtnSave", ControlEvent::Click, [this, save = std::move(save)](std::string_view) {
    if (!save()) return;
    SaveStands();
    Close();
  });
  handlers.Attach("BtnSaveWithErrors", ControlEvent::Click,
                  [this, hook = &saveWithErrorsHook, done = &saved](std::string_view) {
                    if (*hook && (*hook)()) {
                      *done = true;
                      // Ending edit mode before Close lets the close query take its unchanged
                      // branch instead of asking to abandon what was just saved.
                      panel_.EndEdit();
                      SaveStands();
                      Close();
                    }
                  });
  handlers.Attach("BtnErrorList", ControlEvent::Click, [hook = &errorListHook](std::string_view) {
    if (*hook) (*hook)();
  });
  handlers.Attach("BtnClose", ControlEvent::Click, [this](std::string_view) { Close(); });
}

void DocumentHostForm::DetachOnDestroy() {
  // The panel can outlive the form, as it does in HeadlessDocumentForm, so no callback into the
  // form may remain on it.
  panel_.onScatter = nullptr;
  panel_.onEditStatusChange = nullptr;
  if (editEngineOpen_) edits::CloseEditEngine();
}

void DocumentHostForm::TakeHeaderOnTag(dbaccess::TCBTable& header, const char* tag, bool existing) {
  // The row is read before the tag changes so that Go can return to it; 0 or less means there is
  // no row to return to.
  const std::int32_t at = d4recNo(header.DataHandle());
  header.SetTag("");
  header.SetTag(tag);
  if (existing && at > 0) header.Go(at);
}

void DocumentHostForm::EndOpening(dbaccess::TCBTable* header) {
  if (editEngineOpen_) edits::CloseEditEngine();
  // Cleared so that DetachOnDestroy does not close the engine a second time.
  editEngineOpen_ = false;
  panel_.EndEdit();
  panel_.Bind(nullptr);
  ReleaseRunTables();
  edits::FreeParsedEditExpressions();
  if (optimised_ && header) code4optSuspend(header->EngineHandle());
  optimised_ = false;
  session_ = nullptr;
}

void DocumentHostForm::ReportDatabaseError(const std::string& text) {
  core::LogAndShowDatabaseError(core_, ui_, text);
}

void DocumentHostForm::ShowAuditOf(dbaccess::TCBTable* header, const std::string& user, const char* addedField,
                                   const char* changedField) {
  DocumentPorts& p = documentPorts();
  if (!p.showAudit || !header || !header->IsOpen()) return;
  p.showAudit(user, header->FieldAsDate(addedField), header->FieldAsDate(changedField));
}

bool DocumentHostForm::StoreInHeaderRow(dbaccess::TCBTable& header, std::int32_t recNo, const ControlSpec& c) {
  const std::string text = StoredControlText(c, view_.value(c.name));
  if (recNo > 0 && header.RecNo() != recNo) header.Go(recNo);
  try {
    StoreTextToField(header.DataHandle(), c.fieldName, text);
  } catch (const dbaccess::ECBFieldError& e) {
    // Only a field error is handled here, and it returns before FlushRecord; other exceptions pass
    // to the caller.
    ui_.message(e.what(), platform::MessageKind::error);
    return false;
  }
  header.FlushRecord();
  return true;
}

}  // namespace claims::framework
