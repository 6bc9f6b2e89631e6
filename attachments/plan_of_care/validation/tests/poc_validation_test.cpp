// The plan of care form's checking side over real tables and a small rule
// table: the form's date checks, field exits, the save's passes and the
// statuses they leave, the medical update left out, the error display, and
// the automatic fills of the provider, the ICD indicators and the patient.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attachments/plan_of_care/form/headless_poc_form.h"
#include "attachments/plan_of_care/form/poc_entry_points.h"
#include "attachments/plan_of_care/tests/poc_fixture.h"
#include "attachments/plan_of_care/validation/poc_validation.h"
#include "claims/save/tests/edit_reference_tables.h"
#include "common/dated_rules.h"
#include "core/sharedtables/global_lists.h"
#include "dbaccess/cb_values.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/recording_interaction.h"
#include "reference/codes/lookups/code_records.h"

namespace attachments::plan_of_care::validation {
namespace {

namespace fw = claims::framework;
using claims::save::testing_support::AddRule;
using form::HeadlessPocForm;
using platform::ModalResult;

class PocChecks : public testing::PocFixture {
 protected:
  std::initializer_list<const char*> moreTables() const override {
    return claims::save::testing_support::kEditReferenceTables;
  }
  void SetUp() override {
    PocFixture::SetUp();
    saved = core::core().settings;
    core::core().settings.EnableUB92PlanOfCare = true;
    core.settings.EnableUB92PlanOfCare = true;
    core.settings.CheckRecordLockAttempts = 1;
    edits::ResetEditEngine();
    db->freqDur->Close();
    db->narrative->Close();
    code4lockAttempts(db->code(), 1);
    fw::ClaimCycleEnvironment env;
    env.core = [this]() -> core::Core& { return core; };
    env.interaction = [this]() -> platform::UserInteraction& { return ui; };
    env.recordSets = [this] { return core::recordsets::RecordSetContext{db->code(), data, "TESTER", &core}; };
    env.sharedHeader = [this] { return fw::ClaimHeaderHandle{db->header->EngineHandle(), db->header->DataHandle()}; };
    env.listHeader = [] { return fw::ClaimHeaderHandle{}; };
    points = std::make_unique<form::PocEntryPoints>(env, [this] {
      auto f = std::make_unique<HeadlessPocForm>(core, ui);
      f->headerTable = [this](const fw::ClaimSession&) { return db->header.get(); };
      f->openEditEngine = [] { return edits::OpenEditEngine(""); };
      f->documentServices = [this] {
        PocDocumentServices s = services();
        s.reportDatabaseError = [this](std::string_view m) { ui.message(m, platform::MessageKind::error); };
        return s;
      };
      f->whileShown = [this](form::PlanOfCareForm& shown) {
        ++shownCount;
        if (script) script(static_cast<HeadlessPocForm&>(shown));
      };
      f->ports().showEditErrorList = [this](edits::TEditValidationList&) {
        ++listShown;
        return -1;
      };
      f->ports().lookup = [this](const form::PocLookupRequest& r) {
        lookups.push_back(r.kind);
        codeSets.push_back(r.codeSet);
        return answer ? answer(r) : std::string();
      };
      checks = std::make_unique<PocValidation>(*f);
      checks->retrieveProvider = [this](std::int32_t recSeq, const std::string& id, const std::string& lob,
                                        reference::parties::TProviderSelection& p) {
        return provider ? provider(recSeq, id, lob, p) : false;
      };
      checks->retrievePhysician = [](const std::string& upin, reference::parties::TUPINSelection& p) {
        p.Found = upin == "U1";
        p.UPIN = "U1";
        p.NPI = "1234567893";
        p.LastName = "JONES";
        p.City = "AUSTIN";
        return p.Found;
      };
      checks->retrievePatient = [this](const std::string& pcn, reference::parties::TPatientSelection& p) {
        return patient ? patient(pcn, p) : false;
      };
      form = f.get();
      form::PlanOfCareForm* logic = f.get();
      return form::MadePocForm{std::move(f), logic};
    });
  }
  void TearDown() override {
    checks.reset();
    points.reset();
    edits::ResetEditEngine();
    core::core().settings = saved;
    core::globalLists().MasterUB92IcdVersionControlList.Clear();
    LastCodeSet() = CodeSet::None;
    PocFixture::TearDown();
  }

  void addDocument(long n, bool with486 = true) {
    const std::string num = std::to_string(n);
    db->AddRow("BCPOC", {{"T_POCNUM", num}, {"T_STATUS", "UNP"}, {"T_PCN", "PCN" + num}, {"T_PTLNAME", "DOE"},
                         {"T_HAS486", with486 ? "T" : "F"}});
    db->AddRow("BCPOCFRQ", {{"TF_POCNUM", num}, {"TF_LINE", "1"}, {"TF_DISCIPL", "SN"}});
    db->AddRow("BCPOCNAR", {{"TN_POCNUM", num}, {"TN_LINE", "1"}, {"TN_NARFRM", "485"}, {"TN_NARR", "text"}});
  }
  void whileOpen(const std::function<void(HeadlessPocForm&)>& body, long n = 5) {
    script = body;
    const int before = shownCount;
    points->ShowPlanOfCare(n, false, false, false, nullptr);
    EXPECT_EQ(shownCount, before + 1) << "document " << n << " was not shown";
  }
  std::vector<std::string> document(long n) {
    auto rows = db->Rows("BCPOC", "POC_ALL", n);
    for (const char* alias : {"BCPOCFRQ", "BCPOCNAR"}) {
      const auto lines = db->Rows(alias, alias[5] == 'F' ? "TF_POCNUM" : "TN_POCNUM", n);
      rows.insert(rows.end(), lines.begin(), lines.end());
    }
    return rows;
  }
  std::vector<std::string> messagesOf(form::PlanOfCareForm& f) const {
    std::vector<std::string> out;
    const edits::TEditValidationList& list = f.opening().errors;
    for (std::size_t i = 0; i < list.size(); ++i) out.push_back(list[i].Messages);
    return out;
  }
  static std::string Date(int y, int m, int d) { return dbaccess::DateToDisplay(platform::delphi::EncodeDate(y, m, d)); }

  platform::RecordingInteraction ui;
  core::Settings saved;
  std::unique_ptr<form::PocEntryPoints> points;
  std::unique_ptr<PocValidation> checks;
  HeadlessPocForm* form = nullptr;
  std::function<void(HeadlessPocForm&)> script;
  std::function<bool(std::int32_t, const std::string&, const std::string&, reference::parties::TProviderSelection&)>
      provider;
  std::function<bool(const std::string&, reference::parties::TPatientSelection&)> patient;
  std::vector<int> lookups, codeSets;
  std::function<std::string(const form::PocLookupRequest&)> answer;
  int listShown = 0, shownCount = 0;
};

TEST_F(PocChecks, TheDateChecksOfTheForm) {
  struct Case {
    const char* control;
    std::string date;
    bool skipToday;
    const char* message;  // "" none
  };
  const Case cases[] = {
      {"CertFrom", Date(2999, 1, 1), false, ""},
      {"SOC", Date(2999, 1, 1), false, kFutureDateText},
      {"SOC", Date(2999, 1, 1), true, ""},
      {"PatDOB", Date(1879, 12, 31), false, kAncientBirthDateText},
      {"PatDOB", Date(1776, 7, 4), false, ""},
      {"SOC", Date(1800, 1, 1), false, kAncientDateText},
  };
  addDocument(5);
  whileOpen([&](HeadlessPocForm& f) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.control) + " " + k.date);
      core.settings.SkipDateVersusTodayCheck = k.skipToday;
      f.type(k.control, k.date);
      if (*k.message == 0) EXPECT_TRUE(messagesOf(f).empty()) << ::testing::PrintToString(messagesOf(f));
      else EXPECT_EQ(messagesOf(f), std::vector<std::string>{k.message});
      f.type(k.control, "");  // the entry goes with the value
    }
    ui.answerNext(ModalResult::yes);
    f.click("BtnClose");
  });
}

TEST_F(PocChecks, LeavingAFieldWithAnErrorPullsTheFocusBackOnce) {
  AddRule({"BCPOC", "T_MEDREC", 'F', "T_MEDREC<>'BAD'", "Bad record number"});
  addDocument(5);
  whileOpen([&](HeadlessPocForm& f) {
    f.view().setFocus("MedRecNo");
    f.view().setValue("MedRecNo", "BAD");
    f.ControlEvent("MedRecNo", fw::ControlEvent::Change);
    f.view().setFocus("SOC");
    EXPECT_EQ(f.view().activeControl(), "MedRecNo");
    EXPECT_EQ(f.view().value("lblErrorMessage"), "Bad record number");
    f.view().setFocus("SOC");
    EXPECT_EQ(f.view().activeControl(), "SOC");
    EXPECT_FALSE(f.view().visible("BtnErrorList"));  // no save attempted yet
    ui.answerNext(ModalResult::yes);
    f.click("BtnClose");
  });
}

TEST_F(PocChecks, StatusesBySaveAndTheSaveWithButton) {
  struct Case {
    const char* name;
    std::optional<claims::save::testing_support::Rule> rule;  // added to those before
    const char* caption;  // "" hidden
    const char* status;   // after saving through the button, or a plain save; "" not saved
  };
  const Case cases[] = {
      {"clean", std::nullopt, "", "CLN"},
      {"error", claims::save::testing_support::Rule{"BCPOC", "T_ICNDCN", 'A', ".F.", "Needs an ICN"},
       "Save With &Errors", "ERR"},
      {"fatal", claims::save::testing_support::Rule{"BCPOC", "T_PTSEX", 'F', ".F.", "Sex is fatal", true},
       "Sav&e With Fatal", "ERF"},
      {"fatal on the PCN", claims::save::testing_support::Rule{"BCPOC", "T_PCN", 'F', ".F.", "PCN is fatal", true},
       "", ""},
  };
  long n = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    if (c.rule) AddRule(*c.rule);
    edits::ResetEditEngine();
    addDocument(n);
    listShown = 0;
    whileOpen(
        [&](HeadlessPocForm& f) {
          f.click("BtnSave");
          if (!c.rule) {
            EXPECT_FALSE(f.IsVisible());
            return;
          }
          EXPECT_TRUE(f.IsVisible());
          EXPECT_EQ(listShown, 1);
          EXPECT_TRUE(f.view().visible("BtnErrorList"));
          EXPECT_TRUE(checks->presenter().ErrorFlashRunning());
          EXPECT_EQ(f.view().visible("BtnSaveWithErrors"), *c.caption != 0);
          if (*c.caption) {
            EXPECT_EQ(f.view().value("BtnSaveWithErrors"), c.caption);
            f.click("BtnSaveWithErrors");
            EXPECT_FALSE(f.IsVisible());
          } else {
            ui.answerNext(ModalResult::yes);
            f.click("BtnClose");
          }
        },
        n);
    EXPECT_EQ(headerField(n, "T_STATUS"), *c.status ? c.status : "UNP");
  }
}

TEST_F(PocChecks, WithoutTheMedicalUpdateOnlyTheNarrativesAreChecked) {
  AddRule({"BCPOC", "T_MEDCOVER", 'F', ".F.", "Medicare covered?"});
  AddRule({"BCPOCFRQ", "TF_DISCIPL", 'F', ".F.", "Discipline"});
  AddRule({"BCPOCFRQ", "TF_DISCIPL", 'A', ".F.", "Discipline once", false, true});
  AddRule({"BCPOCNAR", "TN_NARR", 'F', "TRIM(TN_NARR)<>'text'", "Narrative"});
  addDocument(5, false);
  whileOpen([&](HeadlessPocForm& f) {
    f.click("BtnSave");
    EXPECT_TRUE(f.IsVisible());
    EXPECT_EQ(messagesOf(f), std::vector<std::string>{"Narrative"});
    const edits::TEditValidationList& list = f.opening().errors;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].LinkedName, "TN_NARR(1)");
    EXPECT_EQ(checks->presenter().Name(list[0].Control), "ExpNarr1");
    // Corrected, the save goes ahead.
    f.view().showPage(form::kPageMisc);
    f.type("ExpNarr1", "better");
    f.click("BtnSave");
    EXPECT_FALSE(f.IsVisible());
  });
  EXPECT_EQ(headerField(5, "T_STATUS"), "CLN");
}

TEST_F(PocChecks, ASharedProviderIdOpensTheLookupWhenLeavingForAFieldButNotOnSave) {
  provider = [](std::int32_t, const std::string& id, const std::string&, reference::parties::TProviderSelection& p) {
    p.Found = false;  // two rows
    return id == "SHARED";
  };
  addDocument(5);
  whileOpen([&](HeadlessPocForm& f) {
    f.view().setFocus("ProviderNo");
    f.view().setValue("ProviderNo", "SHARED");
    f.ControlEvent("ProviderNo", fw::ControlEvent::Change);
    f.view().setFocus("HicNo");
    EXPECT_EQ(lookups, std::vector<int>{form::lkProvider});
    f.view().setFocus("ProviderNo");
    f.view().setValue("ProviderNo", "SHARED");
    f.ControlEvent("ProviderNo", fw::ControlEvent::Change);
    f.click("BtnSave");
    EXPECT_EQ(lookups.size(), 1u);
  });
  // A lookup that chose nothing leaves the typed ID as it was, and the save keeps it.
  EXPECT_EQ(headerField(5, "T_PROVID"), "SHARED");
}

TEST_F(PocChecks, IcdIndicatorsFollowTheTableThatHoldsTheCode) {
  common::TIcdVersionControlInfo rule;
  rule.LOB = "MCA";
  rule.StartDate = platform::delphi::EncodeDate(2000, 1, 1);
  rule.EndDate = platform::delphi::EncodeDate(2099, 12, 31);
  rule.UseIcd9 = true;
  core::globalLists().MasterUB92IcdVersionControlList.Add(rule);
  addDocument(5);
  whileOpen([&](HeadlessPocForm& f) {
    checks->findIcdCode = [](const reference::codes::TICDSelectionOptions& o, const std::string& code) {
      return o.Version == 2 ? code == "A000" : code == "0010";
    };
    EXPECT_EQ(checks->DefaultCodeSet(), CodeSet::Icd9);
    f.type("PrinDiag", "A000");
    EXPECT_EQ(f.HeaderText("T_PDIAGVS"), "0");
    EXPECT_EQ(LastCodeSet(), CodeSet::Icd10);
    f.type("OthDiag2", "0010");
    EXPECT_EQ(db->header->FieldAsString("T_ODIAGVS").substr(0, 2), " 9");
    f.type("OthDiag2", "ZZZZ");
    EXPECT_EQ(f.HeaderText("T_ODIAGVS"), "");
    EXPECT_EQ(LastCodeSet(), CodeSet::None);
    ui.answerNext(ModalResult::yes);
    f.click("BtnClose");
  });
}

TEST_F(PocChecks, LookupChoicesFillTheirFields) {
  provider = [](std::int32_t recSeq, const std::string&, const std::string&, reference::parties::TProviderSelection& p) {
    p.Found = recSeq == 42;
    p.RecSeq = 42;
    p.ProviderID = "PROV42";
    return p.Found;
  };
  answer = [](const form::PocLookupRequest& r) -> std::string {
    switch (r.kind) {
      case form::lkProvider: return "42";
      case form::lkPhysicianId: return "U1";
      case form::lkDiagnosis: return "0A000";
      default: return "";
    }
  };
  addDocument(5);
  whileOpen([&](HeadlessPocForm& f) {
    core.settings.PopulatePocPhysicianNPI = false;
    f.view().setFocus("ProviderNo");
    f.PopupEventHookPopup("ProviderNo");
    EXPECT_EQ(f.view().value("ProviderNo"), "PROV42");  // no NPI: the ID
    EXPECT_EQ(f.HeaderText("T_PRECSEQ"), "42");
    f.view().showPage(form::kPage485_2);
    f.view().setFocus("PhysUPIN");
    f.PopupEventHookPopup("PhysUPIN");
    EXPECT_EQ(f.HeaderText("T_PHYUPIN"), "U1");
    EXPECT_EQ(f.HeaderText("T_PHYLNAME"), "JONES");
    EXPECT_EQ(f.HeaderText("T_PHYCITY"), "AUSTIN");
    f.view().showPage(form::kPage485_1);
    f.view().setFocus("OthDiag3");
    f.PopupEventHookPopup("OthDiag3");
    EXPECT_EQ(f.HeaderText("T_ODIAGCD3"), "A000");
    EXPECT_EQ(db->header->FieldAsString("T_ODIAGVS").substr(0, 3), "  0");
    EXPECT_EQ(LastCodeSet(), CodeSet::Icd10);
    // The set offered follows the indicator; an empty field the default set.
    f.PopupEventHookPopup("OthDiag3");
    f.view().setFocus("OthDiag4");
    f.PopupEventHookPopup("OthDiag4");
    ASSERT_EQ(codeSets.size(), 5u);  // provider, physician, then the codes
    EXPECT_EQ(codeSets[3], 2);
    EXPECT_EQ(codeSets[4], 2);  // after 2015 with no rule: ICD-10
    ui.answerNext(ModalResult::yes);
    f.click("BtnClose");
  });
}

// A code picked in the lookup is handled as a typed one: the field's
// record-level entry goes, a full field tabs on, and the indicator is the
// chosen set's, not looked up again on the exit the tab brings about.
TEST_F(PocChecks, AChosenCodeGoesThroughTheChangeHandling) {
  core::core().settings.EnableIcd10CodeSupport = true;
  core.settings.EnableIcd10CodeSupport = true;
  answer = [](const form::PocLookupRequest&) -> std::string { return "9V57890"; };
  int found = 0;
  addDocument(5);
  whileOpen([&](HeadlessPocForm& f) {
    checks->findIcdCode = [&](const reference::codes::TICDSelectionOptions& o, const std::string&) {
      ++found;
      return o.Version == 2;
    };
    checks->shouldAutoTab = [](std::string_view control) { return control == "PrinDiag"; };
    edits::TEditValidationList& list = f.opening().errors;
    edits::SetEditValidationEntry(list, checks->presenter().Ref("PrinDiag"), checks->ScreenPositionKey("PrinDiag", 0),
                                  "T_PDIAGCD", 2, false, false, "Needs a diagnosis", "", 0, 0, 0);
    ASSERT_EQ(list.size(), 1u);
    f.view().setFocus("PrinDiag");
    f.PopupEventHookPopup("PrinDiag");
    EXPECT_EQ(f.HeaderText("T_PDIAGCD"), "V57890");
    EXPECT_EQ(list.size(), 0u);
    EXPECT_NE(f.view().activeControl(), "PrinDiag");
    EXPECT_EQ(f.HeaderText("T_PDIAGVS"), "9");
    EXPECT_EQ(found, 0);
    EXPECT_EQ(LastCodeSet(), CodeSet::Icd9);
    EXPECT_TRUE(f.editing());
    ui.answerNext(ModalResult::yes);
    f.click("BtnClose");
  });
}

TEST_F(PocChecks, APatientsHicComesFromItsFirstMedicareSet) {
  patient = [](const std::string& pcn, reference::parties::TPatientSelection& p) {
    if (pcn != "P1") return false;
    p.Found = true;
    p.PCN = "P1";
    p.LastName = "AVERYLONGLASTNAMEFORTHEFIELD";
    p.Payers[0].LOB = "MCD";
    p.Payers[0].InsuredID = "MEDICAID1";
    p.Payers[1].LOB = "MCA";
    p.Payers[1].InsuredID = "HIC2";
    p.ProviderUB92Seq = 0;
    return true;
  };
  provider = [](std::int32_t, const std::string&, const std::string& lob, reference::parties::TProviderSelection& p) {
    if (lob != "MCA") return false;
    p.Found = true;
    p.RecSeq = 42;
    p.ProviderID = "PROV";
    p.NPI = "1234567893";
    return true;
  };
  addDocument(5);
  whileOpen([&](HeadlessPocForm& f) {
    f.type("PCN", "P1");
    EXPECT_EQ(f.view().value("HicNo"), "HIC2");
    EXPECT_EQ(f.HeaderText("T_HIC"), "HIC2");
    EXPECT_EQ(f.view().value("PatLName"), std::string("AVERYLONGLASTNAMEFORTHEFIELD").substr(0, 20));
    EXPECT_EQ(f.HeaderText("T_PRECSEQ"), "42");
    EXPECT_EQ(f.view().value("ProviderNo"), "1234567893");
    ui.answerNext(ModalResult::yes);
    f.click("BtnClose");
  });
}

TEST_F(PocChecks, ScreenPositionsFollowThePagesAndAFrequencyErrorIsBroughtIntoView) {
  addDocument(5);
  whileOpen([&](HeadlessPocForm& f) {
    const std::int64_t pcn = checks->ScreenPositionKey("PCN", 0), phys = checks->ScreenPositionKey("PhysLName", 0),
                       medCov = checks->ScreenPositionKey("MedCov", 0),
                       disc0 = checks->ScreenPositionKey("Discipline1", 0),
                       treat0 = checks->ScreenPositionKey("TreatCode125", 0),
                       disc1 = checks->ScreenPositionKey("Discipline1", 1),
                       row2 = checks->ScreenPositionKey("Discipline2", 0),
                       memo = checks->ScreenPositionKey("FL48615", 0), form0 = checks->ScreenPositionKey("ExpForm1", 0),
                       narr0 = checks->ScreenPositionKey("ExpNarr1", 0), form1 = checks->ScreenPositionKey("ExpForm1", 1),
                       icn = checks->ScreenPositionKey("ICNDCN", 0);
    EXPECT_LT(pcn, phys);
    EXPECT_LT(phys, medCov);
    EXPECT_LT(medCov, disc0);
    EXPECT_LT(disc0, treat0);
    EXPECT_LT(treat0, disc1);
    EXPECT_EQ(row2, disc0);  // the visible row does not count, the line does
    EXPECT_LT(disc1, memo);
    EXPECT_LT(memo, form0);
    EXPECT_LT(form0, narr0);
    EXPECT_LT(narr0, form1);
    EXPECT_LT(form1, icn);
    // An entry on frequency line 9 shows lines 9 and 10.
    edits::TEditValidationList& list = f.opening().errors;
    edits::SetEditValidationEntry(list, checks->presenter().Ref("TreatCode13"),
                                  checks->ScreenPositionKey("TreatCode13", 8), "TF_TREAT03(1)", 2, true, false, "x",
                                  "", 8, 0, 0);
    EXPECT_EQ(checks->BringIntoView(0), "TreatCode13");
    EXPECT_EQ(f.freqTop(), 8);
    EXPECT_EQ(f.view().value("lblFreqDurLN1"), "9");
    EXPECT_EQ(f.view().value("lblFreqDurLN2"), "10");
    edits::SetEditValidationEntry(list, checks->presenter().Ref("TreatCode13"),
                                  checks->ScreenPositionKey("TreatCode13", 9), "TF_TREAT03(1)", 2, true, false, "y",
                                  "", 9, 0, 0);
    EXPECT_EQ(checks->BringIntoView(1), "TreatCode23");
    ui.answerNext(ModalResult::yes);
    f.click("BtnClose");
  });
}

TEST_F(PocChecks, TabStepsThroughTheErrorsInScreenOrderUntilEscStopsTheFlash) {
  AddRule({"BCPOC", "T_ICNDCN", 'A', ".F.", "Needs an ICN"});
  AddRule({"BCPOC", "T_MEDREC", 'A', ".F.", "Needs a record number"});
  AddRule({"BCPOCNAR", "TN_NARID", 'F', ".F.", "Needs a block"});
  addDocument(5);
  whileOpen([&](HeadlessPocForm& f) {
    f.click("BtnSave");
    ASSERT_TRUE(checks->presenter().ErrorFlashRunning());
    EXPECT_EQ(f.view().activeControl(), "MedRecNo");  // the first in screen order
    const fw::FormKey tab{fw::vkTab, fw::ssNone}, back{fw::vkTab, fw::ssShift};
    EXPECT_TRUE(f.FormShortCut(tab));
    EXPECT_EQ(f.view().activeControl(), "ExpBlock1");
    EXPECT_EQ(f.view().currentPage(form::kPageControl), form::kPageMisc);
    EXPECT_TRUE(f.FormShortCut(tab));
    EXPECT_EQ(f.view().activeControl(), "ICNDCN");
    EXPECT_EQ(f.view().value("lblErrorMessage"), "Needs an ICN");
    EXPECT_TRUE(f.FormShortCut(tab));
    EXPECT_EQ(f.view().activeControl(), "MedRecNo");  // round again
    EXPECT_TRUE(f.FormShortCut(back));
    EXPECT_EQ(f.view().activeControl(), "ICNDCN");
    f.FormShortCut({fw::vkEscape, fw::ssNone});
    EXPECT_FALSE(checks->presenter().ErrorFlashRunning());
    EXPECT_EQ(f.view().value("lblErrorMessage"), "");
    ui.answerNext(ModalResult::yes);
    f.click("BtnClose");
  });
}

TEST_F(PocChecks, ARefusedSaveWritesNothingAndCancelGivesTheDocumentBack) {
  AddRule({"BCPOC", "T_MEDREC", 'A', ".F.", "Needs a record number"});
  addDocument(5);
  const std::vector<std::string> before = document(5);
  whileOpen([&](HeadlessPocForm& f) {
    f.type("PatLName", "SMITH");
    f.click("BtnSave");
    EXPECT_TRUE(f.IsVisible());
    EXPECT_EQ(f.HeaderText("T_STATUS"), "UNP");
    EXPECT_EQ(f.HeaderText("T_PTLNAME"), "SMITH");  // stored by the check
    ui.answerNext(ModalResult::yes);
    f.click("BtnClose");
  });
  EXPECT_EQ(document(5), before);
}

}  // namespace
}  // namespace attachments::plan_of_care::validation
