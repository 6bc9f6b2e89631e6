/*
 * Runs the header fields' own rules around the form's common handling. Change handlers note what
 * the user altered and end in commonChange; exit handlers apply their rule and, in nearly all
 * cases, pass through fieldExit. Values written by the program go in under a LoadScope, so
 * userChange does not take them for typing. Enter, change and exit share state: the PCN memory,
 * patient selection and CBSA code live in the context, while the patient-change flag, remembered
 * trigger and line limits live in the handler object. Since fieldExit may move or hold the focus,
 * focus tests come after it.
 */
#include "claims/institutional/header/header_field_handlers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "claims/framework/error_presenter.h"
#include "claims/header/header_rules.h"
#include "claims/institutional/header/payer_panel.h"
#include "claims/institutional/document/row_tests.h"
#include "common/lob_lists.h"
#include "core/forms/control_tag.h"
#include "platform/interaction/interaction.h"
#include "reference/parties/lookups/party_lookups.h"

namespace claims::institutional::header {

namespace {

constexpr int kHomeHealthGroup = 31;
// Tag group of the first visible service line row; the rows below count up from it, so group 202
// is the third row.
constexpr int kFirstLineGroup = 200;
constexpr int kOccurrenceRows = 16;
constexpr std::string_view kHomeHealthTab = "tabHomeHealth";

std::string Numbered(std::string_view stem, int n) { return std::string(stem) + std::to_string(n); }

int DecimalsOf(const HeaderAccess& a, std::string_view control) {
  const framework::ControlSpec* s = a.spec(control);
  return s ? s->decimals : 0;
}

}  // namespace

int PatientCbsaCode(std::string_view text) {
  const std::string t = Trimmed(text);
  int value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole text must be a number: 35614 is accepted, while 35614A, a blank or a value too large
  // for int gives 0, which callers treat as no code.
  if (ec != std::errc() || end != t.data() + t.size()) return 0;
  return value;
}

int LobLineLimit(std::string_view lob) {
  const std::string code = Trimmed(lob);
  common::TSystemLOBInfoList list;
  common::LoadInstitutionalLobInfoList(list);
  // A blank or unknown LOB keeps the default. The first entry with a matching code wins, and the
  // result is clamped whichever way it was found.
  int limit = common::kDefaultMaxClaimLines;
  for (const common::TSystemLOBInfo& info : list)
    if (info.Code == code) {
      limit = info.MaxClaimLines;
      break;
    }
  return std::clamp(limit, document::kMinLineLimit, kMaxLineLimit);
}

// PCN.

void HeaderFieldHandlers::PCNEnter(std::string_view) { a_.context.patientSelection.Found = false; }

void HeaderFieldHandlers::PCNChange(std::string_view sender) {
  form::InstitutionalFormContext::PcnMemory& pcn = a_.context.pcn;
  // Typing the last retrieved PCN again clears the flag, so the exit does not fetch the same
  // patient twice.
  if (a_.userChange()) pcn.changed = a_.trimmed(sender) != pcn.lastRetrieved;
  a_.commonChange(sender);
}

void HeaderFieldHandlers::PCNExit(std::string_view sender) {
  reference::parties::TPatientSelection& patient = a_.context.patientSelection;
  const std::string pcn = a_.trimmed(sender);
  form::InstitutionalFormContext::PcnMemory& memory = a_.context.pcn;
  // The retrieval comes last in the condition, so it runs only for a changed, non-blank PCN when
  // no patient has been found since the field was entered.
  if (!patient.Found && memory.changed && !pcn.empty() && reference::parties::RetrievePatient(true, pcn, patient)) {
    if (a_.seams.fillClaimFromPatient) a_.seams.fillClaimFromPatient(patient);
    a_.context.patientCbsa = PatientCbsaCode(patient.CbsaCode);
    // Remembers the PCN of the patient found, which need not be the text typed, and clears the
    // changed flag after the fill has run.
    memory = {Trimmed(patient.PCN), false};
  }
  a_.fieldExit(sender);
  // Goes on to LOB only if the focus really left the field and LOB is still blank. A user heading
  // for Save, Close or another command button is not diverted.
  if (a_.focusLeft(sender) && a_.settings().GetUB92ClaimLobFromPatientPrimary && a_.trimmed("LOB").empty() &&
      !a_.focusToFormButton())
    a_.view().setFocus("LOB");
}

// Type of bill: value code 61 from the patient's CBSA code.

void HeaderFieldHandlers::TOBExit(std::string_view sender) {
  const int cbsa = a_.context.patientCbsa;
  // A value code already present is never overwritten, and a CBSA code of 0 means there is none to
  // enter.
  if (cbsa != 0 && a_.trimmed("ValueCode1").empty()) {
    const core::Settings& s = a_.settings();
    const std::string lob = a_.trimmed("LOB");
    // Only the first two characters count: 131 is looked up as 13, and in the second list as the
    // pair MCA|13 when the LOB is MCA.
    const std::string tob = a_.trimmed(sender).substr(0, 2);
    bool qualifies = (lob == "MCA" || lob == "MEA") && InBarList(s.CbsaCodeTobList, tob);
    if (!qualifies) qualifies = InBarList(s.CbsaCodeLobTobList, lob + "|" + tob);
    if (qualifies) {
      framework::LoadScope loading(a_.context.load());
      a_.put("ValueCode1", "61");
      // The code is stored as an amount with the control's own decimals; with two, 35614 becomes
      // 35614.00.
      a_.put("ValueAmt1", FormatNumber(cbsa, DecimalsOf(a_, "ValueAmt1")));
    }
  }
  a_.fieldExit(sender);
}

// LOB and its line limit.

void HeaderFieldHandlers::LOBExit(std::string_view sender) {
  const std::string lob = a_.trimmed(sender);
  const std::string family = claims::header::BluesTruncated(lob, "BC", a_.settings().InhibitBluesTruncation);
  // Written back only when the truncation changed something, so an unchanged LOB causes no extra
  // store.
  if (family != lob) {
    framework::LoadScope loading(a_.context.load());
    a_.put(sender, family);
  }
  // Reads the control again, because the text may just have been replaced by its truncated form.
  ApplyLobLineLimit(a_.text(sender));
  a_.fieldExit(sender);
}

bool HeaderFieldHandlers::beyondLimit(int line) const { return beyondLimit_.marked(line); }

void HeaderFieldHandlers::ApplyLobLineLimit(std::string_view lob) {
  document::LineList& lines = a_.document().copy.lines;
  const int limit = LobLineLimit(lob);
  lineLimit_ = limit;
  lineCountInUse_ = limit;
  // Scrolls back to the top when the visible window would reach past the new limit. With eight
  // rows, a limit of 10 and a first line of 4, the window ends at 12 and the list returns to 0.
  if (limit < lines.top() + document::kLinesShown) lines.show(a_.view(), a_.context.load(), 0);

  // A line counts as used when it has a record or holds data. The second argument tells Apply
  // whether an LOB is given at all.
  const claims::header::OverLimitLines::Result marked =
      beyondLimit_.Apply(limit, !Trimmed(lob).empty(), lines.size(),
                         [&lines](int i) { return lines[i].recNo != 0 || document::LineHasData(lines[i]); });
  // The list takes the reachable count that Apply returns, not the bare LOB limit.
  lineCountInUse_ = marked.reachable;
  lines.setLimit(lineCountInUse_);
  // Warns only about newly marked lines, so leaving LOB again does not repeat the message. There
  // is no warning when the limit is enforced by the setting or the form runs silently.
  if (marked.newlyMarked && !a_.settings().EnforceUB92MaxClaimLineLimit && !a_.context.silent)
    platform::currentInteraction().message(claims::header::OverLimitWarning(limit), platform::MessageKind::warning);
}

// Revenue code rows.

void HeaderFieldHandlers::Revcd1Enter(std::string_view sender) {
  if (a_.seams.clearRevenueCodeFound) a_.seams.clearRevenueCodeFound();
  if (a_.seams.lineControlEnter) a_.seams.lineControlEnter(sender);
}

void HeaderFieldHandlers::Revcd1Change(std::string_view sender) {
  document::WorkingCopy& copy = a_.document().copy;
  const int line = copy.lines.top() + a_.group(sender) - kFirstLineGroup;
  if (a_.userChange() && line >= 0) {
    // CoverLines is called for the line before the reference is taken, because the user may type
    // in a row the working copy does not reach yet.
    copy.CoverLines(line + 1);
    document::LineRow& row = copy.lines[line];
    // True while the text differs from the remembered code, so typing the old code back resets it.
    row.revcdHandled = a_.trimmed(sender) != row.rememberedRevcd;
  }
  a_.commonChange(sender);
}

// The patient's changes to the insured of the payers where the patient is the insured.

void HeaderFieldHandlers::PatientInfoChange(std::string_view sender) {
  if (a_.userChange()) patientInfoChanged_ = true;
  a_.commonChange(sender);
}

void HeaderFieldHandlers::PatientInfoExit(std::string_view sender) {
  if (patientInfoChanged_) {
    framework::LoadScope loading(a_.context.load());
    claims::header::InsuredCopyPorts ports = InsuredCopyPorts(a_, false);
    // Takes the patient's values from the controls, since the field being left is not stored until
    // fieldExit below.
    ports.patientValue = [this](const claims::header::PatientInsuredRow& row) { return a_.text(row.patient); };
    claims::header::FollowPatientControl(kPatientToInsured, sender, ports, document::kPayerSlots);
    // Cleared after the copy, so passing through the fields without typing does not overwrite the
    // insured again.
    patientInfoChanged_ = false;
  }
  a_.fieldExit(sender);
}

void HeaderFieldHandlers::ExtPayerOnExit(std::string_view sender) {
  const int slot = a_.payerSlotOf(sender);
  // Slots count from 0 and control names from 1, so slot 1 matches ExtInsAddr12. The word SAME
  // there is replaced by the patient's address, and only the address part is copied.
  if (sender == Numbered("ExtInsAddr1", slot + 1) && a_.trimmed(sender) == "SAME") {
    framework::LoadScope loading(a_.context.load());
    claims::header::InsuredCopyPorts ports = InsuredCopyPorts(a_, true);
    ports.patientValue = [this](const claims::header::PatientInsuredRow& row) { return a_.text(row.patient); };
    claims::header::CopyPatientToInsured(kPatientToInsured, slot + 1, {.address = true}, ports);
  }
  // Asked after the copy. Without any value in the payer's main group the text goes only into a
  // row that already exists, and the common field exit is not run.
  if (a_.payerPresent(slot)) {
    a_.fieldExit(sender);
  } else {
    a_.store(sender, false);
  }
}

// Totals.

void HeaderFieldHandlers::RecalculateClaimTotals(bool includeCharges) {
  const document::LineList& lines = a_.document().copy.lines;
  double units = 0, charges = 0, nonCovered = 0;
  for (const document::LineRow& line : lines.rows()) {
    // Rows with neither a record nor data are placeholders and add nothing to the sums.
    if (line.recNo == 0 && !document::LineHasData(line)) continue;
    units += line.units;
    charges += line.totchgs;
    nonCovered += line.ncovchgs;
  }
  framework::LoadScope loading(a_.context.load());
  auto update = [&](std::string_view control, double sum) {
    const int decimals = DecimalsOf(a_, control);
    const std::string shown = FormatNumber(sum, decimals);
    // Both sides are formatted with the same decimals before comparing, so 1,250.00 on screen and
    // a sum of 1250 count as equal and nothing is stored.
    if (FormatNumber(NumberOf(a_.text(control)), decimals) != shown) a_.put(control, shown);
  };
  update("TotalUnitsDays", units);
  if (includeCharges) {
    update("TotalTotChgs", charges);
    update("TotalNonCovChgs", nonCovered);
  }
}

void HeaderFieldHandlers::BtnRecalculateClick(std::string_view) {
  framework::BusyScope busy(a_.context.guards.busy);
  // A click that arrives while the form is busy is dropped.
  if (!busy) return;
  RecalculateClaimTotals(true);
}

void HeaderFieldHandlers::CobIndExit(std::string_view sender) {
  a_.fieldExit(sender);
  // If the field exit held the focus, the entry is not accepted yet and the COB state stays as it
  // was.
  if (!a_.focusLeft(sender)) return;
  // Everything except Y, a blank included, switches COB off.
  const bool active = a_.trimmed(sender) == "Y";
  if (a_.seams.setClaimCobActive) {
    a_.seams.setClaimCobActive(active);
    return;
  }
  a_.document().SetClaimCobActive(active);
  if (a_.context.hooks.setCobFramesActive) a_.context.hooks.setCobFramesActive(active);
}

// Home health.

void HeaderFieldHandlers::AnsiHHTrigEnter(std::string_view sender) { rememberedTrigger_ = a_.trimmed(sender); }

void HeaderFieldHandlers::ApplyHomeHealthTrigger() {
  framework::FormView& view = a_.view();
  const std::string trigger = a_.trimmed("AnsiHHTrig");
  const bool shown = view.visible("AnsiHHTrig") && trigger == "Y";
  // The tab's visibility is put right even when the trigger is unchanged; the filling and clearing
  // below happen only after a change from the text remembered on enter.
  if (view.visible(kHomeHealthTab) != shown) view.setVisible(kHomeHealthTab, shown);
  if (trigger == rememberedTrigger_) return;
  if (shown) {
    // A start-of-care date already entered is kept, and a silent run fills nothing in.
    if (!a_.isEmpty("hhStartOfCare") || a_.context.silent) return;
    // The first occurrence row with code 27 supplies the date, and later ones are ignored. If that
    // row's date is blank, the search still ends there.
    for (int row = 1; row <= kOccurrenceRows; ++row) {
      if (a_.trimmed(Numbered("OccCode", row)) != "27") continue;
      framework::LoadScope loading(a_.context.load());
      a_.put("hhStartOfCare", a_.text(Numbered("OccDate", row)));
      break;
    }
  } else {
    // Reached for any changed trigger that does not show the tab, so data and errors of hidden
    // fields do not stay on the claim.
    ClearHomeHealthFields();
    if (a_.seams.clearHomeHealthErrors) a_.seams.clearHomeHealthErrors();
  }
}

void HeaderFieldHandlers::ClearHomeHealthFields() {
  framework::LoadScope loading(a_.context.load());
  for (const std::string& control : a_.groupControls(kHomeHealthGroup)) {
    // Blank controls are skipped, which avoids a store for each field that has nothing to clear.
    if (a_.text(control).empty()) continue;
    a_.put(control, "");
  }
}

void HeaderFieldHandlers::AnsiHHTrigExit(std::string_view sender) {
  // Runs before the field exit, so the home-health fields are already filled or cleared when the
  // common handling starts.
  ApplyHomeHealthTrigger();
  a_.fieldExit(sender);
  const std::string trigger = a_.trimmed(sender);
  // The jump to the tab is made only when this visit changed the trigger to Y. rememberedTrigger_
  // is not updated on exit, so this test and the one in ApplyHomeHealthTrigger compare with the
  // same old text.
  if (!a_.focusLeft(sender) || trigger != "Y" || trigger == rememberedTrigger_) return;
  // Marks the page change as the program's own until the focus has arrived on the new page.
  framework::PageSwitchScope switching(a_.context.guards.switchingPage);
  a_.view().setVisible(kHomeHealthTab, true);
  a_.view().showPage(kHomeHealthTab);
  a_.view().setFocus("hhPrognosis");
}

void HeaderFieldHandlers::OccDateExit(std::string_view sender) {
  // The number after the stem pairs the date with its code: OccDate3 is checked against OccCode3.
  // The sender's name must be at least as long as the stem, or substr throws.
  const std::string digits(sender.substr(std::string_view("OccDate").size()));
  if (a_.view().visible(kHomeHealthTab) && !a_.isEmpty(sender) && a_.isEmpty("hhStartOfCare") &&
      a_.trimmed("OccCode" + digits) == "27") {
    framework::LoadScope loading(a_.context.load());
    a_.put("hhStartOfCare", a_.text(sender));
  }
  a_.fieldExit(sender);
}

// Service-from date: past an empty through date when the user asks for it.

void HeaderFieldHandlers::ServiceFromDateExit(std::string_view sender) {
  // The line grid's own exit runs first; a form that attaches it to the
  // grid itself leaves the seam empty.
  if (a_.seams.lineItemExit) a_.seams.lineItemExit(sender);
  if (!a_.focusLeft(sender) || !a_.settings().SkipUB92ServiceThruDate) return;
  // The form's seam is asked first and the presenter only without it. While an error flashes, the
  // focus is left alone.
  if (a_.seams.errorFlashing ? a_.seams.errorFlashing()
                             : a_.context.errors && a_.context.errors->ErrorFlashRunning())
    return;
  const int row = a_.group(sender) - kFirstLineGroup + 1;
  const std::string through = Numbered("ServDateThru", row);
  // Skips ahead only when the focus has just landed on the same row's blank through date. From
  // group 202 that is ServDateThru3, and the focus goes on to Units3; a move to any other control
  // is left as it is.
  if (a_.view().activeControl() != through || !a_.isEmpty(through)) return;
  framework::PageSwitchScope switching(a_.context.guards.switchingPage);
  a_.view().setFocus(Numbered("Units", row));
}

}  // namespace claims::institutional::header
