/*
 * Carries text from a screen control into the right row of a claim's tables and back into the
 * working copy. ParseLinkedField fills the shared binding, Position stands the bound table on the
 * bound row, and StoreBound then stores the text and has Refresh read the result back. Detail rows
 * first reach the line, SVD row or payer they belong to through Owner, which runs Position again
 * for that owner. The position memories (linePos_, payerPos_, cobPos_ and the like) note where
 * each table handle was left, so that a repeated request needs no lookup. They hold true as long
 * as the handles move through these methods; after any other move InvalidateRowMemories has to run
 * before the next Position.
 */
#include <algorithm>
#include <span>
#include <string>

#include "claims/document/child_row_writing.h"
#include "claims/document/locate_or_append.h"
#include "claims/document/payer_read_failure.h"
#include "claims/framework/typed_store.h"
#include "claims/professional/document/professional_document.h"
#include "core/core_state.h"

namespace claims::professional::document {

using dbaccess::TCBTable;

namespace {

using namespace row_kind;

using claims::document::key_fields::Assign;

// Gives the remembered row of one type by reference, so that the caller can also assign it. A type
// not met before starts at 9999, which stands for no remembered row. References into a std::map
// survive later insertions, which Position relies on when it keeps a pointer to an entry.
int& Memory(std::map<std::string, int, std::less<>>& m, std::string_view key) {
  auto it = m.find(key);
  if (it == m.end()) it = m.emplace(std::string(key), 9999).first;
  return it->second;
}
// The types in one map share a single table handle, so reaching a row of one type moves the handle
// off the rows of the others. If CP stood on row 2 and MP row 0 is reached next, MP keeps 0 and CP
// goes back to 9999, so the next CP request looks its row up again.
void ForgetAllBut(std::map<std::string, int, std::less<>>& m, std::string_view key) {
  for (auto& [k, v] : m)
    if (k != key) v = 9999;
}

bool Lists(std::span<const std::string_view> fields, std::string_view field) {
  return std::find(fields.begin(), fields.end(), field) != fields.end();
}

// Whether a companion's stored value is one the clean-up keeps the row for.
bool CompanionValueKept(int kind, std::string_view field, const std::string& value) {
  // A value that does not count as set for its field cannot keep the row, whichever list the field
  // is in.
  if (!StoredValueSet(field, value)) return false;
  if (kind == kLineExt) return Lists(LineExtFields(), field);
  if (kind == kCmn) return Lists(CmnFields(), field);
  // The attachment fields are spread over pages, and being listed on one page is enough.
  for (int page = 0; page < kAttachPages; ++page)
    if (Lists(AttachPageFields(page), field)) return true;
  return false;
}

}  // namespace

void ProfessionalDocument::StopOnPayerReadFailure(int slot, int rc) {
  claims::document::StopOnPayerReadFailure(core_, interaction_, slot, rc);
}

// Makes the next Position of each kind look its row up again instead of trusting the handle. The
// record numbers in the working copy are untouched, so rows already found stay known. For payers
// 99 plays the part that kNone plays elsewhere, as in the payer case of Position.
void ProfessionalDocument::InvalidateRowMemories() {
  payerPos_ = 99;
  linePos_ = extPos_ = attachPos_ = cmnPos_ = svdPos_ = msclPos_ = nameLine_ = kNone;
  mscpPos_ = {kNone, kNone, kNone};
  cobPos_.clear();
  recurringPos_.clear();
  refIdPos_.clear();
  nameType_.clear();
}

// Resolves the control and its linked field text into binding, which later calls read; whatever
// was bound before is replaced.
void ProfessionalDocument::ParseLinkedField(std::string_view control, std::string_view linkedField) {
  framework::ResolveLinkedField(framework::ProfessionalPrefixes(), control, linkedField, pageTop, binding);
  CurrentSvdRow();
}

// The same for a linked field that was parsed beforehand, so the prefixes and the control name are
// not needed here.
void ProfessionalDocument::ParseLinkedField(std::string_view, const framework::ParsedLinkedField& parsed) {
  framework::ResolveLinkedField(parsed, pageTop, binding);
  CurrentSvdRow();
}

void ProfessionalDocument::CurrentSvdRow() {
  // An SVD field without a row part is a detail of the current SVD row.
  if (binding.tableCode == kSvd && !binding.hasRow) {
    // A negative currentSvd falls back to row 0. Position and Refresh use the same fallback for
    // line CAS rows, so all of them mean the same SVD row.
    binding.hasRow = true;
    binding.rowIndex = currentSvd < 0 ? 0 : currentSvd;
  }
}

// Common way to a child row for every kind: the caller names the table, the record number to use
// and update, whether a row may be appended, and the keys a new row gets. Returns whether the
// table stands on the row; keeping the position memory in step with that result is the caller's
// job.
bool ProfessionalDocument::Locate(TCBTable& table, std::int32_t& recNo, bool append, framework::ChildRowKeys keys,
                                  std::string_view appendText, std::string_view lockText, int payerSlot) {
  claims::document::LocateOrAppendRequest r;
  r.table = &table;
  r.recNo = &recNo;
  r.append = append;
  r.keys = std::move(keys);
  r.words = {appendText, lockText};
  r.report = [this](std::string_view m) { ReportDatabaseError(m); };
  // The edit of the claim has to be under way before a row is added to it. While a claim is
  // loading, or when no startClaimEdit is set, the append goes ahead without it.
  r.beforeAppend = [this] {
    if (!loading && startClaimEdit) startClaimEdit();
  };
  r.lock = rowLock;
  // Of the kinds in Position, the payer row alone passes its slot, so a read error there stops
  // through StopOnPayerReadFailure. The other kinds leave this handler unset.
  if (payerSlot >= 0) r.onReadError = [this, payerSlot](int rc) { StopOnPayerReadFailure(payerSlot, rc); };
  return claims::document::LocateOrAppendChildRow(r);
}

// Gathers what differs between the three tables that hold one extra row per claim line. The
// memory, record number and waiting list refer to the document's own, so an assignment through the
// returned value changes the line itself, even when that value is const. A kind other than
// kLineExt or kAttach is taken as the CMN row.
ProfessionalDocument::CompanionRow ProfessionalDocument::CompanionOf(int kind, LineRecord& l) {
  switch (kind) {
    case kLineExt:
      return {tables.lineExt, l.extRecNo, extPos_, l.waiting[0], "",
              "Unable to append extended claim lines table record.",
              "Extended claim lines lock failed (position) ... rc = "};
    case kAttach:
      return {tables.attach, l.attachRecNo, attachPos_, l.waiting[1], "A_ANSICVT",
              "Unable to append claim line attachment table record.",
              "Claim line attachment lock failed (position) ... rc = "};
    default:
      return {tables.cmn, l.cmnRecNo, cmnPos_, l.waiting[2], "D_ANSICVT",
              "Unable to append claim line DMEPOS attachment table record.",
              "Claim line DMEPOS attachment lock failed (position) ... rc = "};
  }
}

framework::ChildRowKeys ProfessionalDocument::CompanionKeys(const CompanionRow& c, int line) const {
  const std::int32_t claimNo = claim;
  const std::string ansi(c.ansiField);
  return [=](DATA4 d) {
    return Assign(d, "CLAIM", claimNo) && Assign(d, "LINE", line + 1L) &&
           (ansi.empty() || Assign(d, ansi.c_str(), kAnsiConverted));
  };
}

// Brings one companion table to the given line, in one of three ways: it is there already, it has
// a row that is located by record number, or it has no row yet and gets a prepared blank buffer.
// The line must be a valid index, which PositionLine checks before calling.
bool ProfessionalDocument::Companion(int kind, int line, bool append) {
  LineRecord& l = copy.lines[static_cast<std::size_t>(line)];
  const CompanionRow c = CompanionOf(kind, l);
  if (c.memory == line) return true;
  // A known row is located even when append is set. Without a row, and with append refused, the
  // lookup below runs with record number 0. The inner branch is reached when a row is wanted but
  // the table is not open.
  if (c.recNo > 0 || !append || !c.table.IsOpen()) {
    if (c.recNo <= 0 && append) {
      // Reported as a failed append, as before the row was made lazily.
      std::int32_t none = 0;
      // The record number goes to a local, so the line still counts as having no row afterwards.
      Locate(c.table, none, true, CompanionKeys(c, line), c.appendText, c.lockText);
      c.memory = kNone;
      return false;
    }
    // A negative record number is treated like 0, and the copy keeps Locate from changing the
    // line's own. No keys are passed, because nothing is appended on this path.
    std::int32_t stored = c.recNo < 0 ? 0 : c.recNo;
    const bool ok = Locate(c.table, stored, false, {}, c.appendText, c.lockText);
    c.memory = ok ? line : kNone;
    return ok;
  }
  // No row until a value with data is stored: the handle stands at the end
  // of the file on a blank buffer with the row's keys and what was stored
  // so far, which reads as the row would and which no write reaches.
  c.table.Go(0);
  const DATA4 d = c.table.DataHandle();
  CompanionKeys(c, line)(d);
  // Replayed in the order they were stored, so that for a field stored twice the later text wins.
  for (const WaitingStore& w : c.waiting) claims::document::StoreBoundText(&c.table, w.field, w.text, false, nullptr);
  // CodeBase flushes a record buffer marked as changed when the handle moves on. Clearing the mark
  // keeps the blank row out of the file.
  d4changed(d, 0);
  c.memory = line;
  return true;
}

// Stores into a companion that has no row yet, on the blank buffer that Companion prepared. The
// text is tried on the buffer first; a value that would not keep the row is put on the waiting
// list, and the first one that would makes the row and takes the waiting ones along. So opening a
// line or storing blanks leaves no empty companion rows behind.
bool ProfessionalDocument::StoreIntoMissingCompanion(int kind, std::string_view text, std::string* problem) {
  const int line = currentLine < 0 ? 0 : currentLine;
  LineRecord& l = copy.lines[static_cast<std::size_t>(line)];
  const CompanionRow c = CompanionOf(kind, l);
  TCBTable& t = c.table;
  const std::string& field = binding.fieldName;
  const bool assigned = claims::document::StoreBoundText(&t, field, text, false, problem);
  // Cleared whether or not the store worked, since the buffer may have been marked either way.
  d4changed(t.DataHandle(), 0);
  if (!assigned) return false;
  // Judged by what the field holds after the store, not by the text as given, because the field
  // may hold it in another form.
  if (!CompanionValueKept(kind, field, t.FieldAsString(field))) {
    // The caller sees success although nothing was written. Companion replays the entry when the
    // handle comes back to this line.
    c.waiting.push_back({field, std::string(text)});
    Refresh(t);
    return true;
  }
  // A fresh local, so a failed append leaves the line's record number and waiting list as they
  // were, and a later store can try again.
  std::int32_t recNo = 0;
  if (!Locate(t, recNo, true, CompanionKeys(c, line), c.appendText, c.lockText)) {
    // The handle may have left the prepared buffer, so it no longer counts as standing on this
    // line.
    c.memory = kNone;
    return false;
  }
  // From here on the row exists, and StoreBound sends later stores straight to the table. The
  // waiting texts go in before the list is cleared and before the new text, so the newest store to
  // a field comes last.
  c.recNo = recNo;
  for (const WaitingStore& w : c.waiting) claims::document::StoreBoundText(&t, w.field, w.text, false, nullptr);
  c.waiting.clear();
  if (!claims::document::StoreBoundText(&t, field, text, true, problem)) return false;
  Refresh(t);
  return true;
}

// Moves the lines table and its companion tables together; the companion cases of Position merely
// check that this has happened. An index outside copy.lines fails without disturbing the current
// position.
bool ProfessionalDocument::PositionLine(int line, bool create) {
  if (line == linePos_) return true;
  if (line < 0 || line >= static_cast<int>(copy.lines.size())) return false;
  LineRecord& l = copy.lines[static_cast<std::size_t>(line)];
  const std::int32_t claimNo = claim;
  if (!Locate(tables.lines, l.recNo, create, [=](DATA4 d) {
        return Assign(d, "CLAIM", claimNo) && Assign(d, "LINE", line + 1L);
      }, "Unable to append claim lines table record.", "Claim lines lock failed (position) ... rc = ")) {
    // After a failed lookup the handle's place is not known, so the next request must not take the
    // shortcut above.
    linePos_ = kNone;
    return false;
  }
  linePos_ = line;
  // The companions of a stored line are there whether or not the store may
  // create rows: a stored row, or one made by the first value with data; a
  // claim that takes no writes gets none and reads them empty.
  const bool companions = gate.Allows(framework::ClaimWrite::ClaimData);
  if (!Companion(kLineExt, line, companions)) return false;
  if (!Companion(kAttach, line, companions)) return false;
  // With the setting off, the CMN table is left where it is and the line counts as positioned
  // without it.
  if (!core_.settings.Enable1500CmnAttachmentSupport) return true;
  return Companion(kCmn, line, companions);
}

// A payer is appended for a row of its own only when that row is there or
// is being made: a row that is neither fails anyway, and the payer appended
// for it would be a blank one that the clean-up deletes again.
bool ProfessionalDocument::OwnerWanted(bool create, const std::int32_t* recNo) {
  // A null record number means that the row is out of range, so create alone decides.
  return create || (recNo && *recNo > 0);
}

// Positions the row that the bound row belongs to by pointing the binding at it for one call of
// Position. The binding is put back on success and on failure, since the caller goes on to read
// its type and row. Position does not ask the gate about create, so callers pass a value that has
// already been through it.
bool ProfessionalDocument::Owner(int kind, int row, bool create) {
  const framework::LinkedBinding saved = binding;
  binding.tableCode = kind;
  binding.hasRow = true;
  binding.rowIndex = row;
  const bool ok = Position(create);
  binding = saved;
  return ok;
}

// A claim that takes no writes can still be positioned on rows it has; the gate takes away just
// the right to append.
bool ProfessionalDocument::PositionLinkedRecord(bool create) {
  return Position(create && gate.Allows(framework::ClaimWrite::ClaimData));
}

// Stands the bound table on the bound row, appending it when create is set. The cases share one
// pattern: position the owner, return if the memory already names this row, check the range,
// locate by record number, then note the new place. The owner comes first even on a memory hit,
// because code that follows also relies on the owner's table.
bool ProfessionalDocument::Position(bool create) {
  const int kind = binding.tableCode;
  const int row = binding.rowIndex;
  const int line = currentLine < 0 ? 0 : currentLine;
  const std::int32_t claimNo = claim;
  // A line field without a row part is a detail of the current line: the
  // table stands on that line's row, whatever row was reached last.
  if (kind == kLine && !binding.hasRow) return PositionLine(line, create);
  // Without a row part there is nothing to move to. Names are the exception: they have one row per
  // type and place, and their case does not use the row number.
  if (!binding.hasRow && kind != kName) return true;
  switch (kind) {
    case kHeader:
      return true;
    case kLineExt:
      // Companions are not moved here. They stand on the right line if PositionLine was run for
      // it, otherwise the call fails.
      return extPos_ == line;
    case kAttach:
      return attachPos_ == line;
    case kCmn:
      return cmnPos_ == line;
    case kPayer: {
      if (row == payerPos_) return true;
      if (row < 0 || row >= kPayerSlots) return false;
      // Row 0 is written with sequence 1. The last argument is the slot that turns on the payer
      // read-failure handler.
      const bool ok = Locate(tables.payers, copy.payers[static_cast<std::size_t>(row)].recNo, create, [=](DATA4 d) {
        return Assign(d, "CP_CLAIM", claimNo) && Assign(d, "CP_PAYSEQ", TwoDigitSeq(row + 1)) &&
               Assign(d, "CP_ANSICVT", kAnsiConverted);
      }, "Unable to append claim payer table record.",
         payerLockWords.empty() ? std::string_view("Claim payer lock failed (position) ... rc = ") : payerLockWords, row);
      payerPos_ = ok ? row : 99;
      // The misc ID rows hang on a payer, so their memories are dropped with each payer lookup,
      // successful or not.
      mscpPos_ = {kNone, kNone, kNone};
      return ok;
    }
    case kLine:
      return PositionLine(row, create);
    case kSvd: {
      // Asked apart from create: the owning line may be appended when the gate allows it, even if
      // the row itself may only be found.
      const bool allowed = gate.Allows(framework::ClaimWrite::ClaimData);
      if (!Owner(kLine, line, allowed)) return false;
      if (row == svdPos_) return true;
      LineRecord& l = copy.lines[static_cast<std::size_t>(line)];
      if (row < 0 || row >= static_cast<int>(l.svd.size())) return false;
      const bool ok = Locate(tables.lineCob, l.svd[static_cast<std::size_t>(row)].recNo, create, [=](DATA4 d) {
        return Assign(d, "LC_CLAIM", claimNo) && Assign(d, "LC_LINE", line + 1L) && Assign(d, "LC_SVDLN", row + 1L);
      }, "Unable to append claim SVD lines table record.", "Claim SVD lines lock failed (position) ... rc = ");
      svdPos_ = ok ? row : kNone;
      return ok;
    }
    case kCob: {
      const std::string type = binding.cobType;
      const bool allowed = gate.Allows(framework::ClaimWrite::ClaimData);
      std::int32_t* recNo = nullptr;
      long a = 0, b = 0;
      if (type == cob::kLineCas) {
        if (!Owner(kLine, line, allowed)) return false;
        const int svd = currentSvd < 0 ? 0 : currentSvd;
        // When rows may not be made, a failed SVD position does not end the call here; the record
        // number check below decides instead.
        if (!Owner(kSvd, svd, create) && create) return false;
        LineRecord& l = copy.lines[static_cast<std::size_t>(line)];
        // Read after Owner, which may just have appended the SVD row and filled in its number. A
        // CAS row is not placed under an SVD row that does not exist.
        if (svd >= static_cast<int>(l.svd.size()) || l.svd[static_cast<std::size_t>(svd)].recNo == 0) return false;
        auto& cas = l.svd[static_cast<std::size_t>(svd)].cas;
        if (row == Memory(cobPos_, type)) return true;
        if (row < 0 || row >= static_cast<int>(cas.size())) return false;
        recNo = &cas[static_cast<std::size_t>(row)].recNo;
        a = line + 1;
        b = svd + 1;
      } else {
        const bool cas = type == cob::kPrimaryCas || type == cob::kSecondaryCas;
        const bool moa = type == cob::kPrimaryMoa || type == cob::kSecondaryMoa;
        if (!cas && !moa) return false;
        // The payer is told by the type, not by the row: primary types belong to slot 0, secondary
        // ones to slot 1.
        const int slot = type == cob::kPrimaryCas || type == cob::kPrimaryMoa ? 0 : 1;
        PayerRecord& p = copy.payers[static_cast<std::size_t>(slot)];
        const int size = static_cast<int>(cas ? p.cas.size() : p.moa.size());
        const bool inRange = row >= 0 && row < size;
        // Left null when out of range, so OwnerWanted does not ask for a payer on behalf of a row
        // that cannot be reached, unless create is set.
        if (inRange)
          recNo = cas ? &p.cas[static_cast<std::size_t>(row)].recNo : &p.moa[static_cast<std::size_t>(row)].recNo;
        if (!Owner(kPayer, slot, allowed && OwnerWanted(create, recNo))) return false;
        if (row == Memory(cobPos_, type)) return true;
        if (!inRange) return false;
      }
      const bool ok = Locate(tables.cob, *recNo, create, [=](DATA4 d) {
        return Assign(d, "CO_CLAIM", claimNo) && Assign(d, "CO_TYPE", type) && Assign(d, "CO_LNSEQA", a) &&
               Assign(d, "CO_LNSEQB", b) && Assign(d, "CO_LNSEQC", row + 1L);
      }, "Unable to append CAS COB table record.", "Claim CAS COB lines lock failed (position) ... rc = ");
      Memory(cobPos_, type) = ok ? row : kNone;
      // All COB types live in one table, so the other types' places are lost even when this lookup
      // failed.
      ForgetAllBut(cobPos_, type);
      return ok;
    }
    case kRecurring: {
      const std::string type = binding.recurringType;
      const RowType* rt = FindRowType(kRecurringTable, type);
      if (!rt) return false;
      long seqb = 0;
      if (rt->owner == RowOwner::Line) {
        if (!Owner(kLine, line, gate.Allows(framework::ClaimWrite::ClaimData))) return false;
        seqb = line + 1;
      }
      if (row == Memory(recurringPos_, type)) return true;
      // maxRow bounds the fixed row lists indexed below, so the check has to come before the
      // record number is picked.
      if (row < 0 || row >= rt->maxRow) return false;
      std::int32_t* recNo = nullptr;
      LineRecord& l = copy.lines[static_cast<std::size_t>(line)];
      const auto r = static_cast<std::size_t>(row);
      if (type == recurring::kClaimPaperwork) recNo = &copy.claimPaperwork[r].recNo;
      if (type == recurring::kLinePaperwork) recNo = &l.paperwork[r].recNo;
      if (type == recurring::kClaimNote) recNo = &copy.notes[r].recNo;
      if (type == recurring::kLineNote) recNo = &l.notes[r].recNo;
      if (type == recurring::kToothStatus) recNo = &copy.tooth[r].recNo;
      const bool ok = Locate(tables.recurring, *recNo, create, [=](DATA4 d) {
        return Assign(d, "RE_CLAIM", claimNo) && Assign(d, "RE_TYPE", type) && Assign(d, "RE_SEQA", 0L) &&
               Assign(d, "RE_SEQB", seqb) && Assign(d, "RE_SEQC", row + 1L);
      }, "Unable to append recurring info table record.",
                             "Claim recurring info record lock failed (position) ... rc = ");
      Memory(recurringPos_, type) = ok ? row : kNone;
      ForgetAllBut(recurringPos_, type);
      return ok;
    }
    case kName: {
      const NameType* nt = FindNameType(binding.nameType);
      if (!nt) return false;
      // Held by reference on purpose: TypeSlot finds the place of the table's own entry and gives
      // -1 for a copy.
      const RowType& rt = *FindRowType(kNameTable, nt->code);
      const bool lineLevel = nt->owner == RowOwner::Line;
      if (lineLevel && !Owner(kLine, line, gate.Allows(framework::ClaimWrite::ClaimData))) return false;
      const int place = lineLevel ? line : kNone;
      // The type alone is not enough, since each line has its own row of the same type.
      // Claim-level names use kNone as their place.
      if (nameType_ == nt->code && nameLine_ == place) return true;
      const auto slot = static_cast<std::size_t>(TypeSlot(rt));
      std::int32_t& recNo =
          lineLevel ? copy.lines[static_cast<std::size_t>(line)].names[slot].recNo : copy.claimNames[slot].recNo;
      const long seqb = lineLevel ? line + 1 : 0;
      const NameType n = *nt;
      const bool ok = Locate(tables.names, recNo, create, [=](DATA4 d) {
        return Assign(d, "NM_CLAIM", claimNo) && Assign(d, "NM_TYPE", n.code) && Assign(d, "NM_SEQA", 0L) &&
               Assign(d, "NM_SEQB", seqb) && Assign(d, "NM_SEQC", 0L) && Assign(d, "NM_QUAL", n.entityCode) &&
               Assign(d, "NM_ENTCD", n.entityType);
      }, "Unable to append recurring Name table record.", "Claim recurring Name record lock failed (position) ... rc = ");
      nameType_ = ok ? std::string(nt->code) : std::string();
      nameLine_ = ok ? place : kNone;
      return ok;
    }
    case kRefId: {
      const std::string type = binding.refIdType;
      const RowType* rt = FindRefIdType(type);
      if (!rt) return false;
      const bool allowed = gate.Allows(framework::ClaimWrite::ClaimData);
      long seqb = 0;
      // Payer misc, line misc and the remaining types keep their places in different members; this
      // points to the one in use, so the lookup and its bookkeeping can be shared.
      int* memory = nullptr;
      std::int32_t* recNo = nullptr;
      const auto r = static_cast<std::size_t>(row);
      const bool inRange = row >= 0 && row < rt->maxRow;
      // Two indexes are in play here: groupIndex picks the payer and row picks the ID under it.
      // Payer 2 with row 14 is written as ID_SEQB 3 and ID_SEQC 15.
      if (type == refid::kPayerMisc) {
        const int payer = binding.groupIndex;
        if (payer < 0 || payer >= kPayerSlots) return false;
        if (inRange) recNo = &copy.payers[static_cast<std::size_t>(payer)].refIds[r].recNo;
        if (!Owner(kPayer, payer, allowed && OwnerWanted(create, recNo))) return false;
        memory = &mscpPos_[static_cast<std::size_t>(payer)];
        if (row == *memory) return true;
        if (!inRange) return false;
        seqb = payer + 1;
      } else if (rt->owner == RowOwner::Line) {
        if (!Owner(kLine, line, allowed)) return false;
        LineRecord& l = copy.lines[static_cast<std::size_t>(line)];
        memory = type == refid::kLineMisc ? &msclPos_ : &Memory(refIdPos_, type);
        if (row == *memory) return true;
        if (!inRange) return false;
        recNo = type == refid::kLineMisc ? &l.miscRefIds[r].recNo
                                         : &l.refIds[static_cast<std::size_t>(TypeSlot(*rt))][r].recNo;
        seqb = line + 1;
      } else {
        memory = &Memory(refIdPos_, type);
        if (row == *memory) return true;
        if (!inRange) return false;
        recNo = &copy.claimRefIds[static_cast<std::size_t>(TypeSlot(*rt))][r].recNo;
      }
      const bool ok = Locate(tables.refIds, *recNo, create, [=](DATA4 d) {
        return Assign(d, "ID_CLAIM", claimNo) && Assign(d, "ID_TYPE", type) && Assign(d, "ID_SEQA", 0L) &&
               Assign(d, "ID_SEQB", seqb) && Assign(d, "ID_SEQC", row + 1L);
      }, "Unable to append recurring ID table record.", "Claim recurring ID record lock failed (position) ... rc = ");
      // Written through memory after the clearing below, so the entry in use ends up with the new
      // place whatever was cleared before.
      const int kept = ok ? row : kNone;
      // Each kind forgets the others.
      if (type == refid::kPayerMisc) {
        for (auto& [k, v] : refIdPos_) v = kNone;
        for (std::size_t p = 0; p < mscpPos_.size(); ++p)
          if (static_cast<int>(p) != binding.groupIndex) mscpPos_[p] = kNone;
        msclPos_ = kNone;
      } else {
        ForgetAllBut(refIdPos_, type);
        mscpPos_ = {kNone, kNone, kNone};
        if (type != refid::kLineMisc) msclPos_ = kNone;
      }
      *memory = kept;
      return ok;
    }
    default:
      return false;
  }
}

// Leaves the control's field in binding after the call. With create set, a missing row may be
// appended, provided the gate agrees.
bool ProfessionalDocument::StoreControlToRow(std::string_view control, std::string_view linkedField,
                                             std::string_view text, bool create, std::string* problem) {
  ParseLinkedField(control, linkedField);
  return StoreBound(create, text, problem);
}

// The row is given by the caller instead of being read from the linked field. Create is false, so
// Position may find the bound row but not append it.
bool ProfessionalDocument::StoreToLine(std::string_view control, std::string_view field, int line,
                                       std::string_view text, std::string* problem) {
  framework::ResolveLinkedFieldOnRow(framework::ProfessionalPrefixes(), control, field, line, binding);
  return StoreBound(false, text, problem);
}

// Order matters: the table must stand on the row before the store, and Refresh needs the handle
// still there afterwards. A refused gate fails the store, but the tables have been positioned by
// then. When the store itself fails the working copy is left alone.
bool ProfessionalDocument::StoreBound(bool create, std::string_view text, std::string* problem) {
  if (!PositionLinkedRecord(create)) return false;
  if (!gate.Allows(framework::ClaimWrite::ClaimData)) return false;
  const int kind = binding.tableCode;
  if (kind == kLineExt || kind == kAttach || kind == kCmn) {
    const int line = currentLine < 0 ? 0 : currentLine;
    // A companion without a row stands on a blank buffer, so a normal store would have no record
    // to go to.
    if (CompanionOf(kind, copy.lines[static_cast<std::size_t>(line)]).recNo <= 0)
      return StoreIntoMissingCompanion(kind, text, problem);
  }
  TCBTable* table = TableOfKind(kind);
  if (!claims::document::StoreBoundText(table, binding.fieldName, text, kind != kHeader, problem)) return false;
  Refresh(*table);
  return true;
}

// Reads the row back from the table, so the working copy holds the value as the field took it. The
// binding must be the one that Position has just accepted, as the detail cases use its indexes
// without checking them again.
void ProfessionalDocument::Refresh(TCBTable& t) {
  using claims::document::ReadRowFields;
  const auto row = static_cast<std::size_t>(binding.rowIndex);
  const auto line = static_cast<std::size_t>(currentLine < 0 ? 0 : currentLine);
  const auto svd = static_cast<std::size_t>(currentSvd < 0 ? 0 : currentSvd);
  // Null when the current line has no entry in the copy; the line and companion cases test for it.
  LineRecord* current = line < copy.lines.size() ? &copy.lines[line] : nullptr;
  switch (binding.tableCode) {
    case kLine:
      // A line field without a row part is a detail of the current line.
      if (binding.hasRow) {
        if (row < copy.lines.size()) copy.lines[row].values.Read(t);
      } else if (current) {
        current->values.Read(t);
      }
      break;
    case kLineExt:
      if (current) current->ext.Read(t);
      break;
    case kAttach:
      if (current)
        for (FieldValues& page : current->pages)
          for (std::string_view f : page.fields())
            if (f == binding.fieldName) page.Set(f, t.FieldAsString(binding.fieldName));
      break;
    case kCmn:
      if (current) current->cmn.Set(binding.fieldName, t.FieldAsString(binding.fieldName));
      break;
    case kSvd:
      ReadRowFields(t, current->svd[row], SvdFields());
      break;
    case kCob:
      // The line CAS row is passed as a function, so the current line and SVD row are not touched
      // unless it is called.
      claims::document::RefreshCobRow(t, binding.cobType, copy.payers, [&]() -> CasRow& {
        return current->svd[svd].cas[row];
      }, row);
      break;
    case kRecurring: {
      const std::string& type = binding.recurringType;
      if (type == recurring::kClaimPaperwork) ReadRowFields(t, copy.claimPaperwork[row], PaperworkFields());
      if (type == recurring::kLinePaperwork) ReadRowFields(t, current->paperwork[row], PaperworkFields());
      if (type == recurring::kClaimNote) ReadRowFields(t, copy.notes[row], claims::document::NoteFields());
      if (type == recurring::kLineNote) ReadRowFields(t, current->notes[row], claims::document::NoteFields());
      if (type == recurring::kToothStatus) ReadRowFields(t, copy.tooth[row], ToothFields());
      break;
    }
    case kName: {
      const RowType* rt = FindRowType(kNameTable, binding.nameType);
      const auto slot = static_cast<std::size_t>(TypeSlot(*rt));
      NameRow& n = rt->owner == RowOwner::Claim ? copy.claimNames[slot] : current->names[slot];
      ReadRowFields(t, n, claims::document::NameFields());
      break;
    }
    case kRefId: {
      const RowType* rt = FindRefIdType(binding.refIdType);
      RefIdRow* r = nullptr;
      // Chooses the list the same way as Position does. The two must stay in step, or the row read
      // here would land in another row's copy.
      if (rt->code == refid::kPayerMisc) {
        r = &copy.payers[static_cast<std::size_t>(binding.groupIndex)].refIds[row];
      } else if (rt->code == refid::kLineMisc) {
        r = &current->miscRefIds[row];
      } else if (rt->owner == RowOwner::Claim) {
        r = &copy.claimRefIds[static_cast<std::size_t>(TypeSlot(*rt))][row];
      } else {
        r = &current->refIds[static_cast<std::size_t>(TypeSlot(*rt))][row];
      }
      ReadRowFields(t, *r, claims::document::RefIdFields());
      break;
    }
    default:
      break;
  }
}

// The header is a pointer the document holds, unlike the child tables, and is returned as it is. A
// kind without a table gives null.
dbaccess::TCBTable* ProfessionalDocument::TableOfKind(int kind) {
  switch (kind) {
    case kHeader: return header;
    case kPayer: return &tables.payers;
    case kLine: return &tables.lines;
    case kLineExt: return &tables.lineExt;
    case kAttach: return &tables.attach;
    case kCmn: return &tables.cmn;
    case kCob: return &tables.cob;
    case kSvd: return &tables.lineCob;
    case kRecurring: return &tables.recurring;
    case kName: return &tables.names;
    case kRefId: return &tables.refIds;
    default: return nullptr;
  }
}

}  // namespace claims::professional::document
