/*
 * Runs the institutional claim entry form from opening a claim to closing it, and joins the
 * separately written handlers for exits, lookups, pages, COB frames, keyboard and save through one
 * shared context. The constructor wires these once; InitializeForm then prepares a new or existing
 * claim, FormActivate starts the edit, and UnInitializeForm lets the tables go. Table rows are
 * read into the working copy and scattered to the controls, and control exits carry typed values
 * back through a write gate. Load guards mark values set by the program, so that they are not
 * taken for typing, and the edit flag decides whether closing has to ask for a cancel.
 */
#include "claims/institutional/form/claim_form.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

#include "claims/document/claim_keys.h"
#include "claims/document/read_optimisation.h"
#include "claims/framework/child_rows.h"
#include "claims/framework/linked_field.h"
#include "claims/institutional/error_display/register_error_display.h"
#include "claims/institutional/field_exit/register_field_exit.h"
#include "claims/institutional/document/row_tests.h"
#include "claims/institutional/save/institutional_save.h"
#include "claims/institutional/header/header_handlers.h"
#include "claims/institutional/lookups/lookup_registration.h"
#include "claims/institutional/cobframes/cob_frame_handlers.h"
#include "claims/institutional/cobframes/cob_frames.h"
#include "claims/institutional/keyboard/keyboard_commands.h"
#include "claims/institutional/pages/page_handlers.h"
#include "claims/institutional/recurring/recurring_groups.h"
#include "claims/institutional/recurring/surrogate_targets.h"
#include "reference/codes/lookups/code_lookups.h"
#include "claims/institutional/pages/current_rows.h"
#include "common/npi_check.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/forms/control_tag.h"
#include "core/forms/form_helpers.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "edits/edit_engine_services.h"
#include "edits/edit_runs.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "reference/parties/lookups/party_lookups.h"

namespace claims::institutional::form {

namespace {

using framework::ControlClass;
using framework::ControlSpec;
using claims::document::FieldSlot;
using framework::FormKey;
using core::forms::GetControlTagValue;

constexpr const char* kTrace = "TfrmClaimEntryUB92.";
constexpr int kClaimCounter = 2;
constexpr int kNonZipInsuredLength = 9;
constexpr int kPatientZipLength = 10;  // C_PATZIP
constexpr int kMessageLineGap = 8;  // pixels between the message line and the first button

// Removes blanks at both ends and nothing else; tabs stay. A text of blanks alone gives an empty
// string, which is why the callers can test a trimmed field with empty().
std::string Trim(std::string s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The part of a linked field before its first underscore, so CP_PAYID(1) gives CP. A name without
// an underscore gives an empty string, which matches none of the prefixes tested for.
std::string Prefix(std::string_view linked) {
  const auto u = linked.find('_');
  return u == std::string_view::npos ? std::string() : std::string(linked.substr(0, u));
}

bool IsEditClass(ControlClass c) {
  return c == ControlClass::Edit || c == ControlClass::DateEdit || c == ControlClass::NumEdit ||
         c == ControlClass::PhoneEdit;
}

using document::kLineColumns;

// The names of the line row controls of visible row k, by column: made
// once, not at every row of every claim.
const std::array<std::string, kLineColumns.size()>& LineRowNames(int k) {
  // The list grows on demand and a deque keeps references to earlier entries valid while it does,
  // so a returned reference outlives later calls on the same thread. Entry 0 is made but stands
  // for no visible row: that way row k is found at index k. The row number must not be negative,
  // as it is turned into an unsigned size.
  thread_local std::deque<std::array<std::string, kLineColumns.size()>> names;
  while (names.size() <= static_cast<std::size_t>(k)) {
    const std::string row = std::to_string(names.size());
    auto& n = names.emplace_back();
    for (std::size_t c = 0; c < kLineColumns.size(); ++c) n[c] = kLineColumns[c].stem + row;
  }
  return names[static_cast<std::size_t>(k)];
}

const char* kClearPayerButtons[] = {"BtnClearPrimaryPayer", "BtnClearSecondaryPayer", "BtnClearTertiaryPayer"};
const char* kCobPages[] = {pages::kPrimaryCob.data(), pages::kSecondaryCob.data(), pages::kLineCob.data()};

// True for one of the three stems followed by exactly one character, such as PayerLOB2, and for
// names of three or more characters that end in VS. PayerLOB alone or PayerLOB12 does not match.
bool IsHiddenField(std::string_view name) {
  for (std::string_view stem : {"PayerLOB", "ProvRec", "ProvNPI"})
    if (name.size() == stem.size() + 1 && name.substr(0, stem.size()) == stem) return true;
  return name.size() > 2 && name.substr(name.size() - 2) == "VS";
}

// The group of a row control: the service lines (200-207), or none.
int LineRowOf(const ControlSpec& c) {
  // Group 200 gives row 1 and group 207 gives row 8. Zero means that the control is not in the
  // grid, so callers can test the result as a condition and subtract 1 for an offset from the top
  // line.
  const int g = GetControlTagValue(c.tag, core::forms::tsGroup);
  return g >= 200 && g <= 207 ? g - 199 : 0;
}

}  // namespace

// Centres a form that fits: 800 x 600 in a work area of 1024 x 740 goes to 112, 70. If it is too
// large in either direction, it starts at the corner and both sizes are taken from the work area
// less 8, even the one that would have fitted.
FormPlacement PlaceForm(int formWidth, int formHeight, int workWidth, int workHeight) {
  if (formWidth > workWidth || formHeight > workHeight) return {0, 0, workWidth - 8, workHeight - 8};
  return {(workWidth - formWidth) / 2, (workHeight - formHeight) / 2, formWidth, formHeight};
}

// The view is put into the document inside the expression that passes the document to the context,
// so the context never receives a document without its view. The context, the presenter and the
// callbacks below hold pointers to members of this object, which therefore has to stay at its
// address for as long as they are used.
InstitutionalClaimForm::InstitutionalClaimForm(core::Core& core, platform::UserInteraction& interaction,
                                               framework::FormView& view)
    : core_(core),
      ui_(interaction),
      view_(view),
      doc_(core, interaction),
      ctx_((doc_.view = &view, doc_)),
      presenter_(view, InstitutionalClaimControls(), refs_, errorList_) {
  ctx_.errors = &presenter_;
  ctx_.controls = &InstitutionalClaimControls();
  ctx_.errorList = &errorList_;
  ctx_.startEdit = [this] { StartEdit(); };
  ctx_.storeHeaderControls = [this](std::string* problem) { return StoreHeaderControls(problem); };
  ctx_.editing = [this] { return editing_; };
  ctx_.hooks.retrievePayer = [](const std::string& id, const std::string& lob,
                                reference::parties::TPayerSelection& payer) {
    return reference::parties::RetrievePayer(id, lob, true, false, payer);
  };
  ctx_.hooks.retrieveProvider = [](std::int32_t recSeq, reference::parties::TProviderSelection& provider) {
    return reference::parties::RetrieveProviderUB92(recSeq, "", "", "", false, provider);
  };
  doc_.startMasterEdit = [this] { StartEdit(); };
  // This is the base of a chain: RegisterHandlers later wraps it so that the recurring groups are
  // scattered after the payer and code controls.
  doc_.scatterLinkedControls = [this] {
    ScatterLinkedControls(true, true);
    ScatterCodeControls();
  };
  // Header controls are those with a field name of their own. The list serves both ways, filling
  // the controls in ActivateMasterPanel and gathering them in StoreHeaderControls.
  for (const ControlSpec& c : controls().controls())
    if (!c.fieldName.empty() && c.cls != ControlClass::Anchor) headerBindings_.push_back({c.name, c.fieldName});
  for (const ControlSpec& c : controls().controls()) {
    if (framework::IsDataClass(c.cls) && c.cls != ControlClass::Anchor) dataControls_.push_back(&c);
    if (!IsEditClass(c.cls)) continue;
    // The payer and code edits are sorted out once here, because they are scattered for every
    // claim. Links with CP go to the payer list, and those with CD to the code list; all other
    // prefixes are left to the handlers that own them.
    const std::string prefix = Prefix(c.linkedField);
    if (prefix == "CP") {
      payerControls_.push_back(&c);
      framework::LinkedBinding payer;
      // A slot is noted just for links that resolve to a payer row within range. It lets the
      // scatter blank the controls of a payer that has no row without positioning the table. The
      // value -1 means no such shortcut, and the control is then always positioned the long way.
      const bool slotted =
          framework::TryResolveLinkedField(framework::InstitutionalPrefixes(), c.linkedField, {}, payer) &&
          payer.tableCode == document::row_kind::kPayer && payer.hasRow && payer.rowIndex >= 0 &&
          payer.rowIndex < document::kPayerSlots;
      payerControlSlots_.push_back(slotted ? payer.rowIndex : -1);
    }
    framework::LinkedBinding code;
    if (prefix != "CD" ||
        !framework::TryResolveLinkedField(framework::InstitutionalPrefixes(), c.linkedField, {}, code))
      continue;
    // The row index of a link counts from zero while the stored sequence counts from one and is
    // two digits wide, so index 0 is sought as 01. Type and sequence together identify the code
    // row in ScatterCodeControls.
    codeControls_.push_back({&c, code.codeType, claims::document::TwoDigitSeq(code.rowIndex + 1), code.fieldName});
  }

  // The handlers have to be attached before FormCreate, and so before the first claim is opened,
  // since opening, resetting and showing all call hooks that are set here.
  RegisterHandlers();
  FormCreate();
}

InstitutionalClaimForm::~InstitutionalClaimForm() {
  trace("FormDestroy: Enter");
  common::ClearInstitutionalLobInfoList(lobs_);
  edits::ClearEditValidationList(errorList_);
  trace("FormDestroy: Exit");
}

// The handlers and hooks of the other units attach here, each through its
// Register...(context) entry, once per form object.
void InstitutionalClaimForm::RegisterHandlers() {
  // The order matters in several places. The field exit comes first, because the display, the save
  // and the frames are then plugged into it; the save's hooks must exist before they are wrapped
  // with the chooser count; and the keyboard comes last, as it uses the line selection, the
  // position keys and the page services' common closing path.
  InstitutionalFormContext& context = ctx_;
  (void)context;
  // handler registrations
  field_exit::InstitutionalFieldExitHandlers& exits = field_exit::RegisterInstitutionalFieldExit(
      context, {.suspended = [this] { return neverActivated_ || closeAccepted_ || (session_ && session_->ForceClose); },
                .commandMovesFocus = {},
                .beforeFirstActivation = [this] { return firstActivationPending_; }});
  exits.lines.recalculateClaimTotals = [this](bool) { recalculateTotalUnits(); };
  exits.lines.pageLines = [this](bool down) { BtnLinesClick(down ? "BtnLinesDown" : "BtnLinesUp"); };
  // The COB frames, made on the first COB activation; entering a line row
  // shows that line on the extended line pages and in the line frame.
  std::shared_ptr<cobframes::CobFrameHandlers> cobFrames = cobframes::RegisterCobFrames(context);
  // Holds the COB frames weakly, so this callback does not keep them alive; if they are gone, the
  // line is still made current and just the frame is left out. The pages are switched to the line
  // first, because the frame shows whatever line is current.
  selectCurrentLine_ = [this, weak = std::weak_ptr(cobFrames)](int line) {
    institutional::pages::SelectCurrentLine(ctx_, line);
    if (const auto frames = weak.lock()) frames->ShowLineCob();
  };
  exits.lines.selectCurrentLine = selectCurrentLine_;
  std::shared_ptr<error_display::InstitutionalErrorDisplay> errors =
      error_display::RegisterInstitutionalErrorDisplay(context);
  std::shared_ptr<save::InstitutionalClaimSave> claimSave = save::RegisterInstitutionalSave(context);
  if (claimSave) {
    // Save and Cancel end this form's session, and a save the edit mode.
    claimSave->session = [this] { return session_; };
    claimSave->endEdit = [this] { setEditing(false); };
  }
  // One order of entries for the exits and the save: the error display's keys.
  if (errors) {
    auto key = [errors](std::string_view control, int row, int subRow) {
      return errors->GetScreenPositionKey(control, row, subRow);
    };
    exits.exit.positionKey = key;
    if (claimSave) claimSave->positionKey = key;
  }
  // The exit runs the form's own checks of a field (LOB, dates) as the save does.
  if (claimSave) {
    // Zero is returned when the save handlers are gone or the control is not in the table, so the
    // exit goes on as if the field had no check of its own.
    exits.exit.runLocalFieldChecks = [this, weak = std::weak_ptr(claimSave)](
                                         std::string_view control, int line, int svd, std::string& messages,
                                         std::string& fatalList) {
      const std::shared_ptr<save::InstitutionalClaimSave> s = weak.lock();
      const framework::ControlSpec* spec = ctx_.controls ? ctx_.controls->find(control) : nullptr;
      return s && spec ? s->RunLocalFieldChecks(*spec, messages, fatalList, line, svd) : 0;
    };
  }
  // The header handlers own the exits of their controls and run the common
  // field exit at their own step.
  header::RegisterHeaderHandlers(
      context, {.fieldExit = [this](std::string_view control) { field_exit::StoreAndEditOnExit(ctx_, control); },
                .fillClaimFromPatient = [this](const auto& p) { FillClaimFromPatient(p); },
                .setClaimCobActive = [this](bool on) { SetClaimCobActive(on, true); }});
  std::shared_ptr<lookups::InstitutionalLookupHandlers> lookupHandlers = lookups::RegisterInstitutionalLookups(
      context, {.fillPatient = [this] { FillClaimFromPatient(ctx_.patientSelection); },
                .fillPhysician = [this](const std::string& control) {
                  FillClaimFromPhysician(ctx_.physicianSelection, control);
                }});
  // The mapping chooser's uses of this edit go into the save's usage
  // statistic, whichever button saves.
  if (claimSave && lookupHandlers) {
    // Copies the lookup handlers' count into the save handlers. Both are held weakly, so neither
    // keeps the other alive, and a missing one leaves the count as it was.
    auto syncChooserCount = [weakSave = std::weak_ptr(claimSave), weakLookups = std::weak_ptr(lookupHandlers)] {
      const auto s = weakSave.lock();
      const auto l = weakLookups.lock();
      if (s && l) s->gemCount = l->host.state.gemChooserCount;
    };
    // The existing hook is copied into the wrapper before the hook is replaced; calling
    // context.hooks.save inside it would call the wrapper itself without end. The count is handed
    // over before the save runs, so the save sees the uses up to that moment. An empty hook stays
    // empty and can still be tested for.
    if (auto save = context.hooks.save) {
      context.hooks.save = [save, syncChooserCount](const SaveRequest& request) {
        syncChooserCount();
        return save(request);
      };
    }
    if (auto saveWith = context.hooks.saveWith) {
      context.hooks.saveWith = [saveWith, syncChooserCount](std::string_view button) {
        syncChooserCount();
        return saveWith(button);
      };
    }
  }
  // The recurring groups (paperwork, notes, reference IDs, names, facility)
  // and the surrogate controls of their group-level rules.
  {
    recurring::RecurringServices services;
    services.fillPhysician = [this](const std::string& control) {
      FillClaimFromPhysician(ctx_.physicianSelection, control);
    };
    services.retrievePhysician = [](const std::string& id, reference::parties::TUPINSelection& found) {
      return reference::parties::RetrievePhysician(id, found);
    };
    // Three results are told apart: 0 when the retrieval itself failed, 2 when it ran but found no
    // such facility, and 1 when the facility was found and its fields could be filled.
    services.retrieveFacility = [this](const std::string& id) {
      reference::codes::TFacilitySelection facility;
      if (!reference::codes::RetrieveFacility(id, facility)) return 0;
      if (!facility.Found) return 2;
      if (const auto l = lookups::LookupHandlersOf(ctx_)) l->lookup.FillFacilityFields(facility);
      return 1;
    };
    services.forcedLookup = core_.settings.EnableNonUniqueForcedLookup;
    const std::shared_ptr<recurring::RecurringGroups> groups = recurring::RegisterRecurringGroups(context, services);
    // Keeps the function set by the constructor and runs it first, then adds the groups. Replacing
    // it without the call to the previous one would leave payer and code controls unfilled after a
    // load.
    doc_.scatterLinkedControls = [previous = doc_.scatterLinkedControls, weak = std::weak_ptr(groups)] {
      if (previous) previous();
      if (const auto g = weak.lock()) g->ScatterGroups();
    };
    // The hook gets a role code while the groups are addressed by position, so the role is sought
    // in the list. Row 0 is shown, which brings a list that was scrolled back to its start. An
    // unknown role does nothing.
    ctx_.hooks.showRefIdList = [weak = std::weak_ptr(groups)](std::string_view role) {
      const auto g = weak.lock();
      const auto& roles = document::RefIdRoles();
      for (std::size_t i = 0; g && i < roles.size(); ++i)
        if (roles[i].code == role) g->ShowRefIdRow(static_cast<int>(i), 0);
    };
    if (errors)
      // The display keeps its own hook: a plain pointer, no cycle.
      errors->mapSurrogate = [this, display = errors.get()](claims::error_display::ErrorTarget& target) {
        return recurring::MapSurrogateErrorTarget(ctx_, target, [display](std::string_view c, int row, int sub) {
          return display->GetScreenPositionKey(c, row, sub);
        });
      };
  }
  // The page and payer tab handlers.
  {
    institutional::pages::PageServices services;
    services.showPaymentHistory = [this](payments::TClaimPaymentHistoryInfo& info) {
      if (window.showPaymentHistory) window.showPaymentHistory(info);
    };
    services.listTable = [this] { return session_ && session_->UseListTable; };
    services.closeForm = [this] { BtnCloseClick(); };
    services.applyPayerNameLock = [this](int row) {
      if (const auto l = lookups::LookupHandlersOf(ctx_)) l->lookup.ApplyPayerNameLock(row);
    };
    services.returnToSavedPlace = [this] {
      const auto l = lookups::LookupHandlersOf(ctx_);
      return l && l->codeRows.ReturnToSavedPlace();
    };
    services.forgetReturnPlace = [this] {
      if (const auto l = lookups::LookupHandlersOf(ctx_)) l->host.state.returnPlace.reset();
    };
    services.payerCleared = [this] { markSubmissionPayer(); };
    pages_ = institutional::pages::RegisterPageHandlers(context, ui_, std::move(services));
  }

  // The keyboard commands: the function keys, chords and Tab refinements.
  {
    keyboard::KeyboardServices services;
    services.setClipboardText = [this](const std::string& text) {
      if (window.setClipboardText) window.setClipboardText(text);
    };
    services.closeForm = [this] { BtnCloseClick(); };
    services.click = [this](std::string_view button) { ButtonClick(button); };
    services.recalculateTotalUnits = [this] { recalculateTotalUnits(); };
    services.listTable = [this] { return session_ && session_->UseListTable; };
    services.showLines = [this](int top) { showLines(top); };
    services.selectCurrentLine = selectCurrentLine_;
    // The exits are captured by reference and not copied, so they have to live as long as the
    // keyboard commands. Identify works out which row the control stands for at this moment, which
    // changes as the grid scrolls.
    services.positionOfShownRow = [&exits](std::string_view control) {
      return exits.exit.PositionKey(control, exits.exit.Identify(control));
    };
    if (errors)
      services.positionKey = [errors](std::string_view control, int row, int subRow) {
        return errors->GetScreenPositionKey(control, row, subRow);
      };
    // The form's own memory of the state is set back too. Otherwise applyReadOnly would find it
    // equal to the next read-only claim's state, return early and leave the controls open to
    // typing.
    services.makeDataControlsEditable = [this] {
      if (ctx_.hooks.setCobFramesReadOnly) ctx_.hooks.setCobFramesReadOnly(false);
      controlsReadOnly_ = false;
    };
    keyboard_ = keyboard::RegisterKeyboardCommands(context, ui_, std::move(services));
    if (errors)
      errors->errorListButton.reveal = [this](std::size_t entry) -> std::optional<std::string> {
        // The index must lie within the error list. The keys of the entry tell which row to bring
        // into view; an empty name means that no control could be shown, and is passed on as no
        // value so that the caller does not try to focus it.
        const edits::TEditValidationRecord& e = errorList_[entry];
        std::string shown = keyboard_->RevealErrorControl(presenter_.Name(e.Control), e.RowKeyA, e.RowKeyB, e.RowKeyC);
        if (shown.empty()) return std::nullopt;
        return shown;
      };
  }
}

// The line pages lie inside the main page of the lines, so leaving that main page also counts as
// leaving the inner page that is open. Its changing handler therefore runs first, while the inner
// page is still known, and the handler for the newly shown page after it.
void InstitutionalClaimForm::PageChanged(std::string_view pageControl, std::string_view previous,
                                         std::string_view shown) {
  if (!pages_) return;
  if (pageControl == pages::kLines) {
    pages_->PageControlLinesChanging(previous);
    pages_->PageControlLinesChange(shown);
  } else if (pageControl == pages::kMain) {
    if (previous == pages::kLinesPage) pages_->PageControlLinesChanging(view_.currentPage(pages::kLines));
    pages_->PageControl1Change(shown);
  }
}

// The setting is tested before the text is put together, so the many calls cost no string building
// when logging is off.
void InstitutionalClaimForm::trace(std::string_view line) const {
  if (core_.settings.EnableDatabaseDebugMode)
    core::WriteActivityLog(core_, core::kInstitutionalActivityLog, std::string(kTrace) + std::string(line));
}

// ---- life cycle ----

void InstitutionalClaimForm::FormCreate() {
  // Sets up what holds for the life of the form and not for one claim: LOB list, line limit, COB
  // limits, menu and fixed visibility. Claim data waits for InitializeForm.
  trace("FormCreate: Enter");
  neverActivated_ = true;
  firstActivationPending_ = true;
  doc_.copy.Reset();
  doc_.cobActive = doc_.cobUsed = false;
  common::LoadInstitutionalLobInfoList(lobs_);
  // Looks for the smallest limit above zero among the LOBs; a limit of zero or less counts as not
  // set. If none is set, 9999 is still there and the minimum is taken instead. The result never
  // falls below the minimum, and serves each claim until its own LOB gives a limit.
  int smallest = 9999;
  for (const common::TSystemLOBInfo& l : lobs_)
    if (l.MaxClaimLines > 0 && l.MaxClaimLines < smallest) smallest = l.MaxClaimLines;
  baseLineLimit_ = std::max(smallest == 9999 ? document::kMinLineLimit : smallest, document::kMinLineLimit);
  doc_.copy.lines.setLimit(baseLineLimit_);
  const core::Settings& st = core_.settings;
  // Three is the floor because the COB frames show three rows of each kind; a setting of 1 would
  // leave visible rows without a place in their list, while a setting of 10 is used as it is.
  ctx_.cobLimits = {std::max(st.MaxPayerCasLineCountUB92, 3), std::max(st.MaxPayerMoaAmtLineCountUB92, 3),
                    std::max(st.MaxLineSvdLineCountUB92, 3), std::max(st.MaxLineSvdCasLineCountUB92, 3)};
  doc_.lobMenu.clear();
  // Captions "code - name", the code padded to three places.
  for (const common::TSystemLOBInfo& l : lobs_) {
    // The padding lines up the captions: MA becomes "MA  - name" with two blanks before the dash.
    // Codes longer than three characters are not cut. Whoever takes the code back from such an
    // entry reads up to the first blank, as prepareNew and LookupEntryChosen do.
    std::string code = l.Code;
    if (code.size() < 3) code.resize(3, ' ');
    doc_.lobMenu.push_back(code + " - " + l.Name);
  }
  if (!core_.settings.EnableAnsiUB92HomeHealth) {
    view_.setVisible("lblHHTrigger", false);
    view_.setVisible("AnsiHHTrig", false);
  }
  if (core_.settings.EnableUB92NonZipPostalCodes) {
    // Postal codes of other countries: no ZIP mask, the insured's up to 9 characters.
    view_.setValue("lblPatZip", "Zip/Post Cd.");
    view_.setEditMask("PatZip", "", kPatientZipLength);
    for (int n = 1; n <= document::kPayerSlots; ++n) {
      const std::string k = std::to_string(n);
      view_.setValue("lblExtInsCity" + k, "City/St/Cd.");
      view_.setEditMask("ExtInsZip" + k, "", kNonZipInsuredLength);
    }
  }
  // The fields the form keeps to itself: the payers' LOB, provider record
  // and NPI, and the ICD version indicators.
  for (const ControlSpec& c : controls().controls())
    if (IsHiddenField(c.name)) view_.setVisible(c.name, false);
  view_.setValue("lblCPTNotice", st.CopyrightAMA_CPT);
  view_.setValue("lblUB04Notice", st.CopyrightAHA_UB04);
  for (const ControlSpec& c : controls().controls()) {
    if (c.cls == ControlClass::Memo && core::forms::ControlTagHas(c.tag, core::forms::tsHideWhenEditEmpty))
      view_.setVisible(c.name, false);
  }
  view_.setVisible("BtnCancelRun", false);  // a processing run shows it
  // The inner pages of the lines and the extended payer are set to their first view here, and the
  // last call brings the patient page back to the front whatever the two before it have shown.
  view_.showPage(pages::kPatient);
  view_.showPage(pages::kLineDetail);
  view_.showPage("tabPayerExtPrimary");
  view_.showPage(pages::kPatient);
  trace("FormCreate: Exit");
}

// The working copy's lists are made anew by every reset and load: the
// form's parts of the line rows go on again each time.
void InstitutionalClaimForm::attachLineRows() {
  // Gives the list its three callbacks: whether a row holds data, how to fill a visible row and
  // how to blank one. Without fill the grid could not show its rows, which is why
  // ActivateMasterPanel tests for it and attaches again if it is missing.
  document::LineList& lines = doc_.copy.lines;
  lines.setLimit(baseLineLimit_);
  lines.hasData = [](const document::LineRow& l) { return document::LineHasData(l); };
  lines.fill = [this](framework::FormView& v, int k, const document::LineRow& l) {
    dbaccess::TCBTable& t = doc_.tables.lines;
    // A row that was never stored has nothing to read, and the table may not be open yet; in both
    // cases the controls keep what they show.
    if (l.recNo == 0 || !t.IsOpen()) return;
    const auto& names = LineRowNames(k);
    // Texts read along with the claim are used while they are still marked as fresh, which saves
    // moving the table for each row shown. Once they are not, the row is read again from its
    // record.
    if (doc_.lineTextsFresh && l.textsLoaded) {
      for (std::size_t c = 0; c < kLineColumns.size(); ++c) v.setValue(names[c], l.loadedTexts[c]);
      return;
    }
    // Moves the line table behind the document's back, so the memories of which row stands where
    // are dropped afterwards. Otherwise a later store could trust a position that no longer holds.
    t.Go(l.recNo);
    doc_.ReadLineTexts(shownLine_);
    for (std::size_t c = 0; c < kLineColumns.size(); ++c) v.setValue(names[c], shownLine_[c]);
    doc_.InvalidateRowMemories();
  };
  lines.clearRow = [](framework::FormView& v, int k) {
    for (const std::string& name : LineRowNames(k)) v.setValue(name, "");
  };
}

// Empties everything that belonged to the last claim before the next one is loaded: rows, scroll
// positions, control texts, COB frames and the payer mark. The callbacks are attached straight
// after the reset, as it makes the lists anew.
void InstitutionalClaimForm::resetWorkingCopy() {
  doc_.copy.Reset();
  attachLineRows();
  doc_.InvalidateRowMemories();
  doc_.claimPaperworkTop = doc_.linePaperworkTop = doc_.noteTop = 0;
  doc_.refIdTops = {};
  {
    // Under the load guard ControlChange ignores the emptied controls; without it, clearing them
    // would look like typing and put the form into edit mode.
    framework::LoadScope loading(doc_.guards.load);
    view_.clearValues(dataControls_);
  }
  if (ctx_.hooks.resetCobFrames) ctx_.hooks.resetCobFrames();
  for (int s = 0; s < document::kPayerSlots; ++s) setPayerImage(s, false);
  markedSlot_ = -1;
}

void InstitutionalClaimForm::setPayerImage(int slot, bool on) {
  const std::string n = std::to_string(slot + 1);
  view_.setVisible("Payer" + n + "OnImage", on);
  view_.setVisible("Payer" + n + "OffImage", !on);
}

// Opens the form for one claim and returns false when it cannot be used. The order is fixed:
// session and write gate first, then the header table, then the child tables and the edit engine,
// then the working copy, and the claim itself last. The session is held by pointer until
// UnInitializeForm, so it has to live that long.
bool InstitutionalClaimForm::InitializeForm(framework::ClaimSession& session) {
  trace("InitializeForm: Enter");
  session_ = &session;
  firstActivationPending_ = true;
  session.Saved = session.Cancelled = false;
  session.ValidateOnOpen = false;
  editing_ = false;
  ctx_.readOnly = session.ReadOnly;
  ctx_.silent = session.Silent;
  ctx_.newClaim = !session.ExistingClaim;
  doc_.remembered = {};
  doc_.claim = static_cast<std::int32_t>(session.ClaimNumber);
  // The session's gate is copied and opened with this claim's mode before any table is touched,
  // since all later writes of claim data ask it for leave.
  doc_.gate = session.Gate;
  doc_.gate.Open(session.ReadOnly, session.UseListTable);
  // Nothing typed or retrieved in the last claim carries over to this one.
  ctx_.payerSlots = {};
  ctx_.patientSelection = {};
  ctx_.pcn = {};
  ctx_.patientCbsa = 0;
  if (ctx_.hooks.resetHeaderFlags) ctx_.hooks.resetHeaderFlags();

  // The buttons start out of edit mode (the preparation puts an unfinished
  // claim into it), before the read-only notice, which leaving edit mode
  // would clear with the messages.
  if (ctx_.hooks.editStatusChanged) ctx_.hooks.editStatusChanged(false);
  view_.setValue("lblErrorMessage", session.ReadOnly ? kReadOnlyMessage : "");
  for (const char* page : kCobPages) view_.setVisible(page, false);

  dbaccess::TCBTable* header = headerSource ? headerSource(session) : nullptr;
  if (!header) {
    doc_.ReportDatabaseError("Claim header table is not open.");
    return false;
  }
  doc_.header = header;
  // The entry points select their tag on the engine handle, behind the table
  // object's back, which then takes the tag for its own without its key: the
  // tag is put on anew through the table object.
  header->SetTag("");
  header->SetTag(std::string(document::kHeaderByValueTag));

  // The debug checks refuse a table that is not open: they follow the open,
  // which the first open of the form is the one to do.
  doc_.tables.Open();
  doc_.CheckCodesOpen("CheckOpen A");
  const auto tables = doc_.tables.All();
  claims::document::OptimiseClaimTables(core_, *header, tables);
  tablesOptimised_ = true;
  doc_.CheckCodesOpen("CheckOpen B");
  doc_.tables.codes.SetTag(std::string(document::kCodesTypeSeqTag));
  doc_.CheckCodesOpen("CheckOpen C");
  edits::OpenEditEngine("");

  // The old claim's rows are thrown away just before the new one is prepared, so that
  // prepareExisting and prepareNew can rely on empty lists and blank controls.
  resetWorkingCopy();
  const bool ok = session.ExistingClaim ? prepareExisting() : prepareNew();
  if (!ok) {
    trace("InitializeForm: Exit");
    return false;
  }
  // A new claim has no number until prepareNew has drawn one, so the session learns it here, after
  // success; for a failed preparation the session's number is left alone.
  if (!session.ExistingClaim) session.ClaimNumber = doc_.claim;
  // Both kinds of claim.
  if (ctx_.hooks.applyLobLineLimit) {
    ctx_.hooks.applyLobLineLimit();
  } else {
    // Without the LOB handler the claim's LOB still bounds its lines.
    const std::string lob = Trim(header->FieldAsString("C_LOB"));
    // The first blank-trimmed match with a limit above zero is applied, raised to the minimum
    // where needed. With no match, the form's base limit set by the reset stays in force.
    for (const common::TSystemLOBInfo& l : lobs_)
      if (Trim(l.Code) == lob && l.MaxClaimLines > 0)
        doc_.copy.lines.setLimit(std::max(l.MaxClaimLines, document::kMinLineLimit));
  }
  applyReadOnly();
  // The total is worked out from the lines and is never typed. This comes after applyReadOnly,
  // which would otherwise make it writable again when it opens all data controls.
  view_.setReadOnly("TotalUnitsDays", true);
  // The extended line pages show the first line from the start: an exit
  // of one of their controls stores what it shows into that line.
  doc_.copy.currentLine = 0;
  institutional::pages::ShowCurrentLineControls(ctx_);
  institutional::pages::ShowLinePageCaptions(ctx_);
  for (const char* b : kClearPayerButtons) view_.setEnabled(b, !session.ReadOnly);
  view_.setVisible("BtnSave", !session.ReadOnly);
  view_.setVisible("BtnRecalculate", !session.ReadOnly && core_.settings.ShowUB92ClaimLineRecalcButton);
  view_.setVisible("lblPaper", Trim(header->FieldAsString("MEDIA")) == document::kMediaPaper);
  if (ctx_.hooks.applyHomeHealthTrigger) ctx_.hooks.applyHomeHealthTrigger();
  trace("InitializeForm: Exit");
  return true;
}

// Loads the claim the session points at. The total and the payer mark are worked out after the
// controls are filled, since both read the loaded rows.
bool InstitutionalClaimForm::prepareExisting() {
  dbaccess::TCBTable& h = *doc_.header;
  // The entry points moved the engine handle (seek, lock, backup copy):
  // the table object takes up its record again before the load.
  h.Go(d4recNo(h.DataHandle()));
  doc_.headerRecNo = h.RecNo();
  if (!doc_.LoadClaim()) return false;
  ActivateMasterPanel();
  recalculateTotalUnits();
  markSubmissionPayer();
  // Claims that are unprocessed or ended with errors go straight into edit mode, so closing them
  // counts as leaving an edit even if nothing was typed. Others wait for the first change.
  const std::string status = Trim(h.FieldAsString("STATUS"));
  if (!ctx_.readOnly && (status == document::status::kErrors || status == document::status::kFatal ||
                         status == document::status::kUnprocessed))
    StartEdit();
  const std::string location = Trim(h.FieldAsString("LOCATION"));
  view_.setVisible("BtnShowPaymentHistory",
                   location == document::location::kTransmitted || location == document::location::kPaid);
  return true;
}

bool InstitutionalClaimForm::prepareNew() {
  dbaccess::TCBTable& h = *doc_.header;
  const CODE4 engine = h.EngineHandle();
  const int number =
      core::GetNextIDLogged(core_, engine, core_.folders.DataDir, kClaimCounter, "TfrmClaimEntryUB92.InitializeForm");
  if (number == -1) {
    doc_.ReportDatabaseError("Unable to generate a unique Claim Number.");
    code4errorCode(engine, 0);
    return false;
  }
  doc_.claim = number;
  {
    // A busy header table is given five times the usual tries for the append, so a setting of 10
    // becomes 50. A setting of zero or less is passed on as it is, because multiplying it would
    // change its meaning. The old value is put back before the result is looked at, so a failed
    // append restores it too.
    const int attempts = code4lockAttempts(engine, -1);  // -1 reads the setting
    code4lockAttempts(engine, attempts > 0 ? attempts * 5 : attempts);
    h.AppendStart();
    h.ReplaceInteger("CLAIM", number);
    const bool appended = h.AppendEnd();
    code4lockAttempts(engine, attempts);
    if (!appended) {
      const char* text = error4text(engine, code4errorCode(engine, -1));
      doc_.ReportDatabaseError(std::string("Claim append failed (append) ... Error = [") + (text ? text : "") + "].");
      code4errorCode(engine, 0);
      return false;
    }
  }
  doc_.headerRecNo = h.RecNo();
  // The lock is taken on the record just appended and is held for the edit. A negative result is
  // an error of the engine; its text is fetched before the code is set back to zero, as it would
  // be lost after that.
  const int rc = d4lock(h.DataHandle(), doc_.headerRecNo);
  if (rc < 0) {
    const char* text = error4text(engine, rc);
    doc_.ReportDatabaseError("Claim lock failed (append) ... rc = " + std::to_string(rc) + " [" + (text ? text : "") +
                             "].");
    code4errorCode(engine, 0);
    return false;
  }
  h.ReplaceString("LOCATION", std::string(document::location::kClaimList));
  h.ReplaceString("STATUS", std::string(document::status::kUnprocessed));
  h.ReplaceString("SOURCE", std::string(document::kSourceKeyed));
  h.ReplaceString("MEDIA", "");
  h.ReplaceFloat("C_TOTUNITS", 0);
  h.ReplaceFloat("C_TOTCHGS", 0);
  h.ReplaceFloat("C_TOTNCOV", 0);
  h.ReplaceString("CLERK", core_.SessionUserID);
  h.ReplaceDate("DT_ENTERED", platform::delphi::Date());
  // With a single LOB there is nothing to choose, so it is stored at once, unless the LOB is to
  // come from the patient's primary payer. The entry is cut at its first blank, which takes the
  // padding and the name away.
  if (doc_.lobMenu.size() == 1 && !core_.settings.GetUB92ClaimLobFromPatientPrimary) {
    const std::string& entry = doc_.lobMenu.front();
    h.ReplaceString("C_LOB", entry.substr(0, entry.find(' ')));
  }
  if (core_.settings.ForceClaimCobActiveByDefaultUB92) h.ReplaceString("C_COBIND", std::string(document::kCobOn));
  h.FlushRecord();

  const std::int32_t claim = number;
  // Appends and locks one child row and returns its record number, or 0 once it has reported why
  // it failed. The two failures are told apart because a row that could not be locked has been
  // appended all the same. On success the table is left standing on the new row.
  auto appendRow = [&](dbaccess::TCBTable& table, const framework::ChildRowKeys& keys, const std::string& appendText,
                       const std::string& lockText) -> std::int32_t {
    const framework::AppendedRow added = framework::AppendAndLockClaimChildRow(table, keys, doc_.rowLock);
    if (added.recNo == 0) {
      doc_.ReportDatabaseError(appendText);
      code4errorCode(table.EngineHandle(), 0);
      return 0;
    }
    if (added.lockResult < 0) {
      const char* text = error4text(table.EngineHandle(), added.lockResult);
      doc_.ReportDatabaseError(lockText + std::to_string(added.lockResult) + " [" + (text ? text : "") + "].");
      code4errorCode(table.EngineHandle(), 0);
      return 0;
    }
    table.Go(added.recNo);
    return added.recNo;
  };
  // The payer row comes before the line row, and each record number is put into the working copy
  // as soon as its row exists: a number of zero there would mean that the slot has no row, and its
  // controls would be shown blank.
  const std::int32_t payer = appendRow(
      doc_.tables.payers,
      [claim](DATA4 d) {
        f4assignDouble(d4field(d, "CP_CLAIM"), claim);
        f4assign(d4field(d, "CP_PAYSEQ"), "01");
        f4assign(d4field(d, "CP_ANSICVT"), std::string(document::kPayerAnsiConverted).c_str());
        return true;
      },
      "Unable to append primary claim payer table record.", "Claim payer lock failed (append) ... rc = ");
  if (payer == 0) return false;
  doc_.tables.payers.Flush();
  doc_.copy.payers[0].recNo = payer;
  const std::int32_t line = appendRow(
      doc_.tables.lines,
      [claim](DATA4 d) {
        f4assignDouble(d4field(d, "CLAIM"), claim);
        f4assignDouble(d4field(d, "LINE"), 1);
        return true;
      },
      "Unable to append claim lines table record.", "Claim lines lock failed (append) ... rc = ");
  if (line == 0) return false;
  doc_.tables.lines.Flush();
  // The list has to hold its rows before the first one is addressed; all visible rows are covered
  // so that each grid row has an entry behind it.
  document::CoverRows(doc_.copy.lines, document::kLinesShown);
  doc_.copy.lines[0].recNo = line;
  doc_.InvalidateRowMemories();

  ActivateMasterPanel();
  // The first activation is still pending here, so this switches the frames on but skips
  // scattering into them; that part of SetClaimCobActive runs when COB is turned on later in the
  // edit.
  if (core_.settings.ForceClaimCobActiveByDefaultUB92) SetClaimCobActive(true, true);
  StartEdit();
  view_.setVisible("BtnShowPaymentHistory", false);
  return true;
}

// Touches the controls just when the state differs from the last one applied, since going through
// every data control at each claim would be slow. Code that changes the state of the controls
// directly has to keep controlsReadOnly_ in step.
void InstitutionalClaimForm::applyReadOnly() {
  const bool readOnly = ctx_.readOnly;
  if (readOnly == controlsReadOnly_) return;
  for (const ControlSpec* c : dataControls_) view_.setReadOnly(c->name, readOnly);
  if (ctx_.hooks.setCobFramesReadOnly) ctx_.hooks.setCobFramesReadOnly(readOnly);
  controlsReadOnly_ = readOnly;
}

// Ends the use of one claim. With keepTablesOpen the header and the optimisation stay for the next
// claim of a run; otherwise optimisation is suspended while the header still gives access to the
// engine, and the pointer is dropped after that.
void InstitutionalClaimForm::UnInitializeForm(framework::ClaimSession&, bool keepTablesOpen) {
  trace("UnInitializeForm: Enter");
  edits::CloseEditEngine();
  doc_.tables.Close(keepTablesOpen);
  if (!keepTablesOpen) {
    if (tablesOptimised_ && doc_.header) code4optSuspend(doc_.header->EngineHandle());
    tablesOptimised_ = false;
    doc_.header = nullptr;
    edits::FreeParsedEditExpressions();
  }
  editing_ = false;
  session_ = nullptr;
  trace("UnInitializeForm: Exit");
}

// ---- the master panel ----

void InstitutionalClaimForm::StartEdit() {
  // A claim being loaded or opened read-only does not enter edit mode, so callers may call this
  // freely without testing for either.
  if (doc_.loading || ctx_.readOnly) return;
  setEditing(true);
}

void InstitutionalClaimForm::setEditing(bool on) {
  // The hook is told of real changes alone. Repeated StartEdit calls, one for each changed
  // control, would otherwise switch the buttons again and again.
  if (editing_ == on) return;
  editing_ = on;
  if (ctx_.hooks.editStatusChanged) ctx_.hooks.editStatusChanged(on);
}

// Fills the header controls and then lets the document scatter the rows of the claim. It does
// nothing without a header table.
void InstitutionalClaimForm::ActivateMasterPanel() {
  if (!doc_.header) return;
  if (!doc_.copy.lines.fill) attachLineRows();
  {
    framework::LoadScope loading(doc_.guards.load);
    const DATA4 d = doc_.header->DataHandle();
    const auto fields = headerFields_.On(d, headerBindings_.data(), headerBindings_.size(), [&](std::size_t i) {
      return framework::DisplayedField(d, headerBindings_[i].field);
    });
    for (std::size_t i = 0; i < headerBindings_.size(); ++i)
      view_.setValue(headerBindings_[i].control, framework::FieldDisplayText(fields[i].handle));
  }
  doc_.ScatterClaim();
  showLineNumbers();
}

// Returns false when there is no header, when the gate refuses the write or when a control cannot
// be stored; the problem text is set in the last case alone, and is left as it was in the first
// two.
bool InstitutionalClaimForm::StoreHeaderControls(std::string* problem) {
  if (!doc_.header) return false;
  if (!doc_.gate.Allows(framework::ClaimWrite::ClaimData)) return false;
  {
    // The phone is kept as its digits.
    framework::LoadScope loading(doc_.guards.load);
    view_.setValue("PatPhone", core::forms::ExtractDigits(view_.value("PatPhone")));
  }
  std::string why;
  // All header controls are written in one go from the list built in the constructor, which is why
  // ControlExit can leave a header field without storing it.
  const bool ok = framework::StoreViewControls(doc_.header->DataHandle(), view_, headerBindings_, why);
  if (problem) *problem = why;
  return ok;
}

// Adds the units of the lines that have both a stored row and data, so an empty row kept in the
// list does not count. The sum is rounded to one decimal, half away from zero: 2.5 and 1.25 give
// 3.75, shown as 3.8. The header table must be set.
void InstitutionalClaimForm::recalculateTotalUnits() {
  double units = 0;
  for (const document::LineRow& l : doc_.copy.lines.rows())
    if (l.recNo != 0 && document::LineHasData(l)) units += l.units;
  units = std::round(units * 10) / 10;
  dbaccess::TCBTable& h = *doc_.header;
  // A claim that takes no writes keeps its stored total; the form shows the sum.
  doc_.gate.Write(framework::ClaimWrite::ClaimData, [&] {
    h.ReplaceFloat("C_TOTUNITS", units);
    return true;
  });
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", units);
  framework::LoadScope loading(doc_.guards.load);
  view_.setValue("TotalUnitsDays", text);
}

// Finds which payer slot the claim was last submitted to and lights its image. The header keeps
// the payer as stored values and not as a slot, so the slot has to be worked out by comparison,
// from the strictest match to the loosest. No match leaves all images off.
void InstitutionalClaimForm::markSubmissionPayer() {
  dbaccess::TCBTable& h = *doc_.header;
  const std::string seq = Trim(h.FieldAsString("C_PAYER_S"));
  const std::string id = Trim(h.FieldAsString("C_PAYER_I"));
  const std::int32_t provRec = h.FieldAsInteger("C_PROVID");
  const std::string lob = Trim(h.FieldAsString("C_LOB"));
  const std::string media = Trim(h.FieldAsString("MEDIA"));
  // The remembered values are replaced as a whole, but the load part is carried over from the old
  // ones, as it does not come from the header fields read here.
  doc_.remembered = {id, lob, seq, media, doc_.remembered.load};
  struct Slot {
    std::string id, lob;
    std::int32_t provRec = 0;
    bool present = false;
  };
  std::array<Slot, document::kPayerSlots> slots;
  // All slots are read before any comparing, so the payer table is moved once for each row and not
  // again for each of the three attempts. Slots without a row stay marked as not present, and can
  // never match.
  for (int s = 0; s < document::kPayerSlots; ++s) {
    const std::int32_t rec = doc_.copy.payers[static_cast<std::size_t>(s)].recNo;
    if (rec == 0) continue;
    dbaccess::TCBTable& p = doc_.tables.payers;
    p.Go(rec);
    slots[static_cast<std::size_t>(s)] = {Trim(p.FieldAsString("CP_PAYID")), Trim(p.FieldAsString("CP_PAYLOB")),
                                          p.FieldAsInteger("CP_PROVREC"), true};
  }
  doc_.InvalidateRowMemories();
  int marked = -1;
  // First by sequence and payer ID together. If that fails, by provider record and payer ID, where
  // a provider record of zero is no evidence and skips the step. Last, for paper claims with a
  // payer ID, by ID and LOB. Each loop stops at the first hit, so the lowest slot wins when two
  // are alike.
  for (int s = 0; s < document::kPayerSlots && marked < 0; ++s)
    if (slots[s].present && std::string(document::kPayerSeqs[s]) == seq && slots[s].id == id) marked = s;
  if (marked < 0 && provRec != 0)
    for (int s = 0; s < document::kPayerSlots && marked < 0; ++s)
      if (slots[s].present && slots[s].provRec == provRec && slots[s].id == id) marked = s;
  if (marked < 0 && media == document::kMediaPaper && !id.empty())
    for (int s = 0; s < document::kPayerSlots && marked < 0; ++s)
      if (slots[s].present && slots[s].id == id && slots[s].lob == lob) marked = s;
  markedSlot_ = marked;
  for (int s = 0; s < document::kPayerSlots; ++s) setPayerImage(s, s == marked);
}

// Turns COB on or off. The refresh flag has an effect just when COB was on already and stays on:
// then the frames' read-only state is put on again. Calling it with the present state is harmless
// in all other respects, and the pages are shown or hidden on a real change alone.
void InstitutionalClaimForm::SetClaimCobActive(bool active, bool refresh) {
  const bool was = doc_.cobActive;
  if (active) {
    doc_.cobUsed = true;
    if (!was) {
      ui_.beginBusy();
      // Switching on makes the frames ready before the document is told, and switching off tells
      // the document first, so the document is not active without frames to show it.
      if (ctx_.hooks.setCobFramesActive) ctx_.hooks.setCobFramesActive(true);
      ui_.endBusy();
      doc_.SetClaimCobActive(true);
      // Before the first activation the claim is still being prepared and there is nothing to show
      // yet. Later, the CAS and MOA lists of the payers are shown from their first row and the
      // frames filled, as they were left out of the earlier scatter.
      if (!firstActivationPending_) {
        if (ctx_.hooks.setCobFramesReadOnly) ctx_.hooks.setCobFramesReadOnly(ctx_.readOnly);
        for (int p = 0; p < document::kCobPayerSlots; ++p) {
          document::PayerSlot& slot = doc_.copy.payers[static_cast<std::size_t>(p)];
          slot.cas.show(view_, doc_.guards.load, 0);
          slot.moa.show(view_, doc_.guards.load, 0);
        }
        ScatterLinkedControls(false, true);
      }
    } else if (refresh && ctx_.hooks.setCobFramesReadOnly) {
      ctx_.hooks.setCobFramesReadOnly(ctx_.readOnly);
    }
  } else if (was) {
    // Flashing is stopped before the pages disappear, as the control that flashes may be on one of
    // them.
    presenter_.StopPopupFlash();
    presenter_.StopErrorFlash();
    doc_.SetClaimCobActive(false);
    if (ctx_.hooks.setCobFramesActive) ctx_.hooks.setCobFramesActive(false);
  }
  if (was != doc_.cobActive)
    for (const char* page : kCobPages) view_.setVisible(page, doc_.cobActive);
}

// Fills payer controls, COB frames or both, as the two flags ask. The frames are left out while
// COB is off, whatever the flag says.
void InstitutionalClaimForm::ScatterLinkedControls(bool payers, bool frames) {
  framework::LoadScope loading(doc_.guards.load);
  if (payers) {
    for (std::size_t i = 0; i < payerControls_.size(); ++i) {
      const ControlSpec* c = payerControls_[i];
      // A slot without its payer row shows nothing, as its positioning would find.
      const int slot = payerControlSlots_[i];
      if (slot >= 0 && doc_.copy.payers[static_cast<std::size_t>(slot)].recNo == 0) {
        view_.setValue(c->name, "");
        continue;
      }
      // Parsing sets the document's binding and positioning moves the payer table to that row; the
      // field is then read from where the table stands, so these steps have to stay in this order.
      // If no row is found, the control is blanked so that it does not keep the last claim's text.
      doc_.ParseLinkedField(c->name, c->linkedField);
      if (!doc_.PositionChildRow(false)) {
        view_.setValue(c->name, "");
        continue;
      }
      // Each control binds the same field whichever payer row it stands on.
      const DATA4 d = doc_.tables.payers.DataHandle();
      const FieldSlot& field = payerFields_.At(d, payerControls_.data(), payerControls_.size(), i, [&] {
        return framework::DisplayedField(d, doc_.binding.fieldName);
      });
      std::string text = framework::FieldDisplayText(field.handle);
      if (c->cls == ControlClass::PhoneEdit) text = core::forms::FormatPhoneNumber(text);
      // Plain edits lose the blanks that pad a fixed-width field. Date, number and phone edits
      // keep their text as it is formatted.
      view_.setValue(c->name, c->cls == ControlClass::Edit ? Trim(text) : text);
    }
  }
  if (frames && doc_.cobActive && ctx_.hooks.scatterCobFrames) ctx_.hooks.scatterCobFrames();
}

// The claim's code rows are read in one walk rather than sought for each
// of the edits, most of which have no row.
void InstitutionalClaimForm::ScatterCodeControls() {
  framework::LoadScope loading(doc_.guards.load);
  const std::vector<document::InstitutionalDocument::CodeRowPlace> rows = doc_.ClaimCodeRows();
  dbaccess::TCBTable& t = doc_.tables.codes;
  std::int32_t current = 0;
  for (const CodeControl& c : codeControls_) {
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.type == c.type && r.seq == c.seq; });
    if (row == rows.end()) {
      view_.setValue(c.control->name, "");
      continue;
    }
    // Several edits can show fields of the same code row, so the table moves just when the row
    // differs from the last one. The table's own position is compared as well, in case something
    // else has moved it.
    if (row->recNo != current || t.RecNo() != row->recNo) t.Go(row->recNo);
    current = row->recNo;
    const DATA4 d = t.DataHandle();
    // The position in the list is taken from the address of the element, which works because the
    // loop variable is a reference into the vector. With a copy the difference would mean nothing.
    const std::size_t at = static_cast<std::size_t>(&c - codeControls_.data());
    const FieldSlot& field = codeFields_.At(d, codeControls_.data(), codeControls_.size(), at,
                                            [&] { return framework::DisplayedField(d, c.field); });
    view_.setValue(c.control->name, Trim(framework::FieldDisplayText(field.handle)));
  }
  // The binding is left as a walk over the edits leaves it.
  if (!codeControls_.empty()) {
    const ControlSpec& last = *codeControls_.back().control;
    doc_.ParseLinkedField(last.name, last.linkedField);
  }
}

// ---- showing, activation, closing ----

void InstitutionalClaimForm::FormShow() {
  // A form object is shown again for later claims, so the settings are read afresh and the
  // accepted close of the last showing is taken back; while it is set, field exits and automatic
  // tabbing stay suspended.
  trace("FormShow: Enter");
  presenter_.Settings = {};
  presenter_.LoadSettings(core_);
  closeAccepted_ = false;
  trace("FormShow: Exit");
}

// Runs each time the window becomes active, but the first part works once for each claim:
// InitializeForm sets the pending flag and it is cleared here. Coming back from another window
// must not empty the error list or move the focus.
void InstitutionalClaimForm::FormActivate() {
  trace("FormActivate: Enter");
  neverActivated_ = false;
  if (firstActivationPending_) {
    edits::ClearEditValidationList(errorList_);
    presenter_.UpdateButtons();
    stretchMessageLine();
    for (int s = 0; s < document::kPayerSlots; ++s) {
      const std::string n = std::to_string(s + 1);
      // Remembers the payer ID and LOB as they stand at the start, so that a later exit of these
      // controls can tell a real change from merely passing through.
      doc_.copy.payers[static_cast<std::size_t>(s)].payerId = Trim(view_.value("PayerID" + n));
      doc_.copy.payers[static_cast<std::size_t>(s)].payerLob = Trim(view_.value("PayerLOB" + n));
    }
    ctx_.pcn = {Trim(view_.value("PCN")), false};
    ctx_.payerSlots = {};
    // A new edit: no ICD lookup or check yet, no chooser use counted.
    if (const auto l = lookups::LookupHandlersOf(ctx_)) {
      l->host.state.lastIcdVersion = 0;
      l->host.state.gemChooserCount = 0;
      l->host.state.forcedUpdate = false;
    }
    presenter_.UpdateSaveWithErrorsButton();
    {
      framework::FlagScope activating(activating_);
      view_.showPage(pages::kPatient);
      const bool newClaim = ctx_.newClaim;
      // The cursor starts on the LOB, unless a new claim has one already or will take it from the
      // patient; then it starts on the PCN.
      std::string target = "LOB";
      if (core_.settings.GetUB92ClaimLobFromPatientPrimary && newClaim) target = "PCN";
      else if (newClaim && !view_.value("LOB").empty()) target = "PCN";
      view_.setFocus(target);
    }
    // Cleared after the first focus has been set, because exits and automatic tabbing look at this
    // flag to stay quiet until then, and before the save below, which moves the focus and needs
    // its exits to run.
    firstActivationPending_ = false;
    if (session_ && session_->ValidateOnOpen) {
      BtnSaveClick();
      if (session_->Saved && window.close) window.close();
    }
  }
  trace("FormActivate: Exit");
}

// Widens the message label up to the first button, leaving the gap: with the label at 10 and the
// button at 400 it becomes 400 - 8 - 10 = 382 wide. It never goes below zero, and nothing happens
// without the window's callbacks for reading and placing boxes.
void InstitutionalClaimForm::stretchMessageLine() {
  if (!window.box || !window.place) return;
  const std::string_view end = view_.visible("BtnCancelRun") ? "BtnCancelRun" : "BtnErrorList";
  ControlBox label = window.box("lblErrorMessage");
  label.width = std::max(0, window.box(end).left - kMessageLineGap - label.left);
  window.place("lblErrorMessage", label);
}

// Decides whether the window may close. In edit mode the cancel hook is asked and can refuse,
// which leaves the edit and the rows untouched; without the hook the session is marked as
// cancelled. Outside edit mode, as after a save, no question is asked.
bool InstitutionalClaimForm::FormCloseQuery() {
  trace("FormCloseQuery: Enter");
  bool accept = true;
  if (editing_) {
    if (ctx_.hooks.cancel) {
      accept = ctx_.hooks.cancel();
    } else if (session_) {
      session_->Cancelled = true;
    }
    if (accept) setEditing(false);
  }
  if (accept) {
    trace("FormCloseQuery: Calling CleanUpClaimTables()");
    // A claim opened read-only or over a list table takes no writes: the
    // clean-up leaves its rows as they are.
    if (doc_.gate.Allows(framework::ClaimWrite::ClaimData)) doc_.CleanUpClaimTables(true);
  }
  // From here on field exits are suspended, so the exits caused by the closing window do not write
  // to rows that the clean-up has just been through.
  closeAccepted_ = accept;
  trace("FormCloseQuery: Exit");
  return accept;
}

void InstitutionalClaimForm::FormClose() {
  trace("FormClose: Enter");
  presenter_.StopPopupFlash();
  presenter_.StopErrorFlash();
  trace("FormClose: Exit");
}

// ---- keys ----

bool InstitutionalClaimForm::focusable(const ControlSpec& c) const {
  return c.tabOrder >= 0 && view_.visible(c.name) && view_.enabled(c.name);
}

std::string InstitutionalClaimForm::pageOf(std::string_view control) const {
  // Climbs from the control through its parents to the first page, and gives an empty string when
  // there is none. The climb starts at the control itself, so the name of a page gives that page
  // back.
  const ControlSpec* c = controls().find(control);
  while (c && c->cls != ControlClass::Page) c = controls().find(c->parent);
  return c ? c->name : std::string();
}

// Pages come in the order of the control table, and hidden ones are skipped, so paging by key
// passes over the COB pages while COB is off.
std::vector<std::string> InstitutionalClaimForm::visiblePages(std::string_view pageControl) const {
  std::vector<std::string> out;
  for (const ControlSpec& c : controls().controls())
    if (c.cls == ControlClass::Page && c.parent == pageControl && view_.visible(c.name)) out.push_back(c.name);
  return out;
}

// Returns true when the key has been used up. The keyboard commands are asked first and can take
// any key away from the handling below.
bool InstitutionalClaimForm::FormKeyDown(FormKey key) {
  if (keyboard_ && keyboard_->KeyDown(key)) return true;
  const std::string active = view_.activeControl();
  const ControlSpec* spec = controls().find(active);
  const bool memo = spec && spec->cls == ControlClass::Memo;
  // Only the Tab that Escape posts carries its move past a list box.
  if (key.key != framework::vkTab) escapeFromMemo_ = false;
  switch (key.key) {
    case framework::vkUp:
    case framework::vkDown:
      // Consumed with or without Shift, Ctrl or Alt; only the plain key moves.
      if (key.shift == framework::ssNone && spec && IsEditClass(spec->cls))
        arrowNavigation(key.key == framework::vkDown);
      return true;
    case framework::vkPrior:
    case framework::vkNext:
      pageKeys(key);
      return true;
    case framework::vkReturn:
      // Enter in a memo is left to the memo, where it starts a new line, and so is Enter with a
      // modifier key. On a button it is left to the button; elsewhere it is turned into a Tab.
      if (memo || key.shift != framework::ssNone) return false;
      if (active == "BtnSave" && core_.settings.EnterKeySavesClaim) {
        BtnSaveClick();
        return true;
      }
      if (spec && spec->cls == ControlClass::Button) return false;
      view_.postKey({framework::vkTab, framework::ssNone});
      return true;
    case framework::vkEscape:
      presenter_.StopPopupFlash();
      presenter_.StopErrorFlash();
      if (memo) {
        view_.postKey({framework::vkTab, framework::ssNone});
        escapeFromMemo_ = true;
      }
      return true;
    default:
      return false;
  }
}

// With Shift the keys step through the inner pages of the lines or the extended payer, or else the
// main pages. With Alt they page the line grid, but just while the line detail page is in front.
// Without either they step through the main pages and move the focus along.
void InstitutionalClaimForm::pageKeys(FormKey key) {
  const bool next = key.key == framework::vkNext;
  const std::string main = view_.currentPage(pages::kMain);
  auto step = [&](std::string_view pageControl) {
    const std::vector<std::string> shown = visiblePages(pageControl);
    const std::string current = view_.currentPage(pageControl);
    auto it = std::find(shown.begin(), shown.end(), current);
    if (shown.empty()) return;
    // A current page that is not among the visible ones counts as the first. The step stops at
    // both ends and does not wrap: on the last of three pages, next shows the third again.
    std::size_t i = it == shown.end() ? 0 : static_cast<std::size_t>(it - shown.begin());
    if (next && i + 1 < shown.size()) ++i;
    else if (!next && i > 0) --i;
    view_.showPage(shown[i]);
  };
  if (key.shift & framework::ssShift) {
    if (main == pages::kLinesPage) step(pages::kLines);
    else if (main == pages::kPayerExt) step(pages::kExtPayer);
    else step(pages::kMain);
    return;
  }
  if (key.shift & framework::ssAlt) {
    if (main == pages::kLinesPage && view_.currentPage(pages::kLines) == pages::kLineDetail) {
      const char* button = next ? "BtnLinesPageDown" : "BtnLinesPageUp";
      if (view_.enabled(button)) {
        view_.setFocus(button);
        BtnLinesClick(button);
      }
    }
    return;
  }
  // The focused control is noted before the page changes, since the view may move the focus when
  // its control disappears, and the search below starts from it.
  const std::string from = view_.activeControl();
  step(pages::kMain);
  focusAfterPageChange(from);
}

void InstitutionalClaimForm::focusAfterPageChange(const std::string& from) {
  // The first tab stop after the focused control that lies on the page now shown.
  const std::string page = view_.currentPage(pages::kMain);
  std::vector<const ControlSpec*> tabbed;
  for (const ControlSpec& c : controls().controls())
    if (c.tabOrder >= 0) tabbed.push_back(&c);
  std::sort(tabbed.begin(), tabbed.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
  const ControlSpec* f = controls().find(from);
  const int start = f ? f->tabOrder : -1;
  // A control may lie on a page within a page, so the climb goes on until it reaches a page that
  // belongs to the main page control. The button panel is left out, as its buttons can be reached
  // from every page and would otherwise catch the focus.
  auto onPage = [&](const ControlSpec& c) {
    if (c.parent == kButtonPanel) return false;
    const ControlSpec* p = controls().find(pageOf(c.name));
    while (p && p->parent != pages::kMain) p = controls().find(pageOf(p->parent));
    return p && p->name == page;
  };
  // Two passes make the search wrap round. If the old control had tab order 40, the first pass
  // takes those from 41 on and the second those up to 40. A control not in the table counts as -1,
  // so the first pass covers everything. A refused focus moves on to the next candidate.
  for (int pass = 0; pass < 2; ++pass)
    for (const ControlSpec* c : tabbed) {
      if ((pass == 0 && c->tabOrder <= start) || (pass == 1 && c->tabOrder > start)) continue;
      if (!onPage(*c) || !focusable(*c) || c->name == from) continue;
      if (view_.setFocus(c->name)) return;
    }
}

// Describes the COB row that a control stands in. A visible row of 0 means none, which is also the
// answer while COB is off, so the caller can treat all other controls alike.
InstitutionalClaimForm::CobRows InstitutionalClaimForm::cobRowsOf(const ControlSpec& c) const {
  CobRows rows;
  if (!doc_.cobActive) return rows;
  const int group = GetControlTagValue(c.tag, core::forms::tsGroup);
  const document::WorkingCopy& copy = doc_.copy;
  // The row follows from the tag group: group 101 in a list based on 100 is visible row 2. Whether
  // the last visible row holds data is found out here as well, because the list's element type is
  // known in this place alone.
  auto fill = [&](const auto& list, int base, const auto& holdsData, std::string up, std::string down) {
    rows.visible = group - base + 1;
    rows.top = list.top();
    const int last = list.indexOfVisible(document::kThreeRowsShown);
    rows.lastHoldsData = last < list.size() && holdsData(list[last]);
    rows.up = std::move(up);
    rows.down = std::move(down);
  };
  if (const int payer = cobframes::CobPayerOfControl(c.name); payer > 0) {
    const document::PayerSlot& slot = copy.payers[static_cast<std::size_t>(payer - 1)];
    const auto q = [payer](std::string_view b) { return cobframes::CobPayerControl(payer, b); };
    if (group >= 100 && group <= 102)
      fill(slot.cas, 100, document::CasHasData, q("BtnPayerCasUp"), q("BtnPayerCasDown"));
    else if (group >= 105 && group <= 107)
      fill(slot.moa, 105, document::MoaHasData, q("BtnPayerMoaAmtUp"), q("BtnPayerMoaAmtDown"));
    return rows;
  }
  // The SVD and CAS rows hang under the current line, and the CAS rows under the current SVD row
  // as well. An index outside its list gives an empty result, and no current SVD row is read as
  // the first one.
  const int line = copy.currentLine;
  if (line < 0 || line >= copy.lines.size()) return rows;
  const document::SvdList& svd = copy.lines[line].svd;
  if (group >= 300 && group <= 302) {
    fill(svd, 300, document::SvdHasData, "BtnLineSvdUp", "BtnLineSvdDown");
  } else if (group >= 310 && group <= 312) {
    const int current = svd.current() < 0 ? 0 : svd.current();
    if (current < svd.size()) fill(svd[current].cas, 310, document::CasHasData, "BtnLineSvdCasUp", "BtnLineSvdCasDown");
  }
  return rows;
}

// Tries to move to a neighbouring control first, and scrolls the list under the control if there
// is none. It needs the window's boxes, as rows and columns are told from positions on the screen
// and not from names.
void InstitutionalClaimForm::arrowNavigation(bool down) {
  const std::string active = view_.activeControl();
  const ControlSpec* spec = controls().find(active);
  if (!spec || !window.box) return;
  const int lineRow = LineRowOf(*spec);
  const CobRows cob = cobRowsOf(*spec);
  bool search = true;
  // On the last visible row, when that row holds data, Down must scroll to the next line. Without
  // this the search might find some control further down the same panel and leave the grid.
  if (down && lineRow == document::kLinesShown) {
    const int index = doc_.copy.lines.indexOfVisible(lineRow);
    if (index < doc_.copy.lines.size() && document::LineHasData(doc_.copy.lines[index])) search = false;
  }
  if (down && cob.visible == document::kThreeRowsShown && cob.lastHoldsData) search = false;
  if (search) {
    const ControlBox here = window.box(active);
    std::vector<const ControlSpec*> same;
    for (const ControlSpec& c : controls().controls())
      if (c.parent == spec->parent && c.tabOrder >= 0 && IsEditClass(c.cls) && focusable(c)) same.push_back(&c);
    std::sort(same.begin(), same.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
    // The nearest row in the key's direction.
    int rowTop = down ? INT32_MAX : INT32_MIN;
    // Controls of one row share the same top, so the row is found as the smallest top below the
    // present one, or the largest above it. If none exists, the start value remains and the column
    // search is skipped.
    for (const ControlSpec* c : same) {
      const ControlBox b = window.box(c->name);
      if (down && b.top > here.top) rowTop = std::min(rowTop, b.top);
      if (!down && b.top < here.top) rowTop = std::max(rowTop, b.top);
    }
    const ControlSpec* found = nullptr;
    if (rowTop != INT32_MAX && rowTop != INT32_MIN) {
      const ControlSpec* before = nullptr;
      const ControlSpec* right = nullptr;
      int rightLeft = INT32_MAX;
      // Going down, the control whose width covers the left edge wins: from 120, one at 100 with
      // width 50 is taken, since 120 lies between 100 and 150. Failing that, the last one in tab
      // order further left is used. Going up needs the same left edge, or else takes the nearest
      // to the right.
      for (const ControlSpec* c : same) {
        const ControlBox b = window.box(c->name);
        if (b.top != rowTop) continue;
        if (down) {
          if (b.left <= here.left && here.left < b.left + std::max(b.width, 1)) found = c;
          else if (b.left < here.left) before = c;
        } else {
          if (b.left == here.left) found = c;
          else if (b.left > here.left && b.left < rightLeft) {
            right = c;
            rightLeft = b.left;
          }
        }
      }
      if (!found) found = down ? before : right;
    }
    if (found) {
      view_.setFocus(found->name);
      return;
    }
  }
  if (lineRow > 0) {
    // Outside the first visible row the lines move down; in it, up while
    // lines above are hidden. The focus stays on the field.
    const char* button = lineRow != 1 ? "BtnLinesDown" : doc_.copy.lines.top() > 0 ? "BtnLinesUp" : nullptr;
    if (button) {
      // Focusing the button first makes the active control's exit run, so its text is stored into
      // the line it still belongs to before the rows move underneath it. The focus goes back to
      // the same control afterwards, which then shows another line.
      view_.setFocus(button);
      BtnLinesClick(button);
      view_.setFocus(active);
    }
    return;
  }
  if (cob.visible > 0) {
    // The COB frames' rows move as the lines do.
    const std::string button = cob.visible != 1 ? cob.down : cob.top > 0 ? cob.up : std::string();
    if (!button.empty()) {
      view_.setFocus(button);
      ButtonClick(button);
      view_.setFocus(active);
    }
    return;
  }
  const int group = GetControlTagValue(spec->tag, core::forms::tsGroup);
  const char* upButton = nullptr;
  const char* downButton = nullptr;
  int top = 0;
  // The paperwork and note lists have no hidden-row check when moving down, and leave that to the
  // button's handler; moving up needs a row above the first shown.
  if (group >= 320 && group <= 322) {
    upButton = "BtnLinePwkUp", downButton = "BtnLinePwkDown", top = doc_.linePaperworkTop;
  } else if (group == 400) {
    upButton = "BtnClmPwkUp", downButton = "BtnClmPwkDown", top = doc_.claimPaperworkTop;
  } else if (group == 420) {
    upButton = "BtnClmNoteUp", downButton = "BtnClmNoteDown", top = doc_.noteTop;
  }
  if (!upButton) return;
  if (down) {
    ButtonClick(downButton);
  } else if (top > 0) {
    ButtonClick(upButton);
  }
}

// ---- fills ----

void InstitutionalClaimForm::setAndStore(std::string_view control, std::string_view text) {
  // The control is set first because storeControl reads the text back from it, so what is stored
  // is what the view made of the value.
  view_.setValue(control, text);
  storeControl(control);
}

// A linked field takes precedence over a header field. False is returned for an unknown control,
// for one bound to nothing, when the gate refuses and when the text cannot be converted; the
// exception of the conversion is caught here and does not reach the exit.
bool InstitutionalClaimForm::storeControl(std::string_view control) {
  const ControlSpec* c = controls().find(control);
  if (!c) return false;
  if (!c->linkedField.empty())
    return doc_.StoreControlToRow(c->name, c->linkedField, framework::StoredControlText(*c, view_.value(c->name)), true);
  if (c->fieldName.empty() || !doc_.header) return false;
  return doc_.gate.Write(framework::ClaimWrite::ClaimData, [&] {
    try {
      framework::StoreTextToField(doc_.header->DataHandle(), c->fieldName,
                                  framework::StoredControlText(*c, view_.value(c->name)));
      return true;
    } catch (const std::exception&) {
      return false;
    }
  });
}

// Copies a chosen patient into the claim: the patient's own fields, then each payer with its
// insured and reference fields, and the provider for the first payer. Every value is stored at
// once, so nothing depends on later exits of the controls. The load guard keeps the many changes
// from being handled as typing.
void InstitutionalClaimForm::FillClaimFromPatient(const reference::parties::TPatientSelection& patient) {
  ui_.beginBusy();
  framework::LoadScope loading(doc_.guards.load);
  const bool newClaim = ctx_.newClaim;
  const auto& first = patient.Payers[0];
  // A new claim without an LOB takes it from the first payer, provided that this payer has both an
  // ID and an LOB. One that is there already is never overwritten.
  if (newClaim && view_.value("LOB").empty() && !Trim(first.PayerID).empty() && !Trim(first.LOB).empty())
    setAndStore("LOB", Trim(first.LOB));
  const std::pair<const char*, const std::string*> texts[] = {
      {"PCN", &patient.PCN},           {"PatLName", &patient.LastName}, {"PatFName", &patient.FirstName},
      {"PatMI", &patient.MiddleInitial}, {"PatSuffix", &patient.Generation}, {"PatAddr1", &patient.Address1},
      {"PatAddr2", &patient.Address2}, {"PatCity", &patient.City},     {"PatState", &patient.State},
      {"PatZip", &patient.Zip},        {"PatCountry", &patient.Country}, {"PatSex", &patient.Sex},
      {"PatMStat", &patient.MaritalStatus}};
  for (const auto& [control, text] : texts) setAndStore(control, Trim(*text));
  setAndStore("PatPhone", core::forms::FormatPhoneNumber(core::forms::ExtractDigits(patient.Phone)));
  setAndStore("PatDOB", patient.BirthDate > 0 ? dbaccess::DateToDisplay(patient.BirthDate) : "");
  ctx_.patientCbsa = header::PatientCbsaCode(patient.CbsaCode);

  for (int i = 0; i < document::kPayerSlots; ++i) {
    const reference::parties::TPatientPayerInfo& ins = patient.Payers[static_cast<std::size_t>(i)];
    // A slot is skipped when the patient has no such payer and the claim has no row for it. If the
    // claim has a row, the empty values are written over it, so no payer of an earlier patient is
    // left behind.
    const bool hasRow = doc_.copy.payers[static_cast<std::size_t>(i)].recNo != 0;
    if (Trim(ins.PayerID).empty() && !hasRow) continue;
    const std::string n = std::to_string(i + 1);
    if (!hasRow) {
      const std::int32_t claim = doc_.claim;
      const std::string seq = document::TwoDigitSeq(i + 1);
      // The row must exist before the fields are stored, as setAndStore writes into the slot's
      // row. If it cannot be appended or locked, the loop ends and later payers are left out,
      // while the busy state below is still ended properly.
      const framework::AppendedRow added = framework::AppendAndLockClaimChildRow(
          doc_.tables.payers,
          [claim, seq](DATA4 d) {
            f4assignDouble(d4field(d, "CP_CLAIM"), claim);
            f4assign(d4field(d, "CP_PAYSEQ"), seq.c_str());
            f4assign(d4field(d, "CP_ANSICVT"), std::string(document::kPayerAnsiConverted).c_str());
            return true;
          },
          doc_.rowLock);
      if (added.recNo == 0) {
        doc_.ReportDatabaseError("Unable to append claim payer table record.");
        break;
      }
      if (added.lockResult < 0) {
        const char* text = error4text(doc_.tables.payers.EngineHandle(), added.lockResult);
        doc_.ReportDatabaseError("Claim payer lock failed (import) ... rc = " + std::to_string(added.lockResult) +
                                 " [" + (text ? text : "") + "]");
        break;
      }
      doc_.tables.payers.Flush();
      doc_.copy.payers[static_cast<std::size_t>(i)].recNo = added.recNo;
      doc_.InvalidateRowMemories();
    }
    std::string name = Trim(ins.PayerName);
    if (name.size() > 60) name.resize(60);
    // The texts are written in this order, with the payer ID and LOB ahead of the rest. Provider,
    // its NPI and its record are emptied, since they belonged to the old payer; the steps below
    // may fill them again.
    const std::pair<std::string, std::string> panel[] = {
        {"PayerID", Trim(ins.PayerID)},          {"PayerLOB", Trim(ins.LOB)},
        {"PayerName", name},                     {"RelInfo", Trim(ins.ReleaseOfInfo)},
        {"AOB", Trim(ins.AssignmentOfBenefits)}, {"InsLName", Trim(ins.InsuredLastName)},
        {"InsFName", Trim(ins.InsuredFirstName)}, {"InsInit", Trim(ins.InsuredMiddleName)},
        {"InsSuffix", Trim(ins.InsuredGeneration)}, {"PatRel", Trim(ins.RelationshipToInsured)},
        {"ID", Trim(ins.InsuredID)},             {"GroupName", Trim(ins.GroupName)},
        {"GroupNumber", Trim(ins.GroupNumber)},  {"EmpStat", Trim(ins.EmploymentStatus)},
        {"EmpName", Trim(ins.EmployerName)},     {"ExtInsAddr1", Trim(ins.InsuredAddress1)},
        {"ExtInsAddr2", Trim(ins.InsuredAddress2)}, {"ExtInsCity", Trim(ins.InsuredCity)},
        {"ExtInsState", Trim(ins.InsuredState)}, {"ExtInsZip", Trim(ins.InsuredZip)},
        {"ExtInsCountry", Trim(ins.InsuredCountry)},
        {"ExtInsDOB", ins.InsuredBirthDate > 0 ? dbaccess::DateToDisplay(ins.InsuredBirthDate) : ""},
        {"ExtInsSex", Trim(ins.InsuredSex)},     {"ExtInsPatientID", ""},
        {"Provider", ""},                        {"ProvNPI", ""},
        {"ProvRec", "0"}};
    for (const auto& [stem, text] : panel) setAndStore(stem + n, text);

    ctx_.payerSelection = {};
    // Payer data is filled from the reference table when the payer is found there. Otherwise the
    // reference fields are cleared, so that those of the previous payer do not stay beside the new
    // ID.
    const bool found = ctx_.hooks.retrievePayer && ctx_.hooks.retrievePayer(Trim(ins.PayerID), Trim(ins.LOB), ctx_.payerSelection) &&
                       ctx_.payerSelection.Found;
    if (found) {
      if (ctx_.hooks.fillPayerFromSelection) ctx_.hooks.fillPayerFromSelection(i, ctx_.payerSelection);
    } else if (ctx_.hooks.clearPayerReferenceFields) {
      ctx_.hooks.clearPayerReferenceFields(i, true);
    }
    // The selection is shared through the context, so its found mark is taken back after use and
    // is not mistaken for the result of a later lookup.
    ctx_.payerSelection.Found = false;
    ctx_.payerSlots[static_cast<std::size_t>(i)].payerIdChanged = false;
    // The retrieval above is the slot's last: a later change is told from it.
    document::PayerSlot& known = doc_.copy.payers[static_cast<std::size_t>(i)];
    known.payerId = Trim(view_.value("PayerID" + n));
    known.payerLob = Trim(view_.value("PayerLOB" + n));

    bool providerFilled = false;
    // The patient's own provider is used for the first payer alone, and just where it fits: its
    // LOB must equal the payer's if the payer has one, and the payer IDs must agree if both are
    // given.
    if (i == 0 && patient.ProviderUB92Seq != 0 && ctx_.hooks.retrieveProvider) {
      reference::parties::TProviderSelection prov;
      if (ctx_.hooks.retrieveProvider(patient.ProviderUB92Seq, prov) && prov.Found &&
          (Trim(ins.LOB).empty() || Trim(prov.LOB) == Trim(ins.LOB)) &&
          (Trim(ins.PayerID).empty() || Trim(prov.PayerID).empty() || Trim(prov.PayerID) == Trim(ins.PayerID))) {
        setAndStore("Provider1", Trim(prov.ProviderID));
        setAndStore("ProvRec1", std::to_string(prov.RecSeq));
        // A valid NPI is preferred. If there is none, the provider ID serves when its type is XX,
        // and otherwise the field stays empty.
        const std::string npi = common::IsValidNPI(Trim(prov.NPI))   ? Trim(prov.NPI)
                                : Trim(prov.IDType) == "XX" ? Trim(prov.ProviderID)
                                                            : std::string();
        setAndStore("ProvNPI1", npi);
        setAndStore("ExtProvSOF1", Trim(prov.SignatureOnFile));
        setAndStore("ExtProvAcceptAssign1", Trim(prov.AcceptsAssignment));
        if (newClaim && view_.value("LOB").empty()) setAndStore("LOB", Trim(prov.LOB));
        providerFilled = true;
      }
    }
    // The automatic fill is the last resort, for a slot with a payer but no provider from the
    // patient. It must not run after a successful fill, which it could replace.
    if (!providerFilled && !Trim(ins.PayerID).empty() && ctx_.hooks.autoFillUniqueProvider)
      ctx_.hooks.autoFillUniqueProvider(i);
  }
  ui_.endBusy();
}

const std::vector<std::string_view>& PhysicianFillParts() {
  // The first four names stand in the same order as the names array in FillClaimFromPhysician,
  // which pairs the two by index; changing the order here would put names into the wrong edits.
  static const std::vector<std::string_view> parts = {"LastOrgName", "FirstName", "MiddleName",
                                                      "Suffix",      "ID",        "IDType"};
  return parts;
}

// Works out from the control which role the physician was chosen for, then writes the names and
// IDs to that role's controls and rows. It gives up without any change when no role or no common
// name stem can be found.
void InstitutionalClaimForm::FillClaimFromPhysician(const reference::parties::TUPINSelection& physician,
                                                    std::string_view control) {
  framework::LoadScope loading(doc_.guards.load);
  struct HeaderRole {
    const char* stem;
    const char* code;
  };
  constexpr HeaderRole kHeaderRoles[] = {{"AttPhys", "ATTC"}, {"OperPhys", "OPRC"}, {"OtherPhys", "OTHC"}};
  const std::string c(control);
  std::string stem, role;
  bool headerRole = false;
  // The three header roles are known by their control names: AttPhysFirstName gives the stem
  // AttPhys and the role ATTC. All others take the role from their linked field, where it follows
  // the last comma.
  for (const HeaderRole& r : kHeaderRoles)
    for (const char* part : {"ID", "LastOrgName", "FirstName", "MiddleName"})
      if (c == std::string(r.stem) + part) stem = r.stem, role = r.code, headerRole = true;
  if (!headerRole) {
    const ControlSpec* spec = controls().find(control);
    if (!spec) return;
    const auto comma = spec->linkedField.rfind(',');
    if (comma == std::string::npos) return;
    role = spec->linkedField.substr(comma + 1);
    // IDPayerID has to be tried before ID, because it ends in ID as well; the other way round the
    // stem would keep the characters IDPayer and match no control. The size test keeps a name that
    // is nothing but the ending from giving an empty stem.
    for (const char* end : {"LastOrgName", "FirstName", "MiddleName", "Suffix", "IDType", "IDPayerID", "ID"}) {
      const std::string e = end;
      if (c.size() > e.size() && c.compare(c.size() - e.size(), e.size(), e) == 0) {
        stem = c.substr(0, c.size() - e.size());
        break;
      }
    }
  }
  if (stem.empty()) return;
  // Every role has the four name edits, the line roles' middle name and
  // suffix included.
  const std::string names[] = {Trim(physician.LastName), Trim(physician.FirstName), Trim(physician.MI),
                               Trim(physician.Suffix)};
  for (std::size_t i = 0; i < std::size(names); ++i) setAndStore(stem + std::string(PhysicianFillParts()[i]), names[i]);

  const document::PhysicianIds ids{Trim(physician.NPI),    Trim(physician.UPIN),   Trim(physician.IDType),
                                   Trim(physician.TaxID),  Trim(physician.TaxType), Trim(physician.Taxonomy)};
  const std::vector<document::RefIdValue> rows = document::PhysicianIdRows(ids, role);
  // The role's rows of its owner go, and the physician's IDs are written
  // anew from row 1.
  doc_.DeleteRefIdRows(role, doc_.copy.currentLine);
  // Row numbers in links count from one, so the first ID of role ATTC goes to ID_ID(1),ATTC and
  // its type to ID_IDTP(1),ATTC. The row number comes from the link and not from the control,
  // which is why one pair of controls can serve for all rows.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string row = "(" + std::to_string(r + 1) + ")," + role;
    doc_.StoreControlToRow(stem + "ID", "ID_ID" + row, rows[r].id, true);
    doc_.StoreControlToRow(stem + "IDType", "ID_IDTP" + row, rows[r].qualifier, true);
  }
  // The controls show the first row again, as the loop has stored the others without showing them.
  // With no ID at all both are emptied, to match the rows deleted above.
  if (!rows.empty()) {
    view_.setValue(stem + "ID", rows.front().id);
    view_.setValue(stem + "IDType", rows.front().qualifier);
  } else {
    view_.setValue(stem + "ID", "");
    view_.setValue(stem + "IDType", "");
  }
  if (ctx_.hooks.showRefIdList) ctx_.hooks.showRefIdList(role);
  // Asked for directly, because changes made under the load guard do not start the edit by
  // themselves.
  StartEdit();
}

// ---- small buttons ----

void InstitutionalClaimForm::FormLocatorButtonClick(std::string_view button) {
  // The scope refuses entry while another guarded action is running, so a second click during the
  // first does nothing.
  framework::BusyScope busy(doc_.guards.busy);
  if (!busy) return;
  const std::string b(button);
  // The number follows five characters of the button's name, so BtnFL38 opens FLMemo38.
  const std::string memo = "FLMemo" + b.substr(5);
  int widthChars = 25, lines = 4;
  if (b == "BtnFL2") widthChars = 30;
  if (b == "BtnFL38") widthChars = 40, lines = 5;
  // Sizes are counted in characters: with cells 7 wide and 13 high, 25 by 4 characters give 25 x 8
  // = 200 by 4 x 15 + 2 = 62. The memo is never lower than the LOB edit.
  const int cellW = window.cellWidth + 1, cellH = window.cellHeight + 2;
  ControlBox at = window.box ? window.box(b) : ControlBox{};
  const ControlBox lob = window.box ? window.box("LOB") : ControlBox{};
  ControlBox box;
  box.width = widthChars * cellW;
  box.height = std::max(lines * cellH + 2, lob.height);
  box.top = at.top + at.height + 2;
  const int centre = at.left + at.width / 2;
  // FL 38 opens to the left of the button's centre, but not past the form's edge.
  box.left = b == "BtnFL38" ? std::max(0, centre - box.width) : centre;
  if (window.place) window.place(memo, box);
  view_.setVisible(memo, true);
  view_.setFocus(memo);
}

void InstitutionalClaimForm::FormLocatorMemoOnExit(std::string_view memo) {
  // The exit runs first, because it stores and checks the text and so decides whether the error
  // list names this memo. A memo with an error stays open, so the user can see what the message is
  // about.
  ControlExit(memo);
  bool error = false;
  for (std::size_t i = 0; i < errorList_.size(); ++i)
    if (refs_.Name(errorList_[i].Control) == memo) error = true;
  if (!error) view_.setVisible(memo, false);
}

void InstitutionalClaimForm::BtnCloseClick() {
  trace("BtnCloseClick: Enter");
  if (!doc_.guards.load.loading() && window.close) window.close();
  trace("BtnCloseClick: Exit");
}

void InstitutionalClaimForm::BtnSaveClick() {
  if (doc_.guards.load.loading()) return;
  trace("BtnSaveClick: Enter");
  // Moving the focus to the button runs the exit of the control the user was in, so its text is
  // stored and checked before the save. Waiting messages are let through, and if the focus has
  // then gone elsewhere, an exit has sent it there and the save is given up.
  if (view_.activeControl() != "BtnSave") {
    view_.setFocus("BtnSave");
    if (window.processPendingMessages) window.processPendingMessages();
    if (view_.activeControl() != "BtnSave") return;
  }
  SaveRequest request;
  if (session_) {
    request.silent = session_->Silent;
    request.interactive = session_->Interactive;
    request.runList = session_->RunList;
  }
  const bool saved = ctx_.hooks.save && ctx_.hooks.save(request);
  if (saved) {
    // Edit mode is ended before the window is closed; otherwise FormCloseQuery would take the
    // close for a cancelled edit and ask the cancel hook about a claim that is saved.
    setEditing(false);
    if (session_) session_->Saved = true;
    if (window.close) window.close();
  }
  trace("BtnSaveClick: Exit");
}

// Every move of the grid by the form goes through here, so that the line numbers and the Up
// buttons follow the rows.
void InstitutionalClaimForm::showLines(int top) {
  doc_.copy.lines.show(view_, doc_.guards.load, top);
  showLineNumbers();
}

void InstitutionalClaimForm::showLineNumbers() {
  framework::LoadScope loading(doc_.guards.load);
  for (int k = 1; k <= document::kLinesShown; ++k)
    view_.setValue("lblLine" + std::to_string(k), std::to_string(doc_.copy.lines.top() + k));
  view_.setEnabled("BtnLinesUp", doc_.copy.lines.top() > 0);
  view_.setEnabled("BtnLinesPageUp", doc_.copy.lines.top() > 0);
}

void InstitutionalClaimForm::BtnLinesClick(std::string_view button) {
  framework::BusyScope busy(doc_.guards.busy);
  if (!busy) return;
  document::LineList& lines = doc_.copy.lines;
  // Upward moves stop at zero, so a page up from 3 lands at 0. Downward moves have no bound here;
  // the list decides what it shows, and the code after the move therefore reads the top from the
  // list and not from this variable.
  int top = lines.top();
  if (button == "BtnLinesUp") {
    if (top > 0) --top;
  } else if (button == "BtnLinesPageUp") {
    if (top > 0) top = std::max(0, top - document::kLinesShown);
  } else if (button == "BtnLinesDown") {
    ++top;
  } else if (button == "BtnLinesPageDown") {
    top += document::kLinesShown;
  }
  showLines(top);
  // The click took the focus to the button, so the last control left says which row the user was
  // in. The focus returns there, unless a Tab target is waiting, which has the better claim to it.
  const ControlSpec* last = controls().find(lastControl_);
  if (last && LineRowOf(*last) > 0) {
    // The line under the control becomes current with its details shown.
    selectCurrentLine_(lines.top() + LineRowOf(*last) - 1);
    if (lines.pendingTabTarget.empty()) view_.setFocus(last->name);
  }
}

void InstitutionalClaimForm::BtnAuditClick() {
  if (!doc_.header || !window.showAudit) return;
  dbaccess::TCBTable& h = *doc_.header;
  window.showAudit(Trim(h.FieldAsString("CLERK")), h.FieldAsDate("DT_ENTERED"), h.FieldAsDate("DT_UPDATED"));
}

void InstitutionalClaimForm::ButtonClick(std::string_view button) {
  // Registered handlers come first and can replace any of the buttons below; the names here are
  // what the form does itself when none has taken the click.
  if (ctx_.handlers.Run(button, framework::ControlEvent::Click)) return;
  const std::string b(button);
  if (b == "BtnFL1" || b == "BtnFL2" || b == "BtnFL38") return FormLocatorButtonClick(b);
  if (b == "BtnClose" || b == "BtnCancelRun") return BtnCloseClick();
  if (b == "BtnSave") return BtnSaveClick();
  if (b.rfind("BtnLines", 0) == 0) return BtnLinesClick(b);
  if (b == "BtnAudit") return BtnAuditClick();
  if (b == "BtnErrorList") {
    if (ctx_.hooks.showErrorList) ctx_.hooks.showErrorList();
    return;
  }
  if (b == "BtnSaveWithErrors") {
    // As in BtnSaveClick, edit mode ends before the close, so that closing does not ask about
    // cancelling.
    if (ctx_.hooks.saveWith && ctx_.hooks.saveWith(b)) {
      setEditing(false);
      if (session_) session_->Saved = true;
      if (window.close) window.close();
    }
    return;
  }
}

void InstitutionalClaimForm::ControlChange(std::string_view control) {
  // A registered change handler takes the event over completely, and then has to start the edit
  // itself where that is wanted.
  if (ctx_.handlers.Run(control, framework::ControlEvent::Change)) return;
  // Values put in by the program arrive here like typed ones. The load guard and the scattering
  // flag tell them apart, and without this test every opened claim would start in edit mode.
  if (doc_.guards.load.loading() || doc_.scattering || ctx_.readOnly) return;
  const ControlSpec* c = controls().find(control);
  if (c && framework::IsDataClass(c->cls) && !view_.readOnly(control)) StartEdit();
}

// Moves on when a control is full. It keeps still before the first activation, during closing,
// while values are being loaded and while the focus or page is already being moved, since a second
// move would then skip a control.
void InstitutionalClaimForm::AutoTabAfterChange(std::string_view control) {
  if (firstActivationPending_ || closeAccepted_ || (session_ && session_->ForceClose)) return;
  if (doc_.guards.load.loading() || doc_.scattering) return;
  if ((keyboard_ && keyboard_->movingFocus()) || ctx_.guards.switchingPage) return;
  // Only the control the user is in moves on: a fill of another control
  // leaves the focus where the user has it.
  if (view_.activeControl() != control) return;
  if (!window.shouldAutoTab || !window.shouldAutoTab(control)) return;
  // Some controls must be left by a real Tab key, so that their own handling of that key takes
  // part; the rest move straight to the next control.
  if (doc_.TabsToItselfAfterChange(control)) {
    view_.postKey({framework::vkTab, framework::ssNone});
    return;
  }
  if (window.focusNext) window.focusNext(control);
}

void InstitutionalClaimForm::ControlLookup(std::string_view control) {
  const ControlSpec* c = controls().find(control);
  if (!c || !view_.visible(control) || !view_.enabled(control)) return;
  if (ctx_.hooks.runFieldLookup) ctx_.hooks.runFieldLookup(control);
}

void InstitutionalClaimForm::LookupEntryChosen(std::string_view control, std::string_view entry) {
  const ControlSpec* c = controls().find(control);
  if (!c) return;
  if (!ctx_.readOnly) {
    // The code is the part before the first blank, so "MA  - name" gives MA; an entry without a
    // blank is taken whole. On a read-only claim the choice changes nothing, but the exit and the
    // move still follow.
    view_.setValue(control, entry.substr(0, entry.find(' ')));
    ControlChange(control);
  }
  ControlExit(control);
  const std::string name(control);
  // On these controls the focus stays after a choice, and no Tab is posted that would leave them.
  // For the others, the posted Tab goes on to the next field as if the code had been typed.
  const bool stays = name == "LOB" || name == "TOB" || name.rfind("PayerID", 0) == 0 ||
                     name.rfind("Provider", 0) == 0 || Prefix(c->linkedField) == "ID";
  if (!stays) view_.postKey({framework::vkTab, framework::ssNone});
}

void InstitutionalClaimForm::ControlEnter(std::string_view control) {
  if (escapeFromMemo_) {
    // Escape left a memo: a list box it lands on is passed once more.
    escapeFromMemo_ = false;
    // The mark is cleared before the Tab is posted, so just one list box is passed and the next
    // one keeps the focus.
    const ControlSpec* c = controls().find(control);
    if (c && c->cls == ControlClass::ComboBox) view_.postKey({framework::vkTab, framework::ssNone});
  }
  ctx_.handlers.Run(control, framework::ControlEvent::Enter);
}

// Entry point for leaving any control. The control is remembered first, because the line buttons
// use it later to find the row the user came from.
void InstitutionalClaimForm::ControlExit(std::string_view control) {
  lastControl_ = std::string(control);
  const ControlSpec* c = controls().find(control);
  // The line is made current before the handler runs, so that the handler and the extended line
  // pages work on the row that is being left: row 2 with the top at 3 is line index 4.
  if (c && LineRowOf(*c) > 0) selectCurrentLine_(doc_.copy.lines.top() + LineRowOf(*c) - 1);
  if (ctx_.handlers.Run(control, framework::ControlEvent::Exit)) return;
  // Without a field exit of its own the control is stored as it is.
  if (doc_.guards.load.loading() || ctx_.readOnly || !c || !framework::IsDataClass(c->cls)) return;
  // A control bound to no field, such as one that just shows something, has nothing to store and
  // does not start an edit.
  if (c->fieldName.empty() && c->linkedField.empty()) return;
  if (!c->fieldName.empty() && c->linkedField.empty()) {
    StartEdit();
    return;  // header fields are written by the master panel's gather
  }
  // Linked controls are written to their row at once, and edit mode starts only if that store
  // succeeded.
  if (storeControl(control)) StartEdit();
}

}  // namespace claims::institutional::form
