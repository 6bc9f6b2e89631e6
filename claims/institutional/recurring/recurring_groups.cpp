/*
 * Pages the repeating groups of the claim form (paperwork, notes and reference IDs) through the
 * few controls that show them, and carries edits from the view to the working copy and the stored
 * rows. RegisterRecurringGroups binds the handlers by each control's linked field; GroupRowOf then
 * turns a control into a group and row, using the top rows kept in the document. Each Show method
 * therefore updates the top along with the controls. Exit handlers write the working copy, store
 * the field and only then follow a pending page change, since paging overwrites the controls.
 */
#include "claims/institutional/recurring/recurring_groups.h"

#include "common/text_util.h"

#include <algorithm>
#include <map>

#include "claims/document/child_row_writing.h"
#include "claims/institutional/document/row_tests.h"
#include "claims/institutional/field_exit/register_field_exit.h"

namespace claims::institutional::recurring {

namespace {

using framework::ControlEvent;
using framework::ControlSpec;

using common::Trim;

std::string Cut(std::string_view s, std::size_t n) { return common::TrimAndCutText(s, n); }

// The index is the role number, which also indexes document::RefIdRoles() and refIdTops, so the
// order must match theirs. The claim roles come first and the line roles after them.
constexpr std::array<std::string_view, 10> kRefIdStems = {
    "AttPhys",      "OperPhys",          "OtherPhys",      "OtherOperPhys", "RenderPhys",
    "ReferPhys",    "LineOperPhys",      "LineOtherOperPhys", "LineRenderPhys", "LineReferPhys"};

bool LineRole(int role) { return role >= document::kClaimRefIdRoles; }
int RoleRows(int role) { return LineRole(role) ? document::kLineRefIdRows : document::kClaimRefIdRows; }

// Holds weak pointers, so being listed here does not keep the groups alive. The key is the
// context's address; an entry whose groups are gone locks to null and counts as not registered.
std::map<const form::InstitutionalFormContext*, std::weak_ptr<RecurringGroups>>& Registered() {
  static std::map<const form::InstitutionalFormContext*, std::weak_ptr<RecurringGroups>> all;
  return all;
}

}  // namespace

// A role out of range gives an empty stem.
std::string_view RefIdStem(int role) {
  return role >= 0 && role < static_cast<int>(kRefIdStems.size()) ? kRefIdStems[static_cast<std::size_t>(role)]
                                                                   : std::string_view();
}

RecurringGroups::RecurringGroups(form::InstitutionalFormContext& context, RecurringServices services)
    : ctx_(context), services_(std::move(services)) {}

// ---- rows ----

namespace {

// Returns a pointer into the working copy, so writing through it edits the copy directly. It is
// null when the row is out of range or, for a line role, when the line does not exist yet; a
// current line below 0 counts as the first line. The role itself must be valid.
document::RefIdRow* RefIdAt(form::InstitutionalFormContext& ctx, int role, int row) {
  document::WorkingCopy& copy = ctx.copy();
  if (row < 0 || row >= RoleRows(role)) return nullptr;
  if (!LineRole(role)) return &copy.claimRefIds[static_cast<std::size_t>(role)][static_cast<std::size_t>(row)];
  const int line = copy.currentLine < 0 ? 0 : copy.currentLine;
  if (line >= copy.lines.size()) return nullptr;
  return &copy.lines[line].refIds[static_cast<std::size_t>(role - document::kClaimRefIdRoles)]
                                 [static_cast<std::size_t>(row)];
}

// Follows the rules of RefIdAt; any kind other than ClaimPaperwork is taken as the current line's
// paperwork.
document::PaperworkRow* PaperworkAt(form::InstitutionalFormContext& ctx, GroupKind kind, int row) {
  document::WorkingCopy& copy = ctx.copy();
  if (row < 0 || row >= document::kPaperworkRows) return nullptr;
  if (kind == GroupKind::ClaimPaperwork) return &copy.claimPaperwork[static_cast<std::size_t>(row)];
  const int line = copy.currentLine < 0 ? 0 : copy.currentLine;
  if (line >= copy.lines.size()) return nullptr;
  return &copy.lines[line].paperwork[static_cast<std::size_t>(row)];
}

}  // namespace

// Lists the rows that hold data, in row order, then one blank entry for the first free row, where
// a new ID would go. With rows 0 and 2 filled, the entries are for rows 0, 2 and 1. A full group
// or a read-only form gets no blank entry.
std::vector<RefIdListEntry> RefIdListEntries(const form::InstitutionalFormContext& context, int role, bool readOnly) {
  // RefIdAt needs a context it could change; the rows are only read here.
  auto& ctx = const_cast<form::InstitutionalFormContext&>(context);
  std::vector<RefIdListEntry> out;
  int firstFree = -1;
  for (int r = 0; r < RoleRows(role); ++r) {
    const document::RefIdRow* id = RefIdAt(ctx, role, r);
    // Without a line the loop ends at row 0 before a free row is noted, so the list stays empty.
    if (!id) break;
    if (document::RefIdHasData(*id))
      out.push_back({r, Trim(id->id), Trim(id->qualifier), Trim(id->payerId)});
    else if (firstFree < 0)
      firstFree = r;
  }
  if (!readOnly && firstFree >= 0) out.push_back({firstFree, "", "", ""});
  return out;
}

// With items 18 high, an empty list is 20 high, one entry gives 24, two give 42 and three give 60.
// From the fourth entry on the height stays at 60 and the list scrolls.
RefIdListSize RefIdListHeight(int entries, int itemHeight) {
  if (entries <= 0) return {itemHeight + 2, false};
  if (entries <= 3) return {entries * (itemHeight + 2) + 6 - 2 * entries, false};
  return {3 * itemHeight + 6, true};
}

bool RefIdListOpensUpwards(int role) {
  // The role is used as an index without a check, so the caller must pass a valid one.
  const std::string_view code = document::RefIdRoles()[static_cast<std::size_t>(role)].code;
  return code == "RNDC" || code == "REFC" || code == "RNDL" || code == "REFL";
}

// Finds the group from the end of the control's linked field and the row from what is shown at the
// moment, so it has to be called before any paging. It returns false for an unknown control, one
// without a linked field or one outside these groups.
bool RecurringGroups::GroupRowOf(std::string_view control, GroupRow& out) const {
  const ControlSpec* spec = ctx_.controls ? ctx_.controls->find(control) : nullptr;
  if (!spec || spec->linkedField.empty()) return false;
  const std::string& l = spec->linkedField;
  const document::InstitutionalDocument& doc = ctx_.document;
  out = {};
  out.line = ctx_.copy().currentLine < 0 ? 0 : ctx_.copy().currentLine;
  if (l.ends_with(",PWC")) {
    out.kind = GroupKind::ClaimPaperwork;
    out.row = doc.claimPaperworkTop;
    return true;
  }
  if (l.ends_with(",NKC")) {
    out.kind = GroupKind::ClaimNotes;
    out.row = doc.noteTop;
    return true;
  }
  if (l.ends_with(",PWL")) {
    out.kind = GroupKind::LinePaperwork;
    // Three rows are on show, and the digit that ends the control's name picks one: with the top
    // at 1, LinePwkType3 is row 1 + 2 = 3. A name without such a digit means the top row.
    const char last = control.back();
    out.row = doc.linePaperworkTop + (last >= '1' && last <= '9' ? last - '1' : 0);
    return true;
  }
  if (l.starts_with("ID_")) {
    // The part after the last comma is compared with the role codes, as in "ID_ID(1),RNDC". The
    // number in brackets is not used; the row comes from the role's top.
    const auto comma = l.rfind(',');
    const std::string type = comma == std::string::npos ? std::string() : l.substr(comma + 1);
    const auto& roles = document::RefIdRoles();
    for (std::size_t i = 0; i < roles.size(); ++i)
      if (roles[i].code == type) {
        out.kind = GroupKind::RefIds;
        out.role = static_cast<int>(i);
        out.row = doc.refIdTops[i];
        return true;
      }
  }
  return false;
}

// A row that is out of range or belongs to a line not yet present counts as empty.
bool RecurringGroups::RowHoldsData(const GroupRow& g) const {
  auto& ctx = ctx_;
  switch (g.kind) {
    case GroupKind::ClaimPaperwork:
    case GroupKind::LinePaperwork: {
      const document::PaperworkRow* p = PaperworkAt(ctx, g.kind, g.row);
      return p && document::PaperworkHasData(*p);
    }
    case GroupKind::ClaimNotes:
      return g.row >= 0 && g.row < document::kNoteRows &&
             document::NoteHasData(ctx.copy().notes[static_cast<std::size_t>(g.row)]);
    case GroupKind::RefIds: {
      const document::RefIdRow* id = RefIdAt(ctx, g.role, g.row);
      return id && document::RefIdHasData(*id);
    }
  }
  return false;
}

// Looks from the given row to the end of the group, not at the rows before it: standing on row 2
// with data only in row 0 gives false.
bool RecurringGroups::RowOrLaterHoldsData(const GroupRow& g) const {
  const int rows = g.kind == GroupKind::RefIds       ? RoleRows(g.role)
                   : g.kind == GroupKind::ClaimNotes ? document::kNoteRows
                                                     : document::kPaperworkRows;
  for (int r = g.row; r < rows; ++r) {
    GroupRow at = g;
    at.row = r;
    if (RowHoldsData(at)) return true;
  }
  return false;
}

// Deletes the stored row, renumbers the rows behind it, closes the gap in the working copy and
// shows the group again at its current top. It returns false, with nothing changed, when the gate
// refuses, the row is out of range or has no record, or the table's delete fails.
bool RecurringGroups::DeleteRow(const GroupRow& g) {
  document::InstitutionalDocument& doc = ctx_.document;
  if (!doc.gate.Allows(framework::ClaimWrite::ClaimData)) return false;
  // The rows of the group in working-copy order, as record numbers.
  auto close = [&](auto& rows, dbaccess::TCBTable& table, const char* seqField) {
    const int n = static_cast<int>(rows.size());
    if (g.row < 0 || g.row >= n || rows[static_cast<std::size_t>(g.row)].recNo == 0) return false;
    if (!claims::document::DeleteChildRow(table, rows[static_cast<std::size_t>(g.row)].recNo)) return false;
    // Sequence numbers start at 1, so the row at index r, which moves to r - 1, gets number r:
    // after deleting index 1, index 2 becomes number 2 and index 3 number 3. This has to run
    // before the shift below, while the record numbers still stand at their old indexes.
    for (int r = g.row + 1; r < n; ++r)
      if (rows[static_cast<std::size_t>(r)].recNo != 0)
        claims::document::SetChildRowNumber(table, rows[static_cast<std::size_t>(r)].recNo, seqField, r);
    for (int r = g.row; r + 1 < n; ++r) rows[static_cast<std::size_t>(r)] = rows[static_cast<std::size_t>(r + 1)];
    rows[static_cast<std::size_t>(n - 1)] = {};
    // The rows have changed position, so anything the document remembers by row no longer fits.
    doc.InvalidateRowMemories();
    return true;
  };
  bool done = false;
  switch (g.kind) {
    case GroupKind::ClaimPaperwork:
      done = close(doc.copy.claimPaperwork, doc.tables.recurring, "RE_SEQC");
      if (done) ShowClaimPaperwork(doc.claimPaperworkTop);
      break;
    case GroupKind::ClaimNotes:
      done = close(doc.copy.notes, doc.tables.recurring, "RE_SEQC");
      if (done) ShowClaimNote(doc.noteTop);
      break;
    case GroupKind::LinePaperwork:
      // If the line is not in the working copy, nothing is deleted and done stays false.
      if (g.line < doc.copy.lines.size()) done = close(doc.copy.lines[g.line].paperwork, doc.tables.recurring, "RE_SEQC");
      if (done) ShowLinePaperwork(doc.linePaperworkTop);
      break;
    case GroupKind::RefIds:
      if (!LineRole(g.role))
        done = close(doc.copy.claimRefIds[static_cast<std::size_t>(g.role)], doc.tables.refIds, "ID_SEQC");
      else if (g.line < doc.copy.lines.size())
        done = close(doc.copy.lines[g.line].refIds[static_cast<std::size_t>(g.role - document::kClaimRefIdRoles)],
                     doc.tables.refIds, "ID_SEQC");
      if (done) ShowRefIdRow(g.role, doc.refIdTops[static_cast<std::size_t>(g.role)]);
      break;
  }
  return done;
}

// ---- showing ----

void RecurringGroups::ShowClaimPaperwork(int row) {
  // Callers may pass the top minus or plus 1 unchecked; at either end the same row is simply shown
  // again.
  row = std::clamp(row, 0, document::kPaperworkRows - 1);
  // The exit handlers return early while the context is loading, so filling the controls is not
  // taken for user input.
  framework::LoadScope loading(ctx_.load());
  const document::PaperworkRow& p = ctx_.copy().claimPaperwork[static_cast<std::size_t>(row)];
  // A row that does not count as holding data is shown blank, whatever its single fields contain.
  const bool data = document::PaperworkHasData(p);
  ctx_.view.setValue("ClmPwkType", data ? Trim(p.reportType) : "");
  ctx_.view.setValue("ClmPwkCode", data ? Trim(p.transmission) : "");
  ctx_.view.setValue("ClmPwkACN", data ? Trim(p.controlNo) : "");
  ctx_.view.setValue("ClmPwkDesc", data ? Trim(p.description) : "");
  ctx_.document.claimPaperworkTop = row;
  // Only the Up button follows the position; on the first row there is nothing above to go to.
  ctx_.view.setEnabled("BtnClmPwkUp", row > 0);
}

// Works like ShowClaimPaperwork: clamps the row, fills the controls under a load scope and records
// the row as the top that GroupRowOf will use.
void RecurringGroups::ShowClaimNote(int row) {
  row = std::clamp(row, 0, document::kNoteRows - 1);
  framework::LoadScope loading(ctx_.load());
  const document::NoteRow& n = ctx_.copy().notes[static_cast<std::size_t>(row)];
  const bool data = document::NoteHasData(n);
  ctx_.view.setValue("ClmNoteType", data ? Trim(n.noteType) : "");
  ctx_.view.setValue("ClmNoteNarrative", data ? Trim(n.text) : "");
  ctx_.document.noteTop = row;
  ctx_.view.setEnabled("BtnClmNoteUp", row > 0);
}

void RecurringGroups::ShowLinePaperwork(int top) {
  // The top stops where the last three rows fill the controls; a group of ten rows, for example,
  // would stop at top 7.
  top = std::clamp(top, 0, document::kPaperworkRows - document::kThreeRowsShown);
  ctx_.document.linePaperworkTop = top;
  framework::LoadScope loading(ctx_.load());
  for (int k = 1; k <= document::kThreeRowsShown; ++k) {
    const document::PaperworkRow* p = PaperworkAt(ctx_, GroupKind::LinePaperwork, top + k - 1);
    const bool data = p && document::PaperworkHasData(*p);
    const std::string n = std::to_string(k);
    ctx_.view.setValue("LinePwkType" + n, data ? Trim(p->reportType) : "");
    ctx_.view.setValue("LinePwkCode" + n, data ? Trim(p->transmission) : "");
    ctx_.view.setValue("LinePwkACN" + n, data ? Trim(p->controlNo) : "");
    // The labels count from 1, so a top of 2 shows 3, 4 and 5.
    ctx_.view.setValue("lblLinePwk" + n, std::to_string(top + k));
  }
  ctx_.view.setEnabled("BtnLinePwkUp", top > 0);
}

// The row is clamped but the role is not, so the role must be a valid one. A missing line shows as
// blank fields.
void RecurringGroups::ShowRefIdRow(int role, int row) {
  row = std::clamp(row, 0, RoleRows(role) - 1);
  ctx_.document.refIdTops[static_cast<std::size_t>(role)] = row;
  framework::LoadScope loading(ctx_.load());
  const document::RefIdRow* id = RefIdAt(ctx_, role, row);
  const bool data = id && document::RefIdHasData(*id);
  const std::string stem(RefIdStem(role));
  ctx_.view.setValue(stem + "ID", data ? Trim(id->id) : "");
  ctx_.view.setValue(stem + "IDType", data ? Trim(id->qualifier) : "");
  // Only the line groups have a payer ID control.
  if (LineRole(role)) ctx_.view.setValue(stem + "IDPayerID", data ? Trim(id->payerId) : "");
}

// Puts each group back on its first row; the line groups show the rows of the current line.
void RecurringGroups::ScatterGroups() {
  ShowClaimPaperwork(0);
  ShowClaimNote(0);
  ShowLinePaperwork(0);
  for (int role = 0; role < static_cast<int>(kRefIdStems.size()); ++role) ShowRefIdRow(role, 0);
}

// ---- paperwork and notes ----

void RecurringGroups::PaperworkOrNoteEnter(std::string_view control) {
  // The row is bound when it is stored; the enter only makes it current.
  GroupRow g;
  if (!GroupRowOf(control, g)) return;
  // Makes sure the working copy has the line. Otherwise PaperworkAt would give null on exit and
  // the text typed would not be taken over.
  if (g.kind == GroupKind::LinePaperwork) document::CoverRows(ctx_.copy().lines, g.line + 1);
}

// A row with data goes through the usual store and edit. A row that has become empty is stored
// without the edit, so leaving a blank row raises no edit for its fields.
void RecurringGroups::storeOrEdit(std::string_view control, bool holdsData) {
  const ControlSpec* spec = ctx_.controls->find(control);
  if (!spec) return;
  if (holdsData)
    field_exit::StoreAndEditOnExit(ctx_, control);
  else
    ctx_.document.StoreControlToRow(control, spec->linkedField, ctx_.view.value(control), false);
}

// pending names the control to go to once the page has moved. Nothing happens while the focus is
// still on the control being left, so the request stays for a later exit.
void RecurringGroups::followPending(std::string& pending, std::string_view control,
                                    const std::function<void(const std::string&)>& page) {
  if (pending.empty() || ctx_.view.activeControl() == control) return;
  // Copied because paging and moving the focus can run handlers that touch pending.
  const std::string target = pending;
  page(target);
  ctx_.view.setFocus(target);
  pending.clear();
}

// Puts the text into the working copy first, so that whether the row holds data is judged with the
// new value; then it stores the field and its segment ID, and pages last.
void RecurringGroups::PaperworkOrNoteExit(std::string_view control) {
  if (ctx_.loading()) return;
  GroupRow g;
  if (!GroupRowOf(control, g)) return;
  document::InstitutionalDocument& doc = ctx_.document;
  const ControlSpec* spec = ctx_.controls->find(control);
  doc.ParseLinkedField(control, spec->linkedField);
  // Taken out of the shared binding at once, since later storing can bind another field.
  const std::string field = doc.binding.fieldName;
  const std::string text = ctx_.view.value(control);
  std::string segment;
  bool segmentField = false;
  bool data = false;
  if (g.kind == GroupKind::ClaimNotes) {
    document::NoteRow& n = doc.copy.notes[static_cast<std::size_t>(g.row)];
    if (field == "RE_NTTYP") {
      n.noteType = Cut(text, 3);
      segmentField = true;
      // The segment ID follows from the note type: K3 gives "K3", any other type "NTE", and a
      // blank type clears it.
      segment = n.noteType.empty() ? "" : n.noteType == "K3" ? "K3" : "NTE";
    } else {
      n.text = Cut(text, 80);
    }
    data = document::NoteHasData(n);
  } else {
    document::PaperworkRow* p = PaperworkAt(ctx_, g.kind, g.row);
    if (!p) return;
    if (field == "RE_PWRTC") {
      p->reportType = Cut(text, 2);
      segmentField = true;
      segment = p->reportType.empty() ? "" : "PWK";
    } else if (field == "RE_PWATC") {
      p->transmission = Cut(text, 2);
    } else if (field == "RE_NRTVA") {
      p->controlNo = Cut(text, 80);
    } else {
      p->description = Cut(text, 80);
    }
    data = document::PaperworkHasData(*p);
  }
  storeOrEdit(control, data);
  if (segmentField) {
    // The linked field counts the rows on show, not the rows of the group: with the line paperwork
    // top at 1, row 2 is the second shown and gives "RE_SEGID(2),PWL". The claim groups show one
    // row, so theirs is 1. This depends on the top and must come before paging.
    const std::string row = g.kind == GroupKind::LinePaperwork ? std::to_string(g.row - doc.linePaperworkTop + 1) : "1";
    const char* type = g.kind == GroupKind::ClaimNotes ? ",NKC" : g.kind == GroupKind::ClaimPaperwork ? ",PWC" : ",PWL";
    doc.StoreControlToRow("", "RE_SEGID(" + row + ")" + type, segment, data);
  }
  switch (g.kind) {
    case GroupKind::ClaimPaperwork:
      // Going forward lands on the first field of the next row, going back on the last field of
      // the previous one, so the target alone tells the direction.
      followPending(claimPwkPending, control, [&](const std::string& t) {
        if (t == "ClmPwkType") ShowClaimPaperwork(g.row + 1);
        if (t == "ClmPwkDesc") ShowClaimPaperwork(g.row - 1);
      });
      break;
    case GroupKind::ClaimNotes:
      followPending(notePending, control, [&](const std::string& t) {
        if (t == "ClmNoteType") ShowClaimNote(g.row + 1);
        if (t == "ClmNoteNarrative") ShowClaimNote(g.row - 1);
      });
      break;
    case GroupKind::LinePaperwork:
      // Three rows are visible, so the window moves by one: going forward the new row appears
      // third, going back it appears first.
      followPending(linePwkPending, control, [&](const std::string& t) {
        if (t == "LinePwkType3") ShowLinePaperwork(doc.linePaperworkTop + 1);
        if (t == "LinePwkACN1") ShowLinePaperwork(doc.linePaperworkTop - 1);
      });
      break;
    case GroupKind::RefIds:
      break;
  }
  lastExited = std::string(control);
}

void RecurringGroups::PagingButtonClick(std::string_view button) {
  // Stops a click that arrives while another is still being handled from paging twice.
  framework::FlagScope busy(busy_);
  if (!busy) return;
  document::InstitutionalDocument& doc = ctx_.document;
  const bool up = button.ends_with("Up");
  GroupRow last;
  // lastExited is the control the user left to press the button; its group decides whether the
  // focus may go back there.
  const bool lastInGroup = GroupRowOf(lastExited, last);
  bool same = false;
  if (button.starts_with("BtnClmPwk")) {
    ShowClaimPaperwork(up ? doc.claimPaperworkTop - 1 : doc.claimPaperworkTop + 1);
    same = lastInGroup && last.kind == GroupKind::ClaimPaperwork;
  } else if (button.starts_with("BtnClmNote")) {
    ShowClaimNote(up ? doc.noteTop - 1 : doc.noteTop + 1);
    same = lastInGroup && last.kind == GroupKind::ClaimNotes;
  } else if (button.starts_with("BtnLinePwk")) {
    ShowLinePaperwork(up ? doc.linePaperworkTop - 1 : doc.linePaperworkTop + 1);
    same = lastInGroup && last.kind == GroupKind::LinePaperwork;
  }
  // The focus returns only if that control belongs to the group just paged and no pending move is
  // about to set the focus elsewhere.
  if (same && claimPwkPending.empty() && notePending.empty() && linePwkPending.empty()) ctx_.view.setFocus(lastExited);
}

// ---- reference IDs, names, facility ----

void RecurringGroups::RecRefIDEnter(std::string_view control) {
  const ControlSpec* spec = ctx_.controls->find(control);
  if (!spec) return;
  // Only the ID itself is remembered, not its type or payer; RecRefIDExit compares with it to tell
  // whether the user changed the ID.
  if (!spec->linkedField.starts_with("ID_IDTP") && !spec->linkedField.starts_with("ID_PAYID"))
    rememberedId_ = Trim(ctx_.view.value(control));
}

// Takes over the field, may look up the physician for a new ID, stores, and then either follows a
// pending row change or returns an abandoned blank row to the start of the group.
void RecurringGroups::RecRefIDExit(std::string_view control) {
  if (ctx_.loading()) return;
  GroupRow g;
  if (!GroupRowOf(control, g) || g.kind != GroupKind::RefIds) return;
  const ControlSpec* spec = ctx_.controls->find(control);
  document::RefIdRow* id = RefIdAt(ctx_, g.role, g.row);
  if (!id) return;
  const std::string text = Trim(ctx_.view.value(control));
  const std::string stem(RefIdStem(g.role));
  const bool idField = spec->linkedField.starts_with("ID_ID(");
  if (idField) id->id = Cut(text, 50);
  else if (spec->linkedField.starts_with("ID_IDTP")) id->qualifier = Cut(text, 3);
  else id->payerId = Cut(text, 30);
  // The lookup runs only for a changed, non-blank ID in the first row, and only while the last
  // name is empty, so a name already entered is not replaced.
  if (idField && text != rememberedId_ && !text.empty() && g.row == 0 &&
      Trim(ctx_.view.value(stem + "LastOrgName")).empty() && services_.retrievePhysician) {
    ctx_.physicianSelection = {};
    if (services_.retrievePhysician(text, ctx_.physicianSelection)) {
      if (ctx_.physicianSelection.Found) {
        if (services_.fillPhysician) services_.fillPhysician(std::string(control));
      } else if (services_.forcedLookup) {
        // The focus goes back to the ID and F2 is posted there. With the control active again, the
        // code below neither pages nor resets the group.
        ctx_.view.setFocus(control);
        ctx_.view.postKey({framework::vkF2, framework::ssNone});
      }
    }
  }
  storeOrEdit(control, document::RefIdHasData(*id));
  std::string& pending = refIdPending[static_cast<std::size_t>(g.role)];
  if (!pending.empty() && ctx_.view.activeControl() != control) {
    followPending(pending, control, [&](const std::string& t) {
      // The ID field as target means the next row. The previous row is entered at its last field,
      // which is the payer ID in a line group and the type in a claim group.
      if (t == stem + "ID") ShowRefIdRow(g.role, g.row + 1);
      if (t == stem + "IDPayerID" || (!LineRole(g.role) && t == stem + "IDType")) ShowRefIdRow(g.role, g.row - 1);
    });
  } else {
    const std::string now = ctx_.view.activeControl();
    const bool inGroup = now == stem + "ID" || now == stem + "IDType" || now == stem + "IDPayerID";
    // Once the focus has left the group, a blank row further down is not left on show; the group
    // goes back to its first row.
    if (!inGroup && now != control && g.row != 0 && !document::RefIdHasData(*id)) ShowRefIdRow(g.role, 0);
  }
  lastExited = std::string(control);
}

// When neither this row nor a later one holds data, stores the blank field and shows the first row
// that does hold data, or row 0 if none does. With rows 0 and 1 filled and the user on row 2, row
// 0 is shown. It returns the control's name if it moved and an empty string if not.
std::string RecurringGroups::SkipEmptyRefIdRows(std::string_view control) {
  GroupRow g;
  if (!GroupRowOf(control, g) || g.kind != GroupKind::RefIds || RowOrLaterHoldsData(g)) return {};
  storeOrEdit(control, false);
  int first = 0;
  for (int r = 0; r < RoleRows(g.role); ++r)
    if (const document::RefIdRow* id = RefIdAt(ctx_, g.role, r); id && document::RefIdHasData(*id)) {
      first = r;
      break;
    }
  ShowRefIdRow(g.role, first);
  const ControlSpec* spec = ctx_.controls->find(control);
  // The control now shows another row's ID. Without this, the next exit would take that ID for a
  // change and might start a physician lookup.
  if (spec && spec->linkedField.starts_with("ID_ID(")) rememberedId_ = Trim(ctx_.view.value(control));
  return std::string(control);
}

// The linked field gives both parts: the text after the last comma finds the role, the text before
// the first comma names the field. A control whose role is not known is left alone.
void RecurringGroups::RecNameOnExit(std::string_view control) {
  if (ctx_.loading()) return;
  const ControlSpec* spec = ctx_.controls->find(control);
  if (!spec) return;
  const auto comma = spec->linkedField.rfind(',');
  if (comma == std::string::npos) return;
  const document::NameRole* role = document::FindNameRole(spec->linkedField.substr(comma + 1));
  if (!role) return;
  document::WorkingCopy& copy = ctx_.copy();
  document::NameRow* row = nullptr;
  if (role->level == document::RoleLevel::Claim) {
    row = &copy.claimNames[static_cast<std::size_t>(role->slot)];
  } else {
    const int line = copy.currentLine < 0 ? 0 : copy.currentLine;
    // The line must exist, and must be added before a pointer to its name row is taken.
    document::CoverRows(copy.lines, line + 1);
    row = &copy.lines[line].names[static_cast<std::size_t>(role->slot)];
  }
  const std::string text = ctx_.view.value(control);
  const std::string field = spec->linkedField.substr(0, spec->linkedField.find(','));
  if (field == "NM_LNAME") row->last = Cut(text, 60);
  else if (field == "NM_FNAME") row->first = Cut(text, 35);
  else if (field == "NM_MI") row->middle = Trim(text);
  else if (field == "NM_SUFX") row->suffix = Trim(text);
  storeOrEdit(control, document::NameHasData(*row));
}

// Keeps the ID as it was on entry, so that the exit looks up only an ID that has changed.
void RecurringGroups::FacilityIDEnter(std::string_view control) { rememberedFacility_ = Trim(ctx_.view.value(control)); }

void RecurringGroups::FacilityIDExit(std::string_view control) {
  if (ctx_.loading()) return;
  const std::string id = Trim(ctx_.view.value(control));
  if (id != rememberedFacility_ && !id.empty() && services_.retrieveFacility) {
    const int found = services_.retrieveFacility(id);
    // A result of 2 with forced lookup sends the user back to the field with F2 posted, and
    // returns before the store, so the ID is not stored by this exit.
    if (found == 2 && services_.forcedLookup) {
      ctx_.view.setFocus(control);
      ctx_.view.postKey({framework::vkF2, framework::ssNone});
      return;
    }
  }
  field_exit::StoreAndEditOnExit(ctx_, control);
}

void RecurringGroups::RefIdListChosen(int role, int row) {
  // The row is shown before the focus moves, so the enter that follows remembers the ID of the
  // chosen row and not that of the one shown before.
  ShowRefIdRow(role, row);
  ctx_.view.setFocus(std::string(RefIdStem(role)) + "ID");
}

std::shared_ptr<RecurringGroups> RegisterRecurringGroups(form::InstitutionalFormContext& context,
                                                         RecurringServices services) {
  // Registering a context again returns its existing groups; the services passed the second time
  // are not used.
  if (auto existing = Registered()[&context].lock()) return existing;
  auto groups = std::make_shared<RecurringGroups>(context, std::move(services));
  // The handlers capture this plain pointer. It stays valid because the last handler attached
  // below holds the shared pointer for as long as the binder keeps its handlers.
  RecurringGroups* g = groups.get();
  framework::HandlerBinder& binder = context.handlers;
  for (const ControlSpec& c : context.controls->controls()) {
    if (c.cls == framework::ControlClass::Button &&
        (c.name.starts_with("BtnClmPwk") || c.name.starts_with("BtnClmNote") || c.name.starts_with("BtnLinePwk"))) {
      binder.Attach(c.name, ControlEvent::Click, [g](std::string_view b) { g->PagingButtonClick(b); });
      continue;
    }
    // Controls that hold no data, and anchors, take no part in storing.
    if (!framework::IsDataClass(c.cls) || c.cls == framework::ControlClass::Anchor) continue;
    const std::string& l = c.linkedField;
    if (l.ends_with(",PWC") || l.ends_with(",NKC") || l.ends_with(",PWL")) {
      binder.Attach(c.name, ControlEvent::Enter, [g](std::string_view n) { g->PaperworkOrNoteEnter(n); });
      binder.Take(c.name, ControlEvent::Exit, [g](std::string_view n) { g->PaperworkOrNoteExit(n); });
    } else if (l.starts_with("ID_")) {
      binder.Attach(c.name, ControlEvent::Enter, [g](std::string_view n) { g->RecRefIDEnter(n); });
      binder.Take(c.name, ControlEvent::Exit, [g](std::string_view n) { g->RecRefIDExit(n); });
    } else if (l.starts_with("NM_")) {
      binder.Take(c.name, ControlEvent::Exit, [g](std::string_view n) { g->RecNameOnExit(n); });
    } else if (c.name == "FacilityID") {
      binder.Attach(c.name, ControlEvent::Enter, [g](std::string_view n) { g->FacilityIDEnter(n); });
      binder.Take(c.name, ControlEvent::Exit, [g](std::string_view n) { g->FacilityIDExit(n); });
    }
  }
  // The context's binder keeps the groups for its life.
  binder.Attach("", ControlEvent::Enter, [groups](std::string_view) {});
  Registered()[&context] = groups;
  return groups;
}

// Uses find rather than the index operator, so asking about an unknown context adds no entry. The
// result is null when nothing was registered or the groups are gone.
std::shared_ptr<RecurringGroups> RecurringGroupsOf(const form::InstitutionalFormContext& context) {
  const auto it = Registered().find(&context);
  return it == Registered().end() ? nullptr : it->second.lock();
}

}  // namespace claims::institutional::recurring
