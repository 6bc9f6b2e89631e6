/*
 * Takes one new eligibility request from an appended row to a saved one. InitializeForm appends
 * and locks a numbered row and starts edit mode. From then on ControlEvent receives what the user
 * does, and leaving an edit stores it into the row and runs its field edits. Save runs the edits
 * over the whole row and writes the status and service dates unless errors refuse it. The row is
 * known by header_ and recNo_, and findings gather in errors_, which the presenter shows.
 * UnInitializeForm undoes what the start opened, and the form can then be used for another
 * request.
 */
#include "eligibility/quick/form/quick_form.h"

#include <algorithm>

#include "claims/document/read_optimisation.h"
#include "claims/framework/linked_field.h"
#include "claims/framework/typed_store.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/forms/control_tag.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_values.h"
#include "edits/edit_engine_services.h"
#include "edits/edit_runs.h"
#include "edits/reference_tables.h"
#include "eligibility/document/request_header_row.h"
#include "eligibility/preferences/elig_preferences.h"
#include "eligibility/quick/form/quick_controls.h"
#include "platform/interaction/interaction.h"

namespace eligibility::quick {

namespace fw = claims::framework;
using fw::ControlClass;
using fw::ControlEvent;
using fw::ControlSpec;
using fw::FormKey;

namespace {

constexpr const char* kValidating = "Performing eligibility request validation ...";
constexpr fw::Colour kWindowText = 0x80000008u;
constexpr fw::Colour kRed = 0x000000FFu;

// ControlEvent asks this when a field is left: going to one of these buttons must not pull the
// focus back.
bool IsButton(std::string_view c) {
  return c == "BtnSave" || c == "BtnClose" || c == "BtnSaveWithErrors" || c == "BtnErrorList";
}

// A stored date as YYYYMMDD; "" for a blank one or one that cannot be read.
bool ReadableDate(const std::string& d) {
  // Length and digits are all that is tested, so 00000000 passes here and LocalChecks turns it
  // away itself.
  return d.size() == 8 && std::all_of(d.begin(), d.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

}  // namespace

LiteForm::LiteForm(const document::RequestKind& kind, core::Core& core, platform::UserInteraction& ui,
                   EligibilityParties& parties, fw::FormView& view, fw::HeaderPanel& panel)
    : DocumentHostForm(core, ui, view, panel, EligReqEntryLiteControls()), kind_(kind), ctx_(view, guards_, gate_) {
  // While this is set, ControlEvent runs no exit edits, so events raised during construction
  // validate nothing.
  creating_ = true;
  // StartRequest asks for the table anew for each request instead of keeping the first answer.
  headerTable = [this] { return core::SharedTable(kind_.SharedSlot); };
  panel_.onEditStatusChange = [this](bool editing) { EditStatusChange(editing); };
  presenter_ = std::make_unique<fw::ErrorPresenter>(view_, table_, refs_, errors_);
  presenter_->LoadSettings(core_);
  presenter_->SaveWith.OffersInfo = false;
  presenter_->FlashComboBoxes = true;
  presenter_->TimersChanged = [this] {
    if (ports_.runErrorTimer) ports_.runErrorTimer(presenter_->ErrorFlashRunning());
  };
  ctx_.errors = presenter_.get();
  for (const char* hidden : {"InfoSrcLOB", "InfoSrcPrimaryID", "InfoSrcOrgName", "InfoRcvrProvRec",
                             "InfoRcvrPrimaryID", "InfoRcvrPrimaryIDType", "EligServiceType", "EligFacilityType"})
    view_.setVisible(hidden, false);
  view_.setVisible("BtnSaveWithErrors", false);
  view_.setVisible("BtnErrorList", false);
  // Once the request is written and the form closes as saved, the edit stands.
  ctx_.handlers.Attach("BtnSave", ControlEvent::Click, [this](std::string_view) {
    // A refused save leaves the form open and in edit mode.
    if (!Save(false)) return;
    SaveStands();
    Close();
  });
  // The save is handed over as a callback, so the presenter decides whether it runs at all.
  ctx_.handlers.Attach("BtnSaveWithErrors", ControlEvent::Click, [this](std::string_view) {
    if (!presenter_->BtnSaveWithErrorsClick(ctx_.load(), [this] { return Save(true); })) return;
    SaveStands();
    Close();
  });
  ctx_.handlers.Attach("BtnErrorList", ControlEvent::Click, [this](std::string_view) { ShowErrorList(true); });
  ctx_.handlers.Attach("BtnClose", ControlEvent::Click, [this](std::string_view) { Close(); });
  // The flag covers one visit to the field: entering clears it, FieldChange sets it and
  // SubPatientRelExit reads it.
  ctx_.handlers.Attach("SubPatientRel", ControlEvent::Enter, [this](std::string_view) { relationshipChanged_ = false; });
  BuildShortcuts();
  // The choices call back into this form, and SetSelected reads choices_. The list is therefore
  // built after the pointer is assigned, not while the object is being constructed.
  choices_ = std::make_unique<QuickChoices>(kind_.Institutional, PreferencesOf(core_.settings, kind_.Institutional),
                                            parties, static_cast<QuickChoicesView&>(*this));
  choices_->SetCreating(true);
  choices_->BuildServiceTypeList();
  choices_->SetCreating(false);
  creating_ = false;
}

// The panel is held by reference and its callback captures this form, so the callback goes first.
// The edit engine is closed here just when UnInitializeForm has not already done it.
LiteForm::~LiteForm() {
  panel_.onEditStatusChange = nullptr;
  if (editEngineOpen_) edits::CloseEditEngine();
  StopFlashing();
  edits::ClearEditValidationList(errors_);
}

// ---- the choices' view

void LiteForm::ItemsChanged(ChoiceBox box) {
  if (ports_.itemsChanged) ports_.itemsChanged(box);
}
// An index outside the list, such as -1, shows an empty box. The text is set inside a LoadScope so
// that it does not count as typing; the port hears of the selection after the scope has ended.
void LiteForm::SetSelected(ChoiceBox box, int index) {
  const std::vector<std::string> texts = choices_->Texts(box);
  {
    fw::LoadScope loading(ctx_.load());
    view_.setValue(ChoiceBoxName(box), index >= 0 && index < static_cast<int>(texts.size())
                                     ? texts[static_cast<std::size_t>(index)]
                                     : std::string());
  }
  if (ports_.selectionChanged) ports_.selectionChanged(box, index);
}
void LiteForm::SetEnabled(ChoiceBox box, bool enabled) { view_.setEnabled(ChoiceBoxName(box), enabled); }
void LiteForm::FocusTo(ChoiceBox box) { view_.setFocus(ChoiceBoxName(box)); }
// The value is stored into the row at once, because a hidden edit gets no exit by the user that
// would store it later.
void LiteForm::SetHiddenEdit(HiddenEdit edit, const std::string& value) {
  {
    fw::LoadScope loading(ctx_.load());
    view_.setValue(HiddenEditName(edit), value);
  }
  StoreControl(HiddenEditName(edit));
}
std::string LiteForm::HiddenEditText(HiddenEdit edit) { return view_.value(HiddenEditName(edit)); }
// The value is remembered even while there is no row, and Gather writes the remembered party
// fields again at the save.
void LiteForm::WriteRowField(const char* field, const std::string& value) {
  kept_[field] = value;
  if (!header_ || !header_->IsOpen() || recNo_ <= 0) return;
  if (header_->RecNo() != recNo_) header_->Go(recNo_);
  header_->ReplaceString(field, value);
  header_->FlushRecord();
}

// ---- one request

bool LiteForm::InitializeForm(fw::ClaimSession& session) {
  session_ = &session;
  // A new gate replaces the old one, so nothing set on it for the previous request carries over to
  // this one.
  gate_ = fw::ClaimWriteGate{};
  gate_.Open(false, false);
  ctx_.newClaim = true;
  if (!StartRequest(session)) return false;
  return true;
}

// A failing step returns false without undoing the earlier ones. The flags optimised_ and
// editEngineOpen_ record how far it came, and UnInitializeForm goes by them.
bool LiteForm::StartRequest(fw::ClaimSession& session) {
  // 1. The flags.
  activatePending_ = true;
  // The form and the choices each hold a flag for the first activation. FormActivate clears both,
  // and until then exits run no focus-pulling edits.
  choices_->SetFirstActivationPending(true);
  saved_ = cancelled_ = closing_ = forceClose_ = false;
  validationShown_ = false;
  number_ = 0;
  recNo_ = 0;
  // Left in place, these values would be written by Gather into the new request's row.
  kept_.clear();
  serviceFrom_.clear();
  serviceThru_.clear();
  errorFocus_.clear();
  choices_->SetPreferences(PreferencesOf(core_.settings, kind_.Institutional));
  choices_->ResetFacilityKey();
  view_.setValue("lblErrorMessage", "");

  // 2. Binding, optimisation and the edit engine.
  header_ = headerTable ? headerTable() : nullptr;
  if (!header_ || !header_->IsOpen()) return false;
  // The tag is selected once for a given table; a further request on the same table keeps it.
  if (header_ != boundBefore_) {
    header_->SetTag("E_REQNUM");
    boundBefore_ = header_;
  }
  panel_.Bind(header_);
  claims::document::OptimiseClaimTables(core_, *header_, {});
  optimised_ = true;
  editEngineOpen_ = edits::OpenEditEngine(std::string(kLiteFormName));

  // 3. The number.
  const CODE4 engine = header_->EngineHandle();
  // A forced failure gives -1 and so takes the same path as a real one.
  const int number = Fails(StartStep::NextId)
                         ? -1
                         : core::GetNextIDLogged(core_, engine, core_.folders.DataDir, kind_.Counter, "InitializeForm");
  // No row has been appended yet, so there is nothing to remove.
  if (number < 0) {
    ReportDatabaseError("Unable to generate a unique Eligibility Request Number.");
    return false;
  }
  // 4. The row, appended with its number already in it: a crash right
  // after the append leaves a row the number finds.
  const document::ReportError report = [this](const std::string& m) { ReportDatabaseError(m); };
  if (!document::AppendRequestHeader(*header_, number, {}, Fails(StartStep::Append), report)) return false;
  // 5. Written out, unlocked and locked again by its record number.
  const std::int32_t recNo = document::LockAppendedHeader(*header_, true, Fails(StartStep::Lock), report);
  if (recNo == 0) return false;
  // Number and record are set only once the row is appended and locked. While recNo_ is 0,
  // StoreControl, WriteRowField and Save refuse to touch the table.
  number_ = number;
  recNo_ = recNo;
  session.ClaimNumber = number;
  // 6. The stored values.
  header_->Go(recNo);
  header_->ReplaceString("E_LOCATION", std::string(document::kLocationList));
  header_->ReplaceString("E_STATUS", std::string(document::kStatusUnprocessed));
  header_->ReplaceString("E_CLERK", core_.SessionUserID);
  // ServiceDates falls back on this date when the user enters neither eligibility date.
  header_->ReplaceDate("E_DTADD", dbaccess::DateFromYYYYMMDD(document::TodayText()));
  header_->ReplaceString("E_REQTYPE", std::string(document::kRequestTypeRequest));
  header_->ReplaceString("E_TRNTYPE", "");
  header_->ReplaceString("E_ISIDCD", std::string(document::kSourcePayer));
  header_->ReplaceString("E_IRIDCD", std::string(document::kReceiverProvider));
  header_->FlushRecord();
  {
    // Emptying the boxes and activating the panel happen as loading, so FieldChange ignores any
    // change event this raises.
    fw::LoadScope loading(ctx_.load());
    for (const ControlSpec& c : table_.controls())
      if (c.cls == ControlClass::ComboBox) view_.setValue(c.name, "");
    panel_.Activate();
  }
  panel_.StartEdit();
  // 7. The default service type, the patient fields, the facility list.
  if (choices_->defaultServiceType() >= 0) {
    // SetSelected just displays a choice, so the change routine is called by hand. It has to come
    // after recNo_ is set, or its writes would not reach the row.
    choices_->cbEligibilityTypeChange(choices_->defaultServiceType());
    SetSelected(ChoiceBox::ServiceType, choices_->defaultServiceType());
  }
  // The form may have been used before, and a relationship of "18" would have left these controls
  // grey and disabled.
  for (std::string_view p : kPatientControls) {
    view_.setEnabled(p, true);
    view_.setColour(p, fw::kClWindow);
  }
  choices_->BuildFacilityList();
  return true;
}

// Each closing step is tied to a flag or works without a row, so this also serves after a start
// that failed halfway.
void LiteForm::UnInitializeForm(fw::ClaimSession&, bool) {
  if (editEngineOpen_) edits::CloseEditEngine();
  editEngineOpen_ = false;
  panel_.Bind(nullptr);
  edits::FreeParsedEditExpressions();
  if (optimised_ && header_) code4optSuspend(header_->EngineHandle());
  optimised_ = false;
  // From here on the row can no longer be written, even though header_ still points to the table.
  recNo_ = 0;
  choices_->ClearPartyLists();
  session_ = nullptr;
}

void LiteForm::ReleaseRunTables() { panel_.Bind(nullptr); }

fw::ClaimValidationOutcome LiteForm::ValidationOutcome() const {
  return {edits::EditValidationListHasFatal(errors_), edits::EditValidationListHasErrors(errors_)};
}

// ---- showing and closing

void LiteForm::BeforeShow(fw::ClaimSession&) {
  // Disabled before the payer list is built, so that a SetEnabled call made by the choices during
  // the build is not overwritten.
  view_.setEnabled("cbProvider", false);
  choices_->BuildPayerList();
}

// Passing true accepts findings and skips the step that moves the focus to BtnSave.
void LiteForm::SaveSilently(fw::ClaimSession& session) { session.Saved = saved_ = Save(true); }

// Does its work on the first activation of a request; later ones, as when the user comes back from
// another window, leave focus and findings alone.
void LiteForm::FormActivate() {
  if (!activatePending_) return;
  activatePending_ = false;
  choices_->SetFirstActivationPending(false);
  creating_ = false;
  ResetValidationDisplay();
  // The focus goes to the first choice still open: payer, then provider if its box is enabled,
  // then service type. With all three made it goes to the from date. The facility type is not
  // considered.
  if (choices_->selected(ChoiceBox::Payer) < 0) view_.setFocus("cbPayer");
  else if (choices_->selected(ChoiceBox::Provider) < 0 && view_.enabled("cbProvider")) view_.setFocus("cbProvider");
  else if (choices_->selected(ChoiceBox::ServiceType) < 0) view_.setFocus("cbEligibilityType");
  else view_.setFocus("PatSubEligDateFrom1");
}

// Anything but an explicit yes keeps the entry.
bool LiteForm::ConfirmAbandon() {
  return ui_.confirm("Are you sure you wish to abandon these changes?", platform::MessageKind::confirmation,
                     platform::kYesNo, platform::Button::no) == platform::ModalResult::yes;
}

// The row goes when the entry ends; the panel's own cancel would ask again
// and give up the row's lock, so the close only leaves edit mode.
void LiteForm::ChangesAbandoned() {
  cancelled_ = true;
  presenter_->StopErrorFlash();
}

// ---- edit status and the error display

void LiteForm::EditStatusChange(bool editing) {
  view_.setEnabled("BtnSave", core_.settings.EnableSaveButtonAlways || editing);
  view_.setValue("BtnClose", editing ? "&Cancel" : "&Close");
  // Leaving edit mode empties errors_, so whatever needs the findings must read them before
  // panel_.EndEdit().
  if (!editing) {
    presenter_->StopErrorFlash();
    edits::ClearEditValidationList(errors_);
    presenter_->UpdateButtons();
  }
}

void LiteForm::ResetValidationDisplay() {
  validationShown_ = false;
  presenter_->EndValidationRun();
  edits::ClearEditValidationList(errors_);
  presenter_->UpdateButtons();
}

// The flag stops a second call while the list is open. A press of the button shows the list
// whatever the settings say; the call after a refused save depends on
// EnableClaimEditErrorAutoDisplay.
void LiteForm::ShowErrorList(bool pressed) {
  if (errorListRunning_) return;
  errorListRunning_ = true;
  int chosen = -1;
  if ((pressed || core_.settings.EnableClaimEditErrorAutoDisplay) && ports_.showEditErrorList)
    chosen = ports_.showEditErrorList(errors_);
  // With no list shown, or nothing chosen in it, chosen stays negative and the first entry is
  // used.
  if (!errors_.empty()) GoToEntry(chosen < 0 ? 0 : static_cast<std::size_t>(chosen));
  errorListRunning_ = false;
}

std::string LiteForm::GoToEntry(std::size_t index) {
  if (index >= errors_.size()) return {};
  // Copied because moving the focus can run exit edits, which change errors_. The message is
  // likewise set after the focus has moved, or those edits could replace it.
  const edits::TEditValidationRecord e = errors_[index];
  const std::string control(refs_.Name(e.Control));
  if (control.empty()) return {};
  view_.setVisible(control, true);
  view_.setFocus(control);
  errorFocus_ = control;
  presenter_->LastErrorControl = control;
  view_.setValue("lblErrorMessage", e.Messages);
  return control;
}

void LiteForm::LookupListItemClick(std::string_view control, std::string_view caption) {
  if (view_.readOnly(control)) return;
  std::string text = document::Trimmed(std::string(caption));
  // The code is the text before the first blank: "18 Self" becomes "18". Without a blank, find
  // gives npos and the whole text is kept.
  text = text.substr(0, text.find(' '));
  view_.setFocus(control);
  view_.setValue(control, text);
  // Raised by hand so that a pick from the list is treated like typed text.
  ControlEvent(control, ControlEvent::Change);
  EndPopupFlash();
  // The change may already have tabbed on, failed the edits and brought the focus back. Then
  // errorFocus_ names this control and the focus stays on it.
  if (errorFocus_ != control) MoveToNextControl(control);
}

// ---- field change and exit

bool LiteForm::StoreControl(std::string_view control) {
  // False means nothing was written, and ValidateField and SaveRoutine then skip the field edits
  // for that control.
  if (!header_ || !header_->IsOpen() || recNo_ <= 0) return false;
  const ControlSpec* c = table_.find(control);
  if (!c || c->fieldName.empty()) return false;
  // Only the header table is bound; any other prefix is a defect of the form.
  fw::LinkedBinding binding;
  fw::ResolveLinkedField(LitePrefixes(kind_), c->name, c->fieldName, {}, binding);
  return StoreInHeaderRow(*header_, recNo_, *c);
}

// Dates are compared as text, which works because YYYYMMDD sorts in date order. Blank or
// unreadable dates give no finding here. The count is passed to RunFieldEdits along with the
// message.
LiteForm::LocalFindings LiteForm::LocalChecks(std::string_view control, const std::string& date) const {
  LocalFindings f;
  if (!ReadableDate(date) || date == "00000000") return f;
  const core::Settings& s = core_.settings;
  const ControlSpec* c = table_.find(control);
  const bool futureAllowed = c && core::forms::ControlTagHas(c->tag, core::forms::tsFutureDateAllowed);
  auto add = [&f](const char* text) {
    f.messages = text;
    ++f.count;
  };
  if (!futureAllowed && !s.SkipDateVersusTodayCheck && date > document::TodayText()) add("Future Dates Not Allowed");
  // The value 17760704 is let through. A date of 18791231 in SubDOB gives one finding with the
  // subscriber's text. No date is both after today and before 1880, so one finding never
  // overwrites another.
  if (!s.SkipAncientDateCheck && date < "18800101" && date != "17760704") {
    if (control == "PatDOB") add("Patient Birth Date Prior To 1/1/1880 Not Allowed");
    else if (control == "SubDOB") add("Subscriber Birth Date Prior To 1/1/1880 Not Allowed");
    else add("Dates Prior To 1/1/1880 Not Allowed");
  }
  return f;
}

// A finding on EligServiceType is filed under cbEligibilityType at position 1,000,002, where the
// user can act on it, but keeps its own field name E_SVTYPE.
void LiteForm::Record(std::string_view control, const std::string& field, int result, bool fieldLevel,
                      const std::string& messages, const std::string& fatalList) {
  const std::string_view shown = ShownControlOf(control);
  edits::SetEditValidationEntry(errors_, refs_.Ref(shown), LiteScreenPosition(shown), field, result, fieldLevel, false,
                                messages, fatalList, 0, 0, 0);
}

// The control is stored first because the edits read the row, not the screen; with exit edits
// switched off it is still stored. A return of 0 can mean a clean field or one that was not
// checked.
int LiteForm::ValidateField(std::string_view control, bool focusBack) {
  const ControlSpec* c = table_.find(control);
  if (!c || c->fieldName.empty() || !StoreControl(control)) return 0;
  if (!core_.settings.PerformFieldExitEdits) return 0;
  const DATA4 h = header_->DataHandle();
  const FIELD4 handle = d4field(h, c->fieldName.c_str());
  const bool date = handle && f4type(handle) == 'D';
  const std::string stored = handle ? document::Trimmed(f4str(handle)) : std::string();
  if (core::forms::ControlTagHas(c->tag, core::forms::tsEditOnlyWhenFilled) && stored.empty()) return 0;
  const LocalFindings local = date ? LocalChecks(control, stored) : LocalFindings{};
  std::string messages = local.messages, fatal;
  const int result = edits::RunFieldEdits(h, h, kind_.HeaderTable, c->fieldName, local.count, messages, fatal);
  Record(control, c->fieldName, result, true, messages, fatal);
  presenter_->UpdateErrorListButton();
  // Results 2 and 3 bring the focus back once. On a second exit without a change errorFocus_ still
  // names the control, so the user may leave and the mark is cleared. Typing clears it as well,
  // and the next failing exit holds the focus again.
  if ((result == 2 || result == 3) && focusBack && errorFocus_ != control) {
    errorFocus_ = std::string(control);
    view_.setVisible(control, true);
    view_.setFocus(control);
    view_.setValue("lblErrorMessage", messages);
    if (core_.settings.BeepOnEditError) ui_.beep();
  } else {
    errorFocus_.clear();
    // For other results that do not hold the focus, the message already shown stays.
    if (result == 0) view_.setValue("lblErrorMessage", "");
    if (result == 4 && focusBack) MoveToNextControl(control);
  }
  presenter_->UpdateSaveWithErrorsButton();
  return result;
}

void LiteForm::SubPatientRelExit() {
  const bool self = document::Trimmed(view_.value("SubPatientRel")) == "18";
  // The patient fields are emptied just when the relationship was changed during this visit, while
  // enabling and colouring follow on every exit. Going from "18" to another code enables the
  // fields again but does not bring the old values back.
  if (self && relationshipChanged_) {
    fw::LoadScope loading(ctx_.load());
    for (std::string_view p : kPatientControls) {
      view_.setValue(p, "");
      // The controls are emptied without an exit, so the blanks have to be stored directly;
      // otherwise the row would keep the old patient.
      StoreControl(p);
    }
  }
  for (std::string_view p : kPatientControls) {
    view_.setEnabled(p, !self);
    view_.setColour(p, self ? fw::kClBtnFace : fw::kClWindow);
  }
  relationshipChanged_ = false;
}

void LiteForm::FieldChange(std::string_view control) {
  if (ctx_.loading()) return;
  if (control == "SubPatientRel") relationshipChanged_ = true;
  // Once the text has changed, a failing exit may hold the focus again.
  errorFocus_.clear();
  const ControlSpec* c = table_.find(control);
  // Result 0 with empty messages is filed for the field, as an earlier finding says nothing about
  // the new text.
  if (c && !c->fieldName.empty())
    edits::SetEditValidationEntry(errors_, refs_.Ref(control), LiteScreenPosition(control), c->fieldName, 0, false,
                                  false, "", "", 0, 0, 0);
  presenter_->UpdateErrorListButton();
  if (ports_.shouldAutoTab && ports_.shouldAutoTab(control)) MoveToNextControl(control);
}

// Attached handlers run first for all controls; what follows is for edit classes. The
// relationship's exit is worked through before its own validation, so the patient controls are
// already up to date.
void LiteForm::ControlEvent(std::string_view control, fw::ControlEvent event) {
  ctx_.handlers.Run(control, event);
  const ControlSpec* c = table_.find(control);
  if (!c || !IsEditClass(c->cls)) return;
  if (event == ControlEvent::Change) {
    FieldChange(control);
    return;
  }
  if (event != ControlEvent::Exit) return;
  if (control == "SubPatientRel") SubPatientRelExit();
  // On the way to a button the field is stored and checked but the focus is not brought back, or
  // the click would be lost.
  if (IsButton(view_.activeControl())) {
    ValidateField(control, false);
    return;
  }
  if (creating_ || closing_ || ctx_.loading() || activatePending_) return;
  ValidateField(control, true);
}

// ---- the save

std::pair<std::string, std::string> LiteForm::ServiceDates(const std::string& from, const std::string& thru,
                                                           const std::string& added) {
  // With from 20240105 and no thru date, both become 20240105. With neither, both become the date
  // the request was added.
  if (!from.empty() && !thru.empty()) return {from, thru};
  if (!from.empty()) return {from, from};
  if (!thru.empty()) return {thru, thru};
  return {added, added};
}

bool LiteForm::Save(bool withErrors) {
  if (!header_ || !header_->IsOpen() || recNo_ <= 0) return false;
  // The field being left is validated first; when it keeps the focus, stop.
  if (view_.activeControl() != "BtnSave" && !withErrors) {
    view_.setFocus("BtnSave");
    // Queued focus and exit events must run before the active control is read again.
    if (ports_.processMessages) ports_.processMessages();
    if (view_.activeControl() != "BtnSave") return false;
  }
  if (!SaveRoutine(withErrors)) return false;
  // The screen is written into the row once more, whatever happened to the row while the edits
  // ran.
  for (const ControlSpec& c : table_.controls())
    if (!c.fieldName.empty()) StoreControl(c.name);
  // Gather takes the status from errors_, and EndEdit can empty that list through
  // EditStatusChange, so the order matters.
  Gather();
  saved_ = true;
  panel_.EndEdit();
  return true;
}

// Checks the row in two passes, field edits and then record edits, and returns false when a
// finding refuses the save. The old findings are dropped first, so errors_ afterwards holds the
// result of this run.
bool LiteForm::SaveRoutine(bool withErrors) {
  validationShown_ = true;
  presenter_->BeginValidationRun();
  presenter_->StopErrorFlash();
  edits::ClearEditValidationList(errors_);
  view_.setValue("lblErrorMessage", kValidating);
  view_.setColour("lblErrorMessage", kWindowText);
  ui_.beginBusy();
  // The destructor ends the busy state on whichever return is taken.
  struct Busy {
    platform::UserInteraction& ui;
    ~Busy() { ui.endBusy(); }
  } busy{ui_};

  header_->Go(recNo_);
  const auto [from, thru] =
      ServiceDates(document::Trimmed(header_->FieldAsStringRaw("E_SBDTFR01")),
                   document::Trimmed(header_->FieldAsStringRaw("E_SBDTTH01")),
                   document::Trimmed(header_->FieldAsStringRaw("E_DTADD")));
  serviceFrom_ = from;
  serviceThru_ = thru;
  // The service dates are in the row before the edits run, so edits that read them see this
  // request's values. Gather writes the same pair again.
  header_->ReplaceDate("E_SERVFROM", dbaccess::DateFromYYYYMMDD(from));
  header_->ReplaceDate("E_SERVTHRU", dbaccess::DateFromYYYYMMDD(thru));
  header_->FlushRecord();

  // Tab order is not tested, so the hidden edits are checked as well. The pointers lead into the
  // static control table and stay valid.
  std::vector<const ControlSpec*> bound;
  for (const ControlSpec& c : table_.controls())
    if (!c.fieldName.empty() && IsEditClass(c.cls)) bound.push_back(&c);
  bool refusing = false;
  // A result of 2 or 3 with a blank message is recorded but does not refuse the save.
  auto note = [&refusing](int result, const std::string& messages) {
    if ((result == 2 || result == 3) && !document::Trimmed(messages).empty()) refusing = true;
  };
  edits::OpenEditReferenceTables();
  {
    // The inner block closes the reference tables before the error list is shown.
    struct CloseReference {
      ~CloseReference() { edits::CloseEditReferenceTables(true); }
    } closeReference;
    const DATA4 h = header_->DataHandle();
    for (const ControlSpec* c : bound) {
      if (!StoreControl(c->name)) continue;
      const FIELD4 handle = d4field(h, c->fieldName.c_str());
      const std::string stored = handle ? document::Trimmed(f4str(handle)) : std::string();
      if (core::forms::ControlTagHas(c->tag, core::forms::tsEditOnlyWhenFilled) && stored.empty()) continue;
      const LocalFindings local = handle && f4type(handle) == 'D' ? LocalChecks(c->name, stored) : LocalFindings{};
      std::string messages = local.messages, fatal;
      const int result = edits::RunFieldEdits(h, h, kind_.HeaderTable, c->fieldName, local.count, messages, fatal);
      Record(c->name, c->fieldName, result, true, messages, fatal);
      note(result, messages);
    }
    // A separate loop, so that record edits see the row with the controls already stored, not half
    // old and half new. It does not test the tag, so controls skipped above as blank take part
    // here.
    for (const ControlSpec* c : bound) {
      std::string messages, fatal;
      const int result = edits::RunRecordEdits(h, h, kind_.HeaderTable, c->fieldName, 0, messages, fatal, false);
      Record(c->name, c->fieldName, result, false, messages, fatal);
      note(result, messages);
    }
  }
  view_.setValue("lblErrorMessage", "");
  view_.setColour("lblErrorMessage", kRed);
  // A save with errors goes through, and the findings remain in errors_ for the status.
  const bool refused = refusing && !withErrors;
  if (refused) {
    if (core_.settings.BeepOnEditError) ui_.beep();
    // Sorted before the list is shown, because ShowErrorList uses the chosen number as an index
    // into errors_.
    edits::SortEditValidationList(errors_);
    ShowErrorList(false);
    presenter_->StartErrorFlash();
  }
  presenter_->UpdateButtons();
  if (refused) return false;
  presenter_->StopErrorFlash();
  return true;
}

void LiteForm::Gather() {
  header_->Go(recNo_);
  header_->ReplaceString("E_STATUS", std::string(document::StatusAtSave(errors_)));
  header_->ReplaceDate("E_SERVFROM", dbaccess::DateFromYYYYMMDD(serviceFrom_));
  header_->ReplaceDate("E_SERVTHRU", dbaccess::DateFromYYYYMMDD(serviceThru_));
  // These fields have no control in the table. Their values come from WriteRowField, and one that
  // was not written during this request is blanked.
  for (const char* field : {"E_ISIDQ01", "E_ISENTY", "E_IRORGNM", "E_IRLNAME", "E_IRFNAME", "E_IRMI", "E_IRENTY"}) {
    const auto it = kept_.find(field);
    header_->ReplaceString(field, it == kept_.end() ? std::string() : it->second);
  }
  header_->FlushRecord();
}

// ---- keys and the row navigation

ControlBox LiteForm::BoxOf(std::string_view control) const {
  // Without real geometry the grid place stands in: SubMemberID at row 0, column 1 with span 3
  // gives left 100, top 0, width 290. The parent's offset is not added, which does no harm because
  // RowNavigationTarget compares controls of one parent.
  if (ports_.geometry) return ports_.geometry(control);
  const ControlSpec* c = table_.find(control);
  if (!c) return {};
  return {c->place.column * 100, c->place.row * 30, c->place.columnSpan * 100 - 10};
}

// Walks the bound edits of the same container in tab order, backwards for up, and picks one in a
// neighbouring row. Down from SubFirstName at left 200 first meets SubPatientRel at left 100,
// which becomes the candidate. SubGender at left 400 lies to the right of the start and ends the
// search, so the answer is SubPatientRel. An empty result means there is nowhere to go.
std::string LiteForm::RowNavigationTarget(std::string_view from, bool down) const {
  const ControlSpec* f = table_.find(from);
  if (!f) return {};
  std::vector<const ControlSpec*> order;
  for (const ControlSpec& c : table_.controls())
    if (c.parent == f->parent && c.tabOrder >= 0 && IsEditClass(c.cls) && !c.fieldName.empty()) order.push_back(&c);
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
  if (!down) std::reverse(order.begin(), order.end());
  const auto at = std::find(order.begin(), order.end(), f);
  if (at == order.end()) return {};
  const ControlBox fb = BoxOf(from);
  auto beyond = [&](const ControlBox& b) { return down ? b.top > fb.top : b.top < fb.top; };
  auto focusable = [this](const ControlSpec* c) { return view_.visible(c->name) && view_.enabled(c->name); };
  const ControlSpec* candidate = nullptr;
  int target = 0;
  for (auto it = at + 1; it != order.end(); ++it) {
    const ControlSpec* c = *it;
    const ControlBox b = BoxOf(c->name);
    if (!beyond(b) || !focusable(c)) continue;
    if (!candidate) {
      candidate = c;
      target = b.top;
      continue;
    }
    if (b.top == target) {
      if (down) {
        if (b.left > fb.left) break;
        candidate = c;
        // A control whose width covers the left edge of the focused one is the best match, so the
        // search stops there.
        if (b.left <= fb.left && fb.left < b.left + b.width) break;
      } else {
        // Going up, the row is walked from right to left. From SubPatientRel the candidate moves
        // from SubNameSuffix through to SubLastName, whose left edge is the same.
        if (b.left == fb.left) {
          candidate = c;
          break;
        }
        if (b.left < fb.left) break;
        candidate = c;
      }
      continue;
    }
    // Another row: go on from a control between the focused row and this one.
    auto between = std::find_if(it + 1, order.end(), [&](const ControlSpec* d) {
      const int top = BoxOf(d->name).top;
      return down ? top > fb.top && top < b.top : top < fb.top && top > b.top;
    });
    if (between == order.end()) break;
    // The loop's own step then lands on between. It lies after the current control, so the walk
    // keeps moving forward and ends.
    it = between - 1;
  }
  return candidate ? candidate->name : std::string();
}

void LiteForm::BuildShortcuts() {
  keys_.add({.name = "F2",
             .chords = {{fw::vkF2, fw::ssNone, fw::ssShift | fw::ssCtrl | fw::ssAlt}},
             .condition = {},
             .action =
                 [this] {
                   const std::string c = view_.activeControl();
                   if (ports_.showLookupList) ports_.showLookupList(c);
                 }});
  keys_.add(PopupFlashKey());
  keys_.add({.name = "Alt+F3", .chords = fw::FieldNameToClipboardChords(), .condition = {}, .action = [this] {
               const ControlSpec* c = table_.find(view_.activeControl());
               // For a control without a field the text stays empty, and the empty text is still
               // handed to the clipboard.
               std::string text;
               if (c && !c->fieldName.empty() && IsEditClass(c->cls))
                 text = document::FieldReferenceText(kind_, false, c->fieldName);
               if (ports_.setClipboardText) ports_.setClipboardText(text);
             }});
  keys_.add(CloseKey());
}

// True means the key is used up; false leaves it to its ordinary effect.
bool LiteForm::FormShortCut(FormKey key) {
  const std::string active = view_.activeControl();
  const ControlSpec* c = table_.find(active);
  // Up and down are used up even when there is no target, so they have no other effect on this
  // form.
  if ((key.key == fw::vkUp || key.key == fw::vkDown) && key.shift == fw::ssNone) {
    if (c && IsEditClass(c->cls) && !c->fieldName.empty()) {
      const std::string to = RowNavigationTarget(active, key.key == fw::vkDown);
      if (!to.empty()) view_.setFocus(to);
    }
    return true;
  }
  if (key.key == fw::vkReturn && key.shift == fw::ssNone) {
    // Goes through the button's click event, so Enter saves and closes just as a press of the
    // button does.
    if (core_.settings.EnterKeySavesClaim) ControlEvent("BtnSave", ControlEvent::Click);
    else MoveToNextControl(active);
    return true;
  }
  if (key.key == fw::vkEscape && key.shift == fw::ssNone) {
    // Read before StopFlashing ends it. Escape is used up if something was flashing and otherwise
    // passes on.
    const bool running = popupFlashing_ || presenter_->ErrorFlashRunning();
    StopFlashing();
    return running;
  }
  if (key.key == fw::vkTab && !(key.shift & (fw::ssAlt | fw::ssCtrl))) {
    const bool forward = (key.shift & fw::ssShift) == 0;
    // Tab visits the findings just while they flash after a refused save and the setting asks for
    // it; otherwise it keeps its normal meaning.
    if (!core_.settings.TabToErrorControls || !presenter_->ErrorFlashRunning() || errors_.empty()) return false;
    const bool positioned = c && (IsEditClass(c->cls) || c->cls == ControlClass::ComboBox);
    // The search starts at the position of the focused control: from SubMemberID at 2,000,006 a
    // finding on SubPatientRel at 2,000,011 lies ahead. From a button or any other control it
    // starts at 0.
    int found = edits::FindNextEditValidationEntry(errors_, positioned ? LiteScreenPosition(active) : 0, forward);
    if (found >= 0) {
      const std::string name(refs_.Name(errors_[static_cast<std::size_t>(found)].Control));
      const ControlSpec* t = table_.find(name);
      // A disabled combo box is passed over once.
      if (t && t->cls == ControlClass::ComboBox && !view_.enabled(name))
        found = edits::FindNextEditValidationEntry(errors_, errors_[static_cast<std::size_t>(found)].Position, forward);
    }
    // With no finding left in that direction the message is cleared and Tab moves on as usual.
    if (found < 0) {
      view_.setValue("lblErrorMessage", "");
      return false;
    }
    const edits::TEditValidationRecord& e = errors_[static_cast<std::size_t>(found)];
    const std::string name(refs_.Name(e.Control));
    view_.setVisible(name, true);
    // The focus does not move when the finding is on the active control, so its enter event is
    // raised by hand.
    if (view_.activeControl() == name) ControlEvent(name, ControlEvent::Enter);
    else view_.setFocus(name);
    errorFocus_ = name;
    view_.setValue("lblErrorMessage", e.Messages);
    const ControlSpec* t = table_.find(name);
    if (t && IsEditClass(t->cls)) view_.selectAll(name);
    return true;
  }
  return keys_.dispatch(key);
}

}  // namespace eligibility::quick
