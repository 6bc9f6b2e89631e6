// The request form's automatic fills over real patient, payer and provider
// tables, with scripted dialogs: the payer choice, the fill from the
// patient, the subscriber copies, the source and receiver ID exits, the
// receiver IDs by the settings and the unique-provider fill.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/forms/form_helpers.h"
#include "dbaccess/cb_errors.h"
#include "eligibility/entry/fills/request_fills.h"
#include "eligibility/entry/tests/request_cycle_fixture.h"
#include "eligibility/entry/tests/scripted_dialogs.h"

namespace eligibility::entry {
namespace {

namespace fw = claims::framework;
namespace parties = reference::parties;
using testing_support::Kind;
using testing_support::kRequest;
using testing_support::ScriptedDialogs;

// Runs each test once per request kind, with inst() telling them apart. Rows, settings and dialog
// answers come first, then script is assigned, and show opens the form and runs the script on it,
// so what the opening needs must be in place before show.
class Fills : public testing_support::RequestCycle {
 protected:
  void SetUp() override {
    RequestCycle::SetUp();
    CreateTables({"Patients", "Payers", "Institutional Providers", "Professional Providers"});
    dialogs = std::make_shared<ScriptedDialogs>();
    lookups::SetProgramRequestDialogs(dialogs);
  }
  void TearDown() override {
    // The dialogs are set for the whole program, so they are cleared here; otherwise the next test
    // could meet this one's answers.
    lookups::SetProgramRequestDialogs(nullptr);
    RequestCycle::TearDown();
  }
  const char* providers() const { return inst() ? "BCPROV" : "BSPROV"; }
  // A patient with one payer set per entry of payers (ID, relationship).
  void addPatient(const std::string& pcn, std::vector<std::pair<std::string, std::string>> payers,
                  const std::string& providerSeq = "0") {
    // The same provider number goes into PT_PSQUB92 and PT_BLPSQ15, so one patient row serves both
    // request kinds. The default "0" matches no provider row, as the record numbers in these tests
    // start at 1.
    core::testing::FieldValues v = {{"PT_PCN", pcn},       {"PT_L_NAME", "DOE"},     {"PT_F_NAME", "JANE"},
                                    {"PT_MID_INT", "Q"},   {"PT_DOB", "19800102"},   {"PT_SEX", "F"},
                                    {"PT_ADDR1", "1 MAIN"}, {"PT_CITY", "TOWN"},      {"PT_STATE", "NY"},
                                    {"PT_ZIP", "12345"},   {"PT_PSQUB92", providerSeq}, {"PT_BLPSQ15", providerSeq}};
    // payers may hold at most three entries, since each takes its field prefix from this array by
    // position.
    const char* sets[] = {"PRI", "SEC", "TER"};
    for (std::size_t k = 0; k < payers.size(); ++k) {
      const std::string p = std::string("PT_") + sets[k];
      // A deque leaves its elements where they are when push_back adds more, so the c_str()
      // pointers taken earlier hold; a growing vector would move the strings. Being static, it
      // also outlives the call.
      static std::deque<std::string> names;  // FieldValues keeps the names' pointers
      for (const char* suffix : {"_PYI", "_PY", "_LOB", "_REL", "_LN", "_FN", "_SUB", "_ADD"}) names.push_back(p + suffix);
      // Index of the first of the eight names just added: 0 for the first payer set, 8 for the
      // next. The 8 must match the number of suffixes above, and the offsets b + 1 to b + 7 their
      // order.
      const std::size_t b = names.size() - 8;
      v.push_back({names[b].c_str(), payers[k].first});
      v.push_back({names[b + 1].c_str(), "PAYER " + payers[k].first});
      v.push_back({names[b + 2].c_str(), "MCD"});
      v.push_back({names[b + 3].c_str(), payers[k].second});
      v.push_back({names[b + 4].c_str(), "SMITH"});
      v.push_back({names[b + 5].c_str(), "JOHN"});
      v.push_back({names[b + 6].c_str(), "SUB" + payers[k].first});
      v.push_back({names[b + 7].c_str(), "9 ELM"});
    }
    addRow("PATIENT", v);
  }
  // recSeq numbers the row and provSeq the provider, so rows sharing a provSeq are one provider
  // under different LOBs or payers.
  void addProvider(const std::string& recSeq, const std::string& provSeq, const std::string& type,
                   const std::string& id, const std::string& lob, const std::string& payer,
                   core::testing::FieldValues more = {}) {
    core::testing::FieldValues v = {{"P_RECSEQ", recSeq}, {"P_PROVSEQ", provSeq}, {"P_ID", id},
                                    {"P_ID_LOB", lob},    {"P_ID_PAYER", payer}};
    // type reaches the table for professional rows only; institutional rows get a name instead,
    // such as "PROV 4" for record 4.
    if (inst()) v.push_back({"P_NAME", "PROV " + recSeq});
    else v.push_back({"P_TYPE", type});
    for (auto& m : more) v.push_back(m);
    addRow(providers(), v);
  }
  std::string value(HeadlessRequestForm& f, const char* c) { return f.view().value(c); }

  std::shared_ptr<ScriptedDialogs> dialogs;
};

TEST_P(Fills, APatientsPayersAreChosenAndFillTheRequest) {
  addPatient("P3", {{"PAYA", "18"}, {"PAYB", "01"}, {"PAYC", "09"}});
  struct Rel {
    const char* pcn;
    const char* code;
    const char* mapped;
  };
  // Relationship codes are mapped on the way into the request: 09 and 43 become 19, 18 and 34
  // stay, and 20 leaves the field blank. R18 stands last because the save after the loop stores
  // the patient typed last.
  const Rel rels[] = {{"R09", "09", "19"}, {"R20", "20", ""}, {"R34", "34", "34"}, {"R43", "43", "19"},
                      {"R18", "18", "18"}};
  for (const Rel& r : rels) addPatient(r.pcn, {{std::string("PY") + r.code, r.code}});
  dialogs->payerChoiceAnswer = 2;
  script = [&](HeadlessRequestForm& f) {
    f.type("PatPCN", "P3");
    // Guards the index into payerChoices on the next line. A failed ASSERT returns from the script
    // only, not from the test body.
    ASSERT_EQ(dialogs->payerChoices.size(), 1u);
    const ScriptedDialogs::PayerChoice& c = dialogs->payerChoices[0];
    EXPECT_TRUE(c.noCancel);
    EXPECT_EQ(c.texts, (std::vector<std::string>{"PAYA - PAYER PAYA", "PAYB - PAYER PAYB", "PAYC - PAYER PAYC"}));
    EXPECT_EQ(c.error, "You must select the desired payer before exiting.");
    EXPECT_EQ(c.label,
              "The selected patient is covered by the following payers. Please  select the payer to which this "
              "eligibility request is to be submitted.");
    EXPECT_EQ(value(f, "PatLastName"), "DOE");
    EXPECT_EQ(value(f, "PatDOB"), "01/02/1980");
    EXPECT_EQ(value(f, "InfoSrcPrimaryID"), "PAYC");  // the third set chosen
    EXPECT_EQ(value(f, "InfoSrcPrimaryIDType"), "PI");
    EXPECT_EQ(value(f, "InfoSrcLOB"), "MCD");
    EXPECT_EQ(value(f, "InfoSrcOrgName"), "PAYER PAYC");
    EXPECT_EQ(value(f, "InfoSrcEntityType"), "2");
    EXPECT_EQ(value(f, "SubPatientRel"), "19");
    EXPECT_EQ(value(f, "SubLastName"), "SMITH");
    EXPECT_EQ(value(f, "SubPrimaryID"), "SUBPAYC");
    EXPECT_EQ(value(f, "SubPrimaryIDType"), "MI");
    // Each patient replaces the one before in the same opening, so the blank expected for R20 also
    // proves that the 19 left by R09 is cleared.
    for (const Rel& r : rels) {
      SCOPED_TRACE(r.code);
      f.type("PatPCN", r.pcn);
      EXPECT_EQ(value(f, "SubPatientRel"), r.mapped);
      EXPECT_EQ(value(f, "InfoSrcPrimaryID"), std::string("PY") + r.code);
    }
    EXPECT_EQ(dialogs->payerChoices.size(), 1u);  // one payer: no choice
    f.click("BtnSave");
  };
  addRequest(kRequest, "UNP");
  EXPECT_TRUE(show(kRequest));
  EXPECT_EQ(headerRows(kRequest, "E_PCN"), std::vector<std::string>{"R18"});
  EXPECT_EQ(headerRows(kRequest, "E_SBPTREL"), std::vector<std::string>{"18"});
}

TEST_P(Fills, TheNaicSettingAndAPayerSetWithoutPayerBlankTheSourceAgain) {
  addPatient("PN", {{"PAYN", "18"}});
  addPatient("P0", {});
  (inst() ? c->settings.DefaultUB92InfoSourceIDTypeToNAIC : c->settings.Default1500InfoSourceIDTypeToNAIC) = true;
  // PN goes first so that the source fields hold values; only then does the blank after P0, who
  // has no payer set, show that the fill clears them.
  script = [&](HeadlessRequestForm& f) {
    f.type("PatPCN", "PN");
    EXPECT_EQ(value(f, "InfoSrcPrimaryIDType"), "NI");
    f.type("PatPCN", "P0");
    EXPECT_EQ(value(f, "InfoSrcType"), "");
    EXPECT_EQ(value(f, "InfoSrcPrimaryIDType"), "");
    EXPECT_EQ(value(f, "InfoSrcEntityType"), "");
    f.click("BtnClose");
  };
  // Queued before show because the question it answers comes up inside show, when the script
  // clicks BtnClose.
  ui.answerNext(platform::ModalResult::yes);
  addRequest(kRequest, "UNP");
  show(kRequest);
}

TEST_P(Fills, SelfAndSameCopyThePatientIntoTheSubscriber) {
  addRequest(kRequest, "UNP");
  script = [&](HeadlessRequestForm& f) {
    f.type("PatLastName", "BROWN");
    f.type("PatFirstName", "AMY");
    f.type("PatDOB", "03/04/1990");
    f.type("PatSex", "F");
    f.type("PatAddress1", "5 OAK");
    f.type("PatCity", "CITY");
    EXPECT_EQ(value(f, "SubLastName"), "");  // no copy before "18"
    f.type("SubPatientRel", "18");
    for (const auto& [sub, pat] : std::vector<std::pair<const char*, const char*>>{
             {"SubLastName", "BROWN"}, {"SubFirstName", "AMY"}, {"SubDOB", "03/04/1990"},
             {"SubSex", "F"}, {"SubAddress1", "5 OAK"}, {"SubCity", "CITY"}})
      EXPECT_EQ(value(f, sub), pat) << sub;
    // Under "18" a patient field goes to its twin as it is left.
    f.type("PatCity", "VILLE");
    EXPECT_EQ(value(f, "SubCity"), "VILLE");
    // Leaving 18 ends the automatic copying, so OTHER can stand beside the patient's BROWN.
    f.type("SubPatientRel", "01");
    f.type("SubLastName", "OTHER");
    f.type("PatAddress1", "7 PINE");
    // SAME works as a command in the field it is typed in: the word gives way to the patient's
    // value. In the address it leaves the last name alone; in the last name it brings BROWN back.
    f.type("SubAddress1", "SAME");
    EXPECT_EQ(value(f, "SubAddress1"), "7 PINE");
    EXPECT_EQ(value(f, "SubLastName"), "OTHER");  // only the address
    f.type("SubLastName", "SAME");
    EXPECT_EQ(value(f, "SubLastName"), "BROWN");
    // The copies were stored as they were made.
    EXPECT_EQ(headerRows(kRequest, "E_SBCITY"), std::vector<std::string>{"VILLE"});
    EXPECT_EQ(headerRows(kRequest, "E_SBLNAME"), std::vector<std::string>{"BROWN"});
    f.click("BtnClose");
  };
  ui.answerNext(platform::ModalResult::yes);
  show(kRequest);
}

TEST_P(Fills, AReceiverIdOfTwoProvidersReopensTheFieldWithItsLookup) {
  // The two rows have different payers, but the script names no source payer, so PROV1 with LOB
  // MCD fits both and neither may be filled.
  addProvider("1", "1", "S", "PROV1", "MCD", "P1");
  addProvider("2", "2", "S", "PROV1", "MCD", "P2");
  addRequest(kRequest, "UNP");
  script = [&](HeadlessRequestForm& f) {
    f.view().showPage("tabSourceReceiver");
    f.type("InfoSrcLOB", "MCD");
    f.view().setFocus("InfoRcvrPrimaryID");
    f.ControlEvent("InfoRcvrPrimaryID", fw::ControlEvent::Enter);
    f.type("InfoRcvrPrimaryID", "PROV1");
    // An ambiguous ID sends the focus back to the field and posts F2, the lookup key, instead of
    // choosing a row.
    EXPECT_EQ(f.view().activeControl(), "InfoRcvrPrimaryID");
    const auto& keys = f.headlessView().postedKeys();
    EXPECT_FALSE(keys.empty());
    // EXPECT_FALSE lets the script go on after a failure, and back() on an empty list is
    // undefined, hence the second check.
    if (!keys.empty()) {
      EXPECT_EQ(keys.back().key, fw::vkF2);
    }
    EXPECT_EQ(value(f, "InfoRcvrOrgName"), "");
    f.click("BtnClose");
  };
  ui.answerNext(platform::ModalResult::yes);
  show(kRequest);
}

TEST_P(Fills, TheReceiverIdFollowsTheNpiTaxIdAndGenericSettings) {
  struct Case {
    const char* what;
    bool npi, taxId, genericFi;
    const char* providerNpi;
    const char* idType;
    const char* taxType;
    // Passed as the second argument of the fill: true leaves the ID in the field as it is,
    // whatever the settings say.
    bool keepTyped;
    const char* id;
    const char* qualifier;
  };
  // The NPI setting needs a valid number: 1234567893 gives XX, while 123, short of the ten digits,
  // falls back to PROVX under the provider's own ID type. A tax ID of type E gets 24, S gets 34
  // and X gets FI, which the generic setting forces on E too. A kept ID without a stored type gets
  // SV.
  const Case cases[] = {
      {"valid NPI", true, false, false, "1234567893", "", "E", false, "1234567893", "XX"},
      {"no valid NPI, type SV", true, false, false, "123", "SV", "E", false, "PROVX", "SV"},
      {"no valid NPI, type XX", true, false, false, "", "XX", "E", false, "PROVX", "XX"},
      {"employer tax ID", false, true, false, "", "", "E", false, "111222333", "24"},
      {"social security tax ID", false, true, false, "", "", "S", false, "111222333", "34"},
      {"other tax ID type", false, true, false, "", "", "X", false, "111222333", "FI"},
      {"generic FI", false, true, true, "", "", "E", false, "111222333", "FI"},
      {"typed ID kept", true, true, false, "1234567893", "", "E", true, "PROVX", "SV"},
  };
  addRequest(kRequest, "UNP");
  script = [&](HeadlessRequestForm& f) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      // The settings change while the form is open, so the fill must read them when it runs, not
      // at the opening.
      core::Settings& s = c->settings;
      (inst() ? s.LoadUB92InfoReceiverWithNPI : s.Load1500InfoReceiverWithNPI) = k.npi;
      (inst() ? s.LoadUB92InfoReceiverWithTaxID : s.Load1500InfoReceiverWithTaxID) = k.taxId;
      (inst() ? s.UseUB92GenericTaxIDTypeFI : s.Use1500GenericTaxIDTypeFI) = k.genericFi;
      // The last case depends on this reset: the one before it leaves 111222333 in the field, and
      // that number would then be the ID kept.
      f.headlessView().setValue("InfoRcvrPrimaryID", "PROVX");
      if (inst()) {
        parties::TProviderSelection p;
        p.RecSeq = 5;
        p.ProviderID = "PROVX";
        p.IDType = k.idType;
        p.NPI = k.providerNpi;
        p.FedTaxID = "111222333";
        p.FedTaxIDType = k.taxType;
        p.Name = "GENERAL";
        p.Phone = "8005551212";
        f.fills().FillReceiverFromUB92(p, k.keepTyped);
      } else {
        parties::TProvider1500Selection p;
        p.RecSeq = 5;
        p.ProviderType = "S";
        p.ProviderID = "PROVX";
        p.IDType = k.idType;
        p.NPI = k.providerNpi;
        p.FedTaxID = "111222333";
        p.FedTaxIDType = k.taxType;
        p.LastName = "JONES";
        p.Phone = "8005551212";
        f.fills().FillReceiverFrom1500(p, k.keepTyped);
      }
      EXPECT_EQ(value(f, "InfoRcvrPrimaryID"), k.id);
      EXPECT_EQ(value(f, "InfoRcvrPrimaryIDType"), k.qualifier);
      EXPECT_EQ(value(f, "InfoRcvrType"), "1P");
      EXPECT_EQ(value(f, "InfoRcvrProvRec"), "5");
      EXPECT_EQ(value(f, "InfoRcvrPhone"), "8005551212");  // the value of the phone mask
      EXPECT_EQ(value(f, inst() ? "InfoRcvrOrgName" : "InfoRcvrLastName"), inst() ? "GENERAL" : "JONES");
      EXPECT_EQ(value(f, "InfoRcvrEntityType"), inst() ? "2" : "1");
    }
    f.click("BtnClose");
  };
  ui.answerNext(platform::ModalResult::yes);
  show(kRequest);
}

TEST_P(Fills, TheProfessionalNameByTheOrganizationSetting) {
  if (inst()) GTEST_SKIP() << "professional names only";
  addRequest(kRequest, "UNP");
  struct Case {
    bool organization;
    const char* group;
    const char* last;
    const char* org;
    const char* entity;
  };
  // The setting matters only when both names are present: it then chooses GRP with entity type 2
  // over JONES with type 1. With one name missing, the other is used whatever the setting.
  const Case cases[] = {{true, "GRP", "JONES", "GRP", "2"},
                        {false, "GRP", "JONES", "", "1"},
                        {true, "", "JONES", "", "1"},
                        {false, "GRP", "", "GRP", "2"}};
  script = [&](HeadlessRequestForm& f) {
    for (const Case& k : cases) {
      c->settings.Load1500InfoReceiverWithOrganization = k.organization;
      parties::TProvider1500Selection p;
      p.GroupName = k.group;
      p.LastName = k.last;
      f.fills().FillReceiverFrom1500(p, false);
      EXPECT_EQ(value(f, "InfoRcvrOrgName"), k.org);
      // Where the group wins, as in the first case, JONES must not appear beside GRP, so the last
      // name is expected only with entity type 1.
      EXPECT_EQ(value(f, "InfoRcvrLastName"), k.last[0] && k.entity[0] == '1' ? k.last : "");
      EXPECT_EQ(value(f, "InfoRcvrEntityType"), k.entity);
    }
    f.click("BtnClose");
  };
  ui.answerNext(platform::ModalResult::yes);
  show(kRequest);
}

TEST_P(Fills, AnIndividualProfessionalProviderIsFilledFromItsGroup) {
  if (inst()) GTEST_SKIP() << "professional groups only";
  // The shared group number G1 ties the individual DOC1, type I, to the group row GRP1, type G.
  addProvider("1", "1", "I", "DOC1", "MCD", "", {{"P_GRPNUM", "G1"}, {"P_LNAME", "DOCTOR"}});
  addProvider("2", "2", "G", "GRP1", "MCD", "", {{"P_GRPNUM", "G1"}, {"P_GRPNAME", "GROUP ONE"}});
  addRequest(kRequest, "UNP");
  script = [&](HeadlessRequestForm& f) {
    f.view().showPage("tabSourceReceiver");
    f.type("InfoSrcLOB", "MCD");
    f.ControlEvent("InfoRcvrPrimaryID", fw::ControlEvent::Enter);
    f.type("InfoRcvrPrimaryID", "DOC1");
    // The group's row replaces the individual's: ID, name and record number 2 all come from GRP1.
    // Neither row is given an ID type, and the qualifier comes out as SV.
    EXPECT_EQ(value(f, "InfoRcvrPrimaryID"), "GRP1");
    EXPECT_EQ(value(f, "InfoRcvrPrimaryIDType"), "SV");
    EXPECT_EQ(value(f, "InfoRcvrOrgName"), "GROUP ONE");
    EXPECT_EQ(value(f, "InfoRcvrProvRec"), "2");
    EXPECT_EQ(f.fills().memory().receiverType, "G");
    f.click("BtnClose");
  };
  ui.answerNext(platform::ModalResult::yes);
  show(kRequest);
}

TEST_P(Fills, ThePatientsProviderRowOfTheLobPrefersTheSourcePayer) {
  // The patient points to a row by record number, but the row filled is sought among those with
  // the same provider number and the payer set's LOB. Record 1 belongs to provider 7 under MCA, so
  // for MCD the candidates are records 2, 3 and 4.
  addProvider("1", "7", "G", "PV", "MCA", "");
  addProvider("2", "7", "G", "PV", "MCD", "");
  addProvider("3", "7", "G", "PV", "MCD", "");
  addProvider("4", "7", "G", "PV", "MCD", "PAY1");
  addProvider("5", "8", "G", "PV", "MCD", "");  // another provider
  addPatient("PP1", {{"PAY1", "18"}}, "1");
  addPatient("PP2", {{"PAY2", "18"}}, "1");
  addPatient("PP5", {{"PAY1", "18"}}, "5");
  addRequest(kRequest, "UNP");
  script = [&](HeadlessRequestForm& f) {
    // PP1's payer PAY1 matches record 4. PAY2 has no row, so PP2 gets one without a payer, and of
    // records 2 and 3 the later wins. PP5 points to provider 8, so record 5 is used although
    // record 4 names its payer.
    const std::pair<const char*, const char*> cases[] = {{"PP1", "4"}, {"PP2", "3"}, {"PP5", "5"}};
    for (const auto& [pcn, recSeq] : cases) {
      SCOPED_TRACE(pcn);
      f.type("PatPCN", pcn);
      EXPECT_EQ(value(f, "InfoRcvrProvRec"), recSeq);
      EXPECT_EQ(value(f, "InfoRcvrPrimaryID"), "PV");
      EXPECT_EQ(value(f, "InfoRcvrOrgName"), inst() ? std::string("PROV ") + recSeq : "");
    }
    f.click("BtnClose");
  };
  ui.answerNext(platform::ModalResult::yes);
  show(kRequest);
}

TEST_P(Fills, TheUniqueProviderFillNeedsExactlyOneCandidate) {
  addRow("PAYER", {{"PAYID", "PAY1"}, {"PAYLOB", "MCD"}, {"PAYFULDESC", "FIRST PAYER"}});
  addRow("PAYER", {{"PAYID", "PAY2"}, {"PAYLOB", "MCD"}, {"PAYFULDESC", "SECOND PAYER"}});
  addProvider("1", "1", "S", "SOLO1", "MCD", "PAY1");
  addProvider("2", "2", "G", "GROUP1", "MCD", "PAY1");
  addProvider("3", "3", "S", "SOLO2", "MCD", "PAY2");
  addRequest(kRequest, "UNP");
  script = [&](HeadlessRequestForm& f) {
    f.view().showPage("tabSourceReceiver");
    f.ControlEvent("InfoSrcPrimaryID", fw::ControlEvent::Enter);
    f.type("InfoSrcPrimaryID", "PAY1");
    EXPECT_EQ(value(f, "InfoSrcOrgName"), "FIRST PAYER");
    EXPECT_EQ(value(f, "InfoSrcLOB"), "MCD");
    // Institutional: two rows of the payer; professional: a solo and a group.
    EXPECT_EQ(value(f, "InfoRcvrPrimaryID"), "");
    // The receiver is still blank, so this second visit tests the fill on an empty field. PAY2
    // belongs to record 3 alone, which makes SOLO2 the one candidate.
    f.ControlEvent("InfoSrcPrimaryID", fw::ControlEvent::Enter);
    f.type("InfoSrcPrimaryID", "PAY2");
    EXPECT_EQ(value(f, "InfoSrcOrgName"), "SECOND PAYER");
    EXPECT_EQ(value(f, "InfoRcvrPrimaryID"), "SOLO2");
    EXPECT_EQ(value(f, "InfoRcvrProvRec"), "3");
    f.click("BtnClose");
  };
  ui.answerNext(platform::ModalResult::yes);
  show(kRequest);
}

// A patient table that cannot be read is reported, and the form goes on.
class FillsWithoutTables : public testing_support::RequestCycle {
 protected:
  // Inherits the scripted answers and replaces just the patient read, which throws the database
  // layer's error type.
  struct Failing : ScriptedDialogs {
    bool RetrievePatient(bool, const std::string&, parties::TPatientSelection&) override {
      throw dbaccess::ECBError("Cannot open PATIENT");
    }
  };
  void SetUp() override {
    RequestCycle::SetUp();
    lookups::SetProgramRequestDialogs(std::make_shared<Failing>());
  }
  void TearDown() override {
    lookups::SetProgramRequestDialogs(nullptr);
    RequestCycle::TearDown();
  }
};

TEST_P(FillsWithoutTables, AnUnreadablePatientTableIsReported) {
  addRequest(kRequest, "UNP");
  script = [&](HeadlessRequestForm& f) {
    f.type("PatPCN", "P1");
    EXPECT_EQ(f.view().value("PatPCN"), "P1");
    EXPECT_TRUE(f.IsVisible());
    f.click("BtnClose");
  };
  ui.answerNext(platform::ModalResult::yes);
  show(kRequest);
  ASSERT_FALSE(ui.texts().empty());
  // rfind with start 0 matches only at the very beginning, so this is a prefix test and the
  // message may go on after the bracket.
  EXPECT_EQ(ui.texts()[0].rfind("Error reading the reference tables [Cannot open PATIENT]", 0), 0u) << ui.texts()[0];
}

INSTANTIATE_TEST_SUITE_P(Kinds, FillsWithoutTables, ::testing::Values(Kind{"Institutional", true}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Kinds, Fills, ::testing::Values(Kind{"Institutional", true}, Kind{"Professional", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eligibility::entry
