/*
 * Runs the entry form for one eligibility request, from opening its header and line tables to
 * saving and closing. InitializeForm resets the per-opening state, binds the shared header table
 * to the panel, publishes the lines table to the edit engine, then loads the existing rows or has
 * NewRequest append them. After that, ControlEvent and FormShortCut take the user's input: a
 * change starts the edit and may advance the focus, an exit stores the field. Writes to the header
 * row from controls pass through a write gate opened for each request. Optional hooks replace or
 * extend the built-in steps, and each is tested before it is called.
 */
#include "eligibility/entry/request_form.h"

#include <algorithm>

#include "claims/document/locate_or_append.h"
#include "claims/document/read_optimisation.h"
#include "claims/framework/typed_store.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_values.h"
#include "edits/document_handles.h"
#include "edits/edit_engine_services.h"
#include "eligibility/document/request_header_row.h"
#include "eligibility/document/request_lines.h"
#include "eligibility/entry/entry_controls.h"
#include "eligibility/entry/fills/request_fills.h"
#include "eligibility/entry/inquiry_lines.h"
#include "eligibility/entry/lookups/request_lookups.h"
#include "eligibility/entry/request_validation.h"
#include "platform/interaction/interaction.h"

namespace eligibility::entry {

namespace fw = claims::framework;
using fw::ControlClass;
using fw::ControlEvent;
using fw::ControlSpec;
using fw::FormKey;

namespace {

constexpr const char* kReadOnlyText = "Eligibility request cannot be modified.";

// The controls whose automatic advance posts a Tab, so that the line moves
// of the Tab key apply.
bool AdvancesByTab(std::string_view control) {
  // The length test comes first, so control[12] is always inside the name. EligDateThru3 has 13
  // characters, a matching 12-character prefix and the digit 3, so it qualifies; EligDateThru5 and
  // the bare EligDateThru do not.
  return control == "SpendDownTotalBilled" ||
         (control.size() == 13 && control.substr(0, 12) == "EligDateThru" && control[12] >= '1' && control[12] <= '4');
}

}  // namespace

RequestForm::RequestForm(const document::RequestKind& kind, core::Core& core, platform::UserInteraction& ui,
                         fw::FormView& view, fw::HeaderPanel& panel)
    : DocumentHostForm(core, ui, view, panel, EligReqEntryControls()), kind_(kind), ctx_(view, guards_, gate_) {
  // InitializeForm calls this for the header table and treats a null result as a failed opening.
  headerTable = [this](const fw::ClaimSession&) { return core::SharedTable(kind_.SharedSlot); };
  // The hook is looked up when the panel scatters, not here, so it may be installed after
  // construction.
  panel_.onScatter = [this] {
    if (hooks_.scatter) hooks_.scatter();
  };
  panel_.onEditStatusChange = [this](bool editing) { EditStatusChange(editing); };
  FormCreate();
  // The order matters: validation takes a reference to the inquiry lines and the lookups take one
  // to the fills, so each must exist before its user is built.
  inquiry_ = std::make_unique<InquiryLines>(*this);
  validation_ = std::make_unique<RequestValidation>(*this, *inquiry_);
  fills_ = std::make_unique<fills::RequestFills>(*this, lookups::ProgramRequestDialogs());
  lookups_ = std::make_unique<lookups::RequestLookups>(*this, *fills_);
}

RequestForm::~RequestForm() {
  // Both callbacks capture this, while the panel is only held by reference, so they are removed
  // before the form's members go away.
  panel_.onScatter = nullptr;
  panel_.onEditStatusChange = nullptr;
  // An opening an error ended: the rule functions must not keep its handle.
  if (published_) edits::WithdrawDocumentTable(kind_.LinesTable);
  if (editEngineOpen_) edits::CloseEditEngine();
  FormDestroy();
}

// Creation: what does not change between openings.
void RequestForm::FormCreate() {
  // Captions and masks depend only on the settings and the kind of request, so they are set once
  // and hold for later openings.
  const core::Settings& s = core_.settings;
  if (kind_.NonZipPostalCodes(s)) {
    for (std::string_view label : kZipLabels) view_.setValue(label, kNonZipCaption);
    for (std::string_view zip : kUnmaskedZips) view_.setEditMask(zip, "", 10);
  }
  view_.setVisible("DiagVS", false);
  view_.setVisible("InfoRcvrProvRec", false);
  view_.setVisible("BtnSaveWithErrors", false);
  view_.setVisible("BtnErrorList", false);
  view_.showPage(kPatientSubGeneralPage);
  AttachDocumentButtons(ctx_.handlers, [this] { return Save(); }, hooks_.saveWithErrors, hooks_.showErrorList,
                        state_.saved);
  ctx_.handlers.Attach("BtnAudit", ControlEvent::Click, [this](std::string_view) {
    ShowAuditOf(header_, HeaderText("E_CLERK"), "E_DTADD", "E_DTCHG");
  });
  BuildShortcuts();
}

void RequestForm::FormDestroy() {
  StopFlashing();
  edits::ClearEditValidationList(state_.errors);
}

// One opening.
bool RequestForm::InitializeForm(fw::ClaimSession& session) {
  // The same form object can serve several openings, so state, gate and flags are all put back
  // here before anything reads them. A new request keeps number 0 until NewRequest has drawn one.
  session_ = &session;
  state_ = OpeningState{};
  state_.existing = session.ExistingClaim;
  state_.readOnly = session.ReadOnly;
  state_.requestNumber = session.ExistingClaim ? session.ClaimNumber : 0;
  gate_ = fw::ClaimWriteGate{};
  gate_.Open(state_.readOnly, false);
  ctx_.readOnly = state_.readOnly;
  ctx_.newClaim = !state_.existing;
  // Lets the next FormActivate do its work once. Until that clears it, ControlEvent makes no
  // automatic advance.
  activatePending_ = true;
  closing_ = forceClose_ = false;
  view_.setValue("lblErrorMessage", state_.readOnly ? kReadOnlyText : "");

  header_ = headerTable ? headerTable(session) : nullptr;
  if (!header_ || !header_->IsOpen()) return false;
  // The cycle positioned the engine handle behind the table object's back.
  const std::int32_t at = d4recNo(header_->DataHandle());
  header_->SetTag("E_REQNUM");
  if (state_.existing && at > 0) header_->Go(at);
  panel_.Bind(header_);
  // The lines table may still be open from an earlier opening; ReleaseRunTables is what closes it.
  if (!lines_.IsOpen()) {
    lines_.DataBaseName = core::kMainDataBaseName;
    lines_.SetFileAlias(kind_.LinesTable);
    lines_.Open();
  }
  // published_ records that the edit engine's side holds this handle. ReleaseRunTables and the
  // destructor withdraw the table only while it is set.
  edits::PublishDocumentTable(kind_.LinesTable, lines_.DataHandle());
  published_ = true;
  dbaccess::TCBTable* const tables[] = {&lines_};
  claims::document::OptimiseClaimTables(core_, *header_, tables);
  optimised_ = true;
  editEngineOpen_ = edits::OpenEditEngine(std::string(kFormName));
  ClearDataControls();

  // An existing request has its line rows read into state_.lines before the panel shows it, and
  // goes straight into edit mode only if it is writable and its status asks for that.
  if (state_.existing) {
    state_.headerRecNo = header_->RecNo();
    if (!document::LoadRequestLineRows(lines_, state_.requestNumber, state_.lines,
                                       [this](const std::string& m) { ReportDatabaseError(m); }))
      return false;
    panel_.Activate();
    if (!state_.readOnly && document::OpensInEditMode(HeaderText("E_STATUS"))) panel_.StartEdit();
  } else if (!NewRequest(session)) {
    return false;
  }
  // Ensures the buffer has a row for each visible line, however few rows were loaded.
  document::GrowLineBuffer(state_.lines, kVisibleLineRows);
  state_.limit = document::LineLimitOf(kind_, core_.settings);
  // PatPCN serves as the probe for the whole form: if it is still read-only from an earlier
  // opening, the data controls are released. Otherwise the loop over the control table is spared.
  if (state_.readOnly) SetDataControlsReadOnly(true);
  else if (view_.readOnly("PatPCN")) SetDataControlsReadOnly(false);
  // The Inquiry page gives the focus to this control on its first visit; PageControl1Changing
  // replaces it with the one last used.
  state_.inquiryFocus = "DiagCode1";
  // The lines show from line 1 with line 1 as the current detail line.
  if (hooks_.applyLineLimit) hooks_.applyLineLimit();
  else state_.currentDetailLine = 0;
  view_.setVisible("BtnSave", !state_.readOnly);
  // Called directly so that the Save and Close buttons match the panel even when no edit status
  // change was raised during the opening.
  EditStatusChange(panel_.Editing());
  return true;
}

bool RequestForm::NewRequest(fw::ClaimSession& session) {
  const CODE4 engine = header_->EngineHandle();
  const int number = core::GetNextIDLogged(core_, engine, core_.folders.DataDir, kind_.Counter, "InitializeForm");
  // A negative number means the counter could not supply one. Nothing has been appended at this
  // point, so there is no row to take out.
  if (number < 0) {
    ReportDatabaseError("Unable to generate a unique Eligibility Request Number.");
    return false;
  }
  state_.requestNumber = number;
  const core::Settings& s = core_.settings;
  const document::ReportError report = [this](const std::string& m) { ReportDatabaseError(m); };
  // The row goes out keyed and filled: a failure after it (or a crash)
  // leaves a row the cycle can find by its number and take out again.
  const auto fill = [&] {
    header_->ReplaceString("E_LOCATION", std::string(document::kLocationList));
    header_->ReplaceString("E_STATUS", std::string(document::kStatusUnprocessed));
    header_->ReplaceString("E_CLERK", core_.SessionUserID);
    header_->ReplaceDate("E_DTADD", dbaccess::DateFromYYYYMMDD(document::TodayText()));
    header_->ReplaceString("E_REQTYPE", std::string(document::kRequestTypeRequest));
    header_->ReplaceString("E_TRNTYPE", "");
    if (kind_.SourceToPayer(s)) header_->ReplaceString("E_ISIDCD", std::string(document::kSourcePayer));
    if (kind_.ReceiverToProvider(s)) header_->ReplaceString("E_IRIDCD", std::string(document::kReceiverProvider));
  };
  if (!document::AppendRequestHeader(*header_, number, fill, Fails(NewRowStep::HeaderAppend), report)) return false;
  // Set as soon as the header row exists, before the lock and the line row can fail, so the
  // session already holds the number of the row left behind.
  session.ClaimNumber = number;
  const std::int32_t recNo = document::LockAppendedHeader(*header_, false, Fails(NewRowStep::HeaderLock), report);
  // Record number 0 means that the lock was not obtained; a real row number is kept for later
  // repositioning.
  if (recNo == 0) return false;
  state_.headerRecNo = recNo;
  // Must precede the request below, which stores the address of state_.lines[0].recNo.
  // InitializeForm grows the buffer only after this method returns.
  document::GrowLineBuffer(state_.lines, kVisibleLineRows);
  claims::document::LocateOrAppendRequest line;
  line.table = &lines_;
  line.recNo = &state_.lines[0].recNo;
  line.append = true;
  line.keys = [this, number](DATA4 d) {
    if (Fails(NewRowStep::LineAppend)) return false;
    return f4assignLong(d4field(d, "EL_REQNUM"), number) == 0 && f4assignLong(d4field(d, "EL_LINE"), 1) == 0;
  };
  line.words = {"Unable to append Eligibility Request Lines table record.",
                "Eligibility Request Lines lock failed (append) ... rc = "};
  line.report = [this](std::string_view m) { ReportDatabaseError(std::string(m)); };
  // For a simulated failure the engine's lock code is returned in place of a call to d4lock, so
  // the error path runs without a competing lock.
  line.lock = [this](DATA4 d, long rec) { return Fails(NewRowStep::LineLock) ? e4lock : d4lock(d, rec); };
  if (!claims::document::LocateOrAppendChildRow(line)) return false;
  lines_.FlushRecord();
  // Puts the header back on the new row before the panel shows it and editing begins.
  header_->Go(recNo);
  panel_.Activate();
  panel_.StartEdit();
  return true;
}

void RequestForm::UnInitializeForm(fw::ClaimSession&, bool) { EndOpening(header_); }

void RequestForm::ReleaseRunTables() {
  // The panel lets go of the header first, and the lines table is withdrawn before it is closed,
  // so the published handle never outlives the open table.
  panel_.Bind(nullptr);
  if (published_) edits::WithdrawDocumentTable(kind_.LinesTable);
  published_ = false;
  if (lines_.IsOpen()) lines_.Close();
}

fw::ClaimValidationOutcome RequestForm::ValidationOutcome() const {
  return {edits::EditValidationListHasFatal(state_.errors), edits::EditValidationListHasErrors(state_.errors)};
}

// The master shows the header row in its controls; the line controls are
// cleared here.
void RequestForm::ClearDataControls() {
  // While this scope lasts the form counts as loading, so ControlEvent does not take the clearing
  // for a user's change and start an edit.
  fw::LoadScope loading(ctx_.load());
  // Controls with a field name are left alone, because the panel fills those from the header row.
  for (const ControlSpec& c : table_.controls())
    if (fw::IsDataClass(c.cls) && c.fieldName.empty()) view_.setValue(c.name, "");
}

void RequestForm::SetDataControlsReadOnly(bool readOnly) {
  for (const ControlSpec& c : table_.controls())
    if (fw::IsDataClass(c.cls)) view_.setReadOnly(c.name, readOnly);
}

// Showing, activating, closing.
void RequestForm::BeforeShow(fw::ClaimSession& session) { state_.saveAndClose = session.ValidateOnOpen; }

// The result goes to both the opening state and the session, so a failed save here also resets an
// earlier success.
void RequestForm::SaveSilently(fw::ClaimSession& session) {
  state_.saved = Save();
  session.Saved = state_.saved;
}

void RequestForm::FormActivate() {
  // Activation can recur, for example after another window had the focus; only the first one of an
  // opening resets the page, focus and error list.
  if (!activatePending_) return;
  {
    fw::LoadScope loading(ctx_.load());
    edits::ClearEditValidationList(state_.errors);
    view_.setVisible("BtnSaveWithErrors", false);
    view_.setVisible("BtnErrorList", false);
    if (hooks_.rememberFillValues) hooks_.rememberFillValues();
    view_.showPage(kPatientSubGeneralPage);
    view_.setFocus("PatPCN");
  }
  // Cleared after the resets, so that any change events they cause do not advance the focus.
  activatePending_ = false;
  if (state_.saveAndClose) {
    // Cleared before the save, so a failed one is not repeated at a later activation and the form
    // stays open.
    state_.saveAndClose = false;
    if (Save()) {
      if (ports_.postClose) ports_.postClose();
      else Close();
    }
  }
}

void RequestForm::ClosingUnchanged() {
  // Even with no edits the line rows are renumbered on closing, but only when the gate permits
  // claim data to be written.
  if (!gate_.Allows(fw::ClaimWrite::ClaimData)) return;
  if (hooks_.renumberLines) hooks_.renumberLines();
  else if (lines_.IsOpen()) document::NumberRequestLineRows(lines_, state_.lines);
}

bool RequestForm::ConfirmAbandon() { return hooks_.cancel ? hooks_.cancel() : panel_.CancelButtonClick(); }

// The save: the save unit's routine, or the header and line numbers as
// they stand.
bool RequestForm::Save() {
  // A failed save leaves state_.saved as it was. On success edit mode is ended here too, since a
  // save hook need not have done so.
  if (state_.readOnly) return false;
  const bool saved = hooks_.save ? hooks_.save() : DefaultSave();
  if (saved) {
    state_.saved = true;
    panel_.EndEdit();
  }
  return saved;
}

bool RequestForm::DefaultSave() {
  if (!header_ || !header_->IsOpen() || !gate_.Allows(fw::ClaimWrite::ClaimData)) return false;
  // The gather hook runs before the controls are stored. The first control that cannot be stored
  // ends the save before line numbers, service period and status are written.
  if (hooks_.gather) hooks_.gather();
  for (const ControlSpec& c : table_.controls())
    if (!c.fieldName.empty() && fw::IsDataClass(c.cls) && !StoreControl(c.name)) return false;
  // Storing may have moved the table, and the Replace calls below act on the current row, so the
  // request's own row is selected again.
  header_->Go(state_.headerRecNo);
  if (!document::NumberRequestLineRows(lines_, state_.lines)) return false;
  const document::ServicePeriod period = document::ComputeServicePeriod(state_.lines, header_->FieldAsStringRaw("E_DTADD"));
  header_->ReplaceDate("E_SERVFROM", dbaccess::DateFromYYYYMMDD(period.from));
  header_->ReplaceDate("E_SERVTHRU", dbaccess::DateFromYYYYMMDD(period.thru));
  // Derived while the error list is still filled: EditStatusChange(false) empties it, so EndEdit
  // has to come after this.
  header_->ReplaceString("E_STATUS", std::string(document::StatusAtSave(state_.errors)));
  header_->ReplaceString("E_LOCATION", std::string(document::kLocationList));
  header_->ReplaceString("E_CLERK", core_.SessionUserID);
  // The change date depends on how the opening began, so saving a newly created request does not
  // set it, even a second time.
  if (state_.existing) header_->ReplaceDate("E_DTCHG", dbaccess::DateFromYYYYMMDD(document::TodayText()));
  header_->FlushRecord();
  lines_.Flush();
  panel_.EndEdit();
  return true;
}

bool RequestForm::StoreControl(std::string_view control) {
  // False covers loading, a closed header and a control without a field as well as a failed write.
  // DefaultSave stops on false, so it tests for a field name before calling.
  if (ctx_.loading() || !header_ || !header_->IsOpen()) return false;
  const ControlSpec* c = table_.find(control);
  if (!c || c->fieldName.empty()) return false;
  // The store runs inside the gate, which decides whether claim data may be written at all, and
  // targets the remembered header row rather than the current one.
  return gate_.Write(fw::ClaimWrite::ClaimData, [&] { return StoreInHeaderRow(*header_, state_.headerRecNo, *c); });
}

std::string RequestForm::HeaderText(std::string_view field) const {
  if (!header_ || !header_->IsOpen()) return {};
  return document::Trimmed(header_->FieldAsString(std::string(field)));
}

// Edit status.
void RequestForm::EditStatusChange(bool editing) {
  const bool appending = false;
  // The setting can enable Save outside an edit, but read-only overrides both the setting and the
  // edit status.
  view_.setEnabled("BtnSave",
                   (core_.settings.EnableSaveButtonAlways || editing || appending) && !state_.readOnly);
  view_.setValue("BtnClose", editing ? "&Cancel" : "&Close");
  // Leaving the edit also discards its validation results, so the error timer stops and the
  // buttons that refer to the list disappear.
  if (!editing) {
    if (ports_.runErrorTimer) ports_.runErrorTimer(false);
    edits::ClearEditValidationList(state_.errors);
    view_.setVisible("BtnSaveWithErrors", false);
    view_.setVisible("BtnErrorList", false);
  }
}

// The edit hooks of every bound control.
void RequestForm::ControlEvent(std::string_view control, fw::ControlEvent event) {
  // Attached handlers run first, for buttons as well and even during loading. A handler that ran
  // takes the place of the default Exit and Change steps below, but not of the Enter hook.
  const bool ran = ctx_.handlers.Run(control, event);
  const ControlSpec* c = table_.find(control);
  if (!c || !fw::IsDataClass(c->cls) || ctx_.loading()) return;
  if (event == fw::ControlEvent::Enter && hooks_.controlEnter) hooks_.controlEnter(control);
  if (event == ControlEvent::Exit && !ran) {
    // With a fieldExit hook installed, storing is left to it; otherwise the value goes to the
    // header row as soon as the control is left.
    if (hooks_.fieldExit) hooks_.fieldExit(control);
    else if (!c->fieldName.empty()) StoreControl(control);
  }
  if (event != ControlEvent::Change || ran) return;
  if (hooks_.controlChanged) hooks_.controlChanged(control);
  // The first change by the user puts the form in edit mode. This precedes the advance checks, so
  // it also happens for controls that do not advance.
  if (!view_.readOnly(control) && !state_.readOnly && !panel_.Editing()) panel_.StartEdit();
  if (activatePending_ || closing_ || guards_.switchingPage || !IsEditClass(c->cls)) return;
  if (!ports_.shouldAutoTab || !ports_.shouldAutoTab(control)) return;
  // A posted Tab comes back as a key, so FormShortCut can offer it to the navigate hook.
  // MoveToNextControl would bypass that.
  if (AdvancesByTab(control)) view_.postKey({fw::vkTab, fw::ssNone});
  else MoveToNextControl(control);
}

// A button of the button panel, or the page control itself.
bool RequestForm::InButtonPanelOrPages(std::string_view control) const {
  // No active control counts as inside the panel, so callers never remember or focus an empty
  // name.
  if (control.empty() || control == kPageControl) return true;
  // Climbs from the control through its parents, so a button nested at any depth in the panel is
  // found; a control with no parent ends the walk.
  for (const ControlSpec* c = table_.find(control); c; c = c->parent.empty() ? nullptr : table_.find(c->parent))
    if (c->name == kButtonPanel) return true;
  return false;
}

bool RequestForm::MovePage(bool forward) {
  const std::string page = AdjacentPage(kPageControl, forward, [](const ControlSpec& c) {
    return c.cls == ControlClass::Page && c.parent == kPageControl;
  });
  // The two page events are called by hand around showPage: the first must still see the old page,
  // the second the new one.
  PageControl1Changing();
  view_.showPage(page);
  PageControl1Change();
  // The first control of the page that takes the focus.
  std::vector<const ControlSpec*> order;
  for (const ControlSpec& c : table_.controls())
    if (c.tabOrder >= 0 && fw::IsDataClass(c.cls)) order.push_back(&c);
  // The stable sort keeps controls with equal tab order in the order of the control table.
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
  // If the remembered Inquiry control refuses the focus, the search in tab order below takes over.
  if (page == kInquiryPage && view_.setFocus(state_.inquiryFocus)) return true;
  for (const ControlSpec* c : order) {
    // Finds the nearest enclosing page, so controls inside nested groups still count for their
    // page, while those outside any page are skipped.
    const ControlSpec* p = c;
    while (p && p->cls != ControlClass::Page) p = p->parent.empty() ? nullptr : table_.find(p->parent);
    if (!p || p->name != page || InButtonPanelOrPages(c->name)) continue;
    if (view_.visible(c->name) && view_.enabled(c->name) && view_.setFocus(c->name)) break;
  }
  return true;
}

void RequestForm::PageControl1Changing() {
  // Holds back automatic advances until PageControl1Change clears it, so the two calls must come
  // in pairs.
  guards_.switchingPage = true;
  if (view_.currentPage(kPageControl) == kInquiryPage) {
    const std::string focused = view_.activeControl();
    if (!focused.empty() && !InButtonPanelOrPages(focused)) state_.inquiryFocus = focused;
  }
}

void RequestForm::PageControl1Change() {
  if (view_.currentPage(kPageControl) == kInquiryPage) view_.setFocus(state_.inquiryFocus);
  // Cleared only after the focus has moved, so changes raised by that move do not advance it
  // again.
  guards_.switchingPage = false;
}

// Popups and their flashing.
bool RequestForm::PopupAllowed(std::string_view control) const {
  return !state_.readOnly && !view_.readOnly(control);
}

void RequestForm::LookupListItemClick(std::string_view control, std::string_view caption) {
  if (!PopupAllowed(control)) return;
  std::string text = document::Trimmed(std::string(caption));
  // Keeps the code in front of the first blank: "30 Some text" stores 30. A caption without a
  // blank is used whole.
  text = text.substr(0, text.find(' '));
  view_.setFocus(control);
  view_.setValue(control, text);
  // Raised explicitly so that the chosen code starts the edit and reaches the change hooks as
  // typed text would.
  ControlEvent(control, ControlEvent::Change);
  EndPopupFlash();
  MoveToNextControl(control);
}

void RequestForm::FlashErrorTimerTimer() {
  if (hooks_.flashErrors) hooks_.flashErrors();
}

// The keyboard table.
void RequestForm::BuildShortcuts() {
  using fw::ShortcutChord;
  auto notReadOnly = [this] { return !state_.readOnly; };
  // A chord gives the key, the modifiers it needs and those it excludes, so F2 matches here only
  // without Shift, Ctrl or Alt.
  keys_.add({.name = "F2",
             .chords = {{fw::vkF2, fw::ssNone, fw::ssShift | fw::ssCtrl | fw::ssAlt}},
             .condition = {},
             .action =
                 [this] {
                   const std::string c = view_.activeControl();
                   if (PopupAllowed(c) && ports_.showOwnPopup) ports_.showOwnPopup(c);
                 }});
  keys_.add(PopupFlashKey());
  // Copies the reference of the active control's field. A linked field loses its row part, so
  // EL_LINE(2) becomes EL_LINE, and the EL_ prefix selects the lines table over the header. With
  // neither kind of field, empty text is sent.
  keys_.add({.name = "Alt+F3", .chords = fw::FieldNameToClipboardChords(), .condition = {}, .action = [this] {
               const ControlSpec* c = table_.find(view_.activeControl());
               std::string text;
               if (c && !c->fieldName.empty()) {
                 text = document::FieldReferenceText(kind_, false, c->fieldName);
               } else if (c && !c->linkedField.empty()) {
                 const std::string field = c->linkedField.substr(0, c->linkedField.find('('));
                 text = document::FieldReferenceText(kind_, field.rfind("EL_", 0) == 0, field);
               }
               if (ports_.setClipboardText) ports_.setClipboardText(text);
             }});
  keys_.add(CloseKey());
  // The key is captured by value because the actions run long after this loop has ended.
  for (int key : {fw::vkF4, fw::vkF5, fw::vkF7, fw::vkF8}) {
    keys_.add({.name = "line command", .chords = {{key, fw::ssNone, fw::ssAlt | fw::ssShift}}, .condition = notReadOnly,
               .action = [this, key] {
                 if (hooks_.lineCommand) hooks_.lineCommand({key, fw::ssNone});
               }});
    // Read-only: the line commands do nothing.
    keys_.add({.name = "line command (read-only)", .chords = {{key, fw::ssNone, fw::ssAlt | fw::ssShift}},
               .condition = {},
               .action = [] {}});
  }
  for (const bool forward : {false, true}) {
    const int key = forward ? fw::vkNext : fw::vkPrior;
    // Scrolls the inquiry lines by four rows, negative for PageUp. On other pages the action does
    // nothing.
    keys_.add({.name = "Alt+PageUp/PageDown", .chords = {{key, fw::ssAlt, fw::ssNone}}, .condition = {},
               .action = [this, forward] {
                 if (view_.currentPage(kPageControl) == kInquiryPage && hooks_.scrollLines)
                   hooks_.scrollLines(forward ? 4 : -4);
               }});
    keys_.add({.name = "PageUp/PageDown", .chords = {{key, fw::ssNone, fw::ssAlt | fw::ssCtrl}}, .condition = {},
               .action = [this, forward] { MovePage(forward); }});
  }
  // Not offered in a memo, where Enter belongs to the text. With no active control the condition
  // still holds.
  keys_.add({.name = "Enter", .chords = {{fw::vkReturn, fw::ssNone, fw::ssAlt | fw::ssCtrl | fw::ssShift}},
             .condition = [this] {
               const ControlSpec* c = table_.find(view_.activeControl());
               return !(c && c->cls == ControlClass::Memo);
             },
             .action =
                 [this] {
                   if (core_.settings.EnterKeySavesClaim) ControlEvent("BtnSave", ControlEvent::Click);
                   else MoveToNextControl(view_.activeControl());
                 }});
  keys_.add({.name = "Esc", .chords = {{fw::vkEscape, fw::ssNone, fw::ssNone}}, .condition = {},
             .action = [this] { StopFlashing(); }});
}

bool RequestForm::FormShortCut(FormKey key) {
  const bool move = key.key == fw::vkTab || key.key == fw::vkUp || key.key == fw::vkDown;
  // The navigate hook sees Tab, Up and Down first; if it declines, the key goes on to the table
  // built in BuildShortcuts.
  if (move && hooks_.navigate && hooks_.navigate(key)) return true;
  return keys_.dispatch(key);
}

void RequestForm::StartEdit() {
  // Does nothing when an edit is already running or the request is read-only, so callers need not
  // check first.
  if (!state_.readOnly && !panel_.Editing()) panel_.StartEdit();
}

}  // namespace eligibility::entry
