/*
 * Takes the text of a form control to the stored row it is bound to, adding the row when it does
 * not exist yet. StoreControlToRow resolves the control into the shared member binding, has the
 * row positioned, writes the field and reads the row back into the working copy. Position is the
 * core: it finds the record number in the copy, or seeks it for codes, and calls itself to place
 * owner rows first. It remembers the last place per kind of row in positioned_, so whatever moves
 * a table or replaces rows elsewhere has to clear those memories. Because binding is shared,
 * nested calls must restore it.
 */
#include <cstdio>
#include <string>

#include "claims/document/child_row_writing.h"
#include "claims/document/payer_read_failure.h"
#include "claims/framework/child_rows.h"
#include "claims/framework/typed_store.h"
#include "claims/institutional/document/institutional_document.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/reindex_marks.h"
#include "dbaccess/cb_errors.h"
#include "edits/program_exit.h"

namespace claims::institutional::document {

using dbaccess::TCBTable;

namespace {

using namespace row_kind;

// The lock text ends in "rc = " because Position adds the result code and the engine's error text
// to it.
struct Wording {
  const char* append;
  const char* lock;
};
// Indexed directly by the kind of row with no range check, so the entries must stay in the order
// of the row_kind values. The two empty entries at the start keep the later ones in place.
const Wording& WordingOf(int kind) {
  static const Wording w[] = {
      {"", ""},
      {"", ""},
      {"Unable to append claim payer table record.", "Claim payer lock failed (position) ... rc = "},
      {"Unable to append claim lines table record.", "Claim lines lock failed (position) ... rc = "},
      {"Unable to append claim codes table record.", "Claim codes lock failed (position) ... rc = "},
      {"Unable to append CAS COB table record.", "Claim CAS COB lines lock failed (position) ... rc = "},
      {"Unable to append claim SVD lines table record.", "Claim SVD lines lock failed (position) ... rc = "},
      {"Unable to append recurring info table record.",
       "Claim recurring info record lock failed (position) ... rc = "},
      {"Unable to append recurring Name table record.",
       "Claim recurring Name record lock failed (position) ... rc = "},
      {"Unable to append recurring ID table record.", "Claim recurring ID record lock failed (position) ... rc = "},
  };
  return w[kind];
}

using claims::document::key_fields::Assign;

}  // namespace

// Needed after rows are reloaded or deleted outside Position, which takes a matching memory as
// proof that the table already stands on the row.
void InstitutionalDocument::InvalidateRowMemories() {
  for (RowMemory& m : positioned_) m.set = false;
}

// Lists the claim's code rows in type and sequence order, reading the table because codes are not
// in the working copy. A table that is not open gives an empty list.
std::vector<InstitutionalDocument::CodeRowPlace> InstitutionalDocument::ClaimCodeRows() {
  TCBTable& t = tables.codes;
  // The scan below moves the codes table, so the remembered code row would no longer be the
  // current record.
  positioned_[static_cast<std::size_t>(kCode)].set = false;
  std::vector<CodeRowPlace> rows;
  if (!t.IsOpen()) return rows;
  t.SetTag(std::string(kCodesTypeSeqTag));
  // Only the first ten characters of the key are kept as the claim part, so the soft seek lands on
  // the claim's first code row whatever its type.
  const std::string claimKey = CodeRowKey(claim, "", 0).substr(0, 10);
  for (t.SoftSeek(claimKey); !t.Eof() && t.FieldAsInteger("CD_CLAIM") == claim; t.Skip(1)) {
    std::string type = t.FieldAsStringRaw("CD_TYPE"), seq = t.FieldAsStringRaw("CD_SEQ");
    // The tag keeps equal type and sequence pairs next to each other, so comparing with the last
    // entry finds duplicates. The first record of such a run is kept.
    if (!rows.empty() && rows.back().type == type && rows.back().seq == seq) continue;
    rows.push_back({std::move(type), std::move(seq), static_cast<std::int32_t>(t.RecNo())});
  }
  return rows;
}

// Does nothing while the load guard is active, so filling the form does not put the claim into
// edit mode. The callback is optional.
void InstitutionalDocument::StartMasterEdit() {
  if (guards.load.loading()) return;
  if (startMasterEdit) startMasterEdit();
}

void InstitutionalDocument::ParseLinkedField(std::string_view control, std::string_view linkedField) {
  framework::ParseLinkedField(framework::InstitutionalPrefixes(), control, linkedField,
                              [this](framework::LinkedBinding& b) { return PageTopOf(b); }, binding);
}

// Takes a field that has already been parsed, so only the part that depends on the current page
// and line is worked out again. The control name is not needed for that.
void InstitutionalDocument::ParseLinkedField(std::string_view, const framework::ParsedLinkedField& parsed) {
  framework::ResolveLinkedField(parsed, [this](framework::LinkedBinding& b) { return PageTopOf(b); }, binding);
}

// Gives the position of the first row shown in the group the binding belongs to, which resolving
// uses to turn a place on the page into a row. Groups with no current owner, and unknown types,
// give 0.
int InstitutionalDocument::PageTopOf(framework::LinkedBinding& b) {
  const int line = copy.currentLine < 0 ? 0 : copy.currentLine;
  LineRow* current = line < copy.lines.size() ? &copy.lines[line] : nullptr;
  switch (b.tableCode) {
    case kLine:
      return copy.lines.top();
    case kSvd:
      return current ? current->svd.top() : 0;
    case kCob: {
      const std::string& t = b.cobType;
      if (t == cob::kPrimaryCas) return copy.payers[0].cas.top();
      if (t == cob::kPrimaryMoa) return copy.payers[0].moa.top();
      if (t == cob::kSecondaryCas) return copy.payers[1].cas.top();
      if (t == cob::kSecondaryMoa) return copy.payers[1].moa.top();
      // Line CAS rows are shown for the current SVD of the current line, so both have to exist. A
      // negative current position, meaning none chosen, is read as the first.
      if (t == cob::kLineCas && current) {
        const int svd = current->svd.current() < 0 ? 0 : current->svd.current();
        return svd < current->svd.size() ? current->svd[svd].cas.top() : 0;
      }
      return 0;
    }
    case kRecurring:
      if (b.recurringType == recurring::kClaimPaperwork) return claimPaperworkTop;
      if (b.recurringType == recurring::kLinePaperwork) return linePaperworkTop;
      if (b.recurringType == recurring::kClaimNote) return noteTop;
      return 0;
    case kRefId: {
      const auto& roles = RefIdRoles();
      // refIdTops runs parallel to RefIdRoles, so the position of the matching role is also the
      // position of its page top.
      for (std::size_t i = 0; i < roles.size(); ++i)
        if (roles[i].code == b.refIdType) return refIdTops[i];
      return 0;
    }
    default:
      return 0;
  }
}

void InstitutionalDocument::StopOnPayerReadFailure(int slot, int rc) {
  // The full qualification is needed: inside the class the plain name would find this member, not
  // the free function.
  claims::document::StopOnPayerReadFailure(core_, interaction_, slot, rc);
}

// Returns true without moving anything for header fields and for bindings that have no row. Names
// are let through without a row number because their role alone identifies the row.
bool InstitutionalDocument::PositionChildRow(bool allowAppend) {
  const int kind = binding.tableCode;
  if (kind == kLine && !binding.hasRow) {
    // A line field without a row number (the extended details) is the
    // current line's, wherever the lines table stands.
    binding.hasRow = true;
    binding.rowIndex = copy.currentLine < 0 ? 0 : copy.currentLine;
  }
  if (!binding.hasRow && kind != kName) return true;
  if (kind == kHeader) return true;
  // When the gate does not allow claim data writes, an existing row can still be found, but none
  // is added.
  return Position(allowAppend && gate.Allows(framework::ClaimWrite::ClaimData));
}

// Makes the table of binding's kind stand on the bound row and returns whether it does. With
// append false, a row that is not stored yet is a failure. The switch picks the table, the place
// of the record number in the copy, the memory key and the key fields for a new row; the code
// after it does the reading or appending for the different kinds.
bool InstitutionalDocument::Position(bool append) {
  const int kind = binding.tableCode;
  const int row = binding.rowIndex;
  const int lineIndex = copy.currentLine < 0 ? 0 : copy.currentLine;
  RowMemory& memory = positioned_[static_cast<std::size_t>(kind)];
  // One row of one group per kind. The kinds without a row type are the
  // same row whoever positions them (an owner row for a typed one too).
  const bool typed = kind == kCode || kind == kCob || kind == kRecurring || kind == kName || kind == kRefId;
  // The key holds the type, owners and row. Some kinds pass owner positions from 0 and others
  // numbers from 1, which does no harm because a key is only compared with the memory of its own
  // kind.
  auto keyOf = [&](long owner1, long owner2) {
    return RowMemory{true, typed ? binding.typeCode() : framework::BindingName(), owner1, owner2, binding.rowIndex};
  };

  // Positions an owner row first, keeping the caller's binding (an owner
  // position reads no other part of it).
  auto owner = [&](int ownerKind, int ownerRow, bool ownerAppend) {
    const int savedKind = binding.tableCode, savedRow = binding.rowIndex;
    const bool savedHasRow = binding.hasRow;
    binding.tableCode = ownerKind;
    binding.hasRow = true;
    binding.rowIndex = ownerRow;
    const bool ok = Position(ownerAppend);
    binding.tableCode = savedKind;
    binding.rowIndex = savedRow;
    binding.hasRow = savedHasRow;
    return ok;
  };

  TCBTable* table = nullptr;
  std::int32_t* recNo = nullptr;
  RowMemory key;
  framework::ChildRowKeys keys;
  std::int32_t codeRecNo = 0;  // codes are not copied: the row is sought each time
  // A local copy, so that the [=] lambdas below carry the claim number itself.
  const std::int32_t claimNo = claim;
  switch (kind) {
    // The row is the payer position from 0 and the stored CP_PAYSEQ is one higher, so position 0
    // is written as sequence 1.
    case kPayer: {
      if (row < 0 || row >= kPayerSlots) break;
      table = &tables.payers;
      recNo = &copy.payers[static_cast<std::size_t>(row)].recNo;
      key = keyOf(0, 0);
      if (append) keys = [=](DATA4 d) {
        return Assign(d, "CP_CLAIM", claimNo) && Assign(d, "CP_PAYSEQ", TwoDigitSeq(row + 1)) &&
               Assign(d, "CP_ANSICVT", kPayerAnsiConverted);
      };
      break;
    }
    case kLine: {
      if (row < 0 || row >= copy.lines.size()) break;
      table = &tables.lines;
      recNo = &copy.lines[row].recNo;
      key = keyOf(0, 0);
      if (append) keys = [=](DATA4 d) { return Assign(d, "CLAIM", claimNo) && Assign(d, "LINE", row + 1); };
      break;
    }
    case kCode: {
      TCBTable& t = tables.codes;
      key = keyOf(0, 0);
      // Checked before the seek, so repeated use of the same code field costs no new lookup or
      // lock.
      if (memory == key) return true;
      t.SetTag(std::string(kCodesTypeSeqTag));
      if (t.Seek(CodeRowKey(claim, binding.codeType, row + 1))) {
        // Uses the document's own locking function when one is set and otherwise locks the record
        // through the engine.
        const int rc = rowLock ? rowLock(t.DataHandle(), t.RecNo()) : d4lock(t.DataHandle(), t.RecNo());
        if (rc < 0) {
          // Resets the engine's error code, so that this failed lock is not mistaken for an error
          // of a later call.
          code4errorCode(t.EngineHandle(), 0);
          memory.set = false;
          return false;
        }
        memory = key;
        return true;
      }
      // The seek may have moved the table off the remembered row, so the memory is dropped along
      // with the failure.
      if (!append) {
        memory.set = false;
        return false;
      }
      table = &t;
      recNo = &codeRecNo;
      const std::string type = binding.codeType;
      keys = [=](DATA4 d) {
        return Assign(d, "CD_CLAIM", claimNo) && Assign(d, "CD_TYPE", type) &&
               Assign(d, "CD_SEQ", TwoDigitSeq(row + 1));
      };
      break;
    }
    case kSvd: {
      // The service line is placed first, and added if append allows it, so that an SVD row is not
      // stored for a line that has no record.
      if (!owner(kLine, lineIndex, append)) break;
      if (lineIndex >= copy.lines.size()) break;
      SvdList& list = copy.lines[lineIndex].svd;
      if (row < 0 || row >= list.size()) break;
      table = &tables.lineCob;
      recNo = &list[row].recNo;
      key = keyOf(lineIndex, 0);
      if (append) keys = [=](DATA4 d) {
        return Assign(d, "LC_CLAIM", claimNo) && Assign(d, "LC_LINE", lineIndex + 1) &&
               Assign(d, "LC_SVDLN", row + 1);
      };
      break;
    }
    case kCob: {
      const std::string type = binding.cobType;
      long a = 0, b = 0;
      if (type == cob::kLineCas) {
        if (!owner(kLine, lineIndex, append) || lineIndex >= copy.lines.size()) break;
        LineRow& line = copy.lines[lineIndex];
        const int svd = line.svd.current() < 0 ? 0 : line.svd.current();
        if (svd >= line.svd.size()) break;
        {
          // Places the SVD row that owns this CAS row, which in turn asks for the line again; that
          // second request is normally answered from memory. The whole binding is put back before
          // its result is used.
          const framework::LinkedBinding saved = binding;
          binding.tableCode = kSvd;
          binding.hasRow = true;
          binding.rowIndex = svd;
          const bool ok = Position(append);
          binding = saved;
          if (!ok) break;
        }
        SvdCasList& list = line.svd[svd].cas;
        if (row < 0 || row >= list.size()) break;
        recNo = &list[row].recNo;
        a = lineIndex + 1;
        b = svd + 1;
      } else {
        const bool secondary = type == cob::kSecondaryCas || type == cob::kSecondaryMoa;
        const bool moa = type == cob::kPrimaryMoa || type == cob::kSecondaryMoa;
        const bool cas = type == cob::kPrimaryCas || type == cob::kSecondaryCas;
        // An unknown COB type leaves table and recNo null, which the check after the switch turns
        // into a failure.
        if (!moa && !cas) break;
        const int slot = secondary ? 1 : 0;
        if (!owner(kPayer, slot, append)) break;
        PayerSlot& payer = copy.payers[static_cast<std::size_t>(slot)];
        if (cas) {
          if (row < 0 || row >= payer.cas.size()) break;
          recNo = &payer.cas[row].recNo;
        } else {
          if (row < 0 || row >= payer.moa.size()) break;
          recNo = &payer.moa[row].recNo;
        }
      }
      table = &tables.cob;
      key = keyOf(a, b);
      if (append) keys = [=](DATA4 d) {
        return Assign(d, "CO_CLAIM", claimNo) && Assign(d, "CO_TYPE", type) && Assign(d, "CO_LNSEQA", a) &&
               Assign(d, "CO_LNSEQB", b) && Assign(d, "CO_LNSEQC", row + 1);
      };
      break;
    }
    case kRecurring: {
      const std::string type = binding.recurringType;
      // Stays 0 for claim-level rows, so RE_SEQB tells them from line paperwork, which stores its
      // line number from 1.
      long line = 0;
      if (type == recurring::kClaimPaperwork) {
        if (row < 0 || row >= kPaperworkRows) break;
        recNo = &copy.claimPaperwork[static_cast<std::size_t>(row)].recNo;
      } else if (type == recurring::kClaimNote) {
        if (row < 0 || row >= kNoteRows) break;
        recNo = &copy.notes[static_cast<std::size_t>(row)].recNo;
      } else if (type == recurring::kLinePaperwork) {
        if (!owner(kLine, lineIndex, append) || lineIndex >= copy.lines.size()) break;
        if (row < 0 || row >= kPaperworkRows) break;
        recNo = &copy.lines[lineIndex].paperwork[static_cast<std::size_t>(row)].recNo;
        line = lineIndex + 1;
      } else {
        break;
      }
      table = &tables.recurring;
      key = keyOf(line, 0);
      if (append) keys = [=](DATA4 d) {
        return Assign(d, "RE_CLAIM", claimNo) && Assign(d, "RE_TYPE", type) && Assign(d, "RE_SEQA", 0L) &&
               Assign(d, "RE_SEQB", line) && Assign(d, "RE_SEQC", row + 1);
      };
      break;
    }
    // There is no row range to check here, because the role's slot picks the one row at claim
    // level or in the current line.
    case kName: {
      const NameRole* role = FindNameRole(binding.nameType);
      if (!role) break;
      long line = 0;
      if (role->level == RoleLevel::Claim) {
        recNo = &copy.claimNames[static_cast<std::size_t>(role->slot)].recNo;
      } else {
        if (!owner(kLine, lineIndex, append) || lineIndex >= copy.lines.size()) break;
        recNo = &copy.lines[lineIndex].names[static_cast<std::size_t>(role->slot)].recNo;
        line = lineIndex + 1;
      }
      table = &tables.names;
      key = keyOf(line, 0);
      const NameRole r = *role;
      if (append) keys = [=](DATA4 d) {
        return Assign(d, "NM_CLAIM", claimNo) && Assign(d, "NM_TYPE", r.code) && Assign(d, "NM_SEQA", 0L) &&
               Assign(d, "NM_SEQB", line) && Assign(d, "NM_SEQC", 0L) && Assign(d, "NM_QUAL", r.entityCode) &&
               Assign(d, "NM_ENTCD", r.entityType);
      };
      break;
    }
    case kRefId: {
      const RefIdRole* role = FindRefIdRole(binding.refIdType);
      if (!role) break;
      long line = 0;
      if (role->level == RoleLevel::Claim) {
        // Claim-level and line-level Ref IDs have different row counts, so each branch checks its
        // own limit before indexing.
        if (row < 0 || row >= kClaimRefIdRows) break;
        recNo = &copy.claimRefIds[static_cast<std::size_t>(role->slot)][static_cast<std::size_t>(row)].recNo;
      } else {
        if (!owner(kLine, lineIndex, append) || lineIndex >= copy.lines.size()) break;
        if (row < 0 || row >= kLineRefIdRows) break;
        recNo = &copy.lines[lineIndex].refIds[static_cast<std::size_t>(role->slot)][static_cast<std::size_t>(row)]
                     .recNo;
        line = lineIndex + 1;
      }
      table = &tables.refIds;
      key = keyOf(line, 0);
      const std::string code(role->code);
      if (append) keys = [=](DATA4 d) {
        return Assign(d, "ID_CLAIM", claimNo) && Assign(d, "ID_TYPE", code) && Assign(d, "ID_SEQA", 0L) &&
               Assign(d, "ID_SEQB", line) && Assign(d, "ID_SEQC", row + 1);
      };
      break;
    }
    default:
      break;
  }
  // Every break taken before both pointers were set ends here: a row out of range, an unknown type
  // or an owner that could not be placed.
  if (!table || !recNo) {
    memory.set = false;
    return false;
  }
  // The table already stands on this row, so the read is skipped. Codes are left out because they
  // had this check before their seek.
  if (kind != kCode && memory == key) return true;
  if (*recNo != 0) {
    // An error left by an earlier call must not pass for this read's.
    if (kind == kPayer) code4errorCode(table->EngineHandle(), 0);
    table->Go(*recNo);
    const bool valid = table->ValidRecord();
    // A payer read that ends in an engine error is treated as more serious than a missing row and
    // goes to StopOnPayerReadFailure. Reading the code also resets it to 0.
    if (kind == kPayer) {
      if (const int rc = code4errorCode(table->EngineHandle(), 0); rc < 0) StopOnPayerReadFailure(row, rc);
    }
    // A place is remembered only when the record proved valid; otherwise the next call has to try
    // again.
    if (valid) memory = key;
    memory.set = valid;
    return valid;
  }
  if (!append) {
    memory.set = false;
    return false;
  }
  // Called before the append, so the claim is being edited by the time the new row exists. It is
  // reached only when a row is really going to be added.
  StartMasterEdit();
  // The new record number goes into the copy before the lock result is checked. If the lock fails,
  // the next call finds that number and goes to the record instead of appending a second one.
  const framework::AppendedRow added = framework::AppendAndLockClaimChildRow(*table, keys, rowLock);
  *recNo = added.recNo;
  const Wording& words = WordingOf(kind);
  // A record number of 0 means nothing was added, so the copy still shows the row as not stored.
  // The error is reported first and then cleared in the engine.
  if (added.recNo == 0) {
    ReportDatabaseError(words.append);
    code4errorCode(table->EngineHandle(), 0);
    memory.set = false;
    return false;
  }
  if (added.lockResult < 0) {
    // The text is fetched before the error code is cleared, and a null pointer is replaced by an
    // empty text because it cannot be joined to a string.
    const char* text = error4text(table->EngineHandle(), added.lockResult);
    ReportDatabaseError(std::string(words.lock) + std::to_string(added.lockResult) + " [" + (text ? text : "") +
                        "].");
    code4errorCode(table->EngineHandle(), 0);
    memory.set = false;
    return false;
  }
  memory = key;
  return true;
}

// Returns true only if the row was placed, the gate allows the write and the text was stored. The
// row has to be placed first, because the write goes to the table's current record.
bool InstitutionalDocument::StoreControlToRow(std::string_view control, std::string_view linkedField,
                                              std::string_view text, bool allowAppend, std::string* problem) {
  ParseLinkedField(control, linkedField);
  if (!PositionChildRow(allowAppend)) return false;
  if (!gate.Allows(framework::ClaimWrite::ClaimData)) return false;
  TCBTable* table = TableOfKind(binding.tableCode);
  if (!claims::document::StoreBoundText(table, binding.fieldName, text, binding.tableCode != kHeader, problem))
    return false;
  // The working copy follows the row.
  const int line = copy.currentLine < 0 ? 0 : copy.currentLine;
  const int row = binding.rowIndex;
  // The fields are read back from the table and not taken from the typed text, so the copy shows
  // what the row really holds. Codes need no case because they are not copied.
  switch (binding.tableCode) {
    case kLine:
      claims::document::ReadRowFields(*table, copy.lines[row], LineFields());
      break;
    case kSvd:
      claims::document::ReadRowFields(*table, copy.lines[line].svd[row], SvdFields());
      break;
    case kCob:
      // The lambda gives access to the CAS row of the current SVD, so that SVD is looked up only
      // if the callback is used, as payer-level rows have no such owner.
      claims::document::RefreshCobRow(*table, binding.cobType, copy.payers, [&]() -> CasRow& {
        LineRow& l = copy.lines[line];
        return l.svd[l.svd.current() < 0 ? 0 : l.svd.current()].cas[row];
      }, row);
      break;
    case kRecurring:
      if (binding.recurringType == recurring::kClaimNote)
        claims::document::ReadRowFields(*table, copy.notes[static_cast<std::size_t>(row)], NoteFields());
      else if (binding.recurringType == recurring::kClaimPaperwork)
        claims::document::ReadRowFields(*table, copy.claimPaperwork[static_cast<std::size_t>(row)], PaperworkFields());
      else
        claims::document::ReadRowFields(*table, copy.lines[line].paperwork[static_cast<std::size_t>(row)],
                                        PaperworkFields());
      break;
    case kName: {
      const NameRole* r = FindNameRole(binding.nameType);
      // The role needs no null check: Position fails for an unknown name type, so such a binding
      // does not get this far. The same holds for Ref ID roles below.
      NameRow& n = r->level == RoleLevel::Claim ? copy.claimNames[static_cast<std::size_t>(r->slot)]
                                                : copy.lines[line].names[static_cast<std::size_t>(r->slot)];
      claims::document::ReadRowFields(*table, n, NameFields());
      break;
    }
    case kRefId: {
      const RefIdRole* r = FindRefIdRole(binding.refIdType);
      RefIdRow& id = r->level == RoleLevel::Claim
                         ? copy.claimRefIds[static_cast<std::size_t>(r->slot)][static_cast<std::size_t>(row)]
                         : copy.lines[line].refIds[static_cast<std::size_t>(r->slot)][static_cast<std::size_t>(row)];
      claims::document::ReadRowFields(*table, id, RefIdFields());
      break;
    }
    default:
      break;
  }
  return true;
}

// SVD rows are in lineCob, while the CAS rows beneath them share the cob table with the
// payer-level rows. The header is a pointer held by the document, and an unknown kind gives null.
dbaccess::TCBTable* InstitutionalDocument::TableOfKind(int kind) {
  switch (kind) {
    case kHeader: return header;
    case kPayer: return &tables.payers;
    case kLine: return &tables.lines;
    case kCode: return &tables.codes;
    case kCob: return &tables.cob;
    case kSvd: return &tables.lineCob;
    case kRecurring: return &tables.recurring;
    case kName: return &tables.names;
    case kRefId: return &tables.refIds;
    default: return nullptr;
  }
}

}  // namespace claims::institutional::document
