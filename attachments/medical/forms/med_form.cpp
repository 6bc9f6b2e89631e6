/*
 * Runs the edit session of one institutional medical attachment, from opening or creating it to
 * saving or abandoning it. The constructor wires buttons, keys and panel events; InitializeForm
 * then finds the header table, builds the document and line grids on first use, and loads or
 * creates the record. Values go from the header row through the panel, and from the lines through
 * the grids, into the view; control exits and DefaultSave bring them back. The session's state,
 * the write gate and the remembered header record number are shared by these steps. Hooks can take
 * over default steps, and ports reach the window where there is one.
 */
#include "attachments/medical/forms/med_form.h"

#include <algorithm>

#include "attachments/medical/forms/med_form_controls.h"
#include "claims/document/read_optimisation.h"
#include "claims/framework/child_rows.h"
#include "claims/framework/typed_store.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/forms/control_tag.h"
#include "core/sharedtables/shared_tables.h"
#include "edits/edit_engine_services.h"
#include "platform/interaction/interaction.h"

namespace attachments::medical {

namespace fw = claims::framework;
using fw::ControlClass;
using fw::ControlEvent;
using fw::ControlSpec;
using fw::FormKey;

namespace {

constexpr const char* kReadOnlyText = "Institutional Medical Attachment cannot be modified.";
constexpr const char* kAbandonText = "Are you sure you wish to abandon these changes?";
// Has to equal the SharedSlot in MedicalAttachmentCycleKind, so that the form and its cycle mean
// the same header table.
constexpr std::uint8_t kMedAttachSlot = 10;

// Documents in another status open for viewing, and the first change starts the edit.
bool OpensInEditMode(std::string_view status) {
  return status == kStatusUnprocessed || status == kStatusErrors || status == kStatusFatal;
}

// The data controls in tab order.
std::vector<const ControlSpec*> TabOrder(const fw::ControlTable& table) {
  // The pointers lead into the table, so the list must not outlive it. Controls with a negative
  // tab order are left out, and equal ones keep their table order: 3, 1, 3 gives 1, then the two
  // 3s as listed.
  std::vector<const ControlSpec*> order;
  for (const ControlSpec& c : table.controls())
    if (c.tabOrder >= 0 && fw::IsDataClass(c.cls)) order.push_back(&c);
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
  return order;
}

// The search is limited to position 0, so it tests for a prefix: a linked field that starts with
// ML_ belongs to the line table.
bool IsGridControl(const ControlSpec& c) { return c.linkedField.rfind("ML_", 0) == 0; }

}  // namespace

MedicalAttachmentForm::MedicalAttachmentForm(core::Core& core, platform::UserInteraction& ui, fw::FormView& view,
                                             fw::HeaderPanel& panel)
    : DocumentHostForm(core, ui, view, panel, MedicalAttachmentControls()), ctx_(view, guards_, gate_) {
  // Asked anew at each InitializeForm; it can be replaced to supply another header table.
  headerTable = [](const fw::ClaimSession&) { return core::SharedTable(kMedAttachSlot); };
  panel_.onScatter = [this] {
    // The panel may scatter before the first InitializeForm has made the grids.
    if (grids_) grids_->Scatter();
  };
  panel_.onEditStatusChange = [this](bool editing) { cbmMedAttUB92EditStatusChange(editing); };
  lines_.DataBaseName = core::kMainDataBaseName;
  // Only named here; InitializeForm opens the table and ReleaseRunTables closes it.
  lines_.SetFileAlias("Bcmedatl");
  FormCreate();
}

MedicalAttachmentForm::~MedicalAttachmentForm() {
  DetachOnDestroy();
  FormDestroy();
}

// Sets up what stays the same over all sessions: hidden controls, button handlers and the keyboard
// table. What depends on the document waits for InitializeForm.
void MedicalAttachmentForm::FormCreate() {
  firstActivation_ = newSession_ = true;
  closing_ = forceClose_ = false;
  for (const GroupCopy& copy : kGroupCopies)
    for (const char* hidden : {"ProvRecSeq", "PayerLOB"}) view_.setVisible(std::string(copy.prefix) + hidden, false);
  view_.setVisible("TotalLabTestLines", false);
  view_.setVisible("TotalMedDocLines", false);
  view_.setVisible("BtnSaveWithErrors", false);
  view_.setVisible("BtnErrorList", false);
  view_.showPage(kMedicalHistoryTab);
  view_.showPage(kTherapyGeneralPage);
  ctx_.handlers.Attach("BtnSave", ControlEvent::Click, [this](std::string_view) { BtnSaveClick(false); });
  ctx_.handlers.Attach("BtnSaveWithErrors", ControlEvent::Click, [this](std::string_view) { BtnSaveClick(true); });
  ctx_.handlers.Attach("BtnErrorList", ControlEvent::Click, [this](std::string_view) {
    if (hooks_.showErrorList) hooks_.showErrorList();
  });
  ctx_.handlers.Attach("BtnClose", ControlEvent::Click, [this](std::string_view) { Close(); });
  // The buttons of all copies show the same header row, because the copies share its fields.
  for (const GroupCopy& copy : kGroupCopies)
    ctx_.handlers.Attach("Btn" + std::string(copy.prefix) + "Audit", ControlEvent::Click, [this](std::string_view) {
      ShowAuditOf(header_, HeaderText("M_USERID"), "M_ADDDT", "M_CHGDT");
    });
  struct Button {
    const char* name;
    bool lab;
    GridStep step;
  };
  // The medical document lines run sideways, so Left and Right are the same grid steps as Up and
  // Down for the lab tests.
  for (const Button& b : {Button{"BtnLabTestLinesUp", true, GridStep::Up},
                          Button{"BtnLabTestLinesPageUp", true, GridStep::PageUp},
                          Button{"BtnLabTestLinesPageDown", true, GridStep::PageDown},
                          Button{"BtnLabTestLinesDown", true, GridStep::Down},
                          Button{"BtnMedDocLinesLeft", false, GridStep::Up},
                          Button{"BtnMedDocLinesPageLeft", false, GridStep::PageUp},
                          Button{"BtnMedDocLinesPageRight", false, GridStep::PageDown},
                          Button{"BtnMedDocLinesRight", false, GridStep::Down}})
    ctx_.handlers.Attach(b.name, ControlEvent::Click, [this, b](std::string_view) {
      // The grids do not exist before the first InitializeForm.
      if (!grids_) return;
      if (b.lab) grids_->BtnLabTestLinesClick(b.step);
      else grids_->BtnMedDocLinesClick(b.step);
    });
  BuildShortcuts();
}

void MedicalAttachmentForm::FormDestroy() {
  StopFlashing();
  edits::ClearEditValidationList(state_.errors);
}

// Builds the calls through which the document reaches the database and the user. Each creation
// step asks Fails first, and a yes returns that step's failure value without doing the step, so
// the error paths can be run on purpose.
MedDocumentServices MedicalAttachmentForm::DocumentServices() {
  MedDocumentServices s;
  s.nextNumber = [this] {
    // InitializeForm takes over only numbers above 0, so -1 never becomes the session's claim
    // number.
    if (Fails(MedCreateStep::Number)) return -1;
    return core::GetNextIDLogged(core_, header_->EngineHandle(), core_.folders.DataDir, kMedicalAttachmentCounter,
                                 "InitializeForm");
  };
  s.endHeaderAppend = [this](dbaccess::TCBTable& t) {
    if (Fails(MedCreateStep::HeaderAppend)) {
      // The pending row is dropped here, so that nothing of it is written later.
      t.AbandonEdits();
      return false;
    }
    return t.AppendEndLocked();
  };
  s.appendLineRow = [this](dbaccess::TCBTable& t, const fw::ChildRowKeys& keys) -> std::int32_t {
    return Fails(MedCreateStep::LineAppend) ? 0 : fw::AppendClaimChildRow(t, keys);
  };
  s.lockRow = [this](DATA4 d, long recNo) {
    // One service locks both kinds of row; the data handle tells a header row from a line row.
    const bool header = header_ && d == header_->DataHandle();
    if (Fails(header ? MedCreateStep::HeaderLock : MedCreateStep::LineLock)) return static_cast<int>(e4lock);
    return d4lock(d, recNo);
  };
  s.reportDatabaseError = [this](std::string_view m) { ReportDatabaseError(std::string(m)); };
  s.showError = [this](std::string_view m) { ui_.message(std::string(m), platform::MessageKind::error); };
  s.enterEditMode = [this] { StartEdit(); };
  // Runs last, so it can replace each service set above.
  if (documentServices) documentServices(s);
  return s;
}

// True when the control has a field and belongs to the current type's copy or to no copy at all;
// saving relies on it to keep the other copies out of the header.
bool MedicalAttachmentForm::bound(std::string_view control) const {
  const ControlSpec* c = table_.find(control);
  return c && !c->fieldName.empty() && !unbound_.contains(control);
}

// Only the copy of the type's groups edits the header: the copies share
// its fields.
void MedicalAttachmentForm::BindGroups(AttachType type) {
  unbound_.clear();
  const int mine = GroupCopyOf(type);
  for (const ControlSpec& c : table_.controls()) {
    if (c.fieldName.empty() || !fw::IsDataClass(c.cls)) continue;
    // Stays -1 for a control outside the groups, which is bound for each type. If the type's copy
    // is 1, controls of copies 0 and 2 are unbound, and those with 1 or -1 stay bound.
    int copy = -1;
    for (int i = 0; i < 3; ++i) {
      const std::string stem(kGroupCopies[i].stem);
      // Only the direct parent counts, so a control nested deeper in a group would be taken as
      // shared.
      if (c.parent == stem + "Claim" || c.parent == stem + "Patient") copy = i;
    }
    const bool on = copy < 0 || copy == mine;
    if (!on) unbound_.insert(c.name);
    if (ports_.bindControl) ports_.bindControl(c.name, on);
  }
}

// The panel fills only bound controls, so the rest would still show the last session's text. Needs
// the set that BindGroups makes; the load scope keeps these changes from starting an edit.
void MedicalAttachmentForm::ClearUnboundControls() {
  fw::LoadScope loading(ctx_.load());
  for (const ControlSpec& c : table_.controls())
    if (fw::IsDataClass(c.cls) && (c.fieldName.empty() || unbound_.contains(c.name))) view_.setValue(c.name, "");
}

void MedicalAttachmentForm::SetDataControlsReadOnly(bool readOnly) {
  for (const ControlSpec& c : table_.controls())
    if (fw::IsDataClass(c.cls)) view_.setReadOnly(c.name, readOnly);
}

// Prepares the form for one session and returns false as soon as a step fails. The form object may
// serve many sessions, so whatever the last one left is reset here.
bool MedicalAttachmentForm::InitializeForm(fw::ClaimSession& session) {
  session_ = &session;
  edits::ClearEditValidationList(state_.errors);
  state_ = MedSessionState{};
  state_.existingDocument = session.ExistingClaim;
  state_.readOnly = session.ReadOnly;
  state_.errorListOut = session.RunList;
  state_.attachNumber = session.ExistingClaim ? session.ClaimNumber : 0;
  state_.attachType = nextType_;
  // Stays true until the last step, so each early return leaves it set for ShowMedicalAttachment
  // to read.
  state_.setupFailed = true;
  newSession_ = true;
  gate_ = fw::ClaimWriteGate{};
  gate_.Open(state_.readOnly, false);
  ctx_.readOnly = state_.readOnly;
  ctx_.newClaim = !state_.existingDocument;
  view_.setValue("lblErrorMessage", state_.readOnly ? kReadOnlyText : "");

  header_ = headerTable ? headerTable(session) : nullptr;
  if (!header_ || !header_->IsOpen()) return false;
  // Selects the order by attachment number, on which the Seek in LoadMedicalAttachment depends.
  TakeHeaderOnTag(*header_, "M_MEDNUM", state_.existingDocument);
  panel_.Bind(header_);
  // The line table may still be open from the session before.
  if (!lines_.IsOpen()) lines_.Open();
  dbaccess::TCBTable* const tables[] = {&lines_};
  claims::document::OptimiseClaimTables(core_, *header_, tables);
  optimised_ = true;
  editEngineOpen_ = edits::OpenEditEngine("");

  // Made once and kept for later sessions. The document is given the header pointer of the first
  // one, so headerTable has to keep answering with the same table.
  if (!document_) {
    document_ = std::make_unique<MedicalAttachmentDocument>(core_, MedDocumentTables{header_, &lines_},
                                                            DocumentServices());
    EsrdGridHooks h;
    // Without a fieldExit hook the grid stores its own value. grids_ is read when the exit
    // happens, by which time it has been assigned.
    h.commonExit = [this](const std::string& control) {
      if (hooks_.fieldExit) hooks_.fieldExit(control);
      else grids_->StoreGridValue(control, true);
    };
    h.confirm = [this](std::string_view text) {
      return ui_.confirm(text, platform::MessageKind::confirmation, platform::kOkCancel, platform::Button::ok) ==
             platform::ModalResult::ok;
    };
    h.enterEditMode = [this] { StartEdit(); };
    h.box = [this](const ControlSpec& c) { return ports_.box ? ports_.box(c) : fw::GridPlaceBox(c); };
    h.readOnly = [this] { return state_.readOnly; };
    grids_ = std::make_unique<EsrdLineGrids>(view_, table_, guards_, *document_, std::move(h));
  }
  // Document and grids may be left from an earlier session and must not show its lines.
  document_->ClearLines();
  grids_->Reset();

  if (state_.existingDocument) {
    // The type decides the bound copy before anything is shown.
    if (!LoadMedicalAttachment(state_.attachNumber)) return false;
    BindGroups(state_.attachType);
    ClearUnboundControls();
    panel_.Activate();
    if (!state_.readOnly && OpensInEditMode(HeaderText("M_STATUS"))) StartEdit();
  } else {
    BindGroups(state_.attachType);
    ClearUnboundControls();
    const bool made = document_->CreateMedicalAttachment(state_.attachType);
    // Taken over even when the creation failed, so the session still names the document that was
    // begun.
    if (document_->Number() > 0) session.ClaimNumber = state_.attachNumber = document_->Number();
    if (!made) {
      // CodeBase keeps its last error code and refuses further work while it is negative; setting
      // it to 0 lets the next call run.
      code4errorCode(header_->EngineHandle(), 0);
      return false;
    }
    // Later steps return to this record before they touch the header, since the table's current
    // row can move.
    state_.headerRecNo = header_->RecNo();
    panel_.Activate();
    // A new document is in edit from the start, so Save is enabled and the close button reads
    // Cancel.
    panel_.StartEdit();
  }
  ShowTypePages();
  view_.setVisible("BtnSave", !state_.readOnly);
  // Called directly because the panel need not report anything when the status has not changed; a
  // document opened only for viewing would otherwise keep the buttons of the last session.
  cbmMedAttUB92EditStatusChange(panel_.Editing());
  state_.setupFailed = false;
  return true;
}

// Finds the header row, loads the lines and takes the type from the document in place of the one
// prepared for new attachments. The load scope keeps the controls' change events from counting as
// user edits.
bool MedicalAttachmentForm::LoadMedicalAttachment(long number) {
  fw::LoadScope loading(ctx_.load());
  if (!header_->Seek(std::to_string(number))) {

    ReportDatabaseError("Unable to locate Institutional Medical Attachment record [" + std::to_string(number) + "].");
    code4errorCode(header_->EngineHandle(), 0);
    return false;
  }
  state_.headerRecNo = header_->RecNo();
  if (!document_->LoadMedicalAttachment(static_cast<std::int32_t>(number))) return false;
  // Puts the header back on its own row, whatever loading the document did to the position.
  header_->Go(state_.headerRecNo);
  state_.attachType = document_->Type();
  return true;
}

void MedicalAttachmentForm::ShowTypePages() {
  const AttachType type = state_.attachType;
  // One control of the type's first page stands for all of them: they are switched together, so
  // the whole table is walked only when this one differs. After a read-only session, an editable
  // one finds true against false and switches each data control.
  const char* probe = IsTherapy(type) ? "RehabDiscipline" : type == AttachType::Ambulance ? "AmbPayerID" : "EsrdPayerID";
  if (view_.readOnly(probe) != state_.readOnly) SetDataControlsReadOnly(state_.readOnly);
  const auto& mine = PagesOf(type);
  for (const ControlSpec& c : table_.controls())
    if (c.cls == ControlClass::Page && c.parent == kPageControl)
      view_.setVisible(c.name, std::find(mine.begin(), mine.end(), c.name) != mine.end());
  // Marks the page changes as the form's own while the scope lasts.
  fw::PageSwitchScope changing(guards_.switchingPage);
  if (IsTherapy(type)) view_.showPage(kMedicalHistoryTab);
  view_.showPage(mine.front());
  caption_ = MedFormCaption(type);
  if (ports_.setCaption) ports_.setCaption(caption_);
}

void MedicalAttachmentForm::UnInitializeForm(fw::ClaimSession&, bool) { EndOpening(header_); }

// The panel lets go of the header before the tables are released. The shared header is not closed
// here, only the form's own line table; the next InitializeForm binds and opens them again.
void MedicalAttachmentForm::ReleaseRunTables() {
  panel_.Bind(nullptr);
  if (lines_.IsOpen()) lines_.Close();
}

fw::ClaimValidationOutcome MedicalAttachmentForm::ValidationOutcome() const {
  return {edits::EditValidationListHasFatal(state_.errors), edits::EditValidationListHasErrors(state_.errors)};
}

// Showing, activating, closing.
void MedicalAttachmentForm::SaveSilently(fw::ClaimSession& session) {
  // The result goes to both the form's state and the session, since the cycle sees only the
  // session.
  state_.saved = BtnSaveClick(false);
  session.Saved = state_.saved;
}

void MedicalAttachmentForm::FormShow() {
  forceClose_ = false;
  DocumentHostForm::FormShow();
  ClearDataColours();
}

void MedicalAttachmentForm::FormActivate() {
  firstActivation_ = false;
  // Runs once for each session, as InitializeForm sets the flag; coming back to the window later
  // leaves page and focus where the user had them.
  if (newSession_) {
    fw::LoadScope loading(ctx_.load());
    if (hooks_.clearErrorState) hooks_.clearErrorState();
    if (hooks_.rememberLookedUpValues) hooks_.rememberLookedUpValues();
    fw::PageSwitchScope changing(guards_.switchingPage);
    const AttachType type = state_.attachType;
    if (IsTherapy(type)) view_.showPage(kMedicalHistoryTab);
    view_.showPage(PagesOf(type).front());
    if (IsTherapy(type)) {
      view_.setFocus("RehabDiscipline");
    } else {
      view_.setFocus(type == AttachType::Ambulance ? "AmbPayerID" : "EsrdPayerID");
    }
    newSession_ = false;
  }
  if (state_.saveOnOpen) {
    // Cleared before the save, so a further activation does not save again.
    state_.saveOnOpen = false;
    if (BtnSaveClick(false) && state_.saved) {
      if (ports_.postClose) ports_.postClose();
      else Close();
    }
  }
}

// Returning false keeps the edit going with nothing changed; true means the pending header edits
// are already dropped.
bool MedicalAttachmentForm::cbmMedAttUB92CancelButtonClick() {
  // A forced close abandons the changes without asking.
  if (!forceClose_ && !ConfirmAbandon()) return false;
  ChangesAbandoned();
  return true;
}

bool MedicalAttachmentForm::ConfirmAbandon() {
  return ui_.confirm(kAbandonText, platform::MessageKind::confirmation, platform::kYesNo, platform::Button::yes) ==
         platform::ModalResult::yes;
}

void MedicalAttachmentForm::ChangesAbandoned() {
  if (header_ && header_->IsOpen()) header_->AbandonEdits();
  state_.cancelled = true;
  if (ports_.runErrorTimer) ports_.runErrorTimer(false);
}

void MedicalAttachmentForm::RequestClose() {
  // Taken from the session so that the cancel button's handler knows not to ask; FormShow resets
  // it.
  forceClose_ = session_ && session_->ForceClose;
  // The request is answered before the window goes, as a posted close.
  if (ports_.postClose) ports_.postClose();
  else Close();
}

// Edit status and the buttons.
void MedicalAttachmentForm::cbmMedAttUB92EditStatusChange(bool editing) {
  // The setting can enable Save outside an edit, but never for a read-only document.
  view_.setEnabled("BtnSave", (core_.settings.EnableSaveButtonAlways || editing) && !state_.readOnly);
  view_.setValue("BtnClose", editing ? "&Cancel" : "&Close");
  // Leaving the edit also drops the errors found so far. Without a header there has been no
  // session to clear.
  if (!editing && header_) {
    if (hooks_.clearErrorState) hooks_.clearErrorState();
    else edits::ClearEditValidationList(state_.errors);
  }
}

// Saves and, in a visible window, closes the form. Returns false for a read-only document, when
// the focused control will not let go, or when a save step fails; the edit then stays open.
bool MedicalAttachmentForm::BtnSaveClick(bool withErrors) {
  if (state_.readOnly) return false;
  // The focus moves to the button first, so the focused control's exit
  // runs; an exit that keeps the focus stops the save.
  if (visible_ && view_.activeControl() != "BtnSave" && (!view_.setFocus("BtnSave") || view_.activeControl() != "BtnSave"))
    return false;
  bool saved = false;
  // The hook runs first and can stop the save; DefaultSave does the writing in either case.
  if (hooks_.saveButtonClick) saved = hooks_.saveButtonClick(withErrors) && DefaultSave();
  else saved = DefaultSave();
  if (saved) {
    state_.saved = true;
    // The edit ends before the close, so that the form goes as saved and not as a cancelled edit.
    panel_.EndEdit();
    // A silent save or one made on opening leaves the closing to its caller.
    if (visible_ && !state_.saveOnOpen) {
      SaveStands();
      Close();
    }
  }
  return saved;
}

// The gather step over the bound controls as they stand.
bool MedicalAttachmentForm::DefaultSave() {
  // Stores the bound controls, updates the line counts, gathers the document and only then
  // flushes. The first step that fails ends the save before anything is flushed here.
  if (!header_ || !header_->IsOpen() || !gate_.Allows(fw::ClaimWrite::ClaimData)) return false;
  for (const ControlSpec& c : table_.controls())
    if (bound(c.name) && fw::IsDataClass(c.cls) && !StoreControl(c.name)) return false;
  // Each step may move the header's current row, so the remembered record is sought again before
  // the next one works on it.
  header_->Go(state_.headerRecNo);
  if (grids_) grids_->UpdateLineCounts();
  header_->Go(state_.headerRecNo);
  if (!document_->Gather(state_.errors)) return false;
  header_->Go(state_.headerRecNo);
  header_->FlushRecord();
  lines_.Flush();
  return true;
}

// Refuses while values are being loaded, so that filling the view is not written back. DefaultSave
// therefore also fails if it is called under a load scope.
bool MedicalAttachmentForm::StoreControl(std::string_view control) {
  return !ctx_.loading() && StoreControlValue(control);
}

bool MedicalAttachmentForm::StoreControlValue(std::string_view control) {
  if (!header_ || !header_->IsOpen() || !bound(control)) return false;
  const ControlSpec* c = table_.find(control);
  return gate_.Write(fw::ClaimWrite::ClaimData, [&] { return StoreInHeaderRow(*header_, state_.headerRecNo, *c); });
}

// Trimmed because character fields are padded with blanks, which would defeat the comparison with
// the status constants. Empty when no header is open.
std::string MedicalAttachmentForm::HeaderText(std::string_view field) const {
  if (!header_ || !header_->IsOpen()) return {};
  return std::string(common::TrimView(header_->FieldAsString(std::string(field))));
}

// Can be called on each keystroke: it does nothing for a read-only document or when the edit is
// already running.
void MedicalAttachmentForm::StartEdit() {
  if (!state_.readOnly && !panel_.Editing()) panel_.StartEdit();
}

// Control events: the grids own their edits' exits.
void MedicalAttachmentForm::ControlEvent(std::string_view control, fw::ControlEvent event) {
  // An attached handler takes the event completely; the rest is the default treatment of data
  // controls.
  const bool ran = ctx_.handlers.Run(control, event);
  const ControlSpec* c = table_.find(control);
  if (!c || !fw::IsDataClass(c->cls) || ran) return;
  if (event == ControlEvent::Enter) {
    if (hooks_.controlEnter) hooks_.controlEnter(control);
    return;
  }
  // Placed before the loading check, so grid exits reach the grids even while values are loaded.
  // Other grid events go on below.
  if (event == ControlEvent::Exit && grids_ && IsGridControl(*c)) {
    const std::string name(control);
    if (grids_->FieldOf(name).kind == EsrdLineKind::LabTest) grids_->EsrdLabTestOnExit(name);
    else grids_->EsrdMedDocOnExit(name);
    return;
  }
  if (ctx_.loading()) return;
  if (event == ControlEvent::Exit) {
    if (hooks_.fieldExit) hooks_.fieldExit(control);
    else if (bound(control)) StoreControl(control);
  }
  if (event != ControlEvent::Change) return;
  if (hooks_.controlChanged) hooks_.controlChanged(control);
  // A change in a read-only control, such as one set by the program, does not start an edit.
  if (!view_.readOnly(control)) StartEdit();
}

void MedicalAttachmentForm::MoveToNextControl(std::string_view from) {
  const std::string page = PageOf(from);
  MoveOnInTabOrder(from, true, [this, &page](const ControlSpec& c) { return PageOf(c.name) != page; });
}

// The page of PageControl1 a control lies on ("" for none).
std::string MedicalAttachmentForm::PageOf(std::string_view control) const {
  // Climbs the parents up to a page directly under the main page control. A control on a nested
  // narrative page therefore gives the outer page, not the inner one.
  for (const ControlSpec* c = table_.find(control); c; c = c->parent.empty() ? nullptr : table_.find(c->parent))
    if (c->cls == ControlClass::Page && c->parent == kPageControl) return c->name;
  return {};
}

bool MedicalAttachmentForm::InButtonPanelOrPages(std::string_view control) const {
  // The nearest button panel or page control above decides: true inside the button panel and for a
  // page control itself, false for a control lying on a page. With neither above it, only an empty
  // name counts.
  for (const ControlSpec* c = table_.find(control); c; c = c->parent.empty() ? nullptr : table_.find(c->parent))
    if (c->name == kButtonPanel || c->cls == ControlClass::PageControl) return c->name == kButtonPanel || c->name == control;
  return control.empty();
}

bool MedicalAttachmentForm::FocusFirstOfPage(std::string_view page) {
  for (const ControlSpec* c : TabOrder(table_)) {
    if (PageOf(c->name) != page || InButtonPanelOrPages(c->name)) continue;
    // A control may refuse the focus, and then the next in tab order is tried.
    if (view_.visible(c->name) && view_.enabled(c->name) && view_.setFocus(c->name)) return true;
  }
  return false;
}

// The previous or next visible page of a page control.
bool MedicalAttachmentForm::MovePage(std::string_view pages, bool forward, bool focusFirst) {
  const std::string page = AdjacentPage(pages, forward, [this, pages](const ControlSpec& c) {
    return c.cls == ControlClass::Page && c.parent == pages && view_.visible(c.name);
  });
  if (page.empty()) return false;
  // The changing and changed steps have to enclose showPage, as they would when the user picks the
  // tab.
  PageControl1Changing();
  view_.showPage(page);
  PageControl1Change();
  if (focusFirst) FocusFirstOfPage(page);
  return true;
}

// Flashing.
void MedicalAttachmentForm::ShowPopupFlash(bool on) {
  if (hooks_.lookupFlash) hooks_.lookupFlash(on);
}

void MedicalAttachmentForm::FlashErrorTimerTimer() {
  if (hooks_.flashErrors) hooks_.flashErrors();
}

void MedicalAttachmentForm::StopLookupFlash() {
  EndPopupFlash();
  if (ports_.runPopupTimer) ports_.runPopupTimer(false);
}

void MedicalAttachmentForm::StopErrorFlash() {
  if (hooks_.stopErrorFlash) hooks_.stopErrorFlash();
}

// The keyboard table.
void MedicalAttachmentForm::BuildShortcuts() {
  // A chord names the key, the shift keys it needs and those that bar it. Esc bars none, so it
  // stops the flashing with any of them held; Enter works only without Alt, Ctrl and Shift.
  keys_.add({.name = "Esc", .chords = {{fw::vkEscape, fw::ssNone, fw::ssNone}}, .condition = {},
             .action = [this] { StopFlashing(); }});
  keys_.add({.name = "Enter", .chords = {{fw::vkReturn, fw::ssNone, fw::ssAlt | fw::ssCtrl | fw::ssShift}},
             .condition =
                 [this] {
                   const ControlSpec* c = table_.find(view_.activeControl());
                   // In a memo Enter has to stay a line break.
                   return !(c && c->cls == ControlClass::Memo);
                 },
             .action = [this] { MoveToNextControl(view_.activeControl()); }});
  // The first pass makes the keys for the page before, the second those for the page after. Plain
  // paging also focuses the first control of the new page; with Shift the focus is left alone.
  for (const bool forward : {false, true}) {
    const int key = forward ? fw::vkNext : fw::vkPrior;
    keys_.add({.name = "PgUp/PgDn", .chords = {{key, fw::ssNone, fw::ssAlt | fw::ssCtrl | fw::ssShift}},
               .condition = {}, .action = [this, forward] { MovePage(kPageControl, forward, true); }});
    keys_.add({.name = "Shift+PgUp/PgDn", .chords = {{key, fw::ssShift, fw::ssAlt | fw::ssCtrl}}, .condition = {},
               .action = [this, forward] {
                 // On the narratives page Shift turns the inner pages, which plain paging does not
                 // reach.
                 if (view_.currentPage(kPageControl) == kTherapyNarrativesPage) MovePage(kNarrativePages, forward, false);
                 else MovePage(kPageControl, forward, false);
               }});
  }
  keys_.add({.name = "F2", .chords = {{fw::vkF2, fw::ssNone, fw::ssShift | fw::ssCtrl | fw::ssAlt}}, .condition = {},
             .action = [this] {
               const std::string c = view_.activeControl();
               const ControlSpec* spec = table_.find(c);
               if (!spec || !fw::IsDataClass(spec->cls) || !view_.visible(c)) return;
               // Without widgets a lookup kind opens its lookup directly.
               if (ports_.showOwnPopup) ports_.showOwnPopup(c);
               else if (core::forms::GetControlTagValue(spec->tag, core::forms::tsLookupKind) != 0 && hooks_.runLookup)
                 hooks_.runLookup(c);
             }});
  keys_.add(PopupFlashKey());
  keys_.add({.name = "Alt+F3", .chords = fw::FieldNameToClipboardChords(), .condition = {}, .action = [this] {
               const ControlSpec* c = table_.find(view_.activeControl());
               std::string text;
               if (c && !c->fieldName.empty()) text = "BCMEDAT->" + c->fieldName;
               else if (c && IsGridControl(*c)) text = "BCMEDATL->" + c->linkedField.substr(0, c->linkedField.find('('));
               // For a control with no field the text is empty, and that too goes to the
               // clipboard.
               if (ports_.setClipboardText) ports_.setClipboardText(text);
             }});
}

// Returns true when the key is used up and false when the view should still handle it. Error
// navigation and the grids come before the form's own key table.
bool MedicalAttachmentForm::FormShortCut(FormKey key) {
  const std::string control = view_.activeControl();
  if (key.key == fw::vkTab) {
    // Error navigation first, with no line wrap pending (the exits it runs
    // would perform one); otherwise the Tab moves on as usual.
    if (grids_) grids_->PendingLabTarget.clear(), grids_->PendingMedTarget.clear();
    if (hooks_.navigate && hooks_.navigate(key)) return true;
    // The grids note the Tab, and false then lets the focus move on, which runs the control's
    // exit.
    if (grids_) grids_->ShortcutKey(control, key);
    return false;
  }
  // Comes before KeyDown, so the grids see the key here even if KeyDown then uses it up.
  if (grids_) grids_->ShortcutKey(control, key);
  if (grids_ && grids_->KeyDown(control, key)) return true;
  // Arrow keys the grids did not want are swallowed, so they do not move the focus between
  // controls.
  if (key.key == fw::vkUp || key.key == fw::vkDown) return true;
  // Matches Alt alone; with a further shift key held the key goes on to the table, whose paging
  // chords Alt bars.
  if ((key.key == fw::vkPrior || key.key == fw::vkNext) && key.shift == fw::ssAlt) return true;
  return keys_.dispatch(key);
}

}  // namespace attachments::medical
