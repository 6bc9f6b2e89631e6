/*
 * Reads one stored claim from its tables into the document's working copy, locking the child rows
 * it takes over. LoadClaim empties the copy and hands over to a Loader, whose steps run in a fixed
 * order and stop at the first one that fails. The header comes first because its COB indicator
 * decides whether COB rows are read, and service lines come before the rows that have to find
 * their owner line in the copy. Stored row and line numbers start at 1 and become positions
 * starting at 0. A failed load is not rolled back, so the copy then holds whatever was read up to
 * that point.
 */
#include <string>

#include "claims/framework/typed_store.h"
#include "claims/institutional/document/institutional_document.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/error_reporting.h"

namespace claims::institutional::document {

using claims::document::ClaimRowLoader;
using claims::document::ReadRowFields;
using dbaccess::TCBTable;

InstitutionalDocument::InstitutionalDocument(core::Core& core, platform::UserInteraction& interaction)
    : core_(core), interaction_(interaction) {}

// cobUsed is set here but not cleared here: switching COB on and then off leaves cobActive false
// and cobUsed true, so the document still knows that COB was in use.
void InstitutionalDocument::SetClaimCobActive(bool active) {
  if (active) cobUsed = true;
  cobActive = active;
}

bool InstitutionalDocument::DebugMode() const { return core_.settings.EnableDatabaseDebugMode; }

void InstitutionalDocument::Trace(std::string_view line) {
  if (DebugMode()) core::WriteActivityLog(core_, kActivityLog, line);
}

// Outside debug mode this returns before touching the table, so callers cannot rely on it to prove
// that the codes table is open.
void InstitutionalDocument::CheckCodesOpen(const char* request) {
  if (!DebugMode()) return;
  tables.codes.CheckOpen(request);
  Trace(std::string(request) + ": " + tables.codes.FileAlias() + " is open");
}

void InstitutionalDocument::ReportDatabaseError(std::string_view message) {
  core::LogAndShowDatabaseError(core_, interaction_, message);
}

namespace {

std::string N(long n) { return std::to_string(n); }

// Loading accepts these whatever the settings say.
constexpr claims::document::CobRowLimits kLoadLimits{.svd = 25, .svdCas = 594, .payerCas = 30, .payerMoa = 50};

// Works directly on the document's own tables and working copy, so the claim number and the tables
// must be in place before it is built. Row errors go back through the document's
// ReportDatabaseError, and row locks use its rowLock.
class Loader {
 public:
  explicit Loader(InstitutionalDocument& doc)
      : doc_(doc),
        copy_(doc.copy),
        rows_(doc.claim, [&doc](std::string_view m) { doc.ReportDatabaseError(m); }, doc.rowLock) {}

  // The && chain fixes the order and skips the remaining steps after a failure. Recurring and
  // Names also clear the groups that the step after them fills, so the last three must stay in
  // this sequence.
  bool Run() {
    return Header() && Payers() && Lines() && Codes() && Cob() && Recurring() && Names() && RefIds();
  }

 private:
  std::string Claim() const { return N(doc_.claim); }

  bool Header() {
    TCBTable& h = *doc_.header;
    if (!rows_.SeekHeader(h, kHeaderByValueTag)) return false;
    doc_.headerRecNo = h.RecNo();
    // A blank C_LOB is filled in only when the menu leaves no choice, that is, has exactly one
    // entry. The code is the text before the first space: an entry "AB Some text" gives "AB", and
    // an entry without a space is used whole.
    if (h.FieldAsString("C_LOB").empty() && doc_.lobMenu.size() == 1) {
      const std::string& entry = doc_.lobMenu.front();
      const std::string code = entry.substr(0, entry.find(' '));
      // The change goes through the write gate like other claim data. The outcome is not looked
      // at, so the load carries on with the header as it then stands.
      doc_.gate.Write(framework::ClaimWrite::ClaimData, [&] {
        h.ReplaceString("C_LOB", code);
        h.FlushRecord();
        return true;
      });
    }
    // Taken after the default C_LOB is written, so that the remembered header already includes it
    // and the default does not show up later as a difference.
    doc_.remembered = claims::document::RememberHeader(h);
    return true;
  }

  // Each row is locked before its values are copied, and a failed lock ends the load. The slot is
  // used as an array index without a further check here, so it depends on ForEachPayerRow to hand
  // out valid positions.
  bool Payers() {
    return rows_.ForEachPayerRow(doc_.tables.payers, [&](TCBTable& t, int slot) {
      if (!rows_.LockCurrent(t, "Claim payer lock failed (update) ... ")) return false;
      PayerSlot& p = copy_.payers[static_cast<std::size_t>(slot)];
      p.recNo = t.RecNo();
      p.payerId = t.FieldAsString("CP_PAYID");
      p.payerLob = t.FieldAsString("CP_PAYLOB");
      return true;
    });
  }

  bool Lines() {
    return rows_.ForEachLineRow(doc_.tables.lines, kMaxLines, [&](TCBTable& t, long line) {
      copy_.CoverLines(static_cast<int>(line));
      if (!rows_.LockCurrent(t, "Claim lines lock failed (update) ... ")) return false;
      LineRow& row = copy_.lines[static_cast<int>(line - 1)];
      row.recNo = t.RecNo();
      ReadRowFields(t, row, LineFields());
      // These working flags do not come from the table, so they are reset by hand for each loaded
      // line. rememberedRevcd is taken after ReadRowFields because it must hold the value just
      // read.
      row.revcdHandled = false;
      row.secondFlag = false;
      row.rememberedRevcd = row.revcd;
      row.textsLoaded = line <= kLinesShown;  // the grid's first page after the load
      // ReadLineTexts reads whatever record the lines table stands on, so it has to be called
      // here, before the loop moves to the next row. Lines beyond the first page keep textsLoaded
      // false.
      if (row.textsLoaded) doc_.ReadLineTexts(row.loadedTexts);
      return true;
    });
  }

  // Code rows are locked but not copied; Position seeks them in the table when they are needed.
  // That is why this step leaves the table on the type and sequence tag, with the open check made
  // before and after the switch.
  bool Codes() {
    TCBTable& t = doc_.tables.codes;
    const bool ok = rows_.ForEachRow(
        t, "CD_CLAIM", [&](TCBTable& c) { return rows_.LockCurrent(c, "Claim codes lock failed (update) ... "); });
    if (!ok) return false;
    doc_.CheckCodesOpen("CheckOpen D");
    t.SetTag(std::string(kCodesTypeSeqTag));
    doc_.CheckCodesOpen("CheckOpen E");
    return true;
  }

  // Needs the header record to be current. When C_COBIND is not kCobOn the step succeeds without
  // reading or locking SVD or COB rows, and their lists stay as the reset left them.
  bool Cob() {
    doc_.SetClaimCobActive(doc_.header->FieldAsString("C_COBIND") == kCobOn);
    if (!doc_.cobActive) return true;
    // CoverRows is wrapped in a generic lambda so that one object can be passed on and used for
    // row lists of different types.
    const auto cover = [](auto& rows, int count) { CoverRows(rows, count); };
    // SVD rows are read before the COB rows because a line CAS row in the COB table belongs to an
    // SVD row of its line.
    const bool svdOk = rows_.ForEachRow(doc_.tables.lineCob, "LC_CLAIM", [&](TCBTable& t) {
      return claims::document::LoadSvdRow(rows_, t, copy_, kLoadLimits, cover, SvdFields());
    });
    if (!svdOk) return false;
    return rows_.ForEachRow(doc_.tables.cob, "CO_CLAIM", [&](TCBTable& t) {
      return claims::document::LoadCobRow(rows_, t, copy_, kLoadLimits, cover);
    });
  }

  // One table holds several kinds of row, told apart by RE_TYPE. RE_SEQC is the row within its
  // group and RE_SEQB the owner line, both counted from 1. A row number outside the form's range
  // is refused instead of being dropped silently.
  bool Recurring() {
    copy_.claimPaperwork = {};
    copy_.notes = {};
    for (LineRow& line : copy_.lines.rows()) line.paperwork = {};
    const bool ok = rows_.ForEachRow(doc_.tables.recurring, "RE_CLAIM", [&](TCBTable& t) {
      const std::string type = t.FieldAsString("RE_TYPE");
      const long row = t.FieldAsInteger("RE_SEQC");
      const long line = t.FieldAsInteger("RE_SEQB");
      if (type == recurring::kClaimPaperwork) {
        // The range is tested before the subtraction because the result becomes an unsigned index:
        // row 0 would turn into a huge position instead of -1.
        if (row < 1 || row > kPaperworkRows)
          return rows_.Refuse("An invalid claim-level PWK line number has been found. [Claim: " + Claim() +
                              " ; Line: " + N(row) + "].");
        return Store(t, copy_.claimPaperwork[static_cast<std::size_t>(row - 1)], PaperworkFields(),
                     "Claim PWK lines lock failed (update) ... ");
      }
      if (type == recurring::kLinePaperwork) {
        // StoredLine gives null when the copy has no such stored line, so a paperwork row whose
        // line is gone is refused rather than attached to another line.
        LineRow* owner = copy_.StoredLine(line);
        if (!owner || row < 1 || row > kPaperworkRows)
          return rows_.Refuse("An invalid line-level PWK line number has been found. [Claim: " + Claim() +
                              " ; Service Line: " + N(line) + " ; Line: " + N(row) + "].");
        return Store(t, owner->paperwork[static_cast<std::size_t>(row - 1)], PaperworkFields(),
                     "Line-level PWK lines lock failed (update) ... ");
      }
      if (type == recurring::kClaimNote) {
        if (row < 1 || row > kNoteRows)
          return rows_.Refuse("An invalid claim-level NTE/K3 line number has been found. [Claim: " + Claim() +
                              " ; Line: " + N(row) + "].");
        return Store(t, copy_.notes[static_cast<std::size_t>(row - 1)], NoteFields(),
                     "Claim NTE/K3 lines lock failed (update) ... ");
      }
      return true;  // other kinds of row are not the form's
    });
    if (!ok) return false;
    // The name groups are emptied here, ready for Names, which only fills the roles it finds rows
    // for. If the recurring rows failed, this is not reached.
    copy_.claimNames = {};
    for (LineRow& l : copy_.lines.rows()) l.names = {};
    return true;
  }

  // Row is deduced from both the target and the field list, so the compiler rejects, for example,
  // a name row paired with the paperwork fields.
  template <class Row>
  bool Store(TCBTable& t, Row& row, std::span<const RowField<Row>> fields, std::string_view lockPrefix) {
    return rows_.Store(t, row, fields, lockPrefix);
  }

  // An unknown NM_TYPE is reported and skipped, and the load goes on. A known line-level role
  // whose NM_SEQB names no stored line is refused instead. The role alone gives the slot, so a
  // claim or a line holds one row per role.
  bool Names() {
    const bool ok = rows_.ForEachRow(doc_.tables.names, "NM_CLAIM", [&](TCBTable& t) {
      const std::string type = t.FieldAsString("NM_TYPE");
      const NameRole* role = FindNameRole(type);
      if (!role) {
        rows_.Report("Invalid recurring name record (update) ... NM_TYPE = '" + type + "'");
        return true;
      }
      if (role->level == RoleLevel::Claim)
        return Store(t, copy_.claimNames[static_cast<std::size_t>(role->slot)], NameFields(),
                     "Claim-level recurring Name lock failed (update) ... ");
      const long line = t.FieldAsInteger("NM_SEQB");
      LineRow* owner = copy_.StoredLine(line);
      if (!owner)
        return rows_.Refuse("An invalid line-level recurring Name line number has been found. [Claim: " + Claim() +
                            " ; Line: " + N(line) + "].");
      return Store(t, owner->names[static_cast<std::size_t>(role->slot)], NameFields(),
                   "Line-level recurring Name lines lock failed (update) ... ");
    });
    if (!ok) return false;
    copy_.claimRefIds = {};
    for (LineRow& l : copy_.lines.rows()) l.refIds = {};
    return true;
  }

  // Unlike a name, a Ref ID role can have several rows, so the target is found by role slot first
  // and then by ID_SEQC - 1. Claim and line level have separate row limits, and each is checked
  // before indexing.
  bool RefIds() {
    return rows_.ForEachRow(doc_.tables.refIds, "ID_CLAIM", [&](TCBTable& t) {
      const std::string type = t.FieldAsString("ID_TYPE");
      const RefIdRole* role = FindRefIdRole(type);
      if (!role) {
        // No role of the form: the row is left alone, unlocked, and noted.
        core::WriteActivityLog(doc_.core(), kActivityLog,
                               "Invalid recurring Ref ID record (update) ... ID_TYPE = '" + type + "'");
        return true;
      }
      const long row = t.FieldAsInteger("ID_SEQC");
      const long line = t.FieldAsInteger("ID_SEQB");
      if (role->level == RoleLevel::Claim) {
        if (row < 1 || row > kClaimRefIdRows)
          return rows_.Refuse("An invalid claim-level recurring Ref ID line number has been found. [Claim: " +
                              Claim() + " ; Ref ID Line: " + N(row) + "].");
        return Store(t, copy_.claimRefIds[static_cast<std::size_t>(role->slot)][static_cast<std::size_t>(row - 1)],
                     RefIdFields(), "Claim-level recurring Ref ID lines lock failed (update) ... ");
      }
      LineRow* owner = copy_.StoredLine(line);
      if (!owner || row < 1 || row > kLineRefIdRows)
        return rows_.Refuse("An invalid line-level recurring Ref ID line number has been found. [Claim: " +
                            Claim() + " ; Line: " + N(line) + " ; Ref ID Line: " + N(row) + "].");
      return Store(t, owner->refIds[static_cast<std::size_t>(role->slot)][static_cast<std::size_t>(row - 1)],
                   RefIdFields(), "Line-level recurring Ref ID lines lock failed (update) ... ");
    });
  }

  InstitutionalDocument& doc_;
  // Refers to the document's copy itself, not to a scratch one, so each step sees the lines that
  // earlier steps stored.
  WorkingCopy& copy_;
  ClaimRowLoader rows_;
};

}  // namespace

// The lines table must already stand on the wanted record. Field handles come from lineTextFields_
// in the order of kLineColumns, so texts[c] belongs to column c, and changing the column order
// changes the meaning of each position.
void InstitutionalDocument::ReadLineTexts(LineTexts& texts) {
  const DATA4 d = tables.lines.DataHandle();
  const auto fields = lineTextFields_.On(d, kLineColumns.data(), kLineColumns.size(), [&](std::size_t c) {
    return framework::DisplayedField(d, kLineColumns[c].field);
  });
  for (std::size_t c = 0; c < kLineColumns.size(); ++c) texts[c] = framework::FieldDisplayText(fields[c].handle);
}

bool InstitutionalDocument::LoadClaim() {
  Trace("TfrmClaimEntryUB92.LoadClaim: Enter");
  loading = true;
  // Cleared before the copy is reset and set again only by a successful load, so after a failure
  // the texts do not count as fresh.
  lineTextsFresh = false;
  copy.Reset();  // rebuilt by every load
  // Position accepts a remembered place without reading the table. After the reset those places
  // would describe rows of the former copy, so they must be forgotten before the new rows come in.
  InvalidateRowMemories();
  const bool result = Loader(*this).Run();
  lineTextsFresh = result;
  loading = false;
  Trace("TfrmClaimEntryUB92.LoadClaim: Exit");
  return result;
}

}  // namespace claims::institutional::document
