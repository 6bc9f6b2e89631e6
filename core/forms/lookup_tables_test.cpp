/*
 * Checks the lookup reading against real tables in a temporary folder. The fixture writes a
 * structure file, lets the data dictionary create LOOKLOCL and LOOKUP from it, and removes the
 * folder afterwards. The test fills both tables, reads them back through the row functions, and
 * then checks the menus that ReadLookupMenus gives to three edits. The database is found by its
 * name "cdbLookTest", which the fixture and the test must spell alike.
 */
#include <gtest/gtest.h>
#include <ftw.h>
#include <stdlib.h>

#include <fstream>

#include "core/forms/lookup_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/recording_interaction.h"

namespace core::forms {
namespace {

class CoreFormsLookupTables : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it has to be a writable buffer and not a
    // pointer to a literal.
    char templ[] = "/tmp/core_forms_lookup_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = std::string(templ) + "/";
    // The environment is one shared instance: it is reset before its folder is set here, and again
    // in TearDown, so settings do not leak between tests.
    dbaccess::TCBEnv::Instance().ResetDefaults();
    dbaccess::TCBEnv::Instance().ProgramFolder = dir;
    uiScope = std::make_unique<platform::ScopedInteraction>(ui);
    engine = std::make_unique<dbaccess::TCBEngine>("cbeLookTest");
    engine->SetLockAttempts(1);
    db = std::make_unique<dbaccess::TCBDataBase>("cdbLookTest");
    db->SetCBEngine(engine.get());
    db->SetDataPath(dir);
    db->StruFile = dir + "Stru.txt";
    std::ofstream(dir + "Stru.txt", std::ios::binary) << R"(* Lookup lists
DEFINEFILE('LOOKLOCL')
DESCRIPTION('Site Lookups')
DEFINEFIELD('LK_FORM','C',25,0)
DEFINEFIELD('LK_FIELD','C',15,0)
DEFINEFIELD('LK_DATA','C',80,0)
DEFINETAG('BY_FORM','UPPER(LK_FORM+LK_FIELD)','',FALSE,FALSE)
DEFINEFILE('LOOKUP')
DESCRIPTION('Lookups')
DEFINEFIELD('LK_FORM','C',25,0)
DEFINEFIELD('LK_FIELD','C',15,0)
DEFINEFIELD('LK_DATA','C',80,0)
DEFINEFIELD('LK_RD_FRM','C',25,0)
DEFINEFIELD('LK_RD_FLD','C',15,0)
DEFINETAG('BY_FORM','UPPER(LK_FORM+LK_FIELD)','',FALSE,FALSE)
DEFINETAG('BY_FIELD','UPPER(LK_FORM+LK_FIELD)','',FALSE,FALSE)
)";
    dbaccess::TCBDataDictionary dict("cbdLookTest");
    dict.SetDataBaseName("cdbLookTest");
    std::string failure;
    // Keeps the error text, so the check at the end of SetUp can show why the tables could not be
    // made.
    dict.OnFileException = [&](const std::exception& e) { failure = e.what(); };
    dict.LoadDictionary();
    ASSERT_TRUE(dict.SelectDescription("Site Lookups"));
    ASSERT_TRUE(dict.SelectDescription("Lookups"));
    dict.UpdateStructures();
    ASSERT_EQ(failure, "");
  }

  void TearDown() override {
    // The database was given a raw pointer to the engine, so it goes first.
    db.reset();
    engine.reset();
    uiScope.reset();
    dbaccess::TCBEnv::Instance().ResetDefaults();
    // FTW_DEPTH visits the contents before their folder, since remove fails on a folder that is
    // not empty; FTW_PHYS keeps the walk from following symbolic links.
    nftw(
        dir.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }

  struct Row {
    const char *form, *field, *data, *rdForm, *rdField;
  };
  // Pass redirect as false for LOOKLOCL, which has no LK_RD fields; the last two values of each
  // row are then ignored.
  void Fill(const char* alias, std::initializer_list<Row> rows, bool redirect) {
    dbaccess::TCBTable t;
    t.DataBaseName = "cdbLookTest";
    t.SetFileAlias(alias);
    t.Open();
    for (const auto& r : rows) {
      t.AppendStart();
      t.ReplaceString("LK_FORM", r.form);
      t.ReplaceString("LK_FIELD", r.field);
      t.ReplaceString("LK_DATA", r.data);
      if (redirect) {
        t.ReplaceString("LK_RD_FRM", r.rdForm);
        t.ReplaceString("LK_RD_FLD", r.rdField);
      }
      ASSERT_TRUE(t.AppendEnd());
    }
    t.Close();
  }

  std::string dir;
  std::unique_ptr<dbaccess::TCBEngine> engine;
  std::unique_ptr<dbaccess::TCBDataBase> db;
  platform::RecordingInteraction ui;
  std::unique_ptr<platform::ScopedInteraction> uiScope;
};

TEST_F(CoreFormsLookupTables, SiteHidesSharedRedirectsAndUnboundFields) {
  // The second form name begins with the first, so a key that was not padded to full width would
  // let "other" in.
  Fill("Looklocl", {{"frmClaim", "C_TYPE", "site1", "", ""}, {"frmClaimX", "C_TYPE", "other", "", ""}}, false);
  Fill("LookUp",
       {{"frmClaim", "C_TYPE", "shared1", "", ""},
        {"frmClaim", "C_STATE", "", "frmPatient", "P_STATE"},
        {"frmClaim", "C_NONE", "lost", "", ""},
        {"frmPatient", "P_STATE", "NY", "", ""},
        {"frmPatient", "P_STATE", "NJ", "", ""}},
       true);
  const auto site = ReadSiteLookupRows("cdbLookTest", "FRMCLAIM");
  ASSERT_EQ(site.size(), 1u);  // frmClaimX stays out
  EXPECT_EQ(site[0].data, "site1");
  EXPECT_EQ(ReadRedirectLookupValues("cdbLookTest", "frmpatient", "p_state"), (std::vector<std::string>{"NY", "NJ"}));

  // The lower-case "c_type" must still match the rows' C_TYPE. No edit is bound to C_NONE, so its
  // "lost" value must land nowhere.
  const std::vector<LookupEdit> edits{{"c_type", false}, {"C_STATE", false}, {"C_OWN", true}};
  const auto menus = ReadLookupMenus("cdbLookTest", "frmClaim", edits);
  ASSERT_EQ(menus.size(), 3u);
  ASSERT_TRUE(menus[0]);
  // "shared1" finds the only C_TYPE edit already holding the site's menu and is dropped.
  EXPECT_EQ(menus[0]->items, std::vector<std::string>{"site1"});
  ASSERT_TRUE(menus[1]);
  EXPECT_EQ(menus[1]->items, (std::vector<std::string>{"NY", "NJ"}));
  EXPECT_FALSE(menus[2]);
}

}  // namespace
}  // namespace core::forms
