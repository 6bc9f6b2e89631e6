/*
 * Keeps the certificate of the current service line in step between the form's controls, the
 * line's in-memory record and the form's storing hooks. InitializeCmnFrame needs one pass with
 * firstTime set, because that pass fills the texts and hooks the handlers through which later
 * input arrives. An exit handler converts the control's text, sets it in the line and then hands
 * the control to a hook. A changed certificate code also swaps the visible question pages and
 * empties the answers. Loading scopes and the page-switching guard mark the changes the code makes
 * itself, and the storing exit handler does nothing while the form is loading.
 */
#include "claims/professional/dmeframe/dme_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "claims/professional/dmeframe/cmn_forms.h"
#include "claims/professional/dmeframe/cmn_question_pages.h"
#include "claims/professional/dmeframe/dme_frame_controls.h"
#include "claims/professional/lines/entry_ports.h"
#include "core/forms/form_helpers.h"
#include "reference/parties/lookups/party_lookups.h"

namespace claims::professional::dmeframe {

using framework::ControlClass;
using framework::ControlEvent;
using framework::ControlSpec;
using framework::LoadScope;
using lines::Trim;

namespace {

constexpr std::string_view kCertType = "CmnCertType";

// The fields the certificate's answers and certification leave when its form
// code changes: everything but the flags, the code, the certificate form,
// the ordering physician and the patient's height and weight.
bool ClearedOnFormChange(std::string_view field) {
  // These are the fields of the general page that outlive a new code. ClearCmnAnswers names the
  // controls of that page's other fields one by one, so a field added to the page has to be
  // settled in both places, or the line and the screen would disagree after a clear.
  static const std::string_view kept[] = {"D_CMN_FLG1", "D_CMN_FLG2", "D_CMNTYPE", "D_CERTFORM", "D_ORDRUPN",
                                          "D_ORDRID",   "D_ORDRLN",   "D_ORDRFN",  "D_ORDRMI",   "D_ORDRSX",
                                          "D_ORDRAD1",  "D_ORDRAD2",  "D_ORDRCTY", "D_ORDRST",   "D_ORDRZIP",
                                          "D_ORDRPHN",  "D_PATHGHT",  "D_PATWGHT"};
  return std::find(std::begin(kept), std::end(kept), field) == std::end(kept);
}

// The rfind call with position 0 matches only at the start of the name, so it is a plain prefix
// test. The field groups here decide both how typed text is stored and, for dates, how a stored
// value is shown.
bool IsDateField(std::string_view f) {
  return f == "D_INITDT" || f == "D_RECRTDT" || f == "D_CRTSGNDT" || f == "D_OTESTDT" || f == "D_OTESTDT4" ||
         f.rfind("D_RDL", 0) == 0;
}
bool IsWholeNumberField(std::string_view f) {
  return f == "D_PATHGHT" || f == "D_PATWGHT" || f == "D_LENGNEED" || f.rfind("D_RNL", 0) == 0;
}
bool IsNumberField(std::string_view f) {
  return f.rfind("D_RPL", 0) == 0 || f == "D_OABLDGAS" || f == "D_OOXIMTRY" || f == "D_OABLGAS4" ||
         f == "D_OOXMTRY4";
}
bool IsDigitsField(std::string_view f) { return f == "D_ORDRPHN" || f == "D_ORDRZIP" || f == "D_OTFZIP"; }

// Cuts a linked field at its parenthesis: "D_X(2)" gives "D_X". Without one, find returns npos and
// substr keeps the whole name.
std::string FieldOf(const ControlSpec& c) { return c.linkedField.substr(0, c.linkedField.find('(')); }

}  // namespace

PhysicianRetrieval DefaultPhysicianRetrieval() {
  return [](const std::string& id, TUPINSelection& physician) {
    // The record is emptied first because the test below reads leftover IDs as a sign of a shared
    // ID; values from an earlier retrieval would turn a 0 into a 2.
    physician = {};
    if (reference::parties::RetrievePhysician(id, physician)) return 1;
    // An ID two rows share leaves the first row read but not found.
    return !Trim(physician.UPIN).empty() || !Trim(physician.NPI).empty() ? 2 : 0;
  };
}

// Checks that the certificate holds the field and then converts by field group, not by control
// class. When it returns false, value is left as the caller passed it.
bool CmnMemoryValue(std::string_view field, std::string_view text, std::string& value) {
  bool known = false;
  for (std::string_view f : document::CmnFields())
    if (f == field) known = true;
  if (!known) return false;
  if (IsDigitsField(field)) {
    value = core::forms::ExtractDigits(text);
  } else if (IsDateField(field)) {
    value = lines::ViewDateToStored(text);
  } else if (IsWholeNumberField(field)) {
    // Blank text stays blank instead of becoming "0", so an unanswered number can be told from a
    // zero. A fraction is cut, not rounded: a number read as 72.9 is stored as "72".
    const std::string t = Trim(text);
    value = t.empty() ? std::string() : std::to_string(static_cast<long>(std::trunc(lines::ReadNumber(t))));
  } else if (IsNumberField(field)) {
    // As with whole numbers, blank stays blank; other text is read as a number and written again,
    // so the stored form doesn't depend on how it was typed.
    const std::string t = Trim(text);
    value = t.empty() ? std::string() : lines::FormatNumber(lines::ReadNumber(t), 1);
  } else {
    value = Trim(text);
  }
  return true;
}

// The way back from CmnMemoryValue, for showing only. The order of the tests matters: a date is
// recognised by control class or field, then a phone by class, then a long zip by field. A stored
// zip of "123456789" shows as "12345-6789", while "12345" has nothing after the fifth digit and
// shows unchanged.
std::string CmnShownValue(const ControlSpec& control, std::string_view field, std::string_view stored) {
  const std::string s = Trim(stored);
  if (control.cls == ControlClass::DateEdit || IsDateField(field)) return lines::StoredDateToView(s);
  if (control.cls == ControlClass::PhoneEdit) return core::forms::FormatPhoneNumber(s);
  if ((field == "D_ORDRZIP" || field == "D_OTFZIP") && s.size() > 5) return s.substr(0, 5) + "-" + s.substr(5);
  return s;
}

// Works out once which controls belong to the frame and on which page each lies; later ownership
// and page questions are answered from that map. The object keeps references to the form and the
// table, and dataControls_ points at the table's own rows, so both must outlive the frame and the
// rows must stay where they are.
TFrameDmepos::TFrameDmepos(form::ProfessionalFormContext& form, const framework::ControlTable& controls,
                           DmeFrameSettings settings)
    : form_(form), table_(controls), settings_(std::move(settings)) {
  // The frame's controls: everything under its page control.
  std::map<std::string, std::string, std::less<>> parentOf;
  // The parents are gathered in a pass of their own, so a control may stand before its parent in
  // the table.
  for (const ControlSpec& c : table_.controls()) parentOf[c.name] = c.parent;
  for (const ControlSpec& c : table_.controls()) {
    std::string page;
    // Climbs from the control through its parents until one sits directly under the page control;
    // that one is the page. An answer in a scroll box climbs answer, box, page. A page finds
    // itself at the first step and so maps to itself. The page control and everything outside it
    // run out of known parents and get no page.
    for (std::string p = c.name; !p.empty();) {
      const auto it = parentOf.find(p);
      if (it == parentOf.end()) break;
      if (it->second == kCmnPageControl) {
        page = p;
        break;
      }
      p = it->second;
    }
    if (page.empty()) continue;
    pageOf_[c.name] = page;
    // Labels and panels stay in pageOf_ but not here, so clearing, read-only switching and the
    // exit hooks reach only controls that edit a field.
    if (IsDataClass(c.cls) && !c.linkedField.empty()) dataControls_.push_back(&c);
  }
}

bool TFrameDmepos::IsDataControl(const ControlSpec& c) const {
  return framework::IsDataClass(c.cls) && !c.linkedField.empty() && pageOf_.count(c.name) != 0;
}

bool TFrameDmepos::Owns(std::string_view control) const { return pageOf_.find(control) != pageOf_.end(); }

std::string TFrameDmepos::PageOf(std::string_view control) const {
  const auto it = pageOf_.find(control);
  return it == pageOf_.end() ? std::string() : it->second;
}

std::string TFrameDmepos::Text(std::string_view control) const { return Trim(form_.view.value(control)); }

// currentLine counts from 0. A negative number or one past the last line means there is no current
// line, and callers must be ready for that.
bool TFrameDmepos::LineCurrent() const {
  const int line = form_.document.currentLine;
  return line >= 0 && line < static_cast<int>(form_.copy().lines.size());
}

// The pointer leads into the form copy's own line, so what is set through it changes the claim in
// memory at once. It is null without a current line.
document::LineRecord* TFrameDmepos::CurrentLine() {
  return LineCurrent() ? &form_.copy().lines[static_cast<std::size_t>(form_.document.currentLine)] : nullptr;
}

void TFrameDmepos::Store(std::string_view control) {
  if (form_.hooks.storeControlValue) form_.hooks.storeControlValue(control, true);
}

// A line that already has data goes through the form's full field exit. For an empty line, for no
// line, or when the form gave no such hook, the value is only stored.
void TFrameDmepos::FieldExitOrStore(std::string_view control) {
  document::LineRecord* line = CurrentLine();
  if (line && document::LineHasData(*line) && form_.hooks.fieldExit) {
    form_.hooks.fieldExit(control);
  } else {
    Store(control);
  }
}

// Shown entries take no input, so the first question of another kind is where the focus can go. A
// page that is unknown or has nothing to enter gives "".
std::string TFrameDmepos::FirstControlOf(std::string_view page) const {
  if (page == kGeneralPage) return std::string(kCertType);
  if (const CmnQuestionPage* p = FindCmnQuestionPage(page))
    for (const CmnQuestion& q : p->questions)
      if (q.input != AnswerInput::Shown) return q.control;
  return {};
}

std::string TFrameDmepos::rememberedFocus(std::string_view page) const {
  const auto it = focus_.find(page);
  return it == focus_.end() ? std::string() : it->second;
}

// Forgets where the user was on each page, so that the next visit starts at the page's first
// entry. Needed after a change of code, when the old position may belong to answers just cleared.
void TFrameDmepos::ResetPageFocusControls() {
  focus_[std::string(kGeneralPage)] = FirstControlOf(kGeneralPage);
  for (const CmnQuestionPage& p : CmnQuestionPages()) focus_[p.page] = FirstControlOf(p.page);
}

// Initialisation.
void TFrameDmepos::InitializeCmnFrame(bool firstTime) {
  // This part must run once for a frame: it hooks the handlers, and a second run would hook the
  // Enter handlers again and blank the edits. The later part is repeated whenever a line is shown.
  if (firstTime) {
    // The scope lasts for the whole first-time block, so filling the texts and emptying the edits
    // counts as loading and not as input by the user.
    LoadScope loading(form_.load());
    for (const CmnQuestionPage& p : CmnQuestionPages()) {
      for (const CmnNote& n : p.notes) form_.view.setValue(n.name, n.text);
      for (const CmnQuestion& q : p.questions) {
        if (!q.number.empty()) form_.view.setValue("lbl" + q.control + "No", q.number);
        form_.view.setValue("lbl" + q.control, q.label);
        if (!q.caption.empty()) form_.view.setValue("lbl" + q.control + "Part", q.caption);
      }
    }
    menu_ = CmnFormMenu(settings_.deactivatedForms);
    if (window.attachLookupLists) window.attachLookupLists();
    HookFrameEditEvents();
    ClearFrameEdits();
    for (std::string_view hidden : {"CmnCertTypeActual", "AttCmnFlag1", "AttCmnFlag2"})
      form_.view.setVisible(hidden, false);
    if (form_.readOnly) SetDataControlsReadOnly(true);
    if (window.applyFieldHints) window.applyFieldHints();
    initialized_ = true;
  }
  ResetPageFocusControls();
  // Takes the code on show as the starting point, so that leaving the control without a change
  // does not look like a new code and clear the answers.
  entryText_ = Text(kCertType);
  if (window.showHints) window.showHints(settings_.showHints);
  ShowCmnLineHeader();
  ShowCmnFormPages(form_.view.value(kCertType));
  // The frame starts on its general page; the pages around the frame stay
  // as they are, so that showing the line again turns no page of the user's.
  framework::PageSwitchScope switching(form_.guards.switchingPage);
  form_.view.selectPage(kGeneralPage);
}

void TFrameDmepos::ReleaseCmnFrame() {
  // A second call does nothing, so the window's menus are released at most once.
  if (released_) return;
  if (window.releaseMenus) window.releaseMenus();
  menu_.clear();
  released_ = true;
}

// Empties the controls only; neither the line's certificate nor its stored row is touched, unlike
// in ClearCmnAnswers.
void TFrameDmepos::ClearFrameEdits() {
  LoadScope loading(form_.load());
  for (const ControlSpec* c : dataControls_) form_.view.setValue(c->name, "");
}

void TFrameDmepos::SetDataControlsReadOnly(bool readOnly) {
  for (const ControlSpec* c : dataControls_) form_.view.setReadOnly(c->name, readOnly);
  readOnly_ = readOnly;
}

void TFrameDmepos::ShowCmnLineHeader() {
  LoadScope loading(form_.load());
  framework::FormView& v = form_.view;
  const document::LineRecord* line = CurrentLine();
  // Without a line the captions stand alone. The array must keep the order and the count of
  // kHeaderLabels, since both are walked by the same index.
  if (!line) {
    const char* bare[] = {"Claim Line:", "HCPCS Code:", "Modifier:", "POS:", "Diagnosis (ICD-9)", "DOB:", "Sex:"};
    for (int i = 0; i < 7; ++i) v.setValue(kHeaderLabels[i], bare[i]);
    v.setValue(kImmDrugsHcpcs, "");
    return;
  }
  v.setValue("lblCmnClaimLine", "Claim Line:  " + std::to_string(form_.document.currentLine + 1));
  v.setValue("lblCmnHCPCS", "HCPCS Code:  " + Trim(line->values.Get("L_HCPCS")));
  v.setValue("lblCmnModifier", "Modifier:  " + Trim(line->values.Get("L_MOD1")));
  v.setValue("lblCmnPOS", "POS:  " + Trim(line->values.Get("L_POS")));
  std::string diagnosis = "Diagnosis (ICD-9)";
  const char* separators[] = {"    1.  ", "    2.  ", "    3.  ", "    4.  "};
  // Stops at the first empty code instead of skipping it: with codes 1 and 3 filled and 2 empty,
  // only the first appears.
  for (int i = 1; i <= 4; ++i) {
    const std::string code = Text("DiagCode" + std::to_string(i));
    if (code.empty()) break;
    diagnosis += separators[i - 1] + code;
  }
  v.setValue("lblCmnDiagnosis", diagnosis);
  // The view shows the birth date as "MM/DD/YYYY"; a claim without one shows the caption alone.
  v.setValue("lblCmnDOB", "DOB:  " + Text("PatDOB"));
  v.setValue("lblCmnSex", "Sex:  " + Text("PatSex"));
  v.setValue(kImmDrugsHcpcs, Trim(line->values.Get("L_HCPCS")));
}

// Hides all question pages before showing those of the form, so none is left over from the
// previous code. A code without a form leaves them hidden and makes the certificate form empty.
void TFrameDmepos::ShowCmnFormPages(const std::string& formCode) {
  framework::FormView& v = form_.view;
  for (const CmnQuestionPage& p : CmnQuestionPages()) v.setVisible(p.page, false);
  const CmnForm* form = FindCmnForm(formCode);
  if (form)
    for (std::string_view page : form->pages) v.setVisible(page, true);
  const std::string certForm = form ? std::string(form->certForm) : std::string();
  LoadScope loading(form_.load());
  v.setValue("CmnCertTypeActual", certForm);
  // A claim that takes no writes keeps its row as stored: the shown
  // certificate form reaches the line's row only through the write gate.
  if (document::LineRecord* line = CurrentLine()) {
    // The line in memory takes the certificate form in either case; only the storing below asks
    // the gate.
    line->cmn.Set("D_CERTFORM", certForm);
    if (form_.gate.Allows(framework::ClaimWrite::ClaimData)) Store("CmnCertTypeActual");
  }
}

// Empties the answers in the line and in the controls. On a changed code it runs after
// ShowCmnFormPages, whose new certificate form survives because D_CERTFORM is among the kept
// fields.
void TFrameDmepos::ClearCmnAnswers() {
  // The test has to come before the loading scope below, since it asks whether somebody else is
  // loading the form; in that case the values arriving must not be wiped.
  if (form_.loading() || !LineCurrent()) return;
  document::LineRecord& line = *CurrentLine();
  for (std::string_view f : document::CmnFields())
    if (ClearedOnFormChange(f)) line.cmn.Set(f, "");
  LoadScope loading(form_.load());
  // The general page mixes kept and cleared fields, so its cleared controls are named here and the
  // loop after this one skips the page. Each control is emptied before it is stored, so that the
  // blank is what the hook finds.
  for (const char* c : {"CmnType", "CmnOnFile", "CmnInitialDate", "CmnRevisedDate", "CmnEstLength", "CmnReplacement",
                        "CmnOrdrPhysSigDate"}) {
    form_.view.setValue(c, "");
    Store(c);
  }
  for (const ControlSpec* c : dataControls_) {
    if (PageOf(c->name) == kGeneralPage) continue;
    form_.view.setValue(c->name, "");
    Store(c->name);
  }
}

// Events.
void TFrameDmepos::HookFrameEditEvents() {
  framework::HandlerBinder& b = form_.handlers;
  b.Attach(kCertType, ControlEvent::Enter, [this](std::string_view) { CmnCertTypeEnter(); });
  b.Take(kCertType, ControlEvent::Exit, [this](std::string_view) { CmnCertTypeExit(); });
  b.Attach("CmnOrdrPhysUPIN", ControlEvent::Enter, [this](std::string_view) { PhysIDEnter(); });
  b.Take("CmnOrdrPhysUPIN", ControlEvent::Exit, [this](std::string_view) { CmnOrdrPhysUPINExit(); });
  b.Take("CmnOrdrPhysZip", ControlEvent::Exit, [this](std::string_view) { CmnOrdrPhysZipExit(); });
  for (const CmnQuestionPage& p : CmnQuestionPages()) {
    // Only a page with a successor needs a handler for going on. Its last question that takes
    // input is the one that gets it.
    if (p.nextPage.empty()) continue;
    std::string last;
    for (const CmnQuestion& q : p.questions)
      if (q.input != AnswerInput::Shown) last = q.control;
    b.Take(last, ControlEvent::Exit, [this](std::string_view c) { LastFieldExit(c); });
  }
  for (const ControlSpec* c : dataControls_) {
    if (b.Has(c->name, ControlEvent::Exit)) continue;
    b.Take(c->name, ControlEvent::Exit, [this](std::string_view control) { LineAttCmnOnExit(control); });
  }
}

void TFrameDmepos::CmnCertTypeEnter() { entryText_ = Text(kCertType); }

// Compares with the code noted on entry. The pages are switched and the old answers cleared before
// the code itself is stored; that last step also runs when nothing changed.
void TFrameDmepos::CmnCertTypeExit() {
  const std::string code = Text(kCertType);
  if (code != entryText_) {
    ShowCmnFormPages(code);
    ClearCmnAnswers();
    ResetPageFocusControls();
  }
  LineAttCmnOnExit(kCertType);
}

// The common path of an exit: the converted value goes into the line first, then the form's hook
// is called, so the hook meets a line that is already up to date. A field the certificate doesn't
// hold skips the first step but still reaches the hook.
void TFrameDmepos::LineAttCmnOnExit(std::string_view control) {
  if (form_.loading() || !LineCurrent()) return;
  const ControlSpec* c = table_.find(control);
  if (!c) return;
  const std::string field = FieldOf(*c);
  std::string value;
  if (CmnMemoryValue(field, form_.view.value(control), value)) CurrentLine()->cmn.Set(field, value);
  FieldExitOrStore(control);
}

// Notes the ID through a pointer that may lead to the claim form's own variable, so it must not be
// null. The exit compares against it to avoid a new retrieval for an unchanged ID.
void TFrameDmepos::PhysIDEnter() { *enteredId = Text("CmnOrdrPhysUPIN"); }

void TFrameDmepos::CmnOrdrPhysUPINExit() {
  const std::string id = Text("CmnOrdrPhysUPIN");
  // An unchanged or empty ID is not looked up, which also keeps name and address details edited by
  // hand from being overwritten when the user merely passes through.
  if (!form_.loading() && LineCurrent() && !id.empty() && id != *enteredId && retrievePhysician) {
    TUPINSelection physician;
    const int found = retrievePhysician(id, physician);
    // One match fills all the physician's controls. The UPIN shown may then differ from what was
    // typed, and the storing at the end reads the control again, so it takes the filled-in one.
    if (found == 1) {
      FillOrderingPhysician("CmnOrdrPhysUPIN", physician);
    } else if (found == 2 && settings_.nonUniqueForcedLookup) {
      // Several physicians share the ID: the focus goes back and an F2 key is posted so that the
      // user picks one. The early return leaves the ambiguous ID unstored. With the setting off,
      // or with no match, the typed text is stored as it stands.
      form_.view.setFocus("CmnOrdrPhysUPIN");
      form_.view.postKey({framework::vkF2, framework::ssNone});
      return;
    }
  }
  LineAttCmnOnExit("CmnOrdrPhysUPIN");
}

// Refuses a control outside the frame or without the "CmnOrdrPhys" prefix before anything is
// changed. Without a current line the controls are still filled and passed to the storing hook;
// only the in-memory step is dropped.
bool TFrameDmepos::FillOrderingPhysician(std::string_view control, const TUPINSelection& ph) {
  if (!Owns(control) || std::string_view(control).rfind("CmnOrdrPhys", 0) != 0) return false;
  document::LineRecord* line = CurrentLine();
  LoadScope loading(form_.load());
  const std::pair<const char*, std::string> values[] = {
      {"CmnOrdrPhysUPIN", Trim(ph.UPIN)},       {"CmnOrdrPhysNPI", Trim(ph.NPI)},
      {"CmnOrdrPhysLName", Trim(ph.LastName)},  {"CmnOrdrPhysFName", Trim(ph.FirstName)},
      {"CmnOrdrPhysInit", Trim(ph.MI)},         {"CmnOrdrPhysNameSuffix", Trim(ph.Suffix)},
      {"CmnOrdrPhysAdd1", Trim(ph.Address1)},   {"CmnOrdrPhysAdd2", Trim(ph.Address2)},
      {"CmnOrdrPhysCity", Trim(ph.City)},       {"CmnOrdrPhysState", Trim(ph.State)},
      {"CmnOrdrPhysZip", Trim(ph.Zip)},         {"CmnOrdrPhysPhone", Trim(ph.Phone)}};
  for (const auto& [name, value] : values) {
    const ControlSpec* c = table_.find(name);
    if (!c) continue;
    const std::string field = FieldOf(*c);
    // The control gets the formatted text and the line the trimmed value as retrieved, so a
    // phone's or zip's punctuation is added only for display.
    form_.view.setValue(name, CmnShownValue(*c, field, value));
    if (line) line->cmn.Set(field, value);
    Store(name);
  }
  return true;
}

// Stores the value, then goes on only if the focus has landed on one of the three named buttons,
// as when it runs past the page's last entry. If it went to any other control, the user chose that
// place and stays there.
void TFrameDmepos::LastFieldExit(std::string_view control) {
  LineAttCmnOnExit(control);
  const std::string active = form_.view.activeControl();
  if (active == control || !(active == "BtnSave" || active == "BtnClose" || active == "BtnCancel")) return;
  const std::string page = PageOf(control);
  const CmnQuestionPage* p = FindCmnQuestionPage(page);
  if (!p || p->nextPage.empty()) return;
  // The guard covers both the page change and the focus move, marking them as the frame's own
  // switch.
  framework::PageSwitchScope switching(form_.guards.switchingPage);
  form_.view.showPage(p->nextPage);
  form_.view.setFocus(p->nextFirst);
}

// After the zip the frame moves to the first question page that is visible for the current code.
// The remembered positions are reset beforehand so that PageControlCMNChange picks that page's
// first entry. With no question page visible, the focus is left alone.
void TFrameDmepos::CmnOrdrPhysZipExit() {
  LineAttCmnOnExit("CmnOrdrPhysZip");
  ResetPageFocusControls();
  for (const CmnQuestionPage& p : CmnQuestionPages()) {
    if (!form_.view.visible(p.page)) continue;
    {
      framework::PageSwitchScope switching(form_.guards.switchingPage);
      form_.view.showPage(p.page);
    }
    // Called directly to place the focus, after the scope above has ended; it sets its own guard
    // for that and leaves switchingPage false.
    PageControlCMNChange();
    return;
  }
}

// First half of a page switch by the user: raises the guard, which PageControlCMNChange lowers,
// and notes the control being left.
void TFrameDmepos::PageControlCMNChanging() {
  form_.guards.switchingPage = true;
  const std::string page = form_.view.currentPage(kCmnPageControl);
  if (page.empty()) return;
  const std::string active = form_.view.activeControl();
  if (active != kCmnPageControl) {
    // The position is kept only if the active control lies on the page being left; a control
    // elsewhere could not take the focus when that page comes back.
    if (PageOf(active) == page) focus_[page] = active;
  } else if (focus_[page] == kCmnPageControl) {
    focus_[page] = FirstControlOf(page);
  }
}

void TFrameDmepos::PageControlCMNChange() {
  const std::string page = form_.view.currentPage(kCmnPageControl);
  // A reference into the map, so that a first control chosen here is remembered as well. Indexing
  // adds an empty entry for a page not seen before, which the next test then fills.
  std::string& remembered = focus_[page];
  if (remembered == kCmnPageControl || remembered.empty()) remembered = FirstControlOf(page);
  {
    framework::PageSwitchScope switching(form_.guards.switchingPage);
    if (!remembered.empty()) form_.view.setFocus(remembered);
  }
  // Ends the switch that PageControlCMNChanging began, so it must come after the focus has been
  // placed.
  form_.guards.switchingPage = false;
}

// The menu.
void TFrameDmepos::CmnFormMenuItemClick(std::string_view caption) {
  if (form_.readOnly && !form_.modifyTransmittedGranted) return;
  if (form_.view.readOnly(kCertType)) return;
  if (lookupListItemClick) {
    lookupListItemClick(kCertType, caption);
  } else {
    // The focus goes to the control before its value changes, because CmnCertTypeEnter must note
    // the old code; leaving it below lets CmnCertTypeExit see the new one. The code is the caption
    // up to its first blank: "AB some text" gives "AB", and a caption without a blank is taken
    // whole.
    form_.view.setFocus(kCertType);
    form_.view.setValue(kCertType, caption.substr(0, caption.find(' ')));
  }
  form_.view.setFocus("CmnPatientHeight");
}

// Returns copies in the table's order, so the caller may keep or change them without touching the
// table.
std::vector<ControlSpec> TFrameDmepos::CertificateControls() const {
  std::vector<ControlSpec> out;
  for (const ControlSpec* c : dataControls_) out.push_back(*c);
  return out;
}

}  // namespace claims::professional::dmeframe
