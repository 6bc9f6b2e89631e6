/*
 * Gives the document tests a fresh main database, a document on it and a second CodeBase
 * connection named other. Rows are written through short-lived table objects, and openDocument
 * seeks and locks the header before handing it to the document. The checks named stored,
 * deletedElsewhere and lockedElsewhere read over the second connection, so they see what another
 * user of the files would see.
 */
#include "claims/institutional/document/tests/document_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/delphi/date_time.h"

namespace claims::institutional::document::testing_support {

void DocumentTest::SetUp() {
  MainDatabase::SetUp();
  CreateTables({"Institutional Claims", "Institutional Claim Codes", "Institutional Claim Payers",
                "Institutional Claim Lines", "Institutional Claim COB Adjustments",
                "Institutional Claim Line Adjudications", "Institutional Claim Supplemental Information",
                "Institutional Claim Provider Names", "Institutional Claim Provider IDs"});
  other = code4initP();
  // With a single attempt, a lock that is already held is reported at once instead of being waited
  // for.
  code4lockAttempts(other, 1);
  doc = std::make_unique<InstitutionalDocument>(*c, ui);
}

void DocumentTest::TearDown() {
  // The tables are closed for good while the document still exists, and all connections are gone
  // before the base class takes the database down.
  if (doc) doc->tables.Close(false);
  doc.reset();
  if (headerTable.IsOpen()) headerTable.Close();
  code4initUndo(other);
  MainDatabase::TearDown();
}

// Appends one row and returns its record number. Values come as text and are converted by the
// field's type, so a numeric field needs text that std::stod can read; an empty string would
// throw.
long DocumentTest::addRow(const char* alias, const core::testing::FieldValues& values) {
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias(alias);
  t.Open();
  t.AppendStart();
  for (const auto& [field, value] : values) {
    switch (t.FieldType(field)) {
      case 'N':
      case 'F':
        t.ReplaceFloat(field, std::stod(value));
        break;
      case 'D':
        // An empty date is left blank, because std::stoi would throw on it. Otherwise the text is
        // YYYYMMDD: 20240301 is split into 2024, 3 and 1.
        if (value.empty()) break;
        t.ReplaceDate(field, platform::delphi::EncodeDate(std::stoi(value.substr(0, 4)), std::stoi(value.substr(4, 2)),
                                                           std::stoi(value.substr(6, 2))));
        break;
      case 'L':
        t.ReplaceBoolean(field, value == "T");
        break;
      default:
        t.ReplaceString(field, value);
    }
  }
  EXPECT_TRUE(t.AppendEnd());
  // Read before Close, while the table still stands on the new row.
  const long recNo = t.RecNo();
  t.Close();
  return recNo;
}

long DocumentTest::addClaim(long n, const core::testing::FieldValues& more) {
  core::testing::FieldValues values = {{"CLAIM", std::to_string(n)}, {"STATUS", "UNP"}};
  // The caller's values follow the defaults and are written later, so a STATUS given in more
  // replaces UNP.
  values.insert(values.end(), more.begin(), more.end());
  return addRow("BCCLAIM", values);
}

void DocumentTest::openDocument(long n) {
  headerTable.DataBaseName = core::kMainDataBaseName;
  headerTable.SetFileAlias("BCCLAIM");
  headerTable.Open();
  headerTable.SetTag("C_CLAIM");
  ASSERT_TRUE(headerTable.Seek(std::to_string(n)));
  ASSERT_TRUE(headerTable.RecordLock());
  // The document only points to the fixture's header table, which must therefore outlive its use.
  doc->header = &headerTable;
  doc->claim = static_cast<std::int32_t>(n);
  doc->tables.Open();
}

bool DocumentTest::lockedElsewhere(const char* alias, long recNo) {
  const DATA4 d = d4open(other, (data + alias).c_str());
  EXPECT_NE(d, 0u);
  const bool held = d4lock(d, recNo) != 0;
  d4close(d);
  // The failed lock leaves an error code on the connection, which would disturb the calls that
  // follow.
  code4errorCode(other, 0);
  return held;
}

// Returns the field without blanks at either end, so padded numbers compare as plain text and a
// blank field gives an empty string.
std::string DocumentTest::stored(const char* alias, long recNo, const char* field) {
  const DATA4 d = d4open(other, (data + alias).c_str());
  d4go(d, recNo);
  std::string value = f4str(d4field(d, field));
  d4close(d);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  while (!value.empty() && value.front() == ' ') value.erase(0, 1);
  return value;
}

// A deleted row is only marked, so its record number can still be visited.
bool DocumentTest::deletedElsewhere(const char* alias, long recNo) {
  const DATA4 d = d4open(other, (data + alias).c_str());
  d4go(d, recNo);
  const bool deleted = d4deleted(d) != 0;
  d4close(d);
  return deleted;
}

std::map<std::string, std::string> DocumentTest::snapshot() {
  // Buffered changes must reach the disk first, or the comparison would miss them.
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

bool DocumentTest::said(const std::string& start) const { return saidCount(start) > 0; }

int DocumentTest::saidCount(const std::string& start) const {
  int n = 0;
  for (const auto& t : ui.texts())
    if (t.rfind(start, 0) == 0) ++n;
  return n;
}

}  // namespace claims::institutional::document::testing_support
