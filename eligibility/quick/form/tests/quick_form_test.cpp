// The quick request form headless over the real request tables of both
// kinds and a small rule table, entered through its entry points with a
// script as the user and scripted reference choices.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "claims/save/tests/edit_reference_tables.h"
#include "core/recordsets/edit_sessions.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/recordsets/testing/killed_edit.h"
#include "claims/framework/linked_field.h"
#include "edits/edit_engine.h"
#include "edits/program_exit.h"
#include "eligibility/entry/tests/request_tables.h"
#include "eligibility/preferences/eligibility_parties.h"
#include "eligibility/quick/form/headless_lite_form.h"
#include "eligibility/quick/form/quick_entry.h"
#include "platform/testing/child_starter.h"

namespace eligibility::quick {
namespace {

namespace fw = claims::framework;
using claims::save::testing_support::AddRule;

// The reference dialogs as a script: the payer the user picks, no providers.
class ScriptedParties : public EligibilityParties {
 public:
  // Accepts at once with a payer whose LOB follows the kind asked for.
  // ASavedRequestStoresTheQuickHeaderAndNoLine looks for these same values in the stored header,
  // so a change here must be made there too.
  bool SelectReferencePayer(const parties::TPayerSelectionOptions& options, parties::TPayerSelection& p) override {
    p.PayerID = "12345";
    p.LOB = options.Institutional ? "MCA" : "MCB";
    p.Usage = "B";
    p.Description = "ACME HEALTH";
    return true;
  }
  // False stands for a dialog left without a pick, so no test gets a provider from a selection.
  bool SelectProviderUB92(const parties::TProviderSelectionOptions&, parties::TProviderSelection&) override {
    return false;
  }
  bool SelectProvider1500(const parties::TProvider1500SelectionOptions&, parties::TProvider1500Selection&) override {
    return false;
  }
  // Finds whatever payer it is asked for and echoes the ID and LOB, so a preferred payer such as
  // P1 resolves without a reference row.
  bool RetrievePayer(const std::string& id, const std::string& lob, bool, bool, parties::TPayerSelection& p) override {
    p.PayerID = id;
    p.LOB = lob;
    p.Usage = "B";
    p.Description = "PREFERRED " + id;
    p.Found = true;
    return true;
  }
  // No provider is ever found, which is why the first activation test expects the focus to wait in
  // cbProvider.
  bool RetrieveProviderUB92(std::int32_t, parties::TProviderSelection&) override { return false; }
  bool RetrieveProvider1500(std::int32_t, parties::TProvider1500Selection&) override { return false; }
};

using entry::testing_support::Kind;

// Runs the real entry points with a headless form. The script is called while the form is shown,
// so its expectations run inside enter(), and what must be checked after the close goes out
// through captured variables or the stored row.
class LiteEntry : public entry::testing_support::RequestKindTables {
 protected:
  // The base class goes first because the tables and rows added here build on what it sets up.
  // TearDown undoes the steps and calls the base class last.
  void SetUp() override {
    RequestKindTables::SetUp();
    CreateTables({"Eligibility Service Types", "Place of Service Codes", "Place of Service Assignments"});
    addRow("ELSRVTP", {{"ELSV_CODE", "1"}, {"ELSV_DESC", "Medical Care"}});
    addRow("ELSRVTP", {{"ELSV_CODE", "30"}, {"ELSV_DESC", "Health Benefit Plan Coverage"}});
    addRow("POS", {{"POS_CODE", "11"}, {"POS_DESC", "OFFICE"}});
    // The edit engine is reset here and again in TearDown, so that rules one test adds with
    // AddRule don't carry over into the next.
    edits::ResetEditEngine();
    core::Core& program = core::core();
    // These settings belong to the program and outlive the fixture, so the copy taken here is put
    // back in TearDown. Support is switched on for both kinds because AnotherKindRebuildsTheForm
    // opens both, whatever its parameter.
    saved = program.settings;
    program.settings.EnableUB92Ansi270EligibilitySupport = program.settings.Enable1500Ansi270EligibilitySupport = true;
    // Only createForm is replaced; the rest of the environment is the base fixture's. The lambdas
    // hold this, so points must not outlive the fixture.
    points = std::make_unique<LiteEntryPoints>([this](bool inst) {
      fw::ClaimCycleEnvironment env = environment(inst);
      env.createForm = [this, inst]() -> std::unique_ptr<fw::ClaimHostForm> {
        // Counts the forms built, not the requests opened. A kept form that serves a second
        // request leaves the count alone.
        ++made;
        auto f = std::make_unique<HeadlessLiteForm>(document::RequestKindOf(inst), *c, ui, parties);
        f->headerTable = [this, inst] { return &header(inst); };
        // Reads the script member at each showing, so a test can swap the script between two calls
        // of enter() even when the same form is used again. The cast holds because createForm
        // builds nothing but HeadlessLiteForm.
        f->whileShown = [this](LiteForm& form) {
          if (script) script(static_cast<HeadlessLiteForm&>(form));
        };
        // With failing empty no step fails; otherwise just the step it names does.
        f->failStep = [this](StartStep s) { return failing && *failing == s; };
        form = f.get();
        return f;
      };
      return env;
    });
  }
  void TearDown() override {
    // The entry points go first, since the form they keep works on the header tables that
    // closeHeaders closes next.
    points.reset();
    closeHeaders();
    edits::ResetEditEngine();
    core::core().settings = saved;
    RequestKindTables::TearDown();
  }

  std::string field(long n, const char* name) {
    const std::vector<std::string> v = rows(kind().HeaderTable, "E_REQNUM", n, name);
    return v.empty() ? "<none>" : v.at(0);
  }
  // Reads the kind's preferences, changes two of them and stores the whole set, so the others keep
  // their values. Call it before enter(), because the choices are filled while the form starts.
  void preferences(bool fullSelection, const std::string& payers = {}) {
    EligibilityPreferences p = PreferencesOf(c->settings, inst());
    p.Checks[kAllowServiceTypeFullPayerSelection] = fullSelection;
    p.PreferredPayers = payers;
    StorePreferences(c->settings, inst(), p);
  }
  // Gives the number of the saved request, or 0 when the request was cancelled or could not be
  // started.
  long enter() { return points->EnterEligibilityRequestLite(inst()); }
  // Compares only the beginning of each text, because some messages end in a part that varies,
  // such as the return code after "rc = ".
  bool said(const std::string& start) const {
    for (const auto& t : ui.texts())
      if (t.rfind(start, 0) == 0) return true;
    return false;
  }
  // Picks the "<< Select From Payer Reference File >>" entry.
  static void pickReferencePayer(HeadlessLiteForm& f) {
    // The entry is the last of the payer list, after the preferred ones. It needs
    // preferences(true); with an empty list the index would be -1.
    const int last = static_cast<int>(f.choices().payerItems().size()) - 1;
    f.choices().cbPayerChange(last);
  }
  // Keeps the order of the error list, so comparing the result checks the order as well as the
  // texts.
  static std::vector<std::string> messages(const LiteForm& f) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < f.errors().size(); ++i) out.push_back(f.errors()[i].Messages);
    return out;
  }

  ScriptedParties parties;
  std::unique_ptr<LiteEntryPoints> points;
  HeadlessLiteForm* form = nullptr;
  std::function<void(HeadlessLiteForm&)> script;
  std::optional<StartStep> failing;
  int made = 0;
  core::Settings saved;
};

// Each TEST_P runs once per kind, with the name as its suffix, for example
// Kinds/LiteEntry.TheDateChecksOfTheForm/Professional.
INSTANTIATE_TEST_SUITE_P(Kinds, LiteEntry,
                         ::testing::Values(Kind{"Institutional", true}, Kind{"Professional", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(LiteEntry, ASavedRequestStoresTheQuickHeaderAndNoLine) {
  preferences(true);
  script = [](HeadlessLiteForm& f) {
    EXPECT_EQ(f.view().activeControl(), "cbPayer");  // only the selection entry: nothing preselected
    pickReferencePayer(f);
    f.type("SubMemberID", "W123");
    f.type("SubLastName", "SMITH");
    // Only the thru date is typed. The save uses it for both service dates, so E_SERVFROM and
    // E_SERVTHRU become 20260315 while the from date's own field, E_SBDTFR01, stays blank.
    f.type("PatSubEligDateThru1", "03/15/2026");
    f.click("BtnSave");
    EXPECT_FALSE(f.IsVisible());
  };
  const long n = enter();
  ASSERT_GT(n, 0);
  EXPECT_EQ(field(n, "E_LOCATION"), "EL");
  EXPECT_EQ(field(n, "E_STATUS"), "CLN");
  EXPECT_EQ(field(n, "E_CLERK"), "CLERK1");
  EXPECT_EQ(field(n, "E_DTADD"), document::TodayText());
  EXPECT_EQ(field(n, "E_REQTYPE"), "13");
  EXPECT_EQ(field(n, "E_TRNTYPE"), "");
  EXPECT_EQ(field(n, "E_ISIDCD"), "PR");
  EXPECT_EQ(field(n, "E_IRIDCD"), "1P");
  // The payer fields come from ScriptedParties::SelectReferencePayer, not from typing, so they
  // show that the pick reached the header row.
  EXPECT_EQ(field(n, "E_ISID01"), "12345");
  EXPECT_EQ(field(n, "E_LOB"), inst() ? "MCA" : "MCB");
  EXPECT_EQ(field(n, "E_ISORGNM"), "ACME HEALTH");
  EXPECT_EQ(field(n, "E_ISIDQ01"), "PI");
  EXPECT_EQ(field(n, "E_ISENTY"), "2");
  // The script never touches the service type, so 30 is what a request holds when the user leaves
  // that box alone.
  EXPECT_EQ(field(n, "E_SVTYPE"), "30");
  EXPECT_EQ(field(n, "E_SBID01"), "W123");
  EXPECT_EQ(field(n, "E_SBLNAME"), "SMITH");
  EXPECT_EQ(field(n, "E_SBDTFR01"), "");
  EXPECT_EQ(field(n, "E_SERVFROM"), "20260315");
  EXPECT_EQ(field(n, "E_SERVTHRU"), "20260315");
  // The quick form writes the header only; a row in the lines table would mean the full entry's
  // path had run.
  EXPECT_TRUE(rows(kind().LinesTable, "EL_REQNUM", n, "EL_LINE").empty());
  // A normal save ends the lock itself, so the message about an unexpected unlock must not appear.
  EXPECT_FALSE(said("EnterEligibilityRequestLite(): Eligibility request was unlocked unexpectedly."));
}

// Once the form has accepted the Save and closed, the request stands: killed
// just after Save returned, the next start finds it as saved.
TEST_P(LiteEntry, AKillJustAfterSaveReturnedLeavesTheRequestAsSaved) {
  preferences(true);
  closeHeaders();
  // The child is killed before enter() can return the number, so it sends the number through this
  // pipe as soon as the form is shown.
  int numberPipe[2];
  ASSERT_EQ(pipe(numberPipe), 0);
  int status = -1;
  {
    platform::testing::ChildStarter program([this, &numberPipe](const platform::testing::ChildStarter::Request&) {
      close(numberPipe[0]);
      // Handles of its own: a lock through a shared descriptor outlives it.
      openHeaders();
      script = [&numberPipe](HeadlessLiteForm& f) {
        const long n = f.requestNumber();
        // Exit code 4 means the number could not be sent and 3, below, that enter() came back
        // without the kill. Both fail the check for SIGKILL and appear in its output.
        if (write(numberPipe[1], &n, sizeof n) != sizeof n) _exit(4);
        pickReferencePayer(f);
        f.type("SubMemberID", "W123");
        f.type("SubLastName", "SMITH");
        f.click("BtnSave");
        // Kills only once the Save has closed the form. After a refused Save the child lives on,
        // and the parent sees that it was not killed.
        if (!f.IsVisible()) ::kill(::getpid(), SIGKILL);
      };
      enter();
      // _exit skips the destructors and exit handlers the child inherited, so it does not run the
      // parent's clean-up a second time.
      _exit(3);
    });
    status = program.run(0, 0);
  }
  // The starter gone, this is the last writer's end: a child that told
  // nothing reads as the end of the pipe.
  close(numberPipe[1]);
  long n = 0;
  const bool told = read(numberPipe[0], &n, sizeof n) == sizeof n;
  close(numberPipe[0]);
  openHeaders();
  ASSERT_TRUE(told);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  // Does what the next start does with edits left open. Had the Save returned before its edit was
  // complete, this would undo it and the fields below would not hold the saved values.
  core::recordsets::RollBackInterruptedEdits(
      core::recordsets::RecordSetContext{engine.Handle(), data, "CLERK1", c.get()});
  EXPECT_EQ(field(n, "E_STATUS"), "CLN");
  EXPECT_EQ(field(n, "E_SBID01"), "W123");
  EXPECT_EQ(field(n, "E_SBLNAME"), "SMITH");
  // No journal may remain, or a later start could still find an edit to undo.
  EXPECT_TRUE(core::recordsets::testing_support::JournalsIn(data).empty());
}

TEST_P(LiteEntry, CancelAsksNoKeepsTheFormYesDeletesAndTheNumberIsNotReused) {
  long first = 0;
  // The number is taken while the form is shown, because enter() returns 0 for an abandoned
  // request.
  script = [&](HeadlessLiteForm& f) {
    first = f.requestNumber();
    // The question is asked inside the click, so the answer has to be queued before it.
    ui.answerNext(platform::ModalResult::no);
    f.click("BtnClose");
    EXPECT_TRUE(f.IsVisible());
    ui.answerNext(platform::ModalResult::yes);
    f.click("BtnClose");
    EXPECT_FALSE(f.IsVisible());
  };
  EXPECT_EQ(enter(), 0);
  ASSERT_GT(first, 0);
  EXPECT_TRUE(said("Are you sure you wish to abandon these changes?"));
  // Enter on the question keeps the work, as on the claim forms.
  for (const platform::RecordedCall& call : ui.calls())
    if (call.type == platform::RecordedCall::Type::confirm) EXPECT_EQ(call.defaultButton, platform::Button::no);
  EXPECT_EQ(field(first, "E_STATUS"), "<none>");
  long second = 0;
  script = [&](HeadlessLiteForm& f) {
    second = f.requestNumber();
    ui.answerNext(platform::ModalResult::yes);
    f.click("BtnClose");
  };
  EXPECT_EQ(enter(), 0);
  // The deleted request leaves a gap: its number is not handed out again, even though no row holds
  // it.
  EXPECT_GT(second, first);
  EXPECT_EQ(made, 1);  // the kept form served both
}

TEST_P(LiteEntry, AFatalRuleOnTheEmptyPayerRefusesTheSaveUntilSaveWithFatal) {
  // Each rule demands a value that is not blank, so all three fail on a request where nothing was
  // chosen or typed.
  AddRule({kind().HeaderTable, "E_ISID01", 'F', "LEN(TRIM(E_ISID01)) > 0", "Payer ID Is Required", true});
  AddRule({kind().HeaderTable, "E_IRID01", 'F', "LEN(TRIM(E_IRID01)) > 0", "Receiver ID Is Required"});
  AddRule({kind().HeaderTable, "E_SBID01", 'F', "LEN(TRIM(E_SBID01)) > 0", "Member ID Is Required"});
  preferences(false);
  script = [](HeadlessLiteForm& f) {
    // Without full selection or preferred payers there is nothing to list, and the provider box
    // stays disabled while no payer is chosen.
    EXPECT_TRUE(f.choices().payerItems().empty());
    EXPECT_FALSE(f.view().enabled("cbProvider"));
    // Puts the focus well away from the payer, so that finding it in cbPayer later proves that the
    // refused save moved it.
    f.view().setFocus("PatSubEligDateFrom1");
    f.click("BtnSave");
    ASSERT_TRUE(f.IsVisible());
    // The list follows the screen positions: payer and receiver have base 1,000,000 and the member
    // ID base 2,000,000.
    EXPECT_EQ(messages(f), (std::vector<std::string>{"Payer ID Is Required", "Receiver ID Is Required",
                                                     "Member ID Is Required"}));
    EXPECT_EQ(f.errors()[0].Position, 1'000'000);  // listed under cbPayer
    EXPECT_EQ(f.view().activeControl(), "cbPayer");
    EXPECT_EQ(f.view().value("lblErrorMessage"), "Payer ID Is Required");
    EXPECT_EQ(f.view().value("BtnSaveWithErrors"), "Sav&e With Fatal");
    EXPECT_TRUE(f.view().visible("BtnErrorList"));
    // The blink: on in the field error colour, off in the window colour.
    f.FlashErrorTimerTimer();
    EXPECT_EQ(f.view().colour("cbPayer"), 255u);
    f.FlashErrorTimerTimer();
    EXPECT_EQ(f.view().colour("cbPayer"), fw::kClWindow);
    // Tab passes over the disabled provider box once.
    EXPECT_TRUE(f.FormShortCut({fw::vkTab, fw::ssNone}));
    EXPECT_EQ(f.view().activeControl(), "SubMemberID");
    EXPECT_EQ(f.headlessView().selectedAll(), "SubMemberID");
    // The message label follows the focus from error to error, so it now shows the member ID's
    // text and not the receiver's.
    EXPECT_EQ(f.view().value("lblErrorMessage"), "Member ID Is Required");
    EXPECT_TRUE(f.FormShortCut({fw::vkEscape, fw::ssNone}));  // the blink stops
    EXPECT_EQ(f.view().value("lblErrorMessage"), "");
    EXPECT_FALSE(f.FormShortCut({fw::vkTab, fw::ssNone}));  // no hopping without it
    // The same errors are still there, but this button stores the request anyway, with status ERF
    // where a clean save gives CLN.
    f.click("BtnSaveWithErrors");
    EXPECT_FALSE(f.IsVisible());
  };
  const long n = enter();
  ASSERT_GT(n, 0);
  EXPECT_EQ(field(n, "E_STATUS"), "ERF");
  EXPECT_EQ(field(n, "E_SERVFROM"), document::TodayText());  // no eligibility dates: the day added
}

TEST_P(LiteEntry, AnotherKindRebuildsTheForm) {
  script = [](HeadlessLiteForm& f) {
    // The script ends with the request neither saved nor closed, so a yes is queued before each
    // opening for the question about abandoning it.
    f.view().setFocus("BtnClose");
  };
  ui.answerNext(platform::ModalResult::yes);
  points->EnterEligibilityRequestLite(true);
  ui.answerNext(platform::ModalResult::yes);
  points->EnterEligibilityRequestLite(false);
  // Two openings of different kinds need two forms. The third has the kind of the second and uses
  // its form again, so the count stays at 2.
  EXPECT_EQ(made, 2);
  ui.answerNext(platform::ModalResult::yes);
  points->EnterEligibilityRequestLite(false);
  EXPECT_EQ(made, 2);
}

TEST_P(LiteEntry, AFailedStartSaysOneThingAndNoUnlockBox) {
  struct Case {
    StartStep step;
    const char* text;
  };
  // The texts of the last two cases stop where the variable part begins; said() matches on the
  // beginning.
  const Case cases[] = {{StartStep::NextId, "Unable to generate a unique Eligibility Request Number."},
                        {StartStep::Append, "Eligibility Request append failed (append) ... Error = ["},
                        {StartStep::Lock, "Eligibility Request lock failed (append) ... rc = "}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    // Drops the texts of the previous case, so that each message must come from its own failure.
    ui.clear();
    failing = k.step;
    bool shown = false;
    // A failed start must end before the form is shown, so the script only records that it ran.
    script = [&](HeadlessLiteForm&) { shown = true; };
    EXPECT_EQ(enter(), 0);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(said(k.text));
    EXPECT_FALSE(said("EnterEligibilityRequestLite(): Eligibility request was unlocked unexpectedly."));
  }
}

TEST_P(LiteEntry, TheRelationshipEighteenClearsAndDisablesThePatient) {
  script = [](HeadlessLiteForm& f) {
    // The patient edits are filled first, so that the empty values below show a clearing and not
    // edits that were never used.
    f.type("PatLastName", "DOE");
    f.type("PatDOB", "01/02/1990");
    f.type("SubPatientRel", "18");
    for (std::string_view p : kPatientControls) {
      EXPECT_EQ(f.view().value(p), "") << p;
      EXPECT_FALSE(f.view().enabled(p)) << p;
      EXPECT_EQ(f.view().colour(p), fw::kClBtnFace) << p;
    }
    // Left again unchanged: nothing is cleared (the value set behind it stays).
    f.headlessView().setValue("PatLastName", "KEPT");
    // Entering and leaving the relationship without a change runs its exit again. KEPT survives
    // because the patient is cleared only after a change.
    f.view().setFocus("SubPatientRel");
    f.view().setFocus("SubGender");
    EXPECT_EQ(f.view().value("PatLastName"), "KEPT");
    // Removes KEPT by hand, so the empty values expected after 01 do not depend on a second
    // clearing.
    f.headlessView().setValue("PatLastName", "");
    // Another relationship enables the patient edits again but does not bring back DOE or the
    // birth date.
    f.type("SubPatientRel", "01");
    for (std::string_view p : kPatientControls) {
      EXPECT_TRUE(f.view().enabled(p)) << p;
      EXPECT_EQ(f.view().value(p), "") << p;
      EXPECT_EQ(f.view().colour(p), fw::kClWindow) << p;
    }
    f.FormCloseQuery();
  };
  // Queued before enter(), since the FormCloseQuery at the end of the script asks whether to
  // abandon the request.
  ui.answerNext(platform::ModalResult::yes);
  enter();
}

TEST_P(LiteEntry, TheDateChecksOfTheForm) {
  struct Case {
    const char* control;
    const char* date;
    bool skipToday;
    const char* message;  // "" none
  };
  // The cases sit on the edges. 01/01/1880 passes and 12/31/1879 fails; SubDOB takes 07/04/1776
  // but refuses the day before. The far future passes for an eligibility date, and for a birth
  // date only with the today check skipped.
  const Case cases[] = {
      {"PatSubEligDateFrom1", "01/01/2999", false, ""},
      {"PatDOB", "01/01/2999", false, "Future Dates Not Allowed"},
      {"PatDOB", "01/01/2999", true, ""},
      {"SubDOB", "07/04/1776", false, ""},
      {"SubDOB", "07/03/1776", false, "Subscriber Birth Date Prior To 1/1/1880 Not Allowed"},
      {"PatDOB", "12/31/1879", false, "Patient Birth Date Prior To 1/1/1880 Not Allowed"},
      {"PatSubEligDateThru1", "12/31/1879", false, "Dates Prior To 1/1/1880 Not Allowed"},
      {"PatDOB", "01/01/1880", false, ""},
  };
  script = [&](HeadlessLiteForm& f) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.control) + " " + k.date);
      // Set before type(), because the date is checked when the field is left, inside that call.
      c->settings.SkipDateVersusTodayCheck = k.skipToday;
      f.type(k.control, k.date);
      const std::vector<std::string> found = messages(f);
      if (*k.message == 0) {
        EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
      } else {
        // Compares the whole list, so a second finding for the same date would fail too.
        EXPECT_EQ(found, std::vector<std::string>{k.message});
        EXPECT_EQ(f.view().activeControl(), k.control);  // the focus went back
      }
      // Empties the edit, so that neither the date nor its error reaches the next case.
      f.type(k.control, "");
    }
    c->settings.SkipDateVersusTodayCheck = false;
    ui.answerNext(platform::ModalResult::yes);
    f.click("BtnClose");
  };
  enter();
}

TEST_P(LiteEntry, OnlyTheHeaderPrefixBindsAnyOtherEndsTheProgram) {
  struct Ended {
    int code;
  };
  // This saved holds the exit handler and hides the fixture's member of the same name, which holds
  // the settings.
  auto saved = edits::ProgramExitHandler();
  // Throws where the program would end, so the test process survives and the catch below can check
  // the code.
  edits::ProgramExitHandler() = [](int code) { throw Ended{code}; };
  script = [](HeadlessLiteForm& f) {
    fw::LinkedBinding b;
    fw::ResolveLinkedField(LitePrefixes(f.kind()), "SubMemberID", "E_SBID01", {}, b);
    // An E_ field binds to the header table of the form's kind. The EL_ field on the next line has
    // no entry in the prefixes, so the call reports it and ends the program with code 500.
    EXPECT_EQ(b.table, f.kind().HeaderTable);
    fw::ResolveLinkedField(LitePrefixes(f.kind()), "PatFoo", "EL_SVTYPE", {}, b);
  };
  try {
    enter();
    // Reached only when the wrong prefix was accepted and the form closed normally.
    ADD_FAILURE() << "the program went on";
  } catch (const Ended& e) {
    EXPECT_EQ(e.code, 500);
  }
  edits::ProgramExitHandler() = saved;
  EXPECT_TRUE(said("Invalid Linked Field: [Control = 'PatFoo' ; LinkedField = 'EL_SVTYPE']."));
}

// A missing date takes the other one's value: only thru 20260310 gives 20260310 for both. With
// neither, both become the day added, here 20260101. ServiceDates is static, so no form or table
// is needed.
TEST(LiteRules, TheServiceDates) {
  struct Case {
    const char *from, *thru, *wantFrom, *wantThru;
  };
  const Case cases[] = {{"", "", "20260101", "20260101"},
                        {"", "20260310", "20260310", "20260310"},
                        {"20260305", "", "20260305", "20260305"},
                        {"20260305", "20260310", "20260305", "20260310"}};
  for (const Case& k : cases) {
    const auto [from, thru] = LiteForm::ServiceDates(k.from, k.thru, "20260101");
    EXPECT_EQ(from, k.wantFrom);
    EXPECT_EQ(thru, k.wantThru);
  }
}

TEST_P(LiteEntry, FirstActivationFocusAndKeys) {
  // The preferred payer's LOB has to suit the kind, MCA or MCB, as in ScriptedParties.
  preferences(true, "P1|" + std::string(inst() ? "MCA" : "MCB") + "|B|");
  script = [this](HeadlessLiteForm& f) {
    // A preferred payer is preselected; no provider can be: the focus waits in cbProvider.
    EXPECT_EQ(f.choices().selected(ChoiceBox::Payer), 0);
    EXPECT_EQ(f.view().activeControl(), "cbProvider");
    std::string copied = "x";
    f.ports().setClipboardText = [&copied](const std::string& t) { copied = t; };
    f.view().setFocus("SubMemberID");
    EXPECT_TRUE(f.FormShortCut({fw::vkF3, fw::ssAlt}));
    // Alt+F3 copies the table and field the focused edit is bound to. The table name differs
    // between the kinds, the field does not.
    EXPECT_EQ(copied, std::string(inst() ? "BCELGRQ" : "BSELGRQ") + "->E_SBID01");
    f.view().setFocus("cbPayer");
    EXPECT_TRUE(f.FormShortCut({fw::vkF3, fw::ssAlt}));
    // cbPayer is bound to no field, so the copy is empty. It replaces the text of the previous
    // copy, which proves that the key reached the clipboard port again.
    EXPECT_EQ(copied, "");
    EXPECT_FALSE(f.FormShortCut({fw::vkEscape, fw::ssNone}));  // nothing blinking
    EXPECT_TRUE(f.FormShortCut({fw::vkUp, fw::ssNone}));       // consumed everywhere
    // Row navigation in the subscriber group.
    struct Move {
      const char* from;
      bool down;
      const char* to;
    };
    // Down from SubFirstName leads to SubPatientRel in the next row. SubDOB has nothing below it,
    // so the target is empty.
    for (const Move& m : {Move{"SubMemberID", true, "SubLastName"}, Move{"SubFirstName", true, "SubPatientRel"},
                          Move{"SubLastName", false, "SubMemberID"}, Move{"SubGender", false, "SubNameSuffix"},
                          Move{"SubPatientRel", true, "SubDOB"}, Move{"SubDOB", true, ""}}) {
      SCOPED_TRACE(m.from);
      EXPECT_EQ(f.RowNavigationTarget(m.from, m.down), m.to);
    }
    f.view().setFocus("SubMemberID");
    // The moves above only ask for the target; this sends the real key and checks that the focus
    // follows.
    f.FormShortCut({fw::vkDown, fw::ssNone});
    EXPECT_EQ(f.view().activeControl(), "SubLastName");
    ui.answerNext(platform::ModalResult::yes);
    // Alt+Q closes the form as BtnClose does, with the same question, so the yes has to be
    // waiting.
    f.FormShortCut({'Q', fw::ssAlt});
    EXPECT_FALSE(f.IsVisible());
  };
  enter();
}

}  // namespace
}  // namespace eligibility::quick
