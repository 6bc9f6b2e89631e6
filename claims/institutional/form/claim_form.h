// The institutional claim form's own logic, over a FormView: preparing the
// form for one claim and releasing it, the master panel over the header,
// activation and the close query, the keys the form handles before its
// controls, the patient and physician fills, the form locator memos and the
// small buttons. The Qt dialog and the headless tests drive the same class.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "claims/document/row_fields.h"
#include "claims/framework/control_refs.h"
#include "claims/framework/cycle/claim_host_form.h"
#include "claims/framework/error_presenter.h"
#include "claims/framework/typed_store.h"
#include "claims/institutional/form/claim_form_controls.h"
#include "claims/institutional/form/institutional_form_context.h"
#include "common/lob_lists.h"
#include "edits/validation_list.h"

namespace claims::institutional::keyboard {
class KeyboardCommands;
}
namespace claims::institutional::pages {
class PageHandlers;
}
namespace claims::payments {
struct TClaimPaymentHistoryInfo;
}

namespace claims::institutional::form {

// A control's place in its parent's client area (pixels in the Qt form,
// grid cells in the headless one).
struct ControlBox {
  int left = 0, top = 0, width = 0, height = 0;
};

// What the form reads of its window; the Qt dialog fills it from the screen.
struct FormWindow {
  std::function<ControlBox(std::string_view control)> box;
  // Sizes in pixels of the character cell "M" of the form's font.
  int cellWidth = 8, cellHeight = 14;
  std::function<void(std::string_view control, ControlBox box)> place;  // moves and sizes a control
  std::function<void()> close;                                          // asks the window to close
  std::function<void()> processPendingMessages;
  std::function<void(const std::string& user, double added, double changed)> showAudit;
  std::function<void(const std::string& text)> setClipboardText;
  // The payment history window over the claim (its outputs filled on close).
  std::function<void(payments::TClaimPaymentHistoryInfo& info)> showPaymentHistory;
  // Whether a changed control is now full (the per-user auto-tab setting
  // applied), and the focus on from it to the next control in tab order.
  std::function<bool(std::string_view control)> shouldAutoTab;
  std::function<void(std::string_view control)> focusNext;
};

struct FormPlacement {
  int left = 0, top = 0, width = 0, height = 0;
};
// Where the form opens: centred in the work area, or at 0, 0 filling the
// work area less 8 pixels when it is larger than the work area.
FormPlacement PlaceForm(int formWidth, int formHeight, int workWidth, int workHeight);

// The edits the physician fill writes, each the role's stem followed by one
// of these: the names, then the first ID row and its qualifier.
const std::vector<std::string_view>& PhysicianFillParts();

class InstitutionalClaimForm {
 public:
  InstitutionalClaimForm(core::Core& core, platform::UserInteraction& interaction, framework::FormView& view);
  ~InstitutionalClaimForm();
  InstitutionalClaimForm(const InstitutionalClaimForm&) = delete;
  InstitutionalClaimForm& operator=(const InstitutionalClaimForm&) = delete;

  // The header table of a session (the shared handle or the claim list's).
  std::function<dbaccess::TCBTable*(const framework::ClaimSession&)> headerSource;
  FormWindow window;

  InstitutionalFormContext& context() { return ctx_; }
  document::InstitutionalDocument& document() { return doc_; }
  const framework::ControlTable& controls() const { return InstitutionalClaimControls(); }
  edits::TEditValidationList& errorList() { return errorList_; }

  // Life cycle.
  void FormCreate();
  bool InitializeForm(framework::ClaimSession& session);
  void UnInitializeForm(framework::ClaimSession& session, bool keepTablesOpen);
  void FormShow();
  void FormActivate();
  bool FormCloseQuery();
  void FormClose();
  bool firstActivationPending() const { return firstActivationPending_; }
  bool closeAccepted() const { return closeAccepted_; }

  // The master panel over the header.
  bool editing() const { return editing_; }
  void StartEdit();
  // Edit mode on or off, telling the hook when it changes.
  void setEditing(bool on);
  void ActivateMasterPanel();
  // The header controls stored into the header record and written; false
  // with problem set when a control's text was refused.
  bool StoreHeaderControls(std::string* problem = nullptr);

  void SetClaimCobActive(bool active, bool refresh);
  void ScatterLinkedControls(bool payers, bool frames);
  void ScatterCodeControls();
  // The submission payer's slot as marked by its image, -1 for none.
  int markedPayerSlot() const { return markedSlot_; }

  // Keys previewed before the control; true when consumed.
  bool FormKeyDown(framework::FormKey key);

  // Fills.
  void FillClaimFromPatient(const reference::parties::TPatientSelection& patient);
  void FillClaimFromPhysician(const reference::parties::TUPINSelection& physician, std::string_view control);

  // Small buttons.
  void FormLocatorButtonClick(std::string_view button);
  void FormLocatorMemoOnExit(std::string_view memo);
  void BtnCloseClick();
  void BtnSaveClick();
  void BtnLinesClick(std::string_view button);
  void BtnAuditClick();
  void ButtonClick(std::string_view button);

  // The common field exit and enter (every data control without its own).
  void ControlEnter(std::string_view control);
  void ControlExit(std::string_view control);
  // A control's text changed; the user's changes put the claim into edit mode.
  void ControlChange(std::string_view control);
  // A control the user typed full moves on: a Tab to the control itself
  // where its row group pages, else the focus to the next control. The
  // window calls it after the change handling of the user's edits, never
  // for the program's fills or an edit's own reformatting.
  void AutoTabAfterChange(std::string_view control);
  // The lookup of a control with a lookup kind (its pop-up menu).
  void ControlLookup(std::string_view control);
  // An entry ("code description") chosen from a field's pop-up list: the
  // code goes into the field unless the form is read-only, the field's exit
  // work runs, and the focus moves on except from the LOB, TOB, payer ID,
  // provider and reference-ID fields.
  void LookupEntryChosen(std::string_view control, std::string_view entry);

  // The session the form is prepared for.
  framework::ClaimSession* session() const { return session_; }

 private:
  void RegisterHandlers();
  bool prepareNew();
  bool prepareExisting();
  void resetWorkingCopy();
  void attachLineRows();
  void applyReadOnly();
  void recalculateTotalUnits();
  void markSubmissionPayer();
  void setPayerImage(int slot, bool on);
  bool storeControl(std::string_view control);
  // A COB frame row group of the control: its visible row (0: none), the
  // first row shown, whether the last shown row holds data, its buttons.
  struct CobRows {
    int visible = 0, top = 0;
    bool lastHoldsData = false;
    std::string up, down;
  };
  CobRows cobRowsOf(const framework::ControlSpec& c) const;
  void arrowNavigation(bool down);
  void pageKeys(framework::FormKey key);
  void focusAfterPageChange(const std::string& from);
  bool focusable(const framework::ControlSpec& c) const;
  std::string pageOf(std::string_view control) const;
  std::vector<std::string> visiblePages(std::string_view pageControl) const;
  // The message line ends short of Cancel Run when that shows, else of the error list button.
  void stretchMessageLine();
  void showLines(int top);
  void showLineNumbers();
  void trace(std::string_view line) const;
  void setAndStore(std::string_view control, std::string_view text);

  core::Core& core_;
  platform::UserInteraction& ui_;
  framework::FormView& view_;
  document::InstitutionalDocument doc_;
  InstitutionalFormContext ctx_;
  framework::ControlRefs refs_;
  edits::TEditValidationList errorList_;
  framework::ErrorPresenter presenter_;
  std::vector<framework::ViewBinding> headerBindings_;
  // The data controls (anchors aside), and the edits bound to the payer rows
  // and to the code rows, found once.
  std::vector<const framework::ControlSpec*> dataControls_;
  std::vector<const framework::ControlSpec*> payerControls_;
  std::vector<int> payerControlSlots_;  // each one's payer slot (-1: not a slot's row)
  struct CodeControl {
    const framework::ControlSpec* control;
    std::string type, seq, field;
  };
  std::vector<CodeControl> codeControls_;
  // The fields those show, by handle: found once for the tables the run
  // keeps open, again when a table is opened anew.
  claims::document::FieldSlots headerFields_, codeFields_, payerFields_;
  document::LineTexts shownLine_;  // a line row's texts on their way to the grid
  common::TSystemLOBInfoList lobs_;
  int baseLineLimit_ = document::kMinLineLimit;

  framework::ClaimSession* session_ = nullptr;
  bool neverActivated_ = true;
  bool firstActivationPending_ = true;
  bool activating_ = false;
  bool escapeFromMemo_ = false;  // the Tab Escape posted in a memo is on its way
  bool closeAccepted_ = false;
  bool editing_ = false;
  bool controlsReadOnly_ = false;
  bool tablesOptimised_ = false;
  int markedSlot_ = -1;
  std::string lastControl_;  // the control left last
  // Makes a line current and shows its details and its line frame.
  std::function<void(int line)> selectCurrentLine_;

  // The keyboard commands (function keys, chords, Tab).
  std::unique_ptr<keyboard::KeyboardCommands> keyboard_;
  // The page and payer tab handlers.
  std::shared_ptr<institutional::pages::PageHandlers> pages_;

 public:
  keyboard::KeyboardCommands* keyboard() const { return keyboard_.get(); }
  institutional::pages::PageHandlers* pageHandlers() const { return pages_.get(); }
  // A page of a page control was shown in place of previous (the Qt tabs).
  void PageChanged(std::string_view pageControl, std::string_view previous, std::string_view shown);
};

}  // namespace claims::institutional::form
