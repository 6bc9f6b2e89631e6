// The professional claim as a document: its thirteen tables and their keys,
// the codes the rest of the system tests, the row limits, how the rows of the
// recurring tables are numbered, and the name and reference-ID types.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "claims/document/claim_codes.h"

namespace claims::professional::document {

using namespace claims::document::codes;

// Tables.
inline constexpr std::string_view kHeaderTable = "BSCLAIM";
inline constexpr std::string_view kPayerTable = "BSCPAYER";
inline constexpr std::string_view kLinesTable = "BSLINES";
inline constexpr std::string_view kLineExtTable = "BSLINESA";
inline constexpr std::string_view kAttachTable = "BSATTACH";
inline constexpr std::string_view kCmnTable = "BSATTCHD";
inline constexpr std::string_view kPaymentsTable = "BSCPYMNT";
inline constexpr std::string_view kResponsesTable = "BSRSPNS";
inline constexpr std::string_view kCobTable = "BSCOB";
inline constexpr std::string_view kLineCobTable = "BSLINESC";
inline constexpr std::string_view kRecurringTable = "BSRECRN";
inline constexpr std::string_view kNameTable = "BSRECNM";
inline constexpr std::string_view kRefIdTable = "BSRECID";
// The ten detail tables the form opens (never payments or responses). The
// four line tables share the key CLAIM + LINE and the tag name.
inline constexpr std::array<ChildTableKey, 10> kFormChildTables = {{
    {kPayerTable, "CP_CLAIM", "CP_CLAIM"},
    {kLinesTable, "CLAIM", "L_CLAIM"},
    {kLineExtTable, "CLAIM", "L_CLAIM"},
    {kAttachTable, "CLAIM", "L_CLAIM"},
    {kCmnTable, "CLAIM", "L_CLAIM"},
    {kCobTable, "CO_CLAIM", "CO_CLAIM"},
    {kLineCobTable, "LC_CLAIM", "LC_CLAIM"},
    {kRecurringTable, "RE_CLAIM", "RE_CLAIM"},
    {kNameTable, "NM_CLAIM", "NM_CLAIM"},
    {kRefIdTable, "ID_CLAIM", "ID_CLAIM"},
}};
// The twelve child tables in the order the record-set operations treat them.
inline constexpr std::array<std::string_view, 12> kRecordSetTables = {
    kPayerTable, kLinesTable,   kLineExtTable,   kAttachTable,    kCmnTable,  kPaymentsTable,
    kResponsesTable, kCobTable, kLineCobTable, kRecurringTable, kNameTable, kRefIdTable};

// Codes of its own.
// CP_ANSICVT, A_ANSICVT and D_ANSICVT of every row the form creates.
inline constexpr std::string_view kAnsiConverted = "A";
namespace recurring {
using namespace claims::document::codes::recurring;
inline constexpr std::string_view kLineNote = "NKL";
inline constexpr std::string_view kToothStatus = "TSC";
}  // namespace recurring
namespace segment {
inline constexpr std::string_view kPaperwork = "PWK";
inline constexpr std::string_view kNote = "NTE";
inline constexpr std::string_view kFileInformation = "K3";
}  // namespace segment
namespace refid {
inline constexpr std::string_view kPayerMisc = "MSCP";
inline constexpr std::string_view kLineMisc = "MSCL";
}  // namespace refid

// Row limits.
inline constexpr int kMaxLines = 2500;
inline constexpr int kClaimPaperworkRows = 10;
inline constexpr int kLinePaperworkRows = 15;
inline constexpr int kClaimNoteRows = 20;
inline constexpr int kLineNoteRows = 20;
inline constexpr int kToothStatusRows = 35;
inline constexpr int kPayerRefIdRows = 15;
inline constexpr int kLineMiscRefIdRows = 15;

// Where a row of a recurring table belongs: the claim (BSCOB's payer rows
// too, whose payer is in their type), one line, one payer ("MSCP"), or one
// SVD row of a line ("CL").
enum class RowOwner { Claim, Line, Payer, Svd };

// A row type of BSCOB, BSRECRN, BSRECNM or BSRECID.
struct RowType {
  std::string_view table;
  std::string_view code;
  RowOwner owner;
  int maxRow;  // SEQC runs 1..maxRow; 0: SEQC is 0 (one row per owner)
};
const std::array<RowType, 35>& RowTypes();
const RowType* FindRowType(std::string_view table, std::string_view code);

// SEQA, SEQB and SEQC of a row. owner is the line number (Line, Svd) or the
// payer sequence 1..3 ("MSCP"), svd the SVD row
// of a "CL" row, row the 1-based row. Empty when the type is unknown or a
// number is out of its range.
struct RowSeqs {
  long a = 0, b = 0, c = 0;
  friend bool operator==(const RowSeqs&, const RowSeqs&) = default;
};
std::optional<RowSeqs> NumberRow(const RowType& type, long owner, long svd, long row);
// Whether stored numbers are in their ranges: SEQC, and the line, payer or
// SVD row of the owner (SEQA is read only for "CL").
bool RowSeqsValid(const RowType& type, const RowSeqs& seqs);

// The name types with the codes copied into a new BSRECNM row.
struct NameType {
  std::string_view code;
  RowOwner owner;                // Claim or Line
  std::string_view entityCode;   // NM_QUAL
  std::string_view entityType;   // NM_ENTCD: "1" person, "2" organisation
};
const std::array<NameType, 10>& NameTypes();
const NameType* FindNameType(std::string_view code);

// The reference-ID types of the provider kinds and the miscellaneous
// reference numbers.
const RowType* FindRefIdType(std::string_view code);

}  // namespace claims::professional::document
