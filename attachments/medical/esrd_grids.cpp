/*
 * Scrolls two small grids of edits over the document's longer line buffers. A top index per grid
 * maps each visible row to a line, so a value has to be stored before its top changes. Leaving an
 * edit copies its text into the buffer, has it stored, and then carries out a wrap that
 * ShortcutKey noted for a Tab key. Arrow and page keys move the focus to a scroll button first, so
 * that this exit runs under the old top, and click then returns the focus to the edit last left.
 */
#include "attachments/medical/esrd_grids.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/interaction/interaction.h"

namespace attachments::medical {

namespace {

using claims::framework::ControlSpec;
using claims::framework::FormKey;
using claims::framework::LoadScope;

// Paired by index with kLabFieldOrder when a line is shown, so both lists need the same order and
// length; a swapped pair would show values under the wrong caption. kMedStems depends on
// kMedFieldOrder in the same way.
constexpr const char* kLabStems[] = {"LabHcpcs", "LabMod1", "LabMod2", "LabPrevVal", "LabPrevDate", "LabCurVal",
                                     "LabCurDate"};
constexpr const char* kMedStems[] = {"MedDocNDC",           "MedDocUnits", "MedDocPlace",       "MedDocRoute",
                                     "MedDocFreq",          "MedDocDialysisDate", "MedDocJustification",
                                     "MedDocHCPCS",         "MedDocPrevTestDate", "MedDocCurTestDate"};

constexpr const char* kLabGroup = "grpEsrdLabTests";
constexpr const char* kMedGroup = "ScrollBoxEsrdMedicalDocs";

// Only the lower end is bounded here: a page up from 2 with page 4 gives max(0, -2) = 0. Downward
// steps may pass the last top, such as 94 + 4 = 98 for the lab grid, which ShowLabTestLines clamps
// to 96.
int stepTop(int top, GridStep step, int page) {
  switch (step) {
    case GridStep::Up: return top > 0 ? top - 1 : top;
    case GridStep::PageUp: return top > 0 ? std::max(0, top - page) : top;
    case GridStep::PageDown: return top + page;
    case GridStep::Down: return top + 1;
  }
  return top;
}

const char* labButton(GridStep step) {
  switch (step) {
    case GridStep::Up: return "BtnLabTestLinesUp";
    case GridStep::PageUp: return "BtnLabTestLinesPageUp";
    case GridStep::PageDown: return "BtnLabTestLinesPageDown";
    case GridStep::Down: return "BtnLabTestLinesDown";
  }
  return "";
}

const char* medButton(GridStep step) {
  switch (step) {
    case GridStep::Up: return "BtnMedDocLinesLeft";
    case GridStep::PageUp: return "BtnMedDocLinesPageLeft";
    case GridStep::PageDown: return "BtnMedDocLinesPageRight";
    case GridStep::Down: return "BtnMedDocLinesRight";
  }
  return "";
}

}  // namespace

// Walks the list from start in one direction, skips controls that are not beyond the current row,
// and settles on the first row found there. Within that row it looks for the control lining up
// with the current one. Down from LabMod1 in row 1 first notes LabHcpcs2, then returns LabMod12,
// whose box covers the same left edge. A start outside the list gives an empty name.
std::string FindArrowTarget(const std::vector<claims::framework::PositionedControl>& list, std::size_t start,
                            bool down) {
  if (start >= list.size()) return {};
  const claims::framework::ControlBox here = list[start].box;
  const long step = down ? 1 : -1;
  const long end = static_cast<long>(list.size());
  const auto beyond = [&](int top) { return down ? top > here.top : top < here.top; };
  const auto between = [&](int top, int targetTop) {
    return down ? top > here.top && top < targetTop : top < here.top && top > targetTop;
  };
  long chosen = -1;
  int targetTop = 0;
  for (long i = static_cast<long>(start) + step; i >= 0 && i < end; i += step) {
    const claims::framework::ControlBox& b = list[static_cast<std::size_t>(i)].box;
    if (!beyond(b.top)) continue;
    // The first control beyond is noted without comparing its left edge, so there is a result even
    // when nothing in that row lines up.
    if (chosen < 0) {
      chosen = i;
      targetTop = b.top;
      continue;
    }
    if (b.top != targetTop) {
      // Another row ends the walk, unless a control nearer to the current
      // row follows: that one is taken instead.
      long nearer = -1;
      // Tab order need not follow screen order, so the rest of the list is searched for a row
      // lying between the current one and the target. If there is one, the walk restarts from it
      // with its top as the new target.
      for (long k = i + step; k >= 0 && k < end; k += step)
        if (between(list[static_cast<std::size_t>(k)].box.top, targetTop)) {
          nearer = k;
          break;
        }
      if (nearer < 0) break;
      chosen = i = nearer;
      targetTop = list[static_cast<std::size_t>(nearer)].box.top;
      continue;
    }
    // Going down, a box that covers the current left edge matches; going up, only an equal left
    // edge does. Once the walk has passed that edge it stops, and the control noted before is the
    // answer.
    if (down) {
      if (b.left <= here.left && b.left + b.width > here.left) return list[static_cast<std::size_t>(i)].name;
      if (b.left > here.left) break;
    } else {
      if (b.left == here.left) return list[static_cast<std::size_t>(i)].name;
      if (b.left < here.left) break;
    }
    chosen = i;
  }
  return chosen < 0 ? std::string() : list[static_cast<std::size_t>(chosen)].name;
}

EsrdLineGrids::EsrdLineGrids(claims::framework::FormView& view, const claims::framework::ControlTable& table,
                             claims::framework::FormGuards& guards, MedicalAttachmentDocument& document,
                             EsrdGridHooks hooks)
    : view_(view), table_(table), guards_(guards), doc_(document), hooks_(std::move(hooks)) {
  // Hooks left empty get a default here, so the other methods call them without testing. This one
  // passes create as true, and relies on the exit handler having filled the line buffer already.
  if (!hooks_.commonExit) hooks_.commonExit = [this](const std::string& control) { StoreGridValue(control, true); };
  if (!hooks_.confirm)
    hooks_.confirm = [](std::string_view text) {
      return platform::currentInteraction().confirm(text, platform::MessageKind::confirmation, platform::kOkCancel,
                                                    platform::Button::ok) == platform::ModalResult::ok;
    };
  if (!hooks_.enterEditMode) hooks_.enterEditMode = [] {};
  if (!hooks_.box) hooks_.box = [](const ControlSpec& c) { return claims::framework::GridPlaceBox(c); };
  if (!hooks_.readOnly) hooks_.readOnly = [] { return false; };
  for (const char* hidden : {"TotalLabTestLines", "TotalMedDocLines"})
    if (view_.hasControl(hidden)) view_.setVisible(hidden, false);
}

void EsrdLineGrids::Reset() {
  LabTop = MedTop = 0;
  LastLabControl.clear();
  LastMedControl.clear();
  PendingLabTarget.clear();
  PendingMedTarget.clear();
}

// For "ML_CURLB(3)" the parentheses are at 8 and 10, which gives field ML_CURLB and row 3. An
// unknown control, another prefix or empty parentheses leave row 0, and a number that does not
// parse becomes 0 as well, so callers test row <= 0. A linked control outside the lab group counts
// as medication.
GridField EsrdLineGrids::FieldOf(std::string_view control) const {
  GridField f;
  const ControlSpec* spec = table_.find(control);
  if (!spec || spec->linkedField.rfind("ML_", 0) != 0) return f;
  const std::string& linked = spec->linkedField;
  const auto open = linked.find('('), close = linked.find(')');
  if (open == std::string::npos || close == std::string::npos || close <= open + 1) return f;
  f.field = linked.substr(0, open);
  f.row = std::atoi(linked.substr(open + 1, close - open - 1).c_str());
  f.kind = spec->parent == kLabGroup ? EsrdLineKind::LabTest : EsrdLineKind::MedDoc;
  return f;
}

int EsrdLineGrids::LineIndexOf(std::string_view control) const {
  const GridField f = FieldOf(control);
  if (f.row <= 0) return -1;
  return (f.kind == EsrdLineKind::LabTest ? LabTop : MedTop) + f.row - 1;
}

// Redraws the rows from top and makes it the current one. The load scope matters because the exit
// handlers return at once while loading, so values written here are not taken for user input.
void EsrdLineGrids::ShowLabTestLines(int top) {
  LoadScope loading(guards_.load);
  top = std::clamp(top, 0, kLastLabTop);
  doc_.LabLines.Cover(top + kLabRows - 1);
  for (int row = 1; row <= kLabRows; ++row) {
    const TEsrdLabTestRecord& e = doc_.LabLines[top + row - 1];
    view_.setValue("lblLabTestLN" + std::to_string(row), std::to_string(top + row));
    const bool data = e.HoldsData();
    for (std::size_t c = 0; c < std::size(kLabStems); ++c)
      view_.setValue(LabControl(kLabStems[c], row), data ? LineValue(e, kLabFieldOrder[c]) : "");
  }
  LabTop = top;
  // Only the upward buttons are switched off at the end of their range; the downward ones stay
  // enabled and rely on the clamp above.
  view_.setEnabled("BtnLabTestLinesUp", top > 0);
  view_.setEnabled("BtnLabTestLinesPageUp", top > 0);
}

void EsrdLineGrids::ShowMedDocLines(int top) {
  LoadScope loading(guards_.load);
  top = std::clamp(top, 0, kLastMedTop);
  // The last top of 97 covers index 99, as three columns are shown where the lab grid has four
  // rows.
  doc_.MedLines.Cover(top + kMedColumns - 1);
  for (int column = 1; column <= kMedColumns; ++column) {
    const TEsrdMedDocRecord& e = doc_.MedLines[top + column - 1];
    view_.setValue("lblMedDocLN" + std::to_string(column), "Line " + std::to_string(top + column));
    const bool data = e.HoldsData();
    for (std::size_t c = 0; c < std::size(kMedStems); ++c)
      view_.setValue(MedControl(kMedStems[c], column), data ? LineValue(e, kMedFieldOrder[c]) : "");
  }
  MedTop = top;
  view_.setEnabled("BtnMedDocLinesLeft", top > 0);
  view_.setEnabled("BtnMedDocLinesPageLeft", top > 0);
}

void EsrdLineGrids::Scatter() {
  ShowLabTestLines(0);
  ShowMedDocLines(0);
}

// Ignored while the form is busy, so a click cannot run inside another action.
void EsrdLineGrids::click(EsrdLineKind kind, GridStep step) {
  claims::framework::BusyScope busy(guards_.busy);
  if (!busy) return;
  const bool lab = kind == EsrdLineKind::LabTest;
  if (lab)
    ShowLabTestLines(stepTop(LabTop, step, kLabRows));
  else
    ShowMedDocLines(stepTop(MedTop, step, kMedColumns));
  const std::string& pending = lab ? PendingLabTarget : PendingMedTarget;
  const std::string& last = lab ? LastLabControl : LastMedControl;
  // Gives the focus back to the edit that was left for the button. With a wrap pending this is
  // skipped, because afterExit chooses the focus then.
  if (pending.empty() && !last.empty()) view_.setFocus(last);
}

void EsrdLineGrids::BtnLabTestLinesClick(GridStep step) { click(EsrdLineKind::LabTest, step); }
void EsrdLineGrids::BtnMedDocLinesClick(GridStep step) { click(EsrdLineKind::MedDoc, step); }

// Passes no value, only the line and field: the text must have been put in the line buffer by
// StoreLineValue beforehand. Returns false for a control outside the grids.
bool EsrdLineGrids::StoreGridValue(const std::string& control, bool create) {
  const GridField f = FieldOf(control);
  if (f.row <= 0) return false;
  const int index = LineIndexOf(control);
  return doc_.StoreLineField(f.kind, index, f.field, create);
}

// Buffer first, then storage, then the wrap. The index comes from LabTop, which afterExit may
// change, so nothing that depends on the line may move below that call.
void EsrdLineGrids::EsrdLabTestOnExit(const std::string& control) {
  if (guards_.load.loading()) return;
  const GridField f = FieldOf(control);
  if (f.row <= 0 || f.kind != EsrdLineKind::LabTest) return;
  const int index = LabTop + f.row - 1;
  doc_.LabLines.Cover(index);
  TEsrdLabTestRecord& e = doc_.LabLines[index];
  StoreLineValue(e, f.field, view_.value(control));
  // A line holding data goes through the common exit. One that is empty after this edit is stored
  // with create false, so that tabbing through blank edits asks for no new row.
  if (e.HoldsData())
    hooks_.commonExit(control);
  else
    StoreGridValue(control, false);
  afterExit(control, EsrdLineKind::LabTest);
}

void EsrdLineGrids::EsrdMedDocOnExit(const std::string& control) {
  if (guards_.load.loading()) return;
  const GridField f = FieldOf(control);
  if (f.row <= 0 || f.kind != EsrdLineKind::MedDoc) return;
  const int index = MedTop + f.row - 1;
  doc_.MedLines.Cover(index);
  TEsrdMedDocRecord& e = doc_.MedLines[index];
  StoreLineValue(e, f.field, view_.value(control));
  // The same split as for lab tests: a line without data skips the common exit and is stored with
  // create false.
  if (e.HoldsData())
    hooks_.commonExit(control);
  else
    StoreGridValue(control, false);
  afterExit(control, EsrdLineKind::MedDoc);
}

void EsrdLineGrids::afterExit(const std::string& control, EsrdLineKind kind) {
  const bool lab = kind == EsrdLineKind::LabTest;
  std::string& pending = lab ? PendingLabTarget : PendingMedTarget;
  if (!pending.empty() && view_.activeControl() != control) {
    // The target is taken out before the focus moves, so an exit caused by setFocus finds no wrap
    // left to repeat.
    const std::string target = std::exchange(pending, std::string());
    if (lab) {
      if (target == "LabHcpcs4") ShowLabTestLines(LabTop + 1);
      else if (target == "LabCurDate1") ShowLabTestLines(LabTop - 1);
    } else {
      if (target == "MedDocNDC3") ShowMedDocLines(MedTop + 1);
      else if (target == "MedDocCurTestDate1") ShowMedDocLines(MedTop - 1);
    }
    view_.setFocus(target);
  }
  (lab ? LastLabControl : LastMedControl) = control;
}

// Runs ahead of the exit the key causes and only records where the focus should go. Clearing first
// keeps a wrap from an earlier key from acting on a later exit. The literal row 4 and column 3
// follow kLabRows and kMedColumns.
void EsrdLineGrids::ShortcutKey(const std::string& control, FormKey key) {
  PendingLabTarget.clear();
  PendingMedTarget.clear();
  if (key.key != claims::framework::vkTab || (key.shift & ~claims::framework::ssShift) != 0) return;
  const bool back = (key.shift & claims::framework::ssShift) != 0;
  // A forward wrap is recorded even on the last lines, where the clamp keeps the top and the focus
  // returns to the start of the same line. A backward wrap needs a line above, hence the test of
  // the top.
  if (!back && control == "LabCurDate4") PendingLabTarget = "LabHcpcs4";
  else if (back && control == "LabHcpcs1" && LabTop > 0) PendingLabTarget = "LabCurDate1";
  else if (!back && control == "MedDocCurTestDate3") PendingMedTarget = "MedDocNDC3";
  else if (back && control == "MedDocNDC1" && MedTop > 0) PendingMedTarget = "MedDocCurTestDate1";
}

bool EsrdLineGrids::focusable(const ControlSpec& spec) const {
  return claims::framework::IsDataClass(spec.cls) && spec.tabOrder >= 0 && view_.visible(spec.name) &&
         view_.enabled(spec.name);
}

// Moves within the controls sharing the current one's parent. When none lies that way, a grid edit
// may scroll instead. For a grid edit the result is true even if nothing moved; other controls
// without a target get false.
bool EsrdLineGrids::ArrowMove(const std::string& control, bool down) {
  const ControlSpec* here = table_.find(control);
  if (!here) return false;
  std::vector<const ControlSpec*> peers;
  // The current control is kept even if it is not focusable, because the walk needs its position
  // as the start.
  for (const ControlSpec& c : table_.controls())
    if (c.parent == here->parent && (c.name == control || focusable(c))) peers.push_back(&c);
  std::stable_sort(peers.begin(), peers.end(),
                   [](const ControlSpec* a, const ControlSpec* b) { return a->tabOrder < b->tabOrder; });
  std::vector<claims::framework::PositionedControl> list;
  std::size_t start = 0;
  for (const ControlSpec* c : peers) {
    if (c->name == control) start = list.size();
    list.push_back({c->name, hooks_.box(*c), true});
  }
  const std::string target = FindArrowTarget(list, start, down);
  if (!target.empty()) return view_.setFocus(target);
  const GridField f = FieldOf(control);
  if (f.row <= 0) return false;
  // Each scroll goes through its button, which takes the focus first: the
  // control's exit stores its value and makes it the control the focus
  // comes back to.
  const auto scroll = [this](EsrdLineKind kind, GridStep step) {
    const bool lab = kind == EsrdLineKind::LabTest;
    if (!view_.setFocus(lab ? labButton(step) : medButton(step))) return;
    if (lab)
      BtnLabTestLinesClick(step);
    else
      BtnMedDocLinesClick(step);
  };
  if (f.kind == EsrdLineKind::LabTest) {
    if (f.row > 1)
      scroll(EsrdLineKind::LabTest, GridStep::Down);
    else if (LabTop > 0)
      scroll(EsrdLineKind::LabTest, GridStep::Up);
  } else if (control == "MedDocNDC1" && MedTop > 0) {
    // Medication fields run downwards, so only the very first and the very last edit of the grid
    // scroll. At the top or bottom of another column the focus stays where it is.
    scroll(EsrdLineKind::MedDoc, GridStep::Up);
  } else if (control == "MedDocCurTestDate3") {
    scroll(EsrdLineKind::MedDoc, GridStep::Down);
  }
  return true;
}

// Up, Down, the Alt page keys and F7 are consumed even when they lead to nothing, such as at the
// end of a range or in a read-only form.
bool EsrdLineGrids::KeyDown(const std::string& control, FormKey key) {
  using namespace claims::framework;
  const ControlSpec* spec = table_.find(control);
  if ((key.key == vkUp || key.key == vkDown) && key.shift == ssNone) {
    if (spec && (IsDataClass(spec->cls))) ArrowMove(control, key.key == vkDown);
    return true;
  }
  if ((key.key == vkPrior || key.key == vkNext) && key.shift == ssAlt) {
    const std::string page = view_.currentPage("PageControl1");
    const bool next = key.key == vkNext;
    std::string button;
    if (page == "tabEsrdGeneral") button = labButton(next ? GridStep::PageDown : GridStep::PageUp);
    else if (page == "tabEsrdMedicalDocs") button = medButton(next ? GridStep::PageDown : GridStep::PageUp);
    // Focusing the button makes the current edit store its value under the old top before the
    // click scrolls. At top 0 the upward button is disabled, and the key has no effect.
    if (!button.empty() && view_.enabled(button) && view_.setFocus(button)) {
      if (page == "tabEsrdGeneral")
        BtnLabTestLinesClick(next ? GridStep::PageDown : GridStep::PageUp);
      else
        BtnMedDocLinesClick(next ? GridStep::PageDown : GridStep::PageUp);
    }
    return true;
  }
  if (key.key == vkF7 && (key.shift & (ssShift | ssAlt)) == 0) {
    if (!hooks_.readOnly()) DeleteGridLine(control);
    return true;
  }
  return false;
}

bool EsrdLineGrids::DeleteGridLine(const std::string& control) {
  const GridField f = FieldOf(control);
  if (f.row <= 0) return false;
  const int index = LineIndexOf(control);
  const bool lab = f.kind == EsrdLineKind::LabTest;
  const int size = lab ? doc_.LabLines.size() : doc_.MedLines.size();
  // A line without a row has nothing to delete. The size is tested first, so that RecNo is not
  // read beyond the buffer.
  if (index >= size || (lab ? doc_.LabLines[index].RecNo : doc_.MedLines[index].RecNo) == 0) return false;
  // The user sees line numbers starting at 1, so index 5 is announced as line item 6.
  const std::string line = std::to_string(index + 1);
  const std::string text = lab ? "Ready to delete Lab Test line item " + line + " on this ESRD Medical Attachment"
                               : "Ready to delete Medical Documentation line item " + line +
                                     " on this ESRD Medical Attachment?";
  if (!hooks_.confirm(text)) return false;
  if (lab)
    DeleteLabTestLine(index);
  else
    DeleteMedDocLine(index);
  hooks_.enterEditMode();
  return true;
}

void EsrdLineGrids::DeleteLabTestLine(int index) {
  if (!doc_.DeleteLine(EsrdLineKind::LabTest, index)) return;
  // Redraws from the same top, so the rows show what the buffer holds at those indexes after the
  // deletion.
  ShowLabTestLines(LabTop);
}

void EsrdLineGrids::DeleteMedDocLine(int index) {
  if (!doc_.DeleteLine(EsrdLineKind::MedDoc, index)) return;
  ShowMedDocLines(MedTop);
}

// Shows the current counts in the two hidden controls and has them stored only if one differs. The
// comparison is by text, so a blank control counts as different from "0". The load scope stays
// open until StoreLineCounts has returned.
void EsrdLineGrids::UpdateLineCounts() {
  const int lab = doc_.LineCount(EsrdLineKind::LabTest), med = doc_.LineCount(EsrdLineKind::MedDoc);
  LoadScope loading(guards_.load);
  bool changed = false;
  for (const auto& [control, count] : {std::pair{"TotalLabTestLines", lab}, std::pair{"TotalMedDocLines", med}})
    if (view_.hasControl(control) && view_.value(control) != std::to_string(count)) {
      view_.setValue(control, std::to_string(count));
      changed = true;
    }
  if (changed) doc_.StoreLineCounts();
}

}  // namespace attachments::medical
