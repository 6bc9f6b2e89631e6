/*
 * Puts a claim's stored child rows in order: rows without data are deleted, the rest are
 * renumbered, and lines are sorted if the settings ask for it. Deletions come first, because a
 * record number of 0 in the working copy tells the later steps that a row, or the owner of a row,
 * is gone. LineOrder then fills order_, which the SVD and sub-row steps read to visit the
 * surviving lines. The working copy's lists are not rearranged; only the stored numbers change.
 * All of this runs inside one write through the claim's gate.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "claims/document/child_row_writing.h"
#include "claims/institutional/document/institutional_document.h"
#include "claims/institutional/document/row_tests.h"
#include "core/core_state.h"
#include "platform/delphi/date_time.h"

namespace claims::institutional::document {

using claims::document::DeleteChildRow;
using claims::document::DeleteRowsUnless;
using claims::document::NumberRowsInOrder;
using claims::document::SetChildRowNumber;
using claims::document::SetChildRowText;
using dbaccess::TCBTable;

namespace {

// The payer fields of a slot's main panel.
constexpr const char* kPayerMainFields[] = {
    "CP_PAYID", "CP_PAYLOB", "CP_PAYNAME", "CP_PADDR1", "CP_PADDR2", "CP_PCITY",  "CP_PSTATE", "CP_PZIP",
    "CP_PROVID", "CP_PROVNPI", "CP_PAYREC", "CP_EAMTDUE", "CP_LNAME", "CP_FNAME", "CP_PATREL", "CP_CERT",
    "CP_GROUPNM", "CP_GROUPNO", "CP_RELINFO", "CP_ASNBEN", "CP_TRAUTH", "CP_AUTHNO1", "CP_ICNDCN"};

std::string Pad(int n, const char* format) {
  char b[32];
  std::snprintf(b, sizeof b, format, n);
  return b;
}

// A missing or undecodable date becomes eight blanks, which sort before digits, so undated lines
// come first within their revenue code. The year, month, day order makes text order equal date
// order.
std::string DateKey(double day) {
  if (day == 0) return std::string(8, ' ');
  const auto parts = platform::delphi::TryDecodeDate(day);
  if (!parts) return std::string(8, ' ');
  char b[16];
  std::snprintf(b, sizeof b, "%04d%02d%02d", parts->year, parts->month, parts->day);
  return b;
}

// Padded to four places so that the date after it starts at the same position in keys of codes up
// to that length.
std::string RevcdKey(const std::string& revcd) {
  char b[64];
  std::snprintf(b, sizeof b, "%-4s", revcd.c_str());
  return b;
}

bool WholeNumber(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char ch) { return std::isdigit(ch); });
}

std::string Trim(std::string s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// One clean-up pass over one claim. The COB flags are copied at construction, so every step of the
// pass decides on the same state.
class CleanUp {
 public:
  CleanUp(InstitutionalDocument& doc, bool full)
      : doc_(doc), copy_(doc.copy), t_(doc.tables), full_(full), shown_(doc.cobActive), used_(doc.cobUsed) {}

  // The order matters: owners are dropped before their dependents are tested, and LineOrder must
  // precede the steps that use order_. A pass that is not full leaves out the payers, empty lines,
  // claim-level deletions and header packing, but still cleans line-level rows and codes and
  // renumbers.
  void Run() {
    if (full_) {
      Payers();
      if (shown_ || used_) PayerCob();
      EmptyLines();
      ClaimRecurring();
      PackHeader();
    }
    if (shown_ || used_) LineCob();
    LineRecurring();
    Codes();
    const bool renumbered = LineOrder();
    if (renumbered && shown_ && doc_.core().settings.AdjustCobSvdLineRefOnResort) SvdReferences();
    if (shown_) SvdNumbers();
    SubRowNumbers();
  }

 private:
  void Payers() {
    for (int p = 0; p < kPayerSlots; ++p) {
      PayerSlot& slot = copy_.payers[static_cast<std::size_t>(p)];
      if (slot.recNo != 0 && !doc_.PayerHoldsData(p)) DeleteChildRow(t_.payers, slot.recNo);
    }
    PayerSlot& second = copy_.payers[1];
    PayerSlot& third = copy_.payers[2];
    // With no row left in the second slot, the third payer takes the second sequence. Its slot
    // gives up the record number, so a caller that needs the row afterwards must note the number
    // before the clean-up, as GatherClaim does.
    if (third.recNo != 0 && second.recNo == 0 && doc_.PayerHoldsData(2)) {
      SetChildRowText(t_.payers, third.recNo, "CP_PAYSEQ", std::string(kPayerSeqs[1]));
      third.recNo = 0;
      if (shown_) {
        // A test that is false for every row deletes the whole list, so the adjustments of the
        // payer that left do not stay behind for the one moving up.
        DeleteRowsUnless(t_.cob, second.cas.rows(), [](const CasRow&) { return false; });
        DeleteRowsUnless(t_.cob, second.moa.rows(), [](const MoaRow&) { return false; });
      }
    }
  }

  // When the panels were used but are off now, shown_ is false and every row goes. A payer without
  // a stored row loses its COB rows in the same way; the rows that stay are numbered without gaps.
  void PayerCob() {
    for (int p = 0; p < kCobPayerSlots; ++p) {
      PayerSlot& slot = copy_.payers[static_cast<std::size_t>(p)];
      const bool owner = slot.recNo != 0;
      DeleteRowsUnless(t_.cob, slot.cas.rows(), [&](const CasRow& r) { return shown_ && owner && CasHasData(r); });
      NumberRowsInOrder(t_.cob, slot.cas.rows(), "CO_LNSEQC");
      DeleteRowsUnless(t_.cob, slot.moa.rows(), [&](const MoaRow& r) { return shown_ && owner && MoaHasData(r); });
      NumberRowsInOrder(t_.cob, slot.moa.rows(), "CO_LNSEQC");
    }
  }

  void DropLineRows(LineRow& line) {
    auto none = [](const auto&) { return false; };
    DeleteRowsUnless(t_.recurring, line.paperwork, none);
    DeleteRowsUnless(t_.names, line.names, none);
    for (auto& ids : line.refIds) DeleteRowsUnless(t_.refIds, ids, none);
  }

  void EmptyLines() {
    for (LineRow& line : copy_.lines.rows()) {
      if (line.recNo == 0 || LineHasData(line)) continue;
      DeleteChildRow(t_.lines, line.recNo);
      // With the panels off, these rows are left to LineCob, which deletes them if the panels were
      // used during this edit.
      if (shown_) {
        for (SvdRow& svd : line.svd.rows()) {
          DeleteRowsUnless(t_.cob, svd.cas.rows(), [](const CasRow&) { return false; });
          if (svd.recNo) DeleteChildRow(t_.lineCob, svd.recNo);
        }
      }
      DropLineRows(line);
      // LineOrder skips lines with record number 0, so the lines after this one move up and close
      // the gap.
      line.recNo = 0;
    }
  }

  void ClaimRecurring() {
    DeleteRowsUnless(t_.recurring, copy_.claimPaperwork, PaperworkHasData);
    DeleteRowsUnless(t_.recurring, copy_.notes, NoteHasData);
    DeleteRowsUnless(t_.names, copy_.claimNames, NameHasData);
    for (auto& ids : copy_.claimRefIds) DeleteRowsUnless(t_.refIds, ids, RefIdHasData);
  }

  // Moves the occupied slots of a header field family down to the first
  // free slots, keeping their order and their version indicators.
  void PackHeader() {
    TCBTable* h = doc_.header;
    if (!h || !h->IsOpen() || doc_.headerRecNo <= 0) return;
    // The shared header table may stand on another claim; the reads and writes below need this
    // claim's record.
    if (h->RecNo() != doc_.headerRecNo) h->Go(static_cast<std::int32_t>(doc_.headerRecNo));
    std::vector<std::string> diag, proc, procDate;
    for (int k = 1; k <= kOtherDiagnoses; ++k) diag.push_back("C_ODIAG" + std::to_string(k));
    for (int k = 1; k <= kOtherProcedures; ++k) {
      // The stem loses a letter from slot 10 on, so both forms are ten characters long:
      // C_OPROCCD9, then C_OPROCC10.
      proc.push_back(k < 10 ? "C_OPROCCD" + std::to_string(k) : "C_OPROCC" + std::to_string(k));
      procDate.push_back(k < 10 ? "C_OPROCDT" + std::to_string(k) : "C_OPROCD" + std::to_string(k));
    }
    bool changed = Pack(*h, diag, {}, "C_ODIAGVS");
    // Pack stands on the left of the or, because the other way round a change in the diagnoses
    // would keep the procedures from being packed.
    changed = Pack(*h, proc, procDate, "C_OPROCCVS") || changed;
    if (changed) h->FlushRecord();
  }

  // Closes the gaps in one family of numbered fields. Codes A, blank, B, blank, C with versions "0
  // 9 0" become A, B, C with "090". Without date fields the dates stay 0 and only the codes decide
  // what is occupied.
  static bool Pack(TCBTable& h, const std::vector<std::string>& codes, const std::vector<std::string>& dates,
                   const char* versions) {
    const std::size_t n = codes.size();
    std::vector<std::string> code(n);
    std::vector<double> date(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      code[i] = Trim(h.FieldAsString(codes[i]));
      if (!dates.empty()) date[i] = h.FieldAsDate(dates[i]);
    }
    const std::string storedVs = h.FieldAsString(versions);
    std::string vs = storedVs;
    // One character per slot, so that a version can move by the same index as its code.
    vs.resize(n, ' ');
    // A date without a code still occupies its slot and is moved like a full entry.
    auto occupied = [&](std::size_t i) { return !code[i].empty() || date[i] != 0; };
    std::vector<std::string> newCode = code;
    std::vector<double> newDate = date;
    for (std::size_t k = 1; k < n; ++k) {
      if (!occupied(k)) {
        vs[k] = ' ';
        continue;
      }
      for (std::size_t j = 0; j < k; ++j) {
        if (!newCode[j].empty() || newDate[j] != 0) continue;
        newCode[j] = newCode[k];
        newDate[j] = newDate[k];
        newCode[k].clear();
        newDate[k] = 0;
        vs[j] = vs[k];
        vs[k] = ' ';
        break;
      }
    }
    // occupied() reads the original slots; later slots are still as stored
    // when their turn comes, since a move only empties the slot it leaves.
    bool changed = false;
    // Only fields whose value differs are written, so a header that is already packed is not
    // touched.
    for (std::size_t i = 0; i < n; ++i) {
      if (newCode[i] != code[i]) {
        h.ReplaceString(codes[i], newCode[i]);
        changed = true;
      }
      if (!dates.empty() && newDate[i] != date[i]) {
        h.ReplaceDate(dates[i], newDate[i]);
        changed = true;
      }
    }
    // The padding added above must not count as a change, so the comparison leaves out trailing
    // blanks.
    std::string trimmedVs = vs;
    while (!trimmedVs.empty() && trimmedVs.back() == ' ') trimmedVs.pop_back();
    if (trimmedVs != storedVs) {
      h.ReplaceString(versions, vs);
      changed = true;
    }
    return changed;
  }

  // An SVD row without data of its own stays when one of its adjustments has some. The adjustments
  // are therefore tested before they are deleted, and the second loop then drops those whose SVD
  // row has just gone.
  void LineCob() {
    for (LineRow& line : copy_.lines.rows()) {
      for (SvdRow& svd : line.svd.rows()) {
        if (svd.recNo == 0) continue;
        const bool anyCas = std::any_of(svd.cas.rows().begin(), svd.cas.rows().end(), CasHasData);
        if (!(shown_ && (SvdHasData(svd) || anyCas) && line.recNo != 0)) DeleteChildRow(t_.lineCob, svd.recNo);
      }
      for (SvdRow& svd : line.svd.rows()) {
        const bool owner = svd.recNo != 0;
        DeleteRowsUnless(t_.cob, svd.cas.rows(), [&](const CasRow& r) { return shown_ && owner && CasHasData(r); });
      }
    }
  }

  void LineRecurring() {
    for (LineRow& line : copy_.lines.rows()) {
      DeleteRowsUnless(t_.recurring, line.paperwork, PaperworkHasData);
      DeleteRowsUnless(t_.names, line.names, NameHasData);
      for (auto& ids : line.refIds) DeleteRowsUnless(t_.refIds, ids, RefIdHasData);
    }
  }

  // What counts as data depends on the type: an O row with only a date stays, and so does a V row
  // with only an amount, while a C row needs a code. Rows of other types count as empty and are
  // deleted.
  static bool CodeEmpty(TCBTable& t) {
    const std::string type = t.FieldAsString("CD_TYPE");
    const bool noCode = Trim(t.FieldAsString("CD_CODE")).empty();
    if (type == "C") return noCode;
    if (type == "O") return noCode && t.FieldAsDate("CD_DATE") == 0;
    if (type == "S") return noCode && t.FieldAsDate("CD_DATE") == 0 && t.FieldAsDate("CD_DATE2") == 0;
    if (type == "V") return noCode && t.FieldAsFloat("CD_AMOUNT") == 0;
    return true;  // no type of the form
  }

  void Codes() {
    TCBTable& t = t_.codes;
    doc_.CheckCodesOpen("CheckOpen G");
    // Restores the type-and-sequence tag without a scope on every way out, exceptions included,
    // since the codes handle is used beyond this method.
    struct TagBack {
      TCBTable& t;
      ~TagBack() {
        t.ClearScope();
        t.SetTag(std::string(kCodesTypeSeqTag));
      }
    } back{t};
    const std::string claim = std::to_string(doc_.claim);
    // The claim tag also reaches rows whose type or sequence lies outside the scopes used further
    // down.
    t.SetTag("CD_CLAIM");
    t.SetScope(claim, claim);
    // Record numbers are collected first and deleted afterwards, so the walk does not run over an
    // index that its own deletions change.
    std::vector<std::int32_t> empty;
    for (t.GoTop(); !t.Eof(); t.Skip(1))
      if (CodeEmpty(t)) empty.push_back(t.RecNo());
    t.ClearScope();
    for (std::int32_t rec : empty) DeleteChildRow(t, rec);
    doc_.CheckCodesOpen("CheckOpen H");
    t.SetTag(std::string(kCodesTypeSeqTag));
    doc_.CheckCodesOpen("CheckOpen I");
    for (std::string_view type : kCodeTypes) {
      const std::string prefix = ClaimKeyText(doc_.claim) + std::string(type);
      t.SetScope(prefix + "00", prefix + "99");
      // Collected before numbering because CD_SEQ is part of the tag being walked: a new number
      // would move the row under the cursor. Sequences 02, 05 and 09 become 01, 02 and 03.
      std::vector<std::int32_t> rows;
      for (t.GoTop(); !t.Eof(); t.Skip(1)) rows.push_back(t.RecNo());
      t.ClearScope();
      for (std::size_t i = 0; i < rows.size(); ++i)
        SetChildRowText(t, rows[i], "CD_SEQ", TwoDigitSeq(static_cast<int>(i + 1)));
    }
    doc_.CheckCodesOpen("CheckOpen J");
  }

  struct Entry {
    std::string key;
    int index;
  };

  bool LineOrder() {
    const core::Settings& s = doc_.core().settings;
    // Keeping the order still closes gaps, because lines without a stored row are left out of the
    // list.
    const bool keepOrder = !s.SortClaimLinesByRevCode || (s.SkipClaimLineSortWhenCobIsActive && shown_);
    order_.clear();
    for (int i = 0; i < copy_.lines.size(); ++i) {
      const LineRow& line = copy_.lines[i];
      if (line.recNo == 0) continue;
      // Zero-padded so that text order equals number order; at the end of the sort key it keeps
      // equal lines in their present order.
      const std::string index = Pad(i, "%5.5d");
      order_.push_back({keepOrder ? index : RevcdKey(line.revcd) + DateKey(line.servdate) + index, i});
    }
    std::stable_sort(order_.begin(), order_.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    bool renumbered = false;
    for (std::size_t at = 0; at < order_.size(); ++at) {
      const long p = static_cast<long>(at + 1);
      LineRow& line = copy_.lines[order_[at].index];
      // Takes a line's stored number to be its index plus one, so a line that keeps its place
      // needs no write, and neither do its dependents.
      if (p == order_[at].index + 1) continue;
      bool wrote = false;
      SetChildRowNumber(t_.lines, line.recNo, "LINE", p, &wrote);
      renumbered = renumbered || wrote;
      if (shown_) {
        for (SvdRow& svd : line.svd.rows()) {
          if (svd.recNo) SetChildRowNumber(t_.lineCob, svd.recNo, "LC_LINE", p);
          for (CasRow& cas : svd.cas.rows())
            if (cas.recNo) SetChildRowNumber(t_.cob, cas.recNo, "CO_LNSEQA", p);
        }
      }
      for (NameRow& n : line.names)
        if (n.recNo) SetChildRowNumber(t_.names, n.recNo, "NM_SEQB", p);
      for (PaperworkRow& r : line.paperwork)
        if (r.recNo) SetChildRowNumber(t_.recurring, r.recNo, "RE_SEQB", p);
      for (auto& ids : line.refIds)
        for (RefIdRow& r : ids)
          if (r.recNo) SetChildRowNumber(t_.refIds, r.recNo, "ID_SEQB", p);
    }
    return renumbered;
  }

  // Points the SVD line references at the new line numbers, all or none: the first loop only reads
  // and gives up at the first reference that is not a whole number.
  void SvdReferences() {
    bool any = false, leadingZero = false;
    for (const Entry& e : order_) {
      for (const SvdRow& svd : copy_.lines[e.index].svd.rows()) {
        if (svd.recNo == 0) continue;
        const std::string ref = Trim(svd.lnref);
        if (ref.empty()) continue;
        any = true;
        if (!WholeNumber(ref)) return;  // a reference of another kind: none is touched
        if (ref[0] == '0') leadingZero = true;
      }
    }
    if (!any) return;
    for (const Entry& e : order_) {
      for (SvdRow& svd : copy_.lines[e.index].svd.rows()) {
        const std::string ref = Trim(svd.lnref);
        if (svd.recNo == 0 || ref.empty()) continue;
        const long r = std::stol(ref);
        for (std::size_t at = 0; at < order_.size(); ++at) {
          if (order_[at].index != r - 1) continue;
          const long p = static_cast<long>(at + 1);
          if (p == r) break;
          std::string text = std::to_string(p);
          // One leading zero anywhere in the claim's references makes all rewritten ones keep at
          // least their old width.
          if (leadingZero && text.size() < ref.size()) text.insert(0, ref.size() - text.size(), '0');
          SetChildRowText(t_.lineCob, svd.recNo, "LC_LNREF", text);
          break;
        }
      }
    }
  }

  void SvdNumbers() {
    for (const Entry& e : order_) {
      LineRow& line = copy_.lines[e.index];
      // The callback passes an SVD row's number on to its adjustments, which carry it in
      // CO_LNSEQB; without that they would point at another SVD row.
      NumberRowsInOrder(t_.lineCob, line.svd.rows(), "LC_SVDLN", [&](SvdRow& svd, long n) {
        for (CasRow& cas : svd.cas.rows())
          if (cas.recNo) SetChildRowNumber(t_.cob, cas.recNo, "CO_LNSEQB", n);
      });
      for (SvdRow& svd : line.svd.rows())
        if (svd.recNo) NumberRowsInOrder(t_.cob, svd.cas.rows(), "CO_LNSEQC");
    }
  }

  // Runs in every pass. One that is not full has not dropped the empty claim-level rows, so these
  // are numbered along with the others.
  void SubRowNumbers() {
    for (const Entry& e : order_) {
      LineRow& line = copy_.lines[e.index];
      NumberRowsInOrder(t_.recurring, line.paperwork, "RE_SEQC");
      for (auto& ids : line.refIds) NumberRowsInOrder(t_.refIds, ids, "ID_SEQC");
    }
    NumberRowsInOrder(t_.recurring, copy_.claimPaperwork, "RE_SEQC");
    NumberRowsInOrder(t_.recurring, copy_.notes, "RE_SEQC");
    for (auto& ids : copy_.claimRefIds) NumberRowsInOrder(t_.refIds, ids, "ID_SEQC");
  }

  InstitutionalDocument& doc_;
  WorkingCopy& copy_;
  ClaimTables& t_;
  bool full_, shown_, used_;
  // Position p - 1 holds the working copy index of the line now numbered p.
  std::vector<Entry> order_;
};

}  // namespace

// The form's hook decides if one is set. Otherwise the stored row is read, which leaves the payers
// table on that row; a numeric field counts when it is not 0, another when it is not blank.
bool InstitutionalDocument::PayerHoldsData(int slot) {
  if (payerHoldsData) return payerHoldsData(slot);
  const std::int32_t recNo = copy.payers[static_cast<std::size_t>(slot)].recNo;
  if (recNo == 0) return false;
  tables.payers.Go(recNo);
  if (!tables.payers.ValidRecord()) return false;
  for (const char* f : kPayerMainFields) {
    const char type = tables.payers.FieldType(f);
    if (type == 'N' || type == 'F' ? tables.payers.FieldAsFloat(f) != 0 : !Trim(tables.payers.FieldAsString(f)).empty())
      return true;
  }
  return false;
}

void InstitutionalDocument::CleanUpClaimTables(bool autoAllocateOnly) {
  Trace(autoAllocateOnly ? "TfrmClaimEntryUB92.CleanUpClaimTables: Enter [AutoAllocateOnly = True]"
                         : "TfrmClaimEntryUB92.CleanUpClaimTables: Enter [AutoAllocateOnly = False]");
  // The flag is turned round here: autoAllocateOnly true means a pass that is not full.
  gate.Write(framework::ClaimWrite::ClaimData, [&] {
    CleanUp(*this, !autoAllocateOnly).Run();
    return true;
  });
  Trace("TfrmClaimEntryUB92.CleanUpClaimTables: Exit");
}

}  // namespace claims::institutional::document
