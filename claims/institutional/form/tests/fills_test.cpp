/*
 * Checks how a chosen patient or physician is copied into an open claim, in the controls, the
 * document's copy and the stored rows. The form's lookups go through hooks that the fixture
 * replaces: they answer from fixed data and note which slot they were called for. Tests set the
 * provider first, then create or open a claim, run the fill and compare the controls, the notes
 * and the tables. Tables are flushed before their fields are read back.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "claims/institutional/form/tests/form_fixture.h"

namespace claims::institutional::form {
namespace {

using testing_support::FormTest;
using reference::parties::TPatientSelection;
using reference::parties::TPayerSelection;
using reference::parties::TProviderSelection;
using reference::parties::TUPINSelection;

// The hooks sit in the form's context, so the form is made in SetUp and kept by the tests. Hooks
// capture this and read the members when called, which lets a test change provider afterwards.
class Fills : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    makeForm();
    // Two entries, so newClaim presets no LOB and the one seen after a fill comes from the
    // patient.
    form->document().lobMenu = {"MCA Medicare A", "BC Blue Cross"};
    InstitutionalFormHooks& h = form->context().hooks;
    // Returns true for any ID but sets Found for 04412 only, which separates a lookup that ran
    // from one that matched.
    h.retrievePayer = [](const std::string& id, const std::string&, TPayerSelection& p) {
      p.Found = id == "04412";
      p.PayerID = id;
      return true;
    };
    h.fillPayerFromSelection = [this](int slot, const TPayerSelection& p) { filled.push_back({slot, p.PayerID}); };
    h.clearPayerReferenceFields = [this](int slot, bool keep) { cleared.push_back({slot, keep}); };
    // Notes the slot and returns false, so no provider comes from here and the slot's provider
    // fields show only what the fill itself wrote.
    h.autoFillUniqueProvider = [this](int slot) {
      autoFilled.push_back(slot);
      return false;
    };
    h.retrieveProvider = [this](std::int32_t recSeq, TProviderSelection& p) {
      p = provider;
      p.Found = recSeq == provider.RecSeq;
      return true;
    };
  }

  // Payer 04412 is known to the retrievePayer hook and 84980 is not, so one patient covers both
  // outcomes. ProviderUB92Seq must equal provider.RecSeq for the provider lookup to succeed.
  TPatientSelection patient() const {
    TPatientSelection p;
    p.Found = true;
    p.PCN = "DEMO0004";
    p.LastName = "NGUYEN";
    p.FirstName = "THANH";
    p.Phone = "5125550104";
    p.ProviderUB92Seq = 7;
    p.Payers[0].PayerID = "04412";
    p.Payers[0].LOB = "MCA";
    p.Payers[0].PayerName = "MEDICARE PART A";
    p.Payers[0].InsuredID = "3TR7WQ2NH45";
    p.Payers[0].RelationshipToInsured = "18";
    p.Payers[1].PayerID = "84980";
    p.Payers[1].LOB = "BC";
    p.Payers[1].PayerName = "BLUE CROSS";
    p.Payers[1].InsuredLastName = "NGUYEN";
    p.Payers[1].InsuredFirstName = "MINH";
    return p;
  }

  TProviderSelection provider;
  std::vector<std::pair<int, std::string>> filled;
  std::vector<std::pair<int, bool>> cleared;
  std::vector<int> autoFilled;
};

TEST_F(Fills, PatientFillsHeaderAndPayersAppendingTheMissingPayerRow) {
  provider.RecSeq = 7;
  provider.ProviderID = "457890";
  provider.LOB = "MCA";
  provider.PayerID = "04412";
  provider.NPI = "1234567893";
  provider.SignatureOnFile = "Y";
  provider.AcceptsAssignment = "Y";
  // Creates the claim with payer row 01 only; the fill has to append and lock row 02 for the
  // patient's second payer.
  ASSERT_TRUE(newClaim());
  form->FillClaimFromPatient(patient());
  EXPECT_EQ(view->value("LOB"), "MCA");
  EXPECT_EQ(view->value("PatLName"), "NGUYEN");
  EXPECT_EQ(view->shownText("PatPhone"), "(512) 555-0104");
  EXPECT_EQ(view->value("PatPhone"), "5125550104");
  EXPECT_EQ(view->value("PayerID2"), "84980");
  EXPECT_EQ(view->value("InsFName2"), "MINH");
  EXPECT_EQ(view->value("Provider1"), "457890");
  EXPECT_EQ(view->value("ProvNPI1"), "1234567893");
  EXPECT_EQ(view->value("ProvRec1"), "7");
  // Payer 1 is found and filled; payer 2 keeps its keyed LOB and name.
  EXPECT_EQ(filled, (std::vector<std::pair<int, std::string>>{{0, "04412"}}));
  EXPECT_EQ(cleared, (std::vector<std::pair<int, bool>>{{1, true}}));
  // Slot 0 took the patient's own provider, so the search for a unique provider is left to slot 1.
  EXPECT_EQ(autoFilled, std::vector<int>{1});
  for (auto& t : form->document().tables.All()) t->Flush();
  EXPECT_EQ(rows("BCCPAYER"), 2);
  EXPECT_EQ(stored("BCCPAYER", 2, "CP_PAYSEQ"), "02");
  EXPECT_EQ(stored("BCCPAYER", 2, "CP_ANSICVT"), "A");
  EXPECT_EQ(stored("BCCPAYER", 2, "CP_PAYID"), "84980");
  EXPECT_EQ(stored("BCCPAYER", 2, "CP_FNAME"), "MINH");
  EXPECT_EQ(stored("BCCPAYER", 1, "CP_CERT"), "3TR7WQ2NH45");
  EXPECT_EQ(stored("BCCPAYER", 1, "CP_PROVID"), "457890");
  EXPECT_TRUE(lockedElsewhere("BCCPAYER", 2));
  headerTable.Flush();
  EXPECT_EQ(stored("BCCLAIM", headerTable.RecNo(), "C_PATPHONE"), "5125550104");
  EXPECT_EQ(stored("BCCLAIM", headerTable.RecNo(), "C_LOB"), "MCA");
}

// Blanks around the digits are dropped, so " 321 " gives 321, but one letter rejects the whole
// text: "12A45" gives 0 and not the leading 12.
TEST_F(Fills, ThePatientsCbsaCodeIsANumberOnlyWhenItIsAllDigits) {
  ASSERT_TRUE(newClaim());
  const std::pair<const char*, int> cases[] = {{"12345", 12345}, {" 321 ", 321}, {"12A45", 0}, {"", 0}, {"A1", 0}};
  for (const auto& [text, number] : cases) {
    SCOPED_TRACE(text);
    TPatientSelection p = patient();
    p.CbsaCode = text;
    // Starts from a value no case expects, so a result of 0 proves that the fill wrote it.
    form->context().patientCbsa = -1;
    form->FillClaimFromPatient(p);
    EXPECT_EQ(form->context().patientCbsa, number);
  }
}

// The fill's payer retrievals are the slots' last: typing the ID the claim
// was opened with is a change again.
TEST_F(Fills, APatientFillIsThePayerSlotsLastRetrieval) {
  addClaim(41, {{"C_LOB", "MCA"}});
  addRow("BCCPAYER", {{"CP_CLAIM", "41"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "OPENED"}});
  ASSERT_TRUE(openClaim(41));
  form->FormActivate();
  form->FillClaimFromPatient(patient());
  ASSERT_EQ(view->value("PayerID1"), "04412");
  // The copy holds the ID last retrieved, and ControlChange compares against it. After the fill
  // that is 04412, so typing OPENED counts as a change and typing 04412 again clears the flag.
  EXPECT_EQ(form->document().copy.payers[0].payerId, "04412");
  EXPECT_EQ(form->document().copy.payers[0].payerLob, "MCA");
  view->setValue("PayerID1", "OPENED");
  form->ControlChange("PayerID1");
  EXPECT_TRUE(form->context().payerSlots[0].payerIdChanged);
  view->setValue("PayerID1", "04412");
  form->ControlChange("PayerID1");
  EXPECT_FALSE(form->context().payerSlots[0].payerIdChanged);
}

TEST_F(Fills, ThePatientsProviderServesSlotOneOnlyWhenItsLobAndPayerAgree) {
  struct Case {
    const char* name;
    const char* lob;
    const char* payer;
    bool filled;
  };
  // Compared with the patient's first payer, LOB MCA and ID 04412. A provider without a payer ID
  // agrees with any payer, but the LOB must match.
  const Case cases[] = {{"both agree", "MCA", "04412", true},
                        {"no payer on the provider", "MCA", "", true},
                        {"another LOB", "COM", "04412", false},
                        {"another payer", "MCA", "62308", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // SetUp already made the form, so the pointer would not tell the first pass apart; the session
    // does, being set once a claim is open.
    if (form->session()) form->UnInitializeForm(session, false);
    if (headerTable.IsOpen()) headerTable.Close();
    autoFilled.clear();
    provider = {};
    provider.RecSeq = 7;
    provider.ProviderID = "P1";
    provider.IDType = "XX";
    provider.LOB = k.lob;
    provider.PayerID = k.payer;
    ASSERT_TRUE(newClaim());
    form->FillClaimFromPatient(patient());
    EXPECT_EQ(view->value("Provider1"), k.filled ? "P1" : "");
    EXPECT_EQ(view->value("ProvNPI1"), k.filled ? "P1" : "");  // no valid NPI: the ID of type XX
    // When the patient's provider is refused, slot 0 goes through the unique-provider search as
    // well, and before slot 1.
    const std::vector<int> expected = k.filled ? std::vector<int>{1} : std::vector<int>{0, 1};
    EXPECT_EQ(autoFilled, expected);
  }
}

TEST_F(Fills, PhysicianFillWritesTheRolesReferenceIdsAnewFromRowOne) {
  ASSERT_TRUE(newClaim());
  TUPINSelection doctor;
  doctor.Found = true;
  doctor.LastName = "MARTINEZ";
  doctor.FirstName = "CARLOS";
  doctor.NPI = "1831174978";
  doctor.UPIN = "A12345";
  doctor.IDType = "1G";
  doctor.TaxID = "741234567";
  doctor.TaxType = "E";
  doctor.Taxonomy = "207R00000X";
  // The control's name chooses the role. AttPhysID here and AttPhysLastOrgName below both lead to
  // the attending physician's ATTC rows.
  form->FillClaimFromPhysician(doctor, "AttPhysID");
  EXPECT_EQ(view->value("AttPhysLastOrgName"), "MARTINEZ");
  EXPECT_EQ(view->value("AttPhysID"), "1831174978");
  EXPECT_EQ(view->value("AttPhysIDType"), "XX");
  // Collects the role's live rows in record order as "sequence:id" with the ID type. Deleted
  // records still count in rows(), so they have to be skipped one by one.
  auto ids = [this] {
    for (auto& t : form->document().tables.All()) t->Flush();
    std::vector<std::pair<std::string, std::string>> out;
    for (long r = 1; r <= rows("BCRECID"); ++r)
      if (stored("BCRECID", r, "ID_TYPE") == "ATTC" && !deletedElsewhere("BCRECID", r))
        out.push_back({stored("BCRECID", r, "ID_SEQC") + ":" + stored("BCRECID", r, "ID_ID"),
                       stored("BCRECID", r, "ID_IDTP")});
    return out;
  };
  using Rows = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(ids(),
            (Rows{{"1:1831174978", "XX"}, {"2:A12345", "1G"}, {"3:741234567", "24"}, {"4:207R00000X", "PXC"}}));
  headerTable.Flush();
  EXPECT_EQ(stored("BCCLAIM", headerTable.RecNo(), "C_ATTENDLN"), "MARTINEZ");

  // The role's rows are deleted and written anew: a physician with fewer
  // IDs leaves no row of the first one behind, not even an empty one.
  TUPINSelection other;
  // Has neither NPI, tax ID nor taxonomy, so the UPIN moves up from sequence 2 to 1 and the other
  // three IDs must vanish.
  other.LastName = "CHEN";
  other.UPIN = "B67890";
  other.IDType = "1G";
  form->FillClaimFromPhysician(other, "AttPhysLastOrgName");
  EXPECT_EQ(ids(), (Rows{{"1:B67890", "1G"}}));
  // Index 0 is the attending role. A record number of 0 marks an entry without a stored row, so
  // the copy must have forgotten the deleted rows too.
  const auto& kept = form->document().copy.claimRefIds[0];
  EXPECT_EQ(kept[0].id, "B67890");
  EXPECT_EQ(kept[1].recNo, 0);
  EXPECT_EQ(kept[1].id, "");
  EXPECT_TRUE(form->editing());
}

}  // namespace
}  // namespace claims::institutional::form
