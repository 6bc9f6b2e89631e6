/*
 * Joins the institutional form's controls and working copy to the shared error-display code. A
 * check's outcome goes in through SetSurrogateEditValidationEntry; ShowingControl works the other
 * way, from an entry to the control that shows it under the present paging. Both the position keys
 * and that lookup take a control's frame and container from the same two methods, which ask the
 * form's hooks first and fall back to defaults. Attach must run before the presenter can use these
 * answers.
 */
#include "claims/institutional/error_display/institutional_error_display.h"

#include "claims/framework/row_group.h"
#include "core/forms/control_tag.h"
#include "claims/institutional/error_display/shown_rows.h"

namespace claims::institutional::error_display {

namespace {

// The index is kept apart from the list, so it is checked against the list's size here; a caller
// gets nullptr when no line is current.
const document::LineRow* CurrentLine(const document::WorkingCopy& copy) {
  const int line = copy.currentLine;
  return line >= 0 && line < copy.lines.size() ? &copy.lines[line] : nullptr;
}

// Depends on both levels: without a current line there is no current SVD row, whatever the lists
// hold.
const document::SvdRow* CurrentSvd(const document::WorkingCopy& copy) {
  const document::LineRow* line = CurrentLine(copy);
  if (!line) return nullptr;
  const int svd = line->svd.current();
  return svd >= 0 && svd < line->svd.size() ? &line->svd[svd] : nullptr;
}

// Which COB payer frame's group a name is ("PayerCas1" -> 1), 0 for none.
int PayerOf(std::string_view group, std::string_view stem) {
  // The name must be the stem plus exactly one character, so "PayerCas12" gives 0 and is not taken
  // for payer 1.
  if (group.size() != stem.size() + 1 || group.substr(0, stem.size()) != stem) return 0;
  const int payer = group.back() - '0';
  return payer >= 1 && payer <= document::kPayerSlots ? payer : 0;
}

}  // namespace

std::string InstitutionalContainerOf(const framework::ControlSpec& control) {
  const std::string& page = control.parent;
  const int g = core::forms::GetControlTagValue(control.tag, core::forms::tsGroup);
  static const std::pair<std::string_view, std::string_view> kPanels[] = {
      {"tabPatient", "ScrollBoxPatient"},
      {"tabLineDetail", "ScrollBoxLines"},
      {"tabLineDetailExt", "grpLineDetails"},
      {"tabPayer", "ScrollBoxPayer"},
      {"tabDiagnosis", "ScrollBoxDiagnosis"},
      {"tabDiagnosis2", "ScrollBoxDiagnosis2"},
      {"tabExtPatient2", "ScrollBoxExtPatient2"},
      {"tabHomeHealth", "ScrollBoxHomeHealth"},
      {"tabPayerExtPrimary", "ScrollBoxExtPayerPrimary"},
      {"tabPayerExtSecondary", "ScrollBoxExtPayerSecondary"},
      {"tabPayerExtTertiary", "ScrollBoxExtPayerTertiary"},
  };
  // Pages holding two panels: the line paperwork beside the line providers,
  // the claim paperwork and notes inside the extended patient page.
  if (page == "tabLineDetailExt2")
    return (g >= 320 && g <= 322) || control.name.rfind("BtnLinePwk", 0) == 0 ||
                   control.name.rfind("LinePwkSurrogate", 0) == 0
               ? "grpLineDetailsPwk"
               : "grpLineDetailsSupProviders";
  // Either the tag's group number or the name's prefix is enough, so a control named ClmPwk...
  // lands in the paperwork panel even when its group is not 400.
  if (page == "tabExtPatient") {
    if (g == 400 || control.name.rfind("ClmPwk", 0) == 0) return "grpExtPatientClmPwk";
    if (g == 420 || control.name.rfind("ClmNote", 0) == 0) return "grpExtPatientClmNote";
    // The facility's group reads before the paperwork, the rest of the page after the notes.
    if (control.name.rfind("Facility", 0) == 0) return "grpExtPatientFacility";
    return "grpExtPatientMisc";
  }
  // Pages are compared whole, so "tabLineDetailExt" does not catch the longer "tabLineDetailExt2"
  // handled above.
  for (const auto& [from, to] : kPanels)
    if (page == from) return std::string(to);
  // A parent that is not a listed page is taken to be a container itself.
  return page;
}

// The callbacks hold copy by reference and rest by value: the working copy must outlive the
// returned rows, while rest may be a temporary. Paging is read at each call, so later scrolling is
// seen.
ShownRows WorkingCopyRows(const document::WorkingCopy& copy, ShownRows rest) {
  ShownRows rows;
  rows.first = [&copy, rest](std::string_view group) {
    if (group == kLines) return copy.lines.top();
    if (group == kSvd) {
      const document::LineRow* line = CurrentLine(copy);
      return line ? line->svd.top() : 0;
    }
    // CAS rows hang under two current rows; if the line or the SVD row is missing, the first row
    // counts as the top.
    if (group == kSvdCas) {
      const document::SvdRow* svd = CurrentSvd(copy);
      return svd ? svd->cas.top() : 0;
    }
    // Payer numbers start at 1 and the slots at 0, so "PayerCas2" reads payers[1].
    if (const int p = PayerOf(group, "PayerCas")) return copy.payers[static_cast<std::size_t>(p - 1)].cas.top();
    if (const int p = PayerOf(group, "PayerMoa")) return copy.payers[static_cast<std::size_t>(p - 1)].moa.top();
    return rest.first ? rest.first(group) : 0;
  };
  // Only the lines and SVD rows are answered from the copy here; the CAS and payer groups go on to
  // rest, unlike in first.
  rows.current = [&copy, rest](std::string_view group) {
    if (group == kLines) return copy.currentLine;
    if (group == kSvd) {
      const document::LineRow* line = CurrentLine(copy);
      return line ? line->svd.current() : framework::kNoCurrentRow;
    }
    // A group the form does not answer for shows its first slot.
    return rest.current ? rest.current(group) : 0;
  };
  return rows;
}

InstitutionalErrorDisplay::InstitutionalErrorDisplay(const framework::ControlTable& table,
                                                     edits::TEditValidationList& list,
                                                     framework::ErrorPresenter& presenter)
    : table_(table),
      list_(list),
      presenter_(presenter),
      positions_(framework::InstitutionalScreenPositions(), table) {
  // These callbacks hold this, which is why the class cannot be copied. They read hooks when
  // called, so the form may fill the hooks after construction.
  positions_.FrameOf = [this](const framework::ControlSpec& c) { return FrameOf(c); };
  // The frame number is ignored because the COB frames are switched on and off together.
  positions_.FrameInUse = [this](int) { return CobActive(); };
  positions_.ContainerOf = [this](const framework::ControlSpec& c) { return ContainerOf(c); };
}

std::string InstitutionalErrorDisplay::ContainerOf(const framework::ControlSpec& spec) const {
  return hooks.containerOf ? hooks.containerOf(spec) : InstitutionalContainerOf(spec);
}

int InstitutionalErrorDisplay::FrameOf(const framework::ControlSpec& spec) const {
  return hooks.frameOf ? hooks.frameOf(spec) : framework::kFormFrame;
}

std::int64_t InstitutionalErrorDisplay::GetScreenPositionKey(std::string_view control, int row, int subRow) const {
  return positions_.Key(control, row, subRow);
}

void InstitutionalErrorDisplay::SetSurrogateEditValidationEntry(ErrorTarget target, const ErrorOutcome& outcome) {
  // mapSurrogate is handed over as it is at this moment; entries made before the table is set are
  // not mapped again here.
  claims::error_display::AddErrorEntry(list_, presenter_, mapSurrogate, std::move(target), outcome);
}

std::string InstitutionalErrorDisplay::ShowingControl(const edits::TEditValidationRecord& entry,
                                                      std::string_view control) const {
  claims::error_display::ShownContext c;
  c.table = &table_;
  c.rows = hooks.rows;
  c.frameOf = [this](const framework::ControlSpec& s) { return FrameOf(s); };
  // Wider than the test for frames in use: a COB frame still counts as seen after its panels were
  // turned off, as long as cobSeen says so.
  c.frameSeen = [this](int) { return CobActive() || (hooks.cobSeen && hooks.cobSeen()); };
  c.containerOf = [this](const framework::ControlSpec& s) { return ContainerOf(s); };
  return claims::error_display::ShowingControl(InstitutionalShownRules(), c, entry, control);
}

void InstitutionalErrorDisplay::Attach() {
  // Cleared first, so that a second Attach does not list the names twice.
  presenter_.SaveWith.ProtectedNames.clear();
  for (const char* name : {"LOB", "PCN", "TOB"}) {
    const framework::ControlSpec* c = table_.find(name);
    if (!c) continue;
    // The linked field is preferred, and the control's own field name serves when there is none.
    presenter_.SaveWith.ProtectedNames.push_back(!c->linkedField.empty() ? c->linkedField : c->fieldName);
  }
  presenter_.StopWhenIdle = true;
  // The presenter keeps this pointer from here on, so the display has to live as long as the
  // presenter may call it.
  presenter_.ShowingControl = [this](const edits::TEditValidationRecord& entry, std::string_view control) {
    return ShowingControl(entry, control);
  };
  presenter_.InUse = [this](const framework::ControlSpec& c) {
    // Controls on the form itself are in use even with the COB panels off; the others need them
    // on.
    return FrameOf(c) == framework::kFormFrame || CobActive();
  };
}

}  // namespace claims::institutional::error_display
