/*
 * Checks a form's fields against its own date checks and the edit rules, and shows the findings.
 * Leaving a control stores and checks that field, and changing it resets its record-level entry,
 * while a save clears the list and runs each pass again. Findings go into parts_.errors through
 * SetEditValidationEntry, and the presenter's buttons and flashing follow that list. The error
 * list and tabbing between errors both use BringIntoView to reach a finding's page, line and
 * control.
 */
#include "attachments/validation/attachment_validation.h"

#include <algorithm>
#include <optional>

#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "dbaccess/cb_values.h"
#include "edits/edit_runs.h"
#include "edits/reference_tables.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/interaction.h"

namespace attachments::validation {

namespace fw = claims::framework;

namespace {

// Removes blanks only, not tabs. For "  a b " the first kept index is 2 and the last is 4, so 3
// characters remain: "a b".
std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

bool IsEditOrMemo(fw::ControlClass c) {
  return c == fw::ControlClass::Edit || c == fw::ControlClass::DateEdit || c == fw::ControlClass::NumEdit ||
         c == fw::ControlClass::PhoneEdit || c == fw::ControlClass::Memo;
}

}  // namespace

// Date 0 stands for no date and gives no finding. Today itself is not a future date. Each test can
// be switched off in the settings.
LocalFindings CheckFieldDates(const core::Settings& s, double date, bool futureAllowed, bool birthDate) {
  LocalFindings f;
  if (date == 0) return f;
  if (!s.SkipDateVersusTodayCheck && !futureAllowed && date > platform::delphi::Date()) {
    ++f.count;
    f.message = kFutureDateText;
  }
  static const double kFirst = platform::delphi::EncodeDate(1880, 1, 1);
  static const double kIndependence = platform::delphi::EncodeDate(1776, 7, 4);
  // The limit is exclusive: 1 January 1880 passes and 31 December 1879 is a finding. 4 July 1776
  // is let through as the one earlier date.
  if (!s.SkipAncientDateCheck && date < kFirst && date != kIndependence) {
    ++f.count;
    f.message = birthDate ? kAncientBirthDateText : kAncientDateText;
  }
  return f;
}

AttachmentValidation::AttachmentValidation(Parts parts) : parts_(std::move(parts)) {
  // The presenter is built from parts_, not from the parameter, which has already been moved from.
  presenter_ = std::make_unique<fw::ErrorPresenter>(parts_.view, parts_.table, refs_, parts_.errors);
  presenter_->LoadSettings(parts_.core);
  presenter_->SaveWith.OffersInfo = false;
  presenter_->SaveWith.ProtectedNames = {parts_.pcnField};
  presenter_->TimersChanged = [this] { RunErrorTimer(presenter_->ErrorFlashRunning()); };
}

AttachmentValidation::~AttachmentValidation() = default;

// The form's own checks, for date fields.
LocalFindings AttachmentValidation::LocalChecks(std::string_view control, DATA4 record, std::string_view field) const {
  // The check reads the stored record, not the control's text, so the value has to be stored
  // first. A missing record or field, another field type and a blank date all give no findings.
  const FIELD4 handle = record ? d4field(record, std::string(field).c_str()) : 0;
  if (!handle || f4type(handle) != 'D') return {};
  const std::string text = Trim(f4str(handle));
  if (text.empty()) return {};
  const fw::ControlSpec* c = parts_.table.find(control);
  const bool futureAllowed = c && core::forms::ControlTagHas(c->tag, core::forms::tsFutureDateAllowed);
  return CheckFieldDates(parts_.core.settings, dbaccess::DateFromYYYYMMDD(text), futureAllowed,
                         field == parts_.birthDateField);
}

// Runs the rules for one field and files the result under entryControl. Local findings enter the
// field rules as a starting count and text; the record rules start at count 0, which is why
// callers pass local as true only together with fieldLevel.
int AttachmentValidation::RunEntry(std::string_view control, std::string_view entryControl, const FieldPlace& p,
                                   DATA4 record, int line, bool fieldLevel, bool onceOnly, bool local) {
  LocalFindings found = local ? LocalChecks(control, record, p.field) : LocalFindings{};
  std::string messages = found.message, fatal;
  const DATA4 header = HeaderRecord();
  const int result = fieldLevel
                         ? edits::RunFieldEdits(record, header, p.file, p.field, found.count, messages, fatal)
                         : edits::RunRecordEdits(record, header, p.file, p.field, 0, messages, fatal, onceOnly);
  edits::SetEditValidationEntry(parts_.errors, presenter_->Ref(entryControl), ScreenPositionKey(entryControl, line),
                                p.reference, result, fieldLevel, onceOnly, messages, fatal, line, 0, 0);
  return result;
}

bool AttachmentValidation::IsEmptyControl(std::string_view control) const {
  const fw::ControlSpec* c = parts_.table.find(control);
  const std::string text = Trim(parts_.view.value(control));
  if (text.empty()) return true;
  // In a numeric control "0.00" is empty, because the whole text parses and gives 0. "0 x" is not,
  // since parsing stops early, and in other controls "0" is a value.
  if (c && c->cls == fw::ControlClass::NumEdit) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return end && *end == 0 && v == 0;
  }
  return false;
}

// Checking one field.
int AttachmentValidation::CheckField(std::string_view control, bool report) {
  if (!Activated() || !HeaderRecord()) return -1;
  const FieldPlace p = PlaceOf(control);
  if (p.field.empty()) return -1;
  // The empty value is still stored, so clearing a control reaches the record even though the
  // rules are skipped.
  if (SkipWhenEmpty(control) && IsEmptyControl(control)) {
    StoreForCheck(control, p, false);
    return -1;
  }
  const int line = p.line ? LineIndexOf(control) : 0;
  const DATA4 record = StoreForCheck(control, p, true);
  if (!record) return -1;
  const int result = RunEntry(control, control, p, record, line, true, false, true);
  presenter_->UpdateErrorListButton();
  fw::FormView& v = parts_.view;
  if (report) {
    // A control pulls focus back once. On a first exit with result 2 it is remembered and focused;
    // on a second exit with the same error the else branch forgets it and lets the user go.
    if ((result == 2 || result == 3) && presenter_->LastErrorControl != control) {
      presenter_->LastErrorControl = std::string(control);
      v.setVisible(control, true);
      v.setFocus(control);
      ShowEntryMessage(control);
      Beep();
    } else {
      presenter_->LastErrorControl.clear();
      if (result == 0) v.setValue(presenter_->Names.MessageLabel, "");
      if (result == 4) MoveToNextControl(control);
    }
  }
  presenter_->UpdateSaveWithErrorsButton();
  return result;
}

void AttachmentValidation::ShowEntryMessage(std::string_view control) {
  const edits::TEditValidationList& list = parts_.errors;
  // There is no early exit, so the last matching entry decides the text; without a match the label
  // keeps what it has.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].FieldLevel && presenter_->Name(list[i].Control) == control)
      parts_.view.setValue(presenter_->Names.MessageLabel, list[i].Messages);
}

bool AttachmentValidation::GoingToButton() const {
  const std::string a = parts_.view.activeControl();
  return std::find(parts_.buttons.begin(), parts_.buttons.end(), a) != parts_.buttons.end();
}

void AttachmentValidation::Beep() const {
  if (parts_.core.settings.BeepOnEditError) parts_.ui.beep();
}

void AttachmentValidation::CommonExit(std::string_view control) {
  // Going to a button or changing pages must not be interrupted by focus jumping back, so the
  // check then runs without reporting. Such an exit also goes on while the form is busy, where an
  // ordinary one stops.
  const bool quiet = GoingToButton() || ChangingPages();
  const bool busy = !Activated() || Busy();
  if (busy && !quiet) return;
  if (ReadOnly()) return;
  if (parts_.core.settings.PerformFieldExitEdits) {
    CheckField(control, !quiet);
    return;
  }
  // Without field exit rules the value is only stored.
  const FieldPlace p = PlaceOf(control);
  if (!p.field.empty()) StoreForCheck(control, p, true);
}

void AttachmentValidation::CommonChange(std::string_view control) {
  if (Loading()) return;
  // Forgetting the control lets an error in the newly typed value pull focus back again at the
  // next exit.
  presenter_->LastErrorControl.clear();
  const FieldPlace p = PlaceOf(control);
  if (!p.field.empty()) {
    const int line = p.line ? LineIndexOf(control) : 0;
    const std::string entry = p.line ? EntryControl(p) : std::string(control);
    // Record-level rules run again only at the next save.
    edits::SetEditValidationEntry(parts_.errors, presenter_->Ref(entry), 0, p.reference, 0, false, false, "", "",
                                  line, 0, 0);
  }
  presenter_->UpdateErrorListButton();
  if (p.line) StartEdit();
  // The entry reset and StartEdit above happen even before activation or while busy; only the
  // automatic move to the next control is held back.
  if (!Activated() || Busy() || ChangingPages()) return;
  if (shouldAutoTab && shouldAutoTab(control)) MoveToNextControl(control);
}

// The save.
bool AttachmentValidation::SaveButtonClick() {
  if (!CanValidate()) return false;
  fw::FormView& v = parts_.view;
  edits::TEditValidationList& list = parts_.errors;
  const std::string& label = presenter_->Names.MessageLabel;
  presenter_->BeginValidationRun();
  presenter_->StopErrorFlash();
  edits::ClearEditValidationList(list);
  v.setValue(label, parts_.validatingText);
  v.setColour(label, kWindowText);
  platform::UserInteraction& ui = parts_.ui;
  ui.beginBusy();
  // Ends the busy state on each way out, exceptions included.
  struct Busy {
    platform::UserInteraction& ui;
    ~Busy() { ui.endBusy(); }
  } busy{ui};

  BeforePasses();
  // The collections, in component order.
  std::vector<const fw::ControlSpec*> headerControls, onceOnly;
  // Controls with a field of their own go through the header passes. Those with only a linked
  // field are taken if tagged as first row of a group, for the once-only pass; the rest are left
  // out here.
  for (const fw::ControlSpec& c : parts_.table.controls()) {
    if (!IsEditOrMemo(c.cls) || !Collected(c)) continue;
    if (!c.fieldName.empty()) headerControls.push_back(&c);
    else if (!c.linkedField.empty() && core::forms::ControlTagHas(c.tag, core::forms::tsFirstRowOfGroup))
      onceOnly.push_back(&c);
  }
  BeginRules();
  edits::OpenEditReferenceTables();
  struct CloseReference {
    ~CloseReference() { edits::CloseEditReferenceTables(true); }
  } closeReference;

  int worst = 0;
  // Only results 2 and 3 can hold up the save: 0, 4, 2 leaves worst at 2, while 0, 4 leaves it at
  // 0.
  auto note = [&worst](int r) {
    if (r == 2 || r == 3) worst = std::max(worst, r);
  };
  auto lines = [&](bool fieldLevel) {
    EachLineField([&](const FieldPlace& p, DATA4 record, int line) {
      const std::string entry = EntryControl(p);
      note(RunEntry(entry, entry, p, record, line, fieldLevel, false, fieldLevel));
    });
  };
  // Field level: the values stored, the form's checks, the rules.
  for (const fw::ControlSpec* c : headerControls) {
    const FieldPlace p = PlaceOf(c->name);
    // Storing comes before the empty test, so that the record-level pass below sees cleared values
    // too. That pass does not skip empty controls.
    const DATA4 record = StoreForCheck(c->name, p, false);
    if (SkipWhenEmpty(c->name) && IsEmptyControl(c->name)) continue;
    note(RunEntry(c->name, c->name, p, record ? record : HeaderRecord(), 0, true, false, true));
  }
  lines(true);
  // Record level.
  for (const fw::ControlSpec* c : headerControls)
    note(RunEntry(c->name, c->name, PlaceOf(c->name), HeaderRecord(), 0, false, false, false));
  lines(false);
  // Once only, over line 1.
  for (const fw::ControlSpec* c : onceOnly) {
    const FieldPlace p = OnceOnlyPlace(c->name);
    const DATA4 record = PositionFirstLine(p);
    // Without a first line there is nothing to run these rules on.
    if (!record) continue;
    note(RunEntry(c->name, c->name, p, record, 0, false, true, false));
  }
  note(DocumentChecks());

  // Cleared before the error list opens, because BringIntoView writes the chosen finding's message
  // into this label.
  v.setValue(label, "");
  v.setColour(label, kErrorText);
  bool shouldSave = true;
  // Errors stop the save unless the user is saving with errors; the findings stay in the list
  // either way.
  if (worst != 0 && !presenter_->SavingWithErrors()) {
    shouldSave = false;
    Beep();
    edits::SortEditValidationList(list);
    BtnErrorListClick();
    presenter_->StartErrorFlash();
  }
  presenter_->UpdateButtons();
  if (shouldSave) presenter_->StopErrorFlash();
  // Copied last, so the receiver gets the sorted list when the save was refused, and also the
  // findings of a save that went through.
  if (edits::TEditValidationList* out = ErrorListOut()) *out = list;
  return shouldSave;
}

// The error display.
void AttachmentValidation::BtnErrorListClick() {
  // A second call while the guard is held returns without showing the list again.
  fw::BusyScope busy(BusyGuard());
  if (!busy) return;
  edits::TEditValidationList& list = parts_.errors;
  const int chosen = ShowErrorList(list);
  if (list.empty()) return;
  // A negative choice falls back to the first finding, so focus still lands on an error.
  const std::string control = BringIntoView(chosen < 0 ? 0 : static_cast<std::size_t>(chosen));
  if (control.empty()) return;
  parts_.view.setVisible(control, true);
  parts_.view.setFocus(control);
}

std::string AttachmentValidation::BringIntoView(std::size_t index) {
  const edits::TEditValidationList& list = parts_.errors;
  if (index >= list.size()) return {};
  // Taken as a copy, so the entry stays valid should the list change while pages and lines are
  // switched.
  const edits::TEditValidationRecord e = list[index];
  std::string control(presenter_->Name(e.Control));
  if (!parts_.table.find(control)) return {};
  fw::FormView& v = parts_.view;
  {
    // While this flag is set, CommonExit checks quietly and CommonChange does not tab on, so
    // switching pages cannot pull focus away. It is released before the focus is set.
    fw::FlagScope changing(ChangingPagesFlag());
    for (const std::string& page : PagesOf(control)) v.showPage(page);
    // ShowLine may answer with another control for the finding's line, or with none, which ends
    // the attempt.
    control = ShowLine(e, control);
  }
  if (control.empty()) return {};
  v.setVisible(control, true);
  v.setFocus(control);
  v.setValue(presenter_->Names.MessageLabel, e.Messages);
  // Marks the error as already reported, so the next exit with the same error lets the user leave.
  presenter_->LastErrorControl = control;
  return control;
}

bool AttachmentValidation::TabToError(bool forward) {
  fw::ErrorPresenter::TabToErrorHooks hooks;
  hooks.Position = [this](std::string_view active, bool) -> std::optional<std::int64_t> {
    const int line = LineIndexOf(active);
    // The line's own exit first, quietly.
    if (line >= 0 && parts_.view.visible(active)) LineExitQuietly(active);
    return ScreenPositionKey(active, line < 0 ? 0 : line);
  };
  hooks.ShowEntry = [this](std::size_t entry) { return BringIntoView(entry); };
  hooks.EnterAgain = [this](std::string_view c) { EnterAgain(c); };
  hooks.SelectAll = [this](std::string_view c) { parts_.view.selectAll(c); };
  return presenter_->TabToError(forward, hooks);
}

}  // namespace attachments::validation
