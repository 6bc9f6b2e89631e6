// The save as the institutional claim form runs it: Save, the error list,
// and Save With Errors, over a stored claim and the form's own controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "claims/institutional/form/tests/form_fixture.h"
#include "claims/institutional/lookups/lookup_registration.h"
#include "claims/save/tests/reference_tables_fixture.h"

namespace claims::institutional::save {
namespace {

using claims::save::testing_support::AddRule;

constexpr long kClaim = 88;

class SaveThroughForm : public form::testing_support::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    for (const char* d : claims::save::testing_support::kEditReferenceTables)
      if (std::string(d) != "Edit Rules") CreateTables({d});
    claims::save::testing_support::BeginEditEnvironment(*c);
    c->SessionUserID = "CLERK1";
    std::ofstream(data + "bclob.ctl") << "MCR\n";
    common::ResetLobInfoCaches();
    addRow("PAYER", {{"PAYID", "111"}, {"PAYLOB", "MCR"}, {"PAYFULDESC", "MEDICARE"}, {"PAYMEDIA", "E"}});
  }
  void TearDown() override {
    FormTest::TearDown();
    claims::save::testing_support::EndEditEnvironment(false);
  }
  std::string Header(const char* field) { return stored("BCCLAIM", recNo, field); }
  long recNo = 0;
};

TEST_F(SaveThroughForm, SaveAndCloseFollowTheEditMode) {
  recNo = addClaim(kClaim, {{"C_LOB", "MCR"}, {"C_TOB", "131"}, {"STATUS", "CLN"}});
  ASSERT_TRUE(openClaim(kClaim));
  // A clean claim opens without edit mode: nothing to save yet.
  EXPECT_FALSE(view->enabled("BtnSave"));
  EXPECT_EQ(view->value("BtnClose"), "&Close");
  view->setValue("PatLName", "OKAFOR");
  form->ControlChange("PatLName");
  EXPECT_TRUE(view->enabled("BtnSave"));
  EXPECT_EQ(view->value("BtnClose"), "&Cancel");
}

TEST_F(SaveThroughForm, TheChoosersUsesOfThisEditReachTheUsageStatistic) {
  CreateTables({"Usage Statistics"});
  core::settings().EnableAdvancedStatistics = true;
  recNo = addClaim(kClaim, {{"C_LOB", "MCR"}, {"C_TOB", "131"}, {"C_PCN", "P88"}});
  addRow("BCCPAYER", {{"CP_CLAIM", std::to_string(kClaim)}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "111"},
                      {"CP_PAYLOB", "MCR"}, {"CP_PAYNAME", "MEDICARE"}});
  addRow("BCLINES", {{"CLAIM", std::to_string(kClaim)}, {"LINE", "1"}, {"L_REVCD", "0250"}, {"L_TOTCHGS", "10"}});
  ASSERT_TRUE(openClaim(kClaim));
  form->FormActivate();
  const auto lookups = lookups::LookupHandlersOf(form->context());
  ASSERT_NE(lookups, nullptr);
  // Two mapping choices made by the lookups while the claim was keyed.
  lookups->host.state.gemChooserCount = 2;
  view->setValue("TotalTotChgs", "10.00");
  form->BtnSaveClick();
  core::settings().EnableAdvancedStatistics = false;
  ASSERT_TRUE(session.Saved);
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("STATDATA");
  t.Open();
  ASSERT_EQ(t.RecCount(), 1);
  t.Go(1);
  EXPECT_EQ(t.FieldAsString("SD_CLMTYP"), "I");
  EXPECT_EQ(t.FieldAsInteger("SD_COUNT1"), 2);
}

// The save writes the totals the form shows: the units are the lines' sum.
TEST_F(SaveThroughForm, TheSavedTotalsAreTheFormsTotals) {
  recNo = addClaim(kClaim, {{"C_LOB", "MCR"}, {"C_TOB", "131"}, {"C_PCN", "P88"}, {"C_TOTUNITS", "9"}});
  addRow("BCCPAYER", {{"CP_CLAIM", std::to_string(kClaim)}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "111"},
                      {"CP_PAYLOB", "MCR"}, {"CP_PAYNAME", "MEDICARE"}});
  for (const char* line : {"1", "2"})
    addRow("BCLINES", {{"CLAIM", std::to_string(kClaim)}, {"LINE", line}, {"L_REVCD", "0250"}, {"L_UNITS", "2.5"},
                       {"L_TOTCHGS", "10.25"}, {"L_NCOVCHGS", "1"}});
  ASSERT_TRUE(openClaim(kClaim));
  form->FormActivate();
  ASSERT_EQ(view->value("TotalUnitsDays"), "5.0");
  // Recalculate works the charges out to the cent, so the save's sum check agrees.
  form->ButtonClick("BtnRecalculate");
  EXPECT_EQ(view->value("TotalTotChgs"), "20.50");
  EXPECT_EQ(view->value("TotalNonCovChgs"), "2.00");
  form->BtnSaveClick();
  ASSERT_TRUE(session.Saved);
  EXPECT_EQ(Header("C_TOTUNITS"), "5.0");
  EXPECT_EQ(Header("C_TOTCHGS"), "20.50");
  EXPECT_EQ(Header("C_TOTNCOV"), "2.00");
}

TEST_F(SaveThroughForm, RefusedThenSavedWithErrors) {
  AddRule({"BCCLAIM", "C_TOB", 'F', "C_TOB='111'", "Bad type of bill"});
  recNo = addClaim(kClaim, {{"C_LOB", "MCR"}, {"C_TOB", "131"}, {"C_PCN", "P88"}});
  addRow("BCCPAYER", {{"CP_CLAIM", std::to_string(kClaim)}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "111"},
                      {"CP_PAYLOB", "MCR"}, {"CP_PAYNAME", "MEDICARE"}});
  addRow("BCLINES", {{"CLAIM", std::to_string(kClaim)}, {"LINE", "1"}, {"L_REVCD", "0250"}, {"L_TOTCHGS", "10"}});
  ASSERT_TRUE(openClaim(kClaim));
  ASSERT_EQ(view->value("PayerID1"), "111");
  view->setValue("TotalTotChgs", "10.00");
  form->BtnSaveClick();
  EXPECT_FALSE(session.Saved);
  ASSERT_EQ(form->errorList().size(), 1u) << form->errorList()[0].Messages;
  EXPECT_EQ(form->errorList()[0].Messages, "Bad type of bill");
  EXPECT_EQ(view->value("BtnSaveWithErrors"), "Save With &Errors");
  EXPECT_TRUE(view->visible("BtnSaveWithErrors"));
  EXPECT_EQ(Header("STATUS"), "UNP");

  form->ButtonClick("BtnSaveWithErrors");
  EXPECT_TRUE(session.Saved);
  EXPECT_EQ(Header("STATUS"), "ERR");
  EXPECT_EQ(Header("C_PAYER_I"), "111");
  EXPECT_EQ(Header("C_PAYER_S"), "01");
  EXPECT_EQ(Header("CLERK"), "CLERK1");
}

// A processing run's save on one form, claim after claim: each claim gets
// the findings of its own values, and once the rule base is loaded again, a
// rule on a field that had none before is run and a changed rule gives its
// new message.
TEST_F(SaveThroughForm, EachClaimAndEachLoadOfTheRuleBaseGetTheirOwnFindings) {
  AddRule({"BCCLAIM", "C_TOB", 'F', "C_TOB='111'", "Bad type of bill"});
  for (const auto& [n, tob] : {std::pair{kClaim, "131"}, std::pair{kClaim + 1, "111"}}) {
    addClaim(n, {{"C_LOB", "MCR"}, {"C_TOB", tob}, {"C_PCN", "P88"}, {"C_TOTCHGS", "10"}});
    addRow("BCCPAYER", {{"CP_CLAIM", std::to_string(n)}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "111"},
                        {"CP_PAYLOB", "MCR"}, {"CP_PAYNAME", "MEDICARE"}});
    addRow("BCLINES", {{"CLAIM", std::to_string(n)}, {"LINE", "1"}, {"L_REVCD", "0250"}, {"L_TOTCHGS", "10"}});
  }
  using Messages = std::vector<std::string>;
  // The messages of a silent save of claim n as the run makes it, the claim
  // closed again.
  const auto save = [&](long n) {
    if (headerTable.IsOpen()) headerTable.Close();
    if (!openClaim(n)) return Messages{"not opened"};
    form::SaveRequest request;
    request.silent = true;
    request.saveWithErrors = true;
    EXPECT_TRUE(form->context().hooks.save(request));
    Messages messages;
    for (std::size_t i = 0; i < form->errorList().size(); ++i) messages.push_back(form->errorList()[i].Messages);
    form->UnInitializeForm(session, false);
    return messages;
  };
  EXPECT_EQ(save(kClaim), Messages{"Bad type of bill"});
  EXPECT_EQ(save(kClaim + 1), Messages{});
  EXPECT_EQ(save(kClaim), Messages{"Bad type of bill"});

  AddRule({"BCCLAIM", "C_PCN", 'F', "C_PCN='X'", "Bad PCN"});
  dbaccess::TCBTable rules;
  rules.DataBaseName = core::kMainDataBaseName;
  rules.SetFileAlias("EDIT");
  rules.Open();
  rules.GoTop();
  ASSERT_EQ(rules.FieldAsString("FIELD"), "C_TOB");
  ASSERT_TRUE(rules.RecordLock());
  rules.ReplaceMemo("MESSAGE", "Type of bill not 111");
  rules.FlushRecord();
  rules.Close();
  EXPECT_EQ(save(kClaim + 1), Messages{"Bad PCN"});
  EXPECT_EQ(save(kClaim), (Messages{"Bad PCN", "Type of bill not 111"}));
}

// The payer file is read once a save, for its checks and its submission
// payer alike: a payer put on file after a save is found by the next save
// of the same open claim.
TEST_F(SaveThroughForm, APayerPutOnFileAfterASaveIsFoundByTheNext) {
  recNo = addClaim(kClaim, {{"C_LOB", "MCR"}, {"C_TOB", "131"}, {"C_PCN", "P88"}, {"C_TOTCHGS", "10"}});
  addRow("BCCPAYER", {{"CP_CLAIM", std::to_string(kClaim)}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "222"},
                      {"CP_PAYLOB", "MCR"}, {"CP_PAYNAME", "NEW PAYER"}});
  addRow("BCLINES", {{"CLAIM", std::to_string(kClaim)}, {"LINE", "1"}, {"L_REVCD", "0250"}, {"L_TOTCHGS", "10"}});
  ASSERT_TRUE(openClaim(kClaim));
  const auto silentSave = [&] {
    form::SaveRequest request;
    request.silent = true;
    request.saveWithErrors = true;
    EXPECT_TRUE(form->context().hooks.save(request));
    std::vector<std::string> messages;
    for (std::size_t i = 0; i < form->errorList().size(); ++i) messages.push_back(form->errorList()[i].Messages);
    return messages;
  };
  EXPECT_EQ(silentSave(), std::vector<std::string>{"No On-File Payer Matches Claim LOB"});
  {
    // Another workstation adds the payer.
    const DATA4 payers = d4open(other, (data + "PAYER").c_str());
    ASSERT_NE(payers, 0u);
    ASSERT_EQ(d4appendStart(payers, 0), 0);
    d4blank(payers);
    for (const auto& [field, value] :
         {std::pair{"PAYID", "222"}, {"PAYLOB", "MCR"}, {"PAYFULDESC", "NEW PAYER INC"}, {"PAYMEDIA", "P"}})
      f4assign(d4field(payers, field), value);
    ASSERT_EQ(d4append(payers), 0);
    d4close(payers);
  }
  EXPECT_EQ(silentSave(), std::vector<std::string>{});
  EXPECT_EQ(Header("C_PAYER_D"), "NEW PAYER INC");
  EXPECT_EQ(Header("MEDIA"), "P");
}

// One form saving claims of different line counts in turn, as a run does:
// each line's rules read that line's row, and an entry names its field and
// its line; a shorter claim shows nothing of a longer one's
// lines, and the longer one, opened again, all of its own.
TEST_F(SaveThroughForm, EachLineOfEachClaimIsCheckedOnItsOwnRow) {
  AddRule({"BCLINES", "L_REVCD", 'F', "L_REVCD<>'0999'", "Bad revenue code"});
  AddRule({"BCLINES", "L_TOTCHGS", 'F', "L_TOTCHGS<100", "Line charge too high"});
  const std::vector<std::vector<std::pair<const char*, const char*>>> claims = {
      {{"0250", "10"}, {"0300", "150"}, {"0999", "20"}},  // in the order the save keeps
      {{"0999", "200"}},
  };
  for (std::size_t k = 0; k < claims.size(); ++k) {
    const long n = kClaim + static_cast<long>(k);
    addClaim(n, {{"C_LOB", "MCR"}, {"C_TOB", "111"}, {"C_PCN", "P88"}});
    addRow("BCCPAYER", {{"CP_CLAIM", std::to_string(n)}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "111"},
                        {"CP_PAYLOB", "MCR"}, {"CP_PAYNAME", "MEDICARE"}});
    for (std::size_t i = 0; i < claims[k].size(); ++i)
      addRow("BCLINES", {{"CLAIM", std::to_string(n)}, {"LINE", std::to_string(i + 1)},
                         {"L_REVCD", claims[k][i].first}, {"L_TOTCHGS", claims[k][i].second}});
  }
  using Entries = std::vector<std::string>;  // "message|linked name|row"
  const auto save = [&](long n) {
    if (headerTable.IsOpen()) headerTable.Close();
    if (!openClaim(n)) return Entries{"not opened"};
    form::SaveRequest request;
    request.silent = true;
    request.saveWithErrors = true;
    EXPECT_TRUE(form->context().hooks.save(request));
    Entries entries;
    for (std::size_t i = 0; i < form->errorList().size(); ++i) {
      const edits::TEditValidationRecord& e = form->errorList()[i];
      if (e.LinkedName.rfind("L_", 0) == 0)
        entries.push_back(e.Messages + "|" + e.LinkedName + "|" + std::to_string(e.RowKeyA));
    }
    std::sort(entries.begin(), entries.end());
    form->UnInitializeForm(session, false);
    return entries;
  };
  const Entries longer = {"Bad revenue code|L_REVCD|2", "Line charge too high|L_TOTCHGS|1"};
  const Entries shorter = {"Bad revenue code|L_REVCD|0", "Line charge too high|L_TOTCHGS|0"};
  EXPECT_EQ(save(kClaim), longer);
  EXPECT_EQ(save(kClaim + 1), shorter);
  EXPECT_EQ(save(kClaim), longer);
}

}  // namespace
}  // namespace claims::institutional::save
