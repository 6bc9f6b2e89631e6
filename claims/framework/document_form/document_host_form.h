// A document form as the edit cycle hosts it: one header row under a master
// panel, shown modally. The base keeps what every such form does alike: the
// show and close cycle with its close query and a forced close, the Alt+F2
// flashing of the edits with a popup of their own, the move on in tab order,
// the report of a database error, the common buttons and the audit window,
// and the start and end of an opening on the shared header. Each form keeps
// its tables, its save, its activation and the question it asks before
// changes are abandoned.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/claim_form_context.h"
#include "claims/framework/control_table.h"
#include "claims/framework/cycle/claim_host_form.h"
#include "claims/framework/form_view.h"
#include "claims/framework/header_panel.h"
#include "claims/framework/shortcut_table.h"
#include "dbaccess/cb_table.h"
#include "edits/validation_list.h"

namespace core {
class Core;
}
namespace platform {
class UserInteraction;
}

namespace claims::framework {

// What every document form's window lends its logic.
struct DocumentPorts {
  std::function<void(const std::string& text)> setClipboardText;
  // The control is typed full and the settings let it move on.
  std::function<bool(std::string_view control)> shouldAutoTab;
  // The edits with a popup of their own (Alt+F2 flashes them).
  std::function<std::vector<std::string>()> popupControls;
  // The 500 ms timers of the popup and the error flashing.
  std::function<void(bool on)> runPopupTimer;
  std::function<void(bool on)> runErrorTimer;
  // The error list window; the chosen entry, -1 for none.
  std::function<int(edits::TEditValidationList& list)> showEditErrorList;
  // The audit window: the user and the dates (as TDateTime, 0 blank).
  std::function<void(const std::string& user, double added, double changed)> showAudit;
  // Queues a close of the window after the running handler.
  std::function<void()> postClose;
};

// How a shown edit ended.
struct DocumentEnding {
  bool saved = false;
  bool cancelled = false;
};

class DocumentHostForm : public ClaimHostForm {
 public:
  DocumentHostForm(core::Core& core, platform::UserInteraction& ui, FormView& view, HeaderPanel& panel,
                   const ControlTable& table);

  // Form events.
  virtual void FormShow();
  virtual void FormActivate() = 0;
  // Editing: a forced close abandons the changes, else the form asks.
  bool FormCloseQuery();
  virtual void FormClose();
  virtual void ControlEvent(std::string_view control, claims::framework::ControlEvent event) = 0;
  // Key preview; true when the form handled the key.
  virtual bool FormShortCut(FormKey key) = 0;
  void FlashPopupTimerTimer();
  virtual void FlashErrorTimerTimer() = 0;
  // Asks the form to close; the close query decides.
  void Close();
  bool closing() const { return closing_; }
  bool popupFlashing() const { return popupFlashing_; }
  virtual DocumentPorts& documentPorts() = 0;

  // ClaimHostForm.
  void ShowModal(ClaimSession& session) override;
  bool IsVisible() const override { return visible_; }
  bool HasUnsavedChanges() const override { return panel_.Editing(); }
  void SetCancelRunVisible(bool) override {}
  void RequestClose() override;

  static bool IsEditClass(ControlClass c) {
    return c == ControlClass::Edit || c == ControlClass::DateEdit || c == ControlClass::NumEdit ||
           c == ControlClass::PhoneEdit;
  }

 protected:
  // Showing: before the form shows, what a test's user does while it is
  // shown, the modal loop (the window's), the window's end.
  virtual void BeforeShow(ClaimSession&) {}
  virtual void WhileShown() {}
  virtual void RunModal();
  virtual void CloseWindow() {}
  virtual DocumentEnding Ending() const = 0;
  // A save has written everything and the form is about to close as saved:
  // from here on the edit stands whatever stops the program.
  void SaveStands() {
    if (session_ && session_->KeepSaved) session_->KeepSaved();
  }

  // The close query's steps: a close without changes, the question before
  // changes are abandoned (true to abandon), and what abandoning does
  // before the panel leaves edit mode.
  virtual void ClosingUnchanged() {}
  virtual bool ConfirmAbandon() = 0;
  virtual void ChangesAbandoned() {}

  // One tick of the popup flashing: by default the edits with a popup of
  // their own take the blink colour, or the window colour when off.
  virtual void ShowPopupFlash(bool on);
  // Esc and a close: the popup and the error flashing stop.
  void StopFlashing();
  virtual void StopErrorFlash() {}
  // A pick from a popup ends its flashing.
  void EndPopupFlash();
  // Alt+F2 and Alt+Q as every document form has them.
  Shortcut PopupFlashKey();
  Shortcut CloseKey();

  // The focus on to the control after from in tab order; dataOnly passes
  // over all but the data controls, passOver over those it names.
  void MoveOnInTabOrder(std::string_view from, bool dataOnly,
                        const std::function<bool(const ControlSpec&)>& passOver = {});
  // The page after (forward) or before the current one of the page control,
  // in table order among the pages takes accepts, round the end; "" when it
  // accepts none.
  std::string AdjacentPage(std::string_view pageControl, bool forward,
                           const std::function<bool(const ControlSpec&)>& takes) const;
  // Every data control back to the window colour (no flash left over).
  void ClearDataColours();
  void ReportDatabaseError(const std::string& text);
  // The audit window over the header row: its user and the dates of those fields.
  void ShowAuditOf(dbaccess::TCBTable* header, const std::string& user, const char* addedField,
                   const char* changedField);
  // Save, Save With Errors, the error list and Close as the entry forms
  // have them: Save closes the form once save says it saved; Save With
  // Errors, once its hook saved, marks the opening saved, ends the edit and
  // closes the form. The hooks are read when clicked.
  void AttachDocumentButtons(HandlerBinder& handlers, std::function<bool()> save,
                             const std::function<bool()>& saveWithErrorsHook,
                             const std::function<void()>& errorListHook, bool& saved);
  // The destructor's first step: the panel's callbacks off, the edit engine closed.
  void DetachOnDestroy();
  // The shared header handle as the entry point left it, on tag: the table
  // object selects the tag itself (the entry point selected it on the
  // engine handle, which the object would take as no change and keep the
  // key type of the tag it knew before) and goes back to the row of an
  // existing document.
  static void TakeHeaderOnTag(dbaccess::TCBTable& header, const char* tag, bool existing);
  // The end of an opening: the edit engine closed, the panel out of edit
  // mode and unbound, the run tables released, the parsed expressions freed
  // and the read optimisation of the header's engine suspended.
  void EndOpening(dbaccess::TCBTable* header);
  // The control's text into its field of the header row recNo (moved there
  // first when recNo is set); a text the field refuses is shown, false then.
  bool StoreInHeaderRow(dbaccess::TCBTable& header, std::int32_t recNo, const ControlSpec& control);

  core::Core& core_;
  platform::UserInteraction& ui_;
  FormView& view_;
  HeaderPanel& panel_;
  const ControlTable& table_;
  ClaimSession* session_ = nullptr;
  bool visible_ = false, closing_ = false, forceClose_ = false;
  bool popupFlashing_ = false, popupFlashOn_ = false;
  bool editEngineOpen_ = false, optimised_ = false;
};

}  // namespace claims::framework
