/*
 * Runs the institutional claim save against table rows and a headless form view, then checks the
 * findings list, the stored header and the calls that reach the form's hooks. The fixture's Open
 * writes the claim, opens the edit engine, loads the document and builds the context and the save,
 * so the tests add rules and extra rows before it and change shown values after it. Rows and shown
 * values are set separately: Payer and Line fill the tables, ShowPayer and setValue fill the
 * controls. A rule's expression states what must hold, so a finding arises where it is false.
 */
#include "claims/institutional/save/institutional_save.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "claims/framework/headless_form_view.h"
#include "claims/institutional/document/tests/document_fixture.h"
#include "claims/save/tests/reference_tables_fixture.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "edits/edit_runs.h"
#include "edits/ncci_state.h"
#include "platform/delphi/date_time.h"

namespace claims::institutional::save {
namespace {

using core::testing::FieldValues;
using framework::ControlClass;
using framework::ControlSpec;
using platform::delphi::EncodeDate;

constexpr long kClaim = 77;
// The save's clock is pinned to this day, so a service date of 20261216 passes and 20261217 counts
// as future whenever the tests run.
const double kToday = EncodeDate(2026, 12, 16);

using claims::save::testing_support::AddRule;
using claims::save::testing_support::Rule;

// A small institutional form: the header, three payer panels, the line grid
// and the condition codes, bound as the claim form binds them.
framework::ControlTable FixtureForm() {
  framework::ControlTable t("frmFixture");
  // Header controls bind through fieldName to a claim header field; the row controls further down
  // bind through linkedField, which also carries a row number or a row type.
  auto header = [&t](const char* name, ControlClass cls, const char* field, std::uint32_t tag = 0) {
    t.add({.name = name, .cls = cls, .tabOrder = -2, .tag = tag, .fieldName = field});
  };
  header("PCN", ControlClass::Edit, "C_PCN");
  header("LOB", ControlClass::Edit, "C_LOB");
  header("TOB", ControlClass::Edit, "C_TOB");
  header("PatDOB", ControlClass::DateEdit, "C_PATDOB");
  // The last flag of the tag lets this date lie after today. PatDOB has no such flag.
  header("AdmitDate", ControlClass::DateEdit, "C_ADMDATE",
         core::forms::MakeControlTag(0, 0, false, false, false, true));
  header("TotalTotChgs", ControlClass::NumEdit, "C_TOTCHGS");
  header("TotalNonCovChgs", ControlClass::NumEdit, "C_TOTNCOV");
  // Three panels match the save's three payer slots. The four controls of a panel share one tag,
  // made with 21 for the first panel and 23 for the third.
  for (int n = 1; n <= 3; ++n) {
    const std::string d = std::to_string(n);
    const std::uint32_t tag = core::forms::MakeControlTag(20 + n, 0);
    t.add({.name = "PayerID" + d, .tabOrder = -2, .tag = tag, .linkedField = "CP_PAYID(" + d + ")"});
    t.add({.name = "PayerLOB" + d, .tabOrder = -2, .tag = tag, .linkedField = "CP_PAYLOB(" + d + ")"});
    t.add({.name = "PayerName" + d, .tabOrder = -2, .tag = tag, .linkedField = "CP_PAYNAME(" + d + ")", .length = 30});
    t.add({.name = "ID" + d, .tabOrder = -2, .tag = tag, .linkedField = "CP_CERT(" + d + ")"});
  }
  t.add({.name = "Revcd1", .parent = "ScrollBoxLines", .tabOrder = -2, .linkedField = "L_REVCD(1)"});
  t.add({.name = "ServDate1",
         .cls = ControlClass::DateEdit,
         .parent = "ScrollBoxLines",
         .tabOrder = -2,
         .linkedField = "L_SERVDATE(1)"});
  t.add({.name = "TotChgs1",
         .cls = ControlClass::NumEdit,
         .parent = "ScrollBoxLines",
         .tabOrder = -2,
         .linkedField = "L_TOTCHGS(1)"});
  // The part after the comma is the row type, so this control checks the BCRECNM row whose NM_TYPE
  // is OOPC. As with the grid, the (1) in the next three names also serves rows with a higher
  // sequence number.
  t.add({.name = "OOPCLastOrgName", .tabOrder = -2, .linkedField = "NM_LNAME,OOPC"});
  t.add({.name = "OOPCID", .tabOrder = -2, .linkedField = "ID_ID(1),OOPC"});
  t.add({.name = "ClmPwkType", .tabOrder = -2, .linkedField = "RE_PWRTC(1),PWC"});
  t.add({.name = "ClmNoteType", .tabOrder = -2, .linkedField = "RE_NTTYP(1),NKC"});
  for (int n = 1; n <= 3; ++n)
    t.add({.name = "CondCode" + std::to_string(n),
           .tabOrder = -2,
           .linkedField = "CD_CODE(" + std::to_string(n) + "),C"});
  return t;
}

class InstitutionalSave : public claims::institutional::document::testing_support::DocumentTest {
 public:
  // The base creates the database first, as the reference tables and the edit environment are set
  // up on top of it.
  void SetUp() override {
    DocumentTest::SetUp();
    CreateTables(claims::save::testing_support::kEditReferenceTables);
    claims::save::testing_support::BeginEditEnvironment(*c);
  }
  // Also runs when Open was never called, because the tests that loop over cases tear down at
  // once; resetting the empty pointers then does nothing.
  void TearDown() override {
    // The save goes first because it refers to the context, and the context is built on the
    // document. The list and the refs are declared after the save and would be destroyed before it
    // if it were left to the destructor.
    save.reset();
    context.reset();
    view.reset();
    claims::save::testing_support::EndEditEnvironment(engineOpen);
    // Cleared so that a further TearDown without an Open in between does not report an open engine
    // again.
    engineOpen = false;
    DocumentTest::TearDown();
  }

  // A claim with payer rows and lines; the form shows values.
  void Open(const std::vector<FieldValues>& payers, const std::vector<FieldValues>& lines,
            const FieldValues& header = {}) {
    addClaim(kClaim, header);
    // Copied by value so that the claim number can be appended; callers leave the key fields out.
    for (FieldValues p : payers) {
      p.emplace_back("CP_CLAIM", std::to_string(kClaim));
      addRow("BCCPAYER", p);
    }
    int n = 0;
    for (FieldValues l : lines) {
      l.emplace_back("CLAIM", std::to_string(kClaim));
      l.emplace_back("LINE", std::to_string(++n));
      addRow("BCLINES", l);
    }
    ASSERT_TRUE(edits::OpenEditEngine(""));
    // Set after the assertion, so TearDown reports an open engine only when the open succeeded.
    engineOpen = true;
    openDocument(kClaim);
    view = std::make_unique<framework::HeadlessFormView>(form);
    // The document gets a plain pointer; the fixture keeps ownership of the view.
    doc->view = view.get();
    ASSERT_TRUE(load());
    context = std::make_unique<form::InstitutionalFormContext>(*doc);
    save = std::make_unique<InstitutionalClaimSave>(*context, form, list, refs);
    save->hooks.today = [] { return kToday; };
    // The two LOB hooks give three kinds of LOB: MCR is active and defined, OLD is defined but not
    // active, and anything else, such as XYZ, is neither and is refused as invalid.
    save->hooks.lobActive = [](std::string_view lob) { return lob == "MCR"; };
    save->hooks.lobDefined = [](std::string_view lob) { return lob == "MCR" || lob == "OLD"; };
    save->hooks.retrievePayer = [this](const std::string& id,
                                       const std::string&) -> std::optional<claims::save::FoundPayer> {
      // Counted before the refusals, so asking for an unknown payer counts too. The LOB is
      // ignored: the ID alone decides the answer.
      ++payerAsked[id];
      if (id.empty() || id == "UNKNOWN" || payersGone.count(id)) return std::nullopt;
      return claims::save::FoundPayer{payerNames.count(id) ? payerNames[id] : "PAYER " + id, "E"};
    };
    // The answer is the payer's place counted from zero: 1 picks the second payer and -1 cancels
    // the save.
    save->hooks.selectSubmissionPayer = [this](const std::string& a, const std::string& b, const std::string& cc,
                                               int d) {
      dialogs.push_back({a, b, cc});
      dialogDefault = d;
      return dialogAnswer;
    };
    save->hooks.screen.showErrorList = [this] { ++errorListShown; };
    // Set after the load so that they replace what the load showed. Tests that need another LOB or
    // type of bill overwrite them after Open.
    view->setValue("LOB", "MCR");
    view->setValue("PCN", "PCN77");
    view->setValue("TOB", "131");
    // Members outlive the rounds of a looping test, so the counts start afresh here; LocalFindings
    // expects exactly one error list in each round.
    errorListShown = 0;
    dialogs.clear();
  }
  // Changes the two controls and leaves the BCCPAYER row alone, so a test can show a payer that
  // differs from the stored one.
  void ShowPayer(int n, const std::string& id, const std::string& lob = "MCR") {
    view->setValue("PayerID" + std::to_string(n), id);
    view->setValue("PayerLOB" + std::to_string(n), lob);
  }
  bool Save(form::SaveRequest request = {}) { return save->Save(request); }
  long AddRow(const char* alias, const FieldValues& values) { return addRow(alias, values); }
  // Reads the stored claim record and not the view, so it proves what the save has written.
  std::string Header(const char* field) { return stored("BCCLAIM", doc->headerRecNo, field); }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.size(); ++i) out.push_back(list[i].Messages);
    return out;
  }
  // Compares the whole text, so a message with a line or payer prefix must be given with it.
  bool Has(const std::string& message) const {
    for (const std::string& m : Messages())
      if (m == message) return true;
    return false;
  }

  framework::ControlTable form = FixtureForm();
  std::unique_ptr<framework::HeadlessFormView> view;
  std::unique_ptr<form::InstitutionalFormContext> context;
  std::unique_ptr<InstitutionalClaimSave> save;
  // Not reset between the rounds of a looping test: the save has to empty it. ServiceAndOtherDates
  // relies on this when two cases in a row each expect exactly one entry.
  edits::TEditValidationList list;
  framework::ControlRefs refs;
  bool engineOpen = false;
  std::map<std::string, std::string> payerNames;
  std::map<std::string, int> payerAsked;
  std::set<std::string> payersGone;  // no longer on file
  std::vector<std::array<std::string, 3>> dialogs;
  int dialogAnswer = 0, dialogDefault = -2, errorListShown = 0;
};

FieldValues Payer(const char* seq, const char* id, const char* lob = "MCR") {
  return {{"CP_PAYSEQ", seq}, {"CP_PAYID", id}, {"CP_PAYLOB", lob}};
}
FieldValues Line(const char* revcd, double charges, const char* date = "") {
  FieldValues v = {{"L_REVCD", revcd}, {"L_TOTCHGS", std::to_string(charges)}};
  // An empty date leaves the field out of the row. Dates are given as stored, year first:
  // 20261216.
  if (*date) v.emplace_back("L_SERVDATE", date);
  return v;
}

TEST_F(InstitutionalSave, CleanClaimSavesAsClean) {
  Open({Payer("01", "111")}, {Line("0250", 10)});
  ShowPayer(1, "111");
  // Must equal the sum of the line charges, here one line of 10, or the total check refuses the
  // save.
  view->setValue("TotalTotChgs", "10.00");
  EXPECT_TRUE(Save());
  EXPECT_TRUE(list.empty()) << (list.empty() ? "" : list[0].Messages);
  EXPECT_EQ(Header("STATUS"), "CLN");
  // The gather fills these fields from the chosen payer: the ID, its sequence 01, the count of
  // payers 1 and the name from the payer file's answer.
  EXPECT_EQ(Header("C_PAYER_I"), "111");
  EXPECT_EQ(Header("C_PAYER_S"), "01");
  EXPECT_EQ(Header("C_PAYER_C"), "1");
  EXPECT_EQ(Header("C_PAYER_D"), "PAYER 111");
  EXPECT_EQ(Header("MEDIA"), "E");
  EXPECT_EQ(Header("C_LOB"), "MCR");
}

// The payer choice and the on-file check share the payer file's answer
// within a save; the next save asks again.
TEST_F(InstitutionalSave, EachSaveAsksThePayerFileOnceForEachPayer) {
  Open({Payer("01", "111")}, {Line("0250", 10)});
  ShowPayer(1, "111");
  view->setValue("TotalTotChgs", "10.00");
  EXPECT_TRUE(Save());
  EXPECT_EQ(payerAsked["111"], 1);
  EXPECT_EQ(Header("C_PAYER_D"), "PAYER 111");
  // Taken off file after a good save: if the first answer were kept, the second save would pass.
  payersGone.insert("111");
  EXPECT_FALSE(Save());
  EXPECT_EQ(payerAsked["111"], 2);
  EXPECT_TRUE(Has(kNoOnFilePayer));
}

TEST_F(InstitutionalSave, LocalFindings) {
  struct Case {
    const char* name;
    // Runs after Open and the shown values, so each case changes one thing on the same claim.
    std::function<void(InstitutionalSave&)> arrange;
    std::string message;
    bool fatal;
  };
  // The total messages quote the sum of the lines, not the keyed total: 10.01 against one line of
  // 10 gives $10.00. The line has no non-covered charges, so 1.00 is compared with $0.00.
  const Case cases[] = {
      {"empty LOB", [](InstitutionalSave& t) { t.view->setValue("LOB", ""); }, "LOB Is Required", true},
      {"LOB not defined", [](InstitutionalSave& t) { t.view->setValue("LOB", "XYZ"); }, "Invalid LOB", true},
      {"no primary payer", [](InstitutionalSave& t) { t.ShowPayer(1, "", ""); }, "Payer 01 - Primary Payer Is Required",
       true},
      {"payer 2 without an ID", [](InstitutionalSave& t) { t.ShowPayer(2, "", "MCR"); },
       "Payer 02 - Payer ID Is Required (Unless Payer Is Cleared)", true},
      {"no on-file payer", [](InstitutionalSave& t) { t.ShowPayer(1, "UNKNOWN"); },
       "No On-File Payer Matches Claim LOB", true},
      {"total one cent off", [](InstitutionalSave& t) { t.view->setValue("TotalTotChgs", "10.01"); },
       "Line \"Total Charges\" Sum Is $10.00", true},
      {"non-covered total", [](InstitutionalSave& t) { t.view->setValue("TotalNonCovChgs", "1.00"); },
       "Line \"Non-Cov. Charges\" Sum Is $0.00", true},
      {"second condition code without the first", [](InstitutionalSave& t) { t.view->setValue("CondCode2", "07"); },
       "First Condition Code Must Be Present (Unless All Are Empty)", false},
      {"patient born 12/31/1879", [](InstitutionalSave& t) { t.view->setValue("PatDOB", "12/31/1879"); },
       "Patient Birth Date Prior To 1/1/1880 Not Allowed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once. Each round drops the previous fixture and builds
    // new tables, and the last round is torn down by the framework.
    TearDown();
    SetUp();
    // The code pass checks only codes that have rules.
    AddRule({"BCCCODES", "CD_CODE", 'A', ".T.", "never"});
    // The code row has sequence 02 with no row 01 before it, as the condition code case needs.
    AddRow("BCCCODES", {{"CD_CLAIM", "77"}, {"CD_TYPE", "C"}, {"CD_SEQ", "02"}, {"CD_CODE", "07"}});
    Open({Payer("01", "111"), Payer("02", "")}, {Line("0250", 10)});
    ShowPayer(1, "111");
    view->setValue("TotalTotChgs", "10.00");
    c.arrange(*this);
    EXPECT_FALSE(Save());
    // Looks for the case's own message and does not count the entries, so other findings may stand
    // beside it.
    ASSERT_TRUE(Has(c.message)) << (list.empty() ? "empty" : list[0].Messages);
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].Messages == c.message) {
        EXPECT_EQ(list[i].IsFatal, c.fatal);
      }
    EXPECT_EQ(errorListShown, 1);
    // The refused save does not write the header, so the status the claim was created with
    // remains.
    EXPECT_EQ(Header("STATUS"), "UNP");
  }
}

TEST_F(InstitutionalSave, ServiceAndOtherDates) {
  struct Case {
    const char* name;
    const char* lineDate;
    const char* admit;  // AdmitDate may lie in the future
    std::string message;
  };
  // The limit of 1/1/1880 is itself allowed and the day before is not. 07/04/1776 passes although
  // it is far earlier, so the check makes an exception for it. AdmitDate 12/24/2026 is eight days
  // ahead and passes because of its tag.
  const Case cases[] = {
      {"today", "20261216", "", ""},
      {"tomorrow", "20261217", "", "Line 1 - Future Service Date Not Allowed"},
      {"12/31/1879", "18791231", "", "Line 1 - Service Dates Prior To 1/1/1880 Not Allowed"},
      {"01/01/1880", "18800101", "", ""},
      {"07/04/1776", "17760704", "", ""},
      {"a control that may lie in the future", "20261216", "12/24/2026", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Open({Payer("01", "111")}, {Line("0250", 10, c.lineDate)});
    ShowPayer(1, "111");
    view->setValue("TotalTotChgs", "10.00");
    view->setValue("AdmitDate", c.admit);
    EXPECT_EQ(Save(), c.message.empty());
    if (c.message.empty()) {
      EXPECT_TRUE(list.empty()) << list[0].Messages;
    } else {
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list[0].Messages, c.message);
      // Not fatal, yet the plain save above was refused: any finding here is enough for that.
      EXPECT_FALSE(list[0].IsFatal);
      EXPECT_EQ(list[0].LinkedName, "L_SERVDATE(1)");
    }
  }
}

TEST_F(InstitutionalSave, SaveWithWritesTheStatusOfTheList) {
  struct Case {
    const char* name;
    Rule rule;
    std::string status;
  };
  // Open shows type of bill 131, so C_TOB='111' is false and both rules report. The F rule leads
  // to ERF and the A rule to ERR.
  const Case cases[] = {
      {"fatal", {"BCCLAIM", "C_TOB", 'F', "C_TOB='111'", "Bad type of bill", true}, "ERF"},
      {"errors", {"BCCLAIM", "C_TOB", 'A', "C_TOB='111'", "Type of bill unusual", false}, "ERR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    AddRule(c.rule);
    Open({Payer("01", "111")}, {Line("0250", 10)});
    ShowPayer(1, "111");
    view->setValue("TotalTotChgs", "10.00");
    EXPECT_FALSE(Save());
    ASSERT_TRUE(Has(c.rule.message));
    // The same findings no longer block the write once the request allows errors; the list then
    // decides the status.
    EXPECT_TRUE(Save({.saveWithErrors = true}));
    EXPECT_EQ(Header("STATUS"), c.status);
  }
}

TEST_F(InstitutionalSave, ErrorTextOfAnErrorOnTheSecondLine) {
  AddRule({"BCLINES", "L_REVCD", 'A', "L_REVCD<>'0999'", "Revenue code not covered"});
  // The setting this test depends on: the error text is expected in the claim's ERROR_CD memo.
  c->settings.SaveUB92EditErrorsWithClaim = true;
  Open({Payer("01", "111")}, {Line("0250", 10), Line("0999", 5)});
  ShowPayer(1, "111");
  view->setValue("TotalTotChgs", "15.00");
  EXPECT_TRUE(Save({.saveWithErrors = true}));
  EXPECT_EQ(Header("STATUS"), "ERR");
  const DATA4 d = d4open(other, (data + "BCCLAIM").c_str());
  d4go(d, doc->headerRecNo);
  // Copied into a string before the table is closed, because the returned pointer belongs to the
  // open field.
  const std::string memo = f4memoStr(d4field(d, "ERROR_CD"));
  d4close(d);
  EXPECT_EQ(memo, "0|0|L_REVCD(1)|Revenue code not covered|1|0|0\r\n");
}

// An interactive processing run stops at its first error, but a clean
// control before it must not stop the passes: the one error, on line 40,
// is found and the claim is not taken for clean.
TEST_F(InstitutionalSave, InteractiveRunFindsTheOnlyErrorOnTheLastLine) {
  AddRule({"BCLINES", "L_REVCD", 'F', "L_REVCD<>'0999'", "Revenue code not covered"});
  // Holds for the claim's type of bill 131, so it checks a header control without a finding ahead
  // of the lines.
  AddRule({"BCCLAIM", "C_TOB", 'F', "C_TOB='131'", "never"});
  // 39 good lines and one bad line of 1 each make the total of 40.00, so the total check adds no
  // second finding.
  std::vector<FieldValues> lines(39, Line("0250", 1));
  lines.push_back(Line("0999", 1));
  Open({Payer("01", "111")}, lines, {{"C_TOB", "131"}});
  ShowPayer(1, "111");
  view->setValue("TotalTotChgs", "40.00");
  EXPECT_TRUE(Save({.silent = true, .interactive = true, .saveWithErrors = true}));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Messages, "Revenue code not covered");
  EXPECT_EQ(list[0].RowKeyA, 39);
  EXPECT_TRUE(edits::EditValidationListHasErrors(list));
  EXPECT_EQ(Header("STATUS"),
            "UNP");  // the processing run writes it from the list
}

TEST_F(InstitutionalSave, InteractiveRunStopsAtTheFirstError) {
  AddRule({"BCCLAIM", "C_TOB", 'F', "C_TOB='111'", "Bad type of bill"});
  AddRule({"BCLINES", "L_REVCD", 'F', ".F.", "Every line"});
  Open({Payer("01", "111")}, {Line("0250", 10), Line("0250", 10)});
  ShowPayer(1, "111");
  // Also wrong on purpose: the lines sum to 20.00. With the rule that fails on each line, three
  // kinds of findings are possible, and just the first, from the header, may appear.
  view->setValue("TotalTotChgs", "1.00");
  EXPECT_TRUE(Save({.silent = true, .interactive = true, .saveWithErrors = true}));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Messages, "Bad type of bill");
  // Without the stop every finding is there.
  list = {};
  // The same request without interactive, so the passes run to their end.
  EXPECT_TRUE(Save({.silent = true, .saveWithErrors = true}));
  EXPECT_TRUE(Has("Every line"));
  EXPECT_TRUE(Has("Line \"Total Charges\" Sum Is $20.00"));
}

TEST_F(InstitutionalSave, TransmittedClaimUnlockedKeepsItsStatus) {
  // Would report on any claim, so the empty list below shows that the edits did not run.
  AddRule({"BCCLAIM", "C_TOB", 'F', ".F.", "Always"});
  Open({Payer("01", "111")}, {Line("0250", 10)}, {{"STATUS", "CLN"}, {"C_PAYER_I", "OLD"}});
  doc->gate.GrantModifyTransmitted();
  ShowPayer(1, "111");
  EXPECT_TRUE(Save());
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(Header("STATUS"), "CLN");
  // Keeps the stored OLD although payer 111 is shown, so the gather wrote nothing either.
  EXPECT_EQ(Header("C_PAYER_I"), "OLD");
}

TEST_F(InstitutionalSave, EqualPayersAskOnceWithSuffixes) {
  Open({Payer("01", "111"), Payer("02", "111")}, {Line("0250", 10)});
  // Both payers get the same ID and name, and the dialog texts can be told apart only by (PRI) and
  // (SEC).
  payerNames["111"] = "MEDICARE";
  ShowPayer(1, "111");
  ShowPayer(2, "111");
  view->setValue("TotalTotChgs", "10.00");
  dialogAnswer = 1;
  EXPECT_TRUE(Save());
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0][0], "111 - MEDICARE (PRI)");
  EXPECT_EQ(dialogs[0][1], "111 - MEDICARE (SEC)");
  EXPECT_EQ(Header("C_PAYER_S"), "02");
  EXPECT_EQ(Header("C_PAYER_C"), "2");
  // A second save reuses the choice.
  EXPECT_TRUE(Save());
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(Header("C_PAYER_S"), "02");
  // A cancelled dialog after a new load refuses the save and runs no edit.
  save->ClaimLoaded();
  dialogAnswer = -1;
  // A wrong total that would give a finding. The list stays empty because the cancelled payer
  // choice ends the save before the edits.
  view->setValue("TotalTotChgs", "99.00");
  EXPECT_FALSE(Save());
  EXPECT_EQ(dialogs.size(), 2u);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(save->lastOutcome().payerCancelled);
}

// With the COB panels active the frames' rows are checked: a payer's CAS
// row, an SVD row, and the CAS row of an SVD row that holds nothing, which
// also gets the form's own message.
TEST_F(InstitutionalSave, CobRowsOfTheFrames) {
  // Each rule fails on one row below: group XX on the payer's CAS row, and 5 paid where less than
  // 3 must hold.
  AddRule({"BCCOB", "CO_GRPCD", 'F', "CO_GRPCD<>'XX'", "Bad group"});
  AddRule({"BCLINESC", "LC_PAIDAMT", 'F', "LC_PAIDAMT<3", "Paid too much"});
  const std::string n = std::to_string(kClaim);
  addRow("BCCOB", {{"CO_CLAIM", n}, {"CO_TYPE", "CP"}, {"CO_LNSEQA", "0"}, {"CO_LNSEQB", "0"}, {"CO_LNSEQC", "1"},
                   {"CO_GRPCD", "XX"}});
  addRow("BCLINESC", {{"LC_CLAIM", n}, {"LC_LINE", "1"}, {"LC_SVDLN", "1"}, {"LC_PAIDAMT", "5"}});
  addRow("BCLINESC", {{"LC_CLAIM", n}, {"LC_LINE", "1"}, {"LC_SVDLN", "2"}});
  addRow("BCCOB", {{"CO_CLAIM", n}, {"CO_TYPE", "CL"}, {"CO_LNSEQA", "1"}, {"CO_LNSEQB", "2"}, {"CO_LNSEQC", "1"},
                   {"CO_GRPCD", "CO"}, {"CO_AMOUNT", "4"}});
  FieldValues payer = Payer("01", "111");
  payer.emplace_back("CP_OREMRK1", "MA01");
  Open({payer}, {Line("0250", 10)}, {{"C_COBIND", "Y"}});
  ShowPayer(1, "111");
  view->setValue("TotalTotChgs", "10.00");
  const std::vector<ControlSpec> payerFrame = {
      {.name = "FrameCobPayer1.ExtMspCasGroup1", .tabOrder = 1, .linkedField = "CO_GRPCD(1),CP"},
      {.name = "FrameCobPayer1.ExtMspRemark1", .tabOrder = 2, .linkedField = "CP_OREMRK1(1)"}};
  const std::vector<ControlSpec> lineFrame = {
      {.name = "LineSvdPaidAmount1", .cls = ControlClass::NumEdit, .parent = "grpLineMspInfoAnsi", .tabOrder = 1,
       .linkedField = "LC_PAIDAMT(1)"},
      {.name = "LineSvdCasGroup1", .tabOrder = 2, .linkedField = "CO_GRPCD(1),CL"}};
  // Returns pointers to the two local vectors, so they must live until the last Save of the test.
  // Frame 2 has no controls here.
  save->hooks.cobFrameControls = [&](int frame) -> const std::vector<ControlSpec>* {
    return frame == 1 ? &payerFrame : frame == 3 ? &lineFrame : nullptr;
  };
  doc->cobActive = true;
  EXPECT_FALSE(Save());
  // The frame's payer field, which the form's view does not show, keeps its value.
  EXPECT_EQ(stored("BCCPAYER", doc->copy.payers[0].recNo, "CP_OREMRK1"), "MA01");
  // The three numbers are the row keys. The last CAS row has sequences 1, 2 and 1, for line, SVD
  // and adjustment, which become 0, 1 and 0.
  claims::save::testing_support::ExpectEntries(list, {
      {"CO_GRPCD(1),CP", "Bad group", 0, 0, 0},
      {"LC_PAIDAMT(1)", "Paid too much", 0, 0, 0},
      {"CO_GRPCD(1),CL",
       "Service/SVD Line 1/2 - Line-level Adjustment (CAS) Data Requires Corresponding SVD Line Detail", 0, 1, 0},
  });
  // The same rows are still stored; with the COB panels inactive they are not checked and the save
  // goes through.
  doc->cobActive = false;
  EXPECT_TRUE(Save());
}

// The recurring rows are checked each with its row: a provider name, the
// second reference ID of a role, the third claim paperwork row and a note.
TEST_F(InstitutionalSave, RecurringRowsNamesAndReferenceIds) {
  AddRule({"BCRECNM", "NM_LNAME", 'F', "NM_LNAME<>'DOE'", "Bad name"});
  AddRule({"BCRECID", "ID_ID", 'A', "ID_ID<>'X1'", "Bad ID"});
  AddRule({"BCRECRN", "RE_PWRTC", 'F', "RE_PWRTC<>'03'", "Bad report type"});
  AddRule({"BCRECRN", "RE_NTTYP", 'F', "RE_NTTYP<>'ADD'", "Bad note type"});
  const std::string n = std::to_string(kClaim);
  addRow("BCRECNM", {{"NM_CLAIM", n}, {"NM_TYPE", "OOPC"}, {"NM_LNAME", "DOE"}});
  addRow("BCRECID", {{"ID_CLAIM", n}, {"ID_TYPE", "OOPC"}, {"ID_SEQC", "1"}, {"ID_ID", "A0"}});
  // The first ID, A0, satisfies the rule and this second one fails it, so the finding has row key
  // 1.
  addRow("BCRECID", {{"ID_CLAIM", n}, {"ID_TYPE", "OOPC"}, {"ID_SEQC", "2"}, {"ID_ID", "X1"}});
  // Sequence 3 stands without rows 1 and 2, yet its key is 2: the key follows the sequence number
  // and not the place among the rows present.
  addRow("BCRECRN", {{"RE_CLAIM", n}, {"RE_TYPE", "PWC"}, {"RE_SEQC", "3"}, {"RE_PWRTC", "03"}});
  addRow("BCRECRN", {{"RE_CLAIM", n}, {"RE_TYPE", "NKC"}, {"RE_SEQC", "1"}, {"RE_NTTYP", "ADD"}, {"RE_NRTVA", "x"}});
  Open({Payer("01", "111")}, {Line("0250", 10)});
  ShowPayer(1, "111");
  view->setValue("TotalTotChgs", "10.00");
  EXPECT_FALSE(Save());
  claims::save::testing_support::ExpectEntries(list, {{"NM_LNAME,OOPC", "Bad name", 0, 0, 0},
                                                      {"ID_ID(1),OOPC", "Bad ID", 1, 0, 0},
                                                      {"RE_PWRTC(1),PWC", "Bad report type", 2, 0, 0},
                                                      {"RE_NTTYP(1),NKC", "Bad note type", 0, 0, 0}});
  // Four rules, one failing row each: nothing else may be reported.
  EXPECT_EQ(list.size(), 4u);
}

TEST_F(InstitutionalSave, LineCountOverTheLobLimit) {
  // Two lines against both limits: 2 exceeds 1 and is refused, while a count equal to the limit
  // passes.
  for (const int limit : {1, 2}) {
    SCOPED_TRACE(limit);
    TearDown();
    SetUp();
    Open({Payer("01", "111")}, {Line("0250", 10), Line("0250", 10)});
    ShowPayer(1, "111");
    view->setValue("TotalTotChgs", "20.00");
    // Set again in each round, because Open makes a new save with its own hooks.
    save->hooks.lobLineLimit = [limit](std::string_view lob) { return lob == "MCR" ? limit : 0; };
    EXPECT_EQ(Save(), limit == 2);
    EXPECT_EQ(Has("Line Count Exceeds Maximum For LOB (Max = 1)"), limit == 1);
  }
}

TEST_F(InstitutionalSave, PaperForALobOffTheList) {
  Open({Payer("01", "111", "OLD")}, {Line("0250", 10)});
  view->setValue("LOB", "OLD");
  ShowPayer(1, "111", "OLD");
  view->setValue("TotalTotChgs", "10.00");
  EXPECT_TRUE(Save());
  // The payer hook answers E here as well, so the P comes from the LOB: OLD is defined, which lets
  // the save pass, but not active.
  EXPECT_EQ(Header("MEDIA"), "P");
}

}  // namespace
}  // namespace claims::institutional::save
