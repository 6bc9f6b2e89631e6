/*
 * Connects the plan of care form to the shared validation. It maps controls to table fields, lines
 * and screen positions, hands stored values to the checks and brings the control in error into
 * view. The constructor installs the form's hooks, through which exits, changes, lookups and saves
 * arrive here, and the destructor clears them. On exit a field's own lookup runs before the shared
 * exit handling. Fills store each value as they set it, and a few flags tell typed values from
 * filled or chosen ones, so that nothing is looked up twice.
 */
#include "attachments/plan_of_care/validation/poc_validation.h"

#include <algorithm>
#include <optional>

#include "attachments/plan_of_care/form/poc_controls.h"
#include "claims/framework/typed_store.h"
#include "common/dated_rules.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "core/sharedtables/global_lists.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "edits/edit_runs.h"
#include "edits/reference_tables.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/interaction.h"
#include "reference/codes/lookups/code_lookups.h"
#include "reference/parties/lookups/party_lookups.h"

namespace attachments::plan_of_care::validation {

namespace fw = claims::framework;
using form::PlanOfCareForm;

namespace {

constexpr const char* kMedicare = "MCA";

std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

std::string LineFieldOf(const fw::ControlSpec& c) { return c.linkedField.substr(0, c.linkedField.find('(')); }

// The 40 fields of a frequency line and the 3 of a narrative, in row order.
const std::vector<std::string>& FreqFields() {
  static const std::vector<std::string> f = [] {
    std::vector<std::string> v{"TF_DISCIPL", "TF_VISITS", "TF_PROJVST"};
    for (int k = 1; k <= kFreqDurCodeCount; ++k) v.push_back(FreqDurFieldName(k));
    for (int k = 1; k <= kTreatCodeCount; ++k) v.push_back(TreatCodeFieldName(k));
    return v;
  }();
  return f;
}
const std::vector<std::string>& NarrFields() {
  static const std::vector<std::string> f{"TN_NARFRM", "TN_NARID", "TN_NARR"};
  return f;
}

// The other-diagnosis number of a control (OthDiag1..4), 0 for others.
int OtherDiagnosis(std::string_view control) {
  // The length is tested first so that control[7] exists. OthDiag3 gives 3, while OthDiag5 and
  // longer names give 0.
  if (control.size() == 8 && control.starts_with("OthDiag") && control[7] >= '1' && control[7] <= '4')
    return control[7] - '0';
  return 0;
}

bool IsCodeControl(std::string_view control) {
  return control == "PrinDiag" || control == "SurgProc" || OtherDiagnosis(control) != 0;
}

}  // namespace

// One value shared by all forms: the code set of the code last checked or chosen. DefaultCodeSet
// falls back on it when no dated rule applies, so it carries over from one form to the next.
CodeSet& LastCodeSet() {
  static CodeSet last = CodeSet::None;
  return last;
}

const fw::ScreenPositionLayout& PlanOfCareScreenPositions() {
  static const fw::ScreenPositionLayout layout = [] {
    fw::ScreenPositionLayout l;
    // Container codes are 10 million apart, which leaves room below them for the line and column
    // parts, where a row weighs 100. ScrollBox486_1 and pnlFreqDurLines share a code, so only
    // those smaller parts tell their controls apart.
    constexpr std::int64_t M = 1'000'000;
    const std::pair<const char*, std::int64_t> boxes[] = {
        {"ScrollBox485_1", 10 * M}, {"ScrollBox485_2", 20 * M}, {"ScrollBox486_1", 30 * M},
        {"pnlFreqDurLines", 30 * M}, {"ScrollBox486_2", 40 * M}, {"ScrollBoxMisc", 50 * M},
        {"grpMiscInfo", 50 * M}};
    for (const auto& [parent, code] : boxes) l.Containers.push_back({parent, fw::kFormFrame, code});
    l.OtherCode = 90 * M;
    auto lineFormula = [](const char* parent, int low, int high, std::int64_t constant, const char* anchor,
                          int modulus) {
      fw::PositionFormula f;
      f.Parent = parent;
      f.GroupLow = low;
      f.GroupHigh = high;
      f.Constant = constant;
      f.RowFactor = 100;
      f.SubRowFactor = 0;
      f.Column = fw::PositionColumn::FromAnchor;
      f.Anchor = anchor;
      f.Modulus = modulus;
      return f;
    };
    l.Formulas.push_back(lineFormula("pnlFreqDurLines", form::kFirstFreqRowCode,
                                     form::kFirstFreqRowCode + form::kVisibleFreqRows - 1, 100, "Discipline1",
                                     form::kFreqRowControls));
    l.Formulas.push_back(lineFormula("ScrollBoxMisc", form::kFirstNarrRowCode,
                                     form::kFirstNarrRowCode + form::kVisibleNarrRows - 1, 0, "ExpForm1", 3));
    for (const char* misc : {"ScrollBoxMisc", "grpMiscInfo"}) {
      fw::PositionFormula f;
      f.Parent = misc;
      f.Constant = 10'000;
      f.RowFactor = f.SubRowFactor = 0;
      l.Formulas.push_back(f);
    }
    l.Default.RowFactor = l.Default.SubRowFactor = 0;
    return l;
  }();
  return layout;
}

PocValidation::PocValidation(PlanOfCareForm& form)
    : AttachmentValidation({form.view(), form.controls(), form.opening().errors, form.core(), form.interaction(),
                            "T_PTDOB", "T_PCN", kValidatingText}),
      form_(form) {
  presenter_->ShowingControl = [this](const edits::TEditValidationRecord& e, std::string_view control) -> std::string {
    const fw::ControlSpec* c = form_.controls().find(control);
    if (!c || c->rowNumber == 0) return std::string(control);
    const bool freq = c->rowGroup == form::kFreqRows;
    const int top = freq ? form_.freqTop() : form_.narrTop();
    const int rows = freq ? form::kVisibleFreqRows : form::kVisibleNarrRows;
    if (e.RowKeyA < top || e.RowKeyA >= top + rows) return {};
    return RowControl(control, e.RowKeyA - top + 1);
  };
  // The methods here test each of these lookup functions before calling it, so an empty one simply
  // turns its lookup off.
  retrievePatient = [](const std::string& pcn, reference::parties::TPatientSelection& p) {
    return reference::parties::RetrievePatient(true, pcn, p) && p.Found;
  };
  // Found is left to the callers, unlike for patients and physicians: ProviderNoExit must tell a
  // true result without Found, which means several rows share the ID, from no match.
  retrieveProvider = [](std::int32_t recSeq, const std::string& id, const std::string& lob,
                        reference::parties::TProviderSelection& p) {
    return reference::parties::RetrieveProviderUB92(recSeq, id, lob, "", false, p);
  };
  retrievePhysician = [](const std::string& upin, reference::parties::TUPINSelection& p) {
    return reference::parties::RetrievePhysician(upin, p) && p.Found;
  };
  findIcdCode = [](const reference::codes::TICDSelectionOptions& o, const std::string& code) {
    return reference::codes::FindICDCode(o, code);
  };

  form::PocFormHooks& h = form_.hooks();
  h.save = [this] { return BtnSaveClick(); };
  h.saveWithErrors = [this] {
    return presenter_->BtnSaveWithErrorsClick(form_.context().load(), [this] { return BtnSaveClick(); });
  };
  h.showErrorList = [this] { BtnErrorListClick(); };
  h.cancel = [this] {
    const auto answer = form_.interaction().confirm(form::kAbandonText, platform::MessageKind::confirmation,
                                                    platform::kYesNo, platform::Button::no);
    if (answer != platform::ModalResult::yes) return false;
    if (form_.header()) form_.header()->AbandonEdits();
    presenter_->StopErrorFlash();
    return true;
  };
  // CommonExit comes last so that it sees what a lookup has filled in. It is skipped when
  // ProviderNoExit returns false, because the focus is then back in the provider field with its
  // list open.
  h.fieldExit = [this](std::string_view control) {
    if (control == "PCN") PCNExit();
    else if (control == "ProviderNo" && !ProviderNoExit()) return;
    else if (IsCodeControl(control)) DiagProcIcdCheckExit(control);
    CommonExit(control);
  };
  // Changes during a load are ignored, so values that SetAndStore fills in do not count as typed.
  // A PCN counts as changed only when it differs from the last one looked up. A typed provider
  // number resets ProvRec1 at once, since the record it pointed to may no longer fit.
  h.controlChanged = [this](std::string_view control) {
    if (form_.context().loading()) return;
    if (control == "PCN") pcnChanged_ = Trim(form_.view().value("PCN")) != lastLookedUpPCN_;
    else if (control == "ProviderNo") {
      SetAndStore("ProvRec1", "0");
      providerTyped_ = true;
    } else if (IsCodeControl(control)) {
      codeChanged_ = !choosingCode_;
    }
    CommonChange(control);
  };
  // Each visit to these fields starts with its flag cleared. pcnChanged_ is left alone, so a PCN
  // whose lookup failed is tried again at the next exit.
  h.controlEnter = [this](std::string_view control) {
    if (control == "PCN") patientChosen_ = false;
    else if (control == "ProviderNo") providerTyped_ = false;
    else if (IsCodeControl(control)) codeChanged_ = false;
  };
  h.lookupChosen = [this](const form::PocLookupRequest& r, const std::string& chosen) { LookupChosen(r, chosen); };
  h.lookupCancelled = [this](const form::PocLookupRequest& r) {
    if (r.kind == form::lkProvider) providerTyped_ = false;
  };
  // Marking the PCN as changed forces the lookup even for the one last looked up, but a patient
  // just chosen from the list is still skipped through patientChosen_.
  h.pcnExit = [this] {
    pcnChanged_ = true;
    PCNExit();
  };
  h.flashErrors = [this] { presenter_->FlashErrorTimerTimer(); };
  h.errorsFlashing = [this] { return presenter_->ErrorFlashRunning(); };
  h.tabToError = [this](bool forward) { return TabToError(forward); };
  h.editStatusChanged = [this](bool editing) {
    if (editing || !form_.header()) return;
    presenter_->EndValidationRun();
    presenter_->UpdateButtons();
  };
  h.offeredCodeSet = [this](std::string_view control) { return OfferedCodeSet(control); };
  h.stopErrorFlash = [this] { presenter_->StopErrorFlash(); };
}

PocValidation::~PocValidation() {
  // The hooks hold lambdas that capture this object, and the form outlives it. Emptying them keeps
  // the form from calling into a destroyed object.
  form::PocFormHooks& h = form_.hooks();
  h = form::PocFormHooks{};
}

// The edit context.
FieldPlace PocValidation::PlaceOf(std::string_view control) const {
  // An empty place means the control is unknown or has no field. A line control's reference ends
  // in (1) whichever row it is in, because the table stands on one line at a time and the line
  // number is passed separately.
  FieldPlace p;
  const fw::ControlSpec* c = form_.controls().find(control);
  if (!c) return p;
  if (!c->fieldName.empty()) {
    p.file = "BCPOC";
    p.field = p.reference = c->fieldName;
    return p;
  }
  if (c->linkedField.empty()) return p;
  p.line = true;
  const PocLineKind kind = c->rowGroup == form::kFreqRows ? PocLineKind::FreqDur : PocLineKind::Narrative;
  p.kind = static_cast<int>(kind);
  p.file = kind == PocLineKind::FreqDur ? "BCPOCFRQ" : "BCPOCNAR";
  p.field = LineFieldOf(*c);
  p.reference = p.field + "(1)";
  return p;
}

std::int64_t PocValidation::ScreenPositionKey(std::string_view control, int line) const {
  const fw::ControlTable& t = form_.controls();
  const fw::ControlSpec* c = t.find(control);
  // An unknown control is asked for with an empty query, so the layout alone decides its key.
  // TabOf gives the layout the tab order of an anchor control, or nothing when the name is
  // unknown.
  fw::PositionQuery q;
  if (!c) return fw::ScreenPositionKey(PlanOfCareScreenPositions(), q);
  q.Parent = c->parent;
  q.TabOrder = c->tabOrder;
  q.Group = core::forms::GetControlTagValue(c->tag, core::forms::tsGroup);
  q.Row = line;
  q.TabOf = [&t](std::string_view name) -> std::optional<int> {
    const fw::ControlSpec* a = t.find(name);
    return a ? std::optional<int>(a->tabOrder) : std::nullopt;
  };
  return fw::ScreenPositionKey(PlanOfCareScreenPositions(), q);
}

std::string PocValidation::EntryControl(const FieldPlace& place) const { return EntryControl(place.field); }

// The row-1 control of a line field.
std::string PocValidation::EntryControl(std::string_view field) const {
  for (const fw::ControlSpec& c : form_.controls().controls())
    if (c.rowNumber == 1 && !c.linkedField.empty() && LineFieldOf(c) == field) return c.name;
  return {};
}

// The control of the same field in visible row `row`.
std::string PocValidation::RowControl(std::string_view control, int row) const {
  // The sibling is found by its field name, not by counting controls: from the TF_VISITS control
  // of one row to the TF_VISITS control of the asked row. A row without that field gives an empty
  // name.
  const fw::ControlSpec* c = form_.controls().find(control);
  if (!c || c->rowNumber == 0) return std::string(control);
  const std::string field = LineFieldOf(*c);
  for (const fw::ControlSpec* r : form_.controls().row(c->rowGroup, row))
    if (LineFieldOf(*r) == field) return r->name;
  return {};
}

// Climbs from parent to parent until a page is met. A missing control or one without a parent ends
// the climb with an empty name.
std::string PocValidation::PageOf(std::string_view control) const {
  const fw::ControlSpec* c = form_.controls().find(control);
  while (c && c->cls != fw::ControlClass::Page) c = c->parent.empty() ? nullptr : form_.controls().find(c->parent);
  return c ? c->name : std::string();
}

// Any value but T, a blank one included, counts as leaving out the 486, and Collected then drops
// the controls of its two pages.
bool PocValidation::OnHidden486Page(std::string_view control) const {
  if (form_.view().value("chkInclude486") == "T") return false;
  const std::string page = PageOf(control);
  return page == form::kPage486_1 || page == form::kPage486_2;
}

// The shared checking's parts.
int PocValidation::LineIndexOf(std::string_view control) const { return form_.LineIndexOf(control); }

DATA4 PocValidation::HeaderRecord() const { return form_.header() ? form_.header()->DataHandle() : 0; }

// Writes the control's text to its record and returns that record's handle for the check. 0 means
// there is nothing to check: the store failed, the line could not be reached or made, or the field
// refused the text. The refusal is shown to the user here, so that the exception does not reach
// the event handling.
DATA4 PocValidation::StoreForCheck(std::string_view control, const FieldPlace& p, bool create) {
  if (!p.line) return form_.StoreControl(control) ? form_.header()->DataHandle() : 0;
  const fw::ControlSpec* c = form_.controls().find(control);
  if (!c || !form_.PositionLine(control, create)) return 0;
  dbaccess::TCBTable& t = p.kind == static_cast<int>(PocLineKind::FreqDur) ? form_.freqTable() : form_.narrTable();
  try {
    fw::StoreTextToField(t.DataHandle(), p.field, fw::StoredControlText(*c, form_.view().value(control)));
  } catch (const dbaccess::ECBFieldError& e) {
    form_.interaction().message(e.what(), platform::MessageKind::error);
    return 0;
  }
  t.FlushRecord();
  return t.DataHandle();
}

bool PocValidation::Activated() const { return form_.activated(); }
bool PocValidation::Busy() const { return form_.closing() || form_.context().loading(); }
bool PocValidation::ChangingPages() const { return form_.changingPages(); }
bool& PocValidation::ChangingPagesFlag() { return form_.guards().switchingPage; }
bool& PocValidation::BusyGuard() { return form_.guards().busy; }
bool PocValidation::ReadOnly() const { return form_.opening().readOnly; }
bool PocValidation::Loading() const { return form_.context().loading(); }
void PocValidation::MoveToNextControl(std::string_view control) { form_.MoveToNextControl(control); }
void PocValidation::StartEdit() { form_.StartEdit(); }

// BeforePasses and EachLineField use the document without testing it, so this must hold before
// they run.
bool PocValidation::CanValidate() const {
  return form_.header() && form_.header()->IsOpen() && form_.document();
}

// The line counters.
void PocValidation::BeforePasses() {
  // Only lines that have a record and hold data are counted, so two filled lines and a blank one
  // give 2. A total is stored only when its text differs, which avoids a needless write at each
  // validation.
  const PlanOfCareDocument* doc = form_.document();
  fw::FormView& v = form_.view();
  int freqCount = 0, narrCount = 0;
  for (const TPocFreqDurRecord& e : doc->FreqLines) freqCount += e.RecNo != 0 && e.HoldsData();
  for (const TPocNarrativeRecord& e : doc->NarrLines) narrCount += e.RecNo != 0 && e.HoldsData();
  for (const auto& [control, count] : {std::pair{"TotalFreqDurLines", freqCount}, std::pair{"TotalNarrativeLines", narrCount}})
    if (Trim(v.value(control)) != std::to_string(count)) SetAndStore(control, std::to_string(count));
}

bool PocValidation::Collected(const fw::ControlSpec& c) const { return !OnHidden486Page(c.name); }

void PocValidation::BeginRules() { edits::ResetClaimIcdVersionCache(); }

// Calls check for each field of the lines that have a record and hold data, with the table
// standing on that line. The same FieldPlace is reused from field to field, so check must copy
// what it wants to keep. Frequency lines are visited only when the 486 is included, narratives in
// either case.
void PocValidation::EachLineField(const std::function<void(const FieldPlace&, DATA4, int)>& check) {
  PlanOfCareDocument* doc = form_.document();
  auto run = [&](PocLineKind kind, int index, const std::vector<std::string>& fields) {
    if (!form_.PositionLineAt(kind, index, false)) return;
    dbaccess::TCBTable& t = kind == PocLineKind::FreqDur ? form_.freqTable() : form_.narrTable();
    FieldPlace p;
    p.line = true;
    p.kind = static_cast<int>(kind);
    p.file = kind == PocLineKind::FreqDur ? "BCPOCFRQ" : "BCPOCNAR";
    for (const std::string& f : fields) {
      p.field = f;
      p.reference = f + "(1)";
      check(p, t.DataHandle(), index);
    }
  };
  if (form_.view().value("chkInclude486") == "T")
    for (int i = 0; i < doc->FreqLines.size(); ++i)
      if (doc->FreqLines[i].RecNo != 0 && doc->FreqLines[i].HoldsData()) run(PocLineKind::FreqDur, i, FreqFields());
  for (int i = 0; i < doc->NarrLines.size(); ++i)
    if (doc->NarrLines[i].RecNo != 0 && doc->NarrLines[i].HoldsData()) run(PocLineKind::Narrative, i, NarrFields());
}

DATA4 PocValidation::PositionFirstLine(const FieldPlace& p) {
  const PocLineKind kind = static_cast<PocLineKind>(p.kind);
  if (!form_.PositionLineAt(kind, 0, true)) return 0;
  return (kind == PocLineKind::FreqDur ? form_.freqTable() : form_.narrTable()).DataHandle();
}

edits::TEditValidationList* PocValidation::ErrorListOut() { return form_.opening().errorList; }

void PocValidation::RunErrorTimer(bool on) {
  if (form_.ports().runErrorTimer) form_.ports().runErrorTimer(on);
}

int PocValidation::ShowErrorList(edits::TEditValidationList& list) {
  return form_.ports().showEditErrorList ? form_.ports().showEditErrorList(list) : -1;
}

std::vector<std::string> PocValidation::PagesOf(std::string_view control) const {
  const std::string page = PageOf(control);
  if (page.empty()) return {};
  return {page};
}

std::string PocValidation::ShowLine(const edits::TEditValidationRecord& e, std::string_view control) {
  const fw::ControlSpec* c = form_.controls().find(control);
  if (!c || c->rowNumber == 0) return std::string(control);
  const bool freq = c->rowGroup == form::kFreqRows;
  const int rows = freq ? form::kVisibleFreqRows : form::kVisibleNarrRows;
  const int top = freq ? form_.freqTop() : form_.narrTop();
  if (e.RowKeyA < top || e.RowKeyA >= top + rows) {
    const int from = e.RowKeyA / rows * rows;
    freq ? form_.ShowFrequencyLines(from) : form_.ShowNarrativeLines(from);
  }
  const int now = freq ? form_.freqTop() : form_.narrTop();
  return RowControl(control, e.RowKeyA - now + 1);
}

// Runs the exit between the two page change calls, so that the form treats it like an exit caused
// by switching pages.
void PocValidation::LineExitQuietly(std::string_view control) {
  form_.PageControl1Changing();
  form_.ControlEvent(control, fw::ControlEvent::Exit);
  form_.PageControl1Change();
}

void PocValidation::EnterAgain(std::string_view control) { form_.ControlEvent(control, fw::ControlEvent::Enter); }

bool PocValidation::BtnSaveClick() {
  fw::FormView& v = form_.view();
  // The field being left is handled first; an error there keeps the focus.
  if (v.activeControl() != "BtnSave") {
    v.setFocus("BtnSave");
    // The exit handling may have taken the focus back, as ProviderNoExit does when it opens the
    // list, and then nothing is saved.
    if (v.activeControl() != "BtnSave") return false;
  }
  return SaveButtonClick() && form_.Gather();
}

// The fills.
void PocValidation::SetAndStore(std::string_view control, std::string_view text) {
  {
    // The value is set with the load counter raised, so the change hook ignores it. The scope ends
    // before the store, which therefore runs with the counter back where it was.
    fw::LoadScope loading(form_.context().load());
    form_.view().setValue(control, text);
  }
  form_.StoreControlValue(control);
}

void PocValidation::FillPatient(const reference::parties::TPatientSelection& patient) {
  fw::FormView& v = form_.view();
  // Shortens a text to its control's length: with a length of 15, a name of 20 characters keeps
  // its first 15. Without a known length the text stays whole.
  auto cut = [this](std::string_view control, const std::string& text) {
    const fw::ControlSpec* c = form_.controls().find(control);
    return c && c->length > 0 && static_cast<int>(text.size()) > c->length ? text.substr(0, c->length) : text;
  };
  const std::pair<const char*, std::string> values[] = {
      {"PCN", patient.PCN},           {"PatLName", cut("PatLName", patient.LastName)},
      {"PatFName", cut("PatFName", patient.FirstName)}, {"PatMI", cut("PatMI", patient.MiddleInitial)},
      {"PatAddr1", cut("PatAddr1", patient.Address1)},  {"PatAddr2", cut("PatAddr2", patient.Address2)},
      {"PatCity", cut("PatCity", patient.City)},        {"PatState", patient.State},
      {"PatZip", patient.Zip},        {"PatSex", patient.Sex}};
  for (const auto& [control, text] : values) SetAndStore(control, text);
  SetAndStore("PatDOB", patient.BirthDate == 0 ? std::string()
                                               : dbaccess::DateToDisplay(patient.BirthDate));
  // The first Medicare payer in the list counts. With none the text stays empty, which clears the
  // number left by an earlier patient.
  std::string hic;
  for (const reference::parties::TPatientPayerInfo& set : patient.Payers)
    if (Trim(set.LOB) == kMedicare) {
      hic = set.InsuredID;
      break;
    }
  SetAndStore("HicNo", cut("HicNo", hic));
  reference::parties::TProviderSelection provider;
  // The patient's own provider is used only when it is found and is a Medicare one. Otherwise the
  // variable is emptied, so that nothing of the rejected row remains, and the setting decides
  // whether a Medicare provider is looked for without any ID.
  if (patient.ProviderUB92Seq != 0 && retrieveProvider &&
      retrieveProvider(patient.ProviderUB92Seq, "", "", provider) && provider.Found &&
      Trim(provider.LOB) == kMedicare) {
    FillProvider(provider, "ProviderNo");
    return;
  }
  provider = {};
  if (form_.core().settings.AutoFillUB92UniqueProviderID && retrieveProvider &&
      retrieveProvider(0, "", kMedicare, provider) && provider.Found)
    FillProvider(provider, "ProviderNo");
  (void)v;
}

void PocValidation::FillProvider(const reference::parties::TProviderSelection& provider, std::string_view control) {
  // The record number is kept beside the ID because several rows can share one ID. The NPI takes
  // the ID's place only when the setting asks for it and the provider has one.
  SetAndStore("ProvRec1", std::to_string(provider.RecSeq));
  const bool npi = form_.core().settings.PopulatePocProviderNPI && !Trim(provider.NPI).empty();
  SetAndStore(control, Trim(npi ? provider.NPI : provider.ProviderID));
}

void PocValidation::FillPhysician(const reference::parties::TUPINSelection& physician) {
  const bool npi = form_.core().settings.PopulatePocPhysicianNPI && !Trim(physician.NPI).empty();
  const std::pair<const char*, std::string> values[] = {
      {"PhysUPIN", npi ? physician.NPI : physician.UPIN}, {"PhysLName", physician.LastName},
      {"PhysFName", physician.FirstName}, {"PhysMI", physician.MI}, {"PhysAddr1", physician.Address1},
      {"PhysAddr2", physician.Address2},  {"PhysCity", physician.City}, {"PhysState", physician.State},
      {"PhysZip", physician.Zip}};
  // These go through the controls' own change handling.
  for (const auto& [control, text] : values) SetTypedAndStore(control, text);
}

void PocValidation::SetTypedAndStore(std::string_view control, std::string_view text) {
  form_.view().setValue(control, text);
  form_.ControlEvent(control, fw::ControlEvent::Change);
  form_.StoreControlValue(control);
}

void PocValidation::WithLoadCounterDown(const std::function<void()>& body) {
  // Lets the body's changes be handled like typing even during a load. The counter is lowered step
  // by step to zero and the steps are counted, so a depth of 2 is lowered twice and raised twice.
  // A destructor does the raising, so that it also happens when the body throws.
  fw::LoadCounter& load = form_.context().load();
  int depth = 0;
  while (load.loading()) {
    load.AdjustLoadCounter(0);
    ++depth;
  }
  struct Restore {
    fw::LoadCounter& load;
    int depth;
    ~Restore() {
      while (depth-- > 0) load.AdjustLoadCounter(1);
    }
  } restore{load, depth};
  body();
}

void PocValidation::PCNExit() {
  const std::string pcn = Trim(form_.view().value("PCN"));
  if (patientChosen_ || !pcnChanged_ || pcn.empty() || !retrievePatient) return;
  reference::parties::TPatientSelection patient;
  // A failed lookup leaves the patient fields as they are and pcnChanged_ set.
  if (!retrievePatient(pcn, patient)) return;
  FillPatient(patient);
  pcnChanged_ = false;
  // The found record's PCN is kept, not the typed text, because FillPatient has put it in the
  // field and the change hook compares the field with it.
  lastLookedUpPCN_ = Trim(patient.PCN);
}

bool PocValidation::ProviderNoExit() {
  if (!providerTyped_) return true;
  const std::string id = Trim(form_.view().value("ProviderNo"));
  const std::int32_t recSeq = form_.header() ? form_.header()->FieldAsInteger("T_PRECSEQ") : 0;
  reference::parties::TProviderSelection provider;
  // True with Found means one provider, which fills the form. True without Found means several
  // rows share the ID, and the list opens if the setting allows it and the user is not on the way
  // to a button. In other cases the typed ID stays and a non-zero record number is reset to 0.
  const bool any = !id.empty() && retrieveProvider && retrieveProvider(recSeq, id, kMedicare, provider);
  if (any && provider.Found) {
    FillProvider(provider, "ProviderNo");
  } else if (any && form_.core().settings.EnableNonUniqueForcedLookup && !GoingToButton()) {
    // Several rows share the ID: the user picks one.
    form_.view().setFocus("ProviderNo");
    // Cleared before the list opens, so that another exit from the field meanwhile does not start
    // the lookup again.
    providerTyped_ = false;
    form_.PopupEventHookPopup("ProviderNo");
    return false;
  } else if (recSeq != 0) {
    SetAndStore("ProvRec1", "0");
  }
  providerTyped_ = false;
  return true;
}

// Goes from the firmest source to the weakest: without ICD-10 support it is ICD-9, then the dated
// Medicare rule for the certification start (today if that is 0), then the set last used, which
// may be None.
CodeSet PocValidation::DefaultCodeSet() const {
  if (!form_.core().settings.EnableIcd10CodeSupport) return CodeSet::Icd9;
  double date = form_.header() ? form_.header()->FieldAsDate("T_CERTFR") : 0;
  if (date == 0) date = platform::delphi::Date();
  bool useIcd9 = false;
  if (common::FindIcdVersionControl(core::globalLists().MasterUB92IcdVersionControlList, kMedicare, "", false, date,
                                    useIcd9))
    return useIcd9 ? CodeSet::Icd9 : CodeSet::Icd10;
  return LastCodeSet();
}

char PocValidation::IndicatorOf(std::string_view control) const {
  std::string text;
  if (control == "PrinDiag") text = form_.view().value("PDiagVS");
  else if (control == "SurgProc") text = form_.view().value("SProcVS");
  // ODiagVS holds one character for each other diagnosis: in "9 0" the first is 9, the second
  // blank and the third 0. Trailing blanks are not stored, so a text that is too short reads as
  // blank.
  const int n = OtherDiagnosis(control);
  if (n) {
    text = form_.view().value("ODiagVS");
    return static_cast<int>(text.size()) >= n ? text[n - 1] : ' ';
  }
  return text.empty() ? ' ' : text[0];
}

void PocValidation::SetIndicator(std::string_view control, char indicator) {
  if (control == "PrinDiag" || control == "SurgProc") {
    SetAndStore(control == "PrinDiag" ? "PDiagVS" : "SProcVS", indicator == ' ' ? "" : std::string(1, indicator));
    return;
  }
  const int n = OtherDiagnosis(control);
  if (!n) return;
  std::string text = form_.view().value("ODiagVS");
  // Padding makes the position exist: setting the third indicator to 0 in "9" gives "9 0".
  // Trailing blanks are cut again below, so clearing it returns to "9", and a text of blanks only
  // becomes empty.
  if (static_cast<int>(text.size()) < n) text.resize(n, ' ');
  text[n - 1] = indicator;
  text.erase(text.find_last_not_of(' ') == std::string::npos ? 0 : text.find_last_not_of(' ') + 1);
  SetAndStore("ODiagVS", text);
}

void PocValidation::DiagProcIcdCheckExit(std::string_view control) {
  if (!codeChanged_) return;
  // Cleared first, so that a second exit without a new change keeps the indicator as it is.
  codeChanged_ = false;
  const std::string code = Trim(form_.view().value(control).substr(0, 7));
  char indicator = ' ';
  if (form_.core().settings.EnableIcd10CodeSupport && !code.empty() && findIcdCode) {
    const CodeSet set = DefaultCodeSet();
    // The likelier set is tried first, so a code that exists in both gets that one. With no
    // default set the control's present indicator decides, and anything but 0 counts as ICD-9.
    const bool nine = set == CodeSet::Icd9 || (set == CodeSet::None && IndicatorOf(control) != '0');
    reference::codes::TICDSelectionOptions o;
    o.CodeType = control == "SurgProc" ? 1 : 0;
    auto in = [&](bool icd9) {
      o.Version = icd9 ? 1 : 2;
      return findIcdCode(o, code);
    };
    if (in(nine)) indicator = nine ? '9' : '0';
    else if (in(!nine)) indicator = nine ? '0' : '9';
  }
  // A code found in neither set, or an emptied field, blanks the indicator and also sets the
  // remembered set back to None.
  LastCodeSet() = indicator == '9' ? CodeSet::Icd9 : indicator == '0' ? CodeSet::Icd10 : CodeSet::None;
  SetIndicator(control, indicator);
}

// 1 stands for ICD-9 and 2 for ICD-10, as in the lookup's Version. The indicator decides first. A
// code without one is taken as ICD-9, and only an empty field follows the default set, where None
// again gives 1.
int PocValidation::OfferedCodeSet(std::string_view control) const {
  if (!form_.core().settings.EnableIcd10CodeSupport) return 1;
  const char indicator = IndicatorOf(control);
  if (indicator == '0') return 2;
  if (indicator == '9') return 1;
  if (!Trim(form_.view().value(control)).empty()) return 1;
  return DefaultCodeSet() == CodeSet::Icd10 ? 2 : 1;
}

void PocValidation::LookupChosen(const form::PocLookupRequest& r, const std::string& chosen) {
  switch (r.kind) {
    case form::lkPatientPcn:
    case form::lkPatientName: {
      reference::parties::TPatientSelection patient;
      if (retrievePatient && retrievePatient(chosen, patient)) {
        FillPatient(patient);
        // The form is already filled, so PCNExit must not look the patient up again when the field
        // is left.
        patientChosen_ = true;
        pcnChanged_ = false;
        lastLookedUpPCN_ = Trim(patient.PCN);
      }
      break;
    }
    case form::lkProvider: {
      reference::parties::TProviderSelection provider;
      // The chosen text is a record number here, not a provider ID, so the ID is passed empty.
      if (retrieveProvider && retrieveProvider(std::atoi(chosen.c_str()), "", "", provider) && provider.Found)
        FillProvider(provider, r.control);
      providerTyped_ = false;
      break;
    }
    case form::lkPhysicianId:
    case form::lkPhysicianName: {
      reference::parties::TUPINSelection physician;
      if (retrievePhysician && retrievePhysician(chosen, physician))
        WithLoadCounterDown([&] { FillPhysician(physician); });
      break;
    }
    case form::lkDiagnosis:
    case form::lkProcedure: {
      // The first character tells the code set and the rest is the code: 0I10 marks ICD-10 and
      // fills I10. Any other first character counts as ICD-9, and a text shorter than two
      // characters holds no code.
      if (chosen.size() < 2) break;
      const char indicator = chosen[0] == '0' ? '0' : '9';
      // The indicator is a fill and comes first, so that an exit the
      // auto-tab brings about checks the code with it and finds nothing
      // left to look up; the code itself is handled as a typed one.
      SetIndicator(r.control, indicator);
      {
        fw::FlagScope choosing(choosingCode_);
        WithLoadCounterDown([&] { SetTypedAndStore(r.control, chosen.substr(1)); });
      }
      // The exit check does not run its lookup for a chosen code, so the set is remembered here
      // instead.
      LastCodeSet() = indicator == '0' ? CodeSet::Icd10 : CodeSet::Icd9;
      codeChanged_ = false;
      break;
    }
    default:
      SetAndStore(r.control, chosen);
      break;
  }
}

}  // namespace attachments::plan_of_care::validation
