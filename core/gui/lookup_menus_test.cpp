/*
 * Tests the lookup and line-of-business menus against real tables and real bound edits. SetUp
 * builds a temporary data folder, creates the two lookup tables from the installed dictionary, and
 * lays out a form with three edits; TearDown takes this down again. A test writes rows with Fill,
 * attaches the menus to the form, and then reads back what each edit carries through Captions or
 * by comparing menu pointers. Rows reach an edit by matching form name and linked field, so the
 * field names in SetUp and in the rows must agree.
 */
#include "core/gui/lookup_menus.h"

#include <gtest/gtest.h>
#include <ftw.h>
#include <stdlib.h>

#include <QAction>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/controls/cb_edit.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "platform/qttext/qttext.h"
#include "platform/testing/test_paths.h"

namespace core::gui {
namespace {

// A form of three bound edits over the installed lookup tables.
class CoreGuiLookupMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable array
    // and not a string literal.
    char templ[] = "/tmp/core_gui_lookup_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = std::string(templ) + "/";
    dbaccess::TCBEnv::Instance().ResetDefaults();
    dbaccess::TCBEnv::Instance().ProgramFolder = dir;
    uiScope = std::make_unique<platform::ScopedInteraction>(ui);
    engine.SetLockAttempts(1);
    db.SetCBEngine(&engine);
    db.SetDataPath(dir);
    db.StruFile = kestr::testing::kInstallStru;
    dbaccess::TCBDataDictionary dict("cbdLookMenus");
    dict.SetDataBaseName("cdbLookMenus");
    std::string failure;
    // A file error during the dictionary work is only recorded here; the check after
    // UpdateStructures turns it into a failed test with its message.
    dict.OnFileException = [&](const std::exception& e) { failure = e.what(); };
    dict.LoadDictionary();
    ASSERT_TRUE(dict.SelectDescription("Local Lookup Values"));
    ASSERT_TRUE(dict.SelectDescription("Lookup Values"));
    dict.UpdateStructures();
    ASSERT_EQ(failure, "");

    form = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(form.get());
    // C_TYPE appears twice so that a test can give the same field one list from each table.
    for (const char* field : {"C_TYPE", "C_STATE", "C_TYPE"}) {
      auto* edit = new dbaccess::TCBEdit(form.get());
      edit->LinkedField = field;
      layout->addWidget(edit);
      edits.push_back(edit);
    }
  }

  void TearDown() override {
    // The form goes first, while the database and the engine its edits were made over are still in
    // place.
    form.reset();
    FreeEditPopupMenu();
    db.SetCBEngine(nullptr);
    uiScope.reset();
    dbaccess::TCBEnv::Instance().ResetDefaults();
    // FTW_DEPTH visits the contents before their folder, since remove fails on a folder that still
    // holds files. FTW_PHYS keeps the walk from following symbolic links out of the folder.
    nftw(
        dir.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }

  // Appends the rows in the order given, which is also the order the tests expect in the menus. An
  // empty list only opens and closes the table.
  void Fill(const char* alias, std::initializer_list<std::array<const char*, 3>> rows) {
    dbaccess::TCBTable t;
    t.DataBaseName = "cdbLookMenus";
    t.SetFileAlias(alias);
    t.Open();
    for (const auto& [formName, field, data] : rows) {
      t.AppendStart();
      t.ReplaceString("LK_FORM", formName);
      t.ReplaceString("LK_FIELD", field);
      t.ReplaceString("LK_DATA", data);
      ASSERT_TRUE(t.AppendEnd());
    }
    t.Close();
  }

  // A missing menu gives an empty list, so a comparison fails with a readable difference instead
  // of a crash.
  static std::vector<std::string> Captions(const QMenu* menu) {
    std::vector<std::string> out;
    if (menu == nullptr) return out;
    for (const QAction* a : menu->actions()) out.push_back(platform::toAnsi(a->text()));
    return out;
  }

  std::string dir;
  dbaccess::TCBEngine engine{"cbeLookMenus"};
  dbaccess::TCBDataBase db{"cdbLookMenus"};
  // Declared before uiScope, which refers to it, so it is also destroyed after it.
  platform::RecordingInteraction ui;
  std::unique_ptr<platform::ScopedInteraction> uiScope;
  std::unique_ptr<QWidget> form;
  std::vector<dbaccess::TCBEdit*> edits;
};

TEST_F(CoreGuiLookupMenus, MenusGoToTheirEditsAndItemsChangeTheText) {
  Fill("Looklocl", {{{"frmClaim", "C_TYPE", "1 - Site"}}});
  // The C_STATE rows come last here but still land on edits[1], because the field decides the edit
  // and not the position of the rows.
  Fill("LookUp", {{{"frmClaim", "C_TYPE", "Shared A"}},
                  {{"frmClaim", "C_TYPE", "Shared B"}},
                  {{"frmClaim", "C_STATE", "NY"}},
                  {{"frmClaim", "C_STATE", "NJ"}}});
  AttachLookupLists(form.get(), "frmClaim", "cdbLookMenus", "cdbLookMenus");

  // The site's values take the first C_TYPE edit; the shared C_TYPE list
  // goes to the next free edit of that field.
  EXPECT_EQ(Captions(PopupMenuOf(edits[0])), std::vector<std::string>{"1 - Site"});
  EXPECT_EQ(Captions(PopupMenuOf(edits[1])), (std::vector<std::string>{"NY", "NJ"}));
  EXPECT_EQ(Captions(PopupMenuOf(edits[2])), (std::vector<std::string>{"Shared A", "Shared B"}));
  EXPECT_EQ(edits[0]->contextMenuPolicy(), Qt::CustomContextMenu);

  int changes = 0;
  edits[1]->OnChange = [&](dbaccess::TCBEdit*) { ++changes; };
  // Index 1 of {"NY", "NJ"} is NJ. Triggering the action runs the default item handler without
  // showing a menu.
  PopupMenuOf(edits[1])->actions().at(1)->trigger();
  EXPECT_EQ(edits[1]->Text(), "NJ");
  EXPECT_EQ(changes, 1);  // the user-change path, as if typed

  FreeLookupPopupMenus(form.get());
  // All three edits had received a lookup menu, so none is left with a menu afterwards.
  for (auto* e : edits) EXPECT_EQ(PopupMenuOf(e), nullptr);
}

TEST_F(CoreGuiLookupMenus, EditsWithoutValuesKeepTheEmptyEditMenuAndOwnMenusStay) {
  Fill("Looklocl", {{{"frmClaim", "C_STATE", "NY"}}});
  // No shared rows, so the one lookup menu of this test comes from the site table.
  Fill("LookUp", {});
  auto* own = new QMenu(form.get());
  SetPopupMenu(edits[1], own);
  AttachLookupLists(form.get(), "frmClaim", "cdbLookMenus", "cdbLookMenus");
  // The edit menu replaced every menu first, so the C_STATE edit is free again.
  EXPECT_EQ(Captions(PopupMenuOf(edits[1])), std::vector<std::string>{"NY"});
  EXPECT_EQ(PopupMenuOf(edits[0]), EditPopupMenu());
  EXPECT_TRUE(EditPopupMenu()->isEmpty());
  FreeLookupPopupMenus(form.get());
  EXPECT_EQ(PopupMenuOf(edits[0]), EditPopupMenu());  // the shared menu is not a lookup menu
}

TEST_F(CoreGuiLookupMenus, LobMenuReplacesTheControlsMenu) {
  std::string chosen;
  AttachLobPopupMenu(true, true, ShowPopupMenu, [&](QWidget*, const std::string& c) { chosen = c; }, edits[0], false);
  // QPointer turns null when the menu is destroyed, which tells a freed menu from one merely
  // detached.
  QPointer<QMenu> first = PopupMenuOf(edits[0]);
  ASSERT_NE(first, nullptr);
  AttachLobPopupMenu(true, false, ShowPopupMenu, {}, edits[0], false);
  // The old menu is gone (its address may well be reused by the new one).
  EXPECT_TRUE(first.isNull());
  EXPECT_NE(PopupMenuOf(edits[0]), nullptr);
  // The menu is a child of its control; a count of one shows that the first menu did not stay
  // behind as a second child.
  EXPECT_EQ(edits[0]->findChildren<QMenu*>().size(), 1);
}

}  // namespace
}  // namespace core::gui
