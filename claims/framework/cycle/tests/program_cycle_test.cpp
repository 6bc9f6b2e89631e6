/*
 * Runs each claim kind's exported entry points (show, process, force close, free) against real
 * shared header tables, with a scripted form in place of the claim form. The fixture gives both
 * kinds a claim 5 at status UNP, hooks the program-wide core to the test's folders and installs a
 * factory whose forms act out the test's script. Each test then sets the script's callbacks, calls
 * the entry points through a table of function pointers and reads the status back from the shared
 * handles. Teardown undoes the program-wide settings, which would otherwise outlive the test.
 */
#include "claims/framework/cycle/program_cycle.h"

#include <gtest/gtest.h>

#include <string>

#include "claims/framework/cycle/tests/scripted_host_form.h"
#include "claims/institutional/claim_entry_services.h"
#include "claims/professional/claim_entry_services.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_dictionary.h"

namespace claims::framework {
namespace {

using testing_support::Script;
using testing_support::ScriptedForm;

// One kind's exported entry points, and the other kind's header slot, which
// stands in for an archive a claim list shows.
struct Services {
  const char* name;
  std::uint8_t slot, otherSlot;
  // A pointer to member, so one test body can set and clear the list table of either kind on the
  // program's core.
  dbaccess::TCBTable* core::Core::*listSlot;
  bool (*show)(long, bool, bool, bool, bool, bool, edits::TEditValidationList*);
  std::uint8_t (*process)(long, bool, edits::TEditValidationList*);
  void (*setFactory)(ClaimFormFactory);
  void (*freeClaim)();
  bool (*forceClose)();
};

const Services kServices[] = {
    {"UB92", core::kSharedBCClaim, core::kSharedBSClaim, &core::Core::ClaimListTableUB92,
     institutional::ClaimEntry::ShowClaim, institutional::ClaimEntry::ProcessClaim, institutional::ClaimEntry::SetClaimFormFactory,
     institutional::ClaimEntry::FreeClaim, institutional::ClaimEntry::ForceCloseClaimForm},
    {"1500", core::kSharedBSClaim, core::kSharedBCClaim, &core::Core::ClaimListTable1500,
     professional::ClaimEntry::ShowClaim, professional::ClaimEntry::ProcessClaim, professional::ClaimEntry::SetClaimFormFactory,
     professional::ClaimEntry::FreeClaim, professional::ClaimEntry::ForceCloseClaimForm},
};

void PrintTo(const Services& s, std::ostream* os) { *os << s.name; }

class ProgramCycle : public core::testing::MainDatabase, public ::testing::WithParamInterface<Services> {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    createClaimTables();
    // Both headers get the same number, so status() can seek claim 5 in either slot and only the
    // stored status tells which table an entry point wrote to.
    for (const char* header : {"BCCLAIM", "BSCLAIM"}) {
      dbaccess::TCBTable t;
      t.DataBaseName = core::kMainDataBaseName;
      t.SetFileAlias(header);
      t.Open();
      t.AppendStart();
      t.ReplaceInteger("CLAIM", 5);
      t.ReplaceString("STATUS", "UNP");
      ASSERT_TRUE(t.AppendEnd());
      t.Close();
    }
    ASSERT_TRUE(core::OpenSharedTable(core::kSharedBCClaim));
    ASSERT_TRUE(core::OpenSharedTable(core::kSharedBSClaim));
    core::Core& program = core::core();
    program.folders = c->folders;
    // The engine handle comes from the shared header, so the shared tables must be open before
    // this line.
    program.CodeBaseSession = core::SharedTable(core::kSharedBCClaim)->EngineHandle();
    // The factory captures this fixture and its script by reference; TearDown therefore frees the
    // form and empties the factory while both still exist.
    GetParam().setFactory([this] { return std::make_unique<ScriptedForm>(script); });
  }
  void TearDown() override {
    GetParam().freeClaim();
    GetParam().setFactory({});
    core::Core& program = core::core();
    program.*GetParam().listSlot = nullptr;
    program.CodeBaseSession = 0;
    program.folders = {};
    MainDatabase::TearDown();
  }
  // Both kinds' header and child tables.
  void createClaimTables() {
    dbaccess::TCBDataDictionary dict("cbdProgramCycle");
    dict.SetDataBaseName(core::kMainDataBaseName);
    dict.LoadDictionary();
    // The claim table lists hold file names, but the dictionary selects by description, so each
    // name is looked up first. One UpdateStructures then handles the whole selection.
    for (const auto tables : {core::recordsets::kClaimTablesUB92, core::recordsets::kClaimTables1500})
      for (const auto& table : tables)
        for (const auto& file : dict.FileList())
          if (file.Name == table.TableName) {
            ASSERT_TRUE(dict.SelectDescription(file.Description));
          }
    dict.UpdateStructures();
  }
  std::string status(std::uint8_t slot) {
    const DATA4 d = core::SharedTable(slot)->DataHandle();
    d4tagSelect(d, d4tag(d, "C_CLAIM"));
    EXPECT_TRUE(core::recordsets::SeekFirstLiveRow(d, core::recordsets::RecordSetKey(5)));
    // A character field comes back padded to its full width, so the trailing blanks go before the
    // comparison: "UNP" followed by spaces becomes "UNP".
    std::string v = f4str(d4field(d, "STATUS"));
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
  }

  Script script;
};

INSTANTIATE_TEST_SUITE_P(Kinds, ProgramCycle, ::testing::ValuesIn(kServices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ProgramCycle, TheEntryPointsWorkOnTheSharedHeaderOrTheListSlotsTable) {
  const Services& k = GetParam();
  DATA4 used = 0;
  script.show = [&](ClaimSession& s) {
    used = s.Header.data;
    f4assign(d4field(s.Header.data, "STATUS"), "HLD");
    d4flush(s.Header.data);
    // One script serves both calls: on the shared header it cancels, so HLD must give way to UNP
    // again; on the list table it does not, so HLD stays.
    s.Cancelled = !s.UseListTable;
  };
  EXPECT_FALSE(k.show(5, false, false, false, false, false, nullptr));
  EXPECT_EQ(used, core::SharedTable(k.slot)->DataHandle());
  EXPECT_EQ(status(k.slot), "UNP");  // put back from the copy

  core::core().*k.listSlot = core::SharedTable(k.otherSlot);
  EXPECT_TRUE(k.show(5, true, true, false, false, false, nullptr));
  EXPECT_EQ(used, core::SharedTable(k.otherSlot)->DataHandle());
  EXPECT_EQ(status(k.otherSlot), "HLD");
  EXPECT_EQ(status(k.slot), "UNP");

  script.save = [](ClaimSession& s) {
    f4assign(d4field(s.Header.data, "STATUS"), "CLN");
    d4flush(s.Header.data);
  };
  EXPECT_EQ(k.process(5, false, nullptr), kProcessClean);
  EXPECT_EQ(status(k.slot), "CLN");
  EXPECT_TRUE(ui.texts().empty());

  EXPECT_TRUE(k.forceClose());
  k.freeClaim();
  // The show and process calls above shared one form, so freeing the claim brings the count to
  // exactly one.
  EXPECT_EQ(script.destroyed, 1);
}

TEST_P(ProgramCycle, WithoutAClaimFormNothingIsLockedOrCopied) {
  const Services& k = GetParam();
  k.setFactory({});
  EXPECT_FALSE(k.show(5, false, false, false, false, false, nullptr));
  EXPECT_EQ(k.process(5, false, nullptr), kProcessSystemError);
  // With no form to close, a forced close still reports success.
  EXPECT_TRUE(k.forceClose());
  EXPECT_EQ(status(k.slot), "UNP");
  const DATA4 d = core::SharedTable(k.slot)->DataHandle();
  EXPECT_EQ(d4lockTest(d, d4recNo(d)), 0);  // nobody kept the lock
  // An edit's copy is stored under the negated claim number, so a leftover from claim 5 would be
  // found at -5.
  d4tagSelect(d, d4tag(d, "CLM_ALL"));
  EXPECT_FALSE(core::recordsets::SeekFirstLiveRow(d, core::recordsets::RecordSetKey(-5)));  // no copy
}

}  // namespace
}  // namespace claims::framework
