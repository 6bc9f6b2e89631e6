// The line, diagnosis and lookup rules reached through the professional
// claim form itself: its control events and its lookup hook.
#include <gtest/gtest.h>

#include "claims/professional/form/tests/form_fixture.h"
#include "claims/professional/lookups/entry_registration.h"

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
  view->showPage("tabLineItems");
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
  view->showPage("tabPatient");
  type("DiagCode1", "4019");
  form->ControlEvent("DiagCode1", framework::ControlEvent::Change);
  view->setFocus("DiagCode2");
  EXPECT_EQ(shown("DiagVS"), "9");
}

}  // namespace
}  // namespace claims::professional::lookups
