/*
 * Decides what the Tab key does on the form. TabKey tries the walk over error controls, then
 * paging, then the jumps over empty groups, and the first that applies ends the search. Paging
 * does not scroll here: it stores the name of a control as pending focus and lets the key go on,
 * so the scroll follows when the focus leaves the group. The jumps move the focus themselves and
 * consume the key. Row numbers come from distances in the tab order divided by the controls per
 * row, so the step constants must change together with the form's tab order.
 */
#include "claims/professional/keyboard/tab_navigation.h"

#include <vector>

#include "claims/professional/cobframes/cob_frames.h"

namespace claims::professional::keyboard {

using cobframes::CobFrameLocalName;
using cobframes::CobPayerControl;
using cobframes::CobPayerOfControl;
using framework::ControlClass;
using Window = PagingTarget::Window;

namespace {

// A recurring window's paging edges: Tab from tabAt names tabTarget,
// Shift+Tab from shiftAt (the window scrolled) names shiftTarget.
struct RecurringEdge {
  // The number after the group kind selects one of several: the ID role for RefId (1 to 5 on the
  // claim, 6 to 13 on the line) and 1 to 3 for PayerRef.
  GroupRef group;
  std::string_view tabAt, shiftAt, tabTarget, shiftTarget;
  int lastRow = -1;  // ID groups: Tab at this displayed row asks for nothing
};

// Zero-based rows. With a claim ID role at row 5, Tab still pages because 5 < 6; at row 6 no
// target is named and the key falls through to the group rules.
constexpr int kClaimIdLastRow = 6, kLineIdLastRow = 20;

// Built once on the first call and shared afterwards. The string views point at literals, so they
// stay valid for the whole run.
const std::vector<RecurringEdge>& RecurringEdges() {
  using G = RecurringGroup;
  // A one-row window names a control of its single row. A three-row window names row 3 for Tab and
  // row 1 for Shift+Tab, because a scroll by one brings the new row in at that edge.
  static const std::vector<RecurringEdge> edges = {
      {{G::LinePwk}, "LinePwkACN", "LinePwkType", "LinePwkType", "LinePwkACN"},
      {{G::LineNote}, "LineNoteNarrative", "LineNoteType", "LineNoteType", "LineNoteNarrative"},
      {{G::ClaimPwk}, "ClmPwkACN", "ClmPwkType", "ClmPwkType", "ClmPwkACN"},
      {{G::ClaimNote}, "ClmNoteNarrative", "ClmNoteType", "ClmNoteType", "ClmNoteNarrative"},
      {{G::ToothStatus}, "ClmToothStatusCode3", "ClmToothStatusToothNo1", "ClmToothStatusToothNo3",
       "ClmToothStatusCode1"},
      {{G::RefId, 1}, "RefPhysIDType", "RefPhysID", "RefPhysID", "RefPhysIDType", kClaimIdLastRow},
      {{G::RefId, 3}, "FacilityIDType", "FacilityID", "FacilityID", "FacilityIDType", kClaimIdLastRow},
      {{G::RefId, 2}, "Refer2ndPhysIDType", "Refer2ndPhysID", "Refer2ndPhysID", "Refer2ndPhysIDType", kClaimIdLastRow},
      {{G::RefId, 4}, "SuperPhysIDType", "SuperPhysID", "SuperPhysID", "SuperPhysIDType", kClaimIdLastRow},
      {{G::RefId, 5}, "AstSurgPhysIDType", "AstSurgPhysID", "AstSurgPhysID", "AstSurgPhysIDType", kClaimIdLastRow},
      {{G::RefId, 8}, "LineFacilityIDPayerID", "LineFacilityID", "LineFacilityID", "LineFacilityIDPayerID",
       kLineIdLastRow},
      {{G::RefId, 6}, "LineRndProvIDPayerID", "LineRndProvID", "LineRndProvID", "LineRndProvIDPayerID",
       kLineIdLastRow},
      {{G::RefId, 7}, "LinePurSvcsIDPayerID", "LinePurSvcsID", "LinePurSvcsID", "LinePurSvcsIDPayerID",
       kLineIdLastRow},
      {{G::RefId, 9}, "LineSupProvIDPayerID", "LineSupProvID", "LineSupProvID", "LineSupProvIDPayerID",
       kLineIdLastRow},
      {{G::RefId, 10}, "LineOrdProvIDPayerID", "LineOrdProvID", "LineOrdProvID", "LineOrdProvIDPayerID",
       kLineIdLastRow},
      {{G::RefId, 11}, "LineRefProvIDPayerID", "LineRefProvID", "LineRefProvID", "LineRefProvIDPayerID",
       kLineIdLastRow},
      {{G::RefId, 12}, "LineRef2ndProvIDPayerID", "LineRef2ndProvID", "LineRef2ndProvID", "LineRef2ndProvIDPayerID",
       kLineIdLastRow},
      {{G::RefId, 13}, "LineAsstSurgIDPayerID", "LineAsstSurgID", "LineAsstSurgID", "LineAsstSurgIDPayerID",
       kLineIdLastRow},
      {{G::PayerRef, 1}, "PayerInsRefNoType13", "PayerInsRefNo11", "PayerInsRefNo13", "PayerInsRefNoType11"},
      {{G::PayerRef, 2}, "PayerInsRefNoType23", "PayerInsRefNo21", "PayerInsRefNo23", "PayerInsRefNoType21"},
      {{G::PayerRef, 3}, "PayerInsRefNoType33", "PayerInsRefNo31", "PayerInsRefNo33", "PayerInsRefNoType31"},
      {{G::LineMiscRef}, "LineMiscRefNoPayerID3", "LineMiscRefNo1", "LineMiscRefNo3", "LineMiscRefNoPayerID1"},
  };
  return edges;
}

using recurring_code::kClaimIds, recurring_code::kLineIds, recurring_code::kLineMisc, recurring_code::kPayerRefs;

}  // namespace

// Without the hook the window counts as unscrolled: Shift+Tab then pages no recurring group, and
// row numbers are counted from 0.
int TabNavigation::Top(GroupRef group) const { return p_.recurring.top ? p_.recurring.top(group) : 0; }

bool TabNavigation::RecurringHasData(GroupRef group, int row) const {
  // A group whose unit is not joined yet counts as holding data: nothing is skipped.
  return !p_.recurring.rowHasData || p_.recurring.rowHasData(group, row);
}

// Changes nothing; SetPending stores the result. Shift+Tab needs a window top above 0, since there
// is no earlier row to show otherwise.
std::optional<PagingTarget> TabNavigation::RowPagingTarget(std::string_view control, bool shift) const {
  form::RowPaging& paging = p_.paging;
  // Not limited by the number of lines, so Tab pages on an empty sixth line too. After a scroll by
  // one the next line stands in row 6, hence ServDateFrom6.
  if (!shift && control == "RendPhys6") return PagingTarget{Window::Lines, 0, {}, "ServDateFrom6"};
  if (shift && control == "ServDateFrom1" && paging.lineTop() > 0)
    return PagingTarget{Window::Lines, 0, {}, "RendPhys1"};
  for (const RecurringEdge& e : RecurringEdges()) {
    if (!shift && control == e.tabAt && (e.lastRow < 0 || Top(e.group) < e.lastRow))
      return PagingTarget{Window::Recurring, 0, e.group, std::string(e.tabTarget)};
    if (shift && control == e.shiftAt && Top(e.group) > 0)
      return PagingTarget{Window::Recurring, 0, e.group, std::string(e.shiftTarget)};
  }
  // From here on the windows belong to COB; while it is inactive their controls tab normally.
  if (!p_.ctx.cobActive) return std::nullopt;
  // Accepted from any of the three rows, unlike the other windows, where just the control at the
  // edge pages.
  if (!shift && (control == "LineSvdLineRef1" || control == "LineSvdLineRef2" || control == "LineSvdLineRef3"))
    return PagingTarget{Window::Svd, 0, {}, "LineSvdProcDesc"};
  if (shift && control == "LineSvdPayerType1" && paging.svdTop() > 0)
    return PagingTarget{Window::Svd, 0, {}, "LineSvdLineRef1"};
  if (!shift && control == "LineSvdCasUnits3") return PagingTarget{Window::SvdCas, 0, {}, "LineSvdCasGroup3"};
  if (shift && control == "LineSvdCasGroup1" && paging.svdCasTop() > 0)
    return PagingTarget{Window::SvdCas, 0, {}, "LineSvdCasUnits1"};
  const int payer = CobPayerOfControl(control);
  // Payer frames 1 and 2 are the ones with a pending focus slot in SetPending, so any other number
  // must stop here.
  if (payer < 1 || payer > 2) return std::nullopt;
  // The local name lets one set of rules serve both payer frames; the lambda below turns a local
  // name back into the control of the same payer.
  const std::string_view local = CobFrameLocalName(control);
  auto in = [payer](std::string_view name) { return CobPayerControl(payer, name); };
  if (!shift && local == "ExtMspCasUnits3") return PagingTarget{Window::PayerCas, payer, {}, in("ExtMspCasGroup3")};
  if (shift && local == "ExtMspCasGroup1" && paging.payerCasTop(payer) > 0)
    return PagingTarget{Window::PayerCas, payer, {}, in("ExtMspCasUnits1")};
  if (!shift && local == "ExtMspMoaAmtAmount3")
    return PagingTarget{Window::PayerMoa, payer, {}, in("ExtMspMoaAmtCode3")};
  if (shift && local == "ExtMspMoaAmtCode1" && paging.payerMoaTop(payer) > 0)
    return PagingTarget{Window::PayerMoa, payer, {}, in("ExtMspMoaAmtAmount1")};
  return std::nullopt;
}

void TabNavigation::SetPending(const PagingTarget& t) {
  form::RowPaging& paging = p_.paging;
  // Payer 2 uses index 1 and everything else index 0; the slot is read just for the two payer
  // windows.
  const std::size_t slot = static_cast<std::size_t>(t.payer == 2 ? 1 : 0);
  switch (t.window) {
    case Window::Lines: paging.pendingFocusControl = t.control; break;
    case Window::Svd: paging.pendingSvdFocus = t.control; break;
    case Window::SvdCas: paging.pendingSvdCasFocus = t.control; break;
    case Window::PayerCas: paging.pendingPayerCasFocus[slot] = t.control; break;
    case Window::PayerMoa: paging.pendingPayerMoaFocus[slot] = t.control; break;
    case Window::Recurring:
      // Without the hook the request is dropped and Tab acts as an ordinary one.
      if (p_.recurring.setPendingFocus) p_.recurring.setPendingFocus(t.recurring, t.control);
      break;
  }
}

bool TabNavigation::TabKey(std::string_view control, bool shift) {
  framework::ErrorPresenter* errors = p_.ctx.errors;
  // The walk takes the Tab only over a list with entries; an empty list
  // leaves it to the paging and the groups.
  if (errors && errors->TabToErrorControls && errors->ErrorFlashRunning() && errors->HasEntries())
    return errors->TabToError(!shift, p_.tabToError);
  // Returns false although a target was found: the focus must still leave the control, because
  // that exit performs the scroll. Consuming the key would leave the pending name waiting.
  if (const std::optional<PagingTarget> t = RowPagingTarget(control, shift)) {
    SetPending(*t);
    return false;
  }
  // Shift+Tab never jumps over a group, so going backwards still reaches the empty fields.
  if (!enableTabControlGroups || shift) return false;
  return TabControlGroups(control);
}

bool TabNavigation::Empty(std::string_view control) const { return p_.blank(control); }

// An unknown control, or a last one that lies before the first, gives false, so the callers do not
// jump. The check also keeps the loop's indexes within the tab order.
bool TabNavigation::EmptyThrough(std::string_view control, std::string_view last) const {
  const int from = p_.tabIndex(control), to = p_.tabIndex(last);
  if (from < 0 || to < from) return false;
  const auto& order = p_.tabOrder();
  for (int i = from; i <= to; ++i)
    if (!Empty(order[static_cast<std::size_t>(i)]->name)) return false;
  return true;
}

// The -1 for an unknown control could also be a real distance, so callers test InRange first.
int TabNavigation::Offset(std::string_view control, std::string_view first) const {
  const int a = p_.tabIndex(control), b = p_.tabIndex(first);
  return a < 0 || b < 0 ? -1 : a - b;
}

// With a step, just the same column of each row matches. For step 15, the control 30 places after
// the first is accepted as row 3, while one 31 places after it is refused.
bool TabNavigation::InRange(std::string_view control, std::string_view first, std::string_view last, int step) const {
  const int t = p_.tabIndex(control), a = p_.tabIndex(first), b = p_.tabIndex(last);
  return t >= 0 && a >= 0 && b >= 0 && a <= t && t <= b && (t - a) % step == 0;
}

// The first range that holds the control decides. True means that the focus was moved or handed
// over; false leaves Tab to its normal course.
bool TabNavigation::TabControlGroups(std::string_view c) {
  const framework::ControlSpec* spec = p_.spec(c);
  if (!spec) return false;
  const RecurringRowHooks& r = p_.recurring;
  form::RowPaging& paging = p_.paging;

  // B: an empty from date of an empty line.
  if (spec->cls == ControlClass::DateEdit) {
    if (!Empty(c) || !InRange(c, "ServDateFrom1", "ServDateFrom6", 15)) return false;
    const int line = paging.lineTop() + Offset(c, "ServDateFrom1") / 15;
    const auto& lines = p_.ctx.copy().lines;
    if (line < static_cast<int>(lines.size()) && form::RowPaging::LineHasData(lines[static_cast<std::size_t>(line)]))
      return false;
    return p_.focus("TotalTotChgs");
  }
  if (spec->cls != ControlClass::Edit || !Empty(c)) return false;

  // A.1, A.2: the diagnosis codes.
  if (InRange(c, "DiagCode1", "DiagCode8")) {
    // The codes before the current one do not matter: from DiagCode5, the fields 5 to 8 must be
    // empty.
    if (!EmptyThrough(c, "DiagCode8")) return false;
    // A filled code among 9 to 12 stops the jump, as it would otherwise be passed over. The hook
    // answers when it is set; without it the fields are read.
    if (p_.anyDiagCode9To12Filled ? p_.anyDiagCode9To12Filled()
                                  : !(EmptyThrough("DiagCode9", "DiagCode12")))
      return false;
    return p_.focus("ServDateFrom1");
  }
  if (InRange(c, "DiagCode9", "DiagCode12")) {
    // The way back belongs to the hook, so without it Tab stays ordinary.
    if (!EmptyThrough(c, "DiagCode12") || !p_.returnFromAutoJump) return false;
    p_.returnFromAutoJump();
    return true;
  }

  // A.3: a COB payer frame's CAS, MOA and remark rows.
  const int payer = CobPayerOfControl(c);
  // This block ends in a return of its own, so a control of a payer frame is not tested against
  // the later rules.
  if (p_.ctx.cobActive && payer >= 1 && payer <= 2) {
    auto in = [payer](std::string_view name) { return CobPayerControl(payer, name); };
    if (InRange(c, in("ExtMspCasGroup1"), in("ExtMspCasGroup3"), 4)) {
      // Four controls make a CAS row: with the top at 1 and the focus in the second row, 1 + 4 / 4
      // gives row 2.
      if (!paging.PayerCasRowHasData(payer, paging.payerCasTop(payer) + Offset(c, in("ExtMspCasGroup1")) / 4))
        return p_.focus(in("ExtMspMoaAmtCode1"));
    } else if (InRange(c, in("ExtMspMoaAmtCode1"), in("ExtMspMoaAmtCode3"), 2)) {
      if (!paging.PayerMoaRowHasData(payer, paging.payerMoaTop(payer) + Offset(c, in("ExtMspMoaAmtCode1")) / 2))
        return p_.focus(in("ExtMspMoaRemark1"));
    } else if (InRange(c, in("ExtMspMoaRemark1"), in("ExtMspMoaRemark5"))) {
      // Remarks have no paged rows, so the fields themselves are read up to the fifth.
      if (EmptyThrough(c, in("ExtMspMoaRemark5"))) return p_.focus(in("ExtMspClaimAdjDate"));
    }
    return false;
  }

  // A.4: an empty SVD CAS row moves to the next SVD row.
  if (p_.ctx.cobActive && InRange(c, "LineSvdCasGroup1", "LineSvdCasGroup3", 4)) {
    const int line = paging.currentLine(), svd = paging.currentSvd();
    if (line < 0 || svd < 0) return false;
    if (paging.LineSvdCasRowHasData(line, svd, paging.svdCasTop() + Offset(c, "LineSvdCasGroup1") / 4)) return false;
    // Position of the current SVD row inside its three-row window. With row 4 current and the top
    // at 3 this is 1, and the target is LineSvdPayerType3, the row below.
    const int visible = svd - paging.svdTop();
    const std::string target = visible >= 2 ? "LineSvdPayerType3" : "LineSvdPayerType" + std::to_string(visible + 2);
    // The focus moves before the window scrolls, so a refused focus leaves the page as it was.
    // From the third row the target stays in row 3, and the scroll brings the next SVD row under
    // it.
    if (!p_.focus(target)) return false;
    if (visible >= 2) paging.LineSvdPageButtonClick("BtnLineSvdDown");
    paging.lastSvdControl = target;
    return true;
  }

  // A.5-A.9: the one-row groups and the tooth status rows.
  struct OneRow {
    std::string_view type, last;
    RecurringGroup group;
  };
  const OneRow oneRows[] = {{"ClmPwkType", "ClmPwkACN", RecurringGroup::ClaimPwk},
                            {"LinePwkType", "LinePwkACN", RecurringGroup::LinePwk},
                            {"LineNoteType", "LineNoteNarrative", RecurringGroup::LineNote},
                            {"ClmNoteType", "ClmNoteNarrative", RecurringGroup::ClaimNote}};
  for (const OneRow& o : oneRows)
    if (c == o.type) {
      const GroupRef g{o.group};
      // The window shows a single row, so its top is the row to test. The data test comes first
      // because the focus call has an effect.
      return !RecurringHasData(g, Top(g)) && p_.focus(p_.after(o.last));
    }
  if (InRange(c, "ClmToothStatusToothNo1", "ClmToothStatusToothNo3", 2)) {
    const GroupRef g{RecurringGroup::ToothStatus};
    return !RecurringHasData(g, Top(g) + Offset(c, "ClmToothStatusToothNo1") / 2) &&
           p_.focus(p_.after("ClmToothStatusCode3"));
  }

  // A.10: by row code.
  const int code = p_.rowCode(c);
  // Nine codes, three for each payer: an offset of 4 gives 4 / 3 + 1 = 2, the second payer's
  // references.
  if (code >= kPayerRefs && code < kPayerRefs + 9) {
    const int j = (code - kPayerRefs) / 3 + 1;
    const std::string n = std::to_string(j);
    const std::string first = "PayerInsRefNo" + n + "1";
    if (!InRange(c, first, "PayerInsRefNo" + n + "3", 2)) return false;
    const GroupRef g{RecurringGroup::PayerRef, j};
    return !RecurringHasData(g, Top(g) + Offset(c, first) / 2) && p_.focus(p_.after("PayerInsRefNoType" + n + "3"));
  }
  if (code >= kLineMisc && code < kLineMisc + 3) {
    if (!InRange(c, "LineMiscRefNo1", "LineMiscRefNo3", 3)) return false;
    const GroupRef g{RecurringGroup::LineMiscRef};
    return !RecurringHasData(g, Top(g) + Offset(c, "LineMiscRefNo1") / 3) &&
           p_.focus(p_.after("LineMiscRefNoPayerID3"));
  }
  if (InRange(c, "CondCode1", "CondCode12")) {
    return EmptyThrough(c, "CondCode12") && p_.focus(p_.after("CondCode12"));
  }
  // Even codes within two ranges: offsets 0 to 8 give claim roles 1 to 5, and offsets 0 to 14 give
  // line roles 6 to 13. Offset 4 on the line is 6 + 2 = 8. Codes between the ranges are kept out.
  if (code >= kClaimIds && code <= kLineIds + 14 && code % 2 == 0 && (code < kClaimIds + 10 || code >= kLineIds)) {
    const bool lineLevel = code >= kLineIds;
    const int idGroup = lineLevel ? 6 + (code - kLineIds) / 2 : 1 + (code - kClaimIds) / 2;
    const GroupRef g{RecurringGroup::RefId, idGroup};
    // Looks from the shown row onwards, so a later ID still keeps the user in the group. Without
    // the hook nothing is known about the rows and no jump is made.
    if (!r.rowsHaveDataFrom || r.rowsHaveDataFrom(g, Top(g))) return false;
    // The role is put back on the row the hook reports, or on row 0 without it, before the focus
    // leaves.
    const int row = r.firstRowWithData ? r.firstRowWithData(idGroup) : 0;
    if (r.selectAndShowRow) r.selectAndShowRow(idGroup, row);
    if (r.rememberedIdText) p_.ctx.view.setValue(c, r.rememberedIdText(idGroup));
    // A line-level ID row has a payer ID field after the type, so leaving it takes three steps
    // instead of two.
    return p_.focus(p_.after(c, lineLevel ? 3 : 2));
  }
  return false;
}

}  // namespace claims::professional::keyboard
