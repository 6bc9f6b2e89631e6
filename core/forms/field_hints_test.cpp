/*
 * Checks field hints first without a database, then against a real table, and finally checks the
 * lookup menus. The plain tests hand override rows in through a lambda and look at table choice,
 * wrapping, assembling and failures. The fixture tests describe FLDHINT in a structure text inside
 * a temporary folder, create the table from it and read it back through ReadFieldHintOverrideTable
 * and FieldHints. The menu tests pass site and shared rows by hand and compare the resulting
 * captions.
 */
#include <gtest/gtest.h>

#include <ftw.h>
#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "core/forms/field_hints.h"
#include "core/forms/lookup_lists.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/recording_interaction.h"

namespace core::forms {
namespace {

// Repeats the built-in C_PCN row with its line break, so a change to that row has to be made here
// too.
const std::string kPcnHint =
    "Patient Control Number - a unique identification assigned to the patient by the provider to identify the "
    "patient.\r\n[Form Locator: 3 (UB92) ; 3A (UB-04)]";

// A source that succeeds with no rows, which leaves the built-in table as the only origin of
// texts. Each call gives a new object with its own load state.
FieldHints noOverrides() {
  return FieldHints([] { return std::vector<FieldHintOverrideRow>{}; });
}

TEST(CoreFormsFieldHints, BuiltInTableHasUniqueFirstRowsAndShortHints) {
  for (const auto& r : BuiltInFieldHints()) {
    // The limit applies to Hint alone; a longer text continues in HintContinued.
    EXPECT_LE(r.Hint.size(), 255u) << r.TableName << "|" << r.FieldName;
  }
  auto hints = noOverrides();
  // The first row of a doubled key wins.
  EXPECT_EQ(hints.TextFor("BCCLAIM", "C_SERVFROM"),
            "Beginning Service Date for the claim billing period in MMDDCCYY format.\r\n[Form Locator: 6 (UB92) ; "
            "6 (UB-04)]");
  // Lower case in both parts shows that neither the table nor the field is compared by case.
  EXPECT_EQ(hints.TextFor("bcclaim", "c_pcn"), kPcnHint);
  EXPECT_EQ(hints.TextFor("BCCLAIM", "C_NOSUCH"), std::nullopt);
}

TEST(CoreFormsFieldHints, TableByFormAndPrefix) {
  struct Case {
    const char* form;
    const char* field;
    bool memo;
    const char* table;
  };
  // Several rows pair a rule with its exception. "CD_CODE(1),C" gives BCCCODES on the UB92 claim
  // form but PATIENT on frmPatUp, which has one table for all fields. R is a known prefix of the
  // roster form, yet R_X as a memo gets nothing.
  const Case cases[] = {
      {"frmClaimEntryUB92", "CD_CODE(1),C", false, "BCCCODES"},
      {"frmClaimEntryUB92", "c_pcn", false, "BCCLAIM"},
      {"frmClaimEntryUB92", "C_REMARKS", true, "BCCLAIM"},
      {"frmClaimEntryUB92", "PCN", false, ""},  // no prefix
      {"frmClaimEntryUB92", "LA_X", false, ""},  // not on this form
      {"frmClaimEntry1500", "LA_X", false, "BSLINESA"},
      {"frmClaimEntry1500", "A_X", false, "BSATTACH"},
      {"FrameUB92CobPayer2", "CO_X", false, "BCCOB"},
      {"FrameCobPayer1", "CP_X", false, "BSCPAYER"},
      {"FrameCobLine", "LC_X", false, "BSLINESC"},
      {"FrameDmepos", "ANYTHING", false, "BSATTCHD"},
      {"frmPatUp", "CD_CODE(1),C", false, "PATIENT"},
      {"frmPatUp", "NOUNDERSCORE", false, "PATIENT"},
      {"frmRosterBilling1500", "RL_X", false, "BSROSTLN"},
      {"frmRosterBilling1500", "R_X", true, ""},  // edits only
      {"frmEligReqEntryLite", "EL_X", false, "BXELGRQL"},
      {"frmEligReqEntry", "E_X", true, ""},
      {"frmPlanOfCareUB92", "TN_X", true, "BCPOCNAR"},
      {"frmMedicalAttachUB92", "ML_X", false, "BCMEDATL"},
      {"frmSubmitter", "X", true, "SUBMIT"},
      {"frmclaimentryub92", "C_PCN", false, ""},  // form names compare exactly
      {"frmOther", "C_PCN", false, ""},
      {"", "", false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FieldHintTableFor(c.form, c.field, c.memo), c.table) << c.form << " " << c.field;
  }
}

TEST(CoreFormsFieldHints, HintsOfAForm) {
  auto hints = noOverrides();
  // Besides two fields with a text there are two ways to have none: PCN lacks a prefix and so a
  // table, while C_UNKNOWN has the table BCCLAIM but no row in it. The hint it came with must
  // survive.
  std::vector<FieldHintTarget> controls{{"CD_CODE(1),C", false, std::nullopt},
                                        {"C_PCN", true, std::nullopt},
                                        {"PCN", false, std::nullopt},
                                        {"C_UNKNOWN", false, std::string("kept")}};
  hints.ApplyFieldHints("frmClaimEntryUB92", controls, 60);
  // The first sentence has 64 characters and its last blank is the 57th, before the width of 60.
  // The line therefore runs on to the break already in the text, and no second one is added.
  EXPECT_EQ(controls[0].hint,
            "Condition Code(s) as defined in the Institutional claims manual.\r\n[Form Locator: 24-30 (UB92) ; "
            "18-27 (UB-04)]|");
  ASSERT_TRUE(controls[1].hint);
  EXPECT_EQ(controls[1].hint->back(), '|');
  EXPECT_EQ(controls[2].hint, std::nullopt);
  EXPECT_EQ(controls[3].hint, "kept");

  std::vector<FieldHintTarget> patient{{"CD_CODE(1),C", false, std::nullopt}};
  hints.ApplyFieldHints("frmPatUp", patient, 60);
  // The same field now looks in PATIENT, which has no such row; the text under BCCCODES must not
  // be used instead.
  EXPECT_EQ(patient[0].hint, std::nullopt);
}

TEST(CoreFormsFieldHints, Wrapping) {
  // 130 characters in words of 9 + blank.
  std::string text;
  // Thirteen words make 130 characters with blanks at 10, 20 and so on. The last blank is replaced
  // by x so that trimming leaves the length alone.
  for (int i = 0; i < 13; ++i) text += std::string(9, static_cast<char>('a' + i)) + " ";
  text.pop_back();
  text += "x";
  ASSERT_EQ(text.size(), 130u);
  const std::string wrapped = WrapFieldHint(text, 60);
  // First blank at or after position 60 is at 60 (1-based): the line keeps it.
  EXPECT_EQ(wrapped.substr(0, 62), text.substr(0, 60) + "\r\n");
  EXPECT_EQ(wrapped.substr(62, 62), text.substr(60, 60) + "\r\n");
  // Each wrapped line takes 62 characters, 60 of text and two for the break. The remainder
  // therefore starts at 124 in the result and at 120 in the input, and its 10 characters need no
  // further break.
  EXPECT_EQ(wrapped.substr(124), text.substr(120));

  struct Case {
    const char* name;
    std::string in;
    int width;
    std::string out;
  };
  // In the third case the count restarts after the early break. The blank behind the b run is then
  // the 37th character, too early to end the line, so the line goes on to the blank behind the c
  // run, its 78th character.
  const Case cases[] = {
      {"short", "  short text \r\n", 40, "short text"},
      {"line break early", std::string(10, 'a') + "\r\n" + std::string(50, 'b'), 40,
       std::string(10, 'a') + "\r\n" + std::string(50, 'b')},
      {"line break early, blanks later", "aaa\r\n" + std::string(36, 'b') + " " + std::string(40, 'c') + " " +
           std::string(10, 'd'),
       40, "aaa\r\n" + std::string(36, 'b') + " " + std::string(40, 'c') + " \r\n" + std::string(10, 'd')},
      {"no blank", std::string(100, 'a'), 40, std::string(100, 'a')},
      {"break after width", std::string(45, 'a') + "\r\n" + std::string(45, 'b'), 40,
       std::string(45, 'a') + "\r\n" + std::string(45, 'b')},
      {"blank beyond width", std::string(44, 'a') + " " + std::string(44, 'b'), 40,
       std::string(44, 'a') + " \r\n" + std::string(44, 'b')},
      {"lone carriage return", std::string(44, 'a') + "\r" + std::string(44, 'b'), 40,
       std::string(44, 'a') + "\r" + std::string(44, 'b')},
      {"empty", "", 60, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapFieldHint(c.in, c.width), c.out) << c.name;
  EXPECT_EQ(FieldHintLineWidth(10), 40);
  EXPECT_EQ(FieldHintLineWidth(500), 120);
  EXPECT_EQ(FieldHintLineWidth(60), 60);
}

TEST(CoreFormsFieldHints, OverridesAssembleAndReplace) {
  // 253 characters and the bar make 254, the one length at which a closing bar is dropped.
  const std::string first = std::string(253, 'x') + "|";
  const std::vector<FieldHintOverrideRow> rows{
      {"BCCLAIM", "C_PCN", first},
      {"bcclaim", "c_pcn", std::string(20, 'y')},  // same key, other case: continues
      {"BCCLAIM", "C_SERVFROM", ""},              // empty: the built-in text stays
      {"BCCLAIM", "C_NEW", std::string(253, 'n') + "|"},  // 254 but no continuation row
      {"PATIENT", "P_X", std::string(100, 'a') + "|"},    // "|" kept: not 254 long
      {"BCCLAIM", "C_PCN", "later run"},                  // a later run of a key is not used
  };
  auto map = AssembleFieldHintOverrides(rows);
  // 253 and 20 characters: neither the bar nor the text of the later run is included.
  EXPECT_EQ(map.at("BCCLAIM|C_PCN").size(), 273u);
  EXPECT_EQ(map.at("BCCLAIM|C_NEW").size(), 253u);
  // This row is 101 characters long, so its bar is ordinary text.
  EXPECT_EQ(map.at("PATIENT|P_X").back(), '|');

  int reads = 0;
  FieldHints hints([&] {
    ++reads;
    return rows;
  });
  EXPECT_EQ(hints.TextFor("BCCLAIM", "C_PCN"), std::string(253, 'x') + std::string(20, 'y'));
  // The empty row does put a key into the override map, so finding the key is not enough; its text
  // must also be non-empty to replace the built-in one.
  EXPECT_EQ(hints.TextFor("BCCLAIM", "c_servfrom")->substr(0, 26), "Beginning Service Date for");
  EXPECT_EQ(hints.TextFor("BCCLAIM", "C_NEW"), std::string(253, 'n'));
  // A wrapped override: no blanks, one line.
  EXPECT_EQ(hints.HintFor("frmClaimEntryUB92", "C_PCN", false, 60), *hints.TextFor("BCCLAIM", "C_PCN") + "|");
  // All the lookups above, with and without wrapping, shared one read.
  EXPECT_EQ(reads, 1);
}

TEST(CoreFormsFieldHints, FailedOverrideReadIsReportedOnceAndSetsNoHint) {
  int reads = 0;
  // The return type is spelled out because the body only throws: a deduced void would not fit
  // OverrideSource.
  FieldHints hints([&]() -> std::vector<FieldHintOverrideRow> {
    ++reads;
    throw std::runtime_error("The fldhint file could not be opened.");
  });
  std::vector<FieldHintTarget> controls{{"C_PCN", false, std::nullopt}};
  EXPECT_THROW(hints.ApplyFieldHints("frmClaimEntryUB92", controls, 60), std::runtime_error);
  EXPECT_EQ(controls[0].hint, std::nullopt);
  // The failed attempt already counts as loaded. That is why the next call does not throw, gives
  // the built-in text and leaves the number of reads at 1.
  EXPECT_TRUE(hints.OverridesLoaded());
  hints.ApplyFieldHints("frmClaimEntryUB92", controls, 60);
  EXPECT_EQ(controls[0].hint, WrapFieldHint(kPcnHint, 60) + "|");
  EXPECT_EQ(reads, 1);
}

// FLDHINT on a scratch database.
class CoreFormsFieldHintTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it must be a writable buffer.
    char templ[] = "/tmp/core_forms_hints_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    // The closing slash is needed because file names are simply appended to dir.
    dir = std::string(templ) + "/";
    // The environment is one instance for the whole process, so it is reset before and after each
    // test to keep the scratch folder out of other tests.
    dbaccess::TCBEnv::Instance().ResetDefaults();
    dbaccess::TCBEnv::Instance().ProgramFolder = dir;
    uiScope = std::make_unique<platform::ScopedInteraction>(ui);
    engine = std::make_unique<dbaccess::TCBEngine>("cbeFormsTest");
    engine->SetLockAttempts(1);
    db = std::make_unique<dbaccess::TCBDataBase>("cdbFormsTest");
    db->SetCBEngine(engine.get());
    db->SetDataPath(dir);
    db->StruFile = dir + "Stru.txt";
    // The tag is built on the upper-cased file and field, so rows of one hint stand together
    // wherever they were appended. FH_DATA is 254 wide, just enough for a row that continues. The
    // stream is a temporary and closes at the end of the statement, so the structure is on disk
    // before it is used.
    std::ofstream(dir + "Stru.txt", std::ios::binary) << R"(* Site field hint overrides
DEFINEFILE('FLDHINT')
DESCRIPTION('Field Hints')
DEFINEFIELD('FH_FILE','C',10,0)
DEFINEFIELD('FH_FIELD','C',25,0)
DEFINEFIELD('FH_DATA','C',254,0)
DEFINETAG('BY_ORDER','UPPER(FH_FILE+FH_FIELD)','',FALSE,FALSE)
)";
  }

  void TearDown() override {
    // The database was given a bare pointer to the engine, so it goes first. The folder is deleted
    // last, once the objects that work in it are gone.
    db.reset();
    engine.reset();
    uiScope.reset();
    dbaccess::TCBEnv::Instance().ResetDefaults();
    // FTW_DEPTH visits the contents before their folder, since remove fails on a folder that is
    // not empty. FTW_PHYS keeps the walk from following symbolic links out of it.
    nftw(
        dir.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }

  // Creates the table from Stru.txt as it stands at the time of the call, so a test may rewrite
  // that text beforehand. A failed ASSERT leaves only this helper; the calling test runs on.
  void createTable() {
    dbaccess::TCBDataDictionary dict("cbdFormsTest");
    dict.SetDataBaseName("cdbFormsTest");
    std::string failure;
    // Must be set before the dictionary does its work: the check at the end relies on it to turn a
    // reported file error into a failure that shows the message.
    dict.OnFileException = [&](const std::exception& e) { failure = e.what(); };
    dict.LoadDictionary();
    ASSERT_TRUE(dict.SelectDescription("Field Hints"));
    dict.UpdateStructures();
    ASSERT_EQ(failure, "");
  }

  std::string dir;
  std::unique_ptr<dbaccess::TCBEngine> engine;
  std::unique_ptr<dbaccess::TCBDataBase> db;
  platform::RecordingInteraction ui;
  // Declared after ui and so destroyed before it, should TearDown not have reset it already.
  std::unique_ptr<platform::ScopedInteraction> uiScope;
};

TEST_F(CoreFormsFieldHintTable, ReadsRowsInOrder) {
  createTable();
  {
    dbaccess::TCBTable t;
    t.DataBaseName = "cdbFormsTest";
    t.SetFileAlias("fldhint");
    t.Open();
    // The PATIENT row separates the two C_PCN rows on purpose. Read in the order of appending,
    // they would form two runs, and the second part of the hint would be discarded.
    const std::vector<FieldHintOverrideRow> rows{{"BCCLAIM", "C_PCN", std::string(253, 'x') + "|"},
                                                 {"PATIENT", "P_X", "patient"},
                                                 {"BCCLAIM", "C_PCN", std::string(20, 'y')}};
    for (const auto& r : rows) {
      t.AppendStart();
      t.ReplaceString("FH_FILE", r.file);
      t.ReplaceString("FH_FIELD", r.field);
      t.ReplaceString("FH_DATA", r.data);
      ASSERT_TRUE(t.AppendEnd());
    }
    t.Close();
  }
  const auto rows = ReadFieldHintOverrideTable("cdbFormsTest");
  ASSERT_EQ(rows.size(), 3u);
  // BY_ORDER keeps the rows of one hint together and in their order.
  EXPECT_EQ(rows[0].field, "C_PCN");
  EXPECT_EQ(rows[0].data.size(), 254u);
  EXPECT_EQ(rows[1].data, std::string(20, 'y'));
  EXPECT_EQ(rows[2].file, "PATIENT");
  FieldHints hints([] { return ReadFieldHintOverrideTable("cdbFormsTest"); });
  // The same rows through FieldHints: 253 characters from the first row without its bar, and 20
  // from the second.
  EXPECT_EQ(hints.TextFor("BCCLAIM", "C_PCN")->size(), 273u);
}

TEST_F(CoreFormsFieldHintTable, MissingTableRaisesTheOpenErrorOnce) {
  FieldHints hints([] { return ReadFieldHintOverrideTable("cdbFormsTest"); });
  std::vector<FieldHintTarget> controls{{"C_PCN", false, std::nullopt}};
  // createTable was not called, so the database folder has no FLDHINT to open.
  EXPECT_ANY_THROW(hints.ApplyFieldHints("frmClaimEntryUB92", controls, 60));
  EXPECT_EQ(controls[0].hint, std::nullopt);
  EXPECT_NO_THROW(hints.ApplyFieldHints("frmClaimEntryUB92", controls, 60));
  EXPECT_TRUE(controls[0].hint);
}

TEST_F(CoreFormsFieldHintTable, ATableWithoutItsOrderTagIsAnErrorNotReadInRecordOrder) {
  // Replaces the text written by SetUp: opening the stream this way truncates the file. The fields
  // are the same, but no tag is defined.
  std::ofstream(dir + "Stru.txt", std::ios::binary) << R"(DEFINEFILE('FLDHINT')
DESCRIPTION('Field Hints')
DEFINEFIELD('FH_FILE','C',10,0)
DEFINEFIELD('FH_FIELD','C',25,0)
DEFINEFIELD('FH_DATA','C',254,0)
)";
  createTable();
  {
    dbaccess::TCBTable t;
    t.DataBaseName = "cdbFormsTest";
    t.SetFileAlias("fldhint");
    t.Open();
    t.AppendStart();
    t.ReplaceString("FH_FILE", "BCCLAIM");
    t.ReplaceString("FH_FIELD", "C_PCN");
    t.ReplaceString("FH_DATA", "site text");
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
  FieldHints hints([] { return ReadFieldHintOverrideTable("cdbFormsTest"); });
  std::vector<FieldHintTarget> controls{{"C_PCN", false, std::nullopt}};
  // The table itself exists and holds a row, so the error comes from selecting the tag and not
  // from opening.
  EXPECT_THROW(hints.ApplyFieldHints("frmClaimEntryUB92", controls, 60), dbaccess::ECBTagError);
  EXPECT_EQ(controls[0].hint, std::nullopt);
  // Later calls work without the overrides: the built-in text.
  hints.ApplyFieldHints("frmClaimEntryUB92", controls, 60);
  ASSERT_TRUE(controls[0].hint);
  // The row on disk must not show through: its text is ignored altogether, not used in part.
  EXPECT_EQ(controls[0].hint->find("site text"), std::string::npos);
}

// Lookup menus.

std::vector<std::string> itemsOf(const std::optional<LookupMenu>& m) {
  return m ? m->items : std::vector<std::string>{};
}

TEST(CoreFormsLookupLists, SiteValuesReplaceSharedOnes) {
  const std::vector<LookupEdit> edits{{"C_ADMTYPE", false}, {"c_admsrce", false}, {"C_OTHER", true},
                                      {"C_TOB", false}};
  const std::vector<LookupRow> site{{"C_ADMTYPE", "1 Emergency", "", ""}, {"C_ADMTYPE", "2 Urgent", "", ""},
                                    {"C_OTHER", "x", "", ""}};
  // The shared row for C_ADMTYPE must not be mixed with the two site values. C_ADMSRCE has no site
  // rows and takes both shared ones. The C_TOB row has no value of its own but names a form and
  // field, which sends the search to the callback.
  const std::vector<LookupRow> shared{{"C_ADMTYPE", "shared 1", "", ""},
                                      {"C_ADMSRCE", "7 Emergency room", "", ""},
                                      {"C_ADMSRCE", "8 Court", "", ""},
                                      {"C_TOB", "", "frmOther", "C_TOB"}};
  std::vector<std::pair<std::string, std::string>> asked;
  // Records what it is asked, so the last check can show that it ran once, for the redirected
  // field only.
  const auto menus = AssignLookupMenus(edits, site, shared, [&](const std::string& f, const std::string& fld) {
    asked.emplace_back(f, fld);
    return std::vector<std::string>{"111", "131"};
  });
  ASSERT_EQ(menus.size(), 4u);
  EXPECT_EQ(itemsOf(menus[0]), (std::vector<std::string>{"1 Emergency", "2 Urgent"}));
  EXPECT_EQ(itemsOf(menus[1]), (std::vector<std::string>{"7 Emergency room", "8 Court"}));
  EXPECT_FALSE(menus[2]);  // has a menu of its own
  EXPECT_EQ(itemsOf(menus[3]), (std::vector<std::string>{"111", "131"}));
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{{"frmOther", "C_TOB"}}));
}

TEST(CoreFormsLookupLists, SecondMenuOfAFieldGoesToTheSecondEdit) {
  const std::vector<LookupEdit> edits{{"L_REV", false}, {"L_REV", false}, {"L_X", false}};
  const std::vector<LookupRow> site{{"L_REV", "a", "", ""}};
  const std::vector<LookupRow> shared{{"L_REV", "b", "", ""}, {"L_X", "", "frmY", "L_X"}};
  const auto none = [](const std::string&, const std::string&) { return std::vector<std::string>{}; };
  // The site menu and the shared menu of L_REV are handed out in turn, one to each edit of that
  // name, so here the site values do not displace the shared ones.
  const auto menus = AssignLookupMenus(edits, site, shared, none);
  EXPECT_EQ(itemsOf(menus[0]), (std::vector<std::string>{"a"}));
  EXPECT_EQ(itemsOf(menus[1]), (std::vector<std::string>{"b"}));
  EXPECT_FALSE(menus[2]);  // a redirect without values gives no menu
  // The upper-cased form name is padded to 25 characters and the field to 15, which makes the 40
  // checked below.
  EXPECT_EQ(LookupRedirectKey("frmClaimEntryUB92", "c_tob"),
            "FRMCLAIMENTRYUB92        C_TOB          ");
  EXPECT_EQ(LookupRedirectKey("frmClaimEntryUB92", "c_tob").size(), 40u);
}

TEST(CoreFormsLookupLists, LobMenu) {
  const common::TSystemLOBInfoList inst{{"MC", "", "Medicare", "", 23}, {"BC", "", "Blue Cross", "", 23}};
  const common::TSystemLOBInfoList prof{{"ZZ", "", "Other", "", 23}, {"MC", "", "Medicare B", "", 23},
                                        {"AA", "", "Commercial", "", 23}};
  // With one list the captions keep its order, MC before BC.
  EXPECT_EQ(LobMenuCaptions(&inst, nullptr), (std::vector<std::string>{"MC  - Medicare", "BC  - Blue Cross"}));
  EXPECT_EQ(LobMenuCaptions(nullptr, &prof),
            (std::vector<std::string>{"ZZ  - Other", "MC  - Medicare B", "AA  - Commercial"}));
  // With both lists the captions come out sorted. MC occurs in each but is shown once, under the
  // institutional name "Medicare" and not "Medicare B".
  EXPECT_EQ(LobMenuCaptions(&inst, &prof), (std::vector<std::string>{"AA  - Commercial", "BC  - Blue Cross",
                                                                     "MC  - Medicare", "ZZ  - Other"}));
  EXPECT_TRUE(LobMenuCaptions(nullptr, nullptr).empty());
}

}  // namespace
}  // namespace core::forms
