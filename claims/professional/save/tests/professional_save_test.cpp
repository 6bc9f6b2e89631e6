/*
 * Runs the save of the professional claim form over stored rows and the edit engine, with a
 * headless view in place of the screen. Open writes the claim's rows, opens the engine, loads the
 * document, then builds view, context and save on top and answers the save's hooks from fixture
 * members. A test adds its edit rules before Open, changes controls, flags or hook answers after
 * it, calls Save, and compares the stored fields, the view and the list of findings. Table-driven
 * tests rebuild the environment for each case.
 */
#include "claims/professional/save/professional_save.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "claims/framework/headless_form_view.h"
#include "claims/professional/cobframes/cob_frames.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "claims/save/tests/reference_tables_fixture.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "edits/ncci_state.h"
#include "platform/delphi/date_time.h"

namespace claims::professional::save {
namespace {

using core::testing::FieldValues;
using document::testing_support::kClaim;
using document::testing_support::S;
using framework::ControlClass;
using framework::ControlSpec;
using platform::delphi::EncodeDate;

// Fixed, so results don't depend on the clock. It is later than the 20261201 that Open writes as
// DT_ENTERED, so a date taken from today could be told from one taken from the entry date.
const double kToday = EncodeDate(2026, 12, 16);

using claims::save::testing_support::AddRule;
using claims::save::testing_support::Rule;

// A cut-down control table for the tests. Controls with a fieldName belong to the claim header;
// those with a linkedField name a field of a row table, and findings are reported under that text,
// for example L_HCPCS(1).
framework::ControlTable FixtureForm() {
  framework::ControlTable t("frmFixture1500");
  auto header = [&t](const std::string& name, ControlClass cls, const std::string& field, std::uint32_t tag = 0) {
    t.add({.name = name, .cls = cls, .tabOrder = -2, .tag = tag, .fieldName = field});
  };
  header("LOB", ControlClass::Edit, "C_LOB");
  header("PCN", ControlClass::Edit, "C_PCN");
  // Carries the same tag flags as ProcCode1 below. The test of empty optional fields needs that:
  // both controls are empty there, and just the one in the line grid gives a finding.
  header("PatientPhone", ControlClass::Edit, "C_PATPHONE", core::forms::MakeControlTag(0, 0, false, true));
  header("OtherIns", ControlClass::Edit, "C_PATOINS");
  header("AnesthesiaProc1", ControlClass::Edit, "C_ANSPROC1");
  header("AnesthesiaProc2", ControlClass::Edit, "C_ANSPROC2");
  header("TotalTotChgs", ControlClass::NumEdit, "C_TOTCHGS");
  header("TotalUnitsDays", ControlClass::NumEdit, "C_TOTUNITS");
  header("CobInd", ControlClass::Edit, "C_COBIND");
  header("DiagVS", ControlClass::Edit, "C_DIAGVS");
  for (int n = 1; n <= 12; ++n) {
    header("DiagCode" + S(n), ControlClass::Edit, "C_DIAG" + S(n));
    // The condition fields pad their number to two digits, C_CONDCD01 to C_CONDCD12, while the
    // diagnosis fields run from C_DIAG1 to C_DIAG12 without padding.
    header("CondCode" + S(n), ControlClass::Edit, std::string(n < 10 ? "C_CONDCD0" : "C_CONDCD") + S(n));
  }
  for (int n = 1; n <= 3; ++n) {
    // The four controls of one payer share a tag, with 21, 22 and 23 for payers 1 to 3.
    const std::uint32_t tag = core::forms::MakeControlTag(20 + n, 0);
    t.add({.name = "PayerID" + S(n), .tabOrder = -2, .tag = tag, .linkedField = "CP_PAYID(" + S(n) + ")"});
    t.add({.name = "PayerLOB" + S(n), .tabOrder = -2, .tag = tag, .linkedField = "CP_PAYLOB(" + S(n) + ")"});
    t.add({.name = "PayerName" + S(n),
           .tabOrder = -2,
           .tag = tag,
           .linkedField = "CP_PAYNAME(" + S(n) + ")",
           .length = 35});
    t.add({.name = "InsID" + S(n), .tabOrder = -2, .tag = tag, .linkedField = "CP_INSID(" + S(n) + ")"});
  }
  // The code after the comma has to match the one the test rows are made with: PWC, REFC, MSCP and
  // NKL. With another code the row and its control would not meet, and the expected finding would
  // be missing.
  t.add({.name = "ClmPwkType", .tabOrder = -2, .linkedField = "RE_PWRTC(1),PWC"});
  t.add({.name = "REFCLastName", .tabOrder = -2, .linkedField = "NM_LNAME,REFC"});
  t.add({.name = "REFCID", .tabOrder = -2, .linkedField = "ID_ID(1),REFC"});
  t.add({.name = "PayerRefNo1", .tabOrder = -2, .linkedField = "ID_ID(1,1),MSCP"});
  t.add({.name = "LineNoteType", .tabOrder = -2, .linkedField = "RE_NTTYP(1),NKL"});
  t.add({.name = "ServDateFrom1",
         .cls = ControlClass::DateEdit,
         .parent = "ScrollBoxLines",
         .tabOrder = -2,
         .linkedField = "L_FROM(1)"});
  t.add({.name = "ProcCode1",
         .parent = "ScrollBoxLines",
         .tabOrder = -2,
         .tag = core::forms::MakeControlTag(200, 0, false, true),
         .linkedField = "L_HCPCS(1)"});
  t.add({.name = "Charges1",
         .cls = ControlClass::NumEdit,
         .parent = "ScrollBoxLines",
         .tabOrder = -2,
         .linkedField = "L_CHARGES(1)"});
  return t;
}

// Holds everything a save refers to. The save takes references to the context, the control table,
// the list and the refs, and the context to the view, the guards and the document, so these have
// to live as long as the save does.
class ProfessionalSave : public document::testing_support::DocumentTest {
 public:
  void SetUp() override {
    DocumentTest::SetUp();
    CreateTables(claims::save::testing_support::kEditReferenceTables);
    claims::save::testing_support::BeginEditEnvironment(*c);
  }
  // Takes the objects down against the order Open built them in. The save must go here and not in
  // the destructor: list and refs are declared after it and would be destroyed before it.
  // Resetting empty pointers does nothing, so the call is fine before any Open, as at the start of
  // the table-driven loops.
  void TearDown() override {
    save.reset();
    context.reset();
    view.reset();
    claims::save::testing_support::EndEditEnvironment(engineOpen);
    engineOpen = false;
    DocumentTest::TearDown();
  }

  // The claim with its header values and rows, opened, loaded and shown.
  void Open(const FieldValues& header, const document::testing_support::Rows& rows) {
    // The caller's values are appended after these defaults and AddRow writes fields in order, so
    // the later one wins: a header with STATUS CLN first gets UNP and then CLN.
    FieldValues h = {{"CLAIM", S(kClaim)}, {"STATUS", "UNP"}, {"DT_ENTERED", "20261201"}};
    h.insert(h.end(), header.begin(), header.end());
    AddRow("BSCLAIM", h);
    for (const auto& [alias, values] : rows) AddRow(alias, values);
    ASSERT_TRUE(edits::OpenEditEngine(""));
    engineOpen = true;
    headerTable.DataBaseName = core::kMainDataBaseName;
    headerTable.SetFileAlias("BSCLAIM");
    headerTable.Open();
    headerTable.SetTag("C_CLAIM");
    ASSERT_TRUE(headerTable.Seek(S(kClaim)));
    ASSERT_TRUE(headerTable.RecordLock());
    // Kept because Header and Memo read the claim back by record number, independent of where
    // headerTable stands later.
    headerRec = headerTable.RecNo();
    // The document works on the fixture's own header table, which must already stand on the claim,
    // locked. Header, claim number and open tables all have to be in place before LoadClaim.
    doc->header = &headerTable;
    doc->claim = kClaim;
    doc->tables.Open();
    ASSERT_TRUE(doc->LoadClaim());
    // What the claim was loaded with, in the order payer ID, LOB, payer sequence and media. Taken
    // before any save can change the header.
    doc->remembered = {headerTable.FieldAsString("C_PAYER_I"), headerTable.FieldAsString("C_LOB"),
                       headerTable.FieldAsString("C_PAYER_S"), headerTable.FieldAsString("MEDIA")};
    view = std::make_unique<framework::HeadlessFormView>(form);
    context = std::make_unique<form::ProfessionalFormContext>(*view, guards, *doc);
    save = std::make_unique<ProfessionalClaimSave>(*context, form, list, refs);
    save->hooks.today = [] { return kToday; };
    // MCB is the one active LOB. A claim of another LOB, such as OLD, is expected to get media P
    // even though retrievePayer below answers E.
    save->hooks.lobActive = [](std::string_view lob) { return lob == "MCB"; };
    // Finds a payer for every ID except an empty one and UNKNOWN. The name is built from the ID,
    // so 111 becomes PAYER 111, which the dialog texts are compared with.
    save->hooks.retrievePayer = [](const std::string& id,
                                   const std::string&) -> std::optional<claims::save::FoundPayer> {
      if (id.empty() || id == "UNKNOWN") return std::nullopt;
      return claims::save::FoundPayer{"PAYER " + id, "E"};
    };
    // Stands in for the payer dialog: records the three texts offered and returns the prepared
    // answer. The answer counts from zero, so 1 picks the second payer offered.
    save->hooks.selectSubmissionPayer = [this](const std::string& a, const std::string& b, const std::string& cc, int) {
      dialogs.push_back({a, b, cc});
      return dialogAnswer;
    };
    // Keeps the indicators in an array beside the view, by slot from 0, so DiagCode1 belongs to
    // indicators[0]. A test of the default, which uses the characters of DiagVS, has to clear both
    // hooks.
    save->hooks.diagVersionIndicator = [this](int slot) { return indicators[static_cast<std::size_t>(slot)]; };
    save->hooks.setDiagVersionIndicator = [this](int slot, const std::string& v) {
      indicators[static_cast<std::size_t>(slot)] = v;
    };
    // The form shows what the header and payer rows hold.
    for (const ControlSpec& c : form.controls())
      if (!c.fieldName.empty()) view->setValue(c.name, claims::save::Trim(headerTable.FieldAsString(c.fieldName)));
    // The payer controls are linked to rows and have no fieldName, so the loop above passes them
    // by. A slot without a record number holds no payer and its controls stay blank. The line and
    // recurring controls are not filled at all; their values come from the rows of the document.
    for (int slot = 0; slot < 3; ++slot) {
      const std::int32_t rec = doc->copy.payers[static_cast<std::size_t>(slot)].recNo;
      if (rec <= 0) continue;
      doc->tables.payers.Go(rec);
      view->setValue("PayerID" + S(slot + 1), claims::save::Trim(doc->tables.payers.FieldAsString("CP_PAYID")));
      view->setValue("PayerLOB" + S(slot + 1), claims::save::Trim(doc->tables.payers.FieldAsString("CP_PAYLOB")));
    }
  }
  // Appends one row through a table of its own and closes it again. Returns the record number.
  long AddRow(const char* alias, const FieldValues& values) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.AppendStart();
    for (const auto& [field, value] : values) {
      // The text is converted by the type of the field. Numbers must parse and dates need the form
      // yyyymmdd, since std::stod and std::stoi throw on an empty text; a blank number or date is
      // therefore left out of the values rather than passed as an empty string.
      const char type = t.FieldType(field);
      if (type == 'N' || type == 'F')
        t.ReplaceFloat(field, std::stod(value));
      else if (type == 'D')
        t.ReplaceDate(field, EncodeDate(std::stoi(value.substr(0, 4)), std::stoi(value.substr(4, 2)),
                                        std::stoi(value.substr(6, 2))));
      else
        t.ReplaceString(field, value);
    }
    EXPECT_TRUE(t.AppendEnd());
    const long recNo = t.RecNo();
    t.Close();
    return recNo;
  }
  bool Save(form::SaveRequest request = {}) { return save->Save(request); }
  std::string Header(const char* field) { return stored("BSCLAIM", headerRec, field); }
  // Reads through the second handle, other, and so sees what was written to the file and not a
  // pending value in the fixture's own table. The memo text is copied before d4close, as the
  // pointer belongs to the open data file.
  std::string Memo(const char* alias, long rec, const char* field) {
    const DATA4 d = d4open(other, (data + alias).c_str());
    d4go(d, rec);
    std::string m = f4memoStr(d4field(d, field));
    d4close(d);
    return m;
  }
  // Compares the whole message, not a part of it, and ignores which control or row the finding
  // came from.
  bool Has(const std::string& message) const {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].Messages == message) return true;
    return false;
  }

  framework::ControlTable form = FixtureForm();
  framework::FormGuards guards;
  std::unique_ptr<framework::HeadlessFormView> view;
  std::unique_ptr<form::ProfessionalFormContext> context;
  std::unique_ptr<ProfessionalClaimSave> save;
  edits::TEditValidationList list;
  framework::ControlRefs refs;
  bool engineOpen = false;
  long headerRec = 0;
  std::array<std::string, 12> indicators{};
  std::vector<std::array<std::string, 3>> dialogs;
  int dialogAnswer = 0;
};

FieldValues Payer(const char* seq, const char* id, const char* lob = "MCB") {
  return {{"CP_CLAIM", S(kClaim)}, {"CP_PAYSEQ", seq}, {"CP_PAYID", id}, {"CP_PAYLOB", lob}};
}
// A service line with a code and a charge. Empty dates are not added to the values, because AddRow
// can't convert an empty date.
FieldValues Line(long n, const char* from = "", const char* to = "") {
  FieldValues v = {{"CLAIM", S(kClaim)}, {"LINE", S(n)}, {"L_HCPCS", "99213"}, {"L_CHARGES", "10"}};
  if (*from) v.emplace_back("L_FROM", from);
  if (*to) v.emplace_back("L_TO", to);
  return v;
}
const FieldValues kLob = {{"C_LOB", "MCB"}};

TEST_F(ProfessionalSave, ServiceDates) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> lines;
    std::string from, thru;
  };
  // The earliest from-date and the latest thru-date win across lines. With from-dates alone both
  // results are the earliest one, 20260302, and not 20260310 for the thru-date. A lone thru-date
  // serves for both, and without dates the entry date 20261201 does.
  const Case cases[] = {
      {"two ranges", {{"20260301", "20260305"}, {"20260215", "20260220"}}, "20260215", "20260305"},
      {"from-dates only", {{"20260310", ""}, {"20260302", ""}}, "20260302", "20260302"},
      {"thru-dates only", {{"", "20260310"}}, "20260310", "20260310"},
      {"no dates", {{"", ""}}, "20261201", "20261201"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Google Test has already run SetUp, so each case first undoes it and starts on a new claim.
    // The TearDown after the test body closes the last case.
    TearDown();
    SetUp();
    document::testing_support::Rows rows = {{"BSCPAYER", Payer("01", "111")}};
    long n = 0;
    for (const auto& [from, to] : c.lines) rows.push_back({"BSLINES", Line(++n, from, to)});
    Open(kLob, rows);
    EXPECT_TRUE(Save());
    EXPECT_EQ(Header("C_SERVFROM"), c.from);
    EXPECT_EQ(Header("C_SERVTHRU"), c.thru);
  }
}

// Gaps are closed and the order is kept: codes in 2 and 5 move to 1 and 2, and their indicators
// from slots 1 and 4 to slots 0 and 1. Both the view and the stored header have to show it, with
// the vacated places blank.
TEST_F(ProfessionalSave, CodesArePackedWithTheirIndicators) {
  Open(kLob, {{"BSCPAYER", Payer("01", "111")}, {"BSLINES", Line(1)}});
  view->setValue("DiagCode2", "J449");
  view->setValue("DiagCode5", "4019");
  indicators[1] = "0";
  indicators[4] = "9";
  view->setValue("CondCode3", "07");
  view->setValue("AnesthesiaProc2", "01967");
  EXPECT_TRUE(Save());
  EXPECT_EQ(view->value("DiagCode1"), "J449");
  EXPECT_EQ(view->value("DiagCode2"), "4019");
  EXPECT_EQ(view->value("DiagCode5"), "");
  EXPECT_EQ(indicators[0], "0");
  EXPECT_EQ(indicators[1], "9");
  EXPECT_EQ(indicators[4], "");
  EXPECT_EQ(Header("C_DIAG1"), "J449");
  EXPECT_EQ(Header("C_DIAG2"), "4019");
  EXPECT_EQ(Header("C_DIAG5"), "");
  EXPECT_EQ(Header("C_CONDCD01"), "07");
  EXPECT_EQ(Header("C_ANSPROC1"), "01967");
  EXPECT_EQ(Header("C_ANSPROC2"), "");
  // The save must not leave the form in the loading state, since a save during loading is refused.
  EXPECT_FALSE(context->loading());
}

TEST_F(ProfessionalSave, IndicatorsOfTheVersionsEditMoveWithTheirCodes) {
  Open(kLob, {{"BSCPAYER", Payer("01", "111")}, {"BSLINES", Line(1)}});
  save->hooks.diagVersionIndicator = nullptr;
  save->hooks.setDiagVersionIndicator = nullptr;
  view->setValue("DiagCode2", "J449");
  view->setValue("DiagCode5", "4019");
  // One character per diagnosis: positions 2 and 5 hold the indicators of DiagCode2 and DiagCode5.
  // After compaction the text is 09, position 1 for J449 and position 2 for 4019.
  view->setValue("DiagVS", " 0  9");
  EXPECT_TRUE(Save());
  EXPECT_EQ(view->value("DiagVS"), "09");
  EXPECT_EQ(Header("C_DIAGVS"), "09");
  EXPECT_EQ(Header("C_DIAG2"), "4019");
}

TEST_F(ProfessionalSave, OtherInsuranceWithTwoPayers) {
  Open(kLob, {{"BSCPAYER", Payer("01", "111")}, {"BSCPAYER", Payer("02", "222", "BS")}, {"BSLINES", Line(1)}});
  EXPECT_TRUE(Save());
  EXPECT_EQ(Header("C_PATOINS"), "1");
  EXPECT_EQ(Header("C_PAYER_C"), "2");    // the other LOB counts
  EXPECT_EQ(Header("C_PAYER_I"), "111");  // but is never chosen
}

TEST_F(ProfessionalSave, SubmissionPayerAndMedia) {
  struct Case {
    const char* name;
    const char* lob;
    document::testing_support::Rows payers;
    int answer;
    std::string seq, media;
    std::size_t dialogs;
  };
  const Case cases[] = {
      {"one payer", "MCB", {{"BSCPAYER", Payer("01", "111")}}, 0, "01", "E", 0},
      {"an inactive LOB is paper", "OLD", {{"BSCPAYER", Payer("01", "111", "OLD")}}, 0, "01", "P", 0},
      {"equal payers ask",
       "MCB",
       {{"BSCPAYER", Payer("01", "111")}, {"BSCPAYER", Payer("02", "111")}},
       1,
       "02",
       "E",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The fixture object lives through all cases and SetUp does not reset these members, so
    // dialogs of an earlier case would be counted again.
    dialogs.clear();
    dialogAnswer = c.answer;
    document::testing_support::Rows rows = c.payers;
    rows.push_back({"BSLINES", Line(1)});
    Open({{"C_LOB", c.lob}}, rows);
    EXPECT_TRUE(Save());
    EXPECT_EQ(Header("C_PAYER_S"), c.seq);
    EXPECT_EQ(Header("MEDIA"), c.media);
    ASSERT_EQ(dialogs.size(), c.dialogs);
    if (c.dialogs) {
      EXPECT_EQ(dialogs[0][0], "111 - PAYER 111 (PRI)");
      EXPECT_EQ(dialogs[0][1], "111 - PAYER 111 (SEC)");
    }
  }
}

// Two payers of the claim's LOB would bring up the dialog in an ordinary save. A silent one must
// not ask, and stays with payer 222, sequence 02, that the header was loaded with.
TEST_F(ProfessionalSave, ProcessingModeTakesTheLoadedPayer) {
  Open({{"C_LOB", "MCB"}, {"C_PAYER_I", "222"}, {"C_PAYER_S", "02"}},
       {{"BSCPAYER", Payer("01", "111")}, {"BSCPAYER", Payer("02", "222")}, {"BSLINES", Line(1)}});
  EXPECT_TRUE(Save({.silent = true, .saveWithErrors = true}));
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(Header("C_PAYER_S"), "02");
  EXPECT_EQ(Header("STATUS"), "CLN");
}

// Payers 1 and 3 and the third chosen: the clean-up makes it payer 2, and
// the header names the sequence the row has then.
TEST_F(ProfessionalSave, AnOrphanTertiaryIsNamedByItsNewSequence) {
  Open(kLob, {{"BSCPAYER", Payer("01", "111")}, {"BSCPAYER", Payer("03", "333")}, {"BSLINES", Line(1)}});
  // The answer counts the payers offered and not the slots: 111 and 333 are offered, so 1 means
  // 333 although it sits in the third slot.
  dialogAnswer = 1;
  EXPECT_TRUE(Save());
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(Header("C_PAYER_I"), "333");
  EXPECT_EQ(Header("C_PAYER_S"), "02");
}

TEST_F(ProfessionalSave, PayerPresence) {
  struct Case {
    const char* name;
    document::testing_support::Rows payers;
    std::string message;
  };
  const Case cases[] = {
      {"payer 2 without payer 1", {{"BSCPAYER", Payer("02", "222")}}, "Payer 01 - Primary Payer Is Required"},
      {"payer 2 without an ID",
       {{"BSCPAYER", Payer("01", "111")}, {"BSCPAYER", Payer("02", "", "MCB")}},
       "Payer 02 - Payer ID Is Required (Unless Payer Is Cleared)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    document::testing_support::Rows rows = c.payers;
    rows.push_back({"BSLINES", Line(1)});
    Open(kLob, rows);
    EXPECT_FALSE(Save());
    ASSERT_TRUE(Has(c.message));
    EXPECT_TRUE(edits::EditValidationListHasFatal(list));
    // A refused save leaves the claim open for another try. The same findings then let it be
    // written with errors, and a fatal one gives the status ERF.
    EXPECT_TRUE(Save({.saveWithErrors = true}));
    EXPECT_EQ(Header("STATUS"), "ERF");
  }
}

TEST_F(ProfessionalSave, StatusAndErrorText) {
  struct Case {
    const char* name;
    Rule rule;
    bool saveWith;
    std::string status, errorText;
  };
  // A rule's expression says what must hold, and a finding arises when it is false: .T. gives
  // none, C_PCN='X' fails for the value P1. The error text has one line per finding, ended by CR
  // LF, with the control's linked or field name and the message.
  const Case cases[] = {
      {"clean empties the error text", {"BSCLAIM", "C_PCN", 'F', ".T.", "never"}, false, "CLN", ""},
      {"errors", {"BSCLAIM", "C_PCN", 'F', "C_PCN='X'", "Bad PCN"}, true, "ERR", "1|0|C_PCN|Bad PCN|0|0|0\r\n"},
      {"fatal", {"BSLINES", "L_HCPCS", 'A', ".F.", "Bad code", true}, true, "ERF", "0|1|L_HCPCS(1)|Bad code|0|0|0\r\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TearDown();
    SetUp();
    AddRule(k.rule);
    c->settings.Save1500EditErrorsWithClaim = true;
    Open({{"C_LOB", "MCB"}, {"C_PCN", "P1"}}, {{"BSCPAYER", Payer("01", "111")}, {"BSLINES", Line(1)}});
    // Without an old text the clean case could not show that the save empties the memo.
    doc->header->ReplaceMemo("ERROR_CD", "old text");
    EXPECT_TRUE(Save({.saveWithErrors = k.saveWith}));
    EXPECT_EQ(Header("STATUS"), k.status);
    EXPECT_EQ(Memo("BSCLAIM", headerRec, "ERROR_CD"), k.errorText);
  }
}

// A silent save with errors returns true and writes the error text, yet the status stays UNP and
// C_COBIND stays blank, where a gather would have written it.
TEST_F(ProfessionalSave, ProcessingModeWithErrorsLeavesTheGatherFields) {
  AddRule({"BSCLAIM", "C_PCN", 'F', "C_PCN='X'", "Bad PCN"});
  c->settings.Save1500EditErrorsWithClaim = true;
  Open({{"C_LOB", "MCB"}, {"C_PCN", "P1"}, {"C_TOTCHGS", "5"}},
       {{"BSCPAYER", Payer("01", "111")}, {"BSLINES", Line(1)}});
  view->setValue("TotalTotChgs", "10.00");
  EXPECT_TRUE(Save({.silent = true, .saveWithErrors = true}));
  EXPECT_EQ(Header("STATUS"), "UNP");
  EXPECT_EQ(Header("C_COBIND"), "");
  EXPECT_EQ(Memo("BSCLAIM", headerRec, "ERROR_CD"), "1|0|C_PCN|Bad PCN|0|0|0\r\n");
}

// The rule fails for every value, so the empty list shows that no validation ran. The line's date
// 20260301 must not replace C_SERVFROM either. Gathered fields such as the total charges and
// C_COBIND are still written.
TEST_F(ProfessionalSave, TransmittedClaimUnlockedKeepsWhatItWasSentWith) {
  AddRule({"BSCLAIM", "C_PCN", 'F', ".F.", "Always"});
  c->settings.Save1500EditErrorsWithClaim = true;
  Open({{"C_LOB", "MCB"}, {"STATUS", "CLN"}, {"C_PAYER_I", "OLD"}, {"MEDIA", "P"}, {"C_SERVFROM", "20250101"}},
       {{"BSCPAYER", Payer("01", "111")}, {"BSLINES", Line(1, "20260301", "20260301")}});
  doc->header->ReplaceMemo("ERROR_CD", "kept");
  doc->gate.GrantModifyTransmitted();
  view->setValue("TotalTotChgs", "10.00");
  EXPECT_TRUE(Save());
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(Header("STATUS"), "CLN");
  EXPECT_EQ(Header("C_PAYER_I"), "OLD");
  EXPECT_EQ(Header("MEDIA"), "P");
  EXPECT_EQ(Header("C_SERVFROM"), "20250101");
  EXPECT_EQ(Memo("BSCLAIM", headerRec, "ERROR_CD"), "kept");
  EXPECT_EQ(Header("C_TOTCHGS"), "10.00");
  EXPECT_EQ(Header("C_COBIND"), "N");
}

// Turning COB off clears the amounts of payer and line rows when it had been on for this claim. If
// it never was, stored amounts have to survive the save.
TEST_F(ProfessionalSave, CobSwitchedOffClearsTheCobAmounts) {
  for (const bool everOn : {true, false}) {
    SCOPED_TRACE(everOn ? "COB was on" : "COB never on");
    TearDown();
    SetUp();
    FieldValues p = Payer("01", "111");
    p.emplace_back("CP_OTAF", "12.5");
    p.emplace_back("CP_REMRK1", "MA01");
    Open(kLob, {{"BSCPAYER", p},
                {"BSLINES", Line(1)},
                {"BSLINESA", {{"CLAIM", S(kClaim)}, {"LINE", "1"}, {"LA_OBLIGAC", "4"}, {"LA_APPROV", "6"}}}});
    context->cobEverActive = everOn;
    context->cobActive = false;
    EXPECT_TRUE(Save());
    const long payerRec = doc->copy.payers[0].recNo;
    const long extRec = doc->copy.lines[0].extRecNo;
    // Compares two conditions: the amount is still 12.50 exactly when COB was never on. What a
    // cleared field reads as is left open.
    EXPECT_EQ(stored("BSCPAYER", payerRec, "CP_OTAF") == "12.50", !everOn) << stored("BSCPAYER", payerRec, "CP_OTAF");
    EXPECT_EQ(stored("BSCPAYER", payerRec, "CP_REMRK1").empty(), everOn);
    EXPECT_EQ(std::stod(stored("BSLINESA", extRec, "LA_OBLIGAC")), everOn ? 0 : 4);
    EXPECT_EQ(std::stod(stored("BSLINESA", extRec, "LA_APPROV")), everOn ? 0 : 6);
  }
}

TEST_F(ProfessionalSave, StopAtFirstError) {
  struct Case {
    const char* name;
    bool stop;
    bool lineEntry;
  };
  // Both rules fail in both cases. With interactive set, the fatal header finding ends the run
  // before the service lines, so Bad code is missing; without it both findings are listed.
  const Case cases[] = {{"a fatal header finding ends the run", true, false}, {"without the stop", false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TearDown();
    SetUp();
    AddRule({"BSCLAIM", "C_PCN", 'F', ".F.", "Bad PCN", true});
    AddRule({"BSLINES", "L_HCPCS", 'F', ".F.", "Bad code"});
    Open({{"C_LOB", "MCB"}, {"C_PCN", "P1"}}, {{"BSCPAYER", Payer("01", "111")}, {"BSLINES", Line(1)}});
    EXPECT_TRUE(Save({.silent = true, .interactive = k.stop, .saveWithErrors = true}));
    EXPECT_TRUE(Has("Bad PCN"));
    EXPECT_EQ(Has("Bad code"), k.lineEntry);
  }
}

TEST_F(ProfessionalSave, EmptyOptionalFieldIsSkippedButNotInTheGrid) {
  AddRule({"BSCLAIM", "C_PATPHONE", 'F', ".F.", "Phone"});
  AddRule({"BSLINES", "L_HCPCS", 'F', "L_HCPCS<>' '", "Code"});
  // The line is written out here because Line would fill in L_HCPCS, and the test needs it blank.
  Open(kLob,
       {{"BSCPAYER", Payer("01", "111")}, {"BSLINES", {{"CLAIM", S(kClaim)}, {"LINE", "1"}, {"L_CHARGES", "3"}}}});
  EXPECT_FALSE(Save());
  EXPECT_FALSE(Has("Phone"));
  EXPECT_TRUE(Has("Code"));
}

TEST_F(ProfessionalSave, RecurringRowsWithTheirRows) {
  AddRule({"BSRECRN", "RE_PWRTC", 'F', "RE_PWRTC<>'03'", "Bad report type"});
  AddRule({"BSRECRN", "RE_NTTYP", 'A', "RE_NTTYP<>'ADD'", "Bad note type"});
  FieldValues pwk = document::testing_support::Recurring("PWC", 0, 2);
  pwk.emplace_back("RE_PWRTC", "03");
  FieldValues note = document::testing_support::Recurring("NKL", 1, 1);
  note.emplace_back("RE_NTTYP", "ADD");
  Open(kLob, {{"BSCPAYER", Payer("01", "111")}, {"BSLINES", Line(1)}, {"BSRECRN", pwk}, {"BSRECRN", note}});
  EXPECT_FALSE(Save());
  // The name keeps the control's own (1) even for the second PWC row; the row is told by the
  // figure after the message, counted from zero, so row 2 gives 1 and the single note gives 0.
  claims::save::testing_support::ExpectEntries(
      list, {{"RE_PWRTC(1),PWC", "Bad report type", 1, 0, 0}, {"RE_NTTYP(1),NKL", "Bad note type", 0, 0, 0}});
}

// The last name and IDs that the document fixture's helpers write are the ones these rules refuse.
// The second REFC ID is reported with the figure 1, and the MSCP one under its name with two
// subscripts.
TEST_F(ProfessionalSave, NamesAndReferenceIdsWithTheirRows) {
  AddRule({"BSRECNM", "NM_LNAME", 'F', "NM_LNAME<>'DOE'", "Bad name"});
  AddRule({"BSRECID", "ID_ID", 'F', "ID_ID<>'A1'", "Bad ID"});
  Open(kLob, {{"BSCPAYER", Payer("01", "111")},
              {"BSLINES", Line(1)},
              {"BSRECNM", document::testing_support::Name("REFC", 0)},
              {"BSRECID", document::testing_support::RefId("REFC", 0, 2)},
              {"BSRECID", document::testing_support::RefId("MSCP", 1, 1)}});
  EXPECT_FALSE(Save());
  claims::save::testing_support::ExpectEntries(list, {{"NM_LNAME,REFC", "Bad name", 0, 0, 0},
                                                      {"ID_ID(1),REFC", "Bad ID", 1, 0, 0},
                                                      {"ID_ID(1,1),MSCP", "Bad ID", 0, 0, 0}});
}

TEST_F(ProfessionalSave, CancelAndLoadCounter) {
  Open(kLob, {{"BSCPAYER", Payer("01", "111")}, {"BSLINES", Line(1)}});
  int withdrawn = 0, unchanged = 0;
  save->withdrawStopRequest = [&] { ++withdrawn; };
  save->markHeaderUnchanged = [&] { ++unchanged; };
  // Answers the question of the first cancel with no, so that cancel returns false and the claim
  // stays in edit. The second call passes true and goes through with no answer prepared.
  ui.answerNext(platform::ModalResult::no);
  EXPECT_FALSE(save->CancelButtonClick(false));
  EXPECT_EQ(withdrawn, 1);
  EXPECT_FALSE(save->cancelled);
  EXPECT_TRUE(save->CancelButtonClick(true));
  EXPECT_EQ(unchanged, 1);
  EXPECT_TRUE(save->cancelled);

  // Holds the load counter up until the end of the test. The save has to return before validation
  // and leave the status alone.
  framework::LoadScope loading(context->load());
  EXPECT_FALSE(Save());
  EXPECT_EQ(Header("STATUS"), "UNP");
  EXPECT_FALSE(save->lastOutcome().validated);
}

// With COB entry on, the payer adjustments and the line adjudication rows
// of the COB frames are checked with their own linked names and rows.
TEST_F(ProfessionalSave, CobRowsOfTheFrames) {
  // Payer and line adjustments are both rows of BSCOB, so this one rule gives two findings, told
  // apart by the CP or CL at the end of the name.
  AddRule({"BSCOB", "CO_GRPCD", 'F', "CO_GRPCD<>'XX'", "Bad group"});
  AddRule({"BSLINESC", "LC_PAIDAMT", 'F', "LC_PAIDAMT<3", "Paid too much"});
  FieldValues cas = document::testing_support::Cob("CP", 0, 0, 1);
  cas.emplace_back("CO_GRPCD", "XX");
  FieldValues lineCas = document::testing_support::Cob("CL", 1, 1, 1);
  lineCas.emplace_back("CO_GRPCD", "XX");
  FieldValues payer = Payer("01", "111");
  payer.emplace_back("CP_OTAF", "12.5");
  Open({{"C_LOB", "MCB"}, {"C_COBIND", "Y"}},
       {{"BSCPAYER", payer},
        {"BSCOB", cas},
        {"BSLINES", Line(1)},
        {"BSLINESC", document::testing_support::Svd(1, 1)},
        {"BSCOB", lineCas}});
  // The hook below hands out pointers to the control lists of these frames, so the frames have to
  // outlive both saves.
  cobframes::TFrameCobPayer payer1(1, "tabExtPayerPrimaryMedicare"), payer2(2, "tabExtPayerSecondaryMedicare");
  payer1.InitializeCobFrame(1, true);
  payer2.InitializeCobFrame(2, true);
  cobframes::TFrameCobLine line("tabLineCOB");
  line.InitializeCobFrame(true);
  context->cobActive = true;
  save->hooks.cobFrameControls = [&](int frame) {
    return frame == 1 ? &payer1.controls() : frame == 2 ? &payer2.controls() : &line.controls();
  };
  EXPECT_FALSE(Save());
  // The frame's payer amount, which the form's view does not show, keeps its value.
  EXPECT_EQ(stored("BSCPAYER", doc->copy.payers[0].recNo, "CP_OTAF"), "12.50");
  claims::save::testing_support::ExpectEntries(list, {{"CO_GRPCD(1),CP", "Bad group", 0, 0, 0},
                        {"LC_PAIDAMT(1)", "Paid too much", 0, 0, 0},
                        {"CO_GRPCD(1),CL", "Bad group", 0, 0, 0}});
  // With COB entry off the frames' rows are not checked.
  context->cobActive = false;
  // The rows still break both rules, so success here shows that the frame checks were left out and
  // not that the data changed.
  EXPECT_TRUE(Save());
}

// Blanks around a form code are ignored, an unknown code gives no pages, and a parent that is no
// attachment page gives -1. These are free functions, so no claim or engine is set up.
TEST(ProfessionalCmnPages, FormCodes) {
  EXPECT_EQ(CmnFormPages("484.03"), (std::vector<std::string_view>{"ScrollBoxCmnOxygenA1", "ScrollBoxCmnOxygenA2"}));
  EXPECT_EQ(CmnFormPages(" 03.02 "), (std::vector<std::string_view>{"ScrollBoxCmnCPAP1"}));
  EXPECT_TRUE(CmnFormPages("99.99").empty());
  EXPECT_EQ(AttachmentPageOf("ScrollBoxAttachDEN"), 7);
  EXPECT_EQ(AttachmentPageOf("ScrollBoxLines"), -1);
}

}  // namespace
}  // namespace claims::professional::save
