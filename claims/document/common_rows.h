// The child rows both claim kinds keep alike in memory: CAS and MOA amounts,
// notes, provider names and reference IDs, with their field tables.
#pragma once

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
};
struct NameRow {  // NM_LNAME, NM_FNAME, NM_MI, NM_SUFX
  std::int32_t recNo = 0;
  std::string last, first, middle, suffix;
};
struct RefIdRow {  // ID_ID, ID_IDTP, ID_PAYID
  std::int32_t recNo = 0;
  std::string id, qualifier, payerId;
};
std::span<const RowField<NoteRow>> NoteFields();
std::span<const RowField<NameRow>> NameFields();
std::span<const RowField<RefIdRow>> RefIdFields();

}  // namespace claims::document
