/*
 * Moves the focus for the arrow keys and for edits that have just filled up. An arrow key first
 * asks whether the active control sits on the edge of a paged window of rows; if not, it searches
 * for the nearest edit among the controls with the same parent, and it pages by a button click
 * when it is on the edge or the search finds nothing. The windows are worked out afresh from the
 * row code of the control on each call, so no paging state is kept here. A full edit moves on in
 * tab order, or posts a Tab at the end of a grid row.
 */
#include "claims/professional/keyboard/arrow_navigation.h"

#include <algorithm>

#include "claims/professional/cobframes/cob_frames.h"
#include "core/forms/auto_tab.h"

namespace claims::professional::keyboard {

using cobframes::CobPayerControl;
using cobframes::CobPayerOfControl;
using framework::ControlClass;
using framework::ControlSpec;

namespace {

// A text shorter than the prefix simply compares unequal, because substr stops at the end of the
// text.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

// A paged window of rows as the arrows see it: its first row code, the rows
// shown, the page top, whether the row under the control holds data, and its
// page buttons.
struct ArrowNavigation::Window {
  int first = 0, rows = 1, top = 0;
  // The row is counted over all rows, not within the window: callers pass top plus the position
  // shown.
  std::function<bool(int row)> hasData;
  std::string up, down;
  std::string firstRowMark = "(1)";  // what the LinkedField of a first-row control holds
};

// Fills w and returns true when the control lies in a paged window. Claim lines are tried first,
// then the COB frames while they are active, then the windows with fixed row codes. A false result
// means that the control cannot be paged.
bool ArrowNavigation::WindowOf(std::string_view control, struct Window& w) const {
  const int g = p_.rowCode(control);
  const ControlSpec* spec = p_.spec(control);
  form::RowPaging& paging = p_.paging;
  const RecurringRowHooks& r = p_.recurring;
  // Both hooks are optional. Without top the window counts as unscrolled, and without rowHasData
  // each row counts as empty, so a forward edge is not reported. The group is captured by value,
  // as the parameter is gone by the time hasData is called.
  auto recurring = [&](GroupRef group, int first, int rows, std::string up, std::string down) {
    w.first = first;
    w.rows = rows;
    w.top = r.top ? r.top(group) : 0;
    w.hasData = [&r, group](int row) { return r.rowHasData && r.rowHasData(group, row); };
    w.up = std::move(up);
    w.down = std::move(down);
    return true;
  };
  // The row code alone does not settle it; the control must also sit in the lines scroll box.
  if (g >= form::kLineRowCode && g < form::kLineRowCode + form::kLineRowsShown && spec &&
      spec->parent == "ScrollBoxLines") {
    w.first = form::kLineRowCode;
    w.rows = form::kLineRowsShown;
    w.top = paging.lineTop();
    w.hasData = [this](int row) {
      const auto& lines = p_.ctx.copy().lines;
      // The bounds test must come first, since the window can show more rows than the claim has
      // lines.
      return row < static_cast<int>(lines.size()) && form::RowPaging::LineHasData(lines[static_cast<std::size_t>(row)]);
    };
    w.up = "BtnLinesUp";
    w.down = "BtnLinesDown";
    return true;
  }
  const int payer = CobPayerOfControl(control);
  if (p_.ctx.cobActive) {
    if (payer >= 1 && payer <= 2 && g >= cobframes::kPayerCasRow && g < cobframes::kPayerCasRow + 3) {
      w.first = cobframes::kPayerCasRow;
      w.rows = 3;
      w.top = paging.payerCasTop(payer);
      w.hasData = [&paging, payer](int row) { return paging.PayerCasRowHasData(payer, row); };
      w.up = CobPayerControl(payer, "BtnPayerCasUp");
      w.down = CobPayerControl(payer, "BtnPayerCasDown");
      return true;
    }
    if (payer >= 1 && payer <= 2 && g >= cobframes::kPayerMoaRow && g < cobframes::kPayerMoaRow + 3) {
      w.first = cobframes::kPayerMoaRow;
      w.rows = 3;
      w.top = paging.payerMoaTop(payer);
      w.hasData = [&paging, payer](int row) { return paging.PayerMoaRowHasData(payer, row); };
      w.up = CobPayerControl(payer, "BtnPayerMoaAmtUp");
      w.down = CobPayerControl(payer, "BtnPayerMoaAmtDown");
      return true;
    }
    if (g >= cobframes::kSvdRow && g < cobframes::kSvdRow + 3) {
      w.first = cobframes::kSvdRow;
      w.rows = 3;
      w.top = paging.svdTop();
      // Without a current line there is no row to ask about, so the test for it comes before the
      // lookup. The adjustment rows further down need a current payment row as well.
      w.hasData = [&paging](int row) { return paging.currentLine() >= 0 && paging.LineSvdRowHasData(paging.currentLine(), row); };
      w.up = "BtnLineSvdUp";
      w.down = "BtnLineSvdDown";
      return true;
    }
    if (g >= cobframes::kSvdCasRow && g < cobframes::kSvdCasRow + 3) {
      w.first = cobframes::kSvdCasRow;
      w.rows = 3;
      w.top = paging.svdCasTop();
      w.hasData = [&paging](int row) {
        return paging.currentLine() >= 0 && paging.currentSvd() >= 0 &&
               paging.LineSvdCasRowHasData(paging.currentLine(), paging.currentSvd(), row);
      };
      w.up = "BtnLineSvdCasUp";
      w.down = "BtnLineSvdCasDown";
      return true;
    }
  }
  if (g >= 440 && g < 443 && spec && spec->parent == "grpExtPatientToothStatus")
    return recurring({RecurringGroup::ToothStatus}, 440, 3, "BtnClmToothStatusUp", "BtnClmToothStatusDown");
  if (g >= 510 && g < 519) {
    // Nine codes cover three payers with three rows each. Code 514 gives j = 2, so the window
    // starts at 513 and its buttons end in 2.
    const int j = (g - 510) / 3 + 1;
    const std::string n = std::to_string(j);
    recurring({RecurringGroup::PayerRef, j}, 510 + 3 * (j - 1), 3, "BtnPayerInsRefIDLinesUp" + n,
              "BtnPayerInsRefIDLinesDown" + n);
    // Replaces the default mark after the lambda has filled the window: here the row is looked for
    // as the second index of the binding, so "(1)" would not find the first row.
    w.firstRowMark = ",1)";
    return true;
  }
  if (g >= 500 && g < 503)
    return recurring({RecurringGroup::LineMiscRef}, 500, 3, "BtnLineMiscRefNoLinesUp", "BtnLineMiscRefNoLinesDown");
  if (g == 400) return recurring({RecurringGroup::ClaimPwk}, 400, 1, "BtnClmPwkUp", "BtnClmPwkDown");
  if (g == 420) return recurring({RecurringGroup::ClaimNote}, 420, 1, "BtnClmNoteUp", "BtnClmNoteDown");
  if (g == 560) return recurring({RecurringGroup::LinePwk}, 560, 1, "BtnLinePwkUp", "BtnLinePwkDown");
  if (g == 564) return recurring({RecurringGroup::LineNote}, 564, 1, "BtnLineNoteUp", "BtnLineNoteDown");
  return false;
}

// True when the next step in this direction would leave the rows shown. Forward needs the last row
// shown to hold data: with top 2 and three rows, position 2 asks about row 4. Backward needs the
// first row shown and something scrolled off above it. Windows of one row have no edge in this
// sense.
bool ArrowNavigation::EdgeHit(std::string_view control, bool forward) const {
  struct Window w;
  if (!WindowOf(control, w) || w.rows < 2) return false;
  const int row = p_.rowCode(control) - w.first;
  if (forward) return row == w.rows - 1 && w.hasData && w.hasData(w.top + row);
  return row == 0 && w.top >= 1;
}

std::string ArrowNavigation::Search(std::string_view control, bool forward) const {
  const ControlSpec* active = p_.spec(control);
  if (!active) return {};
  std::vector<const ControlSpec*> siblings;
  for (const ControlSpec& c : p_.table.controls())
    if (c.parent == active->parent && c.tabOrder >= 0) siblings.push_back(&c);
  // The sort is stable, so controls with equal tab orders stay in table order.
  std::stable_sort(siblings.begin(), siblings.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
  std::vector<framework::PositionedControl> list;
  std::size_t start = 0;
  for (const ControlSpec* c : siblings) {
    if (c == active) start = list.size();
    // Siblings that are not edits, or are hidden or disabled, stay in the list with a false flag.
    // Their positions come from the box hook when there is one, and otherwise from the grid place
    // in the table.
    list.push_back({c->name, p_.box ? p_.box(c->name) : framework::GridPlaceBox(*c),
                    p_.isEdit(c->name) && p_.ctx.view.visible(c->name) && p_.ctx.view.enabled(c->name)});
  }
  return framework::FindControlByPosition(list, start, forward);
}

void ArrowNavigation::Click(const std::string& button) {
  // A missing or disabled button makes the whole step do nothing, and the focus stays where it is.
  if (!p_.ctx.view.hasControl(button) || !p_.ctx.view.enabled(button)) return;
  p_.focus(button);
  p_.ctx.handlers.Run(button, framework::ControlEvent::Click);
}

void ArrowNavigation::Page(std::string_view control, bool forward) {
  struct Window w;
  if (!p_.isEdit(control) || !WindowOf(control, w)) return;
  // A window of one row has no inner rows to tell apart, so the arrow's direction picks the
  // button, and up needs a row above.
  if (w.rows == 1) {
    if (forward) Click(w.down);
    else if (w.top >= 1) Click(w.up);
    return;
  }
  const ControlSpec* spec = p_.spec(control);
  const std::string binding = spec ? spec->linkedField : std::string();
  // With several rows the binding picks the button. A forward edge is met on the last row, which
  // lacks the first-row mark and so pages down; a backward edge is met on the first row, which
  // pages up.
  if (binding.find(w.firstRowMark) == std::string::npos) Click(w.down);
  else if (w.top >= 1) Click(w.up);
}

void ArrowNavigation::NavigateRowsByArrowKey(bool forward) {
  const std::string active = p_.ctx.view.activeControl();
  if (active.empty()) return;
  // The edge is tested before the search, because the search could otherwise find an edit outside
  // the rows and leave the window with more rows still to show.
  if (!EdgeHit(active, forward)) {
    const std::string found = Search(active, forward);
    if (!found.empty()) {
      p_.focus(found);
      return;
    }
  }
  Page(active, forward);
}

// Tells whether the control is the last edit of its row or entry. Columns repeated over rows are
// matched by prefix, as their names carry more after the stem, while the listed single controls
// must match in full.
bool ArrowNavigation::EndsGridRow(std::string_view control) const {
  const ControlSpec* spec = p_.spec(control);
  const std::string parent = spec ? spec->parent : std::string();
  if (parent == "ScrollBoxLines" && StartsWith(control, "RendPhys")) return true;
  if (p_.ctx.cobActive) {
    const std::string_view local = cobframes::CobFrameLocalName(control);
    for (std::string_view stem : {"ExtMspCasUnits", "ExtMspMoaAmtAmount", "LineSvdLineRef", "LineSvdCasUnits"})
      if (StartsWith(local, stem)) return true;
  }
  static constexpr std::string_view kRowEnds[] = {
      "ClmPwkACN",           "ClmNoteNarrative",     "RefPhysIDType",         "Refer2ndPhysIDType",
      "SuperPhysIDType",     "AstSurgPhysIDType",    "FacilityIDType",        "LineFacilityIDType",
      "LineRndProvIDPayerID", "LinePurSvcsIDPayerID", "LineSupProvIDPayerID", "LineOrdProvIDPayerID",
      "LineRefProvIDPayerID", "LineRef2ndProvIDPayerID", "LineAsstSurgIDPayerID", "LineFacilityIDPayerID",
      "LinePwkACN",          "LineNoteNarrative"};
  for (std::string_view n : kRowEnds)
    if (control == n) return true;
  if (parent == "grpExtPatientToothStatus" && StartsWith(control, "ClmToothStatusCode")) return true;
  if (StartsWith(parent, "grpExtendedPayer") && StartsWith(control, "PayerInsRefNoType")) return true;
  return parent == "grpLineExtMiscInfo" && StartsWith(control, "LineMiscRefNoPayerID");
}

void ArrowNavigation::AutoAdvanceFullField(std::string_view control) {
  const FormSteps& f = p_.form;
  // While exits are suspended, the form is closing, a claim is loading or the page is switching,
  // text can change without the user typing, so nothing advances. The loadingClaim hook, when set,
  // is asked instead of the document's own flag.
  if ((f.exitsSuspended && f.exitsSuspended()) || (f.closing && f.closing()) ||
      (f.loadingClaim ? f.loadingClaim() : p_.ctx.document.loading) || p_.ctx.guards.switchingPage)
    return;
  bool full = false;
  if (p_.shouldAutoTab) {
    full = p_.shouldAutoTab(control);
  } else if (const ControlSpec* spec = p_.spec(control); spec && spec->length > 0) {
    // Without widgets only a length the table gives makes an edit full.
    core::forms::AutoTabFacts facts;
    facts.kind = spec->cls == ControlClass::NumEdit    ? core::forms::ControlKind::NumEdit
                 : spec->cls == ControlClass::DateEdit ? core::forms::ControlKind::DateEdit
                                                       : core::forms::ControlKind::BoundEdit;
    facts.text = p_.ctx.view.value(control);
    // With no widget to ask, the caret is taken to stand at the end of the text.
    facts.selStart = static_cast<int>(facts.text.size());
    facts.maxLength = spec->length;
    facts.tag = spec->tag;
    full = core::forms::ShouldAutoTab(facts, core::forms::AutoTabOptionsFrom(p_.core)).advance;
  }
  if (!full) return;
  if (EndsGridRow(control)) {
    p_.ctx.view.postKey({framework::vkTab, framework::ssNone});
    return;
  }
  const int from = p_.tabIndex(control);
  const auto& order = p_.tabOrder();
  // The search starts after the control and does not wrap round, so a full last field keeps the
  // focus. A negative index, for a control outside the tab order, stops the loop before its first
  // step. A control that refuses the focus is passed over for the next one.
  for (std::size_t i = static_cast<std::size_t>(from + 1); from >= 0 && i < order.size(); ++i) {
    const std::string& next = order[i]->name;
    if (p_.ctx.view.visible(next) && p_.ctx.view.enabled(next) && p_.ctx.view.setFocus(next)) return;
  }
}

}  // namespace claims::professional::keyboard
