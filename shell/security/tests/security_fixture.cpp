/*
 * Prepares a scratch database for each security test: an engine and database object of its own
 * over the installation's data folder, with a recorder standing in for user interaction. CreateSec
 * turns the structure text into an empty table, and AddRow and SecTable then reach that table
 * through the database name and file alias. SetUp must therefore run first, and CreateSec before
 * AddRow.
 */
#include "shell/security/tests/security_fixture.h"

#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_env.h"
#include "shell/security/sec_table.h"
#include "platform/testing/test_paths.h"

namespace shell::testing {

std::string SecStructure(int passWidth) {
  const std::string installed = core::test_support::readFile(kestr::testing::kInstallStru);
  // The installed text serves only the default width. A request for 10 must use the text built
  // below, since the installed definition would ignore passWidth.
  if (passWidth == 80 && installed.find("DEFINEFILE('ISEC')") != std::string::npos) return installed;
  std::string s =
      "DEFINEFILE('ISEC')\nDESCRIPTION('Security')\n"
      "DEFINEFIELD('SEC_USER','C',10,0)\n"
      "DEFINEFIELD('SEC_PASS','C'," +
      std::to_string(passWidth) +
      ",0)\n"
      "DEFINEFIELD('SEC_SECFLG','C',1,0)\n"
      "DEFINEFIELD('SEC_NAME','C',40,0)\n"
      "DEFINEFIELD('SEC_EMAIL','C',80,0)\n"
      "DEFINEFIELD('SEC_USERID','C',10,0)\n"
      "DEFINEFIELD('SEC_ADD_DT','D',8,0)\n"
      "DEFINEFIELD('SEC_CHG_DT','D',8,0)\n";
  for (int i = 0; i <= 9; ++i) s += "DEFINEFIELD('SEC_FLAGS" + std::to_string(i) + "','N',6,0)\n";
  s += "DEFINETAG('BY_NAME','SEC_NAME','',FALSE,FALSE)\n"
       "DEFINETAG('BY_SFUSER','SEC_SECFLG+SEC_USER','',FALSE,FALSE)\n";
  return s;
}

void SecurityFixture::SetUp() {
  Installation::SetUp();
  useFolders();
  dbaccess::TCBEnv::Instance().ResetDefaults();
  dbaccess::TCBEnv::Instance().ProgramFolder = install;
  uiScope = std::make_unique<platform::ScopedInteraction>(ui);
  engine = std::make_unique<dbaccess::TCBEngine>("cbeSecTest");
  // A single attempt lets a test that meets a locked row get its refusal without further tries.
  engine->SetLockAttempts(1);
  db = std::make_unique<dbaccess::TCBDataBase>(dbName);
  db->SetCBEngine(engine.get());
  db->SetDataPath(data);
  db->StruFile = data + "Stru.txt";
}

void SecurityFixture::TearDown() {
  // The database holds a raw pointer to the engine, so it is destroyed before the engine.
  db.reset();
  engine.reset();
  uiScope.reset();
  dbaccess::TCBEnv::Instance().ResetDefaults();
  Installation::TearDown();
}

void SecurityFixture::CreateSec(int passWidth) {
  core::test_support::writeFile(data + "Stru.txt", SecStructure(passWidth));
  dbaccess::TCBDataDictionary dict("cbdSecTest");
  dict.SetDataBaseName(dbName);
  std::string failure;
  // Dictionary errors arrive through this callback, so the text is kept and checked once
  // UpdateStructures has run.
  dict.OnFileException = [&](const std::exception& e) { failure = e.what(); };
  dict.LoadDictionary();
  ASSERT_TRUE(dict.SelectDescription("Security"));
  dict.UpdateStructures();
  ASSERT_EQ(failure, "");
}

void SecurityFixture::AddRow(const std::string& storedUser, const std::string& storedPass, const std::string& flag,
                             int flags0, int flags1, const std::string& email, const std::string& name) {
  auto t = SecTable();
  t->Open();
  t->AppendStart();
  t->ReplaceString("SEC_USER", storedUser);
  t->ReplaceString("SEC_PASS", storedPass);
  t->ReplaceString("SEC_SECFLG", flag);
  // Without a name the stored ID is used as it stands, scrambled if the ID is scrambled.
  t->ReplaceString("SEC_NAME", name.empty() ? storedUser : name);
  t->ReplaceString("SEC_EMAIL", email);
  t->ReplaceInteger("SEC_FLAGS0", flags0);
  t->ReplaceInteger("SEC_FLAGS1", flags1);
  ASSERT_TRUE(t->AppendEnd());
  t->Close();
}

std::unique_ptr<dbaccess::TCBTable> SecurityFixture::SecTable() {
  auto t = std::make_unique<dbaccess::TCBTable>();
  t->DataBaseName = dbName;
  t->SetFileAlias(kSecTableAlias);
  return t;
}

}  // namespace shell::testing
