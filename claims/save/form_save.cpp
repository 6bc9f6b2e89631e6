/*
 * Connects the save's checks to a claim form. A check finds the control's rules, runs them over a
 * record, and its finding travels through RecordAt, which adds the screen position, to Record,
 * which puts it in the error list or hands it to addEntry when that is set. Rules, parsed bindings
 * and linked names are kept per control between passes and compared with the control's current
 * binding before they are used again. The rest answers cancel, acceptance and edit-state changes
 * through optional callbacks, and supplies the screen actions a save needs.
 */
#include "claims/save/form_save.h"

#include "claims/framework/error_presenter.h"
#include "claims/framework/linked_field.h"
#include "claims/framework/typed_store.h"
#include "core/forms/control_tag.h"
#include "core/forms/form_helpers.h"
#include "edits/edit_runs.h"
#include "edits/edit_session.h"
#include "edits/reference_tables.h"
#include "platform/interaction/interaction.h"

namespace claims::save {

using framework::ControlClass;
using framework::ControlSpec;

namespace {
// The results that list an entry on the control (a clean check lists none,
// an evaluation failure changes nothing).
constexpr std::size_t kKeptFrameRules = 1024;

bool EntryIsListed(std::uint8_t result) {
  return result == edits::kEditResultInformational || result == edits::kEditResultErrors ||
         result == edits::kEditResultFatal;
}
}  // namespace

bool ControlIsEditOrMemo(ControlClass cls) {
  return cls == ControlClass::Edit || cls == ControlClass::DateEdit || cls == ControlClass::NumEdit ||
         cls == ControlClass::PhoneEdit || cls == ControlClass::Memo;
}

bool ControlIsBound(const ControlSpec& c) { return c.linkedField.empty() && !c.fieldName.empty(); }

int ControlGroup(const ControlSpec& c) { return core::forms::GetControlTagValue(c.tag, core::forms::tsGroup); }

// A frame's control may carry a qualifier before a dot, so "FrameA.Paid" and plain "Paid" are both
// found as "Paid". The first match wins, and the pointer leads into the caller's vector, so it
// lasts no longer than that vector's elements.
const ControlSpec* FindFrameControl(const std::vector<ControlSpec>* controls, std::string_view localName) {
  if (!controls) return nullptr;
  for (const ControlSpec& c : *controls) {
    const std::string_view n = c.name;
    const std::size_t dot = n.find('.');
    if ((dot == std::string_view::npos ? n : n.substr(dot + 1)) == localName) return &c;
  }
  return nullptr;
}

FormSave::FormSave(framework::ClaimFormContext& form, const framework::ControlTable& table,
                   edits::TEditValidationList& list, framework::ControlRefs& refs,
                   const framework::ScreenPositionLayout& layout, ErrorTarget errorTarget)
    : form_(form), table_(table), list_(list), refs_(refs), layout_(layout), errorTarget_(std::move(errorTarget)) {}

// A control the view does not have reads as blank, so callers need not ask first.
std::string FormSave::Value(std::string_view control) const {
  return form_.view.hasControl(control) ? form_.view.value(control) : std::string();
}

// A name that Find does not know counts as empty, like a blank control.
bool FormSave::Empty(std::string_view control) const {
  const ControlSpec* c = Find(control);
  return !c || IsControlEmpty(c->cls, Value(control));
}

// The positionKey callback, when set, replaces the whole computation. Otherwise the control is
// placed on the form's own frame, and an unknown name gets position 0; controls of other frames go
// through PositionKeyOf with their frame number.
std::int64_t FormSave::PositionKey(std::string_view control, int row, int subRow) const {
  if (positionKey) return positionKey(control, row, subRow);
  const ControlSpec* c = Find(control);
  return c ? PositionKeyOf(*c, framework::kFormFrame, row, subRow) : 0;
}

std::int64_t FormSave::PositionKeyOf(const ControlSpec& c, int frame, int row, int subRow) const {
  if (positionKey) return positionKey(c.name, row, subRow);
  framework::PositionQuery q;
  q.Parent = c.parent;
  q.Frame = frame;
  q.TabOrder = c.tabOrder;
  q.Group = ControlGroup(c);
  q.Row = row;
  q.SubRow = subRow;
  // Lets the layout ask for the tab order of another control by name; an unknown name answers
  // nothing, which keeps it apart from a tab order of 0.
  q.TabOf = [this](std::string_view name) -> std::optional<int> {
    const ControlSpec* a = Find(name);
    if (!a) return std::nullopt;
    return a->tabOrder;
  };
  return framework::ScreenPositionKey(layout_, q);
}

void FormSave::Record(const SaveEntry& e) {
  // With addEntry set, the entry goes there alone and this object's list is left untouched, for
  // passed checks as well.
  if (addEntry) {
    addEntry(e);
    return;
  }
  // A passed check only takes its control's entry off the list: no control to show.
  if (!EntryIsListed(e.result)) {
    edits::SetEditValidationEntry(list_, edits::ControlRef(), e.position, e.linkedName, e.result, e.fieldLevel,
                                  e.onceOnly, e.messages, e.fatalList, e.rowA, e.rowB, e.rowC);
    return;
  }
  // The finding may be shown on another control than the one checked; an empty answer keeps the
  // checked one. The string has to live until the reference is taken, since the name used below
  // may be a view of it.
  const std::string target = errorTarget_ ? errorTarget_(e.control) : std::string();
  const std::string_view shown = target.empty() ? e.control : std::string_view(target);
  // The error display's references, so that the entry flashes its control.
  const edits::ControlRef ref = form_.errors ? form_.errors->Ref(shown) : refs_.Ref(shown);
  edits::SetEditValidationEntry(list_, ref, e.position, e.linkedName, e.result, e.fieldLevel, e.onceOnly,
                                e.messages, e.fatalList, e.rowA, e.rowB, e.rowC);
}

void FormSave::RecordAt(const SaveEntry& e, const ControlSpec& control, int frame, int row, int subRow) {
  // Most controls pass: only an entry that is listed needs its screen
  // position, and a pass takes nothing off an empty list.
  if (!addEntry && !EntryIsListed(e.result)) {
    // A clean result still has work to do while the list holds entries, because it may have to
    // remove an earlier finding of this control. With an empty list there is nothing to remove and
    // the call ends here.
    if (e.result == edits::kEditResultClean && list_.empty()) return;
    return Record(e);
  }
  // The entry comes in read-only, so a copy takes the position. With addEntry set, passed checks
  // get a position too, since the shortcut above is then not taken.
  SaveEntry placed = e;
  placed.position = PositionKeyOf(control, frame, row, subRow);
  Record(placed);
}

// Lists the payer findings as fatal, once-only entries on the payer ID controls: slot 0 shows on
// PayerID1, slot 2 on PayerID3. The control name and linked name are local strings that the entry
// only views, so they must stay alive until Record returns.
void FormSave::RecordPayerFindings(const std::array<PayerPresence, 3>& payers, SaveRun& run) {
  for (const PayerFinding& f : CheckClaimPayers(payers)) {
    const std::string control = "PayerID" + std::to_string(f.slot + 1);
    const ControlSpec* c = Find(control);
    const std::string linkedName = c ? framework::BindingText(*c) : std::string();
    SaveEntry e;
    e.control = control;
    e.position = PositionKey(control, 0, 0);
    e.linkedName = linkedName;
    e.result = edits::kEditResultFatal;
    e.onceOnly = true;
    e.messages = f.message;
    e.fatalList = "|0|";
    Record(e);
    // These findings do not pass through CheckControl, so the run has to be told of them here;
    // otherwise the save would not count them.
    run.Note(edits::kEditResultFatal, f.message);
  }
}

void FormSave::FillPayerSlots(SubmissionPayerRequest& request, const std::array<bool, 3>& hasRow,
                              const std::function<bool(int slot)>& present) const {
  for (int slot = 0; slot < 3; ++slot) {
    PayerSlotInput& s = request.slots[static_cast<std::size_t>(slot)];
    const std::string d = std::to_string(slot + 1);
    s.hasRow = hasRow[static_cast<std::size_t>(slot)];
    // The callback is asked only about a slot that has a row, so it may rely on the row being
    // there.
    s.present = s.hasRow && present(slot);
    s.payerId = Trim(Value("PayerID" + d));
    s.payerLob = Trim(Value("PayerLOB" + d));
  }
}

std::optional<std::size_t> FormSave::PlaceInTable(const ControlSpec& control) const {
  const std::vector<ControlSpec>& controls = table_.controls();
  // std::less orders pointers even when they belong to different arrays, which the plain operators
  // do not promise; a frame's control is not part of the table's array.
  const std::less<const ControlSpec*> before;
  if (controls.empty() || before(&control, controls.data()) || !before(&control, controls.data() + controls.size()))
    return std::nullopt;
  return static_cast<std::size_t>(&control - controls.data());
}

// Finds a control's rule groups once and answers from the kept pair afterwards. Table controls are
// kept by their index, frame controls by their address. Field-level and record-level groups are
// made together, and fieldLevel picks one. The reference is meant for use at once: a later call
// may replace the pair when the binding changed, or drop the frame controls' pairs.
edits::EditRuleGroup& FormSave::RulesOf(const ControlSpec& control, const framework::BindingName& fileAlias,
                                        const framework::BindingName& fieldName, bool fieldLevel) {
  std::optional<ControlRules>* slot = nullptr;
  if (const std::optional<std::size_t> place = PlaceInTable(control)) {
    // The resize comes before the slot's address is taken, because growing the vector may move its
    // elements.
    if (tableRules_.size() != table_.controls().size()) tableRules_.resize(table_.controls().size());
    slot = &tableRules_[*place];
  }
  ControlRules* rules = slot ? (*slot ? &**slot : nullptr) : nullptr;
  if (!slot) {
    // An address can be used again by a control of a later frame; the comparison of alias and
    // field below then replaces the earlier control's rules.
    const auto it = frameRules_.find(&control);
    if (it != frameRules_.end()) rules = &it->second;
  }
  // A control binds one table and field; should that change, so do its rules.
  if (!rules || rules->fileAlias != fileAlias || rules->fieldName != fieldName) {
    ControlRules found{edits::EditRuleGroup(fileAlias, fieldName, true),
                       edits::EditRuleGroup(fileAlias, fieldName, false), fileAlias, fieldName};
    // Frames come and go with their claims: what they left is not kept for ever.
    if (!slot && !rules && frameRules_.size() >= kKeptFrameRules) frameRules_.clear();
    // Both ways overwrite a pair that no longer fits the binding, so a control has at most one
    // pair.
    rules = slot ? &slot->emplace(std::move(found))
                 : &frameRules_.insert_or_assign(&control, std::move(found)).first->second;
  }
  return fieldLevel ? rules->field : rules->record;
}

// Hands out the control's kept binding, by index for table controls and by address for frame
// controls. It may still hold what another control left at the same place, so callers compare or
// overwrite a part before they use it.
FormSave::ControlBinding& FormSave::BindingOf(const ControlSpec& control) {
  const std::vector<ControlSpec>& controls = table_.controls();
  const std::less<const ControlSpec*> before;
  if (!controls.empty() && !before(&control, controls.data()) && before(&control, controls.data() + controls.size())) {
    // Once the sizes agree this does nothing; when the table has grown, new empty bindings are
    // added at the end.
    tableBindings_.resize(controls.size());
    return tableBindings_[static_cast<std::size_t>(&control - controls.data())];
  }
  // Frames come and go with their claims: what they left is not kept for ever.
  if (frameBindings_.size() >= kKeptFrameRules && !frameBindings_.count(&control)) frameBindings_.clear();
  // A control seen for the first time gets an empty binding here. The limit above spares a control
  // that already has one, so asking again for a known control never clears the map.
  return frameBindings_[&control];
}

// Parses a control's linked text on first use and answers the kept result while the text stays the
// same, so repeated passes over many rows do not parse it again.
const framework::ParsedLinkedField* FormSave::ParsedBindingOf(framework::LinkedPrefixTable prefixes,
                                                              const ControlSpec& control) {
  ControlBinding& b = BindingOf(control);
  const std::string& text = framework::BindingText(control);
  // Another control may stand where this one was, or its text have changed.
  if (!b.parsed || !framework::ParsedFrom(*b.parsed, text)) b.parsed = framework::ParsedLinkedFieldOf(prefixes, text);
  return b.parsed;
}

const framework::BindingName& FormSave::HeaderFieldOf(const ControlSpec& control) {
  ControlBinding& b = BindingOf(control);
  b.headerField = control.fieldName;  // kept again only when it changed
  return b.headerField;
}

// Joins field and suffix into the name an entry carries, for example "CP_PAYID" and "(2)" into
// "CP_PAYID(2)", and builds it again only when either part changes. The view points into the kept
// binding, so it holds only until the control's name is rebuilt or its binding dropped.
std::string_view FormSave::LinkedNameOf(const ControlSpec& control, const framework::BindingName& field,
                                        std::string_view suffix) {
  ControlBinding& b = BindingOf(control);
  // The test for an empty name covers a fresh binding, whose empty field and suffix could
  // otherwise match the ones asked for.
  if (b.linkedField != field || b.linkedSuffix != suffix || b.linkedName.empty()) {
    b.linkedField = field;
    b.linkedSuffix = suffix;
    b.linkedName = field + suffix;
  }
  return b.linkedName;
}

// Runs the record-level rules of a control as a once-only check, without local checks. True means
// the pass may go on to its next control; false means the run's rules for ending a pass were met
// by this result.
bool FormSave::RunOnceOnly(const ControlSpec& control, DATA4 record, DATA4 header,
                           const framework::BindingName& fileAlias, const framework::BindingName& fieldName,
                           SaveRun& run, const FormSave::OnceOnlyPlace& place) {
  const std::string_view linkedName = place.linkedName.empty() ? framework::BindingText(control) : place.linkedName;
  ControlCheck check;
  check.control = control.name;
  check.record = record;
  check.header = header;
  check.rules = &RulesOf(control, fileAlias, fieldName, false);
  check.fieldLevel = false;
  check.onceOnly = true;
  check.linkedName = linkedName;
  check.rowA = place.rowA;
  check.rowB = place.rowB;
  const std::uint8_t result =
      CheckControl(check, run, [&](const SaveEntry& e) { RecordAt(e, control, place.frame, place.keyRow, 0); });
  return !run.EndsPass(result);
}

// Lists the table's edit and memo controls of one prefix by the type after the last comma of their
// linked field: "CP_PAYID(2), A" is filed under prefix "CP" and type "A". The whole table is
// walked once per prefix and the outcome kept, so later changes to the table's controls are not
// seen. The prefix must be upper case, because LinkedPrefix answers in upper case.
const std::vector<const ControlSpec*>& FormSave::TypedControls(std::string_view prefix, std::string_view type) {
  auto table = typed_.find(prefix);
  if (table == typed_.end()) {
    table = typed_.emplace(std::string(prefix), TypedByType{}).first;
    for (const ControlSpec& c : table_.controls()) {
      const std::string lf = framework::BindingText(c);
      const std::size_t comma = lf.rfind(',');
      if (comma == std::string::npos || LinkedPrefix(lf) != prefix || !ControlIsEditOrMemo(c.cls)) continue;
      table->second[Trim(std::string_view(lf).substr(comma + 1))].push_back(&c);
    }
  }
  // A shared empty list, so that an unknown type can also be answered by reference.
  static const std::vector<const ControlSpec*> none;
  const auto it = table->second.find(type);
  return it == table->second.end() ? none : it->second;
}

// Checks one control for the record, rows and names in place, with optional local checks. True
// lets the pass go on.
bool FormSave::CheckAt(SaveRun& run, const ControlSpec& control, bool fieldLevel, bool skipEmpty,
                       const CheckPlace& place, LocalChecks localChecks) {
  // Only a field-level check can be skipped, and only for a blank control tagged to be edited when
  // filled. The pass goes on, but nothing is recorded or noted, so an entry already in the list
  // stays.
  if (fieldLevel && skipEmpty && core::forms::ControlTagHas(control.tag, core::forms::tsEditOnlyWhenFilled) &&
      IsControlEmpty(control.cls, Value(control)))
    return true;
  ControlCheck c;
  c.control = control.name;
  c.record = place.record;
  c.header = place.header;
  c.rules = &RulesOf(control, place.fileAlias, place.fieldName, fieldLevel);
  c.fieldLevel = fieldLevel;
  c.linkedName = place.linkedName;
  c.rowA = place.rowA;
  c.rowB = place.rowB;
  c.rowC = place.rowC;
  c.localChecks = localChecks;
  const std::uint8_t result = CheckControl(
      c, run, [&](const SaveEntry& e) { RecordAt(e, control, place.frame, place.keyRow, place.keySub); });
  return !run.EndsPass(result);
}

// Fills the part of a save request that does not depend on the claim kind. It stops at the first
// error only when the save is both silent and interactive, and saves with errors when either the
// caller or the error presenter says so. The request points to this object's list and to the
// caller's run list, so both must outlive it.
SaveRequest FormSave::BaseRequest(bool silent, bool interactive, bool saveWithErrors,
                                  edits::TEditValidationList* runList, bool preSaveOptimization,
                                  bool beepOnError) const {
  SaveRequest r;
  r.silent = silent;
  r.stopAtFirstError = silent && interactive;
  r.saveWithErrors = saveWithErrors || (form_.errors && form_.errors->SavingWithErrors());
  r.preSaveOptimization = preSaveOptimization;
  r.beepOnError = beepOnError;
  r.list = &list_;
  r.runList = runList;
  return r;
}

void FormSave::EndEditContext(bool closeReferenceTables) {
  edits::EndClaimEditSession();
  edits::CloseEditReferenceTables(closeReferenceTables);
}

void FormSave::StoreBoundControls(DATA4 header) const {
  for (const ControlSpec& c : table_.controls()) {
    // Controls with a linked field are passed over, since only directly bound ones name a field of
    // the header record.
    if (!ControlIsBound(c) || !ControlIsEditOrMemo(c.cls)) continue;
    // The try block is inside the loop so that one refused value does not keep the remaining
    // controls from being stored.
    try {
      framework::StoreTextToField(header, c.fieldName, framework::StoredControlText(c, Value(c)));
    } catch (const std::exception&) {
      // Refused at the field's exit already; the field keeps its value.
    }
  }
}

// Answers a cancel and tells whether the claim is abandoned. Either the argument or the session's
// ForceClose skips the question. Without a session the user is still asked and the form still
// cancelled; only the session's flag is left out.
bool FormSave::CancelButtonClick(bool forceClose) {
  framework::ClaimSession* const s = session ? session() : nullptr;
  const CancelDecision d = DecideCancel(forceClose || (s && s->ForceClose), [] {
    return platform::currentInteraction().confirm(kAbandonChanges, platform::MessageKind::confirmation,
                                                  platform::kYesNo,
                                                  platform::Button::no) == platform::ModalResult::yes;
  });
  if (d.cancel) {
    if (markHeaderUnchanged) markHeaderUnchanged();
    cancelled = true;
    // The edit cycle restores the backup copy or removes the new claim.
    if (s) s->Cancelled = true;
    if (form_.errors) form_.errors->StopErrorFlash();
  } else if (d.withdrawStopRequest && withdrawStopRequest) {
    // Reached only when the user chose to go on editing; an abandoned claim leaves a pending stop
    // request standing.
    withdrawStopRequest();
  }
  return d.cancel;
}

// Marks the session saved before KeepSaved runs, so that callback already sees the flag. A silent
// save does not end the edit; otherwise endEdit runs even without a session.
void FormSave::SaveAccepted(bool silent) {
  if (framework::ClaimSession* const s = session ? session() : nullptr) {
    s->Saved = true;
    if (s->KeepSaved) s->KeepSaved();
  }
  if (!silent && endEdit) endEdit();
}

// Passes on whether the list holds fatal entries and errors at this moment, so the checks must
// have been recorded before this is called.
void FormSave::BeforeHeaderWrite() {
  framework::ClaimSession* const s = session ? session() : nullptr;
  if (s && s->BeforeHeaderWrite)
    s->BeforeHeaderWrite({edits::EditValidationListHasFatal(list_), edits::EditValidationListHasErrors(list_)});
}

// The actions hold a reference to the form context, not to this object, so they must not outlive
// the context. They look up the error presenter at each call, so one registered after the screen
// was built is still used, and without one the presenter actions do nothing.
SaveScreen FormSave::FormScreen() {
  SaveScreen s;
  framework::ClaimFormContext& f = form_;
  s.stopFlash = [&f] {
    if (f.errors) f.errors->StopErrorFlash();
  };
  s.startFlash = [&f] {
    if (f.errors) f.errors->StartErrorFlash();
  };
  s.refreshButtons = [&f] {
    if (f.errors) f.errors->UpdateButtons();
  };
  s.setListCurrent = [&f](bool current) {
    if (!f.errors) return;
    if (current)
      f.errors->BeginValidationRun();
    else
      f.errors->EndValidationRun();
  };
  s.beep = [] { platform::currentInteraction().beep(platform::Sound::warning); };
  s.processMessages = [] { platform::currentInteraction().processPendingMessages(); };
  s.setBusyCursor = [](bool busy) {
    if (busy)
      platform::currentInteraction().beginBusy();
    else
      platform::currentInteraction().endBusy();
  };
  s.setMessage = [&f](std::string_view text, bool) {
    // The presenter names the message label when there is one; a view without that label shows no
    // message.
    const std::string label = f.errors ? f.errors->Names.MessageLabel : std::string("lblErrorMessage");
    if (f.view.hasControl(label)) f.view.setValue(label, text);
  };
  return s;
}

// Applies only the Save button's state and the end of the validation run. The caption for the
// close button is left to the caller, who gets the whole decision back.
EditStatusButtons FormSave::ApplyEditStatus(const EditStatusInput& in) {
  const EditStatusButtons b = DecideEditStatus(in);
  if (form_.view.hasControl("BtnSave")) form_.view.setEnabled("BtnSave", b.saveEnabled);
  if (b.endValidationRun) {
    if (form_.errors) {
      form_.errors->EndValidationRun();
      form_.errors->UpdateButtons();
    } else {
      // With no presenter to end the run, the list is emptied directly so that old findings do not
      // stay.
      edits::ClearEditValidationList(list_);
    }
  }
  return b;
}

}  // namespace claims::save
