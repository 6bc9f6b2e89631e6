/*
 * Turns an error recorded on a surrogate control into one on a real control, with the rows, linked
 * name and position that go with it. A static table has one spec per surrogate, standing for
 * either the first row of a group or its first empty row. MapSurrogateErrorTarget finds the spec
 * by control name, has FirstEmptyRow search the working copy when the spec asks for it, and then
 * resolves the spec's symbolic row values into numbers. The current line and the key come through
 * callbacks in the context, which may be unset.
 */
#include "claims/professional/error_display/surrogate_targets.h"

#include <string>
#include <vector>

#include "core/forms/control_tag.h"

namespace claims::professional::error_display {

namespace {

using R = RowValue;
using G = SurrogateRows;

// A group's first row and its first empty row, in one kind's row shape.
struct Shape {
  // The first three end up in the entry's rowA, rowB and rowC, in that order; the last two are the
  // row arguments of the position key.
  RowValue group, subRow, row, keyRow, keySubRow;
};
// Claim-level rows: the row in A, 1 or 2 in B to tell the two apart.
constexpr Shape kClaimFirst{R::Zero, R::One, R::Keep, R::Zero, R::Zero};
// With row 2 chosen, the entry gets A = 2 and B = 2, C stays as it was, and the key is asked for
// rows 0 and 2.
constexpr Shape kClaimEmpty{R::Chosen, R::Two, R::Keep, R::Zero, R::Chosen};
// Line-level rows: the line in A, the row in B, 1 or 2 in C.
constexpr Shape kLineFirst{R::Line, R::Zero, R::One, R::Line, R::Zero};
constexpr Shape kLineEmpty{R::Line, R::Chosen, R::Two, R::Line, R::Chosen};
// Same entry rows as kLineFirst, but the key takes 0 first and the line second.
constexpr Shape kLineName{R::Line, R::Zero, R::One, R::Zero, R::Line};
// Payer rows: the row in A, 1 or 2 in C.
constexpr Shape kPayerFirst{R::Zero, R::Keep, R::One, R::Zero, R::Zero};
// The payer's number is in none of these rows; the target control and the linked name carry it.
constexpr Shape kPayerEmpty{R::Chosen, R::Keep, R::Two, R::Zero, R::Chosen};

// Spreads the shape over the last five members of the spec. The initializer is positional, so its
// order must follow SurrogateSpec's declaration.
SurrogateSpec Spec(std::string_view surrogate, std::string_view field, std::string_view target, bool firstEmpty,
                   SurrogateRows rows, std::string_view type, std::string_view linkedField, bool indexed,
                   std::string_view suffix, const Shape& shape) {
  return {surrogate, field,   target, firstEmpty,  rows,         type,         linkedField,
          indexed,   suffix,  shape.group, shape.subRow, shape.row, shape.keyRow, shape.keySubRow};
}

// Adds the specs family by family. Surrogate names must stay unique, since the lookup stops at the
// first match.
std::vector<SurrogateSpec> Build() {
  std::vector<SurrogateSpec> t;
  const struct {
    std::string_view first, firstField, empty, emptyField, target, linked;
    SurrogateRows rows;
  } claimRows[] = {
      {"ClmPwkSurrogateFirstLine", "C_PWKCSZ", "ClmPwkSurrogateFirstEmptyLine", "C_PWKCSN", "ClmPwkType", "RE_PWRTC",
       G::ClaimPaperwork},
      {"ClmNoteSurrogateFirstLine", "C_NTECSZ", "ClmNoteSurrogateFirstEmptyLine", "C_NTECSN", "ClmNoteType",
       "RE_NTTYP", G::ClaimNotes},
      {"ClmToothStatusSurrogateFirstLine", "C_TSTCSZ", "ClmToothStatusSurrogateFirstEmptyLine", "C_TSTCSN",
       "ClmToothStatusToothNo1", "RE_TSTNM", G::ToothStatus},
  };
  // These linked names carry neither index nor suffix, so even a first-empty spec gives plain
  // "RE_PWRTC". The target is a fixed control too; the chosen row shows only in the entry's rows
  // and the key.
  for (const auto& c : claimRows) {
    t.push_back(Spec(c.first, c.firstField, c.target, false, c.rows, "", c.linked, false, "", kClaimFirst));
    t.push_back(Spec(c.empty, c.emptyField, c.target, true, c.rows, "", c.linked, false, "", kClaimEmpty));
  }
  const struct {
    std::string_view first, firstField, empty, emptyField, target, linked, suffix;
    SurrogateRows rows;
  } lineRows[] = {
      {"LinePwkSurrogateFirstLine", "L_PWKLSZ", "LinePwkSurrogateFirstEmptyLine", "L_PWKLSN", "LinePwkType",
       "RE_PWRTC", "PWL", G::LinePaperwork},
      {"LineNoteSurrogateFirstLine", "L_NTELSZ", "LineNoteSurrogateFirstEmptyLine", "L_NTELSN", "LineNoteType",
       "RE_NTTYP", "NKL", G::LineNotes},
      {"LineRefNoSurrogateFirstLine", "L_MSCLSZ", "LineRefNoSurrogateFirstEmptyLine", "L_MSCLSN", "LineMiscRefNo1",
       "ID_ID", "MSCL", G::LineMiscRefIds},
  };
  // Line rows are indexed and suffixed: paperwork row 2, counted from 0, gives "RE_PWRTC(3),PWL".
  for (const auto& l : lineRows) {
    t.push_back(Spec(l.first, l.firstField, l.target, false, l.rows, "", l.linked, true, l.suffix, kLineFirst));
    t.push_back(Spec(l.empty, l.emptyField, l.target, true, l.rows, "", l.linked, true, l.suffix, kLineEmpty));
  }
  const struct {
    std::string_view type, surrogate, field, lastName;
  } claimNames[] = {{"REFC", "RefPhysNameSurrogate", "C_REFCNS", "RefPhysLastName"},
                    {"RF2C", "Refer2ndPhysNameSurrogate", "C_RF2CNS", "Refer2ndPhysLastName"},
                    {"SUPC", "SuperPhysNameSurrogate", "C_SUPCNS", "SuperPhysLastName"},
                    {"ASTC", "AstSurgPhysNameSurrogate", "C_ASTCNS", "AstSurgPhysLastName"}};
  // A name has no rows to search, hence G::None and no first-empty twin. The linked name is the
  // field and the type, as in "NM_LNAME,REFC".
  for (const auto& n : claimNames)
    t.push_back(Spec(n.surrogate, n.field, n.lastName, false, G::None, n.type, "NM_LNAME", false, n.type,
                     kClaimFirst));
  const struct {
    std::string_view type, first, firstField, empty, emptyField, id;
  } claimIds[] = {
      {"REFC", "RefPhysIDSurrogateFirstLine", "C_REFCSZ", "RefPhysIDSurrogateFirstEmptyLine", "C_REFCSN", "RefPhysID"},
      {"FACC", "FacilityIDSurrogateFirstLine", "C_FACCSZ", "FacilityIDSurrogateFirstEmptyLine", "C_FACCSN",
       "FacilityID"},
      {"RF2C", "Refer2ndPhysIDSurrogateFirstLine", "C_RF2CSZ", "Refer2ndPhysIDSurrogateFirstEmptyLine", "C_RF2CSN",
       "Refer2ndPhysID"},
      {"SUPC", "SuperPhysIDSurrogateFirstLine", "C_SUPCSZ", "SuperPhysIDSurrogateFirstEmptyLine", "C_SUPCSN",
       "SuperPhysID"},
      {"ASTC", "AstSurgPhysIDSurrogateFirstLine", "C_ASTCSZ", "AstSurgPhysIDSurrogateFirstEmptyLine", "C_ASTCSN",
       "AstSurgPhysID"}};
  // The type code does two jobs: it picks the slot of reference IDs to search and ends the linked
  // name, as in "ID_ID(1),REFC".
  for (const auto& i : claimIds) {
    t.push_back(Spec(i.first, i.firstField, i.id, false, G::ClaimRefIds, i.type, "ID_ID", true, i.type, kClaimFirst));
    t.push_back(Spec(i.empty, i.emptyField, i.id, true, G::ClaimRefIds, i.type, "ID_ID", true, i.type, kClaimEmpty));
  }
  const struct {
    std::string_view type, surrogate, field, lastName;
  } lineNames[] = {{"PSSL", "LinePurSvcsNameSurrogate", "L_PSSLNS", "LinePurSvcsLastName"},
                   {"SUPL", "LineSupProvNameSurrogate", "L_SUPLNS", "LineSupProvLastName"},
                   {"ORDL", "LineOrdProvNameSurrogate", "L_ORDLNS", "LineOrdProvLastName"},
                   {"REFL", "LineRefProvNameSurrogate", "L_REFLNS", "LineRefProvLastName"},
                   {"RF2L", "LineRef2ndProvNameSurrogate", "L_RF2LNS", "LineRef2ndProvLastName"},
                   {"ASTL", "LineAsstSurgNameSurrogate", "L_ASTLNS", "LineAsstSurgLastName"}};
  // Line names take kLineName rather than kLineFirst because their key wants its rows the other
  // way round.
  for (const auto& n : lineNames)
    t.push_back(Spec(n.surrogate, n.field, n.lastName, false, G::None, n.type, "NM_LNAME", false, n.type, kLineName));
  const struct {
    std::string_view type, first, firstField, empty, emptyField, id;
  } lineIds[] = {
      {"FACL", "LineFacilityIDSurrogateFirstLine", "LA_FACLSZ", "LineFacilityIDSurrogateFirstEmptyLine", "LA_FACLSN",
       "LineFacilityID"},
      {"RNDL", "LineRndProvIDSurrogateFirstLine", "L_RNDLSZ", "LineRndProvIDSurrogateFirstEmptyLine", "L_RNDLSN",
       "LineRndProvID"},
      {"PSSL", "LinePurSvcsIDSurrogateFirstLine", "L_PSSLSZ", "LinePurSvcsIDSurrogateFirstEmptyLine", "L_PSSLSN",
       "LinePurSvcsID"},
      {"SUPL", "LineSupProvIDSurrogateFirstLine", "L_SUPLSZ", "LineSupProvIDSurrogateFirstEmptyLine", "L_SUPLSN",
       "LineSupProvID"},
      {"ORDL", "LineOrdProvIDSurrogateFirstLine", "L_ORDLSZ", "LineOrdProvIDSurrogateFirstEmptyLine", "L_ORDLSN",
       "LineOrdProvID"},
      {"REFL", "LineRefProvIDSurrogateFirstLine", "L_REFLSZ", "LineRefProvIDSurrogateFirstEmptyLine", "L_REFLSN",
       "LineRefProvID"},
      {"RF2L", "LineRef2ndProvIDSurrogateFirstLine", "L_RF2LSZ", "LineRef2ndProvIDSurrogateFirstEmptyLine",
       "L_RF2LSN", "LineRef2ndProvID"},
      {"ASTL", "LineAsstSurgIDSurrogateFirstLine", "L_ASTLSZ", "LineAsstSurgIDSurrogateFirstEmptyLine", "L_ASTLSN",
       "LineAsstSurgID"}};
  for (const auto& i : lineIds) {
    t.push_back(Spec(i.first, i.firstField, i.id, false, G::LineRefIds, i.type, "ID_ID", true, i.type, kLineFirst));
    t.push_back(Spec(i.empty, i.emptyField, i.id, true, G::LineRefIds, i.type, "ID_ID", true, i.type, kLineEmpty));
  }
  // The three arrays run in parallel, index 0 being payer 1.
  const std::string_view payerFirst[] = {"PayerInsRefIDSurrogateFirstLine1", "PayerInsRefIDSurrogateFirstLine2",
                                         "PayerInsRefIDSurrogateFirstLine3"};
  const std::string_view payerEmpty[] = {"PayerInsRefIDSurrogateFirstEmptyLine1",
                                         "PayerInsRefIDSurrogateFirstEmptyLine2",
                                         "PayerInsRefIDSurrogateFirstEmptyLine3"};
  const std::string_view payerRefs[] = {"PayerInsRefNo11", "PayerInsRefNo21", "PayerInsRefNo31"};
  for (int p = 0; p < 3; ++p) {
    // All three payers share one field code, so the field can't tell them apart; the mapping reads
    // the payer from the surrogate's control tag.
    t.push_back(Spec(payerFirst[p], "CP_MSCPSZ", payerRefs[p], false, G::PayerRefIds, "MSCP", "ID_ID", true, "MSCP",
                     kPayerFirst));
    t.push_back(Spec(payerEmpty[p], "CP_MSCPSN", payerRefs[p], true, G::PayerRefIds, "MSCP", "ID_ID", true, "MSCP",
                     kPayerEmpty));
  }
  return t;
}

// Gives the 0-based slot of the first empty row in a fixed array, with the field list deciding
// what counts as content.
template <class Row, std::size_t N>
int FirstEmpty(const std::array<Row, N>& rows, std::span<const claims::document::RowField<Row>> fields) {
  return claims::error_display::FirstEmptySlot(static_cast<int>(N), [&](int slot) {
    const Row& r = rows[static_cast<std::size_t>(slot)];
    // A row is filled only with both a record number above 0 and some field set, so a numbered row
    // with blank fields still counts as empty.
    return r.recNo > 0 && claims::document::AnyRowFieldSet(r, fields);
  });
}

// Gives -1 for an unknown type; callers must test for it before using the slot as an array index.
int RefIdSlot(std::string_view type) {
  const document::RowType* t = document::FindRefIdType(type);
  return t ? document::TypeSlot(*t) : -1;
}

// Resolves one symbolic row value. `kept` is the number already in place, returned for Keep and
// for a value outside the enum.
int Value(RowValue v, int kept, int line, int chosen) {
  switch (v) {
    case R::Keep:
      return kept;
    case R::Zero:
      return 0;
    case R::One:
      return 1;
    case R::Two:
      return 2;
    case R::Line:
      return line;
    case R::Chosen:
      return chosen;
  }
  return kept;
}

}  // namespace

// The table is built on first use and never changed, so the span and pointers into it stay valid.
std::span<const SurrogateSpec> ProfessionalSurrogates() {
  static const std::vector<SurrogateSpec> table = Build();
  return table;
}

// Matches the whole name exactly. A null result means an ordinary control, which callers leave as
// it is.
const SurrogateSpec* FindProfessionalSurrogate(std::string_view control) {
  for (const SurrogateSpec& s : ProfessionalSurrogates())
    if (s.surrogate == control) return &s;
  return nullptr;
}

// Gives a 0-based row, and also 0 when there is nothing to search: no working copy, no current
// line for a line group, an unknown type or a payer out of range. A caller can't tell these from a
// group whose first row is empty. `payer` counts from 1 and matters only to PayerRefIds.
int FirstEmptyRow(const SurrogateContext& context, const SurrogateSpec& spec, int payer) {
  if (!context.copy) return 0;
  const document::WorkingCopy& copy = *context.copy;
  const int line = context.currentLine ? context.currentLine() : -1;
  // The line is checked against the copy's lines at both ends, so an unset callback's -1 or a line
  // past the end leaves `current` null and the line groups answer 0.
  const document::LineRecord* current =
      line >= 0 && line < static_cast<int>(copy.lines.size()) ? &copy.lines[static_cast<std::size_t>(line)] : nullptr;
  using claims::document::RefIdFields;
  switch (spec.rows) {
    case G::None:
      return 0;
    case G::ClaimPaperwork:
      return FirstEmpty(copy.claimPaperwork, document::PaperworkFields());
    case G::ClaimNotes:
      return FirstEmpty(copy.notes, claims::document::NoteFields());
    case G::ToothStatus:
      return FirstEmpty(copy.tooth, document::ToothFields());
    case G::ClaimRefIds: {
      const int slot = RefIdSlot(spec.typeCode);
      return slot < 0 ? 0 : FirstEmpty(copy.claimRefIds[static_cast<std::size_t>(slot)], RefIdFields());
    }
    // Payers count from 1 but their array from 0, so payer 3 reads element 2.
    case G::PayerRefIds:
      return payer < 1 || payer > document::kPayerSlots
                 ? 0
                 : FirstEmpty(copy.payers[static_cast<std::size_t>(payer - 1)].refIds, RefIdFields());
    case G::LinePaperwork:
      return current ? FirstEmpty(current->paperwork, document::PaperworkFields()) : 0;
    case G::LineNotes:
      return current ? FirstEmpty(current->notes, claims::document::NoteFields()) : 0;
    case G::LineMiscRefIds:
      return current ? FirstEmpty(current->miscRefIds, RefIdFields()) : 0;
    case G::LineRefIds: {
      const int slot = RefIdSlot(spec.typeCode);
      // Both the line and the type's slot must exist before the array is indexed.
      return current && slot >= 0 ? FirstEmpty(current->refIds[static_cast<std::size_t>(slot)], RefIdFields()) : 0;
    }
  }
  return 0;
}

// Rewrites `target` in place and returns true. Both false returns come before the first write, so
// a target that isn't mapped is left untouched.
bool MapSurrogateErrorTarget(const SurrogateContext& context, ErrorTarget& target) {
  const SurrogateSpec* spec = FindProfessionalSurrogate(target.control);
  if (!spec) return false;
  int payer = 0;
  if (spec->rows == G::PayerRefIds) {
    const framework::ControlSpec* c = context.table ? context.table->find(target.control) : nullptr;
    // A tag group of 25 gives payer 2. Without a table, or with the control not in it, payer is 0
    // and the range check below turns the target down. This must be read while target.control
    // still names the surrogate.
    payer = c ? core::forms::GetControlTagValue(c->tag, core::forms::tsGroup) - 23 : 0;
    // The form tags its three payer surrogates 24 to 26; anything else is no surrogate of a payer.
    if (payer < 1 || payer > document::kPayerSlots) return false;
  }
  // Unlike in FirstEmptyRow, the line isn't checked against the copy here: -1 from an unset
  // callback goes into the rows that ask for the line.
  const int line = context.currentLine ? context.currentLine() : -1;
  // First-row specs skip the search and use row 0, which makes their index in the linked name 1.
  const int chosen = spec->firstEmpty ? FirstEmptyRow(context, *spec, payer) : 0;
  std::string linked(spec->linkedField);
  // Index in parentheses, counted from 1 and led by the payer if there is one: payer 2 with row 0
  // chosen gives "ID_ID(2,1)", and the suffix below makes it "ID_ID(2,1),MSCP".
  if (spec->indexed) {
    linked += '(';
    if (payer > 0) linked += std::to_string(payer) + ",";
    linked += std::to_string(chosen + 1) + ")";
  }
  if (!spec->suffix.empty()) linked += "," + std::string(spec->suffix);
  target.control = std::string(spec->target);
  target.linkedName = std::move(linked);
  // Each row passes its own present value as the one to keep, so a Keep in the shape leaves what
  // the recorder of the entry put there.
  target.rowA = Value(spec->group, target.rowA, line, chosen);
  target.rowB = Value(spec->subRow, target.rowB, line, chosen);
  target.rowC = Value(spec->row, target.rowC, line, chosen);
  // The key is asked for the real control, so target.control must already be replaced. With no key
  // callback the old position stays.
  if (context.key)
    target.position = context.key(target.control, Value(spec->keyRow, 0, line, chosen),
                                  Value(spec->keySubRow, 0, line, chosen));
  return true;
}

}  // namespace claims::professional::error_display
