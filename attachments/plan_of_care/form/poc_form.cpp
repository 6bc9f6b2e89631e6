/*
 * Carries the behaviour of the plan of care form: it moves values between the view's controls, the
 * header row and the frequency and narrative line tables. InitializeForm must succeed first,
 * because it sets the header, opens the line tables and builds the document that the later methods
 * use. ControlEvent then sends each user action to a hook, to the header row or, for line
 * controls, to LineExit, and Save gathers everything for the store. The lines are seen through two
 * scrolling windows, so a control's row means a line only together with its window's top. A load
 * scope marks values set by the program so that they are not taken for typing, and the write gate
 * decides whether data may be written at all.
 */
#include "attachments/plan_of_care/form/poc_form.h"

#include <algorithm>
#include <utility>

#include "attachments/plan_of_care/form/poc_controls.h"
#include "claims/document/read_optimisation.h"
#include "claims/framework/typed_store.h"
#include "core/sharedtables/shared_tables.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "edits/edit_engine_services.h"
#include "platform/interaction/interaction.h"

namespace attachments::plan_of_care::form {

namespace fw = claims::framework;
using fw::ControlClass;
using fw::ControlEvent;
using fw::ControlSpec;
using fw::FormKey;

namespace {

// Strips spaces only, not tabs or line breaks, and gives an empty string when there is nothing
// else. "  A1 B " has its first non-space at 2 and its last at 5, so 4 characters remain: "A1 B".
std::string Trimmed(std::string s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The field of a line control's LinkedField, "TF_TREAT03(2)" -> "TF_TREAT03".
std::string LineField(const ControlSpec& c) { return c.linkedField.substr(0, c.linkedField.find('(')); }

// An existing document in one of these states starts in edit mode. In any other state it opens for
// viewing, and the first change the user makes starts the edit through ControlEvent.
bool OpensInEditMode(std::string_view status) {
  return status == kStatusUnprocessed || status == kStatusErrors || status == kStatusFatal;
}

}  // namespace

// Wires what lasts as long as the form does. The form is kept between openings, so anything that
// belongs to one document has to be reset in InitializeForm instead.
PlanOfCareForm::PlanOfCareForm(core::Core& core, platform::UserInteraction& ui, fw::FormView& view,
                               fw::HeaderPanel& panel)
    : DocumentHostForm(core, ui, view, panel, PlanOfCareControls()), ctx_(view, guards_, gate_) {
  headerTable = [](const fw::ClaimSession&) { return core::SharedTable(core::kSharedBCPoc); };
  panel_.onScatter = [this] { Scatter(); };
  panel_.onEditStatusChange = [this](bool editing) { EditStatusChange(editing); };
  // FormCreate: what does not change between openings.
  view_.setVisible("BtnSaveWithErrors", false);
  view_.setVisible("BtnErrorList", false);
  for (const char* hidden : {"ProvRec1", "PDiagVS", "ODiagVS", "SProcVS", "TotalFreqDurLines", "TotalNarrativeLines"})
    view_.setVisible(hidden, false);
  view_.setReadOnly("TotalFreqDurLines", true);
  view_.showPage(kPage485_1);
  AttachDocumentButtons(ctx_.handlers, [this] { return Save(); }, hooks_.saveWithErrors, hooks_.showErrorList,
                        state_.saved);
  ctx_.handlers.Attach("BtnAudit", ControlEvent::Click, [this](std::string_view) {
    ShowAuditOf(header_, HeaderText("T_USERID"), "T_ADDDT", "T_CHGDT");
  });
  ctx_.handlers.Attach("chkInclude486", ControlEvent::Click, [this](std::string_view) {
    Show486Pages(view_.value("chkInclude486") == "T");
  });
  const std::pair<const char*, LineStep> steps[] = {
      {"LinesUp", LineStep::Up}, {"LinesPageUp", LineStep::PageUp},
      {"LinesDown", LineStep::Down}, {"LinesPageDown", LineStep::PageDown}};
  // Each pair names two buttons: "LinesUp" gives BtnFreqDurLinesUp and BtnNarrativeLinesUp. The
  // four pairs therefore attach eight handlers.
  for (const auto& [name, step] : steps) {
    const LineStep s = step;
    ctx_.handlers.Attach(std::string("BtnFreqDur") + name, ControlEvent::Click,
                         [this, s](std::string_view) { BtnFreqDurLinesClick(s); });
    ctx_.handlers.Attach(std::string("BtnNarrative") + name, ControlEvent::Click,
                         [this, s](std::string_view) { BtnNarrativeLinesClick(s); });
  }
  BuildShortcuts();
}

PlanOfCareForm::~PlanOfCareForm() {
  DetachOnDestroy();
  StopFlashing();
  edits::ClearEditValidationList(state_.errors);
}

// One opening.
bool PlanOfCareForm::InitializeForm(fw::ClaimSession& session) {
  session_ = &session;
  // Set before any early return, while prepared_ turns true only at the very end. The entry points
  // compare the two to recognise an opening that failed on the way.
  attempted_ = true;
  prepared_ = false;
  const PocCallRequest request = callRequest ? callRequest() : PocCallRequest{};
  // Starts from a blank state, so nothing of the previous document (saved, cancelled, errors)
  // carries over. The number stays 0 for a new document until CreatePlanOfCare has given one.
  state_ = PocOpening{};
  state_.existing = session.ExistingClaim;
  state_.readOnly = session.ReadOnly;
  state_.number = session.ExistingClaim ? static_cast<std::int32_t>(session.ClaimNumber) : 0;
  // A patient number handed in by the caller counts only for a new document; an existing one keeps
  // what is stored.
  state_.pendingPCN = state_.existing ? std::string() : request.pendingPCN;
  state_.errorList = request.errorList;
  gate_ = fw::ClaimWriteGate{};
  gate_.Open(state_.readOnly, false);
  ctx_.readOnly = state_.readOnly;
  ctx_.newClaim = !state_.existing;
  // Arms the first-activation work in FormActivate, which is to run once per opening and not each
  // time the window regains focus.
  activatePending_ = true;
  closing_ = forceClose_ = false;
  lastFreqControl_.clear();
  lastNarrControl_.clear();
  pendingFocus_.clear();
  view_.setValue("lblErrorMessage", state_.readOnly ? kReadOnlyText : "");

  header_ = headerTable ? headerTable(session) : nullptr;
  if (!header_ || !header_->IsOpen()) return false;
  TakeHeaderOnTag(*header_, "T_POCNUM", state_.existing);
  // Opens the line tables only if they are closed, so a table that is already open is used as it
  // stands. ReleaseRunTables closes them again.
  for (auto [table, alias] : {std::pair{&freq_, "Bcpocfrq"}, std::pair{&narr_, "Bcpocnar"}})
    if (!table->IsOpen()) {
      table->DataBaseName = core::kMainDataBaseName;
      table->SetFileAlias(alias);
      table->Open();
    }
  dbaccess::TCBTable* const tables[] = {&freq_, &narr_};
  claims::document::OptimiseClaimTables(core_, *header_, tables);
  optimised_ = true;
  editEngineOpen_ = openEditEngine ? openEditEngine() : edits::OpenEditEngine(std::string(kFormName));
  if (!editEngineOpen_ && !state_.existing) {
    // A new document cannot be checked without it; an existing one still shows.
    ReportDatabaseError("Unable to open the edit engine.");
    return false;
  }
  // Built after the tables are ready, because the document works on pointers to them.
  doc_ = std::make_unique<PlanOfCareDocument>(core_, PocDocumentTables{header_, &freq_, &narr_},
                                              documentServices ? documentServices() : PocDocumentServices{});
  // -1 means no line is positioned. A remembered index from the previous document would make
  // PositionLineAt skip its seek and leave the table on the wrong row.
  freqPos_ = narrPos_ = -1;
  ClearLineControls();

  if (state_.existing) {
    // While this scope lasts, StoreControl refuses to store and ControlEvent stops after the
    // attached handlers, so filling the controls neither writes back nor starts an edit.
    fw::LoadScope loading(ctx_.load());
    if (!doc_->LoadPlanOfCare(state_.number)) return false;
    panel_.Bind(header_);
    panel_.Activate();
    if (!state_.readOnly && OpensInEditMode(HeaderText("T_STATUS"))) panel_.StartEdit();
  } else {
    const bool made = doc_->CreatePlanOfCare();
    // The number is taken before the result is checked, so the session also learns it when the
    // creation failed part way.
    state_.number = doc_->Number();
    session.ClaimNumber = state_.number;
    if (!made) return false;
    panel_.Bind(header_);
    panel_.Activate();
    panel_.StartEdit();
  }
  SetDataControlsReadOnly(state_.readOnly);
  Show486Pages(header_->FieldAsBoolean("T_HAS486"));
  view_.setVisible("BtnSave", !state_.readOnly);
  // Called directly because a document opened for viewing has had no edit started here; the
  // buttons and the close caption must still match its state.
  EditStatusChange(panel_.Editing());
  prepared_ = true;
  return true;
}

void PlanOfCareForm::UnInitializeForm(fw::ClaimSession&, bool) { EndOpening(header_); }

// The order matters: the panel lets go of the header and the document is destroyed before the
// tables it points to are closed.
void PlanOfCareForm::ReleaseRunTables() {
  panel_.Bind(nullptr);
  doc_.reset();
  if (freq_.IsOpen()) freq_.Close();
  if (narr_.IsOpen()) narr_.Close();
}

fw::ClaimValidationOutcome PlanOfCareForm::ValidationOutcome() const {
  return {edits::EditValidationListHasFatal(state_.errors), edits::EditValidationListHasErrors(state_.errors)};
}

// Blanks only the controls linked to a line field; header controls are left alone. It runs in a
// load scope so that the blanks are not stored as if the user had typed them.
void PlanOfCareForm::ClearLineControls() {
  fw::LoadScope loading(ctx_.load());
  if (doc_) {
    doc_->FreqLines.Clear();
    doc_->NarrLines.Clear();
  }
  for (const ControlSpec& c : table_.controls())
    if (fw::IsDataClass(c.cls) && !c.linkedField.empty()) view_.setValue(c.name, "");
}

// TotalFreqDurLines is passed over because the constructor made it read-only for good; a writable
// opening would otherwise unlock it.
void PlanOfCareForm::SetDataControlsReadOnly(bool readOnly) {
  for (const ControlSpec& c : table_.controls())
    if (fw::IsDataClass(c.cls) && c.name != "TotalFreqDurLines") view_.setReadOnly(c.name, readOnly);
}

void PlanOfCareForm::Show486Pages(bool on) {
  view_.setVisible(kPage486_1, on);
  view_.setVisible(kPage486_2, on);
}

// The panel may call this before a document exists, hence the check. Both windows go back to the
// first line.
void PlanOfCareForm::Scatter() {
  if (!doc_) return;
  ShowFrequencyLines(0);
  ShowNarrativeLines(0);
}

// The line windows.
void PlanOfCareForm::ShowFrequencyLines(int top) {
  if (!doc_) return;
  fw::LoadScope loading(ctx_.load());
  // ShowLines comes before the rows are filled, since FillFreqRow works out its line from the
  // window's top.
  doc_->ShowLines(PocLineKind::FreqDur, freqWin_, top);
  for (int r = 1; r <= kVisibleFreqRows; ++r) FillFreqRow(r);
  view_.setEnabled("BtnFreqDurLinesUp", freqWin_.CanGoUp());
  view_.setEnabled("BtnFreqDurLinesPageUp", freqWin_.CanGoUp());
}

void PlanOfCareForm::ShowNarrativeLines(int top) {
  if (!doc_) return;
  fw::LoadScope loading(ctx_.load());
  // As with the frequency lines, the window has to be moved before FillNarrRow reads its top.
  doc_->ShowLines(PocLineKind::Narrative, narrWin_, top);
  for (int r = 1; r <= kVisibleNarrRows; ++r) FillNarrRow(r);
  view_.setEnabled("BtnNarrativeLinesUp", narrWin_.CanGoUp());
  view_.setEnabled("BtnNarrativeLinesPageUp", narrWin_.CanGoUp());
}

// Rows count from 1 and lines from 0. With top 2, row 1 shows index 2 and its label reads 3. A
// line without data is shown as blanks, not as formatted empty values.
void PlanOfCareForm::FillFreqRow(int row) {
  const int index = freqWin_.top + row - 1;
  view_.setValue("lblFreqDurLN" + std::to_string(row), std::to_string(index + 1));
  const TPocFreqDurRecord& e = doc_->FreqLines[index];
  for (const ControlSpec* c : table_.row(kFreqRows, row))
    view_.setValue(c->name, e.HoldsData() ? LineValue(e, LineField(*c)) : "");
}

void PlanOfCareForm::FillNarrRow(int row) {
  const int index = narrWin_.top + row - 1;
  view_.setValue("lblNarrativeLN" + std::to_string(row), std::to_string(index + 1));
  const TPocNarrativeRecord& e = doc_->NarrLines[index];
  for (const ControlSpec* c : table_.row(kNarrRows, row))
    view_.setValue(c->name, e.HoldsData() ? LineValue(e, LineField(*c)) : "");
}

// A click that arrives while another action is still running is dropped. Afterwards the focus
// returns to the line control last left, unless a pending jump is about to place it elsewhere.
void PlanOfCareForm::BtnFreqDurLinesClick(LineStep step) {
  fw::BusyScope busy(guards_.busy);
  if (!busy) return;
  ShowFrequencyLines(freqWin_.Step(step));
  if (pendingFocus_.empty() && !lastFreqControl_.empty()) view_.setFocus(lastFreqControl_);
}

void PlanOfCareForm::BtnNarrativeLinesClick(LineStep step) {
  fw::BusyScope busy(guards_.busy);
  if (!busy) return;
  ShowNarrativeLines(narrWin_.Step(step));
  if (pendingFocus_.empty() && !lastNarrControl_.empty()) view_.setFocus(lastNarrControl_);
}

// Turns a control into the index of the line it shows now: row 2 with top 3 gives 2 - 1 + 3 = 4. A
// control outside the line rows gives -1. The result holds only until the window scrolls.
int PlanOfCareForm::LineIndexOf(std::string_view control) const {
  const ControlSpec* c = table_.find(control);
  if (!c || c->rowNumber == 0) return -1;
  return c->rowNumber - 1 + (c->rowGroup == kFreqRows ? freqWin_.top : narrWin_.top);
}

bool PlanOfCareForm::PositionLine(std::string_view control, bool appendWhenMissing) {
  const ControlSpec* c = table_.find(control);
  if (!c || c->rowNumber == 0 || !doc_) return false;
  return PositionLineAt(c->rowGroup == kFreqRows ? PocLineKind::FreqDur : PocLineKind::Narrative,
                        LineIndexOf(control), appendWhenMissing);
}

// Puts the line's table on the row behind the given index, so that the caller can write to it. A
// line that has no row yet (RecNo 0) gets one only when appendWhenMissing is set; otherwise the
// call fails and nothing is added.
bool PlanOfCareForm::PositionLineAt(PocLineKind kind, int index, bool appendWhenMissing) {
  if (!doc_ || index < 0) return false;
  const bool freqKind = kind == PocLineKind::FreqDur;
  int& remembered = freqKind ? freqPos_ : narrPos_;
  // Already positioned, so no seek is made. This relies on the deletes and each new opening
  // setting the remembered index back to -1.
  if (index == remembered) return true;
  const int size = freqKind ? doc_->FreqLines.size() : doc_->NarrLines.size();
  if (index >= size) return false;
  std::int32_t recNo = freqKind ? doc_->FreqLines[index].RecNo : doc_->NarrLines[index].RecNo;
  dbaccess::TCBTable& t = freqKind ? freq_ : narr_;
  if (recNo == 0) {
    if (!appendWhenMissing) {
      remembered = -1;
      return false;
    }
    // Appending changes the document, so the edit is started before the row is added.
    StartEdit();
    if (!doc_->AppendLineRow(kind, index, "position")) return false;
    recNo = freqKind ? doc_->FreqLines[index].RecNo : doc_->NarrLines[index].RecNo;
  }
  t.Go(recNo);
  remembered = index;
  // Confirms that the table really stands on the row asked for, because the caller writes to the
  // current record next.
  return t.RecNo() == recNo && !t.Eof();
}

// Takes the value of a line control the user has left into the document and then into its table
// row. ControlEvent calls it only for a known control with a row number while a document exists,
// which is why the lookup is not checked again.
void PlanOfCareForm::LineExit(std::string_view control) {
  const ControlSpec* c = table_.find(control);
  const bool freqKind = c->rowGroup == kFreqRows;
  const int index = LineIndexOf(control);
  const std::string field = LineField(*c);
  const std::string value = view_.value(control);
  bool holds = false;
  if (freqKind) {
    doc_->FreqLines.Cover(index);
    // A frequency value is trimmed and may be refused. The user is then sent back to the control,
    // and neither the row nor the remembered last control is touched.
    if (!StoreLineValue(doc_->FreqLines[index], field, Trimmed(value))) {
      ui_.message("'" + Trimmed(value) + "' is not a valid value.", platform::MessageKind::error);
      view_.setFocus(control);
      return;
    }
    holds = doc_->FreqLines[index].HoldsData();
  } else {
    doc_->NarrLines.Cover(index);
    // Narrative text is stored untrimmed, so its leading spaces are kept.
    StoreLineValue(doc_->NarrLines[index], field, value);
    holds = doc_->NarrLines[index].HoldsData();
  }
  // With data in the line, a fieldExit hook takes over from here. Otherwise the row is written
  // directly, and holds also decides about appending: a line the user emptied is written back to
  // its existing row, while an empty line that never had a row does not get one.
  if (holds && hooks_.fieldExit) {
    hooks_.fieldExit(control);
  } else if (gate_.Allows(fw::ClaimWrite::ClaimData) && PositionLine(control, holds)) {
    dbaccess::TCBTable& t = freqKind ? freq_ : narr_;
    if (freqKind) WriteFreqDurRow(t, doc_->FreqLines[index]);
    else WriteNarrativeRow(t, doc_->NarrLines[index]);
    t.FlushRecord();
  }
  ServePendingFocus();
  (freqKind ? lastFreqControl_ : lastNarrControl_) = std::string(control);
}

// Moves the focus to the target set by TabMoves, scrolling the window by one line first. From top
// 0, the target Discipline2 moves the top to 1, so row 2 now shows index 2, the third line.
void PlanOfCareForm::ServePendingFocus() {
  if (pendingFocus_.empty()) return;
  // Cleared before the focus moves, because moving it can raise another exit that ends up here
  // again; that inner call must find nothing to do.
  const std::string target = std::exchange(pendingFocus_, std::string());
  if (target == "Discipline2") ShowFrequencyLines(freqWin_.top + 1);
  else if (target == "TreatCode125") ShowFrequencyLines(freqWin_.top - 1);
  else if (target == "ExpForm3") ShowNarrativeLines(narrWin_.top + 1);
  else if (target == "ExpNarr1") ShowNarrativeLines(narrWin_.top - 1);
  view_.setFocus(target);
}

// An index outside the lines, or a line without a table row, is ignored. The remembered position
// is dropped because the delete may have changed which row belongs to which index, and the window
// is redrawn at the same top.
void PlanOfCareForm::DeleteFrequencyLine(int index) {
  if (!doc_ || index < 0 || index >= doc_->FreqLines.size() || doc_->FreqLines[index].RecNo == 0) return;
  doc_->DeleteLine(PocLineKind::FreqDur, index);
  freqPos_ = -1;
  ShowFrequencyLines(freqWin_.top);
}

void PlanOfCareForm::DeleteNarrativeLine(int index) {
  if (!doc_ || index < 0 || index >= doc_->NarrLines.size() || doc_->NarrLines[index].RecNo == 0) return;
  doc_->DeleteLine(PocLineKind::Narrative, index);
  narrPos_ = -1;
  ShowNarrativeLines(narrWin_.top);
}

// Works on the line of the focused control and does nothing for other controls or for a line
// without a stored row. The question counts lines from 1, so index 0 is shown as line item 1.
void PlanOfCareForm::AskDeleteLine() {
  const std::string control = view_.activeControl();
  const ControlSpec* c = table_.find(control);
  if (!c || c->rowNumber == 0 || !doc_) return;
  const bool freqKind = c->rowGroup == kFreqRows;
  const int index = LineIndexOf(control);
  const int size = freqKind ? doc_->FreqLines.size() : doc_->NarrLines.size();
  if (index >= size) return;
  if ((freqKind ? doc_->FreqLines[index].RecNo : doc_->NarrLines[index].RecNo) == 0) return;
  const std::string text = std::string(freqKind ? "Ready to delete Frequency/Duration line item "
                                                : "Ready to delete Narrative line item ") +
                           std::to_string(index + 1) + " on this Plan of Care?";
  if (ui_.confirm(text, platform::MessageKind::confirmation, platform::kOkCancel, platform::Button::ok) !=
      platform::ModalResult::ok)
    return;
  if (freqKind) DeleteFrequencyLine(index);
  else DeleteNarrativeLine(index);
  StartEdit();
}

// Showing, activating, closing.
void PlanOfCareForm::BeforeShow(fw::ClaimSession&) { state_.quickSave = callRequest && callRequest().quickSave; }

// Saves without the form's activation work and passes the outcome to the session as well as to the
// opening's own state.
void PlanOfCareForm::SaveSilently(fw::ClaimSession& session) {
  state_.saved = Save();
  session.Saved = state_.saved;
}

void PlanOfCareForm::FormShow() {
  DocumentHostForm::FormShow();
  ClearDataColours();
}

void PlanOfCareForm::FormActivate() {
  neverActivated_ = false;
  // Later activations, such as coming back from another window, stop here, so the page, focus and
  // error list the user is working with are kept.
  if (!activatePending_) return;
  activatePending_ = false;
  edits::ClearEditValidationList(state_.errors);
  view_.setVisible("BtnSaveWithErrors", false);
  view_.setVisible("BtnErrorList", false);
  {
    fw::FlagScope changing(guards_.switchingPage);
    view_.showPage(kPage485_1);
    view_.setFocus("PCN");
  }
  if (!state_.pendingPCN.empty()) {
    {
      // The number is shown inside a load scope so that it does not count as typing. The scope has
      // to end before StoreControl below, which refuses to store while loading.
      fw::LoadScope loading(ctx_.load());
      view_.setValue("PCN", state_.pendingPCN);
    }
    state_.pendingPCN.clear();
    StoreControl("PCN");
    view_.setFocus("HicNo");
    if (hooks_.pcnExit) hooks_.pcnExit();
  }
  if (state_.quickSave) {
    // Reset before saving, so the quick save is tried once. If it fails, the form stays open for
    // the user; if it succeeds, the form closes, by a posted close where the port offers one.
    state_.quickSave = false;
    if (Save()) {
      SaveStands();
      if (ports_.postClose) ports_.postClose();
      else Close();
    }
  }
}

bool PlanOfCareForm::ConfirmAbandon() { return hooks_.cancel ? hooks_.cancel() : AskCancel(); }

// No is the default answer, so a stray Enter keeps the edit. Only a clear yes ends it.
bool PlanOfCareForm::AskCancel() {
  if (ui_.confirm(kAbandonText, platform::MessageKind::confirmation, platform::kYesNo, platform::Button::no) !=
      platform::ModalResult::yes)
    return false;
  panel_.EndEdit();
  return true;
}

// The save: the rules' routine, or the document's own store as it stands.
bool PlanOfCareForm::Save() {
  if (state_.readOnly) return false;
  const bool saved = hooks_.save ? hooks_.save() : DefaultSave();
  // The caller's list is filled whether or not the save succeeded, so it can report the errors of
  // a refused save too.
  if (state_.errorList) *state_.errorList = state_.errors;
  if (saved) {
    state_.saved = true;
    panel_.EndEdit();
  }
  return saved;
}

// Stores in a fixed order: header controls, then lines, then the packed header, which is saved
// last. Each step must succeed before the next one runs.
bool PlanOfCareForm::DefaultSave() {
  if (!header_ || !header_->IsOpen() || !doc_ || !gate_.Allows(fw::ClaimWrite::ClaimData)) return false;
  // Every remaining header control is stored again here, so a value whose exit event has not come
  // yet is not lost. The first one that cannot be stored ends the save before the lines are
  // touched.
  for (const ControlSpec& c : table_.controls())
    if (!c.fieldName.empty() && fw::IsDataClass(c.cls) && c.cls != ControlClass::CheckBox && !StoreControl(c.name))
      return false;
  if (!doc_->StoreLines()) return false;
  doc_->PackHeader();
  if (!doc_->SaveHeader(state_.errors)) return false;
  return true;
}

// The guarded way in: values set by the program during a load are not written back.
// StoreControlValue has no such check and leaves that to its caller.
bool PlanOfCareForm::StoreControl(std::string_view control) {
  if (ctx_.loading()) return false;
  return StoreControlValue(control);
}

bool PlanOfCareForm::StoreControlValue(std::string_view control) {
  if (!header_ || !header_->IsOpen()) return false;
  const ControlSpec* c = table_.find(control);
  if (!c || c->fieldName.empty()) return false;
  // The write goes through the gate, so an opening that may not change claim data is refused here
  // as well, whatever the controls allow.
  return gate_.Write(fw::ClaimWrite::ClaimData, [&] { return StoreInHeaderRow(*header_, 0, *c); });
}

std::string PlanOfCareForm::HeaderText(std::string_view field) const {
  if (!header_ || !header_->IsOpen()) return {};
  return Trimmed(header_->FieldAsString(std::string(field)));
}

void PlanOfCareForm::AdjustLoadCounter(int up) { ctx_.load().AdjustLoadCounter(up); }

void PlanOfCareForm::EditStatusChange(bool editing) {
  // The setting can enable the button outside an edit, but a read-only document overrides it.
  view_.setEnabled("BtnSave", (core_.settings.EnableSaveButtonAlways || editing) && !state_.readOnly);
  view_.setValue("BtnClose", editing ? "&Cancel" : "&Close");
  if (!editing) {
    if (ports_.runErrorTimer) ports_.runErrorTimer(false);
    view_.setVisible("BtnSaveWithErrors", false);
    view_.setVisible("BtnErrorList", false);
  }
  if (hooks_.editStatusChanged) hooks_.editStatusChanged(editing);
}

// May be called on every keystroke: it does nothing when an edit is already running or the
// document is read-only.
void PlanOfCareForm::StartEdit() {
  if (!state_.readOnly && !panel_.Editing()) panel_.StartEdit();
}

// The handlers of every control.
void PlanOfCareForm::ControlEvent(std::string_view control, fw::ControlEvent event) {
  // Handlers attached to the control itself come first. If one ran, the general treatment below is
  // skipped, as it is for buttons, labels and anything that happens during a load.
  const bool ran = ctx_.handlers.Run(control, event);
  const ControlSpec* c = table_.find(control);
  if (!c || !fw::IsDataClass(c->cls) || ctx_.loading() || ran) return;
  switch (event) {
    case ControlEvent::Enter:
      if (hooks_.controlEnter) hooks_.controlEnter(control);
      break;
    case ControlEvent::Exit:
      // The order decides who stores the value: line controls go to LineExit, which consults the
      // hook itself; for the rest a fieldExit hook replaces the plain store.
      if (c->rowNumber > 0 && doc_) LineExit(control);
      else if (hooks_.fieldExit) hooks_.fieldExit(control);
      else if (!c->fieldName.empty()) StoreControl(control);
      break;
    case ControlEvent::Change:
      if (hooks_.controlChanged) hooks_.controlChanged(control);
      if (!view_.readOnly(control)) StartEdit();
      break;
    case ControlEvent::Click:
      if (c->cls == ControlClass::CheckBox && !c->fieldName.empty()) {
        // A checkbox is stored as soon as it is clicked, without waiting for the focus to leave.
        StoreControl(control);
        StartEdit();
      }
      break;
  }
}

// An empty container name means the whole form. Controls with equal tab orders keep their order in
// the control table, because the sort is stable.
std::vector<std::string> PlanOfCareForm::TabOrderOf(std::string_view container) const {
  std::vector<const ControlSpec*> order;
  for (const ControlSpec& c : table_.controls())
    if (c.tabOrder >= 0 && fw::IsDataClass(c.cls) && (container.empty() || c.parent == container))
      order.push_back(&c);
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
  std::vector<std::string> names;
  for (const ControlSpec* c : order) names.push_back(c->name);
  return names;
}

int PlanOfCareForm::TabOrder(std::string_view control) const {
  const ControlSpec* c = table_.find(control);
  return c ? c->tabOrder : -1;
}

// Compares tab order numbers only, both ends included, and looks at no container. An unknown or
// untabbed control has a negative order and is never in range.
bool PlanOfCareForm::InTabRange(std::string_view control, std::string_view first, std::string_view last) const {
  const int at = TabOrder(control);
  return at >= 0 && at >= TabOrder(first) && at <= TabOrder(last);
}

void PlanOfCareForm::MoveToNextControl(std::string_view from) {
  MoveOnInTabOrder(from, true, [this](const ControlSpec& c) { return view_.readOnly(c.name); });
}

// Reports the key as handled even when there is no further page, so nothing else acts on it.
bool PlanOfCareForm::MovePage(bool forward) {
  const std::string page = AdjacentPage(kPageControl, forward, [this](const ControlSpec& c) {
    return c.cls == ControlClass::Page && view_.visible(c.name);
  });
  if (page.empty()) return true;
  PageControl1Changing();
  view_.showPage(page);
  PageControl1Change();
  const std::string focused = view_.activeControl();
  const ControlSpec* f = table_.find(focused);
  // Decides whether the focus was left outside the new page: nothing focused, the page control
  // itself, the button panel, or a control with neither its parent nor its grandparent equal to
  // that page.
  const bool onPanel = focused.empty() || focused == kPageControl || (f && f->parent == kButtonPanel) ||
                       (f && f->cls != ControlClass::Page && f->parent != page &&
                        table_.find(f->parent) && table_.find(f->parent)->parent != page);
  if (!onPanel) return true;
  // Forward past the button panel and the page control: the page's first field.
  for (const ControlSpec& c : table_.controls()) {
    // Climbs from each data control through its containers to the page it lies on. The first
    // visible one on the new page that accepts the focus wins, in control table order.
    if (c.tabOrder < 0 || !fw::IsDataClass(c.cls)) continue;
    const ControlSpec* box = table_.find(c.parent);
    while (box && box->cls != ControlClass::Page) box = table_.find(box->parent);
    if (box && box->name == page && view_.visible(c.name) && view_.setFocus(c.name)) break;
  }
  return true;
}

// Up and Down: the nearest row of edits above or below in the same container.
bool PlanOfCareForm::MoveUpDown(bool down) {
  const std::string active = view_.activeControl();
  const ControlSpec* c = table_.find(active);
  if (!c || !(IsEditClass(c->cls) || c->cls == ControlClass::Memo)) return true;
  // On the top frequency row with lines hidden above, Up scrolls instead of leaving the grid. The
  // focus stays on the same control, which now shows the line before.
  if (!down && c->rowGroup == kFreqRows && c->rowNumber == 1 && freqWin_.top > 0 &&
      InTabRange(active, "Discipline1", "VisitsProjected1")) {
    ShowFrequencyLines(freqWin_.top - 1);
    return true;
  }
  std::vector<fw::PositionedControl> list;
  std::size_t start = 0;
  // The starting control is found by its place in the list, and controls that cannot take the
  // focus are listed too, marked as such. Without a controlBox port the position comes from the
  // control's grid place, not from its real box.
  for (const std::string& name : TabOrderOf(c->parent)) {
    const ControlSpec* s = table_.find(name);
    if (name == active) start = list.size();
    const bool focusable = (IsEditClass(s->cls) || s->cls == ControlClass::Memo) && view_.visible(name) &&
                           view_.enabled(name);
    list.push_back({name, ports_.controlBox ? ports_.controlBox(name) : fw::GridPlaceBox(*s), focusable});
  }
  const std::string target = fw::FindControlByPosition(list, start, down);
  if (!target.empty()) {
    view_.setFocus(target);
    return true;
  }
  // Nothing lies further in that direction, so the window scrolls by one line under the unmoved
  // focus. Down needs a row below the first, and Up needs the first row with lines above it.
  if (c->rowNumber > 0) {
    const bool freqKind = c->rowGroup == kFreqRows;
    if (down && c->rowNumber > 1) {
      freqKind ? ShowFrequencyLines(freqWin_.top + 1) : ShowNarrativeLines(narrWin_.top + 1);
    } else if (!down && c->rowNumber == 1) {
      if (freqKind && freqWin_.top > 0) ShowFrequencyLines(freqWin_.top - 1);
      if (!freqKind && narrWin_.top > 0) ShowNarrativeLines(narrWin_.top - 1);
    }
  }
  return true;
}

// Tab and Shift+Tab: the line wraps and the group jumps; false leaves the
// key to the normal tab order.
bool PlanOfCareForm::TabMoves(bool shift) {
  const std::string active = view_.activeControl();
  std::string target;
  // These four are the outer corners of the two line grids. Tab at the last field of the bottom
  // row or Shift+Tab at the first field of the top row goes on to the neighbouring line, and the
  // window scrolls to show it. The backward wraps need a top above 0, since there is no line
  // before the first.
  if (!shift && active == "TreatCode225") target = "Discipline2";
  else if (shift && active == "Discipline1" && freqWin_.top > 0) target = "TreatCode125";
  else if (!shift && active == "ExpNarr3") target = "ExpForm3";
  else if (shift && active == "ExpForm1" && narrWin_.top > 0) target = "ExpNarr1";
  if (!target.empty()) {
    // Set before the focus moves, because the exit raised by that move is what reads it.
    pendingFocus_ = target;
    view_.setFocus(target);  // the exit serves the target
    ServePendingFocus();     // unless no exit ran
    return true;
  }
  const ControlSpec* c = table_.find(active);
  // Group jumps apply to a forward Tab out of an empty edit field, and only when the setting is
  // on. A filled field follows the normal tab order, so that the user can go on with the next
  // entry of the group.
  if (shift || !core_.settings.EnableTabControlGroups || !c || !IsEditClass(c->cls) || !Trimmed(view_.value(active)).empty())
    return false;
  auto jump = [&](const char* to) {
    view_.setFocus(to);
    return true;
  };
  if (InTabRange(active, "OthDiag1", "OthDiag4")) return jump("FL48510");
  if (InTabRange(active, "FuncLimit1", "FuncLimit10")) return jump("ActPermit1");
  if (InTabRange(active, "ActPermit1", "ActPermit10")) return jump("MentalStat1");
  if (InTabRange(active, "MentalStat1", "MentalStat5")) return jump("Prognosis");
  if (InTabRange(active, "FreqDur11", "FreqDur112")) return jump("TreatCode11");
  if (InTabRange(active, "FreqDur21", "FreqDur212")) return jump("TreatCode21");
  if (InTabRange(active, "TreatCode11", "TreatCode125")) return jump("Discipline2");
  // The bottom row's treatment codes go on to the next line, so the window has to scroll here just
  // as for the wrap from TreatCode225.
  if (InTabRange(active, "TreatCode21", "TreatCode225")) {
    pendingFocus_ = "Discipline2";
    view_.setFocus("Discipline2");
    ServePendingFocus();
    return true;
  }
  // An empty ExpForm field alone is not enough: the jump to ICNDCN is made only if the whole line
  // holds no data. A line with other text in it keeps the normal order.
  for (int r = 1; r <= kVisibleNarrRows; ++r)
    if (active == "ExpForm" + std::to_string(r)) {
      const int index = narrWin_.top + r - 1;
      if (!doc_ || index >= doc_->NarrLines.size() || !doc_->NarrLines[index].HoldsData()) return jump("ICNDCN");
    }
  return false;
}

// Popups and their flashing.
bool PlanOfCareForm::PopupAllowed(std::string_view control) const {
  return !state_.readOnly && !view_.readOnly(control);
}

// Builds the lookup request from the control's tag, lets the user choose, and puts the choice into
// the form. An empty answer counts as a cancel and changes nothing. Treatment codes take a
// separate way through their own port.
void PlanOfCareForm::PopupEventHookPopup(std::string_view control) {
  if (state_.readOnly) return;
  EndPopupFlash();
  view_.setFocus(control);
  const ControlSpec* c = table_.find(control);
  if (!c) return;
  PocLookupRequest r;
  r.kind = core::forms::GetControlTagValue(c->tag, core::forms::tsLookupKind);
  r.control = std::string(control);
  r.start = Trimmed(view_.value(control));
  if (hooks_.offeredCodeSet && (r.kind == lkDiagnosis || r.kind == lkProcedure)) r.codeSet = hooks_.offeredCodeSet(control);
  switch (r.kind) {
    case lkPatientPcn:
    case lkPatientName:
      // Both patient lookups start at the patient number, even when opened from another control
      // such as the name.
      r.start = Trimmed(view_.value("PCN"));
      break;
    case lkProvider:
      r.providerRecord = header_ ? header_->FieldAsInteger("T_PRECSEQ") : 0;
      break;
    case lkPhysicianId:
    case lkPhysicianName:
      for (const char* p : {"PhysUPIN", "PhysLName", "PhysFName", "PhysMI"}) r.physician.push_back(Trimmed(view_.value(p)));
      break;
    case lkTreatmentCode: {
      // The discipline is read from the same visible row as the code field. Without one there is
      // nothing to choose codes for, so the user is told and the lookup ends.
      r.discipline = Trimmed(view_.value("Discipline" + std::to_string(c->rowNumber)));
      if (r.discipline.empty()) {
        ui_.message(kDisciplineFirstText, platform::MessageKind::warning);
        return;
      }
      std::string code;
      if (ports_.selectTreatmentCode) code = ports_.selectTreatmentCode({r.discipline, r.start});
      if (!code.empty()) {
        view_.setValue(control, code);
        // Raised by hand so that the chosen code is treated like typed text: the change hook runs
        // and the edit starts.
        ControlEvent(control, ControlEvent::Change);
      }
      return;
    }
    default:
      break;
  }
  if (!ports_.lookup) return;
  const std::string chosen = ports_.lookup(r);
  if (chosen.empty()) {
    if (hooks_.lookupCancelled) hooks_.lookupCancelled(r);
    return;
  }
  if (hooks_.lookupChosen) {
    // The load scope keeps the values filled in by the lookup from being handled as typing one at
    // a time. That also stops them starting an edit, so StartEdit is called once afterwards.
    fw::LoadScope loading(ctx_.load());
    hooks_.lookupChosen(r, chosen);
  } else {
    fw::LoadScope loading(ctx_.load());
    view_.setValue(control, chosen);
  }
  StartEdit();
  if (r.kind == lkPatientPcn) view_.setFocus("HicNo");
  else if (r.kind == lkPatientName) view_.setFocus("PrinDiag");
}

// Keeps only the first word of the caption, the part before the first space: "A1 Some text" gives
// "A1". A caption without a space is taken whole.
void PlanOfCareForm::LookupListItemClick(std::string_view control, std::string_view caption) {
  if (!PopupAllowed(control)) return;
  std::string text = Trimmed(std::string(caption));
  text = text.substr(0, text.find(' '));
  view_.setFocus(control);
  view_.setValue(control, text);
  ControlEvent(control, ControlEvent::Change);
  MoveToNextControl(control);
}

void PlanOfCareForm::FlashErrorTimerTimer() {
  if (hooks_.flashErrors) hooks_.flashErrors();
}

void PlanOfCareForm::StopErrorFlash() {
  if (hooks_.stopErrorFlash) hooks_.stopErrorFlash();
}

// The keyboard table.
void PlanOfCareForm::BuildShortcuts() {
  keys_.add({.name = "F2", .chords = {{fw::vkF2, fw::ssNone, fw::ssShift | fw::ssCtrl | fw::ssAlt}},
             .condition = {}, .action = [this] {
               const std::string c = view_.activeControl();
               const ControlSpec* s = table_.find(c);
               // A control with a lookup kind in its tag opens the form's lookup. Any other
               // control may show its own popup, but only if it is writable.
               if (!s || !view_.visible(c)) return;
               if (core::forms::GetControlTagValue(s->tag, core::forms::tsLookupKind) != 0) PopupEventHookPopup(c);
               else if (PopupAllowed(c) && ports_.showOwnPopup) ports_.showOwnPopup(c);
             }});
  keys_.add(PopupFlashKey());
  keys_.add({.name = "Alt+F3", .chords = fw::FieldNameToClipboardChords(), .condition = {}, .action = [this] {
               if (ports_.setClipboardText) ports_.setClipboardText(FieldReference(view_.activeControl()));
             }});
  // The condition keeps line deletion away from a read-only document. The F7 entry after it has an
  // empty action and is marked as not consumed, so the key passes on.
  keys_.add({.name = "F7", .chords = {{fw::vkF7, fw::ssNone, fw::ssAlt | fw::ssShift}},
             .condition = [this] { return !state_.readOnly; }, .action = [this] { AskDeleteLine(); }});
  keys_.add({.name = "F7 (read-only)", .chords = {{fw::vkF7, fw::ssNone, fw::ssAlt | fw::ssShift}},
             .condition = {}, .action = [] {}, .consumed = false});
  for (const bool forward : {false, true}) {
    const int key = forward ? fw::vkNext : fw::vkPrior;
    keys_.add({.name = "Alt+PageUp/PageDown", .chords = {{key, fw::ssAlt, fw::ssNone}}, .condition = {},
               .action = [this, forward] {
                 // Scrolls the lines that belong to the page on view; on pages other than these
                 // two the key has no effect.
                 const std::string page = view_.currentPage(kPageControl);
                 if (page == kPage486_1) BtnFreqDurLinesClick(forward ? LineStep::PageDown : LineStep::PageUp);
                 else if (page == kPageMisc) BtnNarrativeLinesClick(forward ? LineStep::PageDown : LineStep::PageUp);
               }});
    keys_.add({.name = "PageUp/PageDown", .chords = {{key, fw::ssNone, fw::ssAlt | fw::ssCtrl}}, .condition = {},
               .action = [this, forward] { MovePage(forward); }});
    keys_.add({.name = forward ? "Down" : "Up", .chords = {{forward ? fw::vkDown : fw::vkUp, fw::ssNone, fw::ssNone}},
               .condition = {}, .action = [this, forward] { MoveUpDown(forward); }});
  }
  keys_.add({.name = "Esc", .chords = {{fw::vkEscape, fw::ssNone, fw::ssNone}}, .condition = {},
             .action = [this] { StopFlashing(); }});
  keys_.add({.name = "Enter", .chords = {{fw::vkReturn, fw::ssNone, fw::ssAlt | fw::ssCtrl | fw::ssShift}},
             .condition = [this] {
               // Enter moves on like Tab except in a memo, where it has to stay available for a
               // line break.
               const ControlSpec* c = table_.find(view_.activeControl());
               return !(c && c->cls == ControlClass::Memo);
             },
             .action = [this] { MoveToNextControl(view_.activeControl()); }});
}

// Names the table and field behind a control for the clipboard. A frequency control linked to
// "TF_TREAT03(2)" gives "BCPOCFRQ->TF_TREAT03": the row number is cut off. A control with neither
// kind of field gives an empty string.
std::string PlanOfCareForm::FieldReference(std::string_view control) const {
  const ControlSpec* c = table_.find(control);
  if (!c) return {};
  if (!c->fieldName.empty()) return "BCPOC->" + c->fieldName;
  if (c->linkedField.empty()) return {};
  return std::string(c->rowGroup == kFreqRows ? "BCPOCFRQ->" : "BCPOCNAR->") + LineField(*c);
}

bool PlanOfCareForm::FormShortCut(FormKey key) {
  // Tab is dealt with before the key table, and only without Alt and Ctrl. While errors are
  // flashing and the setting is on, it first tries to go to the next or previous error; if that
  // does not move, the line wraps and group jumps get their turn.
  if (key.key == fw::vkTab && (key.shift & (fw::ssAlt | fw::ssCtrl)) == 0) {
    const bool shift = (key.shift & fw::ssShift) != 0;
    if (core_.settings.TabToErrorControls && hooks_.errorsFlashing && hooks_.errorsFlashing() &&
        !state_.errors.empty() && hooks_.tabToError && hooks_.tabToError(!shift))
      return true;
    return TabMoves(shift);
  }
  return keys_.dispatch(key);
}

}  // namespace attachments::plan_of_care::form
