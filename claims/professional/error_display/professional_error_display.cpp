/*
 * Links a professional claim form's error list to the controls on screen, in both directions. New
 * entries are first mapped off surrogate controls and then stored. Going to an entry, the
 * control's frame, container and group tag choose the page, the row window and the row to make
 * current, and the name of the visible copy comes back. Tab-to-error works the other way, turning
 * the active control and its on-screen row into a position key. Form state comes through the
 * hooks, read when a call needs them, and page switches and exit checks run under the shared form
 * guards.
 */
#include "claims/professional/error_display/professional_error_display.h"

#include <algorithm>

#include "claims/framework/row_group.h"
#include "claims/professional/error_display/shown_rows.h"
#include "claims/professional/error_display/surrogate_targets.h"
#include "core/forms/control_tag.h"

namespace claims::professional::error_display {

namespace {

using claims::error_display::EntryRow;
using claims::error_display::RowOf;

bool Among(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Both ShowErrorEntryControl and TabPosition ask this, so a page name added here changes going to
// an error and tabbing from one alike.
bool IsAttachmentPage(std::string_view parent) {
  return Among(parent, {"ScrollBoxAttachAMB", "ScrollBoxAttachCLI", "ScrollBoxAttachPOD", "ScrollBoxAttachCHI",
                        "ScrollBoxAttachMAM", "ScrollBoxAttachEPO", "ScrollBoxAttachLPT", "ScrollBoxAttachDEN"});
}

// The largest multiple of n not above row.
int PageTop(int row, int n) { return row < 0 ? 0 : row / n * n; }

}  // namespace

ProfessionalErrorDisplay::ProfessionalErrorDisplay(framework::FormView& view, const framework::ControlTable& table,
                                                   edits::TEditValidationList& list,
                                                   framework::ErrorPresenter& presenter,
                                                   framework::FormGuards& guards)
    : view_(view),
      table_(table),
      list_(list),
      presenter_(presenter),
      guards_(guards),
      positions_(framework::ProfessionalScreenPositions(), table) {
  // These callbacks hold this object's address, which is one reason it cannot be copied. They read
  // the hooks when called, so the form may fill them in after construction.
  positions_.FrameOf = [this](const framework::ControlSpec& c) { return FrameOf(c); };
  positions_.ContainerOf = [this](const framework::ControlSpec& c) { return ContainerOf(c); };
  positions_.FrameInUse = [this](int frame) {
    if (frame == framework::kDmeFrame) return hooks.dmeMade && hooks.dmeMade();
    return hooks.cobActive && hooks.cobActive();
  };
}

int ProfessionalErrorDisplay::FrameOf(const framework::ControlSpec& spec) const {
  return hooks.frameOf ? hooks.frameOf(spec) : framework::kFormFrame;
}

std::string ProfessionalErrorDisplay::ContainerOf(const framework::ControlSpec& spec) const {
  return hooks.containerOf ? hooks.containerOf(spec) : spec.parent;
}

// A COB frame still counts as seen after COB is switched off, provided cobSeen reports it. The
// InUse test set in Attach is stricter and wants COB active now.
bool ProfessionalErrorDisplay::FrameSeen(int frame) const {
  if (frame == framework::kFormFrame) return true;
  if (frame == framework::kDmeFrame) return hooks.dmeMade && hooks.dmeMade();
  return (hooks.cobActive && hooks.cobActive()) || (hooks.cobSeen && hooks.cobSeen());
}

// Built anew for each call, so rows and hooks replaced by the form since the last call are picked
// up.
claims::error_display::ShownContext ProfessionalErrorDisplay::Shown() const {
  claims::error_display::ShownContext c;
  c.table = &table_;
  c.rows = hooks.rows;
  c.frameOf = [this](const framework::ControlSpec& s) { return FrameOf(s); };
  c.frameSeen = [this](int frame) { return FrameSeen(frame); };
  c.containerOf = [this](const framework::ControlSpec& s) { return ContainerOf(s); };
  return c;
}

// Without the hook a group's window is taken to start at row 0.
int ProfessionalErrorDisplay::First(std::string_view group) const {
  return hooks.rows.first ? hooks.rows.first(group) : 0;
}

int ProfessionalErrorDisplay::CurrentRow(std::string_view group) const {
  return hooks.rows.current ? hooks.rows.current(group) : framework::kNoCurrentRow;
}

std::int64_t ProfessionalErrorDisplay::GetControlScreenPosition(std::string_view control, int outer,
                                                                 int inner) const {
  return positions_.Key(control, outer, inner);
}

bool ProfessionalErrorDisplay::MapSurrogateErrorTarget(ErrorTarget& target) const {
  SurrogateContext context;
  context.table = &table_;
  context.copy = copy;
  // A callback rather than a value, so the current line is looked up at the moment the mapping
  // asks for it.
  context.currentLine = [this] { return CurrentRow(kLines); };
  context.key = [this](std::string_view control, int row, int subRow) {
    return GetControlScreenPosition(control, row, subRow);
  };
  // The qualifier is needed: the bare name would find this member function instead of the free
  // function in the namespace.
  return error_display::MapSurrogateErrorTarget(context, target);
}

// The target is taken by value because the mapping may rewrite it; the caller's own copy stays as
// it was.
void ProfessionalErrorDisplay::AddEditErrorEntry(ErrorTarget target, const ErrorOutcome& outcome) {
  claims::error_display::AddErrorEntry(list_, presenter_, [this](ErrorTarget& t) { return MapSurrogateErrorTarget(t); },
                                       std::move(target), outcome);
}

std::string ProfessionalErrorDisplay::ShowingControl(const edits::TEditValidationRecord& entry,
                                                     std::string_view control) const {
  return claims::error_display::ShowingControl(ProfessionalShownRules(), Shown(), entry, control);
}

void ProfessionalErrorDisplay::ShowPage(std::string_view pageControl, std::string_view page) {
  if (hooks.showPage) {
    framework::PageSwitchScope switching(guards_.switchingPage);
    hooks.showPage(pageControl, page);
    return;
  }
  // The view's own showPage takes no page control, so a request for no page can be carried out
  // through the hook alone and does nothing here.
  if (page.empty()) return;
  framework::PageSwitchScope switching(guards_.switchingPage);
  view_.showPage(page);
}

// A row already in the window leaves it where it is: with top 4 and n 6, row 8 keeps top 4.
// Otherwise the window is moved and its top is read again, because the hook decides where it
// really lands, and without a hook it has not moved.
int ProfessionalErrorDisplay::PageInto(std::string_view group, int row, int n, int newTop) {
  const int top = First(group);
  if (row >= top && row < top + n) return top;
  if (hooks.page) hooks.page(group, newTop);
  return First(group);
}

// Skips the hook when the row is already current, so the row is not loaded a second time for
// nothing.
void ProfessionalErrorDisplay::SelectShown(std::string_view group, int row) {
  if (row != CurrentRow(group) && hooks.select) hooks.select(group, row);
}

// The table is the judge of whether the built name exists; an empty result tells the caller there
// is no visible copy to go to.
std::string ProfessionalErrorDisplay::Copy(std::string_view control, int row, int first, int n) const {
  std::string copy = framework::PagedRowControl(control, row, first, n);
  return table_.find(copy) ? copy : std::string();
}

void ProfessionalErrorDisplay::LineIntoView(int line) {
  const int top = PageInto(kLines, line, 6, PageTop(line, 6));
  if (hooks.select) hooks.select(kLines, line);
  if (hooks.setLastLineControl) hooks.setLastLineControl("ServDateFrom" + std::to_string(line - top + 1));
}

// Works as a chain of tests on frame and container, where the first match opens its pages and
// settles the result. A name missing from the table is returned unchanged with no page switched.
std::optional<std::string> ProfessionalErrorDisplay::ShowErrorEntryControl(const edits::TEditValidationRecord& entry) {
  const std::string control(presenter_.Name(entry.Control));
  const framework::ControlSpec* spec = table_.find(control);
  if (!spec) return control;
  const std::string parent = ContainerOf(*spec);
  const int g = core::forms::GetControlTagValue(spec->tag, core::forms::tsGroup);
  // What the rows mean depends on the page. On line pages A is the line, B the row of a group
  // under it and C the CAS row under SVD row B; on patient and payer pages A is itself the group's
  // row.
  const int a = RowOf(entry, EntryRow::A), b = RowOf(entry, EntryRow::B), c = RowOf(entry, EntryRow::C);
  const int frame = FrameOf(*spec);
  const bool cob = hooks.cobActive && hooks.cobActive();
  // COB frames need COB active now. An entry in one of them while COB is off matches no branch
  // below and comes back without a page switch.
  const bool cobLineFrame = cob && frame == framework::kCobLineFrame;
  const bool cobPayerFrame = cob && (frame == framework::kCobPayerFrame1 || frame == framework::kCobPayerFrame2);
  const bool dmePage = frame == framework::kDmeFrame && FrameSeen(frame);
  const IdGroup* idGroup = FindIdGroupByTag(g);
  // A line's extended pages: the page control goes blank first when the
  // user is on that page with another line, so that the page shows anew.
  const auto linePages = [&](std::string_view page) {
    ShowPage("PageControl1", "tabLines");
    const framework::ControlSpec* active = table_.find(view_.activeControl());
    if (active && ContainerOf(*active) == parent && a != CurrentRow(kLines)) ShowPage("PageControlLines", "");
    ShowPage("PageControlLines", page);
    // Must come last: it makes line a current, and the test above needs the line that was current
    // before.
    LineIntoView(a);
  };

  if (frame == framework::kFormFrame && parent == "ScrollBoxPatient") {
    ShowPage("PageControl1", "tabPatient");
    // Enabled whatever its state was, since a disabled control cannot take the focus.
    if (control == "PhysPinNo") view_.setEnabled(control, true);
    if (g == 450) SelectShown(RefIdGroup("REFC"), a);
    return control;
  }
  if (frame == framework::kFormFrame && parent == "ScrollBoxLines") {
    ShowPage("PageControl1", "tabLines");
    ShowPage("PageControlLines", "tabLineDetail");
    if (g >= 200 && g <= 205) {
      const int top = PageInto(kLines, a, 6, PageTop(a, 6));
      return Copy(control, a, top, 6);
    }
    // The page's other controls belong to the current line, so one is chosen when there is none
    // yet.
    if (CurrentRow(kLines) == framework::kNoCurrentRow && hooks.select) hooks.select(kLines, First(kLines));
    return control;
  }
  if (frame == framework::kFormFrame && (parent == "grpLineDetails" || parent == "grpLineExtMiscInfo")) {
    linePages(parent == "grpLineExtMiscInfo" ? "tabLineDetailExt2" : "tabLineDetailExt");
    if (idGroup && idGroup->tag >= 480) {
      SelectShown(RefIdGroup(idGroup->type), b);
    } else if (g >= 500 && g <= 502) {
      // This window moves just far enough to put the row last: row 5 gives top 3 and shows rows 3
      // to 5, while row 1 gives top 0. The SVD and tooth groups move by whole pages of three
      // instead.
      const int top = PageInto(kLineMiscRefs, b, 3, std::max(b - 2, 0));
      return Copy(control, b, top, 3);
    }
    return control;
  }
  if (frame == framework::kFormFrame && Among(parent, {"grpLineExtMiscInfo2", "grpLineExtPwk", "grpLineExtNote"})) {
    linePages("tabLineDetailExt3");
    if (g == 560) SelectShown(kLinePwk, b);
    if (g == 564) SelectShown(kLineNote, b);
    return control;
  }
  if (cobLineFrame && Among(parent, {"grpLineMspInfo", "grpLineMspInfoAnsi", "grpLineMspInfoAnsiMisc"})) {
    linePages("tabLineCOB");
    if (parent == "grpLineMspInfo") return control;
    const int svdTop = PageInto(kSvd, b, 3, PageTop(b, 3));
    // SVD row b is made current before the CAS rows are paged, because those rows belong to the
    // current SVD row. Swapping the steps would page the CAS rows of another one.
    if (hooks.select) hooks.select(kSvd, b);
    if (g >= 310 && g <= 312) {
      const int casTop = PageInto(kSvdCas, c, 3, PageTop(c, 3));
      if (hooks.select) hooks.select(kSvdCas, c);
      return Copy(control, c, casTop, 3);
    }
    if (g >= 300 && g <= 302) return Copy(control, b, svdTop, 3);
    return control;
  }
  if (frame == framework::kFormFrame && parent == "grpLineLocalFields") {
    linePages("tabLineLocalFields");
    return control;
  }
  if ((frame == framework::kFormFrame && IsAttachmentPage(parent)) || dmePage) {
    // Tested before any page is switched, so a refused entry leaves the screen as it was. A
    // missing hook counts as a refusal.
    if (!hooks.attachmentApplies || !hooks.attachmentApplies(control, a)) {
      presenter_.StopErrorFlash();
      return std::nullopt;
    }
    ShowPage("PageControl1", "tabLines");
    LineIntoView(a);
    if (hooks.showAttachmentPage) hooks.showAttachmentPage(control, a);
    return control;
  }
  if (cobPayerFrame && (parent == "grpPayerMspInfo" || parent == "grpPayerMspInfoAnsi")) {
    const int payer = frame == framework::kCobPayerFrame1 ? 1 : 2;
    ShowPage("PageControl1", "tabPayerExt");
    ShowPage("PageControlExtPayer", payer == 1 ? "tabExtPayerPrimaryMedicare" : "tabExtPayerSecondaryMedicare");
    // Tags 100 to 102 and 105 to 107 are two separate three-row windows on the same page, each
    // paged by whole threes: row 4 gives top 3.
    if (g >= 100 && g <= 102) return Copy(control, a, PageInto(PayerCasGroup(payer), a, 3, PageTop(a, 3)), 3);
    if (g >= 105 && g <= 107) return Copy(control, a, PageInto(PayerMoaGroup(payer), a, 3, PageTop(a, 3)), 3);
    return control;
  }
  if (frame != framework::kFormFrame) return control;
  if (parent == "ScrollBoxPayer") {
    ShowPage("PageControl1", "tabPayer");
  } else if (Among(parent, {"grpLegalRep", "grpFacility", "grpMiscPatient"})) {
    ShowPage("PageControl1", "tabExtPatient");
    if (g == 454) SelectShown(RefIdGroup("FACC"), a);
  } else if (parent == "grpLocalFields") {
    ShowPage("PageControl1", "tabLocalFields");
  } else if (Among(parent, {"grpExtendedPayer1", "grpExtendedPayer2", "grpExtendedPayer3"})) {
    // The payer number is the last character of the container's name, so the names tested above
    // must go on ending in a single digit.
    const int payer = parent.back() - '0';
    ShowPage("PageControl1", "tabPayerExt");
    ShowPage("PageControlExtPayer",
             payer == 1 ? "tabExtPayerPrimary" : payer == 2 ? "tabExtPayerSecondary" : "tabExtPayerTertiary");
    for (int p = 1; p <= 3; ++p) {
      // Three tags per payer, starting at 510, 513 and 516. Tag 514 falls in 513 to 515 and so
      // belongs to payer 2.
      const int base = 510 + 3 * (p - 1);
      if (g < base || g > base + 2) continue;
      return Copy(control, a, PageInto(PayerRefsGroup(p), a, 3, std::max(a - 2, 0)), 3);
    }
  } else if (parent == "grpExtPatientClmPwk") {
    ShowPage("PageControl1", "tabExtPatient2");
    if (g == 400) SelectShown(kClmPwk, a);
  } else if (parent == "grpExtPatientClmNote") {
    ShowPage("PageControl1", "tabExtPatient2");
    if (g == 420) SelectShown(kClmNote, a);
  } else if (parent == "grpExtPatientToothStatus") {
    ShowPage("PageControl1", "tabExtPatient2");
    if (g >= 440 && g <= 442) return Copy(control, a, PageInto(kTooth, a, 3, PageTop(a, 3)), 3);
  } else if (parent == "ScrollBoxExtPatient2") {
    ShowPage("PageControl1", "tabExtPatient2");
    if (idGroup && (g == 452 || g == 456 || g == 458)) SelectShown(RefIdGroup(idGroup->type), a);
  } else if (Among(parent, {"grpPriPayerLocalFields", "grpSecPayerLocalFields", "grpTerPayerLocalFields"})) {
    ShowPage("PageControl1", "tabPayerExt");
    ShowPage("PageControlExtPayer", "tabPayerLocalFields");
  }
  return control;
}

// Nothing in this class calls it, so the form must. The presenter then holds callbacks to this
// object, which has to live as long as the presenter may use them.
void ProfessionalErrorDisplay::Attach() {
  presenter_.SaveWith.ProtectedNames = {"C_LOB", "C_PCN"};
  presenter_.StopWhenIdle = false;
  presenter_.ShowingControl = [this](const edits::TEditValidationRecord& entry, std::string_view control) {
    return ShowingControl(entry, control);
  };
  presenter_.InUse = [this](const framework::ControlSpec& c) {
    const int frame = FrameOf(c);
    if (frame == framework::kFormFrame) return true;
    if (frame == framework::kDmeFrame) return hooks.dmeMade && hooks.dmeMade();
    return hooks.cobActive && hooks.cobActive();
  };
}

// The key's rows follow the level of the control: line and inner row for groups under a line, 0
// and the row for lines and claim-level groups, 0 and 0 where nothing repeats. An unknown control
// gives 0.
std::optional<std::int64_t> ProfessionalErrorDisplay::TabPosition(std::string_view active, bool forward) {
  const framework::ControlSpec* spec = table_.find(active);
  if (!spec) return 0;
  const std::string parent = ContainerOf(*spec);
  const int g = core::forms::GetControlTagValue(spec->tag, core::forms::tsGroup);
  const int frame = FrameOf(*spec);
  const bool cob = hooks.cobActive && hooks.cobActive();
  const bool form = frame == framework::kFormFrame;
  // Read before any exit check runs, so the key keeps the line the user was on. First and current
  // rows of the groups are read after the check and reflect what it did.
  const int line = CurrentRow(kLines);
  const IdGroup* idGroup = FindIdGroupByTag(g);
  const auto key = [&](int r, int s) { return GetControlScreenPosition(active, r, s); };
  // The row's exit check first, as if the user left it.
  const auto leave = [&](std::string_view handler) {
    if (!hooks.runExit) return;
    // The navigation flag is up just while the exit handler runs and drops when this scope ends.
    framework::NavigationScope navigating(guards_.navigating);
    hooks.runExit(handler, active);
  };
  // A recurring ID row is left at its last control going forward, at its
  // first going back; elsewhere inside it the Tab stays in the row.
  const auto leavesRow = [&](std::string_view last, std::string_view firstControl) {
    return forward ? active == last : active == firstControl;
  };
  // Needs idGroup to be found, so callers must come with a tag that belongs to an ID group. Going
  // forward from RefPhysID gives nullopt and the Tab moves on inside the row; from RefPhysIDType
  // the row is left.
  const auto idRow = [&](int r, std::string_view last, std::string_view firstControl) -> std::optional<std::int64_t> {
    if (!leavesRow(last, firstControl)) return std::nullopt;
    leave("RecRefIDExit");
    return key(r, CurrentRow(RefIdGroup(idGroup->type)));
  };

  if (form && parent == "ScrollBoxPatient") {
    if (g == 450) return idRow(0, "RefPhysIDType", "RefPhysID");
    return key(0, 0);
  }
  if (form && parent == "ScrollBoxLines") {
    if (g < 200 || g > 205) return key(0, 0);
    leave("LineItemOnExit");
    return key(0, First(kLines) + (g - 200));
  }
  if (form && parent == "grpLineDetails") {
    // Group 484 gets no row handling in this container; its row is dealt with under
    // grpLineExtMiscInfo.
    if (!idGroup || idGroup->tag < 480 || g == 484) return key(0, line);
    const std::string id(idGroup->idControl);
    return idRow(line, id + "PayerID", id);
  }
  if (form && parent == "grpLineExtMiscInfo") {
    if (g == 484) return idRow(line, "LineFacilityIDPayerID", "LineFacilityID");
    if (g >= 500 && g <= 502) {
      const bool payerId = active.find("PayerID") != std::string_view::npos;
      const bool type = active.find("Type") != std::string_view::npos;
      // The row holds a number, a type and a payer ID. Going forward it is left at the payer ID,
      // going back at the number, which is recognised by having neither word in its name.
      if (forward ? !payerId : (type || payerId)) return std::nullopt;
      leave("LineMiscRefNoOnExit");
      return key(line, First(kLineMiscRefs) + (g - 500));
    }
    return key(0, line);
  }
  if (form && parent == "grpLineExtMiscInfo2") return key(0, line);
  if (form && (parent == "grpLineExtPwk" || parent == "grpLineExtNote")) {
    // Unlike the ID rows, this group has no first or last control test: Tab from any control in it
    // runs the exit check and leaves the row.
    if (parent == "grpLineExtPwk" && g == 560) {
      leave("LinePwkOnExit");
      return key(line, CurrentRow(kLinePwk));
    }
    if (parent == "grpLineExtNote" && g == 564) {
      leave("LineNoteOnExit");
      return key(line, CurrentRow(kLineNote));
    }
    return key(0, line);
  }
  if (cob && frame == framework::kCobLineFrame && parent == "grpLineMspInfo") return key(0, line);
  if (form && parent == "grpFacility") {
    if (g == 454) return idRow(0, "FacilityIDType", "FacilityID");
    return key(0, 0);
  }
  if (cob && frame == framework::kCobLineFrame &&
      (parent == "grpLineMspInfoAnsi" || parent == "grpLineMspInfoAnsiMisc")) {
    std::int64_t q;
    if (g >= 300 && g <= 302) {
      leave("LineSvdItemExit");
      q = key(line, First(kSvd) + (g - 300));
    } else if (g >= 310 && g <= 312) {
      leave("LineSvdCasItemExit");
      q = key(line * 2'500 + CurrentRow(kSvd), First(kSvdCas) + (g - 310));
    } else {
      q = key(line, CurrentRow(kSvd));
    }
    // The key is already worked out, because moving the focus sets off the grid's own exit work,
    // which could change the current rows it was built from.
    framework::NavigationScope navigating(guards_.navigating);
    view_.setFocus(hooks.svdDownButton);
    return q;
  }
  // These pages show one set of controls per line, so the line itself serves as the inner row.
  if ((form && (parent == "grpLineLocalFields" || IsAttachmentPage(parent))) ||
      (frame == framework::kDmeFrame && FrameSeen(frame)))
    return key(0, line);
  if (cob && (frame == framework::kCobPayerFrame1 || frame == framework::kCobPayerFrame2) &&
      parent == "grpPayerMspInfoAnsi") {
    const int payer = frame == framework::kCobPayerFrame1 ? 1 : 2;
    if (g >= 100 && g <= 102) {
      leave("PayerCasLineExit");
      return key(0, First(PayerCasGroup(payer)) + (g - 100));
    }
    if (g >= 105 && g <= 107) {
      leave("PayerMoaLineExit");
      return key(0, First(PayerMoaGroup(payer)) + (g - 105));
    }
    return key(0, 0);
  }
  // Controls of embedded frames not matched above have no row to tell apart, grpPayerMspInfo among
  // them.
  if (!form) return key(0, 0);
  if (parent == "grpExtPatientClmPwk" && g == 400) {
    leave("ClmPwkOnExit");
    return key(0, CurrentRow(kClmPwk));
  }
  if (parent == "grpExtPatientClmNote" && g == 420) {
    leave("ClmNoteOnExit");
    return key(0, CurrentRow(kClmNote));
  }
  if (parent == "grpExtPatientToothStatus" && g >= 440 && g <= 442) {
    leave("ClmToothStatusOnExit");
    return key(0, First(kTooth) + (g - 440));
  }
  if (parent == "ScrollBoxExtPatient2" && idGroup && (g == 452 || g == 456 || g == 458)) {
    // Claim-level ID rows end at the type control, whereas those in grpLineDetails end at the
    // payer ID.
    const std::string id(idGroup->idControl);
    return idRow(0, id + "Type", id);
  }
  if (Among(parent, {"grpExtendedPayer1", "grpExtendedPayer2", "grpExtendedPayer3"})) {
    for (int p = 1; p <= 3; ++p) {
      const int base = 510 + 3 * (p - 1);
      if (g < base || g > base + 2) continue;
      const bool type = active.find("Type") != std::string_view::npos;
      // Going forward the row is left at the type control, going back at a control that is not the
      // type; elsewhere the Tab stays in the row.
      if (forward != type) return std::nullopt;
      leave("PayerInsRefNoOnExit");
      return key(0, First(PayerRefsGroup(p)) + (g - base));
    }
  }
  return key(0, 0);
}

framework::ErrorPresenter::TabToErrorHooks ProfessionalErrorDisplay::TabHooks() {
  framework::ErrorPresenter::TabToErrorHooks h;
  h.Position = [this](std::string_view active, bool forward) { return TabPosition(active, forward); };
  h.ShowEntry = [this](std::size_t index) {
    // The entry is looked up by index at call time, since an exit check may have changed the list.
    // A place that cannot be shown and a copy that is not found both reach the presenter as an
    // empty name.
    return ShowErrorEntryControl(list_[index]).value_or(std::string());
  };
  return h;
}

}  // namespace claims::professional::error_display
