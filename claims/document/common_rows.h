// The child rows both claim kinds keep alike in memory: CAS and MOA amounts,
// notes, provider names and reference IDs, with their field tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "claims/document/row_fields.h"

namespace claims::document {

struct CasRow {  // CO_GRPCD, CO_RSNCD, CO_AMOUNT, CO_UNITS
  std::int32_t recNo = 0;
  std::string group, reason;
  double amount = 0, units = 0;
};
struct MoaRow {  // CO_AMTCD, CO_AMOUNT
  std::int32_t recNo = 0;
  std::string qualifier;
  double amount = 0;
};
std::span<const RowField<CasRow>> CasFields();
std::span<const RowField<MoaRow>> MoaFields();
struct NoteRow {  // RE_NTTYP, RE_NRTVA
  std::int32_t recNo = 0;
  std::string noteType, text;
  bool operator==(const NoteRow&) const = default;
};
struct NameRow {  // NM_LNAME, NM_FNAME, NM_MI, NM_SUFX
  std::int32_t recNo = 0;
  std::string last, first, middle, suffix;
  bool operator==(const NameRow&) const = default;
};
struct RefIdRow {  // ID_ID, ID_IDTP, ID_PAYID
  std::int32_t recNo = 0;
  std::string id, qualifier, payerId;
  bool operator==(const RefIdRow&) const = default;
};
std::span<const RowField<NoteRow>> NoteFields();
std::span<const RowField<NameRow>> NameFields();
std::span<const RowField<RefIdRow>> RefIdFields();

// The values of a line's SVD row (LC_) that both kinds keep; a kind's row
// adds its own and its CAS rows.
struct SvdValues {
  std::int32_t recNo = 0;
  std::string paytp, proctp, proc, mod1, mod2, mod3, mod4;
  double paidamt = 0, pdunits = 0;
  std::string lnref, procdes;
  double paydt = 0, patowed = 0;
};
// RE_PWRTC, RE_PWATC, RE_NRTVA of a paperwork row.
struct PaperworkValues {
  std::int32_t recNo = 0;
  std::string reportType, transmission, controlNo;
  bool operator==(const PaperworkValues&) const = default;
};

// The field table of a kind's row: the shared fields of its base, then the
// row's own.
template <class Row, std::size_t Shared, std::size_t Own>
std::array<RowField<Row>, Shared + Own> JoinFields(const std::array<RowField<Row>, Shared>& shared,
                                                   const std::array<RowField<Row>, Own>& own) {
  std::array<RowField<Row>, Shared + Own> f{};
  for (std::size_t i = 0; i < Shared; ++i) f[i] = shared[i];
  for (std::size_t i = 0; i < Own; ++i) f[Shared + i] = own[i];
  return f;
}
template <class Row>
std::array<RowField<Row>, 13> SvdValueFields() {
  return {{
      {"LC_PAYTP", &SvdValues::paytp},
      {"LC_PROCTP", &SvdValues::proctp},
      {"LC_PROC", &SvdValues::proc},
      {"LC_MOD1", &SvdValues::mod1},
      {"LC_MOD2", &SvdValues::mod2},
      {"LC_MOD3", &SvdValues::mod3},
      {"LC_MOD4", &SvdValues::mod4},
      {"LC_PAIDAMT", nullptr, &SvdValues::paidamt},
      {"LC_PDUNITS", nullptr, &SvdValues::pdunits},
      {"LC_LNREF", &SvdValues::lnref},
      {"LC_PROCDES", &SvdValues::procdes},
      {"LC_PAYDT", nullptr, &SvdValues::paydt},
      {"LC_PATOWED", nullptr, &SvdValues::patowed},
  }};
}
template <class Row>
std::array<RowField<Row>, 3> PaperworkValueFields() {
  return {{
      {"RE_PWRTC", &PaperworkValues::reportType},
      {"RE_PWATC", &PaperworkValues::transmission},
      {"RE_NRTVA", &PaperworkValues::controlNo},
  }};
}

}  // namespace claims::document
