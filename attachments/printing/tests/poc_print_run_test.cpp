// The plan of care print run over real tables with the print library stand-in
// (or a misbehaving test library) in the program folder: the request's
// bytes, the reader check, the print order, Cancel, a plan locked by a
// second workstation, the library rules, and the PDF the stand-in draws.
#include "attachments/printing/poc_print_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "attachments/plan_of_care/tests/poc_fixture.h"
#include "attachments/printing/poc_print_library.h"
#include "attachments/testing/peer_process.h"
#include "claims/operations/printing/claim_print_library.h"
#include "core/recordsets/edit_sessions.h"
#include "core/recordsets/testing/killed_edit.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/recording_interaction.h"

namespace attachments::printing {
namespace {

namespace fs = std::filesystem;
using plan_of_care::list::PocListSort;

// Progress without a window: it keeps each text it is given and raises Cancel by itself when the
// count of documents reaches cancelAt. A cancelAt of 0 never matches, because the count is raised
// before it is compared.
class TestProgress : public PocPrintProgress {
 public:
  explicit TestProgress(int& documents, int cancelAt) : documents_(documents), cancelAt_(cancelAt) {}
  void SetProgressText(const std::string& text) override {
    texts.push_back(text);
    // Cancel pressed while this document prints.
    if (++documents_ == cancelAt_) cancel_ = true;
  }
  void EnableCancel(bool) override {}
  bool CancelRequested() const override { return cancel_; }
  void ClearCancel() override { cancel_ = false; }
  void ProcessMessages() override {}
  void Close() override {}
  std::vector<std::string> texts;

 private:
  // A reference to the counter in TestForms, so the count goes on from one progress object to the
  // next until a test resets it.
  int& documents_;
  int cancelAt_;
  bool cancel_ = false;
};

// The window as the user answers it: the printer entry and the forms
// chosen, Print or Preview.
class TestForms : public PocPrintForms {
 public:
  // Answers through ApplyPocPrintChoice, so the request is filled by shared code and not by the
  // test. With answer false it returns before it touches the request or the state, like a
  // cancelled window.
  bool ShowOptions(common::TPocPrintRequest& request, PocPrintOptionsState& state) override {
    ++optionsShown;
    if (!answer) return false;
    const int index = pickPrinter >= 0 ? pickPrinter : PocPrinterIndex(printers, request.PrinterName.Get());
    ApplyPocPrintChoice(request, index, printers[static_cast<std::size_t>(index)], choice, preview, state.include485,
                        state.include486);
    return true;
  }
  std::unique_ptr<PocPrintProgress> ShowProgress(TPocPrintOptionsMode mode) override {
    modes.push_back(mode);
    return std::make_unique<TestProgress>(documents, cancelAt);
  }

  std::vector<std::string> printers{kPocDefaultPrinterItem, "HP LaserJet", "Office"};
  int pickPrinter = -1;  // -1: keep the preselected entry
  PocFormsChoice choice = PocFormsChoice::Form485Only;
  bool preview = false, answer = true;
  int optionsShown = 0, documents = 0, cancelAt = 0;
  // One entry for each progress window asked for; empty means that the run ended before it opened
  // one.
  std::vector<TPocPrintOptionsMode> modes;
};

// Runs PocPrintRun against real tables in a scratch folder, with recorded messages and scripted
// forms. Tests first place a print library and add plans, then call run() and compare what the
// library logged with what the user was told.
class PocPrintRunTest : public plan_of_care::testing::PocFixture {
 protected:
  void SetUp() override {
    PocFixture::SetUp();
    // Makes ui the current interaction for the length of the test, so messages raised without an
    // explicit interaction are recorded too.
    scoped = std::make_unique<platform::ScopedInteraction>(ui);
    core.environment.programPath = root + "/KESTR32";
    core.folders.ProgramDir = root + "/";
    core.settings.ProductVersion = "7.3.0.12";
    core.settings.CheckRecordLockAttempts = 1;
    reader = root + "/ACRORD32";
    std::ofstream(reader) << "KESTR-FILE-VERSION=11.0.0.0";
    core.settings.AcrobatExePath = reader;
    table.DataBaseName = "cdbOrb";
    table.SetFileAlias("Bcpoc");
    table.Open();
    table.SetTag("T_POCNUM");
  }
  void TearDown() override {
    // The table is closed before the base fixture takes down what it was opened on.
    table.Close();
    scoped.reset();
    PocFixture::TearDown();
  }

  // The link has the same name whichever library it points to. A folder needs its trailing slash,
  // as in "dll/prntclm/". create_symlink throws if the link is already there, so a test that
  // places a second library must remove the first.
  void place(const char* library, const std::string& folder = "") {
    fs::create_directories(root + "/" + folder);
    fs::create_symlink(library, root + "/" + folder + "RWTBCPRN.so");
  }
  // The entry date is built from the last digit of the number: plan 3 gets 20260103. Numbers 1 to
  // 9 therefore sort by date as they sort by number; 10 would give 20260100, which is no date.
  void addPlan(long n, const std::string& last, const std::string& first, const std::string& pcn, bool has486 = false) {
    const std::string num = std::to_string(n);
    db->AddRow("BCPOC", {{"T_POCNUM", num}, {"T_PCNSEQ", "00001"}, {"T_STATUS", "CLN"}, {"T_PCN", pcn},
                         {"T_PTLNAME", last}, {"T_PTFNAME", first}, {"T_HAS486", has486 ? "T" : "F"},
                         {"T_SOC", "20260105"}, {"T_CERTFR", "20260105"}, {"T_CERTTO", "20260305"},
                         {"T_ADDDT", "2026010" + std::to_string(n % 10)}});
  }
  // The checked list stays empty, so only the current row names the plan; the names here are not
  // those stored in the table.
  PocPrintListView selected(long n) {
    PocPrintListView v;
    v.current.number = n;
    v.current.lastName = "ROW";
    v.current.firstName = "NAME";
    return v;
  }
  // The first number is also the current row. It is read before the vector is moved, since front()
  // on the moved-from vector would not be valid.
  PocPrintListView checked(std::vector<long> numbers, PocListSort sort = PocListSort::PatientName) {
    PocPrintListView v;
    v.sort = sort;
    v.current.number = numbers.front();
    v.checked = std::move(numbers);
    return v;
  }
  // A new run object for each call, so only forms, table and settings carry over from one call to
  // the next.
  plan_of_care::list::PocCommandOutcome run(PocPrintEntry entry, const PocPrintListView& view) {
    PocPrintRun r(core, ui, forms, table);
    return r.Run(entry, view);
  }
  // The plans of care the stand-in drew, in the order of its calls.
  std::vector<long> printed() {
    // The log grows over the runs of a test, so a test either removes the print folder between
    // runs or expects the earlier plans too. A missing log gives an empty list.
    std::ifstream in(root + "/private/print/PRINTRUN.LOG");
    std::vector<long> out;
    std::string line;
    // Only lines that begin with POC- count. stol stops at the first character that is no digit,
    // so a line starting with POC-5-2 gives 5.
    while (std::getline(in, line))
      if (line.rfind("POC-", 0) == 0) out.push_back(std::stol(line.substr(4)));
    return out;
  }
  // Reads the mark the probe library leaves when its export is entered; empty means it was never
  // called.
  std::string probeCalls() {
    std::ifstream in(root + "/probe-called.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string support() { return claims::operations::printing::PrintSupportContactText(core); }

  platform::RecordingInteraction ui;
  std::unique_ptr<platform::ScopedInteraction> scoped;
  dbaccess::TCBTable table;
  TestForms forms;
  std::string reader;
};

// Reads a length-prefixed string: the byte at offset is the length and the text follows it. TESTER
// at 1028 has 6 in byte 1028 and its letters in 1029 to 1034.
std::string stringAt(const unsigned char* bytes, std::size_t offset) {
  return std::string(reinterpret_cast<const char*>(bytes) + offset + 1, bytes[offset]);
}
// Copied out with memcpy, because the byte buffer may not be read through an integer pointer.
std::int32_t intAt(const unsigned char* bytes, std::size_t offset) {
  std::int32_t v;
  std::memcpy(&v, bytes + offset, sizeof v);
  return v;
}

// Pins the binary layout that is shared with the print library. A field moved or resized on one
// side only would still compile, yet the library would read the wrong bytes.
TEST_F(PocPrintRunTest, TheRequestFieldByFieldAtItsOffsets) {
  struct Case {
    const char* name;
    std::string setting;  // ClaimPrintPrinter
    int pick;             // -1: the preselected entry
    PocFormsChoice choice;
    bool preview;
    std::string printer;
    int formsByte, previewByte;
  };
  // An empty printer name means the Windows default. It results both from picking entry 0 while HP
  // LaserJet is configured and from a configured printer that is not in the list; only Office is
  // found and sent by name.
  const Case cases[] = {
      {"default entry chosen", "HP LaserJet", 0, PocFormsChoice::BothForms, false, "", 2, 0},
      {"printer not installed", "Gone Printer", -1, PocFormsChoice::Form485Only, false, "", 0, 0},
      {"486 only with preview", "Office", -1, PocFormsChoice::Form486Only, true, "Office", 1, 1},
  };
  addPlan(9, "DOE", "JANE", "P9", true);
  // The fraction is the time of day, so the added 0.5 makes it noon; with the clock fixed the
  // stamp in the request can be compared.
  const double when = platform::delphi::EncodeDate(2026, 3, 4) + 0.5;
  platform::delphi::ScopedFixedClock clock(when);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core.settings.ClaimPrintPrinter = c.setting;
    forms.pickPrinter = c.pick;
    forms.choice = c.choice;
    forms.preview = c.preview;
    std::vector<unsigned char> sent;
    PocPrintRun r(core, ui, forms, table);
    // Takes the place of the library call, so no library has to be placed. The bytes are copied at
    // once, while the request is sure to exist, and true lets the run end normally.
    r.print = [&](common::TPocPrintRequest& request) {
      const auto* p = reinterpret_cast<const unsigned char*>(&request);
      sent.assign(p, p + sizeof request);
      return true;
    };
    r.Run(PocPrintEntry::Selected, selected(9));
    // An ASSERT and not an EXPECT: if the call never came, sent would be empty and the reads below
    // would run past its end.
    ASSERT_EQ(sent.size(), 1560u);
    const unsigned char* b = sent.data();
    EXPECT_EQ(stringAt(b, 0), data);
    EXPECT_EQ(stringAt(b, 256), root + "/");
    EXPECT_EQ(stringAt(b, 512), server);
    EXPECT_EQ(stringAt(b, 768), root + "/");
    // The request carries the engine handle of the open table, which lets the library work in the
    // same database session.
    EXPECT_EQ(intAt(b, 1024), static_cast<std::int32_t>(table.EngineHandle()));
    EXPECT_EQ(stringAt(b, 1028), "TESTER");
    double stamp;
    std::memcpy(&stamp, b + 1040, sizeof stamp);
    EXPECT_DOUBLE_EQ(stamp, when);
    EXPECT_EQ(stringAt(b, 1048), "7.3.0.12");
    EXPECT_EQ(b[1069], c.formsByte);
    EXPECT_EQ(intAt(b, 1072), 9);
    EXPECT_EQ(b[1076], 1);
    EXPECT_EQ(stringAt(b, 1077), c.printer);
    EXPECT_EQ(stringAt(b, 1206), "Courier New");
    EXPECT_EQ(stringAt(b, 1287), reader);
    EXPECT_EQ(intAt(b, 1544), 12);
    EXPECT_EQ(b[1548], c.previewByte);
    EXPECT_EQ(intAt(b, 1552), 0);
    EXPECT_EQ(intAt(b, 1556), 0);
    // The gaps that align the next field: 1039 before the double at 1040, 1070 and 1071 before the
    // integer at 1072, 1543 before 1544, and 1549 to 1551 before 1552. They must be zero and not
    // leftover memory.
    for (const std::size_t zero : {1039u, 1070u, 1071u, 1543u, 1549u, 1550u, 1551u}) EXPECT_EQ(b[zero], 0) << zero;
  }
}

TEST_F(PocPrintRunTest, WithoutAReaderNothingPrintsAndNoWindowOpens) {
  place(KESTR_RWTBCPRN);
  addPlan(1, "DOE", "JANE", "P1");
  core.settings.AcrobatExePath = "";
  // The setting changes only the version named in the message; the run is refused either way.
  // back() is the message of the latest pass, and front() below is that of the first pass, with
  // 4.0.
  for (const bool allow301 : {false, true}) {
    core.settings.AcrobatAllowVersion301 = allow301;
    const auto out = run(PocPrintEntry::Selected, selected(1));
    EXPECT_FALSE(out.stillInView);
    const std::string version = allow301 ? "(Version 3.01 or later)" : "(Version 4.0 or later)";
    EXPECT_NE(ui.texts().back().find(version), std::string::npos) << ui.texts().back();
  }
  EXPECT_EQ(ui.texts().front(),
            "Plan of Care printing requires that the Adobe Acrobat Reader (Version 4.0 or later) be installed on this "
            "system. Contact Adobe (www.adobe.com) to obtain this free reader, or to upgrade an older version.");
  // The reader check comes before the options, so the user is not asked to choose for a print that
  // cannot happen.
  EXPECT_EQ(forms.optionsShown, 0);
  EXPECT_TRUE(forms.modes.empty());
  EXPECT_TRUE(printed().empty());
}

TEST_F(PocPrintRunTest, AnOldReaderIsOnlyWarnedAbout) {
  place(KESTR_RWTBCPRN);
  addPlan(1, "DOE", "JANE", "P1");
  std::ofstream(reader, std::ios::trunc) << "KESTR-FILE-VERSION=3.0.0.0";
  run(PocPrintEntry::Selected, selected(1));
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_EQ(ui.texts().front().rfind("The Adobe Acrobat Reader specified in the 'Misc' tab", 0), 0u);
  EXPECT_EQ(printed(), (std::vector<long>{1}));
}

TEST_F(PocPrintRunTest, CheckedPlansPrintInTheListsSortOrder) {
  place(KESTR_RWTBCPRN);
  addPlan(1, "ZED", "AL", "P3");
  addPlan(2, "ADAMS", "BO", "P2");
  addPlan(3, "MILLER", "CY", "P1");
  addPlan(4, "adams", "ANN", "P4");  // the order ignores case
  struct Case {
    PocListSort sort;
    std::vector<long> order;
  };
  // By name, plans 4 and 2 share a last name once case is ignored, so ANN comes before BO, then
  // MILLER and ZED. By PCN, P1 to P4 belong to plans 3, 2, 1 and 4. The numbers are handed over as
  // 3, 1, 4, 2, which matches none of the expected orders.
  for (const Case& c : {Case{PocListSort::PatientName, {4, 2, 3, 1}}, Case{PocListSort::Pcn, {3, 2, 1, 4}},
                        Case{PocListSort::EntryDate, {1, 2, 3, 4}}}) {
    fs::remove_all(root + "/private/print/");
    const auto out = run(PocPrintEntry::Checked, checked({3, 1, 4, 2}, c.sort));
    EXPECT_EQ(printed(), c.order);
    EXPECT_TRUE(out.stillInView);
    EXPECT_TRUE(out.keepChecked);
    // The target is the current row of the view, 3, and not the plan printed last.
    EXPECT_EQ(out.target, 3);
  }
  EXPECT_EQ(forms.modes.back(), TPocPrintOptionsMode::pocpomProgressMultiple);
  EXPECT_TRUE(ui.texts().empty()) << ui.texts().front();
}

TEST_F(PocPrintRunTest, APlanWhoseEditDidNotEndIsPrintedAsItWasBeforeTheEdit) {
  place(KESTR_RWTBCPRN);
  addPlan(1, "ZED", "AL", "P3");
  addPlan(2, "ADAMS", "BO", "P2");
  // The edit renamed plan 1; the program was stopped before Save.
  core.CodeBaseSession = db->code();
  const core::recordsets::RecordSetContext ctx{db->code(), data, "TESTER", &core};
  // Leaves AAA as the last name of plan 1 in an edit that was never saved, under the same user as
  // the run.
  ASSERT_TRUE(core::recordsets::testing_support::LeaveEditUnfinished(ctx, "BCPOC", 1, "T_PTLNAME", "AAA"));
  run(PocPrintEntry::Checked, checked({1, 2}, PocListSort::PatientName));
  // The order is the proof: with AAA still in the table plan 1 would print first. ZED after ADAMS
  // shows that the old name was back before the list was sorted.
  EXPECT_EQ(printed(), (std::vector<long>{2, 1}));
  EXPECT_EQ(headerField(1, "T_PTLNAME"), "ZED");
  EXPECT_FALSE(core::recordsets::EditSessionOpen(ctx, "BCPOC", 1));
}

TEST_F(PocPrintRunTest, CancelTakesEffectBetweenDocuments) {
  place(KESTR_RWTBCPRN);
  addPlan(1, "A", "X", "P1");
  addPlan(2, "B", "X", "P2");
  addPlan(3, "C", "X", "P3");
  struct Case {
    int cancelAt;
    std::vector<long> printed;
    bool message;
  };
  // Cancel during document 1 lets it finish and skips 2 and 3. Cancel during document 3 comes when
  // nothing is left to skip, so all three print and no message appears.
  for (const Case& c : {Case{1, {1}, true}, Case{2, {1, 2}, true}, Case{3, {1, 2, 3}, false}}) {
    SCOPED_TRACE(c.cancelAt);
    fs::remove_all(root + "/private/print/");
    ui.clear();
    // The count would otherwise go on from the previous case and pass cancelAt at the wrong
    // document, or never meet it.
    forms.documents = 0;
    forms.cancelAt = c.cancelAt;
    run(PocPrintEntry::Checked, checked({1, 2, 3}));
    EXPECT_EQ(printed(), c.printed);
    EXPECT_EQ(ui.texts(), c.message ? std::vector<std::string>{kPocPrintCancelled} : std::vector<std::string>{});
  }
}

TEST_F(PocPrintRunTest, APlanLockedByAnotherWorkstationIsNotPrinted) {
  place(KESTR_RWTBCPRN);
  addPlan(1, "A", "X", "P1");
  addPlan(2, "B", "X", "P2");
  // The lock has to come from a second process, so that it belongs to another workstation and not
  // to this session. Each command is answered over the pipe, and waiting for the answer makes sure
  // the lock is held before the run starts.
  attachments::testing::PeerProcess peer({POC_SEQUENCE_PEER, data, server});
  ASSERT_EQ(peer.receive(), "ready");
  ASSERT_TRUE(peer.send("lock 2"));
  ASSERT_EQ(peer.receive(), "1");
  run(PocPrintEntry::Selected, selected(2));
  EXPECT_TRUE(printed().empty());
  // A single plan that is locked gives an error with the support contact. In a checked run the
  // locked plan is passed over, the others print, and one notice covers it.
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0], std::string(kPocLockRefused) + support());
  EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::error);
  EXPECT_TRUE(forms.modes.empty());  // no progress window for it
  ui.clear();
  run(PocPrintEntry::Checked, checked({1, 2}));
  EXPECT_EQ(printed(), (std::vector<long>{1}));
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{plan_of_care::list::kPocCheckedSkipped}));
  // The lock test holds nothing: once the peer lets go it prints.
  ASSERT_TRUE(peer.send("unlock 2"));
  ASSERT_EQ(peer.receive(), "1");
  ui.clear();
  run(PocPrintEntry::Selected, selected(2));
  // The 1 is still in the log from the checked run above; this run added only the 2.
  EXPECT_EQ(printed(), (std::vector<long>{1, 2}));
  EXPECT_TRUE(ui.texts().empty());
  EXPECT_EQ(forms.modes.back(), TPocPrintOptionsMode::pocpomProgressSingle);
  peer.send("quit");
}

TEST_F(PocPrintRunTest, GoneAndOptionsCancelled) {
  place(KESTR_RWTBCPRN);
  addPlan(1, "A", "X", "P1");
  // No plan 8 was added. Asked for as the selected row it gives a message, in contrast to the
  // checked run below.
  run(PocPrintEntry::Selected, selected(8));
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{plan_of_care::list::kPocNotEligible}));
  ui.clear();
  // A checked number already gone when the run starts is left out silently.
  run(PocPrintEntry::Checked, checked({1, 8}));
  EXPECT_EQ(printed(), (std::vector<long>{1}));
  EXPECT_TRUE(ui.texts().empty()) << ::testing::PrintToString(ui.texts());
  forms.answer = false;
  const auto out = run(PocPrintEntry::Checked, checked({1}));
  EXPECT_FALSE(out.stillInView);
  // Unchanged from the run before: declining the options prints nothing.
  EXPECT_EQ(printed(), (std::vector<long>{1}));
}

TEST_F(PocPrintRunTest, AMissingLibrarySaysSoOncePerDocument) {
  addPlan(1, "A", "X", "P1");
  addPlan(2, "B", "X", "P2");
  addPlan(3, "C", "X", "P3");
  // No library was placed. The failure does not end the run, so the message comes three times,
  // once for each plan.
  run(PocPrintEntry::Checked, checked({1, 2, 3}));
  const std::string text = "Unable to load print library. " + support() + " No Plans of Care have been printed.";
  EXPECT_EQ(ui.texts(), std::vector<std::string>(3, text));
  EXPECT_TRUE(printed().empty());
}

// Calls the library directly, without the run around it, so that its results and messages can be
// checked for a single request.
class PocPrintLibraryTest : public PocPrintRunTest {
 protected:
  common::TPocPrintRequest request(std::int32_t number) {
    // The braces zero the whole request; a test fills in only the fields its library reads.
    common::TPocPrintRequest r{};
    r.Head.InstallDir.Set(root + "/");
    r.PocNumber = number;
    return r;
  }
};

TEST_F(PocPrintLibraryTest, TheLibrarysRules) {
  struct Case {
    const char* name;
    const char* library;  // nullptr: none
    std::string folder;
    std::int32_t number, result;
    std::string message;  // "" none
    bool called;
  };
  const std::string tail = " No Plans of Care have been printed.";
  // The probe returns the plan number it is given, so 0 is success and 7 is its own failure,
  // worded by its message export. Result 4 stands for a library that could not be used: the bare
  // probe lacks the message export and is refused before the call, while a throw is caught after
  // the export was entered.
  const Case cases[] = {
      {"only in the subfolder", KESTR_POC_PROBE_FULL, "dll/prntclm/", 0, 0, "", true},
      {"its own failure", KESTR_POC_PROBE_FULL, "", 7, 7, "Error during claim print [probe says no].", true},
      {"no message export", KESTR_POC_PROBE_BARE, "", 0, 4,
       "Unable to retrieve function addresses from print library. " + support() + tail, false},
      {"a throw", KESTR_POC_PROBE_FULL, "", 666, 4,
       "Unable to locate and/or load the claim print library. " + support() + tail, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears both places a library can be in and the mark of the previous case; a library left
    // over would be found instead of this case's own.
    fs::remove_all(root + "/dll");
    fs::remove(root + "/RWTBCPRN.so");
    fs::remove(root + "/probe-called.txt");
    ui.clear();
    place(c.library, c.folder);
    auto r = request(c.number);
    EXPECT_EQ(CallPlanOfCarePrintLibrary(core, r, true), c.result);
    EXPECT_EQ(ui.texts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    // The mark is read before the next line calls the library a second time.
    EXPECT_EQ(!probeCalls().empty(), c.called);
    EXPECT_EQ(PrintPlanOfCareRequest(core, r, false), c.result == 0);
  }
}

// A library in the current folder is never taken.
TEST_F(PocPrintLibraryTest, TheCurrentFolderIsNotSearched) {
  const fs::path old = fs::current_path();
  fs::create_directories(root + "/elsewhere");
  fs::create_symlink(KESTR_POC_PROBE_FULL, root + "/elsewhere/RWTBCPRN.so");
  fs::current_path(root + "/elsewhere");
  auto r = request(0);
  const std::int32_t result = CallPlanOfCarePrintLibrary(core, r, false);
  // The working folder belongs to the whole process, so it is put back before the checks and does
  // not leak into later tests.
  fs::current_path(old);
  EXPECT_EQ(result, 4);
  EXPECT_TRUE(probeCalls().empty());
}

// Runs the pdftotext tool and returns what it prints; the path is put in single quotes for the
// shell.
std::string pdfText(const std::string& path) {
  std::string text;
  if (FILE* p = popen(("pdftotext -layout '" + path + "' -").c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
    pclose(p);
  }
  // Blank runs as one blank: the layout spreads columns.
  std::string out;
  // Drops a blank that follows a blank, so "From:   01/05/2026" can be found with one blank. Line
  // breaks are kept, and a text looked for must therefore stand on one line.
  for (const char c : text)
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  return out;
}

TEST_F(PocPrintLibraryTest, TheStandInDrawsTheFormsAndTheAddendum) {
  place(KESTR_RWTBCPRN);
  // The row holds awkward text on purpose: an apostrophe in the name, and parentheses, which
  // delimit strings inside a PDF and would break the page if written without an escape.
  db->AddRow("BCPOC", {{"T_POCNUM", "5"}, {"T_PCN", "PCN5"}, {"T_PTLNAME", "O'NEIL"}, {"T_PTFNAME", "MARY"},
                       {"T_HAS486", "T"}, {"T_HIC", "123456789A"}, {"T_SOC", "20260105"}, {"T_CERTFR", "20260105"},
                       {"T_CERTTO", "20260305"}, {"T_PDIAGCD", "I10"}, {"T_PDIAGVS", "0"}, {"T_ODIAGCD2", "E119"},
                       {"T_ODIAGVS", " 0"}, {"T_FL48521", "SN 2W4 to assess (cardiac) status"},
                       // zips saved while the form kept the mask's hyphen
                       {"T_PTCITY", "AUSTIN"}, {"T_PTSTATE", "TX"}, {"T_PTZIP", "78701-"},
                       {"T_PHYCITY", "DALLAS"}, {"T_PHYSTATE", "TX"}, {"T_PHYZIP", "     -"}});
  db->AddRow("BCPOC", {{"T_POCNUM", "6"}, {"T_PCN", "PCN6"}, {"T_PTLNAME", "ROE"}, {"T_HAS486", "F"}});
  // Frequency and narrative rows hang on the plan by its number. A narrative also names its form,
  // 485 or 486, and that decides below whether it prints when only one form is asked for.
  db->AddRow("BCPOCFRQ", {{"TF_POCNUM", "5"}, {"TF_LINE", "1"}, {"TF_DISCIPL", "SN"}, {"TF_VISITS", "8"},
                          {"TF_FRQDR01", "2W4"}, {"TF_TREAT01", "A01"}});
  db->AddRow("BCPOCFRQ", {{"TF_POCNUM", "5"}, {"TF_LINE", "2"}, {"TF_DISCIPL", "PT"}, {"TF_FRQDR01", "1W3"}});
  db->AddRow("BCPOCNAR", {{"TN_POCNUM", "5"}, {"TN_LINE", "1"}, {"TN_NARFRM", "485"}, {"TN_NARID", "21"},
                          {"TN_NARR", "Skilled nursing to teach insulin injection"}});
  db->AddRow("BCPOCNAR", {{"TN_POCNUM", "5"}, {"TN_LINE", "2"}, {"TN_NARFRM", "486"}, {"TN_NARID", "15"},
                          {"TN_NARR", "Blood sugars stable since last visit"}});
  auto r = request(5);
  r.Head.DataDir.Set(data);
  // The library reaches the plan through this handle and the data folder; the last case below
  // spoils both and gets an error.
  r.Head.CodeBaseHandle = static_cast<std::int32_t>(table.EngineHandle());
  r.FormsToPrint = common::kPocFormsBoth;
  ASSERT_EQ(CallPlanOfCarePrintLibrary(core, r, true), 0) << ui.texts().front();
  // The file name is made of the plan number and the forms value: both forms give POC-5-2, Form
  // 485 alone gives POC-5-0.
  const std::string text = pdfText(root + "/private/print/POC-5-2.pdf");
  for (const char* expected : {"(Form 485)", "(Form 486)", "(Form 487)", "O'NEIL, MARY", "123456789A",
                               "From: 01/05/2026 To: 03/05/2026", "I10 (ICD-10)", "E119 (ICD-10)",
                               "SN 2W4 to assess (cardiac) status", "Line 1: SN Visits 8", "Freq/Dur: 2W4",
                               "Treatments: A01", "Line 2: PT", "Item 21 (Form 485)",
                               "Skilled nursing to teach insulin injection", "Item 15 (Form 486)",
                               "Blood sugars stable since last visit"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // The saved zip 78701- prints without its hyphen, and a zip of blanks and a hyphen prints
  // nothing after the state.
  EXPECT_NE(text.find("AUSTIN, TX 78701"), std::string::npos) << text;
  EXPECT_EQ(text.find("78701-"), std::string::npos) << text;
  EXPECT_NE(text.find("DALLAS, TX"), std::string::npos) << text;
  EXPECT_EQ(text.find("DALLAS, TX -"), std::string::npos) << text;
  // A ZIP+4 prints as the form shows it.
  db->AddRow("BCPOC", {{"T_POCNUM", "7"}, {"T_PCN", "PCN7"}, {"T_PTLNAME", "LEE"}, {"T_HAS486", "F"},
                       {"T_PTCITY", "AUSTIN"}, {"T_PTSTATE", "TX"}, {"T_PTZIP", "787011234"}});
  {
    auto zipPlus4 = request(7);
    zipPlus4.Head.DataDir.Set(data);
    zipPlus4.Head.CodeBaseHandle = static_cast<std::int32_t>(table.EngineHandle());
    zipPlus4.FormsToPrint = common::kPocForm485Only;
    ASSERT_EQ(CallPlanOfCarePrintLibrary(core, zipPlus4, true), 0) << ui.texts().front();
    // Nine digits are stored without a hyphen, and the print puts it after the fifth: 787011234
    // becomes 78701-1234.
    EXPECT_NE(pdfText(root + "/private/print/POC-7-0.pdf").find("AUSTIN, TX 78701-1234"), std::string::npos);
  }
  // Form 485 alone leaves out the 486 and its narratives.
  r.FormsToPrint = common::kPocForm485Only;
  ASSERT_EQ(CallPlanOfCarePrintLibrary(core, r, true), 0);
  const std::string only485 = pdfText(root + "/private/print/POC-5-0.pdf");
  EXPECT_EQ(only485.find("(Form 486)"), std::string::npos);
  EXPECT_EQ(only485.find("Blood sugars"), std::string::npos);
  // The narrative for Form 485 must stay, which shows that the narratives are filtered by form and
  // not dropped altogether.
  EXPECT_NE(only485.find("Item 21 (Form 485)"), std::string::npos);
  // The documented failures and their texts.
  struct Case {
    std::int32_t number;
    std::uint8_t forms;
    const char* text;
  };
  // Plan 6 exists but has T_HAS486 set to F, so Form 486 alone cannot be drawn; plan 77 has no row
  // at all.
  for (const Case& c : {Case{6, common::kPocForm486Only, "Form 486 was asked for, but the plan of care has no medical update"},
                        Case{77, common::kPocForm485Only, "The plan of care was not found"}}) {
    ui.clear();
    r.PocNumber = c.number;
    r.FormsToPrint = c.forms;
    EXPECT_NE(CallPlanOfCarePrintLibrary(core, r, true), 0);
    // The library's own text arrives inside the brackets, so the user reads the reason and not
    // just a number.
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{std::string("Error during claim print [") + c.text + "]."}));
  }
  ui.clear();
  // A session without the tables open, and a data folder without them.
  dbaccess::TCBEngine other;
  r.Head.DataDir.Set(root + "/nowhere/");
  r.Head.CodeBaseHandle = static_cast<std::int32_t>(other.Handle());
  EXPECT_NE(CallPlanOfCarePrintLibrary(core, r, true), 0);
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Error during claim print [The plan of care tables could not be opened]."}));
}

}  // namespace
}  // namespace attachments::printing
