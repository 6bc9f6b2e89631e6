// A table the program holds open in a shared slot refuses a backup, unless
// the hook closes the program's tables first.
#include <gtest/gtest.h>

#include "admin/backup/program_tables.h"
#include "core/sharedtables/main_database_fixture.h"
#include "core/test_support.h"

namespace admin::backup {
namespace {

// Checks that a table held open in one of the program's shared slots makes a complete backup
// refuse, and that the same backup succeeds while a ProgramTablesHook exists for its context. The
// events class answers the engine's questions with fixed values, so the runs need no user.
class QuietEvents : public BackupEvents {
 public:
  void Progress(BackupRunState&, int, bool) override {}
  bool ItemFailure(BackupRunState&, const platform::ZipError&) override { return false; }
  bool RequestBlankDisk(BackupRunState&, int) override { return true; }
  bool AskOmitRegistrySettings(BackupRunState&) override { return true; }
};

class ProgramTablesTest : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Submitters"});
    core::test_support::writeFile(server + "KESTR32.INI", "[General]\r\n");
    // The pattern takes in the tables of the data folder, so the open one is among the files to
    // back up.
    core::test_support::writeFile(data + "BACKMAP.CTL", "[DATAZEN]\r\n*.DBF=0\r\n");
    destination = root + "/backups/";
    std::filesystem::create_directories(destination);
  }
  std::string destination;
  BackupRunState state;
  QuietEvents events;
};

TEST_F(ProgramTablesTest, TheHookClosesTheSharedSlotsBeforeTheRun) {
  BackupContext ctx{*c, ui, state, events};
  ASSERT_TRUE(core::OpenSharedTable(core::kSharedSubmit));
  EXPECT_FALSE(BackupCompleteSystem(ctx, destination, TBackupContentOptions{}, true));
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_NE(ui.texts().back().find("is still open in this program"), std::string::npos);
  {
    // The hook acts through ctx.closeProgramTables and clears it again when the scope ends, so it
    // must live as long as the run that needs it.
    ProgramTablesHook hook(ctx);
    EXPECT_TRUE(BackupCompleteSystem(ctx, destination, TBackupContentOptions{}, true))
        << ::testing::PrintToString(ui.texts());
    EXPECT_FALSE(core::SharedTable(core::kSharedSubmit)->IsOpen());
  }
  EXPECT_FALSE(ctx.closeProgramTables);
  // The slot's owner may close it as usual.
  core::CloseSharedTable(core::kSharedSubmit);
}

}  // namespace
}  // namespace admin::backup
