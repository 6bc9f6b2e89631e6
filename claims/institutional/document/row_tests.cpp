/*
 * Decides whether a row of the working copy holds anything worth keeping: one filled text or one
 * non-zero number is enough. The tests by position check each level's range before indexing and
 * then use the plain test for the row type.
 */
#include "claims/institutional/document/row_tests.h"

namespace claims::institutional::document {

namespace {
// Only spaces count as blank: "" and "   " are not set, while "0" or a tab is.
bool Set(const std::string& s) { return s.find_first_not_of(' ') != std::string::npos; }

template <class Group>
bool Inside(const Group& g, int i) {
  return i >= 0 && i < g.size();
}
}  // namespace

// The marker is tested first because it sits in hcpcs and would otherwise count as data. SVD,
// paperwork, name and Ref ID rows below the line are not considered.
bool LineHasData(const LineRow& l) {
  if (l.hcpcs == kDeletedLineMarker) return false;
  return Set(l.revcd) || Set(l.hcpcs) || Set(l.mod1) || Set(l.mod2) || Set(l.mod3) || Set(l.mod4) || l.rate != 0 ||
         l.servdate != 0 || l.servthru != 0 || l.units != 0 || l.totchgs != 0 || l.ncovchgs != 0;
}

// Judges the SVD row's own fields; CAS rows below it do not make it count as filled.
bool SvdHasData(const SvdRow& s) {
  return Set(s.paytp) || Set(s.revcd) || Set(s.proctp) || Set(s.proc) || Set(s.mod1) || Set(s.mod2) ||
         Set(s.mod3) || Set(s.mod4) || s.paidamt != 0 || s.pdunits != 0 || Set(s.lnref) || Set(s.procdes) ||
         s.paydt != 0 || s.patowed != 0;
}

// Amounts are compared with zero, so a negative adjustment is data too.
bool CasHasData(const CasRow& c) { return Set(c.group) || Set(c.reason) || c.amount != 0 || c.units != 0; }
bool MoaHasData(const MoaRow& m) { return Set(m.qualifier) || m.amount != 0; }
bool PaperworkHasData(const PaperworkRow& r) {
  return Set(r.reportType) || Set(r.transmission) || Set(r.controlNo) || Set(r.description);
}
bool NoteHasData(const NoteRow& r) { return Set(r.noteType) || Set(r.text); }
bool NameHasData(const NameRow& r) { return Set(r.last) || Set(r.first) || Set(r.middle) || Set(r.suffix); }
// A payer ID alone is enough, even without an ID or qualifier.
bool RefIdHasData(const RefIdRow& r) { return Set(r.id) || Set(r.qualifier) || Set(r.payerId); }

bool LineHasData(const WorkingCopy& copy, int line) {
  return Inside(copy.lines, line) && LineHasData(copy.lines[line]);
}

bool SvdRowHasData(const WorkingCopy& copy, int line, int svd) {
  return Inside(copy.lines, line) && Inside(copy.lines[line].svd, svd) && SvdHasData(copy.lines[line].svd[svd]);
}

// Line and SVD are checked before the CAS list is reached, as forming that reference already
// indexes both.
bool LineCasRowHasData(const WorkingCopy& copy, int line, int svd, int cas) {
  if (!Inside(copy.lines, line) || !Inside(copy.lines[line].svd, svd)) return false;
  const SvdCasList& list = copy.lines[line].svd[svd].cas;
  return Inside(list, cas) && CasHasData(list[cas]);
}

// Payers sit in an array and not in a row list, so the slot is checked against kCobPayerSlots and
// not with Inside.
bool CobPayerCasRowHasData(const WorkingCopy& copy, int payer, int row) {
  if (payer < 0 || payer >= kCobPayerSlots) return false;
  const PayerCasList& list = copy.payers[static_cast<std::size_t>(payer)].cas;
  return Inside(list, row) && CasHasData(list[row]);
}

bool CobPayerMoaRowHasData(const WorkingCopy& copy, int payer, int row) {
  if (payer < 0 || payer >= kCobPayerSlots) return false;
  const PayerMoaList& list = copy.payers[static_cast<std::size_t>(payer)].moa;
  return Inside(list, row) && MoaHasData(list[row]);
}

}  // namespace claims::institutional::document
