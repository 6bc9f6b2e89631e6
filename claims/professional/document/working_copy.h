// The professional claim form's in-memory copy of a claim's child rows:
// every row it loaded or appended with its record number (0: no row yet; a
// line's three companion rows -1 until loaded), and the values the form
// needs without going back to the tables.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "claims/document/common_rows.h"
#include "claims/document/row_fields.h"
#include "claims/framework/row_group.h"
#include "claims/professional/document/claim_document.h"

namespace claims::professional::document {

using claims::document::CasRow;
using claims::document::MoaRow;
using claims::document::NameRow;
using claims::document::NoteRow;
using claims::document::RefIdRow;
using claims::document::RowField;

// The stored text of a fixed list of fields of one row (dates "YYYYMMDD",
// numbers as the table writes them); blank when no row is loaded.
class FieldValues {
 public:
  explicit FieldValues(std::span<const std::string_view> fields) : fields_(fields), values_(fields.size()) {}
  std::span<const std::string_view> fields() const { return fields_; }
  const std::string& Get(std::string_view field) const;
  void Set(std::string_view field, std::string value);
  // The value at a place of the list (blank past its end), for callers that
  // find their fields' places once (FieldIndex).
  const std::string& At(std::size_t index) const;
  void Read(dbaccess::TCBTable& table);
  // The same through the fields' handles, found into handles on the first
  // read (the caller keeps them while it walks one open table).
  void Read(dbaccess::TCBTable& table, std::vector<FIELD4>& handles);
  void Clear();
  // Whether a value is set: a text when not blank, a number or date when
  // not zero.
  bool AnySet() const;
  bool AnySetOf(std::span<const std::string_view> fields) const;

 private:
  std::span<const std::string_view> fields_;
  std::vector<std::string> values_;
};

// The place of a field in a field list; the list's size for none.
std::size_t FieldIndex(std::span<const std::string_view> fields, std::string_view field);

// A field's text as the table gives it by name: trailing blanks cut (a B
// or G memo's text whole).
std::string StoredText(FIELD4 field);

// Whether a stored text of a line table's field is a value (see AnySet).
bool StoredValueSet(std::string_view field, const std::string& value);

// The field lists of the line's own values, its BSLINESA values, its eight
// attachment pages (AMB, CLI, POD, CHI, MAM, EPO, LPT, DEN) and its CMN page.
std::span<const std::string_view> LineValueFields();
std::span<const std::string_view> LineExtFields();
inline constexpr int kAttachPages = 8;
std::span<const std::string_view> AttachPageFields(int page);
std::span<const std::string_view> CmnFields();
// The BSLINES flags of the pages in the line's flag order AMB, CLI, POD,
// CHI, MAM, EPO, LPT, HSP, CPO, DEN, CMN ("" for the CPO page, not stored;
// the CMN flag is L_ATT_CPO).
inline constexpr std::array<std::string_view, 11> kPageFlagFields = {
    "L_ATT_AMB", "L_ATT_CLI", "L_ATT_POD", "L_ATT_CHI", "L_ATT_MAM", "L_ATT_EPO",
    "L_ATT_LPT", "L_ATT_HSP", "",          "L_ATT_DEN", "L_ATT_CPO"};
// Index of each attachment page's flag in kPageFlagFields.
inline constexpr std::array<int, kAttachPages> kAttachPageFlag = {0, 1, 2, 3, 4, 5, 6, 9};
inline constexpr int kCmnFlag = 10;

using PaperworkRow = claims::document::PaperworkValues;
struct ToothRow {  // RE_TSTNM, RE_TSTTP
  std::int32_t recNo = 0;
  std::string tooth, status;
};
std::span<const RowField<PaperworkRow>> PaperworkFields();
std::span<const RowField<ToothRow>> ToothFields();

struct SvdRow : claims::document::SvdValues {  // a BSLINESC row
  std::vector<CasRow> cas;  // grown by 3
};
std::span<const RowField<SvdRow>> SvdFields();

inline constexpr int kClaimNameTypes = 4, kLineNameTypes = 6;
inline constexpr int kClaimRefIdTypes = 5, kLineRefIdTypes = 8;

// A field's text stored into a companion that has no row yet.
struct WaitingStore {
  std::string field, text;
};

struct LineRecord {
  std::int32_t recNo = 0;
  std::int32_t extRecNo = -1, attachRecNo = -1, cmnRecNo = -1;
  // By companion (extended, attachment, certificate): texts stored while
  // it had no row and none held data. The row the first value with data
  // makes gets them first, in order, so that it holds what a row made at
  // once would.
  std::array<std::vector<WaitingStore>, 3> waiting{};
  FieldValues values{LineValueFields()};
  FieldValues ext{LineExtFields()};
  std::array<std::string, 11> pageFlags{};
  std::vector<FieldValues> pages;  // kAttachPages, by page
  FieldValues cmn{CmnFields()};
  std::vector<SvdRow> svd;  // grown by 3
  std::array<NameRow, kLineNameTypes> names{};
  std::array<std::array<RefIdRow, kLineRefIdRows>, kLineRefIdTypes> refIds{};
  std::array<RefIdRow, kLineMiscRefIdRows> miscRefIds{};
  std::array<PaperworkRow, kLinePaperworkRows> paperwork{};
  std::array<NoteRow, kLineNoteRows> notes{};
  // What the field exits compare against.
  bool hcpcsChanged = false, modifiersChanged = false, attNarChanged = false;
  std::string lastHcpcs, lastModifiers, lastAttNar;
  std::array<bool, 5> triggerFlags{};
  // Attachment marks: the flags and the trigger flag values changed since
  // they were last stored, and a certification number typed by the user
  // (CLIA, mammography), which the provider fill leaves alone.
  bool attachFlagsChanged = false, attachValuesChanged = false;
  bool cliaTyped = false, mammographyTyped = false;

  LineRecord();
  // Back to what a new entry holds, keeping what it has allocated: a
  // line entry is large, and a run resets one for every claim.
  void Clear();
  // A "*DEL*" line holds no data.
  bool Deleted() const;
};

struct PayerRecord {
  std::int32_t recNo = 0;
  std::string lastPayerId, lastPayerLob;
  std::array<RefIdRow, kPayerRefIdRows> refIds{};  // "MSCP"
  std::vector<CasRow> cas;  // grown by 3
  std::vector<MoaRow> moa;  // grown by 3
  // Where the payer's reference ID, CAS and MOA pages stand, so that each
  // payer comes back to its own page.
  framework::RowWindow refIdRows, casRows, moaRows;
};

inline constexpr int kLineGrowth = 6, kRowGrowth = 3;

struct WorkingCopy {
  WorkingCopy() { Reset(); }
  std::array<PayerRecord, kPayerSlots> payers;
  std::vector<LineRecord> lines;  // index 0 = line 1, grown by 6
  std::array<PaperworkRow, kClaimPaperworkRows> claimPaperwork{};
  std::array<NoteRow, kClaimNoteRows> notes{};
  std::array<ToothRow, kToothStatusRows> tooth{};
  std::array<NameRow, kClaimNameTypes> claimNames{};
  std::array<std::array<RefIdRow, kClaimRefIdRows>, kClaimRefIdTypes> claimRefIds{};

  void Reset();
  // The same before a load, keeping every line entry (cleared) however many
  // the last claim had: FitLines after the load gives the list the length
  // Reset and the load's growth would have.
  void ResetForLoad();
  // Shortens the list to the sixes that cover its last line with a stored row.
  void FitLines();
  // Grows the line list by six until it holds count entries.
  void CoverLines(int count);
  // The entry of a 1-based line number that has a stored row, or nullptr.
  LineRecord* StoredLine(long line);
};

// Grows rows by three until it holds count entries.
template <class Row>
void CoverRows(std::vector<Row>& rows, int count) {
  while (static_cast<int>(rows.size()) < count) rows.resize(rows.size() + kRowGrowth);
}

// The place of a name or reference-ID type among its level's rows.
int TypeSlot(const RowType& type);

}  // namespace claims::professional::document
