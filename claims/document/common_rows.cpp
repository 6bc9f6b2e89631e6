/*
 * Ties the members of the in-memory child rows to their table fields, as lists that ReadRowFields
 * and AnyRowFieldSet walk. An entry sets either its text or its number member; a nullptr in the
 * text place marks a number.
 */
#include "claims/document/common_rows.h"

#include <array>

namespace claims::document {

std::span<const RowField<CasRow>> CasFields() {
  // Static because the returned span outlives the call, and because FieldSlots recognises a list
  // by its address: a list that moved would have its field handles looked up again.
  static const std::array<RowField<CasRow>, 4> f = {{
      {"CO_GRPCD", &CasRow::group},
      {"CO_RSNCD", &CasRow::reason},
      {"CO_AMOUNT", nullptr, &CasRow::amount},
      {"CO_UNITS", nullptr, &CasRow::units},
  }};
  return {f.data(), f.size()};
}

std::span<const RowField<MoaRow>> MoaFields() {
  static const std::array<RowField<MoaRow>, 2> f = {{
      {"CO_AMTCD", &MoaRow::qualifier},
      {"CO_AMOUNT", nullptr, &MoaRow::amount},
  }};
  return {f.data(), f.size()};
}

std::span<const RowField<NoteRow>> NoteFields() {
  static const std::array<RowField<NoteRow>, 2> f = {{
      {"RE_NTTYP", &NoteRow::noteType},
      {"RE_NRTVA", &NoteRow::text},
  }};
  return {f.data(), f.size()};
}

std::span<const RowField<NameRow>> NameFields() {
  static const std::array<RowField<NameRow>, 4> f = {{
      {"NM_LNAME", &NameRow::last},
      {"NM_FNAME", &NameRow::first},
      {"NM_MI", &NameRow::middle},
      {"NM_SUFX", &NameRow::suffix},
  }};
  return {f.data(), f.size()};
}

std::span<const RowField<RefIdRow>> RefIdFields() {
  static const std::array<RowField<RefIdRow>, 3> f = {{
      {"ID_ID", &RefIdRow::id},
      {"ID_IDTP", &RefIdRow::qualifier},
      {"ID_PAYID", &RefIdRow::payerId},
  }};
  return {f.data(), f.size()};
}

}  // namespace claims::document
