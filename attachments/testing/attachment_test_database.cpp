/*
 * Sets up a database folder for tests and reads or writes its rows. The constructor points the
 * process-wide TCBEnv at the folder, configures the engine and, when asked, has the tables built
 * there. The row helpers then each open a table handle of their own on "cdbOrb", the name db
 * carries, and close it before they return; OpenTable instead hands its open table to the caller.
 * Build problems and failed AddRow calls gather as text in failure_, so a test can check one
 * string.
 */
#include "attachments/testing/attachment_test_database.h"

#include <algorithm>
#include <exception>

#include "common/text_util.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_env.h"
#include "platform/testing/folder_build_cache.h"
#include "platform/testing/test_paths.h"

namespace attachments::testing {

AttachmentTestDatabase::AttachmentTestDatabase(const std::string& dataDir, bool create, const std::string& engineName,
                                               const std::vector<std::string>& descriptions)
    : engine(engineName) {
  dbaccess::TCBEnv::Instance().ProgramFolder = dataDir;
  engine.SetLockAttempts(1);
  engine.SetLockEnforce(true);
  db.SetCBEngine(&engine);
  db.SetDataPath(dataDir);
  db.StruFile = kestr::testing::kInstallStru;
  if (!create) return;
  engine.Start();  // as a build leaves it
  std::string key = db.StruFile;
  for (const std::string& description : descriptions) key += '\n' + description;
  kestr::testing::BuildFolderOnce(dataDir, key, [&] {
    dbaccess::TCBDataDictionary dict("cbdAttachmentTests");
    dict.SetDataBaseName("cdbOrb");
    // Errors are collected, not thrown, and a non-empty failure_ makes the callback return false.
    dict.OnFileException = [&](const std::exception& e) { failure_ += e.what(); };
    dict.LoadDictionary();
    for (const std::string& description : descriptions)
      if (!dict.SelectDescription(description)) failure_ += "no table " + description + "; ";
    dict.UpdateStructures();
    return failure_.empty();
  });
}

AttachmentTestDatabase::~AttachmentTestDatabase() {
  db.SetCBEngine(nullptr);
  // TCBEnv is shared by the whole process, so the folder set by the constructor would otherwise
  // outlive this object.
  dbaccess::TCBEnv::Instance().ResetDefaults();
}

std::unique_ptr<dbaccess::TCBTable> AttachmentTestDatabase::OpenTable(const char* alias) {
  auto t = std::make_unique<dbaccess::TCBTable>();
  t->DataBaseName = "cdbOrb";
  t->SetFileAlias(alias);
  t->Open();
  return t;
}

long AttachmentTestDatabase::AddRow(const char* alias, const std::map<std::string, std::string>& values) {
  const long recNo = AppendTestRow(alias, values);
  if (recNo == 0) failure_ += std::string("append to ") + alias + "; ";
  return recNo;
}

long AppendTestRow(const char* alias, const std::map<std::string, std::string>& values) {
  dbaccess::TCBTable t;
  t.DataBaseName = "cdbOrb";
  t.SetFileAlias(alias);
  t.Open();
  t.AppendStart();
  for (const auto& [field, value] : values) {
    const FIELD4 f = t.GetFieldHandle(field);
    // The record itself holds only a reference to a memo's text, so memo fields need their own
    // call.
    if (f4type(f) == 'M')
      t.ReplaceMemo(field, value);
    else
      f4assign(f, value.c_str());
  }
  const bool appended = t.AppendEnd();
  // Record numbers start at 1, which leaves 0 free to mean a failed append; AddRow relies on that.
  const long recNo = appended ? t.RecNo() : 0;
  t.Close();
  return recNo;
}

std::vector<std::string> AttachmentTestDatabase::Column(const char* alias, const char* tag, long number, const char* field,
                                                 bool raw) {
  std::vector<std::string> values;
  dbaccess::TCBTable t;
  t.DataBaseName = "cdbOrb";
  t.SetFileAlias(alias);
  t.Open();
  t.SetTag(tag);
  const std::string key = std::to_string(number);
  // With the same key as lower and upper bound, the loop from GoTop to Eof meets only the rows of
  // this number.
  t.SetScope(key, key);
  for (t.GoTop(); !t.Eof(); t.Skip(1)) values.push_back(raw ? t.FieldAsStringRaw(field) : common::Trim(t.FieldAsString(field)));
  t.Close();
  return values;
}

std::vector<std::string> AttachmentTestDatabase::Rows(const char* alias, const char* tag, long number) {
  std::vector<std::string> rows;
  dbaccess::TCBTable t;
  t.DataBaseName = "cdbOrb";
  t.SetFileAlias(alias);
  t.Open();
  t.SetTag(tag);
  const std::string key = std::to_string(number);
  t.SetScope(key, key);
  const DATA4 d = t.DataHandle();
  for (t.GoTop(); !t.Eof(); t.Skip(1)) {
    std::string row;
    // The number itself differs between a document and its backup.
    for (int j = 2; j <= d4numFields(d); ++j) {
      const FIELD4 f = d4fieldJ(d, j);
      row += std::string(f4name(f)) + "=";
      // f4str returns a buffer that its next call reuses, so the text is copied at once. Memos are
      // copied by length.
      row += f4type(f) == 'M' ? std::string(f4memoStr(f), f4memoLen(f)) : std::string(f4str(f));
      row += '|';
    }
    rows.push_back(row);
  }
  t.Close();
  // Sorting removes the influence of the tag's order, so equal sets of rows compare equal.
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::map<std::string, std::string> AttachmentTestDatabase::Fields(const char* alias, const char* tag, long number) {
  std::map<std::string, std::string> fields;
  dbaccess::TCBTable t;
  t.DataBaseName = "cdbOrb";
  t.SetFileAlias(alias);
  t.Open();
  t.SetTag(tag);
  // When no row has the number, the map stays empty.
  if (t.Seek(std::to_string(number))) {
    const DATA4 d = t.DataHandle();
    for (int j = 1; j <= d4numFields(d); ++j) {
      const std::string name = f4name(d4fieldJ(d, j));
      fields[name] = common::Trim(t.FieldAsString(name));
    }
  }
  t.Close();
  return fields;
}

}  // namespace attachments::testing
