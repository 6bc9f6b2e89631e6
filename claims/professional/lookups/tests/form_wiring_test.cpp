// The line, diagnosis and lookup rules reached through the professional
// claim form itself: its control events and its lookup hook.
#include <gtest/gtest.h>

#include "claims/professional/form/tests/form_fixture.h"
#include "claims/professional/lookups/entry_registration.h"
#include "core/create_tables.h"
#include "platform/testing/test_paths.h"

namespace claims::professional::lookups {
namespace {

using namespace form::testing_support;

TEST_F(FormTest, TheFormRunsTheLineAndLookupHandlers) {
  writeLobs({{"MCB", 12}});
  ASSERT_TRUE(openNew());
  // Exits are held back until the form has been shown once, as for the user.
  form->FormShow();
  form->FormActivate();
  view->showPage("tabLines");
  view->showPage("tabLineDetail");
  type("ServDateFrom1", "03/01/2016");
  view->setFocus("Charges1");
  EXPECT_EQ(shown("ServDateThru1"), "03/01/2016");
  const document::LineRecord& first = form->document().copy.lines[0];
  ASSERT_GT(first.recNo, 0);
  form->document().tables.lines.Flush();
  EXPECT_EQ(stored("BSLINES", first.recNo, "L_FROM"), "20160301");
  EXPECT_EQ(stored("BSLINES", first.recNo, "L_TO"), "20160301");

  // F2 on a rendering provider without a group billing provider.
  const std::size_t boxes = ui.texts().size();
  ASSERT_TRUE(form->context().hooks.runFieldLookup);
  view->setFocus("RendPhys1");
  form->context().hooks.runFieldLookup("RendPhys1");
  ASSERT_EQ(ui.texts().size(), boxes + 1);
  EXPECT_EQ(ui.texts().back(),
            "Rendering Provider lookups may only be performed when the claim's billing provider is a group.");

  // A diagnosis typed on the form gets its code set's indicator.
  ProfessionalEntryHandlers* entry = RegisteredEntryHandlers(form->context());
  ASSERT_NE(entry, nullptr);
  entry->ports.reads.findIcdCode = [](const lines::TICDSelectionOptions& o, const std::string& code) {
    return o.Version == 1 && code == "4019";
  };
  view->showPage("tabLineDetail");
  type("DiagCode1", "4019");
  form->ControlEvent("DiagCode1", framework::ControlEvent::Change);
  view->setFocus("DiagCode2");
  EXPECT_EQ(shown("DiagVS"), "9");
}

// A patient picked on the form: its details, its responsible party and its
// payers' insured show in the form's own controls and reach their rows.
TEST_F(FormTest, APatientPickedOnTheFormFillsItsControls) {
  ASSERT_TRUE(core::CreateTablesFromDictionary(data, kestr::testing::kInstallStru).ok);
  writeLobs({{"MCB", 12}});
  ASSERT_TRUE(openNew());
  form->FormShow();
  form->FormActivate();
  ProfessionalEntryHandlers* entry = RegisteredEntryHandlers(form->context());
  ASSERT_NE(entry, nullptr);
  lines::TPatientSelection patient;
  patient.PCN = "PCN77";
  patient.Country = "CAN";
  patient.MaritalStatus = "M";
  patient.LegalRepLastName = "ROE";
  patient.LegalRepCity = "OTTAWA";
  patient.LegalRepPhone = "6135550100";
  reference::parties::TPatientPayerInfo& payer = patient.Payers[0];
  payer.PayerID = "NOFILE";
  payer.LOB = "MCB";
  payer.InsuredAddress2 = "APT 4";
  payer.InsuredCountry = "CAN";
  payer.InsuredPhone = "6135550101";
  payer.GroupNumber = "G-55";
  payer.EmployerName = "ACME";
  entry->lookup.dialogs.selectPatient = [&](const auto&, lines::TPatientSelection& p) {
    p = patient;
    return true;
  };
  view->showPage("tabPatient");
  view->setFocus("PCN");
  form->context().hooks.runFieldLookup("PCN");
  const struct {
    const char* control;
    const char* value;
  } shows[] = {{"PCN", "PCN77"},          {"PatCountry", "CAN"},    {"PatMaritalStatus", "M"},
               {"PatLegalInd", "Y"},      {"LegalLastName", "ROE"}, {"LegalCity", "OTTAWA"},
               {"LegalPhone", "(613) 555-0100"}, {"InsAddr21", "APT 4"}, {"InsCountry1", "CAN"},
               {"InsPhone1", "(613) 555-0101"},  {"GroupNumber1", "G-55"}, {"EmpName1", "ACME"}};
  for (const auto& c : shows) {
    ASSERT_TRUE(view->hasControl(c.control)) << c.control;
    EXPECT_EQ(shown(c.control), c.value) << c.control;
  }
  const std::int32_t row = form->document().copy.payers[0].recNo;
  ASSERT_GT(row, 0);
  form->document().tables.payers.Flush();
  EXPECT_EQ(stored("BSCPAYER", row, "CP_IADDR2"), "APT 4");
  EXPECT_EQ(stored("BSCPAYER", row, "CP_GRPNO"), "G-55");
  EXPECT_EQ(stored("BSCPAYER", row, "CP_ENAME"), "ACME");
}

}  // namespace
}  // namespace claims::professional::lookups
