#include "attachments/plan_of_care/tests/poc_test_database.h"

#include <algorithm>
#include <exception>

#include "common/text_util.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_env.h"
#include "platform/testing/test_paths.h"

namespace attachments::plan_of_care::testing {

PocTestDatabase::PocTestDatabase(const std::string& dataDir, bool create, std::initializer_list<const char*> moreTables) {
  dbaccess::TCBEnv::Instance().ProgramFolder = dataDir;
  engine.SetLockAttempts(1);
  engine.SetLockEnforce(true);
  db.SetCBEngine(&engine);
  db.SetDataPath(dataDir);
  db.StruFile = kestr::testing::kInstallStru;
  if (!create) return;
  dbaccess::TCBDataDictionary dict("cbdPocTests");
  dict.SetDataBaseName("cdbOrb");
  dict.OnFileException = [&](const std::exception& e) { failure_ += e.what(); };
  dict.LoadDictionary();
  for (const char* description : {"Institutional Plans of Care", "Institutional Plan of Care Frequencies",
                                  "Institutional Plan of Care Narratives", "Home Health Treatment Codes",
                                  "System Counters"})
    if (!dict.SelectDescription(description)) failure_ += std::string("no table ") + description + "; ";
  for (const char* description : moreTables)
    if (!dict.SelectDescription(description)) failure_ += std::string("no table ") + description + "; ";
  dict.UpdateStructures();
}

PocTestDatabase::~PocTestDatabase() {
  CloseFormTables();
  db.SetCBEngine(nullptr);
  dbaccess::TCBEnv::Instance().ResetDefaults();
}

void PocTestDatabase::OpenFormTables() {
  header = std::make_unique<dbaccess::TCBTable>();
  header->DataBaseName = "cdbOrb";
  header->SetFileAlias("BCPOC");
  header->Open();
  header->SetTag("T_POCNUM");
  freqDur = std::make_unique<dbaccess::TCBTable>();
  freqDur->DataBaseName = "cdbOrb";
  freqDur->SetFileAlias("Bcpocfrq");
  freqDur->Open();
  narrative = std::make_unique<dbaccess::TCBTable>();
  narrative->DataBaseName = "cdbOrb";
  narrative->SetFileAlias("Bcpocnar");
  narrative->Open();
}

void PocTestDatabase::CloseFormTables() {
  for (auto* t : {&header, &freqDur, &narrative})
    if (*t) {
      if ((*t)->IsOpen()) (*t)->Close();
      t->reset();
    }
}

long PocTestDatabase::AddRow(const char* alias, const std::map<std::string, std::string>& values) {
  dbaccess::TCBTable t;
  t.DataBaseName = "cdbOrb";
  t.SetFileAlias(alias);
  t.Open();
  t.AppendStart();
  for (const auto& [field, value] : values) {
    const FIELD4 f = t.GetFieldHandle(field);
    if (f4type(f) == 'M')
      t.ReplaceMemo(field, value);
    else
      f4assign(f, value.c_str());
  }
  if (!t.AppendEnd()) failure_ += std::string("append to ") + alias + "; ";
  const long recNo = t.RecNo();
  t.Close();
  return recNo;
}

std::vector<std::string> PocTestDatabase::Column(const char* alias, const char* tag, long number, const char* field,
                                                 bool raw) {
  std::vector<std::string> values;
  dbaccess::TCBTable t;
  t.DataBaseName = "cdbOrb";
  t.SetFileAlias(alias);
  t.Open();
  t.SetTag(tag);
  const std::string key = std::to_string(number);
  t.SetScope(key, key);
  for (t.GoTop(); !t.Eof(); t.Skip(1)) values.push_back(raw ? t.FieldAsStringRaw(field) : common::Trim(t.FieldAsString(field)));
  t.Close();
  return values;
}

std::vector<std::string> PocTestDatabase::Rows(const char* alias, const char* tag, long number) {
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
      row += f4type(f) == 'M' ? std::string(f4memoStr(f), f4memoLen(f)) : std::string(f4str(f));
      row += '|';
    }
    rows.push_back(row);
  }
  t.Close();
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::map<std::string, std::string> PocTestDatabase::Fields(const char* alias, const char* tag, long number) {
  std::map<std::string, std::string> fields;
  dbaccess::TCBTable t;
  t.DataBaseName = "cdbOrb";
  t.SetFileAlias(alias);
  t.Open();
  t.SetTag(tag);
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

}  // namespace attachments::plan_of_care::testing
