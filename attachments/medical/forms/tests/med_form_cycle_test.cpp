// One session of the medical attachment form from entry point to final
// unlock, over the real tables, with the form logic headless and a script
// as the user: the rows at N and -N, the locks, the messages, the pages of
// each type and the keyboard.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "attachments/medical/forms/headless_med_form.h"
#include "attachments/medical/forms/med_entry_points.h"
#include "core/error_reporting.h"
#include "core/recordsets/edit_sessions.h"
#include "core/recordsets/testing/killed_edit.h"
#include "core/sharedtables/main_database_fixture.h"

namespace attachments::medical {
namespace {

namespace fw = claims::framework;
namespace rs = core::recordsets;
namespace kill = core::recordsets::testing_support;
using platform::ModalResult;

// Documents added by hand are numbered from here upward, well below the 100 that SetUp puts in the
// counter row, so they stay apart from the numbers given to new attachments.
constexpr long kDoc = 12;

// Runs whole sessions in one call: show() or EnterMedicalAttachment() builds or reuses the
// headless form, the form calls whileShown while its window is up, and that runs the test's script
// as the user. Rows and locks are then checked through a second CodeBase engine, which stands for
// another workstation. A script must close the form or save, and answers to questions have to be
// queued before the call.
class MedFormCycle : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"System Counters", "Institutional Medical Attachments", "Institutional Medical Attachment Lines"});
    AddRowWithNumbers("UTILMAST", {{"ID_13", "100"}});
    c->SessionUserID = "CLERK1";
    // One attempt for each lock on both engines, so a test that meets a held lock gets its refusal
    // at once instead of waiting through retries.
    c->settings.CheckRecordLockAttempts = 1;
    other = code4initP();
    code4lockAttempts(other, 1);
    header.DataBaseName = core::kMainDataBaseName;
    header.SetFileAlias("BCMEDAT");
    header.Open();
    header.SetTag("M_MEDNUM");
    // The environment hands out functions, not values. Handles are read at the moment of use, so a
    // test may close and reopen the header table and the entry points still get the current ones.
    fw::ClaimCycleEnvironment env;
    env.core = [this]() -> core::Core& { return *c; };
    env.interaction = [this]() -> platform::UserInteraction& { return ui; };
    env.recordSets = [this] { return rs::RecordSetContext{engine.Handle(), data, "CLERK1", c.get()}; };
    env.sharedHeader = [this] { return fw::ClaimHeaderHandle{header.EngineHandle(), header.DataHandle()}; };
    env.listHeader = [] { return fw::ClaimHeaderHandle{}; };
    points = std::make_unique<MedicalAttachmentEntryPoints>(env, [this] {
      auto f = std::make_unique<HeadlessMedicalAttachmentForm>(*c, ui);
      f->headerTable = [this](const fw::ClaimSession&) { return &header; };
      // Counts each showing before the script runs, so shown == 0 proves that a session failed
      // before its window came up.
      f->whileShown = [this](MedicalAttachmentForm& form) {
        ++shown;
        if (script) script(static_cast<HeadlessMedicalAttachmentForm&>(form));
      };
      // Makes creation fail at the one step a test names in failing; while that is empty, no step
      // fails.
      f->failStep = [this](MedCreateStep s) { return failing && *failing == s; };
      // No other workstation assigns PCN sequences here.
      f->documentServices = [](MedDocumentServices& s) {
        s.sequenceLock.acquire = [] { return true; };
        s.sequenceLock.release = [] {};
      };
      // The plain pointers are taken before the move, which leaves f empty. The host owns the form
      // from then on, so form stays usable after a session ends, until points is reset.
      form = f.get();
      MedFormHost made;
      made.logic = f.get();
      made.host = std::move(f);
      return made;
    });
  }
  void TearDown() override {
    // The entry points go first because they own the form, which works on the header table closed
    // next. The second engine is undone before the base class clears up.
    points.reset();
    if (header.IsOpen()) header.Close();
    code4initUndo(other);
    MainDatabase::TearDown();
  }

  void addDoc(long n, const char* type, const char* status, const std::vector<int>& labLines = {}) {
    AddRowWithNumbers("BCMEDAT", {{"M_MEDNUM", std::to_string(n)}, {"M_TYPE", type}, {"M_STATUS", status},
                                  {"M_LOCATION", "CL"}, {"M_PCNSEQ", "00001"}, {"M_PTLNAME", "DOE"}, {"M_PCN", "P1"}});
    for (int line : labLines)
      AddRowWithNumbers("BCMEDATL", {{"ML_MEDNUM", std::to_string(n)}, {"ML_TYPE", "LT"},
                                     {"ML_LINE", std::to_string(line)}, {"ML_HCPCS", "L" + std::to_string(line)}});
  }
  // A field of the live rows keyed n, read by another workstation.
  std::vector<std::string> rows(const char* table, const char* key, long n, const char* field) {
    // Opened on the second engine for each call, so the answer comes from the table files and not
    // from the record buffers of the form under test.
    const DATA4 d = d4open(other, (data + table).c_str());
    std::vector<std::string> out;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
      // Deleting a record in these tables just marks it, so marked rows are passed over; a purged
      // document then counts as no rows at all.
      if (d4deleted(d) || f4long(d4field(d, key)) != n) continue;
      std::string v = f4str(d4field(d, field));
      // Cuts the padding of the fixed-width field. For an all-blank value find_last_not_of gives
      // npos, npos + 1 wraps to 0, and the whole string is erased, leaving "".
      v.erase(v.find_last_not_of(' ') + 1);
      v.erase(0, std::min(v.size(), v.find_first_not_of(' ')));
      out.push_back(v);
    }
    d4close(d);
    return out;
  }
  std::vector<std::string> headerRows(long n, const char* field = "M_PTLNAME") {
    return rows("BCMEDAT", "M_MEDNUM", n, field);
  }
  std::vector<std::string> lineRows(long n) { return rows("BCMEDATL", "ML_MEDNUM", n, "ML_TYPE"); }
  // True when another workstation cannot lock any row of the table.
  bool anyRowLocked(const char* table) {
    // Tries each record in turn from the second engine. A refused lock means that someone else
    // holds the row; a lock that succeeds is given back at once, so the probe leaves nothing
    // locked.
    const DATA4 d = d4open(other, (data + table).c_str());
    bool held = false;
    for (long r = 1; r <= d4recCount(d) && !held; ++r) {
      held = d4lock(d, r) != 0;
      d4unlock(d);
    }
    d4close(d);
    // A CodeBase engine with an error code set turns down further calls, so the code is cleared
    // before the next check uses this engine.
    code4errorCode(other, 0);
    return held;
  }
  bool locksGone() { return !anyRowLocked("BCMEDAT") && !anyRowLocked("BCMEDATL"); }
  // Compares just the start of each text, since many messages go on with a number or an error text
  // that a test does not fix.
  bool said(const std::string& start) const {
    for (const auto& t : ui.texts())
      if (t.rfind(start, 0) == 0) return true;
    return false;
  }
  std::string activityLog() const {
    std::ifstream in(install + "BCCLMACT.LOG");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool show(long n, bool readOnly = false, bool purge = false, bool saveOnOpen = false) {
    return points->ShowMedicalAttachment(n, readOnly, purge, nullptr, saveOnOpen);
  }

  CODE4 other = 0;
  dbaccess::TCBTable header;
  std::unique_ptr<MedicalAttachmentEntryPoints> points;
  HeadlessMedicalAttachmentForm* form = nullptr;
  std::function<void(HeadlessMedicalAttachmentForm&)> script;
  std::optional<MedCreateStep> failing;
  int shown = 0;
};

// The outcomes of a session on an existing ESRD attachment with two lab lines.
TEST_F(MedFormCycle, SessionOutcomes) {
  // name_at_n is the last name left at the document's number afterwards, empty when the document
  // must be gone. questions is the complete list of texts expected, so an unplanned message fails
  // the case too.
  struct Case {
    const char* name;
    const char* status;
    bool readOnly, purge;
    std::function<void(HeadlessMedicalAttachmentForm&)> user;
    std::vector<ModalResult> answers;
    bool result;
    std::vector<std::string> name_at_n;
    std::vector<std::string> questions;
  };
  const std::string abandon = "Are you sure you wish to abandon these changes?";
  const Case cases[] = {
      {"saved", "CLN", false, false,
       [](auto& f) {
         // A CLN document opens for viewing. The first typed change starts the edit, and the close
         // button turns from Close to Cancel.
         EXPECT_FALSE(f.editing());
         f.type("EsrdPatLastName", "ROE");
         EXPECT_EQ(f.view().value("BtnClose"), "&Cancel");
         f.click("BtnSave");
         EXPECT_FALSE(f.visible());
       },
       {}, true, {"ROE"}, {}},
      {"cancelled", "CLN", false, false,
       [](auto& f) {
         f.type("EsrdPatLastName", "ROE");
         f.click("BtnClose");
       },
       {ModalResult::yes}, false, {"DOE"}, {abandon}},
      {"cancel refused, then saved", "CLN", false, false,
       [](auto& f) {
         f.type("EsrdPatLastName", "ROE");
         f.click("BtnClose");
         // Answering no keeps the window and the typed name, so the save that follows stores ROE.
         EXPECT_TRUE(f.visible());
         f.click("BtnSave");
       },
       {ModalResult::no}, true, {"ROE"}, {abandon}},
      {"cancelled with purge", "UNP", false, true, [](auto& f) { f.click("BtnClose"); }, {ModalResult::yes}, false,
       {}, {abandon}},
      {"closed unchanged", "CLN", false, false,
       [](auto& f) {
         // With nothing changed there is nothing to abandon: closing asks no question and the
         // session counts as a success.
         EXPECT_EQ(f.view().value("BtnClose"), "&Close");
         EXPECT_FALSE(f.view().enabled("BtnSave"));
         f.click("BtnClose");
       },
       {}, true, {"DOE"}, {}},
      {"UNP opens in edit mode and asks", "UNP", false, false,
       [](auto& f) {
         // A UNP document is in edit mode from the start, so closing it asks even though nothing
         // was typed.
         EXPECT_TRUE(f.editing());
         f.click("BtnClose");
       },
       {ModalResult::yes}, false, {"DOE"}, {abandon}},
      {"read-only", "UNP", true, false,
       [](auto& f) {
         // Read-only wins over the edit mode that UNP would otherwise bring, so closing asks
         // nothing.
         EXPECT_FALSE(f.view().visible("BtnSave"));
         EXPECT_EQ(f.view().value("lblErrorMessage"), "Institutional Medical Attachment cannot be modified.");
         EXPECT_FALSE(f.editing());
         EXPECT_TRUE(f.view().readOnly("EsrdPatLastName"));
         f.click("BtnClose");
       },
       {}, true, {"DOE"}, {}},
  };
  // Each case gets a document number of its own, so rows left by one case cannot satisfy the
  // checks of the next.
  long n = kDoc;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ui.clear();
    addDoc(n, "ESR", k.status, {1, 2});
    // These checks come before the user's steps in each case, so the read-only session too must
    // have its backup at -n and its locks on both tables.
    script = [&, n](HeadlessMedicalAttachmentForm& f) {
      EXPECT_EQ(headerRows(-n), std::vector<std::string>{"DOE"});  // the backup while open
      EXPECT_EQ(lineRows(-n).size(), 2u);
      EXPECT_TRUE(anyRowLocked("BCMEDAT"));
      EXPECT_TRUE(anyRowLocked("BCMEDATL"));
      k.user(f);
    };
    // The whole session runs inside show(), so the answers have to be waiting before it is called.
    for (ModalResult a : k.answers) ui.answerNext(a);
    EXPECT_EQ(show(n, k.readOnly, k.purge), k.result);
    EXPECT_EQ(headerRows(n), k.name_at_n);
    // The lines share the header's fate: both lab lines remain with a kept document, and none
    // remain after a purge.
    EXPECT_EQ(lineRows(n).size(), k.name_at_n.empty() ? 0u : 2u);
    EXPECT_TRUE(headerRows(-n).empty());
    EXPECT_TRUE(lineRows(-n).empty());
    EXPECT_TRUE(locksGone());
    EXPECT_EQ(ui.texts(), k.questions);
    ++n;
  }
}

TEST_F(MedFormCycle, ADocumentHeldElsewhereGivesTheLockMessageAndStaysAsItWas) {
  addDoc(kDoc, "AMB", "CLN");
  const DATA4 d = d4open(other, (data + "BCMEDAT").c_str());
  // The document is the only row in a freshly made table, so it is record 1. Locking it on the
  // second engine plays a colleague who has it open.
  ASSERT_EQ(d4lock(d, 1), 0);
  EXPECT_FALSE(show(kDoc));
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(said("Unable to lock the requested Institutional Medical Attachment record. This Institutional "
                   "Medical Attachment may be locked by another user. "));
  d4unlock(d);
  d4close(d);
  EXPECT_EQ(headerRows(kDoc), std::vector<std::string>{"DOE"});
  EXPECT_TRUE(headerRows(-kDoc).empty());
  ui.clear();
  // No document 99 was added, so this one fails in the search and gives the other message, with
  // the number in it.
  EXPECT_FALSE(show(99));
  EXPECT_TRUE(said("Unable to locate the Institutional Medical Attachment record (99). This Institutional Medical "
                   "Attachment may have been deleted by another user. "));
}

// A new document whose creation fails at any step leaves nothing behind.
TEST_F(MedFormCycle, CreationFailuresLeaveNoRowsAndNoLocks) {
  // The steps stand in the order of creation, so each later failure has more to undo: first
  // nothing, then a header row, then its lock, then line rows.
  const std::pair<MedCreateStep, const char*> steps[] = {
      {MedCreateStep::Number, "Unable to generate a unique Institutional Medical Attachment Number."},
      {MedCreateStep::HeaderAppend, "Institutional Medical Attachment append failed (append) ... Error = ["},
      {MedCreateStep::HeaderLock, "Institutional Medical Attachment lock failed (append) ... rc = "},
      {MedCreateStep::LineAppend, "Unable to append Institutional Medical Attachment lines table record."},
      {MedCreateStep::LineLock, "Institutional Medical Attachment lines lock failed (append) ... rc = "},
  };
  for (const auto& [step, text] : steps) {
    SCOPED_TRACE(text);
    ui.clear();
    failing = step;
    EXPECT_EQ(points->EnterMedicalAttachment(AttachType::Esrd), 0);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(said(text)) << (ui.texts().empty() ? "" : ui.texts()[0]);
    // The counter starts at 100 and there are five attempts, so ten numbers cover whatever any of
    // them may have used.
    for (long n = 100; n < 110; ++n) {
      EXPECT_TRUE(headerRows(n).empty()) << n;
      EXPECT_TRUE(lineRows(n).empty()) << n;
    }
    // In the first two cases no header row has been appended yet. From the header lock on there is
    // a new attachment to take back, and a message naming it must be given.
    if (step != MedCreateStep::Number && step != MedCreateStep::HeaderAppend) {
      EXPECT_TRUE(said("The new Institutional Medical Attachment ("));
    }
    EXPECT_TRUE(locksGone());
  }
}

TEST_F(MedFormCycle, ANewAttachmentIsMadeShownAndPurgedWhenCancelled) {
  script = [this](HeadlessMedicalAttachmentForm& f) {
    const long n = f.session().attachNumber;
    EXPECT_GT(n, 0);
    EXPECT_TRUE(f.editing());
    EXPECT_EQ(headerRows(n, "M_TYPE"), std::vector<std::string>{"ESR"});
    // A new ESRD attachment starts with two line rows, one of type LT and one of type MD, already
    // in the table while the window is open.
    EXPECT_EQ(lineRows(n), (std::vector<std::string>{"LT", "MD"}));
    f.click("BtnClose");
  };
  ui.answerNext(ModalResult::yes);
  EXPECT_EQ(points->EnterMedicalAttachment(AttachType::Esrd), 0);
  EXPECT_EQ(shown, 1);
  // The form outlives its session, so its last attachment number can still be read here to show
  // that the cancelled rows are gone.
  EXPECT_TRUE(headerRows(form->session().attachNumber).empty());
  EXPECT_TRUE(lineRows(form->session().attachNumber).empty());
  // Saved, its number comes back.
  script = [](HeadlessMedicalAttachmentForm& f) {
    f.type("AmbPatLastName", "NEW");
    f.click("BtnSave");
  };
  // The result tells the two endings apart: a cancelled new attachment gave 0 above, a saved one
  // gives its number.
  const long n = points->EnterMedicalAttachment(AttachType::Ambulance);
  ASSERT_GT(n, 0);
  EXPECT_EQ(headerRows(n), std::vector<std::string>{"NEW"});
  EXPECT_EQ(headerRows(n, "M_TYPE"), std::vector<std::string>{"AMB"});
  EXPECT_TRUE(locksGone());
}

// A document that cannot be read: the window never shows and the caller
// hears False; a fresh copy goes.
TEST_F(MedFormCycle, ASetUpFailureReturnsFalseAndPurgesAFreshCopy) {
  // The same unreadable document is opened twice, as 12 without purge and as 13 with it. The first
  // must keep its header and line as they were; the second must lose both.
  for (const bool purge : {false, true}) {
    SCOPED_TRACE(purge);
    const long n = purge ? kDoc + 1 : kDoc;
    addDoc(n, "ESR", "CLN", {0});  // line 0 cannot be read
    ui.clear();
    EXPECT_FALSE(show(n, false, purge));
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(said("An invalid Institutional Medical Attachment line number has been found."));
    EXPECT_EQ(headerRows(n).size(), purge ? 0u : 1u);
    EXPECT_EQ(lineRows(n).size(), purge ? 0u : 1u);
    EXPECT_TRUE(headerRows(-n).empty());
    EXPECT_TRUE(locksGone());
  }
}

TEST_F(MedFormCycle, AForcedCloseRestoresWithoutAskingAndLogsTheNumber) {
  addDoc(kDoc, "700", "CLN");
  // Collects the three replies to the forced close: false while the window is up, false again
  // while the close is pending, true once the form is hidden.
  std::vector<bool> answers;
  script = [&](HeadlessMedicalAttachmentForm& f) {
    f.type("TherapyPatLastName", "ROE");
    answers.push_back(points->ForceCloseMedicalAttachmentForm());
    answers.push_back(points->ForceCloseMedicalAttachmentForm());  // pending: asks nothing again
    EXPECT_TRUE(f.visible());
    // The forced close is carried out with the messages, not inside the call. That is why the
    // window is still visible just before this line and gone after it.
    f.processMessages();
    EXPECT_FALSE(f.visible());
  };
  EXPECT_FALSE(show(kDoc));
  answers.push_back(points->ForceCloseMedicalAttachmentForm());  // hidden now
  EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
  // The text after << is evaluated only when the expectation fails, so the first element is not
  // read from an empty list.
  EXPECT_TRUE(ui.texts().empty()) << ui.texts()[0];
  EXPECT_EQ(headerRows(kDoc), std::vector<std::string>{"DOE"});
  EXPECT_TRUE(headerRows(-kDoc).empty());
  const std::string log = activityLog();
  EXPECT_NE(log.find("Institutional Medical Attachment 12: unsaved"), std::string::npos) << log;
  EXPECT_NE(log.find("abandoned by a forced close."), std::string::npos) << log;
}

TEST_F(MedFormCycle, PagesCaptionsAndFocusByType) {
  struct Case {
    const char* type;
    const char* caption;
    std::vector<const char*> pages;
    const char* focus;
  };
  // The last case has a blank type, which the form treats as ESRD in caption, pages and focus
  // alike.
  const Case cases[] = {
      {"700", "Institutional Medical Attachment Form (700)",
       {"tabTherapyGeneral", "tabTherapyTreatment", "tabTherapyNarratives"}, "RehabDiscipline"},
      {"701", "Institutional Medical Attachment Form (701)",
       {"tabTherapyGeneral", "tabTherapyTreatment", "tabTherapyNarratives"}, "RehabDiscipline"},
      {"AMB", "Institutional Medical Attachment Form (Ambulance)", {"tabAmbulanceGeneral", "tabAmbulancePickup"},
       "AmbPayerID"},
      {"ESR", "Institutional Medical Attachment Form (ESRD)", {"tabEsrdGeneral", "tabEsrdMedicalDocs"}, "EsrdPayerID"},
      {"", "Institutional Medical Attachment Form (ESRD)", {"tabEsrdGeneral", "tabEsrdMedicalDocs"}, "EsrdPayerID"},
  };
  const char* all[] = {"tabTherapyGeneral",   "tabTherapyTreatment", "tabTherapyNarratives", "tabAmbulanceGeneral",
                       "tabAmbulancePickup", "tabEsrdGeneral",      "tabEsrdMedicalDocs"};
  long n = kDoc;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    addDoc(n, k.type, "CLN");
    script = [&](HeadlessMedicalAttachmentForm& f) {
      EXPECT_EQ(f.caption(), k.caption);
      // All seven pages are checked both ways: visible when the case lists them, hidden when it
      // does not. A page left over from another type's session fails here, since the sessions of
      // this test follow one another.
      for (const char* page : all)
        EXPECT_EQ(f.view().visible(page), std::find_if(k.pages.begin(), k.pages.end(), [&](const char* p) {
                                             return std::string(p) == page;
                                           }) != k.pages.end())
            << page;
      EXPECT_EQ(f.view().currentPage("PageControl1"), k.pages.front());
      EXPECT_EQ(f.view().activeControl(), k.focus);
      // Matches types 700 and 701, the two that have the narratives page; their inner tabs must
      // start at the medical history.
      if (std::string(k.type).rfind("70", 0) == 0) {
        EXPECT_EQ(f.view().currentPage("PageControlTherapyNarratives"), "tabMedicalHistory");
      }
      f.click("BtnClose");
    };
    EXPECT_TRUE(show(n));
    ++n;
  }
}

// The three copies edit the same fields: only the type's copy is bound.
TEST_F(MedFormCycle, OnlyTheTypesGroupCopyReachesTheHeader) {
  addDoc(kDoc, "AMB", "CLN");
  script = [](HeadlessMedicalAttachmentForm& f) {
    EXPECT_EQ(f.view().value("AmbPatLastName"), "DOE");
    EXPECT_EQ(f.view().value("EsrdPatLastName"), "");  // not shown in the other copies
    EXPECT_FALSE(f.bound("TherapyPatLastName"));
    // All three copies are typed into, but only the ambulance copy may reach the row. Had either
    // of the others been bound, ZED or the blank would have replaced ROE in M_PTLNAME.
    f.type("AmbPatLastName", "ROE");
    f.type("EsrdPatLastName", "ZED");
    f.type("TherapyPatLastName", "");
    f.click("BtnSave");
  };
  EXPECT_TRUE(show(kDoc));
  EXPECT_EQ(headerRows(kDoc), std::vector<std::string>{"ROE"});
}

TEST_F(MedFormCycle, SaveOnOpenThatFindsErrorsKeepsTheWindowOpen) {
  addDoc(kDoc, "ESR", "CLN");
  addDoc(kDoc + 1, "ESR", "ERR");
  script = [](HeadlessMedicalAttachmentForm& f) { f.click("BtnClose"); };
  // This first session is there to have the form built. The next one uses the same form, so a hook
  // set in between is in force when it opens.
  EXPECT_TRUE(show(kDoc));  // the form is made
  form->hooks().saveButtonClick = [](bool) { return false; };  // the save finds errors
  bool stillShown = false;
  script = [&](HeadlessMedicalAttachmentForm& f) {
    stillShown = f.visible();
    // A save on opening that succeeds would have posted a close. The hook answered false, so
    // nothing is posted and the user gets the window.
    EXPECT_TRUE(f.posted.empty());
    EXPECT_FALSE(f.session().saved);
    // Taking the hook away lets the click run the form's own save, which changes the status from
    // ERR to CLN.
    f.hooks().saveButtonClick = {};
    f.click("BtnSave");  // the user saves after all
  };
  EXPECT_TRUE(show(kDoc + 1, false, false, true));
  EXPECT_TRUE(stillShown);
  EXPECT_EQ(headerRows(kDoc + 1, "M_STATUS"), std::vector<std::string>{"CLN"});
}

// A header lock lost during the session is reported after the window closes.
TEST_F(MedFormCycle, ALostLockIsReportedByTheEntryPoint) {
  addDoc(kDoc, "AMB", "CLN");
  script = [this](HeadlessMedicalAttachmentForm& f) {
    // Releases the lock through the very handle that holds it, behind the form's back. The session
    // still ends normally, and the check after the window closes finds the lock missing.
    d4unlock(header.DataHandle());
    f.click("BtnClose");
  };
  EXPECT_TRUE(show(kDoc));
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"ShowMedicalAttachment(): Institutional Medical Attachment was "
                                                 "unlocked unexpectedly."});
  ui.clear();
  script = [this](HeadlessMedicalAttachmentForm& f) {
    d4unlock(header.DataHandle());
    f.click("BtnClose");
  };
  ui.answerNext(ModalResult::yes);
  EXPECT_EQ(points->EnterMedicalAttachment(AttachType::Ambulance), 0);
  // For a new attachment the cancel question comes first, during the session; the lost lock is
  // reported after it, under the name of the other entry point.
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{
                            "Are you sure you wish to abandon these changes?",
                            "EnterMedicalAttachment(): Institutional Medical Attachment record was unlocked "
                            "unexpectedly."}));
  EXPECT_TRUE(locksGone());
}

// The grids work under the form: a value keyed into a line reaches its
// row, F7 deletes a line, Alt+PgDn pages the lab grid.
TEST_F(MedFormCycle, TheLineGridsUnderTheForm) {
  addDoc(kDoc, "ESR", "CLN", {1, 2});
  script = [](HeadlessMedicalAttachmentForm& f) {
    EXPECT_EQ(f.view().value("LabHcpcs2"), "L2");
    f.type("LabHcpcs2", "82565");
    f.view().setFocus("LabMod11");
    EXPECT_TRUE(f.FormShortCut({fw::vkF7, fw::ssNone}));  // deletes line 1
    EXPECT_EQ(f.view().value("LabHcpcs1"), "82565");
    // Alt+PgDn pages the lab grid although the focus is on a header field outside it.
    f.view().setFocus("EsrdPayerID");
    EXPECT_TRUE(f.FormShortCut({fw::vkNext, fw::ssAlt}));
    EXPECT_EQ(f.grids().LabTop, 4);
    f.click("BtnSave");
  };
  // Answers the question that F7 asks before deleting; it is queued here because the script runs
  // inside show().
  ui.answerNext(ModalResult::ok);
  EXPECT_TRUE(show(kDoc));
  EXPECT_EQ(rows("BCMEDATL", "ML_MEDNUM", kDoc, "ML_HCPCS"), std::vector<std::string>{"82565"});
  EXPECT_EQ(rows("BCMEDATL", "ML_MEDNUM", kDoc, "ML_LINE"), std::vector<std::string>{"1"});
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Ready to delete Lab Test line item 1 on this ESRD Medical Attachment"});
}

TEST_F(MedFormCycle, Keyboard) {
  addDoc(kDoc, "701", "CLN");
  std::string clip;
  script = [&](HeadlessMedicalAttachmentForm& f) {
    f.ports().setClipboardText = [&](const std::string& t) { clip = t; };
    using fw::FormKey;
    EXPECT_TRUE(f.FormShortCut({fw::vkEscape, fw::ssNone}));
    EXPECT_TRUE(f.FormShortCut({fw::vkDown, fw::ssNone}));  // always consumed
    // Alt+F3 copies the table and field behind the focused control. Getting M_DISCPLN shows that
    // neither Escape nor Down moved the focus from where the form opened.
    EXPECT_TRUE(f.FormShortCut({fw::vkF3, fw::ssAlt}));
    EXPECT_EQ(clip, "BCMEDAT->M_DISCPLN");
    // PgDn alone turns the main pages, while Shift+PgDn and Shift+PgUp turn the tabs inside the
    // narratives page and leave the main page where it is.
    EXPECT_TRUE(f.FormShortCut({fw::vkNext, fw::ssNone}));
    EXPECT_EQ(f.view().currentPage("PageControl1"), "tabTherapyTreatment");
    EXPECT_EQ(f.view().activeControl(), "OnsetDate");
    EXPECT_TRUE(f.FormShortCut({fw::vkNext, fw::ssNone}));
    EXPECT_TRUE(f.FormShortCut({fw::vkNext, fw::ssShift}));  // the narratives' next tab
    EXPECT_EQ(f.view().currentPage("PageControl1"), "tabTherapyNarratives");
    EXPECT_EQ(f.view().currentPage("PageControlTherapyNarratives"), "tabInitialAssessment");
    EXPECT_TRUE(f.FormShortCut({fw::vkPrior, fw::ssShift}));
    EXPECT_EQ(f.view().currentPage("PageControlTherapyNarratives"), "tabMedicalHistory");
    EXPECT_TRUE(f.FormShortCut({fw::vkNext, fw::ssNone}));  // wraps to the first visible page
    EXPECT_EQ(f.view().currentPage("PageControl1"), "tabTherapyGeneral");
    f.view().setFocus("TherapyPatLastName");
    EXPECT_TRUE(f.FormShortCut({fw::vkReturn, fw::ssNone}));
    EXPECT_EQ(f.view().activeControl(), "TherapyPatFirstName");
    EXPECT_FALSE(f.FormShortCut({fw::vkTab, fw::ssNone}));  // Tab moves on as usual
    f.click("BtnClose");
  };
  EXPECT_TRUE(show(kDoc));
}

// An ESRD edit killed after any of its row writes is found as it was before
// the edit, header and lines, at the next start and at the next open; an
// attachment a live session edits is left to that session.
class MedKilledEdit : public MedFormCycle {
 protected:
  // Touches each kind of row: the header, both existing lab lines, and a third line that the
  // document does not have yet. A rollback must therefore restore changed rows and also remove an
  // added one.
  static void edit(HeadlessMedicalAttachmentForm& f) {
    f.type("EsrdPatLastName", "ROE");
    f.type("LabHcpcs1", "82565");
    f.type("LabCurVal2", "4.5");
    f.type("LabHcpcs3", "84520");
    f.click("BtnSave");
  }
  rs::RecordSetContext ctx() { return rs::RecordSetContext{engine.Handle(), data, "CLERK1", c.get()}; }
  // The child works through handles of its own.
  void inChild(const std::function<void(HeadlessMedicalAttachmentForm&)>& user, long n) {
    // Needs the header table closed by the parent beforehand; both tests that use this close it
    // before the child starts.
    header.Open();
    header.SetTag("M_MEDNUM");
    script = user;
    show(n);
  }
};

TEST_F(MedKilledEdit, AtEveryRowWriteTheNextStartOrOpenFindsTheAttachmentAsBeforeOrAsSaved) {
  long lastBefore = 0;
  for (const bool atStart : {true, false}) {
    SCOPED_TRACE(atStart ? "next start" : "next open");
    kill::KillEveryStep run;
    run.dataDir = data;
    run.headerTable = "BCMEDAT";
    // The two passes number their documents far apart, so rows of the first cannot be mistaken for
    // those of the second.
    run.base = atStart ? 1000 : 3000;
    run.make = [&](long n) { addDoc(n, "ESR", "CLN", {1, 2}); };
    run.closeHandles = [&] { header.Close(); };
    run.openHandles = [&] {
      header.Open();
      header.SetTag("M_MEDNUM");
    };
    run.edit = [&](long n) { inChild(edit, n); };
    // Applies to an edit that reached its end: the new name is stored and no journal is left for a
    // later start to act on.
    run.saved = [&](long n, const kill::DocumentRows&, const kill::DocumentRows&) {
      EXPECT_EQ(headerRows(n), std::vector<std::string>{"ROE"});
      EXPECT_TRUE(kill::JournalsIn(data).empty());
    };
    // The two ways back are tested separately. The first pass calls the rollback directly, as a
    // start does; the second merely opens and closes the document, so the opening itself must put
    // it right.
    run.nextReader = [&](long n) {
      if (atStart) {
        rs::RollBackInterruptedEdits(ctx());
      } else {
        script = [](HeadlessMedicalAttachmentForm& f) { f.click("BtnClose"); };
        EXPECT_TRUE(show(n));
      }
    };
    run.afterReader = [&](long n, const kill::DocumentRows& before, const kill::DocumentRows& state) {
      // Remembers the last document of the start pass that came back unchanged, because the
      // activity log must name that one as rolled back.
      if (atStart && state == before) lastBefore = n;
      EXPECT_TRUE(locksGone());
    };
    EXPECT_TRUE(kill::KilledAtEveryStep(run));
  }
  // The last kill before the save had an edit under way.
  EXPECT_NE(activityLog().find("Medical attachment " + std::to_string(lastBefore) + ": its edit by CLERK1"),
            std::string::npos)
      << activityLog();
}

TEST_F(MedKilledEdit, AnAttachmentEditedByALiveSessionIsLeftToIt) {
  addDoc(kDoc, "ESR", "CLN", {1, 2});
  const kill::DocumentRows before = kill::DocumentAt(data, "BCMEDAT", kDoc);
  // Closed before the child starts, so that parent and child do not share an open handle; the
  // parent opens its own again below.
  header.Close();
  kill::PausedEdit live([&](const std::function<void()>& pause) {
    inChild(
        [&](HeadlessMedicalAttachmentForm& f) {
          // Typed before the pause so that the tables already differ from the original state while
          // the session is still alive. The last name and the save come after the pause.
          f.type("LabHcpcs1", "82565");
          f.type("LabHcpcs3", "84520");
          pause();
          f.type("EsrdPatLastName", "ROE");
          f.click("BtnSave");
        },
        kDoc);
  });
  header.Open();
  header.SetTag("M_MEDNUM");
  ASSERT_TRUE(live.paused());
  const kill::DocumentRows during = kill::DocumentAt(data, "BCMEDAT", kDoc);
  // Makes sure there is something a mistaken rollback could undo; without a difference the
  // following checks would prove nothing.
  EXPECT_NE(during, before);
  // The rollback must count no document and leave the rows, the backup at -12 and the journal as
  // they are, since the live session still needs them.
  EXPECT_EQ(rs::RollBackInterruptedEdits(ctx()), 0);
  EXPECT_EQ(kill::DocumentAt(data, "BCMEDAT", kDoc), during);
  EXPECT_FALSE(kill::NothingAt(data, "BCMEDAT", -kDoc));
  EXPECT_FALSE(kill::JournalsIn(data).empty());
  EXPECT_FALSE(show(kDoc));  // its lock is held
  // Only now does the session finish. Its save must succeed as if nobody had looked, and then
  // clear away its backup and journal.
  EXPECT_TRUE(live.ResumeToEnd());
  EXPECT_EQ(headerRows(kDoc), std::vector<std::string>{"ROE"});
  EXPECT_TRUE(kill::NothingAt(data, "BCMEDAT", -kDoc));
  EXPECT_TRUE(kill::JournalsIn(data).empty());
}

}  // namespace
}  // namespace attachments::medical
