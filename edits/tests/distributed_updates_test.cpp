// The distributed rule updates over a real rule table: the edit import file,
// the kill file and the NPI rule update file, with their log lines.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <tuple>

#include "common/rwt_ini_file.h"
#include "common/text_util.h"
#include "edits/distribution/distributed_updates.h"
#include "edits/distribution/edit_import_file.h"
#include "edits/distribution/edit_kill_file.h"
#include "edits/tests/edit_fixture.h"
#include "platform/fileswap/file_set_swap.h"

#include <sys/wait.h>
#include <unistd.h>

namespace edits {
namespace {

using testing::Rule;

// The message was written to the log (as its wrapped lines).
bool Logged(const std::string& log, const std::string& message) {
  // The expected message is split by the same routine as the log's own, so a test can pass a long
  // message without knowing where it wraps.
  const std::vector<std::string> pieces = core::SplitActivityLogMessage(message);
  std::string lines = ": " + pieces[0] + "\r\n";
  std::size_t at = log.find(lines);
  if (at == std::string::npos) return false;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    // The search continues from the previous piece, so the wrapped pieces must follow in order.
    // Continuation lines carry three blanks after the colon, where a first line has one.
    at = log.find(":   " + pieces[i] + "\r\n", at);
    if (at == std::string::npos) return false;
  }
  return true;
}

const char* kHeader = "[*** KESTRA DISTRIBUTION EDIT IMPORT/EXPORT FILE ***]";

std::string EditBlock(const std::string& header, const std::string& edit = ".T.",
                      const std::string& misc = "T F F DEMO 01/15/2024 02/20/2024") {
  return "[--- START EDIT ---]\r\n" + header + "\r\n[SELECTION]\r\nBCCLAIM->C_LOB='MA'\r\n[EDIT SPEC]\r\n" + edit +
         "\r\n[MESSAGE]\r\nMessage of " + header + "\r\n[MISC FIELDS]\r\n" + misc + "\r\n[--- END EDIT ---]\r\n";
}

// A delete block names a file and a field, without a rule name, and clears all rules of that pair.
// It closes with the same end line as an edit block.
std::string DeleteBlock(const std::string& fileField) {
  return "[--- DELETE EDITS FOR FIELD ---]\r\n" + fileField + "\r\n[--- END EDIT ---]\r\n";
}

std::string ImportFile(const std::string& body, const char* header = kHeader) {
  return std::string(header) + "\r\n" + body + "[*** END OF FILE ***]\r\n";
}

// FILE, FIELD, FF_LEVEL, NAME, LEVEL, C_SELECT, EDIT of a live rule.
using RuleRow = std::tuple<std::string, std::string, std::string, std::string, std::string, std::string, std::string>;

// Each test starts from five live rules and byte copies of the three EDIT files, feeds an update
// file to the importer or the kill routine, and then judges the outcome by the log, the rules read
// back through the index and the raw bytes.
class DistributedUpdatesTest : public testing::EditEngineDatabase {
 protected:
  void SetUp() override {
    EditEngineDatabase::SetUp();
    // The rules differ in one part of their identity at a time: R1 exists in scopes A and F, R2
    // has LEVEL 3, and L_REVCD has an R1 of its own that must survive whatever is done to L_HCPCS.
    AddRule({.file = "BCLINES", .field = "L_HCPCS", .seq = 5, .name = "OLD", .edit = ".T.", .cSelect = "LOB=|MA |"});
    AddRule({.file = "BCLINES", .field = "L_HCPCS", .level = 'A', .name = "R1", .edit = ".T."});
    AddRule({.file = "BCLINES", .field = "L_HCPCS", .name = "R1", .edit = ".T.", .cSelect = "LOB=|MB |"});
    AddRule({.file = "BCLINES", .field = "L_HCPCS", .name = "R2", .edit = ".T.", .ruleLevel = "3"});
    AddRule({.file = "BCLINES", .field = "L_REVCD", .name = "R1", .edit = ".T."});
    // The copies are taken after the last AddRule, so restoring them brings back all five rules
    // together with the matching memo and index files.
    for (const char* ext : {".DBF", ".DBT", ".MDX"}) saved[ext] = Bytes(data + "EDIT" + ext);
  }
  void TearDown() override {
    // The hook outlives the test object, so a test that stopped early would otherwise leave it
    // active for the next one.
    EditMergeRowHook() = nullptr;
    EditEngineDatabase::TearDown();
  }

  // A missing file reads as an empty string, so a vanished EDIT file also shows up as a change.
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // Comparing bytes is stricter than comparing rules: a refused import may not even rewrite the
  // table or its index with equal content.
  bool EditUnchanged() {
    for (const auto& [ext, bytes] : saved)
      if (Bytes(data + "EDIT" + ext) != bytes) return false;
    return true;
  }
  // All three files are put back together, because the index and memo file must match the table
  // they were saved with.
  void RestoreEdit() {
    for (const auto& [ext, bytes] : saved) Write(data + "EDIT" + ext, bytes);
  }

  // The table is opened afresh on each call, so the result shows what is on disk. Opening also
  // completes a file swap that was interrupted after its journal was written, which the swap tests
  // rely on.
  std::vector<RuleRow> Rules() {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("EDIT");
    t.Open();
    // The expected lists depend on this order: file, field, scope, name and then level, so R1 at
    // LEVEL 5 comes before R1 at LEVEL 9.
    t.SetTag("DUP_CHK");
    std::vector<RuleRow> rows;
    for (t.GoTop(); !t.Eof(); t.Skip(1))
      rows.emplace_back(t.FieldAsString("FILE"), t.FieldAsString("FIELD"), t.FieldAsString("FF_LEVEL"),
                        t.FieldAsString("NAME"), t.FieldAsString("LEVEL"), t.FieldAsString("C_SELECT"),
                        t.FieldAsString("EDIT"));
    t.Close();
    return rows;
  }

  // The old log is removed first, so the returned text covers this one import and an earlier
  // message cannot satisfy a check.
  std::string Import(const std::string& text, bool& ok) {
    std::filesystem::remove(install + "BCCLMACT.LOG");
    Write(server + "EDITDIST.TXT", text);
    ok = ImportDistributionEdits(server + "EDITDIST.TXT");
    return ReadLog();
  }

  std::map<std::string, std::string> saved;
};

TEST_F(DistributedUpdatesTest, ImportFilesAreAppliedOrRefusedWhole) {
  const std::string valid = EditBlock("BCLINES L_HCPCS F 10 NEWRULE 9 P");
  struct Case {
    const char* what;
    std::string text;
    int badLine;  // 0: applied
  };
  const Case cases[] = {
      {"valid", ImportFile("\r\n" + valid + "  \r\n" + valid), 0},
      {"header with trailing blanks", ImportFile(valid, "[*** KESTRA DISTRIBUTION EDIT IMPORT/EXPORT FILE ***]  "), 1},
      {"STATUS X", ImportFile(valid + EditBlock("BCLINES L_HCPCS F 10 NEWRULE 9 X")), 23},
      {"SEQ not a number", ImportFile(EditBlock("BCLINES L_HCPCS F 1O NEWRULE 9 P")), 12},
      {"SEQ beyond four digits", ImportFile(EditBlock("BCLINES L_HCPCS F 10000 NEWRULE 9 P")), 12},
      {"missing end line", std::string(kHeader) + "\r\n" + valid, 12},
      {"stray line between blocks", ImportFile(valid + "stray\r\n" + valid), 13},
      {"9-character FILE", ImportFile(EditBlock("BCLINESXX L_HCPCS F 10 NEWRULE 9 P")), 12},
      {"21-character NAME", ImportFile(EditBlock("BCLINES L_HCPCS F 10 ABCDEFGHIJKLMNOPQRSTU 9 P")), 12},
      {"bad date", ImportFile(EditBlock("BCLINES L_HCPCS F 10 NEWRULE 9 P", ".T.", "T F F DEMO 02/30/2024 ")), 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The valid case adds a rule, so the table is reset before each case; otherwise the byte
    // comparison of the refused cases would fail.
    RestoreEdit();
    bool ok = false;
    const std::string log = Import(c.text, ok);
    EXPECT_TRUE(Logged(log, "Initiating distribution edit auto-import operation"));
    EXPECT_TRUE(Logged(log, "  File: " + common::UpperCase(server) + "EDITDIST.TXT"));
    if (c.badLine == 0) {
      EXPECT_TRUE(ok);
      EXPECT_TRUE(Logged(log, "Edit Import Activities:"));
      EXPECT_TRUE(Logged(log, " ADD: BCLINES  L_HCPCS    F NEWRULE              9")) << log;
      EXPECT_TRUE(Logged(log, "Distribution edit auto-import operation successful."));
      // The file holds the same rule twice, yet the count goes from 5 to 6: the second block
      // replaces the first instead of adding a duplicate.
      EXPECT_EQ(Rules().size(), 6u);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(Logged(log, "ERROR: Edit import file cannot be processed [Line = " + std::to_string(c.badLine) + "]."))
          << log;
      EXPECT_TRUE(Logged(log, "Distribution edit auto-import operation NOT successful."));
      EXPECT_TRUE(EditUnchanged());
    }
  }
  // An absent import file counts as success, since an update without new edits is a normal state.
  EXPECT_TRUE(ImportDistributionEdits(server + "MISSING.TXT"));  // nothing to do
}

TEST_F(DistributedUpdatesTest, MergeClearsReplacesAndAdds) {
  bool ok = false;
  // The last delete block names the same field again, in lower case and after the new edits.
  // Clearing applies to the rules that were there before, so R1 and NEW survive it: 5 rules, less
  // 4 cleared, plus 2 added, leaves 3.
  const std::string log = Import(ImportFile(DeleteBlock("BCLINES  L_HCPCS") +
                                            EditBlock("BCLINES L_HCPCS F 10 R1 9 P", "L_HCPCS<>'X'") +
                                            EditBlock("BCLINES L_HCPCS F 20 NEW 9 P") + DeleteBlock("bclines l_hcpcs")),
                                 ok);
  ASSERT_TRUE(ok) << log;
  EXPECT_TRUE(Logged(log, " CLR: BCLINES  L_HCPCS   "));
  const std::vector<RuleRow> expected = {
      {"BCLINES", "L_HCPCS", "F", "NEW", "9", "", ".T."},
      {"BCLINES", "L_HCPCS", "F", "R1", "9", "", "L_HCPCS<>'X'"},
      {"BCLINES", "L_REVCD", "F", "R1", "9", "", ".T."},
  };
  EXPECT_EQ(Rules(), expected);
  EXPECT_FALSE(std::filesystem::exists(data + "EDITMRG.$$$"));

  // Without a delete block: the same rule is replaced with C_SELECT cleared,
  // the same rule at another LEVEL is added.
  RestoreEdit();
  // The comma operator runs the import before ok is read. R1 at LEVEL 9 matches a live rule and
  // loses its LOB=|MB | selection, while R1 at LEVEL 5 is a new rule, so 5 rules become 6.
  ASSERT_TRUE((Import(ImportFile(EditBlock("BCLINES L_HCPCS F 10 R1 9 P", "1=1") +
                                 EditBlock("BCLINES L_HCPCS F 10 R1 5 T", "2=2")),
                      ok),
               ok));
  const std::vector<RuleRow> merged = {
      {"BCLINES", "L_HCPCS", "A", "R1", "9", "", ".T."},        {"BCLINES", "L_HCPCS", "F", "OLD", "9", "LOB=|MA |", ".T."},
      {"BCLINES", "L_HCPCS", "F", "R1", "5", "", "2=2"},        {"BCLINES", "L_HCPCS", "F", "R1", "9", "", "1=1"},
      {"BCLINES", "L_HCPCS", "F", "R2", "3", "", ".T."},        {"BCLINES", "L_REVCD", "F", "R1", "9", "", ".T."},
  };
  EXPECT_EQ(Rules(), merged);
}

TEST_F(DistributedUpdatesTest, AFailedMergeLeavesTheRuleTableAsItWas) {
  const std::string text = ImportFile(DeleteBlock("BCLINES L_HCPCS") + EditBlock("BCLINES L_HCPCS F 10 A1 9 P") +
                                      EditBlock("BCLINES L_HCPCS F 10 A2 9 P"));
  // Throwing at the second row stops the merge part way, when work has already been done that must
  // not reach the live table.
  EditMergeRowHook() = [](int row) {
    if (row == 1) throw std::runtime_error("disk full");
  };
  bool ok = true;
  const std::string log = Import(text, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Logged(log, "ERROR: Importing edits [disk full].")) << log;
  EXPECT_TRUE(Logged(log, "Distribution edit auto-import operation NOT successful."));
  EXPECT_TRUE(EditUnchanged());
  // The same file is imported again without the hook, which shows that the failed attempt left
  // nothing behind that blocks a later one.
  EditMergeRowHook() = nullptr;
  Import(text, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Rules().size(), 3u);
}

// The merged set replaces EDIT.DBF, EDIT.DBT and EDIT.MDX one rename at a
// time. A failure at any rename, whether it clears or persists, and a kill at
// any step of the merge leave the old rules or the merged ones, never a mix.
class RuleSetSwapTest : public DistributedUpdatesTest {
 protected:
  void TearDown() override {
    // The step hook belongs to the platform code, not to the fixture, so it is cleared separately
    // before the base class clears the merge hook.
    platform::SetFileSetSwapStepHook(nullptr);
    DistributedUpdatesTest::TearDown();
  }
  // Clearing four rules and adding two leaves three, so the merged set can be told from the old
  // set of five by its size alone.
  const std::string text = ImportFile(DeleteBlock("BCLINES L_HCPCS") + EditBlock("BCLINES L_HCPCS F 10 A1 9 P") +
                                      EditBlock("BCLINES L_HCPCS F 10 A2 9 P", "L_HCPCS<>'A2'"));
  const std::vector<RuleRow> merged = {
      {"BCLINES", "L_HCPCS", "F", "A1", "9", "", ".T."},
      {"BCLINES", "L_HCPCS", "F", "A2", "9", "", "L_HCPCS<>'A2'"},
      {"BCLINES", "L_REVCD", "F", "R1", "9", "", ".T."},
  };
  // Read through the index: a mixed set reads as neither.
  void ExpectOldOrMerged() {
    // Five rows stand for the old set; any other count must match the merged set exactly,
    // including the edit text.
    const std::vector<RuleRow> rules = Rules();
    if (rules.size() != 5u) EXPECT_EQ(rules, merged);
  }
};

TEST_F(RuleSetSwapTest, AFailedRenameLeavesTheOldOrTheMergedRules) {
  for (const bool persists : {false, true}) {
    for (int failing = 0; failing < 3; ++failing) {
      SCOPED_TRACE(std::string(persists ? "persisting" : "passing") + " failure at rename " + std::to_string(failing));
      if (persists && failing == 0) continue;  // the old set is whole: covered by the passing case
      RestoreEdit();
      // The hook's step numbers follow the rename order, so step 0 comes before EDIT.DBF, step 1
      // before EDIT.DBT and step 2 before EDIT.MDX.
      const std::string blocker = data + std::array{"EDIT.DBF", "EDIT.DBT", "EDIT.MDX"}[failing];
      // The lambda holds blocker by reference, so the hook has to be cleared before this loop pass
      // ends.
      platform::SetFileSetSwapStepHook([&, failing, persists](int step) {
        if (step != failing) return;
        if (!persists) throw std::runtime_error("rename failed");
        // The live file turns into a folder: this rename and its retry fail.
        std::filesystem::remove(blocker);
        // A file cannot be renamed over a folder, so the failure lasts until the test removes the
        // folder, unlike the thrown error.
        std::filesystem::create_directory(blocker);
      });
      bool ok = false;
      Import(text, ok);
      platform::SetFileSetSwapStepHook(nullptr);
      // A passing failure is overcome within the import, which reports success. A persisting one
      // is reported as a failure although the swap can still be finished later.
      EXPECT_EQ(ok, !persists);
      if (persists) {
        EXPECT_TRUE(std::filesystem::exists(data + "EDITMRG.$$$"));  // kept for the journal
        // The folder must go before Rules opens the table, because that open finishes the
        // remaining renames from the kept merge files.
        std::filesystem::remove(blocker);
      }
      EXPECT_EQ(Rules(), merged);
      ExpectOldOrMerged();
      // Once the merged rules are in place, the swap file must be gone, or a later open would find
      // a swap still pending.
      EXPECT_FALSE(std::filesystem::exists(data + "EDIT.SWP"));
    }
  }
}

TEST_F(RuleSetSwapTest, AKillAtAnyStepLeavesTheOldOrTheMergedRules) {
  // Kill points: before merge rows 0 and 1, before renames 0..2, after the last.
  for (int point = 0; point < 6; ++point) {
    SCOPED_TRACE("kill point " + std::to_string(point));
    RestoreEdit();
    // A kill during the merge rows can leave the working folder behind, so it is removed to give
    // each kill point the same start.
    std::filesystem::remove_all(data + "EDITMRG.$$$");
    Write(server + "EDITDIST.TXT", text);
    // The import runs in a child process, so SIGKILL ends it without any cleanup while the test
    // goes on. Hooks set in the child do not exist in the parent, so nothing has to be reset
    // there.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (point < 2)
        EditMergeRowHook() = [point](int row) {
          if (row == point) raise(SIGKILL);
        };
      else
        platform::SetFileSetSwapStepHook([point](int step) {
          // Points 2 to 5 map to steps 0 to 3: point 2 kills before the first rename and point 5
          // after the last.
          if (step == point - 2) raise(SIGKILL);
        });
      ImportDistributionEdits(server + "EDITDIST.TXT");
      // _exit skips the test framework's and the fixture's cleanup in the child. It is reached
      // only if no kill happened, and the WIFSIGNALED check then fails the test.
      _exit(0);
    }
    int status = 0;
    // Waiting for the child guarantees that it no longer touches the files when the parent reads
    // them.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ExpectOldOrMerged();
    // From point 2 on the old rules are no longer an acceptable result, so this is stricter than
    // the check above.
    if (point >= 2) EXPECT_EQ(Rules(), merged);  // the journal was written: finished at open
    // The next import runs over whatever the kill left.
    RestoreEdit();
    bool ok = false;
    Import(text, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Rules(), merged);
  }
}

TEST(EditKillLine, ReadsTheThreeFormsAndRefusesBadValues) {
  struct Case {
    const char* line;
    const char* file;
    const char* field;
    const char* name;
    const char* scope;
    const char* level;
    const char* error;
  };
  // An empty error marks a line that parses. Names are folded to upper case, and a scope or level
  // that is left out stays empty instead of getting a default.
  const Case cases[] = {
      {"bclines->l_hcpcs[myrule] f 9", "BCLINES", "L_HCPCS", "MYRULE", "F", "9", ""},
      {"BCLINES:L_HCPCS:MYRULE", "BCLINES", "L_HCPCS", "MYRULE", "", "", ""},
      {"  BCLINES L_HCPCS MYRULE|A ", "BCLINES", "L_HCPCS", "MYRULE", "A", "", ""},
      {"BCLINES -> L_HCPCS [ MYRULE ] A;3", "BCLINES", "L_HCPCS", "MYRULE", "A", "3", ""},
      {"BCLINES L_HCPCS", "", "", "", "", "", "Required Edit Field FILE, FIELD Or NAME Is Missing"},
      {"BCLINES L_HCPCS R1 X", "", "", "", "", "", "Invalid Edit SCOPE Value: X"},
      {"BCLINES L_HCPCS R1 F 7", "", "", "", "", "", "Invalid Edit LEVEL Value: 7"},
      {"../EDIT L_HCPCS R1", "", "", "", "", "", "Invalid Edit FILE Value: ../EDIT"},
      {"TOOLONGNAME L_HCPCS R1", "", "", "", "", "", "Invalid Edit FILE Value: TOOLONGNAME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TEditKillInfo info;
    EXPECT_EQ(ParseEditKillLine(c.line, info), c.error);
    // For a refused line only the error text is checked, not the contents of info.
    if (*c.error) continue;
    EXPECT_EQ(info.File, c.file);
    EXPECT_EQ(info.Field, c.field);
    EXPECT_EQ(info.Name, c.name);
    EXPECT_EQ(info.Scope, c.scope);
    EXPECT_EQ(info.Level, c.level);
  }
}

TEST_F(DistributedUpdatesTest, KillFilesDeleteTheNamedRules) {
  struct Case {
    const char* text;
    std::size_t left;  // rules left of 5
    const char* logged;
  };
  // A line without scope and level matches all of them, so R1 alone removes the A and the F rule
  // and leaves 3. One bad line refuses the whole file: R1 stays although its own line is valid. A
  // well-formed line that matches nothing is still a success and leaves 5.
  const Case cases[] = {
      {"BCLINES->L_HCPCS[R1] F 9\r\n", 4, "  BCLINES  L_HCPCS    F R1                   9"},
      {"\r\nBCLINES:L_HCPCS:R1\r\n\r\n", 3, "Deleted Edits:"},
      {"BCLINES L_HCPCS R1|A", 4, "  BCLINES  L_HCPCS    A R1                   9"},
      {"BCLINES L_HCPCS R2 F 9", 5, "Distribution edit auto-kill operation successful."},  // R2 is at LEVEL 3
      {"BCLINES L_HCPCS R1\r\nBCLINES L_HCPCS R1 X\r\n", 5,
       "ERROR: Edit kill file cannot be processed [Invalid Edit SCOPE Value: X]."},
      {"BCLINES L_HCPCS R1 F 4", 5, "ERROR: Edit kill file cannot be processed [Invalid Edit LEVEL Value: 4]."},
      {"NOSUCH L_HCPCS R1", 5, "ERROR: Edit kill file cannot be processed [Invalid Edit FILE Value: NOSUCH]."},
      {"../datazen/EDIT FILE R1", 5,
       "ERROR: Edit kill file cannot be processed [Invalid Edit FILE Value: ../DATAZEN/EDIT]."},
      {"BCLINES NOFIELD R1", 5, "ERROR: Edit kill file cannot be processed [Invalid Edit FIELD Value: NOFIELD]."},
      {"\r\n  \r\n", 5, "ERROR: Edit kill file cannot be processed [Contains No Valid Entries]."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RestoreEdit();
    std::filesystem::remove(install + "BCCLMACT.LOG");
    Write(server + "EDITKILL.TXT", c.text);
    const bool ok = ApplyEditKillFile(server + "EDITKILL.TXT");
    const std::string log = ReadLog();
    // The expected result is taken from the logged text: a case whose message contains ERROR must
    // return false, the others true.
    EXPECT_EQ(ok, std::string(c.logged).find("ERROR") == std::string::npos);
    EXPECT_TRUE(Logged(log, "Initiating distribution edit auto-kill operation"));
    EXPECT_TRUE(Logged(log, c.logged)) << log;
    if (!ok) {
      EXPECT_TRUE(Logged(log, "Distribution edit auto-kill operation NOT successful."));
    }
    EXPECT_EQ(Rules().size(), c.left);
  }
}

// The settings file holds one rule list for UB92 claims and one for 1500 claims. The tests apply
// an update file and read both keys back, so a change to the wrong kind of claim is noticed too.
class NpiRuleUpdateTest : public testing::EditEngineDatabase {
 protected:
  const std::string ub = "|MCR:P1:20070101::0:|MCR:P2:20070101::0:|";
  const std::string prof = "|BC::20080101::0:|";
  void SetUp() override {
    EditEngineDatabase::SetUp();
    std::ofstream(server + "KESTR32.INI", std::ios::binary)
        << "[Claim]\r\nMasterUB92MandateNPIControlSettings=" << ub
        << "\r\nMaster1500MandateNPIControlSettings=" << prof << "\r\n";
  }
  // The settings file is opened anew for each key, so the value comes from disk and not from an
  // object that was open during the import.
  std::string Key(const char* key) {
    return common::TRwtIniFile(server + "KESTR32.INI").ReadLongString("Claim", key, "");
  }
  bool Apply(const std::string& text) {
    std::filesystem::remove(install + "BCCLMACT.LOG");
    std::ofstream(server + "NPIDIST.TXT", std::ios::binary) << text;
    return ImportNpiRuleUpdateFile(server + "NPIDIST.TXT");
  }
};

TEST_F(NpiRuleUpdateTest, ReplaceMergeAndDeletePerClaimKind) {
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    std::string ub92, p1500;
  };
  const std::string same = "KESTR32 unchanged";
  // Replace and merge in one file are refused even when they concern different claim kinds. In the
  // delete and merge case P1 is removed, P2 is found again and takes the date 20100101 instead of
  // 20070101, and P3 is added. A kind that the file does not mention keeps its list.
  const Case cases[] = {
      {"replace with merge", "[Replace]\r\nMasterUB92MandateNPIControlSettings=|MCD::20090101::0:|\r\n[Merge]\r\n"
                             "Master1500MandateNPIControlSettings=|MCD::20090101::0:|\r\n",
       false, ub, prof},
      {"replace of one kind", "[Replace]\r\nMaster1500MandateNPIControlSettings=|MCD::20090101::0:|\r\n", true, ub,
       "|MCD::20090101::0:|"},
      {"delete then merge",
       "[Delete]\r\nMasterUB92MandateNPIControlSettings=|MCR:P1:20070101::0:|\r\n"
       "[Merge]\r\nMasterUB92MandateNPIControlSettings=|MCR:P2:20100101::0:|MCR:P3:20100101::0:|\r\n",
       true, "|MCR:P2:20100101::0:|MCR:P3:20100101::0:|", prof},
      {"nothing in it", "[Merge]\r\n", false, ub, prof},
      {"only rules that do not parse", "[Merge]\r\nMasterUB92MandateNPIControlSettings=garbage\r\n", false, ub, prof},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream lives until the end of the full expression, so its buffer is still
    // valid while the string is built.
    const std::string before =
        std::string(std::istreambuf_iterator<char>(std::ifstream(server + "KESTR32.INI", std::ios::binary).rdbuf()), {});
    EXPECT_EQ(Apply(c.text), c.ok);
    const std::string log = ReadLog();
    EXPECT_TRUE(Logged(log, "Initiating distribution NPI rule auto-import operation"));
    EXPECT_TRUE(Logged(log, c.ok ? "Distribution NPI rule auto-import operation successful."
                            : "Distribution NPI rule auto-import operation NOT successful."));
    if (!c.ok) {
      EXPECT_TRUE(Logged(log, "ERROR: Invalid NPI rule update file."));
      const std::string after =
          std::string(std::istreambuf_iterator<char>(std::ifstream(server + "KESTR32.INI", std::ios::binary).rdbuf()), {});
      // The whole file is compared, not just the two keys, so a rewrite that keeps the values but
      // changes the layout is caught as well.
      EXPECT_EQ(after, before);  // written only when valid
    }
    EXPECT_EQ(Key("MasterUB92MandateNPIControlSettings"), c.ub92);
    EXPECT_EQ(Key("Master1500MandateNPIControlSettings"), c.p1500);
    // An accepted case has changed the settings, so the starting lists are written again for the
    // next one.
    std::ofstream(server + "KESTR32.INI", std::ios::binary)
        << "[Claim]\r\nMasterUB92MandateNPIControlSettings=" << ub
        << "\r\nMaster1500MandateNPIControlSettings=" << prof << "\r\n";
  }
}

TEST_F(NpiRuleUpdateTest, AMissingSettingsFileIsReported) {
  std::filesystem::remove(server + "KESTR32.INI");
  EXPECT_FALSE(Apply("[Merge]\r\nMasterUB92MandateNPIControlSettings=|MCD::20090101::0:|\r\n"));
  EXPECT_TRUE(Logged(ReadLog(), "ERROR: Unable to locate the main KESTRA configuration file (KESTR32.INI)."));
  // The import must not create a new settings file that would hold nothing but the NPI rules.
  EXPECT_FALSE(std::filesystem::exists(server + "KESTR32.INI"));
  // An absent update file is a success even while the settings file is missing, so its absence is
  // settled before the settings matter.
  EXPECT_TRUE(ImportNpiRuleUpdateFile(server + "ABSENT.TXT"));
}

}  // namespace
}  // namespace edits
