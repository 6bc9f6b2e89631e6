/*
 * Runs the plan of care form without a window and checks what is left in the tables, the messages
 * and the locks. After one test of the control table alone, the tests add rows, set a script and
 * open the form through PocEntryPoints; the fixture's maker wires the form to the fixture's header
 * table, and its whileShown hook runs the script in place of a user. Answers to questions have to
 * be queued before the click that raises them. The backup copy of document n is looked up under
 * -n. The last tests kill or pause an edit part way and check how its plan is found afterwards.
 */
#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <functional>
#include <memory>
#include <optional>

#include "attachments/plan_of_care/form/headless_poc_form.h"
#include "attachments/plan_of_care/form/poc_entry_points.h"
#include "attachments/plan_of_care/tests/poc_fixture.h"
#include "claims/framework/control_table_check.h"
#include "claims/framework/tests/sample_forms.h"
#include "core/forms/control_tag.h"
#include "core/recordsets/edit_sessions.h"
#include "core/recordsets/testing/killed_edit.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/testing/child_starter.h"

namespace attachments::plan_of_care::form {
namespace {

namespace fw = claims::framework;
using platform::ModalResult;

TEST(PlanOfCareControls, TablePassesTheCheckWithItsTags) {
  // The checks return the problems they find, so an empty result passes without any expectation
  // being evaluated; a problem is reported with its control and the run goes on to the next one.
  for (const auto& p : fw::CheckControlTable(PlanOfCareControls(), PlanOfCarePrefixes(), "BCPOC",
                                             fw::testing::InstalledStructures()))
    ADD_FAILURE() << p.control << ": " << p.text;
  for (const auto& p : fw::CheckTypedWidths(PlanOfCareControls(), PlanOfCarePrefixes(), "BCPOC",
                                            fw::testing::InstalledStructures()))
    ADD_FAILURE() << p.control << ": " << p.text;
  const fw::ControlTable& t = PlanOfCareControls();
  // A missing control gives -1, which no case expects, so a renamed control shows up as a failed
  // comparison rather than a null dereference.
  auto tag = [&](const char* name, core::forms::TControlTagSelector s) {
    const fw::ControlSpec* c = t.find(name);
    if (!c) return -1;
    const int v = core::forms::GetControlTagValue(c->tag, s);
    // Group and lookup kind are numbers and come back as they are; the other parts are flags and
    // are reduced to 0 or 1, so the table below can state either sort as an int.
    return s == core::forms::tsGroup || s == core::forms::tsLookupKind ? v : int(v != 0);
  };
  struct Case {
    const char* control;
    core::forms::TControlTagSelector part;
    int value;
  } cases[] = {{"PCN", core::forms::tsLookupKind, 1},          {"PatMI", core::forms::tsLookupKind, 2},
               {"ProviderNo", core::forms::tsLookupKind, 9},   {"OthDiag4", core::forms::tsLookupKind, 15},
               {"SurgProc", core::forms::tsLookupKind, 16},    {"PhysUPIN", core::forms::tsLookupKind, 17},
               {"PhysFName", core::forms::tsLookupKind, 18},   {"TreatCode225", core::forms::tsLookupKind, 21},
               {"Discipline2", core::forms::tsGroup, 201},     {"ExpNarr3", core::forms::tsGroup, 302},
               {"PatDOB", core::forms::tsNoCenturyExpansion, 1}, {"SignedPOC", core::forms::tsFutureDateAllowed, 1},
               {"SOC", core::forms::tsFutureDateAllowed, 0},   {"FreqDur112", core::forms::tsFirstRowOfGroup, 1},
               {"FreqDur212", core::forms::tsFirstRowOfGroup, 0}};
  for (const Case& c : cases) EXPECT_EQ(tag(c.control, c.part), c.value) << c.control;
  // Each frequency row: 40 controls, consecutive in tab order.
  for (int r = 1; r <= 2; ++r) {
    // The controls have to come back in tab order without a gap: with 40 of them, the last one's
    // tab order is the first one's plus 39. The size is asserted first because row[0] is read in
    // the loop.
    const auto row = t.row(kFreqRows, r);
    ASSERT_EQ(row.size(), 40u);
    for (std::size_t i = 1; i < row.size(); ++i) EXPECT_EQ(row[i]->tabOrder, row[0]->tabOrder + int(i));
  }
  // Joins the two rows: the last treatment code of row 1 is directly followed by the first field
  // of row 2, so the plain tab order passes from one line to the next with no other control
  // between.
  EXPECT_EQ(t.find("TreatCode125")->tabOrder + 1, t.find("Discipline2")->tabOrder);
  EXPECT_EQ(t.find("PatZip")->mask, "99999-9999;0;_");
  EXPECT_EQ(t.find("ProvRec1")->tabOrder, -1);
}

// Fixture for whole openings. The form under test and the assertions work on the same header
// table, a second CodeBase session stands for another user, and the failure switches below are
// read at the moment a service is called, so a test can set them after SetUp.
class PocForm : public testing::PocFixture {
 public:
  void SetUp() override {
    PocFixture::SetUp();
    // With one attempt a lock held by the other session is reported at once; with repeated
    // attempts the lock tests would wait for a lock that is not released during the call. The same
    // limit is set on both CodeBase sessions below.
    core.settings.CheckRecordLockAttempts = 1;
    // The form opens its own line tables; the fixture keeps only the header.
    db->freqDur->Close();
    db->narrative->Close();
    code4lockAttempts(db->code(), 1);
    // A separate CodeBase session with its own handles, so that its locks compete with the form's
    // instead of counting as the form's own.
    other = code4initP();
    code4lockAttempts(other, 1);
    fw::ClaimCycleEnvironment env;
    env.core = [this]() -> core::Core& { return core; };
    env.interaction = [this]() -> platform::UserInteraction& { return ui; };
    env.recordSets = [this] { return core::recordsets::RecordSetContext{db->code(), data, "TESTER", &core}; };
    env.sharedHeader = [this] { return fw::ClaimHeaderHandle{db->header->EngineHandle(), db->header->DataHandle()}; };
    env.listHeader = [] { return fw::ClaimHeaderHandle{}; };
    // The entry points call this maker for a form, so hooks set on an earlier form do not carry
    // over. The lambdas capture the fixture, which therefore has to outlive points.
    points = std::make_unique<PocEntryPoints>(env, [this] {
      auto f = std::make_unique<HeadlessPocForm>(core, ui);
      f->headerTable = [this](const fw::ClaimSession&) { return db->header.get(); };
      f->openEditEngine = [this] { return !failEditEngine; };
      // Starts from the fixture's working services and replaces the steps that failStep or
      // failNumber can break; with both at zero and false, the replaced steps do the real work.
      f->documentServices = [this] {
        PocDocumentServices s = services();
        s.reportDatabaseError = [this](std::string_view m) { ui.message(m, platform::MessageKind::error); };
        // -1 is the failure value. On success the counter moves on after the number is handed out,
        // so a test that needs the coming number reads nextNumber before it opens the form.
        s.nextNumber = [this] { return failNumber ? -1 : nextNumber++; };
        s.endHeaderAppend = [this](dbaccess::TCBTable& t) {
          // The append already begun has to be dropped before false is returned, otherwise the
          // half-filled row would stay pending in the table the whole fixture shares.
          if (failStep == 1) {
            t.AbandonEdits();
            return false;
          }
          return t.AppendEndLocked();
        };
        s.appendLineRow = [this](dbaccess::TCBTable& t, const fw::ChildRowKeys& keys) -> std::int32_t {
          // Here 0 means that no row was appended. The alias decides which switch counts: 3 stops
          // the frequency table's append, 5 the one of the other line table.
          if (failStep == (t.FileAlias() == "Bcpocfrq" ? 3 : 5)) return 0;
          return fw::AppendClaimChildRow(t, keys);
        };
        // Counts the lock calls and fails the one that failStep names, without touching the file.
        // With failStep 12 the first call makes locks 1, and 11 does not match; the second makes
        // it 2, 12 matches and e4lock comes back.
        s.lockRow = [this](DATA4 d, long rec) {
          ++locks;
          return failStep == 10 + locks ? e4lock : d4lock(d, rec);
        };
        return s;
      };
      // shown tells a form that reached the user from one that ended earlier: it stays 0 when
      // preparation fails or when a quick save closes the form at activation.
      f->whileShown = [this](PlanOfCareForm& form) {
        ++shown;
        if (script) script(static_cast<HeadlessPocForm&>(form));
      };
      form = f.get();
      // Runs after the standard wiring, so a test can replace a hook or a port before the form is
      // initialised.
      if (onMade) onMade(*f);
      // Taken before the return, because f is empty once std::move has passed the form's ownership
      // on.
      PlanOfCareForm* logic = f.get();
      return MadePocForm{std::move(f), logic};
    });
  }
  void TearDown() override {
    // The entry points go first, since their environment refers to the header table and core that
    // the base class takes down last.
    points.reset();
    code4initUndo(other);
    PocFixture::TearDown();
  }

  void addDocument(long n, const char* status = "ERR", std::initializer_list<int> freqLines = {1, 2}) {
    const std::string num = std::to_string(n);
    db->AddRow("BCPOC", {{"T_POCNUM", num}, {"T_STATUS", status}, {"T_PCN", "PCN" + num}, {"T_PTLNAME", "DOE"}, {"T_HAS486", "T"}});
    for (int line : freqLines)
      db->AddRow("BCPOCFRQ", {{"TF_POCNUM", num}, {"TF_LINE", std::to_string(line)},
                              {"TF_DISCIPL", "D" + std::to_string(line)}});
    db->AddRow("BCPOCNAR", {{"TN_POCNUM", num}, {"TN_LINE", "1"}, {"TN_NARFRM", "485"}, {"TN_NARR", "text"}});
  }
  // The rows of the three tables in a fixed order, so two calls can be compared as a whole to show
  // that nothing changed. An empty result means that no header or line is left under the number;
  // pass -n for the backup copy.
  std::vector<std::string> document(long n) {
    auto rows = db->Rows("BCPOC", "POC_ALL", n);
    for (const char* alias : {"BCPOCFRQ", "BCPOCNAR"}) {
      // The sixth letter of the alias tells the tables apart: F in BCPOCFRQ, N in BCPOCNAR.
      const auto lines = db->Rows(alias, alias[5] == 'F' ? "TF_POCNUM" : "TN_POCNUM", n);
      rows.insert(rows.end(), lines.begin(), lines.end());
    }
    return rows;
  }
  // Finds out whether somebody else holds the header row by trying to lock it from the second
  // session. A row that does not exist also gives false, so after a purge this says nothing about
  // a lock.
  bool lockedElsewhere(long n) {
    const DATA4 d = d4open(other, (data + "BCPOC").c_str());
    d4tagSelect(d, d4tag(d, "T_POCNUM"));
    const bool found = d4seek(d, std::to_string(n).c_str()) == 0;
    const bool held = found && d4lock(d, d4recNo(d)) != 0;
    // Closing the table also gives back the lock this probe may have obtained. The error code is
    // cleared next, because a CodeBase session with a pending error refuses further calls and the
    // next probe would fail for that reason.
    d4close(d);
    code4errorCode(other, 0);
    return held;
  }
  // Compares the start of a message only, so a test can leave out a tail that varies, such as a
  // return code after "rc = ".
  bool said(const std::string& start) const {
    for (const auto& t : ui.texts())
      if (t.rfind(start, 0) == 0) return true;
    return false;
  }
  bool show(long n, bool readOnly = false, bool purge = false) {
    return points->ShowPlanOfCare(n, readOnly, purge, false, nullptr);
  }
  // Opens document 5 and runs body while it is shown.
  void whileOpen(const std::function<void(HeadlessPocForm&)>& body, long n = 5) {
    // The script stays set after the call, so a later opening in the same test runs it again
    // unless it is replaced. The result of show is dropped; tests that need it call show
    // themselves.
    script = body;
    show(n);
  }

  platform::RecordingInteraction ui;
  CODE4 other = 0;
  std::unique_ptr<PocEntryPoints> points;
  HeadlessPocForm* form = nullptr;
  std::function<void(HeadlessPocForm&)> script;
  std::function<void(HeadlessPocForm&)> onMade;
  bool failEditEngine = false, failNumber = false;
  // failStep 0 breaks nothing; 1, 3 and 5 break the header, frequency and narrative appends, and
  // 10 plus k breaks the k-th lock call. Since locks keeps counting across openings, it has to go
  // back to 0 before another lock failure is set up.
  int failStep = 0, locks = 0, shown = 0;
};

// Takes an existing document through the ways an opening can end. result is what ShowPlanOfCare
// returns: true for a save and for a close without an edit under way, false for a cancel. changed
// and exists describe the rows afterwards.
TEST_F(PocForm, EditCycleEndsCommitTheDocumentAsTheyShould) {
  struct Case {
    const char* name;
    bool readOnly, purge;
    std::function<void(HeadlessPocForm&)> user;
    bool result;
    bool changed, exists;
  };
  const std::vector<Case> cases = {
      {"saved", false, false, [](HeadlessPocForm& f) {
         f.type("PatLName", "SMITH");
         f.click("BtnSave");
       }, true, true, true},
      {"cancelled", false, false, [this](HeadlessPocForm& f) {
         f.type("PatLName", "SMITH");
         // A frequency line is edited as well as the header, so the cancel has to restore a line
         // table too.
         f.type("Discipline2", "XX");
         ui.answerNext(ModalResult::yes);
         f.click("BtnClose");
       }, false, false, true},
      {"cancelled with purge", false, true, [this](HeadlessPocForm& f) {
         // With purge, a cancel removes the document itself instead of restoring it, which is why
         // exists is false here.
         f.type("PatLName", "SMITH");
         ui.answerNext(ModalResult::yes);
         f.click("BtnClose");
       }, false, false, false},
      {"closed unchanged", false, false, [](HeadlessPocForm& f) {
         // Leaving edit mode first means the close has nothing to ask, so no answer is queued.
         f.headlessPanel().EndEdit();
         f.click("BtnClose");
       }, true, false, true},
      {"read-only", true, false, [](HeadlessPocForm& f) {
         EXPECT_EQ(f.view().value("lblErrorMessage"), kReadOnlyText);
         EXPECT_FALSE(f.view().visible("BtnSave"));
         // The attempt to type has to leave no trace: the rows are compared with those read before
         // the opening.
         f.type("PatLName", "SMITH");
         f.click("BtnClose");
       }, true, false, true},
  };
  long n = 20;
  for (const Case& c : cases) {
    // A number of its own for each case, 21 to 25, so rows or locks left by one case cannot affect
    // the next.
    ++n;
    addDocument(n);
    const auto before = document(n);
    script = [&](HeadlessPocForm& f) {
      // Runs inside the opening: the header has to be locked and one backup header has to exist
      // under the negated number, -21 for document 21. Both are expected for the read-only case as
      // well.
      EXPECT_FALSE(lockedElsewhere(n) == false) << c.name << ": the header is not locked while open";
      EXPECT_EQ(db->Rows("BCPOC", "POC_ALL", -n).size(), c.readOnly ? 1u : 1u) << c.name << ": no backup copy";
      c.user(f);
    };
    EXPECT_EQ(show(n, c.readOnly, c.purge), c.result) << c.name;
    const auto after = document(n);
    if (!c.exists) {
      EXPECT_TRUE(after.empty()) << c.name;
    } else if (c.changed) {
      EXPECT_EQ(headerField(n, "T_PTLNAME"), "SMITH") << c.name;
    } else {
      EXPECT_EQ(after, before) << c.name;
    }
    // However the opening ended, the backup copy has to be gone and the lock released, or the
    // document could not be opened again.
    EXPECT_TRUE(document(-n).empty()) << c.name << ": the backup copy is left";
    EXPECT_FALSE(lockedElsewhere(n)) << c.name << ": the header stays locked";
  }
}

TEST_F(PocForm, HeaderLockedElsewhereGivesTheLockMessageAndTouchesNothing) {
  addDocument(5);
  const auto before = document(5);
  const DATA4 d = d4open(other, (data + "BCPOC").c_str());
  // The lock belongs to the second session's handle and lasts until d4close, so it covers the
  // whole of show. Record 1 has to be document 5's header for the test to mean anything.
  ASSERT_EQ(d4lock(d, 1), 0);
  EXPECT_FALSE(show(5));
  d4close(d);
  EXPECT_TRUE(said("Unable to lock the requested POC record. This POC may be locked by another user. "));
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(document(5), before);
  EXPECT_TRUE(document(-5).empty());
}

// Mixes the kinds of change a cancel has to undo: a header field, a deletion with its renumbering,
// changed lines and an appended row. Comparing the three tables as a whole also catches a row left
// over or a line number not put back.
TEST_F(PocForm, CancelledUpdateRestoresHeaderAndLinesExactly) {
  addDocument(5, "ERR", {1, 2, 3});
  const auto before = document(5);
  whileOpen([this](HeadlessPocForm& f) {
    f.type("PatLName", "CHANGED");
    f.DeleteFrequencyLine(0);  // deleted and renumbered on disk
    f.view().showPage(kPage486_1);
    f.type("Discipline2", "NEW");  // an edit of line 2
    f.ShowFrequencyLines(2);
    f.type("Discipline1", "AD");  // an entry that had a row
    f.ShowNarrativeLines(1);
    f.type("ExpForm1", "486");  // a narrative without a row: appended
    ui.answerNext(ModalResult::yes);
    f.click("BtnClose");
  });
  EXPECT_EQ(document(5), before);
  EXPECT_TRUE(document(-5).empty());
}

// Breaks the preparation of a new document at one step after another. Whatever had been appended
// by then has to be gone, the form must not have been shown, and the entry point gives 0.
TEST_F(PocForm, NewDocumentCancelledOrNotPreparedLeavesNoRow) {
  struct Case {
    const char* name;
    std::function<void(PocForm&)> arrange;
    const char* message;  // "" for a cancel
  };
  const std::vector<Case> cases = {
      {"cancelled", [](PocForm& t) { t.script = [&t](HeadlessPocForm& f) {
                       t.ui.answerNext(ModalResult::yes);
                       f.click("BtnClose");
                     }; }, ""},
      {"no number", [](PocForm& t) { t.failNumber = true; }, "Unable to generate a unique POC Number."},
      {"header append", [](PocForm& t) { t.failStep = 1; }, "POC append failed (append) ... Error = ["},
      {"header lock", [](PocForm& t) { t.failStep = 11; }, "POC lock failed (append) ... rc = "},
      {"frequency append", [](PocForm& t) { t.failStep = 3; }, "Unable to append POC Freq/Dur lines table record."},
      {"frequency lock", [](PocForm& t) { t.failStep = 12; }, "POC Freq/Dur lines lock failed (append) ... rc = "},
      {"narrative append", [](PocForm& t) { t.failStep = 5; }, "Unable to append POC Narrative lines table record."},
      {"narrative lock", [](PocForm& t) { t.failStep = 13; }, "POC Narrative lines lock failed (append) ... rc = "},
      {"edit engine", [](PocForm& t) { t.failEditEngine = true; }, "Unable to open the edit engine."},
  };
  for (const Case& c : cases) {
    // The switches and counters are shared by the cases. Without this reset a lock count left by
    // one case would make the next one fail at a different step, or not at all.
    failNumber = failEditEngine = false;
    failStep = locks = shown = 0;
    script = nullptr;
    ui.clear();
    c.arrange(*this);
    // Read before the call, because handing out the number moves the counter on.
    const long n = nextNumber;
    EXPECT_EQ(points->EnterPlanOfCare(""), 0) << c.name;
    EXPECT_TRUE(document(n).empty()) << c.name;
    // A non-empty message marks a failed preparation, which ends before the form is shown; the
    // cancelled case has to be shown once.
    EXPECT_EQ(shown, *c.message ? 0 : 1) << c.name;
    if (*c.message) {
      EXPECT_TRUE(said(c.message)) << c.name;
    }
    // Where an append or a lock failed, a second message names the document by its number. The
    // cases without a number and without an edit engine are left out of this check.
    if (*c.message && !failNumber && !failEditEngine) {
      EXPECT_TRUE(said("The new plan of care (" + std::to_string(n) + ")")) << c.name;
    }
  }
}

TEST_F(PocForm, NewDocumentNeitherSavedNorCancelledIsPurgedAndReported) {
  // The user keeps the edit at each close question; the window goes anyway.
  script = [](HeadlessPocForm& f) { f.click("BtnClose"); };
  const long n = nextNumber;
  EXPECT_EQ(points->EnterPlanOfCare(""), 0);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(document(n).empty());
  // Neither saved nor cancelled is treated like a failed preparation: the same message, the rows
  // removed, 0 returned and no lock kept.
  EXPECT_TRUE(said("The new plan of care (" + std::to_string(n) + ") could not be prepared; its rows were removed."));
  EXPECT_FALSE(lockedElsewhere(n));
}

TEST_F(PocForm, NewDocumentSavedKeepsItsRowsAndNumber) {
  script = [](HeadlessPocForm& f) {
    EXPECT_TRUE(f.editing());
    EXPECT_EQ(f.view().value("BtnClose"), "&Cancel");
    EXPECT_EQ(f.view().activeControl(), "HicNo");  // the pending PCN moved on
    EXPECT_EQ(f.view().value("PCN"), "PCN77");
    f.click("BtnSave");
  };
  const long n = nextNumber;
  // A saved new document returns its number, where the cancelled and failed ones return 0. The
  // default save, with no errors found, sets the status to CLN.
  EXPECT_EQ(points->EnterPlanOfCare("PCN77"), n);
  EXPECT_EQ(headerField(n, "T_PCN"), "PCN77");
  EXPECT_EQ(headerField(n, "T_STATUS"), "CLN");
}

TEST_F(PocForm, QuickSaveSavesAtActivationAndClosesAndTheErrorListGetsItsCopy) {
  addDocument(5, "UNP");
  edits::TEditValidationList errors;
  // A leftover entry from an earlier check. The list has to come back empty, which shows that the
  // caller's list is replaced and not added to; the assertion after it makes sure there was
  // something to replace.
  edits::SetEditValidationEntry(errors, {}, 1, "PCN", 1, true, false, "stale", "", 0, 0, 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(points->ShowPlanOfCare(5, false, false, true, &errors));
  EXPECT_EQ(shown, 0);  // closed by the save, nobody saw it
  EXPECT_EQ(headerField(5, "T_STATUS"), "CLN");
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(document(-5).empty());
  // A plain opening: initialisation took QuickSave back; a clean document
  // opens out of edit mode and closes without a question.
  script = [](HeadlessPocForm& f) {
    EXPECT_TRUE(f.IsVisible());
    EXPECT_FALSE(f.editing());
    f.click("BtnClose");
  };
  EXPECT_TRUE(show(5));
  EXPECT_EQ(shown, 1);
}

TEST_F(PocForm, QuickSaveRefusedForErrorsLeavesTheFormOpen) {
  addDocument(5, "ERF");
  onMade = [](HeadlessPocForm& f) {
    // Stands in for a save that finds a fatal error: it fills the form's own list and returns
    // false. The form then stays open in edit mode, so closing it needs the queued answer.
    f.hooks().save = [&f] {
      edits::SetEditValidationEntry(f.opening().errors, {}, 1, "PCN", 3, true, false, "fatal", "", 0, 0, 0);
      f.view().setVisible("BtnErrorList", true);
      return false;
    };
  };
  edits::TEditValidationList copy;
  script = [this](HeadlessPocForm& f) {
    EXPECT_TRUE(f.view().visible("BtnErrorList"));
    EXPECT_TRUE(f.editing());
    ui.answerNext(ModalResult::yes);
    f.click("BtnClose");
  };
  EXPECT_FALSE(points->ShowPlanOfCare(5, false, false, true, &copy));
  EXPECT_EQ(shown, 1);
  // The caller's list receives the entry although the document was not saved.
  EXPECT_EQ(copy.size(), 1u);
}

TEST_F(PocForm, ShowWhosePreparationFailsReturnsFalseAndPurgesAFreshCopy) {
  for (const bool purge : {false, true}) {
    const long n = purge ? 6 : 5;
    addDocument(n, "ERR", {1});
    db->AddRow("BCPOCFRQ", {{"TF_POCNUM", std::to_string(n)}, {"TF_LINE", "0"}});  // refused by the load
    const auto before = document(n);
    EXPECT_FALSE(show(n, false, purge)) << purge;
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(said("An invalid POC "));
    if (purge) {
      EXPECT_TRUE(document(n).empty());
    } else {
      EXPECT_EQ(document(n), before);
    }
    EXPECT_TRUE(document(-n).empty());
  }
}

TEST_F(PocForm, LineWindowsPageClampAndGrow) {
  addDocument(5, "ERR", {1, 2, 3, 4, 5, 6, 7});
  whileOpen([this](HeadlessPocForm& f) {
    EXPECT_EQ(f.freqTop(), 0);
    EXPECT_FALSE(f.view().enabled("BtnFreqDurLinesUp"));
    for (int k = 0; k < 3; ++k) f.click("BtnFreqDurLinesPageDown");
    EXPECT_EQ(f.freqTop(), 6);
    EXPECT_EQ(f.view().value("lblFreqDurLN1"), "7");
    EXPECT_EQ(f.view().value("lblFreqDurLN2"), "8");
    EXPECT_EQ(f.view().value("Discipline1"), "D7");
    EXPECT_EQ(f.view().value("Discipline2"), "");
    EXPECT_TRUE(f.view().enabled("BtnFreqDurLinesPageUp"));
    // The last possible top is 100 entries less the two rows, 98, so 150 is cut to that and one
    // more step down changes nothing. Getting there makes the list grow to at least 100 entries.
    f.ShowFrequencyLines(150);
    EXPECT_EQ(f.freqTop(), 98);
    f.click("BtnFreqDurLinesDown");
    EXPECT_EQ(f.freqTop(), 98);
    EXPECT_GE(f.document()->FreqLines.size(), 100);
    f.ShowFrequencyLines(1);
    // From top 1 a page up would lead to -1, and the window stops at 0.
    f.click("BtnFreqDurLinesPageUp");
    EXPECT_EQ(f.freqTop(), 0);
    // The narrative window has three rows, so its last top is 100 less 3, 97, and its third label
    // reads 97 + 3 = 100. A page up goes to 94.
    f.ShowNarrativeLines(99);
    EXPECT_EQ(f.narrTop(), 97);
    EXPECT_EQ(f.view().value("lblNarrativeLN3"), "100");
    f.click("BtnNarrativeLinesPageUp");
    EXPECT_EQ(f.narrTop(), 94);
    ui.answerNext(ModalResult::yes);
    f.click("BtnClose");
  });
}

TEST_F(PocForm, GapsLoadAsEmptyEntriesAndF7DeletesWithRenumbering) {
  addDocument(5, "ERR", {1, 2, 3, 4, 5});
  addDocument(6, "ERR", {1, 4});
  whileOpen([this](HeadlessPocForm& f) {
    f.view().showPage(kPage486_1);
    f.ShowFrequencyLines(2);  // lines 3 and 4
    f.headlessView().setFocus("Discipline1");
    ui.answerNext(ModalResult::ok);
    EXPECT_TRUE(f.FormShortCut({fw::vkF7, fw::ssNone}));
    EXPECT_TRUE(said("Ready to delete Frequency/Duration line item 3 on this Plan of Care?"));
    EXPECT_EQ(f.view().value("Discipline1"), "D4");
    ui.answerNext(ModalResult::yes);
    f.click("BtnClose");
  });
  EXPECT_EQ(db->Column("BCPOCFRQ", "TF_POCNUM", 5, "TF_DISCIPL").size(), 5u);  // the cancel restored it
  ui.clear();
  whileOpen([this](HeadlessPocForm& f) {
    f.DeleteFrequencyLine(2);
    EXPECT_EQ(db->Column("BCPOCFRQ", "TF_POCNUM", 5, "TF_LINE"), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(db->Column("BCPOCFRQ", "TF_POCNUM", 5, "TF_DISCIPL"),
              (std::vector<std::string>{"D1", "D2", "D4", "D5"}));
    ui.answerNext(ModalResult::yes);
    f.click("BtnClose");
  });
  whileOpen([this](HeadlessPocForm& f) {
    const FreqDurLines& lines = f.document()->FreqLines;
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0].Discipline, "D1");
    EXPECT_EQ(lines[1].RecNo, 0);
    EXPECT_EQ(lines[2].RecNo, 0);
    EXPECT_EQ(lines[3].Discipline, "D4");
    // F7 on an entry without a row asks nothing.
    f.view().showPage(kPage486_1);
    f.ShowFrequencyLines(1);
    f.headlessView().setFocus("TreatCode17");
    const std::size_t calls = ui.calls().size();
    f.FormShortCut({fw::vkF7, fw::ssNone});
    EXPECT_EQ(ui.calls().size(), calls);
    ui.answerNext(ModalResult::yes);
    f.click("BtnClose");
  }, 6);
}

TEST_F(PocForm, TabWrapsTheLinesAndJumpsGroups) {
  addDocument(5, "ERR", {1, 2, 3});
  whileOpen([](HeadlessPocForm& f) {
    f.view().showPage(kPage486_1);
    f.headlessView().setFocus("TreatCode225");
    EXPECT_TRUE(f.FormShortCut({fw::vkTab, fw::ssNone}));
    EXPECT_EQ(f.view().activeControl(), "Discipline2");
    // Tab from the last control of row 2 scrolls down by one and goes back to the start of the
    // same row, which now shows entry 2, the line D3.
    EXPECT_EQ(f.freqTop(), 1);
    EXPECT_EQ(f.view().value("Discipline2"), "D3");
    f.headlessView().setFocus("Discipline1");
    EXPECT_TRUE(f.FormShortCut({fw::vkTab, fw::ssShift}));
    // Backwards it works the same way: the window moves up by one and the focus goes to the last
    // control of row 1, the end of the preceding line.
    EXPECT_EQ(f.view().activeControl(), "TreatCode125");
    EXPECT_EQ(f.freqTop(), 0);
    // At the top Shift+Tab from Discipline1 is the normal tab order.
    f.headlessView().setFocus("Discipline1");
    // False means the form leaves the key to the normal tab order; there is no line above entry 0
    // to scroll to.
    EXPECT_FALSE(f.FormShortCut({fw::vkTab, fw::ssShift}));

    f.view().showPage(kPageMisc);
    f.ShowNarrativeLines(2);
    f.headlessView().setFocus("ExpForm1");
    EXPECT_TRUE(f.FormShortCut({fw::vkTab, fw::ssShift}));
    EXPECT_EQ(f.view().activeControl(), "ExpNarr1");
    EXPECT_EQ(f.narrTop(), 1);

    struct Jump {
      const char* page;
      const char* from;
      const char* to;
    } jumps[] = {{"tab485_1", "OthDiag3", "FL48510"},   {"tab485_2", "FuncLimit4", "ActPermit1"},
                 {"tab485_2", "ActPermit10", "MentalStat1"}, {"tab485_2", "MentalStat2", "Prognosis"},
                 {"tab486_1", "FreqDur15", "TreatCode11"},   {"tab486_1", "FreqDur212", "TreatCode21"},
                 {"tab486_1", "TreatCode13", "Discipline2"}, {"tabMisc", "ExpForm3", "ICNDCN"}};
    for (const Jump& j : jumps) {
      f.view().showPage(j.page);
      f.headlessView().setFocus(j.from);
      // Emptied first, since Tab skips the rest of a group from an empty edit only. TreatCode13,
      // the third code of row 1, then leads to Discipline2, the start of the next line.
      f.headlessView().setValue(j.from, "");
      EXPECT_TRUE(f.FormShortCut({fw::vkTab, fw::ssNone})) << j.from;
      EXPECT_EQ(f.view().activeControl(), j.to) << j.from;
    }
    // A filled edit takes the normal tab order.
    f.view().showPage(kPage485_2);
    f.headlessView().setFocus("FuncLimit1");
    f.headlessView().setValue("FuncLimit1", "A");
    EXPECT_FALSE(f.FormShortCut({fw::vkTab, fw::ssNone}));
    // From a treatment code of row 2: the lines scroll down one.
    f.view().showPage(kPage486_1);
    f.ShowFrequencyLines(0);
    f.headlessView().setFocus("TreatCode23");
    f.FormShortCut({fw::vkTab, fw::ssNone});
    // The same jump from row 2 has no row below it, so the window moves from 0 to 1 and
    // Discipline2 stands for the next line.
    EXPECT_EQ(f.freqTop(), 1);
    EXPECT_EQ(f.view().activeControl(), "Discipline2");
    f.headlessPanel().EndEdit();
    f.click("BtnClose");
  });
}

TEST_F(PocForm, ArrowsPagesAndFieldReferences) {
  addDocument(5, "ERR", {1, 2, 3});
  whileOpen([](HeadlessPocForm& f) {
    struct Move {
      const char* page;
      const char* from;
      int key;
      const char* to;
    } moves[] = {{"tab485_1", "PatLName", fw::vkDown, "CertFrom"}, {"tab485_1", "PatMI", fw::vkDown, "CertTo"},
                 {"tab485_1", "CertTo", fw::vkUp, "PatFName"},     {"tab486_1", "FreqDur13", fw::vkUp, "VisitsProjected1"},
                 {"tab486_1", "Discipline1", fw::vkDown, "FreqDur11"}};
    // Up and Down follow the place of the controls on the page and not the tab order: from PatMI,
    // Down reaches CertTo, and from CertTo, Up reaches PatFName, so the two keys need not undo
    // each other.
    for (const Move& m : moves) {
      f.view().showPage(m.page);
      f.headlessView().setFocus(m.from);
      EXPECT_TRUE(f.FormShortCut({m.key, fw::ssNone}));
      EXPECT_EQ(f.view().activeControl(), m.to) << m.from;
    }
    // Up from the first visual line of row 1 scrolls when not at the top.
    f.ShowFrequencyLines(1);
    // From top 1 the window moves to 0, which is also the starting point for the Down step below,
    // from 0 to 1.
    f.headlessView().setFocus("VisitsThisBill1");
    f.FormShortCut({fw::vkUp, fw::ssNone});
    EXPECT_EQ(f.freqTop(), 0);
    // Down from the last visual line of row 2 scrolls down.
    f.headlessView().setFocus("TreatCode225");
    f.FormShortCut({fw::vkDown, fw::ssNone});
    EXPECT_EQ(f.freqTop(), 1);

    std::string clip;
    f.ports().setClipboardText = [&clip](const std::string& t) { clip = t; };
    struct Ref {
      const char* page;
      const char* control;
      const char* text;
    } refs[] = {{"tab485_1", "HicNo", "BCPOC->T_HIC"},
                {"tab486_1", "TreatCode23", "BCPOCFRQ->TF_TREAT03"},
                {"tabMisc", "ExpNarr2", "BCPOCNAR->TN_NARR"}};
    for (const Ref& r : refs) {
      f.view().showPage(r.page);
      f.headlessView().setFocus(r.control);
      // The reference names table and field and drops the window row: TreatCode23 is code 3 of row
      // 2 and gives TF_TREAT03, while ExpNarr2 gives plain TN_NARR.
      EXPECT_TRUE(f.FormShortCut({fw::vkF3, fw::ssAlt}));
      EXPECT_EQ(clip, r.text);
    }
    // PgDn from the last page wraps to the first; Alt+PgDn pages the lines.
    f.view().showPage(kPage486_1);
    f.ShowFrequencyLines(0);
    f.FormShortCut({fw::vkNext, fw::ssAlt});
    EXPECT_EQ(f.freqTop(), 2);
    // The page down with Alt moved the lines by two and left the page alone, so the plain key goes
    // from tab486_1 to tab486_2.
    f.FormShortCut({fw::vkNext, fw::ssNone});
    EXPECT_EQ(f.view().currentPage(kPageControl), "tab486_2");
    f.headlessPanel().EndEdit();
    f.click("BtnClose");
  });
}

TEST_F(PocForm, LookupsByKind) {
  addDocument(5);
  std::vector<PocLookupRequest> asked;
  std::vector<TPocTreatCodeSelectOptions> picked;
  whileOpen([&](HeadlessPocForm& f) {
    f.ports().lookup = [&](const PocLookupRequest& r) {
      asked.push_back(r);
      return std::string("CHOSEN");
    };
    f.ports().selectTreatmentCode = [&](const TPocTreatCodeSelectOptions& o) {
      picked.push_back(o);
      return std::string("B12");
    };
    f.headlessView().setValue("PCN", "PCN5");
    // The request starts from the typed value, PCN5. Once a value has been chosen, the focus moves
    // on to HicNo.
    f.PopupEventHookPopup("PCN");
    EXPECT_EQ(f.view().activeControl(), "HicNo");
    f.view().showPage(kPage486_1);
    // Treatment codes depend on the discipline of the same row. While it is empty the lookup gives
    // a message and the selection port is not called; after PT is set, the second try passes PT
    // and the typed B1 on.
    f.headlessView().setValue("Discipline2", "");
    f.PopupEventHookPopup("TreatCode23");
    EXPECT_TRUE(picked.empty());
    f.headlessView().setValue("Discipline2", "PT");
    f.headlessView().setValue("TreatCode23", "B1");
    f.PopupEventHookPopup("TreatCode23");
    f.headlessPanel().EndEdit();
    f.click("BtnClose");
  });
  // One request, although three lookups were started: treatment codes go through
  // selectTreatmentCode and not through the general lookup port.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, lkPatientPcn);
  EXPECT_EQ(asked[0].start, "PCN5");
  EXPECT_TRUE(said(kDisciplineFirstText));
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0].Discipline, "PT");
  EXPECT_EQ(picked[0].Code, "B1");
}

// A plan of care edit killed after any of its row writes is found as it was
// before the edit (header, frequency and narrative lines) or as saved, at the
// next start and at the next open; one a live session edits is left to it.
class PocKilledEdit : public PocForm {
 protected:
  // One edit that writes to the three tables, with a changed header, a deletion that renumbers, a
  // changed line and an appended narrative, so a kill can fall between writes of different kinds.
  static void edit(HeadlessPocForm& f) {
    f.type("PatLName", "SMITH");
    f.DeleteFrequencyLine(0);
    f.view().showPage(kPage486_1);
    f.type("Discipline2", "NEW");
    f.ShowNarrativeLines(1);
    f.type("ExpForm1", "486");
    f.click("BtnSave");
  }
  core::recordsets::RecordSetContext ctx() { return {db->code(), data, "TESTER", &core}; }
  // The same plan under each number (a number's own texts would tell them apart).
  void addPlan(long n) {
    const std::string num = std::to_string(n);
    db->AddRow("BCPOC",
               {{"T_POCNUM", num}, {"T_STATUS", "ERR"}, {"T_PCN", "PCN1"}, {"T_PTLNAME", "DOE"}, {"T_HAS486", "T"}});
    for (const char* line : {"1", "2", "3"})
      db->AddRow("BCPOCFRQ", {{"TF_POCNUM", num}, {"TF_LINE", line}, {"TF_DISCIPL", std::string("D") + line}});
    db->AddRow("BCPOCNAR", {{"TN_POCNUM", num}, {"TN_LINE", "1"}, {"TN_NARFRM", "485"}, {"TN_NARR", "text"}});
  }
  // The child works through a header handle of its own.
  void reopenHeader() {
    db->header->Close();
    db->header->Open();
    db->header->SetTag("T_POCNUM");
  }
  // Gives an empty string when the log does not exist, so the search in it fails as an ordinary
  // expectation.
  std::string activityLog() const {
    std::ifstream in(core.folders.InstallDir + "BCCLMACT.LOG");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

namespace kill = core::recordsets::testing_support;

TEST_F(PocKilledEdit, AtEveryRowWriteTheNextStartOrOpenFindsThePlanAsBeforeOrAsSaved) {
  long lastBefore = 0;
  for (const bool atStart : {true, false}) {
    SCOPED_TRACE(atStart ? "next start" : "next open");
    kill::KillEveryStep run;
    run.dataDir = data;
    run.headerTable = "BCPOC";
    // Separate number ranges keep the documents of the second pass apart from those the first one
    // left in the same tables.
    run.base = atStart ? 1000 : 3000;
    run.make = [&](long n) { addPlan(n); };
    run.openHandles = [&] { reopenHeader(); };
    run.edit = [&](long n) {
      reopenHeader();
      script = edit;
      show(n);
    };
    // Once saved, the plan has the new name and no journal may remain, as a journal left behind
    // could lead a later start to undo the saved edit.
    run.saved = [&](long n, const kill::DocumentRows&, const kill::DocumentRows&) {
      EXPECT_EQ(headerField(n, "T_PTLNAME"), "SMITH");
      EXPECT_TRUE(kill::JournalsIn(data).empty());
    };
    run.nextReader = [&](long n) {
      // The two ways back to a whole plan: the rollback a program start performs, or simply
      // opening the document, which has to succeed despite what the killed edit left behind.
      if (atStart) {
        core::recordsets::RollBackInterruptedEdits(ctx());
      } else {
        script = [](HeadlessPocForm& f) {
          f.headlessPanel().EndEdit();
          f.click("BtnClose");
        };
        EXPECT_TRUE(show(n));
      }
    };
    run.afterReader = [&](long n, const kill::DocumentRows& before, const kill::DocumentRows& state) {
      // Remembers a plan that came back in its old state, for the log check at the end. If none
      // did, lastBefore stays 0 and that search finds nothing, so the test cannot pass without a
      // real rollback.
      if (atStart && state == before) lastBefore = n;
      EXPECT_FALSE(lockedElsewhere(n));
    };
    EXPECT_TRUE(kill::KilledAtEveryStep(run));
  }
  EXPECT_NE(activityLog().find("Plan of care " + std::to_string(lastBefore) + ": its edit by TESTER"),
            std::string::npos)
      << activityLog();
}

// Once the form has accepted the Save, the edit stands: killed just after
// Save returned, the next start finds the plan as saved.
TEST_F(PocKilledEdit, AKillJustAfterSaveReturnedLeavesThePlanAsSaved) {
  addPlan(7);
  // Closed before the child is started, so the child does not inherit an open header handle;
  // parent and child each open their own afterwards.
  db->header->Close();
  int status = -1;
  {
    platform::testing::ChildStarter program([this](const platform::testing::ChildStarter::Request&) {
      reopenHeader();
      script = [](HeadlessPocForm& f) {
        // The edit includes the click on Save. SIGKILL then follows at once, so neither the close
        // of the form nor a destructor gets to tidy up.
        edit(f);
        ::kill(::getpid(), SIGKILL);
      };
      show(7);
      // Reached only if the child was not killed; the status is then a normal exit with 3 and the
      // assertion on SIGKILL below stops the test. _exit also keeps the child from running the
      // test program's exit handlers.
      _exit(3);
    });
    status = program.run(0, 0);
  }
  reopenHeader();
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  // The rollback must not take the saved name back, and neither the backup under -7 nor a journal
  // may be left after it.
  core::recordsets::RollBackInterruptedEdits(ctx());
  EXPECT_EQ(headerField(7, "T_PTLNAME"), "SMITH");
  EXPECT_TRUE(kill::NothingAt(data, "BCPOC", -7));
  EXPECT_TRUE(kill::JournalsIn(data).empty());
}

TEST_F(PocKilledEdit, APlanEditedByALiveSessionIsLeftToIt) {
  addDocument(5, "ERR", {1, 2});
  // Stops the edit between the deletion, which is already in the table, and the save, so that the
  // backup copy and the journal exist while their owner is still at work.
  kill::PausedEdit live([&](const std::function<void()>& pause) {
    reopenHeader();
    whileOpen([&](HeadlessPocForm& f) {
      f.DeleteFrequencyLine(0);
      pause();
      f.type("PatLName", "SMITH");
      f.click("BtnSave");
    });
  });
  ASSERT_TRUE(live.paused());
  const kill::DocumentRows during = kill::DocumentAt(data, "BCPOC", 5);
  // 0 means that no edit was rolled back. The rows have to stay as the live edit left them, and
  // its backup and journal have to remain, since that session still needs them to cancel or
  // finish.
  EXPECT_EQ(core::recordsets::RollBackInterruptedEdits(ctx()), 0);
  EXPECT_EQ(kill::DocumentAt(data, "BCPOC", 5), during);
  EXPECT_FALSE(kill::NothingAt(data, "BCPOC", -5));
  EXPECT_FALSE(kill::JournalsIn(data).empty());
  // The paused edit can still be saved after the rollback ran beside it, and it then removes its
  // own backup copy and journal.
  EXPECT_TRUE(live.ResumeToEnd());
  EXPECT_EQ(headerField(5, "T_PTLNAME"), "SMITH");
  EXPECT_TRUE(kill::NothingAt(data, "BCPOC", -5));
  EXPECT_TRUE(kill::JournalsIn(data).empty());
}

}  // namespace
}  // namespace attachments::plan_of_care::form
