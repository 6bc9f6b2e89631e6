/*
 * Works out which attachment pages a claim line needs and keeps the flags of the lines in step
 * with that. EvaluateAttachmentTriggers matches each line's procedure code and modifiers against
 * the trigger list, first at claim level and then at line level, and changes the line records in
 * memory. ShowTabs then shows or hides the pages, and ShowLineAttachmentFlags puts the flags into
 * the controls and writes them to the lines table. The two indicator methods use the same matching
 * for single yes or blank fields, apart from the tabs.
 */
#include "claims/professional/attachments/attachment_triggers.h"

#include "claims/document/child_row_writing.h"
#include "claims/professional/lines/line_item_handlers.h"
#include "common/text_util.h"

namespace claims::professional::attachments {

using framework::LoadScope;

namespace {

constexpr char kClaimLevel = 'C', kLineLevel = 'L';

std::string Trimmed(const std::string& s) { return common::Trim(s); }

// Names the field of a trigger flag: A_AMB_FLG1 for the first flag of AMB, but D_CMN_FLG1 for CMN,
// whose flags live in a record of their own.
std::string FlagField(const AttachmentKind& k, int which) {
  if (k.kind == kCmn) return which == 1 ? "D_CMN_FLG1" : "D_CMN_FLG2";
  return "A_" + std::string(k.code) + (which == 1 ? "_FLG1" : "_FLG2");
}

}  // namespace

// The pointer goes into the lines vector, so it must not be kept across adding or removing lines.
// Out of range gives nullptr.
document::LineRecord* AttachmentTriggerEvaluation::Line(int line) {
  auto& lines = form_.copy().lines;
  return line >= 0 && line < static_cast<int>(lines.size()) ? &lines[static_cast<std::size_t>(line)] : nullptr;
}

// A line counts as stored once it has a record number above 0; a line that was only typed in does
// not trigger anything.
bool AttachmentTriggerEvaluation::Stored(int line) const {
  const auto& lines = form_.copy().lines;
  return line >= 0 && line < static_cast<int>(lines.size()) && lines[static_cast<std::size_t>(line)].recNo > 0;
}

LineModifiers AttachmentTriggerEvaluation::Modifiers(const document::LineRecord& l) const {
  return {Trimmed(l.values.Get("L_MOD1")), Trimmed(l.values.Get("L_MOD2")), Trimmed(l.values.Get("L_MOD3")),
          Trimmed(l.values.Get("L_MOD4"))};
}

// Looks up one line, kind and level. The key joins the line of business, the procedure code, the
// kind's code and the level; the modifiers are passed beside it. With no trigger list, an unknown
// kind or a line out of range the result is a default TriggerMatch.
TriggerMatch AttachmentTriggerEvaluation::Match(int line, int kind, char level) const {
  const AttachmentKind* k = FindAttachmentKind(kind);
  const auto& lines = form_.copy().lines;
  if (!k || !triggers || line < 0 || line >= static_cast<int>(lines.size())) return {};
  const document::LineRecord& l = lines[static_cast<std::size_t>(line)];
  const std::string key =
      AttachmentTriggerKey(common::Trim(form_.view.value("LOB")), Trimmed(l.values.Get("L_HCPCS")), k->code, level);
  return MatchAttachmentTrigger(*triggers, key, Modifiers(l));
}

// Turns a manual attachment code into a kind number. It gives 0 for an unknown code, a kind
// outside the table, a kind ruled out by the settings and a kind not offered; the caller treats
// these alike.
int AttachmentTriggerEvaluation::ManualKind(std::string_view code) const {
  for (const lines::ManualAttachmentCode& m : lines::ManualAttachmentCodes()) {
    if (m.code != code) continue;
    if (m.kind < kFirstKind || m.kind > kLastKind) return 0;
    // The setting is a list with a bar on both sides of each code. Searching for the code with its
    // bars, as in |AMB|, keeps it from matching part of a longer entry.
    if (settings_.Claim1500InvalidManualAttachTrigger.find("|" + std::string(lines::AttachmentKindCode(m.kind)) + "|") !=
        std::string::npos)
      return 0;
    if (!Offered(m.kind)) return 0;
    return m.kind;
  }
  return 0;
}

bool AttachmentTriggerEvaluation::Offered(int kind) const {
  return kind != kCmn || settings_.Enable1500CmnAttachmentSupport;
}

// Reads the two trigger flags kept with a kind's values. CMN has its own record, the others use
// the page given by valuesPage; HSP and CPO have no page and give two empty strings.
std::array<std::string, 2> AttachmentTriggerEvaluation::ValueFlags(const document::LineRecord& l, int kind) const {
  const AttachmentKind* k = FindAttachmentKind(kind);
  if (!k) return {};
  if (kind == kCmn) return {l.cmn.Get(FlagField(*k, 1)), l.cmn.Get(FlagField(*k, 2))};
  if (k->valuesPage < 0 || k->valuesPage >= static_cast<int>(l.pages.size())) return {};
  const document::FieldValues& page = l.pages[static_cast<std::size_t>(k->valuesPage)];
  return {page.Get(FlagField(*k, 1)), page.Get(FlagField(*k, 2))};
}

// Counterpart of ValueFlags with the same choice of record; for HSP and CPO it does nothing. It
// does not mark the line as changed, which is left to the caller.
void AttachmentTriggerEvaluation::SetValueFlags(document::LineRecord& l, int kind, const std::string& flag1,
                                                const std::string& flag2) {
  const AttachmentKind* k = FindAttachmentKind(kind);
  if (!k) return;
  if (kind == kCmn) {
    l.cmn.Set(FlagField(*k, 1), flag1);
    l.cmn.Set(FlagField(*k, 2), flag2);
    return;
  }
  if (k->valuesPage < 0 || k->valuesPage >= static_cast<int>(l.pages.size())) return;
  document::FieldValues& page = l.pages[static_cast<std::size_t>(k->valuesPage)];
  page.Set(FlagField(*k, 1), flag1);
  page.Set(FlagField(*k, 2), flag2);
}

void AttachmentTriggerEvaluation::EvaluateAttachmentTriggers(int line) {
  auto& lines = form_.copy().lines;
  if (lines.empty() || line < 0 || line >= static_cast<int>(lines.size())) return;
  AttachmentTabs r{};
  const auto slot = [](int kind) { return static_cast<std::size_t>(FlagSlot(kind)); };
  if (form_.readOnly && !form_.modifyTransmittedGranted) {
    // The stored flags only: the trigger list is not consulted.
    for (int k = kFirstKind; k <= kLastKind; ++k) {
      if (!Offered(k)) continue;
      // A claim level flag on the first line wins over the line's own flag, as in the full
      // evaluation below.
      if (Stored(0) && Trimmed(lines[0].pageFlags[slot(k)]) == "C")
        r[slot(k)] = {true, "C"};
      else if (Stored(line) && Trimmed(lines[static_cast<std::size_t>(line)].pageFlags[slot(k)]) == "L")
        r[slot(k)] = {true, "L"};
    }
    ShowTabs(r);
    ShowLineAttachmentFlags(line, true);
    return;
  }
  // Taken before any flag is cleared, so that a flag removed and then set again to the same value
  // does not count as a change.
  std::vector<std::array<std::string, kKindCount>> before(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) before[i] = lines[i].pageFlags;
  std::array<std::array<std::string, 2>, kKindCount> firstValues, lineValues;
  for (int k = kFirstKind; k <= kLastKind; ++k) {
    firstValues[slot(k)] = ValueFlags(lines[0], k);
    lineValues[slot(k)] = ValueFlags(lines[static_cast<std::size_t>(line)], k);
  }
  for (int k = kFirstKind; k <= kLastKind; ++k)
    if (k != kCpo && Trimmed(lines[0].pageFlags[slot(k)]) == "C") lines[0].pageFlags[slot(k)].clear();

  // Most lines' codes have no trigger at all: one look-up per line spares the per-kind walks.
  const std::string lob = triggers ? common::Trim(form_.view.value("LOB")) : std::string();
  std::vector<char> triggered(lines.size(), 0);
  for (std::size_t i = 0; i < lines.size(); ++i)
    triggered[i] = triggers && AnyAttachmentTriggerFor(*triggers, lob, Trimmed(lines[i].values.Get("L_HCPCS")));

  // Claim level: any stored line with a code and no manual code, onto line 1.
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const document::LineRecord& l = lines[static_cast<std::size_t>(i)];
    if (!Stored(i) || Trimmed(l.values.Get("L_HCPCS")).empty() || !Trimmed(l.values.Get("L_ATT_NAR")).empty())
      continue;
    if (!triggered[static_cast<std::size_t>(i)]) continue;
    for (int k = kFirstKind; k <= kLastKind; ++k) {
      // The first matching line settles a kind for the claim: if the second and fourth lines both
      // match AMB, the flags of the second are kept and the fourth is not matched for AMB.
      if (r[slot(k)].Active || !Offered(k)) continue;
      const TriggerMatch m = Match(i, k, kClaimLevel);
      if (!m.matched) continue;
      r[slot(k)] = {true, "C"};
      // CPO has no stored flag, so it is marked only in the result.
      if (k != kCpo) lines[0].pageFlags[slot(k)] = "C";
      SetValueFlags(lines[0], k, m.flag1, m.flag2);
    }
  }
  // Line level.
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    document::LineRecord& l = lines[static_cast<std::size_t>(i)];
    // Clearing comes before the test for a stored line with a code, so a line whose code was
    // deleted also loses its old line level flags. A C set above on the first line is left alone.
    for (int k = kFirstKind; k <= kLastKind; ++k)
      if (k != kCpo && Trimmed(l.pageFlags[slot(k)]) == "L") l.pageFlags[slot(k)].clear();
    if (!Stored(i) || Trimmed(l.values.Get("L_HCPCS")).empty()) continue;
    const std::string manual = Trimmed(l.values.Get("L_ATT_NAR"));
    if (!manual.empty()) {
      // Any other code, "0" among them, suppresses the automatic triggers of the line.
      const int k = ManualKind(manual);
      // The test for 0 has to come first: slot(0) would be 0 - 6 and index outside the array. A
      // kind already active for the whole claim needs no flag on the line.
      if (k == 0 || r[slot(k)].Level == "C") continue;
      if (k != kCpo) l.pageFlags[slot(k)] = "L";
      SetValueFlags(l, k, "", "");
      // The flags are renewed on all lines, but the tabs describe just the line asked for.
      if (i == line) r[slot(k)] = {true, "L"};
      continue;
    }
    if (!triggered[static_cast<std::size_t>(i)]) continue;
    for (int k = kFirstKind; k <= kLastKind; ++k) {
      // A kind active at claim level is not set again at line level. One marked L is still
      // matched, since each line keeps its own flag.
      if (r[slot(k)].Level == "C" || !Offered(k)) continue;
      const TriggerMatch m = Match(i, k, kLineLevel);
      if (!m.matched) continue;
      if (k != kCpo) l.pageFlags[slot(k)] = "L";
      SetValueFlags(l, k, m.flag1, m.flag2);
      if (i == line) r[slot(k)] = {true, "L"};
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].pageFlags != before[i]) lines[i].attachFlagsChanged = true;
  for (int k = kFirstKind; k <= kLastKind; ++k) {
    if (ValueFlags(lines[0], k) != firstValues[slot(k)]) lines[0].attachValuesChanged = true;
    if (ValueFlags(lines[static_cast<std::size_t>(line)], k) != lineValues[slot(k)])
      lines[static_cast<std::size_t>(line)].attachValuesChanged = true;
  }
  ShowTabs(r);
  ShowLineAttachmentFlags(line, true);
}

// Touches only pages whose state differs from what was last shown. HSP and CPO are passed over, so
// their pages are not shown or hidden here.
void AttachmentTriggerEvaluation::ShowTabs(const AttachmentTabs& tabs) {
  for (int k = kFirstKind; k <= kLastKind; ++k) {
    if (k == kHsp || k == kCpo) continue;
    const auto s = static_cast<std::size_t>(FlagSlot(k));
    if (state_.shown[s].Active == tabs[s].Active) continue;
    // The frame is prepared before its page is made visible: an existing one is reinitialized,
    // otherwise one is created if the callback is set.
    if (k == kCmn && tabs[s].Active) {
      if (dmeFrameExists && dmeFrameExists()) {
        if (reinitializeDmeFrame) reinitializeDmeFrame();
      } else if (createDmeFrame) {
        createDmeFrame();
      }
    }
    form_.view.setVisible(FindAttachmentKind(k)->page, tabs[s].Active);
  }
  state_.shown = tabs;
  if (repaintTabs) repaintTabs();
}

void AttachmentTriggerEvaluation::ShowLineAttachmentFlags(int line, bool compare) {
  document::LineRecord* l = Line(line);
  if (!l) return;
  LoadScope loading(form_.load());
  document::ProfessionalDocument& doc = form_.document;
  // The controls are filled in any case; the table is written only for a stored line, with the
  // table open and the gate allowing claim data.
  const bool write = l->recNo > 0 && doc.tables.lines.IsOpen() && form_.gate.Allows(framework::ClaimWrite::ClaimData);
  // The row is read once for all its flags; the writes keep it current.
  bool onRow = false;
  for (const AttachmentKind& k : AttachmentKinds()) {
    if (k.flagControl.empty()) continue;
    const std::string& flag = l->pageFlags[static_cast<std::size_t>(FlagSlot(k.kind))];
    form_.view.setValue(k.flagControl, flag);
    if (!write) continue;
    dbaccess::TCBTable& t = doc.tables.lines;
    // With compare set, the fields are checked against the table even when the line is not marked
    // as changed.
    if (!l->attachFlagsChanged && !compare) continue;
    form_.gate.Write(framework::ClaimWrite::ClaimData, [&] {
      const std::string field(k.flagField), value = Trimmed(flag);
      // Saves a write when the table still stands on this line's row and the field already holds
      // the value. The first flag always goes through SetChildRowText, because onRow starts as
      // false.
      if (onRow && t.RecNo() == l->recNo && t.FieldAsString(field) == value) return true;
      onRow = claims::document::SetChildRowText(t, l->recNo, field, value);
      return onRow;
    });
  }
  // The lines table may now stand on another line's row than the writers remember.
  if (write && line != doc.currentLine) doc.InvalidateRowMemories();
  l->attachFlagsChanged = false;
}

// Sets a line's field to Y if the line level trigger for kindCode matches and to blank if not, so
// an outdated Y goes away when the code or a modifier changes. Without a trigger list the field
// stays as it was.
void AttachmentTriggerEvaluation::SetIndicator(int line, std::string_view kindCode, std::string_view field,
                                               std::string_view fallbackControl, bool extended) {
  document::LineRecord* l = Line(line);
  if (!l || !triggers) return;
  const std::string key = AttachmentTriggerKey(common::Trim(form_.view.value("LOB")), Trimmed(l->values.Get("L_HCPCS")),
                                               kindCode, kLineLevel);
  const bool on = MatchAttachmentTrigger(*triggers, key, Modifiers(*l)).matched;
  const std::string value = on ? "Y" : "";
  (extended ? l->ext : l->values).Set(field, value);
  // The form's control belongs to the current line; for another line only the record is updated.
  if (line != form_.document.currentLine) return;
  std::string control(fallbackControl);
  if (!form_.view.hasControl(control)) control.clear();
  // A form without this control still has the value in the line record.
  if (control.empty()) return;
  LoadScope loading(form_.load());
  form_.view.setValue(control, value);
  if (form_.hooks.storeControlValue) form_.hooks.storeControlValue(control, true);
}

void AttachmentTriggerEvaluation::SetPurchasedServiceIndicator(int line) {
  SetIndicator(line, "PUR", "L_PURSVC", "PurSvc", false);
}

void AttachmentTriggerEvaluation::SetHospiceEmployedIndicator(int line) {
  // Kept in the line's extension values, unlike the purchased service indicator; the control name
  // is a member, and if it is empty no control is touched.
  SetIndicator(line, "HSP", "LA_HOSPICE", hospiceControl, true);
}

}  // namespace claims::professional::attachments
