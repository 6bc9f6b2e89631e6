/*
 * Runs one professional claim on its form, from preparation to closing. The constructor joins
 * view, document, paging and feature handlers through hooks in a shared context, and control
 * events then go through that context's binder. InitializeForm comes first for each claim: it
 * picks the header table and has PrepareClaim load the stored rows or append new ones. ShowModal
 * or SaveSilently follows, and UnInitializeForm ends the claim. Edits of header fields pass the
 * document's write gate, so a read-only claim refuses them.
 */
#include "claims/professional/form/claim_form_1500.h"

#include "claims/document/read_optimisation.h"
#include "claims/professional/lookups/entry_registration.h"
#include "claims/professional/recurring/register_recurring.h"

#include "claims/professional/attachments/register_attachments.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "claims/document/locate_or_append.h"
#include "claims/framework/cycle/claim_kind.h"
#include "claims/framework/error_presenter.h"
#include "claims/framework/typed_store.h"
#include "claims/professional/error_display/register_error_display.h"
#include "claims/professional/field_exit/register_field_exit.h"
#include "claims/professional/keyboard/register_keyboard.h"
#include "claims/professional/header/register_header_handlers.h"
#include "claims/professional/save/professional_save.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/forms/control_tag.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "edits/edit_engine_services.h"
#include "edits/edit_runs.h"
#include "edits/reference_tables.h"

namespace claims::professional::form {

using framework::ControlClass;
using framework::ControlEvent;
using framework::ControlSpec;
using framework::FormKey;
using framework::LoadScope;

namespace {

constexpr int kKeyConsumed = 3;
// Selects the counter that NewClaim draws claim numbers from.
constexpr int kProfessionalClaimCounter = 6;
constexpr int kLinePagesShownAtStart = 5;

// Removes blanks only, not tabs. For an all-blank text find_last_not_of gives npos, and npos + 1
// is 0, so the first erase empties the string; the min then keeps the second erase within its
// size.
std::string Trim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
  return s;
}
// Takes the code out of a menu caption of the form "code - name": "11 - Office" gives "11". A
// caption without a blank is returned whole, since substr accepts npos as a length.
std::string FirstWord(std::string_view caption) {
  std::string s = Trim(std::string(caption));
  return s.substr(0, s.find(' '));
}
// Memos are not included. Callers that want them as well test for ControlClass::Memo themselves.
bool IsEditClass(ControlClass c) {
  return c == ControlClass::Edit || c == ControlClass::DateEdit || c == ControlClass::NumEdit ||
         c == ControlClass::PhoneEdit;
}

// The local date as YYYYMMDD, the form that DateFromYYYYMMDD takes in NewClaim.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%Y%m%d", &tm);
  return buffer;
}

}  // namespace

// After a pick from the lookup list LookupListItemClick moves on to the next tab stop, except from
// these controls. The transparent comparison lets it search with a string_view.
const std::set<std::string, std::less<>>& EditsKeepingFocusAfterPick() {
  static const std::set<std::string, std::less<>> edits = {
      "RefPhysIDType",         "FacilityIDType",        "LineFacilityIDType",    "Refer2ndPhysIDType",
      "SuperPhysIDType",       "AstSurgPhysIDType",     "LineRndProvIDPayerID",  "LinePurSvcsIDPayerID",
      "LineSupProvIDPayerID",  "LineOrdProvIDPayerID",  "LineRefProvIDPayerID",  "LineRef2ndProvIDPayerID",
      "LineAsstSurgIDPayerID", "LineFacilityIDPayerID"};
  return edits;
}

ProfessionalClaimForm::ProfessionalClaimForm(core::Core& core, platform::UserInteraction& interaction,
                                             framework::FormView& view, HeaderPanel& panel)
    : core_(core),
      ui_(interaction),
      view_(view),
      panel_(panel),
      table_(ClaimForm1500Controls()),
      doc_(core, interaction),
      ctx_(view, guards_, doc_),
      paging_(ctx_, table_),
      cobHandlers_(ctx_, paging_, table_) {
  // Paging and COB frames are members of the form, so the context only points to them and must not
  // be used after the form is gone.
  ctx_.paging = &paging_;
  ctx_.cobFrames = &frames_;
  doc_.pageTop = [this](framework::LinkedBinding& b) { return paging_.PageTopOf(b); };
  // Values that the form fills in itself must not start an edit, and an edit already running is
  // not started twice.
  doc_.startClaimEdit = [this] {
    if (!ctx_.loading() && !panel_.Editing()) panel_.StartEdit();
  };
  // The frames are built on first use, before their pages come into view.
  doc_.showCobPages = [this](bool on) {
    if (on) CreateCobFrames();
    ShowCobPages(on);
  };
  doc_.createDmeFrame = [this] { CreateDmeFrame(); };
  panel_.onScatter = [this] { Scatter(); };
  panel_.onEditStatusChange = [this](bool editing) {
    if (ctx_.hooks.editStatusChanged) ctx_.hooks.editStatusChanged(editing);
  };
  paging_.setPageCaption = [this](std::string_view page, const std::string& caption) { view_.setValue(page, caption); };
  // The session's header may be the shared table or the claim list's own table, so the one with
  // the same data handle is taken. If neither matches, the shared table is the fallback, and it
  // can be null: PrepareClaim then returns false.
  headerTable = [](const framework::ClaimSession& s) -> dbaccess::TCBTable* {
    dbaccess::TCBTable* shared = core::SharedTable(framework::ProfessionalClaimKind().SharedSlot);
    if (shared && shared->DataHandle() == s.Header.data) return shared;
    dbaccess::TCBTable* list = core::core().*(framework::ProfessionalClaimKind().ListTableSlot);
    if (list && list->DataHandle() == s.Header.data) return list;
    return shared;
  };
  // The form's own store until the field exit processing is registered.
  ctx_.hooks.fieldExit = [this](std::string_view c) { StoreControl(c, true); };
  // This default answers true whatever StoreControl returned, so it never holds back the save
  // button, which stops on false.
  ctx_.hooks.storeControlValue = [this](std::string_view c, bool append) {
    StoreControl(c, append);
    return true;
  };
  ctx_.hooks.recalculateClaimTotals = [this](bool charges) { RecalculateClaimTotals(charges); };
  // Sorts the controls once into two lists. unboundEdits_ takes edits and memos without a header
  // field, which are blanked for each claim. payerControls_ takes edits linked to a CP field of
  // payer 1 to 3: CP_PAYID(2) becomes slot 1 with field CP_PAYID. Both lists point into table_, so
  // its controls must not be rebuilt while the form lives.
  for (const ControlSpec& c : table_.controls()) {
    if ((IsEditClass(c.cls) || c.cls == ControlClass::Memo) && c.fieldName.empty()) unboundEdits_.push_back(&c);
    if (!IsEditClass(c.cls) || !c.fieldName.empty()) continue;
    const auto under = c.linkedField.find('_');
    if (under == std::string::npos || c.linkedField.substr(0, under) != "CP") continue;
    const auto open = c.linkedField.find('(');
    if (open == std::string::npos) continue;
    // Reads a single digit after the bracket. Any other character falls outside 1 to 3 and the
    // control is left out.
    const int payer = c.linkedField[open + 1] - '0';
    if (payer < 1 || payer > 3) continue;
    payerControls_.push_back({&c, static_cast<std::size_t>(payer - 1), c.linkedField.substr(0, open),
                              cobframes::CobPayerOfControl(c.name) != 0, 0, 0});
  }
  // Comes last, because the registrations it makes build on the hooks set above.
  FormCreate();
}

// The panel is held by reference and can outlive the form. Its callbacks capture this, so they are
// dropped before anything else is released.
ProfessionalClaimForm::~ProfessionalClaimForm() {
  panel_.onScatter = nullptr;
  panel_.onEditStatusChange = nullptr;
  FormDestroy();
}

// Does the setup needed once per form, not per claim: limits, the menu of lines of business, first
// visibility, and the handler registrations in the order their dependencies demand.
void ProfessionalClaimForm::FormCreate() {
  activatePending_ = firstActivateChecks_ = firstActivateExits_ = true;
  lobs_.clear();
  common::LoadProfessionalLobInfoList(lobs_, false);
  // The limit is the smallest positive maximum among the lines of business, but at least the 6
  // rows of the grid. Maxima of 50 and 28 give 28, and a single maximum of 4 gives 6. An entry of
  // 0 sets no limit, so with no positive entry 9999 remains.
  int lines = 9999;
  for (const common::TSystemLOBInfo& l : lobs_)
    if (l.MaxClaimLines > 0 && l.MaxClaimLines < lines) lines = l.MaxClaimLines;
  ctx_.limits.defaultMaxLines = std::max(lines, 6);
  ctx_.limits.maxLines = ctx_.limits.defaultMaxLines;
  const core::Settings& s = core_.settings;
  // These settings can raise the row counts but not take them below 3.
  ctx_.limits.payerCas = std::max(3, static_cast<int>(s.MaxPayerCasLineCount1500));
  ctx_.limits.payerMoa = std::max(3, static_cast<int>(s.MaxPayerMoaAmtLineCount1500));
  ctx_.limits.lineSvd = std::max(3, static_cast<int>(s.MaxLineSvdLineCount1500));
  ctx_.limits.lineSvdCas = std::max(3, static_cast<int>(s.MaxLineSvdCasLineCount1500));
  paging_.ApplyLimits();
  doc_.lobMenu.clear();
  for (const common::TSystemLOBInfo& l : lobs_) doc_.lobMenu.push_back(l.Code + " - " + l.Name);
  HookControls();
  // Line pages from the sixth on appear on demand.
  int index = 0;
  // The counter advances only for pages of PageControlLines, because the tests before it
  // short-circuit. Pages 0 to 4 stay visible and the rest are hidden.
  for (const ControlSpec& c : table_.controls())
    if (c.cls == ControlClass::Page && c.parent == "PageControlLines" && index++ >= kLinePagesShownAtStart)
      view_.setVisible(c.name, false);
  view_.showPage(kPatientPage);
  view_.showPage(kLineItemsPage);
  view_.showPage("tabExtPayerPrimary");
  if (ctx_.hooks.layoutLocalFields) ctx_.hooks.layoutLocalFields();
  view_.setValue("lblCopyrightCPT", core_.settings.CopyrightAMA_CPT);
  view_.setVisible("BtnCancelRun", false);
  for (const ControlSpec& c : table_.controls())
    if (c.name.find("Surrogate") != std::string::npos) view_.setVisible(c.name, false);
  // The diagnoses' version indicators are kept by the form, not typed.
  for (const char* c : {"DiagVS", "lblDiagVS"}) view_.setVisible(c, false);
  // handler registrations
  // The error display first: it makes the form's error list, and the field
  // exit and the save record their entries in that list.
  error_display::ProfessionalErrorDisplay* errors = error_display::RegisterProfessionalErrorDisplay(ctx_, table_);
  // Null when there is no error display. The field exit and the save then receive a null list, and
  // no position key is set further down.
  edits::TEditValidationList* list = errors ? &errors->list() : nullptr;
  // Exits stay suspended until the first FormActivate and again while the form closes, so focus
  // moves made by the form itself do not validate. The returned object is captured by reference
  // below and must last as long as the document and the save that call it.
  field_exit::ProfessionalFieldExitHandlers& exits = field_exit::RegisterProfessionalFieldExit(
      ctx_, table_,
      {.suspended = [this] { return firstActivateExits_ || closing_ || forceClose_; },
       .scattering = {},
       .beforeFirstActivation = [this] { return firstActivateChecks_; }},
      list);
  // "Cancel &Run" stops the run and closes the form as Close does.
  exits.buttons.closeForm = [this] { Close(); };
  // The clean-up and the save ask the form's payer controls, not the row.
  doc_.payerHasData = [&exits](int slot) { return exits.exit.PayerHasData(slot); };
  save_ = save::RegisterProfessionalSave(ctx_, table_, list);
  // save_ can be null, so each later use tests it first.
  if (save_) {
    // Save and Cancel end this form's session, and a save the master panel's edit mode.
    save_->session = [this] { return session_; };
    save_->endEdit = [this] { panel_.EndEdit(); };
  }
  // One order of entries for the exits and the save: the error display's keys.
  if (errors) {
    // Both the exits and the save get this same function. Different keys would sort the same error
    // to different places in the one list.
    auto key = [errors](std::string_view control, int row, int subRow) {
      return errors->GetControlScreenPosition(control, row, subRow);
    };
    exits.exit.positionKey = key;
    if (save_) save_->positionKey = key;
  }
  // This pointer ends with FormCreate, while RegisterHeaderHandlers stores raw pointers to the
  // object. The registration itself therefore has to keep the object alive.
  const std::shared_ptr<lookups::ProfessionalEntryHandlers> entry =
      lookups::RegisterProfessionalEntryHandlers(ctx_, table_, core_.settings, &ui_);
  RegisterHeaderHandlers(*entry);
  // The line attachments and the DME frame, after the line and lookup
  // handlers whose neighbours they fill.
  attachments::RegisterProfessionalAttachments(ctx_, table_, core_.settings, save_.get());
  // The recurring rows and provider roles (after the lookups: they join the
  // provider fills).
  recurring::RegisterRecurringGroups(ctx_, table_);
  // The keyboard commands, after the handlers whose lookups and line state they use.
  keyboard::RegisterProfessionalKeyboard(
      ctx_, table_, paging_, core_, ui_,
      {.readOnly = [this] { return readOnly_; },
       .useListTable = [this] { return useListTable_; },
       .setDataControlsReadOnly = [this](bool on) { DataControlsReadOnly(on); },
       .setCobFramesReadOnly = [this](bool on) { SetCobFramesReadOnly(on); },
       .close = [this] { ControlEvent("BtnClose", ControlEvent::Click); },
       .exitsSuspended = [this] { return firstActivateExits_; },
       .closing = [this] { return closing_; },
       .loadingClaim = [this] { return doc_.loading; }},
      errors ? errors->TabHooks() : framework::ErrorPresenter::TabToErrorHooks{});
}

// Connects the header handlers and the entry lookups in both directions. First the header side
// gets the lookups and their state through the seams; once it is registered, the entry side gets
// callbacks into the header fields. The second half needs headerHandlers_, so the order cannot be
// turned round.
void ProfessionalClaimForm::RegisterHeaderHandlers(lookups::ProfessionalEntryHandlers& entry) {
  lookups::ProfessionalEntryHandlers* e = &entry;
  lines::EntryState& state = entry.ports.state;
  header::HeaderSeams seams;
  seams.retrievePayer = entry.ports.reads.retrievePayer;
  seams.payerPick = &state.payerPick;
  seams.patientPick = &state.patient;
  seams.payerIdChanged = &state.payerPendingChange;
  seams.fillPayer = [e](int payer) { e->lookup.FillPayerFromSelection(payer); };
  seams.clearPayer = [e](int payer) { e->lookup.ClearPayerFields(payer, false); };
  seams.fillClaimFromPatient = [e] { e->lookup.FillClaimFromPatient(); };
  seams.autoFillBillingProvider = [e] { return e->providers.AutoFillBillingProvider(); };
  // Forgets the provider found before and marks the field as changed, so the old pick is not taken
  // as still valid.
  seams.lookUpBillingProviderAgain = [&state] {
    state.billProviderPick.Found = false;
    state.billProviderChanged = true;
  };
  seams.processMessages = [this] { ui_.processPendingMessages(); };
  seams.useListTable = [this] { return useListTable_; };
  seams.processing = [this] { return ctx_.silent; };
  // Only OK counts as consent. Any other way of ending the question answers false.
  seams.confirm = [this](const std::string& question) {
    return ui_.confirm(question, platform::MessageKind::confirmation, platform::kOkCancel, platform::Button::ok) ==
           platform::ModalResult::ok;
  };
  seams.warn = [this](const std::string& text) { ui_.message(text, platform::MessageKind::warning); };
  headerHandlers_ = header::RegisterProfessionalHeaderHandlers(ctx_, table_, std::move(seams));
  header::HeaderFieldEvents* fields = &headerHandlers_->fields;
  entry.lookup.updatePayerNameReadOnly = [fields](int payer) { fields->UpdatePayerNameReadOnly(payer); };
  // The flag and the remembered number are reset together, so the next comparison starts from the
  // value now on screen.
  entry.lookup.clearPcnChanged = [this] {
    ctx_.remembered.pcnChanged = false;
    ctx_.remembered.pcn = view_.value("PCN");
  };
  entry.ports.saveReturnTabStop = [fields](std::string_view page, std::string_view subPage, std::string_view control) {
    fields->SaveReturnPoint({std::string(page), std::string(subPage), std::string(control)});
  };
  entry.ports.returnFromAutoJump = [fields] { fields->ReturnFromAutoJump(); };
  entry.ports.errorFlashRunning = [this] { return ctx_.errors && ctx_.errors->ErrorFlashRunning(); };
}

void ProfessionalClaimForm::HookControls() {
  auto& binder = ctx_.handlers;
  // The last character of a stem is its row mark. It is cut off because AttachRow takes the bare
  // name and covers the rows itself.
  for (const LineColumn& c : LineGridColumns())
    binder.AttachRow(std::string(c.stem.substr(0, c.stem.size() - 1)), ControlEvent::Enter,
                     [this](std::string_view control) { paging_.LineControlEnter(control); });
  for (const char* b : {"BtnLinesUp", "BtnLinesPageUp", "BtnLinesDown", "BtnLinesPageDown"})
    binder.Attach(b, ControlEvent::Click, [this](std::string_view button) { paging_.BtnLinesClick(button); });
  // The recalculation runs only if the busy guard could be taken. The argument true includes the
  // charges and the balance, not just the units.
  binder.Attach("BtnRecalculate", ControlEvent::Click, [this](std::string_view) {
    framework::BusyScope busy(guards_.busy);
    if (busy && ctx_.hooks.recalculateClaimTotals) ctx_.hooks.recalculateClaimTotals(true);
  });
  binder.Attach("BtnSave", ControlEvent::Click, [this](std::string_view) {
    // Focus first: the field being left runs its exit, and a field whose
    // exit keeps the focus (an error shown the first time) stops the save.
    if (view_.activeControl() != "BtnSave") {
      view_.setFocus("BtnSave");
      ui_.processPendingMessages();
      if (view_.activeControl() != "BtnSave") return;
    }
    // An edit typed into after the focus left it (an automatic advance)
    // has had no exit since: stored now, a text its field refuses stops
    // the save and takes the user back to it.
    if (!ctx_.lastTypedControl.empty() && ctx_.hooks.storeControlValue &&
        !ctx_.hooks.storeControlValue(ctx_.lastTypedControl, false))
      return;
    // saved_ is set before Close so that ShowModal can report it. A refused save leaves the form
    // open. FormCloseQuery asks about cancelling while the panel is in edit mode, which is why the
    // save is given endEdit.
    if (ctx_.hooks.save && ctx_.hooks.save(SaveRequest{})) {
      saved_ = true;
      Close();
    }
  });
  // The button's name is passed on to the hook. Unlike BtnSave, this handler does not move the
  // focus first.
  binder.Attach("BtnSaveWithErrors", ControlEvent::Click, [this](std::string_view b) {
    if (ctx_.hooks.saveWith && ctx_.hooks.saveWith(b)) {
      saved_ = true;
      Close();
    }
  });
  binder.Attach("BtnErrorList", ControlEvent::Click, [this](std::string_view) {
    if (ctx_.hooks.showErrorList) ctx_.hooks.showErrorList(true);
  });
  binder.Attach("BtnClose", ControlEvent::Click, [this](std::string_view) { Close(); });
  // A control with its own exit handler no longer gets the general field exit from ControlEvent,
  // so this handler calls it. COB mode changes only once the focus has really left: an exit that
  // keeps the focus leaves the pages as they are.
  binder.Attach("CobInd", ControlEvent::Exit, [this](std::string_view c) {
    if (ctx_.hooks.fieldExit) ctx_.hooks.fieldExit(c);
    if (view_.activeControl() != c) SetCobActive(view_.value("CobInd") == document::kCobOn, false);
  });
}

// A control's own handlers come first, and the general hooks run only if there were none. The
// field exit hook is for edits, the change hook for memos too. Auto-advance is the exception: it
// follows a change even when an own handler ran.
void ProfessionalClaimForm::ControlEvent(std::string_view control, framework::ControlEvent event) {
  const bool ran = ctx_.handlers.Run(control, event);
  const ControlSpec* c = table_.find(control);
  const bool data = c && (IsEditClass(c->cls) || c->cls == ControlClass::Memo);
  if (!ran && data && event == ControlEvent::Exit && IsEditClass(c->cls) && ctx_.hooks.fieldExit)
    ctx_.hooks.fieldExit(control);
  if (!ran && data && event == ControlEvent::Change && ctx_.hooks.controlChanged) ctx_.hooks.controlChanged(control);
  // A bound edit typed full moves on.
  if (data && event == ControlEvent::Change && ctx_.hooks.autoAdvanceFullField) ctx_.hooks.autoAdvanceFullField(control);
}

// Session preparation.
bool ProfessionalClaimForm::InitializeForm(framework::ClaimSession& session) {
  // The session is kept by pointer until UnInitializeForm clears it, so the caller must keep it
  // alive that long.
  session_ = &session;
  existing_ = session.ExistingClaim;
  readOnly_ = session.ReadOnly;
  useListTable_ = session.UseListTable;
  header_ = headerTable ? headerTable(session) : nullptr;
  doc_.header = header_;
  if (header_ && header_->IsOpen()) {
    // The edit cycle selects its own tag on the engine handle, behind the
    // table object's back: the object selects its claim tag afresh.
    header_->SetTag(std::string(document::kHeaderAllTag));
    header_->SetTag(std::string(document::kHeaderByValueTag));
  }
  // A fresh gate for each claim, as a grant to modify a transmitted claim must not carry over to
  // the next. The context's copy of the grant is cleared below for the same reason.
  doc_.gate = framework::ClaimWriteGate{};
  doc_.gate.Open(readOnly_, useListTable_);
  ctx_.readOnly = readOnly_;
  ctx_.silent = session.Silent;
  ctx_.newClaim = !existing_;
  ctx_.modifyTransmittedGranted = false;
  outcome_ = {};
  // A new claim is prepared with number 0. NewClaim sets the real one, which then goes back into
  // the session.
  const bool ok = PrepareClaim(existing_ ? session.ClaimNumber : 0);
  if (!existing_) session.ClaimNumber = claimNumber_;
  // FormActivate then skips the remembered values and the first focus, though it still releases
  // the suspended exits.
  if (session.AlreadyActivated) activatePending_ = false;
  return ok;
}

bool ProfessionalClaimForm::PrepareClaim(long claimNo) {
  // Rows the preparation appends (a stored line's companions) are no user
  // change: they start no edit.
  struct Loading {
    // The destructor clears the flag on every way out, including the early returns after a
    // failure.
    bool& flag;
    ~Loading() { flag = false; }
  } loading{doc_.loading = true};
  // Start state for the claim. ValidateOnOpen is cleared here as well, so ShowModal has to copy it
  // from the session after the preparation.
  activatePending_ = true;
  saved_ = cancelled_ = validateOnOpen_ = false;
  // The mapping choices count from this claim's preparation to its save.
  if (ctx_.hooks.gemLookupCount) ctx_.hooks.gemLookupCount() = 0;
  claimNumber_ = claimNo;
  doc_.claim = static_cast<std::int32_t>(claimNo);
  ctx_.cobActive = doc_.cobActive = false;
  ctx_.cobEverActive = doc_.cobUsed = false;
  view_.setValue("lblErrorMessage", readOnly_ ? "Claim cannot be modified." : "");
  for (std::string_view page : kAttachmentPages) view_.setVisible(page, false);
  if (ctx_.hooks.forgetAttachmentTabs) ctx_.hooks.forgetAttachmentTabs();
  ShowCobPages(false);
  panel_.Bind(header_);
  // Without a header table the preparation ends before any claim table is opened.
  if (!header_) return false;
  doc_.tables.Open();
  const auto tables = doc_.tables.All();
  claims::document::OptimiseClaimTables(core_, *header_, tables);
  // Remembered so that UnInitializeForm or ReleaseRunTables knows it has to suspend the
  // optimisation again.
  tablesOptimised_ = true;
  edits::OpenEditEngine("");
  // Clears the records and unbound controls of the claim before, ahead of loading, so none of its
  // values can show through where the new claim has no row.
  ResetClaimRecords();
  for (int p = 1; p <= 3; ++p) {
    view_.setVisible("Payer" + std::to_string(p) + "OnImage", false);
    view_.setVisible("Payer" + std::to_string(p) + "OffImage", true);
  }
  bool ok = true;
  // Scatter sets this when the panel calls it during Activate. If it is still false further down,
  // the recurring groups and the first line page are shown there instead, so they are filled once
  // and not twice.
  scattered_ = false;
  if (existing_) {
    if (!doc_.LoadClaim()) return false;
    // Set again in case the load left it cleared, because the rest of the preparation must not
    // start an edit either.
    doc_.loading = true;
    // Must come before Activate: the scatter it can trigger fills the COB frame controls only when
    // the context says that COB is on.
    ctx_.cobActive = doc_.cobActive;
    panel_.Activate();
    // Opening writes nothing to a claim that takes no writes.
    if (doc_.gate.Allows(framework::ClaimWrite::ClaimData) && ctx_.hooks.recalculateClaimTotals)
      ctx_.hooks.recalculateClaimTotals(false);
    ExistingClaimShown();
  } else {
    ok = NewClaim();
    view_.setVisible("BtnShowPaymentHistory", false);
    if (!ok) return false;
  }
  ApplyLobLineLimit(view_.value("LOB"));
  // Two controls stand for the whole form here. If both already have the wanted state, the pass
  // over all controls is skipped, which pays off when claims follow one another in the same form.
  if (view_.readOnly("LOB") != readOnly_ || view_.readOnly("PatLName") != readOnly_) {
    DataControlsReadOnly(readOnly_);
    SetCobFramesReadOnly(readOnly_);
    if (dmeFrame_ && ctx_.hooks.setDmeFrameReadOnly) ctx_.hooks.setDmeFrameReadOnly(readOnly_);
  }
  for (const char* b : {"BtnClearPrimaryPayer", "BtnClearSecondaryPayer", "BtnClearTertiaryPayer"})
    view_.setEnabled(b, !readOnly_);
  for (int k = 1; k <= kLineRowsShown; ++k)
    view_.setEnabled("LineAT" + std::to_string(k), core_.settings.Enable1500ClaimManualAttachments);
  if (ctx_.hooks.updateProviderPinFields) ctx_.hooks.updateProviderPinFields();
  // The recurring groups from their first rows and the first line page, as
  // the panel's scatter has shown them when it ran: nothing since changes them.
  if (!scattered_) {
    // Reached only when the panel did not scatter, so this is the first filling of these rows for
    // the claim.
    if (ctx_.hooks.showRecurringGroups) ctx_.hooks.showRecurringGroups();
    paging_.ShowLinePage(0);
  }
  paging_.SelectServiceLine(0);
  view_.setVisible("BtnSave", !readOnly_);
  // Save and Close follow the edit mode the claim opened in.
  if (ctx_.hooks.editStatusChanged) ctx_.hooks.editStatusChanged(panel_.Editing());
  view_.setVisible("BtnRecalculate", !readOnly_ && core_.settings.Show1500ClaimLineRecalcButton);
  view_.setVisible("lblPaperClaim", HeaderText("MEDIA") == document::kMediaPaper);
  return ok;
}

// Finds which of the three payers the header means and lights its image. The first pass wants the
// header's payer sequence and the same payer ID in that position. If it finds none, the second
// ignores the sequence and wants the payer ID and line of business to agree. The first match wins.
void ProfessionalClaimForm::ExistingClaimShown() {
  const std::string payerI = HeaderText("C_PAYER_I"), payerS = HeaderText("C_PAYER_S"), lob = HeaderText("C_LOB");
  int on = 0;
  for (int p = 1; p <= 3 && on == 0; ++p)
    if (payerS == document::kPayerSeqs[static_cast<std::size_t>(p - 1)] &&
        Trim(view_.value("PayerID" + std::to_string(p))) == payerI)
      on = p;
  if (on == 0 && !payerI.empty() && !lob.empty())
    for (int p = 1; p <= 3 && on == 0; ++p)
      if (Trim(view_.value("PayerID" + std::to_string(p))) == payerI &&
          Trim(view_.value("PayerLOB" + std::to_string(p))) == lob)
        on = p;
  if (on != 0) {
    // PrepareClaim has switched all three payers off, so only the one found needs changing.
    view_.setVisible("Payer" + std::to_string(on) + "OnImage", true);
    view_.setVisible("Payer" + std::to_string(on) + "OffImage", false);
  }
  const std::string status = HeaderText("STATUS");
  // Claims with errors, fatal errors or no processing yet open straight in edit mode. Others wait
  // until the user changes something.
  if (!readOnly_ && (status == document::status::kErrors || status == document::status::kFatal ||
                     status == document::status::kUnprocessed) &&
      !ctx_.loading())
    panel_.StartEdit();
  const std::string location = HeaderText("LOCATION");
  view_.setVisible("BtnShowPaymentHistory",
                   location == document::location::kTransmitted || location == document::location::kPaid);
}

// Appends the header, the primary payer row and the first line for a new claim. Each step returns
// false on failure, so the later ones can rely on those before. The panel is activated only when
// all three rows exist.
bool ProfessionalClaimForm::NewClaim() {
  const CODE4 engine = header_->EngineHandle();
  const int number =
      core::GetNextIDLogged(core_, engine, core_.folders.DataDir, kProfessionalClaimCounter, "PrepareClaim");
  if (number < 0) {
    ReportDatabaseError("Unable to generate a unique Claim Number.");
    return false;
  }
  // Passing -5 reads the engine's lock attempts without changing them. For the append they are
  // multiplied by five, 10 becoming 50, to wait longer for other users. Zero or a negative setting
  // is kept as it is. Both outcomes restore the old value.
  const int attempts = code4lockAttempts(engine, -5);
  code4lockAttempts(engine, attempts > 0 ? attempts * 5 : attempts);
  const bool appended = header_->AppendBlank();
  if (!appended) {
    // The text is fetched before the error code is cleared, and it may be null. The code has to be
    // cleared because the engine refuses most calls while an error is set.
    const char* text = error4text(engine, code4errorCode(engine, 0));
    ReportDatabaseError(std::string("Claim append failed (append) ... Error = [") + (text ? text : "") + "].");
    code4lockAttempts(engine, attempts);
    code4errorCode(engine, 0);
    return false;
  }
  code4lockAttempts(engine, attempts);
  const long recNo = header_->RecNo();
  header_->FlushRecord();
  if (const int rc = d4lock(header_->DataHandle(), recNo); rc < 0) {
    const char* text = error4text(engine, rc);
    ReportDatabaseError("Claim lock failed (append) ... rc = " + std::to_string(rc) + " [" + (text ? text : "") + "].");
    code4errorCode(engine, 0);
    return false;
  }
  // Form, document and session must hold the same number, since the rows appended below are keyed
  // by it.
  claimNumber_ = number;
  doc_.claim = number;
  doc_.headerRecNo = recNo;
  if (session_) session_->ClaimNumber = number;
  header_->ReplaceInteger("CLAIM", number);
  header_->ReplaceString("LOCATION", std::string(document::location::kClaimList));
  header_->ReplaceString("STATUS", std::string(document::status::kUnprocessed));
  header_->ReplaceString("SOURCE", std::string(document::kSourceKeyed));
  header_->ReplaceString("MEDIA", "");
  for (const char* f : {"C_TOTCHGS", "C_BALDUE", "C_AMTPAID"}) header_->ReplaceFloat(f, 0);
  header_->ReplaceString("CLERK", core_.SessionUserID);
  header_->ReplaceDate("DT_ENTERED", dbaccess::DateFromYYYYMMDD(Today()));
  header_->FlushRecord();
  // With exactly one line of business there is nothing to choose, so its code is stored and shown
  // at once. This is skipped when the patient's primary payer is to supply it.
  if (doc_.lobMenu.size() == 1 && !core_.settings.Get1500ClaimLobFromPatientPrimary) {
    const std::string lob = FirstWord(doc_.lobMenu.front());
    WriteHeader("C_LOB", lob);
    view_.setValue("LOB", lob);
    if (ctx_.hooks.providerAutoFillForLob) ctx_.hooks.providerAutoFillForLob();
  }
  const std::int32_t claim = number;
  // Makes a function that writes the claim number into the named field, as payer rows and lines
  // call that field differently. Its closure is copied into the request and stays valid after this
  // block.
  auto keyed = [claim](const char* claimField) {
    return [claim, claimField](DATA4 d) { return f4assignLong(d4field(d, claimField), claim) == 0; };
  };
  // Locates the row with these keys or appends it, and leaves its record number in the document's
  // first payer slot. The keys are joined with &&, so a failed assignment stops the others.
  claims::document::LocateOrAppendRequest payer;
  payer.table = &doc_.tables.payers;
  payer.recNo = &doc_.copy.payers[0].recNo;
  payer.append = true;
  payer.keys = [key = keyed("CP_CLAIM")](DATA4 d) {
    return key(d) && f4assign(d4field(d, "CP_PAYSEQ"), "01") == 0 &&
           f4assign(d4field(d, "CP_ANSICVT"), std::string(document::kAnsiConverted).c_str()) == 0;
  };
  payer.words = {"Unable to append primary claim payer table record.", "Claim payer lock failed (append) ... rc = "};
  payer.report = [this](std::string_view m) { ReportDatabaseError(std::string(m)); };
  payer.lock = doc_.rowLock;
  if (!claims::document::LocateOrAppendChildRow(payer)) return false;
  // The list must reach its length before the address of its first element is taken below. Growing
  // it while the request holds that pointer could move the element.
  doc_.copy.CoverLines(kLineRowsShown);
  // The copy keeps append, report and lock from the payer request. Table, record number, keys and
  // messages all have to be replaced, or the line would be written as a payer.
  claims::document::LocateOrAppendRequest line = payer;
  line.table = &doc_.tables.lines;
  line.recNo = &doc_.copy.lines[0].recNo;
  line.keys = [key = keyed("CLAIM")](DATA4 d) { return key(d) && f4assignLong(d4field(d, "LINE"), 1) == 0; };
  line.words = {"Unable to append claim lines table record.", "Claim lines lock failed (append) ... rc = "};
  if (!claims::document::LocateOrAppendChildRow(line)) return false;
  if (ctx_.hooks.clearRecurringGroups) ctx_.hooks.clearRecurringGroups();
  panel_.Activate();
  // The setting is written to the header as well as shown, so the stored claim agrees with the COB
  // mode now in force.
  if (core_.settings.ForceClaimCobActiveByDefault1500) {
    WriteHeader("C_COBIND", document::kCobOn);
    view_.setValue("CobInd", document::kCobOn);
    SetCobActive(true, true);
  }
  // A new claim is in edit mode from the start, so closing it without saving goes through the
  // cancel question.
  panel_.StartEdit();
  return true;
}

void ProfessionalClaimForm::ResetClaimRecords() {
  // A stored claim's load fits the line list to its lines.
  if (existing_) doc_.copy.ResetForLoad();
  else doc_.copy.Reset();
  doc_.InvalidateRowMemories();
  ClearUnboundEdits();
  // The COB frames exist only after COB was first used, and they then stay for later claims, so
  // they have to be emptied here.
  if (frames_.exist()) {
    frames_.payer1->ClearFrameEdits(view_, ctx_.load());
    frames_.payer2->ClearFrameEdits(view_, ctx_.load());
    frames_.line->ClearFrameEdits(view_, ctx_.load());
  }
  if (dmeFrame_ && ctx_.hooks.resetDmeFrame) ctx_.hooks.resetDmeFrame();
  paging_.Reset();
  // The recurring groups start afresh for every claim.
  if (ctx_.hooks.clearRecurringGroups) ctx_.hooks.clearRecurringGroups();
}

// Shows every group from its first row when the panel displays a claim. Only payers 1 and 2 have
// CAS and MOA pages, hence the loop to 2, while the payer controls cover all three slots.
void ProfessionalClaimForm::Scatter() {
  for (int p = 1; p <= 2; ++p) {
    paging_.ShowPayerCasPage(p, 0);
    paging_.ShowPayerMoaPage(p, 0);
  }
  paging_.ShowLinePage(0);
  RefreshPayerControls(true, true);
  if (ctx_.hooks.showRecurringGroups) ctx_.hooks.showRecurringGroups();
  scattered_ = true;
}

void ProfessionalClaimForm::ClearUnboundEdits() {
  // While this scope lasts the form counts as loading, and StoreControl refuses to store. Without
  // it, blanking a control could write the blank to the claim.
  LoadScope loading(ctx_.load());
  view_.clearValues(unboundEdits_);
}

// A table handle is never reused: a field found in the payer table stays
// its field while the handle is the same.
std::string ProfessionalClaimForm::PayerFieldText(DATA4 record, PayerControl& p) {
  // The field handle is looked up again only when the table handle has changed. If the field is
  // not found, the text is read by name instead.
  if (p.record != record) {
    p.handle = d4field(record, p.field.c_str());
    p.record = record;
  }
  return p.handle ? framework::FieldDisplayText(p.handle) : framework::FieldDisplayText(record, p.field);
}

// Each argument admits one group of controls: byLinkedField the form's own, includeCobFrames those
// in the COB frames, and the latter only while COB is on. Scatter passes true for both;
// SetCobActive passes false and true to fill just the frames.
void ProfessionalClaimForm::RefreshPayerControls(bool byLinkedField, bool includeCobFrames) {
  LoadScope loading(ctx_.load());
  dbaccess::TCBTable& t = doc_.tables.payers;
  if (!t.IsOpen()) return;
  std::int32_t current = 0;  // the payer row read last: its next fields need no new read
  for (PayerControl& p : payerControls_) {
    if (p.inFrame && !(includeCobFrames && ctx_.cobActive)) continue;
    if (!p.inFrame && !byLinkedField) continue;
    const std::int32_t recNo = doc_.copy.payers[p.slot].recNo;
    // A slot without a row is blanked, so no value of an earlier payer stays on screen.
    if (recNo <= 0) {
      view_.setValue(p.control->name, "");
      continue;
    }
    // The row is read when the slot changes or when something has moved the table since. As
    // current starts at 0, the first row is read even if the table already stands on it.
    if (recNo != current || t.RecNo() != recNo) t.Go(recNo);
    current = recNo;
    view_.setValue(p.control->name, PayerFieldText(t.DataHandle(), p));
  }
}

// COB mode.
void ProfessionalClaimForm::ShowCobPages(bool show) {
  for (std::string_view page : {cobframes::kPrimaryCobPage, cobframes::kSecondaryCobPage, cobframes::kLineCobPage})
    view_.setVisible(page, show);
}

// Builds the three frames once and hooks their events. They are created late, so they copy their
// read-only state from the LOB control, which stands for the whole form.
void ProfessionalClaimForm::CreateCobFrames() {
  if (frames_.exist()) return;
  frames_.payer1 = std::make_unique<cobframes::TFrameCobPayer>(1, std::string(cobframes::kPrimaryCobPage));
  frames_.payer2 = std::make_unique<cobframes::TFrameCobPayer>(2, std::string(cobframes::kSecondaryCobPage));
  frames_.line = std::make_unique<cobframes::TFrameCobLine>(std::string(cobframes::kLineCobPage));
  if (scaleCobFrames) scaleCobFrames();
  const cobframes::FrameEvents events = cobHandlers_.Events();
  for (cobframes::TFrameCobPayer* f : {frames_.payer1.get(), frames_.payer2.get()}) {
    f->HookFrameEditEvents(ctx_.handlers, events);
    f->ClearFrameEdits(view_, ctx_.load());
    f->SetDataControlsReadOnly(view_, view_.readOnly("LOB"));
  }
  frames_.line->HookFrameEditEvents(ctx_.handlers, events);
  frames_.line->ClearFrameEdits(view_, ctx_.load());
  frames_.line->SetDataControlsReadOnly(view_, view_.readOnly("LOB"));
}

// Only frames whose state differs are changed. Before the frames exist there is nothing to do, as
// CreateCobFrames sets the state itself.
void ProfessionalClaimForm::SetCobFramesReadOnly(bool readOnly) {
  if (!frames_.exist()) return;
  for (cobframes::TFrameCobPayer* f : {frames_.payer1.get(), frames_.payer2.get()})
    if (f->readOnly() != readOnly) f->SetDataControlsReadOnly(view_, readOnly);
  if (frames_.line->readOnly() != readOnly) frames_.line->SetDataControlsReadOnly(view_, readOnly);
}

// Switches COB mode on or off. The context and the document each hold the flag and have to change
// together. That COB was used at all is kept until the next claim is prepared, even if it is
// switched off again. When the mode stays the same, refresh only brings the frames' read-only
// state up to date.
void ProfessionalClaimForm::SetCobActive(bool active, bool refresh) {
  if (active) ctx_.cobEverActive = doc_.cobUsed = true;
  if (active != ctx_.cobActive) {
    if (active) {
      CreateCobFrames();
      ctx_.cobActive = doc_.cobActive = true;
      // Before the form is activated the frames are not filled here. Afterwards nothing else would
      // fill them, so the payer pages, payer controls and line amounts are shown now.
      if (!activatePending_) {
        // With no current line the number is negative, and the top line of the grid is used.
        const int line = paging_.currentLine() >= 0 ? paging_.currentLine() : paging_.lineTop();
        SetCobFramesReadOnly(view_.readOnly("LOB"));
        for (int p = 1; p <= 2; ++p) {
          paging_.ShowPayerCasPage(p, paging_.payerCasTop(p));
          paging_.ShowPayerMoaPage(p, paging_.payerMoaTop(p));
        }
        RefreshPayerControls(false, true);
        paging_.ShowLineSvdPage(line, 0);
        paging_.RedisplayLine(line);
        paging_.pageAnchors["tabLineCOB"] = "LineMspApproved";
      }
    } else {
      // The flashing stops before the pages disappear, because it may be on a control that is
      // about to be hidden.
      if (ctx_.errors) {
        ctx_.errors->StopPopupFlash();
        ctx_.errors->StopErrorFlash();
      }
      ctx_.cobActive = doc_.cobActive = false;
    }
    ShowCobPages(ctx_.cobActive);
  } else if (refresh && ctx_.cobActive) {
    SetCobFramesReadOnly(view_.readOnly("LOB"));
  }
}

void ProfessionalClaimForm::CreateDmeFrame() {
  if (dmeFrame_) return;
  // Set before the hook runs, so a call coming back from inside it returns at once. The flag is
  // set even without a hook, which is why other places test both.
  dmeFrame_ = true;
  if (ctx_.hooks.createDmeFrame) ctx_.hooks.createDmeFrame();
}

// Controls of the COB payer frames are left out here. SetCobFramesReadOnly handles those.
void ProfessionalClaimForm::DataControlsReadOnly(bool readOnly) {
  for (const ControlSpec& c : table_.controls())
    if (framework::IsDataClass(c.cls) && cobframes::CobPayerOfControl(c.name) == 0) view_.setReadOnly(c.name, readOnly);
}

void ProfessionalClaimForm::ApplyLobLineLimit(std::string_view lob) {
  if (ctx_.hooks.applyLobLineLimit) ctx_.hooks.applyLobLineLimit(lob);
}

// Stores and totals.
bool ProfessionalClaimForm::WriteHeader(std::string_view field, std::string_view text) {
  // Stores one header field and answers whether it was stored. Without an open header, with a
  // closed gate or with a text the field cannot take, the answer is false.
  if (!header_ || !header_->IsOpen()) return false;
  return doc_.gate.Write(framework::ClaimWrite::ClaimData, [&] {
    try {
      framework::StoreTextToField(header_->DataHandle(), field, text);
    } catch (const std::exception&) {
      // The exception ends here as a plain refusal, before anything is flushed.
      return false;
    }
    // A processing run's changes go out with its save's one header write.
    if (!ctx_.silent) header_->FlushRecord();
    return true;
  });
}

// Header text without the padding of fixed-width fields, so it can be compared with the status and
// location constants. Without an open header the result is empty.
std::string ProfessionalClaimForm::HeaderText(std::string_view field) const {
  if (!header_ || !header_->IsOpen()) return {};
  return Trim(header_->FieldAsString(std::string(field)));
}

// Stores a control where its description says. A field name leads to the header, as with LOB and
// C_LOB; a linked field such as CP_PAYID(2) leads to a row, which append allows to be created. A
// control with neither, or any control during loading, is not stored.
bool ProfessionalClaimForm::StoreControl(std::string_view control, bool append) {
  if (ctx_.loading()) return false;
  const ControlSpec* c = table_.find(control);
  if (!c) return false;
  const std::string text = framework::StoredControlText(*c, view_.value(control));
  if (!c->fieldName.empty()) return WriteHeader(c->fieldName, text);
  if (c->linkedField.empty()) return false;
  return doc_.StoreControlToRow(control, c->linkedField, text, append);
}

void ProfessionalClaimForm::RecalculateClaimTotals(bool includeCharges) {
  static const std::size_t chargesAt = document::FieldIndex(document::LineValueFields(), "L_CHARGES"),
                           unitsAt = document::FieldIndex(document::LineValueFields(), "L_UNITS");
  // Sums the document's copies of the lines, not the table, and skips lines without a row or
  // without data.
  double charges = 0, units = 0;
  for (const document::LineRecord& l : doc_.copy.lines) {
    if (l.recNo == 0 || !RowPaging::LineHasData(l)) continue;
    charges += std::atof(l.values.At(chargesAt).c_str());
    units += std::atof(l.values.At(unitsAt).c_str());
  }
  LoadScope loading(ctx_.load());
  // Writes a total only if it really differs. A stored 150.00 against 150 stays untouched, so
  // opening a claim whose totals agree causes no write. An empty field is filled even when the
  // total is 0.
  auto follow = [this](const char* control, const char* field, double value, int decimals) {
    const std::string stored = HeaderText(field);
    if (std::fabs(std::atof(stored.c_str()) - value) < 0.0005 && !stored.empty()) return;
    const std::string text = ShownNumber(value, decimals);
    view_.setValue(control, text);
    WriteHeader(field, text);
  };
  follow("TotalUnitsDays", "C_TOTUNITS", units, 2);
  if (!includeCharges) return;
  follow("TotalTotChgs", "C_TOTCHGS", charges, 2);
  // The balance does not go below zero: charges of 150 with 40 paid give 110, and with 200 paid
  // give 0.
  follow("TotalBalanceDue", "C_BALDUE", std::max(0.0, charges - std::atof(HeaderText("C_AMTPAID").c_str())), 2);
}

// Showing, activating, closing.
void ProfessionalClaimForm::FormShow() {
  closing_ = forceClose_ = ctx_.forceClose = false;
  visible_ = true;
}

void ProfessionalClaimForm::FormActivate() {
  // Comes before the pending test, so exits are released even for a session that was activated
  // earlier.
  if (firstActivateChecks_) firstActivateChecks_ = firstActivateExits_ = false;
  if (!activatePending_) return;
  if (ctx_.errors) ctx_.errors->UpdateButtons();
  for (int p = 1; p <= 3; ++p) {
    // From here on the values on screen are the baseline. Later code can tell a change by
    // comparing with them, so they are taken after the claim is shown and before the user can
    // type.
    document::PayerRecord& payer = doc_.copy.payers[static_cast<std::size_t>(p - 1)];
    payer.lastPayerId = view_.value("PayerID" + std::to_string(p));
    payer.lastPayerLob = view_.value("PayerLOB" + std::to_string(p));
  }
  RememberedValues& r = ctx_.remembered;
  r.lob = view_.value("LOB");
  r.pcn = view_.value("PCN");
  r.lobChanged = r.pcnChanged = false;
  r.billProvider = view_.value("BillProviderID");
  r.billProviderSeq = std::atol(view_.value("BillProviderRecSeq").c_str());
  r.billProviderType = view_.value("BillProviderType");
  r.billProviderPayerId = view_.value("BillProviderPayerID");
  r.billProviderGroup = view_.value("BillProviderGroupNum");
  r.billProviderNpi = view_.value("BillProviderNPI");
  // A claim without any billing provider starts as changed. Either the ID or the record sequence
  // is enough to count as a provider.
  r.billProviderChanged = Trim(r.billProvider).empty() && Trim(view_.value("BillProviderRecSeq")).empty();
  r.pinChanged = false;
  r.pin = view_.value("PhysPinNo");
  r.pinSeq = std::atol(view_.value("PinProvRecSeq").c_str());
  r.pinType = view_.value("PinProvType");
  // The purchased-service provider is looked up as a physician or as a facility.
  if (core_.settings.Use1500PhysicianForPurchSvcsLookup) {
    ctx_.tags["LinePurSvcsID"] = 17890;
    for (const char* n : {"LinePurSvcsLastName", "LinePurSvcsFirstName", "LinePurSvcsMiddleName"}) ctx_.tags[n] = 18432;
  } else {
    ctx_.tags["LinePurSvcsID"] = 36322;
    ctx_.tags["LinePurSvcsLastName"] = 36864;
    ctx_.tags["LinePurSvcsFirstName"] = ctx_.tags["LinePurSvcsMiddleName"] = 0;
  }
  // Puts the focus on the first thing to fill in. An existing claim, or one without a line of
  // business, starts at LOB. A new claim with LOB preset and no billing provider starts at
  // BillProviderID; the setFocus in the condition does the work, and if it fails the focus goes to
  // PCN.
  if (pageSwitchFocus_) {
    view_.showPage(kPatientPage);
    const bool fromPatient = core_.settings.Get1500ClaimLobFromPatientPrimary;
    if (!fromPatient || existing_) {
      if (Trim(view_.value("LOB")).empty() || existing_) view_.setFocus("LOB");
      else if (Trim(view_.value("BillProviderID")).empty() && view_.setFocus("BillProviderID")) {
      } else {
        view_.setFocus("PCN");
      }
    } else {
      view_.setFocus("PCN");
    }
  }
  // Cleared before the automatic save below, which may open or close pages and must find the form
  // already active.
  activatePending_ = false;
  // This click can save and close the form, so ShowModal tests visible_ before going on.
  if (validateOnOpen_) {
    ControlEvent("BtnSave", ControlEvent::Click);
  }
}

// Decides whether the form may close. Outside edit mode the tables are cleaned up and the answer
// is yes. In edit mode the cancel hook decides, or the panel if there is none. A refusal leaves
// the claim in edit mode.
bool ProfessionalClaimForm::FormCloseQuery() {
  bool canClose = true;
  if (!panel_.Editing()) {
    // The clean-up writes nothing to a claim that takes no writes.
    if (doc_.gate.Allows(framework::ClaimWrite::ClaimData)) doc_.CleanUpClaimTables(true);
  } else {
    canClose = ctx_.hooks.cancel ? ctx_.hooks.cancel() : panel_.CancelButtonClick();
    if (canClose) {
      cancelled_ = true;
      panel_.EndEdit();
    }
  }
  // Suspends the field exits while the form goes away. After a refusal it is false, and the exits
  // work on.
  closing_ = canClose;
  return canClose;
}

void ProfessionalClaimForm::FormClose() {
  if (ctx_.errors) {
    ctx_.errors->StopPopupFlash();
    ctx_.errors->StopErrorFlash();
  }
  visible_ = false;
}

void ProfessionalClaimForm::FormDestroy() {
  lobs_.clear();
  if (ctx_.hooks.releaseDmeFrame) ctx_.hooks.releaseDmeFrame();
  if (frames_.exist()) {
    frames_.payer1->ReleaseCobFrame();
    frames_.payer2->ReleaseCobFrame();
    frames_.line->ReleaseCobFrame();
  }
}

// FormCloseQuery must agree before anything is taken down. On a refusal the form stays visible and
// usable.
void ProfessionalClaimForm::Close() {
  closeRequested_ = true;
  if (!FormCloseQuery()) return;
  FormClose();
  CloseWindow();
}

// Takes over the session's force flag first, because it also suspends the field exits during the
// close.
void ProfessionalClaimForm::RequestClose() {
  if (session_) forceClose_ = session_->ForceClose;
  ctx_.forceClose = forceClose_;
  Close();
}

// Runs the callback in place of an event loop. If that did not close the form, it is closed here,
// so the caller does not get it back still open unless the close was refused.
void ProfessionalClaimForm::RunModal() {
  if (whileShown) whileShown(*this);
  if (visible_) Close();
}

// Needs a claim prepared by InitializeForm. FormShow clears the closing flags before FormActivate
// can run a save that sets them again. The results go back into the session once the form has
// ended.
void ProfessionalClaimForm::ShowModal(framework::ClaimSession& session) {
  session_ = &session;
  closeRequested_ = false;
  // The cycle sets the flag after the preparation.
  validateOnOpen_ = session.ValidateOnOpen;
  FormShow();
  FormActivate();
  if (visible_) RunModal();
  session.Saved = saved_;
  session.Cancelled = cancelled_;
}

// Saves without showing the form. The outcome is taken from the validation list whether or not the
// save went through, so a run can tell a fatal claim from one with plain errors.
void ProfessionalClaimForm::SaveSilently(framework::ClaimSession& session) {
  SaveRequest r{.silent = true, .interactive = session.Interactive, .saveWithErrors = session.SaveWithErrors,
                .runList = session.RunList};
  saved_ = ctx_.hooks.save && ctx_.hooks.save(r);
  if (save_) {
    const edits::TEditValidationList& list = save_->validationList();
    outcome_ = {edits::EditValidationListHasFatal(list), edits::EditValidationListHasErrors(list)};
  }
  session.Saved = saved_;
}

void ProfessionalClaimForm::UnInitializeForm(framework::ClaimSession&, bool keepTablesOpen) {
  // The preparation opened the engine once, also between the claims of a run.
  edits::CloseEditEngine();
  // In a run the tables stay open for the next claim. Parsed expressions and the optimisation are
  // then kept too, and ReleaseRunTables gives them up at the end.
  doc_.tables.Close(keepTablesOpen);
  if (!keepTablesOpen) {
    edits::FreeParsedEditExpressions();
    if (tablesOptimised_ && header_) code4optSuspend(header_->EngineHandle());
    tablesOptimised_ = false;
  }
  panel_.EndEdit();
  session_ = nullptr;
}

// Ends a run. The panel lets go of the header first, and the engine handle is read from header_
// before that pointer is cleared.
void ProfessionalClaimForm::ReleaseRunTables() {
  panel_.Bind(nullptr);
  doc_.tables.Close(false);
  edits::FreeParsedEditExpressions();
  // A run keeps the rules' reference tables open from claim to claim.
  edits::CloseEditReferenceTables(true);
  if (tablesOptimised_ && header_) code4optSuspend(header_->EngineHandle());
  tablesOptimised_ = false;
  header_ = nullptr;
  doc_.header = nullptr;
}

void ProfessionalClaimForm::SetCancelRunVisible(bool visible) { view_.setVisible("BtnCancelRun", visible); }

void ProfessionalClaimForm::ReportDatabaseError(const std::string& text) { doc_.ReportDatabaseError(text); }

// The popup and the lookup-list pick.
bool ProfessionalClaimForm::ContextPopup(std::string_view control) {
  const ControlSpec* c = table_.find(control);
  if (!c || !IsEditClass(c->cls) || !view_.visible(control)) return false;
  // The field left may keep the focus (a required value): then nothing opens.
  return view_.setFocus(control) && view_.activeControl() == control;
}

void ProfessionalClaimForm::LookupListItemClick(std::string_view control, std::string_view caption) {
  // A read-only claim accepts a pick only after modifying was granted, and the next test still
  // refuses a control that is itself read-only.
  if (readOnly_ && !doc_.gate.ModifyTransmittedGranted()) return;
  if (view_.readOnly(control)) return;
  // The focus comes before the value, so leaving the field afterwards runs its exit on the picked
  // code. If the order were reversed, the exit of the field left behind would run with the new
  // value already in place.
  view_.setFocus(control);
  view_.setValue(control, FirstWord(caption));
  if (ctx_.errors) ctx_.errors->StopPopupFlash();
  // Control names count payers from 1, the hook from 0: InsPatRel2 reports payer 1.
  for (int p = 1; p <= 3; ++p)
    if (control == "InsPatRel" + std::to_string(p) && ctx_.hooks.insuredRelationshipChanged)
      ctx_.hooks.insuredRelationshipChanged(p - 1);
  // Moves on only if the focus is still here. The control typed in last and those in the exception
  // set keep it.
  if (view_.activeControl() == control && control != ctx_.lastTypedControl &&
      !EditsKeepingFocusAfterPick().count(control)) {
    NextTabStop(control, [](const ControlSpec&) { return false; });
  }
}

// Keys.
bool ProfessionalClaimForm::IsFocusableBoundEdit(std::string_view control) const {
  const ControlSpec* c = table_.find(control);
  // A negative tab order means the control takes no part in tabbing.
  return c && IsEditClass(c->cls) && c->tabOrder >= 0 && view_.visible(control) && view_.enabled(control);
}

std::string ProfessionalClaimForm::NextTabStop(std::string_view from,
                                               const std::function<bool(const ControlSpec&)>& skip) const {
  // Finds and focuses the next control in tab order, going round from the last to the first. The
  // stable sort keeps controls with equal numbers in table order. From index 3 of five it tries 4,
  // 0, 1 and 2. An unknown starting control begins at the first. The result is the name reached,
  // or empty if none took the focus.
  std::vector<const ControlSpec*> order;
  for (const ControlSpec& c : table_.controls())
    if (c.tabOrder >= 0) order.push_back(&c);
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
  const ControlSpec* at = table_.find(from);
  std::size_t start = 0;
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i] == at) start = i + 1;
  // The next control in tab order that takes the focus.
  for (std::size_t n = 0; n < order.size(); ++n) {
    const ControlSpec* c = order[(start + n) % order.size()];
    if (c == at || skip(*c) || !view_.visible(c->name) || !view_.enabled(c->name)) continue;
    // A control can still refuse the focus, and the search then goes on.
    if (view_.setFocus(c->name)) return c->name;
  }
  return {};
}

bool ProfessionalClaimForm::MovePage(std::string_view pageControl, bool forward) {
  // Hidden pages are skipped, and moving goes round at both ends. Adding the size before
  // subtracting 1 keeps the unsigned index from wrapping: from page 0 of 3 backwards gives (0 + 3
  // - 1) % 3 = 2.
  std::vector<std::string> pages;
  for (const ControlSpec& c : table_.controls())
    if (c.cls == ControlClass::Page && c.parent == pageControl && view_.visible(c.name)) pages.push_back(c.name);
  if (pages.empty()) return false;
  const std::string current = view_.currentPage(pageControl);
  auto it = std::find(pages.begin(), pages.end(), current);
  std::size_t i = it == pages.end() ? 0 : static_cast<std::size_t>(it - pages.begin());
  i = forward ? (i + 1) % pages.size() : (i + pages.size() - 1) % pages.size();
  view_.showPage(pages[i]);
  return true;
}

bool ProfessionalClaimForm::InButtonPanelOrPages(std::string_view control) const {
  // No focus at all counts as being outside the fields, so after a page change FormKeyDown looks
  // for one.
  if (control.empty()) return true;
  // Climbs the parents to the nearest of these containers. Inside the button panel the answer is
  // yes. For a page control it is yes only if the control is the page control itself, so a field
  // lying on a page gives no.
  for (const ControlSpec* c = table_.find(control); c; c = c->parent.empty() ? nullptr : table_.find(c->parent))
    if (c->name == "PanelButton" || c->name == "PageControl1" || c->name == "PageControlLines" ||
        c->name == "PageControlExtPayer")
      return c->cls == ControlClass::Panel || c->name == control;
  return false;
}

// Returns true when the key is used up. The arrow keys are used up even where no row can be moved
// to, so they do not reach the control.
bool ProfessionalClaimForm::FormKeyDown(FormKey key) {
  const std::string focused = view_.activeControl();
  if (key.key == framework::vkUp || key.key == framework::vkDown) {
    if (IsFocusableBoundEdit(focused) && ctx_.hooks.navigateRowsByArrowKey)
      ctx_.hooks.navigateRowsByArrowKey(focused, key.key == framework::vkDown);
    return true;
  }
  if (key.key != framework::vkPrior && key.key != framework::vkNext) return false;
  const bool forward = key.key == framework::vkNext;
  // With Shift the inner pages turn on the lines and extended payer pages. Elsewhere the outer
  // pages turn as without Shift.
  if (key.shift & framework::ssShift) {
    const std::string page = view_.currentPage("PageControl1");
    if (page == kLinesPage) MovePage("PageControlLines", forward);
    else if (page == kExtPayerPage) MovePage("PageControlExtPayer", forward);
    else MovePage("PageControl1", forward);
    return true;
  }
  // With Alt the line grid scrolls by a page, but only on the line items page. The focus goes to
  // the button first, so the field left runs its exit before the rows move.
  if (key.shift & framework::ssAlt) {
    if (view_.currentPage("PageControl1") == kLinesPage && view_.currentPage("PageControlLines") == kLineItemsPage) {
      const char* button = forward ? "BtnLinesPageDown" : "BtnLinesPageUp";
      if (view_.enabled(button)) {
        view_.setFocus(button);
        ControlEvent(button, ControlEvent::Click);
      }
    }
    return true;
  }
  // After turning an outer page the focus may rest on the tabs or the buttons. It is then moved on
  // to the next field.
  MovePage("PageControl1", forward);
  if (InButtonPanelOrPages(view_.activeControl())) {
    NextTabStop(view_.activeControl(), [this](const ControlSpec& c) { return InButtonPanelOrPages(c.name); });
  }
  return true;
}

bool ProfessionalClaimForm::FormKeyPress(int key) {
  const std::string focused = view_.activeControl();
  const ControlSpec* c = table_.find(focused);
  // Escape stops the flashing and clears the message, except that a read-only claim shows its
  // notice again. The claim itself is not touched.
  if (key == framework::vkEscape) {
    if (ctx_.errors) {
      ctx_.errors->StopPopupFlash();
      ctx_.errors->StopErrorFlash();
    }
    view_.setValue("lblErrorMessage", readOnly_ ? "Claim cannot be modified." : "");
    if (c && c->cls == ControlClass::ComboBox) {
      NextTabStop(focused, [](const ControlSpec&) { return false; });
    }
    return true;
  }
  if (key == framework::vkReturn) {
    // A memo needs Enter for its own line breaks, so the key is passed on.
    if (c && c->cls == ControlClass::Memo) return false;
    // Save as the default button: it takes Enter before the form sees it.
    if (core_.settings.EnterKeySavesClaim && view_.visible("BtnSave") && view_.enabled("BtnSave")) {
      ControlEvent("BtnSave", ControlEvent::Click);
      return true;
    }
    // Without the save setting, or with the button hidden or disabled, Enter acts like Tab.
    NextTabStop(focused, [](const ControlSpec&) { return false; });
    return true;
  }
  (void)kKeyConsumed;
  return false;
}

}  // namespace claims::professional::form
