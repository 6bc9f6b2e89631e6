/*
 * Describes the nine row groups of the form and supplies the table work they share. Each builder
 * fills a Spec with control names, row members and their widths, table fields, a capacity and
 * functions that reach the working copy's slots; MakeRecurringRowGroups then wraps each Spec in a
 * Group. In the shared part, Position selects a record through the document's binding, and
 * WriteFields stores into whichever record is current, so it has to follow a successful Position.
 * Stores and deletions both run inside the claim's write gate.
 */
#include "claims/professional/recurring/recurring_groups.h"

#include "claims/professional/recurring/slot_group.h"

#include <algorithm>
#include <cstdlib>

#include "claims/document/child_row_writing.h"
#include "claims/framework/child_rows.h"
#include "claims/framework/typed_store.h"
#include "claims/professional/form/row_paging.h"
#include "dbaccess/cb_table.h"

namespace claims::professional::recurring {

using document::NoteRow;
using document::PaperworkRow;
using document::RefIdRow;
using document::ToothRow;
using framework::RecurringLayout;
using framework::RecurringRows;
using framework::RecurringValue;
namespace row_kind = document::row_kind;

namespace rows {

// Trim does not depend on the row type; RefIdRow is named only because the template needs one.
std::string Trim(std::string s) { return framework::RecurringRows<RefIdRow>::Trim(s); }

namespace {
// May give null, which both callers test together with whether the table is open.
dbaccess::TCBTable* TableOf(form::ProfessionalFormContext& ctx, int kind) { return ctx.document.TableOfKind(kind); }
// Any kind other than reference ID or name falls through to the recurring table's prefix.
const char* Prefix(int kind) { return kind == row_kind::kRefId ? "ID_" : kind == row_kind::kName ? "NM_" : "RE_"; }
}  // namespace

// Works through the document's one shared binding, describing the slot as a linked control would
// and then letting the writer find or append the row. Slot and payerIndex count from zero. Only
// the type member of the given kind is set; those of the other kinds keep their earlier values.
bool Position(form::ProfessionalFormContext& ctx, int kind, std::string_view type, int payerIndex, int slot,
              bool append) {
  framework::LinkedBinding& b = ctx.document.binding;
  b.tableCode = kind;
  // A name is found by its type alone, so its binding has no row number.
  b.hasRow = kind != row_kind::kName;
  b.rowIndex = slot;
  b.groupIndex = payerIndex;
  if (kind == row_kind::kRecurring) b.recurringType = std::string(type);
  if (kind == row_kind::kRefId) b.refIdType = std::string(type);
  if (kind == row_kind::kName) b.nameType = std::string(type);
  return ctx.document.PositionLinkedRecord(append);
}

// Looks at the table's current row and does not move it. SEQB is compared as a number, and a blank
// one reads as 0.
bool RowIs(dbaccess::TCBTable& t, int kind, std::string_view type, long seqb) {
  const std::string p = Prefix(kind);
  return Trim(t.FieldAsString(p + "TYPE")) == type && std::atol(Trim(t.FieldAsString(p + "SEQB")).c_str()) == seqb;
}

bool DeleteStored(form::ProfessionalFormContext& ctx, int kind, std::int32_t& recNo, int slot, bool renumber,
                  const std::function<bool(dbaccess::TCBTable&)>& belongs) {
  dbaccess::TCBTable* t = TableOf(ctx, kind);
  // A slot that was never stored has no positive record number, so there is nothing to delete.
  if (!t || !t->IsOpen() || recNo <= 0) return false;
  const std::string p = Prefix(kind);
  return ctx.document.gate.Write(framework::ClaimWrite::ClaimData, [&] {
    t->Go(recNo);
    // The remembered number may point at a row that is no longer live, so it is checked after the
    // move and before anything is changed.
    if (!t->ValidRecord()) return false;
    if (!claims::document::DeleteChildRow(*t, recNo)) return false;
    // SEQC counts from one and slot from zero, so slot + 1 is the deleted row's own number.
    // Deleting slot 1 passes 2, and the belonging rows above 2 are renumbered. The belongs test
    // keeps rows of other types or owners in the same claim out of it.
    if (renumber) framework::RenumberClaimRows(*t, p + "CLAIM", ctx.document.claim, p + "SEQC", slot + 1, belongs);
    // Remembered positions may name the deleted row or the old numbering, so they are dropped
    // before another row is positioned.
    ctx.document.InvalidateRowMemories();
    return true;
  });
}

// Has no record argument: the values go into the table's current record. The fields are set first
// and flushed once, within a single pass through the gate.
bool WriteFields(form::ProfessionalFormContext& ctx, int kind,
                 const std::vector<std::pair<std::string_view, std::string>>& values) {
  dbaccess::TCBTable* t = TableOf(ctx, kind);
  if (!t || !t->IsOpen()) return false;
  return ctx.document.gate.Write(framework::ClaimWrite::ClaimData, [&] {
    for (const auto& [field, value] : values) framework::StoreTextToField(t->DataHandle(), field, value);
    t->FlushRecord();
    return true;
  });
}

}  // namespace rows

namespace {

// The report type decides whether the row counts as a segment; a row with only a code or control
// number gets an empty segment ID.
std::string PaperworkSegment(const PaperworkRow& r) {
  return rows::Trim(r.reportType).empty() ? std::string() : std::string(document::segment::kPaperwork);
}
// One note type, file information, is a segment of its own; the other nonblank types share the
// note segment.
std::string NoteSegment(const NoteRow& r) {
  const std::string t = rows::Trim(r.noteType);
  if (t.empty()) return {};
  return std::string(t == document::segment::kFileInformation ? document::segment::kFileInformation
                                                              : document::segment::kNote);
}
std::string ToothSegment(const ToothRow& r) { return rows::Trim(r.tooth).empty() ? std::string() : "DN2"; }

// For groups that show one slot at a time and page through the rest. The controls must be listed
// in the order of the Spec's values and fields.
RecurringLayout SingleRow(const std::string& stem, std::vector<std::string> controls) {
  return {.shown = 1, .rows = {std::move(controls)}, .segments = {stem + "Seg"}, .labelStem = "lbl" + stem,
          .upButton = "Btn" + stem + "Up", .downButton = "Btn" + stem + "Down"};
}

// The layout's controls, the values and the fields are parallel lists: the first entry of each is
// the report type, the second the transmission, the third the control number. A column added to
// one must be added to the others at the same place.
Spec<PaperworkRow> Paperwork(bool line) {
  const std::string stem = line ? "LinePwk" : "ClmPwk";
  Spec<PaperworkRow> s;
  s.name = stem;
  s.type = std::string(line ? document::recurring::kLinePaperwork : document::recurring::kClaimPaperwork);
  s.line = line;
  s.layout = SingleRow(stem, {stem + "Type", stem + "Code", stem + "ACN"});
  s.values = {{&PaperworkRow::reportType, 2}, {&PaperworkRow::transmission, 2}, {&PaperworkRow::controlNo, 80}};
  s.fields = {"RE_PWRTC", "RE_PWATC", "RE_NRTVA"};
  s.capacity = line ? document::kLinePaperworkRows : document::kClaimPaperworkRows;
  s.segment = PaperworkSegment;
  // A copied row is sent as a paperwork segment whatever it holds.
  s.copySegment = [](const PaperworkRow&) { return std::string(document::segment::kPaperwork); };
  // The span looks straight into the working copy, so edits through it change the claim. The line
  // index is used unchecked and must name an existing line; the claim-level form ignores it.
  if (line)
    s.slots = [](document::WorkingCopy& c, int l) { return std::span<PaperworkRow>(c.lines[static_cast<std::size_t>(l)].paperwork); };
  else
    s.slots = [](document::WorkingCopy& c, int) { return std::span<PaperworkRow>(c.claimPaperwork); };
  return s;
}

Spec<NoteRow> Notes(bool line) {
  const std::string stem = line ? "LineNote" : "ClmNote";
  Spec<NoteRow> s;
  s.name = stem;
  s.type = std::string(line ? document::recurring::kLineNote : document::recurring::kClaimNote);
  s.line = line;
  s.layout = SingleRow(stem, {stem + "Type", stem + "Narrative"});
  s.values = {{&NoteRow::noteType, 3}, {&NoteRow::text, 80}};
  s.fields = {"RE_NTTYP", "RE_NRTVA"};
  s.capacity = line ? document::kLineNoteRows : document::kClaimNoteRows;
  s.segment = NoteSegment;
  // Unlike paperwork, a copied note without a type gets no segment ID, because the same rule
  // serves both cases.
  s.copySegment = NoteSegment;
  if (line)
    s.slots = [](document::WorkingCopy& c, int l) { return std::span<NoteRow>(c.lines[static_cast<std::size_t>(l)].notes); };
  else
    s.slots = [](document::WorkingCopy& c, int) { return std::span<NoteRow>(c.notes); };
  return s;
}

// Needs no copySegment: CopyLineGroups copies only line-level groups.
Spec<ToothRow> Tooth() {
  Spec<ToothRow> s;
  s.name = "ClmToothStatus";
  s.type = std::string(document::recurring::kToothStatus);
  for (int v = 1; v <= 3; ++v) {
    const std::string k = std::to_string(v);
    s.layout.rows.push_back({"ClmToothStatusToothNo" + k, "ClmToothStatusCode" + k});
    s.layout.segments.push_back("ClmToothStatusSeg" + k);
  }
  s.layout.shown = 3;
  s.layout.labelStem = "lblToothStatus#";
  s.layout.upButton = "BtnClmToothStatusUp";
  s.layout.downButton = "BtnClmToothStatusDown";
  s.values = {{&ToothRow::tooth, 2}, {&ToothRow::status, 1}};
  s.fields = {"RE_TSTNM", "RE_TSTTP"};
  s.capacity = document::kToothStatusRows;
  s.segment = ToothSegment;
  s.slots = [](document::WorkingCopy& c, int) { return std::span<ToothRow>(c.tooth); };
  return s;
}

// The payer counts from one in the names and from zero in the working copy. "PayerInsRefNo23" is
// therefore row 3 of payer 2, held in payers[1].
Spec<RefIdRow> PayerRefs(int payer) {
  const std::string p = std::to_string(payer);
  Spec<RefIdRow> s;
  s.name = "PayerInsRefNo" + p;
  s.type = std::string(document::refid::kPayerMisc);
  s.kind = row_kind::kRefId;
  s.payer = payer;
  for (int v = 1; v <= 3; ++v) {
    const std::string k = std::to_string(v);
    s.layout.rows.push_back({"PayerInsRefNo" + p + k, "PayerInsRefNoType" + p + k});
  }
  s.layout.shown = 3;
  s.layout.upButton = "BtnPayerInsRefIDLinesUp" + p;
  s.layout.downButton = "BtnPayerInsRefIDLinesDown" + p;
  s.values = {{&RefIdRow::id, 50}, {&RefIdRow::qualifier, 3}};
  s.fields = {"ID_ID", "ID_IDTP"};
  s.capacity = document::kPayerRefIdRows;
  // Captured by value, since the Spec keeps the function after this call has returned.
  s.slots = [payer](document::WorkingCopy& c, int) {
    return std::span<RefIdRow>(c.payers[static_cast<std::size_t>(payer - 1)].refIds);
  };
  s.window = [payer](document::WorkingCopy& c) { return &c.payers[static_cast<std::size_t>(payer - 1)].refIdRows; };
  return s;
}

Spec<RefIdRow> LineRefs() {
  Spec<RefIdRow> s;
  s.name = "LineMiscRefNo";
  s.type = std::string(document::refid::kLineMisc);
  s.kind = row_kind::kRefId;
  s.line = true;
  for (int v = 1; v <= 3; ++v) {
    const std::string k = std::to_string(v);
    s.layout.rows.push_back({"LineMiscRefNo" + k, "LineMiscRefNoType" + k, "LineMiscRefNoPayerID" + k});
  }
  s.layout.shown = 3;
  s.layout.upButton = "BtnLineMiscRefNoLinesUp";
  s.layout.downButton = "BtnLineMiscRefNoLinesDown";
  // Three columns here against the payers' two: a line's reference number also names the payer it
  // belongs to.
  s.values = {{&RefIdRow::id, 50}, {&RefIdRow::qualifier, 3}, {&RefIdRow::payerId, 30}};
  s.fields = {"ID_ID", "ID_IDTP", "ID_PAYID"};
  s.capacity = document::kLineMiscRefIdRows;
  // A copied line leaves its "6R" references behind.
  s.skipOnCopy = [](const RefIdRow& r) { return rows::Trim(r.qualifier) == "6R"; };
  s.slots = [](document::WorkingCopy& c, int l) {
    return std::span<RefIdRow>(c.lines[static_cast<std::size_t>(l)].miscRefIds);
  };
  return s;
}

}  // namespace

// The groups are found afterwards by the names set in their Specs, so a renamed Spec must be
// renamed in register_recurring.cpp too. Claim-level groups come first, then line-level ones.
std::vector<std::unique_ptr<RowGroupPort>> MakeRecurringRowGroups(form::ProfessionalFormContext& ctx) {
  std::vector<std::unique_ptr<RowGroupPort>> g;
  g.push_back(std::make_unique<Group<PaperworkRow>>(ctx, Paperwork(false)));
  g.push_back(std::make_unique<Group<NoteRow>>(ctx, Notes(false)));
  g.push_back(std::make_unique<Group<ToothRow>>(ctx, Tooth()));
  for (int p = 1; p <= 3; ++p) g.push_back(std::make_unique<Group<RefIdRow>>(ctx, PayerRefs(p)));
  g.push_back(std::make_unique<Group<PaperworkRow>>(ctx, Paperwork(true)));
  g.push_back(std::make_unique<Group<NoteRow>>(ctx, Notes(true)));
  g.push_back(std::make_unique<Group<RefIdRow>>(ctx, LineRefs()));
  return g;
}

}  // namespace claims::professional::recurring
