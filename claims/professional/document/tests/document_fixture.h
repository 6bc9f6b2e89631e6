// Professional claim tables built from the structure dictionary, a claim
// document over them, and writers of small fixture claims.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "claims/professional/document/professional_document.h"
#include "dbaccess/cb_values.h"
#include "core/sharedtables/main_database_fixture.h"

namespace claims::professional::document::testing_support {

using core::testing::FieldValues;
using Rows = std::vector<std::pair<const char*, FieldValues>>;

// The claim number that the row writers below put in their keys. Line() also takes another claim,
// which tests use for neighbours: -42 for a backup copy and 43 for the next claim.
constexpr long kClaim = 42;
inline std::string S(long n) { return std::to_string(n); }

// Without further fields this row counts as empty for the clean-up, so a test that wants the payer
// kept adds a value such as CP_PAYID.
inline FieldValues Payer(const char* seq, const char* zeroPay = "") {
  return {{"CP_CLAIM", S(kClaim)}, {"CP_PAYSEQ", seq}, {"CP_ZROPAY", zeroPay}};
}
// The procedure code is what makes the line count as filled; Keyed() gives the bare key for a row
// that should be empty or get its values from the test.
inline FieldValues Line(long claim, long line) { return {{"CLAIM", S(claim)}, {"LINE", S(line)}, {"L_HCPCS", "99213"}}; }
inline FieldValues Line(long line) { return Line(kClaim, line); }
inline FieldValues Keyed(long line) { return {{"CLAIM", S(kClaim)}, {"LINE", S(line)}}; }
inline FieldValues Svd(long line, long svd) {
  return {{"LC_CLAIM", S(kClaim)}, {"LC_LINE", S(line)}, {"LC_SVDLN", S(svd)}, {"LC_PAIDAMT", "3"}};
}
// For type CL the three numbers are service line, SVD row and adjustment; the payer-level types
// use 0, 0 and the row number.
inline FieldValues Cob(const char* type, long a, long b, long c) {
  return {{"CO_CLAIM", S(kClaim)}, {"CO_TYPE", type}, {"CO_LNSEQA", S(a)},
          {"CO_LNSEQB", S(b)},     {"CO_LNSEQC", S(c)}, {"CO_AMOUNT", "1"}};
}
inline FieldValues Recurring(const char* type, long line, long row) {
  return {{"RE_CLAIM", S(kClaim)}, {"RE_TYPE", type}, {"RE_SEQB", S(line)}, {"RE_SEQC", S(row)}, {"RE_NRTVA", "x"}};
}
inline FieldValues Name(const char* type, long line) {
  return {{"NM_CLAIM", S(kClaim)}, {"NM_TYPE", type}, {"NM_SEQB", S(line)}, {"NM_LNAME", "DOE"}};
}
// The meaning of b follows the type: the payer number for MSCP, the line number for MSCL, 0 for
// claim-level types.
inline FieldValues RefId(const char* type, long b, long c) {
  return {{"ID_CLAIM", S(kClaim)}, {"ID_TYPE", type}, {"ID_SEQB", S(b)}, {"ID_SEQC", S(c)}, {"ID_ID", "A1"}};
}

class DocumentTest : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Professional Claims", "Professional Claim Payers", "Professional Claim Lines",
                  "Professional Claim Line Extensions", "Professional Claim Line Attachments",
                  "Professional Claim Line CMN", "Professional Claim COB Adjustments",
                  "Professional Claim Line Adjudications", "Professional Claim Supplemental Information",
                  "Professional Claim Provider Names", "Professional Claim Provider IDs"});
    // A session of its own, so its locks compete with the document's as another station's would.
    // One attempt makes a lock on a held row fail at once instead of being tried again.
    other = code4initP();
    code4lockAttempts(other, 1);
    doc = std::make_unique<ProfessionalDocument>(*c, ui);
  }
  // Tests that loop over cases call this and SetUp themselves, possibly before open() has run,
  // hence the test on headerTable. The document points to headerTable and so goes before that
  // table is closed. recNos and the before hook are not reset here.
  void TearDown() override {
    doc->tables.Close(false);
    doc.reset();
    if (headerTable.IsOpen()) headerTable.Close();
    code4initUndo(other);
    MainDatabase::TearDown();
  }

  long addRow(const char* alias, const FieldValues& values) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.AppendStart();
    for (const auto& [field, value] : values) {
      // The text is converted by the type of the field. std::stod throws on an empty text, so a
      // numeric field must be left out rather than given as "".
      if (t.FieldType(field) == 'N') {
        t.ReplaceFloat(field, std::stod(value));
      } else if (t.FieldType(field) == 'D') {
        t.ReplaceDate(field, dbaccess::DateFromYYYYMMDD(value));
      } else {
        t.ReplaceString(field, value);
      }
    }
    EXPECT_TRUE(t.AppendEnd());
    const long recNo = t.RecNo();
    t.Close();
    return recNo;
  }
  // The claim with C_COBIND cob and rows, opened and loaded.
  bool open(const char* cob, const Rows& rows) {
    // The header's record number is not put in recNos, so recNos[i] is the row at position i of
    // the list.
    addRow("BSCLAIM", {{"CLAIM", S(kClaim)}, {"STATUS", "UNP"}, {"C_COBIND", cob}});
    for (const auto& [alias, values] : rows) recNos.push_back(addRow(alias, values));
    if (before) before();
    headerTable.DataBaseName = core::kMainDataBaseName;
    headerTable.SetFileAlias("BSCLAIM");
    headerTable.Open();
    headerTable.SetTag("C_CLAIM");
    EXPECT_TRUE(headerTable.Seek(S(kClaim)));
    // The header is found and locked here, before the load, and the document gets just a pointer
    // to it.
    EXPECT_TRUE(headerTable.RecordLock());
    doc->header = &headerTable;
    doc->claim = kClaim;
    doc->tables.Open();
    return doc->LoadClaim();
  }
  // Tries to lock the row from the other session: a result other than 0 means someone holds it. A
  // lock that did succeed is given up again by closing the table.
  bool lockedElsewhere(const char* alias, long recNo) {
    const DATA4 d = d4open(other, (data + alias).c_str());
    EXPECT_NE(d, 0u);
    const bool held = d4lock(d, recNo) != 0;
    d4close(d);
    // Clears any error the attempt left, since CodeBase calls fail while their session has one.
    code4errorCode(other, 0);
    return held;
  }
  int said(const std::string& start) const {
    int n = 0;
    for (const auto& t : ui.texts())
      if (t.rfind(start, 0) == 0) ++n;
    return n;
  }

  // Row count of a table, read by another handle.
  long count(const char* alias) {
    const DATA4 d = d4open(other, (data + alias).c_str());
    // Records marked deleted are counted too, so a row that was written and then deleted still
    // shows.
    const long n = d4recCount(d);
    d4close(d);
    return n;
  }
  // Trims both ends, so a right-aligned number "   2" compares as "2". A field of blanks becomes
  // "": find_last_not_of gives npos, and npos + 1 is 0, which erases everything.
  std::string stored(const char* alias, long recNo, const char* field) {
    const DATA4 d = d4open(other, (data + alias).c_str());
    d4go(d, recNo);
    std::string value = f4str(d4field(d, field));
    d4close(d);
    value.erase(value.find_last_not_of(' ') + 1);
    value.erase(0, value.find_first_not_of(' '));
    return value;
  }
  // Flushes first, as changes still in a buffer would be missing from the bytes read. Two
  // snapshots are equal when the same files hold the same bytes.
  std::map<std::string, std::string> snapshot() {
    for (dbaccess::TCBTable* t : doc->tables.All())
      if (t->IsOpen()) t->Flush();
    if (headerTable.IsOpen()) headerTable.Flush();
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      files[entry.path().filename().string()] = bytes.str();
    }
    return files;
  }
  // Deleting a record in these tables just marks it, so its number still leads to it.
  bool deletedElsewhere(const char* alias, long recNo) {
    const DATA4 d = d4open(other, (data + alias).c_str());
    d4go(d, recNo);
    const bool deleted = d4deleted(d) != 0;
    d4close(d);
    return deleted;
  }

  dbaccess::TCBTable headerTable;
  std::unique_ptr<ProfessionalDocument> doc;
  CODE4 other = 0;
  std::vector<long> recNos;  // of the rows open() added, in order
  std::function<void()> before;  // runs between writing the rows and the load
};

}  // namespace claims::professional::document::testing_support
