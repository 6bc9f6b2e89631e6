/*
 * Builds and positions the private work table behind the charges master list narrowed to one LOB.
 * ChargesMasterHasLobRows tells whether a work table is needed at all; BuildChargesMasterWorkTable
 * then creates one from the shape and runs the fill pass, which copies the rows that apply
 * together with their CHGMAST record numbers. The pass relies on BY_CDLOBPY order, where blanks
 * sort first: a code's all-LOB row comes before its LOB rows, and a LOB's all-payer row before its
 * payer rows.
 */
#include "reference/codes/chargemaster/chgmast_work_table.h"

#include <cstring>
#include <string_view>

#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "engine4.h"

namespace reference::codes {

namespace {

constexpr const char* kCopiedFields[] = {"CM_CODE", "CM_LOB", "CM_PAYID", "CM_DESC",
                                         "CM_CHARGE", "CM_USER", "CM_ADD_DT", "CM_CHG_DT"};
constexpr std::size_t kCopiedCount = sizeof kCopiedFields / sizeof kCopiedFields[0];

// Fills with blanks or cuts to the exact width, since key parts sit at fixed places in the index
// key.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// A field's text without trailing blanks, read from the record buffer.
std::string_view Trimmed(FIELD4 field) {
  std::string_view text(f4str(field), f4len(field));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

void OpenCheckTable(dbaccess::TCBTable& table) {
  table.DataBaseName = core::kMainDataBaseName;
  table.SetFileAlias(kChargesMasterAlias);
  table.OpenMode = dbaccess::TOpenMode::omReadOnly;
  table.Open();
}

// Closes the table on every way out; a close error is swallowed because an exception leaving this
// destructor would end the program.
struct TableCloser {
  dbaccess::TCBTable& t;
  ~TableCloser() {
    try {
      t.Close();
    } catch (...) {
    }
  }
};

// Only negative codes count as failures; zero and positive results pass.
void Check(int rc, const char* what) {
  if (rc < 0) throw dbaccess::ECBError(std::string("The charges master work table could not be filled: ") + what);
}

}  // namespace

// Always 17 characters: 99213, MCB and no payer give 99213MCB and nine blanks.
std::string ChargesMasterKey(const std::string& code, const std::string& lob, const std::string& payer) {
  return Padded(code, 5) + Padded(lob, 3) + Padded(payer, 9);
}

assignments::WorkTableShape ChargesMasterWorkShape() {
  assignments::WorkTableShape s;
  // The fill looks up the kCopiedFields names in this table too, so they must all be here.
  // CM_RECNO has ten digits, enough for the largest 32-bit record number.
  s.Fields = {{"CM_CODE", 'C', 5, 0},   {"CM_LOB", 'C', 3, 0},  {"CM_PAYID", 'C', 9, 0},
              {"CM_DESC", 'C', 28, 0},  {"CM_CHARGE", 'N', 10, 2}, {"CM_USER", 'C', 10, 0},
              {"CM_ADD_DT", 'D', 8, 0}, {"CM_CHG_DT", 'D', 8, 0}, {"CM_RECNO", 'N', 10, 0}};
  dbaccess::TagNode desc;
  desc.Name = "BY_DESC";
  desc.Expression = "CM_DESC";
  dbaccess::TagNode key;
  key.Name = "BY_CDLOBPY";
  key.Expression = "CM_CODE+CM_LOB+CM_PAYID";
  s.Tags = {desc, key};
  s.OpenTag = "BY_CDLOBPY";
  return s;
}

bool ChargesMasterHasLobRows() {
  dbaccess::TCBTable check;
  OpenCheckTable(check);
  TableCloser closer{check};
  check.SetTag("BY_LOB");
  // Blank LOBs sort first, so the last row alone answers for the whole table.
  check.GoBottom();
  return check.ValidRecord() && !dbaccess::TrimBlanks(check.FieldAsString("CM_LOB")).empty();
}

std::int32_t BuildChargesMasterWorkTable(dbaccess::TwwCBTSet& set, const std::string& lob) {
  assignments::CreateDynaTable(set, ChargesMasterWorkShape());
  try {
    const std::int32_t rows = FillChargesMasterWorkTable(set, lob);
    set.Refresh();
    return rows;
  } catch (...) {
    // A half-filled table is removed before the error goes on to the caller.
    assignments::RemoveDynaTable(set);
    throw;
  }
}

std::int32_t FillChargesMasterWorkTable(dbaccess::TwwCBTSet& work, const std::string& lob) {
  dbaccess::TCBTable check;
  OpenCheckTable(check);
  TableCloser closer{check};
  check.SetTag("BY_CDLOBPY");
  const std::string selected = dbaccess::TrimTrailingBlanks(lob);

  DATA4 from = check.DataHandle();
  DATA4 to = work.GetDataHandle();
  FIELD4 source[kCopiedCount], target[kCopiedCount];
  for (std::size_t i = 0; i < kCopiedCount; ++i) {
    source[i] = d4field(from, kCopiedFields[i]);
    target[i] = d4field(to, kCopiedFields[i]);
    if (!source[i] || !target[i]) throw dbaccess::ECBError(std::string("No field ") + kCopiedFields[i]);
  }
  FIELD4 recno = d4field(to, "CM_RECNO");
  // Positions in kCopiedFields: its first three names must keep their order.
  const FIELD4 code = source[0], rowLob = source[1], payer = source[2];
  d4optimize(from, 1);
  d4optimize(to, 1);

  auto copy = [&] {
    for (std::size_t i = 0; i < kCopiedCount; ++i) Check(f4assignField(target[i], source[i]), kCopiedFields[i]);
    Check(f4assignLong(recno, d4recNo(from)), "CM_RECNO");
  };
  auto append = [&] {
    Check(d4appendStart(to, 0), "append");
    copy();
    Check(d4append(to), "append");
    return d4recNo(to);
  };

  std::string previousCode;
  bool first = true;
  long copiedForCode = 0;  // the work row last copied for this code; 0 for none
  std::int32_t rows = 0;
  for (int rc = d4top(from); rc == 0 && !d4eof(from); rc = d4skip(from, 1)) {
    if (d4deleted(from)) continue;
    const std::string_view thisCode = Trimmed(code);
    const std::string_view thisLob = Trimmed(rowLob);
    if (first || thisCode != previousCode) {
      first = false;
      previousCode = std::string(thisCode);
      copiedForCode = 0;
      if (thisLob.empty() || thisLob == selected) {
        copiedForCode = append();
        ++rows;
      }
      continue;
    }
    if (thisLob != selected) continue;
    if (Trimmed(payer).empty()) {
      if (copiedForCode == 0) {
        copiedForCode = append();
        ++rows;
      } else {
        // For MCB, 99213's all-LOB row is appended, its MCB row overwrites that one here, and
        // MCB/P1 is appended: two rows counted, not three.
        Check(d4go(to, copiedForCode), "replace");
        copy();
        Check(d4write(to, copiedForCode), "replace");
      }
    } else {
      copiedForCode = append();
      ++rows;
    }
  }
  Check(d4flush(to), "flush");
  return rows;
}

void PositionChargesMasterWorkTable(dbaccess::TwwCBTSet& work, const std::string& startCode, const std::string& lob) {
  work.SetTag("BY_CDLOBPY");
  work.First();
  const std::string code = Padded(dbaccess::TrimBlanks(startCode), 5);
  // With MCB, 99212 has only a payer row for the LOB, so this seek misses and the next one finds
  // the all-LOB row.
  if (work.Seek(code + Padded(lob, 3) + std::string(9, ' '))) return;
  if (work.Seek(code + std::string(12, ' '))) return;
  work.SoftSeek(dbaccess::TrimBlanks(startCode));
}

}  // namespace reference::codes
