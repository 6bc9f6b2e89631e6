/*
 * Shows a scrolling window of request lines and keeps the line buffer, the on-screen rows, the
 * detail group and the lines table in step. The constructor hangs the work on the form's hooks and
 * control events, and the form drives it from there. A field exit puts the text into the buffer
 * slot first, then finds or appends the table row and stores the field in it. Two shared positions
 * tie the methods together: first_, the zero-based buffer index of the top row, and
 * currentDetailLine, the line the detail group shows, with -1 for none.
 */
#include "eligibility/entry/inquiry_lines.h"

#include <algorithm>
#include <map>
#include <utility>

#include "claims/framework/child_rows.h"
#include "claims/framework/typed_store.h"
#include "core/error_reporting.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_values.h"
#include "eligibility/document/request_lines.h"
#include "eligibility/entry/entry_controls.h"
#include "platform/interaction/interaction.h"

namespace eligibility::entry {

namespace fw = claims::framework;

namespace {

constexpr int kPageRows = kVisibleLineRows;

// Slots hold these two fields as YYYYMMDD text while the controls show display dates, so text
// moving between slot and control has to pass through Shown or Held.
bool IsDateField(std::string_view f) { return f == "EL_ELDTFR" || f == "EL_ELDTTH"; }

// A slot's text as its control shows it, and back.
std::string Shown(std::string_view field, const std::string& stored) {
  if (!IsDateField(field) || stored.empty()) return stored;
  return dbaccess::DateToDisplay(dbaccess::DateFromYYYYMMDD(stored));
}
// A date that is not valid is held as blank, not as typed. Other text is trimmed and cut to width;
// a width of 0 means no cut.
std::string Held(std::string_view field, const std::string& text, int width) {
  std::string t = document::Trimmed(text);
  if (IsDateField(field)) return dbaccess::IsValidDisplayDate(t) ? dbaccess::DateToDbf(dbaccess::DateFromDisplay(t)) : "";
  if (width > 0 && static_cast<int>(t.size()) > width) t.resize(static_cast<std::size_t>(width));
  return t;
}

}  // namespace

InquiryLines::InquiryLines(RequestForm& form)
    : form_(form), view_(form.view()), state_(form.opening()) {
  // The hooks and handlers capture this object, so it has to outlive every call the form can make
  // through them.
  FormHooks& h = form_.hooks();
  h.scatter = [this] { ShowRequestLines(0); };
  h.applyLineLimit = [this] {
    // The window, the remembered control and any waiting focus are reset before the limit is
    // worked out. The detail line comes last, since making it current can append a table row.
    first_ = 0;
    lastRowControl_.clear();
    pendingFocus_.clear();
    ApplyLineLimit();
    ShowRequestLines(first_);
    SetCurrentDetailLine(0);
  };
  h.renumberLines = [this] { NumberOnClose(); };
  h.lineCommand = [this](fw::FormKey key) { return LineCommand(key); };
  // Just the sign of the amount counts: any positive value moves one page down, anything else one
  // page up.
  h.scrollLines = [this](int by) { BtnLinesClick(by > 0 ? "BtnLinesPageDown" : "BtnLinesPageUp"); };
  h.navigate = [this](fw::FormKey key) { return Navigate(key); };
  h.controlEnter = [this](std::string_view c) { LineControlEnter(c); };
  fw::HandlerBinder& binder = form_.context().handlers;
  // Row and detail controls need separate exit handlers: a row control finds its line from its
  // place in the window, a detail control belongs to whatever line is current.
  for (const fw::ControlSpec& c : form_.controls().controls()) {
    if (c.rowGroup == kLineRows)
      binder.Attach(c.name, fw::ControlEvent::Exit, [this](std::string_view n) { LineItemOnExit(n); });
    else if (c.parent == kLineDetailGroup && fw::IsDataClass(c.cls))
      binder.Attach(c.name, fw::ControlEvent::Exit, [this](std::string_view n) { AdditionalLineItemOnExit(n); });
  }
  for (const char* b : {"BtnLinesUp", "BtnLinesPageUp", "BtnLinesDown", "BtnLinesPageDown"})
    binder.Attach(b, fw::ControlEvent::Click, [this](std::string_view n) { BtnLinesClick(n); });
}

bool InquiryLines::Writable() const { return form_.writesAllowed(); }

// Rows count from 1, so 0 can mean "not a row control" and callers test the result as a truth
// value.
int InquiryLines::RowOfControl(std::string_view control) {
  const fw::ControlSpec* c = EligReqEntryControls().find(control);
  return c && c->rowGroup == kLineRows ? c->rowNumber : 0;
}

bool InquiryLines::IsDetailControl(std::string_view control) {
  const fw::ControlSpec* c = EligReqEntryControls().find(control);
  return c && c->parent == kLineDetailGroup && fw::IsDataClass(c->cls);
}

int InquiryLines::LineOfControl(std::string_view control) const {
  if (const int row = RowOfControl(control)) return first_ + row - 1;
  if (IsDetailControl(control)) return state_.currentDetailLine;
  return -1;
}

// A linked field may carry a suffix in parentheses, which is cut off: "NAME(...)" gives "NAME".
// Without a parenthesis the whole text stays.
std::string InquiryLines::FieldOf(std::string_view control) const {
  const fw::ControlSpec* c = form_.controls().find(control);
  return c ? c->linkedField.substr(0, c->linkedField.find('(')) : std::string();
}

// Row 0 asks for the control in the detail group, other numbers for the one in that grid row. The
// result is empty when the field has no such control.
std::string InquiryLines::ControlOf(std::string_view field, int row) const {
  for (const fw::ControlSpec& c : form_.controls().controls()) {
    if (c.linkedField.empty() || FieldOf(c.name) != field) continue;
    if (row == 0 ? c.parent == kLineDetailGroup : c.rowNumber == row) return c.name;
  }
  return {};
}

// The limit, and the lines beyond it that still count.
void InquiryLines::ApplyLineLimit() {
  // The scroll limit starts at the allowed maximum and is stretched to reach used lines past it.
  // With a maximum of 10 and a used slot at index 11 it becomes 12, so that line can still be
  // scrolled to and removed.
  const int limit = state_.limit.max;
  scrollLimit_ = limit;
  if (first_ > scrollLimit_ - kPageRows) first_ = 0;
  bool beyond = false;
  for (std::size_t i = 0; i < state_.lines.size(); ++i) {
    document::RequestLine& slot = state_.lines[i];
    slot.beyondLimit = false;
    // A slot past the limit counts if it has a table row or is active; blank slots without a row
    // are just buffer growth.
    if (static_cast<int>(i) < limit || (slot.recNo <= 0 && !document::IsActiveLine(slot))) continue;
    slot.beyondLimit = beyond = true;
    scrollLimit_ = std::max(scrollLimit_, static_cast<int>(i) + 1);
  }
  if (beyond && !state_.limit.enforce)
    Warn("Eligibility Request lines exceeding the maximum allowed (" + std::to_string(limit) +
         " lines) are present. " + "Reduce the number of lines to comply with this limit to " +
         "avoid request submission problems.");
}

bool InquiryLines::Warn(const std::string& text) {
  form_.interaction().message(text, platform::MessageKind::warning);
  return true;
}

void InquiryLines::ShowRequestLines(int first) {
  // The enter and exit handlers return at once while the form is loading, so the values set here
  // are not taken as user input.
  fw::LoadScope loading(form_.context().load());
  if (first + kPageRows > scrollLimit_) first = scrollLimit_ - kPageRows;
  first = std::max(first, 0);
  document::GrowLineBuffer(state_.lines, static_cast<std::size_t>(first + kPageRows));
  for (int row = 1; row <= kPageRows; ++row) {
    const std::string n = std::to_string(row);
    view_.setValue("lblLN" + n, std::to_string(first + row));
    const document::RequestLine& slot = state_.lines[static_cast<std::size_t>(first + row - 1)];
    // An inactive slot is shown blank whatever its row fields hold.
    const bool active = document::IsActiveLine(slot);
    for (std::string_view f : document::kLineRowFields)
      view_.setValue(ControlOf(f, row), active ? Shown(f, slot.get(f)) : "");
  }
  first_ = first;
  state_.firstVisibleLine = first;
  // Just the upward buttons are switched off at the top. At the lower end the clamp above keeps
  // the window in place.
  view_.setEnabled("BtnLinesUp", first_ > 0);
  view_.setEnabled("BtnLinesPageUp", first_ > 0);
}

void InquiryLines::Scroll(int by) { ShowRequestLines(std::max(0, first_ + by)); }

void InquiryLines::BtnLinesClick(std::string_view button) {
  if (button == "BtnLinesUp" && first_ > 0) Scroll(-1);
  else if (button == "BtnLinesPageUp" && first_ > 0) Scroll(-kPageRows);
  else if (button == "BtnLinesDown") Scroll(1);
  else if (button == "BtnLinesPageDown") Scroll(kPageRows);
  else return;
  // The row the user was in now shows another line: that one becomes current.
  if (const int row = RowOfControl(lastRowControl_)) {
    // The same screen row now stands for another buffer index, so the detail group has to follow
    // it.
    SetCurrentDetailLine(first_ + row - 1);
    // A focus already waiting takes precedence over going back to the last row control.
    if (pendingFocus_.empty()) view_.setFocus(lastRowControl_);
  }
}

void InquiryLines::SetCurrentDetailLine(int index) {
  // Asking for the line that is already current does nothing, not even a refill. A caller that
  // changed the slot underneath must set currentDetailLine to -1 first, as DeleteRequestLine does.
  if (index == state_.currentDetailLine && index >= 0) return;
  state_.currentDetailLine = index;
  if (index >= 0) {
    document::GrowLineBuffer(state_.lines, static_cast<std::size_t>(index + 1));
    // A read-only opening makes no row; it shows the slot as it is.
    PositionOnLine(index, Writable());
  }
  FillDetail();
  view_.setValue(kLineDetailGroup,
                 index < 0 ? std::string("Additional Eligibility/Benefit Information")
                           : "Additional Eligibility/Benefit Information (for Line " + std::to_string(index + 1) +
                                 " above)");
}

// With no current line the detail fields are blanked. The load scope keeps their exit handlers
// from storing these values back.
void InquiryLines::FillDetail() {
  fw::LoadScope loading(form_.context().load());
  const int index = state_.currentDetailLine;
  for (const fw::ControlSpec& c : form_.controls().controls()) {
    if (c.parent != kLineDetailGroup || !fw::IsDataClass(c.cls)) continue;
    const std::string field = FieldOf(c.name);
    view_.setValue(c.name, index < 0 ? "" : Shown(field, state_.lines[static_cast<std::size_t>(index)].get(field)));
  }
}

void InquiryLines::LineControlEnter(std::string_view control) {
  if (form_.context().loading()) return;
  if (const int row = RowOfControl(control)) SetCurrentDetailLine(first_ + row - 1);
}

// Puts the lines table on the slot's row and returns true only when it stands there. A slot
// without a row gets one only if create is set and the form may write.
bool InquiryLines::PositionOnLine(int index, bool create) {
  if (index < 0) return false;
  document::GrowLineBuffer(state_.lines, static_cast<std::size_t>(index + 1));
  document::RequestLine& slot = state_.lines[static_cast<std::size_t>(index)];
  dbaccess::TCBTable& lines = form_.linesTable();
  if (!lines.IsOpen()) return false;
  if (slot.recNo > 0) {
    lines.Go(slot.recNo);
    return true;
  }
  if (!create || !Writable()) return false;
  form_.StartEdit();
  const long request = state_.requestNumber;
  const std::int32_t recNo = fw::AppendClaimChildRow(lines, [request, index](DATA4 d) {
    return f4assignLong(d4field(d, "EL_REQNUM"), request) == 0 && f4assignLong(d4field(d, "EL_LINE"), index + 1) == 0;
  });
  if (recNo == 0) {
    form_.ReportDatabaseError("Unable to append Eligibility Request Lines table record.");
    return false;
  }
  // The slot must remember the record number, or the next call for this line would append a second
  // row.
  slot.recNo = recNo;
  lines.Go(recNo);
  if (const int rc = d4lock(lines.DataHandle(), recNo); rc != 0) {
    // Negative results are CodeBase errors with their own text. A positive one only says the lock
    // was not obtained, so e4lock stands in to get a message.
    const int code = rc < 0 ? rc : e4lock;
    const char* text = error4text(lines.EngineHandle(), code);
    form_.ReportDatabaseError("Eligibility Request lines lock failed (position) ... rc = " + std::to_string(code) +
                              " [" + (text ? text : "") + "].");
    // CodeBase keeps its error code until it is cleared, and many of its calls refuse to work
    // while one is set.
    code4errorCode(lines.EngineHandle(), 0);
    return false;
  }
  return true;
}

// With the table closed the field width is unknown, so 0 is passed and the text goes into the slot
// uncut.
void InquiryLines::TakeIntoSlot(std::string_view control, int index) {
  document::GrowLineBuffer(state_.lines, static_cast<std::size_t>(index + 1));
  const std::string field = FieldOf(control);
  dbaccess::TCBTable& lines = form_.linesTable();
  const int width = lines.IsOpen() ? lines.FieldLength(field) : 0;
  state_.lines[static_cast<std::size_t>(index)].set(field, Held(field, view_.value(control), width));
}

// Never creates a row: a line without one returns false and its text stays in the slot alone. The
// table is positioned again here because other work may have moved it.
bool InquiryLines::StoreIntoRow(std::string_view control, int index) {
  if (!Writable() || !PositionOnLine(index, false)) return false;
  dbaccess::TCBTable& lines = form_.linesTable();
  const fw::ControlSpec* c = form_.controls().find(control);
  try {
    fw::StoreTextToField(lines.DataHandle(), FieldOf(control), fw::StoredControlText(*c, view_.value(control)));
  } catch (const dbaccess::ECBFieldError& e) {
    form_.interaction().message(e.what(), platform::MessageKind::error);
    return false;
  }
  lines.FlushRecord();
  return true;
}

// The slot is updated before anything else because IsActiveLine judges the line by it. An active
// line gets its row made if needed, and fieldExitProcessing, when set, takes the place of the
// plain store.
void InquiryLines::LineItemOnExit(std::string_view control) {
  if (form_.context().loading()) return;
  const int index = LineOfControl(control);
  if (index < 0) return;
  lastRowControl_ = std::string(control);
  TakeIntoSlot(control, index);
  const document::RequestLine& slot = state_.lines[static_cast<std::size_t>(index)];
  // Typing the deletion mark into this field deletes the line. The control's own text is compared,
  // since the slot's copy may have been cut to the field width.
  if (FieldOf(control) == "EL_PRSVID" && document::Trimmed(view_.value(control)) == document::kDeletedLine) {
    DeleteRequestLine(index);
  } else if (document::IsActiveLine(slot)) {
    if (PositionOnLine(index, true)) {
      if (fieldExitProcessing) fieldExitProcessing(control);
      else StoreIntoRow(control, index);
    }
  } else {
    // The line may just have been blanked. Its existing row still has to receive the empty value,
    // but no new row is made for it.
    StoreIntoRow(control, index);
  }
  // The waiting focus is emptied before setFocus runs, so an exit set off by the focus change
  // cannot apply it again.
  if (!pendingFocus_.empty()) view_.setFocus(std::exchange(pendingFocus_, std::string()));
}

// The detail group's counterpart of LineItemOnExit: same slot-then-row order, but the line comes
// from currentDetailLine, and there is no deletion mark or waiting focus.
void InquiryLines::AdditionalLineItemOnExit(std::string_view control) {
  if (form_.context().loading() || state_.currentDetailLine < 0) return;
  const int index = state_.currentDetailLine;
  TakeIntoSlot(control, index);
  if (document::IsActiveLine(state_.lines[static_cast<std::size_t>(index)])) {
    if (PositionOnLine(index, true)) {
      if (fieldExitProcessing) fieldExitProcessing(control);
      else StoreIntoRow(control, index);
    }
  } else {
    StoreIntoRow(control, index);
  }
}

// Closes the gap by moving up the following slots that have table rows, then blanks the last one
// moved from. Clearing index 1 of four stored lines moves 2 to 1 and 3 to 2 and leaves 3 blank.
// The shift stops at the first slot without a row.
void InquiryLines::ClearSlot(int index) {
  document::LineBuffer& b = state_.lines;
  std::size_t j = static_cast<std::size_t>(index);
  while (j + 1 < b.size() && b[j + 1].recNo > 0) {
    b[j] = std::move(b[j + 1]);
    ++j;
  }
  b[j] = document::RequestLine{};
}

// The table comes first, because the slot's record number is needed to find the row and ClearSlot
// overwrites it.
void InquiryLines::DeleteRequestLine(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= state_.lines.size() || !Writable()) return;
  dbaccess::TCBTable& lines = form_.linesTable();
  if (state_.lines[static_cast<std::size_t>(index)].recNo > 0 && lines.IsOpen()) {
    lines.Go(state_.lines[static_cast<std::size_t>(index)].recNo);
    lines.Delete();
    lines.FlushRecord();
    // The later rows close the gap.
    for (const document::RequestLine& s : state_.lines) {
      if (s.recNo <= 0 || s.recNo == state_.lines[static_cast<std::size_t>(index)].recNo) continue;
      lines.Go(s.recNo);
      const int line = static_cast<int>(f4long(d4field(lines.DataHandle(), "EL_LINE")));
      if (line <= index + 1) continue;
      lines.ReplaceInteger("EL_LINE", line - 1);
      lines.FlushRecord();
    }
  }
  ClearSlot(index);
  ShowRequestLines(first_);
  // The index may equal the current one although its slot now holds another line. Setting -1 first
  // gets past the early return, so the detail group is refilled.
  state_.currentDetailLine = -1;
  SetCurrentDetailLine(index);
}

bool InquiryLines::CompactAtSave() {
  if (!Writable()) return true;
  return document::NumberRequestLineRows(form_.linesTable(), state_.lines);
}

// Numbers the stored rows 1, 2, 3 in buffer order and writes only those that differ: 1, 3, 4
// leaves the first alone and changes the other two. Slots without a row use up no number.
bool InquiryLines::NumberOnClose() {
  if (!Writable()) return true;
  dbaccess::TCBTable& lines = form_.linesTable();
  if (!lines.IsOpen()) return false;
  int next = 1;
  for (const document::RequestLine& s : state_.lines) {
    if (s.recNo <= 0) continue;
    lines.Go(s.recNo);
    if (static_cast<int>(f4long(d4field(lines.DataHandle(), "EL_LINE"))) != next) {
      lines.ReplaceInteger("EL_LINE", next);
      lines.FlushRecord();
    }
    ++next;
  }
  return true;
}

// True means the key is used up, even when the command had nothing to do; false leaves it to other
// handling. Alt and Shift combinations are left alone.
bool InquiryLines::LineCommand(fw::FormKey key) {
  const std::string control = view_.activeControl();
  const int row = RowOfControl(control);
  if (row == 0 || (key.shift & (fw::ssAlt | fw::ssShift))) return false;
  const int index = first_ + row - 1;
  switch (key.key) {
    case fw::vkF4: {
      // The top row has no visible row above to copy from, so the key is swallowed there even when
      // lines are scrolled out of view above it.
      if (index == 0 || row == 1) return true;
      const std::string field = FieldOf(control);
      view_.setValue(control, Shown(field, state_.lines[static_cast<std::size_t>(index - 1)].get(field)));
      form_.StartEdit();
      // The exit handler is called directly so that the copied value reaches the slot and the
      // table row as typed text would.
      LineItemOnExit(control);
      view_.setFocus(control);
      view_.selectAll(control);
      return true;
    }
    case fw::vkF5: {
      if (index == 0 || row == 1) return true;
      // Taken as a copy, because the calls below can grow and change the buffer while its values
      // are still being read.
      const document::RequestLine above = state_.lines[static_cast<std::size_t>(index - 1)];
      form_.StartEdit();
      for (std::string_view f : document::kLineRowFields) {
        const std::string c = ControlOf(f, row);
        view_.setValue(c, Shown(f, above.get(f)));
        LineItemOnExit(c);
      }
      // This line must be current before the detail values are copied, since
      // AdditionalLineItemOnExit stores them into whatever line is.
      SetCurrentDetailLine(index);
      for (const fw::ControlSpec& c : form_.controls().controls()) {
        if (c.parent != kLineDetailGroup || !fw::IsDataClass(c.cls)) continue;
        const std::string f = FieldOf(c.name);
        view_.setValue(c.name, Shown(f, above.get(f)));
        AdditionalLineItemOnExit(c.name);
      }
      view_.setFocus("ServiceType" + std::to_string(row));
      return true;
    }
    case fw::vkF7: {
      const document::RequestLine& slot = state_.lines[static_cast<std::size_t>(index)];
      // A line that is not active or has no table row is not offered for deletion.
      if (!document::IsActiveLine(slot) || slot.recNo <= 0) return true;
      const auto answer = form_.interaction().confirm(
          "Ready to delete line item " + std::to_string(index + 1) + " on this eligibility request?",
          platform::MessageKind::confirmation, platform::kOkCancel, platform::Button::ok);
      if (answer == platform::ModalResult::ok) {
        DeleteRequestLine(index);
        form_.StartEdit();
      }
      return true;
    }
    case fw::vkF8:
      view_.setFocus("EligDateThru" + std::to_string(row));
      // Tab from EligDateThru is the step Navigate turns into a jump to the detail group, so
      // posting it leaves the grid from any column.
      view_.postKey({fw::vkTab, fw::ssNone});
      return true;
    default:
      return false;
  }
}

// Returns true when the move was made or swallowed here, false to leave the key to its usual
// effect. Where a move scrolls the window, the field's exit runs first, while its row still stands
// for the old line.
bool InquiryLines::Navigate(fw::FormKey key) {
  const std::string control = view_.activeControl();
  const int row = RowOfControl(control);
  const bool shift = (key.shift & fw::ssShift) != 0;
  if (key.key == fw::vkTab) {
    // Tab at the end of a row goes to that line's own detail fields, not to the next row.
    if (!shift && row > 0 && control == "EligDateThru" + std::to_string(row)) {
      LineItemOnExit(control);
      SetCurrentDetailLine(first_ + row - 1);
      view_.setFocus("DiagFacIDType1");
      return true;
    }
    // Going back from the first field on screen brings the previous line into row 1: with first_
    // at 3 the window moves to 2. LineItemOnExit normally applies the waiting focus; the check
    // after scrolling covers an exit that returned early.
    if (shift && control == "ServiceType1" && first_ > 0) {
      pendingFocus_ = "EligDateThru1";
      LineItemOnExit(control);
      Scroll(-1);
      SetCurrentDetailLine(first_);
      if (!pendingFocus_.empty()) view_.setFocus(std::exchange(pendingFocus_, std::string()));
      return true;
    }
    if (!shift && control == "SpendDownTotalBilled" && state_.currentDetailLine >= 0) {
      AdditionalLineItemOnExit(control);
      const int next = state_.currentDetailLine + 1;
      // The row the next line would occupy. With first_ at 0 and four rows, leaving index 1 gives
      // row 3, already visible; leaving index 3 gives row 5, one past the page, so the window
      // scrolls by one.
      const int nextRow = next - first_ + 1;
      if (nextRow >= 1 && nextRow <= kPageRows) {
        view_.setFocus("ServiceType" + std::to_string(nextRow));
      } else if (nextRow == kPageRows + 1) {
        Scroll(1);
        view_.setFocus("ServiceType" + std::to_string(kPageRows));
      } else {
        return true;  // swallowed: the next line is out of reach
      }
      SetCurrentDetailLine(next);
      view_.selectAll(view_.activeControl());
      return true;
    }
    if (!shift && form_.core().settings.EnableTabControlGroups && control.rfind("DiagFacIDType", 0) == 0) {
      // The prefix is 13 characters long, so "DiagFacIDType6" gives "6" and its partner is
      // "DiagFacIDCode6". If both are blank, Tab skips ahead to ReferralAuthNo.
      const std::string n = control.substr(13);
      if (document::Trimmed(view_.value(control)).empty() && document::Trimmed(view_.value("DiagFacIDCode" + n)).empty()) {
        AdditionalLineItemOnExit(control);
        view_.setFocus("ReferralAuthNo");
        return true;
      }
    }
    return false;
  }
  if (key.key != fw::vkUp && key.key != fw::vkDown) return false;
  const bool down = key.key == fw::vkDown;
  if (row > 0) {
    const int index = first_ + row - 1;
    // Down in the last row scrolls only from an active line. From a blank one it falls through to
    // the links into the detail group.
    if (down && row == kPageRows && document::IsActiveLine(state_.lines[static_cast<std::size_t>(index)])) {
      LineItemOnExit(control);
      Scroll(1);
      SetCurrentDetailLine(first_ + row - 1);
      view_.setFocus(control);
      return true;
    }
    if (!down && row == 1 && first_ > 0) {
      LineItemOnExit(control);
      Scroll(-1);
      SetCurrentDetailLine(first_);
      view_.setFocus(control);
      return true;
    }
    const int to = row + (down ? 1 : -1);
    if (to >= 1 && to <= kPageRows) {
      // The last character of a row control's name is its row, so Up from "Mod14" gives "Mod13".
      // This works only while row numbers have one digit.
      const std::string target = control.substr(0, control.size() - 1) + std::to_string(to);
      return view_.setFocus(target);
    }
  }
  // The last row and the detail group lead into each other (this form's
  // grid would put the diagnosis codes between them).
  static const std::map<std::string, std::string, std::less<>> downLinks = {
      {"ServiceType4", "DiagFacIDType1"},  {"ProcType4", "DiagFacIDCode1"},   {"ProcCode4", "DiagFacIDCode1"},
      {"Mod14", "DiagFacIDType6"},         {"Mod24", "DiagFacIDType6"},       {"Mod34", "DiagFacIDType6"},
      {"Mod44", "DiagFacIDCode6"},         {"DiagPtr4", "DiagFacIDCode6"},    {"CovLevel4", "DiagFacIDCode6"},
      {"InsType4", "ReferralAuthNo"},      {"EligDateType4", "ReferralAuthNo"}, {"EligDateFrom4", "ReferralAuthNo"},
      {"EligDateThru4", "ReferralAuthNoType"}};
  // Not an exact reverse of downLinks: Mod14, Mod24 and Mod34 all lead down to DiagFacIDType6,
  // which leads back to Mod24 alone.
  static const std::map<std::string, std::string, std::less<>> upLinks = {
      {"DiagFacIDType1", "ServiceType4"}, {"DiagFacIDCode1", "ProcType4"},  {"DiagFacIDType6", "Mod24"},
      {"DiagFacIDCode6", "Mod44"},        {"ReferralAuthNo", "EligDateType4"}, {"ReferralAuthNoType", "EligDateThru4"}};
  const auto& links = down ? downLinks : upLinks;
  if (const auto it = links.find(control); it != links.end()) return view_.setFocus(it->second);
  // The nearest edit below (whose columns cover this one's first) or above
  // (in the same column) on the same panel.
  if (const fw::ControlSpec* at = form_.controls().find(control)) {
    const fw::ControlSpec* best = nullptr;
    for (const fw::ControlSpec& c : form_.controls().controls()) {
      if (&c == at || c.parent != at->parent || c.tabOrder < 0 || !fw::IsDataClass(c.cls)) continue;
      // Going down, a control at column 5 matches one that starts at 4 and spans 3, but not one
      // that starts at 6. Going up, the starting columns must be equal.
      const bool covers = down ? c.place.column <= at->place.column &&
                                     at->place.column < c.place.column + c.place.columnSpan
                               : c.place.column == at->place.column;
      const bool beyond = down ? c.place.row > at->place.row : c.place.row < at->place.row;
      if (!covers || !beyond || !view_.visible(c.name) || !view_.enabled(c.name)) continue;
      // The comparison is strict, so of several matches in the same nearest row the first in
      // control order is kept.
      if (!best || (down ? c.place.row < best->place.row : c.place.row > best->place.row)) best = &c;
    }
    if (best && view_.setFocus(best->name)) return true;
  }
  return false;
}

}  // namespace eligibility::entry
