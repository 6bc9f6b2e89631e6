/*
 * Keeps a buffer of roster lines in step with a five-row grid window, an insured page for the
 * current line, and the lines table. Load fills the buffer and locks the rows it reads,
 * AfterHeaderShown paints it, and ShowFrom moves the window. ControlEnter remembers an edit's
 * text; ControlExit takes the typed text into the buffer, gets a table row through ensureRow once
 * the line holds data, stores the field and may run its edit. Compact closes the gaps in the
 * stored lines, and the two Run methods validate the rows that hold data.
 */
#include "roster/lines/roster_lines.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/error_reporting.h"
#include "core/forms/control_tag.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/typed_text.h"
#include "edits/document_handles.h"
#include "edits/edit_runs.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"
#include "platform/delphi/format_date_time.h"
#include "platform/interaction/interaction.h"
#include "reference/codes/lookups/code_lookups.h"
#include "reference/parties/lookups/party_lookups.h"
#include "roster/document/roster_document.h"
#include "roster/lines/roster_line_controls.h"
#include "roster/lines/roster_screen_positions.h"

namespace rosterbilling {

namespace {

fw::RowGroupLayout layoutOf(const RosterSettings& s) {
  fw::RowGroupLayout l;
  l.shown = kGridRows;
  l.limit = s.maxLines;
  l.labelStem = "lblLN#";
  l.upButtons = {kBtnLinesUp, kBtnLinesPageUp};
  return l;
}

std::string trimRight(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

// These two keep leading blanks: Load drops only the trailing ones, and exitGridControl takes the
// text untrimmed. Other text fields are trimmed on both sides.
bool keptAsTyped(int field) { return field == lfPcn || field == lfInsuredId; }

// A blank relationship counts as self. That lets the insured's name and address follow the
// patient's, and it decides whether leaving the column with Tab goes to the insured page.
bool isSelfOrEmpty(std::string_view relationship) {
  const std::string r = TrimText(relationship);
  return r.empty() || r == kSelfRelationship;
}

// The row-1 control of a field, under which the save's results are kept,
// and its name in the error list.
std::string entryControl(int field) {
  return LineFieldOf(field).patientPage ? GridControl(field, 1) : std::string(LineFieldOf(field).control);
}
// The birth date gives RL_DOB(1) whatever line it belongs to; the diagnosis, not being a grid
// column, gives plain RL_DIAG.
std::string entryLinkedName(int field) {
  const LineFieldInfo& info = LineFieldOf(field);
  return info.patientPage ? std::string(info.field) + "(1)" : std::string(info.field);
}
// The position is taken from the row-1 control and the line index, so it does not depend on how
// far the grid is scrolled when the edit runs.
std::int64_t entryPosition(int index, int field) {
  return RosterScreenPosition(RosterLineGridControls().find(entryControl(field)), index);
}

std::string firstLine(std::string_view messages) {
  const auto end = messages.find_first_of("\r\n");
  return std::string(messages.substr(0, end));
}

}  // namespace

// ---- Host defaults ----

RosterLineHost::~RosterLineHost() = default;

void RosterLineHost::ShowFieldError(std::string_view, std::string_view) {}

bool RosterLineHost::ConfirmOkCancel(std::string_view question) {
  return platform::currentInteraction().confirm(question, platform::MessageKind::confirmation, platform::kOkCancel,
                                                platform::Button::ok) == platform::ModalResult::ok;
}

void RosterLineHost::DatabaseError(std::string_view message) { core::LogAndShowDatabaseError(message); }

void RosterLineHost::Message(std::string_view message) {
  platform::currentInteraction().message(message, platform::MessageKind::error);
}

RosterLineLookups DefaultRosterLineLookups() {
  RosterLineLookups l;
  // Both the call and the Found flag must agree, so that exitGridControl does not fill a line from
  // a selection that holds no patient.
  l.retrievePatient = [](const std::string& pcn, TPatientSelection& patient) {
    return reference::parties::RetrievePatient(false, pcn, patient) && patient.Found;
  };
  l.findIcdCode = [](const TICDSelectionOptions& options, const std::string& code) {
    return reference::codes::FindICDCode(options, code);
  };
  return l;
}

RosterLineOptions RosterLineOptionsOfProgram() {
  const core::Settings& s = core::settings();
  RosterLineOptions o;
  o.performFieldExitEdits = s.PerformFieldExitEdits;
  o.enableIcd10 = s.EnableIcd10CodeSupport;
  o.skipDateVersusToday = s.SkipDateVersusTodayCheck;
  o.skipAncientDate = s.SkipAncientDateCheck;
  return o;
}

// ---- The buffer ----

RosterLines::RosterLines(fw::FormView& view, RosterLineHost& host, dbaccess::TCBTable& lines,
                         const RosterLibrary* library, RosterSettings settings, std::string dataDir,
                         std::string installDir)
    : view_(view),
      host_(host),
      lines_(lines),
      library_(library),
      settings_(settings),
      dataDir_(std::move(dataDir)),
      installDir_(std::move(installDir)),
      group_(layoutOf(settings)) {
  // These hooks capture this object, so it has to stay at the address where it was built for as
  // long as the group may call them.
  group_.hasData = [this](const TRosterLineEntry& e) { return LineHoldsData(e, automatic()); };
  group_.fill = [this](fw::FormView&, int k, const TRosterLineEntry& e) { fillRow(k, e); };
  group_.clearRow = [this](fw::FormView&, int k) { clearRow(k); };
  // The version edit is hidden but still in use: CheckDiagnosis and DiagnosisLookup write it, and
  // exitInsuredControl copies it from there into the line.
  if (view_.hasControl("DiagVS")) view_.setVisible("DiagVS", false);
  // Automatic numbers are generated from the line number and the header, so their edits are
  // disabled rather than keyed.
  for (int r = 1; r <= kGridRows; ++r) view_.setEnabled(GridControl(lfPcn, r), !automatic());
  if (lines_.IsOpen()) {
    // The table can be published only while it is open. The flag makes the destructor withdraw the
    // alias only if this object published it.
    edits::PublishDocumentTable(edits::kRosterLineAlias, lines_.DataHandle());
    published_ = true;
  }
}

RosterLines::~RosterLines() {
  if (published_) edits::WithdrawDocumentTable(edits::kRosterLineAlias);
}

bool RosterLines::HoldsData(int index) const {
  return index >= 0 && index < size() && LineHoldsData(group_[index], automatic());
}

int RosterLines::StoredLineCount() const {
  int n = 0;
  for (int i = 0; i < size(); ++i) n += group_[i].recNo != 0 ? 1 : 0;
  return n;
}

bool RosterLines::AnyLineHoldsData() const {
  // Both tests are needed: a row can exist for a blank line, as CreateFirstLine makes one, and a
  // filled entry may have no row yet.
  for (int i = 0; i < size(); ++i)
    if (group_[i].recNo != 0 && HoldsData(i)) return true;
  return false;
}

// Turns a grid edit into a buffer index through the window's top: with top 10, PatDOB3 is index
// 12. Insured-page edits have no row and give -1.
int RosterLines::LineOfControl(std::string_view control) const {
  int row = 0;
  const int f = LineFieldOfControl(control, &row);
  if (f < 0 || row == 0) return -1;
  return top() + row - 1;
}

std::string RosterLines::ShowEntry(std::string_view control, int index) {
  int row = 0;
  const int f = LineFieldOfControl(control, &row);
  if (f < 0 || index < 0 || index >= settings_.maxLines) return {};
  if (row > 0) {
    // Scrolling is done only when the line is out of view, and ShowFrom may clamp the top, so the
    // row is worked out afterwards. With 50 lines allowed, index 48 puts the top at 45 and the
    // line in row 4.
    if (index < top() || index >= top() + kGridRows) ShowFrom(index);
    selectLine(index);
    view_.showPage(kPatientPage);
    const std::string shown = GridControl(f, index - top() + 1);
    view_.setFocus(shown);
    return shown;
  }
  selectLine(index);
  view_.showPage(kInsuredPage);
  view_.setFocus(control);
  return std::string(control);
}

std::string RosterLines::InsuredPageCaption() const {
  if (current() == fw::kNoCurrentRow) return kInsuredPageCaption;
  return std::string(kInsuredPageCaption) + " (Line " + std::to_string(current() + 1) + ")";
}

// The today hook, when set, replaces the system date both for the birth date check and for
// choosing a diagnosis code version.
TDateTime RosterLines::todayDate() const { return today ? today() : platform::delphi::Date(); }

// ---- Showing ----

std::string RosterLines::shown(const TRosterLineEntry& e, int field) const {
  // The birth date lives in its own member, where 0 means none and is shown as an empty edit.
  if (field == lfBirthDate) return e.birthDate == 0 ? std::string() : dbaccess::DateToDisplay(e.birthDate);
  return e[field];
}

void RosterLines::fillRow(int k, const TRosterLineEntry& e) {
  for (int c = 0; c < kGridColumns; ++c) view_.setValue(GridControl(c, k), shown(e, c));
}

void RosterLines::clearRow(int k) {
  for (int c = 0; c < kGridColumns; ++c) view_.setValue(GridControl(c, k), "");
  // Uses showingTop_, the top being painted, so callers have to set it before the group repaints.
  // An automatic number is put back because it stays visible on an otherwise blank line.
  const int index = showingTop_ + k - 1;
  if (automatic() && index < size()) view_.setValue(GridControl(lfPcn, k), group_[index][lfPcn]);
}

// Repaints a single field after the buffer has changed. A grid field outside the window, or an
// insured field of a line that is not current, is left alone and gets painted when its line is
// next shown.
void RosterLines::showField(int index, int field) {
  // Under the load guard ControlChange ignores what is written here, so painting does not mark the
  // roster as changed.
  fw::LoadScope loading(guards_.load);
  const LineFieldInfo& info = LineFieldOf(field);
  if (info.patientPage) {
    if (const int k = group_.visibleRowOf(index); k != 0) view_.setValue(GridControl(field, k), shown(group_[index], field));
  } else if (index == current()) {
    view_.setValue(info.control, group_[index][field]);
  }
}

void RosterLines::growTo(int count) {
  const int before = size();
  while (size() < count) group_.grow(kGridRows);
  // Only the entries just added get a number; the earlier ones already have theirs. The sequence
  // and header are read once for the whole batch.
  if (!automatic() || size() == before) return;
  const RosterHeaderValues header = host_.HeaderValues();
  const int sequence = host_.RosterSequence();
  for (int i = before; i < size(); ++i)
    group_[i].set(lfPcn, library_ ? library_->GeneratePCN(i + 1, sequence, header) : std::string());
}

void RosterLines::ShowFrom(int t) {
  // The upper limit is applied first and zero last, so a limit below five lines still gives top 0.
  // With 50 lines allowed, 48 becomes 45 and -2 becomes 0.
  t = std::min(t, settings_.maxLines - kGridRows);
  t = std::max(t, 0);
  // Set before the group paints, because clearRow reads it to find the line behind a row.
  showingTop_ = t;
  growTo(t + kGridRows);
  group_.show(view_, guards_.load, t);
}

void RosterLines::refreshInsuredPage() {
  {
    fw::LoadScope loading(guards_.load);
    // Without a current line the insured edits are blanked, so they cannot go on showing the
    // values of a line that is no longer selected.
    const bool has = current() != fw::kNoCurrentRow && current() < size();
    for (int f = lfInsLastName; f <= lfDiagnosisVersion; ++f)
      view_.setValue(LineFieldOf(f).control, has ? group_[current()][f] : std::string());
  }
  // Told after the inner block has ended, so the listener runs outside this method's load guard.
  if (insuredCaptionChanged) insuredCaptionChanged();
}

void RosterLines::selectLine(int index) {
  // Nothing is refreshed when the line is already current. A caller whose entry has changed under
  // the same index has to reset the current line first, as DeleteLine does.
  if (index == current()) return;
  group_.setCurrent(index);
  refreshInsuredPage();
}

// ---- Loading ----

bool RosterLines::Load() {
  const std::int32_t roster = host_.RosterNumber();
  // Held for the whole load, so that values set on the way do not count as changes by the user.
  fw::LoadScope loading(guards_.load);
  group_.rows().clear();
  group_.reset();
  lines_.SetTag(kTagLinesOfRoster);
  const std::string key = std::to_string(roster);
  // The same key at both ends limits the walk to the rows of this roster.
  lines_.SetScope(key, key);
  bool ok = true;
  for (lines_.GoTop(); !lines_.Eof(); lines_.Skip(1)) {
    const long n = lines_.FieldAsInteger("RL_LINE");
    // The number becomes a buffer index below, so a bad one stops the load. Lines read before it
    // stay in the buffer and the result is false.
    if (!IsValidRosterLineNumber(n, settings_.maxLines)) {
      host_.DatabaseError("An invalid roster line number has been found. [Roster: " + std::to_string(roster) +
                          " ; Line: " + std::to_string(n) + "].");
      ok = false;
      break;
    }
    growTo(static_cast<int>(n));
    TRosterLineEntry& e = group_[static_cast<int>(n - 1)];
    // Starts from an empty entry, which also wipes the number growTo may have generated. The
    // stored number is read instead, until AfterHeaderShown recomputes the automatic ones.
    e = TRosterLineEntry{};
    e.recNo = lines_.RecNo();
    for (int f = 0; f < kLineFieldCount; ++f) {
      if (f == lfBirthDate) continue;
      const std::string value = lines_.FieldAsString(std::string(LineFieldOf(f).field));
      e.set(f, keptAsTyped(f) ? trimRight(value) : TrimText(value));
    }
    e.birthDate = lines_.FieldAsDate("RL_DOB");
    // This baseline lets exitGridControl tell a newly keyed number, which is looked up, from one
    // that was merely passed through.
    e.pcnAsLoaded = e[lfPcn];
    // Each row is locked as it is read, through the hook if one is set. An error ends the load
    // with false.
    const int rc = rowLock ? rowLock(lines_.DataHandle(), e.recNo) : d4lock(lines_.DataHandle(), e.recNo);
    if (rc < 0) {
      // The text is fetched before the engine's error code is reset. CodeBase calls refuse to work
      // while a negative code is set, so it must not be left standing.
      const char* why = error4text(lines_.EngineHandle(), rc);
      code4errorCode(lines_.EngineHandle(), 0);
      host_.DatabaseError("Roster lines lock failed (update) ... rc = " + std::to_string(rc) + " [" +
                          (why ? why : "") + "].");
      ok = false;
      break;
    }
  }
  lines_.ClearScope();
  return ok;
}

bool RosterLines::CreateFirstLine() {
  growTo(kGridRows);
  return ensureRow(0, "Roster lines lock failed (append) ... rc = ");
}

void RosterLines::AfterHeaderShown() {
  // The header has to be in place by now, as the automatic numbers are made from it. They are
  // computed before ShowFrom so that the first painting already shows them.
  if (automatic()) RecomputeAutomaticPcns();
  group_.setCurrent(fw::kNoCurrentRow);
  ShowFrom(0);
  refreshInsuredPage();
}

void RosterLines::RecomputeAutomaticPcns() {
  if (!automatic()) return;
  const RosterHeaderValues header = host_.HeaderValues();
  const int sequence = host_.RosterSequence();
  for (int i = 0; i < size(); ++i)
    group_[i].set(lfPcn, library_ ? library_->GeneratePCN(i + 1, sequence, header) : std::string());
}

void RosterLines::HeaderChanged() {
  if (!automatic()) return;
  RecomputeAutomaticPcns();
  // Repaints at the same top, since only the numbers have changed and not the window.
  ShowFrom(top());
}

// ---- Paging ----

void RosterLines::page(int delta) {
  // A paging call that arrives while another is still running is dropped, so two moves cannot
  // interleave.
  fw::BusyScope busy(guards_.busy);
  if (!busy) return;
  if (delta < 0 && top() == 0) return;
  ShowFrom(top() + delta);
  // The focus returns to the same screen row, which now stands for another line, so that line is
  // made current. With top 5 and last edit PatSex2, index 6 is selected.
  int row = 0;
  if (!lastGridControl_.empty() && LineFieldOfControl(lastGridControl_, &row) >= 0 && row > 0) {
    selectLine(top() + row - 1);
    view_.setFocus(lastGridControl_);
  }
}

void RosterLines::LineUp() { page(-1); }
void RosterLines::LinePageUp() { page(-kGridRows); }
void RosterLines::LinePageDown() { page(kGridRows); }
void RosterLines::LineDown() { page(1); }

void RosterLines::ButtonClick(std::string_view button) {
  if (button == kBtnLinesUp) LineUp();
  else if (button == kBtnLinesPageUp) LinePageUp();
  else if (button == kBtnLinesPageDown) LinePageDown();
  else if (button == kBtnLinesDown) LineDown();
}

void RosterLines::scrollKeepingFocus(int delta, const std::string& control) {
  fw::NavigationScope nav(guards_.navigating);
  if (!nav) return;
  ShowFrom(top() + delta);
  int row = 0;
  if (LineFieldOfControl(control, &row) >= 0 && row > 0) selectLine(top() + row - 1);
  // The focus stays in the same edit while the line under it changes. The remembered text must
  // therefore become the new line's, or the next exit would compare with the old line and see a
  // change.
  entered_[control] = view_.value(control);
}

// ---- Rows ----

// A roster viewed only gets no rows and no stored values, whatever asks.
bool RosterLines::ensureRow(int index, std::string_view lockWords) {
  if (host_.ReadOnly()) return false;
  TRosterLineEntry& e = group_[index];
  // A line keeps its row once it has one, so callers can ask before every store.
  if (e.recNo != 0) return true;
  const std::int32_t roster = host_.RosterNumber();
  const fw::AppendedRow row = fw::AppendKeyedRowAndLock(
      lines_,
      [&](DATA4 d) {
        // The appendAllowed hook can veto the append, and a failed assignment of either key field
        // also gives up. The line number is the index plus one.
        if (appendAllowed && !appendAllowed()) return false;
        return f4assignLong(d4field(d, "RL_ROSTER"), roster) == 0 &&
               f4assignLong(d4field(d, "RL_LINE"), index + 1) == 0;
      },
      rowLock);
  const CODE4 engine = lines_.EngineHandle();
  // Record number 0 means no row was appended. The entry keeps recNo 0, so a later store tries
  // again.
  if (row.recNo == 0) {
    code4errorCode(engine, 0);
    host_.DatabaseError("Unable to append roster lines table record.");
    return false;
  }
  if (row.lockResult < 0) {
    const char* why = error4text(engine, row.lockResult);
    // Copied into a string before the clean-up calls, which use the same engine, so that the
    // message reports the failed lock.
    const std::string reason = why ? why : "";
    // A row the form cannot hold belongs to no line: it goes again.
    deleteUnlockedRow(row.recNo);
    code4errorCode(engine, 0);
    host_.DatabaseError(std::string(lockWords) + std::to_string(row.lockResult) + " [" + reason + "].");
    return false;
  }
  // Set only once the row is both appended and locked; until then storeField refuses the line.
  e.recNo = row.recNo;
  host_.MarkRosterChanged();
  return true;
}

void RosterLines::deleteUnlockedRow(std::int32_t recNo) {
  // Works through a second handle on the same table, so the record position of the main handle
  // does not move. The row is deleted only if the clone can go to it and lock it.
  const DATA4 clone = d4openClone(lines_.DataHandle());
  if (!clone) return;
  if (d4go(clone, recNo) == 0 && d4lock(clone, recNo) == 0) d4delete(clone);
  d4unlock(clone);
  d4close(clone);
}

bool RosterLines::storeField(int index, int field) {
  const TRosterLineEntry& e = group_[index];
  if (e.recNo == 0 || host_.ReadOnly()) return false;
  try {
    // The table is moved to the line's row each time, as paging, loading and edits leave it on
    // other records.
    lines_.Go(e.recNo);
    const std::string name(LineFieldOf(field).field);
    if (field == lfBirthDate) {
      // A birth date of 0 stands for none and is stored as a blank field rather than as a real
      // date.
      if (e.birthDate == 0)
        lines_.ReplaceBlank(name);
      else
        lines_.ReplaceDate(name, e.birthDate);
    } else {
      lines_.ReplaceString(name, e[field]);
    }
    lines_.FlushRecord();
    return true;
  } catch (const std::exception& ex) {
    host_.Message(ex.what());
    return false;
  }
}

void RosterLines::storeFields(int index, std::initializer_list<int> fields) {
  if (!ensureRow(index, "Roster lines lock failed (position) ... rc = ")) return;
  for (int f : fields) storeField(index, f);
}

// ---- Edits ----

int RosterLines::birthDateChecks(int index, std::string& messages) const {
  const TDateTime dob = group_[index].birthDate;
  if (dob == 0) return 0;
  const std::string n = std::to_string(index + 1);
  // A birth date equal to today passes; only a later one is refused. Either check can be switched
  // off by its option, and no date at all is accepted.
  if (!options.skipDateVersusToday && dob > todayDate()) {
    messages = "Line " + n + " - Future Patient Birth Date Not Allowed";
    return 1;
  }
  static const TDateTime kFirst = platform::delphi::EncodeDate(1880, 1, 1);
  static const TDateTime kIndependence = platform::delphi::EncodeDate(1776, 7, 4);
  // Both bounds are exclusive: 12/31/1879 is refused, while 1/1/1880 passes.
  if (!options.skipAncientDate && dob < kFirst && dob > kIndependence) {
    messages = "Line " + n + " - Patient Birth Date Prior To 1/1/1880 Not Allowed";
    return 1;
  }
  return 0;
}

std::uint8_t RosterLines::runEdit(int index, int field, bool fieldLevel, std::string& messages) {
  std::string fatal;
  messages.clear();
  const std::string name(LineFieldOf(field).field);
  std::uint8_t result;
  if (fieldLevel) {
    // The built-in date checks run only at field level. Their count and message are handed to the
    // edit run, so they end in the same result as the table's own edits.
    const int found = field == lfBirthDate ? birthDateChecks(index, messages) : 0;
    result = edits::RunFieldEdits(lines_.DataHandle(), host_.HeaderRow(), kRosterLineTable, name, found, messages,
                                  fatal);
  } else {
    result = edits::RunRecordEdits(lines_.DataHandle(), host_.HeaderRow(), kRosterLineTable, name, 0, messages,
                                   fatal, false);
  }
  // The outcome is filed under the row-1 control plus the line index, so running the edit again
  // for the same field and line uses the same key.
  edits::SetEditValidationEntry(host_.ErrorList(), host_.ControlRefOf(entryControl(field)),
                                entryPosition(index, field), entryLinkedName(field), result, fieldLevel, false,
                                messages, fatal, index, 0, 0);
  return result;
}

void RosterLines::fieldExit(std::string_view control, int index, int field) {
  if (!ensureRow(index, "Roster lines lock failed (position) ... rc = ")) return;
  // Stored before the edit runs, since the edit is given the table's handle and not the buffer.
  storeField(index, field);
  // The version edit is hidden and its own exit is ignored, so it is written together with the
  // code it belongs to.
  if (field == lfDiagnosis) storeField(index, lfDiagnosisVersion);
  if (!options.performFieldExitEdits || host_.ReadOnly()) return;
  lines_.Go(group_[index].recNo);
  std::string messages;
  const std::uint8_t result = runEdit(index, field, true, messages);
  // Errors and fatal results bring the focus back and show the first message line. A clean result
  // clears the shown error, and other results leave both as they are.
  if (result == edits::kEditResultErrors || result == edits::kEditResultFatal) {
    view_.setFocus(control);
    host_.ShowFieldError(control, firstLine(messages));
  } else if (result == edits::kEditResultClean) {
    host_.ClearFieldError();
  }
}

// ---- Controls ----

void RosterLines::ControlEnter(std::string_view control) {
  // A skip mark meant for one edit is dropped as soon as another is entered, so it cannot swallow
  // a later, genuine exit.
  if (skipExitOf_ != control) skipExitOf_.clear();
  forwardTab_ = false;
  // ControlExit compares with this text to decide whether the user changed anything.
  entered_[std::string(control)] = view_.value(control);
  int row = 0;
  const int f = LineFieldOfControl(control, &row);
  if (f < 0) return;
  if (LineFieldOf(f).patientPage) {
    // Remembered for each page, so that PageShown can return to the edit last used there.
    lastOfPage_[kPatientPage] = std::string(control);
    if (row > 0) selectLine(top() + row - 1);
  } else {
    lastOfPage_[kInsuredPage] = std::string(control);
  }
}

void RosterLines::SetControlsReadOnly(bool on) {
  for (const fw::ControlSpec& c : RosterLineGridControls().controls())
    if (fw::IsDataClass(c.cls)) view_.setReadOnly(c.name, on);
}

void RosterLines::PageShown(std::string_view page) {
  auto it = lastOfPage_.find(page);
  if (it != lastOfPage_.end()) view_.setFocus(it->second);
}

void RosterLines::ControlChange(std::string_view control) {
  if (guards_.load.loading() || host_.ReadOnly() || LineFieldOfControl(control) < 0) return;
  host_.MarkRosterChanged();
}

void RosterLines::ControlExit(std::string_view control) {
  // The exit was already dealt with by the code that moved the focus. Running it again could store
  // the edit's text into the wrong line after a scroll.
  if (!skipExitOf_.empty() && skipExitOf_ == control) {
    skipExitOf_.clear();
    return;
  }
  if (guards_.load.loading()) return;
  int row = 0;
  const int f = LineFieldOfControl(control, &row);
  if (f < 0) return;
  // Read and reset in one step: Key sets it for a plain Tab in the relationship column, and it
  // must hold for this one exit only.
  const bool forward = std::exchange(forwardTab_, false);
  if (LineFieldOf(f).patientPage)
    exitGridControl(control, f, row, forward);
  else
    exitInsuredControl(control, f);
}

// True when the relationship jump took the focus.
bool RosterLines::exitGridControl(std::string_view control, int f, int row, bool forward) {
  lastGridControl_ = std::string(control);
  const int index = top() + row - 1;
  if (index < 0 || index >= size()) return false;
  TRosterLineEntry& e = group_[index];
  const std::string typed = view_.value(control);
  const auto before = entered_.find(control);
  // An edit with no remembered text counts as changed, so a missed ControlEnter does not lose the
  // change mark.
  const bool changed = before == entered_.end() || before->second != typed;
  if (refused_ == control) refused_.clear();
  if (f == lfBirthDate) {
    // Read as the typed store reads a date: what is no whole date is refused.
    if (const std::string problem = dbaccess::DateTextProblem(typed); !problem.empty()) {
      // The buffer keeps its former date while the edit still shows the refused text. Remembering
      // the control lets TypedEntriesTaken come back to it.
      refused_ = std::string(control);
      host_.Message(problem);
      view_.setFocus(control);
      return false;
    }
    e.birthDate = dbaccess::DateFromDisplay(typed);
  } else if (IsZipField(f)) {
    e.set(f, ZipDigits(typed));
  } else if (f == lfPcn && automatic()) {
    return false;  // shown, never keyed
  } else {
    e.set(f, keptAsTyped(f) ? typed : TrimText(typed));
  }
  if (f == lfPcn) {
    // Compared after set has cut the text to the field's width, so characters beyond it do not
    // count as a change.
    e.pcnChanged = e[lfPcn] != e.pcnAsLoaded;
    TPatientSelection patient;
    if (e.pcnChanged && !TrimText(e[lfPcn]).empty() && lookups.retrievePatient &&
        lookups.retrievePatient(TrimText(e[lfPcn]), patient)) {
      // Ends here because FillFromPatient has already shown and stored the fields and marked the
      // roster as changed.
      FillFromPatient(index, patient);
      return false;
    }
  }
  // A blank line without a row gets none, so walking through empty edits appends nothing. A line
  // emptied by the user still has its row, and the blank value is stored there without running
  // edits.
  if (HoldsData(index))
    fieldExit(control, index, f);
  else if (e.recNo != 0)
    storeField(index, f);
  if (!changed) return false;
  host_.MarkRosterChanged();
  // While the patient is the insured, or no relationship is given, a changed name or address part
  // is carried over to the insured.
  if ((IsPatientNameField(f) || IsPatientAddressField(f)) && isSelfOrEmpty(e[lfRelationship])) followPatient(index, f);
  if (f != lfRelationship) return false;
  if (isSelfOrEmpty(e[lfRelationship])) applyRelationship(index);
  // Only a forward Tab may jump to the insured page, and not while the host is blinking an error.
  if (!forward || host_.ErrorBlinking()) return false;
  const bool other = !isSelfOrEmpty(e[lfRelationship]);
  // Self needs no insured name, so the jump is then made only for diagnosis entry and lands on
  // DiagCode instead of InsLName.
  if (!other && !host_.DiagnosisEntry()) return false;
  jumpReturn_ = std::string(control);
  // Marked before the focus moves, so that an exit event caused by the move is skipped.
  // jumpReturn_ remembers where leaving the diagnosis should lead back to.
  skipExitOf_ = std::string(control);
  view_.showPage(kInsuredPage);
  view_.setFocus(other ? "InsLName" : "DiagCode");
  return true;
}

bool RosterLines::TypedEntriesTaken() {
  if (refused_.empty()) return true;
  const std::string control = refused_;
  if (const std::string problem = dbaccess::DateTextProblem(view_.value(control)); !problem.empty()) {
    host_.Message(problem);
    view_.setFocus(control);
    return false;
  }
  // The date now reads well, so it goes through the normal exit, which stores it and clears the
  // refusal.
  ControlExit(control);
  return refused_.empty();
}

void RosterLines::followPatient(int index, int f) {
  TRosterLineEntry& e = group_[index];
  // The insured's name or address follows only if that block already holds something; an empty
  // block stays empty. A changed first name goes to the insured first name, as both blocks list
  // their parts in the same order.
  auto anyFilled = [&](int first, int last) {
    for (int i = first; i <= last; ++i)
      if (!TrimText(e[i]).empty()) return true;
    return false;
  };
  int target = -1;
  if (IsPatientNameField(f) && anyFilled(lfInsLastName, lfInsSuffix)) target = InsuredNameFieldOf(f);
  if (IsPatientAddressField(f) && anyFilled(lfInsAddress1, lfInsZip)) target = InsuredAddressFieldOf(f);
  if (target < 0) return;
  e.set(target, e[f]);
  showField(index, target);
  if (e.recNo != 0) storeField(index, target);
}

void RosterLines::applyRelationship(int index) {
  TRosterLineEntry& e = group_[index];
  // Copies a run of patient fields over the matching insured run, but only when the insured run is
  // not wholly blank. It relies on both runs having the same order in LineField: four name parts,
  // five address parts.
  auto copy = [&](int from, int to, int count) {
    bool any = false;
    for (int i = 0; i < count; ++i) any = any || !TrimText(e[to + i]).empty();
    if (!any) return;
    for (int i = 0; i < count; ++i) {
      e.set(to + i, e[from + i]);
      showField(index, to + i);
      if (e.recNo != 0) storeField(index, to + i);
    }
  };
  copy(lfLastName, lfInsLastName, 4);
  copy(lfAddress1, lfInsAddress1, 5);
}

void RosterLines::exitInsuredControl(std::string_view control, int f) {
  const int index = current();
  if (f == lfDiagnosisVersion || index == fw::kNoCurrentRow || index >= size()) return;
  TRosterLineEntry& e = group_[index];
  const std::string typed = view_.value(control);
  const auto before = entered_.find(control);
  const bool changed = before == entered_.end() || before->second != typed;
  e.set(f, IsZipField(f) ? ZipDigits(typed) : TrimText(typed));
  if (changed) host_.MarkRosterChanged();
  if (f == lfDiagnosis) {
    // Has to come before the next line: it writes the version edit that is then copied into the
    // entry.
    if (changed && !e[lfDiagnosis].empty() && options.enableIcd10) CheckDiagnosis();
    e.set(lfDiagnosisVersion, text("DiagVS"));
  }
  if (HoldsData(index))
    fieldExit(control, index, f);
  else if (e.recNo != 0) {
    storeField(index, f);
    if (f == lfDiagnosis) storeField(index, lfDiagnosisVersion);
  }
  if (f == lfDiagnosis && !jumpReturn_.empty()) {
    // The return address is used once. After the diagnosis the focus goes back to the relationship
    // edit from which the jump started, and the exit this causes is skipped.
    const std::string back = std::exchange(jumpReturn_, std::string());
    skipExitOf_ = std::string(control);
    view_.showPage(kPatientPage);
    view_.setFocus(back);
  }
}

bool RosterLines::Key(std::string_view control, fw::FormKey key) {
  int row = 0;
  const int f = LineFieldOfControl(control, &row);
  if (f < 0) return false;
  const bool grid = row > 0;
  const std::string name(control);
  // Other bits of the shift state are masked out, so the comparisons below see only Shift, Ctrl
  // and Alt.
  const unsigned mods = key.shift & (fw::ssShift | fw::ssCtrl | fw::ssAlt);
  if (mods == fw::ssAlt && (key.key == fw::vkPrior || key.key == fw::vkNext)) {
    page(key.key == fw::vkPrior ? -kGridRows : kGridRows);
    return true;
  }
  if (key.key == fw::vkF7 || (mods == fw::ssAlt && key.key == 'D')) {
    // When there is nothing to delete, F7 is still swallowed, while Alt+D is passed on to the
    // form.
    if (host_.ReadOnly() || !grid) return key.key == fw::vkF7;
    DeleteLineAsked(control);
    return true;
  }
  if (!grid) {
    if (key.key == fw::vkF2 && mods == 0 && f == lfDiagnosis) {
      const std::vector<std::string> items = DiagnosisMenu();
      if (!items.empty() && showDiagnosisMenu) showDiagnosisMenu(items);
      return true;
    }
    return false;
  }
  if (mods == 0 && key.key == fw::vkUp) {
    if (row == 1) {
      if (top() > 0)
        scrollKeepingFocus(-1, name);
      else
        host_.FocusAboveGrid();
    } else {
      view_.setFocus(GridControl(f, row - 1));
    }
    return true;
  }
  if (mods == 0 && key.key == fw::vkDown) {
    if (row == kGridRows)
      scrollKeepingFocus(1, name);
    else
      view_.setFocus(GridControl(f, row + 1));
    return true;
  }
  if (key.key == fw::vkTab && mods == 0) {
    if (f == lfRelationship && row == kGridRows) {
      skipExitOf_.clear();
      // Taken by hand before scrolling, because ShowFrom overwrites the edit with another line's
      // text. If the insured page took the focus, the grid must not scroll.
      const bool jumped = exitGridControl(control, f, row, true);
      if (jumped) return true;
      scrollKeepingFocus(1, name);
      // The edit now shows the next line and its exit has been handled, so the one caused by
      // setFocus is skipped.
      skipExitOf_ = name;
      view_.setFocus(GridControl(automatic() ? lfInsuredId : lfPcn, kGridRows));
      return true;
    }
    // Only noted here; the form moves the focus itself, and ControlExit then picks the flag up.
    forwardTab_ = f == lfRelationship;
    return false;
  }
  if (key.key == fw::vkTab && mods == fw::ssShift) {
    const int first = automatic() ? lfInsuredId : lfPcn;
    if (f == first && row == 1 && top() > 0) {
      // The mirror of Tab in the last row: the text is taken first, then the window moves up and
      // the focus goes to the relationship of the line above.
      ControlExit(control);
      scrollKeepingFocus(-1, name);
      skipExitOf_ = name;
      view_.setFocus(GridControl(lfRelationship, 1));
      return true;
    }
    return false;
  }
  if (key.key == fw::vkF4 && mods == 0) {
    CopyFromAbove(control);
    return true;
  }
  if (key.key == fw::vkF8 && mods == 0) {
    if (host_.ReadOnly()) return true;
    // Runs the ordinary Tab out of the relationship column, so the key shares the jump to the
    // insured page instead of having a path of its own.
    const std::string rel = GridControl(lfRelationship, row);
    view_.setFocus(rel);
    view_.postKey({fw::vkTab, fw::ssNone});
    return true;
  }
  if (key.key == fw::vkF2 && mods == 0) {
    // The key counts as handled in each grid column, but only those with a lookup kind open the
    // patient lookup.
    if (LineFieldOf(f).lookupKind != 0) PatientLookup(control);
    return true;
  }
  return false;
}

void RosterLines::focusNext(std::string_view control) {
  const auto& all = RosterLineGridControls().controls();
  const fw::ControlSpec* self = RosterLineGridControls().find(control);
  if (!self) return;
  std::vector<const fw::ControlSpec*> order;
  // Candidates are sorted by tab order, since the table need not list them that way. The first one
  // that is enabled and accepts the focus wins.
  for (const fw::ControlSpec& c : all)
    if (c.tabOrder > self->tabOrder) order.push_back(&c);
  std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
  for (const fw::ControlSpec* c : order)
    if (view_.enabled(c->name) && view_.setFocus(c->name)) return;
}

// ---- Line commands ----

void RosterLines::FillFromPatient(int index, const TPatientSelection& p) {
  if (host_.ReadOnly()) return;
  TRosterLineEntry& e = group_[index];
  const std::string lob = TrimText(host_.HeaderValues().lob);
  const reference::parties::TPatientPayerInfo* set = nullptr;
  // The first payer entry whose line of business equals the header's is used. If none matches, the
  // insured fields stay blank after the reset below.
  for (const auto& payer : p.Payers)
    if (TrimText(payer.LOB) == lob) {
      set = &payer;
      break;
    }
  // Cleared first, so that nothing of a former patient's insurance survives when the new one has
  // no matching payer or is the insured.
  for (int f : {lfInsuredId, lfAob, lfRelationship, lfInsLastName, lfInsFirstName, lfInsMiddle, lfInsSuffix,
                lfInsAddress1, lfInsAddress2, lfInsCity, lfInsState, lfInsZip})
    e.set(f, "");
  if (set) {
    e.set(lfInsuredId, set->InsuredID);
    e.set(lfAob, TrimText(set->AssignmentOfBenefits));
    // For self the relationship and the insured's name and address stay blank, which isSelfOrEmpty
    // reads the same way as self.
    if (TrimText(set->RelationshipToInsured) != kSelfRelationship) {
      e.set(lfRelationship, TrimText(set->RelationshipToInsured));
      e.set(lfInsLastName, TrimText(set->InsuredLastName));
      e.set(lfInsFirstName, TrimText(set->InsuredFirstName));
      e.set(lfInsMiddle, TrimText(set->InsuredMiddleName));
      e.set(lfInsSuffix, TrimText(set->InsuredGeneration));
      e.set(lfInsAddress1, TrimText(set->InsuredAddress1));
      e.set(lfInsAddress2, TrimText(set->InsuredAddress2));
      e.set(lfInsCity, TrimText(set->InsuredCity));
      e.set(lfInsState, TrimText(set->InsuredState));
      e.set(lfInsZip, ZipDigits(set->InsuredZip));
    }
  }
  if (!automatic()) e.set(lfPcn, TrimText(p.PCN));
  e.set(lfLastName, TrimText(p.LastName));
  e.set(lfFirstName, TrimText(p.FirstName));
  e.set(lfMiddle, TrimText(p.MiddleInitial));
  e.set(lfSuffix, TrimText(p.Generation));
  e.set(lfSex, TrimText(p.Sex));
  e.birthDate = p.BirthDate;
  e.set(lfAddress1, TrimText(p.Address1));
  e.set(lfAddress2, TrimText(p.Address2));
  e.set(lfCity, TrimText(p.City));
  e.set(lfState, TrimText(p.State));
  e.set(lfZip, ZipDigits(p.Zip));
  e.set(lfSrc, TrimText(p.SignatureOnFile));
  // Stops before the diagnosis, which belongs to the line and not to the patient record, so a code
  // already entered is kept.
  for (int f = 0; f < lfDiagnosis; ++f) showField(index, f);
  if (ensureRow(index, "Roster lines lock failed (position) ... rc = "))
    for (int f = automatic() ? lfInsuredId : lfPcn; f < lfDiagnosis; ++f) storeField(index, f);
  // The filled-in number becomes the new baseline; otherwise leaving the edit would look the same
  // patient up again.
  e.pcnAsLoaded = e[lfPcn];
  e.pcnChanged = false;
  host_.MarkRosterChanged();
}

bool RosterLines::CopyFromAbove(std::string_view control) {
  int row = 0;
  const int f = LineFieldOfControl(control, &row);
  // Row 1 is refused even when the grid is scrolled and a line exists above it, because the source
  // has to be a visible row.
  if (host_.ReadOnly() || f < 0 || row < 2 || f == lfAob || f == lfSrc || f == lfRelationship) return false;
  if (f == lfPcn && automatic()) return false;
  const int index = top() + row - 1;
  const TRosterLineEntry above = group_[index - 1];
  TRosterLineEntry& e = group_[index];
  std::vector<int> fields;
  // The first address line brings the whole address with it, five fields in all; any other field
  // is copied alone.
  if (f == lfAddress1)
    fields = {lfAddress1, lfAddress2, lfCity, lfState, lfZip};
  else
    fields = {f};
  for (int c : fields) {
    if (c == lfBirthDate)
      e.birthDate = above.birthDate;
    else
      e.set(c, above[c]);
    showField(index, c);
  }
  if (ensureRow(index, "Roster lines lock failed (position) ... rc = "))
    for (int c : fields) storeField(index, c);
  host_.MarkRosterChanged();
  view_.selectAll(control);
  // The copied value becomes the remembered text, so leaving the edit does not treat it as typed
  // by the user.
  entered_[std::string(control)] = view_.value(control);
  return true;
}

bool RosterLines::DeleteLineAsked(std::string_view control) {
  if (host_.ReadOnly()) return false;
  const int index = LineOfControl(control);
  if (index < 0) return false;
  if (!host_.ConfirmOkCancel(kDeleteLineQuestion)) return false;
  return DeleteLine(index);
}

bool RosterLines::DeleteLine(int index) {
  if (host_.ReadOnly() || index < 0 || index >= size()) return false;
  const std::int32_t roster = host_.RosterNumber();
  bool renumbered = true;
  auto renumber = [&] {
    renumbered = fw::RenumberClaimRows(lines_, kTagLinesOfRoster, roster, "RL_LINE", index + 1);
  };
  const bool stored = group_[index].recNo != 0;
  // The group gets the view to repaint with, and clearRow needs the current top for that.
  showingTop_ = top();
  const bool ok = group_.remove(index, view_, guards_.load, [&](int row) {
    try {
      lines_.Go(group_[row].recNo);
      lines_.Delete();
      lines_.FlushRecord();
    } catch (const std::exception& ex) {
      host_.Message(ex.what());
      return false;
    }
    renumber();
    return true;
  });
  if (!ok) return false;
  if (!stored) renumber();
  // Another line now sits at the same index. Without this reset selectLine would return early and
  // the insured page would keep the deleted line's values.
  group_.setCurrent(fw::kNoCurrentRow);
  selectLine(index);
  host_.MarkRosterChanged();
  if (!renumbered) host_.DatabaseError("Unable to renumber the roster lines table records.");
  return renumbered;
}

bool RosterLines::PatientLookup(std::string_view control) {
  int row = 0;
  const int f = LineFieldOfControl(control, &row);
  if (f < 0 || row == 0 || LineFieldOf(f).lookupKind == 0 || host_.ReadOnly() || !lookups.selectPatient)
    return false;
  TPatientSelectionOptions options;
  options.SortOrder = f == lfPcn ? 1 : 0;
  if (!automatic()) options.StartPCN = text(GridControl(lfPcn, row));
  TPatientSelection patient;
  if (!lookups.selectPatient(options, patient) || !patient.Found) return false;
  const int index = top() + row - 1;
  FillFromPatient(index, patient);
  focusNext(control);
  return true;
}

// ---- Diagnosis ----

std::vector<std::string> RosterLines::DiagnosisMenu() {
  std::vector<std::string> items;
  if (host_.ReadOnly()) return items;
  if (library_) items = library_->RetrieveDiagnosis(dataDir_, installDir_, host_.HeaderValues()).entries;
  // With no entries to offer, the code lookup opens at once and the empty result tells Key to show
  // no menu.
  if (items.empty()) DiagnosisLookup();
  return items;
}

void RosterLines::ChooseDiagnosis(std::string_view item) {
  if (host_.ReadOnly()) return;
  // The code is the part before the first blank, so "1234 Some text" gives 1234, and an item
  // without a blank is taken whole. The buffer gets it when DiagCode is left.
  const std::string code(item.substr(0, item.find(' ')));
  view_.setValue("DiagCode", code);
}

std::uint8_t RosterLines::ExpectedIcdVersion() const {
  const RosterHeaderValues h = host_.HeaderValues();
  const TDateTime date = platform::delphi::DateOf(h.serviceDate != 0 ? h.serviceDate : todayDate());
  static const common::TIcdVersionControlList kNoRules;
  bool useIcd9 = false;
  if (common::FindIcdVersionControl(icdRules ? *icdRules : kNoRules, TrimText(h.lob), TrimText(h.payerId), false,
                                    date, useIcd9))
    return useIcd9 ? kIcd9 : kIcd10;
  // No rule applies, so the version of the last code CheckDiagnosis found is the best hint.
  return lastFoundIcdVersion_;
}

std::uint8_t RosterLines::DiagnosisLookupTable() const {
  if (!options.enableIcd10) return kIcd9;
  const std::string vs = text("DiagVS");
  // A known version wins: "0" stands for ICD-10 and "9" for ICD-9. A code without a version is
  // looked up as ICD-9, and only an empty entry goes by the expected version.
  if (vs == "0") return kIcd10;
  if (vs == "9") return kIcd9;
  if (!text("DiagCode").empty()) return kIcd9;
  return ExpectedIcdVersion() == kIcd10 ? kIcd10 : kIcd9;
}

void RosterLines::DiagnosisLookup() {
  if (!lookups.selectIcdCode || host_.ReadOnly()) return;
  TICDSelectionOptions o;
  o.Version = DiagnosisLookupTable();
  o.CodeType = 0;
  o.StartCode = text("DiagCode");
  o.AllowGEM = options.enableIcd10 && o.Version == kIcd9;
  o.AllowCombination = false;
  std::uint8_t version = o.Version;
  std::string code;
  lookups.selectIcdCode(o, version, code);
  code = TrimText(code);
  if (code.empty()) return;
  // The guard keeps ControlChange quiet, so the change is marked explicitly at the end.
  fw::LoadScope loading(guards_.load);
  view_.setValue("DiagCode", code);
  view_.setValue("DiagVS", version == kIcd10 ? "0" : "9");
  const int index = current();
  if (index == fw::kNoCurrentRow || index >= size()) return;
  TRosterLineEntry& e = group_[index];
  e.set(lfDiagnosis, code);
  e.set(lfDiagnosisVersion, version == kIcd10 ? "0" : "9");
  // Makes the exit see an unchanged code, so CheckDiagnosis does not run and replace the version
  // the user has just picked.
  entered_["DiagCode"] = code;
  storeFields(index, {lfDiagnosis, lfDiagnosisVersion});
  host_.MarkRosterChanged();
}

void RosterLines::CheckDiagnosis() {
  const std::string code = text("DiagCode");
  if (code.empty() || !lookups.findIcdCode) return;
  const std::uint8_t expected = ExpectedIcdVersion();
  // The expected version is tried first. If it is 0, the shown version decides: "0" puts ICD-10
  // first, anything else ICD-9.
  const bool icd9First = expected == kIcd9 || (expected == 0 && text("DiagVS") != "0");
  const std::uint8_t order[2] = {icd9First ? kIcd9 : kIcd10, icd9First ? kIcd10 : kIcd9};
  std::string version;
  for (std::uint8_t table : order) {
    TICDSelectionOptions o;
    o.Version = table;
    o.CodeType = 0;
    if (lookups.findIcdCode(o, code)) {
      version = table == kIcd9 ? "9" : "0";
      // Kept so that ExpectedIcdVersion can fall back on it when no rule matches.
      lastFoundIcdVersion_ = table;
      break;
    }
  }
  fw::LoadScope loading(guards_.load);
  // If neither table knows the code, version is still empty and the former value is blanked with
  // it.
  view_.setValue("DiagVS", version);
}

// ---- Save ----

bool RosterLines::Compact() {
  if (host_.ReadOnly()) return true;
  bool ok = true;
  std::vector<TRosterLineEntry> kept;
  for (int i = 0; i < size(); ++i) {
    TRosterLineEntry& e = group_[i];
    // Entries without a row have nothing in the table and are dropped from the buffer.
    if (e.recNo == 0) continue;
    if (!HoldsData(i)) {
      try {
        if (!core::recordsets::RowChangeAllowed()) throw std::runtime_error("Unable to delete the empty roster line.");
        lines_.Go(e.recNo);
        lines_.Delete();
        lines_.FlushRecord();
      } catch (const std::exception& ex) {
        host_.Message(ex.what());
        ok = false;
        // A row that could not be deleted still exists, so it stays in the list and is numbered
        // with the others.
        kept.push_back(e);
      }
      continue;
    }
    kept.push_back(e);
  }
  const RosterHeaderValues header = host_.HeaderValues();
  const int sequence = host_.RosterSequence();
  for (std::size_t n = 0; n < kept.size(); ++n) {
    TRosterLineEntry& e = kept[n];
    const int line = static_cast<int>(n) + 1;
    try {
      lines_.Go(e.recNo);
      if (lines_.FieldAsInteger("RL_LINE") != line) {
        if (!core::recordsets::RowChangeAllowed()) throw std::runtime_error("Unable to renumber the roster line.");
        lines_.ReplaceInteger("RL_LINE", line);
        if (automatic() && library_) {
          // The automatic number depends on the line number, so a line that moves gets a new one.
          e.set(lfPcn, library_->GeneratePCN(line, sequence, header));
          lines_.ReplaceString("RL_PCN", TrimText(e[lfPcn]));
        }
        lines_.FlushRecord();
      }
    } catch (const std::exception& ex) {
      host_.Message(ex.what());
      ok = false;
    }
  }
  const int total = size();
  // The buffer keeps its size: the kept lines move to the front and the rest are overwritten with
  // empty entries, so no old record number is left behind.
  for (int i = 0; i < total; ++i) group_[i] = i < static_cast<int>(kept.size()) ? kept[static_cast<std::size_t>(i)] : TRosterLineEntry{};
  // The emptied entries lost their numbers too, and those of automatic numbering have to be
  // visible on blank lines.
  if (automatic())
    for (int i = static_cast<int>(kept.size()); i < total; ++i)
      group_[i].set(lfPcn, library_ ? library_->GeneratePCN(i + 1, sequence, header) : std::string());
  group_.invalidatePosition();
  showingTop_ = top();
  ShowFrom(top());
  return ok;
}

std::vector<std::string> RosterLines::RunLineFieldEdits() {
  std::vector<std::string> found;
  for (int i = 0; i < size(); ++i) {
    TRosterLineEntry& e = group_[i];
    if (e.recNo == 0 || !HoldsData(i)) continue;
    lines_.Go(e.recNo);
    for (int f = 0; f < kValidatedLineFields; ++f) {
      // An automatic number was never stored by a field exit, as exitGridControl returns early for
      // it. It is written here instead of being validated.
      if (f == lfPcn && automatic()) {
        lines_.ReplaceString("RL_PCN", TrimText(e[lfPcn]));
        lines_.FlushRecord();
        continue;
      }
      std::string messages;
      const std::uint8_t r = runEdit(i, f, true, messages);
      if (r == edits::kEditResultErrors || r == edits::kEditResultFatal) found.push_back(messages);
    }
  }
  return found;
}

std::vector<std::string> RosterLines::RunLineRecordEdits() {
  std::vector<std::string> found;
  for (int i = 0; i < size(); ++i) {
    const TRosterLineEntry& e = group_[i];
    if (e.recNo == 0 || !HoldsData(i)) continue;
    lines_.Go(e.recNo);
    for (int f = 0; f < kValidatedLineFields; ++f) {
      // Generated numbers are left out here as well; RunLineFieldEdits is what writes them to the
      // row.
      if (f == lfPcn && automatic()) continue;
      std::string messages;
      const std::uint8_t r = runEdit(i, f, false, messages);
      if (r == edits::kEditResultErrors || r == edits::kEditResultFatal) found.push_back(messages);
    }
  }
  return found;
}

}  // namespace rosterbilling
