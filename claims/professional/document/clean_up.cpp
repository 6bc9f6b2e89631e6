/*
 * Puts the stored detail rows of one claim in order: rows without data are deleted, and the rows
 * left are renumbered to close the gaps. The working copy supplies the record numbers, where 0
 * means an entry without a stored row, and later steps rely on deleted rows showing 0. A full run
 * first drops empty payers, lines and claim-level rows; the other steps run either way. All of it
 * happens inside the claim's write gate.
 */
#include <string>

#include "claims/document/child_row_writing.h"
#include "claims/professional/document/professional_document.h"

namespace claims::professional::document {

using claims::document::DeleteChildRow;
using claims::document::DeleteRowsUnless;
using claims::document::NumberRowsInOrder;
using claims::document::SetChildRowNumber;
using dbaccess::TCBTable;

namespace {

bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }
// An amount or unit count of zero is no data, so a row of blanks and zeros is dropped.
bool HasData(const CasRow& r) { return !Blank(r.group) || !Blank(r.reason) || r.amount != 0 || r.units != 0; }
bool HasData(const MoaRow& r) { return !Blank(r.qualifier) || r.amount != 0; }
bool HasData(const NoteRow& r) { return !Blank(r.noteType) || !Blank(r.text); }
bool HasData(const NameRow& r) { return !Blank(r.last) || !Blank(r.first) || !Blank(r.middle) || !Blank(r.suffix); }
bool HasData(const RefIdRow& r) { return !Blank(r.id) || !Blank(r.qualifier) || !Blank(r.payerId); }
bool HasData(const PaperworkRow& r) { return !Blank(r.reportType) || !Blank(r.transmission) || !Blank(r.controlNo); }
bool HasData(const ToothRow& r) { return !Blank(r.tooth) || !Blank(r.status); }
bool HasData(const SvdRow& r) {
  return claims::document::AnyRowFieldSet(r, SvdFields());
}
// Keep-tests for DeleteRowsUnless: kNone keeps no row, for owners that are going, and kIfData
// keeps the rows HasData accepts.
constexpr auto kNone = [](const auto&) { return false; };
constexpr auto kIfData = [](const auto& r) { return HasData(r); };

class CleanUp {
 public:
  // cob_ says COB is on now; cobSeen_ also covers a claim where it was on earlier in this edit.
  // After switching it off, cob_ is false but cobSeen_ true, so the COB steps still run and keep
  // no row.
  CleanUp(ProfessionalDocument& doc, bool full)
      : doc_(doc), copy_(doc.copy), t_(doc.tables), full_(full), cob_(doc.cobActive), cobSeen_(doc.cobActive || doc.cobUsed) {}

  // Deletions precede the numbering of the same rows, because a row removed later would leave a
  // new gap. DeletedLines must also come before LineNumbers, which skips the lines whose record
  // number it set to 0.
  void Run() {
    if (full_) {
      Payers();
      PayerCob();
      DeletedLines();
      ClaimRecurring(true);
    }
    Companions();
    LineCob();
    for (LineRecord& l : copy_.lines) LineRecurring(l, kIfData);
    LineNumbers();
    SvdNumbers();
    for (LineRecord& l : copy_.lines)
      if (l.recNo != 0) LineSequences(l);
    ClaimRecurring(false);
  }

 private:
  void PayerRefIds(PayerRecord& p, bool keepData) {
    if (keepData) {
      DeleteRowsUnless(t_.refIds, p.refIds, kIfData);
    } else {
      DeleteRowsUnless(t_.refIds, p.refIds, kNone);
    }
  }

  void Payers() {
    for (int s = 0; s < kPayerSlots; ++s) {
      PayerRecord& p = copy_.payers[static_cast<std::size_t>(s)];
      if (p.recNo != 0 && !doc_.PayerHasData(s)) {
        PayerRefIds(p, false);
        DeleteChildRow(t_.payers, p.recNo);
      }
    }
    PayerRecord& second = copy_.payers[1];
    PayerRecord& third = copy_.payers[2];
    // Closes a gap in the payers: with slots 1 and 3 filled and 2 empty, the third row takes
    // kPayerSeqs[1] and its reference IDs get ID_SEQB 2. What the second payer still had is
    // deleted so that it does not mix with the moved rows.
    if (third.recNo != 0 && doc_.PayerHasData(2) && !doc_.PayerHasData(1)) {
      claims::document::SetChildRowText(t_.payers, third.recNo, "CP_PAYSEQ", std::string(kPayerSeqs[1]));
      third.recNo = 0;
      PayerRefIds(second, false);
      for (RefIdRow& r : third.refIds)
        if (r.recNo != 0) SetChildRowNumber(t_.refIds, r.recNo, "ID_SEQB", 2);
      if (cob_) {
        DeleteRowsUnless(t_.cob, second.cas, kNone);
        DeleteRowsUnless(t_.cob, second.moa, kNone);
      }
    }
  }

  void PayerCob() {
    if (!cobSeen_) return;
    for (std::size_t s = 0; s < 2; ++s) {
      PayerRecord& p = copy_.payers[s];
      const bool owner = p.recNo != 0;
      // A row stays only with COB on, its payer row still stored and data of its own. A payer
      // deleted in Payers has record number 0 by now and loses its rows here.
      DeleteRowsUnless(t_.cob, p.cas, [&](const CasRow& r) { return cob_ && owner && HasData(r); });
      NumberRowsInOrder(t_.cob, p.cas, "CO_LNSEQC");
      DeleteRowsUnless(t_.cob, p.moa, [&](const MoaRow& r) { return cob_ && owner && HasData(r); });
      NumberRowsInOrder(t_.cob, p.moa, "CO_LNSEQC");
    }
  }

  void LineRecurring(LineRecord& l, auto keep) {
    DeleteRowsUnless(t_.recurring, l.paperwork, keep);
    DeleteRowsUnless(t_.recurring, l.notes, keep);
    DeleteRowsUnless(t_.names, l.names, keep);
    for (auto& group : l.refIds) DeleteRowsUnless(t_.refIds, group, keep);
    DeleteRowsUnless(t_.refIds, l.miscRefIds, keep);
  }

  void Companion(TCBTable& table, std::int32_t& recNo) {
    if (recNo > 0) DeleteChildRow(table, recNo);
    recNo = recNo < 0 ? recNo : 0;
  }

  void DeletedLines() {
    for (LineRecord& l : copy_.lines) {
      // The grid values alone decide: a line without them goes even when its extended or
      // attachment row holds data, and takes those rows along.
      if (l.recNo == 0 || LineHasData(l)) continue;
      DeleteChildRow(t_.lines, l.recNo);
      Companion(t_.lineExt, l.extRecNo);
      Companion(t_.attach, l.attachRecNo);
      Companion(t_.cmn, l.cmnRecNo);
      // With COB off these rows are left to LineCob, which deletes them if COB was on during this
      // edit.
      if (cob_) {
        for (SvdRow& svd : l.svd) {
          DeleteRowsUnless(t_.cob, svd.cas, kNone);
          if (svd.recNo != 0) DeleteChildRow(t_.lineCob, svd.recNo);
        }
      }
      LineRecurring(l, kNone);
      l.recNo = 0;
    }
  }

  // A full run calls this first to delete; each run calls it last to number. Names get no number
  // because their type, not a sequence, gives their place.
  void ClaimRecurring(bool deleting) {
    if (deleting) {
      DeleteRowsUnless(t_.recurring, copy_.claimPaperwork, kIfData);
      DeleteRowsUnless(t_.recurring, copy_.notes, kIfData);
      DeleteRowsUnless(t_.recurring, copy_.tooth, kIfData);
      DeleteRowsUnless(t_.names, copy_.claimNames, kIfData);
      for (auto& group : copy_.claimRefIds) DeleteRowsUnless(t_.refIds, group, kIfData);
      for (PayerRecord& p : copy_.payers) PayerRefIds(p, true);
      return;
    }
    NumberRowsInOrder(t_.recurring, copy_.claimPaperwork, "RE_SEQC");
    NumberRowsInOrder(t_.recurring, copy_.notes, "RE_SEQC");
    NumberRowsInOrder(t_.recurring, copy_.tooth, "RE_SEQC");
    for (auto& group : copy_.claimRefIds) NumberRowsInOrder(t_.refIds, group, "ID_SEQC");
    for (PayerRecord& p : copy_.payers) NumberRowsInOrder(t_.refIds, p.refIds, "ID_SEQC");
  }

  void Companions() {
    for (LineRecord& l : copy_.lines) {
      // A line marked deleted counts as having no such data, so its companion rows go here even in
      // a run that skips DeletedLines.
      if (l.extRecNo > 0 && !LineHasExtendedData(l)) Companion(t_.lineExt, l.extRecNo);
      if (l.attachRecNo > 0 && !LineHasAttachmentData(l)) Companion(t_.attach, l.attachRecNo);
      if (l.cmnRecNo > 0 && !LineHasCmnData(l)) Companion(t_.cmn, l.cmnRecNo);
    }
  }

  void LineCob() {
    if (!cobSeen_) return;
    for (LineRecord& l : copy_.lines) {
      for (SvdRow& svd : l.svd) {
        if (svd.recNo == 0) continue;
        bool casData = false;
        // A stored CAS row with data keeps its SVD row even if that row is empty itself, since it
        // would otherwise lose its owner.
        for (const CasRow& c : svd.cas) casData = casData || (c.recNo != 0 && HasData(c));
        if (!cob_ || (!HasData(svd) && !casData) || l.recNo == 0) DeleteChildRow(t_.lineCob, svd.recNo);
      }
      for (SvdRow& svd : l.svd) {
        // Must follow the loop above: the CAS rows of an SVD row just removed find record number 0
        // there and go as well.
        const bool owner = svd.recNo != 0;
        DeleteRowsUnless(t_.cob, svd.cas, [&](const CasRow& c) { return cob_ && owner && HasData(c); });
      }
    }
  }

  void LineNumbers() {
    long n = 0;
    for (std::size_t i = 0; i < copy_.lines.size(); ++i) {
      LineRecord& l = copy_.lines[i];
      if (l.recNo == 0) continue;
      const long line = ++n;
      // A line whose number still equals its place needs no writes; the load put each row at the
      // index of its line number less one.
      if (line == static_cast<long>(i) + 1) continue;
      SetChildRowNumber(t_.lines, l.recNo, "LINE", line);
      if (l.extRecNo > 0) SetChildRowNumber(t_.lineExt, l.extRecNo, "LINE", line);
      if (l.attachRecNo > 0) SetChildRowNumber(t_.attach, l.attachRecNo, "LINE", line);
      if (l.cmnRecNo > 0) SetChildRowNumber(t_.cmn, l.cmnRecNo, "LINE", line);
      if (cob_) {
        for (SvdRow& svd : l.svd) {
          if (svd.recNo != 0) SetChildRowNumber(t_.lineCob, svd.recNo, "LC_LINE", line);
          for (CasRow& c : svd.cas)
            if (c.recNo != 0) SetChildRowNumber(t_.cob, c.recNo, "CO_LNSEQA", line);
        }
      }
      for (NameRow& r : l.names)
        if (r.recNo != 0) SetChildRowNumber(t_.names, r.recNo, "NM_SEQB", line);
      for (PaperworkRow& r : l.paperwork)
        if (r.recNo != 0) SetChildRowNumber(t_.recurring, r.recNo, "RE_SEQB", line);
      for (NoteRow& r : l.notes)
        if (r.recNo != 0) SetChildRowNumber(t_.recurring, r.recNo, "RE_SEQB", line);
      for (auto& group : l.refIds)
        for (RefIdRow& r : group)
          if (r.recNo != 0) SetChildRowNumber(t_.refIds, r.recNo, "ID_SEQB", line);
      for (RefIdRow& r : l.miscRefIds)
        if (r.recNo != 0) SetChildRowNumber(t_.refIds, r.recNo, "ID_SEQB", line);
    }
  }

  void SvdNumbers() {
    if (!cob_) return;
    for (LineRecord& l : copy_.lines) {
      if (l.recNo == 0) continue;
      // The callback carries the SVD row's number n to its CAS rows, which name their SVD row in
      // CO_LNSEQB and would otherwise keep the old number.
      NumberRowsInOrder(t_.lineCob, l.svd, "LC_SVDLN", [&](SvdRow& svd, long n) {
        for (CasRow& c : svd.cas)
          if (c.recNo != 0) SetChildRowNumber(t_.cob, c.recNo, "CO_LNSEQB", n);
      });
      for (SvdRow& svd : l.svd)
        if (svd.recNo != 0) NumberRowsInOrder(t_.cob, svd.cas, "CO_LNSEQC");
    }
  }

  void LineSequences(LineRecord& l) {
    NumberRowsInOrder(t_.recurring, l.paperwork, "RE_SEQC");
    NumberRowsInOrder(t_.recurring, l.notes, "RE_SEQC");
    for (auto& group : l.refIds) NumberRowsInOrder(t_.refIds, group, "ID_SEQC");
    NumberRowsInOrder(t_.refIds, l.miscRefIds, "ID_SEQC");
  }

  ProfessionalDocument& doc_;
  WorkingCopy& copy_;
  ClaimTables& t_;
  bool full_, cob_, cobSeen_;
};

}  // namespace

bool LineHasData(const LineRecord& l) {
  // The line's own values the grid shows; extras such as modifiers 3-4 or
  // local fields alone do not keep a line.
  static constexpr std::array<std::string_view, 14> kInUse = {
      "L_FROM",    "L_TO",    "L_POS",   "L_HCPCS", "L_MOD1",   "L_MOD2",    "L_DIAG",
      "L_CHARGES", "L_UNITS", "L_EPSDT", "L_FAMILY", "L_EMER", "L_ATT_NAR", "L_RENDER"};
  return !l.Deleted() && l.values.AnySetOf(kInUse);
}

bool LineHasExtendedData(const LineRecord& l) { return !l.Deleted() && l.ext.AnySet(); }

// By the page values, not the flags: a page shown by its trigger and left
// empty gives its row back, also in a close.
bool LineHasAttachmentData(const LineRecord& l) {
  if (l.Deleted()) return false;
  for (const FieldValues& page : l.pages)
    if (page.AnySet()) return true;
  return false;
}

bool LineHasCmnData(const LineRecord& l) { return !l.Deleted() && l.cmn.AnySet(); }

bool ProfessionalDocument::PayerHasData(int slot) {
  if (payerHasData) return payerHasData(slot);
  const std::int32_t recNo = copy.payers[static_cast<std::size_t>(slot)].recNo;
  if (recNo == 0) return false;
  TCBTable& t = tables.payers;
  t.Go(recNo);
  if (!t.ValidRecord()) return false;
  // Without a form, anything stored beyond the row's keys is the payer's data.
  const DATA4 d = t.DataHandle();
  // CodeBase counts fields from 1. One character other than a blank, 0, point, hyphen or
  // parenthesis makes data, so 0.00 or an empty phone mask does not.
  for (int j = 1; j <= d4numFields(d); ++j) {
    const std::string name = f4name(d4fieldJ(d, j));
    if (name == "CP_CLAIM" || name == "CP_PAYSEQ" || name == "CP_ANSICVT") continue;
    const std::string v = t.FieldAsString(name);
    // The literals a masked zip or phone left in rows saved with them are no data.
    if (v.find_first_not_of(" 0.-()") != std::string::npos) return true;
  }
  return false;
}

void ProfessionalDocument::CleanUpClaimTables(bool autoAllocateOnly) {
  gate.Write(framework::ClaimWrite::ClaimData, [&] {
    CleanUp(*this, !autoAllocateOnly).Run();
    return true;
  });
}

}  // namespace claims::professional::document
