/*
 * Checks the submitter and type-of-bill routines against real table files in a temporary main
 * database, with a recording user interface in place of message boxes. Rows are written through
 * separate table objects, as another workstation or the submitter form would do, and then the
 * routine under test is called and its result, its boxes and the stored rows are compared. Tests
 * that loop over cases delete and recreate the submitter table each time, so record numbers and
 * row counts start afresh. One test forks two processes to race for the default record.
 */
#include "core/sharedtables/submitter_lists.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "core/session_rights.h"
#include "core/sharedtables/main_database_fixture.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"

namespace core {
namespace {

using platform::ModalResult;
using testing::FieldValues;

// The submitter name is not listed, because a freshly appended default record already carries a
// placeholder name.
const std::string kCancelText =
    "The following required Submitter fields have not been specified [Submitter ID/EIN, Intermediary]. You "
    "cannot perform any claim activities until this Submitter information is properly setup. Would you like "
    "to update the Submitter information at this time?";
const std::string kNoRightText =
    "The following required Submitter fields have not been specified [Submitter ID/EIN, Intermediary]. You "
    "cannot perform any claim activities until this Submitter information is properly setup by a user who "
    "has reference file update permission.";

class SharedTablesSubmitters : public testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Submitters", "Types of Bill"});
    // The order inside these files matters: when the default output is "A", the ANSI lists come
    // out in this order.
    WriteLobFile("bclob.ctl", {"MCR", "BC", "MCD"});
    WriteLobFile("bslob.ctl", {"COM", "BC", "MCR"});
    c->SessionUserID = "JDOE";
    ui.clear();  // the dictionary's progress calls
  }

  // Changes one SUBMIT row under its record lock, as another workstation would.
  template <class Change>
  void ChangeRow(long recNo, Change change) {
    dbaccess::TCBTable t;
    t.DataBaseName = kMainDataBaseName;
    t.SetFileAlias("SUBMIT");
    t.Open();
    t.Go(static_cast<std::int32_t>(recNo));
    // A failed assertion here leaves only this helper; the calling test goes on and fails at the
    // end.
    ASSERT_TRUE(t.RecordLock());
    change(t);
    t.Unlock();
    t.Close();
  }

  // Rewrites fields of one SUBMIT row (as the submitter form would).
  void UpdateRow(long recNo, const FieldValues& values) {
    // An empty set of values still locks and unlocks the row but changes nothing, which the "new
    // database" case relies on.
    ChangeRow(recNo, [&](dbaccess::TCBTable& t) {
      for (const auto& [field, value] : values) t.ReplaceString(field, value);
    });
  }

  // field -> value of the default row of a claim type.
  std::string DefaultField(bool institutional, const char* field) {
    dbaccess::TCBTable t;
    t.DataBaseName = kMainDataBaseName;
    t.SetFileAlias("SUBMIT");
    t.Open();
    t.SetTag("BY_TYLOBPY");
    // Seeks the full default key, so rows for a line of business or a payer are not mistaken for
    // the default.
    EXPECT_TRUE(t.Seek(DefaultSubmitterKey(institutional)));
    return t.FieldAsString(field);
  }

  std::int32_t SubmitterCount() {
    dbaccess::TCBTable t;
    t.DataBaseName = kMainDataBaseName;
    t.SetFileAlias("SUBMIT");
    t.Open();
    return t.RecCount();
  }
};

TEST_F(SharedTablesSubmitters, ANewDatabaseGetsEachDefaultRecordOnce) {
  const platform::delphi::TDateTime today = platform::delphi::EncodeDate(2026, 3, 9);
  // The half day sets the clock to noon, while the stored S_ADD_DT must show the date alone.
  const platform::delphi::ScopedFixedClock clock(today + 0.5);
  for (bool institutional : {true, false}) {
    EnsureDefaultSubmitterRecord(*c, institutional);
    // The second call must find the record of the first, so four calls leave two rows.
    EnsureDefaultSubmitterRecord(*c, institutional);
  }
  EXPECT_EQ(SubmitterCount(), 2);

  struct Expected {
    const char* field;
    const char* institutional;
    const char* professional;
  };
  // An empty expectation means the field is left unwritten for that claim type, such as S_FILESEQ
  // for professional and S_ANSIVDN for institutional.
  const Expected expected[] = {
      {"S_TYPE", "U", "1"},           {"S_LOB", "", ""},
      {"S_PAYID", "", ""},            {"S_NAME", "SUBMITTER NAME HERE", "SUBMITTER NAME HERE"},
      {"S_SUBERRS", "N", "N"},        {"S_TESTPROD", "P", "P"},
      {"S_OUTPUT", "A", "A"},         {"S_ANSIVER", "005010A2", "005010A1"},
      {"S_ANSIVDN", "", "005010A2"},  {"S_ANSIV270", "005010A1", "005010A1"},
      {"S_ANSIV276", "005010", "005010"}, {"S_SERIAL", "000001", "000001"},
      {"S_FILESEQ", "1", ""},         {"S_USERID", "JDOE", "JDOE"},
      {"S_ID", "", ""},               {"S_INTER", "", ""},
      {"S_ADD_DT", "20260309", "20260309"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.field);
    EXPECT_EQ(DefaultField(true, e.field), e.institutional);
    EXPECT_EQ(DefaultField(false, e.field), e.professional);
  }
}

// Two workstations starting together: each checks for the default rows at
// the same moment, and each claim type still ends with one.
TEST_F(SharedTablesSubmitters, TwoProcessesMakeOneDefaultRowPerClaimType) {
  // Whether the two processes really collide depends on timing, so the race is repeated on a new,
  // empty table.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::filesystem::remove(data + "SUBMIT.DBF");
    std::filesystem::remove(data + "SUBMIT.MDX");
    CreateTables({"Submitters"});
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < 2; ++w) {
      const pid_t child = fork();
      if (child == 0) {
        // The child must close its own copy of the write end, or its read would never see the end
        // of the pipe and would wait forever.
        close(go[1]);
        char byte = 0;
        (void)!read(go[0], &byte, 1);  // both start when the pipe closes
        // The children take the claim types in opposite order, so each type is tried first by one
        // process and second by the other.
        EnsureDefaultSubmitterRecord(*c, w == 0);
        EnsureDefaultSubmitterRecord(*c, w != 0);
        // Leaves at once, without running the test framework's remaining work or the fixture's
        // teardown in the child.
        _exit(0);
      }
      ASSERT_GT(child, 0);
      children.push_back(child);
    }
    // Done only after both forks, so neither child can start before the other exists. Closing the
    // last write end is what releases both reads.
    close(go[0]);
    close(go[1]);
    // Both children must have ended before the rows are counted, or a late append could be missed.
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    dbaccess::TCBTable t;
    t.DataBaseName = kMainDataBaseName;
    t.SetFileAlias("SUBMIT");
    t.Open();
    int institutional = 0, professional = 0;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      // The comparison adds 1 or 0, so one pass counts both types.
      institutional += t.FieldAsString("S_TYPE") == "U";
      professional += t.FieldAsString("S_TYPE") == "1";
    }
    t.Close();
    ASSERT_EQ(institutional, 1);
    ASSERT_EQ(professional, 1);
  }
}

TEST_F(SharedTablesSubmitters, MissingItemsAreListedToAUserWithoutTheRightInAnOkBox) {
  struct Case {
    const char* name;
    FieldValues fill;  // on the default row after it was appended
    const char* items;  // nullptr: nothing missing
  };
  // A new default record has a name but no ID, EIN or intermediary. An EIN alone settles the first
  // item, so only the intermediary remains, and a name of three spaces counts as missing.
  const Case cases[] = {
      {"new database", {}, "Submitter ID/EIN, Intermediary"},
      {"EIN without ID", {{"S_SUBEIN", "123456789"}}, "Intermediary"},
      {"no name", {{"S_ID", "SUB1"}, {"S_INTER", "00450"}, {"S_NAME", ""}}, "Submitter Name"},
      {"everything blank", {{"S_NAME", "   "}}, "Submitter ID/EIN, Submitter Name, Intermediary"},
      {"complete", {{"S_ID", "SUB1"}, {"S_INTER", "00450"}}, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::filesystem::remove(data + "SUBMIT.DBF");
    std::filesystem::remove(data + "SUBMIT.MDX");
    CreateTables({"Submitters"});
    // Appended before the fields are filled, so it is record 1 and the later check finds it and
    // leaves its values alone.
    EnsureDefaultSubmitterRecord(*c, true);
    UpdateRow(1, k.fill);
    ui.clear();
    const bool result = CheckRequiredSubmitterInfo(*c, ui, true);
    EXPECT_EQ(result, k.items == nullptr);
    if (k.items == nullptr) {
      EXPECT_TRUE(ui.calls().empty());
      continue;
    }
    ASSERT_EQ(ui.calls().size(), 1u);
    const platform::RecordedCall& box = ui.calls()[0];
    EXPECT_EQ(box.type, platform::RecordedCall::Type::message);
    EXPECT_EQ(box.kind, platform::MessageKind::warning);
    // The brackets tie the match to the whole list; "[Intermediary]" would not be found in a text
    // that also names the ID.
    EXPECT_NE(box.text.find(std::string("[") + k.items + "]"), std::string::npos) << box.text;
  }
  // The check's own call for the default record must not have added a second one.
  EXPECT_EQ(SubmitterCount(), 1);
}

TEST_F(SharedTablesSubmitters, TheFirstCheckOfANewDatabaseAppendsTheDefaultAndNamesTheMissingItems) {
  EXPECT_FALSE(CheckRequiredSubmitterInfo(*c, ui, false));
  EXPECT_EQ(ui.texts(), std::vector<std::string>{kNoRightText});
  EXPECT_EQ(DefaultField(false, "S_NAME"), "SUBMITTER NAME HERE");
  // The check opened the slot itself, so its early False return must have closed it again.
  EXPECT_FALSE(SharedTable(kSharedSubmit)->IsOpen());
}

TEST_F(SharedTablesSubmitters, AUserWithTheRightMayCancelOrUpdateTheDefaultAndBeCheckedAgain) {
  c->SessionRights[kRightUpdateReferenceFiles] = true;
  std::vector<long> shown;
  // The first visit changes nothing and the second fills the two missing fields, so the user is
  // asked twice and the third pass succeeds.
  neighbourServices().ShowSubmitter = [&](long recNo, bool institutional, bool canUpdate) {
    EXPECT_TRUE(institutional);
    EXPECT_TRUE(canUpdate);
    shown.push_back(recNo);
    if (shown.size() == 2) UpdateRow(recNo, {{"S_ID", "SUB1"}, {"S_INTER", "00450"}});
  };
  AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_LOB", "MCR"}, {"S_NAME", "X"}});  // row 1, not the default

  ui.answerNext(ModalResult::cancel);
  EXPECT_FALSE(CheckRequiredSubmitterInfo(*c, ui, true));
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_EQ(ui.calls()[0].text, kCancelText);
  EXPECT_EQ(ui.calls()[0].buttons, platform::kOkCancel);
  EXPECT_TRUE(shown.empty());

  ui.clear();
  ASSERT_TRUE(OpenSharedTable(kSharedSubmit));  // an outer user keeps its table open
  ui.answerNext(ModalResult::ok);  // nothing changed: asked again
  ui.answerNext(ModalResult::ok);  // the form filled the fields
  EXPECT_TRUE(CheckRequiredSubmitterInfo(*c, ui, true));
  EXPECT_EQ(ui.calls().size(), 2u);
  // The form gets the physical record number. The default was appended after the MCR row, so it is
  // 2 although it comes first in tag order.
  EXPECT_EQ(shown, (std::vector<long>{2, 2}));
  // The check found the slot open, so it must leave it open for the outer user.
  EXPECT_TRUE(SharedTable(kSharedSubmit)->IsOpen());
}

TEST_F(SharedTablesSubmitters, ADefaultThatVanishesEndsTheCheckWithTheDatabaseError) {
  c->SessionRights[kRightUpdateReferenceFiles] = true;
  neighbourServices().ShowSubmitter = [&](long recNo, bool, bool) {
    // Deletes the record while the form is supposedly up, so the seek of the next pass fails.
    ChangeRow(recNo, [](dbaccess::TCBTable& t) { t.Delete(); });
  };
  ui.answerNext(ModalResult::ok);
  EXPECT_FALSE(CheckRequiredSubmitterInfo(*c, ui, true));
  // The first call is the question about the missing fields, the second the database error.
  ASSERT_EQ(ui.calls().size(), 2u);
  // Tests only the start of the text, because the error routine adds more after it.
  EXPECT_EQ(ui.calls()[1].text.rfind("Unable to locate the default Submitter record. ", 0), 0u);
  EXPECT_TRUE(c->DatabaseErrorOccurred);
}

TEST_F(SharedTablesSubmitters, TheSiteMayTurnTheCheckOff) {
  c->settings.CheckForRequiredSubmitterInfo = false;
  EXPECT_TRUE(CheckRequiredSubmitterInfo(*c, ui, true));
  EXPECT_TRUE(ui.calls().empty());
  EXPECT_EQ(SubmitterCount(), 1);  // the default is still made
}

TEST_F(SharedTablesSubmitters, AnsiLobListsFollowTheDefaultOutputEitherWay) {
  struct Case {
    const char* name;
    bool institutional;
    const char* defaultOutput;  // nullptr: no default row
    std::vector<FieldValues> rows;
    const char* expected;
  };
  const std::vector<FieldValues> lobRows = {
      {{"S_TYPE", "U"}, {"S_LOB", "MCR"}, {"S_OUTPUT", "A"}},
      {{"S_TYPE", "U"}, {"S_LOB", "BC"}, {"S_OUTPUT", "N"}},
      {{"S_TYPE", "1"}, {"S_LOB", "COM"}, {"S_OUTPUT", "A"}},
      {{"S_TYPE", "1"}, {"S_LOB", "BC"}, {"S_OUTPUT", "N"}},
  };
  // With lobRows, a default of "N" collects only the rows marked "A", and a default of "A" starts
  // from the control file and drops BC. The payer cases show that BC survives a row for a single
  // payer, that two MCR rows give one entry, and that a row with no line of business adds nothing.
  const Case cases[] = {
      {"default not ANSI", true, "N", lobRows, "|MCR|"},
      {"default ANSI", true, "A", lobRows, "|MCR|MCD|"},
      {"professional, default not ANSI", false, "N", lobRows, "|COM|"},
      {"professional, default ANSI", false, "A", lobRows, "|COM|MCR|"},
      {"payer-level row keeps its LOB",
       true,
       "A",
       {{{"S_TYPE", "U"}, {"S_LOB", "BC"}, {"S_PAYID", "12345"}, {"S_OUTPUT", "N"}}},
       "|MCR|BC|MCD|"},
      {"no LOB twice, no payer-only entry",
       true,
       "N",
       {{{"S_TYPE", "U"}, {"S_LOB", "MCR"}, {"S_PAYID", "1"}, {"S_OUTPUT", "A"}},
        {{"S_TYPE", "U"}, {"S_LOB", "MCR"}, {"S_PAYID", "2"}, {"S_OUTPUT", "A"}},
        {{"S_TYPE", "U"}, {"S_PAYID", "3"}, {"S_OUTPUT", "A"}}},
       "|MCR|"},
      {"no default row", true, nullptr, lobRows, ""},
      {"only a default, not ANSI", true, "N", {}, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::filesystem::remove(data + "SUBMIT.DBF");
    std::filesystem::remove(data + "SUBMIT.MDX");
    CreateTables({"Submitters"});
    for (const FieldValues& row : k.rows) AddRow("SUBMIT", row);
    // Added after the other rows, so the routine has to find the default by tag order and not by
    // position in the file.
    if (k.defaultOutput) AddRow("SUBMIT", {{"S_TYPE", k.institutional ? "U" : "1"}, {"S_OUTPUT", k.defaultOutput}});
    // Old content must be gone even when there is no default record and the routine returns early.
    std::string list = "stale";
    BuildAnsiLobList(k.institutional, list);
    EXPECT_EQ(list, k.expected);
  }
}

TEST_F(SharedTablesSubmitters, SeparatePrepareListHoldsFlaggedRowsWithALobOrPayerInIndexOrder) {
  AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_LOB", "MCR"}, {"S_SEPPREP", "Y"}, {"S_OUTPUT", "A"}});
  AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_SEPPREP", "Y"}, {"S_OUTPUT", "A"}});  // the default
  AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_LOB", "BC"}, {"S_PAYID", "12345"}, {"S_SEPPREP", "Y"}, {"S_OUTPUT", "N"}});
  AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_LOB", "MCD"}, {"S_SEPPREP", "N"}, {"S_OUTPUT", "A"}});
  AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_PAYID", "99999"}, {"S_SEPPREP", "Y"}, {"S_OUTPUT", "A"}});
  AddRow("SUBMIT", {{"S_TYPE", "1"}, {"S_LOB", "COM"}, {"S_SEPPREP", "Y"}, {"S_OUTPUT", "A"}});

  std::string list;
  BuildSeparatePrepareSubmitterList(true, list);
  // Reads as three groups: blank, 99999, A; then BC, 12345, N; then MCR, blank, A. The blank line
  // of business sorts first. The default is left out although it is flagged, and MCD because it is
  // not.
  EXPECT_EQ(list, "||99999|A|BC|12345|N|MCR||A|");
  BuildSeparatePrepareSubmitterList(false, list);
  EXPECT_EQ(list, "|COM||A|");
}

TEST_F(SharedTablesSubmitters, TypeOfBillListsPerLobAndTheKeptInpatientList) {
  std::string inpatient = "stale";
  GetInpatientTobList(inpatient);
  EXPECT_EQ(inpatient, "");  // empty: not kept

  AddRow("TOB", {{"TOB_LOB", "MCR"}, {"TOB_TOB", "11"}, {"TOB_USE", "IP"}});
  AddRow("TOB", {{"TOB_LOB", "BC"}, {"TOB_TOB", "11"}, {"TOB_USE", "IP"}});
  AddRow("TOB", {{"TOB_LOB", "MCR"}, {"TOB_TOB", "12"}, {"TOB_USE", "OP"}});
  AddRow("TOB", {{"TOB_LOB", "MCR"}, {"TOB_TOB", "13"}, {"TOB_USE", "OP"}});
  AddRow("TOB", {{"TOB_LOB", "MCR"}, {"TOB_TOB", "14"}, {"TOB_USE", "XX"}});
  // A two-letter code that begins like MCR, to show that neither lookup takes the other's rows.
  AddRow("TOB", {{"TOB_LOB", "MC"}, {"TOB_TOB", "21"}, {"TOB_USE", "IP"}});

  struct Case {
    const char* lob;
    const char* inpatient;
    const char* outpatient;
  };
  // MCR leaves out type 14, whose use is neither "IP" nor "OP". MC gets 21 alone, and blank or
  // unknown codes must clear both stale lists.
  const Case cases[] = {
      {"MCR", "|11|", "|12|13|"}, {"BC", "|11|", ""}, {"MC", "|21|", ""}, {"   ", "", ""}, {"", "", ""},
      {"MCD", "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lob);
    std::string in = "stale", out = "stale";
    GetLobTobLists(k.lob, in, out);
    EXPECT_EQ(in, k.inpatient);
    EXPECT_EQ(out, k.outpatient);
  }

  GetInpatientTobList(inpatient);
  // The entries follow the tag's order by line of business, not the order in which the rows were
  // added.
  EXPECT_EQ(inpatient, "|BC-11|MC-21|MCR-11|");
  AddRow("TOB", {{"TOB_LOB", "MCD"}, {"TOB_TOB", "18"}, {"TOB_USE", "IP"}});
  GetInpatientTobList(inpatient);
  EXPECT_EQ(inpatient, "|BC-11|MC-21|MCR-11|");  // kept for the run
  ResetGlobalLists();
  GetInpatientTobList(inpatient);
  // After the reset the table is read again, and the new MCD row appears in its tag position
  // between MC and MCR.
  EXPECT_EQ(inpatient, "|BC-11|MC-21|MCD-18|MCR-11|");
}

}  // namespace
}  // namespace core
