// The institutional claim form's in-memory copy of a claim's child rows:
// every row it loaded or appended with its record number (0: no row yet),
// the values the form needs without going back to the tables, and the row
// groups' paging and current rows. Codes are not copied; the form reads
// them from their table.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "claims/document/common_rows.h"
#include "claims/document/row_fields.h"
#include "claims/framework/row_group.h"
#include "claims/institutional/document/claim_document.h"

namespace claims::institutional::document {

using claims::document::RowField;
using framework::RowGroup;
using framework::RowGroupLayout;
using claims::document::CasRow;
using claims::document::MoaRow;
using claims::document::NoteRow;
using claims::document::NameRow;
using claims::document::RefIdRow;
using claims::document::CasFields;
using claims::document::MoaFields;
using claims::document::NoteFields;
using claims::document::NameFields;
using claims::document::RefIdFields;


// A row group whose layout is fixed by its kind, so that rows holding one
// can be made empty.
template <class Row, RowGroupLayout (*Layout)()>
class FixedRowGroup : public RowGroup<Row> {
 public:
  FixedRowGroup() : RowGroup<Row>(Layout()) {}
};

RowGroupLayout PayerCasLayout();
RowGroupLayout PayerMoaLayout();
RowGroupLayout SvdLayout();
RowGroupLayout SvdCasLayout();
RowGroupLayout LineLayout();

using PayerCasList = FixedRowGroup<CasRow, PayerCasLayout>;
using PayerMoaList = FixedRowGroup<MoaRow, PayerMoaLayout>;
using SvdCasList = FixedRowGroup<CasRow, SvdCasLayout>;

struct SvdRow : claims::document::SvdValues {  // a BCLINESC row
  std::string revcd;
  SvdCasList cas;
};
std::span<const RowField<SvdRow>> SvdFields();
using SvdList = FixedRowGroup<SvdRow, SvdLayout>;

struct PaperworkRow : claims::document::PaperworkValues {  // and RE_NRTVB
  std::string description;
};
std::span<const RowField<PaperworkRow>> PaperworkFields();

using PaperworkRows = std::array<PaperworkRow, kPaperworkRows>;
using LineRefIds = std::array<std::array<RefIdRow, kLineRefIdRows>, kLineRefIdRoles>;
using ClaimRefIds = std::array<std::array<RefIdRow, kClaimRefIdRows>, kClaimRefIdRoles>;

// The line row controls' stems and their fields, in the order of a row.
struct LineColumn {
  const char* stem;
  const char* field;
};
inline constexpr std::array<LineColumn, 12> kLineColumns = {{{"Revcd", "L_REVCD"},
                                                              {"HCPCS", "L_HCPCS"},
                                                              {"Mod1", "L_MOD1"},
                                                              {"Mod2", "L_MOD2"},
                                                              {"Mod3", "L_MOD3"},
                                                              {"Mod4", "L_MOD4"},
                                                              {"Rate", "L_RATE"},
                                                              {"ServDate", "L_SERVDATE"},
                                                              {"ServDateThru", "L_SERVTHRU"},
                                                              {"Units", "L_UNITS"},
                                                              {"TotChgs", "L_TOTCHGS"},
                                                              {"NonCovChgs", "L_NCOVCHGS"}}};
using LineTexts = std::array<std::string, kLineColumns.size()>;

struct LineRow {  // a BCLINES row
  std::int32_t recNo = 0;
  std::string revcd, hcpcs, mod1, mod2, mod3, mod4;
  double rate = 0, servdate = 0, servthru = 0, units = 0, totchgs = 0, ncovchgs = 0;
  std::string fl49, proctyp, unitstyp, lnref;
  double assessdt = 0;
  std::string procdsc, ndcode;
  double ndccost = 0, ndunits = 0;
  std::string nduntyp, scrptno, scrpttyp;
  double servtax = 0, factax = 0;

  bool revcdHandled = false;
  bool secondFlag = false;
  std::string rememberedRevcd;
  // The row's columns as the line grid shows them, read by the load (rows
  // of the first page only) for the grid's first showing after it.
  LineTexts loadedTexts;
  bool textsLoaded = false;

  SvdList svd;
  PaperworkRows paperwork{};
  std::array<NameRow, kLineNameRoles> names{};
  LineRefIds refIds{};
};
std::span<const RowField<LineRow>> LineFields();  // the 26 line fields
using LineList = FixedRowGroup<LineRow, LineLayout>;

struct PayerSlot {
  std::int32_t recNo = 0;
  std::string payerId, payerLob;  // as last seen in the slot's panel
  PayerCasList cas;
  PayerMoaList moa;
};

struct WorkingCopy {
  WorkingCopy() { Reset(); }
  std::array<PayerSlot, kPayerSlots> payers;
  LineList lines;
  PaperworkRows claimPaperwork{};
  std::array<NoteRow, kNoteRows> notes{};
  std::array<NameRow, kClaimNameRoles> claimNames{};
  ClaimRefIds claimRefIds{};
  int currentLine = framework::kNoCurrentRow;

  // Everything empty, as for a fresh claim.
  void Reset();
  // A payer slot's COB lists emptied, their first rows 0 and no current
  // rows; the slot keeps its payer row.
  void ResetPayerSlot(int slot);
  // Grows the line list by eight until it holds count entries.
  void CoverLines(int count);
  // The entry of a 1-based line number that has a stored row, or nullptr.
  LineRow* StoredLine(long line);
};

// New lists of an owner start with three rows when they hold fewer than two.
void PrepareLine(LineRow& line);
void PrepareSvd(SvdRow& svd);
// Grows a list by its shown count until it covers count entries.
template <class Group>
void CoverRows(Group& group, int count) {
  while (group.size() < count) group.grow(group.layout().shown);
}

}  // namespace claims::institutional::document
