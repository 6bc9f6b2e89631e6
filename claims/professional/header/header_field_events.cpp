/*
 * Reacts to entering, changing and leaving the payer, patient, LOB, line and indicator controls of
 * the professional claim form. Change handlers compare typed text with the remembered value and
 * set a mark, which exit handlers read to decide on a patient lookup, a new line limit or a jump
 * to a related page. Clearing a payer deletes its rows through the document's write gate before it
 * blanks the controls. A jump leaves a return point, used up when the target field is left and
 * dropped by a change of page.
 */
#include "claims/professional/header/header_field_events.h"

#include <algorithm>
#include <utility>

#include "claims/document/child_row_writing.h"
#include "claims/framework/form_guards.h"
#include "claims/header/header_rules.h"
#include "claims/professional/form/form_controls.h"
#include "claims/professional/form/row_paging.h"
#include "claims/professional/lines/entry_ports.h"
#include "common/lob_lists.h"
#include "common/text_util.h"
#include "reference/parties/lookups/party_lookups.h"

namespace claims::professional::header {

namespace {

constexpr int kMinLines = 6;
constexpr int kMaxLines = 2500;
constexpr std::string_view kExtPatientPage = "tabExtPatient";
constexpr const char* kPayerWords[] = {"Primary", "Secondary", "Tertiary"};
// The position in this array gives the payer number, so the order must match kPayerWords.
constexpr const char* kClearButtons[] = {"BtnClearPrimaryPayer", "BtnClearSecondaryPayer", "BtnClearTertiaryPayer"};

// A text shorter than the prefix compares as unequal, since substr cuts the count to what is
// there.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

void DeleteRows(dbaccess::TCBTable& table, std::int32_t& recNo) {
  // A row that cannot be reached is skipped.
  if (recNo > 0) claims::document::DeleteChildRow(table, recNo);
  // Zeroed even when no row was deleted, so a second call finds nothing to do.
  recNo = 0;
}

}  // namespace

// Change marks.

void HeaderFieldEvents::PayerIDEnter(std::string_view) { a_.payerPick().Found = false; }

void HeaderFieldEvents::PayerIDChange(std::string_view sender) {
  if (a_.userChange()) {
    const int payer = a_.payerOf(sender);
    // Typing the remembered ID back in takes the mark away again.
    a_.payerIdChanged(payer) =
        a_.trimmed(sender) != common::Trim(a_.document().copy.payers[static_cast<std::size_t>(payer - 1)].lastPayerId);
  }
  a_.commonChange(sender);
}

void HeaderFieldEvents::PayerNameEnter(std::string_view sender) { UpdatePayerNameReadOnly(a_.payerOf(sender)); }

// PCNExit skips its own lookup while Found is set, so a pick left from an earlier visit must not
// count for this one.
void HeaderFieldEvents::PCNEnter(std::string_view) { a_.patientPick().Found = false; }

void HeaderFieldEvents::PCNChange(std::string_view sender) {
  form::RememberedValues& r = a_.context.remembered;
  if (a_.userChange()) r.pcnChanged = a_.trimmed(sender) != common::Trim(r.pcn);
  a_.commonChange(sender);
}

void HeaderFieldEvents::LOBChange(std::string_view sender) {
  form::RememberedValues& r = a_.context.remembered;
  if (a_.userChange()) r.lobChanged = a_.trimmed(sender) != common::Trim(r.lob);
  a_.commonChange(sender);
}

int HeaderFieldEvents::LineOf(std::string_view control) const {
  const form::RowPaging* paging = a_.context.paging;
  if (control == "Mod3" || control == "Mod4") return paging ? paging->currentLine() : -1;
  const int row = a_.group(control) - form::kLineRowCode;
  if (row < 0 || row >= form::kLineRowsShown) return -1;
  return (paging ? paging->lineTop() : 0) + row;
}

void HeaderFieldEvents::ProcCodeChange(std::string_view sender) {
  const int line = LineOf(sender);
  if (a_.userChange() && line >= 0) {
    a_.document().copy.CoverLines(line + 1);
    document::LineRecord& l = a_.document().copy.lines[static_cast<std::size_t>(line)];
    l.hcpcsChanged = a_.trimmed(sender) != common::Trim(l.lastHcpcs);
  }
  a_.commonChange(sender);
}

void HeaderFieldEvents::ModChange(std::string_view sender) {
  const int line = LineOf(sender);
  if (a_.userChange() && line >= 0) {
    // Each modifier is compared with its two characters of the remembered ones.
    std::size_t at = 0;
    // With "2659RT" remembered, Mod2 is compared with "59", Mod3 with "RT" and Mod4 with an empty
    // text. Any other sender uses offset 0.
    if (StartsWith(sender, "Mod2")) at = 2;
    else if (sender == "Mod3") at = 4;
    else if (sender == "Mod4") at = 6;
    a_.document().copy.CoverLines(line + 1);
    document::LineRecord& l = a_.document().copy.lines[static_cast<std::size_t>(line)];
    // The length test matters because substr throws when the offset lies past the end.
    const std::string last = at < l.lastModifiers.size() ? l.lastModifiers.substr(at, 2) : std::string();
    l.modifiersChanged = a_.trimmed(sender) != common::Trim(last);
  }
  a_.commonChange(sender);
}

// The patient by PCN.

void HeaderFieldEvents::PCNExit(std::string_view sender) {
  form::RememberedValues& r = a_.context.remembered;
  TPatientSelection& patient = a_.patientPick();
  const std::string pcn = a_.trimmed(sender);
  // Looks the patient up only if none was picked since entry and the typed PCN differs from the
  // remembered one.
  if (!patient.Found && r.pcnChanged && !pcn.empty()) {
    TPatientSelection found;
    const bool hit = a_.seams.retrievePatient ? a_.seams.retrievePatient(pcn, found)
                                              : reference::parties::RetrievePatient(false, pcn, found);
    if (hit) {
      // The shared pick is set before the fill, which takes no arguments. A miss leaves both the
      // pick and the change mark as they were, so the next exit can try again.
      patient = found;
      if (a_.seams.fillClaimFromPatient) a_.seams.fillClaimFromPatient();
      r.pcnChanged = false;
      r.pcn = patient.PCN;
    }
  }
  a_.fieldExit(sender);
  // The focus is redirected only after the user has really left the field, and not when a form
  // button was the goal.
  if (a_.focusLeft(sender) && a_.settings().Get1500ClaimLobFromPatientPrimary && a_.trimmed("LOB").empty() &&
      !a_.focusToFormButton())
    a_.view().setFocus("LOB");
}

// The LOB.

void HeaderFieldEvents::LOBExit(std::string_view sender) {
  form::RememberedValues& r = a_.context.remembered;
  // Copied because the mark is needed again after the field exit, and is reset only at the end.
  const bool changed = r.lobChanged;
  if (changed) {
    const std::string lob = a_.trimmed(sender);
    const std::string family = claims::header::BluesTruncated(lob, "BS", a_.settings().InhibitBluesTruncation);
    if (family != lob) {
      // Under the load scope userChange is false, so LOBChange does not take the shortened value
      // for typing.
      framework::LoadScope loading(a_.context.load());
      a_.view().setValue(sender, family);
    }
    // Read from the control again, as the text may just have been shortened.
    ApplyLobLineLimit(a_.text(sender));
    if (a_.seams.lookUpBillingProviderAgain) a_.seams.lookUpBillingProviderAgain();
  }
  a_.fieldExit(sender);
  if (changed && a_.trimmed("BillProviderID").empty() && a_.seams.autoFillBillingProvider &&
      a_.seams.autoFillBillingProvider())
    a_.view().setFocus("PCN");
  // Attachment triggers run at every exit with a current line, whether or not the LOB changed.
  const int line = a_.context.paging ? a_.context.paging->currentLine() : -1;
  if (line >= 0) {
    form::ProfessionalFormHooks& hooks = a_.context.hooks;
    if (hooks.evaluateAttachmentTriggers) hooks.evaluateAttachmentTriggers(line);
    framework::LoadScope loading(a_.context.load());
    if (hooks.showLineAttachments) hooks.showLineAttachments(line, false);
  }
  // Mark and remembered value are renewed together, so the next change is measured against the
  // text now in the field.
  r.lobChanged = false;
  r.lob = a_.trimmed(sender);
}

void HeaderFieldEvents::ApplyLobLineLimit(std::string_view lob) {
  form::ProfessionalFormContext& c = a_.context;
  const std::string code = common::Trim(lob);
  common::TSystemLOBInfoList lobs;
  common::LoadProfessionalLobInfoList(lobs, false);
  // A code not in the list keeps the form's default; if a code were listed twice, the later entry
  // would win.
  int limit = c.limits.defaultMaxLines;
  for (const common::TSystemLOBInfo& l : lobs)
    if (l.Code == code) limit = l.MaxClaimLines;
  // A limit of 4 becomes 6 and one of 3000 becomes 2500.
  limit = std::clamp(limit, kMinLines, kMaxLines);
  lineLimit_ = limit;
  c.limits.maxLines = limit;
  form::RowPaging* paging = c.paging;
  // Goes back to the first page when the page shown would run past the new limit.
  if (paging && limit < paging->lineTop() + form::kLineRowsShown) paging->ShowLinePage(0);
  const std::vector<document::LineRecord>& lines = a_.document().copy.lines;
  // A line counts as used if it has a stored row or holds data, so lines typed but not yet stored
  // are included.
  const claims::header::OverLimitLines::Result r =
      overLimit_.Apply(limit, !code.empty(), static_cast<int>(lines.size()), [&lines](int i) {
        const document::LineRecord& l = lines[static_cast<std::size_t>(i)];
        return l.recNo != 0 || form::RowPaging::LineHasData(l);
      });
  // Replaces the plain limit set above with the reachable count from the over-limit check;
  // ApplyLimits must come after it. lineLimit_ keeps the plain limit.
  c.limits.maxLines = r.reachable;
  if (paging) paging->ApplyLimits();
  const bool processing = c.silent || (a_.seams.processing && a_.seams.processing());
  // Warns only when lines were newly marked, and stays quiet in silent or processing runs or when
  // the limit is enforced by setting.
  if (r.newlyMarked && !a_.settings().Enforce1500MaxClaimLineLimit && !processing && a_.seams.warn)
    a_.seams.warn(claims::header::OverLimitWarning(limit));
}

// Clearing a payer.

void HeaderFieldEvents::BtnClearPayerClick(std::string_view sender) {
  int payer = 0;
  for (int p = 1; p <= 3; ++p)
    if (sender == kClearButtons[p - 1]) payer = p;
  if (payer == 0) return;
  // Held while the question is open, so a second click in that time ends at the test below.
  framework::BusyScope busy(a_.context.guards.busy);
  if (!busy) return;
  const std::string question =
      std::string("Ready to clear all ") + kPayerWords[payer - 1] + " Payer fields?";
  // With no confirm seam the answer counts as no, and nothing is deleted.
  if (!a_.seams.confirm || !a_.seams.confirm(question)) return;
  ClearPayer(payer);
}

// Deletes the payer's rows inside one gated write, then blanks its controls and remembered values.
// Returns false if the gate reports no write, leaving controls and remembered values alone.
bool HeaderFieldEvents::ClearPayer(int payer) {
  form::ProfessionalFormContext& c = a_.context;
  document::ProfessionalDocument& doc = a_.document();
  document::PayerRecord& record = doc.copy.payers[static_cast<std::size_t>(payer - 1)];
  const bool written = doc.gate.Write(framework::ClaimWrite::ClaimData, [&] {
    if (c.cobActive) {
      for (document::CasRow& row : record.cas) DeleteRows(doc.tables.cob, row.recNo);
      for (document::MoaRow& row : record.moa) DeleteRows(doc.tables.cob, row.recNo);
      doc.InvalidateRowMemories();
      if (c.paging) {
        c.paging->ResetPayerCobRows(payer);
        // Payer 3 has its COB rows deleted and reset too, but only payers 1 and 2 have CAS and MOA
        // pages to redraw.
        if (payer <= 2) {
          c.paging->ShowPayerCasPage(payer, 0);
          c.paging->ShowPayerMoaPage(payer, 0);
        }
      }
    }
    // The reference-ID group deletes its stored rows and empties its slots,
    // or the next page of them would show the values again.
    if (c.hooks.removePayerRefIds) {
      c.hooks.removePayerRefIds(payer);
    } else {
      for (document::RefIdRow& row : record.refIds) DeleteRows(doc.tables.refIds, row.recNo);
    }
    DeleteRows(doc.tables.payers, record.recNo);
    // The payer writer forgets its remembered payer and reference-ID rows.
    doc.InvalidateRowMemories();
    return true;
  });
  if (!written) return false;
  {
    // Blanking under the load scope keeps the change handlers from setting marks.
    framework::LoadScope loading(c.load());
    auto clear = [&](int group) {
      for (const std::string& control : a_.groupControls(group)) a_.view().setValue(control, "");
    };
    // For payer 2 this clears groups 28, 22 and 25, then 513 to 515.
    if (c.cobActive && payer <= 2) clear(26 + payer);
    clear(20 + payer);
    clear(23 + payer);
    for (int g = 510 + 3 * (payer - 1); g < 513 + 3 * (payer - 1); ++g) clear(g);
  }
  a_.payerIdChanged(payer) = false;
  // With the remembered ID empty, any ID typed next counts as changed.
  record.lastPayerId.clear();
  record.lastPayerLob.clear();
  a_.view().setVisible(Numbered("Payer", payer) + "OnImage", false);
  return true;
}

// Read-only and enabled states.

void HeaderFieldEvents::UpdatePayerNameReadOnly(int payer) {
  if (a_.context.readOnly) return;
  const std::string id = a_.trimmed(Numbered("PayerID", payer));
  // The name is locked only when all four tests hold. An ID such as 9999912, one on the settings
  // list, or a payer without a LOB leaves it editable.
  const bool fromPayerFile = !id.empty() && !StartsWith(id, "99999") &&
                             !claims::header::PayerIdListed(a_.settings().Allow1500NameChangePayerIDs, id) &&
                             !a_.trimmed(Numbered("PayerLOB", payer)).empty();
  a_.view().setReadOnly(Numbered("PayerName", payer), fromPayerFile);
}

void HeaderFieldEvents::UpdateProviderPinFields() {
  const bool billing = !a_.trimmed("BillProviderID").empty();
  const bool noSeq = lines::ReadNumber(a_.text("BillProviderRecSeq")) == 0;
  // With a billing provider and sequence 0 both fields are open. With sequence 3 the group field
  // is closed, and the pin field opens only if a group number is present.
  const bool pin = billing && (noSeq || !a_.trimmed("PhysGrpNo").empty());
  const bool group = billing && noSeq;
  framework::FormView& v = a_.view();
  // A disabled edit is no tab stop.
  for (const auto& [control, on] : {std::pair{"PhysPinNo", pin}, std::pair{"PhysGrpNo", group}}) {
    v.setEnabled(control, on);
    v.setColour(control, on ? framework::kClWindow : framework::kClBtnFace);
  }
}

// Automatic jumps.

void HeaderFieldEvents::IndicatorEnter(std::string_view sender) {
  // Reset on entry, so that a jump follows only a change made during this visit.
  if (sender == "PatDeathInd") deathChanged_ = false;
  if (sender == "PatLegalInd") legalChanged_ = false;
  if (sender == "FacilityInfoInd") facilityChanged_ = false;
}

void HeaderFieldEvents::IndicatorChange(std::string_view sender) {
  if (a_.userChange()) {
    if (sender == "PatDeathInd") deathChanged_ = true;
    if (sender == "PatLegalInd") legalChanged_ = true;
    if (sender == "FacilityInfoInd") facilityChanged_ = true;
  }
  a_.commonChange(sender);
}

void HeaderFieldEvents::Jump(ReturnPoint from, std::string_view page, std::string_view target) {
  {
    framework::PageSwitchScope switching(a_.context.guards.switchingPage);
    a_.view().showPage(page);
  }
  // Set once the page has changed: a change of page drops a pending one.
  return_ = std::move(from);
  // The guard is raised again for the focus move, because the first scope has ended and
  // PageControl1Change itself sets the flag to false.
  framework::PageSwitchScope switching(a_.context.guards.switchingPage);
  a_.view().setFocus(target);
}

void HeaderFieldEvents::PatDeathIndExit(std::string_view sender) {
  // The field exit runs first, so the tests below see the value, focus and error state it leaves
  // behind.
  a_.fieldExit(sender);
  const std::string v = a_.trimmed(sender);
  if (a_.settings().Claim1500AutoJumpRelatedFields && a_.focusLeft(sender) && (v == "Y" || v == "D") &&
      deathChanged_ && !a_.errorFlashRunning())
    Jump({std::string(form::kPatientPage), "", "PatSig"}, kExtPatientPage, "PatDOD");
}

void HeaderFieldEvents::PatLegalIndExit(std::string_view sender) {
  a_.fieldExit(sender);
  if (a_.settings().Claim1500AutoJumpRelatedFields && a_.focusLeft(sender) && a_.trimmed(sender) == "Y" &&
      legalChanged_)
    Jump({std::string(form::kPatientPage), "", "PatAddr1"}, kExtPatientPage, "LegalLastName");
}

void HeaderFieldEvents::FacilityInfoIndExit(std::string_view sender) {
  a_.fieldExit(sender);
  if (a_.settings().Claim1500AutoJumpRelatedFields && a_.focusLeft(sender) && a_.trimmed(sender) == "Y" &&
      facilityChanged_ && !a_.errorFlashRunning()) {
    // Cleared before jumping, so one change leads to one jump at most.
    facilityChanged_ = false;
    Jump({std::string(form::kPatientPage), "", "DentalInd"}, kExtPatientPage, "FacilityName");
  }
}

void HeaderFieldEvents::JumpTargetExit(std::string_view sender) {
  a_.fieldExit(sender);
  // If the focus stayed in the field, the return point remains pending for a later exit.
  if (a_.focusLeft(sender)) ReturnFromAutoJump();
}

void HeaderFieldEvents::PageControl1Changing() {
  // Stays set until PageControl1Change clears it, so the two handlers work as a pair.
  a_.context.guards.switchingPage = true;
  form::ProfessionalFormHooks& hooks = a_.context.hooks;
  if (a_.view().currentPage("PageControl1") == form::kLinesPage && hooks.linePagesChanging) hooks.linePagesChanging();
}

void HeaderFieldEvents::PageControl1Change() {
  // A page change outside a jump cancels the way back; Jump therefore sets its point only
  // afterwards.
  return_ = {};
  framework::FormView& v = a_.view();
  const std::string page = v.currentPage("PageControl1");
  if (page == form::kLinesPage) {
    v.showPage(form::kLineItemsPage);
    if (a_.context.hooks.linePagesChange) a_.context.hooks.linePagesChange();
  }
  if (page == form::kExtPayerPage) v.showPage("tabExtPayerPrimary");
  a_.context.guards.switchingPage = false;
}

bool HeaderFieldEvents::ReturnFromAutoJump() {
  if (!return_.pending()) return false;
  // During an error flash the return is given up for good, not postponed, and the focus stays
  // where it is.
  if (a_.errorFlashRunning()) {
    return_ = {};
    return false;
  }
  // Taken out before showPage, since PageControl1Change empties return_ and the page and control
  // names would be lost.
  const ReturnPoint point = std::exchange(return_, {});
  framework::PageSwitchScope switching(a_.context.guards.switchingPage);
  framework::FormView& v = a_.view();
  v.showPage(point.page);
  if ((point.page == form::kLinesPage || point.page == form::kExtPayerPage) && !point.subPage.empty())
    v.showPage(point.subPage);
  v.setFocus(point.control);
  return true;
}

}  // namespace claims::professional::header
