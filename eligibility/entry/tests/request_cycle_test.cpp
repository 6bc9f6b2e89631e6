// One opening of a request from entry point to final unlock, over the real
// tables of both kinds, with the form logic headless and a script as the
// user: the rows at N and -N, the locks and the messages.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "claims/framework/linked_field.h"
#include "core/create_tables.h"
#include "core/recordsets/record_set_helpers.h"
#include "edits/document_handles.h"
#include "edits/program_exit.h"
#include "eligibility/entry/entry_points.h"
#include "eligibility/entry/headless_request_form.h"
#include "eligibility/entry/tests/request_cycle_fixture.h"
#include "platform/testing/test_paths.h"
#include "shell/startup/demo_data.h"

namespace eligibility::entry {
namespace {

namespace fw = claims::framework;
namespace rs = core::recordsets;

using testing_support::Kind;
using testing_support::kRequest;
using testing_support::RequestCycle;

// The full path of a successful change: the backup rows under -12 exist during the opening, the
// first typed character of an edit turns Close into Cancel, and the save keeps the rows under 12,
// drops the backup and releases the header lock.
TEST_P(RequestCycle, SavedChangesStayAndTheBackupGoes) {
  addRequest(kRequest, "CLN");
  script = [this](HeadlessRequestForm& f) {
    EXPECT_EQ(headerRows(-kRequest), std::vector<std::string>{"DOE"});  // the backup while open
    EXPECT_EQ(lineRows(-kRequest).size(), 3u);
    // The lock is asked for from a second connection, as another user's program would see it.
    EXPECT_TRUE(headerLockedElsewhere(f.opening().headerRecNo));
    EXPECT_FALSE(f.editing());
    f.type("PatLastName", "ROE");
    EXPECT_TRUE(f.editing());
    EXPECT_EQ(f.view().value("BtnClose"), "&Cancel");
    f.click("BtnSave");
  };
  EXPECT_TRUE(show(kRequest));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(headerRows(kRequest), std::vector<std::string>{"ROE"});
  EXPECT_EQ(headerRows(kRequest, "E_STATUS"), std::vector<std::string>{"CLN"});
  EXPECT_EQ(headerRows(kRequest, "E_CLERK"), std::vector<std::string>{"CLERK1"});
  EXPECT_EQ(headerRows(kRequest, "E_SERVFROM"), std::vector<std::string>{"20260301"});  // the date added
  EXPECT_EQ(lineRows(kRequest), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(headerRows(-kRequest).empty());
  EXPECT_TRUE(lineRows(-kRequest).empty());
  // Record 1 is the header of the request added above, so this shows that the lock is gone after
  // the close.
  EXPECT_FALSE(headerLockedElsewhere(1));
  // The streamed text is evaluated only when the check fails, which is when the list has a first
  // element, so the index is valid.
  EXPECT_TRUE(ui.texts().empty()) << ui.texts()[0];
}

TEST_P(RequestCycle, ClosedWithoutChangeKeepsTheRequestAndDropsTheBackup) {
  addRequest(kRequest, "CLN");
  script = [](HeadlessRequestForm& f) {
    EXPECT_EQ(f.view().value("BtnClose"), "&Close");
    EXPECT_FALSE(f.view().enabled("BtnSave"));
    f.click("BtnClose");
  };
  // Closing without an edit counts as success and asks nothing, whereas an abandoned edit makes
  // show return false.
  EXPECT_TRUE(show(kRequest));
  EXPECT_EQ(headerRows(kRequest), std::vector<std::string>{"DOE"});
  EXPECT_EQ(headerRows(kRequest, "E_STATUS"), std::vector<std::string>{"CLN"});
  EXPECT_TRUE(headerRows(-kRequest).empty());
  EXPECT_TRUE(lineRows(-kRequest).empty());
  EXPECT_EQ(lineRows(kRequest).size(), 3u);
}

TEST_P(RequestCycle, CancelledChangesAreRestoredFromTheBackup) {
  addRequest(kRequest, "UNP");
  script = [](HeadlessRequestForm& f) {
    EXPECT_TRUE(f.editing());  // "UNP" opens in edit mode
    EXPECT_TRUE(f.view().enabled("BtnSave"));
    f.type("PatLastName", "ROE");
    f.click("BtnClose");
  };
  // The answer must be queued before show, because the question comes up while show is still
  // running the script.
  ui.answerNext(platform::ModalResult::yes);  // abandon the changes
  EXPECT_FALSE(show(kRequest));
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Are you sure you wish to abandon these changes?"});
  EXPECT_EQ(headerRows(kRequest), std::vector<std::string>{"DOE"});
  EXPECT_EQ(headerRows(kRequest, "E_STATUS"), std::vector<std::string>{"UNP"});
  // The old numbers come back with their gap, unlike after a save, which would have left 1, 2 and
  // 3.
  EXPECT_EQ(lineRows(kRequest), (std::vector<std::string>{"1", "2", "5"}));
  EXPECT_TRUE(headerRows(-kRequest).empty());
  EXPECT_FALSE(headerLockedElsewhere(1));
}

TEST_P(RequestCycle, ACancelledCopyOpenedToBePurgedIsDeleted) {
  addRequest(kRequest, "UNP");
  script = [](HeadlessRequestForm& f) { f.click("BtnClose"); };
  ui.answerNext(platform::ModalResult::yes);  // abandon the changes
  // The third argument marks the request as a copy to be purged: on cancel the rows under 12 are
  // deleted along with the backup instead of being restored.
  EXPECT_FALSE(show(kRequest, false, true));
  EXPECT_TRUE(headerRows(kRequest).empty());
  EXPECT_TRUE(lineRows(kRequest).empty());
  EXPECT_TRUE(headerRows(-kRequest).empty());
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Are you sure you wish to abandon these changes?"});
}

TEST_P(RequestCycle, ANewRequestGetsItsNumberRowsAndDefaultsAndGoesWhenCancelled) {
  // The next free number differs between the kinds, which shows that each kind counts for itself.
  const long first = inst() ? 101 : 201;
  script = [this, first](HeadlessRequestForm& f) {
    EXPECT_EQ(f.opening().requestNumber, first);
    EXPECT_TRUE(f.editing());
    // The defaults are read from the table while the form is open, so they are already stored
    // before the user types anything. The view must show the same values for the two that have a
    // control.
    for (const auto& [field, value] : std::vector<std::pair<const char*, const char*>>{
             {"E_LOCATION", "EL"}, {"E_STATUS", "UNP"}, {"E_CLERK", "CLERK1"}, {"E_REQTYPE", "13"},
             {"E_TRNTYPE", ""}, {"E_ISIDCD", "PR"}, {"E_IRIDCD", "1P"}})
      EXPECT_EQ(headerRows(first, field), std::vector<std::string>{value}) << field;
    EXPECT_EQ(f.view().value("InfoSrcType"), "PR");
    EXPECT_EQ(f.view().value("InfoRcvrType"), "1P");
    EXPECT_EQ(lineRows(first), std::vector<std::string>{"1"});
    EXPECT_GT(f.opening().lines[0].recNo, 0);
    EXPECT_TRUE(headerLockedElsewhere(f.opening().headerRecNo));
    f.click("BtnClose");
  };
  ui.answerNext(platform::ModalResult::yes);  // abandon the changes
  // 0 is the answer for a new request that was not kept; the rows made for it are gone as well.
  EXPECT_EQ(points->EnterEligibilityRequest(inst()), 0);
  EXPECT_TRUE(headerRows(first).empty());
  EXPECT_TRUE(lineRows(first).empty());
  // The number stays consumed; a saved new request gives its number.
  script = [](HeadlessRequestForm& f) {
    f.type("PatLastName", "NEW");
    f.type("InfoSrcLOB", "MCD");
    f.click("BtnSave");
  };
  // The cancelled request above used up its number, so with 101 consumed the saved one becomes
  // 102, or 202 after 201.
  EXPECT_EQ(points->EnterEligibilityRequest(inst()), first + 1);
  EXPECT_EQ(headerRows(first + 1), std::vector<std::string>{"NEW"});
  EXPECT_EQ(lineRows(first + 1), std::vector<std::string>{});  // line 1 held nothing
}

TEST_P(RequestCycle, TheSourceAndReceiverDefaultsFollowTheirSettings) {
  // Both kinds are switched off together so the body works for either parameter. With the defaults
  // on, the same fields hold "PR" and "1P", as the test before this one shows.
  c->settings.DefaultUB92InfoSourceToPayer = c->settings.Default1500InfoSourceToPayer = false;
  c->settings.DefaultUB92InfoReceiverToProvider = c->settings.Default1500InfoReceiverToProvider = false;
  script = [this](HeadlessRequestForm& f) {
    EXPECT_EQ(headerRows(f.opening().requestNumber, "E_ISIDCD"), std::vector<std::string>{""});
    EXPECT_EQ(headerRows(f.opening().requestNumber, "E_IRIDCD"), std::vector<std::string>{""});
    f.click("BtnClose");
  };
  ui.answerNext(platform::ModalResult::yes);  // abandon the changes
  EXPECT_EQ(points->EnterEligibilityRequest(inst()), 0);
}

TEST_P(RequestCycle, ARequestLockedElsewhereOpensNothingAndMakesNoBackup) {
  addRequest(kRequest, "CLN");
  const DATA4 d = d4open(other, (data + kind().HeaderTable).c_str());
  // The second connection takes the lock of record 1, the request's header, and 0 confirms that it
  // got it. Without that the refusal below would prove nothing.
  ASSERT_EQ(d4lock(d, 1), 0);
  EXPECT_FALSE(show(kRequest));
  d4close(d);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{
                            "Unable to lock the requested eligibility request. This request may be locked by another "
                            "user. " + advice()});
  // The lock comes before the backup: a refused opening must not leave rows under -12 behind.
  EXPECT_TRUE(headerRows(-kRequest).empty());
  EXPECT_EQ(shown, 0);
}

TEST_P(RequestCycle, ARequestNotFoundOpensNothing) {
  // No request 99 was added. The message carries the number asked for, and the form is never
  // shown.
  EXPECT_FALSE(show(99));
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Unable to locate eligibility request record (99). This request may "
                                                 "have been deleted by another user. " + advice()});
  EXPECT_EQ(shown, 0);
}

TEST_P(RequestCycle, ALostHeaderLockIsReportedAndTheOutcomeStillSettled) {
  addRequest(kRequest, "CLN");
  script = [this](HeadlessRequestForm& f) {
    // The script releases the lock behind the form's back, through the header table the form
    // itself uses, so the loss is first noticed when the opening is being settled.
    d4unlock(header(inst()).DataHandle());
    f.click("BtnClose");
  };
  // The lost lock is reported but does not change the result: the close still succeeds and the
  // backup is still removed.
  EXPECT_TRUE(show(kRequest));
  EXPECT_TRUE(said("ShowEligibilityRequest(): Eligibility request was unlocked unexpectedly."));
  EXPECT_TRUE(headerRows(-kRequest).empty());
  ui.clear();
  // The same loss for a new request. This one opens in edit mode, so the close asks its question,
  // and the message starts with the name of the other entry point.
  script = [this](HeadlessRequestForm& f) {
    d4unlock(header(inst()).DataHandle());
    f.click("BtnClose");
  };
  ui.answerNext(platform::ModalResult::yes);  // abandon the changes
  EXPECT_EQ(points->EnterEligibilityRequest(inst()), 0);
  EXPECT_TRUE(said("EnterEligibilityRequest(): Eligibility request was unlocked unexpectedly."));
}

// One failing step and a fixed part of the message it must cause.
struct StepCase {
  NewRowStep step;
  const char* message;
};

TEST_P(RequestCycle, AFailedStepOfANewRequestLeavesNoRequestBehind) {
  const StepCase cases[] = {
      {NewRowStep::HeaderAppend, "Eligibility Request append failed (append) ... Error = ["},
      {NewRowStep::HeaderLock, "Eligibility Request lock failed (append) ... rc = -50 ["},
      {NewRowStep::LineAppend, "Unable to append Eligibility Request Lines table record."},
      {NewRowStep::LineLock, "Eligibility Request Lines lock failed (append) ... rc = -50 ["},
  };
  // Counted up after each pass, because a failed attempt uses up its number too: 101 to 104 for
  // one kind and 201 to 204 for the other.
  long number = inst() ? 101 : 201;
  for (const StepCase& s : cases) {
    SCOPED_TRACE(s.message);
    ui.clear();
    failing = s.step;
    EXPECT_EQ(points->EnterEligibilityRequest(inst()), 0);
    EXPECT_EQ(shown, 0);
    bool found = false;
    // The fixed part may stand anywhere in a message, so this searches inside each text instead of
    // comparing its start.
    for (const auto& t : ui.texts()) found = found || t.find(s.message) != std::string::npos;
    // The list can be empty when this check fails, so the first text is read only if there is one.
    EXPECT_TRUE(found) << (ui.texts().empty() ? "" : ui.texts()[0]);
    EXPECT_EQ(ui.texts().size(), 1u) << ::testing::PrintToString(ui.texts());
    EXPECT_TRUE(headerRows(number).empty());
    // Number 0 is asked for as well, so that a header row which never received its number would
    // not go unnoticed.
    EXPECT_TRUE(headerRows(0).empty());
    EXPECT_TRUE(lineRows(number).empty());
    ++number;
  }
  // With the failures switched off again, record 1 must be free: the failed steps may not leave a
  // lock behind.
  failing.reset();
  EXPECT_FALSE(headerLockedElsewhere(1));
}

// The form never opens, so the opening is no success: a request opened to
// view or update stays as it was, a fresh copy (purged when cancelled) goes.
TEST_P(RequestCycle, AnInvalidLineNumberStopsTheOpeningAndLeavesTheRequestAsItWas) {
  for (const bool freshCopy : {true, false}) {  // the copy goes, so the request can be added again
    SCOPED_TRACE(freshCopy ? "fresh copy" : "update");
    ui.clear();
    addRequest(kRequest, "UNP");
    addRow(kind().LinesTable, {{"EL_REQNUM", std::to_string(kRequest)}, {"EL_LINE", "501"}});
    EXPECT_FALSE(show(kRequest, false, freshCopy));
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(ui.texts().size(), 1u) << ::testing::PrintToString(ui.texts());
    // Compares the beginning of the message only; 12 is the request and 501 the line just added.
    EXPECT_EQ(ui.texts()[0].rfind(
                  "An invalid Eligibility Request line number has been found. [Request: 12 ; Line: 501].", 0),
              0u);
    if (freshCopy) {
      EXPECT_TRUE(headerRows(kRequest).empty());
      EXPECT_TRUE(lineRows(kRequest).empty());
    } else {
      // The lines keep their numbers, gap and bad line included, so the failed opening renumbered
      // and removed nothing.
      EXPECT_EQ(lineRows(kRequest), (std::vector<std::string>{"1", "2", "5", "501"}));
    }
    EXPECT_TRUE(headerRows(-kRequest).empty());
    EXPECT_FALSE(headerLockedElsewhere(1));
  }
}

TEST_P(RequestCycle, TheRuleFunctionsReadTheLinesWhileTheFormIsOpen) {
  addRequest(kRequest, "CLN");
  // Before the opening no handle is registered for the lines table. The script then finds the
  // form's own handle, and after the close it must be 0 again so that no rule reads a closed
  // table.
  EXPECT_EQ(edits::DocumentTableHandle(kind().LinesTable), 0u);
  script = [this](HeadlessRequestForm& f) {
    EXPECT_EQ(edits::DocumentTableHandle(kind().LinesTable), f.linesTable().DataHandle());
    const DATA4 clone = edits::DocumentTableReadingClone(kind().LinesTable);
    ASSERT_NE(clone, 0u);
    int lines = 0;
    // The loop ends when d4top or d4skip returns something other than 0, as at the end of the
    // file. The table also holds the backup lines under -12 at this moment, so the comparison with
    // 12 is what makes the count 3 and not 6.
    for (int rc = d4top(clone); rc == 0; rc = d4skip(clone, 1))
      lines += f4long(d4field(clone, "EL_REQNUM")) == kRequest ? 1 : 0;
    EXPECT_EQ(lines, 3);
    f.click("BtnClose");
  };
  EXPECT_TRUE(show(kRequest));
  EXPECT_EQ(edits::DocumentTableHandle(kind().LinesTable), 0u);
}

TEST_P(RequestCycle, AFatalRequestOpenedWithSaveAndCloseSavesAtOnceAndCloses) {
  addRequest(kRequest, "ERF");
  // The last argument asks for the save and close. No script is needed, because the form is done
  // before it is shown; status "ERF" becomes "CLN" and the lines are renumbered as in any other
  // save.
  EXPECT_TRUE(show(kRequest, false, false, true));
  EXPECT_EQ(shown, 0);  // closed before the user could do anything
  EXPECT_EQ(headerRows(kRequest, "E_STATUS"), std::vector<std::string>{"CLN"});
  EXPECT_EQ(lineRows(kRequest), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(headerRows(-kRequest).empty());
}

TEST_P(RequestCycle, AReadOnlyOpeningSaysSoHidesSaveAndIgnoresF2AndLineCommands) {
  addRequest(kRequest, "UNP");
  int popups = 0, lineCommands = 0;
  script = [&](HeadlessRequestForm& f) {
    EXPECT_EQ(f.view().value("lblErrorMessage"), "Eligibility request cannot be modified.");
    EXPECT_FALSE(f.view().visible("BtnSave"));
    EXPECT_FALSE(f.editing());  // not even for "UNP"
    EXPECT_TRUE(f.view().readOnly("PatLastName"));
    // The port and the hook below are replaced by counters. The comma first counts the call and
    // then returns true, so a call that slips through is both recorded and treated as handled.
    f.ports().showOwnPopup = [&](std::string_view) { return ++popups, true; };
    f.hooks().lineCommand = [&](fw::FormKey) { return ++lineCommands, true; };
    // The focus is put into a line row so that the line keys would have something to act on.
    f.view().setFocus("ServiceType1");
    // The keys are swallowed: FormShortCut answers true although neither counter may move.
    for (int key : {fw::vkF2, fw::vkF4, fw::vkF5, fw::vkF7, fw::vkF8}) EXPECT_TRUE(f.FormShortCut({key, fw::ssNone}));
    // A click on the hidden button must have no effect, so the status is still "UNP" after the
    // close. That close needs no queued answer, because a read-only form is never in an edit.
    f.click("BtnSave");
    f.click("BtnClose");
  };
  EXPECT_TRUE(show(kRequest, true));
  EXPECT_EQ(popups, 0);
  EXPECT_EQ(lineCommands, 0);
  EXPECT_EQ(headerRows(kRequest, "E_STATUS"), std::vector<std::string>{"UNP"});
  EXPECT_TRUE(headerRows(-kRequest).empty());
}

TEST_P(RequestCycle, AnInvalidLinkedFieldEndsTheProgramAfterPuttingTheRequestBack) {
  addRequest(kRequest, "UNP");
  struct Ended {
    int code;
  };
  auto saved = edits::ProgramExitHandler();
  // The handler is replaced by one that throws, so the test can catch the end of the program and
  // go on. It is shared by the whole test program, which is why the old one is saved first and put
  // back before the remaining checks.
  edits::ProgramExitHandler() = [](int code) { throw Ended{code}; };
  script = [](HeadlessRequestForm& f) {
    f.type("PatLastName", "ROE");
    fw::LinkedBinding b;
    // C_PCN has a prefix this form does not know. Where TryResolveLinkedField would answer false,
    // this call reports the control and field and ends the program.
    fw::ResolveLinkedField(EligibilityPrefixes(f.kind()), "PatFoo", "C_PCN", {}, b);
  };
  try {
    // The exception passes through show, so returning normally from it is the failure here.
    show(kRequest);
    ADD_FAILURE() << "the program went on";
  } catch (const Ended& e) {
    EXPECT_EQ(e.code, 500);
  }
  edits::ProgramExitHandler() = saved;
  EXPECT_TRUE(said("Invalid Linked Field: [Control = 'PatFoo' ; LinkedField = 'C_PCN']."));
  // "ROE" had already been typed, so finding "DOE" and no backup rows shows that the request was
  // restored on the way out.
  EXPECT_EQ(headerRows(kRequest), std::vector<std::string>{"DOE"});
  EXPECT_TRUE(headerRows(-kRequest).empty());
}

TEST_P(RequestCycle, OpeningTheOtherKindRebuildsTheKeptForm) {
  addRequest(kRequest, "CLN");
  script = [](HeadlessRequestForm& f) { f.click("BtnClose"); };
  EXPECT_TRUE(show(kRequest));
  // The second opening of the same kind uses the form of the first again, so the count stays at 1.
  EXPECT_TRUE(show(kRequest));
  EXPECT_EQ(made, 1);  // kept between openings of one kind
  ui.answerNext(platform::ModalResult::yes);  // abandon the changes
  // A new request of the other kind cannot use the kept form, so a second one is made. It opens in
  // edit mode, which is why an answer is queued for its close.
  EXPECT_EQ(points->EnterEligibilityRequest(!inst()), 0);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(&form->kind(), &document::RequestKindOf(!inst()));
  // One form is kept across both kinds: building the new one removed the form of the first kind.
  EXPECT_EQ(points->Cycle(inst()).KeptForm(), nullptr);
  points->FreeForm();
  EXPECT_EQ(points->KeptForm(), nullptr);
}

TEST_P(RequestCycle, TheKeyboardTable) {
  addRequest(kRequest, "CLN");
  std::vector<std::string> clipboard;
  script = [&](HeadlessRequestForm& f) {
    // Alt+F3 copies the table and column behind the focused control; the copies are collected here
    // and compared after the form has closed.
    f.ports().setClipboardText = [&](const std::string& t) { clipboard.push_back(t); };
    fw::HeadlessFormView& v = f.headlessView();
    EXPECT_EQ(v.activeControl(), "PatPCN");
    EXPECT_TRUE(f.FormShortCut({fw::vkF3, fw::ssCtrl | fw::ssShift}));  // Alt+F3's second chord
    v.showPage("tabEBILines");
    v.setFocus("Mod23");
    EXPECT_TRUE(f.FormShortCut({fw::vkF3, fw::ssAlt}));
    v.setFocus("DiagFacIDCode2");
    EXPECT_TRUE(f.FormShortCut({fw::vkF3, fw::ssAlt}));
    // PageDown: the next tab and its first control; the inquiry tab gets
    // its remembered control back.
    EXPECT_TRUE(f.FormShortCut({fw::vkNext, fw::ssNone}));
    EXPECT_EQ(v.currentPage("PageControl1"), "tabSourceReceiver");
    EXPECT_EQ(v.activeControl(), "InfoRcvrType");
    EXPECT_TRUE(f.FormShortCut({fw::vkPrior, fw::ssNone}));
    EXPECT_EQ(v.currentPage("PageControl1"), "tabEBILines");
    EXPECT_EQ(v.activeControl(), "DiagFacIDCode2");
    // Enter moves on; Esc is swallowed; Alt+Q closes.
    EXPECT_TRUE(f.FormShortCut({fw::vkReturn, fw::ssNone}));
    // Enter acts as a move to the next control: from the second code to the type of the third set.
    EXPECT_EQ(v.activeControl(), "DiagFacIDType3");
    EXPECT_TRUE(f.FormShortCut({fw::vkEscape, fw::ssNone}));
    // A plain letter is not a form command. The answer false leaves the key to the focused
    // control, so typing still works.
    EXPECT_FALSE(f.FormShortCut({'A', fw::ssNone}));
    // Alt+Q takes the same way out as the close button, including the abandon question answered by
    // the queued reply.
    EXPECT_TRUE(f.FormShortCut({'Q', fw::ssAlt}));
    EXPECT_FALSE(f.IsVisible());
  };
  ui.answerNext(platform::ModalResult::yes);  // abandon the changes
  EXPECT_FALSE(show(kRequest));  // entering line 3 made its row: an edit, which the close cancels
  const std::string h = kind().HeaderTable, l = kind().LinesTable;
  EXPECT_EQ(clipboard, (std::vector<std::string>{h + "->E_PCN", l + "->EL_PRMOD2", l + "->EL_AICD02"}));
}

TEST_P(RequestCycle, AFullFieldMovesOnAndTheLastDateOfARowPostsATab) {
  addRequest(kRequest, "CLN");
  script = [](HeadlessRequestForm& f) {
    // The port says yes for any control, so that what is tested is where the focus goes and not
    // when a field counts as full.
    f.ports().shouldAutoTab = [](std::string_view) { return true; };
    fw::HeadlessFormView& v = f.headlessView();
    v.setFocus("PatMI");
    v.setValue("PatMI", "Q");
    // The script sets the value and then sends the change event itself, which is what triggers the
    // move. An ordinary field moves the focus directly and posts no key.
    f.ControlEvent("PatMI", fw::ControlEvent::Change);
    EXPECT_EQ(v.activeControl(), "PatNameSuffix");
    EXPECT_TRUE(v.postedKeys().empty());
    v.showPage("tabEBILines");
    v.setFocus("EligDateThru2");
    v.setValue("EligDateThru2", "01/02/2026");
    f.ControlEvent("EligDateThru2", fw::ControlEvent::Change);
    // After the last date of a row the focus stays put and a Tab is posted instead. The normal Tab
    // handling can then do the move from the row to the additional information of that line.
    EXPECT_EQ(v.activeControl(), "EligDateThru2");
    ASSERT_EQ(v.postedKeys().size(), 1u);
    EXPECT_EQ(v.postedKeys().front().key, fw::vkTab);
    // The hook replaces the abandon question, so no answer is queued, and show still reports the
    // cancelled edit with false.
    f.hooks().cancel = [] { return true; };
    f.click("BtnClose");
  };
  EXPECT_FALSE(show(kRequest));  // the typing started an edit: the close cancelled it
}

INSTANTIATE_TEST_SUITE_P(Kinds, RequestCycle,
                         ::testing::Values(Kind{"Institutional", true}, Kind{"Professional", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eligibility::entry

namespace eligibility::entry {
namespace {

// The demo installation's requests open in the form as their status says.
class DemoRequests : public RequestCycle {
 protected:
  // Replaces the base tables with the demo installation's. The order matters: the headers are
  // closed before their files are created anew, the tables are filled, and only then are the
  // headers opened and set to the request number tag again. A failed step ends the setup with its
  // message.
  void SetUp() override {
    RequestCycle::SetUp();
    for (auto& h : headers) h.Close();
    const std::string demo = std::string(kestr::testing::kSourceDir) + "/install/demo";
    const core::CreateTablesResult made = core::CreateTablesFromDictionary(data, kestr::testing::kInstallStru);
    ASSERT_TRUE(made.ok) << made.message;
    const shell::DemoDataResult r = shell::LoadDemoData(data, kestr::testing::kInstallStru, demo + "/tables");
    ASSERT_TRUE(r.ok) << r.message;
    for (auto& h : headers) {
      h.Open();
      h.SetTag("E_REQNUM");
    }
  }
};

TEST_P(DemoRequests, OpenAsTheirStatusSays) {
  struct Case {
    long number;
    bool editing;
    const char* pcn;
  };
  // The two kinds have different demo requests: numbers 1 and 2 for the institutional kind, just
  // number 1 for the other.
  const std::vector<Case> cases = inst() ? std::vector<Case>{{1, false, "DEMO0001"}, {2, true, "DEMO0002"}}
                                         : std::vector<Case>{{1, true, "DEMO0001"}};
  for (const Case& k : cases) {
    // Starts as the opposite of what is expected, so a form that never opened, and thus never ran
    // the script, fails the check.
    bool editing = !k.editing;
    std::string pcn, lines;
    script = [&](HeadlessRequestForm& f) {
      editing = f.editing();
      pcn = f.view().value("PatPCN");
      lines = f.view().value("InfoSrcLOB");
      // Request 2 opens in edit mode, so the hook answers for the user and the list of texts can
      // be expected to stay empty.
      f.hooks().cancel = [] { return true; };
      f.click("BtnClose");
    };
    show(k.number);
    EXPECT_EQ(editing, k.editing) << k.number;
    EXPECT_EQ(pcn, k.pcn) << k.number;
    EXPECT_EQ(lines, inst() ? "MCA" : "MCB") << k.number;
    EXPECT_TRUE(ui.texts().empty()) << ::testing::PrintToString(ui.texts());
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DemoRequests,
                         ::testing::Values(Kind{"Institutional", true}, Kind{"Professional", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eligibility::entry
