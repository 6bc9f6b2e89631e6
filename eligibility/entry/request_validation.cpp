#include "eligibility/entry/request_validation.h"

#include <algorithm>

#include "claims/framework/typed_store.h"
#include "common/lob_lists.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_values.h"
#include "edits/edit_runs.h"
#include "edits/reference_tables.h"
#include "eligibility/document/request_lines.h"
#include "eligibility/entry/entry_controls.h"
#include "eligibility/entry/inquiry_lines.h"
#include "platform/interaction/interaction.h"

namespace eligibility::entry {

namespace fw = claims::framework;

namespace {

constexpr const char* kValidating = "Performing eligibility request validation ...";
constexpr fw::Colour kWindowText = 0x80000008u;
constexpr fw::Colour kRed = 0x000000FFu;

// The 37 line fields of the field and record passes, in their order.
const std::vector<std::string>& PassLineFields() {
  static const std::vector<std::string> fields = [] {
    std::vector<std::string> f(document::kLineRowFields.begin(), document::kLineRowFields.end());
    for (int k = 1; k <= 10; ++k) {
      const std::string nn = (k < 10 ? "0" : "") + std::to_string(k);
      f.push_back("EL_AICDQ" + nn);
      f.push_back("EL_AICD" + nn);
    }
    for (const char* more : {"EL_PRAUTH", "EL_PRAUTHQ", "EL_SPNDDN", "EL_SPNDTB"}) f.push_back(more);
    return f;
  }();
  return fields;
}

struct Add {
  const char* parent;
  std::int64_t base;
};
constexpr Add kBases[] = {
    {"grpPatientGeneral", 1'000'000},   {"grpSubscriberGeneral", 2'000'000}, {"ScrollBoxEBILines", 11'000'000},
    {"grpEBILinesDetail", 12'000'000},  {"grpInfoSrcPrimary", 21'000'000},  {"grpInfoRcvrPrimary", 22'000'000},
    {"grpInfoRcvrAddress", 23'000'000}, {"grpPatSubMisc", 31'000'000},      {"grpPatAddID", 32'000'000},
    {"grpSubAddID", 33'000'000},        {"grpInfoRcvrAddID", 41'000'000}};

}  // namespace

// The texts of the runs that gave 2 or 3: what refuses a save.
struct RequestValidation::RunTexts {
  bool refusing = false;
  void note(int result, const std::string& messages) {
    if ((result == 2 || result == 3) && !document::Trimmed(messages).empty()) refusing = true;
  }
};

RequestValidation::RequestValidation(RequestForm& form, InquiryLines& lines) : form_(form), lines_(lines) {
  presenter_ = std::make_unique<fw::ErrorPresenter>(form.view(), form.controls(), refs_, form.opening().errors);
  presenter_->LoadSettings(form.core());
  presenter_->SaveWith.OffersInfo = false;
  presenter_->ShowingControl = [this](const edits::TEditValidationRecord& e, std::string_view control) -> std::string {
    // A line entry shows on its row while the line is in view; a detail
    // entry while its line is the current detail line.
    if (InquiryLines::RowOfControl(control) != 0)
      return fw::PagedRowControl(control, e.RowKeyA, lines_.first(), kVisibleLineRows);
    if (InquiryLines::IsDetailControl(control))
      return e.RowKeyA == form_.opening().currentDetailLine ? std::string(control) : std::string();
    return std::string(control);
  };
  presenter_->TimersChanged = [this] {
    if (form_.ports().runErrorTimer) form_.ports().runErrorTimer(presenter_->ErrorFlashRunning());
  };
  FormHooks& h = form_.hooks();
  h.save = [this] {
    fw::FormView& v = form_.view();
    // The field being left is processed first; an error there keeps the focus.
    if (v.activeControl() != "BtnSave") {
      v.setFocus("BtnSave");
      if (v.activeControl() != "BtnSave") return false;
    }
    return SaveRoutine(presenter_->SavingWithErrors()) && Gather();
  };
  h.saveWithErrors = [this] {
    return presenter_->BtnSaveWithErrorsClick(form_.context().load(), [this] { return form_.hooks().save(); });
  };
  h.cancel = [this] {
    const auto answer = form_.interaction().confirm("Are you sure you wish to abandon these changes?",
                                                    platform::MessageKind::confirmation, platform::kYesNo,
                                                    platform::Button::no);
    if (answer != platform::ModalResult::yes) return false;
    presenter_->StopErrorFlash();
    return true;
  };
  h.showErrorList = [this] {
    const int chosen = form_.ports().showEditErrorList ? form_.ports().showEditErrorList(form_.opening().errors) : -1;
    if (!form_.opening().errors.empty()) GoToEntry(chosen < 0 ? 0 : static_cast<std::size_t>(chosen));
  };
  h.flashErrors = [this] { presenter_->FlashErrorTimerTimer(); };
  h.fieldExit = [this](std::string_view control) { FieldExitProcessing(control); };
  h.controlChanged = [this](std::string_view control) {
    // A changed field loses its record-level entry; its field entry follows at the exit.
    edits::TEditValidationList& list = form_.opening().errors;
    const int row = InquiryLines::RowOfControl(control);
    const std::string shown = row != 0 ? std::string(control.substr(0, control.size() - 1)) + "1" : std::string(control);
    const int line = row != 0 ? lines_.LineOfControl(control) : -1;
    std::vector<std::pair<edits::TEditValidationRecord, bool>> gone;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (!list[i].FieldLevel && presenter_->Name(list[i].Control) == shown && (line < 0 || list[i].RowKeyA == line))
        gone.emplace_back(list[i], list.Key(i).size() > 1 && list.Key(i)[1] == '%');
    for (const auto& [e, onceOnly] : gone)
      edits::SetEditValidationEntry(list, e.Control, e.Position, e.LinkedName, 0, false, onceOnly, "", "", e.RowKeyA,
                                    e.RowKeyB, e.RowKeyC);
    presenter_->UpdateButtons();
  };
  const auto linesNavigate = h.navigate;
  h.navigate = [this, linesNavigate](fw::FormKey key) {
    if (key.key == fw::vkTab && !(key.shift & (fw::ssAlt | fw::ssCtrl))) {
      fw::ErrorPresenter::TabToErrorHooks hooks;
      hooks.Position = [this](std::string_view active, bool) -> std::optional<std::int64_t> {
        return ScreenPosition(active, lines_.LineOfControl(active) < 0 ? 0 : lines_.LineOfControl(active));
      };
      hooks.ShowEntry = [this](std::size_t entry) { return GoToEntry(entry); };
      hooks.SelectAll = [this](std::string_view c) { form_.view().selectAll(c); };
      if (presenter_->TabToError((key.shift & fw::ssShift) == 0, hooks)) return true;
    }
    return linesNavigate && linesNavigate(key);
  };
  lines_.fieldExitProcessing = [this](std::string_view control) { FieldExitProcessing(control); };
}

bool RequestValidation::Beep() const {
  if (form_.core().settings.BeepOnEditError) form_.interaction().beep();
  return true;
}

// Local checks.
RequestValidation::LocalFindings RequestValidation::LocalFieldChecks(std::string_view control, std::string_view field,
                                                                      DATA4 record) const {
  LocalFindings f;
  auto add = [&f](const std::string& text, bool fatal) {
    f.messages += (f.messages.empty() ? "" : "\r\n") + text;
    if (fatal) f.fatalList += "|0|";
    ++f.count;
  };
  const FIELD4 handle = record ? d4field(record, std::string(field).c_str()) : 0;
  if (field == "E_LOB") {
    const std::string lob = handle ? document::Trimmed(f4str(handle)) : std::string();
    if (lob.empty()) add("Info Source LOB Is Required", true);
    else if (!common::IsDefinedLob(lob, form_.kind().Institutional)) add("Invalid Info Source LOB (" + lob + ")", true);
    return f;
  }
  if (!handle || f4type(handle) != 'D') return f;
  const std::string date = document::Trimmed(f4str(handle));
  if (date.empty()) return f;
  const core::Settings& s = form_.core().settings;
  const fw::ControlSpec* c = form_.controls().find(control);
  const bool futureAllowed = c && core::forms::ControlTagHas(c->tag, core::forms::tsFutureDateAllowed);
  if (!futureAllowed && !s.SkipDateVersusTodayCheck && date > document::TodayText()) add("Future Dates Not Allowed", false);
  if (!s.SkipAncientDateCheck && date < "18800101" && date != "17760704") {
    if (control == "PatDOB") add("Patient Birth Date Prior To 1/1/1880 Not Allowed", false);
    else if (control == "SubDOB") add("Subscriber Birth Date Prior To 1/1/1880 Not Allowed", false);
    else add("Dates Prior To 1/1/1880 Not Allowed", false);
  }
  return f;
}

RequestValidation::LocalFindings RequestValidation::LocalRecordCheck() const {
  LocalFindings f;
  const OpeningState& o = form_.opening();
  if (!o.limit.enforce) return f;
  const auto active = std::count_if(o.lines.begin(), o.lines.end(), document::IsActiveLine);
  if (active <= o.limit.max) return f;
  f.messages = "Eligibility Request Line Count Exceeds Maximum (Max = " + std::to_string(o.limit.max) + ")";
  f.fatalList = "|0|";
  f.count = 1;
  return f;
}

// Screen positions.
std::int64_t RequestValidation::ScreenPosition(std::string_view control, int line) const {
  const fw::ControlTable& t = form_.controls();
  const fw::ControlSpec* c = t.find(control);
  if (!c) return 999'000'000;
  const fw::ControlSpec* parent = c->parent.empty() ? nullptr : t.find(c->parent);
  std::int64_t base = 999'000'000;
  for (const Add& a : kBases)
    if (parent && parent->name == a.parent) base = a.base;
  const int group = core::forms::GetControlTagValue(c->tag, core::forms::tsGroup);
  if (base == 11'000'000 && group >= kFirstLineRowGroup && group < kFirstLineRowGroup + kVisibleLineRows) {
    const int first = t.find("ServiceType1")->tabOrder;
    return base + line * 100 + 100 + ((c->tabOrder - first) % 13 + 13) % 13;
  }
  if (base == 12'000'000) return base + line * 100 + 50'100 + c->tabOrder;
  return base + c->tabOrder;
}

std::string RequestValidation::LinkedName(std::string_view control, std::string_view field) const {
  if (InquiryLines::RowOfControl(control) != 0) return std::string(field) + "(1)";
  return std::string(field);
}

// The control an entry of a lines field belongs to: row 1's, or the detail group's.
std::string RequestValidation::EntryControl(std::string_view field, bool detail) const {
  for (const fw::ControlSpec& c : form_.controls().controls()) {
    if (c.linkedField.empty()) continue;
    const std::string f = c.linkedField.substr(0, c.linkedField.find('('));
    if (f != field) continue;
    if (detail ? c.parent == kLineDetailGroup : c.rowNumber == 1) return c.name;
  }
  return {};
}

void RequestValidation::Record(std::string_view control, std::string_view linkedName, int line, int result,
                               bool fieldLevel, bool onceOnly, const std::string& messages,
                               const std::string& fatalList) {
  const int row = InquiryLines::RowOfControl(control);
  const std::string shown = row != 0 ? std::string(control.substr(0, control.size() - 1)) + "1" : std::string(control);
  edits::SetEditValidationEntry(form_.opening().errors, presenter_->Ref(shown), ScreenPosition(shown, line), linkedName,
                                result, fieldLevel, onceOnly, messages, fatalList, line, 0, 0);
}

int RequestValidation::RunField(std::string_view control, std::string_view alias, std::string_view field, DATA4 record,
                                int line, RunTexts& texts) {
  LocalFindings local = LocalFieldChecks(control, field, record);
  const DATA4 header = form_.header() ? form_.header()->DataHandle() : 0;
  std::string messages = local.messages, fatal = local.fatalList;
  const int result = edits::RunFieldEdits(record, header, alias, field, local.count, messages, fatal);
  Record(control, LinkedName(control, field), line, result, true, false, messages, fatal);
  texts.note(result, messages);
  return result;
}

int RequestValidation::RunRecord(std::string_view control, std::string_view alias, std::string_view field,
                                 DATA4 record, int line, bool onceOnly, RunTexts& texts) {
  LocalFindings local = onceOnly ? LocalFindings{} : LocalRecordCheck();
  const DATA4 header = form_.header() ? form_.header()->DataHandle() : 0;
  std::string messages = local.messages, fatal = local.fatalList;
  const int result = edits::RunRecordEdits(record, header, alias, field, local.count, messages, fatal, onceOnly);
  Record(control, LinkedName(control, field), line, result, false, onceOnly, messages, fatal);
  texts.note(result, messages);
  return result;
}

bool RequestValidation::FocusGoesToButton() const {
  const std::string active = form_.view().activeControl();
  return active == "BtnSave" || active == "BtnClose" || active == "BtnSaveWithErrors" || active == "BtnErrorList";
}

// Field exit processing.
int RequestValidation::FieldExitProcessing(std::string_view control) {
  OpeningState& o = form_.opening();
  if (o.readOnly || form_.context().loading() || !form_.activated() || form_.closing()) return 0;
  const fw::ControlSpec* c = form_.controls().find(control);
  if (!c) return 0;
  const bool lineControl = !c->linkedField.empty();
  const int line = lineControl ? lines_.LineOfControl(control) : 0;
  std::string field = lineControl ? c->linkedField.substr(0, c->linkedField.find('(')) : c->fieldName;
  if (field.empty() || line < 0) return 0;
  DATA4 record = 0;
  if (lineControl) {
    if (!lines_.PositionOnLine(line, true)) return 0;
    dbaccess::TCBTable& t = form_.linesTable();
    try {
      fw::StoreTextToField(t.DataHandle(), field, fw::StoredControlText(*c, form_.view().value(control)));
    } catch (const dbaccess::ECBFieldError& e) {
      form_.interaction().message(e.what(), platform::MessageKind::error);
      return 0;
    }
    t.FlushRecord();
    record = t.DataHandle();
  } else {
    if (!form_.StoreControl(control)) return 0;
    record = form_.header()->DataHandle();
  }
  if (!form_.core().settings.PerformFieldExitEdits) return 0;
  RunTexts texts;
  const std::string alias = lineControl ? form_.kind().LinesTable : form_.kind().HeaderTable;
  const int result = RunField(control, alias, field, record, line, texts);
  presenter_->UpdateErrorListButton();
  fw::FormView& v = form_.view();
  const bool left = !FocusGoesToButton() && !form_.context().guards.switchingPage;
  if ((result == 2 || result == 3) && left && errorControl_ != control) {
    errorControl_ = std::string(control);
    v.setFocus(control);
    const edits::TEditValidationList& list = o.errors;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].FieldLevel && presenter_->Name(list[i].Control) == control) v.setValue("lblErrorMessage", list[i].Messages);
    Beep();
  } else if (result == 0) {
    v.setValue("lblErrorMessage", "");
    if (errorControl_ == control) errorControl_.clear();
  } else if (result == 4 && left) {
    form_.MoveToNextControl(control);
  }
  presenter_->UpdateSaveWithErrorsButton();
  return result;
}

// The save.
bool RequestValidation::SaveRoutine(bool withErrors) {
  OpeningState& o = form_.opening();
  dbaccess::TCBTable* header = form_.header();
  if (!header || !header->IsOpen()) return false;
  saveAttempted_ = true;
  presenter_->BeginValidationRun();
  presenter_->StopErrorFlash();
  edits::ClearEditValidationList(o.errors);
  fw::FormView& v = form_.view();
  v.setValue("lblErrorMessage", kValidating);
  v.setColour("lblErrorMessage", kWindowText);
  platform::UserInteraction& ui = form_.interaction();
  ui.beginBusy();
  struct Busy {
    platform::UserInteraction& ui;
    ~Busy() { ui.endBusy(); }
  } busy{ui};

  header->Go(o.headerRecNo);
  const document::ServicePeriod period = document::ComputeServicePeriod(o.lines, header->FieldAsStringRaw("E_DTADD"));
  header->ReplaceDate("E_SERVFROM", dbaccess::DateFromYYYYMMDD(period.from));
  header->ReplaceDate("E_SERVTHRU", dbaccess::DateFromYYYYMMDD(period.thru));
  header->FlushRecord();

  std::vector<std::string> headerControls{"PatPCN"}, firstRow;
  for (const fw::ControlSpec& c : form_.controls().controls()) {
    if (!c.fieldName.empty() && fw::IsDataClass(c.cls) && c.name != "PatPCN") headerControls.push_back(c.name);
    if (c.rowNumber == 1 && c.rowGroup == kLineRows) firstRow.push_back(c.name);
  }
  const std::string headerAlias = form_.kind().HeaderTable, linesAlias = form_.kind().LinesTable;
  dbaccess::TCBTable& lines = form_.linesTable();
  RunTexts texts;
  edits::ResetClaimIcdVersionCache();
  edits::OpenEditReferenceTables();
  struct CloseReference {
    ~CloseReference() { edits::CloseEditReferenceTables(true); }
  } closeReference;
  const DATA4 h = header->DataHandle();
  auto activeLines = [&](const std::function<void(int index)>& each) {
    for (std::size_t i = 0; i < o.lines.size(); ++i)
      if (o.lines[i].recNo > 0 && document::IsActiveLine(o.lines[i]) && lines_.PositionOnLine(static_cast<int>(i), false))
        each(static_cast<int>(i));
  };
  auto lineControl = [this](const std::string& field) {
    const bool detail = std::find(document::kLineRowFields.begin(), document::kLineRowFields.end(), field) ==
                        document::kLineRowFields.end();
    return EntryControl(field, detail);
  };
  // 1. Header fields.
  for (const std::string& name : headerControls) {
    form_.StoreControl(name);
    const fw::ControlSpec* c = form_.controls().find(name);
    RunField(name, headerAlias, c->fieldName, h, 0, texts);
  }
  // 2. Line fields.
  activeLines([&](int i) {
    for (const std::string& f : PassLineFields()) RunField(lineControl(f), linesAlias, f, lines.DataHandle(), i, texts);
  });
  // 3. Header records.
  for (const std::string& name : headerControls)
    RunRecord(name, headerAlias, form_.controls().find(name)->fieldName, h, 0, false, texts);
  // 4. Line records.
  activeLines([&](int i) {
    for (const std::string& f : PassLineFields())
      RunRecord(lineControl(f), linesAlias, f, lines.DataHandle(), i, false, texts);
  });
  // 5. Once-only rules over row 1.
  for (const std::string& name : firstRow) {
    if (!lines_.PositionOnLine(0, true)) break;
    const fw::ControlSpec* c = form_.controls().find(name);
    RunRecord(name, linesAlias, c->linkedField.substr(0, c->linkedField.find('(')), lines.DataHandle(), 0, true, texts);
  }
  v.setValue("lblErrorMessage", "");
  v.setColour("lblErrorMessage", kRed);
  const bool refused = texts.refusing && !withErrors;
  if (refused) {
    Beep();
    edits::SortEditValidationList(o.errors);
    ShowFirstError();
    presenter_->StartErrorFlash();
  }
  presenter_->UpdateButtons();
  if (refused) return false;
  presenter_->StopErrorFlash();
  return true;
}

void RequestValidation::ShowFirstError() {
  if (form_.opening().errors.empty()) return;
  if (form_.core().settings.EnableClaimEditErrorAutoDisplay && form_.hooks().showErrorList) form_.hooks().showErrorList();
  else GoToEntry(0);
}

bool RequestValidation::Gather() {
  OpeningState& o = form_.opening();
  dbaccess::TCBTable* header = form_.header();
  if (!header || !header->IsOpen()) return false;
  if (!lines_.CompactAtSave()) return false;
  header->Go(o.headerRecNo);
  if (o.existing) {
    header->ReplaceString("E_CLERK", form_.core().SessionUserID);
    header->ReplaceDate("E_DTCHG", dbaccess::DateFromYYYYMMDD(document::TodayText()));
  }
  header->ReplaceString("E_STATUS", std::string(document::StatusAtSave(o.errors)));
  const document::ServicePeriod period = document::ComputeServicePeriod(o.lines, header->FieldAsStringRaw("E_DTADD"));
  header->ReplaceDate("E_SERVFROM", dbaccess::DateFromYYYYMMDD(period.from));
  header->ReplaceDate("E_SERVTHRU", dbaccess::DateFromYYYYMMDD(period.thru));
  header->FlushRecord();
  form_.linesTable().Flush();
  return true;
}

// Going to an entry.
std::string RequestValidation::GoToEntry(std::size_t index) {
  const edits::TEditValidationList& list = form_.opening().errors;
  if (index >= list.size()) return {};
  const edits::TEditValidationRecord e = list[index];
  std::string control(presenter_->Name(e.Control));
  const fw::ControlSpec* c = form_.controls().find(control);
  if (!c) return {};
  const fw::ControlSpec* page = c;
  while (page && page->cls != fw::ControlClass::Page) page = page->parent.empty() ? nullptr : form_.controls().find(page->parent);
  fw::FormView& v = form_.view();
  if (page) v.showPage(page->name);
  if (InquiryLines::RowOfControl(control) != 0) {
    lines_.ShowRequestLines((e.RowKeyA / kVisibleLineRows) * kVisibleLineRows);
    control = fw::PagedRowControl(control, e.RowKeyA, lines_.first(), kVisibleLineRows);
  } else if (InquiryLines::IsDetailControl(control)) {
    lines_.ShowRequestLines((e.RowKeyA / kVisibleLineRows) * kVisibleLineRows);
    lines_.SetCurrentDetailLine(e.RowKeyA);
  }
  if (control.empty()) return {};
  v.setVisible(control, true);
  v.setFocus(control);
  errorControl_ = control;
  presenter_->LastErrorControl = control;
  v.setValue("lblErrorMessage", e.Messages);
  return control;
}

}  // namespace eligibility::entry
