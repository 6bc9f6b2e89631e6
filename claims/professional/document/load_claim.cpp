/*
 * Fills the working copy of one claim from its stored tables and locks the rows it keeps.
 * LoadClaim runs a Loader that reads the header, payers and lines, then the companion rows of
 * those lines, then the COB, recurring, name and reference ID rows. Lines come before whatever
 * names a line, because later rows are attached through the lines already loaded. Whether COB
 * applies is gathered in cob_ on the way and settled before the COB tables are read. A row that is
 * refused or cannot be locked ends the load with false.
 */
#include <cstdio>
#include <string>

#include "claims/professional/document/professional_document.h"
#include "core/core_state.h"
#include "core/error_reporting.h"

namespace claims::professional::document {

using claims::document::ClaimRowLoader;
using claims::document::ReadRowFields;
using dbaccess::TCBTable;

ProfessionalDocument::ProfessionalDocument(core::Core& core, platform::UserInteraction& interaction)
    : core_(core), interaction_(interaction) {}

void ProfessionalDocument::SetCobActive(bool active) {
  cobActive = active;
  // Switching COB off does not reset cobUsed, so the clean-up still knows that stored COB rows may
  // have to go.
  if (active) cobUsed = true;
  if (showCobPages) showCobPages(active);
}

void ProfessionalDocument::ReportDatabaseError(std::string_view message) {
  core::LogAndShowDatabaseError(core_, interaction_, message);
}

namespace {

std::string N(long n) { return std::to_string(n); }
// Turns a number counted from 1 into an index: 1 gives 0. A 0 would wrap to a huge value, so
// numbers need a range check before they get here.
std::size_t At(long oneBased) { return static_cast<std::size_t>(oneBased - 1); }

class Loader {
 public:
  explicit Loader(ProfessionalDocument& doc)
      : doc_(doc),
        copy_(doc.copy),
        rows_(doc.claim, [&doc](std::string_view m) { doc.ReportDatabaseError(m); }, doc.rowLock,
              ClaimRowLoader::ScopeAfterWalk::Keep) {}

  bool Run() {
    // The chain stops at the first step that fails. Payers and LineExt stand before CobDecision
    // because they can switch cob_ on, and Svd and Cob after it because they test its outcome.
    return Header() && Payers() && Lines() && LineExt() && Attach() && Cmn() && CobDecision() && Svd() &&
           Cob() && Recurring() && Names() && RefIds();
  }

 private:
  std::string Claim() const { return N(doc_.claim); }

  bool Header() {
    TCBTable& h = *doc_.header;
    if (!rows_.SeekHeader(h, kHeaderByValueTag)) return false;
    doc_.headerRecNo = h.RecNo();
    // An empty C_LOB is filled when the menu leaves one choice. Leading blanks are dropped and the
    // text up to the next blank is the code: "  AB Some text" gives "AB", while an entry with no
    // blank after its code gives an empty one.
    if (h.FieldAsString("C_LOB").empty() && doc_.lobMenu.size() == 1) {
      std::string entry = doc_.lobMenu.front();
      entry.erase(0, entry.find_first_not_of(' '));
      const std::size_t blank = entry.find(' ');
      const std::string code = blank == std::string::npos ? std::string() : entry.substr(0, blank);
      WriteHeader("C_LOB", code);
    }
    // Taken after the C_LOB write, so that it sees a value just filled in.
    doc_.remembered = claims::document::RememberHeader(h);
    const std::string cobInd = h.FieldAsString("C_COBIND");
    cob_ = cobInd == kCobOn;
    // Only an empty C_COBIND lets payers and extended lines switch COB on; a value other than
    // kCobOn means off, whatever those rows hold.
    detect_ = cobInd.empty();
    return true;
  }

  // A claim that takes no writes is shown as stored.
  void WriteHeader(const char* field, const std::string& value) {
    doc_.gate.Write(framework::ClaimWrite::ClaimData, [&] {
      doc_.header->ReplaceString(field, value);
      doc_.header->FlushRecord();
      return true;
    });
  }

  bool Payers() {
    return rows_.ForEachPayerRow(doc_.tables.payers, [&](TCBTable& t, int slot) {
      copy_.payers[static_cast<std::size_t>(slot)].recNo = t.RecNo();
      if (!rows_.LockCurrent(t, "Claim payer lock failed (update) ... ")) return false;
      // One payer row with something in CP_ZROPAY is enough to switch COB on.
      if (detect_ && !cob_) cob_ = !t.FieldAsString("CP_ZROPAY").empty();
      return true;
    });
  }

  bool Lines() {
    return rows_.ForEachLineRow(doc_.tables.lines, kMaxLines, [&](TCBTable& t, long line) {
      // Makes the copy long enough before the line number serves as an index; stored numbers need
      // not be consecutive.
      copy_.CoverLines(static_cast<int>(line));
      // The entry is fresh: the claim's records are reset before a load.
      LineRecord& row = copy_.lines[At(line)];
      row.recNo = t.RecNo();
      row.values.Read(t, lineFields_);
      // The handles are looked up once, at the first line. An unnamed flag gets 0, which keeps the
      // list in step with kPageFlagFields, and the loop below passes over it.
      if (flagFields_.empty())
        for (std::string_view f : kPageFlagFields) flagFields_.push_back(f.empty() ? 0 : t.GetFieldHandle(std::string(f)));
      for (std::size_t f = 0; f < kPageFlagFields.size(); ++f)
        if (flagFields_[f] != 0) row.pageFlags[f] = StoredText(flagFields_[f]);
      row.lastHcpcs = row.values.Get("L_HCPCS");
      char mods[16];
      // Pads each modifier to two characters so that its position tells which one it is: 25,
      // empty, LT, empty gives "25  LT  ". Four of two characters take 9 bytes with the final
      // zero; snprintf cuts longer text to the buffer.
      std::snprintf(mods, sizeof mods, "%-2s%-2s%-2s%-2s", row.values.Get("L_MOD1").c_str(),
                    row.values.Get("L_MOD2").c_str(), row.values.Get("L_MOD3").c_str(),
                    row.values.Get("L_MOD4").c_str());
      row.lastModifiers = mods;
      row.lastAttNar = row.values.Get("L_ATT_NAR");
      return rows_.LockCurrent(t, "Claim lines lock failed (update) ... ");
    });
  }

  // The line of a companion row: one loaded from BSLINES.
  LineRecord* Companion(TCBTable& t, const char* what) {
    const long line = t.FieldAsInteger("LINE");
    LineRecord* owner = copy_.StoredLine(line);
    // A companion row without a loaded line is refused with the claim and line number in the
    // message; the callers turn the null into false, which fails the load.
    if (!owner)
      rows_.Refuse(std::string("An invalid claim ") + what + " line number has been found. [Claim: " + Claim() +
                   " ; Line: " + N(line) + "].");
    return owner;
  }

  bool LineExt() {
    return rows_.ForEachRow(doc_.tables.lineExt, "L_CLAIM", [&](TCBTable& t) {
      LineRecord* line = Companion(t, "extended");
      if (!line) return false;
      line->extRecNo = t.RecNo();
      line->ext.Read(t, extFields_);
      if (!rows_.LockCurrent(t, "Extended claim lines lock failed (update) ... ")) return false;
      // A nonzero LA_OBLIGAC on a single line also switches COB on when the header left it open.
      if (detect_ && !cob_) cob_ = t.FieldAsFloat("LA_OBLIGAC") != 0;
      return true;
    });
  }

  bool Attach() {
    return rows_.ForEachRow(doc_.tables.attach, "L_CLAIM", [&](TCBTable& t) {
      LineRecord* line = Companion(t, "attachment");
      if (!line) return false;
      line->attachRecNo = t.RecNo();
      // A page is read only when its flag on the line is set, so Lines must have run. With no flag
      // set the record number is kept but the pages stay blank, and the clean-up then deletes the
      // row as one without data.
      for (int p = 0; p < kAttachPages; ++p)
        if (!line->pageFlags[static_cast<std::size_t>(kAttachPageFlag[static_cast<std::size_t>(p)])].empty())
          line->pages[static_cast<std::size_t>(p)].Read(t);
      return rows_.LockCurrent(t, "Claim lines attachment lock failed (update) ... ");
    });
  }

  bool Cmn() {
    if (!doc_.core().settings.Enable1500CmnAttachmentSupport) return true;
    bool frameMade = false;
    return rows_.ForEachRow(doc_.tables.cmn, "L_CLAIM", [&](TCBTable& t) {
      LineRecord* line = Companion(t, "DMEPOS attachment");
      if (!line) return false;
      // The hook runs at most once in a load, at the first row and before its values are read; a
      // claim without such rows does not call it.
      if (!frameMade && doc_.createDmeFrame) doc_.createDmeFrame();
      frameMade = true;
      line->cmnRecNo = t.RecNo();
      if (!line->pageFlags[kCmnFlag].empty()) line->cmn.Read(t);
      return rows_.LockCurrent(t, "Claim lines DMEPOS attachment lock failed (update) ... ");
    });
  }

  bool CobDecision() {
    // Stores a detected result in the header, if the claim takes writes, so that the next load
    // finds kCobOn. SetCobActive has to come before Svd and Cob, which test cobActive.
    if (cob_ && doc_.header->FieldAsString("C_COBIND") != kCobOn) WriteHeader("C_COBIND", std::string(kCobOn));
    doc_.SetCobActive(cob_);
    return true;
  }

  static constexpr claims::document::CobRowLimits kLimits{
      .svd = kMaxSvdRows, .svdCas = kMaxSvdCasRows, .payerCas = kMaxPayerCasRows, .payerMoa = kMaxPayerMoaRows};
  static constexpr auto cover = [](auto& rows, int count) { CoverRows(rows, count); };

  bool Svd() {
    if (!doc_.cobActive) return true;
    return rows_.ForEachRow(doc_.tables.lineCob, "LC_CLAIM", [&](TCBTable& t) {
      return claims::document::LoadSvdRow(rows_, t, copy_, kLimits, cover, SvdFields());
    });
  }

  bool Cob() {
    if (!doc_.cobActive) return true;
    return rows_.ForEachRow(doc_.tables.cob, "CO_CLAIM", [&](TCBTable& t) {
      return claims::document::LoadCobRow(rows_, t, copy_, kLimits, cover);
    });
  }

  template <class Row>
  bool Store(TCBTable& t, Row& row, std::span<const RowField<Row>> fields, std::string_view lockPrefix) {
    return rows_.Store(t, row, fields, lockPrefix);
  }

  template <class Row, std::size_t Size>
  bool ClaimRow(TCBTable& t, std::array<Row, Size>& rows, long row, std::span<const RowField<Row>> fields,
                const std::string& what, const char* lock) {
    // The row number comes from stored data, so it is checked before At turns it into an index
    // into a fixed array.
    if (row < 1 || row > static_cast<long>(Size))
      return rows_.Refuse("An invalid claim-level " + what + " line number has been found. [Claim: " + Claim() +
                          " ; Line: " + N(row) + "].");
    return Store(t, rows[At(row)], fields, lock);
  }
  template <class Row, std::size_t Size>
  bool LineRow(TCBTable& t, std::array<Row, Size> LineRecord::*rows, long line, long row,
               std::span<const RowField<Row>> fields, const std::string& what, const char* lock) {
    // The member pointer rows picks the array inside LineRecord, so one routine serves both
    // paperwork and notes. The line must be loaded and the row in range, or the load is refused.
    LineRecord* owner = copy_.StoredLine(line);
    if (!owner || row < 1 || row > static_cast<long>(Size))
      return rows_.Refuse("An invalid line-level " + what + " line number has been found. [Claim: " + Claim() +
                          " ; Service Line: " + N(line) + " ; Line: " + N(row) + "].");
    return Store(t, (owner->*rows)[At(row)], fields, lock);
  }

  bool Recurring() {
    copy_.claimPaperwork = {};
    copy_.notes = {};
    copy_.tooth = {};
    return rows_.ForEachRow(doc_.tables.recurring, "RE_CLAIM", [&](TCBTable& t) {
      // RE_TYPE picks the target array, RE_SEQC the row in it and, for line-level types, RE_SEQB
      // the line. Other types are passed over without being stored or locked.
      const std::string type = t.FieldAsString("RE_TYPE");
      const long row = t.FieldAsInteger("RE_SEQC");
      const long line = t.FieldAsInteger("RE_SEQB");
      if (type == recurring::kClaimPaperwork)
        return ClaimRow(t, copy_.claimPaperwork, row, PaperworkFields(), "PWK",
                        "Claim PWK lines lock failed (update) ... ");
      if (type == recurring::kLinePaperwork)
        return LineRow(t, &LineRecord::paperwork, line, row, PaperworkFields(), "PWK",
                       "Line-level PWK lines lock failed (update) ... ");
      if (type == recurring::kClaimNote)
        return ClaimRow(t, copy_.notes, row, claims::document::NoteFields(), "NTE/K3",
                        "Claim NTE/K3 lines lock failed (update) ... ");
      if (type == recurring::kLineNote)
        return LineRow(t, &LineRecord::notes, line, row, claims::document::NoteFields(), "NTE/K3",
                       "Line-level NTE/K3 lines lock failed (update) ... ");
      if (type == recurring::kToothStatus)
        return ClaimRow(t, copy_.tooth, row, ToothFields(), "Tooth Status (DN2)",
                        "Claim Tooth Status (DN2) lines lock failed (update) ... ");
      return true;
    });
  }

  bool Names() {
    return rows_.ForEachRow(doc_.tables.names, "NM_CLAIM", [&](TCBTable& t) {
      const std::string code = t.FieldAsString("NM_TYPE");
      const RowType* type = FindRowType(kNameTable, code);
      if (!type) {
        // An unknown type is reported but does not stop the load, unlike a name row whose line is
        // missing, which is refused.
        rows_.Report("Invalid recurring name record (update) ... NM_TYPE = '" + code + "'");
        return true;
      }
      // Names have one slot per type and no row number, so a second row of the same type and owner
      // goes into the same entry.
      const auto slot = static_cast<std::size_t>(TypeSlot(*type));
      if (type->owner == RowOwner::Claim)
        return Store(t, copy_.claimNames[slot], claims::document::NameFields(),
                     "Claim-level recurring Name lock failed (update) ... ");
      const long line = t.FieldAsInteger("NM_SEQB");
      LineRecord* owner = copy_.StoredLine(line);
      if (!owner)
        return rows_.Refuse("An invalid line-level recurring Name line number has been found. [Claim: " + Claim() +
                            " ; Line: " + N(line) + "].");
      return Store(t, owner->names[slot], claims::document::NameFields(),
                   "Line-level recurring Name lines lock failed (update) ... ");
    });
  }

  bool RefIds() {
    return rows_.ForEachRow(doc_.tables.refIds, "ID_CLAIM", [&](TCBTable& t) {
      const RowType* type = FindRefIdType(t.FieldAsString("ID_TYPE"));
      if (!type) return true;
      // ID_SEQB depends on the type: a payer number from 1 to kPayerSlots for kPayerMisc, a line
      // number for line types, and not used for claim-level ones. ID_SEQC must lie between 1 and
      // the type's maxRow.
      const long seqb = t.FieldAsInteger("ID_SEQB");
      const long row = t.FieldAsInteger("ID_SEQC");
      const bool rowOk = row >= 1 && row <= type->maxRow;
      const auto fields = claims::document::RefIdFields();
      if (type->code == refid::kPayerMisc) {
        if (seqb < 1 || seqb > kPayerSlots || !rowOk)
          return rows_.Refuse("An invalid payer-level Reference ID line number has been found. [Claim: " + Claim() +
                              " ; Payer Seq: " + N(seqb) + " ; Ref ID Line: " + N(row) + "].");
        RefIdRow& r = copy_.payers[At(seqb)].refIds[At(row)];
        if (!Store(t, r, fields, "Payer-level recurring Reference ID lines lock failed (update) ... ")) return false;
        r.payerId.clear();  // a payer's own IDs name no other payer
        return true;
      }
      if (type->owner == RowOwner::Claim) {
        if (!rowOk)
          return rows_.Refuse("An invalid claim-level recurring Ref ID line number has been found. [Claim: " +
                              Claim() + " ; Ref ID Line: " + N(row) + "].");
        return Store(t, copy_.claimRefIds[static_cast<std::size_t>(TypeSlot(*type))][At(row)], fields,
                     "Claim-level recurring Ref ID lines lock failed (update) ... ");
      }
      LineRecord* owner = copy_.StoredLine(seqb);
      const bool misc = type->code == refid::kLineMisc;
      if (!owner || !rowOk)
        return rows_.Refuse(std::string(misc ? "An invalid line-level miscellaneous Reference ID line number"
                                             : "An invalid line-level recurring Ref ID line number") +
                            " has been found. [Claim: " + Claim() + " ; Line: " + N(seqb) +
                            " ; Ref ID Line: " + N(row) + "].");
      if (misc)
        return Store(t, owner->miscRefIds[At(row)], fields,
                     "Line-level miscellaneous Reference ID lines lock failed (update) ... ");
      return Store(t, owner->refIds[static_cast<std::size_t>(TypeSlot(*type))][At(row)], fields,
                   "Line-level recurring Ref ID lines lock failed (update) ... ");
    });
  }

  ProfessionalDocument& doc_;
  WorkingCopy& copy_;
  ClaimRowLoader rows_;
  // Header sets both; after that cob_ can only change from false to true, and only while detect_
  // is set.
  bool cob_ = false, detect_ = false;
  // The fields of the line walks, found at their first row.
  std::vector<FIELD4> lineFields_, flagFields_, extFields_;
};

}  // namespace

bool ProfessionalDocument::LoadClaim() {
  loading = true;
  const bool ok = Loader(*this).Run();
  // Runs after a failed load too, as does clearing the loading flag; the rows read before the
  // failure are not taken out here.
  copy.FitLines();
  loading = false;
  return ok;
}

}  // namespace claims::professional::document
