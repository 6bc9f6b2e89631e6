/*
 * Runs the print action from claim rows in real tables to the sheets of the print libraries, with
 * the claim list and the dialogs played by Host and Forms. A test adds claims, names the current
 * or checked ones, sets the options to choose, queues answers to the questions and calls run(). It
 * then reads back the library's log, the text of the PDFs, the claim fields and the recorded
 * messages. The first test looks only at the bytes of the request, and the last two call the
 * library directly.
 */
#include "claims/operations/printing/claim_print_run.h"
#include "claims/operations/printing/claim_print_library.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "claims/operations/list/actions/claim_action_run.h"
#include "claims/operations/list/actions/claim_list_action_host.h"
#include "common/text_util.h"
#include "core/recordsets/edit_sessions.h"
#include "core/recordsets/testing/killed_edit.h"
#include "core/sharedtables/main_database_fixture.h"
#include "platform/delphi/clock.h"
#include "platform/testing/wait_until.h"

namespace claims::operations::printing {
namespace {

namespace fs = std::filesystem;
using platform::Button;
using platform::ModalResult;

// Besides answering the run's questions it records two after-effects: that the checks were
// cleared, and the claim on which the list was queried again.
struct Host : list::ClaimListActionHost {
  bool professional = false;
  long current = 0;
  std::vector<list::CheckedClaim> checked;
  bool checksCleared = false;
  // Minus one means that no requery was asked for; no claim in these tests has that number.
  long requeriedOn = -1;
  bool IsProfessional() const override { return professional; }
  bool Busy() const override { return false; }
  void SetBusy(bool) override {}
  bool ArchiveOpen() const override { return false; }
  bool InArchiveView() const override { return false; }
  std::string ArchiveFolder() const override { return {}; }
  list::ClaimHeaderTable HeaderTable() const override { return list::ClaimHeaderTable::Live(professional); }
  list::ClaimTableSwitchCalls TableSwitch() override { return {}; }
  void MarkArchiveChanged() override {}
  bool CurrentRow(long& claim, list::ClaimRowState&) override {
    claim = current;
    // Zero stands for a list without a current row, so a test of the selected claim has to set
    // current first.
    return current > 0;
  }
  std::vector<list::CheckedClaim> CheckedClaimsInOrder() const override { return checked; }
  bool ClaimStillPassesFilter(long) override { return true; }
  bool ClaimPassesFilter(long) override { return true; }
  void ClearCheckedClaims() override { checksCleared = true; }
  void RereadRows() override {}
  void RequeryKeepingPosition(long claim, bool) override { requeriedOn = claim; }
  void SetProgressLabels(const std::string&, const std::string&, const std::string&) override {}
  void ShowCheckedCount(bool) override {}
  void SuspendDisplay(bool) override {}
  void UpdateClaimListActions() override {}
  void FocusGrid() override {}
};

// The dialogs as a person would answer them: the options the test chooses,
// and a progress window that records whether Cancel was live at each call.
struct Forms : ClaimPrintForms {
  // Called as the user's choices and free to change both the request and the state. Left empty,
  // the defaults are confirmed, since ShowOptions answers true in either case.
  std::function<void(common::TClaimPrintRequest&, ClaimPrintDialogState&)> choose;
  // Good for one press: the first window to make Cancel live uses it up, and later windows run
  // through.
  bool pressCancelOnceLive = false;
  std::vector<std::string> modes;
  std::vector<bool> cancelLive;  // at each print call of a progress window

  // Belongs to the run and is gone after it, so what a test wants to see later is kept in Forms.
  struct Progress : ClaimPrintProgress {
    Forms& forms;
    bool live = false, cancel = false;
    explicit Progress(Forms& f) : forms(f) {}
    void SetOpsLabel(const std::string&) override {}
    // The run sets the text once for each print call, so three payer codes leave three entries
    // here.
    void SetProgressText(const std::string&) override { forms.cancelLive.push_back(live); }
    void EnableCancel(bool enabled) override {
      live = enabled;
      // Presses Cancel at the earliest moment a user could. The sheet then being printed still
      // comes out, and the run sees the request before it goes on to the next claim.
      if (enabled && forms.pressCancelOnceLive) {
        forms.pressCancelOnceLive = false;
        cancel = true;
      }
    }
    bool CancelRequested() const override { return cancel; }
    void ClearCancel() override { cancel = false; }
    void Close() override {}
  };

  bool ShowOptions(TClaimPrintOptionsMode mode, common::TClaimPrintRequest& request,
                   ClaimPrintDialogState& state) override {
    modes.push_back(mode == TClaimPrintOptionsMode::cpomOptionsPaper ? "paper options" : "options");
    if (choose) choose(request, state);
    return true;
  }
  std::unique_ptr<ClaimPrintProgress> ShowProgress(TClaimPrintOptionsMode mode, bool) override {
    modes.push_back(mode == TClaimPrintOptionsMode::cpomProgressSingle ? "single" : "multiple");
    return std::make_unique<Progress>(*this);
  }
};

// Creates the tables and links the libraries for both kinds of claim, so a test switches from
// institutional to professional by setting host.professional alone. prefix() turns that into the
// table names: BC for institutional, BS for professional.
class ClaimPrintRunTest : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Institutional Claims", "Institutional Claim Payers", "Institutional Claim Lines",
                  "Professional Claims", "Professional Claim Payers", "Professional Claim Lines",
                  "Professional Claim Line Attachments"});
    fs::create_symlink(KESTR_RWTBCPRN, install + "RWTBCPRN.so");
    fs::create_symlink(KESTR_RWTBSPRN, install + "RWTBSPRN.so");
  }
  const char* prefix() const { return host.professional ? "BS" : "BC"; }
  // The fixture's rows with their numbers stored as numbers.
  void add(const std::string& alias, const core::testing::FieldValues& values) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.AppendStart();
    for (const auto& [name, value] : values) {
      const std::string n = name;
      // These are the numeric columns the tests fill. A new one has to be added here, or its text
      // goes through ReplaceString. std::stod throws when the text does not begin with a number.
      if (n == "CLAIM" || n == "CP_CLAIM" || n == "LINE" || n == "C_TOTCHGS")
        t.ReplaceFloat(name, std::stod(value));
      else
        t.ReplaceString(name, value);
    }
    ASSERT_TRUE(t.AppendEnd());
  }
  // All claims share the first name, the payer and the charges of 1234.5, so the tests tell them
  // apart by number, status, media and last name. In the runs below CLN counts as clean, ERR as
  // non-fatal and ERF as fatal errors; media P marks a claim for paper, and a claim that was moved
  // goes from location CL to TR.
  void addClaim(long n, const char* status, const char* media, const char* last, const char* location = "CL") {
    add(std::string(prefix()) + "CLAIM",
           {{"CLAIM", std::to_string(n)}, {"STATUS", status}, {"MEDIA", media}, {"LOCATION", location},
            {"C_PATLNAME", last}, {"C_PATFNAME", "Ann"}, {"C_LOB", "MC"}, {"C_PAYER_I", "PAY01"},
            {"C_TOTCHGS", "1234.5"}});
  }
  void addPayer(long n, const char* sequence, const char* id, const char* name) {
    add(std::string(prefix()) + "CPAYER", {{"CP_CLAIM", std::to_string(n)}, {"CP_PAYSEQ", sequence},
                                                       {"CP_PAYID", id}, {"CP_PAYLOB", "MC"}, {"CP_PAYNAME", name}});
  }
  std::string field(long n, const char* name) {
    // The table is opened afresh in each call, so the value is read from the table after the run
    // and not from a row held since before it.
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(std::string(prefix()) + "CLAIM");
    t.Open();
    t.SetTag("C_CLAIM");
    // The question mark stands for a claim that was not found, so a missing row cannot pass for an
    // empty field.
    return t.Seek(std::to_string(n)) ? common::Trim(t.FieldAsStringRaw(name)) : "?";
  }
  void run(ClaimPrintEntry entry, ClaimPrintListView view = {}) {
    ClaimPrintRun(*c, host, std::move(view), forms).Run(entry);
  }
  // The sheets the library wrote, in call order.
  std::vector<std::string> calls() {
    // If the log is missing the list stays empty, which is what the tests expect when nothing was
    // printed.
    std::ifstream in(install + "private/print/PRINTRUN.LOG");
    std::vector<std::string> out;
    // The sheet's name stands before the first space of a log line. A line without a space is kept
    // whole, because find then gives npos and substr takes everything.
    for (std::string line; std::getline(in, line);) out.push_back(line.substr(0, line.find(' ')));
    return out;
  }
  std::string sheet(const std::string& name) {
    // The final dash makes pdftotext write to its standard output, which the pipe reads, and
    // -layout keeps the columns in place. The quotes hold a path with spaces together for the
    // shell.
    const std::string command = "pdftotext -layout '" + install + "private/print/" + name + "' -";
    std::string text;
    if (FILE* p = popen(command.c_str(), "r")) {
      // Read in blocks until fread returns nothing. If the sheet does not exist the text stays
      // empty, and the caller's search in it fails.
      char buffer[4096];
      std::size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
      pclose(p);
    }
    return text;
  }
  // Collects the buttons of the questions about moving a claim, always in the order of the inner
  // loop. The buttons of several questions follow one another in the result, so a list of just yes
  // and no also proves that the question was asked once.
  std::vector<Button> questionButtons() {
    std::vector<Button> out;
    for (const auto& call : ui.calls())
      if (call.type == platform::RecordedCall::Type::confirm && call.text.rfind("This claim for", 0) == 0)
        for (Button b : {Button::yes, Button::no, Button::cancel, Button::yesToAll, Button::noToAll})
          if (call.buttons.has(b)) out.push_back(b);
    return out;
  }

  Host host;
  Forms forms;
};

ClaimPrintListView paperView(std::vector<long> listed) {
  ClaimPrintListView v;
  // The numbers are captured by value, because the view is used after this function's argument is
  // gone.
  v.listedClaims = [listed] { return listed; };
  return v;
}

// The library reads the request as raw memory, so the position of each field is a contract between
// the two: a field moved or resized here would have the library read the wrong bytes. The test
// therefore goes by offsets and not by member names.
TEST_F(ClaimPrintRunTest, RequestBytesStandAtTheirOffsets) {
  c->settings.ClaimPrintPrinter1500 = "Front Desk";
  c->settings.ClaimPrintFontName1500 = "Courier New";
  c->settings.ClaimPrintFontSize1500 = 11;
  c->settings.ClaimPrintMarginTop1500 = -3;
  c->settings.ClaimPrintMarginLeft1500 = 2;
  c->settings.ClaimPrintPreprintedMethod1500 = false;
  c->settings.ClaimPrintSignatureDate1500 = true;
  c->settings.ClaimPrintShowDecimal1500 = false;
  c->settings.ClaimPrintEnableDoubleLineCount1500 = true;
  c->settings.ClaimPrintIncludePayerSource1500 = true;
  c->settings.ClaimPrintIncludePayerID1500 = false;
  c->settings.ClaimPrintFormVersion1500 = 3;
  c->settings.AcrobatExePath = "/opt/reader/ACRORD32";
  c->settings.ProductVersion = "Kestr32 Release 4.2 (build 77)";
  c->SessionUserID = "LONGUSERNAME";
  const double started = platform::delphi::EncodeDateTime(2026, 12, 17, 9, 30, 0, 0);
  platform::delphi::ScopedFixedClock clock(started);
  // The four bytes of the session handle all differ, so a wrong offset or byte order would show.
  const common::TClaimPrintRequest r = BuildClaimPrintRequest(*c, true, 0x01020304, started);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
  const auto text = [&](std::size_t offset) {
    // A string is stored as a length byte followed by its characters, so the text starts one past
    // the offset.
    return std::string(reinterpret_cast<const char*>(bytes + offset + 1), bytes[offset]);
  };
  const auto i32 = [&](std::size_t offset) {
    std::int32_t v;
    // Copied rather than read through a cast pointer, which the language's aliasing rules do not
    // allow.
    std::memcpy(&v, bytes + offset, 4);
    return v;
  };
  const auto f64 = [&](std::size_t offset) {
    double v;
    std::memcpy(&v, bytes + offset, 8);
    return v;
  };
  EXPECT_EQ(text(0), data);
  EXPECT_EQ(text(256), c->folders.ProgramDir);
  EXPECT_EQ(text(512), server);
  EXPECT_EQ(text(768), install);
  EXPECT_EQ(i32(1024), 0x01020304);
  // The field holds ten characters, so the last two of LONGUSERNAME are cut. With the length byte
  // it fills 1028 to 1038; 1039 is padding, and the double after it starts at 1040, a multiple of
  // eight.
  EXPECT_EQ(text(1028), "LONGUSERNA");
  EXPECT_EQ(f64(1040), started);
  // Cut after twenty characters, the last of them the space before the bracket. With the length
  // byte the field ends at 1068, which is why 1069 to 1071 are checked for zero further down.
  EXPECT_EQ(text(1048), "Kestr32 Release 4.2 ");
  EXPECT_EQ(bytes[1076], 1);  // the complete image method
  EXPECT_EQ(text(1077), "Front Desk");
  EXPECT_EQ(text(1206), "Courier New");
  EXPECT_EQ(text(1287), "/opt/reader/ACRORD32");
  EXPECT_EQ(i32(1544), 11);
  EXPECT_EQ(bytes[1548], 0);
  EXPECT_EQ(i32(1552), -3);
  EXPECT_EQ(i32(1556), 2);
  EXPECT_EQ(bytes[1560], 1);
  // The bare day: the 9:30 of the start time must not be in it.
  EXPECT_EQ(f64(1568), platform::delphi::EncodeDate(2026, 12, 17));
  const unsigned char flags[] = {0, 1, 1, 0};  // show decimal, double line count, payer source, payer ID
  EXPECT_EQ(std::memcmp(bytes + 1576, flags, 4), 0);
  EXPECT_EQ(i32(1580), 3);
  EXPECT_EQ(bytes[1588], 0);
  // Everything else stays zero: the reserved bytes and the per-call fields.
  for (std::size_t offset : {1039u, 1069u, 1070u, 1071u, 1543u, 1549u, 1561u, 1567u, 1589u, 1591u})
    EXPECT_EQ(bytes[offset], 0) << offset;
  EXPECT_EQ(i32(1072), 0);
  EXPECT_EQ(i32(1584), 0);

  // The institutional request never asks for the double line count.
  c->settings.ClaimPrintEnableDoubleLineCount1500 = true;
  EXPECT_EQ(BuildClaimPrintRequest(*c, false, 1, started).DoubleLineCount, 0);
}

// Each claim is left out for a reason of its own: claim 1 is not marked for paper, claim 2 has
// fatal errors, and claim 3 has non-fatal ones while that option is off.
TEST_F(ClaimPrintRunTest, PaperModeWithoutEligibleClaimsOnlySaysSo) {
  addClaim(1, "CLN", "E", "Adams");
  addClaim(2, "ERF", "P", "Baker");
  addClaim(3, "ERR", "P", "Clark");  // non-fatal errors are left out unless asked for
  run(ClaimPrintEntry::PaperSubmission, paperView({1, 2, 3}));
  EXPECT_EQ(ui.texts(), std::vector<std::string>{
                            "Based on the specified filter criteria, there are no claims eligible for paper submission "
                            "at this time."});
  EXPECT_TRUE(calls().empty());

  // A filtered list does not print for paper submission at all.
  ui.clear();
  // Starts from an empty record, so an entry found below could only come from the second run.
  forms.modes.clear();
  ClaimPrintListView filtered = paperView({3});
  // One filter is enough. The run refuses before it shows the options, so no dialog is recorded.
  filtered.status = "ERR";
  run(ClaimPrintEntry::PaperSubmission, filtered);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{kPaperFiltersWarning});
  EXPECT_TRUE(forms.modes.empty());
}

// The order is by patient name without regard to case: adams (2), Miller (3), Young (1). A plain
// byte comparison would put the lower-case adams last. Baker is in the list too but is not marked
// for paper.
TEST_F(ClaimPrintRunTest, PaperModePrintsEligibleClaimsInTheListsOrder) {
  addClaim(1, "CLN", "P", "Young");
  addClaim(2, "ERR", "P", "adams");
  addClaim(3, "CLN", "P", "Miller");
  addClaim(4, "CLN", "E", "Baker");
  // Claim 2 has the status ERR and is printed only because of this option.
  forms.choose = [](common::TClaimPrintRequest&, ClaimPrintDialogState& s) { s.includeNonFatalErrors = true; };
  ClaimPrintListView view = paperView({1, 2, 3, 4});
  view.sort = list::ClaimListSort::PatientName;
  // One queued answer does for all three claims, since No to All at the first question settles the
  // others.
  ui.answerNext(ModalResult::noToAll);
  run(ClaimPrintEntry::PaperSubmission, view);
  EXPECT_EQ(calls(), (std::vector<std::string>{"UB92-2-0.pdf", "UB92-3-0.pdf", "UB92-1-0.pdf"}));
  EXPECT_EQ(forms.modes, (std::vector<std::string>{"paper options", "multiple"}));
  EXPECT_EQ(field(1, "LOCATION"), "CL");  // No to All answered for the rest
  const std::string text = sheet("UB92-3-0.pdf");
  EXPECT_NE(text.find("Miller, Ann"), std::string::npos) << text;
  EXPECT_NE(text.find("1,234.50"), std::string::npos);
  // Counts in print order and not by claim number: claim 3 is the second sheet.
  EXPECT_NE(text.find("Sequence: 2 of 3"), std::string::npos);
}

// Every table of the institutional claim, so that its record sets work.
class PrintAfterAnInterruptedEdit : public ClaimPrintRunTest {
 protected:
  void SetUp() override {
    // Calls the fixture below the direct base. The base's own SetUp would already create some of
    // these tables and make the same library link.
    MainDatabase::SetUp();
    CreateTables({"Institutional Claims", "Institutional Claim Codes", "Institutional Claim Payers",
                  "Institutional Claim Lines", "Institutional Claim Payments", "Institutional Claim Status History",
                  "Institutional Claim COB Adjustments", "Institutional Claim Line Adjudications",
                  "Institutional Claim Supplemental Information", "Institutional Claim Provider Names",
                  "Institutional Claim Provider IDs"});
    fs::create_symlink(KESTR_RWTBCPRN, install + "RWTBCPRN.so");
    // Gives the program the same engine session that the test uses for its unfinished edit.
    c->CodeBaseSession = engine.Handle();
  }
};

// The table shows claim 2 as clean, but that edit was never saved. The run puts the row back
// before it chooses the claims, so claim 2 has its fatal status again and drops out, and only
// claim 1 is printed. Afterwards the row must hold ERF and the edit must no longer be open.
TEST_F(PrintAfterAnInterruptedEdit, TheClaimIsPrintedAsItWasBeforeTheEdit) {
  addClaim(1, "CLN", "P", "Young");
  addClaim(2, "ERF", "P", "Adams");
  // The edit of claim 2 made it clean; the program was stopped before Save.
  const core::recordsets::RecordSetContext ctx{engine.Handle(), data, "CLERK", c.get()};
  ASSERT_TRUE(core::recordsets::testing_support::LeaveEditUnfinished(ctx, "BCCLAIM", 2, "STATUS", "CLN"));
  // Makes sure the half-done edit really stands in the table. With ERF still there, claim 2 would
  // be left out anyway and the test would prove nothing.
  ASSERT_EQ(field(2, "STATUS"), "CLN");
  ui.answerNext(ModalResult::noToAll);
  run(ClaimPrintEntry::PaperSubmission, paperView({1, 2}));
  EXPECT_EQ(calls(), std::vector<std::string>{"UB92-1-0.pdf"});
  EXPECT_EQ(field(2, "STATUS"), "ERF");
  EXPECT_FALSE(core::recordsets::EditSessionOpen(ctx, "BCCLAIM", 2));
}

// One claim with three payers and all three payer options chosen, so a run makes three library
// calls for it. The sheets' names end in 0, 2 and 4, for the first payer and the two alternates.
class ThreePayerCodes : public ClaimPrintRunTest {
 protected:
  void SetUp() override {
    // Has to come first, because it creates the tables that the rows go into.
    ClaimPrintRunTest::SetUp();
    addClaim(5, "CLN", "P", "Carter");
    addPayer(5, "01", "PAY01", "FIRST MUTUAL");
    addPayer(5, "02", "PAY02", "SECOND HEALTH");
    addPayer(5, "03", "PAY03", "THIRD CARE");
    host.current = 5;
    forms.choose = [](common::TClaimPrintRequest&, ClaimPrintDialogState& s) { s.payerOptions = {true, true, true}; };
  }
};

// The question comes once for the claim and not once for each sheet, and offers no answers for the
// rest because there is no other claim. Yes moves the claim to TR and stamps it with the
// processing date; then the list drops its checks and returns to claim 5.
TEST_F(ThreePayerCodes, SelectedClaimPrintsEachPayerThenAsksYesOrNoOnce) {
  const double started = platform::delphi::EncodeDateTime(2026, 12, 17, 9, 0, 0, 0);
  // The processing date checked below comes out as 20261217 on whatever day the test runs.
  platform::delphi::ScopedFixedClock clock(started);
  ui.answerNext(ModalResult::yes);
  run(ClaimPrintEntry::SelectedClaim);
  EXPECT_EQ(calls(), (std::vector<std::string>{"UB92-5-0.pdf", "UB92-5-2.pdf", "UB92-5-4.pdf"}));
  EXPECT_EQ(questionButtons(), (std::vector<Button>{Button::yes, Button::no}));
  EXPECT_EQ(field(5, "LOCATION"), "TR");
  EXPECT_EQ(field(5, "C_PROCDATE"), "20261217");
  EXPECT_TRUE(host.checksCleared);
  EXPECT_EQ(host.requeriedOn, 5);
  EXPECT_NE(sheet("UB92-5-2.pdf").find("SECOND HEALTH"), std::string::npos);
  EXPECT_NE(sheet("UB92-5-4.pdf").find("THIRD CARE"), std::string::npos);
}

// With Cancel off until the last of the three calls, a press cannot leave the claim with only some
// of its payers printed. Answering No afterwards leaves the claim where it was, at CL.
TEST_F(ThreePayerCodes, CancelIsLiveOnlyDuringTheLastPayerCode) {
  ui.answerNext(ModalResult::no);
  run(ClaimPrintEntry::SelectedClaim);
  EXPECT_EQ(forms.cancelLive, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(field(5, "LOCATION"), "CL");
}

// The payer text comes only from the library's 17: a library that failed
// has said so itself.
TEST_F(ClaimPrintRunTest, NothingPrintedNamesTheMissingPayerOnlyWhenTheLibrarySaidSo) {
  addClaim(7, "CLN", "E", "Dunn");
  addPayer(7, "01", "PAY01", "FIRST MUTUAL");
  host.current = 7;
  // Asks for the first alternate payer alone, while the claim has only its first payer, so the
  // library finds nothing to print.
  forms.choose = [](common::TClaimPrintRequest&, ClaimPrintDialogState& s) { s.payerOptions = {false, true, false}; };
  run(ClaimPrintEntry::SelectedClaim);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"The requested alternate payer does not exist on the selected "
                                                 "claim. No claims have been printed."});

  ui.clear();
  // The same choices now fail at loading. The single message expected below shows that the payer
  // text is not added to it.
  fs::remove(install + "RWTBCPRN.so");
  run(ClaimPrintEntry::SelectedClaim);
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0].rfind("Unable to load print library.", 0), 0u) << ui.texts()[0];
}

// Cancel ends the claim sheets but not the grouped attachments, which follow in a pass of their
// own. The press comes during claim 1, so its sheet is out and those of claims 2 and 3 are not,
// yet the attachment calls cover all three claims.
TEST_F(ClaimPrintRunTest, GroupedAttachmentsPrintAfterACancelledClaimLoop) {
  host.professional = true;
  for (long n : {1, 2, 3}) {
    addClaim(n, "CLN", "E", "Evans");
    host.checked.push_back({n, {}});
  }
  // Only claim 2 has an attachment row. The library is called for the other two as well and logs a
  // sheet for each.
  add("BSATTACH", {{"CLAIM", "2"}, {"LINE", "1"}, {"A_TRANSTYP", "X"}});
  c->settings.ClaimPrintGroupAttachmentsAtEnd1500 = true;
  forms.choose = [](common::TClaimPrintRequest& r, ClaimPrintDialogState& s) {
    r.PrintCode = 0;
    s.includeAttachments = true;
  };
  forms.pressCancelOnceLive = true;
  ui.answerNext(ModalResult::ok);  // stock paper is in
  run(ClaimPrintEntry::CheckedClaims);
  EXPECT_EQ(calls(), (std::vector<std::string>{"1500-1-0.pdf", "1500-1-0-ATTACH.pdf", "1500-2-0-ATTACH.pdf",
                                               "1500-3-0-ATTACH.pdf"}));
  const auto texts = ui.texts();
  // Both messages are read by position below, so the test stops here if the count is wrong. The
  // notice of the cancelled claim loop comes before the request for paper that opens the
  // attachment pass.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "The claim print operation has been cancelled at the user's request. Not all claims were "
                      "printed.");
  EXPECT_EQ(texts[1].rfind("Install stock paper", 0), 0u);
  const std::string attachments = sheet("1500-2-0-ATTACH.pdf");
  EXPECT_NE(attachments.find("Line 1: A_TRANSTYP=X"), std::string::npos) << attachments;
}

// A fatal paper claim on its own brings no warning; beside a claim that did move, the user is told
// about the one left behind. The first case uses claim 10 alone, the second claims 12 and 13, so
// no number is used twice.
TEST_F(ClaimPrintRunTest, FatalErrorPaperClaimsAreReportedOnlyWhenAnotherClaimMoved) {
  struct Case {
    bool withMovableClaim;
    bool warned;
  } cases[] = {{false, false}, {true, true}};
  const std::string fatal = "At least one of the printed claims was designated for paper submission but had fatal";
  long next = 10;
  for (const Case& k : cases) {
    ui.clear();
    host.checked = {{next, {}}};
    addClaim(next, "ERF", "P", "Fox");
    if (k.withMovableClaim) {
      addClaim(next + 1, "CLN", "P", "Gray");
      host.checked.push_back({next + 1, {}});
      // Only the movable claim leads to a question, so only then is an answer queued.
      ui.answerNext(ModalResult::yes);
    }
    run(ClaimPrintEntry::CheckedClaims);
    bool warned = false;
    for (const auto& t : ui.texts()) warned = warned || t.rfind(fatal, 0) == 0;
    EXPECT_EQ(warned, k.warned);
    EXPECT_EQ(field(next, "LOCATION"), "CL");
    next += 2;
  }
  // Claim 13 is the movable one of the second case; claim 12 was found still at CL inside the
  // loop.
  EXPECT_EQ(field(13, "LOCATION"), "TR");
}

// A user who said Yes learns about a claim that another user held while it
// was to move; the lock test before printing does the same for a claim held
// from the start.
class LockingInteraction : public platform::RecordingInteraction {
 public:
  std::function<void()> beforeAnswer;

 protected:
  ModalResult askQuestion(std::string_view text, platform::MessageKind kind, platform::Buttons buttons,
                          Button defaultButton, std::string_view caption) override {
    // Runs while the question stands, which puts the other user's lock between the printing and
    // the move.
    if (beforeAnswer) beforeAnswer();
    return RecordingInteraction::askQuestion(text, kind, buttons, defaultButton, caption);
  }
};

// Claim 1 is locked before the run starts and is never printed. Claim 2 is printed but gets locked
// during its question, so it stays at CL in spite of the Yes. The closing message covers both ways
// of being skipped.
TEST_F(ClaimPrintRunTest, ClaimsHeldElsewhereAreSkippedAndReported) {
  LockingInteraction locking;
  platform::ScopedInteraction scope(locking);
  addClaim(1, "CLN", "P", "Hall");
  addClaim(2, "CLN", "P", "Irwin");
  host.checked = {{1, {}}, {2, {}}};
  // Plays the other user: its locks have to keep the run out although both work in the same
  // process.
  dbaccess::TCBTable other;
  other.DataBaseName = core::kMainDataBaseName;
  other.SetFileAlias("BCCLAIM");
  other.Open();
  other.SetTag("C_CLAIM");
  ASSERT_TRUE(other.Seek("1"));
  ASSERT_TRUE(other.RecordLock());
  // Claim 2 is taken just as the user answers Yes for it.
  locking.beforeAnswer = [&] {
    // By the time of this question claim 1 has been passed over, so its lock has done its work and
    // can go.
    other.Unlock();
    ASSERT_TRUE(other.Seek("2"));
    ASSERT_TRUE(other.RecordLock());
  };
  locking.answerNext(ModalResult::yes);
  run(ClaimPrintEntry::CheckedClaims);
  other.Unlock();
  EXPECT_EQ(calls(), std::vector<std::string>{"UB92-2-0.pdf"});
  EXPECT_EQ(field(2, "LOCATION"), "CL");
  EXPECT_EQ(locking.texts().back(), list::kSomeClaimsNotProcessed);
}

// The library reads the claim through the caller's session by the header's
// alias: while an archive's header answers to it (the list's table switch),
// the archived claim prints. What it cannot find it names by its own codes.
TEST_F(ClaimPrintRunTest, TheLibraryPrintsWhateverTableAnswersToTheAlias) {
  addClaim(99, "CLN", "E", "Archived");
  fs::create_directories(data + "arch/");
  // Copied while the row still says Archived; the live row is changed to Current afterwards, so
  // the name on the sheet tells which table was read. The data, index and memo files belong
  // together and are copied as a set.
  for (const char* ext : {".DBF", ".MDX", ".DBT"}) fs::copy_file(data + "BCCLAIM" + ext, data + "arch/BCCLAIM" + ext);
  {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCCLAIM");
    t.Open();
    t.SetTag("C_CLAIM");
    ASSERT_TRUE(t.Seek("99"));
    ASSERT_TRUE(t.RecordLock());
    t.ReplaceString("C_PATLNAME", "Current");
    t.Unlock();
  }
  dbaccess::TCBTable session;  // the caller's session, with nothing of BCCLAIM open in it
  session.DataBaseName = core::kMainDataBaseName;
  session.SetFileAlias("BCCPAYER");
  session.Open();
  const CODE4 code = session.EngineHandle();
  const DATA4 archive = d4open(code, (data + "arch/BCCLAIM.DBF").c_str());
  ASSERT_NE(archive, 0u);
  // From here on a search for this alias in the session finds the archive's header and not the
  // live table.
  d4aliasSet(archive, "BCCLAIM");
  ASSERT_NE(i4open(archive, (data + "arch/BCCLAIM.MDX").c_str()), 0u);
  // The session handle travels inside the request, which is how the library gets at the tables the
  // caller has open.
  common::TClaimPrintRequest r = BuildClaimPrintRequest(*c, false, static_cast<std::int32_t>(code), 0);
  r.ClaimNumber = 99;
  r.ClaimSequence = 32769;
  EXPECT_EQ(CallUB92PrintLibrary(*c, r, true), kPrintDone);
  EXPECT_NE(sheet("UB92-99-0.pdf").find("Archived, Ann"), std::string::npos);

  // Claim 98 is in neither table, so the library's own code for a claim it cannot find comes back
  // to the caller unchanged.
  r.ClaimNumber = 98;
  EXPECT_EQ(CallUB92PrintLibrary(*c, r, true), 22);
  d4close(archive);
  // With the lines table gone even claim 99, which exists, cannot be printed, and the code differs
  // from that of a missing claim.
  fs::remove(data + "BCLINES.DBF");
  r.ClaimNumber = 99;
  EXPECT_EQ(CallUB92PrintLibrary(*c, r, true), 21);
  const std::string support = PrintSupportContactText(*c);
  // Two boxes for three calls: the one that printed stays silent.
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Error during claim print [The claim was not found]. " + support,
                                                  "Error during claim print [The claim tables could not be opened]. " +
                                                      support}));
}

// On preview the sheet goes to the request's PDF reader.
TEST_F(ClaimPrintRunTest, PreviewHandsTheSheetToTheReader) {
  addClaim(3, "CLN", "E", "Lane");
  const std::string reader = install + "ACRORD32";
  // A reader slow to write what it was handed, as on a loaded machine.
  std::ofstream(reader) << "#!/bin/sh\n: > \"$1.seen\"\nsleep 0.3\necho \"$1\" >> \"$1.seen\"\n";
  // The script has to be executable to be started. It was written through a temporary stream, so
  // the file is closed and complete by this line.
  fs::permissions(reader, fs::perms::owner_all);
  dbaccess::TCBTable session;
  session.DataBaseName = core::kMainDataBaseName;
  session.SetFileAlias("BCCLAIM");
  session.Open();
  common::TClaimPrintRequest r =
      BuildClaimPrintRequest(*c, false, static_cast<std::int32_t>(session.EngineHandle()), 0);
  r.ClaimNumber = 3;
  r.PrintCode = 1;
  // Goes together with print code 1, the complete image method, for which the options dialog also
  // enables Preview.
  r.Preview = 1;
  r.AcrobatExePath.Set(reader);
  ASSERT_EQ(CallUB92PrintLibrary(*c, r, true), kPrintDone);
  // The script names its note after the argument it receives, so the file appears beside the
  // sheet, and its one line is the sheet's path with the newline that echo adds.
  const std::string seen = install + "private/print/UB92-3-1.pdf.seen";
  // The reader runs on its own: its file may exist before its line is in.
  EXPECT_EQ(platform::testing::WaitForLine(seen), install + "private/print/UB92-3-1.pdf\n");
}

}  // namespace
}  // namespace claims::operations::printing
