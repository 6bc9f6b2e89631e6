// The medical attachment form's checking side and its lookups over real
// tables and a small rule table: field resolution, screen positions, the
// date checks, field exits, the save's passes with the payer and provider
// checks and the statuses they leave, the once-only rows of an ESRD
// attachment, a line error out of view, and the automatic fills with their
// forced lookups.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attachments/medical/forms/headless_med_form.h"
#include "attachments/medical/forms/med_entry_points.h"
#include "attachments/medical/validation/med_validation.h"
#include "attachments/testing/attachment_test_database.h"
#include "claims/institutional/lookups/tests/lookup_fixture.h"
#include "claims/save/tests/edit_reference_tables.h"
#include "core/sharedtables/main_database_fixture.h"
#include "common/text_util.h"
#include "dbaccess/cb_values.h"
#include "edits/edit_engine.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"

namespace attachments::medical::validation {
namespace {

namespace fw = claims::framework;
namespace rs = core::recordsets;
namespace codes = reference::codes;
using claims::save::testing_support::AddRule;
using platform::ModalResult;

// Turns a calendar date into the display text a user would type, so the date cases don't depend on
// how the display format is set up.
std::string Date(int y, int m, int d) { return dbaccess::DateToDisplay(platform::delphi::EncodeDate(y, m, d)); }

// Fixture that plays a whole session without a screen: real tables filled by SetUp, one header
// table shared with the entry points, and a factory that builds a headless form and its
// MedValidation for each document shown. A test hands its steps to whileOpen, which runs them
// while the form is up, and then reads the tables back with stored or lineRows.
class MedChecks : public core::testing::MainDatabase {
 protected:
  // The order matters: the structures must exist before rows are added or the header table is
  // opened, and the entry points come last because their callbacks hand out the header and the
  // engine.
  void SetUp() override {
    MainDatabase::SetUp();
    // These are dictionary descriptions, not file aliases; addRow and the tables opened further
    // down use the aliases, such as BCMEDAT.
    std::vector<const char*> tables = {"System Counters", "Institutional Medical Attachments",
                                       "Institutional Medical Attachment Lines"};
    tables.insert(tables.end(), claims::save::testing_support::kEditReferenceTables.begin(),
                  claims::save::testing_support::kEditReferenceTables.end());
    dbaccess::TCBDataDictionary dict("cbdMedChecks");
    dict.SetDataBaseName(core::kMainDataBaseName);
    dict.LoadDictionary();
    // A description missing from the dictionary ends SetUp here. GoogleTest then skips the test
    // body but still runs TearDown, which is why TearDown asks whether the header is open.
    for (const char* d : tables) ASSERT_TRUE(dict.SelectDescription(d)) << d;
    dict.UpdateStructures();
    // The three lines of business that the payers and providers below are spread over.
    WriteLobFile("bclob.ctl", {"MCA", "MEA", "COM"});
    addRow("UTILMAST", {{"ID_13", "100"}});
    // Payers: a Medicare one, one under MEA only, one outside Medicare, one under two LOBs.
    for (const auto& [id, lob] : std::vector<std::pair<const char*, const char*>>{
             {"MCA1", "MCA"}, {"MEA1", "MEA"}, {"COM1", "COM"}, {"TWO1", "MCA"}, {"TWO1", "COM"}})
      addRow("PAYER", {{"PAYID", id}, {"PAYLOB", lob}, {"PAYUSAGE", "U"}, {"PAYFULDESC", std::string("PAYER ") + id}});
    // Providers: two Medicare numbers, one of another LOB, the only one of TWO1's COM.
    for (const auto& r : std::vector<std::vector<std::string>>{{"1", "PROV1", "MCA", ""},
                                                               {"2", "PROV2", "MCA", ""},
                                                               {"3", "PROVC", "COM", ""},
                                                               {"4", "PROVT", "COM", "TWO1"}})
      addRow("BCPROV", {{"P_RECSEQ", r[0]}, {"P_PROVSEQ", r[0]}, {"P_ID", r[1]}, {"P_ID_LOB", r[2]},
                        {"P_ID_PAYER", r[3]}, {"P_NAME", "NAME " + r[0]}, {"P_ASSIGNED", "Y"}});
    // Copied before the first change, so that TearDown can put back settings that outlive this one
    // test.
    saved = core::core().settings;
    core::core().settings.EnableUB92MedicalAttachments = true;
    c->SessionUserID = "CLERK1";
    c->settings.CheckRecordLockAttempts = 1;
    // Starts from a fresh engine, so that what it holds from an earlier test can't decide this
    // one; TearDown resets it again for the next.
    edits::ResetEditEngine();
    // The same open table serves the form, through headerTable, and the entry points, through
    // sharedHeader, so both work on one record position.
    header.DataBaseName = core::kMainDataBaseName;
    header.SetFileAlias("BCMEDAT");
    header.Open();
    header.SetTag("M_MEDNUM");
    // The callbacks read the fixture when they are called, not when they are set. They capture
    // this, so the entry points must not outlive the fixture.
    fw::ClaimCycleEnvironment env;
    env.core = [this]() -> core::Core& { return *c; };
    env.interaction = [this]() -> platform::UserInteraction& { return ui; };
    env.recordSets = [this] { return rs::RecordSetContext{engine.Handle(), data, "CLERK1", c.get()}; };
    env.sharedHeader = [this] { return fw::ClaimHeaderHandle{header.EngineHandle(), header.DataHandle()}; };
    env.listHeader = [] { return fw::ClaimHeaderHandle{}; };
    // Runs for each form the entry points make. The raw pointers are taken before f is moved into
    // the host, because f is null afterwards; from then on the host owns the form.
    points = std::make_unique<MedicalAttachmentEntryPoints>(env, [this] {
      auto f = std::make_unique<HeadlessMedicalAttachmentForm>(*c, ui);
      f->headerTable = [this](const fw::ClaimSession&) { return &header; };
      // Stands in for the user: the test's steps run here while the form counts as shown. The
      // count goes up even without a script, so whileOpen can tell that the form really opened.
      // The cast holds because this factory builds no other kind of form.
      f->whileShown = [this](MedicalAttachmentForm& shown) {
        ++shownCount;
        if (script) script(static_cast<HeadlessMedicalAttachmentForm&>(shown));
      };
      // Replaces the sequence lock with one that is granted at once, so no test waits for or
      // leaves behind a lock.
      f->documentServices = [](MedDocumentServices& s) {
        s.sequenceLock.acquire = [] { return true; };
        s.sequenceLock.release = [] {};
      };
      // Takes the place of the error list window: it counts the showing and returns -1 without
      // looking at the list.
      f->ports().showEditErrorList = [this](edits::TEditValidationList&) {
        ++listShown;
        return -1;
      };
      // MedValidation hooks itself into the form, so it is built after the form's own callbacks
      // are set. The assignment replaces the checks of the previous document. The getter returns
      // the fixture's recorder by reference, so a test can still set the dialogs' answers while
      // the form is open.
      checks = std::make_unique<MedValidation>(
          *f, [this]() -> claims::institutional::lookups::LookupDialogs& { return dialogs; });
      form = f.get();
      MedFormHost made;
      made.logic = f.get();
      made.host = std::move(f);
      return made;
    });
  }
  // Takes things down in reverse: the checks hold a reference to the form and go first, then the
  // entry points, then the header table they use, and the database last.
  void TearDown() override {
    checks.reset();
    points.reset();
    if (header.IsOpen()) header.Close();
    edits::ResetEditEngine();
    core::core().settings = saved;
    MainDatabase::TearDown();
  }

  // Appends one row and treats a result of 0 as failure. A failed ASSERT leaves this helper but
  // not the calling test, which goes on without the row.
  void addRow(const char* alias, const core::testing::FieldValues& values) {
    ASSERT_NE(attachments::testing::AppendTestRow(alias, {values.begin(), values.end()}), 0) << alias;
  }
  // A document with a valid Medicare payer and provider.
  void addDoc(long n, const char* type, std::vector<int> labLines = {}) {
    // Payer MCA1 under MCA and provider PROV1 with sequence 1 match the rows from SetUp, so an ESR
    // document saves clean unless a test adds a rule or changes a value. The status UNP is what
    // stored returns when nothing was saved.
    addRow("BCMEDAT", {{"M_MEDNUM", std::to_string(n)}, {"M_TYPE", type}, {"M_STATUS", "UNP"}, {"M_LOCATION", "CL"},
                       {"M_PCNSEQ", "00001"}, {"M_PTLNAME", "DOE"}, {"M_PCN", "P1"}, {"M_PAYID", "MCA1"},
                       {"M_PAYLOB", "MCA"}, {"M_PROVID", "PROV1"}, {"M_PROVRSQ", "1"}});
    for (int line : labLines)
      addRow("BCMEDATL", {{"ML_MEDNUM", std::to_string(n)}, {"ML_TYPE", "LT"}, {"ML_LINE", std::to_string(line)},
                          {"ML_HCPCS", "L" + std::to_string(line)}});
  }
  // Shows document n and runs body on the form. The checks inside body would pass unnoticed if the
  // form didn't open, so the count of showings must go up by exactly one. Once this returns, the
  // tables can be read for what the save left.
  void whileOpen(long n, const std::function<void(HeadlessMedicalAttachmentForm&)>& body, bool readOnly = false) {
    script = body;
    const int before = shownCount;
    points->ShowMedicalAttachment(n, readOnly, false, nullptr, false);
    EXPECT_EQ(shownCount, before + 1) << "document " << n << " was not shown";
  }
  std::string stored(long n, const char* field) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCMEDAT");
    t.Open();
    t.SetTag("M_MEDNUM");
    std::string v = t.Seek(std::to_string(n)) ? common::Trim(t.FieldAsString(field)) : "<none>";
    t.Close();
    return v;
  }
  // Walks the whole line table and counts the document's rows of both types, lab test and
  // medication together.
  int lineRows(long n) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCMEDATL");
    t.Open();
    int count = 0;
    for (t.GoTop(); !t.Eof(); t.Skip(1))
      if (t.FieldAsInteger("ML_MEDNUM") == n) ++count;
    t.Close();
    return count;
  }
  // The texts of the session's error list in list order, so that one comparison checks the number,
  // the order and the wording.
  std::vector<std::string> messages(MedicalAttachmentForm& f) const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < f.session().errors.size(); ++i) out.push_back(f.session().errors[i].Messages);
    return out;
  }
  // Leaves without saving. The yes is queued before the click because the question is answered
  // from the queue while the click is still being handled.
  void cancel(HeadlessMedicalAttachmentForm& f) {
    ui.answerNext(ModalResult::yes);
    f.click("BtnClose");
  }

  core::Settings saved;
  dbaccess::TCBTable header;
  // Records the lookup calls and gives back the answers a test has put in. It lives as long as the
  // fixture, so calls from several forms add up until a test clears them.
  claims::institutional::lookups::testing::RecordingDialogs dialogs;
  std::unique_ptr<MedicalAttachmentEntryPoints> points;
  // Belongs to the form made last; use it inside whileOpen, while that form exists.
  std::unique_ptr<MedValidation> checks;
  HeadlessMedicalAttachmentForm* form = nullptr;
  std::function<void(HeadlessMedicalAttachmentForm&)> script;
  int listShown = 0, shownCount = 0;
};

// The row number is 1-based and the line index 0-based. LabCurDate3 with a lab top of 8 gives 8 +
// 3 - 1 = 10, and MedDocUnits2 with a medication top of 6 gives 6 + 2 - 1 = 7, the lab top of 8
// playing no part. The reference keeps its "(1)" whatever the row.
TEST(MedFieldResolution, PrefixesRowsAndTheGridTops) {
  struct Case {
    const char* control;
    int labTop, medTop;
    const char* file;
    const char* reference;
    bool line;
    int index;
    EsrdLineKind kind;
  };
  const Case cases[] = {
      {"EsrdPayerID", 0, 0, "BCMEDAT", "M_PAYID", false, 0, EsrdLineKind::LabTest},
      {"MemoMedicalHistory", 0, 0, "BCMEDAT", "M_MHNARR", false, 0, EsrdLineKind::LabTest},
      {"LabHcpcs3", 0, 0, "BCMEDATL", "ML_HCPCS(1)", true, 2, EsrdLineKind::LabTest},
      {"LabCurDate3", 8, 0, "BCMEDATL", "ML_CURLBDT(1)", true, 10, EsrdLineKind::LabTest},
      {"MedDocUnits2", 8, 6, "BCMEDATL", "ML_UNITS(1)", true, 7, EsrdLineKind::MedDoc},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.control);
    const fw::ControlSpec* c = MedicalAttachmentControls().find(k.control);
    ASSERT_NE(c, nullptr);
    const MedField f = ResolveMedicalAttachmentField(*c, k.labTop, k.medTop);
    EXPECT_EQ(f.place.file, k.file);
    EXPECT_EQ(f.place.reference, k.reference);
    EXPECT_EQ(f.place.line, k.line);
    // For header fields the index and kind in the table are mere fillers, so they are compared for
    // line fields alone.
    if (k.line) {
      EXPECT_EQ(f.line, k.index);
      EXPECT_EQ(f.place.kind, static_cast<int>(k.kind));
    }
  }
}

// EXPECT_EXIT runs the call in a child process, so the program's end doesn't take the test run
// with it. The suite's DeathTest ending makes GoogleTest run it ahead of the others.
TEST(MedFieldResolutionDeathTest, AnUnknownPrefixEndsTheProgram) {
  fw::ControlSpec bogus{.name = "Bogus", .cls = fw::ControlClass::Edit, .linkedField = "XY_FIELD(1)"};
  // The system reports just the low eight bits of an exit code, so the expected code is cut to
  // them as well. The empty pattern accepts whatever is printed to the error stream.
  EXPECT_EXIT(ResolveMedicalAttachmentField(bogus, 0, 0), ::testing::ExitedWithCode(fw::kInvalidLinkedFieldExitCode & 0xFF),
              "");
}

// Calls the date check directly, without a form. 31 December 1879 is refused, 4 July 1776 passes
// and the day before it is refused again. The birth flag changes the wording, not the outcome.
TEST(MedDateChecks, OnlyTheFourthOfJuly1776PassesBefore1880) {
  core::Settings s;
  using attachments::validation::CheckFieldDates;
  struct Case {
    double date;
    bool birth;
    const char* message;
  };
  // Delphi dates count whole days, so adding 1 gives tomorrow.
  const double tomorrow = platform::delphi::Date() + 1;
  const Case cases[] = {
      {platform::delphi::EncodeDate(1879, 12, 31), false, kAncientDateText},
      {platform::delphi::EncodeDate(1879, 12, 31), true, kAncientBirthDateText},
      {platform::delphi::EncodeDate(1776, 7, 4), false, ""},
      {platform::delphi::EncodeDate(1776, 7, 3), false, kAncientDateText},
      {platform::delphi::EncodeDate(1700, 1, 1), true, kAncientBirthDateText},
      {tomorrow, false, kFutureDateText},
  };
  for (const Case& k : cases) {
    const auto f = CheckFieldDates(s, k.date, false, k.birth);
    EXPECT_EQ(f.message, k.message) << k.date;
    // An empty expected message stands for no finding, so its first character decides between a
    // count of 1 and 0.
    EXPECT_EQ(f.count, *k.message ? 1 : 0);
  }
  // Two separate ways to let a future date through: the setting, and the third argument. The
  // setting goes back to false in between, so that the second check rests on the argument alone.
  s.SkipDateVersusTodayCheck = true;
  EXPECT_EQ(CheckFieldDates(s, tomorrow, false, false).count, 0);
  s.SkipDateVersusTodayCheck = false;
  EXPECT_EQ(CheckFieldDates(s, tomorrow, true, false).count, 0);
}

// The keys must rise strictly along a list in reading order: header fields, lab lines, medication
// lines, then the fields below. The line outranks the column, so LabMod13 on line index 8 comes
// after LabHcpcs2 on index 1.
TEST_F(MedChecks, ScreenPositionsOfTheSessionSortAsTheFormReads) {
  addDoc(12, "ESR");
  whileOpen(12, [&](HeadlessMedicalAttachmentForm& f) {
    const std::pair<const char*, int> order[] = {
        {"EsrdProvID", 0},  {"EsrdPatPCN", 0},  {"LabHcpcs1", 0},
        {"LabCurDate1", 0}, {"LabHcpcs2", 1},   {"LabMod13", 8},          {"MedDocNDC1", 0},
        {"MedDocCurTestDate1", 0}, {"MedDocNDC3", 1}, {"EsrdPatWeight", 0}};
    // Lower than the keys expected here, so the first comparison has something to beat.
    std::int64_t before = -1;
    for (const auto& [control, line] : order) {
      const std::int64_t key = checks->ScreenPositionKey(control, line);
      EXPECT_GT(key, before) << control;
      before = key;
    }
    // A lab group control outside the rows takes the bare code.
    EXPECT_EQ(checks->ScreenPositionKey("TotalLabTestLines", 0), 13'000'000);
    // Line index 8 adds 8 x 100 to the lab group's 13,000,000. The line passed in counts and not
    // the row in the control's name, so rows 1 and 2 give the same key for one line.
    EXPECT_EQ(checks->ScreenPositionKey("LabHcpcs3", 8), 13'000'800);
    EXPECT_EQ(checks->ScreenPositionKey("LabCurDate2", 8), checks->ScreenPositionKey("LabCurDate1", 8));
    // 20,000,000 for the medication group, 4 x 100 for the line index and 4 more for the column.
    EXPECT_EQ(checks->ScreenPositionKey("MedDocFreq2", 4), 20'000'404);
    cancel(f);
  });
}

// The same date rules, now reached by typing into the form: a header date, a birth date and a lab
// line date. The document has no lab lines, so the last case types into an empty grid row.
TEST_F(MedChecks, DateFieldsOnExit) {
  struct Case {
    const char* control;
    std::string date;
    bool skipToday;
    const char* message;
  };
  const Case cases[] = {
      {"EsrdServFrom", Date(1879, 12, 31), false, kAncientDateText},
      {"EsrdPatDOB", Date(1879, 12, 31), false, kAncientBirthDateText},
      {"EsrdServFrom", Date(1776, 7, 4), false, ""},
      {"EsrdServFrom", Date(1700, 1, 1), false, kAncientDateText},
      {"EsrdPatDOB", Date(1700, 1, 1), false, kAncientBirthDateText},
      {"EsrdServFrom", dbaccess::DateToDisplay(platform::delphi::Date() + 1), false, kFutureDateText},
      {"EsrdServFrom", dbaccess::DateToDisplay(platform::delphi::Date() + 1), true, ""},
      {"LabPrevDate1", Date(1879, 12, 31), false, kAncientDateText},
  };
  addDoc(12, "ESR");
  whileOpen(12, [&](HeadlessMedicalAttachmentForm& f) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.control) + " " + k.date);
      // Changed while the form is open, which works because the check reads the setting when the
      // field is left.
      c->settings.SkipDateVersusTodayCheck = k.skipToday;
      f.type(k.control, k.date);
      if (*k.message == 0) EXPECT_TRUE(messages(f).empty()) << ::testing::PrintToString(messages(f));
      else EXPECT_EQ(messages(f), std::vector<std::string>{k.message});
      // Emptying the field removes its finding; otherwise it would still be in the list when the
      // next case compares the whole list.
      f.type(k.control, "");
    }
    cancel(f);
  });
}

// The first attempt to leave is turned back and shows the message; the second, with the value
// unchanged, is let through, so a user is not trapped in a field that can't be corrected yet.
TEST_F(MedChecks, LeavingAFieldWithAnErrorPullsTheFocusBackOnce) {
  // A rule's expression states what must hold, so the message appears when it is false. An
  // expression of .F., used in later tests, therefore fails whatever the field contains.
  AddRule({"BCMEDAT", "M_MEDREC", 'F', "M_MEDREC<>'BAD'", "Bad record number"});
  addDoc(12, "ESR");
  whileOpen(12, [&](HeadlessMedicalAttachmentForm& f) {
    f.view().setFocus("EsrdPatMedRec");
    f.view().setValue("EsrdPatMedRec", "BAD");
    f.ControlEvent("EsrdPatMedRec", fw::ControlEvent::Change);
    f.view().setFocus("EsrdPatSex");
    EXPECT_EQ(f.view().activeControl(), "EsrdPatMedRec");
    EXPECT_EQ(f.view().value("lblErrorMessage"), "Bad record number");
    f.view().setFocus("EsrdPatSex");
    EXPECT_EQ(f.view().activeControl(), "EsrdPatSex");
    EXPECT_FALSE(f.view().visible("BtnErrorList"));  // no save attempted yet
    cancel(f);
  });
}

// Follows a save from the refusal, through the caption of the save-with button, to the status
// written. Each case uses a document of its own, numbered from 21.
TEST_F(MedChecks, StatusesBySaveAndTheSaveWithButton) {
  struct Case {
    const char* name;
    std::optional<claims::save::testing_support::Rule> rule;
    const char* saveWith;  // the button's caption after the refusal, "" hidden
    const char* status;
  };
  // The order of the cases matters because their rules stay in the table: the clean one must come
  // first, and the third runs with the plain error and the fatal one on the same field, the fatal
  // one deciding the status.
  const Case cases[] = {
      {"clean", std::nullopt, "", "CLN"},
      {"an error", claims::save::testing_support::Rule{"BCMEDAT", "M_MEDREC", 'F', ".F.", "Record number"},
       "Save With &Errors", "ERR"},
      {"a fatal error", claims::save::testing_support::Rule{"BCMEDAT", "M_MEDREC", 'A', ".F.", "Record", true},
       "Sav&e With Fatal", "ERF"},
      {"a fatal error on the PCN", claims::save::testing_support::Rule{"BCMEDAT", "M_PCN", 'A', ".F.", "PCN", true},
       "", "UNP"},
  };
  long n = 20;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The rules add up from case to case.
    edits::ResetEditEngine();
    if (k.rule) AddRule(*k.rule);
    addDoc(++n, "ESR");
    whileOpen(n, [&](HeadlessMedicalAttachmentForm& f) {
      f.click("BtnSave");
      // Without findings the save closes the form at once, so the buttons of a refused save are
      // not looked at.
      if (!k.rule) {
        EXPECT_FALSE(f.visible());
        return;
      }
      EXPECT_TRUE(f.visible());
      EXPECT_GT(listShown, 0);
      EXPECT_TRUE(f.view().visible("BtnErrorList"));
      EXPECT_EQ(f.view().visible("BtnSaveWithErrors"), *k.saveWith != 0);
      // No way to save is offered here, so the form is cancelled and the document keeps the UNP it
      // was added with.
      if (*k.saveWith == 0) {
        cancel(f);
        return;
      }
      EXPECT_EQ(f.view().value("BtnSaveWithErrors"), k.saveWith);
      f.click("BtnSaveWithErrors");
      EXPECT_FALSE(f.visible());
    });
    EXPECT_EQ(stored(n, "M_STATUS"), k.status);
  }
}

// Calls the check directly. PROV2 exists under MCA with sequence 2, yet it is refused with
// sequence 0, which names no provider, and with sequence 1, which belongs to PROV1. The
// restriction decides both which payers pass and which wording is used.
TEST_F(MedChecks, PayerAndProviderChecks) {
  struct Case {
    const char* name;
    bool medicare;
    const char* payer;
    const char* lob;
    const char* provider;
    const char* recSeq;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"Medicare payer and provider", true, "MCA1", "MCA", "PROV1", "1", {}},
      {"a payer of another LOB", true, "COM1", "COM", "PROVC", "3", {kMedicarePayerRequired}},
      {"the same without the restriction", false, "COM1", "COM", "PROVC", "3", {}},
      {"an unknown payer", false, "NONE", "COM", "PROVC", "3", {kPayerRequired}},
      {"a provider of another LOB", true, "MCA1", "MCA", "PROVC", "3", {kMedicareProviderInvalid}},
      {"a number changed after the lookup", false, "MCA1", "MCA", "PROV2", "0", {kProviderInvalid}},
      {"a number other than the sequence's", false, "MCA1", "MCA", "PROV2", "1", {kProviderInvalid}},
  };
  addDoc(12, "ESR");
  whileOpen(12, [&](HeadlessMedicalAttachmentForm& f) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      c->settings.RestrictUB92MedAttToMedicare = k.medicare;
      // The check adds to the session's list, so the findings of the case before must go first.
      edits::ClearEditValidationList(f.session().errors);
      // Values are set without typing, so no field exit runs and no automatic fill corrects the
      // mismatch the case is about.
      for (const auto& [control, value] : {std::pair{"EsrdPayerID", k.payer}, std::pair{"EsrdPayerLOB", k.lob},
                                           std::pair{"EsrdProvID", k.provider}, std::pair{"EsrdProvRecSeq", k.recSeq}})
        f.view().setValue(control, value);
      // 3 is the fatal result and 0 means no finding.
      EXPECT_EQ(checks->CheckPayerAndProvider(), k.messages.empty() ? 0 : 3);
      EXPECT_EQ(messages(f), k.messages);
      const edits::TEditValidationList& list = f.session().errors;
      if (!list.empty()) {
        EXPECT_TRUE(list[0].IsFatal);
        EXPECT_FALSE(list[0].FieldLevel);
        EXPECT_EQ(list[0].FatalList, kPayerCheckFatalList);
      }
    }
    cancel(f);
  });
}

TEST_F(MedChecks, TheOnceOnlyPassMakesLineOneRowsThatTheGatherRemoves) {
  AddRule({"BCMEDATL", "ML_HCPCS", 'A', ".F.", "A lab test is required", false, true});
  addDoc(12, "ESR");
  ASSERT_EQ(lineRows(12), 0);
  whileOpen(12, [&](HeadlessMedicalAttachmentForm& f) {
    f.click("BtnSave");
    EXPECT_TRUE(f.visible());
    EXPECT_EQ(messages(f), std::vector<std::string>{"A lab test is required"});
    const edits::TEditValidationList& list = f.session().errors;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].LinkedName, "ML_HCPCS");
    EXPECT_FALSE(list[0].FieldLevel);
    EXPECT_EQ(list[0].RowKeyA, 0);
    EXPECT_EQ(lineRows(12), 2);  // line 1 of each type
    f.click("BtnSaveWithErrors");
    EXPECT_FALSE(f.visible());
  });
  EXPECT_EQ(stored(12, "M_STATUS"), "ERR");
  EXPECT_EQ(lineRows(12), 0);
}

TEST_F(MedChecks, ALineErrorOutOfViewColoursNothingUntilBroughtIntoView) {
  AddRule({"BCMEDATL", "ML_HCPCS", 'F', "ML_HCPCS<>'L9'", "Bad lab code"});
  addDoc(12, "ESR", {1, 2, 3, 4, 5, 6, 7, 8, 9});
  whileOpen(12, [&](HeadlessMedicalAttachmentForm& f) {
    f.click("BtnSave");
    ASSERT_EQ(messages(f), std::vector<std::string>{"Bad lab code"});
    EXPECT_EQ(f.session().errors[0].RowKeyA, 8);
    // The refused save has already brought its first error into view, so the grid is put back to
    // the top first.
    f.grids().ShowLabTestLines(0);
    // Ticks the flash timer twice, because the colour alternates and one tick alone might land on
    // the uncoloured half. Labels and buttons are left out by the class test. The loop's c hides
    // the fixture's c.
    auto coloured = [&] {
      std::vector<std::string> out;
      for (int pass = 0; pass < 2; ++pass) {
        f.FlashErrorTimerTimer();
        for (const fw::ControlSpec& c : f.controls().controls())
          if (fw::IsDataClass(c.cls) && f.view().colour(c.name) == 255u) out.push_back(c.name);
      }
      return out;
    };
    EXPECT_TRUE(coloured().empty());
    EXPECT_EQ(checks->BringIntoView(0), "LabHcpcs1");
    // Line index 8 becomes the top, so row 1 shows 8 + 1 = 9 and row 4 shows 12, although the
    // document has just nine lines.
    EXPECT_EQ(f.grids().LabTop, 8);
    EXPECT_EQ(f.view().value("lblLabTestLN1"), "9");
    EXPECT_EQ(f.view().value("lblLabTestLN4"), "12");
    EXPECT_EQ(coloured(), std::vector<std::string>{"LabHcpcs1"});
    cancel(f);
  });
}

TEST_F(MedChecks, TabMovesFromErrorToErrorInScreenOrder) {
  AddRule({"BCMEDAT", "M_MEDREC", 'F', ".F.", "Record number"});
  AddRule({"BCMEDATL", "ML_HCPCS", 'F', "ML_HCPCS<>'L9'", "Bad lab code"});
  addDoc(12, "ESR", {1, 2, 3, 4, 5, 6, 7, 8, 9});
  whileOpen(12, [&](HeadlessMedicalAttachmentForm& f) {
    f.click("BtnSave");
    ASSERT_TRUE(checks->presenter().ErrorFlashRunning());
    EXPECT_EQ(f.view().activeControl(), "EsrdPatMedRec");  // the first entry, brought into view
    EXPECT_EQ(f.grids().LabTop, 0);
    // A result of true means the form dealt with the key itself, in place of the ordinary move to
    // the next control.
    EXPECT_TRUE(f.FormShortCut({fw::vkTab, fw::ssNone}));
    EXPECT_EQ(f.view().activeControl(), "LabHcpcs1");
    EXPECT_EQ(f.grids().LabTop, 8);
    EXPECT_EQ(f.view().value("lblErrorMessage"), "Bad lab code");
    EXPECT_TRUE(f.FormShortCut({fw::vkTab, fw::ssShift}));
    EXPECT_EQ(f.view().activeControl(), "EsrdPatMedRec");
    // From the last field of row 4 the Tab goes round to the first error, not
    // to the next line.
    f.grids().ShowLabTestLines(8);
    f.view().setFocus("LabCurDate4");
    EXPECT_TRUE(f.FormShortCut({fw::vkTab, fw::ssNone}));
    EXPECT_EQ(f.view().activeControl(), "EsrdPatMedRec");
    // The target is a header field, so the grid stays where it was.
    EXPECT_EQ(f.grids().LabTop, 8);
    cancel(f);
  });
}

// Therapist and physician share one kind of lookup; the empty physician name shows that the fill
// keeps to the group of the field that was left.
TEST_F(MedChecks, AUpinLeftWithANewValueFillsItsGroup) {
  addRow("UPIN", {{"UPIN", "U1"}, {"LASTNAME", "JONES"}, {"FIRSTNAME", "AL"}, {"MI", "B"}});
  addDoc(12, "700");
  whileOpen(12, [&](HeadlessMedicalAttachmentForm& f) {
    f.view().setFocus("TherapistUPIN");
    f.type("TherapistUPIN", "U1");
    EXPECT_EQ(f.view().value("TherapistLastName"), "JONES");
    EXPECT_EQ(f.view().value("TherapistMI"), "B");
    EXPECT_EQ(f.view().value("PhysLastName"), "");
    cancel(f);
  });
}

// The lookups and the automatic fills.
TEST_F(MedChecks, PayerExitUnderTheMedicareRestriction) {
  struct Case {
    const char* payer;
    const char* lob;  // after the exit
  };
  // MEA1 and MCA1 pass the Medicare payer filter. COM1 exists but under COM, so the LOB is emptied
  // along with the remembered one. The test leaves the restriction at its starting value.
  const Case cases[] = {{"MEA1", "MEA"}, {"MCA1", "MCA"}, {"COM1", ""}};
  addDoc(12, "ESR");
  whileOpen(12, [&](HeadlessMedicalAttachmentForm& f) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.payer);
      f.view().setFocus("EsrdPayerID");
      f.type("EsrdPayerID", k.payer);
      EXPECT_EQ(f.view().value("EsrdPayerLOB"), k.lob);
      EXPECT_EQ(checks->lastPayerLOB(), k.lob);
    }
    cancel(f);
  });
}

TEST_F(MedChecks, APayerUnderTwoLobsReopensTheFieldWithItsLookup) {
  // TWO1 exists under MCA and COM. With the restriction on, COM would be shut out and the payer
  // would no longer be ambiguous.
  c->settings.RestrictUB92MedAttToMedicare = false;
  addDoc(12, "ESR");
  whileOpen(12, [&](HeadlessMedicalAttachmentForm& f) {
    f.view().setFocus("EsrdPayerID");
    f.type("EsrdPayerID", "TWO1");
    EXPECT_EQ(f.view().value("EsrdPayerLOB"), "");
    EXPECT_EQ(f.view().activeControl(), "EsrdPayerID");
    // The exit posts a key instead of opening the dialog itself, so the lookup starts when
    // processMessages delivers it. That leaves room to set the dialog's answer first.
    ASSERT_EQ(f.postedKeys.size(), 1u);
    reference::parties::TPayerSelection chosen;
    chosen.Found = true;
    chosen.PayerID = "TWO1";
    chosen.LOB = "COM";
    dialogs.payer = chosen;
    f.processMessages();
    EXPECT_EQ(dialogs.calls, std::vector<std::string>{"SelectPayer start=TWO1"});
    // No restriction, so the dialog is opened without a payer filter.
    EXPECT_TRUE(dialogs.lastPayerOptions.FilterExpression.empty());
    EXPECT_EQ(f.view().value("EsrdPayerLOB"), "COM");
    // COM has a single provider for TWO1.
    EXPECT_EQ(f.view().value("EsrdProvID"), "PROVT");
    EXPECT_EQ(f.view().value("EsrdProvRecSeq"), "4");
    f.click("BtnSave");
    EXPECT_FALSE(f.visible());
  });
  EXPECT_EQ(stored(12, "M_PAYLOB"), "COM");
  EXPECT_EQ(stored(12, "M_PROVRSQ"), "4");
  EXPECT_EQ(stored(12, "M_STATUS"), "CLN");
}

// The sequence follows the number typed: PROV2 gives 2, and an unknown number gives 0, which
// CheckPayerAndProvider then refuses. The return to PROV1 shows that a failed lookup doesn't block
// the next one.
TEST_F(MedChecks, AProviderNumberChangedByHandIsLookedUpAgain) {
  struct Case {
    const char* number;
    const char* recSeq;
  };
  const Case cases[] = {{"PROV2", "2"}, {"NOSUCH", "0"}, {"PROV1", "1"}};
  addDoc(12, "ESR");
  whileOpen(12, [&](HeadlessMedicalAttachmentForm& f) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.number);
      f.view().setFocus("EsrdProvID");
      f.type("EsrdProvID", k.number);
      EXPECT_EQ(f.view().value("EsrdProvRecSeq"), k.recSeq);
      EXPECT_EQ(checks->lastProviderRecSeq(), std::atoi(k.recSeq));
    }
    cancel(f);
  });
}

// The document's payer is MCA1 under MCA, which matches the patient's second set, so SECONDARYID
// is taken although the first set has an ID too. The last name is cut to 20 characters, and the
// focus moves on to the next field.
TEST_F(MedChecks, APatientBringsTheHicOfTheSetMatchingThePayer) {
  reference::parties::TPatientSelection p;
  p.Found = true;
  p.PCN = "PAT1";
  p.LastName = "AVERYLONGLASTNAMEOFMORETHANTWENTY";
  p.FirstName = "JANE";
  p.Payers[0].PayerID = "COM1";
  p.Payers[0].LOB = "COM";
  p.Payers[0].InsuredID = "PRIMARYID";
  p.Payers[1].PayerID = "MCA1";
  p.Payers[1].LOB = "MCA";
  p.Payers[1].InsuredID = "SECONDARYID";
  dialogs.patient = p;
  addDoc(12, "ESR");
  whileOpen(12, [&](HeadlessMedicalAttachmentForm& f) {
    f.view().setFocus("EsrdPatPCN");
    f.FormShortCut({fw::vkF2, fw::ssNone});
    EXPECT_EQ(dialogs.calls, std::vector<std::string>{"SelectPatient order=1 start=P1"});
    EXPECT_EQ(f.view().value("EsrdPatHIC"), "SECONDARYID");
    EXPECT_EQ(f.view().value("EsrdPatLastName"), "AVERYLONGLASTNAMEOFM");
    EXPECT_EQ(f.view().activeControl(), "EsrdPatMedRec");
    f.click("BtnSave");
  });
  EXPECT_EQ(stored(12, "M_HIC"), "SECONDARYID");
  EXPECT_EQ(stored(12, "M_PCN"), "PAT1");
}

TEST_F(MedChecks, LookupsThatNeedAPayerWarnAndAReadOnlyFormOpensNone) {
  // Added by hand because addDoc would give the document a payer, and this one must have none.
  addRow("BCMEDAT", {{"M_MEDNUM", "12"}, {"M_TYPE", "ESR"}, {"M_STATUS", "UNP"}, {"M_PCNSEQ", "00001"}});
  addDoc(13, "ESR");
  whileOpen(12, [&](HeadlessMedicalAttachmentForm& f) {
    for (const char* control : {"EsrdTOB", "LabMod11", "EsrdProvID"}) {
      f.view().setFocus(control);
      f.FormShortCut({fw::vkF2, fw::ssNone});
    }
    EXPECT_TRUE(dialogs.calls.empty());
    cancel(f);
  });
  // Checked together after the form has closed; the order of the three warnings doesn't matter.
  for (const char* text : {kPayerForTobText, kPayerForModifierText, kPayerForProviderText})
    EXPECT_NE(std::find(ui.texts().begin(), ui.texts().end(), text), ui.texts().end()) << text;
  whileOpen(
      13,
      [&](HeadlessMedicalAttachmentForm& f) {
        f.view().setFocus("EsrdPayerID");
        f.FormShortCut({fw::vkF2, fw::ssNone});
        f.click("BtnClose");
      },
      true);
  EXPECT_TRUE(dialogs.calls.empty());
  // With a payer the provider lookup keeps to its LOB.
  whileOpen(13, [&](HeadlessMedicalAttachmentForm& f) {
    f.view().setFocus("EsrdProvID");
    f.FormShortCut({fw::vkF2, fw::ssNone});
    EXPECT_EQ(dialogs.lastProviderOptions.FilterExpression, "P_ID_LOB='MCA'.AND.(P_ASSIGNED<>'N')");
    // The lookup starts at the document's present provider, sequence 1.
    EXPECT_EQ(dialogs.lastProviderOptions.StartRecSeq, 1);
    cancel(f);
  });
}

// The filled control is often not the one the lookup started from: a facility chosen on the name
// fills the city, and a physician chosen on the last name fills the UPIN. The order passed to the
// physician dialog follows the field, 0 for the UPIN and 1 for the name.
TEST_F(MedChecks, EachLookupKindFillsItsControl) {
  codes::THCPCSSelection hcpcs;
  hcpcs.Found = true;
  hcpcs.Code = "82565";
  dialogs.hcpcs = hcpcs;
  dialogs.code = "QW";  // the modifier and the type of bill
  dialogs.icd.code = "E119";
  codes::TFacilitySelection facility;
  facility.Found = true;
  facility.Name = "ST. DAVID";
  facility.City = "AUSTIN";
  dialogs.facility = facility;
  reference::parties::TUPINSelection physician;
  physician.Found = true;
  physician.UPIN = "U123";
  physician.LastName = "SMITH";
  dialogs.physician = physician;
  struct Case {
    long doc;
    const char* control;
    const char* call;
    const char* filled;  // the control that takes the choice
    const char* value;
  };
  const Case cases[] = {
      {12, "LabHcpcs1", "SelectHCPCSCode start=", "LabHcpcs1", "82565"},
      {12, "LabMod11", "SelectModifier start=", "LabMod11", "QW"},
      {12, "EsrdTOB", "SelectTOB MCA start=", "EsrdTOB", "QW"},
      {12, "EsrdPrimDiag", "SelectICDCodeWithGEM v2 type=0 start=", "EsrdPrimDiag", "E119"},
      {13, "AmbDestName", "SelectFacility order=1", "AmbDestCity", "AUSTIN"},
      {14, "TherapistUPIN", "SelectPhysician order=0 start=", "TherapistLastName", "SMITH"},
      {14, "PhysLastName", "SelectPhysician order=1 start=", "PhysUPIN", "U123"},
  };
  addDoc(12, "ESR");
  addDoc(13, "AMB");
  addDoc(14, "700");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.control);
    // The recorder outlives the form, so calls from the case before would spoil the comparison.
    dialogs.calls.clear();
    whileOpen(k.doc, [&](HeadlessMedicalAttachmentForm& f) {
      // A control on another page can't take the focus until its page is shown. The check after
      // setFocus makes sure the key reaches the intended field.
      if (k.doc == 13) f.view().showPage(kAmbulancePickupPage);
      if (k.doc == 14) f.view().showPage(kTherapyGeneralPage);
      f.view().setFocus(k.control);
      ASSERT_EQ(f.view().activeControl(), k.control);
      f.FormShortCut({fw::vkF2, fw::ssNone});
      EXPECT_EQ(dialogs.calls, std::vector<std::string>{k.call});
      EXPECT_EQ(f.view().value(k.filled), k.value);
      EXPECT_TRUE(f.editing());
      // Nothing is saved, so a document used by several cases starts with empty fields again and
      // the expected start values stay empty.
      cancel(f);
    });
  }
}

// The first press colours the lookup fields at once, including those in grid rows, and ticks then
// alternate the colour. The second tick turns it on again, so that the closing press has a colour
// to take away.
TEST_F(MedChecks, AltF2FlashesTheLookupFieldsAndStopsThem) {
  addDoc(12, "ESR");
  whileOpen(12, [&](HeadlessMedicalAttachmentForm& f) {
    const fw::FormKey altF2{fw::vkF2, fw::ssAlt};
    const auto blink = static_cast<fw::Colour>(c->settings.PopupBlinkColor);
    f.FormShortCut(altF2);
    EXPECT_EQ(f.view().colour("EsrdPayerID"), blink);
    EXPECT_EQ(f.view().colour("LabHcpcs2"), blink);
    EXPECT_EQ(f.view().colour("EsrdPatHIC"), fw::kClWindow);  // no lookup
    f.FlashPopupTimerTimer();
    EXPECT_EQ(f.view().colour("EsrdPayerID"), fw::kClWindow);
    f.FlashPopupTimerTimer();
    f.FormShortCut(altF2);
    EXPECT_EQ(f.view().colour("EsrdPayerID"), fw::kClWindow);
    cancel(f);
  });
}

// The worst entry decides: 1 alone leaves the document clean, a 2 makes it ERR and a 3 makes it
// ERF, whatever else is in the list.
TEST(MedSavedStatus, InformationalFindingsAloneSaveClean) {
  struct Case {
    std::vector<int> results;  // the entries' engine results
    const char* status;
  };
  const Case cases[] = {{{}, "CLN"}, {{1}, "CLN"}, {{1, 2}, "ERR"}, {{2, 3}, "ERF"}, {{1, 3}, "ERF"}};
  for (const Case& k : cases) {
    edits::TEditValidationList list;
    int n = 0;
    // The number goes up after each call, so the entries get different field names, M_FIELD0 and
    // M_FIELD1, and can't be taken for one field.
    for (int r : k.results)
      edits::SetEditValidationEntry(list, {}, n, "M_FIELD" + std::to_string(n), r, true, false, "m", "", 0, 0, 0), ++n;
    EXPECT_EQ(MedicalAttachmentStatus(list), k.status) << ::testing::PrintToString(k.results);
  }
}

// A LOB containing an apostrophe is put in double quotes. In single quotes the text would end
// after M and the filter would no longer be a valid expression.
TEST(MedLookupFilters, TheLobIsQuotedSafely) {
  EXPECT_EQ(ProviderLobFilter("MCA"), "P_ID_LOB='MCA'.AND.(P_ASSIGNED<>'N')");
  EXPECT_EQ(ProviderLobFilter("M'A"), "P_ID_LOB=\"M'A\".AND.(P_ASSIGNED<>'N')");
  EXPECT_EQ(MedicarePayerFilter(), "(PAYLOB='MCA').OR.(PAYLOB='MEA')");
}

}  // namespace
}  // namespace attachments::medical::validation
