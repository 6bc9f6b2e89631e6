// The entry routines over real tables with the real roster library and a
// headless form: saved, cancelled, restored, cleaned up, purged, locked, not
// found, and every preparation failure of a new roster.
#include "roster/entry/roster_entry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "claims/framework/headless_form_view.h"
#include "core/core_state.h"
#include "core/recordsets/document_record_sets.h"
#include "core/sharedtables/main_database_fixture.h"
#include "roster/document/roster_document.h"
#include "roster/entry/roster_entry_controls.h"
#include "roster/entry/roster_entry_form.h"
#include "roster/entry/roster_edit_mark.h"
#include "roster/lines/roster_line_controls.h"
#include "roster/tests/roster_test_rows.h"

namespace rosterbilling {
namespace {

namespace fw = claims::framework;
using Script = std::function<void(RosterEntryForm&, fw::HeadlessFormView& header, fw::HeadlessFormView& lines)>;

// Stands in for the form's window. The entry routine gets it from RosterFormUis, lets it attach
// the lines, where the setup runs, and then shows it, where the script plays the user. The shown
// flag belongs to the fixture, because the object itself is gone once the routine returns.
class HeadlessUi : public RosterFormUi {
 public:
  HeadlessUi(Script setup, Script script, bool& shown) : setup_(std::move(setup)), script_(std::move(script)), shown_(shown) {}
  fw::FormView& view() override { return header_; }
  void AttachLines(RosterEntryForm& form) override {
    // The line view and the fake reads must be in place before setup runs, so that a test's setup
    // can replace them or inject a failure on top of them.
    form.UseHeadlessLines(lines_);
    form.reads = fakeReads();
    // The edits on leaving a line field are switched off, so typing into a line only stores it and
    // the tests meet edits at the save alone.
    form.lines().options.performFieldExitEdits = false;
    if (setup_) setup_(form, header_, lines_);
  }
  // Returns as soon as the script ends, as a modal window does when it closes. A test without a
  // script gets a form that is shown and left at once.
  void ShowModal(RosterEntryForm& form) override {
    shown_ = true;
    if (script_) script_(form, header_, lines_);
  }
  // Starts from the default reads and replaces only the payer and provider ones, so the tests need
  // no payer or provider rows.
  static RosterHeaderReads fakeReads() {
    RosterHeaderReads r = DefaultRosterHeaderReads();
    r.retrievePayer = [](const std::string& id, const std::string& lob, TPayerSelection& p) {
      // One payer exists, 04412 with line of business MCB; an empty line of business matches it as
      // well. The function returns true even for an unknown payer, so Found alone tells whether
      // there is one.
      p.Found = id == "04412" && (lob.empty() || lob == "MCB");
      p.LOB = "MCB";
      return true;
    };
    r.retrieveProvider = [](const TProvider1500RetrievalOptions& o, TProvider1500Selection& p) {
      // A group is looked up by its number: HCFP is record sequence 1, the value the form puts
      // into the provider's group field.
      if (o.ProviderType == "G") {
        p.Found = o.GroupNumber == "HCFP";
        p.RecSeq = 1;
        return true;
      }
      // The one individual provider can be found in two ways: by record sequence 2 when no ID is
      // given, otherwise by ID P100201 with type I. The other fields are filled even when nothing
      // matches, so a caller has to look at Found before using them.
      p.Found = o.ProviderID.empty() ? o.RecSeq == 2 : o.ProviderID == "P100201" && o.ProviderType == "I";
      p.RecSeq = 2;
      p.ProviderID = "P100201";
      p.ProviderType = "I";
      p.LOB = "MCB";
      p.GroupNumber = "HCFP";
      return true;
    };
    return r;
  }

 private:
  fw::HeadlessFormView header_{RosterEntryControls()};
  fw::HeadlessFormView lines_{RosterLineGridControls()};
  Script setup_, script_;
  bool& shown_;
};

// Enters, fills and leaves a control as a user would. Setting the value alone is not enough,
// because the payer and provider are resolved on leaving the field.
void type(RosterEntryForm& form, fw::FormView& v, const std::string& control, const std::string& text) {
  form.ControlEnter(control);
  v.setValue(control, text);
  form.ControlExit(control);
}
// The same for a control of the lines, which has its own enter and exit handling. Leaving the
// field also writes the line to its table.
void typeLine(RosterEntryForm& form, fw::FormView& v, const std::string& control, const std::string& text) {
  form.lines().ControlEnter(control);
  v.setValue(control, text);
  form.lines().ControlExit(control);
}

// Gives each test fresh roster tables, the program state the entry routines read, and a headless
// form. A test sets script, and setup where it needs one, then calls an entry routine and reads
// the tables back through handles of their own.
class RosterEntry : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Professional Rosters", "Professional Roster Lines", "Patients", "System Counters"});
    // With lock enforcement on, a write to a record that is not locked fails, so a routine that
    // skips its lock shows up here.
    engine.SetLockEnforce(true);
    ASSERT_TRUE(core::OpenSharedTable(core::kSharedBSRoster));
    core::Core& program = core::core();
    program.folders = c->folders;
    // The session is the engine of the shared roster table, so that table has to be open first.
    program.CodeBaseSession = core::SharedTable(core::kSharedBSRoster)->EngineHandle();
    program.SessionUserID = "TESTER";
    // A single attempt makes a locked record fail at once instead of being retried.
    program.settings.CheckRecordLockAttempts = 1;
    testing::AddTypedRow("UTILMAST", {{"ID_1", "0"}});
    // The lambda reads setup and script when a form is created, not here, so a test may change
    // them between two calls. Each form gets its own copies of both.
    RosterFormUis() = [this] { return std::make_unique<HeadlessUi>(setup, script, shown); };
  }
  void TearDown() override {
    // The factory holds a pointer to this fixture, so it is cleared before the fixture goes away.
    RosterFormUis() = {};
    core::Core& program = core::core();
    // The session handle is cleared before the base class tears down the database it belongs to.
    program.CodeBaseSession = 0;
    program.folders = {};
    program.SessionUserID.clear();
    MainDatabase::TearDown();
  }

  void addRoster(int number, const char* status, int lines) {
    testing::AddTypedRow("BSROSTER", {{"R_ROSTER", std::to_string(number)},
                                      {"R_SEQNO", "0009"},
                                      {"R_STATUS", status},
                                      {"R_LOCATION", "RL"},
                                      {"R_PAYERID", "04412"},
                                      {"R_PAYERLOB", "MCB"}});
    for (int n = 1; n <= lines; ++n)
      testing::AddTypedRow("BSROSTLN", {{"RL_ROSTER", std::to_string(number)},
                                        {"RL_LINE", std::to_string(n)},
                                        {"RL_LNAME", "NAME" + std::to_string(n)}});
  }
  // Header numbers (shadows included) and the lines of a number.
  std::vector<long> headers() {
    std::vector<long> out;
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BSROSTER");
    t.Open();
    // The tag that keeps shadows is needed here: a copy left behind by roster 5 then appears as -5
    // and fails a comparison with {5}.
    t.SetTag(kTagRosterAll);
    for (t.GoTop(); !t.Eof(); t.Skip(1)) out.push_back(t.FieldAsInteger("R_ROSTER"));
    t.Close();
    return out;
  }
  std::vector<std::string> lineNames(long number) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BSROSTLN");
    t.Open();
    std::vector<std::string> out;
    // Walks all the lines in tag order and picks those of the number, which works for a negative
    // number too, so the lines of a shadow can be checked the same way.
    t.SetTag(kTagLinesByLine);
    for (t.GoTop(); !t.Eof(); t.Skip(1))
      if (t.FieldAsInteger("RL_ROSTER") == number) out.push_back(TrimText(t.FieldAsString("RL_LNAME")));
    t.Close();
    return out;
  }
  // The roster's header locked through a handle of its own, as another workstation would.
  static void lockElsewhere(dbaccess::TCBTable& other, long number) {
    // The table belongs to the caller, and the lock lasts as long as the caller keeps it. A failed
    // ASSERT in here ends only this helper; the calling test goes on.
    other.DataBaseName = core::kMainDataBaseName;
    other.SetFileAlias("BSROSTER");
    other.Open();
    other.SetTag(kTagRoster);
    ASSERT_TRUE(other.Seek(std::to_string(number)));
    ASSERT_TRUE(other.RecordLock());
  }
  std::string headerField(long number, const char* field) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BSROSTER");
    t.Open();
    t.SetTag(kTagRosterAll);
    std::string v = t.Seek(std::to_string(number)) ? TrimText(t.FieldAsString(field)) : "<none>";
    t.Close();
    return v;
  }

  Script setup, script;
  bool shown = false;
};

TEST_F(RosterEntry, ANewRosterSavedWithItsTotals) {
  script = [](RosterEntryForm& f, fw::HeadlessFormView& h, fw::HeadlessFormView& l) {
    type(f, h, "RosterPayerID", "04412");
    // The test typed only the payer's ID; the line of business comes from the payer read on
    // leaving the field.
    EXPECT_EQ(h.value("RosterPayerLOB"), "MCB");
    type(f, h, "RosterProviderID", "P100201");
    EXPECT_EQ(h.value("RosterProviderType"), "I");
    EXPECT_EQ(h.value("RosterProviderGroupRecSeq"), "1");  // the individual's group row
    type(f, h, "ServiceDate", "10/15/2025");
    type(f, h, "BillType", "I");
    type(f, h, "VaccineChg", "10.00");
    type(f, h, "AdminChg", "5.00");
    // Row 3 is skipped, so three lines are stored. With 10.00 and 5.00 per line the header must
    // come out at 3 x 15.00 = 45.00.
    for (const char* c : {"PatLName1", "PatLName2", "PatLName4"}) typeLine(f, l, c, std::string("P") + c);
    // The ASSERT leaves only the script. The test itself would go on and fail at the number below.
    ASSERT_TRUE(f.Save(false)) << h.value(kErrorLabel);
  };
  const int number = EnterNewRosterForm();
  EXPECT_TRUE(shown);
  ASSERT_GT(number, 0);
  EXPECT_EQ(headerField(number, "R_STATUS"), "CLN");
  EXPECT_EQ(headerField(number, "R_TOTCNT"), "3");
  EXPECT_EQ(headerField(number, "R_TOTCHG"), "45.00");
  EXPECT_EQ(headerField(number, "R_LOCATION"), "RL");
  EXPECT_EQ(headerField(number, "R_CLERK"), "TESTER");
  EXPECT_EQ(headerField(number, "R_PROVGSQ"), "1");
  // The sequence number depends on the counter, so only its four-character width is checked.
  EXPECT_EQ(headerField(number, "R_SEQNO").size(), 4u);
  EXPECT_EQ(lineNames(number), (std::vector<std::string>{"PPatLName1", "PPatLName2", "PPatLName4"}));
}

// Each case opens roster 5 with a status, may change a line, answers the abandon question and
// closes. The result is false once the edit is abandoned. A cancelled edit puts the preserved rows
// back, but with discard set the roster itself is deleted, as for a copy the user did not want to
// keep.
TEST_F(RosterEntry, TheRoutinesCloseAndCancelPaths) {
  struct Case {
    const char* name;
    const char* status;
    bool change;
    bool abandon;  // the answer to the abandon question, when asked
    // Passed on as ShowRoster's last argument; it matters when the edit is abandoned.
    bool discard;
    bool result;
    std::vector<long> headersAfter;
    std::vector<std::string> linesAfter;
  } cases[] = {
      {"closed without changes", "CLN", false, false, false, true, {5}, {"NAME1", "NAME2"}},
      {"cancelled: restored", "CLN", true, true, false, false, {5}, {"NAME1", "NAME2"}},
      {"UNP asks before anything is typed", "UNP", false, true, false, false, {5}, {"NAME1", "NAME2"}},
      {"a copy cancelled is purged", "UNP", true, true, true, false, {}, {}},
  };
  for (const Case& c : cases) {
    addRoster(5, c.status, 2);
    script = [&](RosterEntryForm& f, fw::HeadlessFormView&, fw::HeadlessFormView& l) {
      if (c.change) typeLine(f, l, "PatLName1", "CHANGED");
      // A roster with status UNP counts as changed from the moment it opens, so closing it asks
      // even when nothing was typed.
      EXPECT_EQ(f.changed(), c.change || std::string(c.status) == "UNP") << c.name;
      // The answer is queued before Close, because the question is asked and answered inside that
      // call.
      if (f.changed()) ui.answerNext(c.abandon ? platform::ModalResult::yes : platform::ModalResult::no);
      EXPECT_TRUE(f.Close()) << c.name;
    };
    EXPECT_EQ(ShowRoster(5, false, c.discard), c.result) << c.name;
    EXPECT_EQ(headers(), c.headersAfter) << c.name;
    EXPECT_EQ(lineNames(5), c.linesAfter) << c.name;
    // The header list already rules out a shadow header; this rules out shadow lines left without
    // one.
    EXPECT_TRUE(lineNames(-5).empty()) << c.name;
    // Takes roster 5 away so that the next case can add it under the same number. After the purged
    // case there is nothing left to delete.
    core::DeleteRoster1500(5, 0, true);
  }
}

TEST_F(RosterEntry, NotFoundLockedAndNewRostersNotSaved) {
  ui.clear();
  EXPECT_FALSE(ShowRoster(999, false, false));
  EXPECT_NE(ui.texts().back().find("Unable to locate the roster record (999)."), std::string::npos);
  // The roster is looked up before any window is made visible, so the user sees the message alone.
  EXPECT_FALSE(shown);

  addRoster(5, "CLN", 1);
  {
    dbaccess::TCBTable other;
    lockElsewhere(other, 5);
    // The lock held by the other handle must stop the routine before it preserves the roster;
    // otherwise a shadow would be left for an edit that did not take place.
    EXPECT_FALSE(ShowRoster(5, false, false));
    EXPECT_NE(ui.texts().back().find("Unable to lock the requested roster record."), std::string::npos);
    EXPECT_EQ(headers(), (std::vector<long>{5}));  // no shadow
    other.Unlock();
  }

  // A new roster closed with the abandon question answered Yes is gone.
  script = [&](RosterEntryForm& f, fw::HeadlessFormView&, fw::HeadlessFormView&) {
    // A new roster counts as changed before anything is typed, so closing it asks whether to
    // abandon it.
    EXPECT_TRUE(f.changed());
    ui.answerNext(platform::ModalResult::yes);
    EXPECT_TRUE(f.Close());
  };
  // Zero stands for no roster saved, and the rows prepared for the new one are removed again; only
  // roster 5 from above remains.
  EXPECT_EQ(EnterNewRosterForm(), 0);
  EXPECT_EQ(headers(), (std::vector<long>{5}));
}

// A new roster needs a header and lines appended and locked before the form can be shown. Each
// case makes one of these steps fail and expects the steps before it to be undone, no form, and a
// message naming the step. The failing locks return e4lock, which is the -50 at the end of the
// message.
TEST_F(RosterEntry, AFailedPreparationLeavesNoRosterRows) {
  const struct {
    const char* name;
    std::function<void(RosterEntryForm&)> inject;
    const char* text;
  } cases[] = {
      {"header append", [](RosterEntryForm& f) { f.headerAppendAllowed = [] { return false; }; },
       "Roster append failed (append)"},
      {"header lock", [](RosterEntryForm& f) { f.headerLock = [](DATA4, long) { return e4lock; }; },
       "Roster lock failed (append) ... rc = -50"},
      {"line append", [](RosterEntryForm& f) { f.lines().appendAllowed = [] { return false; }; },
       "Unable to append roster lines table record."},
      {"line lock", [](RosterEntryForm& f) { f.lines().rowLock = [](DATA4, long) { return e4lock; }; },
       "Roster lines lock failed (append) ... rc = -50"},
  };
  for (const auto& c : cases) {
    shown = false;
    ui.clear();
    // The failure goes in through setup, which runs when the lines are attached. The script would
    // be too late, as the form is not shown in these cases.
    setup = [&](RosterEntryForm& f, fw::HeadlessFormView&, fw::HeadlessFormView&) { c.inject(f); };
    EXPECT_EQ(EnterNewRosterForm(), 0) << c.name;
    EXPECT_FALSE(shown) << c.name;
    EXPECT_TRUE(headers().empty()) << c.name;
    dbaccess::TCBTable lines;
    lines.DataBaseName = core::kMainDataBaseName;
    lines.SetFileAlias("BSROSTLN");
    lines.Open();
    long live = 0;
    // The records are walked by number and not through a tag, so a row with a blank or unexpected
    // key is counted as well. Deleted records stay in the file until it is packed, so the record
    // count alone would not do.
    for (long r = 1; r <= d4recCount(lines.DataHandle()); ++r)
      if (d4go(lines.DataHandle(), r) == 0 && !d4deleted(lines.DataHandle())) ++live;
    lines.Close();
    EXPECT_EQ(live, 0) << c.name;
    ASSERT_FALSE(ui.texts().empty()) << c.name;
    EXPECT_NE(ui.texts().back().find(c.text), std::string::npos) << c.name << ": " << ui.texts().back();
  }
}

TEST_F(RosterEntry, AFatalErrorRefusesTheSaveUntilSavedWithErrors) {
  addRoster(5, "CLN", 1);
  script = [&](RosterEntryForm& f, fw::HeadlessFormView& h, fw::HeadlessFormView&) {
    // The payer was resolvable while the form opened; from here on it is unknown, so the save
    // meets a fatal error.
    f.reads.retrievePayer = [](const std::string&, const std::string&, TPayerSelection& p) {
      p.Found = false;
      return true;
    };
    int listed = 0;
    // Replaces the error list window, which would otherwise wait for a user, and keeps the number
    // of entries it was given.
    f.showErrorList = [&](edits::TEditValidationList& list) { listed = static_cast<int>(list.size()); };
    EXPECT_FALSE(f.Save(false));
    EXPECT_GE(listed, 1);
    EXPECT_EQ(h.value(kErrorLabel), "Valid Medicare Payer Is Required");
    EXPECT_TRUE(h.visible(kBtnErrorList));
    EXPECT_FALSE(h.visible(kBtnSaveWithErrors));  // the fatal error sits on the payer
    EXPECT_EQ(h.value(kBtnSaveWithErrors), "Sav&e With Fatal");
    // Asking for a save with errors stores the roster in spite of the fatal error, and the status
    // ERF records that. The same call works while the button for it is hidden.
    EXPECT_TRUE(f.Save(true));
  };
  EXPECT_TRUE(ShowRoster(5, false, false));
  EXPECT_EQ(headerField(5, "R_STATUS"), "ERF");
  EXPECT_EQ(headerField(5, "R_TOTCNT"), "1");
  EXPECT_EQ(headerField(5, "R_CLERK"), "TESTER");
  EXPECT_EQ(headers(), (std::vector<long>{5}));  // the shadow discarded
}

TEST_F(RosterEntry, AReadOnlyRosterOffersNoSave) {
  addRoster(5, "ERR", 1);
  script = [&](RosterEntryForm& f, fw::HeadlessFormView& h, fw::HeadlessFormView& l) {
    // The label that normally shows errors tells the user that the roster is read-only.
    EXPECT_EQ(h.value(kErrorLabel), kReadOnlyLabel);
    EXPECT_FALSE(h.visible(kBtnSave));
    EXPECT_TRUE(h.readOnly("RosterPayerID"));
    EXPECT_TRUE(l.readOnly("PatLName1"));
    EXPECT_FALSE(f.changed());  // "ERR" is not marked changed when read-only
    EXPECT_FALSE(f.Save(false));
    // No answer is queued: nothing counts as changed, so the form closes without a question.
    EXPECT_TRUE(f.Close());
  };
  EXPECT_TRUE(ShowRoster(5, true, false));
  EXPECT_EQ(lineNames(5), (std::vector<std::string>{"NAME1"}));
}

// No line command writes a roster viewed only, and whatever wrote it all
// the same is put back when it closes.
TEST_F(RosterEntry, AViewedRosterIsNeitherWrittenNorLeftChanged) {
  addRoster(5, "CLN", 2);
  script = [&](RosterEntryForm& f, fw::HeadlessFormView&, fw::HeadlessFormView& l) {
    RosterLines& lines = f.lines();
    // Every step up to DeleteLine is a way a user could alter a line: leaving a field, choosing a
    // diagnosis, taking over a patient, copying from above, deleting. Each must leave both the
    // view and the table as they were.
    lines.ControlEnter("PatLName1");
    lines.ControlExit("PatLName1");
    lines.ControlEnter("DiagCode");
    lines.ChooseDiagnosis("V048 FLU SHOT");
    lines.ControlExit("DiagCode");
    TPatientSelection patient;
    patient.Found = true;
    patient.LastName = "PATIENT";
    lines.FillFromPatient(0, patient);
    EXPECT_FALSE(lines.CopyFromAbove("PatLName2"));
    EXPECT_FALSE(lines.DeleteLine(0));
    EXPECT_EQ(l.value("DiagCode"), "");
    // Read while the form is still open, so a write that is undone only on closing would be caught
    // here.
    EXPECT_EQ(lineNames(5), (std::vector<std::string>{"NAME1", "NAME2"}));
    dbaccess::TCBTable stored;
    stored.DataBaseName = core::kMainDataBaseName;
    stored.SetFileAlias("BSROSTLN");
    stored.Open();
    // Record 1 is the roster's first line, the first row added to the table.
    stored.Go(1);
    EXPECT_EQ(TrimText(stored.FieldAsString("RL_DIAG")), "");
    stored.Close();
    // The commands above write nothing, so the row is changed directly through the form's own
    // table. This gives the restore on closing something to put back.
    dbaccess::TCBTable& rows = f.LinesTable();
    rows.Go(1);
    rows.ReplaceString("RL_LNAME", "CHANGED");
    rows.FlushRecord();
    EXPECT_TRUE(f.Close());
  };
  EXPECT_TRUE(ShowRoster(5, true, false));
  // NAME1 is back although CHANGED had been flushed to the table, and the shadow it was restored
  // from is gone.
  EXPECT_EQ(lineNames(5), (std::vector<std::string>{"NAME1", "NAME2"}));
  EXPECT_EQ(headers(), (std::vector<long>{5}));
}

}  // namespace
}  // namespace rosterbilling

namespace rosterbilling {
namespace {

TEST_F(RosterEntry, AnUnknownProviderForcesItsLookupUnlessTheFocusGoesToTheButtons) {
  script = [&](RosterEntryForm& f, fw::HeadlessFormView& h, fw::HeadlessFormView&) {
    std::vector<std::string> forced;
    // Records the forced lookups instead of opening the provider list.
    f.forcedLookup = [&](std::string_view c) { forced.emplace_back(c); };
    type(f, h, "RosterPayerID", "04412");
    type(f, h, "RosterProviderID", "P100201");
    // This is the individual's own sequence, 2; the group's sequence, 1, is kept in a separate
    // field.
    EXPECT_EQ(h.value("RosterProviderRecSeq"), "2");
    type(f, h, "RosterProviderID", "NOBODY");
    EXPECT_EQ(forced, (std::vector<std::string>{"RosterProviderID"}));
    EXPECT_EQ(h.value("RosterProviderRecSeq"), "");  // a failed resolution clears it
    // The focus is put back on the provider, so the user can correct it there.
    EXPECT_EQ(h.activeControl(), "RosterProviderID");
    f.ControlEnter("RosterProviderID");
    h.setValue("RosterProviderID", "NOONE");
    // The second argument says that the focus is going to the buttons. The provider is just as
    // unknown, but no lookup is forced, so a user can still reach Cancel; the count stays at one.
    f.ControlExit("RosterProviderID", true);
    EXPECT_EQ(forced.size(), 1u);
    // An unknown Medicare payer clears the line of business.
    type(f, h, "RosterPayerID", "55555");
    EXPECT_EQ(h.value("RosterPayerLOB"), "");
    ui.answerNext(platform::ModalResult::yes);
    f.Close();
  };
  EXPECT_EQ(EnterNewRosterForm(), 0);
  EXPECT_TRUE(headers().empty());
}

}  // namespace
}  // namespace rosterbilling

#include "claims/save/tests/edit_reference_tables.h"
#include "claims/save/tests/reference_tables_fixture.h"

namespace rosterbilling {
namespace {

// The counterpart of the payer case: here the only fatal error sits on the vaccine code, and the
// button to save with it is offered.
TEST_F(RosterEntry, AFatalErrorOnTheVaccineCodeAloneSavesWithFatalAsERF) {
  CreateTables({"Edit Rules"});
  claims::save::testing_support::BeginEditEnvironment(*c);
  core::Core& program = core::core();
  // The session, user and lock attempts are set once more after the edit environment has begun, so
  // the entry routines find the values SetUp gave them.
  program.CodeBaseSession = core::SharedTable(core::kSharedBSRoster)->EngineHandle();
  program.SessionUserID = "TESTER";
  program.settings.CheckRecordLockAttempts = 1;
  // The expression states what a good roster meets. The row below holds BAD, which makes it false,
  // and 'F' makes the resulting error fatal.
  claims::save::testing_support::AddRule(
      {"BSROSTER", "R_HCPCS", 'F', "R_HCPCS<>'BAD  '", "Invalid Vaccine Code", true});
  // Payer 04412 and provider P100201 with sequence 2 are the ones the fake reads know, so neither
  // of them adds a fatal error of its own that would hide the button.
  testing::AddTypedRow("BSROSTER", {{"R_ROSTER", "5"}, {"R_SEQNO", "0009"}, {"R_STATUS", "ERF"},
                                    {"R_LOCATION", "RL"}, {"R_PAYERID", "04412"}, {"R_PAYERLOB", "MCB"},
                                    {"R_PROVID", "P100201"}, {"R_PROVSEQ", "2"}, {"R_TYPE", "I"},
                                    {"R_HCPCS", "BAD"}});
  testing::AddTypedRow("BSROSTLN", {{"RL_ROSTER", "5"}, {"RL_LINE", "1"}, {"RL_LNAME", "DOE"}});
  script = [&](RosterEntryForm& f, fw::HeadlessFormView& h, fw::HeadlessFormView&) {
    EXPECT_FALSE(f.Save(false));
    EXPECT_EQ(h.value(kErrorLabel), "Invalid Vaccine Code");
    EXPECT_TRUE(edits::EditValidationListHasFatalFor(f.ErrorList(), "R_HCPCS"));
    EXPECT_TRUE(h.visible(kBtnSaveWithErrors));
    EXPECT_EQ(h.value(kBtnSaveWithErrors), "Sav&e With Fatal");
    EXPECT_TRUE(f.Save(true));
  };
  EXPECT_TRUE(ShowRoster(5, false, false));
  EXPECT_EQ(headerField(5, "R_STATUS"), "ERF");
  claims::save::testing_support::EndEditEnvironment(false);
}

}  // namespace
}  // namespace rosterbilling

#include "core/recordsets/record_set_helpers.h"
#include "edits/validation_list.h"
#include "dbaccess/datasets/cb_dataset.h"
#include "edits/edit_runs.h"
#include "reference/parties/payers/payer_list.h"
#include "roster/lines/roster_line_fields.h"
#include "roster/lines/roster_screen_positions.h"

namespace rosterbilling {
namespace {

namespace rs = core::recordsets;

// A restore that stopped halfway leaves a journal and the shadow. Opening the roster must finish
// that restore first; a new shadow taken earlier would preserve the half-restored rows as if they
// were the original.
TEST_F(RosterEntry, AnInterruptedRestoreIsFinishedBeforeTheNewShadow) {
  addRoster(5, "CLN", 2);
  const rs::RecordSetContext ctx = rs::ProgramContext();
  ASSERT_TRUE(core::PreserveRoster1500(5));
  // A third line stands for the edit; the shadow taken above holds two lines.
  testing::AddTypedRow("BSROSTLN", {{"RL_ROSTER", "5"}, {"RL_LINE", "3"}, {"RL_LNAME", "EDITED"}});
  // The restore stops after its journal is written, whatever step that is.
  for (long n = 1; n < 40 && !rs::RestorePending(ctx, "BSROSTER", 5); ++n) {
    // Lets the restore fail after n changes, one change later on each pass. While it fails before
    // the journal is complete, nothing is pending and the next pass goes on from the same shadow.
    rs::testing::FailAfter(n);
    const bool restored = core::RestorePreservedRoster1500(5, core::SharedTable(core::kSharedBSRoster)->DataHandle());
    // Switches the failure off again, so that it does not hit the steps that follow.
    rs::testing::FailAfter(-1);
    if (restored) {
      // A restore that went through has used up the shadow and removed the edit, so both are made
      // again for the next pass.
      ASSERT_TRUE(core::PreserveRoster1500(5));
      testing::AddTypedRow("BSROSTLN", {{"RL_ROSTER", "5"}, {"RL_LINE", "3"}, {"RL_LNAME", "EDITED"}});
    }
  }
  // Ensures that the loop ended on an interrupted restore and not on its limit of 40.
  ASSERT_TRUE(rs::RestorePending(ctx, "BSROSTER", 5));
  script = [&](RosterEntryForm& f, fw::HeadlessFormView&, fw::HeadlessFormView&) {
    EXPECT_EQ(f.lines().StoredLineCount(), 2);  // the restored roster, not the edit
    EXPECT_TRUE(f.Close());
  };
  EXPECT_TRUE(ShowRoster(5, false, false));
  EXPECT_TRUE(shown);
  EXPECT_FALSE(rs::RestorePending(ctx, "BSROSTER", 5));
  EXPECT_EQ(headers(), (std::vector<long>{5}));  // the new shadow cleaned up
  EXPECT_EQ(lineNames(5), (std::vector<std::string>{"NAME1", "NAME2"}));
}

// A save of a roster with lines killed at each of its row writes: the next
// open finds the roster as it was before the edit, or as saved, never a part
// of the edit or the save, and no copy of it left behind.
TEST_F(RosterEntry, ASaveKilledAtAnyRowWriteIsFoundWholeOrAsBefore) {
  // The child is a process of its own, so its count of changes comes back through a file and not
  // through a variable.
  const std::string steps = c->folders.DataDir + "STEPS.TXT";
  const std::vector<std::string> before = {"NAME1", "NAME2", "NAME3", "NAME4"};
  // The first line is renamed and the emptied second one dropped, so four lines become three.
  const std::vector<std::string> after = {"CHANGED", "NAME3", "NAME4"};
  long total = 0;
  // The pass with killAt 0 lets the save run to its end and learns the number of its writes. With
  // a total of 4, say, four more passes follow, killed at writes 1 to 4.
  for (long killAt = 0; killAt == 0 || killAt <= total; ++killAt) {
    SCOPED_TRACE(killAt);
    // Removes what the previous pass left, so each pass starts with the same four lines and a
    // header without totals.
    core::DeleteRoster1500(5, 0, true);
    addRoster(5, "CLN", 4);
    // The child's handles are its own: its locks go with it.
    core::FreeSharedTables();
    const pid_t child = fork();
    if (child == 0) {
      // The parent closed its shared tables before the fork, so the child opens them anew and the
      // session has to point at the new engine.
      core::OpenSharedTable(core::kSharedBSRoster);
      core::core().CodeBaseSession = core::SharedTable(core::kSharedBSRoster)->EngineHandle();
      script = [&](RosterEntryForm& f, fw::HeadlessFormView& h, fw::HeadlessFormView& l) {
        typeLine(f, l, "PatLName1", "CHANGED");
        typeLine(f, l, "PatLName2", "");  // an empty line goes and the next ones move up
        // Set only after the typing, because leaving a line field already writes rows; the kill is
        // to fall within the save.
        rs::testing::KillAfter(killAt);
        f.Save(true);
        (void)h;
      };
      ShowRoster(5, false, false);
      // The temporary stream closes at the end of this statement, which writes the count out. That
      // has to happen before _exit, which flushes nothing.
      std::ofstream(steps) << rs::testing::CountedChanges();
      // Ends the child without running the rest of the tests or the fixture's teardown in the
      // copied process.
      _exit(0);
    }
    int status = 0;
    // The child must be gone before the tables are opened again, as its locks are released with
    // it.
    waitpid(child, &status, 0);
    ASSERT_TRUE(core::OpenSharedTable(core::kSharedBSRoster));
    if (killAt == 0) {
      ASSERT_TRUE(WIFEXITED(status));
      std::ifstream(steps) >> total;
      ASSERT_GE(total, 4);  // the line removed, two moved up, the header
      EXPECT_EQ(lineNames(5), after);
      continue;
    }
    // A normal exit would mean that this save made fewer writes than the counting pass, so the
    // kill point was not reached.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save ended before write " << killAt;
    std::vector<std::string> shownLines;
    // Collects the lines the form shows on reopening. Entries with record number 0 have no stored
    // row and are left out.
    script = [&](RosterEntryForm& f, fw::HeadlessFormView&, fw::HeadlessFormView&) {
      for (int i = 0; i < f.lines().size(); ++i)
        if (f.lines().entry(i).recNo != 0) shownLines.push_back(TrimText(f.lines().entry(i)[lfLastName]));
      EXPECT_TRUE(f.Close());
    };
    ui.answerNext(platform::ModalResult::yes);
    ShowRoster(5, false, false);
    EXPECT_EQ(headers(), (std::vector<long>{5}));  // no copy left
    const std::vector<std::string> now = lineNames(5);
    // The header has to agree with the lines: with the saved lines it holds a count of 3, with the
    // old ones it is still empty. A mixture of the two fails.
    if (now == after) {
      EXPECT_EQ(headerField(5, "R_TOTCNT"), "3");
    } else {
      EXPECT_EQ(now, before);
      EXPECT_EQ(headerField(5, "R_TOTCNT"), "");
    }
    // The form showed the same lines that are stored after it closed, so the recovery was finished
    // before the roster was loaded.
    EXPECT_EQ(shownLines, now);
    EXPECT_FALSE(RosterEditInterrupted(5));
  }
}

// At the program's start a roster whose edit died is put back, before a list
// or a run reads it; one whose lock another session holds is left to it.
TEST_F(RosterEntry, TheStartPutsBackARosterWhoseEditDied) {
  addRoster(5, "CLN", 2);
  core::FreeSharedTables();
  const pid_t child = fork();
  if (child == 0) {
    core::OpenSharedTable(core::kSharedBSRoster);
    core::core().CodeBaseSession = core::SharedTable(core::kSharedBSRoster)->EngineHandle();
    script = [&](RosterEntryForm& f, fw::HeadlessFormView&, fw::HeadlessFormView& l) {
      typeLine(f, l, "PatLName1", "EDITED");
      // Kills the process after a line was written and before the form closes, so neither the
      // restore nor the removal of the shadow takes place.
      raise(SIGKILL);
    };
    ShowRoster(5, false, false);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Had the child reached _exit instead, there would be no interrupted edit to recover.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(core::OpenSharedTable(core::kSharedBSRoster));
  // The typed name is already in the table, though nobody saved it; this is what a list or a run
  // would read without the recovery.
  ASSERT_EQ(lineNames(5), (std::vector<std::string>{"EDITED", "NAME2"}));
  ASSERT_TRUE(RosterEditInterrupted(5));
  {
    dbaccess::TCBTable other;
    // A held lock may mean that someone is still editing, so the recovery has to pass over the
    // roster and leave its mark, for a later start to finish.
    lockElsewhere(other, 5);
    RecoverInterruptedRosterEdits();
    EXPECT_EQ(lineNames(5), (std::vector<std::string>{"EDITED", "NAME2"}));
    EXPECT_TRUE(RosterEditInterrupted(5));
    other.Unlock();
  }
  // With the lock gone the same call restores the lines, removes the shadow and clears the mark.
  RecoverInterruptedRosterEdits();
  EXPECT_EQ(lineNames(5), (std::vector<std::string>{"NAME1", "NAME2"}));
  EXPECT_EQ(headers(), (std::vector<long>{5}));
  EXPECT_FALSE(RosterEditInterrupted(5));
}

// The number edits say what their fields are: the record sequences N 8,0,
// the charges with cents.
TEST(RosterEntryControls, NumberEditsHaveTheDecimalsOfTheirFields) {
  const struct {
    const char* control;
    int decimals;
  } cases[] = {{"RosterProviderRecSeq", 0}, {"RosterProviderGroupRecSeq", 0}, {"VaccineChg", 2}, {"AdminChg", 2}};
  for (const auto& c : cases) {
    const fw::ControlSpec* s = RosterEntryControls().find(c.control);
    // Stops on a control name the form does not have, before the null pointer would be read.
    ASSERT_NE(s, nullptr) << c.control;
    EXPECT_EQ(s->decimals, c.decimals) << c.control;
  }
}

TEST(RosterScreenPositions, AreasThenLinesThenColumns) {
  auto header = [](const char* c) { return RosterScreenPosition(RosterEntryControls().find(c)); };
  // The row only selects which grid control is looked up; the index says which line of the roster
  // is meant.
  auto line = [](int field, int row, int index) {
    return RosterScreenPosition(RosterLineGridControls().find(GridControl(field, row)), index);
  };
  const fw::ControlSpec* insured = RosterLineGridControls().find(LineFieldOf(lfInsLastName).control);
  // The position is one number made of area, line and column. The header's first page starts at
  // 1,000,000, the grid at 2,100,000 and the insured page at 3,000,000, and each line adds 1,000.
  // Line index 12 in the grid thus gives 2,100,000 + 12,000 + the field.
  EXPECT_EQ(header("RosterPayerID"), 1'000'000 + RosterEntryControls().find("RosterPayerID")->tabOrder);
  EXPECT_EQ(line(lfLastName, 1, 0), 2'100'000 + lfLastName);
  // Any row of a column stands for it; the line comes from the entry.
  EXPECT_EQ(line(lfLastName, 4, 12), 2'112'000 + lfLastName);
  EXPECT_EQ(RosterScreenPosition(insured, 3), 3'003'000 + insured->tabOrder);
  // Each position must be greater than the one before it: the general page, the grid line by line,
  // the insured page, the extended page. A control that is not known sorts after all of them.
  const std::int64_t ordered[] = {header("RosterPayerID"),    header("ReferUPIN"),
                                  line(lfPcn, 1, 0),          line(lfRelationship, 1, 0),
                                  line(lfPcn, 2, 1),          RosterScreenPosition(insured, 0),
                                  RosterScreenPosition(insured, 1), header("RosterFacilityID"),
                                  header("RosterProcDesc"),   RosterScreenPosition(nullptr)};
  for (std::size_t i = 1; i < std::size(ordered); ++i) EXPECT_LT(ordered[i - 1], ordered[i]) << i;
  EXPECT_EQ(RosterScreenPosition(nullptr), 99'000'000);
}

TEST(RosterHeaderKeys, UpAndDownFollowTheScreen) {
  // An empty result means that there is no edit in that direction. The names show that the keys
  // follow the layout on the screen and not the tab order.
  const struct {
    const char* from;
    bool down;
    const char* to;
  } cases[] = {
      {"RosterPayerID", true, "BillType"},   {"ServiceDate", true, "AdminChg"},
      {"PosCode", true, "ReferUPIN"},       // no edit below: the row's last before it
      {"BillType", false, "RosterPayerID"}, {"RosterPayerID", false, ""},
      {"ReferUPIN", true, ""},               // the grid is below
      {"RosterFacilityID", false, ""},       {"RosterFacilityID", true, "RosterFacilityAddress2"},
      {"RosterFacilityNPI", true, "ReferNameSuffix"},  // into the next group
      {"ReferNPI", true, "RosterProcDesc"},  {"RosterProcDesc", true, ""},
      {"RosterProcDesc", false, "ReferIDType"},
  };
  for (const auto& c : cases) EXPECT_EQ(RosterHeaderNeighbour(c.from, c.down), c.to) << c.from << " " << c.down;
  // The way up from the grid is fixed to one control, the lowest at the left of the header.
  EXPECT_EQ(RosterControlAboveGrid(), "BillType");
  EXPECT_EQ(std::string(RosterPageOf("ReferNPI")), kExtendedPage);
  EXPECT_EQ(std::string(RosterPageOf("AdminChg")), kGeneralPage);
}

TEST_F(RosterEntry, TabStepsThroughTheErrorsInScreenOrder) {
  // Eight lines, so that the error placed on line index 6 belongs to a stored line.
  addRoster(5, "CLN", 8);
  script = [&](RosterEntryForm& f, fw::HeadlessFormView& h, fw::HeadlessFormView& l) {
    f.reads.retrievePayer = [](const std::string&, const std::string&, TPayerSelection& p) {
      p.Found = false;
      return true;
    };
    // Stepping works only while errors are shown; before a refused save there is nowhere to go.
    EXPECT_EQ(f.TabToError("RosterPayerID", true), "");  // no blinking yet
    // The refused save puts the unknown payer on the list, the first of the four errors stepped
    // through below.
    EXPECT_FALSE(f.Save(false));
    // What the line passes record for a line off the grid, the insured page
    // of line 3, and a rule on the extended page.
    edits::TEditValidationList& list = f.ErrorList();
    const std::string insured(LineFieldOf(lfInsLastName).control);
    // Adds an error as the edits would, with the position worked out from the control and the line
    // index. A name is looked for in the header first and then in the lines.
    auto add = [&](const std::string& control, int index, const char* field, const char* message) {
      const fw::ControlSpec* s = RosterEntryControls().find(control);
      if (!s) s = RosterLineGridControls().find(control);
      edits::SetEditValidationEntry(list, f.ControlRefOf(control), RosterScreenPosition(s, index), field,
                                    edits::kEditResultErrors, true, false, message, "", index, 0, 0);
    };
    add(GridControl(lfLastName, 1), 6, "RL_LNAME(1)", "Last name");
    // Added before the insured error although it comes after it on the screen, so the steps below
    // show that the position decides and not the order of adding.
    add(RosterEntryControls().find("RosterFacilityNPI")->name, 0, "R_FACNPI", "Facility NPI");
    add(insured, 2, "RL_INSLNAM", "Insured last name");
    const int top = std::min(6, f.settings().maxLines - kGridRows);
    const struct {
      const char* from;
      bool forward;
      std::string to, label, page;
    } steps[] = {
        {"RosterPayerID", true, GridControl(lfLastName, 6 - top + 1), "Last name", kGeneralPage},
        {"", true, insured, "Insured last name", kGeneralPage},
        {"", true, "RosterFacilityNPI", "Facility NPI", kExtendedPage},
        {"", true, "RosterPayerID", "Valid Medicare Payer Is Required", kGeneralPage},  // wrapped
        {"", false, "RosterFacilityNPI", "Facility NPI", kExtendedPage},
        {"", false, insured, "Insured last name", kGeneralPage},
    };
    std::string at;
    for (const auto& s : steps) {
      // An empty start means going on from the control the previous step reached.
      const std::string from = *s.from ? s.from : at;
      at = f.TabToError(from, s.forward);
      EXPECT_EQ(at, s.to) << from;
      EXPECT_EQ(h.value(kErrorLabel), s.label) << from;
      EXPECT_EQ(h.currentPage(kMainPages), s.page) << from;
    }
    // The last step went back to the insured page, so its tab is in front and the line with index
    // 2, the third, is the current one.
    EXPECT_EQ(l.currentPage(kLinePages), kInsuredPage);
    EXPECT_EQ(f.lines().current(), 2);
    EXPECT_EQ(f.TabToError(GridControl(lfLastName, 1), true), insured);
    EXPECT_EQ(f.lines().top(), top);
    f.StopErrorBlinking();  // Esc
    EXPECT_EQ(f.TabToError("RosterPayerID", true), "");
    EXPECT_TRUE(f.Close());
  };
  EXPECT_TRUE(ShowRoster(5, false, false));
}

TEST_F(RosterEntry, ThePayerLookupListsOnlyMedicarePayersUnlessOthersAreAllowed) {
  CreateTables({"Payers"});
  // Two payers are MCB and two are not, so a list filtered to Medicare and an unfiltered one
  // differ in length.
  for (const auto& [id, lob] : {std::pair{"04412", "MCB"}, {"04413", "COM"}, {"04414", "MCB"}, {"04415", "BCB"}})
    testing::AddTypedRow("PAYER", {{"PAYID", id}, {"PAYLOB", lob}, {"PAYUSAGE", "B"}});
  // Runs the real payer list with the form's options, so the test covers what the user would see
  // and not just the option values.
  auto listed = [](const reference::parties::TPayerSelectionOptions& o) {
    reference::parties::payers::PayerList list;
    list.SetOptions(o);
    list.Start();
    std::vector<std::string> out;
    dbaccess::TCBDataSet& d = list.DataSet();
    for (d.First(); !d.Eof(); d.Next())
      if (d.IsValidRecord()) out.push_back(TrimText(d.FieldAsString("PAYID")) + "/" + TrimText(d.FieldAsString("PAYLOB")));
    list.Close();
    return out;
  };
  addRoster(5, "CLN", 1);
  script = [&](RosterEntryForm& f, fw::HeadlessFormView&, fw::HeadlessFormView&) {
    const reference::parties::TPayerSelectionOptions o = f.PayerLookupOptions();
    // The list opens on the payer the roster already has.
    EXPECT_EQ(o.StartPayerID, "04412");
    EXPECT_EQ(o.StartLOB, "MCB");
    EXPECT_TRUE(o.Professional);
    // The setting decides which of the two lists is right: the two MCB payers, or all four.
    if (!f.settings().allowNonMedicare)
      EXPECT_EQ(listed(o), (std::vector<std::string>{"04412/MCB", "04414/MCB"}));
    else
      EXPECT_EQ(listed(o).size(), 4u);
    EXPECT_TRUE(f.Close());
  };
  EXPECT_TRUE(ShowRoster(5, false, false));
}

// The provider list opens on the resolved provider; at the typed ID only
// when none is resolved.
TEST_F(RosterEntry, TheProviderLookupStartsAtTheTypedIdOnlyWithoutAResolvedProvider) {
  script = [&](RosterEntryForm& f, fw::HeadlessFormView& h, fw::HeadlessFormView&) {
    // An empty lookup keeps the unknown provider typed below from opening a list.
    f.forcedLookup = [](std::string_view) {};
    type(f, h, "RosterPayerID", "04412");
    type(f, h, "RosterProviderID", "P100201");
    ASSERT_EQ(h.value("RosterProviderRecSeq"), "2");
    h.setValue("RosterProviderID", "P1002");  // typed over, not left yet
    reference::parties::TProvider1500SelectionOptions o = f.ProviderLookupOptions();
    // The field reads P1002 by now, but the provider resolved before still counts until the field
    // is left, so the list opens on sequence 2.
    EXPECT_EQ(o.StartRecSeq, 2);
    EXPECT_EQ(o.StartText, "");
    EXPECT_EQ(o.LOB, "MCB");
    // Offers individuals, and providers of type S unless their billing role is N; group rows, type
    // G, are left out.
    EXPECT_EQ(o.FilterExpression, "((P_TYPE='S').AND.(P_ROLEBILL<>'N')).OR.(P_TYPE='I')");
    type(f, h, "RosterProviderID", "NOBODY");
    // Leaving the field with an unknown ID has cleared the sequence, so the options are fetched
    // again and now start from the typed text.
    o = f.ProviderLookupOptions();
    EXPECT_EQ(o.StartRecSeq, 0);
    EXPECT_EQ(o.StartText, "NOBODY");
    ui.answerNext(platform::ModalResult::yes);
    f.Close();
  };
  EXPECT_EQ(EnterNewRosterForm(), 0);
}

}  // namespace
}  // namespace rosterbilling
